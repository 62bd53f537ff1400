/*
 * Tests removing a deck into a zip beside its folder, and the rules that keep a removal from
 * changing anything when it cannot finish. The fixture points VATICINATORIX_HOME at the test data
 * folder, because opening a folder deck reads that folder's generic texts, and restores the old
 * value in TearDown. The DemoFolder data holds two decks, Demo and DemoFile. The tests cover a
 * removal followed by attaching the archive again, refusing the open deck, failed archiving that
 * leaves folder and registry unchanged, registry names that point outside Cards,
 * DeleteFolderTree's limits, and how UpdateDeckParams stores a background.
 */
#include "DeckRemoval.h"
#include "ArchiveAttach.h"
#include "Deck.h"
#include "DeckRegistry.h"
#include "LibraryTestUtil.h"
#include "SqlSupport.h"
#include "ZipArchive.h"

#include <unistd.h>

using namespace storagetest;

class DeckRemoval : public DemoFolder
{
protected:
    void SetUp() override
    {
        DemoFolder::SetUp();
        m_home = qgetenv("VATICINATORIX_HOME");
        // Opening a folder deck reads the generic texts of the data folder.
        qputenv("VATICINATORIX_HOME", QFile::encodeName(Folder()));
        m_decks.EnsureDeckRegistry();
    }
    void TearDown() override { qputenv("VATICINATORIX_HOME", m_home); }

    QStringList Decks()
    {
        QStringList names;
        // Each deck becomes "position:folder", so a whole registry compares as one string list.
        for (const DeckRow &row : m_decks.ReadDeckList())
            names << QString("%1:%2").arg(row.PosN).arg(row.DirName);
        return names;
    }

    QString StatePath(const QString &dir) { return PathOf("Cards/" + dir + "/DeckState.dat"); }

    QByteArray m_home;
    DeckRegistry m_decks{Folder()};
};

TEST_F(DeckRemoval, RemovedDeckAttachesAgainAndOpens)
{
    struct Case
    {
        const char *dir;
        const char *other;
    };
    // Both passes share state. Pass one removes Demo (leaving 0:DemoFile) and attaches it back as
    // 1:Demo. Pass two then removes DemoFile (leaving 0:Demo) and ends with 0:Demo and 1:DemoFile.
    // Each removal passes the other deck as the current one, so the removed deck is not in use.
    for (const Case c : {Case{"Demo", "DemoFile"}, Case{"DemoFile", "Demo"}}) {
        SCOPED_TRACE(c.dir);
        // An empty nested folder and a text file in a subfolder check that the archive round trip
        // keeps the whole tree.
        QDir().mkpath(PathOf(QString("Cards/%1/Sub/Deeper").arg(c.dir)));
        WriteFile(PathOf(QString("Cards/%1/Sub/notes.txt").arg(c.dir)), "kept too");
        const auto saved = Snapshot(PathOf(QString("Cards/") + c.dir));
        const int id = m_decks.FindDeckId(c.dir);
        ASSERT_NE(id, -1);
        const QString archive = PathOf(QString("Cards/") + c.dir + ".zip");
        // An archive already at the target name must be replaced, not refused.
        WriteFile(archive, "an older archive");

        const RemoveResult result =
            RemoveDeckToArchive(m_decks, id, PathOf(QString("Cards/%1/%1.vxk").arg(c.other)));
        ASSERT_EQ(result.outcome, RemoveOutcome::Removed) << result.error.toStdString();
        EXPECT_TRUE(result.error.isEmpty());
        EXPECT_EQ(result.archivePath, archive);
        EXPECT_FALSE(QFileInfo::exists(PathOf(QString("Cards/") + c.dir)));
        EXPECT_EQ(m_decks.FindDeckId(c.dir), -1);
        // The deck below moved up into the freed place.
        EXPECT_EQ(Decks(), QStringList({QString("0:") + c.other}));
        // Hidden entries are included, so temporary .vx-* files or folders would be caught.
        EXPECT_TRUE(
            QDir(PathOf("Cards")).entryList({".vx-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());

        std::vector<vtx::ZipEntry> entries;
        ASSERT_TRUE(vtx::ListZipEntries(archive, entries));
        // Every entry lies under "<dir>/", so attaching the archive recreates the same folder
        // name.
        for (const vtx::ZipEntry &e : entries)
            EXPECT_TRUE(e.name.startsWith(QString(c.dir) + "/")) << e.name.toStdString();

        ArchiveAttacher attacher(m_decks, Folder(), AttachMode::Decks);
        QStringList log;
        ASSERT_TRUE(attacher.AttachArchive(archive, log).attached) << log.join('\n').toStdString();
        // The re-attached folder must match the snapshot taken before removal, file by file.
        EXPECT_EQ(Snapshot(PathOf(QString("Cards/") + c.dir)), saved);
        const DeckInfo info = m_decks.GetDeckInfo(c.dir);
        ASSERT_FALSE(info.NotFound);
        Deck deck;
        EXPECT_TRUE(deck.OpenDeck(info.OpenPath, info.IsDeckFile));
        EXPECT_EQ(Decks(), QStringList({QString("0:") + c.other, QString("1:") + c.dir}));
    }
}

TEST_F(DeckRemoval, DeckInUseIsRefused)
{
    const auto before = Snapshot(Folder());
    const int id = m_decks.FindDeckId("Demo");
    // Folder names compare without regard to case.
    for (const QString &current : {StatePath("Demo"), PathOf("cards/DEMO/DeckState.dat")}) {
        const RemoveResult result = RemoveDeckToArchive(m_decks, id, current);
        EXPECT_EQ(result.outcome, RemoveOutcome::InUse);
    }
    EXPECT_TRUE(
        IsDeckInUse(PathOf("Cards/DemoFile/DemoFile.vxk"), m_decks.CardsFolder(), "demofile"));
    // IsDeckInUse matches only the folder of the current path, so DemoFile's file does not make
    // Demo busy.
    EXPECT_FALSE(IsDeckInUse(PathOf("Cards/DemoFile/DemoFile.vxk"), m_decks.CardsFolder(), "Demo"));
    // An empty current path means no deck is open.
    EXPECT_FALSE(IsDeckInUse(QString(), m_decks.CardsFolder(), "Demo"));
    EXPECT_EQ(before, Snapshot(Folder()));
}

TEST_F(DeckRemoval, FailingArchiveKeepsTheDeck)
{
    const int id = m_decks.FindDeckId("Demo");
    const QStringList decks = Decks();

    // The archive cannot replace what stands at its name.
    WriteFile(PathOf("Cards/Demo.zip/inside.txt"), "a folder in the way");
    auto before = Snapshot(Folder());
    RemoveResult result = RemoveDeckToArchive(m_decks, id, StatePath("DemoFile"));
    EXPECT_EQ(result.outcome, RemoveOutcome::Failed);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(before, Snapshot(Folder()));
    EXPECT_EQ(Decks(), decks);
    QDir(PathOf("Cards/Demo.zip")).removeRecursively();

    // A link in the deck folder: its target would not be in the archive.
    WriteFile(Outside("target.txt"), "outside");
    // The older archive is put back as a plain file, so the link alone causes the next failure.
    WriteFile(PathOf("Cards/Demo.zip"), "an older archive");
    ASSERT_TRUE(QFile::link(Outside("target.txt"), PathOf("Cards/Demo/link.txt")));
    before = Snapshot(Folder());
    result = RemoveDeckToArchive(m_decks, id, StatePath("DemoFile"));
    EXPECT_EQ(result.outcome, RemoveOutcome::Failed);
    EXPECT_EQ(before, Snapshot(Folder()));
    EXPECT_EQ(Decks(), decks);
    QFile::remove(PathOf("Cards/Demo/link.txt"));

    // A read-only deck folder (only an ordinary user is stopped by it).
    if (geteuid() != 0) {
        const QString cards = PathOf("Cards");
        const auto permissions = QFile::permissions(cards);
        // Owner read and execute without write stop new entries from being created in Cards and
        // old ones from being deleted there.
        QFile::setPermissions(cards, QFile::ReadOwner | QFile::ExeOwner);
        before = Snapshot(Folder());
        result = RemoveDeckToArchive(m_decks, id, StatePath("DemoFile"));
        // Permissions are restored before the expectations, so a failed check cannot leave Cards
        // unwritable for the folder's cleanup.
        QFile::setPermissions(cards, permissions);
        EXPECT_EQ(result.outcome, RemoveOutcome::Failed);
        EXPECT_EQ(before, Snapshot(Folder()));
        EXPECT_EQ(Decks(), decks);
    }
}

TEST_F(DeckRemoval, UnsafeRegistryNamesRemoveNothing)
{
    WriteFile(Outside("victim/file.txt"), "must stay");
    const QString outsideName = QDir(m_decks.CardsFolder()).relativeFilePath(Outside("victim"));
    QFile::link(Outside("victim"), PathOf("Cards/Linked"));
    // The names are the parent and current folder, an empty name, a name that climbs back out of
    // Demo, a relative path to a folder outside Cards, and a link inside Cards that points
    // outside. All of them go in at POS_N 99, so the loop below can pick them out.
    const QStringList names = {"..", ".", "", "Demo/..", outsideName, "Linked"};
    for (const QString &name : names)
        vxdb::Exec(m_decks.Database(),
                   "Insert into Decks (POS_N, DIR_NAME, DECK_NAME) Values (99, :D, 'x')",
                   {{"D", name}});
    const auto before = Snapshot(Folder());
    const auto outside = Snapshot(Outside());
    for (const DeckRow &row : m_decks.ReadDeckList()) {
        if (row.PosN != 99)
            continue;
        SCOPED_TRACE(row.DirName.toStdString());
        const RemoveResult result = RemoveDeckToArchive(m_decks, row.Id, QString());
        EXPECT_EQ(result.outcome, RemoveOutcome::Failed);
        // ReadDeckRow gives Id -1 for a missing row, so a real id here means the row was kept.
        EXPECT_NE(m_decks.ReadDeckRow(row.Id).Id, -1);
    }
    EXPECT_EQ(before, Snapshot(Folder()));
    EXPECT_EQ(outside, Snapshot(Outside()));
}

TEST_F(DeckRemoval, FolderRemovalStaysInsideCards)
{
    const QString cards = m_decks.CardsFolder();
    WriteFile(Outside("victim/file.txt"), "must stay");
    QFile::link(Outside("victim"), cards + "/Linked");
    const QString outsideName = QDir(cards).relativeFilePath(Outside("victim"));
    const auto outside = Snapshot(Outside());
    // Each name must be refused with an error: empty, current or parent folder, nested paths with
    // either separator, a path leading outside, a link, and a folder that does not exist.
    for (const QString &name :
         {QString(), QString("."), QString(".."), QString("Demo/Sub"), QString("Demo\\Sub"),
          outsideName, QString("Linked"), QString("Missing")}) {
        QString error;
        EXPECT_FALSE(DeleteFolderTree(cards, name, &error)) << name.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(cards + "/Demo/BackL.jpg").isFile());

    // Links inside are removed, never followed; read-only entries go as well.
    QDir().mkpath(cards + "/Gone/Sub");
    WriteFile(cards + "/Gone/Sub/a.txt", "a");
    // A read-only file inside a read-only folder checks that deletion gets past both permissions.
    QFile::setPermissions(cards + "/Gone/Sub/a.txt", QFile::ReadOwner);
    QFile::setPermissions(cards + "/Gone/Sub", QFile::ReadOwner | QFile::ExeOwner);
    // The links point at the outside tree, whose snapshot must stay unchanged after Gone is
    // deleted.
    QFile::link(Outside("victim"), cards + "/Gone/folder-link");
    QFile::link(Outside("victim/file.txt"), cards + "/Gone/file-link");
    QString error;
    EXPECT_TRUE(DeleteFolderTree(cards, "Gone", &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(cards + "/Gone"));
    EXPECT_EQ(outside, Snapshot(Outside()));
}

TEST_F(DeckRemoval, ParametersKeepAnExistingBackgroundOnly)
{
    const int id = m_decks.FindDeckId("Demo");
    // BG1.jpg exists in the data folder, so the path is stored as given.
    m_decks.UpdateDeckParams(id, "Новое имя", false, PathOf("Cards/BG1.jpg"));
    DeckRow row = m_decks.ReadDeckRow(id);
    EXPECT_EQ(row.DeckName, QStringLiteral("Новое имя"));
    EXPECT_FALSE(row.PossibleTurned);
    EXPECT_EQ(row.BgPath, PathOf("Cards/BG1.jpg"));
    // Cards/none.jpg does not exist, so the stored background is cleared instead of kept.
    m_decks.UpdateDeckParams(id, "Demo", true, PathOf("Cards/none.jpg"));
    row = m_decks.ReadDeckRow(id);
    EXPECT_TRUE(row.PossibleTurned);
    EXPECT_TRUE(row.BgPath.isEmpty());
    // An unknown id reads back as a row with Id -1.
    EXPECT_EQ(m_decks.ReadDeckRow(12345).Id, -1);
}
