/*
 * Tests the linear congruential generator, reseeding from a pluggable counter, and
 * Deck::ShufflePile, a riffle that also turns cards over. Counters lets a test script the exact
 * counter values Reseed and ShufflePile read; ScopedCounterSource installs them for one scope,
 * which makes the orders and reversals repeatable. In the MoveMap, row 0 marks the positions the
 * top packet held before the shuffle and row 1 the positions its cards land on. PileOrder and
 * PileInvariantsHold come from the shared deck test helpers.
 */
#include "Deck.h"
#include "DeckTestHelpers.h"
#include "VtxRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

// The expected values below were computed once with an independent script of the generator
// and the riffle shuffle, not taken from this code.

namespace {

// A counter that returns the given values in turn.
vtx::CounterSource Counters(std::deque<std::uint64_t> values)
{
    // The lambda owns a copy of the deque and mutates it, so each call takes the next value.
    return [values]() mutable {
        // Once the values run out, every further call returns 0.
        const std::uint64_t value = values.empty() ? 0 : values.front();
        if (!values.empty())
            values.pop_front();
        return value;
    };
}

std::vector<int> ReversedCards(const Deck &deck)
{
    // Card numbers whose Info.Normal is false, in ascending order.
    std::vector<int> reversed;
    for (int card = 0; card < kCardCount; ++card)
        if (!deck.Card(card).Info.Normal)
            reversed.push_back(card);
    return reversed;
}

std::vector<int> Row(const MoveMap &moves, int row, int n)
{
    // n must not exceed the row length, since the end iterator is formed directly.
    return std::vector<int>(moves[row].begin(), moves[row].begin() + n);
}

} // namespace

TEST(Random, LinearCongruentialSequence)
{
    // Random(n) draws values in 0..n-1; the expected lists follow from the seed alone.
    vtx::SetRandomSeed(1);
    const int expected[] = {3, 86, 20, 27, 67};
    for (int value : expected)
        EXPECT_EQ(vtx::Random(100), value);

    vtx::SetRandomSeed(0xFFFFFFFFu);
    EXPECT_EQ(vtx::Random(1000000), 968620);
    EXPECT_EQ(vtx::Random(1000000), 201711);
    EXPECT_EQ(vtx::Random(1000000), 519515);
    // The three draws advance the seed to this value.
    EXPECT_EQ(vtx::RandomSeed(), 2231304098u);

    // From seed 0 the next seed is 1: the high 32 bits of 1 * n are 0.
    vtx::SetRandomSeed(0);
    EXPECT_EQ(vtx::Random(78), 0);
    EXPECT_EQ(vtx::RandomSeed(), 1u);
    // A bound of zero or less gives 0.
    EXPECT_EQ(vtx::Random(0), 0);
    EXPECT_EQ(vtx::Random(-5), 0);
}

TEST(Random, ReseedTakesTheLow32BitsOfTheCounter)
{
    {
        // The counter is replaced only inside this block; the destructor puts the default back.
        vtx::ScopedCounterSource counter(Counters({0x123456789ABCDEF0ull}));
        vtx::Reseed();
        // Only the low 32 bits of the 64-bit counter value become the seed.
        EXPECT_EQ(vtx::RandomSeed(), 0x9ABCDEF0u);
    }
    // The default counter is back: two reseeds a while apart differ.
    vtx::SetRandomSeed(7);
    vtx::Reseed();
    const std::uint32_t first = vtx::RandomSeed();
    std::uint32_t second = first;
    // The loop allows up to a million reseeds for the default counter to move on.
    for (int i = 0; i < 1000000 && second == first; ++i) {
        vtx::Reseed();
        second = vtx::RandomSeed();
    }
    EXPECT_NE(first, second);
}

TEST(Shuffle, FixedSeedsGiveTheExpectedOrderAndReversals)
{
    Deck deck;
    MoveMap moves{};
    {
        // The first value feeds the riffle and the second the reversals, as the seed and turnSeed
        // names below match.
        vtx::ScopedCounterSource counter(Counters({12345, 67890}));
        // Index 5 makes the top packet cards 0..5, six cards.
        ASSERT_TRUE(deck.ShufflePile(moves, 5, true, 100));
    }
    // Cards 0..5 are spread in order among the remaining cards, which also keep their order.
    const std::vector<int> order1 = {6,  7,  8,  9,  10, 11, 12, 0,  13, 14, 15, 16, 17, 18, 19, 20,
                                     21, 22, 23, 24, 25, 1,  26, 27, 28, 2,  29, 30, 31, 32, 3,  33,
                                     34, 35, 4,  36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                                     49, 50, 51, 52, 53, 54, 55, 56, 5,  57, 58, 59, 60, 61, 62, 63,
                                     64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77};
    EXPECT_EQ(PileOrder(deck), order1);
    EXPECT_EQ(ReversedCards(deck), (std::vector<int>{48, 63}));
    std::vector<int> row0(kCardCount, 0);
    std::fill(row0.begin(), row0.begin() + 6, 1);
    EXPECT_EQ(Row(moves, 0, kCardCount), row0);
    std::vector<int> row1(kCardCount, 0);
    // These are the positions of cards 0..5 in order1: 0 lands at 7, 1 at 21, 2 at 25, 3 at 30, 4
    // at 34 and 5 at 56.
    for (int j : {7, 21, 25, 30, 34, 56})
        row1[j] = 1;
    EXPECT_EQ(Row(moves, 1, kCardCount), row1);

    // A second shuffle works on the shuffled pile and turns cards, not positions.
    {
        vtx::ScopedCounterSource counter(Counters({7, 4000000000u}));
        // Index 40 takes the first 41 cards of the already shuffled pile as the top packet.
        ASSERT_TRUE(deck.ShufflePile(moves, 40, true, 100));
    }
    const std::vector<int> order2 = {42, 43, 6,  44, 7,  45, 8,  46, 9,  10, 47, 11, 48, 49, 50, 51,
                                     12, 52, 53, 54, 0,  55, 13, 56, 5,  14, 15, 57, 58, 16, 59, 60,
                                     17, 18, 19, 20, 61, 21, 22, 23, 24, 25, 62, 1,  26, 27, 28, 63,
                                     64, 2,  65, 29, 30, 66, 67, 31, 32, 3,  68, 33, 69, 70, 34, 35,
                                     71, 4,  36, 72, 37, 73, 38, 39, 40, 74, 75, 76, 41, 77};
    EXPECT_EQ(PileOrder(deck), order2);
    // Cards 48 and 63, turned by the first shuffle, are still turned; 2, 26 and 28 are added.
    EXPECT_EQ(ReversedCards(deck), (std::vector<int>{2, 26, 28, 48, 63}));
    const std::vector<int> row1b = {0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,
                                    1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1,
                                    1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1,
                                    0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 1, 0};
    EXPECT_EQ(Row(moves, 1, kCardCount), row1b);
    // 41 is index + 1, the size of the top packet.
    EXPECT_EQ(std::count(row1b.begin(), row1b.end(), 1), 41);
}

TEST(Shuffle, SplitAfterTheFirstCardMakesASingleExchange)
{
    struct Case
    {
        std::uint64_t seed;
        std::uint64_t turnSeed;
        int topCardLandsAt;
        std::vector<int> reversed;
    };
    // With index 0 the top packet is card 0 alone, so the riffle only moves it to position 0 or
    // 70.
    const Case cases[] = {{99, 1, 0, {34, 55, 70}}, {188, 0, 70, {36, 57, 71}}};
    for (const Case &c : cases) {
        Deck deck;
        MoveMap moves{};
        vtx::ScopedCounterSource counter(Counters({c.seed, c.turnSeed}));
        ASSERT_TRUE(deck.ShufflePile(moves, 0, true, 100));
        std::vector<int> expected;
        for (int card = 1; card < kCardCount; ++card)
            expected.push_back(card);
        expected.insert(expected.begin() + c.topCardLandsAt, 0);
        EXPECT_EQ(PileOrder(deck), expected) << c.seed;
        EXPECT_EQ(ReversedCards(deck), c.reversed) << c.seed;
        EXPECT_EQ(moves[1][c.topCardLandsAt], 1);
        EXPECT_EQ(std::count(moves[1].begin(), moves[1].end(), 1), 1);
    }
}

TEST(Shuffle, WithoutApplyOnlyTheMoveMapIsFilled)
{
    Deck deck;
    // Card 10 leaves the pile, which then holds 77 cards.
    deck.TakeToTable(10);
    MoveMap moves;
    for (auto &row : moves)
        row.fill(7);
    vtx::ScopedCounterSource counter(Counters({12345, 67890}));
    ASSERT_TRUE(deck.ShufflePile(moves, 20, false, 100));
    std::vector<int> identity;
    for (int card = 0; card < kCardCount; ++card)
        if (card != 10)
            identity.push_back(card);
    EXPECT_EQ(PileOrder(deck), identity);
    EXPECT_TRUE(ReversedCards(deck).empty());
    // 21 is index + 1, counted over the 77 pile positions.
    EXPECT_EQ(std::count(moves[0].begin(), moves[0].begin() + 77, 1), 21);
    EXPECT_EQ(std::count(moves[1].begin(), moves[1].begin() + 77, 1), 21);
    // Entries beyond the pile are not written.
    EXPECT_EQ(moves[0][77], 7);
    EXPECT_EQ(moves[1][77], 7);
}

TEST(Shuffle, KeepsTheCardsAndThePacketOrders)
{
    for (int index : {0, 1, 10, 38, 76, 77}) {
        Deck deck;
        MoveMap moves{};
        // The riffle value changes with each index, multiplied by 977.
        vtx::ScopedCounterSource counter(Counters({static_cast<std::uint64_t>(index) * 977, 5}));
        ASSERT_TRUE(deck.ShufflePile(moves, index, true, 100));
        ASSERT_TRUE(PileInvariantsHold(deck));
        const std::vector<int> order = PileOrder(deck);
        std::vector<int> top;
        std::vector<int> bottom;
        for (int j = 0; j < kCardCount; ++j)
            (moves[1][j] ? top : bottom).push_back(order[j]);
        ASSERT_EQ(static_cast<int>(top.size()), index + 1);
        // The pile starts in card order and a riffle keeps each packet's order, so both packets
        // must stay sorted.
        EXPECT_TRUE(std::is_sorted(top.begin(), top.end())) << index;
        EXPECT_TRUE(std::is_sorted(bottom.begin(), bottom.end())) << index;
        // The top packet's last card is card number index.
        EXPECT_EQ(top.back(), index);
    }
}

TEST(Shuffle, PileOfOneCard)
{
    struct Case
    {
        std::uint64_t turnSeed;
        bool turned;
    };
    for (const Case c : {Case{63, true}, Case{0, false}}) {
        Deck deck;
        for (int card = 0; card < kCardCount; ++card)
            if (card != 40)
                deck.TakeToTable(card);
        MoveMap moves{};
        // Only card 40 is in the pile; cutting it must still succeed.
        EXPECT_TRUE(deck.CutPile(-1));
        vtx::ScopedCounterSource counter(Counters({5, c.turnSeed}));
        EXPECT_TRUE(deck.ShufflePile(moves, -1, true, 100));
        EXPECT_EQ(PileOrder(deck), std::vector<int>{40});
        // turnSeed 63 turns the single card and 0 leaves it upright.
        EXPECT_EQ(deck.Card(40).Info.Normal, !c.turned);
        // One card gives no move to record in either row.
        EXPECT_EQ(moves[0][0], 0);
        EXPECT_EQ(moves[1][0], 0);
    }
}

TEST(Shuffle, EmptyPile)
{
    Deck deck;
    for (int card = 0; card < kCardCount; ++card)
        deck.TakeToTable(card);
    MoveMap moves{};
    // Taking every card to the table leaves nothing to shuffle; the call still reports success and
    // the pile stays empty and consistent.
    EXPECT_TRUE(deck.ShufflePile(moves, -1, true, -100));
    EXPECT_EQ(deck.PileCount(), 0);
    EXPECT_TRUE(PileInvariantsHold(deck));
}
