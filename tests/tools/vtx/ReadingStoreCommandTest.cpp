#include "VtxRun.h"

#include "ExchangeFile.h"
#include "ReadingsDatabase.h"
#include "SavedReadings.h"
#include "SqlSupport.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

namespace {

// A seeded data folder with two saved readings on the demo folder deck and "three.vxa": the
// first with a client, a reversed card and an extra card; the second with stored cards
// that no spread can hold.
class VtxReading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("VATICINATORIX_HOME", m_home.path().toUtf8());
        const VtxResult seeded = RunVtx({"seed"});
        ASSERT_EQ(seeded.exitCode, 0) << seeded.err.toStdString();

        ReadingsDatabase dm(m_home.path());
        ReadingsDatabase &store = dm;
        Client client;
        client.SurName = "Петрова";
        client.FirstName = "Анна";
        const int clientId = store.SaveClient(client);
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
        m_good = store.SaveReading(r, [&](int id) {
            row(id, 0, 0, 0, -1);
            row(id, 8, 1, 1, -1);
            row(id, 21, 2, 0, -1);
            row(id, 40, 1, 0, 0);
            return true;
        });
        r.Question = "Испорченный";
        r.Data = QDate(2024, 1, 1);
        r.ClientID = 0;
        m_bad = store.SaveReading(r, [&](int id) {
            row(id, 200, 0, 0, -1);
            row(id, 1, 1, 0, -1);
            row(id, 2, 2, 0, -1);
            return true;
        });
    }

    QString PathOf(const QString &name) const { return m_home.filePath(name); }

    QTemporaryDir m_home;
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
    EXPECT_EQ(lines[0], QString("%1\t05.03.2025\t09:30\tПетрова Анна\tСменить ли работу?\t"
                                "three.vxa\tDemo")
                            .arg(m_good));
    EXPECT_TRUE(lines[1].startsWith(QString("%1\t01.01.2024").arg(m_bad)));
    EXPECT_EQ(RunVtx({"reading", "list", "x"}).exitCode, 2);
}

TEST_F(VtxReading, ShowGivesTheReadingItsCardsAndInterpretation)
{
    QByteArray stateBefore;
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
    EXPECT_EQ(rtf.count('\n'), rtf.count("\r\n"));
    EXPECT_FALSE(rtf.contains("\\pict"));
    const QImage picture(PathOf("r.png"));
    ASSERT_FALSE(picture.isNull());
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
    EXPECT_FALSE(QFileInfo::exists(PathOf("bad.vxe")));

    // A reading whose spread file has gone.
    QFile::remove(PathOf("Arranging/three.vxa"));
    const VtxResult gone = RunVtx({"reading", "show", QString::number(m_good)});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_TRUE(gone.err.contains("three.vxa")) << gone.err.toStdString();
}
