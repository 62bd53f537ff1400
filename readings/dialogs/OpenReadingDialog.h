#pragma once
// "Загрузка выполненного расклада": the saved readings, newest first, with their clients; a
// reading is chosen to be laid out again, or deleted with its cards.

#include "Journal.h"
#include "QueryModel.h"
#include "SavedReadings.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class JournalFilterBar;
class ReadingsDatabase;

// The list's model: "Дата", "Время", "Клиент", "Вопрос", "Расклад", "Колода".
class ReadingsModel : public QueryModel
{
public:
    using QueryModel::QueryModel;
    // The client display names by client ID, looked up for the column "Клиент".
    void SetClientNames(const QHash<int, QString> &names) { m_clientNames = names; }

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QHash<int, QString> m_clientNames;
};

// The reading chosen, and where its deck and spread are.
struct ChosenReading
{
    SavedReading reading;
    ReadingPaths paths;
};

class OpenReadingDialog : public QDialog
{
    Q_OBJECT

public:
    OpenReadingDialog(ReadingsDatabase &dm, QWidget *parent = nullptr,
                      const QString &programFolder = vtx::DataFolder());

    // Shows the list modally; the current reading on "ОК", nothing on "Отмена" or in an
    // empty list.
    std::optional<ChosenReading> ChooseSavedReading();

    // Opens the list without showing it; the first row becomes current.
    void Reopen();
    // Lists the readings that pass the search field and filters; the first row becomes
    // current. While typing only the first rows are fetched, the rest as the list scrolls.
    void Requery(bool fetchAll = false);
    // Writes the note and outcome of the current reading when they were edited.
    void SaveNotes();
    // "Удалить": after "Удалить выбранный расклад?" is answered Yes, the current reading and
    // its cards go, and the list starts again at its first row.
    void ConfirmDeleteReading();
    // The current row as a choice; nothing when the list is empty.
    std::optional<ChosenReading> CurrentChoice() const;

    QTableView *Grid() const { return m_grid; }
    QCheckBox *KeepCurrentDeck() const { return m_keepDeck; }
    ReadingsModel *Model() const { return m_model; }
    JournalFilterBar *Filters() const { return m_filters; }
    QPlainTextEdit *NotesEdit() const { return m_notes; }
    QPlainTextEdit *OutcomeEdit() const { return m_outcome; }

    // The columns fitted to their texts, or as the user last set them (kept in the
    // settings); the question stretches over the rest.
    void FitColumns();
    // Keeps the widths the user gave the columns while the list was shown.
    void StoreColumnWidths();

    void done(int result) override;

private:
    int CurrentRow() const;
    // Shows the note of the reading, or nothing for −1.
    void ShowNotes(int readingId);
    QList<int> StoredColumnWidths() const;

    ReadingsDatabase &m_dm;
    QString m_programFolder;
    ReadingsModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QCheckBox *m_keepDeck = nullptr;
    JournalFilterBar *m_filters = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPlainTextEdit *m_outcome = nullptr;
    QLabel *m_notesLabel = nullptr;
    QLabel *m_outcomeLabel = nullptr;
    QPushButton *m_saveNotes = nullptr;
    int m_notesReading = -1;
    vxjournal::ShortWords m_shortWords;
    bool m_fittingColumns = false;
    bool m_columnsSetByUser = false;
};
