#pragma once
// The content of the file-selection dialog without its window: group rows (one
// per database object taking part in generation, then "Other files") with their
// file rows, the two check columns, the mixed state of a group, toggling, the
// column-wide commands and the write-back of the choices into the generator
// library. TfrmGenerate (GenerateForm.h) shows it.
#include <QList>
#include <QString>
#include <QStringList>

class KXP;

// A cell of a check column: no value (a file without such a check box, or a
// group whose files disagree), "True" or "False".
enum class TCheck { None, True, False };
QString CheckText(TCheck Check);   // "", "True", "False"

enum TFileColumn { fcFile = 0, fcOutput = 1, fcNoHeaderFooter = 2, fcRemark = 3, fcId = 4 };

// Image of a group row.
enum class TGroupImage { None, Table, View, CustomView, CustomViewError, Crosstab, CrosstabError, Dashboard,
                         CustomReport, SummaryReport, SummaryReportError, Other };

struct TFileRow {
    QString File;     // the file name
    QString Remark;
    QString Id;       // the library's file id ("list", "rptchart", "csproj" ...)
    TCheck Output = TCheck::None;
    TCheck NoHeaderFooter = TCheck::None;
    TCheck &Cell(int Column) { return Column == fcOutput ? Output : NoHeaderFooter; }
    TCheck Cell(int Column) const { return Column == fcOutput ? Output : NoHeaderFooter; }
};

struct TGroupRow {
    QString File;     // the object's name, or "Other files"
    QString Id;       // "TABLE" for every object, "OTHER" for the project's files
    QString Remark;
    TGroupImage Image = TGroupImage::None;
    bool Expanded = false;
    TCheck Output = TCheck::None;
    TCheck NoHeaderFooter = TCheck::None;
    QList<TFileRow> Files;
    TCheck &Cell(int Column) { return Column == fcOutput ? Output : NoHeaderFooter; }
    TCheck Cell(int Column) const { return Column == fcOutput ? Output : NoHeaderFooter; }
    bool IsOther() const { return Id == QLatin1String("OTHER"); }
};

namespace FileSelectionTexts {
inline const QString OtherFiles = QStringLiteral("Other files");
inline const QString OtherRemark = QStringLiteral("Includes all required folders and files other than above table-specific pages.");
inline const QString InvalidCustomView = QStringLiteral("Invalid SELECT statement. No pages will be generated for this Custom View.");
inline const QString ReportSourceError = QStringLiteral("Source table error. No pages will be generated for this report.");
inline const QString NoPrimaryKey = QStringLiteral("* NOTE: NO PRIMARY KEY. Only add/list/search page will be generated.");
inline const QString NoFileSelected = QStringLiteral("No file is selected.");
}

class TFileSelection {
public:
    QList<TGroupRow> Groups;

    // The rows of the library's objects (kinds "TABLE", "VIEW", "CUSTOMVIEW",
    // "REPORT", "LINKTABLE" in that order; an object with its generate flag off
    // only when it has stored choices), their files and chart pages, then
    // "Other files"; then LoadOutputChecks.
    void Load(KXP &Lib);
    // The check cells from the library's files; a file row whose file the
    // library does not know keeps empty cells. Every group's state is updated.
    void LoadOutputChecks(KXP &Lib);

    // A group's cell from its files: "False" when every file with a value reads
    // "False" (also when none has a value), "True" when every one reads "True",
    // otherwise no value for Output (mixed) and "False" for No header/footer.
    static void UpdateParentCheck(TGroupRow &Group, int Column);
    // A click on a cell: Row -1 is the group row. A file row without a value is
    // left alone; otherwise "True" becomes "False" and anything else "True"; a
    // group passes its new value to every file with a value in that column.
    // False when nothing changed.
    bool Toggle(int Group, int Row, int Column);
    // Every group and every file with a value in Column gets Value.
    void SetColumnAll(int Column, bool Value);
    // Whether any file row's Output reads "True".
    bool AnyOutputSelected() const;

    // Puts the choices into the library: each file's Output and NoHeaderFooter,
    // each object's TblFileOutput ("id=flags" list) and TblFileTreeExpanded, a
    // chart page's flags into its chart's OutputSelection, and the project's
    // OtherFilesOutput and OtherFilesExpanded. Returns AnyOutputSelected().
    bool WriteBack(KXP &Lib) const;
};
