// "Резервная копия", "Восстановить" and the backup at exit, as the program wires them.

#include "AppTestUtil.h"
#include "Backup.h"
#include "CardsTable.h"
#include "ClientDialogs.h"
#include "ProgramHooks.h"
#include "ReadingsDatabase.h"
#include "readings/dialogs/DialogTestUtil.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSqlDatabase>

namespace {

// Fixture over apptest::ProgramFolder, whose Start, Trigger, Home, m_sink and m_nextFile the tests
// drive; both helpers work through the window's ReadingsDatabase.
class BackupCommands : public apptest::ProgramFolder
{
protected:
    // Saves a client with only the surname set and returns whatever SaveClient returns.
    int AddClient(const QString &surname)
    {
        Client client;
        client.SurName = surname;
        return Window().Readings().SaveClient(client);
    }

    // Sorting makes the comparisons independent of the order AllClients returns clients in.
    QStringList Surnames()
    {
        QStringList names;
        for (const Client &c : Window().Readings().AllClients())
            names << c.SurName;
        names.sort();
        return names;
    }
};

TEST_F(BackupCommands, BackupAndRestoreFromTheServiceMenu)
{
    Start();
    AddClient(QStringLiteral("Петрова"));
    auto *service = Window().findChild<QMenu *>(QStringLiteral("MenuService"));
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(service->actions().contains(Window().Action("ActionBackup")));
    EXPECT_TRUE(service->actions().contains(Window().Action("ActionRestore")));
    // The menu is popped up and events are processed so that grab has something to save when
    // VX_SHOTS names a folder; it is closed before the commands run.
    service->popup(Window().mapToGlobal(QPoint(40, 40)));
    QApplication::processEvents();
    if (!qEnvironmentVariableIsEmpty("VX_SHOTS"))
        service->grab().save(qEnvironmentVariable("VX_SHOTS") + "/service-menu.png");
    service->close();

    // One backup must appear under Home, and the last message in m_sink must name its file.
    Trigger("ActionBackup");
    const QStringList backups = vxbackup::ListBackups(Home());
    ASSERT_EQ(backups.size(), 1);
    ASSERT_FALSE(m_sink.entries.empty());
    EXPECT_TRUE(m_sink.entries.back().text.contains(QFileInfo(backups[0]).fileName()));

    // Сидоров is added after the backup, so seeing only Петрова afterwards shows the database was
    // replaced; m_nextFile points the restore at the backup just made, and the sink answers Yes to
    // its question.
    AddClient(QStringLiteral("Сидоров"));
    m_nextFile = backups[0];
    m_sink.answers = {vtx::Answer::Yes};
    Trigger("ActionRestore");

    EXPECT_EQ(Surnames(), QStringList({QStringLiteral("Петрова")}));
    // The database as it was before the restore is kept once under DB with the before-restore name
    // pattern.
    EXPECT_EQ(QDir(Home() + "/DB").entryList({"Readings-before-restore-*.db"}).size(), 1);
    // The table saves and reads its cards on the reopened connection.
    const QSqlDatabase db = QSqlDatabase::database(Window().Table().DatabaseName(), false);
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.connectionName(), Window().Readings().Database().connectionName());
    // The client list opens again on the restored database.
    dialogtest::WhenShown([&] {
        auto *clients = qobject_cast<ClientListDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(clients, nullptr);
        EXPECT_EQ(clients->Model()->rowCount(), 1);
        dialogtest::Click(clients, "ButtonCancel");
    });
    Trigger("ActionKlients");
}

// The file starts with the zip signature but is cut short, so it cannot be read as a whole
// archive.
TEST_F(BackupCommands, DamagedBackupIsRefusedBeforeAnyQuestion)
{
    Start();
    AddClient(QStringLiteral("Петрова"));
    m_nextFile = Home() + QStringLiteral("/broken.zip");
    QFile file(m_nextFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK\x03\x04 not a whole archive");
    file.close();
    m_sink.entries.clear();
    m_sink.answers = {vtx::Answer::Yes};
    Trigger("ActionRestore");

    // Exactly one error message saying nothing was changed; the Yes answer is still unused in
    // m_sink.answers, so no question was asked, and DB still holds only Readings.db.
    ASSERT_EQ(m_sink.entries.size(), 1u);
    EXPECT_EQ(m_sink.entries[0].kind, vtx::MessageKind::Error);
    EXPECT_TRUE(m_sink.entries[0].text.contains(QStringLiteral("Ничего не изменено")));
    EXPECT_EQ(m_sink.answers.size(), 1u);
    EXPECT_EQ(Surnames(), QStringList({QStringLiteral("Петрова")}));
    EXPECT_EQ(QDir(Home() + "/DB").entryList(QDir::Files), QStringList({"Readings.db"}));
}

// The first run changes the database, so closing makes one backup; the second run changes nothing,
// so closing leaves the count at one.
TEST_F(BackupCommands, ClosingTheWindowBacksUpAChangedDatabaseOnce)
{
    Start();
    AddClient(QStringLiteral("Петрова"));
    Window().close();
    EXPECT_EQ(vxbackup::ListBackups(Home()).size(), 1);
    Stop();

    Start();
    Window().close();
    EXPECT_EQ(vxbackup::ListBackups(Home()).size(), 1);
}

} // namespace
