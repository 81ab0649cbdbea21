// Events tree speed: a project of 1,000 tables (20 fields each, every tenth with
// stored event code) and 30 reports of each kind. Opening the events tree (code base
// read, whole tree built) and then selecting each object in turn (table-level nodes
// rebuilt when the kind changes, the event shown, the bold marks drawn).
#include "code/CodeHost.h"
#include "code/EventsEditor.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "genlib/KXP.h"
#include "widgets/CodeEditor.h"
#include "benchutil.h"
#include <QApplication>
#include <QTemporaryDir>

namespace {
// Times the events editor over a generated project, with this host standing in for the main
// window. The editor asks the host for the project and the current table, so a selection is
// simulated by setting Current and then calling FollowObjectSelection. Lib is not owned and must
// be set before Project() is called, since it is dereferenced without a check. The tree is first
// loaded and drawn in repeated rounds, then one event is selected and every object visited in
// turn.
struct THost : TCodeHost {
    KXP *Lib = nullptr;
    KXPTable *Current = nullptr;
    KXPProject *Project() const override { return Lib->Project(); }
    KXPTable *CurrentTable() const override { return Current; }
    bool HasDatabase() const override { return true; }
    void ShowCodeTab() override {}
    TDialogService &Dialogs() const override { return TDialogService::Instance(); }
    TSettingsStore &Settings() const override { return TSettingsStore::Instance(); }
    QString AppFolder() const override { return QString(); }
};
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Title("the events tree opened on 1,000 tables with stored code, and each object selected", "the goal in milliseconds of each step");
    QTemporaryDir dir;
    // Opened in the temporary folder before the editor exists, so the run works on its own
    // settings file.
    TSettingsStore::Instance().Open(dir.filePath(QStringLiteral("settings.ini")));
    // The first argument replaces the application folder; without it the bin folder beside the
    // executable's own is used.
    const QString appFolder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                       : QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
    const QString codeBase = appFolder + QStringLiteral("/src/aspnetcodebase.xml");

    KXP lib;
    lib.SetConfigFolder(dir.path());
    lib.NewProject(QStringLiteral("bench"));
    TSchema schema;
    for (int t = 0; t < 1000; ++t) {
        TSchemaTable table{QStringLiteral("table%1").arg(t), QString(), false, QString(), {}};
        for (int f = 0; f < 20; ++f) {
            TSchemaField field;
            field.Name = QStringLiteral("field%1").arg(f);
            field.AdoType = 202;
            field.NativeType = QStringLiteral("TEXT");
            table.Fields.append(field);
        }
        schema.Tables.append(table);
    }
    TKXPConnection c;
    c.Name = QStringLiteral("bench");
    c.Type = QStringLiteral("SQLITE");
    c.PhysicalPath = dir.filePath(QStringLiteral("bench.db"));
    lib.ApplySchema(c, schema);
    KXPProject *p = lib.Project();
    // Four kinds of 30 reports add 120 objects to the 1,000 tables, named from summary0 to
    // custom29.
    for (const char *kind : {"summary", "crosstab", "dashboard", "custom"})
        for (int r = 0; r < 30; ++r)
            p->Database()->Tables()->Add(QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(r), KXPTableKind::Report)
                ->setTblReportType(QLatin1String(kind));
    // Tables 0, 10, up to 990 get code on three pages each: 100 * 3 = 300 scripts.
    for (int t = 0; t < 1000; t += 10)
        for (const char *page : {"list", "add", "edit"}) {
            p->AddScript("Server", "Table", "Page_Load", "C#", page, QStringLiteral("table%1").arg(t), "");
            // Takes the same seven key arguments as AddScript above, so the code lands on the
            // entry just added.
            p->GetScript("Server", "Table", "Page_Load", "C#", page, QStringLiteral("table%1").arg(t), "")->SetCode("// mine");
        }

    THost host;
    host.Lib = &lib;
    std::printf("Events tree, project of %d objects, %d stored scripts\n", p->Database()->TableCount(), p->Scripts()->Count());
    TEventsEditor editor(host);
    editor.resize(1000, 700);
    editor.show();
    QString error;
    const TTiming open = Measure(5, [&] {
        // A failed load is printed and the round still runs on, so its time is then not that of a
        // full tree.
        if (!editor.LoadEventTree(codeBase, error))
            std::printf("code base: %s\n", qPrintable(error));
        host.Current = p->Database()->TableAt(1);
        editor.FollowObjectSelection();
        // Renders the widget at once, without waiting for the event loop, so drawing counts in the
        // round.
        editor.grab();
    });
    Report("open events tree", open, 0.3);
    // Looked up only after the timed loads, since each of them builds the tree again and an item
    // kept from before could be gone.
    QTreeWidgetItem *event = editor.tvEvents->FindPath(QStringLiteral("Server Events\\Table-Specific\\List Page\\Page_Load"));
    editor.tvEvents->setCurrentItem(event);
    const int objects = p->Database()->TableCount();
    const TTiming select = Measure(3, [&] {
        // TableAt counts from 1, so the last index is the count itself.
        for (int i = 1; i <= objects; ++i) {
            host.Current = p->Database()->TableAt(i);
            editor.FollowObjectSelection();
        }
        // Drawn once after the whole pass, not per object. The 1.0 s goal covers all 1,120
        // selections, about 0.9 ms each.
        editor.grab();
    });
    Report("select every object", select, 1.0);
    std::printf("%-28s %8.1f MB\n", "peak memory", PeakMb());
    return 0;
}
