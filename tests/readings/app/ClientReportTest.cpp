// The client report from the client list, as the program wires it: every reading laid out
// again on the table, with its notes.

#include "AppTestUtil.h"
#include "CardsTable.h"
#include "ClientDialogs.h"
#include "ProgramHooks.h"
#include "ReadingsDatabase.h"
#include "RtfReader.h"
#include "SqlSupport.h"
#include "readings/data/PdfText.h"
#include "readings/dialogs/DialogTestUtil.h"

#include <QPushButton>
#include <QTableView>

namespace {

using ClientReport = apptest::ProgramFolder;

TEST_F(ClientReport, ReportHoldsEveryReadingWithItsInterpretationAndNotes)
{
    Start();
    // The table must have dealt cards, since each saved reading stores the table's cards through
    // SaveCards.
    ASSERT_GE(Window().DealForScreenshot(), 0);
    ReadingsDatabase &readings = Window().Readings();
    Client client;
    client.SurName = QStringLiteral("Петрова");
    client.FirstName = QStringLiteral("Анна");
    const int clientId = readings.SaveClient(client);
    const bool strength = Window().CurrentDeck().StrengthIsEight();
    int day = 0;
    // Two readings on days that follow each other, both with the current deck and spread; the
    // SaveReading callback gets the new reading's id and saves the table's cards under it.
    for (const char *question : {"Сменить ли работу?", "Переезжать ли?"}) {
        SavedReading reading;
        reading.Question = QString::fromUtf8(question);
        reading.Data = QDate(2025, 3, ++day);
        reading.Time = QTime(9, 30);
        reading.Deck = vtx::DeckFolderName(Window().CurrentDeck().DeckFileName());
        reading.Arranging = SpreadRelativePath(Home(), Window().CurrentSpreadFile);
        reading.ClientID = clientId;
        readings.SaveReading(reading,
                             [&](int id) { return Window().Table().SaveCards(id, strength); });
    }
    // The notes table exists once the journal part of the program has made it.
    vxdb::Exec(
        readings.Database(),
        "CREATE TABLE IF NOT EXISTS ReadingNotes (ArrID INTEGER PRIMARY KEY, Notes TEXT NOT NULL "
        "DEFAULT '', NotesChanged TEXT, Outcome TEXT NOT NULL DEFAULT '', OutcomeChanged "
        "TEXT)");
    // Notes and an outcome are stored for ArrID 1, so the report must show "Перезвонить в мае" and
    // "Сбылось".
    vxdb::Exec(readings.Database(),
               "INSERT INTO ReadingNotes (ArrID, Notes, Outcome) VALUES (1, 'Перезвонить в мае', "
               "'Сбылось')");
    // Both readings were saved with the same cards, so the first line of this interpretation must
    // appear twice in the report.
    const QString interpretation =
        vtx::RtfToPlainText(Window().Table().ComposeInterpretation(false));

    // Runs once the modal client list appears: it clicks the first row to choose the client, then
    // sets m_nextFile before each report button to give that report's target file.
    dialogtest::WhenShown([&] {
        auto *clients = qobject_cast<ClientListDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(clients, nullptr);
        QTest::mouseClick(clients->Grid()->viewport(), Qt::LeftButton, {},
                          clients->Grid()->visualRect(clients->Model()->index(0, 0)).center());
        m_nextFile = Home() + QStringLiteral("/anna.pdf");
        dialogtest::Click(clients, "ButtonReportPdf");
        m_nextFile = Home() + QStringLiteral("/anna.rtf");
        dialogtest::Click(clients, "ButtonReportRtf");
        if (!qEnvironmentVariableIsEmpty("VX_SHOTS"))
            clients->grab().save(qEnvironmentVariable("VX_SHOTS") + "/clients-window.png");
        dialogtest::Click(clients, "ButtonCancel");
    });
    Trigger("ActionKlients");

    QByteArray rtf;
    ASSERT_TRUE(vtx::ReadWholeFile(Home() + QStringLiteral("/anna.rtf"), rtf));
    // The RTF report is read as bytes, decoded from CP1251 and then turned into plain text.
    const QString text = vtx::RtfToPlainText(vtx::FromCp1251(rtf));
    for (const QString &expected :
         {QStringLiteral("Петрова Анна"), QStringLiteral("Раскладов: 2"),
          QStringLiteral("Вопрос: Сменить ли работу?"), QStringLiteral("Вопрос: Переезжать ли?"),
          QStringLiteral("Перезвонить в мае"), QStringLiteral("Исход"), QStringLiteral("Сбылось"),
          QStringLiteral("Карты")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    // Each reading's interpretation is the one the table composes.
    const QString firstLine = interpretation.section('\n', 0, 0).trimmed();
    ASSERT_FALSE(firstLine.isEmpty());
    EXPECT_EQ(text.count(firstLine), 2) << firstLine.toStdString();

    QByteArray pdf;
    ASSERT_TRUE(vtx::ReadWholeFile(Home() + QStringLiteral("/anna.pdf"), pdf));
    // The extracted text and the expected phrases both go through pdftest::Squeezed, so they are
    // compared in the same form.
    const QString printed = pdftest::Squeezed(pdftest::PdfText(pdf));
    EXPECT_TRUE(printed.contains(pdftest::Squeezed(QStringLiteral("Перезвонить в мае"))));
    EXPECT_TRUE(printed.contains(pdftest::Squeezed(QStringLiteral("Сменить ли работу?"))));
}

} // namespace
