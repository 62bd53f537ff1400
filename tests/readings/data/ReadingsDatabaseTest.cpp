/*
 * Checks ReadingsDatabase on a program folder. It covers creating DB/Readings.db with three
 * tables, the SQL text for card rows, and the swap of card numbers 8 and 11 in FixOldCardNumbers.
 * It also covers locking, open errors, and upgrading a database made by BuildOldDatabase. The
 * fixture's AddReading writes rows straight into the tables, so tests can choose each reading's
 * date, time and deck text. CardsOf reads the card numbers back in position order.
 */
#include "ReadingsDatabase.h"
#include "DeckContainer.h"
#include "SqlSupport.h"
#include "StorageTestUtil.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <map>

using namespace storagetest;

namespace {

// Field names come in the table's own order, as the expected lists are written. A table that does
// not exist gives an empty record, and so an empty list.
QStringList Columns(const QSqlDatabase &db, const QString &table)
{
    QStringList names;
    const QSqlRecord rec = db.record(table);
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

} // namespace

class ReadingsDatabaseTest : public ProgramFolder
{
protected:
    // Adds a reading with its cards straight into the database of dm.
    int AddReading(ReadingsDatabase &dm, const QString &deck, const QDateTime &made,
                   const QList<int> &cards)
    {
        QSqlDatabase db = dm.Database();
        vxdb::Exec(db,
                   "INSERT INTO Arranging (Question, Data, Time, Deck, Arranging, ClientID) "
                   "VALUES ('?', :Data, :Time, :Deck, 'way.vxa', 0)",
                   {{"Data", made.date()}, {"Time", made.time()}, {"Deck", deck}});
        // The new ID is taken as the largest one, which holds because nothing inserts between the
        // two statements.
        const int id = vxdb::Scalar(db, "SELECT max(ID) FROM Arranging").toInt();
        // Cards go in as main cards (Dop 0) with CardPos 0, 1, … in list order, which is the order
        // CardsOf reads back.
        for (int pos = 0; pos < cards.size(); ++pos)
            vxdb::Exec(db, "INSERT INTO Cards (ArrID, CardN, CardPos, Dop) VALUES (:A, :N, :P, 0)",
                       {{"A", id}, {"N", cards[pos]}, {"P", pos}});
        return id;
    }

    QList<int> CardsOf(ReadingsDatabase &dm, int readingId)
    {
        QList<int> cards;
        QSqlQuery q = vxdb::Exec(dm.Database(),
                                 "SELECT CardN FROM Cards WHERE ArrID=:A ORDER BY "
                                 "CardPos",
                                 {{"A", readingId}});
        while (q.next())
            cards << q.value(0).toInt();
        return cards;
    }
};

TEST_F(ReadingsDatabaseTest, FirstStartCreatesTheDatabaseWithItsTables)
{
    ReadingsDatabase dm(Folder());
    dm.Open();
    EXPECT_TRUE(QFileInfo(PathOf("DB/Readings.db")).isFile());
    const QSqlDatabase db = dm.Database();
    EXPECT_EQ(Columns(db, "Arranging"), QStringList({"ID", "Question", "Data", "Time", "Deck",
                                                     "Arranging", "ClientID", "RaskladType"}));
    EXPECT_EQ(Columns(db, "Cards"),
              QStringList({"ID", "ArrID", "CardN", "CardPos", "Dop", "DopCardPos"}));
    EXPECT_EQ(Columns(db, "Clients"),
              QStringList({"ID", "SurName", "FirstName", "LastName", "Data", "Time", "SceneBirth",
                           "Address", "Tel", "TelMob", "EMail"}));
    // A new database needs neither upgrade (the repair would read deck files).
    dm.UpgradeCardsTable();
    dm.UpgradeReadingsTable();
    // Still six columns: neither upgrade added one.
    EXPECT_EQ(Columns(db, "Cards").size(), 6);
}

TEST_F(ReadingsDatabaseTest, CardStatementsSaveAndReloadInTheirOrder)
{
    ReadingsDatabase dm(Folder());
    const QSqlDatabase db = dm.Database();
    vxdb::Exec(db, "INSERT INTO Arranging (Deck) VALUES ('Tarot')");
    // The rows read back below show the arguments: reading, CardN, CardPos and Dop for main cards,
    // with DopCardPos added for extra cards. Main cards come back with DopCardPos -1.
    vxdb::Exec(db, ReadingsDatabase::SqlInsertMainCard(1, 5, 1, 0));
    vxdb::Exec(db, ReadingsDatabase::SqlInsertMainCard(1, 8, 0, 1));
    vxdb::Exec(db, ReadingsDatabase::SqlInsertExtraCard(1, 30, 0, 0, 1));
    vxdb::Exec(db, ReadingsDatabase::SqlInsertExtraCard(1, 31, 0, 1, 0));
    vxdb::Exec(db, ReadingsDatabase::SqlInsertMainCard(2, 9, 0, 0));

    auto read = [&](const QString &sql) {
        QList<QList<int>> rows;
        QSqlQuery q = vxdb::Exec(db, sql);
        while (q.next())
            rows << QList<int>{q.value("CardN").toInt(), q.value("CardPos").toInt(),
                               q.value("Dop").toInt(), q.value("DopCardPos").toInt()};
        return rows;
    };
    // Main cards are expected in CardPos order (8 at 0, then 5), and extra cards in DopCardPos
    // order (31 at 0, then 30).
    EXPECT_EQ(read(ReadingsDatabase::SqlSelectMainCards(1)),
              (QList<QList<int>>{{8, 0, 1, -1}, {5, 1, 0, -1}}));
    EXPECT_EQ(read(ReadingsDatabase::SqlSelectExtraCards(1)),
              (QList<QList<int>>{{31, 0, 1, 0}, {30, 0, 0, 1}}));

    // Reading 2 has no Arranging row, so its card 9 is the one card left after reading 1 and its
    // cards are deleted.
    dm.DeleteReading(1);
    EXPECT_EQ(vxdb::Scalar(db, "SELECT count(*) FROM Arranging").toInt(), 0);
    EXPECT_EQ(vxdb::Scalar(db, "SELECT count(*) FROM Cards").toInt(), 1);
}

TEST_F(ReadingsDatabaseTest, RepairExchangesEightAndElevenInsideTheTimeWindowOnly)
{
    WriteFile(PathOf("Cards/Tarot/Tarot.dat"), "DeckState!\r\n");
    WriteFile(PathOf("Cards/Eight/Eight.dat"), "DeckState!\r\n");
    for (const char *deck :
         {"Cards/Tarot/Tarot.vxk", "Cards/Eight/Eight.vxk", "Cards/NoState/NoState.vxk"})
        WriteFile(PathOf(deck), "x");
    // Tarot and Eight have state files, while NoState has only a deck file. The state file's time
    // sets the window, and the test expects that time to fall on an even second.
    const QDateTime stateTime =
        ReadingsDatabase::DeckStateFileTime(PathOf("Cards/Tarot/Tarot.dat"));
    ASSERT_TRUE(stateTime.isValid());
    EXPECT_EQ(stateTime.time().second() % 2, 0);
    const QDateTime eightTime =
        ReadingsDatabase::DeckStateFileTime(PathOf("Cards/Eight/Eight.dat"));

    ReadingsDatabase dm(Folder());
    struct Case
    {
        const char *deck;
        QDateTime made;
        QList<int> before;
        QList<int> after;
    };
    // -(60+50)*60 puts the first reading 110 minutes before the state file, inside the window, and
    // the second 120 minutes before, outside it. Later readings are inside. Inside the window, 8
    // and 11 swap for Tarot, even when named in upper case or by its .vxk path. They do not swap
    // for Eight, a deck without a state file, a path leading out of Cards, or an empty name.
    const Case cases[] = {
        {"Tarot", stateTime.addSecs(-(60 + 50) * 60), {8, 11, 3}, {11, 8, 3}},
        {"Tarot", stateTime.addSecs(-2 * 60 * 60), {8, 11}, {8, 11}},
        {"Tarot", stateTime.addDays(3), {11, 0}, {8, 0}},
        {"TAROT\\Tarot.vxk", stateTime.addSecs(60), {8}, {11}},
        {"Eight", eightTime, {8, 11}, {8, 11}},
        {"NoState", stateTime, {8}, {8}},
        {"..\\Cards\\Tarot", stateTime, {8}, {8}},
        {"", stateTime, {8}, {8}},
    };
    std::vector<int> ids;
    for (const Case &c : cases)
        ids.push_back(AddReading(dm, QString::fromUtf8(c.deck), c.made, c.before));

    std::map<QString, bool> strength = {
        {PathOf("Cards/Tarot/Tarot.vxk"), false},
        {PathOf("Cards/Eight/Eight.vxk"), true},
    };
    QStringList asked;
    // The callback answers by deck file path, and any path outside the map gets no answer. So case
    // 3 can change only if 'TAROT\Tarot.vxk' was resolved to the existing Cards/Tarot/Tarot.vxk.
    const int changed = dm.FixOldCardNumbers([&](const QString &file) -> std::optional<bool> {
        asked << file;
        const auto it = strength.find(file);
        return it == strength.end() ? std::nullopt : std::optional<bool>(it->second);
    });
    // Cases 0, 2 and 3 change. The four paths asked belong to cases 0, 2, 3 and 4, so the same
    // Tarot file is asked once per reading.
    EXPECT_EQ(changed, 3);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(CardsOf(dm, ids[i]), cases[i].after) << cases[i].deck << " " << i;
    // Deck files are read only for readings inside the window.
    EXPECT_EQ(asked.size(), 4);
}

TEST_F(ReadingsDatabaseTest, LockedDatabaseIsReportedNotTakenForAnOldOne)
{
    BuildOldDatabase();
    ReadingsDatabase dm(Folder());
    dm.Open();
    // A second connection takes an exclusive lock. The upgrade must fail rather than treat the
    // locked file as an older database, and a second Open must name Readings.db in its error.
    const QString locker = vxdb::OpenConnection("Locker", PathOf("DB/Readings.db"));
    {
        QSqlQuery lock(QSqlDatabase::database(locker));
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
        EXPECT_THROW(dm.UpgradeCardsTable(), vtx::VtxError);
        try {
            ReadingsDatabase second(Folder());
            second.Open();
            FAIL() << "opened a locked database";
        } catch (const vtx::VtxError &e) {
            EXPECT_TRUE(e.Text().contains("Readings.db")) << e.what();
        }
        lock.exec("ROLLBACK");
    }
    // The block ends the lock query before its connection is closed.
    vxdb::CloseConnection(locker);
    // The failed upgrade left the old Cards table unchanged; once the lock is gone, the same call
    // adds DopCardPos.
    EXPECT_FALSE(Columns(dm.Database(), "Cards").contains("DopCardPos"));
    dm.UpgradeCardsTable();
    EXPECT_TRUE(Columns(dm.Database(), "Cards").contains("DopCardPos"));
}

TEST_F(ReadingsDatabaseTest, UnopenableDatabaseGivesAClearError)
{
    // A file where the folder DB should be.
    WriteFile(PathOf("DB"), "not a folder");
    ReadingsDatabase dm(Folder());
    // Open fails because DB is a file, and afterwards the object reports itself as not open.
    EXPECT_THROW(dm.Open(), vtx::VtxError);
    EXPECT_FALSE(dm.IsOpen());
}

TEST_F(ReadingsDatabaseTest, OlderDatabaseIsUpgradedAndRepairedOnce)
{
    BuildOldDatabase();
    // Tarot's deck file has Strength as 11, Eight's as 8.
    for (const auto &[deck, strength] : {std::pair("Tarot", false), std::pair("Eight", true)}) {
        // Each deck file gets a real header, Tarot with the Strength flag false and Eight with it
        // true, and sits beside a state file that sets its window.
        vtx::DeckContainer io;
        io.SetFileHeader(vtx::DeckFileHeader::Presets(deck, 78, 0, strength, false));
        QDir().mkpath(PathOf(QString("Cards/%1").arg(deck)));
        ASSERT_TRUE(io.WriteDeckFile(PathOf(QString("Cards/%1/%1.vxk").arg(deck))));
        WriteFile(PathOf(QString("Cards/%1/%1.dat").arg(deck)), "DeckState!\r\n");
    }
    // A deck file cut short: its readings stay as they are, the upgrade still completes.
    {
        vtx::DeckContainer io;
        io.SetFileHeader(vtx::DeckFileHeader::Presets("Cut", 78, 0, false, false));
        io.WritePicture(QByteArray(5000, 'p'), vtx::kBlockFirstCard);
        const QByteArray bytes = io.ContainerBytes();
        // Dropping the last 100 bytes cuts into the picture block written above.
        WriteFile(PathOf("Cards/Cut/Cut.vxk"), bytes.left(bytes.size() - 100));
        WriteFile(PathOf("Cards/Cut/Cut.dat"), "DeckState!\r\n");
    }
    const QDateTime t = ReadingsDatabase::DeckStateFileTime(PathOf("Cards/Tarot/Tarot.dat"));
    const QDateTime e = ReadingsDatabase::DeckStateFileTime(PathOf("Cards/Eight/Eight.dat"));
    std::vector<int> ids;
    std::vector<QList<int>> expected;
    {
        ReadingsDatabase dm(Folder());
        // 8 and 11 are expected to swap only for Tarot readings inside the window, here at -110
        // minutes and at the state time. The reading at -120 minutes, Eight, a deck with no files
        // and the cut deck all keep their cards.
        ids.push_back(AddReading(dm, "Tarot", t.addSecs(-110 * 60), {8, 11, 20}));
        expected.push_back({11, 8, 20});
        ids.push_back(AddReading(dm, "Tarot", t.addSecs(-120 * 60), {8}));
        expected.push_back({8});
        ids.push_back(AddReading(dm, "Tarot\\Tarot.vxk", t, {11}));
        expected.push_back({8});
        ids.push_back(AddReading(dm, "Eight", e, {8}));
        expected.push_back({8});
        ids.push_back(AddReading(dm, "Missing", t, {11}));
        expected.push_back({11});
        ids.push_back(AddReading(dm, "Cut", QDateTime::currentDateTime(), {8}));
        expected.push_back({8});

        dm.UpgradeCardsTable();
        dm.UpgradeReadingsTable();
        // Each of the eight card rows (3+1+1+1+1+1) gets DopCardPos -1, and each of the six
        // readings gets RaskladType 0.
        EXPECT_EQ(
            vxdb::Scalar(dm.Database(), "Select count(*) from Cards where DopCardPos=-1").toInt(),
            8);
        EXPECT_EQ(vxdb::Scalar(dm.Database(), "Select count(*) from Arranging where RaskladType=0")
                      .toInt(),
                  6);
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(CardsOf(dm, ids[i]), expected[i]) << i;
        // The cut deck's read error reaches the test's message sink instead of stopping the
        // upgrade.
        EXPECT_TRUE(m_sink.Texts().contains(vtx::kIndexOutOfBounds));
    }
    // A second start changes nothing.
    ReadingsDatabase again(Folder());
    // A new object runs both upgrades again. A second swap would undo the first, so unchanged
    // cards show the repair ran only once.
    again.UpgradeCardsTable();
    again.UpgradeReadingsTable();
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(CardsOf(again, ids[i]), expected[i]) << i;
}
