// vtx and the locks of the data folder: installs one at a time, the readings program's deck.
#include "DataFolderLock.h"
#include "VtxRun.h"
#include "shared/deck/ZipTestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <set>

namespace {

// Runs vtx as separate processes against a seeded data folder to see how deck installs and
// removals behave under the data folder's locks; m_processes owns every process started here.
class VtxLocks : public SeededVtxHome
{
protected:
    // A deck "Twin" of many pictures, every byte of them fill.
    QString TwinArchive(const QString &name, char fill)
    {
        // 301 entries: BackL.jpg of 1000 bytes and 300 pictures of 16384 bytes, all filled with
        // one byte, so any file in the deck shows which archive it came from.
        std::vector<ziptest::Entry> entries;
        entries.push_back({"Twin/BackL.jpg", QByteArray(1000, fill)});
        for (int i = 0; i < 300; ++i)
            entries.push_back({QString("Twin/p%1.jpg").arg(i).toUtf8(), QByteArray(16384, fill)});
        const QString zip = m_outside.filePath(name);
        EXPECT_TRUE(ziptest::MakeZip(zip, entries));
        return zip;
    }

    // The fill bytes found in the files of Cards/Twin, and how many files there are.
    std::set<char> TwinFills(int *count)
    {
        std::set<char> fills;
        *count = 0;
        // Every byte of every file in Cards/Twin is collected; a single fill value means the deck
        // came whole from one archive.
        for (const QFileInfo &file : QDir(Home("Cards/Twin")).entryInfoList(QDir::Files)) {
            QFile f(file.filePath());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            for (const char c : f.readAll())
                fills.insert(c);
            ++*count;
        }
        return fills;
    }

    QProcess *StartVtx(const QStringList &args)
    {
        // The process is kept in m_processes so it is deleted with the fixture; the test waits up
        // to 10 seconds for it to start.
        auto *process = new QProcess;
        m_processes.emplace_back(process);
        process->start(QStringLiteral(VTX_PROGRAM), args);
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace

TEST_F(VtxLocks, TwoAttachesAtOnceLeaveOneWholeDeck)
{
    // Both attaches run at once, with archives filled with 'a' and 'b'.
    QProcess *first = StartVtx({"deck", "attach", TwinArchive("a.zip", 'a')});
    QProcess *second = StartVtx({"deck", "attach", TwinArchive("b.zip", 'b')});
    ASSERT_TRUE(first->waitForFinished(120000));
    ASSERT_TRUE(second->waitForFinished(120000));
    // A later attach may replace the deck or be refused; it never mixes.
    EXPECT_TRUE(first->exitCode() == 0 || second->exitCode() == 0)
        << first->readAllStandardOutput().toStdString()
        << second->readAllStandardOutput().toStdString();
    int count = 0;
    const std::set<char> fills = TwinFills(&count);
    // 301 files: the back plus 300 pictures.
    EXPECT_EQ(count, 301);
    EXPECT_EQ(fills.size(), 1u) << "the deck holds files of both archives";
    // No install lock file is left once both attaches have finished.
    EXPECT_FALSE(QFileInfo::exists(Home(".vx-install.lock")));
}

TEST_F(VtxLocks, AttachWaitsWhileAnotherInstallHoldsTheFolder)
{
    const QString zip = TwinArchive("a.zip", 'a');
    // The test itself holds the install lock, as another install would.
    QLockFile other(DataFolderLock::LockPath(m_home.path()));
    ASSERT_TRUE(other.tryLock(0));
    QProcess *attach = StartVtx({"deck", "attach", zip});
    // While the other install runs nothing arrives.
    EXPECT_FALSE(attach->waitForFinished(1500));
    EXPECT_FALSE(QFileInfo::exists(Home("Cards/Twin")));
    other.unlock();
    ASSERT_TRUE(attach->waitForFinished(120000));
    EXPECT_EQ(attach->exitCode(), 0) << attach->readAllStandardError().toStdString();
    int count = 0;
    EXPECT_EQ(TwinFills(&count), std::set<char>{'a'});
    EXPECT_EQ(count, 301);
}

TEST_F(VtxLocks, DeckOpenInTheRunningReadingsProgramStays)
{
    ReadingsProgramLock program(m_home.path());
    ASSERT_TRUE(program.TryLock());
    // The running program announces a file of Demo as open, so removing Demo must be refused.
    program.PublishOpenDeck(Home("Cards/Demo/DeckState.dat"));
    const VtxResult inUse = RunVtx({"deck", "remove", "Demo"});
    EXPECT_EQ(inUse.exitCode, 1);
    EXPECT_TRUE(inUse.err.contains("in use")) << inUse.err.toStdString();
    EXPECT_TRUE(QFileInfo(Home("Cards/Demo/BackL.jpg")).isFile());
    // A refused removal leaves the deck's files in place and creates no Cards/Demo.zip.
    EXPECT_FALSE(QFileInfo::exists(Home("Cards/Demo.zip")));

    // The program moved on to another deck.
    program.PublishOpenDeck(Home("Cards/DemoFile/DemoFile.dat"));
    const VtxResult removed = RunVtx({"deck", "remove", "Demo"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Home("Cards/Demo")));
    // DemoFile is now the open deck, so removing it is refused in turn.
    EXPECT_EQ(RunVtx({"deck", "remove", "DemoFile"}).exitCode, 1);
}
