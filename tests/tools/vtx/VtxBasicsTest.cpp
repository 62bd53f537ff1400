/*
 * Checks vtx's top-level behaviour: --help and --version succeed, and an unknown command exits
 * with 2 and names itself on standard error. The home command must describe a data folder built on
 * the spot with one deck folder and two spread files.
 */
#include "VtxRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(Vtx, HelpVersionAndUnknownCommand)
{
    const VtxResult help = RunVtx({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("vtx --version"));
    EXPECT_TRUE(help.out.contains("vtx home"));

    const VtxResult version = RunVtx({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("vtx ")) << version.out.toStdString();

    const VtxResult unknown = RunVtx({"frobnicate"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("frobnicate"));
}

TEST(Vtx, HomeListsDecksAndSpreads)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath("Cards/Tarot");
    QDir(home.path()).mkpath("Arranging/Sub");
    // Opening a file for writing creates it empty; the spread under Sub is listed as "Sub/b.vxa",
    // before "way.vxa".
    QFile(home.filePath("Arranging/way.vxa")).open(QIODevice::WriteOnly);
    QFile(home.filePath("Arranging/Sub/b.vxa")).open(QIODevice::WriteOnly);
    qputenv("VATICINATORIX_HOME", home.path().toUtf8());
    const VtxResult r = RunVtx({"home"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("Deck folders in Cards: 1\n  Tarot")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Spreads in Arranging: 2\n  Sub/b.vxa\n  way.vxa"))
        << r.out.toStdString();
    // No generic card texts file was made, so home reports it as missing.
    EXPECT_TRUE(r.out.contains("Generic card texts: missing"));
}
