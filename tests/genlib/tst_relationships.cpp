// The project's master/detail relationships: adding, refusing, deleting,
// sequences, renames, the project file, and synchronising against schemas made
// here (keys seeded with Integrity, user relationships and flags kept, dropped
// keys reported).
#include "testmain.h"
#include "testproject.h"
#include "testschema.h"
#include "genlib/KXP.h"

namespace {

// customers 1-n orders (composite), orders 1-n orders (parent), "Odd \"Name\"" alone.
TSchema Shop(bool WithOrderKey = true)
{
    TSchema s;
    s.Tables << Table(QStringLiteral("customers"), {QStringLiteral("id"), QStringLiteral("branch")});
    // The key of orders to itself is put in first and the one to customers is prepended, so with
    // both present ForeignKeys[0] points to customers and ForeignKeys[1] to orders. synchronise()
    // changes ForeignKeys[1] by that position, so the order must hold.
    QList<TSchemaForeignKey> keys{Key(QStringLiteral("orders"), {QStringLiteral("id")}, {QStringLiteral("parent")})};
    if (WithOrderKey)
        keys.prepend(Key(QStringLiteral("customers"), {QStringLiteral("id"), QStringLiteral("branch")},
                         {QStringLiteral("cust"), QStringLiteral("cust_branch")}));
    s.Tables << Table(QStringLiteral("orders"), {QStringLiteral("id"), QStringLiteral("cust"), QStringLiteral("cust_branch"),
                                                 QStringLiteral("parent")}, keys);
    // Quotes, angle brackets, an ampersand and a control character in the names put the project
    // file's escaping and the quoted messages to the test. Nothing refers to this table, so a
    // relationship with it comes from a test's own call.
    s.Tables << Table(QStringLiteral("Odd \"Name\" <&>"), {QStringLiteral("a\x01b"), QStringLiteral("c")});
    return s;
}

} // namespace

// Each test makes its own KXP and fills it from a schema built in memory, so the tests do not
// depend on one another's relationships or on their order.
class TestRelationships : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Shared by all tests of the class: it holds the configuration folder and the saved projects,
    // which therefore need different file names. QTemporaryDir deletes it with the test object.
    QTemporaryDir Tmp;

    // Gives App a new project whose tables and relationships come from S. The configuration folder
    // is set first, inside Tmp. A QVERIFY that fails in here returns from this helper alone; the
    // calling test goes on.
    void Connect(KXP &App, const TSchema &S)
    {
        App.SetConfigFolder(Tmp.filePath(QStringLiteral("config")));
        QVERIFY(App.NewProject(QStringLiteral("shop")));
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        // No database is created at this path here: the connection gives a type and a place, while
        // the tables are those handed over in S.
        c.PhysicalPath = Tmp.filePath(QStringLiteral("none.db"));
        QVERIFY2(App.ApplySchema(c, S), qPrintable(App.LastError));
    }

private slots:
    // Applying the schema makes one relationship for each foreign key, numbered in the order of
    // the keys: customers to orders gets 1, orders to itself gets 2.
    void seededOnConnect()
    {
        KXP App;
        Connect(App, Shop());
        KXPProject *P = App.Project();
        QCOMPARE(P->RelationshipCount(), 2);
        const KXPRelationship *R = P->GetRelationship(QStringLiteral("CUSTOMERS"), QStringLiteral("orders"));
        QVERIFY(R);
        // Pairs are written master=detail and keep the key's column order, so a composite key with
        // its columns swapped would fail here.
        QCOMPARE(Pairs(R), QStringLiteral("id=cust,branch=cust_branch"));
        QVERIFY(R->Integrity() && R->FromDatabase() && !R->CascadeDelete() && !R->CascadeUpdate());
        QCOMPARE(Pairs(P->GetRelationship(QStringLiteral("orders"), QStringLiteral("orders"))), QStringLiteral("id=parent"));
        // Relationship indexes start at 1. With two relationships, 0 and 3 are both out of range
        // and give null.
        QCOMPARE(P->GetRelationshipByIndex(1)->Sequence(), 1);
        QCOMPARE(P->GetRelationshipByIndex(2)->Sequence(), 2);
        QVERIFY(!P->GetRelationshipByIndex(3));
        QVERIFY(!P->GetRelationshipByIndex(0));
    }

    void addRefuseDelete_data()
    {
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown master") << "nobody" << "orders" << "\"nobody\" does not exist.";
        QTest::newRow("unknown detail") << "orders" << "nobody" << "\"nobody\" does not exist.";
        QTest::newRow("empty") << "" << "orders" << "A relationship needs a master and a detail table.";
        // The names in the message are spelled as the caller gave them, not as the tables are,
        // although the match itself ignores letter case.
        QTest::newRow("twice") << "Customers" << "ORDERS" << "\"Customers\" and \"ORDERS\" are already related.";
    }

    // Runs once for each row, on a fresh project. After the refusal the same adding and deleting
    // follows every time, which shows that a refused call leaves no trace: the next relationship
    // still gets sequence 3.
    void addRefuseDelete()
    {
        QFETCH(QString, master);
        QFETCH(QString, detail);
        QFETCH(QString, error);
        KXP App;
        Connect(App, Shop());
        KXPProject *P = App.Project();
        QVERIFY(!P->AddRelationship(master, detail));
        QCOMPARE(P->LastError, error);
        QCOMPARE(P->RelationshipCount(), 2);

        // A new one takes the objects' own spelling and the next sequence.
        KXPRelationship *R = P->AddRelationship(QStringLiteral("odd \"name\" <&>"), QStringLiteral("Customers"));
        QVERIFY2(R, qPrintable(P->LastError));
        QCOMPARE(R->MasterTable(), QStringLiteral("Odd \"Name\" <&>"));
        QCOMPARE(R->Sequence(), 3);
        QVERIFY(!R->Integrity() && !R->FromDatabase());
        // A pair with one side empty is refused as a whole; the count below shows that no half
        // pair is kept.
        QVERIFY(!R->AddFieldPair(QString(), QStringLiteral("id")));
        QCOMPARE(R->FieldPairCount(), 0);
        QVERIFY(P->DeleteRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
        QVERIFY(!P->DeleteRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
        QCOMPARE(P->LastError, QStringLiteral("\"customers\" and \"orders\" are not related."));
        // With customers to orders deleted, sequences 2 and 3 are left. Preparing the edit closes
        // the gap, so they become 1 and 2.
        P->PrepareRelationshipEdit();
        QCOMPARE(P->GetRelationshipByIndex(1)->Sequence(), 1);
        QCOMPARE(P->GetRelationshipByIndex(2)->Sequence(), 2);
    }

    void renameMovesReferences()
    {
        KXP App;
        Connect(App, Shop());
        KXPProject *P = App.Project();
        // Lookups naming the object (in any spelling that finds it) follow it; one naming
        // a case twin of it stays with the twin.
        KXPTables *Tables = P->Database()->Tables();
        // From here two tables answer to "orders" when letter case is ignored, so the renames
        // below must go by exact spelling to reach the right one.
        KXPTable *Twin = Tables->Add(QStringLiteral("ORDERS"), KXPTableKind::Table, true);
        QVERIFY(Twin);
        // ItemAt counts from 1, so this is the field "id" of customers.
        KXPField *Picker = Tables->Item(QStringLiteral("customers"))->Fields()->ItemAt(1);
        Picker->setFldTagLnkTable(QStringLiteral("orders"));
        Picker->setFldTagLnkParentTable4(QStringLiteral("orders"));
        // Auto fill: from fields of the lookup table into fields of the picker's own.
        Picker->setFldTagLnkAutoFillSource(QStringLiteral("parent||id||parent"));
        // The two lists are split at "||" and name fields of different tables: the source those of
        // orders, the target those of customers. Both hold "id" and "parent" on purpose, so that
        // renaming a field of one table must leave the same name in the other list alone.
        Picker->setFldTagLnkAutoFillTarget(QStringLiteral("id||parent||cust"));
        KXPField *Own = Tables->Item(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("parent"));
        // This field of orders looks up in the twin, not in its own table. Its link field "parent"
        // thus means ORDERS.parent, while its parent field "parent" means the field of orders
        // itself.
        Own->setFldTagLnkTable(QStringLiteral("ORDERS"));
        Own->setFldTagLnkField(QStringLiteral("parent"));
        Own->setFldTagLnkParentField1(QStringLiteral("parent"));
        QVERIFY(P->RenameTable(QStringLiteral("orders"), QStringLiteral("sales")));
        QCOMPARE(Picker->FldTagLnkTable(), QStringLiteral("sales"));
        QCOMPARE(Picker->FldTagLnkParentTable4(), QStringLiteral("sales"));
        QCOMPARE(Own->FldTagLnkTable(), QStringLiteral("ORDERS"));
        QVERIFY(Tables->Remove(QStringLiteral("ORDERS")));
        QVERIFY(P->GetRelationship(QStringLiteral("customers"), QStringLiteral("sales")));
        // Taken before the field renames and read after them: the renames have to change the
        // relationship in place, not replace it by a new object.
        const KXPRelationship *Self = P->GetRelationship(QStringLiteral("sales"), QStringLiteral("sales"));
        QVERIFY(Self);
        QVERIFY(P->RenameField(QStringLiteral("sales"), QStringLiteral("parent"), QStringLiteral("up")));
        QVERIFY(P->RenameField(QStringLiteral("customers"), QStringLiteral("ID"), QStringLiteral("key")));
        // Renaming "id" of customers must not touch this pair, whose "id" belongs to sales.
        QCOMPARE(Pairs(Self), QStringLiteral("id=up"));
        // The field of the own table that the pair's parent field named follows; the link
        // field of the twin's lookup does not.
        QCOMPARE(Own->FldTagLnkParentField1(), QStringLiteral("up"));
        QCOMPARE(Own->FldTagLnkField(), QStringLiteral("parent"));
        // Each list changed by its own table's rename only: "parent" became "up" at both places in
        // the source, and "id" became "key" in the target.
        QCOMPARE(Picker->FldTagLnkAutoFillSource(), QStringLiteral("up||id||up"));
        QCOMPARE(Picker->FldTagLnkAutoFillTarget(), QStringLiteral("key||parent||cust"));
        QCOMPARE(Pairs(P->GetRelationship(QStringLiteral("customers"), QStringLiteral("sales"))),
                 QStringLiteral("key=cust,branch=cust_branch"));
        // A name already taken is refused, and the relationships stay under the old name.
        QVERIFY(!P->RenameTable(QStringLiteral("sales"), QStringLiteral("customers")));
        QVERIFY(P->GetRelationship(QStringLiteral("sales"), QStringLiteral("sales")));
    }

    // Lookups by master and detail follow every change of the collection: adds,
    // deletes, renames, reordering and removal of a table; sequences of new
    // relationships follow the highest one, also after a sequence was changed.
    void lookupsFollowChanges()
    {
        KXP App;
        Connect(App, Shop());
        KXPProject *P = App.Project();
        // Keeps the order of the list it is given, so the comparisons below check the order as
        // well as the members.
        const auto Names = [](const QList<KXPRelationship *> &L) {
            QStringList N;
            for (const KXPRelationship *R : L)
                N << R->MasterTable() + QStringLiteral(">") + R->DetailTable();
            return N;
        };
        QCOMPARE(Names(P->RelationshipsOfDetail(QStringLiteral("ORDERS"))), (QStringList{"customers>orders", "orders>orders"}));
        // The relationship of orders with itself is listed on both sides, under its detail and
        // under its master.
        QCOMPARE(Names(P->RelationshipsOfMaster(QStringLiteral("Orders"))), QStringList{"orders>orders"});
        KXPRelationship *Own = P->AddRelationship(QStringLiteral("Odd \"Name\" <&>"), QStringLiteral("Customers"));
        QVERIFY2(Own, qPrintable(P->LastError));
        QCOMPARE(Own->Sequence(), 3);
        QCOMPARE(P->GetRelationship(QStringLiteral("odd \"name\" <&>"), QStringLiteral("CUSTOMERS")), Own);
        // The highest sequence is now 10, so the next relationship gets 11. Once that one is
        // deleted the highest is 10 again, and 11 is given a second time.
        P->GetRelationshipByIndex(1)->setSequence(10);
        QCOMPARE(P->AddRelationship(QStringLiteral("customers"), QStringLiteral("customers"))->Sequence(), 11);
        QVERIFY(P->DeleteRelationship(QStringLiteral("CUSTOMERS"), QStringLiteral("Customers")));
        QVERIFY(!P->GetRelationship(QStringLiteral("customers"), QStringLiteral("customers")));
        QCOMPARE(P->AddRelationship(QStringLiteral("customers"), QStringLiteral("customers"))->Sequence(), 11);

        QVERIFY(App.Project()->RenameTable(QStringLiteral("orders"), QStringLiteral("Sales")));
        QVERIFY(!P->GetRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
        QVERIFY(P->GetRelationship(QStringLiteral("customers"), QStringLiteral("sales")));
        // The new spelling shows at both ends of the self relationship. The order is still that of
        // the collection, although the first entry has sequence 10 and the second 2.
        QCOMPARE(Names(P->RelationshipsOfDetail(QStringLiteral("sales"))), (QStringList{"customers>Sales", "Sales>Sales"}));
        QVERIFY(P->RelationshipsOfDetail(QStringLiteral("orders")).isEmpty());

        // Sorts the collection by sequence, so the self relationship with 2 now comes before
        // customers to Sales with 10.
        P->PrepareRelationshipEdit();
        QCOMPARE(Names(P->RelationshipsOfDetail(QStringLiteral("Sales"))), (QStringList{"Sales>Sales", "customers>Sales"}));
        QCOMPARE(P->DeleteRelationshipsOf(QStringLiteral("nothing")), 0);
        // The self relationship has the table at both ends but counts once: two are deleted, and
        // two of the four remain.
        QCOMPARE(P->DeleteRelationshipsOf(QStringLiteral("SALES")), 2);
        QVERIFY(P->RelationshipsOfMaster(QStringLiteral("sales")).isEmpty());
        QCOMPARE(P->RelationshipCount(), 2);
        QVERIFY(P->GetRelationship(QStringLiteral("odd \"name\" <&>"), QStringLiteral("customers")));
        // Emptying the collection must empty the lookups by name too, or they would still return
        // relationships that are gone.
        P->ClearRelationships();
        QVERIFY(!P->GetRelationship(QStringLiteral("odd \"name\" <&>"), QStringLiteral("customers")));
        QVERIFY(P->RelationshipsOfDetail(QStringLiteral("customers")).isEmpty());
    }

    void projectFileRoundTrip()
    {
        KXP App;
        Connect(App, Shop());
        KXPProject *P = App.Project();
        KXPRelationship *R = P->AddRelationship(QStringLiteral("Odd \"Name\" <&>"), QStringLiteral("customers"));
        QVERIFY(R);
        QVERIFY(R->AddFieldPair(QStringLiteral("a\x01b"), QStringLiteral("id")));
        QVERIFY(R->AddFieldPair(QStringLiteral("c"), QStringLiteral("branch")));
        R->setCascadeDelete(true);
        // Adding gave it 3. A value that differs from the position shows whether the number is
        // read back from the file or merely counted anew.
        R->setSequence(7);
        const QString file = Tmp.filePath(QStringLiteral("rel.kxz"));
        QVERIFY2(App.SaveProject(file), qPrintable(App.LastError));

        KXP Again;
        Again.SetConfigFolder(Tmp.filePath(QStringLiteral("config")));
        QVERIFY2(Again.OpenProject(file, false), qPrintable(Again.LastError));
        KXPProject *Q = Again.Project();
        QCOMPARE(Q->RelationshipCount(), 3);
        // Loading fills in the relationships through the project's own objects; that must not
        // count as a change by the user.
        QVERIFY(!Again.Modified());
        // Both projects are walked by index, so the order of the relationships has to survive the
        // file as well as their contents.
        for (int i = 1; i <= 3; ++i) {
            const KXPRelationship *A = P->GetRelationshipByIndex(i), *B = Q->GetRelationshipByIndex(i);
            QCOMPARE(B->MasterTable(), A->MasterTable());
            QCOMPARE(B->DetailTable(), A->DetailTable());
            QCOMPARE(Pairs(B), Pairs(A));
            QCOMPARE(B->Integrity(), A->Integrity());
            QCOMPARE(B->CascadeUpdate(), A->CascadeUpdate());
            QCOMPARE(B->CascadeDelete(), A->CascadeDelete());
            QCOMPARE(B->Sequence(), A->Sequence());
            QCOMPARE(B->FromDatabase(), A->FromDatabase());
        }
    }

    void synchronise()
    {
        KXP App;
        Connect(App, Shop());
        KXPProject *P = App.Project();
        P->GetRelationship(QStringLiteral("customers"), QStringLiteral("orders"))->setCascadeDelete(true);
        KXPRelationship *Own = P->AddRelationship(QStringLiteral("customers"), QStringLiteral("Odd \"Name\" <&>"));
        QVERIFY(Own && Own->AddFieldPair(QStringLiteral("id"), QStringLiteral("c")));
        // Neither a cascade flag set by the user nor a relationship without a foreign key counts
        // as a difference from the database.
        QCOMPARE(App.CompareSchema(Shop()), 0);

        // Keys not read: nothing is known, nothing reported or removed.
        TSchema unknown = Shop(false);
        // Shop(false) lacks the key to customers, which would read as dropped if the flag did not
        // tell "not read" from "read, and there is none".
        for (TSchemaTable &t : unknown.Tables)
            t.ForeignKeysRead = false;
        QCOMPARE(App.CompareSchema(unknown), 0);

        // The key of orders to customers is dropped; a new one on "Odd" appears.
        TSchema changed = Shop(false);
        changed.Tables[2].ForeignKeys << Key(QStringLiteral("orders"), {QStringLiteral("id")}, {QStringLiteral("c")});
        // One change for the dropped key and one for the added key.
        QCOMPARE(App.CompareSchema(changed), 2);
        QStringList texts;
        for (const auto &c : App.LastChanges())
            texts << c.Text;
        QVERIFY2(texts.contains(QStringLiteral("Table \"orders\": the foreign key to \"customers\" was dropped.")), qPrintable(texts.join('\n')));
        QVERIFY2(texts.contains(QStringLiteral("Table \"Odd \"Name\" <&>\": foreign key \"fk_orders\" (\"c\") to \"orders\" (\"id\") was added.")),
                 qPrintable(texts.join('\n')));
        QVERIFY(App.SynchronizeSchema(changed));
        // The synchronisation report is a file at a path the project names; it is removed after
        // each run so that none stays behind.
        QFile::remove(P->SyncReportFile);
        // The cascade flag the user set on it does not save a relationship whose key is gone,
        // while the user's own relationship, checked below, stays.
        QVERIFY(!P->GetRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
        QVERIFY(P->GetRelationship(QStringLiteral("orders"), QStringLiteral("Odd \"Name\" <&>"))->Integrity());
        QCOMPARE(Pairs(P->GetRelationship(QStringLiteral("customers"), QStringLiteral("Odd \"Name\" <&>"))), QStringLiteral("id=c"));
        // Comparing again with the same schema finds nothing, so the synchronisation took over all
        // it had reported.
        QCOMPARE(App.CompareSchema(changed), 0);

        // The key comes back with other columns: pairs follow, flags stay.
        P->GetRelationship(QStringLiteral("orders"), QStringLiteral("orders"))->setCascadeUpdate(true);
        TSchema moved = Shop();
        // ForeignKeys[1] is the key of orders to itself. Its detail column goes from "parent" to
        // "cust", so the pair must become id=cust.
        moved.Tables[1].ForeignKeys[1].DetailFields = {QStringLiteral("cust")};
        QVERIFY(App.SynchronizeSchema(moved));
        QFile::remove(P->SyncReportFile);
        const KXPRelationship *Self = P->GetRelationship(QStringLiteral("orders"), QStringLiteral("orders"));
        QCOMPARE(Pairs(Self), QStringLiteral("id=cust"));
        QVERIFY(Self->CascadeUpdate() && Self->Integrity());
        QVERIFY(P->GetRelationship(QStringLiteral("customers"), QStringLiteral("orders")));

        // A dropped table takes its relationships with it.
        TSchema less = moved;
        // The table orders still carries its key to customers in this schema. A key to a table
        // that is not there must make no relationship, and the user's own one from customers has
        // to go as well.
        less.Tables.removeAt(0);
        QVERIFY(App.SynchronizeSchema(less));
        QFile::remove(P->SyncReportFile);
        for (int i = 1; i <= P->RelationshipCount(); ++i)
            QVERIFY(!P->GetRelationshipByIndex(i)->Involves(QStringLiteral("customers")));
    }

    // Tables differing in letter case only (PostgreSQL): each keeps its own
    // relationships, found, listed, saved and synchronised apart.
    void caseTwins()
    {
        // Without the lower-case twin the schema also lacks its key, and the column "REF" of Notes
        // becomes "Ref" beside the unchanged "ref". The two keys use different columns, big and
        // small, so the pairs tell which twin a relationship belongs to.
        const auto Twins = [](bool WithLower) {
            TSchema s;
            s.Tables << Table(QStringLiteral("Orders"), {QStringLiteral("id")});
            if (WithLower)
                s.Tables << Table(QStringLiteral("orders"), {QStringLiteral("id")});
            QList<TSchemaForeignKey> keys{Key(QStringLiteral("Orders"), {QStringLiteral("id")}, {QStringLiteral("big")})};
            if (WithLower)
                keys << Key(QStringLiteral("orders"), {QStringLiteral("id")}, {QStringLiteral("small")});
            s.Tables << Table(QStringLiteral("Items"), {QStringLiteral("id"), QStringLiteral("big"), QStringLiteral("small")}, keys);
            // Columns differing in letter case only; the upper-case one is renamed.
            s.Tables << Table(QStringLiteral("Notes"), {QStringLiteral("id"), WithLower ? QStringLiteral("REF") : QStringLiteral("Ref"),
                                                        QStringLiteral("ref")});
            return s;
        };
        KXP App;
        Connect(App, Twins(true));
        KXPProject *P = App.Project();
        QCOMPARE(P->RelationshipCount(), 2);
        QCOMPARE(Pairs(P->GetRelationship(QStringLiteral("Orders"), QStringLiteral("Items"))), QStringLiteral("id=big"));
        QCOMPARE(Pairs(P->GetRelationship(QStringLiteral("orders"), QStringLiteral("Items"))), QStringLiteral("id=small"));
        // This spelling fits neither twin exactly and both when case is ignored, so nothing is
        // returned rather than one of them picked.
        QVERIFY(!P->GetRelationship(QStringLiteral("ORDERS"), QStringLiteral("Items")));
        QCOMPARE(P->RelationshipsOfDetail(QStringLiteral("Items")).size(), 2);
        QCOMPARE(P->RelationshipsOfMaster(QStringLiteral("orders")).size(), 1);
        // One the user draws from the upper-case twin.
        KXPRelationship *Own = P->AddRelationship(QStringLiteral("Orders"), QStringLiteral("Notes"));
        QVERIFY(Own && Own->AddFieldPair(QStringLiteral("id"), QStringLiteral("ref")));
        QVERIFY(!P->GetRelationship(QStringLiteral("orders"), QStringLiteral("Notes")));
        // Index 3 is the relationship just drawn, from Orders to Notes; the other twin must not
        // count as taking part in it.
        QVERIFY(!P->GetRelationshipByIndex(3)->Involves(QStringLiteral("orders")));
        QCOMPARE(App.CompareSchema(Twins(true)), 0);

        const QString file = Tmp.filePath(QStringLiteral("twins.kxz"));
        QVERIFY2(App.SaveProject(file), qPrintable(App.LastError));
        KXP Again;
        Again.SetConfigFolder(Tmp.filePath(QStringLiteral("config")));
        QVERIFY2(Again.OpenProject(file, false), qPrintable(Again.LastError));
        QCOMPARE(Again.Project()->RelationshipCount(), 3);

        // The lower-case twin is dropped: its key goes, the other twin's stay.
        QVERIFY(App.SynchronizeSchema(Twins(false)));
        QFile::remove(P->SyncReportFile);
        // Of the three, the one from the lower-case twin goes; the other key's and the user's own
        // are left.
        QCOMPARE(P->RelationshipCount(), 2);
        QCOMPARE(Pairs(P->GetRelationship(QStringLiteral("Orders"), QStringLiteral("Items"))), QStringLiteral("id=big"));
        QCOMPARE(Pairs(P->GetRelationship(QStringLiteral("Orders"), QStringLiteral("Notes"))), QStringLiteral("id=ref"));
        // The second column took the new spelling and was not mistaken for its neighbour "ref", to
        // which the user's pair still points.
        QCOMPARE(App.Database()->Table(QStringLiteral("Notes"))->Fields()->ItemAt(2)->Name(), QStringLiteral("Ref"));
        // Alone in its spelling, the table is found in any letter case again.
        QVERIFY(P->GetRelationship(QStringLiteral("ORDERS"), QStringLiteral("items")));
    }
};

// The class with Q_OBJECT is declared in a source file, so its generated moc code has to be
// included below it for the program to link.
VBX_TEST_MAIN(TestRelationships)
#include "tst_relationships.moc"
