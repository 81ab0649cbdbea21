/*
 * Writes the static user levels and their permission masks into two database tables, and finds and
 * deletes the permission rows of levels that are gone. Names cannot be bound, so they are quoted
 * into the SQL text, while values are bound to the ? marks by position. MigrateUserLevels runs
 * WriteMigration, inside a transaction where the driver has them; that calls the two public
 * upserts, and both go through Upsert. The list StalePermissionRows fills has the form
 * DeletePermissionRows takes. A database failure ends the work at once with false and the
 * database's text in Error.
 */
#include "security/UserLevelTables.h"
#include "core/Quoting.h"
#include "genlib/DbConnect.h"
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool TUserLevelTableNames::Complete() const
{
    // Blanks alone count as no name, since trimmed() empties them. One missing name of the seven
    // is enough to refuse the set, because the statements below need them all.
    for (const QString *s : {&LevelTable, &LevelIdField, &LevelNameField, &PermissionTable, &TableNameField,
                             &PermissionLevelField, &PermissionField})
        if (s->trimmed().isEmpty())
            return false;
    return true;
}

bool CanCreateUserLevelTables(TdbType Type)
{
    // dbODBC is not listed, though the functions below do serve it: its tables can be filled, but
    // they must exist already.
    return Type == dbAccess || Type == dbMSSQL || Type == dbMySQL || Type == dbOracle || Type == dbPostgreSQL;
}

QStringList UserLevelInsertTemplates()
{
    return {QStringLiteral("INSERT INTO :UserLevels (:UserLevelID, :UserLevelName) VALUES (-2, 'Anonymous')"),
            QStringLiteral("INSERT INTO :UserLevels (:UserLevelID, :UserLevelName) VALUES (-1, 'Administrator')"),
            QStringLiteral("INSERT INTO :UserLevels (:UserLevelID, :UserLevelName) VALUES (0, 'Default')")};
}

QString QuotedFieldName(const QString &Field, const TUserLevelTarget &Target)
{
    return QuotedName(Field, Target.QuoteStart, Target.QuoteEnd);
}

QString QualifiedTableName(const QString &Table, const TUserLevelTarget &Target)
{
    // With double quotes and the schema app, the table levels becomes "app"."levels". A name that
    // already has a dot is taken to bring its own schema, so nothing is put in front of it.
    const bool schemas = Target.Type == dbPostgreSQL || Target.Type == dbMSSQL || Target.Type == dbOracle;
    if (schemas && !Target.Schema.isEmpty() && !Table.contains(QLatin1Char('.')))
        return QuotedFieldName(Target.Schema, Target) + QLatin1Char('.') + QuotedFieldName(Table, Target);
    return QuotedFieldName(Table, Target);
}

namespace {

// The quotes of the driver that runs the statements, for a data source: a
// project file names quotes for it too, but names enclosed in quotes the
// database does not take (or in none) could end early and run the rest as SQL.
TUserLevelTarget WithDriverQuotes(const QSqlDatabase &Db, TUserLevelTarget Target)
{
    // Target came in by value, so the caller's own copy keeps its quotes. The other types go on
    // with the quotes the target names.
    if (Target.Type == dbODBC)
        DriverQuotes(Db, Target.QuoteStart, Target.QuoteEnd);
    return Target;
}

bool Exec(QSqlQuery &Q, QString &Error)
{
    // Error is written on failure alone; after a success it still holds whatever the caller had in
    // it.
    if (Q.exec())
        return true;
    Error = DbErrorText(Q.lastError());
    return false;
}

// Runs the update when a row has the key, else the insert; both bound.
bool Upsert(const QSqlDatabase &Db, const QString &Count, const QVariantList &Key, const QString &Update,
            const QVariantList &UpdateValues, const QString &Insert, const QVariantList &InsertValues, QString &Error)
{
    QSqlQuery find(Db);
    if (!find.prepare(Count)) {
        Error = DbErrorText(find.lastError());
        return false;
    }
    // Values are bound by position, so each list must follow the order of the ? marks in its own
    // statement.
    for (const QVariant &v : Key)
        find.addBindValue(v);
    if (!Exec(find, Error))
        return false;
    // COUNT(*) yields a row even when nothing matches, so the number decides and not the presence
    // of a row.
    const bool found = find.next() && find.value(0).toLongLong() > 0;
    // Ends the first result before the next statement, since some drivers refuse a second one on a
    // connection while results are still open.
    find.finish();
    QSqlQuery write(Db);
    if (!write.prepare(found ? Update : Insert)) {
        Error = DbErrorText(write.lastError());
        return false;
    }
    for (const QVariant &v : found ? UpdateValues : InsertValues)
        write.addBindValue(v);
    return Exec(write, Error);
}

} // namespace

bool UpsertUserLevel(const QSqlDatabase &Db, const TUserLevelTarget &Target, const TUserLevelTableNames &Names, int Level,
                     const QString &Name, QString &Error)
{
    const QString table = QualifiedTableName(Names.LevelTable, Target);
    const QString id = QuotedFieldName(Names.LevelIdField, Target);
    const QString name = QuotedFieldName(Names.LevelNameField, Target);
    // For level 3 named Editor the count binds 3, the update Editor then 3, the insert 3 then
    // Editor. The names go into one arg() call, which fills all places in a single pass: a name
    // that itself contains %2 is not filled in again, as it would be with chained calls.
    return Upsert(Db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, id), {Level},
                  QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, name, id), {Name, Level},
                  QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, id, name), {Level, Name}, Error);
}

bool UpsertPermission(const QSqlDatabase &Db, const TUserLevelTarget &Target, const TUserLevelTableNames &Names, int Level,
                      const QString &TableName, int Permit, QString &Error)
{
    const QString table = QualifiedTableName(Names.PermissionTable, Target);
    const QString level = QuotedFieldName(Names.PermissionLevelField, Target);
    const QString object = QuotedFieldName(Names.TableNameField, Target);
    const QString permit = QuotedFieldName(Names.PermissionField, Target);
    // The key is level and object name together. The mask comes first in the update's values and
    // last in the insert's, as the ? marks stand.
    return Upsert(Db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = ?").arg(table, level, object),
                  {Level, TableName},
                  QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?").arg(table, permit, level, object),
                  {Permit, Level, TableName},
                  QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)").arg(table, level, object, permit),
                  {Level, TableName, Permit}, Error);
}

namespace {

bool WriteMigration(const QSqlDatabase &Db, const TUserLevelTarget &Target, const TUserLevelTableNames &Names,
                    const TUserLevelMigration &Data, QString &Error)
{
    // The anonymous level gets its row first and then its masks. The administrator level further
    // down gets a row but no masks.
    if (!UpsertUserLevel(Db, Target, Names, UserLevel::Anonymous, UserLevel::AnonymousName, Error))
        return false;
    for (const auto &a : Data.Anonymous)
        if (!UpsertPermission(Db, Target, Names, UserLevel::Anonymous, Data.ProjectId + a.first, a.second, Error))
            return false;
    if (!UpsertUserLevel(Db, Target, Names, UserLevel::Administrator, UserLevel::AdministratorName, Error))
        return false;
    bool first = true;
    // A level's number is its index in the list, so a first list of three writes levels 0, 1 and
    // 2. Names are read from the first object alone, which relies on the other lists holding the
    // same levels in the same order.
    for (const auto &o : Data.Objects) {
        if (first) {
            for (int i = 0; i < o.second.size(); ++i)
                if (!UpsertUserLevel(Db, Target, Names, i, o.second.at(i).Name, Error))
                    return false;
            first = false;
        }
        for (int i = 0; i < o.second.size(); ++i)
            if (!UpsertPermission(Db, Target, Names, i, Data.ProjectId + o.first, o.second.at(i).Permit, Error))
                return false;
    }
    return true;
}

} // namespace

bool MigrateUserLevels(const QSqlDatabase &Db, const TUserLevelTarget &ProjectTarget, const TUserLevelTableNames &Names,
                       const TUserLevelMigration &Data, QString &Error)
{
    const TUserLevelTarget Target = WithDriverQuotes(Db, ProjectTarget);
    // Without objects nothing is written, not even the built-in levels, and that counts as
    // success.
    if (Data.Objects.isEmpty())
        return true;
    // One transaction: a failure leaves both tables as they were.
    QSqlDatabase db = Db;
    // The copy db shares Db's connection; it is there because transaction(), commit() and
    // rollback() are not const. A driver without transactions runs the same statements one by one,
    // with no rollback.
    const bool transactions = db.driver() && db.driver()->hasFeature(QSqlDriver::Transactions);
    if (transactions && !db.transaction()) {
        Error = DbErrorText(db.lastError());
        return false;
    }
    if (!WriteMigration(db, Target, Names, Data, Error)) {
        if (transactions)
            db.rollback();
        return false;
    }
    if (transactions && !db.commit()) {
        // Read before the rollback, which could replace the connection's last error.
        Error = DbErrorText(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

bool StalePermissionRows(const QSqlDatabase &Db, const TUserLevelTarget &ProjectTarget, const TUserLevelTableNames &Names,
                         const TUserLevelMigration &Data, int LevelCount, QList<QPair<int, QString>> &Rows, QString &Error)
{
    const TUserLevelTarget Target = WithDriverQuotes(Db, ProjectTarget);
    // Cleared first, so an early return leaves no rows from an earlier call.
    Rows.clear();
    const QString level = QuotedFieldName(Names.PermissionLevelField, Target);
    const QString object = QuotedFieldName(Names.TableNameField, Target);
    QSqlQuery q(Db);
    if (!q.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 >= ?")
                       .arg(level, object, QualifiedTableName(Names.PermissionTable, Target)))) {
        Error = DbErrorText(q.lastError());
        return false;
    }
    // Levels count from 0: with three levels the numbers 0 to 2 are in use and rows from 3 up are
    // fetched. The negative built-in levels stay below the bound.
    q.addBindValue(LevelCount);
    if (!Exec(q, Error))
        return false;
    // The project's own rows only, each named by this project's id and one of its
    // objects exactly: another project's id that merely begins alike keeps its rows.
    if (Data.ProjectId.isEmpty())
        return true;
    // The full names as the migration writes them, project id plus object name. The objects with
    // anonymous masks are added too, as their rows come from a list of their own.
    QSet<QString> own;
    for (const auto &o : Data.Objects)
        own.insert(Data.ProjectId + o.first);
    for (const auto &a : Data.Anonymous)
        own.insert(Data.ProjectId + a.first);
    while (q.next()) {
        const QString name = q.value(1).toString();
        // The query fetched the rows of all projects in the table; this exact, case-sensitive test
        // picks out the project's own.
        if (own.contains(name))
            Rows.append({q.value(0).toInt(), name});
    }
    return true;
}

bool DeletePermissionRows(const QSqlDatabase &Db, const TUserLevelTarget &ProjectTarget, const TUserLevelTableNames &Names,
                          const QList<QPair<int, QString>> &Rows, QString &Error)
{
    const TUserLevelTarget Target = WithDriverQuotes(Db, ProjectTarget);
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                            .arg(QualifiedTableName(Names.PermissionTable, Target),
                                 QuotedFieldName(Names.PermissionLevelField, Target), QuotedFieldName(Names.TableNameField, Target));
    // Each pair is deleted by its own statement, and no transaction is opened here: on a failure
    // the rows already deleted stay deleted unless the caller has one running.
    for (const auto &r : Rows) {
        QSqlQuery q(Db);
        if (!q.prepare(sql)) {
            Error = DbErrorText(q.lastError());
            return false;
        }
        q.addBindValue(r.first);
        q.addBindValue(r.second);
        if (!Exec(q, Error))
            return false;
    }
    return true;
}
