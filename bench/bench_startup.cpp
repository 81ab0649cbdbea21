// The empty main window's start against a bare Qt main window started the same way:
// each a process of its own, timed from the moment the parent starts it until its
// window is shown and idle. The bare window has what the empty one shows at first
// sight: a menu bar with menus, a tool bar, two docks and tabs. The ratio is the
// program's own start-up cost over what any Qt window of its kind costs.
//
//   bench_startup [rounds]              default 9 rounds of each, taken in turn
//   bench_startup --child window|bare folder   one child process (to profile)
//
// Goal: the empty window idle within 2x of the bare window, both when it is started
// again on the same account and on its first start on a new account. Started again:
// one warm-up round of each goes first and every round shares its settings folder,
// as the program has run before on a user's machine (the node.js version it read
// then is known, the window's place and tool bars kept). First start: every round is
// given a new empty settings folder.
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "benchutil.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

namespace {

int ChildWindow(int argc, char **argv, const QString &Folder)
{
    QApplication app(argc, argv);
    TScriptedDialogService dialogs;
    dialogs.DefaultResult = mrNo;
    TDialogService::Install(&dialogs);
    TSettingsStore::Instance().Open(Folder + QStringLiteral("/child-settings.ini"));
    // The application folder, as an installed program's settings have it (kept when it is there).
    if (TSettingsStore::Instance().ReadString(Sections::General, QStringLiteral("GitPath")) != BenchAppFolder())
        TSettingsStore::Instance().WriteString(Sections::General, QStringLiteral("GitPath"), BenchAppFolder());
    TAppContext context;
    context.Title = QStringLiteral("Velobrix 2020");
    TMainForm form(&context);
    form.FormCreate();
    form.show();
    form.FormShow({});
    RunToIdle();
    std::printf("%.6f\n", SecondsSinceStarted());
    for (const QString &text : dialogs.Texts())
        std::fprintf(stderr, "%s\n", qPrintable(text));
    return dialogs.Messages.isEmpty() ? 0 : 1;
}

int ChildBare(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    for (const char *menu : {"&File", "&Edit", "&View", "&Tools", "&Help"}) {
        QMenu *m = window.menuBar()->addMenu(QString::fromLatin1(menu));
        for (int i = 0; i < 8; ++i)
            m->addAction(QStringLiteral("Command %1").arg(i));
    }
    QToolBar *bar = window.addToolBar(QStringLiteral("Commands"));
    for (int i = 0; i < 12; ++i)
        bar->addAction(QStringLiteral("Tool %1").arg(i));
    auto *tree = new QDockWidget(QStringLiteral("Database"), &window);
    tree->setWidget(new QTreeWidget(tree));
    window.addDockWidget(Qt::LeftDockWidgetArea, tree);
    auto *panel = new QDockWidget(QStringLiteral("Edit Tag"), &window);
    panel->setWidget(new QTextEdit(panel));
    window.addDockWidget(Qt::RightDockWidgetArea, panel);
    auto *tabs = new QTabWidget(&window);
    for (const char *tab : {"Database", "Tables", "Fields", "Settings"})
        tabs->addTab(new QWidget(tabs), QString::fromLatin1(tab));
    window.setCentralWidget(tabs);
    window.resize(1200, 800);
    window.show();
    RunToIdle();
    std::printf("%.6f\n", SecondsSinceStarted());
    return 0;
}

// The seconds from its start until the child's window was idle; negative when it failed.
double Child(const QString &Mode, const QString &Folder)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VBX_BENCH_STARTED"), QString::number(MonotonicNs()));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), Mode, Folder});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("  child %s failed: %s\n", qPrintable(Mode), p.readAllStandardError().constData());
        return -1;
    }
    return p.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0) {
        if (qstrcmp(argv[2], "bare") == 0)
            return ChildBare(argc, argv);
        return argc >= 4 ? ChildWindow(argc, argv, QString::fromLocal8Bit(argv[3])) : 2;
    }
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 9;
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/again");
    QDir().mkpath(folder);
    Title("the empty main window, a process of its own, from its start until it is shown and idle",
          "a bare Qt main window (menus, tool bar, two docks, tabs) started the same way");
    if (Child(QStringLiteral("window"), folder) < 0 || Child(QStringLiteral("bare"), folder) < 0)
        return 1;
    std::vector<double> again, first, bare;
    for (int i = 0; i < rounds; ++i) {
        const QString fresh = dir.path() + QStringLiteral("/first%1").arg(i);
        QDir().mkpath(fresh);
        const double w = Child(QStringLiteral("window"), folder);
        const double b = Child(QStringLiteral("bare"), folder);
        const double f = Child(QStringLiteral("window"), fresh);
        if (w < 0 || b < 0 || f < 0)
            return 1;
        again.push_back(w);
        bare.push_back(b);
        first.push_back(f);
    }
    const double b = Median(bare);
    for (const auto &[name, times] : {std::pair<const char *, const std::vector<double> &>{"started again", again},
                                      std::pair<const char *, const std::vector<double> &>{"first start  ", first}}) {
        const double w = Median(times);
        const double ratio = b > 0 ? w / b : 0;
        std::printf("empty window, %s idle: %.3f s   bare Qt window idle: %.3f s   ratio %.2fx   goal within 2x: %s   (medians "
                    "of %d)\n",
                    name, w, b, ratio, ratio <= 2.0 ? "ok" : "SLOW", rounds);
    }
    return 0;
}
