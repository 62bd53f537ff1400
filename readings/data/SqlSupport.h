#pragma once
// The table layer of the readings program: SQLite connections, statements that throw a clear
// error instead of failing silently, transactions, and the check that keeps names read from
// tables inside the program's folders.

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>

namespace vxdb {

// Milliseconds a statement waits for another program's lock before it fails.
inline constexpr int kBusyTimeoutMs = 1000;

// Opens the SQLite file under a connection name made unique from prefix ("Database#3"), creating
// the file when it is missing, and returns that name. Throws vtx::VtxError naming the file
// when it cannot be opened or is not a database.
QString OpenConnection(const QString &prefix, const QString &filePath);
// Closes and forgets a connection; no query of it may be alive.
void CloseConnection(const QString &name);

// Prepares and runs a statement with named parameters; throws vtx::VtxError on failure.
QSqlQuery Exec(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {});
// Like Exec, but reports failure instead of throwing (for probes); error gets the reason.
bool TryExec(const QSqlDatabase &db, const QString &sql, QString *error = nullptr);
// The first column of the first row, or an invalid value when there is no row or it is NULL.
QVariant Scalar(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {});

// Dates and times of the tables are ISO text ("2024-03-05", "14:07:31"); older rows may
// carry fractions of a second. Invalid values for anything else.
QDate ReadDate(const QVariant &value);
QTime ReadTime(const QVariant &value);
QString DateText(const QDate &date);
QString TimeText(const QTime &time);

// The error for a failed statement or connection, with a text the user can act on.
[[noreturn]] void ThrowDbError(const QSqlDatabase &db, const QString &what, const QSqlError &error);

// Lines of a statement joined by line breaks.
QString Lines(std::initializer_list<const char *> lines);

// A transaction that rolls back unless Commit is called.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void Commit();

private:
    void Close();

    QSqlDatabase m_db;
    QString m_name;
    bool m_open = false;
    bool m_outermost = false;
};

// True when name, read from a table or a file, may be joined to one of the program's
// folders: not empty, not absolute, no drive, no ".." component.
bool IsSafeRelativeName(const QString &name);
// True when name is one folder name (no separator) that IsSafeRelativeName accepts.
bool IsSafeFolderName(const QString &name);
// base joined with a stored relative name through the path resolver; empty when the name is
// not safe.
QString ResolveInside(const QString &base, const QString &relative);
// The name of the folder below programFolder (Cards, Arranging, DB ...) as it exists on
// disk, or as given when it does not exist yet.
QString ProgramSubfolder(const QString &programFolder, const QString &name);

} // namespace vxdb
