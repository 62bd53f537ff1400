// The reading by keyboard: the table surface takes the keys. The keyboard is either on the pile
// (shuffle, cut, deal, extra card, the physical-deck entry) or on a card of the table (hint,
// description, large card); every command presses the same places the mouse would, so a
// reading by keys ends exactly as the same reading by mouse.
#include "MainWindow.h"

#include "AppMessages.h"
#include "CardHint.h"
#include "CardPickerDialog.h"
#include "CardsTable.h"
#include "CarriedCard.h"
#include "PaintBox.h"
#include "PileBox.h"
#include "ProgramSettings.h"
#include "TableAccessible.h"

#include <QAccessible>
#include <QAction>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

namespace {

// The number of moves a dealt card makes from the pile to its slot. With animation off, only the
// last move is made.
constexpr int kCarrySteps = 8;

// Picks the noun form that agrees with count. A count ending in 11–14 takes the first form;
// otherwise a last digit of 1 takes the singular, 2–4 the second form, and anything else the
// first. For example, 21 gives the singular, 112 the first form (its tens are 12) and 73 the
// second form.
QString CardsWord(int count)
{
    const int tens = count % 100;
    const int units = count % 10;
    if (tens >= 11 && tens <= 14)
        return QStringLiteral("карт");
    if (units == 1)
        return QStringLiteral("карта");
    if (units >= 2 && units <= 4)
        return QStringLiteral("карты");
    return QStringLiteral("карт");
}

} // namespace

// Only key presses on the table surface are intercepted. TableKeyPressed runs inside
// vtxapp::Guarded, and only a true result consumes the key; everything else goes to the base
// filter.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_surface && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        bool handled = false;
        vtxapp::Guarded([&] { handled = TableKeyPressed(key->key(), key->modifiers()); });
        if (handled)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Builds the keyboard order of the table in position order. Each position gets a main stop (i,
// -1), followed by one stop (i, n) per extra card lying on it. An empty position that is not fixed
// gets no main stop, but any extras on it still do.
std::vector<std::pair<int, int>> MainWindow::KeyStops() const
{
    std::vector<std::pair<int, int>> stops;
    for (int i = 0; i < m_table->PositionCount(); ++i) {
        const PositionSlot &slot = m_table->Slot(i);
        // An empty S position is a stop of its own: Enter chooses its card.
        if (slot.State() != PositionSlot::kEmpty || slot.IsFixed())
            stops.emplace_back(i, -1);
        for (int n = 0; n < m_table->ExtraCount(i); ++n)
            stops.emplace_back(i, n);
    }
    return stops;
}

bool MainWindow::TableKeyPressed(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys with Ctrl, Alt or Meta are left unhandled so they reach other handlers. Shift alone
    // passes through, which lets Shift+Tab work.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (m_deckBox->Animating() || m_deck->State() == rsMoved || m_deck->State() == rsExtra)
        return true; // the pile is busy or a card is carried by the mouse
    // A negative m_keyFocus means the keyboard is on the pile. There, Up and Down move the split;
    // on a card they step between cards like Left and Right.
    const bool onPile = m_keyFocus < 0;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (onPile)
            KeyMoveSplit(key == Qt::Key_Up ? -1 : 1);
        else
            KeyMoveFocus(key == Qt::Key_Up ? -1 : 1);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (onPile)
            KeyMoveSplit(key == Qt::Key_PageUp ? -10 : 10);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // Home and End move by a whole deck, so the clamp in KeyMoveSplit lands on the first or
        // the last split.
        if (onPile)
            KeyMoveSplit(key == Qt::Key_Home ? -kCardCount : kCardCount);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Backtab:
        KeyMoveFocus(-1);
        return true;
    case Qt::Key_Right:
        KeyMoveFocus(1);
        return true;
    case Qt::Key_Tab:
        KeyMoveFocus(modifiers & Qt::ShiftModifier ? -1 : 1);
        return true;
    case Qt::Key_Escape:
        KeySetFocus(-1, -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On the pile, Enter and Space both run the current mode's command. On a card, Enter acts
        // as a left click and Space as a right click.
        if (onPile)
            KeyPileCommand();
        else
            KeyOpenCard(Qt::LeftButton);
        return true;
    case Qt::Key_Space:
        if (onPile)
            KeyPileCommand();
        else
            KeyOpenCard(Qt::RightButton);
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Insert:
        // Plus and Insert deal an extra card from either focus, and KeyDeal switches the mode if
        // needed.
        KeyDeal(true);
        return true;
    default:
        return false;
    }
}

void MainWindow::KeyPileCommand()
{
    switch (m_deck->State()) {
    case rsShuffle:
    // Shuffle and cut are done by pressing the pile at the point of the current split, exactly as
    // a mouse press would.
    case rsCut: {
        const int n = m_deck->PileCount();
        if (n < 2)
            return;
        const int split = KeySplit();
        m_deckBox->SleepTime = PileSleepTime;
        const QPoint at = m_deckBox->PointOf(split);
        PilePressAt(at.x(), at.y());
        // The next press splits at the same place: show it again.
        m_deckBox->ShowSplit(split);
        UpdateActions();
        AnnouncePile();
        break;
    }
    case rsChoose:
        KeyDeal(false);
        break;
    case rsExtraChoose:
        KeyDeal(true);
        break;
    case rsFree:
        // In free mode, the picker opens for the next non-fixed position. Once all of them are
        // filled, the key does nothing.
        if (m_table->NextIndex() < m_table->PositionCount() - m_table->FixedCount())
            ChooseCardsInTurn(m_table->NextIndex());
        break;
    default:
        break;
    }
}

// Split s divides the pile after card s+1, and the range 0..n-2 keeps at least one card on each
// side. For example, n=10 with no split chosen gives 4, while n=1 gives clamp(-1, 0, 0) = 0.
int MainWindow::KeySplit() const
{
    const int n = m_deck->PileCount();
    // Until an arrow moves it, the split is where the pile shows it.
    const int split = m_keySplit >= 0 ? m_keySplit : n / 2 - 1;
    return std::clamp(split, 0, std::max(0, n - 2));
}

void MainWindow::KeyMoveSplit(int delta)
{
    const ReadingState state = m_deck->State();
    if ((state != rsShuffle && state != rsCut) || m_deck->PileCount() < 2)
        return;
    // delta can be ±1, ±10 or ±kCardCount, and the clamp bounds the result. For example, with n=10
    // and split 4, PageDown gives 14, which is clamped to 8.
    m_keySplit = std::clamp(KeySplit() + delta, 0, m_deck->PileCount() - 2);
    m_deckBox->ShowSplit(m_keySplit);
    AnnouncePile();
}

// Returns the centre of the card rectangle if it resolves to this slot. Otherwise it scans a
// 3-pixel grid row by row and returns the first point that does. If none does, it returns the
// centre anyway; with no slot it returns a default QPoint.
QPoint MainWindow::KeyPointOn(int index, int extra, bool forDrop) const
{
    const PositionSlot *slot = m_table->SlotAt(index, extra);
    if (!slot)
        return {};
    // The crossing card lies over another: find a point that the table resolves to this slot.
    auto resolves = [&](QPoint p) {
        // For a drop, a point counts only if this slot is hit and no lower-indexed position is.
        // For hover or click, the table's own hit test must report exactly this index and extra.
        if (forDrop) {
            if (!slot->HitTest(p.x(), p.y()))
                return false;
            for (int j = 0; j < index; ++j)
                if (m_table->Slot(j).HitTest(p.x(), p.y()))
                    return false;
            return true;
        }
        return m_table->HitTest(p.x(), p.y()) && m_table->HitIndex() == index &&
               m_table->HitExtra() == extra;
    };
    const QRect rect = slot->CardRect();
    if (resolves(rect.center()))
        return rect.center();
    for (int y = rect.top(); y <= rect.bottom(); y += 3)
        for (int x = rect.left(); x <= rect.right(); x += 3)
            if (resolves(QPoint(x, y)))
                return QPoint(x, y);
    return rect.center();
}

void MainWindow::KeyDeal(bool extra)
{
    if (m_deck->PileCount() == 0)
        return;
    int target = -1;
    if (extra) {
        // A position accepts an extra card only if it exists, is not fixed, lies face up and holds
        // fewer than CardsTable::kMaxExtras extras.
        auto takes = [this](int i) {
            return i >= 0 && i < m_table->PositionCount() && !m_table->Slot(i).IsFixed() &&
                   m_table->Slot(i).State() == PositionSlot::kFaceUp &&
                   m_table->ExtraCount(i) < CardsTable::kMaxExtras;
        };
        // The focused position is preferred; otherwise the first accepting position in index order
        // is used. If none accepts, no card is dealt.
        target = takes(m_keyFocus) ? m_keyFocus : -1;
        for (int i = 0; target < 0 && i < m_table->PositionCount(); ++i)
            if (takes(i))
                target = i;
        if (target < 0)
            return;
        if (m_deck->State() != rsExtraChoose)
            ActionExtraCardExecute();
    } else {
        // A normal deal goes to the table's next index, and only in rsChoose while non-fixed
        // positions remain.
        target = m_table->NextIndex();
        if (m_deck->State() != rsChoose ||
            target >= m_table->PositionCount() - m_table->FixedCount())
            return;
    }
    const QPoint to = KeyPointOn(target, -1, true);
    const QPoint from = m_deckBox->PointOf(0);
    // Pressing the first card of the pile picks it up. If the state did not become rsMoved or
    // rsExtra, the pickup did not happen and the deal stops.
    TableMousePressed(Qt::LeftButton, from.x(), from.y());
    if (m_deck->State() != rsMoved && m_deck->State() != rsExtra)
        return;
    // With motion the card travels to its place in a few steps; without, it jumps there.
    const bool animated = !CurrentSettings().NoAnimation;
    for (int step = animated ? 1 : kCarrySteps; step <= kCarrySteps; ++step) {
        // Step k puts the card k/8 of the way along. For example, from (0,0) to (80,40), step 2
        // gives (20,10). Without animation the loop runs only step 8, which lands exactly on the
        // target.
        const QPoint at = from + (to - from) * step / kCarrySteps;
        // While an extra card is carried, each successful move also updates the drop target on the
        // table.
        if (CarryMoveTo(Qt::LeftButton, at.x(), at.y()) && extra)
            m_table->ExtraDropTargetAt(at.x(), at.y());
        if (animated && PileSleepTime > 0 && step < kCarrySteps) {
            // A local loop waits PileSleepTime milliseconds so each step gets painted. User input
            // is held back until the deal ends.
            QEventLoop loop;
            QTimer::singleShot(PileSleepTime, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }
    TableMouseReleased(Qt::LeftButton, to.x(), to.y());
    AnnouncePile();
}

// Index 0 is the pile and the stops follow from 1. The double modulo keeps negative sums in range:
// with 3 stops, count is 4, and from the pile with delta -1 it gives 3, the last stop. A focus
// that is no longer among the stops restarts from the pile.
void MainWindow::KeyMoveFocus(int delta)
{
    const std::vector<std::pair<int, int>> stops = KeyStops();
    // The pile is one more stop, before the first card.
    const int count = int(stops.size()) + 1;
    const auto found = std::find(stops.begin(), stops.end(), std::pair{m_keyFocus, m_keyExtra});
    const int now = m_keyFocus < 0 || found == stops.end() ? 0 : int(found - stops.begin()) + 1;
    const int next = ((now + delta) % count + count) % count;
    if (next == 0)
        KeySetFocus(-1, -1);
    else
        KeySetFocus(stops[std::size_t(next - 1)].first, stops[std::size_t(next - 1)].second);
}

void MainWindow::KeySetFocus(int index, int extra)
{
    // Clears the hint and hover, then hovers the focused card at a point that resolves to it, so
    // the table shows the same highlight the mouse would. For accessibility, the pile is reported
    // as child PositionCount.
    m_keyFocus = index;
    m_keyExtra = index < 0 ? -1 : extra;
    m_hint->Hide();
    m_table->ForgetHover();
    if (m_keyFocus >= 0) {
        const QPoint at = KeyPointOn(m_keyFocus, m_keyExtra, false);
        m_table->HoverAt(at.x(), at.y());
    }
    m_surface->FlushDirty();
    TableAccessible::FocusChanged(m_surface,
                                  m_keyFocus < 0 ? m_table->PositionCount() : m_keyFocus);
}

void MainWindow::KeyOpenCard(Qt::MouseButton button)
{
    // Does nothing while on the pile or when the focused slot no longer exists.
    if (m_keyFocus < 0 || !m_table->SlotAt(m_keyFocus, m_keyExtra))
        return;
    const QPoint at = KeyPointOn(m_keyFocus, m_keyExtra, false);
    TableMousePressed(button, at.x(), at.y());
    // A card turned up or chosen here: the accessible text changed.
    TableAccessible::FocusChanged(m_surface, m_keyFocus);
}

void MainWindow::AnnouncePile()
{
    // The pile is the accessible child numbered PositionCount, after all the positions. Its name
    // change is sent only while accessibility is active.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(m_surface, QAccessible::NameChanged);
        event.setChild(m_table->PositionCount());
        QAccessible::updateAccessibility(&event);
    }
}

void MainWindow::ChooseCardsInTurn(int index)
{
    int target = index;
    // The picker calls place for each chosen card. It lays the card on target, turns it face up
    // and repaints. It then moves target to the table's next index and returns whether an empty
    // non-fixed position remains there, so the picker knows to continue.
    auto place = [this, &target](int card) {
        m_table->SetCurrentIndex(target);
        m_table->PlaceCard(card);
        m_table->SetHitExtra(-1);
        m_table->ComposePositionText(target);
        if (m_table->Slot(target).State() != PositionSlot::kFaceUp)
            m_table->Slot(target).ShowFace();
        RedrawPile();
        m_surface->FlushDirty();
        target = m_table->NextIndex();
        return target < m_table->PositionCount() - m_table->FixedCount() &&
               m_table->Slot(target).State() == PositionSlot::kEmpty;
    };
    ::ChooseCardsInTurn(*m_deck, place, this);
    RedrawPile();
    UpdateActions();
}

QString MainWindow::PileAccessibleName() const
{
    QString mode;
    switch (m_deck->State()) {
    case rsShuffle:
        mode = QStringLiteral("Тасовать");
        break;
    case rsCut:
        mode = QStringLiteral("Сдвинуть");
        break;
    case rsExtra:
    case rsExtraChoose:
        mode = QStringLiteral("Доп. карта");
        break;
    case rsFree:
        mode = QStringLiteral("Произвольно");
        break;
    default:
        mode = QStringLiteral("Выбор");
        break;
    }
    // For example, 21 cards in shuffle with no split chosen give the count 21 with the singular
    // noun form, and the split 21/2-1 = 9 is announced as after card 10.
    QString name = QStringLiteral("Колода: %1 %2. Режим: %3.")
                       .arg(m_deck->PileCount())
                       .arg(CardsWord(m_deck->PileCount()), mode);
    if ((m_deck->State() == rsShuffle || m_deck->State() == rsCut) && m_deck->PileCount() > 1)
        name += QStringLiteral(" Разделение после карты %1.").arg(KeySplit() + 1);
    return name;
}
