/*
 * Reads and writes the program's settings through a QSettings store that each call opens afresh
 * with OpenParams, in group "Params". Booleans are kept as the texts "True" and "False" and turned
 * back by TextBool, so a missing key gives the default. Read fills a whole record, taking the
 * backup options from vxbackup's own readers. WriteOptions writes everything except the last deck
 * and spread, which SaveLastDeckAndSpread writes alone. CurrentSettings hands out one shared
 * record.
 */
#include "ProgramSettings.h"

#include "Backup.h"

#include <QSettings>

namespace {

// Key names shared by Read, WriteOptions and SaveLastDeckAndSpread, so each value is read back
// under the name it was written with.
const char *const kBgImage = "cxButtonEditBgImage_Text";
const char *const kLoadLastDeck = "cxCheckBoxLoadLastDeck_Checked";
const char *const kLoadLastArranging = "cxCheckBoxLoadLastArranging_Checked";
const char *const kTurned = "cxCheckBoxTurned_Checked";
const char *const kAutoOpenCard = "cxCheckBoxAutoOpenCard_Checked";
const char *const kOpenSpreadInfo = "cxCheckBoxOpenRaskladInfo_Checked";
const char *const kNoAnimation = "cxCheckBoxNoAnimation_Checked";
const char *const kLastDeck = "LastDeck";
const char *const kLastArranging = "LastArranging";

} // namespace

ProgramSettings ProgramSettings::Read()
{
    auto settings = vxsettings::OpenParams();
    auto text = [&](const char *name) { return settings->value(QLatin1String(name)).toString(); };
    // A missing key passes a null string, so TextBool returns def; any stored text is judged by
    // TextBool alone, e.g. "yes" gives false even where def is true.
    auto flag = [&](const char *name, bool def) {
        const QVariant value = settings->value(QLatin1String(name));
        return vxsettings::TextBool(value.isValid() ? value.toString() : QString(), def);
    };
    ProgramSettings ini;
    ini.BackgroundPicture = text(kBgImage);
    ini.LoadLastDeck = flag(kLoadLastDeck, true);
    ini.LoadLastSpread = flag(kLoadLastArranging, true);
    ini.UseReversedSetting = flag(kTurned, true);
    ini.OpenDrawnCards = flag(kAutoOpenCard, true);
    ini.ShowSpreadInfo = flag(kOpenSpreadInfo, false);
    ini.NoAnimation = flag(kNoAnimation, false);
    // The backup values are read through vxbackup's functions but written below under vxbackup's
    // key names, so both sides must keep the same keys.
    ini.BackupAtExit = vxbackup::BackupAtExit();
    ini.BackupKeep = vxbackup::KeepCount();
    ini.BackupWithDecks = vxbackup::BackupWithDecks();
    ini.LastDeck = text(kLastDeck);
    ini.LastSpread = text(kLastArranging);
    return ini;
}

void ProgramSettings::WriteOptions() const
{
    using vxsettings::BoolText;
    auto settings = vxsettings::OpenParams();
    settings->setValue(QLatin1String(kBgImage), BackgroundPicture);
    settings->setValue(QLatin1String(kLoadLastDeck), BoolText(LoadLastDeck));
    settings->setValue(QLatin1String(kLoadLastArranging), BoolText(LoadLastSpread));
    settings->setValue(QLatin1String(kTurned), BoolText(UseReversedSetting));
    settings->setValue(QLatin1String(kAutoOpenCard), BoolText(OpenDrawnCards));
    settings->setValue(QLatin1String(kOpenSpreadInfo), BoolText(ShowSpreadInfo));
    settings->setValue(QLatin1String(kNoAnimation), BoolText(NoAnimation));
    settings->setValue(QLatin1String(vxbackup::kAtExitKey), BoolText(BackupAtExit));
    settings->setValue(QLatin1String(vxbackup::kKeepKey), BackupKeep);
    settings->setValue(QLatin1String(vxbackup::kWithDecksKey), BoolText(BackupWithDecks));
    // Flushes to permanent storage before the store object is destroyed at the end of the call.
    settings->sync();
}

ProgramSettings &CurrentSettings()
{
    // Built on first call with the struct's defaults, not from the store; Read returns a new
    // record and leaves this one unchanged.
    static ProgramSettings ini;
    return ini;
}

namespace vxsettings {

std::unique_ptr<QSettings> OpenParams()
{
    auto settings =
        std::make_unique<QSettings>(QStringLiteral("NoxGroup"), QStringLiteral("Vaticinatorix"));
    settings->beginGroup(QStringLiteral("Params"));
    return settings;
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool TextBool(const QString &text, bool defaultValue)
{
    // Only a null text means missing; a stored empty text is present and gives false.
    if (text.isNull())
        return defaultValue;
    // Surrounding spaces are ignored: " true " gives true, "Truth" gives false.
    return text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

void SaveLastDeckAndSpread(const ProgramSettings &ini)
{
    auto settings = OpenParams();
    settings->setValue(QLatin1String(kLastDeck), ini.LastDeck);
    settings->setValue(QLatin1String(kLastArranging), ini.LastSpread);
    settings->sync();
}

} // namespace vxsettings
