#include "QueryModel.h"

#include "SqlSupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

void QueryModel::SetStatement(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    m_connection = db.connectionName();
    m_sql = sql;
    m_params = params;
}

void QueryModel::Reopen(bool fetchAll)
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    if (!query.prepare(m_sql))
        vxdb::ThrowDbError(db, m_sql, query.lastError());
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec())
        vxdb::ThrowDbError(db, m_sql, query.lastError());
    setQuery(std::move(query));
    if (lastError().isValid())
        vxdb::ThrowDbError(db, m_sql, lastError());
    // The whole list, as the grid would after going to the last row and back.
    while (fetchAll && canFetchMore())
        fetchMore();
}

QString QueryModel::FieldText(int row, const QString &field) const
{
    return RowRecord(row).value(field).toString();
}

QSqlRecord QueryModel::RowRecord(int row) const
{
    // QSqlQueryModel::record(row) reads through data(), which list models override to show
    // their own columns; the query's own values are read here instead.
    QSqlRecord rec = record();
    if (row < 0 || row >= rowCount()) {
        rec.clearValues();
        return rec;
    }
    for (int i = 0; i < rec.count(); ++i)
        rec.setValue(i, QSqlQueryModel::data(createIndex(row, i), Qt::EditRole));
    return rec;
}

LocatedRow ReopenAndLocate(QueryModel &model, const QString &field, const QString &value)
{
    model.Reopen();
    const int count = model.rowCount();
    if (count == 0)
        return {};
    for (int row = 0; row < count; ++row) {
        if (model.FieldText(row, field) == value) {
            // Up to 8 rows of context below the found one.
            const int after = std::min(8, count - 1 - row);
            return {row, row + after};
        }
    }
    return {0, 0};
}

LocatedRow ReopenKeepingRow(QueryModel &model, int currentRow, const QString &field)
{
    const QString value = model.FieldText(currentRow, field);
    return ReopenAndLocate(model, field, value);
}
