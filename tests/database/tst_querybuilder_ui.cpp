// The visual query builder offscreen: boxes from the project's objects, joins from
// its relationships and from a field dragged onto a field, the columns grid
// writing alias, sort, grouping and criteria, the SQL page in step both ways, and
// a statement outside what the builder shows left on the SQL page as typed.
#include "testmain.h"
#include "core/AppContext.h"
#include "database/QueryBuilderForm.h"
#include "database/QueryBuilderView.h"
#include "genlib/KXP.h"
#include "genlib/OdbcApi.h"
#include "widgets/CodeEditor.h"
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHeaderView>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace SelectSql;

namespace {
TqbObject Object(const QString &Name, const QStringList &Fields, TqbType D = qbSQLite)
{
    TqbObject o;
    o.Name = Name;
    o.Ident = ProjectName(Name, D);
    for (const QString &f : Fields) {
        TqbField q;
        q.Name = f;
        q.Ident = ProjectName(f, D);
        q.PrimaryKey = f == QLatin1String("id");
        o.Fields << q;
    }
    return o;
}

TqbMetadata Shop(TqbType D = qbSQLite)
{
    TqbMetadata m;
    m.Objects << Object(QStringLiteral("customers"), {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("city")}, D)
              << Object(QStringLiteral("orders"), {QStringLiteral("id"), QStringLiteral("customer_id"), QStringLiteral("total")}, D)
              << Object(QStringLiteral("Order Lines"), {QStringLiteral("id"), QStringLiteral("order_id"), QStringLiteral("qty")}, D);
    m.Relations << TqbRelation{QStringLiteral("customers"), QStringLiteral("orders"), {QStringLiteral("id")}, {QStringLiteral("customer_id")}};
    return m;
}

// A builder on screen at a working size, on the shop's objects.
void ShowOnShop(TQueryBuilderView &B)
{
    B.resize(900, 600);
    B.show();
    B.SetDialect(qbSQLite);
    B.SetMetadata(Shop());
}
} // namespace

class TestQueryBuilderUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void builderWritesTheStatement()
    {
        TQueryBuilderView b;
        b.resize(900, 600);
        b.SetDialect(qbSQLite);
        b.SetMetadata(Shop());
        QCOMPARE(b.AddObject(QStringLiteral("customers")), 0);
        QCOMPARE(b.AddObject(QStringLiteral("orders")), 1);
        QCOMPARE(b.AddObject(QStringLiteral("Order Lines")), 2);
        QCOMPARE(b.AddObject(QStringLiteral("nothing")), -1);
        QCOMPARE(b.BoxCount(), 3);
        // The relationship joins orders; Order Lines has none until a field is dragged.
        QCOMPARE(b.LinkCount(), 1);
        b.LinkFields(2, QStringLiteral("order_id"), 1, QStringLiteral("id"));
        QCOMPARE(b.LinkCount(), 2);
        b.SetFieldChecked(0, QStringLiteral("name"), true);
        b.SetFieldChecked(1, QStringLiteral("total"), true);
        b.SetFieldChecked(2, QStringLiteral("qty"), true);
        QVERIFY(b.IsFieldChecked(1, QStringLiteral("total")));
        QCOMPARE(b.ColumnsGrid()->rowCount(), 3);
        b.SetGridText(0, TQueryBuilderView::gcAlias, QStringLiteral("customer"));
        b.SetGridText(0, TQueryBuilderView::gcGrouping, QStringLiteral("Group By"));
        b.SetGridText(1, TQueryBuilderView::gcGrouping, QStringLiteral("Sum"));
        b.SetGridText(2, TQueryBuilderView::gcGrouping, QStringLiteral("Max"));
        b.SetGridText(0, TQueryBuilderView::gcSort, QStringLiteral("Descending"));
        b.SetGridText(0, TQueryBuilderView::gcCriteria, QStringLiteral("LIKE 'A%'"));
        QVERIFY(b.ChangedByUser());
        const QString sql = b.SqlText();
        QCOMPARE(sql, QStringLiteral("SELECT customers.name AS customer, SUM(orders.total), MAX(\"Order Lines\".qty) FROM customers "
                                     "INNER JOIN orders ON customers.id = orders.customer_id INNER JOIN \"Order Lines\" ON "
                                     "orders.id = \"Order Lines\".order_id WHERE customers.name LIKE 'A%' GROUP BY customers.name "
                                     "ORDER BY customers.name DESC"));

        // Read back, the grid shows the same and the writer gives the same text.
        TSelect parsed;
        TParserError error;
        QVERIFY2(Parse(sql, qbSQLite, parsed, error), qPrintable(error.ErrMsg));
        TQueryBuilderView again;
        again.SetDialect(qbSQLite);
        again.SetMetadata(Shop());
        again.SetSelect(parsed);
        QVERIFY(!again.ChangedByUser());
        QCOMPARE(again.BoxCount(), 3);
        QCOMPARE(again.LinkCount(), 2);
        QCOMPARE(again.GridText(0, TQueryBuilderView::gcCriteria), QStringLiteral("LIKE 'A%'"));
        QCOMPARE(again.GridText(0, TQueryBuilderView::gcSort), QStringLiteral("Descending"));
        QCOMPARE(again.GridText(0, TQueryBuilderView::gcGrouping), QStringLiteral("Group By"));
        QCOMPARE(again.GridText(1, TQueryBuilderView::gcGrouping), QStringLiteral("Sum"));
        QCOMPARE(again.SqlText(), sql);

        // A link's menu makes the join an outer one.
        again.SetJoinKind(2, TJoin::Left);
        QVERIFY(again.SqlText().contains(QStringLiteral(" LEFT OUTER JOIN \"Order Lines\" ON ")));
        QVERIFY(again.ChangedByUser());

        // Removing the middle table drops its columns and the join that named it.
        again.RemoveObject(1);
        QCOMPARE(again.BoxCount(), 2);
        QCOMPARE(again.Select().Columns.size(), 2);
        QCOMPARE(again.Select().Joins.first().On, QStringLiteral("1 = 1"));

        // A look at it.
        b.show();
        QCoreApplication::processEvents();
        const QString shots = qEnvironmentVariable("VBX_SCREENSHOT_DIR");
        // Three boxes side by side, none on another.
        QSet<qreal> lefts;
        for (QGraphicsItem *i : b.Scene()->items())
            if (i->type() == QGraphicsItem::UserType)
                lefts.insert(i->scenePos().x());
        QCOMPARE(lefts.size(), 3);
        if (!shots.isEmpty())
            QVERIFY(b.grab().save(shots + QStringLiteral("/querybuilder.png")));
    }

    // PostgreSQL and Oracle: every name in quotes, as the database spells it
    // (a lower-case name on Oracle stays lower case).
    void postgresAndOracleNamesAreQuoted_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::newRow("postgresql") << int(qbPostgreSQL);
        QTest::newRow("oracle") << int(qbOracle);
    }
    void postgresAndOracleNamesAreQuoted()
    {
        QFETCH(int, dialect);
        const TqbType d = TqbType(dialect);
        TQueryBuilderView b;
        b.SetDialect(d);
        TqbMetadata m;
        m.Objects << Object(QStringLiteral("Orders"), {QStringLiteral("Id"), QStringLiteral("total")}, d)
                  << Object(QStringLiteral("lines"), {QStringLiteral("qty")}, d);
        b.SetMetadata(m);
        b.AddObject(QStringLiteral("Orders"));
        b.SetFieldChecked(0, QStringLiteral("Id"), true);
        b.SetFieldChecked(0, QStringLiteral("total"), true);
        QCOMPARE(b.SqlText(), QStringLiteral("SELECT \"Orders\".\"Id\", \"Orders\".\"total\" FROM \"Orders\""));
        b.SetFieldChecked(0, QStringLiteral("Id"), false);
        QCOMPARE(b.SqlText(), QStringLiteral("SELECT \"Orders\".\"total\" FROM \"Orders\""));
        TQueryBuilderView lower;
        lower.SetDialect(d);
        lower.SetMetadata(m);
        lower.AddObject(QStringLiteral("lines"));
        lower.SetFieldChecked(0, QStringLiteral("qty"), true);
        QCOMPARE(lower.SqlText(), QStringLiteral("SELECT \"lines\".\"qty\" FROM \"lines\""));
    }

    // Run SQL that is not a SELECT: the engines of the data-access module
    // report it at length, the others (here SQLite through ODBC) briefly.
    void executedMessage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("sqlite") << "SQLITE" << "SQL has been executed successfully.";
        QTest::newRow("odbc") << "CONNECTIONSTRING" << "SQL executed.";
    }
    void executedMessage()
    {
        QFETCH(QString, type);
        QFETCH(QString, message);
        if (type == QLatin1String("CONNECTIONSTRING") && !OdbcAvailable())
            QSKIP("unixODBC is not installed");
        const QString file = Env.Dir.filePath(type + QStringLiteral(".db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("qbexec"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("qbexec"));
        TKXPConnection c;
        c.Type = type;
        if (type == QLatin1String("SQLITE"))
            c.PhysicalPath = file;
        else
            c.ConnectionString = QStringLiteral("DRIVER=SQLite3;DATABASE=") + file;
        TAppContext ctx;
        ctx.GeneratorApp = std::make_unique<KXP>();
        QVERIFY(ctx.GeneratorApp->NewProject(QStringLiteral("exec")));
        QVERIFY2(ctx.GeneratorApp->Connect(c), qPrintable(ctx.GeneratorApp->LastError));
        TfrmQueryBuilder form(ctx);
        form.SetQBMode(qbSQLEditor);
        form.show();
        QCoreApplication::processEvents();
        Env.Dialogs.Clear();
        form.pcMain->setCurrentWidget(form.tsSQL);
        form.mmSQL->setText(QStringLiteral("INSERT INTO items (id) VALUES (7)"));
        form.ExecuteSQL();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{message});
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtInformation);
        form.reject();
    }

    // A SELECT run from the SQL page and then from the builder shows its rows on
    // the result page, every column under its own name, each name whole in its header.
    void resultGridNamesEveryColumn()
    {
        const QString file = Env.Dir.filePath(QStringLiteral("result.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("qbresult"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, city TEXT)")));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO customers VALUES (1, 'Ann', 'Bern'), (2, 'Bob', 'Chur')")));
            // More rows than the grid reads at once.
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                                                      "INSERT INTO customers SELECT i, 'Customer ' || i, 'Bern' FROM n")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("qbresult"));
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        c.PhysicalPath = file;
        TAppContext ctx;
        ctx.GeneratorApp = std::make_unique<KXP>();
        QVERIFY(ctx.GeneratorApp->NewProject(QStringLiteral("result")));
        QVERIFY2(ctx.GeneratorApp->Connect(c), qPrintable(ctx.GeneratorApp->LastError));
        QVERIFY2(ctx.GeneratorApp->LoadTable(QStringLiteral("customers")), qPrintable(ctx.GeneratorApp->LastError));
        TfrmQueryBuilder form(ctx);
        form.SetQBMode(qbSQLEditor);
        form.SetQBType(qbSQLite);
        form.show();
        QCoreApplication::processEvents();
        Env.Dialogs.Clear();
        form.pcMain->setCurrentWidget(form.tsSQL);
        form.mmSQL->setText(QStringLiteral("SELECT id, name, city FROM customers ORDER BY id"));
        form.ExecuteSQL();
        QCoreApplication::processEvents();
        form.pcMain->setCurrentWidget(form.tsBuilder);
        QCOMPARE(form.FQueryBuilder->BoxCount(), 1);
        form.FQueryBuilder->SetFieldChecked(0, QStringLiteral("name"), false);
        form.FQueryBuilder->SetFieldChecked(0, QStringLiteral("name"), true);
        form.ExecuteSQL();
        QCoreApplication::processEvents();
        QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QCOMPARE(form.pcMain->currentWidget(), form.tsResult);
        QTableView *grid = form.DBGrid;
        const QStringList names{QStringLiteral("id"), QStringLiteral("city"), QStringLiteral("name")};
        QCOMPARE(grid->model()->columnCount(), int(names.size()));
        QHeaderView *header = grid->horizontalHeader();
        QVERIFY(header->isVisible());
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(grid->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(), names.at(i));
            QVERIFY2(!header->isSectionHidden(i), qPrintable(names.at(i)));
            // Wide enough for the name, and inside the visible part of the header.
            QVERIFY2(header->sectionSize(i) >= header->fontMetrics().horizontalAdvance(names.at(i)),
                     qPrintable(QStringLiteral("%1: %2").arg(names.at(i)).arg(header->sectionSize(i))));
            QVERIFY2(header->sectionViewportPosition(i) + header->sectionSize(i) <= header->viewport()->width(), qPrintable(names.at(i)));
        }
        const QString shots = qEnvironmentVariable("VBX_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            QVERIFY(form.grab().save(shots + QStringLiteral("/queryresult.png")));
        form.reject();
    }

    void pagesStayInStep()
    {
        TAppContext ctx;
        TfrmQueryBuilder form(ctx);
        form.SetQBMode(qbCustomView);
        form.SetQBType(qbSQLite);
        form.SetName(QStringLiteral("cv"));
        // A statement inside the subset opens on the builder, the user's text kept.
        const QString typed = QStringLiteral("select name\nfrom customers   where city = 'Bern'");
        form.SetSQL(typed);
        form.show();
        QCoreApplication::processEvents();
        QCOMPARE(form.pcMain->currentWidget(), form.tsBuilder);
        QCOMPARE(form.mmSQL->text(), typed);
        // At the form's own size the diagram has the larger part of the page, the
        // columns grid the smaller.
        QVERIFY2(form.FQueryBuilder->DiagramView()->height() > 2 * form.FQueryBuilder->ColumnsGrid()->height(),
                 qPrintable(QStringLiteral("%1 %2").arg(form.FQueryBuilder->DiagramView()->height())
                                .arg(form.FQueryBuilder->ColumnsGrid()->height())));
        form.pcMain->setCurrentWidget(form.tsSQL);
        QCOMPARE(form.mmSQL->text(), typed);
        // Stored on one line with single blanks; the string keeps its own.
        QCOMPARE(form.GetNormalizedSQL(), QStringLiteral("select name from customers where city = 'Bern'"));

        // Edited on the SQL page, the builder follows when the page changes.
        form.mmSQL->setText(QStringLiteral("SELECT name, city FROM customers"));
        form.mmSQL->setModified(true);
        form.pcMain->setCurrentWidget(form.tsBuilder);
        QCOMPARE(form.pcMain->currentWidget(), form.tsBuilder);
        QCOMPARE(form.FQueryBuilder->Select().Columns.size(), 2);
        // A change in the builder reaches the editor.
        form.FQueryBuilder->SetFieldChecked(0, QStringLiteral("city"), false);
        QCOMPARE(form.mmSQL->text(), QStringLiteral("SELECT name FROM customers"));

        // Outside the subset: the warning, the SQL page, the text untouched.
        Env.Dialogs.Clear();
        form.pcMain->setCurrentWidget(form.tsSQL);
        const QString outside = QStringLiteral("SELECT name FROM customers UNION SELECT name FROM orders");
        form.mmSQL->setText(outside);
        form.mmSQL->setModified(true);
        form.pcMain->setCurrentWidget(form.tsBuilder);
        QCOMPARE(form.pcMain->currentWidget(), form.tsSQL);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Env.Dialogs.Texts().first().startsWith(QStringLiteral("The SQL cannot be parsed and displayed visually by query builder.")));
        QCOMPARE(form.mmSQL->text(), outside);
        QCOMPARE(form.GetNormalizedSQL(), outside);
        form.reject();

        // Opened on such a statement: the SQL page and the warning.
        Env.Dialogs.Clear();
        TfrmQueryBuilder second(ctx);
        second.SetQBMode(qbView);
        second.SetSQL(outside);
        second.show();
        QCoreApplication::processEvents();
        QCOMPARE(second.pcMain->currentWidget(), second.tsSQL);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(second.mmSQL->text(), outside);
        second.reject();
    }

    void loadAndSave()
    {
        TAppContext ctx;
        TfrmQueryBuilder form(ctx);
        form.SetQBMode(qbCustomView);
        form.SetQBType(qbSQLite);
        form.show();
        QCoreApplication::processEvents();
        // Saved from the builder: the builder's statement goes to the file.
        form.pcMain->setCurrentWidget(form.tsSQL);
        form.mmSQL->setText(QStringLiteral("SELECT a, b FROM t"));
        form.mmSQL->setModified(true);
        form.pcMain->setCurrentWidget(form.tsBuilder);
        form.FQueryBuilder->SetFieldChecked(0, QStringLiteral("b"), false);
        const QString file = Env.Dir.filePath(QStringLiteral("saved.sql"));
        Env.Dialogs.FileAnswers << file;
        form.SaveSQLAs();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("SELECT a FROM t"));
        f.close();
        // Loaded: the file's text in the editor and in the builder.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("SELECT x\nFROM y -- note\n");
        f.close();
        Env.Dialogs.FileAnswers << file;
        form.LoadSQL();
        QCOMPARE(form.mmSQL->text(), QStringLiteral("SELECT x\nFROM y -- note\n"));
        QCOMPARE(form.GetNormalizedSQL(), QStringLiteral("SELECT x FROM y /* note */"));
        // A file with a byte-order mark, UTF-8 or UTF-16 as SQL Server's tools save
        // scripts: the text without the mark, shown in the builder.
        const QString typed = QStringLiteral("SELECT Straße FROM y WHERE z = 'ä'\n");
        QByteArray utf16("\xFF\xFE");
        for (const QChar c : typed)
            utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        for (const QByteArray &bytes : {QByteArray("\xEF\xBB\xBF") + typed.toUtf8(), utf16}) {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            form.FQueryBuilder->Clear();
            Env.Dialogs.FileAnswers << file;
            form.LoadSQL();
            QCOMPARE(form.mmSQL->text(), typed);
            QVERIFY(!form.FQueryBuilder->IsEmpty());
        }
        form.reject();
    }

    // A file the builder cannot show, loaded over a statement built there, is
    // kept: the builder's earlier statement never replaces it, not on leaving the
    // page, not on OK, not when saved again.
    void loadedTextOutsideTheBuilderIsKept()
    {
        TAppContext ctx;
        TfrmQueryBuilder form(ctx);
        form.SetQBMode(qbCustomView);
        form.SetQBType(qbSQLite);
        form.SetName(QStringLiteral("cv"));
        form.SetEditMode(true);
        form.SetSQL(QStringLiteral("SELECT a, b FROM t"));
        form.show();
        QCoreApplication::processEvents();
        QCOMPARE(form.pcMain->currentWidget(), form.tsBuilder);
        form.FQueryBuilder->SetFieldChecked(0, QStringLiteral("b"), false);
        const QString file = Env.Dir.filePath(QStringLiteral("union.sql"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("SELECT a FROM t\nUNION\nSELECT a FROM u\n");
        f.close();
        Env.Dialogs.FileAnswers << file;
        form.LoadSQL();
        const QString loaded = QStringLiteral("SELECT a FROM t\nUNION\nSELECT a FROM u\n");
        QCOMPARE(form.mmSQL->text(), loaded);
        QCOMPARE(form.pcMain->currentWidget(), form.tsSQL);
        QVERIFY(form.FQueryBuilder->IsEmpty());
        form.pcMain->setCurrentWidget(form.tsBuilder);
        form.pcMain->setCurrentWidget(form.tsSQL);
        QCOMPARE(form.mmSQL->text(), loaded);
        form.pcMain->setCurrentWidget(form.tsBuilder);
        QVERIFY(form.CheckClose());
        QCOMPARE(form.GetNormalizedSQL(), QStringLiteral("SELECT a FROM t UNION SELECT a FROM u"));
        Env.Dialogs.FileAnswers << file;
        form.SaveSQLAs();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), loaded);
        form.reject();
    }

    void okChecks()
    {
        TAppContext ctx;
        ctx.ProjectObjects.Add(QStringLiteral("customers"), okTable);
        ctx.ProjectObjects.Add(QStringLiteral("cv"), okCustomView);
        TfrmQueryBuilder form(ctx);
        form.SetQBMode(qbCustomView);
        form.SetName(QStringLiteral("cv"));
        form.SetEditMode(true);
        form.show();
        QCoreApplication::processEvents();
        const auto refused = [&](const QString &Name, const QString &Sql, const QString &Message) {
            Env.Dialogs.Clear();
            form.edName->setText(Name);
            form.mmSQL->setText(Sql);
            form.pcMain->setCurrentWidget(form.tsSQL);
            QVERIFY(!form.CheckClose());
            QCOMPARE(Env.Dialogs.Texts(), QStringList{Message});
        };
        refused(QStringLiteral("  "), QStringLiteral("SELECT 1"), QStringLiteral("Please enter name for the Custom View."));
        refused(QStringLiteral("a\"b"), QStringLiteral("SELECT 1"), QStringLiteral("Custom View name must not contain non-alphanumeric characters."));
        // Editing keeps the statement required.
        refused(QStringLiteral("CV"), QStringLiteral(" ; "), QStringLiteral("Please enter SELECT statement for the Custom View."));
        refused(QStringLiteral("Customers"), QStringLiteral("SELECT 1"), QStringLiteral("The name \"Customers\" already exists."));
        Env.Dialogs.Clear();
        form.edName->setText(QStringLiteral("CV"));
        form.mmSQL->setText(QStringLiteral("SELECT a FROM t"));
        QVERIFY(form.CheckClose());
        QVERIFY(Env.Dialogs.Texts().isEmpty());
        form.reject();
    }
    void choosingADirectionTakesTheNextSortPosition()
    {
        TQueryBuilderView b;
        ShowOnShop(b);
        QCOMPARE(b.AddObject(QStringLiteral("customers")), 0);
        for (const QString &f : {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("city")})
            b.SetFieldChecked(0, f, true);
        QTableWidget *grid = b.ColumnsGrid();
        auto choose = [grid](int Row, int Steps) {
            auto *box = qobject_cast<QComboBox *>(grid->cellWidget(Row, TQueryBuilderView::gcSort));
            QVERIFY(box);
            box->setFocus();
            for (int i = 0; i < Steps; ++i)
                QTest::keyClick(box, Steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        };
        choose(2, 2);   // city: Descending
        QCOMPARE(b.GridText(2, TQueryBuilderView::gcSortOrder), QStringLiteral("1"));
        choose(0, 1);   // id: Ascending
        QCOMPARE(b.GridText(0, TQueryBuilderView::gcSortOrder), QStringLiteral("2"));
        QVERIFY(b.SqlText().endsWith(QStringLiteral("ORDER BY customers.city DESC, customers.id")));
        // Removing the direction frees the position.
        auto *box = qobject_cast<QComboBox *>(grid->cellWidget(2, TQueryBuilderView::gcSort));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        QCOMPARE(b.GridText(2, TQueryBuilderView::gcSortOrder), QString());
        choose(1, 1);   // name: Ascending, after id
        QCOMPARE(b.GridText(1, TQueryBuilderView::gcSortOrder), QStringLiteral("3"));
        QVERIFY(b.SqlText().endsWith(QStringLiteral("ORDER BY customers.id, customers.name")));
    }

    // A summarised column sorts and is selected by its summary: sorting a
    // grouped statement by the plain column is refused by PostgreSQL and sorts
    // by any one row elsewhere; a condition on it in WHERE selects rows, not groups.
    void aSummarisedColumnSortsBySummary()
    {
        TQueryBuilderView b;
        ShowOnShop(b);
        QCOMPARE(b.AddObject(QStringLiteral("customers")), 0);
        QCOMPARE(b.AddObject(QStringLiteral("orders")), 1);
        b.SetFieldChecked(0, QStringLiteral("name"), true);
        b.SetFieldChecked(1, QStringLiteral("total"), true);
        b.SetGridText(0, TQueryBuilderView::gcGrouping, QStringLiteral("Group By"));
        b.SetGridText(1, TQueryBuilderView::gcSort, QStringLiteral("Descending"));
        QVERIFY(b.SqlText().endsWith(QStringLiteral("GROUP BY customers.name ORDER BY orders.total DESC")));
        // Summarised after it was sorted, and summarised otherwise: the sort follows.
        // Sum is chosen in the grouping list as a user does (blank, Group By, Sum).
        QTableWidget *grid = b.ColumnsGrid();
        auto *grouping = qobject_cast<QComboBox *>(grid->cellWidget(1, TQueryBuilderView::gcGrouping));
        QVERIFY(grouping);
        grouping->setFocus();
        QTest::keyClick(grouping, Qt::Key_Down);
        QTest::keyClick(grouping, Qt::Key_Down);
        QCOMPARE(grouping->currentText(), QStringLiteral("Sum"));
        QVERIFY2(b.SqlText().endsWith(QStringLiteral("GROUP BY customers.name ORDER BY SUM(orders.total) DESC")), qPrintable(b.SqlText()));
        // Criteria of a summarised column select groups: HAVING on the summary. The
        // summarised column's criteria are typed into the cell's editor.
        b.SetGridText(0, TQueryBuilderView::gcCriteria, QStringLiteral("<> 'x'"));
        grid->setCurrentCell(1, TQueryBuilderView::gcCriteria);
        grid->editItem(grid->item(1, TQueryBuilderView::gcCriteria));
        auto *criteria = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(criteria);
        QTest::keyClicks(criteria, QStringLiteral("> 100"));
        QTest::keyClick(criteria, Qt::Key_Return);
        QCoreApplication::processEvents();   // the view commits an editor's Return queued
        QCOMPARE(b.GridText(1, TQueryBuilderView::gcCriteria), QStringLiteral("> 100"));
        QVERIFY2(b.SqlText().endsWith(QStringLiteral("WHERE customers.name <> 'x' GROUP BY customers.name HAVING SUM(orders.total) > 100 "
                                                     "ORDER BY SUM(orders.total) DESC")),
                 qPrintable(b.SqlText()));
        b.SetGridText(1, TQueryBuilderView::gcGrouping, QStringLiteral("Max"));
        QVERIFY2(b.SqlText().endsWith(QStringLiteral("HAVING MAX(orders.total) > 100 ORDER BY MAX(orders.total) DESC")), qPrintable(b.SqlText()));
        // Read back, the grid shows the sort on the summarised column.
        TSelect parsed;
        TParserError error;
        QVERIFY2(Parse(b.SqlText(), qbSQLite, parsed, error), qPrintable(error.ErrMsg));
        TQueryBuilderView again;
        again.SetDialect(qbSQLite);
        again.SetMetadata(Shop());
        again.SetSelect(parsed);
        QCOMPARE(again.GridText(1, TQueryBuilderView::gcSort), QStringLiteral("Descending"));
        QCOMPARE(again.GridText(1, TQueryBuilderView::gcSortOrder), QStringLiteral("1"));
        QCOMPARE(again.GridText(0, TQueryBuilderView::gcCriteria), QStringLiteral("<> 'x'"));
        QCOMPARE(again.GridText(1, TQueryBuilderView::gcCriteria), QStringLiteral("> 100"));
        // No longer summarised, the column's criteria select rows again.
        again.SetGridText(1, TQueryBuilderView::gcGrouping, QString());
        QVERIFY2(again.SqlText().contains(QStringLiteral("WHERE customers.name <> 'x' AND orders.total > 100 GROUP BY customers.name ORDER BY orders.total DESC")),
                 qPrintable(again.SqlText()));
        again.SetGridText(1, TQueryBuilderView::gcGrouping, QStringLiteral("Max"));
        // Sorted anew in the grid, by the summary; unchecked, the sort goes with it.
        again.SetGridText(1, TQueryBuilderView::gcSort, QStringLiteral("Ascending"));
        QVERIFY2(again.SqlText().endsWith(QStringLiteral("ORDER BY MAX(orders.total)")), qPrintable(again.SqlText()));
        again.SetFieldChecked(1, QStringLiteral("total"), false);
        QVERIFY2(!again.SqlText().contains(QStringLiteral("ORDER BY")), qPrintable(again.SqlText()));
    }

    // A column that leaves the list takes its criteria with it at once, as its
    // row and its sort go: the statement never keeps a condition the grid does
    // not show, only to lose it at the next edit of another row. A table taken
    // out of the statement leaves no clause naming it.
    void leavingColumnsTakeTheirConditions()
    {
        TQueryBuilderView b;
        ShowOnShop(b);
        b.AddObject(QStringLiteral("customers"));
        b.AddObject(QStringLiteral("orders"));
        b.SetFieldChecked(0, QStringLiteral("name"), true);
        b.SetFieldChecked(0, QStringLiteral("city"), true);
        b.SetFieldChecked(1, QStringLiteral("total"), true);
        b.SetGridText(0, TQueryBuilderView::gcCriteria, QStringLiteral("LIKE 'A%'"));
        b.SetGridText(1, TQueryBuilderView::gcCriteria, QStringLiteral("= 'Bern'"));
        b.SetGridText(2, TQueryBuilderView::gcCriteria, QStringLiteral("> 100"));
        b.SetGridText(2, TQueryBuilderView::gcSort, QStringLiteral("Descending"));
        QVERIFY2(b.SqlText().endsWith(QStringLiteral("WHERE customers.name LIKE 'A%' AND customers.city = 'Bern' AND orders.total > 100 "
                                                     "ORDER BY orders.total DESC")),
                 qPrintable(b.SqlText()));

        b.SetFieldChecked(0, QStringLiteral("city"), false);
        QCOMPARE(b.ColumnsGrid()->rowCount(), 2);
        QVERIFY2(!b.SqlText().contains(QStringLiteral("Bern")), qPrintable(b.SqlText()));
        // The next edit of another row keeps what the statement showed.
        const QString before = b.SqlText();
        b.SetGridText(0, TQueryBuilderView::gcAlias, QStringLiteral("customer"));
        QCOMPARE(b.SqlText(), QString(before).replace(QStringLiteral("SELECT customers.name,"),
                                                      QStringLiteral("SELECT customers.name AS customer,")));

        // orders goes: its column, its criteria and its sort go with it.
        b.RemoveObject(1);
        QCOMPARE(b.SqlText(), QStringLiteral("SELECT customers.name AS customer FROM customers WHERE customers.name LIKE 'A%'"));

        // Conditions typed on the SQL page that name a removed table go too; the others stay.
        TSelect typed;
        TParserError error;
        QVERIFY2(Parse(QStringLiteral("SELECT customers.name FROM customers INNER JOIN orders ON customers.id = orders.customer_id "
                                      "WHERE customers.id > 3 AND orders.total BETWEEN 1 AND 9 GROUP BY customers.name, orders.id "
                                      "HAVING COUNT(orders.id) > 1 ORDER BY orders.id, customers.name"),
                       qbSQLite, typed, error),
                 qPrintable(error.ErrMsg));
        b.SetSelect(typed);
        b.RemoveObject(1);
        QCOMPARE(b.SqlText(), QStringLiteral("SELECT customers.name FROM customers WHERE customers.id > 3 GROUP BY customers.name "
                                             "ORDER BY customers.name"));
    }

    // An object of the list joins the statement when double-clicked (once), or
    // with Enter from the keyboard.
    void objectsJoinByDoubleClickOrEnter()
    {
        TQueryBuilderView b;
        ShowOnShop(b);
        QCoreApplication::processEvents();
        QTreeWidget *list = b.ObjectList();
        QTreeWidgetItem *tables = list->topLevelItem(0);
        QTreeWidgetItem *customers = tables->child(0);
        QCOMPARE(customers->text(0), QStringLiteral("customers"));
        const QPoint at = list->visualItemRect(customers).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(b.BoxCount(), 1);
        list->setFocus();
        list->setCurrentItem(tables->child(1));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(b.BoxCount(), 2);
        QCOMPARE(b.Ref(1).Name.Text, QStringLiteral("orders"));
        // The group rows add nothing.
        list->setCurrentItem(tables);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(b.BoxCount(), 2);
    }

    // A box clicked and Del pressed leaves the statement, as its menu's Remove does.
    void deleteKeyRemovesTheSelectedBox()
    {
        TQueryBuilderView b;
        ShowOnShop(b);
        b.AddObject(QStringLiteral("customers"));
        b.AddObject(QStringLiteral("orders"));
        b.SetFieldChecked(0, QStringLiteral("name"), true);
        b.SetFieldChecked(1, QStringLiteral("total"), true);
        QCoreApplication::processEvents();
        QGraphicsItem *box = nullptr;
        for (QGraphicsItem *i : b.Scene()->items())
            if (i->type() == QGraphicsItem::UserType && i->toolTip() == QLatin1String("orders"))
                box = i;
        QVERIFY(box);
        QGraphicsView *view = b.DiagramView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(box->mapToScene(QPointF(60, 8))));
        QVERIFY(box->isSelected());
        QTest::keyClick(view, Qt::Key_Delete);
        QCoreApplication::processEvents();
        QCOMPARE(b.BoxCount(), 1);
        QCOMPARE(b.SqlText(), QStringLiteral("SELECT customers.name FROM customers"));
        // Nothing selected: Del changes nothing.
        QTest::keyClick(view, Qt::Key_Delete);
        QCoreApplication::processEvents();
        QCOMPARE(b.BoxCount(), 1);
    }

    // A criterion holding an OR is kept apart from the other rows' criteria:
    // joined bare, AND would bind the next row's condition to its last part only.
    void criteriaWithOrStayWhole()
    {
        TQueryBuilderView b;
        ShowOnShop(b);
        b.AddObject(QStringLiteral("customers"));
        b.AddObject(QStringLiteral("orders"));
        b.SetFieldChecked(0, QStringLiteral("city"), true);
        b.SetFieldChecked(1, QStringLiteral("total"), true);
        b.SetGridText(0, TQueryBuilderView::gcCriteria, QStringLiteral("= 'Bern' OR customers.city = 'Basel'"));
        b.SetGridText(1, TQueryBuilderView::gcCriteria, QStringLiteral("> 100"));
        QVERIFY2(b.SqlText().endsWith(QStringLiteral("WHERE (customers.city = 'Bern' OR customers.city = 'Basel') AND orders.total > 100")),
                 qPrintable(b.SqlText()));
        // Read back (saved and opened again), each row shows its own criteria.
        TSelect parsed;
        TParserError error;
        QVERIFY2(Parse(b.SqlText(), qbSQLite, parsed, error), qPrintable(error.ErrMsg));
        TQueryBuilderView again;
        ShowOnShop(again);
        again.SetSelect(parsed);
        QCOMPARE(again.GridText(0, TQueryBuilderView::gcCriteria), QStringLiteral("= 'Bern' OR customers.city = 'Basel'"));
        QCOMPARE(again.GridText(1, TQueryBuilderView::gcCriteria), QStringLiteral("> 100"));
        again.SetGridText(1, TQueryBuilderView::gcCriteria, QStringLiteral("> 50"));
        QCOMPARE(again.SqlText(), QString(b.SqlText()).replace(QStringLiteral("> 100"), QStringLiteral("> 50")));
        b.SetGridText(1, TQueryBuilderView::gcGrouping, QStringLiteral("Sum"));
        b.SetGridText(1, TQueryBuilderView::gcCriteria, QStringLiteral("> 100 OR SUM(orders.total) < 5"));
        QVERIFY2(b.SqlText().endsWith(QStringLiteral("WHERE (customers.city = 'Bern' OR customers.city = 'Basel') "
                                                     "HAVING (SUM(orders.total) > 100 OR SUM(orders.total) < 5)")),
                 qPrintable(b.SqlText()));
    }

    // AND binds before OR: in a AND b OR c no part holds alone, so no column claims
    // a part of it as its criteria, and a criterion typed for another column is
    // added beside the whole condition, which keeps its meaning.
    void conditionsWithOrBesideAndStayWhole()
    {
        TQueryBuilderView b;
        ShowOnShop(b);
        TSelect typed;
        TParserError error;
        QVERIFY(Parse(QStringLiteral("SELECT customers.name, customers.city, customers.id FROM customers "
                                     "WHERE customers.name = 'A' AND customers.city = 'Bern' OR customers.city = 'Basel'"),
                      qbSQLite, typed, error));
        b.SetSelect(typed);
        QTableWidget *grid = b.ColumnsGrid();
        grid->setCurrentCell(2, TQueryBuilderView::gcCriteria);
        grid->editItem(grid->item(2, TQueryBuilderView::gcCriteria));
        auto *criteria = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(criteria);
        QTest::keyClicks(criteria, QStringLiteral("> 5"));
        QTest::keyClick(criteria, Qt::Key_Return);
        QCoreApplication::processEvents();   // the view commits an editor's Return queued
        QVERIFY2(b.SqlText().endsWith(QStringLiteral("WHERE (customers.name = 'A' AND customers.city = 'Bern' OR customers.city = 'Basel') "
                                                     "AND customers.id > 5")),
                 qPrintable(b.SqlText()));
        QCOMPARE(b.GridText(0, TQueryBuilderView::gcCriteria), QString());
    }

    // The copy-settings toggle shows a check box that follows its state, so the
    // user sees whether the new object copies the source's field settings.
    void copySettingsToggleShowsItsState()
    {
        TAppContext ctx;
        TfrmQueryBuilder form(ctx);
        form.SetQBMode(qbCustomView);
        form.show();
        QCoreApplication::processEvents();
        QToolButton *toggle = form.btnCopySettings;
        const auto look = [toggle] { return toggle->icon().pixmap(toggle->iconSize()).toImage(); };
        const bool start = toggle->isChecked();
        QVERIFY(!toggle->icon().isNull());
        const QImage first = look();
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(toggle->isChecked(), !start);
        QCOMPARE(form.CopySettings(), !start);
        QVERIFY(look() != first);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(toggle->isChecked(), start);
        QCOMPARE(look(), first);
        form.reject();
    }

    // A statement typed to sort by a column's alias keeps sorting by that
    // column when the alias is changed or cleared in the grid.
    void sortByAliasFollowsTheAlias()
    {
        TQueryBuilderView b;
        ShowOnShop(b);
        TSelect typed;
        TParserError error;
        QVERIFY2(Parse(QStringLiteral("SELECT customers.name AS n, customers.city FROM customers ORDER BY n DESC, city"), qbSQLite,
                       typed, error),
                 qPrintable(error.ErrMsg));
        b.SetSelect(typed);
        QCOMPARE(b.GridText(0, TQueryBuilderView::gcSort), QStringLiteral("Descending"));
        b.SetGridText(0, TQueryBuilderView::gcAlias, QStringLiteral("who"));
        QCOMPARE(b.SqlText(), QStringLiteral("SELECT customers.name AS who, customers.city FROM customers ORDER BY customers.name DESC, city"));
        QCOMPARE(b.GridText(0, TQueryBuilderView::gcSort), QStringLiteral("Descending"));
        b.SetGridText(0, TQueryBuilderView::gcAlias, QString());
        QCOMPARE(b.SqlText(), QStringLiteral("SELECT customers.name, customers.city FROM customers ORDER BY customers.name DESC, city"));
    }
};

VBX_TEST_MAIN(TestQueryBuilderUi)
#include "tst_querybuilder_ui.moc"
