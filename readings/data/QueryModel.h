#pragma once
// Reopening a list's query and finding its row again, for the list dialogs whose grids are
// bound to these models.

#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>

// A query model that remembers its statement, so that it can be run again.
class QueryModel : public QSqlQueryModel
{
public:
    using QSqlQueryModel::QSqlQueryModel;

    // Sets the statement and its named parameters; nothing runs until Reopen.
    void SetStatement(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {});
    void SetParams(const QVariantMap &params) { m_params = params; }
    QString Statement() const { return m_sql; }

    // Runs the statement again and fetches every row (only the first ones when not fetchAll:
    // the view fetches more as it scrolls); throws vtx::VtxError on failure.
    void Reopen(bool fetchAll = true);
    // The named field of a row as text; empty for a row or field that does not exist.
    QString FieldText(int row, const QString &field) const;
    // Every field of a row as the query gave it, whatever columns a subclass shows.
    QSqlRecord RowRecord(int row) const;

private:
    QString m_connection;
    QString m_sql;
    QVariantMap m_params;
};

// Where a list stands after it was reopened: the current row (−1 for an empty list) and the
// row the view should scroll to first, so that the current one does not sit at the bottom
// edge (then scroll to row).
struct LocatedRow
{
    int row = -1;
    int scrollRow = -1;
};

// Reopens the model and makes current the first row whose field, read as text, equals value
// exactly; the first row when none does.
LocatedRow ReopenAndLocate(QueryModel &model, const QString &field, const QString &value);
// Reads field of currentRow, then reopens and finds that value again.
LocatedRow ReopenKeepingRow(QueryModel &model, int currentRow, const QString &field);
