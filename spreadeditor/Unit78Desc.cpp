/*
 * Edits one position's description together with a normal and a turned text for each of 80 card
 * slots: 22 major arcana, 56 minor arcana and two extras. EditPositionDescription copies the
 * caller's texts into m_descs, runs the dialog modally, and on OK hands back the texts, angle and
 * print group. Tree items carry their slot under kSlotRole, and group headings carry -1. The two
 * memos show the slot in m_current, and StoreMemos writes them back before the selection moves and
 * before save, load or format. done checks the angle and print group before the dialog may close.
 */
#include "Unit78Desc.h"

#include "DescriptionFile.h"
#include "EditorUi.h"
#include "FormatText.h"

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
// Tree items hold their description slot under this role, and headings hold -1.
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

// Complete items get a green disc with a white tick and the others an empty grey ring, both drawn
// on a transparent 16 by 16 image.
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
    button->setAutoDefault(false);
    return button;
}

} // namespace

TForm78Desc::TForm78Desc(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form78Desc"));
    setWindowTitle(QStringLiteral("Редактор описаний"));
    resize(1000, 680);

    cxLabel2 = new QLabel(this);
    cxLabel2->setObjectName(QStringLiteral("cxLabel2"));
    QFont bold = cxLabel2->font();
    bold.setBold(true);
    cxLabel2->setFont(bold);
    cxMemoPD = NewMemo(this, "cxMemoPD");
    cxComboBox1 = new QComboBox(this);
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    cxComboBox2 = new QComboBox(this);
    cxComboBox2->setObjectName(QStringLiteral("cxComboBox2"));
    // The angle list is editable, and any typed text is checked by ParseAngle when OK is pressed.
    cxComboBox2->setEditable(true);
    cxComboBox2->addItems(
        {QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")});

    cxTreeView1 = new QTreeWidget(this);
    cxTreeView1->setObjectName(QStringLiteral("cxTreeView1"));
    cxTreeView1->setHeaderHidden(true);
    cxTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxTreeView1->setMinimumWidth(260);
    BuildTree();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    labelNormal = new QLabel(QStringLiteral("Описание карты в прямом положении"), Panel1);
    cxMemo1 = NewMemo(Panel1, "cxMemo1");
    labelTurned = new QLabel(QStringLiteral("Описание карты в перевёрнутом положении"), Panel1);
    cxMemo2 = NewMemo(Panel1, "cxMemo2");
    // The tree keeps its place whether card texts are shown or not, so a click on a card
    // lands where it was aimed.
    QSizePolicy panelPolicy = Panel1->sizePolicy();
    panelPolicy.setRetainSizeWhenHidden(true);
    Panel1->setSizePolicy(panelPolicy);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(labelNormal);
    panelLayout->addWidget(cxMemo1, 1);
    panelLayout->addWidget(labelTurned);
    panelLayout->addWidget(cxMemo2, 1);

    auto *position = new QGridLayout;
    position->addWidget(cxLabel2, 0, 0, 1, 4);
    position->addWidget(cxMemoPD, 1, 0, 1, 4);
    position->addWidget(new QLabel(QStringLiteral("Группа для печати"), this), 2, 0);
    position->addWidget(cxComboBox1, 2, 1);
    position->addWidget(new QLabel(QStringLiteral("Угол наклона"), this), 2, 2);
    position->addWidget(cxComboBox2, 2, 3);
    position->setColumnStretch(1, 1);
    position->setColumnStretch(3, 1);

    auto *cards = new QHBoxLayout;
    cards->addWidget(cxTreeView1);
    cards->addWidget(Panel1, 1);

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
    cxMemoPD->setMinimumHeight(110);

    // StoreMemos runs before ShowNode, while m_current still names the card being left. Its edits
    // therefore go to that card and not to the newly selected one.
    connect(cxTreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) {
                StoreMemos();
                ShowNode(current);
                RefreshIcons();
            });
    // A click on the current item does not change it. This handler also stores the memos and
    // refreshes the icons so they show the edits just made.
    connect(cxTreeView1, &QTreeWidget::itemClicked, this, [this] {
        StoreMemos();
        RefreshIcons();
    });
    connect(load, &QPushButton::clicked, this, [this] { Guarded([this] { LoadExecute(); }); });
    connect(save, &QPushButton::clicked, this, [this] { Guarded([this] { SaveExecute(); }); });
    connect(format, &QPushButton::clicked, this, [this] { FormatExecute(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm78Desc::BuildTree()
{
    // Slots run 0 to 21 for the major arcana and 22 + suit * 14 + rank for the minor ones, then 78
    // and 79 for the extras. For example, the Queen (rank 12) of Swords (suit 2) is 22 + 28 + 12 =
    // 62.
    auto node = [](QTreeWidgetItem *parent, const QString &text, int slot) {
        auto *item = new QTreeWidgetItem(parent, {text});
        item->setData(0, kSlotRole, slot);
        return item;
    };
    auto *major = new QTreeWidgetItem(cxTreeView1, {QStringLiteral("Старшие арканы")});
    major->setData(0, kSlotRole, -1);
    for (int card = 0; card < 22; ++card)
        node(major, QString::fromUtf8(kMajorNames[card]), card);
    auto *minor = new QTreeWidgetItem(cxTreeView1, {QStringLiteral("Младшие арканы")});
    minor->setData(0, kSlotRole, -1);
    for (int suit = 0; suit < 4; ++suit) {
        QTreeWidgetItem *group = node(minor, QString::fromUtf8(kSuitGroups[suit]), -1);
        for (int rank = 0; rank < 14; ++rank)
            node(group,
                 QString::fromUtf8(kRanks[rank]) + QLatin1Char(' ') +
                     QString::fromUtf8(kSuitOf[suit]),
                 22 + suit * 14 + rank);
    }
    auto *extra = new QTreeWidgetItem(cxTreeView1, {QStringLiteral("Дополнения")});
    extra->setData(0, kSlotRole, -1);
    node(extra, QStringLiteral("79 Аркан"), 78);
    node(extra, QStringLiteral("Бланка"), 79);
}

int TForm78Desc::NodeCount()
{
    // The tree holds 87 items: three headings, 22 major cards, four suit headings with 14 cards
    // each, and two extras.
    return 87;
}

// Maps an item's pre-order index, as Node counts it, to its slot. Indexes 1 to 22 are the major
// cards. Each suit heading at 24 + suit * 15 is followed by its 14 cards, and 85 and 86 are the
// extras. Node 64 lies in Swords, whose first card is 55, and gives 22 + 28 + 9 = 59. Headings
// give -1.
int TForm78Desc::SlotOfNode(int node)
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

QTreeWidgetItem *TForm78Desc::Node(int node) const
{
    // Counts items in the iterator's pre-order, and an index past the last item gives nullptr.
    QTreeWidgetItemIterator it(cxTreeView1);
    for (int n = 0; *it; ++it, ++n)
        if (n == node)
            return *it;
    return nullptr;
}

bool TForm78Desc::ParseAngle(const QString &text, int &angle)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(trimmed, &ok);
    // Either decimal separator is taken, whatever the locale.
    if (!ok) {
        QString dotted = trimmed;
        value = QLocale::c().toDouble(dotted.replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    }
    // Infinite, not-a-number and very large values are refused, which keeps the value within 1e9
    // so it fits an int.
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e9)
        return false;
    // The result is wrapped into 0..359: "-90" gives -90 % 360 = -90 and then 270, and "450" gives
    // 90.
    int result = vtx::Trunc(value) % 360;
    if (result < 0)
        result += 360;
    angle = result;
    return true;
}

void TForm78Desc::StoreMemos()
{
    // With no card shown, m_current is -1 and nothing is stored.
    if (m_current < 0 || m_current >= m_descs.size())
        return;
    vtx::T78Desc &desc = m_descs[m_current];
    // Trailing blanks are cut before the text is kept. The turned text is kept only when turned
    // cards are used, so a hidden memo never overwrites it.
    desc.Normal = vtx::TrimRightBlanks(FromMemoText(cxMemo1->toPlainText()));
    if (m_turned)
        desc.Turned = vtx::TrimRightBlanks(FromMemoText(cxMemo2->toPlainText()));
}

void TForm78Desc::ShowNode(QTreeWidgetItem *item)
{
    const int slot = item ? item->data(0, kSlotRole).toInt() : -1;
    // Headings and a null item hide the card panel and set m_current to -1, so StoreMemos leaves
    // m_descs alone until a card is shown again.
    if (slot < 0 || slot >= m_descs.size()) {
        Panel1->setVisible(false);
        m_current = -1;
        return;
    }
    m_current = slot;
    cxMemo1->setPlainText(ToMemoText(m_descs[slot].Normal));
    cxMemo2->setPlainText(ToMemoText(m_descs[slot].Turned));
    cxMemo1->setVisible(true);
    cxMemo2->setVisible(m_turned);
    labelTurned->setVisible(m_turned);
    Panel1->setVisible(true);
}

bool TForm78Desc::NodeComplete(QTreeWidgetItem *item) const
{
    const int slot = item->data(0, kSlotRole).toInt();
    if (slot < 0) {
        // A heading is complete only when every item below it is, checked recursively.
        for (int k = 0; k < item->childCount(); ++k)
            if (!NodeComplete(item->child(k)))
                return false;
        return true;
    }
    if (slot >= m_descs.size())
        return false;
    const vtx::T78Desc &desc = m_descs[slot];
    // A card needs a non-blank normal text, and also a non-blank turned text when turned cards are
    // used.
    return !vtx::TrimBlanks(desc.Normal).isEmpty() &&
           (!m_turned || !vtx::TrimBlanks(desc.Turned).isEmpty());
}

void TForm78Desc::RefreshIcons()
{
    // Both icons are drawn once, on the first call, and reused afterwards.
    static const QIcon complete = StateIcon(true);
    static const QIcon incomplete = StateIcon(false);
    for (QTreeWidgetItemIterator it(cxTreeView1); *it; ++it)
        (*it)->setIcon(0, NodeComplete(*it) ? complete : incomplete);
}

void TForm78Desc::SelectFirstNode()
{
    // Selecting the first heading flushes the memos through the currentItemChanged handler and
    // hides the card panel. When it is already current no signal fires, so the memos are stored
    // directly. Either way no shown card is left to overwrite texts that load or format replace.
    QTreeWidgetItem *first = cxTreeView1->topLevelItem(0);
    if (cxTreeView1->currentItem() == first)
        StoreMemos();
    else
        cxTreeView1->setCurrentItem(first);
}

void TForm78Desc::BeginEdit(int index, bool turned, bool major, int deckKind, int descCount,
                            int angle, int printGroup, int pgCount, const QString &posText,
                            const vtx::TPos78Desc &descs, bool minor)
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
    // m_current is set to -1 before the selection is reset, so memo text left from an earlier edit
    // is never stored into the new texts.
    m_current = -1;

    // Signals are blocked while the first item is selected, and ShowNode and RefreshIcons are then
    // called directly. Setup therefore runs once whether or not the current item changed.
    cxTreeView1->blockSignals(true);
    cxTreeView1->setCurrentItem(cxTreeView1->topLevelItem(0));
    cxTreeView1->blockSignals(false);
    ShowNode(cxTreeView1->currentItem());
    RefreshIcons();
    cxLabel2->setText(QStringLiteral("Описание позиции № ") + QString::number(index));
    cxMemoPD->setPlainText(ToMemoText(posText));
    cxComboBox2->setCurrentText(QString::number(angle));
    cxComboBox1->clear();
    // Groups run from 1 to pgCount, and there is at least one. On this non-editable list
    // setCurrentText selects only a matching group, so a printGroup outside the list leaves group
    // 1 selected.
    for (int group = 1; group <= qMax(pgCount, 1); ++group)
        cxComboBox1->addItem(QString::number(group));
    cxComboBox1->setCurrentText(QString::number(printGroup));
    cxMemoPD->setFocus();
}

int TForm78Desc::EditPositionDescription(int index, bool turned, bool major, int deckKind,
                                         int descCount, int &angle, int &printGroup, int pgCount,
                                         QString &posText, vtx::TPos78Desc &descs, bool minor)
{
    BeginEdit(index, turned, major, deckKind, descCount, angle, printGroup, pgCount, posText, descs,
              minor);
    // On cancel -1 is returned and none of the reference arguments change.
    if (exec() != QDialog::Accepted)
        return -1;
    descs = m_descs;
    // A positive descCount trims the texts handed back: a descCount of 78 drops the two extra
    // slots 78 and 79.
    if (descs.size() > descCount && descCount > 0)
        descs.resize(descCount);
    posText = FromMemoText(cxMemoPD->toPlainText());
    // m_printGroup and m_angle were set by done once OK passed its checks.
    printGroup = m_printGroup;
    angle = m_angle;
    return 0;
}

void TForm78Desc::done(int result)
{
    if (result == QDialog::Accepted) {
        int angle = 0;
        bool groupOk = false;
        const int group = cxComboBox1->currentText().toInt(&groupOk);
        // A field that holds no number keeps the dialog open, so no edit is lost.
        if (!ParseAngle(cxComboBox2->currentText(), angle)) {
            vtx::ShowError(
                QStringLiteral("\"%1\" не является числом.").arg(cxComboBox2->currentText()));
            cxComboBox2->setFocus();
            return;
        }
        if (!groupOk) {
            vtx::ShowError(
                QStringLiteral("\"%1\" не является числом.").arg(cxComboBox1->currentText()));
            return;
        }
        // The shown card's edits are stored only after both numbers pass, just before the dialog
        // closes.
        StoreMemos();
        m_angle = angle;
        m_printGroup = group;
    }
    // A reject skips the checks and closes. Its edits stay in m_descs, but EditPositionDescription
    // does not hand them back.
    QDialog::done(result);
}

void TForm78Desc::SaveExecute()
{
    // The memos are flushed first, so the file holds the card being edited as it now stands.
    SelectFirstNode();
    const QString path =
        FileDialogs().Save(this, QString(), QString::fromUtf8(kVxcFilter), QStringLiteral("vxc"));
    if (path.isEmpty())
        return;
    // Every slot is written, the extras included, whatever descCount the position has.
    vtx::SaveDescFile(path, m_descs);
}

void TForm78Desc::LoadExecute()
{
    SelectFirstNode();
    const QString path = FileDialogs().Open(this, QString(), QString::fromUtf8(kVxcFilter));
    if (path.isEmpty())
        return;
    vtx::TPos78Desc loaded = vtx::LoadDescFile(path);
    // The loaded texts are sized to exactly the larger of the current count and kDescCount.
    // Shorter files are padded with empty texts, and longer ones are cut.
    loaded.resize(qMax<qsizetype>(m_descs.size(), vtx::kDescCount));
    m_descs = loaded;
    RefreshIcons();
}

void TForm78Desc::FormatExecute()
{
    SelectFirstNode();
    // The position text uses FormatText's default variant, unlike the spread description, which
    // uses the SpreadInfo variant.
    cxMemoPD->setPlainText(ToMemoText(vtx::FormatText(FromMemoText(cxMemoPD->toPlainText()))));
    // Every slot is formatted, not only the one shown. Turned texts are left alone when turned
    // cards are not used.
    for (vtx::T78Desc &desc : m_descs) {
        desc.Normal = vtx::FormatText(desc.Normal);
        if (m_turned)
            desc.Turned = vtx::FormatText(desc.Turned);
    }
    RefreshIcons();
}

} // namespace vxeditor
