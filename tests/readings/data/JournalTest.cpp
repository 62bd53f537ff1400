/*
 * Tests of the readings journal: upgrading a database that holds only the designed tables keeps
 * their definitions and rows and still accepts an older program's own statements, the search index
 * is rebuilt at start after it was dropped, emptied or left stale, notes keep the time of their
 * last change, search matches substrings in every field and combines filters, and statistics count
 * the cards of the filtered readings. The fixture builds readings through ReadingsDatabase with
 * Add and AddClient. Rows and Schema capture a table's contents and definition for
 * before-and-after comparison. Raw connections opened with vxdb::OpenConnection are closed at the
 * end of their block.
 */
#include "Journal.h"
#include "ReadingsDatabase.h"
#include "SqlSupport.h"
#include "StorageTestUtil.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <map>

using namespace storagetest;
using namespace vxjournal;

namespace {

// Every row of a table, as text, in key order.
QStringList Rows(const QSqlDatabase &db, const QString &table)
{
    QStringList rows;
    // Ordering by ID makes two captures comparable regardless of the order SQLite returns rows in;
    // every table passed here has an ID column.
    QSqlQuery q = vxdb::Exec(db, QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        rows << fields.join('|');
    }
    return rows;
}

QString Schema(const QSqlDatabase &db, const QString &table)
{
    // The stored CREATE statement of the table; a missing table gives a null value and so an empty
    // string.
    return vxdb::Scalar(db, "SELECT sql FROM sqlite_master WHERE name=:N", {{"N", table}})
        .toString();
}

// A reading to add: an invalid date becomes 2025-04-01 in Add, and the deck and spread default to
// Rider and way.vxa.
struct Made
{
    QString question{};
    QDate date{};
    int client = 0;
    QString deck = "Rider";
    QString spread = "way.vxa";
    // The index is the position, so {16, 36} puts card 16 at position 0 and card 36 at position 1.
    QList<int> cards;         // main cards by position
    QList<int> reversed = {}; // positions dealt reversed
    QList<int> extras = {};   // extra cards on position 0
};

} // namespace

class JournalTest : public ProgramFolder
{
protected:
    // Saves the reading and, in the callback that receives its new id, inserts the cards; the
    // tests use the returned value as that id. Main cards carry -1 as the last field, and extras
    // go to position 0, never reversed, with their index i as the last field.
    int Add(ReadingsDatabase &dm, const Made &m)
    {
        SavedReading r;
        r.Question = m.question;
        r.Data = m.date.isValid() ? m.date : QDate(2025, 4, 1);
        r.Time = QTime(10, 0);
        r.Deck = m.deck;
        r.Arranging = m.spread;
        r.ClientID = m.client;
        return dm.SaveReading(r, [&](int id) {
            for (int pos = 0; pos < m.cards.size(); ++pos)
                ReadingsDatabase::InsertCard(dm.Database(), id,
                                             {m.cards[pos], pos, m.reversed.contains(pos), -1});
            for (int i = 0; i < m.extras.size(); ++i)
                ReadingsDatabase::InsertCard(dm.Database(), id, {m.extras[i], 0, 0, i});
            return true;
        });
    }

    int AddClient(ReadingsDatabase &dm, const QString &sur, const QString &first)
    {
        Client c;
        c.SurName = sur;
        c.FirstName = first;
        return dm.SaveClient(c);
    }
};

TEST_F(JournalTest, UpgradeKeepsEveryRowAndAnOlderReaderStillReadsAndWrites)
{
    // A database as the program made it before the journal: the designed tables only.
    QDir().mkpath(PathOf("DB"));
    {
        // The designed tables only, created by hand, so the journal's own tables, triggers and
        // index are all absent when ReadingsDatabase first opens the file.
        const QString name = vxdb::OpenConnection("Today", PathOf("DB/Readings.db"));
        {
            QSqlDatabase db = QSqlDatabase::database(name);
            vxdb::Exec(db, "CREATE TABLE Arranging (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "Question CHAR(100), Data DATE, Time TIME, Deck CHAR(150), "
                           "Arranging CHAR(150), ClientID INTEGER, RaskladType INTEGER)");
            vxdb::Exec(db,
                       "CREATE TABLE Cards (ID INTEGER PRIMARY KEY AUTOINCREMENT, ArrID INTEGER, "
                       "CardN INTEGER, CardPos INTEGER, Dop INTEGER, DopCardPos INTEGER)");
            vxdb::Exec(db, "CREATE TABLE Clients (ID INTEGER PRIMARY KEY AUTOINCREMENT, SurName "
                           "CHAR(100), FirstName CHAR(100), LastName CHAR(100), Data DATE, Time "
                           "TIME, SceneBirth CHAR(255), Address CHAR(200), Tel CHAR(50), TelMob "
                           "CHAR(50), EMail CHAR(100))");
            vxdb::Exec(db, "INSERT INTO Clients (SurName, FirstName) VALUES ('Петрова', 'Анна')");
            // Reading 1 belongs to client 1 (Петрова) and reading 2 has no client, which the
            // client-name search below relies on.
            vxdb::Exec(db,
                       "INSERT INTO Arranging (Question, Data, Time, Deck, Arranging, ClientID, "
                       "RaskladType) VALUES ('О переезде', '2025-03-02', '10:11:12', 'Rider', "
                       "'way.vxa', 1, 0), ('Работа', '2025-04-05', '09:00:00', 'Thoth', "
                       "'cross.vxa', 0, 0)");
            vxdb::Exec(db, "INSERT INTO Cards (ArrID, CardN, CardPos, Dop, DopCardPos) VALUES "
                           "(1, 36, 0, 0, -1), (1, 8, 1, 1, -1), (2, 0, 0, 0, -1)");
        }
        vxdb::CloseConnection(name);
    }
    // For each designed table, its CREATE statement and its rows, read through a separate
    // connection before the upgrade runs.
    std::map<QString, std::pair<QString, QStringList>> before;
    {
        const QString name = vxdb::OpenConnection("Look", PathOf("DB/Readings.db"));
        for (const QString table : {"Arranging", "Cards", "Clients"})
            before[table] = {Schema(QSqlDatabase::database(name), table),
                             Rows(QSqlDatabase::database(name), table)};
        vxdb::CloseConnection(name);
    }

    {
        ReadingsDatabase dm(Folder());
        // Opening runs the upgrade; the loop that follows requires each designed table's
        // definition and rows to be unchanged.
        dm.Open();
        QSqlDatabase db = dm.Database();
        for (const auto &[table, kept] : before) {
            EXPECT_EQ(Schema(db, table), kept.first) << table.toStdString();
            EXPECT_EQ(Rows(db, table), kept.second) << table.toStdString();
        }
        EXPECT_TRUE(SearchIndexSound(db));
        // The old rows are found, by the client and by a card's name.
        EXPECT_EQ(FindReadings(db, {.text = "петрова"}), std::vector<int>{1});
        EXPECT_EQ(FindReadings(db, {.text = "кубков"}), std::vector<int>{1});
        // A note on reading 2: the second start must keep it, and deleting reading 2 by plain SQL
        // below must remove it.
        SaveNote(db, 2, "заметка", "");
    }
    // A second start changes nothing.
    {
        ReadingsDatabase dm(Folder());
        dm.Open();
        EXPECT_EQ(LoadNote(dm.Database(), 2).Notes, "заметка");
        EXPECT_EQ(Rows(dm.Database(), "Arranging"), before["Arranging"].second);
    }

    // An older program checks the designed tables, lists, adds and deletes readings with its
    // own statements; the journal follows.
    ReadingsDatabase older(Folder());
    // The file check is expected to report nothing for a file that now also holds the journal's
    // objects.
    EXPECT_EQ(older.CheckFile(), QString());
    const QString name = vxdb::OpenConnection("Older", PathOf("DB/Readings.db"));
    {
        QSqlDatabase db = QSqlDatabase::database(name);
        QSqlQuery list = vxdb::Exec(db, ReadingsDatabase::SqlReadingsList());
        int listed = 0;
        while (list.next())
            ++listed;
        EXPECT_EQ(listed, 2);
        // With rows 1 and 2 present this row gets ID 3, which the card insert on the next
        // statement and the "башня" search rely on.
        vxdb::Exec(db, "INSERT INTO Arranging (Question, Data, Time, Deck, Arranging, ClientID, "
                       "RaskladType) VALUES ('Новый дом', '2025-05-01', '08:00:00', 'Rider', "
                       "'way.vxa', 0, 0)");
        vxdb::Exec(db, ReadingsDatabase::SqlInsertMainCard(3, 16, 0, 0));
        vxdb::Exec(db, "DELETE FROM Arranging WHERE ID=2");
        vxdb::Exec(db, "DELETE FROM Cards WHERE ArrID=2");
        // Reading 3 was written without any journal code, so finding it shows the index follows
        // plain inserts into Arranging and Cards.
        EXPECT_EQ(FindReadings(db, {.text = "башня"}), std::vector<int>{3});
        EXPECT_EQ(FindReadings(db, {.text = "заметка"}), std::vector<int>{});
        // Deleting reading 2 with a plain DELETE also removed its note row and its note text from
        // the search.
        EXPECT_EQ(vxdb::Scalar(db, "SELECT count(*) FROM ReadingNotes").toInt(), 0);
        EXPECT_TRUE(SearchIndexSound(db));
    }
    vxdb::CloseConnection(name);
}

TEST_F(JournalTest, UpgradeOfAnOlderTableWithFewerColumnsStillOpens)
{
    // The old tables here lack some columns (no Time in the Arranging insert, no DopCardPos in the
    // Cards insert); the upgrade must still index the reading, and the search in capitals must
    // find the surname stored in lower case.
    BuildOldDatabase({"INSERT INTO Clients (SurName) VALUES ('Сидоров')",
                      "INSERT INTO Arranging (Question, Data, Deck, Arranging, ClientID) "
                      "VALUES ('?', '2020-01-01', 'Rider', 'way.vxa', 1)",
                      "INSERT INTO Cards (ArrID, CardN, CardPos, Dop) VALUES (1, 8, 0, 0)"});
    ReadingsDatabase dm(Folder());
    dm.Upgrade();
    EXPECT_EQ(FindReadings(dm.Database(), {.text = "СИДОРОВ"}), std::vector<int>{1});
}

TEST_F(JournalTest, MissingOrStaleIndexIsRebuiltAtStart)
{
    {
        // The two readings are written in their own scope so this ReadingsDatabase is gone before
        // the raw connection breaks the index.
        ReadingsDatabase dm(Folder());
        Add(dm, {.question = "Про отпуск", .cards = {1}});
        Add(dm, {.question = "Про учёбу", .cards = {2}});
    }
    // Each way the index can go wrong: dropped, emptied behind the triggers' back, or with its
    // triggers gone while readings were added.
    const char *const breakages[] = {
        "DROP TABLE JournalSearch",
        "DELETE FROM JournalSearch",
        "DROP TRIGGER JournalArrangingInsert; INSERT INTO Arranging (Question, Data) VALUES "
        "('Про ремонт', '2025-01-01')",
    };
    for (const char *breakage : breakages) {
        SCOPED_TRACE(breakage);
        {
            const QString name = vxdb::OpenConnection("Break", PathOf("DB/Readings.db"));
            // Split on ';' so each statement of a breakage runs on its own.
            for (const QString &sql : QString::fromUtf8(breakage).split(';'))
                vxdb::Exec(QSqlDatabase::database(name), sql);
            // The breakage must be detectable, otherwise the rebuild check after reopening would
            // prove nothing.
            EXPECT_FALSE(SearchIndexSound(QSqlDatabase::database(name)));
            vxdb::CloseConnection(name);
        }
        ReadingsDatabase dm(Folder());
        dm.Open();
        EXPECT_TRUE(SearchIndexSound(dm.Database()));
        EXPECT_EQ(FindReadings(dm.Database(), {.text = "отпуск"}).size(), 1u);
        // The triggers are back: a new reading is found at once.
        const int id = Add(dm, {.question = "Про дачу", .cards = {3}});
        EXPECT_EQ(FindReadings(dm.Database(), {.text = "ДАЧУ"}), std::vector<int>{id});
        // Deleted so that each round starts from the same readings.
        dm.DeleteReading(id);
    }
}

TEST_F(JournalTest, NotesKeepTheTimeOfTheirLastChange)
{
    ReadingsDatabase dm(Folder());
    const int id = Add(dm, {.question = "Вопрос", .cards = {1}});
    QSqlDatabase db = dm.Database();
    // No note has been saved yet: empty text and an invalid change time.
    EXPECT_EQ(LoadNote(db, id).Notes, QString());
    EXPECT_FALSE(LoadNote(db, id).NotesChanged.isValid());

    const QDateTime first(QDate(2025, 3, 1), QTime(9, 30, 0));
    const QDateTime later(QDate(2025, 9, 1), QTime(18, 5, 0));
    SaveNote(db, id, "Всё решится к осени", "", first);
    // The notes text is passed unchanged and only the outcome differs, so NotesChanged stays at
    // first and OutcomeChanged moves to later.
    ReadingNote note = SaveNote(db, id, "Всё решится к осени", "Сбылось: переехали", later);
    EXPECT_EQ(note.NotesChanged, first);
    EXPECT_EQ(note.OutcomeChanged, later);
    note = LoadNote(db, id);
    EXPECT_EQ(note.Notes, "Всё решится к осени");
    EXPECT_EQ(note.Outcome, "Сбылось: переехали");
    EXPECT_EQ(note.NotesChanged, first);
    EXPECT_EQ(note.OutcomeChanged, later);
    // The time is stored as ISO text in ReadingNotes.
    EXPECT_EQ(vxdb::Scalar(db, "SELECT NotesChanged FROM ReadingNotes WHERE ArrID=:A", {{"A", id}})
                  .toString(),
              first.toString(Qt::ISODate));
    EXPECT_EQ(FindReadings(db, {.text = "переехали"}), std::vector<int>{id});
}

TEST_F(JournalTest, SearchFindsSubstringsInEveryFieldAndCombinesFilters)
{
    ReadingsDatabase dm(Folder());
    const int anna = AddClient(dm, "Петрова", "Анна");
    const int ivan = AddClient(dm, "Иванов", "Иван");
    const int move = Add(dm, {.question = "Вопрос о переезде весной",
                              .date = QDate(2025, 4, 10),
                              .client = anna,
                              .cards = {16, 36}});
    const int work = Add(dm, {.question = "Работа: стоит ли менять?",
                              .date = QDate(2025, 6, 1),
                              .client = ivan,
                              .deck = "Thoth",
                              .spread = "Cross\\celtic.vxa",
                              .cards = {0, 50},
                              .extras = {77}});
    const int quotes = Add(dm, {.question = "Что скажет д'Артаньян про \"Три мушкетёра\"",
                                .date = QDate(2024, 12, 31),
                                .cards = {8}});
    SaveNote(dm.Database(), work, "Кажется, в офисе перемены", "Ушёл в ноябре");

    struct Case
    {
        const char *what;
        Filter filter;
        std::vector<int> found;
    };
    // The expected lists are newest date first: work (2025-06-01), move (2025-04-10), quotes
    // (2024-12-31). "?" finds only work through "менять?", and "*" and FTS operators find nothing,
    // so the search text is taken literally.
    const Case cases[] = {
        {"capitals find lower case", {.text = "ПЕРЕЕЗД"}, {move}},
        {"middle of a word", {.text = "ереез"}, {move}},
        {"client surname", {.text = "петров"}, {move}},
        {"client first name", {.text = "ИВАН"}, {work}},
        {"notes", {.text = "офисе"}, {work}},
        {"outcome", {.text = "НОЯБР"}, {work}},
        {"deck", {.text = "thoth"}, {work}},
        {"spread with subfolder", {.text = "celtic"}, {work}},
        {"main card name", {.text = "башня"}, {move}},
        {"minor card name", {.text = "туз кубков"}, {move}},
        {"extra card name", {.text = "король денариев"}, {work}},
        {"Strength in stored numbering", {.text = "сила"}, {quotes}},
        {"two words anywhere", {.text = "весной ПЕТРОВА"}, {move}},
        {"words from different readings", {.text = "весной офисе"}, {}},
        {"short term", {.text = "ш"}, {work, move, quotes}},
        {"short term in capitals", {.text = "ИВ"}, {work}},
        {"two letters inside a word", {.text = "еЗ"}, {move}},
        {"two letters ending the text", {.text = "ЕВ"}, {work}},
        {"two letters nowhere", {.text = "щю"}, {}},
        {"apostrophe", {.text = "д'арт"}, {quotes}},
        {"double quote", {.text = "\"три"}, {quotes}},
        {"quote alone", {.text = "\""}, {quotes}},
        {"glob characters are literal", {.text = "?"}, {work}},
        {"star is literal", {.text = "*"}, {}},
        {"FTS syntax is literal", {.text = "AND OR NOT"}, {}},
        {"client filter", {.clientId = anna}, {move}},
        {"no client", {.clientId = 0}, {quotes}},
        {"period", {.since = QDate(2025, 1, 1), .until = QDate(2025, 4, 10)}, {move}},
        {"until is inclusive", {.until = QDate(2024, 12, 31)}, {quotes}},
        {"deck filter", {.deck = "Rider"}, {move, quotes}},
        {"spread filter", {.spread = "Cross\\celtic.vxa"}, {work}},
        {"card filter counts extra cards", {.card = 77}, {work}},
        {"text, client and card together",
         {.text = "вопрос", .clientId = anna, .card = 16},
         {move}},
        {"text and a card not dealt there", {.text = "вопрос", .card = 0}, {}},
        {"text and period", {.text = "вопрос", .since = QDate(2025, 5, 1)}, {}},
    };
    // The same with the short words looked up in the texts a window keeps.
    ShortWords texts;
    // The texts are loaded once, after all readings and the note are written, so both lookups see
    // the same data.
    texts.Load(dm.Database());
    for (const Case &c : cases) {
        EXPECT_EQ(FindReadings(dm.Database(), c.filter), c.found) << c.what;
        // Each case runs a second time with the kept texts and must give the same result as the
        // lookup without them.
        Filter kept = c.filter;
        kept.shortWords = &texts;
        EXPECT_EQ(FindReadings(dm.Database(), kept), c.found) << c.what << ", texts kept";
    }

    // Renaming the client and changing a note move the search along.
    Client renamed = *dm.FindClient(anna);
    renamed.SurName = "Смирнова";
    dm.SaveClient(renamed);
    EXPECT_EQ(FindReadings(dm.Database(), {.text = "смирнова"}), std::vector<int>{move});
    EXPECT_EQ(FindReadings(dm.Database(), {.text = "петрова"}), std::vector<int>{});
    SaveNote(dm.Database(), work, "", "");
    EXPECT_EQ(FindReadings(dm.Database(), {.text = "офисе"}), std::vector<int>{});
    // Deleting the reading removes its card names from the index too.
    dm.DeleteReading(move);
    EXPECT_EQ(FindReadings(dm.Database(), {.text = "башня"}), std::vector<int>{});
}

TEST_F(JournalTest, StatisticsCountTheCardsOfTheChosenReadings)
{
    ReadingsDatabase dm(Folder());
    const int anna = AddClient(dm, "Петрова", "Анна");
    // Three readings of one spread and one of another: 11 cards dealt in the first three.
    const int r1 = Add(dm, {.question = "1",
                            .date = QDate(2025, 1, 5),
                            .client = anna,
                            .cards = {16, 36, 22},
                            .reversed = {1}});
    const int r2 = Add(dm, {.question = "2",
                            .date = QDate(2025, 1, 20),
                            .client = anna,
                            .cards = {16, 50, 64},
                            .reversed = {0, 2},
                            .extras = {0, 1}});
    const int r3 =
        Add(dm, {.question = "3", .date = QDate(2025, 3, 1), .client = anna, .cards = {2, 36, 23}});
    const int r4 =
        Add(dm, {.question = "4", .date = QDate(2025, 3, 2), .spread = "cross.vxa", .cards = {16}});

    // Only Anna's readings r1, r2 and r3: 3 + 5 (3 main, 2 extras) + 3 = 11 cards dealt.
    const Statistics s = Collect(dm.Database(), {.clientId = anna});
    EXPECT_EQ(s.readings, 3);
    EXPECT_EQ(s.cardsDealt, 11);
    ASSERT_GE(s.cards.size(), 2u);
    // 16 twice, 36 twice; ties by card number.
    EXPECT_EQ(s.cards[0].card, 16);
    EXPECT_EQ(s.cards[0].count, 2);
    EXPECT_EQ(s.cards[1].card, 36);
    EXPECT_EQ(s.cards[1].count, 2);
    // Expected count of a card among 11 draws if each of the 78 cards were equally likely.
    EXPECT_DOUBLE_EQ(s.cards[0].expected, 11.0 / 78);
    // Distinct cards among Anna's readings: 16, 36, 22, 50, 64, 0, 1, 2, 23, which makes nine.
    EXPECT_EQ(s.cards.size(), 9u);
    EXPECT_EQ(s.major, 5); // 16, 16, 2, 0, 1
    EXPECT_EQ(s.suits, (std::array<int, 4>{2, 2, 1, 1}));
    // Position 1 in r1 plus positions 0 and 2 in r2.
    EXPECT_EQ(s.reversed, 3);
    // Each of Anna's readings uses way.vxa with three main cards, so there is one entry per
    // position, each with the card dealt there most often.
    ASSERT_EQ(s.positions.size(), 3u);
    EXPECT_EQ(s.positions[0].spread, "way.vxa");
    EXPECT_EQ(s.positions[0].position, 0);
    EXPECT_EQ(s.positions[0].card, 16);
    EXPECT_EQ(s.positions[0].count, 2);
    EXPECT_EQ(s.positions[0].readings, 3); // extra cards are not counted per position
    EXPECT_EQ(s.positions[1].card, 36);
    EXPECT_EQ(s.positions[2].card, 22); // a tie of three: the lowest number
    // Months are counted by reading: two in January, one in March.
    EXPECT_EQ(s.months, (std::vector<std::pair<QString, int>>{{"2025-01", 2}, {"2025-03", 1}}));

    const Statistics all = Collect(dm.Database(), {});
    EXPECT_EQ(all.readings, 4);
    EXPECT_EQ(all.cards[0].card, 16);
    EXPECT_EQ(all.cards[0].count, 3);
    // Without a filter r4 adds card 16 a third time and a fourth position entry, position 0 of
    // cross.vxa.
    EXPECT_EQ(all.positions.size(), 4u);

    // The readings behind each bar, newest first, within the filter.
    struct Behind
    {
        const char *what;
        Part part;
        std::vector<int> ids;
    };
    const Behind behind[] = {
        {"a card", CardPart(16), {r2, r1}},
        {"an extra card", CardPart(1), {r2}},
        {"major arcana", MajorPart(), {r3, r2, r1}},
        {"wands", SuitPart(0), {r3, r1}},
        {"coins", SuitPart(3), {r2}},
        {"reversed", ReversedPart(), {r2, r1}},
        {"a month", MonthPart("2025-01"), {r2, r1}},
        {"a card at a position", PositionPart("way.vxa", 1, 36), {r3, r1}},
        {"a card elsewhere than the position", PositionPart("way.vxa", 0, 36), {}},
    };
    for (const Behind &b : behind)
        EXPECT_EQ(ReadingsBehind(dm.Database(), {.clientId = anna}, b.part), b.ids) << b.what;
    // Without the client filter r4 also holds card 16 and, being newest, comes first.
    EXPECT_EQ(ReadingsBehind(dm.Database(), {}, CardPart(16)), (std::vector<int>{r4, r2, r1}));

    // A text matching no reading gives empty statistics rather than failing.
    const Statistics none = Collect(dm.Database(), {.text = "нет такого"});
    EXPECT_EQ(none.readings, 0);
    EXPECT_EQ(none.cardsDealt, 0);
    EXPECT_TRUE(none.cards.empty());
}
