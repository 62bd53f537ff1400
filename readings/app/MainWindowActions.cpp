// The command handlers of the main window.
#include "MainWindow.h"

#include "AboutDialog.h"
#include "CardPickerDialog.h"
#include "DeckRegistry.h"
#include "SettingsDialog.h"
#include "SpreadInfoView.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

// Every mode change goes through here, so a split picked by arrow keys for the old pile is
// forgotten before the deck switches state. The new state lives in the deck, and
// ActionStateToChecks reads it back from there.
void MainWindow::SetReadingState(ReadingState state)
{
    m_keySplit = -1; // the pile shows its split in the middle again
    m_deck->SetReadingState(state);
    RedrawPile();
}

void MainWindow::ActionChooseExecute()
{
    // The mode action is checked before switching. Choosing needs no minimum pile size, unlike cut
    // and shuffle.
    Action("ActionVibor")->setChecked(true);
    SetReadingState(rsChoose);
}

void MainWindow::ActionShiftExecute()
{
    // A cut needs at least two cards in the pile, since there is nothing to divide otherwise. With
    // one card or none, the deck keeps its current state.
    if (m_deck->PileCount() > 1) {
        Action("ActionShift")->setChecked(true);
        SetReadingState(rsCut);
    } else {
        // The check group must keep showing the state the deck is in.
        ActionStateToChecks();
    }
}

void MainWindow::ActionShuffleExecute()
{
    // The same two-card minimum as for a cut. A shorter pile leaves the reading state unchanged.
    if (m_deck->PileCount() > 1) {
        Action("ActionShuffle")->setChecked(true);
        SetReadingState(rsShuffle);
    } else {
        ActionStateToChecks();
    }
}

// Enters rsExtraChoose. KeyDeal also calls this when an extra card is dealt by key from another
// state.
void MainWindow::ActionExtraCardExecute()
{
    Action("ActionDop")->setChecked(true);
    SetReadingState(rsExtraChoose);
}

void MainWindow::ActionFreeExecute()
{
    Action("ActionFree")->setChecked(true);
    SetReadingState(rsFree);
}

// Maps the deck's state to the action that shows it. rsExtra and rsExtraChoose share ActionDop,
// and rsChoose or any state not listed, such as rsMoved, falls back to ActionVibor.
void MainWindow::ActionStateToChecks()
{
    const char *name = "ActionVibor";
    switch (m_deck->State()) {
    case rsCut:
        name = "ActionShift";
        break;
    case rsShuffle:
        name = "ActionShuffle";
        break;
    case rsExtra:
    case rsExtraChoose:
        name = "ActionDop";
        break;
    case rsFree:
        name = "ActionFree";
        break;
    default:
        break;
    }
    Action(name)->setChecked(true);
}

void MainWindow::ActionTAboutExecute()
{
    SpreadInfoView::Instance().ShowRtf(SpreadInfoRtf());
}

void MainWindow::ActionViewDeckExecute()
{
    ChooseCardManually();
    RedrawPile();
}

// Passes the deck and this window to the free function of the same name and returns its int
// result. ActionViewDeckExecute ignores that result and only repaints the pile.
int MainWindow::ChooseCardManually()
{
    return ::ChooseCardManually(*m_deck, this);
}

void MainWindow::ActionAllArcanesExecute()
{
    m_deck->ReturnAllSetAside();
    RedrawPile();
}

void MainWindow::ActionMajorExecute()
{
    m_deck->KeepMajor();
    RedrawPile();
}

void MainWindow::ActionMinorExecute()
{
    m_deck->KeepMinor();
    RedrawPile();
}

void MainWindow::KeepSubsetExecute(DeckSubset subset)
{
    m_deck->KeepSubset(subset);
    RedrawPile();
}

void MainWindow::ActionTurnedExecute()
{
    // By the time this runs, the action's check state has already toggled, so it is passed on as
    // the new permission.
    ApplyReversedAllowed(Action("ActionTurned")->isChecked());
    RedrawPile();
}

void MainWindow::SetReversedCards(bool reversed)
{
    QAction *turned = Action("ActionTurned");
    // A request for reversed cards is honoured only when CanToggleReversed allows it. The
    // permission is then read back from the action, so the check mark and the applied value always
    // agree.
    turned->setChecked(reversed && CanToggleReversed());
    ApplyReversedAllowed(turned->isChecked());
    RedrawPile();
}

void MainWindow::RedrawTableAndPile()
{
    RedrawTable();
}

void MainWindow::ActionSettingsExecute()
{
    // The background is saved before the dialog so a change can be detected afterwards. A
    // cancelled dialog returns before anything is applied.
    const QString oldBackground = CurrentSettings().BackgroundPicture;
    if (!SettingsDialog::EditSettings(this))
        return;
    // Cards are drawn open when either the menu toggle or the setting asks for it.
    ApplyOpened(Action("ActionOpenedDeck")->isChecked() || CurrentSettings().OpenDrawnCards);
    if (CurrentSettings().BackgroundPicture != oldBackground) {
        // The preview hook is optional. The new background is then loaded using the registry's
        // info for the folder of the current deck file.
        if (m_hooks.DropDeckPreviews)
            m_hooks.DropDeckPreviews();
        const DeckInfo info =
            m_deckRegistry->GetDeckInfo(QFileInfo(m_deck->DeckFileName()).absolutePath());
        LoadTableBackground(info);
        RedrawTable();
    }
}

void MainWindow::ActionShortHelpExecute()
{
    SpreadInfoView::Instance().ShowRtf(ShortHelpRtf());
}

void MainWindow::ActionAboutExecute()
{
    AboutDialog about(false, this);
    about.exec();
}

void MainWindow::ActionMinimizeExecute()
{
    showMinimized();
}

void MainWindow::ActionExitExecute()
{
    close();
}

void MainWindow::ActionFullScreenExecute()
{
    // Leaving full screen shows the bars again and maximizes the window; it does not restore the
    // window's earlier size.
    if (isFullScreen()) {
        menuBar()->show();
        statusBar()->show();
        showMaximized();
    } else {
        menuBar()->hide();
        statusBar()->hide();
        showFullScreen();
    }
}

// An empty hook does nothing. When checkComplete is set, the hook runs only if CheckComplete
// returns true.
void MainWindow::RunHook(const std::function<void()> &hook, bool checkComplete)
{
    if (!hook)
        return;
    if (checkComplete && !CheckComplete())
        return;
    hook();
}

// A spread using both arcana enables every subset action. Otherwise, ActionAllArcanes is disabled;
// a spread with Major but not Minor enables only ActionMajor, and one without Major enables
// ActionMinor and all suit subsets.
void MainWindow::UpdateReadingMenu()
{
    Action("ActionTurned")->setEnabled(CanToggleReversed());
    const vtx::Spread &spread = *m_spread;
    const bool both = spread.Major && spread.Minor;
    // These are the suit and court subsets of the minor arcana, which are enabled and disabled
    // together.
    const char *parts[] = {"ActionCardOnlyWands",  "ActionCardOnlyWands_1_10",
                           "ActionCardOnlyCups",   "ActionCardOnlyCups_1_10",
                           "ActionCardOnlySwords", "ActionCardOnlySwords_1_10",
                           "ActionCardOnlyCoins",  "ActionCardOnlyCoins_1_10",
                           "ActionCardOnlyCourt",  "ActionCardOnlyMinorNotCourt"};
    Action("ActionAllArcanes")->setEnabled(both);
    Action("ActionMajor")->setEnabled(both || spread.Major);
    Action("ActionMinor")->setEnabled(both || !spread.Major);
    for (const char *name : parts)
        Action(name)->setEnabled(both || !spread.Major);
}
