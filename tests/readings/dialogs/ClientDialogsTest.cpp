// The client list and the client form, driven with the mouse and the keyboard.
#include "ClientDialogs.h"
#include "ReadingsDatabase.h"
#include "readings/data/StorageTestUtil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace storagetest;

namespace {

// Runs f once a new modal dialog is up; one that f leaves open is closed, so that a failing
// test cannot hang.
void WhenShown(std::function<void()> f)
{
    QWidget *before = QApplication::activeModalWidget();
    QTimer::singleShot(0, [f = std::move(f), before] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr &&
                    QApplication::activeModalWidget() != before);
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        f();
        if (QApplication::activeModalWidget() == dialog) {
            ADD_FAILURE() << "dialog left open: " << dialog->windowTitle().toStdString();
            static_cast<QDialog *>(dialog)->reject();
        }
    });
}

void Type(QWidget *widget, const QString &text)
{
    widget->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void Click(QWidget *dialog, const char *button)
{
    QList<QPushButton *> found = dialog->findChildren<QPushButton *>(QLatin1String(button));
    // The dialog's own button, not one of a dialog it owns.
    for (QPushButton *b : found) {
        if (b->window() == dialog) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button " << button;
}

} // namespace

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
        Click(&clients, "ButtonAdd");
        // Sorted by surname; the new client is current.
        ASSERT_EQ(clients.Model()->rowCount(), 2);
        EXPECT_EQ(clients.Model()->data(clients.Model()->index(0, 0)).toString(), "Антонова");
        EXPECT_EQ(clients.Model()->data(clients.Model()->index(0, 3)).toString(), "07.11.1990");
        EXPECT_EQ(clients.Grid()->currentIndex().row(), 0);

        // "Изменить" on the second row: the form shows that client; a bad date is refused
        // with the form kept open and its text kept.
        QTest::mouseClick(clients.Grid()->viewport(), Qt::LeftButton, {},
                          clients.Grid()->visualRect(clients.Model()->index(1, 0)).center());
        WhenShown([&] {
            ClientDialog *form = clients.ClientForm();
            EXPECT_EQ(form->windowTitle(), "Редактировать информацию о клиенте");
            EXPECT_EQ(form->Field("SurName")->text(), "Яковлев");
            Type(form->Field("FirstName"), "Илья");
            Type(form->Field("Data"), "31.02.2000");
            Click(form, "ButtonOk");
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->Field("FirstName")->text(), "Илья");
            form->Field("Data")->clear();
            Click(form, "ButtonOk");
        });
        Click(&clients, "ButtonChange");
        EXPECT_EQ(clients.Grid()->currentIndex().row(), 1);
        SaveShot(clients, "clients");
        Click(&clients, "ButtonOk");
    });
    const auto choice = clients.SelectClient();
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->text, "Яковлев Илья  ");
    ASSERT_EQ(m_sink.entries.size(), 1u);
    EXPECT_TRUE(m_sink.entries[0].text.contains("31.02.2000"));

    const QHash<int, Client> all = store.AllClients();
    ASSERT_EQ(all.size(), 2);
    const Client added = *std::find_if(all.begin(), all.end(),
                                       [](const Client &c) { return c.SurName == "Антонова"; });
    EXPECT_EQ(added.Data, QDate(1990, 11, 7));
    EXPECT_EQ(added.Time, QTime(5, 45));
    EXPECT_EQ(ClientDisplayName(added), "Антонова Вера, Омск");
}
