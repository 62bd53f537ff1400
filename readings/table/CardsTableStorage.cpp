// The cards of a reading in the readings database and in the arrays of an exchange file.
#include "CardsTable.h"

#include "PaintBox.h"
#include "ReadingsDatabase.h"
#include "SqlSupport.h"
#include "vtxUtils.h"

#include <QSqlDatabase>

#include <map>
#include <set>

namespace {

// Puts the Opened switch back when a restore ends, also by an exception.
class OpenedGuard
{
public:
    // Saves the table's Opened switch and sets it to true for the lifetime of the guard, so stored
    // main cards are dealt face up; the destructor puts the saved value back even when placing
    // throws.
    OpenedGuard(CardsTable &table)
        : m_table(table)
        , m_saved(table.Opened())
    {
        table.SetOpened(true);
    }
    ~OpenedGuard() { m_table.SetOpened(m_saved); }
    OpenedGuard(const OpenedGuard &) = delete;
    OpenedGuard &operator=(const OpenedGuard &) = delete;

private:
    CardsTable &m_table;
    bool m_saved;
};

} // namespace

// Used in both directions with the same call: SaveCards and ExportCards map deck numbers to stored
// ones, and LoadCards and ImportCards map stored numbers back.
int CardsTable::MapCardNumber(int card, bool numberingFlag)
{
    return ExchangeStrengthJustice(card, numberingFlag);
}

// Writes one row per main card with extra index -1, then one row per extra with its index j, all
// under position i. Always returns true; a failed statement or a closed connection surfaces as a
// vtx::VtxError instead.
bool CardsTable::SaveCards(int readingId, bool numberingFlag)
{
    // The false argument only looks the connection up and does not open it, so a closed connection
    // is reported rather than opened here.
    const QSqlDatabase db = QSqlDatabase::database(m_databaseName, false);
    if (!db.isOpen())
        throw vtx::VtxError(QStringLiteral("База раскладов не открыта."));
    for (int i = 0; i < PositionCount(); ++i) {
        const PositionSlot &main = Slot(i);
        // The card is stored as reversed only when its slot allows reversal and the card is not
        // upright; a slot without reversal always stores 0.
        const int reversed = main.ReversedAllowed && !Upright(main) ? 1 : 0;
        ReadingsDatabase::InsertCard(
            db, readingId, {MapCardNumber(main.CardNumber, numberingFlag), i, reversed, -1});
        for (int j = 0; j < ExtraCount(i); ++j) {
            const PositionSlot &extra = Extra(i, j);
            const int extraReversed = extra.ReversedAllowed && !Upright(extra) ? 1 : 0;
            ReadingsDatabase::InsertCard(
                db, readingId,
                {MapCardNumber(extra.CardNumber, numberingFlag), i, extraReversed, j});
        }
    }
    return true;
}

// Turns the stored rows into exchange records, so a reading from the database goes through the
// same CheckRecords and PlaceRecords as an imported file.
bool CardsTable::LoadCards(int readingId, bool numberingFlag)
{
    const QSqlDatabase db = QSqlDatabase::database(m_databaseName, false);
    if (!db.isOpen())
        throw vtx::VtxError(QStringLiteral("База раскладов не открыта."));
    vtx::ExchangeRecords records;
    int mainCount = 0;
    for (const StoredCard &stored : ReadingsDatabase::ReadCards(db, readingId)) {
        vtx::ExchangeRecord r;
        r.Position = stored.CardPos;
        r.Card = MapCardNumber(stored.CardN, numberingFlag);
        r.Reversed = stored.Dop != 0 ? 1 : 0;
        r.Extra = stored.DopCardPos; // −1 for a main card
        if (r.Extra < 0)
            ++mainCount;
        records.push_back(r);
    }
    // More main rows than positions fails quietly, before CheckRecords can report a position out
    // of range. For example, 4 main rows for a 3-position spread return false with no message.
    if (PositionCount() < mainCount)
        return false;
    const QString problem = CheckRecords(records);
    if (!problem.isEmpty()) {
        vtx::ShowError(QStringLiteral("Сохранённый расклад нельзя разложить: ") + problem +
                       QLatin1Char('.'));
        return false;
    }
    return PlaceRecords(records);
}

// Emits each position's main card first with Extra -1, then its extras 0, 1, 2 in order. It pushes
// one empty text per record so both arrays keep the same length. Always returns true.
bool CardsTable::ExportCards(vtx::ExchangeRecords &cards, vtx::ExchangeTexts &texts,
                             bool numberingFlag) const
{
    cards.clear();
    texts.clear();
    for (int i = 0; i < PositionCount(); ++i) {
        auto add = [&](const PositionSlot &slot, int extra) {
            vtx::ExchangeRecord r;
            r.Position = i;
            r.Card = MapCardNumber(slot.CardNumber, numberingFlag);
            r.Reversed = slot.ReversedAllowed && !Upright(slot) ? 1 : 0;
            r.Extra = extra;
            cards.push_back(r);
            texts.push_back(QString());
        };
        add(Slot(i), -1);
        for (int j = 0; j < ExtraCount(i); ++j)
            add(Extra(i, j), j);
    }
    return true;
}

// Copies the main records ahead of all extras. CheckRecords rejects an extra whose position has no
// main record seen so far, so a file that lists extra 0 of position 2 before the main card of
// position 2 would otherwise fail.
bool CardsTable::ImportCards(vtx::ExchangeRecords &cards, vtx::ExchangeTexts &texts,
                             bool numberingFlag)
{
    vtx::ExchangeRecords records;
    int mainCount = 0;
    for (const vtx::ExchangeRecord &r : cards) {
        if (r.Extra < 0) {
            vtx::ExchangeRecord m = r;
            m.Card = MapCardNumber(r.Card, numberingFlag);
            records.push_back(m);
            ++mainCount;
        }
    }
    for (const vtx::ExchangeRecord &r : cards) {
        if (r.Extra >= 0) {
            vtx::ExchangeRecord m = r;
            m.Card = MapCardNumber(r.Card, numberingFlag);
            records.push_back(m);
        }
    }
    // Both arrays are emptied here, before any check, so the caller gets them back empty whatever
    // the outcome.
    cards.clear();
    texts.clear();
    if (PositionCount() < mainCount)
        return false;
    const QString problem = CheckRecords(records);
    if (!problem.isEmpty()) {
        vtx::ShowError(QStringLiteral("Карты расклада из файла нельзя разложить: ") + problem +
                       QLatin1Char('.'));
        return false;
    }
    return PlaceRecords(records);
}

// The checks depend on the order of the records: a main record must come before the extras of its
// position. The first problem found is returned as text, and nothing is placed here.
QString CardsTable::CheckRecords(const vtx::ExchangeRecords &records) const
{
    if (!m_deck)
        return QStringLiteral("колода не открыта");
    std::set<int> cardsSeen;
    std::set<int> mainPositions;
    std::map<int, std::set<int>> extrasAt;
    // A card number of -1 passes without taking a card from the deck. Main records may carry it,
    // but extras are rejected with it before this runs.
    auto checkCard = [&](int card) -> QString {
        if (card == -1)
            return {};
        if (!IsCardNumber(card))
            return QStringLiteral("номер карты %1 вне колоды").arg(card);
        // Duplicates are caught across all records, main and extra alike.
        if (!cardsSeen.insert(card).second)
            return QStringLiteral("карта %1 встречается дважды").arg(card);
        if (m_deck->Card(card).Place != InPile)
            return QStringLiteral("карты %1 нет в колоде").arg(card);
        return {};
    };
    for (const vtx::ExchangeRecord &r : records) {
        if (r.Position < 0 || r.Position >= PositionCount())
            return QStringLiteral("позиция %1 вне расклада").arg(r.Position);
        if (r.Extra < 0) {
            if (!mainPositions.insert(r.Position).second)
                return QStringLiteral("позиция %1 занята дважды").arg(r.Position);
            if (Slot(r.Position).State() != PositionSlot::kEmpty)
                return QStringLiteral("позиция %1 уже занята").arg(r.Position);
        } else {
            // A negative Extra marks a main card, so only indices 0 to kMaxExtras-1 get here.
            if (r.Extra >= kMaxExtras)
                return QStringLiteral("дополнительная карта %1 на позиции %2 вне расклада")
                    .arg(r.Extra)
                    .arg(r.Position);
            // Fixed positions take no extra cards.
            if (Slot(r.Position).IsFixed())
                return QStringLiteral("дополнительная карта на позиции %1, которая её не "
                                      "принимает")
                    .arg(r.Position);
            if (!mainPositions.count(r.Position))
                return QStringLiteral("дополнительная карта на пустой позиции %1").arg(r.Position);
            std::set<int> &extras = extrasAt[r.Position];
            if (!extras.insert(r.Extra).second)
                return QStringLiteral("дополнительная карта %1 на позиции %2 указана дважды")
                    .arg(r.Extra)
                    .arg(r.Position);
            if (int(extras.size()) > kMaxExtras)
                return QStringLiteral("на позиции %1 больше трёх дополнительных карт")
                    .arg(r.Position);
            if (r.Card == -1)
                return QStringLiteral("дополнительная карта без номера на позиции %1")
                    .arg(r.Position);
        }
        const QString cardProblem = checkCard(r.Card);
        if (!cardProblem.isEmpty())
            return cardProblem;
    }
    return {};
}

// Freezes drawing while the cards are placed. The local Thaw object unfreezes even if placing
// throws. It is destroyed before the OpenedGuard, so the freeze is lifted while Opened is still
// true.
bool CardsTable::PlaceRecords(const vtx::ExchangeRecords &records)
{
    const OpenedGuard opened(*this);
    Freeze(true);
    struct Thaw
    {
        CardsTable *table;
        ~Thaw() { table->Freeze(false); }
    } thaw{this};
    for (const vtx::ExchangeRecord &r : records) {
        if (r.Extra >= 0)
            continue;
        // PlaceStoredCard and PlaceExtraCard work on m_currentIndex, which is left at the last
        // record's position.
        m_currentIndex = r.Position;
        PlaceStoredCard(r.Card, r.Reversed != 0);
    }
    for (const vtx::ExchangeRecord &r : records) {
        if (r.Extra < 0)
            continue;
        m_currentIndex = r.Position;
        // Extras take their reversal from the deck's Normal flag, which is set just before
        // placing. Main cards receive it as a parameter instead.
        m_deck->SetNormal(r.Card, r.Reversed == 0);
        PlaceExtraCard(r.Card);
    }
    return true;
}
