/*
 * Two checks the pile tests rely on. PileOrder rebuilds the top-down pile from the per-card
 * records. PileInvariantsHold checks that those records agree with each other and with the deck's
 * counts. Both read the deck only through Card, PileCount and SetAsideCount, so they can follow
 * any deck operation.
 */
#pragma once
// Helpers of the deck tests: the pile as a list and the record invariants.

#include "Deck.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

// The pile cards from the top down.
inline std::vector<int> PileOrder(const Deck &deck)
{
    // Slots start at -1, so a position that no card claims shows up as -1 when the result is
    // compared with an expected list.
    std::vector<int> order(deck.PileCount(), -1);
    for (int card = 0; card < kCardCount; ++card) {
        const CardRecord &state = deck.Card(card);
        // Out-of-range positions are skipped so the vector is never written out of bounds; such a
        // card leaves a -1 slot, and PileInvariantsHold reports it.
        if (state.Place == InPile && state.Position >= 0 && state.Position < deck.PileCount())
            order[state.Position] = card;
    }
    return order;
}

// Positions 0..PileCount-1 once each, set-aside orders 1..SetAsideCount once each, -1
// elsewhere, and the counts match the places.
inline ::testing::AssertionResult PileInvariantsHold(const Deck &deck)
{
    int inPile = 0;
    int setAside = 0;
    std::set<int> positions;
    std::set<int> orders;
    for (int card = 0; card < kCardCount; ++card) {
        const CardRecord &state = deck.Card(card);
        switch (state.Place) {
        case InPile:
            ++inPile;
            positions.insert(state.Position);
            if (state.SetAsideOrder != -1)
                return ::testing::AssertionFailure()
                       << "pile card " << card << " has set-aside order " << state.SetAsideOrder;
            break;
        case SetAside:
            ++setAside;
            orders.insert(state.SetAsideOrder);
            if (state.Position != -1)
                return ::testing::AssertionFailure()
                       << "set-aside card " << card << " has position " << state.Position;
            break;
        case OnTable:
            if (state.Position != -1 || state.SetAsideOrder != -1)
                return ::testing::AssertionFailure()
                       << "table card " << card << " has position " << state.Position << ", order "
                       << state.SetAsideOrder;
            break;
        default:
            return ::testing::AssertionFailure() << "card " << card << " has no place";
        }
    }
    // Each card is counted by its Place, and those counts are compared with the deck's own counts,
    // so a count that drifts from the records is caught.
    if (inPile != deck.PileCount() || setAside != deck.SetAsideCount())
        return ::testing::AssertionFailure()
               << "counts " << deck.PileCount() << "/" << deck.SetAsideCount() << ", places "
               << inPile << "/" << setAside;
    // The set drops duplicates, so equal size plus a minimum of 0 and a maximum of inPile - 1
    // means exactly 0..inPile-1. For example, {0, 1, 3} has size 3 but a maximum of 3, not 2, so
    // it fails.
    if (static_cast<int>(positions.size()) != inPile ||
        (inPile > 0 && (*positions.begin() != 0 || *positions.rbegin() != inPile - 1)))
        return ::testing::AssertionFailure() << "pile positions are not 0..PileCount-1";
    // This is the same check for set-aside orders, which run from 1 instead of 0: with three cards
    // set aside, the orders must be exactly {1, 2, 3}.
    if (static_cast<int>(orders.size()) != setAside ||
        (setAside > 0 && (*orders.begin() != 1 || *orders.rbegin() != setAside)))
        return ::testing::AssertionFailure() << "set-aside orders are not 1..SetAsideCount";
    return ::testing::AssertionSuccess();
}
