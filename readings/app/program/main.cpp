// Vaticinatorix, the readings program.
#include "AboutDialog.h"
#include "AppMessages.h"
#include "ContentSeed.h"
#include "InstallIntent.h"
#include "MainWindow.h"
#include "ProgramHooks.h"
#include "ProgramSettings.h"
#include "QtTranslations.h"
#include "ScreenshotRun.h"
#include "SingleInstance.h"
#include "VtxApplication.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QScreen>

int main(int argc, char **argv)
{
    // Translations and program set-up come right after the application object, before the parser,
    // so help text and messages use them.
    VtxApplication app(argc, argv);
    vtx::InstallQtTranslations(app);
    VtxApplication::SetUpProgram();

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Saves pictures of the windows into a folder."),
                                  QStringLiteral("folder"));
    screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(screenshot);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("An exchange file (.vxe) to open."));
    parser.process(app);

    // The screenshot run answers nobody: its messages go to stderr.
    vtxapp::MessageBoxSink sink;
    // The sink is a local object, so it is detached before each return below and no pointer to it
    // outlives main.
    if (!parser.isSet(screenshot))
        vtx::SetMessageSink(&sink);

    // One program per data folder: a second start hands its file over and ends.
    SingleInstance instance(vtx::DataFolder());
    if (!parser.isSet(screenshot)) {
        // The first file argument, or an empty string, goes to an instance already running. A
        // refusal is reported while the sink is still set.
        switch (instance.Claim(parser.positionalArguments().value(0))) {
        case SingleInstance::Start::First:
            break;
        case SingleInstance::Start::HandedOver:
            vtx::SetMessageSink(nullptr);
            return 0;
        case SingleInstance::Start::Refused:
            vtx::ShowError(SingleInstance::AlreadyRunningMessage(vtx::DataFolder()));
            vtx::SetMessageSink(nullptr);
            return 1;
        }
    }

    auto *splash = new AboutDialog(true);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        splash->move(screen->geometry().center() - splash->rect().center());
    splash->show();
    splash->repaint();
    // Lets the splash paint before the slow work below, without accepting user input yet.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // An install or removal that a kill cut off is finished or undone first.
    for (const QString &problem : FinishInterruptedInstalls(vtx::DataFolder()))
        vtx::ShowError(problem);

    QString error;
    if (vtxcontent::SeedDataFolder(vtx::DataFolder(), nullptr, &error) ==
        vtxcontent::SeedResult::Failed)
        vtx::ShowError(QStringLiteral("Не удалось подготовить папку данных: ") + error);

    // Settings are read only after the data folder has been repaired and seeded.
    CurrentSettings() = ProgramSettings::Read();

    // The hook factory must be set before the window is constructed.
    MainWindow::HookFactory = vtxapp::ProgramHooks;
    auto *window = new MainWindow(parser.positionalArguments());
    window->setAttribute(Qt::WA_DeleteOnClose);
    splash->close();
    delete splash;

    // A screenshot run returns 0 or 1 from its own result and never enters the event loop or
    // serves a second instance.
    if (parser.isSet(screenshot))
        return RunScreenshots(*window, parser.value(screenshot)) ? 0 : 1;

    instance.ServeWindow(window);
    window->showMaximized();
    // The window is deleted when it closes, thanks to WA_DeleteOnClose.
    const int result = app.exec();
    vtx::SetMessageSink(nullptr);
    return result;
}
