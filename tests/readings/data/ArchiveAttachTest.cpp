/*
 * Tests of ArchiveAttacher, which installs zip archives of decks or of spreads into a demo data
 * folder. The fixture builds archives outside the folder: DeckArchive packs a renamed copy of the
 * demo deck, and Zip writes a list of entries. Most tests compare Snapshot of the folder before
 * and after an attach. ExpectNoLeftovers checks that no hidden .vx-* entries stay behind. The
 * cases cover installing and registering a deck, skipping loose top-level files, installing
 * spreads, refusing archives, size and entry limits, rolling back a failed move into place, and
 * running a list of archives with a fresh log.
 */
#include "ArchiveAttach.h"
#include "DeckRegistry.h"
#include "LibraryTestUtil.h"
#include "SpreadRegistry.h"
#include "ZipArchive.h"
#include "shared/deck/ZipTestUtil.h"

using namespace storagetest;

namespace {

// The result of ReadWholeFile is not checked, so a file that cannot be read gives whatever
// ReadWholeFile left in data, which starts empty.
QByteArray ReadBytes(const QString &path)
{
    QByteArray data;
    vtx::ReadWholeFile(path, data);
    return data;
}

// Shift-and-xor steps from a fixed seed, keeping the low byte of each state, so every run builds
// the same varied bytes.
QByteArray Noise(int size)
{
    QByteArray data;
    quint32 x = 2463534242u;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        data.append(char(x));
    }
    return data;
}

} // namespace

class ArchiveAttach : public DemoFolder
{
protected:
    void SetUp() override
    {
        DemoFolder::SetUp();
        // The deck and spread registries exist before every test, so attaching can look rows up
        // and update them.
        m_decks.EnsureDeckRegistry();
        m_spreads.EnsureRegistry();
    }

    // The demo folder deck copied outside under another name and packed as "Удалить колоду"
    // packs it.
    QString DeckArchive(const QString &name)
    {
        const QString folder = Outside(name);
        const QString cards = PathOf("Cards/Demo");
        QDir().mkpath(folder);
        // Only the files at the top of the demo deck folder are copied; subfolders are not.
        for (const QString &file : QDir(cards).entryList(QDir::Files))
            QFile::copy(cards + '/' + file, folder + '/' + file);
        QString error;
        const QString zip = Outside(name.toLower() + ".zip");
        EXPECT_TRUE(vtx::PackFolderToZip(zip, folder, name, &error)) << error.toStdString();
        return zip;
    }

    QString Zip(const QString &name, const std::vector<ziptest::Entry> &entries)
    {
        const QString zip = Outside(name);
        EXPECT_TRUE(ziptest::MakeZip(zip, entries));
        return zip;
    }

    QByteArray SpreadBytes() { return ReadBytes(PathOf("Arranging/three.vxa")); }

    // No staging or replaced files are left in the program folder.
    void ExpectNoLeftovers()
    {
        // Hidden entries are listed too, because the .vx-* names this check looks for start with a
        // dot.
        const QStringList hidden =
            QDir(Folder()).entryList({".vx-*"}, QDir::AllEntries | QDir::Hidden);
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(' ').toStdString();
    }

    // Both registries are built at construction, before SetUp runs, from Folder().
    DeckRegistry m_decks{Folder()};
    SpreadRegistry m_spreads{Folder()};
};

TEST_F(ArchiveAttach, DeckArchiveIsInstalledAndRegistered)
{
    const QString zip = DeckArchive("Tarot2");
    ArchiveAttacher attacher(m_decks, Folder(), AttachMode::Decks);
    QStringList log;
    std::vector<int> archivePercents;
    QStringList started;
    vtx::ZipProgress progress;
    progress.fileStarted = [&](const QString &f) { started << f; };
    // Only the second argument is recorded, the percentage of the whole archive; its last report
    // must be 100.
    progress.progressed = [&](int, int archive) { archivePercents.push_back(archive); };
    const AttachResult result = attacher.AttachArchive(zip, log, progress);

    // The copied deck's file count is the count the success line reports and the number of
    // fileStarted calls.
    const int files = int(QDir(Outside("Tarot2")).entryList(QDir::Files).size());
    EXPECT_TRUE(result.attached);
    EXPECT_EQ(result.deckFolders, QStringList({"Tarot2"}));
    EXPECT_EQ(log, QStringList({"***********",
                                QString("Колода из файла tarot2.zip подключена успешно. Извлечено "
                                        "файлов: %1")
                                    .arg(files)}));
    EXPECT_EQ(started.size(), files);
    ASSERT_FALSE(archivePercents.empty());
    EXPECT_EQ(archivePercents.back(), 100);
    EXPECT_EQ(Snapshot(PathOf("Cards/Tarot2")), Snapshot(Outside("Tarot2")));
    // The registry row found here must be the same one after the archive is attached again.
    const int id = m_decks.FindDeckId("Tarot2");
    EXPECT_NE(id, -1);
    EXPECT_FALSE(m_decks.GetDeckInfo("Tarot2").NotFound);
    ExpectNoLeftovers();

    // The same archive again overwrites the files and updates the same row.
    QFile::remove(PathOf("Cards/Tarot2/BackL.jpg"));
    log.clear();
    EXPECT_TRUE(attacher.AttachArchive(zip, log).attached);
    EXPECT_EQ(m_decks.FindDeckId("Tarot2"), id);
    EXPECT_EQ(Snapshot(PathOf("Cards/Tarot2")), Snapshot(Outside("Tarot2")));
}

TEST_F(ArchiveAttach, OnlyDeckFoldersAreInstalled)
{
    // Loose files at the top would land on the registry and the generic texts.
    const auto cardsBefore = ReadBytes(PathOf("Cards/Info.dat"));
    const auto registryBefore = ReadBytes(PathOf("Cards/Decks.db"));
    const QByteArray back = ReadBytes(PathOf("Cards/Demo/BackL.jpg"));
    // Only New1 and New2 are installed as deck folders. That makes fileCount 3: two files in New1
    // and one in New2. Notes is not installed, and the top-level Decks.db and Info.dat are not
    // written.
    const QString zip =
        Zip("mixed.zip", {{"Decks.db", "not a database"},
                          {"Info.dat", "not the generic texts"},
                          {"Notes/readme.txt", "words"},
                          {"New1/BackL.jpg", back},
                          {"New1/Info.dat", vtx::ToCp1251("[DeckName]\r\nНовая\r\n[DeckName]\r\n")},
                          {"New2/New2.vxk", ReadBytes(PathOf("Cards/DemoFile/DemoFile.vxk"))}});
    ArchiveAttacher attacher(m_decks, Folder(), AttachMode::Decks);
    QStringList log;
    const AttachResult result = attacher.AttachArchive(zip, log);
    EXPECT_TRUE(result.attached);
    EXPECT_EQ(result.deckFolders, QStringList({"New1", "New2"}));
    EXPECT_EQ(result.fileCount, 3);
    EXPECT_EQ(ReadBytes(PathOf("Cards/Info.dat")), cardsBefore);
    EXPECT_FALSE(QFileInfo::exists(PathOf("Cards/Notes")));
    EXPECT_NE(m_decks.FindDeckId("New1"), -1);
    EXPECT_NE(m_decks.FindDeckId("New2"), -1);
    // The deck name is read from the installed Info.dat, which is written in CP1251.
    EXPECT_EQ(m_decks.GetDeckInfo("New1").DeckName, QStringLiteral("Новая"));
    EXPECT_FALSE(registryBefore.isEmpty());
}

TEST_F(ArchiveAttach, SpreadArchiveIsInstalled)
{
    // Only Extra2/new.vxa is installed, giving one extracted file. The top-level Arranging.db and
    // notes.txt are not written.
    const QString zip = Zip("spreads.zip", {{"Arranging.db", "not a database"},
                                            {"notes.txt", "words"},
                                            {"Extra2/new.vxa", SpreadBytes()}});
    const QByteArray registry = ReadBytes(PathOf("Arranging/Arranging.db"));
    ArchiveAttacher attacher(m_decks, Folder(), AttachMode::Spreads);
    QStringList log;
    EXPECT_TRUE(attacher.AttachArchive(zip, log).attached);
    EXPECT_EQ(log, QStringList({"***********", "Расклады из файла spreads.zip подключены успешно. "
                                               "Извлечено файлов: 1"}));
    EXPECT_EQ(ReadBytes(PathOf("Arranging/Extra2/new.vxa")), SpreadBytes());
    EXPECT_FALSE(QFileInfo::exists(PathOf("Arranging/notes.txt")));
    EXPECT_EQ(ReadBytes(PathOf("Arranging/Arranging.db")), registry);
    m_spreads.RefreshRegistry(false, true);
    // After a refresh, the spread is found under its upper-case relative path, with a backslash
    // separator.
    EXPECT_NE(m_spreads.FindSpreadId("EXTRA2\\NEW.VXA"), -1);
    ExpectNoLeftovers();
}

TEST_F(ArchiveAttach, RejectedArchivesChangeNothing)
{
    const QByteArray back = ReadBytes(PathOf("Cards/Demo/BackL.jpg"));
    // An absolute path in the local file-name encoding, pointing outside the data folder. An entry
    // with this name must not create the file.
    const QByteArray escaped = QFile::encodeName(Outside("escaped.txt"));
    QByteArray noise = Noise(60000);
    struct Case
    {
        const char *what;
        AttachMode mode;
        QString zip;
        // c.log holds the lines expected right after the separator. A case whose first line starts
        // with "Ошибка. Файл" must also have a reason as the third line.
        QStringList log; // after the separator line; the reason line is checked to exist
    };
    const QString deckZip = DeckArchive("Tarot2");
    const QString spreadZip = Zip("spread.zip", {{"Extra2/new.vxa", SpreadBytes()}});
    const QString cut = Zip("cut.zip", {{"Cut/BackL.jpg", back}, {"Cut/big.bin", noise}});
    // Cutting the archive to 0.6 of its size ends it inside an entry.
    ASSERT_TRUE(ziptest::CutShort(cut, 0.6));
    const QString damaged =
        Zip("damaged.zip", {{"Bad/BackL.jpg", back}, {"Bad/a.bin", noise}, {"Bad/b.bin", noise}});
    QByteArray bytes = ReadBytes(damaged);
    // One byte three quarters into the archive is flipped with 0x5a. For a 100000-byte file, that
    // is byte 75000.
    bytes[bytes.size() * 3 / 4] = char(bytes[bytes.size() * 3 / 4] ^ 0x5a);
    WriteFile(damaged, bytes);

    const QString notDeck = "Ошибка. В файле %1 колода не найдена.";
    const QString notSpread = "Ошибка. В файле %1 расклад не найден.";
    const QString refused = "Ошибка. Файл %1 не подключен.";
    const std::vector<Case> cases = {
        {"spread archive as a deck", AttachMode::Decks, spreadZip, {notDeck.arg("spread.zip")}},
        {"deck archive as spreads", AttachMode::Spreads, deckZip, {notSpread.arg("tarot2.zip")}},
        {"pictures without a back",
         AttachMode::Decks,
         Zip("pictures.zip", {{"Pics/a.jpg", back}, {"Pics/ETC1.jpg", back}}),
         {notDeck.arg("pictures.zip")}},
        // Earlier files it would overwrite are kept.
        {"files of an installed deck without a back",
         AttachMode::Decks,
         Zip("overwrite.zip", {{"Demo/Info.dat", "evil"}, {"Demo/Major01.jpg", "evil"}}),
         {notDeck.arg("overwrite.zip")}},
        {"no file at all",
         AttachMode::Decks,
         Zip("empty.zip", {{"Empty/", {}, false, true}}),
         {notDeck.arg("empty.zip"), "Архив не содержит ни одного файла."}},
        {"spread in capitals",
         AttachMode::Spreads,
         Zip("capitals.zip", {{"a.txt", "x"}, {"B.VXA", SpreadBytes()}}),
         {notSpread.arg("capitals.zip")}},
        {"dot-dot",
         AttachMode::Decks,
         Zip("dotdot.zip", {{"Evil/BackL.jpg", back}, {"../escaped.txt", "x"}}),
         {refused.arg("dotdot.zip")}},
        {"absolute",
         AttachMode::Decks,
         Zip("absolute.zip", {{"Evil/BackL.jpg", back}, {escaped, "x"}}),
         {refused.arg("absolute.zip")}},
        {"drive letter",
         AttachMode::Spreads,
         Zip("drive.zip", {{"C:\\escaped.vxa", SpreadBytes()}, {"x.vxa", SpreadBytes()}}),
         {refused.arg("drive.zip")}},
        {"symbolic link",
         AttachMode::Decks,
         Zip("link.zip", {{"Evil/BackL.jpg", back}, {"Evil/link", escaped, true}}),
         {refused.arg("link.zip")}},
        {"cut short in an entry", AttachMode::Decks, cut, {refused.arg("cut.zip")}},
        {"damaged part-way", AttachMode::Decks, damaged, {refused.arg("damaged.zip")}},
        {"missing archive",
         AttachMode::Decks,
         Outside("missing.zip"),
         {refused.arg("missing.zip")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = Snapshot(Folder());
        ArchiveAttacher attacher(m_decks, Folder(), c.mode);
        QStringList log;
        const AttachResult result = attacher.AttachArchive(c.zip, log);
        EXPECT_FALSE(result.attached);
        ASSERT_GE(log.size(), 2);
        EXPECT_EQ(log[0], "***********");
        EXPECT_EQ(log.mid(1, c.log.size()), c.log);
        // Only refusals of the whole file log a reason line, which makes three lines in all with
        // the separator.
        if (c.log[0].startsWith("Ошибка. Файл")) {
            EXPECT_EQ(log.size(), 3) << "the reason is logged";
        }
        // A refused archive leaves every file in the folder as it was, writes nothing outside it,
        // and registers no Evil deck.
        EXPECT_EQ(before, Snapshot(Folder())) << log.join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(Outside("escaped.txt")));
        EXPECT_EQ(m_decks.FindDeckId("Evil"), -1);
    }
}

// Archives over a limit of what one archive may unpack are refused before or while
// unpacking, and leave the data folder as it was. The limits are lowered so that small
// archives reach them.
TEST_F(ArchiveAttach, ArchivesOverALimitAreRefused)
{
    const QByteArray back = ReadBytes(PathOf("Cards/Demo/BackL.jpg"));
    struct Limits
    {
        // The four UnpackLimits values: total unpacked bytes, compression ratio, ratio allowance
        // and entry count.
        qint64 total, ratio, allowance, entries;
    };
    struct Case
    {
        const char *what;
        Limits limits;
        std::vector<ziptest::Entry> entries;
        const char *reason;
    };
    std::vector<ziptest::Entry> many = {{"Many/BackL.jpg", back}};
    // One file plus 60 empty folder entries gives 61 entries, over the limit of 50 in the first
    // case.
    for (int i = 0; i < 60; ++i)
        many.push_back({QByteArray("Many/empty") + QByteArray::number(i) + '/', {}, false, true});
    const std::vector<Case> cases = {
        {"more entries than allowed",
         {qint64(2) << 30, 200, 16 << 20, 50},
         many,
         "слишком много элементов"},
        {"more unpacked bytes than allowed",
         {1 << 20, 200, 0, 20000},
         {{"Big/BackL.jpg", back}, {"Big/a.bin", Noise(700000)}, {"Big/b.bin", Noise(700000)}},
         "слишком большой объём"},
        // A megabyte of zeros packs into about a kilobyte.
        {"more than 200 times its own size",
         {qint64(2) << 30, 200, 0, 20000},
         {{"Bomb/BackL.jpg", "b"}, {"Bomb/zeros.bin", QByteArray(8 << 20, '\0')}},
         "слишком большой объём"},
    };
    // The current limits are saved, so that each case can restore them right after its attach.
    const auto saved = Limits{vtx::UnpackLimits::MaxTotal, vtx::UnpackLimits::MaxRatio,
                              vtx::UnpackLimits::MinRatioAllowance, vtx::UnpackLimits::MaxEntries};
    const auto set = [](const Limits &l) {
        vtx::UnpackLimits::MaxTotal = l.total;
        vtx::UnpackLimits::MaxRatio = l.ratio;
        vtx::UnpackLimits::MinRatioAllowance = l.allowance;
        vtx::UnpackLimits::MaxEntries = l.entries;
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own archive name, limit1.zip to limit3.zip.
        const QString zip = Zip(QString("limit%1.zip").arg(++n), c.entries);
        const auto before = Snapshot(Folder());
        set(c.limits);
        ArchiveAttacher attacher(m_decks, Folder(), AttachMode::Decks);
        QStringList log;
        const AttachResult result = attacher.AttachArchive(zip, log);
        set(saved);
        EXPECT_FALSE(result.attached);
        EXPECT_TRUE(result.reason.contains(QString::fromUtf8(c.reason)))
            << result.reason.toStdString();
        EXPECT_EQ(before, Snapshot(Folder()));
        // The same attacher is used again with the normal limits restored.
        ExpectNoLeftovers();
        // Within the limits the same archive attaches.
        EXPECT_TRUE(attacher.AttachArchive(zip, log).attached) << log.join('\n').toStdString();
    }
}

TEST_F(ArchiveAttach, FailureWhileMovingIntoPlacePutsEverythingBack)
{
    // The archive replaces two files of the installed deck, then needs a folder where the
    // deck has a file.
    const QString zip = Zip("clash.zip", {{"Demo/BackL.jpg", "new back"},
                                          {"Demo/Info.dat", "new texts"},
                                          {"Demo/New/a.txt", "new"},
                                          {"Demo/ETC1.jpg/x.txt", "clash"}});
    // The clash comes after the deck's BackL.jpg and Info.dat have been replaced. The folder must
    // still match this snapshot.
    const auto before = Snapshot(Folder());
    ArchiveAttacher attacher(m_decks, Folder(), AttachMode::Decks);
    QStringList log;
    EXPECT_FALSE(attacher.AttachArchive(zip, log).attached);
    ASSERT_EQ(log.size(), 3);
    // The log holds the separator, the refusal, and a reason that names the clashing ETC1.jpg.
    EXPECT_EQ(log[1], "Ошибка. Файл clash.zip не подключен.");
    EXPECT_TRUE(log[2].contains("ETC1.jpg")) << log[2].toStdString();
    EXPECT_EQ(before, Snapshot(Folder()));
    ExpectNoLeftovers();
}

TEST_F(ArchiveAttach, ListedArchivesRunInOrderWithAFreshLog)
{
    const QString good = DeckArchive("Tarot2");
    const QString bad = Zip("bad.zip", {{"x.txt", "x"}});
    ArchiveAttacher attacher(m_decks, Folder(), AttachMode::Decks);
    QStringList log{"old line"};
    int before = 0;
    // The callback runs before each archive, three times in all. The log drops "old line", and
    // each archive adds two lines: a separator and its result.
    const auto results =
        attacher.AttachListedArchives({good, bad, good}, log, {}, [&] { ++before; });
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(before, 3);
    EXPECT_TRUE(results[0].attached);
    EXPECT_FALSE(results[1].attached);
    EXPECT_TRUE(results[2].attached);
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log[3], "Ошибка. В файле bad.zip колода не найдена.");
    EXPECT_TRUE(log[5].startsWith("Колода из файла tarot2.zip подключена успешно."));

    const QStringList none;
    // An empty list attaches nothing, returns no results, and still clears the log.
    EXPECT_TRUE(attacher.AttachListedArchives(none, log).empty());
    EXPECT_TRUE(log.isEmpty());
}
