/*
 * Exercises the import of report projects, both through the rule functions that work on text and
 * files and through the dialog itself. Before each test, init() gives the shared context a fresh
 * project with one table, orders, and clears the recorded dialogs and the rebuild count. Tests of
 * the whole import write a project file, hand over its path directly or as the queued answer of
 * the file dialog, and let a zero timer answer the options dialog once it runs. What they compare
 * is the outcome: stored settings, tables in the database, texts shown and tree rebuilds.
 */
#include "testmain.h"
#include "core/AppContext.h"
#include "genlib/KXP.h"
#include "reports/ReportImport.h"
#include "reports/ReportImportHost.h"
#include "widgets/SettingForm.h"
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

using namespace ReportImportRules;

namespace {

// Takes the place of the window that owns the object tree. It counts the calls, so a test can tell
// one rebuild from none or from one per imported object.
class THost : public TReportImportHost {
public:
    int Rebuilds = 0;
    void RebuildObjectTree() override { ++Rebuilds; }
};

// Truncating lets a test write a shorter text over an earlier file of the same name, as
// FailedImportIsShown does. The file is closed when f goes out of scope, so the data is on disk
// before the caller resizes or imports it.
void WriteAll(const QString &File, const QByteArray &Data)
{
    QFile f(File);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Data);
}

// The first report needs the table orders to exist, and its type is written "Summary" so that the
// import has a capital to lower. The version goes into the attribute unescaped, so pass plain text
// without quotes or markup.
QByteArray ReportProject(const QByteArray &Version)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnwickProject Name=\"sales\" Version=\"" + Version + "\">\n"
           "  <Report Name=\"SalesSummary\" Type=\"Summary\" SourceTable=\"orders\"/>\n"
           "  <Report Name=\"OrderList\" Type=\"custom\"/>\n</TarnwickProject>\n";
}

} // namespace

class TestReportImport : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // GeneratorProject is taken from the KXP object that GeneratorApp owns, so the two have to be
    // replaced together, as NewProject does.
    TAppContext Ctx;
    THost Host;

    // Without a database the project still exists, but an import has nowhere to put its reports;
    // FailedImportIsShown depends on that state.
    void NewProject(bool WithDatabase)
    {
        // Assigning a new object destroys the previous KXP, so a table or project pointer obtained
        // before this call must not be used after it.
        Ctx.GeneratorApp = std::make_unique<KXP>();
        Ctx.GeneratorApp->SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        QVERIFY(Ctx.GeneratorApp->NewProject(QStringLiteral("shop")));
        Ctx.GeneratorProject = Ctx.GeneratorApp->Project();
        if (WithDatabase) {
            TKXPConnection c;
            c.Type = QStringLiteral("SQLITE");
            c.Name = QStringLiteral("SHOP.DB");
            TSchema s;
            // This is the table that SalesSummary names as its SourceTable; renaming it here means
            // changing ReportProject and the partly failing file as well.
            s.Tables.append({QStringLiteral("orders"), {}, false, {}, {TSchemaField{QStringLiteral("id"), 3, QStringLiteral("INTEGER")}}});
            QVERIFY(Ctx.GeneratorApp->ApplySchema(c, s));
        }
    }

private slots:
    void initTestCase()
    {
        // Qt's test mode moves the standard locations to separate test folders, which keeps the
        // tests away from the settings of the user who runs them.
        QStandardPaths::setTestModeEnabled(true);
    }

    // Qt Test runs this before every data row as well as every plain test, so each row starts with
    // no named settings and a rebuild count of 0.
    void init()
    {
        Env.Dialogs.Clear();
        // An answer left over from an earlier test would be handed to the next file dialog, and
        // that test would then import the wrong file.
        Env.Dialogs.FileAnswers.clear();
        Host.Rebuilds = 0;
        Ctx.AppFolder = TestAppFolder();
        NewProject(true);
    }

    // The major version counts as 12 when the number 12 is followed by a dot. The rows also show
    // that the attribute need not come first and that a missing one gives false.
    void Version12_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("v12");
        QTest::newRow("12.0.3") << "<p Version=\"12.0.3\"/>" << true;
        QTest::newRow("12.1") << "<p a=\"1\" Version=\"12.1\"/>" << true;
        QTest::newRow("11.0.1") << "<p Version=\"11.0.1\"/>" << false;
        QTest::newRow("12 without a dot") << "<p Version=\"12\"/>" << false;
        // A test for the leading characters 12 alone would accept this row; the dot after them is
        // what tells 12.x from 120.x.
        QTest::newRow("120.1") << "<p Version=\"120.1\"/>" << false;
        QTest::newRow("none") << "<p/>" << false;
    }

    void Version12()
    {
        QFETCH(QString, text);
        QFETCH(bool, v12);
        QCOMPARE(IsMajorVersion12(text), v12);
    }

    // The dialog reads the report project only as far as its version, in pieces (a
    // version cut by the end of a piece is whole once the next is read), and refuses
    // a file larger than the import accepts before asking anything.
    void VersionReadFromTheFile_data()
    {
        QTest::addColumn<int>("before");       // blanks ahead of the text
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("size");      // the file made this long with zero bytes; 0: as written
        QTest::addColumn<bool>("v12");
        QTest::addColumn<bool>("tooLarge");
        // Taken from the library, so the two boundary rows below move with the limit if it
        // changes.
        const qint64 cap = KXP::ReportProjectMaxSize;
        QTest::newRow("at the start") << 0 << QByteArray("<p Version=\"12.0.3\">") << qint64(0) << true << false;
        QTest::newRow("11 at the start") << 0 << QByteArray("<p Version=\"11.0.1\">") << qint64(0) << false << false;
        // With 65523 blanks in front, the first 13 characters of the text, up to and including the
        // 1, end exactly at byte 65536. The 2 comes after that mark, so neither side alone shows
        // the version.
        QTest::newRow("cut in its name") << 65536 - 13 << QByteArray("<p Version=\"12.0.3\">") << qint64(0) << true << false;
        // One blank fewer puts both digits before byte 65536 and the dot behind it. At that point
        // the version is still undecided and more has to be read.
        QTest::newRow("cut after 12") << 65536 - 14 << QByteArray("<p Version=\"12.0.3\">") << qint64(0) << true << false;
        // The same cut as above, but the next byte is 0, so what looked like 12 turns out to be
        // 120. Deciding at the cut would give the wrong answer.
        QTest::newRow("cut in 120") << 65536 - 14 << QByteArray("<p Version=\"120.3\">") << qint64(0) << false << false;
        // The first 65536 bytes end after the 11, and a later Version with 12.0 follows in the
        // same text. Reading on must complete the first number, not look for a better match.
        QTest::newRow("the first version counts") << 65536 - 14 << QByteArray("<p Version=\"11.0\" x=\"Version=\"12.0\"\">")
                                                 << qint64(0) << false << false;
        QTest::newRow("none") << 100000 << QByteArray("<p/>") << qint64(0) << false << false;
        // The limit is inclusive: a file of exactly cap bytes is accepted, and the next row, one
        // byte longer, is refused.
        QTest::newRow("at the start of the largest file") << 0 << QByteArray("<p Version=\"12.0.3\">") << cap << true << false;
        QTest::newRow("one byte too large") << 0 << QByteArray("<p Version=\"12.0.3\">") << cap + 1 << false << true;
    }

    void VersionReadFromTheFile()
    {
        QFETCH(int, before);
        QFETCH(QByteArray, text);
        QFETCH(qint64, size);
        QFETCH(bool, v12);
        QFETCH(bool, tooLarge);
        const QString file = Env.Dir.filePath(QStringLiteral("version.tkw"));
        WriteAll(file, QByteArray(before, ' ') + text);
        if (size > 0)
            QVERIFY(QFile::resize(file, size));
        // Starting from the opposite of the expected value proves that the function sets the
        // result itself. That holds for the refused file too, where it starts as true and must
        // come back false.
        bool version12 = !v12;
        QString error;
        // The return value tells whether the file could be taken, not whether it is version 12; a
        // file without any version still returns true with an empty error.
        QCOMPARE(ReadIsMajorVersion12(file, version12, error), !tooLarge);
        QCOMPARE(version12, v12);
        QCOMPARE(error, tooLarge ? KXP::ReportProjectTooLargeText(file) : QString());
        // Through the dialog: a file too large is refused before the options are asked.
        if (!tooLarge)
            return;
        TReportImport import(Ctx, Host);
        bool shown = false;
        import.OnDialogShown = [&shown](TfrmSetting &F) {
            shown = true;
            // Should the dialog open after all, this closes it from its own event loop, so the
            // test fails on the shown flag instead of waiting for a user.
            QTimer::singleShot(0, &F, &QDialog::accept);
        };
        QVERIFY(!import.ImportReportProject(QStringLiteral("Import"), file));
        QVERIFY(!shown);
        QCOMPARE(Env.Dialogs.Texts(), QStringList{KXP::ReportProjectTooLargeText(file)});
        // A refusal leaves no trace in the project, just as a cancelled dialog does.
        QVERIFY(Ctx.GeneratorProject->NamedSettingNames().isEmpty());
    }

    void VersionRowsRemovedFromTheDocument()
    {
        // The id written first or last, single quotes, a closing tag: the document edit finds them all.
        const QString xml = QStringLiteral(
            "<?xml version=\"1.0\"?><qv-setting><section name=\"Convert\">"
            "<setting id=\"UpdateReportProject\" name=\"Update\" type=\"Boolean\"/>"
            "<setting name='Folder' id='ReportProjectFolder'></setting>"
            "<setting name=\"Keep\" id=\"ImportReports\"/></section></qv-setting>");
        const QString out = WithoutVersion12Settings(xml);
        QVERIFY(out.startsWith(QLatin1String("<?xml")));
        QVERIFY(!out.contains(QLatin1String("UpdateReportProject")));
        QVERIFY(!out.contains(QLatin1String("ReportProjectFolder")));
        QVERIFY(out.contains(QLatin1String("ImportReports")));
        // Text that does not parse as XML is returned unchanged.
        QCOMPARE(WithoutVersion12Settings(QStringLiteral("not xml")), QStringLiteral("not xml"));
    }

    // The rows list is what the dialog shows, in display order; the settings list is what the
    // project holds afterwards, sorted by name. All six settings are stored for both versions,
    // even when two of them had no row.
    void ImportSetsExactlyTheOptions_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("version 11: the two rows removed, set to False and empty")
            << QByteArray("11.0.1")
            << QStringList{"ImportReports", "ImportCharts", "ImportCustomViews", "ReplaceExistingObjects"}
            << QStringList{"ImportCharts=False", "ImportCustomViews=True", "ImportReports=True",
                           "ReplaceExistingObjects=False", "ReportProjectFolder=", "UpdateReportProject=False"};
        QTest::newRow("version 12: the two rows offered")
            << QByteArray("12.0.3")
            << QStringList{"ImportReports", "ImportCharts", "ImportCustomViews", "ReplaceExistingObjects",
                           "UpdateReportProject", "ReportProjectFolder"}
            << QStringList{"ImportCharts=False", "ImportCustomViews=True", "ImportReports=True",
                           "ReplaceExistingObjects=False", "ReportProjectFolder=/reports", "UpdateReportProject=True"};
    }

    void ImportSetsExactlyTheOptions()
    {
        QFETCH(QByteArray, version);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, settings);
        const QString file = Env.Dir.filePath(QStringLiteral("sales.tkw"));
        WriteAll(file, ReportProject(version));
        Ctx.GeneratorApp->SetModified(false);
        QVERIFY(Ctx.GeneratorProject->NamedSettingNames().isEmpty());
        TReportImport import(Ctx, Host);
        QStringList shown;
        QString caption;
        import.OnDialogShown = [&](TfrmSetting &F) {
            caption = F.windowTitle();
            // The row names are collected before the timer fires, so they show the dialog as it
            // was offered, before any edit.
            for (const TPropRow *r : F.Grid()->EditorRows())
                shown << r->Name;
            QTimer::singleShot(0, &F, [&F] {
                F.Grid()->Model()->PostValue(F.Grid()->Row(QStringLiteral("ImportCharts")), QStringLiteral("False"));
                // For version 11 this row and the folder row do not exist and Row() gives null,
                // which lets the same code answer both dialogs.
                if (TPropRow *r = F.Grid()->Row(QStringLiteral("UpdateReportProject")))
                    F.Grid()->Model()->PostValue(r, QStringLiteral("True"));
                if (TPropRow *r = F.Grid()->Row(QStringLiteral("ReportProjectFolder")))
                    F.Grid()->Model()->PostValue(r, QStringLiteral("/reports"));
                F.accept();
            });
        };
        Env.Dialogs.FileAnswers << file;
        import.dxBarBtnImportClick();
        QCOMPARE(caption, QStringLiteral("Import Tarnwick Project"));
        QCOMPARE(shown, rows);
        QStringList stored;
        // A setting may come back as a boolean, whose text is "true", or as the text "True".
        // Raising the first letter makes both compare alike, for example ImportCharts=False.
        for (const QString &n : Ctx.GeneratorProject->NamedSettingNames())
            stored << n + QLatin1Char('=') + Ctx.GeneratorApp->GetSetting(n).toString().replace(QLatin1String("true"), QLatin1String("True")).replace(QLatin1String("false"), QLatin1String("False"));
        QCOMPARE(stored, settings);
        // The library brought the reports in and the tree was rebuilt.
        QVERIFY(Ctx.GeneratorApp->Database()->Table(QStringLiteral("SalesSummary")));
        // The file says "Summary" and the table holds "summary". The lower case matters because
        // the report kinds are recognised by exact, lower-case names.
        QCOMPARE(Ctx.GeneratorApp->Database()->Table(QStringLiteral("SalesSummary"))->TblReportType(), QStringLiteral("summary"));
        QVERIFY(Ctx.GeneratorApp->Database()->Table(QStringLiteral("OrderList")));
        // Two reports came in, yet the tree is rebuilt once, after the whole import.
        QCOMPARE(Host.Rebuilds, 1);
        QVERIFY(Env.Dialogs.Texts().isEmpty());
        QCOMPARE(Env.Dialogs.FileDialogs.first().Folder, import.ReportProjectsFolder());
    }

    // Uses a version 12 file, so that all six options are on offer when the dialog is rejected and
    // none of them may reach the project.
    void CancelSetsNothing()
    {
        const QString file = Env.Dir.filePath(QStringLiteral("sales.tkw"));
        WriteAll(file, ReportProject("12.0.3"));
        TReportImport import(Ctx, Host);
        import.OnDialogShown = [](TfrmSetting &F) { QTimer::singleShot(0, &F, &QDialog::reject); };
        QVERIFY(!import.ImportReportProject(QStringLiteral("Open"), file));
        QVERIFY(Ctx.GeneratorProject->NamedSettingNames().isEmpty());
    }

    void FailedImportIsShown()
    {
        NewProject(false);   // no database to import into
        const QString file = Env.Dir.filePath(QStringLiteral("sales.tkw"));
        WriteAll(file, ReportProject("11.0"));
        TReportImport import(Ctx, Host);
        import.OnDialogShown = [](TfrmSetting &F) { QTimer::singleShot(0, &F, &QDialog::accept); };
        Env.Dialogs.FileAnswers << file;
        import.dxBarBtnImportClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("The project has no database.")});
        QCOMPARE(Host.Rebuilds, 0);
        // A file that is not XML says so too.
        NewProject(true);
        // Drops the message of the first failure; without this the count below would be 2.
        Env.Dialogs.Clear();
        WriteAll(file, "not a report project");
        Env.Dialogs.FileAnswers << file;
        import.dxBarBtnImportClick();
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        QVERIFY(Env.Dialogs.Texts().first().contains(QLatin1String("is not valid XML")));
    }

    // An import that fails part of the way has already brought objects into the
    // project: the tree is rebuilt to show them, and the failure is told.
    void PartlyFailedImportShowsWhatCameIn()
    {
        // The report is read before its chart, and the chart's width "wide" is not a number. The
        // import therefore stops when SalesSummary already exists, which is the half-done state
        // this test needs.
        const QString file = Env.Dir.filePath(QStringLiteral("partly.tkw"));
        WriteAll(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnwickProject Name=\"sales\" Version=\"12.0.3\">\n"
                       "  <Report Name=\"SalesSummary\" Type=\"Summary\" SourceTable=\"orders\">\n"
                       "    <Chart Name=\"Totals\" Width=\"wide\"/>\n  </Report>\n</TarnwickProject>\n");
        TReportImport import(Ctx, Host);
        import.OnDialogShown = [](TfrmSetting &F) { QTimer::singleShot(0, &F, &QDialog::accept); };
        Env.Dialogs.FileAnswers << file;
        import.dxBarBtnImportClick();
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        // The message has to quote the offending value, so that the user can find it in the file;
        // on failure the actual text is printed.
        QVERIFY2(Env.Dialogs.Texts().first().contains(QLatin1String("wide")), qPrintable(Env.Dialogs.Texts().first()));
        QVERIFY(Ctx.GeneratorApp->Database()->Table(QStringLiteral("SalesSummary")));
        QCOMPARE(Host.Rebuilds, 1);
    }
};

VBX_TEST_MAIN(TestReportImport)
#include "tst_reportimport_ui.moc"
