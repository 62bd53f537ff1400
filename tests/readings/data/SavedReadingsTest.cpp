/*
 * Checks the text and path helpers for readings and clients, then ReadingsDatabase's storage of
 * readings, cards and clients. SaveReading is given a callback that receives the new reading's ID,
 * writes the card rows itself with the SqlInsert helpers, and returns whether they were saved. A
 * thrown error or a false result undoes the reading row too. Readings list the later one first,
 * and clients are created, updated and found by ID.
 */
#include "SavedReadings.h"
#include "ReadingsDatabase.h"
#include "SqlSupport.h"
#include "StorageTestUtil.h"

#include <QSqlQuery>

using namespace storagetest;

namespace {

// The table name is joined into the SQL text, so only the test's fixed names go in.
int CountRows(const QSqlDatabase &db, const QString &table)
{
    return vxdb::Scalar(db, "SELECT count(*) FROM " + table).toInt();
}

// Every field except question, date and client is fixed, so readings differ only where a test sets
// them.
SavedReading Reading(const QString &question, const QDate &date, int clientId = 0)
{
    SavedReading reading;
    reading.Question = question;
    reading.Data = date;
    reading.Time = QTime(14, 7, 31);
    reading.Deck = "Tarot";
    reading.Arranging = "Celtic\\cross.vxa";
    reading.ClientID = clientId;
    return reading;
}

} // namespace

TEST(ClientTexts, DisplayNameAndChoiceText)
{
    struct Case
    {
        Client client;
        QString display;
        QString choice;
    };
    auto client = [](QString s, QString f, QString l, QString address) {
        Client c;
        c.SurName = s;
        c.FirstName = f;
        c.LastName = l;
        c.Address = address;
        return c;
    };
    // The expected texts fit one pattern. The display name joins surname, first name and
    // patronymic with blanks and trims both ends, then adds ', ' and the address as stored when
    // the address is not blank. The choice text puts one blank after each of the three names
    // without trimming, so all-empty names give three blanks.
    const Case cases[] = {
        {client("Иванов", "Пётр", "Сергеевич", "Москва, ул. Лесная, 5"),
         "Иванов Пётр Сергеевич, Москва, ул. Лесная, 5", "Иванов Пётр Сергеевич "},
        // A blank address adds no comma.
        {client("Иванов", "Пётр", "Сергеевич", "   "), "Иванов Пётр Сергеевич",
         "Иванов Пётр Сергеевич "},
        // No patronymic: no trailing blank in the list, but the choice text keeps its blanks.
        {client("Смит", "Анна", "", ""), "Смит Анна", "Смит Анна  "},
        // The address is appended as stored, its own blanks included.
        {client(" Ли ", "Ян", "", " Пекин "), "Ли  Ян,  Пекин ", " Ли  Ян  "},
        {client("", "", "", ""), "", "   "},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ClientDisplayName(c.client), c.display) << c.display.toStdString();
        EXPECT_EQ(ClientChoiceText(c.client), c.choice) << c.choice.toStdString();
    }
    // At most 100 characters in the list.
    const Client longOne = client(QString(60, 'a'), QString(60, 'b'), "", "x");
    EXPECT_EQ(ClientDisplayName(longOne).size(), 100);
}

TEST(SpreadPaths, RelativeToTheArrangingFolderWithoutRegardToCase)
{
    const QString home = "/home/u/.local/share/NoxGroup/Vaticinatorix";
    EXPECT_EQ(SpreadRelativePath(home, home + "/Arranging/way.vxa"), "way.vxa");
    // A trailing slash on the home folder and 'arranging' in lower case still match Arranging. The
    // rest of the path comes back with backslashes.
    EXPECT_EQ(SpreadRelativePath(home + "/", home + "/arranging/Celtic/cross.vxa"),
              "Celtic\\cross.vxa");
    // A spread from elsewhere keeps its whole path.
    EXPECT_EQ(SpreadRelativePath(home, "/tmp/x/file.vxe"), "/tmp/x/file.vxe");

    EXPECT_EQ(DeckNameOfReading("Tarot"), "Tarot");
    // A deck stored as a file path gives the name before its backslash.
    EXPECT_EQ(DeckNameOfReading("Tarot\\Tarot.vxk"), "Tarot");
}

class SavedReadings : public ProgramFolder
{
protected:
    ReadingsDatabase m_dm{Folder()};
};

TEST_F(SavedReadings, ReadingAndCardsAreSavedTogetherAndListedNewestFirst)
{
    ReadingsDatabase &store = m_dm;
    // The older reading is saved with an empty callback and so has no cards.
    const int older = store.SaveReading(Reading("Первый", QDate(2024, 3, 5)), {});
    const int newer = store.SaveReading(Reading("Второй", QDate(2025, 1, 2), 7), [&](int id) {
        vxdb::Exec(m_dm.Database(), ReadingsDatabase::SqlInsertMainCard(id, 11, 0, 1));
        vxdb::Exec(m_dm.Database(), ReadingsDatabase::SqlInsertMainCard(id, 5, 1, 0));
        vxdb::Exec(m_dm.Database(), ReadingsDatabase::SqlInsertExtraCard(id, 70, 0, 0, 0));
        return true;
    });
    ASSERT_GT(newer, older);

    // The later reading, which also has the larger ID, comes first.
    const std::vector<SavedReading> list = store.Readings();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ID, newer);
    EXPECT_EQ(list[0].Question, "Второй");
    EXPECT_EQ(list[0].Data, QDate(2025, 1, 2));
    EXPECT_EQ(list[0].Time, QTime(14, 7, 31));
    EXPECT_EQ(list[0].Arranging, "Celtic\\cross.vxa");
    EXPECT_EQ(list[0].ClientID, 7);
    EXPECT_EQ(list[1].ID, older);
    EXPECT_EQ(list[1].ClientID, 0);

    // Main cards come back in CardPos order (11 at 0, 5 at 1), then the extra card 70 with its
    // DopCardPos 0.
    const std::vector<StoredCard> cards = store.Cards(newer);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].CardN, 11);
    EXPECT_EQ(cards[0].Dop, 1);
    EXPECT_EQ(cards[1].CardPos, 1);
    EXPECT_EQ(cards[2].CardN, 70);
    EXPECT_EQ(cards[2].DopCardPos, 0);
    EXPECT_TRUE(store.Cards(older).empty());
}

TEST_F(SavedReadings, AFailureWhileSavingTheCardsLeavesTheDatabaseAsBefore)
{
    ReadingsDatabase &store = m_dm;
    const int kept = store.SaveReading(Reading("Остаётся", QDate(2024, 1, 1)), [&](int id) {
        vxdb::Exec(m_dm.Database(), ReadingsDatabase::SqlInsertMainCard(id, 1, 0, 0));
        return true;
    });
    const QSqlDatabase db = m_dm.Database();
    // The engine itself refuses the third card, as a full disk or a locked file would.
    vxdb::Exec(db, "CREATE TRIGGER fail BEFORE INSERT ON Cards WHEN NEW.CardPos=2 "
                   "BEGIN SELECT RAISE(ABORT, 'injected'); END");

    // Cards at positions 0 and 1 go in before the trigger stops position 2, so the rollback must
    // also remove rows already written.
    auto saveThree = [&](int id) {
        for (int pos = 0; pos < 3; ++pos)
            vxdb::Exec(db, ReadingsDatabase::SqlInsertMainCard(id, 10 + pos, pos, 0));
        return true;
    };
    EXPECT_THROW(store.SaveReading(Reading("Пропадает", QDate(2024, 2, 2)), saveThree),
                 vtx::VtxError);
    // Neither the reading nor its first two cards remain.
    EXPECT_EQ(CountRows(db, "Arranging"), 1);
    EXPECT_EQ(CountRows(db, "Cards"), 1);
    // A table that answers "not saved" without an error keeps nothing either.
    EXPECT_THROW(store.SaveReading(Reading("Тоже", QDate(2024, 2, 2)), [](int) { return false; }),
                 vtx::VtxError);
    EXPECT_EQ(CountRows(db, "Arranging"), 1);

    vxdb::Exec(db, "DROP TRIGGER fail");
    const int next = store.SaveReading(Reading("Следующий", QDate(2024, 2, 3)), saveThree);
    // The failed attempts used up no ID.
    EXPECT_EQ(next, kept + 1);
    EXPECT_EQ(store.Cards(next).size(), 3u);
}

TEST_F(SavedReadings, DeletingRemovesTheRowAndAllItsCardsOnly)
{
    ReadingsDatabase &store = m_dm;
    auto twoCards = [&](int id) {
        vxdb::Exec(m_dm.Database(), ReadingsDatabase::SqlInsertMainCard(id, 3, 0, 0));
        vxdb::Exec(m_dm.Database(), ReadingsDatabase::SqlInsertExtraCard(id, 4, 0, 0, 0));
        return true;
    };
    const int a = store.SaveReading(Reading("A", QDate(2024, 1, 1)), twoCards);
    const int b = store.SaveReading(Reading("B", QDate(2024, 1, 2)), twoCards);
    // Reading b has the same two kinds of card, so its two remaining rows show that the delete
    // goes by the reading's ID.
    store.DeleteReading(a);
    EXPECT_FALSE(store.Reading(a).has_value());
    EXPECT_TRUE(store.Cards(a).empty());
    EXPECT_TRUE(store.Reading(b).has_value());
    EXPECT_EQ(store.Cards(b).size(), 2u);
}

TEST_F(SavedReadings, ClientsAreAddedAndChanged)
{
    ReadingsDatabase &store = m_dm;
    Client client;
    client.SurName = "Петрова";
    client.FirstName = "Анна";
    client.Data = QDate(1980, 6, 15);
    client.Time = QTime(4, 30);
    client.EMail = "anna@example.org";
    // With no ID set, saving creates the client and returns its new ID.
    const int id = store.SaveClient(client);
    ASSERT_GE(id, 1);

    std::optional<Client> read = store.FindClient(id);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->SurName, "Петрова");
    EXPECT_EQ(read->Data, QDate(1980, 6, 15));
    EXPECT_EQ(read->Time, QTime(4, 30));
    EXPECT_EQ(read->EMail, "anna@example.org");

    read->Address = "Тула";
    read->Data = QDate();
    // Saving a client that was read back updates its row under the same ID, including clearing
    // Data to an invalid date.
    EXPECT_EQ(store.SaveClient(*read), id);
    read = store.FindClient(id);
    EXPECT_EQ(read->Address, "Тула");
    EXPECT_FALSE(read->Data.isValid());
    EXPECT_EQ(store.AllClients().size(), 1);

    // A client that is not there is not created by editing.
    Client ghost = client;
    ghost.ID = 999;
    EXPECT_EQ(store.SaveClient(ghost), -1);
    EXPECT_EQ(store.AllClients().size(), 1);
}

TEST_F(SavedReadings, PathsOfASavedReading)
{
    SavedReading reading = Reading("?", QDate(2024, 1, 1));
    WriteFile(PathOf("Arranging/Celtic/cross.vxa"), "x");
    QDir().mkpath(PathOf("Cards/Tarot"));

    // The deck state path is DeckState.dat in the deck's Cards folder. The stored spread path's
    // backslash becomes a folder under Arranging.
    ReadingPaths paths = PathsOfReading(Folder(), reading, false);
    EXPECT_EQ(paths.deckStatePath, PathOf("Cards/Tarot/DeckState.dat"));
    EXPECT_EQ(paths.spreadPath, PathOf("Arranging/Celtic/cross.vxa"));
    EXPECT_TRUE(MissingSpreadMessage(paths, reading).isEmpty());

    // "Оставить текущую колоду": no deck of the reading's own.
    EXPECT_TRUE(PathsOfReading(Folder(), reading, true).deckStatePath.isEmpty());

    // A deck file's path names its folder.
    reading.Deck = "Tarot\\Tarot.vxk";
    EXPECT_EQ(PathsOfReading(Folder(), reading, false).deckStatePath,
              PathOf("Cards/Tarot/DeckState.dat"));

    // Stored names never lead out of the program's folders.
    reading.Deck = "..\\..\\etc";
    reading.Arranging = "../../etc/passwd";
    paths = PathsOfReading(Folder(), reading, false);
    EXPECT_TRUE(paths.deckStatePath.isEmpty());
    EXPECT_TRUE(paths.spreadPath.isEmpty());
    EXPECT_FALSE(MissingSpreadMessage(paths, reading).isEmpty());

    reading.Arranging = "gone.vxa";
    // A spread under Arranging that does not exist gets a message that names the stored file.
    const QString message = MissingSpreadMessage(PathsOfReading(Folder(), reading, false), reading);
    EXPECT_TRUE(message.contains("gone.vxa")) << message.toStdString();
}
