#pragma once
// The main window of the readings program: the reading table with the pile, the commands of
// the reading in menus and bars, the start-up loading of deck and spread, and the two flows
// that every later command reuses, loading a deck and laying out a spread.

#include "Createrasklad.h"
#include "Deck.h"

#include <QMainWindow>
#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class TFormDMArranging;
class TFormDMBugFix;
class TFormDMDeck;
class TCardMove;
class TCardsTable;
class TDeckBox;
class TFormLoadProgress;
class TVtxHint;
class TVtxPaintBox;
struct TInfoDeck;

// What other parts of the program plug into the main window. An action whose handler is not
// set stays disabled.
struct TMainHooks
{
    std::function<void()> TSave;   // "Сохранить"
    std::function<void()> TLoad;   // "Загрузить"
    std::function<void()> Klients; // "Клиенты..."
    std::function<void()> TPrint;  // "Печать", after CheckComplete passed
    std::function<void()> ERTF;    // the exports run after CheckComplete passed
    std::function<void()> ERTFpict;
    std::function<void()> EClipBoard;
    std::function<void()> EClipBoardPict;
    std::function<void()> ExportVTX;
    std::function<void()> ImportVTX;
    std::function<void()> TNew;       // "Сменить расклад"
    std::function<void()> DeckChenge; // "Сменить колоду"
    std::function<void()> AddDeck;    // "Подключить колоду"
    std::function<void()> AddRasklad; // "Подключить расклад"
    // Opens an exchange file named on the command line instead of the start-up deck.
    std::function<void(const QString &path)> ImportExchangeFile;
    // The background picture changed: the deck chooser drops its previews.
    std::function<void()> DropDeckPreviews;
};

class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    // Does the whole start-up (database upgrades, bars, clock, start-up loading). arguments:
    // the program's arguments without the program name; the first may name an exchange file.
    explicit TFormMain(const QStringList &arguments = {}, QWidget *parent = nullptr);
    ~TFormMain() override;

    // Opens a deck and lays out CurrentSpreadFile on it; a spread the deck cannot carry
    // brings the previous deck back.
    void LoadDeck(const QString &deckPath, bool isDeckFile);
    // Lays out a spread file on the table; SpreadRefused tells whether it was refused.
    void LoadSpread(const QString &path);
    void LoadTableBackground(const TInfoDeck &info);
    // The deck's subset and the arcana commands follow the laid-out spread.
    void SyncSubsets();
    void ShowLoadProgress(const QString &caption);
    void SetLoadProgress(int percent);

    // The card chosen in "Выбор аркана" or -1; replaceable for tests through
    // TFormManualRasklad::Runner.
    int ChooseCardManually();

    // Shuffles and deals every numbered position from the pile, face up, as the mouse would;
    // returns the position whose card the screenshot opens, -1 when nothing was dealt.
    int DealForScreenshot();
    // The card description window for the card on a position.
    void OpenCardDescription(int position);

    // Named commands ("ActionVibor" ...); null for an unknown name.
    QAction *Action(const char *name) const;
    // Plugs other parts in; re-evaluates which actions are enabled.
    void SetHooks(const TMainHooks &hooks);
    // Makes the hooks of every new window before its start-up loading, so that an exchange
    // file named on the command line can be opened; the program sets it, tests may not.
    static inline std::function<TMainHooks(TFormMain &window)> HookFactory;
    // After a deck or a reading was opened by a hook.
    void RedrawTableAndPile();
    // The reversed-cards answer of the deck chooser.
    void SetReversedCards(bool reversed);
    const TMainHooks &Hooks() const { return m_hooks; }

    TDeck &Deck1() { return *m_deck; }
    vtx::TCreaterasklad &Createrasklad1() { return *m_rasklad; }
    TFormDMDeck &DMDeck() { return *m_dmDeck; }
    TFormDMArranging &DMArranging() { return *m_dmArranging; }
    TFormDMBugFix &DMBugFix() { return *m_dmBugFix; }
    TFormLoadProgress &LoadProgress() { return *m_loadProgress; }
    TVtxPaintBox &VtxPaintBox1() { return *m_surface; }
    TCardsTable &CardsTable1() { return *m_table; }
    TVtxHint &VtxHint1() { return *m_hint; }
    TDeckBox &DeckBox1() { return *m_deckBox; }
    TCardMove &CardMove1() { return *m_cardMove; }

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

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Building (UnitMain.cpp).
    void CreateActions();
    void CreateMenusAndBars();
    QAction *NewAction(const char *name, const QString &text, const QString &hint,
                       void (TFormMain::*execute)());
    void ResetBars(int version);
    void Button1Click();
    void FormActivate();
    void Timer1Timer();
    void UpdateActions();

    // Deck events.
    void Deck1BeginLoadCard(int progress, int count);
    void Deck1LoadCard(int progress, int count);
    void Deck1EndLoadCard(bool newDeck, TDeckType deckType);

    // Action handlers (UnitMainActions.cpp).
    void ActionViborExecute();
    void ActionShiftExecute();
    void ActionShuffleExecute();
    void ActionDopExecute();
    void ActionFreeExecute();
    void ActionTClearExecute();
    void ActionTAboutExecute();
    void ActionViewDeckExecute();
    void ActionOpenedDeckExecute();
    void ActionTurnedExecute();
    void ActionAllArcanesExecute();
    void ActionMajorExecute();
    void ActionMinorExecute();
    void KeepSubsetExecute(TDeckSubset subset);
    void ActionINIExecute();
    void ActionShortHelpExecute();
    void ActionAboutExecute();
    void ActionMinimizeExecute();
    void ActionExitExecute();
    void ActionFullScreenExecute();
    void RunHook(const std::function<void()> &hook, bool checkComplete);
    void SetReadingState(TRaskladState state);
    // Checks the state command that matches the deck's reading state.
    void ActionStateToChecks();
    void dxBarSubItem1Popup();

    // The table (UnitMainTable.cpp).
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
    void Image11MouseDown(Qt::MouseButton button, int x, int y);
    void Image11MouseMove(int x, int y);
    void Image11MouseUp(Qt::MouseButton button, int x, int y);
    void VtxImage11MouseExit();
    void CardsTable1ClearTable();
    void SetPointerFeedback(bool on);
    void SurfaceResized();
    // Fits the spread's positions onto the table at its present size.
    void PlacePositions();

    // The pile and the carried card (UnitMainPile.cpp).
    void CreatePile();
    void RedrawPile();
    void PileRebuildImages();
    void PileRecaptureAndRedraw();
    bool PilePressAt(int x, int y);
    bool PileTrackMouse(int x, int y);
    void CarryStart(int x, int y);
    bool CarryMoveTo(Qt::MouseButtons buttons, int x, int y);
    void CarryEnd(bool finish);

    QString m_programFolder;
    QStringList m_arguments;
    TMainHooks m_hooks;

    std::unique_ptr<TFormLoadProgress> m_loadProgress;
    std::unique_ptr<TFormDMArranging> m_dmArranging;
    std::unique_ptr<TFormDMDeck> m_dmDeck;
    std::unique_ptr<TFormDMBugFix> m_dmBugFix;
    std::unique_ptr<TDeck> m_deck;
    std::unique_ptr<vtx::TCreaterasklad> m_rasklad;
    TVtxPaintBox *m_surface = nullptr;
    TVtxHint *m_hint = nullptr;
    std::unique_ptr<TCardsTable> m_table; // after the deck: it returns its cards first
    TDeckBox *m_deckBox = nullptr;
    TCardMove *m_cardMove = nullptr;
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
    QTimer *m_timer1 = nullptr;
    bool m_started = false;
    bool m_shuffleAfterLoad = false;
    bool m_resizePending = false;
};
