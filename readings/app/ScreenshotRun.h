#pragma once
// The hidden option "--screenshot DIR": a reading dealt with a fixed seed on the data folder,
// the main window, the card description window and the statistics window saved as PNG
// pictures.

#include <QString>

class MainWindow;

// Saves "vaticinatorix-main.png" and "vaticinatorix-card.png" into folder; false (with a
// message on stderr) when a picture cannot be written.
bool RunScreenshots(MainWindow &window, const QString &folder);

// Saves "vaticinatorix-statistics.png": the statistics window over a journal of made-up
// readings in a temporary folder of its own (the data folder's readings stay untouched).
bool SaveStatisticsScreenshot(const QString &folder);
