// vtx deck render: a contact sheet of an opened deck.
#include "VtxRun.h"

#include "../../shared/pictures/DeckMaker.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdlib>

namespace {

bool Near(QRgb a, QRgb b, int tolerance = 8)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Layout of the sheet for 60 × 100 cards: thumbnails 72 × 120 in cells of 80 × 144, ten
// to a row, under a 28-pixel title and an 8-pixel margin.
QPoint TileCentre(int index, int dy = 60)
{
    return QPoint(8 + (index % 10) * 80 + 36, 28 + (index / 10) * 144 + dy);
}

} // namespace

TEST(VtxDeckRender, FolderDeckShowsEveryCardAndTurnsReversedOnes)
{
    DeckMaker maker;
    const QString statePath = maker.MakeFolderDeck(QStringLiteral("Sheet"));
    const QString folder = QFileInfo(statePath).absolutePath();
    // Card 5 half red (top), half blue (bottom), and reversed in the state file.
    QImage halves(60, 100, QImage::Format_RGB32);
    halves.fill(qRgb(255, 0, 0));
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 60; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 255));
    DeckMaker::WriteFile(folder + "/Major05.jpg", vtx::EncodeJpeg(halves, 95));
    QByteArray state = "DeckState!\r\n";
    for (int n = 0; n < 78; ++n)
        state += QByteArray::number(n) + "\r\n" + (n == 5 ? "FALSE" : "TRUE") + "\r\n";
    DeckMaker::WriteFile(statePath, state);

    const QString out = maker.Home() + "/sheet.png";
    const VtxResult r = RunVtx({"deck", "render", folder, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QImage sheet(out);
    ASSERT_FALSE(sheet.isNull());
    ASSERT_EQ(sheet.size(), QSize(808, 28 + 8 + 8 * 144));
    for (int n = 0; n < 78; ++n) {
        if (n == 5)
            continue;
        EXPECT_TRUE(Near(sheet.pixel(TileCentre(n)), DeckMaker::CardColor(n))) << n;
    }
    // Turned: blue on top, red below.
    EXPECT_TRUE(Near(sheet.pixel(TileCentre(5, 20)), qRgb(0, 0, 255)));
    EXPECT_TRUE(Near(sheet.pixel(TileCentre(5, 100)), qRgb(255, 0, 0)));
    // The pile back and the blank card (the back made pale) close the sheet.
    EXPECT_TRUE(Near(sheet.pixel(TileCentre(78)), DeckMaker::BackColor(), 12));
    EXPECT_GT(qGray(sheet.pixel(TileCentre(79))), qGray(DeckMaker::BackColor()));
    // The state file is left as it was.
    QFile file(statePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), state);
}

TEST(VtxDeckRender, DeckFileAndErrors)
{
    DeckMaker maker;
    const QString deckFile = maker.MakeDeckFile(QStringLiteral("SheetFile"), 22, 0);
    const QString out = maker.Home() + "/file.png";
    const VtxResult r = RunVtx({"deck", "render", deckFile, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage sheet(out);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(Near(sheet.pixel(TileCentre(21)), DeckMaker::CardColor(21)));
    EXPECT_FALSE(QFile::exists(QFileInfo(deckFile).absolutePath() + "/SheetFile.dat"));

    EXPECT_EQ(RunVtx({"deck", "render", maker.Home() + "/none.vxk", out}).exitCode, 1);
    DeckMaker::WriteFile(maker.Home() + "/foreign.vxk", "not a deck");
    const VtxResult foreign = RunVtx({"deck", "render", maker.Home() + "/foreign.vxk", out});
    EXPECT_EQ(foreign.exitCode, 1);
    EXPECT_TRUE(foreign.err.contains(QStringLiteral("Файл повреждён")))
        << foreign.err.toStdString();
    EXPECT_EQ(RunVtx({"deck", "render", deckFile}).exitCode, 2);
}
