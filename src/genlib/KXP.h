#pragma once
// Root object of the generator library: the project lifecycle (new, open, save,
// close, defaults of new projects), named generator settings, and the link of the
// project to its database (connect, close, load one table).
//
// Every operation that can fail returns false or nullptr and leaves its text in
// LastError and in the project's LastError; both are empty after a success. No
// operation throws. The library knows nothing of windows: progress goes to the
// callback given with SetProgressCallback.
#include "genlib/KXPHistory.h"
#include "genlib/KXPObjects.h"
#include "genlib/KXPSync.h"
#include "genlib/SchemaLoader.h"
#include <QDateTime>
#include <QSet>
#include <atomic>
#include <functional>
#include <optional>
#include <memory>

class KXPSecretBox;
class KXPFiles;
struct KXPFileLists;
class TJsonBlockPool;
namespace KXPReportProject {
struct TDocument;
}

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
    // project) and LastError name the file and the place.
    // With Synchronize, and the project's AutoSynchronize setting on, the opened
    // project is then compared with its main database and its linked tables and
    // synchronised (SynchronizeDatabase with linked tables). A failed
    // synchronisation does not fail the open: the project is open, LastError is
    // empty, LastSyncError tells why and SyncReportFile holds the report.
    // A report project (IsReportProjectFile) opens as a new, unsaved project named
    // after its file, on the report project's database, with its objects imported
    // (ImportReportProject); the current project's named settings (the import
    // options) carry over.
    bool OpenProject(const QString &FileName, bool Synchronize);
    bool SynchronizeOnOpen() const { return FSynchronizeOnOpen; }
    // Why the synchronisation of the last OpenProject failed; empty when it ran
    // fine or did not run.
    QString LastSyncError() const { return FLastSyncError; }
    // Atomic: a failed save leaves the old file whole. Clears Modified. Saving over
    // an existing file first keeps its earlier content in the file's history
    // (KXPHistory.h); when that cannot be done nothing is saved, and a save that
    // fails adds no version.
    // An existing file is written over only when it is still what this library
    // last read or wrote there (size and SHA-256), or when Overwrite is set;
    // otherwise nothing is written, LastError says why and SaveConflict is true
    // (another program changed the file, or it is a file this one never had).
    bool SaveProject(const QString &FileName, bool Overwrite = false);
    bool SaveConflict() const { return FSaveConflict; }
    // What the user should know about the project just opened (sealed passwords
    // that did not open with the key); empty otherwise.
    QString OpenWarning() const { return FProject->OpenWarning; }
    void CloseProject();
    // The program tells the library it has become the active application again. The
    // open project's file is looked at once more: ProjectFileChangedOutside is then
    // true when another program changed or removed it since this library last read or
    // wrote it (a save would be refused), false otherwise.
    void NotifyActivated();
    bool ProjectFileChangedOutside() const { return FChangedOutside; }
    int ActivationCount() const { return FActivations; }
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
    // The project's menu items.
    KXPMenus *Menus() const { return FProject->Menus(); }
    // Reads the database's schema (LoadSchema) and makes it the project's database
    // (ApplySchema). On failure the project stays as it was. With the project's
    // LoadTablesDynamically on, only the objects' names and kinds are read
    // (LoadSchemaObjects): every object starts with TblLoaded false and no fields,
    // and gets them from LoadTable when it is first used.
    bool Connect(const TKXPConnection &Connection);
    // Builds a new main database from the connection and the schema: one table per
    // table or view, one field per column with its type and key flags. The previous
    // database with its object settings is replaced; project settings stay.
    bool ApplySchema(const TKXPConnection &Connection, const TSchema &Schema);
    // The same, letting go of each table's columns once its fields are built: a
    // large schema is not held twice at once.
    bool ApplySchema(const TKXPConnection &Connection, TSchema &&Schema);
    // Removes the project's databases.
    void CloseConnection();
    // The database names of a MySQL or PostgreSQL server (host, port, user, password).
    QStringList GetDatabaseNames(const TKXPConnection &Connection);
    // Reads one table or view of the main database (dynamic loading) with
    // LoadSchemaTables and merges it (ApplyTable). An object not loaded yet is read
    // as asking for its fields reads it (KXPTable::LoadFields), once more after a
    // read that failed.
    bool LoadTable(const QString &Name);
    // Told before (Done false) and after (Done true) the fields of an object of the
    // main database are read, on demand or by LoadTable; after, the object's
    // TblLoaded says whether they were.
    using TTableLoadWatcher = std::function<void(KXPTable &Table, bool Done)>;
    void SetTableLoadWatcher(TTableLoadWatcher Watcher) { FTableLoadWatcher = std::move(Watcher); }
    // Tells the watcher (Done true), on the thread that set it, of an object whose
    // fields were read elsewhere (KXPTable::Load on a worker).
    void AnnounceTableLoaded(KXPTable &Table)
    {
        if (FTableLoadWatcher)
            FTableLoadWatcher(Table, true);
    }
    // Puts one table's schema into the main database: a new object, or the fields of
    // the existing one replaced, keeping the settings of fields it had already.
    bool ApplyTable(const TSchemaTable &Table);

    // ---- linked databases and linked tables ----
    // A linked database is a further database of the project whose tables the
    // project uses as linked tables (objects of the main database that read their
    // fields from the linked one). Its password lives in memory only, like the main
    // database's; its stored connection string never holds one.
    // Adds a linked database (the project must have its main database). On success
    // Id is the new database's identifier and it has a variable name of its own.
    bool AddLinkDatabase(const TKXPConnection &Connection, QString &Id);
    // Puts new connection values into the linked database Id (its identifier and
    // variable name stay).
    bool UpdateLinkDatabase(const QString &Id, const TKXPConnection &Connection);
    // Refused while a linked table of the project uses the database.
    bool RemoveLinkDatabase(const QString &Id);
    // Reads SourceTable from the linked database and adds it to the main database
    // as the linked table LinkTableName (a name no object of the project has).
    bool AddLinkTable(const QString &LinkDatabaseId, const QString &SourceTable, const QString &LinkTableName);
    // ---- extensions (KXPExtensions.h) ----
    // Adds the extension (switched off) unless the project has one of that name.
    bool AddExtension(const QString &Name, const QString &File, const QString &XmlFile);
    // Stored values of an extension's settings; an invalid QVariant when none is
    // stored. Setting a null or invalid value removes the stored one.
    QVariant GetProjectExtensionProperty(const QString &Extension, const QString &Name) const;
    bool SetProjectExtensionProperty(const QString &Extension, const QString &Name, const QVariant &Value);
    QVariant GetTableExtensionProperty(const QString &Extension, const QString &Table, const QString &Name) const;
    bool SetTableExtensionProperty(const QString &Extension, const QString &Table, const QString &Name, const QVariant &Value);
    QVariant GetFieldExtensionProperty(const QString &Extension, const QString &Table, const QString &Field,
                                       const QString &Name) const;
    bool SetFieldExtensionProperty(const QString &Extension, const QString &Table, const QString &Field, const QString &Name,
                                   const QVariant &Value);

    // ---- history of saved versions (KXPHistory.h) ----
    // How many earlier versions of a project file a save keeps (the program passes
    // its setting "MaxProjectBackupCount"); 0 or less keeps none. Default 50.
    void SetMaxBackupCount(int Count) { FMaxBackupCount = Count; }
    int MaxBackupCount() const { return FMaxBackupCount; }
    // Reads the kept versions of the file, newest first, at most MaxCount; returns
    // their number (0 when there are none). The entries stay until the next call.
    // Until RevertProject or ReleaseHistory, saves over that file do not remove the
    // listed versions (the open project may be saved between choosing a version and
    // reverting to it); the bound applies again from the next save after that.
    int LoadHistory(const QString &FileName, int MaxCount);
    void ReleaseHistory();
    int HistoryCount() const { return int(FHistory.size()); }
    // Entry Index (1-based) of the last LoadHistory; nullptr out of range.
    const KXPHistoryEntry *GetHistoryEntry(int Index) const;
    // Puts version VersionId back into the project file. The version must open as a
    // project; the file's current content is kept as a new version first, so the
    // revert can be reverted. The project in memory is not touched: the caller
    // reopens the file. False and LastError on failure, the file unchanged.
    bool RevertProject(const QString &FileName, const QString &VersionId);

    // ---- comparison and synchronisation with the database (KXPSync.h) ----
    // Each call first empties the project's SyncReportFile. A synchronisation that
    // changed something, and every failure, writes a report (a text file in the
    // temporary folder) and puts its name in SyncReportFile. Nothing changes, and
    // no report is written, when the database is as the project records it.
    // The report file belongs to this library: it is removed when the next call
    // replaces it, when the project is closed or replaced, when this object ends,
    // or when the caller has shown it (or the user declined to see it) and calls
    // DiscardSyncReport.
    void DiscardSyncReport();
    //
    // Servers need the password, which is never stored in the project file. When a
    // database has a user but no password in memory, the callback is asked once
    // (an empty answer connects without one) and its answer is kept in memory.
    // The password of a connection that needs one, asked of the user; none when
    // the user declined to give it.
    using TPasswordCallback = std::function<std::optional<QString>(const TKXPConnection &)>;
    void SetPasswordCallback(TPasswordCallback Callback) { FPasswordCallback = std::move(Callback); }
    // Where schemas come from: LoadSchema / LoadSchemaTables unless a reader is set
    // (Tables null: the whole database). Tests and tools give their own.
    using TSchemaReader = std::function<bool(const TKXPConnection &, const QStringList *Tables, TSchema &, QString &)>;
    void SetSchemaReader(TSchemaReader Reader) { FSchemaReader = std::move(Reader); }
    // 0: unchanged; -1: failed (LastError, report); n >= 1: the number of changes.
    int CompareDatabase();
    int CompareSchema(const TSchema &Schema);
    // One object: a table or view against the main database, a linked table against
    // its own database (a failure is also kept in its TblError), a report against its
    // source object in the project; custom views give 0. Same results as above.
    int CompareTable(const QString &Name);
    // A base object against its description; Table null: gone from the database.
    int CompareTableSchema(const QString &Name, const TSchemaTable *Table);
    // The whole main database; with CheckLinkDb also every linked table. True when
    // everything went well (linked tables that failed are named in LastError after
    // the rest was done).
    bool SynchronizeDatabase(bool CheckLinkDb);
    bool SynchronizeSchema(const TSchema &Schema);
    // One object (added when the database has it and the project not yet; removed
    // when the database no longer has it). Reports go to SynchronizeReport, linked
    // tables to SynchronizeLinkTable; custom views have nothing to read.
    bool SynchronizeTable(const QString &Name);
    bool SynchronizeTableSchema(const QString &Name, const TSchemaTable *Table);
    // A linked table from its source table in the linked database (the project
    // database whose Id is the table's TblLinkDatabaseId). A failure is kept in the
    // table's TblError as well; success empties it.
    bool SynchronizeLinkTable(const QString &Name);
    bool SynchronizeLinkTableSchema(const QString &Name, const TSchemaTable &Table);
    // A report re-reads the fields of its source object (TblReportSourceTable);
    // objects without a source object have nothing to re-read.
    bool SynchronizeReport(const QString &Name);
    // The changes of the last comparison or synchronisation.
    const QList<KXPSync::TChange> &LastChanges() const { return FLastChanges; }

    // A report object named Name built on SourceTable.
    KXPTable *AddReport(const QString &Name, const QString &SourceTable);
    // Brings the reports of a report project (an XML file whose "Report" elements carry
    // "Name", "Type" and "SourceTable") into the main database as report objects. The
    // named settings steer it: "ImportReports" (default true) and "ReplaceExistingObjects"
    // (default false: an object of the same name is kept and the report skipped).
    // False with LastError when the file cannot be read or the project has no database.
    //
    // A report project names its database in a "Database" element ("Type", "Name",
    // "Host", "Port", "User", "Schema", "DatabaseName", "ConnectionString"; "File"
    // for a database file, relative to the report project). Its "Report" elements
    // may hold "Chart" elements (the report's charts); "Chart" elements with a
    // "Table" attribute at the top are charts of that table or view; "CustomView"
    // elements carry "Name" and "SQL". A chart's other attributes are chart
    // settings by name. Further named settings:
    //  - "ImportCharts" (default true): the charts come too;
    //  - "ImportCustomViews" (default true): the custom views come too (their
    //    statements run on the database to read their fields);
    //  - "UpdateReportProject" (default false): afterwards the report project
    //    records the import (the project's id and name on its root, Imported="True"
    //    on each object taken) and is written back;
    //  - "ReportProjectFolder": where that updated report project is written, under
    //    its own file name (the folder is made when missing); empty: in its place.
    bool ImportReportProject(const QString &FileName);
    // The largest report project an import reads, and what it says of a larger one.
    static constexpr qint64 ReportProjectMaxSize = 32 * 1024 * 1024;
    static QString ReportProjectTooLargeText(const QString &FileName);
    // Whether the file is a report project by its extension (.tkw, .ovq, .qzx).
    static bool IsReportProjectFile(const QString &FileName);
    // Every translation of the project to a caption file, and back: an import
    // replaces the phrases the file holds and keeps the others. False with
    // LastError when there is no project or the file cannot be written or read.
    bool ExportCaptions(const QString &FileName);
    bool ImportCaptions(const QString &FileName);
    // A chart of the named object.
    KXPChart *AddChart(const QString &Name, const QString &TableName);

    // ---- charts: copy, rename, remove, extension properties ----
    // A new chart Name of the object, a copy of its chart Source (settings,
    // trendlines, extension properties), placed last.
    KXPChart *CopyChart(const QString &Source, const QString &Name, const QString &TableName);
    // False (LastError) for an unknown object or chart, an empty or taken name.
    // Dashboard items naming the chart follow the new name.
    bool RenameChart(const QString &TableName, const QString &OldName, const QString &NewName);
    // Removes the chart; the others keep their order, renumbered 1, 2, 3 ...
    // Dashboard items showing it go too, unless a chart of that name takes its
    // place at once (Replaced).
    bool RemoveChart(const QString &TableName, const QString &Name, bool Replaced = false);
    // An option of a chart extension stored with the chart; empty when the chart
    // or the option does not exist.
    QString GetChartExtensionProperty(const QString &Extension, const QString &TableName, const QString &ChartName,
                                      const QString &Name) const;
    bool SetChartExtensionProperty(const QString &Extension, const QString &TableName, const QString &ChartName,
                                   const QString &Name, const QString &Value);

    using TProgress = std::function<void(const QString &)>;
    void SetProgressCallback(TProgress Callback) { FProgress = std::move(Callback); }
    TProgress ProgressCallback() const { return FProgress; }

    // Where the whole-schema reads of Connect, CompareDatabase and
    // SynchronizeDatabase (also on OpenProject) run. The runner receives what is
    // being done and the work, and returns when the work has run; the work touches
    // nothing of the library (it reads the database with a connection of its own
    // into a schema that the library takes over afterwards), so the runner may run
    // it on another thread. Unset, or with a schema reader set: in place. Reads of
    // single tables always run in place.
    using TBackgroundRunner = std::function<void(const QString &What, const std::function<void()> &Work)>;
    void SetBackgroundRunner(TBackgroundRunner Runner) { FBackgroundRunner = std::move(Runner); }

    // ---- generation (KXPGenerate.h) ----
    // Rebuilds the output-file lists of the objects, their charts and the project
    // from the project and the choices stored in it.
    bool UpdateFileLists();
    // The output files of an object, of a chart and of the project ("Other
    // files"); the lists are rebuilt first when the project changed under them.
    // nullptr for an object or chart of no database of the project.
    KXPFiles *Files(const KXPTable *Table);
    KXPFiles *ChartFiles(const KXPChart *Chart);
    // The same as the lists last made hold them, never rebuilt: nullptr for an
    // object they do not fit (added, renamed or of another kind since).
    const KXPFiles *FindFiles(const KXPTable *Table) const;
    const KXPFiles *FindChartFiles(const KXPChart *Chart) const;
    KXPFiles *OtherFiles();
    // Writes the generation script of the open project (the JSON of the
    // generator script's format note) to a new file of the temporary folder,
    // readable by this user only, and returns its path. The database password
    // never enters the file. Empty, with LastError, on failure or when Aborted
    // is set while it is written. Progress lines go to the progress callback.
    // With the named setting "GenAll" true every file of the generated objects
    // is selected, whatever the stored choices say. With RefreshFileLists false
    // the output-file lists are used as UpdateFileLists last left them and not
    // changed: the caller refreshed them and writes the script on another thread
    // while its own thread may read them (only should an object no longer fit
    // them, renamed since, are they made again and the script written anew).
    // The objects are formatted on several threads of the program's thread
    // pool, which only read the project; the progress lines are given on the
    // calling thread.
    QString WriteGenerationScript(bool RefreshFileLists = true);
    // Set by the progress console's Cancel; the script writer stops at its next test.
    bool Aborted() const { return FAborted; }
    void SetAborted(bool Value) { FAborted = Value; }

    // Folder of the defaults file and the key of sealed passwords: set here, else the
    // environment variable VBX_CONFIG_DIR, else the user's configuration folder.
    QString ConfigFolder() const;
    void SetConfigFolder(const QString &Folder);
    QString DefaultsFile() const;

    // The connection values of a database of the project, its password asked
    // through the password callback when none is known.
    TKXPConnection ConnectionFor(KXPDatabase &Database);

    // ---- custom fields, copied settings, report sources (KXPObjectCommands.cpp) ----
    // A calculated field of an object of the main database: Field becomes a field of
    // Table whose FldSQL is Expression (its trimmed text; blank is refused). The name
    // must be letters, digits and "_" and not yet a field of the object (letter case
    // ignored). False and LastError otherwise.
    bool AddCustomField(const QString &Table, const QString &Field, const QString &Expression);
    // A new expression for a custom field; ordinary fields are refused.
    bool UpdateCustomField(const QString &Table, const QString &Field, const QString &Expression);
    // Removes a custom field; ordinary fields are refused.
    bool DeleteCustomField(const QString &Table, const QString &Field);
    // Every setting of Source that describes the generated pages goes to Target; what
    // makes each object what it is (its kind's SQL, source, report type, order,
    // error, link) stays. Both must be objects of the main database and differ.
    bool CopyTableSettings(const QString &Source, const QString &Target);
    // The page settings of one field go to a field of another (or the same) object;
    // the target keeps its schema description and expression.
    bool CopyFieldSettings(const QString &SourceTable, const QString &SourceField, const QString &TargetTable,
                           const QString &TargetField);
    // Reports whose source object is gone carry an error text naming it; one whose
    // source is back loses that text again. Returns the names of the reports whose
    // error text changed.
    QStringList RefreshReportSourceErrors();

private:
    // ApplySchema; Release (the same schema, or null) gives up each table's columns.
    // NamesOnly: the schema lists the objects only; none of them counts as loaded.
    bool BuildDatabase(const TKXPConnection &Connection, const TSchema &Schema, TSchema *Release, bool NamesOnly = false);
    std::unique_ptr<KXPProject> MakeNewProject(const QString &Name) const;
    // OpenProject of a report project: a new project named after it, opened on the
    // report project's database, with its objects imported.
    bool OpenReportProject(const QString &FileName, bool Synchronize);
    bool OpenReportDatabase(const KXPReportProject::TDocument &Doc, const QString &FileName);
    // Asks the password callback for the password of C when C needs one and
    // has none; false (and C marked declined) when the user gave none.
    bool AskPassword(TKXPConnection &C) const;
    bool ImportReportDocument(const QByteArray &Data, const KXPReportProject::TDocument &Doc, const QString &FileName);
    bool UpdateReportProject(const QByteArray &Data, const QSet<qint64> &Imported, const QString &FileName);
    bool ReportFlag(const QString &Name, bool Default) const;
    bool FOpeningReportProject = false;
    // A connection the linked-database calls accept (it opens), else false with LastError.
    bool CheckLinkConnection(const TKXPConnection &Connection);
    bool Finish(const QString &Error);
    void Progress(const QString &Text) const;
    const KXPSecretBox &Secrets() const;
    QString SyncHeading(const KXPDatabase *Database) const;
    // Writes the report when there are changes or an error; sets LastError.
    bool FinishSync(const KXPDatabase *Database, const QList<KXPSync::TChange> &Changes, const QStringList &Notes,
                    const QString &Error);
    int FailCompare(const KXPDatabase *Database, const QString &Error);
    // After a synchronisation that changed objects: reports on a dropped source and
    // custom views the database refuses now get their error text (shown as invalid);
    // Notes gets a line for each such custom view, each report that no longer
    // matches its source, and each reference KXPSync::BrokenReferences finds.
    void CheckDependents(QStringList &Notes);
    // One object's description; Found false when the database does not have it. A
    // loader that refuses names it cannot find is answered by a whole-schema read.
    // Quote, when given, receives the identifier quote an ODBC driver names.
    bool ReadOneTable(const TKXPConnection &Connection, const QString &Name, TSchemaTable &Out, bool &Found,
                      QString &Error, QString *Quote = nullptr);
    bool ReadSchema(const TKXPConnection &Connection, const QStringList *Tables, TSchema &Schema, QString &Error);
    // The whole schema, through the background runner when there is one; with
    // NamesOnly its objects' names and kinds only (LoadSchemaObjects).
    bool ReadWholeSchema(const TKXPConnection &Connection, const QString &What, TSchema &Schema, QString &Error,
                         bool NamesOnly = false);
    // The linked table's source table; false with Error when it cannot be read.
    bool ReadLinkSource(KXPTable &Table, KXPDatabase *&Source, TSchemaTable &Out, QString &Error);
    // The table loader of the projects this library holds: reads the object's
    // fields and keys into it; the object stays as it was when that fails.
    bool ReadObjectFields(KXPTable &Table, QString &Error);
    // The read itself, on any thread: the object's fields and keys, all or nothing;
    // false with Error. Neither LastError nor the watcher is touched.
    bool ReadTableFields(KXPTable &Table, QString &Error);
    // Whether Table is an object of the project's main database; false with Error if not.
    bool OwnObject(const KXPTable &Table, QString &Error) const;
    // Gives a project just made or read the table loader.
    void AttachLoader(KXPProject &Project);
    TTableLoadWatcher FTableLoadWatcher;

    std::unique_ptr<KXPProject> FProject;
    bool FProjectOpen = false;
    bool FSynchronizeOnOpen = false;
    QString FLastSyncError;
    int FMaxBackupCount = 50;
    QList<KXPHistoryEntry> FHistory;
    QString FHistoryFile;   // the file whose listed versions are held
    QStringList HeldVersions(const QString &FileName) const;
    TPasswordCallback FPasswordCallback;
    TSchemaReader FSchemaReader;
    QList<KXPSync::TChange> FLastChanges;
    TProgress FProgress;
    TBackgroundRunner FBackgroundRunner;
    QString FConfigFolder;
    mutable std::unique_ptr<KXPSecretBox> FSecrets;
    // The project file as this library last read or wrote it.
    struct TDiskState {
        QString File;   // absolute, cleaned
        qint64 Size = -1;
        QByteArray Checksum;
        QDateTime Modified;   // when the file was last written, as read with the checksum
    } FDiskState;
    bool FSaveConflict = false;
    bool FChangedOutside = false;
    int FActivations = 0;
    void RememberDiskState(const QString &FileName, qint64 Size, const QByteArray &Checksum);
    // Empty when FileName may be written over; else why not.
    // CheckMode: a file the user made read-only counts as a conflict too.
    QString DiskConflict(const QString &FileName, bool CheckMode = true) const;
    std::unique_ptr<KXPFileLists> FFileLists;
    // UpdateFileLists; with DeferKept the choices of lists that keep their page
    // id are left to be read as the generation script reaches each object
    // (marked in Pending), and FinishFileLists reads those it did not reach.
    bool BuildFileLists(bool DeferKept);
    void FinishFileLists();
    // The blocks the generation script is formatted in, kept for the next script.
    std::unique_ptr<TJsonBlockPool> FScriptBlocks;
    std::atomic<bool> FAborted = false;   // set from the console's thread
public:
    // ---- custom views and database views ----
    // A custom view lives in the project only: a SELECT statement (TblCustomViewSql)
    // whose result columns are its fields. The columns are read by running the
    // statement wrapped as a derived table that returns no row, on a connection of
    // its own, so nothing but a SELECT can run.
    // Adds the custom view with its fields; with CopySettings each field takes the
    // settings of the table field it comes from (when that is known or unique).
    // nullptr and LastError for a taken name or a statement the database refuses.
    KXPTable *AddCustomView(const QString &Name, const QString &SQL, bool CopySettings);
    // Re-reads a custom view's fields from its statement. A statement the database
    // refuses is kept in TblError (the fields stay) and the result is false with
    // LastError; success empties TblError.
    bool SynchronizeCustomView(const QString &Name);
    // Adds a view that already exists in the database (read from its catalog);
    // its definition is kept as TblViewSql. nullptr and LastError when the name is
    // taken or the database has no such view.
    KXPTable *AddView(const QString &Name, const QString &SQL, bool CopySettings);
    // Puts the database view ViewName in the place of the custom view: the object,
    // its position, its settings and the settings of its fields move to the view.
    // The references of other objects are the caller's (they follow only when this
    // succeeded). False and LastError, the project unchanged, when the custom view
    // is missing or the database has no such view.
    bool ConvertCustomView(const QString &CustomViewName, const QString &ViewName);
    // Where custom-view columns come from (tests and tools may give their own).
    using TQueryColumnsReader = std::function<bool(const TKXPConnection &, const QString &Sql, TSchemaTable &, QString &)>;
    void SetQueryColumnsReader(TQueryColumnsReader Reader) { FQueryColumnsReader = std::move(Reader); }

private:
    bool ReadCustomViewColumns(const QString &Sql, TSchemaTable &Out, QString &Error);
    // Marks the columns that are keys of the view: a table's key field is one only
    // when the view carries every key field of that table.
    void DecideViewKeys(TSchemaTable &Columns) const;
    // Each field takes the settings of its table field, keeping the view's own key.
    void CopySourceFieldSettings(KXPTable &View, const TSchemaTable &Columns);
    TQueryColumnsReader FQueryColumnsReader;
};
