// The command handlers of the main window.
#include "UnitMain.h"

#include "UnitAbout.h"
#include "UnitDMDeck.h"
#include "UnitINI.h"
#include "UnitManualRasklad.h"
#include "UnitRaskladInfo.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

// All state commands pass through here: the deck records the state and the pile is redrawn to show
// the new mode.
void TFormMain::SetReadingState(TRaskladState state)
{
    m_deck->SetRaskladState(state);
    RedrawPile();
}

void TFormMain::ActionViborExecute()
{
    // The action is checked explicitly, so a call from code moves the exclusive check group just
    // as a click would.
    Action("ActionVibor")->setChecked(true);
    SetReadingState(rsVibor);
}

void TFormMain::ActionShiftExecute()
{
    // Shifting needs at least two cards in the pile. With zero or one card, the state is left
    // unchanged.
    if (m_deck->PileCount() > 1) {
        Action("ActionShift")->setChecked(true);
        SetReadingState(rsSdvig);
    } else {
        // The check group must keep showing the state the deck is in.
        ActionStateToChecks();
    }
}

void TFormMain::ActionShuffleExecute()
{
    if (m_deck->PileCount() > 1) {
        Action("ActionShuffle")->setChecked(true);
        SetReadingState(rsTasovat);
    } else {
        ActionStateToChecks();
    }
}

void TFormMain::ActionDopExecute()
{
    Action("ActionDop")->setChecked(true);
    SetReadingState(rsDopVibor);
}

void TFormMain::ActionFreeExecute()
{
    Action("ActionFree")->setChecked(true);
    SetReadingState(rsFree);
}

// Maps the deck's state back to its command. rsDop and rsDopVibor share ActionDop, and any
// unlisted state, rsVibor included, falls back to ActionVibor.
void TFormMain::ActionStateToChecks()
{
    const char *name = "ActionVibor";
    switch (m_deck->RaskladState()) {
    case rsSdvig:
        name = "ActionShift";
        break;
    case rsTasovat:
        name = "ActionShuffle";
        break;
    case rsDop:
    case rsDopVibor:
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

void TFormMain::ActionTAboutExecute()
{
    TFormRaskladInfo::Instance().ShowRtf(SpreadInfoRtf());
}

void TFormMain::ActionViewDeckExecute()
{
    // The returned card index is discarded; only the redraw of the pile after the dialog matters
    // here.
    ChooseCardManually();
    RedrawPile();
}

int TFormMain::ChooseCardManually()
{
    return ::ChooseCardManually(*m_deck, this);
}

void TFormMain::ActionAllArcanesExecute()
{
    m_deck->ReturnAllSetAside();
    RedrawPile();
}

void TFormMain::ActionMajorExecute()
{
    m_deck->KeepMajor();
    RedrawPile();
}

void TFormMain::ActionMinorExecute()
{
    m_deck->KeepMinor();
    RedrawPile();
}

void TFormMain::KeepSubsetExecute(TDeckSubset subset)
{
    m_deck->KeepSubset(subset);
    RedrawPile();
}

void TFormMain::ActionTurnedExecute()
{
    ApplyReversedAllowed(Action("ActionTurned")->isChecked());
    RedrawPile();
}

void TFormMain::SetReversedCards(bool reversed)
{
    QAction *turned = Action("ActionTurned");
    // The chooser's answer counts only when CanToggleReversed allows it. The action's resulting
    // check, not the requested value, is applied, so the menu and the deck cannot disagree.
    turned->setChecked(reversed && CanToggleReversed());
    ApplyReversedAllowed(turned->isChecked());
    RedrawPile();
}

void TFormMain::RedrawTableAndPile()
{
    RedrawTable();
}

void TFormMain::ActionINIExecute()
{
    // The old path is kept so that the table is reloaded only when the background picture actually
    // changed.
    const QString oldBackground = WorkINI().BackgroundPicture;
    if (!TFormINI::EditSettings(this))
        return;
    // Drawn cards stay open when either the deck command is checked or the settings ask for it.
    ApplyOpened(Action("ActionOpenedDeck")->isChecked() || WorkINI().OpenDrawnCards);
    if (WorkINI().BackgroundPicture != oldBackground) {
        if (m_hooks.DropDeckPreviews)
            m_hooks.DropDeckPreviews();
        // Deck info is looked up by the folder of the current deck file. Its background therefore
        // keeps priority over the settings' picture in LoadTableBackground.
        const TInfoDeck info =
            m_dmDeck->GetDeckInfo(QFileInfo(m_deck->DeckFileName()).absolutePath());
        LoadTableBackground(info);
        RedrawTable();
    }
}

void TFormMain::ActionShortHelpExecute()
{
    TFormRaskladInfo::Instance().ShowRtf(ShortHelpRtf());
}

void TFormMain::ActionAboutExecute()
{
    TFormAbout about(false, this);
    about.exec();
}

void TFormMain::ActionMinimizeExecute()
{
    showMinimized();
}

void TFormMain::ActionExitExecute()
{
    close();
}

void TFormMain::ActionFullScreenExecute()
{
    // Leaving full screen brings back the menu and status bars and maximizes the window rather
    // than restoring its earlier size.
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

void TFormMain::RunHook(const std::function<void()> &hook, bool checkComplete)
{
    // An unset hook does nothing. With checkComplete, the hook runs only when CheckComplete
    // passes.
    if (!hook)
        return;
    if (checkComplete && !CheckComplete())
        return;
    hook();
}

void TFormMain::dxBarSubItem1Popup()
{
    Action("ActionTurned")->setEnabled(CanToggleReversed());
    const vtx::TCreaterasklad &spread = *m_rasklad;
    // Subset commands follow the spread. With both kinds, every command is enabled. With Major
    // only, just ActionMajor is enabled. Otherwise ActionMinor and the suit commands are enabled,
    // and ActionAllArcanes is not.
    const bool both = spread.Major && spread.Minor;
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
