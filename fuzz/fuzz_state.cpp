// The deck state file: whatever the file holds, the deck ends with a complete pile.
#include "Deck.h"
#include "FuzzCommon.h"

#include <bitset>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = vxfuzz::WriteInput(QStringLiteral("Deck/DeckState.dat"), data, size);
    Deck deck;
    deck.SetDeckFileName(path);
    vxfuzz::Guarded([&] { deck.LoadState(); });
    VXFUZZ_CHECK(deck.PileCount() == kCardCount);
    std::bitset<kCardCount> seen;
    for (int card = 0; card < kCardCount; ++card) {
        const CardRecord &state = deck.Card(card);
        VXFUZZ_CHECK(state.Place == InPile);
        VXFUZZ_CHECK(state.Position >= 0 && state.Position < kCardCount);
        VXFUZZ_CHECK(!seen.test(state.Position));
        seen.set(state.Position);
    }
    // A damaged file reads as a new deck: identity order, all upright.
    if (deck.IsNewDeck())
        for (int card = 0; card < kCardCount; ++card)
            VXFUZZ_CHECK(deck.Card(card).Position == card && deck.Card(card).Info.Normal);
    // The destructor would write the state back; the fuzzer's file must stay as it was.
    deck.SetDeckFileName(QStringLiteral("default.dll"));
    return 0;
}
