#pragma once
// The settings of the readings program: the record the windows read, and its store. Values
// live in QSettings ("NoxGroup", "Vaticinatorix"), group "Params", as the texts "True" /
// "False" and paths.

#include <QString>

#include <memory>

class QSettings;

// The settings of the whole run.
struct ProgramSettings
{
    QString BackgroundPicture;
    bool LoadLastDeck = true;
    bool LoadLastSpread = true;
    QString LastDeck;
    QString LastSpread;
    bool OpenDrawnCards = true;
    bool UseReversedSetting = true;
    bool ShowSpreadInfo = false;
    // "Без анимации": cut, shuffle, the carried card and the hint without motion.
    bool NoAnimation = false;
    // Backups at exit: whether, how many are kept, with the user's own decks and spreads.
    bool BackupAtExit = true;
    int BackupKeep = 10;
    bool BackupWithDecks = false;

    // The stored values, the defaults where none is stored.
    static ProgramSettings Read();
    // Writes every value but LastDeck and LastSpread (those are written at exit).
    void WriteOptions() const;
};

// The one record the program reads its settings from.
ProgramSettings &CurrentSettings();

namespace vxsettings {
// The store of the readings program, group "Params" already entered.
std::unique_ptr<QSettings> OpenParams();
// "True" / "False", and back: anything but "True" (any case) is False, a missing value the
// default.
QString BoolText(bool value);
bool TextBool(const QString &text, bool defaultValue);
// Writes LastDeck and LastSpread of the record under "LastDeck" and "LastArranging".
void SaveLastDeckAndSpread(const ProgramSettings &ini);
} // namespace vxsettings
