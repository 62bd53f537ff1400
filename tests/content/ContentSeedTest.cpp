/*
 * Tests how built content is copied into a user's data folder. CopyContent adds only missing
 * files, reuses existing folders whatever their letter case, and reports what it copied.
 * NeedsSeeding and SeedDataFolder decide by whether the generic Cards/Info.dat exists.
 * FindContentFolder locates the content from a program's folder, in either the build-tree or the
 * installed layout. Put and Get write and read the fixture files.
 */
#include "ContentSeed.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vtxcontent;

namespace {

void Put(const QString &path, const QByteArray &data)
{
    // Parent folders are made first. The ASSERT in this void helper only leaves Put; the calling
    // test goes on.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray Get(const QString &path)
{
    QByteArray data;
    // The result of the read is not checked; a failed read shows up when the contents are compared
    // with what was expected.
    vtx::ReadWholeFile(path, data);
    return data;
}

} // namespace

TEST(ContentSeed, CopiesWhatIsMissingAndKeepsWhatExists)
{
    QTemporaryDir content, home;
    Put(content.filePath("Cards/Info.dat"), "generic");
    Put(content.filePath("Cards/Demo/Major00.jpg"), "fool");
    Put(content.filePath("Arranging/way.vxa"), "way");
    Put(content.filePath("Arranging/Extra/week.vxa"), "week");
    // The user's own files, one of them in a folder spelt in lower case.
    Put(home.filePath("cards/Demo/Major00.jpg"), "my fool");
    Put(home.filePath("Arranging/way.vxa"), "my way");

    QStringList copied;
    QString error;
    ASSERT_TRUE(CopyContent(content.path(), home.path(), &copied, &error)) << error.toStdString();
    // Only the two files missing from home are listed; the user's way.vxa and Major00.jpg are left
    // alone.
    EXPECT_EQ(copied, QStringList({"Arranging/Extra/week.vxa", "Cards/Info.dat"}));
    EXPECT_EQ(Get(home.filePath("cards/Demo/Major00.jpg")), "my fool");
    EXPECT_EQ(Get(home.filePath("Arranging/way.vxa")), "my way");
    // Info.dat goes into the existing lower-case "cards" folder instead of a new "Cards".
    EXPECT_EQ(Get(home.filePath("cards/Info.dat")), "generic");
    EXPECT_FALSE(QDir(home.filePath("Cards")).exists()) << "a second Cards folder was made";
    EXPECT_EQ(Get(home.filePath("Arranging/Extra/week.vxa")), "week");

    // A second run finds nothing to do.
    copied.clear();
    ASSERT_TRUE(CopyContent(content.path(), home.path(), &copied, &error));
    EXPECT_TRUE(copied.isEmpty());
}

TEST(ContentSeed, ReportsAFolderThatCannotBeWritten)
{
    QTemporaryDir content, home;
    Put(content.filePath("Cards/Info.dat"), "generic");
    // A plain file named Cards blocks the folder, so copying Info.dat fails. The error names that
    // file and nothing is reported as copied.
    Put(home.filePath("Cards"), "a file where the folder should be");
    QStringList copied;
    QString error;
    EXPECT_FALSE(CopyContent(content.path(), home.path(), &copied, &error));
    EXPECT_TRUE(error.contains("Info.dat")) << error.toStdString();
    EXPECT_TRUE(copied.isEmpty());
}

TEST(ContentSeed, SeedingIsNeededOnlyWithoutGenericTexts)
{
    QTemporaryDir home;
    EXPECT_TRUE(NeedsSeeding(home.path()));
    // A deck's own Info.dat in a subfolder does not count as the generic texts.
    Put(home.filePath("Cards/Demo/Info.dat"), "a deck's own texts");
    EXPECT_TRUE(NeedsSeeding(home.path()));
    Put(home.filePath("Cards/Info.dat"), "generic");
    EXPECT_FALSE(NeedsSeeding(home.path()));
    // With Info.dat present, seeding does nothing and says so.
    EXPECT_EQ(SeedDataFolder(home.path()), SeedResult::NotNeeded);

    QTemporaryDir upper; // folders written in another case count as well
    Put(upper.filePath("CARDS/INFO.DAT"), "generic");
    EXPECT_FALSE(NeedsSeeding(upper.path()));
}

TEST(ContentSeed, SeedsAnEmptyDataFolderFromTheBuiltContent)
{
    QTemporaryDir home;
    QStringList copied;
    QString error;
    ASSERT_EQ(SeedDataFolder(home.path(), &copied, &error), SeedResult::Seeded)
        << error.toStdString();
    EXPECT_TRUE(copied.contains("Cards/Info.dat"));
    EXPECT_TRUE(copied.contains("Cards/DemoFile/DemoFile.vxk"));
    EXPECT_TRUE(copied.contains("Arranging/way.vxa"));
    EXPECT_TRUE(QFileInfo(home.filePath("Cards/Demo/Major00.jpg")).isFile());
    // The first seed created Cards/Info.dat, so a second one is not needed.
    EXPECT_EQ(SeedDataFolder(home.path()), SeedResult::NotNeeded);
}

TEST(ContentSeed, FindsTheContentBesideTheProgram)
{
    QTemporaryDir root;
    // Build tree: <build>/tools/vtx/vtx and <build>/content/data.
    Put(root.filePath("build/content/data/Cards/Info.dat"), "generic");
    QDir().mkpath(root.filePath("build/tools/vtx"));
    QDir().mkpath(root.filePath("build/readings"));
    // Installed: <prefix>/bin and <prefix>/share/vaticinatorix.
    Put(root.filePath("prefix/share/vaticinatorix/Cards/Info.dat"), "generic");
    QDir().mkpath(root.filePath("prefix/bin"));
    QDir().mkpath(root.filePath("elsewhere/bin"));

    // A program anywhere under build/ finds build/content/data. A program in prefix/bin finds
    // prefix/share/vaticinatorix. A program with neither beside it gets an empty path.
    const struct
    {
        const char *program;
        const char *content;
    } cases[] = {
        {"build/tools/vtx", "build/content/data"},
        {"build/readings", "build/content/data"},
        {"build", "build/content/data"},
        {"prefix/bin", "prefix/share/vaticinatorix"},
        {"elsewhere/bin", nullptr},
    };
    for (const auto &c : cases) {
        // Expected paths are cleaned so that they compare equal to what FindContentFolder returns.
        const QString expected = c.content ? QDir::cleanPath(root.filePath(c.content)) : QString();
        EXPECT_EQ(FindContentFolder(root.filePath(c.program)), expected) << c.program;
    }
}

TEST(ContentSeed, TheGeneratedContentIsFoundFromTheBuildTree)
{
    // The test program itself runs from the build tree, next to the generated content.
    EXPECT_EQ(QDir(FindContentFolder()).canonicalPath(), QDir(VX_CONTENT_DIR).canonicalPath());
}
