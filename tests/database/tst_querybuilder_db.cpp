// The query builder dialog and the library's custom views and views on a SQLite
// file and the test servers: view mode creates a real view and a project object,
// custom-view mode adds the object with its fields, a view the project refuses
// leaves the database again, a SELECT without FROM never reaches the database,
// the rows come back in pages (PostgreSQL dates and times as the server writes
// them where the driver cannot hold them), a broken statement marks the custom view, and a
// converted custom view takes every reference with it. The Result page and
// Execute run one statement as the engine or the ODBC driver reads it, within
// the deadline; the Result page's may not write, Execute's is committed. A
// server that goes silent after the first rows holds a page read as the grid
// scrolls no longer than the deadline either.
#include "testconnections.h"
#include "testmain.h"
#include "testmodal.h"
#include "testowndb.h"
#include "testhostilesqlite.h"
#include "core/AppContext.h"
#include "core/Quoting.h"
#include "core/ViewStatements.h"
#include "database/QueryBuilderForm.h"
#include "database/QueryBuilderMetadata.h"
#include "database/QueryBuilderView.h"
#include "database/QueryResultModel.h"
#include "genlib/AdoTypes.h"
#include "genlib/EngineStatement.h"
#include "genlib/KXP.h"
#include "genlib/OdbcApi.h"
#include "genlib/ServerWatch.h"
#include "widgets/CodeEditor.h"
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <QAction>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTime>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace SelectSql;

namespace {

// A relay on the loopback to a server: each connection made to it is passed on
// to the server and back. Once frozen it hands the program nothing more the
// server sends, as a server that goes silent halfway through a result.
class TSilencingRelay {
public:
    TSilencingRelay(const QString &Host, int Port)
    {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *to = nullptr;
        if (getaddrinfo(Host.toUtf8().constData(), QByteArray::number(Port).constData(), &hints, &to) != 0)
            return;
        std::memcpy(&FServer, to->ai_addr, sizeof(FServer));
        freeaddrinfo(to);
        FListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (FListen < 0 || bind(FListen, reinterpret_cast<sockaddr *>(&a), len) != 0 || listen(FListen, 8) != 0)
            return;
        getsockname(FListen, reinterpret_cast<sockaddr *>(&a), &len);
        FPort = ntohs(a.sin_port);
        FAcceptor = std::thread([this] { Accept(); });
    }

    ~TSilencingRelay()
    {
        FStop = true;
        if (FAcceptor.joinable())
            FAcceptor.join();
        {
            std::lock_guard<std::mutex> lock(FMutex);
            for (const int fd : FSockets)
                shutdown(fd, SHUT_RDWR);
        }
        for (std::thread &t : FPumps)
            t.join();
        for (const int fd : FSockets)
            close(fd);
        if (FListen >= 0)
            close(FListen);
    }

    int Port() const { return FPort; }
    void Silence() { FSilent = true; }

private:
    void Accept()
    {
        while (!FStop) {
            pollfd p{FListen, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            const int client = accept(FListen, nullptr, nullptr);
            if (client < 0)
                continue;
            const int server = socket(AF_INET, SOCK_STREAM, 0);
            if (server < 0 || connect(server, reinterpret_cast<const sockaddr *>(&FServer), sizeof(FServer)) != 0) {
                close(client);
                if (server >= 0)
                    close(server);
                continue;
            }
            std::lock_guard<std::mutex> lock(FMutex);
            FSockets << client << server;
            FPumps.emplace_back([this, client, server] { Pump(client, server); });
        }
    }

    static bool SendAll(int Fd, const char *Data, ssize_t Size)
    {
        while (Size > 0) {
            const ssize_t n = send(Fd, Data, size_t(Size), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            Data += n;
            Size -= n;
        }
        return true;
    }

    void Pump(int Client, int Server)
    {
        char buffer[16384];
        while (!FStop) {
            // Silenced, the server's side is no longer read.
            pollfd p[2] = {{Client, POLLIN, 0}, {FSilent ? -1 : Server, POLLIN, 0}};
            if (poll(p, 2, 50) <= 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = recv(p[i].fd, buffer, sizeof(buffer), 0);
                if (n <= 0 || !SendAll(i == 0 ? Server : Client, buffer, n)) {
                    shutdown(Client, SHUT_RDWR);
                    shutdown(Server, SHUT_RDWR);
                    return;
                }
            }
        }
    }

    sockaddr_in FServer{};
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FSilent{false};
    std::thread FAcceptor;
    std::mutex FMutex;
    QList<int> FSockets;
    std::vector<std::thread> FPumps;
};

} // namespace

class TestQueryBuilderDb : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    QString Suffix = QString::number(QCoreApplication::applicationPid());

    // Gives the context a library with a new project connected through
    // Connection; false when it could not (the library says why).
    static bool ConnectContext(TAppContext &Ctx, const QString &Name, const TKXPConnection &Connection)
    {
        Ctx.GeneratorApp = std::make_unique<KXP>();
        return Ctx.GeneratorApp->NewProject(Name) && Ctx.GeneratorApp->Connect(Connection);
    }

    // Fills the dialog, presses OK; true when it closed.
    static bool PressOk(TfrmQueryBuilder &Form, const QString &Name, const QString &Sql)
    {
        Form.SetName(Name);
        Form.SetSQL(Sql);
        Form.show();
        QCoreApplication::processEvents();
        Form.btnOK->click();
        const bool closed = !Form.isVisible();
        if (!closed)
            Form.reject();
        return closed;
    }

    // Whether the user's own odbc.ini (a private copy of the test servers' one)
    // has the MariaDB data sources below.
    bool OwnSources = false;

    // Makes the victim table, with one row.
    static bool AddVictim(const QSqlDatabase &Db, QString &Error)
    {
        return RunAll(Db, {QStringLiteral("CREATE TABLE victim (a INT)"), QStringLiteral("INSERT INTO victim VALUES (1)")}, Error);
    }

    // The rows of the victim table, -1 when it cannot be read.
    static int VictimRows(const QSqlDatabase &Db)
    {
        QSqlQuery q(Db);
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM victim")) && q.next() ? q.value(0).toInt() : -1;
    }

    // Sql through the query builder of a project connected with C: the Result
    // page for a SELECT, Execute for any other. The messages shown; After, when
    // given, goes on with the form (its messages are its own).
    QStringList RunInBuilder(const TKXPConnection &C, const QString &Sql, QString &Error, TqbType Dialect = qbMySQL,
                             const std::function<void(TfrmQueryBuilder &)> &After = {})
    {
        TAppContext ctx;
        if (!ConnectContext(ctx, QStringLiteral("builder"), C)) {
            Error = ctx.GeneratorApp->LastError;
            return {};
        }
        TfrmQueryBuilder form(ctx);
        form.SetQBMode(qbSQLEditor);
        form.SetQBType(Dialect);
        form.show();
        QCoreApplication::processEvents();
        form.pcMain->setCurrentWidget(form.tsSQL);
        form.mmSQL->setText(Sql);
        Env.Dialogs.Clear();
        form.ExecuteSQL();
        const QStringList shown = Env.Dialogs.Texts();
        if (After) {
            Env.Dialogs.Clear();
            After(form);
        }
        form.reject();
        return shown;
    }

    // What Execute says when the statement ran: at length on the data-access
    // module's own engines, briefly behind ODBC.
    static QString ExecutedText(const QString &Target)
    {
        return Target.endsWith(QLatin1String("odbc")) ? QStringLiteral("SQL executed.") : QStringLiteral("SQL has been executed successfully.");
    }

    void Lifecycle(const TKXPConnection &Connection, const QSqlDatabase &Db, TdbType Type, TqbType Dialect)
    {
        QString error;
        QVERIFY2(RunAll(Db, {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20))"),
                             QStringLiteral("INSERT INTO items VALUES (1, 'one')"), QStringLiteral("INSERT INTO items VALUES (2, 'two')"),
                             QStringLiteral("INSERT INTO items VALUES (3, 'three')")},
                         error),
                 qPrintable(error));
        for (int i = 4; i <= 600; ++i)
            RunAll(Db, {QStringLiteral("INSERT INTO items VALUES (%1, 'n%1')").arg(i)}, error);
        TAppContext ctx;
        QVERIFY2(ConnectContext(ctx, QStringLiteral("qb"), Connection), qPrintable(ctx.GeneratorApp->LastError));
        KXP &lib = *ctx.GeneratorApp;
        QCOMPARE(ViewContextOf(lib).Type, Type);
        QString qs, qe;
        GetSQLQuote(Type, qs, qe);

        // View mode: a real view and a project object.
        {
            TfrmQueryBuilder form(ctx);
            form.SetQBMode(qbView);
            form.SetQBType(Dialect);
            QVERIFY(PressOk(form, QStringLiteral("v_items"), QStringLiteral("SELECT id, name FROM items WHERE id > 1;")));
            QCOMPARE(form.Name(), QStringLiteral("v_items"));
        }
        QCOMPARE(ColumnCount(Db, QuotedName(QStringLiteral("v_items"), qs, qe)), 2);
        KXPTable *view = lib.Database()->Table(QStringLiteral("v_items"));
        QVERIFY(view);
        QCOMPARE(view->Kind(), KXPTableKind::View);
        QCOMPARE(view->Fields()->Count(), 2);

        // A view with joins opens in the builder as the database gives its text back
        // (MariaDB and PostgreSQL put each join in parentheses; SQLite keeps the text as
        // written, here with the brackets and backticks its sample databases use): its
        // tables and links.
        const QString tagged = Type == dbSQLite
                                   ? QStringLiteral("SELECT [i].name, t.`tag`, o.name AS other FROM [items] i "
                                                    "INNER JOIN `tags` t ON t.item_id = i.id LEFT JOIN items o ON o.id = t.item_id")
                                   : QStringLiteral("SELECT i.name, t.tag, o.name AS other FROM items i "
                                                    "INNER JOIN tags t ON t.item_id = i.id LEFT JOIN items o ON o.id = t.item_id");
        QVERIFY2(RunAll(Db, {QStringLiteral("CREATE TABLE tags (item_id INTEGER, tag VARCHAR(20))"),
                             QStringLiteral("CREATE VIEW v_tagged AS ") + tagged},
                         error),
                 qPrintable(error));
        {
            QString name = QStringLiteral("v_tagged"), shown;
            QVERIFY(DoView(lib, QStringLiteral("SHOW"), name, shown));
            Env.Dialogs.Clear();
            TfrmQueryBuilder form(ctx);
            form.SetQBMode(qbView);
            form.SetQBType(Dialect);
            form.SetName(name);
            form.SetSQL(shown);
            form.show();
            QCoreApplication::processEvents();
            QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n')) + QLatin1Char('\n') + shown));
            QCOMPARE(form.pcMain->currentWidget(), form.tsBuilder);
            QCOMPARE(form.FQueryBuilder->BoxCount(), 3);
            QCOMPARE(form.FQueryBuilder->LinkCount(), 2);
            form.reject();
        }

        // A view the project refuses (the name is taken there) leaves the database again.
        QVERIFY2(lib.AddCustomView(QStringLiteral("taken"), QStringLiteral("SELECT id FROM items"), false), qPrintable(lib.LastError));
        Env.Dialogs.Clear();
        {
            TfrmQueryBuilder form(ctx);
            form.SetQBMode(qbView);
            form.SetQBType(Dialect);
            QVERIFY(!PressOk(form, QStringLiteral("taken"), QStringLiteral("SELECT id FROM items")));
        }
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(ColumnCount(Db, QuotedName(QStringLiteral("taken"), qs, qe)), -1);

        // Custom-view mode: the object with the statement's columns, the text stored on one
        // line (the comment kept as a block comment, the blank before the ";" kept).
        const QString typed = QStringLiteral("SELECT name\n  FROM items -- all of them\n WHERE id > 1 ;");
        {
            TfrmQueryBuilder form(ctx);
            form.SetQBMode(qbCustomView);
            form.SetQBType(Dialect);
            form.SetName(QStringLiteral("cv_items"));
            form.show();
            QCoreApplication::processEvents();
            form.mmSQL->setText(typed);
            form.btnOK->click();
            QVERIFY(!form.isVisible());
        }
        KXPTable *cv = lib.Database()->Table(QStringLiteral("cv_items"));
        QVERIFY(cv);
        QCOMPARE(cv->Kind(), KXPTableKind::CustomView);
        QCOMPARE(cv->TblCustomViewSql(), QStringLiteral("SELECT name FROM items /* all of them */ WHERE id > 1 "));
        QCOMPARE(cv->Fields()->Count(), 1);
        QCOMPARE(cv->Fields()->ItemAt(1)->Name(), QStringLiteral("name"));

        // A sum of exact numbers stays an exact number on the servers (their
        // drivers hand it over as a double).
        QVERIFY2(lib.AddCustomView(QStringLiteral("cv_sum"), QStringLiteral("SELECT SUM(CAST(id AS DECIMAL(10,2))) AS amount FROM items"), false),
                 qPrintable(lib.LastError));
        if (Type != dbSQLite)
            QCOMPARE(lib.Database()->Table(QStringLiteral("cv_sum"))->Fields()->Item(QStringLiteral("amount"))->FldType(), int(Ado::adNumeric));

        // A column of a table whose name another object shares (the view v_items
        // has "name" too) is known by its table: it takes that field's type and,
        // when asked, its settings. (MariaDB's driver names the derived table the
        // columns are read through, not theirs.)
        if (Type != dbMySQL) {
            KXPField *itemName = lib.Database()->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("name"));
            itemName->setFldCaption(QStringLiteral("Item name"));
            QVERIFY2(lib.AddCustomView(QStringLiteral("cv_named"), QStringLiteral("SELECT i.id, i.name FROM items i WHERE i.id > 1"), true),
                     qPrintable(lib.LastError));
            {
                const KXPField *named = lib.Database()->Table(QStringLiteral("cv_named"))->Fields()->Item(QStringLiteral("name"));
                QVERIFY(named);
                QCOMPARE(named->FldCaption(), QStringLiteral("Item name"));
                QCOMPARE(named->FldTypeName(), itemName->FldTypeName());
                QCOMPARE(named->FldSize(), itemName->FldSize());
            }
            itemName->setFldCaption(QString());
        }

        // A statement the database refuses marks the custom view and keeps its fields.
        cv->setTblCustomViewSql(QStringLiteral("SELECT nothing_here FROM items"));
        QVERIFY(!lib.SynchronizeCustomView(QStringLiteral("cv_items")));
        QVERIFY(!cv->TblError().isEmpty());
        QCOMPARE(cv->Fields()->Count(), 1);
        cv->setTblCustomViewSql(QStringLiteral("SELECT id, name FROM items"));
        QVERIFY2(lib.SynchronizeCustomView(QStringLiteral("cv_items")), qPrintable(lib.LastError));
        QVERIFY(cv->TblError().isEmpty());
        QCOMPARE(cv->Fields()->Count(), 2);
        // Only a SELECT can run: anything else is refused and changes nothing.
        QVERIFY(!lib.AddCustomView(QStringLiteral("cv_bad"), QStringLiteral("DELETE FROM items"), false));
        QCOMPARE(ColumnCount(Db, QStringLiteral("items")), 2);
        // A second statement hidden after the first, however it closes the first, never runs.
        QVERIFY2(RunAll(Db, {QStringLiteral("CREATE TABLE victim (a INTEGER)"), QStringLiteral("INSERT INTO victim VALUES (7)")}, error),
                 qPrintable(error));
        for (const QString &attack : {QStringLiteral("SELECT 1 AS a) x; DROP TABLE victim; SELECT * FROM (SELECT 1"),
                                      QStringLiteral("SELECT 1 AS a; DROP TABLE victim"),
                                      QStringLiteral("SELECT '\\'; DROP TABLE victim; -- '"),
                                      QStringLiteral("SELECT 1 # '\n; DROP TABLE victim; -- '")}) {
            QVERIFY2(!lib.AddCustomView(QStringLiteral("cv_bad"), attack, false), qPrintable(attack));
            QVERIFY(!lib.LastError.isEmpty());
            QCOMPARE(ColumnCount(Db, QStringLiteral("victim")), 1);
        }
        // The columns are read inside a transaction that can change nothing: not even a row lock is taken.
        if (Type == dbPostgreSQL) {
            QVERIFY(!lib.AddCustomView(QStringLiteral("cv_bad"), QStringLiteral("SELECT a FROM victim FOR UPDATE"), false));
            QVERIFY2(lib.LastError.contains(QStringLiteral("read-only")), qPrintable(lib.LastError));
        }
        {
            QSqlQuery rows(Db);
            QVERIFY(rows.exec(QStringLiteral("SELECT COUNT(*) FROM victim")) && rows.next());
            QCOMPARE(rows.value(0).toInt(), 1);
        }
        QVERIFY(!lib.Database()->Table(QStringLiteral("cv_bad")));

        // Rows: a SELECT without FROM is refused before it reaches the database;
        // a big result arrives in pages.
        {
            TfrmQueryBuilder form(ctx);
            form.SetQBMode(qbSQLEditor);
            form.SetQBType(Dialect);
            form.show();
            QCoreApplication::processEvents();
            Env.Dialogs.Clear();
            form.pcMain->setCurrentWidget(form.tsSQL);
            form.mmSQL->setText(QStringLiteral("SELECT 1"));
            form.ExecuteSQL();
            QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("SELECT statement must contain a FROM clause.")});
            Env.Dialogs.Clear();
            form.mmSQL->setText(QStringLiteral("select id, name from items order by id"));
            form.ExecuteSQL();
            QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
            QCOMPARE(form.pcMain->currentWidget(), form.tsResult);
            QCOMPARE(form.ResultModel->columnCount(), 2);
            QCOMPARE(form.ResultModel->rowCount(), TQueryResultModel::PageSize);
            while (form.ResultModel->canFetchMore(QModelIndex()))
                form.ResultModel->fetchMore(QModelIndex());
            QCOMPARE(form.ResultModel->rowCount(), 600);
            form.reject();
        }

        // A statement edited on the SQL page and run: the builder shows it when
        // the user goes there from the result, and the SQL page keeps it.
        {
            TfrmQueryBuilder form(ctx);
            form.SetQBMode(qbCustomView);
            form.SetQBType(Dialect);
            form.SetName(QStringLiteral("cv_run"));
            form.SetSQL(QStringLiteral("SELECT items.id, items.name FROM items"));
            form.show();
            QCoreApplication::processEvents();
            QCOMPARE(form.pcMain->currentWidget(), form.tsBuilder);
            form.FQueryBuilder->SetFieldChecked(0, QStringLiteral("name"), false);
            form.pcMain->setCurrentWidget(form.tsSQL);
            form.mmSQL->setFocus();
            QTest::keyClick(form.mmSQL, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(form.mmSQL, QStringLiteral(" WHERE items.id > 590 ORDER BY items.id DESC"));
            const QString typed = form.mmSQL->text();
            QVERIFY2(typed.endsWith(QStringLiteral("WHERE items.id > 590 ORDER BY items.id DESC")), qPrintable(typed));
            Env.Dialogs.Clear();
            form.ExecuteSQL();
            QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
            QCOMPARE(form.pcMain->currentWidget(), form.tsResult);
            QCOMPARE(form.ResultModel->rowCount(), 10);
            form.pcMain->setCurrentWidget(form.tsBuilder);
            QCOMPARE(form.pcMain->currentWidget(), form.tsBuilder);
            QCOMPARE(form.FQueryBuilder->Select().OrderBy.size(), 1);
            form.pcMain->setCurrentWidget(form.tsSQL);
            QVERIFY2(form.mmSQL->text().contains(QStringLiteral("590")), qPrintable(form.mmSQL->text()));
            QVERIFY2(form.GetNormalizedSQL().contains(QStringLiteral("DESC")), qPrintable(form.GetNormalizedSQL()));
            form.reject();
        }

        // Convert: the view takes the custom view's place, settings, keys and references.
        QVERIFY(lib.AddCustomView(QStringLiteral("cv_conv"), QStringLiteral("SELECT id, name FROM items"), false));
        KXPTable *conv = lib.Database()->Table(QStringLiteral("cv_conv"));
        // (Where the driver names no column's table, as MariaDB's, the key is not known.)
        const bool idKey = conv->Fields()->Item(QStringLiteral("id"))->FldIsPrimaryKey();
        QCOMPARE(idKey, !lib.Database()->Type().contains(QLatin1String("MYSQL"), Qt::CaseInsensitive));
        conv->setTblCaption(QStringLiteral("Converted"));
        conv->Fields()->Item(QStringLiteral("name"))->setFldCaption(QStringLiteral("The name"));
        const int position = lib.Database()->Tables()->IndexOf(QStringLiteral("cv_conv"));
        QVERIFY(lib.AddReport(QStringLiteral("rep"), QStringLiteral("cv_conv")));
        QVERIFY(lib.Project()->AddRelationship(QStringLiteral("items"), QStringLiteral("cv_conv")));
        lib.Project()->setAuditTrailTable(QStringLiteral("cv_conv"));
        lib.Database()->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("name"))->setFldTagLnkTable(QStringLiteral("cv_conv"));
        QString newName = QStringLiteral("cv_conv_view"), sql = conv->TblCustomViewSql();
        QVERIFY(DoView(lib, QStringLiteral("CREATE"), newName, sql));
        QVERIFY(!lib.ConvertCustomView(QStringLiteral("cv_conv"), QStringLiteral("no_such_view")));
        QVERIFY(lib.Database()->Table(QStringLiteral("cv_conv")));
        QVERIFY2(lib.ConvertCustomView(QStringLiteral("cv_conv"), newName), qPrintable(lib.LastError));
        MoveViewReferences(lib, QStringLiteral("cv_conv"), newName);
        QVERIFY(!lib.Database()->Table(QStringLiteral("cv_conv")));
        KXPTable *converted = lib.Database()->Table(newName);
        QVERIFY(converted);
        QCOMPARE(converted->Kind(), KXPTableKind::View);
        QCOMPARE(lib.Database()->Tables()->IndexOf(newName), position);
        QCOMPARE(converted->TblCaption(), QStringLiteral("Converted"));
        QCOMPARE(converted->Fields()->Item(QStringLiteral("name"))->FldCaption(), QStringLiteral("The name"));
        QCOMPARE(converted->Fields()->Item(QStringLiteral("id"))->FldIsPrimaryKey(), idKey);
        QVERIFY(!converted->Fields()->Item(QStringLiteral("name"))->FldIsPrimaryKey());
        QCOMPARE(converted->TblKeyFields(), idKey ? QStringLiteral("id") : QString());
        QCOMPARE(lib.Database()->Table(QStringLiteral("rep"))->TblReportSourceTable(), newName);
        QVERIFY(lib.Project()->GetRelationship(QStringLiteral("items"), newName));
        QCOMPARE(lib.Project()->AuditTrailTable(), newName);
        QCOMPARE(lib.Database()->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("name"))->FldTagLnkTable(), newName);
    }

    // Work on a SQLite file through a connection of its own, closed and removed after.
    static bool InSqliteFile(const QString &File, const QString &Connection, const std::function<bool(QSqlDatabase &)> &Work)
    {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
            db.setDatabaseName(File);
            ok = db.open() && Work(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(Connection);
        return ok;
    }

    // A project's connection to a SQLite file through the SQLite3 ODBC driver.
    static TKXPConnection SqliteOdbcConnection(const QString &File)
    {
        TKXPConnection c;
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.ConnectionString = QStringLiteral("DRIVER=SQLite3;DATABASE=") + File;
        return c;
    }

    // A project's connection to the test's own schema or database (Db) on a
    // server: "postgresql" and "mariadb" through the program's own drivers, each
    // with " odbc" through the engine's ODBC driver.
    TKXPConnection ServerConnection(const QString &Target, const QString &Schema, const QSqlDatabase &Db)
    {
        TKXPConnection c = PgConnection(Schema);
        if (Target == QLatin1String("postgresql odbc")) {
            c.Type = QStringLiteral("CONNECTIONSTRING");
            c.ConnectionString = QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3")
                                     .arg(EnvVar("VBX_PG_HOST"), EnvVar("VBX_PG_PORT"), EnvVar("VBX_PG_DB"));
        } else if (Target == QLatin1String("mariadb")) {
            c = MyTestConnection(Db.databaseName());
            c.Name = c.DatabaseName;
        } else if (Target == QLatin1String("mariadb odbc")) {
            c = TKXPConnection();
            c.Type = QStringLiteral("CONNECTIONSTRING");
            c.ConnectionString = QStringLiteral("DRIVER={MariaDB Unicode};SERVER=%1;PORT=%2;DATABASE=%3")
                                     .arg(EnvVar("VBX_MY_HOST"), EnvVar("VBX_MY_PORT"), Db.databaseName());
            c.User = EnvVar("VBX_MY_USER");
            c.Password = EnvVar("VBX_MY_PASSWORD");
        }
        return c;
    }

    static TKXPConnection PgConnection(const QString &Schema)
    {
        TKXPConnection c = PgTestConnection(Schema);
        c.Name = c.DatabaseName;
        return c;
    }

private slots:
    // MariaDB data sources of the user's own that switch multi-statements on in
    // the odbc.ini under one of the two names the driver reads its option bits
    // by, the other name giving bits without it; one that also holds the login.
    // Set before any ODBC call.
    void initTestCase()
    {
        const QString servers = EnvVar("ODBCINI");
        if (servers.isEmpty() || EnvVar("VBX_MY_HOST").isEmpty() || !OdbcAvailable())
            return;
        QString sources;
        for (const auto &[name, options] : {std::pair{"vbx_qb_option_first", "OPTION=2\nOPTIONS=67108864"},
                                            std::pair{"vbx_qb_options_first", "OPTIONS=67108864\nOPTION=2"},
                                            std::pair{"vbx_qb_login", "OPTIONS=67108864"}})
            sources += QStringLiteral("\n[%1]\nDriver=MariaDB Unicode\nServer=%2\nPort=%3\n%4\n")
                           .arg(QLatin1String(name), EnvVar("VBX_MY_HOST"), EnvVar("VBX_MY_PORT"), QLatin1String(options));
        sources += QStringLiteral("PWD=%1\n").arg(EnvVar("VBX_MY_PASSWORD"));
        const QString own = Env.Dir.filePath(QStringLiteral("own.odbc.ini"));
        WriteFileBytes(own, ReadFileBytes(servers) + sources.toUtf8());
        qputenv("ODBCINI", own.toLocal8Bit());
        OwnSources = true;
    }

    void sqliteFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("qb.db"));
        QVERIFY(InSqliteFile(file, QStringLiteral("qb_sqlite"), [this, &file](QSqlDatabase &db) {
            Lifecycle(SqliteConnection(QStringLiteral("qb"), file), db, dbSQLite, qbSQLite);
            return true;
        }));
    }

    // A SQLite view written with SQLite's own operators (== and the bit shifts)
    // and a number with a signed exponent opens in the builder and runs from
    // there as it runs in the file.
    void sqliteViewRunsFromTheBuilderAsWritten()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("hof.db"));
        QString error;
        QVERIFY2(InSqliteFile(file, QStringLiteral("qb_hof"), [&error](QSqlDatabase &db) {
                     return RunAll(db, {QStringLiteral("CREATE TABLE HallOfFame (playerID TEXT, votes INTEGER, inducted TEXT)"),
                                        QStringLiteral("INSERT INTO HallOfFame VALUES ('ruthba01', 215, 'Y'), ('rosepe01', 0, 'N')"),
                                        QStringLiteral("CREATE VIEW inductees AS SELECT playerID, votes << 1 AS twice, votes >> 2 AS quarter, "
                                                       "votes * 1e-1 AS tenth FROM HallOfFame WHERE inducted == 'Y'")},
                                   error);
                 }),
                 qPrintable(error));
        TAppContext ctx;
        QVERIFY2(ConnectContext(ctx, QStringLiteral("hof"), SqliteConnection(QStringLiteral("hof"), file)),
                 qPrintable(ctx.GeneratorApp->LastError));
        QString name = QStringLiteral("inductees"), shown;
        QVERIFY(DoView(*ctx.GeneratorApp, QStringLiteral("SHOW"), name, shown));
        TfrmQueryBuilder form(ctx);
        form.SetQBMode(qbView);
        form.SetQBType(qbSQLite);
        form.SetName(name);
        form.SetSQL(shown);
        form.show();
        QCoreApplication::processEvents();
        QCOMPARE(form.pcMain->currentWidget(), form.tsBuilder);
        Env.Dialogs.Clear();
        form.ExecuteSQL();
        QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QCOMPARE(form.pcMain->currentWidget(), form.tsResult);
        QCOMPARE(form.ResultModel->rowCount(), 1);
        QCOMPARE(form.ResultModel->index(0, 1).data().toInt(), 430);
        QCOMPARE(form.ResultModel->index(0, 2).data().toInt(), 53);
        QCOMPARE(form.ResultModel->index(0, 3).data().toDouble(), 21.5);
        form.reject();
    }

    // The Result page on a SQLite file runs a statement the project stores: it may
    // only read, each value within its length and the row within the memory
    // ceiling. A full-text tokenizer named by a pointer (the program used to call
    // through it), values of a gigabyte, an extension and a full-text function
    // that rewrites the index are refused with their reasons; the file stays.
    // The same behind the SQLite3 ODBC driver: the statement runs on the program's
    // own connection to the file, never on the driver's.
    void sqliteResultOnlyReads_data()
    {
        QTest::addColumn<bool>("odbc");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusal");
        for (const bool odbc : {false, true}) {
            const char *route = odbc ? "sqlite odbc" : "sqlite";
            QTest::addRow("%s: fts3 tokenizer pointer", route) << odbc << HostileSQLite::TokenizerPointer()
                                                              << HostileSQLite::FunctionRefused(QStringLiteral("fts3_tokenizer"));
            QTest::addRow("%s: three values of a gigabyte", route) << odbc << HostileSQLite::GigabyteValues(QStringLiteral("docs"))
                                                                  << SQLiteSafety::TooBigText();
            QTest::addRow("%s: load_extension", route) << odbc << QStringLiteral("SELECT load_extension('libvbx_nothing.so') AS a FROM docs")
                                                      << HostileSQLite::FunctionRefused(QStringLiteral("load_extension"));
            QTest::addRow("%s: full-text index rewritten", route) << odbc << QStringLiteral("SELECT optimize(docs) AS o FROM docs")
                                                                 << HostileSQLite::FunctionRefused(QStringLiteral("optimize"));
        }
    }

    void sqliteResultOnlyReads()
    {
        QFETCH(bool, odbc);
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        if (odbc && !OdbcAvailable())
            QSKIP("unixODBC is not installed");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("result.db"));
        QString error;
        QVERIFY2(InSqliteFile(file, QStringLiteral("qb_result"), [&error](QSqlDatabase &db) {
                     return RunAll(db, {QStringLiteral("CREATE VIRTUAL TABLE docs USING fts4(body)"),
                                        QStringLiteral("INSERT INTO docs VALUES ('one')"), QStringLiteral("INSERT INTO docs VALUES ('two')")},
                                   error);
                 }),
                 qPrintable(error));
        TAppContext ctx;
        QVERIFY2(ConnectContext(ctx, QStringLiteral("result"), odbc ? SqliteOdbcConnection(file) : SqliteConnection(QStringLiteral("result"), file)),
                 qPrintable(ctx.GeneratorApp->LastError));
        {
            TfrmQueryBuilder form(ctx);
            form.SetQBMode(qbCustomView);
            form.SetQBType(qbSQLite);
            form.SetName(QStringLiteral("cv"));
            form.SetSQL(sql);
            form.show();
            QCoreApplication::processEvents();
            Env.Dialogs.Clear();
            form.ExecuteSQL();
            QCOMPARE(Env.Dialogs.Texts(), QStringList{refusal});
            QVERIFY(form.pcMain->currentWidget() != form.tsResult);
            form.reject();
        }
        int segments = 0;
        QVERIFY(InSqliteFile(file, QStringLiteral("qb_result_check"), [&segments](QSqlDatabase &db) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM docs_segdir")) && q.next())
                segments = q.value(0).toInt();
            return true;
        }));
        QCOMPARE(segments, 2);
    }

    void postgresql()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        const QString schema = QStringLiteral("qb_") + Suffix;
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnPostgres(QStringLiteral("qb_pg"), schema, db, error), qPrintable(error));
        Lifecycle(PgConnection(schema), db, dbPostgreSQL, qbPostgreSQL);

        // Result rows: dates and times the driver cannot hold (infinity, a year
        // before Christ, 24:00) show as the server writes them; a statement that
        // the server takes only at the top level still runs.
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE spans (id INTEGER PRIMARY KEY, valid_from date, valid_to timestamp, \"at\" time)"),
                             QStringLiteral("INSERT INTO spans VALUES (1, '0044-03-15 BC', 'infinity', '24:00'), "
                                            "(2, '2020-01-31', '-infinity', '10:30'), (3, NULL, NULL, NULL)")},
                        error),
                 qPrintable(error));
        {
            TAppContext ctx;
            QVERIFY2(ConnectContext(ctx, QStringLiteral("spans"), PgConnection(schema)), qPrintable(ctx.GeneratorApp->LastError));
            TfrmQueryBuilder form(ctx);
            form.SetQBMode(qbSQLEditor);
            form.SetQBType(qbPostgreSQL);
            form.show();
            QCoreApplication::processEvents();
            form.pcMain->setCurrentWidget(form.tsSQL);
            QAction *execute = form.findChild<QAction *>(QStringLiteral("actExecute"));
            QVERIFY(execute);
            const TQueryResultModel &m = *form.ResultModel;
            const auto cell = [&](int Row, int Column) { return m.data(m.index(Row, Column)).toString(); };
            Env.Dialogs.Clear();
            form.mmSQL->setText(QStringLiteral("SELECT id, valid_from, valid_to, \"at\" FROM spans ORDER BY id;"));
            execute->trigger();
            QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
            QCOMPARE(m.columnCount(), 4);
            QCOMPARE(m.headerData(3, Qt::Horizontal).toString(), QStringLiteral("at"));
            QCOMPARE(m.rowCount(), 3);
            QCOMPARE(cell(0, 1), QStringLiteral("0044-03-15 BC"));
            QCOMPARE(cell(0, 2), QStringLiteral("infinity"));
            QCOMPARE(cell(0, 3), QStringLiteral("24:00:00"));
            QCOMPARE(m.data(m.index(1, 1)), QVariant(QDate(2020, 1, 31)));
            QCOMPARE(cell(1, 2), QStringLiteral("-infinity"));
            QCOMPARE(m.data(m.index(1, 3)), QVariant(QTime(10, 30)));
            QCOMPARE(cell(2, 1), QStringLiteral("(null)"));
            QCOMPARE(cell(2, 2), QStringLiteral("(null)"));
            // A comment at the end stays a comment.
            form.pcMain->setCurrentWidget(form.tsSQL);
            form.mmSQL->setText(QStringLiteral("SELECT valid_to FROM spans ORDER BY id -- the spans"));
            execute->trigger();
            QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
            QCOMPARE(m.columnCount(), 1);
            QCOMPARE(m.rowCount(), 3);
            QCOMPARE(cell(0, 0), QStringLiteral("infinity"));
            // A SELECT the server takes only at the top level runs once, as typed.
            form.pcMain->setCurrentWidget(form.tsSQL);
            // (It runs in a read-only transaction: the server refuses to make the table.)
            form.mmSQL->setText(QStringLiteral("SELECT id INTO spans_copy FROM spans"));
            execute->trigger();
            QVERIFY2(Env.Dialogs.Texts().join(QLatin1Char('\n')).contains(QLatin1String("read-only transaction")),
                     qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
            QCOMPARE(ColumnCount(db, QStringLiteral("spans_copy")), -1);
            QSqlQuery copied(db);
            // One that would write as it runs is refused, and has written nothing.
            Env.Dialogs.Clear();
            QVERIFY(copied.exec(QStringLiteral("CREATE SEQUENCE spans_calls")));
            form.pcMain->setCurrentWidget(form.tsSQL);
            form.mmSQL->setText(QStringLiteral("SELECT nextval('spans_calls') / 0 FROM spans"));
            execute->trigger();
            QVERIFY2(Env.Dialogs.Texts().join(QLatin1Char('\n')).contains(QLatin1String("read-only transaction")),
                     qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
            QVERIFY(copied.exec(QStringLiteral("SELECT is_called FROM spans_calls")) && copied.next());
            QCOMPARE(copied.value(0).toBool(), false);
            // One that fails on a later row says so, on the first page or on a
            // page read as the grid scrolls, and does not pass for a result.
            for (const int failingRow : {2, 300}) {
                Env.Dialogs.Clear();
                form.pcMain->setCurrentWidget(form.tsSQL);
                form.mmSQL->setText(QStringLiteral("SELECT 10 / (g - %1) FROM generate_series(1, 400) AS g").arg(failingRow));
                execute->trigger();
                while (m.canFetchMore(QModelIndex()))
                    form.ResultModel->fetchMore(QModelIndex());
                QCOMPARE(Env.Dialogs.Texts().size(), 1);
                QVERIFY2(Env.Dialogs.Texts().first().contains(QLatin1String("division by zero")), qPrintable(Env.Dialogs.Texts().first()));
                QVERIFY(m.rowCount() < failingRow);
            }
            form.reject();
        }

        // The metadata: every name quoted, as the database spells it.
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE \"Orders\" (\"Id\" INTEGER PRIMARY KEY, total INTEGER)")}, error),
                 qPrintable(error));
        KXP lib;
        QVERIFY(lib.NewProject(QStringLiteral("meta")));
        QVERIFY2(lib.Connect(PgConnection(schema)), qPrintable(lib.LastError));
        const TqbMetadata m = LoadOfflineMetadata(*lib.Project(), qbPostgreSQL);
        QVERIFY(m.Object(QStringLiteral("Orders")));
        QVERIFY(m.Object(QStringLiteral("Orders"))->Ident.Quoted);
        QVERIFY(m.Object(QStringLiteral("items")));
        QVERIFY(m.Object(QStringLiteral("items"))->Ident.Quoted);
        QCOMPARE(m.Object(QStringLiteral("items"))->Ident.Text, QStringLiteral("items"));
        QVERIFY(m.Object(QStringLiteral("Orders"))->Fields.at(0).Ident.Quoted);
        QVERIFY(m.Object(QStringLiteral("Orders"))->Fields.at(1).Ident.Quoted);
        // Custom views and the views' own kind: only tables and views are offered.
        QVERIFY(!m.Object(QStringLiteral("cv_items")));
        // A statement built from the metadata runs on the server, whatever words the names are.
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE \"to\" (\"from\" text, \"to\" text, \"only\" integer, \"do\" integer, "
                                            "\"current_date\" date, \"user\" text, \"array\" integer)")},
                        error),
                 qPrintable(error));
        {
            KXP words;
            QVERIFY(words.NewProject(QStringLiteral("words")));
            QVERIFY2(words.Connect(PgConnection(schema)), qPrintable(words.LastError));
            const TqbMetadata wm = LoadOfflineMetadata(*words.Project(), qbPostgreSQL);
            const TqbObject *to = wm.Object(QStringLiteral("to"));
            QVERIFY(to);
            TSelect sel;
            sel.From.Name = to->Ident;
            for (const TqbField &f : to->Fields)
                sel.Columns << TColumn{to->Ident, f.Ident};
            QCOMPARE(sel.Columns.size(), 7);
            QSqlQuery run(db);
            QVERIFY2(run.exec(Write(sel, qbPostgreSQL)), qPrintable(Write(sel, qbPostgreSQL) + QLatin1Char(' ') + run.lastError().text()));
        }
        // A table of another schema with the name of one of the project's: its box
        // shows what the statement names of it, and the project's relationships do
        // not join it.
        const QString other = QStringLiteral("qbo_") + Suffix;
        auto dropOther = qScopeGuard([&] { RunAll(db, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(other)}, error); });
        QVERIFY2(RunAll(db, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(other), QStringLiteral("CREATE SCHEMA %1").arg(other),
                             QStringLiteral("CREATE TABLE %1.items (code text PRIMARY KEY, label text, id integer)").arg(other),
                             QStringLiteral("CREATE TABLE notes (id integer PRIMARY KEY, item_id integer REFERENCES items (id))"),
                             QStringLiteral("CREATE VIEW v_twin AS SELECT i.name, o.label FROM items i "
                                            "LEFT JOIN %1.items o ON o.code = i.name").arg(other)},
                        error),
                 qPrintable(error));
        {
            TAppContext ctx;
            QVERIFY2(ConnectContext(ctx, QStringLiteral("twin"), PgConnection(schema)), qPrintable(ctx.GeneratorApp->LastError));
            QString name = QStringLiteral("v_twin"), shown;
            QVERIFY(DoView(*ctx.GeneratorApp, QStringLiteral("SHOW"), name, shown));
            QVERIFY2(shown.contains(other + QStringLiteral(".items")), qPrintable(shown));
            Env.Dialogs.Clear();
            TfrmQueryBuilder form(ctx);
            form.SetQBMode(qbView);
            form.SetQBType(qbPostgreSQL);
            form.SetName(name);
            form.SetSQL(shown);
            form.show();
            QCoreApplication::processEvents();
            QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
            TQueryBuilderView &b = *form.FQueryBuilder;
            QCOMPARE(b.RefCount(), 2);
            QCOMPARE(b.Ref(1).Schema.Text, other);
            QCOMPARE(b.BoxFields(0), QStringList({QStringLiteral("id"), QStringLiteral("name")}));
            QCOMPARE(b.BoxFields(1), QStringList({QStringLiteral("label")}));
            form.reject();

            TQueryBuilderView alone;
            alone.SetDialect(qbPostgreSQL);
            alone.SetMetadata(LoadOfflineMetadata(*ctx.GeneratorApp->Project(), qbPostgreSQL));
            TSelect twin;
            twin.From.Schema = ProjectName(other, qbPostgreSQL);
            twin.From.Name = ProjectName(QStringLiteral("items"), qbPostgreSQL);
            alone.SetSelect(twin);
            QCOMPARE(alone.AddObject(QStringLiteral("notes")), 1);
            QCOMPARE(alone.Select().Joins.first().On, QStringLiteral("1 = 1"));
            QCOMPARE(alone.AddObject(QStringLiteral("items")), 2);
            QCOMPARE(alone.Select().Joins.last().On, QStringLiteral("\"notes\".\"item_id\" = \"items_1\".\"id\""));
        }
        dropOther.dismiss();
        RunAll(db, {QStringLiteral("DROP SCHEMA %1 CASCADE").arg(other), QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema)}, error);
        db.close();
    }

    void mariadb()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnMariaDb(QStringLiteral("qb_my"), QStringLiteral("qb_") + Suffix, db, error), qPrintable(error));
        TKXPConnection c = MyTestConnection(db.databaseName());
        c.Name = c.DatabaseName;
        Lifecycle(c, db, dbMySQL, qbMySQL);

        // A view whose strings hold a quote (MariaDB gives it back after a
        // backslash) and a hexadecimal literal opens in the builder, and the
        // statement the builder writes runs on the server with the same rows.
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE notes (id BINARY(2) PRIMARY KEY, body VARCHAR(40))"),
                             QStringLiteral("INSERT INTO notes VALUES (x'0001', 'it''s here'), (x'0002', 'plain')"),
                             QStringLiteral("CREATE VIEW quoted_notes AS SELECT HEX(id) AS code, body FROM notes "
                                            "WHERE body LIKE '%it''s%' AND id <> X'0002'")},
                        error),
                 qPrintable(error));
        {
            TAppContext ctx;
            QVERIFY2(ConnectContext(ctx, QStringLiteral("qb"), c), qPrintable(ctx.GeneratorApp->LastError));
            KXP &lib = *ctx.GeneratorApp;
            QString name = QStringLiteral("quoted_notes"), shown;
            QVERIFY(DoView(lib, QStringLiteral("SHOW"), name, shown, true));
            Env.Dialogs.Clear();
            TfrmQueryBuilder form(ctx);
            form.SetQBMode(qbView);
            form.SetQBType(qbMySQL);
            form.SetName(name);
            form.SetSQL(shown);
            form.show();
            QCoreApplication::processEvents();
            QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n')) + QLatin1Char('\n') + shown));
            QCOMPARE(form.pcMain->currentWidget(), form.tsBuilder);
            const QString written = form.FQueryBuilder->SqlText();
            QSqlQuery q(db);
            QVERIFY2(q.exec(written), qPrintable(written + QLatin1Char(' ') + q.lastError().text()));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("0001"));
            QCOMPARE(q.value(1).toString(), QStringLiteral("it's here"));
            QVERIFY(!q.next());
            form.reject();
        }

        // A custom view typed over several lines with a MySQL "#" comment keeps
        // the lines after the comment: the stored statement filters as typed.
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE hashed (id INT PRIMARY KEY, kept INT)"),
                             QStringLiteral("INSERT INTO hashed VALUES (1, 1), (2, 0), (3, 0)")},
                        error),
                 qPrintable(error));
        {
            TAppContext ctx;
            QVERIFY2(ConnectContext(ctx, QStringLiteral("qb"), c), qPrintable(ctx.GeneratorApp->LastError));
            KXP &lib = *ctx.GeneratorApp;
            Env.Dialogs.Clear();
            TfrmQueryBuilder form(ctx);
            form.SetQBMode(qbCustomView);
            form.SetQBType(qbMySQL);
            form.SetName(QStringLiteral("kept_rows"));
            form.SetSQL(QString());
            form.SetEditMode(false);
            form.show();
            QCoreApplication::processEvents();
            form.pcMain->setCurrentWidget(form.tsSQL);
            form.mmSQL->setFocus();
            QTest::keyClicks(form.mmSQL, QStringLiteral("SELECT id FROM hashed # only the kept rows"));
            QTest::keyClick(form.mmSQL, Qt::Key_Return);
            QTest::keyClicks(form.mmSQL, QStringLiteral("WHERE kept = 1"));
            QTest::mouseClick(form.btnOK, Qt::LeftButton);
            QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
            const KXPTable *cv = lib.Database()->Table(QStringLiteral("kept_rows"));
            QVERIFY2(cv, qPrintable(lib.LastError));
            const QString stored = cv->TblCustomViewSql();
            QVERIFY2(!stored.contains(QLatin1Char('\n')), qPrintable(stored));
            QSqlQuery q(db);
            QVERIFY2(q.exec(stored), qPrintable(stored + QLatin1Char(' ') + q.lastError().text()));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QVERIFY2(!q.next(), qPrintable(stored));
        }
        DropOwnMariaDb(db);
        db.close();
    }

    // The result rows show a number as the database holds it: every digit of a
    // DECIMAL(65,30) and the places of a price, not a double's rounding.
    void exactNumbers_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mariadb decimal(65,30)") << false << "rate" << "19.990000000000000000000000000001";
        QTest::newRow("mariadb decimal(10,2)") << false << "price" << "95.70";
        QTest::newRow("mariadb decimal(38,0)") << false << "big" << "12345678901234567890123456789012345678";
        QTest::newRow("mariadb bigint unsigned") << false << "id" << "18446744073709551615";
        QTest::newRow("postgresql numeric(65,30)") << true << "rate" << "19.990000000000000000000000000001";
        QTest::newRow("postgresql numeric(10,2)") << true << "price" << "95.70";
    }
    void exactNumbers()
    {
        QFETCH(bool, postgres);
        QFETCH(QString, column);
        QFETCH(QString, shown);
        if (postgres)
            REQUIRE_SERVER("VBX_PG_HOST");
        else
            REQUIRE_SERVER("VBX_MY_HOST");
        QSqlDatabase db;
        QString error;
        const QString schema = QStringLiteral("qb_exact_") + Suffix;
        QVERIFY2(OpenOwnServerDb(postgres, QStringLiteral("qb_exact"), schema, db, error), qPrintable(error));
        const auto drop = qScopeGuard([&] { DropOwnServerDb(postgres, db, schema); });
        QVERIFY2(RunAll(db,
                        {postgres ? QStringLiteral("CREATE TABLE amounts (id bigint, rate numeric(65,30), price numeric(10,2), big numeric(38,0))")
                                  : QStringLiteral("CREATE TABLE amounts (id BIGINT UNSIGNED, rate DECIMAL(65,30), price DECIMAL(10,2), big DECIMAL(38,0))"),
                         QStringLiteral("INSERT INTO amounts VALUES (%1, 19.990000000000000000000000000001, 95.70, "
                                        "12345678901234567890123456789012345678)")
                             .arg(postgres ? QStringLiteral("1") : QStringLiteral("18446744073709551615"))},
                        error),
                 qPrintable(error));
        TQueryResultModel model;
        QVERIFY2(model.Open(db, QStringLiteral("SELECT id, rate, price, big FROM amounts"), error), qPrintable(error));
        QCOMPARE(model.rowCount(), 1);
        const int c = QStringList{QStringLiteral("id"), QStringLiteral("rate"), QStringLiteral("price"), QStringLiteral("big")}.indexOf(column);
        QCOMPARE(model.data(model.index(0, c), Qt::DisplayRole).toString(), shown);
    }

    // A MariaDB zero date (WordPress keeps 0000-00-00 00:00:00 in its NOT NULL
    // dates) is shown as such in the result rows, apart from a NULL.
    void zeroDates()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnMariaDb(QStringLiteral("qb_zero_my"), QStringLiteral("qb_zero_") + Suffix, db, error), qPrintable(error));
        const auto drop = qScopeGuard([&] { DropOwnMariaDb(db); });
        QVERIFY2(RunAll(db, {QStringLiteral("SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'"),
                             QStringLiteral("CREATE TABLE posts (id INT PRIMARY KEY, posted DATETIME NOT NULL DEFAULT '0000-00-00 00:00:00', "
                                            "day DATE, gone DATETIME)"),
                             QStringLiteral("INSERT INTO posts VALUES (1, '0000-00-00 00:00:00', '0000-00-00', NULL)")},
                        error),
                 qPrintable(error));
        TQueryResultModel model;
        QVERIFY2(model.Open(db, QStringLiteral("SELECT posted, day, gone FROM posts"), error), qPrintable(error));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("0000-00-00 00:00:00"));
        QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("0000-00-00"));
        QCOMPARE(model.data(model.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("(null)"));
    }

    // MariaDB's driver holds a whole result in memory before its first row: the
    // rows of a SELECT are asked for a page at a time, in the statement's own
    // order, within its own LIMIT; a statement the server takes only as written
    // runs as it is. The server counts the rows it sent.
    void mariadbPages_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("readByOpen");
        const int chunk = TQueryResultModel::ChunkRows + 1;
        QTest::newRow("ordered") << QStringLiteral("SELECT id FROM items ORDER BY id DESC;") << 5000 << 5000 << 1 << chunk;
        QTest::newRow("comment at the end") << QStringLiteral("SELECT id FROM items WHERE id > 10 ORDER BY id -- all")
                                            << 4990 << 11 << 5000 << chunk;
        QTest::newRow("own limit") << QStringLiteral("SELECT id FROM items ORDER BY id DESC LIMIT 4500") << 4500 << 5000
                                   << 501 << chunk;
        QTest::newRow("union") << QStringLiteral("SELECT id FROM items WHERE id <= 3000 UNION ALL "
                                                 "SELECT id FROM items WHERE id > 3000 ORDER BY id")
                               << 5000 << 1 << 5000 << chunk;
        // The same name twice cannot stand in a derived table, nor a second LIMIT after the first.
        QTest::newRow("as written") << QStringLiteral("SELECT a.id, b.id FROM items a JOIN items b ON b.id = a.id "
                                                      "ORDER BY a.id LIMIT 4500")
                                    << 4500 << 1 << 4500 << 4500;
    }

    void mariadbPages()
    {
        QFETCH(QString, sql);
        QFETCH(int, rows);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, readByOpen);
        REQUIRE_SERVER("VBX_MY_HOST");
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnMariaDb(QStringLiteral("qb_pages_my_") + QLatin1String(QTest::currentDataTag()), QStringLiteral("qb_pages_") + Suffix, db, error), qPrintable(error));
        const auto drop = qScopeGuard([&] { DropOwnMariaDb(db); });
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE items (id INT PRIMARY KEY)"),
                             QStringLiteral("INSERT INTO items WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 99) "
                                            "SELECT 1 + a.i * 50 + b.i FROM s a CROSS JOIN s b WHERE b.i < 50"),
                            },
                        error),
                 qPrintable(error));
        const auto sent = [&db] {
            QSqlQuery q(db);
            return q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Rows_sent'")) && q.next() ? q.value(1).toInt() : -1;
        };
        const int before = sent();
        TQueryResultModel model;
        QVERIFY2(model.Open(db, sql, error), qPrintable(error));
        QCOMPARE(sent() - before, readByOpen);
        QCOMPARE(model.rowCount(), TQueryResultModel::PageSize);
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), rows);
        QCOMPARE(model.data(model.index(0, 0)).toInt(), first);
        QCOMPARE(model.data(model.index(rows - 1, 0)).toInt(), last);
        // Every row once, in order.
        for (int r = 1; r < rows; ++r)
            QCOMPARE(qAbs(model.data(model.index(r, 0)).toInt() - model.data(model.index(r - 1, 0)).toInt()), 1);
        model.Clear();
    }

    // The ODBC drivers of MariaDB and PostgreSQL read a whole result before its
    // first row unless told otherwise: there too the rows come a page at a time.
    // What the server made counts itself: MariaDB the rows it sent, PostgreSQL a
    // sequence the statement draws on for each row.
    void odbcPages_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("mariadb") << "mariadb";
        QTest::newRow("postgresql") << "postgresql";
    }

    void odbcPages()
    {
        QFETCH(QString, engine);
        const bool postgres = engine == QLatin1String("postgresql");
        if (postgres)
            REQUIRE_SERVER("VBX_PG_HOST");
        else
            REQUIRE_SERVER("VBX_MY_HOST");
        if (!OdbcAvailable())
            QSKIP("unixODBC is not installed");
        const QString schema = QStringLiteral("qb_odbcpages_") + Suffix;
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnServerDb(postgres, QStringLiteral("qb_odbcpages"), schema, db, error), qPrintable(error));
        const auto drop = qScopeGuard([&] { DropOwnServerDb(postgres, db, schema); });
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE items (id INT PRIMARY KEY)"),
                             QStringLiteral("INSERT INTO items WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 99) "
                                            "SELECT 1 + a.i * 50 + b.i FROM s a CROSS JOIN s b WHERE b.i < 50")},
                        error),
                 qPrintable(error));
        QSqlDatabase odbc = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("qb_odbcpages_") + engine);
        odbc.setDatabaseName(postgres ? QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3")
                                            .arg(EnvVar("VBX_PG_HOST"), EnvVar("VBX_PG_PORT"), EnvVar("VBX_PG_DB"))
                                      : QStringLiteral("DRIVER={MariaDB Unicode};SERVER=%1;PORT=%2;DATABASE=%3")
                                            .arg(EnvVar("VBX_MY_HOST"), EnvVar("VBX_MY_PORT"), db.databaseName()));
        odbc.setUserName(EnvVar(postgres ? "VBX_PG_USER" : "VBX_MY_USER"));
        odbc.setPassword(EnvVar(postgres ? "VBX_PG_PASSWORD" : "VBX_MY_PASSWORD"));
        QVERIFY2(odbc.open(), qPrintable(odbc.lastError().text()));
        const auto close = qScopeGuard([&] { odbc.close(); });
        // (The statement runs in a read-only transaction: the sequence is a
        // temporary one of the session, which such a transaction may draw on.)
        if (postgres)
            QVERIFY2(RunAll(odbc, {QStringLiteral("SET search_path TO ") + schema, QStringLiteral("CREATE TEMPORARY SEQUENCE calls")}, error),
                     qPrintable(error));
        const auto made = [&] {
            QSqlQuery q(odbc);
            const bool read = q.exec(postgres ? QStringLiteral("SELECT last_value FROM calls") : QStringLiteral("SHOW SESSION STATUS LIKE 'Rows_sent'"))
                              && q.next();
            return read ? q.value(postgres ? 0 : 1).toInt() : -1;
        };
        const int before = postgres ? 0 : made();
        TQueryResultModel model;
        QVERIFY2(model.Open(odbc, postgres ? QStringLiteral("SELECT id, nextval('calls') FROM items") : QStringLiteral("SELECT id FROM items"), error),
                 qPrintable(error));
        QCOMPARE(made() - before, TQueryResultModel::ChunkRows + 1);
        QCOMPARE(model.rowCount(), TQueryResultModel::PageSize);
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        QSet<int> ids;
        for (int r = 0; r < model.rowCount(); ++r)
            ids.insert(model.data(model.index(r, 0)).toInt());
        QCOMPARE(ids.size(), 5000);
        // A SELECT that would write its rows elsewhere runs in the read-only
        // transaction too: the server refuses it, and no table is made.
        if (postgres) {
            QVERIFY(!model.Open(odbc, QStringLiteral("SELECT id INTO items_copy FROM items"), error));
            QVERIFY2(error.contains(QLatin1String("read-only transaction")), qPrintable(error));
            QCOMPARE(ColumnCount(db, QStringLiteral("items_copy")), -1);
        }
        model.Clear();
    }

    // A MariaDB database reached through ODBC: the builder encloses names in the
    // driver's back-quotes (a double quote would make a string there), so the
    // statement it writes runs and the view made of it is created under its name.
    void mariadbThroughOdbc()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        if (!OdbcAvailable())
            QSKIP("unixODBC is not installed");
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnMariaDb(QStringLiteral("qb_odbc"), QStringLiteral("qbodbc_") + Suffix, db, error), qPrintable(error));
        auto drop = qScopeGuard([&] { DropOwnMariaDb(db); });
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE `order` (`order id` INT PRIMARY KEY, `ship to` VARCHAR(20), `select` INT)"),
                             QStringLiteral("CREATE TABLE `order lines` (`line id` INT PRIMARY KEY, `order id` INT, `unit price` DECIMAL(10,2), "
                                            "FOREIGN KEY (`order id`) REFERENCES `order` (`order id`))"),
                             QStringLiteral("INSERT INTO `order` VALUES (1, 'Boston', 7)"),
                             QStringLiteral("INSERT INTO `order lines` VALUES (10, 1, 2.50)")},
                         error),
                 qPrintable(error));
        const QString connStr = QStringLiteral("DRIVER={MariaDB Unicode};SERVER=%1;PORT=%2;DATABASE=%3")
                                    .arg(EnvVar("VBX_MY_HOST"), EnvVar("VBX_MY_PORT"), db.databaseName());
        TKXPConnection c;
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.ConnectionString = connStr;
        c.User = EnvVar("VBX_MY_USER");
        c.Password = EnvVar("VBX_MY_PASSWORD");
        TAppContext ctx;
        QVERIFY2(ConnectContext(ctx, QStringLiteral("qbodbc"), c), qPrintable(ctx.GeneratorApp->LastError));
        KXP &lib = *ctx.GeneratorApp;
        const TViewContext view = ViewContextOf(lib);
        QCOMPARE(view.Type, dbODBC);
        QCOMPARE(view.QuoteStart, QStringLiteral("`"));
        QCOMPARE(view.QuoteEnd, QStringLiteral("`"));
        QString qs, qe;
        GetSQLQuote(&lib, qs, qe);
        QCOMPARE(qs + qe, QStringLiteral("``"));
        const TqbType dialect = DialectOf(view.Type, view.QuoteStart);

        // The builder's statement over both tables, joined through their key.
        TfrmQueryBuilder form(ctx);
        form.SetQBMode(qbView);
        form.SetQBType(dialect);
        form.SetName(QStringLiteral("order summary"));
        form.show();
        QCoreApplication::processEvents();
        QCOMPARE(form.FQueryBuilder->AddObject(QStringLiteral("order")), 0);
        QCOMPARE(form.FQueryBuilder->AddObject(QStringLiteral("order lines")), 1);
        QCOMPARE(form.FQueryBuilder->LinkCount(), 1);
        form.FQueryBuilder->SetFieldChecked(0, QStringLiteral("ship to"), true);
        form.FQueryBuilder->SetFieldChecked(0, QStringLiteral("select"), true);
        form.FQueryBuilder->SetFieldChecked(1, QStringLiteral("unit price"), true);
        const QString sql = form.FQueryBuilder->SqlText();
        QVERIFY2(!sql.contains(QLatin1Char('"')), qPrintable(sql));
        TOdbcConnection conn;
        QVERIFY2(conn.Connect(connStr + QStringLiteral(";UID=%1;PWD={%2}").arg(c.User, c.Password), error), qPrintable(error));
        QList<QStringList> rows;
        QVERIFY2(conn.Query(sql, {}, rows, error), qPrintable(sql + QLatin1Char(' ') + error));
        QCOMPARE(rows, (QList<QStringList>{{QStringLiteral("Boston"), QStringLiteral("7"), QStringLiteral("2.50")}}));

        // OK makes the view on the server, under the name with its blank.
        form.pcMain->setCurrentWidget(form.tsSQL);
        Env.Dialogs.Clear();
        form.btnOK->click();
        QVERIFY2(!form.isVisible(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QCOMPARE(ColumnCount(db, QStringLiteral("`order summary`")), 3);
        QVERIFY(lib.Database()->Table(QStringLiteral("order summary")));

        // Alter View shows the view's own statement, its SELECT alone for the
        // builder, and the altered view keeps its check option.
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE VIEW `big orders` AS SELECT `order id`, `select` FROM `order` "
                                            "WHERE `select` > 5 WITH CHECK OPTION")},
                        error),
                 qPrintable(error));
        QVERIFY2(lib.SynchronizeDatabase(false), qPrintable(lib.LastError));
        QString name = QStringLiteral("big orders"), shown;
        QVERIFY(DoView(lib, QStringLiteral("SHOW"), name, shown, true));
        QVERIFY2(shown.contains(QStringLiteral("`select` > 5")) && !shown.contains(QStringLiteral("CHECK OPTION")), qPrintable(shown));
        shown.replace(QStringLiteral("> 5"), QStringLiteral("> 6"));
        QVERIFY(DoView(lib, QStringLiteral("ALTER"), name, shown, true));
        rows.clear();
        QVERIFY2(conn.Query(QStringLiteral("SHOW CREATE VIEW `big orders`"), {}, rows, error) && rows.size() == 1, qPrintable(error));
        QVERIFY2(rows.first().value(1).contains(QStringLiteral("> 6")) && rows.first().value(1).endsWith(QStringLiteral("CHECK OPTION")),
                 qPrintable(rows.first().value(1)));
    }

    // PostgreSQL reached through ODBC: names with capitals are written in quotes,
    // which keep them from being folded to lower case there.
    void postgresqlThroughOdbc()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        if (!OdbcAvailable())
            QSKIP("unixODBC is not installed");
        const QString schema = QStringLiteral("qbodbc_") + Suffix;
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnPostgres(QStringLiteral("qb_pgodbc"), schema, db, error), qPrintable(error));
        auto drop = qScopeGuard([&] { RunAll(db, {QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema)}, error); });
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE \"InvoiceLine\" (\"InvoiceLineId\" INTEGER PRIMARY KEY, "
                                            "\"UnitPrice\" NUMERIC(10,2), quantity INTEGER)"),
                             QStringLiteral("INSERT INTO \"InvoiceLine\" VALUES (1, 0.99, 2)")},
                         error),
                 qPrintable(error));
        // The schema is the connection's (its search path is set on connecting).
        const QString connStr = QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3")
                                    .arg(EnvVar("VBX_PG_HOST"), EnvVar("VBX_PG_PORT"), EnvVar("VBX_PG_DB"));
        TKXPConnection c;
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.ConnectionString = connStr;
        c.User = EnvVar("VBX_PG_USER");
        c.Password = EnvVar("VBX_PG_PASSWORD");
        c.Schema = schema;
        TAppContext ctx;
        QVERIFY2(ConnectContext(ctx, QStringLiteral("qbpgodbc"), c), qPrintable(ctx.GeneratorApp->LastError));
        KXP &lib = *ctx.GeneratorApp;
        const TViewContext view = ViewContextOf(lib);
        QCOMPARE(view.QuoteStart, QStringLiteral("\""));
        TQueryBuilderView builder;
        builder.SetDialect(DialectOf(view.Type, view.QuoteStart));
        builder.SetMetadata(LoadOfflineMetadata(*lib.Project(), builder.Dialect()));
        QCOMPARE(builder.AddObject(QStringLiteral("InvoiceLine")), 0);
        for (const QString &f : {QStringLiteral("InvoiceLineId"), QStringLiteral("UnitPrice"), QStringLiteral("quantity")})
            builder.SetFieldChecked(0, f, true);
        const QString sql = builder.SqlText();
        TOdbcConnection conn;
        QVERIFY2(conn.Connect(connStr + QStringLiteral(";UID=%1;PWD={%2}").arg(c.User, c.Password), error), qPrintable(error));
        QList<QStringList> rows;
        QVERIFY2(conn.Query(QStringLiteral("SET search_path TO %1").arg(schema), {}, rows, error), qPrintable(error));
        QVERIFY2(conn.Query(sql, {}, rows, error), qPrintable(sql + QLatin1Char(' ') + error));
        QCOMPARE(rows, (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("0.99"), QStringLiteral("2")}}));

        // PostgreSQL has no ALTER VIEW that changes the statement: the view is
        // made again with the builder's SQL.
        QString name = QStringLiteral("Line Totals"), viewSql = sql;
        QVERIFY2(DoView(lib, QStringLiteral("CREATE"), name, viewSql, true), qPrintable(lib.LastError));
        viewSql = QStringLiteral("SELECT \"InvoiceLineId\", quantity * 2 AS doubled FROM \"InvoiceLine\"");
        QVERIFY(DoView(lib, QStringLiteral("ALTER"), name, viewSql, true));
        rows.clear();
        QVERIFY2(conn.Query(QStringLiteral("SELECT doubled FROM \"Line Totals\""), {}, rows, error), qPrintable(error));
        QCOMPARE(rows, (QList<QStringList>{{QStringLiteral("4")}}));
    }

    // A SQLite file reached through ODBC has no statement that shows a view:
    // Alter View shows the definition read with the schema.
    void sqliteThroughOdbc()
    {
        if (!OdbcAvailable())
            QSKIP("unixODBC is not installed");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("qbodbc.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("qbodbc_sqlite"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QString error;
            QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE \"order\" (id INTEGER PRIMARY KEY, total INTEGER)"),
                                 QStringLiteral("CREATE VIEW \"big orders\" AS SELECT id FROM \"order\" WHERE total > 5")},
                            error),
                     qPrintable(error));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("qbodbc_sqlite"));
        TKXPConnection c;
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.ConnectionString = QStringLiteral("DRIVER=SQLite3;DATABASE=") + file;
        KXP lib;
        QVERIFY(lib.NewProject(QStringLiteral("qbodbclite")));
        QVERIFY2(lib.Connect(c), qPrintable(lib.LastError));
        QString name = QStringLiteral("big orders"), shown;
        QVERIFY(DoView(lib, QStringLiteral("SHOW"), name, shown, true));
        QCOMPARE(shown, QStringLiteral("SELECT id FROM \"order\" WHERE total > 5"));
        name = QStringLiteral("order");
        QVERIFY(!DoView(lib, QStringLiteral("SHOW"), name, shown, true));
        QVERIFY(shown.isEmpty());

        // Nor has SQLite an ALTER VIEW: the view is made again.
        name = QStringLiteral("big orders");
        QString sql = QStringLiteral("SELECT id, total FROM \"order\" WHERE total > 50");
        QVERIFY(DoView(lib, QStringLiteral("ALTER"), name, sql, true));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("qbodbc_sqlite2"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'big orders'")) && q.next());
            QVERIFY2(q.value(0).toString().contains(QLatin1String("total > 50")), qPrintable(q.value(0).toString()));
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("qbodbc_sqlite2"));
    }

    // A stored statement run on the Result page or by Execute: a second
    // statement never runs (the victim stays), and one that runs past the
    // deadline is stopped and reported; on PostgreSQL's own driver and behind
    // ODBC (MariaDB's driver with multi-statements switched on by the string).
    void resultPageRunsOneStatement_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("sql");
        for (const char *target : {"postgresql", "postgresql odbc", "mariadb odbc"}) {
            const bool postgres = QByteArray(target).startsWith("postgresql");
            QTest::addRow("%s: second statement on the result page", target)
                << target << QStringLiteral("SELECT 1 AS a FROM victim; DROP TABLE victim");
            QTest::addRow("%s: second statement executed", target)
                << target << QStringLiteral("DELETE FROM victim WHERE a = 0; DROP TABLE victim");
            QTest::addRow("%s: sleep past the deadline", target)
                << target << (postgres ? QStringLiteral("SELECT pg_sleep(5) AS s FROM victim") : QStringLiteral("SELECT SLEEP(5) AS s FROM victim"));
        }
    }

    void resultPageRunsOneStatement()
    {
        QFETCH(QString, target);
        QFETCH(QString, sql);
        const bool postgres = target.startsWith(QLatin1String("postgresql"));
        if (postgres)
            REQUIRE_SERVER("VBX_PG_HOST");
        else
            REQUIRE_SERVER("VBX_MY_HOST");
        if (target.endsWith(QLatin1String("odbc")) && !OdbcAvailable())
            QSKIP("unixODBC is not installed");
        EngineStatement::SetDeadlineMs(1000);
        const auto deadline = qScopeGuard([] { EngineStatement::SetDeadlineMs(0); });
        const QString schema = QStringLiteral("qb_onestmt_") + Suffix;
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnServerDb(postgres, QStringLiteral("qb_onestmt"), schema, db, error), qPrintable(error));
        const auto drop = qScopeGuard([&] { DropOwnServerDb(postgres, db, schema); });
        QVERIFY2(AddVictim(db, error), qPrintable(error));
        TAppContext ctx;
        QVERIFY2(ConnectContext(ctx, QStringLiteral("onestmt"), ServerConnection(target, schema, db)), qPrintable(ctx.GeneratorApp->LastError));
        {
            TfrmQueryBuilder form(ctx);
            form.SetQBMode(qbSQLEditor);
            form.SetQBType(postgres ? qbPostgreSQL : qbMySQL);
            form.show();
            QCoreApplication::processEvents();
            form.pcMain->setCurrentWidget(form.tsSQL);
            form.mmSQL->setText(sql);
            Env.Dialogs.Clear();
            form.ExecuteSQL();
            // Refused or stopped, with the database's reason.
            QCOMPARE(Env.Dialogs.Texts().size(), 1);
            QVERIFY2(!Env.Dialogs.Texts().constFirst().contains(QLatin1String("executed")), qPrintable(Env.Dialogs.Texts().constFirst()));
            form.reject();
        }
        QCOMPARE(ColumnCount(db, QStringLiteral("victim")), 1);
    }

    // The server sends the first rows of the Result page and then says nothing
    // more: as the grid scrolls to its end, the page read that waits for the
    // server ends soon after the statement deadline with a box that names the
    // server, the scripted one and the real one closed by a click; the rows read
    // before stay. The connection is not cut while it only waits for the user.
    void resultScrollEndsInTime_data()
    {
        QTest::addColumn<bool>("realBox");
        QTest::newRow("scripted box") << false;
        QTest::newRow("real box") << true;
    }

    void resultScrollEndsInTime()
    {
        QFETCH(bool, realBox);
        REQUIRE_SERVER("VBX_PG_HOST");
        // Long enough that the server's own deadline does not end the statement
        // before the relay goes silent.
        EngineStatement::SetDeadlineMs(3000);
        const auto deadline = qScopeGuard([] { EngineStatement::SetDeadlineMs(0); });
        const QString schema = QStringLiteral("qb_silent_") + Suffix;
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnPostgres(QStringLiteral("qb_silent"), schema, db, error), qPrintable(error));
        const auto drop = qScopeGuard([&] { DropOwnServerDb(true, db, schema); });
        TSilencingRelay relay(EnvVar("VBX_PG_HOST"), EnvVar("VBX_PG_PORT").toInt());
        QVERIFY(relay.Port() > 0);
        TKXPConnection c = PgConnection(schema);
        c.Host = QStringLiteral("127.0.0.1");
        c.Port = relay.Port();
        TAppContext ctx;
        QVERIFY2(ConnectContext(ctx, QStringLiteral("silent"), c), qPrintable(ctx.GeneratorApp->LastError));
        TfrmQueryBuilder form(ctx);
        form.SetQBMode(qbSQLEditor);
        form.SetQBType(qbPostgreSQL);
        form.show();
        QCoreApplication::processEvents();
        QAction *execute = form.findChild<QAction *>(QStringLiteral("actExecute"));
        const TQueryResultModel &m = *form.ResultModel;
        const auto scrollToEnd = [&] {
            for (int i = 0; i < 100 && m.canFetchMore(QModelIndex()); ++i)
                QTest::keyClick(form.DBGrid, Qt::Key_End, Qt::ControlModifier);
        };
        // A result left half read longer than the deadline while the user looks
        // at it: the rest comes, and the connection runs the next statement.
        Env.Dialogs.Clear();
        form.pcMain->setCurrentWidget(form.tsSQL);
        form.mmSQL->setText(QStringLiteral("SELECT g FROM generate_series(1, 600) AS g"));
        execute->trigger();
        QCOMPARE(m.rowCount(), TQueryResultModel::PageSize);
        QTest::qWait(ServerWatch::StatementMs() + 500);
        form.DBGrid->setFocus();
        scrollToEnd();
        QCOMPARE(m.rowCount(), 600);
        // A thousand rows at once, then one row every 10 ms.
        form.pcMain->setCurrentWidget(form.tsSQL);
        form.mmSQL->setText(QStringLiteral("SELECT g, repeat('x', 100) AS pad FROM generate_series(1, 1000000) AS g "
                                           "WHERE g <= 1000 OR pg_sleep(0.01) IS NOT NULL"));
        execute->trigger();
        QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QCOMPARE(m.rowCount(), TQueryResultModel::PageSize);
        relay.Silence();
        std::optional<TRealModalBoxes> boxes;
        if (realBox) {
            boxes.emplace();
            boxes->Dialogs.Answer(mrOk);
        }
        const auto shown = [&] { return realBox ? boxes->Dialogs.Texts() : Env.Dialogs.Texts(); };
        form.DBGrid->setFocus();
        qint64 longest = 0;
        for (int i = 0; i < 100 && shown().isEmpty() && m.canFetchMore(QModelIndex()); ++i) {
            QElapsedTimer t;
            t.start();
            QTest::keyClick(form.DBGrid, Qt::Key_End, Qt::ControlModifier);
            longest = qMax(longest, t.elapsed());
        }
        QCOMPARE(shown().size(), 1);
        QVERIFY2(shown().constFirst().startsWith(QStringLiteral("The server \"127.0.0.1:%1\" did not answer in time").arg(relay.Port())),
                 qPrintable(shown().constFirst()));
        // Well within three times the watch's time, however busy the machine is.
        QVERIFY2(longest < 3 * ServerWatch::StatementMs(), qPrintable(QString::number(longest)));
        if (realBox)
            QCOMPARE(boxes->Dialogs.Clicked, QStringList{QStringLiteral("mbOK")});
        QVERIFY(m.rowCount() > TQueryResultModel::PageSize);
        QVERIFY(!m.canFetchMore(QModelIndex()));
        form.reject();
    }

    // A statement on the Result page reads a view whose function writes a
    // marker row: it runs in a read-only transaction, the server refuses the
    // write and no row is left. Execute runs the user's statement to change the
    // database: the row it writes so stays. On PostgreSQL's and MariaDB's own
    // drivers and behind their ODBC drivers.
    void resultPageWritesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("executed");
        for (const char *target : {"postgresql", "postgresql odbc", "mariadb", "mariadb odbc"}) {
            QTest::addRow("%s: result page", target) << target << QStringLiteral("SELECT a FROM v_mark") << false;
            QTest::addRow("%s: executed", target) << target << QStringLiteral("WITH m AS (SELECT a FROM v_mark) SELECT a FROM m") << true;
        }
    }

    void resultPageWritesNothing()
    {
        QFETCH(QString, target);
        QFETCH(QString, sql);
        QFETCH(bool, executed);
        const bool postgres = target.startsWith(QLatin1String("postgresql"));
        if (postgres)
            REQUIRE_SERVER("VBX_PG_HOST");
        else
            REQUIRE_SERVER("VBX_MY_HOST");
        if (target.endsWith(QLatin1String("odbc")) && !OdbcAvailable())
            QSKIP("unixODBC is not installed");
        const QString schema = QStringLiteral("qb_marks_") + Suffix;
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnServerDb(postgres, QStringLiteral("qb_marks"), schema, db, error), qPrintable(error));
        const auto drop = qScopeGuard([&] { DropOwnServerDb(postgres, db, schema); });
        QVERIFY2(RunAll(db,
                        postgres ? QStringList{QStringLiteral("CREATE TABLE %1.marks (a INT)").arg(schema),
                                               QStringLiteral("CREATE FUNCTION %1.mark() RETURNS int LANGUAGE sql VOLATILE "
                                                              "AS 'INSERT INTO %1.marks VALUES (1) RETURNING a'").arg(schema),
                                               QStringLiteral("CREATE VIEW %1.v_mark AS SELECT %1.mark() AS a").arg(schema)}
                                 : QStringList{QStringLiteral("CREATE TABLE marks (a INT)"),
                                               QStringLiteral("CREATE FUNCTION mark() RETURNS INT NOT DETERMINISTIC MODIFIES SQL DATA "
                                                              "BEGIN INSERT INTO marks VALUES (1); RETURN 1; END"),
                                               QStringLiteral("CREATE VIEW v_mark AS SELECT mark() AS a")},
                        error),
                 qPrintable(error));
        const QStringList shown = RunInBuilder(ServerConnection(target, schema, db), sql, error, postgres ? qbPostgreSQL : qbMySQL);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        if (executed) {
            QCOMPARE(shown, QStringList{ExecutedText(target)});
        } else {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(!shown.constFirst().contains(QLatin1String("executed")), qPrintable(shown.constFirst()));
        }
        QSqlQuery q(db);
        QVERIFY(q.exec(postgres ? QStringLiteral("SELECT COUNT(*) FROM %1.marks").arg(schema) : QStringLiteral("SELECT COUNT(*) FROM marks")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), executed ? 1 : 0);
    }

    // Execute runs the user's own statement and commits it: another session
    // reads the row it changed, the message is the engine's, and the Result
    // page then shows the row as it is now. On a SQLite file opened by the
    // program and through the SQLite3 ODBC driver, on PostgreSQL and MariaDB
    // through their own drivers and through their ODBC drivers.
    void executeChangesTheDatabase_data()
    {
        QTest::addColumn<QString>("target");
        for (const char *target : {"sqlite", "sqlite odbc", "postgresql", "postgresql odbc", "mariadb", "mariadb odbc"})
            QTest::newRow(target) << QString::fromLatin1(target);
    }

    void executeChangesTheDatabase()
    {
        QFETCH(QString, target);
        const bool odbc = target.endsWith(QLatin1String("odbc"));
        const bool sqlite = target.startsWith(QLatin1String("sqlite"));
        const bool postgres = target.startsWith(QLatin1String("postgresql"));
        if (postgres)
            REQUIRE_SERVER("VBX_PG_HOST");
        else if (!sqlite)
            REQUIRE_SERVER("VBX_MY_HOST");
        if (odbc && !OdbcAvailable())
            QSKIP("unixODBC is not installed");
        QTemporaryDir dir;
        const QString schema = QStringLiteral("qb_exec_") + Suffix;
        QSqlDatabase db;
        QString error;
        TKXPConnection c;
        if (sqlite) {
            const QString file = dir.filePath(QStringLiteral("exec.db"));
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), odbc ? QStringLiteral("qb_exec_sqlite_odbc")
                                                                                : QStringLiteral("qb_exec_sqlite"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            c = odbc ? SqliteOdbcConnection(file) : SqliteConnection(QStringLiteral("exec"), file);
        } else {
            QVERIFY2(OpenOwnServerDb(postgres, QStringLiteral("qb_exec"), schema, db, error), qPrintable(error));
            c = ServerConnection(target, schema, db);
        }
        const auto drop = qScopeGuard([&] {
            if (sqlite)
                db.close();
            else
                DropOwnServerDb(postgres, db, schema);
        });
        QVERIFY2(AddVictim(db, error), qPrintable(error));
        QStringList resultShown;
        bool onResult = false;
        QVariant resultValue;
        const QStringList shown = RunInBuilder(c, QStringLiteral("UPDATE victim SET a = 2 WHERE a = 1;"), error,
                                               sqlite ? qbSQLite : postgres ? qbPostgreSQL : qbMySQL, [&](TfrmQueryBuilder &Form) {
                                                   Form.pcMain->setCurrentWidget(Form.tsSQL);
                                                   Form.mmSQL->setText(QStringLiteral("SELECT a FROM victim"));
                                                   Form.ExecuteSQL();
                                                   resultShown = Env.Dialogs.Texts();
                                                   onResult = Form.pcMain->currentWidget() == Form.tsResult;
                                                   if (Form.ResultModel->rowCount() == 1)
                                                       resultValue = Form.ResultModel->index(0, 0).data();
                                               });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(shown, QStringList{ExecutedText(target)});
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT a FROM victim")) && q.next());
            QCOMPARE(q.value(0).toInt(), 2);
            QVERIFY(!q.next());
        }
        QVERIFY2(resultShown.isEmpty(), qPrintable(resultShown.join(QLatin1Char('\n'))));
        QVERIFY(onResult);
        QCOMPARE(resultValue.toInt(), 2);
    }

    // A library named to SQLite's load_extension is never loaded, on the Result
    // page or run by Execute, on a SQLite file opened by the program or through
    // the SQLite3 ODBC driver (whose own connection loads extensions).
    void sqliteLoadsNoLibrary_data()
    {
        QTest::addColumn<bool>("odbc");
        QTest::addColumn<QString>("sql");
        const QString library = QStringLiteral(VBX_MARKER_LIBRARY);
        for (const bool odbc : {false, true}) {
            const char *route = odbc ? "sqlite odbc" : "sqlite";
            QTest::addRow("%s: result page", route) << odbc << QStringLiteral("SELECT load_extension('%1') AS a FROM docs").arg(library);
            QTest::addRow("%s: executed", route) << odbc
                                                << QStringLiteral("WITH x AS (SELECT load_extension('%1') AS a) SELECT a FROM x").arg(library);
        }
    }

    void sqliteLoadsNoLibrary()
    {
        QFETCH(bool, odbc);
        QFETCH(QString, sql);
        if (odbc && !OdbcAvailable())
            QSKIP("unixODBC is not installed");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("load.db"));
        const QString marker = dir.filePath(QStringLiteral("marker"));
        qputenv("VBX_MARKER_FILE", marker.toLocal8Bit());
        const auto unset = qScopeGuard([] { qunsetenv("VBX_MARKER_FILE"); });
        QString error;
        QVERIFY2(InSqliteFile(file, QStringLiteral("qb_load"), [&error](QSqlDatabase &db) {
                     return RunAll(db, {QStringLiteral("CREATE TABLE docs (body TEXT)"), QStringLiteral("INSERT INTO docs VALUES ('one')")}, error);
                 }),
                 qPrintable(error));
        const QStringList shown = RunInBuilder(odbc ? SqliteOdbcConnection(file) : SqliteConnection(QStringLiteral("load"), file), sql,
                                               error, qbSQLite);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(shown.size(), 1);
        QVERIFY2(!shown.constFirst().contains(QLatin1String("executed")), qPrintable(shown.constFirst()));
        QVERIFY2(!QFile::exists(marker), "the library was loaded");
    }

    // A data source of the user's own whose option bits switch MariaDB's
    // multi-statements on under "OPTIONS" while "OPTION" (which the program used
    // to read alone) gives bits without it: a hidden second statement after the
    // text on the Result page or by Execute runs nowhere; the victim keeps its row.
    void odbcSourceOptionNames_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("sql");
        for (const char *source : {"vbx_qb_option_first", "vbx_qb_options_first"}) {
            QTest::addRow("%s: result page", source) << source << QStringLiteral("SELECT * FROM victim;\n\n\nDELETE FROM victim");
            QTest::addRow("%s: execute", source) << source << QStringLiteral("UPDATE victim SET a = a;\n\n\nDELETE FROM victim");
        }
    }

    void odbcSourceOptionNames()
    {
        QFETCH(QString, source);
        QFETCH(QString, sql);
        REQUIRE_SERVER("VBX_MY_HOST");
        if (!OwnSources)
            QSKIP("unixODBC or the test servers' odbc.ini is not available");
        const QString name = QStringLiteral("qb_optnames_") + Suffix;
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnServerDb(false, QStringLiteral("qb_optnames"), name, db, error), qPrintable(error));
        const auto drop = qScopeGuard([&] { DropOwnServerDb(false, db, name); });
        QVERIFY2(AddVictim(db, error), qPrintable(error));
        TKXPConnection c;
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.ConnectionString = QStringLiteral("DSN=%1;DATABASE=%2").arg(source, db.databaseName());
        c.User = EnvVar("VBX_MY_USER");
        c.Password = EnvVar("VBX_MY_PASSWORD");
        const QStringList shown = RunInBuilder(c, sql, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(VictimRows(db), 1);
        // Refused, with the server's reason.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(!shown.constFirst().contains(QLatin1String("executed")), qPrintable(shown.constFirst()));
    }

    // A NUL inside an allowed value of a project's connection string (the user
    // name here) would end the text for the driver before the program's own
    // option bits that follow it, leaving the data source's multi-statements on:
    // the project does not connect, the error names the key, and the hidden
    // second statement reaches nothing.
    void odbcNulInConnectionString()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        if (!OwnSources)
            QSKIP("unixODBC or the test servers' odbc.ini is not available");
        const QString name = QStringLiteral("qb_nul_") + Suffix;
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnServerDb(false, QStringLiteral("qb_nul"), name, db, error), qPrintable(error));
        const auto drop = qScopeGuard([&] { DropOwnServerDb(false, db, name); });
        QVERIFY2(AddVictim(db, error), qPrintable(error));
        TKXPConnection c;
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.ConnectionString = QStringLiteral("DSN=vbx_qb_login;DATABASE=%1;UID=%2").arg(db.databaseName(), EnvVar("VBX_MY_USER"))
                             + QChar(0) + QStringLiteral("x");
        const QStringList shown = RunInBuilder(c, QStringLiteral("SELECT * FROM victim;\n\n\nDELETE FROM victim"), error);
        QCOMPARE(VictimRows(db), 1);
        QVERIFY2(error.contains(QLatin1String("\"UID\"")) && error.contains(QLatin1String("control character")), qPrintable(error));
        QVERIFY(shown.isEmpty());
    }
};

VBX_TEST_MAIN(TestQueryBuilderDb)
#include "tst_querybuilder_db.moc"
