#pragma once
// The rows of a SELECT for the query builder's "Result" page. The statement runs
// forward-only and rows are fetched in pages as the view scrolls, so a big table
// neither fills memory nor holds the window up.
#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>
#include <memory>

namespace EngineStatement {
class TDeadline;
class TReadOnlyTransaction;
}

class TQueryResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageSize = 256;
    // A statement read through LIMIT (where the driver would hold its whole result)
    // asks for this many rows at a time, handed to the view a page at a time: a
    // statement that sorts runs once for each of these, not for each page.
    static constexpr int ChunkRows = 16 * PageSize;

    explicit TQueryResultModel(QObject *Parent = nullptr);
    ~TQueryResultModel() override;

    // Runs the statement on the connection and reads the first page; false with
    // Error (the database's message) when it fails, also on a row of that page. The connection must stay
    // open until Clear or another Open.
    bool Open(const QSqlDatabase &Db, const QString &Sql, QString &Error);
    // Forgets the rows and the statement.
    void Clear();
    bool AtEnd() const { return FAtEnd; }

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &Parent) const override;
    void fetchMore(const QModelIndex &Parent) override;

signals:
    // The statement failed on a row after those of its first page, or its
    // server did not answer in time (the rows read before stay).
    void FetchFailed(const QString &Error);

private:
    // Open without the watch that ends it in time.
    bool OpenOn(const QSqlDatabase &Db, const QString &Sql, QString &Error);
    // Reads the next page (fetchMore without its watch and report); a failure
    // leaves its message in FFetchError.
    void ReadPage();
    // The deadline on the connection while the statement's rows are read (the
    // query goes before it).
    std::unique_ptr<EngineStatement::TDeadline> FDeadline;
    // The read-only transaction the statement runs and its rows are read in
    // (within the deadline's life; the query goes before it).
    std::unique_ptr<EngineStatement::TReadOnlyTransaction> FReadOnly;
    // The rows of the statement run: through a Qt query, or behind ODBC from the
    // statement handle the driver described.
    class TRowSource;
    std::unique_ptr<TRowSource> FQuery;
    QStringList FHeaders;
    QVector<QVector<QVariant>> FRows;
    bool FAtEnd = true;
    int FRowTextColumn = -1;   // PostgreSQL: the column of each row's own text, after the statement's
    QString FFetchError;       // the database's message when the rows ended with an error
    bool FOpening = false;     // the first page is read by Open, which reports its error itself
    bool FZeroDates = false;   // MariaDB / MySQL: an invalid date read is a zero date (0000-00-00)
    QString FPageHead;         // the statement read page by page, up to its "LIMIT " (empty: read as it runs)
    QSqlDatabase FDb;          // the connection the pages are read on
    int FChunkRead = 0;        // the rows read of the statement's current LIMIT
};
