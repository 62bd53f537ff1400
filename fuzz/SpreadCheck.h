#pragma once
// What every spread that a reader accepted must allow: its description, the layout on the
// reading table with its positions, the sketch, and a round trip through the chunk writer
// that reads back without an error.

#include "Spread.h"

#include "FuzzCommon.h"
#include "vtxUtils.h"
#include <QImage>

namespace vxfuzz {

inline void CheckLoadedSpread(vtx::Spread &spread)
{
    spread.GetDescriptionRtf();
    spread.ComputeLayout(60, 90, 800, 600);
    for (int n = 0; n < spread.PositionCount; ++n) {
        vtx::LaidPosition position;
        spread.GetPosition(n, position);
    }
    QImage sketch;
    spread.RenderSketch(sketch, QSize(20, 30), QSize(160, 120));
    VXFUZZ_CHECK(sketch.size() == QSize(160, 120));
    VXFUZZ_CHECK(spread.CountX >= 0 && spread.CountY >= 0);
    VXFUZZ_CHECK(static_cast<int>(spread.Cells.size()) == spread.CountX);
    for (const auto &column : spread.Cells)
        VXFUZZ_CHECK(static_cast<int>(column.size()) == spread.CountY);
    VXFUZZ_CHECK(spread.ExportCount == static_cast<int>(spread.ExportCards.size()));
    const QByteArray saved = spread.SaveToBytes();
    vtx::Spread again;
    try {
        again.LoadChunkedData(saved);
    } catch (const vtx::VtxError &e) {
        std::fprintf(stderr, "a saved spread does not read back: %s\n", qPrintable(e.Text()));
        std::abort();
    }
    VXFUZZ_CHECK(again.CountX == spread.CountX && again.CountY == spread.CountY);
    VXFUZZ_CHECK(again.ExportCount == spread.ExportCount);
}

} // namespace vxfuzz
