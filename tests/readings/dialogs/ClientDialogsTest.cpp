// The client list and the client form, driven with the mouse and the keyboard.
#include "ClientDialogs.h"
#include "ReadingsDatabase.h"
#include "SqlSupport.h"
#include "readings/data/StorageTestUtil.h"
#include "readings/dialogs/DialogTestUtil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace storagetest;

using namespace dialogtest;

class ClientDialogs : public ProgramFolder
{
protected:
    ReadingsDatabase m_dm{Folder()};
};

TEST_F(ClientDialogs, AnEmptyListOffersClientZeroAndChangesNothing)
{
    ClientListDialog clients(m_dm);
    WhenShown([&] {
        EXPECT_EQ(clients.windowTitle(), "Список клиентов");
        QStringList headers;
        for (int c = 0; c < clients.Model()->columnCount(); ++c)
            headers << clients.Model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(headers, QStringList({"Фамилия", "Имя", "Отчество", "Дата рождения", "Адрес"}));
        // "Изменить" asks for client 0, which no row has: no form opens.
        Click(&clients, "ButtonChange");
        EXPECT_EQ(QApplication::activeModalWidget(), &clients);
        Click(&clients, "ButtonOk");
    });
    const auto choice = clients.SelectClient();
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->id, 0);
    EXPECT_EQ(choice->text, "   ");

    WhenShown([&] { Click(&clients, "ButtonCancel"); });
    EXPECT_FALSE(clients.SelectClient().has_value());
}

TEST_F(ClientDialogs, AddedAndChangedClientsBecomeCurrentInSurnameOrder)
{
    ReadingsDatabase &store = m_dm;
    Client first;
    first.SurName = "Яковлев";
    store.SaveClient(first);

    ClientListDialog clients(m_dm);
    // Runs inside the list's modal loop, which SelectClient starts below. Each nested WhenShown is
    // queued before its button is clicked, so it waits for the form that the button then opens.
    WhenShown([&] {
        // "Добавить": the form titled for a new client, every field empty.
        WhenShown([&] {
            ClientDialog *form = clients.ClientForm();
            EXPECT_EQ(form->windowTitle(), "Добавить клиента");
            EXPECT_TRUE(form->Field("SurName")->text().isEmpty());
            Type(form->Field("SurName"), "Антонова");
            Type(form->Field("FirstName"), "Вера");
            Type(form->Field("Data"), "07.11.1990");
            Type(form->Field("Time"), "5:45");
            Type(form->Field("Address"), "Омск");
            SaveShot(*form, "client-form");
            Click(form, "ButtonOk");
        });
        // Click returns only after the form is closed, because the form runs its own modal loop
        // inside the click. The checks that follow therefore see the saved client.
        Click(&clients, "ButtonAdd");
        // Sorted by surname; the new client is current.
        ASSERT_EQ(clients.Model()->rowCount(), 2);
        // The new client sorts first: "Антонова" starts with А, which comes before the Я of
        // "Яковлев". Its typed date comes back in the fourth column.
        EXPECT_EQ(clients.Model()->data(clients.Model()->index(0, 0)).toString(), "Антонова");
        EXPECT_EQ(clients.Model()->data(clients.Model()->index(0, 3)).toString(), "07.11.1990");
        EXPECT_EQ(clients.Grid()->currentIndex().row(), 0);

        // "Изменить" on the second row: the form shows that client; a bad date is refused
        // with the form kept open and its text kept.
        QTest::mouseClick(clients.Grid()->viewport(), Qt::LeftButton, {},
                          clients.Grid()->visualRect(clients.Model()->index(1, 0)).center());
        // The click on row 1 just above made "Яковлев" current, so Change opens the form on that
        // client.
        WhenShown([&] {
            ClientDialog *form = clients.ClientForm();
            EXPECT_EQ(form->windowTitle(), "Редактировать информацию о клиенте");
            EXPECT_EQ(form->Field("SurName")->text(), "Яковлев");
            Type(form->Field("FirstName"), "Илья");
            // 31.02.2000 is no calendar date, since February never has 31 days.
            Type(form->Field("Data"), "31.02.2000");
            Click(form, "ButtonOk");
            // The refusal keeps the form on screen and leaves the typed first name in place. It is
            // the one message the sink records.
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->Field("FirstName")->text(), "Илья");
            // With the date emptied, OK is accepted: a client may have no birth date.
            form->Field("Data")->clear();
            Click(form, "ButtonOk");
        });
        Click(&clients, "ButtonChange");
        // The edited client stays current, and its row stays 1 because the surname did not change.
        EXPECT_EQ(clients.Grid()->currentIndex().row(), 1);
        SaveShot(clients, "clients");
        Click(&clients, "ButtonOk");
    });
    const auto choice = clients.SelectClient();
    ASSERT_TRUE(choice.has_value());
    // OK returns the current row, so the choice is the edited client with the first name typed
    // into the form.
    EXPECT_EQ(choice->text, "Яковлев Илья  ");
    // m_sink gathers the messages the dialogs showed. Here there is exactly one, the refusal of
    // the bad date.
    ASSERT_EQ(m_sink.entries.size(), 1u);
    EXPECT_TRUE(m_sink.entries[0].text.contains("31.02.2000"));

    const QHash<int, Client> all = store.AllClients();
    ASSERT_EQ(all.size(), 2);
    // AllClients is a hash with no defined order, so the added client is picked by its surname.
    const Client added = *std::find_if(all.begin(), all.end(),
                                       [](const Client &c) { return c.SurName == "Антонова"; });
    // "07.11.1990" is read as day.month.year, and "5:45" becomes 05:45.
    EXPECT_EQ(added.Data, QDate(1990, 11, 7));
    EXPECT_EQ(added.Time, QTime(5, 45));
    // The expected display name has the surname and first name, then the address after a comma,
    // with no gap for the empty patronymic.
    EXPECT_EQ(ClientDisplayName(added), "Антонова Вера, Омск");
}

TEST_F(ClientDialogs, BirthDateIsTypedAsDigitsOrLeftEmpty)
{
    // Each case holds the text typed into the date field, the date that must be stored, and the
    // text the field shows when the client is loaded again.
    struct Case
    {
        const char *typed;
        QDate stored; // invalid: no date
        const char *shown;
    };
    // Bare digits get their dots inserted ("14031985" becomes 14.03.1985), dotted text is taken as
    // it is, and an empty field stores an invalid date.
    const Case cases[] = {
        {"14031985", QDate(1985, 3, 14), "14.03.1985"},
        {"07.11.1990", QDate(1990, 11, 7), "07.11.1990"},
        {"", QDate(), ""},
    };
    // One form serves every case. Each EditClient(-1) call shows it again for a new client.
    ClientDialog form(m_dm);
    std::vector<int> ids;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        WhenShown([&] {
            Type(form.Field("SurName"), "Белова");
            Type(form.Field("Data"), c.typed);
            Click(&form, "ButtonOk");
        });
        // EditClient(-1) opens the form for a new client and, once OK is pressed, returns the id
        // it was saved under. A negative id would mean nothing was saved.
        const int id = form.EditClient(-1);
        ASSERT_GE(id, 0);
        ids.push_back(id);
        const std::optional<Client> saved = m_dm.FindClient(id);
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->Data, c.stored);
        // The table keeps its own text of the date, as before.
        QSqlQuery raw(m_dm.Database());
        // The raw query goes around ReadingsDatabase to check the column text itself, which must
        // equal vxdb::DateText of the date, including the empty case.
        ASSERT_TRUE(raw.exec(QStringLiteral("SELECT Data FROM Clients WHERE ID=%1").arg(id)));
        ASSERT_TRUE(raw.next());
        EXPECT_EQ(raw.value(0).toString(), vxdb::DateText(c.stored));

        // Read back into the form as typed.
        ASSERT_TRUE(form.Prepare(id));
        // Prepare, just above, loads the client into the form without showing it, so the field can
        // be read directly. For the empty case only the stored date is compared.
        EXPECT_EQ(form.EditedClient().Data, c.stored);
        if (c.stored.isValid()) {
            EXPECT_EQ(form.Field("Data")->text(), c.shown);
        }
    }
    // None of the three inputs produced a message.
    EXPECT_TRUE(m_sink.entries.empty());

    // The field's clear button takes the date away again.
    const int id = ids.front();
    // ids.front() is the client typed as "14031985", so the form opens with 14.03.1985 shown.
    WhenShown([&] {
        QLineEdit *date = form.Field("Data");
        EXPECT_EQ(date->text(), "14.03.1985");
        // The line edit's built-in clear button is a QToolButton child of the field.
        auto *clear = date->findChild<QToolButton *>();
        ASSERT_NE(clear, nullptr);
        QTest::mouseClick(clear, Qt::LeftButton);
        // Clearing updates EditedClient at once, before OK is pressed.
        EXPECT_TRUE(form.EditedClient().Data.isNull());
        SaveShot(form, "client-form-no-date");
        Click(&form, "ButtonOk");
    });
    // Editing an existing client returns that same id.
    EXPECT_EQ(form.EditClient(id), id);
    EXPECT_FALSE(m_dm.FindClient(id)->Data.isValid());
}

TEST_F(ClientDialogs, ClientDataIsExportedAndErasedFromTheList)
{
    ReadingsDatabase &store = m_dm;
    // Each of the two clients gets one reading with one card, so erasing a client must also remove
    // that client's reading and card.
    for (const char *surname : {"Антонова", "Борисов"}) {
        Client client;
        client.SurName = surname;
        const int id = store.SaveClient(client);
        SavedReading reading;
        reading.Question = QStringLiteral("Вопрос ") + surname;
        reading.ClientID = id;
        // The callback gets the new reading's id and adds its card row.
        store.SaveReading(reading, [&](int readingId) {
            ReadingsDatabase::InsertCard(store.Database(), readingId, {1, 0, 0, -1});
            return true;
        });
    }
    ClientListDialog clients(m_dm);
    QStringList asked;
    // AskSaveFile is replaced so that no file dialog opens. The first call returns a path; the
    // second returns an empty string, which the dialog treats as cancelled.
    clients.AskSaveFile = [&](QWidget *, const QString &filter, const QString &) {
        asked << filter;
        return asked.size() == 1 ? PathOf("client.json") : QString();
    };
    // Answers for the two erase prompts, in order: the first is declined, the second accepted.
    m_sink.answers = {vtx::Answer::No, vtx::Answer::Yes};
    WhenShown([&] {
        // Without the program's composer there is no report.
        EXPECT_FALSE(clients.findChild<QPushButton *>("ButtonReportPdf")->isEnabled());
        // Row 1 is "Борисов", so both export and erase act on that client.
        QTest::mouseClick(clients.Grid()->viewport(), Qt::LeftButton, {},
                          clients.Grid()->visualRect(clients.Model()->index(1, 0)).center());
        Click(&clients, "ButtonExportClient");
        Click(&clients, "ButtonExportClient"); // cancelled: nothing more is written
        Click(&clients, "ButtonEraseClient");  // declined
        EXPECT_EQ(clients.Model()->rowCount(), 2);
        Click(&clients, "ButtonEraseClient");
        // After the erase one row remains, and it becomes current.
        ASSERT_EQ(clients.Model()->rowCount(), 1);
        EXPECT_EQ(clients.Model()->data(clients.Model()->index(0, 0)).toString(), "Антонова");
        EXPECT_EQ(clients.Grid()->currentIndex().row(), 0);
        SaveShot(clients, "clients-erase");
        Click(&clients, "ButtonCancel");
    });
    // Cancel was already pressed inside the callback, so the result is not needed.
    clients.SelectClient();

    // Both exports asked for a file; only the first was given one.
    ASSERT_EQ(asked.size(), 2);
    QByteArray json;
    ASSERT_TRUE(vtx::ReadWholeFile(PathOf("client.json"), json));
    // The file holds only the selected client's reading, none of the other client's data.
    EXPECT_TRUE(json.contains("Вопрос Борисов"));
    EXPECT_FALSE(json.contains("Антонова"));
    // Both erase prompts were logged. The second one names the client and counts the readings: 1.
    ASSERT_EQ(m_sink.entries.size(), 2u);
    EXPECT_EQ(m_sink.entries[0].caption, "Удаление");
    EXPECT_EQ(m_sink.entries[1].text,
              "Удалить клиента «Борисов» со всеми его раскладами? Будет удалено раскладов: 1.");
    const std::vector<SavedReading> left = store.Readings();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Question, "Вопрос Антонова");
    // The erased reading's card went with it, leaving only the other client's card.
    EXPECT_EQ(vxdb::Scalar(store.Database(), "Select count(*) from Cards").toInt(), 1);
}
