/*
 * Shows one card as a frameless top-level window as high as the screen, kept inside the table's
 * area. A single instance is held in g_large and created on first use. ShowCardLarge stores the
 * card, the spread text and the reversed-cards flag, then sizes the window and prepares the
 * picture. A right click first turns a turned card upright, and on the next click closes the
 * window. A left click closes it and opens the description view with the stored card.
 */
#include "LargeCardView.h"

#include "CardDescriptionView.h"
#include "CloseOnEscape.h"
#include "PictureHelpers.h"
#include "PictureView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {

QPointer<LargeCardView> g_large;

// Full screen geometry, not the available area; its height becomes the window height. Without a
// primary screen, 1024x768 is assumed.
QRect ScreenRect()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    return QRect(0, 0, 1024, 768);
}

} // namespace

LargeCardView::LargeCardView(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormCardLarge"));
    setWindowTitle(QStringLiteral("Карта"));
    m_pictureView = new PictureView(this);
    m_pictureView->setObjectName(QStringLiteral("Image1"));
    connect(m_pictureView, &PictureView::Pressed, this, &LargeCardView::PicturePressed);
    CloseOnEscape(this);
}

LargeCardView &LargeCardView::Instance()
{
    if (!g_large)
        g_large = new LargeCardView;
    return *g_large;
}

LargeCardView *LargeCardView::Existing()
{
    return g_large.data();
}

bool LargeCardView::ShowCardLarge(int left, int top, int areaWidth, bool reversedAllowed,
                                  const QString &spreadInfo, const CardDescription &card,
                                  int areaHeight)
{
    m_largeCard = card;
    m_largeReversedAllowed = reversedAllowed;
    m_largeInfo = spreadInfo;

    const int h = ScreenRect().height();
    const QSize pictureSize = card.Picture.isNull() ? QSize(2, 3) : card.Picture.size();
    // Width keeps the picture's shape, or 2:3 without a picture. A 300x500 card on a screen 1080
    // high gives 648. Both max calls keep the width at least 1 and the division off zero.
    const int w = std::max(1, h * pictureSize.width() / std::max(1, pictureSize.height()));
    // The window is centred on left, then pulled in so its right edge stays inside areaWidth. With
    // left = 100 and w = 648, x = max(0, 100 - 324) = 0.
    int x = std::max(0, left - w / 2);
    if (x + w >= areaWidth)
        x = areaWidth - w;
    int y = top;
    if (h + y >= areaHeight)
        y = areaHeight - h;
    setGeometry(x, y, w, h);
    m_pictureView->setGeometry(0, 0, w, h);

    // Without a picture, a black image of the window's size is shown instead.
    m_largePicture = card.Picture.isNull() ? QImage(w, h, QImage::Format_RGB32)
                                           : card.Picture.Shrunk(QSize(w, h));
    if (card.Picture.isNull())
        m_largePicture.fill(Qt::black);
    // Set either way: a flag left from the previous card would make the first right click
    // on an upright card do nothing.
    m_largeShowsTurned = !card.Normal && reversedAllowed;
    ShowPicture(m_largeShowsTurned);
    show();
    raise();
    activateWindow();
    return true;
}

// Frames are drawn on a copy, so m_largePicture stays the plain upright picture for later redraws.
void LargeCardView::ShowPicture(bool turned)
{
    QImage shown;
    if (turned)
        vtx::RotateHalfTurnInto(m_largePicture, shown);
    else
        shown = m_largePicture.copy();
    PictureView::DrawFrames(shown, shown.width(), shown.height());
    m_pictureView->SetPicture(shown);
}

void LargeCardView::PicturePressed(Qt::MouseButton button)
{
    if (button == Qt::RightButton) {
        if (m_largeShowsTurned) {
            m_largeShowsTurned = false;
            ShowPicture(false);
        } else {
            close();
        }
    } else if (button == Qt::LeftButton) {
        close();
        CardDescriptionView::Instance().ShowCardDescription(m_largeCard, m_largeInfo,
                                                            m_largeReversedAllowed);
    }
}
