// The project's user code: server events, client scripts and custom templates by
// their seven keys, kept in the project file and handed to the generation script.
#include "testmain.h"
#include "testproject.h"
#include "genlib/KXP.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Checks that user code attached to a project is found by its seven keys, follows its owner when
// that is renamed or removed, and survives the project file and the generation script. The tests
// build a one-table shop project through TLib, put TEntry records into it with Add(), act on the
// project and then look the scripts up again. Where a test saves, it closes and reopens the
// project, so the later checks see what came from the file. After that step the project has to be
// fetched from the library again.
TSchema OneTable()
{
    TSchemaField id;
    id.Name = QStringLiteral("ID");
    id.AdoType = 3;
    id.NativeType = QStringLiteral("INTEGER");
    id.PrimaryKey = true;
    TSchema s;
    s.Tables.append(TSchemaTable{QStringLiteral("orders"), QString(), false, QString(), {id}});
    return s;
}

// Dir is declared before Lib, so it is destroyed after it: the folder is still there while the
// library shuts down.
struct TLib {
    QTemporaryDir Dir;
    KXP Lib;
    TLib()
    {
        NewShopProject(Lib, Dir, OneTable());
        // Taken after NewShopProject() has run, so that the settings below go to the project the
        // tests will use.
        KXPProject *p = Lib.Project();
        p->setCsProjName(QStringLiteral("ShopWeb"));
        p->setDestinationFolder(Dir.filePath(QStringLiteral("web/")));
        p->setTemplateFile(Dir.filePath(QStringLiteral("t.zip")));
    }
};

// Keys must hold all seven strings, with an empty one for a key that does not apply, because Add()
// and the tests index it up to 6.
struct TEntry {
    QStringList Keys; // type, code type, name, language, id, table, field
    QString Code;
};

QList<TEntry> Entries()
{
    // The order matters: the generation script test reads the first four by position and compares
    // the second with Entries().at(1). The template stands after those four, so moving it to a
    // list of its own does not shift them. The texts hold CRLF and LF line ends, a tab, markup
    // characters, quotes and a last line of blanks, which careless XML writing or reading would
    // change.
    return {
        {{"Server", "Global", "Global Code", "C#", "", "", ""}, "public static int Twice(int x) => 2 * x;\r\n"},
        {{"Server", "Table", "Row_Inserting", "C#", "add", "orders", ""}, "// <b> & \"quotes\"\r\n\treturn true;"},
        {{"Client", "Table", "Startup Script", "JavaScript", "list", "orders", ""}, "alert('x');\n  \n"},
        {{"Client", "Field", "Events", "JavaScript", "", "orders", "ID"}, "{ \"change\": f }"},
        {{"Template", "Table", "CustomTemplateBody", "Template", "list", "orders", ""}, "<div>{{{value field}}}</div>"},
        // XML 1.0 cannot hold a form feed or an escape character.
        {{"Server", "Table", "Row\x1b" "Odd", "C#", "list", "orders", ""}, "x\x0cy"},
    };
}

bool Add(KXPProject &P, const TEntry &E)
{
    const QStringList &K = E.Keys;
    // AddScript() refuses keys that are already taken, so an entry added twice makes the calling
    // test fail here instead of overwriting the earlier code.
    if (!P.AddScript(K[0], K[1], K[2], K[3], K[4], K[5], K[6]))
        return false;
    // The result is used without a null check because the same seven keys were added just above.
    P.GetScript(K[0], K[1], K[2], K[3], K[4], K[5], K[6])->SetCode(E.Code);
    return true;
}
} // namespace

// A test starts from its own TLib, so the script counts it compares do not depend on the tests run
// before it.
class TestKXPScripts : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void keysAreComparedWithoutLetterCase()
    {
        TLib L;
        KXPProject &P = *L.Lib.Project();
        // Cleared so that the flag checked after AddScript() can come from that call alone.
        P.SetModified(false);
        QVERIFY(P.AddScript("Server", "Table", "Row_Inserted", "C#", "list", "orders", ""));
        QVERIFY(P.Modified());
        QVERIFY(P.ScriptExists("server", "TABLE", "row_inserted", "c#", "LIST", "Orders", ""));
        // Differs from the stored script in the id, add against list; one differing key is enough
        // to make it another script.
        QVERIFY(!P.ScriptExists("Server", "Table", "Row_Inserted", "C#", "add", "orders", ""));
        // The same keys with the table in capitals count as a duplicate: the call is refused and
        // leaves an error text.
        QVERIFY(!P.AddScript("Server", "Table", "Row_Inserted", "C#", "list", "ORDERS", ""));
        QVERIFY(!P.LastError.isEmpty());
        QVERIFY(!P.GetScript("Server", "Table", "Row_Inserted", "C#", "list", "customers", ""));
        QVERIFY(P.DeleteScript("Server", "Table", "Row_Inserted", "C#", "list", "orders", ""));
        QVERIFY(P.LastError.isEmpty());
        // The first delete removed the script, so a second one finds nothing and reports false.
        QVERIFY(!P.DeleteScript("Server", "Table", "Row_Inserted", "C#", "list", "orders", ""));
        QCOMPARE(P.Scripts()->Count(), 0);
    }

    // The code written for a custom file (or report, or custom view) stays with it
    // when it is renamed, in any letter case, also after save and reopen; a stale
    // script that a deleted object left under the new name gives way.
    void scriptsFollowARenamedObject_data()
    {
        QTest::addColumn<QString>("NewName");
        QTest::addColumn<bool>("Stale");
        QTest::newRow("new name") << QStringLiteral("contact") << false;
        QTest::newRow("letter case only") << QStringLiteral("About_Us") << false;
        QTest::newRow("name of a deleted object") << QStringLiteral("contact") << true;
    }

    void scriptsFollowARenamedObject()
    {
        QFETCH(QString, NewName);
        QFETCH(bool, Stale);
        TLib L;
        KXPProject &P = *L.Lib.Project();
        QVERIFY(L.Lib.AddReport(QStringLiteral("about_us"), QString()));
        L.Lib.Database()->Table(QStringLiteral("about_us"))->setTblReportType(QStringLiteral("custom"));
        // The text has letters outside ASCII and a CRLF, so the comparison after reopening also
        // covers the encoding and the line ends.
        const TEntry Load{{"Server", "Table", "Page_Load", "C#", "custom", "about_us", ""}, "// our address\r\nShow(\"Grüße\");"};
        // Stored under the table name in capitals while the object is about_us; the rename has to
        // find it all the same.
        const TEntry Startup{{"Client", "Table", "Startup Script", "JavaScript", "custom", "ABOUT_US", ""}, "alert(1);"};
        const TEntry Other{{"Server", "Table", "Page_Load", "C#", "list", "orders", ""}, "// orders"};
        for (const TEntry &E : {Load, Startup, Other})
            QVERIFY(Add(P, E));
        // The left-behind script has the very keys that Load gets through the rename, so the two
        // collide. Load must win, which the count and the code comparison below show.
        if (Stale)
            QVERIFY(Add(P, {{"Server", "Table", "Page_Load", "C#", "custom", NewName, ""}, "// left behind"}));
        P.SetModified(false);

        QVERIFY2(P.RenameTable(QStringLiteral("about_us"), NewName), qPrintable(P.LastError));
        QVERIFY(P.Modified());
        const QString File = L.Dir.filePath(QStringLiteral("shop.kxz"));
        QVERIFY2(L.Lib.SaveProject(File), qPrintable(P.LastError));
        // Closing ends the use of P: from here the project is reached through Q, and errors of
        // opening are read from the library.
        L.Lib.CloseProject();
        QVERIFY2(L.Lib.OpenProject(File, false), qPrintable(L.Lib.LastError));
        KXPProject &Q = *L.Lib.Project();
        // Load, Startup and Other. In the stale row four scripts were added, so a count of 3 also
        // proves that the left-behind one is gone.
        QCOMPARE(Q.Scripts()->Count(), 3);
        const KXPScript *S = Q.GetScript("Server", "Table", "Page_Load", "C#", "custom", NewName, "");
        QVERIFY(S);
        // This comparison is exact, unlike the lookup: after a rename from about_us to About_Us
        // the key must carry the new spelling.
        QCOMPARE(S->Key().TableName, NewName);
        QCOMPARE(S->Code(), Load.Code);
        S = Q.GetScript("Client", "Table", "Startup Script", "JavaScript", "custom", NewName, "");
        QVERIFY(S);
        QCOMPARE(S->Code(), Startup.Code);
        S = Q.GetScript("Server", "Table", "Page_Load", "C#", "list", "orders", "");
        QVERIFY(S);
        QCOMPARE(S->Code(), Other.Code);
        // Skipped for the row that changes letter case alone, where the old name still denotes the
        // renamed object and its scripts are rightly found.
        if (NewName.compare(QStringLiteral("about_us"), Qt::CaseInsensitive) != 0)
            QVERIFY(Q.Scripts()->OfTable(QStringLiteral("about_us")).empty());
    }

    // The code of a removed object goes with it, in whatever letter case it was
    // stored: the project file no longer carries it, and a new object of the name
    // starts without it. Other objects keep theirs.
    void aRemovedObjectTakesItsCode()
    {
        TLib L;
        KXPProject &P = *L.Lib.Project();
        QVERIFY(L.Lib.AddReport(QStringLiteral("about_us"), QString()));
        L.Lib.Database()->Table(QStringLiteral("about_us"))->setTblReportType(QStringLiteral("custom"));
        const QList<TEntry> Gone = {{{"Server", "Table", "Page_Load", "C#", "custom", "about_us", ""}, "// our address"},
                                    {{"Client", "Table", "Startup Script", "JavaScript", "custom", "ABOUT_US", ""}, "alert(1);"}};
        // Shares type, code type, name and language with the first removed script, so a removal
        // that ignored the table would take it too.
        const TEntry Kept{{"Server", "Table", "Page_Load", "C#", "list", "orders", ""}, "// orders"};
        for (const TEntry &E : Gone)
            QVERIFY(Add(P, E));
        QVERIFY(Add(P, Kept));
        P.SetModified(false);

        // This spelling matches neither about_us nor ABOUT_US as stored, so both scripts are found
        // without regard to case.
        QVERIFY(P.RemoveTable(QStringLiteral("About_Us")));
        QVERIFY(P.Modified());
        const QString File = L.Dir.filePath(QStringLiteral("shop.kxz"));
        QVERIFY2(L.Lib.SaveProject(File), qPrintable(P.LastError));
        L.Lib.CloseProject();
        QVERIFY2(L.Lib.OpenProject(File, false), qPrintable(L.Lib.LastError));
        KXPProject &Q = *L.Lib.Project();
        // Three scripts were added and two belonged to the removed object, which leaves the one of
        // orders in the reopened file.
        QCOMPARE(Q.Scripts()->Count(), 1);
        QCOMPARE(Q.GetScript("Server", "Table", "Page_Load", "C#", "list", "orders", "")->Code(), Kept.Code);
        // The name is taken again on purpose: scripts that had merely been hidden by the removal
        // would show up under the new object.
        QVERIFY(L.Lib.AddReport(QStringLiteral("about_us"), QString()));
        for (const TEntry &E : Gone)
            QVERIFY(!Q.ScriptExists(E.Keys[0], E.Keys[1], E.Keys[2], E.Keys[3], E.Keys[4], E.Keys[5], E.Keys[6]));
    }

    // A deleted custom field takes its events and custom templates along (in
    // any letter case); those of the object and its other fields stay, and a new
    // field of the name starts without them.
    void aDeletedCustomFieldTakesItsCode()
    {
        TLib L;
        KXPProject &P = *L.Lib.Project();
        QVERIFY2(L.Lib.AddCustomField(QStringLiteral("orders"), QStringLiteral("Net"), QStringLiteral("1")), qPrintable(L.Lib.LastError));
        // The second entry is stored as ORDERS and net although the field was added as Net to
        // orders, so the deletion has to match both names in any case.
        const QList<TEntry> Gone = {{{"Client", "Field", "Events", "JavaScript", "", "orders", "Net"}, "{ \"change\": f }"},
                                    {{"Template", "Field", "CustomEditTag", "Template", "edit", "ORDERS", "net"}, "<b>{{value}}</b>"}};
        // One belongs to another field of the same table, the other to the table itself with an
        // empty field key. Deleting by table alone would lose both.
        const QList<TEntry> Kept = {{{"Client", "Field", "Events", "JavaScript", "", "orders", "ID"}, "{ \"blur\": g }"},
                                    {{"Server", "Table", "Page_Load", "C#", "list", "orders", ""}, "// orders"}};
        for (const TEntry &E : Gone + Kept)
            QVERIFY(Add(P, E));
        P.SetModified(false);

        QVERIFY2(L.Lib.DeleteCustomField(QStringLiteral("orders"), QStringLiteral("net")), qPrintable(L.Lib.LastError));
        QVERIFY(P.Modified());
        QCOMPARE(P.Scripts()->Count(), Kept.size());
        for (const TEntry &E : Kept)
            QVERIFY(P.ScriptExists(E.Keys[0], E.Keys[1], E.Keys[2], E.Keys[3], E.Keys[4], E.Keys[5], E.Keys[6]));
        // The expression differs from the first one, but the name is the same, and the name is
        // what scripts are looked up by.
        QVERIFY(L.Lib.AddCustomField(QStringLiteral("orders"), QStringLiteral("Net"), QStringLiteral("2")));
        for (const TEntry &E : Gone)
            QVERIFY(!P.ScriptExists(E.Keys[0], E.Keys[1], E.Keys[2], E.Keys[3], E.Keys[4], E.Keys[5], E.Keys[6]));
    }

    // Every script survives save and reopen, and reaches the generation script.
    void scriptsSurviveSaveAndReachTheGenerationScript()
    {
        TLib L;
        for (const TEntry &E : Entries())
            QVERIFY(Add(*L.Lib.Project(), E));
        L.Lib.Project()->setGlobalScripts(QStringLiteral("js/a.js|js/b.js"));
        const QString File = L.Dir.filePath(QStringLiteral("shop.kxz"));
        QVERIFY2(L.Lib.SaveProject(File), qPrintable(L.Lib.Project()->LastError));
        L.Lib.CloseProject();
        QVERIFY2(L.Lib.OpenProject(File, false), qPrintable(L.Lib.LastError));
        KXPProject &P = *L.Lib.Project();
        // Reading the scripts from the file must not count as an edit, though adding them by hand
        // does.
        QVERIFY(!P.Modified());
        QCOMPARE(P.Scripts()->Count(), Entries().size());
        QCOMPARE(P.GlobalScripts(), QStringLiteral("js/a.js|js/b.js"));
        for (const TEntry &E : Entries()) {
            const QStringList &K = E.Keys;
            KXPScript *S = P.GetScript(K[0], K[1], K[2], K[3], K[4], K[5], K[6]);
            QVERIFY2(S, qPrintable(K.join(',')));
            QCOMPARE(S->Code(), E.Code);
        }

        // An empty path means failure, with the reason in the project's LastError.
        const QString Path = L.Lib.WriteGenerationScript();
        QVERIFY2(!Path.isEmpty(), qPrintable(P.LastError));
        QFile F(Path);
        QVERIFY(F.open(QIODevice::ReadOnly));
        const QJsonObject Script = QJsonDocument::fromJson(F.readAll()).object();
        // The content is already parsed, so the file can go now; a check that fails further down
        // would otherwise leave it behind.
        F.remove();
        const QJsonArray Scripts = Script.value(QStringLiteral("scripts")).toArray();
        const QJsonArray Custom = Script.value(QStringLiteral("customScripts")).toArray();
        // The six entries are split over two arrays: five under scripts and the template under
        // customScripts.
        QCOMPARE(Scripts.size() + Custom.size(), Entries().size());
        QCOMPARE(Custom.size(), 1);
        QCOMPARE(Custom.at(0)[QStringLiteral("code")].toString(), QStringLiteral("<div>{{{value field}}}</div>"));
        QCOMPARE(Custom.at(0)[QStringLiteral("id")].toString(), QStringLiteral("list"));
        const QJsonObject Inserting = Scripts.at(1).toObject();
        QCOMPARE(Inserting[QStringLiteral("type")].toString(), QStringLiteral("Server"));
        QCOMPARE(Inserting[QStringLiteral("codeType")].toString(), QStringLiteral("Table"));
        QCOMPARE(Inserting[QStringLiteral("name")].toString(), QStringLiteral("Row_Inserting"));
        QCOMPARE(Inserting[QStringLiteral("language")].toString(), QStringLiteral("C#"));
        QCOMPARE(Inserting[QStringLiteral("table")].toString(), QStringLiteral("orders"));
        QCOMPARE(Inserting[QStringLiteral("code")].toString(), Entries().at(1).Code);
        // Global code belongs to no table, so the member is left out altogether, not written as an
        // empty string.
        QVERIFY(!Scripts.at(0).toObject().contains(QStringLiteral("table")));
        // A missing member reads as an empty string, so this holds whether the field is absent or
        // empty.
        QCOMPARE(Scripts.at(2)[QStringLiteral("field")].toString(), QString()); // none for page code
        QCOMPARE(Scripts.at(3)[QStringLiteral("field")].toString(), QStringLiteral("ID"));
    }
};

VBX_TEST_MAIN(TestKXPScripts)
#include "tst_kxpscripts.moc"
