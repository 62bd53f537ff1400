// The demo spreads written as spread files: the chunk format through the spread model,
// one in the older text format.
#include "DemoContent.h"
#include "DemoSpreads.h"

#include "Createrasklad.h"
#include "SpreadText.h"
#include "vtxUtils.h"

#include <QDir>

namespace vtxcontent {
namespace {

// A work area large enough that the editor grid keeps its natural card size.
const QSize kWorkArea(4000, 4000);

void BuildSpread(const SpreadDefinition &def, vtx::TCreaterasklad &spread)
{
    spread.SetupGrid(def.CountX(), def.CountY(), kWorkArea);
    spread.RaskladName = def.name;
    spread.RaskladDescription = def.description;
    spread.Autor = def.author;
    spread.Turned = def.turned;
    spread.Major = def.major;
    spread.Minor = def.minor;
    spread.ArrangingCardsOnly = def.arrangingCardsOnly;
    spread.PGCount = def.groupCount;
    for (const SpreadPosition &p : def.positions) {
        vtx::TCardRasklad *cell = spread.Cell(p.col, p.row);
        if (!cell)
            throw vtx::VtxError(QStringLiteral("%1: position outside the grid").arg(def.file));
        cell->Kind = vtx::TCardRasklad::kDescribed;
        cell->PIndex = p.index;
        cell->Angle = p.angle;
        cell->PosText = p.text;
        cell->PrintGroup = p.group;
        for (const PositionMeaning &m : p.meanings)
            cell->Descs[m.card] = {m.normal, m.turned};
    }
}

QString Flag(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// The older format: header sections in the order they are read, then every cell.
QByteArray TextSpreadBytes(const vtx::TCreaterasklad &spread)
{
    vtx::SectionWriter file;
    file.WriteLine(vtx::kTextMagic);
    file.WriteSection("[CountX]", QString::number(spread.CountX));
    file.WriteSection("[CountY]", QString::number(spread.CountY));
    file.WriteSection("[RaskladDescription]", spread.RaskladDescription);
    file.WriteSection("[RaskladName]", spread.RaskladName);
    file.WriteSection("[Autor]", spread.Autor);
    file.WriteSection("[FileNameBgImage]", QString());
    bool sign = false;
    for (const auto &column : spread.Cells)
        for (const auto &cell : column)
            sign = sign || cell->PIndex >= 100;
    file.WriteSection("[Sign]", Flag(sign));
    file.WriteSection("[Turned]", Flag(spread.Turned));
    file.WriteSection("[Major]", Flag(spread.Major));
    file.WriteSection("[Minor]", Flag(spread.Minor));
    file.WriteSection("[Arranging_cards_only]", Flag(spread.ArrangingCardsOnly));
    file.WriteSection("[PGCount]", QString::number(spread.PGCount));
    for (int n = 1; n <= 5; ++n)
        file.WriteSection(QStringLiteral("[Desc%1]").arg(n), QString());
    for (const auto &column : spread.Cells)
        for (const auto &cell : column)
            cell->WriteText(file);
    return file.Data();
}

} // namespace

bool WriteSpreads(const QString &target, QString *error)
{
    const QDir arranging(QDir(target).filePath("Arranging"));
    for (const SpreadDefinition &def : DemoSpreads()) {
        const QString path = arranging.filePath(def.file);
        try {
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                throw vtx::VtxError(QStringLiteral("cannot create the folder of %1").arg(path));
            vtx::TCreaterasklad spread;
            BuildSpread(def, spread);
            if (def.textFormat) {
                QString why;
                if (!vtx::WriteFileAtomic(path, TextSpreadBytes(spread), &why))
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
