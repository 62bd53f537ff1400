#pragma once
// The open deck: card identity, the 78 card records with their pictures and texts, the
// pile with its operations and the deck state file.

#include "CardPicture.h"
#include "vtxUtils.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

// ---- Card identity ----------------------------------------------------------------------

// 0..21 the major arcana; then wands, cups, swords, coins, each Ace..Ten, Page, Knight,
// Queen, King.
inline constexpr int kCardCount = 78;
inline constexpr int kMajorCount = 22;
inline constexpr int kRanksPerSuit = 14;

inline constexpr bool IsCardNumber(int card)
{
    return card >= 0 && card < kCardCount;
}
inline constexpr bool IsMajorCard(int card)
{
    return card >= 0 && card < kMajorCount;
}
inline constexpr bool IsMinorCard(int card)
{
    return card >= kMajorCount && card < kCardCount;
}
// Suit 0 wands, 1 cups, 2 swords, 3 coins; -1 for a major or invalid card.
inline constexpr int CardSuit(int card)
{
    return IsMinorCard(card) ? (card - kMajorCount) / kRanksPerSuit : -1;
}
// Rank 0 Ace, 1..9 Two..Ten, 10 Page, 11 Knight, 12 Queen, 13 King; -1 for a major card.
inline constexpr int CardRank(int card)
{
    return IsMinorCard(card) ? (card - kMajorCount) % kRanksPerSuit : -1;
}
inline constexpr int MinorCardNumber(int suit, int rank)
{
    return kMajorCount + kRanksPerSuit * suit + rank;
}

// Generic texts and stored readings number 8 = Strength, 11 = Justice; a deck without
// StrengthIsEight has them the other way round. Exchanges 8 and 11 for such a deck; the
// same call converts in both directions.
inline constexpr int ExchangeStrengthJustice(int card, bool strengthIsEight)
{
    if (strengthIsEight)
        return card;
    return card == 8 ? 11 : card == 11 ? 8 : card;
}

// "Туз" ... "Король" for rank 0..13; empty outside.
QString RankWord(int rank);
// Genitive suit word, "Жезлов" ... "Денариев", for suit 0..3; empty outside.
QString SuitWord(int suit);
// Default title: "0 (XXII) Шут" ... "XXI Мир", "Король Жезлов"; empty for an invalid number.
QString CardTitle(int card, bool strengthIsEight);

inline const char *const kExtraArcanaTitle = "Дополнительный 79 аркан";
inline const char *const kBlankCardTitle = "Бланка";

// A set of card numbers.
using CardSet = std::bitset<kCardCount>;

enum class DeckSubset {
    Major,
    Minor,
    Wands,
    Wands1to10,
    Cups,
    Cups1to10,
    Swords,
    Swords1to10,
    Coins,
    Coins1to10,
    Court,
    MinorNotCourt,
};
CardSet SubsetCards(DeckSubset subset);

// ---- Records ----------------------------------------------------------------------------

// Everything the deck gives about one card. Copies share the pictures (QImage is
// implicitly shared; the card picture keeps its JPEG bytes and decodes on demand); the
// spare fields are for the holders' own composed texts.
struct CardDescription
{
    vtx::CardPicture Picture; // the full-size picture; its size is the JPEG's

    QImage Back;
    QString Name;
    QString Description;
    QString TextNormal;
    QString TextTurned;
    bool Normal = true;
    QString Spare1;
    QString Sense;
    QString Addition;
    QString Spare2;
    QString Spare3;
    QString Spare4;
    QString Spare5;
    QString Spare6;
};

enum CardPlace : std::uint8_t { InPile = 0, OnTable = 1, SetAside = 2 };

// One card record of the deck.
struct CardRecord
{
    CardPlace Place = InPile;
    std::int32_t Position = -1; // 0 = top of the pile; -1 when not in the pile
    std::int32_t SetAsideOrder = -1;
    CardDescription Info;
};

using CardRecords = std::array<CardRecord, kCardCount>;

enum DeckKind : std::uint8_t { dtFull = 0, dtMinor = 1, dtMajor = 2 };

enum ReadingState : std::uint8_t {
    rsChoose = 0,
    rsCut = 1,
    rsShuffle = 2,
    rsMoved = 3,
    rsNone = 4,
    rsFree = 5,
    rsExtra = 6,
    rsExtraChoose = 7,
};

// One (card number, pile position) pair.
struct SortPair
{
    std::int32_t Card = 0;
    std::int32_t Position = 0;
};
using SortPairs = std::vector<SortPair>;

// Row 0, entry j: the card at position j before the shuffle belongs to the top packet.
// Row 1, entry j: the card now at position j came from the top packet.
using MoveMap = std::array<std::array<std::uint8_t, kCardCount>, 2>;

class Deck;
namespace vtx {
class DeckContainer;
}
using BeginLoadCardEvent = std::function<void(Deck &sender, int progress, int count)>;
using LoadCardEvent = std::function<void(Deck &sender, int progress, int count)>;
using EndLoadCardEvent = std::function<void(Deck &sender, bool newDeck, DeckKind deckType)>;

// ---- The deck ---------------------------------------------------------------------------

class Deck
{
public:
    // All 78 cards in the pile in number order, upright; no texts or pictures yet.
    Deck();
    // Returns the set-aside cards, then saves the state (errors are reported, not thrown).
    ~Deck();
    Deck(const Deck &) = delete;
    Deck &operator=(const Deck &) = delete;

    // -- Card records --
    const CardRecords &Cards() const { return m_cards; }
    // The record of a card; throws "Index Out Of Bounds" for a number outside 0..77.
    const CardRecord &Card(int card) const;
    // The pictures and texts of a card, for the loaders (they hold no pile state).
    CardDescription &Info(int card);
    int CardCount() const { return kCardCount; }
    int PileCount() const { return m_pileCount; }
    int SetAsideCount() const { return m_setAsideCount; }

    CardDescription GetCardDescription(int card) const;
    // The card at a pile position; 0 when no card is there.
    int CardAt(int position) const;
    // "major", "wands", "cups", "swords", "coins": the group's pile cards, one per line as
    // number, three blanks, name.
    QString ListCards(const QString &group) const;
    void SetNormal(int card, bool normal);

    // -- The pile --
    SortPairs SortedPile() const;
    // Gives the first PileCount pairs their positions; refuses (false, nothing changed)
    // pairs that are not the pile cards with the positions 0..PileCount-1 once each.
    bool ApplyOrder(const SortPairs &pairs);
    // The cards at positions 0..index go under the rest; -1 changes nothing. False for an
    // index outside -1..PileCount-1.
    bool CutPile(int index);
    // Riffle shuffle split after position index; fills the move map; with apply set it
    // reorders the pile and turns cards over. False for an index outside -1..PileCount-1.
    bool ShufflePile(MoveMap &moves, int index, bool apply, int swapFactor);
    // False, nothing changed, when the card is not in the pile.
    bool TakeToTable(int card);
    bool SetAsideCard(int card);
    // A card on the table or set aside goes on top of the pile; false when it is not.
    bool ReturnCard(int card);
    void ReturnAllSetAside();
    void KeepOnly(const CardSet &set);
    void KeepSubset(DeckSubset subset) { KeepOnly(SubsetCards(subset)); }
    void KeepMajor() { KeepSubset(DeckSubset::Major); }
    void KeepMinor() { KeepSubset(DeckSubset::Minor); }
    void KeepWands() { KeepSubset(DeckSubset::Wands); }
    void KeepWands1to10() { KeepSubset(DeckSubset::Wands1to10); }
    void KeepCups() { KeepSubset(DeckSubset::Cups); }
    void KeepCups1to10() { KeepSubset(DeckSubset::Cups1to10); }
    void KeepSwords() { KeepSubset(DeckSubset::Swords); }
    void KeepSwords1to10() { KeepSubset(DeckSubset::Swords1to10); }
    void KeepCoins() { KeepSubset(DeckSubset::Coins); }
    void KeepCoins1to10() { KeepSubset(DeckSubset::Coins1to10); }
    void KeepCourt() { KeepSubset(DeckSubset::Court); }
    void KeepMinorNotCourt() { KeepSubset(DeckSubset::MinorNotCourt); }

    // -- Deck state file --
    // "default.dll" until a deck is opened, then the deck's state file.
    QString DeckFileName() const { return m_deckFileName; }
    // Stores path with every ".vxk" replaced by ".dat"; a file name that then does not end
    // in ".dat" gets ".dat" for its extension, so the state never lands on a deck file.
    void SetDeckFileName(const QString &path);
    static QString StateFileNameFor(const QString &path);
    // True when the file was written. Nothing is written while the name has no existing
    // folder, does not end in ".dat" or names a large file that is no state file, or a card
    // lies on the table; a failed write throws VtxError.
    bool SaveState();
    // Reads the order and the lie of the cards and puts all 78 cards into the pile. A
    // missing or damaged file gives number order, all upright, and IsNewDeck.
    void LoadState();
    bool IsNewDeck() const { return m_isNewDeck; }
    static QString NewDeckMessage();

    // -- Reading state --
    ReadingState State() const { return m_readingState; }
    void SetReadingState(ReadingState state) { m_readingState = state; }
    bool UseReversed() const { return m_useReversed; }
    void SetUseReversed(bool use) { m_useReversed = use; }
    bool NormalOnly() const { return m_normalOnly; }
    void SetNormalOnly(bool normalOnly) { m_normalOnly = normalOnly; }

    // -- Deck description, set when a deck is opened --
    DeckKind Kind() const { return m_deckType; }
    void SetDeckType(DeckKind type) { m_deckType = type; }
    bool IsDeckFile() const { return m_isDeckFile; }
    void SetIsDeckFile(bool value) { m_isDeckFile = value; }
    bool StrengthIsEight() const { return m_strengthIsEight; }
    void SetStrengthIsEight(bool value) { m_strengthIsEight = value; }
    bool PossibleTurned() const { return m_possibleTurned; }
    void SetPossibleTurned(bool value) { m_possibleTurned = value; }
    bool HasOwnTexts() const { return m_hasOwnTexts; }
    void SetHasOwnTexts(bool value) { m_hasOwnTexts = value; }
    bool HasDescription() const { return m_hasDescription; }
    void SetHasDescription(bool value) { m_hasDescription = value; }
    bool HasTextNormal() const { return m_hasTextNormal; }
    void SetHasTextNormal(bool value) { m_hasTextNormal = value; }
    bool HasTextTurned() const { return m_hasTextTurned; }
    void SetHasTextTurned(bool value) { m_hasTextTurned = value; }
    bool HasSense() const { return m_hasSense; }
    void SetHasSense(bool value) { m_hasSense = value; }
    bool HasAddition() const { return m_hasAddition; }
    void SetHasAddition(bool value) { m_hasAddition = value; }

    QString DeckName() const { return m_deckName; }
    void SetDeckName(const QString &name) { m_deckName = vtx::CapName(name); }
    QString RightsNotice() const { return m_rightsNotice; }
    void SetRightsNotice(const QString &notice) { m_rightsNotice = notice; }
    // Wands, cups, swords, coins as this deck names them.
    const std::array<QString, 4> &SuitNames() const { return m_suitNames; }
    void SetSuitNames(const std::array<QString, 4> &names) { m_suitNames = names; }

    // -- Pictures, owned by the deck --
    const QImage &FullBack() const { return m_fullBack; }
    void SetFullBack(const QImage &picture) { m_fullBack = picture; }
    const QImage &PileBack() const { return m_pileBack; }
    void SetPileBack(const QImage &picture) { m_pileBack = picture; }
    // FullBack resampled (Lanczos-3) to the size of PileBack; made when first asked for, as
    // only a carried card shows it and an opening need not wait for it.
    const QImage &ScaledBack() const;
    void SetScaledBack(const QImage &picture) { m_scaledBack = picture; }
    const QImage &TableBack() const { return m_tableBack; }
    void SetTableBack(const QImage &picture) { m_tableBack = picture; }
    const CardDescription &BlankCard() const { return m_blankCard; }
    void SetBlankCard(const CardDescription &blank) { m_blankCard = blank; }

    int PileBackWidth() const { return m_pileBack.width(); }
    int PileBackHeight() const { return m_pileBack.height(); }
    // Size of a full-size card.
    int CardWidth() const { return m_cardWidth; }
    int CardHeight() const { return m_cardHeight; }
    void SetCardSize(int width, int height)
    {
        m_cardWidth = width;
        m_cardHeight = height;
    }

    // -- Opening a deck (DeckOpen.cpp) --
    // path: the deck file, or the state file inside a deck folder. False when nothing was
    // opened (the previous deck's data stay); the reason has been shown. A reader's error
    // (VtxError) also leaves the open deck, its pile and every file as they were. The begin
    // and load events name the deck being read as sender; the end event this one.
    bool OpenDeck(const QString &path, bool isDeckFile);
    bool LoadDeckFolder(const QString &path);
    bool LoadDeckFile(const QString &path);
    // TableBack := FullBack resampled to width × height, then embossed.
    void ResizeTableBack(int width, int height);
    // The flat sunken edge round the whole bitmap.
    static void DrawCardEdge(QImage &bitmap);
    // The small framed back of the pile, its height chosen by the screen height.
    static QImage MakePileBack(const QImage &picture, int screenHeight);
    QImage MakePileBack(const QImage &picture) const
    {
        return MakePileBack(picture, ScreenHeight());
    }
    static int PileBackHeightFor(int screenHeight);
    // A pale, nearly grey copy: lightness + 70, saturation 1 in the 0..240 HLS model.
    static QImage Lighten(const QImage &picture);
    // 200 × 400 with "Карта не найдена" and the caption: stands in for a missing picture.
    static QImage PlaceholderPicture(const QString &caption);

    // The screen the deck is shown on: its height and work area. Unset (0 or empty), they
    // are taken from the primary screen, or 1024 high when there is none.
    int ScreenHeight() const;
    void SetScreenHeight(int height) { m_screenHeight = height; }
    QRect WorkArea() const;
    void SetWorkArea(const QRect &area) { m_workArea = area; }

    // -- Events --
    BeginLoadCardEvent OnBeginLoadCard;
    LoadCardEvent OnLoadCard;
    EndLoadCardEvent OnEndLoadCard;
    // Off where the program tells of a new deck itself, once its window is on screen.
    bool AnnounceNewDeck = true;

private:
    // Opening (DeckOpen.cpp): a fresh deck is read completely and only then takes the place
    // of this one, so that a failure leaves the open deck, its pile and its state file alone.
    bool BeginOpening(const QString &path, QString *folder, Deck &opened) const;
    void ReadDeckFolder(const QString &folder);
    void ReadDeckFile(const vtx::DeckContainer &io);
    void SetBackPictures(const QImage &fullBack);
    void MakeBlankCard(const vtx::CardPicture &blankPicture);
    void FinishOpening(Deck &opened, const QString &stateFile);

    // Closes the gap a card leaves at position old.
    void CloseGap(int old);
    // Every card into the pile at the given positions; identity order when positions is
    // null.
    void ResetPile(const std::array<int, kCardCount> *positions);

    CardRecords m_cards;
    int m_pileCount = kCardCount;
    int m_setAsideCount = 0;

    QString m_deckFileName;
    bool m_isNewDeck = false;

    ReadingState m_readingState = rsChoose;
    bool m_useReversed = false;
    bool m_normalOnly = false;

    DeckKind m_deckType = dtFull;
    bool m_isDeckFile = false;
    bool m_strengthIsEight = true;
    bool m_possibleTurned = false;
    bool m_hasOwnTexts = false;
    bool m_hasDescription = false;
    bool m_hasTextNormal = false;
    bool m_hasTextTurned = false;
    bool m_hasSense = false;
    bool m_hasAddition = false;

    QString m_deckName;
    QString m_rightsNotice;
    std::array<QString, 4> m_suitNames;

    QImage m_fullBack;
    QImage m_pileBack;
    mutable QImage m_scaledBack;
    QImage m_tableBack;
    CardDescription m_blankCard;
    int m_cardWidth = 0;
    int m_cardHeight = 0;
    int m_screenHeight = 0;
    QRect m_workArea;
};
