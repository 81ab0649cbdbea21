// Comparison and synchronisation of a project with its database's schema, without
// a database: the schema is given as TSchema.
#include "testmain.h"
#include "genlib/KXP.h"
#include <functional>

using TSchemaEdit = std::function<void(TSchema &)>;
// Registers the function type with Qt's meta-type system, so that a data row can carry an edit as
// a value and QFETCH can hand it back to the test.
Q_DECLARE_METATYPE(TSchemaEdit)
using TObjectAdd = std::function<KXPTable *(KXP &)>;
// An add function returns the object it made, or null when the call failed;
// newObjectTakesAFreeOrder then prints LastError.
Q_DECLARE_METATYPE(TObjectAdd)

class TestKxpSync : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    // Sets just name, type, native type and size. Key, null, default, precision and generated
    // flags keep the defaults of TSchemaField, so a test that needs one sets it on the result. A
    // size left out is 0.
    static TSchemaField Field(const QString &Name, int AdoType, const QString &Native, qint64 Size = 0)
    {
        TSchemaField F;
        F.Name = Name;
        F.AdoType = AdoType;
        F.NativeType = Native;
        F.Size = Size;
        return F;
    }

    // Built by name, not by position: the description may grow members.
    static TSchemaTable Table(const QString &Name, const QList<TSchemaField> &Fields, bool IsView = false,
                              const QString &ViewSql = QString())
    {
        // The key columns are not given here: they are the fields whose PrimaryKey flag the caller
        // has set in the list.
        TSchemaTable T;
        T.Name = Name;
        T.IsView = IsView;
        T.ViewSql = ViewSql;
        T.Fields = Fields;
        return T;
    }

    // The state the project and the database start from. Tests edit a copy by position, so the
    // order is fixed: Tables[0] is orders with id, name, qty at 0, 1, 2; Tables[1] is customers
    // with id, name; Tables[2] is the view big_orders. Inserting anything before these would shift
    // the edits to the wrong object.
    static TSchema BaseSchema()
    {
        TSchemaField Id = Field(QStringLiteral("id"), 3, QStringLiteral("int"), 4);
        // The flags are set before Id is copied into the three objects below; set later, they
        // would not reach the copies.
        Id.PrimaryKey = Id.AutoIncrement = Id.NotNull = true;
        TSchema S;
        S.Tables.append(Table(QStringLiteral("orders"), {Id, Field(QStringLiteral("name"), 202, QStringLiteral("varchar(50)"), 50),
                                                         Field(QStringLiteral("qty"), 3, QStringLiteral("int"), 4)}));
        S.Tables.append(Table(QStringLiteral("customers"), {Id, Field(QStringLiteral("name"), 202, QStringLiteral("varchar(80)"), 80)}));
        // The view lists id alone although its SQL selects more. The field list is taken as
        // described, not worked out from the SQL, and unchangedDatabaseReportsNothing relies on
        // that single field.
        S.Tables.append(Table(QStringLiteral("big_orders"), {Id}, true, QStringLiteral("SELECT * FROM orders WHERE qty > 10")));
        return S;
    }

    // The path names a file that is not there. Tests that pass a TSchema never need it, while
    // CompareDatabase and its like fail on it, which unreadableDatabase and linkedTable count on.
    // The name and type also show up in the header of the report that synchronize checks.
    static TKXPConnection Connection()
    {
        TKXPConnection C;
        C.Name = QStringLiteral("shop");
        C.Type = QStringLiteral("SQLITE");
        C.PhysicalPath = QStringLiteral("/nonexistent/shop.db");
        return C;
    }

    // A connected project with settings on tables and fields, a custom field, a
    // report, a custom view and a linked table of a second database.
    void MakeProject(KXP &App)
    {
        // The configuration folder lies in the temporary directory of the test class, so a run
        // neither reads nor changes the user's own settings.
        App.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        QVERIFY(App.NewProject(QStringLiteral("demo")));
        // The project gets its tables through the same TSchema the tests later edit, so before an
        // edit it matches BaseSchema with no difference.
        QVERIFY2(App.ApplySchema(Connection(), BaseSchema()), qPrintable(App.LastError));
        KXPDatabase *D = App.Database();
        // Fixed ids make the two databases easy to tell apart: the linked tables below name theirs
        // by id, not by position.
        D->setId(QStringLiteral("{main}"));
        KXPTable *Orders = D->Table(QStringLiteral("orders"));
        Orders->setTblCaption(QStringLiteral("Orders"));
        Orders->setTblInlineEdit(true);
        Orders->Fields()->Item(QStringLiteral("name"))->setFldCaption(QStringLiteral("Customer name"));
        Orders->Fields()->Item(QStringLiteral("qty"))->setFldCaption(QStringLiteral("Quantity"));
        // A custom field has an SQL expression and no column in the schema. Synchronising must not
        // take it for a dropped column, and new columns are listed before it: adding note gives
        // id, name, qty, note, total.
        KXPField *Total = Orders->Fields()->Add(QStringLiteral("total"));
        Total->setFldSQL(QStringLiteral("qty * 2"));
        Total->setFldCaption(QStringLiteral("Total"));
        D->Table(QStringLiteral("customers"))->setTblCaption(QStringLiteral("Customers"));
        D->Table(QStringLiteral("customers"))->Fields()->Item(QStringLiteral("name"))->setFldCaption(QStringLiteral("Full name"));
        D->Table(QStringLiteral("big_orders"))->setTblCaption(QStringLiteral("Big orders"));
        KXPTable *Report = App.AddReport(QStringLiteral("rpt"), QStringLiteral("orders"));
        QVERIFY(Report);
        // The caption differs from the one orders.name has, so a synchronisation that copied the
        // source's settings over the report's would show.
        Report->Fields()->Add(QStringLiteral("name"))->setFldCaption(QStringLiteral("Report name"));
        KXPTable *View = D->Tables()->Add(QStringLiteral("cv"), KXPTableKind::CustomView);
        View->setTblCustomViewSql(QStringLiteral("SELECT id FROM orders"));
        View->Fields()->Add(QStringLiteral("id"))->setFldCaption(QStringLiteral("Custom id"));
        // The database is filled in while the pointer still owns it; after the move into the
        // project's list Linked is empty and must not be used.
        auto Linked = std::make_unique<KXPDatabase>(App.Project());
        Linked->setId(QStringLiteral("{stock}"));
        Linked->setType(QStringLiteral("SQLITE"));
        Linked->setPhysicalPath(QStringLiteral("/nonexistent/stock.db"));
        App.Project()->Databases()->Add(std::move(Linked));
        // The linked table starts without fields. CheckUntouched later expects it still to have
        // none, as synchronising the main database from a TSchema does not fill it.
        KXPTable *Link = D->Tables()->Add(QStringLiteral("suppliers"), KXPTableKind::LinkTable);
        Link->setTblLinkDatabaseId(QStringLiteral("{stock}"));
        Link->setTblCaption(QStringLiteral("Suppliers"));
        // Building the project has marked it modified. Clearing the flag here lets a test read
        // Modified() as the effect of its own calls.
        App.SetModified(false);
    }

    // Returns the bytes of the project as saved, or an empty array when saving or reading fails. A
    // caller that compares two results has to check one of them for being empty first, or two
    // failures would count as equal.
    QByteArray Saved(KXP &App, const QString &Name)
    {
        // Saving may change the modified flag, so it is put back afterwards and taking a snapshot
        // does not disturb what the test is measuring.
        const bool WasModified = App.Modified();
        const QString File = Dir.filePath(Name);
        if (!App.SaveProject(File))
            return {};
        App.SetModified(WasModified);
        QFile F(File);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }

    // A file that cannot be opened gives an empty string, so the startsWith and contains checks
    // made on it fail instead of passing unnoticed.
    static QString ReadText(const QString &File)
    {
        QFile F(File);
        return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
    }

    // Settings of objects the edit did not touch.
    static void CheckUntouched(KXP &App)
    {
        // Works for each row of synchronize_data, whichever object the row dropped: lookups of
        // base objects are guarded, while the report, the custom view and the linked table must be
        // there in any case.
        KXPDatabase *D = App.Database();
        KXPTable *Orders = D->Table(QStringLiteral("orders"));
        if (Orders) {
            QCOMPARE(Orders->TblCaption(), QStringLiteral("Orders"));
            QVERIFY(Orders->TblInlineEdit());
            QCOMPARE(Orders->Fields()->Item(QStringLiteral("name"))->FldCaption(), QStringLiteral("Customer name"));
            // The key flag came from the schema, not from the user. It has to survive when another
            // column of the table changes its type or goes.
            QCOMPARE(Orders->Fields()->Item(QStringLiteral("id"))->FldIsPrimaryKey(), true);
            // The custom field stays, after the columns.
            KXPField *Total = Orders->Fields()->ItemAt(Orders->Fields()->Count());
            // ItemAt counts from 1, so the item at Count() is the last one: with id, name, qty and
            // total, ItemAt(4) is total.
            QCOMPARE(Total->Name(), QStringLiteral("total"));
            QCOMPARE(Total->FldSQL(), QStringLiteral("qty * 2"));
            QCOMPARE(Total->FldCaption(), QStringLiteral("Total"));
        }
        // Two things can be missing here: the whole table in the row "table dropped", or just its
        // name column in "all at once". Either way there is no caption left to compare.
        if (KXPField *Name = D->Table(QStringLiteral("customers")) ? D->Table(QStringLiteral("customers"))->Fields()->Item(QStringLiteral("name")) : nullptr)
            QCOMPARE(Name->FldCaption(), QStringLiteral("Full name"));
        // The row "all at once" drops this view, hence the guard.
        if (KXPTable *View = D->Table(QStringLiteral("big_orders")))
            QCOMPARE(View->TblCaption(), QStringLiteral("Big orders"));
        // Reports, custom views and linked tables are not touched by the base tables.
        QCOMPARE(D->Table(QStringLiteral("rpt"))->Fields()->Names(), QStringList{"name"});
        QCOMPARE(D->Table(QStringLiteral("rpt"))->Fields()->ItemAt(1)->FldCaption(), QStringLiteral("Report name"));
        QCOMPARE(D->Table(QStringLiteral("cv"))->Kind(), KXPTableKind::CustomView);
        QCOMPARE(D->Table(QStringLiteral("cv"))->Fields()->ItemAt(1)->FldCaption(), QStringLiteral("Custom id"));
        QCOMPARE(D->Table(QStringLiteral("suppliers"))->TblCaption(), QStringLiteral("Suppliers"));
        // Still no fields: they would come from the other database, which this synchronisation
        // does not read.
        QCOMPARE(D->Table(QStringLiteral("suppliers"))->Fields()->Count(), 0);
    }

private slots:
    // Each row edits a fresh BaseSchema and lists the report lines expected for it. The number of
    // lines doubles as the expected number of changes, so a line must be given for each change and
    // not just for the interesting ones.
    void synchronize_data()
    {
        QTest::addColumn<TSchemaEdit>("edit");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("check");   // table:fields after the synchronisation, "" for none

        // The new column goes behind the columns the table had and before the custom field, so
        // note lands between qty and total.
        QTest::newRow("column added")
            << TSchemaEdit([](TSchema &S) { S.Tables[0].Fields.append(Field(QStringLiteral("note"), 203, QStringLiteral("text"))); })
            << QStringList{"Table \"orders\": column \"note\" was added (text)."}
            << QStringLiteral("orders:id,name,qty,note,total");
        // Index 2 is qty. The custom field total computes from qty, yet it is kept: its SQL is not
        // checked against the columns.
        QTest::newRow("column dropped")
            << TSchemaEdit([](TSchema &S) { S.Tables[0].Fields.removeAt(2); })
            << QStringList{"Table \"orders\": column \"qty\" was dropped."}
            << QStringLiteral("orders:id,name,total");
        QTest::newRow("type changed")
            << TSchemaEdit([](TSchema &S) {
                   // The size stays 4 on purpose, so that the type is the one difference. "all at
                   // once" changes both and expects them joined in a single line.
                   S.Tables[0].Fields[2] = Field(QStringLiteral("qty"), 131, QStringLiteral("decimal(10,2)"), 4);
               })
            << QStringList{"Table \"orders\": column \"qty\": type changed from \"int\" to \"decimal(10,2)\"."}
            << QStringLiteral("orders:id,name,qty,total");
        // A table that is new as a whole counts as one change; its columns are not reported one by
        // one.
        QTest::newRow("table added")
            << TSchemaEdit([](TSchema &S) {
                   S.Tables.append(Table(QStringLiteral("audit"), {Field(QStringLiteral("at"), 135, QStringLiteral("datetime"))}));
               })
            << QStringList{"Table \"audit\" was added."} << QStringLiteral("audit:at");
        // Nothing is left to list for a dropped table, so the check is empty and the field
        // comparison is skipped.
        QTest::newRow("table dropped")
            << TSchemaEdit([](TSchema &S) { S.Tables.removeAt(1); })
            << QStringList{"Table \"customers\" was dropped."} << QString();
        // Five edits, five lines. Type and size of qty both change, from int to double and from 4
        // to 8, but they belong to one column and count once.
        QTest::newRow("all at once")
            << TSchemaEdit([](TSchema &S) {
                   S.Tables[0].Fields[2] = Field(QStringLiteral("qty"), 5, QStringLiteral("double"), 8);
                   S.Tables[0].Fields.append(Field(QStringLiteral("note"), 203, QStringLiteral("text")));
                   S.Tables[1].Fields.removeAt(1);
                   // Removed after the edits at positions 0 and 1 and before audit is appended, so
                   // each index still means the object it has in BaseSchema.
                   S.Tables.removeAt(2);
                   S.Tables.append(Table(QStringLiteral("audit"), {Field(QStringLiteral("at"), 135, QStringLiteral("datetime"))}));
               })
            << QStringList{"Table \"orders\": column \"qty\": type changed from \"int\" to \"double\"; size changed from 4 to 8.",
                           "Table \"orders\": column \"note\" was added (text).",
                           "Table \"customers\": column \"name\" was dropped.", "View \"big_orders\" was dropped.",
                           "Table \"audit\" was added."}
            << QStringLiteral("orders:id,name,qty,note,total");
    }

    // Runs one row through the whole cycle: compare without effect, synchronise, read the report,
    // check what was kept and what was added, then compare again and expect no difference.
    void synchronize()
    {
        QFETCH(TSchemaEdit, edit);
        QFETCH(QStringList, lines);
        QFETCH(QString, check);
        KXP App;
        MakeProject(App);
        TSchema S = BaseSchema();
        edit(S);

        // The return value is the number of changes, or -1 on an error in the tests further down;
        // 0 means that project and schema agree.
        QCOMPARE(App.CompareSchema(S), int(lines.size()));
        QVERIFY(App.LastError.isEmpty());
        QVERIFY(!App.Modified());   // comparing changes nothing
        // A comparison that succeeds leaves no report file; its result is in the return value and
        // in LastChanges.
        QVERIFY(App.Project()->SyncReportFile.isEmpty());

        QVERIFY2(App.SynchronizeSchema(S), qPrintable(App.LastError));
        QVERIFY(App.Modified());
        // The path is copied because the project clears its own value when the report is discarded
        // or the next run starts.
        const QString Report = App.Project()->SyncReportFile;
        QVERIFY(QFileInfo(Report).isFile());
        // The report must lie directly in the system's temporary folder, not in a subfolder and
        // not beside the project.
        QVERIFY(QFileInfo(Report).absolutePath() == QFileInfo(QDir::tempPath()).absoluteFilePath());
        const QString Text = ReadText(Report);
        QVERIFY(Text.startsWith(QStringLiteral("Synchronization of project \"demo\" with database \"shop\" (SQLITE)")));
        // The line breaks on both sides make this a match of a whole line. Without them "column
        // \"note\" was added" could pass as a part of some longer text.
        for (const QString &Line : lines)
            QVERIFY2(Text.contains(QLatin1Char('\n') + Line + QLatin1Char('\n')), qPrintable(Text));
        // The closing line uses the singular for one change and the plural otherwise: "1 change."
        // for a single line, "5 changes." for the row "all at once".
        QVERIFY(Text.contains(lines.size() == 1 ? QStringLiteral("\n1 change.\n") : QStringLiteral("\n%1 changes.\n").arg(lines.size())));
        // The text is already in memory, so the file can go before a later check ends the test
        // early and leaves it behind.
        QFile::remove(Report);

        CheckUntouched(App);
        if (!check.isEmpty()) {
            // The check is split at the first colon: "orders:id,name,total" gives the table orders
            // and the names id, name, total. The names are compared as a list, so their order
            // counts.
            const QString Table = check.section(QLatin1Char(':'), 0, 0);
            QCOMPARE(App.Database()->Table(Table)->Fields()->Names(), check.section(QLatin1Char(':'), 1).split(QLatin1Char(',')));
        }
        KXPDatabase *D = App.Database();
        // Applies to the rows that add audit. A new table starts with default settings: no caption
        // of its own, and generation switched on.
        if (KXPTable *Audit = D->Table(QStringLiteral("audit"))) {
            QCOMPARE(Audit->TblCaption(), QString());   // defaults
            QVERIFY(Audit->TblGen());
            QCOMPARE(Audit->Fields()->ItemAt(1)->FldType(), 135);
        }
        // A new column likewise has no caption, is shown in the list, and takes its type name from
        // the schema.
        if (KXPField *Note = D->Table(QStringLiteral("orders")) ? D->Table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("note")) : nullptr) {
            QCOMPARE(Note->FldCaption(), QString());
            QVERIFY(Note->FldList());
            QCOMPARE(Note->FldTypeName(), QStringLiteral("text"));
        }
        // The guard also protects the index below. When qty was dropped the edited schema has just
        // two fields, and Fields[2] would be out of range; wherever qty is still present it sits
        // at position 2.
        if (KXPField *Qty = D->Table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("qty"))) {
            QCOMPARE(Qty->FldCaption(), QStringLiteral("Quantity"));   // kept through a type change
            QCOMPARE(Qty->FldTypeName(), S.Tables[0].Fields[2].NativeType);
            QCOMPARE(Qty->FldType(), S.Tables[0].Fields[2].AdoType);
        }
        // Now the project matches the database.
        QCOMPARE(App.CompareSchema(S), 0);
    }

    // Covers the case of nothing to do: synchronising succeeds, but writes no report, lists no
    // change, leaves the flag alone and produces the same file.
    void unchangedDatabaseReportsNothing()
    {
        KXP App;
        MakeProject(App);
        // Taken before the first comparison. The byte comparison further down also relies on
        // saving an unchanged project twice giving identical files.
        const QByteArray Before = Saved(App, QStringLiteral("before.kxz"));
        QVERIFY(!Before.isEmpty());
        QVERIFY(!App.Modified());
        QCOMPARE(App.CompareSchema(BaseSchema()), 0);
        QVERIFY(App.SynchronizeSchema(BaseSchema()));
        QVERIFY(App.LastError.isEmpty());
        QVERIFY(App.Project()->SyncReportFile.isEmpty());
        QVERIFY(App.LastChanges().isEmpty());
        QVERIFY(!App.Modified());
        // Stronger than the flag: it would also catch a setting altered without the project being
        // marked modified.
        QCOMPARE(Saved(App, QStringLiteral("after.kxz")), Before);
        // An object whose name a custom view already has is no change either.
        TSchema S = BaseSchema();
        // The name cv belongs to the custom view made in MakeProject. A database object of that
        // name is neither added nor does it replace the user's view.
        S.Tables.append(Table(QStringLiteral("cv"), {Field(QStringLiteral("x"), 3, QStringLiteral("int"))}));
        // A view whose columns the catalog could not give keeps its fields.
        S.Tables[2].Fields.clear();
        // Both edits are judged together, and each must count as nothing for the sum to be 0.
        QCOMPARE(App.CompareSchema(S), 0);
        QVERIFY(App.SynchronizeSchema(S));
        QVERIFY(!App.Modified());
        // An empty field list for a view means unknown, not dropped, so id stays although the
        // description no longer has it.
        QCOMPARE(App.Database()->Table(QStringLiteral("big_orders"))->Fields()->Names(), QStringList{"id"});
    }

    // A table or column renamed in letter case only is a change; synchronising
    // renames it and keeps its settings, and what names it (a relationship's
    // tables and fields, a menu item, the lookups) follows the new spelling.
    void caseOnlyRename()
    {
        KXP App;
        MakeProject(App);
        // customers.name picks from orders, filtered by a field of orders; orders.qty
        // picks from its own table, its pair's parent field one of its own table.
        KXPField *Picker = App.Database()->Table(QStringLiteral("customers"))->Fields()->Item(QStringLiteral("name"));
        // Sets one example of several kinds of lookup setting. The plain field names refer to
        // orders, the table looked up, and not to customers, which has a field called name as
        // well; that makes a rename applied to the wrong table visible.
        Picker->setFldTagLnkTable(QStringLiteral("orders"));
        Picker->setFldTagLnkField(QStringLiteral("id"));
        Picker->setFldTagLnkDisplay(QStringLiteral("name"));
        Picker->setFldTagLnkDisp4(QStringLiteral("name"));
        Picker->setFldTagLnkOrderBy(QStringLiteral("name"));
        Picker->setFldTagLnkFilterField3(QStringLiteral("name"));
        // With a parent table named, the parent field belongs to that table, so it follows the
        // rename in orders.
        Picker->setFldTagLnkParentTable3(QStringLiteral("orders"));
        Picker->setFldTagLnkParentField3(QStringLiteral("name"));
        KXPField *Own = App.Database()->Table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("qty"));
        // Spelled in capitals on purpose. The reference is resolved without regard to case, and
        // afterwards it carries the new spelling Orders, not ORDERS.
        Own->setFldTagLnkTable(QStringLiteral("ORDERS"));
        Own->setFldTagLnkField(QStringLiteral("qty"));
        Own->setFldTagLnkDisplay(QStringLiteral("name"));
        // No parent table is named for this pair, so the field is one of the table holding the
        // lookup, here orders.
        Own->setFldTagLnkParentField2(QStringLiteral("name"));
        // Auto fill: the sources are fields of the lookup table, the targets of the field's own.
        Picker->setFldTagLnkAutoFillSource(QStringLiteral("name||qty"));
        // Source and target are lists joined by a double bar, and each list belongs to a different
        // table. After orders.name becomes Name, the source reads Name||qty, while the target
        // names fields of customers and stays name||id.
        Picker->setFldTagLnkAutoFillTarget(QStringLiteral("name||id"));
        // The lookup table is the field's own table here, so both lists follow the rename; total
        // is a custom field and keeps its spelling.
        Own->setFldTagLnkAutoFillSource(QStringLiteral("total||name"));
        Own->setFldTagLnkAutoFillTarget(QStringLiteral("total||name"));
        // Both sides of the pair are called name, but just the master side, orders, is renamed.
        // The detail side has to stay as it is.
        KXPRelationship *R = App.Project()->AddRelationship(QStringLiteral("orders"), QStringLiteral("customers"));
        QVERIFY(R);
        R->AddFieldPair(QStringLiteral("name"), QStringLiteral("name"));
        KXPMenuItem Item;
        Item.Id = 1;
        Item.Text = QStringLiteral("Orders");
        Item.Url = QStringLiteral("orders");
        // The address is the name of a project object, not a free one, and that is why it has to
        // follow the table's new spelling.
        Item.CustomUrl = false;
        QVERIFY(App.Project()->Menus()->Add(Item));
        App.SetModified(false);
        TSchema S = BaseSchema();
        S.Tables[0].Name = QStringLiteral("Orders");
        S.Tables[0].Fields[1].Name = QStringLiteral("Name");
        // The table and its column are renamed at once and count separately, although the column
        // has to be matched through a table whose own name changed.
        QCOMPARE(App.CompareSchema(S), 2);
        QCOMPARE(App.LastChanges().at(0).Text, QStringLiteral("Table \"orders\" was renamed to \"Orders\"."));
        // The line about the column names the table by its old spelling, as the comparison
        // describes the project before anything is applied.
        QCOMPARE(App.LastChanges().at(1).Text, QStringLiteral("Table \"orders\": column \"name\": renamed to \"Name\"."));
        QVERIFY(App.SynchronizeSchema(S));
        QFile::remove(App.Project()->SyncReportFile);
        // ExactItem compares the letter case. A lookup that ignores case would find the table
        // under either spelling and prove nothing about the rename.
        KXPTable *O = App.Database()->Tables()->ExactItem(QStringLiteral("Orders"));
        QVERIFY(O);
        QVERIFY(!App.Database()->Tables()->ExactItem(QStringLiteral("orders")));
        QCOMPARE(O->TblCaption(), QStringLiteral("Orders"));
        // The renamed column keeps its place. Had it been dropped and added again, its caption,
        // checked next, would be lost.
        QCOMPARE(O->Fields()->Names(), (QStringList{"id", "Name", "qty", "total"}));
        QCOMPARE(O->Fields()->Item(QStringLiteral("Name"))->FldCaption(), QStringLiteral("Customer name"));
        // Fetched again under the new name instead of reusing the earlier pointer, which shows
        // that the relationship is found through the new spelling.
        R = App.Project()->GetRelationship(QStringLiteral("Orders"), QStringLiteral("customers"));
        QVERIFY(R);
        QCOMPARE(R->MasterTable(), QStringLiteral("Orders"));
        QCOMPARE(R->DetailTable(), QStringLiteral("customers"));
        QCOMPARE(R->MasterField(1), QStringLiteral("Name"));
        // This is customers.name, which was not renamed.
        QCOMPARE(R->DetailField(1), QStringLiteral("name"));
        QCOMPARE(App.Project()->Menus()->Items().first().Url, QStringLiteral("Orders"));
        // The field is looked up afresh, so the checks do not depend on the synchronisation having
        // kept the same object.
        Picker = App.Database()->Table(QStringLiteral("customers"))->Fields()->Item(QStringLiteral("name"));
        QCOMPARE(Picker->FldTagLnkTable(), QStringLiteral("Orders"));
        // The id column was not renamed, so a setting that names it has to stay exactly as it was.
        QCOMPARE(Picker->FldTagLnkField(), QStringLiteral("id"));
        QCOMPARE(Picker->FldTagLnkDisplay(), QStringLiteral("Name"));
        QCOMPARE(Picker->FldTagLnkDisp4(), QStringLiteral("Name"));
        QCOMPARE(Picker->FldTagLnkOrderBy(), QStringLiteral("Name"));
        QCOMPARE(Picker->FldTagLnkFilterField3(), QStringLiteral("Name"));
        QCOMPARE(Picker->FldTagLnkParentTable3(), QStringLiteral("Orders"));
        QCOMPARE(Picker->FldTagLnkParentField3(), QStringLiteral("Name"));
        Own = O->Fields()->Item(QStringLiteral("qty"));
        QCOMPARE(Own->FldTagLnkTable(), QStringLiteral("Orders"));
        QCOMPARE(Own->FldTagLnkDisplay(), QStringLiteral("Name"));
        QCOMPARE(Own->FldTagLnkParentField2(), QStringLiteral("Name"));
        QCOMPARE(Picker->FldTagLnkAutoFillSource(), QStringLiteral("Name||qty"));
        QCOMPARE(Picker->FldTagLnkAutoFillTarget(), QStringLiteral("name||id"));
        QCOMPARE(Own->FldTagLnkAutoFillSource(), QStringLiteral("total||Name"));
        QCOMPARE(Own->FldTagLnkAutoFillTarget(), QStringLiteral("total||Name"));
        // Had a rename been applied halfway, the same schema would still show a difference here.
        QCOMPARE(App.CompareSchema(S), 0);
    }

    // Names that differ in letter case only (PostgreSQL's album beside "Album"):
    // both load, the exact name wins, a name matching one of them only without
    // regard to case still finds it, and nothing is taken for a rename.
    void caseTwins()
    {
        KXP App;
        MakeProject(App);
        TSchema S = BaseSchema();
        S.Tables.append(Table(QStringLiteral("album"), {Field(QStringLiteral("a"), 3, QStringLiteral("int"), 4)}));
        // The twins are told apart by their contents: album has a, Album has b and B. The second
        // pair repeats the case difference inside one table.
        S.Tables.append(Table(QStringLiteral("Album"), {Field(QStringLiteral("b"), 3, QStringLiteral("int"), 4),
                                                       Field(QStringLiteral("B"), 202, QStringLiteral("varchar(5)"), 5)}));
        // Two added tables. The twin fields of Album are part of its being added and do not count
        // on their own.
        QCOMPARE(App.CompareSchema(S), 2);
        QVERIFY(App.SynchronizeSchema(S));
        QFile::remove(App.Project()->SyncReportFile);
        // The collection is kept for the rest of the test and is expected to stay the same object
        // through the later synchronisation.
        KXPTables *T = App.Database()->Tables();
        QCOMPARE(T->Item(QStringLiteral("album"))->Fields()->Names(), QStringList{"a"});
        QCOMPARE(T->Item(QStringLiteral("Album"))->Fields()->Names(), (QStringList{"b", "B"}));
        QVERIFY(!T->Item(QStringLiteral("ALBUM")));        // matches both without regard to case
        // No other table differs from customers in case only, so a lookup in capitals has a single
        // match and finds it.
        QCOMPARE(T->Item(QStringLiteral("CUSTOMERS"))->Name(), QStringLiteral("customers"));
        // Among fields too the exact name wins: b has type 3 and B has 202.
        QCOMPARE(T->Item(QStringLiteral("Album"))->Fields()->Item(QStringLiteral("B"))->FldType(), 202);
        QCOMPARE(App.CompareSchema(S), 0);

        // Saved and opened again, both stay.
        const QString File = Dir.filePath(QStringLiteral("twins.kxz"));
        QVERIFY2(App.SaveProject(File), qPrintable(App.LastError));
        KXP Again;
        Again.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        // The false argument opens without synchronising, so the comparison that follows sees just
        // what the file held.
        QVERIFY2(Again.OpenProject(File, false), qPrintable(Again.LastError));
        QCOMPARE(Again.CompareSchema(S), 0);

        // One of them dropped: the other is no rename of it.
        S.Tables.removeLast();
        // Album was the last table added. With album still there, one change means a plain drop; a
        // rename of the remaining twin would be the wrong reading.
        QCOMPARE(App.CompareSchema(S), 1);
        QCOMPARE(App.LastChanges().at(0).Text, QStringLiteral("Table \"Album\" was dropped."));
        QVERIFY(App.SynchronizeSchema(S));
        QFile::remove(App.Project()->SyncReportFile);
        // Earlier ALBUM matched two tables and found neither. With one twin left the same lookup
        // is no longer ambiguous.
        QCOMPARE(T->Item(QStringLiteral("ALBUM"))->Name(), QStringLiteral("album"));

        // A user-made object still may not differ from another in letter case only.
        QVERIFY(!App.AddReport(QStringLiteral("ALBUM"), QStringLiteral("album")));
    }

    // Case twins keep extension settings and event code of their own, tables and
    // fields alike, also after saving and opening again; a setting stored before its
    // twin came stays with the spelling it was stored for, and other names are
    // still found in any case.
    void caseTwinsKeepTheirSettingsAndCode()
    {
        KXP App;
        MakeProject(App);
        const QString Ext = QStringLiteral("Picker");
        // Stored while orders is still alone. Below, the table Orders arrives and must not take
        // over this 5.
        QVERIFY(App.SetTableExtensionProperty(Ext, QStringLiteral("orders"), QStringLiteral("step"), 5));
        TSchema S = BaseSchema();
        S.Tables.append(Table(QStringLiteral("album"), {Field(QStringLiteral("a"), 3, QStringLiteral("int"), 4)}));
        S.Tables.append(Table(QStringLiteral("Album"), {Field(QStringLiteral("b"), 3, QStringLiteral("int"), 4),
                                                       Field(QStringLiteral("B"), 202, QStringLiteral("varchar(5)"), 5)}));
        S.Tables.append(Table(QStringLiteral("Orders"), {Field(QStringLiteral("id"), 3, QStringLiteral("int"), 4)}));
        QVERIFY(App.SynchronizeSchema(S));
        QFile::remove(App.Project()->SyncReportFile);
        // Asked with a third spelling, the count covers the names equal to it without regard to
        // case, here album and Album.
        QCOMPARE(App.Database()->Tables()->CaseTwinCount(QStringLiteral("ALBUM")), 2);

        // The twins get different values under the same property name, so a value written to the
        // wrong one overwrites 1 with 2 and is noticed.
        QVERIFY(App.SetTableExtensionProperty(Ext, QStringLiteral("album"), QStringLiteral("step"), 1));
        QVERIFY(App.SetTableExtensionProperty(Ext, QStringLiteral("Album"), QStringLiteral("step"), 2));
        // A twin inside a twin: table and field names both have to be matched exactly to keep
        // lower and upper apart.
        QVERIFY(App.SetFieldExtensionProperty(Ext, QStringLiteral("Album"), QStringLiteral("b"), QStringLiteral("fmt"), QStringLiteral("lower")));
        QVERIFY(App.SetFieldExtensionProperty(Ext, QStringLiteral("Album"), QStringLiteral("B"), QStringLiteral("fmt"), QStringLiteral("upper")));
        QVERIFY(App.SetTableExtensionProperty(Ext, QStringLiteral("customers"), QStringLiteral("step"), 9));
        KXPProject *P = App.Project();
        // Asks for existence before reading, so that code which is missing gives "(none)" and
        // cannot be mistaken for code which is empty.
        const auto code = [](KXPProject *Of, const QString &Table) -> QString {
            if (!Of->ScriptExists(QStringLiteral("Server"), QStringLiteral("Table"), QStringLiteral("Page_Load"), QStringLiteral("C#"),
                                  QStringLiteral("list"), Table, {}))
                return QStringLiteral("(none)");
            return Of->GetScript(QStringLiteral("Server"), QStringLiteral("Table"), QStringLiteral("Page_Load"), QStringLiteral("C#"),
                                 QStringLiteral("list"), Table, {})->Code();
        };
        // The code of each table contains the table's own name, so a mix-up shows directly as the
        // wrong text.
        for (const QString &T : {QStringLiteral("album"), QStringLiteral("Album"), QStringLiteral("customers")}) {
            QVERIFY(P->AddScript(QStringLiteral("Server"), QStringLiteral("Table"), QStringLiteral("Page_Load"), QStringLiteral("C#"),
                                 QStringLiteral("list"), T, {}));
            P->GetScript(QStringLiteral("Server"), QStringLiteral("Table"), QStringLiteral("Page_Load"), QStringLiteral("C#"),
                         QStringLiteral("list"), T, {})->SetCode(QStringLiteral("// ") + T);
        }
        // The same checks run twice, on the project in memory and on the one read back from the
        // file, so both must resolve names alike.
        const auto check = [&](KXP &A) {
            QCOMPARE(code(A.Project(), QStringLiteral("album")), QStringLiteral("// album"));
            QCOMPARE(code(A.Project(), QStringLiteral("Album")), QStringLiteral("// Album"));
            QCOMPARE(code(A.Project(), QStringLiteral("CUSTOMERS")), QStringLiteral("// customers"));
            QCOMPARE(A.GetTableExtensionProperty(Ext, QStringLiteral("album"), QStringLiteral("step")).toInt(), 1);
            QCOMPARE(A.GetTableExtensionProperty(Ext, QStringLiteral("Album"), QStringLiteral("STEP")).toInt(), 2);
            // ALBUM fits both twins and neither exactly. An invalid value is returned rather than
            // the value of one of them picked at random.
            QVERIFY(!A.GetTableExtensionProperty(Ext, QStringLiteral("ALBUM"), QStringLiteral("step")).isValid());
            QCOMPARE(A.GetFieldExtensionProperty(Ext, QStringLiteral("Album"), QStringLiteral("b"), QStringLiteral("fmt")).toString(),
                     QStringLiteral("lower"));
            QCOMPARE(A.GetFieldExtensionProperty(Ext, QStringLiteral("Album"), QStringLiteral("B"), QStringLiteral("fmt")).toString(),
                     QStringLiteral("upper"));
            // Extension and table are both spelled in another case here. As customers has no twin,
            // the value 9 is found nevertheless.
            QCOMPARE(A.GetTableExtensionProperty(QStringLiteral("PICKER"), QStringLiteral("CUSTOMERS"), QStringLiteral("step")).toInt(), 9);
            QCOMPARE(A.GetTableExtensionProperty(Ext, QStringLiteral("orders"), QStringLiteral("step")).toInt(), 5);
            // The later twin starts without a value although orders has one.
            QVERIFY(!A.GetTableExtensionProperty(Ext, QStringLiteral("Orders"), QStringLiteral("step")).isValid());
        };
        check(App);

        const QString File = Dir.filePath(QStringLiteral("twinsettings.kxz"));
        QVERIFY2(App.SaveProject(File), qPrintable(App.LastError));
        KXP Again;
        Again.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        QVERIFY2(Again.OpenProject(File, false), qPrintable(Again.LastError));
        check(Again);
        // The same value again, in another spelling of a name that is no twin, changes nothing.
        QVERIFY(!Again.Modified());
        QVERIFY(Again.SetTableExtensionProperty(QStringLiteral("PICKER"), QStringLiteral("Customers"), QStringLiteral("STEP"), 9));
        QVERIFY(!Again.Modified());

        // Emptying one twin's setting leaves the other's.
        QVERIFY(Again.SetTableExtensionProperty(Ext, QStringLiteral("Album"), QStringLiteral("step"), QVariant()));
        // An invalid QVariant as the value removes the setting. The exact spelling decides which
        // twin loses it, and album keeps its 1.
        QVERIFY(!Again.GetTableExtensionProperty(Ext, QStringLiteral("Album"), QStringLiteral("step")).isValid());
        QCOMPARE(Again.GetTableExtensionProperty(Ext, QStringLiteral("album"), QStringLiteral("step")).toInt(), 1);
        QVERIFY(Again.Project()->DeleteScript(QStringLiteral("Server"), QStringLiteral("Table"), QStringLiteral("Page_Load"),
                                              QStringLiteral("C#"), QStringLiteral("list"), QStringLiteral("Album"), {}));
        // Scripts follow the same rule as settings: deleting Album's code does not reach album's.
        QCOMPARE(code(Again.Project(), QStringLiteral("album")), QStringLiteral("// album"));
        QCOMPARE(code(Again.Project(), QStringLiteral("Album")), QStringLiteral("(none)"));

        // One twin dropped: the other keeps its settings, found again in any case.
        S.Tables.removeIf([](const TSchemaTable &T) { return T.Name == QStringLiteral("Album"); });
        QVERIFY(Again.SynchronizeSchema(S));
        QFile::remove(Again.Project()->SyncReportFile);
        QCOMPARE(Again.GetTableExtensionProperty(Ext, QStringLiteral("ALBUM"), QStringLiteral("step")).toInt(), 1);
        // The number of stored values is noted before writing under the spelling of the table that
        // is gone.
        const int Count = Again.Project()->ExtensionValues()->Count();
        QVERIFY(Again.SetTableExtensionProperty(Ext, QStringLiteral("Album"), QStringLiteral("step"), 4));
        // With one table left, Album now means album, so its 1 becomes 4. The unchanged count
        // shows that the value was replaced and no second entry appeared beside it.
        QCOMPARE(Again.GetTableExtensionProperty(Ext, QStringLiteral("album"), QStringLiteral("step")).toInt(), 4);
        QCOMPARE(Again.Project()->ExtensionValues()->Count(), Count);
    }

    // A composite key whose names hold blanks, commas or quotes (Northwind's
    // "Order Details") is kept as comma text that gives each name back whole.
    void keyFieldsOfAwkwardNames_data()
    {
        // The expected texts show the quoting: a name with a blank, a comma or a quote is put in
        // double quotes, and a quote inside is doubled, so x"y becomes "x""y". A plain name stays
        // bare, even beside a quoted one, as in "a,b",c.
        QTest::addColumn<QStringList>("Keys");
        QTest::addColumn<QString>("Expected");
        QTest::newRow("plain") << QStringList{"order_id", "product_id"} << QStringLiteral("order_id,product_id");
        QTest::newRow("blanks") << QStringList{"Order ID", "Product ID"} << QStringLiteral("\"Order ID\",\"Product ID\"");
        QTest::newRow("comma") << QStringList{"a,b", "c"} << QStringLiteral("\"a,b\",c");
        QTest::newRow("quote") << QStringList{"x\"y", "z"} << QStringLiteral("\"x\"\"y\",z");
    }

    void keyFieldsOfAwkwardNames()
    {
        QFETCH(QStringList, Keys);
        QFETCH(QString, Expected);
        KXP App;
        App.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        QVERIFY(App.NewProject(QStringLiteral("keys")));
        QList<TSchemaField> Fields;
        for (const QString &K : Keys) {
            TSchemaField F = Field(K, 3, QStringLiteral("int"), 4);
            // The key is made of the fields flagged here, in the order of the row.
            F.PrimaryKey = F.NotNull = true;
            Fields << F;
        }
        // A column outside the key, which must not turn up in the key text.
        Fields << Field(QStringLiteral("Quantity"), 3, QStringLiteral("int"), 4);
        TSchema S;
        // The table name holds a blank as well, and the lookup at the end has to find it
        // unchanged.
        S.Tables.append(Table(QStringLiteral("Order Details"), Fields));
        QVERIFY2(App.ApplySchema(Connection(), S), qPrintable(App.LastError));
        QCOMPARE(App.Database()->Table(QStringLiteral("Order Details"))->TblKeyFields(), Expected);
    }

    // The database default, precision and scale are kept as settings of the
    // field; a changed default is a change.
    void defaultPrecisionScale()
    {
        KXP App;
        MakeProject(App);
        TSchema S = BaseSchema();
        // Field has no parameters for precision, scale and default, so they are set on the result
        // before it is appended.
        TSchemaField Price = Field(QStringLiteral("price"), 131, QStringLiteral("decimal(10,2)"));
        Price.Precision = 10;
        Price.Scale = 2;
        Price.DefaultValue = QStringLiteral("0.00");
        S.Tables[0].Fields.append(Price);
        // The new column counts once; its default and precision are not reported as changes of
        // their own.
        QCOMPARE(App.CompareSchema(S), 1);
        QVERIFY(App.SynchronizeSchema(S));
        QFile::remove(App.Project()->SyncReportFile);
        const KXPField *F = App.Database()->Table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("price"));
        QCOMPARE(F->FldDbDefault(), QStringLiteral("0.00"));
        QCOMPARE(F->FldPrecision(), 10);
        QCOMPARE(F->FldScale(), 2);
        // The default can also be read by the name of the property, and both ways have to give the
        // same text.
        QCOMPARE(F->GetPropertyValue(QStringLiteral("FldDbDefault")).toString(), QStringLiteral("0.00"));
        QCOMPARE(App.CompareSchema(S), 0);

        // Kept in the project file.
        const QString File = Dir.filePath(QStringLiteral("defaults.kxz"));
        QVERIFY2(App.SaveProject(File), qPrintable(App.LastError));
        KXP Again;
        Again.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        QVERIFY2(Again.OpenProject(File, false), qPrintable(Again.LastError));
        const KXPField *G = Again.Database()->Table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("price"));
        QCOMPARE(G->FldDbDefault(), QStringLiteral("0.00"));
        QCOMPARE(G->FldPrecision(), 10);
        QCOMPARE(G->FldScale(), 2);

        // The price column was appended last, so last() is the one to edit. From here on the test
        // only compares: the project keeps "0.00", and that is why both messages below start from
        // it.
        S.Tables[0].Fields.last().DefaultValue = QStringLiteral("1.00");
        QCOMPARE(App.CompareSchema(S), 1);
        QCOMPARE(App.LastChanges().at(0).Text,
                 QStringLiteral("Table \"orders\": column \"price\": default changed from \"0.00\" to \"1.00\"."));
        // An empty default in the schema means that the column has none, and the message says
        // "none" instead of showing an empty text.
        S.Tables[0].Fields.last().DefaultValue.clear();
        QCOMPARE(App.CompareSchema(S), 1);
        QCOMPARE(App.LastChanges().at(0).Text, QStringLiteral("Table \"orders\": column \"price\": default changed from \"0.00\" to none."));
    }

    // A new binary column (PostgreSQL's bytea, a BLOB, a BINARY(16) key) comes with
    // the file edit tag, the one tag the designer accepts for bytes; other columns
    // keep the text box, and an edit tag chosen for a column stays through a
    // synchronisation, also when the column becomes binary.
    void newBinaryFieldsTakeFiles_data()
    {
        // The tag is decided by the type number: 205, 204 and 128 expect FILE and the other rows
        // TEXT. The native name differs between rows of one outcome, as engines spell it
        // differently.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("native");
        QTest::addColumn<QString>("tag");
        QTest::newRow("long binary") << 205 << "bytea" << "FILE";
        QTest::newRow("variable binary") << 204 << "varbinary(200)" << "FILE";
        QTest::newRow("fixed binary") << 128 << "binary(16)" << "FILE";
        QTest::newRow("memo") << 203 << "text" << "TEXT";
        QTest::newRow("string") << 202 << "varchar(20)" << "TEXT";
        QTest::newRow("integer") << 3 << "int" << "TEXT";
    }
    void newBinaryFieldsTakeFiles()
    {
        QFETCH(int, type);
        QFETCH(QString, native);
        QFETCH(QString, tag);
        KXP App;
        MakeProject(App);
        TSchema S = BaseSchema();
        // The column is added twice, to a table the project already has and within a new table, as
        // the starting tag has to be the same on both ways in.
        S.Tables[0].Fields.append(Field(QStringLiteral("picture"), type, native));
        S.Tables.append(Table(QStringLiteral("photos"), {Field(QStringLiteral("id"), 3, QStringLiteral("int")),
                                                         Field(QStringLiteral("picture"), type, native)}));
        QVERIFY(App.SynchronizeSchema(S));
        QFile::remove(App.Project()->SyncReportFile);
        for (const QString &table : {QStringLiteral("orders"), QStringLiteral("photos")}) {
            const KXPField *F = App.Database()->Table(table)->Fields()->Item(QStringLiteral("picture"));
            QVERIFY(F);
            QCOMPARE(F->FldEditTag(), tag);
        }
        // The file tag belongs to the binary column and must not spread to the other columns of
        // its table.
        QCOMPARE(App.Database()->Table(QStringLiteral("photos"))->Fields()->Item(QStringLiteral("id"))->FldEditTag(),
                 QStringLiteral("TEXT"));

        // Stands for a choice made by the user. It differs from both TEXT and FILE, so a default
        // put back by the synchronisation would show.
        App.Database()->Table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("picture"))->setFldEditTag(QStringLiteral("HIDDEN"));
        // Turns the column binary in the rows that started with text or a number. In the row "long
        // binary" nothing differs, and the synchronisation has to succeed without a change.
        S.Tables[0].Fields.last().AdoType = 205;
        S.Tables[0].Fields.last().NativeType = QStringLiteral("bytea");
        QVERIFY(App.SynchronizeSchema(S));
        QFile::remove(App.Project()->SyncReportFile);
        QCOMPARE(App.Database()->Table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("picture"))->FldEditTag(),
                 QStringLiteral("HIDDEN"));
    }

    // A database of many objects (their fields made on several threads) comes in
    // whole and in order, the same whether the description is kept or given up:
    // each object's fields, their numbers, types and flags, its key fields, and
    // the settings new fields of a kind start with.
    // A database of few columns has its fields made on one thread; one of many
    // columns on several.
    void connectManyObjects_data()
    {
        // Extra columns per table. Without them the 700 tables have 3 to 10 columns, 4340
        // together; 70 more for each make 53340.
        QTest::addColumn<int>("Padding");
        QTest::newRow("few columns") << 0;
        QTest::newRow("many columns") << 70;
    }

    void connectManyObjects()
    {
        QFETCH(int, Padding);
        TSchema S;
        // Names, column counts, keys and defaults depend on t, so a field that ended up in a
        // neighbouring table, or in the wrong place, does not match.
        for (int t = 0; t < 700; ++t) {
            QList<TSchemaField> Fields;
            TSchemaField Id = Field(QStringLiteral("id_%1").arg(t), 3, QStringLiteral("int(11)"), 4);
            Id.PrimaryKey = Id.NotNull = true;
            Fields << Id;
            for (int f = 0; f < Padding; ++f)
                Fields << Field(QStringLiteral("p%1").arg(f), 3, QStringLiteral("int"), 4);
            // Between 0 and 6 further columns, alternating between int and varchar(20), so that
            // tables next to each other differ in length.
            for (int f = 0; f < t % 7; ++f)
                Fields << Field(QStringLiteral("c%1").arg(f), f % 2 ? 202 : 3, f % 2 ? QStringLiteral("varchar(20)") : QStringLiteral("int"),
                                f % 2 ? 20 : 4);
            TSchemaField Photo = Field(QStringLiteral("photo"), 205, QStringLiteral("longblob"));
            TSchemaField Total = Field(QStringLiteral("total"), 5, QStringLiteral("double"), 8);
            // A generated column is computed by the database, so it must not be offered when a
            // record is added; FldAdd is checked against this flag.
            Total.Generated = true;
            Total.DefaultValue = QStringLiteral("%1").arg(t);
            Fields << Photo << Total;
            // Each fifth table has a key of two columns that are not next to each other. For t = 5
            // the key text is id_5,line; for t = 6 it is id_6.
            if (t % 5 == 0) {
                TSchemaField Second = Field(QStringLiteral("line"), 3, QStringLiteral("int"), 4);
                Second.PrimaryKey = true;
                Fields << Second;
            }
            // The number is padded to four digits, t0007 for 7, so sorting by name and the order
            // of the description give the same sequence.
            S.Tables.append(Table(QStringLiteral("t%1").arg(t, 4, 10, QLatin1Char('0')), Fields));
        }
        TKXPConnection C = Connection();
        // MySQL is chosen because the native type code is kept for it; with SQLITE the comparison
        // of codes below would say little.
        C.Type = QStringLiteral("MySQL");
        // Compares the project with the description field by field, so S must still be whole when
        // this runs.
        const auto Check = [&](KXP &App) {
            const KXPDatabase *D = App.Database();
            QVERIFY(D);
            QCOMPARE(D->Tables()->Count(), 700);
            for (int t = 0; t < 700; ++t) {
                const KXPTable *T = D->Tables()->Item(S.Tables[t].Name);
                QVERIFY(T);
                // Order numbers start at 1 while t starts at 0. Wherever threads finished, the
                // table at position t has to carry t + 1.
                QCOMPARE(T->TblOrder(), t + 1);
                QCOMPARE(T->TblKeyFields(), t % 5 == 0 ? QStringLiteral("id_%1,line").arg(t) : QStringLiteral("id_%1").arg(t));
                QCOMPARE(T->Fields()->Count(), int(S.Tables[t].Fields.size()));
                for (int f = 0; f < T->Fields()->Count(); ++f) {
                    // The project's list counts from 1 and the schema's from 0, hence f + 1 on one
                    // side and f on the other.
                    const KXPField &F = *T->Fields()->ItemAt(f + 1);
                    const TSchemaField &SF = S.Tables[t].Fields[f];
                    QCOMPARE(F.Name(), SF.Name);
                    // Fields made on another thread must be attached to this project too, not just
                    // filled with the right values.
                    QCOMPARE(F.Project(), App.Project());
                    QCOMPARE(F.FldOrder(), f + 1);
                    QCOMPARE(F.FldType(), SF.AdoType);
                    QCOMPARE(F.FldTypeName(), SF.NativeType);
                    QCOMPARE(F.FldIsPrimaryKey(), SF.PrimaryKey);
                    QCOMPARE(F.FldDbDefault(), SF.DefaultValue);
                    // The expected code comes from the function itself. This shows that it was
                    // applied with the right type; whether its codes are right is checked in
                    // nativeTypeCodes.
                    QCOMPARE(F.FldNativeType(), KXPSync::NativeTypeCode(C.Type, SF.NativeType));
                    QCOMPARE(F.FldEditTag(), SF.AdoType == 205 ? QStringLiteral("FILE") : QStringLiteral("TEXT"));
                    QCOMPARE(F.FldAdd(), !SF.Generated);
                }
            }
        };
        // First way in: S is passed as it is and must be unchanged afterwards, as the check reads
        // it.
        KXP Kept;
        Kept.NewProject(QStringLiteral("kept"));
        QVERIFY(Kept.ApplySchema(C, S));
        Check(Kept);
        KXP Given;
        Given.NewProject(QStringLiteral("given"));
        // Second way in: the description is given up by moving it. A copy is moved because S is
        // still needed for the check, and the content of a moved-from object must not be relied
        // on.
        TSchema Copy = S;
        QVERIFY(Given.ApplySchema(C, std::move(Copy)));
        Check(Given);
    }

    // A schema naming a field twice in one table is refused; names that differ in
    // letter case only are two fields, as the engines allow.
    void fieldNamedTwice_data()
    {
        // An empty error means that the table is accepted; otherwise the whole text of the message
        // is compared.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("error");
        // Builds 61 names, c0 to c59 and the given one, so the search for duplicates is also tried
        // on a table with many fields.
        const auto Wide = [](const QString &Last) {
            QStringList L;
            for (int i = 0; i < 60; ++i)
                L << QStringLiteral("c%1").arg(i);
            return L << Last;
        };
        QTest::newRow("distinct") << QStringList{"id", "name", "total"} << QString();
        QTest::newRow("letter case only") << QStringList{"id", "Name", "name"} << QString();
        QTest::newRow("twice") << QStringList{"id", "name", "total", "name"} << "Table \"t\" has the field \"name\" twice.";
        // c7 stands at index 7 and again at index 60, far from its double.
        QTest::newRow("twice in a wide table") << Wide("c7") << "Table \"t\" has the field \"c7\" twice.";
        QTest::newRow("wide, letter case only") << Wide("C7") << QString();
        // A name made of a blank counts as no name.
        QTest::newRow("blank name") << QStringList{"id", " "} << "Table \"t\" has a field without a name.";
    }
    void fieldNamedTwice()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, error);
        // CheckTable needs no project and no connection. The fields carry a name and nothing else,
        // as that is what the check is about.
        TSchemaTable T;
        T.Name = QStringLiteral("t");
        for (const QString &N : names) {
            TSchemaField F;
            F.Name = N;
            T.Fields.append(F);
        }
        QCOMPARE(KXPSync::CheckTable(T), error);
    }

    // MySQL's code of a column type, from the type as the catalog spells it; other
    // engines keep none.
    void nativeTypeCodes_data()
    {
        // The code depends on the engine and on the type's words. A length, a sign or a list of
        // values after them has no influence, and 0 stands for no code.
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("code");
        QTest::newRow("with display width and sign") << "MySQL" << "int(11) unsigned" << 3;
        QTest::newRow("upper case, spaces around") << "MySQL" << "  VARCHAR(50) " << 253;
        QTest::newRow("two words") << "MySQL" << "double precision" << 5;
        // The values contain a blank and brackets of their own, which must not be taken for the
        // end of the type name.
        QTest::newRow("enum values") << "MySQL" << "enum('a b','c(d)')" << 247;
        // MariaDB is treated like MySQL, and the letter case of the type is ignored.
        QTest::newRow("precision") << "MariaDB" << "Decimal(10,2)" << 246;
        // The word has to match as a whole: neither a longer word beginning with a known type nor
        // the beginning of one may give its code.
        QTest::newRow("word that only starts one") << "MySQL" << "integers" << 0;
        QTest::newRow("prefix of one") << "MySQL" << "in" << 0;
        QTest::newRow("unknown") << "MySQL" << "inet6" << 0;
        QTest::newRow("empty") << "MySQL" << "" << 0;
        // The type int is known under MySQL with code 3, so the 0 here comes from the engine and
        // not from the type.
        QTest::newRow("other engine") << "PostgreSQL" << "int" << 0;
    }
    void nativeTypeCodes()
    {
        QFETCH(QString, database);
        QFETCH(QString, type);
        QFETCH(int, code);
        QCOMPARE(KXPSync::NativeTypeCode(database, type), code);
    }

    // A column dropped and another added: every field keeps a number of its own.
    void fieldOrderAfterDropAndAdd()
    {
        KXP App;
        MakeProject(App);
        TSchema S = BaseSchema();
        S.Tables[0].Fields.removeAt(1);   // name
        // Two columns are added for one dropped, so the freed number alone is not enough and a
        // further one has to be found.
        S.Tables[0].Fields.append(Field(QStringLiteral("due"), 133, QStringLiteral("date")));
        S.Tables[0].Fields.append(Field(QStringLiteral("paid"), 11, QStringLiteral("boolean")));
        QVERIFY(App.SynchronizeSchema(S));
        QFile::remove(App.Project()->SyncReportFile);
        // The set keeps each number once. The five fields id, qty, due, paid and total need five
        // numbers; if two shared one, the set would hold four and differ from the list.
        QSet<int> Orders;
        QStringList Seen;
        for (const auto &F : *App.Database()->Table(QStringLiteral("orders"))->Fields()) {
            Seen << QStringLiteral("%1=%2").arg(F->Name()).arg(F->FldOrder());
            Orders.insert(F->FldOrder());
        }
        // On failure the message lists name and number of each field, which shows the pair that
        // collides.
        QVERIFY2(Orders.size() == Seen.size(), qPrintable(Seen.join(QLatin1Char(' '))));
    }

    // An object added after another was removed goes after every object, with an
    // order number of its own: the Tables grid hands the numbers of a group out
    // again when rows are dragged, so a shared number would keep two objects in
    // place whatever the user drags.
    void newObjectTakesAFreeOrder_data()
    {
        using TAdd = TObjectAdd;
        QTest::addColumn<TAdd>("Add");
        // The lambdas take a copy of this description: they run later, inside the test, when this
        // function and its locals are gone.
        const TSchemaTable Audit = Table(QStringLiteral("audit"), {Field(QStringLiteral("at"), 135, QStringLiteral("datetime"))});
        QTest::newRow("report") << TAdd([](KXP &App) { return App.AddReport(QStringLiteral("rpt2"), QStringLiteral("orders")); });
        // Describes the object as a view and applies it alone, the way one that was just created
        // enters the project.
        QTest::newRow("view created") << TAdd([Audit](KXP &App) {
            TSchemaTable View = Audit;
            View.IsView = true;
            View.ViewSql = QStringLiteral("SELECT at FROM log");
            // A failed call gives null, which the test reports with LastError instead of going on
            // with a table that is not there.
            return App.ApplyTable(View) ? App.Database()->Table(QStringLiteral("audit")) : nullptr;
        });
        // The base tables have to be in the schema along with the new one; left out, they would be
        // taken as dropped.
        QTest::newRow("table of a synchronised database") << TAdd([Audit](KXP &App) {
            TSchema S = BaseSchema();
            S.Tables.append(Audit);
            return App.SynchronizeSchema(S) ? App.Database()->Table(QStringLiteral("audit")) : nullptr;
        });
        // The address is that of the copy held by the lambda, so it is valid for the length of the
        // call.
        QTest::newRow("table synchronised alone") << TAdd([Audit](KXP &App) {
            return App.SynchronizeTableSchema(QStringLiteral("audit"), &Audit) ? App.Database()->Table(QStringLiteral("audit")) : nullptr;
        });
    }

    void newObjectTakesAFreeOrder()
    {
        QFETCH(TObjectAdd, Add);
        KXP App;
        MakeProject(App);
        KXPDatabase *D = App.Database();
        // Numbered 1, 2, 3 ... in list order, as sorting the tables leaves them.
        for (int i = 1; i <= D->TableCount(); ++i)
            D->TableAt(i)->setTblOrder(i);
        // Leaves a gap in the numbers. Six objects had 1 to 6; with one gone there are five, and
        // count plus one gives 6, which may still be in use. A free number has to come from the
        // highest one present.
        QVERIFY(App.Project()->RemoveTable(QStringLiteral("cv")));
        KXPTable *New = Add(App);
        QVERIFY2(New, qPrintable(App.LastError));
        // Two of the ways to add go through a synchronisation and write a report, the others may
        // not, so the path is checked first.
        if (!App.Project()->SyncReportFile.isEmpty())
            QFile::remove(App.Project()->SyncReportFile);
        // Collects each other object whose number is equal to or above the new one's. An equal
        // number is as wrong as a higher one, and the list goes into the message.
        QStringList Others;
        for (const auto &T : *D->Tables())
            if (T.get() != New && T->TblOrder() >= New->TblOrder())
                Others << QStringLiteral("%1=%2").arg(T->Name()).arg(T->TblOrder());
        QVERIFY2(Others.isEmpty(), qPrintable(QStringLiteral("%1=%2 is not after %3").arg(New->Name()).arg(New->TblOrder()).arg(Others.join(QLatin1Char(' ')))));
    }

    // Fields the user put in another order keep it when their table is synchronised;
    // a new column takes its place among them.
    void userFieldOrderKept()
    {
        KXP App;
        MakeProject(App);
        KXPTable *O = App.Database()->Table(QStringLiteral("orders"));
        // The numbers follow the new sequence: qty 1, id 2, name 3, total 4.
        int n = 0;
        for (const char *Name : {"qty", "id", "name", "total"})
            O->Fields()->Item(QString::fromLatin1(Name))->setFldOrder(++n);
        // Setting the numbers does not by itself put the fields in that sequence, so the list is
        // sorted by them to match.
        O->Fields()->Sort([](const KXPField &A, const KXPField &B) { return A.FldOrder() < B.FldOrder(); });
        TSchema S = BaseSchema();
        S.Tables[0].Fields.append(Field(QStringLiteral("note"), 203, QStringLiteral("text")));
        QVERIFY(App.SynchronizeTableSchema(QStringLiteral("orders"), &S.Tables[0]));
        QFile::remove(App.Project()->SyncReportFile);
        O = App.Database()->Table(QStringLiteral("orders"));
        // The columns keep the user's sequence although the schema lists id, name, qty. The new
        // column joins behind them, before the custom field.
        QCOMPARE(O->Fields()->Names(), (QStringList{"qty", "id", "name", "note", "total"}));
        QCOMPARE(O->Fields()->Item(QStringLiteral("qty"))->FldOrder(), 1);
        // Place in the list and order number are two things: note stands before total, but total
        // already has 4, so note takes the next free number, 5.
        QCOMPARE(O->Fields()->Item(QStringLiteral("note"))->FldOrder(), 5);
    }

    // A table that became a view keeps its settings, fields, charts and place.
    void tableBecomesView()
    {
        KXP App;
        MakeProject(App);
        // The chart hangs on the table object, so it would be lost if the change of kind made a
        // new object and did not carry its parts over.
        QVERIFY(App.AddChart(QStringLiteral("Sales"), QStringLiteral("customers")));
        // Place and selection are recorded before the change, as replacing the object in the
        // collection could disturb either.
        const int Position = App.Database()->Tables()->IndexOf(QStringLiteral("customers"));
        QVERIFY(App.Database()->Tables()->Select(QStringLiteral("customers")));
        TSchema S = BaseSchema();
        S.Tables[1].IsView = true;
        S.Tables[1].ViewSql = QStringLiteral("SELECT id, name FROM people");
        // The kind and the SQL both differ now, but they are reported as a single change.
        QCOMPARE(App.CompareSchema(S), 1);
        QCOMPARE(App.LastChanges().at(0).Text, QStringLiteral("Table \"customers\" is now a view."));
        QVERIFY(App.SynchronizeSchema(S));
        KXPTable *C = App.Database()->Table(QStringLiteral("customers"));
        QCOMPARE(C->Kind(), KXPTableKind::View);
        QCOMPARE(App.Database()->Tables()->IndexOf(QStringLiteral("customers")), Position);
        // The collection's current object has to be the view itself, not a leftover pointer to the
        // former table.
        QCOMPARE(App.Database()->Tables()->Current(), C);
        QCOMPARE(C->TblCaption(), QStringLiteral("Customers"));
        QCOMPARE(C->TblViewSql(), S.Tables[1].ViewSql);
        QCOMPARE(C->Fields()->Item(QStringLiteral("name"))->FldCaption(), QStringLiteral("Full name"));
        QCOMPARE(C->Charts()->Names(), QStringList{"Sales"});
        QFile::remove(App.Project()->SyncReportFile);
        // A changed view definition is a change.
        S.Tables[1].ViewSql = QStringLiteral("SELECT id, name FROM people WHERE active");
        // From here on the schema is only compared, so the project still holds the definition from
        // the synchronisation above.
        QCOMPARE(App.CompareSchema(S), 1);
        QCOMPARE(App.LastChanges().at(0).Text, QStringLiteral("View \"customers\": the definition was changed."));
        // Same definition with other line breaks is not.
        S.Tables[1].ViewSql = QStringLiteral("SELECT id,  name\nFROM people");
        // Two blanks and a line break stand where the stored text has single blanks. Definitions
        // are compared without regard to such spacing, as a database may return the text laid out
        // differently.
        QCOMPARE(App.CompareSchema(S), 0);
    }

    // One object at a time: the others stay as they are.
    void oneTable()
    {
        KXP App;
        MakeProject(App);
        TSchema S = BaseSchema();
        S.Tables[0].Fields.append(Field(QStringLiteral("note"), 203, QStringLiteral("text")));
        S.Tables[1].Fields.removeAt(1);
        // Each call looks at one object and its own description, so the difference in customers is
        // not counted for orders.
        QCOMPARE(App.CompareTableSchema(QStringLiteral("orders"), &S.Tables[0]), 1);
        QCOMPARE(App.CompareTableSchema(QStringLiteral("customers"), &S.Tables[1]), 1);
        QCOMPARE(App.CompareTableSchema(QStringLiteral("big_orders"), &S.Tables[2]), 0);
        // A null description means that the object is no longer in the database, which is one
        // change for a table the project has.
        QCOMPARE(App.CompareTableSchema(QStringLiteral("customers"), nullptr), 1);
        // Null for a name the project does not have leaves nothing to compare, and the result is
        // -1, not 0.
        QCOMPARE(App.CompareTableSchema(QStringLiteral("nothing"), nullptr), -1);
        // A custom view is the user's own object and no part of the database, so it cannot be
        // compared as one.
        QCOMPARE(App.CompareTableSchema(QStringLiteral("cv"), nullptr), -1);
        QVERIFY(!App.LastError.isEmpty());
        QVERIFY(!App.Modified());

        QVERIFY(App.SynchronizeTableSchema(QStringLiteral("orders"), &S.Tables[0]));
        QCOMPARE(App.Database()->Table(QStringLiteral("orders"))->Fields()->Names(), (QStringList{"id", "name", "qty", "note", "total"}));
        // The schema at hand lacks this column too, but the call named orders, so customers keeps
        // both fields.
        QCOMPARE(App.Database()->Table(QStringLiteral("customers"))->Fields()->Names(), (QStringList{"id", "name"}));
        QFile::remove(App.Project()->SyncReportFile);
        // A new object is added, a gone one removed.
        TSchemaTable Audit = Table(QStringLiteral("audit"), {Field(QStringLiteral("at"), 135, QStringLiteral("datetime"))});
        // A name unknown to the project together with a description adds the object.
        QVERIFY(App.SynchronizeTableSchema(QStringLiteral("audit"), &Audit));
        QVERIFY(App.Database()->TableExists(QStringLiteral("audit")));
        QFile::remove(App.Project()->SyncReportFile);
        QVERIFY(App.SynchronizeTableSchema(QStringLiteral("customers"), nullptr));
        QVERIFY(!App.Database()->TableExists(QStringLiteral("customers")));
        QVERIFY(ReadText(App.Project()->SyncReportFile).contains(QStringLiteral("Table \"customers\" was dropped.")));
        QFile::remove(App.Project()->SyncReportFile);
        // The name belongs to a report, which must not be replaced by a table from the database;
        // the call fails and the object stays a report.
        QVERIFY(!App.SynchronizeTableSchema(QStringLiteral("rpt"), &Audit));
        QVERIFY(App.Database()->Table(QStringLiteral("rpt"))->IsReport());
    }

    void reportsOnDroppedObjectsAreNoted()
    {
        KXP App;
        MakeProject(App);
        TSchema S = BaseSchema();
        // Removes orders, the source of the report rpt.
        S.Tables.removeAt(0);
        QVERIFY(App.SynchronizeSchema(S));
        const QString Text = ReadText(App.Project()->SyncReportFile);
        QVERIFY(Text.contains(QStringLiteral("Table \"orders\" was dropped.")));
        // The report is not deleted with its source, as it holds the user's settings. The note in
        // the file is how the user learns about it.
        QVERIFY(Text.contains(QStringLiteral("Report \"rpt\" is based on the dropped object \"orders\"; it was left as it is.")));
        QVERIFY(App.Database()->TableExists(QStringLiteral("rpt")));
        QFile::remove(App.Project()->SyncReportFile);
    }

    // The report of a run is removed once it has served: the next run, a declined or
    // shown report, closing the project and ending the library each take it away.
    void reportFilesDoNotPileUp()
    {
        // Used in turn with BaseSchema: going from one to the other drops orders or brings it
        // back, so each run has a change to report and writes a file.
        TSchema S = BaseSchema();
        S.Tables.removeAt(0);
        // Declared outside the block, because the last file is checked after App has been
        // destroyed.
        QString Last;
        {
            KXP App;
            MakeProject(App);
            QVERIFY(App.SynchronizeSchema(S));
            // The path must be copied: the next call empties the project's own value, and the test
            // still has to look for the file.
            const QString First = App.Project()->SyncReportFile;
            QVERIFY(QFileInfo(First).isFile());
            QCOMPARE(App.CompareSchema(S), 0);   // a new run replaces the report
            QVERIFY(!QFileInfo::exists(First));
            QVERIFY(App.Project()->SyncReportFile.isEmpty());
            QVERIFY(App.SynchronizeSchema(BaseSchema()));
            const QString Second = App.Project()->SyncReportFile;
            QVERIFY(QFileInfo(Second).isFile());
            // Removes the file at once, without waiting for a further run.
            App.DiscardSyncReport();
            QVERIFY(!QFileInfo::exists(Second));
            QVERIFY(App.Project()->SyncReportFile.isEmpty());
            QVERIFY(App.SynchronizeSchema(S));
            const QString Third = App.Project()->SyncReportFile;
            QVERIFY(QFileInfo(Third).isFile());
            // Closing takes the project away, so the file has to be removed while its path is
            // still known.
            App.CloseProject();
            QVERIFY(!QFileInfo::exists(Third));
            MakeProject(App);
            QVERIFY(App.SynchronizeSchema(S));
            Last = App.Project()->SyncReportFile;
            QVERIFY(QFileInfo(Last).isFile());
        }
        // App has left its scope without the project being closed, so it was the destructor that
        // had to remove the file.
        QVERIFY(!QFileInfo::exists(Last));
    }

    void reportFollowsItsSource()
    {
        KXP App;
        MakeProject(App);
        QCOMPARE(App.CompareTable(QStringLiteral("rpt")), 3);   // id, qty added; name kept
        // A report is synchronised with its source inside the project, so this works although the
        // database file does not exist.
        QVERIFY(App.SynchronizeReport(QStringLiteral("rpt")));
        KXPTable *R = App.Database()->Table(QStringLiteral("rpt"));
        // The fields follow the sequence of the source. The custom field total of orders is not
        // among them.
        QCOMPARE(R->Fields()->Names(), (QStringList{"id", "name", "qty"}));
        QCOMPARE(R->Fields()->Item(QStringLiteral("name"))->FldCaption(), QStringLiteral("Report name"));
        QCOMPARE(R->Fields()->Item(QStringLiteral("qty"))->FldType(), 3);
        QCOMPARE(R->Kind(), KXPTableKind::Report);
        QFile::remove(App.Project()->SyncReportFile);
        QCOMPARE(App.CompareTable(QStringLiteral("rpt")), 0);
        App.SetModified(false);
        // With nothing left to change the call still succeeds and does not mark the project
        // modified.
        QVERIFY(App.SynchronizeTable(QStringLiteral("rpt")));
        QVERIFY(!App.Modified());
        // A custom view has no source to follow: asking for it is no error, it simply never
        // differs.
        QCOMPARE(App.CompareTable(QStringLiteral("cv")), 0);
        QVERIFY(App.SynchronizeTable(QStringLiteral("cv")));
    }

    void linkedTable()
    {
        KXP App;
        MakeProject(App);
        // Describes the table in the other database. Given directly, it makes reading that
        // database unnecessary.
        TSchemaTable Source = Table(QStringLiteral("suppliers"), {Field(QStringLiteral("code"), 202, QStringLiteral("varchar(10)"), 10),
                                                                  Field(QStringLiteral("city"), 202, QStringLiteral("varchar(40)"), 40)});
        Source.Fields[0].PrimaryKey = true;
        QVERIFY2(App.SynchronizeLinkTableSchema(QStringLiteral("suppliers"), Source), qPrintable(App.LastError));
        KXPTable *L = App.Database()->Table(QStringLiteral("suppliers"));
        QCOMPARE(L->Kind(), KXPTableKind::LinkTable);
        QCOMPARE(L->Fields()->Names(), (QStringList{"code", "city"}));
        // The key is taken over from the source along with the fields.
        QCOMPARE(L->TblKeyFields(), QStringLiteral("code"));
        QCOMPARE(L->TblCaption(), QStringLiteral("Suppliers"));
        QFile::remove(App.Project()->SyncReportFile);
        L->Fields()->Item(QStringLiteral("city"))->setFldCaption(QStringLiteral("Town"));
        // Drops the key column. The remaining field must keep the caption set just before, and L
        // is used further as the same object.
        Source.Fields.removeAt(0);
        QVERIFY(App.SynchronizeLinkTableSchema(QStringLiteral("suppliers"), Source));
        QCOMPARE(L->Fields()->Names(), QStringList{"city"});
        QCOMPARE(L->Fields()->ItemAt(1)->FldCaption(), QStringLiteral("Town"));
        QFile::remove(App.Project()->SyncReportFile);
        // The call is for linked tables; orders is an ordinary one and is refused.
        QVERIFY(!App.SynchronizeLinkTableSchema(QStringLiteral("orders"), Source));

        // The linked database cannot be read: the table keeps the reason.
        App.SetModified(false);
        // Without a given description the linked database has to be read, and its file does not
        // exist. The reason is kept on the table as well as in LastError.
        QCOMPARE(App.CompareTable(QStringLiteral("suppliers")), -1);
        QVERIFY(!L->TblError().isEmpty());
        QCOMPARE(App.LastError, L->TblError());
        // Storing the reason on the table does not count as a modification of the project.
        QVERIFY(!App.Modified());
        QVERIFY(!App.SynchronizeLinkTable(QStringLiteral("suppliers")));
        QVERIFY(!L->TblError().isEmpty());
        QFile::remove(App.Project()->SyncReportFile);
        // A linked table without its database in the project.
        L->setTblLinkDatabaseId(QStringLiteral("{gone}"));
        QVERIFY(!App.SynchronizeLinkTable(QStringLiteral("suppliers")));
        QCOMPARE(L->TblError(), QStringLiteral("The database of the linked table \"suppliers\" is not in the project."));
        QFile::remove(App.Project()->SyncReportFile);
    }

    // The database cannot be read: -1, the error, and a report that holds it.
    void unreadableDatabase()
    {
        KXP App;
        MakeProject(App);
        // Here the schema is read through the connection of the project, whose file is not there.
        QCOMPARE(App.CompareDatabase(), -1);
        QVERIFY(!App.LastError.isEmpty());
        // A failed comparison does write a report, unlike one that succeeds, so that the reason
        // can be shown.
        const QString Report = App.Project()->SyncReportFile;
        QVERIFY(ReadText(Report).contains(QStringLiteral("Error: ") + App.LastError));
        QFile::remove(Report);
        QVERIFY(!App.SynchronizeDatabase(true));
        QVERIFY(!App.LastError.isEmpty());
        QFile::remove(App.Project()->SyncReportFile);
        QVERIFY(!App.Modified());
        // The four fields are id, name, qty and total. A failed reading must not be taken for an
        // empty database, which would drop the tables.
        QCOMPARE(App.Database()->Table(QStringLiteral("orders"))->Fields()->Count(), 4);
        // Without a database in the project there is nothing to connect to, and the error says so
        // instead of reporting a failed connection.
        KXP Empty;
        QCOMPARE(Empty.CompareDatabase(), -1);
        QCOMPARE(Empty.LastError, QStringLiteral("The project has no database."));
        QVERIFY(!Empty.SynchronizeDatabase(false));
        QFile::remove(Empty.Project()->SyncReportFile);
    }

    // Opening with synchronisation when the database cannot be reached still opens
    // the project and tells why the synchronisation failed.
    void openWithUnreachableDatabase()
    {
        // The file is written by one instance and opened by another, so nothing can be left over
        // in memory.
        const QString File = Dir.filePath(QStringLiteral("open.kxz"));
        {
            KXP App;
            MakeProject(App);
            // Stored in the project file, so that opening it with the flag set leads to a
            // synchronisation.
            App.Project()->setAutoSynchronize(true);
            QVERIFY(App.SaveProject(File));
        }
        KXP App;
        App.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        // Opening and synchronising are judged separately: the project opens and LastError stays
        // empty, while the failure goes to LastSyncError.
        QVERIFY(App.OpenProject(File, true));
        QVERIFY(App.LastError.isEmpty());
        QVERIFY(App.ProjectOpen());
        QVERIFY(!App.LastSyncError().isEmpty());
        QVERIFY(QFileInfo(App.Project()->SyncReportFile).isFile());
        QFile::remove(App.Project()->SyncReportFile);
        // The failed attempt has changed nothing, so the project just opened does not count as
        // modified.
        QVERIFY(!App.Modified());
        // Without the flag nothing is tried.
        QVERIFY(App.OpenProject(File, false));
        // The same file with its stored setting is opened again. The error and the report of the
        // previous opening are gone, and no new ones take their place.
        QVERIFY(App.LastSyncError().isEmpty());
        QVERIFY(App.Project()->SyncReportFile.isEmpty());
    }

    // A server's password comes from the callback once and stays in memory only.
    void passwordCallback()
    {
        KXP App;
        MakeProject(App);
        KXPDatabase *D = App.Database();
        // Turns the main database into one of a server at a local port that is not expected to
        // answer. The connection fails, but the password has to be asked for first, and that is
        // what is tested.
        D->setType(QStringLiteral("PostgreSQL"));
        D->setHost(QStringLiteral("127.0.0.1"));
        D->setPort(1);
        D->setUser(QStringLiteral("app"));
        D->setDatabaseName(QStringLiteral("shop"));
        QStringList Asked;
        // Records who is asked for, so the test can check both the number of calls and the
        // connection handed over.
        App.SetPasswordCallback([&Asked](const TKXPConnection &C) {
            Asked << C.User + QLatin1Char('@') + C.Host;
            return QStringLiteral("pw-1");
        });
        QCOMPARE(App.CompareDatabase(), -1);
        QFile::remove(App.Project()->SyncReportFile);
        QCOMPARE(Asked, QStringList{"app@127.0.0.1"});
        // The answer is kept in the database object, which is what spares the second question.
        QCOMPARE(D->Password(), QStringLiteral("pw-1"));
        QCOMPARE(App.CompareDatabase(), -1);
        QFile::remove(App.Project()->SyncReportFile);
        // Still one entry after a second comparison, even though the first connection failed.
        QCOMPARE(Asked.size(), 1);
        const QString File = Dir.filePath(QStringLiteral("pw.kxz"));
        QVERIFY(App.SaveProject(File));
        QFile F(File);
        QVERIFY(F.open(QIODevice::ReadOnly));
        // Searches the saved file for the password as plain bytes.
        QVERIFY(!F.readAll().contains("pw-1"));
    }

    // A declined password of a linked database is asked for once per synchronisation,
    // not once for each of its linked tables; each of them keeps the reason.
    void declinedLinkPasswordAskedOnce()
    {
        KXP App;
        MakeProject(App);
        // The linked database becomes one of a server with a user, so a password is needed for it;
        // the main database stays as MakeProject left it.
        KXPDatabase *Stock = App.Project()->Databases()->ItemById(QStringLiteral("{stock}"));
        QVERIFY(Stock);
        Stock->setType(QStringLiteral("PostgreSQL"));
        Stock->setHost(QStringLiteral("127.0.0.1"));
        Stock->setPort(1);
        Stock->setUser(QStringLiteral("stock"));
        Stock->setDatabaseName(QStringLiteral("stock"));
        // A second table of the same database is essential: with just one, asking once per table
        // and asking once per synchronisation would give the same count.
        KXPTable *Second = App.Database()->Tables()->Add(QStringLiteral("parts"), KXPTableKind::LinkTable);
        Second->setTblLinkDatabaseId(QStringLiteral("{stock}"));
        Second->setTblCaption(QStringLiteral("Parts"));
        // Takes the place of reading a real database. It succeeds for the main one and fails for a
        // connection marked as declined, so the failure can come from the linked database alone.
        App.SetSchemaReader([](const TKXPConnection &C, const QStringList *, TSchema &S, QString &Error) {
            if (C.PasswordDeclined) {
                Error = QStringLiteral("declined");
                return false;
            }
            S = BaseSchema();
            return true;
        });
        int Asked = 0;
        // An empty optional means that the user declined, which is something other than giving an
        // empty password.
        App.SetPasswordCallback([&Asked](const TKXPConnection &) -> std::optional<QString> {
            ++Asked;
            return std::nullopt;
        });
        // The synchronisation as a whole reports failure, although the main database could be
        // read.
        QVERIFY(!App.SynchronizeDatabase(true));
        QFile::remove(App.Project()->SyncReportFile);
        QCOMPARE(Asked, 1);
        // The declined answer is used again for the second table, but the reason has to be stored
        // on each of them.
        for (const char *Name : {"suppliers", "parts"}) {
            const KXPTable *T = App.Database()->Table(QString::fromLatin1(Name));
            QVERIFY(T);
            QVERIFY2(!T->TblError().isEmpty(), Name);
        }
        // A linked table that could not be read keeps its settings.
        QCOMPARE(App.Database()->Table(QStringLiteral("parts"))->TblCaption(), QStringLiteral("Parts"));
        // Declining stores nothing, so no password is left behind in the database object.
        QVERIFY(Stock->Password().isEmpty());
    }
};

// The class uses Q_OBJECT inside a source file, so the .moc file has to be included below; without
// it the meta object of the class is missing when linking.
VBX_TEST_MAIN(TestKxpSync)
#include "tst_kxpsync.moc"
