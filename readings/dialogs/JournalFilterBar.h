#pragma once
// The search field and filters over saved readings, shared by the list of saved readings and
// the statistics: text, client, period, deck, spread and card.

#include "Journal.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class ReadingsDatabase;

class JournalFilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit JournalFilterBar(QWidget *parent = nullptr);

    // Fills the choices of client, deck and spread from the database; what was chosen stays
    // chosen where it still exists.
    void Reload(ReadingsDatabase &dm);
    vxjournal::Filter Filter() const;

    QLineEdit *SearchField() const { return m_search; }
    QComboBox *ClientBox() const { return m_client; }
    QComboBox *DeckBox() const { return m_deck; }
    QComboBox *SpreadBox() const { return m_spread; }
    QComboBox *CardBox() const { return m_card; }
    QCheckBox *PeriodBox() const { return m_period; }
    QDateEdit *SinceEdit() const { return m_since; }
    QDateEdit *UntilEdit() const { return m_until; }

signals:
    // Any filter or the text changed.
    void Changed();

private:
    QLineEdit *m_search = nullptr;
    QComboBox *m_client = nullptr;
    QCheckBox *m_period = nullptr;
    QDateEdit *m_since = nullptr;
    QDateEdit *m_until = nullptr;
    QComboBox *m_deck = nullptr;
    QComboBox *m_spread = nullptr;
    QComboBox *m_card = nullptr;
};
