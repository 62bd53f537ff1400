#pragma once
// The card hint: not a window but a picture drawn into the table surface beside the card
// under the pointer — the card's picture, a title, a heading and a justified body text on a
// gradient with a grey border and a drop shadow. It appears ShowPause milliseconds after a
// Show call and is removed by putting back the table it covered.

#include "CardPicture.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

class PaintBox;

class CardHint : public QObject
{
    Q_OBJECT

public:
    static constexpr int TopMargin = 5;
    static constexpr int GapBeforeText = 10;

    explicit CardHint(QObject *parent = nullptr);
    ~CardHint() override;

    // The surface the hint is drawn on; cleared when that widget is destroyed.
    PaintBox *ImMain() const { return m_imMain; }
    void SetImMain(PaintBox *surface);
    // Milliseconds between a Show call and the hint becoming visible.
    int ShowPause() const { return m_showPause; }
    void SetShowPause(int milliseconds);
    // Shadow width reserved in the hint's size and placement.
    int ShadeLen() const { return m_shadeLen; }
    void SetShadeLen(int length) { m_shadeLen = length; }
    // Stored only.
    int BodyColor = 14811135;
    int FrameColor = 0;
    int Blend = 255;
    QImage Picture;

    // The title, measured in the caption font.
    void SetCaption(const QString &text);
    void SetHeading(const QString &text);
    void SetBody(const QString &text);
    // The card picture of the next hint; a null graphic leaves room for none and makes the
    // hint narrower by the width a picture would have taken. flip turns it by 180°.
    void SetPicture(const QImage &graphic, QSize cardSize, bool flip);
    // The same from a card picture, decoded only at the size the hint shows.
    void SetPicture(const vtx::CardPicture &graphic, QSize cardSize, bool flip);

    // Composes the hint beside cardRect; the composed body is copied into cache and its
    // place returned. Visible after ShowPause. Does nothing while shown.
    void ShowNear(const QRect &cardRect, QImage &cache, QPoint &position);
    // Shows a hint composed earlier, after ShowPause. Does nothing while shown.
    void ShowCached(const QPoint &position, const QImage &cache);
    // Puts back the table under the hint (also before it became visible).
    void Hide();
    bool IsShown() const { return m_shown; }
    // True once the reveal has drawn the hint on the surface.
    bool IsVisible() const { return m_shown && m_revealed; }
    // What the timer does when it fires: draws the shadow and the body on the surface.
    void Reveal();

    // The last composed layout (for the table and for tests).
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    QSize HintSize() const { return m_saved.size(); }
    const QImage &Body() const { return m_body; }
    const QImage &CardPic() const { return m_cardPic; }
    int PicReserve() const { return m_picReserve; }
    int PicX() const { return m_picX; }
    int PicY() const { return m_picY; }
    int TextX() const { return m_textX; }
    // The body lines as drawn (after truncation).
    const QStringList &DrawnLines() const { return m_drawnLines; }

private:
    void Compose(const QRect &cardRect);
    // The black frame round CardPic, and the half turn.
    void FinishPicture(bool flip);
    void DrawJustified(class QPainter &painter, int x, int y, int width, const QString &text);

    QPointer<PaintBox> m_imMain;
    int m_showPause = 150;
    int m_shadeLen = 4;

    bool m_shown = false;
    bool m_revealed = false;
    QImage m_saved;
    QImage m_body;
    QImage m_cardPic;
    int m_picReserve = 0;
    QString m_caption;
    QString m_heading;
    QString m_text;
    int m_left = 0;
    int m_top = 0;
    int m_textX = 0;
    int m_picX = 0;
    int m_picY = 0;
    int m_indent = 0;
    int m_captionH = 0;
    int m_headingH = 0;
    int m_textH = 0;
    int m_headingWrap = 0;
    int m_textWrap = 0;
    QStringList m_headingLines;
    QStringList m_textLines;
    QStringList m_drawnLines;
    void FollowScale();

    qreal m_fontScale = 1;
    QFont m_captionFont;
    QFont m_headingFont;
    QFont m_textFont;
    QFont m_spareFont;
    QTimer m_timer;
};
