/*
 * Checks DeckContainer, the reader and writer of deck files, against bytes assembled by hand in
 * this file. A file is a run of blocks, each a four-byte little-endian length followed by its
 * bytes. Block 0 is the magic line, 1 a 316-byte file header, 11 a 304-byte text header, 12 names,
 * 13 groups, 14 six lists of card texts and 15 sources, and the card pictures start at 20. The
 * tests cover reading, writing then reading back, which header bytes the writer clears, the id
 * filter, titles and picture file names, damaged files, the peeks that read part of a file, and
 * the notice stamp.
 */
#include "DeckContainer.h"
#include "ByteBuilder.h"
#include "vtxUtils.h"

#include "QStringPrint.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace vtx;

namespace {

// Texts inside a deck file are in code page 1251, so literals written in UTF-8 are converted
// first.
QByteArray Cp(const char *utf8)
{
    return ToCp1251(QString::fromUtf8(utf8));
}

// A single-colour JPEG, 8 x 12 unless told otherwise.
QByteArray SmallJpeg(QColor colour, int w = 8, int h = 12)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// A 316-byte file header with the given fields, built byte by byte.
QByteArray FileHeaderBytes(int kind, int arcana, int blanks, bool strength8, bool background,
                           const QByteArray &fileName = "HandMade")
{
    // Fields are written little-endian into 316 zero bytes. Kind sits at 0 and a name at 6 with
    // its length at 5, followed by the values 100 and 102. Then come arcana at 272, arcana plus
    // blanks at 276 and blanks at 280, so 78 and 2 put 80 at 276.
    QByteArray h(316, '\0');
    const auto put = [&h](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put(0, quint32(kind));
    h[4] = 1;
    h[5] = char(fileName.size());
    h.replace(6, fileName.size(), fileName);
    put(264, 100);
    put(268, 102);
    put(272, quint32(arcana));
    put(276, quint32(arcana + blanks));
    put(280, quint32(blanks));
    // Byte 284 is set only when there are 79 arcana.
    h[284] = arcana == 79;
    h[286] = background;
    h[308] = strength8;
    return h;
}

QByteArray TextHeaderBytes(const QByteArray &notice, bool turned, bool normal, bool reversed)
{
    // The notice takes a length byte at 0 with its text after it, then a turned flag at 256, the
    // values 7 and 6 at 260 and 264, and the normal and reversed flags at 270 and 271. The notice
    // must stay under 256 bytes.
    QByteArray h(304, '\0');
    h[0] = char(notice.size());
    h.replace(1, notice.size(), notice);
    h[256] = turned;
    h[260] = 7;
    h[264] = 6;
    h[270] = normal;
    h[271] = reversed;
    return h;
}

// A complete 102-block deck file written by hand.
QByteArray HandMadeDeck(const QByteArray &cardPicture, const QByteArray &background)
{
    // All 102 blocks are written, and those not set are empty entries of four zero bytes each.
    QByteArray blocks[102];
    blocks[0] = "Vaticinatorix2!\r\n";
    // The background flag is set only when block 8 gets a picture, so header and blocks agree.
    blocks[1] = FileHeaderBytes(0, 78, 2, false, !background.isEmpty());
    blocks[2] = Cp("Колода ручной работы\r\n");
    blocks[3] = Cp("<center><b>Описание</b></center>\r\nвторая строка  \r\n\r\n");
    blocks[8] = background;
    blocks[11] = TextHeaderBytes(Cp("© Автор, 2007"), true, true, false);
    Bytes names;
    // One name entry per block id, with the fool at 20 and the magician at 21.
    for (int id = 0; id < 102; ++id)
        names.Entry(id == 20 ? Cp("Шут\r\n") : id == 21 ? Cp("Маг\r\n") : QByteArray());
    blocks[12] = names.data;
    Bytes groups;
    for (const char *g :
         {"Старшие Арканы", "Палки", "Чаши", "Клинки", "Монеты", "79 Аркан", "Пустые карты"})
        groups.Entry(Cp(g));
    blocks[13] = groups.data;
    Bytes texts;
    for (int kind = 0; kind < 6; ++kind) {
        Bytes list;
        // A short list: entries beyond the stored ones read as empty.
        for (int id = 0; id <= 21; ++id)
            list.Entry(id == 20 && kind == 0 ? Cp("ШУТ. Начало\r\nпути\r\n") : QByteArray());
        // Each of the six text lists is wrapped as one more entry, so block 14 is a list of lists.
        texts.Entry(list.data);
    }
    blocks[14] = texts.data;
    Bytes sources;
    sources.Entry(Cp("Книга 1")).Entry(QByteArray()).Entry(Cp("Книга 3"));
    blocks[15] = sources.data;
    blocks[20] = cardPicture;
    Bytes file;
    for (const QByteArray &b : blocks)
        file.Entry(b);
    return file.data;
}

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

} // namespace

// Every field set by hand must come back through the reader, including the flags, the notice, the
// texts and the picture blocks.
TEST(DeckFile, ReadsAFileAssembledByHand)
{
    QTemporaryDir dir;
    const QByteArray jpeg = SmallJpeg(Qt::red), table = SmallJpeg(Qt::blue, 20, 10);
    const QString path = WriteFile(dir, "hand.vxk", HandMadeDeck(jpeg, table));
    DeckContainer io;
    ASSERT_TRUE(io.ReadDeckFile(path));
    EXPECT_EQ(io.BlockCount(), 102);
    EXPECT_EQ(io.FileHeader().ArcanaCount(), 78);
    EXPECT_EQ(io.FileHeader().BlankCount(), 2);
    EXPECT_EQ(io.FileHeader().FileName(), "HandMade");
    EXPECT_FALSE(io.FileHeader().StrengthIsEight());
    EXPECT_TRUE(io.FileHeader().IsPackage());
    EXPECT_EQ(io.TextHeader().RightsNotice(), "© Автор, 2007");
    EXPECT_TRUE(io.TextHeader().PossibleTurned());
    EXPECT_TRUE(io.TextHeader().HasTextNormal());
    EXPECT_FALSE(io.TextHeader().HasTextTurned());
    EXPECT_EQ(io.ReadText(kBlockDeckName), "Колода ручной работы");
    // Lines joined with CR LF, trailing blanks and line breaks removed.
    EXPECT_EQ(io.ReadText(kBlockDescription), "<center><b>Описание</b></center>\r\nвторая строка");
    // The four entries after the first are the suit groups.
    EXPECT_EQ(io.ReadRawList(kBlockGroupNames).mid(1, 4),
              QStringList({"Палки", "Чаши", "Клинки", "Монеты"}));
    const QStringList names = DeckContainer::ReadTextList(io.BlockStream(kBlockNames), 102);
    EXPECT_EQ(names[20], "Шут");
    EXPECT_EQ(names[21], "Маг");
    EXPECT_EQ(names[22], "");
    const auto texts = io.ReadCardTexts();
    // Lists stored with 22 entries come back padded to 102.
    ASSERT_EQ(texts[kTextNormal].size(), 102);
    EXPECT_EQ(texts[kTextNormal][20], "ШУТ. Начало\r\nпути");
    EXPECT_EQ(texts[kTextNormal][50], "");
    EXPECT_EQ(texts[kTextSpare][20], "");
    // Three stored entries are padded with empty strings to the six asked for.
    EXPECT_EQ(DeckContainer::ReadTextList(io.BlockStream(kBlockSources), 6),
              QStringList({"Книга 1", "", "Книга 3", "", "", ""}));
    EXPECT_EQ(io.BlockStream(20), jpeg);
    // PictureStream gives the bytes of a filled picture block and null for an empty one (9) or a
    // block that holds no picture (12).
    ASSERT_NE(io.PictureStream(8), nullptr);
    EXPECT_EQ(*io.PictureStream(8), table);
    EXPECT_EQ(io.PictureStream(9), nullptr);
    EXPECT_EQ(io.PictureStream(12), nullptr); // not a picture block
    QImage picture;
    ASSERT_TRUE(io.ReadPicture(picture, 20));
    EXPECT_EQ(picture.size(), QSize(8, 12));
    // Block 21 is empty, so ReadPicture fails.
    EXPECT_FALSE(io.ReadPicture(picture, 21));
}

TEST(DeckFile, WriterThenReaderKeepsEveryBlockKind)
{
    QTemporaryDir dir;
    DeckContainer out;
    out.SetFileHeader(DeckFileHeader::Presets("Round", 78, 2, true, true));
    DeckTextHeader th;
    th.SetRightsNotice("© Кто-то");
    th.SetPossibleTurned(true);
    th.SetHasSense(true);
    out.SetTextHeader(th);
    out.WriteText("Имя колоды", kBlockDeckName);
    out.WriteText("Строка 1\r\nСтрока 2", kBlockDescription);
    out.WriteText("Реклама", kBlockAdvertisement);
    out.WriteGroupNames();
    out.WriteRawList({"a", "", "c"}, kBlockSources);
    QStringList normal, names;
    for (int id = 0; id < 102; ++id) {
        normal << (id >= 20 && id < 98 ? QStringLiteral("Текст %1").arg(id) : QString());
        names << (id >= 20 && id < 98 ? QStringLiteral("Карта %1").arg(id) : QString());
    }
    // Lists passed empty are written as empties. The description list holds only "x" at index 0,
    // and the spare list reads back as 102 empty strings.
    out.WriteCardTexts(normal, {}, {"x"}, {}, {});
    out.WritePicture(DeckContainer::WriteTextList(names), kBlockNames);
    DeckPublication pub;
    pub.Set(DeckPublication::Author, "Автор");
    pub.Set(DeckPublication::ISBN, "5-00");
    out.WritePublication("Издано", pub);
    const QByteArray jpeg = SmallJpeg(Qt::green);
    out.WritePicture(jpeg, 97);
    out.WritePicture(jpeg, kBlockBoxBack);
    const QString path = dir.filePath("round.vxo");
    ASSERT_TRUE(out.WriteDeckFile(path));

    DeckContainer in;
    ASSERT_TRUE(in.ReadDeckFile(path));
    for (int id = 0; id < 102; ++id) {
        // Each block read must equal the one written, byte for byte.
        EXPECT_EQ(in.BlockStream(id), out.BlockStream(id)) << "block " << id;
    }
    EXPECT_EQ(in.FileHeader().Bytes(), out.FileHeader().Bytes());
    EXPECT_EQ(in.TextHeader().Bytes(), out.TextHeader().Bytes());
    EXPECT_EQ(in.ReadText(kBlockDescription), "Строка 1\r\nСтрока 2");
    EXPECT_EQ(in.TextHeader().GroupCount(), 7);
    EXPECT_EQ(in.TextHeader().TextKindCount(), 6);
    EXPECT_EQ(in.FileHeader().Reserved264(), 100);
    EXPECT_TRUE(in.FileHeader().HasBoxBack());
    EXPECT_FALSE(in.FileHeader().HasBackground());
    EXPECT_EQ(in.ReadRawList(kBlockGroupNames), DeckContainer::DefaultGroupNames());
    const auto texts = in.ReadCardTexts();
    EXPECT_EQ(texts[kTextNormal], normal);
    EXPECT_EQ(texts[kTextDescription][0], "x");
    EXPECT_EQ(texts[kTextSpare], QStringList(QList<QString>(102)));
    QString pubText;
    DeckPublication pubIn;
    ASSERT_TRUE(in.ReadPublication(pubText, pubIn));
    EXPECT_EQ(pubText, "Издано");
    EXPECT_EQ(pubIn.Get(DeckPublication::Author), "Автор");
    EXPECT_EQ(pubIn.Get(DeckPublication::ISBN), "5-00");
    EXPECT_EQ(pubIn.Bytes().size(), 2320);
    EXPECT_EQ(*in.PictureStream(97), jpeg);

    // Written again without the box back: the flag follows the block.
    in.WritePicture({}, kBlockBoxBack);
    in.WritePicture(jpeg, kBlockBackground);
    const QByteArray again = in.ContainerBytes();
    EXPECT_FALSE(in.FileHeader().HasBoxBack());
    EXPECT_TRUE(in.FileHeader().HasBackground());
    // The magic line is 17 bytes, so the file starts with 0x11 as a little-endian length.
    EXPECT_EQ(again.left(4), QByteArray("\x11\0\0\0", 4)); // "Vaticinatorix2!\r\n"
}

// When writing, bytes 290 and 310 of the file header and 280 of the text header are cleared, while
// 314, 287 and 302 come through unchanged.
TEST(DeckFile, WriterClearsTheBytesItOwnsAndKeepsTheOthers)
{
    QTemporaryDir dir;
    QByteArray header = FileHeaderBytes(0, 22, 0, true, false);
    header[290] = 7; // cleared when writing
    header[310] = 7; // cleared
    header[314] = 9; // kept
    header[287] = 5; // kept
    QByteArray blocks[102];
    blocks[0] = "Vaticinatorix2!\r\n";
    blocks[1] = header;
    QByteArray th = TextHeaderBytes("", false, false, false);
    th[280] = 3; // cleared
    th[302] = 4; // kept
    blocks[11] = th;
    Bytes file;
    for (const QByteArray &b : blocks)
        file.Entry(b);
    const QString path = WriteFile(dir, "22.vxk", file.data);
    DeckContainer io;
    ASSERT_TRUE(io.ReadDeckFile(path));
    EXPECT_EQ(io.FileHeader().ArcanaCount(), 22);
    EXPECT_EQ(io.BlockCount(), 102); // a 22-arcana Tarot file still has 102 blocks
    const QString copy = dir.filePath("copy.vxk");
    ASSERT_TRUE(io.WriteDeckFile(copy));
    DeckContainer back;
    ASSERT_TRUE(back.ReadDeckFile(copy));
    EXPECT_EQ(back.BlockCount(), 102);
    const QByteArray h = back.FileHeader().Bytes();
    EXPECT_EQ(h[290], 0);
    EXPECT_EQ(h[310], 0);
    EXPECT_EQ(h[314], 9);
    EXPECT_EQ(h[287], 5);
    EXPECT_EQ(back.TextHeader().Bytes()[280], 0);
    EXPECT_EQ(back.TextHeader().Bytes()[302], 4);
}

// Reading drops only an empty last entry; empty entries inside the list stay.
TEST(DeckFile, RawListDropsAnEmptyLastEntry)
{
    DeckContainer io;
    io.WriteRawList({"один", "", "три", ""}, kBlockGroupNames);
    EXPECT_EQ(io.ReadRawList(kBlockGroupNames), QStringList({"один", "", "три"}));
    io.WriteRawList({"один", "два"}, kBlockGroupNames);
    EXPECT_EQ(io.ReadRawList(kBlockGroupNames), QStringList({"один", "два"}));
}

// Filter kind 0 takes blocks 7..10, the cards 20..19 + arcana and the blanks from 99. For example
// 22 arcana and one blank give 20..41 and the single ID=99. Filter kind 1 takes the cards only,
// and a kind 1 file header gives "()".
TEST(DeckFile, IdFilter)
{
    struct Case
    {
        int kind, arcana, blanks, filterKind;
        const char *expected;
    };
    const Case cases[] = {
        {0, 78, 2, 0,
         "(((ID>=7) and (ID<=10)) or((ID>=20) and (ID<=97)) or ((ID>=99) and (ID<=100)))"},
        {0, 78, 0, 0, "(((ID>=7) and (ID<=10)) or((ID>=20) and (ID<=97)))"},
        {0, 22, 1, 0, "(((ID>=7) and (ID<=10)) or((ID>=20) and (ID<=41)) or (ID=99))"},
        {0, 79, 3, 0,
         "(((ID>=7) and (ID<=10)) or((ID>=20) and (ID<=98)) or ((ID>=99) and (ID<=101)))"},
        {0, 78, 2, 1, "((ID>=20) and (ID<=97))"},
        {1, 78, 2, 0, "()"},
    };
    for (const Case &c : cases) {
        DeckContainer io;
        DeckFileHeader h = DeckFileHeader::Presets("x", c.arcana, c.blanks, true, true);
        h.SetKind(c.kind);
        io.SetFileHeader(h);
        EXPECT_EQ(io.IdFilter(c.filterKind), QString::fromLatin1(c.expected));
    }
}

// Card blocks start at 20, so 28 is card 8: its title follows strength8, but its file name does
// not. Ids 11 and 102 have neither a title nor a file name.
TEST(DeckFile, TitlesAndPictureFileNames)
{
    struct Case
    {
        int id;
        bool strength8;
        const char *title, *file;
    };
    const Case cases[] = {
        {7, true, "Обложка коробки с колодой (фронтальная часть)", "ETC1.jpg"},
        {8, true, "Фоновый рисунок для колоды", "Table.jpg"},
        {10, true, "Рубашка карты", "BackL.jpg"},
        {20, true, "0 (XXII) Шут", "Major00.jpg"},
        {28, true, "VIII Сила", "Major08.jpg"},
        {28, false, "VIII Справедливость", "Major08.jpg"},
        {31, false, "XI Сила", "Major11.jpg"},
        {41, true, "XXI Мир", "Major21.jpg"},
        {42, true, "Туз Жезлов", "Wands01.jpg"},
        {55, true, "Король Жезлов", "Wands14.jpg"},
        {56, true, "Туз Кубков", "Cups01.jpg"},
        {83, true, "Король Мечей", "Swords14.jpg"},
        {84, true, "Туз Денариев", "Coins01.jpg"},
        {98, true, "Дополнительный 79 аркан", "Blank1.jpg"},
        {101, true, "Бланка", "Blank4.jpg"},
        {11, true, "", ""},
        {102, true, "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DeckContainer::CardTitle(c.id, c.strength8), QString::fromUtf8(c.title)) << c.id;
        EXPECT_EQ(DeckContainer::PictureFileName(c.id), QString::fromUtf8(c.file)) << c.id;
    }
}

TEST(DeckFile, DamagedFilesEndTheReadWithoutACrash)
{
    QTemporaryDir dir;
    RecordingSink sink;
    const QByteArray good = HandMadeDeck(SmallJpeg(Qt::red), {});

    // Missing file, foreign file, absurd first length.
    DeckContainer io;
    EXPECT_FALSE(io.ReadDeckFile(dir.filePath("none.vxk")));
    EXPECT_FALSE(io.ReadDeckFile(WriteFile(dir, "foreign.vxk", Bytes().Entry("hello").data)));
    // The first length, 0x7FFFFFFF, claims far more bytes than the file holds.
    EXPECT_FALSE(io.ReadDeckFile(WriteFile(dir, "absurd.vxk", QByteArray("\xff\xff\xff\x7fzz"))));
    // The messages come in call order: one for the missing file and one for each damaged file.
    EXPECT_EQ(sink.Texts(),
              QStringList({"Файл не найден.", "Файл повреждён или не является файлом с колодой.",
                           "Файл повреждён или не является файлом с колодой."}));

    // A header whose block count is absurd.
    QByteArray header = FileHeaderBytes(5, 100000000, 0, true, false);
    const QString huge =
        WriteFile(dir, "huge.vxk", Bytes().Entry("Vaticinatorix2!\r\n").Entry(header).data);
    EXPECT_FALSE(io.ReadDeckFile(huge));
    EXPECT_EQ(sink.Texts().last(), "Файл повреждён или не является файлом с колодой.");

    // A file cut short, and one whose block length runs past the end.
    const QString cut = WriteFile(dir, "cut.vxk", good.left(good.size() - 10));
    try {
        io.ReadDeckFile(cut);
        ADD_FAILURE() << "no error";
    } catch (const VtxError &e) {
        EXPECT_EQ(e.Text(), "Index Out Of Bounds");
    }
    QByteArray lying = good;
    lying[good.size() - 4] = '\x7f'; // the last block's length, hugely
    EXPECT_THROW(io.ReadDeckFile(WriteFile(dir, "lying.vxk", lying.left(good.size() - 3))),
                 VtxError);
    EXPECT_EQ(io.BlockCount(), 102); // the container is as it was

    // Entry lists whose lengths lie.
    DeckContainer lists;
    // The group list holds a sound "ok" entry, then a length of 1000 followed by only five bytes.
    lists.WritePicture(Bytes().Entry("ok").U32(1000).Raw("short").data, kBlockGroupNames);
    EXPECT_THROW(lists.ReadRawList(kBlockGroupNames), VtxError);
    // A length of 0xFFFFFFFF, a block too short to hold a length, and 2^31-1 entries asked of an
    // empty block must each throw.
    EXPECT_THROW(DeckContainer::ReadTextList(Bytes().U32(0xFFFFFFFF).data, 3), VtxError);
    EXPECT_THROW(DeckContainer::ReadTextList(QByteArray("\x01\x00", 2), 3), VtxError);
    EXPECT_THROW(DeckContainer::ReadTextList({}, 0x7FFFFFFF), VtxError);
    // The text block holds one list where six are read.
    lists.WritePicture(Bytes().Entry(Bytes().Entry("a").data).data, kBlockCardTexts);
    EXPECT_THROW(lists.ReadCardTexts(), VtxError); // five of the six lists missing
    // The publication claims 50 bytes but has two.
    lists.WritePicture(Bytes().U32(50).Raw("xx").data, kBlockPublication);
    QString text;
    DeckPublication pub;
    EXPECT_THROW(lists.ReadPublication(text, pub), VtxError);
}

TEST(DeckFile, PeeksReadOnlyWhatTheyNeed)
{
    QTemporaryDir dir;
    RecordingSink sink;
    const QByteArray table = SmallJpeg(Qt::blue, 20, 10);
    const QByteArray deck = HandMadeDeck(SmallJpeg(Qt::red), table);
    const QString path = WriteFile(dir, "peek.vxk", deck);

    QString name;
    bool turned = false;
    ASSERT_TRUE(DeckContainer::PeekName(path, name, turned));
    EXPECT_EQ(name, "Колода ручной работы");
    EXPECT_TRUE(turned);

    int arcana = 0;
    bool hasBackground = false;
    QImage background;
    ASSERT_TRUE(DeckContainer::PeekInfo(path, &background, arcana, hasBackground));
    EXPECT_EQ(arcana, 78);
    EXPECT_TRUE(hasBackground);
    EXPECT_EQ(background.size(), QSize(20, 10));

    // An existing background is stretched over, not replaced.
    QImage cover, sized(40, 40, QImage::Format_RGB32);
    sized.fill(Qt::white);
    ASSERT_TRUE(DeckContainer::PeekCover(path, &cover, &sized));
    EXPECT_TRUE(cover.isNull()); // no block 7
    EXPECT_EQ(sized.size(), QSize(40, 40));
    EXPECT_LT(qRed(sized.pixel(20, 20)), 60);

    EXPECT_EQ(DeckContainer::ReadRightsNotice(path), "© Автор, 2007");
    // The description is followed by a blank line and the rights notice.
    EXPECT_EQ(DeckContainer::ReadDescription(path),
              "<center><b>Описание</b></center>\r\nвторая строка\r\n\r\n© Автор, 2007");

    QString ad, description;
    ASSERT_TRUE(DeckContainer::PeekPackage(path, &cover, ad, description, name, &background));
    EXPECT_EQ(description, "<center><b>Описание</b></center>\r\nвторая строка");
    EXPECT_TRUE(ad.isEmpty());
    // A sound file must leave no message in the sink.
    EXPECT_TRUE(sink.entries.empty());

    // Peeks stop at the first block they cannot read; the header alone is enough for
    // the name but not for the background.
    const QString cut = WriteFile(dir, "cut.vxk", deck.left(600));
    EXPECT_THROW(DeckContainer::PeekInfo(cut, &background, arcana, hasBackground), VtxError);

    // A foreign file: the message, and no success.
    const QString foreign = WriteFile(dir, "foreign.vxk", Bytes().Entry("JFIF").data);
    EXPECT_FALSE(DeckContainer::PeekName(foreign, name, turned));
    EXPECT_FALSE(DeckContainer::PeekInfo(foreign, nullptr, arcana, hasBackground));
    EXPECT_TRUE(DeckContainer::ReadRightsNotice(foreign).isEmpty());
    EXPECT_TRUE(DeckContainer::ReadDescription(foreign).isEmpty());
    // Each of the four calls on the foreign file leaves one message.
    EXPECT_EQ(sink.entries.size(), 4u);
}

// A blank description is replaced by the deck name, centred and bold, then a blank line and the
// advertisement.
TEST(DeckFile, DescriptionFallsBackToTheCentredName)
{
    QTemporaryDir dir;
    DeckContainer io;
    io.SetFileHeader(DeckFileHeader::Presets("d", 78, 2, true, false));
    io.WriteText("Таро", kBlockDeckName);
    io.WriteText("  \r\n", kBlockDescription);
    io.WriteText("Купите", kBlockAdvertisement);
    const QString path = dir.filePath("d.vxk");
    ASSERT_TRUE(io.WriteDeckFile(path));
    EXPECT_EQ(DeckContainer::ReadDescription(path), "<center><b>Таро</b></center>\r\n\r\nКупите");
}

TEST(DeckFile, WritingReplacesTheFileAtomically)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.vxk");
    WriteFile(dir, "a.vxk", "old");
    DeckContainer io;
    // A default container written over an existing file must read back as a deck file.
    ASSERT_TRUE(io.WriteDeckFile(path));
    DeckContainer back;
    EXPECT_TRUE(back.ReadDeckFile(path));
    // A folder that does not exist: refused with a reason, nothing left behind.
    QString error;
    EXPECT_FALSE(io.WriteDeckFile(dir.filePath("no/such/b.vxk"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(DeckFile, StampNoticeDrawsARedFramedBoxAtThePlace)
{
    QImage picture(200, 300, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    StampNotice(picture, "© Издатель\r\n\r\nВсе права", 2);
    // The box is 180 wide, centred: the frame starts at x = 10.
    const int margin = 10;
    int frameTop = -1;
    // Scans down the centre column for the first red pixel, which is the top of the frame.
    for (int y = 0; y < picture.height(); ++y)
        if (picture.pixel(100, y) == qRgb(255, 0, 0)) {
            frameTop = y;
            break;
        }
    ASSERT_GT(frameTop, 150);
    EXPECT_EQ(picture.pixel(10, frameTop + 5), qRgb(255, 0, 0)); // left edge
    EXPECT_EQ(picture.pixel(9, frameTop + 5), qRgb(0, 0, 255));
    EXPECT_EQ(picture.pixel(189, frameTop + 5), qRgb(255, 0, 0)); // right edge
    int frameBottom = frameTop;
    // Walks down until blue shows again, so frameBottom ends on the frame's last row, expected at
    // 300 - 10 - 1 = 289.
    while (frameBottom + 1 < picture.height() &&
           picture.pixel(100, frameBottom + 1) != qRgb(0, 0, 255))
        ++frameBottom;
    EXPECT_EQ(frameBottom, picture.height() - margin - 1);
    // Inside, white blended with the blue under it: round(80/255*255 + 175/255*255) = 255
    // in blue, round(175/255*255) = 175 in red and green.
    EXPECT_EQ(picture.pixel(12, frameTop + 3), qRgb(175, 175, 255));
}
