// The extension manager on a project: one extension per type, the include
// lists, settings per project, table and field stored and kept through save
// and reopen, the defaults of the settings store without a project, the
// custom-tag settings text, and the rules apart from the window.
#include "../testmain.h"
#include "../testmodal.h"
#include "../app/testsupport_mainform.h"
#include "extensions/ExtensionForm.h"
#include "extensions/ExtensionLogic.h"
#include "genlib/KXPObjects.h"
#include "widgets/BandCaptions.h"
#include "widgets/PropertyGrid.h"
#include <QDialogButtonBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {

// Creates the parent folders and replaces an existing file, so a test may write the same path
// again. A folder that cannot be made shows up as a failed open. Success needs at least one byte
// written, so an empty text counts as a failure.
bool WriteFile(const QString &Path, const QString &Text)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile f(Path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Text.toUtf8()) > 0;
}

// Has settings at all three levels: four for the project, "inline" for tables and "format" for
// fields. The order theme, step, ratio, accent matters, because tests pass and read project values
// by position. It shares both its type and js/shared.js with PickerB, which lets the tests watch
// two extensions compete for one type and one script.
const char PickerA[] = R"(<?xml version="1.0"?>
<qv-extension id="pa" name="PickerA" version="1" type="Date/Time Picker" author="t">
  <file>a.zip</file><script>js/a.js|js/shared.js</script><stylesheet>css/a.css</stylesheet>
  <Project>
    <Attribute name="theme" option="light,dark" default="light"/>
    <Attribute name="step" type="Integer" min="1" max="60" default="5"/>
    <Attribute name="ratio" type="Double" default="1.5"/>
    <Attribute name="accent" type="Color" default="#FF0000"/>
    <Database><Table>
      <Attribute name="inline" type="Boolean" default="0"/>
      <Field><Attribute name="format" desc="Format" category="Display"/></Field>
    </Table></Database>
  </Project>
</qv-extension>)";
// Leaves out the id, so the listing has to supply one. The type is the same as PickerA's, and
// js/shared.js appears in the scripts of both.
const char PickerB[] = R"(<?xml version="1.0"?>
<qv-extension name="PickerB" type="Date/Time Picker"><file>b.zip</file><script>js/b.js|js/shared.js</script></qv-extension>)";
// The settings become columns 2 to 5 of the Tables grid, after the two fixed ones. "tint" and
// "size" belong to the category Look and stand between "mode" and "face", which have none, so
// grouping by category has to move a column. The single field setting gives the Fields grid just
// one band.
const char Styled[] = R"(<?xml version="1.0"?>
<qv-extension id="st" name="Styled" version="1" type="Styling" author="t">
  <Project>
    <Database><Table>
      <Attribute name="mode" option="a,b"/>
      <Attribute name="tint" type="Color" category="Look"/>
      <Attribute name="size" type="Integer" min="2" max="8" category="Look"/>
      <Attribute name="face" type="Font"/>
      <Field><Attribute name="note"/></Field>
    </Table></Database>
  </Project>
</qv-extension>)";
// One decimal setting with the range 0 to 2. The test types 7.5, which lies beyond it, and 1.5,
// which lies within.
const char Bounded[] = R"(<?xml version="1.0"?>
<qv-extension id="bd" name="Bounded" version="1" type="Styling" author="t">
  <Project>
    <Database><Table>
      <Attribute name="radius" type="Double" min="0" max="2"/>
    </Table></Database>
  </Project>
</qv-extension>)";
// Two Boolean project settings, one with the default 0 and one with no default. Both must start
// unticked and react to clicks in the same way.
const char Flags[] = R"(<?xml version="1.0"?>
<qv-extension id="fl" name="Flags" version="1" type="Flags" author="t">
  <Project>
    <Attribute name="useCurrent" type="Boolean" default="0"/>
    <Attribute name="strict" type="Boolean"/>
  </Project>
</qv-extension>)";
// A Boolean without a default at each level, for telling "never set" from "set to false". The type
// is no picker type, so the fields of every table are listed.
const char Switches[] = R"(<?xml version="1.0"?>
<qv-extension id="sw" name="Switches" version="1" type="Switches" author="t">
  <Project>
    <Attribute name="strict" type="Boolean"/>
    <Database><Table>
      <Attribute name="wrap" type="Boolean"/>
      <Field><Attribute name="shown" type="Boolean"/></Field>
    </Table></Database>
  </Project>
</qv-extension>)";
// Well-formed XML with a different root element. The listing must skip it with a note instead of
// making a row of it.
const char NotAnExtension[] = R"(<?xml version="1.0"?><qv-setting><group/></qv-setting>)";

} // namespace

// The extension dialog is modal, so RunCommand() and Execute() return only after it closes. Tests
// therefore queue their steps with a zero timer before that call; the steps run inside the
// dialog's own event loop and must close it. Values are then read from the library or from
// Settings(). Tests that need other definitions point AppFolder at a folder of their own, because
// every file in the folder is listed.
class TestExtensions : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Filled once by initTestCase and then only read. AppFolder ends with a slash, since tests
    // append "extensions/" straight to it.
    QString AppFolder, DbFile, TwoTablesFile;

    // Clicks the tab Index of Tabs as the user does.
    static void ClickTab(QTabWidget *Tabs, int Index)
    {
        // The click goes to the tab bar, which is a widget of its own inside the QTabWidget. A
        // failing QCOMPARE in a helper like this one leaves only the helper; the calling test is
        // marked as failed but goes on running.
        QTest::mouseClick(Tabs->tabBar(), Qt::LeftButton, {}, Tabs->tabBar()->tabRect(Index).center());
        QCOMPARE(Tabs->currentIndex(), Index);
    }

    // Clicks the cell of Item in Column.
    static void ClickCell(QTreeWidget *Grid, QTreeWidgetItem *Item, int Column)
    {
        // A row scrolled out of view has a rectangle outside the viewport, and a click there would
        // miss it, so the grid is scrolled first.
        Grid->scrollToItem(Item);
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(Grid->indexFromItem(Item, Column)).center());
    }

    // Only items with a parent count, which passes over a top-level heading of the same text; the
    // extension "Flags", for one, also has the type "Flags". The tag template dialog lists its
    // rows at the top level, so tests of that mode need a lookup of their own. Returns nullptr
    // when nothing matches.
    static QTreeWidgetItem *ExtensionItem(TfrmExtension &Form, const QString &Name)
    {
        for (QTreeWidgetItemIterator it(Form.dgExt); *it; ++it)
            if ((*it)->text(0) == Name && (*it)->parent())
                return *it;
        return nullptr;
    }

    // Keeps the items that have no children and show text in NameColumn, so grouping rows are left
    // out. The name is in column 0 of the Tables grid and in column 2 of the Fields grid, where
    // column 0 holds the table.
    static QList<QTreeWidgetItem *> GridRows(QTreeWidget *Grid, int NameColumn)
    {
        QList<QTreeWidgetItem *> rows;
        for (QTreeWidgetItemIterator it(Grid); *it; ++it)
            if ((*it)->childCount() == 0 && !(*it)->text(NameColumn).isEmpty())
                rows << *it;
        return rows;
    }

    // Definitions with a min or max that is no whole number, at each level.
    static void BadBoundsRows()
    {
        // Feeds two tests, one for the file functions and one for the window. The text column is
        // the bad bound exactly as written, because the error message has to quote it. 2.5 and 9.5
        // are numbers, yet they must fail for an Integer setting just as "one" does.
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("text");
        QTest::newRow("project min") << R"(<Project><Attribute name="step" type="Integer" min="one"/></Project>)" << "one";
        QTest::newRow("table max")
            << R"(<Project><Database><Table><Attribute name="step" type="Integer" min="1" max="2.5"/></Table></Database></Project>)"
            << "2.5";
        QTest::newRow("field max")
            << R"(<Project><Database><Table><Field><Attribute name="step" type="Integer" min="1" max="9.5"/></Field></Table></Database></Project>)"
            << "9.5";
    }

    // Clicks the Enabled box of the list's row Item.
    static void ClickEnabledBox(TfrmExtension &Ext, QTreeWidgetItem *Item)
    {
        // Aims at the check box near the left edge, because a click in the middle of the cell
        // would miss it. With a cell starting at 100 and a box 16 wide, the click lands at 100 + 4
        // + 8 = 112. There is no scrolling here, so the row must already be in view.
        const QRect cell = Ext.dgExt->visualRect(Ext.dgExt->indexFromItem(Item, 2));
        const int box = Ext.dgExt->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        QTest::mouseClick(Ext.dgExt->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 4 + box / 2, cell.center().y()));
    }

    // Runs the main window's Extensions command; Body runs in the dialog once it
    // is active, which is then closed (with Cancel unless Body closed it).
    static void InExtensionDialog(TMainForm &Form, const std::function<void(TfrmExtension &)> &Body)
    {
        // Proves that the dialog was opened and became active; without it a test would pass when
        // the command did nothing. It is set before Body runs, so a caller that must know that
        // Body reached its end keeps a flag of its own.
        bool ran = false;
        Form.OnExtensionDialog = [&](TfrmExtension &Ext) {
            // The hook receives the dialog before its steps may run, so they are put off with a
            // zero timer until an event loop turns. Passing Ext as the context drops the call if
            // the dialog is destroyed first.
            QTimer::singleShot(0, &Ext, [&] {
                // A failing QVERIFY simply returns from the lambda. The guard still closes the
                // dialog on that path; otherwise the modal loop would go on and the test run would
                // hang. When Body has already closed the dialog, the guard does nothing.
                const auto closer = qScopeGuard([&Ext] { if (Ext.isVisible()) Ext.reject(); });
                Ext.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&Ext));
                ran = true;
                Body(Ext);
            });
        };
        QVERIFY(Form.RunCommand(QStringLiteral("dxBarBtnExt")));
        QVERIFY(ran);
    }

    // Types Text over the "step" setting of the Project grid.
    static void TypeStep(TfrmExtension &Form, const QString &Text)
    {
        // Ctrl+A selects the old text, so typing 9 over 5 gives "9" and not "59". The editor is
        // left open without Enter, which lets the caller check that leaving the cell is enough to
        // store the text.
        TPropRow *step = Form.dgProj->Row(QStringLiteral("step"));
        QVERIFY(step);
        Form.dgProj->setFocus();
        Form.dgProj->EditRow(step);
        QWidget *editor = Form.dgProj->OpenEditor();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, Text);
    }

    // A project on TwoTablesFile with PickerA switched on and both date fields using the picker.
    void OpenTwoTables(TAppContext &Ctx, TMainForm &Form)
    {
        // Only the project and the two picker fields are prepared; the test ticks the extension
        // itself in the dialog. A test that needs another application folder sets ctx.AppFolder
        // again after this call, since the shared one is assigned here.
        CreateMainForm(Ctx, Form, Env.Dir.path());
        Ctx.AppFolder = AppFolder;
        Form.Project()->NewProj();
        QString error;
        QVERIFY2(ConnectSqlite(Ctx, Form, QStringLiteral("two"), TwoTablesFile, error), qPrintable(error));
        KXPDatabase *db = Ctx.GeneratorApp->Database();
        // The picker types list only fields that use the date picker. With "at" and "due" marked,
        // the Fields grid of PickerA has exactly two rows, one for each table.
        db->Table(QStringLiteral("events"))->Fields()->Item(QStringLiteral("at"))->setFldDateTimePicker(true);
        db->Table(QStringLiteral("tasks"))->Fields()->Item(QStringLiteral("due"))->setFldDateTimePicker(true);
    }

    // The window on a new project of Db whose application folder (Folder below the
    // test's folder) holds the extension file File with Xml.
    void OpenWithExtension(TAppContext &Ctx, TMainForm &Form, const QString &Folder, const QString &File, const char *Xml,
                           const QString &Db)
    {
        // The folder holds just this one definition, so no other extension shares the list. Files
        // stay there for the rest of the run: using a folder name again with the same file only
        // rewrites it, but a second file name would add a second extension.
        const QString app = Env.Dir.filePath(Folder) + QLatin1Char('/');
        QVERIFY(WriteFile(app + QStringLiteral("extensions/") + File, QString::fromUtf8(Xml)));
        CreateMainForm(Ctx, Form, Env.Dir.path());
        Ctx.AppFolder = app;
        Form.Project()->NewProj();
        QString error;
        QVERIFY2(ConnectSqlite(Ctx, Form, QStringLiteral("ext"), Db, error), qPrintable(error));
    }

    // The result is an index into Rows(), the number that SetRowEnabled and SetCurrentRow take. It
    // is not a position in the tree, where ExtensionItem finds the visible item. Returns -1 for an
    // unknown name, so callers that depend on it check first.
    int RowOf(TfrmExtension &Form, const QString &Name)
    {
        for (int i = 0; i < Form.Rows().size(); ++i)
            if (Form.Rows()[i].Name == Name)
                return i;
        return -1;
    }

private slots:
    // Qt Test runs this once before the other slots. The file names decide the listing order that
    // later tests rely on: a.xml is row 0, b.xml is row 1, and c.xml gives only a note. The
    // customviewtags and customedittags folders hold the definitions for the tag template tests.
    void initTestCase()
    {
        AppFolder = Env.Dir.filePath(QStringLiteral("app")) + QLatin1Char('/');
        QVERIFY(WriteFile(AppFolder + QStringLiteral("extensions/a.xml"), QString::fromUtf8(PickerA)));
        QVERIFY(WriteFile(AppFolder + QStringLiteral("extensions/b.xml"), QString::fromUtf8(PickerB)));
        QVERIFY(WriteFile(AppFolder + QStringLiteral("extensions/c.xml"), QString::fromUtf8(NotAnExtension)));
        QVERIFY(WriteFile(AppFolder + QStringLiteral("customviewtags/a.xml"), QString::fromUtf8(PickerA)));
        QVERIFY(WriteFile(AppFolder + QStringLiteral("customedittags/f.xml"),
                          QStringLiteral(R"(<qv-extension id="f" name="F" type="Edit Tag"><Project><Attribute name="target" type="Field"/></Project></qv-extension>)")));
        // Two databases: ext.db has only "events", whose "title" column shows that a field without
        // a picker is left out, and two.db adds "tasks" for everything that has to reach a second
        // table.
        DbFile = Env.Dir.filePath(QStringLiteral("ext.db"));
        QString error;
        QVERIFY2(MakeSqliteFile(DbFile, {QStringLiteral("CREATE TABLE events (id INTEGER PRIMARY KEY, at TEXT, title TEXT)")}, error),
                 qPrintable(error));
        TwoTablesFile = Env.Dir.filePath(QStringLiteral("two.db"));
        QVERIFY2(MakeSqliteFile(TwoTablesFile,
                                {QStringLiteral("CREATE TABLE events (id INTEGER PRIMARY KEY, at TEXT)"),
                                 QStringLiteral("CREATE TABLE tasks (id INTEGER PRIMARY KEY, due TEXT)")},
                                error),
                 qPrintable(error));
    }

    // Checks the functions behind the window without opening it: listing a folder, merging include
    // lists, captions for table types and the text of the apply question.
    void listRules()
    {
        QStringList notes;
        const QList<TExtensionRow> rows = ListExtensionDefinitions(AppFolder + QStringLiteral("extensions/"), &notes);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].ID, QStringLiteral("pa"));
        QCOMPARE(rows[1].ID, QStringLiteral("1")); // no id: its place in the listing
        QCOMPARE(notes.size(), 1);
        QVERIFY(notes.first().startsWith(QLatin1String("c.xml")));
        // The item js/a.js is in both lists and appears once in the result, which reads in
        // alphabetical order. Adding an empty list changes nothing, not even the order, so "b|a"
        // stays "b|a".
        QCOMPARE(AddListItems(QStringLiteral("x|js/a.js"), QStringLiteral("js/a.js|js/shared.js")),
                 QStringLiteral("js/a.js|js/shared.js|x"));
        QCOMPARE(RemoveListItems(QStringLiteral("js/a.js|js/shared.js|x"), QStringLiteral("js/a.js")), QStringLiteral("js/shared.js|x"));
        QCOMPARE(AddListItems(QStringLiteral("b|a"), QString()), QStringLiteral("b|a"));
        // Code 0 gives "(All)", the same text as the single row that the Tables grid shows without
        // a project.
        QCOMPARE(TableTypeCode(QStringLiteral("LINKTABLE")), 6);
        QCOMPARE(TableTypeCaption(TableTypeCode(QStringLiteral("CUSTOMVIEW"))), QStringLiteral("Custom Views"));
        QCOMPARE(TableTypeCaption(0), QStringLiteral("(All)"));
        // Quotes inside the value are doubled, so the value say "hi" is shown as accent="say
        // ""hi""" and the end of the value stays clear.
        QCOMPARE(ApplyToAllQuestion(ApplyColumnWhat(QStringLiteral("accent"), QStringLiteral("say \"hi\""))),
                 QStringLiteral("Are you sure you want to apply accent=\"say \"\"hi\"\"\" to all rows? This action cannot be undone."));
    }

    // An attribute whose min or max is no whole number keeps its file listed; the
    // conversion error comes when the file's setting lists are built.
    void badBoundsKeepTheFileListed_data()
    {
        BadBoundsRows();
    }

    void badBoundsKeepTheFileListed()
    {
        QFETCH(QString, attribute);
        QFETCH(QString, text);
        // All rows use the same folder and the same d.xml, which WriteFile replaces each time. The
        // listing therefore always finds exactly one definition, the one of the current row.
        const QString folder = Env.Dir.filePath(QStringLiteral("badbounds")) + QLatin1Char('/');
        const QString file = folder + QStringLiteral("d.xml");
        QVERIFY(WriteFile(file, QStringLiteral(R"(<qv-extension id="d" name="D" type="Slider">)") + attribute + QStringLiteral("</qv-extension>")));
        QStringList notes;
        const QList<TExtensionRow> rows = ListExtensionDefinitions(folder, &notes);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().Name, QStringLiteral("D"));
        QVERIFY(notes.isEmpty());
        TExtensionSettings s;
        QString error;
        // Listing does not convert min and max; reading the settings does, and that is where the
        // failure comes. For the row "table max" the error starts with the file path, then ":
        // '2.5' is not a valid integer value".
        QVERIFY(!ReadExtensionSettings(file, s, error));
        QVERIFY2(error.startsWith(file + QStringLiteral(": '") + text + QStringLiteral("' is not a valid integer value")), qPrintable(error));
    }

    // The two picker types are the only ones here that filter. The time type takes format 4 and
    // not 5, and the date and time type takes 5 and not 8. Both first need the field to use the
    // picker, so a matching format alone is not enough. "Charts" lists the field either way, and
    // the type name is compared without regard to case.
    void pickerFilter_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("picker");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("listed");
        QTest::newRow("time 4") << "Time Picker" << true << 4 << true;
        QTest::newRow("time 5") << "Time Picker" << true << 5 << false;
        QTest::newRow("date 5") << "Date/Time Picker" << true << 5 << true;
        QTest::newRow("date 8") << "Date/Time Picker" << true << 8 << false;
        QTest::newRow("other 8") << "Charts" << true << 8 << true;
        QTest::newRow("date in other case") << "date/time picker" << true << 5 << true;
        QTest::newRow("date, no picker") << "Date/Time Picker" << false << 5 << false;
        QTest::newRow("time, no picker") << "Time Picker" << false << 4 << false;
        QTest::newRow("other, no picker") << "Charts" << false << 8 << true;
    }
    // The type named, and the type read once for a pass over many fields, agree.
    void pickerFilter()
    {
        QFETCH(QString, type);
        QFETCH(bool, picker);
        QFETCH(int, format);
        QFETCH(bool, listed);
        // The field hangs on a project and a table on the stack, with no window or database. The
        // table is declared after the project whose address it receives, so it is destroyed first.
        KXPProject p;
        KXPTable t(&p, QStringLiteral("t"), KXPTableKind::Table);
        KXPField *f = t.Fields()->Add(QStringLiteral("at"));
        f->setFldDateTimePicker(picker);
        f->setFldDtFormat(format);
        QCOMPARE(FieldPassesFilter(type, *f), listed);
        QCOMPARE(FieldPassesFilter(FieldFilterOf(type), *f), listed);
    }

    // Numbers in the C locale; text that is no number stays a valid JSON string;
    // an unticked definition gives nothing.
    void settingsText()
    {
        // Values and definitions are matched by position: the four values stand for theme, step,
        // ratio and accent in the order of PickerA's settings. A value at the wrong place would be
        // written under another name.
        TExtensionSettings s;
        QString error;
        QVERIFY2(ReadExtensionSettings(AppFolder + QStringLiteral("extensions/a.xml"), s, error), qPrintable(error));
        QCOMPARE(s.Project.size(), 4);
        QCOMPARE(s.Field.first().Caption, QStringLiteral("Format"));
        QCOMPARE(s.Field.first().Category, QStringLiteral("Display"));
        TExtensionRow row;
        row.ID = QStringLiteral("pa");
        row.Name = QStringLiteral("PickerA");
        row.Enabled = true;
        // The ratio "2,5" has a decimal comma and is no number in the C locale. Written bare it
        // would break the JSON, so it must come out as the string "2,5", while step is written as
        // the number 7.
        const QString json = BuildSettingsJson(&row, s.Project, {QStringLiteral("dark"), 7, QStringLiteral("2,5"), QStringLiteral("#00ff00")}, true);
        const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
        // QJsonDocument::fromJson gives an empty object for text it cannot parse, so this check
        // catches broken JSON before the single values are looked at.
        QVERIFY2(!o.isEmpty(), qPrintable(json));
        QVERIFY(!json.contains(QLatin1Char('\n')));
        QCOMPARE(o.value(QStringLiteral("id")).toString(), QStringLiteral("pa"));
        QCOMPARE(o.value(QStringLiteral("step")).toInt(), 7);
        QCOMPARE(o.value(QStringLiteral("ratio")).toString(), QStringLiteral("2,5"));
        QCOMPARE(o.value(QStringLiteral("accent")).toString(), QStringLiteral("#00ff00"));
        // Reading back goes by name and returns the values in the order of the definitions: step
        // is at index 1 and ratio at index 2. A null gives an invalid QVariant, and the name "x",
        // which has no definition, is ignored.
        const QList<QVariant> back = ValuesFromSettingsJson(QStringLiteral(R"({"id":"pa","step":12,"ratio":0.25,"theme":null,"x":1})"), s.Project);
        QCOMPARE(back[1].toLongLong(), 12);
        QCOMPARE(back[2].toDouble(), 0.25);
        QVERIFY(!back[0].isValid());
        // The same row gives an empty text as soon as it is switched off. Switched on but without
        // any setting, it still gives its id and name.
        row.Enabled = false;
        QVERIFY(BuildSettingsJson(&row, s.Project, {}, true).isEmpty());
        row.Enabled = true;
        QCOMPARE(BuildSettingsJson(&row, {}, {}, false), QStringLiteral(R"({"id":"pa","name":"PickerA"})"));
    }

    // A min or max that is no whole number is told in the window when the
    // extension is ticked (once), and no settings page shows.
    void badBoundsReportedInWindow_data()
    {
        BadBoundsRows();
    }

    void badBoundsReportedInWindow()
    {
        QFETCH(QString, attribute);
        QFETCH(QString, text);
        // The data tag becomes part of the folder name with a dash for the space, so "table max"
        // uses "bounds-table-max" and each row has a folder of its own.
        const QString app = Env.Dir.filePath(QStringLiteral("bounds-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')))
                            + QLatin1Char('/');
        const QString file = app + QStringLiteral("extensions/d.xml");
        QVERIFY(WriteFile(file, QStringLiteral(R"(<qv-extension id="d" name="D" type="Slider">)") + attribute + QStringLiteral("</qv-extension>")));
        TAppContext ctx;
        TMainForm form(&ctx);
        OpenTwoTables(ctx, form);
        // Has to come after OpenTwoTables, which assigns the shared folder, and before the dialog
        // opens and lists the definitions.
        ctx.AppFolder = app;
        // Drops messages recorded while the project was opened, so the counts below cover the
        // dialog alone.
        Env.Dialogs.Clear();
        InExtensionDialog(form, [&](TfrmExtension &Ext) {
            QTreeWidgetItem *d = ExtensionItem(Ext, QStringLiteral("D"));
            QVERIFY(d);
            ClickEnabledBox(Ext, d);
            QCOMPARE(d->checkState(2), Qt::Checked);
            // The message may arrive after the click has returned, so the count is polled instead
            // of read once.
            QTRY_COMPARE(Env.Dialogs.Messages.size(), 1);
            const QString shown = Env.Dialogs.Texts().value(0);
            QVERIFY2(shown.startsWith(file + QStringLiteral(": '") + text + QStringLiteral("' is not a valid integer value")), qPrintable(shown));
            // Tab 1 holds the settings pages. It stays hidden because no settings could be built,
            // although the extension itself remains ticked.
            QVERIFY(!Ext.pcExt->isTabVisible(1));
            // Clicking the row again tells nothing more.
            ClickCell(Ext.dgExt, d, 0);
            // Handles pending events before counting again, so a second message that was only
            // queued would still be noticed.
            QCoreApplication::processEvents();
            QCOMPARE(Env.Dialogs.Messages.size(), 1);
        });
        ctx.GeneratorApp->SetModified(false);
    }

    // The Tables grid leaves out objects not loaded only where the object tree
    // does: with loaded tables only shown.
    void notLoadedTablesFollowTheTree_data()
    {
        QTest::addColumn<bool>("loadedOnly");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("every object") << false << QStringList{"events", "tasks"};
        QTest::newRow("loaded only") << true << QStringList{"events"};
    }

    // The database has two tables and only "events" gets loaded. A value is stored for "tasks"
    // before the dialog opens and compared after OK, so a grid that leaves the table out must not
    // wipe what is stored for it.
    void notLoadedTablesFollowTheTree()
    {
        QFETCH(bool, loadedOnly);
        QFETCH(QStringList, listed);
        const QString app = Env.Dir.filePath(QStringLiteral("styled-dyn")) + QLatin1Char('/');
        QVERIFY(WriteFile(app + QStringLiteral("extensions/s.xml"), QString::fromUtf8(Styled)));
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        ctx.AppFolder = app;
        form.Project()->NewProj();
        KXP *lib = ctx.GeneratorApp.get();
        // Set before connecting, so the tables come in without being loaded. The check after
        // LoadTable confirms this: "tasks" is still not loaded, and without that both data rows
        // would test the same thing.
        lib->Project()->setLoadTablesDynamically(true);
        QString error;
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("two"), TwoTablesFile, error), qPrintable(error));
        QVERIFY2(lib->LoadTable(QStringLiteral("events")), qPrintable(lib->LastError));
        QVERIFY(!lib->Database()->Table(QStringLiteral("tasks"))->TblLoaded());
        // The option is stored as the text "True" or "False". The dialog has to find it already
        // there, because it decides which rows the Tables grid gets.
        lib->SetSetting(QStringLiteral("ShowLoadedTablesOnly"), loadedOnly ? QStringLiteral("True") : QStringLiteral("False"));
        QVERIFY(lib->SetTableExtensionProperty(QStringLiteral("Styled"), QStringLiteral("tasks"), QStringLiteral("mode"), QStringLiteral("b")));
        InExtensionDialog(form, [&](TfrmExtension &Ext) {
            Ext.SetRowEnabled(RowOf(Ext, QStringLiteral("Styled")), true);
            ClickCell(Ext.dgExt, ExtensionItem(Ext, QStringLiteral("Styled")), 0);
            ClickTab(Ext.pcExt, 1);
            QStringList names;
            for (QTreeWidgetItem *r : GridRows(Ext.dgTbl, 0))
                names << r->text(0);
            QCOMPARE(names, listed);
            Ext.accept();
        });
        // The setting of the object not loaded stays as it was stored.
        QCOMPARE(lib->GetTableExtensionProperty(QStringLiteral("Styled"), QStringLiteral("tasks"), QStringLiteral("mode")).toString(),
                 QStringLiteral("b"));
        lib->SetModified(false);
    }

    // The settings text: "id", "name", then the settings in the definition's order.
    void settingsTextInDefinitionOrder()
    {
        TExtensionSettings s;
        QString error;
        QVERIFY2(ReadExtensionSettings(AppFolder + QStringLiteral("extensions/a.xml"), s, error), qPrintable(error));
        TExtensionRow row;
        row.ID = QStringLiteral("pa");
        row.Name = QStringLiteral("PickerA");
        row.Enabled = true;
        // Compares the whole text, so the order is checked as well, which a parsed object could
        // not show. The ratio given as the text "0.5" is a valid number and is written without
        // quotes.
        QCOMPARE(BuildSettingsJson(&row, s.Project, {QStringLiteral("dark"), 7, QStringLiteral("0.5"), QStringLiteral("#00ff00")}, true),
                 QStringLiteral(R"({"id":"pa","name":"PickerA","theme":"dark","step":7,"ratio":0.5,"accent":"#00ff00"})"));
        // Without a row there is no id and no name. Unset values and the empty text both become
        // null, and every setting keeps its key.
        QCOMPARE(BuildSettingsJson(nullptr, s.Project, {QVariant(), QVariant(), QString(), QVariant()}, true),
                 QStringLiteral(R"({"theme":null,"step":null,"ratio":null,"accent":null})"));
    }

    // Follows the dialog from ticking an extension to saving and reopening the project. Closing
    // with Cancel does not undo anything here, since settings go to the project as they are made;
    // the include lists of a tag template behave differently, as templateIncludesKeptOnOkOnly
    // shows.
    void withProject()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        ctx.AppFolder = AppFolder;
        form.Project()->NewProj();
        QString error;
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("ext"), DbFile, error), qPrintable(error));
        KXP *lib = ctx.GeneratorApp.get();
        KXPField *at = lib->Database()->Table(QStringLiteral("events"))->Fields()->Item(QStringLiteral("at"));
        // The picker flag and format 5 together let "at" pass the date and time filter. "id" and
        // "title" stay as they are, so the Fields grid must show a single row.
        at->setFldDateTimePicker(true);
        at->setFldDtFormat(5);

        bool ran = false;
        form.OnExtensionDialog = [&](TfrmExtension &Ext) {
            QTimer::singleShot(0, &Ext, [&] {
                ran = true;
                QCOMPARE(Ext.Rows().size(), 2);
                const int a = RowOf(Ext, QStringLiteral("PickerA")), b = RowOf(Ext, QStringLiteral("PickerB"));
                // Ticked twice in a row: the second call must not add the scripts again, so the
                // list still holds each of them once.
                Ext.SetRowEnabled(a, true);
                Ext.SetRowEnabled(a, true);
                QCOMPARE(lib->Project()->GlobalScripts(), QStringLiteral("js/a.js|js/shared.js"));
                // The second of the type switches the first off; the shared item stays.
                Ext.SetRowEnabled(b, true);
                QVERIFY(!lib->Project()->Extensions()->Item(QStringLiteral("PickerA"))->Enabled());
                QVERIFY(!Ext.Rows()[a].IsEnabled());
                // PickerB's scripts are merged in, with js/shared.js present once. The item
                // js/a.js remains although PickerA has just been switched off by the other one.
                // Unticking PickerB afterwards takes out both of its own items, the shared one
                // included, which leaves js/a.js alone.
                QCOMPARE(lib->Project()->GlobalScripts(), QStringLiteral("js/a.js|js/b.js|js/shared.js"));
                Ext.SetRowEnabled(b, false);
                QCOMPARE(lib->Project()->GlobalScripts(), QStringLiteral("js/a.js"));
                // PickerA is ticked again and made the current row, because the settings page
                // shows the settings of the current row.
                Ext.SetRowEnabled(a, true);
                Ext.SetCurrentRow(a);
                Ext.pcExt->setCurrentIndex(1);
                QVERIFY(Ext.dgProj->Row(QStringLiteral("step")));
                QCOMPARE(Ext.dgProj->Row(QStringLiteral("step"))->Text(), QStringLiteral("5"));
                Ext.dgProj->SetValue(Ext.dgProj->Row(QStringLiteral("step")), QStringLiteral("9"));
                // Typed in capitals, the colour is stored in small letters: the project returns
                // "#00ff00" further down.
                Ext.dgProj->SetValue(Ext.dgProj->Row(QStringLiteral("accent")), QStringLiteral("#00FF00"));
                // One table row, one field row (the picker field only).
                QTreeWidgetItemIterator tables(Ext.dgTbl);
                // Walks all items and counts the matches, so a table listed twice would be
                // noticed. Column 1 holds the type and column 0 the name; column 2 is the first
                // setting, "inline".
                int tableRows = 0;
                QTreeWidgetItem *tableRow = nullptr;
                for (; *tables; ++tables)
                    if ((*tables)->text(1) == QLatin1String("Tables") && (*tables)->text(0) == QLatin1String("events"))
                        ++tableRows, tableRow = *tables;
                QCOMPARE(tableRows, 1);
                tableRow->setCheckState(2, Qt::Checked);
                QTreeWidgetItemIterator fields(Ext.dgFld);
                // Only items with text in column 2 are field rows. Each gets the format in column
                // 3, and the collected names must be just "at".
                QStringList fieldNames;
                for (; *fields; ++fields)
                    if (!(*fields)->text(2).isEmpty()) {
                        fieldNames << (*fields)->text(2);
                        (*fields)->setData(3, Qt::EditRole, QStringLiteral("dd/MM HH:mm"));
                    }
                QCOMPARE(fieldNames, QStringList{QStringLiteral("at")});
                Ext.reject(); // Cancel keeps the settings all the same
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnExt")));
        QVERIFY(ran);
        QCOMPARE(lib->GetProjectExtensionProperty(QStringLiteral("PickerA"), QStringLiteral("step")).toLongLong(), 9);
        QCOMPARE(lib->GetProjectExtensionProperty(QStringLiteral("PickerA"), QStringLiteral("accent")).toString(), QStringLiteral("#00ff00"));
        QCOMPARE(lib->GetTableExtensionProperty(QStringLiteral("PickerA"), QStringLiteral("events"), QStringLiteral("inline")).toBool(), true);
        QCOMPARE(lib->GetFieldExtensionProperty(QStringLiteral("PickerA"), QStringLiteral("events"), QStringLiteral("at"), QStringLiteral("format")).toString(),
                 QStringLiteral("dd/MM HH:mm"));

        // The project file keeps extensions and every value.
        const QString file = Env.Dir.filePath(QStringLiteral("ext.vbx"));
        QVERIFY2(lib->SaveProject(file), qPrintable(lib->LastError));
        // Opening the saved file again makes the checks below depend on what was written to disk.
        // PickerB is expected as present but switched off, so the file keeps an extension that is
        // not enabled.
        QVERIFY2(lib->OpenProject(file, false), qPrintable(lib->LastError));
        QVERIFY(lib->Project()->Extensions()->Item(QStringLiteral("PickerA"))->Enabled());
        QVERIFY(!lib->Project()->Extensions()->Item(QStringLiteral("PickerB"))->Enabled());
        QCOMPARE(lib->GetProjectExtensionProperty(QStringLiteral("PickerA"), QStringLiteral("step")).toLongLong(), 9);
        QCOMPARE(lib->GetTableExtensionProperty(QStringLiteral("PickerA"), QStringLiteral("events"), QStringLiteral("inline")).toBool(), true);
        QCOMPARE(lib->GetFieldExtensionProperty(QStringLiteral("PickerA"), QStringLiteral("events"), QStringLiteral("at"), QStringLiteral("format")).toString(),
                 QStringLiteral("dd/MM HH:mm"));
    }

    // An edit survives a look at another page, the choice of another extension, a grid
    // that is left, and every way of closing.
    // The Enabled boxes clicked one after another: each click switches its extension
    // (and off the other of its type) while the list keeps its items, the clicked one
    // included, so the click never works on an item taken away under it.
    void enabledBoxesClicked()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        OpenTwoTables(ctx, form);
        KXP *lib = ctx.GeneratorApp.get();
        bool ran = false;
        form.OnExtensionDialog = [&](TfrmExtension &Ext) {
            QTimer::singleShot(0, &Ext, [&] {
                const auto closer = qScopeGuard([&Ext] { if (Ext.isVisible()) Ext.reject(); });
                Ext.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&Ext));
                // The two item pointers are kept across all clicks. Comparing a new lookup with
                // the old pointer shows that the list still holds the same items; a list that was
                // rebuilt could have the same texts but would give other addresses.
                QTreeWidgetItem *a = ExtensionItem(Ext, QStringLiteral("PickerA"));
                QTreeWidgetItem *b = ExtensionItem(Ext, QStringLiteral("PickerB"));
                QVERIFY(a && b);
                const auto clickBox = [&Ext](QTreeWidgetItem *Item) { ClickEnabledBox(Ext, Item); };
                QCOMPARE(a->checkState(2), Qt::Unchecked);
                clickBox(a);
                QCOMPARE(ExtensionItem(Ext, QStringLiteral("PickerA")), a);
                QCOMPARE(a->checkState(2), Qt::Checked);
                QVERIFY(lib->Project()->Extensions()->Item(QStringLiteral("PickerA"))->Enabled());
                clickBox(b);
                QCOMPARE(ExtensionItem(Ext, QStringLiteral("PickerB")), b);
                QCOMPARE(b->checkState(2), Qt::Checked);
                QCOMPARE(a->checkState(2), Qt::Unchecked);
                QVERIFY(!lib->Project()->Extensions()->Item(QStringLiteral("PickerA"))->Enabled());
                QVERIFY(lib->Project()->Extensions()->Item(QStringLiteral("PickerB"))->Enabled());
                // A click on a ticked box switches its extension off. An extension can be turned
                // off without another of its type taking its place.
                clickBox(b);
                QCOMPARE(b->checkState(2), Qt::Unchecked);
                QVERIFY(!lib->Project()->Extensions()->Item(QStringLiteral("PickerB"))->Enabled());
                ran = true;
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnExt")));
        QVERIFY(ran);
    }

    // Leaves an unfinished edit in three ways: by changing the page, by clicking into another
    // grid, and by choosing another extension and pressing OK. Enter is never pressed, so a
    // missing store on any of these paths would lose the typed text.
    void settingsKeptWhenLeft()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        OpenTwoTables(ctx, form);
        KXP *lib = ctx.GeneratorApp.get();
        const QString ext = QStringLiteral("PickerA");
        bool ran = false;
        form.OnExtensionDialog = [&](TfrmExtension &Ext) {
            QTimer::singleShot(0, &Ext, [&] {
                const auto closer = qScopeGuard([&Ext] { if (Ext.isVisible()) Ext.reject(); });
                Ext.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&Ext));
                const int a = RowOf(Ext, ext);
                Ext.SetRowEnabled(a, true);
                ClickCell(Ext.dgExt, ExtensionItem(Ext, ext), 0);
                QCOMPARE(Ext.CurrentRow(), a);
                // Step 5 -> 9, a look at General, back: 9 is shown.
                ClickTab(Ext.pcExt, 1);
                // The project has no value yet, so the default 5 from the definition is shown. The
                // change to 9 is looked up twice: in the grid after coming back and in the library
                // while the dialog is still open.
                QCOMPARE(Ext.dgProj->Row(QStringLiteral("step"))->Text(), QStringLiteral("5"));
                TypeStep(Ext, QStringLiteral("9"));
                ClickTab(Ext.pcExt, 0);
                ClickTab(Ext.pcExt, 1);
                QCOMPARE(Ext.dgProj->Row(QStringLiteral("step"))->Text(), QStringLiteral("9"));
                QCOMPARE(lib->GetProjectExtensionProperty(ext, QStringLiteral("step")).toLongLong(), 9);

                // A field cell typed into and left for the Project grid is stored then.
                ClickTab(Ext.pcSettings, 2);
                const QList<QTreeWidgetItem *> fields = GridRows(Ext.dgFld, 2);
                QCOMPARE(fields.size(), 2);
                ClickCell(Ext.dgFld, fields.first(), 3);
                // F2 opens the cell's editor, a line edit that becomes a child of the grid's
                // viewport, which is why it is looked up there and not in the grid itself.
                QTest::keyClick(Ext.dgFld, Qt::Key_F2);
                auto *line = Ext.dgFld->viewport()->findChild<QLineEdit *>();
                QVERIFY(line);
                QTest::keyClicks(line, QStringLiteral("HH:mm"));
                ClickTab(Ext.pcSettings, 0);
                // Changing the tab hides the Fields grid, and the click near the corner gives the
                // focus to the Project grid. The value is polled because the store may follow a
                // little later.
                QTest::mouseClick(Ext.dgProj->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
                QTRY_COMPARE(lib->GetFieldExtensionProperty(ext, fields.first()->text(0), fields.first()->text(2), QStringLiteral("format"))
                                 .toString(),
                             QStringLiteral("HH:mm"));

                // Step 9 -> 7, then PickerB chosen and OK: 7 is stored.
                TypeStep(Ext, QStringLiteral("7"));
                ClickTab(Ext.pcExt, 0);
                ClickCell(Ext.dgExt, ExtensionItem(Ext, QStringLiteral("PickerB")), 0);
                QCOMPARE(Ext.CurrentRow(), RowOf(Ext, QStringLiteral("PickerB")));
                ran = true;
                // OK is clicked as a button instead of calling accept(), so the last edit has to
                // survive the whole way a user takes.
                QTest::mouseClick(Ext.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnExt")));
        QVERIFY(ran);
        QCOMPARE(lib->GetProjectExtensionProperty(ext, QStringLiteral("step")).toLongLong(), 7);
    }

    // A settings cell takes what is typed into it straight away, and Enter ends that edit
    // without closing the dialog: the text is kept.
    void typingIntoCell()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        OpenTwoTables(ctx, form);
        KXP *lib = ctx.GeneratorApp.get();
        const QString ext = QStringLiteral("PickerA");
        // The results are copied into locals of the test, since the grid items belong to the
        // dialog and are not to be used after it has closed.
        bool ran = false, openAfterEnter = false;
        QString shown;
        QStringList fieldRow;
        form.OnExtensionDialog = [&](TfrmExtension &Ext) {
            QTimer::singleShot(0, &Ext, [&] {
                const auto closer = qScopeGuard([&Ext] { if (Ext.isVisible()) Ext.reject(); });
                Ext.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&Ext));
                Ext.SetRowEnabled(RowOf(Ext, ext), true);
                ClickCell(Ext.dgExt, ExtensionItem(Ext, ext), 0);
                ClickTab(Ext.pcExt, 1);
                ClickTab(Ext.pcSettings, 2);
                const QList<QTreeWidgetItem *> fields = GridRows(Ext.dgFld, 2);
                QVERIFY(!fields.isEmpty());
                fieldRow = QStringList{fields.first()->text(0), fields.first()->text(2)};
                ClickCell(Ext.dgFld, fields.first(), 3);
                // The first key opens the editor and is its first character.
                QTest::keyClicks(Ext.dgFld, QStringLiteral("d"));
                auto *line = Ext.dgFld->viewport()->findChild<QLineEdit *>();
                QVERIFY(line);
                // The first "d" has already opened the editor, and these four characters follow
                // it, which gives "dd.MM". If the opening key were lost, or replaced by the next
                // one, the cell would hold "d.MM".
                QTest::keyClicks(line, QStringLiteral("d.MM"));
                // Return is sent to the line edit. It must end only this edit and not press the
                // dialog's default button, so the visibility is recorded before OK is clicked.
                QTest::keyClick(line, Qt::Key_Return);
                openAfterEnter = Ext.isVisible();
                shown = fields.first()->data(3, Qt::EditRole).toString();
                ran = true;
                QTest::mouseClick(Ext.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnExt")));
        QVERIFY(ran);
        QVERIFY(openAfterEnter);
        QCOMPARE(shown, QStringLiteral("dd.MM"));
        QCOMPARE(lib->GetFieldExtensionProperty(ext, fieldRow.value(0), fieldRow.value(1), QStringLiteral("format")).toString(),
                 QStringLiteral("dd.MM"));
    }

    // The Table, Type and Field columns are read-only: typing or a double click there
    // opens no editor and renames no row, so the settings typed beside them reach the
    // table and field they belong to.
    void fixedColumnsReadOnly()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        OpenTwoTables(ctx, form);
        KXP *lib = ctx.GeneratorApp.get();
        const QString ext = QStringLiteral("PickerA");
        bool ran = false;
        QStringList fieldRow, tableRow, fixedBefore, fixedAfter;
        form.OnExtensionDialog = [&](TfrmExtension &Ext) {
            QTimer::singleShot(0, &Ext, [&] {
                const auto closer = qScopeGuard([&Ext] { if (Ext.isVisible()) Ext.reject(); });
                Ext.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&Ext));
                Ext.SetRowEnabled(RowOf(Ext, ext), true);
                ClickCell(Ext.dgExt, ExtensionItem(Ext, ext), 0);
                ClickTab(Ext.pcExt, 1);
                // Tries to edit each of the first Fixed columns, two in the Tables grid and three
                // in the Fields grid, by typing, by F2 and by a double click. If an editor does
                // appear, "y" and Return are sent, so that a cell that can be edited really
                // changes and the two text lists differ at the end.
                const auto tryFixed = [&](QTreeWidget *Grid, QTreeWidgetItem *Row, int Fixed) {
                    for (int c = 0; c < Fixed; ++c) {
                        fixedBefore << Row->text(c);
                        ClickCell(Grid, Row, c);
                        QTest::keyClicks(Grid, QStringLiteral("x"));
                        QTest::keyClick(Grid, Qt::Key_F2);
                        QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(Grid->indexFromItem(Row, c)).center());
                        if (auto *line = Grid->viewport()->findChild<QLineEdit *>(); line && line->isVisible()) {
                            QTest::keyClicks(line, QStringLiteral("y"));
                            QTest::keyClick(line, Qt::Key_Return);
                        }
                        fixedAfter << Row->text(c);
                    }
                };
                ClickTab(Ext.pcSettings, 1);
                const QList<QTreeWidgetItem *> tables = GridRows(Ext.dgTbl, 0);
                QVERIFY(!tables.isEmpty());
                tryFixed(Ext.dgTbl, tables.first(), 2);
                tableRow = QStringList{tables.first()->text(0)};
                ClickCell(Ext.dgTbl, tables.first(), 2);   // the inline check box
                // The click in the middle of the cell makes it the current one, and Space then
                // ticks its box.
                QTest::keyClick(Ext.dgTbl, Qt::Key_Space);

                ClickTab(Ext.pcSettings, 2);
                const QList<QTreeWidgetItem *> fields = GridRows(Ext.dgFld, 2);
                QVERIFY(!fields.isEmpty());
                tryFixed(Ext.dgFld, fields.first(), 3);
                fieldRow = QStringList{fields.first()->text(0), fields.first()->text(2)};
                ClickCell(Ext.dgFld, fields.first(), 3);
                QTest::keyClicks(Ext.dgFld, QStringLiteral("H"));
                auto *line = Ext.dgFld->viewport()->findChild<QLineEdit *>();
                QVERIFY(line);
                // The "H" before this one opened the editor and is part of the text, so the cell
                // ends as "HH".
                QTest::keyClicks(line, QStringLiteral("H"));
                QTest::keyClick(line, Qt::Key_Return);
                ran = true;
                QTest::mouseClick(Ext.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnExt")));
        QVERIFY(ran);
        QCOMPARE(fixedAfter, fixedBefore);
        QCOMPARE(fieldRow, (QStringList{QStringLiteral("events"), QStringLiteral("at")}));
        QCOMPARE(lib->GetFieldExtensionProperty(ext, QStringLiteral("events"), QStringLiteral("at"), QStringLiteral("format")).toString(),
                 QStringLiteral("HH"));
        QCOMPARE(tableRow, QStringList{QStringLiteral("events")});
        QCOMPARE(lib->GetTableExtensionProperty(ext, QStringLiteral("events"), QStringLiteral("inline")), QVariant(true));
        // Four project settings, "inline" for the two tables and the one format typed give 7. A
        // value stored under a changed table or field name would be an extra entry and raise the
        // count.
        QCOMPARE(lib->Project()->ExtensionValues()->Count(), 4 + 2 + 1); // nothing under another name
    }

    // The two apply commands copy the focused cell down its column, or the focused row
    // to every row, after a Yes; a No changes nothing.
    void applyToAll()
    {
        // Each command is tried with No first and with Yes afterwards, so it shows both that a
        // refusal leaves the other row alone and that the same call works once confirmed.
        TAppContext ctx;
        TMainForm form(&ctx);
        OpenTwoTables(ctx, form);
        KXP *lib = ctx.GeneratorApp.get();
        const QString ext = QStringLiteral("PickerA");
        bool ran = false;
        form.OnExtensionDialog = [&](TfrmExtension &Ext) {
            QTimer::singleShot(0, &Ext, [&] {
                const auto closer = qScopeGuard([&Ext] { if (Ext.isVisible()) Ext.reject(); });
                Ext.SetRowEnabled(RowOf(Ext, ext), true);
                ClickCell(Ext.dgExt, ExtensionItem(Ext, ext), 0);
                ClickTab(Ext.pcExt, 1);
                // No cell of a settings grid has been chosen yet, so there is nothing to copy and
                // both commands are off.
                QVERIFY(!Ext.CanApplyColToAll() && !Ext.CanApplyRowToAll());

                // Tables: "inline" of events ticked, applied down the column.
                ClickTab(Ext.pcSettings, 1);
                const QList<QTreeWidgetItem *> tables = GridRows(Ext.dgTbl, 0);
                QCOMPARE(tables.size(), 2);
                tables.first()->setCheckState(2, Qt::Checked);
                // Column 1 is one of the fixed columns. It holds no setting that could be copied
                // downwards, but the row it belongs to can still be applied, so only the row
                // command is on. Column 2 is a setting and turns the column command on.
                ClickCell(Ext.dgTbl, tables.first(), 1);
                QVERIFY(!Ext.CanApplyColToAll());
                QVERIFY(Ext.CanApplyRowToAll());
                ClickCell(Ext.dgTbl, tables.first(), 2);
                QVERIFY(Ext.CanApplyColToAll());
                Env.Dialogs.Clear();
                // The answer is put in place before the command runs, because the question comes
                // up inside the call and the call waits for it.
                Env.Dialogs.Answer(mrNo);
                Ext.ApplyColToAll();
                QCOMPARE(Env.Dialogs.Messages.size(), 1);
                QCOMPARE(tables.last()->checkState(2), Qt::Unchecked);
                Env.Dialogs.Answer(mrYes);
                Ext.ApplyColToAll();
                QCOMPARE(tables.last()->checkState(2), Qt::Checked);
                // Copying must not move the focus. Otherwise the next apply would start from
                // another cell than the one the user sees selected.
                QCOMPARE(Ext.dgTbl->currentItem(), tables.first());
                QCOMPARE(Ext.dgTbl->currentColumn(), 2);

                // Fields: the row of "at" given to "due".
                ClickTab(Ext.pcSettings, 2);
                const QList<QTreeWidgetItem *> fields = GridRows(Ext.dgFld, 2);
                QCOMPARE(fields.size(), 2);
                // Only "at" has a format, so "due" can get "yyyy" from the row command alone. The
                // focus is on the fixed Field column, where the row command is available and the
                // column command is not.
                fields.first()->setData(3, Qt::EditRole, QStringLiteral("yyyy"));
                ClickCell(Ext.dgFld, fields.first(), 2);
                QVERIFY(!Ext.CanApplyColToAll());
                Env.Dialogs.Answer(mrNo);
                Ext.ApplyRowToAll();
                QCOMPARE(fields.last()->data(3, Qt::EditRole).toString(), QString());
                Env.Dialogs.Answer(mrYes);
                Ext.ApplyRowToAll();
                QCOMPARE(fields.last()->data(3, Qt::EditRole).toString(), QStringLiteral("yyyy"));
                ran = true;
                Ext.accept();
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnExt")));
        QVERIFY(ran);
        // Both tables have the tick in the project after the dialog has closed, although only the
        // box of "events" was set directly.
        for (const QString &t : {QStringLiteral("events"), QStringLiteral("tasks")})
            QCOMPARE(lib->GetTableExtensionProperty(ext, t, QStringLiteral("inline")).toBool(), true);
        QCOMPARE(lib->GetFieldExtensionProperty(ext, QStringLiteral("tasks"), QStringLiteral("due"), QStringLiteral("format")).toString(),
                 QStringLiteral("yyyy"));
    }

    // The Tables grid edits each setting with the property grid's editor of its type,
    // its columns in bands by category; a grid of one band shows no band row.
    void gridEditorsAndBands()
    {
        // With one table and four settings of different types, the columns are "mode" 2, "tint" 3,
        // "size" 4 and "face" 5. The bands are checked first, then each editor is opened in turn
        // on the row "events".
        TAppContext ctx;
        TMainForm form(&ctx);
        OpenWithExtension(ctx, form, QStringLiteral("styled"), QStringLiteral("s.xml"), Styled, DbFile);
        KXP *lib = ctx.GeneratorApp.get();
        bool ran = false;
        form.OnExtensionDialog = [&](TfrmExtension &Ext) {
            QTimer::singleShot(0, &Ext, [&] {
                ran = true;
                const int row = RowOf(Ext, QStringLiteral("Styled"));
                QVERIFY(row >= 0);
                Ext.SetRowEnabled(row, true);
                Ext.SetCurrentRow(row);
                Ext.pcExt->setCurrentIndex(1);
                Ext.pcSettings->setCurrentWidget(Ext.dgTbl);
                QTreeWidget *g = Ext.dgTbl;
                QCOMPARE(g->property("ReadOnlyLook").toBool(), false);
                // Bands: "General" (the fixed columns, "mode", "face"), then "Look".
                auto *header = qobject_cast<TBandHeader *>(g->header());
                QVERIFY(header);
                QVERIFY(header->BandsShown());
                QCOMPARE(header->Bands().size(), 2);
                QCOMPARE(header->Bands().at(0).Caption, QStringLiteral("General"));
                QCOMPARE(header->Bands().at(0).Columns, (QList<int>{0, 1, 2, 5}));
                QCOMPARE(header->Bands().at(1).Caption, QStringLiteral("Look"));
                // Grouping by band changes only what the user sees: "face" is shown before "tint",
                // yet keeps its logical column 5. Reading and writing cells below goes on using
                // logical numbers.
                QVERIFY(header->visualIndex(5) < header->visualIndex(3));
                QVERIFY(!header->BandRect(1).isEmpty());
                // The header with bands has to be taller than a plain one, because the captions
                // take a row of their own. The Fields grid has a single band and therefore shows
                // no such row.
                QVERIFY(header->sizeHint().height() > QHeaderView(Qt::Horizontal).sizeHint().height());
                QVERIFY(!qobject_cast<TBandHeader *>(Ext.dgFld->header())->BandsShown());

                QTreeWidgetItem *events = nullptr;
                for (QTreeWidgetItemIterator it(g); *it; ++it)
                    if ((*it)->text(0) == QLatin1String("events"))
                        events = *it;
                QVERIFY(events);
                const auto edit = [&](int Column) {
                    // A Return in the last editor has queued its close: let it run while
                    // that editor still exists, then drop the closed editors.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
                    g->setCurrentItem(events, Column);
                    // The lookups below take the first matching child of the viewport. An old
                    // combo box still waiting to be deleted could be found in place of the new
                    // editor, so pending deletions are carried out before the next editor opens.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    g->editItem(events, Column);
                };
                // An option list that takes typing.
                edit(2);
                auto *combo = g->viewport()->findChild<QComboBox *>();
                QVERIFY(combo);
                QVERIFY(combo->isEditable());
                QCOMPARE(combo->count(), 2);
                // The options are only "a" and "b", but "c" is accepted because the list can be
                // typed into. The cell holds the text at once, before any Enter.
                QTest::keyClicks(combo->lineEdit(), QStringLiteral("c"));
                QCOMPARE(events->data(2, Qt::EditRole).toString(), QStringLiteral("c"));
                // A bounded spin box; Delete clears it.
                edit(4);
                auto *spin = g->viewport()->findChild<QSpinBox *>();
                QVERIFY(spin);
                QCOMPARE(spin->minimum(), 2);
                QCOMPARE(spin->maximum(), 8);
                spin->setValue(6);
                QCOMPARE(events->data(4, Qt::EditRole).toInt(), 6);
                // Clearing leaves the cell empty. It does not fall back to the lower bound 2, so a
                // number setting can be unset again.
                QTest::keyClick(spin, Qt::Key_Delete);
                QCOMPARE(events->data(4, Qt::EditRole).toString(), QString());
                // A colour with the named colours.
                edit(3);
                auto *colours = g->viewport()->findChild<QComboBox *>(QStringLiteral("PropColorList"));
                QVERIFY(colours);
                const int red = colours->findText(QStringLiteral("red"));
                colours->setCurrentIndex(red);
                // setCurrentIndex() does not emit activated(), which Qt sends only for a choice
                // made by the user, so the signal is emitted by hand. The colour chosen by the
                // name "red" is stored as "#ff0000".
                emit colours->activated(red);
                QCOMPARE(events->data(3, Qt::EditRole).toString(), QStringLiteral("#ff0000"));
                // Return queues the closing of this editor. The next call of edit() lets that run
                // first and then removes the editor before it opens the font list.
                QTest::keyClick(colours->lineEdit(), Qt::Key_Return);
                // A font list.
                edit(5);
                QVERIFY(g->viewport()->findChild<QFontComboBox *>());
                Ext.reject();
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnExt")));
        QVERIFY(ran);
        // Read after reject(): the values were stored during editing, so Cancel does not take them
        // back.
        QCOMPARE(lib->GetTableExtensionProperty(QStringLiteral("Styled"), QStringLiteral("events"), QStringLiteral("mode")).toString(),
                 QStringLiteral("c"));
        QCOMPARE(lib->GetTableExtensionProperty(QStringLiteral("Styled"), QStringLiteral("events"), QStringLiteral("tint")).toString(),
                 QStringLiteral("#ff0000"));

    }


    // The Tables grid of an extension whose decimal setting has bounds: a number beyond
    // them typed into its cell is not taken, one within them is; "Apply to all", asked
    // in the program's real box and answered by a click on Yes, gives it to every table.
    void decimalBoundsAndApplyToAllWithARealBox()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        OpenWithExtension(ctx, form, QStringLiteral("bounded"), QStringLiteral("bd.xml"), Bounded, TwoTablesFile);
        KXP *lib = ctx.GeneratorApp.get();
        bool ran = false;
        // The texts and the clicked button are copied here, since the object that records the real
        // boxes lives only inside the lambda.
        QString refused;
        QStringList texts, clicked;
        form.OnExtensionDialog = [&](TfrmExtension &Ext) {
            QTimer::singleShot(0, &Ext, [&] {
                const auto closer = qScopeGuard([&Ext] { if (Ext.isVisible()) Ext.reject(); });
                Ext.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&Ext));
                const int row = RowOf(Ext, QStringLiteral("Bounded"));
                QVERIFY(row >= 0);
                Ext.SetRowEnabled(row, true);
                Ext.SetCurrentRow(row);
                Ext.pcExt->setCurrentIndex(1);
                Ext.pcSettings->setCurrentWidget(Ext.dgTbl);
                QTreeWidget *g = Ext.dgTbl;
                const QList<QTreeWidgetItem *> tables = GridRows(g, 0);
                QCOMPARE(tables.size(), 2);
                // The column is found by its heading, so the test does not depend on how many
                // fixed columns come before it.
                int column = -1;
                for (int c = 0; c < g->columnCount(); ++c)
                    if (g->headerItem()->text(c) == QLatin1String("radius"))
                        column = c;
                QVERIFY(column >= 0);
                // Closes and removes an earlier editor, then opens the cell and types over its
                // content. With Enter false the editor stays open, which leaves the text typed but
                // not yet confirmed.
                const auto type = [&](const QString &Text, bool Enter) {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
                    ClickCell(g, tables.first(), column);
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    g->editItem(tables.first(), column);
                    QLineEdit *line = nullptr;
                    // The editor may appear a little later, so the lookup is repeated until a
                    // visible line edit is there. The pointer is assigned inside the condition and
                    // used after it.
                    QTRY_VERIFY((line = g->viewport()->findChild<QLineEdit *>()) && line->isVisible());
                    line->setFocus();
                    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(line, Text);
                    if (Enter)
                        QTest::keyClick(line, Qt::Key_Return);
                };
                type(QStringLiteral("7.5"), true);
                refused = tables.first()->data(column, Qt::EditRole).toString();
                // Typed, the cell still open: the menu's "Apply to all".
                type(QStringLiteral("1.5"), false);
                // While this object lives, questions appear as real boxes and its own Dialogs
                // member answers and records them. The answer therefore goes to boxes and not to
                // Env.
                TRealModalBoxes boxes;
                boxes.Dialogs.Answer(mrYes);
                // The command has to be available while the cell is still being edited, and it
                // must use the 1.5 from the open editor, not the value the cell had before.
                QVERIFY(Ext.CanApplyColToAll());
                Ext.ApplyColToAll();
                texts = boxes.Dialogs.Texts();
                clicked = boxes.Dialogs.Clicked;
                QCOMPARE(tables.last()->data(column, Qt::EditRole).toString(), QStringLiteral("1.5"));
                ran = true;
                QTest::qWait(20);
                QTest::mouseClick(Ext.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnExt")));
        QVERIFY(ran);
        QVERIFY2(refused.toDouble() <= 2, qPrintable(refused));
        QCOMPARE(texts.size(), 1);
        QCOMPARE(clicked, QStringList{QStringLiteral("mbYes")});
        for (const QString &t : {QStringLiteral("events"), QStringLiteral("tasks")})
            QCOMPARE(lib->GetTableExtensionProperty(QStringLiteral("Bounded"), t, QStringLiteral("radius")).toString(), QStringLiteral("1.5"));
    }

    // Without a project the Tables grid holds one read-only "(All)" row and looks read-only.
    void gridsWithoutProjectLookReadOnly()
    {
        // No project is set on ctx, and the form is built directly instead of through the main
        // window. That is why the test calls LoadExtensions() itself before a row can be chosen.
        const QString app = Env.Dir.filePath(QStringLiteral("styled")) + QLatin1Char('/');
        QVERIFY(WriteFile(app + QStringLiteral("extensions/s.xml"), QString::fromUtf8(Styled)));
        TAppContext ctx;
        ctx.AppFolder = app;
        TfrmExtension form(ctx);
        form.LoadExtensions();
        form.SetCurrentRow(RowOf(form, QStringLiteral("Styled")));
        form.pcExt->setCurrentIndex(1);
        QCOMPARE(form.dgTbl->topLevelItemCount(), 1);
        QCOMPARE(form.dgTbl->topLevelItem(0)->text(0), QStringLiteral("(All)"));
        QCOMPARE(form.dgTbl->property("ReadOnlyLook").toBool(), true);
        // The background of the cells has the colour of a button, so the grid looks as fixed as it
        // is. The row's flags are checked apart from that, since colour alone would not keep an
        // editor from opening.
        QCOMPARE(form.dgTbl->palette().color(QPalette::Base), form.dgTbl->palette().color(QPalette::Button));
        QVERIFY(!(form.dgTbl->topLevelItem(0)->flags() & Qt::ItemIsEditable));
    }

    // Without a project the settings store keeps the default of each type.
    void withoutProject()
    {
        // Uses a settings file of its own, so values that other tests stored cannot be taken for
        // the result. This must happen before the form is used.
        Env.ResetSettings(QStringLiteral("noproject.ini"));
        TAppContext ctx;
        ctx.AppFolder = AppFolder;
        TfrmExtension form(ctx);
        form.LoadExtensions();
        const int a = RowOf(form, QStringLiteral("PickerA")), b = RowOf(form, QStringLiteral("PickerB"));
        form.SetRowEnabled(a, true);
        TSettingsStore &s = TSettingsStore::Instance();
        // The section is "Extensions/" followed by the type, and the type "Date/Time Picker" has a
        // slash of its own. Each type has one section, so it can hold only one default.
        const QString section = QStringLiteral("Extensions/Date/Time Picker");
        QCOMPARE(s.ReadString(section, QStringLiteral("Name")), QStringLiteral("PickerA"));
        QCOMPARE(s.ReadString(section, QStringLiteral("Template")), QStringLiteral("a.zip"));
        QCOMPARE(s.ReadString(section, QStringLiteral("XmlFile")), QStringLiteral("a.xml"));
        // PickerB shares the section but is not the default. Unticking it must leave the entry of
        // PickerA alone; only unticking PickerA clears the name.
        form.SetRowEnabled(b, false);
        QCOMPARE(s.ReadString(section, QStringLiteral("Name")), QStringLiteral("PickerA"));
        form.SetRowEnabled(a, false);
        QVERIFY(s.ReadString(section, QStringLiteral("Name")).isEmpty());
        QVERIFY(form.windowTitle().startsWith(QLatin1String("Extensions [Default]")));
    }

    // A Boolean project setting is a plain check box: a click on the unticked box
    // ticks it, the next one unticks it, whether the setting has a default or not,
    // and the project keeps what the box shows.
    void booleanProjectSetting()
    {
        const QString app = Env.Dir.filePath(QStringLiteral("flags")) + QLatin1Char('/');
        QVERIFY(WriteFile(app + QStringLiteral("extensions/f.xml"), QString::fromUtf8(Flags)));
        TAppContext ctx;
        TMainForm form(&ctx);
        OpenTwoTables(ctx, form);
        // Replaces the shared folder that OpenTwoTables has just assigned, so the dialog lists the
        // Flags definition.
        ctx.AppFolder = app;
        KXP *lib = ctx.GeneratorApp.get();
        bool ran = false;
        form.OnExtensionDialog = [&](TfrmExtension &Ext) {
            QTimer::singleShot(0, &Ext, [&] {
                const auto closer = qScopeGuard([&Ext] { if (Ext.isVisible()) Ext.reject(); });
                Ext.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&Ext));
                Ext.SetRowEnabled(RowOf(Ext, QStringLiteral("Flags")), true);
                ClickCell(Ext.dgExt, ExtensionItem(Ext, QStringLiteral("Flags")), 0);
                QCOMPARE(Ext.CurrentRow(), RowOf(Ext, QStringLiteral("Flags")));
                ClickTab(Ext.pcExt, 1);
                const auto click = [&Ext](TPropRow *Row) {
                    // Column 1 of the property grid holds the value. The box is at its left edge,
                    // so the click goes 10 pixels in and not to the middle.
                    const QRect cell = Ext.dgProj->visualRect(Ext.dgProj->Model()->IndexOf(Row, 1));
                    QTest::mouseClick(Ext.dgProj->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
                };
                for (const QString &name : {QStringLiteral("useCurrent"), QStringLiteral("strict")}) {
                    TPropRow *row = Ext.dgProj->Row(name);
                    QVERIFY(row);
                    QVERIFY(!row->Checked());
                    click(row);
                    QVERIFY2(row->Checked(), qPrintable(name));
                    QCOMPARE(row->Text(), QStringLiteral("True"));
                }
                // "strict" was ticked in the loop and is now clicked a second time. Its text
                // becomes "False" and not empty, although the setting has no default.
                click(Ext.dgProj->Row(QStringLiteral("strict")));
                QCOMPARE(Ext.dgProj->Row(QStringLiteral("strict"))->Text(), QStringLiteral("False"));
                ran = true;
                Ext.accept();
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnExt")));
        QVERIFY(ran);
        QCOMPARE(lib->GetProjectExtensionProperty(QStringLiteral("Flags"), QStringLiteral("useCurrent")).toBool(), true);
        const QVariant strict = lib->GetProjectExtensionProperty(QStringLiteral("Flags"), QStringLiteral("strict"));
        // toBool() also gives false for an invalid value, so the test first makes sure that
        // something is stored. A cleared box must leave a real false, which differs from a setting
        // nobody has touched.
        QVERIFY(strict.isValid());
        QCOMPARE(strict.toBool(), false);
    }

    // Boolean settings without a default that nobody ticks or clears stay empty in the
    // project through OK, also when the dialog is opened and closed with OK again; the
    // one box clicked holds its value.
    void untouchedBooleansStayEmpty()
    {
        // An unticked box looks the same for "false" and for "never set", so the grids alone
        // cannot show the difference. The library is asked with isValid() after each closing.
        TAppContext ctx;
        TMainForm form(&ctx);
        OpenWithExtension(ctx, form, QStringLiteral("switches"), QStringLiteral("s.xml"), Switches, TwoTablesFile);
        KXP *lib = ctx.GeneratorApp.get();
        const QString ext = QStringLiteral("Switches");
        // Does the same as ClickEnabledBox for any grid and column, and scrolls to the row first.
        const auto clickBox = [](QTreeWidget *Grid, QTreeWidgetItem *Item, int Column) {
            Grid->scrollToItem(Item);
            const QRect cell = Grid->visualRect(Grid->indexFromItem(Item, Column));
            const int box = Grid->style()->pixelMetric(QStyle::PM_IndicatorWidth);
            QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 4 + box / 2, cell.center().y()));
        };
        const auto ok = [](TfrmExtension &Ext) {
            QTest::mouseClick(Ext.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        };
        // The Advanced page of Switches, each of its grids looked at.
        const auto lookAtSettings = [this, &ext](TfrmExtension &Ext) {
            // Chooses the extension, checks that no box of the project or the fields is ticked,
            // and ends on the Tables grid. The caller relies on that last step, because it clicks
            // in the Tables grid next.
            ClickCell(Ext.dgExt, ExtensionItem(Ext, ext), 0);
            QCOMPARE(Ext.CurrentRow(), RowOf(Ext, ext));
            ClickTab(Ext.pcExt, 1);
            QVERIFY(!Ext.dgProj->Row(QStringLiteral("strict"))->Checked());
            ClickTab(Ext.pcSettings, 2);
            for (QTreeWidgetItem *row : GridRows(Ext.dgFld, 2))
                QCOMPARE(row->checkState(3), Qt::Unchecked);
            ClickTab(Ext.pcSettings, 1);
        };
        const auto fields = [&] {
            QList<QVariant> out;
            // Asks for all four fields of both tables. "Switches" is no picker type, so the id
            // columns are listed too and must stay empty like the others.
            for (const auto &[table, field] : {std::pair{"events", "id"}, {"events", "at"}, {"tasks", "id"}, {"tasks", "due"}})
                out << lib->GetFieldExtensionProperty(ext, QString::fromLatin1(table), QString::fromLatin1(field), QStringLiteral("shown"));
            return out;
        };
        // InExtensionDialog only reports that its body was started. This flag is set at the end of
        // the body, so a check that failed halfway cannot go unnoticed.
        bool ran = false;
        InExtensionDialog(form, [&](TfrmExtension &Ext) {
            ClickEnabledBox(Ext, ExtensionItem(Ext, ext));
            QVERIFY(lib->Project()->Extensions()->Item(ext)->Enabled());
            lookAtSettings(Ext);
            const QList<QTreeWidgetItem *> tables = GridRows(Ext.dgTbl, 0);
            QCOMPARE(tables.size(), 2);
            for (QTreeWidgetItem *row : tables)
                QCOMPARE(row->checkState(2), Qt::Unchecked);
            // Picks the row by name, since the order of the two tables in the grid is not taken
            // for granted.
            QTreeWidgetItem *tasks = tables.first()->text(0) == QLatin1String("tasks") ? tables.first() : tables.last();
            clickBox(Ext.dgTbl, tasks, 2);
            QCOMPARE(tasks->checkState(2), Qt::Checked);
            ran = true;
            ok(Ext);
        });
        QVERIFY(ran);
        // Run after each of the two dialogs. Only "wrap" of "tasks" may hold a value, and it must
        // be a real true; the project setting, the other table and all fields must have nothing
        // stored.
        const auto check = [&] {
            QVERIFY(!lib->GetProjectExtensionProperty(ext, QStringLiteral("strict")).isValid());
            QVERIFY(!lib->GetTableExtensionProperty(ext, QStringLiteral("events"), QStringLiteral("wrap")).isValid());
            QCOMPARE(lib->GetTableExtensionProperty(ext, QStringLiteral("tasks"), QStringLiteral("wrap")), QVariant(true));
            for (const QVariant &v : fields())
                QVERIFY(!v.isValid());
        };
        check();

        // Opened again and closed with OK, nothing touched: the same.
        ran = false;
        InExtensionDialog(form, [&](TfrmExtension &Ext) {
            lookAtSettings(Ext);
            ran = true;
            ok(Ext);
        });
        QVERIFY(ran);
        check();
        lib->SetModified(false);
    }

    // Template mode: the incoming settings choose and tick their definition and
    // fill the settings; OK hands back the new text.
    void templateMode()
    {
        // The caption and the settings are set before Execute(), and so is the timer, because
        // Execute() returns only after the dialog has closed. The timer then finds the definition
        // already chosen and ticked.
        TAppContext ctx;
        ctx.AppFolder = AppFolder;
        TfrmExtension form(ctx);
        form.SetCaption(QStringLiteral("custom view tag"));
        form.SetSettings(QStringLiteral(R"({"id":"pa","name":"PickerA","step":33,"theme":"dark"})"));
        form.CurrentTableFields = [] { return QStringList{QStringLiteral("id"), QStringLiteral("title")}; };
        QTimer::singleShot(0, &form, [&] {
            QCOMPARE(form.CurrentRow(), 0);
            QVERIFY(form.Rows()[0].IsEnabled());
            form.pcExt->setCurrentIndex(1);
            QCOMPARE(form.dgProj->Row(QStringLiteral("step"))->Text(), QStringLiteral("33"));
            form.accept();
        });
        QVERIFY(form.Execute());
        // The result is parsed and checked by name, so this test does not depend on the order of
        // the settings.
        const QJsonObject o = QJsonDocument::fromJson(form.Settings().toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("step")).toInt(), 33);
        QCOMPARE(o.value(QStringLiteral("theme")).toString(), QStringLiteral("dark"));
        QCOMPARE(o.value(QStringLiteral("name")).toString(), QStringLiteral("PickerA"));
    }

    // A tag template opened again and closed with OK at once, its settings page never
    // turned to, keeps the settings it came with; those it lacked take their defaults.
    void templateSettingsKeptWithoutSettingsPage()
    {
        TAppContext ctx;
        ctx.AppFolder = AppFolder;
        TfrmExtension form(ctx);
        form.SetCaption(ExtensionText::CustomViewTag);
        form.SetSettings(QStringLiteral(R"({"id":"pa","name":"PickerA","step":33,"theme":"dark","accent":"#00ff00"})"));
        QTimer::singleShot(0, &form, [&] {
            // Page 0 is still in front when OK is clicked, so the settings page was never shown.
            // The values must come from the incoming text all the same; "ratio" is missing there
            // and takes its default 1.5.
            QCOMPARE(form.pcExt->currentIndex(), 0);
            auto *buttons = form.findChild<QDialogButtonBox *>();
            QVERIFY(buttons);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QVERIFY(form.Execute());
        const QJsonObject o = QJsonDocument::fromJson(form.Settings().toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("id")).toString(), QStringLiteral("pa"));
        QCOMPARE(o.value(QStringLiteral("name")).toString(), QStringLiteral("PickerA"));
        QCOMPARE(o.value(QStringLiteral("step")).toInt(), 33);
        QCOMPARE(o.value(QStringLiteral("theme")).toString(), QStringLiteral("dark"));
        QCOMPARE(o.value(QStringLiteral("accent")).toString(), QStringLiteral("#00ff00"));
        QCOMPARE(o.value(QStringLiteral("ratio")).toDouble(), 1.5);
    }

    // A tag template's settings typed on its page stay with the dialog while the user
    // looks at or ticks other templates; a setting the field holds empty stays empty.
    void templateSettingsKeptWhileOtherRowsChosen()
    {
        TAppContext ctx;
        ctx.AppFolder = Env.Dir.filePath(QStringLiteral("tags")) + QLatin1Char('/');
        // Both definitions have the type "Edit Tag", so ticking one unticks the other. Counter has
        // a default for each of its settings, which makes it visible whether a null or a missing
        // value is replaced by it.
        QVERIFY(WriteFile(ctx.AppFolder + QStringLiteral("customedittags/counter.xml"),
                          QStringLiteral(R"(<qv-extension id="cc" name="Counter" type="Edit Tag"><Project>)"
                                         R"(<Attribute name="max" type="Integer" min="1" max="4000" default="255"/>)"
                                         R"(<Attribute name="color" type="Color" default="#6c757d"/>)"
                                         R"(<Attribute name="text" default="left"/></Project></qv-extension>)")));
        QVERIFY(WriteFile(ctx.AppFolder + QStringLiteral("customedittags/stars.xml"),
                          QStringLiteral(R"(<qv-extension id="st" name="Stars" type="Edit Tag"><Project>)"
                                         R"(<Attribute name="stars" type="Integer" default="5"/></Project></qv-extension>)")));
        // The field panels open it on an open project, whose settings grid is editable.
        ctx.GeneratorApp = std::make_unique<KXP>();
        ctx.GeneratorApp->SetConfigFolder(Env.Dir.filePath(QStringLiteral("tagsconfig")));
        QVERIFY(ctx.GeneratorApp->NewProject(QStringLiteral("tags")));
        TfrmExtension form(ctx);
        form.SetCaption(ExtensionText::CustomEditTag);
        // Contains three different cases: "max" has a value, "color" is null and has to stay so
        // despite its default, and "text" is missing and takes "left". "stars" belongs to the
        // other definition; it is kept for that one and must not appear in Counter's result.
        form.SetSettings(QStringLiteral(R"({"id":"cc","name":"Counter","max":50,"color":null,"stars":7})"));
        // Takes items at any level, because the tag templates are listed without a parent and
        // ExtensionItem would find none of them.
        const auto item = [&form](const QString &Name) -> QTreeWidgetItem * {
            for (QTreeWidgetItemIterator it(form.dgExt); *it; ++it)
                if ((*it)->text(0) == Name)
                    return *it;
            return nullptr;
        };
        const auto clickBox = [&form](QTreeWidgetItem *Item) {
            const QRect cell = form.dgExt->visualRect(form.dgExt->indexFromItem(Item, 2));
            const int box = form.dgExt->style()->pixelMetric(QStyle::PM_IndicatorWidth);
            QTest::mouseClick(form.dgExt->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 4 + box / 2, cell.center().y()));
        };
        bool ran = false;
        QTimer::singleShot(0, &form, [&] {
            const auto closer = qScopeGuard([&form] { if (form.isVisible()) form.reject(); });
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QTreeWidgetItem *counter = item(QStringLiteral("Counter"));
            QTreeWidgetItem *stars = item(QStringLiteral("Stars"));
            QVERIFY(counter && stars);
            QCOMPARE(form.dgExt->currentItem(), counter);
            ClickTab(form.pcExt, 1);
            QVERIFY(form.dgProj->Row(QStringLiteral("color"))->IsNull());
            QCOMPARE(form.dgProj->Row(QStringLiteral("max"))->Text(), QStringLiteral("50"));
            TPropRow *max = form.dgProj->Row(QStringLiteral("max"));
            form.dgProj->setFocus();
            form.dgProj->EditRow(max);
            QWidget *editor = form.dgProj->OpenEditor();
            QVERIFY(editor);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            // 80 replaces the selected 50. There is no Enter, so the change of the tab that
            // follows has to store it.
            QTest::keyClicks(editor, QStringLiteral("80"));
            // Back to the list: Stars ticked (Counter goes off), then Counter again.
            ClickTab(form.pcExt, 0);
            clickBox(stars);
            QCOMPARE(stars->checkState(2), Qt::Checked);
            QCOMPARE(counter->checkState(2), Qt::Unchecked);
            // Stars still starts with the value the field's settings gave it.
            ClickTab(form.pcExt, 1);
            // The 7 comes from the incoming text, where the default would be 5. Stars was not the
            // chosen definition at the start, so the dialog must have kept the value until it was
            // needed.
            QCOMPARE(form.dgProj->Row(QStringLiteral("stars"))->Text(), QStringLiteral("7"));
            ClickTab(form.pcExt, 0);
            clickBox(counter);
            QCOMPARE(counter->checkState(2), Qt::Checked);
            QCOMPARE(form.dgExt->currentItem(), counter);
            ClickTab(form.pcExt, 1);
            // Counter was unticked and ticked again in between. Its typed 80 has to win over both
            // the incoming 50 and the default 255, and the colour must still be null.
            QCOMPARE(form.dgProj->Row(QStringLiteral("max"))->Text(), QStringLiteral("80"));
            QVERIFY(form.dgProj->Row(QStringLiteral("color"))->IsNull());
            // A look at the other row's notes, back, and OK.
            ClickTab(form.pcExt, 0);
            // A click on the name only chooses a row and leaves the boxes alone. Counter is chosen
            // again before OK, so its settings are the ones handed back.
            ClickCell(form.dgExt, stars, 0);
            ClickCell(form.dgExt, counter, 0);
            QCOMPARE(form.dgExt->currentItem(), counter);
            ran = true;
            QTest::mouseClick(form.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QVERIFY(form.Execute());
        QVERIFY(ran);
        // "id", "name", then the settings in the definition's order.
        QCOMPARE(form.Settings(), QStringLiteral(R"({"id":"cc","name":"Counter","max":80,"color":null,"text":"left"})"));
    }

    // A tag template ticked in the dialog adds its includes to the project's lists; OK
    // keeps them, Cancel gives the lists back as they were before the dialog opened.
    void templateIncludesKeptOnOkOnly_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("scripts");
        QTest::addColumn<QString>("stylesheets");
        // The project starts with js/app.js and no stylesheet. OK adds one item to each list;
        // Cancel must end with exactly the starting lists.
        QTest::newRow("ok") << true << QStringLiteral("js/app.js|js/stars.js") << QStringLiteral("css/stars.css");
        QTest::newRow("cancel") << false << QStringLiteral("js/app.js") << QString();
    }
    void templateIncludesKeptOnOkOnly()
    {
        QFETCH(bool, ok);
        QFETCH(QString, scripts);
        QFETCH(QString, stylesheets);
        TAppContext ctx;
        ctx.AppFolder = Env.Dir.filePath(QStringLiteral("includes")) + QLatin1Char('/');
        QVERIFY(WriteFile(ctx.AppFolder + QStringLiteral("customedittags/stars.xml"),
                          QStringLiteral(R"(<qv-extension id="st" name="Stars" type="Edit Tag"><script>js/stars.js</script>)"
                                         R"(<stylesheet>css/stars.css</stylesheet><Project>)"
                                         R"(<Attribute name="stars" type="Integer" default="5"/></Project></qv-extension>)")));
        ctx.GeneratorApp = std::make_unique<KXP>();
        ctx.GeneratorApp->SetConfigFolder(Env.Dir.filePath(QStringLiteral("includesconfig")));
        QVERIFY(ctx.GeneratorApp->NewProject(QStringLiteral("includes")));
        KXPProject *project = ctx.GeneratorApp->Project();
        // A script that was there before the dialog shows whether Cancel restores the old list or
        // merely empties it.
        project->setGlobalScripts(QStringLiteral("js/app.js"));
        TfrmExtension form(ctx);
        form.SetCaption(ExtensionText::CustomEditTag);
        bool ran = false;
        QTimer::singleShot(0, &form, [&] {
            const auto closer = qScopeGuard([&form] { if (form.isVisible()) form.reject(); });
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            // Only one definition is in the folder, and template rows stand at the top level, so
            // the first item has to be Stars.
            QTreeWidgetItem *stars = form.dgExt->topLevelItem(0);
            QVERIFY(stars && stars->text(0) == QLatin1String("Stars"));
            const QRect cell = form.dgExt->visualRect(form.dgExt->indexFromItem(stars, 2));
            const int box = form.dgExt->style()->pixelMetric(QStyle::PM_IndicatorWidth);
            QTest::mouseClick(form.dgExt->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 4 + box / 2, cell.center().y()));
            QCOMPARE(stars->checkState(2), Qt::Checked);
            // The tick changes the project's list at once, while the dialog is still open. Cancel
            // therefore has something to undo, and the test makes sure of that before it presses a
            // button.
            QCOMPARE(project->GlobalScripts(), QStringLiteral("js/app.js|js/stars.js"));
            ran = true;
            auto *buttons = form.findChild<QDialogButtonBox *>();
            QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        // Execute() reports true for OK and false for Cancel. The lists are compared after it has
        // returned, since that is when a cancelled change must be gone.
        QCOMPARE(form.Execute(), ok);
        QVERIFY(ran);
        QCOMPARE(project->GlobalScripts(), scripts);
        QCOMPARE(project->GlobalStylesheets(), stylesheets);
    }

    // A setting the incoming text holds as null stays empty when the dialog is closed at once.
    void templateNullSettingStaysEmpty()
    {
        TAppContext ctx;
        ctx.AppFolder = AppFolder;
        TfrmExtension form(ctx);
        form.SetCaption(ExtensionText::CustomViewTag);
        // A null and a missing setting are treated differently: "accent" and "step" are null and
        // stay null, while "theme" is not there at all and takes its default "light".
        form.SetSettings(QStringLiteral(R"({"id":"pa","name":"PickerA","accent":null,"step":null})"));
        QTimer::singleShot(0, &form, [&form] { form.accept(); });
        QVERIFY(form.Execute());
        const QJsonObject o = QJsonDocument::fromJson(form.Settings().toUtf8()).object();
        // QJsonObject::value() gives an undefined value for a missing key, and isNull() is false
        // for that. The check therefore also proves that the key is written with a null.
        QVERIFY(o.value(QStringLiteral("accent")).isNull());
        QVERIFY(o.value(QStringLiteral("step")).isNull());
        QCOMPARE(o.value(QStringLiteral("theme")).toString(), QStringLiteral("light"));
    }

    // A FIELD setting of a tag template chooses among the current table's fields.
    void fieldSetting()
    {
        TAppContext ctx;
        ctx.AppFolder = AppFolder;
        TfrmExtension form(ctx);
        form.SetCaption(ExtensionText::CustomEditTag);
        // There is no name in the incoming text. The id alone finds the definition, and the result
        // has the name "F" added to it.
        form.SetSettings(QStringLiteral(R"({"id":"f","target":"title"})"));
        // The dialog gets the field names through this callback. It is set before Execute(), so
        // the names are available when the settings page builds its rows.
        form.CurrentTableFields = [] { return QStringList{QStringLiteral("id"), QStringLiteral("title")}; };
        QTimer::singleShot(0, &form, [&] {
            form.pcExt->setCurrentIndex(1);
            const TPropRow *row = form.dgProj->Row(QStringLiteral("target"));
            QVERIFY(row);
            // The type "Field" turns the row into a list whose entries are the names from the
            // callback, in the same order. The stored "title" is one of them and is shown as the
            // current text.
            QCOMPARE(row->Editor, TPropEditor::Combo);
            QCOMPARE(row->Items, (QStringList{QStringLiteral("id"), QStringLiteral("title")}));
            QCOMPARE(row->Text(), QStringLiteral("title"));
            form.accept();
        });
        QVERIFY(form.Execute());
        QCOMPARE(form.Settings(), QStringLiteral(R"({"id":"f","name":"F","target":"title"})"));
    }
};

VBX_TEST_MAIN(TestExtensions)
#include "tst_extensions_ui.moc"
