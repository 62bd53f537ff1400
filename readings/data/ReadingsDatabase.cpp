/*
 * Keeps the readings database, a SQLite file in the program's DB folder. CheckFile tests an
 * existing file read-only on a connection of its own. Open creates the folder, opens the "AADB"
 * connection and adds missing tables and the journal. Upgrade runs CheckFile unless already open,
 * then opens and adds the DopCardPos and RaskladType columns. The RaskladType upgrade also swaps
 * card numbers 8 and 11 in readings found to use a deck whose header says its strength card is not
 * number eight. The class also returns the SQL texts that lists and dialogs run on this database.
 */
#include "ReadingsDatabase.h"

#include "DeckContainer.h"
#include "Journal.h"
#include "SavedReadings.h"
#include "SqlSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// 0.08 of a day: readings this long before a deck's state file was written still count as
// made with the installed deck file.
constexpr qint64 kRepairWindowSecs = 6912;

// IF NOT EXISTS leaves an existing table and its rows alone; older tables still lack the columns
// the upgrades add.
const char *const kCreateArranging = "CREATE TABLE IF NOT EXISTS Arranging (\n"
                                     "    ID INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                     "    Question CHAR(100),\n"
                                     "    Data DATE,\n"
                                     "    Time TIME,\n"
                                     "    Deck CHAR(150),\n"
                                     "    Arranging CHAR(150),\n"
                                     "    ClientID INTEGER,\n"
                                     "    RaskladType INTEGER)";
const char *const kCreateCards = "CREATE TABLE IF NOT EXISTS Cards (\n"
                                 "    ID INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                 "    ArrID INTEGER,\n"
                                 "    CardN INTEGER,\n"
                                 "    CardPos INTEGER,\n"
                                 "    Dop INTEGER,\n"
                                 "    DopCardPos INTEGER)";
const char *const kCreateClients = "CREATE TABLE IF NOT EXISTS Clients (\n"
                                   "    ID INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                   "    SurName CHAR(100),\n"
                                   "    FirstName CHAR(100),\n"
                                   "    LastName CHAR(100),\n"
                                   "    Data DATE,\n"
                                   "    Time TIME,\n"
                                   "    SceneBirth CHAR(255),\n"
                                   "    Address CHAR(200),\n"
                                   "    Tel CHAR(50),\n"
                                   "    TelMob CHAR(50),\n"
                                   "    EMail CHAR(100))";

// The designed columns of each table; the upgrades add DopCardPos and RaskladType to older
// tables, so those two are not required here.
struct TableColumns
{
    const char *table;
    std::initializer_list<const char *> columns;
};
// Used only by CheckFile; table names are matched regardless of case, column names as
// QSqlRecord::indexOf matches them.
const TableColumns kDesignedColumns[] = {
    {"Arranging", {"ID", "Question", "Data", "Time", "Deck", "Arranging", "ClientID"}},
    {"Cards", {"ID", "ArrID", "CardN", "CardPos", "Dop"}},
    {"Clients",
     {"ID", "SurName", "FirstName", "LastName", "Data", "Time", "SceneBirth", "Address", "Tel",
      "TelMob", "EMail"}},
};

QString QuotedPath(const QString &path)
{
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(path));
}

} // namespace

// The deck file reader's answer for one file; one reader serves the whole walk, and each
// file is read once however many readings name it.
ReadingsDatabase::StrengthReader DeckFileStrengthReader()
{
    // Captured by shared_ptr, so every copy of the returned function uses one deck reader and one
    // cache.
    auto io = std::make_shared<vtx::DeckContainer>();
    auto known = std::make_shared<QHash<QString, std::optional<bool>>>();
    return [io, known](const QString &path) -> std::optional<bool> {
        const auto it = known->constFind(path);
        if (it != known->constEnd())
            return *it;
        std::optional<bool> result;
        try {
            // A file that reads as false gives an empty result, as an error does; the empty result
            // is cached as well, so a damaged file is reported once per walk, not once per
            // reading.
            if (io->ReadDeckFile(path))
                result = io->FileHeader().StrengthIsEight();
        } catch (const vtx::VtxError &e) {
            // A damaged deck file only leaves its readings as they are.
            vtx::ShowError(e.Text());
        }
        known->insert(path, result);
        return result;
    };
}

ReadingsDatabase::ReadingsDatabase(const QString &programFolder)
    : m_programFolder(programFolder)
{
}

ReadingsDatabase::~ReadingsDatabase()
{
    vxdb::CloseConnection(m_connection);
}

QString ReadingsDatabase::DatabasePath() const
{
    return vxdb::ProgramSubfolder(m_programFolder, QStringLiteral("DB")) +
           QStringLiteral("/Readings.db");
}

QString ReadingsDatabase::CheckFile() const
{
    const QString path = DatabasePath();
    const QFileInfo info(path);
    // A dangling symlink is not "existing" but is not skipped here either: it falls through to the
    // isFile test and is reported as not a file.
    if (!info.exists() && !info.isSymLink())
        return {};
    if (info.isDir())
        return QStringLiteral("База раскладов %1 — это папка, а не файл базы данных.")
            .arg(QuotedPath(path));
    if (!info.isFile())
        return QStringLiteral("База раскладов %1 не является файлом.").arg(QuotedPath(path));

    static std::atomic<int> counter{0};
    // Each check gets its own connection name, so repeated checks never reuse a name or clash with
    // the main "AADB" connection.
    const QString name = QStringLiteral("AADBCheck#%1").arg(++counter);
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read-only, so the check can neither create a missing file nor change an existing one.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1")
                                 .arg(vxdb::kBusyTimeoutMs));
        QString why;
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            QSqlQuery probe(db);
            // Opening alone can succeed on a file that is not a database; reading the schema
            // version makes SQLite read the header, so such a file fails here.
            if (!probe.exec(QStringLiteral("PRAGMA schema_version")))
                why = probe.lastError().text();
        }
        if (!why.isEmpty()) {
            problem =
                QStringLiteral("База раскладов %1 не читается: %2").arg(QuotedPath(path), why);
        } else {
            for (const TableColumns &designed : kDesignedColumns) {
                const QString table = QString::fromUtf8(designed.table);
                if (!db.tables().contains(table, Qt::CaseInsensitive)) {
                    problem = QStringLiteral("В базе раскладов %1 нет таблицы %2.")
                                  .arg(QuotedPath(path), table);
                    break;
                }
                const QSqlRecord record = db.record(table);
                for (const char *column : designed.columns) {
                    // The first missing column ends the check; the break only leaves the column
                    // loop, and the test below then leaves the table loop.
                    if (record.indexOf(QString::fromUtf8(column)) < 0) {
                        problem = QStringLiteral("В базе раскладов %1 у таблицы %2 нет столбца %3.")
                                      .arg(QuotedPath(path), table, QString::fromUtf8(column));
                        break;
                    }
                }
                if (!problem.isEmpty())
                    break;
            }
        }
        db.close();
    }
    // Runs after the block has destroyed db, so no QSqlDatabase still uses the connection when it
    // is removed.
    QSqlDatabase::removeDatabase(name);
    return problem;
}

void ReadingsDatabase::Open()
{
    // Calling Open again on an open database does nothing, which lets Database() call it every
    // time.
    if (IsOpen())
        return;
    // A folder in the file's place would otherwise only be reported as "unable to open".
    if (QFileInfo(DatabasePath()).isDir())
        throw vtx::VtxError(CheckFile());
    const QString folder = vxdb::ProgramSubfolder(m_programFolder, QStringLiteral("DB"));
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw vtx::VtxError(QStringLiteral("Не удалось создать папку базы данных «%1».")
                                .arg(QDir::toNativeSeparators(folder)));
    m_connection = vxdb::OpenConnection(QStringLiteral("AADB"), DatabasePath());
    // When table creation fails the connection is closed and its name cleared, so no half-set-up
    // connection stays open and the next Open starts over.
    try {
        CreateMissingTables();
    } catch (...) {
        vxdb::CloseConnection(m_connection);
        m_connection.clear();
        throw;
    }
}

void ReadingsDatabase::Close()
{
    vxdb::CloseConnection(m_connection);
    m_connection.clear();
}

QSqlDatabase ReadingsDatabase::Database()
{
    Open();
    return QSqlDatabase::database(m_connection, false);
}

void ReadingsDatabase::CreateMissingTables()
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The three tables and the journal are created in one transaction: either all are added or
    // none.
    vxdb::Transaction transaction(db);
    vxdb::Exec(db, QString::fromUtf8(kCreateArranging));
    vxdb::Exec(db, QString::fromUtf8(kCreateCards));
    vxdb::Exec(db, QString::fromUtf8(kCreateClients));
    vxjournal::EnsureJournal(db);
    transaction.Commit();
}

// True when the statement runs. False only for SQLite's "no such column" error. Any other error
// has the statement run once more, to get its QSqlError for ThrowDbError.
bool ReadingsDatabase::ProbeColumn(const QString &sql)
{
    QString error;
    if (vxdb::TryExec(Database(), sql, &error))
        return true;
    // Only a missing column marks an older table; anything else (a locked or damaged file)
    // must not be taken for one and is reported.
    if (error.contains(QLatin1String("no such column"), Qt::CaseInsensitive))
        return false;
    QSqlQuery query(Database());
    query.exec(sql);
    vxdb::ThrowDbError(Database(), sql, query.lastError());
}

void ReadingsDatabase::Upgrade()
{
    // A damaged file is named and left as it is, not upgraded.
    if (!IsOpen())
        if (const QString problem = CheckFile(); !problem.isEmpty())
            throw vtx::VtxError(problem);
    Open();
    UpgradeCardsTable();
    UpgradeReadingsTable();
}

void ReadingsDatabase::UpgradeCardsTable()
{
    // Tests only that the column exists; the rows the query picks are not read.
    if (ProbeColumn(QStringLiteral("Select DopCardPos from Cards Where ID=0")))
        return;
    const QSqlDatabase db = Database();
    vxdb::Transaction transaction(db);
    vxdb::Exec(db, QStringLiteral("ALTER TABLE Cards ADD DopCardPos integer"));
    // Existing cards get -1, the value SqlSelectMainCards uses to pick main cards, so old readings
    // keep showing their cards.
    vxdb::Exec(db, QStringLiteral("Update Cards set DopCardPos=-1"));
    transaction.Commit();
}

void ReadingsDatabase::UpgradeReadingsTable()
{
    if (ProbeColumn(QStringLiteral("Select RaskladType from Arranging Where ID=0")))
        return;
    // The new column marks the repair as done, so both commit together: a repair that fails
    // half-way leaves the database as it was and runs again on the next start.
    const QSqlDatabase db = Database();
    vxdb::Transaction transaction(db);
    vxdb::Exec(db, QStringLiteral("ALTER TABLE Arranging ADD RaskladType integer"));
    vxdb::Exec(db, QStringLiteral("Update Arranging set RaskladType=0"));
    // Runs inside this transaction, so its changes commit together with the new column.
    FixOldCardNumbers();
    transaction.Commit();
}

// The state file's birth time, or its last change when none is kept, in local time and rounded
// down to even seconds: 12:30:07 becomes 12:30:06. Invalid when the file has neither.
QDateTime ReadingsDatabase::DeckStateFileTime(const QString &path)
{
    const QFileInfo info(path);
    // Birth time is what recognises a deck installed after a reading; file systems that do
    // not keep it (or kernels without statx) give the modification time instead.
    QDateTime time = info.birthTime();
    if (!time.isValid())
        time = info.lastModified();
    if (!time.isValid())
        return {};
    time = time.toLocalTime();
    // The old file-date format counts in two-second steps.
    const QTime t = time.time();
    time.setTime(QTime(t.hour(), t.minute(), t.second() - t.second() % 2));
    return time;
}

// Returns the number of readings changed. A reading is changed only when all of these hold: its
// deck name passes IsSafeRelativeName, the deck's .dat state file exists in the Cards folder, the
// reading is no older than the window, and the reader reports that the deck's strength card is not
// number eight. givenReader replaces the deck file reader when set.
int ReadingsDatabase::FixOldCardNumbers(const StrengthReader &givenReader)
{
    const QSqlDatabase db = Database();
    StrengthReader reader = givenReader;
    if (!reader)
        reader = DeckFileStrengthReader();

    struct Reading
    {
        int id;
        QString deck;
        QDateTime made;
    };
    std::vector<Reading> readings;
    {
        // Every reading is read into memory and the query closed before any update runs, so the
        // updates do not change the table this query is still going through.
        QSqlQuery query = vxdb::Exec(db, QStringLiteral("Select * from Arranging"));
        const QSqlRecord rec = query.record();
        const int idColumn = rec.indexOf(QStringLiteral("ID"));
        const int deckColumn = rec.indexOf(QStringLiteral("Deck"));
        const int dateColumn = rec.indexOf(QStringLiteral("Data"));
        const int timeColumn = rec.indexOf(QStringLiteral("Time"));
        while (query.next()) {
            const QDate date = vxdb::ReadDate(query.value(dateColumn));
            QTime time = vxdb::ReadTime(query.value(timeColumn));
            // A missing time counts as midnight; a missing date leaves made invalid, and that
            // reading is skipped below.
            if (!time.isValid())
                time = QTime(0, 0);
            readings.push_back({query.value(idColumn).toInt(), query.value(deckColumn).toString(),
                                date.isValid() ? QDateTime(date, time) : QDateTime()});
        }
    }

    const QString cards = vxdb::ProgramSubfolder(m_programFolder, QStringLiteral("Cards"));
    const QString update = vxdb::Lines(
        {"Update Cards", "Set CardN= :CardNNew", "Where (CardN = :CardNOld) and (ArrID=:ArrID)"});
    int changed = 0;
    vxdb::Transaction transaction(db);
    for (const Reading &reading : readings) {
        const QString name = DeckNameOfReading(reading.deck);
        if (!vxdb::IsSafeRelativeName(name))
            continue;
        const QString stateFile =
            vxdb::ResolveInside(cards, name + QLatin1Char('\\') + name + QStringLiteral(".dat"));
        if (!QFileInfo(stateFile).isFile())
            continue;
        // Example: a state file written at 12:00:00 gives a limit of 10:04:48 that day; a reading
        // made that day at 10:00 is skipped, one made at 11:00 goes on.
        const QDateTime limit = DeckStateFileTime(stateFile).addSecs(-kRepairWindowSecs);
        // A reading without a date counts as made long ago.
        if (!reading.made.isValid() || reading.made < limit)
            continue;
        const QString deckFile =
            vxdb::ResolveInside(cards, name + QLatin1Char('\\') + name + QStringLiteral(".vxk"));
        const std::optional<bool> strengthIsEight = reader(deckFile);
        // Nothing happens when the deck file can't be read or its header says the strength card is
        // number eight.
        if (!strengthIsEight.has_value() || *strengthIsEight)
            continue;
        // Swaps 8 and 11 within the one reading: 8 goes to 1000 first, so the second step, 11 to
        // 8, does not catch the old eights; then 1000 becomes 11. A reading holding 8 and 11 ends
        // up holding 11 and 8.
        const int steps[3][2] = {{8, 1000}, {11, 8}, {1000, 11}};
        for (const auto &step : steps)
            vxdb::Exec(db, update,
                       {{QStringLiteral("CardNNew"), step[1]},
                        {QStringLiteral("CardNOld"), step[0]},
                        {QStringLiteral("ArrID"), reading.id}});
        // Counts readings, not card rows.
        ++changed;
    }
    transaction.Commit();
    return changed;
}

void ReadingsDatabase::DeleteReading(int readingId)
{
    const QSqlDatabase db = Database();
    vxdb::Transaction transaction(db);
    // Cards go first and the reading after them, in one transaction, so a failure removes neither.
    vxdb::Exec(db, SqlDeleteCards(), {{QStringLiteral("ArrID"), readingId}});
    vxdb::Exec(db, SqlDeleteReading(), {{QStringLiteral("ArrID"), readingId}});
    transaction.Commit();
}

QString ReadingsDatabase::SqlReadingsList()
{
    // Sorted by date only; readings made on the same day come in no set order of time.
    return vxdb::Lines({"Select * from Arranging", "Order By Data desc"});
}

QString ReadingsDatabase::SqlClients()
{
    return QStringLiteral("Select * from Clients");
}

QString ReadingsDatabase::SqlClientsBySurname()
{
    return vxdb::Lines({"Select * from Clients", "Order by SurName"});
}

QString ReadingsDatabase::SqlDeleteCards()
{
    return vxdb::Lines({"delete from Cards", "where ArrID= :ArrID"});
}

QString ReadingsDatabase::SqlDeleteReading()
{
    return vxdb::Lines({"delete from Arranging", "where ID= :ArrID"});
}

QString ReadingsDatabase::SqlInsertMainCard(int readingId, int card, int position, int reversed)
{
    // DopCardPos -1 marks a main card, the value SqlSelectMainCards selects.
    return QStringLiteral("INSERT INTO cards\r\n(ArrID,CardN,CardPos,Dop,DopCardPos)\r\nVALUES (") +
           QString::number(readingId) + QLatin1Char(',') + QString::number(card) +
           QLatin1Char(',') + QString::number(position) + QLatin1Char(',') +
           QString::number(reversed) + QStringLiteral(",-1)");
}

QString ReadingsDatabase::SqlInsertExtraCard(int readingId, int card, int position, int reversed,
                                             int extra)
{
    // extra is stored as DopCardPos; SqlSelectExtraCards finds the card only when extra is 0 or
    // more, while -1 would make it count as a main card.
    return QStringLiteral("INSERT INTO cards\r\n(ArrID,CardN,CardPos,Dop,DopCardPos)\r\nVALUES (") +
           QString::number(readingId) + QLatin1Char(',') + QString::number(card) +
           QLatin1Char(',') + QString::number(position) + QLatin1Char(',') +
           QString::number(reversed) + QLatin1Char(',') + QString::number(extra) + QLatin1Char(')');
}

QString ReadingsDatabase::SqlSelectMainCards(int readingId)
{
    return QStringLiteral("Select * From cards\r\nWhere (ArrID=") + QString::number(readingId) +
           QStringLiteral(")and( DopCardPos=-1)\r\norder by CardPos");
}

QString ReadingsDatabase::SqlSelectExtraCards(int readingId)
{
    // Extra cards are ordered by the position they belong to, then by their own order there.
    return QStringLiteral("Select * From cards\r\nWhere (ArrID=") + QString::number(readingId) +
           QStringLiteral(")and( DopCardPos>-1)\r\norder by CardPos,DopCardPos");
}
