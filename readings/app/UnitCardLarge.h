#pragma once
// The large card view: a borderless window with the card's picture as high as the screen.

#include "Deck.h"

#include <QWidget>

class TPictureView;

class TFormCardLarge : public QWidget
{
    Q_OBJECT

public:
    explicit TFormCardLarge(QWidget *parent = nullptr);

    // left, top: the slot's corner on the table; areaWidth, areaHeight: the table's size.
    // The window stays inside the area; a reversed card is shown turned when reversed cards
    // are in play.
    bool ShowCardLarge(int left, int top, int areaWidth, bool reversedAllowed,
                       const QString &spreadInfo, const TCardDescription &card, int areaHeight);

    bool LargeShowsTurned() const { return m_largeShowsTurned; }
    const TCardDescription &LargeCard() const { return m_largeCard; }
    TPictureView *Image1() const { return m_image1; }

    // The one window, created on first use.
    static TFormCardLarge &Instance();
    static TFormCardLarge *Existing();

private:
    void Image1MouseDown(Qt::MouseButton button);
    void ShowPicture(bool turned);

    TPictureView *m_image1 = nullptr;
    TCardDescription m_largeCard;
    QString m_largeInfo;
    bool m_largeReversedAllowed = false;
    bool m_largeShowsTurned = false;
    QImage m_largePicture;
};
