/*
 * Shows one card's picture and texts in a single tool window that is kept as one shared instance
 * and created on first use. ShowCardDescription stores the card, scales its picture to fit the
 * screen and draws it upright or turned. It fills six pages from the card's texts and a seventh
 * from the spread's RTF, then sizes and centres the window. A press on the picture either rights a
 * turned picture or closes the window; a right press also hands the stored card over to the large
 * view.
 */
#include "CardDescriptionView.h"

#include "CloseOnEscape.h"
#include "LargeCardView.h"
#include "PictureView.h"
#include "RtfReader.h"
#include "RtfText.h"
#include "ScreenFit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// A guarded pointer: it becomes null when the window is deleted, so Instance then builds a new
// one.
QPointer<CardDescriptionView> g_description;

struct PageSpec
{
    const char *caption;
    const char *title;
};

// Page order must match the texts array in ShowCardDescription: six card texts, then the spread's
// description on the last page.
const PageSpec kPages[7] = {
    {"Толкование", "Толкование карты для текущей позиции в раскладе"},
    {"Описание", "Описание изображения на карте"},
    {"Смысл карты", "Смысл карты"},
    {"Прямое полжение", "Возможные значения карты в прямом положени"},
    {"Перевёрнутое", "Возможные значения карты в перевёрнутом положени"},
    {"Дополнительно", "Дополнительные значения для некоторых ситуаций"},
    {"О раскладе", "Описание расклада."},
};

QRect AvailableScreen()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    // Without a primary screen, a 1024×768 area is assumed.
    return QRect(0, 0, 1024, 768);
}

} // namespace

CardDescriptionView::CardDescriptionView(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FormCardDescription"));
    setWindowTitle(QStringLiteral("Расширенное описание карты"));

    m_leftPanel = new QWidget(this);
    m_cardName = new QLabel(m_leftPanel);
    m_cardName->setObjectName(QStringLiteral("cxLabelCardName"));
    m_cardName->setAlignment(Qt::AlignCenter);
    QFont nameFont = m_cardName->font();
    nameFont.setBold(true);
    m_cardName->setFont(nameFont);
    m_image = new PictureView(m_leftPanel);
    m_image->setObjectName(QStringLiteral("cxImage1"));
    connect(m_image, &PictureView::Pressed, this, &CardDescriptionView::PicturePressed);
    auto *left = new QVBoxLayout(m_leftPanel);
    left->setContentsMargins(4, 4, 4, 4);
    left->addWidget(m_cardName);
    left->addWidget(m_image, 0, Qt::AlignHCenter | Qt::AlignTop);
    left->addStretch(1);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("cxPageControl1"));
    m_pages->setTabPosition(QTabWidget::East);
    for (int i = 0; i < 7; ++i) {
        auto *page = new QWidget(m_pages);
        auto *title = new QLabel(QString::fromUtf8(kPages[i].title), page);
        title->setAlignment(Qt::AlignCenter);
        QFont titleFont = title->font();
        titleFont.setBold(true);
        title->setFont(titleFont);
        m_texts[i] = new QTextBrowser(page);
        m_texts[i]->setObjectName(QStringLiteral("cxRichEdit%1").arg(i + 1));
        m_texts[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(title);
        layout->addWidget(m_texts[i], 1);
        m_pages->addTab(page, QString::fromUtf8(kPages[i].caption));
        m_pages->setTabToolTip(i, QString::fromUtf8(kPages[i].caption));
    }
    // Below the smallest font, captions are shortened rather than tabs scrolled away.
    m_pages->setElideMode(Qt::ElideRight);
    m_pages->setUsesScrollButtons(false);

    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    m_close->setObjectName(QStringLiteral("cxButton1"));
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    auto *right = new QVBoxLayout;
    right->addWidget(m_pages, 1);
    right->addWidget(m_close, 0, Qt::AlignRight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_leftPanel);
    layout->addLayout(right, 1);
    resize(769, 343);
    CloseOnEscape(this);
}

CardDescriptionView &CardDescriptionView::Instance()
{
    if (!g_description)
        g_description = new CardDescriptionView;
    return *g_description;
}

CardDescriptionView *CardDescriptionView::Existing()
{
    return g_description.data();
}

void CardDescriptionView::Destroy()
{
    // Deleting through the pointer also clears it, and with a null pointer this does nothing.
    delete g_description.data();
}

bool CardDescriptionView::ShowCardDescription(const CardDescription &card,
                                              const QString &spreadInfo, bool reversedAllowed)
{
    // The card and spread text are kept so that a right press can reopen them in the large view
    // after this window closes.
    m_descCard = card;
    m_descInfo = spreadInfo;
    m_descCardForLarge = card;

    // The picture at its own size, unless that would not fit on the screen (deck pictures
    // are often far taller than a screen); then as high as fits.
    QSize size = card.Picture.isNull() ? QSize(200, 330) : card.Picture.size();
    const int labelHeight = m_cardName->sizeHint().height();
    // Example: a 1040-pixel-high screen area with a 20-pixel label gives 900; a 600×1200 picture
    // then becomes 450×900, its width scaled by the same ratio and kept at least 1.
    const int maxHeight = std::max(100, AvailableScreen().height() - labelHeight - 120);
    if (size.height() > maxHeight)
        size = QSize(std::max(1, size.width() * maxHeight / size.height()), maxHeight);
    if (card.Picture.isNull()) {
        m_cardPicture = QImage(size, QImage::Format_RGB32);
        m_cardPicture.fill(Qt::black);
    } else {
        // An unscaled picture is deep-copied so the stored image stands on its own; otherwise
        // Shrunk produces the reduced size.
        m_cardPicture =
            size == card.Picture.size() ? card.Picture.Image().copy() : card.Picture.Shrunk(size);
    }
    m_image->setFixedSize(size.width() + 8, size.height() + 8);
    m_leftPanel->setFixedWidth(size.width() + 13);

    m_image->setToolTip(QString());
    m_descShowsTurned = false;
    // The picture starts turned only when the card lies reversed and the caller allows reversals.
    if (!card.Normal && reversedAllowed) {
        m_descShowsTurned = true;
        m_image->setToolTip(QStringLiteral("Нажать для прямого отображения"));
    }
    DrawPicture(m_descShowsTurned);
    m_cardName->setText(card.Name);

    const QString texts[6] = {card.Spare1,     card.Description, card.Sense,
                              card.TextNormal, card.TextTurned,  card.Addition};
    for (int i = 0; i < 6; ++i) {
        m_texts[i]->clear();
        vtx::RtfToDocument(vtx::TextToRtf(texts[i]), *m_texts[i]->document());
    }
    m_texts[6]->clear();
    vtx::RtfToDocument(spreadInfo, *m_texts[6]->document());

    // When the first page has no text, the picture description page opens instead.
    m_pages->setCurrentIndex(card.Spare1.trimmed().isEmpty() ? 1 : 0);

    // Tall enough for every page's tab, but never beyond the screen with the title bar.
    const QRect screen = AvailableScreen();
    const int maxWindowHeight = vtx::RoomOnScreen(this).height();
    // Room taken by the close button, the layout spacing and the margins, which the tab bar cannot
    // use.
    const int besideTabs = m_close->sizeHint().height() + 3 * layout()->spacing() + 8;
    FitTabs(maxWindowHeight - besideTabs);
    // The height is the largest of the default 343, the picture column and the tab bar, and is
    // then capped at the room on screen.
    const int height = std::max({343, size.height() + labelHeight + 13,
                                 m_pages->tabBar()->sizeHint().height() + besideTabs});
    resize(std::max(769, width()), std::min(height, maxWindowHeight));
    move(screen.center() - rect().center());
    // The frame included, inside the screen.
    vtx::FitToAvailableScreen(this);
    show();
    raise();
    activateWindow();
    return true;
}

void CardDescriptionView::FitTabs(int height)
{
    // On a low screen the tabs take a smaller font before any caption is cut short.
    QTabBar *tabs = m_pages->tabBar();
    QFont font = this->font();
    tabs->setFont(font);
    // Shrinks the tab font in half-point steps until the tab bar fits or the size reaches 7; from
    // 9 pt that is at most four steps, ending at 7.
    for (qreal size = font.pointSizeF(); size > 7 && tabs->sizeHint().height() > height;) {
        size -= 0.5;
        font.setPointSizeF(size);
        tabs->setFont(font);
    }
}

void CardDescriptionView::DrawPicture(bool turned)
{
    const int w = m_cardPicture.width(), h = m_cardPicture.height();
    // Eight extra pixels in each direction match the fixed size given to the image widget.
    QImage shown(w + 8, h + 8, QImage::Format_RGB32);
    shown.fill(palette().window().color());
    QImage card = m_cardPicture;
    if (turned)
        card = card.mirrored(true, true);
    {
        QPainter painter(&shown);
        painter.drawImage(0, 0, card);
    }
    PictureView::DrawFrames(shown, w, h);
    m_image->SetPicture(shown);
}

void CardDescriptionView::PicturePressed(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        // A left press first rights a turned picture; only a press on an upright picture closes
        // the window.
        if (m_descShowsTurned) {
            m_descShowsTurned = false;
            DrawPicture(false);
            m_image->setToolTip(QString());
        } else {
            close();
        }
    } else if (button == Qt::RightButton) {
        close();
        // The large view gets the full screen geometry, not the available area used elsewhere, and
        // is placed near the picture's horizontal centre.
        const QRect screen = QGuiApplication::primaryScreen()
                                 ? QGuiApplication::primaryScreen()->geometry()
                                 : QRect(0, 0, 1024, 768);
        LargeCardView::Instance().ShowCardLarge(x() + m_image->width() / 2, y(), screen.width(),
                                                m_descShowsTurned, m_descInfo, m_descCardForLarge,
                                                screen.height());
    }
}
