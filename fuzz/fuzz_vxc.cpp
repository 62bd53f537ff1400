// Position description files (".vxc") of the spread editor.
#include "FuzzCommon.h"
#include "SpreadCell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = vxfuzz::WriteInput(QStringLiteral("position.vxc"), data, size);
    vxfuzz::Guarded([&] {
        const vtx::PositionMeanings descs = vtx::LoadDescFile(path);
        VXFUZZ_CHECK(static_cast<int>(descs.size()) == vtx::kDescCount);
        // What was read can be written and read again.
        const QString again = vxfuzz::Scratch() + QStringLiteral("/again.vxc");
        vtx::SaveDescFile(again, descs);
        VXFUZZ_CHECK(vtx::LoadDescFile(again).size() == vtx::kDescCount);
    });
    return 0;
}
