/*
 * These tests check SpreadRegistry, which records the spread files under the program's Arranging
 * folder in a database. The Arranging table holds each spread's position, group, stored file name
 * and spread name, and the Groups table holds the groups. Each test writes files into a fresh
 * ProgramFolder, builds a registry on it and calls EnsureRegistry before anything else. It then
 * exercises refresh, registration, lookup, group and position calls. Results are read back with
 * Entries and Groups, so expectations compare whole ordered lists. Stored names are upper-case,
 * backslash-separated and relative to Arranging, e.g. "SUB\\B.VXA" for Sub/b.vxa.
 */
#include "SpreadRegistry.h"
#include "Spread.h"
#include "SqlSupport.h"
#include "StorageTestUtil.h"

#include <QSqlQuery>

#include <tuple>

using namespace storagetest;

namespace {

// A spread file in the older text format: the first line and a name section are all the
// registry reads.
QByteArray TextSpread(const QString &name)
{
    // The text goes through vtx::ToCp1251 before it is written, so Cyrillic names are tested in
    // that encoding. The name sits between two identical section markers. A name of only blanks,
    // as passed by NamesComeFromBothFormatsOrTheFileName, makes the registry fall back to the file
    // name.
    return vtx::ToCp1251("RuriZarurarar!\r\n[CountX]\r\n1\r\n[CountX]\r\n[RaskladName]\r\n" + name +
                         "\r\n[RaskladName]\r\n");
}

using Entry = std::tuple<int, QString, QString>; // GROUP_ID, FILE_NAME, ARR_NAME

} // namespace

// The fixture reads the registry's tables straight from its database, so the tests check what is
// stored rather than what the registry's own getters report.
class SpreadRegistryTest : public ProgramFolder
{
protected:
    // The relative path uses forward slashes and may name subfolders. WriteFile creates the
    // missing folders, so "Sub/b.vxa" also creates Arranging/Sub.
    void AddSpread(const QString &relative, const QString &name)
    {
        WriteFile(PathOf("Arranging/" + relative), TextSpread(name));
    }

    std::vector<Entry> Entries(SpreadRegistry &dm)
    {
        std::vector<Entry> entries;
        // Rows are sorted by Pos_N, so the vector follows the registry's order of positions, not
        // the order the rows were inserted in.
        QSqlQuery q = vxdb::Exec(dm.Database(), "Select * from Arranging Order by Pos_N");
        while (q.next())
            entries.emplace_back(q.value("GROUP_ID").toInt(), q.value("FILE_NAME").toString(),
                                 q.value("ARR_NAME").toString());
        return entries;
    }

    QStringList Groups(SpreadRegistry &dm)
    {
        QStringList groups;
        // Each group becomes "ID:GROUP_NAME", e.g. "3:Sub", sorted by ID so new groups appear
        // last.
        QSqlQuery q = vxdb::Exec(dm.Database(), "Select * from Groups Order by ID");
        while (q.next())
            groups << q.value("ID").toString() + ":" + q.value("GROUP_NAME").toString();
        return groups;
    }
};

TEST_F(SpreadRegistryTest, FirstStartGroupsByFolder)
{
    AddSpread("a.vxa", "Расклад А");
    AddSpread("Sub/b.vxa", "Расклад Б");
    AddSpread("D.VXA", "Capitals"); // not found: the scans look for ".vxa"
    // This file lacks the first line that TextSpread writes, and it is absent from the expected
    // entries below: such files are not registered.
    WriteFile(PathOf("Arranging/junk.vxa"), "no spread at all\r\n");
    AddSpread(".hidden/h.vxa", "Hidden");     // hidden folders are not entered
    QDir().mkpath(PathOf("Arranging/Empty")); // a folder without spreads gets no group

    SpreadRegistry dm(Folder());
    dm.EnsureRegistry();
    // On a first start, groups 1 and 2 are created. Spreads in Arranging itself go into group 2,
    // and the folder Sub gets the next ID, 3. The files D.VXA, junk.vxa, the hidden folder and
    // Empty add neither groups nor entries.
    EXPECT_EQ(Groups(dm), QStringList({"1:Новые", "2:Избранное", "3:Sub"}));
    EXPECT_EQ(Entries(dm),
              (std::vector<Entry>{{2, "A.VXA", "Расклад А"}, {3, "SUB\\B.VXA", "Расклад Б"}}));
    // The lookup matches the stored form exactly. The stored upper-case name gives 2, while the
    // same file spelled in its on-disk case gives -1.
    EXPECT_EQ(dm.FindSpreadId("SUB\\B.VXA"), 2);
    EXPECT_EQ(dm.FindSpreadId("Sub\\b.vxa"), -1);

    // The registry exists now: a second call changes nothing.
    AddSpread("Sub/c.vxa", "Расклад В");
    dm.EnsureRegistry();
    // The count stays at 2 although Sub/c.vxa now exists: once the registry exists, EnsureRegistry
    // does not scan again.
    EXPECT_EQ(Entries(dm).size(), 2u);
}

TEST_F(SpreadRegistryTest, LaterStartsAddToNewForgetMissingAndKeepNames)
{
    AddSpread("a.vxa", "A");
    AddSpread("Sub/b.vxa", "B");
    {
        // The first registry is destroyed at the end of this block, before the files change, so
        // the second one starts from an existing registry.
        SpreadRegistry dm(Folder());
        dm.EnsureRegistry();
    }
    AddSpread("Sub/c.vxa", "C");
    AddSpread("Sub/b.vxa", "B renamed");
    QFile::remove(PathOf("Arranging/a.vxa"));

    SpreadRegistry dm(Folder());
    dm.EnsureRegistry();
    dm.RefreshRegistry(false, false);
    // The refresh drops the row of the deleted a.vxa and adds c.vxa to group 1. The row of b.vxa
    // keeps group 3 and its old name "B", although the file now says "B renamed".
    EXPECT_EQ(Entries(dm), (std::vector<Entry>{{3, "SUB\\B.VXA", "B"}, {1, "SUB\\C.VXA", "C"}}));

    // Registering a known file renames it and keeps its group.
    dm.RegisterSpread(PathOf("Arranging/Sub/b.vxa"), 1);
    // Row 0 is b.vxa. The group argument 1 is ignored for a file already registered, since the row
    // stays in group 3.
    EXPECT_EQ(Entries(dm)[0], Entry(3, "SUB\\B.VXA", "B renamed"));

    // Attached from an archive: grouped by folder.
    AddSpread("Sub/Deep/d.vxa", "D");
    dm.RefreshRegistry(false, true);
    EXPECT_EQ(Entries(dm).back(), Entry(4, "SUB\\DEEP\\D.VXA", "D"));
    // The new group for Sub/Deep is named with a backslash and gets ID 4, after groups 1 to 3.
    EXPECT_EQ(Groups(dm).back(), "4:Sub\\Deep");
}

TEST_F(SpreadRegistryTest, NamesComeFromBothFormatsOrTheFileName)
{
    AddSpread("Sub/Noname.vxa", "  ");
    vtx::Spread spread;
    QImage grid;
    // The spread draws into ImMain, so a grid image is attached before SetupGrid.
    spread.ImMain = &grid;
    spread.SetupGrid(2, 2, QSize(800, 600));
    spread.SpreadName = "  Кельтский крест ";
    // The name has blanks around it, and the expected entry shows them trimmed.
    spread.SaveToFile(PathOf("Arranging/chunk.vxa"));
    const QByteArray bytes = spread.SaveToBytes();
    // Only the first half of the saved bytes is written. The expectation shows that the registry
    // then takes the file name "CUT.VXA" as the spread name.
    WriteFile(PathOf("Arranging/cut.vxa"), bytes.left(bytes.size() / 2));

    SpreadRegistry dm(Folder());
    dm.EnsureRegistry();
    // All three files fall back or read correctly as shown. The two root files are in group 2, and
    // Sub's file is in group 3 under its own stored name, because its spread name is blank.
    EXPECT_EQ(Entries(dm), (std::vector<Entry>{{2, "CHUNK.VXA", "Кельтский крест"},
                                               {2, "CUT.VXA", "CUT.VXA"},
                                               {3, "SUB\\NONAME.VXA", "SUB\\NONAME.VXA"}}));
}

TEST_F(SpreadRegistryTest, RefreshReportsProgressOnlyWhenAsked)
{
    SpreadRegistry dm(Folder());
    dm.EnsureRegistry();
    QStringList calls;
    // The three callbacks all append to one list, so the order of show, set and hide calls is
    // checked together.
    dm.OnShowLoadProgress = [&](const QString &caption) { calls << caption; };
    dm.OnSetLoadProgress = [&](int percent) { calls << QString::number(percent); };
    dm.OnHideLoadProgress = [&] { calls << "hide"; };
    dm.RefreshRegistry(false, false);
    // With the first argument false, no callback runs at all.
    EXPECT_TRUE(calls.isEmpty());
    dm.RefreshRegistry(true, false);
    // The percentage 0 is set before the caption is shown. It is followed by five steps of 20 up
    // to 100 and then by hide.
    EXPECT_EQ(calls, QStringList({"0", "Обработка списка раскладов", "20", "40", "60", "80", "100",
                                  "hide"}));
}

TEST_F(SpreadRegistryTest, GroupsAreFoundReusedRenamedAndDeleted)
{
    AddSpread("x.vxa", "X");
    SpreadRegistry dm(Folder());
    dm.EnsureRegistry();
    // An empty group name finds group 2, the group that first-start spreads in Arranging itself
    // are put in.
    EXPECT_EQ(dm.FindGroupId(""), 2);
    EXPECT_EQ(dm.FindGroupId("Таро"), -1);
    const int id = dm.AddGroup("Таро");
    EXPECT_EQ(id, 3);
    // Adding an existing name returns its ID again, here 3, instead of creating a second group.
    EXPECT_EQ(dm.AddGroup("Таро"), 3);
    EXPECT_EQ(dm.FindGroupId("таро"), -1); // group names are compared exactly
    EXPECT_TRUE(dm.GroupIsEmpty(id));
    EXPECT_FALSE(dm.GroupIsEmpty(2));

    dm.MoveSpreadToGroup(dm.FindSpreadId("X.VXA"), id);
    EXPECT_FALSE(dm.GroupIsEmpty(id));
    // After the move, group 2 no longer holds X.VXA, which is what lets DeleteGroup(2) remove it
    // below.
    EXPECT_TRUE(dm.GroupIsEmpty(2));
    dm.RenameGroup(id, "Любимые");
    EXPECT_EQ(dm.FindGroupId("Любимые"), id);
    dm.DeleteGroup(2);
    EXPECT_EQ(Groups(dm), QStringList({"1:Новые", "3:Любимые"}));

    // A folder that does not exist, or lies outside the Arranging folder, has no group.
    EXPECT_EQ(dm.GroupForFile(PathOf("Arranging/Nowhere/x.vxa")), -1);
    WriteFile(PathOf("Outside/x.vxa"), TextSpread("O"));
    EXPECT_EQ(dm.GroupForFile(PathOf("Outside/x.vxa")), -1);
    // A file outside Arranging is not registered: the count stays at the single X.VXA row.
    dm.RegisterSpread(PathOf("Outside/x.vxa"), 1);
    EXPECT_EQ(Entries(dm).size(), 1u);
}

TEST_F(SpreadRegistryTest, SwapLeavesNoRowAtTheTemporaryPlace)
{
    for (const char *name : {"a.vxa", "b.vxa", "c.vxa"})
        AddSpread(name, name);
    SpreadRegistry dm(Folder());
    dm.EnsureRegistry();
    // Positions are counted from 0: swapping 0 and 2 of A, B, C gives C, B, A.
    dm.SwapSpreadPositions(0, 2);
    EXPECT_EQ(std::get<1>(Entries(dm)[0]), "C.VXA");
    EXPECT_EQ(std::get<1>(Entries(dm)[2]), "A.VXA");

    // A failure between the updates undoes the ones before it.
    vxdb::Exec(dm.Database(), "CREATE TRIGGER fail BEFORE UPDATE ON Arranging "
                              "WHEN NEW.POS_N = 0 BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_THROW(dm.SwapSpreadPositions(0, 1), vtx::VtxError);
    // The test treats -10 as the temporary position a row passes through during a swap. After the
    // aborted swap no row is left there, and row 0 still holds C.VXA from the first swap.
    EXPECT_EQ(vxdb::Scalar(dm.Database(), "Select count(*) from Arranging where POS_N=-10").toInt(),
              0);
    EXPECT_EQ(std::get<1>(Entries(dm)[0]), "C.VXA");
}

TEST_F(SpreadRegistryTest, StoredNamesNeverLeadOutsideTheFolder)
{
    AddSpread("a.vxa", "A");
    WriteFile(PathOf("outside.vxa"), TextSpread("Outside"));
    SpreadRegistry dm(Folder());
    dm.EnsureRegistry();
    // One stored name climbs out with ".." and the other is an absolute path. Both point at a real
    // file outside Arranging.
    vxdb::Exec(dm.Database(),
               "Insert into Arranging (POS_N, GROUP_ID, FILE_NAME, ARR_NAME) Values "
               "(-5, 1, '..\\OUTSIDE.VXA', 'Bad'), (-4, 1, :Abs, 'Bad')",
               {{"Abs", PathOf("outside.vxa")}});
    EXPECT_TRUE(dm.PathOfEntry("..\\OUTSIDE.VXA").isEmpty());
    QStringList files;
    // Only a.vxa is listed: rows whose names lead outside Arranging are left out even though their
    // files exist.
    dm.ListRegisteredFiles(files);
    EXPECT_EQ(files, QStringList({PathOf("Arranging/a.vxa")}));
    EXPECT_EQ(dm.FirstSpreadFile(), PathOf("Arranging/a.vxa"));
    dm.RefreshRegistry(false, false);
    // The refresh removes both bad rows, leaving the single row of a.vxa in group 2.
    EXPECT_EQ(Entries(dm), (std::vector<Entry>{{2, "A.VXA", "A"}}));
}

TEST_F(SpreadRegistryTest, FirstSpreadFileTakesTheFirstThatExists)
{
    AddSpread("a.vxa", "A");
    AddSpread("b.vxa", "B");
    // The registry on the empty folder "Other" has no entries, so FirstSpreadFile returns the
    // fallback it is given.
    SpreadRegistry empty(PathOf("Other"));
    empty.EnsureRegistry();
    EXPECT_EQ(empty.FirstSpreadFile("keep"), "keep");
    SpreadRegistry dm(Folder());
    dm.EnsureRegistry();
    EXPECT_EQ(dm.FirstSpreadFile(), PathOf("Arranging/a.vxa"));
    QFile::remove(PathOf("Arranging/a.vxa"));
    // Positions are tried in order. With a.vxa gone, the next registered file that exists is
    // returned.
    EXPECT_EQ(dm.FirstSpreadFile(), PathOf("Arranging/b.vxa"));
    QFile::remove(PathOf("Arranging/b.vxa"));
    // None exists: the last one tried.
    EXPECT_EQ(dm.FirstSpreadFile().toUpper(), PathOf("Arranging/B.VXA").toUpper());
}
