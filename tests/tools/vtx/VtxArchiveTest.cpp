// vtx deck attach, vtx deck remove, vtx spread attach.
#include "DeckRegistry.h"
#include "SpreadRegistry.h"
#include "SqlSupport.h"
#include "VtxRun.h"
#include "readings/data/FolderSnapshot.h"
#include "shared/deck/QStringPrint.h"
#include "shared/deck/ZipTestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

class VtxArchive : public SeededVtxHome
{
protected:
    // LastDeck lives in the user's settings, outside the temporary home, so it is cleared after
    // each test.
    void TearDown() override
    {
        SeededVtxHome::TearDown();
        SetLastDeck(QString());
    }

    static void SetLastDeck(const QString &path)
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "NoxGroup",
                           "Vaticinatorix");
        settings.setValue("Params/LastDeck", path);
        settings.sync();
    }

    // Gives empty bytes when the file cannot be opened.
    static QByteArray Bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // True only when the file opened and every byte was written.
    static bool Put(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }
    static void Exec(const QString &database, const QString &sql)
    {
        const QString name = vxdb::OpenConnection("Test", database);
        vxdb::Exec(QSqlDatabase::database(name), sql);
        vxdb::CloseConnection(name);
    }
};

} // namespace

TEST_F(VtxArchive, RemovedDeckAttachesAgain)
{
    // With this deck stored as the last one used, remove refuses it and leaves its file in place.
    SetLastDeck(Home("Cards/DemoFile/DemoFile.vxk"));
    const VtxResult inUse = RunVtx({"deck", "remove", "demofile"});
    EXPECT_EQ(inUse.exitCode, 1);
    EXPECT_TRUE(inUse.err.contains("in use")) << inUse.err.toStdString();
    EXPECT_TRUE(QFileInfo(Home("Cards/DemoFile/DemoFile.vxk")).isFile());

    // Remove packs the deck folder into Cards/Demo.zip, deletes the folder and unregisters the
    // deck.
    const VtxResult removed = RunVtx({"deck", "remove", "Demo"});
    ASSERT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_TRUE(removed.out.contains("Demo.zip")) << removed.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Home("Cards/Demo")));
    ASSERT_TRUE(QFileInfo(Home("Cards/Demo.zip")).isFile());
    EXPECT_EQ(RunVtx({"deck", "remove", "Demo"}).exitCode, 1) << "no longer registered";

    // Attaching the archive made by remove brings the folder back.
    const VtxResult attached = RunVtx({"deck", "attach", Home("Cards/Demo.zip")});
    EXPECT_EQ(attached.exitCode, 0) << attached.out.toStdString() << attached.err.toStdString();
    EXPECT_TRUE(attached.out.contains("Колода из файла Demo.zip подключена успешно."))
        << attached.out.toStdString();
    EXPECT_TRUE(QFileInfo(Home("Cards/Demo/BackL.jpg")).isFile());
    EXPECT_EQ(RunVtx({"deck", "remove"}).exitCode, 2);
    EXPECT_EQ(RunVtx({"deck", "attach"}).exitCode, 2);
}

TEST_F(VtxArchive, BadArchivesChangeNothing)
{
    const QString evil = m_outside.filePath("evil.zip");
    // One entry's path climbs out of the folder it would be unpacked into.
    ASSERT_TRUE(ziptest::MakeZip(evil, {{"Evil/BackL.jpg", "jpeg"}, {"../../escaped", "x"}}));
    const QString spread = m_outside.filePath("spread.zip");
    QFile three(Home("Arranging/three.vxa"));
    ASSERT_TRUE(three.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ziptest::MakeZip(spread, {{"Mine/mine.vxa", three.readAll()}}));

    // Both archives go to one attach: each failure is reported on its own line of stdout, and the
    // exit code is 1.
    const VtxResult deck = RunVtx({"deck", "attach", evil, spread});
    EXPECT_EQ(deck.exitCode, 1);
    EXPECT_TRUE(deck.out.contains("Ошибка. Файл evil.zip не подключен.")) << deck.out.toStdString();
    EXPECT_TRUE(deck.out.contains("Ошибка. В файле spread.zip колода не найдена."));
    EXPECT_FALSE(QFileInfo::exists(Home("Cards/Evil")));
    EXPECT_FALSE(QFileInfo::exists(Home("Cards/Mine")));

    // The archive that holds no deck is a valid spread archive.
    const VtxResult spreads = RunVtx({"spread", "attach", spread});
    EXPECT_EQ(spreads.exitCode, 0) << spreads.out.toStdString() << spreads.err.toStdString();
    EXPECT_TRUE(QFileInfo(Home("Arranging/Mine/mine.vxa")).isFile());
    EXPECT_EQ(RunVtx({"spread", "attach"}).exitCode, 2);
}

// A command whose registry step fails leaves the data folder byte for byte as it was: no
// archive of the deck, no spread files.
TEST_F(VtxArchive, FailedRegistryStepChangesNothing)
{
    const QString spreadZip = m_outside.filePath("spread.zip");
    ASSERT_TRUE(
        ziptest::MakeZip(spreadZip, {{"Mine/mine.vxa", Bytes(Home("Arranging/three.vxa"))}}));
    {
        // Both registries are created first, so that every case has a database file to damage.
        DeckRegistry decks(m_home.path());
        decks.EnsureDeckRegistry();
        SpreadRegistry spreads(m_home.path());
        spreads.EnsureRegistry();
    }
    // An older archive of the deck's name must survive too.
    ASSERT_TRUE(Put(Home("Cards/Demo.zip"), "older archive"));
    const QString decksDb = Home("Cards/Decks.db");
    const QString spreadsDb = Home("Arranging/Arranging.db");
    const bool root = geteuid() == 0; // permissions do not stop root

    struct Case
    {
        const char *name;
        QString database;
        std::function<void()> damage;
        QStringList args;
        // Read-only cases are skipped as root.
        bool needsNonRoot = false;
        bool locked = false; // another program holds the database while vtx runs
    };
    const Case cases[] = {
        {"deck remove, column missing",
         decksDb,
         [&] { Exec(decksDb, "ALTER TABLE Decks DROP COLUMN POS_N"); },
         {"deck", "remove", "Demo"}},
        {"deck remove, read-only",
         decksDb,
         [&] { QFile::setPermissions(decksDb, QFile::ReadOwner | QFile::ReadUser); },
         {"deck", "remove", "Demo"},
         true},
        {"spread attach, damaged",
         spreadsDb,
         [&] { ASSERT_TRUE(Put(spreadsDb, QByteArray(4096, 'x'))); },
         {"spread", "attach", spreadZip}},
        {"spread attach, column missing",
         spreadsDb,
         [&] { Exec(spreadsDb, "ALTER TABLE Arranging DROP COLUMN FILE_NAME"); },
         {"spread", "attach", spreadZip}},
        {"spread attach, locked", spreadsDb, [] {}, {"spread", "attach", spreadZip}, false, true},
        {"spread attach, read-only",
         spreadsDb,
         [&] { QFile::setPermissions(spreadsDb, QFile::ReadOwner | QFile::ReadUser); },
         {"spread", "attach", spreadZip},
         true},
    };
    for (const Case &c : cases) {
        if (c.needsNonRoot && root)
            continue;
        SCOPED_TRACE(c.name);
        // Bytes and permissions are saved so that the next case starts from a sound registry.
        const QByteArray sound = Bytes(c.database);
        const QFileDevice::Permissions permissions = QFile::permissions(c.database);
        c.damage();
        // The snapshot is taken after the damage, so only changes made by vtx count.
        const auto before = storagetest::Snapshot(m_home.path());
        // Taken after the snapshot and given up before the next: reading the file through
        // another descriptor would drop this process's lock on it.
        QString locker;
        if (c.locked) {
            locker = vxdb::OpenConnection("Locker", c.database);
            vxdb::Exec(QSqlDatabase::database(locker), "BEGIN EXCLUSIVE");
        }
        const VtxResult r = RunVtx(c.args);
        // The lock is held only while vtx runs.
        vxdb::CloseConnection(locker);
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString() << r.err.toStdString();
        EXPECT_EQ(storagetest::Differences(before, storagetest::Snapshot(m_home.path())),
                  QStringList());
        // The spread folder of the archive must not appear, even though it is not in the registry.
        EXPECT_FALSE(QFileInfo::exists(Home("Arranging/Mine")));
        QFile::setPermissions(c.database, permissions);
        ASSERT_TRUE(Put(c.database, sound));
    }

    // With the registries sound again both go through.
    EXPECT_EQ(RunVtx({"spread", "attach", spreadZip}).exitCode, 0);
    EXPECT_TRUE(QFileInfo(Home("Arranging/Mine/mine.vxa")).isFile());
    EXPECT_EQ(RunVtx({"deck", "remove", "Demo"}).exitCode, 0);
    // After a successful remove, the older archive has been overwritten.
    EXPECT_NE(Bytes(Home("Cards/Demo.zip")), "older archive");
}

// An archive holding a deck folder of an installed deck's name replaces that deck only when
// asked to.
TEST_F(VtxArchive, ReplacingAnInstalledDeckNeedsReplace)
{
    const QString zip = m_outside.filePath("demo.zip");
    // The archive's top folder has the same name as the installed deck, Demo.
    ASSERT_TRUE(ziptest::MakeZip(zip, {{"Demo/BackL.jpg", Bytes(Home("Cards/Demo/BackL.jpg"))},
                                       {"Demo/Note.txt", "from the archive"}}));
    {
        DeckRegistry decks(m_home.path());
        decks.EnsureDeckRegistry();
    }
    // The snapshot must be unchanged after the refusal.
    const auto before = storagetest::Snapshot(m_home.path());
    const VtxResult refused = RunVtx({"deck", "attach", zip});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("a deck named \"Demo\" exists already"))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("--replace to replace it")) << refused.err.toStdString();
    EXPECT_EQ(storagetest::Differences(before, storagetest::Snapshot(m_home.path())),
              QStringList());

    const VtxResult replaced = RunVtx({"deck", "attach", "--replace", zip});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.out.toStdString() << replaced.err.toStdString();
    // The replaced deck holds the file that comes only from the archive.
    EXPECT_EQ(Bytes(Home("Cards/Demo/Note.txt")), "from the archive");
}
