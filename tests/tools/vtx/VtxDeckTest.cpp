/*
 * Tests vtx's deck commands on a small deck file built in code with DeckContainer. WriteSmallDeck
 * sets the headers, the deck name, card names and texts, a back picture and two card pictures,
 * then writes the file. The tests read it through vtx deck info in text and JSON form, unpack it
 * to a folder and pack it again. The packed file is reopened with DeckContainer and compared block
 * by block with the original. The last test covers usage errors, a missing file and a damaged one.
 */
#include "DeckContainer.h"
#include "VtxRun.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace vtx;

namespace {

QByteArray Jpeg(QColor colour)
{
    // A 5 by 7 one-colour JPEG keeps each picture block small.
    QImage image(5, 7, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

QString WriteSmallDeck(const QTemporaryDir &dir)
{
    DeckContainer io;
    io.SetFileHeader(DeckFileHeader::Presets("Small", 78, 2, true, true));
    DeckTextHeader th;
    th.SetRightsNotice("© Мастерская");
    th.SetPossibleTurned(true);
    th.SetHasTextNormal(true);
    io.SetTextHeader(th);
    io.WriteText("Малая колода", kBlockDeckName);
    io.WriteGroupNames();
    // The lists have 102 entries and cards begin at index 20: names[20] shows up as card 0 and
    // names[21] as card 1 in deck info.
    QStringList names(102), normal(102), other(102);
    names[20] = "Шут";
    normal[20] = "Начало пути";
    names[21] = "Маг";
    io.WriteBlock(DeckContainer::WriteTextList(names), kBlockNames);
    // Only the upright texts carry anything, and only at index 20, so card 0 lists "upright" and
    // card 1 lists nothing.
    io.WriteCardTexts(normal, other, other, other, other);
    io.WritePicture(Jpeg(Qt::red), kBlockBack);
    io.WritePicture(Jpeg(Qt::green), 20);
    // Blocks 20 and 42 plus the back make the three pictures that info reports; unpacking turns
    // them into c0.jpg and c22.jpg.
    io.WritePicture(Jpeg(Qt::blue), 42);
    const QString path = dir.filePath("small.vxk");
    io.WriteDeckFile(path);
    return path;
}

} // namespace

TEST(VtxDeck, InfoListsHeadersPicturesAndCards)
{
    QTemporaryDir dir;
    qputenv("VATICINATORIX_HOME", dir.filePath("home").toUtf8());
    const QString deck = WriteSmallDeck(dir);
    const VtxResult r = RunVtx({"deck", "info", deck});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Deck name: Малая колода")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("ArcanaCount 78"));
    EXPECT_TRUE(r.out.contains("RightsNotice \"© Мастерская\""));
    EXPECT_TRUE(r.out.contains("BackL.jpg"));
    EXPECT_TRUE(r.out.contains("Wands01.jpg"));
    EXPECT_TRUE(r.out.contains("   0  Шут  [upright]"));
    EXPECT_TRUE(r.out.contains("   1  Маг  []"));

    const VtxResult j = RunVtx({"deck", "info", deck, "--json"});
    ASSERT_EQ(j.exitCode, 0);
    const QJsonObject root = QJsonDocument::fromJson(j.out.toUtf8()).object();
    EXPECT_EQ(root["deckName"].toString(), "Малая колода");
    EXPECT_EQ(root["fileHeader"].toObject()["BlankCount"].toInt(), 2);
    EXPECT_EQ(root["pictures"].toArray().size(), 3);
    EXPECT_EQ(root["cards"].toArray()[0].toObject()["texts"].toArray()[0].toString(), "upright");
}

TEST(VtxDeck, UnpackThenPackKeepsPicturesAndTexts)
{
    QTemporaryDir dir;
    qputenv("VATICINATORIX_HOME", dir.filePath("home").toUtf8());
    const QString deck = WriteSmallDeck(dir);
    // A generic file names card pictures of the folder.
    QString generic;
    // Each of the 78 sections names card n's picture c<n>.jpg, in CRLF lines written in CP1251,
    // and is passed to vtx with --generic.
    for (int n = 0; n < 78; ++n)
        generic += QStringLiteral("[CardFileName%1]\r\nc%1.jpg\r\n[CardFileName%1]\r\n").arg(n);
    const QString genericPath = dir.filePath("Generic.dat");
    WriteFileAtomic(genericPath, ToCp1251(generic));

    const QString folder = dir.filePath("Малая");
    VtxResult r = RunVtx({"deck", "unpack", deck, folder, "--generic", genericPath});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // With the generic file the card pictures are named c0.jpg and c22.jpg, while the back keeps
    // BackL.jpg.
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("c0.jpg")));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("c22.jpg")));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("BackL.jpg")));

    const QString packed = dir.filePath("packed.vxk");
    r = RunVtx({"deck", "pack", folder, packed, "--generic", genericPath});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    DeckContainer a, b;
    ASSERT_TRUE(a.ReadDeckFile(deck));
    ASSERT_TRUE(b.ReadDeckFile(packed));
    // Packing a folder yields a deck file that is not a package.
    EXPECT_FALSE(b.FileHeader().IsPackage());
    // The name, card texts, back and both card pictures must come back byte for byte.
    for (int id : {int(kBlockDeckName), int(kBlockCardTexts), int(kBlockBack), 20, 42}) {
        EXPECT_EQ(a.BlockStream(id), b.BlockStream(id)) << id;
    }
    EXPECT_EQ(a.TextHeader().RightsNotice(), b.TextHeader().RightsNotice());
    EXPECT_EQ(DeckContainer::ReadTextList(b.BlockStream(kBlockNames), 102)[20], "Шут");
}

TEST(VtxDeck, ErrorsAndHelp)
{
    QTemporaryDir dir;
    EXPECT_EQ(RunVtx({"deck"}).exitCode, 2);
    EXPECT_EQ(RunVtx({"deck", "frob"}).exitCode, 2);
    EXPECT_EQ(RunVtx({"deck", "info"}).exitCode, 2);
    // A missing deck file is refused with 1, not treated as a usage error.
    const VtxResult missing = RunVtx({"deck", "info", dir.filePath("none.vxk")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("Файл не найден.")) << missing.err.toStdString();
    QFile cut(dir.filePath("cut.vxk"));
    cut.open(QIODevice::WriteOnly);
    // A file of only 25 bytes, which deck info must refuse with exit code 1.
    cut.write(QByteArray("\x11\0\0\0Vaticinatorix2!\r\n\x10\x01\0\0", 25));
    cut.close();
    const VtxResult damaged = RunVtx({"deck", "info", cut.fileName()});
    EXPECT_EQ(damaged.exitCode, 1);
    const VtxResult help = RunVtx({"--help"});
    EXPECT_TRUE(help.out.contains("vtx deck info FILE"));
    EXPECT_TRUE(help.out.contains("vtx deck unpack FILE DIR"));
    EXPECT_TRUE(help.out.contains("vtx deck pack DIR FILE"));
    EXPECT_TRUE(help.out.contains("cannot carry"));
}
