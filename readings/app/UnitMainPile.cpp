// The pile at the left edge of the table and the card carried from it to the spread.
#include "UnitMain.h"

#include "CardMove.h"
#include "CardsTab.h"
#include "DeckBox.h"
#include "VtxPaintBox.h"

// Builds the pile and the carried card on the surface and deck that the table already uses.
// CreateTable calls this last because the card mover is handed m_table here. SleepTime 40 is only
// a start value, since each press on the surface sets it again.
void TFormMain::CreatePile()
{
    m_deckBox = new TDeckBox(0, this);
    m_deckBox->SetDeck(m_deck.get());
    m_deckBox->SetFImMain(m_surface);
    m_deckBox->LeftDraw = kLeftDraw;
    m_deckBox->TopDraw = kTopDraw;
    m_deckBox->SleepTime = 40;

    m_cardMove = new TCardMove(this);
    m_cardMove->CardsTable = m_table.get();
    m_cardMove->Deck = m_deck.get();
    m_cardMove->SetDeckBox(m_deckBox);
    m_cardMove->SetImMain(m_surface);
}

int TFormMain::PileWidth() const
{
    return m_deckBox->PileWidth();
}

// Returns -1 for an empty pile or a point outside the box: pile width plus Split wide, and Lift
// taller than the fanned cards. Otherwise the index comes from y in steps of Step. For example,
// with TopDraw 10, Lift 4 and Step 20, y = 55 gives (55 - 4 - 10) / 20 = 2. The clamp keeps the
// lift strip and the last card's full height on the first and last index.
int TFormMain::PilePositionAt(int x, int y) const
{
    const TDeckBox &box = *m_deckBox;
    const int count = m_deck->PileCount();
    if (count == 0 || x < box.LeftDraw || x > box.LeftDraw + box.CardW() + box.Split() ||
        y < box.TopDraw || y > box.TopDraw + (count - 1) * box.Step() + box.CardH() + box.Lift())
        return -1;
    return std::clamp((y - box.Lift() - box.TopDraw) / box.Step(), 0, count - 1);
}

void TFormMain::PileRebuildImages()
{
    m_deckBox->RebuildImages();
}

void TFormMain::PileRecaptureAndRedraw()
{
    m_deckBox->RecaptureAndRedraw();
}

void TFormMain::RedrawPile()
{
    // Callers can reach this before CreatePile has made the pile, so a null box is skipped.
    if (m_deckBox)
        m_deckBox->Redraw();
}

bool TFormMain::PileTrackMouse(int x, int y)
{
    return m_deckBox->TrackMouse(x, y);
}

bool TFormMain::PilePressAt(int x, int y)
{
    return m_deckBox->PressAt(x, y);
}

void TFormMain::CarryStart(int x, int y)
{
    m_cardMove->StartMove(x, y);
}

bool TFormMain::CarryMoveTo(Qt::MouseButtons buttons, int x, int y)
{
    return m_cardMove->MoveTo(buttons, x, y);
}

void TFormMain::CarryEnd(bool finish)
{
    m_cardMove->EndMove(finish);
}
