/*
 * Builds a two-table project with the generator library and checks how TCurrentObjects answers
 * over it. The tests move the table and field cursors through Tables(), and TCurrentObjects
 * reports whatever those cursors point at. Bookmarks, set by hand or through TBookmarkGuard, are
 * expected to put the cursors back in last-in, first-out order. The field-list tests run the
 * GetFld family against a named table and then check that the selected table has not moved.
 */
#include "testmain.h"
#include "testschema.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "genlib/KXP.h"

// Cursors, the bookmark stack and the field lists over a project built from a schema.
class TestCurrentObjects : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Cur is built over *Ctx, so it is declared after it: members are destroyed in reverse order,
    // and Cur goes first.
    std::unique_ptr<TAppContext> Ctx;
    std::unique_ptr<TCurrentObjects> Cur;

    // Looked up through Ctx on every call, because init() replaces the context and a stored
    // pointer would go stale.
    KXPTables *Tables() const { return Ctx->GeneratorApp->Database()->Tables(); }

private slots:
    // Qt Test runs this before each test function and data row, so selections and bookmarks from
    // one case do not reach the next.
    void init()
    {
        Ctx = std::make_unique<TAppContext>();
        Ctx->GeneratorApp = std::make_unique<KXP>();
        Ctx->GeneratorApp->SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        Ctx->GeneratorApp->NewProject(QStringLiteral("p"));
        TSchema schema;
        TSchemaTable notes;
        notes.Name = QStringLiteral("notes");
        // The field types are mixed so that a list filter has something to keep and something to
        // drop; the expected lists in fieldLists_data() depend on these names, types and their
        // order.
        notes.Fields = {SchemaField(QStringLiteral("id"), 3, 0, true, 0x10), SchemaField(QStringLiteral("body"), 203), SchemaField(QStringLiteral("title"), 202, 50),
                        SchemaField(QStringLiteral("price"), 131), SchemaField(QStringLiteral("photo"), 205), SchemaField(QStringLiteral("locked"), 3, 0, false, 0)};
        TSchemaTable orders;
        orders.Name = QStringLiteral("orders");
        orders.Fields = {SchemaField(QStringLiteral("no"), 3, 0, true), SchemaField(QStringLiteral("when"), 135)};
        schema.Tables = {notes, orders};
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        QVERIFY(Ctx->GeneratorApp->ApplySchema(c, schema));
        Ctx->GeneratorProject = Ctx->GeneratorApp->Project();
        Ctx->ProjectObjects.Add(QStringLiteral("notes"), okTable);
        Ctx->ProjectObjects.Add(QStringLiteral("orders"), okTable);
        Cur = std::make_unique<TCurrentObjects>(*Ctx);
    }

    void currentObjectsFollowCursors()
    {
        QVERIFY(!Cur->GetCurrentTable());
        QVERIFY(Tables()->Select(QStringLiteral("ORDERS")));
        QCOMPARE(Cur->GetCurrentTable()->TblName(), QStringLiteral("orders"));
        // Selecting a table does not select a field in it; the field cursor needs its own Select.
        QVERIFY(!Cur->GetCurrentField());
        QVERIFY(Cur->GetCurrentTable()->Fields()->Select(QStringLiteral("when")));
        QCOMPARE(Cur->GetCurrentField()->FldName(), QStringLiteral("when"));
        QVERIFY(!Cur->GetCurrentChart());
    }

    void nestedBookmarksRestoreTheirOwnEntries()
    {
        Tables()->Select(QStringLiteral("notes"));
        Tables()->Item(QStringLiteral("notes"))->Fields()->Select(QStringLiteral("title"));
        {
            TBookmarkGuard outer(*Cur);
            Tables()->Select(QStringLiteral("orders"));
            {
                // The inner guard ends first and restores orders; the outer one then restores
                // notes with its field title, although the inner walk had moved that field cursor
                // to id.
                TBookmarkGuard inner(*Cur);
                Tables()->Select(QStringLiteral("notes"));
                Tables()->Item(QStringLiteral("notes"))->Fields()->Select(QStringLiteral("id"));
            }
            QCOMPARE(Cur->GetCurrentTable()->TblName(), QStringLiteral("orders"));
        }
        QCOMPARE(Cur->GetCurrentTable()->TblName(), QStringLiteral("notes"));
        QCOMPARE(Cur->GetCurrentField()->FldName(), QStringLiteral("title"));
        QCOMPARE(Cur->BookmarkDepth(), 0);
    }

    void emptyBookmarkInsideAWalkPopsOnlyItself()
    {
        // Outer walk with a current table; an inner walk starts while no table is current.
        Tables()->Select(QStringLiteral("orders"));
        Cur->SetBookmark();
        Tables()->Select(QString());
        Cur->SetBookmark();             // nothing current
        Tables()->Select(QStringLiteral("notes"));
        Cur->GotoBookmark();            // pops the inner, empty entry: no change
        QCOMPARE(Cur->GetCurrentTable()->TblName(), QStringLiteral("notes"));
        Cur->GotoBookmark();            // the outer entry is still there
        QCOMPARE(Cur->GetCurrentTable()->TblName(), QStringLiteral("orders"));
        Cur->GotoBookmark();            // unmatched: nothing happens
        QCOMPARE(Cur->GetCurrentTable()->TblName(), QStringLiteral("orders"));
    }

    void guardRestoresOnException()
    {
        Tables()->Select(QStringLiteral("orders"));
        try {
            // Stack unwinding destroys the guard before the handler runs, so orders is current
            // again after the catch.
            TBookmarkGuard g(*Cur);
            Tables()->Select(QStringLiteral("notes"));
            throw std::runtime_error("walk failed");
        } catch (const std::runtime_error &) {
        }
        QCOMPARE(Cur->GetCurrentTable()->TblName(), QStringLiteral("orders"));
    }

    void fieldLists_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected");
        // A list starts with an empty entry, and an unknown or empty table name yields that entry
        // alone.
        QTest::newRow("all") << "all" << "orders" << QStringList{"", "no", "when"};
        QTest::newRow("unknown table") << "all" << "nope" << QStringList{""};
        QTest::newRow("empty name") << "all" << "" << QStringList{""};
        QTest::newRow("memo (GetFld6)") << "6" << "notes" << QStringList{"", "body"};
        QTest::newRow("numeric (GetFld3)") << "3" << "notes" << QStringList{"", "id", "price", "locked"};
        // Of the three numeric fields id, price and locked, the updatable form keeps just price.
        QTest::newRow("updatable numeric") << "3u" << "notes" << QStringList{"", "price"};
        QTest::newRow("linkable") << "lnk" << "notes" << QStringList{"", "id", "body", "title", "price", "locked"};
        QTest::newRow("value (GetFld4)") << "4" << "notes" << QStringList{"", "body", "title", "price"};
    }
    void fieldLists()
    {
        QFETCH(QString, list);
        QFETCH(QString, table);
        QFETCH(QStringList, expected);
        // The selection differs from the notes table most rows ask about, so a walk that failed to
        // restore it would show.
        Tables()->Select(QStringLiteral("orders"));
        TFieldList l;
        if (list == QLatin1String("all")) Cur->GetFld(table, l);
        else if (list == QLatin1String("6")) Cur->GetFld6(table, l);
        else if (list == QLatin1String("3")) Cur->GetFld3(table, l, false);
        else if (list == QLatin1String("3u")) Cur->GetFld3(table, l, true);
        else if (list == QLatin1String("lnk")) Cur->GetLnkFld(table, l);
        else if (list == QLatin1String("4")) Cur->GetFld4(table, l);
        QCOMPARE(FieldListNames(l), expected);
        // The walk leaves the user's selection as it was.
        QCOMPARE(Cur->GetCurrentTable()->TblName(), QStringLiteral("orders"));
        // Index 1 is body, since index 0 holds the empty entry.
        if (list == QLatin1String("6"))
            QCOMPARE(l.at(1).Type, 203);
    }
};

VBX_TEST_MAIN(TestCurrentObjects)
#include "tst_currentobjects.moc"
