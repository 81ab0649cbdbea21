// Output-file lists and the generation script of the generator library.
#include "testmain.h"
#include "testproject.h"
#include "genlib/KXP.h"
#include "genlib/KXPGenerate.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <sys/resource.h>

namespace {

// A script's text as a JSON document writes it (four blanks a level, keys in
// their order, texts and numbers as it writes them), with the members of the
// script's object in the script's order: the objects first, the others by name.
QByteArray DocumentLayout(const QJsonObject &Script)
{
    // QJsonObject gives its keys in sorted order, so moving "tables" to the front is the one
    // change needed to get from the document's order to the script's.
    QStringList keys = Script.keys();
    // When the script has no "tables" member, removeOne returns false and nothing is put in front,
    // so the remaining keys stay in plain name order.
    if (keys.removeOne(QStringLiteral("tables")))
        keys.prepend(QStringLiteral("tables"));
    // The opening brace and its newline are two bytes, and the loop below uses that length to tell
    // whether a member has been added yet.
    QByteArray text = "{\n";
    for (const QString &key : keys) {
        // The member alone in an object, as the document writes it, less the braces.
        const QByteArray one = QJsonDocument(QJsonObject{{key, Script.value(key)}}).toJson(QJsonDocument::Indented);
        // More than two bytes means a member is already there. It ends in a newline, which gives
        // way to a comma and a newline, so the comma stands directly behind the member before it
        // and none follows the last one.
        if (text.size() > 2) {
            text.chop(1);
            text += ",\n";
        }
        // The first two bytes are the opening brace and its newline, the last two the closing
        // brace and its newline. For {"a": 1} the document is 15 bytes, and mid(2, 11) keeps the
        // four blanks, "a": 1 and the newline behind it. The indentation is already right, since
        // the member stood one level deep there as well.
        text += one.mid(2, one.size() - 4);
    }
    return text + "}\n";
}

// Key decides four things together: a key field is an auto-numbered INTEGER primary key, and a
// field without it is TEXT with neither mark. Tests that need something else change the field
// after the project is built.
TSchemaField Field(const QString &Name, bool Key = false)
{
    TSchemaField f;
    f.Name = Name;
    f.AdoType = Key ? 3 : 202;
    f.NativeType = Key ? QStringLiteral("INTEGER") : QStringLiteral("TEXT");
    f.PrimaryKey = Key;
    f.AutoIncrement = Key;
    return f;
}

// Tables come before views and keep the order given, and a table has ID first and Name second,
// while a view has Name alone. Many tests address objects and fields by these positions, so a
// changed order here shifts what they look at: with two tables and one view, the view is at index
// 2.
TSchema Schema(const QStringList &Tables, const QStringList &Views = {})
{
    TSchema s;
    for (const QString &t : Tables)
        s.Tables.append(TSchemaTable{t, QString(), false, QString(), {Field(QStringLiteral("ID"), true), Field(QStringLiteral("Name"))}});
    for (const QString &v : Views)
        s.Tables.append(TSchemaTable{v, QString(), true, QStringLiteral("SELECT 1"), {Field(QStringLiteral("Name"))}});
    return s;
}

// A project of the SQLite type with the given objects.
struct TLib {
    // Declared before Lib on purpose: members are destroyed in reverse order, so the folder is
    // still there while the library goes away, and is removed after it.
    QTemporaryDir Dir;
    KXP Lib;
    // The default objects give the script's "tables" array Customers at 0, Orders at 1 and the
    // view Names at 2. The percentages expected in scriptContent rest on this count of three too.
    explicit TLib(const QStringList &Tables = {QStringLiteral("Customers"), QStringLiteral("Orders")},
                  const QStringList &Views = {QStringLiteral("Names")})
    {
        // The last argument is a marked text that scriptContent looks for in the raw bytes of the
        // script and requires to be absent.
        NewShopProject(Lib, Dir, Schema(Tables, Views), QStringLiteral("Db-Secret-1"));
        KXPProject *p = Lib.Project();
        p->setCsProjName(QStringLiteral("ShopWeb"));
        // The folder ends in a slash here, while refreshedListsFollowTheProject sets one without.
        // In both cases the expected output path has a single slash before "Pages".
        p->setDestinationFolder(Dir.filePath(QStringLiteral("web/")));
        // Just a path: the constructor puts no package there, and the tests compare the text that
        // reaches the script.
        p->setTemplateFile(Dir.filePath(QStringLiteral("t.zip")));
    }
    // Writes a script, parses it and deletes the file. When the writing fails, the path is empty,
    // the open fails and the caller gets an empty object, so the failure shows up in the caller's
    // comparisons and not as an error here. Tests that need the path, the bytes or the error call
    // WriteGenerationScript themselves.
    QJsonObject Script()
    {
        const QString path = Lib.WriteGenerationScript();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        // The file that WriteGenerationScript leaves in the temporary folder is the caller's to
        // delete. QFile::remove closes it first, so no separate close is needed.
        file.remove();
        return o;
    }
};

// The "selected" of a file of the script's "files", or -1 when it is not listed.
int Selected(const QJsonObject &Script, const QString &Group, const QString &Name)
{
    // When the script has no "files" member, toArray gives an empty array and the loop ends at
    // once with -1.
    for (const QJsonValue &v : Script.value(QStringLiteral("files")).toArray()) {
        const QJsonObject f = v.toObject();
        // Both parts are needed, because a name such as "list" occurs once for each table and
        // view. The group is the object's name, or "OTHER" for the files of the project itself.
        if (f.value(QStringLiteral("group")).toString() == Group && f.value(QStringLiteral("name")).toString() == Name)
            return f.value(QStringLiteral("selected")).toBool() ? 1 : 0;
    }
    // Kept apart from 0 so that a test can tell an object that has left the lists from one whose
    // file is listed but not chosen.
    return -1;
}

// A null list gives the same empty result as a list without files. A test that must tell the two
// apart checks the pointer or the count itself.
QStringList Ids(const KXPFiles *Files)
{
    QStringList ids;
    if (Files)
        for (const auto &f : *Files)
            ids << f->Id();
    return ids;
}

// A project using every part of the script's format: charts with trendlines and
// extension values, a dashboard, lookups with parent fields, scripts and custom
// templates, a linked database, ODBC quotes when asked, numbers of every kind, and
// texts that need escapes or multi-byte UTF-8.
struct TRichLib : TLib {
    // Static, because the base class is given this name before the member Odd exists. The text
    // holds a quote, a backslash, a tab, a newline, two control characters, letters of two and
    // three UTF-8 bytes, a character outside the 16-bit range and a lone surrogate. UTF-8 has no
    // form for the last one, so it comes back unchanged only when the script writes it as an
    // escape.
    static QString OddName() { return QString::fromUtf16(u"Kunde \"\u00e4\u20ac\\ \t\n\u0001\u007f \U0001F600 \xd800"); }
    const QString Odd = OddName();
    // QVERIFY returns from the function it stands in, so a failed step in Build ends Build but not
    // the test that made the object. Ready turns true on Build's last line, and each test checks
    // it before using the project.
    bool Ready = false;
    // The odd name is the third table, so it is found at index 2 of the script's "tables", behind
    // Customers and Orders and ahead of the view.
    explicit TRichLib(bool odbc) : TLib({QStringLiteral("Customers"), QStringLiteral("Orders"), OddName()}, {QStringLiteral("Names")})
    {
        Build(odbc);
    }
    // The order of the steps matters where one part names another: the lookup needs its tables,
    // the dashboard needs the report and the chart it shows, and the code text needs the script it
    // is put into. Changing what is built here changes the kept script files that
    // scriptMatchesFixture compares with.
    void Build(bool odbc)
    {
        KXP &lib = Lib;
        KXPProject *p = lib.Project();
        KXPDatabase *db = lib.Database();
        // The same project is used for both database types. The ODBC case has different opening
        // and closing quotes, so swapping the two would show, whereas odbcDatabaseInScript uses
        // one character for both.
        if (odbc) {
            db->setType(QStringLiteral("ODBC"));
            db->setProvider(QStringLiteral("ODBC"));
            db->setName(QStringLiteral("shop_dsn"));
            db->setConnectionString(QStringLiteral("DSN=shop_dsn;UID=u"));
            db->setQuoteStart(QStringLiteral("["));
            db->setQuoteEnd(QStringLiteral("]"));
        }
        lib.SetSetting(QStringLiteral("HttpSysPort"), 5123);
        // The name of a setting becomes a key in the script, so this one checks that keys, too,
        // are written as UTF-8.
        lib.SetSetting(QStringLiteral("Zeta \u00fc"), 1.25);
        // Must be off for the stored choice "list=2" below to count: with GenAll on, every file is
        // selected, as generateAllSelectsEverything shows.
        lib.SetSetting(QStringLiteral("GenAll"), false);
        lib.SetSetting(QStringLiteral("Negative"), -42);
        // This is 1152921504606846976, beyond 2 to the 53rd, up to which a double holds every
        // whole number. It is to be written with all its digits as an integer.
        lib.SetSetting(QStringLiteral("Large"), qint64(1) << 60);
        // Small enough that its text takes an exponent, which a writer of numbers could format in
        // another way than the JSON document does.
        lib.SetSetting(QStringLiteral("Small"), 3e-9);
        lib.SetSetting(QStringLiteral("Flag"), true);
        db->Table(Odd)->setTblCaption(Odd);
        // Bit 1, for output, is missing and bit 2 is set, so the list page is unselected and also
        // has no header and footer.
        db->Table(QStringLiteral("Customers"))->setTblFileOutput(QStringLiteral("list=2"));
        KXPField *name = db->Table(QStringLiteral("Orders"))->Fields()->Item(QStringLiteral("Name"));
        name->setFldCaption(QStringLiteral("Customer \u00e9"));
        // From here to the parent fields, Orders.Name becomes a lookup into Customers: ID is the
        // linked field and Name the text shown for it.
        name->setFldTagLnkTable(QStringLiteral("Customers"));
        name->setFldTagLnkField(QStringLiteral("ID"));
        name->setFldTagLnkDisplay(QStringLiteral("Name"));
        // The third display field is set while the second stays unset. The script is expected to
        // close the gap and list "Name" and "ID" side by side.
        name->setFldTagLnkDisp3(QStringLiteral("ID"));
        name->setFldTagLnkOrderBy(QStringLiteral("Name"));
        name->setFldTagLnkFilter(QStringLiteral("ID > 0"));
        name->setFldTagLnkAllowSort(true);
        // The second parent pair is filled and the first is not touched here.
        // streamedScriptMatchesDocument finds it at index 0 of "parents", so empty pairs leave no
        // hole in the array.
        QVERIFY(name->SetPropertyValue(QStringLiteral("FldTagLnkParentTable2"), QStringLiteral("Names")));
        QVERIFY(name->SetPropertyValue(QStringLiteral("FldTagLnkParentField2"), QStringLiteral("Name")));
        // Made before the report, because the first dashboard item below names this chart.
        KXPChart *chart = lib.AddChart(QStringLiteral("By city"), QStringLiteral("Customers"));
        QVERIFY2(chart, qPrintable(lib.LastError));
        QVERIFY(chart->AddTrendline());
        // Gives the chart a value of an extension that Build does not add to the project, so that
        // the chart's part of the script carries extension values.
        chart->SetExtensionProperty(QStringLiteral("Ext"), QStringLiteral("Colour"), QStringLiteral("red"));
        KXPTable *report = lib.AddReport(QStringLiteral("Sales"), QStringLiteral("Customers"));
        QVERIFY2(report, qPrintable(lib.LastError));
        QVERIFY(report->AddDashboardItem(QStringLiteral("One"), QStringLiteral("Chart"), QStringLiteral("Customers"),
                                         QStringLiteral("By city"), 6, 300));
        // A table item has no chart, so the chart name is left empty. The first item fills both,
        // and together they cover the two shapes.
        QVERIFY(report->AddDashboardItem(QStringLiteral("Two"), QStringLiteral("Table"), QStringLiteral("Orders"), QString(), 12, 0));
        // Of the three scripts added here, the server and the client one are expected under
        // "scripts". The one of type "Template" goes to "customScripts", which explains the counts
        // of two and one in streamedScriptMatchesDocument.
        QVERIFY(p->AddScript(QStringLiteral("Server"), QStringLiteral("Table"), QStringLiteral("Page_Load"), QStringLiteral("C#"),
                             QStringLiteral("list"), QStringLiteral("Orders"), QString()));
        // ItemAt counts from 1, so this is the server script added just above. Its code has
        // quotes, a carriage return with a newline, a tab and a "<", to be carried through
        // unchanged.
        p->Scripts()->ItemAt(1)->SetCode(QStringLiteral("// \"quoted\"\r\n\tif (a < b) { }\n"));
        QVERIFY(p->AddScript(QStringLiteral("Template"), QStringLiteral("Global"), QStringLiteral("page.cshtml"),
                             QStringLiteral("Template"), QString(), QString(), QString()));
        QVERIFY(p->AddScript(QStringLiteral("Client"), QStringLiteral("Field"), QStringLiteral("Change"), QStringLiteral("JavaScript"),
                             QStringLiteral("edit"), QStringLiteral("Orders"), QStringLiteral("Name")));
        TKXPConnection link;
        link.Name = QStringLiteral("other");
        link.Type = QStringLiteral("SQLITE");
        link.PhysicalPath = Dir.filePath(QStringLiteral("other.db"));
        QFile linkFile(link.PhysicalPath);
        QVERIFY(linkFile.open(QIODevice::WriteOnly));   // an empty file is an empty SQLite database
        linkFile.close();
        // Another marked text: streamedScriptMatchesDocument requires that it appears nowhere in
        // the script.
        link.Password = QStringLiteral("Link-Secret-5");
        QString linkId;
        QVERIFY2(lib.AddLinkDatabase(link, linkId), qPrintable(lib.LastError));
        // Reached only when every QVERIFY above has passed.
        Ready = true;
    }
    // The script's bytes; none when it was not written.
    QByteArray Script()
    {
        // Hides the function of the same name in TLib, which returns a parsed object. The tests
        // built on this class compare bytes, and parsing would lose the layout they are about.
        const QString path = Lib.WriteGenerationScript();
        // An empty path means the script was not written. The caller gets no bytes and prints the
        // reason from Lib.LastError.
        if (path.isEmpty())
            return {};
        QByteArray bytes = ReadFileBytes(path);
        QFile::remove(path);
        return bytes;
    }
};

} // namespace

// Each test that needs a project builds its own, so no test depends on what another one left
// behind. Env alone lives as long as the suite. A slot ending in _data supplies the rows for the
// test of the same name, which Qt runs once for each row.
class TestKxpGenerate : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void pageIds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        // A name of letters alone passes through untouched, with its letter case.
        QTest::newRow("plain") << "Customers" << "Customers";
        QTest::newRow("blank and dot") << "order details.x" << "order_details_x";
        // An id must begin with a letter, so a "T" is put in front. The digits themselves stay.
        QTest::newRow("digit first") << "2020sales" << "T2020sales";
        // An underscore is allowed inside an id but not as its first character, so here too a "T"
        // comes first.
        QTest::newRow("underscore first") << "_tmp" << "T_tmp";
        // Both dots and the slash each become an underscore, giving "___etc", and the "T" follows
        // from the rule for the first character. Nothing that could lead to another folder is
        // left.
        QTest::newRow("path") << "../etc" << "T___etc";
        // The last letter takes two bytes in UTF-8 but gives a single underscore: the replacement
        // goes by character, not by byte.
        QTest::newRow("non-ASCII") << QString::fromUtf8("Kunde\xC3\xA4") << "Kunde_";
    }

    void pageIds()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        // PageId looks at one name alone. Two names may give the same id, and telling those apart
        // is the work of the file lists, which add the numbers.
        QCOMPARE(PageId(name), id);
    }

    void parseChoices()
    {
        // Three of the six entries survive. " Index=3" loses its blank and is kept as "index".
        // "bad" has no equals sign, "=2" has no name and "x=y" has no number, so these are dropped
        // without an error. "rptchart=0" stays, because 0 is a choice of its own.
        const QHash<QString, int> c = ParseFileOutput(QStringLiteral("list=1, Index=3,bad,=2,x=y,rptchart=0"));
        QCOMPARE(c.size(), 3);
        QCOMPARE(c.value(QStringLiteral("list")), 1);
        QCOMPARE(c.value(QStringLiteral("index")), 3);
        // A QHash gives 0 for a missing key as well, so this line proves something only together
        // with the size of 3 checked above.
        QCOMPARE(c.value(QStringLiteral("rptchart")), 0);
    }

    void fileLists()
    {
        // "order-items" and "Order_items" give page ids that differ in letter case alone, which
        // counts as the same page, so the second of them needs a number.
        TLib t({QStringLiteral("Customers"), QStringLiteral("order-items"), QStringLiteral("Order_items")}, {QStringLiteral("Names")});
        KXP &lib = t.Lib;
        KXPDatabase *db = lib.Database();
        lib.AddChart(QStringLiteral("By city"), QStringLiteral("Customers"));
        lib.AddReport(QStringLiteral("Sales"), QStringLiteral("Customers"));
        // The chart and the report were added after the project was built, so the lists are made
        // now, before they are read.
        QVERIFY(lib.UpdateFileLists());

        // The project's files carry the ids of the generator script's format.
        QCOMPARE(Ids(lib.OtherFiles()), (QStringList{"csproj", "program", "database", "appsettings", "launchsettings", "index", "@css", "@bootstrapcss",
                                                 "@adminltecss"}));
        // The id is found in any letter case. The file's name comes from the project's CsProjName,
        // not from its id.
        QCOMPARE(lib.OtherFiles()->Item(QStringLiteral("CSPROJ"))->FileName(), QStringLiteral("ShopWeb.csproj"));
        QCOMPARE(lib.OtherFiles()->Item(QStringLiteral("index"))->OutputPath(), t.Dir.filePath(QStringLiteral("web/Pages/Index.cshtml")));
        // The index is a page and has a header and footer that can be switched off. The program
        // file is code and has none.
        QVERIFY(lib.OtherFiles()->Item(QStringLiteral("index"))->HasHeaderFooter());
        QVERIFY(!lib.OtherFiles()->Item(QStringLiteral("program"))->HasHeaderFooter());

        // Tables and views have their list page; a second page name gets "_2".
        const KXPFiles *customers = lib.Files(db->Table(QStringLiteral("Customers")));
        QCOMPARE(Ids(customers), QStringList{"list"});
        QCOMPARE(customers->Item(QStringLiteral("list"))->FileName(), QStringLiteral("CustomersList.cshtml"));
        // "order-items" comes first in the schema and takes the id "order_items". The next line
        // shows "Order_items" keeping its own letter case but getting "_2".
        QCOMPARE(lib.Files(db->Table(QStringLiteral("order-items")))->ItemAt(1)->FileName(), QStringLiteral("order_itemsList.cshtml"));
        QCOMPARE(lib.Files(db->Table(QStringLiteral("Order_items")))->ItemAt(1)->FileName(), QStringLiteral("Order_items_2List.cshtml"));
        QCOMPARE(Ids(lib.Files(db->Table(QStringLiteral("Names")))), QStringList{"list"});
        // Reports get no pages from this generator; charts have their page.
        QCOMPARE(lib.Files(db->Table(QStringLiteral("Sales")))->Count(), 0);
        const KXPFiles *chart = lib.ChartFiles(db->Table(QStringLiteral("Customers"))->Charts()->Item(QStringLiteral("By city")));
        QCOMPARE(Ids(chart), QStringList{"rptchart"});
        // The name is made of the table's page id, "Chart_" and the chart's own id, in which the
        // blank has become an underscore.
        QCOMPARE(chart->ItemAt(1)->FileName(), QStringLiteral("CustomersChart_By_city.cshtml"));
        // Charts whose names differ only in what a page name cannot hold get pages of their own.
        lib.AddChart(QStringLiteral("Revenue (€)"), QStringLiteral("Customers"));
        // In both "Revenue" names the blank, the bracket, the currency sign and the closing
        // bracket become four underscores. The first chart keeps "Revenue____", and this one adds
        // "_2", which makes five underscores before the 2.
        lib.AddChart(QStringLiteral("Revenue ($)"), QStringLiteral("Customers"));
        lib.AddChart(QStringLiteral("By_city"), QStringLiteral("Customers"));
        QVERIFY(lib.UpdateFileLists());
        // Looks the chart up afresh on each call, so it shows the lists as they are after the
        // latest update. A missing list, or one with other than one file, gives an empty text, and
        // the comparison fails in place of a null pointer being followed.
        const auto chartPage = [&](const char *Name) {
            const KXPFiles *f = lib.ChartFiles(db->Table(QStringLiteral("Customers"))->Charts()->Item(QString::fromUtf8(Name)));
            return f && f->Count() == 1 ? f->ItemAt(1)->FileName() : QString();
        };
        QCOMPARE(chartPage("By city"), QStringLiteral("CustomersChart_By_city.cshtml"));
        QCOMPARE(chartPage("Revenue (€)"), QStringLiteral("CustomersChart_Revenue____.cshtml"));
        QCOMPARE(chartPage("Revenue ($)"), QStringLiteral("CustomersChart_Revenue_____2.cshtml"));
        // "By_city" meets "By city", which was there before it and keeps the plain name.
        QCOMPARE(chartPage("By_city"), QStringLiteral("CustomersChart_By_city_2.cshtml"));
        // Leaves "By city" as the table's one chart again for the checks of lower-case names.
        for (const char *n : {"Revenue (€)", "Revenue ($)", "By_city"})
            QVERIFY(lib.RemoveChart(QStringLiteral("Customers"), QString::fromUtf8(n)));
        QVERIFY(lib.UpdateFileLists());

        // With "Lowercase output file name" the pages named after the objects are
        // named in lower case; the project's own files keep their names.
        lib.Project()->setLowercaseFileNames(true);
        // A changed project setting takes effect when the lists are made again, not at once.
        QVERIFY(lib.UpdateFileLists());
        QCOMPARE(lib.Files(db->Table(QStringLiteral("Customers")))->ItemAt(1)->FileName(), QStringLiteral("customerslist.cshtml"));
        // The number is given as before and the whole name is then in lower case, including the
        // "List" behind it: "Order_items_2List" becomes "order_items_2list".
        QCOMPARE(lib.Files(db->Table(QStringLiteral("Order_items")))->ItemAt(1)->OutputPath(),
                 t.Dir.filePath(QStringLiteral("web/Pages/order_items_2list.cshtml")));
        QCOMPARE(chartPage("By city"), QStringLiteral("customerschart_by_city.cshtml"));
        QCOMPARE(lib.OtherFiles()->Item(QStringLiteral("index"))->FileName(), QStringLiteral("Index.cshtml"));
        lib.Project()->setLowercaseFileNames(false);
        QVERIFY(lib.UpdateFileLists());
        QCOMPARE(lib.Files(db->Table(QStringLiteral("Customers")))->ItemAt(1)->FileName(), QStringLiteral("CustomersList.cshtml"));

        // Stored choices: 1 output, 2 no header/footer.
        db->Table(QStringLiteral("Customers"))->setTblFileOutput(QStringLiteral("list=2"));
        // The number is a sum, so 3 is both output and no header and footer, and 0 is neither. The
        // project file "csproj" is not named here and keeps its default, which is to be output.
        lib.Project()->setOtherFilesOutput(QStringLiteral("program=0,index=3"));
        lib.UpdateFileLists();
        customers = lib.Files(db->Table(QStringLiteral("Customers")));
        QVERIFY(!customers->ItemAt(1)->Output());
        QVERIFY(customers->ItemAt(1)->NoHeaderFooter());
        QVERIFY(!lib.OtherFiles()->Item(QStringLiteral("program"))->Output());
        QVERIFY(lib.OtherFiles()->Item(QStringLiteral("index"))->NoHeaderFooter());
        QVERIFY(lib.OtherFiles()->Item(QStringLiteral("csproj"))->Output());
        // Reads the choice back in the same text form in which it was set.
        QCOMPARE(GetFileOutput(*db->Table(QStringLiteral("Customers"))), QStringLiteral("list=2"));

        // A new database makes the lists anew, with the choices stored in its objects.
        TKXPConnection c = db->Connection();
        // The table Customers made by this call is a new one, without the "list=2" that the
        // earlier one held, which is why its page is selected again below. From here on the
        // database is asked of lib anew and not taken from db.
        lib.ApplySchema(c, Schema({QStringLiteral("Customers")}));
        QVERIFY(lib.Files(lib.Database()->Table(QStringLiteral("Customers")))->ItemAt(1)->Output());
        // Asking for no object gives no list, not an empty one.
        QVERIFY(!lib.Files(nullptr));
        // A renamed object gets its page's new name.
        lib.Database()->Tables()->Rename(QStringLiteral("Customers"), QStringLiteral("Clients"));
        // There is no call of UpdateFileLists after the rename: Files itself returns a list that
        // fits the new name.
        QCOMPARE(lib.Files(lib.Database()->Table(QStringLiteral("Clients")))->ItemAt(1)->FileName(), QStringLiteral("ClientsList.cshtml"));
    }

    // Among many objects, a page id taken already in any letter case gets the
    // next free number, however far apart the objects are, and whatever page
    // ids the names give themselves; objects without pages or not generated
    // take no page id from the others.
    void pageIdsOfManyObjects()
    {
        // The 3000 plain names take the ids item_0 to item_2999. The names added behind them then
        // meet ids taken both early and late in that row.
        QStringList tables;
        for (int i = 0; i < 3000; ++i)
            tables << QStringLiteral("item-%1").arg(i);
        // "ITEM_10" finds item_10 taken and becomes ITEM_10_2. The table really named "item_10_2"
        // comes after it, finds that id taken in turn and becomes item_10_2_2. "Item 2999" meets
        // the last plain name and becomes Item_2999_2.
        tables << QStringLiteral("ITEM_10") << QStringLiteral("item_10_2") << QStringLiteral("Item 2999") << QStringLiteral("skipped-5")
               << QStringLiteral("Skipped_5");
        TLib t(tables, {QStringLiteral("item.20")});
        KXPDatabase *db = t.Lib.Database();
        // Set before the lists are made, since the numbering asks which objects are generated.
        db->Table(QStringLiteral("skipped-5"))->setTblGen(false);
        QVERIFY(t.Lib.UpdateFileLists());
        // An object without a list or without files gives an empty text, which then fails the
        // comparison.
        const auto page = [&](const QString &Name) {
            const KXPFiles *files = t.Lib.Files(db->Table(Name));
            return files && files->Count() > 0 ? files->ItemAt(1)->FileName() : QString();
        };
        QCOMPARE(page(QStringLiteral("item-0")), QStringLiteral("item_0List.cshtml"));
        QCOMPARE(page(QStringLiteral("item-10")), QStringLiteral("item_10List.cshtml"));
        QCOMPARE(page(QStringLiteral("ITEM_10")), QStringLiteral("ITEM_10_2List.cshtml"));
        QCOMPARE(page(QStringLiteral("item_10_2")), QStringLiteral("item_10_2_2List.cshtml"));
        QCOMPARE(page(QStringLiteral("Item 2999")), QStringLiteral("Item_2999_2List.cshtml"));
        // The view shares one set of page ids with the tables, so "item.20" meets the id of the
        // table "item-20".
        QCOMPARE(page(QStringLiteral("item.20")), QStringLiteral("item_20_2List.cshtml"));
        // The object that is not generated still has a page name in its list but does not reserve
        // it, so "Skipped_5" on the next line gets the plain name as well.
        QCOMPARE(page(QStringLiteral("skipped-5")), QStringLiteral("skipped_5List.cshtml"));
        QCOMPARE(page(QStringLiteral("Skipped_5")), QStringLiteral("Skipped_5List.cshtml"));
        // The first holder of an id keeps it unnumbered, also when a later object such as "Item
        // 2999" wants the same one.
        QCOMPARE(page(QStringLiteral("item-2999")), QStringLiteral("item_2999List.cshtml"));
    }

    // Lists made again follow what changed since the lists before: choices set on
    // a file but not stored are read again from the project, stored choices,
    // the project folder, and a page name freed by an object that is no longer
    // generated.
    void refreshedListsFollowTheProject()
    {
        TLib t({QStringLiteral("Customers"), QStringLiteral("order-items"), QStringLiteral("Order_items")});
        KXP &lib = t.Lib;
        KXPDatabase *db = lib.Database();
        KXPTable *customers = db->Table(QStringLiteral("Customers"));
        QVERIFY(lib.UpdateFileLists());
        // Changes the file entry alone, not the choice stored in the table. The next update reads
        // the table again, so both changes are gone afterwards.
        lib.Files(customers)->ItemAt(1)->setOutput(false);
        lib.Files(customers)->ItemAt(1)->setNoHeaderFooter(true);
        QVERIFY(lib.UpdateFileLists());
        QVERIFY(lib.Files(customers)->ItemAt(1)->Output());
        QVERIFY(!lib.Files(customers)->ItemAt(1)->NoHeaderFooter());

        // The same choice as above, but stored in the table, and this time it survives the update.
        customers->setTblFileOutput(QStringLiteral("list=2"));
        QVERIFY(lib.UpdateFileLists());
        QVERIFY(!lib.Files(customers)->ItemAt(1)->Output());
        QVERIFY(lib.Files(customers)->ItemAt(1)->NoHeaderFooter());
        // An empty text is no stored choice, so the page returns to the default of output with a
        // header and footer.
        customers->setTblFileOutput(QString());
        QVERIFY(lib.UpdateFileLists());
        QVERIFY(lib.Files(customers)->ItemAt(1)->Output());
        QVERIFY(!lib.Files(customers)->ItemAt(1)->NoHeaderFooter());

        // The lists hold full output paths, so a new folder must show in them after the next
        // update.
        lib.Project()->setDestinationFolder(t.Dir.filePath(QStringLiteral("other")));
        QVERIFY(lib.UpdateFileLists());
        QCOMPARE(lib.Files(customers)->ItemAt(1)->OutputPath(), t.Dir.filePath(QStringLiteral("other/Pages/CustomersList.cshtml")));

        KXPTable *second = db->Table(QStringLiteral("Order_items"));
        // As long as "order-items" is generated, it holds the plain name and this table has the
        // number.
        QCOMPARE(lib.Files(second)->ItemAt(1)->FileName(), QStringLiteral("Order_items_2List.cshtml"));
        db->Table(QStringLiteral("order-items"))->setTblGen(false);
        QVERIFY(lib.UpdateFileLists());
        QCOMPARE(lib.Files(second)->ItemAt(1)->FileName(), QStringLiteral("Order_itemsList.cshtml"));
        // The script agrees with the lists: the table stays selected under its own name, whatever
        // its page is called now.
        QCOMPARE(Selected(t.Script(), "Order_items", "list"), 1);

        // An object taken out of the database leaves the lists; the others keep theirs.
        QVERIFY(db->Tables()->Remove(QStringLiteral("Customers")));
        // The pointer customers is not used any more after the removal. The script is searched by
        // name, and -1 means that the table is not listed at all.
        QVERIFY(lib.UpdateFileLists());
        QCOMPARE(lib.Files(second)->ItemAt(1)->FileName(), QStringLiteral("Order_itemsList.cshtml"));
        QCOMPARE(Selected(t.Script(), "Customers", "list"), -1);
    }

    // The library's script refreshes the lists as it writes them: what it
    // writes of a file is what the lists hold afterwards, and a script that
    // fails part-way still leaves every list refreshed.
    void scriptRefreshesTheLists_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("written") << false;
        QTest::newRow("refused part-way") << true;
    }

    // Both rows change the stored choices after UpdateFileLists and do not call it again, so what
    // the lists hold at the end can come only from WriteGenerationScript.
    void scriptRefreshesTheLists()
    {
        QFETCH(bool, refuse);
        QStringList tables;
        // So many tables take more than 2 MB of script, as largeScript checks, against the 4096
        // bytes allowed in the second row. The writing therefore fails long before it could be
        // complete.
        for (int i = 0; i < 3000; ++i)
            tables << QStringLiteral("table_%1").arg(i);
        TLib t(tables, {});
        KXP &lib = t.Lib;
        QVERIFY(lib.UpdateFileLists());
        KXPTable *first = lib.Database()->Table(QStringLiteral("table_0"));
        KXPTable *last = lib.Database()->Table(QStringLiteral("table_2999"));
        // The changed tables are the first and the last, so the check covers both ends of the list
        // when the writing stops in between.
        first->setTblFileOutput(QStringLiteral("list=2"));
        last->setTblFileOutput(QStringLiteral("list=2"));
        rlimit limit{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &limit) == 0);
        const rlimit before = limit;
        // A write beyond the size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write fails with an error that the library can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (refuse) {
            // Lowers the soft limit and leaves the hard one, so the process may raise it again
            // without special rights.
            limit.rlim_cur = 4096;
            QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
        }
        const QString path = lib.WriteGenerationScript();
        // Put back before anything is checked, because a failed check returns at once and the
        // limit would then hold for all that the process writes later.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        // The path is empty exactly in the row in which the writing is refused.
        QCOMPARE(path.isEmpty(), refuse);
        if (!refuse) {
            QJsonObject script = QJsonDocument::fromJson(ReadFileBytes(path)).object();
            QFile::remove(path);
            // "list=2" lacks the bit for output, so the file is listed but not selected. table_1
            // has no stored choice and is selected.
            QCOMPARE(Selected(script, QStringLiteral("table_0"), QStringLiteral("list")), 0);
            QCOMPARE(Selected(script, QStringLiteral("table_2999"), QStringLiteral("list")), 0);
            QCOMPARE(Selected(script, QStringLiteral("table_1"), QStringLiteral("list")), 1);
        }
        // Checked in both rows. After the refused writing, too, the last table must have its new
        // choice, although its part of the script was not put into the file.
        for (KXPTable *table : {first, last}) {
            QVERIFY(!lib.FindFiles(table)->ItemAt(1)->Output());
            QVERIFY(lib.FindFiles(table)->ItemAt(1)->NoHeaderFooter());
        }
        QVERIFY(lib.FindFiles(lib.Database()->Table(QStringLiteral("table_1")))->ItemAt(1)->Output());
    }

    // The Generate command writes the script on the lists it made; an object
    // renamed or given a chart since has them made afresh, not left out.
    void listsMadeAgainWhenTheyNoLongerFit()
    {
        TLib t;
        KXP &lib = t.Lib;
        QVERIFY(lib.UpdateFileLists());
        // The lists just made know the table as "Orders" and know no chart, so from here they no
        // longer fit the project.
        QVERIFY(lib.Project()->RenameTable(QStringLiteral("Orders"), QStringLiteral("Sales")));
        KXPTable *customers = lib.Database()->Table(QStringLiteral("Customers"));
        QVERIFY(customers->Charts()->Add(QStringLiteral("ByCountry")));
        // With false the script is to be written on the lists already made. The checks below find
        // the new name and the chart's page all the same, so lists that do not fit are made again
        // first.
        const QString path = lib.WriteGenerationScript(false);
        QVERIFY2(!path.isEmpty(), qPrintable(lib.LastError));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject script = QJsonDocument::fromJson(file.readAll()).object();
        file.remove();
        QCOMPARE(Selected(script, QStringLiteral("Sales"), QStringLiteral("list")), 1);
        QCOMPARE(Selected(script, QStringLiteral("Orders"), QStringLiteral("list")), -1);
        // The chart's page is listed in the group of its table, with "rptchart" as its name.
        QCOMPARE(Selected(script, QStringLiteral("Customers"), QStringLiteral("rptchart")), 1);
        QCOMPARE(lib.FindFiles(lib.Database()->Table(QStringLiteral("Sales")))->Count(), 1);
    }

    void scriptContent()
    {
        TLib t;
        KXP &lib = t.Lib;
        KXPProject *p = lib.Project();
        // The marked texts put into password settings are searched for in the whole script further
        // down.
        p->setAdminPassword(QStringLiteral("Admin-Secret-2"));
        p->setSmtpServerPassword(QStringLiteral("Smtp-Secret-3"));
        // Set as a text, and expected back as a text and not as a number. TRichLib sets the same
        // name with a number to cover the other case.
        lib.SetSetting(QStringLiteral("HttpSysPort"), QStringLiteral("5123"));
        // A setting with a name of the user's own choice. Its name marks it as a password, so
        // neither the value nor the name may reach the script.
        lib.SetSetting(QStringLiteral("MyPassword"), QStringLiteral("Named-Secret-4"));
        // The security settings that only name a password's field or page are no secrets.
        p->setSecurityType(QStringLiteral("Both"));
        p->setUserTable(QStringLiteral("users"));
        // This name and the three after it contain "Password" but hold a field name, a switch or a
        // number of days, and the generator needs them. The word in the name alone is therefore
        // not enough to leave a setting out.
        p->setPasswordField(QStringLiteral("pwhash"));
        p->setHashedPassword(true);
        p->setChangePasswordPage(true);
        p->setPasswordExpiryDays(30);
        // User levels, the owner's user id and translations as the security and language windows set them.
        KXPDatabase *levelsDb = lib.Database();
        // The text has quotes, commas and semicolons of its own and must come back from the script
        // exactly as it was set.
        levelsDb->setDefaultUserLevels(QStringLiteral("0,\"Default\",0;1,\"Sales\",104"));
        levelsDb->setUserLevelField(QStringLiteral("Level"));
        levelsDb->setUserIdField(QStringLiteral("Id"));
        levelsDb->setUseDynamicUserLevel(true);
        levelsDb->setUserLevelTable(QStringLiteral("levels"));
        levelsDb->setUserLevelIdField(QStringLiteral("levelid"));
        levelsDb->setUserLevelNameField(QStringLiteral("levelname"));
        levelsDb->setUserLevelPermissionTable(QStringLiteral("perms"));
        levelsDb->setPermissionUserLevelField(QStringLiteral("levelid"));
        levelsDb->setPermissionTableNameField(QStringLiteral("tname"));
        levelsDb->setPermissionField(QStringLiteral("perm"));
        p->Language()->SetTablePhrase(QStringLiteral("fr-FR"), QStringLiteral("Orders"), QStringLiteral("TblCaption"),
                                      QStringLiteral("Commandes"));
        // The ampersand and the quotes are there to show that the phrase reaches the script as
        // plain data and returns unchanged after parsing.
        p->Language()->SetFieldPhrase(QStringLiteral("fr-FR"), QStringLiteral("Orders"), QStringLiteral("Name"),
                                      QStringLiteral("FldCaption"), QStringLiteral("Nom & \"client\""));
        KXPTable *orders = lib.Database()->Table(QStringLiteral("Orders"));
        orders->setTblSecurity(QStringLiteral("0,\"Default\",0;1,\"Sales\",108"));
        orders->setTblAnonymousAllow(8);
        orders->setTblUserIDField(QStringLiteral("Name"));
        orders->setTblUserIDAllow(104);
        // Orders remains in the script with "generate" false, and its list page stays selected:
        // whether an object is generated and whether its file is chosen are kept separately.
        orders->setTblGen(false);
        orders->setTblCaption(QStringLiteral("All orders"));
        // Takes the field out of the list page alone. The other three pages must still have it,
        // which is checked below.
        orders->Fields()->Item(QStringLiteral("Name"))->setFldList(false);
        orders->Fields()->Item(QStringLiteral("Name"))->setFldCaption(QStringLiteral("Customer"));
        lib.Database()->Table(QStringLiteral("Customers"))->setTblFileOutput(QStringLiteral("list=0"));
        // A field of a type the project cannot use.
        orders->Fields()->ItemAt(1)->setFldSupported(false);
        // A custom field: no column of the table, but the value of its expression.
        QVERIFY2(lib.AddCustomField(QStringLiteral("Customers"), QStringLiteral("Shout"), QStringLiteral("upper(\"Name\") || '!'")),
                 qPrintable(p->LastError));
        QStringList progress;
        // Every progress line is kept, so the test can also check that a certain line is absent.
        lib.SetProgressCallback([&progress](const QString &Line) { progress << Line; });

        const QString path = lib.WriteGenerationScript();
        QVERIFY2(!path.isEmpty(), qPrintable(lib.LastError));
        QVERIFY(lib.LastError.isEmpty());
        QVERIFY(path.startsWith(QDir::tempPath()));
        // The mask keeps the read rights of the group and of others, and nothing may be left of
        // them: the script in the shared temporary folder is for its owner.
        QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.remove();
        // Searches the raw bytes and not the parsed members, so a password is found wherever in
        // the script it might stand.
        for (const char *secret : {"Db-Secret-1", "Admin-Secret-2", "Smtp-Secret-3", "Named-Secret-4"})
            QVERIFY2(!bytes.contains(secret), secret);

        const QJsonObject s = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(s.value("version").toInt(), 1);
        const QJsonObject project = s.value("project").toObject();
        QCOMPARE(project.value("name").toString(), QStringLiteral("shop"));
        QCOMPARE(project.value("csProjName").toString(), QStringLiteral("ShopWeb"));
        QCOMPARE(project.value("destinationFolder").toString(), t.Dir.filePath(QStringLiteral("web/")));
        QCOMPARE(project.value("templateFile").toString(), t.Dir.filePath(QStringLiteral("t.zip")));
        // The project may hold its id in braces, but the script gives it without them.
        // scriptMatchesFixture takes them off for the same reason.
        QVERIFY(!project.value("id").toString().startsWith('{'));
        const QJsonObject settings = project.value("settings").toObject();
        QCOMPARE(settings.value("HttpSysPort").toString(), QStringLiteral("5123"));
        QCOMPARE(settings.value("SecurityType").toString(), QStringLiteral("Both"));
        QCOMPARE(settings.value("UserTable").toString(), QStringLiteral("users"));
        QCOMPARE(settings.value("PasswordField").toString(), QStringLiteral("pwhash"));
        QCOMPARE(settings.value("HashedPassword").toBool(), true);
        QCOMPARE(settings.value("ChangePasswordPage").toBool(), true);
        QCOMPARE(settings.value("PasswordExpiryDays").toInt(), 30);
        // The names must be missing too: a password setting is left out as a whole and not written
        // with an empty value.
        for (const char *secret : {"AdminPassword", "SmtpServerPassword", "MyPassword"})
            QVERIFY2(!settings.contains(QLatin1String(secret)), secret);
        const QJsonObject dbSecurity = s.value("database").toObject().value("security").toObject();
        QCOMPARE(dbSecurity.value("defaultUserLevels").toString(), QStringLiteral("0,\"Default\",0;1,\"Sales\",104"));
        QCOMPARE(dbSecurity.value("userLevelField").toString(), QStringLiteral("Level"));
        QCOMPARE(dbSecurity.value("userIdField").toString(), QStringLiteral("Id"));
        QCOMPARE(dbSecurity.value("useDynamicUserLevel").toBool(), true);
        QCOMPARE(dbSecurity.value("userLevelTable").toString(), QStringLiteral("levels"));
        QCOMPARE(dbSecurity.value("userLevelIdField").toString(), QStringLiteral("levelid"));
        QCOMPARE(dbSecurity.value("userLevelNameField").toString(), QStringLiteral("levelname"));
        QCOMPARE(dbSecurity.value("userLevelPermissionTable").toString(), QStringLiteral("perms"));
        QCOMPARE(dbSecurity.value("permissionUserLevelField").toString(), QStringLiteral("levelid"));
        QCOMPARE(dbSecurity.value("permissionTableNameField").toString(), QStringLiteral("tname"));
        QCOMPARE(dbSecurity.value("permissionField").toString(), QStringLiteral("perm"));
        // Index 1 is Orders, because the script keeps the order of the schema.
        const QJsonObject ordersSecurity = s.value("tables").toArray().at(1).toObject().value("security").toObject();
        QCOMPARE(ordersSecurity.value("levels").toString(), QStringLiteral("0,\"Default\",0;1,\"Sales\",108"));
        QCOMPARE(ordersSecurity.value("anonymousAllow").toInt(), 8);
        QCOMPARE(ordersSecurity.value("userIdField").toString(), QStringLiteral("Name"));
        QCOMPARE(ordersSecurity.value("userIdAllow").toInt(), 104);
        // Customers has no security settings, and the script then has no "security" member for it
        // at all.
        QVERIFY(!s.value("tables").toArray().at(0).toObject().contains(QLatin1String("security")));
        const QJsonArray phrases = s.value("phrases").toArray();
        QCOMPARE(phrases.size(), 2);
        // The test does not rely on the order of the phrases. Each one is compared as a whole
        // object, so an extra or a missing member would fail. A table's phrase has no "item",
        // while a field's phrase names the field there.
        QVERIFY(phrases.contains(QJsonObject{{"kind", "table"}, {"lang", "fr-FR"}, {"object", "Orders"},
                                             {"property", "TblCaption"}, {"text", "Commandes"}}));
        QVERIFY(phrases.contains(QJsonObject{{"item", "Name"}, {"kind", "field"}, {"lang", "fr-FR"}, {"object", "Orders"},
                                             {"property", "FldCaption"}, {"text", "Nom & \"client\""}}));
        const QJsonObject db = s.value("database").toObject();
        QCOMPARE(db.value("type").toString(), QStringLiteral("sqlite"));
        QCOMPARE(db.value("path").toString(), t.Dir.filePath(QStringLiteral("shop.db")));

        const QJsonArray tables = s.value("tables").toArray();
        QCOMPARE(tables.size(), 3);
        const QJsonObject o = tables.at(1).toObject();
        QCOMPARE(o.value("name").toString(), QStringLiteral("Orders"));
        QCOMPARE(o.value("type").toString(), QStringLiteral("TABLE"));
        QCOMPARE(o.value("generate").toBool(), false);
        QCOMPARE(o.value("caption").toString(), QStringLiteral("All orders"));
        const QJsonObject name = o.value("fields").toArray().at(1).toObject();
        QCOMPARE(name.value("name").toString(), QStringLiteral("Name"));
        QCOMPARE(name.value("list").toBool(), false);
        QCOMPARE(name.value("caption").toString(), QStringLiteral("Customer"));
        QCOMPARE(o.value("fields").toArray().at(0).toObject().value("primaryKey").toBool(), true);
        const QJsonObject unsupported = o.value("fields").toArray().at(0).toObject();
        // The default of true makes a missing member fail, so each of the four pages must say
        // false for the field of an unsupported type.
        for (const char *page : {"list", "add", "edit", "view"})
            QVERIFY2(!unsupported.value(QLatin1String(page)).toBool(true), page);
        // Here the default is false, so these members must be present and true: only the list page
        // was switched off for this field.
        for (const char *page : {"add", "edit", "view"})
            QVERIFY2(name.value(QLatin1String(page)).toBool(false), page);
        QCOMPARE(tables.at(2).toObject().value("type").toString(), QStringLiteral("VIEW"));
        const QJsonArray customerFields = tables.at(0).toObject().value("fields").toArray();
        // The custom field is added behind ID and Name. It differs from them by its "expression",
        // which an ordinary column does not have.
        QCOMPARE(customerFields.size(), 3);
        QCOMPARE(customerFields.at(2).toObject().value("name").toString(), QStringLiteral("Shout"));
        QCOMPARE(customerFields.at(2).toObject().value("expression").toString(), QStringLiteral("upper(\"Name\") || '!'"));
        QVERIFY(!customerFields.at(1).toObject().contains(QLatin1String("expression")));

        QCOMPARE(Selected(s, "Customers", "list"), 0);
        // Selected although Orders is not generated, since no choice was stored for its page.
        QCOMPARE(Selected(s, "Orders", "list"), 1);
        QCOMPARE(Selected(s, "OTHER", "csproj"), 1);

        // Progress: one line per generated object, with its percentage marker.
        QCOMPARE(progress.first(), QStringLiteral("Writing generation script..."));
        // Customers is the first of three objects, and 100 / 3 gives 33. Orders is not generated
        // but still counts in the three. The marks around the number are terminal codes for green
        // and for the return to normal.
        QVERIFY(progress.contains(QStringLiteral("Processing table Customers \x1b[32m33%\x1b[0m")));
        // The object that is not generated gets no progress line.
        QVERIFY(!progress.join('\n').contains(QStringLiteral("table Orders")));
    }

    // An ODBC project names the generator's "odbc" type with its data source, its
    // stored connection string (no password) and its identifier quotes.
    void odbcDatabaseInScript()
    {
        TLib t;
        KXPDatabase *db = t.Lib.Database();
        db->setType(QStringLiteral("ODBC"));
        db->setProvider(QStringLiteral("ODBC"));
        db->setName(QStringLiteral("shop_dsn"));
        db->setConnectionString(QStringLiteral("DSN=shop_dsn;UID=u"));
        db->setQuoteStart(QStringLiteral("`"));
        db->setQuoteEnd(QStringLiteral("`"));
        const QJsonObject d = t.Script().value(QStringLiteral("database")).toObject();
        // The script writes the type in lower case, although the project holds it in capitals.
        QCOMPARE(d.value("type").toString(), QStringLiteral("odbc"));
        // For ODBC the database's name is the data source, so it appears as "dsn".
        QCOMPARE(d.value("dsn").toString(), QStringLiteral("shop_dsn"));
        QCOMPARE(d.value("connectionString").toString(), QStringLiteral("DSN=shop_dsn;UID=u"));
        QCOMPARE(d.value("quoteStart").toString(), QStringLiteral("`"));
        QCOMPARE(d.value("quoteEnd").toString(), QStringLiteral("`"));
    }

    // The extensions switched on or off in the extension manager and the values of
    // their project, table and field settings reach the generator.
    void extensionsInScript()
    {
        TLib t;
        KXP &lib = t.Lib;
        const QJsonObject none = t.Script();
        // A project without extensions has neither member, not two empty arrays.
        QVERIFY(!none.contains(QLatin1String("extensions")) && !none.contains(QLatin1String("extensionValues")));
        lib.AddExtension(QStringLiteral("DateTimePicker"), QStringLiteral("datetimepicker.zip"), QStringLiteral("datetimepicker.xml"));
        // Only the first extension is switched on. The second is left as it was added and is
        // expected with "enabled" false, so extensions that are off are listed too.
        lib.Project()->Extensions()->Item(QStringLiteral("DateTimePicker"))->setEnabled(true);
        lib.AddExtension(QStringLiteral("TimePicker"), QStringLiteral("timepicker.zip"), QStringLiteral("timepicker.xml"));
        // The five values differ in scope and in type. The scope shows in the script by the
        // members present: none for the project, "table" for a table, and "table" with "field" for
        // a field. The types must be kept, so true and 15 do not become texts.
        QVERIFY(lib.SetProjectExtensionProperty(QStringLiteral("DateTimePicker"), QStringLiteral("useCurrent"), true));
        QVERIFY(lib.SetProjectExtensionProperty(QStringLiteral("DateTimePicker"), QStringLiteral("theme"), QStringLiteral("dark")));
        QVERIFY(lib.SetTableExtensionProperty(QStringLiteral("DateTimePicker"), QStringLiteral("Orders"), QStringLiteral("color"),
                                              QStringLiteral("#ff0000")));
        QVERIFY(lib.SetFieldExtensionProperty(QStringLiteral("DateTimePicker"), QStringLiteral("Orders"), QStringLiteral("Name"),
                                              QStringLiteral("stepping"), qlonglong(15)));
        QVERIFY(lib.SetFieldExtensionProperty(QStringLiteral("DateTimePicker"), QStringLiteral("Orders"), QStringLiteral("Name"),
                                              QStringLiteral("format"), QStringLiteral("dd.MM.yyyy \"Uhr\"")));
        const QJsonObject s = t.Script();
        const QJsonArray extensions = s.value("extensions").toArray();
        QCOMPARE(extensions.size(), 2);
        QVERIFY(extensions.contains(QJsonObject{{"enabled", true}, {"file", "datetimepicker.zip"}, {"name", "DateTimePicker"},
                                                {"xmlFile", "datetimepicker.xml"}}));
        QVERIFY(extensions.contains(QJsonObject{{"enabled", false}, {"file", "timepicker.zip"}, {"name", "TimePicker"},
                                                {"xmlFile", "timepicker.xml"}}));
        const QJsonArray values = s.value("extensionValues").toArray();
        // Two values for the project, one for the table and two for the field. Values of different
        // scopes share this one array.
        QCOMPARE(values.size(), 5);
        QVERIFY(values.contains(QJsonObject{{"extension", "DateTimePicker"}, {"name", "useCurrent"}, {"value", true}}));
        QVERIFY(values.contains(QJsonObject{{"extension", "DateTimePicker"}, {"name", "theme"}, {"value", "dark"}}));
        QVERIFY(values.contains(
            QJsonObject{{"extension", "DateTimePicker"}, {"name", "color"}, {"table", "Orders"}, {"value", "#ff0000"}}));
        QVERIFY(values.contains(QJsonObject{
            {"extension", "DateTimePicker"}, {"field", "Name"}, {"name", "stepping"}, {"table", "Orders"}, {"value", 15}}));
        QVERIFY(values.contains(QJsonObject{{"extension", "DateTimePicker"},
                                            {"field", "Name"},
                                            {"name", "format"},
                                            {"table", "Orders"},
                                            {"value", "dd.MM.yyyy \"Uhr\""}}));
    }

    void generateAllSelectsEverything()
    {
        TLib t;
        // Both a table's page and a file of the project are switched off, so GenAll is shown to
        // override the two kinds of stored choice.
        t.Lib.Database()->Table(QStringLiteral("Customers"))->setTblFileOutput(QStringLiteral("list=0"));
        t.Lib.Project()->setOtherFilesOutput(QStringLiteral("program=0"));
        t.Lib.SetSetting(QStringLiteral("GenAll"), true);
        const QJsonObject s = t.Script();
        QCOMPARE(Selected(s, "Customers", "list"), 1);
        QCOMPARE(Selected(s, "OTHER", "program"), 1);
        // The text "False" counts as off. The stored "list=0" works again, so GenAll had merely
        // covered it and not overwritten it.
        t.Lib.SetSetting(QStringLiteral("GenAll"), QStringLiteral("False"));
        QCOMPARE(Selected(t.Script(), "Customers", "list"), 0);
    }

    void scriptFailures_data()
    {
        // The first column names the one step that scriptFailures spoils. The second is the whole
        // message expected for it.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        QTest::newRow("no database") << "database" << "The project has no database.";
        QTest::newRow("no project-file name") << "names" << "The project has no name for its project file.";
        QTest::newRow("bad project-file name") << "csproj" << "\"a/b\" cannot be used as the name of the project file.";
        QTest::newRow("no folder") << "folder" << "The project has no project folder.";
        QTest::newRow("aborted") << "abort" << "Generation aborted by user.";
    }

    void scriptFailures()
    {
        QFETCH(QString, change);
        QFETCH(QString, error);
        TLib t;
        KXPProject *p = t.Lib.Project();
        // Closing the connection leaves the project open but without a database.
        if (change == QLatin1String("database"))
            t.Lib.CloseConnection();
        // Both names have to go, because the project's name stands in when the project file has
        // none.
        if (change == QLatin1String("names")) {
            p->setCsProjName(QString());
            p->setProjName(QString());
        }
        if (change == QLatin1String("csproj"))
            p->setCsProjName(QStringLiteral("a/b"));
        // A folder of blanks alone counts as no folder.
        if (change == QLatin1String("folder"))
            p->setDestinationFolder(QStringLiteral("  "));
        if (change == QLatin1String("abort"))
            t.Lib.SetAborted(true);
        // A list from before the run, so that scripts already lying in the temporary folder do not
        // disturb the check that this run left none.
        const QStringList before = QDir::temp().entryList({QStringLiteral("velobrix-script-*.json")});
        QVERIFY(t.Lib.WriteGenerationScript().isEmpty());
        QCOMPARE(t.Lib.LastError, error);
        // The message is set in the library and in its project alike, so a caller may read it from
        // either.
        QCOMPARE(t.Lib.Project()->LastError, error);
        QCOMPARE(QDir::temp().entryList({QStringLiteral("velobrix-script-*.json")}), before);
    }

    // A script many times the writer's buffer is written whole, with a progress
    // line for each object; when the file refuses bytes part-way, or the run is
    // cancelled part-way, the run fails with its message and leaves no script.
    void largeScript_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        // An empty error marks the row that must succeed, and the test branches on that.
        QTest::newRow("written") << QString() << QString();
        // Only the beginning of the message is given, as more text follows it. The test therefore
        // compares with startsWith.
        QTest::newRow("refused part-way") << "refuse" << "Cannot write the generation script ";
        QTest::newRow("cancelled part-way") << "cancel" << "Generation aborted by user.";
    }

    void largeScript()
    {
        QFETCH(QString, change);
        QFETCH(QString, error);
        QStringList tables;
        for (int i = 0; i < 3000; ++i)
            tables << QStringLiteral("table_%1").arg(i);
        TLib t(tables, {});
        int processed = 0;
        QStringList progress;
        t.Lib.SetProgressCallback([&](const QString &Text) {
            // Leaves out the opening line about writing the script, so that progress holds just
            // the lines that belong to objects.
            if (!Text.startsWith(QLatin1String("Processing ")))
                return;
            progress << Text;
            // Cancels from within the callback, while the run is going on and most of the objects
            // are done.
            if (++processed == 2500 && change == QLatin1String("cancel"))
                t.Lib.SetAborted(true);
        });
        rlimit limit{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &limit) == 0);
        const rlimit before = limit;
        // Without this, the refused write would end the whole test process and not just fail.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (change == QLatin1String("refuse")) {
            limit.rlim_cur = 1536 * 1024;   // a file may not grow beyond this
            QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
        }
        const QStringList scripts = QDir::temp().entryList({QStringLiteral("velobrix-script-*.json")});
        const QString path = t.Lib.WriteGenerationScript();
        // The limit and the signal's handler are restored before the first check, so a failing
        // check cannot leave them changed for later tests.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        if (error.isEmpty()) {
            QVERIFY2(!path.isEmpty(), qPrintable(t.Lib.LastError));
            const QByteArray bytes = ReadFileBytes(path);
            QFile::remove(path);
            // The whole script is larger than 2 MB, which also shows that the limit of 1.5 MB in
            // the second row is reached in the middle of the writing.
            QVERIFY(bytes.size() > 2 * 1024 * 1024);
            const QJsonDocument document = QJsonDocument::fromJson(bytes);
            QCOMPARE(document.object().value("tables").toArray().size(), tables.size());
            // The parsed script, laid out again, must give the same bytes, so any slip in
            // indentation, commas or escapes shows.
            QCOMPARE(bytes, DocumentLayout(document.object()));
            // A progress line for each object, its percentage of every width.
            QCOMPARE(progress.size(), tables.size());
            // The percentage is cut down to a whole number: the first of 3000 is 0.03 and gives 0,
            // the 30th gives 1, the 1500th gives 50 and the last one 100.
            QCOMPARE(progress.at(0), QStringLiteral("Processing table table_0 \x1b[32m0%\x1b[0m"));
            QCOMPARE(progress.at(29), QStringLiteral("Processing table table_29 \x1b[32m1%\x1b[0m"));
            QCOMPARE(progress.at(1499), QStringLiteral("Processing table table_1499 \x1b[32m50%\x1b[0m"));
            QCOMPARE(progress.last(), QStringLiteral("Processing table table_2999 \x1b[32m100%\x1b[0m"));
            return;
        }
        QVERIFY(path.isEmpty());
        QVERIFY2(t.Lib.LastError.startsWith(error), qPrintable(t.Lib.LastError));
        QCOMPARE(t.Lib.Project()->LastError, t.Lib.LastError);
        // The run stops before the next object: no further line comes after the 2500th, in which
        // the cancelling was asked for.
        if (change == QLatin1String("cancel"))
            QCOMPARE(processed, 2500);
        // After a failure the half-written file must be gone, so the folder lists the same scripts
        // as before.
        QCOMPARE(QDir::temp().entryList({QStringLiteral("velobrix-script-*.json")}), scripts);
    }

    // The script is written as it is produced; its bytes are those of the same
    // content put in a JSON document and written in its indented form, the
    // objects first (see DocumentLayout), with every part of the format present: charts with trendlines and extension values,
    // a dashboard, lookups with parent fields, scripts and custom templates, a
    // linked database, ODBC quotes, and texts that need escapes or multi-byte UTF-8.
    void streamedScriptMatchesDocument_data()
    {
        QTest::addColumn<bool>("odbc");
        QTest::newRow("sqlite") << false;
        QTest::newRow("odbc") << true;
    }

    void streamedScriptMatchesDocument()
    {
        QFETCH(bool, odbc);
        TRichLib t(odbc);
        QVERIFY(t.Ready);
        const QByteArray streamed = t.Script();
        QVERIFY2(!streamed.isEmpty(), qPrintable(t.Lib.LastError));
        // Checks the password of the linked database, which TRichLib sets apart from the project's
        // own.
        QVERIFY(!streamed.contains("Link-Secret-5"));
        // The comparison of layouts below takes its content from the script itself and so could
        // not notice a part that is absent. This line and the ones after it make sure that the
        // parts are there.
        QVERIFY(streamed.contains("\"chart\": \"By city\""));
        QVERIFY(streamed.contains("\"trendlines\""));
        QVERIFY(streamed.contains("\"parents\""));
        // Also fixes the form of an array: the bracket stands behind the key, and the first object
        // starts on a new line, eight blanks in.
        QVERIFY(streamed.contains("\"customScripts\": [\n        {"));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(streamed, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        // Parses the script and lays it out again. Equal bytes mean that the streamed form follows
        // the document's rules throughout.
        QCOMPARE(streamed, DocumentLayout(document.object()));
        const QJsonObject s = document.object();
        // Comparing with the original text shows that each odd character, the lone surrogate
        // included, comes back from the escapes.
        QCOMPARE(s.value("tables").toArray().at(2).toObject().value("name").toString(), t.Odd);
        QCOMPARE(s.value("tables").toArray().at(2).toObject().value("caption").toString(), t.Odd);
        const QJsonObject lookup = s.value("tables").toArray().at(1).toObject().value("fields").toArray().at(1).toObject().value("lookup").toObject();
        // The unset second display field leaves no empty entry between the two.
        QCOMPARE(lookup.value("displayFields").toArray(), (QJsonArray{"Name", "ID"}));
        QCOMPARE(lookup.value("parents").toArray().at(0).toObject().value("table").toString(), QStringLiteral("Names"));
        QCOMPARE(s.value("project").toObject().value("settings").toObject().value("HttpSysPort").toVariant().toInt(), 5123);
        QCOMPARE(s.value("linkDatabases").toArray().size(), 1);
        QCOMPARE(s.value("scripts").toArray().size(), 2);
        QCOMPARE(s.value("customScripts").toArray().size(), 1);
    }

    // The whole script, byte for byte, as kept beside this suite (the temporary
    // folder and the project's id put as @DIR@ and @ID@). VBX_WRITE_FIXTURES=1
    // writes the files anew.
    void scriptMatchesFixture_data()
    {
        QTest::addColumn<bool>("odbc");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("sqlite") << false << QStringLiteral("kxpgenerate-script-sqlite.json");
        QTest::newRow("odbc") << true << QStringLiteral("kxpgenerate-script-odbc.json");
    }

    void scriptMatchesFixture()
    {
        QFETCH(bool, odbc);
        QFETCH(QString, fixture);
        TRichLib t(odbc);
        QVERIFY(t.Ready);
        QByteArray bytes = t.Script();
        QVERIFY2(!bytes.isEmpty(), qPrintable(t.Lib.LastError));
        // The script holds the id without braces, so they are taken off here, or the replacement
        // below would not find it.
        QString id = t.Lib.Project()->ProjID().trimmed();
        if (id.startsWith(QLatin1Char('{')) && id.endsWith(QLatin1Char('}')))
            id = id.mid(1, id.size() - 2);
        // An empty id would give the replacement below nothing definite to search for.
        QVERIFY(!id.isEmpty());
        // The canonical path goes first, because it may contain the other one. If the folder is
        // /a/b/x and its canonical path /r/a/b/x, replacing the shorter one first would leave
        // "/r@DIR@" behind.
        bytes.replace(QDir(t.Dir.path()).canonicalPath().toUtf8(), "@DIR@");
        bytes.replace(t.Dir.path().toUtf8(), "@DIR@");
        bytes.replace(id.toUtf8(), "@ID@");
        // The kept files are looked for beside this source file, by the path the compiler was
        // given for it.
        const QString here = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath();
        const QString file = here + QLatin1Char('/') + fixture;
        // With the variable set, the file read next is the one just written, so the row then
        // passes whatever the script holds. Such a run renews the files, and their changes are to
        // be looked at by hand.
        if (qgetenv("VBX_WRITE_FIXTURES") == "1")
            WriteFileBytes(file, bytes);
        const QByteArray expected = ReadFileBytes(file);
        // Names the file when it is missing or empty, which tells more than a comparison of a
        // whole script with nothing.
        QVERIFY2(!expected.isEmpty(), qPrintable(file));
        QCOMPARE(bytes, expected);
    }

    // A template package named relative to the working folder, where the designer
    // found it, reaches the generator (which runs in another folder) by its full path.
    void relativeTemplateFileGoesByItsFullPath()
    {
        TLib t;
        // The blanks at both ends are meant to go: the expected path is the working folder joined
        // with "templates/t.zip" without them.
        t.Lib.Project()->setTemplateFile(QStringLiteral(" templates/t.zip "));
        QCOMPARE(t.Script().value("project").toObject().value("templateFile").toString(),
                 QDir::current().absoluteFilePath(QStringLiteral("templates/t.zip")));
    }

    void projectNameStandsInForProjectFileName()
    {
        TLib t;
        // With no name for the project file, the script takes the project's own name, "shop".
        // scriptFailures covers the case in which both are empty.
        t.Lib.Project()->setCsProjName(QString());
        QCOMPARE(t.Script().value("project").toObject().value("csProjName").toString(), QStringLiteral("shop"));
    }

    // The field's validation settings reach the script as typed: texts that look
    // like code stay data.
    void validationReachesScript()
    {
        TLib t;
        KXPProject *p = t.Lib.Project();
        KXPField *f = p->Database()->Table(QStringLiteral("Customers"))->Fields()->Item(QStringLiteral("Name"));
        QVERIFY(f);
        // The quotes at both ends belong to the text, and so do the backslashes left once C++ has
        // read the literal. All must come back character for character.
        const QString pattern = QStringLiteral("\"^[a-z]+\\\"x@\\\\d{2}$\"");
        // Collects what a writer or a template might take for its own: quotes, a closing tag, a
        // newline, several forms of placeholder and a backslash at the very end, which could
        // swallow the closing quote.
        const QString message = QStringLiteral("Bad \"mail\" </script>\n'q' @{1} ${x} {0} \u00e9\\");
        f->setFldValidate(QStringLiteral("REGEX"));
        f->setFldServerValidateArgs(pattern);
        f->setFldClientValidateArgs(QStringLiteral("/^[a-z]+'\"<\\/script>$/"));
        f->setFldErrMsg(message);
        f->setFldRequired(true);
        f->setFldCheckDuplicate(true);
        KXPField *id = p->Database()->Table(QStringLiteral("Customers"))->Fields()->Item(QStringLiteral("ID"));
        // A second kind of check on another field: the range uses the two limits, and they are
        // stored and expected as texts.
        id->setFldValidate(QStringLiteral("RANGE"));
        id->setFldMin(QStringLiteral("1"));
        id->setFldMax(QStringLiteral("99"));
        const QJsonObject s = t.Script();
        const QJsonArray fields = s.value("tables").toArray().at(0).toObject().value("fields").toArray();
        const QJsonObject v = fields.at(1).toObject().value("validation").toObject();
        QCOMPARE(v.value("validate").toString(), QStringLiteral("REGEX"));
        QCOMPARE(v.value("serverArgs").toString(), pattern);
        QCOMPARE(v.value("clientArgs").toString(), QStringLiteral("/^[a-z]+'\"<\\/script>$/"));
        QCOMPARE(v.value("errorMessage").toString(), message);
        QCOMPARE(v.value("required").toBool(), true);
        QCOMPARE(v.value("checkDuplicate").toBool(), true);
        // A limit that is not set is left out, not written as an empty text.
        QVERIFY(!v.contains("min"));
        const QJsonObject range = fields.at(0).toObject().value("validation").toObject();
        QCOMPARE(range.value("validate").toString(), QStringLiteral("RANGE"));
        QCOMPARE(range.value("min").toString(), QStringLiteral("1"));
        QCOMPARE(range.value("max").toString(), QStringLiteral("99"));
        // A field without any check carries no validation member.
        QVERIFY(!s.value("tables").toArray().at(1).toObject().value("fields").toArray().at(0).toObject().contains("validation"));
    }
};

// The generated moc source is included behind this line because the class with Q_OBJECT is defined
// in this source file and not in a header.
VBX_TEST_MAIN(TestKxpGenerate)
#include "tst_kxpgenerate.moc"
