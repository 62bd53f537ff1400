/*
 * Exposes the main window's card table, drawn on a single PaintBox, to screen readers as a pane
 * with virtual children. Attach installs the factory once per process and tags the surface with
 * its window, and the factory builds a TableAccessible only for tagged PaintBox widgets. Children
 * run from position 0 to PositionCount()−1, then the pile, then the card hint. TableItem holds
 * only its index and asks the pane for text, role, state and rect on each call, so it tracks the
 * table as it changes. Items are registered when first asked for and released with the pane.
 */
#include "TableAccessible.h"

#include "CardHint.h"
#include "CardsTable.h"
#include "Deck.h"
#include "MainWindow.h"
#include "PaintBox.h"
#include "PileBox.h"

#include <QRegularExpression>

namespace {

// The property that links a surface to its MainWindow; a surface without it gets no interface from
// Factory.
const char *const kWindowProperty = "vxTableWindow";

QString FirstLine(const QString &text)
{
    // Cuts at the first CR or LF and trims: "Past\r\nmore" gives "Past".
    return text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0).trimmed();
}

// One item of the table: it asks the table's interface for everything, so it always tells
// what the table shows now.
class TableItem : public QAccessibleInterface
{
public:
    TableItem(const TableAccessible *table, int index)
        : m_table(table)
        , m_index(index)
    {
    }

    // The item is valid only while the pane is. object() is null because the item has no QObject
    // of its own.
    bool isValid() const override { return m_table && m_table->isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_table->window(); }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    // parent() must return a non-const interface, while the item keeps only a const pointer.
    QAccessibleInterface *parent() const override { return const_cast<TableAccessible *>(m_table); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override { return m_table->ItemText(m_index, kind); }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return m_table->ItemRect(m_index); }
    QAccessible::Role role() const override { return m_table->ItemRole(m_index); }
    QAccessible::State state() const override { return m_table->ItemState(m_index); }

private:
    const TableAccessible *m_table;
    int m_index;
};

QAccessibleInterface *Factory(const QString &className, QObject *object)
{
    // Any other class, or a non-widget, returns null, which leaves the decision to other factories
    // or to Qt's default.
    if (className != QLatin1String("PaintBox") || !object || !object->isWidgetType())
        return nullptr;
    auto *window = qobject_cast<MainWindow *>(object->property(kWindowProperty).value<QObject *>());
    return window ? new TableAccessible(static_cast<QWidget *>(object), window) : nullptr;
}

} // namespace

TableAccessible::TableAccessible(QWidget *surface, MainWindow *window)
    : QAccessibleWidget(surface, QAccessible::Pane)
    , m_window(window)
{
}

TableAccessible::~TableAccessible()
{
    // Registered interfaces stay in Qt's registry until deleted, so each item created by child()
    // is released here.
    for (const QAccessible::Id id : m_items)
        QAccessible::deleteAccessibleInterface(id);
}

void TableAccessible::Attach(QWidget *surface, MainWindow *window)
{
    // A function-local static runs the install once, however many surfaces attach.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
    surface->setProperty(kWindowProperty, QVariant::fromValue<QObject *>(window));
}

void TableAccessible::FocusChanged(QWidget *surface, int child)
{
    // No event is built unless an assistive tool is listening.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(surface, QAccessible::Focus);
    // child uses the pane's indexing: a position index, or PositionCount() for the pile.
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

int TableAccessible::PositionCount() const
{
    return m_window ? m_window->Table().PositionCount() : 0;
}

int TableAccessible::childCount() const
{
    // The positions, the pile, the hint.
    return m_window ? PositionCount() + 2 : 0;
}

QAccessibleInterface *TableAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Creates missing items up to index. Asking for 5 also creates 0 to 4. Items beyond a count
    // that later shrank are kept but no longer reachable through child().
    while (int(m_items.size()) <= index)
        m_items.push_back(
            QAccessible::registerAccessibleInterface(new TableItem(this, int(m_items.size()))));
    return QAccessible::accessibleInterface(m_items[std::size_t(index)]);
}

int TableAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (QAccessible::accessibleInterface(m_items[i]) == child)
            return int(i) < childCount() ? int(i) : -1;
    return -1;
}

QAccessibleInterface *TableAccessible::focusChild() const
{
    if (!m_window || !widget()->hasFocus())
        return nullptr;
    // A negative KeyFocus means the pile holds the focus. While the surface lacks keyboard focus
    // there is no focused child.
    return child(m_window->KeyFocus() < 0 ? PositionCount() : m_window->KeyFocus());
}

QAccessibleInterface *TableAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i)
        if (ItemRect(i).contains(x, y) && !(ItemState(i).invisible))
            return child(i);
    return nullptr;
}

QString TableAccessible::ItemText(int index, QAccessible::Text kind) const
{
    if (!m_window || index < 0 || index >= childCount())
        return {};
    CardsTable &table = m_window->Table();
    const int positions = PositionCount();
    if (index == positions) {
        if (kind == QAccessible::Name)
            return m_window->PileAccessibleName();
        if (kind == QAccessible::Description)
            return QStringLiteral("Стрелки вверх и вниз выбирают место разделения колоды, Enter "
                                  "тасует, сдвигает или кладёт верхнюю карту на следующую "
                                  "позицию, плюс — дополнительная карта, Tab — карты на столе.");
        return {};
    }
    if (index == positions + 1) {
        // The hint of the hovered card; its key holds the position and the extra card.
        const int key = table.HoverKey();
        if (key == -1)
            return {};
        // The key is position plus 1000 × extra, and the position is kept non-negative. Key 2003
        // gives position 3 and extra 2; key -997 gives (-997 + 1000) % 1000 = 3 and (-997 - 3) /
        // 1000 = -1.
        const int position = ((key % 1000) + 1000) % 1000;
        const PositionSlot *slot = table.SlotAt(position, (key - position) / 1000);
        if (!slot)
            return {};
        // A face-up card's description is Spare5, the position text and Spare6, one per line;
        // otherwise it is only the position text.
        const bool open = slot->State() == PositionSlot::kFaceUp;
        if (kind == QAccessible::Name)
            return QStringLiteral("Позиция карты ") + slot->Label;
        if (kind == QAccessible::Description)
            return open ? slot->Card.Spare5 + QLatin1Char('\n') + slot->PosText.trimmed() +
                              QLatin1Char('\n') + slot->Card.Spare6.trimmed()
                        : slot->PosText.trimmed();
        return {};
    }
    // Positions: the description is the position text, and the name builds a sentence such as
    // "Позиция 1. meaning. Карта закрыта. Дополнительная карта 1: name.".
    const PositionSlot &slot = table.Slot(index);
    if (kind == QAccessible::Description)
        return slot.PosText.trimmed();
    if (kind != QAccessible::Name)
        return {};
    QString name = QStringLiteral("Позиция %1").arg(slot.Label);
    const QString meaning = FirstLine(slot.PosText);
    if (!meaning.isEmpty())
        name += QStringLiteral(". ") + meaning;
    auto cardText = [&table](const PositionSlot &card) {
        // "перевёрнутая" is added only when the table allows reversed cards and this card is not
        // upright.
        const bool reversed = table.ReversedAllowed() && !card.ShownUpright;
        return card.Card.Name + (reversed ? QStringLiteral(", перевёрнутая") : QString());
    };
    switch (slot.State()) {
    case PositionSlot::kFaceUp:
        name += QStringLiteral(". ") + cardText(slot);
        break;
    case PositionSlot::kFaceDown:
        name += QStringLiteral(". Карта закрыта");
        break;
    default:
        // An empty slot is marked "следующая" only when it is the table's next index and not
        // fixed.
        name += index == table.NextIndex() && !slot.IsFixed() ? QStringLiteral(". Пусто, следующая")
                                                              : QStringLiteral(". Пусто");
        break;
    }
    // Extra cards are appended in their order, numbered from 1.
    for (int n = 0; n < table.ExtraCount(index); ++n)
        name += QStringLiteral(". Дополнительная карта %1: ").arg(n + 1) +
                cardText(table.Extra(index, n));
    return name + QLatin1Char('.');
}

QAccessible::Role TableAccessible::ItemRole(int index) const
{
    // The pile is a button and the hint static text; every other index counts as a position.
    if (index == PositionCount())
        return QAccessible::Button;
    if (index == PositionCount() + 1)
        return QAccessible::StaticText;
    return QAccessible::ListItem;
}

QAccessible::State TableAccessible::ItemState(int index) const
{
    QAccessible::State state;
    if (!m_window)
        return state;
    const int positions = PositionCount();
    if (index == positions + 1) {
        // The hint is read-only and reported invisible while hidden. The pile and the positions
        // are focusable.
        state.invisible = !m_window->Hint().IsShown();
        state.readOnly = true;
        return state;
    }
    state.focusable = true;
    // A negative KeyFocus points at the pile. An item is focused only while the surface itself
    // holds keyboard focus.
    const bool here = m_window->KeyFocus() < 0 ? index == positions : index == m_window->KeyFocus();
    state.focused = here && widget()->hasFocus();
    return state;
}

QRect TableAccessible::ItemRect(int index) const
{
    if (!m_window)
        return {};
    const int positions = PositionCount();
    QRect local;
    if (index >= 0 && index < positions) {
        local = m_window->Table().Slot(index).CardRect();
    } else if (index == positions) {
        const PileBox &pile = m_window->Pile();
        local = QRect(pile.LeftDraw, pile.TopDraw, pile.PileWidth(), pile.PileHeight());
    } else if (index == positions + 1) {
        const CardHint &hint = m_window->Hint();
        local = hint.IsShown()
                    ? QRect(hint.Left(), hint.Top(), hint.Body().width(), hint.Body().height())
                    : QRect();
    }
    // The hidden hint or an index outside the table leaves local null, and an empty rect is
    // returned.
    if (local.isNull())
        return {};
    // The table's pixels are the device's: screen readers want logical ones.
    const QRect shown = static_cast<const PaintBox *>(widget())->ToWidget(local);
    // Moved to screen coordinates, since accessibility rects are global.
    return QRect(widget()->mapToGlobal(shown.topLeft()), shown.size());
}
