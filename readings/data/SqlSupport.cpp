/*
 * Wraps Qt's SQLite driver so that each failure becomes a vtx::VtxError naming the database file.
 * OpenConnection registers a connection under a numbered name and probes it at once. Exec and
 * Scalar prepare, bind and run statements, and ThrowDbError gives a busy file its own retry
 * message. Transaction nests through SQLite savepoints, counting the open ones per connection name
 * in one static table so that only the outermost one ends the whole transaction. The date and time
 * helpers read ISO text or typed values and write empty text for invalid ones, and the name checks
 * hand stored relative names to vtx's path resolver.
 */
#include "SqlSupport.h"

#include "vtxUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include <atomic>

namespace vxdb {

namespace {

QString Quoted(const QString &path)
{
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(path));
}

// SQLITE_BUSY and SQLITE_LOCKED: another connection or program holds the file.
bool IsBusy(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    // The text test also catches a lock that is reported without one of the two native codes.
    return code == QLatin1String("5") || code == QLatin1String("6") ||
           error.text().contains(QLatin1String("locked"), Qt::CaseInsensitive);
}

} // namespace

QString OpenConnection(const QString &prefix, const QString &filePath)
{
    // One counter serves every prefix, so names never repeat across prefixes; the third call of
    // the process gives prefix + "#3" whatever prefix it gets.
    static std::atomic<int> counter{0};
    const QString name = prefix + QLatin1Char('#') + QString::number(++counter);
    QString failure;
    {
        // The handle lives in this inner block so that it is destroyed before removeDatabase runs
        // below; Qt warns when a connection is removed while a handle to it still exists.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!db.isValid()) {
            failure = QStringLiteral("драйвер SQLite не установлен");
        } else {
            db.setDatabaseName(filePath);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
            if (!db.open()) {
                failure = db.lastError().text();
            } else {
                // SQLite opens lazily; reading the header now turns a damaged, foreign or
                // locked file into an error at the place where it is opened.
                QSqlQuery probe(db);
                if (!probe.exec(QStringLiteral("PRAGMA schema_version"))) {
                    const QSqlError error = probe.lastError();
                    failure = IsBusy(error) ? QStringLiteral("файл занят другой программой")
                                            : error.text();
                }
            }
            // A failed probe leaves the connection open, so it is closed before the name is
            // removed.
            if (!failure.isEmpty())
                db.close();
        }
    }
    if (!failure.isEmpty()) {
        // The name is unregistered before the throw, so a caller only ever receives names of
        // connections that opened and answered the probe.
        QSqlDatabase::removeDatabase(name);
        throw vtx::VtxError(
            QStringLiteral("Не удалось открыть базу данных %1: %2").arg(Quoted(filePath), failure));
    }
    return name;
}

void CloseConnection(const QString &name)
{
    if (name.isEmpty())
        return;
    {
        // false means the connection is only looked up, not opened; for an unknown name the handle
        // is invalid and only removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void ThrowDbError(const QSqlDatabase &db, const QString &what, const QSqlError &error)
{
    // A busy file gets a retry message without the statement; any other error carries the driver's
    // text with the statement (what) on a third line.
    if (IsBusy(error))
        throw vtx::VtxError(
            QStringLiteral("База данных %1 занята другой программой. Повторите попытку позже.")
                .arg(Quoted(db.databaseName())));
    throw vtx::VtxError(QStringLiteral("Ошибка базы данных %1: %2\n%3")
                            .arg(Quoted(db.databaseName()), error.text(), what));
}

QSqlQuery Exec(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        ThrowDbError(db, sql, query.lastError());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec())
        ThrowDbError(db, sql, query.lastError());
    return query;
}

bool TryExec(const QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

QVariant Scalar(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    QSqlQuery query = Exec(db, sql, params);
    // No row and a NULL value both give an invalid QVariant, so callers test isValid() for either
    // case.
    if (!query.next())
        return {};
    const QVariant value = query.value(0);
    return value.isNull() ? QVariant() : value;
}

QDate ReadDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    // Text longer than a date, such as "2024-03-05 14:07:31", is cut to its first 10 characters
    // before it is parsed.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QTime ReadTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QTime)
        return value.toTime();
    const QString text = value.toString();
    // The format with milliseconds is tried first and plain ISO second; text that neither reads
    // gives an invalid QTime.
    QTime time = QTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QTime::fromString(text, Qt::ISODate);
    return time;
}

QString DateText(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QString TimeText(const QTime &time)
{
    // Seconds are always written and fractions never, so "14:07:31.250" read by ReadTime is
    // written back as "14:07:31".
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString Lines(std::initializer_list<const char *> lines)
{
    QStringList parts;
    for (const char *line : lines)
        parts << QString::fromUtf8(line);
    // {"SELECT *", "FROM T"} becomes "SELECT *\nFROM T".
    return parts.join(QLatin1Char('\n'));
}

// Savepoints rather than BEGIN/COMMIT, so that a change made of smaller changes that guard
// themselves can still be one unit.
namespace {

// Open savepoints per connection: the outermost one ends the whole transaction.
QHash<QString, int> &OpenSavepoints()
{
    static QHash<QString, int> open;
    return open;
}

} // namespace

Transaction::Transaction(const QSqlDatabase &db)
    : m_db(db)
{
    static std::atomic<int> counter{0};
    // Each savepoint gets a process-wide new name (vx_sp1, vx_sp2 ...), so an inner one never
    // shares the name of an outer one.
    m_name = QStringLiteral("vx_sp%1").arg(++counter);
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SAVEPOINT ") + m_name))
        ThrowDbError(m_db, QStringLiteral("SAVEPOINT"), query.lastError());
    // Counting starts only after SAVEPOINT succeeded; a throw above leaves no object and no
    // destructor. The post-increment makes the first savepoint of a connection, which sees 0, the
    // outermost.
    m_outermost = OpenSavepoints()[m_db.connectionName()]++ == 0;
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    // The count goes down first; the statements below ignore their errors, since a destructor must
    // not throw.
    Close();
    QSqlQuery query(m_db);
    // Rolling back to the outermost savepoint and releasing it would commit a write
    // transaction that changed nothing, and still rewrite the file's header.
    if (m_outermost) {
        query.exec(QStringLiteral("ROLLBACK"));
    } else {
        // An inner savepoint undoes its own changes, then RELEASE removes it so the enclosing
        // transaction goes on.
        query.exec(QStringLiteral("ROLLBACK TO ") + m_name);
        query.exec(QStringLiteral("RELEASE ") + m_name);
    }
}

void Transaction::Commit()
{
    QSqlQuery query(m_db);
    // Releasing the outermost savepoint commits; an inner release merges its changes into the
    // enclosing one. A failure throws before Close, so the destructor still rolls back.
    if (!query.exec(QStringLiteral("RELEASE ") + m_name))
        ThrowDbError(m_db, QStringLiteral("RELEASE"), query.lastError());
    Close();
}

void Transaction::Close()
{
    m_open = false;
    QHash<QString, int> &open = OpenSavepoints();
    // At zero the entry is removed, so the table only holds connections that have savepoints open.
    if (--open[m_db.connectionName()] <= 0)
        open.remove(m_db.connectionName());
}

bool IsSafeRelativeName(const QString &name)
{
    return vtx::IsSafeRelativeName(name);
}

bool IsSafeFolderName(const QString &name)
{
    // "a/b", "a\b" and " . " are refused here even when IsSafeRelativeName accepts them.
    return IsSafeRelativeName(name) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name.trimmed() != QLatin1String(".");
}

QString ResolveInside(const QString &base, const QString &relative)
{
    // An unsafe name gives an empty path, which callers have to read as no file at all.
    if (!IsSafeRelativeName(relative))
        return {};
    return vtx::ResolvePath(base, relative);
}

QString ProgramSubfolder(const QString &programFolder, const QString &name)
{
    return vtx::ResolvePath(programFolder, name);
}

} // namespace vxdb
