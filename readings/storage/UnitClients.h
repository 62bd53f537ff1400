#pragma once
// The client list "Список клиентов" and the client form: browsing, adding and editing the
// clients of the readings database. Clients are never deleted.

#include "SavedReadings.h"
#include "TQueryUp.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QTableView;
class TFormDMBugFix;

// The list's model: the columns "Фамилия", "Имя", "Отчество", "Дата рождения", "Адрес".
class TClientsModel : public TQueryModel
{
public:
    using TQueryModel::TQueryModel;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};

// The client form: every field of a client, titled by EditClient.
class TFormClientEdit : public QDialog
{
    Q_OBJECT

public:
    explicit TFormClientEdit(TFormDMBugFix &dm, QWidget *parent = nullptr);

    // −1 for a new client: title "Добавить клиента", empty fields. Otherwise the client's row,
    // title "Редактировать информацию о клиенте"; −1 without showing anything when no row
    // has that ID. On "ОК" the row is posted and its ID returned; on "Отмена" −1.
    int EditClient(int id);

    // Fills the form for id without showing it; false when there is no such client.
    bool Prepare(int id);
    // The client as the fields hold it; the birth date or time stays invalid when blank.
    TClient Client() const;
    int SavedId() const { return m_savedId; }
    QLineEdit *Field(const char *name) const;

    void done(int result) override;

private:
    TFormDMBugFix &m_dm;
    int m_id = -1;
    int m_savedId = -1;
};

// The client list.
class TFormClients : public QDialog
{
    Q_OBJECT

public:
    explicit TFormClients(TFormDMBugFix &dm, QWidget *parent = nullptr);

    struct TChoice
    {
        int id = 0;
        QString text; // the client choice text
    };
    // Shows the list modally; the current client on "ОК" (ID 0 and three blanks when the
    // list is empty), nothing on "Отмена".
    std::optional<TChoice> SelectClient();

    // Opens the list without showing it.
    void Reopen();
    // "Добавить" and "Изменить": the client form; a client it saved becomes current.
    void AddClient();
    void ChangeClient();
    TChoice CurrentChoice() const;

    QTableView *Grid() const { return m_grid; }
    TClientsModel *Model() const { return m_model; }
    TFormClientEdit *ClientForm();

private:
    void MakeCurrent(const TLocated &located);
    int CurrentRow() const;
    void AfterEdit(int id);

    TFormDMBugFix &m_dm;
    TClientsModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    TFormClientEdit *m_form = nullptr;
};
