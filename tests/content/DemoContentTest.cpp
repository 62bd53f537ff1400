// The content the build generated: files, deck folder, deck file and spreads as the
// programs' own readers see them.
#include "DemoContent.h"
#include "CardTexts.h"
#include "ContentSeed.h"
#include "Deck.h"
#include "DeckContainer.h"
#include "DeckTexts.h"
#include "DemoSpreads.h"
#include "DescriptionFile.h"
#include "JpegCodec.h"
#include "PictureHelpers.h"
#include "Spread.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRect>
#include <QTemporaryDir>

using namespace vtxcontent;

namespace {

// Builds a path inside the content folder the build generated, given by VX_CONTENT_DIR, so every
// check reads the content where the build left it.
QString ContentPath(const QString &relative)
{
    return QDir(VX_CONTENT_DIR).filePath(relative);
}

// Reads only the size stored in the JPEG data through JpegSize. A file that cannot be read, or
// data whose size cannot be found, gives an empty QSize, so the caller's size comparison fails for
// that file and the test goes on.
QSize PictureSize(const QString &path)
{
    QByteArray jpeg;
    QSize size;
    if (!vtx::ReadWholeFile(path, jpeg) || !vtx::JpegSize(jpeg, &size))
        return {};
    return size;
}

// Every card picture of both demo decks, and the back and blank pictures, are expected at this one
// size, so the checks compare against it.
const QSize kCardSize(kCardPictureWidth, kCardPictureHeight);

} // namespace

// Checks the generic cards folder. The table background is 1280 x 960. Each card picture named in
// the generic Info.dat, and each fixed extra picture, has the card size.
TEST(DemoContent, GenericFilesAndFolderDeckPictures)
{
    EXPECT_EQ(PictureSize(ContentPath("Cards/BG1.jpg")), QSize(1280, 960));
    vtx::DescriptionFile generic;
    ASSERT_TRUE(generic.Open(ContentPath("Cards/Info.dat")));
    // For card n the section "[CardFileName" n "]" of the generic Info.dat gives the picture's
    // file name under Cards/Demo. An absent section gives an empty name, so the size check fails
    // with n in its message.
    for (int n = 0; n < kCardCount; ++n) {
        const QString name = generic.ReadSection(QStringLiteral("[CardFileName%1]").arg(n));
        EXPECT_EQ(PictureSize(ContentPath("Cards/Demo/" + name)), kCardSize) << n;
    }
    // These pictures are not named in Info.dat, so they are checked by their fixed file names.
    for (const char *name : {"BackL.jpg", "ETC1.jpg", "ETC2.jpg", "Blank2.jpg", "Blank3.jpg"})
        EXPECT_EQ(PictureSize(ContentPath(QStringLiteral("Cards/Demo/") + name)), kCardSize)
            << name;
}

TEST(DemoContent, FolderDeckDescriptionFile)
{
    vtx::DescriptionFile info;
    ASSERT_TRUE(info.Open(ContentPath("Cards/Demo/Info.dat")));
    // The sections are read forwards, in this order.
    EXPECT_EQ(info.ReadSection("[DeckName]"), "Демонстрационная колода");
    // IsTrue interprets the section's text as a flag, so the folder deck allows reversed cards.
    EXPECT_TRUE(vtx::IsTrue(info.ReadSection("[POSSIBLE_TURNED]")));
    EXPECT_FALSE(info.ReadSection("[COPYRIGHT]").isEmpty());
    // All five per-card text kinds are switched off in the folder deck, so it shows the generic
    // texts; the later test of both decks relies on this.
    for (const char *flag : {"[DeckDescription]", "[DeckTextNormal]", "[DeckTextTurned]",
                             "[DeckSense]", "[DeckAddition]"})
        EXPECT_EQ(info.ReadSection(flag), "FALSE") << flag;
    EXPECT_EQ(info.ReadSection("[WANDS]"), "Жезлы");
    EXPECT_EQ(info.ReadSection("[CUPS]"), "Кубки");
    EXPECT_EQ(info.ReadSection("[SWORDS]"), "Мечи");
    EXPECT_EQ(info.ReadSection("[COINS]"), "Денарии");
    // The static reader opens the file again for this one section, so it does not depend on how
    // far info has already read.
    const QString dop =
        vtx::DescriptionFile::ReadSectionOfFile(ContentPath("Cards/Demo/Info.dat"), "[Dop0]");
    // The extra page starts with the deck name centred and in bold as HTML, with CR LF line ends
    // kept.
    EXPECT_TRUE(dop.startsWith("<center><b>Демонстрационная колода</b></center>\r\n"));
}

// Reads the single-file demo deck with the deck file reader and checks its header, its text blocks
// and its pictures by block id.
TEST(DemoContent, DeckFileHasJusticeEightAndItsOwnTexts)
{
    const QString path = ContentPath("Cards/DemoFile/DemoFile.vxk");
    // The sink collects the messages reported while it exists; an empty list after reading means
    // the file read without any warning.
    vtx::RecordingSink sink;
    vtx::DeckContainer io;
    ASSERT_TRUE(io.ReadDeckFile(path));
    EXPECT_TRUE(sink.entries.empty());
    const vtx::DeckFileHeader &header = io.FileHeader();
    EXPECT_EQ(header.Kind(), 0);
    EXPECT_FALSE(header.IsPackage());
    // StrengthIsEight false means this deck keeps Justice as card VIII, unlike the folder deck.
    EXPECT_FALSE(header.StrengthIsEight());
    EXPECT_EQ(header.ArcanaCount(), 78);
    // 78 arcana and 2 blanks fix the ids checked below: cards at 20 to 97, blanks at 99 and 100.
    EXPECT_EQ(header.BlankCount(), 2);
    EXPECT_TRUE(header.HasBackground());
    EXPECT_TRUE(header.HasBoxBack());
    const vtx::DeckTextHeader &text = io.TextHeader();
    EXPECT_TRUE(text.PossibleTurned());
    EXPECT_TRUE(text.HasDescription());
    EXPECT_FALSE(text.HasTextNormal());
    EXPECT_FALSE(text.RightsNotice().isEmpty());

    EXPECT_EQ(io.ReadText(vtx::kBlockDeckName), "Колода в одном файле");
    // The names list is indexed by block id, so card n's name is at 20 + n.
    const QStringList names =
        vtx::DeckContainer::ReadTextList(io.BlockStream(vtx::kBlockNames), io.BlockCount());
    // Card 8 is named Justice and card 11 Strength, as the header's StrengthIsEight false
    // requires.
    EXPECT_EQ(names[20 + 8], "VIII Справедливость");
    EXPECT_EQ(names[20 + 11], "XI Сила");
    EXPECT_EQ(names[20 + 77], "Король Денариев");
    EXPECT_EQ(names[99], "Бланка");
    const auto texts = io.ReadCardTexts();
    // Every card brings its own picture description and no upright text, matching HasDescription
    // true and HasTextNormal false in the text header.
    for (int card = 0; card < kCardCount; ++card) {
        EXPECT_FALSE(texts[vtx::kTextDescription][20 + card].isEmpty()) << card;
        EXPECT_TRUE(texts[vtx::kTextNormal][20 + card].isEmpty()) << card;
    }
    // Card 8's description mentions scales, so the descriptions follow the Justice-at-eight order
    // too.
    EXPECT_TRUE(texts[vtx::kTextDescription][20 + 8].contains("весы"));
    // Entries 1 to 4 of the group names are the four suits in this file's own wording, which
    // differs from the folder deck's; entry 0 is not checked.
    EXPECT_EQ(io.ReadRawList(vtx::kBlockGroupNames).mid(1, 4),
              QStringList({"Посохи", "Чаши", "Мечи", "Монеты"}));
    EXPECT_TRUE(io.ReadRawList(vtx::kBlockSources).value(vtx::kTextDescription).contains("©"));

    // Cover, box back, back, the first card (20), the last card (97) and both blanks (99, 100)
    // must each decode to the card size.
    for (int id :
         {int(vtx::kBlockCover), int(vtx::kBlockBoxBack), int(vtx::kBlockBack), 20, 97, 99, 100}) {
        QImage picture;
        ASSERT_TRUE(io.ReadPicture(picture, id)) << id;
        EXPECT_EQ(picture.size(), kCardSize) << id;
    }
    // There is no extra-arcana block and nothing at id 101, the id after the two blanks.
    EXPECT_TRUE(io.BlockStream(vtx::kBlockExtraArcana).isEmpty());
    EXPECT_TRUE(io.BlockStream(101).isEmpty());
    // The static ReadDescription works from the path alone, without an opened container.
    EXPECT_TRUE(vtx::DeckContainer::ReadDescription(path).contains("Справедливость"));
}

TEST(DemoContent, EverySpreadLoadsWithItsTexts)
{
    // The definitions the content generator wrote from; each spread file must read back to exactly
    // these values.
    const std::vector<SpreadDefinition> definitions = DemoSpreads();
    ASSERT_GE(definitions.size(), 9u);
    EXPECT_EQ(definitions.front().file, "way.vxa");
    for (const SpreadDefinition &def : definitions) {
        SCOPED_TRACE(def.file.toStdString());
        const QString path = ContentPath("Arranging/" + def.file);
        // DetectFormat gives 1 for the older text format and 2 otherwise, as textFormat says.
        EXPECT_EQ(vtx::Spread::DetectFormat(path), def.textFormat ? 1 : 2);
        vtx::RecordingSink sink;
        vtx::Spread spread;
        // A failed load throws; ASSERT stops the checks for this spread only.
        ASSERT_NO_THROW(spread.LoadFromFile(path));
        EXPECT_TRUE(sink.entries.empty());
        EXPECT_EQ(spread.SpreadName, def.name);
        EXPECT_EQ(spread.Author, def.author);
        EXPECT_EQ(spread.SpreadDescription, def.description);
        EXPECT_EQ(spread.Minor, def.minor);
        EXPECT_EQ(spread.PGCount, def.groupCount);
        EXPECT_EQ(spread.PositionCount, int(def.positions.size()));
        for (const SpreadPosition &p : def.positions) {
            // Positions are looked up by column and row; null means no cell at the place the
            // definition gives.
            const vtx::SpreadCell *cell = spread.Cell(p.col, p.row);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->PIndex, p.index);
            EXPECT_EQ(cell->Angle, p.angle);
            EXPECT_EQ(cell->Kind, vtx::SpreadCell::kDescribed);
            // The older format gives position texts a leading tab.
            EXPECT_EQ(cell->PosText, (def.textFormat ? "\t" : "") + p.text);
            // Per-card meanings are stored in Descs, indexed by card number.
            for (const PositionMeaning &m : p.meanings) {
                EXPECT_EQ(cell->Descs[m.card].Normal, m.normal);
                EXPECT_EQ(cell->Descs[m.card].Turned, m.turned);
            }
        }
    }
}

// The demo spreads taken together must show each feature at least once; each flag becomes true
// when any spread has the feature.
TEST(DemoContent, SpreadsCoverWhatTheReadingsNeed)
{
    bool perCard = false, turned45 = false, crossing = false, subfolder = false, older = false,
         majorOnly = false, twoSignificators = false;
    for (const SpreadDefinition &def : DemoSpreads()) {
        int significators = 0;
        for (const SpreadPosition &p : def.positions) {
            perCard = perCard || !p.meanings.empty();
            // An angle that is not a multiple of 90 counts as turned: 45 % 90 = 45, while an angle
            // of 90 counts as crossing instead.
            turned45 = turned45 || p.angle % 90 != 0;
            crossing = crossing || p.angle == 90;
            // Indices above 100 mark significators; the bool adds 1 for each, and a spread with
            // exactly two sets twoSignificators.
            significators += p.index > 100;
        }
        twoSignificators = twoSignificators || significators == 2;
        // A '/' in the file name means the spread lies in a subfolder of Arranging.
        subfolder = subfolder || def.file.contains('/');
        older = older || def.textFormat;
        majorOnly = majorOnly || (def.major && !def.minor);
    }
    EXPECT_TRUE(perCard && turned45 && crossing && subfolder && older && majorOnly &&
                twoSignificators);
}
// Lays out the Celtic cross and checks that of all its positions only the first two overlap.
TEST(DemoContent, CelticCrossOverlapsOnlyAtTheCrossingCard)
{
    vtx::Spread spread;
    spread.LoadFromFile(ContentPath("Arranging/celtic.vxa"));
    spread.ComputeLayout(100, 160, 1200, 800);
    ASSERT_EQ(spread.PositionCount, 10);
    std::vector<QRect> boxes;
    for (int n = 0; n < spread.PositionCount; ++n) {
        vtx::LaidPosition position;
        spread.GetPosition(n, position);
        // The box takes the card's size after rotation, so the crossing card at 90 degrees is
        // wider than tall, which the last check needs.
        const QSize turned =
            vtx::RotatedSize(position.CardWidth, position.CardHeight, position.Angle);
        boxes.emplace_back(QPoint(position.Left, position.Top), turned);
        // Labels are position numbers counted from 1.
        EXPECT_EQ(position.Label, QString::number(n + 1));
    }
    // All 45 pairs are checked; only positions 1 and 2 (indices 0 and 1) may intersect.
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b) {
            const bool crossingPair = a == 0 && b == 1;
            EXPECT_EQ(boxes[a].intersects(boxes[b]), crossingPair) << a + 1 << " and " << b + 1;
        }
    // The crossing card lies across the middle of the first one.
    EXPECT_TRUE(boxes[1].contains(boxes[0].center().x(), boxes[0].center().y()));
    EXPECT_GT(boxes[1].width(), boxes[1].height());
}

// Loads texts for the folder deck and the deck file against the generic Info.dat. Every card must
// get all five text kinds, with Justice and Strength swapped only in the deck file.
TEST(DemoContent, BothDecksGetFullTextsWithJusticeAndStrengthInPlace)
{
    CardTexts generic;
    // generic is indexed by card number in the generic order, where card 8 is Strength.
    ASSERT_TRUE(LoadCardTexts(VX_CONTENT_TEXTS, generic));
    const QString genericPath = ContentPath("Cards/Info.dat");

    Deck folder;
    QStringList pictures;
    // pictures receives each card's picture file name as the folder deck names it.
    ASSERT_TRUE(vtx::LoadFolderDeckTexts(folder, ContentPath("Cards/Demo/Info.dat"), genericPath,
                                         &pictures));
    EXPECT_EQ(folder.DeckName(), "Демонстрационная колода");
    EXPECT_TRUE(folder.PossibleTurned());
    EXPECT_TRUE(folder.HasOwnTexts());

    vtx::DeckContainer io;
    ASSERT_TRUE(io.ReadDeckFile(ContentPath("Cards/DemoFile/DemoFile.vxk")));
    Deck file;
    ASSERT_TRUE(vtx::LoadDeckFileTexts(file, io, genericPath));
    EXPECT_FALSE(file.StrengthIsEight());
    EXPECT_EQ(file.DeckName(), "Колода в одном файле");

    for (int card = 0; card < kCardCount; ++card) {
        SCOPED_TRACE(card);
        // value() gives an empty string past the end, so a short list fails card by card and does
        // not index out of range.
        EXPECT_EQ(pictures.value(card), CardPictureFileName(card));
        for (const Deck *deck : {&folder, &file}) {
            const CardDescription &info = deck->Card(card).Info;
            // The expected title follows the deck's own StrengthIsEight, so the same number gives
            // different names in the two decks.
            EXPECT_EQ(info.Name, CardTitle(card, deck->StrengthIsEight()));
            for (const QString *text : {&info.Description, &info.TextNormal, &info.TextTurned,
                                        &info.Sense, &info.Addition})
                EXPECT_FALSE(text->trimmed().isEmpty());
        }
        // The folder deck shows the generic texts as they stand.
        EXPECT_EQ(folder.Card(card).Info.TextNormal, generic[card].normal);
        // The deck file describes its own pictures, with its source line under them.
        const QString description = file.Card(card).Info.Description;
        // The description starts with the generated face description in the deck file's style and
        // ends with its source line.
        EXPECT_TRUE(description.startsWith(DescribeCardFace(card, FileDeckStyle())));
        EXPECT_TRUE(description.endsWith("© Описание рисунков: Vaticinatorix"));
    }
    // In the deck file 8 is Justice and 11 Strength, in names and generic texts alike.
    EXPECT_EQ(file.Card(8).Info.TextNormal, generic[11].normal);
    // The swap works both ways: deck file card 11 takes the generic texts of card 8.
    EXPECT_EQ(file.Card(11).Info.TextNormal, generic[8].normal);
    EXPECT_EQ(file.Card(8).Info.Addition, generic[11].addition);
    // The folder deck keeps the generic numbering, so its card 8 takes generic card 8's texts.
    EXPECT_EQ(folder.Card(8).Info.Sense, generic[8].sense);
}

// Opens both demo decks from a copy and checks that each opens as a full deck whose only message
// is the new-deck notice.
TEST(DemoContent, BothDecksOpenFullWithOnlyTheNewDeckMessage)
{
    // Opening writes the deck state beside the deck, so a copy is opened.
    QTemporaryDir home;
    ASSERT_TRUE(CopyContent(VX_CONTENT_DIR, home.path(), nullptr));
    // The earlier home setting is kept and put back after the loop, so later tests see it again.
    const QByteArray previousHome = qgetenv("VATICINATORIX_HOME");
    qputenv("VATICINATORIX_HOME", home.path().toUtf8());
    // The folder deck is opened through its DeckState.dat and has Strength as VIII. The deck file
    // opens by its .vxk and has Justice there.
    const struct
    {
        const char *path;
        bool isDeckFile;
        bool strengthIsEight;
    } decks[] = {
        {"Cards/Demo/DeckState.dat", false, true},
        {"Cards/DemoFile/DemoFile.vxk", true, false},
    };
    for (const auto &d : decks) {
        SCOPED_TRACE(d.path);
        vtx::RecordingSink sink;
        Deck deck;
        deck.SetScreenHeight(1024);
        ASSERT_TRUE(deck.OpenDeck(home.filePath(d.path), d.isDeckFile));
        EXPECT_EQ(deck.Kind(), dtFull);
        // A fresh copy has no saved deck state, so the single message is the one telling the user
        // to shuffle the new deck.
        EXPECT_EQ(sink.Texts(), QStringList({"Это новая колода, хорошенько перетасуйте её."}));
        EXPECT_EQ(deck.StrengthIsEight(), d.strengthIsEight);
        EXPECT_EQ(QSize(deck.CardWidth(), deck.CardHeight()), kCardSize);
        for (int card = 0; card < kCardCount; ++card) {
            const CardDescription &info = deck.Card(card).Info;
            EXPECT_EQ(info.Picture.size(), kCardSize) << card;
            for (const QString *text : {&info.Name, &info.Description, &info.TextNormal,
                                        &info.TextTurned, &info.Sense, &info.Addition})
                EXPECT_FALSE(text->trimmed().isEmpty()) << card;
        }
        // Card 8's name follows the deck's own order: Strength for the folder deck, Justice for
        // the deck file.
        EXPECT_EQ(deck.Card(8).Info.Name, d.strengthIsEight ? "VIII Сила" : "VIII Справедливость");
    }
    // Restores the home setting saved before the loop.
    qputenv("VATICINATORIX_HOME", previousHome);
}
