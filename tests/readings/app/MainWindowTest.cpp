/*
 * Drives the main window through its actions, through mouse clicks and drags on the drawing
 * surface, and through its dialogs, then checks the resulting deck, cards table, open views and
 * stored settings. Each test of the DataFolder fixture gets its window from Start(). It acts on it
 * through Trigger, Surface, PilePoint and Carry. Stop() ends the window, so that what it wrote at
 * exit can be read back from Store(). Dialogs that would block are replaced by static Runner
 * callbacks, which a test sets before the command that opens them. Messages are collected in
 * m_sink, which tests count, or clear before the call under test.
 */
#include "AppTestUtil.h"
#include "CardDescriptionView.h"
#include "CardsTable.h"
#include "LargeCardView.h"
#include "PictureView.h"
#include "RtfReader.h"
#include "SettingsDialog.h"
#include "Spread.h"
#include "SpreadInfoView.h"
#include "SqlSupport.h"
#include "shared/deck/QStringPrint.h"

#include "LoadProgressWindow.h"
#include "PileBox.h"
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QScreen>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

using namespace apptest;

namespace {

// Number of the card lying on a table position, read from its slot; used after clicks and drags to
// see what landed where.
int CardOn(MainWindow &window, int position)
{
    return window.Table().Slot(position).CardNumber;
}

// Centre of a position's card rectangle, used as the target of clicks and drops so that they hit
// the position itself.
QPoint SlotCentre(MainWindow &window, int position)
{
    return window.Table().Slot(position).CardRect().center();
}

} // namespace

class MainWindowTest : public DataFolder
{
};

TEST_F(MainWindowTest, FirstStartOpensTheFirstDeckAndTheWaySpread)
{
    MainWindow &window = Start();
    // The first start writes the current kBarVersion under Params/ResetBarVersion in the settings
    // store.
    EXPECT_EQ(Store().value("Params/ResetBarVersion").toInt(), MainWindow::kBarVersion);
    // With no remembered spread the window opens Arranging/way.vxa; on failure the streamed
    // message prints the actual path.
    EXPECT_TRUE(window.CurrentSpreadFile.endsWith("Arranging/way.vxa"))
        << window.CurrentSpreadFile.toStdString();
    EXPECT_GT(window.Table().PositionCount(), 0);
    // NextIndex 0 means no position has received a card yet.
    EXPECT_EQ(window.Table().NextIndex(), 0);
    EXPECT_EQ(window.CurrentDeck().PileCount(), kCardCount);
    EXPECT_FALSE(window.CurrentDeck().DeckName().isEmpty());
    // A deck without a state file asks for shuffling first.
    EXPECT_EQ(window.CurrentDeck().State(), rsShuffle);
    // The checked shuffle command mirrors the deck's rsShuffle state.
    EXPECT_TRUE(window.Action("ActionShuffle")->isChecked());
    // The clock command shows H:MM or HH:MM, the same form ClockText produces below.
    EXPECT_TRUE(
        window.Action("ActionTime")->text().contains(QRegularExpression("^\\d{1,2}:\\d\\d$")));

    // The spread's description comes up once, when the window is first activated.
    QApplication::setActiveWindow(&window);
    // QTRY_VERIFY waits, because the view comes up from event handling after activation and not
    // during the setActiveWindow call.
    QTRY_VERIFY(SpreadInfoView::Existing() && SpreadInfoView::Existing()->isVisible());
    SpreadInfoView::Existing()->close();
    // Deactivating and activating again must not bring the closed description back; processEvents
    // lets queued activation handling run before the check.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    EXPECT_FALSE(SpreadInfoView::Existing()->isVisible());

    // The deck and the spread are remembered at exit.
    Stop();
    // Stop() closes the window, and only after that are LastArranging and LastDeck expected in the
    // store.
    EXPECT_TRUE(Store().value("Params/LastArranging").toString().endsWith("way.vxa"));
    EXPECT_FALSE(Store().value("Params/LastDeck").toString().isEmpty());
}

TEST_F(MainWindowTest, ClockShowsHoursAsTheyAreAndTwoDigitMinutes)
{
    // 9:05 shows that the hour is not padded and the minutes are padded to two digits; midnight
    // gives 0:00, not 00:00.
    EXPECT_EQ(MainWindow::ClockText(QTime(9, 5)), "9:05");
    EXPECT_EQ(MainWindow::ClockText(QTime(14, 30)), "14:30");
    EXPECT_EQ(MainWindow::ClockText(QTime(0, 0)), "0:00");
}

TEST_F(MainWindowTest, WholeCelticCrossWithTheMouse)
{
    MainWindow &window = Start();
    window.LoadSpread(PathOf("Arranging\\celtic.vxa"));
    CardsTable &table = window.Table();
    Deck &deck = window.CurrentDeck();
    // The celtic spread must lay out exactly ten positions, which the loop below relies on.
    ASSERT_EQ(table.PositionCount(), 10);
    // Left edge of the table area: the draw margin, plus the pile width, plus an 8-pixel gap. The
    // final comparison covers only the part of the surface to the right of it, leaving out the
    // pile strip.
    const int tableLeft = MainWindow::kLeftDraw + window.PileWidth() + 8;
    // copy() detaches this snapshot of the surface with empty positions from later drawing; it is
    // the reference for the pixel checks after dealing and after clearing.
    const QImage laidOut = window.Surface().Front().copy();

    // Shuffle and cut by pressing the pile.
    auto pile = [&deck] {
        // Snapshot of the pile order, index 0 first, so that a shuffle shows up as a changed
        // vector.
        std::vector<int> cards;
        for (int p = 0; p < deck.PileCount(); ++p)
            cards.push_back(deck.CardAt(p));
        return cards;
    };
    Trigger("ActionShuffle");
    const std::vector<int> before = pile();
    // In the shuffle state a click on the pile shuffles it, so the order must then differ from the
    // snapshot.
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, PilePoint(30));
    EXPECT_NE(pile(), before);
    // ActionShift switches the deck to cutting (rsCut); the next click on the pile cuts it there.
    Trigger("ActionShift");
    EXPECT_EQ(deck.State(), rsCut);
    const int top = deck.CardAt(0);
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, PilePoint(10));
    // Worked example: the click at PilePoint(10) moves the top 11 cards under the rest. The old
    // top card therefore ends at index kCardCount - 11, which is 67 in a 78-card deck.
    EXPECT_EQ(deck.CardAt(kCardCount - 11), top) << "the top 11 cards went under the rest";

    // ActionVibor enters the choose state, in which cards are dragged from the pile onto
    // positions.
    Trigger("ActionVibor");
    // A card released on the third position while the second is empty goes back.
    const int next = deck.CardAt(0);
    Carry(PilePoint(0), SlotCentre(window, 0));
    EXPECT_EQ(CardOn(window, 0), next);
    // Position 2 refuses the card while position 1 is empty. The card goes back, NextIndex stays
    // at 1, and the pile has lost only the first card.
    Carry(PilePoint(0), SlotCentre(window, 2));
    EXPECT_EQ(table.NextIndex(), 1);
    EXPECT_EQ(deck.State(), rsChoose);
    EXPECT_EQ(deck.PileCount(), kCardCount - 1);

    // Positions 1 to 9 are filled in order, each from PilePoint(5). The card that gets carried is
    // the one at pile index 5, so it is read before the drag. Each must land face up and be marked
    // OnTable.
    for (int position = 1; position < 10; ++position) {
        const int card = deck.CardAt(5);
        Carry(PilePoint(5), SlotCentre(window, position));
        ASSERT_EQ(CardOn(window, position), card) << position;
        EXPECT_EQ(deck.Card(card).Place, OnTable);
        EXPECT_EQ(table.Slot(position).State(), PositionSlot::kFaceUp);
    }
    // With all ten positions filled, the deck moves to rsExtraChoose and the extra-card command is
    // checked. ActionTurned is disabled while cards lie on the table.
    EXPECT_EQ(deck.State(), rsExtraChoose);
    EXPECT_TRUE(window.Action("ActionDop")->isChecked());
    EXPECT_FALSE(window.Action("ActionTurned")->isEnabled()) << "cards lie on the table";

    // An extra card on the first position.
    Carry(PilePoint(0), SlotCentre(window, 0));
    // Dropping on a filled position adds an extra card to it. Ten laid cards plus one extra leave
    // kCardCount - 11 in the pile. The state stays rsExtraChoose, so more extras can follow.
    EXPECT_EQ(table.ExtraCount(0), 1);
    EXPECT_EQ(deck.PileCount(), kCardCount - 11);
    EXPECT_EQ(deck.State(), rsExtraChoose);

    // The table shows cards where it showed empty positions.
    const QPoint centre = SlotCentre(window, 4);
    // Position 4 must now be drawn differently from the empty layout.
    EXPECT_NE(window.Surface().Front().pixel(centre), laidOut.pixel(centre));

    // Left click: the description, opened on the interpretation; right click: the large view.
    const QString name = table.Slot(4).Card.Name;
    // A left click opens the description view on page 0, with the name label set to the card's
    // name and with non-empty text.
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, centre);
    CardDescriptionView *description = CardDescriptionView::Existing();
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->isVisible());
    EXPECT_EQ(description->findChild<QLabel *>("cxLabelCardName")->text(), name);
    EXPECT_EQ(description->Pages()->currentIndex(), 0);
    EXPECT_FALSE(description->PageText(0)->toPlainText().trimmed().isEmpty());
    // A right click on the same point opens the large view of the same card.
    QTest::mouseClick(Surface(), Qt::RightButton, {}, centre);
    ASSERT_NE(LargeCardView::Existing(), nullptr);
    EXPECT_TRUE(LargeCardView::Existing()->isVisible());
    EXPECT_EQ(LargeCardView::Existing()->LargeCard().Name, name);

    // Clearing puts every card back and the table as it was laid out.
    Trigger("ActionTClear");
    // After clearing, all kCardCount cards are back in the pile and the next position is 0. The
    // deck returns to rsChoose, not to shuffling.
    EXPECT_EQ(deck.PileCount(), kCardCount);
    EXPECT_EQ(table.NextIndex(), 0);
    EXPECT_EQ(deck.State(), rsChoose);
    // Only the table area is compared pixel by pixel with the empty layout; the pile strip left of
    // tableLeft is excluded.
    const QRect area(tableLeft, 0, laidOut.width() - tableLeft, laidOut.height());
    EXPECT_EQ(window.Surface().Front().copy(area), laidOut.copy(area));
}

TEST_F(MainWindowTest, NewDeckMessageComesOnceTheWindowIsShown)
{
    // The window is built here instead of by Start(), so the settings are read by hand first; it
    // is not shown until later.
    CurrentSettings() = ProgramSettings::Read();
    MainWindow window;
    ASSERT_TRUE(window.CurrentDeck().IsNewDeck());
    // The new-deck message must not be raised while the window is still hidden.
    EXPECT_FALSE(m_sink.Texts().contains(Deck::NewDeckMessage())) << "over the splash";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Once the window is exposed, QTRY_COMPARE waits for exactly one message; a further
    // processEvents confirms that no second copy was queued.
    QTRY_COMPARE(m_sink.Texts().count(Deck::NewDeckMessage()), 1);
    QApplication::processEvents();
    EXPECT_EQ(m_sink.Texts().count(Deck::NewDeckMessage()), 1);
}

TEST_F(MainWindowTest, SubsetCommandsAndTheDeckMenu)
{
    MainWindow &window = Start();
    Deck &deck = window.CurrentDeck();
    // Each subset command paired with the pile it leaves: 22 major, 56 minor, 14 cups, 10 numbered
    // coins, 16 court, 40 numbered minor, 78 in all. Going from 22 to 56 shows that each command
    // replaces the previous subset rather than narrowing it.
    const struct
    {
        const char *action;
        int pile;
    } cases[] = {{"ActionMajor", 22},         {"ActionMinor", 56},
                 {"ActionCardOnlyCups", 14},  {"ActionCardOnlyCoins_1_10", 10},
                 {"ActionCardOnlyCourt", 16}, {"ActionCardOnlyMinorNotCourt", 40},
                 {"ActionAllArcanes", 78}};
    for (const auto &c : cases) {
        Trigger(c.action);
        EXPECT_EQ(deck.PileCount(), c.pile) << c.action;
        EXPECT_TRUE(window.Action(c.action)->isChecked()) << c.action;
    }

    // A spread of the major arcana only keeps them and narrows the commands.
    vtx::Spread spread;
    // A copy of three.vxa with Minor turned off is saved into the home folder as major-three.vxa
    // and then loaded.
    spread.LoadFromFile(PathOf("Arranging\\three.vxa"));
    spread.Minor = false;
    const QString majorOnly = Home() + "/Arranging/major-three.vxa";
    spread.SaveToFile(majorOnly);
    window.LoadSpread(majorOnly);
    // A major-only spread cuts the pile to 22 and checks ActionMajor. Commands for subsets outside
    // the majors are disabled: all arcana, minor, and a suit.
    EXPECT_EQ(deck.PileCount(), 22);
    EXPECT_TRUE(window.Action("ActionMajor")->isChecked());
    EXPECT_FALSE(window.Action("ActionAllArcanes")->isEnabled());
    EXPECT_TRUE(window.Action("ActionMajor")->isEnabled());
    EXPECT_FALSE(window.Action("ActionMinor")->isEnabled());
    EXPECT_FALSE(window.Action("ActionCardOnlyCups")->isEnabled());
    // Clearing the table keeps the spread's subset instead of restoring all 78 cards.
    Trigger("ActionTClear");
    EXPECT_EQ(deck.PileCount(), 22) << "clearing keeps the subset of the spread";
}

TEST_F(MainWindowTest, ShuffleNeedsMoreThanOneCard)
{
    MainWindow &window = Start();
    Trigger("ActionVibor");
    // KeepOnly leaves a pile of one card (card 5). The shuffle request that follows must leave the
    // choose state and its command checked.
    window.CurrentDeck().KeepOnly(CardSet().set(5));
    Trigger("ActionShuffle");
    EXPECT_EQ(window.CurrentDeck().State(), rsChoose);
    EXPECT_TRUE(window.Action("ActionVibor")->isChecked());
}

TEST_F(MainWindowTest, ManualChoiceOnSignificatorsAndInFreeLayout)
{
    MainWindow &window = Start();
    window.LoadSpread(PathOf("Arranging\\couple.vxa"));
    CardsTable &table = window.Table();
    // couple.vxa has two fixed positions. The test takes the last two positions as those; s1 =
    // PositionCount - 2 is the first of them.
    ASSERT_EQ(table.FixedCount(), 2);
    const int s1 = table.PositionCount() - 2;

    int asked = 0;
    // Runner stands in for running the picker. It counts the calls, selects group 2 (cups) and row
    // 3, ticks Reversed and accepts. Cups start at card 36, so row 3 is card 39.
    CardPickerDialog::Runner = [&](CardPickerDialog &dialog) {
        ++asked;
        dialog.ChooseGroup(2); // cups
        dialog.Cards()->setCurrentRow(3);
        dialog.Reversed()->setChecked(true);
        return int(QDialog::Accepted);
    };
    Trigger("ActionVibor");
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, SlotCentre(window, s1));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(CardOn(window, s1), 36 + 3);
    // The significator lies upright even though Reversed was ticked in the picker.
    EXPECT_TRUE(window.CurrentDeck().Card(39).Info.Normal) << "a significator lies upright";
    EXPECT_EQ(table.Slot(s1).State(), PositionSlot::kFaceUp);

    // Free layout: only the next position takes a card, and it lies face up.
    window.Table().SetOpened(false);
    // With auto-opening turned off, ActionFree switches to the free layout.
    Trigger("ActionFree");
    // Position 2 is beyond the next position (0), so clicking it must not open the picker.
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, SlotCentre(window, 2));
    EXPECT_EQ(asked, 1) << "a position beyond the next one does nothing";
    // Group 0, row 0 picks card 0. It lies face up on position 0 and moves NextIndex to 1.
    CardPickerDialog::Runner = [&](CardPickerDialog &dialog) {
        ++asked;
        dialog.ChooseGroup(0);
        dialog.Cards()->setCurrentRow(0);
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, SlotCentre(window, 0));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(CardOn(window, 0), 0);
    EXPECT_EQ(table.Slot(0).State(), PositionSlot::kFaceUp);
    EXPECT_EQ(table.NextIndex(), 1);
}

TEST_F(MainWindowTest, ManualChoiceWindowListsThePileByGroup)
{
    MainWindow &window = Start();
    Deck &deck = window.CurrentDeck();
    // Card 40 is taken to the table so the picker must leave it out. ReturnCard at the end puts it
    // back in the pile.
    deck.TakeToTable(40);
    CardPickerDialog dialog;
    dialog.Prepare(deck);
    // The dialog opens on group 0 with 22 cards, with card 0 selected and its picture shown.
    EXPECT_EQ(dialog.Cards()->count(), 22);
    EXPECT_EQ(dialog.SelectedCard(), 0);
    EXPECT_FALSE(dialog.Picture()->Picture().isNull());
    dialog.ChooseGroup(2);
    // Group 2 holds 14 cups; with card 40 on the table, 13 remain. Each item text starts with the
    // card number followed by three spaces.
    EXPECT_EQ(dialog.Cards()->count(), 13) << "a card on the table is not offered";
    EXPECT_TRUE(dialog.Cards()->item(0)->text().startsWith("36   "));
    dialog.Cards()->clearSelection();
    // With no row selected, SelectedCard is -1 and the picture is empty.
    EXPECT_EQ(dialog.SelectedCard(), -1);
    EXPECT_TRUE(dialog.Picture()->Picture().isNull());
    deck.ReturnCard(40);
}

TEST_F(MainWindowTest, ManualChoiceWindowShowsTheFirstCardWholeAtOnce)
{
    MainWindow &window = Start();
    CardPickerDialog dialog;
    dialog.Prepare(window.CurrentDeck());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect screen = dialog.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(dialog.frameGeometry())) << "the buttons below are reachable";
    const QSize area = dialog.Picture()->size();
    const QSize shown = dialog.Picture()->Picture().size();
    const QSize card = window.CurrentDeck().Card(0).Info.Picture.size();
    ASSERT_FALSE(shown.isEmpty());
    // Whole in its area, in the card's proportions, and touching two opposite sides of it.
    EXPECT_LE(shown.width(), area.width());
    EXPECT_LE(shown.height(), area.height());
    // The picture is scaled to fit its area. Neither side exceeds the area and at least one side
    // fills it. Its aspect ratio stays within 0.02 of the card image's ratio.
    EXPECT_TRUE(shown.width() == area.width() || shown.height() == area.height());
    EXPECT_NEAR(double(shown.width()) / shown.height(), double(card.width()) / card.height(), 0.02);
    // The same as after another card was picked and the first one again.
    dialog.Cards()->setCurrentRow(1);
    dialog.Cards()->setCurrentRow(0);
    EXPECT_EQ(dialog.Picture()->Picture().size(), shown);
}

TEST_F(MainWindowTest, SettingsCommandRebuildsTheBackgroundOnlyForANewPicture)
{
    MainWindow &window = Start();
    QImage &front = window.Surface().Front();
    // A pixel 3 in from the bottom-right corner, later expected to take the background picture's
    // colour.
    const QPoint corner(front.width() - 3, front.height() - 3);
    const QRgb before = front.pixel(corner);

    // The first run changes only the auto-open option. The table's Opened flag follows it, while
    // the corner pixel must stay as it was.
    SettingsDialog::Runner = [](SettingsDialog &dialog) {
        dialog.findChild<QCheckBox *>("cxCheckBoxAutoOpenCard")->setChecked(false);
        return int(QDialog::Accepted);
    };
    Trigger("ActionINI");
    EXPECT_FALSE(window.Table().Opened());
    EXPECT_EQ(front.pixel(corner), before);

    // A solid green 64x48 image is saved in the home folder and set as the background. After
    // accepting, both the Front and the Clean buffers show green at the corner.
    QImage green(64, 48, QImage::Format_RGB32);
    green.fill(qRgb(20, 200, 20));
    const QString picture = Home() + "/green.png";
    ASSERT_TRUE(green.save(picture));
    SettingsDialog::Runner = [&](SettingsDialog &dialog) {
        dialog.findChild<QLineEdit *>("cxButtonEditBgImage")->setText(picture);
        return int(QDialog::Accepted);
    };
    Trigger("ActionINI");
    EXPECT_EQ(window.Surface().Front().pixel(corner), qRgb(20, 200, 20));
    EXPECT_EQ(window.Surface().Clean().pixel(corner), qRgb(20, 200, 20));
    // The Runner is reset and the dialog instance deleted, so that no later test inherits them.
    SettingsDialog::Runner = nullptr;
    delete SettingsDialog::Instance();
}

TEST_F(MainWindowTest, ProgressWindowFollowsTheDeckLoading)
{
    MainWindow &window = Start();
    std::vector<int> values;
    int shown = 0;
    // Every progress value is recorded. shown counts how many of those updates happened while the
    // progress window was visible.
    QObject::connect(window.LoadProgress().Bar(), &QProgressBar::valueChanged, [&](int value) {
        values.push_back(value);
        shown += window.LoadProgress().isVisible();
    });
    window.LoadDeck(PathOf("Cards\\DemoFile\\DemoFile.vxk"), true);
    // More than 20 updates are expected, ending at the bar's maximum, with the window visible
    // during them and hidden afterwards.
    EXPECT_GT(values.size(), 20u);
    EXPECT_EQ(values.back(), window.LoadProgress().Bar()->maximum());
    EXPECT_GT(shown, 20);
    EXPECT_FALSE(window.LoadProgress().isVisible()) << "hidden when the deck is open";
    EXPECT_EQ(window.LoadProgress().Caption()->text(), "Загрузка колоды...");
    EXPECT_TRUE(window.CurrentDeck().IsDeckFile());
}

TEST_F(MainWindowTest, ASpreadWithoutPositionsIsRefusedWithAMessage)
{
    MainWindow &window = Start();
    const QString before = window.CurrentSpreadFile;
    const int positions = window.Table().PositionCount();
    // A spread with a 4x4 grid and no positions, given a name so that the refusal message can be
    // checked for it in guillemets.
    vtx::Spread empty;
    empty.WorkArea = QSize(1024, 738);
    empty.SetupGrid(4, 4);
    empty.SpreadName = QStringLiteral("Пустой");
    const QString path = PathOf("Arranging\\empty.vxa");
    empty.SaveToFile(path);
    // The sink is cleared first, so that exactly one message is counted for this load.
    m_sink.entries.clear();
    window.LoadSpread(path);
    EXPECT_TRUE(window.SpreadRefused);
    ASSERT_EQ(m_sink.entries.size(), 1u);
    EXPECT_TRUE(m_sink.entries[0].text.contains("«Пустой»"))
        << m_sink.entries[0].text.toStdString();
    // A refused spread leaves the current spread file and its position count unchanged.
    EXPECT_EQ(window.CurrentSpreadFile, before);
    EXPECT_EQ(window.Table().PositionCount(), positions);
}

TEST_F(MainWindowTest, ADamagedReadingsDatabaseIsNamedAndLeftAlone)
{
    // The first start and stop create DB/Readings.db. CardPos is then dropped from Cards through a
    // separate connection, which is closed before the window starts again.
    Start();
    Stop();
    const QString path = PathOf("DB/Readings.db");
    {
        const QString connection = vxdb::OpenConnection(QStringLiteral("damage"), path);
        vxdb::Exec(QSqlDatabase::database(connection, false),
                   QStringLiteral("ALTER TABLE Cards DROP COLUMN CardPos"));
        vxdb::CloseConnection(connection);
    }
    // The database bytes before the second start; identical bytes afterwards show that the file
    // was neither altered nor repaired.
    QByteArray before;
    ASSERT_TRUE(vtx::ReadWholeFile(path, before));
    m_sink.entries.clear();
    Start();
    const QStringList said = m_sink.Texts();
    // Exactly one message is expected, naming both the file and the missing column.
    EXPECT_TRUE(said.size() == 1 && said[0].contains("Readings.db") && said[0].contains("CardPos"))
        << said.join('|').toStdString();
    Stop();
    QByteArray after;
    ASSERT_TRUE(vtx::ReadWholeFile(path, after));
    EXPECT_EQ(after, before);
}

TEST_F(MainWindowTest, OpenInformationWindowFollowsAChangeOfSpread)
{
    MainWindow &window = Start();
    // ActionTAbout opens the spread information view. After another spread is loaded, its text
    // must equal the new spread's RTF converted the same way.
    Trigger("ActionTAbout");
    ASSERT_TRUE(SpreadInfoView::Existing() && SpreadInfoView::Existing()->isVisible());
    QApplication::setActiveWindow(nullptr); // the chooser had the focus
    window.LoadSpread(PathOf("Arranging\\couple.vxa"));
    QTextDocument expected;
    vtx::RtfToDocument(window.Table().SpreadInfoRtf(), expected);
    EXPECT_FALSE(expected.toPlainText().trimmed().isEmpty());
    EXPECT_EQ(SpreadInfoView::Existing()->Text()->toPlainText(), expected.toPlainText());
}

TEST_F(MainWindowTest, ShortHelpFullScreenAndExit)
{
    MainWindow &window = Start();
    Trigger("ActionShortHelp");
    ASSERT_NE(SpreadInfoView::Existing(), nullptr);
    const QString help = SpreadInfoView::Existing()->Text()->toPlainText();
    // Each of these section headings must appear in the short help text.
    for (const char *heading :
         {"Быстрая справка по использованию программы.", "Выбор колоды карт для гадания.",
          "Тасование карт.", "Выбор сигнификатора.", "Открыть карты в колоде",
          "Подключить новый расклад.", "Удачи."})
        EXPECT_TRUE(help.contains(QString::fromUtf8(heading))) << heading;

    EXPECT_EQ(window.Action("ActionFullScreen")->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(window.Action("ActionExit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    Trigger("ActionFullScreen");
    EXPECT_TRUE(window.isFullScreen());
    Trigger("ActionFullScreen");
    EXPECT_FALSE(window.isFullScreen());

    // Commands of other parts stay disabled until their handler is plugged in.
    EXPECT_FALSE(window.Action("ActionTSave")->isEnabled());
    int saved = 0;
    // MainWindowHooks carries callbacks for commands handled elsewhere. Setting SaveReading and
    // calling SetHooks enables ActionTSave, which then calls the callback once.
    MainWindowHooks hooks;
    hooks.SaveReading = [&] { ++saved; };
    window.SetHooks(hooks);
    ASSERT_TRUE(window.Action("ActionTSave")->isEnabled());
    Trigger("ActionTSave");
    EXPECT_EQ(saved, 1);

    // ActionExit hides the window.
    Trigger("ActionExit");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, CloseDuringAShuffleWaitsForItsEnd)
{
    MainWindow &window = Start();
    // PileSleepTime 5 slows the shuffle animation, so that the single shot 20 ms later finds it
    // still running and asks the window to close in the middle of it.
    window.PileSleepTime = 5;
    Trigger("ActionShuffle");
    bool closedWhileAnimating = false;
    QTimer::singleShot(20, &window, [&] {
        closedWhileAnimating = window.Pile().Animating();
        window.close();
    });
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, PilePoint(30));
    ASSERT_TRUE(closedWhileAnimating) << "the animation ended before the close request";
    // The deferred close takes effect once the shuffle ends, and the window is then hidden.
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
}
