// The journal of saved readings at the size of a long practice: 10,000 readings of 10 cards,
// 300 clients, a note on every third reading.
//
// BM_SearchKeystroke/N: the list of the open dialog after the N-th character of a word typed
// into its search field (the statement, and every row fetched into the grid's model);
// BM_FindReadings/N: the statement alone. BM_Statistics: the counts of the statistics window
// for all readings and for one client. BM_OpenDialogReady: the open dialog made and filled as
// "Загрузить" shows it. BM_StartCheck: what each start spends on the journal once it is sound.
#include "Journal.h"
#include "JournalFilterBar.h"
#include "OpenReadingDialog.h"
#include "ReadingsDatabase.h"
#include "SqlSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

namespace {

// There are 300 clients, and each reading draws 10 distinct cards from a 78-card deck.
constexpr int kReadings = 10000;
constexpr int kCardsPerReading = 10;
constexpr int kClients = 300;

// The questions are built from these 16 words. kTyped is the first of them, and its 7 letters are
// why the search benchmarks use DenseRange(1, 7).
const char *const kWords[] = {"переезд", "работа",  "отношения", "деньги", "здоровье", "учёба",
                              "поездка", "ремонт",  "семья",     "дети",   "карьера",  "дом",
                              "отпуск",  "партнёр", "решение",   "выбор"};
const QString kTyped = QStringLiteral("переезд");

struct Journal
{
    // dir is declared before dm, so the folder exists when the database is made in it.
    QTemporaryDir dir;
    std::unique_ptr<ReadingsDatabase> dm;

    Journal()
    {
        dm = std::make_unique<ReadingsDatabase>(dir.path());
        QSqlDatabase db = dm->Database();
        // Filled without the triggers, as rows of years: the next start builds the index.
        QStringList triggers;
        // The trigger names are read in full and the query is finished before any DROP. This way
        // no statement over sqlite_master is still open while the schema changes.
        QSqlQuery names =
            vxdb::Exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger'"));
        while (names.next())
            triggers << names.value(0).toString();
        names.finish();
        for (const QString &trigger : triggers)
            vxdb::Exec(db, QStringLiteral("DROP TRIGGER %1").arg(trigger));
        vxdb::Exec(db, QStringLiteral("DROP TABLE JournalSearch"));
        // The fixed seed 7 gives the same journal on every run, so the counters can be compared
        // between runs.
        QRandomGenerator random(7);
        vxdb::Transaction transaction(db);
        for (int c = 1; c <= kClients; ++c)
            vxdb::Exec(db,
                       QStringLiteral("INSERT INTO Clients (SurName, FirstName, Address) "
                                      "VALUES (:S, :F, 'Москва')"),
                       {{QStringLiteral("S"), QStringLiteral("Фамилия%1").arg(c)},
                        {QStringLiteral("F"), QStringLiteral("Имя%1").arg(c)}});
        QSqlQuery reading(db);
        reading.prepare(QStringLiteral(
            "INSERT INTO Arranging (Question, Data, Time, Deck, Arranging, ClientID, RaskladType) "
            "VALUES (?, ?, '12:00:00', ?, ?, ?, 0)"));
        QSqlQuery card(db);
        card.prepare(QStringLiteral(
            "INSERT INTO Cards (ArrID, CardN, CardPos, Dop, DopCardPos) VALUES (?, ?, ?, ?, -1)"));
        QSqlQuery note(db);
        note.prepare(QStringLiteral("INSERT INTO ReadingNotes (ArrID, Notes, Outcome) VALUES "
                                    "(?, ?, ?)"));
        const QDate first(2015, 1, 1);
        for (int id = 1; id <= kReadings; ++id) {
            const QString question = QStringLiteral("Вопрос про %1 и %2 — что ждёт?")
                                         .arg(QString::fromUtf8(kWords[random.bounded(16)]),
                                              QString::fromUtf8(kWords[random.bounded(16)]));
            reading.addBindValue(question);
            reading.addBindValue(vxdb::DateText(first.addDays(random.bounded(3650))));
            // bounded(4) is nonzero three times in four, so about 75% of readings use Rider.
            // Further down, bounded(5) is zero one time in five, which leaves ClientID 0; the rest
            // get a client from 1 to 300.
            reading.addBindValue(random.bounded(4) ? QStringLiteral("Rider")
                                                   : QStringLiteral("Thoth"));
            reading.addBindValue(random.bounded(2) ? QStringLiteral("celtic.vxa")
                                                   : QStringLiteral("way.vxa"));
            reading.addBindValue(random.bounded(5) ? random.bounded(1, kClients + 1) : 0);
            reading.exec();
            // Each reading starts with a fresh list of 78 cards. takeAt removes every drawn card,
            // so the bound shrinks from 78 to 69 and no card repeats within a reading.
            QList<int> deck;
            for (int c = 0; c < 78; ++c)
                deck << c;
            for (int pos = 0; pos < kCardsPerReading; ++pos) {
                card.addBindValue(id);
                card.addBindValue(deck.takeAt(random.bounded(int(deck.size()))));
                card.addBindValue(pos);
                card.addBindValue(random.bounded(2));
                card.exec();
            }
            // Readings 3, 6, 9 and so on get a note, which makes 3,333 notes. Only readings whose
            // id is a multiple of 6 get an outcome text; the others get an empty string.
            if (id % 3 == 0) {
                note.addBindValue(id);
                note.addBindValue(QStringLiteral("Заметка к раскладу %1 про %2")
                                      .arg(id)
                                      .arg(QString::fromUtf8(kWords[random.bounded(16)])));
                note.addBindValue(id % 6 == 0 ? QStringLiteral("Сбылось частично") : QString(""));
                note.exec();
            }
        }
        transaction.Commit();
        // After the commit, the database object is replaced and opened through Open(), the way a
        // start of the program opens it. This runs on rows that were inserted without triggers.
        dm.reset();
        dm = std::make_unique<ReadingsDatabase>(dir.path());
        dm->Open();
    }
};

// The function-local static is built on the first call. main makes that call before any benchmark
// runs, so no benchmark's setup pays for it.
Journal &TheJournal()
{
    static Journal journal;
    return journal;
}

void BM_FindReadings(benchmark::State &state)
{
    QSqlDatabase db = TheJournal().dm->Database();
    // The search text is the first N letters of the word: N = 3 gives its first three letters.
    const vxjournal::Filter filter{.text = kTyped.left(int(state.range(0)))};
    size_t found = 0;
    for (auto _ : state)
        found = vxjournal::FindReadings(db, filter).size();
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FindReadings)->DenseRange(1, 7)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State &state)
{
    OpenReadingDialog dialog(*TheJournal().dm);
    dialog.Reopen();
    QLineEdit *search = dialog.Filters()->SearchField();
    // before is one letter shorter than after, so N = 1 goes from empty to one letter. before is
    // set with the timer paused, so only the change to after is timed. The listed counter is read
    // after the last keystroke.
    const QString before = kTyped.left(int(state.range(0)) - 1);
    const QString after = kTyped.left(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        search->setText(before);
        state.ResumeTiming();
        search->setText(after); // the list follows at once, as it does for a key press
    }
    state.counters["listed"] = double(dialog.Model()->rowCount());
}
BENCHMARK(BM_SearchKeystroke)->DenseRange(1, 7)->Unit(benchmark::kMillisecond);

void BM_Statistics(benchmark::State &state)
{
    QSqlDatabase db = TheJournal().dm->Database();
    // Argument 0 gives clientId -1, which covers all readings; argument 1 restricts the counts to
    // client 17.
    const vxjournal::Filter filter{.clientId = state.range(0) ? 17 : -1};
    int readings = 0;
    for (auto _ : state)
        readings = vxjournal::Collect(db, filter).readings;
    state.counters["readings"] = readings;
}
BENCHMARK(BM_Statistics)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenDialogReady(benchmark::State &state)
{
    // The dialog is made, filled and destroyed inside each iteration, so all of that is timed.
    // DoNotOptimize keeps the rowCount call.
    for (auto _ : state) {
        OpenReadingDialog dialog(*TheJournal().dm);
        dialog.Reopen();
        benchmark::DoNotOptimize(dialog.Model()->rowCount());
    }
}
BENCHMARK(BM_OpenDialogReady)->Unit(benchmark::kMillisecond);

void BM_StartCheck(benchmark::State &state)
{
    QSqlDatabase db = TheJournal().dm->Database();
    for (auto _ : state)
        vxjournal::EnsureJournal(db);
}
BENCHMARK(BM_StartCheck)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // These variables are set before QApplication. The offscreen platform needs no display. On
    // Linux, XDG_CONFIG_HOME moves the user's settings into the temporary folder, which lives
    // until main returns.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Building the journal here keeps its cost out of every benchmark.
    TheJournal();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
