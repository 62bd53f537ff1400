/*
 * Exercises the zip layer: packing a deck folder into an archive, listing its entries, comparing
 * an archive with a folder, and unpacking into a staging folder while refusing entries that would
 * leave it. Fixture tests work inside their own QTemporaryDir through P and build inputs with Put,
 * or with ziptest::MakeZip for archives the packer would never write. Tree and Get compare whole
 * directory trees and file contents, and MethodOf opens an archive with libzip directly to read
 * how an entry was compressed. Failure cases check that an older archive survives and that nothing
 * lands in staging.
 */
#include "ZipArchive.h"
#include "shared/deck/ZipTestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

using namespace vtx;

namespace {

// Creates the parent folders first. The ASSERT inside this void helper returns only from the
// helper, not from the calling test.
void Put(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Truncate keeps a shorter rewrite from leaving the old file's tail.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

QByteArray Get(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as "<missing>", so it compares unequal to real contents
    // rather than to empty ones.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every path below folder, "/" separated, sorted; folders end with "/".
QStringList Tree(const QString &folder)
{
    QStringList out;
    // Hidden and System include dot files and links; NoDotAndDotDot leaves out "." and "..".
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The "/" suffix lets empty folders show up and keeps a folder distinct from a file of the
        // same name.
        out << QDir(folder).relativeFilePath(it.filePath()) + (it.fileInfo().isDir() ? "/" : "");
    }
    out.sort();
    return out;
}

// Returns -100 when the archive cannot be opened, -1 when the entry is not in it, and otherwise
// libzip's comp_method.
zip_int32_t MethodOf(const QString &zipPath, const char *name)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return -100;
    zip_stat_t stat;
    zip_stat_init(&stat);
    const zip_int32_t method =
        zip_stat(archive, name, 0, &stat) == 0 ? static_cast<zip_int32_t>(stat.comp_method) : -1;
    // zip_discard closes the handle without writing anything back.
    zip_discard(archive);
    return method;
}

class ZipArchiveTest : public ::testing::Test
{
protected:
    QString P(const QString &relative) const { return m_dir.path() + '/' + relative; }

    // A deck-like folder with a subfolder, a packed file and an empty folder.
    void MakeDeckFolder(const QString &folder)
    {
        // The repeated bytes compress well; below, this file is expected to be deflated while
        // old.ZIP is expected to be stored.
        Put(folder + "/Deck.vxk", QByteArray(5000, 'k') + "tail");
        Put(folder + "/Info.dat", "[DeckName]\r\nКолода\r\n[DeckName]\r\n");
        Put(folder + "/old.ZIP", QByteArray(300, 'z'));
        Put(folder + "/Pictures/card01.jpg", QByteArray(2000, '\x7f'));
        // An empty folder must still become an archive entry.
        QDir().mkpath(folder + "/Empty");
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ZipArchiveTest, PackedFolderListsVerifiesAndUnpacksTheSameTree)
{
    MakeDeckFolder(P("Cards/Tarot"));
    QString error;
    std::vector<int> percents;
    ZipProgress progress;
    // Only the second progress value is recorded; its last report must be 100.
    progress.progressed = [&](int, int archive) { percents.push_back(archive); };
    ASSERT_TRUE(PackFolderToZip(P("Cards/Tarot.zip"), P("Cards/Tarot"), "Tarot", &error, progress))
        << error.toStdString();
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    // Only the archive is left beside the folder: no temporary file.
    EXPECT_EQ(QDir(P("Cards")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"Tarot", "Tarot.zip"}));

    std::vector<ZipEntry> entries;
    ASSERT_TRUE(ListZipEntries(P("Cards/Tarot.zip"), entries, &error));
    QStringList names;
    for (const ZipEntry &e : entries)
        names << e.name;
    names.sort();
    EXPECT_EQ(names,
              QStringList({"Tarot/", "Tarot/Deck.vxk", "Tarot/Empty/", "Tarot/Info.dat",
                           "Tarot/Pictures/", "Tarot/Pictures/card01.jpg", "Tarot/old.ZIP"}));
    EXPECT_EQ(MethodOf(P("Cards/Tarot.zip"), "Tarot/Deck.vxk"), ZIP_CM_DEFLATE);
    EXPECT_EQ(MethodOf(P("Cards/Tarot.zip"), "Tarot/old.ZIP"), ZIP_CM_STORE);
    EXPECT_TRUE(ZipMatchesFolder(P("Cards/Tarot.zip"), P("Cards/Tarot"), "Tarot", &error))
        << error.toStdString();

    QStringList files;
    QStringList started;
    ZipProgress unpackProgress;
    unpackProgress.fileStarted = [&](const QString &name) { started << name; };
    // Only the four regular files go into the file list, and fileStarted is called for each of
    // them in the same order.
    ASSERT_TRUE(UnpackZipSafely(P("Cards/Tarot.zip"), P("Staging"), &files, &error, unpackProgress))
        << error.toStdString();
    EXPECT_EQ(started, files);
    EXPECT_EQ(files.size(), 4);
    EXPECT_EQ(Tree(P("Staging/Tarot")), Tree(P("Cards/Tarot")));
    for (const QString &f : files)
        EXPECT_EQ(Get(P("Staging/") + f), Get(P("Cards/") + f)) << f.toStdString();
}

TEST_F(ZipArchiveTest, MismatchesAreFound)
{
    MakeDeckFolder(P("Deck"));
    ASSERT_TRUE(PackFolderToZip(P("a.zip"), P("Deck"), "Deck"));
    // Packing used the prefix "Deck", so comparing under another prefix must fail.
    EXPECT_FALSE(ZipMatchesFolder(P("a.zip"), P("Deck"), "Other"));
    Put(P("Deck/Info.dat"), "changed");
    EXPECT_FALSE(ZipMatchesFolder(P("a.zip"), P("Deck"), "Deck"));
    // Repacking makes the archive match again, so the next mismatch comes only from the added
    // file.
    ASSERT_TRUE(PackFolderToZip(P("a.zip"), P("Deck"), "Deck"));
    Put(P("Deck/new.txt"), "new");
    EXPECT_FALSE(ZipMatchesFolder(P("a.zip"), P("Deck"), "Deck"));
}

TEST_F(ZipArchiveTest, FailedPackingKeepsTheOlderArchive)
{
    MakeDeckFolder(P("Deck"));
    Put(P("Out/Deck.zip"), "older archive");

    // A folder holding a symbolic link is refused: the link's target would be lost.
    Put(P("outside.txt"), "outside");
    ASSERT_TRUE(QFile::link(P("outside.txt"), P("Deck/link.txt")));
    QString error;
    EXPECT_FALSE(PackFolderToZip(P("Out/Deck.zip"), P("Deck"), "Deck", &error));
    EXPECT_FALSE(error.isEmpty());
    // The refused pack leaves the previous archive byte for byte.
    EXPECT_EQ(Get(P("Out/Deck.zip")), "older archive");
    QFile::remove(P("Deck/link.txt"));

    // An unreadable file fails the write.
    ASSERT_TRUE(QFile::setPermissions(P("Deck/Info.dat"), QFileDevice::WriteOwner));
    // If the file can still be opened after dropping read permission, the unreadable case cannot
    // be produced here and is skipped.
    if (!QFile(P("Deck/Info.dat")).open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(PackFolderToZip(P("Out/Deck.zip"), P("Deck"), "Deck", &error));
        EXPECT_EQ(Get(P("Out/Deck.zip")), "older archive");
    }
    // Read permission is restored so the final pack below can succeed.
    QFile::setPermissions(P("Deck/Info.dat"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A missing folder and an unsafe prefix.
    EXPECT_FALSE(PackFolderToZip(P("Out/Deck.zip"), P("Nothing"), "Nothing", &error));
    // A prefix climbing out with ".." is refused.
    EXPECT_FALSE(PackFolderToZip(P("Out/Deck.zip"), P("Deck"), "../Deck", &error));
    EXPECT_EQ(Get(P("Out/Deck.zip")), "older archive");
    // Failed packs leave no temporary file beside the archive.
    EXPECT_EQ(QDir(P("Out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"Deck.zip"}));

    ASSERT_TRUE(PackFolderToZip(P("Out/Deck.zip"), P("Deck"), "Deck", &error))
        << error.toStdString();
    EXPECT_TRUE(ZipMatchesFolder(P("Out/Deck.zip"), P("Deck"), "Deck"));
}

TEST(SafeZipEntryPath, RefusesEveryWayOut)
{
    struct Case
    {
        const char *name;
        const char *expected; // "" when refused
    };
    // Backslashes become slashes, "." and empty segments are dropped and a trailing slash is
    // removed; ".." segments that climb out, leading slashes, any colon, a newline, and empty
    // results give "". "..x" and "y.." are ordinary names.
    const Case cases[] = {
        {"Deck/Info.dat", "Deck/Info.dat"},
        {"Deck\\Info.dat", "Deck/Info.dat"},
        {"./Deck//a.jpg", "Deck/a.jpg"},
        {"Deck/", "Deck"},
        {"..x/y..", "..x/y.."},
        {"../x", ""},
        {"Deck/../../x", ""},
        {"Deck\\..\\..\\x", ""},
        {"..", ""},
        {"/tmp/x", ""},
        {"\\tmp\\x", ""},
        {"C:\\x", ""},
        {"C:x", ""},
        {"Deck/a:b", ""},
        {"Deck/a\nb", ""},
        {"", ""},
        {"./", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SafeZipEntryPath(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected))
            << c.name;
}

TEST_F(ZipArchiveTest, HostileArchivesWriteNothing)
{
    // The path of a file just outside the staging folder; no entry may make it appear.
    const QByteArray outside = QFile::encodeName(P("escaped.txt"));
    struct Case
    {
        const char *what;
        std::vector<ziptest::Entry> entries;
    };
    const std::vector<Case> cases = {
        {"dot-dot", {{"Deck/a.txt", "a"}, {"../escaped.txt", "x"}}},
        {"absolute", {{"Deck/a.txt", "a"}, {outside, "x"}}},
        {"drive letter", {{"Deck/a.txt", "a"}, {"C:\\escaped.txt", "x"}}},
        {"symbolic link", {{"Deck/a.txt", "a"}, {"Deck/link", outside, true}}},
        {"link then file through it", {{"Deck/link", "..", true}, {"Deck/link/escaped.txt", "x"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString zip = P("hostile.zip");
        ASSERT_TRUE(ziptest::MakeZip(zip, c.entries));
        QString error;
        QStringList files;
        // Even the harmless first entry must not be written once the archive is refused.
        EXPECT_FALSE(UnpackZipSafely(zip, P("Staging"), &files, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(files.isEmpty());
        EXPECT_TRUE(Tree(P("Staging")).isEmpty()) << Tree(P("Staging")).join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(P("escaped.txt")));
        EXPECT_FALSE(QFileInfo::exists("C:\\escaped.txt"));
    }
}

TEST_F(ZipArchiveTest, DamagedArchivesFail)
{
    ASSERT_TRUE(ziptest::MakeZip(P("a.zip"), {{"Deck/a.bin", QByteArray(40000, 'a')},
                                              {"Deck/b.bin", QByteArray(40000, 'b')}}));
    QFile::copy(P("a.zip"), P("cut.zip"));
    // The copy is cut short, so its central directory cannot be read.
    ASSERT_TRUE(ziptest::CutShort(P("cut.zip"), 0.5));
    // The local-header signature is followed by bytes that are not an archive.
    Put(P("garbage.zip"), "PK\x03\x04 not really an archive");
    // Intact directory, damaged data in the second entry: fails part-way.
    QByteArray noise;
    // The bytes come from a fixed formula, so every run of the test damages the same data.
    for (int i = 0; i < 40000; ++i)
        noise.append(char((i * 7919) ^ (i >> 3)));
    ASSERT_TRUE(ziptest::MakeZip(P("bad.zip"), {{"Deck/a.bin", noise}, {"Deck/b.bin", noise}}));
    QByteArray bytes = Get(P("bad.zip"));
    // Flipping bits three quarters of the way through lands in the second entry's data while the
    // directory stays readable.
    bytes[bytes.size() * 3 / 4] = char(bytes[bytes.size() * 3 / 4] ^ 0x5a);
    Put(P("bad.zip"), bytes);
    QStringList partial;
    EXPECT_FALSE(UnpackZipSafely(P("bad.zip"), P("Partial"), &partial));
    // Both entries are listed, since the second had been started when the damage showed.
    EXPECT_EQ(partial.size(), 2); // the second was being written when the damage showed
    for (const char *name : {"cut.zip", "garbage.zip", "missing.zip"}) {
        SCOPED_TRACE(name);
        QString error;
        QStringList files;
        EXPECT_FALSE(UnpackZipSafely(P(name), P("Staging"), &files, &error));
        EXPECT_FALSE(error.isEmpty());
        std::vector<ZipEntry> entries;
        EXPECT_FALSE(ListZipEntries(P(name), entries));
    }
    // None of the three archives may leave anything in Staging.
    EXPECT_TRUE(Tree(P("Staging")).isEmpty());
}

TEST_F(ZipArchiveTest, NamesInTheDosCodePageAreRead)
{
    // "Колода/а.txt" as a Windows archiver writes it without the UTF-8 flag.
    const QByteArray cp866("\x8a\xae\xab\xae\xa4\xa0/\xa0.txt");
    // The entry name is stored without the UTF-8 flag, so the reader must decode it from the DOS
    // code page.
    ASSERT_TRUE(ziptest::MakeZip(P("a.zip"), {{cp866, "text"}}));
    QStringList files;
    QString error;
    ASSERT_TRUE(UnpackZipSafely(P("a.zip"), P("Staging"), &files, &error)) << error.toStdString();
    EXPECT_EQ(files, QStringList({QStringLiteral("Колода/а.txt")}));
    EXPECT_EQ(Get(P("Staging/Колода/а.txt")), "text");
}
