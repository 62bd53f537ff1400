/*
 * A modal dialog that edits one spread position: its meaning text, print group and angle, plus
 * normal and turned meanings for each card slot picked in a tree of major arcana, four minor suits
 * and two extras. The slot texts live in m_descs, a working copy. The memos show the slot named by
 * m_current, and StoreMemos must copy them back before the current node changes or before any
 * action reads m_descs. EditPositionDescription fills the dialog through BeginEdit and runs it. On
 * acceptance, which done allows only with a valid angle and group, it writes the results back to
 * the caller.
 */
#include "PositionDescriptionDialog.h"

#include "DescriptionFile.h"
#include "EditorUi.h"
#include "FormatText.h"
#include "ScreenFit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cmath>

namespace vxeditor {

namespace {

const char *const kVxcFilter = "Файл описания для арканов (vxc) (*.vxc)";
// Each tree item carries its slot index under this role; group items hold -1.
const int kSlotRole = Qt::UserRole;

const char *const kMajorNames[22] = {
    "0 (XXII) Шут",
    "I Маг",
    "II Жрица",
    "III Хозяйка (Императрица)",
    "IV Хозяин (Император)",
    "V Первосвященник (Жрец)",
    "VI Влюбленные",
    "VII Повозка",
    "VIII (XI) Сила",
    "IX Отшельник",
    "X Колесо Фортуны",
    "XI (VIII) Справедливость",
    "XII Повешенный",
    "XIII Смерть",
    "XIV Умеренность",
    "XV Диавол",
    "XVI Башня",
    "XVII Звезда",
    "XVIII Луна",
    "XIX Солнце",
    "XX Суд",
    "XXI Мир",
};
const char *const kRanks[14] = {"Туз",         "Двойка",  "Тройка",    "Четверка", "Пятерка",
                                "Шестерка",    "Семерка", "Восьмерка", "Девятка",  "Десятка",
                                "Валет (паж)", "Рыцарь",  "Королева",  "Король"};
// Genitive plural, as the suit follows the rank; the Wands names end in a space.
const char *const kSuitGroups[4] = {"Жезлы", "Кубки", "Мечи", "Денарии"};
const char *const kSuitOf[4] = {"Жезлов ", "Кубков", "Мечей", "Денариев"};

// Draws on a transparent 16x16 image: a green disc with a white tick when complete, a grey ring
// otherwise. The painter is ended before the image becomes a pixmap.
QIcon StateIcon(bool complete)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (complete) {
        painter.setPen(QPen(QColor(0x1e, 0x7d, 0x32), 1));
        painter.setBrush(QColor(0x43, 0xa0, 0x47));
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawPolyline(QPolygonF({QPointF(5, 8), QPointF(7.5, 10.5), QPointF(11, 5.5)}));
    } else {
        painter.setPen(QPen(QColor(0x9e, 0x9e, 0x9e), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(3, 3, 10, 10));
    }
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

QPlainTextEdit *NewMemo(QWidget *parent, const char *name)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    // Tab types a tab into the text instead of moving the focus.
    memo->setTabChangesFocus(false);
    return memo;
}

QPushButton *NewButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // With autoDefault off, a focused button does not become the default one that Enter would
    // press.
    button->setAutoDefault(false);
    return button;
}

} // namespace

PositionDescriptionDialog::PositionDescriptionDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form78Desc"));
    setWindowTitle(QStringLiteral("Редактор описаний"));
    // This starting size is shrunk to the screen by FitToAvailableScreen at the end of the
    // constructor.
    resize(1000, 680);

    m_positionLabel = new QLabel(this);
    m_positionLabel->setObjectName(QStringLiteral("cxLabel2"));
    QFont bold = m_positionLabel->font();
    bold.setBold(true);
    m_positionLabel->setFont(bold);
    m_positionMeaning = NewMemo(this, "cxMemoPD");
    m_deckKindBox = new QComboBox(this);
    m_deckKindBox->setObjectName(QStringLiteral("cxComboBox1"));
    m_angleBox = new QComboBox(this);
    m_angleBox->setObjectName(QStringLiteral("cxComboBox2"));
    m_angleBox->setEditable(true);
    // The box is editable, so any number may be typed besides the four listed; done checks it.
    m_angleBox->addItems(
        {QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")});

    m_cardTree = new QTreeWidget(this);
    m_cardTree->setObjectName(QStringLiteral("cxTreeView1"));
    m_cardTree->setHeaderHidden(true);
    m_cardTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cardTree->setMinimumWidth(260);
    BuildTree();

    m_meaningsPanel = new QWidget(this);
    m_meaningsPanel->setObjectName(QStringLiteral("Panel1"));
    m_normalLabel =
        new QLabel(QStringLiteral("Описание карты в прямом положении"), m_meaningsPanel);
    m_normalText = NewMemo(m_meaningsPanel, "cxMemo1");
    m_turnedLabel =
        new QLabel(QStringLiteral("Описание карты в перевёрнутом положении"), m_meaningsPanel);
    m_turnedText = NewMemo(m_meaningsPanel, "cxMemo2");
    // The tree keeps its place whether card texts are shown or not, so a click on a card
    // lands where it was aimed.
    QSizePolicy panelPolicy = m_meaningsPanel->sizePolicy();
    panelPolicy.setRetainSizeWhenHidden(true);
    m_meaningsPanel->setSizePolicy(panelPolicy);
    auto *panelLayout = new QVBoxLayout(m_meaningsPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_normalLabel);
    panelLayout->addWidget(m_normalText, 1);
    panelLayout->addWidget(m_turnedLabel);
    panelLayout->addWidget(m_turnedText, 1);

    auto *position = new QGridLayout;
    position->addWidget(m_positionLabel, 0, 0, 1, 4);
    position->addWidget(m_positionMeaning, 1, 0, 1, 4);
    position->addWidget(new QLabel(QStringLiteral("Группа для печати"), this), 2, 0);
    position->addWidget(m_deckKindBox, 2, 1);
    position->addWidget(new QLabel(QStringLiteral("Угол наклона"), this), 2, 2);
    position->addWidget(m_angleBox, 2, 3);
    position->setColumnStretch(1, 1);
    position->setColumnStretch(3, 1);

    auto *cards = new QHBoxLayout;
    cards->addWidget(m_cardTree);
    cards->addWidget(m_meaningsPanel, 1);

    auto *buttons = new QHBoxLayout;
    QPushButton *load = NewButton(this, "cxButton2", QStringLiteral("Загрузить"));
    QPushButton *save = NewButton(this, "cxButton3", QStringLiteral("Сохранить"));
    QPushButton *format = NewButton(this, "cxButton5", QStringLiteral("Форматировать"));
    QPushButton *ok = NewButton(this, "cxButton1", QStringLiteral("ОК"));
    QPushButton *cancel = NewButton(this, "ButtonCancel", QStringLiteral("Отмена"));
    buttons->addWidget(load);
    buttons->addWidget(save);
    buttons->addWidget(format);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(position);
    layout->addLayout(cards, 3);
    layout->addLayout(buttons);
    m_positionMeaning->setMinimumHeight(110);

    // StoreMemos runs while m_current still names the old slot, so the texts typed there are saved
    // before ShowNode loads the new slot into the memos.
    connect(m_cardTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) {
                StoreMemos();
                ShowNode(current);
                RefreshIcons();
            });
    // Also covers a click on the item already current, which emits no change, so the icons follow
    // what was typed.
    connect(m_cardTree, &QTreeWidget::itemClicked, this, [this] {
        StoreMemos();
        RefreshIcons();
    });
    // Load and Save run guarded, so a file error is shown in a box and the dialog stays open.
    connect(load, &QPushButton::clicked, this, [this] { Guarded([this] { LoadExecute(); }); });
    connect(save, &QPushButton::clicked, this, [this] { Guarded([this] { SaveExecute(); }); });
    connect(format, &QPushButton::clicked, this, [this] { FormatExecute(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    vtx::FitToAvailableScreen(this);
}

// Items are added in pre-order, the order Node and SlotOfNode count in. Node 0 is the major group
// and 1..22 its cards, 23 is the minor group, and each suit is a group node followed by its 14
// ranks. Node 84 is the extras group, with 85 and 86 under it. Slots run 0..21 for the majors, 22
// + suit * 14 + rank for the minors, and 78 and 79 for the extras.
void PositionDescriptionDialog::BuildTree()
{
    auto node = [](QTreeWidgetItem *parent, const QString &text, int slot) {
        auto *item = new QTreeWidgetItem(parent, {text});
        item->setData(0, kSlotRole, slot);
        return item;
    };
    auto *major = new QTreeWidgetItem(m_cardTree, {QStringLiteral("Старшие арканы")});
    major->setData(0, kSlotRole, -1);
    for (int card = 0; card < 22; ++card)
        node(major, QString::fromUtf8(kMajorNames[card]), card);
    auto *minor = new QTreeWidgetItem(m_cardTree, {QStringLiteral("Младшие арканы")});
    minor->setData(0, kSlotRole, -1);
    for (int suit = 0; suit < 4; ++suit) {
        QTreeWidgetItem *group = node(minor, QString::fromUtf8(kSuitGroups[suit]), -1);
        for (int rank = 0; rank < 14; ++rank)
            node(group,
                 QString::fromUtf8(kRanks[rank]) + QLatin1Char(' ') +
                     QString::fromUtf8(kSuitOf[suit]),
                 22 + suit * 14 + rank);
    }
    auto *extra = new QTreeWidgetItem(m_cardTree, {QStringLiteral("Дополнения")});
    extra->setData(0, kSlotRole, -1);
    node(extra, QStringLiteral("79 Аркан"), 78);
    node(extra, QStringLiteral("Бланка"), 79);
}

// Counts every tree item, groups included: 3 top groups, 4 suit groups and 80 cards.
int PositionDescriptionDialog::NodeCount()
{
    return 87;
}

// Maps a pre-order node index to its slot, or -1 for groups. For node 41, suit 1 starts at 40, so
// the slot is 22 + 14 + 1 = 37.
int PositionDescriptionDialog::SlotOfNode(int node)
{
    if (node >= 1 && node <= 22)
        return node - 1;
    for (int suit = 0; suit < 4; ++suit) {
        const int first = 25 + suit * 15;
        if (node >= first && node < first + 14)
            return 22 + suit * 14 + (node - first);
    }
    if (node == 85 || node == 86)
        return node - 7;
    return -1;
}

QTreeWidgetItem *PositionDescriptionDialog::Node(int node) const
{
    // The iterator walks all items in pre-order, collapsed ones included, so its count matches
    // SlotOfNode's numbering.
    QTreeWidgetItemIterator it(m_cardTree);
    for (int n = 0; *it; ++it, ++n)
        if (n == node)
            return *it;
    return nullptr;
}

bool PositionDescriptionDialog::ParseAngle(const QString &text, int &angle)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The system locale is tried first.
    double value = QLocale().toDouble(trimmed, &ok);
    // Either decimal separator is taken, whatever the locale.
    if (!ok) {
        QString dotted = trimmed;
        value = QLocale::c().toDouble(dotted.replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    }
    // Infinities, NaN and magnitudes above 1e9 are refused, which keeps the value well inside int
    // range before it becomes an integer.
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e9)
        return false;
    // The % operator keeps the sign, so -90 stays -90 and is lifted to 270, while 450.7 gives 90
    // if vtx::Trunc yields 450.
    int result = vtx::Trunc(value) % 360;
    if (result < 0)
        result += 360;
    angle = result;
    return true;
}

void PositionDescriptionDialog::StoreMemos()
{
    // Nothing is stored while a group is current, since m_current is -1 then.
    if (m_current < 0 || m_current >= m_descs.size())
        return;
    vtx::CardMeaning &desc = m_descs[m_current];
    desc.Normal = vtx::TrimRightBlanks(FromMemoText(m_normalText->toPlainText()));
    // When turned meanings are not edited, the hidden memo is not read and desc.Turned keeps its
    // value.
    if (m_turned)
        desc.Turned = vtx::TrimRightBlanks(FromMemoText(m_turnedText->toPlainText()));
}

void PositionDescriptionDialog::ShowNode(QTreeWidgetItem *item)
{
    // Groups, and slots outside m_descs, hide the texts and set m_current to -1, so StoreMemos
    // leaves the hidden memos alone.
    const int slot = item ? item->data(0, kSlotRole).toInt() : -1;
    if (slot < 0 || slot >= m_descs.size()) {
        m_meaningsPanel->setVisible(false);
        m_current = -1;
        return;
    }
    m_current = slot;
    m_normalText->setPlainText(ToMemoText(m_descs[slot].Normal));
    // Both memos are filled, the turned one even when it stays hidden.
    m_turnedText->setPlainText(ToMemoText(m_descs[slot].Turned));
    m_normalText->setVisible(true);
    m_turnedText->setVisible(m_turned);
    m_turnedLabel->setVisible(m_turned);
    m_meaningsPanel->setVisible(true);
}

bool PositionDescriptionDialog::NodeComplete(QTreeWidgetItem *item) const
{
    // A group is complete when all its children are. A card needs non-blank normal text and, when
    // turned meanings are edited, non-blank turned text too.
    const int slot = item->data(0, kSlotRole).toInt();
    if (slot < 0) {
        for (int k = 0; k < item->childCount(); ++k)
            if (!NodeComplete(item->child(k)))
                return false;
        return true;
    }
    if (slot >= m_descs.size())
        return false;
    const vtx::CardMeaning &desc = m_descs[slot];
    return !vtx::TrimBlanks(desc.Normal).isEmpty() &&
           (!m_turned || !vtx::TrimBlanks(desc.Turned).isEmpty());
}

void PositionDescriptionDialog::RefreshIcons()
{
    // Drawn once, on the first call, and shared by every item afterwards.
    static const QIcon complete = StateIcon(true);
    static const QIcon incomplete = StateIcon(false);
    for (QTreeWidgetItemIterator it(m_cardTree); *it; ++it)
        (*it)->setIcon(0, NodeComplete(*it) ? complete : incomplete);
}

void PositionDescriptionDialog::SelectFirstNode()
{
    // The first card rather than its group, so the card texts stay in view.
    QTreeWidgetItem *first = Node(1);
    // Its group is expanded first so the card that becomes current is visible.
    first->parent()->setExpanded(true);
    // When the first card is already current, setCurrentItem would emit no change, so the memos
    // are stored directly. Otherwise the change handler stores the old slot and shows the first
    // card. Either way m_descs then holds all typed text, which Save, Load and Format rely on.
    if (m_cardTree->currentItem() == first)
        StoreMemos();
    else
        m_cardTree->setCurrentItem(first);
}

void PositionDescriptionDialog::BeginEdit(int index, bool turned, bool major, int deckKind,
                                          int descCount, int angle, int printGroup, int pgCount,
                                          const QString &posText,
                                          const vtx::PositionMeanings &descs, bool minor)
{
    m_turned = turned;
    m_major = major;
    m_minor = minor;
    m_deckKind = deckKind;
    m_descCount = descCount;
    m_descs = descs;
    // Every node of the tree has a slot to edit, whatever the spread holds.
    if (m_descs.size() < vtx::kDescCount)
        m_descs.resize(vtx::kDescCount);
    // Cleared before anything can call StoreMemos, so memo text left from an earlier edit is not
    // written into the fresh copy.
    m_current = -1;

    // The editor opens on the first card, its texts already shown.
    QTreeWidgetItem *first = Node(1);
    first->parent()->setExpanded(true);
    // With signals blocked, ShowNode is called directly. This shows the first card whether or not
    // it was already current, and the change handler does not run a second time.
    m_cardTree->blockSignals(true);
    m_cardTree->setCurrentItem(first);
    m_cardTree->blockSignals(false);
    m_cardTree->scrollToItem(first);
    ShowNode(m_cardTree->currentItem());
    RefreshIcons();
    m_positionLabel->setText(QStringLiteral("Описание позиции № ") + QString::number(index));
    m_positionMeaning->setPlainText(ToMemoText(posText));
    m_angleBox->setCurrentText(QString::number(angle));
    m_deckKindBox->clear();
    // At least group 1 is listed even when pgCount is 0 or less. A printGroup that is not listed
    // leaves the non-editable box on its first entry.
    for (int group = 1; group <= qMax(pgCount, 1); ++group)
        m_deckKindBox->addItem(QString::number(group));
    m_deckKindBox->setCurrentText(QString::number(printGroup));
    m_positionMeaning->setFocus();
}

// Returns -1 and leaves every out-parameter untouched when cancelled, and 0 after acceptance.
int PositionDescriptionDialog::EditPositionDescription(int index, bool turned, bool major,
                                                       int deckKind, int descCount, int &angle,
                                                       int &printGroup, int pgCount,
                                                       QString &posText,
                                                       vtx::PositionMeanings &descs, bool minor)
{
    BeginEdit(index, turned, major, deckKind, descCount, angle, printGroup, pgCount, posText, descs,
              minor);
    if (exec() != QDialog::Accepted)
        return -1;
    descs = m_descs;
    // Slots beyond a positive descCount are dropped: with descCount 78 the extras at slots 78 and
    // 79 go. With 0 the whole copy is returned.
    if (descs.size() > descCount && descCount > 0)
        descs.resize(descCount);
    posText = FromMemoText(m_positionMeaning->toPlainText());
    // done set m_printGroup and m_angle just before it accepted.
    printGroup = m_printGroup;
    angle = m_angle;
    return 0;
}

// Reached from accept and reject alike; only acceptance is checked.
void PositionDescriptionDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        int angle = 0;
        bool groupOk = false;
        const int group = m_deckKindBox->currentText().toInt(&groupOk);
        // A field that holds no number keeps the dialog open, so no edit is lost.
        if (!ParseAngle(m_angleBox->currentText(), angle)) {
            vtx::ShowError(
                QStringLiteral("\"%1\" не является числом.").arg(m_angleBox->currentText()));
            m_angleBox->setFocus();
            return;
        }
        if (!groupOk) {
            vtx::ShowError(
                QStringLiteral("\"%1\" не является числом.").arg(m_deckKindBox->currentText()));
            return;
        }
        // The memos are stored only once both fields are valid, just before the dialog closes.
        StoreMemos();
        m_angle = angle;
        m_printGroup = group;
    }
    QDialog::done(result);
}

void PositionDescriptionDialog::SaveExecute()
{
    // Saves every slot of m_descs, extras included, after SelectFirstNode has copied the memos in.
    // The dialog starts with no file name.
    SelectFirstNode();
    const QString path = CurrentFileDialogs().Save(this, QString(), QString::fromUtf8(kVxcFilter),
                                                   QStringLiteral("vxc"));
    if (path.isEmpty())
        return;
    vtx::SaveDescFile(path, m_descs);
}

void PositionDescriptionDialog::LoadExecute()
{
    SelectFirstNode();
    const QString path = CurrentFileDialogs().Open(this, QString(), QString::fromUtf8(kVxcFilter));
    if (path.isEmpty())
        return;
    vtx::PositionMeanings loaded = vtx::LoadDescFile(path);
    // The loaded slots are padded with blank entries, or cut, to the size m_descs already had,
    // which is at least kDescCount, so every tree slot exists. The card on show is then reloaded
    // from the new data.
    loaded.resize(qMax<qsizetype>(m_descs.size(), vtx::kDescCount));
    m_descs = loaded;
    ShowNode(m_cardTree->currentItem());
    RefreshIcons();
}

void PositionDescriptionDialog::FormatExecute()
{
    SelectFirstNode();
    // The position text goes through FromMemoText and back, so FormatText sees CR LF line ends
    // like the card texts.
    m_positionMeaning->setPlainText(
        ToMemoText(vtx::FormatText(FromMemoText(m_positionMeaning->toPlainText()))));
    // All slots are formatted, not only the one shown. ShowNode then reloads the memos from the
    // formatted data, which is why SelectFirstNode must store them first.
    for (vtx::CardMeaning &desc : m_descs) {
        desc.Normal = vtx::FormatText(desc.Normal);
        if (m_turned)
            desc.Turned = vtx::FormatText(desc.Turned);
    }
    ShowNode(m_cardTree->currentItem());
    RefreshIcons();
}

} // namespace vxeditor
