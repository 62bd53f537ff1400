// The reading table of the main window: the surface, the spread on it and the mouse.
#include "MainWindow.h"

#include "AppMessages.h"
#include "CardDescriptionView.h"
#include "CardHint.h"
#include "CardsTable.h"
#include "DeckRegistry.h"
#include "LargeCardView.h"
#include "PaintBox.h"
#include "PileBox.h"
#include "ProgramSettings.h"
#include "ReadingsDatabase.h"
#include "TableAccessible.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

// Builds the surface and its mouse callbacks, then the hint and the table. The pile comes last
// because CreatePile hands the table to the carried card.
void MainWindow::CreateTable()
{
    m_surface = new PaintBox(this);
    m_surface->setObjectName(QStringLiteral("VtxPaintBox1"));
    setCentralWidget(m_surface);
    m_surface->OnMouseDown = [this](PaintBox &, Qt::MouseButton button, Qt::KeyboardModifiers,
                                    int x, int y) {
        // Press, move and release run through vtxapp::Guarded; leaving the surface only hides the
        // hint and does not.
        vtxapp::Guarded([&] { TableMousePressed(button, x, y); });
    };
    m_surface->OnMouseMove = [this](PaintBox &, Qt::KeyboardModifiers, int x, int y) {
        vtxapp::Guarded([&] { TableMouseMoved(x, y); });
    };
    m_surface->OnMouseUp = [this](PaintBox &, Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                                  int y) {
        vtxapp::Guarded([&] { TableMouseReleased(button, x, y); });
    };
    m_surface->OnMouseExit = [this](PaintBox &) { TableMouseLeft(); };
    // Coalesced: a maximised or full-screen window resizes several times in a row.
    m_surface->OnResize = [this](PaintBox &) {
        // Resizes before start-up are ignored. While one handler is queued, later resizes add
        // nothing. Three resizes in one burst of events give a single SurfaceResized, run by the
        // zero-delay timer after the burst.
        if (m_resizePending || !m_started)
            return;
        m_resizePending = true;
        QTimer::singleShot(0, this, [this] {
            m_resizePending = false;
            vtxapp::Guarded([this] { SurfaceResized(); });
        });
    };

    // The table takes the keys: the whole reading can be done without a mouse.
    m_surface->setFocusPolicy(Qt::StrongFocus);
    // The main window sees the surface's events before the surface does.
    m_surface->installEventFilter(this);
    TableAccessible::Attach(m_surface, this);
    m_surface->setAccessibleName(QStringLiteral("Стол расклада"));
    m_surface->setFocus();

    m_hint = new CardHint(this);
    m_hint->SetImMain(m_surface);

    m_table = std::make_unique<CardsTable>();
    m_table->SetDeck(m_deck.get());
    m_table->SetImMain(m_surface);
    m_table->SetCardHint(m_hint);
    m_table->OnClearTable = [this](CardsTable &) { TableCleared(); };
    // Lets the table ask whether the main window is the active one.
    m_table->MainWindowActive = [this] { return isActiveWindow(); };
    CreatePile();
}

// The front image is replaced only by a picture of the same size. In either case the clean image
// is reset to a copy of the front, and the updating bracket holds both changes together.
void MainWindow::SetTablePicture(const QImage &picture)
{
    m_surface->SetUpdating(true);
    QImage &front = m_surface->Front();
    if (picture.size() == front.size())
        front = picture.copy();
    m_surface->Clean() = front.copy();
    m_surface->SetUpdating(false);
}

// Lays out the spread in the area right of the pile: the surface width less kLeftDraw and the pile
// width, and the surface height less 30. The table is cleared, given the spread's data and
// positions shifted right by the same amount, then reset. The pile images are rebuilt before the
// layout and again at the end.
void MainWindow::LayOutSpread()
{
    const vtx::Spread &spread = *m_spread;
    PileRebuildImages();
    m_spread->ComputeLayout(m_deck->PileBackWidth(), m_deck->PileBackHeight(),
                            m_surface->SurfaceWidth() - kLeftDraw - PileWidth(),
                            m_surface->SurfaceHeight() - 30);
    m_surface->SetUpdating(true);
    m_table->ClearTable();
    m_table->ClearPositions();
    m_table->SetSpreadInfo(spread.Author, spread.SpreadName, spread.LaidCardHeight,
                           spread.LaidCardWidth, spread.ArrangingCardsOnly, spread.Minor,
                           spread.Major, spread.Sign, spread.Turned, spread.PGCount,
                           spread.GetDescriptionRtf(), spread.SpreadDescription);

    // Reversed cards: a strict spread decides; otherwise the deck's registry entry, unless
    // the deck's own texts have no reversed meanings.
    QAction *turned = Action("ActionTurned");
    const DeckInfo info =
        m_deckRegistry->GetDeckInfo(QFileInfo(m_deck->DeckFileName()).absolutePath());
    // A strict spread always ends with spread.Turned, because the own-texts branch also picks
    // spread.Turned for it, and reversal permission on the table is left as it was.
    if (spread.ArrangingCardsOnly) {
        turned->setChecked(spread.Turned);
    } else {
        turned->setChecked(info.PossibleTurned);
        m_table->SetReversedAllowed(info.PossibleTurned);
    }
    // A deck with its own texts but no reversed meanings overrides the registry: not strict,
    // unchecked, disallowed. With reversed meanings the registry's value is applied again.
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
    for (const vtx::LaidPosition &position : spread.LaidPositions())
        m_table->AddPosition(position, kLeftDraw + PileWidth());
    // Reset after all positions are added, inside the updating bracket, so the table is drawn
    // once.
    m_table->ResetTable();
    m_surface->SetUpdating(false);
    PileRebuildImages();
}

// Runs from the table's OnClearTable callback.
void MainWindow::TableCleared()
{
    // The cards the keyboard was on are gone: it goes back to the pile.
    m_keyFocus = m_keyExtra = -1;
    // A spread whose ExportCount is above zero gets the warning every time the table is cleared;
    // the choose step follows either way.
    if (m_spread && m_spread->ExportCount > 0)
        vtx::ShowInformation(QStringLiteral(
            "Этот расклад получен через экспорт, Вы не сможете сохранить его в клиентской базе."));
    ActionChooseExecute();
}

bool MainWindow::CheckComplete()
{
    return m_table->CheckComplete();
}

bool MainWindow::CanToggleReversed() const
{
    return m_table->CanToggleReversed();
}

void MainWindow::RedrawTable()
{
    m_table->RedrawAll();
    PileRecaptureAndRedraw();
}

QString MainWindow::SpreadInfoRtf() const
{
    return m_table->SpreadInfoRtf();
}

void MainWindow::ApplyReversedAllowed(bool allowed)
{
    m_table->SetReversedAllowed(allowed);
}

void MainWindow::ApplyOpened(bool opened)
{
    m_table->SetOpened(opened);
}

void MainWindow::ActionTClearExecute()
{
    m_surface->SetUpdating(true);
    m_table->ClearTable();
    m_deck->ReturnAllSetAside();
    SyncSubsets();
    m_table->ResetTable();
    m_surface->SetUpdating(false);
    UpdateActions();
}

void MainWindow::ActionOpenedDeckExecute()
{
    const bool opened = Action("ActionOpenedDeck")->isChecked();
    m_deckBox->Opened = opened;
    // Drawn cards lie face up either when the pile is opened or when OpenDrawnCards is set.
    m_table->SetOpened(opened || CurrentSettings().OpenDrawnCards);
    RedrawPile();
}

void MainWindow::SetPointerFeedback(bool on)
{
    m_surface->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MainWindow::TableMouseLeft()
{
    m_hint->Hide();
}

void MainWindow::TableMousePressed(Qt::MouseButton button, int x, int y)
{
    // A right press runs the pile with a sleep time of at most 1, or 0 when PileSleepTime is 0; a
    // left press uses PileSleepTime itself.
    m_deckBox->SleepTime = button == Qt::RightButton ? std::min(1, PileSleepTime) : PileSleepTime;
    m_hint->Hide();

    // Only the first hit in this chain acts: closed card, open card, free-layout empty position,
    // then empty fixed position.
    if (m_table->ClosedCardAt(x, y)) {
        // turned up by the table
    } else if (m_table->OpenCardAt(x, y)) {
        // HitSlot is the slot found by the OpenCardAt call just made.
        if (PositionSlot *slot = m_table->HitSlot()) {
            if (button == Qt::LeftButton) {
                CardDescriptionView::Instance().ShowCardDescription(
                    slot->Card, m_table->SpreadInfoRtf(), m_table->ReversedAllowed());
            } else if (button == Qt::RightButton) {
                // The view is a window of its own: the slot's corner in screen coordinates.
                const QPoint corner = m_surface->mapToGlobal(
                    m_surface->ToWidget(QRect(slot->Left, slot->Top, 1, 1)).topLeft());
                // Falls back to a 1024x768 area when the window has no screen.
                const QRect screen =
                    this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
                // right()+1 and bottom()+1 give the exclusive edges: a screen 1920 pixels wide at
                // x 0 has right() 1919, so 1920 is passed.
                LargeCardView::Instance().ShowCardLarge(
                    corner.x(), corner.y(), screen.right() + 1, m_table->ReversedAllowed(),
                    m_table->SpreadInfoRtf(), slot->Card, screen.bottom() + 1);
            }
        }
    } else if (m_deck->State() == rsFree) {
        // Free layout fills any empty position up to the next one, S positions included.
        // The window stays open for the positions after it: a reading laid with real cards.
        if (m_table->EmptyPositionAt(x, y) && m_table->CurrentIndex() <= m_table->NextIndex())
            ChooseCardsInTurn(m_table->CurrentIndex());
    } else if (m_table->EmptyFixedPositionAt(x, y)) {
        // The pressed position's index is taken before the manual choice and set back before
        // placing, so the card lands on that position. A cancelled choice (-1) places nothing, but
        // the pile is still redrawn.
        const int index = m_table->CurrentIndex();
        const int card = ChooseCardManually();
        if (card >= 0) {
            m_table->SetCurrentIndex(index);
            m_table->PlaceChosenCard(card);
        }
        RedrawPile();
    }
    // Pending drawing from the branches above goes out before the pile takes the press.
    m_surface->FlushDirty();

    // The pressed button is added because it may not yet be in the global state. Carrying starts
    // only when the pile accepts the press, and not when left and right are both down, e.g. left
    // held and then right pressed.
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons() | button;
    if (PilePressAt(x, y) && buttons != (Qt::LeftButton | Qt::RightButton))
        CarryStart(x, y);
    UpdateActions();
}

void MainWindow::TableMouseMoved(int x, int y)
{
    // A carried card takes the move first. ExtraDropTargetAt is called for its effect on the
    // table; its result is not used here.
    if (CarryMoveTo(QGuiApplication::mouseButtons(), x, y)) {
        m_table->ExtraDropTargetAt(x, y);
        SetPointerFeedback(true);
    } else if (PileTrackMouse(x, y)) {
        SetPointerFeedback(true);
    } else {
        SetPointerFeedback(m_table->HoverAt(x, y));
    }
}

// Three stages run in order, and the state is read again after each because a stage changes it. A
// drop on a target places the card. A moved or extra card that is still carried at the end goes
// back to the pile.
void MainWindow::TableMouseReleased(Qt::MouseButton, int x, int y)
{
    ReadingState state = m_deck->State();
    if (state != rsMoved && state != rsExtra)
        PileTrackMouse(x, y);

    if (state == rsMoved && m_table->DropTargetAt(x, y)) {
        CarryEnd(true);
        m_table->PlaceDrawnCard(m_deckBox->SelectedIndex());
        // The drawn cards fill the non-fixed positions. With 10 positions and 2 fixed, placing the
        // card that makes NextIndex 8 gives 8 < 8 false. The reading then moves to extra choice
        // and ActionDop is checked.
        if (m_table->NextIndex() < m_table->PositionCount() - m_table->FixedCount()) {
            m_deck->SetReadingState(rsChoose);
        } else {
            m_deck->SetReadingState(rsExtraChoose);
            Action("ActionDop")->setChecked(true);
        }
        RedrawPile();
    }
    state = m_deck->State();
    if (state == rsExtra && m_table->ExtraDropTargetAt(x, y)) {
        CarryEnd(true);
        m_table->PlaceDrawnExtraCard(m_deckBox->SelectedIndex());
        m_deck->SetReadingState(rsExtraChoose);
        RedrawPile();
    }
    state = m_deck->State();
    if (state == rsMoved) {
        CarryEnd(true);
        m_deck->SetReadingState(rsChoose);
        m_deckBox->Redraw(); // the card is back in its place
        PileTrackMouse(x, y);
    } else if (state == rsExtra) {
        CarryEnd(true);
        m_deck->SetReadingState(rsExtraChoose);
        m_deckBox->Redraw(); // the card is back in its place
        PileTrackMouse(x, y);
    }
    UpdateActions();
}

void MainWindow::SurfaceResized()
{
    // Nothing to lay out before the table exists or while the spread has no positions.
    if (!m_table || m_spread->PositionCount == 0)
        return;
    const DeckInfo info =
        m_deckRegistry->GetDeckInfo(QFileInfo(m_deck->DeckFileName()).absolutePath());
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
    // The pile captures the new background under it and draws itself again.
    PileRecaptureAndRedraw();
}

// Uses the same geometry as LayOutSpread, but keeps the table's spread data and cards and only
// rebuilds the positions.
void MainWindow::PlacePositions()
{
    m_spread->ComputeLayout(m_deck->PileBackWidth(), m_deck->PileBackHeight(),
                            m_surface->SurfaceWidth() - kLeftDraw - PileWidth(),
                            m_surface->SurfaceHeight() - 30);
    m_table->ClearPositions();
    for (const vtx::LaidPosition &position : m_spread->LaidPositions())
        m_table->AddPosition(position, kLeftDraw + PileWidth());
    m_table->ResetTable();
}

// Deals a sample reading by simulating presses on the pile at kLeftDraw+5, at multiples of a
// quarter of the pile back height below kTopDraw. It returns 0 when at least one card was placed
// and -1 otherwise, including when no spread is loaded.
int MainWindow::DealForScreenshot()
{
    const QString celtic =
        vtx::ResolvePath(m_programFolder, QStringLiteral("Arranging\\celtic.vxa"));
    // The celtic spread is loaded only if its file exists; otherwise the current spread is used.
    if (QFileInfo(celtic).isFile())
        LoadSpread(celtic);
    if (m_table->PositionCount() == 0)
        return -1;
    const int step = m_deck->PileBackHeight() / 4;
    auto pressPile = [&](int y) {
        TableMousePressed(Qt::LeftButton, kLeftDraw + 5, y);
        TableMouseReleased(Qt::LeftButton, kLeftDraw + 5, y);
    };
    ActionShuffleExecute();
    for (int i = 0; i < 3; ++i)
        pressPile(kTopDraw + 2 * step);
    ActionShiftExecute();
    pressPile(kTopDraw + step);
    ActionChooseExecute();
    m_table->SetOpened(true);
    // Each round presses the pile three steps down and releases on the centre of the next slot's
    // card. When a release leaves NextIndex unchanged, the loop stops instead of trying the same
    // slot again.
    while (m_table->NextIndex() < m_table->PositionCount() - m_table->FixedCount()) {
        const int next = m_table->NextIndex();
        TableMousePressed(Qt::LeftButton, kLeftDraw + 5, kTopDraw + 3 * step);
        const QPoint target = m_table->Slot(next).CardRect().center();
        TableMouseReleased(Qt::LeftButton, target.x(), target.y());
        if (m_table->NextIndex() == next)
            break; // the card went back: nothing more can be dealt
    }
    // Cards were dealt face up; the table goes back to what OpenDrawnCards asks for.
    ApplyOpened(CurrentSettings().OpenDrawnCards);
    return m_table->NextIndex() > 0 ? 0 : -1;
}

// Out-of-range positions and slots that are not face up open nothing.
void MainWindow::OpenCardDescription(int position)
{
    if (position < 0 || position >= m_table->PositionCount())
        return;
    const PositionSlot &slot = m_table->Slot(position);
    if (slot.State() == PositionSlot::kFaceUp)
        CardDescriptionView::Instance().ShowCardDescription(slot.Card, m_table->SpreadInfoRtf(),
                                                            m_table->ReversedAllowed());
}
