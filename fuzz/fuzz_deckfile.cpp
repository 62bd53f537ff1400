// The deck file reader: the whole container, the card texts, names, group names, source
// lines and publication data, and every peek of the readings program (pictures are left
// to fuzz_jpeg).
#include "Deck.h"
#include "DeckContainer.h"
#include "DeckTexts.h"
#include "FuzzCommon.h"
#include "RtfText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using vtx::DeckContainer;
    const QString path = vxfuzz::WriteInput(QStringLiteral("Cards/Deck/Deck.vxk"), data, size);

    vxfuzz::Guarded([&] {
        DeckContainer io;
        if (!io.ReadDeckFile(path))
            return;
        VXFUZZ_CHECK(io.BlockCount() >= 20);
        io.ReadText(vtx::kBlockDeckName);
        io.ReadText(vtx::kBlockDescription);
        io.ReadText(vtx::kBlockAdvertisement);
        io.ReadRawList(vtx::kBlockGroupNames);
        io.ReadRawList(vtx::kBlockSources);
        io.IdFilter(0);
        io.IdFilter(1);
        for (int id = 0; id < io.BlockCount(); ++id) {
            io.CardTitle(id);
            io.PictureStream(id);
        }
        const QStringList names =
            DeckContainer::ReadTextList(io.BlockStream(vtx::kBlockNames), io.BlockCount());
        VXFUZZ_CHECK(names.size() == io.BlockCount());
        // Opening a deck file takes the source lines as a text list of TextKindCount.
        vxfuzz::Guarded([&] {
            DeckContainer::ReadTextList(io.BlockStream(vtx::kBlockSources),
                                        io.TextHeader().TextKindCount());
        });
        vxfuzz::Guarded([&] {
            const DeckContainer::CardTexts texts = io.ReadCardTexts();
            for (const QStringList &list : texts)
                VXFUZZ_CHECK(list.isEmpty() || list.size() == io.BlockCount());
        });
        // The texts of the deck as opening a deck file takes them.
        vxfuzz::Guarded([&] {
            Deck deck;
            VXFUZZ_CHECK(vtx::LoadDeckFileTexts(deck, io, vxfuzz::GenericInfoPath()));
            vtx::MarkCardHeadings(deck);
            VXFUZZ_CHECK(vtx::DeckFileSourceLines(io).size() >= 5);
        });
        vxfuzz::Guarded([&] {
            QString text;
            vtx::DeckPublication record;
            io.ReadPublication(text, record);
            for (int f = 0; f < vtx::DeckPublication::FieldCount; ++f)
                record.Get(vtx::DeckPublication::Field(f));
        });
    });

    // The peeks open the file themselves and stop at the blocks they need.
    vxfuzz::Guarded([&] {
        QString name;
        bool possibleTurned = false;
        DeckContainer::PeekName(path, name, possibleTurned);
    });
    vxfuzz::Guarded([&] {
        int arcana = 0;
        bool hasBackground = false;
        DeckContainer::PeekInfo(path, nullptr, arcana, hasBackground);
    });
    vxfuzz::Guarded([&] { DeckContainer::ReadRightsNotice(path); });
    vxfuzz::Guarded([&] { DeckContainer::PeekCover(path, nullptr, nullptr); });
    vxfuzz::Guarded([&] {
        QString advertisement, description, name;
        DeckContainer::PeekPackage(path, nullptr, advertisement, description, name, nullptr);
    });
    vxfuzz::Guarded([&] { vtx::DeckDescriptionRtf(path); });
    return 0;
}
