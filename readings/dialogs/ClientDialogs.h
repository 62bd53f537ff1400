#pragma once
// The client list "Список клиентов" and the client form: browsing, adding and editing the
// clients of the readings database. Clients are never deleted.

#include "QueryModel.h"
#include "SavedReadings.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QTableView;
class ReadingsDatabase;

// The list's model: the columns "Фамилия", "Имя", "Отчество", "Дата рождения", "Адрес".
class ClientsModel : public QueryModel
{
public:
    using QueryModel::QueryModel;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};

// The client form: every field of a client, titled by EditClient.
class ClientDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ClientDialog(ReadingsDatabase &dm, QWidget *parent = nullptr);

    // −1 for a new client: title "Добавить клиента", empty fields. Otherwise the client's row,
    // title "Редактировать информацию о клиенте"; −1 without showing anything when no row
    // has that ID. On "ОК" the row is posted and its ID returned; on "Отмена" −1.
    int EditClient(int id);

    // Fills the form for id without showing it; false when there is no such client.
    bool Prepare(int id);
    // The client as the fields hold it; the birth date or time stays invalid when blank.
    Client EditedClient() const;
    int SavedId() const { return m_savedId; }
    QLineEdit *Field(const char *name) const;

    void done(int result) override;

private:
    ReadingsDatabase &m_dm;
    int m_id = -1;
    int m_savedId = -1;
};

// The client list.
class ClientListDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ClientListDialog(ReadingsDatabase &dm, QWidget *parent = nullptr);

    struct Choice
    {
        int id = 0;
        QString text; // the client choice text
    };
    // Shows the list modally; the current client on "ОК" (ID 0 and three blanks when the
    // list is empty), nothing on "Отмена".
    std::optional<Choice> SelectClient();

    // Opens the list without showing it.
    void Reopen();
    // "Добавить" and "Изменить": the client form; a client it saved becomes current.
    void AddClient();
    void ChangeClient();
    Choice CurrentChoice() const;

    // The report of a client as an RTF document; the program sets it (the readings are laid
    // out on the table to compose it). The report buttons stay disabled without it.
    std::function<QString(int clientId)> ComposeReport;
    // Asks for the name of a file to write; empty when cancelled. Replaceable for tests.
    std::function<QString(QWidget *parent, const QString &filter, const QString &suffix)>
        AskSaveFile;
    // The current client's report as the printed report (PDF) or a Word document, their data
    // as JSON, and erasing them with their readings after a question naming how many go.
    // Nothing happens in an empty list or when the file dialog or the question is declined.
    void ReportPdf();
    void ReportRtf();
    void ExportClientData();
    void EraseClientData();

    QTableView *Grid() const { return m_grid; }
    ClientsModel *Model() const { return m_model; }
    ClientDialog *ClientForm();

private:
    void MakeCurrent(const LocatedRow &located);
    int CurrentRow() const;
    int CurrentId() const;
    void AfterEdit(int id);
    void Report(const QString &filter, const QString &suffix, bool pdf);

    ReadingsDatabase &m_dm;
    ClientsModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    ClientDialog *m_form = nullptr;
    QList<QPushButton *> m_reportButtons;
};
