/*
 * Drives the settings dialog TfrmSetting much as a user would: it loads row definitions from XML
 * text, files, DOM nodes or JSON, then checks the grid rows, the messages shown and what reached
 * the project. init() rebuilds a small "shop" project and clears the dialog log and settings
 * before a test, so tests may write to both freely. Table-driven tests wrap XML with Doc, load it
 * and compare the whole grid as text through Dump. The package tests store the address of a local
 * HTTP server as the search address and wait for SearchFinished, while the display tests show the
 * window, measure it and save pictures.
 */
#include "testmain.h"
#include "formats/XmlBinding.h"
#include <QXmlStreamReader>
#include "testhttp.h"
#include "core/AppContext.h"
#include "core/SettingsStore.h"
#include "genlib/KXP.h"
#include "widgets/PropertyGrid.h"
#include "widgets/SettingForm.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>

namespace {

// An editor kind without a case here is dumped as "other", so a new kind needs its own case before
// the expected rows can tell it from the rest.
QString Kind(TPropEditor E)
{
    switch (E) {
    case TPropEditor::Text: return QStringLiteral("text");
    case TPropEditor::Check: return QStringLiteral("check");
    case TPropEditor::Combo: return QStringLiteral("combo");
    case TPropEditor::Spin: return QStringLiteral("spin");
    case TPropEditor::Memo: return QStringLiteral("memo");
    case TPropEditor::Font: return QStringLiteral("font");
    default: return QStringLiteral("other");
    }
}

// Every row in grid order: "[name:caption]" for a category, "name(kind)=value" for an
// editor row ("~" for a null value), " ro" when read-only, " img" and the image in check mode.
QStringList Dump(const TfrmSetting &Form)
{
    QStringList out;
    // AllRows also returns rows that a search has hidden, so a dump does not depend on the filter.
    for (const TPropRow *r : Form.Grid()->Model()->AllRows()) {
        // A category has no editor or value to print, so it is finished here and never reaches the
        // value, read-only and image parts below.
        if (r->IsCategory) {
            out << QStringLiteral("[%1:%2]").arg(r->Name, r->Caption);
            continue;
        }
        // The three-argument arg() fills the places in one pass, so a value that itself contains
        // "%1" is left alone. Null and empty stay apart: a null text row "a" gives "a(text)=~", an
        // empty one "a(text)=".
        QString s = QStringLiteral("%1(%2)=%3").arg(r->Name, Kind(r->Editor), r->IsNull() ? QStringLiteral("~") : r->Text());
        if (r->ReadOnly())
            s += QStringLiteral(" ro");
        if (Form.CheckMode())
            s += QStringLiteral(" img%1").arg(r->ImageIndex());
        out << s;
    }
    return out;
}

// Wraps sections in the root element. The result goes straight into LoadFromFile, which accepts
// XML text as well as the file paths that other tests give it.
QString Doc(const QString &Sections)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><qv-setting>") + Sections
           + QStringLiteral("</qv-setting>");
}

QString ScreenshotFolder()
{
    // A folder named in the environment wins; otherwise the pictures go beside the test program.
    // mkpath also creates missing parent folders and accepts a folder that exists already, so
    // repeated runs can share one.
    QString dir = qEnvironmentVariable("VBX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// Qt Test runs the private slots as tests, calling X_data first to fill the table for X. Slots
// that have no such partner run once. Helpers such as SeenWhole and NewProject stand above
// "private slots" so that they are not run as tests themselves.
class TestSettingForm : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Shared by the tests of the class and passed to each form they create. It outlives a single
    // test, so init() has to replace its project before the next one starts.
    TAppContext Ctx;

    // What a shown form must show: the grid fills most of it, its first category
    // on the button colour, every push button's caption whole.
    static void SeenWhole(TfrmSetting &Form)
    {
        // A failing QVERIFY in a helper returns from the helper alone: the calling test is marked
        // as failed but carries on after the call.
        TPropertyGrid *grid = Form.Grid();
        QVERIFY(grid->isVisible());
        QVERIFY(grid->height() > Form.height() / 2);
        QVERIFY(grid->width() > Form.width() * 2 / 3);
        // No row selected: the category shows its own colour, not the highlight.
        grid->selectionModel()->clear();
        // The viewport is grabbed, not the form, because visualRect below gives positions in
        // viewport coordinates.
        const QImage shot = grid->viewport()->grab().toImage();
        const QModelIndex first = grid->Model()->index(0, 1);
        QVERIFY(grid->Model()->RowOf(first) && grid->Model()->RowOf(first)->IsCategory);
        const QRect head = grid->visualRect(first);
        // Cell positions are in logical pixels but the image is in device pixels, hence the
        // factor: at a ratio of 2, a point at x = 296 is read at x = 592.
        QCOMPARE(shot.pixelColor((QPointF(head.right() - 4, head.center().y()) * shot.devicePixelRatio()).toPoint()),
                 grid->palette().color(QPalette::Button));
        // Buttons that are not shown are passed over. The "&" that marks a shortcut key is not
        // drawn, so it is taken out before measuring: "&Add" is measured as "Add". text() returns
        // a copy, so the button keeps its mark.
        for (QPushButton *b : Form.findChildren<QPushButton *>())
            if (b->isVisible())
                QVERIFY2(b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&'))) < b->width(), qPrintable(b->text()));
    }

    // Builds the project that the expected values throughout the tests rest on: its name "shop"
    // and the tables "orders" and "customers". It has to run again for a new test, because tests
    // change project settings.
    void NewProject()
    {
        Ctx.GeneratorApp = std::make_unique<KXP>();
        Ctx.GeneratorApp->SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        QVERIFY(Ctx.GeneratorApp->NewProject(QStringLiteral("shop")));
        // The line that created the new KXP dropped the one before it, so the project must be
        // fetched again here; keeping the earlier one would leave the context on a project of the
        // replaced object.
        Ctx.GeneratorProject = Ctx.GeneratorApp->Project();
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        c.Name = QStringLiteral("SHOP.DB");
        TSchema s;
        // Both tables have id and name, but total belongs to orders alone. Tests count on this:
        // copying to customers expects just id=id and name=name, and the audit rows offer id, name
        // and total. Changing a field here means changing those lists too.
        const TSchemaField id{QStringLiteral("id"), 3, QStringLiteral("INTEGER")};
        const TSchemaField name{QStringLiteral("name"), 202, QStringLiteral("VARCHAR(50)"), 50};
        const TSchemaField total{QStringLiteral("total"), 5, QStringLiteral("REAL")};
        s.Tables.append({QStringLiteral("orders"), {}, false, {}, {id, name, total}});
        s.Tables.append({QStringLiteral("customers"), {}, false, {}, {id, name}});
        QVERIFY(Ctx.GeneratorApp->ApplySchema(c, s));
        // The context outlives a test, so the names are cleared before they are added; otherwise
        // both tables would be added again for each test. The list repeats the table names of the
        // schema above and has to follow it.
        Ctx.ProjectObjects.Clear();
        Ctx.ProjectObjects.Add(QStringLiteral("orders"), okTable);
        Ctx.ProjectObjects.Add(QStringLiteral("customers"), okTable);
        // Setting up the project may count as a change. Clearing the mark last lets Loader take a
        // modified project as proof that loading a form wrote to it.
        Ctx.GeneratorApp->SetModified(false);
    }

private slots:
    void init()
    {
        // init() runs before each data row as well as before each plain test, so the messages
        // OkChecks compares come from its own row and not from an earlier one.
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
        Env.ResetSettings();
        // Tests append names such as "src/field.xml" directly to this folder, so it has to end
        // with a separator.
        Ctx.AppFolder = TestAppFolder();
        NewProject();
    }

    void Loader_data()
    {
        // Column names and types must match the QFETCH lines in Loader, which look them up by
        // name. The rows column is the expected result of Dump, in grid order.
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("check");
        QTest::addColumn<QStringList>("rows");
        // A section without a name adds no category row, and its definition values are not shown:
        // "b" has value="1" and still dumps as "~". In the section named Convert further down, the
        // same attribute does fill the row.
        QTest::newRow("one section: top-level rows, no initial values")
            << Doc(QStringLiteral("<section><setting name=\"A\" id=\"a\" value=\"x\"/>"
                                  "<setting name=\"B\" id=\"b\" type=\"boolean\" value=\"1\"/></section>"))
            << false << QStringList{QStringLiteral("a(text)=~"), QStringLiteral("b(check)=~")};
        // The row name loses blanks and hyphens while the caption keeps them, so "My Section-1" is
        // looked up as "MySection1". Code that calls Row() for a category needs the shortened
        // form.
        QTest::newRow("two sections: categories without blanks and hyphens")
            << Doc(QStringLiteral("<section name=\"My Section-1\"><setting name=\"A\" id=\"a\"/></section>"
                                  "<section name=\"Other\"><setting name=\"B\" id=\"b\"/></section>"))
            << false
            << QStringList{QStringLiteral("[MySection1:My Section-1]"), QStringLiteral("a(text)=~"),
                           QStringLiteral("[Other:Other]"), QStringLiteral("b(text)=~")};
        // "Dup" and "DUP" count as one id. The second setting is dropped without making the load
        // fail, and the row keeps the spelling of the first.
        QTest::newRow("duplicate ids in any letter case: the first wins")
            << Doc(QStringLiteral("<section><setting name=\"One\" id=\"Dup\"/><setting name=\"Two\" id=\"DUP\"/></section>"))
            << false << QStringList{QStringLiteral("Dup(text)=~")};
        // Just "0" and "false", in any letter case, leave a row shown. Other texts hide it, even
        // an empty attribute, as the missing "he" row proves; that differs from leaving the
        // attribute out.
        QTest::newRow("hidden texts")
            << Doc(QStringLiteral("<section><setting id=\"h0\" hidden=\"0\"/><setting id=\"hf\" hidden=\"false\"/>"
                                  "<setting id=\"hF2\" hidden=\"FALSE\"/><setting id=\"h1\" hidden=\"1\"/>"
                                  "<setting id=\"hy\" hidden=\"yes\"/><setting id=\"he\" hidden=\"\"/></section>"))
            << false << QStringList{QStringLiteral("h0(text)=~"), QStringLiteral("hf(text)=~"), QStringLiteral("hF2(text)=~")};
        QTest::newRow("read-only only where marked")
            << Doc(QStringLiteral("<section name=\"Convert\"><setting id=\"r\" readonly=\"1\" value=\"v\"/>"
                                  "<setting id=\"t\" value=\"w\"/><setting id=\"r0\" readonly=\"0\"/></section>"))
            << false << QStringList{QStringLiteral("r(text)=v ro"), QStringLiteral("t(text)=w"), QStringLiteral("r0(text)=~")};
        // What the project does not hold shows what generation takes then: the definition's value.
        QTest::newRow("booleans in a Project section: the library's value, else the default")
            << Doc(QStringLiteral("<section name=\"Project\"><setting id=\"UnknownFlag\" type=\"Boolean\" value=\"1\"/>"
                                  "<setting id=\"UnknownOff\" type=\"Boolean\" value=\"0\"/>"
                                  "<setting id=\"NoDefault\" type=\"Boolean\"/>"
                                  "<setting id=\"ProjName\"/><setting id=\"UnknownText\" value=\"dflt\"/></section>"))
            << false
            << QStringList{QStringLiteral("UnknownFlag(check)=True"), QStringLiteral("UnknownOff(check)=False"),
                           QStringLiteral("NoDefault(check)=False"), QStringLiteral("ProjName(text)=shop"),
                           QStringLiteral("UnknownText(text)=dflt")};
        // The text "False" gives True here, because "0" is the one value read as False in this
        // section. The three spellings of the type show that its letter case does not matter.
        QTest::newRow("booleans in a Convert section: only 0 is False")
            << Doc(QStringLiteral("<section name=\"Convert\"><setting id=\"a\" type=\"BOOLEAN\" value=\"1\"/>"
                                  "<setting id=\"b\" type=\"Boolean\" value=\"False\"/>"
                                  "<setting id=\"c\" type=\"Boolean\" value=\"0\"/></section>"))
            << false
            << QStringList{QStringLiteral("a(check)=True"), QStringLiteral("b(check)=True"), QStringLiteral("c(check)=False")};
        // A value not stored shows the default the program then takes: the definition's here.
        QTest::newRow("General section reads the settings store, else the default")
            << Doc(QStringLiteral("<section name=\"General\"><setting id=\"Absent\" type=\"Integer\" value=\"5\"/>"
                                  "<setting id=\"StoredInt\" type=\"Integer\" value=\"5\"/>"
                                  "<setting id=\"StoredFlag\" type=\"Boolean\" value=\"0\"/>"
                                  "<setting id=\"StoredText\" value=\"x\"/></section>"))
            << false
            << QStringList{QStringLiteral("Absent(spin)=5"), QStringLiteral("StoredInt(spin)=15"),
                           QStringLiteral("StoredFlag(check)=True"), QStringLiteral("StoredText(text)=hello")};
        // In the XML the quotes are written as &quot;, so the attribute reads 1,2,"3 4" and the
        // quotes hold the item with a blank together. Having options turns the Integer row into a
        // combo instead of a spin box.
        QTest::newRow("options win over the type; memo and font")
            << Doc(QStringLiteral("<section name=\"Convert\"><setting id=\"o\" type=\"Integer\" options=\"1,2,&quot;3 4&quot;\" value=\"2\"/>"
                                  "<setting id=\"m\" type=\"Memo\"/><setting id=\"f\" type=\"font\"/></section>"))
            << false << QStringList{QStringLiteral("o(combo)=2"), QStringLiteral("m(memo)=~"), QStringLiteral("f(font)=~")};
        // A row in check mode needs a state for "not set". The Boolean row therefore starts as a
        // list holding null, whereas the checkbox row NoDefault above already shows False.
        QTest::newRow("check mode: booleans are lists, rows start unticked")
            << Doc(QStringLiteral("<section name=\"Fields\"><setting id=\"a\" type=\"Boolean\"/><setting id=\"b\"/></section>"
                                  "<section name=\"More\"><setting id=\"c\"/></section>"))
            << true
            << QStringList{QStringLiteral("[Fields:Fields]"), QStringLiteral("a(combo)=~ img0"), QStringLiteral("b(text)=~ img0"),
                           QStringLiteral("[More:More]"), QStringLiteral("c(text)=~ img0")};
        // Categories and settings share one set of names. The id "Second" is taken by the first
        // section, so the later section of that name is left out together with its row "x", and
        // the load still succeeds.
        QTest::newRow("a section named like an existing row is skipped")
            << Doc(QStringLiteral("<section name=\"First\"><setting id=\"Second\"/></section>"
                                  "<section name=\"Second\"><setting id=\"x\"/></section>"))
            << false << QStringList{QStringLiteral("[First:First]"), QStringLiteral("Second(text)=~")};
    }

    void Loader()
    {
        QFETCH(QString, xml);
        QFETCH(bool, check);
        QFETCH(QStringList, rows);
        // The store is filled before the form loads because loading reads it. StoredInt is 15 here
        // and 5 in the definition, so the expected 15 proves that the stored value wins;
        // StoredFlag does the same with a stored "True" against a default of 0.
        TSettingsStore &s = TSettingsStore::Instance();
        s.WriteInteger(Sections::General, QStringLiteral("StoredInt"), 15);
        s.WriteString(Sections::General, QStringLiteral("StoredFlag"), QStringLiteral("True"));
        s.WriteString(Sections::General, QStringLiteral("StoredText"), QStringLiteral("hello"));
        TfrmSetting form(Ctx);
        QString error;
        QVERIFY2(form.LoadFromFile(xml, check, &error), qPrintable(error));
        QCOMPARE(Dump(form), rows);
        // These two rows belong to the form that copies field settings, so a load from a
        // definition has to leave them null.
        QVERIFY(!form.rSourceTable && !form.rTargetTable);
        // Loading wrote nothing.
        QVERIFY(!Ctx.GeneratorApp->Modified());
    }

    void LoaderErrors()
    {
        // One form is used for three failures in turn: a path that does not exist, XML that breaks
        // off before its elements are closed, and well-formed XML whose "min" is not a number. The
        // last shows that attribute values are checked too, not just the syntax.
        TfrmSetting form(Ctx);
        QString error;
        QVERIFY(!form.LoadFromFile(Env.Dir.filePath(QStringLiteral("missing.xml")), false, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!form.LoadFromFile(QStringLiteral("<?XML version=\"1.0\"?><qv-setting><section>"), false, &error));
        QVERIFY(!form.LoadFromFile(Doc(QStringLiteral("<section><setting id=\"i\" type=\"Integer\" min=\"x\"/></section>")),
                                   false, &error));
    }

    void ShippedDefinitionsLoad_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("settings") << QStringLiteral("src/settings.xml");
        QTest::newRow("locale") << QStringLiteral("src/locale.xml");
        QTest::newRow("convert") << QStringLiteral("src/convert.xml");
        QTest::newRow("field") << QStringLiteral("src/field.xml");
    }

    void ShippedDefinitionsLoad()
    {
        QFETCH(QString, file);
        TfrmSetting form(Ctx, nullptr);
        QString error;
        // The name is tested for "field" before the folder is put in front, so the location of the
        // application cannot switch check mode on by accident. Among the four names it matches
        // src/field.xml alone.
        QVERIFY2(form.LoadFromFile(Ctx.AppFolder + file, file.contains(QLatin1String("field")), &error), qPrintable(error));
        // A definition could load without an error and still give nothing to edit, which this
        // catches.
        QVERIFY(!form.Grid()->EditorRows().isEmpty());
    }

    // Every choice list of the definition files we ship reads as its author wrote
    // it: an item with a blank is quoted, so splitting the list as comma text gives
    // the items between its commas. The locale's time formats through the dialog.
    void ShippedOptionListsAreWhole()
    {
        // Searching a folder that does not exist simply yields no files. The two minimum counts, 8
        // files and more than 10 lists, keep the test from passing when the application folder is
        // wrong and nothing was compared.
        QStringList files;
        for (const char *folder : {"src", "extensions", "customviewtags", "customedittags"})
            for (const QFileInfo &f : QDir(Ctx.AppFolder + QLatin1String(folder)).entryInfoList({QStringLiteral("*.xml")}, QDir::Files))
                files << f.absoluteFilePath();
        QVERIFY(files.size() >= 8);
        int lists = 0;
        for (const QString &file : files) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QXmlStreamReader r(&f);
            while (!r.atEnd()) {
                // On malformed XML the reader reports atEnd() and the loop stops as if the file
                // were finished, so hasError() has to be asked after it.
                if (r.readNext() != QXmlStreamReader::StartElement)
                    continue;
                for (const QXmlStreamAttribute &a : r.attributes()) {
                    if (a.name() != QLatin1String("options") && a.name() != QLatin1String("option"))
                        continue;
                    const QString text = a.value().toString();
                    QStringList between;
                    // Works out the expected items the simple way: cut at commas, then take off
                    // one pair of quotes. A list written as 1,"3 4" gives 1 and 3 4 here, the same
                    // as splitting by comma text. An unquoted 3 4 stays one item here but would be
                    // cut at the blank there, and the comparison fails.
                    for (QString item : text.split(QLatin1Char(','))) {
                        // An item that is a lone quote mark both starts and ends with one, so the
                        // length test keeps it from being taken for a pair.
                        if (item.size() >= 2 && item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"')))
                            item = item.mid(1, item.size() - 2);
                        between << item;
                    }
                    QVERIFY2(QvSplitCommaText(text) == between, qPrintable(file + QStringLiteral(": ") + text));
                    ++lists;
                }
            }
            QVERIFY2(!r.hasError(), qPrintable(file));
        }
        QVERIFY(lists > 10);
        TfrmSetting form(Ctx);
        QVERIFY(form.LoadFromFile(Ctx.AppFolder + QStringLiteral("src/locale.xml"), false));
        // Checks the same lists from the user's side: the items with a blank, such as "h:mm tt",
        // must arrive in the row in one piece. Row() gives null for an unknown name, hence the
        // check before Items is read.
        TPropRow *time = form.Grid()->Row(QStringLiteral("time_format"));
        QVERIFY(time);
        QCOMPARE(time->Items, (QStringList{"HH:mm:ss", "HH:mm", "h:mm:ss tt", "h:mm tt"}));
    }

    // The audit-trail rows: a stored field name that the table lacks leaves the row empty
    // and changes nothing until OK.
    void NodesDropStaleNamesOnlyOnOk()
    {
        // Prepares one field name that differs from the table's "name" in letter case only and one
        // that the table does not have. Both must be stored before the forms load their rows.
        Ctx.GeneratorApp->SetSetting(QStringLiteral("AuditTrailTable"), QStringLiteral("orders"));
        Ctx.GeneratorApp->SetSetting(QStringLiteral("AuditUser"), QStringLiteral("NAME"));
        Ctx.GeneratorApp->SetSetting(QStringLiteral("AuditTime"), QStringLiteral("gone_field"));
        QDomDocument doc;
        doc.setContent(QStringLiteral("<sql><field id=\"AuditUser\" desc=\"User\"/><field id=\"AuditTime\" desc=\"Time\"/></sql>"));
        QList<QDomElement> nodes;
        for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            nodes << e;
        {
            TfrmSetting form(Ctx);
            form.LoadFromNodes(nodes);
            // The stored "NAME" is matched without regard to case and shown in the table's
            // spelling, while "gone_field" finds no match and leaves the row null. The list offers
            // an empty entry first, then the fields of the table set as AuditTrailTable.
            QCOMPARE(Dump(form), (QStringList{QStringLiteral("AuditUser(combo)=name"), QStringLiteral("AuditTime(combo)=~")}));
            QCOMPARE(form.Grid()->Row(QStringLiteral("AuditUser"))->Items,
                     (QStringList{QString(), QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("total")}));
            QCOMPARE(form.Help, QStringLiteral("aspsetup.htm#audit"));
            // Execute() does not return until the dialog closes, so the closing call is queued
            // beforehand and runs once the dialog handles events.
            QTimer::singleShot(0, &form, &QDialog::reject);
            QVERIFY(!form.Execute());
        }
        QCOMPARE(Ctx.GeneratorApp->GetSetting(QStringLiteral("AuditTime")).toString(), QStringLiteral("gone_field"));
        {
            TfrmSetting form(Ctx);
            form.LoadFromNodes(nodes);
            QTimer::singleShot(0, &form, &QDialog::accept);
            QVERIFY(form.Execute());
        }
        // OK stores the emptied AuditTime row, but AuditUser keeps the stored "NAME" although the
        // row showed "name": a difference in letter case alone is not written back.
        QCOMPARE(Ctx.GeneratorApp->GetSetting(QStringLiteral("AuditTime")).toString(), QString());
        QCOMPARE(Ctx.GeneratorApp->GetSetting(QStringLiteral("AuditUser")).toString(), QStringLiteral("NAME"));
    }

    void OkChecks_data()
    {
        // The caption becomes the window title, which decides the checks that run on OK. The tag
        // is 0 except in the row that edits an existing custom file, where it is 1.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("values");   // "row=value" set before OK
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("message");      // empty: OK closes
        const QString custom = Doc(QStringLiteral(
            "<section><setting name=\"Field Name\" id=\"FldName\"/><setting name=\"Caption\" id=\"FldCaption\"/>"
            "<setting name=\"Expression\" id=\"FldSQL\" type=\"Memo\"/></section>"));
        const QString file = Doc(QStringLiteral(
            "<section><setting name=\"File Name (without extension)\" id=\"FileName\"/><setting name=\"Caption\" id=\"Caption\"/>"
            "<setting name=\"Use layout\" id=\"IncludeFiles\" type=\"Boolean\" value=\"1\"/></section>"));
        const QString fields = Doc(QStringLiteral("<section name=\"A\"><setting id=\"x\"/></section><section name=\"B\"><setting id=\"y\"/></section>"));
        // An empty xml means that OkChecks does not call LoadFromFile for the row; the Languages
        // form is filled from an empty list of files instead.
        QTest::newRow("languages, none") << "Languages" << QString() << QStringList() << 0 << "No languages are selected.";
        QTest::newRow("custom file, bad name") << "Custom File" << file << QStringList{"FileName=a/b"} << 0
                                                << "Invalid file name. Please use alphanumeric characters only.";
        // The blanks and the capital are deliberate: " Orders " has to be trimmed and compared
        // without regard to case to clash with the table "orders".
        QTest::newRow("custom file, taken name") << "Custom File" << file << QStringList{"FileName= Orders "} << 0
                                                  << "File name already exists.";
        // Hyphens and dots are accepted in a file name, whatever the wording of the message above
        // suggests; the slash in "a/b" is what gets refused.
        QTest::newRow("custom file, new name") << "Custom File" << file << QStringList{"FileName=my-page.v2"} << 0 << "";
        // With tag 1 a name that is already taken passes, since a file being edited may keep its
        // own.
        QTest::newRow("custom file, same name when editing") << "Custom File" << file << QStringList{"FileName=ORDERS"} << 1 << "";
        QTest::newRow("field properties, none ticked") << "Set Field Properties for Selected Fields" << fields << QStringList()
                                                        << 0 << "No field properties are selected.";
        QTest::newRow("field properties, a value typed") << "Set Field Properties for Selected Fields" << fields
                                                          << QStringList{"y=5"} << 0 << "";
        // A name made of blanks counts as missing, so it gets this message and not the one about
        // invalid characters.
        QTest::newRow("custom field, no name") << "Add Custom Field" << custom << QStringList{"FldName=  "} << 0
                                                << "Please enter field name.";
        QTest::newRow("custom field, bad name") << "Add Custom Field" << custom << QStringList{"FldName=a b"} << 0
                                                 << "Invalid field name. Please use alphanumeric characters only.";
        QTest::newRow("custom field, taken name") << "Add Custom Field" << custom << QStringList{"FldName=NAME"} << 0
                                                   << "Field 'NAME' already exists.";
        // "bad_one" passes the form's own name checks and is refused by the callback in OkChecks.
        // The callback's reason is " refused " with blanks, which the message shows trimmed.
        QTest::newRow("custom field, library refuses") << "Add Custom Field" << custom << QStringList{"FldName=bad_one"} << 0
                                                        << "Failed to add Custom Field.\r\nrefused";
        QTest::newRow("custom field, fine") << "Add Custom Field" << custom << QStringList{"FldName=net_total"} << 0 << "";
        QTest::newRow("copy fields, no source") << "Copy Field Settings" << QString() << QStringList() << 0 << "Missing source table.";
        QTest::newRow("copy fields, no target") << "Copy Field Settings" << QString() << QStringList{"rSourceTable=orders"} << 0
                                                 << "Missing target table.";
        QTest::newRow("copy fields, same table") << "Copy Field Settings" << QString()
                                                  << QStringList{"rSourceTable=orders", "rTargetTable=orders"} << 0
                                                  << "Source table and target table should not be the same table.";
        QTest::newRow("copy fields, fine") << "Copy Field Settings" << QString()
                                            << QStringList{"rSourceTable=orders", "rTargetTable=customers"} << 0 << "";
        QTest::newRow("other captions have no checks") << "NuGet Packages" << QString() << QStringList() << 0 << "";
    }

    void OkChecks()
    {
        QFETCH(QString, caption);
        QFETCH(QString, xml);
        QFETCH(QStringList, values);
        QFETCH(int, tag);
        QFETCH(QString, message);
        // The selected table is the one a custom field is added to: the callback is expected to
        // receive "orders" as its first argument.
        Ctx.GeneratorApp->Database()->Tables()->Select(QStringLiteral("orders"));
        TfrmSetting form(Ctx);
        form.setWindowTitle(caption);
        form.Tag = tag;
        QStringList added;
        // Stands in for the library call that adds a field. It fills the error text even when it
        // returns true, so the rows without a message also prove that the text is shown on failure
        // alone.
        form.AddCustomField = [&](const QString &T, const QString &F, const QString &E, QString &Err) {
            added << T + QLatin1Char('.') + F + QLatin1Char('=') + E;
            Err = QStringLiteral(" refused ");
            return F != QLatin1String("bad_one");
        };
        if (!xml.isEmpty())
            QVERIFY(form.LoadFromFile(xml, caption.startsWith(QLatin1String("Set Field"))));
        if (caption == QLatin1String("Languages"))
            form.LoadFromFiles({});
        form.SetTableItems({QStringLiteral("orders"), QStringLiteral("customers")});
        for (const QString &v : values) {
            // Splits at the first "=" and keeps the rest as it is, so "FileName= Orders " gives
            // the name "FileName" and the value " Orders " with its blanks, and a value may
            // contain further "=" signs.
            TPropRow *row = form.Grid()->Row(v.section(QLatin1Char('='), 0, 0));
            QVERIFY(row);
            form.Grid()->Model()->PostValue(row, v.section(QLatin1Char('='), 1));
        }
        // An empty message stands for two expectations: the form may close, and no dialog
        // appeared. Otherwise closing must be refused with exactly this one message, so a second
        // message would fail the test too.
        QCOMPARE(form.CanClose(), message.isEmpty());
        QCOMPARE(Env.Dialogs.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // The expression row was never filled in, and the callback receives '' for it, a quoted
        // empty text, instead of nothing at all.
        if (caption == QLatin1String("Add Custom Field") && message.isEmpty())
            QCOMPARE(added, QStringList{QStringLiteral("orders.net_total=''")});
        if (caption == QLatin1String("Copy Field Settings") && message.isEmpty()) {
            // The target's fields, each mapped to the source field of the same name.
            QStringList mapped;
            for (int i = 0; i < form.rTargetTable->ChildCount(); ++i)
                mapped << form.rTargetTable->Child(i)->Caption + QLatin1Char('=') + form.rTargetTable->Child(i)->Text();
            QCOMPARE(mapped, (QStringList{QStringLiteral("id=id"), QStringLiteral("name=name")}));
        }
    }

    void CheckModeImages()
    {
        TfrmSetting form(Ctx);
        QVERIFY(form.LoadFromFile(Doc(QStringLiteral("<section name=\"A\"><setting id=\"x\"/></section>"
                                                     "<section name=\"B\"><setting id=\"y\"/></section>")), true));
        TPropRow *x = form.Grid()->Row(QStringLiteral("x"));
        // The tick follows the value: posting "v" ticks the row and posting null unticks it. The
        // image click then ticks the row again although it holds no value, so tick and value are
        // separate states and CheckedRows() goes by the tick.
        form.Grid()->Model()->PostValue(x, QStringLiteral("v"));
        QCOMPARE(x->ImageIndex(), int(SettingImages::Ticked));
        form.Grid()->Model()->PostValue(x, QVariant());
        QCOMPARE(x->ImageIndex(), int(SettingImages::Unticked));
        emit form.Grid()->ImageClicked(x);
        QCOMPARE(form.CheckedRows(), QList<TPropRow *>{x});
    }

    // Check mode: a row whose cell is only opened and left (a text, a number, a memo)
    // keeps no value and stays unticked, so OK writes nothing of it to the fields;
    // typing, or stepping the number, ticks the row.
    void CheckModeRowOnlyVisitedStaysUnticked()
    {
        TfrmSetting form(Ctx);
        QVERIFY(form.LoadFromFile(Ctx.AppFolder + QStringLiteral("src/field.xml"), true));
        form.resize(600, 500);
        form.show();
        // Clicks need the positions of a window that is really laid out and on screen, so the test
        // waits for it before asking the grid for any rectangle.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TPropertyGrid *grid = form.Grid();
        const auto click = [grid](TPropRow *Row, int Column) {
            // A row outside the visible part has a rectangle outside the viewport, and a click
            // there would miss it; scrolling has to come before visualRect.
            grid->scrollTo(grid->Model()->IndexOf(Row, Column));
            const QRect rect = grid->visualRect(grid->Model()->IndexOf(Row, Column));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
        };
        TPropRow *caption = grid->Row(QStringLiteral("FldCaption"));
        TPropRow *page = grid->Row(QStringLiteral("FldPageNo"));
        TPropRow *width = grid->Row(QStringLiteral("FldColumnWidth"));
        QVERIFY(caption && page && width);
        for (TPropRow *r : {caption, page, width}) {
            click(r, 1);
            // Without proof that the editor opened, the checks for "visited but unchanged" would
            // pass for cells that were never visited.
            QVERIFY(grid->OpenEditor());
        }
        // Clicking the category, which has no editor, leaves the last cell. The next line makes
        // sure that editor is closed before the rows are read.
        click(grid->Row(QStringLiteral("Common")), 0);
        QVERIFY(!grid->OpenEditor());
        for (TPropRow *r : {caption, page, width}) {
            QVERIFY2(r->IsNull(), qPrintable(r->Name));
            QCOMPARE(r->ImageIndex(), int(SettingImages::Unticked));
        }
        QVERIFY(form.CheckedRows().isEmpty());
        // What is entered ticks its row.
        click(caption, 1);
        // The keys go to whichever widget has the focus, which is the editor the click has just
        // opened. The click must therefore come directly before them.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Name"));
        click(page, 1);
        // One step up turns the empty number into 1, as checked below. The width row was opened as
        // well but not stepped, and it has to stay null.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        click(grid->Row(QStringLiteral("Common")), 0);
        QCOMPARE(caption->Text(), QStringLiteral("Name"));
        QCOMPARE(page->Value().toInt(), 1);
        QCOMPARE(form.CheckedRows(), (QList<TPropRow *>{caption, page}));
        QVERIFY(width->IsNull());

        // A memo only opened and left stays empty; one typed into takes the text.
        TfrmSetting memoForm(Ctx);
        QVERIFY(memoForm.LoadFromFile(Doc(QStringLiteral("<section name=\"A\"><setting id=\"m\" type=\"Memo\"/>"
                                                         "<setting id=\"t\"/></section>"
                                                         "<section name=\"B\"><setting id=\"u\"/></section>")), true));
        memoForm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memoForm));
        TPropertyGrid *g = memoForm.Grid();
        TPropRow *m = g->Row(QStringLiteral("m"));
        g->EditRow(m);
        QVERIFY(g->OpenEditor());
        g->CloseEditor();
        // Carries out pending deleteLater calls now, so whatever the closed memo editor does when
        // it is destroyed has happened before the row is checked for null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m->IsNull());
        QVERIFY(memoForm.CheckedRows().isEmpty());
        g->EditRow(m);
        QVERIFY(g->OpenEditor());
        QTest::keyClicks(g->OpenEditor(), QStringLiteral("x"));
        g->CloseEditor();
        QCOMPARE(m->Text(), QStringLiteral("x"));
        QCOMPARE(memoForm.CheckedRows(), QList<TPropRow *>{m});
    }

    void SearchFiltersRowsKeepsCategories()
    {
        // Having an owner is what gives the form its search pane, as the form without one at the
        // end of this test shows. Declared before the form, the owner is also destroyed after it.
        QWidget owner;
        TfrmSetting form(Ctx, &owner);
        QVERIFY(form.SearchBox());
        QVERIFY(form.LoadFromFile(Ctx.AppFolder + QStringLiteral("src/settings.xml"), false));
        form.show();
        QTest::keyClicks(form.SearchBox()->lineEdit(), QStringLiteral("NODE"));
        // The filter waits for a short timer after typing. The check keeps handling events until
        // that timer has run out, and only then are the rows in their filtered state. "NODE" finds
        // "Node.js", so letter case does not count.
        QTRY_VERIFY(!form.SearchTimer()->isActive());
        QStringList shown;
        for (const TPropRow *r : form.Grid()->Model()->AllRows())
            if (r->Visible())
                shown << r->Caption;
        QCOMPARE(shown, (QStringList{QStringLiteral("General"), QStringLiteral("Node.js folder"), QStringLiteral("Project"),
                                     QStringLiteral("Node.js max old space size (MB)"),
                                     QStringLiteral("Node.js garbage collection (--expose-gc)")}));
        QVERIFY(form.SearchButton()->isEnabled());
        QVERIFY(form.grab().save(ScreenshotFolder() + QStringLiteral("/settingform_search.png")));
        // The same button clears the search here and adds a package once SetAllowAdd(true) has
        // been called, as in PackageSearch.
        form.ButtonClick();   // Clear
        QTRY_VERIFY(!form.SearchTimer()->isActive());
        for (const TPropRow *r : form.Grid()->Model()->AllRows())
            QVERIFY(r->Visible());
        // Without an owner there is no search pane.
        TfrmSetting plain(Ctx);
        QVERIFY(!plain.SearchBox());
    }

    void PackageSearch()
    {
        TTestHttpServer server;
        // Answers in the order they are given out. The first holds three entries, one of them
        // without an id, so two items are expected; the "ö" shows whether the reply is read as
        // UTF-8. The second reports no hits.
        QList<QByteArray> answers = {
            QStringLiteral("{\"totalHits\":2,\"data\":[{\"id\":\"Newtonsoft.Json\",\"version\":\"13.0.3\"},"
                           "{\"id\":\"Newtonsoft.Json.Bsön\",\"version\":\"1.0.2\"},{\"noid\":1}]}").toUtf8(),
            QByteArray("{\"totalHits\":0,\"data\":[]}"),
        };
        // Takes one answer per request and falls back to an empty object when they run out, so an
        // unexpected extra request does not read from an empty list.
        server.Answer = [&](const QString &) { return answers.isEmpty() ? QByteArray("{}") : answers.takeFirst(); };
        // The address ends in a slash here and has none in PackageAddTakesTheChosenResult. The
        // path expected below is "/query", so the form must not produce a double slash.
        TSettingsStore::Instance().WriteString(Sections::General, PackageSearchUrlSetting, server.BaseUrl() + QStringLiteral("/"));
        QWidget owner;
        TfrmSetting form(Ctx, &owner);
        form.SetAllowAdd(true);
        QCOMPARE(form.SearchButton()->text(), QStringLiteral("Add"));
        form.LoadFromJson(QStringLiteral("{\"Zeta\":\"1.0\",\"Alpha\":2,\"Flag\":true,\"Obj\":{}}"));
        // Keys keep their order, so Zeta stays ahead of Alpha. Numbers and booleans become text,
        // and a nested object becomes an empty text, not null. The row names are empty because the
        // key is held as the caption, which is what the checks below compare.
        QCOMPARE(Dump(form), (QStringList{QStringLiteral("(text)=1.0"), QStringLiteral("(text)=2"), QStringLiteral("(text)=true"),
                                          QStringLiteral("(text)=")}));
        // The spy is set up before any typing, since it records only signals sent after it exists.
        QSignalSpy done(&form, &TfrmSetting::SearchFinished);
        // Five quick keys: one request, with the text encoded into the address.
        QTest::keyClicks(form.SearchBox()->lineEdit(), QStringLiteral("a+b&c"));
        QVERIFY(done.wait(5000));
        QCOMPARE(server.Targets.size(), 1);
        // An unencoded "&" would end the parameter and leave "a+b" in q, so reading back the full
        // "a+b&c" proves that the text was encoded.
        const QUrlQuery q(QUrl(server.Targets.first()).query());
        QCOMPARE(QUrl(server.Targets.first()).path(), QStringLiteral("/query"));
        QCOMPARE(q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a+b&c"));
        QCOMPARE(q.queryItemValue(QStringLiteral("prerelease")), QStringLiteral("false"));
        const QStringList items{QStringLiteral("Newtonsoft.Json"), QStringLiteral("Newtonsoft.Json.Bsön")};
        QCOMPARE(form.SearchItems(), items);   // the reply read as UTF-8
        // A zero-hit answer keeps the list.
        QTest::keyClicks(form.SearchBox()->lineEdit(), QStringLiteral("x"));
        QVERIFY(done.wait(5000));
        QCOMPARE(server.Targets.size(), 2);
        QCOMPARE(form.SearchItems(), items);
        QVERIFY(form.SearchButton()->isEnabled());
        // Add takes the version of the result whose id was typed, whatever item is selected.
        form.SearchBox()->setCurrentIndex(0);
        // The selected item is Newtonsoft.Json with 13.0.3, but the typed id names the other
        // result. The match ignores letter case and gives 1.0.2, while the new row keeps the
        // spelling that was typed.
        form.SearchBox()->setEditText(QStringLiteral("newtonsoft.json.bsön"));
        form.ButtonClick();
        QCOMPARE(form.Grid()->EditorRows().last()->Caption, QStringLiteral("newtonsoft.json.bsön"));
        QCOMPARE(form.Grid()->EditorRows().last()->Text(), QStringLiteral("1.0.2"));
        // An id that is not among the results may still be added; its version is then empty.
        form.SearchBox()->setEditText(QStringLiteral("Other.Package"));
        form.ButtonClick();
        QCOMPARE(form.Grid()->EditorRows().last()->Text(), QString());
        // Six rows by now: four from the JSON and the two just added. The next click must not make
        // it seven.
        const int count = form.Grid()->EditorRows().size();
        form.SearchBox()->setEditText(QStringLiteral("ZETA"));
        form.ButtonClick();   // listed already: focused, not added
        QCOMPARE(form.Grid()->EditorRows().size(), count);
        QCOMPARE(form.Grid()->FocusedRow()->Caption, QStringLiteral("Zeta"));
        form.resize(520, 360);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.grab().save(ScreenshotFolder() + QStringLiteral("/settingform_packages.png")));
        // Delete asks; deleting every row leaves an empty object.
        Env.Dialogs.Answer(mrNo);
        form.DeleteCurrentRow();
        QCOMPARE(form.Grid()->EditorRows().size(), count);
        QCOMPARE(Env.Dialogs.Texts().last(), QStringLiteral("Are you sure you want to delete current row?"));
        // Deletion works on the focused row and asks once per row, so both the focus and the
        // answer are renewed in each round.
        while (!form.Grid()->EditorRows().isEmpty()) {
            form.Grid()->FocusRow(form.Grid()->EditorRows().first());
            Env.Dialogs.Answer(mrYes);
            form.DeleteCurrentRow();
        }
        QCOMPARE(form.RowsAsJson(), QStringLiteral("{}"));
        // A stored list that is not an object loads no rows.
        form.LoadFromJson(QStringLiteral("[1,2]"));
        QVERIFY(form.Grid()->EditorRows().isEmpty());
    }

    // A reply that lists one id twice: Add gives the version of the result the user
    // clicked in the list, not that of the first one of that id.
    void PackageAddTakesTheChosenResult()
    {
        TTestHttpServer server;
        server.Answer = [](const QString &) {
            return QByteArray("{\"totalHits\":3,\"data\":[{\"id\":\"Dup\",\"version\":\"1.0\"},"
                              "{\"id\":\"Other\",\"version\":\"5.0\"},{\"id\":\"Dup\",\"version\":\"2.0\"}]}");
        };
        TSettingsStore::Instance().WriteString(Sections::General, PackageSearchUrlSetting, server.BaseUrl());
        QWidget owner;
        TfrmSetting form(Ctx, &owner);
        form.SetAllowAdd(true);
        form.resize(520, 360);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSignalSpy done(&form, &TfrmSetting::SearchFinished);
        QTest::keyClicks(form.SearchBox()->lineEdit(), QStringLiteral("du"));
        QVERIFY(done.wait(5000));
        // The two entries with the same id both stay in the list, in the order of the reply, so
        // the position in the list is what tells them apart.
        QCOMPARE(form.SearchItems(), (QStringList{QStringLiteral("Dup"), QStringLiteral("Other"), QStringLiteral("Dup")}));
        QAbstractItemView *list = form.SearchBox()->view();
        QTRY_VERIFY(list->isVisible());
        // Index 2 is the third entry, the second "Dup", with version 2.0. The test clicks it in
        // the open list because the text "Dup" alone, which is what the box shows afterwards,
        // would fit the first entry with 1.0 just as well.
        const QRect third = list->visualRect(list->model()->index(2, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(form.SearchBox()->currentText(), QStringLiteral("Dup"));
        QTest::mouseClick(form.SearchButton(), Qt::LeftButton);
        QCOMPARE(form.Grid()->EditorRows().size(), 1);
        QCOMPARE(form.Grid()->EditorRows().last()->Caption, QStringLiteral("Dup"));
        QCOMPARE(form.Grid()->EditorRows().last()->Text(), QStringLiteral("2.0"));
        QCOMPARE(form.RowsAsJson(), QStringLiteral("{\n  \"Dup\": \"2.0\"\n}"));
    }

    // A service that never answers, or answers more than the limit, ends the search
    // without a list; Add works again either way.
    void PackageSearchLimits_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("never answers") << "silent";
        QTest::newRow("huge, length declared") << "declared";
        QTest::newRow("huge, length unknown") << "undeclared";
    }

    void PackageSearchLimits()
    {
        QFETCH(QString, server);
        TTestHttpServer http;
        // 64 MiB, or 67108864 bytes, which is 256 times the size limit of 262144 bytes set below.
        // The gap makes a download that was cut short easy to tell from a complete one.
        const qint64 huge = qint64(64) * 1024 * 1024;
        http.NeverAnswer = server == QLatin1String("silent");
        http.HugeBody = http.NeverAnswer ? 0 : huge;
        // When the length is declared, the reply can be refused from its header. Without it, the
        // size shows only while the data arrives, so the two cases test different ways of
        // stopping.
        http.DeclareLength = server == QLatin1String("declared");
        TSettingsStore::Instance().WriteString(Sections::General, PackageSearchUrlSetting, http.BaseUrl());
        QWidget owner;
        TfrmSetting form(Ctx, &owner);
        form.SetAllowAdd(true);
        form.SetSearchLimits(1500, 256 * 1024);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSignalSpy done(&form, &TfrmSetting::SearchFinished);
        QTest::keyClicks(form.SearchBox()->lineEdit(), QStringLiteral("json"));
        // The request goes out some time after typing. Waiting for it to arrive means the next
        // check looks at the button while the search is really under way.
        QTRY_COMPARE(http.Targets.size(), 1);
        if (http.NeverAnswer)
            QVERIFY(!form.SearchButton()->isEnabled());   // while the search waits
        // The search may already have ended while the line above was handling events, and wait()
        // notices only signals that come later. The count is therefore looked at first.
        QVERIFY(done.count() > 0 || done.wait(20000));
        QVERIFY(form.SearchButton()->isEnabled());
        QVERIFY(form.SearchItems().isEmpty());
        if (!http.NeverAnswer)
            QVERIFY2(http.BytesSent < huge, qPrintable(QString::number(http.BytesSent)));
        // Add takes the typed name.
        QTest::mouseClick(form.SearchButton(), Qt::LeftButton);
        QCOMPARE(form.Grid()->EditorRows().size(), 1);
        QCOMPARE(form.Grid()->EditorRows().last()->Caption, QStringLiteral("json"));
    }

    // The shipped settings shown: each caption whole, each value at least its minimum.
    void CaptionsWholeWhenShown()
    {
        QWidget owner;
        TfrmSetting form(Ctx, &owner);
        QVERIFY(form.LoadFromFile(Ctx.AppFolder + QStringLiteral("src/settings.xml"), false));
        bool seen = false;
        // Queued before Execute() so that it runs inside the dialog's own event loop, with the
        // form on screen as a user would see it.
        QTimer::singleShot(0, &form, [&] {
            // A failing QVERIFY leaves the lambda at once. The guard closes the dialog on each way
            // out; without it Execute() would go on waiting and the test would hang.
            const auto closer = qScopeGuard([&form] { form.reject(); });
            TPropertyGrid *grid = form.Grid();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            // Makes sure the captions really ask for a wide column; with short ones the next check
            // would prove little.
            QVERIFY(grid->CaptionWidthNeeded() > 250);
            QVERIFY(grid->columnWidth(0) >= grid->CaptionWidthNeeded());
            QVERIFY(grid->viewport()->width() - grid->columnWidth(0) >= grid->MinValueWidth());
            seen = true;
        });
        QVERIFY(!form.Execute());
        // Remains false if the lambda never ran or left early, so the test cannot pass without its
        // measurements having been made.
        QVERIFY(seen);
    }

    void ScreenshotOfSettings()
    {
        QWidget owner;
        TfrmSetting form(Ctx, &owner);
        form.setWindowTitle(QStringLiteral("Advanced Settings"));
        QVERIFY(form.LoadFromFile(Ctx.AppFolder + QStringLiteral("src/settings.xml"), false));
        form.resize(620, 560);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The picture is saved before SeenWhole, which clears the selection and would change what
        // the picture shows.
        QVERIFY(form.grab().save(ScreenshotFolder() + QStringLiteral("/settingform_advanced.png")));
        SeenWhole(form);
        // This form has no owner and so no search pane; SeenWhole must hold for both layouts.
        TfrmSetting check(Ctx);
        check.setWindowTitle(QStringLiteral("Set Field Properties for Selected Fields"));
        QVERIFY(check.LoadFromFile(Ctx.AppFolder + QStringLiteral("src/field.xml"), true));
        check.resize(560, 480);
        check.show();
        QVERIFY(QTest::qWaitForWindowExposed(&check));
        QVERIFY(check.grab().save(ScreenshotFolder() + QStringLiteral("/settingform_checkmode.png")));
        SeenWhole(check);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc file has to be included after the class;
// the include below must stay at the end.
VBX_TEST_MAIN(TestSettingForm)
#include "tst_settingform_ui.moc"
