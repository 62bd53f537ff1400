// The pile at the left edge of the table and the card carried from it to the spread.
#include "MainWindow.h"

#include "CardsTable.h"
#include "CarriedCard.h"
#include "PaintBox.h"
#include "PileBox.h"
#include "ProgramSettings.h"

// Must run after m_deck, m_surface and m_table exist, because the carried card is given the table.
// CreateTable calls it last for this reason.
void MainWindow::CreatePile()
{
    m_deckBox = new PileBox(m_deck->ScreenHeight(), this);
    m_deckBox->SetDeck(m_deck.get());
    m_deckBox->SetFImMain(m_surface);
    m_deckBox->LeftDraw = kLeftDraw;
    m_deckBox->TopDraw = kTopDraw;
    // This is only the starting value: each press on the table sets SleepTime again from
    // PileSleepTime.
    m_deckBox->SleepTime = 40;

    m_cardMove = new CarriedCard(this);
    m_cardMove->Table = m_table.get();
    m_cardMove->OpenedDeck = m_deck.get();
    m_cardMove->SetDeckBox(m_deckBox);
    m_cardMove->SetImMain(m_surface);
}

int MainWindow::PileWidth() const
{
    return m_deckBox->PileWidth();
}

// Returns -1 when the pile is empty or the point is outside the pile's box. The box spans the card
// width plus Split across, and from TopDraw down to the last card's top plus CardH and Lift.
int MainWindow::PilePositionAt(int x, int y) const
{
    const PileBox &box = *m_deckBox;
    const int count = m_deck->PileCount();
    if (count == 0 || x < box.LeftDraw || x > box.LeftDraw + box.CardW() + box.Split() ||
        y < box.TopDraw || y > box.TopDraw + (count - 1) * box.Step() + box.CardH() + box.Lift())
        return -1;
    // For example, with TopDraw 10, Lift 4 and Step 20, y = 55 gives (55-4-10)/20 = 2. The clamp
    // puts points on the lower part of the last card onto count-1, and points in the lift above
    // the first card onto 0.
    return std::clamp((y - box.Lift() - box.TopDraw) / box.Step(), 0, count - 1);
}

void MainWindow::PileRebuildImages()
{
    m_deckBox->RebuildImages();
}

void MainWindow::PileRecaptureAndRedraw()
{
    m_deckBox->RecaptureAndRedraw();
}

void MainWindow::RedrawPile()
{
    // Does nothing when CreatePile has not yet made the pile box.
    if (m_deckBox)
        m_deckBox->Redraw();
}

bool MainWindow::PileTrackMouse(int x, int y)
{
    return m_deckBox->TrackMouse(x, y);
}

bool MainWindow::PilePressAt(int x, int y)
{
    // The animation flag is read from the settings at every press, so a changed setting applies
    // from the next press.
    m_deckBox->Animated = !CurrentSettings().NoAnimation;
    return m_deckBox->PressAt(x, y);
}

void MainWindow::CarryStart(int x, int y)
{
    m_cardMove->StartMove(x, y);
}

bool MainWindow::CarryMoveTo(Qt::MouseButtons buttons, int x, int y)
{
    return m_cardMove->MoveTo(buttons, x, y);
}

void MainWindow::CarryEnd(bool finish)
{
    m_cardMove->EndMove(finish);
}
