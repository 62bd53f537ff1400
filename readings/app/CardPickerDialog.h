#pragma once
// The manual card choice "Выбор аркана": a group of arcana, a card of the pile in that group
// and its lie, with the card's picture beside the list.

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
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

    QListWidget *Cards() const { return m_list; }
    QCheckBox *Reversed() const { return m_reversed; }
    PictureView *Picture() const { return m_picture; }
    QButtonGroup *Groups() const { return m_groups; }

    // Replaceable for tests: how the prepared window is run (the default runs exec()).
    static inline std::function<int(CardPickerDialog &window)> Runner;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowSelected();
    void Finish();

    Deck *m_deck = nullptr;
    QButtonGroup *m_groups = nullptr;
    QListWidget *m_list = nullptr;
    QCheckBox *m_reversed = nullptr;
    QTabWidget *m_tabs = nullptr;
    PictureView *m_picture = nullptr;
};

// Opens the window on deck; the chosen card's lie in the deck is set from "Обратное
// положение" and its number returned; -1 when nothing was chosen.
int ChooseCardManually(Deck &deck, QWidget *parent = nullptr);
