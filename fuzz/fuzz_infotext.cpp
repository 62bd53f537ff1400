// Description files ("Info.dat") read the way a folder deck reads them: the deck sections,
// then the six sections of every card, forwards in file order, with the flag rule and the
// heading markup; and the deck chooser's description ([Dop0]).
#include "DescriptionFile.h"
#include "FuzzCommon.h"
#include "RtfText.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    vxfuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = vxfuzz::WriteInput(QStringLiteral("Cards/Deck/Info.dat"), data, size);
    vxfuzz::Guarded([&] {
        vtx::TDescriptionFile file;
        if (!file.Open(path))
            return;
        file.ReadSection(QStringLiteral("[DeckName]"));
        vtx::IsTrue(file.ReadSection(QStringLiteral("[POSSIBLE_TURNED]")));
        file.ReadSection(QStringLiteral("[COPYRIGHT]"));
        for (const char *flag : {"[DeckDescription]", "[DeckTextNormal]", "[DeckTextTurned]",
                                 "[DeckSense]", "[DeckAddition]"})
            vtx::IsTrue(file.ReadSection(QString::fromLatin1(flag)));
        for (const char *suit : {"[WANDS]", "[CUPS]", "[SWORDS]", "[COINS]"})
            file.ReadSection(QString::fromLatin1(suit));
        for (int n = 0; n < 78; ++n) {
            file.ReadSection(QStringLiteral("[CardName%1]").arg(n));
            for (const char *kind :
                 {"Description", "TextNormal", "TextTurned", "Sense", "Addition"}) {
                const QString text =
                    file.ReadSection(QStringLiteral("[Card%1%2]").arg(QLatin1String(kind)).arg(n));
                vtx::MarkHeadings(vtx::TrimBlanks(text));
            }
        }
    });
    vxfuzz::Guarded([&] { vtx::FolderDeckDescriptionRtf(path); });
    return 0;
}
