#pragma once
// The pile at the left of the reading table: a vertical fan of the pile's cards with the
// hover picture of each reading state (the card that would be drawn, the cut, the two packets
// of a shuffle), lifting a card, and the cut and shuffle animations that end in the deck's own
// CutPile and ShufflePile. Every frame is composed off-screen and copied in one blit; the
// animations run on the event loop, so the window repaints between frames.

#include "Deck.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QVector>

#include <map>
#include <utility>
#include <vector>

class PaintBox;

class PileBox : public QObject
{
    Q_OBJECT

public:
    // The fan's geometry follows the screen height (0: the deck's, or the primary screen's).
    explicit PileBox(int screenHeight = 0, QObject *parent = nullptr);
    ~PileBox() override;

    // Vertical distance of two fanned cards for a screen height: 4, 5, 6 or 8.
    static int StepFor(int screenHeight);

    // -- Links and properties --
    Deck *OpenedDeck() const { return m_deck; }
    void SetDeck(Deck *deck) { m_deck = deck; }
    PaintBox *FImMain() const;
    void SetFImMain(PaintBox *surface);
    int LeftDraw = 10;
    int TopDraw = 10;
    // Pause after every animation frame, milliseconds (0: none).
    int SleepTime = 10;
    // The pile shows the cards' faces instead of their backs.
    bool Opened = false;
    // False: a cut or a shuffle shows only its result. The deck is cut and shuffled by the
    // same calls either way, so the order comes out the same.
    bool Animated = true;

    // -- Geometry --
    int Step() const { return m_step; }
    int Lift() const { return m_lift; }
    int Split() const { return m_split; }
    static constexpr int ShadowLen = 4;
    static constexpr int SwapFactor = 100;
    int CardW() const { return m_cardW; }
    int CardH() const { return m_cardH; }
    int PileWidth() const { return 2 * m_cardW + ShadowLen; }
    int PileHeight() const;

    // -- State --
    int Hovered() const { return m_hovered; }
    int SelectedIndex() const { return m_selectedIndex; }
    // True while a cut or shuffle animation runs (a close request waits for its end).
    bool Animating() const { return m_animating; }
    // Frames copied to the surface since the pile was made.
    int FrameCount() const { return m_frameCount; }
    // The last composed pile picture (what was copied to the surface).
    const QImage &Work() const { return m_work; }
    const QImage &Background() const { return m_background; }
    // The card picture of a pile position as the pile draws it.
    QImage PositionPicture(int position) const;

    void Redraw();
    void RebuildImages();
    void RecaptureAndRedraw();
    // Hover handling; true when the point is on the pile.
    bool TrackMouse(int x, int y);
    // A press; true when the point is on the pile. Lifts, cuts or shuffles by the state.
    bool PressAt(int x, int y);
    // Shows the split above position p as hovering it would (cut and shuffle only).
    void ShowSplit(int p);
    // A point on pile position p, for pressing it without a pointer.
    QPoint PointOf(int p) const;

    void LiftCard();
    void AnimateCut();
    void AnimateShuffle();

signals:
    // After a cut or shuffle animation: a close request ignored while Animating() was true
    // can be repeated now.
    void AnimationFinished();

private:
    struct Packet
    {
        int first;
        int last;
        QPoint at;
    };

    void RebuildCards();
    // Rebuilds the card pictures when the pile, the lie of its cards or the pile's look changed.
    void EnsureCards();
    QVector<int> PileSignature() const;
    QImage PacketImage(int first, int last) const;
    void BeginFrame();
    void DrawPacket(int first, int last, QPoint at);
    void DrawCard(const QImage &picture, QPoint at);
    void ShowFrame();
    void PauseFrame();
    void DrawHover(ReadingState state, int p);
    bool InsidePile(int x, int y) const;
    // The slide offsets of an animation from 0 to CardW; only the resting one without motion.
    std::vector<int> SlideIn() const;

    Deck *m_deck = nullptr;
    QPointer<PaintBox> m_surface;
    int m_step;
    int m_lift;
    int m_split;
    int m_cardW = 0;
    int m_cardH = 0;
    int m_hovered = -1;
    int m_selectedIndex = -1;
    bool m_animating = false;
    int m_frameCount = 0;
    QImage m_background;
    QImage m_work;
    std::vector<QImage> m_cards;                     // per pile position
    QVector<int> m_signature;                        // what m_cards were made from
    std::map<std::pair<int, int>, QImage> m_packets; // composed packets by first and last
};
