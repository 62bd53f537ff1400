// Building the main window: actions, menus, toolbars, the grid in its scroll area, the
// stored placement and recent files.
#include "SpreadEditorWindow.h"
#include "ScreenFit.h"

#include "EditorUi.h"
#include "GridImage.h"
#include "PositionDescriptionDialog.h"
#include "SpreadPropertiesDialog.h"
#include "SpreadSketchView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vxeditor {

namespace {

// Every read and write of the editor's settings builds a fresh QSettings with the same
// organisation and application names, so placement, recent files and the last file share one
// store; callers still open kSettingsGroup themselves.
QSettings EditorSettings()
{
    return QSettings(QStringLiteral("NoxGroup"), QStringLiteral("Vaticinatorix"));
}

} // namespace

// Order matters here: the spread's fields and hooks come first, then the dialogs and the grid
// widget that use them, then actions and menus, and only then the start-up open. UpdateRecentFiles
// writes into m_lf, so BuildActions must run before it.
SpreadEditorWindow::SpreadEditorWindow(const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormRaskladCreate"));
    setWindowIcon(ProgramIcon());
    resize(1200, 800);

    // The grid is fitted to the screen the window starts on; undo reloads it the same way.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_spread.WorkArea = screen->availableGeometry().size();
    m_spread.ColorFg = 8421504; // grey
    m_spread.Height = 60;
    m_spread.Width = 40;
    // The spread draws into m_grid through this pointer; the destructor clears it again.
    m_spread.ImMain = &m_grid;
    // The spread reports each change through this hook; it is cleared in the destructor.
    m_spread.OnChanged = [this] { SpreadChanged(); };

    m_descForm = new PositionDescriptionDialog(this);
    m_infoForm = new SpreadPropertiesDialog(this);
    m_previewForm = new SpreadSketchView(this);
    // The spread opens the description dialog through this callback. Per the dialog, the result is
    // 0 when accepted, with angle, printGroup, posText and descs replaced, and -1 when cancelled,
    // with them left unchanged.
    m_spread.DescriptionEditor = [this](int index, bool turned, bool major, int deckKind,
                                        int descCount, int &angle, int &printGroup, int pgCount,
                                        QString &posText, vtx::PositionMeanings &descs,
                                        bool minor) {
        return m_descForm->EditPositionDescription(index, turned, major, deckKind, descCount, angle,
                                                   printGroup, pgCount, posText, descs, minor);
    };

    m_gridScroll = new QScrollArea(this);
    m_gridScroll->setObjectName(QStringLiteral("ScrollBox1"));
    // A resizable scroll widget lets box follow the viewport. The grid sits centred horizontally
    // at the top, and the stretch below takes the spare height.
    m_gridScroll->setWidgetResizable(true);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("ScrollBox1Contents"));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, vtx::ColorFromValue(16247513));
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    m_gridImage = new GridImage(&m_grid, box);
    // The grid image starts hidden; it is created with box as its parent.
    m_gridImage->setVisible(false);
    m_gridImage->SetSpread(&m_spread);
    // The grid's mouse callbacks are routed to the window's handlers.
    m_gridImage->OnMouseMove = [this](int x, int y) { GridMouseMoved(x, y); };
    m_gridImage->OnMouseDown = [this] { GridMousePressed(); };
    m_gridImage->OnLeave = [this] { GridLeft(); };
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 4, 0, 4);
    boxLayout->addWidget(m_gridImage, 0, Qt::AlignHCenter | Qt::AlignTop);
    boxLayout->addStretch(1);
    m_gridScroll->setWidget(box);
    setCentralWidget(m_gridScroll);

    BuildActions();
    BuildMenus();

    // FormCreate.
    m_titleBase = QString::fromUtf8(kTitleBase);
    setWindowTitle(m_titleBase);
    m_createdCount = 0;
    // The stored placement is applied before any file is opened. FitToAvailableScreen runs last,
    // after both the placement and the opened spread.
    RestorePlacement();
    QSettings settings = EditorSettings();
    settings.beginGroup(QLatin1String(kSettingsGroup));
    // The recent list is kept whichever way the program starts, so a file opened from the
    // desktop does not wipe it.
    m_lastFiles = settings.value(QStringLiteral("LastFiles.Lines")).toStringList();
    const QString lastFile = settings.value(QStringLiteral("LastFile")).toString();
    settings.endGroup();
    // Only the first argument is looked at. An existing file named by it wins, opened by its
    // absolute path. Next comes the last file, if it still exists. Otherwise the recent list is
    // refreshed with an empty head: for example, with {a, b} both existing, files becomes ["", a,
    // b], LF1 shows a, LF2 shows b, and LF3..LF5 are hidden.
    const QString argument = arguments.isEmpty() ? QString() : arguments.constFirst();
    Guarded([&] {
        if (!argument.isEmpty() && QFileInfo(argument).isFile())
            OpenSpread(QFileInfo(argument).absoluteFilePath());
        else if (!lastFile.isEmpty() && QFileInfo(lastFile).isFile())
            OpenSpread(lastFile);
        else
            UpdateRecentFiles(QString());
    });
    vtx::FitToAvailableScreen(this);
}

// Members are destroyed in reverse order of declaration, so m_grid goes before m_spread. Clearing
// the hooks and the image pointer first means nothing reached through m_spread can call back into
// a half-destroyed window or touch the freed image.
SpreadEditorWindow::~SpreadEditorWindow()
{
    m_spread.OnChanged = nullptr;
    m_spread.DescriptionEditor = nullptr;
    m_spread.ImMain = nullptr;
}

QWidget *SpreadEditorWindow::GridWidget() const
{
    return m_gridImage;
}

// Builds an action named name for lookup by object name. An empty hint sets no tool tip or status
// tip, and a null icon sets no icon. A null execute leaves triggered unconnected, so the caller
// wires it itself, as Exit and LF1..LF5 do. Otherwise the member handler is called through its
// pointer inside Guarded.
QAction *SpreadEditorWindow::NewAction(const char *name, const QString &text, const QString &hint,
                                       const char *icon, void (SpreadEditorWindow::*execute)())
{
    auto *action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    if (icon)
        action->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    if (execute)
        connect(action, &QAction::triggered, this,
                [this, execute] { Guarded([this, execute] { (this->*execute)(); }); });
    return action;
}

// Tools are checkable members of the exclusive m_tools group. Triggering one switches the spread's
// tool mode and repaints the grid, so the new mode's marks show at once.
QAction *SpreadEditorWindow::NewTool(const char *name, const QString &text, const QString &hint,
                                     const char *icon, int tool)
{
    QAction *action = NewAction(name, text, hint, icon, nullptr);
    action->setCheckable(true);
    m_tools->addAction(action);
    connect(action, &QAction::triggered, this, [this, tool] {
        m_spread.SetToolMode(tool);
        m_gridImage->update();
    });
    return action;
}

void SpreadEditorWindow::BuildActions()
{
    m_tools = new QActionGroup(this);
    // Exclusive: checking one tool unchecks the one before it, so at most one is checked.
    m_tools->setExclusive(true);
    ActionPlace = NewTool("Action1", QStringLiteral("Разложить"), QStringLiteral("Разложить карты"),
                          "view-grid", vtx::Spread::kToolLayOut);
    ActionNumber = NewTool("Action2", QStringLiteral("Пронумеровать"),
                           QStringLiteral("Пронумеровать карты в раскладе"), "format-list-ordered",
                           vtx::Spread::kToolNumber);
    ActionSign =
        NewTool("ActionSign", QStringLiteral("Cигнификатор"),
                QStringLiteral("Указать сигнификаторы"), "bookmark-new", vtx::Spread::kToolSign);
    ActionDescribe = NewTool("Action3", QStringLiteral("Описание"),
                             QStringLiteral("Описание позиций в раскладе"), "text-field",
                             vtx::Spread::kToolDescribe);
    ActionMove = NewTool("Action4", QStringLiteral("Переместить"), QStringLiteral("Переместить"),
                         "transform-move", vtx::Spread::kToolMove);
    ActionRemove =
        NewTool("ActionTo0", QStringLiteral("Убрать"), QStringLiteral("Убрать карту из расклада"),
                "edit-delete", vtx::Spread::kToolRemove);
    // setChecked does not emit triggered, so SetToolMode is not called here and the spread keeps
    // its own starting mode.
    ActionPlace->setChecked(true);

    ActionNew = NewAction("ActionNew", QStringLiteral("Создать..."),
                          QStringLiteral("Создать новый расклад"), "document-new",
                          &SpreadEditorWindow::ActionNewExecute);
    ActionNew->setShortcut(QKeySequence::New);
    ActionLoad = NewAction("ActionLoad", QStringLiteral("Открыть..."), QStringLiteral("Открыть"),
                           "document-open", &SpreadEditorWindow::ActionLoadExecute);
    ActionLoad->setShortcut(QKeySequence::Open);
    ActionSave = NewAction("ActionSave", QStringLiteral("Сохранить"), QStringLiteral("Сохранить"),
                           "document-save", &SpreadEditorWindow::ActionSaveExecute);
    ActionSave->setShortcut(QKeySequence::Save);
    ActionSaveAs = NewAction("ActionSaveAs", QStringLiteral("Сохранить как..."),
                             QStringLiteral("Сохранить как..."), "document-save-as",
                             &SpreadEditorWindow::ActionSaveAsExecute);
    ActionSpreadInfo = NewAction("ActionRaskladInfo", QStringLiteral("Описание расклада"),
                                 QStringLiteral("Описание расклада"), "document-properties",
                                 &SpreadEditorWindow::ActionSpreadInfoExecute);
    ActionPreview = NewAction("ActionPreview", QStringLiteral("Эскиз"), QStringLiteral("Эскиз"),
                              "view-preview", &SpreadEditorWindow::ActionPreviewExecute);
    ActionImport = NewAction("ActionImport", QStringLiteral("Из файла обмена раскладами"),
                             QStringLiteral("Из файла обмена раскладами."), "document-import",
                             &SpreadEditorWindow::ActionImportExecute);
    ActionUndo = NewAction("ActionUndo", QStringLiteral("Отменить"),
                           QStringLiteral("Отменить последнее изменение"), "edit-undo",
                           &SpreadEditorWindow::ActionUndoExecute);
    ActionUndo->setShortcut(QKeySequence::Undo);
    ActionRedo = NewAction("ActionRedo", QStringLiteral("Повторить"),
                           QStringLiteral("Повторить отменённое изменение"), "edit-redo",
                           &SpreadEditorWindow::ActionRedoExecute);
    // Redo answers both Ctrl+Shift+Z and Ctrl+Y.
    ActionRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    ActionHelp =
        NewAction("ActionHelp", QStringLiteral("Вызов справки"), QStringLiteral("Вызов справки"),
                  "help-contents", &SpreadEditorWindow::ActionHelpExecute);
    ActionHelp->setShortcut(QKeySequence::HelpContents);
    ActionAbout = NewAction("ActionAbout", QStringLiteral("О программе"), QString(), "help-about",
                            &SpreadEditorWindow::ActionAboutExecute);
    ActionExit =
        NewAction("dxBarButton19", QStringLiteral("Выход"), QString(), "application-exit", nullptr);
    connect(ActionExit, &QAction::triggered, this, &QWidget::close);
    // k runs from 1 to 5, giving LF1..LF5 in m_lf[k-1]. OpenRecent gets the same 1-based k, which
    // matches files[k] in UpdateRecentFiles, where index 0 holds the current file. The entries
    // stay hidden until UpdateRecentFiles fills them.
    for (int k = 1; k <= 5; ++k) {
        m_lf[k - 1] = NewAction(qPrintable(QStringLiteral("LF%1").arg(k)), QString(), QString(),
                                nullptr, nullptr);
        m_lf[k - 1]->setVisible(false);
        connect(m_lf[k - 1], &QAction::triggered, this,
                [this, k] { Guarded([this, k] { OpenRecent(k); }); });
    }

    // These actions start disabled.
    ActionSave->setEnabled(false);
    ActionSaveAs->setEnabled(false);
    ActionSpreadInfo->setEnabled(false);
    ActionUndo->setEnabled(false);
    ActionRedo->setEnabled(false);
    // The title carries the modified mark exactly while there is something to save.
    connect(ActionSave, &QAction::enabledChanged, this, &QWidget::setWindowModified);
}

// Menus and toolbars share the same action objects, so enabling or checking an action shows in
// both places.
void SpreadEditorWindow::BuildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("Меню"));
    QMenu *file = bar->addMenu(QStringLiteral("Файл"));
    file->addActions({ActionNew, ActionLoad, ActionSave, ActionSaveAs});
    QMenu *import = file->addMenu(QStringLiteral("Импорт"));
    import->addAction(ActionImport);
    file->addSeparator();
    file->addAction(ActionExit);
    QMenu *tools = bar->addMenu(QStringLiteral("Инструменты"));
    tools->addAction(ActionUndo);
    tools->addAction(ActionRedo);
    tools->addSeparator();
    tools->addAction(ActionSpreadInfo);
    tools->addSeparator();
    tools->addActions({ActionPlace, ActionNumber, ActionSign});
    tools->addSeparator();
    tools->addActions({ActionDescribe, ActionMove, ActionRemove});
    tools->addSeparator();
    tools->addAction(ActionPreview);
    QMenu *help = bar->addMenu(QStringLiteral("Справка"));
    help->addActions({ActionHelp, ActionAbout});

    QToolBar *fileBar = addToolBar(QStringLiteral("Файл"));
    fileBar->setObjectName(QStringLiteral("ToolBarFile"));
    fileBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    fileBar->addAction(ActionNew);
    fileBar->addAction(ActionLoad);
    auto *recent = new QMenu(this);
    recent->setObjectName(QStringLiteral("RecentFiles"));
    for (QAction *lf : m_lf)
        recent->addAction(lf);
    // widgetForAction only finds the button after ActionLoad has been added, so the recent menu is
    // attached here. With MenuButtonPopup a click opens a file and the arrow shows the recent
    // list. If the cast fails, the menu is simply not attached.
    if (auto *button = qobject_cast<QToolButton *>(fileBar->widgetForAction(ActionLoad))) {
        button->setMenu(recent);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    fileBar->addAction(ActionSave);

    QToolBar *toolBar = addToolBar(QStringLiteral("Инструменты"));
    toolBar->setObjectName(QStringLiteral("ToolBarTools"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->addAction(ActionSpreadInfo);
    toolBar->addAction(ActionPreview);
    toolBar->addSeparator();
    toolBar->addAction(ActionPlace);
    toolBar->addSeparator();
    toolBar->addActions({ActionNumber, ActionSign});
    toolBar->addSeparator();
    toolBar->addActions({ActionDescribe, ActionMove, ActionRemove});
}

// An empty value, as on a first run, leaves the 1200×800 size set in the constructor.
void SpreadEditorWindow::RestorePlacement()
{
    QSettings settings = EditorSettings();
    settings.beginGroup(QLatin1String(kSettingsGroup));
    const QByteArray placement = settings.value(QStringLiteral("Placement")).toByteArray();
    if (!placement.isEmpty())
        restoreGeometry(placement);
}

// Each value is written and synced at once, so it reaches the store without waiting for the
// QSettings object to be destroyed.
void SpreadEditorWindow::StoreValue(const QString &key, const QVariant &value)
{
    QSettings settings = EditorSettings();
    settings.beginGroup(QLatin1String(kSettingsGroup));
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
}

// Files that no longer exist are dropped, and so are entries equal to path when compared in upper
// case. Path goes first, and the list is cut to six: the current file plus five for LF1..LF5.
// Example: [C:/a.vx, C:/B.vx, gone.vx] with path c:/b.vx gives [c:/b.vx, C:/a.vx], so LF1 shows
// a.vx and the rest are hidden.
void SpreadEditorWindow::UpdateRecentFiles(const QString &path)
{
    QStringList files;
    for (const QString &file : std::as_const(m_lastFiles))
        if (QFileInfo(file).isFile() && file.toUpper() != path.toUpper())
            files.append(file);
    files.insert(0, path);
    while (files.size() > 6)
        files.removeLast();
    m_lastFiles = files;
    for (int k = 1; k <= 5; ++k) {
        QAction *lf = m_lf[k - 1];
        // Slot k is shown only when files has an entry at index k; with six entries all five slots
        // show.
        lf->setVisible(k < files.size());
        if (k < files.size()) {
            lf->setText(
                QFileInfo(files[k]).fileName().replace(QLatin1Char('&'), QLatin1String("&&")));
            lf->setToolTip(QDir::toNativeSeparators(files[k]));
        }
    }
    StoreValue(QStringLiteral("LastFiles.Lines"), m_lastFiles);
}

// An enabled Save action stands for unsaved changes. Cancel keeps the window open. Yes saves, and
// still keeps the window open if Save stays enabled afterwards, meaning the save did not go
// through. No closes without saving.
void SpreadEditorWindow::closeEvent(QCloseEvent *event)
{
    if (ActionSave->isEnabled()) {
        const vtx::Answer answer =
            vtx::AskYesNoCancel(QStringLiteral("Сохранение изменений"),
                                QStringLiteral("Сохранить изменения в текущем раскладе?"));
        if (answer == vtx::Answer::Cancel) {
            event->ignore();
            return;
        }
        if (answer == vtx::Answer::Yes) {
            Guarded([this] { ActionSaveExecute(); });
            if (ActionSave->isEnabled()) {
                event->ignore();
                return;
            }
        }
    }
    // The geometry is stored only once the close goes ahead. The preview window is closed along
    // with the main window.
    StoreValue(QStringLiteral("Placement"), saveGeometry());
    m_previewForm->close();
    event->accept();
}

} // namespace vxeditor
