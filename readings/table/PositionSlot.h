#pragma once
// One position's slot on the reading table: the card of the position (empty, face down or
// face up) turned by the position's angle, the hit test of a table point, and the position's
// caption texts. The cards table owns the slots and decides when each operation runs.

#include "Deck.h"
#include "PictureHelpers.h"
#include "SpreadCell.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

class PaintBox;

// Cosine and sine in degrees, exact at multiples of 30°.
double CosD(double degrees);
double SinD(double degrees);

class PositionSlot
{
public:
    enum : int { kFaceUp = 0, kFaceDown = 1, kEmpty = 2 };

    // Starts empty (nothing drawn) and takes a copy of the clean table under it. deck and
    // surface are not owned; surface may be null (nothing is drawn then).
    PositionSlot(int cardWidth, int cardHeight, int angle, Deck *deck, const QString &label,
                 PaintBox *surface, bool reversedAllowed, int orderIndex, int left, int top);
    PositionSlot(const PositionSlot &) = delete;
    PositionSlot &operator=(const PositionSlot &) = delete;

    int CardWidth;
    int CardHeight;
    int Angle;
    int Left;
    int Top;
    int OrderIndex; // >= 100 for fixed positions
    QString Label;
    QString PosText;
    int PrintGroup = 1;
    vtx::PositionMeanings Descs;
    Deck *OpenedDeck;
    PaintBox *Surface;
    bool ReversedAllowed;

    bool OnTop = false;
    bool HintCached = false;
    QImage HintPicture;
    QPoint HintPlace;
    int CardNumber = -1;
    CardDescription Card;
    bool ShownUpright = true;

    vtx::CardHitMask Mask;
    QRect Box;      // the turned card plus the 3-pixel shadow margin, at (0, 0)
    QRect TableBox; // Box at (Left, Top)
    QImage FaceImage;
    QImage UnderImage;
    QImage TurnedImage;
    QImage SavedImage; // the table under the next-position mark; null otherwise

    // 0 face up, 1 face down, 2 empty. Every change drops the cached hint.
    int State() const { return m_state; }
    void SetState(int state);
    bool IsFixed() const { return OrderIndex >= 100; }

    void ShowEmpty();
    void ShowBack();
    void ShowFace();
    void SetCard(int card, const CardDescription &description, bool faceUp);
    // PositionCaption (Spare4) and Interpretation (Spare1) of a card without meanings.
    void SetCardText();
    void SetBlankCard();

    void MarkNext();
    void RestoreUnderMark();
    void GrabUnder();
    void Erase();
    void Paint();
    void RenderTo(QImage &bitmap) const;

    bool HitTest(int x, int y) const;
    // The table corner of the n-th extra card (0..2) laid on this slot.
    QPoint ExtraCorner(int n) const;
    // Draws this extra card into picture, which covers tableRect of the table.
    void DrawTo(QImage &picture, const QRect &tableRect);

    // The bounding rectangle of the turned card on the table (without the shadow margin).
    QRect CardRect() const;

private:
    void DrawLabel(int style, QRgb outline, QRgb color);
    void RotateAndPaint();
    void DrawFace();

    int m_state = kEmpty;
};

// Every channel c becomes (a + c) div 2 with a = 50 for strength 2, 180 for 3, else 200.
void LightenPicture(QImage &picture, int strength);
// A one-pixel black frame at the edge and a one-pixel frame in colour just inside it.
void FramePicture(QImage &picture, QRgb colour);
