/*
 * Builds the main window and connects it to the program's parts. The constructor creates the
 * spread and deck registries, the readings database, the deck and the spread, then builds every
 * command from tables, the menus and bottom toolbars, and the table, and finally loads the
 * starting deck and spread, each step guarded. Commands that other parts carry out run hooks from
 * MainWindowHooks, supplied by HookFactory or SetHooks, and UpdateActions enables such commands
 * only while their hook is set. The deck's load callbacks drive the progress window, and
 * DeckLoaded adjusts the subset commands to the kind of deck. Closing saves the toolbar layout,
 * and the destructor releases the views, the table and then the deck in a fixed order.
 */
#include "MainWindow.h"

#include "AppMessages.h"
#include "CardDescriptionView.h"
#include "CardsTable.h"
#include "DeckRegistry.h"
#include "LoadProgressWindow.h"
#include "PaintBox.h"
#include "PileBox.h"
#include "ProgramSettings.h"
#include "ReadingsDatabase.h"
#include "RtfText.h"
#include "SpreadInfoView.h"
#include "SpreadRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Settings group and key under which closeEvent saves the toolbar layout and ResetBars reads it
// back.
const char *const kMenuGroup = "Menu";
const char *const kBarStateKey = "State";

// Each call opens a new QSettings on the same fixed organisation and application names, so every
// reader and writer here shares one store.
QSettings Store()
{
    return QSettings(QStringLiteral("NoxGroup"), QStringLiteral("Vaticinatorix"));
}

} // namespace

MainWindow::MainWindow(const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent)
    , m_programFolder(vtx::DataFolder())
    , m_arguments(arguments)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Vaticinatorix"));
    setContextMenuPolicy(Qt::NoContextMenu);

    // Created without a parent, so the progress window is its own top-level window.
    m_loadProgress = std::make_unique<LoadProgressWindow>();
    m_spreadRegistry = std::make_unique<SpreadRegistry>(m_programFolder);
    // The spread registry reports its folder scans through these callbacks.
    m_spreadRegistry->OnShowLoadProgress = [this](const QString &caption) {
        ShowLoadProgress(caption);
    };
    m_spreadRegistry->OnSetLoadProgress = [this](int percent) { SetLoadProgress(percent); };
    m_spreadRegistry->OnHideLoadProgress = [this] { m_loadProgress->hide(); };
    m_deckRegistry = std::make_unique<DeckRegistry>(m_programFolder);
    m_readingsDb = std::make_unique<ReadingsDatabase>(m_programFolder);

    m_deck = std::make_unique<Deck>();
    // The table is drawn in device pixels: on a scaled screen the pile back is sized for the
    // screen's device pixels.
    if (const QScreen *screen = QGuiApplication::primaryScreen();
        screen && screen->devicePixelRatio() != 1)
        m_deck->SetScreenHeight(qRound(screen->geometry().height() * screen->devicePixelRatio()));
    // The callbacks are set before anything can load a deck, so the first load already reports
    // progress.
    m_deck->OnBeginLoadCard = [this](Deck &, int progress, int count) {
        DeckLoadStarted(progress, count);
    };
    m_deck->OnLoadCard = [this](Deck &, int progress, int count) { CardLoaded(progress, count); };
    m_deck->OnEndLoadCard = [this](Deck &, bool newDeck, DeckKind type) {
        DeckLoaded(newDeck, type);
    };
    m_deck->AnnounceNewDeck = false;
    m_spread = std::make_unique<vtx::Spread>();

    // CreateActions must come first: the menus and bars look each command up by name through
    // Action.
    CreateActions();
    CreateMenusAndBars();
    CreateTable();

    // One tick a minute is enough, since ClockText shows only hours and minutes. TickClock below
    // sets the text before the first tick.
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(60000);
    connect(m_clockTimer, &QTimer::timeout, this,
            [this] { vtxapp::Guarded([this] { TickClock(); }); });

    // Start-up lays the spread out for the size the maximised window will have.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize());
    else
        resize(1280, 800);
    // The layout is activated now rather than at the first show, so the surface already has its
    // final size when Loaded runs.
    ensurePolished();
    layout()->activate();
    m_surface->Loaded();
    // FormCreate: every step is guarded, so a damaged table or file still leaves a window.
    vtxapp::Guarded([this] { m_readingsDb->Upgrade(); });
    ResetBars(kBarVersion);
    TickClock();
    m_clockTimer->start();
    // Hooks come before the start-up load, which may call m_hooks.ImportExchangeFile.
    if (HookFactory)
        m_hooks = HookFactory(*this);
    vtxapp::Guarded([this] { LoadStartupDeckAndSpread(); });
    vtxapp::Guarded(
        [this] { m_table->SetDatabaseName(m_readingsDb->Database().connectionName()); });
    // Runs once the deck and spread are loaded, so the status texts name them and the hooked
    // commands match the hooks.
    UpdateActions();
    m_started = true;
}

MainWindow::~MainWindow()
{
    // FormDestroy: the two paths survive the run. The table returns its cards before the
    // deck saves its state.
    vtxapp::Guarded([] { vxsettings::SaveLastDeckAndSpread(CurrentSettings()); });
    // The description view goes before the deck, since its card refers to the deck's pictures.
    CardDescriptionView::Destroy();
    m_table.reset();
    vtxapp::Guarded([this] { m_deck.reset(); });
}

// Finds a direct child action by object name and returns null for an unknown name, so names used
// with it must be ones created in CreateActions.
QAction *MainWindow::Action(const char *name) const
{
    return findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

// The hint serves as both tooltip and status tip. A null execute leaves the action unconnected;
// hooked commands get their connection later in CreateActions.
QAction *MainWindow::NewAction(const char *name, const QString &text, const QString &hint,
                               void (MainWindow::*execute)())
{
    auto *action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (execute)
        connect(action, &QAction::triggered, this,
                [this, execute] { vtxapp::Guarded([this, execute] { (this->*execute)(); }); });
    return action;
}

void MainWindow::CreateActions()
{
    // One row per command: object name, UTF-8 text and hint, handler (null when a hook or nothing
    // runs it), theme icon name (null for none), and shortcut (empty for none).
    struct Def
    {
        const char *name;
        const char *text;
        const char *hint;
        void (MainWindow::*execute)();
        const char *icon;
        QKeySequence shortcut;
    };
    // Rows with a null handler are either connected to hooks below or, like "ActionTime", only
    // display text.
    const Def defs[] = {
        {"ActionVibor", "Выбор", "Вытянуть карту для расклада", &MainWindow::ActionChooseExecute,
         "games-config-custom", QKeySequence(Qt::CTRL | Qt::Key_1)},
        {"ActionShift", "Сдвинуть", "Сдвинуть карты", &MainWindow::ActionShiftExecute,
         "object-flip-vertical", QKeySequence(Qt::CTRL | Qt::Key_2)},
        {"ActionShuffle", "Тасовать", "Тасовать карты", &MainWindow::ActionShuffleExecute,
         "media-playlist-shuffle", QKeySequence(Qt::CTRL | Qt::Key_3)},
        {"ActionDop", "Доп. карта", "Вытянуть дополнительную карту для позиции в раскладе",
         &MainWindow::ActionExtraCardExecute, "list-add", QKeySequence(Qt::CTRL | Qt::Key_4)},
        {"ActionFree", "Произвольно", "Произвольное выкладывание карт.",
         &MainWindow::ActionFreeExecute, "transform-move", QKeySequence(Qt::CTRL | Qt::Key_5)},
        {"ActionTClear", "Очистить", "Убрать карты в колоду", &MainWindow::ActionTClearExecute,
         "edit-clear-all", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"ActionTNew", "Сменить расклад", "Выбрать другой расклад", nullptr, "view-grid",
         QKeySequence(Qt::CTRL | Qt::Key_T)},
        {"ActionTAbout", "О раскладе", "Описание расклада", &MainWindow::ActionTAboutExecute,
         "documentinfo", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {"ActionDeckChenge", "Сменить колоду", "Сменить колоду", nullptr, "view-media-artist",
         QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"ActionViewDeck", "Просмотр колоды", "Посмотреть все карты в колоде",
         &MainWindow::ActionViewDeckExecute, "view-preview", QKeySequence(Qt::CTRL | Qt::Key_B)},
        {"ActionOpenedDeck",
         "Открыть карты в колоде",
         "Открыть карты в колоде",
         &MainWindow::ActionOpenedDeckExecute,
         "view-visible",
         {}},
        {"ActionTurned",
         "Использовать перевёрнутые арканы",
         "Использовать перевёрнутые арканы",
         &MainWindow::ActionTurnedExecute,
         "object-rotate-right",
         {}},
        {"ActionAllArcanes",
         "Все арканы",
         "Все арканы",
         &MainWindow::ActionAllArcanesExecute,
         nullptr,
         {}},
        {"ActionMajor",
         "Старшие арканы",
         "Старшие арканы",
         &MainWindow::ActionMajorExecute,
         nullptr,
         {}},
        {"ActionMinor",
         "Младшие арканы",
         "Младшие арканы",
         &MainWindow::ActionMinorExecute,
         nullptr,
         {}},
        {"ActionTSave", "Сохранить", "Сохранить текущий расклад", nullptr, "document-save",
         QKeySequence::Save},
        {"ActionTLoad", "Загрузить", "Загрузить сохранённый расклад", nullptr, "document-open",
         QKeySequence::Open},
        {"ActionStatistics",
         "Статистика",
         "Статистика сохранённых раскладов",
         nullptr,
         "view-statistics",
         {}},
        {"ActionTPrint", "Печать", "Распечатать трактование расклада", nullptr, "document-print",
         QKeySequence::Print},
        {"ActionKlients", "Клиенты...", "Клиенты", nullptr, "system-users", {}},
        {"ActionERTF",
         "В Word документ (rtf)",
         "В Word документ (rtf)",
         nullptr,
         "document-export",
         {}},
        {"ActionERTFpict",
         "В Word документ с картинками (rtf)",
         "В Word документ с картинками (rtf)",
         nullptr,
         "document-export",
         {}},
        {"ActionEPDF", "Экспорт в PDF", "Экспорт в PDF", nullptr, "application-pdf", {}},
        {"ActionEClipBoard", "В буфер обмена", "В буфер обмена", nullptr, "edit-copy",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {"ActionEClipBoardPict",
         "В буфер обмена с картинками",
         "В буфер обмена с картинками",
         nullptr,
         "edit-copy",
         {}},
        {"ActionExportVTX",
         "В формат Vaticinatorix",
         "В формат Vaticinatorix",
         nullptr,
         "document-send",
         {}},
        {"ActionImportVTX",
         "Из формата Vaticinatorix",
         "Из формата Vaticinatorix",
         nullptr,
         "document-import",
         {}},
        {"ActionINI", "Параметры", "Параметры программы", &MainWindow::ActionSettingsExecute,
         "configure", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"ActionAddDeck", "Подключить колоду", "Подключить колоду", nullptr, "list-add", {}},
        {"ActionAddRasklad", "Подключить расклад", "Подключить расклад", nullptr, "list-add", {}},
        {"ActionBackup",
         "Резервная копия",
         "Резервная копия базы раскладов и параметров",
         nullptr,
         "document-save-all",
         {}},
        {"ActionRestore",
         "Восстановить",
         "Восстановить базу раскладов из резервной копии",
         nullptr,
         "document-revert",
         {}},
        {"ActionAbout",
         "О программе",
         "О программе",
         &MainWindow::ActionAboutExecute,
         "help-about",
         {}},
        {"ActionShortHelp", "Помощь", "Быстрая справка по использованию программы",
         &MainWindow::ActionShortHelpExecute, "help-contents", QKeySequence::HelpContents},
        {"ActionMinimize", "Свернуть", "Свернуть окно в кнопку на панели задач",
         &MainWindow::ActionMinimizeExecute, "window-minimize", QKeySequence(Qt::CTRL | Qt::Key_M)},
        {"ActionExit", "Выход", "Завершить работу программы", &MainWindow::ActionExitExecute,
         "application-exit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"ActionTime", "0:00", "Текущее время", nullptr, nullptr, {}},
        {"ActionFullScreen", "Во весь экран", "Стол во весь экран без рамки окна",
         &MainWindow::ActionFullScreenExecute, "view-fullscreen", QKeySequence(Qt::Key_F11)},
    };
    for (const Def &def : defs) {
        QAction *action = NewAction(def.name, QString::fromUtf8(def.text),
                                    QString::fromUtf8(def.hint), def.execute);
        if (def.icon)
            action->setIcon(QIcon::fromTheme(QLatin1String(def.icon)));
        if (!def.shortcut.isEmpty())
            action->setShortcut(def.shortcut);
    }
    Action("ActionTLoad")->setIconText(QStringLiteral("Загрузить"));

    // The commands other parts of the program carry out: each runs its hook.
    struct HookDef
    {
        const char *name;
        std::function<void()> MainWindowHooks::*hook;
        bool checkComplete;
    };
    const HookDef hooks[] = {
        {"ActionTNew", &MainWindowHooks::ChangeSpread, false},
        {"ActionDeckChenge", &MainWindowHooks::ChangeDeck, false},
        {"ActionTSave", &MainWindowHooks::SaveReading, false},
        {"ActionTLoad", &MainWindowHooks::OpenReading, false},
        {"ActionStatistics", &MainWindowHooks::Statistics, false},
        {"ActionTPrint", &MainWindowHooks::Print, true},
        {"ActionKlients", &MainWindowHooks::Clients, false},
        {"ActionERTF", &MainWindowHooks::ExportRtf, true},
        {"ActionERTFpict", &MainWindowHooks::ExportRtfWithPictures, true},
        {"ActionEPDF", &MainWindowHooks::ExportPdf, true},
        {"ActionEClipBoard", &MainWindowHooks::CopyToClipboard, true},
        {"ActionEClipBoardPict", &MainWindowHooks::CopyToClipboardWithPictures, true},
        {"ActionExportVTX", &MainWindowHooks::ExportExchange, false},
        {"ActionImportVTX", &MainWindowHooks::ImportExchange, false},
        {"ActionAddDeck", &MainWindowHooks::AttachDeck, false},
        {"ActionAddRasklad", &MainWindowHooks::AttachSpread, false},
        {"ActionBackup", &MainWindowHooks::Backup, false},
        {"ActionRestore", &MainWindowHooks::Restore, false},
    };
    for (const HookDef &def : hooks) {
        // Copied out of the table so the lambda captures values, not a reference into the local
        // array.
        auto member = def.hook;
        const bool check = def.checkComplete;
        connect(Action(def.name), &QAction::triggered, this, [this, member, check] {
            // The member is read from m_hooks at trigger time, so hooks replaced later by SetHooks
            // take effect without reconnecting.
            vtxapp::Guarded([&] { RunHook(m_hooks.*member, check); });
        });
    }

    // A QActionGroup is exclusive by default: exactly one of the five table modes is checked,
    // starting with "Выбор".
    m_stateGroup = new QActionGroup(this);
    for (const char *name :
         {"ActionVibor", "ActionShift", "ActionShuffle", "ActionDop", "ActionFree"}) {
        Action(name)->setCheckable(true);
        m_stateGroup->addAction(Action(name));
    }
    Action("ActionVibor")->setChecked(true);

    // Independent on/off settings, outside any group.
    for (const char *name : {"ActionOpenedDeck", "ActionTurned"})
        Action(name)->setCheckable(true);

    // The three whole-deck choices and the ten parts below share this one exclusive group, so one
    // subset of the thirteen is checked at a time.
    m_subsetGroup = new QActionGroup(this);
    for (const char *name : {"ActionAllArcanes", "ActionMajor", "ActionMinor"}) {
        Action(name)->setCheckable(true);
        m_subsetGroup->addAction(Action(name));
    }
    Action("ActionAllArcanes")->setChecked(true);

    struct PartDef
    {
        const char *name;
        const char *text;
        DeckSubset subset;
    };
    const PartDef parts[] = {
        {"ActionCardOnlyWands", "Жезлы", DeckSubset::Wands},
        {"ActionCardOnlyWands_1_10", "Жезлы без придворных карт", DeckSubset::Wands1to10},
        {"ActionCardOnlyCups", "Кубки", DeckSubset::Cups},
        {"ActionCardOnlyCups_1_10", "Кубки без придворных карт", DeckSubset::Cups1to10},
        {"ActionCardOnlySwords", "Мечи", DeckSubset::Swords},
        {"ActionCardOnlySwords_1_10", "Мечи без придворных карт", DeckSubset::Swords1to10},
        {"ActionCardOnlyCoins", "Денарии", DeckSubset::Coins},
        {"ActionCardOnlyCoins_1_10", "Денарии без придворных карт", DeckSubset::Coins1to10},
        {"ActionCardOnlyCourt", "Карты двора", DeckSubset::Court},
        {"ActionCardOnlyMinorNotCourt", "Младшие арканы без придворных карт",
         DeckSubset::MinorNotCourt},
    };
    for (const PartDef &part : parts) {
        const QString text = QString::fromUtf8(part.text);
        QAction *action = NewAction(part.name, text, text, nullptr);
        action->setCheckable(true);
        m_subsetGroup->addAction(action);
        // Copied so each connection carries its own subset value.
        const DeckSubset subset = part.subset;
        connect(action, &QAction::triggered, this,
                [this, subset] { vtxapp::Guarded([&] { KeepSubsetExecute(subset); }); });
    }

    // QAction shortcuts work only on actions added to a widget, so every direct child action is
    // added to the window here.
    for (QAction *action : findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        addAction(action); // shortcuts work while the menus are closed, also in full screen
}

void MainWindow::CreateMenusAndBars()
{
    // A null name in the list inserts a separator.
    auto add = [this](QMenu *menu, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (!name)
                menu->addSeparator();
            else
                menu->addAction(Action(name));
        }
    };

    auto *help = new QMenu(QStringLiteral("Помощь"), this);
    help->setObjectName(QStringLiteral("MenuHelp"));
    add(help, {"ActionAbout", nullptr, "ActionShortHelp"});

    auto *service = new QMenu(QStringLiteral("Сервис"), this);
    service->setObjectName(QStringLiteral("MenuService"));
    add(service, {"ActionINI", nullptr, "ActionKlients", nullptr, "ActionBackup", "ActionRestore",
                  nullptr, "ActionAddDeck", "ActionAddRasklad"});

    m_menuSpread = new QMenu(QStringLiteral("Расклад"), this);
    m_menuSpread->setObjectName(QStringLiteral("MenuSpread"));
    add(m_menuSpread, {"ActionTClear", "ActionTNew", nullptr, "ActionTAbout", nullptr});
    // "Открыть" mirrors ActionTLoad in the menu: same icon, same shortcut text, same status tip.
    // Triggering it triggers ActionTLoad, and ActionTLoad's enabled changes follow it.
    QAction *open =
        m_menuSpread->addAction(Action("ActionTLoad")->icon(), QStringLiteral("Открыть"));
    open->setObjectName(QStringLiteral("MenuItemOpen"));
    open->setShortcut(Action("ActionTLoad")->shortcut());
    open->setShortcutContext(Qt::WidgetShortcut); // the action itself holds the shortcut
    open->setStatusTip(Action("ActionTLoad")->statusTip());
    connect(open, &QAction::triggered, Action("ActionTLoad"), &QAction::trigger);
    connect(Action("ActionTLoad"), &QAction::enabledChanged, open, &QAction::setEnabled);
    m_menuSpread->addAction(Action("ActionTSave"));
    m_menuSpread->addAction(Action("ActionStatistics"));
    m_menuSpread->addSeparator();
    QMenu *import = m_menuSpread->addMenu(QStringLiteral("Импорт"));
    add(import, {"ActionImportVTX"});
    QMenu *exportMenu = m_menuSpread->addMenu(QStringLiteral("Экспорт"));
    add(exportMenu, {"ActionExportVTX", nullptr, "ActionEClipBoard", "ActionERTF", nullptr,
                     "ActionEClipBoardPict", "ActionERTFpict", nullptr, "ActionEPDF"});
    m_menuSpread->addSeparator();
    m_menuSpread->addAction(Action("ActionTPrint"));

    m_menuDeck = new QMenu(QStringLiteral("Колода"), this);
    m_menuDeck->setObjectName(QStringLiteral("MenuDeck"));
    add(m_menuDeck, {"ActionVibor", "ActionShift", "ActionShuffle", "ActionDop", "ActionFree",
                     nullptr, "ActionDeckChenge", "ActionViewDeck", "ActionOpenedDeck", nullptr,
                     "ActionTurned", nullptr, "ActionAllArcanes", "ActionMajor", "ActionMinor"});
    m_menuDeckPart = m_menuDeck->addMenu(QStringLiteral("Часть колоды..."));
    m_menuDeckPart->setObjectName(QStringLiteral("MenuDeckPart"));
    add(m_menuDeckPart,
        {"ActionCardOnlyWands", "ActionCardOnlyWands_1_10", nullptr, "ActionCardOnlyCups",
         "ActionCardOnlyCups_1_10", nullptr, "ActionCardOnlySwords", "ActionCardOnlySwords_1_10",
         nullptr, "ActionCardOnlyCoins", "ActionCardOnlyCoins_1_10", nullptr, "ActionCardOnlyCourt",
         "ActionCardOnlyMinorNotCourt"});
    // The reading menu is refreshed every time the deck menu opens.
    connect(m_menuDeck, &QMenu::aboutToShow, this,
            [this] { vtxapp::Guarded([this] { UpdateReadingMenu(); }); });

    m_menuMain = new QMenu(QStringLiteral("Меню"), this);
    m_menuMain->setObjectName(QStringLiteral("MenuMain"));
    // The same QMenu objects also go straight onto the menu bar below; a menu can appear in both
    // places.
    m_menuMain->addMenu(help);
    m_menuMain->addMenu(service);
    m_menuMain->addMenu(m_menuSpread);
    m_menuMain->addMenu(m_menuDeck);
    m_menuMain->addSeparator();
    m_menuMain->addAction(Action("ActionFullScreen"));
    m_menuMain->addAction(Action("ActionMinimize"));
    m_menuMain->addSeparator();
    m_menuMain->addAction(Action("ActionExit"));

    // The menu bar: "Меню" first, then its submenus directly, as a desktop menu bar has them.
    QMenuBar *bar = menuBar();
    bar->addMenu(m_menuMain);
    bar->addMenu(m_menuDeck);
    bar->addMenu(m_menuSpread);
    bar->addMenu(service);
    bar->addMenu(help);

    // Bars live only at the bottom and cannot float. Their show-hide toggle is disabled, so they
    // cannot be hidden. The object name lets saveState and restoreState match the bar.
    auto newBar = [this](const char *name, const QString &title) {
        auto *toolBar = new QToolBar(title, this);
        toolBar->setObjectName(QLatin1String(name));
        toolBar->setAllowedAreas(Qt::BottomToolBarArea);
        toolBar->setFloatable(false);
        toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toolBar->toggleViewAction()->setEnabled(false);
        addToolBar(Qt::BottomToolBarArea, toolBar);
        return toolBar;
    };
    m_barDeck = newBar("BarDeck", QStringLiteral("Колода"));
    for (const char *name :
         {"ActionVibor", "ActionShift", "ActionShuffle", "ActionDop", "ActionFree"})
        m_barDeck->addAction(Action(name));

    m_barSpread = newBar("BarSpread", QStringLiteral("Расклад"));
    // InstantPopup opens the menu on any click. The button is named "Button" plus the menu's
    // object name, for example "ButtonMenuDeck".
    auto addMenuButton = [](QToolBar *toolBar, QMenu *menu, const char *icon) {
        auto *button = new QToolButton(toolBar);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setText(menu->title());
        button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setObjectName(QStringLiteral("Button") + menu->objectName());
        toolBar->addWidget(button);
    };
    addMenuButton(m_barSpread, m_menuDeck, "view-media-playlist");
    m_barSpread->addAction(Action("ActionTClear"));
    m_barSpread->addAction(Action("ActionTAbout"));
    addMenuButton(m_barSpread, m_menuSpread, "view-list-details");
    m_barSpread->addAction(Action("ActionMinimize"));

    m_barTime = newBar("BarTime", QStringLiteral("Время"));
    // The clock bar shows the time as text only.
    m_barTime->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_barTime->addAction(Action("ActionTime"));

    m_statusDeck = new QLabel(this);
    m_statusDeck->setObjectName(QStringLiteral("StatusDeck"));
    m_statusSpread = new QLabel(this);
    m_statusSpread->setObjectName(QStringLiteral("StatusSpread"));
    // Permanent widgets sit at the right of the status bar: the spread first, then the deck.
    statusBar()->addPermanentWidget(m_statusSpread);
    statusBar()->addPermanentWidget(m_statusDeck);
}

// When the stored version differs, including the first run when nothing is stored and -1 is read,
// the new version is recorded and the saved layout dropped, so the default bars stay. With the
// same version, a saved layout is restored; restoreState also rejects a state saved under another
// version number.
void MainWindow::ResetBars(int version)
{
    QSettings store = Store();
    const int stored = store.value(QStringLiteral("Params/ResetBarVersion"), -1).toInt();
    if (stored != version) {
        // A layout saved by an older version may lack bars or hold removed ones.
        store.setValue(QStringLiteral("Params/ResetBarVersion"), version);
        store.remove(QLatin1String(kMenuGroup));
        store.sync();
        return;
    }
    const QByteArray state =
        store.value(QLatin1String(kMenuGroup) + QLatin1Char('/') + QLatin1String(kBarStateKey))
            .toByteArray();
    if (!state.isEmpty())
        restoreState(state, version);
}

void MainWindow::TickClock()
{
    // The clock text goes on the action, and its tooltip carries the long date.
    Action("ActionTime")->setText(ClockText(QTime::currentTime()));
    Action("ActionTime")->setToolTip(vtx::RussianLongDate(QDate::currentDate()));
}

// The hour has no padding, and the minutes are always two digits: 9:05, 14:30.
QString MainWindow::ClockText(const QTime &time)
{
    return QString::number(time.hour()) + QLatin1Char(':') +
           QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
}

// Ensures and refreshes both registries before choosing what to open. The deck defaults to
// DeckState.dat in the first deck folder, and the remembered last deck replaces it when that
// setting is on and its folder exists.
void MainWindow::LoadStartupDeckAndSpread()
{
    m_deckRegistry->EnsureDeckRegistry();
    m_spreadRegistry->EnsureRegistry();
    m_spreadRegistry->RefreshRegistry(false, false);

    const ProgramSettings &ini = CurrentSettings();
    QString statePath = m_deckRegistry->FirstDeckFolder() + QStringLiteral("/DeckState.dat");
    if (ini.LoadLastDeck && !ini.LastDeck.isEmpty() &&
        QFileInfo(ini.LastDeck).absoluteDir().exists())
        statePath = ini.LastDeck;

    // A path the registry does not know is opened as given, and counts as a deck file when it ends
    // in .vxk.
    DeckInfo info = m_deckRegistry->GetDeckInfo(QFileInfo(statePath).absolutePath());
    if (info.NotFound) {
        info.BackgroundPath.clear();
        info.OpenPath = statePath;
        info.IsDeckFile = statePath.endsWith(QLatin1String(".vxk"), Qt::CaseInsensitive);
    }
    // A deck file remembered as the last deck is named by the file, not by its folder.
    if (statePath.endsWith(QLatin1String(".vxk"), Qt::CaseInsensitive) &&
        QFileInfo(statePath).isFile()) {
        info.OpenPath = statePath;
        info.IsDeckFile = true;
    }

    // The spread is way.vxa in the program's spread folder, or else the first registered spread.
    // The remembered last spread replaces it when that setting is on and the file exists.
    CurrentSpreadFile = vtx::ResolvePath(m_programFolder, QStringLiteral("Arranging\\way.vxa"));
    if (!QFileInfo(CurrentSpreadFile).isFile())
        CurrentSpreadFile = m_spreadRegistry->FirstSpreadFile();
    if (ini.LoadLastSpread && !ini.LastSpread.isEmpty() && QFileInfo(ini.LastSpread).isFile())
        CurrentSpreadFile = ini.LastSpread;

    // The background is set before the deck is loaded.
    LoadTableBackground(info);

    const QString first = m_arguments.value(0);
    // A spread exchange file given as the first argument is opened through the import hook. In
    // that case this method does not load the deck itself.
    if (!first.isEmpty() && QFileInfo(first).isFile() &&
        vtx::Spread::DetectFormat(first) == vtx::kChunkSpread && m_hooks.ImportExchangeFile)
        m_hooks.ImportExchangeFile(first);
    else
        LoadDeck(info.OpenPath, info.IsDeckFile);

    ApplyOpened(CurrentSettings().OpenDrawnCards);
    // The next activation of the window shows the spread description once; see FormActivate.
    ShowInfoOnActivate = true;
}

void MainWindow::FormActivate()
{
    // One-shot: the flag is cleared before the view is shown.
    if (!ShowInfoOnActivate)
        return;
    ShowInfoOnActivate = false;
    SpreadInfoView::Instance().ShowRtf(SpreadInfoRtf());
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The announcement is queued with a zero-delay timer, so the message box comes after the
    // window is on screen.
    if (m_newDeckToAnnounce) {
        m_newDeckToAnnounce = false;
        QTimer::singleShot(0, this, [] { vtx::ShowInformation(Deck::NewDeckMessage()); });
    }
}

void MainWindow::changeEvent(QEvent *event)
{
    // Only an activation change that leaves this window active counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        vtxapp::Guarded([this] { FormActivate(); });
    QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The animation runs inside a press on the pile: the window may go only after it.
    if (m_deckBox && m_deckBox->Animating()) {
        event->ignore();
        connect(m_deckBox, &PileBox::AnimationFinished, this, &QWidget::close,
                Qt::SingleShotConnection);
        return;
    }
    // The layout is saved under kBarVersion, the version ResetBars checks.
    QSettings store = Store();
    store.setValue(QLatin1String(kMenuGroup) + QLatin1Char('/') + QLatin1String(kBarStateKey),
                   saveState(kBarVersion));
    // Other visible top-level windows, such as the card views, are closed with the main one.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->close();
    if (m_hooks.AtExit)
        vtxapp::Guarded([this] { m_hooks.AtExit(); });
    QMainWindow::closeEvent(event);
}

void MainWindow::DeckLoadStarted(int progress, int count)
{
    // The range is set even while the main window is hidden. The bar is shown only when the window
    // is visible, and SetLoadProgress ignores a hidden window, so a start-up load shows no bar.
    m_loadProgress->SetRange(count, progress);
    if (isVisible())
        ShowLoadProgress(QStringLiteral("Загрузка колоды..."));
}

void MainWindow::CardLoaded(int progress, int)
{
    SetLoadProgress(progress);
}

// A full deck enables the deck-part menu, shows all three subset choices, checks "Все арканы" and
// returns every set-aside card. A major-only deck hides "Все арканы" and "Младшие арканы",
// disables the parts, checks "Старшие арканы" and keeps only the major arcana. Any other kind
// leaves the commands as they are.
void MainWindow::DeckLoaded(bool newDeck, DeckKind deckType)
{
    if (newDeck) {
        // At start the message waits for the window: over the splash it has no owner.
        if (isVisible())
            vtx::ShowInformation(Deck::NewDeckMessage());
        else
            m_newDeckToAnnounce = true;
        ActionShuffleExecute();
        // Laying out the spread clears the table, which returns to "Выбор": shuffling is
        // asked for again after it.
        m_shuffleAfterLoad = true;
    }
    if (deckType == dtFull) {
        m_menuDeckPart->setEnabled(true);
        Action("ActionAllArcanes")->setVisible(true);
        Action("ActionAllArcanes")->setChecked(true);
        Action("ActionMajor")->setVisible(true);
        Action("ActionMinor")->setVisible(true);
        m_deck->ReturnAllSetAside();
        RedrawPile();
    } else if (deckType == dtMajor) {
        m_menuDeckPart->setEnabled(false);
        Action("ActionAllArcanes")->setVisible(false);
        Action("ActionMinor")->setVisible(false);
        Action("ActionMajor")->setVisible(true);
        Action("ActionMajor")->setChecked(true);
        m_deck->KeepMajor();
        RedrawPile();
    }
}

void MainWindow::ShowLoadProgress(const QString &caption)
{
    m_loadProgress->ShowLoadProgress(caption);
}

void MainWindow::SetLoadProgress(int percent)
{
    m_loadProgress->SetLoadProgress(percent);
}

void MainWindow::SetHooks(const MainWindowHooks &hooks)
{
    // Replaces every hook at once, then refreshes which commands are enabled.
    m_hooks = hooks;
    UpdateActions();
}

void MainWindow::UpdateActions()
{
    // Each listed command is enabled exactly when its hook is set. ActionBackup and ActionRestore
    // are connected to hooks but not listed, so this method does not change their state.
    const std::pair<const char *, std::function<void()> MainWindowHooks::*> hooked[] = {
        {"ActionTNew", &MainWindowHooks::ChangeSpread},
        {"ActionDeckChenge", &MainWindowHooks::ChangeDeck},
        {"ActionTSave", &MainWindowHooks::SaveReading},
        {"ActionTLoad", &MainWindowHooks::OpenReading},
        {"ActionStatistics", &MainWindowHooks::Statistics},
        {"ActionTPrint", &MainWindowHooks::Print},
        {"ActionKlients", &MainWindowHooks::Clients},
        {"ActionERTF", &MainWindowHooks::ExportRtf},
        {"ActionERTFpict", &MainWindowHooks::ExportRtfWithPictures},
        {"ActionEPDF", &MainWindowHooks::ExportPdf},
        {"ActionEClipBoard", &MainWindowHooks::CopyToClipboard},
        {"ActionEClipBoardPict", &MainWindowHooks::CopyToClipboardWithPictures},
        {"ActionExportVTX", &MainWindowHooks::ExportExchange},
        {"ActionImportVTX", &MainWindowHooks::ImportExchange},
        {"ActionAddDeck", &MainWindowHooks::AttachDeck},
        {"ActionAddRasklad", &MainWindowHooks::AttachSpread},
    };
    for (const auto &[name, hook] : hooked)
        Action(name)->setEnabled(bool(m_hooks.*hook));
    UpdateReadingMenu();
    // The labels are null-checked because they exist only after CreateMenusAndBars has run.
    if (m_statusDeck)
        m_statusDeck->setText(QStringLiteral("Колода: ") + m_deck->DeckName());
    if (m_statusSpread)
        m_statusSpread->setText(QStringLiteral("Расклад: ") + m_spread->SpreadName);
}

// Builds the quick help as RTF: a centred bold title, then each paragraph as a bold underlined
// heading followed by justified text with a 540-twip first-line indent, and a closing line.
QString MainWindow::ShortHelpRtf()
{
    struct Paragraph
    {
        const char *heading;
        const char *text;
    };
    static const Paragraph paragraphs[] = {
        {"Выбор колоды карт для гадания.",
         "Команда «Сменить колоду» (Ctrl+D) в меню «Колода» открывает список подключённых "
         "колод; выбранная колода открывается вместе с текущим раскладом. «Просмотр колоды» "
         "(Ctrl+B) показывает все её карты."},
        {"Выбор расклада для гадания.",
         "Команда «Сменить расклад» (Ctrl+T) в меню «Расклад» открывает список раскладов по "
         "группам; выбранный расклад раскладывается на столе. «О раскладе» (Ctrl+I) показывает "
         "его описание."},
        {"Тасование карт.",
         "Нажмите «Тасовать» и щёлкайте по колоде слева: каждый щелчок перетасовывает её в том "
         "месте, где разделены две пачки. Правая кнопка мыши тасует быстрее. С клавиатуры: "
         "Ctrl+3, стрелки вверх и вниз (а также PageUp, PageDown, Home, End) выбирают место "
         "разделения, каждое нажатие Enter или пробела — одно тасование."},
        {"Сдвинуть карты.",
         "Нажмите «Сдвинуть» и щёлкните по колоде там, где её нужно снять. С клавиатуры: "
         "Ctrl+2, стрелками выберите место и нажмите Enter."},
        {"Выбор сигнификатора.",
         "Щёлкните по пустой позиции, отмеченной буквой S, и выберите карту в окне «Выбор "
         "аркана». С клавиатуры: Tab до позиции S и Enter."},
        {"Выполнение расклада.",
         "В режиме «Выбор» возьмите карту из колоды и перенесите её на отмеченную позицию "
         "расклада. Позиции заполняются по порядку. С клавиатуры: Ctrl+1, затем Enter кладёт "
         "верхнюю карту колоды на следующую позицию."},
        {"Выкладывание дополнительных карт.",
         "После последней позиции включается режим «Доп. карта»: на каждую открытую позицию "
         "можно положить до трёх дополнительных карт. С клавиатуры: выберите карту на столе "
         "клавишей Tab и нажмите «+» или Insert (Ctrl+4 — режим «Доп. карта»)."},
        {"Составить расклад из произвольных карт.",
         "В режиме «Произвольно» (Ctrl+5) щелчок по следующей пустой позиции или Enter "
         "открывает окно «Выбор аркана». Наберите часть названия карты (например, «кор жез» — "
         "Король Жезлов), стрелки выбирают строку, F2 отмечает обратное положение, Enter кладёт "
         "карту на следующую позицию, и окно сразу готово для следующей карты. Так расклад, "
         "выложенный настоящей колодой, вводится с клавиатуры."},
        {"Открыть карты.",
         "Щёлкните по закрытой карте на столе, чтобы открыть её. С клавиатуры: Tab, стрелки "
         "влево и вправо переходят по картам в порядке раскладки и показывают подсказку, Enter "
         "открывает закрытую карту, Esc возвращает к колоде."},
        {"Посмотреть увеличенную карту.",
         "Щелчок правой кнопкой по открытой карте показывает её во всю высоту экрана; с "
         "клавиатуры — пробел на выбранной карте."},
        {"Посмотреть описание карты.",
         "Щелчок левой кнопкой по открытой карте открывает её описание и толкование в позиции; "
         "с клавиатуры — Enter на выбранной карте."},
        {"Печать результатов гадания.",
         "Команда «Печать» (Ctrl+P) печатает толкование расклада, когда все карты открыты; "
         "«В буфер обмена» (Ctrl+Shift+C) копирует его."},
        {"Сохранение результата гадания.",
         "Команда «Сохранить» (Ctrl+S) записывает расклад с вопросом и клиентом в базу "
         "раскладов."},
        {"Загрузка выполненного расклада.",
         "Команда «Открыть» (Ctrl+O) в меню «Расклад» выкладывает сохранённый расклад заново."},
        {"Очистить расклад.",
         "Команда «Очистить» (Ctrl+Del) возвращает все карты со стола в колоду."},
        {"Выбор для гадания части колоды.",
         "В меню «Колода» можно оставить в колоде только старшие или младшие арканы, одну масть "
         "или карты двора."},
        {"Использование карт только в прямом положении.",
         "Снимите отметку «Использовать перевёрнутые арканы», пока на столе нет карт."},
        {"Открыть карты в колоде",
         "Команда «Открыть карты в колоде» показывает лица карт в колоде и при переносе."},
        {"Подключить новую колоду.",
         "Команда «Подключить колоду» в меню «Сервис» устанавливает колоду из ZIP-архива."},
        {"Подключить новый расклад.",
         "Команда «Подключить расклад» в меню «Сервис» устанавливает расклады из ZIP-архива."},
    };
    QString body = QStringLiteral(
        "\\pard\\qc\\b\\fs28 Быстрая справка по использованию программы.\\b0\\fs24\\par ");
    for (const Paragraph &p : paragraphs)
        body += QStringLiteral("\\pard\\sb120\\qj\\b\\ul ") + QString::fromUtf8(p.heading) +
                QStringLiteral("\\ulnone\\b0\\par\\pard\\fi540\\qj ") + QString::fromUtf8(p.text) +
                QStringLiteral("\\par ");
    body += QStringLiteral("\\pard\\sb120\\b Удачи.\\b0\\par ");
    // The RTF header declares the ANSI code page 1251 and a default font f0, Times New Roman with
    // charset 204. fs24 sets 12 points, since the size is in half points.
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman"
                          "\\fcharset204 Times New Roman;}}\\f0\\fs24 ") +
           body + QLatin1Char('}');
}
