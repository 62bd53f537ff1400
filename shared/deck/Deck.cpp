/*
 * Keeps the open deck's 78 card records and the pile built from them: each record's Place says
 * where the card lies, Position is its pile slot and SetAsideOrder its turn among the set-aside
 * cards. Every pile operation leaves the pile positions at 0..PileCount-1, once each; ResetPile
 * sets that up, CloseGap keeps it after a removal, and ApplyOrder refuses any new order that
 * breaks it. CutPile, ShufflePile and ReturnCard all work on the SortedPile view and commit
 * through ApplyOrder. The state file holds each card's position and lie; SaveState writes it only
 * when every card is in the pile, and LoadState rebuilds the pile from it.
 */
#include "Deck.h"

#include "VtxRandom.h"
#include "vtxUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

// ---- Card identity ----------------------------------------------------------------------

QString RankWord(int rank)
{
    static const char *const words[kRanksPerSuit] = {
        "Туз",       "Двойка",  "Тройка",  "Четверка", "Пятерка", "Шестерка", "Семерка",
        "Восьмерка", "Девятка", "Десятка", "Паж",      "Рыцарь",  "Королева", "Король"};
    // Guards the table index; a rank from CardRank of a major card (-1) gives an empty word.
    if (rank < 0 || rank >= kRanksPerSuit)
        return {};
    return QString::fromUtf8(words[rank]);
}

QString SuitWord(int suit)
{
    static const char *const words[4] = {"Жезлов", "Кубков", "Мечей", "Денариев"};
    if (suit < 0 || suit >= 4)
        return {};
    return QString::fromUtf8(words[suit]);
}

QString CardTitle(int card, bool strengthIsEight)
{
    static const char *const major[kMajorCount] = {"0 (XXII) Шут",
                                                   "I Маг",
                                                   "II Верховная жрица",
                                                   "III Императрица",
                                                   "IV Император",
                                                   "V Верховный жрец",
                                                   "VI Влюбленные",
                                                   "VII Колесница",
                                                   "VIII Сила",
                                                   "IX Отшельник",
                                                   "X Колесо Фортуны",
                                                   "XI Справедливость",
                                                   "XII Повешенный",
                                                   "XIII Смерть",
                                                   "XIV Умеренность",
                                                   "XV Дьявол",
                                                   "XVI Башня",
                                                   "XVII Звезда",
                                                   "XVIII Луна",
                                                   "XIX Солнце",
                                                   "XX Суд",
                                                   "XXI Мир"};
    if (IsMajorCard(card)) {
        // With strengthIsEight false, cards 8 and 11 swap their names but keep the numeral of
        // their own number.
        if (!strengthIsEight && card == 8)
            return QStringLiteral("VIII Справедливость");
        if (!strengthIsEight && card == 11)
            return QStringLiteral("XI Сила");
        return QString::fromUtf8(major[card]);
    }
    // E.g. card 35: suit (35-22)/14 = 0, rank 13 % 14 = 13, so the King of the wands suit.
    if (IsMinorCard(card))
        return RankWord(CardRank(card)) + QLatin1Char(' ') + SuitWord(CardSuit(card));
    return {};
}

// Each subset's cards are set in a fresh bitset; a value outside the enum matches no case and
// gives the empty set.
CardSet SubsetCards(DeckSubset subset)
{
    CardSet set;
    auto range = [&set](int first, int last) {
        for (int card = first; card <= last; ++card)
            set.set(card);
    };
    // Ranks of one suit, for every suit.
    auto ranks = [&set](int firstRank, int lastRank) {
        for (int suit = 0; suit < 4; ++suit)
            for (int rank = firstRank; rank <= lastRank; ++rank)
                set.set(MinorCardNumber(suit, rank));
    };
    switch (subset) {
    case DeckSubset::Major:
        // The fixed ranges agree with MinorCardNumber: wands 22..35 is suit 0, ranks 0..13, and
        // each "1to10" range stops at rank 9.
        range(0, 21);
        break;
    case DeckSubset::Minor:
        range(22, 77);
        break;
    case DeckSubset::Wands:
        range(22, 35);
        break;
    case DeckSubset::Wands1to10:
        range(22, 31);
        break;
    case DeckSubset::Cups:
        range(36, 49);
        break;
    case DeckSubset::Cups1to10:
        range(36, 45);
        break;
    case DeckSubset::Swords:
        range(50, 63);
        break;
    case DeckSubset::Swords1to10:
        range(50, 59);
        break;
    case DeckSubset::Coins:
        range(64, 77);
        break;
    case DeckSubset::Coins1to10:
        range(64, 73);
        break;
    case DeckSubset::Court:
        // Ranks 10..13 in every suit, e.g. 32..35 for wands and 74..77 for coins.
        ranks(10, 13);
        break;
    case DeckSubset::MinorNotCourt:
        ranks(0, 9);
        break;
    }
    return set;
}

// ---- The deck ---------------------------------------------------------------------------

namespace {

const char kDefaultDeckFileName[] = "default.dll";
const char kStateFileTag[] = "DeckState!";
// A valid state file is about 1 KiB; nothing past this is ever needed.
constexpr qint64 kStateFileReadLimit = 64 * 1024;

// A larger file without the tag is something else (a deck file, a picture) and is never
// replaced by a state file; a small damaged state file is.
bool IsStateFileOrAbsent(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return true;
    // Any file up to the read limit counts, whatever it holds; only a larger one must open with
    // the tag, compared without its terminating null.
    if (file.size() <= kStateFileReadLimit)
        return true;
    return file.open(QIODevice::ReadOnly) &&
           file.read(qint64(sizeof kStateFileTag) - 1) == QByteArray(kStateFileTag);
}

} // namespace

Deck::Deck()
    : m_deckFileName(QString::fromLatin1(kDefaultDeckFileName))
{
    ResetPile(nullptr);
}

Deck::~Deck()
{
    // Nothing may leave the destructor, so errors from saving are shown instead of thrown.
    try {
        ReturnAllSetAside();
        SaveState();
    } catch (const vtx::VtxError &e) {
        vtx::ShowError(e.Text());
    } catch (const std::exception &e) {
        vtx::ShowError(QString::fromLocal8Bit(e.what()));
    }
}

const CardRecord &Deck::Card(int card) const
{
    if (!IsCardNumber(card))
        vtx::ThrowIndexOutOfBounds();
    return m_cards[card];
}

CardDescription &Deck::Info(int card)
{
    if (!IsCardNumber(card))
        vtx::ThrowIndexOutOfBounds();
    return m_cards[card].Info;
}

CardDescription Deck::GetCardDescription(int card) const
{
    return Card(card).Info;
}

int Deck::CardAt(int position) const
{
    for (int card = 0; card < kCardCount; ++card)
        if (m_cards[card].Place == InPile && m_cards[card].Position == position)
            return card;
    // An empty position gives 0, the same value as card 0 lying there.
    return 0;
}

QString Deck::ListCards(const QString &group) const
{
    // An unknown group keeps last at -1, so the loop never runs and the result is empty.
    int first = 0;
    int last = -1;
    if (group == QLatin1String("major")) {
        first = 0;
        last = 21;
    } else if (group == QLatin1String("wands")) {
        first = 22;
        last = 35;
    } else if (group == QLatin1String("cups")) {
        first = 36;
        last = 49;
    } else if (group == QLatin1String("swords")) {
        first = 50;
        last = 63;
    } else if (group == QLatin1String("coins")) {
        first = 64;
        last = 77;
    }
    QStringList lines;
    for (int card = first; card <= last; ++card)
        if (m_cards[card].Place == InPile)
            lines << QString::number(card) + QLatin1String("   ") + m_cards[card].Info.Name;
    // Lines are joined with CR LF; the trim removes outer blanks only.
    return lines.join(QLatin1String("\r\n")).trimmed();
}

void Deck::SetNormal(int card, bool normal)
{
    Info(card).Normal = normal;
}

void Deck::ResetPile(const std::array<int, kCardCount> *positions)
{
    for (int card = 0; card < kCardCount; ++card) {
        CardRecord &state = m_cards[card];
        state.Place = InPile;
        // The positions must already be a permutation of 0..77; LoadState hands over only ones
        // ParseStateFile has checked.
        state.Position = positions ? (*positions)[card] : card;
        state.SetAsideOrder = -1;
    }
    m_pileCount = kCardCount;
    // Every card is in the pile, so no table or set-aside card remains counted.
    m_setAsideCount = 0;
}

// ---- The pile ---------------------------------------------------------------------------

SortPairs Deck::SortedPile() const
{
    // The positions of the pile cards are 0..PileCount-1 once each, so each pair has its slot.
    SortPairs pairs(m_pileCount);
    for (int card = 0; card < kCardCount; ++card) {
        const CardRecord &state = m_cards[card];
        if (state.Place == InPile)
            pairs[state.Position] = SortPair{card, state.Position};
    }
    return pairs;
}

bool Deck::ApplyOrder(const SortPairs &pairs)
{
    // Pairs beyond the first PileCount are ignored.
    if (static_cast<int>(pairs.size()) < m_pileCount)
        return false;
    CardSet cardSeen;
    std::vector<bool> positionSeen(m_pileCount, false);
    // Everything is checked before anything is written, so a refused order leaves the pile
    // untouched. PileCount distinct pile cards on PileCount distinct positions must be exactly the
    // pile.
    for (int i = 0; i < m_pileCount; ++i) {
        const SortPair &pair = pairs[i];
        if (!IsCardNumber(pair.Card) || m_cards[pair.Card].Place != InPile ||
            cardSeen.test(pair.Card))
            return false;
        if (pair.Position < 0 || pair.Position >= m_pileCount || positionSeen[pair.Position])
            return false;
        cardSeen.set(pair.Card);
        positionSeen[pair.Position] = true;
    }
    for (int i = 0; i < m_pileCount; ++i)
        m_cards[pairs[i].Card].Position = pairs[i].Position;
    return true;
}

bool Deck::CutPile(int index)
{
    const int n = m_pileCount;
    // E.g. pile A B C D E and index 1: N[4] = B, N[3] = A, then N[0..2] = C D E, giving C D E A B.
    // Index n-1 moves the whole pile and leaves its order as it was.
    if (index < -1 || index > n - 1)
        return false;
    if (index == -1)
        return true;
    const SortPairs L = SortedPile();
    SortPairs N(n);
    for (int i = 0; i < n; ++i)
        N[i].Position = L[i].Position;
    // The top index + 1 cards become the bottom cards in their order.
    for (int j = 0; j <= index; ++j)
        N[n - 1 - j].Card = L[index - j].Card;
    for (int k = 0; k <= n - index - 2; ++k)
        N[k].Card = L[index + 1 + k].Card;
    return ApplyOrder(N);
}

bool Deck::ShufflePile(MoveMap &moves, int index, bool apply, int swapFactor)
{
    const int n = m_pileCount;
    // Without apply the pile stays as it was and only the move map is filled; entries past
    // PileCount in either row are not written.
    if (index < -1 || index > n - 1)
        return false;
    const SortPairs L = SortedPile();

    for (int j = 0; j < n; ++j)
        moves[0][j] = j <= index ? 1 : 0;

    // The pattern of packets: index + 1 flags for the top packet, mixed by exchanges.
    std::vector<bool> pattern(n);
    for (int j = 0; j < n; ++j)
        pattern[j] = j <= index;
    vtx::Reseed();
    // index * swapFactor + 1 random exchanges, e.g. index 38 and factor 3 give 115. Exchanges move
    // flags without changing how many are set, so exactly index + 1 positions draw from the top
    // packet.
    const std::int64_t exchanges = static_cast<std::int64_t>(index) * swapFactor;
    // A negative product, e.g. index -1, makes no exchange; with index -1 no flag is set and every
    // card comes from b = 0 onward, in the old order.
    if (exchanges >= 0 && n > 0) {
        for (std::int64_t i = 0; i <= exchanges; ++i) {
            const int x = vtx::Random(n);
            const int y = vtx::Random(n);
            const bool flag = pattern[x];
            pattern[x] = pattern[y];
            pattern[y] = flag;
        }
    }

    SortPairs N(n);
    int a = 0;
    int b = index + 1;
    // Interleaves the packets: a set flag takes the next card of the top packet (from 0), a clear
    // one the next of the bottom packet (from index + 1); each packet keeps its inner order.
    for (int j = 0; j < n; ++j) {
        N[j] = SortPair{pattern[j] ? L[a++].Card : L[b++].Card, j};
        moves[1][j] = pattern[j] ? 1 : 0;
    }

    if (apply) {
        ApplyOrder(N);
        vtx::Reseed();
        // Each pile card turns over with probability 2/77.
        for (int j = 0; j < n; ++j)
            if (vtx::Random(77) > 74) {
                bool &normal = m_cards[N[j].Card].Info.Normal;
                normal = !normal;
            }
    }
    return true;
}

void Deck::CloseGap(int old)
{
    // Every pile card below the removed one moves up a slot, so the positions close up to
    // 0..PileCount-1 again.
    for (CardRecord &state : m_cards)
        if (state.Place == InPile && state.Position > old)
            --state.Position;
}

bool Deck::TakeToTable(int card)
{
    if (!IsCardNumber(card) || m_cards[card].Place != InPile)
        return false;
    CardRecord &state = m_cards[card];
    --m_pileCount;
    state.Place = OnTable;
    const int old = state.Position;
    state.Position = -1;
    CloseGap(old);
    return true;
}

bool Deck::SetAsideCard(int card)
{
    if (!IsCardNumber(card) || m_cards[card].Place != InPile)
        return false;
    CardRecord &state = m_cards[card];
    --m_pileCount;
    ++m_setAsideCount;
    state.Place = SetAside;
    // The new count is this card's order, so orders run 1..SetAsideCount in the order the cards
    // were set aside.
    state.SetAsideOrder = m_setAsideCount;
    const int old = state.Position;
    state.Position = -1;
    CloseGap(old);
    return true;
}

bool Deck::ReturnCard(int card)
{
    if (!IsCardNumber(card) || m_cards[card].Place == InPile)
        return false;
    CardRecord &state = m_cards[card];
    if (state.Place == SetAside) {
        // Cards set aside after this one move down, so the orders stay 1..SetAsideCount.
        for (CardRecord &other : m_cards)
            if (other.Place == SetAside && other.SetAsideOrder > state.SetAsideOrder)
                --other.SetAsideOrder;
        --m_setAsideCount;
    }
    state.Place = InPile;
    // Slot PileCount is free after the gap-closing, so the card first lies at the bottom.
    state.Position = m_pileCount;
    state.SetAsideOrder = -1;
    ++m_pileCount;
    // The card entered at the bottom; cutting above it brings it to the top.
    CutPile(m_pileCount - 2);
    return true;
}

void Deck::ReturnAllSetAside()
{
    // Highest order first; each returned card goes on top, so the card set aside first ends on top
    // of them. Only the highest order is returned, and no other order shifts; one card has each
    // order, hence the break.
    for (int order = m_setAsideCount; order >= 1; --order)
        for (int card = 0; card < kCardCount; ++card)
            if (m_cards[card].Place == SetAside && m_cards[card].SetAsideOrder == order) {
                ReturnCard(card);
                break;
            }
}

void Deck::KeepOnly(const CardSet &set)
{
    // Cards set aside earlier return first, so they are kept or set aside like the others; cards
    // on the table stay there.
    ReturnAllSetAside();
    // From the bottom up, so the kept cards keep their relative order.
    for (int p = kCardCount - 1; p >= 0; --p) {
        bool setAside = true;
        while (setAside) {
            setAside = false;
            for (int card = 0; card < kCardCount; ++card)
                if (!set.test(card) && m_cards[card].Place == InPile &&
                    m_cards[card].Position == p) {
                    SetAsideCard(card);
                    setAside = true;
                }
        }
    }
}

// ---- Deck state file --------------------------------------------------------------------

QString Deck::StateFileNameFor(const QString &path)
{
    QString name = path;
    // Every occurrence in the whole path is replaced, folder names included.
    name.replace(QLatin1String(".vxk"), QLatin1String(".dat"), Qt::CaseInsensitive);
    // A name without a folder ("default.dll") names no file and stays.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return name;
    // Any other deck file (a package ".vxo") must not become its own state file.
    const QString fileName = name.mid(slash + 1);
    // E.g. "/decks/x.vxo" becomes "/decks/x.dat"; a name whose only dot is at its start, ".x",
    // becomes ".x.dat".
    if (!fileName.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) {
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        name = name.left(slash + 1) + (dot > 0 ? fileName.left(dot) : fileName) +
               QLatin1String(".dat");
    }
    return name;
}

void Deck::SetDeckFileName(const QString &path)
{
    m_deckFileName = StateFileNameFor(path);
}

bool Deck::SaveState()
{
    // "default.dll" and any other name without an existing folder: nothing to write to.
    const qsizetype cut = m_deckFileName.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        return false;
    // A name like "/deck.dat" has its folder at the root.
    const QString folder = cut == 0 ? QStringLiteral("/") : m_deckFileName.left(cut);
    if (!QFileInfo(folder).isDir())
        return false;

    // These checks come before ReturnAllSetAside, so a refused name leaves set-aside cards where
    // they are.
    if (!m_deckFileName.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive) ||
        !IsStateFileOrAbsent(m_deckFileName))
        return false;

    // Set-aside cards go back into the pile even when a card on the table then stops the write.
    ReturnAllSetAside();
    // A card on the table: the previous file stays as it is.
    if (m_pileCount != kCardCount)
        return false;

    QByteArray data;
    data.reserve(1400);
    // The tag line, then two lines per card in number order: its position and TRUE or FALSE, CR LF
    // each, 157 lines in all.
    data += kStateFileTag;
    data += "\r\n";
    for (const CardRecord &state : m_cards) {
        data += QByteArray::number(state.Position);
        data += "\r\n";
        data += state.Info.Normal ? "TRUE\r\n" : "FALSE\r\n";
    }
    QString error;
    if (!vtx::WriteFileAtomic(m_deckFileName, data, &error))
        throw vtx::VtxError(
            QStringLiteral("Не удалось записать файл \"%1\": %2").arg(m_deckFileName, error));
    return true;
}

namespace {

// Parses a state file; false when it is missing or damaged.
bool ParseStateFile(const QByteArray &data, std::array<int, kCardCount> &positions,
                    std::array<bool, kCardCount> &normal)
{
    QList<QByteArray> lines = data.split('\n');
    // The line end of the last line opens no further line.
    if (data.endsWith('\n'))
        lines.removeLast();
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    // Exactly 157 lines are needed at least; further lines are ignored.
    if (lines.size() < 1 + 2 * kCardCount || lines[0] != kStateFileTag)
        return false;
    CardSet positionSeen;
    for (int card = 0; card < kCardCount; ++card) {
        bool ok = false;
        const int position = lines[1 + 2 * card].trimmed().toInt(&ok, 10);
        // In range and never repeated, so the 78 positions form a permutation of 0..77, which
        // ResetPile relies on.
        if (!ok || position < 0 || position >= kCardCount || positionSeen.test(position))
            return false;
        positionSeen.set(position);
        positions[card] = position;
        // Only "TRUE" is upright.
        normal[card] = lines[2 + 2 * card] == "TRUE";
    }
    return true;
}

} // namespace

void Deck::LoadState()
{
    std::array<int, kCardCount> positions{};
    std::array<bool, kCardCount> normal{};
    bool valid = false;
    QFile file(m_deckFileName);
    // A name without a folder ("default.dll") names no deck.
    if (m_deckFileName.contains(QLatin1Char('/')) && file.open(QIODevice::ReadOnly))
        valid = ParseStateFile(file.read(kStateFileReadLimit), positions, normal);
    if (valid) {
        // Every card, table ones included, goes back into the pile at its stored position.
        ResetPile(&positions);
        for (int card = 0; card < kCardCount; ++card)
            m_cards[card].Info.Normal = normal[card];
    } else {
        // No usable file: number order, all upright, and the deck counts as new.
        ResetPile(nullptr);
        for (CardRecord &state : m_cards)
            state.Info.Normal = true;
    }
    m_isNewDeck = !valid;
}
