#include "database/QueryResultModel.h"
#include "genlib/DbConnect.h"
#include "genlib/EngineStatement.h"
#include "genlib/SQLiteSafety.h"
#include "genlib/SqlScan.h"
#include <QSqlDriver>
#include <QSqlError>
#include <QColor>
#include <QDateTime>
#include <QSqlRecord>
#include <algorithm>

namespace {

// The fields of a row in PostgreSQL's text form "(a,b,...)": a quoted field
// doubles its quotes and backslashes; a NULL is an empty, unquoted field.
// False when the text does not hold Count fields.
bool RowTextFields(const QString &Text, int Count, QStringList &Fields)
{
    Fields.clear();
    if (Text.size() < 2 || !Text.startsWith(QLatin1Char('(')) || !Text.endsWith(QLatin1Char(')')))
        return false;
    const qsizetype end = Text.size() - 1;
    qsizetype i = 1;
    for (;;) {
        QString field;
        if (i < end && Text.at(i) == QLatin1Char('"')) {
            for (++i; i < end; ++i) {
                const QChar c = Text.at(i);
                if ((c == QLatin1Char('\\') || (c == QLatin1Char('"') && Text.at(i + 1) == QLatin1Char('"'))) && i + 1 < end) {
                    field += Text.at(++i);
                } else if (c == QLatin1Char('"')) {
                    ++i;
                    break;
                } else {
                    field += c;
                }
            }
        }
        while (i < end && Text.at(i) != QLatin1Char(','))
            field += Text.at(i++);
        Fields << field;
        if (i >= end)
            break;
        ++i;
    }
    return Fields.size() == Count;
}

bool IsDateOrTime(const QVariant &V)
{
    const int type = V.typeId();
    return type == QMetaType::QDate || type == QMetaType::QTime || type == QMetaType::QDateTime;
}

// A date or time the driver could not take as the server wrote it: infinity,
// a year before Christ or after 9999, the time 24:00.
bool LostInConversion(const QVariant &V, const QString &ServerText)
{
    bool valid = true;
    switch (V.typeId()) {
    case QMetaType::QDate: valid = V.toDate().isValid(); break;
    case QMetaType::QTime: valid = V.toTime().isValid(); break;
    case QMetaType::QDateTime: valid = V.toDateTime().isValid(); break;
    default: return false;
    }
    return !valid || ServerText.endsWith(QLatin1String(" BC")) || ServerText.startsWith(QLatin1String("24:"));
}


bool IsMySqlFamily(const QSqlDatabase &Db)
{
    return Db.driverName() == QLatin1String("QMYSQL") || Db.driverName() == QLatin1String("QMARIADB");
}

// A driver that holds a whole result in memory before it hands over the first
// row, forward-only or not, on an engine that takes LIMIT ... OFFSET: MariaDB's
// and MySQL's own, and ODBC to PostgreSQL or to the MySQL family (known by its
// back-quoted names), whose drivers read every row unless told otherwise.
bool ReadsWholeResult(const QSqlDatabase &Db)
{
    if (IsMySqlFamily(Db))
        return true;
    if (Db.driverName() != QLatin1String("QODBC"))
        return false;
    const QSqlDriver *driver = Db.driver();
    return driver->dbmsType() == QSqlDriver::PostgreSQL || driver->dbmsType() == QSqlDriver::MySqlServer
           || driver->escapeIdentifier(QStringLiteral("a"), QSqlDriver::TableName).startsWith(QLatin1Char('`'));
}

// The statement of the rows from Offset on, one more than a chunk: that row tells
// whether another chunk follows. Head ends with "LIMIT ".
QString PageStatement(const QString &Head, qsizetype Offset)
{
    return Head + QString::number(TQueryResultModel::ChunkRows + 1) + QStringLiteral(" OFFSET ") + QString::number(Offset);
}

// The server refused the statement as it was written, before it ran: a syntax
// error, a column name given twice in a derived table, a construction the server
// does not take there. MariaDB's and MySQL's driver gives the server's error
// number; PostgreSQL's driver and ODBC the statement's states (class 42, and 0A
// for what is not supported).
bool RefusedBeforeRun(const QSqlDatabase &Db, const QSqlError &Error)
{
    if (IsMySqlFamily(Db)) {
        const int code = Error.nativeErrorCode().toInt();
        return code == 1064 || code == 1060 || code == 1221 || code == 1235 || code == 1248;
    }
    const QStringList states = Error.nativeErrorCode().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return !states.isEmpty() && std::all_of(states.cbegin(), states.cend(), [](const QString &State) {
        return State.startsWith(QLatin1String("42")) || State.startsWith(QLatin1String("0A"));
    });
}

} // namespace

// The rows of one statement. Behind ODBC (where the driver describes a
// statement without running it) the statement the driver described is the one
// that runs, on the same handle, its text never handed over a second time.
// Elsewhere a Qt query runs the text, forward only, and decimals as the
// database holds them (every digit, the places of a price), not rounded to a
// double.
class TQueryResultModel::TRowSource {
public:
    explicit TRowSource(const QSqlDatabase &Db)
    {
        if (EngineStatement::TOdbcRows::Takes(Db)) {
            FOdbc = std::make_unique<EngineStatement::TOdbcRows>(Db);
            return;
        }
        FQuery = std::make_unique<QSqlQuery>(Db);
        FQuery->setForwardOnly(true);
        FQuery->setNumericalPrecisionPolicy(QSql::HighPrecision);
    }

    // Runs Text; where Checked, the engine describes it first and refuses what
    // is not one statement that reads. Refused tells that it failed before it
    // ran (the engine refused it as written), Message why it failed.
    bool Run(const QSqlDatabase &Db, const QString &Text, bool Checked, const SQLiteSafety::TReadOnly *Guard, bool &Refused,
             QString &Message)
    {
        Refused = false;
        if (FOdbc)
            return FOdbc->Open(Text, FRecord, Refused, Message);
        if (Checked) {
            QSqlRecord described;
            if (!EngineStatement::Describe(Db, Text, described, Message)) {
                Refused = true;
                return false;
            }
        }
        if (FQuery->exec(Text)) {
            FRecord = FQuery->record();
            return true;
        }
        Refused = RefusedBeforeRun(Db, FQuery->lastError());
        Message = DbErrorText(FQuery->lastError());
        if (Guard)
            Message = Guard->Explain(FQuery->lastError().nativeErrorCode().toInt(), Message);
        return false;
    }

    const QSqlRecord &Record() const { return FRecord; }

    // The next row's values; false at the end, with Error when the rows ended with one.
    bool Next(QVector<QVariant> &Row, QString &Error)
    {
        Error.clear();
        if (FOdbc) {
            QList<QVariant> row;
            if (!FOdbc->Next(row, Error))
                return false;
            Row = row;
            return true;
        }
        if (!FQuery->next()) {
            if (FQuery->lastError().isValid())
                Error = DbErrorText(FQuery->lastError());
            return false;
        }
        Row.resize(FRecord.count());
        for (int c = 0; c < Row.size(); ++c)
            Row[c] = FQuery->value(c);
        return true;
    }

    void Finish()
    {
        if (FOdbc)
            FOdbc->Close();
        else
            FQuery->finish();
    }

private:
    std::unique_ptr<QSqlQuery> FQuery;
    std::unique_ptr<EngineStatement::TOdbcRows> FOdbc;
    QSqlRecord FRecord;
};

TQueryResultModel::TQueryResultModel(QObject *Parent) : QAbstractTableModel(Parent) {}

TQueryResultModel::~TQueryResultModel() = default;

void TQueryResultModel::Clear()
{
    beginResetModel();
    FQuery.reset();
    FReadOnly.reset();
    FDeadline.reset();
    FHeaders.clear();
    FRows.clear();
    FAtEnd = true;
    FRowTextColumn = -1;
    FPageHead.clear();
    FDb = QSqlDatabase();
    FChunkRead = 0;
    FFetchError.clear();
    endResetModel();
}

// The statement's describe, run and first page end soon after its deadline
// whatever the server does: a server that stalls or sends rows without end is
// cut off client-side.
bool TQueryResultModel::Open(const QSqlDatabase &Db, const QString &Sql, QString &Error)
{
    const TStatementWatch watch(Db);
    const bool done = OpenOn(Db, Sql, Error);
    if (watch.Cut(Error)) {
        Clear();
        return false;
    }
    return done;
}

bool TQueryResultModel::OpenOn(const QSqlDatabase &Db, const QString &Sql, QString &Error)
{
    Clear();
    // Behind the SQLite3 ODBC driver the statement runs on the program's own
    // SQLite connection to the file, or not at all.
    if (const QSqlDatabase own = EngineStatement::StatementDatabase(Db, Error); own.connectionName() != Db.connectionName())
        return own.isValid() && Open(own, Sql, Error);
    // On SQLite the statement, which a project stores, may only read while it is
    // prepared and its first page is read, each value within the length and the
    // memory ceiling of such statements.
    const SQLiteSafety::TReadOnly guard(Db);
    // Where the engine (or the ODBC driver) can tell, every text below is first
    // described, not run: one statement only, and one that reads. Each then runs
    // with the deadline of statements a project makes the program run, which
    // holds while its rows are read.
    const bool checked = EngineStatement::Serves(Db);
    QSqlRecord described;
    if (checked && !EngineStatement::Describe(Db, Sql, described, Error))
        return false;
    if (checked)
        FDeadline = std::make_unique<EngineStatement::TDeadline>(Db);
    // On PostgreSQL and MariaDB it runs, and its rows are read, in a read-only
    // transaction that is rolled back when the rows are done with.
    FReadOnly = std::make_unique<EngineStatement::TReadOnlyTransaction>(Db);
    if (!FReadOnly->Ok()) {
        Error = QStringLiteral("The statement is not run: the server would not begin a read-only transaction.");
        Clear();
        return false;
    }
    // Runs Text; Refused tells that it failed before it ran (the engine refused
    // it as written), Message why it failed.
    auto run = [&](TRowSource &Q, const QString &Text, bool &Refused, QString &Message) {
        // Each statement, with its first page, has the whole time.
        ServerWatch::TWatch::NextCall();
        if (Q.Run(Db, Text, checked, &guard, Refused, Message))
            return true;
        // A failed statement ends PostgreSQL's transaction: another is begun for the next.
        FReadOnly->Renew();
        return false;
    };
    auto q = std::make_unique<TRowSource>(Db);
    // PostgreSQL's driver turns dates and times it cannot hold (infinity, years
    // before Christ) into empty or wrong values: each row comes with its text as
    // the server writes it too. Only a single SELECT is read as a sub-query; any
    // other statement, or one the server refuses there, runs as it is.
    int rowText = -1;
    QString body, message;
    bool refused = false;
    if (Db.driverName() == QLatin1String("QPSQL") && SqlScan::SingleSelect(Sql, body, message)) {
        if (run(*q, QStringLiteral("SELECT vbx_rows.*, vbx_rows::text FROM (") + body + QStringLiteral("\n) AS vbx_rows"), refused, message)) {
            rowText = q->Record().count() - 1;
        } else {
            // Only a statement refused as a sub-query (before it ran) runs again;
            // what failed as it ran is not run twice.
            if (!refused) {
                Error = message;
                return false;
            }
            q = std::make_unique<TRowSource>(Db);
        }
    }
    // Where the driver would read the whole result into memory before it hands
    // over the first row, a single SELECT is read a page at a time, each page
    // asked for by its own LIMIT. It is first put under a LIMIT of its own,
    // which keeps its ORDER BY; a statement that has one already is read from as
    // a derived table; one the server takes in neither form runs as it is. A
    // SELECT ... INTO (a new table, a file) runs as it is too: under a LIMIT
    // it would write only a page of its rows, again for every page.
    QString pageHead;
    if (rowText < 0 && ReadsWholeResult(Db) && SqlScan::SingleSelect(Sql, body, message)
        && !SqlScan::HasWord(body, QStringLiteral("INTO"))) {
        for (const QString &head : {body + QStringLiteral("\nLIMIT "), QStringLiteral("SELECT * FROM (\n") + body + QStringLiteral("\n) AS vbx_rows LIMIT ")}) {
            if (run(*q, PageStatement(head, 0), refused, message)) {
                pageHead = head;
                break;
            }
            if (!refused) {
                Error = message;
                return false;
            }
            q = std::make_unique<TRowSource>(Db);
        }
    }
    if (rowText < 0 && pageHead.isEmpty() && !run(*q, Sql, refused, message)) {
        Error = message;
        return false;
    }
    beginResetModel();
    const QSqlRecord r = q->Record();
    for (int i = 0; i < (rowText < 0 ? r.count() : rowText); ++i)
        FHeaders << r.fieldName(i);
    FRowTextColumn = rowText;
    FPageHead = pageHead;
    FQuery = std::move(q);
    FAtEnd = false;
    FZeroDates = IsMySqlFamily(Db);
    FDb = Db;
    endResetModel();
    FOpening = true;
    fetchMore(QModelIndex());
    FOpening = false;
    // A statement that fails on a row of the first page failed as a whole.
    if (!FFetchError.isEmpty()) {
        Error = FFetchError;
        Clear();
        return false;
    }
    return true;
}

int TQueryResultModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FRows.size());
}

int TQueryResultModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FHeaders.size());
}

QVariant TQueryResultModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= FRows.size() || Index.column() >= FHeaders.size())
        return {};
    const QVariant &v = FRows.at(Index.row()).at(Index.column());
    if (Role == Qt::DisplayRole) {
        if (v.isNull())
            return QStringLiteral("(null)");
        if (v.typeId() == QMetaType::QByteArray)
            return QStringLiteral("(blob)");
        // A zero date, which MariaDB and MySQL keep (WordPress's NOT NULL dates), is
        // no date the driver can give: shown as the database holds it.
        if (FZeroDates && v.typeId() == QMetaType::QDateTime && !v.toDateTime().isValid())
            return QStringLiteral("0000-00-00 00:00:00");
        if (FZeroDates && v.typeId() == QMetaType::QDate && !v.toDate().isValid())
            return QStringLiteral("0000-00-00");
        return v;
    }
    if (Role == Qt::ForegroundRole && v.isNull())
        return QColor(Qt::gray);
    return {};
}

QVariant TQueryResultModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole)
        return {};
    if (Orientation == Qt::Horizontal)
        return Section < FHeaders.size() ? QVariant(FHeaders.at(Section)) : QVariant();
    return Section + 1;
}

bool TQueryResultModel::canFetchMore(const QModelIndex &Parent) const
{
    return !Parent.isValid() && !FAtEnd && (FQuery || !FPageHead.isEmpty());
}

// A page read as the grid scrolls ends soon after the statement deadline
// whatever the server does, as the first page does under Open's watch: a server
// that stalls or sends rows without end is cut off client-side, and the rows
// end with the message that names it. Between pages the connection is not watched.
void TQueryResultModel::fetchMore(const QModelIndex &Parent)
{
    if (!canFetchMore(Parent))
        return;
    if (FOpening) {
        ReadPage();
        return;
    }
    {
        const TStatementWatch watch(FDb);
        ReadPage();
        if (QString cut; watch.Cut(cut)) {
            // The connection is closed under the statement: nothing more comes.
            FFetchError = cut;
            FAtEnd = true;
            FQuery.reset();
            FDeadline.reset();
        }
    }
    if (!FFetchError.isEmpty())
        emit FetchFailed(FFetchError);
}

void TQueryResultModel::ReadPage()
{
    // Read chunk by chunk: the next chunk's statement runs once the last one was read.
    const bool chunked = !FPageHead.isEmpty();
    if (!FQuery) {
        FChunkRead = 0;
        FQuery = std::make_unique<TRowSource>(FDb);
        if (FDeadline)
            FDeadline->Restart();
        bool refused = false;
        if (!FQuery->Run(FDb, PageStatement(FPageHead, FRows.size()), false, nullptr, refused, FFetchError)) {
            FAtEnd = true;
            FQuery.reset();
            return;
        }
    }
    // Each page has the whole deadline for its rows.
    if (FDeadline)
        FDeadline->Restart();
    QVector<QVector<QVariant>> page;
    const int columns = int(FHeaders.size());
    while (page.size() < PageSize && !(chunked && FChunkRead == ChunkRows)) {
        QVector<QVariant> row;
        QString error;
        if (!FQuery->Next(row, error)) {
            // The rows may end with an error the statement met as it ran on.
            if (!error.isEmpty())
                FFetchError = error;
            FAtEnd = true;
            FQuery->Finish();
            FQuery.reset();
            FDeadline.reset();
            break;
        }
        const QVariant rowText = FRowTextColumn >= 0 && FRowTextColumn < row.size() ? row.at(FRowTextColumn) : QVariant();
        row.resize(columns);
        if (FRowTextColumn >= 0 && std::any_of(row.cbegin(), row.cend(), [](const QVariant &V) { return IsDateOrTime(V) && !V.isNull(); })) {
            QStringList texts;
            if (RowTextFields(rowText.toString(), columns, texts))
                for (int c = 0; c < columns; ++c)
                    if (IsDateOrTime(row.at(c)) && !row.at(c).isNull() && LostInConversion(row.at(c), texts.at(c)))
                        row[c] = texts.at(c);
        }
        page << row;
        ++FChunkRead;
    }
    if (chunked && !FAtEnd && FChunkRead == ChunkRows) {
        QVector<QVariant> next;
        QString error;
        FAtEnd = !FQuery->Next(next, error);
        FQuery.reset();
        if (FAtEnd)
            FDeadline.reset();
    }
    if (!page.isEmpty()) {
        beginInsertRows(QModelIndex(), int(FRows.size()), int(FRows.size() + page.size() - 1));
        FRows += page;
        endInsertRows();
    }
}
