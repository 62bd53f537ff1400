// The reading table of the main window: the surface, the spread on it and the mouse.
#include "UnitMain.h"

#include "AppMessages.h"
#include "CardsTab.h"
#include "DeckBox.h"
#include "UnitCardDescription.h"
#include "UnitCardLarge.h"
#include "UnitDMBugFix.h"
#include "UnitDMDeck.h"
#include "UnitINI.h"
#include "VtxHint.h"
#include "VtxPaintBox.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

// The surface is made first because the hint, the table and the pile all draw on it. The three
// mouse handlers run inside Guarded, while the exit handler only hides the hint.
void TFormMain::CreateTable()
{
    m_surface = new TVtxPaintBox(this);
    m_surface->setObjectName(QStringLiteral("VtxPaintBox1"));
    setCentralWidget(m_surface);
    m_surface->OnMouseDown = [this](TVtxPaintBox &, Qt::MouseButton button, Qt::KeyboardModifiers,
                                    int x, int y) {
        vtxapp::Guarded([&] { Image11MouseDown(button, x, y); });
    };
    m_surface->OnMouseMove = [this](TVtxPaintBox &, Qt::KeyboardModifiers, int x, int y) {
        vtxapp::Guarded([&] { Image11MouseMove(x, y); });
    };
    m_surface->OnMouseUp = [this](TVtxPaintBox &, Qt::MouseButton button, Qt::KeyboardModifiers,
                                  int x, int y) {
        vtxapp::Guarded([&] { Image11MouseUp(button, x, y); });
    };
    m_surface->OnMouseExit = [this](TVtxPaintBox &) { VtxImage11MouseExit(); };
    // Coalesced: a maximised or full-screen window resizes several times in a row.
    m_surface->OnResize = [this](TVtxPaintBox &) {
        // Ignored before start-up and while a call is already queued. The zero-delay timer runs
        // after the pending events, so a burst of resizes ends in a single SurfaceResized.
        if (m_resizePending || !m_started)
            return;
        m_resizePending = true;
        QTimer::singleShot(0, this, [this] {
            m_resizePending = false;
            vtxapp::Guarded([this] { SurfaceResized(); });
        });
    };

    m_hint = new TVtxHint(this);
    m_hint->SetImMain(m_surface);

    m_table = std::make_unique<TCardsTable>();
    m_table->SetDeck(m_deck.get());
    m_table->SetImMain(m_surface);
    m_table->SetCardHint(m_hint);
    m_table->OnClearTable = [this](TCardsTable &) { CardsTable1ClearTable(); };
    m_table->MainWindowActive = [this] { return isActiveWindow(); };
    CreatePile();
}

// The picture replaces the front image only when the sizes match; otherwise the current front is
// kept. In both cases the clean copy is taken from the front, and SetUpdating brackets the change.
void TFormMain::SetTablePicture(const QImage &picture)
{
    m_surface->SetUpdating(true);
    QImage &front = m_surface->Front();
    if (picture.size() == front.size())
        front = picture.copy();
    m_surface->Clean() = front.copy();
    m_surface->SetUpdating(false);
}

void TFormMain::LayOutSpread()
{
    const vtx::TCreaterasklad &spread = *m_rasklad;
    PileRebuildImages();
    // The spread gets the surface minus the pile strip and 30 pixels of height. For example, on a
    // 1200-wide surface with a 150-wide pile it gets 1200 - kLeftDraw - 150.
    m_rasklad->ComputeLayout(m_deck->PileBackWidth(), m_deck->PileBackHeight(),
                             m_surface->SurfaceWidth() - kLeftDraw - PileWidth(),
                             m_surface->SurfaceHeight() - 30);
    m_surface->SetUpdating(true);
    m_table->ClearTable();
    m_table->ClearPositions();
    m_table->SetSpreadInfo(spread.Autor, spread.RaskladName, spread.LaidCardHeight,
                           spread.LaidCardWidth, spread.ArrangingCardsOnly, spread.Minor,
                           spread.Major, spread.Sign, spread.Turned, spread.PGCount,
                           spread.GetDescriptionRtf(), spread.RaskladDescription);

    // Reversed cards: a strict spread decides; otherwise the deck's registry entry, unless
    // the deck's own texts have no reversed meanings.
    QAction *turned = Action("ActionTurned");
    const TInfoDeck info = m_dmDeck->GetDeckInfo(QFileInfo(m_deck->DeckFileName()).absolutePath());
    if (spread.ArrangingCardsOnly) {
        turned->setChecked(spread.Turned);
    } else {
        turned->setChecked(info.PossibleTurned);
        m_table->SetReversedAllowed(info.PossibleTurned);
    }
    // For a strict spread this branch only repeats the check from spread.Turned, so
    // reversed-allowed is never set for a strict spread here and keeps the table's earlier value.
    if (m_deck->HasOwnTexts()) {
        if (!m_deck->PossibleTurned() || spread.ArrangingCardsOnly) {
            if (spread.ArrangingCardsOnly) {
                turned->setChecked(spread.Turned);
            } else {
                turned->setChecked(false);
                m_table->SetReversedAllowed(false);
            }
        } else {
            turned->setChecked(info.PossibleTurned);
            m_table->SetReversedAllowed(info.PossibleTurned);
        }
    }

    SyncSubsets();
    for (int n = 0; n < spread.PositionCount; ++n) {
        vtx::TPosDescAll position;
        spread.GetPosition(n, position);
        // Each position is shifted right by the pile strip, so no slot lies under the pile.
        m_table->AddPosition(position, kLeftDraw + PileWidth());
    }
    m_table->ResetTable();
    m_surface->SetUpdating(false);
    PileRebuildImages();
}

// Hooked as the table's OnClearTable. It warns that an exported spread cannot be saved to the
// client base, then runs the same step as the choose action.
void TFormMain::CardsTable1ClearTable()
{
    if (m_rasklad && m_rasklad->ExportCount > 0)
        vtx::ShowInformation(QStringLiteral(
            "Этот расклад получен через экспорт, Вы не сможете сохранить его в клиентской базе."));
    ActionViborExecute();
}

bool TFormMain::CheckComplete()
{
    return m_table->CheckComplete();
}

bool TFormMain::CanToggleReversed() const
{
    return m_table->CanToggleReversed();
}

void TFormMain::RedrawTable()
{
    m_table->RedrawAll();
    PileRecaptureAndRedraw();
}

QString TFormMain::SpreadInfoRtf() const
{
    return m_table->SpreadInfoRtf();
}

void TFormMain::ApplyReversedAllowed(bool allowed)
{
    m_table->SetReversedAllowed(allowed);
}

void TFormMain::ApplyOpened(bool opened)
{
    m_table->SetOpened(opened);
}

// Set-aside cards go back to the deck before the subsets are synced, so the pile shows the full
// deck again when the table is reset.
void TFormMain::ActionTClearExecute()
{
    m_surface->SetUpdating(true);
    m_table->ClearTable();
    m_deck->ReturnAllSetAside();
    SyncSubsets();
    m_table->ResetTable();
    m_surface->SetUpdating(false);
    UpdateActions();
}

void TFormMain::ActionOpenedDeckExecute()
{
    const bool opened = Action("ActionOpenedDeck")->isChecked();
    m_deckBox->Opened = opened;
    // The pile follows the action alone, while table cards also open when the settings say drawn
    // cards are always open.
    m_table->SetOpened(opened || WorkINI().OpenDrawnCards);
    RedrawPile();
}

void TFormMain::SetPointerFeedback(bool on)
{
    m_surface->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TFormMain::VtxImage11MouseExit()
{
    m_hint->Hide();
}

void TFormMain::Image11MouseDown(Qt::MouseButton button, int x, int y)
{
    // A right press makes the pile's pause at most 1. For example, with PileSleepTime 40 a left
    // press uses 40 and a right press uses 1.
    m_deckBox->SleepTime = button == Qt::RightButton ? std::min(1, PileSleepTime) : PileSleepTime;
    m_hint->Hide();

    // Only one table action runs per press, in this order: a closed card, an open card, an empty
    // position in free layout, then an empty fixed position.
    if (m_table->ClosedCardAt(x, y)) {
        // turned up by the table
    } else if (m_table->OpenCardAt(x, y)) {
        if (TCardBar *slot = m_table->HitSlot()) {
            if (button == Qt::LeftButton) {
                TFormCardDescription::Instance().ShowCardDescription(
                    slot->Card, m_table->SpreadInfoRtf(), m_table->ReversedAllowed());
            } else if (button == Qt::RightButton) {
                // The view is a window of its own: the slot's corner in screen coordinates.
                const QPoint corner = m_surface->mapToGlobal(QPoint(slot->Left, slot->Top));
                // Without a screen an assumed 1024x768 area is used. right() + 1 and bottom() + 1
                // give the far edges, so a 1920x1080 screen at the origin yields 1920 and 1080.
                const QRect screen =
                    this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
                TFormCardLarge::Instance().ShowCardLarge(
                    corner.x(), corner.y(), screen.right() + 1, m_table->ReversedAllowed(),
                    m_table->SpreadInfoRtf(), slot->Card, screen.bottom() + 1);
            }
        }
    } else if (m_deck->RaskladState() == rsFree) {
        // Free layout fills any empty position up to the next one, S positions included.
        if (m_table->EmptyPositionAt(x, y) && m_table->CurrentIndex() <= m_table->NextIndex()) {
            const int index = m_table->CurrentIndex();
            // A negative result means no card was chosen, and then nothing is placed. The index
            // saved before the choice is set again, so the card goes to the clicked position.
            const int card = ChooseCardManually();
            if (card >= 0) {
                m_table->SetCurrentIndex(index);
                m_table->PlaceCard(card);
                m_table->SetHitExtra(-1);
                m_table->ComposePositionText(index);
                if (m_table->Slot(index).State() != TCardBar::kFaceUp)
                    m_table->Slot(index).ShowFace();
            }
            RedrawPile();
        }
    } else if (m_table->EmptyFixedPositionAt(x, y)) {
        const int index = m_table->CurrentIndex();
        const int card = ChooseCardManually();
        if (card >= 0) {
            m_table->SetCurrentIndex(index);
            m_table->PlaceChosenCard(card);
        }
        RedrawPile();
    }
    m_surface->FlushDirty();

    // The pressed button is OR-ed in so it counts even if the global button state does not list it
    // yet. A press with both buttons down never starts a carry.
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons() | button;
    if (PilePressAt(x, y) && buttons != (Qt::LeftButton | Qt::RightButton))
        CarryStart(x, y);
    UpdateActions();
}

void TFormMain::Image11MouseMove(int x, int y)
{
    // The carried card takes priority, then the pile's hover, then the table's. The pointer
    // becomes a hand whenever one of them reports a hit.
    if (CarryMoveTo(QGuiApplication::mouseButtons(), x, y)) {
        m_table->ExtraDropTargetAt(x, y);
        SetPointerFeedback(true);
    } else if (PileTrackMouse(x, y)) {
        SetPointerFeedback(true);
    } else {
        SetPointerFeedback(m_table->HoverAt(x, y));
    }
}

// Settles a release by the deck's state, which is read again after each step so a card placed by
// one branch does not also trigger the next.
void TFormMain::Image11MouseUp(Qt::MouseButton, int x, int y)
{
    TRaskladState state = m_deck->RaskladState();
    // While a card is carried the pile's tracking is left alone until the carry has ended.
    if (state != rsMoved && state != rsDop)
        PileTrackMouse(x, y);

    if (state == rsMoved && m_table->DropTargetAt(x, y)) {
        CarryEnd(true);
        m_table->PlaceDrawnCard(m_deckBox->SelectedIndex());
        // For example, with 10 positions of which 2 are fixed, placing the card that makes
        // NextIndex 8 ends the main draw and switches to extra cards, checking the extra action.
        if (m_table->NextIndex() < m_table->PositionCount() - m_table->FixedCount()) {
            m_deck->SetRaskladState(rsVibor);
        } else {
            m_deck->SetRaskladState(rsDopVibor);
            Action("ActionDop")->setChecked(true);
        }
        RedrawPile();
    }
    state = m_deck->RaskladState();
    if (state == rsDop && m_table->ExtraDropTargetAt(x, y)) {
        CarryEnd(true);
        m_table->PlaceDrawnExtraCard(m_deckBox->SelectedIndex());
        m_deck->SetRaskladState(rsDopVibor);
        RedrawPile();
    }
    state = m_deck->RaskladState();
    // Still being moved here means the release hit no target: the carry ends, the card returns to
    // the pile and choosing resumes.
    if (state == rsMoved) {
        CarryEnd(true);
        m_deck->SetRaskladState(rsVibor);
        m_deckBox->Redraw(); // the card is back in its place
        PileTrackMouse(x, y);
    } else if (state == rsDop) {
        CarryEnd(true);
        m_deck->SetRaskladState(rsDopVibor);
        m_deckBox->Redraw(); // the card is back in its place
        PileTrackMouse(x, y);
    }
    UpdateActions();
}

void TFormMain::SurfaceResized()
{
    if (!m_table || m_rasklad->PositionCount == 0)
        return;
    const TInfoDeck info = m_dmDeck->GetDeckInfo(QFileInfo(m_deck->DeckFileName()).absolutePath());
    // The layout belongs to the table's size: an empty table is laid out anew, cards on the
    // table stay where they are.
    const bool relayout = !m_table->HasCards();
    m_surface->SetUpdating(true);
    // Slots and pile put back the table they covered when they go: that table is the old one.
    if (relayout)
        m_table->ClearPositions();
    LoadTableBackground(info);
    if (relayout)
        PlacePositions();
    else
        m_table->RedrawAll();
    m_surface->SetUpdating(false);
    // The pile recaptures last, so it picks up the new background under it.
    PileRecaptureAndRedraw();
}

// Repeats the layout part of LayOutSpread without clearing cards or touching the reversed
// settings.
void TFormMain::PlacePositions()
{
    m_rasklad->ComputeLayout(m_deck->PileBackWidth(), m_deck->PileBackHeight(),
                             m_surface->SurfaceWidth() - kLeftDraw - PileWidth(),
                             m_surface->SurfaceHeight() - 30);
    m_table->ClearPositions();
    for (int n = 0; n < m_rasklad->PositionCount; ++n) {
        vtx::TPosDescAll position;
        m_rasklad->GetPosition(n, position);
        m_table->AddPosition(position, kLeftDraw + PileWidth());
    }
    m_table->ResetTable();
}

int TFormMain::DealForScreenshot()
{
    const QString celtic =
        vtx::ResolvePath(m_programFolder, QStringLiteral("Arranging\\celtic.vxa"));
    if (QFileInfo(celtic).isFile())
        LoadSpread(celtic);
    if (m_table->PositionCount() == 0)
        return -1;
    // Presses go through the same mouse handlers a user would trigger, at x = kLeftDraw + 5 inside
    // the pile. For example, with a pile back 200 high, step is 50 and the presses land 100, 50
    // and then 150 below kTopDraw.
    const int step = m_deck->PileBackHeight() / 4;
    auto pressPile = [&](int y) {
        Image11MouseDown(Qt::LeftButton, kLeftDraw + 5, y);
        Image11MouseUp(Qt::LeftButton, kLeftDraw + 5, y);
    };
    ActionShuffleExecute();
    for (int i = 0; i < 3; ++i)
        pressPile(kTopDraw + 2 * step);
    ActionShiftExecute();
    pressPile(kTopDraw + step);
    ActionViborExecute();
    m_table->SetOpened(true);
    // Each round drags a pile card to the centre of the next slot. The loop stops when all
    // non-fixed positions are filled or when a round fills nothing.
    while (m_table->NextIndex() < m_table->PositionCount() - m_table->FixedCount()) {
        const int next = m_table->NextIndex();
        Image11MouseDown(Qt::LeftButton, kLeftDraw + 5, kTopDraw + 3 * step);
        const QPoint target = m_table->Slot(next).CardRect().center();
        Image11MouseUp(Qt::LeftButton, target.x(), target.y());
        if (m_table->NextIndex() == next)
            break; // the card went back: nothing more can be dealt
    }
    // The table's open state goes back to the setting, and the result is 0 only if at least one
    // card was dealt.
    ApplyOpened(WorkINI().OpenDrawnCards);
    return m_table->NextIndex() > 0 ? 0 : -1;
}

void TFormMain::OpenCardDescription(int position)
{
    // Out-of-range positions and cards that are not face up open nothing.
    if (position < 0 || position >= m_table->PositionCount())
        return;
    const TCardBar &slot = m_table->Slot(position);
    if (slot.State() == TCardBar::kFaceUp)
        TFormCardDescription::Instance().ShowCardDescription(slot.Card, m_table->SpreadInfoRtf(),
                                                             m_table->ReversedAllowed());
}
