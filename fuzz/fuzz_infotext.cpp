// Description files ("Info.dat") of a folder deck, read with the text rules of a folder
// deck: the deck sections and the six sections of every card forwards in file order, the
// generic file for every blank text, the heading markup; and the deck chooser's
// description ([Dop0]).
#include "Deck.h"
#include "DeckTexts.h"
#include "FuzzCommon.h"
#include "RtfText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = vxfuzz::WriteInput(QStringLiteral("Cards/Deck/Info.dat"), data, size);
    vxfuzz::Guarded([&] {
        Deck deck;
        QStringList pictureFiles;
        VXFUZZ_CHECK(
            vtx::LoadFolderDeckTexts(deck, path, vxfuzz::GenericInfoPath(), &pictureFiles));
        VXFUZZ_CHECK(pictureFiles.size() == kCardCount);
        vtx::MarkCardHeadings(deck);
    });
    vxfuzz::Guarded([&] { vtx::FolderDeckDescriptionRtf(path); });
    return 0;
}
