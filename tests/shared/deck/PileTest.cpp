/*
 * Tests of Deck's pile: the order of the cards in it and the moves between the pile, the table and
 * the set-aside stack. MakePile builds a known pile, PileOrder reads it back top first, and
 * PileInvariantsHold checks the records after each change. Set-aside cards carry orders 1..n;
 * ReturnAllSetAside brings the highest order back first, each onto the top, so order 1 ends on
 * top. The final test drives thousands of random valid and invalid calls and checks the invariants
 * after every one.
 */
#include "Deck.h"
#include "DeckTestHelpers.h"
#include "VtxRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// A deck whose pile holds only the given cards, top first, the rest on the table.
void MakePile(Deck &deck, const std::vector<int> &cards)
{
    // Every other card goes to the table first, so ApplyOrder then needs exactly one pair per
    // listed card.
    for (int card = 0; card < kCardCount; ++card)
        if (std::find(cards.begin(), cards.end(), card) == cards.end())
            deck.TakeToTable(card);
    SortPairs order;
    for (int i = 0; i < static_cast<int>(cards.size()); ++i)
        order.push_back({cards[i], i});
    // A failed ASSERT only leaves this helper; the calling test goes on.
    ASSERT_TRUE(deck.ApplyOrder(order));
    ASSERT_EQ(PileOrder(deck), cards);
}

// Cards A B C D E are 0..4.
constexpr int A = 0, B = 1, C = 2, D = 3, E = 4;

} // namespace

TEST(Pile, SortedPileIsInPositionOrder)
{
    Deck deck;
    MakePile(deck, {40, 3, 77, 0});
    // Each pair holds a card and its position, in ascending position.
    const SortPairs pairs = deck.SortedPile();
    ASSERT_EQ(pairs.size(), 4u);
    const int cards[] = {40, 3, 77, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pairs[i].Card, cards[i]);
        EXPECT_EQ(pairs[i].Position, i);
    }
}

TEST(Pile, ApplyOrderRefusesWhatIsNotAPermutationOfThePile)
{
    Deck deck;
    MakePile(deck, {A, B, C});
    const SortPairs bad[] = {
        {{A, 0}, {B, 1}},                  // too short
        {{A, 0}, {B, 1}, {D, 2}},          // D is on the table
        {{A, 0}, {A, 1}, {C, 2}},          // a card twice
        {{A, 0}, {B, 0}, {C, 2}},          // a position twice
        {{A, 0}, {B, 1}, {C, 3}},          // a position beyond the pile
        {{A, 0}, {B, 1}, {-1, 2}},         // not a card
        {{A, -1}, {B, 1}, {C, 2}},         // not a position
        {{A, 0}, {B, 1}, {99, 2}, {C, 2}}, // not a card in the first PileCount pairs
    };
    // A refused order must leave the pile unchanged, so nothing may be applied before all the
    // checks pass.
    for (const SortPairs &pairs : bad) {
        EXPECT_FALSE(deck.ApplyOrder(pairs));
        EXPECT_EQ(PileOrder(deck), (std::vector<int>{A, B, C}));
    }
    // Pairs beyond PileCount are ignored.
    EXPECT_TRUE(deck.ApplyOrder({{C, 0}, {A, 1}, {B, 2}, {-7, 99}}));
    EXPECT_EQ(PileOrder(deck), (std::vector<int>{C, A, B}));
}

TEST(Pile, Cut)
{
    struct Case
    {
        int index;
        std::vector<int> expected;
    };
    // Cutting at index moves the cards at 0..index under the rest, like rotating by index + 1:
    // index 2 on A B C D E moves A B C under D E. Index -1 moves nothing, and the last index moves
    // the whole pile, so both leave the order unchanged.
    const Case cases[] = {
        {-1, {A, B, C, D, E}}, {0, {B, C, D, E, A}}, {2, {D, E, A, B, C}},
        {3, {E, A, B, C, D}},  {4, {A, B, C, D, E}},
    };
    for (const Case &c : cases) {
        Deck deck;
        MakePile(deck, {A, B, C, D, E});
        EXPECT_TRUE(deck.CutPile(c.index));
        EXPECT_EQ(PileOrder(deck), c.expected) << c.index;
        EXPECT_TRUE(PileInvariantsHold(deck));
    }
}

TEST(Pile, CutAndShuffleRefuseAnIndexOutsideThePile)
{
    Deck deck;
    MakePile(deck, {A, B, C, D, E});
    MoveMap moves{};
    // Valid indexes run from -1 to PileCount - 1, so -2 and 5 sit just outside for a five-card
    // pile.
    for (int index : {-2, 5, 78, -1000}) {
        EXPECT_FALSE(deck.CutPile(index)) << index;
        EXPECT_FALSE(deck.ShufflePile(moves, index, true, 100)) << index;
        EXPECT_EQ(PileOrder(deck), (std::vector<int>{A, B, C, D, E}));
    }
}

TEST(Pile, TakeToTableClosesTheGap)
{
    Deck deck;
    MakePile(deck, {A, B, C, D, E});
    // The cards below C move up one position; a table card takes neither a position nor a
    // set-aside order.
    EXPECT_TRUE(deck.TakeToTable(C));
    EXPECT_EQ(PileOrder(deck), (std::vector<int>{A, B, D, E}));
    EXPECT_EQ(deck.Card(C).Place, OnTable);
    EXPECT_EQ(deck.Card(C).Position, -1);
    EXPECT_EQ(deck.SetAsideCount(), 0);
    EXPECT_TRUE(deck.TakeToTable(A));
    EXPECT_TRUE(deck.TakeToTable(E));
    EXPECT_EQ(PileOrder(deck), (std::vector<int>{B, D}));
    EXPECT_TRUE(PileInvariantsHold(deck));
}

TEST(Pile, CardsNotInThePileCannotBeTakenOrSetAside)
{
    Deck deck;
    MakePile(deck, {A, B, C, D, E});
    ASSERT_TRUE(deck.SetAsideCard(B));
    ASSERT_TRUE(deck.TakeToTable(D));
    // B set aside, D and 5..77 on the table, -1 and 78 no cards at all.
    for (int card : {B, D, 40, -1, 78, -100}) {
        EXPECT_FALSE(deck.TakeToTable(card)) << card;
        EXPECT_FALSE(deck.SetAsideCard(card)) << card;
        EXPECT_EQ(PileOrder(deck), (std::vector<int>{A, C, E}));
        EXPECT_EQ(deck.SetAsideCount(), 1);
        EXPECT_EQ(deck.Card(B).SetAsideOrder, 1);
        EXPECT_TRUE(PileInvariantsHold(deck));
    }
    // Cards in the pile, or no cards, cannot be returned.
    for (int card : {A, -1, 78}) {
        EXPECT_FALSE(deck.ReturnCard(card)) << card;
        EXPECT_EQ(PileOrder(deck), (std::vector<int>{A, C, E}));
    }
}

TEST(Pile, ReturnedCardGoesOnTop)
{
    Deck deck;
    MakePile(deck, {A, B, C, D, E});
    deck.TakeToTable(C);
    deck.TakeToTable(A);
    // A returned card takes position 0 and pushes the others down, so A, returned last, lies above
    // C.
    EXPECT_TRUE(deck.ReturnCard(C));
    EXPECT_EQ(PileOrder(deck), (std::vector<int>{C, B, D, E}));
    EXPECT_EQ(deck.Card(C).Place, InPile);
    EXPECT_TRUE(deck.ReturnCard(A));
    EXPECT_EQ(PileOrder(deck), (std::vector<int>{A, C, B, D, E}));
    EXPECT_TRUE(PileInvariantsHold(deck));
}

TEST(Pile, ReturningToAnEmptyPile)
{
    Deck deck;
    // Card 40 is on the table from MakePile; returning it into an empty pile starts the pile at
    // position 0.
    MakePile(deck, {A});
    deck.TakeToTable(A);
    EXPECT_EQ(deck.PileCount(), 0);
    EXPECT_TRUE(deck.SortedPile().empty());
    EXPECT_TRUE(deck.ReturnCard(40));
    EXPECT_EQ(PileOrder(deck), std::vector<int>{40});
    EXPECT_TRUE(PileInvariantsHold(deck));
}

TEST(Pile, SetAsideCardsComeBackLastFirst)
{
    Deck deck;
    MakePile(deck, {A, B, C, D, E});
    deck.SetAsideCard(D);
    deck.SetAsideCard(A);
    // Orders count up in the order the cards are set aside.
    EXPECT_EQ(deck.Card(D).SetAsideOrder, 1);
    EXPECT_EQ(deck.Card(A).SetAsideOrder, 2);
    EXPECT_EQ(deck.SetAsideCount(), 2);
    EXPECT_EQ(PileOrder(deck), (std::vector<int>{B, C, E}));
    deck.ReturnAllSetAside();
    // A returns first, D last, so D lies on top.
    EXPECT_EQ(PileOrder(deck), (std::vector<int>{D, A, B, C, E}));
    EXPECT_EQ(deck.SetAsideCount(), 0);
    EXPECT_TRUE(PileInvariantsHold(deck));
}

TEST(Pile, ReturningOneSetAsideCardKeepsTheOthersReturnable)
{
    Deck deck;
    MakePile(deck, {A, B, C, D, E});
    deck.SetAsideCard(A);
    deck.SetAsideCard(B);
    deck.SetAsideCard(C);
    // Returning A renumbers the later orders down by one (B from 2 to 1, C from 3 to 2), so there
    // is no gap and the next card gets 3.
    EXPECT_TRUE(deck.ReturnCard(A));
    EXPECT_EQ(deck.SetAsideCount(), 2);
    EXPECT_EQ(deck.Card(B).SetAsideOrder, 1);
    EXPECT_EQ(deck.Card(C).SetAsideOrder, 2);
    EXPECT_TRUE(PileInvariantsHold(deck));
    deck.SetAsideCard(E);
    EXPECT_EQ(deck.Card(E).SetAsideOrder, 3);
    deck.ReturnAllSetAside();
    EXPECT_EQ(deck.PileCount(), 5);
    // E (3), C (2) and B (1) come back in that order, each onto the top of A D, so B ends on top.
    EXPECT_EQ(PileOrder(deck), (std::vector<int>{B, C, E, A, D}));
}

TEST(Pile, KeepOnlyWorkedExample)
{
    Deck deck;
    MakePile(deck, {A, B, C, D, E});
    CardSet set;
    set.set(B);
    set.set(D);
    // KeepOnly sets the other cards aside from the bottom up: E gets order 1, C 2 and A 3.
    deck.KeepOnly(set);
    EXPECT_EQ(PileOrder(deck), (std::vector<int>{B, D}));
    EXPECT_EQ(deck.SetAsideCount(), 3);
    deck.ReturnAllSetAside();
    // A, C and E come back in that order, each onto the top, so they return in reverse of their
    // former order.
    EXPECT_EQ(PileOrder(deck), (std::vector<int>{E, C, A, B, D}));
}

TEST(Pile, EverySubsetKeepsItsCardsInTheirOrder)
{
    using Keep = void (Deck::*)();
    const std::pair<Keep, DeckSubset> cases[] = {
        {&Deck::KeepMajor, DeckSubset::Major},
        {&Deck::KeepMinor, DeckSubset::Minor},
        {&Deck::KeepWands, DeckSubset::Wands},
        {&Deck::KeepWands1to10, DeckSubset::Wands1to10},
        {&Deck::KeepCups, DeckSubset::Cups},
        {&Deck::KeepCups1to10, DeckSubset::Cups1to10},
        {&Deck::KeepSwords, DeckSubset::Swords},
        {&Deck::KeepSwords1to10, DeckSubset::Swords1to10},
        {&Deck::KeepCoins, DeckSubset::Coins},
        {&Deck::KeepCoins1to10, DeckSubset::Coins1to10},
        {&Deck::KeepCourt, DeckSubset::Court},
        {&Deck::KeepMinorNotCourt, DeckSubset::MinorNotCourt},
    };
    // A mixed starting order, so that "keeps the order" means something.
    std::vector<int> start(kCardCount);
    // 29 and 78 share no factor, so this visits each card once: 0, 29, 58, 9, and so on.
    for (int i = 0; i < kCardCount; ++i)
        start[i] = (i * 29) % kCardCount;
    for (const auto &[keep, subset] : cases) {
        Deck deck;
        MakePile(deck, start);
        const CardSet set = SubsetCards(subset);
        // Start with another subset set aside: subsets never accumulate. The twin shows the
        // order that returning those cards gives.
        deck.KeepCourt();
        Deck twin;
        MakePile(twin, start);
        twin.KeepCourt();
        twin.ReturnAllSetAside();
        (deck.*keep)();
        std::vector<int> expected;
        // The expected order is the twin's pile after its court cards came back, filtered to the
        // subset, so each keep must first return earlier set-aside cards the same way.
        for (int card : PileOrder(twin))
            if (set.test(card))
                expected.push_back(card);
        EXPECT_EQ(PileOrder(deck), expected) << static_cast<int>(subset);
        // Every card outside the subset is set aside; none goes to the table.
        EXPECT_EQ(deck.SetAsideCount(), kCardCount - static_cast<int>(set.count()));
        EXPECT_TRUE(PileInvariantsHold(deck));
        deck.ReturnAllSetAside();
        EXPECT_EQ(deck.PileCount(), kCardCount);
        EXPECT_EQ(deck.SetAsideCount(), 0);
    }
}

TEST(Pile, KeepCourtCounts)
{
    Deck deck;
    deck.KeepCourt();
    // The 16 court cards stay and the other 62 are set aside, which together make 78.
    EXPECT_EQ(deck.PileCount(), 16);
    EXPECT_EQ(deck.SetAsideCount(), 62);
    deck.ReturnAllSetAside();
    EXPECT_EQ(deck.PileCount(), 78);
    EXPECT_EQ(deck.SetAsideCount(), 0);
    // 73, the lowest card outside the court, was set aside first and comes back on top.
    EXPECT_EQ(deck.CardAt(0), 73);
    EXPECT_EQ(deck.CardAt(61), 0);
    EXPECT_EQ(deck.CardAt(62), 32);
}

TEST(Pile, KeepOnlyLeavesTableCardsOnTheTable)
{
    Deck deck;
    deck.TakeToTable(0);
    deck.TakeToTable(30);
    deck.KeepMajor();
    EXPECT_EQ(deck.PileCount(), 21);
    EXPECT_EQ(deck.Card(30).Place, OnTable);
    EXPECT_EQ(deck.Card(0).Place, OnTable);
    deck.ReturnAllSetAside();
    // Table cards are neither kept nor set aside, so after returning all, the pile holds 78 - 2 =
    // 76.
    EXPECT_EQ(deck.PileCount(), 76);
    EXPECT_TRUE(PileInvariantsHold(deck));
}

// Thousands of operations with arbitrary arguments, valid or not: the invariants hold after
// each, and every operation changes exactly what it says.
TEST(Pile, InvariantsHoldUnderRandomOperations)
{
    // The fixed seed repeats the same operations and arguments on every run.
    std::mt19937 rng(20261212);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // counter draws its values from the same engine for the rest of the test.
    vtx::ScopedCounterSource counter([&rng] { return static_cast<std::uint64_t>(rng()); });

    Deck deck;
    MoveMap moves{};
    for (int step = 0; step < 6000; ++step) {
        // The pile is saved before each call so the expected result can be derived from it.
        const std::vector<int> before = PileOrder(deck);
        const int op = pick(0, 9);
        SCOPED_TRACE(::testing::Message() << "step " << step << ", operation " << op);
        switch (op) {
        case 0: {
            // The range -3..80 mixes card numbers with values outside 0..77; the call must succeed
            // exactly for cards in the pile.
            const int card = pick(-3, 80);
            const bool inPile = IsCardNumber(card) && deck.Card(card).Place == InPile;
            EXPECT_EQ(deck.TakeToTable(card), inPile);
            std::vector<int> expected = before;
            std::erase(expected, card);
            EXPECT_EQ(PileOrder(deck), expected);
            break;
        }
        case 1: {
            const int card = pick(-3, 80);
            const bool inPile = IsCardNumber(card) && deck.Card(card).Place == InPile;
            const int count = deck.SetAsideCount();
            EXPECT_EQ(deck.SetAsideCard(card), inPile);
            if (inPile) {
                // The new card takes the next order after those already set aside.
                EXPECT_EQ(deck.Card(card).SetAsideOrder, count + 1);
            }
            std::vector<int> expected = before;
            std::erase(expected, card);
            EXPECT_EQ(PileOrder(deck), expected);
            break;
        }
        case 2:
        case 3: {
            const int card = pick(-3, 80);
            // Any real card outside the pile, whether on the table or set aside, can be returned,
            // and it goes on top.
            const bool outside = IsCardNumber(card) && deck.Card(card).Place != InPile;
            EXPECT_EQ(deck.ReturnCard(card), outside);
            std::vector<int> expected = before;
            if (outside)
                expected.insert(expected.begin(), card);
            EXPECT_EQ(PileOrder(deck), expected);
            break;
        }
        case 4: {
            // The range reaches one step past each end of the valid -1..PileCount-1.
            const int index = pick(-2, deck.PileCount());
            const bool valid = index >= -1 && index < deck.PileCount();
            EXPECT_EQ(deck.CutPile(index), valid);
            std::vector<int> expected = before;
            if (valid)
                std::rotate(expected.begin(), expected.begin() + index + 1, expected.end());
            EXPECT_EQ(PileOrder(deck), expected);
            break;
        }
        case 5:
        case 6: {
            const int index = pick(-2, deck.PileCount());
            const bool valid = index >= -1 && index < deck.PileCount();
            // apply is false one time in four; the pile must then stay as it was.
            const bool apply = pick(0, 3) != 0;
            const int swapFactor = pick(-2, 20);
            EXPECT_EQ(deck.ShufflePile(moves, index, apply, swapFactor), valid);
            std::vector<int> after = PileOrder(deck);
            if (!apply || !valid) {
                EXPECT_EQ(after, before);
            } else {
                std::vector<int> sortedBefore = before;
                std::sort(sortedBefore.begin(), sortedBefore.end());
                std::sort(after.begin(), after.end());
                // The shuffled order is not fixed, so only the set of cards is compared, by
                // sorting both lists.
                EXPECT_EQ(after, sortedBefore);
            }
            break;
        }
        case 7:
            deck.ReturnAllSetAside();
            EXPECT_EQ(deck.SetAsideCount(), 0);
            break;
        case 8: {
            // Each card joins the set with a chance of one in three.
            CardSet set;
            for (int card = 0; card < kCardCount; ++card)
                if (pick(0, 2) == 0)
                    set.set(card);
            deck.KeepOnly(set);
            // KeepOnly may leave in the pile only cards that are in the set.
            for (int card = 0; card < kCardCount; ++card)
                if (deck.Card(card).Place == InPile) {
                    EXPECT_TRUE(set.test(card)) << card;
                }
            break;
        }
        case 9: {
            // An order that is sometimes a permutation of the pile and sometimes not.
            SortPairs pairs;
            std::vector<int> cards = before;
            std::shuffle(cards.begin(), cards.end(), rng);
            for (int i = 0; i < static_cast<int>(cards.size()); ++i)
                pairs.push_back({cards[i], i});
            // The replaced card may happen to yield a valid order again, so success is required
            // only when nothing was spoiled, and a refusal must leave the pile unchanged.
            const bool spoil = !pairs.empty() && pick(0, 1) == 0;
            if (spoil)
                pairs[pick(0, static_cast<int>(pairs.size()) - 1)].Card = pick(-1, 78);
            const bool applied = deck.ApplyOrder(pairs);
            if (!spoil) {
                EXPECT_TRUE(applied);
            }
            if (!applied) {
                EXPECT_EQ(PileOrder(deck), before);
            }
            break;
        }
        }
        // ASSERT stops at the first broken state, so later steps do not add failures on top of it.
        ASSERT_TRUE(PileInvariantsHold(deck));
    }
}
