/*
 * Tests the vtx "reading" commands, and the outputs of a few other commands, against a seeded data
 * folder. SetUp saves two readings through ReadingsDatabase and writes their card rows with raw
 * SQL inside the SaveReading callback, so each test starts from known ids held in m_good and
 * m_bad. Each test runs vtx through RunVtx and checks the exit code (0 done, 1 refused or failed,
 * 2 bad usage), the text on stdout or stderr, and the files written. The damage tests change the
 * database or limit file size first, then compare folder snapshots or file bytes to show that a
 * failing command leaves everything as it was.
 */
#include "VtxRun.h"
#include "readings/data/FolderSnapshot.h"
#include "readings/data/PdfText.h"
#include "shared/deck/QStringPrint.h"

#include "ExchangeFile.h"
#include "ReadingsDatabase.h"
#include "SavedReadings.h"
#include "SqlSupport.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// A seeded data folder with two saved readings on the demo folder deck and "three.vxa": the
// first with a client, a reversed card and an extra card; the second with stored cards
// that no spread can hold.
class VtxReading : public SeededVtxHome
{
protected:
    void SetUp() override
    {
        SeededVtxHome::SetUp();
        if (HasFatalFailure())
            return;

        ReadingsDatabase dm(m_home.path());
        ReadingsDatabase &store = dm;
        Client client;
        client.SurName = "Петрова";
        client.FirstName = "Анна";
        const int clientId = store.SaveClient(client);
        // Writes one card row: an extra below 0 makes a main card, and any other value is the
        // extra index, so row(id, 40, 1, 0, 0) puts card 40 as extra 0 beside position 1.
        auto row = [&](int id, int card, int pos, int reversed, int extra) {
            vxdb::Exec(dm.Database(),
                       extra < 0
                           ? ReadingsDatabase::SqlInsertMainCard(id, card, pos, reversed)
                           : ReadingsDatabase::SqlInsertExtraCard(id, card, pos, reversed, extra));
        };
        SavedReading r;
        r.Question = "Сменить ли работу?";
        r.Data = QDate(2025, 3, 5);
        r.Time = QTime(9, 30);
        r.Deck = "Demo";
        r.Arranging = "three.vxa";
        r.ClientID = clientId;
        // SaveReading hands the new reading's id to the callback, which writes the card rows, and
        // the id it returns is what the tests pass to vtx.
        m_good = store.SaveReading(r, [&](int id) {
            row(id, 0, 0, 0, -1);
            // Card 8 is the reversed one; in the export it becomes the record {1, 8, 1, -1}.
            row(id, 8, 1, 1, -1);
            row(id, 21, 2, 0, -1);
            row(id, 40, 1, 0, 0);
            return true;
        });
        // The second reading reuses r, so it keeps the time, deck and spread of the first, and
        // only the question, date and client change.
        r.Question = "Испорченный";
        r.Data = QDate(2024, 1, 1);
        r.ClientID = 0;
        m_bad = store.SaveReading(r, [&](int id) {
            // Card number 200 makes export refuse with "вне колоды" and makes show refuse with "do
            // not fit".
            row(id, 200, 0, 0, -1);
            row(id, 1, 1, 0, -1);
            row(id, 2, 2, 0, -1);
            return true;
        });
    }

    QString PathOf(const QString &name) const { return m_home.filePath(name); }

    static QByteArray Bytes(const QString &path)
    {
        QByteArray bytes;
        vtx::ReadWholeFile(path, bytes);
        return bytes;
    }
    // Opens a named connection for a single statement and closes it again, so the test holds no
    // connection to the file while vtx runs.
    static void Exec(const QString &database, const QString &sql)
    {
        const QString name = vxdb::OpenConnection("Test", database);
        vxdb::Exec(QSqlDatabase::database(name), sql);
        vxdb::CloseConnection(name);
    }

    static void DropJournalTriggers(const QString &database)
    {
        // The names are collected first and the triggers dropped afterwards; the inner block ends
        // the SELECT query before any DROP runs on the same connection.
        QStringList triggers;
        const QString name = vxdb::OpenConnection("Test", database);
        {
            QSqlQuery q = vxdb::Exec(QSqlDatabase::database(name),
                                     "SELECT name FROM sqlite_master WHERE type='trigger'");
            while (q.next())
                triggers << q.value(0).toString();
        }
        for (const QString &trigger : triggers)
            vxdb::Exec(QSqlDatabase::database(name), "DROP TRIGGER " + trigger);
        vxdb::CloseConnection(name);
    }

    int m_good = 0;
    int m_bad = 0;
};

} // namespace

TEST_F(VtxReading, ListShowsEveryReadingNewestFirst)
{
    const VtxResult r = RunVtx({"reading", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The fields of a list line are tab-separated: id, date as dd.MM.yyyy, time, surname and first
    // name, question, spread file and deck folder.
    EXPECT_EQ(lines[0], QString("%1\t05.03.2025\t09:30\tПетрова Анна\tСменить ли работу?\t"
                                "three.vxa\tDemo")
                            .arg(m_good));
    EXPECT_TRUE(lines[1].startsWith(QString("%1\t01.01.2024").arg(m_bad)));
    // An extra argument after "list" is a usage error.
    EXPECT_EQ(RunVtx({"reading", "list", "x"}).exitCode, 2);
}

TEST_F(VtxReading, ShowGivesTheReadingItsCardsAndInterpretation)
{
    QByteArray stateBefore;
    // hadState covers a deck with no state file: before and after, the read must fail alike and
    // give the same empty bytes.
    const bool hadState = vtx::ReadWholeFile(PathOf("Cards/Demo/DeckState.dat"), stateBefore);
    const VtxResult r = RunVtx({"reading", "show", QString::number(m_good), "--rtf",
                                PathOf("r.rtf"), "--png", PathOf("r.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char *expected :
         {"Вопрос: Сменить ли работу?", "Клиент: Петрова Анна", "(three.vxa)", "(Demo)", "  1. ",
          "  2. ", "  3. ", ", перевёрнутая", "     доп. 1: ", "Позиция карты 2 (доп. 1)."})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                 << r.out.toStdString();

    QByteArray rtf;
    ASSERT_TRUE(vtx::ReadWholeFile(PathOf("r.rtf"), rtf));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // Each newline in the RTF must be part of a CRLF pair.
    EXPECT_EQ(rtf.count('\n'), rtf.count("\r\n"));
    EXPECT_FALSE(rtf.contains("\\pict"));
    const QImage picture(PathOf("r.png"));
    ASSERT_FALSE(picture.isNull());
    // The picture is scaled so that its larger side is 500 pixels.
    EXPECT_TRUE(picture.width() == 500 || picture.height() == 500);

    // Looking leaves the deck's state as it was.
    QByteArray stateAfter;
    EXPECT_EQ(vtx::ReadWholeFile(PathOf("Cards/Demo/DeckState.dat"), stateAfter), hadState);
    EXPECT_EQ(stateAfter, stateBefore);
}

TEST_F(VtxReading, ExportWritesAnExchangeFileThatReadsBack)
{
    const QString file = PathOf("out.vxe");
    const VtxResult r = RunVtx({"reading", "export", QString::number(m_good), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const ExchangeReading read = ReadExchangeFile(file, m_home.path());
    // The records read as {position, card, reversed, extra}; they are ordered by position, with
    // the extra card after the main card of its position.
    const vtx::ExchangeRecords expected{
        {0, 0, 0, -1}, {1, 8, 1, -1}, {1, 40, 0, 0}, {2, 21, 0, -1}};
    EXPECT_EQ(read.spread->ExportCards, expected);
    EXPECT_EQ(read.spread->ExportDeckDir, "Demo");
    EXPECT_EQ(read.spread->ExportSpreadFile, "three.vxa");
    EXPECT_EQ(read.deckStatePath, PathOf("Cards/Demo/DeckState.dat"));
}

TEST_F(VtxReading, RefusalsSayWhy)
{
    struct Case
    {
        QStringList args;
        int code;
        const char *said;
    };
    const Case cases[] = {
        {{"reading", "show", "999"}, 1, "no saved reading 999"},
        {{"reading", "show"}, 2, "needs the ID"},
        {{"reading", "show", "1", "--png"}, 2, "--png needs a file name"},
        {{"reading", "export", QString::number(m_bad), PathOf("bad.vxe")}, 1, "вне колоды"},
        {{"reading", "export", "1"}, 2, "needs a reading ID and a file"},
        {{"reading", "show", QString::number(m_bad)}, 1, "do not fit"},
    };
    for (const Case &c : cases) {
        const VtxResult r = RunVtx(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said)))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    // A refused export must not leave a partial file behind.
    EXPECT_FALSE(QFileInfo::exists(PathOf("bad.vxe")));

    // A reading whose spread file has gone.
    QFile::remove(PathOf("Arranging/three.vxa"));
    const VtxResult gone = RunVtx({"reading", "show", QString::number(m_good)});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_TRUE(gone.err.contains("three.vxa")) << gone.err.toStdString();
}

// A reading whose only reversed card is an extra one: shown and exported the same way.
TEST_F(VtxReading, ShowAndExportGiveTheSavedOrientation)
{
    ReadingsDatabase dm(m_home.path());
    SavedReading r;
    r.Question = "Только доп. карта перевёрнута";
    r.Data = QDate(2025, 4, 1);
    r.Deck = "Demo";
    r.Arranging = "three.vxa";
    const int id = dm.SaveReading(r, [&](int id) {
        vxdb::Exec(dm.Database(), ReadingsDatabase::SqlInsertMainCard(id, 3, 0, 0));
        vxdb::Exec(dm.Database(), ReadingsDatabase::SqlInsertMainCard(id, 4, 1, 0));
        vxdb::Exec(dm.Database(), ReadingsDatabase::SqlInsertMainCard(id, 5, 2, 0));
        // The only reversed card is extra 0 at position 1, while the main card at that position is
        // upright.
        vxdb::Exec(dm.Database(), ReadingsDatabase::SqlInsertExtraCard(id, 50, 1, 1, 0));
        return true;
    });
    const VtxResult shown = RunVtx({"reading", "show", QString::number(id)});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    const QStringList lines = shown.out.split('\n');
    const auto extra = std::find_if(lines.begin(), lines.end(),
                                    [](const QString &l) { return l.contains("доп. 1: "); });
    ASSERT_NE(extra, lines.end()) << shown.out.toStdString();
    EXPECT_TRUE(extra->endsWith(", перевёрнутая")) << extra->toStdString();
    // Exactly one reversed mark proves that the extra card's orientation does not carry over to
    // the main card.
    EXPECT_EQ(shown.out.count(", перевёрнутая"), 1) << shown.out.toStdString();

    ASSERT_EQ(RunVtx({"reading", "export", QString::number(id), PathOf("one.vxe")}).exitCode, 0);
    const ExchangeReading read = ReadExchangeFile(PathOf("one.vxe"), m_home.path());
    // {1, 50, 1, 0} carries the reversed flag on the extra record and none on the main record {1,
    // 4, 0, -1}.
    const vtx::ExchangeRecords expected{{0, 3, 0, -1}, {1, 4, 0, -1}, {1, 50, 1, 0}, {2, 5, 0, -1}};
    EXPECT_EQ(read.spread->ExportCards, expected);
}

TEST_F(VtxReading, ShowWritesThePrintedReportAsPdf)
{
    const QString pdf = PathOf("reading.pdf");
    const VtxResult r = RunVtx({"reading", "show", QString::number(m_good), "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray bytes = Bytes(pdf);
    ASSERT_TRUE(bytes.startsWith("%PDF")) << bytes.left(20).toStdString();
    const QString text = pdftest::PdfText(bytes);
    for (const char *expected : {"Дата и время печати", "Позиция карты 2 (доп. 1).", "Страница 1"})
        EXPECT_TRUE(text.contains(pdftest::Squeezed(QString::fromUtf8(expected))))
            << expected << "\n"
            << text.left(400).toStdString();
    // The help text must list the --pdf option as well.
    EXPECT_TRUE(RunVtx({"--help"}).out.contains("--pdf FILE"));
}

// Outputs go through a temporary file: a write that fails part-way (here a file size limit,
// as a full disk does it) leaves the older file of that name whole.
TEST_F(VtxReading, FailedOutputKeepsTheOlderFile)
{
    QTemporaryDir out;
    const QString deckFile = PathOf("Cards/DemoFile/DemoFile.vxk");
    const QString spread = PathOf("Arranging/three.vxa");
    const QString id = QString::number(m_good);
    struct Case
    {
        QStringList args;
        QString file;
    };
    const Case cases[] = {
        {{"reading", "show", id, "--png", "@"}, "show.png"},
        {{"reading", "show", id, "--rtf", "@"}, "show.rtf"},
        {{"reading", "show", id, "--pdf", "@"}, "show.pdf"},
        {{"reading", "deal", deckFile, spread, "--seed", "1", "--png", "@"}, "deal.png"},
        {{"reading", "deal", deckFile, spread, "--seed", "1", "--rtf", "@"}, "deal.rtf"},
        {{"reading", "export", id, "@"}, "export.vxe"},
        {{"deck", "render", PathOf("Cards/Demo"), "@"}, "render.png"},
        {{"spread", "sketch", spread, "@"}, "sketch.png"},
    };
    // RunVtx runs this before the command; the soft and hard file-size limits are both 100 bytes.
    const auto limited = [] {
        // Writes beyond 100 bytes fail with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    for (const Case &c : cases) {
        const QString path = out.filePath(c.file);
        // The older file is written with known content so that it can be compared after the failed
        // run.
        ASSERT_TRUE(vtx::WriteFileAtomic(path, "older file"));
        QStringList args = c.args;
        // "@" in each case is the place where the output path goes.
        args.replaceInStrings("@", path);
        const VtxResult r = RunVtx(args, limited);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.file)) << r.err.toStdString();
        EXPECT_EQ(Bytes(path), "older file") << c.file.toStdString();
        // Nothing half-written is left beside it.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{c.file});
        QFile::remove(path);

        // Without the limit the same command writes the file.
        const VtxResult written = RunVtx(args);
        EXPECT_EQ(written.exitCode, 0) << args.join(' ').toStdString() << "\n"
                                       << written.err.toStdString();
        // More than 100 bytes shows that the limited run did hit the limit and did not fail for
        // another reason.
        EXPECT_GT(Bytes(path).size(), 100) << c.file.toStdString();
        QFile::remove(path);
    }
}

// A readings database that is a folder or lacks a designed column is named with what is
// wrong; the commands exit with 1 and change nothing.
// A database of the layout before the start-up upgrade (no DopCardPos, no RaskladType):
// every reading command upgrades it first, as the program's start does.
TEST_F(VtxReading, CommandsUpgradeADatabaseOfTheOlderLayout)
{
    const QString db = PathOf("DB/Readings.db");
    const QByteArray current = Bytes(db);
    const QString id = QString::number(m_good);
    for (const QStringList &args :
         {QStringList{"reading", "show", id}, QStringList{"reading", "list"},
          QStringList{"reading", "export", id, PathOf("old.vxe")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // Each pass restores the seeded file, because the command before it has already upgraded
        // the database in place.
        ASSERT_TRUE(vtx::WriteFileAtomic(db, current));
        // The extra card is older than the column that tells it from a main card.
        Exec(db, "DELETE FROM Cards WHERE DopCardPos >= 0");
        Exec(db, "ALTER TABLE Cards DROP COLUMN DopCardPos");
        Exec(db, "ALTER TABLE Arranging DROP COLUMN RaskladType");
        const VtxResult r = RunVtx(args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("no such column")) << r.err.toStdString();
        if (args[1] == "show") {
            for (const char *expected : {"Вопрос: Сменить ли работу?", "  1. ", "  3. "})
                EXPECT_TRUE(r.out.contains(QString::fromUtf8(expected))) << r.out.toStdString();
        }
        if (args[1] == "list") {
            EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts).size(), 2);
        }
        ReadingsDatabase dm(m_home.path());
        // 6 is the 3 main cards of each seeded reading, all marked as main (-1) by the upgrade.
        EXPECT_EQ(
            vxdb::Scalar(dm.Database(), "SELECT count(*) FROM Cards WHERE DopCardPos=-1").toInt(),
            6);
        // Both readings get RaskladType 0 from the upgrade.
        EXPECT_EQ(vxdb::Scalar(dm.Database(), "SELECT count(*) FROM Arranging WHERE RaskladType=0")
                      .toInt(),
                  2);
    }
    ExchangeReading exported = ReadExchangeFile(PathOf("old.vxe"), m_home.path());
    // The export holds 3 cards because the extra card was deleted before the upgrade.
    EXPECT_EQ(exported.spread->ExportCount, 3);
}

TEST_F(VtxReading, DamagedDatabaseIsReportedAndLeftAlone)
{
    const QString db = PathOf("DB/Readings.db");
    // The sound bytes are kept so that each damage case starts again from the seeded database.
    const QByteArray sound = Bytes(db);
    struct Case
    {
        const char *name;
        std::function<void()> damage;
        const char *said;
    };
    const Case cases[] = {
        {"a folder",
         [&] {
             QFile::remove(db);
             QDir().mkpath(db + "/inner");
         },
         "это папка"},
        // The journal's triggers name these columns: a file damaged so is one without them.
        {"readings without Deck",
         [&] {
             DropJournalTriggers(db);
             Exec(db, "ALTER TABLE Arranging DROP COLUMN Deck");
         },
         "нет столбца Deck"},
        {"cards without CardPos",
         [&] {
             DropJournalTriggers(db);
             Exec(db, "ALTER TABLE Cards DROP COLUMN CardPos");
         },
         "нет столбца CardPos"},
        {"no clients", [&] { Exec(db, "DROP TABLE Clients"); }, "нет таблицы Clients"},
        {"not a database", [&] { ASSERT_TRUE(vtx::WriteFileAtomic(db, QByteArray(2048, 'z'))); },
         "не читается"},
    };
    const QString id = QString::number(m_good);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        // The snapshot is taken after the damage, so only changes made by the commands count as
        // differences.
        const auto before = storagetest::Snapshot(m_home.path());
        for (const QStringList &args :
             {QStringList{"reading", "list"}, QStringList{"reading", "show", id},
              QStringList{"reading", "export", id, PathOf("x.vxe")}}) {
            const VtxResult r = RunVtx(args);
            EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
            EXPECT_TRUE(r.err.contains("Readings.db") && r.err.contains(QString::fromUtf8(c.said)))
                << args.join(' ').toStdString() << ": " << r.err.toStdString();
            EXPECT_EQ(storagetest::Differences(before, storagetest::Snapshot(m_home.path())),
                      QStringList());
        }
        // The damage may have left a folder or a file at the database path, so both are removed
        // before the bytes are restored.
        QDir(db).removeRecursively();
        QFile::remove(db);
        ASSERT_TRUE(vtx::WriteFileAtomic(db, sound));
    }
}
