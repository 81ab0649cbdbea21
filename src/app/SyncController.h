#pragma once
// Tools > Synchronize (the whole project) and the tree's Synchronize Table/View
// (one object): guards against a change of database type, runs the generator
// library's comparison, asks before synchronising and offers the library's
// synchronisation report. The widgets it needs (the Database tab's type list, its
// connection check, the object tree's selection) come in as sources, so the
// controller runs without them in tests.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TAppContext;

class TSyncController : public QObject {
    Q_OBJECT
public:
    explicit TSyncController(TAppContext &Context, QObject *Parent = nullptr);

    // Whether a project whose database is stored with StoredType (and, for
    // "CONNECTIONSTRING", StoredConnectionString) may be synchronised while the
    // Database tab's type list shows Selected.
    static bool DatabaseTypeGuard(const QString &Selected, const QString &StoredType, const QString &StoredConnectionString);

    // What the whole-project command does with the comparison's result R and the
    // library's trimmed error text.
    enum class TCompareOutcome { NotAltered, ShowError, ErrorWithReport, Nothing, AskToSynchronize };
    static TCompareOutcome DatabaseCompareOutcome(int Result, const QString &Error);
    // The same for one object: NotAltered, ShowError or AskToSynchronize (which
    // here synchronises at once).
    static TCompareOutcome TableCompareOutcome(int Result, const QString &Error);

    // The text of the Database tab's type list.
    void SetSelectedTypeSource(std::function<QString()> Source) { FSelectedType = std::move(Source); }
    // The Database tab's check of its fields followed by the storing of the
    // connection record built from them (password included) in the project's
    // database; false when the check failed (it has shown why). Without one the
    // stored values are used.
    void SetConnectionCheck(std::function<bool()> Check) { FConnectionCheck = std::move(Check); }
    // The texts of the object tree's selected node and its parents, root first
    // (database, group, object[, field]); empty without a selection.
    void SetSelectedNodeSource(std::function<QStringList()> Source) { FSelectedNode = std::move(Source); }

    // The whole project.
    void dxBarBtnSyncClick();
    // The selected object. FromCommand: compare first and report; otherwise (other
    // commands after they changed the object) synchronise at once, silently.
    void dxBarBtnSyncTableClick(bool FromCommand);
    // The whole project with the library (linked tables with CheckLinkDb); true
    // when it went well. The caller shows the error.
    bool SynchronizeDB(bool CheckLinkDb);
    // Opens the report of the last synchronisation with the desktop's editor.
    void OpenSyncReport();

signals:
    // The project's objects changed: the tree and grids rebuild, the tree's first
    // node is selected.
    void DatabaseSynchronized();
    // One object changed: its nodes and grid row refresh.
    void TableSynchronized(const QString &Name);
    // The whole-project command ended (whatever its result): the tree's first node
    // is selected.
    void SyncCommandFinished();

private:
    bool SynchronizeObject(const QString &Name);
    // Error text with the offer to view the report (when there is one).
    void ShowErrorWithReport(const QString &Error);

    TAppContext &FContext;
    std::function<QString()> FSelectedType;
    std::function<bool()> FConnectionCheck;
    std::function<QStringList()> FSelectedNode;
};
