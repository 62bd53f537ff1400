#pragma once
// The reading table: the positions of the laid-out spread with their slots, the cards dealt
// onto them (a main card per position and up to three extras), hit-testing and hovering,
// the hint, the texts of every dealt card and the whole interpretation in RTF; the cards of
// a reading in the readings database and in the arrays of an exchange file. It draws
// nothing itself: every slot paints itself on the surface.

#include "Deck.h"
#include "PositionSlot.h"
#include "Spread.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class PaintBox;
class CardHint;

class CardsTable
{
public:
    static constexpr int kMaxExtras = 3;

    CardsTable();
    // Returns the cards on the table to the deck (ClearTable).
    ~CardsTable();
    CardsTable(const CardsTable &) = delete;
    CardsTable &operator=(const CardsTable &) = delete;

    // -- Links and properties --
    // The deck is not owned; the owner clears the link (SetDeck(nullptr)) before the deck
    // goes. The surface and the hint links clear themselves when those objects are destroyed.
    Deck *OpenedDeck() const { return m_deck; }
    void SetDeck(Deck *deck) { m_deck = deck; }
    PaintBox *ImMain() const;
    void SetImMain(PaintBox *surface);
    CardHint *Hint() const;
    void SetCardHint(CardHint *hint);
    // Main cards are dealt face up when true.
    bool Opened() const { return m_opened; }
    void SetOpened(bool opened) { m_opened = opened; }
    // The readings database connection (a QSqlDatabase connection name).
    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &name) { m_databaseName = name; }
    // Kept only.
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &name) { m_fileName = name; }
    // Fired at the end of ClearTable.
    std::function<void(CardsTable &sender)> OnClearTable;
    // Hints are shown only while the main window is active; unset counts as active.
    std::function<bool()> MainWindowActive;

    // -- State --
    int PositionCount() const { return int(m_positions.size()); }
    int FixedCount() const { return m_fixedCount; }
    int NextIndex() const { return m_nextIndex; }
    int CurrentIndex() const { return m_currentIndex; }
    void SetCurrentIndex(int index) { m_currentIndex = index; }
    int HitIndex() const { return m_hitIndex; }
    int HitExtra() const { return m_hitExtra; }
    void SetHitExtra(int extra) { m_hitExtra = extra; }
    bool HitFound() const { return m_hitFound; }
    int HitState() const { return m_hitState; }
    int HitCard() const { return m_hitCard; }
    int HoverKey() const { return m_hoverKey; }
    int MinLeft() const { return m_minLeft; }
    int CardWidth() const { return m_cardWidth; }
    int CardHeight() const { return m_cardHeight; }
    bool ReversedAllowed() const { return m_reversedAllowed; }
    QString SpreadName() const { return m_spreadName; }
    QString SpreadAuthor() const { return m_spreadAuthor; }
    QString SpreadInfoRtf() const { return m_spreadInfoRtf; }
    QString SpreadDescription() const { return m_spreadDescription; }
    int GroupCount() const { return m_groupCount; }
    bool HasSignificator() const { return m_hasSignificator; }
    bool UsesMajor() const { return m_usesMajor; }
    bool UsesMinor() const { return m_usesMinor; }
    bool SpreadStrict() const { return m_spreadStrict; }

    // -- Slots --
    // The main slot of a position; index in 0..PositionCount-1.
    PositionSlot &Slot(int index) const { return *m_positions.at(std::size_t(index)).main; }
    int ExtraCount(int index) const
    {
        return int(m_positions.at(std::size_t(index)).extras.size());
    }
    PositionSlot &Extra(int index, int n) const
    {
        return *m_positions.at(std::size_t(index)).extras.at(std::size_t(n));
    }
    // The slot of position index: its extra when extra >= 0, else its main slot; null when
    // there is no such slot.
    PositionSlot *SlotAt(int index, int extra) const;
    // The slot HitTest found last (HitIndex, HitExtra); null when none.
    PositionSlot *HitSlot() const { return m_hitFound ? SlotAt(m_hitIndex, m_hitExtra) : nullptr; }

    // -- Building the table --
    void ClearPositions();
    void AddPosition(const vtx::LaidPosition &position, int xOffset);
    void SetSpreadInfo(const QString &author, const QString &name, int cardHeight, int cardWidth,
                       bool strict, bool usesMinor, bool usesMajor, bool hasSignificator,
                       bool reversed, int groupCount, const QString &infoRtf,
                       const QString &description);
    void ResetTable();
    // The whole layout in one call, as the main window does it: ClearTable, ClearPositions,
    // SetSpreadInfo from the spread, AddPosition for every position (the spread must have
    // been laid out with ComputeLayout), ResetTable. reversed: the "turned" switch.
    void LayOut(const vtx::Spread &spread, bool reversed, int xOffset);

    // -- Dealing --
    void PlaceCard(int card);
    void PlaceDrawnCard(int pileIndex);
    void PlaceExtraCard(int card);
    void PlaceDrawnExtraCard(int pileIndex);
    void PlaceChosenCard(int card);
    void PlaceStoredCard(int card, bool reversed);
    void ClearTable();
    // True when the deck holds any card on a slot of this table.
    bool HasCards() const;

    // -- Mouse queries, table coordinates --
    bool HitTest(int x, int y);
    bool HoverAt(int x, int y);
    bool DropTargetAt(int x, int y);
    bool ExtraDropTargetAt(int x, int y);
    bool ClosedCardAt(int x, int y);
    bool OpenCardAt(int x, int y);
    bool EmptyPositionAt(int x, int y);
    bool EmptyFixedPositionAt(int x, int y);
    void ForgetHover();
    void BringToTop(int index);
    void MarkNext(int index);

    // -- Switches and checks --
    void SetReversedAllowed(bool flag);
    bool CanToggleReversed() const;
    // False, after the information box, when any main slot is not face up.
    bool CheckComplete() const;
    void RedrawAll();

    // -- Texts --
    // The six texts of the card on position index, or of its extra HitExtra when >= 0.
    void ComposePositionText(int index);
    QString ComposeInterpretation(bool withPictures);
    // The laid-out cards, at most 500 × 500 pixels.
    void RenderSpreadPicture(QImage &bitmap) const;

    // -- Storage --
    // numberingFlag is the deck's StrengthIsEight. The stored numbering keeps 8 = Strength.
    static int MapCardNumber(int card, bool numberingFlag);
    // One row per card into the table "cards" of DatabaseName. Runs no transaction of its
    // own: the caller opens one so that the reading and its cards are written together.
    // Throws vtx::VtxError when a statement fails.
    bool SaveCards(int readingId, bool numberingFlag);
    // Lays the stored cards out again. False, with the table unchanged, when the rows do not
    // fit the spread or are not a sound reading (the reason is shown). Throws
    // vtx::VtxError when the table cannot be read.
    bool LoadCards(int readingId, bool numberingFlag);
    bool ExportCards(vtx::ExchangeRecords &cards, vtx::ExchangeTexts &texts,
                     bool numberingFlag) const;
    // Both arrays are emptied, also on failure. False, with the table unchanged, for
    // records that do not fit the spread or are not a sound reading.
    bool ImportCards(vtx::ExchangeRecords &cards, vtx::ExchangeTexts &texts, bool numberingFlag);
    // Checks records (deck numbering already applied to Card) before anything is placed;
    // an empty text when they can be laid out, else the reason.
    QString CheckRecords(const vtx::ExchangeRecords &records) const;

private:
    struct Position
    {
        std::unique_ptr<PositionSlot> main;
        std::vector<std::unique_ptr<PositionSlot>> extras;
    };

    void DoClearTable();
    void ForgetDeadSurface();
    bool ActiveForHints() const;
    void HideHint();
    void Freeze(bool on);
    PositionSlot &SlotRef(int index, int extra);
    bool PlaceRecords(const vtx::ExchangeRecords &records);
    QString CardBlock(const PositionSlot &slot, bool withPictures, QString &notes) const;
    bool Upright(const PositionSlot &slot) const;

    std::vector<Position> m_positions;
    Deck *m_deck = nullptr;
    QPointer<PaintBox> m_imMain;
    QPointer<CardHint> m_cardHint;
    bool m_opened = true;
    QString m_databaseName;
    QString m_fileName = QStringLiteral("deftable.dll");

    int m_fixedCount = 0;
    int m_nextIndex = 0;
    int m_currentIndex = -1;
    int m_hitIndex = -1;
    int m_hitExtra = -1;
    bool m_hitFound = false;
    int m_hitState = PositionSlot::kEmpty;
    int m_hitCard = -1;
    int m_hoverKey = -1;
    int m_minLeft = 10000;
    int m_cardWidth = 0;
    int m_cardHeight = 0;
    bool m_reversedAllowed = false;
    QString m_spreadName;
    QString m_spreadAuthor;
    QString m_spreadInfoRtf;
    QString m_spreadDescription;
    int m_groupCount = 1;
    bool m_hasSignificator = false;
    bool m_usesMajor = true;
    bool m_usesMinor = true;
    bool m_spreadStrict = false;
};
