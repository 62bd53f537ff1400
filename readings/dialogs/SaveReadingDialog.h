#pragma once
// "Сохранение расклада": the question, date, time and client of the reading on the table,
// written with its cards as one transaction.

#include "SavedReadings.h"

#include <QDialog>

#include <functional>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;
class ClientListDialog;
class ReadingsDatabase;

class SaveReadingDialog : public QDialog
{
    Q_OBJECT

public:
    // Writes the cards of the reading under its new ID (the reading table's SaveCards);
    // false or an error keeps nothing of the reading.
    using SaveCardsFunction = std::function<bool(int readingId)>;

    SaveReadingDialog(ReadingsDatabase &dm, QWidget *parent = nullptr,
                      const QString &programFolder = vtx::DataFolder());

    // Shows the dialog for a new reading of the deck and spread; on "ОК" writes the reading
    // and its cards and returns the new ID, on "Отмена" −1. A failure while writing is shown
    // and the dialog stays open with everything typed into it.
    int SaveReading(const QString &deckPath, const QString &spreadPath,
                    const SaveCardsFunction &saveCards);

    // The dialog filled for a new reading, not shown.
    void Prepare(const QString &deckPath, const QString &spreadPath,
                 const SaveCardsFunction &saveCards);
    // The reading as the fields hold it.
    SavedReading Reading() const;
    // "Заметки" and "Как сбылось", written with the reading.
    QPlainTextEdit *NotesEdit() const { return m_notes; }
    QPlainTextEdit *OutcomeEdit() const { return m_outcome; }
    int SavedId() const { return m_savedId; }
    // The ellipsis button of "Клиент".
    void ChooseClient();
    ClientListDialog *Clients();

    void done(int result) override;

private:
    ReadingsDatabase &m_dm;
    QString m_programFolder;
    SaveCardsFunction m_saveCards;
    SavedReading m_reading;
    bool m_timeEdited = false;
    int m_savedId = -1;
    QLineEdit *m_question = nullptr;
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_time = nullptr;
    QLineEdit *m_client = nullptr;
    QLineEdit *m_spread = nullptr;
    QLineEdit *m_deck = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPlainTextEdit *m_outcome = nullptr;
    ClientListDialog *m_clients = nullptr;
};
