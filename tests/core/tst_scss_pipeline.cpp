// Style sheets compiled with the real sassc, and css-flip and uglifycss of the
// application folder's node tree.
#include "testmain.h"
#include "core/ScssCompiler.h"
#include "genlib/KXP.h"
#include "genlib/KXPGenerate.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// Runs the style-sheet compiler end to end with the real tools and checks the files, console lines
// and messages it leaves. A TRun gives a test its own project, compiler and folders, and TToolLog
// counts how often sassc and node were started. The compiled-ahead tests call
// CompileThemeSheetsAhead before CompileProjectStyleSheets and hold the result against a run
// without it. Messages of all runs in a test gather in the shared Env.Dialogs, so a test with
// several runs clears it between them where it counts. Read gives an empty string for a file it
// cannot open, so a missing sheet looks like an empty one.
QString Read(const QString &FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Creates the parent folders first, so callers can name a path in a folder that does not exist
// yet. A failing QVERIFY marks the test as failed but returns from this helper alone; the caller
// goes on.
void Write(const QString &FileName, const QByteArray &Bytes)
{
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    QFile f(FileName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

// The folder of the node found on PATH at the time of the call, which is the form the compiler's
// constructor takes.
QString NodeFolder()
{
    return QFileInfo(QStandardPaths::findExecutable(QStringLiteral("node"))).absolutePath();
}

// sassc (found on PATH) and node (in NodeFolder()) that note each start in a log,
// then run the real program. PATH is put back when it goes.
struct TToolLog {
    QTemporaryDir Dir;
    // Taken by the initialiser, before the constructor body changes PATH, so the destructor can
    // restore the original.
    QByteArray SavedPath = qgetenv("PATH");
    TToolLog()
    {
        const QByteArray log = QFile::encodeName(Dir.filePath(QStringLiteral("log")));
        // The real programs are looked up before PATH is changed. Afterwards the search would find
        // the wrappers, and each would start itself without end.
        const struct {
            const char *Name;
            QString Program;
        } tools[] = {{"sassc", QStandardPaths::findExecutable(QStringLiteral("sassc"))},
                     {"node", QStandardPaths::findExecutable(QStringLiteral("node"))}};
        for (const auto &tool : tools) {
            const QString file = Dir.filePath(QString::fromLatin1(tool.Name));
            // The script appends its name and first argument to the log, for example "node -e",
            // then becomes the real tool. Because of exec no shell stays in between: exit code,
            // output and a kill concern the tool itself, and "$@" hands the arguments on
            // unchanged.
            Write(file, "#!/bin/sh\necho \"" + QByteArray(tool.Name) + " $1\" >> '" + log + "'\nexec '"
                            + QFile::encodeName(tool.Program) + "' \"$@\"\n");
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // In front of the old PATH, so that sassc is found here first while the other programs
        // stay reachable.
        qputenv("PATH", QFile::encodeName(Dir.path()) + ':' + SavedPath);
    }
    // Declare the log before the TRun that uses it. Locals are destroyed in reverse, so the
    // compiler then goes first and the wrappers' folder outlives it.
    ~TToolLog() { qputenv("PATH", SavedPath); }
    QString NodeFolder() const { return Dir.path(); }
    // The started programs, each with its first argument.
    QStringList Starts() const { return Read(Dir.filePath(QStringLiteral("log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // Counts the log lines that contain the text. As the first argument is logged too, "uglifycss"
    // finds node starts whose script path holds that word, and "node -e" those given code on the
    // command line.
    int Count(const QString &Text) const { return int(Starts().filter(Text).size()); }
};

} // namespace

class TestScssPipeline : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Members are destroyed in reverse order, so the compiler goes before the project and the
    // folder it works on. The console callback captures this, so a TRun has to stay where it was
    // built.
    struct TRun {
        QTemporaryDir Dir;
        KXP Lib;
        std::unique_ptr<TScssCompiler> Scss;
        QStringList Console;
        explicit TRun(const QString &Node = NodeFolder(), const QString &AppFolder = TestAppFolder())
        {
            Lib.NewProject(QStringLiteral("Shop"));
            Lib.Project()->setDestinationFolder(Dir.filePath(QStringLiteral("web")) + QLatin1Char('/'));
            Scss = std::make_unique<TScssCompiler>(Lib, AppFolder, Node);
            // A temporary folder inside the run's own folder lets a test look at what a compile
            // leaves there.
            Scss->TempFolder = Dir.filePath(QStringLiteral("tmp"));
            QDir().mkpath(Scss->TempFolder);
            // Kind and text are joined into one string, so a test can match both at once:
            // "2:Compiling site.css..." is a progress line, and lines with "0:" are errors.
            Scss->Console = [this](const QString &Text, int Kind) {
                Console << QString::number(Kind) + QLatin1Char(':') + Text;
            };
        }
        QString Out(const QString &Relative) const { return Dir.filePath(QStringLiteral("web/") + Relative); }
    };

private slots:
    void initTestCase()
    {
        // A failure in initTestCase ends the whole class, so a missing tool gives one clear
        // message and not a row of puzzling compile errors.
        for (const char *tool : {"sassc", "node"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is not installed (./run.sh installs it)").arg(QLatin1String(tool))));
        for (const char *module : {"node/node_modules/uglifycss/uglifycss", "node/node_modules/css-flip/bin/css-flip"})
            if (!QFileInfo::exists(TestAppFolder() + QLatin1String(module)))
                QFAIL(qPrintable(QStringLiteral("%1 is missing from the application folder (./run.sh installs it)").arg(QLatin1String(module))));
    }

    void init()
    {
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
    }

    void compileWithIncludePaths()
    {
        TRun r;
        const QString inc = r.Dir.filePath(QStringLiteral("inc"));
        Write(inc + QStringLiteral("/_colours.scss"), "$fg: #336699;\n");
        const QString out = r.Out(QStringLiteral("css/a.css"));
        // The include folders come as one string split at semicolons. The second does not exist
        // and must not make the compile fail. The import finds _colours.scss under the name
        // "colours" by Sass's rule for partial files.
        QVERIFY(r.Scss->CompileScss({QStringLiteral("@import \"colours\";"), QStringLiteral("p { color: $fg; }")}, false,
                                    inc + QStringLiteral(";") + r.Dir.filePath(QStringLiteral("none")), out));
        QVERIFY2(Read(out).contains(QStringLiteral("#336699")), qPrintable(Read(out)));
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        // Nothing of the compile is left beside the output.
        QCOMPARE(QDir(QFileInfo(out).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.css")});
    }

    void compileErrorKeepsTheOldSheet()
    {
        TRun r;
        const QString out = r.Out(QStringLiteral("css/a.css"));
        Write(out, "p{color:red}");
        // The output must be replaced after a successful compile only; a tool writing straight
        // into a.css would have emptied the old sheet by now.
        QVERIFY(!r.Scss->CompileScss({QStringLiteral("p { color: $undefined; }")}, false, QString(), out));
        QCOMPARE(Read(out), QStringLiteral("p{color:red}"));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        const QString text = Env.Dialogs.Messages.first().Text;
        QVERIFY2(text.startsWith(ScssTexts::CompileFailed), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Undefined variable")), qPrintable(text));
        // The compiler's own text is the message without its heading, so both show the same error.
        QCOMPARE(r.Scss->LastCompilerOutput(), text.mid(ScssTexts::CompileFailed.size()));
        // An empty result is no success either.
        Env.Dialogs.Clear();
        // Sass drops // comments, so this source yields no CSS at all. That has to count as a
        // failure too, or an empty sheet would replace the good one.
        QVERIFY(!r.Scss->CompileScss({QStringLiteral("// nothing")}, false, QString(), out));
        QCOMPARE(Read(out), QStringLiteral("p{color:red}"));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
    }

    void flipAndCompressBoth()
    {
        TRun r;
        QVERIFY(r.Lib.SetSetting(QStringLiteral("UseCssFlip"), 1));
        const QString out = r.Out(QStringLiteral("css/a.css"));
        QVERIFY(r.Scss->CompileScss({QStringLiteral(".x {"), QStringLiteral("  margin-left: 5px;"), QStringLiteral("  float: left;"),
                                     QStringLiteral("}")},
                                    true, QString(), out));
        // The mirrored copy stands beside the sheet, with "-rtl" put in before the extension.
        const QString rtl = r.Out(QStringLiteral("css/a-rtl.css"));
        QVERIFY2(QFileInfo::exists(rtl), qPrintable(r.Console.join('\n')));
        QCOMPARE(Read(out).trimmed(), QStringLiteral(".x{margin-left:5px;float:left}"));
        // Flipping turns margin-left into margin-right and float left into right. Both files are
        // compressed, so blanks and the last semicolon are gone.
        QCOMPARE(Read(rtl).trimmed(), QStringLiteral(".x{margin-right:5px;float:right}"));
        QVERIFY(r.Console.contains(QStringLiteral("2:Compiling a-rtl.css...")));
        QVERIFY(r.Console.contains(QStringLiteral("2:Compressing a.css...")));
        QVERIFY(r.Console.contains(QStringLiteral("2:Compressing a-rtl.css...")));

        // Without a console there is no right-to-left copy.
        TRun quiet;
        QVERIFY(quiet.Lib.SetSetting(QStringLiteral("UseCssFlip"), 1));
        // The compile itself still succeeds with no console set; it is just the mirrored copy that
        // is left out, although UseCssFlip is on.
        quiet.Scss->Console = nullptr;
        QVERIFY(quiet.Scss->CompileScss({QStringLiteral(".x{float:left}")}, false, QString(), quiet.Out(QStringLiteral("b.css"))));
        QVERIFY(!QFileInfo::exists(quiet.Out(QStringLiteral("b-rtl.css"))));
    }

    void projectSheetsOfARun()
    {
        TRun r;
        r.Lib.Project()->setUserStyles(QStringLiteral(".mine { color: #abcdef; }"));
        QVERIFY(r.Lib.SetSetting(QStringLiteral("CompressCss"), false));
        // Red and blue are both zero here, so the number reads the same in either byte order. This
        // line proves that a number arrives as a colour, not which byte is red.
        QVERIFY(r.Lib.SetSetting(QStringLiteral("ThemeBodyBgColor"), 0x00ff00));
        QVERIFY(r.Lib.UpdateFileLists());
        QVERIFY(r.Scss->CompileProjectStyleSheets(nullptr));
        const QString site = Read(r.Out(QStringLiteral("wwwroot/css/site.css")));
        // The user's styles and the system styles end up in the same site.css.
        QVERIFY2(site.contains(QStringLiteral(".mine")) && site.contains(QStringLiteral("/*BEGIN_SYSTEM_STYLES*/")), qPrintable(site));
        QVERIFY(Read(r.Out(QStringLiteral("wwwroot/css/bootstrap.css"))).contains(QStringLiteral("background-color: #00ff00")));
        QVERIFY(Read(r.Out(QStringLiteral("wwwroot/css/bootstrap.css"))).contains(QStringLiteral(".btn-primary")));
        QVERIFY(Read(r.Out(QStringLiteral("wwwroot/css/adminlte.css"))).contains(QStringLiteral(".bg-navy")));
        QVERIFY(r.Console.contains(QStringLiteral("2:Compiling site.css...")));
        QVERIFY(r.Console.contains(QStringLiteral("2:Compiling bootstrap.css...")));
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join('\n')));

        // With project styles off only Bootstrap and AdminLTE are compiled.
        TRun off;
        QVERIFY(off.Lib.SetSetting(QStringLiteral("DisableProjectStyles"), true));
        QVERIFY(off.Lib.SetSetting(QStringLiteral("CompressCss"), false));
        QVERIFY(off.Lib.UpdateFileLists());
        QVERIFY(off.Scss->CompileProjectStyleSheets(nullptr));
        QVERIFY(!QFileInfo::exists(off.Out(QStringLiteral("wwwroot/css/site.css"))));
        QVERIFY(QFileInfo::exists(off.Out(QStringLiteral("wwwroot/css/bootstrap.css"))));
        QVERIFY(QFileInfo::exists(off.Out(QStringLiteral("wwwroot/css/adminlte.css"))));
    }

    // The theme's number settings reach Bootstrap as numbers it computes with.
    void themeNumbers_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("border");     // the table head's bottom border: twice the width
        QTest::addColumn<QString>("rounding");
        // With nothing set, the theme's own width of 1 doubles to 2px and the radius is 0.25rem.
        QTest::newRow("unset") << QString() << QString() << "border-bottom: 2px solid" << "border-radius: 0.25rem";
        QTest::newRow("theme values") << "1" << "0.5" << "border-bottom: 2px solid" << "border-radius: 0.5rem";
        // 3 doubled is 6px, which works out only if Sass receives a number and not a quoted
        // string. The comma in 0,35 has to become a point, since CSS knows no decimal comma.
        QTest::newRow("wider, decimal comma") << "3" << "0,35" << "border-bottom: 6px solid" << "border-radius: 0.35rem";
    }

    void themeNumbers()
    {
        QFETCH(QString, width);
        QFETCH(QString, radius);
        TRun r;
        QVERIFY(r.Lib.SetSetting(QStringLiteral("CompressCss"), false));
        QVERIFY(r.Lib.SetSetting(QStringLiteral("ThemeGridLineWidth"), width));
        QVERIFY(r.Lib.SetSetting(QStringLiteral("ThemeBorderRadius"), radius));
        QVERIFY(r.Lib.UpdateFileLists());
        QVERIFY2(r.Scss->CompileProjectStyleSheets(nullptr), qPrintable(Env.Dialogs.Texts().join('\n')));
        // No message also means that neither value was refused on its way into the sheet.
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join('\n')));
        const QString css = Read(r.Out(QStringLiteral("wwwroot/css/bootstrap.css")));
        QFETCH(QString, border);
        QFETCH(QString, rounding);
        QVERIFY2(css.contains(border), qPrintable(border));
        QVERIFY2(css.contains(rounding), qPrintable(rounding));
    }

    // The theme's sheets compiled ahead give the run the same files, lines and
    // messages as compiling them in turn, and no tool runs again for them; a sheet
    // whose source changed meanwhile is compiled anew.
    void sheetsCompiledAhead_data()
    {
        QTest::addColumn<bool>("compress");
        QTest::addColumn<bool>("flip");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("filled");   // the theme's colours are set before the run
        QTest::newRow("compressed") << true << false << false << true;
        QTest::newRow("uncompressed") << false << false << false << true;
        QTest::newRow("right to left") << true << true << false << true;
        QTest::newRow("user styles changed meanwhile") << true << false << true << true;
        // The colours are missing when work starts ahead, so it has to reckon with the base
        // theme's without storing them. The run then stores the same ones, and the sheets made
        // ahead still fit.
        QTest::newRow("colours filled by the run") << true << false << false << false;
    }
    void sheetsCompiledAhead()
    {
        QFETCH(bool, compress);
        QFETCH(bool, flip);
        QFETCH(bool, changed);
        QFETCH(bool, filled);
        // The margin gives the flip something to turn, so the mirrored sheet differs from the
        // plain one.
        const QString styles = QStringLiteral(".mine { color: #abcdef; margin-left: 2px; }");
        // Both runs are set up by the same steps, so any difference later comes from compiling
        // ahead. A QVERIFY that fails in here leaves the lambda, not the test.
        const auto prepare = [&](TRun &r) {
            QVERIFY(r.Lib.SetSetting(QStringLiteral("CompressCss"), compress));
            QVERIFY(r.Lib.SetSetting(QStringLiteral("UseCssFlip"), flip ? 1 : 0));
            // A value that gets refused makes both runs raise a message. Without one, comparing
            // the messages would compare two empty lists.
            QVERIFY(r.Lib.SetSetting(QStringLiteral("ThemeNavbarBorder"), QStringLiteral("1\" broken")));
            r.Lib.Project()->setUserStyles(styles);
            QVERIFY(!filled || r.Scss->EnsureThemeColors());
            QVERIFY(r.Lib.UpdateFileLists());
        };
        // This run comes before the tool log exists, so its starts are not counted and its node is
        // the real one.
        TRun inTurn;
        prepare(inTurn);
        QVERIFY(inTurn.Scss->CompileProjectStyleSheets(nullptr));
        const QStringList messages = Env.Dialogs.Texts();
        // The reference messages are kept aside and the list emptied, so that the second run's can
        // be compared as a whole.
        Env.Dialogs.Clear();

        TToolLog tools;
        TRun ahead(tools.NodeFolder());
        prepare(ahead);
        // The work ahead sees other user styles than the run does. They are put back below, so the
        // site sheet made ahead no longer matches its source and has to be compiled again.
        if (changed)
            ahead.Lib.Project()->setUserStyles(QStringLiteral(".before { color: red; }"));
        ahead.Scss->CompileThemeSheetsAhead();
        // Compiling ahead sets nothing in the project.
        QCOMPARE(ahead.Lib.GetSetting(QStringLiteral("ThemePrimary")).toString().isEmpty(), !filled);
        if (changed)
            ahead.Lib.Project()->setUserStyles(styles);
        QVERIFY(ahead.Scss->CompileProjectStyleSheets(nullptr));

        QStringList sheets{QStringLiteral("site"), QStringLiteral("bootstrap"), QStringLiteral("adminlte")};
        if (flip)
            sheets << QStringLiteral("site-rtl") << QStringLiteral("bootstrap-rtl") << QStringLiteral("adminlte-rtl");
        for (const QString &sheet : std::as_const(sheets)) {
            const QString file = QStringLiteral("wwwroot/css/") + sheet + QStringLiteral(".css");
            // Checked for content first, because two missing sheets would both read as empty and
            // pass as equal.
            QVERIFY2(!Read(inTurn.Out(file)).isEmpty(), qPrintable(file));
            QVERIFY2(Read(ahead.Out(file)) == Read(inTurn.Out(file)), qPrintable(file));
        }
        // The folders must list the same names, hidden ones included, so a forgotten temporary
        // file would show up here.
        QCOMPARE(QDir(ahead.Out(QStringLiteral("wwwroot/css"))).entryList(QDir::Files | QDir::Hidden),
                 QDir(inTurn.Out(QStringLiteral("wwwroot/css"))).entryList(QDir::Files | QDir::Hidden));
        // Compares order as well as content: the lines must come as if the sheets had been
        // compiled one after the other.
        QCOMPARE(ahead.Console, inTurn.Console);
        QCOMPARE(Env.Dialogs.Texts(), messages);
        QCOMPARE(ahead.Lib.GetSetting(QStringLiteral("ThemePrimary")), inTurn.Lib.GetSetting(QStringLiteral("ThemePrimary")));
        QVERIFY2(messages.join(QLatin1Char('\n')).contains(QStringLiteral("ThemeNavbarBorder")), qPrintable(messages.join('\n')));

        // Each sheet compiled once, and once more when its source changed; all
        // compressed by one node process, the right-to-left copies afterwards.
        QCOMPARE(tools.Count(QStringLiteral("sassc")), 3 + (changed ? 1 : 0));
        QCOMPARE(tools.Count(QStringLiteral("node -e")), compress ? 1 : 0);
        // Counts the compressions of single sheets. Compressed only: 0, as one node process did
        // them together. Right to left: 3, one for each mirrored copy. Changed styles: 1, for the
        // site sheet made anew. Uncompressed: 0.
        QCOMPARE(tools.Count(QStringLiteral("uglifycss")), compress ? (flip ? 3 : 0) + (changed ? 1 : 0) : 0);
    }

    // A broken source compiled ahead fails as a broken source compiled in turn: the
    // error on the console and in a message, and the sheet of the last run kept.
    void brokenSheetCompiledAhead()
    {
        TToolLog tools;
        TRun r(tools.NodeFolder());
        r.Lib.Project()->setUserStyles(QStringLiteral(".mine { color: $nowhere; }"));
        QVERIFY(r.Scss->EnsureThemeColors());
        QVERIFY(r.Lib.UpdateFileLists());
        // Stands for the sheet of an earlier run, so that the test can tell whether the failure
        // overwrote it.
        Write(r.Out(QStringLiteral("wwwroot/css/site.css")), "kept");
        r.Scss->CompileThemeSheetsAhead();
        r.Scss->CompileProjectStyleSheets(nullptr);
        // Three starts for three sheets: the failure found ahead is taken over, and the run does
        // not try the broken source a second time.
        QCOMPARE(tools.Count(QStringLiteral("sassc")), 3);
        QCOMPARE(Read(r.Out(QStringLiteral("wwwroot/css/site.css"))), QStringLiteral("kept"));
        // One broken sheet must not hold back the others.
        QVERIFY(!Read(r.Out(QStringLiteral("wwwroot/css/bootstrap.css"))).isEmpty());
        const QStringList errors = r.Console.filter(QRegularExpression(QStringLiteral("^0:")));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("0:") + ScssTexts::CompileFailed.trimmed()), qPrintable(errors.first()));
        QVERIFY2(errors.first().contains(QStringLiteral("Undefined variable")), qPrintable(errors.first()));
        // The error was met ahead but is reported by the run, once on the console and once in a
        // box.
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Env.Dialogs.Messages.first().Text.startsWith(ScssTexts::CompileFailed));
    }

    // A compressor that fails is reported as before when the sheets were compiled
    // ahead: each sheet is left uncompressed with its error line.
    void failingCompressorCompiledAhead()
    {
        // The application folder's themes, and a compressor that cannot work.
        QTemporaryDir app;
        // The first argument is the target and the second the link. The themes are the real ones,
        // so the sheets compile and nothing but the compressor can fail.
        QVERIFY(QFile::link(TestAppFolder() + QStringLiteral("themes"), app.filePath(QStringLiteral("themes"))));
        const QString compressor = app.filePath(QStringLiteral("node/node_modules/uglifycss/"));
        // Both ways into the package are broken: the script that is started as a program, and on
        // the next line index.js, which node loads when the package is required.
        Write(compressor + QStringLiteral("uglifycss"), "process.stderr.write('broken\\n'); process.exit(2);\n");
        Write(compressor + QStringLiteral("index.js"), "throw new Error('broken');\n");
        QStringList consoles;
        // The order matters for the last comparison: entry 0 is the run in turn, entry 1 the run
        // with sheets made ahead.
        for (const bool ahead : {false, true}) {
            TRun r(NodeFolder(), app.path() + QLatin1Char('/'));
            QVERIFY(r.Lib.UpdateFileLists());
            if (ahead)
                r.Scss->CompileThemeSheetsAhead();
            // A failed compression does not fail the run, since a usable sheet is still there.
            QVERIFY(r.Scss->CompileProjectStyleSheets(nullptr));
            QVERIFY(r.Console.contains(QStringLiteral("0:Failed to generate bootstrap.css.")));
            const QString site = Read(r.Out(QStringLiteral("wwwroot/css/site.css")));
            // Line breaks in the sheet show that the uncompressed text was kept.
            QVERIFY2(site.contains(QStringLiteral(".vbx-login")) && site.contains(QLatin1Char('\n')), qPrintable(site.left(200)));
            consoles << r.Console.join(QLatin1Char('\n'));
        }
        QCOMPARE(consoles.at(1), consoles.at(0));
    }

    // Work ahead that no run takes is stopped and leaves nothing behind.
    void sheetsAheadNotTakenLeaveNothing()
    {
        TRun r;
        QVERIFY(r.Scss->EnsureThemeColors());
        QVERIFY(r.Lib.UpdateFileLists());
        r.Scss->CompileThemeSheetsAhead();
        // Destroys the compiler while its tools may still be running, so it has to stop them and
        // clear up after them itself.
        r.Scss.reset();
        // Work ahead stays out of the destination: the web folder has not even been created.
        QVERIFY(!QFileInfo::exists(r.Out(QString())));
        // The variables file is the one file that may stay in the temporary folder; the half-made
        // sheets must be gone.
        QCOMPARE(QDir(r.Dir.filePath(QStringLiteral("tmp"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("_variables.scss")});
    }

    void injectedThemeValuesStayOut()
    {
        TRun r;
        const QString local = r.Dir.filePath(QStringLiteral("local.scss"));
        // A real file with a rule of its own. If an import got through, the compile would succeed
        // and .stolen would appear in the sheet, so the test does not depend on an error.
        Write(local, ".stolen { color: red; }\n");
        QVERIFY(r.Lib.SetSetting(QStringLiteral("CompressCss"), false));
        // The value closes the string and the rule, imports the file, then opens a new rule to
        // match the text that follows. Put in as it stands it would be valid Sass, so the
        // compiler's syntax check would not catch it.
        QVERIFY(r.Lib.SetSetting(QStringLiteral("ThemeLoginBackgroundImage"),
                                 QStringLiteral("x\"); } @import \"%1\"; body{background:url(\"//elsewhere/t").arg(local)));
        QVERIFY(r.Lib.SetSetting(QStringLiteral("ThemeNavbarBorder"),
                                 QStringLiteral("1\", 0, 0); } @import \"%1\"; .navbar-x { b: if(\"1").arg(local)));
        QVERIFY(r.Lib.SetSetting(QStringLiteral("ThemeHeadingsFontFamily"), QStringLiteral("Ar\"ial")));
        // The first name has a quote inside and drops out by itself; O'Neil Sans has to remain in
        // the list.
        r.Lib.Project()->setFontName(QStringLiteral("Cal\"ibri, O'Neil Sans"));
        QVERIFY(r.Lib.UpdateFileLists());
        QVERIFY(r.Scss->CompileProjectStyleSheets(nullptr));
        const QString site = Read(r.Out(QStringLiteral("wwwroot/css/site.css")));
        QVERIFY2(site.contains(QStringLiteral(".vbx-login")), qPrintable(site));
        for (const char *injected : {"stolen", "elsewhere", "@import", "navbar-x"})
            QVERIFY2(!site.contains(QLatin1String(injected)), injected);
        const QString bootstrap = Read(r.Out(QStringLiteral("wwwroot/css/bootstrap.css")));
        QVERIFY2(bootstrap.contains(QStringLiteral("O'Neil Sans")) && !bootstrap.contains(QStringLiteral("Cal")), qPrintable(bootstrap.left(600)));
        // The settings left out are named.
        const QString said = Env.Dialogs.Texts().join(QLatin1Char('\n'));
        // FontName is a field of the project and not a theme setting, but a name left out of it is
        // reported in the same way.
        for (const char *name : {"ThemeLoginBackgroundImage", "ThemeNavbarBorder", "ThemeHeadingsFontFamily", "FontName"})
            QVERIFY2(said.contains(QLatin1String(name)), qPrintable(said));
        // What replaced the refused values was still valid Sass, so sassc had nothing to say.
        QVERIFY(r.Scss->LastCompilerOutput().isEmpty());
    }

    void nothingIsWrittenThroughALinkedFolder()
    {
        TRun r;
        // Lies beside the web folder, so the link made below leads out of the destination.
        const QString elsewhere = r.Dir.filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(elsewhere);
        QDir().mkpath(r.Out(QStringLiteral("wwwroot")));
        QVERIFY(QFile::link(elsewhere, r.Out(QStringLiteral("wwwroot/css"))));
        Write(elsewhere + QStringLiteral("/site.css"), "kept");
        QVERIFY(r.Lib.UpdateFileLists());
        r.Scss->CompileProjectStyleSheets(nullptr);
        QCOMPARE(Read(elsewhere + QStringLiteral("/site.css")), QStringLiteral("kept"));
        // Besides the old site.css being untouched, no other sheet and no temporary file may have
        // landed behind the link.
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("site.css")});
        QVERIFY(!Env.Dialogs.Messages.isEmpty());
        QVERIFY2(Env.Dialogs.Texts().first().contains(QStringLiteral("not below the destination folder")),
                 qPrintable(Env.Dialogs.Texts().first()));
        // A folder still to be made is not made through a link either.
        TRun deeper;
        const QString away = deeper.Dir.filePath(QStringLiteral("away"));
        QDir().mkpath(away);
        QDir().mkpath(deeper.Out(QString()));
        // This time the link is one level higher and css does not exist yet. Creating the missing
        // folder would make away/css, which is why the check below lists folders as well as files.
        QVERIFY(QFile::link(away, deeper.Out(QStringLiteral("wwwroot"))));
        QVERIFY(deeper.Lib.UpdateFileLists());
        deeper.Scss->CompileProjectStyleSheets(nullptr);
        QCOMPARE(QDir(away).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void compiledSheetsHaveTheUsualMode()
    {
        TRun r;
        // The umask belongs to the whole process, so it is fixed for this compile and put back
        // before the first check can leave the test. A new file's 0666 without 022 gives the 0644
        // expected below.
        const mode_t saved = ::umask(022);
        const QString out = r.Out(QStringLiteral("css/a.css"));
        const bool ok = r.Scss->CompileScss({QStringLiteral("p { color: red; }")}, false, QString(), out);
        ::umask(saved);
        QVERIFY(ok);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(out).constData(), &st), 0);
        // A file made as a private temporary one usually has mode 0600. Moved into place like
        // that, the sheet could not be read by a web server under another user.
        QCOMPARE(st.st_mode & 0777, mode_t(0644));
    }

    void temporaryFilesStayInAFolderOfTheirOwn()
    {
        // The system's temporary folder of this test.
        const QString shared = Env.Dir.filePath(QStringLiteral("shared-tmp"));
        QDir().mkpath(shared);
        const QByteArray savedTmp = qgetenv("TMPDIR");
        {
            // The inner block destroys the run before the last check, which expects its temporary
            // folder to be gone by then.
            TRun r;
            // Set after the TRun is built. Its QTemporaryDir would otherwise be created in the
            // shared folder too, and the count of entries below would be 2.
            qputenv("TMPDIR", QFile::encodeName(shared));
            // An empty TempFolder makes the compiler create a folder of its own below the system's
            // temporary one.
            r.Scss->TempFolder.clear();
            QVERIFY(r.Lib.SetSetting(QStringLiteral("CompressCss"), false));
            QVERIFY(r.Lib.UpdateFileLists());
            QVERIFY(r.Scss->CompileProjectStyleSheets(nullptr));
            QVERIFY(Read(r.Out(QStringLiteral("wwwroot/css/site.css"))).contains(QStringLiteral(".vbx-login")));
            // No file of a fixed name in the shared folder, only a folder nobody else may enter.
            const QStringList entries = QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            QCOMPARE(entries.size(), 1);
            const QFileInfo own(shared + QLatin1Char('/') + entries.first());
            QVERIFY2(own.isDir(), qPrintable(entries.first()));
            // Masks out all but the read and write rights of group and others; an empty result
            // means that none of them is granted.
            QCOMPARE(own.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
            // The preview's sheet is a temporary file of that folder too.
            QString css;
            // With false as the third argument the result is the path of a sheet file and not the
            // style text itself, so its start can be compared with the folder.
            r.Scss->BuildProjectCss(QStringLiteral("a { color: red; }"), false, false, css);
            QVERIFY(css.startsWith(own.absoluteFilePath() + QLatin1Char('/')));
        }
        // qgetenv gives a null array for a variable that was not set, which differs from one set
        // to an empty value. Each case is put back as it was.
        if (savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
        QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

VBX_TEST_MAIN(TestScssPipeline)
#include "tst_scss_pipeline.moc"
