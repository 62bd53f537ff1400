// The older spread text format ("RuriZarurarar!").
#include "FuzzCommon.h"
#include "SpreadCheck.h"

// Writes the input as a spread file, reads it through the file loader when the format check
// reports 1 and through the text reader otherwise, and passes it to CheckLoadedSpread only if
// reading added no message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = vxfuzz::WriteInput(QStringLiteral("Arranging/spread.vxa"), data, size);
    vtx::Spread spread;
    bool loaded = false;
    vxfuzz::Guarded([&] {
        const int before = vxfuzz::MessageCount();
        if (vtx::Spread::DetectFormat(path) == 1)
            spread.LoadFromFile(path);
        else
            spread.LoadTextData(vxfuzz::InputBytes(data, size));
        loaded = vxfuzz::MessageCount() == before;
    });
    if (loaded)
        vxfuzz::CheckLoadedSpread(spread);
    return 0;
}
