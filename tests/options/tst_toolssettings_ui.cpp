/*
 * Drives the advanced settings, locale and packages dialogs of the tools menu and checks what ends
 * up in the settings store, the project or the JSON file. Reset first builds a fresh generator,
 * settings and definition file. Answer then leaves a callback in TToolsSettings that edits the
 * rows and closes the dialog, and only after that may the command be called, because it blocks
 * until the dialog is closed. THost stands in for the main window and records the calls the
 * dialogs make to it.
 */
#include "testmain.h"
#include "core/AppContext.h"
#include "core/SettingsStore.h"
#include "genlib/KXP.h"
#include "options/OptionsHost.h"
#include "options/ToolsSettings.h"
#include "widgets/SettingForm.h"
#include "core/OrderedJson.h"
#include "core/Utils.h"
#include "widgets/PropertyGrid.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Each call is added to Calls as one line of text, so tests can compare both which calls were made
// and their order. Context must be set before a rename, which Reset takes care of.
class THost : public TOptionsHost {
public:
    QStringList Calls;
    QWidget Owner;
    TAppContext *Context = nullptr;
    QWidget *OwnerWindow() override { return &Owner; }
    void ReloadValidationList() override { Calls << QStringLiteral("validation"); }
    void ReloadAutoUpdateValues() override { Calls << QStringLiteral("autoupdate"); }
    // The project-name rule of the project controller: letters, digits and "_".
    bool CheckProjectName(const QString &Name) override
    {
        // Recorded before the name is judged, so a refused name leaves a trace too.
        Calls << QStringLiteral("check %1").arg(Name);
        // The pattern covers the whole name and needs at least one character, so an empty name
        // fails, as do "my shop" for its blank and "shop-2" for its hyphen. With the Unicode
        // option, letters outside ASCII count as letters.
        static const QRegularExpression rule(QStringLiteral("^[\\w]+$"), QRegularExpression::UseUnicodePropertiesOption);
        return rule.match(Name).hasMatch();
    }
    void RenameProject(const QString &OldName, const QString &NewName) override
    {
        // Only the context's name is changed here. A test that finds the new name in the project
        // itself therefore checks the work of the settings code.
        Calls << QStringLiteral("rename %1 -> %2").arg(OldName, NewName);
        Context->ProjectName = NewName;
    }
};

// A file that cannot be opened gives a marker text, so it is not mistaken for an empty one.
QByteArray ReadAll(const QString &File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the whole content. A failed open is recorded as a test failure but only leaves this
// helper, so the calling test goes on.
void WriteAll(const QString &File, const QByteArray &Data)
{
    QFile f(File);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Data);
}

// The dialog's rows are given values and the dialog is closed with OK or Cancel.
void Answer(TToolsSettings &Tools, bool Ok, std::function<void(TfrmSetting &)> Edit = {})
{
    // Ok and Edit are captured by value, as the callback runs long after Answer has returned.
    Tools.OnDialogShown = [Ok, Edit](TfrmSetting &Form) {
        // The zero timer waits for the dialog's event loop, so the dialog is fully open when its
        // rows are edited. With the form as context the timer is dropped if the form goes away
        // first.
        QTimer::singleShot(0, &Form, [&Form, Ok, Edit] {
            if (Edit)
                Edit(Form);
            // Reached even when a check inside Edit fails, since QVERIFY in Post only returns from
            // Post. The dialog closes and the test does not hang.
            Ok ? Form.accept() : Form.reject();
        });
    };
}

// Sets a row, found by its id, through the grid's model. An unknown id fails with that id in the
// message, and an empty QVariant clears the row.
void Post(TfrmSetting &Form, const QString &Row, const QVariant &Value)
{
    TPropRow *r = Form.Grid()->Row(Row);
    QVERIFY2(r, qPrintable(Row));
    Form.Grid()->Model()->PostValue(r, Value);
}

// A small definition with a section for each target: the General rows belong to the settings
// store, the Project rows to the open project. Some rows carry a default in "value" and others
// none, and the tests on untouched rows depend on that difference.
const char *AdvancedXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<qv-setting>
  <section name="General">
    <setting name="Node.js folder" id="NodePath" />
    <setting name="Auto-update values" id="AutoUpdateValues" />
    <setting name="Custom validation functions" id="CustomValidationFunctions" />
    <setting name="Default User ID permission" id="DefaultUserIDAllow" type="Integer" min="0" max="1000" value="104" />
    <setting name="Menu filter" id="FilterMenuItems" type="Boolean" value="0" />
    <setting name="Check for template updates on start" id="UpdateTemplateOnStart" type="Boolean" value="1" />
  </section>
  <section name="Project">
    <setting name="Project name" id="ProjName" />
    <setting name="Area name" id="AreaName" />
    <setting name="Compress" id="CompressCss" type="Boolean" value="1" />
  </section>
</qv-setting>
)";

} // namespace

class TestToolsSettings : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // The context and the host live as long as the class, so each test has to call Reset to be
    // free of what the one before left behind.
    TAppContext Ctx;
    THost Host;
    QString SettingsFile;

    // Puts everything back to a known state, with a project named "shop" if Project is true and
    // none otherwise. A test that needs another definition file has to set it after this call, as
    // Reset points the store at its own.
    void Reset(bool Project)
    {
        Env.Dialogs.Clear();
        Env.Dialogs.FileAnswers.clear();
        Env.ResetSettings();
        // Asked for after the settings are reset, so that it names the store now in use.
        SettingsFile = TSettingsStore::Instance().FileName();
        Host.Calls.clear();
        Host.Context = &Ctx;
        Ctx.AppFolder = TestAppFolder();
        Ctx.NodeFolder.clear();
        // Replaces the generator of the test before. The project pointer in the context has to be
        // taken again from the new one, which is done once the project has been made.
        Ctx.GeneratorApp = std::make_unique<KXP>();
        Ctx.GeneratorApp->SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        Ctx.ProjectName.clear();
        if (Project) {
            QVERIFY(Ctx.GeneratorApp->NewProject(QStringLiteral("shop")));
            Ctx.ProjectName = QStringLiteral("shop");
            // Creating the project may count as a change. With the flag cleared, a modified
            // project later on means that the dialog changed it.
            Ctx.GeneratorApp->SetModified(false);
        }
        Ctx.GeneratorProject = Ctx.GeneratorApp->Project();
        const QString def = Env.Dir.filePath(QStringLiteral("advanced.xml"));
        WriteAll(def, AdvancedXml);
        TSettingsStore::Instance().WriteString(Sections::Settings, SettingNames::ConfigFile, def);
        // A stored value the tests leave alone, so they can see that confirming the dialog keeps
        // it.
        TSettingsStore::Instance().WriteString(Sections::General, QStringLiteral("AutoUpdateValues"), QStringLiteral("NOW()"));
        // Brings these values into the file on disk, which the cancel test compares byte for byte.
        TSettingsStore::Instance().Sync();
    }

private slots:
    // Edits one row of each target, the project and the store, so a write to either before OK
    // would show up.
    void AdvancedCancelChangesNothing()
    {
        Reset(true);
        const QByteArray before = ReadAll(SettingsFile);
        TToolsSettings tools(Ctx, Host);
        Answer(tools, false, [](TfrmSetting &F) {
            Post(F, QStringLiteral("AreaName"), QStringLiteral("admin"));
            Post(F, QStringLiteral("DefaultUserIDAllow"), 5);
        });
        tools.dxBarBtnCustomSettingsClick();
        // Without this a value wrongly written to the store might still be waiting in memory, and
        // the file would look unchanged.
        TSettingsStore::Instance().Sync();
        QCOMPARE(ReadAll(SettingsFile), before);
        QVERIFY(!Ctx.GeneratorApp->Modified());
        QVERIFY(Host.Calls.isEmpty());
        QVERIFY(Env.Dialogs.Texts().isEmpty());
    }

    // The project rows can be edited even with no project open, but the value has nowhere to go.
    // The last check makes sure that it is dropped.
    void AdvancedWithoutProjectWritesGeneralRowsOnly()
    {
        Reset(false);
        TToolsSettings tools(Ctx, Host);
        QString caption;
        Answer(tools, true, [&caption](TfrmSetting &F) {
            caption = F.windowTitle();
            Post(F, QStringLiteral("DefaultUserIDAllow"), 7);
            Post(F, QStringLiteral("NodePath"), QStringLiteral("/no/such/node/folder/"));
            Post(F, QStringLiteral("FilterMenuItems"), QStringLiteral("True"));
            Post(F, QStringLiteral("AreaName"), QStringLiteral("admin"));
        });
        tools.dxBarBtnCustomSettingsClick();
        QCOMPARE(caption, QStringLiteral("Advanced Settings"));
        TSettingsStore &s = TSettingsStore::Instance();
        QCOMPARE(s.ReadValue(Sections::General, QStringLiteral("DefaultUserIDAllow")).toString(), QStringLiteral("7"));
        QCOMPARE(s.ReadString(Sections::General, QStringLiteral("FilterMenuItems")), QStringLiteral("True"));
        QCOMPARE(s.ReadString(Sections::General, QStringLiteral("AutoUpdateValues")), QStringLiteral("NOW()"));
        QCOMPARE(s.ReadString(Sections::General, QStringLiteral("NodePath")), QStringLiteral("/no/such/node/folder/"));
        // The whole list is compared: both reloads in this order, and neither a name check nor a
        // rename, since there is no project to rename.
        QCOMPARE(Host.Calls, (QStringList{QStringLiteral("autoupdate"), QStringLiteral("validation")}));
        // A Node folder where nothing is found is still stored as typed, but reported, here
        // without its closing slash. The context's folder stays empty.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("node.exe (>= 10.12) not found in /no/such/node/folder.")});
        QVERIFY(Ctx.NodeFolder.isEmpty());
        QVERIFY(!Ctx.GeneratorApp->GetSetting(QStringLiteral("AreaName")).isValid());
    }

    // Confirming the dialog without touching a row leaves a setting that was never stored
    // at its default; a stored value the user clears is stored empty.
    void AdvancedUntouchedRowsKeepTheirDefaults()
    {
        Reset(false);
        TSettingsStore &s = TSettingsStore::Instance();
        s.WriteString(Sections::General, QStringLiteral("CustomValidationFunctions"), QStringLiteral("IsIsbn"));
        s.Sync();
        // The default already applies with nothing stored. The same call after the dialog shows
        // that confirming it did not change this.
        QVERIFY(TGeneralSettings(s).UpdateTemplateOnStartQuiet());
        TToolsSettings tools(Ctx, Host);
        Answer(tools, true, [](TfrmSetting &F) {
            // Shown at the defaults the program takes, though none is stored.
            QCOMPARE(F.Grid()->Row(QStringLiteral("UpdateTemplateOnStart"))->Text(), QStringLiteral("True"));
            QCOMPARE(F.Grid()->Row(QStringLiteral("FilterMenuItems"))->Text(), QStringLiteral("False"));
            QCOMPARE(F.Grid()->Row(QStringLiteral("DefaultUserIDAllow"))->Value().toInt(), 104);
            // NodePath has no default, neither stored nor in the definition, so its row is null
            // and not just empty.
            QVERIFY(F.Grid()->Row(QStringLiteral("NodePath"))->IsNull());
            // This is the only row changed. It had a stored value, so clearing it has to be
            // remembered.
            Post(F, QStringLiteral("CustomValidationFunctions"), QVariant());
        });
        tools.dxBarBtnCustomSettingsClick();
        // The rows were shown with values, yet none may be stored. A stored copy would keep the
        // old value even if the default changed later.
        for (const char *name : {"UpdateTemplateOnStart", "NodePath", "FilterMenuItems", "DefaultUserIDAllow"})
            QVERIFY2(!s.ValueExists(Sections::General, QLatin1String(name)), name);
        QVERIFY(TGeneralSettings(s).UpdateTemplateOnStartQuiet());
        QCOMPARE(s.ReadString(Sections::General, QStringLiteral("AutoUpdateValues")), QStringLiteral("NOW()"));
        QVERIFY(s.ValueExists(Sections::General, QStringLiteral("CustomValidationFunctions")));
        // The fallback "x" tells the two cases apart: a missing key would return "x", a key stored
        // empty returns the empty text.
        QCOMPARE(s.ReadString(Sections::General, QStringLiteral("CustomValidationFunctions"), QStringLiteral("x")), QString());
    }

    // A row whose setting is not stored shows the default the program takes (the check
    // for template updates runs: the box is ticked), from the program where it has one
    // of its own, else from the definition; a stored value shows as stored.
    void AdvancedUnstoredRowsShowTheirDefaults()
    {
        // Each row of the definition stands for one source of the value shown. Three of them have
        // a default in the program, one takes it from the definition, and one has a stored value.
        Reset(false);
        const QString def = Env.Dir.filePath(QStringLiteral("advanced-defaults.xml"));
        WriteAll(def, R"(<?xml version="1.0" encoding="UTF-8"?>
<qv-setting>
  <section name="General">
    <setting name="Check for template updates on start" id="UpdateTemplateOnStart" type="Boolean" />
    <setting name="Default User ID permission" id="DefaultUserIDAllow" type="Integer" min="0" max="1000" />
    <setting name="Move deleted folders to the trash" id="MoveToRecycleBin" type="Boolean" value="1" />
    <setting name="Package search service" id="PackageSearchUrl" value="https://packages.example.org" />
    <setting name="Menu filter" id="FilterMenuItems" type="Boolean" value="1" />
  </section>
</qv-setting>
)");
        TSettingsStore &s = TSettingsStore::Instance();
        s.WriteString(Sections::Settings, SettingNames::ConfigFile, def);
        // Stored as the opposite of the definition's 1, so the row shows which of the two wins.
        s.WriteString(Sections::General, QStringLiteral("FilterMenuItems"), QStringLiteral("False"));
        s.Sync();
        TToolsSettings tools(Ctx, Host);
        QMap<QString, QString> shown;
        // The rows are copied while the dialog is open, as the form is only handed to this
        // callback. The dialog is then cancelled, for only the display matters here.
        Answer(tools, false, [&shown](TfrmSetting &F) {
            for (const TPropRow *r : F.Grid()->EditorRows())
                shown.insert(r->Name, r->Text());
        });
        tools.dxBarBtnCustomSettingsClick();
        QCOMPARE(shown.value(QStringLiteral("UpdateTemplateOnStart")), QStringLiteral("True"));
        QCOMPARE(shown.value(QStringLiteral("DefaultUserIDAllow")), QStringLiteral("104"));
        // The definition says 1 for this row, but the program's own default is off and comes
        // first.
        QCOMPARE(shown.value(QStringLiteral("MoveToRecycleBin")), QStringLiteral("False"));
        // The program has no default for this row, so the definition's text is shown.
        QCOMPARE(shown.value(QStringLiteral("PackageSearchUrl")), QStringLiteral("https://packages.example.org"));
        QCOMPARE(shown.value(QStringLiteral("FilterMenuItems")), QStringLiteral("False"));
    }

    // The counterpart of the untouched rows: "False" differs from the default shown, so it is
    // written, and the program reads it back as off.
    void AdvancedUntickedRowIsStored()
    {
        Reset(false);
        TToolsSettings tools(Ctx, Host);
        Answer(tools, true, [](TfrmSetting &F) {
            Post(F, QStringLiteral("UpdateTemplateOnStart"), QStringLiteral("False"));
        });
        tools.dxBarBtnCustomSettingsClick();
        QCOMPARE(TSettingsStore::Instance().ReadString(Sections::General, QStringLiteral("UpdateTemplateOnStart")), QStringLiteral("False"));
        QVERIFY(!TGeneralSettings(TSettingsStore::Instance()).UpdateTemplateOnStartQuiet());
    }

    // A new name goes through the host as a rename, while the other project rows are written as
    // settings of the project.
    void AdvancedWithProjectRenames()
    {
        Reset(true);
        const QString oldId = Ctx.GeneratorApp->Project()->ProjID();
        TToolsSettings tools(Ctx, Host);
        Answer(tools, true, [](TfrmSetting &F) {
            QCOMPARE(F.Grid()->Text(QStringLiteral("ProjName")), QStringLiteral("shop"));
            Post(F, QStringLiteral("ProjName"), QStringLiteral("store"));
            Post(F, QStringLiteral("AreaName"), QStringLiteral("admin"));
        });
        tools.dxBarBtnCustomSettingsClick();
        QVERIFY(Host.Calls.contains(QStringLiteral("rename shop -> store")));
        QCOMPARE(Ctx.GeneratorApp->GetSetting(QStringLiteral("AreaName")).toString(), QStringLiteral("admin"));
        // Left untouched: not written.
        QVERIFY(!Ctx.GeneratorApp->GetSetting(QStringLiteral("CompressCss")).isValid());
        // The host only renames the context, so this name was set by the settings code.
        QCOMPARE(Ctx.GeneratorApp->Project()->ProjName(), QStringLiteral("store"));
        Q_UNUSED(oldId);
    }

    // A project name the project cannot have is not taken: neither a blank one, which
    // would leave the open project without Save commands, nor one with blanks.
    void AdvancedRefusesInvalidProjectName_data()
    {
        // One name for each way to break the rule: empty, with a blank, and with a sign.
        QTest::addColumn<QString>("typed");
        QTest::newRow("blank") << QString();
        QTest::newRow("blank space") << QStringLiteral("my shop");
        QTest::newRow("sign") << QStringLiteral("shop-2");
    }
    void AdvancedRefusesInvalidProjectName()
    {
        QFETCH(QString, typed);
        Reset(true);
        const QString oldId = Ctx.GeneratorApp->Project()->ProjID();
        TToolsSettings tools(Ctx, Host);
        Answer(tools, true, [typed](TfrmSetting &F) {
            Post(F, QStringLiteral("ProjName"), typed);
            Post(F, QStringLiteral("AreaName"), QStringLiteral("admin"));
        });
        tools.dxBarBtnCustomSettingsClick();
        // Shows that the dialog asked the host about exactly the text typed, so the name was
        // refused by the rule and not lost on the way.
        QVERIFY(Host.Calls.contains(QStringLiteral("check %1").arg(typed)));
        QCOMPARE(Host.Calls.filter(QStringLiteral("rename")), QStringList());
        QCOMPARE(Ctx.ProjectName, QStringLiteral("shop"));
        QCOMPARE(Ctx.GeneratorApp->Project()->ProjName(), QStringLiteral("shop"));
        // The project's id must survive a refused name too, not only the name.
        QCOMPARE(Ctx.GeneratorApp->Project()->ProjID(), oldId);
        // The other rows are taken as before.
        QCOMPARE(Ctx.GeneratorApp->GetSetting(QStringLiteral("AreaName")).toString(), QStringLiteral("admin"));
    }

    // A project that never set its settings: the rows show what generation takes (the
    // definition's values), and OK writes only the rows the user changed.
    void AdvancedProjectRowsWriteOnlyChanges_data()
    {
        QTest::addColumn<QStringList>("edits");      // "row=value"
        QTest::addColumn<QStringList>("written");    // "row=value" held by the project afterwards
        QTest::newRow("untouched") << QStringList() << QStringList();
        QTest::newRow("one box unticked") << QStringList{"CompressCss=False"} << QStringList{"CompressCss=False"};
        QTest::newRow("one text typed") << QStringList{"AreaName=admin"} << QStringList{"AreaName=admin"};
        // Both edits reach the row, but it ends at the value it was shown with, so it does not
        // count as changed.
        QTest::newRow("changed and changed back") << QStringList{"CompressCss=False", "CompressCss=True"} << QStringList();
    }
    // Compares the project in two ways: by asking for each setting, and by saving again and
    // comparing the bytes of the file.
    void AdvancedProjectRowsWriteOnlyChanges()
    {
        QFETCH(QStringList, edits);
        QFETCH(QStringList, written);
        Reset(true);
        const QString def = Env.Dir.filePath(QStringLiteral("advanced-project.xml"));
        // A copy of the definition the program uses, so the real project rows and their defaults
        // are tested and not the small set above.
        WriteAll(def, ReadAll(TestAppFolder() + QStringLiteral("src/settings.xml")));
        TSettingsStore::Instance().WriteString(Sections::Settings, SettingNames::ConfigFile, def);
        const QString file = Env.Dir.filePath(QStringLiteral("shop.vbx"));
        // The project is saved before the dialog opens, to have a file to compare with. The
        // modified flag is cleared afterwards so that it reports only what the dialog does.
        QVERIFY(Ctx.GeneratorApp->SaveProject(file, true));
        Ctx.GeneratorApp->SetModified(false);
        const QByteArray before = ReadAll(file);
        const QStringList projectRows{"ProjName", "UseProjectVersioning", "NodeMaxOldSpaceSize", "NodeGarbageCollection",
                                      "CompressCss", "DisableProjectStyles", "UseCssFlip", "PublishOutputFolder",
                                      "UseDotnetWatch", "HttpSysPort", "AreaName", "CheckInternetConnection"};
        TToolsSettings tools(Ctx, Host);
        QMap<QString, QString> shown;
        Answer(tools, true, [&](TfrmSetting &F) {
            for (const TPropRow *r : F.Grid()->EditorRows())
                shown.insert(r->Name, r->Text());
            // Split at the first equals sign: the id is before it, and everything after it is the
            // value.
            for (const QString &e : edits)
                Post(F, e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
        });
        tools.dxBarBtnCustomSettingsClick();
        // None of these settings is held by the project yet, so the values shown come from the
        // definition.
        QCOMPARE(shown.value(QStringLiteral("CompressCss")), QStringLiteral("True"));
        QCOMPARE(shown.value(QStringLiteral("CheckInternetConnection")), QStringLiteral("True"));
        QCOMPARE(shown.value(QStringLiteral("DisableProjectStyles")), QStringLiteral("False"));
        QCOMPARE(shown.value(QStringLiteral("HttpSysPort")), QStringLiteral("5000"));
        QStringList held;
        // Collects the rows the project really holds, in the order of projectRows. ProjName is
        // left out because an open project has a name in any case, and an empty value counts as
        // not held.
        for (const QString &name : projectRows) {
            if (name == QLatin1String("ProjName"))
                continue;
            const QVariant v = Ctx.GeneratorApp->GetSetting(name);
            if (v.isValid() && !v.toString().isEmpty())
                held << name + QLatin1Char('=') + v.toString();
        }
        QCOMPARE(held, written);
        QCOMPARE(Ctx.GeneratorApp->Project()->ProjName(), QStringLiteral("shop"));
        QVERIFY(Host.Calls.filter(QStringLiteral("rename")).isEmpty());
        if (written.isEmpty()) {
            QVERIFY(!Ctx.GeneratorApp->Modified());
            // Saving again must give the same bytes, which also catches a setting written empty
            // that the loop above would pass over.
            QVERIFY(Ctx.GeneratorApp->SaveProject(file, true));
            QCOMPARE(ReadAll(file), before);
        } else {
            QVERIFY(Ctx.GeneratorApp->SaveProject(file, true));
            const QByteArray after = ReadAll(file);
            QVERIFY(after != before);
            // This row was shown ticked but not touched. Its absence from the file shows that one
            // change does not pull the other rows along.
            QVERIFY(!after.contains("CheckInternetConnection"));
        }
    }

    void AdvancedMissingDefinition()
    {
        // No answer is prepared, because the dialog must not open at all: the missing definition
        // is reported with its full path.
        Reset(false);
        const QString missing = Env.Dir.filePath(QStringLiteral("none.xml"));
        TSettingsStore::Instance().WriteString(Sections::Settings, SettingNames::ConfigFile, missing);
        TToolsSettings tools(Ctx, Host);
        tools.dxBarBtnCustomSettingsClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("File ") + missing + QStringLiteral(" not found.")});
    }

    void Locale_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("edits");        // "row=value"
        QTest::addColumn<QStringList>("shown");        // "row=value" read when the dialog opens
        QTest::addColumn<QByteArray>("expected");      // the file afterwards ("" = unchanged)
        // Made to differ from what the program writes: Windows line ends, members in another
        // order, one member without a row, and several rows left out. Any rewrite therefore
        // changes the bytes. The three escaped bytes are the euro sign in UTF-8.
        const QByteArray file = "{\r\n  \"id\": \"de-DE\",\r\n  \"custom_member\": {\"a\": [1, 2]},\r\n  \"rtl\": 0,\r\n"
                                "  \"decimal_places\": 3,\r\n  \"desc\": null,\r\n  \"use_system_locale\": 1,\r\n"
                                "  \"currency_symbol\": \"\xe2\x82\xac\"\r\n}";
        QTest::newRow("cancel leaves the file byte for byte")
            << file << false << QStringList{"id=fr-FR"}
            << QStringList{"id=de-DE", "rtl=False", "decimal_places=3", "desc=~", "use_system_locale=True"}
            << QByteArray();
        // Saving writes the definition's rows and nothing else. Rows the file lacked get the
        // definition's values, such as "MM/dd/yyyy", a null stays null, and custom_member, which
        // has no row, is not in the result. Check boxes are written as 0 or 1.
        QTest::newRow("ok writes the rows in their order, numbers for check boxes")
            << file << true << QStringList{"id=fr-FR"} << QStringList{"currency_symbol=\xe2\x82\xac"}
            << QByteArray("{\n  \"id\": \"fr-FR\",\n  \"desc\": null,\n  \"date_format\": \"MM/dd/yyyy\",\n"
                          "  \"date_separator\": \"/\",\n  \"time_format\": \"HH:mm:ss\",\n  \"time_separator\": \":\",\n"
                          "  \"decimal_separator\": \".\",\n  \"thousands_separator\": \",\",\n"
                          "  \"currency_symbol\": \"\xe2\x82\xac\",\n  \"currency_code\": \"USD\",\n"
                          "  \"decimal_places\": 3,\n  \"first_day_of_week\": 0,\n  \"rtl\": 0,\n  \"use_system_locale\": 1\n}\n");
        // A number on a text row shows and stays as the file writes it, not as its
        // nearest binary fraction spelled out to seventeen digits.
        const QByteArray numbers = "{\"currency_symbol\": 0.05, \"currency_code\": 978, \"thousands_separator\": 1e-7}";
        // These rows hold text, so their numbers are saved as strings: 978 becomes "978". The
        // number row decimal_places, which the file does not have, is written as the plain number
        // 2.
        QTest::newRow("numbers on text rows keep their text")
            << numbers << true << QStringList()
            << QStringList{"currency_symbol=0.05", "currency_code=978", "thousands_separator=1e-07"}
            << QByteArray("{\n  \"id\": \"en-US\",\n  \"desc\": \"English (United States)\",\n  \"date_format\": \"MM/dd/yyyy\",\n"
                          "  \"date_separator\": \"/\",\n  \"time_format\": \"HH:mm:ss\",\n  \"time_separator\": \":\",\n"
                          "  \"decimal_separator\": \".\",\n  \"thousands_separator\": \"1e-07\",\n"
                          "  \"currency_symbol\": \"0.05\",\n  \"currency_code\": \"978\",\n"
                          "  \"decimal_places\": 2,\n  \"first_day_of_week\": 0,\n  \"rtl\": 0,\n  \"use_system_locale\": 0\n}\n");
    }

    void Locale()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, ok);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, shown);
        QFETCH(QByteArray, expected);
        Reset(false);
        const QString path = Env.Dir.filePath(QStringLiteral("de.json"));
        WriteAll(path, file);
        // Queues the answer to the file dialog, which the command opens before the settings
        // dialog.
        Env.Dialogs.FileAnswers << path;
        TToolsSettings tools(Ctx, Host);
        QStringList seen;
        QString caption;
        Answer(tools, ok, [&](TfrmSetting &F) {
            caption = F.windowTitle();
            // Read before the edits are posted, so these are the values the dialog opened with. A
            // null row is noted as "~" to tell it from one with empty text.
            for (const QString &s : shown) {
                const TPropRow *r = F.Grid()->Row(s.section(QLatin1Char('='), 0, 0));
                seen << r->Name + QLatin1Char('=') + (r->IsNull() ? QStringLiteral("~") : r->Text());
            }
            for (const QString &e : edits)
                Post(F, e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
        });
        tools.dxBarBtnLocaleClick();
        QCOMPARE(caption, QStringLiteral("Locale Settings - de.json"));
        QCOMPARE(seen, shown);
        // An empty expected value stands for "unchanged", so the file is then compared with its
        // own first content.
        QCOMPARE(ReadAll(path), expected.isEmpty() ? file : expected);
    }

    // The program ships a locale file per language it ships, each holding the
    // definition's rows in their order; the command opens that folder.
    void ShippedLocaleFiles()
    {
        const QDir app(TestAppFolder());
        QStringList ids;
        // Collects the id from the opening tag of every language file. These ids name the locale
        // files looked for below.
        for (const QString &f : QDir(app.filePath(QStringLiteral("languages"))).entryList({QStringLiteral("*.xml")}, QDir::Files)) {
            QFile x(app.filePath(QStringLiteral("languages/") + f));
            QVERIFY(x.open(QIODevice::ReadOnly));
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<qv-language[^>]* id=\"([^\"]+)\"")).match(QString::fromUtf8(x.readAll()));
            QVERIFY2(m.hasMatch(), qPrintable(f));
            ids << m.captured(1);
        }
        QVERIFY(ids.size() >= 6);
        Reset(false);
        // This form is not shown. It only reads the definition to give the names of the rows in
        // their order.
        TfrmSetting definition(Ctx);
        QVERIFY(definition.LoadFromFile(app.filePath(QStringLiteral("src/locale.xml")), false));
        QStringList rows;
        for (const TPropRow *r : definition.Grid()->EditorRows())
            rows << r->Name;
        for (const QString &id : std::as_const(ids)) {
            const QString path = app.filePath(QStringLiteral("locales/") + id + QStringLiteral(".json"));
            TJsonMembers members;
            QString text;
            QVERIFY2(LoadUtf8Text(path, text), qPrintable(path));
            QVERIFY2(ReadOrderedJsonObject(text, members), qPrintable(path));
            QStringList names;
            for (const TJsonMember &m : std::as_const(members))
                names << m.Name;
            // Compared as lists, so a missing, an extra and a misplaced member all fail.
            QCOMPARE(names, rows);
            QCOMPARE(members.first().Value.toString(), id);
        }
        // Opening and saving a shipped file unchanged writes it back as it was.
        const QString copy = Env.Dir.filePath(QStringLiteral("de-DE.json"));
        // QFile::copy does not overwrite, so a copy left from before has to go first.
        QFile::remove(copy);
        QVERIFY(QFile::copy(app.filePath(QStringLiteral("locales/de-DE.json")), copy));
        // The copy takes over the permissions of its source. If that is read-only, the dialog
        // could not save to the copy.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = ReadAll(copy);
        Env.Dialogs.FileAnswers << copy;
        TToolsSettings tools(Ctx, Host);
        // The empty edit confirms the dialog without touching a row. The bytes must stay the same,
        // so a shipped file has to be written exactly in the form the program saves.
        Answer(tools, true, [](TfrmSetting &) {});
        tools.dxBarBtnLocaleClick();
        QCOMPARE(ReadAll(copy), before);
    }

    void LocaleCancelledFileDialog()
    {
        Reset(false);
        TToolsSettings tools(Ctx, Host);
        // Cancelling the file dialog ends the command, so no settings dialog follows and no Answer
        // is needed.
        tools.dxBarBtnLocaleClick();   // no answer: cancelled
        QCOMPARE(Env.Dialogs.FileDialogs.size(), 1);
        QCOMPARE(Env.Dialogs.FileDialogs.first().Folder, Ctx.AppFolder + QStringLiteral("locales"));
        QVERIFY(Env.Dialogs.Texts().isEmpty());
    }

    void Packages_data()
    {
        // The packages are given as "B.Lib" before "A.Lib", so a result in alphabetical order
        // would be noticed.
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("deleteAll");
        QTest::addColumn<QString>("expected");
        // The rows are deleted here too, but the dialog is cancelled, so the text stays as it was,
        // without the line breaks a save adds.
        QTest::newRow("cancel") << false << true << QStringLiteral("{\"B.Lib\":\"2.0\",\"A.Lib\":\"1.0\"}");
        QTest::newRow("ok keeps the order") << true << false << QStringLiteral("{\n  \"B.Lib\": \"2.0\",\n  \"A.Lib\": \"1.0\"\n}");
        // With no package left an empty object is stored, not an empty text.
        QTest::newRow("last row deleted") << true << true << QStringLiteral("{}");
    }

    void Packages()
    {
        QFETCH(bool, ok);
        QFETCH(bool, deleteAll);
        QFETCH(QString, expected);
        Reset(true);
        // Has to be in the project before the command is called, as the dialog's rows are made
        // from it.
        Ctx.GeneratorApp->SetSetting(QStringLiteral("Packages"), QStringLiteral("{\"B.Lib\":\"2.0\",\"A.Lib\":\"1.0\"}"));
        TToolsSettings tools(Ctx, Host);
        Answer(tools, ok, [&](TfrmSetting &F) {
            QCOMPARE(F.windowTitle(), QStringLiteral("NuGet Packages"));
            QVERIFY(F.SearchBox());
            if (!deleteAll)
                return;
            // The rows are asked for anew in each round, because deleting one changes the list.
            // DeleteCurrentRow works on the row with the focus and asks before it deletes, so each
            // round first sets the focus and then queues one Yes.
            while (!F.Grid()->EditorRows().isEmpty()) {
                F.Grid()->FocusRow(F.Grid()->EditorRows().first());
                Env.Dialogs.Answer(mrYes);
                F.DeleteCurrentRow();
            }
        });
        tools.dxBarBtnAddPackageClick();
        QCOMPARE(Ctx.GeneratorApp->GetSetting(QStringLiteral("Packages")).toString(), expected);
    }
};

VBX_TEST_MAIN(TestToolsSettings)
#include "tst_toolssettings_ui.moc"
