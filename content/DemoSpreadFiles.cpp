// The demo spreads written as spread files: the chunk format through the spread model,
// one in the older text format.
#include "DemoContent.h"
#include "DemoSpreads.h"

#include "Spread.h"
#include "vtxUtils.h"

#include <QDir>

namespace vtxcontent {
namespace {

// A work area large enough that the editor grid keeps its natural card size.
const QSize kWorkArea(4000, 4000);

// The grid is set up first because Cell looks positions up in it; a position outside the grid
// throws with the spread's file name.
void BuildSpread(const SpreadDefinition &def, vtx::Spread &spread)
{
    spread.SetupGrid(def.CountX(), def.CountY(), kWorkArea);
    spread.SpreadName = def.name;
    spread.SpreadDescription = def.description;
    spread.Author = def.author;
    spread.Turned = def.turned;
    spread.Major = def.major;
    spread.Minor = def.minor;
    spread.ArrangingCardsOnly = def.arrangingCardsOnly;
    spread.PGCount = def.groupCount;
    for (const SpreadPosition &p : def.positions) {
        vtx::SpreadCell *cell = spread.Cell(p.col, p.row);
        if (!cell)
            throw vtx::VtxError(QStringLiteral("%1: position outside the grid").arg(def.file));
        // Every listed position becomes a described cell; cells not listed keep their grid
        // defaults.
        cell->Kind = vtx::SpreadCell::kDescribed;
        cell->PIndex = p.index;
        cell->Angle = p.angle;
        cell->PosText = p.text;
        cell->PrintGroup = p.group;
        // Assignment by card means a later meaning for the same card replaces an earlier one.
        for (const PositionMeaning &m : p.meanings)
            cell->Descs[m.card] = {m.normal, m.turned};
    }
}

} // namespace

// Each spread goes to Arranging plus its file path, whose folders are created per file because the
// path may name subfolders. Any VtxError is turned into false with its text; the first failing
// spread stops the loop and earlier files remain.
bool WriteSpreads(const QString &target, QString *error)
{
    const QDir arranging(QDir(target).filePath("Arranging"));
    for (const SpreadDefinition &def : DemoSpreads()) {
        const QString path = arranging.filePath(def.file);
        try {
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                throw vtx::VtxError(QStringLiteral("cannot create the folder of %1").arg(path));
            vtx::Spread spread;
            BuildSpread(def, spread);
            // textFormat picks the older text format, written atomically here; otherwise the
            // spread saves itself in the chunk format.
            if (def.textFormat) {
                QString why;
                if (!vtx::WriteFileAtomic(path, spread.SaveToTextBytes(), &why))
                    throw vtx::VtxError(QStringLiteral("cannot write %1: %2").arg(path, why));
            } else {
                spread.SaveToFile(path);
            }
        } catch (const vtx::VtxError &e) {
            if (error)
                *error = e.Text();
            return false;
        }
    }
    return true;
}

} // namespace vtxcontent
