// Backing up a large journal: 10,000 saved readings of 10 cards each, with 500 clients, in
// a temporary data folder (and a temporary settings store).

#include "Backup.h"
#include "ReadingsDatabase.h"
#include "SqlSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

// The journal's size: 10,000 readings with 10 cards each make 100,000 rows in Cards, and 500
// clients give each client 20 readings.
constexpr int kReadings = 10000;
constexpr int kCardsPerReading = 10;
constexpr int kClients = 500;

// Both folders are temporary. The database goes under home, and config receives the settings
// files. They are removed when the Journal is destroyed, which here is at the process's exit.
struct Journal
{
    QTemporaryDir home;
    QTemporaryDir config;
};

// The journal is built on the first call only, and later calls return the same one. Because the
// benchmark calls this before its timed loop, filling the database is never part of the measured
// time.
Journal &GeneratedJournal()
{
    static std::unique_ptr<Journal> journal;
    if (journal)
        return *journal;
    journal = std::make_unique<Journal>();
    // Qt applies this path only to QSettings objects created afterwards, so it has to be set
    // before the database object is made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, journal->config.path());
    ReadingsDatabase dm(journal->home.path());
    const QSqlDatabase db = dm.Database();
    // All the inserts run in one transaction that is committed below. Without it, SQLite would
    // commit each statement on its own.
    vxdb::Transaction transaction(db);
    for (int c = 1; c <= kClients; ++c)
        vxdb::Exec(db,
                   "INSERT INTO Clients (SurName, FirstName, LastName, Data, Address, Tel, EMail) "
                   "VALUES (:S, 'Анна', 'Сергеевна', '1985-03-14', 'Омск, ул. Ленина, 1', "
                   "'+7 900 000 00 00', 'client@example.org')",
                   {{"S", QStringLiteral("Фамилия %1").arg(c)}});
    QSqlQuery reading(db);
    reading.prepare("INSERT INTO Arranging (Question, Data, Time, Deck, Arranging, ClientID, "
                    "RaskladType) VALUES (?, ?, '10:15:00', 'Demo', 'Celtic Cross.vxa', ?, 0)");
    QSqlQuery card(db);
    card.prepare(
        "INSERT INTO Cards (ArrID, CardN, CardPos, Dop, DopCardPos) VALUES (?, ?, ?, ?, -1)");
    // Reading r goes to client r % 500 + 1: r = 500 gives client 1 and r = 499 gives client 500.
    // Dates cycle through 2000 days from 2020-01-01.
    for (int r = 1; r <= kReadings; ++r) {
        reading.addBindValue(
            QStringLiteral("Что ждёт меня в работе в ближайшие полгода? №%1").arg(r));
        reading.addBindValue(QDate(2020, 1, 1).addDays(r % 2000).toString(Qt::ISODate));
        reading.addBindValue(r % kClients + 1);
        reading.exec();
        // The row id of the reading just inserted links its cards to it.
        const int id = reading.lastInsertId().toInt();
        for (int p = 0; p < kCardsPerReading; ++p) {
            card.addBindValue(id);
            // The card number stays within 0..77. For example, r = 1 and p = 1 give (7 + 13) % 78
            // = 20. Dop is 1 when r + p is a multiple of 3.
            card.addBindValue((r * 7 + p * 13) % 78);
            card.addBindValue(p);
            card.addBindValue((r + p) % 3 == 0 ? 1 : 0);
            card.exec();
        }
    }
    transaction.Commit();
    return *journal;
}

// Every iteration writes a backup of the whole home folder to bench.zip. The two size counters are
// read once, after the loop, in units of 10^6 bytes.
void BM_BackupJournal(benchmark::State &state)
{
    Journal &journal = GeneratedJournal();
    const QString zip = journal.home.path() + "/bench.zip";
    for (auto _ : state)
        vxbackup::CreateBackup(journal.home.path(), zip);
    state.counters["database_MB"] =
        double(QFileInfo(ReadingsDatabase(journal.home.path()).DatabasePath()).size()) / 1e6;
    state.counters["zip_MB"] = double(QFileInfo(zip).size()) / 1e6;
}

} // namespace

BENCHMARK(BM_BackupJournal)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
