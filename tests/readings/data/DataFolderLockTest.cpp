/*
 * Tests the data-folder lock that keeps deck installs and removals apart, and the readings-program
 * lock that publishes which deck a running program has open. The fixture lowers the static
 * DataFolderLock::WaitMs to 200 ms for each test and restores it in TearDown, so refusals return
 * quickly; one test raises it again to let an install wait for another holder. Another holder is
 * simulated with a QLockFile on the same lock path, in this thread or a second one. A crashed
 * holder is simulated by writing a lock file whose pid belongs to a process that has already
 * exited.
 */
#include "DataFolderLock.h"
#include "ArchiveAttach.h"
#include "DeckRegistry.h"
#include "DeckRemoval.h"
#include "LibraryTestUtil.h"
#include "ZipArchive.h"

#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <future>
#include <thread>

using namespace storagetest;

namespace {

// The id of a process that has ended.
qint64 DeadProcessId()
{
    // Runs `true` to its end, so the returned id names no live process; each wait allows up to 10
    // s.
    QProcess process;
    process.start(QStringLiteral("true"), {});
    EXPECT_TRUE(process.waitForStarted(10000));
    // The id is read before waitForFinished, because QProcess reports 0 once the process is no
    // longer running.
    const qint64 pid = process.processId();
    EXPECT_TRUE(process.waitForFinished(10000));
    return pid;
}

} // namespace

class DataFolderLocks : public DemoFolder
{
protected:
    void SetUp() override
    {
        DemoFolder::SetUp();
        // The registry must exist before any attach or removal in these tests.
        m_decks.EnsureDeckRegistry();
        // WaitMs is shared by every DataFolderLock, so the old value is kept here and put back in
        // TearDown for later tests.
        m_wait = DataFolderLock::WaitMs;
        DataFolderLock::WaitMs = 200;
    }
    void TearDown() override { DataFolderLock::WaitMs = m_wait; }

    // The Demo deck packed under another folder name, as a removed deck is.
    QString DeckArchive(const QString &name)
    {
        // Only the plain files of Cards/Demo are copied, into a folder outside the data folder;
        // the zip is then packed under the given name, as RemoveDeckToArchive lays out its
        // archives.
        const QString folder = Outside(name);
        QDir().mkpath(folder);
        const QString cards = PathOf("Cards/Demo");
        for (const QString &file : QDir(cards).entryList(QDir::Files))
            QFile::copy(cards + '/' + file, folder + '/' + file);
        const QString zip = Outside(name + ".zip");
        QString error;
        EXPECT_TRUE(vtx::PackFolderToZip(zip, folder, name, &error)) << error.toStdString();
        return zip;
    }

    DeckRegistry m_decks{Folder()};
    int m_wait = 0;
};

// Acquire(0) asks for no wait at all, so the inner success shows that nesting does not block.
// QLockFile still fails on the path, which shows the file lock is really taken. Once both objects
// leave scope, the lock file must be gone.
TEST_F(DataFolderLocks, InstallLockNestsInOneProcessAndKeepsOthersOut)
{
    {
        DataFolderLock outer(Folder());
        ASSERT_TRUE(outer.Acquire(0));
        DataFolderLock inner(Folder());
        EXPECT_TRUE(inner.Acquire(0)) << "an install inside another one does not wait for it";
        QLockFile other(DataFolderLock::LockPath(Folder()));
        EXPECT_FALSE(other.tryLock(0));
    }
    EXPECT_FALSE(QFileInfo::exists(DataFolderLock::LockPath(Folder())));

    // Another program's lock, and one that a dead program left.
    QLockFile other(DataFolderLock::LockPath(Folder()));
    other.setStaleLockTime(0);
    ASSERT_TRUE(other.tryLock(0));
    DataFolderLock refused(Folder());
    // With a 50 ms wait the lock held by `other` is never released, so Acquire fails and
    // BusyMessage carries the busy wording.
    EXPECT_FALSE(refused.Acquire(50));
    EXPECT_TRUE(refused.BusyMessage().contains("занята")) << refused.BusyMessage().toStdString();
    other.unlock();

    // The file uses QLockFile's own layout of pid, application name and host name, one per line. A
    // dead pid on this host makes the lock stale, so Acquire(0) takes it over at once.
    WriteFile(DataFolderLock::LockPath(Folder()), QByteArray::number(DeadProcessId()) + "\nvtx\n" +
                                                      QSysInfo::machineHostName().toUtf8() + '\n');
    DataFolderLock afterCrash(Folder());
    EXPECT_TRUE(afterCrash.Acquire(0));
}

// AcquireFor returns true in every case but takes the lock only for the data folder or a path
// below it.
TEST_F(DataFolderLocks, ABuildTakesTheLockOnlyInsideTheDataFolder)
{
    const struct
    {
        QString path;
        bool inside;
    } cases[] = {
        {Folder(), true},
        {PathOf("Cards/Новая"), true},
        {Outside("decks"), false},
        {Folder() + "-sibling", false}, // a name that only starts like the data folder
    };
    for (const auto &c : cases) {
        DataFolderLock lock(Folder());
        EXPECT_TRUE(lock.AcquireFor(c.path)) << c.path.toStdString();
        EXPECT_EQ(lock.IsHeld(), c.inside) << c.path.toStdString();
    }
}

TEST_F(DataFolderLocks, InstallsWaitForTheFolderOrChangeNothing)
{
    const QString zip = DeckArchive("Twin");
    // This snapshot is compared after both refused operations and the unlock, so it proves that
    // neither left a file behind.
    const auto before = Snapshot(Folder());
    QLockFile other(DataFolderLock::LockPath(Folder()));
    ASSERT_TRUE(other.tryLock(0));

    ArchiveAttacher attacher(m_decks, Folder(), AttachMode::Decks);
    QStringList log;
    const AttachResult refused = attacher.AttachArchive(zip, log);
    EXPECT_FALSE(refused.attached);
    EXPECT_TRUE(log.join('\n').contains("Ошибка. Файл Twin.zip не подключен."))
        << log.join('\n').toStdString();
    EXPECT_TRUE(refused.reason.contains("занята")) << refused.reason.toStdString();

    // Removal needs the same lock as attaching, so it fails with the same busy wording.
    const RemoveResult kept = RemoveDeckToArchive(m_decks, m_decks.FindDeckId("DemoFile"), {});
    EXPECT_EQ(kept.outcome, RemoveOutcome::Failed);
    EXPECT_TRUE(kept.error.contains("занята")) << kept.error.toStdString();
    other.unlock();
    // The lock file itself went with the lock.
    EXPECT_EQ(before, Snapshot(Folder()));

    // Released within the wait: the install goes ahead.
    std::promise<void> held;
    // The holder thread takes the lock, signals through the promise, sleeps 300 ms and then
    // releases the lock when its QLockFile leaves scope. Waiting on the promise ensures the lock
    // is held before the attach starts, so the attach really has to wait.
    std::thread holder([&] {
        QLockFile lock(DataFolderLock::LockPath(Folder()));
        EXPECT_TRUE(lock.tryLock(0));
        held.set_value();
        QThread::msleep(300);
    });
    held.get_future().wait();
    // A 60 s wait is far beyond the holder's 300 ms, so the attach succeeds once the lock is
    // freed.
    DataFolderLock::WaitMs = 60000;
    const AttachResult waited = attacher.AttachArchive(zip, log);
    holder.join();
    EXPECT_TRUE(waited.attached) << log.join('\n').toStdString();
    // BackL.jpg came from Cards/Demo through the archive, so its presence shows that the deck was
    // installed as Cards/Twin.
    EXPECT_TRUE(QFileInfo(PathOf("Cards/Twin/BackL.jpg")).isFile());
}

// Only one ReadingsProgramLock can hold a data folder. PublishOpenDeck records the open deck's
// path, and OpenDeckOfRunningProgram reads it back for other programs.
TEST_F(DataFolderLocks, DeckOpenInTheReadingsProgramIsInUse)
{
    const QString cards = m_decks.CardsFolder();
    {
        ReadingsProgramLock program(Folder());
        ASSERT_TRUE(program.TryLock());
        ReadingsProgramLock second(Folder());
        EXPECT_FALSE(second.TryLock()) << "one readings program per data folder";

        program.PublishOpenDeck(PathOf("Cards/DemoFile/DemoFile.dat"));
        EXPECT_EQ(OpenDeckOfRunningProgram(Folder()), PathOf("Cards/DemoFile/DemoFile.dat"));
        // Whatever path the asking program passes: the running program's deck counts.
        EXPECT_TRUE(IsDeckInUse(QString(), cards, "demofile"));
        // The path passed names Demo, yet DemoFile is reported in use because it is the deck that
        // the running program published.
        EXPECT_TRUE(IsDeckInUse(PathOf("Cards/Demo/DeckState.dat"), cards, "DemoFile"));
        EXPECT_FALSE(IsDeckInUse(QString(), cards, "Demo"));
        const RemoveResult inUse = RemoveDeckToArchive(m_decks, m_decks.FindDeckId("DemoFile"), {});
        // The deck is refused as InUse, and its file stays where it was.
        EXPECT_EQ(inUse.outcome, RemoveOutcome::InUse);
        EXPECT_TRUE(QFileInfo(PathOf("Cards/DemoFile/DemoFile.vxk")).isFile());

        // Every deck change is published.
        program.PublishOpenDeck(PathOf("Cards/Demo/DeckState.dat"));
        EXPECT_FALSE(IsDeckInUse(QString(), cards, "DemoFile"));
        EXPECT_TRUE(IsDeckInUse(QString(), cards, "Demo"));
        // No deck open yet: nothing is in use.
        program.PublishOpenDeck("default.dll");
        EXPECT_TRUE(OpenDeckOfRunningProgram(Folder()).isEmpty());
        program.PublishOpenDeck(PathOf("Cards/Demo/DeckState.dat"));
    }
    // The program ended: its deck is free again.
    EXPECT_TRUE(OpenDeckOfRunningProgram(Folder()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ReadingsProgramLock::DeckPath(Folder())));
    EXPECT_FALSE(IsDeckInUse(QString(), cards, "Demo"));
}

TEST_F(DataFolderLocks, ADeadProgramsDeckIsNotInUse)
{
    const QString cards = m_decks.CardsFolder();
    // The same dead pid goes into the lock file and the deck file, so that both look written by
    // one program.
    const QByteArray pid = QByteArray::number(DeadProcessId());
    WriteFile(ReadingsProgramLock::LockPath(Folder()),
              pid + "\nVaticinatorix\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    WriteFile(ReadingsProgramLock::DeckPath(Folder()),
              pid + '\n' + PathOf("Cards/Demo/DeckState.dat").toUtf8() + '\n');
    // The lock's owner is dead, so its published deck is ignored.
    EXPECT_TRUE(OpenDeckOfRunningProgram(Folder()).isEmpty());
    EXPECT_FALSE(IsDeckInUse(QString(), cards, "Demo"));

    // A deck file that a later program did not write is not its deck.
    ReadingsProgramLock program(Folder());
    // The first line of the deck file is the pid of its writer. After the new program takes the
    // lock that pid no longer matches the holder, so the deck is not in use.
    ASSERT_TRUE(program.TryLock()) << "the dead program's lock is taken over";
    WriteFile(ReadingsProgramLock::DeckPath(Folder()),
              pid + '\n' + PathOf("Cards/Demo/DeckState.dat").toUtf8() + '\n');
    EXPECT_FALSE(IsDeckInUse(QString(), cards, "Demo"));
}
