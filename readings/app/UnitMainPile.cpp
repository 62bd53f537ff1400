// The pile at the left edge of the table and the card carried from it to the spread.
#include "UnitMain.h"

#include "VtxPaintBox.h"
#include "vtxUtils.h"

#include <QPainter>

namespace {

// Distance between two cards of the fan, by the screen height.
int PileStep(int screenHeight)
{
    if (screenHeight < 768)
        return 4;
    if (screenHeight < 1024)
        return 5;
    if (screenHeight < 1200)
        return 6;
    return 8;
}

} // namespace

int TFormMain::PileWidth() const
{
    return 2 * m_deck->PileBackWidth() + 4;
}

int TFormMain::PilePositionAt(int x, int y) const
{
    const int count = m_deck->PileCount();
    const int step = PileStep(m_deck->ScreenHeight());
    const int lift = vtx::Round(step * 10 / 4.0);
    const int split = vtx::Round(step * 30 / 4.0);
    const int cardW = m_deck->PileBackWidth(), cardH = m_deck->PileBackHeight();
    if (count == 0 || x < kLeftDraw || x > kLeftDraw + cardW + split || y < kTopDraw ||
        y > kTopDraw + (count - 1) * step + cardH + lift)
        return -1;
    return std::clamp((y - lift - kTopDraw) / step, 0, count - 1);
}

void TFormMain::PileRebuildImages()
{
    if (!m_pileBackground.isNull() && !m_pileArea.isEmpty())
        m_surface->BlitToFront(m_pileArea.left(), m_pileArea.top(), m_pileBackground);
    PileRecaptureAndRedraw();
}

void TFormMain::PileRecaptureAndRedraw()
{
    const int step = PileStep(m_deck->ScreenHeight());
    const int height =
        kCardCount * step + kTopDraw + m_deck->PileBackHeight() + vtx::Round(step * 10 / 4.0) + 4;
    m_pileArea =
        QRect(kLeftDraw, kTopDraw, PileWidth(), height)
            .intersected(QRect(0, 0, m_surface->SurfaceWidth(), m_surface->SurfaceHeight()));
    m_pileBackground = m_surface->Clean().copy(m_pileArea);
    RedrawPile();
}

void TFormMain::RedrawPile()
{
    if (!m_surface || m_pileArea.isEmpty() || m_pileBackground.isNull())
        return;
    QImage work = m_pileBackground.copy();
    const int count = m_deck->PileCount();
    const int step = PileStep(m_deck->ScreenHeight());
    const int lift = vtx::Round(step * 10 / 4.0);
    const int split = vtx::Round(step * 30 / 4.0);
    const QSize cardSize(m_deck->PileBackWidth(), m_deck->PileBackHeight());
    const TRaskladState state = m_deck->RaskladState();
    int hovered = m_pileHovered;
    if (state == rsTasovat && hovered < 0)
        hovered = count / 2 - 1;
    if (state == rsSdvig && hovered < 0)
        hovered = count / 2 - 1;
    QPainter painter(&work);
    for (int p = 0; p < count && !cardSize.isEmpty(); ++p) {
        int x = 0;
        if ((state == rsVibor || state == rsDopVibor) && p == hovered)
            x = split;
        else if (state == rsSdvig && p > hovered)
            x = split;
        else if (state == rsTasovat && p <= hovered)
            x = split;
        QImage picture = m_deck->PileBack();
        if (m_pileOpened) {
            const int card = m_deck->CardAt(p);
            picture = m_deck->Card(card).Info.Picture.Shrunk(cardSize);
            if (m_deck->UseReversed() && !m_deck->Card(card).Info.Normal)
                picture = picture.mirrored(true, true);
            TDeck::DrawCardEdge(picture);
        }
        painter.drawImage(x, lift + p * step, picture);
    }
    painter.end();
    m_surface->BlitToFront(m_pileArea.left(), m_pileArea.top(), work);
}

bool TFormMain::PileTrackMouse(int x, int y)
{
    const int p = PilePositionAt(x, y);
    if (p < 0)
        return false;
    const TRaskladState state = m_deck->RaskladState();
    if (state == rsVibor || state == rsSdvig || state == rsTasovat || state == rsDopVibor) {
        int hovered = p;
        if ((state == rsSdvig || state == rsTasovat) && hovered == m_deck->PileCount() - 1)
            hovered = std::max(0, hovered - 1);
        if (hovered != m_pileHovered) {
            m_pileHovered = hovered;
            RedrawPile();
        }
    }
    return true;
}

bool TFormMain::PilePressAt(int x, int y)
{
    m_pileHovered = -1;
    if (!PileTrackMouse(x, y))
        return false;
    m_pileSelected = m_pileHovered;
    switch (m_deck->RaskladState()) {
    case rsVibor:
        m_deck->SetRaskladState(rsMoved);
        break;
    case rsDopVibor:
        m_deck->SetRaskladState(rsDop);
        break;
    case rsSdvig:
        m_deck->CutPile(m_pileSelected);
        RedrawPile();
        break;
    case rsTasovat: {
        TMoveMap moves{};
        m_deck->ShufflePile(moves, m_pileSelected, true, 100);
        RedrawPile();
        break;
    }
    default:
        m_pileSelected = -1;
        break;
    }
    return true;
}

void TFormMain::CarryStart(int x, int y)
{
    const TRaskladState state = m_deck->RaskladState();
    if ((state != rsMoved && state != rsDop) || m_pileSelected < 0)
        return;
    CarryMoveTo(Qt::LeftButton, x, y);
}

bool TFormMain::CarryMoveTo(Qt::MouseButtons buttons, int x, int y)
{
    const TRaskladState state = m_deck->RaskladState();
    if ((state != rsMoved && state != rsDop) || !(buttons & (Qt::LeftButton | Qt::RightButton)))
        return false;
    CarryEnd(false);
    QImage picture = m_deck->PileBack();
    if (m_pileOpened && m_pileSelected >= 0) {
        const int card = m_deck->CardAt(m_pileSelected);
        picture = m_deck->Card(card).Info.Picture.Shrunk(picture.size());
        TDeck::DrawCardEdge(picture);
    }
    m_carryRect = QRect(QPoint(x - picture.width() / 2, y - picture.height() / 2), picture.size());
    m_carryUnder = m_surface->Front().copy(m_carryRect);
    m_surface->DrawOnFrontTracked(m_carryRect.left(), m_carryRect.top(), picture);
    m_surface->FlushDirty();
    return true;
}

void TFormMain::CarryEnd(bool finish)
{
    if (!m_carryRect.isEmpty() && !m_carryUnder.isNull())
        m_surface->DrawOnFrontTracked(m_carryRect.left(), m_carryRect.top(), m_carryUnder);
    if (finish) {
        m_carryRect = QRect();
        m_carryUnder = QImage();
        m_surface->FlushDirty();
    }
}
