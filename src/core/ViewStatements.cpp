#include "core/ViewStatements.h"
#include "core/DialogService.h"
#include "core/Quoting.h"
#include "core/UniDac.h"
#include "genlib/DbConnect.h"
#include "genlib/EngineStatement.h"
#include "genlib/KXP.h"
#include "genlib/SchemaLoader.h"
#include "genlib/SqlScan.h"
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

QString ViewStatement(const QString &Action, const QString &Name, const QString &Sql, const TViewContext &C,
                      QVariantList *Binds)
{
    const QString quoted = QuotedName(Name, C.QuoteStart, C.QuoteEnd);
    if (Binds)
        Binds->clear();
    const auto bind = [&](const QString &V) {
        if (Binds)
            Binds->append(V);
        return QStringLiteral("?");
    };
    if (Action == QLatin1String("CREATE"))
        return QStringLiteral("CREATE VIEW ") + quoted + QStringLiteral(" AS ") + Sql;
    if (Action == QLatin1String("ALTER"))
        return (C.Type == dbOracle ? QStringLiteral("CREATE OR REPLACE VIEW ") : QStringLiteral("ALTER VIEW ")) + quoted
               + QStringLiteral(" AS ") + Sql;
    if (Action == QLatin1String("DROP"))
        return QStringLiteral("DROP VIEW ") + quoted;
    if (Action != QLatin1String("SHOW"))
        return QString();
    switch (C.Type) {
    case dbODBC:
        // The MySQL family's own statement gives the definition with every clause.
        if (OdbcEngineOf(C.QuoteStart) != dbMySQL)
            return QString();
        [[fallthrough]];
    case dbMySQL:
        return QStringLiteral("SHOW CREATE VIEW ") + quoted;
    case dbPostgreSQL: {
        QString q = QStringLiteral("SELECT viewname, definition FROM pg_views WHERE viewname = ") + bind(Name);
        if (C.ServerVersion > 70299) {
            q += QStringLiteral(" AND schemaname NOT IN ('pg_catalog', 'information_schema')");
            QStringList schemas;
            for (const QString &s : C.Schema.split(QLatin1Char(',')))
                if (!s.trimmed().isEmpty())
                    schemas << bind(s.trimmed());
            if (!schemas.isEmpty())
                q += QStringLiteral(" AND schemaname IN (") + schemas.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        return q;
    }
    case dbMSSQL: {
        QString q = QStringLiteral("SELECT TABLE_NAME, VIEW_DEFINITION FROM INFORMATION_SCHEMA.VIEWS WHERE TABLE_CATALOG = ")
                    + bind(C.DatabaseName) + QStringLiteral(" AND TABLE_NAME = ") + bind(Name);
        if (C.Provider.contains(QLatin1String("2005")) && !C.Schema.isEmpty())
            q += QStringLiteral(" AND TABLE_SCHEMA = ") + bind(C.Schema);
        return q;
    }
    case dbOracle: {
        QString q = QStringLiteral("SELECT VIEW_NAME, TEXT FROM ALL_VIEWS WHERE VIEW_NAME = ") + bind(Name);
        if (!C.Schema.isEmpty())
            q += QStringLiteral(" AND OWNER = ") + bind(C.Schema);
        return q;
    }
    case dbSQLite:
        return QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view' and name = ") + bind(Name);
    default:
        return QString();
    }
}

namespace {

// The check option MariaDB and MySQL write after a view's SELECT: no part of the
// SELECT, and kept by an alter of its own (MySqlViewOptions).
const QRegularExpression &CheckOptionClause()
{
    static const QRegularExpression clause(QStringLiteral("\\sWITH\\s+(?:CASCADED\\s+|LOCAL\\s+)?CHECK\\s+OPTION$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return clause;
}

// A view's statement on one line, without the semicolons that may end it.
QString StatementText(const QString &Sql, bool MySql)
{
    QString text = SqlOnOneLine(Sql, MySql).trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    return text;
}

} // namespace

QString ParseCreateViewSQL(const QString &Sql, bool MySql)
{
    QString text = StatementText(Sql, MySql);
    if (const QRegularExpressionMatch m = CheckOptionClause().match(text); m.hasMatch())
        text.truncate(m.capturedStart());
    static const QRegularExpression create(QStringLiteral("^CREATE\\s"), QRegularExpression::CaseInsensitiveOption);
    if (!create.match(text).hasMatch())
        return text;
    static const QRegularExpression view(QStringLiteral("\\sVIEW\\s"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = view.match(text);
    if (!m.hasMatch())
        return text;
    // The first AS after the view's name: an AS inside the quoted name ("Prices as
    // listed") or inside its column list is part of them.
    const int n = int(text.size());
    int depth = 0;
    for (int i = int(m.capturedEnd()); i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[') || c == QLatin1Char('\'')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n && (text.at(j) != close || (j + 1 < n && close != QLatin1Char(']') && text.at(j + 1) == close))) {
                if (text.at(j) == close)
                    ++j;
                ++j;
            }
            i = j;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && c.isSpace() && i + 3 < n && text.mid(i + 1, 2).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0
                   && text.at(i + 3).isSpace()) {
            return text.mid(i + 4).trimmed();
        }
    }
    return text;
}

namespace {

// A statement that carries text the user wrote: where the engine can tell, it
// goes to the server as exactly one statement (a second one is refused).
bool ExecOne(QSqlQuery &Q, const QSqlDatabase &Db, const QString &Statement, QString &Message)
{
    if (EngineStatement::Serves(Db))
        return EngineStatement::Run(Db, Statement, Message);
    const bool ok = Q.exec(Statement);
    if (!ok)
        Message = Q.lastError().text();
    return ok;
}

bool Exec(QSqlQuery &Q, const QString &Statement, const QVariantList &Binds, QString &Message)
{
    bool ok;
    if (Binds.isEmpty()) {
        ok = Q.exec(Statement);
    } else {
        ok = Q.prepare(Statement);
        for (const QVariant &b : Binds)
            Q.addBindValue(b);
        ok = ok && Q.exec();
    }
    if (!ok)
        Message = Q.lastError().text();
    return ok;
}

// Whether the PostgreSQL object of that (quoted) name on the connection's search
// path is a materialized view: its definition is kept elsewhere and it is dropped
// and made with statements of its own.
bool IsMaterializedView(const QSqlDatabase &Db, const QString &Quoted)
{
    QSqlQuery q(Db);
    QString message;
    return Exec(q, QStringLiteral("SELECT c.relkind FROM pg_catalog.pg_class c WHERE c.oid = pg_catalog.to_regclass(?)"),
                {Quoted}, message)
        && q.next() && q.value(0).toString() == QLatin1String("m");
}

// The options a PostgreSQL view was made with (security_barrier, check_option,
// security_invoker) as a WITH clause with a blank after it; empty for none.
QString PostgreSqlViewOptions(const QSqlDatabase &Db, const QString &Quoted)
{
    QSqlQuery q(Db);
    QString message;
    if (!Exec(q, QStringLiteral("SELECT pg_catalog.unnest(c.reloptions) FROM pg_catalog.pg_class c "
                                "WHERE c.oid = pg_catalog.to_regclass(?)"),
              {Quoted}, message))
        return QString();
    static const QRegularExpression option(QStringLiteral("^[A-Za-z_]+=[A-Za-z0-9_]+$"));
    QStringList options;
    while (q.next())
        if (const QString o = q.value(0).toString(); option.match(o).hasMatch())
            options << o;
    return options.isEmpty() ? QString() : QStringLiteral("WITH (") + options.join(QStringLiteral(", ")) + QStringLiteral(") ");
}

// The clauses a MariaDB or MySQL view was made with that ALTER VIEW would reset
// when left out: its algorithm ("ALGORITHM=MERGE ") and its check option
// (" WITH CASCADED CHECK OPTION"); empty where the view has none.
void MySqlViewOptions(const QSqlDatabase &Db, const QString &Quoted, QString &Algorithm, QString &CheckOption)
{
    Algorithm.clear();
    CheckOption.clear();
    QSqlQuery q(Db);
    QString message;
    if (!Exec(q, QStringLiteral("SHOW CREATE VIEW ") + Quoted, {}, message) || !q.next())
        return;
    const QString text = StatementText(q.value(1).toString(), true);
    static const QRegularExpression algorithm(QStringLiteral("^CREATE\\s+ALGORITHM\\s*=\\s*(UNDEFINED|MERGE|TEMPTABLE)\\s"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = algorithm.match(text); m.hasMatch())
        Algorithm = QStringLiteral("ALGORITHM=") + m.captured(1).toUpper() + QLatin1Char(' ');
    if (const QRegularExpressionMatch m = CheckOptionClause().match(text); m.hasMatch())
        CheckOption = QLatin1Char(' ') + SqlOnOneLine(m.captured(0)).trimmed().toUpper();
}

// The statements that made the triggers of a SQLite or PostgreSQL view (INSTEAD
// OF INSERT, UPDATE, DELETE), in the order they were made: dropping a view drops
// them with it. Name: the view's name; Quoted: as a statement names it.
bool ViewTriggers(const QSqlDatabase &Db, TdbType Type, const QString &Name, const QString &Quoted, QStringList &Statements,
                  QString &Message)
{
    QSqlQuery q(Db);
    const bool sqlite = Type == dbSQLite;
    if (!Exec(q,
              sqlite ? QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE "
                                      "AND sql IS NOT NULL ORDER BY rowid")
                     : QStringLiteral("SELECT pg_catalog.pg_get_triggerdef(t.oid) FROM pg_catalog.pg_trigger t "
                                      "WHERE t.tgrelid = CAST(? AS pg_catalog.regclass) AND NOT t.tgisinternal ORDER BY t.oid"),
              {sqlite ? Name : Quoted}, Message))
        return false;
    while (q.next())
        Statements << q.value(0).toString();
    return true;
}

} // namespace

bool DoView(const QSqlDatabase &Db, const QString &Action, QString &AName, QString &SQL, const TViewContext &C, QString &Error)
{
    Error.clear();
    // A view is made of one SELECT statement: nothing after it ever reaches the database.
    QString body = SQL;
    if (Action == QLatin1String("CREATE") || Action == QLatin1String("ALTER")) {
        QString message;
        if (!SqlScan::SingleSelect(SQL, body, message)) {
            Error = AName + QStringLiteral(": ") + message;
            return false;
        }
    }
    QVariantList binds;
    QString statement = ViewStatement(Action, AName, body, C, &binds);
    if (statement.isEmpty()) {
        if (Action == QLatin1String("SHOW"))
            SQL.clear();
        return false;
    }
    const QString quoted = QuotedName(AName, C.QuoteStart, C.QuoteEnd);
    const bool materialized = C.Type == dbPostgreSQL && Action != QLatin1String("CREATE") && IsMaterializedView(Db, quoted);
    QString kind = QStringLiteral("VIEW ");
    if (materialized) {
        kind = QStringLiteral("MATERIALIZED VIEW ");
        if (Action == QLatin1String("SHOW"))
            statement.replace(QStringLiteral("SELECT viewname, definition FROM pg_views WHERE viewname"),
                              QStringLiteral("SELECT matviewname, definition FROM pg_matviews WHERE matviewname"));
        else if (Action == QLatin1String("DROP"))
            statement = QStringLiteral("DROP ") + kind + quoted;
    }
    // Every statement below has the deadline of statements a project makes the program run.
    EngineStatement::TDeadline deadline(Db);
    QSqlQuery q(Db);
    QString message;
    bool ok = true;
    if (Action == QLatin1String("SHOW")) {
        ok = Exec(q, statement, binds, message);
        bool found = ok && q.next();
        if (found)
            SQL = q.value(1).toString();
        q.finish();
        // A PostgreSQL schema whose own name holds a comma is the one schema the
        // project reads (not a list): its view is looked for there when the list
        // reading found none.
        const QString whole = C.Schema.trimmed();
        if (ok && !found && C.Type == dbPostgreSQL && whole.contains(QLatin1Char(',')) && binds.size() > 1) {
            binds = {binds.first(), whole};
            statement = statement.left(statement.indexOf(QStringLiteral(" AND schemaname IN ("))) + QStringLiteral(" AND schemaname = ?");
            ok = Exec(q, statement, binds, message);
            found = ok && q.next();
            if (found)
                SQL = q.value(1).toString();
            q.finish();
        }
        if (ok)
            SQL = ParseCreateViewSQL(SQL, C.Type == dbMySQL || (C.Type == dbODBC && OdbcEngineOf(C.QuoteStart) == dbMySQL));
    } else if (Action == QLatin1String("ALTER")
               && (C.Type == dbSQLite || C.Type == dbPostgreSQL || C.Type == dbAccess
                   // Behind ODBC only the MySQL family and SQL Server change a
                   // view's statement with ALTER VIEW.
                   || (C.Type == dbODBC && OdbcEngineOf(C.QuoteStart) == dbODBC))) {
        // No ALTER VIEW here: drop and re-create in one transaction, so a create
        // that fails leaves the old view.
        QString create = statement;
        create.replace(0, int(QStringLiteral("ALTER VIEW ").size()), QStringLiteral("CREATE ") + kind);
        // A PostgreSQL view is replaced in place where its columns allow: the views
        // built on it, its grants and its options stay. Dropped and made again
        // otherwise, with its options.
        const bool replace = C.Type == dbPostgreSQL && !materialized;
        if (replace)
            create = QStringLiteral("CREATE VIEW ") + quoted + QLatin1Char(' ') + PostgreSqlViewOptions(Db, quoted)
                     + QStringLiteral("AS ") + body;
        QSqlDatabase db = Db;
        if (ok) {
            ok = db.transaction();
            if (!ok)
                message = db.lastError().text();
        }
        bool replaced = false;
        if (ok && replace && Exec(q, QStringLiteral("SAVEPOINT vbx_replace_view"), {}, message)) {
            QString replaceMessage;
            replaced = ExecOne(q, Db, QStringLiteral("CREATE OR REPLACE") + create.mid(int(QStringLiteral("CREATE").size())),
                               replaceMessage);
            if (!replaced)
                ok = Exec(q, QStringLiteral("ROLLBACK TO SAVEPOINT vbx_replace_view"), {}, message);
        }
        // A view dropped takes its triggers with it (SQLite's, and PostgreSQL's when
        // it cannot be replaced in place): they are made again on the new view.
        QStringList triggers;
        if (ok && !replaced && (C.Type == dbSQLite || replace))
            ok = ViewTriggers(Db, C.Type, AName, quoted, triggers, message);
        ok = ok && (replaced || (Exec(q, QStringLiteral("DROP ") + kind + quoted, {}, message) && ExecOne(q, Db, create, message)));
        for (const QString &trigger : std::as_const(triggers))
            ok = ok && ExecOne(q, Db, trigger, message);
        if (ok) {
            ok = db.commit();
            if (!ok)
                message = db.lastError().text();
        } else {
            db.rollback();
        }
    } else {
        if (Action == QLatin1String("ALTER")
            && (C.Type == dbMySQL || (C.Type == dbODBC && OdbcEngineOf(C.QuoteStart) == dbMySQL))) {
            // The view keeps the algorithm and check option it was made with.
            QString algorithm, checkOption;
            MySqlViewOptions(Db, quoted, algorithm, checkOption);
            if (CheckOptionClause().match(body.trimmed()).hasMatch())
                checkOption.clear();
            statement = QStringLiteral("ALTER ") + algorithm + QStringLiteral("VIEW ") + quoted + QStringLiteral(" AS ") + body
                        + checkOption;
        }
        ok = ExecOne(q, Db, statement, message);
    }
    if (!ok) {
        Error = AName + QStringLiteral(": ") + message;
        return false;
    }
    if (Action == QLatin1String("CREATE")) {
        // The database may have changed the name's letter case; a name it lists
        // exactly as given is the view's own, not an object whose name differs in case.
        QStringList names;
        for (const QString &n : Db.tables(QSql::AllTables))
            names << UnquotedName(n, C.QuoteStart, C.QuoteEnd);
        if (!names.contains(AName))
            for (const QString &plain : std::as_const(names))
                if (plain.compare(AName, Qt::CaseInsensitive) == 0) {
                    AName = plain;
                    break;
                }
    }
    return true;
}

TViewContext ViewContextOf(KXP &Lib)
{
    TViewContext c;
    KXPDatabase *db = Lib.Database();
    if (!db)
        return c;
    TMainDatabase main;
    main.DatabaseCount = Lib.DatabaseCount();
    main.Assigned = true;
    main.Provider = db->Provider();
    main.Type = db->Type();
    c.Type = GetDbType(main);
    c.ServerVersion = db->ServerVersion().trimmed().toInt();
    c.Schema = db->Schema();
    c.DatabaseName = db->Name();
    c.Provider = db->Provider();
    GetSQLQuote(&Lib, c.QuoteStart, c.QuoteEnd);
    return c;
}

bool DoView(KXP &Lib, const QString &Action, QString &AName, QString &SQL, bool Quiet)
{
    if (!Lib.Database())
        return false;
    if (Action == QLatin1String("SHOW") && ViewStatement(Action, AName, QString(), ViewContextOf(Lib)).isEmpty()) {
        // No catalog statement is known for the database (an engine behind ODBC):
        // the definition read with the schema.
        const KXPTable *table = Lib.Database()->Table(AName);
        SQL = table && table->Kind() == KXPTableKind::View ? table->TblViewSql() : QString();
        return !SQL.isEmpty();
    }
    TDbHandle handle;
    QString error;
    if (!OpenProjectDatabase(Lib, handle, error)) {
        if (!Quiet)
            TDialogService::Instance().ShowError(AName + QStringLiteral(": ") + error);
        return false;
    }
    TViewContext context = ViewContextOf(Lib);
    // Behind ODBC the names are quoted as the connection's driver quotes them.
    if (context.Type == dbODBC || handle.Engine() == TDbEngine::Odbc)
        DriverQuotes(handle.Database(), context.QuoteStart, context.QuoteEnd);
    if (context.ServerVersion == 0) {
        // A project that has not read its database since it was opened: the server
        // tells, in time.
        const TCatalogWatch watch(handle);
        context.ServerVersion = ServerVersionNumber(handle.Database(), handle.Engine()).toInt();
    }
    const bool ok = DoView(handle.Database(), Action, AName, SQL, context, error);
    if (!ok && !error.isEmpty() && !Quiet)
        TDialogService::Instance().ShowError(error);
    return ok;
}

void MoveViewReferences(KXP &Lib, const QString &OldName, const QString &NewName)
{
    KXPProject *project = Lib.Project();
    KXPDatabase *db = Lib.Database();
    if (!db || OldName == NewName)
        return;
    if (project->UserTable() == OldName)
        project->setUserTable(NewName);
    if (db->UserLevelTable() == OldName)
        db->setUserLevelTable(NewName);
    if (db->UserLevelPermissionTable() == OldName)
        db->setUserLevelPermissionTable(NewName);
    if (project->AuditTrailTable() == OldName)
        project->setAuditTrailTable(NewName);
    for (int i = 1; i <= db->TableCount(); ++i) {
        KXPTable *t = db->TableAt(i);
        if (!t)
            continue;
        if (t->Kind() == KXPTableKind::Report && t->TblReportSourceTable() == OldName)
            t->setTblReportSourceTable(NewName);
        // What each object holds: an object not read yet has no lookup to follow.
        KXPFields *fields = t->LoadedFields();
        for (int f = 1; f <= fields->Count(); ++f)
            if (KXPField *fld = fields->ItemAt(f); fld && fld->FldTagLnkTable() == OldName)
                fld->setFldTagLnkTable(NewName);
    }
    project->RenameTableInRelationships(OldName, NewName);
}
