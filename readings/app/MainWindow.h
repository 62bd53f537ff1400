#pragma once
// The main window of the readings program: the reading table with the pile, the commands of
// the reading in menus and bars, the start-up loading of deck and spread, and the two flows
// that every later command reuses, loading a deck and laying out a spread.

#include "Deck.h"
#include "Spread.h"

#include <QMainWindow>
#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class SpreadRegistry;
class ReadingsDatabase;
class DeckRegistry;
class CarriedCard;
class CardsTable;
class PileBox;
class LoadProgressWindow;
class CardHint;
class PaintBox;
struct DeckInfo;

// What other parts of the program plug into the main window. An action whose handler is not
// set stays disabled.
struct MainWindowHooks
{
    std::function<void()> SaveReading; // "Сохранить"
    std::function<void()> OpenReading; // "Загрузить"
    std::function<void()> Statistics;  // "Статистика"
    std::function<void()> Clients;     // "Клиенты..."
    std::function<void()> Print;       // "Печать", after CheckComplete passed
    std::function<void()> ExportRtf;   // the exports run after CheckComplete passed
    std::function<void()> ExportRtfWithPictures;
    std::function<void()> ExportPdf;
    std::function<void()> CopyToClipboard;
    std::function<void()> CopyToClipboardWithPictures;
    std::function<void()> ExportExchange;
    std::function<void()> ImportExchange;
    std::function<void()> ChangeSpread; // "Сменить расклад"
    std::function<void()> ChangeDeck;   // "Сменить колоду"
    std::function<void()> AttachDeck;   // "Подключить колоду"
    std::function<void()> AttachSpread; // "Подключить расклад"
    // Opens an exchange file named on the command line instead of the start-up deck.
    std::function<void(const QString &path)> ImportExchangeFile;
    // The background picture changed: the deck chooser drops its previews.
    std::function<void()> DropDeckPreviews;
    std::function<void()> Backup;  // "Резервная копия"
    std::function<void()> Restore; // "Восстановить"
    // The window is closing: the automatic backup.
    std::function<void()> AtExit;
};

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Does the whole start-up (database upgrades, bars, clock, start-up loading). arguments:
    // the program's arguments without the program name; the first may name an exchange file.
    explicit MainWindow(const QStringList &arguments = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Opens a deck and lays out CurrentSpreadFile on it; a spread the deck cannot carry
    // brings the previous deck back.
    void LoadDeck(const QString &deckPath, bool isDeckFile);
    // Lays out a spread file on the table; SpreadRefused tells whether it was refused.
    void LoadSpread(const QString &path);
    void LoadTableBackground(const DeckInfo &info);
    // The deck's subset and the arcana commands follow the laid-out spread.
    void SyncSubsets();
    void ShowLoadProgress(const QString &caption);
    void SetLoadProgress(int percent);

    // The card chosen in "Выбор аркана" or -1; replaceable for tests through
    // CardPickerDialog::Runner.
    int ChooseCardManually();

    // Shuffles and deals every numbered position from the pile, face up, as the mouse would;
    // returns the position whose card the screenshot opens, -1 when nothing was dealt.
    int DealForScreenshot();
    // The card description window for the card on a position.
    void OpenCardDescription(int position);

    // Named commands ("ActionVibor" ...); null for an unknown name.
    QAction *Action(const char *name) const;
    // Plugs other parts in; re-evaluates which actions are enabled.
    void SetHooks(const MainWindowHooks &hooks);
    // Makes the hooks of every new window before its start-up loading, so that an exchange
    // file named on the command line can be opened; the program sets it, tests may not.
    static inline std::function<MainWindowHooks(MainWindow &window)> HookFactory;
    // After a deck or a reading was opened by a hook.
    void RedrawTableAndPile();
    // The reversed-cards answer of the deck chooser.
    void SetReversedCards(bool reversed);
    const MainWindowHooks &Hooks() const { return m_hooks; }

    Deck &CurrentDeck() { return *m_deck; }
    vtx::Spread &CurrentSpread() { return *m_spread; }
    DeckRegistry &Decks() { return *m_deckRegistry; }
    SpreadRegistry &Spreads() { return *m_spreadRegistry; }
    ReadingsDatabase &Readings() { return *m_readingsDb; }
    LoadProgressWindow &LoadProgress() { return *m_loadProgress; }
    PaintBox &Surface() { return *m_surface; }
    CardsTable &Table() { return *m_table; }
    CardHint &Hint() { return *m_hint; }
    PileBox &Pile() { return *m_deckBox; }
    CarriedCard &Carried() { return *m_cardMove; }

    // The pile's place on the table.
    static constexpr int kLeftDraw = 40;
    static constexpr int kTopDraw = 10;
    // Width of the pile area: two pile cards and the shadow.
    int PileWidth() const;
    // Pile position under a table point, -1 when the point is not on the pile.
    int PilePositionAt(int x, int y) const;
    // Milliseconds the pile pauses after each animation frame of a left-button press; a
    // right-button press pauses 1 ms at most. Tests set 0.
    int PileSleepTime = 10;
    QString ProgramFolder() const { return m_programFolder; }

    QString CurrentSpreadFile;
    bool SpreadRefused = false;
    bool ShowInfoOnActivate = false;

    // The clock's text for a time: hours as they are, minutes with two digits.
    static QString ClockText(const QTime &time);

    // The designed and the current layout version of the bars.
    static constexpr int kDesignedBarVersion = 2910;
    static constexpr int kBarVersion = 2924;

    // The short help shown by "Помощь".
    static QString ShortHelpRtf();

    // Where the keyboard is on the table: -1 the pile, else a position and its extra card
    // (-1 the main card).
    int KeyFocus() const { return m_keyFocus; }
    int KeyExtra() const { return m_keyExtra; }
    // The pile position after which the next cut or shuffle by keys splits.
    int KeySplit() const;
    // What a screen reader says of the pile: its cards and the mode.
    QString PileAccessibleName() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Building (MainWindow.cpp).
    void CreateActions();
    void CreateMenusAndBars();
    QAction *NewAction(const char *name, const QString &text, const QString &hint,
                       void (MainWindow::*execute)());
    void ResetBars(int version);
    void LoadStartupDeckAndSpread();
    void FormActivate();
    void TickClock();
    void UpdateActions();

    // Deck events.
    void DeckLoadStarted(int progress, int count);
    void CardLoaded(int progress, int count);
    void DeckLoaded(bool newDeck, DeckKind deckType);

    // Action handlers (MainWindowActions.cpp).
    void ActionChooseExecute();
    void ActionShiftExecute();
    void ActionShuffleExecute();
    void ActionExtraCardExecute();
    void ActionFreeExecute();
    void ActionTClearExecute();
    void ActionTAboutExecute();
    void ActionViewDeckExecute();
    void ActionOpenedDeckExecute();
    void ActionTurnedExecute();
    void ActionAllArcanesExecute();
    void ActionMajorExecute();
    void ActionMinorExecute();
    void KeepSubsetExecute(DeckSubset subset);
    void ActionSettingsExecute();
    void ActionShortHelpExecute();
    void ActionAboutExecute();
    void ActionMinimizeExecute();
    void ActionExitExecute();
    void ActionFullScreenExecute();
    void RunHook(const std::function<void()> &hook, bool checkComplete);
    void SetReadingState(ReadingState state);
    // Checks the state command that matches the deck's reading state.
    void ActionStateToChecks();
    void UpdateReadingMenu();

    // The table (MainWindowTable.cpp).
    void CreateTable();
    // The table background into both pictures of the surface.
    void SetTablePicture(const QImage &picture);
    void LayOutSpread();
    bool CheckComplete();
    bool CanToggleReversed() const;
    void RedrawTable();
    QString SpreadInfoRtf() const;
    void ApplyReversedAllowed(bool allowed);
    void ApplyOpened(bool opened);
    void TableMousePressed(Qt::MouseButton button, int x, int y);
    void TableMouseMoved(int x, int y);
    void TableMouseReleased(Qt::MouseButton button, int x, int y);
    void TableMouseLeft();
    void TableCleared();
    void SetPointerFeedback(bool on);
    void SurfaceResized();
    // Fits the spread's positions onto the table at its present size.
    void PlacePositions();

    // The pile and the carried card (MainWindowPile.cpp).
    void CreatePile();
    void RedrawPile();
    void PileRebuildImages();
    void PileRecaptureAndRedraw();
    bool PilePressAt(int x, int y);
    bool PileTrackMouse(int x, int y);
    void CarryStart(int x, int y);
    bool CarryMoveTo(Qt::MouseButtons buttons, int x, int y);
    void CarryEnd(bool finish);

    // The keyboard (MainWindowKeys.cpp).
    bool TableKeyPressed(int key, Qt::KeyboardModifiers modifiers);
    // The cards and empty S positions the keyboard visits, in dealing order.
    std::vector<std::pair<int, int>> KeyStops() const;
    void KeyPileCommand();
    void KeyMoveSplit(int delta);
    void KeyDeal(bool extra);
    void KeyMoveFocus(int delta);
    void KeySetFocus(int index, int extra);
    void KeyOpenCard(Qt::MouseButton button);
    // A table point that the table resolves to the slot; forDrop: as a drop of a card does.
    QPoint KeyPointOn(int index, int extra, bool forDrop) const;
    void AnnouncePile();
    // "Выбор аркана" for the positions from index on, one after another.
    void ChooseCardsInTurn(int index);

    QString m_programFolder;
    QStringList m_arguments;
    MainWindowHooks m_hooks;

    std::unique_ptr<LoadProgressWindow> m_loadProgress;
    std::unique_ptr<SpreadRegistry> m_spreadRegistry;
    std::unique_ptr<DeckRegistry> m_deckRegistry;
    std::unique_ptr<ReadingsDatabase> m_readingsDb;
    std::unique_ptr<Deck> m_deck;
    std::unique_ptr<vtx::Spread> m_spread;
    PaintBox *m_surface = nullptr;
    CardHint *m_hint = nullptr;
    std::unique_ptr<CardsTable> m_table; // after the deck: it returns its cards first
    PileBox *m_deckBox = nullptr;
    CarriedCard *m_cardMove = nullptr;
    QImage m_scratch; // the spread model's drawing target

    QActionGroup *m_stateGroup = nullptr;
    QActionGroup *m_subsetGroup = nullptr;
    QMenu *m_menuMain = nullptr;
    QMenu *m_menuDeck = nullptr;
    QMenu *m_menuDeckPart = nullptr;
    QMenu *m_menuSpread = nullptr;
    QToolBar *m_barDeck = nullptr;
    QToolBar *m_barSpread = nullptr;
    QToolBar *m_barTime = nullptr;
    QLabel *m_statusDeck = nullptr;
    QLabel *m_statusSpread = nullptr;
    QTimer *m_clockTimer = nullptr;
    bool m_started = false;
    bool m_shuffleAfterLoad = false;
    bool m_newDeckToAnnounce = false;
    bool m_resizePending = false;
    int m_keySplit = -1;
    int m_keyFocus = -1;
    int m_keyExtra = -1;
};
