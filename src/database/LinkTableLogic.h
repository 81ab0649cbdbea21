#pragma once
// The rules of the linked databases and linked tables kept apart from their two
// dialogs: the fields the connection dialog shows per type, the record it hands
// to the library, the entries of the database list, the dialect of a linked
// database, the names read from it, the names proposed for ticked tables, and
// the checks before the tables are linked.
#include "core/DbTypes.h"
#include "database/DbTabLogic.h"
#include <QList>
#include <QString>
#include <QStringList>

class KXPDatabase;
class TProjectObjects;

// ---- the connection dialog ----

// The fields the connection dialog shows for a type-list text (no Oracle direct
// switch, no connection-string box).
TDbTabLayout LinkDialogLayoutFor(const QString &Type);

// The types the connection dialog offers: the Database tab's, less those its fields
// cannot describe ("Connection String": the dialog has no connection-string box).
QStringList LinkDialogTypeItems(const QStringList &TabItems);

// The record the dialog hands to the library; the connection string carries the
// database name for every type. dbName is the dialog's display name.
TConnectionInfo LinkConnectionInfo(const TConnectionFields &Fields, const TDbClients &Clients);

// The dialog's fields for a stored linked database: for MySQL and PostgreSQL
// the stored host, port, user, password and name win when the stored host is not
// empty, the stored connection string's values otherwise. DbType is empty when
// the type list has no item for it.
TConnectionFields LinkFieldsOf(const KXPDatabase &Db, const QStringList &TypeItems, const TDbClients &Clients);

// The first failing check of the dialog's fields (its own messages).
TConnCheckResult CheckLinkFields(const TConnectionFields &Fields, bool CheckDb);

// ---- the linked-tables dialog ----

// "Name (var: Var, type: Type[, schema: Schema])"
QString LinkDatabaseEntryText(const KXPDatabase &Db);

// The dialect of a linked database from its provider and type.
TdbType GetLinkDbType(const QString &Provider, const QString &Type);

struct TLinkQuotes {
    QString Open;
    QString Close;
};
TLinkQuotes GetLinkQuotes(TdbType Type);

// A name as the database listed it: without its outer quotes and with every
// doubled closing quote made single, when it is quoted in the dialect.
QString UnquoteLinkName(const QString &Name, const TLinkQuotes &Quotes);

// The connection string of the way a linked database is read when no native
// connection serves (Access, SQL Server, ODBC, a free connection string); empty
// for other types. Values are quoted as the syntax needs.
QString GetLinkConnectionString(const KXPDatabase &Db, const QString &SqlServerProvider);

// Whether a native connection reads the database's tables (MySQL, PostgreSQL,
// Oracle, SQL Server, SQLite not connected by URL), and its provider name.
bool UsesNativeLink(const KXPDatabase &Db, QString &ProviderName);

// True when Text is a whole number and nothing else.
bool IsIntegerText(const QString &Text);

// The name proposed for a ticked table: Name, else Name2, Name3 ... the first
// that no project object has and no other row holds (letter case ignored).
QString GetLinkTableName(const QString &Name, const TProjectObjects &Objects, const QStringList &TakenInDialog);

// One row of the linked-tables grid.
struct TLinkRow {
    QString Table;
    QString LinkName;
    bool Ticked = false;
};

// The first ticked row that cannot be linked and why: an empty name, a name a
// project object has, or a name an earlier ticked row has (letter case ignored).
// Row is -1 when every ticked row is fine.
struct TLinkRowCheck {
    int Row = -1;
    QString Message;
};
TLinkRowCheck CheckLinkRows(const QList<TLinkRow> &Rows, const TProjectObjects &Objects);

// The names of the linked tables of the main database that read the linked
// database Id, in their order.
QStringList LinkedTablesOf(const KXPDatabase &Main, const QString &Id);

// The message that refuses to remove a linked database some tables use.
QString RemoveLinkDatabaseRefusal(const QStringList &Tables);
