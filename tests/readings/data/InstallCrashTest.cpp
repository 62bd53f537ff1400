// Crash consistency of the changes in a data folder: attaching a new deck, attaching over an
// installed deck and removing a deck are each stopped after step N, for every N, in a child
// process that ends at once as a kill would (no destructor, no clean-up runs). The next
// start's FinishInterruptedInstalls must then leave the data folder exactly as before or
// exactly as after the change, the deck registered exactly when its folder is there, and no
// hidden working folder.

#include "ArchiveAttach.h"
#include "DataFolderLock.h"
#include "DeckRegistry.h"
#include "DeckRemoval.h"
#include "FolderSnapshot.h"
#include "InstallIntent.h"
#include "StorageTestUtil.h"
#include "ZipArchive.h"
#include "shared/deck/ZipTestUtil.h"

#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

using namespace storagetest;

namespace {

constexpr int kKilled = 3;

// The folder tree (without the registry's database and the lock) and the registered
// folders: what "the data folder's state" means here.
struct State
{
    std::map<QString, QByteArray> files;
    QStringList registered;

    bool operator==(const State &) const = default;
};

State StateOf(const QString &folder)
{
    State state;
    state.files = Snapshot(folder);
    for (auto it = state.files.begin(); it != state.files.end();) {
        if (it->first.startsWith("Cards/Decks.db") ||
            it->first == QFileInfo(DataFolderLock::LockPath(folder)).fileName()) {
            it = state.files.erase(it);
            continue;
        }
        // An archive packed by another run differs in its time stamps: its contents count.
        if (it->first.endsWith(".zip")) {
            QTemporaryDir unpacked;
            QStringList names;
            if (vtx::UnpackZipSafely(folder + '/' + it->first, unpacked.path(), &names)) {
                QByteArray contents;
                for (const auto &[name, hash] : Snapshot(unpacked.path()))
                    contents += name.toUtf8() + ':' + hash + ';';
                it->second = contents;
            }
        }
        ++it;
    }
    DeckRegistry decks(folder);
    for (const DeckRow &row : decks.ReadDeckList())
        state.registered << row.DirName;
    return state;
}

QStringList Hidden(const QString &folder)
{
    QStringList names;
    for (const QString &base : {folder, folder + "/Cards"})
        for (const QString &name :
             QDir(base).entryList({".vx-*"}, QDir::AllEntries | QDir::Hidden | QDir::System))
            if (name != ".vx-install.lock")
                names << base + '/' + name;
    return names;
}

QString Describe(const State &state)
{
    QStringList lines;
    for (const auto &[name, hash] : state.files)
        lines << name;
    lines << "registered: " + state.registered.join(", ");
    return lines.join('\n');
}

// A small deck folder: what the registry takes for a deck, a subfolder and the state file.
void WriteDeck(const QString &folder, const QByteArray &tag)
{
    WriteFile(folder + "/BackL.jpg", "back " + tag);
    WriteFile(folder + "/Info.dat", "[DeckName]\r\n" + tag + "\r\n[DeckName]\r\n");
    WriteFile(folder + "/a.txt", "a " + tag);
    WriteFile(folder + "/pictures/b.txt", "b " + tag);
}

class InstallCrash : public ::testing::Test
{
protected:
    // A fresh data folder: the deck "Small" installed and registered, an older archive of it.
    QString FreshFolder()
    {
        m_folders.push_back(std::make_unique<QTemporaryDir>());
        const QString folder = m_folders.back()->path();
        WriteDeck(folder + "/Cards/Small", "old");
        WriteFile(folder + "/Cards/Small/DeckState.dat", "state");
        WriteFile(folder + "/Cards/Small.zip", "an older archive");
        DeckRegistry decks(folder);
        decks.EnsureDeckRegistry();
        return folder;
    }

    QString Archive(const std::vector<ziptest::Entry> &entries)
    {
        const QString zip = m_outside.filePath(QString("a%1.zip").arg(++m_zips));
        EXPECT_TRUE(ziptest::MakeZip(zip, entries));
        return zip;
    }

    // Runs change on a fresh folder in a child stopped at step stopAt (0: never); true when
    // the child was stopped there.
    static bool RunInChild(const QString &folder,
                           const std::function<bool(const QString &)> &change, int stopAt)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            int steps = 0;
            InstallStepHook() = [&] {
                if (++steps == stopAt)
                    _exit(kKilled);
            };
            _exit(change(folder) ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        const int code = WEXITSTATUS(status);
        EXPECT_TRUE(code == 0 || code == kKilled) << "the change failed at step " << stopAt;
        return code == kKilled;
    }

    // Every stop point of change: after the next start, the folder is as before or as after.
    void CheckEveryStep(const std::function<bool(const QString &)> &change)
    {
        const State before = StateOf(FreshFolder());
        const QString whole = FreshFolder();
        ASSERT_FALSE(RunInChild(whole, change, 0));
        const State after = StateOf(whole);
        ASSERT_NE(after, before);
        EXPECT_EQ(Hidden(whole), QStringList());

        int stops = 0;
        bool sawBefore = false;
        bool sawAfter = false;
        for (int step = 1;; ++step) {
            const QString folder = FreshFolder();
            if (!RunInChild(folder, change, step))
                break;
            ++stops;
            EXPECT_EQ(FinishInterruptedInstalls(folder), QStringList()) << step;
            const State state = StateOf(folder);
            sawBefore |= state == before;
            sawAfter |= state == after;
            EXPECT_TRUE(state == before || state == after)
                << "stopped after step " << step << ":\n"
                << Describe(state).toStdString() << "\nbefore:\n"
                << Describe(before).toStdString() << "\nafter:\n"
                << Describe(after).toStdString();
            EXPECT_EQ(Hidden(folder), QStringList()) << step;
            m_folders.pop_back();
        }
        EXPECT_GT(stops, 3);
        EXPECT_TRUE(sawBefore && sawAfter);
    }

    QTemporaryDir m_outside;
    int m_zips = 0;
    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
};

bool Attach(const QString &folder, const QString &zip)
{
    DeckRegistry decks(folder);
    ArchiveAttacher attacher(decks, folder, AttachMode::Decks);
    QStringList log;
    return attacher.AttachArchive(zip, log).attached;
}

} // namespace

TEST_F(InstallCrash, AttachOfANewDeckIsAllOrNothing)
{
    const QString zip = Archive({{"New/BackL.jpg", "back new"},
                                 {"New/a.txt", "a new"},
                                 {"New/pictures/b.txt", "b new"},
                                 {"New/empty/", "", false, true}});
    CheckEveryStep([&](const QString &folder) { return Attach(folder, zip); });
}

TEST_F(InstallCrash, AttachOverAnInstalledDeckIsAllOrNothing)
{
    const QString zip = Archive({{"Small/BackL.jpg", "back new"},
                                 {"Small/a.txt", "a new"},
                                 {"Small/c.txt", "c new"},
                                 {"Small/pictures/b.txt", "b new"},
                                 {"Small/more/d.txt", "d new"}});
    CheckEveryStep([&](const QString &folder) { return Attach(folder, zip); });
}

TEST_F(InstallCrash, RemovalIsAllOrNothing)
{
    CheckEveryStep([](const QString &folder) {
        DeckRegistry decks(folder);
        const int id = decks.FindDeckId("Small");
        return id != -1 &&
               RemoveDeckToArchive(decks, id, QString()).outcome == RemoveOutcome::Removed;
    });
}
