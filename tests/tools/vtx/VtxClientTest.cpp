/*
 * Exercises the vtx client commands report, export and erase, and their refusals, on a seeded data
 * folder. SetUp adds two clients and three readings through ReadingsDatabase. It also writes a
 * note and an outcome for one reading straight into the ReadingNotes table with SQL. Each test
 * runs vtx and then reads back what it produced: the RTF and PDF files, the JSON file or the
 * database itself. The m_ fields keep the ids returned by SaveClient and SaveReading, so tests can
 * address the same rows.
 */
#include "VtxRun.h"
#include "readings/data/PdfText.h"

#include "ReadingsDatabase.h"
#include "RtfReader.h"
#include "SqlSupport.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// A seeded data folder with two clients: Петрова with two readings on the demo deck and
// "three.vxa" (one with notes), Сидоров with one.
class VtxClient : public SeededVtxHome
{
protected:
    void SetUp() override
    {
        SeededVtxHome::SetUp();
        // A fatal failure in the base SetUp leaves no usable data folder, so the clients and
        // readings are not added.
        if (HasFatalFailure())
            return;
        ReadingsDatabase dm(m_home.path());
        m_anna = AddClient(dm, "Петрова");
        m_ivan = AddClient(dm, "Сидоров");
        m_annaReading = AddReading(dm, m_anna, "Сменить ли работу?", 5);
        AddReading(dm, m_anna, "Переезд", 6);
        m_ivanReading = AddReading(dm, m_ivan, "Здоровье", 7);
        // IF NOT EXISTS lets this statement run whether or not the database already has the table.
        vxdb::Exec(dm.Database(),
                   "CREATE TABLE IF NOT EXISTS ReadingNotes (ArrID INTEGER PRIMARY KEY, Notes TEXT "
                   "NOT NULL "
                   "DEFAULT '', NotesChanged TEXT, Outcome TEXT NOT NULL DEFAULT '', "
                   "OutcomeChanged TEXT)");
        // Only Петрова's first reading gets the note "Перезвонить в мае" and the outcome
        // "Сбылось".
        vxdb::Exec(dm.Database(),
                   QString("INSERT INTO ReadingNotes (ArrID, Notes, Outcome) VALUES (%1, "
                           "'Перезвонить в мае', 'Сбылось')")
                       .arg(m_annaReading));
    }

    static int AddClient(ReadingsDatabase &dm, const char *surname)
    {
        Client client;
        client.SurName = QString::fromUtf8(surname);
        return dm.SaveClient(client);
    }

    static int AddReading(ReadingsDatabase &dm, int clientId, const char *question, int day)
    {
        SavedReading r;
        r.Question = QString::fromUtf8(question);
        r.Data = QDate(2025, 3, day);
        r.Time = QTime(9, 30);
        r.Deck = "Demo";
        r.Arranging = "three.vxa";
        r.ClientID = clientId;
        // Each reading gets three cards numbered day, day+10 and day+20 at positions 0 to 2; day 5
        // gives 5, 15 and 25, and day 7 gives 7, 17 and 27.
        return dm.SaveReading(r, [&](int id) {
            for (int pos = 0; pos < 3; ++pos)
                ReadingsDatabase::InsertCard(dm.Database(), id, {day + pos * 10, pos, 0, -1});
            return true;
        });
    }

    QString PathOf(const QString &name) const { return m_home.filePath(name); }

    int m_anna = 0;
    int m_ivan = 0;
    int m_annaReading = 0;
    int m_ivanReading = 0;
};

TEST_F(VtxClient, ReportHoldsEveryReadingOfTheClient)
{
    const VtxResult r = RunVtx({"client", "report", QString::number(m_anna), "--rtf",
                                PathOf("anna.rtf"), "--pdf", PathOf("anna.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QByteArray rtf;
    ASSERT_TRUE(vtx::ReadWholeFile(PathOf("anna.rtf"), rtf));
    // The report is written in CP1251, so it is decoded before the RTF markup is stripped.
    const QString text = vtx::RtfToPlainText(vtx::FromCp1251(rtf));
    for (const char *expected : {"Петрова", "Раскладов: 2", "Вопрос: Сменить ли работу?",
                                 "Вопрос: Переезд", "Перезвонить в мае", "Сбылось", "Карты"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // Сидоров's question must not appear in Петрова's report.
    EXPECT_FALSE(text.contains(QStringLiteral("Здоровье")));

    // The interpretation is the one vtx reading show composes for the same reading.
    const VtxResult shown = RunVtx({"reading", "show", QString::number(m_annaReading)});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    // The interpretation is everything after the first blank line of reading show's output; only
    // its first line is looked for in the report.
    const QString interpretation = shown.out.section(QStringLiteral("\n\n"), 1).trimmed();
    const QString firstLine = interpretation.section('\n', 0, 0).trimmed();
    ASSERT_FALSE(firstLine.isEmpty());
    EXPECT_TRUE(text.contains(firstLine)) << firstLine.toStdString();

    QByteArray pdf;
    ASSERT_TRUE(vtx::ReadWholeFile(PathOf("anna.pdf"), pdf));
    // Squeezed is applied to both the extracted PDF text and the expected phrases, so both sides
    // are compared in the same form.
    const QString printed = pdftest::Squeezed(pdftest::PdfText(pdf));
    EXPECT_TRUE(printed.contains(pdftest::Squeezed(QStringLiteral("Перезвонить в мае"))));
    EXPECT_TRUE(printed.contains(pdftest::Squeezed(QStringLiteral("Вопрос: Переезд"))));
}

TEST_F(VtxClient, ExportWritesTheClientsDataAsJson)
{
    const VtxResult r = RunVtx({"client", "export", QString::number(m_anna), PathOf("anna.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QByteArray bytes;
    ASSERT_TRUE(vtx::ReadWholeFile(PathOf("anna.json"), bytes));
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(root["Client"].toObject()["SurName"].toString(), QStringLiteral("Петрова"));
    const QJsonArray readings = root["Readings"].toArray();
    ASSERT_EQ(readings.size(), 2);
    // The export lists the reading with the note first, and that reading carries its three cards.
    EXPECT_EQ(readings[0].toObject()["Notes"].toString(), QStringLiteral("Перезвонить в мае"));
    EXPECT_EQ(readings[0].toObject()["Cards"].toArray().size(), 3);
}

TEST_F(VtxClient, EraseNeedsYesAndRemovesOnlyThatClient)
{
    // Without --yes, erase only reports how many readings would go and exits with 1; the count
    // check below shows all three readings are still there.
    const VtxResult asked = RunVtx({"client", "erase", QString::number(m_anna)});
    EXPECT_EQ(asked.exitCode, 1);
    EXPECT_TRUE(asked.err.contains(QStringLiteral("Будет удалено раскладов: 2.")))
        << asked.err.toStdString();
    {
        ReadingsDatabase dm(m_home.path());
        EXPECT_EQ(dm.Readings().size(), 3u);
    }
    const VtxResult erased = RunVtx({"client", "erase", QString::number(m_anna), "--yes"});
    ASSERT_EQ(erased.exitCode, 0) << erased.err.toStdString();
    EXPECT_TRUE(erased.out.contains("with 2 readings"));
    ReadingsDatabase dm(m_home.path());
    const std::vector<SavedReading> left = dm.Readings();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].ID, m_ivanReading);
    EXPECT_EQ(dm.Cards(m_ivanReading).size(), 3u);
    // Only Сидоров's three cards remain and the ReadingNotes row of Петрова's reading is gone, so
    // erase removes the client's cards and notes as well.
    EXPECT_EQ(vxdb::Scalar(dm.Database(), "Select count(*) from Cards").toInt(), 3);
    EXPECT_EQ(vxdb::Scalar(dm.Database(), "Select count(*) from ReadingNotes").toInt(), 0);
    EXPECT_FALSE(dm.FindClient(m_anna).has_value());
    EXPECT_TRUE(dm.FindClient(m_ivan).has_value());
}

TEST_F(VtxClient, WrongArgumentsAndUnknownClients)
{
    struct Case
    {
        QStringList args;
        int code;
    };
    // Missing output paths and a non-numeric id are usage errors (2); a well-formed command for
    // the absent client 99 is refused (1).
    const Case cases[] = {
        {{"client", "report", "1"}, 2},
        {{"client", "report", "x", "--pdf", "a.pdf"}, 2},
        {{"client", "report", "99", "--pdf", PathOf("none.pdf")}, 1},
        {{"client", "export", "1"}, 2},
        {{"client", "export", "99", PathOf("none.json")}, 1},
        {{"client", "erase", "99", "--yes"}, 1},
        {{"client", "erase"}, 2},
        {{"client", "nothing"}, 2},
    };
    for (const Case &c : cases) {
        const VtxResult r = RunVtx(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args.join(' ').toStdString() << r.err.toStdString();
    }
    // The refused commands must not leave output files behind.
    EXPECT_FALSE(QFileInfo::exists(PathOf("none.pdf")));
    EXPECT_FALSE(QFileInfo::exists(PathOf("none.json")));
}

} // namespace
