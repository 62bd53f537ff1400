// The storage commands reached through the main window's actions, as the program wires them.

#include "ProgramHooks.h"
#include "AppTestUtil.h"
#include "CardsTable.h"
#include "JournalFilterBar.h"
#include "ReadingsDatabase.h"
#include "SavedReadings.h"
#include "StatisticsWindow.h"

#include <QChart>
#include <QChartView>
#include <QLineEdit>
#include <QTableWidget>

#include <QFile>

namespace {

// Fixture built on ProgramFolder, where the program's storage hooks are connected to the window.
// Cards() exports what lies on the table as exchange records and discards the texts.
class ProgramHooks : public apptest::ProgramFolder
{
protected:
    vtx::ExchangeRecords Cards()
    {
        vtx::ExchangeRecords cards;
        vtx::ExchangeTexts texts;
        Window().Table().ExportCards(cards, texts, true);
        return cards;
    }
};

// Compares two exports record by record, in order, by position, card, reversal and extra index
// only; other fields are ignored, and a size mismatch fails at once.
bool SameCards(const vtx::ExchangeRecords &a, const vtx::ExchangeRecords &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Position != b[i].Position || a[i].Card != b[i].Card ||
            a[i].Reversed != b[i].Reversed || a[i].Extra != b[i].Extra)
            return false;
    return true;
}

TEST_F(ProgramHooks, EveryStorageCommandIsEnabled)
{
    Start();
    // With the program's hooks connected, every listed storage and deck command must be enabled.
    for (const char *name :
         {"ActionTSave", "ActionTLoad", "ActionKlients", "ActionTPrint", "ActionERTF",
          "ActionERTFpict", "ActionEClipBoard", "ActionEClipBoardPict", "ActionExportVTX",
          "ActionImportVTX", "ActionTNew", "ActionDeckChenge", "ActionAddDeck", "ActionAddRasklad",
          "ActionStatistics"})
        EXPECT_TRUE(Window().Action(name)->isEnabled()) << name;
}

TEST_F(ProgramHooks, StatisticsListAReadingAndOpenItOntoTheTable)
{
    Start();
    // The table is filled first; its export becomes the reference for what reopening must restore.
    ASSERT_GE(Window().DealForScreenshot(), 0);
    const vtx::ExchangeRecords dealt = Cards();
    SavedReading reading;
    reading.Question = "Что принесёт весна?";
    reading.Data = QDate(2025, 3, 1);
    reading.Time = QTime(9, 0);
    reading.Deck = vtx::DeckFolderName(Window().CurrentDeck().DeckFileName());
    reading.Arranging = SpreadRelativePath(Home(), Window().CurrentSpreadFile);
    const bool strength = Window().CurrentDeck().StrengthIsEight();
    // The reading is saved straight through the database, with SaveCards writing the table's cards
    // for the new id. The table is then cleared so that reopening can be detected.
    const int id = Window().Readings().SaveReading(
        reading, [&](int readingId) { return Window().Table().SaveCards(readingId, strength); });
    Window().Table().ClearTable();
    ASSERT_FALSE(SameCards(Cards(), dealt));

    Trigger("ActionStatistics");
    auto *statistics = Window().findChild<StatisticsWindow *>();
    ASSERT_NE(statistics, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(statistics));
    EXPECT_EQ(statistics->Current().readings, 1);
    // The one month's bar lists the reading; a double click lays it out again.
    QChartView *months = statistics->MonthsView();
    QChart *chart = months->chart();
    // Point of the first bar: the chart value (0, 0.5), halfway up a bar of height 1, is mapped to
    // the chart scene and then to view coordinates.
    const QPoint bar = months->mapFromScene(
        chart->mapToScene(chart->mapToPosition({0, 0.5}, chart->series().first())));
    QTest::mouseClick(months->viewport(), Qt::LeftButton, {}, bar);
    QTableWidget *list = statistics->Readings();
    ASSERT_EQ(list->rowCount(), 1);
    const QPoint row = list->visualItemRect(list->item(0, 2)).center();
    // A single click selects the row; the double click then lays the reading out on the table.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    EXPECT_TRUE(SameCards(Cards(), dealt));
    EXPECT_EQ(list->item(0, 0)->data(Qt::UserRole).toInt(), id);
    statistics->close();
}

TEST_F(ProgramHooks, ExchangeFileExportedAndImportedRestoresTheReading)
{
    Start();
    ASSERT_GE(Window().DealForScreenshot(), 0);
    const vtx::ExchangeRecords dealt = Cards();
    ASSERT_FALSE(dealt.empty());

    // m_nextFile answers the next file request, and m_requests records every request. Exactly one
    // save request with suffix vxe is expected.
    m_nextFile = Home() + QStringLiteral("/reading.vxe");
    Trigger("ActionExportVTX");
    ASSERT_TRUE(QFile::exists(m_nextFile));
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_TRUE(m_requests[0].save);
    EXPECT_EQ(m_requests[0].suffix, QStringLiteral("vxe"));

    Trigger("ActionTClear");
    ASSERT_FALSE(Window().Table().HasCards());

    Trigger("ActionImportVTX");
    EXPECT_TRUE(SameCards(Cards(), dealt));
    // Importing makes the exchange file itself the current spread file.
    EXPECT_EQ(Window().CurrentSpreadFile, m_nextFile);
}

TEST_F(ProgramHooks, DamagedExchangeFileChangesNothing)
{
    Start();
    ASSERT_GE(Window().DealForScreenshot(), 0);
    const vtx::ExchangeRecords dealt = Cards();
    const QString spread = Window().CurrentSpreadFile;

    m_nextFile = Home() + QStringLiteral("/broken.vxe");
    QFile file(m_nextFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Bytes that form no exchange file. The import must raise a message and leave both the table
    // and the spread file unchanged.
    file.write("not an exchange file at all");
    file.close();
    m_sink.entries.clear();
    Trigger("ActionImportVTX");

    EXPECT_FALSE(m_sink.entries.empty());
    EXPECT_TRUE(SameCards(Cards(), dealt));
    EXPECT_EQ(Window().CurrentSpreadFile, spread);
}

TEST_F(ProgramHooks, RtfDocumentOfTheReading)
{
    Start();
    ASSERT_GE(Window().DealForScreenshot(), 0);
    m_nextFile = Home() + QStringLiteral("/reading.rtf");
    Trigger("ActionERTF");
    QFile file(m_nextFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("{\\rtf"));

    // Cancelled: nothing is written.
    m_nextFile.clear();
    // With m_nextFile empty, the file request is answered as cancelled. The file is removed first,
    // so that its absence afterwards shows nothing was written.
    QFile::remove(Home() + QStringLiteral("/reading.rtf"));
    Trigger("ActionERTFpict");
    EXPECT_FALSE(QFile::exists(Home() + QStringLiteral("/reading.rtf")));
}

} // namespace
