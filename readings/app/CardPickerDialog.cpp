/*
 * Lets the user pick one card of the deck's pile, or several in turn, either by choosing a group
 * of arcana or by typing parts of a card's name, with the card's picture shown beside the list.
 * Prepare must run before each showing: it binds the deck, titles the group buttons, sizes the
 * window and lists group 0. Selection changes, the "Обратное положение" box and resizes of the
 * picture all redraw through ShowSelected. Finish sets the chosen card's lie in the deck and then
 * closes the window or, when OnPicked is set, readies it for the next card. One dialog, kept in
 * g_manual, serves both ChooseCardManually and ChooseCardsInTurn.
 */
#include "CardPickerDialog.h"

#include "Deck.h"
#include "PictureHelpers.h"
#include "PictureView.h"
#include "ScreenFit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Fixed width of the right-hand panel; Prepare adds it to the picture's width when it sizes the
// window.
constexpr int kPanelWidth = 211;
// The index is the group number and the radio button id: 0 is the major arcana, 1..4 the suits.
// Find walks the keys in this order, so matches of equal distance keep this group order.
const char *const kGroupKeys[5] = {"major", "wands", "cups", "swords", "coins"};
// Captions for groups 1..4, indexed by group - 1, used when the deck has no suit name of its own.
const char *const kDefaultSuits[4] = {"Жезлы", "Кубки", "Мечи", "Денарии"};

// A QPointer becomes null when the dialog is destroyed, for example together with its parent, so
// the next call builds a new one.
QPointer<CardPickerDialog> g_manual;

} // namespace

// Builds the widgets only. No deck is bound yet, so ChooseGroup, Find and ShowSelected do nothing
// useful until Prepare has run.
CardPickerDialog::CardPickerDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormManualRasklad"));
    setWindowTitle(QStringLiteral("Выбор аркана"));

    m_tabs = new QTabWidget(this);
    m_picture = new PictureView;
    m_picture->setObjectName(QStringLiteral("ImageCard"));
    m_tabs->addTab(m_picture, QStringLiteral("Карта"));
    // Any mouse button on the picture confirms, as "ОК" does.
    connect(m_picture, &PictureView::Pressed, this, [this](Qt::MouseButton) { Finish(); });
    // The picture is cut to the area it gets, which is known only once the window is laid out.
    m_picture->installEventFilter(this);

    auto *panel = new QWidget(this);
    panel->setFixedWidth(kPanelWidth);
    auto *groupBox = new QGroupBox(QStringLiteral("Выбор группы арканов"), panel);
    auto *groupLayout = new QVBoxLayout(groupBox);
    // Button ids 0..4 are the group numbers. The radios get their captions from the deck in
    // Prepare.
    m_groups = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        auto *radio = new QRadioButton(groupBox);
        radio->setObjectName(QStringLiteral("RadioGroup%1").arg(i));
        m_groups->addButton(radio, i);
        groupLayout->addWidget(radio);
    }
    // idClicked passes the button id, which is the group number ChooseGroup expects.
    connect(m_groups, &QButtonGroup::idClicked, this, &CardPickerDialog::ChooseGroup);

    m_search = new QLineEdit(panel);
    m_search->setObjectName(QStringLiteral("EditFind"));
    m_search->setPlaceholderText(QStringLiteral("Часть названия карты"));
    m_search->setAccessibleName(QStringLiteral("Поиск карты по названию"));
    m_search->setAccessibleDescription(
        QStringLiteral("Стрелки выбирают карту, Enter кладёт её, F2 — обратное положение"));
    m_search->installEventFilter(this);
    // Every change of the text reruns the search over all groups.
    connect(m_search, &QLineEdit::textChanged, this, &CardPickerDialog::Find);

    m_list = new QListWidget(panel);
    m_list->setObjectName(QStringLiteral("ListCards"));
    m_list->setAccessibleName(QStringLiteral("Выбор аркана"));
    // FillList's setCurrentRow also emits this signal, so a refilled list draws its first card at
    // once.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { ShowSelected(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { Finish(); });
    m_reversed = new QCheckBox(QStringLiteral("Обратное положение"), panel);
    m_reversed->setObjectName(QStringLiteral("CheckReversed"));
    m_reversed->setToolTip(QStringLiteral("F2"));
    // Ticking or clearing the box only redraws the preview. The lie is written to the deck in
    // Finish, or by the caller.
    connect(m_reversed, &QCheckBox::toggled, this, [this] { ShowSelected(); });

    auto *ok = new QPushButton(QStringLiteral("ОК"), panel);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    // Enter typed in the search field never reaches this default button: eventFilter takes it and
    // calls Finish directly.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CardPickerDialog::Finish);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), panel);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(groupBox);
    auto *label = new QLabel(QStringLiteral("Выбор аркана"), panel);
    label->setBuddy(m_search);
    panelLayout->addWidget(label);
    panelLayout->addWidget(m_search);
    // Stretch 1 gives the list all the height the panel has left over.
    panelLayout->addWidget(m_list, 1);
    panelLayout->addWidget(m_reversed);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    panelLayout->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The picture tab takes all the width the fixed panel leaves.
    layout->addWidget(m_tabs, 1);
    layout->addWidget(panel);
}

// Resets everything left from the last use: the reversed box, the pick count, the search text and
// the group.
void CardPickerDialog::Prepare(Deck &deck)
{
    m_deck = &deck;
    for (int i = 0; i < 5; ++i) {
        QString caption = QStringLiteral("Старшие арканы");
        // Group 0 is always captioned "Старшие арканы". A suit uses the deck's own name only when
        // the deck has own texts and that name is not empty.
        if (i > 0)
            caption = deck.HasOwnTexts() && !deck.SuitNames()[i - 1].isEmpty()
                          ? deck.SuitNames()[i - 1]
                          : QString::fromUtf8(kDefaultSuits[i - 1]);
        m_groups->button(i)->setText(caption);
    }
    // Without a primary screen, a 1024x768 area is assumed.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    const int height = screen.height();
    // The picture keeps the card's shape at the full available height. A 300x500 card on a screen
    // 1000 high gives 600. When the card height is 0, three fifths of the height is used.
    const int pictureWidth =
        deck.CardHeight() > 0 ? deck.CardWidth() * height / deck.CardHeight() : height * 3 / 5;
    // The window is centred across the screen. A 1920-wide screen with 600 + 211 = 811 gives left
    // = (1920 - 811) / 2 = 554.
    setGeometry(screen.left() + (screen.width() - pictureWidth - kPanelWidth) / 2, screen.top(),
                pictureWidth + kPanelWidth, height);
    // As high as the screen, its title bar included.
    vtx::FitToAvailableScreen(this);
    m_reversed->setChecked(false);
    m_picked = 0;
    // Signals are blocked so that clearing the field does not call Find, which would list cards
    // before ChooseGroup(0) does.
    m_search->blockSignals(true);
    m_search->clear();
    m_search->blockSignals(false);
    m_groups->button(0)->setChecked(true);
    ChooseGroup(0);
    // With focus in the field, typing and the arrow keys work at once.
    m_search->setFocus();
}

// A group outside 0..4, or a missing deck, is ignored. m_group is kept so that an emptied search
// returns to this group.
void CardPickerDialog::ChooseGroup(int group)
{
    if (!m_deck || group < 0 || group > 4)
        return;
    m_group = group;
    m_groups->button(group)->setChecked(true);
    // ListCards yields one card per line. Empty lines are dropped here, and '\r' is removed in
    // FillList.
    FillList(m_deck->ListCards(QLatin1String(kGroupKeys[group]))
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

// Selects the first row, so a card is shown and Enter works straight away. An empty list leaves
// nothing selected, and ShowSelected then clears the picture.
void CardPickerDialog::FillList(const QStringList &lines)
{
    m_list->clear();
    for (const QString &line : lines)
        m_list->addItem(QString(line).remove(QLatin1Char('\r')));
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    ShowSelected();
}

// Both strings are lower-cased and split on spaces. Each typed part costs nothing when it equals
// the card number. Otherwise it must begin some word of the name, and the fewest leftover letters
// among such words are added. "кор жез" against "Король Жезлов" gives 3 + 3 = 6. Any part that
// begins no word gives -1, and a text of spaces only gives 0.
int CardPickerDialog::MatchDistance(const QString &text, int number, const QString &name)
{
    const QStringList words = name.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList parts = text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int distance = 0;
    for (const QString &part : parts) {
        if (part == QString::number(number))
            continue;
        int best = -1;
        for (const QString &word : words)
            if (word.startsWith(part) && (best < 0 || word.size() - part.size() < best))
                best = int(word.size() - part.size());
        if (best < 0)
            return -1;
        distance += best;
    }
    return distance;
}

bool CardPickerDialog::NameMatches(const QString &text, int number, const QString &name)
{
    return MatchDistance(text, number, name) >= 0;
}

// Blank or space-only text brings back the list of the chosen group. Any other text searches the
// pile in all five groups.
void CardPickerDialog::Find(const QString &text)
{
    if (!m_deck)
        return;
    if (text.trimmed().isEmpty()) {
        ChooseGroup(m_group);
        return;
    }
    // The closest names first: "кор" finds "Король" before "Королева".
    std::vector<std::pair<int, QString>> found;
    for (const char *key : kGroupKeys) {
        const QStringList group =
            m_deck->ListCards(QLatin1String(key)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString line : group) {
            line.remove(QLatin1Char('\r'));
            // The card number is the first space-separated field. The name is everything after the
            // first run of three spaces, so a line without that run has an empty name and matches
            // only by its number.
            const int number = line.section(QLatin1Char(' '), 0, 0).toInt();
            const int distance = MatchDistance(text, number, line.section(QLatin1String("   "), 1));
            if (distance >= 0)
                found.emplace_back(distance, line);
        }
    }
    // Only the distance orders the list. stable_sort keeps group and list order among equal
    // distances.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList lines;
    for (const auto &entry : found)
        lines << entry.second;
    FillList(lines);
}

// The current row must also be selected; a current but deselected row gives -1. The first field
// must parse as a number that IsCardNumber accepts.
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
    // The picture is shrunk to fit the view while keeping its shape. Before the view has a size,
    // 300x500 is used.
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
    // A resize redraws the card at the new size, which is why the filter is installed on the
    // picture.
    if (watched == m_picture && event->type() == QEvent::Resize)
        ShowSelected();
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        // The field keeps the focus: the list's keys work from it.
        auto *key = static_cast<QKeyEvent *>(event);
        // Page and arrow keys go to the list, whose selection change redraws the picture.
        // Returning true stops the field from handling them as well.
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QApplication::sendEvent(m_list, key);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Finish();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// F2 toggles the box, and its toggled signal redraws the picture. Other keys keep QDialog's
// handling, so Escape rejects the dialog.
void CardPickerDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) {
        m_reversed->toggle();
        return;
    }
    QDialog::keyPressEvent(event);
}

// With no card selected the dialog rejects. With a card but no OnPicked it accepts and leaves the
// lie to the caller. With OnPicked set, the lie is written, the pick is counted and OnPicked
// decides: false accepts, true keeps the window open.
void CardPickerDialog::Finish()
{
    const int card = SelectedCard();
    if (card < 0 || !OnPicked) {
        if (card >= 0)
            accept();
        else
            reject();
        return;
    }
    // SetNormal takes "upright", so a ticked box stores false.
    m_deck->SetNormal(card, !m_reversed->isChecked());
    ++m_picked;
    if (!OnPicked(card)) {
        accept();
        return;
    }
    // Ready for the next card: the placed one has left the pile and the list.
    m_reversed->setChecked(false);
    // Either branch refills the list. Clearing the field emits textChanged, and Find with empty
    // text calls ChooseGroup.
    if (m_search->text().isEmpty())
        ChooseGroup(m_group);
    else
        m_search->clear();
    m_search->setFocus();
}

// Reuses the one dialog; parent matters only when the dialog is first created. OnPicked is set
// after Prepare and cleared after the run, so a later ChooseCardManually on the same dialog never
// calls place.
int ChooseCardsInTurn(Deck &deck, const std::function<bool(int card)> &place, QWidget *parent)
{
    if (!g_manual)
        g_manual = new CardPickerDialog(parent);
    CardPickerDialog &window = *g_manual;
    window.Prepare(deck);
    window.OnPicked = place;
    // Runner, when set, runs the window in place of exec().
    const int result = CardPickerDialog::Runner ? CardPickerDialog::Runner(window) : window.exec();
    window.OnPicked = nullptr;
    int placed = window.PickedCount();
    // Confirmed without a pick of its own (a double click, "ОК" on the last line chosen).
    const int card = window.SelectedCard();
    // Here place's result is not used, since the window has already closed; the card counts as one
    // placement.
    if (result == QDialog::Accepted && placed == 0 && card >= 0) {
        deck.SetNormal(card, !window.Reversed()->isChecked());
        place(card);
        placed = 1;
    }
    return placed;
}

// Relies on OnPicked being empty, which ChooseCardsInTurn restores after its run, so Finish just
// accepts. A cancelled run, or one with no selection, returns -1 and leaves the deck's lie
// unchanged.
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
