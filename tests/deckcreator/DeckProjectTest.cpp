// The project table and the build checks without a window.
#include "CreatorTestUtil.h"

#include "DeckBuild.h"
#include "DeckContainer.h"
#include "DeckProject.h"

#include "tools/vtx/VtxRun.h"

using namespace creatortest;
using namespace vtx;

namespace {

class Project : public CreatorFolder
{
protected:
    void SetUp() override
    {
        CreatorFolder::SetUp();
        ASSERT_TRUE(m_project.OpenTable());
    }
    DeckProject m_project{m_dir.path()};
};

} // namespace

// ID2Of gives the four special pictures 7, 10, 8 and 9 the letters A to D and gives 11 an empty
// string.
TEST(DeckProjectStatic, ID2NumbersCardsAndLettersTheSpecialPictures)
{
    // Card ids count from 20 and are right-aligned to three characters. So 20 gives "  0", 41
    // gives " 21" and 101 gives " 81".
    const std::pair<int, const char *> cases[] = {{7, "A"},    {10, "B"},   {8, "C"},
                                                  {9, "D"},    {11, ""},    {20, "  0"},
                                                  {41, " 21"}, {98, " 78"}, {101, " 81"}};
    for (const auto &[id, id2] : cases)
        EXPECT_EQ(DeckProject::ID2Of(id), QString::fromLatin1(id2)) << id;
}

// UniqueNameProblem returns an empty string for an accepted name and explanatory text otherwise.
// Cyrillic is accepted but "日本" is not. The rejected cases include path separators, a leading or
// trailing dot, control characters and device names such as CON, com1 and lpt9.txt, regardless of
// letter case or extension.
TEST(DeckProjectStatic, UniqueNamesThatCannotBeFileNamesAreExplained)
{
    for (const char *good : {"OrinetsTarot", "Таро Уэйта", "deck_2-b", "a.b"})
        EXPECT_EQ(UniqueNameProblem(QString::fromUtf8(good)), "") << good;
    for (const char *bad : {"a/b", "a\\b", "..", ".hidden", "x:y", "a*b", "q?", "a|b", "<a>",
                            "quote\"d", "tab\tname", "dot.", "CON", "com1", "lpt9.txt", "日本"})
        EXPECT_NE(UniqueNameProblem(QString::fromUtf8(bad)), "") << bad;
    // U+0416 takes two bytes in UTF-8, so the limit is measured in bytes rather than characters.
    EXPECT_NE(UniqueNameProblem(QString(130, QChar(0x0416))), ""); // 260 bytes in UTF-8
    // 125 of them make 250 bytes and are accepted, so the byte limit lies between 250 and 259.
    EXPECT_EQ(UniqueNameProblem(QString(125, QChar(0x0416))), "");
}

// The preset gives 78 cards and 2 blanks. Rows come back in grid order, not in id order.
TEST_F(Project, NewProjectListsItemsInGridOrderUnderEachFilter)
{
    m_project.StartNew(DeckFileHeader::Presets("P", 78, 2, true, true));
    const std::vector<ProjectRow> pictures = m_project.Rows(RowFilter::Pictures);
    // 4 special pictures, 78 cards and 2 blanks.
    ASSERT_EQ(pictures.size(), 4u + 78 + 2);
    // Cards take ids 20 to 97.
    EXPECT_EQ(pictures.front().ID, 20);
    EXPECT_EQ(pictures[77].ID, 97);
    // After the cards come the blanks 99 and 100, then the special pictures in letter order A to
    // D, which is 7, 10, 8, 9 and not numeric order.
    const int tail[] = {99, 100, 7, 10, 8, 9};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pictures[78 + i].ID, tail[i]);
    EXPECT_EQ(m_project.Rows(RowFilter::Cards).size(), 78u);
    // All holds two more rows than Pictures: 79 against 78 and 3 against 2 in the same sums.
    EXPECT_EQ(m_project.Rows(RowFilter::All).size(), 4u + 79 + 3);
    // A new row is named with the container's own card title.
    EXPECT_EQ(m_project.Row(20).Name, m_project.Container().CardTitle(20));
    // A new project stores the default group names unchanged.
    EXPECT_EQ(m_project.Container().ReadRawList(kBlockGroupNames),
              DeckContainer::DefaultGroupNames());
}

// The rows are numbered for CardNameN as id N+20, so CardName1 is row 21 and CardName80 is row
// 100.
TEST_F(Project, ImportedTextsFollowTheDeckFlagsAndLoseTheirSources)
{
    m_project.StartNew(DeckFileHeader::Presets("P", 78, 2, true, true));
    ProjectRow row = m_project.Row(21);
    // This text is typed before the import, to show that a kind the file does not bring is cleared
    // rather than kept.
    row.Sense = "старый смысл";
    m_project.UpdateRow(row);
    // DescriptionWriter builds an old description file section by section. Its flags decide which
    // text kinds the deck carries after import.
    DescriptionWriter info;
    info.AddSection("[DeckName]", "Колода");
    info.AddFlag("[POSSIBLE_TURNED]", false);
    info.AddSection("[COPYRIGHT]", "Права");
    info.AddFlag("[DeckDescription]", false);
    info.AddFlag("[DeckTextNormal]", true);
    info.AddFlag("[DeckTextTurned]", true);
    info.AddFlag("[DeckSense]", false);
    info.AddFlag("[DeckAddition]", false);
    info.AddSection("[WANDS]", "Посохи");
    info.AddSection("[CUPS]", "Чаши");
    info.AddSection("[SWORDS]", "Клинки");
    info.AddSection("[COINS]", "Монеты");
    info.AddSection("[CardName1]", "Маг");
    // The import trims the whitespace and the "©" source after the meaning, leaving "Прямое
    // значение".
    info.AddSection("[CardTextNormal1]", "Прямое значение  \t© Источник, 1910");
    info.AddSection("[CardTextTurned1]", "Обратное");
    info.AddSection("[CardSense1]", "смысл, которого нет в колоде");
    // The number 80 maps to row 100, the second blank.
    info.AddSection("[CardName80]", "Вторая бланка");
    ASSERT_TRUE(WriteFileAtomic(PathOf("Info.dat"), info.Bytes()));
    ASSERT_TRUE(m_project.ImportOldDescriptions(PathOf("Info.dat")));

    row = m_project.Row(21);
    EXPECT_EQ(row.Name, "Маг");
    EXPECT_EQ(row.TextNormal, "Прямое значение");
    EXPECT_EQ(row.TextTurned, "Обратное");
    EXPECT_EQ(row.Sense, ""); // not brought: emptied, even the text typed before
    EXPECT_EQ(m_project.Row(100).Name, "Вторая бланка");
    // A card with no CardName section keeps its generated title.
    EXPECT_EQ(m_project.Row(22).Name, m_project.Container().CardTitle(22));
    const DeckTextHeader &th = m_project.Container().TextHeader();
    EXPECT_TRUE(th.HasTextNormal());
    EXPECT_FALSE(th.HasSense());
    EXPECT_FALSE(th.PossibleTurned());
    EXPECT_EQ(th.RightsNotice(), "Права");
    // Entries 1 to 4 of the group names take the four suit sections, WANDS to COINS in that order.
    EXPECT_EQ(m_project.Container().ReadRawList(kBlockGroupNames).mid(1, 4),
              QStringList({"Посохи", "Чаши", "Клинки", "Монеты"}));

    // The finished deck carries only the kinds it brings; the package keeps them all.
    row.Sense = "набран после импорта";
    m_project.UpdateRow(row);
    // With true, the row texts, including Sense, are stored into the container even though the
    // header now says Sense is not brought.
    m_project.StoreProjectTexts(true);
    EXPECT_EQ(m_project.Container().ReadCardTexts()[kTextSense][21], "набран после импорта");
    // FinishedDeck drops the kinds the header does not bring and is no longer a package. Normal
    // text and the deck name survive.
    const DeckContainer finished = FinishedDeck(m_project.Container());
    EXPECT_FALSE(finished.FileHeader().IsPackage());
    EXPECT_EQ(finished.ReadCardTexts()[kTextSense][21], "");
    EXPECT_EQ(finished.ReadCardTexts()[kTextNormal][21], "Прямое значение");
    EXPECT_EQ(finished.ReadText(kBlockDeckName), "Колода");
}

// A picture taller than 800 pixels is scaled to height 800, so 1000×1600 becomes 500×800. One that
// fits is stored byte for byte, without re-encoding.
TEST_F(Project, ChosenPicturesAreLimitedToEightHundredPixels)
{
    m_project.StartNew(DeckFileHeader::Presets("P", 78, 2, true, true));
    const QByteArray tall = TestJpeg(1000, 1600, Qt::red);
    const QByteArray fit = TestJpeg(450, 800, Qt::blue);
    ASSERT_TRUE(WriteFileAtomic(PathOf("tall.jpg"), tall));
    ASSERT_TRUE(WriteFileAtomic(PathOf("fit.jpg"), fit));
    ASSERT_TRUE(WriteFileAtomic(PathOf("text.jpg"), "no picture"));
    m_project.ChoosePicture(20, PathOf("tall.jpg"));
    m_project.ChoosePicture(21, PathOf("fit.jpg"));
    QSize size;
    ASSERT_TRUE(JpegSize(*m_project.Container().PictureStream(20), &size));
    EXPECT_EQ(size, QSize(500, 800));
    EXPECT_EQ(*m_project.Container().PictureStream(21), fit);
    // A chosen picture marks its row's OriginalPath with kAddedMark.
    EXPECT_EQ(m_project.Row(20).OriginalPath, QString::fromUtf8(kAddedMark));
    // A file that is not a picture throws VtxError, and the row gets neither a picture nor an
    // OriginalPath.
    EXPECT_THROW(m_project.ChoosePicture(22, PathOf("text.jpg")), VtxError);
    EXPECT_EQ(m_project.Container().PictureStream(22), nullptr);
    EXPECT_EQ(m_project.Row(22).OriginalPath, "");
}

// A PNG under a ".jpg" name and a 1×600 strip: refused or questioned when chosen one by one,
// skipped or named when taken from a folder.
TEST_F(Project, PicturesAreDecodedAndOddProportionsNamedAtImport)
{
    // This preset has 22 cards and no blanks, so ids 20 to 41.
    m_project.StartNew(DeckFileHeader::Presets("P", 22, 0, true, true));
    QImage png(450, 800, QImage::Format_RGB32);
    png.fill(Qt::green);
    // The file holds PNG data under a ".jpg" name. The content, not the extension, is what gets
    // refused.
    ASSERT_TRUE(png.save(PathOf("png.jpg"), "PNG"));
    const QByteArray card = TestJpeg(450, 800, Qt::blue);
    const QByteArray strip = TestJpeg(1, 600, Qt::red);
    ASSERT_TRUE(WriteFileAtomic(PathOf("card.jpg"), card));
    ASSERT_TRUE(WriteFileAtomic(PathOf("strip.jpg"), strip));

    // ChoosePicture returns true when the picture is stored.
    EXPECT_TRUE(m_project.ChoosePicture(20, PathOf("card.jpg")));
    try {
        m_project.ChoosePicture(21, PathOf("png.jpg"));
        ADD_FAILURE() << "a PNG was taken";
    } catch (const VtxError &error) {
        // The error names the refused file.
        EXPECT_TRUE(error.Text().contains("png.jpg")) << error.Text().toStdString();
    }
    EXPECT_EQ(m_project.Container().PictureStream(21), nullptr);
    EXPECT_EQ(m_project.Row(21).OriginalPath, "");

    // The strip is far from the card beside it: taken only on Yes.
    m_sink.answers = {Answer::No, Answer::Yes};
    // Card 20 beside it is 450×800, so the 1×600 strip triggers a question. Answering No returns
    // false and stores nothing.
    EXPECT_FALSE(m_project.ChoosePicture(22, PathOf("strip.jpg")));
    EXPECT_EQ(m_project.Container().PictureStream(22), nullptr);
    ASSERT_EQ(m_sink.entries.size(), 1u);
    EXPECT_EQ(m_sink.entries[0].kind, MessageKind::Question);
    EXPECT_TRUE(m_sink.entries[0].text.contains("strip.jpg"));
    // The question names the file and its size written as width×height.
    EXPECT_TRUE(m_sink.entries[0].text.contains("1×600"));
    // The second call consumes the Yes and stores the strip.
    EXPECT_TRUE(m_project.ChoosePicture(22, PathOf("strip.jpg")));
    EXPECT_EQ(m_project.Row(22).OriginalPath, QString::fromUtf8(kAddedMark));

    // From a folder: the PNG is not taken and named in an error, the strip named in a
    // warning, the good ones taken without a word.
    const QString folder = PathOf("pictures");
    QDir().mkpath(folder);
    // put copies a source file into the folder under the picture file name that id expects.
    const auto put = [&](int id, const QString &source) {
        ASSERT_TRUE(QFile::copy(source, folder + '/' + DeckContainer::PictureFileName(id)));
    };
    // This fills the 22 card ids, 20 to 41, with the good picture.
    for (int id = 20; id < 42; ++id)
        put(id, PathOf("card.jpg"));
    // QFile::copy will not overwrite an existing file, so these two are removed before being
    // replaced.
    QFile::remove(folder + '/' + DeckContainer::PictureFileName(25));
    QFile::remove(folder + '/' + DeckContainer::PictureFileName(26));
    put(25, PathOf("png.jpg"));
    put(26, PathOf("strip.jpg"));
    // Clearing the sink leaves only the folder import's messages to count.
    m_sink.entries.clear();
    // 21 of 22 are taken. The PNG is skipped, while the strip is taken without a question.
    EXPECT_EQ(m_project.ImportOldPictures(folder, RowFilter::Pictures), 21);
    EXPECT_EQ(m_project.Row(25).OriginalPath, "");
    EXPECT_EQ(m_project.Row(26).OriginalPath, QString::fromUtf8(kAddedMark));
    ASSERT_EQ(m_sink.entries.size(), 2u);
    // Refused files come in one Error message and odd proportions in a separate Warning, each
    // naming only its own files.
    EXPECT_EQ(m_sink.entries[0].kind, MessageKind::Error);
    EXPECT_TRUE(m_sink.entries[0].text.contains(DeckContainer::PictureFileName(25)));
    EXPECT_FALSE(m_sink.entries[0].text.contains(DeckContainer::PictureFileName(26)));
    EXPECT_EQ(m_sink.entries[1].kind, MessageKind::Warning);
    EXPECT_TRUE(m_sink.entries[1].text.contains(DeckContainer::PictureFileName(26) + " (1×600)"))
        << m_sink.entries[1].text.toStdString();
    EXPECT_FALSE(m_sink.entries[1].text.contains(DeckContainer::PictureFileName(27)));
}

// PartlyFilledTextKinds lists brought text kinds that are filled for some cards and empty for
// others.
TEST_F(Project, TextKindsFilledForPartOfTheCardsAreCounted)
{
    m_project.StartNew(DeckFileHeader::Presets("P", 22, 0, true, true));
    DeckTextHeader th = m_project.Container().TextHeader();
    th.SetHasTextNormal(true);
    th.SetHasSense(true);
    th.SetHasAddition(true);
    m_project.Container().SetTextHeader(th);
    for (int n = 0; n < 22; ++n) {
        ProjectRow row = m_project.Row(20 + n);
        if (n < 3)
            row.TextNormal = QStringLiteral("Значение %1").arg(n);
        // Sense is filled for all 22 cards and Addition for none, so neither is reported. Only
        // normal text, at 3 filled and 19 empty, gives a line.
        row.Sense = QStringLiteral("Смысл %1").arg(n); // every card: nothing to say
        m_project.UpdateRow(row);
    }
    // Addition is brought but empty for all: the generic texts are simply not replaced.
    m_project.StoreProjectTexts(true);
    EXPECT_EQ(PartlyFilledTextKinds(m_project.Container()),
              QStringList{"«Прямые значения»: заполнено у карт: 3, пусто у карт: 19"});

    // The 79th arcanum has no generic meaning to hide: its missing text is no gap.
    m_project.StartNew(DeckFileHeader::Presets("P", 79, 0, true, true));
    th = m_project.Container().TextHeader();
    th.SetHasTextNormal(true);
    m_project.Container().SetTextHeader(th);
    // Only ids 20 to 97 get text, and id 98, the 79th card, is left empty.
    for (int n = 0; n < 78; ++n) {
        ProjectRow row = m_project.Row(20 + n);
        row.TextNormal = QStringLiteral("Значение %1").arg(n);
        m_project.UpdateRow(row);
    }
    m_project.StoreProjectTexts(true);
    EXPECT_TRUE(PartlyFilledTextKinds(m_project.Container()).isEmpty());
}

TEST_F(Project, BuildProblemsNameEverythingToFix)
{
    // An empty unique name, no deck name and no pictures at all, with 22 cards and 1 blank.
    m_project.StartNew(DeckFileHeader::Presets("", 22, 1, true, true));
    const QString all = BuildProblems(m_project.Container());
    EXPECT_TRUE(all.contains(QString::fromUtf8(kMsgNoUniqueName)));
    EXPECT_TRUE(all.contains(QString::fromUtf8(kMsgNoDeckName)));
    // The named files include BackL.jpg and Blank2.jpg but not Blank3.jpg or the optional
    // ETC1.jpg.
    EXPECT_TRUE(all.contains("Не хватает изображений (24)")) << all.toStdString();
    EXPECT_TRUE(all.contains("BackL.jpg"));
    EXPECT_TRUE(all.contains("Blank2.jpg"));
    EXPECT_FALSE(all.contains("Blank3.jpg"));
    EXPECT_FALSE(all.contains("ETC1.jpg")); // covers and background are optional
    // 26 pictures are taken from the demo folder: 22 cards, 1 blank and 3 more.
    EXPECT_EQ(m_project.ImportOldPictures(DemoDeckFolder(), RowFilter::Pictures), 22 + 1 + 3);
    m_project.Container().WriteText("Колода", kBlockDeckName);
    DeckFileHeader header = m_project.Container().FileHeader();
    header.SetFileName("Ready");
    // The unique name is set through ReplaceFileHeader. The next check shows that the stored
    // picture blocks survive the change.
    m_project.ReplaceFileHeader(header);
    EXPECT_EQ(BuildProblems(m_project.Container()), "");
    EXPECT_NE(m_project.Container().PictureStream(20), nullptr); // blocks kept by the header change
}

// vtx deck build makes the same deck from a folder and from a package, and refuses to
// replace one without --replace.
TEST_F(Project, VtxDeckBuildFromFolderAndPackage)
{
    const QString out = PathOf("out");
    // This builds from a folder of pictures, giving out/FromFolder/FromFolder.vxk beside
    // out/FromFolder.zip.
    VtxResult r = RunVtx({"deck", "build", DemoDeckFolder(), out, "--name", "FromFolder"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    DeckContainer built;
    ASSERT_TRUE(built.ReadDeckFile(out + "/FromFolder/FromFolder.vxk"));
    EXPECT_FALSE(built.FileHeader().IsPackage());
    EXPECT_EQ(built.FileHeader().FileName(), "FromFolder");
    // Picture id 20 is Major00.jpg, stored byte for byte.
    EXPECT_EQ(*built.PictureStream(20), ReadBytes(DemoDeckFolder() + "/Major00.jpg"));
    EXPECT_TRUE(QFileInfo(out + "/FromFolder.zip").isFile());

    // A second build into the same place fails with exit code 1, and its error points to
    // --replace.
    r = RunVtx({"deck", "build", DemoDeckFolder(), out, "--name", "FromFolder"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("--replace")) << r.err.toStdString();
    r = RunVtx({"deck", "build", DemoDeckFolder(), out, "--name", "FromFolder", "--replace"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

    m_project.StartNew(DeckFileHeader::Presets("FromPackage", 78, 2, true, true));
    m_project.ImportOldPictures(DemoDeckFolder(), RowFilter::Pictures);
    m_project.Container().WriteText("Колода", kBlockDeckName);
    // WritePackage writes packages/FromPackage.vxo, which the command then builds from.
    ASSERT_TRUE(m_project.WritePackage(PathOf("packages")));
    r = RunVtx({"deck", "build", PathOf("packages/FromPackage.vxo"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(built.ReadDeckFile(out + "/FromPackage/FromPackage.vxk"));
    // The deck built from the package carries the same block 25 as the project.
    EXPECT_EQ(built.BlockStream(25), m_project.Container().BlockStream(25));

    // Missing pictures: nothing is written and every missing file is named.
    m_project.DeletePicture(25);
    ASSERT_TRUE(m_project.WritePackage(PathOf("packages")));
    r = RunVtx({"deck", "build", PathOf("packages/FromPackage.vxo"), PathOf("out2")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Major05.jpg")) << r.err.toStdString();
    // The command line has no window pages to point at.
    EXPECT_FALSE(r.err.contains("«Изображения»")) << r.err.toStdString();
    // The error names both the missing picture and the package it came from.
    EXPECT_TRUE(r.err.contains("FromPackage.vxo")) << r.err.toStdString();
    // A failed build leaves nothing in the target folder.
    EXPECT_FALSE(QFileInfo::exists(PathOf("out2/FromPackage")));
}
