// The multi-language property editor from the main window on a SQLite project: it
// refuses while the project is not multi-language and shows the check box instead;
// otherwise every caption button opens it on its own property.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "app/Designer.h"
#include "app/ShellRules.h"
#include "designer/Captions.h"
#include "designer/FieldsGrid.h"
#include "designer/LookupTablePanel.h"
#include "designer/TableColumnEditors.h"
#include "designer/TableInspector.h"
#include "designer/TagPanels.h"
#include "genlib/KXPObjects.h"
#include "options/ProjectOptions.h"
#include "reports/ChartsPanel.h"
#include "themes/HtmlOptions.h"
#include "widgets/PropertyGrid.h"
#include <QCheckBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// Drives the caption editor through real sessions of the main window. Start() gives each test run
// its own context, window and new project, while the SQLite file and the settings are shared by
// the runs. The OnCaptionsShown hook observes the dialog and queues its rejection, so a modal
// editor cannot block the test. One test expects a refusal that leads to the option, the other
// turns the option on and compares the property loaded for each caller.
class TestLanguagesUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Ctx must stay declared before Form: members are built in order and destroyed in reverse, so
    // the context the window points to outlives it.
    struct TSession {
        TAppContext Ctx;
        TMainForm Form{&Ctx};
    };

    std::unique_ptr<TSession> Start()
    {
        // Held on the heap so that the address of Ctx, which Form has stored, stays the same when
        // the session is returned.
        auto s = std::make_unique<TSession>();
        CreateMainForm(s->Ctx, s->Form, Env.Dir.path());
        s->Form.show();
        // The focus widget checked later is that of the active window, so the form is made active
        // here.
        QApplication::setActiveWindow(&s->Form);
        s->Form.Project()->NewProj();
        const QString file = Env.Dir.filePath(QStringLiteral("lang.db"));
        QString error;
        // The file is created by the first session and reused by later ones. QVERIFY2 returns
        // without a value on failure, which this function's return type does not allow, hence the
        // lambda; a failure leaves just the lambda, and Start() still returns a session.
        if (!QFileInfo::exists(file))
            [&] { QVERIFY2(MakeSqliteFile(file, {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, note TEXT)")}, error), qPrintable(error)); }();
        [&] { QVERIFY2(ConnectSqlite(s->Ctx, s->Form, QStringLiteral("lang"), file, error), qPrintable(error)); }();
        return s;
    }

private slots:
    void initTestCase()
    {
        // Runs once before the tests. init() clears the dialogs but not the settings, so what is
        // written here holds for the later sessions.
        Env.ResetSettings();
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
    }
    void init() { Env.Dialogs.Clear(); }

    void refusedWhileNotMultiLanguage()
    {
        auto s = Start();
        TMainForm &form = s->Form;
        QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QStringLiteral("dxBarBtnCaptionEditor")));
        QVERIFY(form.Action(QStringLiteral("dxBarBtnCaptionEditor"))->isEnabled());
        int shown = 0;
        // Not expected to run in this test. If the editor does open, the queued reject closes it
        // once its event loop runs, so the test fails on the count instead of hanging. With F as
        // the timer's context, the call is dropped if the dialog is gone first.
        form.OnCaptionsShown = [&shown](TfrmCaptions &F) {
            ++shown;
            QTimer::singleShot(0, &F, [&F] { F.reject(); });
        };
        // Starts on a different page, so that finding tsSettings current afterwards proves the
        // refusal switched to it.
        form.pcMain->setCurrentWidget(form.tsGrids);
        // The command counts as run even though the editor is refused; the refusal shows in the
        // message and the page change.
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnCaptionEditor")));
        QCOMPARE(shown, 0);
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Multi-Language is not enabled. It must be enabled if you want to use "
                                                  "Multi-Language Property Editor to set the properties."});
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        // The path to the check box is checked from the outside in: main page, settings tab,
        // options tab, then keyboard focus.
        QCOMPARE(form.pcMain->currentWidget(), form.tsSettings);
        QCOMPARE(form.PageControl2->currentWidget(), form.TabASP);
        TProjectOptions *page = form.ProjectOptions();
        QCOMPARE(page->pcOptions->currentWidget(), page->TabASPGeneralOptions);
        QCOMPARE(QApplication::focusWidget(), page->chkMultiLang);
        // A caption button of the designer refuses the same way.
        Env.Dialogs.Clear();
        form.Designer()->ShowPropertyEditor(2);
        QCOMPARE(shown, 0);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
    }

    void everyCallerOpensItsProperty_data()
    {
        // "caller" selects the branch in the test function and "id" is the property number the
        // editor must report. The command and the tables grid share property 1.
        QTest::addColumn<QString>("caller");
        QTest::addColumn<int>("id");
        QTest::newRow("command") << "command" << 1;
        QTest::newRow("tables grid caption") << "tables grid" << 1;
        QTest::newRow("fields grid title") << "fields grid" << 3;
        QTest::newRow("table inspector page labels") << "inspector" << 15;
        QTest::newRow("tag panels translate") << "tag panels" << 6;
        QTest::newRow("lookup display field #2") << "lookup" << 17;
        QTest::newRow("chart y axis title") << "chart" << 12;
        QTest::newRow("html site title") << "html" << 7;
    }
    void everyCallerOpensItsProperty()
    {
        QFETCH(QString, caller);
        QFETCH(int, id);
        auto s = Start();
        TMainForm &form = s->Form;
        KXPProject *prj = s->Ctx.GeneratorProject;
        // Set after Start(), which ends on a new project; without it the callers would be refused
        // as in the test above.
        prj->setMultiLanguage(true);
        // Listed with French first on purpose: the headers expected below have English first, so
        // keeping the stored order would fail.
        prj->setLanguageFiles(QStringLiteral("french.xml,english.xml"));
        // No data row expects 0, so a caller that opens nothing, or a name that matches no branch,
        // fails the comparison with id.
        int loaded = 0;
        QStringList headers;
        form.OnCaptionsShown = [&](TfrmCaptions &F) {
            // Read while the dialog is still alive; the values are copied into locals because the
            // checks run after it has closed.
            loaded = F.LoadedProperty();
            for (int c = 0; c < F.Grid->model()->columnCount(); ++c)
                headers << F.Grid->model()->headerData(c, Qt::Horizontal).toString();
            QTimer::singleShot(0, &F, [&F] { F.reject(); });
        };
        if (caller == QLatin1String("command"))
            QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnCaptionEditor")));
        else if (caller == QLatin1String("tables grid"))
            form.Designer()->TableEditors()->colTableCaptionPropertiesButtonClick();
        else if (caller == QLatin1String("fields grid"))
            form.Designer()->Fields()->colTitlePropertiesButtonClick();
        else if (caller == QLatin1String("inspector"))
            emit form.TableInspector()->CaptionEditorRequested(15);
        else if (caller == QLatin1String("tag panels"))
            form.TagPanels()->dxBarBtnTranslateClick();
        else if (caller == QLatin1String("lookup")) {
            // The button handler is called directly with the row, so the row's existence is
            // checked first.
            TPropRow *row = form.LookupTablePanel()->vgLookupTable->Row(QStringLiteral("vgrLinkDispFld2"));
            QVERIFY(row);
            form.LookupTablePanel()->RowButtonClicked(row, 0);
        } else if (caller == QLatin1String("chart"))
            form.Charts()->ChartButtonClick(form.Charts()->inspChart->Row(QStringLiteral("rChartYCaption")));
        else if (caller == QLatin1String("html")) {
            // Goes through the menu handler first, then clicks the real button on the options
            // page, so the button's connection is covered too.
            form.dxBarBtnHTMLGeneralClick();
            form.HtmlOptions()->EditHTMLTitleButton->click();
        }
        QCOMPARE(loaded, id);
        // The project's languages in file-name order, captioned with their descriptions.
        QCOMPARE(headers.mid(1), (QStringList{"English (United States)", "French (France)"}));
        // A refusal would have left a message here; the texts are joined so that a failure shows
        // them.
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('|'))));
    }
};

VBX_TEST_MAIN(TestLanguagesUi)
#include "tst_languages_ui.moc"
