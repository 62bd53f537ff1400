// The spread chunk reader with the exchange block (".vxa" and ".vxe" files).
#include "FuzzCommon.h"
#include "SpreadCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = vxfuzz::WriteInput(QStringLiteral("Arranging/spread.vxe"), data, size);
    vtx::Spread spread;
    bool loaded = false;
    vxfuzz::Guarded([&] {
        // The exchange file path of the readings program: format check, then the load.
        if (vtx::Spread::DetectFormat(path) != 2)
            return;
        const int before = vxfuzz::MessageCount();
        spread.LoadFromFile(path);
        loaded = vxfuzz::MessageCount() == before;
    });
    if (!loaded) {
        // Files that the format check turns away still reach the chunk reader directly.
        vxfuzz::Guarded([&] {
            const int before = vxfuzz::MessageCount();
            spread.LoadChunkedData(vxfuzz::InputBytes(data, size));
            loaded = vxfuzz::MessageCount() == before;
        });
    }
    if (loaded)
        vxfuzz::CheckLoadedSpread(spread);
    return 0;
}
