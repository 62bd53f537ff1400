// The cards of a reading in the readings database and in the arrays of an exchange file:
// the numbering of cards 8 and 11, the caller's transaction, and records that are refused
// before anything changes.
#include "TableFixture.h"

#include "ReadingsDatabase.h"
#include "SqlSupport.h"

#include <QSqlQuery>
#include <QTemporaryDir>

using namespace tabletest;

namespace {

struct Row
{
    int card, position, reversed, extra;
    bool operator==(const Row &) const = default;
};

std::vector<Row> Rows(const QSqlDatabase &db, int readingId)
{
    std::vector<Row> rows;
    QSqlQuery q = vxdb::Exec(
        db, QStringLiteral("Select CardN, CardPos, Dop, DopCardPos from Cards where ArrID=%1 "
                           "order by ID")
                .arg(readingId));
    while (q.next())
        rows.push_back(
            {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()});
    return rows;
}

class Storage : public Table
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db = std::make_unique<ReadingsDatabase>(m_dir.path());
        m_db->Open();
        table.SetDatabaseName(m_db->Database().connectionName());
    }

    // Deck file (8 Justice, 11 Strength) on the Celtic cross: Justice reversed on the first
    // position, Strength on the second, an extra card on the third.
    void DealJusticeAndStrength()
    {
        Open(DemoDeck::File, QStringLiteral("celtic.vxa"), true);
        Deal(0, 8, true);
        Deal(1, 11);
        Deal(2, 40);
        DealExtra(2, 41, true);
    }

    // Everything a refused restore must leave alone.
    struct Snapshot
    {
        QImage front;
        int pileCount;
        int nextIndex;
        std::vector<int> cards;
        bool operator==(const Snapshot &) const = default;
    };
    Snapshot Take() const
    {
        Snapshot s{box.Front().copy(), deck.PileCount(), table.NextIndex(), {}};
        for (int i = 0; i < table.PositionCount(); ++i) {
            s.cards.push_back(table.Slot(i).CardNumber);
            s.cards.push_back(table.ExtraCount(i));
        }
        return s;
    }

    QSqlDatabase Db() { return m_db->Database(); }

    QTemporaryDir m_dir;
    std::unique_ptr<ReadingsDatabase> m_db;
};

} // namespace

TEST(CardNumbering, EightAndElevenExchangeOnlyForTheSecondKindOfDeck)
{
    EXPECT_EQ(CardsTable::MapCardNumber(8, false), 11);
    EXPECT_EQ(CardsTable::MapCardNumber(11, false), 8);
    EXPECT_EQ(CardsTable::MapCardNumber(8, true), 8);
    EXPECT_EQ(CardsTable::MapCardNumber(-1, false), -1);
    EXPECT_EQ(CardsTable::MapCardNumber(12, false), 12);
}

TEST_F(Storage, SaveAndLoadWithADeckWhoseStrengthIsNotEight)
{
    DealJusticeAndStrength();
    {
        vxdb::Transaction transaction(Db());
        ASSERT_TRUE(table.SaveCards(5, deck.StrengthIsEight()));
        transaction.Commit();
    }
    const std::vector<Row> rows = Rows(Db(), 5);
    ASSERT_EQ(rows.size(), 11u);
    // Stored numbering: 8 is Strength, so the deck's Justice (8) is stored as 11.
    EXPECT_EQ(rows[0], (Row{11, 0, 1, -1}));
    EXPECT_EQ(rows[1], (Row{8, 1, 0, -1}));
    EXPECT_EQ(rows[2], (Row{40, 2, 0, -1}));
    EXPECT_EQ(rows[3], (Row{41, 2, 1, 0}));
    EXPECT_EQ(rows[4], (Row{-1, 3, 0, -1})); // positions without a card

    // Reloaded on a table with reversed cards off: the reversed card switches them on.
    table.ClearTable();
    LayOut(QStringLiteral("celtic.vxa"), false);
    ASSERT_FALSE(table.ReversedAllowed());
    table.SetOpened(false);
    // Only the dealt positions: the empty ones would come back as blank cards.
    vxdb::Exec(Db(), QStringLiteral("delete from Cards where ArrID=5 and CardN=-1"));
    ASSERT_TRUE(table.LoadCards(5, deck.StrengthIsEight()));
    EXPECT_FALSE(table.Opened()); // restored after the load; the cards came face up
    table.SetOpened(true);
    EXPECT_TRUE(table.ReversedAllowed());
    EXPECT_EQ(table.Slot(0).CardNumber, 8);
    EXPECT_FALSE(table.Slot(0).ShownUpright);
    EXPECT_EQ(table.Slot(0).State(), PositionSlot::kFaceUp);
    EXPECT_EQ(table.Slot(1).CardNumber, 11);
    EXPECT_TRUE(table.Slot(1).ShownUpright);
    ASSERT_EQ(table.ExtraCount(2), 1);
    EXPECT_EQ(table.Extra(2, 0).CardNumber, 41);
    EXPECT_FALSE(deck.Card(41).Info.Normal);
    EXPECT_EQ(table.NextIndex(), 3);
}

TEST_F(Storage, CardsAreWrittenInTheCallersTransactionOrNotAtAll)
{
    DealJusticeAndStrength();
    {
        vxdb::Transaction transaction(Db());
        vxdb::Exec(Db(), QStringLiteral("insert into Arranging (ID, Question) values (7, 'q')"));
        ASSERT_TRUE(table.SaveCards(7, deck.StrengthIsEight()));
        // No commit: the reading and its cards go together.
    }
    EXPECT_TRUE(Rows(Db(), 7).empty());
    EXPECT_FALSE(
        vxdb::Scalar(Db(), QStringLiteral("select ID from Arranging where ID=7")).isValid());

    // A failing statement throws; the caller's transaction then takes back what was written.
    const QString name = table.DatabaseName();
    table.SetDatabaseName(QStringLiteral("no such connection"));
    EXPECT_THROW(table.SaveCards(8, true), vtx::VtxError);
    table.SetDatabaseName(name);
    {
        vxdb::Transaction transaction(Db());
        vxdb::Exec(Db(), QStringLiteral("drop table Cards"));
        vxdb::Exec(Db(), QStringLiteral("create table Cards (ID INTEGER PRIMARY KEY, ArrID "
                                        "INTEGER, CardN INTEGER CHECK (CardN <> 40), CardPos "
                                        "INTEGER, Dop INTEGER, DopCardPos INTEGER)"));
        transaction.Commit();
    }
    {
        vxdb::Transaction transaction(Db());
        EXPECT_THROW(table.SaveCards(9, deck.StrengthIsEight()), vtx::VtxError);
    }
    EXPECT_TRUE(Rows(Db(), 9).empty());
}

TEST_F(Storage, ExportAndImportKeepEveryCardInItsPlace)
{
    DealJusticeAndStrength();
    vtx::ExchangeRecords cards;
    vtx::ExchangeTexts texts;
    ASSERT_TRUE(table.ExportCards(cards, texts, deck.StrengthIsEight()));
    ASSERT_EQ(cards.size(), 11u);
    EXPECT_EQ(texts.size(), 11);
    EXPECT_EQ(cards[0], (vtx::ExchangeRecord{0, 11, 1, -1, 0, 0}));
    EXPECT_EQ(cards[3], (vtx::ExchangeRecord{2, 41, 1, 0, 0, 0}));
    // Only the dealt cards travel on (the rest would come back as blank cards).
    vtx::ExchangeRecords dealt(cards.begin(), cards.begin() + 4);
    table.ClearTable();
    table.ResetTable();
    ASSERT_TRUE(table.ImportCards(dealt, texts, deck.StrengthIsEight()));
    EXPECT_TRUE(dealt.empty());
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(table.Slot(0).CardNumber, 8);
    EXPECT_FALSE(table.Slot(0).ShownUpright);
    EXPECT_EQ(table.Slot(1).CardNumber, 11);
    EXPECT_EQ(table.Slot(2).CardNumber, 40);
    ASSERT_EQ(table.ExtraCount(2), 1);
    EXPECT_EQ(table.Extra(2, 0).CardNumber, 41);
    vtx::ExchangeRecords again;
    ASSERT_TRUE(table.ExportCards(again, texts, deck.StrengthIsEight()));
    EXPECT_EQ(vtx::ExchangeRecords(again.begin(), again.begin() + 4),
              vtx::ExchangeRecords(cards.begin(), cards.begin() + 4));
}

TEST_F(Storage, BadRecordsAreRefusedAndLeaveTheTableAsItWas)
{
    Open(DemoDeck::Folder, QStringLiteral("celtic.vxa"), true);
    Deal(0, 30);
    const Snapshot before = Take();
    using R = vtx::ExchangeRecord;
    struct Case
    {
        const char *what;
        vtx::ExchangeRecords records;
    };
    const Case cases[] = {
        {"card out of range", {R{1, 78, 0, -1}}},
        {"negative card", {R{1, -5, 0, -1}}},
        {"card twice", {R{1, 5, 0, -1}, R{2, 5, 0, -1}}},
        {"card on the table already", {R{1, 30, 0, -1}}},
        {"position outside", {R{10, 5, 0, -1}}},
        {"negative position", {R{-1, 5, 0, -1}}},
        {"position taken", {R{0, 5, 0, -1}}},
        {"position twice", {R{1, 5, 0, -1}, R{1, 6, 0, -1}}},
        {"extra index outside", {R{1, 5, 0, -1}, R{1, 6, 0, 3}}},
        {"four extras",
         {R{1, 5, 0, -1}, R{1, 6, 0, 0}, R{1, 7, 0, 1}, R{1, 9, 0, 2}, R{1, 10, 0, 0}}},
        {"extra without its card", {R{1, 5, 0, -1}, R{2, 6, 0, 0}}},
        {"extra card twice", {R{1, 5, 0, -1}, R{1, 5, 0, 0}}},
    };
    for (const Case &c : cases) {
        vtx::ExchangeRecords records = c.records;
        vtx::ExchangeTexts texts(int(records.size()));
        const std::size_t messages = sink.entries.size();
        EXPECT_FALSE(table.ImportCards(records, texts, true)) << c.what;
        EXPECT_TRUE(records.empty()) << c.what;
        EXPECT_TRUE(texts.isEmpty()) << c.what;
        ASSERT_EQ(sink.entries.size(), messages + 1) << c.what;
        EXPECT_EQ(sink.entries.back().caption, QStringLiteral("Ошибка")) << c.what;
        EXPECT_TRUE(Take() == before) << c.what;
    }

    // More main cards than positions: refused without a message.
    vtx::ExchangeRecords tooMany;
    for (int i = 0; i < 11; ++i)
        tooMany.push_back(R{i, 40 + i, 0, -1});
    vtx::ExchangeTexts texts;
    const std::size_t messages = sink.entries.size();
    EXPECT_FALSE(table.ImportCards(tooMany, texts, true));
    EXPECT_EQ(sink.entries.size(), messages);
    EXPECT_TRUE(Take() == before);

    // The same checks guard rows read from the database.
    vxdb::Exec(Db(), ReadingsDatabase::SqlInsertMainCard(3, 50, 1, 0));
    vxdb::Exec(Db(), ReadingsDatabase::SqlInsertExtraCard(3, 99, 1, 0, 0));
    EXPECT_FALSE(table.LoadCards(3, true));
    EXPECT_EQ(sink.entries.size(), messages + 1);
    EXPECT_TRUE(Take() == before);
}
