#pragma once
// Output files of a generation run and the generation script.
//
// Every database object that gets pages, every chart and the project as a whole
// have output files: KXPFile, kept in KXPFiles lists that KXP builds from the
// project (KXP::UpdateFileLists). A file's choices (generated or not, without the
// common header and footer) are stored in the project as "id=flags" comma texts:
// an object's TblFileOutput, a chart's OutputSelection ("rptchart=flags") and the
// project's OtherFilesOutput. Flags: 1 = output, 2 = no header/footer. A file that
// the text does not name is generated with its header and footer.
//
// The ids are those of the generator script's format note (FORMAT.md beside
// velobrix.js): "OTHER" files "csproj", "program", "database", "appsettings",
// "launchsettings", "index"; an object's list page "list"; a chart's page
// "rptchart".
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <vector>

class KXPTable;
class KXPField;
class KXPChart;
class KXPProject;

class KXPFile {
public:
    KXPFile(const QString &Id, const QString &FileName, const QString &Remark, bool HasHeaderFooter)
        : FId(Id), FFileName(FileName), FRemark(Remark), FHasHeaderFooter(HasHeaderFooter) {}

    const QString &Id() const { return FId; }
    // The file's name as the file-selection dialog shows it.
    QString FileName() const { return FFileName; }
    QString Remark() const { return FRemark; }
    // Where the file is written: the project folder and the file's path below it.
    QString OutputPath() const { return FOutputPath; }
    void setOutputPath(const QString &V) { FOutputPath = V; }
    bool Output() const { return FOutput; }
    void setOutput(bool V) { FOutput = V; }
    // Whether the file is a page with the common header and footer.
    bool HasHeaderFooter() const { return FHasHeaderFooter; }
    bool NoHeaderFooter() const { return FNoHeaderFooter; }
    void setNoHeaderFooter(bool V) { FNoHeaderFooter = V; }
    // 1 = output, 2 = no header/footer (only for a file with header and footer).
    int Flags() const { return (FOutput ? 1 : 0) | (FHasHeaderFooter && FNoHeaderFooter ? 2 : 0); }

private:
    QString FId, FFileName, FRemark, FOutputPath;
    bool FOutput = true;
    bool FHasHeaderFooter = false;
    bool FNoHeaderFooter = false;
};

// The files of one object, one chart or the project: 1-based, ids looked up
// letter case ignored.
class KXPFiles {
public:
    int Count() const { return int(FItems.size()); }
    KXPFile *ItemAt(int Index) const { return Index >= 1 && Index <= Count() ? FItems[size_t(Index - 1)].get() : nullptr; }
    KXPFile *Item(const QString &Id) const;
    bool Exists(const QString &Id) const { return Item(Id) != nullptr; }
    KXPFile *Add(std::unique_ptr<KXPFile> File);
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    // Asks memory ahead for the list of files (not the files themselves).
    void PrefetchItems() const { __builtin_prefetch(FItems.data()); }

private:
    std::vector<std::unique_ptr<KXPFile>> FItems;
};

// "id=flags" pairs of a stored choice text, ids case-folded. Entries that are
// not of that form are skipped.
QHash<QString, int> ParseFileOutput(const QString &Text);
// The stored choices of an object (its TblFileOutput).
QString GetFileOutput(const KXPTable &Table);

// The name of the project's project file, without ".csproj": its CsProjName, else
// the project's name.
QString ProjectFileBaseName(const KXPProject &P);

// The name part of an object's page files: letters, digits and "_", every other
// character replaced by "_", with "T" in front unless it starts with a letter.
// The generator script names its pages the same way.
QString PageId(const QString &Name);

// The variable names of an object and of a field in the generated code (their
// TblVar and FldVar when set): the name with every character but ASCII letters,
// digits and "_" made "_", an object's with "T" in front and a field's with "_"
// unless it starts with a letter.
QString TableVar(const KXPTable &Table);
QString FieldVar(const KXPField &Field);

// The lists KXP keeps, and what they were built from: a change of the project,
// its database or an object's name or kind makes them stale.
struct KXPFileLists {
    const void *Project = nullptr;
    const void *Database = nullptr;
    QString Folder;         // the project folder the paths are below
    bool Lowercase = false; // page files named in lower case
    struct TEntry {
        QString Name;       // the object's name when the list was built
        QString Kind;       // its kind
        QString PageId;     // the name part of its pages
        std::unique_ptr<KXPFiles> Files;
        // The page id a name gives before twins are told apart, and its hash
        // in any letter case, kept with that name so an unchanged name is not
        // worked out again.
        QString IdName, BaseId;
        size_t Folded = 0;
    };
    std::unordered_map<const KXPTable *, TEntry> Tables;
    // Each object's entry in the order of the last refresh (the entries of the map
    // keep their place), so the next refresh finds them without looking them up.
    std::vector<std::pair<const KXPTable *, TEntry *>> Order;
    // While the generation script is written: the entries of Order whose
    // choices are still to be read again (1) or read (0), so each is read as
    // the script reaches it; empty otherwise.
    std::vector<char> Pending;
    std::unordered_map<const KXPChart *, std::unique_ptr<KXPFiles>> Charts;
    KXPFiles Other;
};
