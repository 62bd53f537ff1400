// DeckCreatorWindow: building the window, its menus and its pages.
#include "DeckCreatorWindow.h"
#include "ScreenFit.h"

#include "PresetsDialog.h"
#include "PreviewLabel.h"
#include "vtxUtils.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vtx;

namespace {

// Index k names the text tab m_texts[k] and the check box m_brings[k], in the same order as the
// titles in PartlyFilledTextKinds.
const char *const kTextTabTitles[5] = {"Прямые значения", "Перевернутые значения",
                                       "Описание изображения на карте", "Смысл карты",
                                       "Дополнительная информация"};
// Labels for m_suits[0..3], whose object names run from EditSuit1 to EditSuit4.
const char *const kSuitTitles[4] = {"Жезлы", "Кубки", "Мечи", "Денарии"};

// Returns an empty grid: rows are added later. Whole single rows are selected, column 0 stays 44
// pixels wide for the number, and the last column takes the remaining width.
QTableWidget *NewGrid(const QStringList &headers, QWidget *parent, const char *name)
{
    auto *grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(26);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, 44);
    return grid;
}

} // namespace

// The default openers show real modal dialogs. Each "ask" opener returns true only when the dialog
// was accepted with "ОК".
DeckCreatorOpeners DeckCreatorOpeners::Dialogs()
{
    DeckCreatorOpeners o;
    o.OpenFile = [](QWidget *parent, const QString &caption, const QString &folder,
                    const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    };
    o.AskPresets = [](PresetsDialog &dialog) { return dialog.exec() == QDialog::Accepted; };
    o.ChooseFolder = [](ExportFolderDialog &dialog) { return dialog.exec() == QDialog::Accepted; };
    o.EditSettings = [](CreatorSettingsDialog &dialog) {
        return dialog.exec() == QDialog::Accepted;
    };
    return o;
}

// The pages are built first and then the menus, because EnableProject looks the actions up by
// object name. Then the status bar is built.
DeckCreatorWindow::DeckCreatorWindow(const QString &programFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_programFolder(programFolder)
    , m_project(std::make_unique<DeckProject>(programFolder))
    , m_openers(DeckCreatorOpeners::Dialogs())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VX DeckCreator"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/VXDeckCreator.svg")));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->addTab(BuildPicturesPage(), QStringLiteral("Изображения"));
    m_pages->addTab(BuildCardsPage(), QStringLiteral("Описания карт"));
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("MemoDescription"));
    m_pages->addTab(m_description, QStringLiteral("Описание оракула"));
    m_advertisement = new QPlainTextEdit;
    m_advertisement->setObjectName(QStringLiteral("MemoAdvertisement"));
    m_pages->addTab(m_advertisement, QStringLiteral("Реклама"));
    m_pages->addTab(BuildDeckTextsPage(), QStringLiteral("Настройки для описания"));
    auto *basicsPage = new QWidget;
    auto *basicsLayout = new QVBoxLayout(basicsPage);
    m_basics = new DeckBasicsFields(basicsPage);
    m_basics->setMaximumWidth(720);
    basicsLayout->addWidget(m_basics);
    basicsLayout->addStretch(1);
    m_pages->addTab(basicsPage, QStringLiteral("Основные настройки"));
    setCentralWidget(m_pages);
    connect(m_pages, &QTabWidget::currentChanged, this, &DeckCreatorWindow::OnPageChanged);

    BuildMenus();
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(this);
        // The three panels are named StatusPanel0, StatusPanel2 and StatusPanel3.
        m_status[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i == 0 ? 0 : i + 1));
    }
    m_progress = new QProgressBar(this);
    m_progress->setMaximumWidth(200);
    m_progress->setValue(0);
    // Left to right: panel 0, the progress bar, panel 1 and panel 2, with stretch 1, 0, 2 and 1.
    statusBar()->addWidget(m_status[0], 1);
    statusBar()->addWidget(m_progress);
    statusBar()->addWidget(m_status[1], 2);
    statusBar()->addWidget(m_status[2], 1);

    // Everything stays disabled until the project table opens. On either failure below, the window
    // stays disabled, m_ready stays false and the settings are not loaded.
    EnableProject(false);
    try {
        // A false result is reported as a full or write-protected disk.
        if (!m_project->OpenTable()) {
            ShowError(QStringLiteral("Диск переполнен или защищён от записи."));
            return;
        }
    } catch (const VtxError &e) {
        ShowError(e.Text());
        return;
    }
    // Runs only after the table has opened; the settings supply the default package and deck
    // folders.
    m_ini = CreatorSettings::Load(programFolder);
    m_ready = true;
    ShowPage(PagePictures, false);
    vtx::FitToAvailableScreen(this);
}

DeckCreatorWindow::~DeckCreatorWindow() = default;

// The object name is how EnableProject finds the action later. With a null execute the action is
// left unconnected and the caller connects it itself, as for save and exit. Every connected
// command runs inside Guarded.
QAction *DeckCreatorWindow::NewAction(const char *name, const QString &text, const QString &icon,
                                      void (DeckCreatorWindow::*execute)())
{
    auto *action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    if (!icon.isEmpty())
        action->setIcon(QIcon::fromTheme(icon));
    if (execute)
        connect(action, &QAction::triggered, this,
                [=, this] { Guarded([&] { (this->*execute)(); }); });
    return action;
}

// VtxError is caught first so its own Text is shown; other std::exception types show what().
// Anything else is not caught here.
void DeckCreatorWindow::Guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const VtxError &e) {
        ShowError(e.Text());
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void DeckCreatorWindow::BuildMenus()
{
    QAction *newPackage = NewAction("ActionNewPackage", QStringLiteral("Новый пакет"),
                                    QStringLiteral("document-new"), &DeckCreatorWindow::NewPackage);
    QAction *load =
        NewAction("ActionLoadPackage", QStringLiteral("Загрузить пакет"),
                  QStringLiteral("document-open"), &DeckCreatorWindow::LoadPackageCommand);
    QAction *save = NewAction("ActionSavePackage", QStringLiteral("Сохранить пакет"),
                              QStringLiteral("document-save"), nullptr);
    // SavePackage takes an argument, so it cannot go through NewAction's member pointer and is
    // connected here with false.
    connect(save, &QAction::triggered, this, [this] { Guarded([this] { SavePackage(false); }); });
    QAction *create =
        NewAction("ActionCreateDeck", QStringLiteral("Создать колоду"),
                  QStringLiteral("package-x-generic"), &DeckCreatorWindow::CreateDeck);
    QAction *exit = NewAction("ActionExit", QStringLiteral("Выход"),
                              QStringLiteral("application-exit"), nullptr);
    // Exit goes through close, so quitting from the menu takes the same path as closing the
    // window.
    connect(exit, &QAction::triggered, this, &QWidget::close);
    QAction *oldPictures =
        NewAction("ActionImportOldPictures",
                  QStringLiteral("Загрузить пакет из изображений предыдущего формата"),
                  QStringLiteral("folder-pictures"), &DeckCreatorWindow::ImportOldPictures);
    QAction *oldTexts = NewAction(
        "ActionImportOldDescriptions", QStringLiteral("Загрузка описаний из предыдущего формата"),
        QStringLiteral("document-import"), &DeckCreatorWindow::ImportOldDescriptions);
    QAction *settings = NewAction("ActionSettings", QStringLiteral("Установки"),
                                  QStringLiteral("configure"), &DeckCreatorWindow::EditSettings);
    QAction *help = NewAction("ActionHelp", QStringLiteral("Вызов справки"),
                              QStringLiteral("help-contents"), &DeckCreatorWindow::ShowHelp);
    help->setToolTip(QStringLiteral("Справка"));
    QAction *about = NewAction("ActionAbout", QStringLiteral("О программе"),
                               QStringLiteral("help-about"), &DeckCreatorWindow::ShowAbout);
    // The toolbar keeps every command in sight at 1280 pixels.
    oldPictures->setIconText(QStringLiteral("Изображения из папки"));
    oldTexts->setIconText(QStringLiteral("Описания из Info.dat"));
    newPackage->setShortcut(QKeySequence::New);
    load->setShortcut(QKeySequence::Open);
    save->setShortcut(QKeySequence::Save);
    help->setShortcut(QKeySequence::HelpContents);

    // Settings, help and about appear only in the menus; the toolbar below carries only the file
    // and import commands.
    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->addActions({newPackage, load});
    file->addSeparator();
    file->addAction(save);
    file->addSeparator();
    file->addAction(create);
    file->addSeparator();
    file->addAction(exit);
    QMenu *compat = menuBar()->addMenu(QStringLiteral("Совместимость"));
    compat->addActions({oldPictures, oldTexts});
    menuBar()->addMenu(QStringLiteral("Свойства"))->addAction(settings);
    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("Справка"));
    helpMenu->addAction(help);
    helpMenu->addSeparator();
    helpMenu->addAction(about);

    QToolBar *bar = addToolBar(QStringLiteral("Файл"));
    bar->setObjectName(QStringLiteral("ToolBarFile"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addActions({newPackage, load, save});
    bar->addSeparator();
    bar->addActions({oldPictures, oldTexts});
    bar->addSeparator();
    bar->addAction(create);
}

QWidget *DeckCreatorWindow::BuildPicturesPage()
{
    auto *page = new QWidget;
    auto *split = new QSplitter(page);
    // The picture grid is read-only; names are edited on the cards page.
    m_pictureGrid = NewGrid(
        {QStringLiteral("№"), QStringLiteral("Название"), QStringLiteral("Путь к оригиналу")}, page,
        "GridPictures");
    m_pictureGrid->setColumnWidth(1, 360);
    m_pictureGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The chosen id is kept only when the row change comes from the user, not while the grid is
    // being filled. The preview is refreshed in both cases. row is -1 when no row is current.
    connect(m_pictureGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        const QTableWidgetItem *item = row >= 0 ? m_pictureGrid->item(row, 0) : nullptr;
        if (item && !m_filling)
            m_lastItemId = item->data(kIdRole).toInt();
        Guarded([this] { UpdatePreview(); });
    });

    auto *right = new QWidget(page);
    auto *rightLayout = new QVBoxLayout(right);
    m_preview = new PreviewLabel(right);
    m_preview->setObjectName(QStringLiteral("ImagePreview"));
    m_preview->setMinimumSize(240, 320);
    connect(m_preview, &PreviewLabel::clicked, this,
            [this] { Guarded([this] { ShowBigPreview(); }); });
    auto *qualityBox = new QGroupBox(QStringLiteral("Качество экспорта"), right);
    qualityBox->setObjectName(QStringLiteral("GroupQuality"));
    auto *qualityLayout = new QVBoxLayout(qualityBox);
    // Each button's id is its JPEG quality (100, 92, 85 or 78), so the checked id gives the export
    // quality directly; 85 is the default.
    m_quality = new QButtonGroup(this);
    const std::pair<const char *, int> qualities[] = {
        {"Максимальное", 100}, {"Высокое", 92}, {"Нормальное (Web)", 85}, {"Низкое", 78}};
    for (const auto &[text, quality] : qualities) {
        auto *button = new QRadioButton(QString::fromUtf8(text), qualityBox);
        m_quality->addButton(button, quality);
        qualityLayout->addWidget(button);
    }
    m_quality->button(85)->setChecked(true);
    rightLayout->addWidget(m_preview, 1);
    rightLayout->addWidget(qualityBox);
    split->addWidget(m_pictureGrid);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(split);
    return page;
}

QWidget *DeckCreatorWindow::BuildCardsPage()
{
    auto *page = new QWidget;
    auto *split = new QSplitter(page);
    m_cardGrid =
        NewGrid({QStringLiteral("№"), QStringLiteral("Название карты")}, page, "GridCards");
    // PostRowEdit runs before m_lastItemId and the text fields move to the new row. Changes caused
    // by filling the grid are ignored. With no current row, ShowRowTexts gets id 0.
    connect(m_cardGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        Guarded([this, row] {
            if (m_filling)
                return;
            PostRowEdit();
            const QTableWidgetItem *item = row >= 0 ? m_cardGrid->item(row, 0) : nullptr;
            if (item)
                m_lastItemId = item->data(kIdRole).toInt();
            ShowRowTexts(item ? item->data(kIdRole).toInt() : 0);
        });
    });
    // Only the name column (1) is stored in the project. If the edited row is the one shown in the
    // text fields, m_cardName is updated with m_filling raised, so handlers that check it treat
    // the change as filling.
    connect(m_cardGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        Guarded([this, item] {
            if (m_filling || item->column() != 1)
                return;
            const int id = item->data(kIdRole).toInt();
            m_project->SetName(id, item->text());
            if (id == m_textRowId) {
                m_filling = true;
                m_cardName->setText(item->text());
                m_filling = false;
            }
        });
    });

    auto *right = new QWidget(page);
    auto *rightLayout = new QVBoxLayout(right);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Название карты"), right));
    m_cardName = new QLineEdit(right);
    m_cardName->setObjectName(QStringLiteral("EditCardName"));
    nameRow->addWidget(m_cardName, 1);
    auto *format = new QPushButton(QStringLiteral("Форматировать текст"), right);
    format->setObjectName(QStringLiteral("ButtonFormatText"));
    format->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-left")));
    connect(format, &QPushButton::clicked, this,
            [this] { Guarded([this] { FormatCardTexts(); }); });
    nameRow->addWidget(format);
    rightLayout->addLayout(nameRow);
    m_textTabs = new QTabWidget(right);
    m_textTabs->setObjectName(QStringLiteral("TextTabs"));
    for (int k = 0; k < 5; ++k) {
        m_texts[k] = new QPlainTextEdit;
        m_texts[k]->setObjectName(QStringLiteral("MemoText%1").arg(k));
        // m_textPages[k] is the same widget as m_texts[k].
        m_textPages[k] = m_texts[k];
        m_textTabs->addTab(m_texts[k], QString::fromUtf8(kTextTabTitles[k]));
    }
    rightLayout->addWidget(m_textTabs, 1);
    // Shown instead of the text tabs while the deck brings no text kind at all.
    m_noTextsHint = new QLabel(right);
    m_noTextsHint->setObjectName(QStringLiteral("LabelNoTextKinds"));
    m_noTextsHint->setWordWrap(true);
    m_noTextsHint->setAlignment(Qt::AlignCenter);
    m_noTextsHint->setTextFormat(Qt::RichText);
    m_noTextsHint->setText(
        QStringLiteral("<p>Колода пока не содержит своих текстов карт, поэтому здесь есть только "
                       "название карты.</p><p>Виды текстов (прямые и перевернутые значения, "
                       "описание изображения, смысл карты, дополнительная информация) "
                       "включаются на странице <a href=\"settings\">«Настройки для "
                       "описания»</a>, в группе «Установки для описания карт в колоде».</p>"
                       "<p>Для невключенных видов Vaticinatorix показывает общие значения "
                       "карт.</p>"));
    // The link's target is ignored; any click opens the page "Настройки для описания".
    connect(m_noTextsHint, &QLabel::linkActivated, this,
            [this] { Guarded([this] { ShowPage(PageDeckTexts); }); });
    // Hidden until the deck brings no text kind at all; it then takes the place of the text tabs.
    m_noTextsHint->hide();
    rightLayout->addWidget(m_noTextsHint, 1);
    split->addWidget(m_cardGrid);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(split);
    return page;
}

QWidget *DeckCreatorWindow::BuildDeckTextsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    m_deckName = new QLineEdit(page);
    m_deckName->setObjectName(QStringLiteral("EditDeckName"));
    m_rights = new QLineEdit(page);
    m_rights->setObjectName(QStringLiteral("EditRights"));
    m_rights->setMaxLength(255);
    form->addRow(QStringLiteral("Название колоды"), m_deckName);
    form->addRow(QStringLiteral("Авторские права"), m_rights);
    layout->addLayout(form);
    m_possibleTurned = new QCheckBox(QStringLiteral("Использовать перевернутые карты"), page);
    m_possibleTurned->setObjectName(QStringLiteral("CheckPossibleTurned"));
    layout->addWidget(m_possibleTurned);

    auto *kinds = new QGroupBox(QStringLiteral("Установки для описания карт в колоде"), page);
    auto *grid = new QGridLayout(kinds);
    for (int k = 0; k < 5; ++k) {
        m_brings[k] = new QCheckBox(QString::fromUtf8(kTextTabTitles[k]), kinds);
        m_brings[k]->setObjectName(QStringLiteral("CheckBrings%1").arg(k));
        m_sources[k] = new QLineEdit(kinds);
        m_sources[k]->setObjectName(QStringLiteral("EditSource%1").arg(k));
        grid->addWidget(m_brings[k], k, 0);
        grid->addWidget(new QLabel(QStringLiteral("©"), kinds), k, 1);
        grid->addWidget(m_sources[k], k, 2);
        QLineEdit *source = m_sources[k];
        // The source field follows only later toggles of its check box; its first enabled state is
        // not set here.
        connect(m_brings[k], &QCheckBox::toggled, source, &QWidget::setEnabled);
    }
    grid->setColumnStretch(2, 1);
    layout->addWidget(kinds);

    auto *suits = new QGroupBox(QStringLiteral("Оригинальные названия мастей"), page);
    auto *suitForm = new QFormLayout(suits);
    for (int i = 0; i < 4; ++i) {
        m_suits[i] = new QLineEdit(suits);
        m_suits[i]->setObjectName(QStringLiteral("EditSuit%1").arg(i + 1));
        suitForm->addRow(QString::fromUtf8(kSuitTitles[i]), m_suits[i]);
    }
    layout->addWidget(suits);
    layout->addStretch(1);
    return page;
}

// The names must match the object names given in BuildMenus. Pages are disabled one by one, so the
// tab bar itself stays usable.
void DeckCreatorWindow::EnableProject(bool enabled)
{
    for (const char *name : {"ActionImportOldPictures", "ActionImportOldDescriptions",
                             "ActionSavePackage", "ActionCreateDeck"})
        findChild<QAction *>(QLatin1String(name))->setEnabled(enabled);
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->widget(i)->setEnabled(enabled);
}
