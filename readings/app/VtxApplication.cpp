/*
 * Wraps the delivery of every event so that an error raised by a handler is shown and the event
 * loop keeps running. It also sets the program-wide locale, names, window icon and an icon theme
 * whose search paths also include each icons folder found under the standard data locations, so
 * icons resolve the same way on each desktop.
 */
#include "VtxApplication.h"

#include "vtxUtils.h"

#include <QDir>
#include <QIcon>
#include <QLocale>
#include <QStandardPaths>

#include <exception>

VtxApplication::VtxApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool VtxApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    // If delivery ends by an error, handled stays false and the event counts as not handled.
    vtx::RunShowingErrors([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void VtxApplication::SetUpProgram()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCoreApplication::setOrganizationName(QStringLiteral("NoxGroup"));
    QCoreApplication::setApplicationName(QStringLiteral("Vaticinatorix"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vaticinatorix"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vaticinatorix"));

    // The offscreen platform looks only in ":/icons"; the theme is the same on every desktop.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = QDir(folder).filePath(QStringLiteral("icons"));
        // Each existing icons folder is added once, after the paths the platform already knows.
        if (QDir(icons).exists() && !paths.contains(icons))
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("breeze"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/vaticinatorix/vaticinatorix.svg")));
}
