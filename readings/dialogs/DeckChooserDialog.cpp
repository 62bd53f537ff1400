/*
 * Lists the decks in the deck registry in a one-column grid and shows a preview picture and
 * description for the current deck, so the user can pick a deck together with its background and
 * reversal flag. ChooseDeck calls Prepare, which sets up the registry query, builds the previews
 * and locates the incoming deck, then runs the dialog modally. RowChanged keeps m_deckPath, the
 * preview pane and the "Выбрать" button in step with the current row. m_previews holds one entry
 * per query row, and each toolbar action patches it to stay aligned after changing the registry.
 * Every command runs through GuardedCommand.
 */
#include "DeckChooserDialog.h"

#include "ArchiveWindow.h"
#include "DeckContainer.h"
#include "DeckParametersDialog.h"
#include "DeckRegistry.h"
#include "DeckRemoval.h"
#include "DescriptionFile.h"
#include "DialogUtil.h"
#include "JpegCodec.h"
#include "PictureHelpers.h"
#include "QueryModel.h"
#include "RtfReader.h"
#include "RtfText.h"
#include "ScreenFit.h"
#include "SqlSupport.h"
#include "WindowGuard.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Fixed size of the preview label; backgrounds are stretched to it and covers larger than it are
// fitted into it.
constexpr int kPreviewWidth = 300;
constexpr int kPreviewHeight = 400;

// Reads the whole file and tries the JPEG decoder first, then Qt's own format detection on the
// same bytes. A read or decode failure gives a null image, and a decoded picture is converted to
// RGB32 to match the preview canvases.
QImage LoadPicture(const QString &path)
{
    QByteArray bytes;
    if (!vtx::ReadWholeFile(path, bytes))
        return {};
    QImage picture = vtx::DecodeJpeg(bytes);
    if (picture.isNull())
        picture.loadFromData(bytes);
    return picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

// Centred as the chooser always drew it; a picture larger than the area is fitted first.
void DrawCentred(QImage &target, QImage picture)
{
    if (picture.isNull())
        return;
    if (picture.width() > target.width() || picture.height() > target.height())
        vtx::FitPicture(picture, target.width(), target.height());
    // With a 300×400 area and a 200×300 cover, the free width 100 and the free height 100−2=98 are
    // each passed to Div with 2, so the cover sits slightly above the vertical centre.
    const int left = vtx::Div(target.width() - picture.width(), 2);
    const int top = vtx::Div(target.height() - picture.height() - 2, 2);
    QPainter painter(&target);
    painter.drawImage(left, top, picture);
}

} // namespace

// Static, replaceable hooks that ActionAttachDeckExecute and ActionEditDeckExecute call instead of
// the windows directly. The count returned by AttachArchives is ignored by its caller.
std::function<int(ArchiveWindow &)> DeckChooserDialog::OpenZipWindow = [](ArchiveWindow &window) {
    return window.AttachArchives(AttachMode::Decks);
};

// Must return true only when the deck was edited and dirName was filled, because the caller then
// rereads the deck's info by that folder name.
std::function<bool(DeckParametersDialog &, int, QString &)> DeckChooserDialog::OpenEditDeck =
    [](DeckParametersDialog &dialog, int id, QString &dirName) {
        return dialog.EditDeckParams(id, dirName);
    };

DeckChooserDialog::DeckChooserDialog(DeckRegistry &decks, const QString &programFolder,
                                     QWidget *parent)
    : QDialog(parent)
    , m_decks(decks)
    , m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("FormFindCards"));
    setWindowTitle(QStringLiteral("Доступные колоды"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_model = new QueryModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GridDecks"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSortingEnabled(false);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_grid->setMinimumWidth(220);
    // Both the current-row signal and the double-click go through GuardedCommand. A double-click
    // accepts only when RowChanged has enabled "Выбрать".
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { GuardedCommand([this] { RowChanged(); }); });
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (ChooseEnabled())
            GuardedCommand([this] { ChooseExecute(); });
    });

    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("ToolBarDecks"));
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar->addAction(NewAction("ActionAttachDeck", QStringLiteral("Подключить колоду"),
                                 QStringLiteral("list-add"),
                                 &DeckChooserDialog::ActionAttachDeckExecute));
    toolbar->addAction(NewAction("ActionEditDeck", QStringLiteral("Редактировать данные о колоде"),
                                 QStringLiteral("document-edit"),
                                 &DeckChooserDialog::ActionEditDeckExecute));
    toolbar->addAction(NewAction("ActionDeleteDeck", QStringLiteral("Удалить колоду"),
                                 QStringLiteral("edit-delete"),
                                 &DeckChooserDialog::ActionDeleteDeckExecute));
    toolbar->addSeparator();
    toolbar->addAction(NewAction("ActionMoveUp", QStringLiteral("Переместить вверх"),
                                 QStringLiteral("go-up"), &DeckChooserDialog::MoveDeckUp));
    toolbar->addAction(NewAction("ActionMoveDown", QStringLiteral("Переместить вниз"),
                                 QStringLiteral("go-down"), &DeckChooserDialog::MoveDeckDown));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    // The label and text edit are created without a parent; addTab below reparents them into the
    // tab widget.
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("ImagePreview"));
    m_picture->setFixedSize(kPreviewWidth, kPreviewHeight);
    m_description = new QTextEdit;
    m_description->setObjectName(QStringLiteral("RichDescription"));
    m_description->setReadOnly(true);
    m_tabs->addTab(m_picture, QStringLiteral("Изображение"));
    m_tabs->addTab(m_description, QStringLiteral("Описание"));

    m_choose = new QPushButton(QStringLiteral("Выбрать"), this);
    m_choose->setObjectName(QStringLiteral("ButtonChoose"));
    m_choose->setDefault(true);
    // Stays disabled until RowChanged finds a current row with a complete preview and an existing
    // source file.
    m_choose->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("ButtonCancel"));
    m_cancel->setAutoDefault(false);
    connect(m_choose, &QPushButton::clicked, this,
            [this] { GuardedCommand([this] { ChooseExecute(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *left = new QVBoxLayout;
    left->addWidget(toolbar);
    left->addWidget(m_grid, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(m_tabs);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_choose);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    vtx::FitToAvailableScreen(this);
}

DeckChooserDialog::~DeckChooserDialog() = default;

// Binds a toolbar action to a member function through a pointer-to-member, invoked inside
// GuardedCommand. The action is parented to the dialog, so it lives as long as the dialog does.
QAction *DeckChooserDialog::NewAction(const char *name, const QString &text, const QString &icon,
                                      void (DeckChooserDialog::*execute)())
{
    auto *action = new QAction(QIcon::fromTheme(icon), text, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(text);
    action->setStatusTip(text);
    connect(action, &QAction::triggered, this,
            [this, execute] { GuardedCommand([this, execute] { (this->*execute)(); }); });
    return action;
}

QSize DeckChooserDialog::PreviewSize() const
{
    return m_picture->size();
}

int DeckChooserDialog::CurrentRow() const
{
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

// Putting the current index on the DECK_NAME column keeps it on the only visible column; column 0
// is used when the field is absent. When the index is already current, or is cleared, Qt emits no
// row change, so RowChanged is called directly to refresh the preview and button.
void DeckChooserDialog::SetCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        m_grid->setCurrentIndex({});
        RowChanged();
        return;
    }
    const int column = m_model->record().indexOf(QStringLiteral("DECK_NAME"));
    const QModelIndex index = m_model->index(row, std::max(column, 0));
    if (m_grid->currentIndex() == index)
        RowChanged();
    else
        m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
}

int DeckChooserDialog::RowCount() const
{
    return m_model->rowCount();
}

QString DeckChooserDialog::RowField(int row, const QString &field) const
{
    return m_model->FieldText(row, field);
}

QString DeckChooserDialog::DescriptionText() const
{
    return m_description->toPlainText();
}

bool DeckChooserDialog::ChooseEnabled() const
{
    return m_choose->isEnabled();
}

// The archive window and the edit window are created on first use, parented to this dialog, and
// reused afterwards.
ArchiveWindow &DeckChooserDialog::ZipWindow()
{
    if (!m_zip)
        m_zip = new ArchiveWindow(m_decks, m_programFolder, this);
    return *m_zip;
}

DeckParametersDialog &DeckChooserDialog::EditWindow()
{
    if (!m_edit)
        m_edit = new DeckParametersDialog(m_decks, this);
    return *m_edit;
}

// Resets the view to the picture tab and records the incoming deck path, which deletion later
// checks to refuse removing the open deck. The query is set only once, and previews are built
// before Locate so RowChanged finds them complete. Example: with CardsFolder "/app/Cards" and deck
// "/app/Cards/Tarot/Tarot.vxk", the folder "Tarot" is looked up in DIR_NAME. A deck outside Cards
// passes its full absolute folder.
void DeckChooserDialog::Prepare(const QString &deckPath)
{
    m_tabs->setCurrentIndex(0);
    m_openedDeckPath = deckPath;
    m_deckPath = deckPath;
    m_decks.EnsureDeckRegistry();
    if (m_model->Statement().isEmpty())
        m_model->SetStatement(m_decks.Database(), DeckRegistry::QueryDeckList());
    BuildDeckPreviews();
    // The folder of the incoming deck below "Cards", the prefix removed without regard to
    // case and the rest compared exactly.
    const QString cards = m_decks.CardsFolder() + '/';
    QString folder = QFileInfo(deckPath).absolutePath();
    if (folder.startsWith(cards, Qt::CaseInsensitive))
        folder = folder.mid(cards.size());
    Locate(QStringLiteral("DIR_NAME"), folder);
}

// Returns false on "Отмена" and leaves the outputs unchanged. On acceptance deckPath comes from
// m_deckPath, which RowChanged set for the current row, and the background path and
// POSSIBLE_TURNED flag come from that same row.
bool DeckChooserDialog::ChooseDeck(QString &deckPath, QString &backgroundPath, bool &reversed)
{
    Prepare(deckPath);
    if (exec() != QDialog::Accepted)
        return false;
    const int row = CurrentRow();
    deckPath = m_deckPath;
    backgroundPath = RowField(row, QStringLiteral("BG_PATH"));
    reversed = m_model->record(row).value(QStringLiteral("POSSIBLE_TURNED")).toBool();
    return true;
}

void DeckChooserDialog::ChooseExecute()
{
    if (ChooseEnabled())
        accept();
}

// After every reopen, every column except DECK_NAME is hidden and that column's header is renamed.
// The grid first scrolls to the row ReopenAndLocate suggests, then makes the found row current.
void DeckChooserDialog::Locate(const QString &field, const QString &value)
{
    const LocatedRow located = ReopenAndLocate(*m_model, field, value);
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnHidden(c, m_model->record().fieldName(c) != QLatin1String("DECK_NAME"));
    const int column = m_model->record().indexOf(QStringLiteral("DECK_NAME"));
    if (column >= 0)
        m_model->setHeaderData(column, Qt::Horizontal, QStringLiteral("Доступные колоды"));
    if (located.scrollRow >= 0)
        m_grid->scrollTo(m_model->index(located.scrollRow, std::max(column, 0)));
    SetCurrentRow(located.row);
}

// Reopens first so the last row reflects decks just attached, then relocates by that row's ID.
void DeckChooserDialog::LocateLast()
{
    m_model->Reopen();
    Locate(QStringLiteral("ID"), RowField(m_model->rowCount() - 1, QStringLiteral("ID")));
}

// Disables "Выбрать" while previews are being built (processEvents there can deliver row changes)
// or when the row has no preview entry. A safely named folder containing "<dir>/<dir>.vxk" selects
// that deck file. Otherwise the selection is DeckState.dat beside the row's source, with the
// description read from info.dat in that folder.
void DeckChooserDialog::RowChanged()
{
    const int row = CurrentRow();
    if (row < 0 || !m_complete || row >= int(m_previews.size())) {
        m_choose->setEnabled(false);
        return;
    }
    const DeckPreview &entry = m_previews[size_t(row)];
    m_preview = entry.picture;
    m_picture->setPixmap(QPixmap::fromImage(m_preview));
    const QString dirName = RowField(row, QStringLiteral("DIR_NAME"));
    const QString cards = m_decks.CardsFolder();
    const QString deckFile = vtx::ResolvePath(cards, dirName + '\\' + dirName + ".vxk");
    if (vxdb::IsSafeFolderName(dirName) && QFileInfo(deckFile).isFile()) {
        m_deckPath = deckFile;
        vxdlg::ShowDescription(m_description, vtx::DeckDescriptionRtf(deckFile));
    } else {
        const QString folder = QFileInfo(entry.source).absolutePath();
        m_deckPath = folder + QStringLiteral("/DeckState.dat");
        vxdlg::ShowDescription(m_description, vtx::FolderDeckDescriptionRtf(vtx::ResolvePath(
                                                  folder, QStringLiteral("info.dat"))));
    }
    m_choose->setEnabled(!entry.source.isEmpty() && QFileInfo(entry.source).isFile());
}

// Tries, in order, the row's background, BackgroundPicture and the program's cards\BG1.jpg,
// keeping the first that exists and decodes. When none works the result is a black canvas. The
// picture is stretched to the preview size without keeping its aspect ratio.
QImage DeckChooserDialog::LoadPreviewBackground(const QString &path) const
{
    QImage picture;
    for (const QString &candidate :
         {path, BackgroundPicture,
          vtx::ResolvePath(m_programFolder, QStringLiteral("cards\\BG1.jpg"))}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isFile()) {
            picture = LoadPicture(candidate);
            if (!picture.isNull())
                break;
        }
    }
    const QSize size = PreviewSize();
    if (picture.isNull()) {
        QImage black(size, QImage::Format_RGB32);
        black.fill(Qt::black);
        return black;
    }
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// For a deck file, PeekCover supplies the cover; when the row has a blank background, it may also
// replace entry.picture with the deck's own table picture. The rights notice is stamped onto the
// cover before centring it. A folder deck draws its ETC1.jpg. A missing source leaves the plain
// background.
void DeckChooserDialog::DrawCover(DeckPreview &entry, const QString &bgPath, bool stampNotice) const
{
    if (entry.isDeckFile && QFileInfo(entry.source).isFile()) {
        QImage cover;
        // Without a background of its own the deck file's table picture shows behind.
        QImage *background = vtx::IsBlank(bgPath) ? &entry.picture : nullptr;
        if (vtx::DeckContainer::PeekCover(entry.source, &cover, background) && !cover.isNull()) {
            if (stampNotice)
                vtx::StampNotice(cover, vtx::DeckContainer::ReadRightsNotice(entry.source), 2);
            DrawCentred(entry.picture, cover);
        }
    } else if (!entry.isDeckFile && QFileInfo(entry.source).isFile()) {
        DrawCentred(entry.picture, LoadPicture(entry.source));
    }
}

// Rebuilds only when the row count differs from the number of previews. Edits that keep the count
// therefore patch m_previews themselves, and DropPreviews forces a rebuild. Returns true when a
// rebuild happened.
bool DeckChooserDialog::BuildDeckPreviews()
{
    m_complete = false;
    m_model->Reopen();
    const int count = m_model->rowCount();
    bool rebuilt = false;
    if (int(m_previews.size()) != count) {
        rebuilt = true;
        ++m_builds;
        m_previews.clear();
        // Each of the two passes calls step once per row, giving 2×count steps. With count 5,
        // progress reaches 50 after the first pass and 100 after the second.
        auto step = [&, done = 0]() mutable {
            ++done;
            if (OnSetLoadProgress && count > 0)
                OnSetLoadProgress(done * 100 / (2 * count));
        };
        if (OnShowLoadProgress)
            OnShowLoadProgress(QStringLiteral("Построение списка колод..."));
        if (OnSetLoadProgress)
            OnSetLoadProgress(0);
        const QString cards = m_decks.CardsFolder();
        m_previews.resize(size_t(count));
        // Starts as a value no lowered path is expected to equal, so the first row loads its
        // background. Consecutive rows with the same background, compared case-insensitively,
        // reuse the loaded image.
        QString lastBackground = QStringLiteral("zx.,-");
        QImage background;
        for (int row = 0; row < count; ++row) {
            DeckPreview &entry = m_previews[size_t(row)];
            const QString bgPath = RowField(row, QStringLiteral("BG_PATH"));
            if (bgPath.toLower() != lastBackground) {
                background = LoadPreviewBackground(bgPath);
                lastBackground = bgPath.toLower();
            }
            const QString dirName = RowField(row, QStringLiteral("DIR_NAME"));
            const bool safe = vxdb::IsSafeFolderName(dirName);
            const QString deckFile =
                safe ? vtx::ResolvePath(cards, dirName + '\\' + dirName + ".vxk") : QString();
            entry.isDeckFile = safe && QFileInfo(deckFile).isFile();
            // An unsafe folder name leaves source empty, so DrawCover draws nothing and RowChanged
            // keeps "Выбрать" disabled for that row.
            entry.source = !safe ? QString()
                           : entry.isDeckFile
                               ? deckFile
                               : vtx::ResolvePath(cards, dirName + QStringLiteral("\\ETC1.jpg"));
            // copy() gives each entry its own pixels, so drawing a cover does not alter the cached
            // background shared by the next rows.
            entry.picture = background.copy();
            step();
            // Lets the progress display repaint while excluding user input, so no command can
            // start in the middle of the build.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        for (int row = 0; row < count; ++row) {
            DeckPreview &entry = m_previews[size_t(row)];
            DrawCover(entry, RowField(row, QStringLiteral("BG_PATH")), true);
            step();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        if (OnHideLoadProgress)
            OnHideLoadProgress();
    }
    m_complete = true;
    return rebuilt;
}

// Clearing the previews makes the next BuildDeckPreviews rebuild them whenever the query has any
// rows.
void DeckChooserDialog::DropPreviews()
{
    m_previews.clear();
    m_complete = false;
}

// POS_N is remembered before attaching. If the count changed, previews were rebuilt and the last
// row is selected; otherwise the previous position is restored. The repaint clears what the closed
// window left behind.
void DeckChooserDialog::ActionAttachDeckExecute()
{
    const QString pos = RowField(CurrentRow(), QStringLiteral("POS_N"));
    OpenZipWindow(ZipWindow());
    repaint();
    if (BuildDeckPreviews())
        LocateLast();
    else
        Locate(QStringLiteral("POS_N"), pos);
}

// BuildDeckPreviews would not notice an edit, so this row's preview is redrawn here from the
// freshly read info, without stamping the rights notice. A folder deck's source is re-pointed in
// case its folder name changed.
void DeckChooserDialog::ActionEditDeckExecute()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    QString dirName;
    if (!OpenEditDeck(EditWindow(), RowField(row, QStringLiteral("ID")).toInt(), dirName))
        return;
    const DeckInfo info = m_decks.GetDeckInfo(dirName);
    if (row < int(m_previews.size()) && !info.NotFound) {
        DeckPreview &entry = m_previews[size_t(row)];
        entry.picture = LoadPreviewBackground(info.BackgroundPath);
        const QString cards = m_decks.CardsFolder();
        if (!entry.isDeckFile)
            entry.source = vtx::ResolvePath(cards, info.DirName + QStringLiteral("\\ETC1.jpg"));
        DrawCover(entry, info.BackgroundPath, false);
    }
    const LocatedRow located = ReopenKeepingRow(*m_model, row, QStringLiteral("POS_N"));
    SetCurrentRow(located.row);
}

// Refuses to remove the deck in use, then asks for confirmation. The ID of the row above is
// remembered before removal, because afterwards the rows shift.
void DeckChooserDialog::ActionDeleteDeckExecute()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const QString dirName = RowField(row, QStringLiteral("DIR_NAME"));
    if (IsDeckInUse(m_openedDeckPath, m_decks.CardsFolder(), dirName)) {
        vtx::ShowError(QStringLiteral("Эта колода сейчас используется. Удаление невозможно."),
                       QStringLiteral("Ошибка удаления колоды"));
        return;
    }
    if (vtx::AskYesNo(QStringLiteral("Удаления колоды"),
                      QStringLiteral("Колода будет удалена из списка доступных колод и "
                                     "заархивирована в папке \"CARDS\".\r\nВы всегда сможете "
                                     "подключить ее заново.\r\nПродолжить?")) != vtx::Answer::Yes)
        return;
    // The deck that stood just above it becomes current (the first when it was the first).
    const QString above = RowField(std::max(row - 1, 0), QStringLiteral("ID"));
    vtx::ZipProgress progress;
    progress.progressed = [this](int, int archive) {
        if (OnSetLoadProgress)
            OnSetLoadProgress(archive);
    };
    if (OnShowLoadProgress)
        OnShowLoadProgress(QStringLiteral("Упаковка колоды"));
    RemoveResult result;
    // The progress display is hidden before any exception propagates, so a failure cannot leave it
    // on screen.
    try {
        result = RemoveDeckToArchive(m_decks, RowField(row, QStringLiteral("ID")).toInt(),
                                     m_openedDeckPath, progress);
    } catch (...) {
        if (OnHideLoadProgress)
            OnHideLoadProgress();
        throw;
    }
    if (OnHideLoadProgress)
        OnHideLoadProgress();
    if (result.outcome != RemoveOutcome::Removed) {
        vtx::ShowError(QStringLiteral("Колода не удалена.\r\n") + result.error,
                       QStringLiteral("Ошибка удаления колоды"));
        return;
    }
    // The preview is erased so the entries stay aligned with the rows after the reopen. A
    // non-empty error alongside a successful removal is shown only as a warning.
    if (row < int(m_previews.size()))
        m_previews.erase(m_previews.begin() + row);
    if (!result.error.isEmpty())
        vtx::ShowWarning(result.error);
    // When the first row was removed, its "above" ID would be the removed deck's own, so an empty
    // value is passed instead.
    Locate(QStringLiteral("ID"), row > 0 ? above : QString());
}

void DeckChooserDialog::MoveDeckUp()
{
    MoveDeck(-1);
}

void DeckChooserDialog::MoveDeckDown()
{
    MoveDeck(+1);
}

// Exchanges the two rows' POS_N values in the registry and swaps their previews to keep them
// aligned. Example: moving up a deck at POS_N 7 past one at POS_N 5 swaps 7 and 5, and the moved
// deck is then located at 5.
void DeckChooserDialog::MoveDeck(int step)
{
    const int row = CurrentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= RowCount())
        return;
    const int a = RowField(row, QStringLiteral("POS_N")).toInt();
    const int b = RowField(other, QStringLiteral("POS_N")).toInt();
    m_decks.SwapDeckPositions(a, b);
    if (std::max(row, other) < int(m_previews.size()))
        std::swap(m_previews[size_t(row)], m_previews[size_t(other)]);
    // The moved deck now holds the other row's place.
    Locate(QStringLiteral("POS_N"), QString::number(b));
}
