#include "VtxRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

TEST(VtxSeed, CopiesTheContentOnceAndKeepsTheUsersFiles)
{
    QTemporaryDir home;
    // Tests "vtx seed" against temporary data folders. The first test puts a user's own
    // Arranging/way.vxa in place before seeding and checks three things: the first run copies the
    // card and spread content, the user's file still reads "mine", and a second run copies
    // nothing. The second test points seed at an empty folder and expects exit code 1 with no
    // Cards folder made, then exit code 2 for two folder arguments.
    qputenv("VATICINATORIX_HOME", home.path().toUtf8());
    const VtxResult help = RunVtx({"--help"});
    EXPECT_TRUE(help.out.contains("vtx seed")); // run.sh looks for this line

    // The user's own spread of the same name stays as it is.
    QDir(home.path()).mkpath("Arranging");
    QFile mine(home.filePath("Arranging/way.vxa"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();

    const VtxResult first = RunVtx({"seed"});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith("Copied ")) << first.out.toStdString();
    EXPECT_TRUE(QFileInfo(home.filePath("Cards/Info.dat")).isFile());
    EXPECT_TRUE(QFileInfo(home.filePath("Cards/DemoFile/DemoFile.vxk")).isFile());
    EXPECT_TRUE(QFileInfo(home.filePath("Arranging/celtic.vxa")).isFile());
    // Reopening the same QFile reads what is on disk after the seed run.
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "mine");

    const VtxResult second = RunVtx({"seed"});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.out.contains("nothing copied")) << second.out.toStdString();
}

TEST(VtxSeed, RefusesAFolderWithoutContent)
{
    QTemporaryDir home, empty;
    qputenv("VATICINATORIX_HOME", home.path().toUtf8());
    const VtxResult r = RunVtx({"seed", empty.path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("no demo content")) << r.err.toStdString();
    EXPECT_FALSE(QDir(home.filePath("Cards")).exists());
    EXPECT_EQ(RunVtx({"seed", "a", "b"}).exitCode, 2);
}
