/*
 * Tests that turn a DeckContainer into a folder of JPEG pictures plus an Info.dat text file, and
 * build a container back from such a folder. The helpers build a complete deck in memory and a
 * list of generic picture names. The tests check several behaviours: texts and pictures survive
 * the round trip; Justice and Strength change places in the folder; card and blank counts come
 * from the pictures found; names from a list never reach outside the folder; and an entry that
 * cannot be read makes packing fail with its name in the error.
 */
#include "DeckFolderIO.h"
#include "Deck.h"
#include "DeckContainer.h"
#include "DeckTexts.h"
#include "DescriptionFile.h"
#include "QStringPrint.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace vtx;

namespace {

// Builds a tiny 6×9 JPEG whose fill colour comes from the seed. Seed 7, for example, gives (7, 49,
// 91). Different seeds give different bytes, which the block comparisons below rely on to tell
// pictures apart.
QByteArray Jpeg(int seed)
{
    QImage image(6, 9, QImage::Format_RGB32);
    image.fill(QColor(seed % 256, (seed * 7) % 256, (seed * 13) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// A full deck: pictures for every item, a name and five texts for every card.
DeckContainer MakeDeck(bool strength8)
{
    DeckContainer io;
    // The packed header is later expected to report 78 arcana and 2 blanks, matching these
    // presets.
    io.SetFileHeader(DeckFileHeader::Presets("Orig", 78, 2, strength8, true));
    DeckTextHeader th;
    th.SetRightsNotice("© Издатель, 2007");
    th.SetPossibleTurned(true);
    th.SetHasTextNormal(true);
    th.SetHasTextTurned(true);
    th.SetHasSense(true);
    io.SetTextHeader(th);
    io.WriteText("Таро Круглого Стола", kBlockDeckName);
    io.WriteText("<center><b>Колода</b></center>\r\nО ней", kBlockDescription);
    io.WriteRawList(
        {"Старшие Арканы", "Палки", "Чаши", "Клинки", "Монеты", "79 Аркан", "Пустые карты"},
        kBlockGroupNames);
    // There are 102 item slots. Slots 20 to 97 are the 78 cards, so card n sits at slot 20 + n.
    QStringList names(102);
    std::array<QStringList, 5> texts;
    for (QStringList &t : texts)
        t = QStringList(102);
    for (int id = 20; id < 98; ++id) {
        // Card names run from "Карта 0" to "Карта 77". Text k of slot id embeds both numbers, so a
        // text moved to the wrong slot or kind shows up in the comparisons.
        names[id] = QStringLiteral("Карта %1").arg(id - 20);
        for (int k = 0; k < 5; ++k)
            texts[k][id] = QStringLiteral("Текст %1 вида %2\r\n\tвторой абзац").arg(id).arg(k);
    }
    // Like the deck creator, every item with a picture file name gets at least its title.
    for (int id : {7, 8, 9, 10, 98, 99, 100, 101})
        names[id] = io.CardTitle(id);
    io.WriteBlock(DeckContainer::WriteTextList(names), kBlockNames);
    io.WriteCardTexts(texts[0], texts[1], texts[2], texts[3], texts[4]);
    // Items 9, 98 and 101 get a title but no picture, so unpacking must cope with named items that
    // have nothing to write.
    for (int id : {7, 8, 10, 99, 100})
        io.WritePicture(Jpeg(id), id);
    for (int id = 20; id < 98; ++id)
        io.WritePicture(Jpeg(id), id);
    return io;
}

// Generic names card_0.jpg to card_77.jpg, where entry n names the picture of card n.
QStringList GenericNames()
{
    QStringList names;
    for (int n = 0; n < 78; ++n)
        names << QStringLiteral("card_%1.jpg").arg(n);
    return names;
}

} // namespace

// Unpacks a full deck and packs the folder again, checking that every text block, picture and
// text-header flag comes back unchanged.
TEST(DeckFolder, UnpackThenPackKeepsWhatTheFolderCarries)
{
    QTemporaryDir dir;
    DeckContainer original = MakeDeck(true);
    const QString folder = dir.filePath("Круглый");
    QStringList written;
    // With a name list, card pictures take the list's names, while the other items and Info.dat
    // keep fixed names.
    ASSERT_TRUE(UnpackDeck(original, folder, GenericNames(), &written));
    EXPECT_TRUE(written.contains("card_0.jpg"));
    EXPECT_TRUE(written.contains("BackL.jpg"));
    EXPECT_TRUE(written.contains("ETC1.jpg"));
    EXPECT_TRUE(written.contains("Table.jpg"));
    EXPECT_TRUE(written.contains("Blank2.jpg"));
    EXPECT_TRUE(written.contains("Info.dat"));
    EXPECT_FALSE(written.contains("ETC2.jpg")); // no box back in this deck

    // The folder opens as a folder deck with the deck's own texts.
    Deck deck;
    // The test expects a false result from a successful load of the folder's Info.dat.
    ASSERT_FALSE(LoadFolderDeckTexts(deck, QDir(folder).filePath("Info.dat"), {}));
    EXPECT_TRUE(deck.HasOwnTexts());
    EXPECT_EQ(deck.DeckName(), "Таро Круглого Стола");
    // Card 5 sits in slot 25, and text kind 3 is what the deck shows as the sense.
    EXPECT_EQ(deck.Cards()[5].Info.Sense, "Текст 25 вида 3\r\n\tвторой абзац");
    EXPECT_EQ(deck.SuitNames()[3], "Монеты");
    EXPECT_EQ(DescriptionFile::ReadSectionOfFile(QDir(folder).filePath("Info.dat"), "[Dop0]"),
              "<center><b>Колода</b></center>\r\nО ней");

    // The packed header must say it is not a package, keep the counts, and take its file name from
    // the folder name.
    DeckContainer packed;
    ASSERT_TRUE(PackDeckFolder(folder, GenericNames(), packed));
    EXPECT_FALSE(packed.FileHeader().IsPackage());
    EXPECT_EQ(packed.FileHeader().ArcanaCount(), 78);
    EXPECT_EQ(packed.FileHeader().BlankCount(), 2);
    EXPECT_EQ(packed.FileHeader().Reserved264(), 100);
    EXPECT_EQ(packed.FileHeader().FileName(), "Круглый");
    for (int id :
         {kBlockDeckName, kBlockDescription, kBlockGroupNames, kBlockNames, kBlockCardTexts})
        EXPECT_EQ(packed.BlockStream(id), original.BlockStream(id)) << id;
    // Only slots where at least one side has a picture are compared, so a picture lost or gained
    // on either side fails.
    for (int id = 7; id < 102; ++id) {
        if (original.PictureStream(id) || packed.PictureStream(id)) {
            EXPECT_EQ(packed.BlockStream(id), original.BlockStream(id)) << id;
        }
    }
    const DeckTextHeader &a = original.TextHeader(), &b = packed.TextHeader();
    EXPECT_EQ(b.RightsNotice(), a.RightsNotice());
    EXPECT_EQ(b.PossibleTurned(), a.PossibleTurned());
    EXPECT_EQ(b.HasTextNormal(), a.HasTextNormal());
    EXPECT_EQ(b.HasTextTurned(), a.HasTextTurned());
    EXPECT_EQ(b.HasDescription(), a.HasDescription());
    EXPECT_EQ(b.HasSense(), a.HasSense());
    EXPECT_EQ(b.HasAddition(), a.HasAddition());

    // Without a generic file the container's names are used, and pack finds them.
    const QString plain = dir.filePath("plain");
    // Without a list the container's own names are written. Packing with the generic list still
    // finds them, as the check on slot 97, the last card, shows.
    ASSERT_TRUE(UnpackDeck(original, plain, {}));
    EXPECT_TRUE(QFileInfo::exists(QDir(plain).filePath("Major00.jpg")));
    EXPECT_TRUE(QFileInfo::exists(QDir(plain).filePath("Coins14.jpg")));
    DeckContainer packedPlain;
    ASSERT_TRUE(PackDeckFolder(plain, GenericNames(), packedPlain));
    EXPECT_EQ(packedPlain.BlockStream(97), original.BlockStream(97));
}

// A deck whose Strength is not eight is unpacked and packed again. The folder and the packed deck
// use the numbering where Strength is eight, so cards 8 and 11 trade places.
TEST(DeckFolder, DeckNumberingJusticeEightIsExchangedInTheFolder)
{
    QTemporaryDir dir;
    DeckContainer original = MakeDeck(false);
    const QString folder = dir.filePath("j8");
    ASSERT_TRUE(UnpackDeck(original, folder, {}));
    DeckContainer packed;
    ASSERT_TRUE(PackDeckFolder(folder, {}, packed));
    EXPECT_TRUE(packed.FileHeader().StrengthIsEight());
    // The file's card 8 (Justice) is card 11 of the folder and of the packed deck.
    EXPECT_EQ(packed.BlockStream(20 + 11), original.BlockStream(20 + 8));
    EXPECT_EQ(packed.BlockStream(20 + 8), original.BlockStream(20 + 11));
    const QStringList names = DeckContainer::ReadTextList(packed.BlockStream(kBlockNames), 102);
    EXPECT_EQ(names[20 + 11], "Карта 8");
    // Slot 28 now holds the sense text that slot 31 had, so texts move together with pictures and
    // names.
    EXPECT_EQ(packed.ReadCardTexts()[kTextSense][20 + 8], "Текст 31 вида 3\r\n\tвторой абзац");
    // Card 9 sits between the exchanged pair and must not move.
    EXPECT_EQ(packed.BlockStream(20 + 9), original.BlockStream(20 + 9));
}

// Packs a bare folder with no Info.dat, where the header counts and titles come only from the
// picture files present.
TEST(DeckFolder, PackDerivesCountsFromThePictures)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("major");
    QDir().mkpath(folder);
    // Lower-case names with a ".JPG" extension check that file names are matched without regard to
    // case.
    for (int n = 0; n < 22; ++n)
        WriteFileAtomic(
            QDir(folder).filePath(QStringLiteral("major%1.JPG").arg(n, 2, 10, QChar('0'))),
            Jpeg(n));
    WriteFileAtomic(QDir(folder).filePath("Blank4.jpg"), Jpeg(1));
    DeckContainer io;
    ASSERT_TRUE(PackDeckFolder(folder, {}, io));
    EXPECT_EQ(io.FileHeader().ArcanaCount(), 22); // no minor card pictures
    // Blank4.jpg alone gives 3 here, and the later test gives 1 for Blank2 and 2 for Blank2 with
    // Blank3. The expected count follows the highest blank number minus one.
    EXPECT_EQ(io.FileHeader().BlankCount(), 3);
    EXPECT_NE(io.PictureStream(20 + 21), nullptr); // names matched without regard to case
    EXPECT_EQ(io.ReadText(kBlockDeckName), "");    // no Info.dat
    const QStringList names = DeckContainer::ReadTextList(io.BlockStream(kBlockNames), 102);
    // With no Info.dat, titles fall back to the built-in defaults for cards and for the other
    // items.
    EXPECT_EQ(names[20], "0 (XXII) Шут");
    EXPECT_EQ(names[10], "Рубашка карты");

    // Adding Blank1.jpg turns it into a 79th arcana rather than a blank.
    WriteFileAtomic(QDir(folder).filePath("Blank1.jpg"), Jpeg(2));
    ASSERT_TRUE(PackDeckFolder(folder, {}, io));
    EXPECT_EQ(io.FileHeader().ArcanaCount(), 79);
    EXPECT_TRUE(io.FileHeader().Has79());

    QString error;
    // A folder that does not exist must fail and fill the error text.
    EXPECT_FALSE(PackDeckFolder(dir.filePath("none"), {}, io, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Picture names from a list that point outside the folder, whether relative, absolute, climbing
// through a subfolder or using a backslash, must not be used.
TEST(DeckFolder, PictureNamesFromAFileStayInsideTheFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("deck/inner");
    QStringList names = GenericNames();
    names[0] = "../escape.jpg";
    names[1] = dir.filePath("absolute.jpg");
    names[2] = "sub/../../../up.jpg";
    names[3] = "..\\back.jpg";
    QStringList written;
    ASSERT_TRUE(UnpackDeck(MakeDeck(true), folder, names, &written));
    for (const char *outside :
         {"deck/escape.jpg", "absolute.jpg", "up.jpg", "deck/back.jpg", "deck/..\\back.jpg"})
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(outside))) << outside;
    // The rejected entries fall back to the container's own names inside the folder.
    for (const char *inside : {"Major00.jpg", "Major01.jpg", "Major02.jpg", "Major03.jpg"})
        EXPECT_TRUE(written.contains(inside)) << inside;
    // The parent folder holds no files, only the inner deck folder.
    EXPECT_EQ(QDir(dir.filePath("deck")).entryList(QDir::Files), QStringList());

    // Packing takes nothing from outside either: the folder's own pictures are used.
    WriteFileAtomic(dir.filePath("deck/escape.jpg"), Jpeg(200));
    DeckContainer packed;
    ASSERT_TRUE(PackDeckFolder(folder, names, packed));
    EXPECT_EQ(packed.BlockStream(20), MakeDeck(true).BlockStream(20));
}

// Checks blank counting step by step and that packing fails when a needed name exists but is a
// folder instead of a file.
TEST(DeckFolder, PackFailsOnWhatItCannotReadAndCountsTheBlanks)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("deck");
    QDir().mkpath(folder);
    for (int n = 0; n < 22; ++n)
        WriteFileAtomic(
            QDir(folder).filePath(QStringLiteral("Major%1.jpg").arg(n, 2, 10, QChar('0'))),
            Jpeg(n));
    DeckContainer io;
    ASSERT_TRUE(PackDeckFolder(folder, {}, io));
    EXPECT_EQ(io.FileHeader().BlankCount(), 0);
    WriteFileAtomic(QDir(folder).filePath("Blank2.jpg"), Jpeg(1));
    ASSERT_TRUE(PackDeckFolder(folder, {}, io));
    EXPECT_EQ(io.FileHeader().BlankCount(), 1);
    WriteFileAtomic(QDir(folder).filePath("Blank3.jpg"), Jpeg(1));
    ASSERT_TRUE(PackDeckFolder(folder, {}, io));
    EXPECT_EQ(io.FileHeader().BlankCount(), 2);

    // A name that is there but cannot be read as a file (a folder by that name).
    for (const char *unreadable : {"Info.dat", "Major05.jpg", "Blank2.jpg"}) {
        const QString path = QDir(folder).filePath(unreadable);
        // The real file is moved aside and a folder takes its name. Both are put back afterwards
        // so the next name in the loop starts from a good folder.
        QFile::rename(path, path + ".away");
        ASSERT_TRUE(QDir().mkpath(path));
        QString error;
        EXPECT_FALSE(PackDeckFolder(folder, {}, io, &error)) << unreadable;
        // The error message must name the entry that could not be read.
        EXPECT_TRUE(error.contains(QString::fromUtf8(unreadable))) << error.toStdString();
        QDir().rmdir(path);
        QFile::rename(path + ".away", path);
    }
}
