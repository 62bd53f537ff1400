// vtx deck render: a contact sheet of an opened deck.
#include "VtxRun.h"

#include "../../shared/pictures/DeckMaker.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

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

TEST(VtxDeckRender, CardsOfAbsurdProportionsMakeBoundedThumbnails)
{
    DeckMaker maker;
    const QString statePath = maker.MakeFolderDeck(QStringLiteral("Wide"));
    const QString folder = QFileInfo(statePath).absolutePath();
    for (const auto &[file, size] :
         {std::pair{"/Major00.jpg", QSize(32767, 1)}, std::pair{"/Major01.jpg", QSize(1, 32767)}}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(qRgb(200, 0, 0));
        DeckMaker::WriteFile(folder + file, vtx::EncodeJpeg(picture, 90));
    }
    const QString out = maker.Home() + "/wide.png";
    const VtxResult r = RunVtx({"deck", "render", folder, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage sheet(out);
    ASSERT_FALSE(sheet.isNull());
    // The widest thumbnail is four times its height: 480 pixels in a cell of 488.
    EXPECT_EQ(sheet.size(), QSize(8 + 10 * 488, 28 + 8 + 8 * 144));
    EXPECT_TRUE(Near(sheet.pixel(8 + 4, 28), qRgb(200, 0, 0), 40));
}

TEST(VtxDeckRender, SeedsAFreshDataFolderAndSaysSo)
{
    DeckMaker maker; // the deck file lies outside the data folder below
    const QString deckFile = maker.MakeDeckFile(QStringLiteral("Outside"), 22, 0);
    QTemporaryDir fresh;
    qputenv("VATICINATORIX_HOME", fresh.path().toUtf8());
    // Outside a desktop session there is no runtime folder; Qt would say so.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString out = fresh.filePath("sheet.png");
    const VtxResult r = RunVtx({"deck", "render", deckFile, out});
    const VtxResult again = RunVtx({"deck", "render", deckFile, out});
    qputenv("VATICINATORIX_HOME", maker.Home().toUtf8());
    if (!runtime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", runtime);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(fresh.filePath("Cards/Info.dat")).isFile());
    EXPECT_FALSE(QImage(out).isNull());
    // One line about the seeding and nothing else: no warnings of the libraries.
    const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << r.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith("vtx: ") && lines[0].contains("demo content"))
        << r.err.toStdString();

    // Seeded once: the next run says nothing.
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.err.isEmpty()) << again.err.toStdString();
}
