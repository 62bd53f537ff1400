#include "CardPickerDialog.h"

#include "Deck.h"
#include "PictureHelpers.h"
#include "PictureView.h"
#include "ScreenFit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPanelWidth = 211;
const char *const kGroupKeys[5] = {"major", "wands", "cups", "swords", "coins"};
const char *const kDefaultSuits[4] = {"Жезлы", "Кубки", "Мечи", "Денарии"};

QPointer<CardPickerDialog> g_manual;

} // namespace

CardPickerDialog::CardPickerDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormManualRasklad"));
    setWindowTitle(QStringLiteral("Выбор аркана"));

    m_tabs = new QTabWidget(this);
    m_picture = new PictureView;
    m_picture->setObjectName(QStringLiteral("ImageCard"));
    m_tabs->addTab(m_picture, QStringLiteral("Карта"));
    connect(m_picture, &PictureView::Pressed, this, [this](Qt::MouseButton) { Finish(); });
    // The picture is cut to the area it gets, which is known only once the window is laid out.
    m_picture->installEventFilter(this);

    auto *panel = new QWidget(this);
    panel->setFixedWidth(kPanelWidth);
    auto *groupBox = new QGroupBox(QStringLiteral("Выбор группы арканов"), panel);
    auto *groupLayout = new QVBoxLayout(groupBox);
    m_groups = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        auto *radio = new QRadioButton(groupBox);
        radio->setObjectName(QStringLiteral("RadioGroup%1").arg(i));
        m_groups->addButton(radio, i);
        groupLayout->addWidget(radio);
    }
    connect(m_groups, &QButtonGroup::idClicked, this, &CardPickerDialog::ChooseGroup);

    m_list = new QListWidget(panel);
    m_list->setObjectName(QStringLiteral("ListCards"));
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { ShowSelected(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { Finish(); });
    m_reversed = new QCheckBox(QStringLiteral("Обратное положение"), panel);
    m_reversed->setObjectName(QStringLiteral("CheckReversed"));
    connect(m_reversed, &QCheckBox::toggled, this, [this] { ShowSelected(); });

    auto *ok = new QPushButton(QStringLiteral("ОК"), panel);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CardPickerDialog::Finish);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), panel);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(groupBox);
    panelLayout->addWidget(new QLabel(QStringLiteral("Выбор аркана"), panel));
    panelLayout->addWidget(m_list, 1);
    panelLayout->addWidget(m_reversed);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    panelLayout->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(panel);
}

void CardPickerDialog::Prepare(Deck &deck)
{
    m_deck = &deck;
    for (int i = 0; i < 5; ++i) {
        QString caption = QStringLiteral("Старшие арканы");
        if (i > 0)
            caption = deck.HasOwnTexts() && !deck.SuitNames()[i - 1].isEmpty()
                          ? deck.SuitNames()[i - 1]
                          : QString::fromUtf8(kDefaultSuits[i - 1]);
        m_groups->button(i)->setText(caption);
    }
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    const int height = screen.height();
    const int pictureWidth =
        deck.CardHeight() > 0 ? deck.CardWidth() * height / deck.CardHeight() : height * 3 / 5;
    setGeometry(screen.left() + (screen.width() - pictureWidth - kPanelWidth) / 2, screen.top(),
                pictureWidth + kPanelWidth, height);
    // As high as the screen, its title bar included.
    vtx::FitToAvailableScreen(this);
    m_reversed->setChecked(false);
    m_groups->button(0)->setChecked(true);
    ChooseGroup(0);
}

void CardPickerDialog::ChooseGroup(int group)
{
    if (!m_deck || group < 0 || group > 4)
        return;
    m_groups->button(group)->setChecked(true);
    m_list->clear();
    const QStringList lines = m_deck->ListCards(QLatin1String(kGroupKeys[group]))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        m_list->addItem(QString(line).remove(QLatin1Char('\r')));
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    ShowSelected();
}

int CardPickerDialog::SelectedCard() const
{
    const QListWidgetItem *item = m_list->currentItem();
    if (!item || !item->isSelected())
        return -1;
    bool ok = false;
    const int card = item->text().section(QLatin1Char(' '), 0, 0).toInt(&ok);
    return ok && IsCardNumber(card) ? card : -1;
}

void CardPickerDialog::ShowSelected()
{
    const int card = SelectedCard();
    if (!m_deck || card < 0) {
        m_picture->SetPicture(QImage());
        return;
    }
    const QSize area = m_picture->size().isEmpty() ? QSize(300, 500) : m_picture->size();
    const vtx::CardPicture &picture = m_deck->Card(card).Info.Picture;
    QImage shown = picture.isNull()
                       ? QImage()
                       : picture.Shrunk(picture.size().scaled(area, Qt::KeepAspectRatio));
    if (!shown.isNull() && m_reversed->isChecked())
        vtx::RotateHalfTurn(shown);
    m_picture->SetPicture(shown);
}

bool CardPickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture && event->type() == QEvent::Resize)
        ShowSelected();
    return QDialog::eventFilter(watched, event);
}

void CardPickerDialog::Finish()
{
    if (SelectedCard() >= 0)
        accept();
    else
        reject();
}

int ChooseCardManually(Deck &deck, QWidget *parent)
{
    if (!g_manual)
        g_manual = new CardPickerDialog(parent);
    CardPickerDialog &window = *g_manual;
    window.Prepare(deck);
    const int result = CardPickerDialog::Runner ? CardPickerDialog::Runner(window) : window.exec();
    const int card = window.SelectedCard();
    if (result != QDialog::Accepted || card < 0)
        return -1;
    deck.SetNormal(card, !window.Reversed()->isChecked());
    return card;
}
