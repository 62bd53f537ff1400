/*
 * Drives the main window through a fixed run for the screenshot option. It pins the random
 * sources, sizes and shows the window and deals a reading. It then saves the main window, the card
 * description and the statistics window in that order. Save runs pending events before each grab.
 * A failed picture does not stop the later ones, and the result is false if any failed.
 */
#include "ScreenshotRun.h"

#include "CardDescriptionView.h"
#include "MainWindow.h"
#include "SpreadInfoView.h"
#include "VtxRandom.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>

#include <algorithm>
#include <cstdio>

namespace {

bool Save(QWidget &widget, const QString &path)
{
    QCoreApplication::processEvents();
    if (widget.grab().save(path, "PNG"))
        return true;
    std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

bool RunScreenshots(MainWindow &window, const QString &folder)
{
    QDir().mkpath(folder);
    // The shuffles reseed from the counter: a fixed counter gives the same reading every time.
    vtx::ScopedCounterSource fixedCounter([] { return std::uint64_t(20070305); });
    vtx::SetRandomSeed(20070305);
    // 1600 × 1000 device pixels: on a 2× screen the same picture size, drawn twice as fine.
    const qreal ratio = std::max<qreal>(1, window.devicePixelRatioF());
    // On a 2× screen this is 800 × 500 logical pixels; a ratio below 1 is held at 1.
    window.resize(qRound(1600 / ratio), qRound(1000 / ratio));
    window.show();
    QCoreApplication::processEvents();
    // The information window, if the start opened it, is closed before any picture is taken.
    if (SpreadInfoView *info = SpreadInfoView::Existing())
        info->close();

    const int card = window.DealForScreenshot();
    bool ok = Save(window, QDir(folder).filePath(QStringLiteral("vaticinatorix-main.png")));
    // A negative card skips the description picture.
    if (card >= 0) {
        window.OpenCardDescription(card);
        if (CardDescriptionView *description = CardDescriptionView::Existing())
            ok = Save(*description,
                      QDir(folder).filePath(QStringLiteral("vaticinatorix-card.png"))) &&
                 ok;
    }
    ok = SaveStatisticsScreenshot(folder) && ok;
    window.close();
    return ok;
}
