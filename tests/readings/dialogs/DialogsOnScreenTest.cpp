// Every window of the folder opens inside the free area of the screen, on a small screen too.
#include "ArchiveWindow.h"
#include "ClientDialogs.h"
#include "DeckChooserDialog.h"
#include "DeckParametersDialog.h"
#include "DeckRegistry.h"
#include "OpenReadingDialog.h"
#include "PrintPreviewDialog.h"
#include "ReadingsDatabase.h"
#include "SaveReadingDialog.h"
#include "SettingsDialog.h"
#include "SpreadChooserDialog.h"
#include "SpreadRegistry.h"
#include "StatisticsWindow.h"
#include "readings/data/LibraryTestUtil.h"
#include "shared/widgets/ScreenTestUtil.h"

#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>

using namespace storagetest;

// Points QSettings at a temporary folder, so the dialogs read and write settings there. It also
// makes sure the deck and spread registries exist in the demo folder before any window lists them.
class DialogsOnScreen : public DemoFolder
{
protected:
    void SetUp() override
    {
        // The demo content is laid out first, so the registries are built over it.
        DemoFolder::SetUp();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        m_decks.EnsureDeckRegistry();
        m_spreads.EnsureRegistry();
    }

    // The temporary folder is deleted together with the fixture, taking the test's settings with
    // it.
    QTemporaryDir m_config;
    DeckRegistry m_decks{Folder()};
    SpreadRegistry m_spreads{Folder()};
    ReadingsDatabase m_dm{Folder()};
};

TEST_F(DialogsOnScreen, EveryWindowFitsTheScreen)
{
    // The bounds checks depend on the test screen being set up as expected; this verifies that
    // first.
    screentest::ExpectConfiguredScreen();
    const QString deck = PathOf("Cards/DemoFile/DemoFile.vxk");
    const QString spread = PathOf("Arranging/three.vxa");
    using Make = std::function<std::unique_ptr<QWidget>()>;
    // Each entry pairs a name, used for the trace and the screenshot file, with a factory. Windows
    // are created lazily, one per pass.
    const std::pair<const char *, Make> windows[] = {
        {"archives", [&] { return std::make_unique<ArchiveWindow>(m_decks, Folder()); }},
        {"client", [&] { return std::make_unique<ClientDialog>(m_dm); }},
        {"clients", [&] { return std::make_unique<ClientListDialog>(m_dm); }},
        {"deck-chooser",
         [&] {
             // The choosers are prepared with a demo file, so they are measured with real content
             // in them.
             auto form = std::make_unique<DeckChooserDialog>(m_decks, Folder());
             form->Prepare(deck);
             return form;
         }},
        {"deck-parameters", [&] { return std::make_unique<DeckParametersDialog>(m_decks); }},
        {"open-reading",
         [&] { return std::make_unique<OpenReadingDialog>(m_dm, nullptr, Folder()); }},
        {"print-preview", [&] { return std::make_unique<PrintPreviewDialog>(); }},
        {"save-reading",
         [&] { return std::make_unique<SaveReadingDialog>(m_dm, nullptr, Folder()); }},
        {"settings", [&] { return std::make_unique<SettingsDialog>(nullptr, false); }},
        {"spread-chooser",
         [&] {
             auto form = std::make_unique<SpreadChooserDialog>(m_spreads, m_decks, Folder());
             form->Prepare(spread);
             return form;
         }},
        {"statistics",
         [&] {
             auto window = std::make_unique<StatisticsWindow>(m_dm, nullptr);
             // Statistics are loaded before showing, so the window has its full size.
             window->Reload();
             return window;
         }},
        {"folder-name", [&] { return std::make_unique<FolderNameDialog>(); }},
        {"choose-folder", [&] { return std::make_unique<ChooseFolderDialog>(m_spreads); }},
    };
    for (const auto &[name, make] : windows) {
        SCOPED_TRACE(name);
        // The window is destroyed at the end of each pass, so every window is checked alone on the
        // screen.
        std::unique_ptr<QWidget> window = make();
        window->show();
        // Waiting until the window is exposed makes its final geometry the one that is checked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        screentest::ExpectInsideScreen(*window);
        // The screenshot is named "screen-" plus the entry name, for example "screen-clients".
        SaveShot(*window, (QByteArray("screen-") + name).constData());
    }
}
