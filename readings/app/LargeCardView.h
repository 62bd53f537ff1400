#pragma once
// The large card view: a borderless window with the card's picture as high as the screen.

#include "Deck.h"

#include <QWidget>

class PictureView;

class LargeCardView : public QWidget
{
    Q_OBJECT

public:
    explicit LargeCardView(QWidget *parent = nullptr);

    // left, top: the slot's corner on the table; areaWidth, areaHeight: the table's size.
    // The window stays inside the area; a reversed card is shown turned when reversed cards
    // are in play.
    bool ShowCardLarge(int left, int top, int areaWidth, bool reversedAllowed,
                       const QString &spreadInfo, const CardDescription &card, int areaHeight);

    bool LargeShowsTurned() const { return m_largeShowsTurned; }
    const CardDescription &LargeCard() const { return m_largeCard; }
    PictureView *Picture() const { return m_pictureView; }

    // The one window, created on first use.
    static LargeCardView &Instance();
    static LargeCardView *Existing();

private:
    void PicturePressed(Qt::MouseButton button);
    void ShowPicture(bool turned);

    PictureView *m_pictureView = nullptr;
    CardDescription m_largeCard;
    QString m_largeInfo;
    bool m_largeReversedAllowed = false;
    bool m_largeShowsTurned = false;
    QImage m_largePicture;
};
