// The journal in the windows: the search field and filters of the saved readings list, notes
// and outcome in both reading dialogs, and the statistics window with its charts.
#include "Journal.h"
#include "JournalFilterBar.h"
#include "OpenReadingDialog.h"
#include "ReadingsDatabase.h"
#include "SaveReadingDialog.h"
#include "StatisticsWindow.h"
#include "readings/data/StorageTestUtil.h"
#include "readings/dialogs/DialogTestUtil.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTableView>
#include <QTableWidget>

using namespace storagetest;
using namespace dialogtest;

class JournalWindows : public ProgramFolder
{
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        Client client;
        client.SurName = "Петрова";
        client.FirstName = "Анна";
        m_anna = m_dm.SaveClient(client);
        // Card 16 comes up in every reading; the month of May holds two.
        m_move = Add("Вопрос о переезде весной", QDate(2025, 4, 10), m_anna, {16, 36, 22, 8});
        m_work = Add("Работа: стоит ли менять?", QDate(2025, 5, 1), 0, {16, 50, 64, 1});
        m_rest = Add("Отпуск у моря", QDate(2025, 5, 20), m_anna, {16, 2, 37, 51});
    }

    int Add(const char *question, QDate date, int client, QList<int> cards)
    {
        SavedReading r;
        r.Question = QString::fromUtf8(question);
        r.Data = date;
        r.Time = QTime(10, 0);
        r.Deck = "Rider";
        r.Arranging = "way.vxa";
        r.ClientID = client;
        return m_dm.SaveReading(r, [&](int id) {
            for (int pos = 0; pos < cards.size(); ++pos)
                ReadingsDatabase::InsertCard(m_dm.Database(), id, {cards[pos], pos, 0, -1});
            return true;
        });
    }

    QList<int> ListedIds(const OpenReadingDialog &dialog)
    {
        QList<int> ids;
        for (int row = 0; row < dialog.Model()->rowCount(); ++row)
            ids << dialog.Model()->FieldText(row, "ID").toInt();
        return ids;
    }

    QTemporaryDir m_config;
    ReadingsDatabase m_dm{Folder()};
    int m_anna = 0;
    int m_move = 0;
    int m_work = 0;
    int m_rest = 0;
};

TEST_F(JournalWindows, SearchAsYouTypeFiltersTheListAndTheFoundReadingOpens)
{
    OpenReadingDialog dialog(m_dm, nullptr, Folder());
    std::optional<ChosenReading> chosen;
    WhenShown([&] {
        EXPECT_EQ(ListedIds(dialog), (QList<int>{m_rest, m_work, m_move}));
        QLineEdit *search = dialog.Filters()->SearchField();
        Type(search, "ПЕР");
        // "пер" is in "переезде" and in "перемены"… only the move here.
        EXPECT_EQ(ListedIds(dialog), (QList<int>{m_move}));
        QTest::keyClick(search, Qt::Key_Backspace);
        QTest::keyClick(search, Qt::Key_Backspace);
        // One letter: "П" of "переезде", "Петрова" and "Отпуск", in any case.
        EXPECT_EQ(ListedIds(dialog), (QList<int>{m_rest, m_move}));
        search->clear();
        Type(search, "башня");
        EXPECT_EQ(ListedIds(dialog), (QList<int>{m_rest, m_work, m_move}));
        // The client filter narrows the card's readings to hers.
        QComboBox *client = dialog.Filters()->ClientBox();
        client->setCurrentIndex(client->findData(m_anna));
        EXPECT_EQ(ListedIds(dialog), (QList<int>{m_rest, m_move}));
        QComboBox *card = dialog.Filters()->CardBox();
        card->setCurrentIndex(card->findData(8));
        EXPECT_EQ(ListedIds(dialog), (QList<int>{m_move}));
        SaveShot(dialog, "journal-open-dialog");

        // The note of the found reading is written on "ОК", which Enter in the field presses.
        Type(dialog.NotesEdit(), "Переехали в июне");
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Return);
    });
    chosen = dialog.ChooseSavedReading();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->reading.ID, m_move);
    const vxjournal::ReadingNote note = vxjournal::LoadNote(m_dm.Database(), m_move);
    EXPECT_EQ(note.Notes, "Переехали в июне");
    EXPECT_TRUE(note.NotesChanged.isValid());
    EXPECT_FALSE(note.OutcomeChanged.isValid());
}

TEST_F(JournalWindows, NotesFollowTheCurrentReadingAndCancelDropsOnlyUnsavedEdits)
{
    vxjournal::SaveNote(m_dm.Database(), m_work, "Про офис", "Ушёл");
    OpenReadingDialog dialog(m_dm, nullptr, Folder());
    WhenShown([&] {
        // The newest reading is current: its note is empty.
        EXPECT_EQ(dialog.NotesEdit()->toPlainText(), "");
        Type(dialog.OutcomeEdit(), "Отдохнули");
        // Moving to the next reading keeps the outcome typed for the first.
        dialog.Grid()->setFocus();
        QTest::keyClick(dialog.Grid(), Qt::Key_Down);
        EXPECT_EQ(dialog.NotesEdit()->toPlainText(), "Про офис");
        EXPECT_EQ(dialog.OutcomeEdit()->toPlainText(), "Ушёл");
        Type(dialog.NotesEdit(), " и отдел");
        Click(&dialog, "ButtonCancel");
    });
    EXPECT_FALSE(dialog.ChooseSavedReading().has_value());
    EXPECT_EQ(vxjournal::LoadNote(m_dm.Database(), m_rest).Outcome, "Отдохнули");
    EXPECT_EQ(vxjournal::LoadNote(m_dm.Database(), m_work).Notes, "Про офис");
}

TEST_F(JournalWindows, SaveDialogWritesNotesWithTheReading)
{
    SaveReadingDialog dialog(m_dm, nullptr, Folder());
    int saved = -1;
    WhenShown([&] {
        Type(dialog.findChild<QLineEdit *>("EditQuestion"), "Новый вопрос");
        Type(dialog.NotesEdit(), "Заметка при сохранении");
        SaveShot(dialog, "journal-save-dialog");
        Click(&dialog, "ButtonOk");
    });
    saved = dialog.SaveReading(Folder() + "/Cards/Rider/Rider.vxk", Folder() + "/Arranging/way.vxa",
                               [](int) { return true; });
    ASSERT_GT(saved, 0);
    const vxjournal::ReadingNote note = vxjournal::LoadNote(m_dm.Database(), saved);
    EXPECT_EQ(note.Notes, "Заметка при сохранении");
    EXPECT_EQ(note.Outcome, "");
    EXPECT_EQ(vxjournal::FindReadings(m_dm.Database(), {.text = "при сохранении"}),
              std::vector<int>{saved});
}

namespace {

// Clicks a bar of a chart where its value lies, as the user would.
void ClickBar(QChartView *view, const QPointF &value)
{
    QChart *chart = view->chart();
    const QPointF inChart = chart->mapToPosition(value, chart->series().first());
    const QPoint at = view->mapFromScene(chart->mapToScene(inChart));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

QList<int> TableIds(const QTableWidget *table)
{
    QList<int> ids;
    for (int row = 0; row < table->rowCount(); ++row)
        ids << table->item(row, 0)->data(Qt::UserRole).toInt();
    return ids;
}

} // namespace

TEST_F(JournalWindows, StatisticsWindowChartsAndAClickListsAndOpensReadings)
{
    QList<int> opened;
    StatisticsWindow window(m_dm, [&](int id) { opened << id; });
    window.Reload();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QChart *cards = window.CardsView()->chart();
    ASSERT_EQ(cards->series().size(), 1);
    auto *bars = qobject_cast<QAbstractBarSeries *>(cards->series().first());
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->barSets().size(), 2);
    EXPECT_EQ(window.Current().readings, 3);
    EXPECT_EQ(window.Current().cards.front().card, 16);
    SaveShot(window, "journal-statistics");

    // The top bar is the most frequent card: the Tower of all three readings.
    const int top = bars->barSets().first()->count() - 1;
    ClickBar(window.CardsView(), {window.Current().cards.front().expected / 2, top - 0.125});
    EXPECT_TRUE(window.ReadingsCaption()->text().contains("XVI Башня"))
        << window.ReadingsCaption()->text().toStdString();
    EXPECT_EQ(TableIds(window.Readings()), (QList<int>{m_rest, m_work, m_move}));

    // May, the second month, holds two readings.
    ASSERT_EQ(window.Current().months.size(), 2u);
    ClickBar(window.MonthsView(), {1, 1});
    EXPECT_EQ(TableIds(window.Readings()), (QList<int>{m_rest, m_work}));

    // The filters choose the readings counted.
    Type(window.Filters()->SearchField(), "моря");
    EXPECT_EQ(window.Current().readings, 1);
    EXPECT_EQ(window.Current().cardsDealt, 4);
    EXPECT_EQ(window.Readings()->rowCount(), 0);
    ClickBar(window.MonthsView(), {0, 0.5});
    ASSERT_EQ(TableIds(window.Readings()), (QList<int>{m_rest}));

    // A double click on a listed reading opens it.
    QTableWidget *list = window.Readings();
    const QRect cell = list->visualItemRect(list->item(0, 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(opened, (QList<int>{m_rest}));
}
