/*
 * Tests DeckRegistry, the Decks table kept in Cards/Decks.db that lists the decks found below
 * Cards. FolderDeck makes a folder deck from a BackL.jpg and, when given, an Info.dat in cp1251
 * with bracketed sections. DeckFile writes a single-file .vxk deck with a header, a name block and
 * an optional background. Rows reads the table in POS_N order for comparison. The tests cover the
 * first-start scan, damaged files, registering a deck again, position swaps that fail as a whole,
 * the information used to open a deck, names that would leave Cards, and the choice of the first
 * deck folder.
 */
#include "DeckRegistry.h"
#include "DeckContainer.h"
#include "SqlSupport.h"
#include "StorageTestUtil.h"

#include <QSqlQuery>

#include <tuple>

using namespace storagetest;

namespace {

using Row = std::tuple<int, QString, QString, bool>; // POS_N, DIR_NAME, DECK_NAME, turned

} // namespace

class DeckRegistryTest : public ProgramFolder
{
protected:
    // A folder deck: its card back and, when given, a description file.
    void FolderDeck(const QString &folder, const char *info = nullptr)
    {
        // Any content works here; the scan only needs BackL.jpg to exist in the folder.
        WriteFile(PathOf("Cards/" + folder + "/BackL.jpg"), "jpeg");
        if (info)
            WriteFile(PathOf("Cards/" + folder + "/Info.dat"), vtx::ToCp1251(info));
    }

    void DeckFile(const QString &folder, const QString &name, bool possibleTurned,
                  int arcanaCount = 78, bool withBackground = false)
    {
        vtx::DeckContainer io;
        // The arcana count set in the file header is what GetDeckInfo later reports as CardCount,
        // for example 22 for the Small deck.
        io.SetFileHeader(vtx::DeckFileHeader::Presets(folder, arcanaCount, 0, true, false));
        vtx::DeckTextHeader text;
        text.SetPossibleTurned(possibleTurned);
        io.SetTextHeader(text);
        io.WriteText(name, vtx::kBlockDeckName);
        if (withBackground)
            io.WritePicture(QByteArray("\xFF\xD8\xFF\xD9", 4), vtx::kBlockBackground);
        QDir().mkpath(PathOf("Cards/" + folder));
        ASSERT_TRUE(io.WriteDeckFile(PathOf("Cards/" + folder + "/" + folder + ".vxk")));
    }

    std::vector<Row> Rows(DeckRegistry &dm)
    {
        std::vector<Row> rows;
        // POSSIBLE_TURNED is read as bool, so the rows compare directly with the Row literals.
        QSqlQuery q = vxdb::Exec(dm.Database(), "Select * from Decks Order by Pos_N");
        while (q.next())
            rows.emplace_back(q.value("POS_N").toInt(), q.value("DIR_NAME").toString(),
                              q.value("DECK_NAME").toString(), q.value("POSSIBLE_TURNED").toBool());
        return rows;
    }
};

TEST_F(DeckRegistryTest, FirstStartScansEveryFolderBelowCards)
{
    // Decks below Cards are numbered 0 to 3 in folder-name order. Inner, inside Group, is listed
    // under its own name, and a folder deck without Info.dat takes its folder name and turned =
    // true. Empty has no BackL.jpg and .Hidden is hidden, so neither is listed.
    FolderDeck("Tarot", "[DeckName]\r\nТаро\r\n[DeckName]\r\n[POSSIBLE_TURNED]\r\nFALSE\r\n"
                        "[POSSIBLE_TURNED]\r\n");
    FolderDeck("NoTurn", "[DeckName]\r\nNo turn\r\n[DeckName]\r\n[POSSIBLE_TURNED]\r\nf  \r\n"
                         "[POSSIBLE_TURNED]\r\n");
    FolderDeck("Group/Inner"); // below a folder that holds no deck
    DeckFile("FileDeck", "Файловая", false);
    QDir().mkpath(PathOf("Cards/Empty"));
    FolderDeck(".Hidden");

    DeckRegistry dm(Folder());
    dm.EnsureDeckRegistry();
    EXPECT_EQ(Rows(dm), (std::vector<Row>{{0, "FileDeck", "Файловая", false},
                                          {1, "Inner", "Inner", true},
                                          {2, "NoTurn", "No turn", false},
                                          {3, "Tarot", "Таро", true}}));

    // The registry exists now: nothing is scanned again.
    FolderDeck("Later");
    dm.EnsureDeckRegistry();
    EXPECT_EQ(Rows(dm).size(), 4u);
}

TEST_F(DeckRegistryTest, DamagedDeckFileIsListedUnderItsFolderName)
{
    DeckFile("Cut", "Обрезанная", false);
    DeckFile("Whole", "Целая", false);
    FolderDeck("Tarot");
    QFile cut(PathOf("Cards/Cut/Cut.vxk"));
    // The file is cut to 400 bytes, so the deck name can no longer be read from it.
    ASSERT_TRUE(cut.resize(400));

    DeckRegistry dm(Folder());
    dm.EnsureDeckRegistry();
    // The cut deck keeps its place at 0 under its folder name with turned = true. FirstDeckFolder
    // still returns it, because its folder exists.
    EXPECT_EQ(Rows(dm), (std::vector<Row>{{0, "Cut", "Cut", true},
                                          {1, "Tarot", "Tarot", true},
                                          {2, "Whole", "Целая", false}}));
    EXPECT_EQ(dm.FirstDeckFolder(), PathOf("Cards/Cut"));
}

TEST_F(DeckRegistryTest, FirstStartWithoutCardsFolderCreatesAnEmptyRegistry)
{
    DeckRegistry dm(Folder());
    dm.EnsureDeckRegistry();
    // With no Cards folder, the database is still created, with an empty table, and
    // FirstDeckFolder falls back to the literal "NoDeck".
    EXPECT_TRUE(QFileInfo(PathOf("Cards/Decks.db")).isFile());
    EXPECT_TRUE(Rows(dm).empty());
    EXPECT_EQ(dm.FirstDeckFolder(), "NoDeck");
}

TEST_F(DeckRegistryTest, RegisteringTwiceKeepsPlaceAndId)
{
    FolderDeck("A");
    FolderDeck("Таро", "[DeckName]\r\nOld\r\n[DeckName]\r\n");
    DeckRegistry dm(Folder());
    dm.EnsureDeckRegistry();
    // The lookup ignores case for Cyrillic names as well: "таро" and "ТАРО" both find "Таро".
    const int id = dm.FindDeckId("таро");
    ASSERT_NE(id, -1);
    EXPECT_EQ(dm.FindDeckId("ТАРО"), id);

    FolderDeck("Таро", "[DeckName]\r\nNew\r\n[DeckName]\r\n[POSSIBLE_TURNED]\r\nF\r\n"
                       "[POSSIBLE_TURNED]\r\n");
    // Registering the folder again takes the new name and the F flag from Info.dat but keeps the
    // row's id and its position 1.
    dm.RegisterDeckFolder(PathOf("Cards/Таро"));
    EXPECT_EQ(dm.FindDeckId("Таро"), id);
    EXPECT_EQ(Rows(dm), (std::vector<Row>{{0, "A", "A", true}, {1, "Таро", "New", false}}));
}

TEST_F(DeckRegistryTest, SwapExchangesPlacesInOneStep)
{
    for (const char *name : {"D0", "D1", "D2", "D3", "D4", "D5"})
        FolderDeck(name);
    DeckRegistry dm(Folder());
    dm.EnsureDeckRegistry();
    // Only rows 3 and 5 trade places; the rows at 0 to 2 and 4 are unchanged.
    dm.SwapDeckPositions(3, 5);
    auto rows = Rows(dm);
    EXPECT_EQ(std::get<1>(rows[3]), "D5");
    EXPECT_EQ(std::get<1>(rows[5]), "D3");

    // A failure on the second update leaves every row where it was.
    vxdb::Exec(dm.Database(), "CREATE TRIGGER fail BEFORE UPDATE ON Decks "
                              "WHEN NEW.POS_N = 1 BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_THROW(dm.SwapDeckPositions(1, 2), vtx::VtxError);
    EXPECT_EQ(Rows(dm), rows);
    // The undo also leaves no row at POS_N -10.
    EXPECT_EQ(vxdb::Scalar(dm.Database(), "Select count(*) from Decks where POS_N=-10").toInt(), 0);

    // DeleteDeck removes only the registry row; the deck folder stays on disk.
    dm.DeleteDeck(dm.FindDeckId("D0"));
    EXPECT_EQ(dm.FindDeckId("D0"), -1);
    EXPECT_TRUE(QFileInfo::exists(PathOf("Cards/D0/BackL.jpg")));
}

TEST_F(DeckRegistryTest, DeckInfoTellsHowToOpenTheDeck)
{
    FolderDeck("Колода");
    DeckFile("Small", "Small", true, 22, true);
    WriteFile(PathOf("Cards/Broken/Broken.vxk"), QByteArray(64, 'x'));
    DeckRegistry dm(Folder());
    dm.EnsureDeckRegistry();
    // This row is added by hand after the scan, so the unreadable Broken.vxk is registered at
    // position 9.
    vxdb::Exec(dm.Database(), "Insert into Decks (POS_N, DIR_NAME, DECK_NAME) Values (9, "
                              "'Broken', 'Broken')");

    // A state-file path is accepted even when its folder name differs in case, and OpenPath is
    // given back with the stored spelling.
    DeckInfo folder = dm.GetDeckInfo(PathOf("Cards/КОЛОДА/DeckState.dat"));
    EXPECT_FALSE(folder.NotFound);
    EXPECT_EQ(folder.DirName, "Колода");
    EXPECT_FALSE(folder.IsDeckFile);
    EXPECT_EQ(folder.CardCount, 78);
    EXPECT_EQ(folder.OpenPath, PathOf("Cards/Колода/DeckState.dat"));

    // A bare folder name in lower case finds the Small file deck.
    DeckInfo file = dm.GetDeckInfo("small");
    EXPECT_FALSE(file.NotFound);
    EXPECT_TRUE(file.IsDeckFile);
    EXPECT_EQ(file.CardCount, 22);
    EXPECT_TRUE(file.HasBackground);
    EXPECT_EQ(file.OpenPath, PathOf("Cards/Small/Small.vxk"));

    // The unreadable file is reported as not a deck file, yet OpenPath still points at it, and the
    // failure is logged to m_sink.
    DeckInfo broken = dm.GetDeckInfo(PathOf("Cards/Broken"));
    EXPECT_FALSE(broken.NotFound);
    EXPECT_FALSE(broken.IsDeckFile);
    EXPECT_EQ(broken.OpenPath, PathOf("Cards/Broken/Broken.vxk"));
    EXPECT_FALSE(m_sink.entries.empty());

    EXPECT_TRUE(dm.GetDeckInfo(PathOf("Cards/Unknown")).NotFound);
}

TEST_F(DeckRegistryTest, StoredFolderNamesNeverLeadOutsideCards)
{
    FolderDeck("Real");
    QDir().mkpath(PathOf("Outside"));
    DeckRegistry dm(Folder());
    dm.EnsureDeckRegistry();
    // The rows sit at negative positions, so they come before Real in POS_N order. The absolute
    // path is bound through the :Abs parameter.
    vxdb::Exec(dm.Database(),
               "Insert into Decks (POS_N, DIR_NAME, DECK_NAME) Values "
               "(-3, '..', 'x'), (-2, '..\\Outside', 'x'), (-1, :Abs, 'x')",
               {{"Abs", PathOf("Outside")}});
    // Every stored name that leads outside Cards is skipped, so Real is the first deck folder.
    EXPECT_EQ(dm.FirstDeckFolder(), PathOf("Cards/Real"));
    EXPECT_TRUE(dm.GetDeckInfo(PathOf("Outside")).NotFound);
    EXPECT_TRUE(dm.GetDeckInfo("..").NotFound);
}

TEST_F(DeckRegistryTest, FirstDeckFolderSkipsFoldersThatAreGone)
{
    FolderDeck("A");
    FolderDeck("B");
    DeckRegistry dm(Folder());
    dm.EnsureDeckRegistry();
    EXPECT_EQ(dm.FirstDeckFolder(), PathOf("Cards/A"));
    // A row whose folder is gone is skipped in favour of the next one that exists.
    QDir(PathOf("Cards/A")).removeRecursively();
    EXPECT_EQ(dm.FirstDeckFolder(), PathOf("Cards/B"));
    QDir(PathOf("Cards/B")).removeRecursively();
    // When no listed folder exists any more, the result is still a path, here Cards/B, although B
    // is gone too.
    EXPECT_EQ(dm.FirstDeckFolder(), PathOf("Cards/B"));
}
