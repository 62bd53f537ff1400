/*
 * Tests the settings dialog against the program-wide settings record and the QSettings store.
 * SetUp gives each test an empty store in a temporary folder, a default record and no hooks. A
 * test sets SettingsDialog::Runner, which stands in for the modal run: it inspects or changes the
 * controls and returns the dialog result. It can also set PictureOpener, which stands in for the
 * picture file chooser. EditSettings then reports whether the dialog was accepted, and creating
 * and deleting a bare SettingsDialog loads the store into the record, as at start-up. The checks
 * read back the stored texts, the record and the backup module's view of the same keys.
 */
#include "SettingsDialog.h"
#include "Backup.h"
#include "readings/data/StorageTestUtil.h"
#include "shared/deck/QStringPrint.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Opens the store under the program's organization and application names; after the setPath call
// in SetUp this is the test's temporary file, not the user's real settings.
QSettings Store()
{
    return QSettings(QStringLiteral("NoxGroup"), QStringLiteral("Vaticinatorix"));
}

// Reads one value under the Params group as text, e.g. Stored("BackupKeep") reads
// "Params/BackupKeep"; a key that is absent gives an empty string.
QString Stored(const char *name)
{
    return Store().value(QStringLiteral("Params/") + QLatin1String(name)).toString();
}

} // namespace

class Settings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ctest runs test processes side by side: each test has a store of its own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        // Clearing the store and resetting the record to a default ProgramSettings keeps one
        // test's writes out of the next; the hooks are reset so no Runner from an earlier test
        // answers this one.
        Store().clear();
        CurrentSettings() = ProgramSettings();
        SettingsDialog::Runner = nullptr;
        SettingsDialog::PictureOpener = nullptr;
    }
    void TearDown() override
    {
        // The dialog stays reachable through Instance() after EditSettings returns; deleting it
        // here means the next test starts without it.
        delete SettingsDialog::Instance();
        SettingsDialog::Runner = nullptr;
        SettingsDialog::PictureOpener = nullptr;
        Store().clear();
    }

    QTemporaryDir m_config;

    // Finds a control by object name in the dialog Instance() returns, so a test can inspect the
    // controls after EditSettings has returned.
    template <typename T> static T *Control(const char *name)
    {
        return SettingsDialog::Instance()->findChild<T *>(QLatin1String(name));
    }
};

TEST_F(Settings, FirstRunShowsTheDefaults)
{
    // The record is set against the defaults: the dialog shows the store, which is empty here, and
    // after a rejected run the record holds the defaults again rather than these values.
    CurrentSettings().LoadLastDeck = false;
    CurrentSettings().ShowSpreadInfo = true;
    SettingsDialog::Runner = [](SettingsDialog &dialog) {
        EXPECT_TRUE(dialog.findChild<QLineEdit *>("cxButtonEditBgImage")->text().isEmpty());
        EXPECT_TRUE(dialog.findChild<QCheckBox *>("cxCheckBoxLoadLastDeck")->isChecked());
        EXPECT_TRUE(dialog.findChild<QCheckBox *>("cxCheckBoxLoadLastArranging")->isChecked());
        EXPECT_TRUE(dialog.findChild<QCheckBox *>("cxCheckBoxAutoOpenCard")->isChecked());
        EXPECT_FALSE(dialog.findChild<QCheckBox *>("cxCheckBoxOpenRaskladInfo")->isChecked());
        EXPECT_FALSE(dialog.findChild<QCheckBox *>("cxCheckBoxNoAnimation")->isChecked());
        EXPECT_TRUE(dialog.findChild<QCheckBox *>("cxCheckBoxBackupAtExit")->isChecked());
        EXPECT_FALSE(dialog.findChild<QCheckBox *>("cxCheckBoxBackupWithDecks")->isChecked());
        EXPECT_EQ(dialog.findChild<QSpinBox *>("cxSpinBackupKeep")->value(), 10);
        storagetest::SaveShot(dialog, "settings");
        // The turned-cards box is hidden, yet the next test finds "True" stored for it after OK,
        // so hidden controls are still written.
        EXPECT_TRUE(dialog.findChild<QCheckBox *>("cxCheckBoxTurned")->isHidden());
        // Rejected, so the store must stay empty, as the last check of this test requires.
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(SettingsDialog::EditSettings(nullptr));
    EXPECT_TRUE(CurrentSettings().LoadLastDeck);
    EXPECT_FALSE(CurrentSettings().ShowSpreadInfo);
    EXPECT_TRUE(CurrentSettings().UseReversedSetting);
    EXPECT_TRUE(Store().allKeys().isEmpty()) << "cancel writes nothing";
}

TEST_F(Settings, OkWritesTheValueNamesAndTextForms)
{
    // Replaces the file chooser that the picture button opens, so the click below sets this path
    // without showing a window.
    SettingsDialog::PictureOpener = [](QWidget *, const QString &) {
        return QStringLiteral("/pics/table.jpg");
    };
    SettingsDialog::Runner = [](SettingsDialog &dialog) {
        dialog.show();
        QTest::mouseClick(dialog.findChild<QWidget *>("cxButtonEditBgImageButton"), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QCheckBox *>("cxCheckBoxLoadLastDeck"), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QCheckBox *>("cxCheckBoxOpenRaskladInfo"),
                          Qt::LeftButton);
        // The short caption: on its box, not in the middle of the row.
        auto *still = dialog.findChild<QCheckBox *>("cxCheckBoxNoAnimation");
        QTest::mouseClick(still, Qt::LeftButton, {}, QPoint(8, still->height() / 2));
        auto *atExit = dialog.findChild<QCheckBox *>("cxCheckBoxBackupAtExit");
        QTest::mouseClick(atExit, Qt::LeftButton, {}, QPoint(8, atExit->height() / 2));
        auto *keep = dialog.findChild<QSpinBox *>("cxSpinBackupKeep");
        // Selecting first makes the typed "25" replace the default 10 instead of being inserted
        // into it.
        keep->selectAll();
        QTest::keyClicks(keep, "25");
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(SettingsDialog::EditSettings(nullptr));

    EXPECT_EQ(Stored("cxButtonEditBgImage_Text"), "/pics/table.jpg");
    // Check boxes are stored as the texts "True" and "False", the same forms BoolText returns.
    EXPECT_EQ(Stored("cxCheckBoxLoadLastDeck_Checked"), "False");
    EXPECT_EQ(Stored("cxCheckBoxLoadLastArranging_Checked"), "True");
    EXPECT_EQ(Stored("cxCheckBoxTurned_Checked"), "True");
    EXPECT_EQ(Stored("cxCheckBoxAutoOpenCard_Checked"), "True");
    EXPECT_EQ(Stored("cxCheckBoxOpenRaskladInfo_Checked"), "True");
    EXPECT_EQ(Stored("cxCheckBoxNoAnimation_Checked"), "True");
    // The backups read the same keys.
    EXPECT_EQ(Stored("BackupAtExit"), "False");
    EXPECT_EQ(Stored("BackupKeep"), "25");
    EXPECT_EQ(Stored("BackupWithDecks"), "False");
    // The backup module reads the same Params keys: "False" at BackupAtExit and 25 at BackupKeep.
    EXPECT_FALSE(vxbackup::BackupAtExit());
    EXPECT_EQ(vxbackup::KeepCount(), 25);

    EXPECT_EQ(CurrentSettings().BackgroundPicture, "/pics/table.jpg");
    EXPECT_FALSE(CurrentSettings().LoadLastDeck);
    EXPECT_TRUE(CurrentSettings().ShowSpreadInfo);
    EXPECT_TRUE(CurrentSettings().NoAnimation);
}

TEST_F(Settings, CancelUndoesTheChangesInDialogAndRecord)
{
    // Written before any dialog exists; creating one copies it into the record, so OpenDrawnCards
    // starts false.
    Store().setValue("Params/cxCheckBoxAutoOpenCard_Checked", "False");
    delete new SettingsDialog; // start-up: the record takes the store
    ASSERT_FALSE(CurrentSettings().OpenDrawnCards);

    SettingsDialog::Runner = [](SettingsDialog &dialog) {
        dialog.findChild<QCheckBox *>("cxCheckBoxAutoOpenCard")->setChecked(true);
        dialog.findChild<QCheckBox *>("cxCheckBoxLoadLastArranging")->setChecked(false);
        return int(QDialog::Rejected);
    };
    // The Runner changed two boxes, then rejected. The record, the control and the store must all
    // show the earlier state: AutoOpenCard stays false, and LoadLastArranging keeps its default
    // true without being written.
    EXPECT_FALSE(SettingsDialog::EditSettings(nullptr));
    EXPECT_FALSE(CurrentSettings().OpenDrawnCards);
    EXPECT_TRUE(CurrentSettings().LoadLastSpread);
    EXPECT_FALSE(Control<QCheckBox>("cxCheckBoxAutoOpenCard")->isChecked());
    EXPECT_EQ(Stored("cxCheckBoxAutoOpenCard_Checked"), "False");
    EXPECT_FALSE(Store().contains("Params/cxCheckBoxLoadLastArranging_Checked"));
}

TEST_F(Settings, TheDialogKeepsTheDeckAndSpreadOfTheRun)
{
    Store().setValue("Params/LastDeck", "/old/deck/DeckState.dat");
    Store().setValue("Params/LastArranging", "/old/way.vxa");
    // Creating a dialog loads LastDeck and LastArranging from the store; the record keeps
    // LastArranging in its LastSpread field.
    delete new SettingsDialog;
    EXPECT_EQ(CurrentSettings().LastDeck, "/old/deck/DeckState.dat");
    EXPECT_EQ(CurrentSettings().LastSpread, "/old/way.vxa");

    // Loaded during the run.
    CurrentSettings().LastDeck = "/new/deck.vxk";
    CurrentSettings().LastSpread = "/new/celtic.vxa";
    // Neither an accepted nor a rejected dialog may put the stored deck and spread back over the
    // ones chosen during the run.
    for (int answer : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        SettingsDialog::Runner = [answer](SettingsDialog &) { return answer; };
        SettingsDialog::EditSettings(nullptr);
        EXPECT_EQ(CurrentSettings().LastDeck, "/new/deck.vxk");
        EXPECT_EQ(CurrentSettings().LastSpread, "/new/celtic.vxa");
    }

    // This call writes the run's deck and spread, under LastDeck and LastArranging.
    vxsettings::SaveLastDeckAndSpread(CurrentSettings());
    EXPECT_EQ(Stored("LastDeck"), "/new/deck.vxk");
    EXPECT_EQ(Stored("LastArranging"), "/new/celtic.vxa");
}

TEST_F(Settings, BooleanTexts)
{
    EXPECT_EQ(vxsettings::BoolText(true), "True");
    EXPECT_EQ(vxsettings::BoolText(false), "False");
    // A null QString yields the default, while an empty but non-null string counts as false even
    // against a true default. "true" in lower case and " True " with spaces both count as true.
    const struct
    {
        QString text;
        bool def;
        bool expected;
    } cases[] = {{QString(), true, true}, {QString(), false, false}, {"True", false, true},
                 {"true", false, true},   {"False", true, false},    {"", true, false},
                 {" True ", false, true}};
    for (const auto &c : cases)
        EXPECT_EQ(vxsettings::TextBool(c.text, c.def), c.expected) << c.text.toStdString();
}
