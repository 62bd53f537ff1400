// The JPEG decoding path of opening a deck: a deck file whose back, first card and blank
// card are the input is opened with OpenDeck (back decoded, pile back, resampled back,
// blank card), then the card pictures are decoded the ways the table and the pile ask for
// them. The deck file reader's own picture reader gets the same bytes.
#include "CardPicture.h"
#include "Deck.h"
#include "DeckContainer.h"
#include "FuzzCommon.h"

namespace {

QByteArray DeckWithPictures(const QByteArray &jpeg)
{
    vtx::DeckContainer io;
    io.SetFileHeader(vtx::DeckFileHeader::Presets(QStringLiteral("Fuzz"), 78, 1, true, false));
    io.SetTextHeader(vtx::DeckTextHeader());
    io.WriteText(QStringLiteral("Fuzz"), vtx::kBlockDeckName);
    io.WritePicture(jpeg, vtx::kBlockBack);
    io.WritePicture(jpeg, vtx::kBlockFirstCard);
    io.WritePicture(jpeg, vtx::kBlockFirstBlank);
    return io.ContainerBytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray jpeg = vxfuzz::InputBytes(data, size);
    const QString path =
        vxfuzz::WriteInput(QStringLiteral("Cards/Fuzz/Fuzz.vxk"), DeckWithPictures(jpeg));
    vxfuzz::Guarded([&] {
        Deck deck;
        deck.SetScreenHeight(768);
        VXFUZZ_CHECK(deck.OpenDeck(path, true));
        VXFUZZ_CHECK(!deck.FullBack().isNull() && !deck.PileBack().isNull());
        const vtx::CardPicture &card = deck.Card(0).Info.Picture;
        VXFUZZ_CHECK(!card.isNull());
        const QSize full = card.size();
        VXFUZZ_CHECK(card.Image().size() == full);
        // The pile and the table ask for reduced sizes of every card.
        VXFUZZ_CHECK(
            !card.Shrunk(QSize(std::max(1, full.width() / 3), std::max(1, full.height() / 3)))
                 .isNull());
        VXFUZZ_CHECK(!deck.BlankCard().Picture.Image().isNull());
        deck.ResizeTableBack(64, 48);
        // Keep the state file of this run out of the next one.
        deck.SetDeckFileName(QStringLiteral("default.dll"));
    });
    vxfuzz::Guarded([&] {
        vtx::DeckContainer io;
        io.WritePicture(jpeg, vtx::kBlockBack);
        QImage back;
        io.ReadPicture(back, vtx::kBlockBack);
    });
    vtx::CardPicture::ClearCache();
    return 0;
}
