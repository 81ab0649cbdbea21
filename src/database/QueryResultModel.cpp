#include "database/QueryResultModel.h"
#include "genlib/DbConnect.h"
#include <QSqlError>
#include <QColor>
#include <QDateTime>
#include <QSqlRecord>

TQueryResultModel::TQueryResultModel(QObject *Parent) : QAbstractTableModel(Parent) {}

TQueryResultModel::~TQueryResultModel() = default;

void TQueryResultModel::Clear()
{
    beginResetModel();
    FQuery.reset();
    FHeaders.clear();
    FRows.clear();
    FAtEnd = true;
    endResetModel();
}

bool TQueryResultModel::Open(const QSqlDatabase &Db, const QString &Sql, QString &Error)
{
    Clear();
    auto q = std::make_unique<QSqlQuery>(Db);
    q->setForwardOnly(true);
    // Decimals as the database holds them (every digit, the places of a price),
    // not rounded to a double.
    q->setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q->exec(Sql)) {
        Error = DbErrorText(q->lastError());
        return false;
    }
    beginResetModel();
    const QSqlRecord r = q->record();
    for (int i = 0; i < r.count(); ++i)
        FHeaders << r.fieldName(i);
    FQuery = std::move(q);
    FAtEnd = false;
    FZeroDates = Db.driverName() == QLatin1String("QMYSQL") || Db.driverName() == QLatin1String("QMARIADB");
    endResetModel();
    fetchMore(QModelIndex());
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
    return !Parent.isValid() && !FAtEnd && FQuery;
}

void TQueryResultModel::fetchMore(const QModelIndex &Parent)
{
    if (!canFetchMore(Parent))
        return;
    QVector<QVector<QVariant>> page;
    const int columns = int(FHeaders.size());
    while (page.size() < PageSize) {
        if (!FQuery->next()) {
            FAtEnd = true;
            FQuery->finish();
            break;
        }
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = FQuery->value(c);
        page << row;
    }
    if (page.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(FRows.size()), int(FRows.size() + page.size() - 1));
    FRows += page;
    endInsertRows();
}
