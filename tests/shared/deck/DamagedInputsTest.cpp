// Damaged and hostile files for the readers of the deck subsystem, one table per reader:
// deck files opened with OpenDeck (with the peeks of the chooser and the registry), the
// JPEG pictures inside them, description files read with the text rules of a folder deck,
// and deck state files. Each ends in the reader's message, "Index Out Of Bounds" or a
// sound load, never in a crash or a huge allocation. Inputs marked "fuzz" were found by
// the fuzz programs in fuzz/.

#include "ByteBuilder.h"
#include "CardPicture.h"
#include "Deck.h"
#include "DeckContainer.h"
#include "DeckTexts.h"
#include "DescriptionFile.h"
#include "JpegCodec.h"
#include "QStringPrint.h"
#include "RtfText.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <vector>

using namespace vtx;

namespace {

// The message a refused open must leave in the sink. Refused cases look for it among the recorded
// texts.
const char *const kDamagedDeck = "Файл повреждён или не является файлом с колодой.";

// Overwrites four bytes from offset at with v, least significant byte first. The record must
// already be at least at + 4 bytes long.
void PutU32(QByteArray &record, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        record[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The gradient gives the encoder real data, not one flat colour. For example, pixel (3, 2) is
// qRgb(48, 32, 128).
QByteArray SmallJpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 16 & 255, y * 16 & 255, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// The same JPEG with another size in its frame header.
QByteArray WithFrameSize(QByteArray jpeg, int w, int h)
{
    // Looks for the FF C0 frame marker. After the marker come a two-byte length and a precision
    // byte, so the big-endian height sits at +5..+6 and the width at +7..+8. Stopping at i + 9
    // keeps every write inside the array, and without a marker the test fails and gets the bytes
    // unchanged.
    for (qsizetype i = 0; i + 9 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == 0xC0) {
            jpeg[i + 5] = char(h >> 8);
            jpeg[i + 6] = char(h);
            jpeg[i + 7] = char(w >> 8);
            jpeg[i + 8] = char(w);
            return jpeg;
        }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// The blocks of a sound deck file (78 arcana, one blank, texts and small pictures), for
// the cases to damage.
std::vector<QByteArray> SoundBlocks(const QByteArray &picture = SmallJpeg(8, 12))
{
    // The deck is built by the writers under test: 78 arcana and one blank, a rights notice,
    // normal texts, a name, default groups, one source, card texts, names, and the same picture
    // for the back, the first card and the first blank.
    DeckContainer io;
    io.SetFileHeader(DeckFileHeader::Presets("Damaged", 78, 1, true, false));
    DeckTextHeader th;
    th.SetRightsNotice("© Автор");
    th.SetPossibleTurned(true);
    th.SetHasTextNormal(true);
    io.SetTextHeader(th);
    io.WriteText("Колода", kBlockDeckName);
    io.WriteGroupNames();
    io.WriteRawList({"Книга"}, kBlockSources);
    // Each list has one entry per block id, 102 in all, and the fool sits at id 20, where the card
    // blocks start.
    QStringList names(102), normal(102), empty(102);
    names[20] = "Шут";
    normal[20] = "ШУТ. Начало";
    io.WriteCardTexts(normal, empty, empty, empty, empty);
    io.WritePicture(DeckContainer::WriteTextList(names), kBlockNames);
    for (int id : {int(kBlockBack), int(kBlockFirstCard), int(kBlockFirstBlank)})
        io.WritePicture(picture, id);
    // The returned bytes are unused. The call is there for what it does to the blocks before they
    // are copied out.
    io.ContainerBytes();
    std::vector<QByteArray> blocks;
    // The copies go in id order, so blocks[id] lines up with the kBlock constants used to damage
    // them.
    for (int id = 0; id < io.BlockCount(); ++id)
        blocks.push_back(io.BlockStream(id));
    return blocks;
}

// Lays the blocks out as a deck file, each a four-byte little-endian length followed by its bytes.
QByteArray Container(const std::vector<QByteArray> &blocks)
{
    Bytes file;
    for (const QByteArray &b : blocks)
        file.Entry(b);
    return file.data;
}

// A sound deck with one block replaced.
QByteArray SoundWith(int id, const QByteArray &block)
{
    // Each call builds fresh blocks, so one case's damage never reaches another.
    std::vector<QByteArray> blocks = SoundBlocks();
    blocks[id] = block;
    return Container(blocks);
}

// A sound deck whose file header gets one 32-bit field.
QByteArray SoundWithHeaderInt(int offset, quint32 value)
{
    std::vector<QByteArray> blocks = SoundBlocks();
    PutU32(blocks[kBlockFileHeader], offset, value);
    return Container(blocks);
}

// A sound deck whose back, first card and blank are the given JPEG.
QByteArray WithPictures(const QByteArray &jpeg)
{
    return Container(SoundBlocks(jpeg));
}

// A picture that could not be read is replaced by a 200 x 400 placeholder. Size alone tells it
// apart, since no picture built here is 200 x 400.
bool IsPlaceholder(const QImage &picture)
{
    return picture.size() == QSize(200, 400);
}

QString WriteFile(const QString &path, const QByteArray &data)
{
    // Missing parent folders are created first. A failed open fails the test, but the path is
    // returned all the same.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

// A data folder with a generic description file, as opening a deck needs.
class DamagedInputs : public ::testing::Test
{
protected:
    // Points the home variable at a temporary folder and writes a generic Cards/Info.dat there. It
    // holds a name, a normal text and a picture file for each of the 78 cards, so an open falls
    // back to names such as "Карта 0" where a deck has none.
    void SetUp() override
    {
        m_oldHome = qgetenv("VATICINATORIX_HOME");
        qputenv("VATICINATORIX_HOME", m_home.path().toLocal8Bit());
        DescriptionWriter w;
        for (int n = 0; n < kCardCount; ++n) {
            w.AddSection(QStringLiteral("[CardName%1]").arg(n), QStringLiteral("Карта %1").arg(n));
            w.AddSection(QStringLiteral("[CardTextNormal%1]").arg(n),
                         QStringLiteral("Общее %1").arg(n));
            w.AddSection(QStringLiteral("[CardFileName%1]").arg(n),
                         QStringLiteral("card%1.jpg").arg(n));
        }
        m_generic = WriteFile(Path("Cards/Info.dat"), w.Bytes());
    }
    void TearDown() override
    {
        // Puts the old value back, or removes the variable if it was unset before, so later tests
        // see the environment as it was.
        if (m_oldHome.isNull())
            qunsetenv("VATICINATORIX_HOME");
        else
            qputenv("VATICINATORIX_HOME", m_oldHome);
    }
    QString Path(const QString &relative) const { return m_home.filePath(relative); }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QString m_generic;
};

// An open either returns true, returns false with the damaged-file message, or throws VtxError
// with the bounds text.
enum class End { Opened, Refused, IndexOutOfBounds };

// The outcomes are compared by name, so a failure prints words rather than enum numbers.
const char *EndName(End end)
{
    return end == End::Opened ? "opened" : end == End::Refused ? "refused" : "Index Out Of Bounds";
}

} // namespace

TEST_F(DamagedInputs, DeckFilesOpenOrEndInTheReadersMessage)
{
    // Both pictures carry the bytes of a 16 x 16 JPEG but claim 30000 x 30000 and 5000 x 5000. The
    // cut picture keeps three quarters of a 160 x 240 JPEG, e.g. 750 of 1000 bytes.
    const QByteArray huge = WithFrameSize(SmallJpeg(16, 16), 30000, 30000);
    const QByteArray large = WithFrameSize(SmallJpeg(16, 16), 5000, 5000);
    const QByteArray sound = Container(SoundBlocks());
    const QByteArray whole = SmallJpeg(160, 240);
    const QByteArray cut = whole.left(whole.size() - whole.size() / 4);
    struct Case
    {
        const char *what;
        QByteArray file;
        End end;
        std::function<void(const Deck &)> check;
    };
    const Case cases[] = {
        {"empty file", QByteArray(""), End::Refused, {}},
        {"magic only", Bytes().Entry("Vaticinatorix2!\r\n").data, End::Refused, {}},
        {"block count beyond the range of int",
         [] {
             std::vector<QByteArray> blocks = SoundBlocks();
             PutU32(blocks[kBlockFileHeader], 0, 1); // Kind 1: ArcanaPlusBlanks + 20 blocks
             // Offset 276 holds the block count (arcana plus blanks in FileHeaderBytes). Adding 20
             // to 0x7FFFFFF0 gives 0x80000004, past INT_MAX, and that count must be refused.
             PutU32(blocks[kBlockFileHeader], 276, 0x7FFFFFF0);
             return Container(blocks);
         }(),
         End::Refused,
         {}},
        {"kind 1 with 20 blocks and 78 arcana",
         [] {
             std::vector<QByteArray> blocks = SoundBlocks();
             PutU32(blocks[kBlockFileHeader], 0, 1);
             // With 0 in that field, kind 1 announces exactly 20 blocks, and the file is cut to
             // match.
             PutU32(blocks[kBlockFileHeader], 276, 0);
             blocks.resize(20);
             return Container(blocks);
         }(),
         End::Opened,
         [](const Deck &deck) {
             // Card pictures stand beyond the 20 blocks: every card has the placeholder.
             for (int n = 0; n < kCardCount; ++n)
                 EXPECT_TRUE(IsPlaceholder(deck.Card(n).Info.Picture.Image())) << n;
         }},
        {"file cut inside the card pictures",
         sound.left(sound.size() / 2),
         End::IndexOutOfBounds,
         {}},
        {"card texts longer than their block",
         SoundWith(kBlockCardTexts, Bytes().U32(0xFFFFFF00).Raw("ab").data),
         End::IndexOutOfBounds,
         {}},
        {"name entry longer than its block",
         SoundWith(kBlockNames, Bytes().U32(1000).Raw("x").data),
         End::IndexOutOfBounds,
         {}},
        {"text kind count of 2^31-1",
         [] {
             std::vector<QByteArray> blocks = SoundBlocks();
             // Offset 264 of the text header holds the count of text kinds, set here to 2^31-1.
             // The open still succeeds and still attaches the source to card 0's text.
             PutU32(blocks[kBlockTextHeader], 264, 0x7FFFFFFF);
             return Container(blocks);
         }(),
         End::Opened,
         [](const Deck &deck) { EXPECT_TRUE(deck.Card(0).Info.TextNormal.endsWith("© Книга")); }},
        {"100000 empty group names", SoundWith(kBlockGroupNames, QByteArray(400000, '\0')),
         End::Opened, [](const Deck &deck) { EXPECT_EQ(deck.SuitNames()[0], QString()); }},
        {"text header of one byte",
         SoundWith(kBlockTextHeader, QByteArray(1, '\x01')),
         End::Opened,
         {}},
        {"negative arcana count", SoundWithHeaderInt(272, quint32(-5)), End::Opened,
         [](const Deck &deck) {
             EXPECT_TRUE(IsPlaceholder(deck.Card(0).Info.Picture.Image()));
             EXPECT_EQ(deck.Card(0).Info.Name, "Карта 0");
         }},
        {"blank card announced, none stored", SoundWith(kBlockFirstBlank, QByteArray()),
         End::Opened,
         [](const Deck &deck) {
             // No stored blank: the blank card takes a picture the size of the full back.
             EXPECT_EQ(deck.BlankCard().Picture.size(), deck.FullBack().size());
         }},
        // fuzz: a few hundred bytes whose header claims 30000 x 30000 made the codec
        // allocate 3.6 GB for the back.
        {"back claims 30000 x 30000 in a few hundred bytes", WithPictures(huge), End::Opened,
         [](const Deck &deck) {
             EXPECT_TRUE(IsPlaceholder(deck.FullBack()));
             EXPECT_TRUE(IsPlaceholder(deck.Card(0).Info.Picture.Image()));
         }},
        // fuzz: a back 32000 x 1 made a pile back 8 million pixels wide (3.4 GB).
        {"back of 32000 x 1", WithPictures(WithFrameSize(SmallJpeg(16, 16), 32000, 1)), End::Opened,
         [](const Deck &deck) {
             // The back keeps its stated 32000 x 1, while the pile back is kept at most four times
             // as wide as it is high and at least one pixel high.
             EXPECT_EQ(deck.FullBack().size(), QSize(32000, 1));
             EXPECT_GT(deck.PileBackHeight(), 0);
             EXPECT_LE(deck.PileBackWidth(), 4 * deck.PileBackHeight());
             EXPECT_EQ(deck.ScaledBack().size(), deck.PileBack().size());
         }},
        // fuzz: Qt's own reader, used for the deck file's pictures, allocated 100 MB for a
        // header claiming 5000 x 5000.
        {"card claims 5000 x 5000 in a few hundred bytes", WithPictures(large), End::Opened,
         [](const Deck &deck) { EXPECT_TRUE(IsPlaceholder(deck.Card(0).Info.Picture.Image())); }},
        // The codec shows what arrived of a cut-off picture.
        {"JPEG cut off before its end", WithPictures(cut), End::Opened,
         [](const Deck &deck) { EXPECT_EQ(deck.FullBack().size(), QSize(160, 240)); }},
        {"JPEG start marker and junk",
         WithPictures(QByteArray("\xFF\xD8\xFF") + QByteArray(300, 'x')), End::Opened,
         [](const Deck &deck) {
             EXPECT_TRUE(IsPlaceholder(deck.FullBack()));
             EXPECT_TRUE(IsPlaceholder(deck.Card(0).Info.Picture.Image()));
         }},
    };
    // The huge pictures must be refused by their header before OpenDeck may try them.
    ASSERT_FALSE(JpegSize(huge, nullptr));
    ASSERT_FALSE(JpegSize(large, nullptr));
    // The header check must still pass an ordinary picture, or every case with pictures would end
    // in placeholders.
    ASSERT_TRUE(JpegSize(SmallJpeg(16, 16), nullptr));

    // The counter gives every case a folder of its own, so no file from one case is reopened by
    // the next.
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path =
            WriteFile(Path(QStringLiteral("Cards/Case%1/deck.vxk").arg(i++)), c.file);
        // The sink is created before the deck so that it records the messages of this case's open.
        RecordingSink sink;
        End end = End::Opened;
        {
            Deck deck;
            deck.SetScreenHeight(768);
            try {
                end = deck.OpenDeck(path, true) ? End::Opened : End::Refused;
            } catch (const VtxError &e) {
                EXPECT_EQ(e.Text(), kIndexOutOfBounds);
                end = End::IndexOutOfBounds;
            }
            EXPECT_EQ(EndName(end), EndName(c.end));
            if (end == End::Refused) {
                EXPECT_TRUE(sink.Texts().contains(kDamagedDeck))
                    << sink.Texts().join("|").toStdString();
            }
            // Whatever was damaged, an opened deck must hold a picture for every card and a pile
            // back.
            if (end == End::Opened) {
                for (int n = 0; n < kCardCount; ++n)
                    EXPECT_FALSE(deck.Card(n).Info.Picture.isNull()) << n;
                EXPECT_FALSE(deck.PileBack().isNull());
                if (c.check)
                    c.check(deck);
            }
            deck.SetDeckFileName(QStringLiteral("default.dll"));
        }
        // The peeks of the deck chooser and the registry end the same way.
        try {
            QString name;
            bool turned = false;
            int arcana = 0;
            bool hasBackground = false;
            QImage cover, background;
            DeckContainer::PeekName(path, name, turned);
            DeckContainer::PeekInfo(path, &background, arcana, hasBackground);
            DeckContainer::ReadDescription(path);
            DeckContainer::ReadRightsNotice(path);
            DeckContainer::PeekCover(path, &cover, &background);
        } catch (const VtxError &e) {
            EXPECT_EQ(e.Text(), kIndexOutOfBounds);
        }
        // The picture cache is emptied, so one case's pictures cannot answer for the next.
        CardPicture::ClearCache();
    }
}

// ReadPicture refuses a header claiming 5000 x 5000 in the bytes of a 16 x 16 picture. The same
// block then reads a real picture once it is rewritten.
TEST_F(DamagedInputs, ReadPictureRefusesAPictureItsDataCannotHold)
{
    DeckContainer io;
    io.WritePicture(WithFrameSize(SmallJpeg(16, 16), 5000, 5000), kBlockBack);
    QImage picture;
    EXPECT_FALSE(io.ReadPicture(picture, kBlockBack));
    io.WritePicture(SmallJpeg(16, 16), kBlockBack);
    ASSERT_TRUE(io.ReadPicture(picture, kBlockBack));
    EXPECT_EQ(picture.size(), QSize(16, 16));
}

TEST_F(DamagedInputs, DescriptionFilesOfAFolderDeck)
{
    // One description of 30000 capital letters, enclosed by its tag repeated.
    const QByteArray capitals = ToCp1251("[CardDescription0]\r\n") +
                                ToCp1251(QString(30000, QChar(0x0410))) +
                                ToCp1251("\r\n[CardDescription0]\r\n");
    struct Case
    {
        const char *what;
        QByteArray file;
        std::function<void(const Deck &)> check;
    };
    // As the cases show, a text runs from its tag line to the next line with the same tag. Empty
    // or unreadable texts keep the generic ones from Info.dat.
    const Case cases[] = {
        {"empty file", QByteArray(""),
         [](const Deck &deck) { EXPECT_EQ(deck.Card(0).Info.Name, "Карта 0"); }},
        {"NUL and high bytes", QByteArray(20000, '\0') + QByteArray(20000, '\xFF'),
         [](const Deck &deck) { EXPECT_EQ(deck.DeckName(), QString()); }},
        {"65000 carriage returns", QByteArray(65000, '\r'), {}},
        {"deck name never closed", ToCp1251("[DeckName]\r\nИмя\r\n[CardName0]\r\nX\r\n"),
         [](const Deck &deck) {
             // Without the closing tag the deck name swallows the [CardName0] line and what
             // follows, so card 0 keeps its generic name.
             EXPECT_EQ(deck.DeckName(), "Имя\r\n[CardName0]\r\nX");
             EXPECT_EQ(deck.Card(0).Info.Name, "Карта 0");
         }},
        {"60 KB of capitals in one text", capitals,
         [](const Deck &deck) { EXPECT_TRUE(deck.Card(0).Info.Description.startsWith("\\b А")); }},
        {"one tag line 30000 times", QByteArray("[CardName5]\r\n").repeated(30000),
         [](const Deck &deck) { EXPECT_EQ(deck.Card(5).Info.Name, "Карта 5"); }},
        {"tag lines with a trailing blank are not tags",
         ToCp1251("[DeckName] \r\nИмя\r\n[DeckName] \r\n"),
         [](const Deck &deck) { EXPECT_EQ(deck.DeckName(), QString()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteFile(Path("Cards/Folder/Info.dat"), c.file);
        Deck deck;
        QStringList pictureFiles;
        // Both the folder file and the generic file are read. All 78 picture file names are
        // collected, with the generic ones filling the gaps.
        EXPECT_TRUE(LoadFolderDeckTexts(deck, path, m_generic, &pictureFiles));
        MarkCardHeadings(deck);
        EXPECT_TRUE(deck.HasOwnTexts());
        ASSERT_EQ(pictureFiles.size(), kCardCount);
        EXPECT_EQ(pictureFiles[77], "card77.jpg");
        for (int n = 0; n < kCardCount; ++n)
            EXPECT_FALSE(IsBlank(deck.Card(n).Info.Name)) << n;
        if (c.check)
            c.check(deck);
        // The description built from the same damaged file must still have some content.
        EXPECT_FALSE(FolderDeckDescriptionRtf(path).isEmpty());
    }
}

TEST_F(DamagedInputs, StateFilesGiveANewDeck)
{
    // After the header line each card takes two lines: a number, from 77 down to 0, and FALSE.
    // Read as sound, this puts card 77 first in the pile.
    QByteArray good = "DeckState!\r\n";
    for (int n = 0; n < kCardCount; ++n)
        good += QByteArray::number(77 - n) + "\r\nFALSE\r\n";
    // The same file with bare CR line ends, which must be refused as a whole.
    QByteArray crOnly = good;
    crOnly.replace("\r\n", "\r");
    struct Case
    {
        const char *what;
        QByteArray file; // null: a folder stands where the file should be
    };
    const Case cases[] = {
        {"a megabyte of digits", "DeckState!\r\n" + QByteArray(1 << 20, '7')},
        {"position 2^32", QByteArray(good).replace("\r\n77\r\n", "\r\n4294967296\r\n")},
        {"carriage returns only", crOnly},
        {"a folder instead of the file", QByteArray()},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Path(QStringLiteral("Cards/State%1/DeckState.dat").arg(i++));
        // mkpath makes a folder under the very name the state file should have.
        if (c.file.isNull())
            QDir().mkpath(path);
        else
            WriteFile(path, c.file);
        Deck deck;
        deck.SetDeckFileName(path);
        deck.LoadState();
        // Every damaged case must give a new deck, with the cards in order 0..77 and all of them
        // normal.
        EXPECT_TRUE(deck.IsNewDeck());
        for (int card = 0; card < kCardCount; ++card) {
            EXPECT_EQ(deck.Card(card).Position, card);
            EXPECT_TRUE(deck.Card(card).Info.Normal);
        }
        deck.SetDeckFileName(QStringLiteral("default.dll"));
    }
    // The sound file itself is read.
    WriteFile(Path("Cards/Good/DeckState.dat"), good);
    Deck deck;
    deck.SetDeckFileName(Path("Cards/Good/DeckState.dat"));
    deck.LoadState();
    // The undamaged file is accepted: the deck is not new, and card 77 leads the pile.
    EXPECT_FALSE(deck.IsNewDeck());
    EXPECT_EQ(deck.CardAt(0), 77);
    deck.SetDeckFileName(QStringLiteral("default.dll"));
}
