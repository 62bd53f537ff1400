/*
 * Checks the card-numbering helpers and the starting state of a Deck. The helpers covered are
 * titles in both orders of cards 8 and 11, suit and rank arithmetic for the minor cards, the 8/11
 * exchange, and the named subsets as sets of card numbers. The Deck tests cover record access, the
 * pile and the copies handed out. Each test builds its own Deck, so no state passes from one test
 * to the next. Expected values are tables of cases checked in loops, and the card number is
 * streamed into each failure message.
 */
#include "Deck.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <set>

// The strengthIsEight flag decides whether card 8 or card 11 gets the Strength title, so the table
// checks both orders, and numbers outside 0..77 must give an empty title.
TEST(CardIdentity, Titles)
{
    struct Case
    {
        int card;
        bool strengthIsEight;
        const char *title;
    };
    // Minor cards follow 22 + 14 * suit + rank, with ranks 0..9 for ace to ten and 10..13 for the
    // court. For example 53 = 22 + 14 * 2 + 3 is the four of the third suit, and 76 = 22 + 14 * 3
    // + 12 is the queen of the last.
    const Case cases[] = {
        {0, true, "0 (XXII) Шут"},
        {2, true, "II Верховная жрица"},
        {8, true, "VIII Сила"},
        {11, true, "XI Справедливость"},
        {8, false, "VIII Справедливость"},
        {11, false, "XI Сила"},
        {10, false, "X Колесо Фортуны"},
        {21, true, "XXI Мир"},
        {22, true, "Туз Жезлов"},
        {31, true, "Десятка Жезлов"},
        {35, true, "Король Жезлов"},
        {36, true, "Туз Кубков"},
        {46, false, "Паж Кубков"},
        {53, true, "Четверка Мечей"},
        {61, true, "Рыцарь Мечей"},
        {64, true, "Туз Денариев"},
        {76, true, "Королева Денариев"},
        {77, true, "Король Денариев"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CardTitle(c.card, c.strengthIsEight), QString::fromUtf8(c.title)) << c.card;
    // -1 lies below the range, 78 is one past the last card, and 1000 lies far beyond it.
    for (int bad : {-1, 78, 1000})
        EXPECT_TRUE(CardTitle(bad, true).isEmpty()) << bad;
}

// A std::set drops duplicates, so a size of 78 proves that no two cards share a title in either
// order, and a count of zero for QString() proves that none is empty.
TEST(CardIdentity, EveryCardHasADistinctTitle)
{
    for (bool strengthIsEight : {true, false}) {
        std::set<QString> titles;
        for (int card = 0; card < kCardCount; ++card)
            titles.insert(CardTitle(card, strengthIsEight));
        EXPECT_EQ(titles.size(), 78u);
        EXPECT_EQ(titles.count(QString()), 0u);
    }
}

TEST(CardIdentity, SuitRankAndNumberAgree)
{
    // Every minor card split into suit and rank and joined back must give the same number, e.g. 35
    // gives suit 0 and rank 13, then 22 + 0 + 13 = 35.
    for (int card = 22; card < kCardCount; ++card) {
        EXPECT_EQ(MinorCardNumber(CardSuit(card), CardRank(card)), card);
        EXPECT_TRUE(IsMinorCard(card));
        EXPECT_FALSE(IsMajorCard(card));
    }
    EXPECT_EQ(CardSuit(35), 0);
    EXPECT_EQ(CardRank(35), 13);
    EXPECT_EQ(CardSuit(64), 3);
    EXPECT_EQ(CardRank(64), 0);
    // Major cards have neither suit nor rank and answer -1. The word lookups stop at rank 13 and
    // refuse suit -1.
    EXPECT_EQ(CardSuit(21), -1);
    EXPECT_EQ(CardRank(5), -1);
    EXPECT_FALSE(IsCardNumber(-1));
    EXPECT_FALSE(IsCardNumber(78));
    EXPECT_TRUE(RankWord(14).isEmpty());
    EXPECT_TRUE(SuitWord(-1).isEmpty());
}

// With true the exchange is the identity. With false it swaps only 8 and 11, and applying it twice
// must give back the card.
TEST(CardIdentity, StrengthJusticeExchange)
{
    for (int card = 0; card < kCardCount; ++card) {
        EXPECT_EQ(ExchangeStrengthJustice(card, true), card);
        const int exchanged = ExchangeStrengthJustice(card, false);
        EXPECT_EQ(exchanged, card == 8 ? 11 : card == 11 ? 8 : card);
        EXPECT_EQ(ExchangeStrengthJustice(exchanged, false), card);
    }
}

// Each subset is written as inclusive ranges of card numbers. Court cards are the last four of
// each suit (32..35 for the first), and MinorNotCourt is the first ten of each.
TEST(CardIdentity, Subsets)
{
    struct Case
    {
        DeckSubset subset;
        std::vector<std::pair<int, int>> ranges;
    };
    const Case cases[] = {
        {DeckSubset::Major, {{0, 21}}},
        {DeckSubset::Minor, {{22, 77}}},
        {DeckSubset::Wands, {{22, 35}}},
        {DeckSubset::Wands1to10, {{22, 31}}},
        {DeckSubset::Cups, {{36, 49}}},
        {DeckSubset::Cups1to10, {{36, 45}}},
        {DeckSubset::Swords, {{50, 63}}},
        {DeckSubset::Swords1to10, {{50, 59}}},
        {DeckSubset::Coins, {{64, 77}}},
        {DeckSubset::Coins1to10, {{64, 73}}},
        {DeckSubset::Court, {{32, 35}, {46, 49}, {60, 63}, {74, 77}}},
        {DeckSubset::MinorNotCourt, {{22, 31}, {36, 45}, {50, 59}, {64, 73}}},
    };
    for (const Case &c : cases) {
        CardSet expected;
        // Both ends count, so {32, 35} sets the four cards 32, 33, 34 and 35.
        for (auto [first, last] : c.ranges)
            for (int card = first; card <= last; ++card)
                expected.set(card);
        // The enum class is cast so that the failing subset prints as a number.
        EXPECT_EQ(SubsetCards(c.subset), expected) << static_cast<int>(c.subset);
    }
}

// A fresh Deck uses the default file name, starts in rsChoose and holds all 78 cards in the pile
// in order, with nothing set aside, no back pictures yet and every card normal.
TEST(DeckRecords, CreationState)
{
    Deck deck;
    EXPECT_EQ(deck.DeckFileName(), QStringLiteral("default.dll"));
    EXPECT_EQ(deck.State(), rsChoose);
    EXPECT_FALSE(deck.NormalOnly());
    EXPECT_EQ(deck.CardCount(), 78);
    EXPECT_EQ(deck.PileCount(), 78);
    EXPECT_EQ(deck.SetAsideCount(), 0);
    EXPECT_TRUE(deck.FullBack().isNull());
    EXPECT_TRUE(deck.PileBack().isNull());
    EXPECT_TRUE(deck.ScaledBack().isNull());
    EXPECT_TRUE(deck.TableBack().isNull());
    for (int card = 0; card < kCardCount; ++card) {
        EXPECT_EQ(deck.CardAt(card), card);
        EXPECT_TRUE(deck.Card(card).Info.Normal);
    }
}

// GetCardDescription hands back a copy. Edits to the copy, including a field the record never had,
// leave the deck's record as it was. Assignments through Info(5) reach the record itself.
TEST(DeckRecords, CardDescriptionIsACopy)
{
    Deck deck;
    deck.Info(5).Name = QStringLiteral("Верховный жрец");
    deck.Info(5).Picture = QImage(4, 3, QImage::Format_RGB32);
    CardDescription copy = deck.GetCardDescription(5);
    EXPECT_EQ(copy.Name, QStringLiteral("Верховный жрец"));
    EXPECT_EQ(copy.Picture.size(), QSize(4, 3));
    copy.Name = QStringLiteral("другое");
    copy.Spare1 = QStringLiteral("текст");
    EXPECT_EQ(deck.Card(5).Info.Name, QStringLiteral("Верховный жрец"));
    EXPECT_TRUE(deck.Card(5).Info.Spare1.isEmpty());

    // The copy is taken afresh on each call, so SetNormal shows in the next one.
    deck.SetNormal(5, false);
    EXPECT_FALSE(deck.GetCardDescription(5).Normal);
}

// Each accessor that takes a card number throws VtxError for -1, for 78 and for 2^30, instead of
// indexing past the 78 records.
TEST(DeckRecords, CardNumbersOutsideTheDeckAreRefused)
{
    Deck deck;
    for (int bad : {-1, 78, 1 << 30}) {
        EXPECT_THROW(deck.GetCardDescription(bad), vtx::VtxError) << bad;
        EXPECT_THROW(deck.Card(bad), vtx::VtxError) << bad;
        EXPECT_THROW(deck.Info(bad), vtx::VtxError) << bad;
        EXPECT_THROW(deck.SetNormal(bad, false), vtx::VtxError) << bad;
    }
}

// After card 0 goes to the table the pile holds cards 1..77 in 77 places. So place 76 is card 77,
// and places past the pile end (77) or before it (-1) give 0.
TEST(DeckRecords, CardAtBeyondThePileIsTheFool)
{
    Deck deck;
    deck.TakeToTable(0);
    EXPECT_EQ(deck.CardAt(0), 1);
    EXPECT_EQ(deck.CardAt(76), 77);
    EXPECT_EQ(deck.CardAt(77), 0);
    EXPECT_EQ(deck.CardAt(-1), 0);
}

// ListCards gives one "number   title" line per card of the named group that is still in the pile,
// joined with CR LF. The group name is matched exactly, so "Major" and an empty name give nothing.
TEST(DeckRecords, ListCards)
{
    Deck deck;
    for (int card = 0; card < kCardCount; ++card)
        deck.Info(card).Name = CardTitle(card, true);
    // Only the 16 court cards stay in the pile, and card 33 is then taken out. The wands list
    // therefore skips 33, and the major list is empty.
    deck.KeepOnly(SubsetCards(DeckSubset::Court));
    deck.TakeToTable(33);
    EXPECT_EQ(deck.ListCards(QStringLiteral("wands")),
              QStringLiteral("32   Паж Жезлов\r\n34   Королева Жезлов\r\n35   Король Жезлов"));
    EXPECT_EQ(deck.ListCards(QStringLiteral("major")), QString());

    // Bringing the set-aside cards back and taking card 1 leaves 21 major cards, so there are 20
    // separators starting with 0 and 2. The 14 coins give 13 separators.
    deck.ReturnAllSetAside();
    deck.TakeToTable(1);
    const QString major = deck.ListCards(QStringLiteral("major"));
    EXPECT_TRUE(major.startsWith(QStringLiteral("0   0 (XXII) Шут\r\n2   II Верховная жрица\r\n")));
    EXPECT_TRUE(major.endsWith(QStringLiteral("\r\n21   XXI Мир")));
    EXPECT_EQ(major.count(QStringLiteral("\r\n")), 20);
    EXPECT_EQ(deck.ListCards(QStringLiteral("coins")).count(QStringLiteral("\r\n")), 13);
    EXPECT_EQ(deck.ListCards(QStringLiteral("Major")), QString());
    EXPECT_EQ(deck.ListCards(QString()), QString());
}
