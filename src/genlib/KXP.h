#pragma once
// Root object of the generator library: the project lifecycle (new, open, save,
// close, defaults of new projects), named generator settings, and the link of the
// project to its database (connect, close, load one table).
//
// Every operation that can fail returns false or nullptr and leaves its text in
// LastError and in the project's LastError; both are empty after a success. No
// operation throws. The library knows nothing of windows: progress goes to the
// callback given with SetProgressCallback.
#include "genlib/KXPObjects.h"
#include "genlib/SchemaLoader.h"
#include <functional>
#include <memory>

class KXPSecretBox;
class KXPFiles;
struct KXPFileLists;

class KXP {
public:
    KXP();
    ~KXP();
    KXP(const KXP &) = delete;
    KXP &operator=(const KXP &) = delete;

    QString LastError;

    // Never null: without an open project an empty one.
    KXPProject *Project() const { return FProject.get(); }
    bool ProjectOpen() const { return FProjectOpen; }
    // A new project with the saved defaults (SaveDefault), the given name and a new id.
    bool NewProject(const QString &Name);
    // Reads the file into a new project and puts it in place only when the whole file
    // is valid; otherwise the open project stays as it was and LoadError (of that
    // project) and LastError name the file and the place. Synchronize is kept for the
    // comparison with the database (SynchronizeOnOpen); opening itself never
    // connects.
    bool OpenProject(const QString &FileName, bool Synchronize);
    bool SynchronizeOnOpen() const { return FSynchronizeOnOpen; }
    // Atomic: a failed save leaves the old file whole. Clears Modified.
    bool SaveProject(const QString &FileName);
    void CloseProject();
    // Any change of a setting or a collection sets it; a save clears it.
    bool Modified() const { return FProject->Modified(); }
    void SetModified(bool Value) { FProject->SetModified(Value); }
    // The open project's settings and named settings (not its name, id, passwords or
    // databases) become the defaults of new projects.
    bool SaveDefault();

    // A project setting by its name, or a named generator setting; an invalid
    // QVariant for a name that is neither.
    QVariant GetSetting(const QString &Name) const;
    bool SetSetting(const QString &Name, const QVariant &Value);

    int DatabaseCount() const { return FProject->Databases()->Count(); }
    // The project's main database, nullptr without one.
    KXPDatabase *Database() const { return FProject->Database(); }
    // Reads the database's schema (LoadSchema) and makes it the project's database
    // (ApplySchema). On failure the project stays as it was.
    bool Connect(const TKXPConnection &Connection);
    // Builds a new main database from the connection and the schema: one table per
    // table or view, one field per column with its type and key flags. The previous
    // database with its object settings is replaced; project settings stay.
    bool ApplySchema(const TKXPConnection &Connection, const TSchema &Schema);
    // Removes the project's databases.
    void CloseConnection();
    // The database names of a MySQL or PostgreSQL server (host, port, user, password).
    QStringList GetDatabaseNames(const TKXPConnection &Connection);
    // Reads one table or view of the main database (dynamic loading) with
    // LoadSchemaTables and merges it (ApplyTable).
    bool LoadTable(const QString &Name);
    // Puts one table's schema into the main database: a new object, or the fields of
    // the existing one replaced, keeping the settings of fields it had already.
    bool ApplyTable(const TSchemaTable &Table);

    // A report object named Name built on SourceTable.
    KXPTable *AddReport(const QString &Name, const QString &SourceTable);
    // A chart of the named object.
    KXPChart *AddChart(const QString &Name, const QString &TableName);

    using TProgress = std::function<void(const QString &)>;
    void SetProgressCallback(TProgress Callback) { FProgress = std::move(Callback); }
    TProgress ProgressCallback() const { return FProgress; }

    // ---- generation (KXPGenerate.h) ----
    // Rebuilds the output-file lists of the objects, their charts and the project
    // from the project and the choices stored in it.
    bool UpdateFileLists();
    // The output files of an object, of a chart and of the project ("Other
    // files"); the lists are rebuilt first when the project changed under them.
    // nullptr for an object or chart of no database of the project.
    KXPFiles *Files(const KXPTable *Table);
    KXPFiles *ChartFiles(const KXPChart *Chart);
    KXPFiles *OtherFiles();
    // Writes the generation script of the open project (the JSON of the
    // generator script's format note) to a new file of the temporary folder,
    // readable by this user only, and returns its path. The database password
    // never enters the file. Empty, with LastError, on failure or when Aborted
    // is set while it is written. Progress lines go to the progress callback.
    // With the named setting "GenAll" true every file of the generated objects
    // is selected, whatever the stored choices say.
    QString WriteGenerationScript();
    // Set by the progress console's Cancel; the script writer stops at its next test.
    bool Aborted() const { return FAborted; }
    void SetAborted(bool Value) { FAborted = Value; }

    // Folder of the defaults file and the key of sealed passwords: set here, else the
    // environment variable VBX_CONFIG_DIR, else the user's configuration folder.
    QString ConfigFolder() const;
    void SetConfigFolder(const QString &Folder);
    QString DefaultsFile() const;

private:
    bool Finish(const QString &Error);
    void Progress(const QString &Text) const;
    const KXPSecretBox &Secrets() const;

    std::unique_ptr<KXPProject> FProject;
    bool FProjectOpen = false;
    bool FSynchronizeOnOpen = false;
    TProgress FProgress;
    QString FConfigFolder;
    mutable std::unique_ptr<KXPSecretBox> FSecrets;
    std::unique_ptr<KXPFileLists> FFileLists;
    bool FAborted = false;
};
