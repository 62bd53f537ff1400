/*
 * Implements the "Расклады" spread chooser and two small folder dialogs. Registry rows go into
 * m_rows and are shown as a two-level tree of folders and spreads, whose items carry a row index
 * and a folder ID in data roles. Each change of the current item loads that row's spread into
 * m_spread, shows its sketch and description and enables "Выбрать". The folder and attach commands
 * change the registry and then rebuild the tree through Locate, because a rebuild renumbers
 * m_rows. ChooseSpread runs Prepare to pick the start row, then exec, and returns m_path from the
 * last successful load.
 */
#include "SpreadChooserDialog.h"

#include "ArchiveWindow.h"
#include "DeckRegistry.h"
#include "DialogUtil.h"
#include "RtfReader.h"
#include "ScreenFit.h"
#include "Spread.h"
#include "SpreadRegistry.h"
#include "SqlSupport.h"
#include "WindowGuard.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fixed size of the sketch label; RowChanged renders the sketch at the label's size.
constexpr int kSketchWidth = 300;
constexpr int kSketchHeight = 300;
constexpr int kRowRole = Qt::UserRole;       // index in the rows; −1 on a folder
constexpr int kGroupRole = Qt::UserRole + 1; // the folder's ID

// The registry's folders for new and favourite spreads; the rename and delete commands refuse
// them.
bool IsServiceFolder(int groupId)
{
    return groupId == SpreadRegistry::kGroupNew || groupId == SpreadRegistry::kGroupFavourite;
}

// One ОК/Отмена box wired to the dialog's accept and reject; the ampersands give Alt mnemonics.
QDialogButtonBox *OkCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("&ОК"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOk"));
    ok->setDefault(true);
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("О&тмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// ---- FolderNameDialog ----------------------------------------------------------------------

FolderNameDialog::FolderNameDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormFolderName"));
    setWindowTitle(QStringLiteral("Папки"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditFolderName"));
    // Names longer than 100 characters cannot be typed in.
    m_name->setMaxLength(100);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Название папки"), this));
    layout->addWidget(m_name);
    layout->addWidget(OkCancel(this));
    // Width 320, height as much as the layout needs.
    resize(320, sizeHint().height());
    vtx::FitToAvailableScreen(this);
}

// ---- ChooseFolderDialog --------------------------------------------------------------------

ChooseFolderDialog::ChooseFolderDialog(SpreadRegistry &spreads, QWidget *parent)
    : QDialog(parent)
    , m_spreads(spreads)
{
    setObjectName(QStringLiteral("FormChooseFolder"));
    setWindowTitle(QStringLiteral("Папки"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("GridFolders"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Папка")});
    m_list->header()->setSectionsClickable(false);
    // A double-click accepts with the clicked folder as the current one.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(OkCancel(this));
    resize(300, 360);
    vtx::FitToAvailableScreen(this);
}

void ChooseFolderDialog::Prepare(int groupId)
{
    m_list->clear();
    std::vector<std::pair<QString, int>> groups = m_spreads.ReadGroups();
    // Case-insensitive order by name. stable_sort keeps folders whose names differ only in case in
    // the order ReadGroups gave them.
    std::stable_sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto &[name, id] : groups) {
        auto *item = new QTreeWidgetItem(m_list, {name});
        item->setData(0, kGroupRole, id);
    }
    SetCurrentGroupId(groupId);
}

int ChooseFolderDialog::CurrentGroupId() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    // −1 when the list is empty or nothing is current; ChooseFolder treats that as no choice.
    return item ? item->data(0, kGroupRole).toInt() : -1;
}

void ChooseFolderDialog::SetCurrentGroupId(int id)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->data(0, kGroupRole).toInt() == id) {
            m_list->setCurrentItem(m_list->topLevelItem(i));
            return;
        }
    }
    // An ID missing from the list falls back to the first folder; an empty list leaves none
    // current.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

// ---- SpreadChooserDialog --------------------------------------------------------------------

std::function<bool(QWidget *, QString &)> SpreadChooserDialog::AskFolderName = [](QWidget *parent,
                                                                                  QString &name) {
    // The default answer: the edit starts with the name passed in, which is replaced only on ОК.
    FolderNameDialog dialog(parent);
    dialog.NameEdit()->setText(name);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.NameEdit()->text();
    return true;
};

std::function<bool(ChooseFolderDialog &, int &)> SpreadChooserDialog::ChooseFolder =
    [](ChooseFolderDialog &dialog, int &groupId) {
        // Prepare refills the list on each call, so folders created since the last use appear,
        // with the passed folder preselected.
        dialog.Prepare(groupId);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        groupId = dialog.CurrentGroupId();
        return groupId != -1;
    };

std::function<int(ArchiveWindow &)> SpreadChooserDialog::OpenZipWindow = [](ArchiveWindow &window) {
    // Passes back the count AttachArchives returns; ActionAttachSpreadExecute ignores it and
    // refreshes in any case.
    return window.AttachArchives(AttachMode::Spreads);
};

SpreadChooserDialog::SpreadChooserDialog(SpreadRegistry &spreads, DeckRegistry &decks,
                                         const QString &programFolder, QWidget *parent)
    : QDialog(parent)
    , m_spreads(spreads)
    , m_decks(decks)
    , m_programFolder(programFolder)
    , m_spread(std::make_unique<vtx::Spread>())
{
    setObjectName(QStringLiteral("FormFindRasklads"));
    setWindowTitle(QStringLiteral("Расклады"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("GridSpreads"));
    m_tree->setHeaderLabels({QStringLiteral("Доступные расклады")});
    m_tree->header()->setSectionsClickable(false);
    m_tree->setSortingEnabled(false);
    m_tree->setMinimumWidth(240);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Every change of the current item reloads the spread through RowChanged, run inside
    // GuardedCommand.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this] { GuardedCommand([this] { RowChanged(); }); });
    // Only a row whose spread loaded enables Выбрать, so a double-click on a folder or an
    // unreadable spread does nothing.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ChooseEnabled())
            ChooseExecute();
    });

    // Each QAction is shared by the toolbar and the context menu, so both run the same command.
    QAction *attach =
        NewAction("ActionAttachSpread", QStringLiteral("Подключить расклад"),
                  QStringLiteral("list-add"), &SpreadChooserDialog::ActionAttachSpreadExecute);
    QAction *move =
        NewAction("ActionMoveToFolder", QStringLiteral("Переместить в другую папку"),
                  QStringLiteral("go-jump"), &SpreadChooserDialog::ActionMoveToFolderExecute);
    QAction *create =
        NewAction("ActionCreateFolder", QStringLiteral("Создать папку"),
                  QStringLiteral("folder-new"), &SpreadChooserDialog::ActionCreateFolderExecute);
    QAction *rename =
        NewAction("ActionRenameFolder", QStringLiteral("Переименовать папку"),
                  QStringLiteral("edit-rename"), &SpreadChooserDialog::ActionRenameFolderExecute);
    QAction *remove =
        NewAction("ActionDeleteFolder", QStringLiteral("Удалить папку"),
                  QStringLiteral("edit-delete"), &SpreadChooserDialog::ActionDeleteFolderExecute);
    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("ToolBarSpreads"));
    toolbar->addAction(attach);
    toolbar->addSeparator();
    toolbar->addAction(move);
    toolbar->addSeparator();
    toolbar->addAction(create);
    toolbar->addAction(rename);
    toolbar->addAction(remove);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupSpreads"));
    menu->addAction(move);
    menu->addAction(rename);
    menu->addSeparator();
    menu->addAction(create);
    menu->addAction(remove);
    menu->addSeparator();
    menu->addAction(attach);
    // The position arrives in the tree viewport's coordinates, so it is mapped through the
    // viewport.
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &at) { menu->popup(m_tree->viewport()->mapToGlobal(at)); });

    m_sketchView = new QLabel(this);
    m_sketchView->setObjectName(QStringLiteral("ImageSketch"));
    m_sketchView->setFixedSize(kSketchWidth, kSketchHeight);
    m_description = new QTextEdit(this);
    m_description->setObjectName(QStringLiteral("RichDescription"));
    m_description->setReadOnly(true);

    m_choose = new QPushButton(QStringLiteral("Выбрать"), this);
    m_choose->setObjectName(QStringLiteral("ButtonChoose"));
    m_choose->setDefault(true);
    // Stays disabled until RowChanged loads a spread.
    m_choose->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Keeps Enter on Выбрать only.
    m_cancel->setAutoDefault(false);
    connect(m_choose, &QPushButton::clicked, this, [this] { ChooseExecute(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *left = new QVBoxLayout;
    left->addWidget(toolbar);
    left->addWidget(m_tree, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(m_sketchView);
    right->addWidget(m_description, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_choose);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(720, 560);
    vtx::FitToAvailableScreen(this);
}

SpreadChooserDialog::~SpreadChooserDialog() = default;

// The action runs the member function through GuardedCommand. QIcon::fromTheme yields a null icon
// when the theme lacks the name, which leaves only the text.
QAction *SpreadChooserDialog::NewAction(const char *name, const QString &text, const QString &icon,
                                        void (SpreadChooserDialog::*execute)())
{
    auto *action = new QAction(QIcon::fromTheme(icon), text, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(text);
    connect(action, &QAction::triggered, this,
            [this, execute] { GuardedCommand([this, execute] { (this->*execute)(); }); });
    return action;
}

ArchiveWindow &SpreadChooserDialog::ZipWindow()
{
    // Created on the first attach as a child of the dialog, reused afterwards and destroyed with
    // it.
    if (!m_zip)
        m_zip = new ArchiveWindow(m_decks, m_programFolder, this);
    return *m_zip;
}

void SpreadChooserDialog::Reopen()
{
    // Replaces m_rows, so any index taken before this, in tree items or locals, is stale
    // afterwards.
    m_rows = m_spreads.ReadSpreadList();

    // Folders in ascending order of name, spreads by name within a folder.
    std::vector<int> order(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Sorting indices rather than rows keeps each item's kRowRole pointing into m_rows in
    // statement order. The group ID after the name keeps two folders of the same name apart: rows
    // (Б,2,x), (а,1,y), (Б,2,a) show as folder а with y, then folder Б with a, x.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const Row &x = m_rows[size_t(a)];
        const Row &y = m_rows[size_t(b)];
        if (const int c = x.groupName.compare(y.groupName, Qt::CaseInsensitive); c != 0)
            return c < 0;
        if (x.groupId != y.groupId)
            return x.groupId < y.groupId;
        return x.name.compare(y.name, Qt::CaseInsensitive) < 0;
    });
    // Signals stay blocked while the tree is cleared and refilled, so RowChanged does not run for
    // each interim current item; callers follow with SetCurrentRow.
    const QSignalBlocker blocker(m_tree);
    m_tree->clear();
    QTreeWidgetItem *folder = nullptr;
    for (const int index : order) {
        const Row &row = m_rows[size_t(index)];
        // A new folder item starts whenever the group ID differs from the previous row's. This
        // works because the sort keeps each group's rows together.
        if (!folder || folder->data(0, kGroupRole).toInt() != row.groupId) {
            folder = new QTreeWidgetItem(m_tree, {row.groupName});
            folder->setData(0, kRowRole, -1);
            folder->setData(0, kGroupRole, row.groupId);
            QFont bold = folder->font(0);
            bold.setBold(true);
            folder->setFont(0, bold);
            folder->setExpanded(true);
        }
        // Every row gets a child, including a folder's row with ID 0.
        auto *item = new QTreeWidgetItem(folder, {row.name});
        item->setData(0, kRowRole, index);
        item->setData(0, kGroupRole, row.groupId);
    }
    m_tree->expandAll();
}

QStringList SpreadChooserDialog::ShownTree() const
{
    QStringList lines;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *folder = m_tree->topLevelItem(i);
        QStringList names;
        for (int c = 0; c < folder->childCount(); ++c)
            names << folder->child(c)->text(0);
        lines << folder->text(0) + ": " + names.join(", ");
    }
    return lines;
}

int SpreadChooserDialog::CurrentRow() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->data(0, kRowRole).toInt() : -1;
}

void SpreadChooserDialog::SetCurrentRow(int row)
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *folder = m_tree->topLevelItem(i);
        for (int c = 0; c < folder->childCount(); ++c) {
            if (folder->child(c)->data(0, kRowRole).toInt() == row) {
                m_tree->setCurrentItem(folder->child(c));
                m_tree->scrollToItem(folder->child(c));
                // Called directly as well as through currentItemChanged, because setCurrentItem
                // emits nothing when the item is already current.
                RowChanged();
                return;
            }
        }
    }
    // A row of −1, a folder, or an index not in the tree leaves nothing current; RowChanged then
    // disables Выбрать and hides the sketch and description.
    m_tree->setCurrentItem(nullptr);
    RowChanged();
}

void SpreadChooserDialog::Locate(const std::function<bool(const Row &)> &match)
{
    // Matching runs over m_rows in statement order, so the first match need not be the first one
    // shown.
    Reopen();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (match(m_rows[i])) {
            SetCurrentRow(int(i));
            return;
        }
    }
    SetCurrentRow(FirstSpreadRow());
}

int SpreadChooserDialog::FirstSpreadRow() const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *folder = m_tree->topLevelItem(i);
        for (int c = 0; c < folder->childCount(); ++c) {
            const int row = folder->child(c)->data(0, kRowRole).toInt();
            // The first row in display order that holds a spread, that is, a non-zero ID.
            if (row >= 0 && m_rows[size_t(row)].id != 0)
                return row;
        }
    }
    // With no spread at all this is row 0, a folder's empty row, which leaves Выбрать disabled; it
    // is −1 when the registry returned no rows.
    return m_rows.empty() ? -1 : 0;
}

int SpreadChooserDialog::CurrentGroupId() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->data(0, kGroupRole).toInt() : -1;
}

QString SpreadChooserDialog::CurrentGroupName() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return {};
    // For a spread item the folder name is its parent's text.
    return item->parent() ? item->parent()->text(0) : item->text(0);
}

bool SpreadChooserDialog::ChooseEnabled() const
{
    return m_choose->isEnabled();
}

QString SpreadChooserDialog::DescriptionText() const
{
    return m_description->toPlainText();
}

bool SpreadChooserDialog::SketchVisible() const
{
    return !m_sketchView->isHidden();
}

void SpreadChooserDialog::RowChanged()
{
    const int row = CurrentRow();
    QString path;
    // Only an index into m_rows with a non-zero ID has a file; folders and empty rows get no path.
    if (row >= 0 && row < int(m_rows.size()) && m_rows[size_t(row)].id != 0)
        path = m_spreads.PathOfEntry(m_rows[size_t(row)].fileName);
    bool loaded = false;
    // A missing file disables Выбрать without a message; a file that fails to load also shows the
    // VtxError text.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        try {
            m_spread->LoadFromFile(path);
            loaded = true;
        } catch (const vtx::VtxError &e) {
            vtx::ShowError(e.Text());
        }
    }
    if (!loaded) {
        m_choose->setEnabled(false);
        m_sketchView->hide();
        m_description->hide();
        return;
    }
    m_spread->RenderSketch(m_sketch, QSize(30, 40), m_sketchView->size());
    m_sketchView->setPixmap(QPixmap::fromImage(m_sketch));
    vxdlg::ShowDescription(m_description, m_spread->GetDescriptionRtf());
    // m_path changes only on a successful load, so ChooseSpread returns the spread whose sketch
    // was last shown.
    m_path = path;
    m_choose->setEnabled(true);
    m_sketchView->show();
    m_description->show();
}

void SpreadChooserDialog::Prepare(const QString &path)
{
    m_spreads.EnsureRegistry();
    // A path outside the registry gives an empty name.
    QString name = m_spreads.RelativeName(path).value_or(QString());
    // An exchange file is never registered: the chooser starts on the spread its reading
    // was made on.
    if (m_spreads.FindSpreadId(name) == -1)
        name = ExchangeSpreadName(path);
    // Falls back to the first shown spread when no registered row has this file name.
    Locate([&](const Row &row) { return row.id != 0 && row.fileName == name; });
}

QString SpreadChooserDialog::ExchangeSpreadName(const QString &path)
{
    // Only files in the spread chunk format can carry an exported spread name. Any other format, a
    // load error or an export count of 0 or less yields empty.
    if (vtx::Spread::DetectFormat(path) != vtx::kChunkSpread)
        return {};
    vtx::Spread exchange;
    try {
        exchange.LoadFromFile(path);
    } catch (const vtx::VtxError &) {
        return {};
    }
    if (exchange.ExportCount <= 0)
        return {};
    // Prepare compares file names exactly, so the name is converted to backslashes and upper case
    // first: "a/b.x" becomes "A\B.X".
    return QString(exchange.ExportSpreadFile)
        .replace(QLatin1Char('/'), QLatin1Char('\\'))
        .toUpper();
}

bool SpreadChooserDialog::ChooseSpread(QString &path)
{
    Prepare(path);
    // On cancel the caller's path is left untouched.
    if (exec() != QDialog::Accepted)
        return false;
    path = m_path;
    return true;
}

void SpreadChooserDialog::ChooseExecute()
{
    // Both the double-click path and the button path pass through here; the dialog accepts only
    // while a loaded spread is current.
    if (ChooseEnabled())
        accept();
}

void SpreadChooserDialog::ActionAttachSpreadExecute()
{
    // The IDs present before attaching, used afterwards to tell the newly attached spreads apart.
    std::vector<int> known;
    for (const Row &row : m_rows)
        known.push_back(row.id);
    OpenZipWindow(ZipWindow());
    m_spreads.RefreshRegistry(true, true);
    Reopen();
    // The spread just attached becomes current; without one, the last row that holds a
    // spread (a folder's empty row offers nothing to choose).
    int current = -1;
    // Among new non-zero IDs the highest wins. With known IDs {3, 5} and rows with IDs 3, 5, 0, 7,
    // 9, the row with 9 becomes current.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        const int id = m_rows[size_t(i)].id;
        if (id != 0 && std::find(known.begin(), known.end(), id) == known.end() &&
            (current < 0 || id > m_rows[size_t(current)].id))
            current = i;
    }
    // With no new spread, the last row with a non-zero ID is chosen.
    for (int i = int(m_rows.size()) - 1; i >= 0 && current < 0; --i) {
        if (m_rows[size_t(i)].id != 0)
            current = i;
    }
    // Only when no row holds a spread is the last row used, or −1 for an empty list, which clears
    // the current item.
    SetCurrentRow(current >= 0 ? current : int(m_rows.size()) - 1);
}

void SpreadChooserDialog::ActionCreateFolderExecute()
{
    QString name;
    if (!AskFolderName(this, name))
        return;
    // The new folder's first row becomes current; if the list holds no row for it, the first shown
    // spread does.
    const int id = m_spreads.AddGroup(name);
    Locate([id](const Row &row) { return row.groupId == id; });
}

void SpreadChooserDialog::ActionRenameFolderExecute()
{
    // A spread item also carries its folder's ID, so the command acts on the folder of the current
    // spread as well.
    const int group = CurrentGroupId();
    if (group == -1)
        return;
    if (IsServiceFolder(group)) {
        vtx::ShowError(QStringLiteral("Папка является служебной. Переименование невозможно."));
        return;
    }
    QString name = CurrentGroupName();
    if (!AskFolderName(this, name))
        return;
    // The spread ID is taken before renaming because Locate reopens the list and row indices can
    // shift. The same spread is selected again, or the folder's first row when a folder or an
    // empty row was current.
    const int row = CurrentRow();
    const int spreadId = row >= 0 ? m_rows[size_t(row)].id : 0;
    m_spreads.RenameGroup(group, name);
    Locate([&](const Row &r) { return spreadId != 0 ? r.id == spreadId : r.groupId == group; });
}

void SpreadChooserDialog::ActionDeleteFolderExecute()
{
    const int group = CurrentGroupId();
    if (group == -1)
        return;
    if (IsServiceFolder(group)) {
        vtx::ShowError(QStringLiteral("Папка является служебной. Удаление невозможно."));
        return;
    }
    // The confirmation comes before the emptiness check, so a non-empty folder is refused only
    // after Yes.
    if (vtx::AskYesNo(QStringLiteral("Удаление папки"),
                      QStringLiteral("Папка будет удалена. Продолжить?")) != vtx::Answer::Yes)
        return;
    if (!m_spreads.GroupIsEmpty(group)) {
        vtx::ShowError(QStringLiteral("Папка должна быть пустой."));
        return;
    }
    m_spreads.DeleteGroup(group);
    // Nothing matches, so the first shown spread becomes current.
    Locate([](const Row &) { return false; });
}

void SpreadChooserDialog::ActionMoveToFolderExecute()
{
    const int row = CurrentRow();
    // Only a spread row can be moved; folders and empty rows (ID 0) do nothing.
    if (row < 0 || m_rows[size_t(row)].id == 0)
        return;
    const int from = m_rows[size_t(row)].groupId;
    // Starts at the current folder so the chooser preselects it.
    int to = from;
    // Created once as a child and reused; ChooseFolder refills it on each call.
    if (!m_folders)
        m_folders = new ChooseFolderDialog(m_spreads, this);
    if (!ChooseFolder(*m_folders, to))
        return;
    m_spreads.MoveSpreadToGroup(m_rows[size_t(row)].id, to);
    // Keeps the list on the folder the spread left, at its first row, or on the first shown spread
    // when none of that folder's rows remains.
    Locate([from](const Row &r) { return r.groupId == from; });
}
