/*
 * Draws and animates the pile of undealt cards in a rectangle of the table surface. Each frame
 * starts from a saved copy of Clean under the pile and draws cards or cached packets of cards with
 * shadows into a work picture, which is then blitted onto Front at LeftDraw, TopDraw. Card
 * pictures are cached per pile position and keyed by a signature of the pile's look and order, so
 * cuts and shuffles reuse them; packet pictures are cached per range and dropped on every rebuild.
 * The deck's reading state decides whether hovering and pressing lift a card, cut or shuffle.
 * RebuildImages or RecaptureAndRedraw must run first, since Redraw does nothing without a
 * background.
 */
#include "PileBox.h"

#include "PaintBox.h"
#include "PictureHelpers.h"
#include "vtxUtils.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

// from, from + step, ... up to to; to itself ends the run, so a slide ends at rest.
std::vector<int> Offsets(int from, int to, int step)
{
    // Example: Offsets(0, 10, 4) gives 0, 4, 8, 10 and Offsets(0, 8, 4) gives 0, 4, 8 with no
    // repeat; from greater than to gives nothing.
    std::vector<int> offsets;
    for (int off = from; off <= to; off += step)
        offsets.push_back(off);
    if (!offsets.empty() && offsets.back() != to)
        offsets.push_back(to);
    return offsets;
}

int PrimaryScreenHeight()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen 1024 is assumed, which StepFor turns into a step of 6.
    return screen ? screen->geometry().height() : 1024;
}

} // namespace

PileBox::PileBox(int screenHeight, QObject *parent)
    : QObject(parent)
{
    // A non-positive height asks the primary screen. Lift and split scale with the step: step 6
    // gives lift 15 and split 45.
    if (screenHeight <= 0)
        screenHeight = PrimaryScreenHeight();
    m_step = StepFor(screenHeight);
    m_lift = vtx::Round(m_step * 10 / 4.0);
    m_split = vtx::Round(m_step * 30 / 4.0);
}

PileBox::~PileBox() = default;

// Example: 700 gives 4, 900 gives 5, 1024 gives 6, and 1200 or more gives 8.
int PileBox::StepFor(int screenHeight)
{
    if (screenHeight < 768)
        return 4;
    if (screenHeight < 1024)
        return 5;
    if (screenHeight < 1200)
        return 6;
    return 8;
}

PaintBox *PileBox::FImMain() const
{
    return m_surface;
}

void PileBox::SetFImMain(PaintBox *surface)
{
    m_surface = surface;
}

int PileBox::PileHeight() const
{
    const int count = m_deck ? m_deck->PileCount() : 0;
    // One step per card, one full card height, the top offset, the lift and the shadow.
    return count * m_step + TopDraw + m_cardH + m_lift + ShadowLen;
}

QImage PileBox::PositionPicture(int position) const
{
    QImage picture(std::max(1, m_cardW), std::max(1, m_cardH), QImage::Format_RGB32);
    if (!m_deck)
        return picture;
    // A closed pile shows the deck's back, stretched to the card size, at every position.
    if (!Opened) {
        QPainter p(&picture);
        p.drawImage(picture.rect(), m_deck->PileBack());
        return picture;
    }
    const int card = m_deck->CardAt(position);
    const CardDescription &info = m_deck->Card(card).Info;
    // Decoded near the pile's size, not at full size: a shuffle rebuilds all of them.
    picture = info.Picture.isNull() ? Deck::PlaceholderPicture(info.Name).scaled(picture.size())
                                    : info.Picture.Shrunk(picture.size());
    picture = picture.convertToFormat(QImage::Format_RGB32);
    // A reversed card is turned only when the deck uses reversed cards; the edge is drawn after
    // turning, so it sits on the picture's border either way.
    if (m_deck->UseReversed() && !info.Normal)
        vtx::RotateHalfTurn(picture);
    Deck::DrawCardEdge(picture);
    return picture;
}

QVector<int> PileBox::PileSignature() const
{
    // The first three entries are the look (open, reversed cards in use, card width); then one
    // entry per position holds the card index, or -1 - index for a reversed card, so a reversed
    // card 0 becomes -1 and never equals an upright index.
    QVector<int> signature{Opened ? 1 : 0, m_deck && m_deck->UseReversed() ? 1 : 0, m_cardW};
    const int count = m_deck ? m_deck->PileCount() : 0;
    for (int p = 0; p < count; ++p) {
        const int card = m_deck->CardAt(p);
        signature << (m_deck->Card(card).Info.Normal ? card : -1 - card);
    }
    return signature;
}

void PileBox::EnsureCards()
{
    // Rebuilds only when the look or the order changed since the last build.
    if (PileSignature() != m_signature)
        RebuildCards();
}

void PileBox::RebuildCards()
{
    const QVector<int> signature = PileSignature();
    // A cut or a shuffle only reorders the cards: their pictures are taken over, unless the
    // look of the pile changed (faces, reversed cards, card width) or another deck came.
    constexpr int kLook = 3;
    std::map<int, QImage> byCard;
    // Old pictures are collected by signature entry, so a card keeps its picture when it only
    // moved; a card that turned over has another entry and gets a fresh picture.
    if (m_signature.size() >= kLook && m_signature.mid(0, kLook) == signature.mid(0, kLook))
        for (std::size_t p = 0; p < m_cards.size() && int(p) + kLook < m_signature.size(); ++p)
            byCard.emplace(m_signature[int(p) + kLook], std::move(m_cards[p]));
    m_signature = signature;
    // Packets are built from the old card pictures, so the packet cache goes with them.
    m_packets.clear();
    m_cards.clear();
    const int count = m_deck ? m_deck->PileCount() : 0;
    m_cards.reserve(std::size_t(count));
    for (int p = 0; p < count; ++p) {
        const auto kept = byCard.find(signature[p + kLook]);
        // A kept picture is moved out of the map, so it serves one position only.
        m_cards.push_back(kept != byCard.end() ? std::move(kept->second) : PositionPicture(p));
    }
}

QImage PileBox::PacketImage(int first, int last) const
{
    // Each card lies m_step below the one before and is drawn over it. Example: cards 0 to 9, step
    // 6 and card height 120 give a packet 174 high with card 9 whole at the bottom.
    const int height = (last - first) * m_step + m_cardH;
    QImage packet(std::max(1, m_cardW), std::max(1, height), QImage::Format_RGB32);
    packet.fill(Qt::black);
    QPainter p(&packet);
    for (int i = first; i <= last && i < int(m_cards.size()); ++i)
        p.drawImage(0, (i - first) * m_step, m_cards[std::size_t(i)]);
    return packet;
}

void PileBox::BeginFrame()
{
    // Every frame starts from the table as it was under the pile, so the previous frame's cards
    // and shadows disappear.
    m_work = m_background.copy();
}

void PileBox::DrawCard(const QImage &picture, QPoint at)
{
    // The work picture is both background and destination, so the shadow darkens whatever this
    // frame already drew under it.
    vtx::DrawWithShadow(picture, m_work, m_work, ShadowLen, at, at, picture.rect());
}

void PileBox::DrawPacket(int first, int last, QPoint at)
{
    // An empty range, such as the packet above position 0, draws nothing.
    if (first > last || first < 0)
        return;
    // The packets of an animation stay the same from frame to frame; only their places move.
    const auto key = std::make_pair(first, last);
    auto found = m_packets.find(key);
    if (found == m_packets.end())
        found = m_packets.emplace(key, PacketImage(first, last)).first;
    DrawCard(found->second, at);
}

void PileBox::ShowFrame()
{
    // Frames are counted even without a surface.
    ++m_frameCount;
    if (m_surface)
        m_surface->BlitToFront(LeftDraw, TopDraw, m_work);
}

std::vector<int> PileBox::SlideIn() const
{
    // Without animation a slide is just its last offset, so the packet lands at rest in one frame.
    return Animated ? Offsets(0, m_cardW, 4) : std::vector<int>{m_cardW};
}

void PileBox::PauseFrame()
{
    // A non-positive SleepTime, or Animated off, skips the wait entirely.
    if (SleepTime <= 0 || !Animated)
        return;
    QEventLoop loop; // repaints run, clicks wait for the end
    QTimer::singleShot(SleepTime, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void PileBox::RebuildImages()
{
    // The old background goes back onto Front first, wiping the old pile before the card size
    // changes.
    if (m_surface && !m_background.isNull())
        m_surface->BlitToFront(LeftDraw, TopDraw, m_background);
    if (m_deck) {
        m_cardW = m_deck->PileBackWidth();
        m_cardH = m_deck->PileBackHeight();
    }
    // Another deck may have the same order and card size: its pictures are new all the same.
    m_signature.clear();
    RecaptureAndRedraw();
}

void PileBox::RecaptureAndRedraw()
{
    // The pile area may hold all 78 cards later: take the table under the largest pile.
    const int height = kCardCount * m_step + TopDraw + m_cardH + m_lift + ShadowLen;
    // Taken from Clean rather than Front, so no hint or moving card's shadow is saved as table;
    // without a surface the background is a new picture of that size.
    m_background = m_surface ? m_surface->Clean().copy(LeftDraw, TopDraw, PileWidth(), height)
                             : QImage(PileWidth(), height, QImage::Format_RGB32);
    Redraw();
}

void PileBox::Redraw()
{
    if (!m_deck || m_background.isNull())
        return;
    // An empty pile still gets a frame, which clears the old pile off the table.
    const int n = m_deck->PileCount();
    BeginFrame();
    if (n > 0) {
        EnsureCards();
        switch (m_deck->State()) {
        case rsChoose:
        case rsFree:
        case rsExtraChoose:
            DrawPacket(0, n - 1, QPoint(0, m_lift));
            break;
        case rsShuffle:
        case rsCut:
            // Cut and shuffle start split in the middle: 10 cards split after position 4.
            // DrawHover shows its own frame, hence the return.
            DrawHover(m_deck->State(), std::max(0, n / 2 - 1));
            return;
        default:
            break;
        }
    }
    ShowFrame();
}

void PileBox::DrawHover(ReadingState state, int p)
{
    const int n = m_deck->PileCount();
    BeginFrame();
    switch (state) {
    case rsChoose:
    case rsExtraChoose:
        // The card at p moves right by m_split, and the cards above and below it keep their places
        // around a gap.
        DrawPacket(0, p - 1, QPoint(0, m_lift));
        DrawPacket(p + 1, n - 1, QPoint(0, (p + 1) * m_step + m_lift));
        DrawCard(m_cards[std::size_t(p)], QPoint(m_split, p * m_step));
        break;
    case rsCut:
        // For a cut the later packet is shifted right by m_split and drawn over the first; for a
        // shuffle the first packet is shifted and drawn over the rest.
        DrawPacket(0, p, QPoint(0, 0));
        DrawPacket(p + 1, n - 1, QPoint(m_split, (p + 1) * m_step + m_lift));
        break;
    case rsShuffle:
        DrawPacket(p + 1, n - 1, QPoint(0, (p + 1) * m_step + m_lift));
        DrawPacket(0, p, QPoint(m_split, 0));
        break;
    default:
        break;
    }
    ShowFrame();
}

bool PileBox::InsidePile(int x, int y) const
{
    const int n = m_deck ? m_deck->PileCount() : 0;
    // The hit area is wide enough for a card moved right by m_split and tall enough for the lifted
    // last card.
    return n > 0 && x >= LeftDraw && x <= LeftDraw + m_cardW + m_split && y >= TopDraw &&
           y <= TopDraw + (n - 1) * m_step + m_cardH + m_lift;
}

bool PileBox::TrackMouse(int x, int y)
{
    if (!InsidePile(x, y))
        return false;
    const int n = m_deck->PileCount();
    // The position is the step row under y, counted below the lift, and max puts points in the
    // lift at 0. Example: TopDraw 10, lift 15, step 6 and y 50 give 25 / 6 = 4.
    int p = std::max(0, vtx::Div(y - m_lift - TopDraw, m_step));
    // No redraw when the position is unchanged, or when the last card is already hovered and the
    // pointer is lower down on it.
    if (p == m_hovered || (m_hovered == n - 1 && p > m_hovered))
        return true;
    p = std::min(p, n - 1);
    const ReadingState state = m_deck->State();
    // Each packet of a cut or a shuffle keeps at least one card.
    if ((state == rsCut || state == rsShuffle) && p == n - 1)
        p -= 1;
    // Other states record and draw nothing, yet the point still counts as on the pile.
    if (state == rsChoose || state == rsCut || state == rsShuffle || state == rsExtraChoose) {
        m_hovered = p;
        EnsureCards();
        if (p >= 0)
            DrawHover(state, p);
    }
    return true;
}

bool PileBox::PressAt(int x, int y)
{
    // Both are reset first, so a press outside the pile leaves no selection.
    m_hovered = -1;
    m_selectedIndex = -1;
    if (!TrackMouse(x, y))
        return false;
    m_selectedIndex = m_hovered;
    switch (m_deck->State()) {
    case rsChoose:
        LiftCard();
        // Choosing moves the deck to rsMoved and an extra choice to rsExtra; cuts and shuffles set
        // no state here.
        m_deck->SetReadingState(rsMoved);
        break;
    case rsCut:
        AnimateCut();
        break;
    case rsShuffle:
        AnimateShuffle();
        break;
    case rsExtraChoose:
        LiftCard();
        m_deck->SetReadingState(rsExtra);
        break;
    default:
        break;
    }
    return true;
}

void PileBox::ShowSplit(int p)
{
    const int n = m_deck ? m_deck->PileCount() : 0;
    // With fewer than 2 cards there is nothing to split, so nothing is drawn. p is clamped so each
    // packet keeps a card: with 10 cards, 12 becomes 8.
    const ReadingState state = n > 1 ? m_deck->State() : rsChoose;
    if (state != rsCut && state != rsShuffle)
        return;
    m_hovered = std::clamp(p, 0, n - 2);
    EnsureCards();
    DrawHover(state, m_hovered);
}

QPoint PileBox::PointOf(int p) const
{
    // A point 5 pixels into the pile, in the middle of position p's strip, which TrackMouse maps
    // back to p.
    return QPoint(LeftDraw + 5, TopDraw + m_lift + p * m_step + m_step / 2);
}

void PileBox::LiftCard()
{
    const int s = m_selectedIndex;
    const int n = m_deck ? m_deck->PileCount() : 0;
    if (s < 0 || s >= n)
        return;
    EnsureCards();
    BeginFrame();
    // The selected card is left out, leaving a gap; the packets above and below stay where they
    // were.
    DrawPacket(0, s - 1, QPoint(0, m_lift));
    DrawPacket(s + 1, n - 1, QPoint(0, (s + 1) * m_step + m_lift));
    ShowFrame();
}

void PileBox::AnimateCut()
{
    const int s = m_selectedIndex;
    const int n = m_deck ? m_deck->PileCount() : 0;
    // s of -1 means no cards above the cut, which skips both animations; s must leave at least one
    // card in the second packet.
    if (!m_deck || s < -1 || s > n - 2 || n < 1)
        return;
    m_animating = true;
    EnsureCards();
    const int bTop = (s + 1) * m_step + m_lift;
    // bOver draws the second packet last so it lies over the first; every call here passes true.
    auto frame = [&](QPoint a, QPoint b, bool bOver) {
        BeginFrame();
        if (bOver) {
            DrawPacket(0, s, a);
            DrawPacket(s + 1, n - 1, b);
        } else {
            DrawPacket(s + 1, n - 1, b);
            DrawPacket(0, s, a);
        }
        ShowFrame();
        PauseFrame();
    };
    if (s >= 0 && Animated) {
        // Three moves: packet B slides right from m_split to a card width, packet A slides down in
        // steps of 8 to where it lies under B, then B rises toward the top.
        for (int off = 1; off <= m_cardW - m_split; off += 4)
            frame(QPoint(0, 0), QPoint(off + m_split, bTop), true);
        for (int off = 0; off <= (n - s - 2) * m_step + m_lift; off += 8)
            frame(QPoint(0, off + m_step), QPoint(m_cardW, bTop), true);
        for (int off = -m_lift; off <= (s - 2) * m_step + m_lift; off += 8)
            frame(QPoint(0, (n - s - 1) * m_step + m_lift), QPoint(m_cardW, (s + 1) * m_step - off),
                  true);
    }
    // The cut happens after these frames, so they show the old order.
    m_deck->CutPile(s);
    // After the cut the packets are drawn from the new order: B on top, then A.
    RebuildCards();
    // After the cut B comes first: with n 10 and s 3, B was positions 4 to 9 and now is 0 to 5, so
    // newS is 5.
    const int newS = n - s - 2; // B's last card now
    if (s >= 0) {
        for (const int off : SlideIn()) {
            BeginFrame();
            DrawPacket(newS + 1, n - 1, QPoint(0, (n - s - 1) * m_step + m_lift));
            // B slides back left from a card width and is drawn over A.
            DrawPacket(0, newS, QPoint(m_cardW - off, 0));
            ShowFrame();
            PauseFrame();
        }
    }
    // The hover rests on the last card, so a pointer lower down draws nothing until it moves up.
    m_hovered = n - 1;
    m_animating = false;
    emit AnimationFinished();
}

void PileBox::AnimateShuffle()
{
    const int s = m_selectedIndex;
    const int n = m_deck ? m_deck->PileCount() : 0;
    if (!m_deck || s < -1 || s > n - 2 || n < 1)
        return;
    m_animating = true;
    EnsureCards();
    // The first packet slides right from m_split before the shuffle, as in a cut.
    for (int off = 1; s >= 0 && Animated && off <= m_cardW - m_split; off += 4) {
        BeginFrame();
        DrawPacket(s + 1, n - 1, QPoint(0, (s + 1) * m_step + m_lift));
        DrawPacket(0, s, QPoint(off + m_split, 0));
        ShowFrame();
        PauseFrame();
    }
    MoveMap moves{};
    // The deck fills moves; row 1 flags the positions whose cards slide in from the right after
    // the shuffle.
    m_deck->ShufflePile(moves, s, true, SwapFactor);
    RebuildCards();
    for (const int off : SlideIn()) {
        BeginFrame();
        for (int j = 0; j < n; ++j) {
            const QImage &card = m_cards[std::size_t(j)];
            // Each card shows a Step-high strip; the last one shows whole.
            const QRect shown = j == n - 1 ? card.rect() : QRect(0, 0, m_cardW, m_step);
            // Flagged cards start a card width to the right and slide to 0; the rest stay in
            // place.
            const QPoint at(moves[1][std::size_t(j)] ? m_cardW - off : 0, j * m_step);
            vtx::DrawWithShadow(card, m_work, m_work, ShadowLen, at, at, shown);
        }
        ShowFrame();
        PauseFrame();
    }
    // As after a cut, the hover rests on the last card.
    m_hovered = n - 1;
    m_animating = false;
    emit AnimationFinished();
}
