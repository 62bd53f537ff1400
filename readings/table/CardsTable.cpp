/*
 * Holds the positions of a laid-out spread and manages dealing cards onto them, pointer hit-tests,
 * the card hint and the written interpretation. LayOut clears the table, stores the spread's
 * details, builds one main PositionSlot per laid position, then resets all slots to empty and
 * marks the next one to fill. Each Position may also gain up to kMaxExtras smaller extra slots,
 * which are drawn inside the main slot's picture. Mouse queries run HitTest first, which records
 * m_hitIndex, m_hitExtra, m_hitState and m_hitCard; the query that follows sets m_currentIndex for
 * the Place methods. ComposePositionText fills a slot's Spare texts, and HoverAt and
 * ComposeInterpretation later read them.
 */
#include "CardsTable.h"

#include "CardHint.h"
#include "Lanczos.h"
#include "PaintBox.h"
#include "RtfText.h"
#include "vtxUtils.h"

#include <QPainter>

#include <algorithm>

namespace {

// The line break used inside stored texts; the RTF builders replace it with paragraph marks.
const QString kCrLf = QStringLiteral("\r\n");
// Appended to captions and titles of a card that lies reversed.
const QString kReversed = QStringLiteral(" Перевёрнутая.");

// The parameter is taken by value, so the removal works on a copy; it is applied to the finished
// interpretation RTF.
QString WithoutTabs(QString text)
{
    return text.remove(QLatin1Char('\t'));
}

} // namespace

CardsTable::CardsTable() = default;

CardsTable::~CardsTable()
{
    // This runs first so that, if the surface widget is already gone, slots stop drawing while
    // ClearTable returns the cards and shows the slots empty.
    ForgetDeadSurface();
    ClearTable();
}

// Does nothing while m_imMain is set. Otherwise it clears the Surface pointer of every main slot
// and every extra slot.
void CardsTable::ForgetDeadSurface()
{
    // The slots keep a plain pointer to the surface; once it is gone they draw nowhere.
    if (m_imMain)
        return;
    for (Position &p : m_positions) {
        p.main->Surface = nullptr;
        for (auto &extra : p.extras)
            extra->Surface = nullptr;
    }
}

PaintBox *CardsTable::ImMain() const
{
    return m_imMain;
}

void CardsTable::SetImMain(PaintBox *surface)
{
    m_imMain = surface;
}

CardHint *CardsTable::Hint() const
{
    return m_cardHint;
}

void CardsTable::SetCardHint(CardHint *hint)
{
    m_cardHint = hint;
}

// Returns null for an index or extra outside the table instead of throwing, and any negative extra
// selects the main slot. For example, with 3 positions SlotAt(1, -1) is the second main slot and
// SlotAt(3, -1) is null.
PositionSlot *CardsTable::SlotAt(int index, int extra) const
{
    if (index < 0 || index >= PositionCount())
        return nullptr;
    if (extra < 0)
        return m_positions[std::size_t(index)].main.get();
    if (extra >= ExtraCount(index))
        return nullptr;
    return m_positions[std::size_t(index)].extras[std::size_t(extra)].get();
}

// The checked form for callers that need a slot. An out-of-range pair, such as m_currentIndex of
// -1 after ForgetHover, goes to vtx::ThrowIndexOutOfBounds.
PositionSlot &CardsTable::SlotRef(int index, int extra)
{
    PositionSlot *slot = SlotAt(index, extra);
    if (!slot)
        vtx::ThrowIndexOutOfBounds();
    return *slot;
}

void CardsTable::DoClearTable()
{
    // The callback, if one is set, receives the table itself.
    if (OnClearTable)
        OnClearTable(*this);
}

bool CardsTable::ActiveForHints() const
{
    // Hints are allowed when no MainWindowActive callback is set; otherwise the callback decides.
    return !MainWindowActive || MainWindowActive();
}

void CardsTable::HideHint()
{
    if (m_cardHint)
        m_cardHint->Hide();
}

void CardsTable::Freeze(bool on)
{
    // The flag is passed to the surface's SetUpdating around batches of slot drawing. Nothing
    // happens without a surface.
    if (m_imMain)
        m_imMain->SetUpdating(on);
}

// ---- Building the table -----------------------------------------------------------------

void CardsTable::ClearPositions()
{
    // The hint keeps the table it covered: put it back before the slots come off.
    HideHint();
    // Forgets the hovered slot, so the next HoverAt treats any slot as new.
    m_hoverKey = -1;
    // Walks from the last position down, so each pop_back removes the slot that was just erased.
    for (int i = PositionCount() - 1; i >= 0; --i) {
        Slot(i).Erase();
        m_positions.pop_back();
    }
    m_fixedCount = 0;
    // Start value for the running minimum that AddPosition lowers.
    m_minLeft = 10000;
    m_currentIndex = -1;
    m_hitFound = false;
    m_hitIndex = -1;
    m_hitExtra = -1;
}

void CardsTable::AddPosition(const vtx::LaidPosition &position, int xOffset)
{
    // Keeps the leftmost card edge seen so far, shifted by xOffset in the same way as the slot
    // itself.
    m_minLeft = std::min(m_minLeft, position.Left + xOffset);
    // The table's card size becomes that of the last position added.
    m_cardWidth = position.CardWidth;
    m_cardHeight = position.CardHeight;
    // m_fixedCount counts positions whose OrderIndex is 100 or more.
    if (position.OrderIndex >= 100)
        ++m_fixedCount;
    Position entry;
    entry.main = std::make_unique<PositionSlot>(
        position.CardWidth, position.CardHeight, position.Angle, m_deck, position.Label, m_imMain,
        m_reversedAllowed, position.OrderIndex, position.Left + xOffset, position.Top);
    // Works on a copy, so the LaidPosition stays unchanged. Only meanings that are not blank get
    // their headings marked.
    vtx::PositionMeanings descs = position.Descs;
    for (vtx::CardMeaning &desc : descs) {
        if (!desc.Normal.trimmed().isEmpty())
            desc.Normal = vtx::MarkHeadings(desc.Normal);
        if (!desc.Turned.trimmed().isEmpty())
            desc.Turned = vtx::MarkHeadings(desc.Turned);
    }
    // Meanings follow the deck's own numbering.
    if (m_deck && !m_deck->StrengthIsEight() && descs.size() > 11)
        std::swap(descs[8], descs[11]);
    // Every main slot holds the whole meanings list; ComposePositionText indexes it by card
    // number.
    entry.main->Descs = descs;
    entry.main->PosText = position.PosText;
    entry.main->PrintGroup = position.PrintGroup;
    m_positions.push_back(std::move(entry));
}

void CardsTable::SetSpreadInfo(const QString &author, const QString &name, int cardHeight,
                               int cardWidth, bool strict, bool usesMinor, bool usesMajor,
                               bool hasSignificator, bool reversed, int groupCount,
                               const QString &infoRtf, const QString &description)
{
    // Only stores the details. The reversed flag goes through SetReversedAllowed, so existing
    // slots and the deck follow it.
    m_spreadDescription = description;
    m_spreadName = name;
    m_spreadAuthor = author;
    m_groupCount = groupCount;
    SetReversedAllowed(reversed);
    m_hasSignificator = hasSignificator;
    m_usesMajor = usesMajor;
    m_usesMinor = usesMinor;
    m_spreadStrict = strict;
    m_spreadInfoRtf = infoRtf;
    m_cardWidth = cardWidth;
    m_cardHeight = cardHeight;
    // The deck's table back is resized only for a positive card size.
    if (m_deck && cardWidth > 0 && cardHeight > 0)
        m_deck->ResizeTableBack(cardWidth, cardHeight);
}

void CardsTable::ResetTable()
{
    HideHint();
    m_hoverKey = -1;
    Freeze(true);
    // All slots are erased first. Then non-fixed slots are shown empty, position 0 gets the
    // next-card mark, and fixed slots are shown last, so they are drawn after the mark.
    for (Position &p : m_positions)
        p.main->Erase();
    for (Position &p : m_positions)
        if (!p.main->IsFixed())
            p.main->ShowEmpty();
    MarkNext(0);
    for (Position &p : m_positions)
        if (p.main->IsFixed())
            p.main->ShowEmpty();
    m_nextIndex = 0;
    Freeze(false);
}

void CardsTable::LayOut(const vtx::Spread &spread, bool reversed, int xOffset)
{
    // Order matters: ClearTable returns dealt cards to the deck while the old slots still exist,
    // and ClearPositions removes the slots before the new ones are built.
    ClearTable();
    ClearPositions();
    SetSpreadInfo(spread.Author, spread.SpreadName, spread.LaidCardHeight, spread.LaidCardWidth,
                  spread.ArrangingCardsOnly, spread.Minor, spread.Major, spread.Sign, reversed,
                  spread.PGCount, spread.GetDescriptionRtf(), spread.SpreadDescription);
    for (const vtx::LaidPosition &position : spread.LaidPositions())
        AddPosition(position, xOffset);
    ResetTable();
}

// ---- Dealing ----------------------------------------------------------------------------

void CardsTable::MarkNext(int index)
{
    // Indexes off the table and fixed slots are ignored, so MarkNext(PositionCount()) after the
    // last card marks nothing.
    if (index >= 0 && index < PositionCount() && !Slot(index).IsFixed())
        Slot(index).MarkNext();
}

void CardsTable::PlaceCard(int card)
{
    // The card goes onto m_currentIndex, which a drop-target query must have set. m_nextIndex
    // advances by one whichever slot receives the card.
    if (!m_deck)
        return;
    PositionSlot &slot = SlotRef(m_currentIndex, -1);
    ++m_nextIndex;
    m_deck->TakeToTable(card);
    // m_opened decides whether the card lies face up, and its texts are composed only in that
    // case.
    slot.SetCard(card, m_deck->GetCardDescription(card), m_opened);
    // m_hitExtra is cleared before ComposePositionText, so the main slot's texts are the ones
    // written.
    m_hitExtra = -1;
    m_hitIndex = m_currentIndex;
    if (m_opened)
        ComposePositionText(m_currentIndex);
    MarkNext(m_currentIndex + 1);
    // Once the first position is dealt, every fixed slot that is still empty receives the blank
    // card.
    if (m_currentIndex == 0) {
        for (Position &p : m_positions)
            if (p.main->IsFixed() && p.main->State() == PositionSlot::kEmpty)
                p.main->SetBlankCard();
    }
}

void CardsTable::PlaceDrawnCard(int pileIndex)
{
    // The deck turns the pile index into a card number.
    if (m_deck)
        PlaceCard(m_deck->CardAt(pileIndex));
}

void CardsTable::PlaceExtraCard(int card)
{
    if (!m_deck)
        return;
    // Adds a smaller card to the slot at m_currentIndex. Nothing happens once kMaxExtras extras
    // exist.
    PositionSlot &main = SlotRef(m_currentIndex, -1);
    Position &position = m_positions[std::size_t(m_currentIndex)];
    const int n = int(position.extras.size());
    if (n >= kMaxExtras)
        return;
    m_deck->TakeToTable(card);
    // n, the current number of extras, picks the corner, so extras are placed in turn.
    const QPoint corner = main.ExtraCorner(n);
    // An extra is a third of the main card minus one pixel; for example, a 90x150 card gives
    // 29x49. It shares the main slot's angle, order index and meanings.
    auto extra = std::make_unique<PositionSlot>(
        main.CardWidth / 3 - 1, main.CardHeight / 3 - 1, main.Angle, m_deck, QString(), m_imMain,
        m_reversedAllowed, main.OrderIndex, corner.x(), corner.y());
    extra->Descs = main.Descs;
    extra->PosText = main.PosText;
    extra->PrintGroup = main.PrintGroup;
    extra->CardNumber = card;
    extra->Card = m_deck->GetCardDescription(card);
    // The extra is drawn into the main slot's turned picture, and then the main slot repaints to
    // show it.
    extra->DrawTo(main.TurnedImage, main.TableBox);
    position.extras.push_back(std::move(extra));
    main.Paint();
    m_hitIndex = m_currentIndex;
    // The new extra becomes the hit slot, so ComposePositionText writes its texts under a numbered
    // label.
    m_hitExtra = n;
    ComposePositionText(m_currentIndex);
    // Repainting the main slot can cover the next-card mark. So the area under the mark is
    // restored, the main slot is painted again and the mark is redrawn.
    if (m_nextIndex < PositionCount()) {
        Slot(m_nextIndex).RestoreUnderMark();
        main.Paint();
        MarkNext(m_nextIndex);
    }
}

void CardsTable::PlaceDrawnExtraCard(int pileIndex)
{
    if (m_deck)
        PlaceExtraCard(m_deck->CardAt(pileIndex));
}

void CardsTable::PlaceChosenCard(int card)
{
    if (!m_deck)
        return;
    PositionSlot &slot = SlotRef(m_currentIndex, -1);
    m_deck->TakeToTable(card);
    // The card lies upright and face up whatever m_opened says, and unlike in PlaceCard
    // m_nextIndex does not advance.
    m_deck->SetNormal(card, true);
    slot.SetCard(card, m_deck->GetCardDescription(card), true);
    slot.SetCardText();
}

void CardsTable::PlaceStoredCard(int card, bool reversed)
{
    // -1 stands for a blank card recorded at this position, and this case needs no deck.
    if (card == -1) {
        SlotRef(m_currentIndex, -1).SetBlankCard();
        return;
    }
    if (!m_deck)
        return;
    m_deck->SetNormal(card, !reversed);
    // A reversed stored card switches reversed cards on for the whole table and the deck.
    if (reversed)
        SetReversedAllowed(true);
    PlaceCard(card);
}

void CardsTable::ClearTable()
{
    ForgetDeadSurface();
    Freeze(true);
    HideHint();
    m_hoverKey = -1;
    // Every extra's card goes back to the deck and the extras are dropped. Main slots that are not
    // empty return their card, lose their Spare4 caption and are shown empty.
    for (Position &p : m_positions) {
        for (auto &extra : p.extras)
            if (m_deck)
                m_deck->ReturnCard(extra->CardNumber);
        p.extras.clear();
        if (p.main->State() != PositionSlot::kEmpty) {
            p.main->Card.Spare4.clear();
            if (m_deck)
                m_deck->ReturnCard(p.main->CardNumber);
            p.main->ShowEmpty();
        }
    }
    m_nextIndex = 0;
    Freeze(false);
    // The callback runs last, once the table is empty.
    DoClearTable();
}

bool CardsTable::HasCards() const
{
    return std::any_of(m_positions.begin(), m_positions.end(),
                       [](const Position &p) { return p.main->State() != PositionSlot::kEmpty; });
}

// ---- Mouse --------------------------------------------------------------------------------

bool CardsTable::HitTest(int x, int y)
{
    // The last slot under the point in position order wins, unless a slot marked OnTop is met
    // first. For example, if slots 2 and 5 overlap, 5 is picked unless 2 is on top.
    int winner = -1;
    for (int i = 0; i < PositionCount(); ++i) {
        if (!Slot(i).HitTest(x, y))
            continue;
        winner = i;
        if (Slot(i).OnTop)
            break;
    }
    // On a miss every other hit field keeps its earlier value.
    m_hitFound = winner >= 0;
    if (!m_hitFound)
        return false;
    m_hitIndex = winner;
    const PositionSlot &slot = Slot(winner);
    m_hitState = slot.State();
    m_hitCard = slot.CardNumber;
    m_hitExtra = -1;
    // Only the winner's extras are checked, and the first one hit is recorded.
    for (int n = 0; n < ExtraCount(winner); ++n) {
        if (Extra(winner, n).HitTest(x, y)) {
            m_hitExtra = n;
            break;
        }
    }
    return true;
}

void CardsTable::BringToTop(int index)
{
    if (index < 0 || index >= PositionCount())
        return;
    PositionSlot &slot = Slot(index);
    // Repaints only a slot that shows something or the next-card mark, and only if it is not
    // raised already.
    if ((slot.State() != PositionSlot::kEmpty || index == m_nextIndex) && !slot.OnTop)
        slot.Paint();
    // One raised slot at a time, so hit-testing follows what the user sees.
    for (Position &p : m_positions)
        p.main->OnTop = false;
    slot.OnTop = true;
}

void CardsTable::ForgetHover()
{
    m_currentIndex = -1;
    m_hoverKey = -1;
    HideHint();
}

bool CardsTable::HoverAt(int x, int y)
{
    if (!HitTest(x, y)) {
        ForgetHover();
        return false;
    }
    // The key combines the extra and the main index. For example, extra 2 of slot 7 gives 2007 and
    // main slot 7 gives -993, so moving between a slot and its extras counts as a change.
    const int key = m_hitExtra * 1000 + m_hitIndex;
    PositionSlot &slot = SlotRef(m_hitIndex, m_hitExtra);
    // Only a change of slot hides the hint and raises the new slot; staying on the same slot keeps
    // the hint that is shown.
    if (key != m_hoverKey) {
        HideHint();
        BringToTop(m_hitIndex);
    }
    CardHint *hint = m_cardHint;
    // A hint that is already shown is left alone. Otherwise the texts are built once per slot, and
    // the composed picture and its place are kept in HintPicture and HintPlace.
    if (hint && !hint->IsShown()) {
        if (!slot.HintCached) {
            hint->SetCaption(QStringLiteral("Позиция карты ") + slot.Label);
            hint->SetHeading(QString());
            QString body = slot.PosText;
            body.replace(QLatin1Char('\t'), QStringLiteral("     "));
            // The deck's card size is preferred over the table's laid size.
            const QSize cardSize = m_deck ? QSize(m_deck->CardWidth(), m_deck->CardHeight())
                                          : QSize(m_cardWidth, m_cardHeight);
            // A face-up card adds its picture, half-turned when not upright. It also adds the
            // Spare5 title as heading and the Spare6 meaning after the position text.
            if (slot.State() == PositionSlot::kFaceUp) {
                hint->SetPicture(slot.Card.Picture, cardSize, !slot.ShownUpright);
                hint->SetHeading(slot.Card.Spare5);
                QString meaning = slot.Card.Spare6;
                meaning.replace(QLatin1Char('\t'), QStringLiteral("     "));
                body = slot.PosText + kCrLf + kCrLf + QStringLiteral("<br>") + kCrLf + meaning;
                body.replace(QLatin1Char('\t'), QStringLiteral("     "));
            } else {
                hint->SetPicture(QImage(), cardSize, false);
            }
            hint->SetBody(body);
            // HintCached is set only after ShowNear has run, so with an inactive window or no
            // surface the texts are built again on the next hover.
            if (ActiveForHints() && m_imMain) {
                hint->ShowNear(slot.CardRect(), slot.HintPicture, slot.HintPlace);
                slot.HintCached = true;
            }
        } else if (ActiveForHints()) {
            // A cached slot reuses its stored picture and place.
            hint->ShowCached(slot.HintPlace, slot.HintPicture);
        }
    }
    m_hoverKey = key;
    return true;
}

bool CardsTable::DropTargetAt(int x, int y)
{
    // Only the non-fixed slot whose index equals m_nextIndex is accepted, so cards are dealt in
    // position order. On success it becomes m_currentIndex for PlaceCard.
    for (int i = 0; i < PositionCount(); ++i) {
        const PositionSlot &slot = Slot(i);
        // The crossing card of a spread lies over another: a drop on both finds the next.
        if (slot.HitTest(x, y) && i == m_nextIndex && !slot.IsFixed()) {
            m_currentIndex = i;
            m_hoverKey = -1;
            HideHint();
            return true;
        }
    }
    return false;
}

bool CardsTable::ExtraDropTargetAt(int x, int y)
{
    // The first face-up, non-fixed slot with room for another extra wins. A miss also forgets the
    // hover.
    for (int i = 0; i < PositionCount(); ++i) {
        const PositionSlot &slot = Slot(i);
        if (slot.HitTest(x, y) && !slot.IsFixed() && slot.State() == PositionSlot::kFaceUp &&
            ExtraCount(i) < kMaxExtras) {
            m_currentIndex = i;
            m_hoverKey = -1;
            HideHint();
            return true;
        }
    }
    ForgetHover();
    return false;
}

bool CardsTable::ClosedCardAt(int x, int y)
{
    // Turns a face-down card up. Its texts are composed with m_hitExtra cleared, and the next-card
    // mark is lifted before the face is drawn and put back afterwards, since the face may cover
    // it.
    if (!HitTest(x, y) || m_hitState != PositionSlot::kFaceDown)
        return false;
    m_currentIndex = m_hitIndex;
    m_hitExtra = -1;
    PositionSlot &slot = Slot(m_hitIndex);
    ComposePositionText(m_hitIndex);
    BringToTop(m_hitIndex);
    m_hoverKey = -1;
    HideHint();
    if (m_nextIndex < PositionCount())
        Slot(m_nextIndex).RestoreUnderMark();
    slot.ShowFace();
    MarkNext(m_nextIndex);
    return true;
}

bool CardsTable::OpenCardAt(int x, int y)
{
    // Works like ClosedCardAt but draws nothing: the hit must be face up, and the slot becomes
    // current and is raised.
    if (!HitTest(x, y) || m_hitState != PositionSlot::kFaceUp)
        return false;
    m_currentIndex = m_hitIndex;
    BringToTop(m_hitIndex);
    HideHint();
    return true;
}

bool CardsTable::EmptyPositionAt(int x, int y)
{
    // The hit slot must be empty, and it then becomes current and is raised.
    if (!HitTest(x, y) || m_hitState != PositionSlot::kEmpty)
        return false;
    m_currentIndex = m_hitIndex;
    BringToTop(m_hitIndex);
    HideHint();
    return true;
}

bool CardsTable::EmptyFixedPositionAt(int x, int y)
{
    // As EmptyPositionAt, but the empty slot must also be fixed.
    if (!HitTest(x, y) || m_hitState != PositionSlot::kEmpty || !Slot(m_hitIndex).IsFixed())
        return false;
    m_currentIndex = m_hitIndex;
    BringToTop(m_hitIndex);
    HideHint();
    return true;
}

// ---- Switches and checks ----------------------------------------------------------------

void CardsTable::SetReversedAllowed(bool flag)
{
    m_reversedAllowed = flag;
    // The flag is pushed into every main slot and passed to the deck; extras keep the value they
    // were created with.
    for (Position &p : m_positions)
        p.main->ReversedAllowed = flag;
    if (m_deck)
        m_deck->SetUseReversed(flag);
}

bool CardsTable::CanToggleReversed() const
{
    // Reversed cards can be switched only on an empty table and for a spread that is not strict.
    return !HasCards() && !m_spreadStrict;
}

bool CardsTable::CheckComplete() const
{
    // Stops at the first main slot that is not face up, after telling the user; extras are not
    // checked.
    for (const Position &p : m_positions) {
        if (p.main->State() != PositionSlot::kFaceUp) {
            vtx::ShowInformation(
                QStringLiteral("Некоторые карты в раскладе отсутствуют или не открыты."));
            return false;
        }
    }
    return true;
}

void CardsTable::RedrawAll()
{
    Freeze(true);
    m_hoverKey = -1;
    HideHint();
    bool marked = false;
    for (int i = 0; i < PositionCount(); ++i) {
        PositionSlot &slot = Slot(i);
        // Each slot grabs what lies under it before drawing. The first empty non-fixed slot gets
        // the next-card mark, and the other empty slots are shown empty.
        slot.GrabUnder();
        switch (slot.State()) {
        case PositionSlot::kFaceUp:
            slot.ShowFace();
            break;
        case PositionSlot::kFaceDown:
            slot.ShowBack();
            break;
        default:
            if (!marked && !slot.IsFixed()) {
                slot.MarkNext();
                marked = true;
            } else {
                slot.ShowEmpty();
            }
            break;
        }
        // The extras live in the main slot's picture, which ShowFace drew anew.
        if (ExtraCount(i) > 0) {
            for (int n = 0; n < ExtraCount(i); ++n)
                Extra(i, n).DrawTo(slot.TurnedImage, slot.TableBox);
            slot.Paint();
        }
    }
    Freeze(false);
}

// ---- Texts --------------------------------------------------------------------------------

bool CardsTable::Upright(const PositionSlot &slot) const
{
    // A card counts as upright when reversed cards are off for the slot, there is no deck, or the
    // number is not a card; otherwise the deck's Normal flag decides.
    if (!slot.ReversedAllowed || !m_deck || !IsCardNumber(slot.CardNumber))
        return true;
    return m_deck->Card(slot.CardNumber).Info.Normal;
}

void CardsTable::ComposePositionText(int index)
{
    // Writes the texts of the main slot, or of extra m_hitExtra when it is set. Spare4 gets the
    // caption, Spare2 the caption and position text, Spare3 the meaning, Spare5 the title, Spare1
    // the RTF interpretation and Spare6 the hint text. The index also becomes current.
    PositionSlot &main = SlotRef(index, -1);
    PositionSlot &slot = m_hitExtra >= 0 ? SlotRef(index, m_hitExtra) : main;
    // An extra's label is rebuilt from the main label with the extra's number counted from 1, so
    // every call overwrites it.
    if (m_hitExtra >= 0)
        slot.Label = main.Label + QStringLiteral(" (доп. ") + QString::number(m_hitExtra + 1) +
                     QLatin1Char(')');
    const bool upright = Upright(slot);
    CardDescription &card = slot.Card;
    QString caption = QStringLiteral("Позиция карты ") + slot.Label + QStringLiteral(". ") +
                      card.Name + QLatin1Char('.');
    if (!upright)
        caption += kReversed;
    card.Spare4 = caption;
    card.Spare2 = caption + kCrLf + slot.PosText;

    QString meaning;
    // The spread's own meaning is looked up by card number; a number outside Descs leaves it
    // empty.
    if (slot.CardNumber >= 0 && slot.CardNumber < slot.Descs.size()) {
        const vtx::CardMeaning &desc = slot.Descs[slot.CardNumber];
        meaning = upright ? desc.Normal : desc.Turned;
    }
    QString positionMeaning = kCrLf + meaning;
    QString hintMeaning = meaning;
    // The leading line break means positionMeaning is never empty, so the check trims it first.
    const bool ownMeaning = !positionMeaning.trimmed().isEmpty();
    if (!ownMeaning) {
        const QString standard = upright ? card.TextNormal : card.TextTurned;
        hintMeaning = standard;
        // Without a meaning from the spread, a deck with its own texts uses the standard text as
        // is; otherwise an RTF notice line comes before it.
        if (m_deck && m_deck->HasOwnTexts())
            positionMeaning = kCrLf + standard;
        else
            positionMeaning = QStringLiteral("\\pard\\par\\pard\\qc\\ul\\i Стандартное описание! "
                                             "\\i0\\ulnone \\par\\pard\\fi540\\qj ") +
                              standard;
    }
    card.Spare3 = positionMeaning;
    QString title = card.Name;
    if (!upright)
        title += kReversed;
    card.Spare5 = title;

    QString body = positionMeaning;
    // Line breaks become justified RTF paragraphs with a first-line indent, and a © starts a
    // paragraph in a smaller font.
    body.replace(kCrLf, QStringLiteral("\\par\\pard\\fi540\\qj "));
    body.remove(QLatin1Char('\t'));
    body.replace(QStringLiteral("©"), QStringLiteral("\\pard\\fi540\\fs18 ©"));
    QString interpretation = QStringLiteral("\\pard\\fi540\\b Позиция карты ") + slot.Label +
                             QStringLiteral(". \\b0\\i ") + slot.PosText.trimmed() +
                             QStringLiteral("\\i0\\par") + QStringLiteral("\\pard\\qc\\ul\\b ") +
                             title + QStringLiteral("\\b0\\ulnone\\par") +
                             QStringLiteral("\\pard\\fi540 ") + body + QStringLiteral("\\par");
    // Meanings from the spread are credited to the spread's author, both in the RTF and in the
    // hint.
    if (ownMeaning) {
        interpretation += QStringLiteral("\\pard\\par\\pard\\par\\pard\\fi540\\fs18 © ") +
                          m_spreadAuthor.trimmed() + QStringLiteral(" \\par");
        hintMeaning += kCrLf + kCrLf + kCrLf + QStringLiteral("© ") + m_spreadAuthor.trimmed();
    }
    interpretation.replace(kCrLf, QStringLiteral("\\par\\pard\\fi540\\qj "));
    interpretation.remove(QLatin1Char('\t'));
    card.Spare1 = interpretation;

    // The hint text is plain. \b0 is removed before \b, because removing \b first would leave a
    // stray 0.
    hintMeaning.remove(QStringLiteral("\\b0"));
    hintMeaning.remove(QStringLiteral("\\b"));
    // Only the first © gets a break before it; then every © is indented by five spaces.
    const int copyright = int(hintMeaning.indexOf(QStringLiteral("©")));
    if (copyright >= 0)
        hintMeaning.replace(copyright, 1, QStringLiteral("<br>") + kCrLf + QStringLiteral("©"));
    hintMeaning.replace(QStringLiteral("©"), QStringLiteral("     ©"));
    card.Spare6 = hintMeaning;
    m_currentIndex = index;
}

// Builds one card's RTF section. Texts from decks and spreads are escaped before they are joined.
QString CardsTable::CardBlock(const PositionSlot &slot, bool withPictures, QString &notes) const
{
    QString block = QStringLiteral("\\pard\\fs24\\qc *** \\par");
    // Texts of decks and spreads may hold braces and backslashes.
    QString posText = vtx::EscapeRtfText(slot.PosText);
    posText.replace(kCrLf, QStringLiteral(" \\par \\pard\\fi540\\qj "));
    block += QStringLiteral("\\pard\\fs24\\fi540\\b Позиция карты ") + slot.Label +
             QStringLiteral(". \\b0\\i ") + posText.trimmed() + QStringLiteral(" \\i0\\par");
    const bool upright = Upright(slot);
    block += QStringLiteral("\\pard\\fs24\\qc\\ul\\b ") + vtx::EscapeRtfText(slot.Card.Name) +
             QLatin1Char('.') + (upright ? QString() : kReversed) +
             QStringLiteral(" \\b0\\ulnone\\par") + kCrLf;
    QString text = vtx::EscapeRtfText(slot.Card.Spare3);
    const int copyright = int(text.indexOf(QStringLiteral("©")));
    // Assigning to notes replaces any earlier value, so the last card that holds a © decides the
    // notes.
    if (copyright >= 0) {
        // Only the note goes, at most 1000 characters of it; a card's text after it stays.
        const int noteLength = 1000;
        notes = QStringLiteral("Описание позиций:  ") + text.mid(copyright, noteLength).trimmed();
        text.remove(copyright, noteLength);
    }
    text = text.trimmed();
    text.replace(kCrLf, QStringLiteral(" \\par \\pard\\fi540\\qj "));
    text.remove(QLatin1Char('\t'));
    QString pictures;
    if (withPictures && !slot.Card.Picture.isNull()) {
        const QSize full = slot.Card.Picture.size();
        // The width gives a 100-pixel-high thumbnail with the picture's ratio; for example,
        // 200x340 gives 58. A zero height falls back to 60.
        const int w = std::max(1, full.height() > 0 ? 100 * full.width() / full.height() : 60);
        QImage small = slot.Card.Picture.Shrunk(QSize(w, 100));
        // Copying keeps the unframed thumbnail for the turned version.
        QImage framed = small.copy();
        Deck::DrawCardEdge(framed);
        QString pict;
        if (vtx::BitmapToRtfPicture(framed, pict))
            pictures += pict + QLatin1Char(' ');
        // A reversed card gets a second, half-turned thumbnail after the upright one.
        if (!upright) {
            QImage turned = small.copy();
            vtx::RotateHalfTurn(turned);
            Deck::DrawCardEdge(turned);
            if (vtx::BitmapToRtfPicture(turned, pict))
                pictures += pict + QLatin1Char(' ');
        }
    }
    block += QStringLiteral("\\pard\\fi540\\qj ") + pictures + text + QStringLiteral(" \\par") +
             QStringLiteral("\\pard\\qc  \\par") + kCrLf;
    return block;
}

QString CardsTable::ComposeInterpretation(bool withPictures)
{
    // With a significator, fixed slots move into print group 0, so they print first under the S
    // header.
    if (m_hasSignificator)
        for (Position &p : m_positions)
            if (p.main->IsFixed())
                p.main->PrintGroup = 0;
    QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fprq2\\fcharset204{"
        "\\*\\fname Times New Roman;}Times New Roman CYR;}{\\f1\\fnil MS Sans "
        "Serif;}}\\viewkind4\\uc1\\f0\\fs24");
    if (withPictures) {
        QImage picture;
        RenderSpreadPicture(picture);
        QString pict;
        if (!picture.isNull() && vtx::BitmapToRtfPicture(picture, pict))
            rtf += QStringLiteral("\\pard\\qc ") + pict + QStringLiteral(" \\par") +
                   QStringLiteral("\\pard\\qc  \\par");
    }
    rtf += QStringLiteral("\\pard\\fs28\\qc\\b Расклад: ") + vtx::EscapeRtfText(m_spreadName) +
           QStringLiteral(" \\b0\\par\\pard\\par\\fs24");
    QString notes;
    // Groups run from 0 or 1 up to m_groupCount. A group with no slots prints no header, and
    // extras follow their main slot.
    for (int g = m_hasSignificator ? 0 : 1; g <= m_groupCount; ++g) {
        bool header = false;
        for (const Position &p : m_positions) {
            if (p.main->PrintGroup != g)
                continue;
            if (!header) {
                const QString number =
                    g == 0 && m_hasSignificator ? QStringLiteral("S") : QString::number(g);
                rtf += QStringLiteral("\\pard\\fs24\\qc\\b -") + number +
                       QStringLiteral("- \\b0\\par");
                header = true;
            }
            rtf += CardBlock(*p.main, withPictures, notes);
            for (const auto &extra : p.extras)
                rtf += CardBlock(*extra, withPictures, notes);
        }
    }
    rtf += QStringLiteral("\\pard\\qc ---------- \\par");
    rtf += QStringLiteral("\\pard\\fi540\\qj\\fs18 Расклад:  © ") +
           vtx::EscapeRtfText(m_spreadAuthor.trimmed()) + QStringLiteral(" \\par");
    notes.replace(kCrLf, QStringLiteral(" \\par \\pard\\fi540\\qj "));
    // The collected notes close the document after the author line.
    rtf += QStringLiteral("\\pard\\fi540\\qj ") + notes.trimmed() + QStringLiteral(" \\par }");
    return WithoutTabs(rtf);
}

void CardsTable::RenderSpreadPicture(QImage &bitmap) const
{
    // Draws every main slot onto a white canvas the size of the surface. It crops to the slots'
    // united rectangles plus a 5-pixel margin and scales with Lanczos to fit within 500x500,
    // keeping the ratio.
    const QSize surfaceSize = m_imMain ? m_imMain->Front().size() : QSize();
    // An empty surface or a table with no positions gives a null image, which
    // ComposeInterpretation skips.
    if (surfaceSize.isEmpty() || m_positions.empty()) {
        bitmap = QImage();
        return;
    }
    QImage canvas(surfaceSize, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QRect bounds;
    for (const Position &p : m_positions) {
        p.main->RenderTo(canvas);
        bounds = bounds.united(p.main->CardRect());
    }
    bounds.adjust(-5, -5, 5, 5);
    QImage cut(bounds.size(), QImage::Format_RGB32);
    cut.fill(Qt::white);
    {
        QPainter painter(&cut);
        painter.drawImage(QPoint(0, 0), canvas, bounds);
    }
    // For example, an 800x400 cut gives 500x250. A 400x800 cut first gives a height of 1000, so it
    // becomes 250x500.
    int width = 500;
    int height = 500 * cut.height() / std::max(1, cut.width());
    if (height > 500) {
        height = 500;
        width = 500 * cut.width() / std::max(1, cut.height());
    }
    bitmap = vtx::ResampleLanczos3(cut, std::max(1, width), std::max(1, height));
}
