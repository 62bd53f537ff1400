#pragma once
// The manual card choice "Выбор аркана": a group of arcana, a card of the pile in that group
// and its lie, with the card's picture beside the list. Typing parts of a name finds a card in
// any group, so a reading laid with a real deck is entered card after card from the keyboard.

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class Deck;
class PictureView;

class CardPickerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CardPickerDialog(QWidget *parent = nullptr);

    // Fills the window for deck and sizes it by the screen; group 0 is chosen.
    void Prepare(Deck &deck);
    // 0 major arcana, 1..4 wands, cups, swords, coins.
    void ChooseGroup(int group);
    // The card of the selected line; -1 when none is selected.
    int SelectedCard() const;
    // Lists the pile's cards of every group whose name holds every word of text at the start
    // of one of its words ("кор жез" finds "Король Жезлов"), or whose number it is; an empty
    // text brings the chosen group back.
    void Find(const QString &text);
    // True when every word of text begins a word of name (any case) or is number.
    static bool NameMatches(const QString &text, int number, const QString &name);
    // How many letters the matched name words have beyond the typed ones; -1 no match.
    static int MatchDistance(const QString &text, int number, const QString &name);

    // Entry of several cards in turn: set, a chosen card is handed to it with its lie set in
    // the deck, and the window stays open for the next card while it returns true.
    std::function<bool(int card)> OnPicked;
    // Cards handed to OnPicked since Prepare.
    int PickedCount() const { return m_picked; }

    QLineEdit *Search() const { return m_search; }
    QListWidget *Cards() const { return m_list; }
    QCheckBox *Reversed() const { return m_reversed; }
    PictureView *Picture() const { return m_picture; }
    QButtonGroup *Groups() const { return m_groups; }

    // Replaceable for tests: how the prepared window is run (the default runs exec()).
    static inline std::function<int(CardPickerDialog &window)> Runner;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowSelected();
    void Finish();

    void FillList(const QStringList &lines);

    Deck *m_deck = nullptr;
    int m_group = 0;
    int m_picked = 0;
    QLineEdit *m_search = nullptr;
    QButtonGroup *m_groups = nullptr;
    QListWidget *m_list = nullptr;
    QCheckBox *m_reversed = nullptr;
    QTabWidget *m_tabs = nullptr;
    PictureView *m_picture = nullptr;
};

// Opens the window on deck; the chosen card's lie in the deck is set from "Обратное
// положение" and its number returned; -1 when nothing was chosen.
int ChooseCardManually(Deck &deck, QWidget *parent = nullptr);
// The same window for several cards: place gets each chosen card (its lie already set) and
// returns whether another one follows. Returns how many cards were placed.
int ChooseCardsInTurn(Deck &deck, const std::function<bool(int card)> &place,
                      QWidget *parent = nullptr);
