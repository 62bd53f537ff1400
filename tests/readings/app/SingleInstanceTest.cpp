// One readings program per data folder: the claim, the hand-over and the program itself.
#include "SingleInstance.h"
#include "ContentSeed.h"
#include "DataFolderLock.h"
#include "Deck.h"
#include "ExchangeFile.h"
#include "Spread.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

using Start = SingleInstance::Start;

// Claims folder from another thread, as a second program would, while this one serves.
Start ClaimElsewhere(const QString &folder, const QString &file, int waitMs)
{
    std::atomic<int> result{-1};
    std::thread second([&] {
        SingleInstance other(folder);
        result = int(other.Claim(file, waitMs));
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result != -1; }, waitMs + 10000));
    second.join();
    return Start(result.load());
}

} // namespace

TEST(SingleInstance, SecondStartHandsItsFileToTheFirst)
{
    QTemporaryDir home;
    // A socket file that a dead program left under the name.
    QFile stale(QDir::tempPath() + '/' + SingleInstance::ServerName(home.path()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    SingleInstance first(home.path());
    // An empty file with a zero wait returns First when no other instance answers for the folder.
    ASSERT_EQ(first.Claim(QString(), 0), Start::First);
    QStringList received;
    // The handler is set after the claim; it runs on this thread, so the cases below keep this
    // thread's event loop turning while they wait.
    first.OnHandOver = [&](const QString &file) { received << file; };

    // Each case pairs the path a second start passes with what the first must receive. A relative
    // name arrives resolved against the current folder, an empty path stays empty, and an absolute
    // non-ASCII path arrives unchanged.
    const struct
    {
        QString given;
        QString received;
    } cases[] = {{"reading.vxe", QDir::current().absoluteFilePath("reading.vxe")},
                 {QString(), QString()},
                 {"/tmp/Новый расклад.vxe", "/tmp/Новый расклад.vxe"}};
    for (const auto &c : cases) {
        // Cleared for each case, so the wait below waits only for this case's hand-over.
        received.clear();
        EXPECT_EQ(ClaimElsewhere(home.path(), c.given, 10000), Start::HandedOver);
        // The hand-over can reach the handler after the second claim has already returned, so it
        // is waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 5000));
        EXPECT_EQ(received, QStringList{c.received});
    }
}

TEST(SingleInstance, HeldFolderThatDoesNotAnswerIsRefused)
{
    QTemporaryDir home;
    {
        ReadingsProgramLock running(home.path()); // holds the folder, listens nowhere
        ASSERT_TRUE(running.TryLock());
        SingleInstance second(home.path());
        // The folder is locked but nothing answers, so a claim with a 300 ms wait returns Refused
        // instead of handing over.
        EXPECT_EQ(second.Claim("reading.vxe", 300), Start::Refused);
        EXPECT_TRUE(SingleInstance::AlreadyRunningMessage(home.path()).contains("уже работает"));
    }
    // Leaving the block destroys the lock, so a fresh claim on the same folder becomes First
    // again.
    SingleInstance after(home.path());
    EXPECT_EQ(after.Claim(QString(), 0), Start::First);
    // Different folders, different programs.
    QTemporaryDir other;
    // The server name is derived from the folder path, so two data folders get two names and two
    // first instances.
    EXPECT_NE(SingleInstance::ServerName(home.path()), SingleInstance::ServerName(other.path()));
    SingleInstance elsewhere(other.path());
    EXPECT_EQ(elsewhere.Claim(QString(), 0), Start::First);
}

// The built program, started twice on one data folder: the second start gives the first an
// exchange file and ends; the first opens the reading's deck.
TEST(SingleInstance, ProgramStartedTwiceOpensTheFileInTheFirst)
{
    QTemporaryDir home;
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VATICINATORIX_HOME", home.path());
    env.insert("XDG_CONFIG_HOME", config.path());
    // The offscreen platform lets the program's windows be created without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");

    // Both demo decks shuffled once, so that neither greets the program with a message box.
    ASSERT_TRUE(vtxcontent::CopyContent(vtxcontent::FindContentFolder(), home.path(), nullptr));
    // The decks are opened in this process with the variable pointing at the test folder. The
    // saved value is put back after the loop.
    const QByteArray savedHome = qgetenv("VATICINATORIX_HOME");
    qputenv("VATICINATORIX_HOME", home.path().toUtf8());
    // Each pair gives a deck path and whether it is a single deck file (true) or a folder deck
    // (false).
    for (const auto &[path, isFile] : {std::pair{"Cards/Demo/DeckState.dat", false},
                                       std::pair{"Cards/DemoFile/DemoFile.vxk", true}}) {
        Deck deck;
        ASSERT_TRUE(deck.OpenDeck(vtx::ResolvePath(home.path(), path), isFile)) << path;
        ASSERT_TRUE(deck.SaveState());
    }
    qputenv("VATICINATORIX_HOME", savedHome);

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(VX_READINGS_PROGRAM), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // Returns the deck that the running program reports for this data folder. It stays empty until
    // the program has published one.
    const auto published = [&] { return OpenDeckOfRunningProgram(home.path()); };
    // Up to 60 seconds for the first program to start and publish its deck. On failure, its error
    // output is printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !published().isEmpty(); }, 60000))
        << first.readAllStandardError().toStdString();
    const QString before = QFileInfo(published()).absolutePath();
    // The reading names the deck that is not open now, so a change of the published deck shows
    // that the file was opened.
    const QString other = QFileInfo(before).fileName() == "Demo" ? "DemoFile" : "Demo";

    vtx::Spread spread;
    const QString spreadFile = vtx::ResolvePath(home.path(), "Arranging/three.vxa");
    spread.LoadFromFile(spreadFile);
    const QString reading = home.filePath("reading.vxe");
    // The exchange file has three card entries and three texts for the three-position spread, and
    // it names the other deck.
    WriteExchangeFile(spread, {{0, 1, 0, -1}, {1, 2, 0, -1}, {2, 3, 0, -1}}, vtx::ExchangeTexts(3),
                      other, "three.vxa", reading);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VX_READINGS_PROGRAM), {reading});
    // The second program must end on its own within 30 seconds, normally and with exit code 0,
    // after handing the file over.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // Passes once the first program publishes a deck from the other deck's folder.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(QFileInfo(published()).absolutePath()).fileName() == other; },
        30000))
        << published().toStdString();
    // The first program is still running after the hand-over; it is then killed because it would
    // otherwise keep running.
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(10000);
}
