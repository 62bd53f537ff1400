#pragma once
// The hidden option "--screenshot DIR": a reading dealt with a fixed seed on the data folder,
// the main window and the card description window saved as PNG pictures.

#include <QString>

class MainWindow;

// Saves "vaticinatorix-main.png" and "vaticinatorix-card.png" into folder; false (with a
// message on stderr) when a picture cannot be written.
bool RunScreenshots(MainWindow &window, const QString &folder);
