// VXDeckCreator: the deck creator. Arguments: a package or deck file to open; the hidden
// "--screenshot DIR" saves the window on each page as PNGs with the demo deck and exits.
#include "ContentSeed.h"
#include "DeckCreatorWindow.h"
#include "QtTranslations.h"
#include "vtxUtils.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QSplashScreen>
#include <QStandardPaths>

namespace {

// Message boxes of the model code.
class DialogSink : public vtx::MessageSink
{
public:
    // Shows a message of the model code with CRLF line ends turned into LF. Error and Warning get
    // their own boxes, and every other kind becomes an information box over the active window.
    void Show(vtx::MessageKind kind, const QString &caption, const QString &text) override
    {
        const QString plain = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        switch (kind) {
        case vtx::MessageKind::Error:
            QMessageBox::critical(QApplication::activeWindow(), caption, plain);
            break;
        case vtx::MessageKind::Warning:
            QMessageBox::warning(QApplication::activeWindow(), caption, plain);
            break;
        default:
            QMessageBox::information(QApplication::activeWindow(), caption, plain);
            break;
        }
    }
    // Asks a question with custom "Да", "Нет" and optionally "Отмена" buttons; "Да" is the
    // default, and Escape maps to "Отмена" only when that button exists.
    vtx::Answer Ask(const QString &caption, const QString &text, bool withCancel) override
    {
        const QString plain = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QMessageBox box(QMessageBox::Question, caption, plain, QMessageBox::NoButton,
                        QApplication::activeWindow());
        QAbstractButton *yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        QAbstractButton *no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        QAbstractButton *cancel =
            withCancel ? box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole) : nullptr;
        box.setDefaultButton(static_cast<QPushButton *>(yes));
        if (cancel)
            box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == yes)
            return vtx::Answer::Yes;
        if (box.clickedButton() == no)
            return vtx::Answer::No;
        // Reached when the box closes without a click on "Да" or "Нет": that means Cancel when
        // cancelling was offered, otherwise No.
        return withCancel ? vtx::Answer::Cancel : vtx::Answer::No;
    }
};

// The icon theme of every program, found offscreen too.
void SetIconTheme()
{
    // The data locations' icon folders are added after the existing search paths, so the theme is
    // found in either place.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        paths << folder + QStringLiteral("/icons");
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("breeze"));
}

// Every slot runs guarded; this is the last net for anything that still escapes.
class Application : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        bool handled = false;
        // If the delivery throws, the assignment never happens and the event counts as not
        // handled.
        vtx::RunShowingErrors([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    vtx::InstallQtTranslations(app);
    QApplication::setOrganizationName(QStringLiteral("NoxGroup"));
    QApplication::setApplicationName(QStringLiteral("Vaticinatorix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/VXDeckCreator.svg")));
    // The default locale only affects QLocale-based formatting made after this line.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    SetIconTheme();
    DialogSink sink;
    // The sink is a local of main, so it outlives the window and every message box shown from it.
    vtx::SetMessageSink(&sink);

    QStringList args = QApplication::arguments().mid(1);
    QString screenshots;
    // The option and its folder are removed from the arguments, so a file to open is still
    // args[0]; a "--screenshot" with nothing after it stays in args and leaves the screenshot mode
    // off.
    if (const int at = args.indexOf(QStringLiteral("--screenshot"));
        at >= 0 && at + 1 < args.size()) {
        screenshots = args[at + 1];
        args.remove(at, 2);
    }

    const QString programFolder = vtx::DataFolder();
    // Seeding runs before the window is constructed, because the window is built on programFolder.
    vtxcontent::SeedDataFolder(programFolder);

    QSplashScreen splash(QIcon(QStringLiteral(":/icons/VXDeckCreator.svg")).pixmap(256, 256));
    if (screenshots.isEmpty()) {
        splash.show();
        splash.showMessage(QStringLiteral("VX Deck Creator"), Qt::AlignBottom | Qt::AlignHCenter);
        // processEvents lets the splash paint before the window's constructor runs.
        app.processEvents();
    }
    DeckCreatorWindow window(programFolder);
    if (!window.Ready())
        return 1;
    splash.finish(&window);

    if (!screenshots.isEmpty()) {
        vtx::RecordingSink quiet; // the demo deck opens without questions
        // A fixed window size makes every screenshot the same size regardless of the screen.
        window.resize(1280, 800);
        window.show();
        const QString demo = vtx::ResolvePath(programFolder, "Cards\\DemoFile\\DemoFile.vxk");
        if (!window.LoadPackage(demo))
            return 1;
        // The exit code is 0 only when every page was saved, and 1 otherwise.
        return window.SaveScreenshots(screenshots) ? 0 : 1;
    }
    window.showMaximized();
    // Only the first remaining argument is used, and only when it names an existing file; the load
    // result is ignored here.
    if (!args.isEmpty() && QFileInfo(args[0]).isFile())
        window.LoadPackage(args[0]);
    return app.exec();
}
