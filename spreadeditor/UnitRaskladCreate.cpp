// Building the main window: actions, menus, toolbars, the grid in its scroll area, the
// stored placement and recent files.
#include "UnitRaskladCreate.h"

#include "EditorUi.h"
#include "GridImage.h"
#include "Unit78Desc.h"
#include "UnitPreview.h"
#include "UnitRaskladInfo.h"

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

// Every settings read and write in this window goes through this one organization and application
// pair, so the placement, the last file and the recent list share one store.
QSettings EditorSettings()
{
    return QSettings(QStringLiteral("NoxGroup"), QStringLiteral("Vaticinatorix"));
}

} // namespace

// Wires the spread model to the grid image and the helper forms, then builds actions and menus and
// restores the stored placement. It then opens one of three things: the first argument if it names
// an existing file; otherwise the stored last file if it still exists; otherwise nothing, in which
// case it only refreshes the recent list. The opening runs inside Guarded.
TFormRaskladCreate::TFormRaskladCreate(const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormRaskladCreate"));
    setWindowIcon(ProgramIcon());
    resize(1200, 800);

    // The grid is fitted to the screen the window starts on; undo reloads it the same way.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        Createrasklad1.WorkArea = screen->availableGeometry().size();
    Createrasklad1.ColorFg = 8421504; // grey
    Createrasklad1.Height = 60;
    Createrasklad1.Width = 40;
    // The model draws into m_grid, the same image Image1 paints, so this pointer ties the model to
    // the window's lifetime; the destructor clears it.
    Createrasklad1.ImMain = &m_grid;
    // Each change reported by the model comes back here to push an undo snapshot and mark the
    // spread unsaved.
    Createrasklad1.OnChenge = [this] { Createrasklad1Chenge(); };

    m_descForm = new TForm78Desc(this);
    m_infoForm = new TFormRaskladInfo(this);
    m_previewForm = new TFormPreview(this);
    // The model asks for a position description through this callback. Every argument passes
    // straight to the description form, and the by-reference ones carry the edited values back to
    // the model.
    Createrasklad1.DescriptionEditor = [this](int index, bool turned, bool major, int deckKind,
                                              int descCount, int &angle, int &printGroup,
                                              int pgCount, QString &posText, vtx::TPos78Desc &descs,
                                              bool minor) {
        return m_descForm->EditPositionDescription(index, turned, major, deckKind, descCount, angle,
                                                   printGroup, pgCount, posText, descs, minor);
    };

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // A resizable contents widget stretches over the whole viewport, so its background fills it.
    // The grid keeps its own size, held top-centre by the layout below.
    ScrollBox1->setWidgetResizable(true);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("ScrollBox1Contents"));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, vtx::ColorFromValue(16247513));
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    Image1 = new TGridImage(&m_grid, box);
    // Hidden until a spread with a grid is loaded; ShowGrid decides its visibility from then on.
    Image1->setVisible(false);
    Image1->OnMouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
    Image1->OnMouseDown = [this] { Image1MouseDown(); };
    Image1->OnLeave = [this] { Image1Leave(); };
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 4, 0, 4);
    boxLayout->addWidget(Image1, 0, Qt::AlignHCenter | Qt::AlignTop);
    boxLayout->addStretch(1);
    ScrollBox1->setWidget(box);
    setCentralWidget(ScrollBox1);

    BuildActions();
    BuildMenus();

    // FormCreate.
    m_titleBase = QString::fromUtf8(kTitleBase);
    setWindowTitle(m_titleBase);
    // Counts spreads created with New in this session; the count feeds the default title and the
    // file name proposed by the first save.
    m_createdCount = 0;
    RestorePlacement();
    QSettings settings = EditorSettings();
    settings.beginGroup(QLatin1String(kSettingsGroup));
    // The recent list is kept whichever way the program starts, so a file opened from the
    // desktop does not wipe it.
    m_lastFiles = settings.value(QStringLiteral("LastFiles.Lines")).toStringList();
    const QString lastFile = settings.value(QStringLiteral("LastFile")).toString();
    settings.endGroup();
    // Only the first argument is looked at; any further ones are ignored.
    const QString argument = arguments.isEmpty() ? QString() : arguments.constFirst();
    Guarded([&] {
        if (!argument.isEmpty() && QFileInfo(argument).isFile())
            OpenSpread(QFileInfo(argument).absoluteFilePath());
        else if (!lastFile.isEmpty() && QFileInfo(lastFile).isFile())
            OpenSpread(lastFile);
        else
            UpdateRecentFiles(QString());
    });
}

TFormRaskladCreate::~TFormRaskladCreate()
{
    // These callbacks capture this and point at m_grid. Clearing them means nothing the model does
    // while members are torn down after this body can reach the window through them.
    Createrasklad1.OnChenge = nullptr;
    Createrasklad1.DescriptionEditor = nullptr;
    Createrasklad1.ImMain = nullptr;
}

QWidget *TFormRaskladCreate::GridWidget() const
{
    return Image1;
}

// Builds one action. The tooltip and status tip are set only for a non-empty hint, and a theme
// icon only when a name is given. When execute is given, triggered runs that member function
// inside Guarded, so a throwing command does not unwind into Qt's event loop. Without execute, the
// caller connects the action itself.
QAction *TFormRaskladCreate::NewAction(const char *name, const QString &text, const QString &hint,
                                       const char *icon, void (TFormRaskladCreate::*execute)())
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

// The action is checkable and joins the exclusive group, so checking one tool unchecks the others.
// Triggering it switches the model's tool mode and repaints the grid; unlike NewAction, this is
// not wrapped in Guarded.
QAction *TFormRaskladCreate::NewTool(const char *name, const QString &text, const QString &hint,
                                     const char *icon, int tool)
{
    QAction *action = NewAction(name, text, hint, icon, nullptr);
    action->setCheckable(true);
    m_tools->addAction(action);
    connect(action, &QAction::triggered, this, [this, tool] {
        Createrasklad1.SetToolMode(tool);
        Image1->update();
    });
    return action;
}

void TFormRaskladCreate::BuildActions()
{
    m_tools = new QActionGroup(this);
    m_tools->setExclusive(true);
    Action1 = NewTool("Action1", QStringLiteral("Разложить"), QStringLiteral("Разложить карты"),
                      "view-grid", vtx::TCreaterasklad::kToolLayOut);
    Action2 = NewTool("Action2", QStringLiteral("Пронумеровать"),
                      QStringLiteral("Пронумеровать карты в раскладе"), "format-list-ordered",
                      vtx::TCreaterasklad::kToolNumber);
    ActionSign = NewTool("ActionSign", QStringLiteral("Cигнификатор"),
                         QStringLiteral("Указать сигнификаторы"), "bookmark-new",
                         vtx::TCreaterasklad::kToolSign);
    Action3 = NewTool("Action3", QStringLiteral("Описание"),
                      QStringLiteral("Описание позиций в раскладе"), "text-field",
                      vtx::TCreaterasklad::kToolDescribe);
    Action4 = NewTool("Action4", QStringLiteral("Переместить"), QStringLiteral("Переместить"),
                      "transform-move", vtx::TCreaterasklad::kToolMove);
    ActionTo0 =
        NewTool("ActionTo0", QStringLiteral("Убрать"), QStringLiteral("Убрать карту из расклада"),
                "edit-delete", vtx::TCreaterasklad::kToolRemove);
    // setChecked emits toggled but not triggered, so this line only sets the check mark and leaves
    // the model's tool mode untouched.
    Action1->setChecked(true);

    ActionNew = NewAction("ActionNew", QStringLiteral("Создать..."),
                          QStringLiteral("Создать новый расклад"), "document-new",
                          &TFormRaskladCreate::ActionNewExecute);
    ActionNew->setShortcut(QKeySequence::New);
    ActionLoad = NewAction("ActionLoad", QStringLiteral("Открыть..."), QStringLiteral("Открыть"),
                           "document-open", &TFormRaskladCreate::ActionLoadExecute);
    ActionLoad->setShortcut(QKeySequence::Open);
    ActionSave = NewAction("ActionSave", QStringLiteral("Сохранить"), QStringLiteral("Сохранить"),
                           "document-save", &TFormRaskladCreate::ActionSaveExecute);
    ActionSave->setShortcut(QKeySequence::Save);
    ActionSaveAs = NewAction("ActionSaveAs", QStringLiteral("Сохранить как..."),
                             QStringLiteral("Сохранить как..."), "document-save-as",
                             &TFormRaskladCreate::ActionSaveAsExecute);
    ActionRaskladInfo = NewAction("ActionRaskladInfo", QStringLiteral("Описание расклада"),
                                  QStringLiteral("Описание расклада"), "document-properties",
                                  &TFormRaskladCreate::ActionRaskladInfoExecute);
    ActionPreview = NewAction("ActionPreview", QStringLiteral("Эскиз"), QStringLiteral("Эскиз"),
                              "view-preview", &TFormRaskladCreate::ActionPreviewExecute);
    ActionImport = NewAction("ActionImport", QStringLiteral("Из файла обмена раскладами"),
                             QStringLiteral("Из файла обмена раскладами."), "document-import",
                             &TFormRaskladCreate::ActionImportExecute);
    ActionUndo = NewAction("ActionUndo", QStringLiteral("Отменить"),
                           QStringLiteral("Отменить последнее изменение"), "edit-undo",
                           &TFormRaskladCreate::ActionUndoExecute);
    ActionUndo->setShortcut(QKeySequence::Undo);
    ActionHelp =
        NewAction("ActionHelp", QStringLiteral("Вызов справки"), QStringLiteral("Вызов справки"),
                  "help-contents", &TFormRaskladCreate::ActionHelpExecute);
    ActionHelp->setShortcut(QKeySequence::HelpContents);
    ActionAbout = NewAction("ActionAbout", QStringLiteral("О программе"), QString(), "help-about",
                            &TFormRaskladCreate::ActionAboutExecute);
    // Exit has no command of its own. It calls close, which goes through closeEvent and its save
    // prompt.
    ActionExit =
        NewAction("dxBarButton19", QStringLiteral("Выход"), QString(), "application-exit", nullptr);
    connect(ActionExit, &QAction::triggered, this, &QWidget::close);
    // Makes five recent-file actions, LF1 to LF5. Action k opens m_lastFiles[k], so index 0, the
    // current file, never gets an entry.
    for (int k = 1; k <= 5; ++k) {
        m_lf[k - 1] = NewAction(qPrintable(QStringLiteral("LF%1").arg(k)), QString(), QString(),
                                nullptr, nullptr);
        m_lf[k - 1]->setVisible(false);
        connect(m_lf[k - 1], &QAction::triggered, this,
                [this, k] { Guarded([this, k] { OpenRecent(k); }); });
    }

    // These four stay disabled until a spread is opened or created. An enabled ActionSave also
    // serves as the "unsaved changes" flag that closeEvent and ConfirmDiscard read.
    ActionSave->setEnabled(false);
    ActionSaveAs->setEnabled(false);
    ActionRaskladInfo->setEnabled(false);
    ActionUndo->setEnabled(false);
}

void TFormRaskladCreate::BuildMenus()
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
    tools->addSeparator();
    tools->addAction(ActionRaskladInfo);
    tools->addSeparator();
    tools->addActions({Action1, Action2, ActionSign});
    tools->addSeparator();
    tools->addActions({Action3, Action4, ActionTo0});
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
    // The recent menu hangs off the Open toolbar button as a split popup. The cast check skips
    // this if the toolbar made some other widget for the action.
    if (auto *button = qobject_cast<QToolButton *>(fileBar->widgetForAction(ActionLoad))) {
        button->setMenu(recent);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    fileBar->addAction(ActionSave);

    QToolBar *toolBar = addToolBar(QStringLiteral("Инструменты"));
    toolBar->setObjectName(QStringLiteral("ToolBarTools"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->addAction(ActionRaskladInfo);
    toolBar->addAction(ActionPreview);
    toolBar->addSeparator();
    toolBar->addAction(Action1);
    toolBar->addSeparator();
    toolBar->addActions({Action2, ActionSign});
    toolBar->addSeparator();
    toolBar->addActions({Action3, Action4, ActionTo0});
}

// An empty stored value means nothing was saved yet, and the window keeps the 1200 by 800 size set
// in the constructor.
void TFormRaskladCreate::RestorePlacement()
{
    QSettings settings = EditorSettings();
    settings.beginGroup(QLatin1String(kSettingsGroup));
    const QByteArray placement = settings.value(QStringLiteral("Placement")).toByteArray();
    if (!placement.isEmpty())
        restoreGeometry(placement);
}

// Each call opens the store, writes one key and syncs at once, so the value is written out before
// the call returns rather than at some later point.
void TFormRaskladCreate::StoreValue(const QString &key, const QVariant &value)
{
    QSettings settings = EditorSettings();
    settings.beginGroup(QLatin1String(kSettingsGroup));
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
}

// Rebuilds the recent list with path first. Existing files that differ from path, compared
// case-insensitively, keep their order behind it, and the list is capped at six: the current file
// plus five shown. Example: with [A, B, C] and path B, the filter gives [A, C] and the insert
// gives [B, A, C]. LF1 then shows A, LF2 shows C, and LF3 to LF5 are hidden.
void TFormRaskladCreate::UpdateRecentFiles(const QString &path)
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
        lf->setVisible(k < files.size());
        if (k < files.size()) {
            // The ampersand is doubled so Qt does not read it as a mnemonic marker in the menu
            // text.
            lf->setText(
                QFileInfo(files[k]).fileName().replace(QLatin1Char('&'), QLatin1String("&&")));
            lf->setToolTip(QDir::toNativeSeparators(files[k]));
        }
    }
    StoreValue(QStringLiteral("LastFiles.Lines"), m_lastFiles);
}

// Asks about saving only when there are unsaved changes, judged by ActionSave being enabled.
// Cancel keeps the window open. Yes saves, and if ActionSave is still enabled afterwards (save
// dialog cancelled or the write failed), the close is refused. No closes and drops the changes.
// The placement is stored, and the separate preview window closed, only when the close goes ahead.
void TFormRaskladCreate::closeEvent(QCloseEvent *event)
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
    StoreValue(QStringLiteral("Placement"), saveGeometry());
    m_previewForm->close();
    event->accept();
}

} // namespace vxeditor
