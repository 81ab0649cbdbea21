// The database object tree over a project built in memory: groups, object
// images and kinds, field nodes, the object list, look-ups, the loaded-only
// view, new names, and a build that never runs queued work.
#include "testmain.h"
#include "testsupport_dbtab.h"
#include "widgets/DbTree.h"
#include "genlib/KXP.h"
#include "widgets/ImageList.h"
#include "widgets/TreeViewUtils.h"
#include <QIcon>
#include <QTreeView>
#include <memory>

// Each test runs a tree controller over its own small project and checks what comes out. The
// static helpers feed each other: a fixed schema goes into a project builder, which fills a
// TAppContext and adds the objects a schema cannot hold. A test then makes a TDbTreeController on
// that context, calls BrowseData and compares three results: the item model, the object list in
// the context and the signals sent. Project changes that the first build should show must come
// before BrowseData, while later ones go through LoadTableNode or AddTableNode. The look-up tests
// for images, display names and new names need no tree build, and their rows come from the
// matching _data slots.
Q_DECLARE_METATYPE(KXPTableKind)

class TestDbTree : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Returns two tables and one view that share the same field values. The orders table has three
    // fields but only two can show, because shape is marked unsupported, so tests expect id and
    // name below it.
    static TSchema Schema()
    {
        TSchemaField id{QStringLiteral("id"), 3, QStringLiteral("INTEGER")};
        // This flag is what later gives the id node the PrimaryKeyField image, where name gets the
        // plain Field image. It is set before the field is copied into the tables below.
        id.PrimaryKey = true;
        TSchemaField name{QStringLiteral("name"), 202, QStringLiteral("VARCHAR(50)"), 50};
        TSchemaField shape{QStringLiteral("shape"), 0, QStringLiteral("GEOMETRY")};
        shape.Supported = false;
        TSchema s;
        s.Tables.append({QStringLiteral("orders"), {}, false, {}, {id, name, shape}});
        s.Tables.append({QStringLiteral("customers"), {}, false, {}, {id, name}});
        // The true flag and the SELECT text make this entry a view: browseData expects big_orders
        // under Views with kind okView.
        s.Tables.append({QStringLiteral("big_orders"), {}, true, QStringLiteral("SELECT id FROM orders"), {id}});
        return s;
    }

    // A project with every kind of object.
    static void MakeProject(TAppContext &Ctx, const QString &ConfigFolder)
    {
        // The context owns the application object, so the reference taken from it stays valid only
        // as long as GeneratorApp is not replaced.
        Ctx.GeneratorApp = std::make_unique<KXP>();
        KXP &app = *Ctx.GeneratorApp;
        app.SetConfigFolder(ConfigFolder);
        // A failed QVERIFY records the failure and returns from this helper, so the steps below
        // can count on an open project.
        QVERIFY(app.NewProject(QStringLiteral("tree")));
        Ctx.GeneratorProject = app.Project();
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        c.Name = QStringLiteral("SHOP.DB");
        c.PhysicalPath = QStringLiteral("/data/shop.db");
        // The schema must be applied before the lines below, which look up orders by name and add
        // further objects beside the three that come from it.
        QVERIFY(app.ApplySchema(c, Schema()));
        KXPDatabase *db = app.Database();
        // One supported field and an error text in the same object: cv1 serves both the tests of
        // error images and those of field nodes made late.
        KXPTable *cv = db->Tables()->Add(QStringLiteral("cv1"), KXPTableKind::CustomView);
        cv->Fields()->Add(QStringLiteral("x"));
        cv->setTblError(QStringLiteral("no such column"));
        // The three report types take three routes: summary goes to Reports with its own kind,
        // custom goes to Custom Files, and weird stays in Reports with kind okNone. With three
        // schema objects, cv1, three reports and two linked tables the project holds 9 objects,
        // the count that several tests compare with.
        app.AddReport(QStringLiteral("Sales"), QStringLiteral("orders"))->setTblReportType(QStringLiteral("summary"));
        app.AddReport(QStringLiteral("Page1"), QString())->setTblReportType(QStringLiteral("custom"));
        app.AddReport(QStringLiteral("Odd"), QString())->setTblReportType(QStringLiteral("weird"));
        // Two linked tables that differ only in the error, so that a test can set the disabled
        // drawing of one against the normal drawing of the other.
        db->Tables()->Add(QStringLiteral("remote"), KXPTableKind::LinkTable)->setTblError(QStringLiteral("gone"));
        db->Tables()->Add(QStringLiteral("remote2"), KXPTableKind::LinkTable);
        // Switching generation off for orders alone gives it state image 2, while customers keeps
        // 1.
        db->Table(QStringLiteral("orders"))->setTblGen(false);
    }

private slots:
    // Kind, report type and error are the input of each row; group, image, code and error flag are
    // the expected answer. The type of a column has to be the one QFETCH or QTEST uses for it,
    // which is why the object kinds are cast to int.
    void objectInfo_data()
    {
        QTest::addColumn<KXPTableKind>("kind");
        QTest::addColumn<QString>("reportType");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("image");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("hasError");
        QTest::newRow("table") << KXPTableKind::Table << "" << "" << "Tables" << Images::Table << int(okTable) << false;
        QTest::newRow("view") << KXPTableKind::View << "" << "" << "Views" << Images::View << int(okView) << false;
        QTest::newRow("custom view") << KXPTableKind::CustomView << "" << "" << "Custom Views" << Images::CustomView
                                     << int(okCustomView) << false;
        // The error changes the image but not the kind: the code stays okCustomView, so code that
        // switches on the kind need not know about errors.
        QTest::newRow("custom view with error") << KXPTableKind::CustomView << "" << "bad" << "Custom Views"
                                                << Images::CustomViewError << int(okCustomView) << true;
        QTest::newRow("custom file") << KXPTableKind::Report << "custom" << "" << "Custom Files" << Images::CustomFile
                                     << int(okCustomFile) << false;
        QTest::newRow("summary") << KXPTableKind::Report << "summary" << "" << "Reports" << Images::SummaryReport
                                 << int(okSummary) << false;
        QTest::newRow("summary with error") << KXPTableKind::Report << "summary" << "bad" << "Reports"
                                            << Images::SummaryReportError << int(okSummary) << true;
        QTest::newRow("crosstab with error") << KXPTableKind::Report << "crosstab" << "bad" << "Reports"
                                             << Images::CrosstabReportError << int(okCrosstab) << true;
        QTest::newRow("crosstab") << KXPTableKind::Report << "crosstab" << "" << "Reports" << Images::CrosstabReport
                                  << int(okCrosstab) << false;
        // A dashboard is given an error here and still expects the plain Dashboard image and no
        // error flag, unlike the summary and crosstab rows.
        QTest::newRow("dashboard") << KXPTableKind::Report << "dashboard" << "bad" << "Reports" << Images::Dashboard
                                   << int(okDashboard) << false;
        QTest::newRow("unknown report type") << KXPTableKind::Report << "weird" << "" << "Reports" << Images::Report
                                             << int(okNone) << false;
        // A linked table with an error keeps its normal image and reports the error through the
        // flag alone; the tree shows it by drawing the node disabled.
        QTest::newRow("linked table") << KXPTableKind::LinkTable << "" << "gone" << "Linked Tables" << Images::LinkTable
                                      << int(okLinkTable) << true;
    }

    // Builds a lone table object on a bare project, without a database or a tree. The answer
    // therefore has to follow from the kind, the report type and the error of the object itself.
    void objectInfo()
    {
        QFETCH(KXPTableKind, kind);
        QFETCH(QString, reportType);
        QFETCH(QString, error);
        KXPProject project;
        KXPTable t(&project, QStringLiteral("x"), kind);
        t.setTblReportType(reportType);
        t.setTblError(error);
        const TObjectNodeInfo info = ObjectNodeInfo(t);
        // Known must hold in every row, also for the weird report whose kind is okNone. So okNone
        // does not mean that the object has no place in the tree.
        QVERIFY(info.Known);
        QTEST(info.Group, "group");
        QTEST(info.Image, "image");
        QTEST(int(info.Kind), "code");
        QTEST(info.HasError, "hasError");
    }

    // Each row names a database type and a connection string; the other properties are set alike
    // for the rows in displayName, apart from the database name. The row thus shows which property
    // the type picks.
    void displayName_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<QString>("expected");
        QTest::newRow("access: file name only") << "ACCESS" << "" << "shop.mdb";
        // The quoted password holds both a semicolon and an equals sign. Cutting at the first
        // semicolon would leave e=cret" in the name, so the quotes have to be read: the key stays,
        // its value goes, and Initial Catalog after it is kept.
        QTest::newRow("connection string without its password")
            << "CONNECTIONSTRING" << "Provider=SQLOLEDB;Data Source=srv;User Id=sa;Password=\"s;e=cret\";Initial Catalog=shop"
            << "Provider=SQLOLEDB;Data Source=srv;User Id=sa;Password=;Initial Catalog=shop";
        // The same rule with ODBC braces: the semicolon inside {p;w} does not end the value, and
        // the result stops after PWD=.
        QTest::newRow("odbc connection string") << "CONNECTIONSTRING" << "DSN=x;PWD={p;w}" << "DSN=x;PWD=";
        // A connection string is present but not shown for this type; the database name is used
        // instead.
        QTest::newRow("mysql: database name") << "MySQL" << "Server=h;Database=shop;Pwd=secret" << "shop";
        QTest::newRow("sql server: database name") << "Microsoft SQL Server" << "" << "shop";
        QTest::newRow("oracle: schema") << "Oracle" << "" << "SALES";
        QTest::newRow("sqlite: name") << "SQLITE" << "" << "SHOP.DB";
    }

    // Fills every property a name could be taken from with a different text, so that a wrong
    // choice gives a visibly wrong result.
    void displayName()
    {
        QFETCH(QString, type);
        QFETCH(QString, connStr);
        KXPProject project;
        KXPDatabase db(&project);
        db.setType(type);
        db.setConnectionString(connStr);
        // The path is written with backslashes, and the ACCESS row expects only the part after the
        // last one, shop.mdb.
        db.setPhysicalPath(QStringLiteral("C:\\data\\shop.mdb"));
        db.setName(QStringLiteral("SHOP.DB"));
        // The SQLITE row gets no database name, so its expected SHOP.DB can only come from the
        // Name property.
        db.setDatabaseName(type == QLatin1String("SQLITE") ? QString() : QStringLiteral("shop"));
        db.setSchema(QStringLiteral("SALES"));
        db.setPassword(QStringLiteral("secret"));
        const QString name = ConnectionDisplayNameOf(db);
        QTEST(name, "expected");
        // Checked for every row on top of the expected text: neither the Password property nor a
        // password inside the connection string may reach the display name.
        QVERIFY(!name.contains(QLatin1String("secret")));
    }

    // The full build: one BrowseData call must fill the model, the object list and the display
    // name in the context, and expand the attached view.
    void browseData()
    {
        QTemporaryDir dir;
        TAppContext ctx;
        MakeProject(ctx, dir.path());
        TDbTreeController tree(ctx);
        QTreeView view;
        tree.SetView(&view);
        // The spies are attached before the build, as a QSignalSpy records only what is sent after
        // it is made.
        QSignalSpy added(&tree, &TDbTreeController::ObjectNodeAdded);
        QSignalSpy rebuilt(&tree, &TDbTreeController::TreeRebuilt);
        tree.BrowseData();
        QCOMPARE(ctx.ConnectionDisplayName, QStringLiteral("SHOP.DB"));
        // Two spaces stand for one level, and an asterisk follows the id fields. The order is by
        // group, not by creation: Page1 was added between Sales and Odd but comes later, under
        // Custom Files. The unsupported shape field has no line.
        const QStringList expected{
            "SHOP.DB", "  Tables", "    orders", "      id*", "      name", "    customers", "      id*", "      name",
            "  Views", "    big_orders", "      id*", "  Custom Views", "    cv1", "      x", "  Reports", "    Sales",
            "    Odd", "  Custom Files", "    Page1", "  Linked Tables", "    remote", "    remote2"};
        // The expected lines include fields, so taking the dump also makes the field nodes. The
        // index(0, 0, orders) look-up further down relies on that, since a fresh tree has no rows
        // below an object.
        QCOMPARE(DbTabTest::TreeDump(tree.Model()), expected);
        // One signal for each of the 9 objects; the root, the groups and the fields send none.
        QCOMPARE(added.count(), 9);
        QCOMPARE(rebuilt.count(), 1);

        // The object list with each kind.
        const TProjectObjects &objects = ctx.ProjectObjects;
        QCOMPARE(objects.Count(), 9);
        // Written in capitals on purpose: the object list finds names without regard to letter
        // case.
        QCOMPARE(objects.Kind(QStringLiteral("ORDERS")), okTable);
        QCOMPARE(objects.Kind(QStringLiteral("big_orders")), okView);
        QCOMPARE(objects.Kind(QStringLiteral("cv1")), okCustomView);
        QCOMPARE(objects.Kind(QStringLiteral("Sales")), okSummary);
        QCOMPARE(objects.Kind(QStringLiteral("Page1")), okCustomFile);
        QCOMPARE(objects.Kind(QStringLiteral("Odd")), okNone);
        // Odd has kind okNone although it is in the list, so its presence is tested by name and
        // not by kind.
        QVERIFY(objects.Contains(QStringLiteral("Odd")));
        QCOMPARE(objects.Kind(QStringLiteral("remote")), okLinkTable);

        // Roles: levels, kinds, state images, errors.
        KXPDatabase *db = ctx.GeneratorApp->Database();
        // With false as second argument the node is only looked up; with true it also becomes the
        // current one in the view, as findObjectNodeAndProperties shows.
        const QModelIndex orders = tree.FindObjectNode(db->Table(QStringLiteral("orders")), false);
        QVERIFY(orders.isValid());
        QCOMPARE(orders.data(DbTree::LevelRole).toInt(), int(DbTree::Object));
        // State images as the tree uses them: 2 for an object with generation off, 1 for one with
        // it on, 0 for a node without such a state, here the group.
        QCOMPARE(orders.data(DbTree::StateImageRole).toInt(), 2);
        QCOMPARE(tree.FindObjectNode(db->Table(QStringLiteral("customers")), false).data(DbTree::StateImageRole).toInt(), 1);
        QCOMPARE(orders.parent().data(DbTree::StateImageRole).toInt(), 0);
        QVERIFY(tree.FindObjectNode(db->Table(QStringLiteral("cv1")), false).data(DbTree::ErrorRole).toBool());
        // A custom file is found under its own group.
        QCOMPARE(tree.FindObjectNode(db->Table(QStringLiteral("page1")), false).parent().data().toString(),
                 QStringLiteral("Custom Files"));

        // A field node: its level and image, no state image, not editable; the roles read
        // one at a time, together and as a map agree, and a copy of the node keeps them.
        const QModelIndex id = tree.Model()->index(0, 0, orders);
        QCOMPARE(id.data().toString(), QStringLiteral("id"));
        QCOMPARE(id.data(DbTree::LevelRole).toInt(), int(DbTree::Field));
        QCOMPARE(id.data(DbTree::ImageRole).toInt(), int(Images::PrimaryKeyField));
        QCOMPARE(tree.Model()->index(1, 0, orders).data(DbTree::ImageRole).toInt(), int(Images::Field));
        QCOMPARE(id.data(DbTree::StateImageRole).toInt(), 0);
        QVERIFY(!id.data(Qt::DecorationRole).value<QIcon>().isNull());
        // The mask leaves out other flags the model may set. Editable is part of the mask but not
        // of the expected value, so the check fails if the node can be edited.
        QCOMPARE(tree.Model()->flags(id) & (Qt::ItemIsEditable | Qt::ItemIsSelectable | Qt::ItemIsEnabled),
                 Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // multiData fills this array in place, so each result is read back at the position where
        // its role was put.
        QModelRoleData roles[] = {QModelRoleData(DbTree::LevelRole), QModelRoleData(Qt::DisplayRole),
                                  QModelRoleData(DbTree::ImageRole)};
        tree.Model()->multiData(id, roles);
        QCOMPARE(roles[0].data().toInt(), int(DbTree::Field));
        QCOMPARE(roles[1].data().toString(), QStringLiteral("id"));
        QCOMPARE(roles[2].data().toInt(), int(Images::PrimaryKeyField));
        const QMap<int, QVariant> map = tree.Model()->itemData(id);
        QCOMPARE(map.value(DbTree::LevelRole).toInt(), int(DbTree::Field));
        QCOMPARE(map.value(DbTree::ImageRole).toInt(), int(Images::PrimaryKeyField));
        QVERIFY(map.contains(Qt::DecorationRole));
        // clone returns an item that belongs to the caller and not to the model, so the unique_ptr
        // has to free it. Text, level and the ban on editing must all survive the copy.
        std::unique_ptr<QStandardItem> copy(tree.Model()->itemFromIndex(id)->clone());
        QCOMPARE(copy->text(), QStringLiteral("id"));
        QCOMPARE(copy->data(DbTree::LevelRole).toInt(), int(DbTree::Field));
        QVERIFY(!copy->isEditable());
        // A role set on the node wins over the one it follows from.
        tree.Model()->itemFromIndex(id)->setData(7, DbTree::StateImageRole);
        QCOMPARE(id.data(DbTree::StateImageRole).toInt(), 7);
        // Puts the state image back to 0, the value a field node showed before 7 was stored on it.
        tree.Model()->itemFromIndex(id)->setData(0, DbTree::StateImageRole);

        // Groups and the root are expanded, objects are not.
        QVERIFY(view.isExpanded(tree.Model()->index(0, 0)));
        QVERIFY(view.isExpanded(orders.parent()));
        QVERIFY(!view.isExpanded(orders));
    }

    // The disabled look applies to linked tables with an error and to no other object here. No
    // view is attached: the roles are read straight from the model.
    void linkedTableWithErrorIsDrawnDisabled()
    {
        QTemporaryDir dir;
        TAppContext ctx;
        MakeProject(ctx, dir.path());
        TDbTreeController tree(ctx);
        tree.BrowseData();
        KXPDatabase *db = ctx.GeneratorApp->Database();
        const QModelIndex broken = tree.FindObjectNode(db->Table(QStringLiteral("remote")), false);
        const QModelIndex fine = tree.FindObjectNode(db->Table(QStringLiteral("remote2")), false);
        QVERIFY(broken.data(DbTree::DrawDisabledRole).toBool());
        // The disabled colour comes from the palette, so the check does not depend on a fixed
        // colour value.
        QCOMPARE(broken.data(Qt::ForegroundRole).value<QBrush>().color(), QPalette().color(QPalette::Disabled, QPalette::Text));
        QVERIFY(!fine.data(DbTree::DrawDisabledRole).toBool());
        // A node in its normal state returns no foreground at all, which leaves the colour to the
        // view.
        QVERIFY(!fine.data(Qt::ForegroundRole).isValid());
        // Drawn from the library's state at the time: an error that goes or comes shows at once.
        db->Table(QStringLiteral("remote"))->setTblError(QString());
        db->Table(QStringLiteral("remote2"))->setTblError(QStringLiteral("lost"));
        QVERIFY(!broken.data(DbTree::DrawDisabledRole).toBool());
        QVERIFY(fine.data(DbTree::DrawDisabledRole).toBool());
        // The cursor of the tables is not moved by drawing.
        db->Tables()->Select(QStringLiteral("orders"));
        broken.data(Qt::ForegroundRole);
        QCOMPARE(db->Tables()->CurrentName(), QStringLiteral("orders"));
        // Other objects are drawn as they are, also with an error.
        const QModelIndex cv = tree.FindObjectNode(db->Table(QStringLiteral("cv1")), false);
        QVERIFY(!cv.data(DbTree::DrawDisabledRole).toBool());
    }

    // The unloaded customers table is hidden only when the project loads tables dynamically and
    // the setting is on. If either is missing, it is shown.
    void loadedOnly_data()
    {
        QTest::addColumn<bool>("dynamic");
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("customersShown");
        QTest::newRow("not dynamic") << false << QVariant(true) << true;
        QTest::newRow("dynamic, setting unset") << true << QVariant() << true;
        QTest::newRow("dynamic, loaded only") << true << QVariant(true) << false;
        // The setting may also arrive as text: True as a string has to count like the bool.
        QTest::newRow("dynamic, loaded only as text") << true << QVariant(QStringLiteral("True")) << false;
    }

    void loadedOnly()
    {
        QFETCH(bool, dynamic);
        QFETCH(QVariant, setting);
        QFETCH(bool, customersShown);
        QTemporaryDir dir;
        TAppContext ctx;
        MakeProject(ctx, dir.path());
        KXP &app = *ctx.GeneratorApp;
        app.Project()->setLoadTablesDynamically(dynamic);
        // An invalid QVariant marks the row where the setting is not written at all, which is a
        // different case from a stored false.
        if (setting.isValid())
            app.SetSetting(QStringLiteral("ShowLoadedTablesOnly"), setting);
        // Only customers is marked as not loaded; orders has to stay in the list in every row, so
        // the filter may not hide the whole group.
        app.Database()->Table(QStringLiteral("customers"))->setTblLoaded(false);
        TDbTreeController tree(ctx);
        tree.BrowseData();
        QCOMPARE(ctx.ProjectObjects.Contains(QStringLiteral("customers")), customersShown);
        // The tree and the object list must agree, so both are checked against the same expected
        // value.
        QCOMPARE(DbTabTest::Children(tree.Model(), {"SHOP.DB", "Tables"}).contains(QStringLiteral("customers")), customersShown);
        QVERIFY(ctx.ProjectObjects.Contains(QStringLiteral("orders")));
    }

    // The new name is the base plus the lowest number from 1 up that no listed object uses.
    void getNewName_data()
    {
        QTest::addColumn<QStringList>("objects");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty list") << QStringList() << "Report" << "Report1";
        QTest::newRow("case ignored") << QStringList{"customview1"} << "CustomView" << "CustomView2";
        // With View1 and View3 taken the answer is View2, not View4: the search takes the first
        // free number and not one past the highest.
        QTest::newRow("gap is filled") << QStringList{"View1", "View3"} << "View" << "View2";
        // Neither Crosstab1x nor plain Crosstab equals Crosstab1, so 1 is still free. Names are
        // compared whole, not by their beginning.
        QTest::newRow("other names do not count") << QStringList{"Crosstab1x", "Crosstab"} << "Crosstab" << "Crosstab1";
    }

    // There is no project here: names are judged by the object list in the context alone.
    // BrowseData is not called, since it would clear the entries added by hand.
    void getNewName()
    {
        QFETCH(QStringList, objects);
        QFETCH(QString, base);
        TAppContext ctx;
        for (const QString &o : objects)
            ctx.ProjectObjects.Add(o, okTable);
        TDbTreeController tree(ctx);
        QTEST(tree.GetNewName(base), "expected");
    }

    // Properties can be shown for the root and for objects, but not for groups, fields or when no
    // node is chosen. The test moves the current node through these levels in turn.
    void findObjectNodeAndProperties()
    {
        QTemporaryDir dir;
        TAppContext ctx;
        MakeProject(ctx, dir.path());
        TDbTreeController tree(ctx);
        QTreeView view;
        tree.SetView(&view);
        tree.BrowseData();
        KXPDatabase *db = ctx.GeneratorApp->Database();
        QVERIFY(!tree.CanShowObjectProperties());
        tree.SelectFirstNode();
        QVERIFY(tree.CanShowObjectProperties());   // the root

        const QModelIndex node = tree.FindObjectNode(db->Table(QStringLiteral("big_orders")), true);
        QCOMPARE(node.data().toString(), QStringLiteral("big_orders"));
        QCOMPARE(view.currentIndex(), node);
        QVERIFY(tree.CanShowObjectProperties());   // an object

        view.setCurrentIndex(node.parent());         // a group
        QVERIFY(!tree.CanShowObjectProperties());
        const QModelIndex field = FindTreeNode(tree.Model(), node, QStringLiteral("id"));
        QVERIFY(field.isValid());
        view.setCurrentIndex(field);                  // a field
        QVERIFY(!tree.CanShowObjectProperties());

        // Both a null table and one that is not in the tree give an invalid index. They must also
        // leave the current node alone, even though selection is asked for.
        QVERIFY(!tree.FindObjectNode(nullptr, true).isValid());
        KXPProject other;
        KXPTable stranger(&other, QStringLiteral("nowhere"), KXPTableKind::Table);
        QVERIFY(!tree.FindObjectNode(&stranger, true).isValid());
        QCOMPARE(view.currentIndex(), field); // nothing selected by a miss
    }

    // Opening a project makes no field node: each object with a field to show has its
    // expand arrow, and its field nodes are made when the view first opens it (by key or
    // mouse) or when one of them is looked up. A reload drops them until the next opening.
    void fieldNodesMadeWhenFirstAskedFor()
    {
        QTemporaryDir dir;
        TAppContext ctx;
        MakeProject(ctx, dir.path());
        KXPDatabase *db = ctx.GeneratorApp->Database();
        // Added before BrowseData so that the build sees it. Its single field is unsupported,
        // which separates having fields from having fields to show.
        KXPTable *empty = db->Tables()->Add(QStringLiteral("only_shapes"), KXPTableKind::Table);
        empty->Fields()->Add(QStringLiteral("shape"))->setFldSupported(false);
        TDbTreeController tree(ctx);
        TDbTreeModel *m = tree.Model();
        QTreeView view;
        view.resize(320, 640);
        tree.SetView(&view);
        // The view is shown and exposed before the key and mouse steps, because they need a
        // laid-out window for positions and focus.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        tree.BrowseData();
        // Looks the object up again at each use, so no index is kept across the inserts and
        // removals below.
        const auto node = [&](const char *Name) { return tree.FindObjectNode(db->Table(QLatin1String(Name)), false); };
        // Reads only the rows that exist now. It never calls fetchMore, so it cannot itself make
        // the nodes whose absence is being tested.
        const auto children = [&](const QModelIndex &Node) {
            QStringList names;
            for (int r = 0; r < m->rowCount(Node); ++r)
                names << m->index(r, 0, Node).data().toString();
            return names;
        };

        for (const char *name : {"orders", "customers", "big_orders", "cv1"}) {
            // The pending state: no rows yet, but hasChildren is true, so the view draws an arrow.
            // FieldsPendingRole tells this apart from an object with nothing to show.
            QCOMPARE(m->rowCount(node(name)), 0);
            QVERIFY2(m->hasChildren(node(name)), name);
            QVERIFY(node(name).data(DbTree::FieldsPendingRole).toBool());
        }
        // Nothing to show, no arrow: a report without fields, a table with unsupported ones only.
        QVERIFY(!m->hasChildren(node("Sales")));
        QVERIFY(!m->hasChildren(node("only_shapes")));
        QVERIFY(!m->canFetchMore(node("only_shapes")));

        // The keyboard: Right opens the object, Down goes to its first field.
        view.setFocus();
        view.setCurrentIndex(node("orders"));
        QTest::keyClick(&view, Qt::Key_Right);
        QVERIFY(view.isExpanded(node("orders")));
        QCOMPARE(children(node("orders")), QStringList({"id", "name"}));
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(view.currentIndex().data().toString(), QStringLiteral("id"));
        QCOMPARE(view.currentIndex().data(DbTree::LevelRole).toInt(), int(DbTree::Field));
        QCOMPARE(view.currentIndex().data(DbTree::ImageRole).toInt(), int(Images::PrimaryKeyField));
        // After the fetch nothing more is pending, so opening the object again does not add the
        // fields a second time.
        QVERIFY(!m->canFetchMore(node("orders")));

        // The mouse: a click on the expand arrow.
        const QRect customers = view.visualRect(node("customers"));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(customers.left() - view.indentation() / 2, customers.center().y()));
        QVERIFY(view.isExpanded(node("customers")));
        QCOMPARE(children(node("customers")), QStringList({"id", "name"}));

        // A field looked up (in any letter case) is found below its closed object, and
        // only that object makes its nodes; selected through the view it is shown.
        QCOMPARE(FindTreeNode(m, node("cv1"), QStringLiteral("X")).data().toString(), QStringLiteral("x"));
        QCOMPARE(m->rowCount(node("big_orders")), 0);
        QVERIFY(!view.isExpanded(node("big_orders")));
        // The overload that takes the view, with true as last argument, also makes the field
        // current, opens its parent and scrolls to it. The four checks below cover these effects.
        const QModelIndex id = FindTreeNode(&view, node("big_orders"), QStringLiteral("ID"), true);
        QCOMPARE(id.data().toString(), QStringLiteral("id"));
        QCOMPARE(id.parent(), node("big_orders"));
        QCOMPARE(view.currentIndex(), id);
        QVERIFY(view.isExpanded(node("big_orders")));
        QVERIFY(view.viewport()->rect().contains(view.visualRect(id)));
        QVERIFY(!FindTreeNode(m, node("big_orders"), QStringLiteral("nothing")).isValid());

        // A reload drops the nodes and closes the object; opening it again shows the
        // library's fields as they are then.
        KXPTable *customersTable = db->Table(QStringLiteral("customers"));
        customersTable->Fields()->Add(QStringLiteral("email"));
        // The email field is already in the library, but the tree learns of it only through this
        // call. It removes the old rows and puts the object back into its pending state.
        tree.LoadTableNode(customersTable, m->itemFromIndex(node("customers")));
        QVERIFY(!view.isExpanded(node("customers")));
        QCOMPARE(m->rowCount(node("customers")), 0);
        QVERIFY(m->hasChildren(node("customers")));
        view.expand(node("customers"));
        // QTRY_COMPARE runs the event loop until the names match or time runs out, so the check
        // also holds if the view fetches the rows in a later layout pass.
        QTRY_COMPARE(children(node("customers")), QStringList({"id", "name", "email"}));

        // An object that gains its first field to show gets its arrow at the reload.
        empty->Fields()->Add(QStringLiteral("label"));
        tree.LoadTableNode(empty, m->itemFromIndex(node("only_shapes")));
        QVERIFY(m->hasChildren(node("only_shapes")));
        QCOMPARE(FindTreeNode(m, node("only_shapes"), QStringLiteral("label")).data(DbTree::ImageRole).toInt(), int(Images::Field));
    }

    // An object node's image, kind and error state follow the object at each reload,
    // over anything set on the node in between, and views are told.
    void objectLookFollowsReload()
    {
        QTemporaryDir dir;
        TAppContext ctx;
        MakeProject(ctx, dir.path());
        TDbTreeController tree(ctx);
        tree.BrowseData();
        TDbTreeModel *m = tree.Model();
        KXPTable *cv = ctx.GeneratorApp->Database()->Table(QStringLiteral("cv1"));
        const QModelIndex node = tree.FindObjectNode(cv, false);
        QCOMPARE(node.data(DbTree::KindRole).toInt(), int(okCustomView));
        QVERIFY(node.data(DbTree::ErrorRole).toBool());
        QCOMPARE(node.data(DbTree::ImageRole).toInt(), int(Images::CustomViewError));
        QCOMPARE(m->itemData(node).value(DbTree::KindRole).toInt(), int(okCustomView));
        QVERIFY(m->itemData(node).value(DbTree::ErrorRole).toBool());
        // The cache key identifies an icon without comparing pixels. The same key later shows that
        // the node uses the very icon the image list hands out.
        const qint64 errorIcon = node.data(Qt::DecorationRole).value<QIcon>().cacheKey();

        QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
        cv->setTblError(QString());
        // Stores an image on the node itself. Such a value wins over the derived one, so the
        // reload has to remove or replace it for the CustomView image to show again.
        m->itemFromIndex(node)->setData(Images::Report, DbTree::ImageRole);
        QCOMPARE(node.data(DbTree::ImageRole).toInt(), int(Images::Report));
        // The setData call above has sent its own change signal; without clearing, the search
        // below could count signals that do not come from the reload.
        changed.clear();
        tree.LoadTableNode(cv, m->itemFromIndex(node));
        QVERIFY(!node.data(DbTree::ErrorRole).toBool());
        QCOMPARE(node.data(DbTree::ImageRole).toInt(), int(Images::CustomView));
        QCOMPARE(node.data(DbTree::KindRole).toInt(), int(okCustomView));
        QCOMPARE(node.data(Qt::DecorationRole).value<QIcon>().cacheKey(), ImageListIcon(Images::CustomView).cacheKey());
        QVERIFY(node.data(Qt::DecorationRole).value<QIcon>().cacheKey() != errorIcon);
        bool told = false;
        // Argument 0 is the first changed index and argument 2 the list of roles. One signal that
        // starts at this node and names ErrorRole is enough; other signals are allowed.
        for (const QList<QVariant> &args : std::as_const(changed))
            told = told || (args.at(0).toModelIndex() == node && args.at(2).value<QList<int>>().contains(DbTree::ErrorRole));
        QVERIFY(told);
        // Fields carry no kind and no error state.
        const QModelIndex x = FindTreeNode(m, node, QStringLiteral("x"));
        QVERIFY(x.isValid());
        QVERIFY(!x.data(DbTree::KindRole).isValid());
        QVERIFY(!m->itemData(x).contains(DbTree::ErrorRole));
    }

    // Covers the steps after the first build: adding one object, refreshing one and clearing
    // everything, each with its own signal.
    void addAndReloadNodes()
    {
        QTemporaryDir dir;
        TAppContext ctx;
        MakeProject(ctx, dir.path());
        TDbTreeController tree(ctx);
        tree.BrowseData();
        KXP &app = *ctx.GeneratorApp;
        // An object command adds a report and the tree gets its node and entry.
        KXPTable *r = app.AddReport(tree.GetNewName(QStringLiteral("Crosstab")), QStringLiteral("orders"));
        // The type has to be set before AddTableNode, because the group and the kind in the object
        // list are derived from it.
        r->setTblReportType(QStringLiteral("crosstab"));
        QSignalSpy added(&tree, &TDbTreeController::ObjectNodeAdded);
        QStandardItem *node = tree.AddTableNode(r);
        QVERIFY(node);
        QCOMPARE(added.count(), 1);
        // The new node goes to the end of its group. Its name is Crosstab1, as no object of that
        // name was listed when GetNewName was asked.
        QCOMPARE(DbTabTest::Children(tree.Model(), {"SHOP.DB", "Reports"}), QStringList({"Sales", "Odd", "Crosstab1"}));
        QCOMPARE(ctx.ProjectObjects.Kind(QStringLiteral("Crosstab1")), okCrosstab);

        // Fields and the generate state are refreshed from the library.
        KXPTable *customers = app.Database()->Table(QStringLiteral("customers"));
        customers->Fields()->Add(QStringLiteral("email"));
        customers->setTblGen(false);
        QStandardItem *item = tree.Model()->itemFromIndex(tree.FindObjectNode(customers, false));
        QSignalSpy loaded(&tree, &TDbTreeController::ObjectNodeLoaded);
        tree.LoadTableNode(customers, item);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(DbTabTest::Children(tree.Model(), {"SHOP.DB", "Tables", "customers"}), QStringList({"id", "name", "email"}));
        // The reload refreshes the state image too: generation was switched off above, so
        // customers now has 2.
        QCOMPARE(item->data(DbTree::StateImageRole).toInt(), 2);
        // A null table is ignored: the count of loaded signals stays at 1.
        tree.LoadTableNode(nullptr, item);
        QCOMPARE(loaded.count(), 1);

        QSignalSpy cleared(&tree, &TDbTreeController::TreeCleared);
        // Clearing empties the model and the object list together, so no entry is left that has no
        // node.
        tree.ClearTree();
        QCOMPARE(tree.Model()->rowCount(), 0);
        QCOMPARE(ctx.ProjectObjects.Count(), 0);
        QCOMPARE(cleared.count(), 1);
    }

    // Work queued while the tree is built (a command the user started, a deletion
    // posted by another window) runs only after the walk: the build never lets the
    // event loop run in between.
    void buildDoesNotRunQueuedWork()
    {
        QTemporaryDir dir;
        TAppContext ctx;
        MakeProject(ctx, dir.path());
        TDbTreeController tree(ctx);
        bool ranDuringBuild = false;
        bool building = false;
        // Sender and receiver live in the same thread, so this runs at once, in the middle of the
        // build, for each added object. The inner call is only posted and has to wait for the
        // event loop.
        QObject::connect(&tree, &TDbTreeController::ObjectNodeAdded, &tree, [&](KXPTable *) {
            building = true;
            QMetaObject::invokeMethod(&tree, [&] {
                if (building)
                    ranDuringBuild = true;
                // Removing a table during the walk would change the very list being walked; this
                // is the kind of work that must wait.
                ctx.GeneratorApp->Database()->Tables()->Remove(QStringLiteral("customers"));
            }, Qt::QueuedConnection);
        });
        // Marks the end of the build. Posted work that runs after this point finds building false
        // and leaves ranDuringBuild as it is.
        QObject::connect(&tree, &TDbTreeController::TreeRebuilt, &tree, [&] { building = false; });
        tree.BrowseData();
        QVERIFY(!ranDuringBuild);
        // All 9 objects are listed, customers among them, as no posted removal has run yet.
        QCOMPARE(ctx.ProjectObjects.Count(), 9);
        // Now the posted calls run. The check after it shows that they came after TreeRebuilt.
        QCoreApplication::processEvents();
        QVERIFY(!ranDuringBuild);
    }

    // An application without an open project has no database to walk. BrowseData must still drop
    // the stale entry, or the list would name objects of a project that is gone.
    void noDatabaseLeavesTreeEmpty()
    {
        TAppContext ctx;
        ctx.GeneratorApp = std::make_unique<KXP>();
        TDbTreeController tree(ctx);
        ctx.ProjectObjects.Add(QStringLiteral("stale"), okTable);
        tree.BrowseData();
        QCOMPARE(tree.Model()->rowCount(), 0);
        QCOMPARE(ctx.ProjectObjects.Count(), 0);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the meta-object code, and with it the list of test slots, would be missing.
VBX_TEST_MAIN(TestDbTree)
#include "tst_dbtree.moc"
