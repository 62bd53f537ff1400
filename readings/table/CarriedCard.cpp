/*
 * Draws the card being dragged from the pile onto the surface's front picture. Each move first
 * writes back the saved patch of table under the last drawing, then computes a new frame, saves
 * the patch under it and draws the card there. ComputeFrame sets the size and angle from the
 * pointer's x relative to the pile's right edge and the target position. The face picture is
 * cached per size and angle, then turned, numbered in rsExtra, and given a shadow when unturned.
 * EndMove(true) ends the drag and flushes the surface.
 */
#include "CarriedCard.h"

#include "CardsTable.h"
#include "Deck.h"
#include "PaintBox.h"
#include "PictureHelpers.h"
#include "PileBox.h"
#include "vtxUtils.h"

#include <QPainter>

#include <algorithm>

CarriedCard::CarriedCard(QObject *parent)
    : QObject(parent)
{
}

CarriedCard::~CarriedCard() = default;

PileBox *CarriedCard::DeckBox() const
{
    return m_deckBox;
}

void CarriedCard::SetDeckBox(PileBox *box)
{
    m_deckBox = box;
}

PaintBox *CarriedCard::ImMain() const
{
    return m_surface;
}

void CarriedCard::SetImMain(PaintBox *surface)
{
    m_surface = surface;
}

// Needs the deck, the pile box and the surface; the last two are QPointers and read as null once
// destroyed.
bool CarriedCard::Carrying() const
{
    if (!OpenedDeck || !m_deckBox || !m_surface)
        return false;
    const ReadingState state = OpenedDeck->State();
    return state == rsMoved || state == rsExtra;
}

// Draws without erasing first, so nothing from an earlier drag should still be drawn.
void CarriedCard::StartMove(int x, int y)
{
    MoveCarried(x, y);
}

bool CarriedCard::MoveTo(Qt::MouseButtons buttons, int x, int y)
{
    if (!Carrying() || !(buttons & (Qt::LeftButton | Qt::RightButton)))
        return false;
    // Erasing before drawing at the new point keeps the card from leaving a trail.
    EndMove(false);
    MoveCarried(x, y);
    return true;
}

void CarriedCard::EndMove(bool finish)
{
    // Nothing is restored when nothing was drawn or no patch was saved.
    if (m_surface && !m_drawn.isEmpty() && !m_under.isNull())
        m_surface->DrawOnFrontTracked(m_drawn.left(), m_drawn.top(), m_under);
    m_drawn = QRect();
    if (finish) {
        m_frame = QRect();
        if (m_surface)
            m_surface->FlushDirty();
    }
}

void CarriedCard::ComputeFrame(int x, int y)
{
    const PileBox &box = *m_deckBox;
    const int cardW = std::max(1, box.CardW());
    const int cardH = std::max(1, box.CardH());
    // The pile's right edge lies two pile-card widths past LeftDraw. The pointer must pass it
    // before the card grows or shrinks, or turns.
    const int pileRight = box.LeftDraw + 2 * cardW;
    const ReadingState state = OpenedDeck ? OpenedDeck->State() : rsMoved;
    const CardsTable *table = Table;
    const int next = table ? table->NextIndex() : 0;
    // A next position counts only if it exists and is not fixed. In rsExtra the target becomes
    // MinLeft, because extras go onto the current position rather than the next one.
    const bool hasNext = table && next < table->PositionCount() && !table->Slot(next).IsFixed();
    int target = table ? table->MinLeft() : pileRight;
    if (hasNext && state != rsExtra)
        target = table->Slot(next).Left;

    m_angle = 0;
    if (x > pileRight && table) {
        if (state == rsMoved && hasNext) {
            m_angle = table->Slot(next).Angle;
        } else if (state == rsExtra) {
            const int current = table->CurrentIndex();
            if (current >= 0 && current < table->PositionCount() &&
                table->ExtraCount(current) < CardsTable::kMaxExtras)
                m_angle = table->Slot(current).Angle;
        }
    }

    const int tableW = table && table->CardWidth() > 0 ? table->CardWidth() : cardW;
    const int tableH = table && table->CardHeight() > 0 ? table->CardHeight() : cardH;
    int width = cardW;
    int height = cardH;
    // Between the pile edge and the target the size changes linearly. With cardW 100, cardH 150,
    // table width 60, pileRight 200, target 400 and x 300, m = Trunc(40*100/200) = 20, which gives
    // width 80 and height Round(80*150/100) = 120. Past the target the table's card size is used.
    // Because x < target here, target > pileRight, so the division is never by zero.
    if (x > pileRight && x < target) {
        const int m = vtx::Trunc(double(cardW - tableW) * (x - pileRight) / (target - pileRight));
        width = cardW - m;
        height = vtx::Round(double(width) * cardH / cardW);
    } else if (x > pileRight && x >= target) {
        width = tableW;
        height = tableH;
    }
    // At least 3 pixels each way keeps size minus 2 positive for RotatedSize.
    m_size = QSize(std::max(3, width), std::max(3, height));
    const QSize turned = vtx::RotatedSize(m_size.width() - 2, m_size.height() - 2, m_angle);
    // The frame is centred on the pointer, with room added for the Margin-wide shadow.
    m_frame = QRect(x - turned.width() / 2, y - turned.height() / 2, turned.width() + Margin + 2,
                    turned.height() + Margin + 2);
}

void CarriedCard::MoveCarried(int x, int y)
{
    if (!Carrying())
        return;
    ComputeFrame(x, y);
    PaintBox &surface = *m_surface;
    m_under = surface.Front().copy(m_frame);
    const int selected = m_deckBox->SelectedIndex();
    // A negative selection falls back to the deck's first card.
    const int card = OpenedDeck->CardAt(std::max(0, selected));
    const bool reversedShown = OpenedDeck->UseReversed() && !OpenedDeck->Card(card).Info.Normal;

    // The face is rebuilt only when the size or angle changes; FaceBuilds counts these rebuilds.
    if (m_size != m_faceSize || m_angle != m_faceAngle) {
        if (m_deckBox->Opened) {
            const vtx::CardPicture &picture = OpenedDeck->Card(card).Info.Picture;
            m_face =
                picture.isNull() ? QImage(m_size, QImage::Format_RGB32) : picture.Shrunk(m_size);
        } else {
            m_face = QImage(m_size, QImage::Format_RGB32);
            m_face.fill(Qt::darkBlue);
            vtx::ShrinkPicture(OpenedDeck->ScaledBack(), m_face);
        }
        if (m_face.format() != QImage::Format_RGB32)
            m_face = m_face.convertToFormat(QImage::Format_RGB32);
        Deck::DrawCardEdge(m_face);
        m_faceSize = m_size;
        m_faceAngle = m_angle;
        ++m_faceBuilds;
    }

    // A reversed card shown face up turns 180 degrees more. The angle is then normalised to
    // 0..359, so 270 + 180 = 450 becomes 90, and -90 becomes 270.
    int d = m_angle + (reversedShown && m_deckBox->Opened ? 180 : 0);
    d = ((d % 360) + 360) % 360;
    if (d != 0)
        vtx::RotateByAngle(m_face, m_under, m_turned, -d);
    else
        m_turned = m_face;

    // The 1-based number of the current position is drawn at the card's centre, rotated by
    // -m_angle. A white copy offset by one pixel sits under the dark red text.
    if (OpenedDeck->State() == rsExtra && Table && Table->CurrentIndex() >= 0) {
        QPainter p(&m_turned);
        QFont font(QStringLiteral("Arial"));
        font.setBold(true);
        font.setPointSize(std::max(1, vtx::Round(Table->CardWidth() / 2.5)));
        p.setFont(font);
        const QString number = QString::number(Table->CurrentIndex() + 1);
        p.translate(m_turned.width() / 2.0, m_turned.height() / 2.0);
        p.rotate(-m_angle);
        const QFontMetrics metrics(font);
        const QPoint at(-metrics.horizontalAdvance(number) / 2,
                        metrics.ascent() - metrics.height() / 2);
        p.setPen(Qt::white);
        p.drawText(at - QPoint(1, 1), number);
        p.setPen(QColor(128, 0, 0));
        p.drawText(at, number);
    }

    if (d == 0) {
        // The card gets its drop shadow over the table it covers.
        QImage withShadow =
            m_under.copy(0, 0, m_turned.width() + Margin, m_turned.height() + Margin);
        vtx::DrawWithShadow(m_turned, m_under, withShadow, Margin, QPoint(0, 0), QPoint(0, 0),
                            m_turned.rect());
        m_turned = withShadow;
    }

    // m_drawn remembers where the card went, so the next EndMove can restore that area.
    surface.DrawOnFrontTracked(m_frame.left(), m_frame.top(), m_turned);
    surface.FlushDirty();
    m_drawn = m_frame;
}
