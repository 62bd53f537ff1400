/*
 * Builds the spreads the file tests work on, and writes the older text format. BuildSample fills a
 * 6 x 5 grid with a described position, a numbered position, a place, a plain significator and a
 * described significator, and sets every flag and name. MakePosition and FillTexts set one cell's
 * kind, index and angle, and its meaning texts. TextSpread turns a built spread into old text-file
 * bytes. Its options move [PGCount], leave out [Desc5] or change how the flags are spelled, so
 * tests can check how the loader handles each variant.
 */
#pragma once
// Spreads built in memory for the tests, and the older text format written the way old
// files were.

#include "Spread.h"
#include "SpreadText.h"

#include <QSize>
#include <QString>

namespace spreadtest {

// The work area every SpreadFile test lays its grids out in.
inline const QSize kWorkArea(1024, 738);

// Sets a cell up as a position.
inline vtx::SpreadCell &MakePosition(vtx::Spread &spread, int col, int row, int kind, int index,
                                     int angle = 0)
{
    // Changes kind, index and angle only; texts and print groups stay as they were.
    vtx::SpreadCell &cell = *spread.Cells[col][row];
    cell.Kind = kind;
    cell.PIndex = index;
    cell.Angle = angle;
    return cell;
}

// Per-card texts that tell slot and position apart.
inline void FillTexts(vtx::SpreadCell &cell, const QString &tag)
{
    // Each slot's upright and reversed texts carry the tag and slot number, and the reversed one
    // has a second CR LF line. A slot that lands in the wrong place or loses a line break then
    // shows up in a comparison.
    for (int i = 0; i < cell.Descs.size(); ++i)
        cell.Descs[i] = {QStringLiteral("%1 прямое %2").arg(tag).arg(i),
                         QStringLiteral("%1 перевёрнутое %2\r\nвторая строка").arg(tag).arg(i)};
}

// A spread with every kind of cell on a 6 x 5 grid.
inline void BuildSample(vtx::Spread &spread)
{
    // SetupGrid comes first, so any cells from an earlier grid are replaced before positions are
    // set.
    spread.SetupGrid(6, 5, kWorkArea);
    spread.SpreadName = QStringLiteral("Кельтский крест");
    spread.SpreadDescription = QStringLiteral("ОПИСАНИЕ. Строка один\r\nСтрока два");
    spread.Author = QStringLiteral("Автор расклада");
    spread.ToSiteName = QStringLiteral("celtic-cross");
    spread.Turned = true;
    spread.Major = false;
    spread.Minor = true;
    spread.ArrangingCardsOnly = true;
    spread.PGCount = 3;
    spread.DeckKind = 2;
    spread.FileNameBgImage = QStringLiteral("bg.jpg");

    auto &p1 = MakePosition(spread, 0, 0, vtx::SpreadCell::kDescribed, 1, 45);
    p1.PosText = QStringLiteral("Прошлое\r\nи его влияние");
    p1.PrintGroup = 2;
    p1.PrintGroup2 = 3;
    FillTexts(p1, QStringLiteral("p1"));
    auto &p2 = MakePosition(spread, 2, 1, vtx::SpreadCell::kNumbered, 2, 90);
    p2.PosText = QStringLiteral("lost in chunks");
    p2.PrintGroup = 3;
    FillTexts(p2, QStringLiteral("p2"));
    // A place has index -1; the significators use 101 and 102.
    MakePosition(spread, 4, 3, vtx::SpreadCell::kPlace, -1);
    MakePosition(spread, 5, 4, vtx::SpreadCell::kSignificator, 101);
    auto &s2 = MakePosition(spread, 1, 4, vtx::SpreadCell::kDescribed, 102, 180);
    s2.PosText = QStringLiteral("Второй сигнификатор");
    FillTexts(s2, QStringLiteral("s2"));
}

struct TextSpreadOptions
{
    // Writes [PGCount] before [CountX] instead of after the flags.
    bool pgCountFirst = false;
    bool withDesc5 = true;
    QString turnedValue = QStringLiteral("FALSE");
    // Lower-case "false" is written on purpose; only "FALSE" reads as false, so Major loads true.
    // An empty Minor also loads true.
    QString majorValue = QStringLiteral("false");
    QString minorValue = QString();
};

// An old text file; cells are written as old files held them (78 pairs).
inline QByteArray TextSpread(const vtx::Spread &spread, const TextSpreadOptions &o = {})
{
    vtx::SectionWriter w;
    w.WriteLine(QStringLiteral("RuriZarurarar!"));
    if (o.pgCountFirst)
        w.WriteSection(QStringLiteral("[PGCount]"), QString::number(spread.PGCount));
    w.WriteSection(QStringLiteral("[CountX]"), QString::number(spread.CountX));
    w.WriteSection(QStringLiteral("[CountY]"), QString::number(spread.CountY));
    w.WriteSection(QStringLiteral("[RaskladDescription]"), spread.SpreadDescription);
    w.WriteSection(QStringLiteral("[RaskladName]"), spread.SpreadName);
    w.WriteSection(QStringLiteral("[Autor]"), spread.Author);
    w.WriteSection(QStringLiteral("[FileNameBgImage]"), spread.FileNameBgImage);
    w.WriteSection(QStringLiteral("[Sign]"), QStringLiteral("TRUE"));
    w.WriteSection(QStringLiteral("[Turned]"), o.turnedValue);
    w.WriteSection(QStringLiteral("[Major]"), o.majorValue);
    w.WriteSection(QStringLiteral("[Minor]"), o.minorValue);
    w.WriteSection(QStringLiteral("[Arranging_cards_only]"), QStringLiteral("FALSE"));
    if (!o.pgCountFirst)
        w.WriteSection(QStringLiteral("[PGCount]"), QString::number(spread.PGCount));
    // [Desc1] to [Desc5] sections whose contents the loader skips. Without the fifth, the load
    // fails at the first cell.
    for (int n = 1; n <= (o.withDesc5 ? 5 : 4); ++n)
        w.WriteSection(QStringLiteral("[Desc%1]").arg(n), QStringLiteral("ignored %1").arg(n));
    for (int col = 0; col < spread.CountX; ++col) {
        for (int row = 0; row < spread.CountY; ++row) {
            const vtx::SpreadCell &source = *spread.Cells[col][row];
            // A cell sized to kTextFileDescCount meaning pairs, as old files held. Only that many
            // of the source's slots are copied.
            vtx::SpreadCell old(false, col, row, 0, vtx::kTextFileDescCount);
            old.Kind = source.Kind;
            old.PIndex = source.PIndex;
            old.PosText = source.PosText;
            old.Angle = source.Angle;
            old.PrintGroup = source.PrintGroup;
            old.PrintGroup2 = source.PrintGroup2;
            for (int i = 0; i < vtx::kTextFileDescCount; ++i)
                old.Descs[i] = source.Descs[i];
            old.WriteText(w);
        }
    }
    return w.Data();
}

} // namespace spreadtest
