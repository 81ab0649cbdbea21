// The view commands of the object tree on a SQLite project: Add Custom View (with
// the question that suggests a database view), Edit Custom View with a rename and
// a statement the database refuses (error image, report sources following),
// Create View, Alter View (a failing statement keeps the old view and comes back
// in the builder as typed) and Convert Custom View to View.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "app/ShellRules.h"
#include "core/ShowAgain.h"
#include "core/ViewStatements.h"
#include "database/QueryBuilderForm.h"
#include "designer/TableInspector.h"
#include "widgets/PropertyGrid.h"
#include "widgets/CodeEditor.h"
#include "widgets/ImageList.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <functional>

class TestViewsUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    QStringList Seen;   // caption of each query builder answered

    QStringList Shown;  // statement each query builder opened with

    // Answers the next query builder shown: Name (when given) and SQL (when given),
    // then OK (Cancel when Cancel); a dialog that refuses to close is cancelled.
    // Then is called as it is answered, so it may answer the one that comes next.
    void AnswerBuilder(const QString &Name, const QString &Sql, bool Cancel = false, std::function<void()> Then = {},
                       int Tries = 200)
    {
        QTimer::singleShot(Tries < 200 ? 10 : 0, this, [this, Name, Sql, Cancel, Then, Tries] {
            auto *form = qobject_cast<TfrmQueryBuilder *>(QApplication::activeModalWidget());
            if (!form || !form->isVisible() || form->property("answered").toBool()) {
                if (Tries > 0)
                    AnswerBuilder(Name, Sql, Cancel, Then, Tries - 1);
                return;
            }
            form->setProperty("answered", true);
            Seen << form->windowTitle();
            Shown << form->mmSQL->text();
            if (!Name.isNull())
                form->edName->setText(Name);
            if (!Sql.isNull())
                form->mmSQL->setText(Sql);
            if (Then)
                Then();
            if (!Cancel)
                form->btnOK->click();
            if (form->isVisible())
                form->reject();
        });
    }

    QModelIndex SelectNode(TMainForm &Form, const QString &Group, const QString &Name)
    {
        QStandardItem *item = Form.DbTree()->Model()->ObjectItem(Group, Name);
        if (!item)
            return {};
        Form.TreeView1->setCurrentIndex(item->index());
        return item->index();
    }

private slots:
    void viewCommands()
    {
        Env.ResetSettings();
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
        const QString file = Env.Dir.filePath(QStringLiteral("views.db"));
        TAppContext ctx;
        TMainForm form(&ctx);
        QString error;
        QVERIFY2(ShowConnectedToSqlite(ctx, form, Env.Dir.path(), QStringLiteral("views"), file,
                                       {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20), price INTEGER)"),
                                        QStringLiteral("INSERT INTO items VALUES (1, 'one', 10)")},
                                       error),
                 qPrintable(error));
        for (const char *c : {"dxBarBtnAddView", "dxBarBtnAlterView", "dxBarBtnAddCustomView", "dxBarBtnEditCustomView",
                              "dxBarBtnConvertCustomView"}) {
            QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QLatin1String(c)));
            QVERIFY(form.IsCommandAvailable(QLatin1String(c)));
        }
        KXP &lib = *ctx.GeneratorApp;

        // Add Custom View: the question comes first; No opens the builder, the
        // show-again box silences it.
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrNo, true);
        AnswerBuilder(QString(), QStringLiteral("SELECT id, name FROM items"));
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddCustomView")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{ShowAgainText(42)});
        QCOMPARE(Seen.last(), QStringLiteral("Custom View - CustomView1"));
        KXPTable *cv = lib.Database()->Table(QStringLiteral("CustomView1"));
        QVERIFY(cv);
        QCOMPARE(cv->Fields()->Count(), 2);
        QStandardItem *node = form.DbTree()->Model()->ObjectItem(DbTree::CustomViews, QStringLiteral("CustomView1"));
        QVERIFY(node);
        QCOMPARE(node->data(DbTree::ImageRole).toInt(), Images::CustomView);
        QCOMPARE(form.TreeView1->currentIndex(), node->index());
        QVERIFY(!ctx.ShowAgainFlags.Flag(42));

        // A report on it follows a rename; a statement the database refuses gives the error image.
        QVERIFY(lib.AddReport(QStringLiteral("rep"), QStringLiteral("CustomView1")));
        form.DbTree()->AddTableNode(lib.Database()->Table(QStringLiteral("rep")));
        // So does a lookup drawing its options from it, and the user table.
        KXPField *lookup = lib.Database()->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("name"));
        lookup->setFldTagSource(QStringLiteral("Table"));
        lookup->setFldTagLnkTable(QStringLiteral("CustomView1"));
        lookup->setFldTagLnkField(QStringLiteral("id"));
        lib.Project()->setUserTable(QStringLiteral("CustomView1"));
        QVERIFY(SelectNode(form, DbTree::CustomViews, QStringLiteral("CustomView1")).isValid());
        Env.Dialogs.Clear();
        AnswerBuilder(QStringLiteral("Priced"), QStringLiteral("SELECT id, nothing_here FROM items"));
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnEditCustomView")));
        QVERIFY(!lib.Database()->Table(QStringLiteral("CustomView1")));
        cv = lib.Database()->Table(QStringLiteral("Priced"));
        QVERIFY(cv);
        QCOMPARE(cv->TblCustomViewSql(), QStringLiteral("SELECT id, nothing_here FROM items"));
        QVERIFY(!cv->TblError().isEmpty());
        node = form.DbTree()->Model()->ObjectItem(DbTree::CustomViews, QStringLiteral("Priced"));
        QVERIFY(node);
        QCOMPARE(node->data(DbTree::ImageRole).toInt(), Images::CustomViewError);
        QVERIFY(ctx.ProjectObjects.Contains(QStringLiteral("Priced")));
        QVERIFY(!ctx.ProjectObjects.Contains(QStringLiteral("CustomView1")));
        QCOMPARE(lib.Database()->Table(QStringLiteral("rep"))->TblReportSourceTable(), QStringLiteral("Priced"));
        QCOMPARE(lookup->FldTagLnkTable(), QStringLiteral("Priced"));
        QCOMPARE(lookup->FldTagLnkField(), QStringLiteral("id"));
        QCOMPARE(lib.Project()->UserTable(), QStringLiteral("Priced"));
        lib.Project()->setUserTable(QString());

        // Converting a custom view with an error is refused with its error.
        Env.Dialogs.Clear();
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnConvertCustomView")));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Env.Dialogs.Texts().first().startsWith(QStringLiteral("The Custom View has error, please fix it first.")));

        // Fixed, it converts: a database view of that name takes its place and its report.
        QVERIFY(SelectNode(form, DbTree::CustomViews, QStringLiteral("Priced")).isValid());
        AnswerBuilder(QString(), QStringLiteral("SELECT id, price FROM items"));
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnEditCustomView")));
        QVERIFY(lib.Database()->Table(QStringLiteral("Priced"))->TblError().isEmpty());
        QCOMPARE(form.DbTree()->Model()->ObjectItem(DbTree::CustomViews, QStringLiteral("Priced"))->data(DbTree::ImageRole).toInt(),
                 Images::CustomView);
        QVERIFY(SelectNode(form, DbTree::CustomViews, QStringLiteral("Priced")).isValid());
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrOk);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnConvertCustomView")));
        QCOMPARE(Env.Dialogs.Texts(),
                 QStringList{QStringLiteral("Are you sure you want to convert Custom View 'Priced' to database view? This action "
                                            "cannot be undone.")});
        KXPTable *view = lib.Database()->Table(QStringLiteral("Priced"));
        QVERIFY(view);
        QCOMPARE(view->Kind(), KXPTableKind::View);
        QVERIFY(form.DbTree()->Model()->ObjectItem(DbTree::Views, QStringLiteral("Priced")));
        QCOMPARE(form.TreeView1->currentIndex().data().toString(), QStringLiteral("Priced"));
        QString shown, name = QStringLiteral("Priced");
        QVERIFY(DoView(lib, QStringLiteral("SHOW"), name, shown));
        QCOMPARE(shown, QStringLiteral("SELECT id, price FROM items"));

        // Alter View: a failing statement keeps the old view and its node, and the
        // builder opens again on the statement as typed; cancelled there, nothing
        // more happens.
        Env.Dialogs.Clear();
        Shown.clear();
        QVERIFY(SelectNode(form, DbTree::Views, QStringLiteral("Priced")).isValid());
        const QString failing = QStringLiteral("SELECT id, price FROM items WHERE");
        AnswerBuilder(QString(), failing, false, [this] { AnswerBuilder(QString(), QString(), true); });
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAlterView")));
        QCOMPARE(Seen.last(), QStringLiteral("View - Priced"));
        QCOMPARE(Shown, (QStringList{QStringLiteral("SELECT id, price FROM items"), failing}));
        // The database's error, then the builder's word that it shows the statement as text.
        QCOMPARE(Env.Dialogs.Messages.size(), 2);
        QVERIFY(Env.Dialogs.Texts().first().startsWith(QStringLiteral("Priced: ")));
        QVERIFY(DoView(lib, QStringLiteral("SHOW"), name, shown));
        QCOMPARE(shown, QStringLiteral("SELECT id, price FROM items"));
        // Mended there, the view takes it.
        Env.Dialogs.Clear();
        Shown.clear();
        QVERIFY(SelectNode(form, DbTree::Views, QStringLiteral("Priced")).isValid());
        AnswerBuilder(QString(), failing, false,
                      [this] { AnswerBuilder(QString(), QStringLiteral("SELECT id, price FROM items WHERE price > 1")); });
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAlterView")));
        QCOMPARE(Shown.size(), 2);
        QCOMPARE(Env.Dialogs.Messages.size(), 2);
        QVERIFY(DoView(lib, QStringLiteral("SHOW"), name, shown));
        QCOMPARE(shown, QStringLiteral("SELECT id, price FROM items WHERE price > 1"));
        // A good one changes the view and its fields.
        QVERIFY(SelectNode(form, DbTree::Views, QStringLiteral("Priced")).isValid());
        AnswerBuilder(QString(), QStringLiteral("SELECT id, name, price FROM items"));
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAlterView")));
        QCOMPARE(lib.Database()->Table(QStringLiteral("Priced"))->Fields()->Count(), 3);

        // Create View: a new view in the database and its node under "Views"; with
        // "Copy field settings" on (the builder's default) its field takes the source
        // field's settings.
        lib.Database()->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("name"))->setFldCaption(
            QStringLiteral("Item name"));
        AnswerBuilder(QString(), QStringLiteral("SELECT name FROM items"));
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddView")));
        QCOMPARE(Seen.last(), QStringLiteral("View - View1"));
        QVERIFY(lib.Database()->Table(QStringLiteral("View1")));
        QVERIFY(form.DbTree()->Model()->ObjectItem(DbTree::Views, QStringLiteral("View1")));
        QCOMPARE(lib.Database()->Table(QStringLiteral("View1"))->Fields()->Item(QStringLiteral("name"))->FldCaption(),
                 QStringLiteral("Item name"));

        // With the question silenced, Add Custom View goes straight to the builder.
        Env.Dialogs.Clear();
        AnswerBuilder(QString(), QStringLiteral("SELECT price FROM items"));
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddCustomView")));
        QVERIFY(Env.Dialogs.Texts().isEmpty());
        QVERIFY(lib.Database()->Table(QStringLiteral("CustomView1")));

        // A rename alone: the status bar and the table settings show the new name.
        QVERIFY(SelectNode(form, DbTree::CustomViews, QStringLiteral("CustomView1")).isValid());
        QTRY_COMPARE(form.StatusText(1), QStringLiteral("CustomView1"));
        AnswerBuilder(QStringLiteral("Prices"), QString());
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnEditCustomView")));
        QVERIFY(lib.Database()->Table(QStringLiteral("Prices")));
        QCOMPARE(form.TreeView1->currentIndex().data().toString(), QStringLiteral("Prices"));
        QCOMPARE(form.StatusText(1), QStringLiteral("Prices"));
        QCOMPARE(form.TableInspector()->vgTable()->Text(QStringLiteral("vgrTableName")), QStringLiteral("Prices"));
    }
};

VBX_TEST_MAIN(TestViewsUi)
#include "tst_views_ui.moc"
