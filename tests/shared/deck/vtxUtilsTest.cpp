/*
 * Unit tests for the vtx helpers: the CP1251 conversions, the data folder lookup, case-free path
 * resolution, deck folder names, rounding and integer division, the recording message sink, the
 * error type, and the bounded whole-file read and atomic write. Each test builds its own input,
 * mostly inside a QTemporaryDir that is removed when the test ends. The data-folder test changes
 * an environment variable and puts back the earlier value at the end. The message test also checks
 * that the sink unregisters itself when it leaves scope, so later code gets the normal message
 * target again.
 */
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vtx;

namespace {

// Creates any missing parent folders, then writes data to path; ASSERT_TRUE inside a void helper
// returns only from the helper, so a failed open marks the test failed without stopping it.
void Touch(const QString &path, const QByteArray &data = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(Cp1251, EveryByteSurvivesARoundTrip)
{
    // Byte b sits at index b, so one round trip covers every entry of the code page, including the
    // undefined ones.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = FromCp1251(all);
    // One character per byte: decoding drops or merges nothing.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(ToCp1251(text), all);
    // 0x98, undefined in 1251, is carried as U+0098.
    EXPECT_EQ(text[0x98].unicode(), 0x98);
}

TEST(Cp1251, KnownCharacters)
{
    struct Case
    {
        unsigned char byte;
        char16_t unicode;
    };
    // Each pair is checked in both directions, covering Cyrillic letters, Ё and ё, punctuation
    // above 0x7F and plain ASCII.
    const Case cases[] = {
        {0xC0, u'А'}, {0xFF, u'я'}, {0xA8, u'Ё'}, {0xB8, u'ё'},
        {0xB9, u'№'}, {0x96, u'–'}, {0xAB, u'«'}, {0x41, u'A'},
    };
    for (const Case &c : cases) {
        const QByteArray byte(1, static_cast<char>(c.byte));
        // The streamed byte value names the failing case in the output.
        EXPECT_EQ(FromCp1251(byte), QString(QChar(c.unicode))) << int(c.byte);
        EXPECT_EQ(ToCp1251(QString(QChar(c.unicode))), byte) << int(c.byte);
    }
}

TEST(Cp1251, CharactersOutsideBecomeQuestionMarks)
{
    // The star and the CJK character have no CP1251 byte, so each becomes one '?', while the
    // spaces and the Cyrillic word pass unchanged.
    EXPECT_EQ(ToCp1251(QStringLiteral("Таро ★ 漢")), ToCp1251(QStringLiteral("Таро")) + " ? ?");
    // A character outside the BMP is one "?", not two.
    EXPECT_EQ(ToCp1251(QString::fromUtf8("a\xF0\x9F\x82\xA1"
                                         "b")),
              QByteArray("a?b"));
    // Text made only of CP1251 characters must come back unchanged after encoding and then
    // decoding.
    EXPECT_EQ(FromCp1251(ToCp1251(QStringLiteral("Колесо Фортуны"))),
              QStringLiteral("Колесо Фортуны"));
}

TEST(DataFolder, FromEnvironmentOrPerUserFolder)
{
    // The old value is saved so it can be restored at the end; an empty saved value is left unset
    // rather than restored.
    const QByteArray saved = qgetenv("VATICINATORIX_HOME");
    QTemporaryDir dir;
    qputenv("VATICINATORIX_HOME", dir.path().toUtf8());
    // DataFolder gives the cleaned form of the variable's path, so the expectation is cleaned too.
    EXPECT_EQ(DataFolder(), QDir::cleanPath(dir.path()));
    qunsetenv("VATICINATORIX_HOME");
    // With the variable unset, the per-user fallback must end in the two fixed folder names.
    EXPECT_TRUE(DataFolder().endsWith("/NoxGroup/Vaticinatorix")) << DataFolder().toStdString();
    if (!saved.isEmpty())
        qputenv("VATICINATORIX_HOME", saved);
}

TEST(ResolvePath, MatchesExactlyFirstThenWithoutCase)
{
    QTemporaryDir dir;
    const QString base = dir.path();
    // Having both b.vxa and B.VXA shows that the exact spelling is tried before any case-free
    // match.
    Touch(base + "/Cards/Decks.db");
    Touch(base + "/Arranging/Sub/b.vxa");
    Touch(base + "/Arranging/Sub/B.VXA"); // an exact match wins over a case-free one
    Touch(base + "/Arranging/Other/c.vxa");

    struct Case
    {
        QString under;
        QString asked;
        QString expected;
    };
    // Backslashes count as separators, and each component is matched exactly if possible,
    // otherwise without case: "sub\\b.vxa" finds "Sub" by ignoring case, then "b.vxa" exactly. The
    // last case shows that a leading separator and doubled separators are dropped.
    const Case cases[] = {
        {base, "cards\\Decks.db", base + "/Cards/Decks.db"},
        {base, "CARDS/DECKS.DB", base + "/Cards/Decks.db"},
        {base + "/Arranging", "SUB\\B.VXA", base + "/Arranging/Sub/B.VXA"},
        {base + "/Arranging", "sub\\b.vxa", base + "/Arranging/Sub/b.vxa"},
        {base + "/Arranging", "OTHER\\C.VXA", base + "/Arranging/Other/c.vxa"},
        // A missing component stays as written, and so does everything after it.
        {base, "cards\\Missing\\decks.db", base + "/Cards/Missing/decks.db"},
        {base, "nowhere\\CARDS", base + "/nowhere/CARDS"},
        {base, "\\Cards\\\\Decks.db", base + "/Cards/Decks.db"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResolvePath(c.under, c.asked), c.expected) << c.asked.toStdString();
}

TEST(DeckFolderName, FolderOfDeckPaths)
{
    // Both separator styles are accepted; the name is the last part unless that part holds a dot,
    // in which case the part before it is used. A dot in an earlier part does not matter, and a
    // bare file name has no folder part, so it gives an empty name.
    const std::pair<QString, QString> cases[] = {
        {"C:\\Prog\\Cards\\Tarot\\DeckState.dat", "Tarot"},
        {"C:\\Prog\\Cards\\Tarot", "Tarot"},
        // A folder path whose last part holds a dot is taken as a file name.
        {"C:\\Prog\\Cards\\My.Deck", "Cards"},
        {"C:\\Prog\\Cards\\Tarot\\Tarot.vxk", "Tarot"},
        {"/home/u/.local/share/NoxGroup/Vaticinatorix/Cards/Tarot", "Tarot"},
        {"/home/u/.local/share/NoxGroup/Vaticinatorix/Cards/Tarot/Tarot.vxk", "Tarot"},
        {"C:\\Prog.v2\\Cards\\Tarot", "Tarot"},
        {"Tarot", "Tarot"},
        {"Tarot.vxk", ""},
    };
    for (const auto &[path, name] : cases)
        EXPECT_EQ(DeckFolderName(path), name) << path.toStdString();
}

TEST(Rounding, HalvesToEvenAndTruncation)
{
    // Exact halves go to the even neighbour (2.5 → 2, −1.5 → −2); anything off the half goes to
    // the nearest integer (2.5001 → 3, 2.4999 → 2).
    const std::pair<double, int> rounds[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0},
                                             {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}};
    for (const auto &[v, r] : rounds)
        EXPECT_EQ(Round(v), r) << v;
    // Trunc and Div drop the fraction toward zero, so −7 div 2 is −3, not −4.
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Div(7, 2), 3);
    EXPECT_EQ(Div(-7, 2), -3);
    EXPECT_EQ(Div(7, -2), -3);
}

TEST(Messages, RecordingSinkRecordsAndAnswers)
{
    {
        // While this sink lives, it records every message; each question takes the next queued
        // answer, in order.
        RecordingSink sink;
        sink.answers = {Answer::Yes, Answer::Cancel, Answer::Cancel};
        ShowError("плохо");
        ShowInformation("готово");
        EXPECT_EQ(AskYesNo("Вопрос", "Да?"), Answer::Yes);
        EXPECT_EQ(AskYesNoCancel("Вопрос", "Отмена?"), Answer::Cancel);
        // Cancel is not offered by a Yes/No question.
        EXPECT_EQ(AskYesNo("Вопрос", "Нет?"), Answer::No);
        // With the queue used up, a question gets No.
        EXPECT_EQ(AskYesNo("Вопрос", "По умолчанию?"), Answer::No);
        // Two notices and four questions make six entries; entry 3 is the Yes/No/Cancel question,
        // so its text is "Отмена?".
        ASSERT_EQ(sink.entries.size(), 6u);
        EXPECT_EQ(sink.entries[0].kind, MessageKind::Error);
        // ShowError and ShowInformation supply their own captions.
        EXPECT_EQ(sink.entries[0].caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(sink.entries[1].caption, QStringLiteral("Информация"));
        EXPECT_EQ(sink.Texts()[3], QStringLiteral("Отмена?"));
    }
    // The sink removes itself when it goes.
    EXPECT_EQ(dynamic_cast<RecordingSink *>(&Messages()), nullptr);
}

TEST(Errors, IndexOutOfBoundsCarriesItsText)
{
    try {
        ThrowIndexOutOfBounds();
        // Reached only if the call returns instead of throwing a VtxError.
        FAIL();
    } catch (const VtxError &e) {
        EXPECT_EQ(e.Text(), QStringLiteral("Index Out Of Bounds"));
    }
}

TEST(WriteFileAtomic, ReplacesWholeOrLeavesOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state.dat");
    // Writing twice to one path checks that the existing file is replaced and that the read sees
    // only the second content.
    ASSERT_TRUE(WriteFileAtomic(path, "first"));
    ASSERT_TRUE(WriteFileAtomic(path, "second"));
    QByteArray data;
    ASSERT_TRUE(ReadWholeFile(path, data));
    EXPECT_EQ(data, "second");

    // A target that cannot be replaced (a folder of that name): failure with a reason.
    QDir(dir.path()).mkdir("busy");
    QString error;
    EXPECT_FALSE(WriteFileAtomic(dir.filePath("busy"), "third", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath("busy")).isDir());
    // After the failed write, no leftover temporary file is left beside state.dat.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"state.dat"});

    // A target inside a missing folder fails without creating anything.
    EXPECT_FALSE(WriteFileAtomic(dir.filePath("no/such/file"), "x"));
    // Not even the missing first folder is created.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no")));
}

TEST(WriteFileAtomic, SaysWhyInRussian)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("folder");
    ASSERT_TRUE(WriteFileAtomic(dir.filePath("plain"), "x"));
    // "plain" is made a file first, so "plain/file" needs a folder where a file stands; each case
    // must name its own reason in Russian.
    const struct
    {
        QString path;
        const char *reason;
    } cases[] = {
        {dir.filePath("missing/file"), "не существует"},
        {dir.filePath("plain/file"), "файл на месте папки"},
        {dir.filePath("folder"), "папка"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(WriteFileAtomic(c.path, "data", &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
}

TEST(ReadWholeFile, BoundedAndReportsReadErrors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    ASSERT_TRUE(WriteFileAtomic(path, QByteArray(100, 'x')));
    QByteArray data;
    QString error;
    // The limit is inclusive: a 100-byte file is read with limit 100 and refused with limit 99.
    EXPECT_TRUE(ReadWholeFile(path, data, 100, &error));
    EXPECT_EQ(data.size(), 100);
    EXPECT_FALSE(ReadWholeFile(path, data, 99, &error));
    // A refused read leaves the buffer empty rather than partly filled.
    EXPECT_TRUE(data.isEmpty());
    EXPECT_FALSE(error.isEmpty());

    // Beyond the default limit: refused before anything is read (the file is sparse).
    QFile huge(dir.filePath("huge.bin"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(kReadWholeFileLimit + 1));
    huge.close();
    EXPECT_FALSE(ReadWholeFile(huge.fileName(), data));
    EXPECT_TRUE(data.isEmpty());

    // Opens but cannot be read: a folder, and memory that is not mapped.
    error.clear();
    EXPECT_FALSE(ReadWholeFile(dir.path(), data, kReadWholeFileLimit, &error));
    EXPECT_FALSE(error.isEmpty());
    // The mapped-memory case runs only where /proc/self/mem exists; elsewhere only the folder case
    // is covered.
    if (QFileInfo::exists("/proc/self/mem")) {
        error.clear();
        EXPECT_FALSE(ReadWholeFile("/proc/self/mem", data, kReadWholeFileLimit, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}
