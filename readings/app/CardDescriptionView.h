#pragma once
// The card description window "Расширенное описание карты": the card's picture beside
// tabbed pages with every text the program has for it.

#include "Deck.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class PictureView;

class CardDescriptionView : public QWidget
{
    Q_OBJECT

public:
    explicit CardDescriptionView(QWidget *parent = nullptr);

    // Shows the card (not modal); a reversed card is shown turned when reversed cards are in
    // play. Opens on "Толкование" when the card has an interpretation, else on "Описание".
    bool ShowCardDescription(const CardDescription &card, const QString &spreadInfo,
                             bool reversedAllowed);

    bool DescShowsTurned() const { return m_descShowsTurned; }
    PictureView *Image() const { return m_image; }
    QTabWidget *Pages() const { return m_pages; }
    // The rich-text box of page 0..6.
    QTextBrowser *PageText(int page) const { return m_texts[page]; }

    // The one window, created on first use; Destroy drops it (its card refers to pictures of
    // the deck that was open).
    static CardDescriptionView &Instance();
    static CardDescriptionView *Existing();
    static void Destroy();

private:
    void PicturePressed(Qt::MouseButton button);
    void FitTabs(int height);
    void DrawPicture(bool turned);

    QLabel *m_cardName = nullptr;
    PictureView *m_image = nullptr;
    QWidget *m_leftPanel = nullptr;
    QTabWidget *m_pages = nullptr;
    QTextBrowser *m_texts[7] = {};
    QPushButton *m_close = nullptr;

    CardDescription m_descCard;
    CardDescription m_descCardForLarge;
    QString m_descInfo;
    bool m_descShowsTurned = false;
    QImage m_cardPicture; // the card at the size shown
};
