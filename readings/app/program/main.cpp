// Vaticinatorix, the readings program.
#include "AboutDialog.h"
#include "AppMessages.h"
#include "ContentSeed.h"
#include "MainWindow.h"
#include "ProgramHooks.h"
#include "ProgramSettings.h"
#include "QtTranslations.h"
#include "ScreenshotRun.h"
#include "VtxApplication.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QScreen>

int main(int argc, char **argv)
{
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
    if (!parser.isSet(screenshot))
        vtx::SetMessageSink(&sink);

    auto *splash = new AboutDialog(true);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        splash->move(screen->geometry().center() - splash->rect().center());
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    QString error;
    if (vtxcontent::SeedDataFolder(vtx::DataFolder(), nullptr, &error) ==
        vtxcontent::SeedResult::Failed)
        vtx::ShowError(QStringLiteral("Не удалось подготовить папку данных: ") + error);

    CurrentSettings() = ProgramSettings::Read();

    MainWindow::HookFactory = vtxapp::ProgramHooks;
    auto *window = new MainWindow(parser.positionalArguments());
    window->setAttribute(Qt::WA_DeleteOnClose);
    splash->close();
    delete splash;

    if (parser.isSet(screenshot))
        return RunScreenshots(*window, parser.value(screenshot)) ? 0 : 1;

    window->showMaximized();
    const int result = app.exec();
    vtx::SetMessageSink(nullptr);
    return result;
}
