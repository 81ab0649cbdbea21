// The object commands of the Edit menu, the tree's popup menu and the Tools menu on a
// project connected to a real SQLite file: enabling per node, custom fields, custom
// files, the delete routine, Delete Invalid Objects, Object Properties, copying
// settings and sorting.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "app/Designer.h"
#include "app/MainMenu.h"
#include "app/ObjectRules.h"
#include "app/ShellRules.h"
#include "core/CurrentObjects.h"
#include "designer/FieldsGrid.h"
#include "widgets/BandedGrid.h"
#include "designer/TablesGridController.h"
#include "designer/TablesGridModel.h"
#include "designer/DesignerRules.h"
#include "designer/TableInspector.h"
#include "designer/ObjectSelection.h"
#include "relations/RelationshipsPanel.h"
#include "widgets/PropertyGrid.h"
#include "widgets/ImageList.h"
#include "widgets/SettingForm.h"
#include "widgets/SmallDialogs.h"
#include "widgets/TreeViewUtils.h"
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QTreeView>

namespace {

// A main window connected to a SQLite file of its own.
struct TFixture {
    // Declared before Form, because the window holds a pointer to it. Members are destroyed in
    // reverse order, so the window goes first and the context outlives it.
    TAppContext Ctx;
    std::unique_ptr<TMainForm> Form;
    QString File;
    KXP *App() const { return Ctx.GeneratorApp.get(); }
    // Dereferences GeneratorApp without a check, so it needs a fixture whose application object
    // exists. The pointer stays owned by the application; callers must not delete it.
    KXPDatabase *Db() const { return Ctx.GeneratorApp->Database(); }
    TTablesGridModel *Rows() const { return Form->Designer()->Tables()->Model(); }
};

// The commands expected to be on for every node kind in editMenuByNode_data once a database is
// connected. The data rows list just what a node adds to these seven.
const QStringList AddCommands{"dxBarBtnAddLinkTable", "dxBarBtnAddView", "dxBarBtnAddCustomView", "dxBarBtnAddReport",
                              "dxBarBtnAddReportC", "dxBarBtnAddReportD", "dxBarBtnAddFile"};

} // namespace

// Each test builds its own window, project and SQLite file through Make, so changes to a project
// cannot reach the next test. Shared between tests are Env, with the settings and the recorded and
// queued dialog answers, and the file counter. Message boxes take their answers from the
// Env.Dialogs queue, which must be filled before the command runs. Setting dialogs are driven by
// WhenShown, which also has to be called before RunCommand, as that returns after the dialog has
// closed.
class TestObjectsUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Numbers the database files. It is raised before use, giving objects1.db, objects2.db and so
    // on, so a data-driven test that calls Make once per row still gets a new file each time.
    int FCount = 0;

    // orders (with the custom field "net"), customers, the view v_orders, the custom
    // view cv_sales, the summary report sales_report on it, the custom file page1
    // and the linked table lnk_items.
    std::unique_ptr<TFixture> Make(bool Connect = true)
    {
        auto f = std::make_unique<TFixture>();
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
        f->File = Env.Dir.filePath(QStringLiteral("objects%1.db").arg(++FCount));
        QString error;
        // The file has to hold its tables before ConnectSqlite reads it. The text of v_orders
        // matters as well: objectProperties looks for its SELECT in the dialog.
        const bool made = MakeSqliteFile(f->File,
                                         {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, name TEXT, total REAL)"),
                                          QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)"),
                                          QStringLiteral("CREATE VIEW v_orders AS SELECT id, total FROM orders")},
                                         error);
        // Failures in here are just warnings, because QVERIFY returns without a value and so
        // cannot be used in a function that returns the fixture. The calling test then fails on
        // its own checks.
        if (!made)
            qWarning("%s", qPrintable(error));
        // The window gets the address of Ctx inside the heap-allocated fixture. That address stays
        // the same when the unique_ptr is handed to the caller.
        f->Form = std::make_unique<TMainForm>(&f->Ctx);
        CreateMainForm(f->Ctx, *f->Form, Env.Dir.path());
        f->Form->show();
        f->Form->Project()->NewProj();
        // Without a connection the fixture ends here: a new project, but none of the objects added
        // below. Tests that pass false must not look for orders or its neighbours.
        if (!Connect)
            return f;
        if (!ConnectSqlite(f->Ctx, *f->Form, QStringLiteral("shop"), f->File, error))
            qWarning("%s", qPrintable(error));
        KXP *app = f->App();
        // From here on the objects exist in the project and not in the SQLite file. With the three
        // read from the file, the four added below make seven, the count deleteInvalidObjects
        // relies on.
        app->AddCustomField(QStringLiteral("orders"), QStringLiteral("net"), QStringLiteral("total * 0.8"));
        KXPTable *cv = f->Db()->Tables()->Add(QStringLiteral("cv_sales"), KXPTableKind::CustomView);
        cv->setTblCustomViewSql(QStringLiteral("SELECT * FROM orders"));
        // The report names cv_sales as its source, so the custom view is added first.
        // deleteCustomViewWithRelationships uses this link to see the report turn invalid. page1
        // has no source and becomes a custom file through its report type "custom".
        app->AddReport(QStringLiteral("sales_report"), QStringLiteral("cv_sales"))->setTblReportType(QStringLiteral("summary"));
        app->AddReport(QStringLiteral("page1"), QString())->setTblReportType(QStringLiteral("custom"));
        f->Db()->Tables()->Add(QStringLiteral("lnk_items"), KXPTableKind::LinkTable);
        // The objects above were added straight to the library, so the tree is built again to give
        // them the nodes that NodeOf looks up.
        f->Form->DbTree()->BrowseData();
        // Drops messages and answers left from the setup. Tests compare the complete list of
        // texts, so a leftover message would make them fail.
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
        return f;
    }

    // Walks as deep as the arguments reach: no group gives the root, a group alone its group node,
    // then the object, then the field. What is not found comes back as an invalid index, which the
    // delete tests use as proof that a node is gone.
    static QModelIndex NodeOf(TFixture &F, const QString &Group, const QString &Object = QString(), const QString &Field = QString())
    {
        TDbTreeModel *m = F.Form->DbTree()->Model();
        if (Group.isEmpty())
            return m->index(0, 0);
        if (Object.isEmpty())
            return m->GroupItem(Group) ? m->GroupItem(Group)->index() : QModelIndex();
        QStandardItem *o = m->ObjectItem(Group, Object);
        if (!o || Field.isEmpty())
            return o ? o->index() : QModelIndex();
        // Looked up as the window looks a field up (the object's field nodes are made on the way).
        return FindTreeNode(m, o->index(), Field);
    }

    // Selecting runs the window's handlers at once, and these may move the selection on. The
    // result is therefore read back from the view, and false means that the node did not stay
    // current.
    static bool Select(TFixture &F, const QModelIndex &Node)
    {
        F.Form->TreeView1->setCurrentIndex(Node);
        return F.Form->TreeView1->currentIndex() == Node;
    }

    // Only the rules decide: commands other areas build get a handler that does nothing.
    static void ConnectOthers(TMainForm &Form)
    {
        // A command without a handler could be off for that reason alone. Giving it an empty one
        // leaves the node rules as the deciding factor. Handlers already connected are kept, so a
        // test can still run the real commands.
        for (const QString &name : ObjectRules::EditCommandNames())
            if (!Form.IsCommandAvailable(name))
                Form.ConnectCommand(name, [] {});
    }

    // Runs the popup's enabling code for the node that is current now, then reads the state back
    // from the shared actions. Select the node and call ConnectOthers first. The result follows
    // the order of EditCommandNames, so expected lists have to go through InMenuOrder.
    static QStringList EnabledEditCommands(TMainForm &Form)
    {
        Form.TreeViewPopupMenuPopup();
        QStringList on;
        for (const QString &name : ObjectRules::EditCommandNames())
            if (Form.Action(name)->isEnabled())
                on << name;
        return on;
    }

    // Walks the Edit menu's list and keeps the names that occur in Names. This puts a joined list
    // such as AddCommands + extra in menu order, folds duplicates into one and drops names the
    // Edit menu does not have.
    static QStringList InMenuOrder(const QStringList &Names)
    {
        QStringList out;
        for (const QString &n : ObjectRules::EditCommandNames())
            if (Names.contains(n))
                out << n;
        return out;
    }

    // Acts on the next setting-grid dialog once it shows; a dialog Act leaves open is cancelled.
    void WhenShown(std::function<void(TfrmSetting &)> Act)
    {
        // The counter and the function are shared pointers because the polling goes on after
        // WhenShown has returned, inside the event loop of the dialog that the command opens.
        auto tries = std::make_shared<int>(0);
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [Act, tries, poll] {
            auto *form = qobject_cast<TfrmSetting *>(QApplication::activeModalWidget());
            if (!form) {
                // Looks up to 500 times, one look per pass of the event loop, and then gives up
                // silently. A dialog that never opens is therefore noticed by what Act should have
                // left behind, such as the failures list or a new object.
                if (++*tries < 500)
                    QTimer::singleShot(0, *poll);
                return;
            }
            // Act calls accept() itself. If the dialog refuses the input it stays visible, and the
            // reject below closes it so that RunCommand can return and the test does not hang.
            Act(*form);
            if (form->isVisible())
                form->reject();
        };
        // Queued, not run at once: the dialog does not exist yet, and the timer fires when its
        // modal loop starts handling events.
        QTimer::singleShot(0, *poll);
    }

    static void Set(TfrmSetting &Form, const QString &Id, const QVariant &Value)
    {
        // An Id the dialog does not have fails the test with that Id as its message, and returns
        // before the missing row is used.
        TPropRow *row = Form.Grid()->Row(Id);
        QVERIFY2(row, qPrintable(Id));
        // As the user would: the row's change handlers run.
        Form.Grid()->Model()->PostValue(row, Value);
    }

private slots:
    // Qt Test calls this before each test function, and before each data row of editMenuByNode
    // too. Answers one test left unused thus cannot reply to a question of the next.
    void init()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
    }

    void commandsAreConnected()
    {
        // Two separate sources are checked: the fixed list of commands not yet available, and
        // further down the handlers a real window has connected.
        for (const char *name : {"dxBarBtnAddCustomField", "dxBarBtnDeleteCustomField", "dxBarBtnEditCustomField",
                                 "dxBarBtnDeleteLinkTable", "dxBarBtnDeleteView", "dxBarBtnDeleteCustomView",
                                 "dxBarBtnDeleteReport", "dxBarBtnAddFile", "dxBarBtnDeleteFile", "dxBarBtnEditFile",
                                 "dxBarBtnDeleteInvalidObjects", "dxBarBtnCopyTableSettings", "dxBarBtnCopyFieldSettings",
                                 "dxBarBtnSortTables"})
            QVERIFY2(!ShellRules::NotYetAvailableCommands().contains(QLatin1String(name)), name);
        // No database is needed here, as handlers are connected with the window. Whether a command
        // is enabled is a matter for the other tests.
        auto f = Make(false);
        for (const char *name : {"dxBarBtnAddCustomField", "dxBarBtnDeleteView", "dxBarBtnProperties", "dxBarBtnSortTables"})
            QVERIFY2(f->Form->IsCommandAvailable(QLatin1String(name)), name);
        // The popup lists the Edit menu's commands, in its order, with its separators.
        QMenu *popup = f->Form->TreeViewPopupMenu;
        QVERIFY(popup);
        QCOMPARE(popup->objectName(), QStringLiteral("TreeViewPopupMenu"));
        // The popup is flattened to object names with "|" for a separator, the form in which
        // MenuLayout describes a menu. One comparison then covers the commands, their order and
        // the separators.
        QStringList items;
        for (QAction *a : popup->actions())
            items << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        QCOMPARE(items, TMainMenu::MenuLayout(TMainMenu::mEdit));
    }

    // path holds group, object and field, as far as the node needs them. extra holds the commands
    // expected on top of AddCommands. For the view that is 7 + 3 + 2 = 12 enabled commands.
    void editMenuByNode_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QStringList>("extra");
        const QStringList object{"dxBarBtnSyncTable", "dxBarBtnAddCustomField", "dxBarBtnProperties"};
        // The empty path makes NodeOf return the root, which offers Object Properties but none of
        // the commands for a single object.
        QTest::newRow("root") << QStringList{} << QStringList{"dxBarBtnProperties"};
        QTest::newRow("group") << QStringList{"Views"} << QStringList{};
        QTest::newRow("table") << QStringList{"Tables", "orders"} << object;
        QTest::newRow("view") << QStringList{"Views", "v_orders"} << object + QStringList{"dxBarBtnAlterView", "dxBarBtnDeleteView"};
        QTest::newRow("custom view") << QStringList{"Custom Views", "cv_sales"}
                                     << object + QStringList{"dxBarBtnDeleteCustomView", "dxBarBtnEditCustomView", "dxBarBtnConvertCustomView"};
        QTest::newRow("report") << QStringList{"Reports", "sales_report"} << object + QStringList{"dxBarBtnDeleteReport", "dxBarBtnEditReport"};
        QTest::newRow("custom file") << QStringList{"Custom Files", "page1"} << object + QStringList{"dxBarBtnDeleteFile", "dxBarBtnEditFile"};
        QTest::newRow("linked table") << QStringList{"Linked Tables", "lnk_items"} << object + QStringList{"dxBarBtnDeleteLinkTable"};
        // A plain field gets nothing beyond the add commands, not even Object Properties. The next
        // row differs in just one respect, the field's expression, and gains the delete and edit
        // commands for custom fields.
        QTest::newRow("field") << QStringList{"Tables", "orders", "name"} << QStringList{};
        QTest::newRow("custom field") << QStringList{"Tables", "orders", "net"}
                                      << QStringList{"dxBarBtnDeleteCustomField", "dxBarBtnEditCustomField"};
    }

    void editMenuByNode()
    {
        QFETCH(QStringList, path);
        QFETCH(QStringList, extra);
        auto f = Make();
        ConnectOthers(*f->Form);
        // value() returns an empty string for a part the path does not have, so one call serves
        // the root, groups, objects and fields.
        const QModelIndex node = NodeOf(*f, path.value(0), path.value(1), path.value(2));
        QVERIFY(node.isValid());
        QVERIFY(Select(*f, node));
        QCOMPARE(EnabledEditCommands(*f->Form), InMenuOrder(AddCommands + extra));
        // The Edit menu applies the same rules as it opens.
        QMenu *edit = f->Form->MainMenu()->Menu(TMainMenu::mEdit);
        // Everything is switched on first. The state left by the popup check above would otherwise
        // already be right, and the comparison would pass even if opening the Edit menu did
        // nothing.
        for (const QString &name : ObjectRules::EditCommandNames())
            f->Form->Action(name)->setEnabled(true);
        // Emitting the signal runs the code that belongs to opening the menu, without putting a
        // menu on the screen.
        emit edit->aboutToShow();
        QStringList on;
        for (const QString &name : ObjectRules::EditCommandNames())
            if (f->Form->Action(name)->isEnabled())
                on << name;
        QCOMPARE(on, InMenuOrder(AddCommands + extra));
    }

    // Without a connection even the add commands are off, although ConnectOthers has given each
    // Edit command a handler.
    void editMenuWithoutDatabase()
    {
        auto f = Make(false);
        ConnectOthers(*f->Form);
        QCOMPARE(EnabledEditCommands(*f->Form), QStringList());
    }

    void blankExpressionIsNoCustomField()
    {
        auto f = Make();
        ConnectOthers(*f->Form);
        // Three blanks are not an empty string, so a rule that merely asked for a non-empty
        // expression would take this ordinary column for a custom field.
        f->Db()->Table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("name"))->setFldSQL(QStringLiteral("   "));
        QVERIFY(Select(*f, NodeOf(*f, "Tables", "orders", "name")));
        QVERIFY(!EnabledEditCommands(*f->Form).contains(QStringLiteral("dxBarBtnEditCustomField")));
    }

    void invalidNodesEnableDeleteInvalidObjects()
    {
        auto f = Make();
        ConnectOthers(*f->Form);
        QVERIFY(Select(*f, NodeOf(*f, QString())));
        // Checked as off before an error is set, so that the last line shows the change and not a
        // command that was on from the start.
        QVERIFY(!EnabledEditCommands(*f->Form).contains(QStringLiteral("dxBarBtnDeleteInvalidObjects")));
        // A linked table with an error text is drawn disabled.
        f->Db()->Table(QStringLiteral("lnk_items"))->setTblError(QStringLiteral("cannot reach"));
        QVERIFY(NodeOf(*f, "Linked Tables", "lnk_items").data(DbTree::DrawDisabledRole).toBool());
        QVERIFY(EnabledEditCommands(*f->Form).contains(QStringLiteral("dxBarBtnDeleteInvalidObjects")));
    }

    void rightClick()
    {
        auto f = Make();
        ConnectOthers(*f->Form);
        TMainForm &form = *f->Form;
        // A group node: selected, the popup opens with the object commands off.
        const QModelIndex group = NodeOf(*f, "Reports");
        // The handler selects the node, starts Timer2 and returns whether a menu will follow. The
        // popup itself opens in the timer's handler, so the two steps are checked one after the
        // other.
        QVERIFY(form.TreeView1NodeContextMenu(group));
        QCOMPARE(form.TreeView1->currentIndex(), group);
        QVERIFY(form.Timer2->isActive());
        // Called directly instead of waiting for the timer. The handler also has to stop the
        // timer, or the popup would open again.
        form.Timer2Timer();
        QVERIFY(!form.Timer2->isActive());
        QVERIFY(form.TreeViewPopupMenu->isVisible());
        QVERIFY(!form.Action(QStringLiteral("dxBarBtnDeleteReport"))->isEnabled());
        QVERIFY(form.Action(QStringLiteral("dxBarBtnAddReport"))->isEnabled());
        form.TreeViewPopupMenu->hide();
        // An object node: it becomes the current object.
        QVERIFY(form.TreeView1NodeContextMenu(NodeOf(*f, "Tables", "customers")));
        QCOMPARE(form.Current()->GetCurrentTable()->TblName(), QStringLiteral("customers"));
        // Stopped by hand, because the popup is not wanted here and the check at the end needs an
        // inactive timer to start from.
        form.Timer2->stop();
        // An object the library no longer knows: no menu.
        f->Db()->Tables()->Remove(QStringLiteral("cv_sales"));
        QVERIFY(!form.TreeView1NodeContextMenu(NodeOf(*f, "Custom Views", "cv_sales")));
        QVERIFY(!form.Timer2->isActive());
    }

    void customFields()
    {
        auto f = Make();
        TMainForm &form = *f->Form;
        KXPTable *orders = f->Db()->Table(QStringLiteral("orders"));
        QVERIFY(Select(*f, NodeOf(*f, "Tables", "orders")));
        QStringList failures;
        // Act runs while RunCommand below is still waiting for the dialog. The error texts are
        // copied into failures and compared after the command has returned.
        WhenShown([&failures, this](TfrmSetting &F) {
            QCOMPARE(F.windowTitle(), QStringLiteral("Add Custom Field"));
            QCOMPARE(F.Grid()->EditorRows().size(), 3);
            QCOMPARE(F.Grid()->Row(QStringLiteral("FldSQL"))->Editor, TPropEditor::Memo);
            // Four names that must be refused: an empty one, one with a space, and two that clash
            // with "name" and "net" when case is ignored. A refused accept leaves the dialog open,
            // so the loop can try the next name in the same dialog.
            for (const char *name : {"", "a b", "NAME", "Net"}) {
                Set(F, QStringLiteral("FldName"), QString::fromLatin1(name));
                F.accept();
            }
            // Taken before the valid input, so the list holds the four refusals and nothing that
            // the successful accept might add.
            failures = Env.Dialogs.Texts();
            Set(F, QStringLiteral("FldName"), QStringLiteral("vat_note"));
            // The blanks around the caption are there to be trimmed: the field ends up with "VAT
            // note".
            Set(F, QStringLiteral("FldCaption"), QStringLiteral(" VAT note "));
            F.accept();
        });
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddCustomField")));
        QCOMPARE(failures, (QStringList{"Please enter field name.", "Invalid field name. Please use alphanumeric characters only.",
                                        "Field 'NAME' already exists.", "Field 'Net' already exists."}));
        KXPField *note = orders->Fields()->Item(QStringLiteral("vat_note"));
        QVERIFY(note);
        // An empty expression goes to the library as two apostrophes.
        QCOMPARE(note->FldSQL(), QStringLiteral("''"));
        QCOMPARE(note->FldCaption(), QStringLiteral("VAT note"));
        QVERIFY(NodeOf(*f, "Tables", "orders", "vat_note").isValid());

        // Edit: the name read-only, no caption row, the new expression.
        QVERIFY(Select(*f, NodeOf(*f, "Tables", "orders", "vat_note")));
        QCOMPARE(form.Current()->GetCurrentField()->FldName(), QStringLiteral("vat_note"));
        WhenShown([](TfrmSetting &F) {
            QCOMPARE(F.windowTitle(), QStringLiteral("Edit Custom Field"));
            QCOMPARE(F.Grid()->Text(QStringLiteral("FldName")), QStringLiteral("vat_note"));
            QVERIFY(F.Grid()->Row(QStringLiteral("FldName"))->ReadOnly());
            QVERIFY(F.Grid()->Row(QStringLiteral("FldCaption"))->Hidden());
            QCOMPARE(F.Grid()->Text(QStringLiteral("FldSQL")), QStringLiteral("''"));
            Set(F, QStringLiteral("FldSQL"), QStringLiteral("total * 0.2"));
            F.accept();
        });
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnEditCustomField")));
        QCOMPARE(orders->Fields()->Item(QStringLiteral("vat_note"))->FldSQL(), QStringLiteral("total * 0.2"));

        // Delete from the tree: no question, node and field gone.
        QVERIFY(Select(*f, NodeOf(*f, "Tables", "orders", "vat_note")));
        Env.Dialogs.Clear();
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnDeleteCustomField")));
        // No answer was queued and no text was recorded, so the command deletes without asking.
        // Deleting through the fields grid is different and does ask, as the next test shows.
        QCOMPARE(Env.Dialogs.Texts(), QStringList());
        QVERIFY(!orders->Fields()->Exists(QStringLiteral("vat_note")));
        QVERIFY(!NodeOf(*f, "Tables", "orders", "vat_note").isValid());
        QVERIFY(NodeOf(*f, "Tables", "orders", "net").isValid());
    }

    void deleteCustomFieldsOfTheFieldsGrid()
    {
        auto f = Make();
        TMainForm &form = *f->Form;
        KXPTable *orders = f->Db()->Table(QStringLiteral("orders"));
        // A second custom field beside "net", so that a selection of more than one row can be
        // deleted.
        QVERIFY(f->App()->AddCustomField(QStringLiteral("orders"), QStringLiteral("vat"), QStringLiteral("total * 0.2")));
        QVERIFY(Select(*f, NodeOf(*f, "Tables", "orders")));
        TFieldsGridController *fields = form.Designer()->Fields();
        fields->LoadFieldGrid(QStringLiteral("orders"), true);
        QItemSelectionModel *selection = fields->Grid()->selectionModel();
        // The loop below adds rows to the selection without clearing it, so whatever was selected
        // on loading has to go first. A plain field left in it would change what the command is
        // given.
        selection->clearSelection();
        for (const char *name : {"vat", "net"})
            selection->select(fields->Model()->IndexOf(fields->Model()->FindFieldRow(QLatin1String(name))),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Cancel keeps them; OK deletes every selected one after one question.
        form.dxBarBtnDeleteCustomFieldsClick();
        QVERIFY(orders->Fields()->Exists(QStringLiteral("vat")));
        // The first call has asked its question already. Clearing the list lets the comparison
        // below prove that the second call asks once for both fields, not once per field.
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrOk);
        form.dxBarBtnDeleteCustomFieldsClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Delete selected Custom Field(s)?")});
        QVERIFY(!orders->Fields()->Exists(QStringLiteral("vat")));
        QVERIFY(!orders->Fields()->Exists(QStringLiteral("net")));
        QVERIFY(orders->Fields()->Exists(QStringLiteral("total")));
        QVERIFY(!NodeOf(*f, "Tables", "orders", "net").isValid());
    }

    void customFiles()
    {
        auto f = Make();
        TMainForm &form = *f->Form;
        QStringList failures;
        WhenShown([&failures, this](TfrmSetting &F) {
            QCOMPARE(F.windowTitle(), QStringLiteral("Custom File"));
            // Tag tells the dialog's two uses apart: 0 for a new file here, 1 when an existing one
            // is edited further down.
            QCOMPARE(F.Tag, 0);
            // The file's value does not tick the box (its section has no name).
            QVERIFY(!TextToBool(F.Grid()->Text(QStringLiteral("IncludeFiles"))));
            // "a/b" is refused for its slash, and "PAGE1" because it equals page1 when case is
            // ignored. The order of the two messages checked below follows from this list.
            for (const char *name : {"a/b", "PAGE1"}) {
                Set(F, QStringLiteral("FileName"), QString::fromLatin1(name));
                F.accept();
            }
            failures = Env.Dialogs.Texts();
            // The outer blanks are trimmed while the inner space, the dash and the dot are
            // accepted, so the stored name is "a b-c.d".
            Set(F, QStringLiteral("FileName"), QStringLiteral(" a b-c.d "));
            Set(F, QStringLiteral("Caption"), QStringLiteral("About"));
            Set(F, QStringLiteral("IncludeFiles"), QStringLiteral("True"));
            F.accept();
        });
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddFile")));
        QCOMPARE(failures, (QStringList{"Invalid file name. Please use alphanumeric characters only.", "File name already exists."}));
        KXPTable *file = f->Db()->Table(QStringLiteral("a b-c.d"));
        QVERIFY(file);
        QCOMPARE(file->TblReportType(), QStringLiteral("custom"));
        QCOMPARE(file->TblCaption(), QStringLiteral("About"));
        QVERIFY(file->TblIncludeFiles());
        const QModelIndex node = NodeOf(*f, "Custom Files", "a b-c.d");
        QVERIFY(node.isValid());
        // The command selects the new file's node itself. The edit command later in this test
        // relies on that, as nothing else is selected in between.
        QCOMPARE(form.TreeView1->currentIndex(), node);
        // Its generate box shows at once, as it does once the tree is built again.
        QCOMPARE(node.data(Qt::CheckStateRole), QVariant(file->TblGen() ? Qt::Checked : Qt::Unchecked));
        QVERIFY(f->Rows()->FindObjectRow(QStringLiteral("a b-c.d"), QStringLiteral("Custom Files")));
        QCOMPARE(f->Ctx.ProjectObjects.Kind(QStringLiteral("a b-c.d")), okCustomFile);

        // A rename in letter case only renames; "Use layout" cleared.
        WhenShown([](TfrmSetting &F) {
            QCOMPARE(F.Tag, 1);
            QCOMPARE(F.Grid()->Text(QStringLiteral("FileName")), QStringLiteral("a b-c.d"));
            QCOMPARE(F.Grid()->Text(QStringLiteral("Caption")), QStringLiteral("About"));
            // Compared without case, the new name equals the file's own old name. The duplicate
            // check must not count the file against itself, or this rename would be refused.
            Set(F, QStringLiteral("FileName"), QStringLiteral("A B-C.D"));
            Set(F, QStringLiteral("IncludeFiles"), QStringLiteral("False"));
            F.accept();
        });
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnEditFile")));
        // The pointer obtained before the rename is still used, so the command has to change the
        // existing object and not replace it with a new one.
        QCOMPARE(file->TblName(), QStringLiteral("A B-C.D"));
        QVERIFY(!file->TblIncludeFiles());
        // The index was taken before the rename. Reading the new text through it shows that the
        // node was relabelled in place.
        QCOMPARE(node.data().toString(), QStringLiteral("A B-C.D"));
        TGridRow *row = f->Rows()->FindObjectRow(QStringLiteral("A B-C.D"), QStringLiteral("Custom Files"));
        QVERIFY(row);
        QCOMPARE(row->Text(0), QStringLiteral("A B-C.D"));
        // Looked up by the old spelling and returned in the new one: the entry is found regardless
        // of case, and its stored name has been updated.
        QCOMPARE(f->Ctx.ProjectObjects.Name(f->Ctx.ProjectObjects.IndexOf(QStringLiteral("a b-c.d"))), QStringLiteral("A B-C.D"));

        // Delete: asked; No keeps it, Yes removes object, node, row and entry.
        QVERIFY(f->App()->Project()->AddRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
        QVERIFY(Select(*f, NodeOf(*f, "Custom Files", "A B-C.D")));
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrNo);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnDeleteFile")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Are you sure you want to delete 'A B-C.D'?")});
        QVERIFY(f->Db()->Table(QStringLiteral("A B-C.D")));
        // The question is asked again on the second run, so a second answer is queued. The node is
        // still the current one after the No.
        Env.Dialogs.Answer(mrYes);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnDeleteFile")));
        QVERIFY(!f->Db()->Table(QStringLiteral("A B-C.D")));
        QVERIFY(!NodeOf(*f, "Custom Files", "A B-C.D").isValid());
        QVERIFY(!f->Rows()->FindObjectRow(QStringLiteral("A B-C.D")));
        QVERIFY(!f->Ctx.ProjectObjects.Contains(QStringLiteral("A B-C.D")));
        QCOMPARE(f->App()->Project()->RelationshipCount(), 1);
    }

    void deleteCustomViewWithRelationships()
    {
        auto f = Make();
        TMainForm &form = *f->Form;
        KXPProject *p = f->App()->Project();
        // cv_sales is the master in the first relationship and the detail in the third, so both
        // sides of a link are covered. The second does not touch it and must remain.
        QVERIFY(p->AddRelationship(QStringLiteral("cv_sales"), QStringLiteral("orders")));
        QVERIFY(p->AddRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
        QVERIFY(p->AddRelationship(QStringLiteral("customers"), QStringLiteral("cv_sales")));
        QVERIFY(Select(*f, NodeOf(*f, "Custom Views", "cv_sales")));
        // The Master/Detail grid shows the view's relationships.
        form.RelationsPanel()->LoadRelationships();
        // Two of the three relationships involve the selected view, and the panel lists just
        // those.
        QCOMPARE(form.RelationsPanel()->Rows().size(), 2);
        Env.Dialogs.Answer(mrNo);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnDeleteCustomView")));
        QVERIFY(f->Db()->Table(QStringLiteral("cv_sales")));
        QCOMPARE(p->RelationshipCount(), 3);

        Env.Dialogs.Answer(mrYes);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnDeleteCustomView")));
        QVERIFY(!f->Db()->Table(QStringLiteral("cv_sales")));
        QVERIFY(!NodeOf(*f, "Custom Views", "cv_sales").isValid());
        QVERIFY(!f->Rows()->FindObjectRow(QStringLiteral("cv_sales")));
        QVERIFY(!f->Ctx.ProjectObjects.Contains(QStringLiteral("cv_sales")));
        // 3 relationships minus the 2 that name cv_sales leaves 1. Which one is left is checked
        // next; GetRelationshipByIndex counts from 1.
        QCOMPARE(p->RelationshipCount(), 1);
        QCOMPARE(p->GetRelationshipByIndex(1)->MasterTable(), QStringLiteral("customers"));
        QCOMPARE(p->GetRelationshipByIndex(1)->DetailTable(), QStringLiteral("orders"));
        // The grid no longer offers the deleted relationships for editing.
        for (const TRelationshipRow &r : form.RelationsPanel()->Rows())
            QVERIFY(r.MasterTable != QLatin1String("cv_sales") && r.DetailTable != QLatin1String("cv_sales"));
        // The report built on it now carries its error image.
        QVERIFY(!f->Db()->Table(QStringLiteral("sales_report"))->TblError().isEmpty());
        QCOMPARE(NodeOf(*f, "Reports", "sales_report").data(DbTree::ImageRole).toInt(), Images::SummaryReportError);
    }

    void deleteReportLeavesOtherImages()
    {
        auto f = Make();
        QVERIFY(Select(*f, NodeOf(*f, "Reports", "sales_report")));
        // One Yes, for the question asked before the deletion. The report then has to disappear
        // from the library, the tree and the Tables grid alike.
        Env.Dialogs.Answer(mrYes);
        QVERIFY(f->Form->RunCommand(QStringLiteral("dxBarBtnDeleteReport")));
        QVERIFY(!f->Db()->Table(QStringLiteral("sales_report")));
        QVERIFY(!NodeOf(*f, "Reports", "sales_report").isValid());
        QVERIFY(!f->Rows()->FindObjectRow(QStringLiteral("sales_report")));
    }

    void dropView()
    {
        auto f = Make();
        TMainForm &form = *f->Form;
        // The view is gone from the file: DROP fails and nothing changes.
        QString error;
        // The statement runs directly on the file, behind the window's back. The project still
        // lists v_orders, and the DROP the command sends has nothing to act on.
        QVERIFY2(MakeSqliteFile(f->File, {QStringLiteral("DROP VIEW v_orders")}, error), qPrintable(error));
        QVERIFY(Select(*f, NodeOf(*f, "Views", "v_orders")));
        Env.Dialogs.Answer(mrYes);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnDeleteView")));
        // The first message is the question answered with Yes, the second reports the failed DROP
        // and names the view. The project may be changed only after the database has agreed, hence
        // the four checks that follow.
        QCOMPARE(Env.Dialogs.Messages.size(), 2);
        QVERIFY2(Env.Dialogs.Messages.at(1).Text.contains(QStringLiteral("v_orders")), qPrintable(Env.Dialogs.Messages.at(1).Text));
        QVERIFY(f->Db()->Table(QStringLiteral("v_orders")));
        QVERIFY(NodeOf(*f, "Views", "v_orders").isValid());
        QVERIFY(f->Rows()->FindObjectRow(QStringLiteral("v_orders"), QStringLiteral("Views")));
        QVERIFY(f->Ctx.ProjectObjects.Contains(QStringLiteral("v_orders")));

        // Back in the file: dropped there, then from the project.
        QVERIFY2(MakeSqliteFile(f->File, {QStringLiteral("CREATE VIEW v_orders AS SELECT id FROM orders")}, error), qPrintable(error));
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrYes);
        QVERIFY(Select(*f, NodeOf(*f, "Views", "v_orders")));
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnDeleteView")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Are you sure you want to delete 'v_orders'?")});
        QVERIFY(!f->Db()->Table(QStringLiteral("v_orders")));
        QVERIFY(!NodeOf(*f, "Views", "v_orders").isValid());
        QVERIFY(!f->Rows()->FindObjectRow(QStringLiteral("v_orders")));
        // Asks the file itself. The SELECT has to fail, which proves that the view was dropped in
        // the database and not merely taken out of the project.
        QVERIFY(!MakeSqliteFile(f->File, {QStringLiteral("SELECT * FROM v_orders")}, error));
    }

    void deleteInvalidObjects()
    {
        auto f = Make();
        TMainForm &form = *f->Form;
        // Kept for the last check: deleting other objects must not renumber the ones that stay.
        const int order = f->Db()->Table(QStringLiteral("orders"))->TblOrder();
        // Nothing invalid: nothing asked, nothing changes.
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnDeleteInvalidObjects")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList());
        // Three objects from the file and the four that Make adds: cv_sales, sales_report, page1
        // and lnk_items.
        QCOMPARE(f->Db()->TableCount(), 7);

        // Three kinds of object are made invalid by an error text alone: a table, a custom view
        // and a linked table. The command goes by that text, so the customers table, which still
        // exists in the file, counts as invalid too.
        f->Db()->Table(QStringLiteral("customers"))->setTblError(QStringLiteral("gone"));
        f->Db()->Table(QStringLiteral("cv_sales"))->setTblError(QStringLiteral("bad SQL"));
        f->Db()->Table(QStringLiteral("lnk_items"))->setTblError(QStringLiteral("unreachable"));
        QVERIFY(f->App()->Project()->AddRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
        // Answers are used in the order the questions come, so these three lines have to match the
        // order of the texts compared below. The No in the middle shows that the command goes on
        // to the next object instead of stopping.
        Env.Dialogs.Answer(mrYes);   // customers
        Env.Dialogs.Answer(mrNo);    // cv_sales
        Env.Dialogs.Answer(mrYes);   // lnk_items
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnDeleteInvalidObjects")));
        QCOMPARE(Env.Dialogs.Texts(), (QStringList{"Are you sure you want to delete 'customers'?",
                                                   "Are you sure you want to delete 'cv_sales'?",
                                                   "Are you sure you want to delete 'lnk_items'?"}));
        QVERIFY(!f->Db()->Table(QStringLiteral("customers")));
        QVERIFY(f->Db()->Table(QStringLiteral("cv_sales")));
        QVERIFY(!f->Db()->Table(QStringLiteral("lnk_items")));
        // Tables lose their nodes and rows too.
        QVERIFY(!NodeOf(*f, "Tables", "customers").isValid());
        QVERIFY(!f->Rows()->FindObjectRow(QStringLiteral("customers")));
        QVERIFY(!NodeOf(*f, "Linked Tables", "lnk_items").isValid());
        QVERIFY(!f->Rows()->FindObjectRow(QStringLiteral("lnk_items")));
        QVERIFY(NodeOf(*f, "Custom Views", "cv_sales").isValid());
        // The one relationship had customers as its master, so it went with that table.
        QCOMPARE(f->App()->Project()->RelationshipCount(), 0);
        QCOMPARE(f->Db()->Table(QStringLiteral("orders"))->TblOrder(), order);
    }

    void objectProperties()
    {
        auto f = Make();
        TMainForm &form = *f->Form;
        // "-" stands for "not filled in yet". An empty string found later therefore means that the
        // dialog was shown with an empty text, and not that no dialog came.
        QString sql = QStringLiteral("-"), error = QStringLiteral("-");
        // Waits as WhenShown does, but for the properties dialog, which is another class. It must
        // be called before the command, and again for each dialog.
        const auto capture = [&sql, &error] {
            auto tries = std::make_shared<int>(0);
            auto poll = std::make_shared<std::function<void()>>();
            *poll = [&sql, &error, tries, poll] {
                auto *p = qobject_cast<TfrmProperties *>(QApplication::activeModalWidget());
                if (!p) {
                    if (++*tries < 500)
                        QTimer::singleShot(0, *poll);
                    return;
                }
                // Copied before reject, since the dialog's texts are read here while it is certain
                // to exist.
                sql = p->SQL;
                error = p->Error;
                p->reject();
            };
            QTimer::singleShot(0, *poll);
        };
        // A view: its definition from the database, no error text.
        QVERIFY(Select(*f, NodeOf(*f, "Views", "v_orders")));
        capture();
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnProperties")));
        QVERIFY2(sql.contains(QStringLiteral("SELECT id, total FROM orders")), qPrintable(sql));
        QCOMPARE(error, QString());
        // A linked table: only its error text.
        f->Db()->Table(QStringLiteral("lnk_items"))->setTblError(QStringLiteral("unreachable"));
        // A definition is set on purpose. Without it, the empty SQL expected below would say
        // nothing about whether the dialog leaves the definition of a linked table out.
        f->Db()->Table(QStringLiteral("lnk_items"))->setTblViewSql(QStringLiteral("SELECT 1"));
        QVERIFY(Select(*f, NodeOf(*f, "Linked Tables", "lnk_items")));
        capture();
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnProperties")));
        QCOMPARE(sql, QString());
        QCOMPARE(error, QStringLiteral("unreachable"));
        // A field node: no dialog.
        QVERIFY(Select(*f, NodeOf(*f, "Tables", "orders", "name")));
        sql = QStringLiteral("-");
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnProperties")));
        QCOMPARE(sql, QStringLiteral("-"));
    }

    void copyTableSettings()
    {
        auto f = Make();
        TMainForm &form = *f->Form;
        f->Db()->Table(QStringLiteral("orders"))->setTblCaption(QStringLiteral("All orders"));
        QStringList failures;
        QStringList items;
        // One dialog goes through the three refusals in turn: nothing chosen, source without
        // target, then the same table on both sides. Each refused accept leaves it open for the
        // next step, and the last one succeeds.
        WhenShown([&failures, &items, this](TfrmSetting &F) {
            items = F.rSourceTable->Items;
            F.accept();
            Set(F, QStringLiteral("rSourceTable"), QStringLiteral("orders"));
            F.accept();
            Set(F, QStringLiteral("rTargetTable"), QStringLiteral("orders"));
            F.accept();
            failures = Env.Dialogs.Texts();
            Set(F, QStringLiteral("rTargetTable"), QStringLiteral("customers"));
            F.accept();
        });
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnCopyTableSettings")));
        QCOMPARE(failures, (QStringList{"Missing source table.", "Missing target table.",
                                        "Source table and target table should not be the same table."}));
        // The list starts with an empty entry, so that no table is chosen until the user picks
        // one.
        QCOMPARE(items.value(0), QString());
        QVERIFY(items.contains(QStringLiteral("page1")));   // custom files are offered
        QCOMPARE(f->Db()->Table(QStringLiteral("customers"))->TblCaption(), QStringLiteral("All orders"));
        // The caption has to reach the Tables grid too, not just the library, because the grid
        // shows the value from its own row.
        TGridRow *row = f->Rows()->FindObjectRow(QStringLiteral("customers"));
        QVERIFY(row);
        QCOMPARE(f->Rows()->Cell(row, f->Rows()->Col(colTableCaption)), QStringLiteral("All orders"));
    }

    void copyFieldSettings()
    {
        auto f = Make();
        TMainForm &form = *f->Form;
        KXPTable *orders = f->Db()->Table(QStringLiteral("orders"));
        orders->Fields()->Item(QStringLiteral("id"))->setFldCaption(QStringLiteral("Order number"));
        orders->Fields()->Item(QStringLiteral("name"))->setFldCaption(QStringLiteral("Order name"));
        QStringList items;
        WhenShown([&items](TfrmSetting &F) {
            items = F.rSourceTable->Items;
            // Both tables are set before the field rows are read, since those rows depend on the
            // choice of tables.
            Set(F, QStringLiteral("rSourceTable"), QStringLiteral("orders"));
            Set(F, QStringLiteral("rTargetTable"), QStringLiteral("customers"));
            // The target's fields, each offered its namesake; "name" left empty.
            QCOMPARE(F.Grid()->Text(QStringLiteral("id")), QStringLiteral("id"));
            // A target field without a source is left alone. orders.name has the caption "Order
            // name", but customers.name keeps its empty one, as the last check of this test shows.
            Set(F, QStringLiteral("name"), QString());
            F.accept();
        });
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnCopyFieldSettings")));
        QVERIFY(!items.contains(QStringLiteral("page1")));   // no custom files here
        KXPTable *customers = f->Db()->Table(QStringLiteral("customers"));
        QCOMPARE(customers->Fields()->Item(QStringLiteral("id"))->FldCaption(), QStringLiteral("Order number"));
        QCOMPARE(customers->Fields()->Item(QStringLiteral("name"))->FldCaption(), QString());
    }

    // Copying onto the object the window shows: the table settings, the tree's icon
    // and the Fields grid show the copied settings, not those from before.
    void copySettingsOntoTheShownObject()
    {
        auto f = Make();
        TMainForm &form = *f->Form;
        KXPTable *orders = f->Db()->Table(QStringLiteral("orders"));
        orders->setTblCaption(QStringLiteral("All orders"));
        // The flag is switched off on the source because customers starts with it on. The copied
        // value then differs visibly in the inspector and in the tree's icon.
        orders->setTblGen(false);
        orders->Fields()->Item(QStringLiteral("id"))->setFldCaption(QStringLiteral("Order number"));
        const QModelIndex customers = NodeOf(*f, "Tables", "customers");
        QVERIFY(Select(*f, customers));
        // Lets pending events run before the inspector is read, so that it shows the newly
        // selected table.
        QCoreApplication::processEvents();
        TTableInspector *inspector = form.TableInspector();
        QVERIFY(inspector);
        QCOMPARE(inspector->vgTable()->Text(QStringLiteral("vgrTableName")), QStringLiteral("customers"));
        QCOMPARE(inspector->vgTable()->Text(QStringLiteral("vgrTblGen")), QStringLiteral("True"));
        // The page is chosen here and checked again after the copy: refreshing the shown object
        // must not move the user to another page.
        form.PageControl1->setCurrentWidget(form.TabTable);

        WhenShown([](TfrmSetting &F) {
            Set(F, QStringLiteral("rSourceTable"), QStringLiteral("orders"));
            Set(F, QStringLiteral("rTargetTable"), QStringLiteral("customers"));
            F.accept();
        });
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnCopyTableSettings")));
        QCoreApplication::processEvents();
        // The same node must still be current after the copy. State image 2 in the next check is
        // the box switched off, matching the flag copied from orders.
        QCOMPARE(form.TreeView1->currentIndex(), customers);
        QCOMPARE(customers.data(DbTree::StateImageRole).toInt(), 2);
        QCOMPARE(inspector->vgTable()->Text(QStringLiteral("vgrTblGen")), QStringLiteral("False"));
        QCOMPARE(inspector->vgTable()->Text(QStringLiteral("vgrTblCaption")), QStringLiteral("All orders"));
        QCOMPARE(form.PageControl1->currentWidget(), form.TabTable);

        form.PageControl1->setCurrentWidget(form.TabFields);
        TFieldsGridModel *fields = form.Designer()->Fields()->Model();
        // The caption cell is empty before the fields are copied, so the text found at the end can
        // only come from the copy.
        QCOMPARE(fields->Cell(fields->FindFieldRow(QStringLiteral("id")), fields->Col(colCaption)), QString());
        WhenShown([](TfrmSetting &F) {
            Set(F, QStringLiteral("rSourceTable"), QStringLiteral("orders"));
            Set(F, QStringLiteral("rTargetTable"), QStringLiteral("customers"));
            F.accept();
        });
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnCopyFieldSettings")));
        QCoreApplication::processEvents();
        QCOMPARE(f->Db()->Table(QStringLiteral("customers"))->Fields()->Item(QStringLiteral("id"))->FldCaption(),
                 QStringLiteral("Order number"));
        QCOMPARE(fields->Cell(fields->FindFieldRow(QStringLiteral("id")), fields->Col(colCaption)), QStringLiteral("Order number"));
    }

    // A case-sensitive database (MariaDB on Linux, PostgreSQL) may hold "Orders" beside
    // "orders": each node has a generate box of its own, showing its own object's
    // flag, and a click on it flips that object and its own Tables-grid row only.
    void caseTwinsKeepTheirOwnGenerateBoxes()
    {
        auto f = Make();
        // The last argument is true for a name that differs from an existing one in case alone.
        // The result must be an object of its own, not the existing orders.
        KXPTable *twin = f->Db()->Tables()->Add(QStringLiteral("Orders"), KXPTableKind::Table, true);
        QVERIFY(twin);
        // orders has its flag on and the twin has it off, so the two boxes start out different and
        // a mix-up of the nodes shows at once.
        twin->setTblGen(false);
        twin->setTblLoaded(true);
        f->Form->DbTree()->BrowseData();
        QTreeView *tree = f->Form->TreeView1;
        const QModelIndex group = NodeOf(*f, DbTree::Tables);
        // Compares the node texts with ==, which respects case, and so tells "Orders" from
        // "orders". It returns an invalid index if the group has no such node.
        const auto exact = [&](const QString &Name) {
            for (int r = 0; r < tree->model()->rowCount(group); ++r)
                if (const QModelIndex i = tree->model()->index(r, 0, group); i.data().toString() == Name)
                    return i;
            return QModelIndex();
        };
        const QModelIndex lower = exact(QStringLiteral("orders")), upper = exact(QStringLiteral("Orders"));
        QVERIFY(lower.isValid() && upper.isValid() && lower != upper);
        // State image 1 is a generate box that is on, 2 one that is off.
        QCOMPARE(TObjectSelectionController::StateImage(lower), 1);
        QCOMPARE(TObjectSelectionController::StateImage(upper), 2);
        QCOMPARE(f->Form->DbTree()->FindObjectNode(twin, false), upper);

        TTablesGridModel *rows = f->Rows();
        const int gen = rows->Col(colGenerate);
        // Reads the Tables grid's cell by exact name. The text "(no row)" makes a missing row fail
        // the comparison with a clear message instead of looking like an empty cell.
        const auto generateCell = [&](const QString &Name) {
            for (const auto &c : rows->GroupRow(DbTree::Tables)->Children)
                if (c->Text(0) == Name)
                    return rows->Cell(c.get(), gen);
            return QStringLiteral("(no row)");
        };
        const auto clickBox = [&](const QModelIndex &Node) {
            // The click is a real mouse event in the viewport, so the node has to be scrolled into
            // view before its box has a position to hit.
            tree->scrollTo(Node);
            const QRect box = static_cast<TStateIconDelegate *>(tree->itemDelegate())->StateIconRect(tree, Node);
            QVERIFY(!box.isEmpty());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
        };
        // Turns the twin from off to on. orders must keep its own flag, which was on already.
        clickBox(upper);
        QVERIFY(twin->TblGen());
        QVERIFY(f->Db()->Table(QStringLiteral("orders"))->TblGen());
        // After a click just the remainder by 3 counts: 1 means on and 2 means off, so an image
        // number of 4 would pass as on here. The node that was not clicked is compared with its
        // exact number.
        QCOMPARE(TObjectSelectionController::StateImage(upper) % 3, 1);
        QCOMPARE(TObjectSelectionController::StateImage(lower), 1);
        QCOMPARE(generateCell(QStringLiteral("Orders")), QStringLiteral("True"));
        QCOMPARE(generateCell(QStringLiteral("orders")), QStringLiteral("True"));
        // Now the other way round: orders goes from on to off and the twin stays on. Together the
        // two clicks show that neither box reaches the other object.
        clickBox(lower);
        QVERIFY(!f->Db()->Table(QStringLiteral("orders"))->TblGen());
        QVERIFY(twin->TblGen());
        QCOMPARE(TObjectSelectionController::StateImage(lower) % 3, 2);
        QCOMPARE(TObjectSelectionController::StateImage(upper) % 3, 1);
        QCOMPARE(generateCell(QStringLiteral("orders")), QStringLiteral("False"));
        QCOMPARE(generateCell(QStringLiteral("Orders")), QStringLiteral("True"));

        // The Tables grid's row of the twin leads to the twin's node.
        TGridRow *twinRow = rows->FindObjectRow(QStringLiteral("Orders"), DbTree::Tables);
        QVERIFY(twinRow);
        QCOMPARE(twinRow->Text(0), QStringLiteral("Orders"));
        f->Form->Designer()->Tables()->ShowTableGrid();
        // Focusing a row selects the object's node in the tree. A lookup that ignored case could
        // end at the node of orders instead.
        f->Form->Designer()->Tables()->Grid()->FocusRow(twinRow);
        QCOMPARE(tree->currentIndex(), upper);
    }

    // Fields whose names differ in letter case only ("Name" beside "name" of a
    // case-sensitive database): focusing one's row in the fields grid selects its own
    // node in the tree, and a click on its node focuses its own row.
    void caseTwinFieldsKeepTheirOwnNodes()
    {
        auto f = Make();
        KXPField *twin = f->Db()->Table(QStringLiteral("orders"))->Fields()->Add(QStringLiteral("Name"), true);
        QVERIFY(twin);
        twin->setFldType(202);
        f->Form->DbTree()->BrowseData();
        QTreeView *tree = f->Form->TreeView1;
        const QModelIndex orders = NodeOf(*f, DbTree::Tables, QStringLiteral("orders"));
        QVERIFY(Select(*f, orders));
        // The call does more than check: NodeOf has the object's field nodes made on the way, and
        // the exact search below needs them under orders.
        QVERIFY(NodeOf(*f, DbTree::Tables, QStringLiteral("orders"), QStringLiteral("name")).isValid());
        const auto exact = [&](const QString &Name) {
            for (int r = 0; r < tree->model()->rowCount(orders); ++r)
                if (const QModelIndex i = tree->model()->index(r, 0, orders); i.data().toString() == Name)
                    return i;
            return QModelIndex();
        };
        const QModelIndex lower = exact(QStringLiteral("name")), upper = exact(QStringLiteral("Name"));
        QVERIFY(lower.isValid() && upper.isValid() && lower != upper);
        TFieldsGridController *fields = f->Form->Designer()->Fields();
        TGridRow *upperRow = nullptr, *lowerRow = nullptr;
        // The rows are found by their exact text in a loop over the top rows, so the two fields
        // that differ in case are certain to be told apart.
        for (int i = 0; i < fields->Model()->TopRowCount(); ++i) {
            TGridRow *r = fields->Model()->TopRow(i);
            if (r->Text(0) == QLatin1String("Name"))
                upperRow = r;
            else if (r->Text(0) == QLatin1String("name"))
                lowerRow = r;
        }
        QVERIFY(upperRow && lowerRow);
        // First from grid to tree, for both fields. Then, from the Select below on, from tree to
        // grid, where the library's current field has to be the twin as well.
        fields->Grid()->FocusRow(upperRow);
        QCOMPARE(tree->currentIndex(), upper);
        fields->Grid()->FocusRow(lowerRow);
        QCOMPARE(tree->currentIndex(), lower);
        QVERIFY(Select(*f, upper));
        QCOMPARE(fields->Grid()->FocusedRow(), upperRow);
        QCOMPARE(f->Db()->Table(QStringLiteral("orders"))->Fields()->Current(), twin);
    }

    // Rows dragged with the mouse in the tables grid, and rows dropped in the fields
    // grid: the tree keeps the dragged object, or field, as its current and selected
    // node, so the Edit commands act on what the grids show.
    void droppedRowStaysSelectedInTheTree()
    {
        auto f = Make();
        TMainForm &form = *f->Form;
        // Three custom views, each with an order number of its own, as the command adds them.
        KXPTables *objects = f->Db()->Tables();
        // NextOrder is asked again for each view, so cv_sales, cv_b and cv_c get separate numbers
        // and their order in the group is defined before anything is dragged.
        objects->Item(QStringLiteral("cv_sales"))->setTblOrder(objects->NextOrder());
        for (const char *name : {"cv_b", "cv_c"}) {
            KXPTable *cv = objects->Add(QLatin1String(name), KXPTableKind::CustomView);
            cv->setTblCustomViewSql(QStringLiteral("SELECT * FROM customers"));
            cv->setTblOrder(objects->NextOrder());
        }
        form.DbTree()->BrowseData();
        QVERIFY(Select(*f, NodeOf(*f, "Custom Views")));
        TBandedGrid *grid = form.Designer()->Tables()->Grid();
        QTRY_VERIFY(grid->isVisible());
        TTablesGridModel *rows = f->Rows();
        // A reference to the group's own list, so that after the drop children.at(1) shows the new
        // order. The two names below are copied as text for the opposite reason: they must not
        // change with the positions.
        const auto &children = rows->GroupRow(ObjectGroups::CustomViews)->Children;
        QCOMPARE(children.size(), size_t(3));
        // The last one dropped on the middle one goes before it.
        const QString middle = children.at(1)->Text(0), dragged = children.back()->Text(0);
        const int nameCol = rows->Col(colTableName);
        // The name column may be drawn by a separate view for frozen columns. The mouse events
        // have to go to the viewport that really shows the cell, so that view is used when it is
        // visible.
        QTreeView *view = grid->FrozenView() && grid->FrozenView()->isVisible() ? grid->FrozenView() : static_cast<QTreeView *>(grid);
        QWidget *vp = view->viewport();
        const QModelIndex fromCell = rows->IndexOf(rows->FindObjectRow(dragged), nameCol);
        view->scrollTo(fromCell);
        const QRect from = view->visualRect(fromCell);
        const QRect to = view->visualRect(rows->IndexOf(rows->FindObjectRow(middle), nameCol));
        QVERIFY(from.isValid() && to.isValid());
        // A plain click first makes the view current in the tree. The drag then starts from a
        // known state, and the checks after it show that this state was kept.
        QTest::mouseClick(vp, Qt::LeftButton, {}, from.center());
        QCOMPARE(form.TreeView1->currentIndex(), NodeOf(*f, "Custom Views", dragged));
        QTest::mousePress(vp, Qt::LeftButton, {}, from.center());
        // Built by hand to state exactly what a drag is: no button changes during the move, but
        // the left one is held down.
        QMouseEvent move(QEvent::MouseMove, QPointF(to.center()), vp->mapToGlobal(QPointF(to.center())), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to.center());
        QCOMPARE(children.at(1)->Text(0), dragged);
        const QModelIndex node = NodeOf(*f, "Custom Views", dragged);
        // The dragged view was last, at position 2, and was dropped on position 1. It now stands
        // at 1 in the grid and in the tree, and the former middle one has moved down.
        QCOMPARE(node.row(), 1);
        QCOMPARE(form.StatusText(1), dragged);
        QCOMPARE(form.TreeView1->currentIndex(), node);
        // The current node and the selection are separate things in Qt. Both must be this one
        // node, or the tree would highlight one object while the commands act on another.
        QCOMPARE(form.TreeView1->selectionModel()->selectedRows(), QModelIndexList{node});
        // Delete asks about the dragged object (No keeps it).
        Env.Dialogs.Answer(mrNo);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnDeleteCustomView")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Are you sure you want to delete '") + dragged + QStringLiteral("'?")});
        QVERIFY(f->Db()->Table(dragged));

        // The fields grid: the dropped field stays the tree's node.
        TFieldsGridController *fields = form.Designer()->Fields();
        fields->LoadFieldGrid(QStringLiteral("orders"), true);
        QVERIFY(Select(*f, NodeOf(*f, "Tables", "orders")));
        TBandedGrid *fieldGrid = fields->Grid();
        fieldGrid->SetFocusedColumn(fields->Model()->Col(colFieldName));
        fieldGrid->FocusRow(fields->Model()->FindFieldRow(QStringLiteral("id")), true);
        // The drag is played by calling its steps in order: begin, which has to accept the focused
        // row, then drop, then end.
        QVERIFY(fields->tlFieldsBeginDragNode());
        TBandedGrid::TDropTarget background;
        // A drop on the empty area below the rows moves the field to the end, so "id", the first
        // field of orders, has to become the last node under its table.
        background.Hit = TBandedGrid::THit::Background;
        fields->tlFieldsDragDrop(background);
        fields->tlFieldsEndDrag();
        const QModelIndex id = NodeOf(*f, "Tables", "orders", "id");
        QCOMPARE(id.row(), form.TreeView1->model()->rowCount(id.parent()) - 1);
        QCOMPARE(form.TreeView1->currentIndex(), id);
        QCOMPARE(form.TreeView1->selectionModel()->selectedRows(), QModelIndexList{id});
    }

    void sortTables()
    {
        auto f = Make();
        TMainForm &form = *f->Form;
        // The names are taken in display order, so comparing this list later tells whether the
        // order was touched.
        const QStringList before = f->Db()->Tables()->Names();
        // Esc (no answer) and No leave the order.
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnSortTables")));
        Env.Dialogs.Answer(mrNo);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnSortTables")));
        QCOMPARE(f->Db()->Tables()->Names(), before);
        // Both attempts asked, although neither changed anything: one without an answer, one
        // answered No.
        QCOMPARE(Env.Dialogs.Messages.size(), 2);
        QCOMPARE(Env.Dialogs.Messages.first().Text,
                 QStringLiteral("Are you sure you want to sort the tables alphabetically? Existing display order of tables will be lost.\r\n"
                                "Fields and menu items will NOT be affected. This action cannot be undone."));

        Env.Dialogs.Answer(mrYes);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnSortTables")));
        // One sequence over every kind.
        const QStringList sorted{"customers", "cv_sales", "lnk_items", "orders", "page1", "sales_report", "v_orders"};
        QCOMPARE(f->Db()->Tables()->Names(), sorted);
        for (int i = 0; i < sorted.size(); ++i)
            QCOMPARE(f->Db()->Table(sorted.at(i))->TblOrder(), i + 1);
        // The tree is rebuilt and its root selected.
        QCOMPARE(form.TreeView1->currentIndex(), NodeOf(*f, QString()));
        // The new tree has to contain the objects that exist in the project alone as well, here
        // the linked table.
        QVERIFY(NodeOf(*f, "Linked Tables", "lnk_items").isValid());
    }

    void picture()
    {
        auto f = Make();
        QVERIFY(Select(*f, NodeOf(*f, "Custom Views", "cv_sales")));
        // Called before popup() so that the picture shows the commands enabled for cv_sales.
        f->Form->TreeViewPopupMenuPopup();
        f->Form->TreeViewPopupMenu->popup(f->Form->TreeView1->mapToGlobal(QPoint(40, 40)));
        QVERIFY(f->Form->TreeViewPopupMenu->grab().save(Env.Dir.filePath(QStringLiteral("popup.png"))));
        f->Form->TreeViewPopupMenu->hide();
        // The custom-file dialog as the command shows it.
        QString grabbed;
        // Act takes its picture and leaves the dialog open. WhenShown then cancels it, so no
        // custom file is added.
        WhenShown([&grabbed, this](TfrmSetting &F) {
            grabbed = Env.Dir.filePath(QStringLiteral("file.png"));
            QVERIFY(F.grab().save(grabbed));
        });
        QVERIFY(f->Form->RunCommand(QStringLiteral("dxBarBtnAddFile")));
        // grabbed is filled inside the dialog's callback, so an empty text here means that the
        // dialog never appeared.
        QVERIFY(!grabbed.isEmpty());
        // The pictures are copied to this folder if the variable is set. Without it they remain in
        // the test's own folder and the test just checks that they can be made.
        const QString out = qEnvironmentVariable("VBX_PICTURE_DIR");
        if (!out.isEmpty()) {
            QFile::copy(Env.Dir.filePath(QStringLiteral("popup.png")), out + QStringLiteral("/objects_popup.png"));
            QFile::copy(grabbed, out + QStringLiteral("/objects_file.png"));
        }
    }
};

// Supplies the program's entry point for this class. The .moc include after it is needed because a
// class with Q_OBJECT is declared in a .cpp file and not in a header.
VBX_TEST_MAIN(TestObjectsUi)
#include "tst_objects_ui.moc"
