/*
 * Tests of the loaders that fill a Deck's card texts from a folder deck's description file or from
 * a deck container, with a generic description file as the fallback. Each test writes its inputs
 * into a temporary directory. WriteGeneric makes a generic file whose every text names its own
 * section, so an expected value such as "g CardSense8" shows which generic record a card received.
 * WriteDeckFile builds a container from a DeckFileRecipe. The checks then separate texts taken
 * from the deck, texts taken from the generic file, and the kTextNotSupplied placeholder.
 */
#include "DeckTexts.h"
#include "Deck.h"
#include "DeckContainer.h"
#include "DescriptionFile.h"
#include "QStringPrint.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace vtx;

namespace {

// These are the six per-card text kinds written for every card. CardFileName is added separately
// because its value is a file name, not a text.
const char *const kKinds[6] = {"CardName",       "CardDescription", "CardTextNormal",
                               "CardTextTurned", "CardSense",       "CardAddition"};

// A generic file whose every text names its section: "CardSense8" -> "g CardSense8".
QString WriteGeneric(const QTemporaryDir &dir)
{
    DescriptionWriter w;
    // Cards 0..77 each get a full record, so any card a loader falls back on has a generic text.
    for (int n = 0; n < 78; ++n) {
        for (const char *k : kKinds)
            w.AddSection(QStringLiteral("[%1%2]").arg(k).arg(n),
                         QStringLiteral("g %1%2").arg(k).arg(n));
        w.AddSection(QStringLiteral("[CardFileName%1]").arg(n),
                     QStringLiteral("file%1.jpg").arg(n));
    }
    const QString path = dir.filePath("Generic.dat");
    WriteFileAtomic(path, w.Bytes());
    return path;
}

// The defaults give a 78-card file that promises upright and addition texts only; each test
// changes just the fields it needs. The empty second source shows how a blank source line is
// filled in.
struct DeckFileRecipe
{
    int arcana = 78;
    bool strength8 = true;
    bool possibleTurned = true;
    bool hasNormal = true, hasTurned = false, hasDescription = false, hasSense = false,
         hasAddition = true;
    QStringList sources = {"Книга", "", "© Своя строка"};
};

QString WriteDeckFile(const QTemporaryDir &dir, const DeckFileRecipe &recipe)
{
    DeckContainer io;
    io.SetFileHeader(DeckFileHeader::Presets("t", recipe.arcana, 2, recipe.strength8, false));
    DeckTextHeader th;
    th.SetRightsNotice("© Издатель");
    th.SetPossibleTurned(recipe.possibleTurned);
    th.SetHasTextNormal(recipe.hasNormal);
    th.SetHasTextTurned(recipe.hasTurned);
    th.SetHasDescription(recipe.hasDescription);
    th.SetHasSense(recipe.hasSense);
    th.SetHasAddition(recipe.hasAddition);
    io.SetTextHeader(th);
    io.WriteText("Файловая колода", kBlockDeckName);
    io.WriteRawList({"Старшие Арканы", "Палки", "Чаши", "Клинки", "Монеты"}, kBlockGroupNames);
    io.WriteRawList(recipe.sources, kBlockSources);
    // The lists have 102 entries and card texts start at index 20, so names[20] is card 0 and
    // names[28] is card 8, as the checks read them back. The padded name and the blank addition
    // test trimming and blank handling.
    QStringList names(102), normal(102), turned(102), empty(102), addition(102);
    names[20] = "  Дурак ";
    normal[20] = "Прямое 0";
    normal[21] = "Прямое 1";
    turned[21] = "Перевёрнутое 1";
    addition[20] = "  ";
    names[28] = "Справедливость (8)";
    // Description and sense are written as empty lists, so the loader finds no own text for them.
    io.WriteCardTexts(normal, turned, empty, empty, addition);
    // Names are stored as a text list under kBlockNames instead of going through WriteCardTexts.
    io.WritePicture(DeckContainer::WriteTextList(names), kBlockNames);
    const QString path = dir.filePath("deck.vxk");
    io.WriteDeckFile(path);
    return path;
}

} // namespace

TEST(DeckTexts, FolderDeckWithItsOwnDescriptionFile)
{
    QTemporaryDir dir;
    const QString generic = WriteGeneric(dir);
    DescriptionWriter w;
    w.AddSection("[DeckName]", "Папка");
    w.AddFlag("[POSSIBLE_TURNED]", true);
    w.AddSection("[COPYRIGHT]", "© Автор");
    // AddFlag false and AddSection "T" both produce flag sections; the loader reads "T" as true,
    // as DeckTextNormal shows below.
    w.AddFlag("[DeckDescription]", false);
    w.AddSection("[DeckTextNormal]", "T");
    w.AddFlag("[DeckTextTurned]", true);
    // [DeckSense] missing: false, and the sections after it are still read.
    w.AddFlag("[DeckAddition]", true);
    w.AddSection("[WANDS]", "Посохи");
    w.AddSection("[CUPS]", "Чаши");
    w.AddSection("[SWORDS]", "Клинки");
    w.AddSection("[COINS]", "Пентакли");
    w.AddSection("[CardName0]", "Шут");
    w.AddSection("[CardTextNormal0]", "СТАРТ. Начало");
    w.AddSection("[CardName1]", "  ");
    w.AddSection("[CardTextTurned1]", "Обман");
    w.AddSection("[Dop0]", "Описание колоды");
    const QString info = dir.filePath("Info.dat");
    WriteFileAtomic(info, w.Bytes());

    Deck deck;
    // Both flags are set opposite to what a folder load gives, so the checks below prove that the
    // loader sets them.
    deck.SetStrengthIsEight(false);
    deck.SetIsDeckFile(true);
    QStringList files;
    ASSERT_TRUE(LoadFolderDeckTexts(deck, info, generic, &files));
    EXPECT_TRUE(deck.HasOwnTexts());
    EXPECT_FALSE(deck.IsDeckFile());
    EXPECT_TRUE(deck.StrengthIsEight());
    EXPECT_EQ(deck.DeckName(), "Папка");
    EXPECT_TRUE(deck.PossibleTurned());
    EXPECT_EQ(deck.RightsNotice(), "© Автор");
    EXPECT_FALSE(deck.HasDescription());
    EXPECT_TRUE(deck.HasTextNormal());
    EXPECT_TRUE(deck.HasTextTurned());
    EXPECT_FALSE(deck.HasSense());
    EXPECT_TRUE(deck.HasAddition());
    EXPECT_EQ(deck.SuitNames(), (std::array<QString, 4>{"Посохи", "Чаши", "Клинки", "Пентакли"}));
    const CardDescription &fool = deck.Cards()[0].Info;
    EXPECT_EQ(fool.Name, "Шут");
    EXPECT_EQ(fool.TextNormal, "СТАРТ. Начало");
    // Card 0 has no own turned text or sense, so these come from the generic file while its own
    // name and upright text are kept.
    EXPECT_EQ(fool.TextTurned, "g CardTextTurned0");
    EXPECT_EQ(fool.Sense, "g CardSense0");
    const CardDescription &magician = deck.Cards()[1].Info;
    EXPECT_EQ(magician.Name, "g CardName1"); // blank own name
    EXPECT_EQ(magician.TextTurned, "Обман");
    EXPECT_EQ(deck.Cards()[77].Info.Addition, "g CardAddition77");
    // File names come from the generic [CardFileN] sections, one per card.
    ASSERT_EQ(files.size(), 78);
    EXPECT_EQ(files[0], "file0.jpg");
    EXPECT_EQ(files[77], "file77.jpg");

    // The all-capitals leading word of a text becomes an RTF bold heading in title case, split
    // from the rest of the text; names are left unchanged.
    MarkCardHeadings(deck);
    EXPECT_EQ(deck.Cards()[0].Info.TextNormal, "\\b Старт\\b0 . Начало");
    EXPECT_EQ(deck.Cards()[0].Info.Name, "Шут");
}

TEST(DeckTexts, FolderDeckWithoutDescriptionFile)
{
    QTemporaryDir dir;
    const QString generic = WriteGeneric(dir);
    Deck deck;
    // Text left over from an earlier deck must be overwritten, not kept.
    deck.Info(5).TextNormal = "старый текст";
    // The description file does not exist, yet loading succeeds using the generic texts alone.
    ASSERT_TRUE(LoadFolderDeckTexts(deck, dir.filePath("none/Info.dat"), generic));
    EXPECT_FALSE(deck.HasOwnTexts());
    EXPECT_EQ(deck.Cards()[5].Info.TextNormal, "g CardTextNormal5");
    EXPECT_EQ(deck.Cards()[5].Info.Name, "g CardName5");
    // Without a generic file, the load fails.
    EXPECT_FALSE(LoadFolderDeckTexts(deck, {}, dir.filePath("missing.dat")));
}

TEST(DeckTexts, DeckFileTextsSourcesAndPlaceholders)
{
    QTemporaryDir dir;
    const QString generic = WriteGeneric(dir);
    DeckContainer io;
    ASSERT_TRUE(io.ReadDeckFile(WriteDeckFile(dir, {})));
    Deck deck;
    ASSERT_TRUE(LoadDeckFileTexts(deck, io, generic));
    EXPECT_TRUE(deck.IsDeckFile());
    EXPECT_EQ(deck.DeckName(), "Файловая колода");
    EXPECT_EQ(deck.RightsNotice(), "© Издатель");
    EXPECT_EQ(deck.SuitNames(), (std::array<QString, 4>{"Палки", "Чаши", "Клинки", "Монеты"}));
    EXPECT_FALSE(deck.HasOwnTexts()); // upright only, but cards may lie reversed
    // Six source lines are produced: the three written ones with "©" added where it is missing
    // (but not doubled) and the empty one replaced by the rights notice, then three more filled
    // with the rights notice.
    EXPECT_EQ(DeckFileSourceLines(io), QStringList({"© Книга", "© Издатель", "© Своя строка",
                                                    "© Издатель", "© Издатель", "© Издатель"}));
    const QString placeholder = QString::fromUtf8(kTextNotSupplied);
    const CardDescription &fool = deck.Cards()[0].Info;
    EXPECT_EQ(fool.Name, "Дурак");
    // The name lost its padding, and the own upright text gets three line breaks and the first
    // source line appended.
    EXPECT_EQ(fool.TextNormal, "Прямое 0\r\n\r\n\r\n© Книга");
    // Upright meanings promised: every missing kind but the addition shows the placeholder.
    EXPECT_EQ(fool.TextTurned, placeholder);
    EXPECT_EQ(fool.Description, placeholder);
    EXPECT_EQ(fool.Sense, placeholder);
    EXPECT_EQ(fool.Addition, placeholder); // its own flag is set
    const CardDescription &magician = deck.Cards()[1].Info;
    // The turned text carries the second source line, which here is the rights notice that filled
    // the empty source.
    EXPECT_EQ(magician.TextTurned, "Перевёрнутое 1\r\n\r\n\r\n© Издатель");
    EXPECT_EQ(magician.Name, "g CardName1");
    // Card 40 has no upright text in the file, and upright texts are promised, so it shows the
    // placeholder.
    EXPECT_EQ(deck.Cards()[40].Info.TextNormal, placeholder);
}

TEST(DeckTexts, DeckFileWithoutUprightMeaningsTakesGenericTexts)
{
    QTemporaryDir dir;
    const QString generic = WriteGeneric(dir);
    DeckFileRecipe recipe;
    // With no upright meanings promised, missing kinds come from the generic file instead of the
    // placeholder.
    recipe.hasNormal = false;
    recipe.hasAddition = false;
    recipe.possibleTurned = false;
    recipe.strength8 = false;
    DeckContainer io;
    ASSERT_TRUE(io.ReadDeckFile(WriteDeckFile(dir, recipe)));
    Deck deck;
    ASSERT_TRUE(LoadDeckFileTexts(deck, io, generic));
    EXPECT_FALSE(deck.StrengthIsEight());
    const CardDescription &fool = deck.Cards()[0].Info;
    EXPECT_EQ(fool.TextNormal, "Прямое 0\r\n\r\n\r\n© Книга");
    EXPECT_EQ(fool.TextTurned, "g CardTextTurned0");
    EXPECT_EQ(fool.Addition, "g CardAddition0");
    // Card 8 of this deck is Justice: it gets the generic texts of 11, and 11 those of 8.
    EXPECT_EQ(deck.Cards()[8].Info.Name, "Справедливость (8)");
    EXPECT_EQ(deck.Cards()[8].Info.TextNormal, "g CardTextNormal11");
    EXPECT_EQ(deck.Cards()[11].Info.Name, "g CardName8");
    EXPECT_EQ(deck.Cards()[11].Info.Sense, "g CardSense8");
    // Card 9 is outside the 8/11 swap and keeps its own generic record.
    EXPECT_EQ(deck.Cards()[9].Info.Sense, "g CardSense9");
}

TEST(DeckTexts, TwentyTwoArcanaFileLeavesMinorRecordsGeneric)
{
    QTemporaryDir dir;
    const QString generic = WriteGeneric(dir);
    DeckFileRecipe recipe;
    recipe.arcana = 22;
    DeckContainer io;
    ASSERT_TRUE(io.ReadDeckFile(WriteDeckFile(dir, recipe)));
    Deck deck;
    // This minor card's old text must give way to the generic one, since the 22-card file holds no
    // records past card 21.
    deck.Info(30).TextNormal = "от прежней колоды";
    ASSERT_TRUE(LoadDeckFileTexts(deck, io, generic));
    // Card 21 is within the file's 22 cards, so its missing promised upright text shows the
    // placeholder.
    EXPECT_EQ(deck.Cards()[21].Info.TextNormal, QString::fromUtf8(kTextNotSupplied));
    EXPECT_EQ(deck.Cards()[30].Info.TextNormal, "g CardTextNormal30");
    EXPECT_EQ(deck.Cards()[30].Info.Name, "g CardName30");
}
