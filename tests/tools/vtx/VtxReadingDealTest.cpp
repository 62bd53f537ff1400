/*
 * Tests the "reading deal" command of vtx by running it as a separate program against a temporary
 * data folder that "vtx seed" fills first. The first test deals the seeded demo deck into the
 * seeded Celtic cross spread with a fixed seed. It checks the text output, the size of the PNG and
 * the start of the RTF. It then deals again to show that an equal seed gives equal text, that
 * another seed gives other text, and that the deck's .dat file is left unchanged. The second test
 * checks exit code 2 for malformed arguments and exit code 1 for a deck file that is absent.
 */
#include "VtxRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

TEST(VtxReadingDeal, SameSeedSameReadingAndItsFiles)
{
    QTemporaryDir home;
    // Every RunVtx child inherits this environment, so the seed and all the deals work inside the
    // temporary folder.
    qputenv("VATICINATORIX_HOME", home.path().toUtf8());
    ASSERT_EQ(RunVtx({"seed"}).exitCode, 0);
    const QString deck = home.filePath("Cards/DemoFile/DemoFile.vxk");
    const QString spread = home.filePath("Arranging/celtic.vxa");
    const QString rtf = home.filePath("reading.rtf");
    const QString png = home.filePath("table.png");
    // Reads the deck's state file on each call, or gives "none" when it cannot be opened, so the
    // final comparison works whether or not seeding made the file.
    auto stateFile = [&] {
        QFile state(home.filePath("Cards/DemoFile/DemoFile.dat"));
        return state.open(QIODevice::ReadOnly) ? state.readAll() : QByteArray("none");
    };
    const QByteArray stateBefore = stateFile();

    const VtxResult first = RunVtx({"reading", "deal", deck, spread, "--seed", "42", "--reversed",
                                    "--text", "--rtf", rtf, "--png", png, "--size", "1000x700"});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("Расклад: Кельтский крест")))
        << first.out.toStdString();
    // The Celtic cross gives ten positions, one "Позиция карты " line for each.
    EXPECT_EQ(first.out.count(QStringLiteral("Позиция карты ")), 10);
    const QImage table(png);
    EXPECT_EQ(table.size(), QSize(1000, 700));
    QFile file(rtf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray document = file.readAll();
    EXPECT_TRUE(document.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    EXPECT_TRUE(document.contains("{\\pict"));

    // Fixed seeds give the same reading; another seed another one. The deck file's state is
    // not written, so earlier runs change nothing.
    const VtxResult again = RunVtx({"reading", "deal", deck, spread, "--seed", "42", "--reversed",
                                    "--text", "--size", "1000x700"});
    // This run leaves out --rtf and --png, so only the text output is compared.
    EXPECT_EQ(again.out, first.out);
    const VtxResult other =
        RunVtx({"reading", "deal", deck, spread, "--seed", "43", "--reversed", "--text"});
    EXPECT_EQ(other.exitCode, 0);
    EXPECT_NE(other.out, first.out);
    EXPECT_EQ(stateFile(), stateBefore);
}

TEST(VtxReadingDeal, RefusesBadArguments)
{
    QTemporaryDir home;
    qputenv("VATICINATORIX_HOME", home.path().toUtf8());
    EXPECT_EQ(RunVtx({"reading"}).exitCode, 2);
    EXPECT_EQ(RunVtx({"reading", "nothing"}).exitCode, 2);
    EXPECT_EQ(RunVtx({"reading", "deal", "only-one"}).exitCode, 2);
    // An unusable --size gives exit code 2 even though "a" and "b" do not exist, because a missing
    // file gives 1, as the check below shows.
    EXPECT_EQ(RunVtx({"reading", "deal", "a", "b", "--size", "10x10"}).exitCode, 2);
    EXPECT_EQ(RunVtx({"reading", "deal", "a", "b", "--seed", "x"}).exitCode, 2);
    const VtxResult missing = RunVtx({"reading", "deal", home.filePath("none"), "b"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("does not exist")) << missing.err.toStdString();
    EXPECT_TRUE(RunVtx({"--help"}).out.contains("vtx reading deal"));
}
