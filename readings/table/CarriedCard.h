#pragma once
// The card carried by the pointer from the pile to the table: it grows from pile size to the
// table's card size on its way, turns to the angle of the position it is heading for, and is
// drawn into the surface's front picture only, so ending the move puts the table back.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class CardsTable;
class Deck;
class PileBox;
class PaintBox;

class CarriedCard : public QObject
{
    Q_OBJECT

public:
    static constexpr int Margin = 4;

    explicit CarriedCard(QObject *parent = nullptr);
    ~CarriedCard() override;

    // Links; the table and the deck are not owned and are cleared by their owner.
    CardsTable *Table = nullptr;
    Deck *OpenedDeck = nullptr;
    PileBox *DeckBox() const;
    void SetDeckBox(PileBox *box);
    PaintBox *ImMain() const;
    void SetImMain(PaintBox *surface);

    // Draws the lifted card at the pointer (only in rsMoved and rsExtra).
    void StartMove(int x, int y);
    // With the left or right button down in rsMoved or rsExtra: the card moves; true. Else false.
    bool MoveTo(Qt::MouseButtons buttons, int x, int y);
    // Puts the table back under the card; finish ends the move and flushes the screen.
    void EndMove(bool finish);

    // Where the card would be drawn for the pointer at (x, y), with its size and angle.
    void ComputeFrame(int x, int y);
    QRect Frame() const { return m_frame; }
    QSize CardSize() const { return m_size; }
    int Angle() const { return m_angle; }
    const QImage &Turned() const { return m_turned; }
    // How often the card's picture was composed (it is rebuilt only on a size or angle change).
    int FaceBuilds() const { return m_faceBuilds; }

private:
    void MoveCarried(int x, int y);
    bool Carrying() const;

    QPointer<PileBox> m_deckBox;
    QPointer<PaintBox> m_surface;
    QRect m_frame;
    QRect m_drawn; // the frame drawn on the surface; empty when nothing is
    QImage m_under;
    QImage m_face;
    QImage m_turned;
    QSize m_size;
    int m_angle = 0;
    QSize m_faceSize;
    int m_faceAngle = -1;
    int m_faceBuilds = 0;
};
