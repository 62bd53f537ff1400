#pragma once
// The settings of the readings program: the record the other windows read, and the dialog
// "Параметры" that edits it. Values live in QSettings ("NoxGroup", "Vaticinatorix"), group
// "Params", as the texts "True" / "False" and paths.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QSettings;

// The settings of the whole run.
struct TWorkINI
{
    QString BackgroundPicture;
    bool LoadLastDeck = true;
    bool LoadLastSpread = true;
    QString LastDeck;
    QString LastSpread;
    bool OpenDrawnCards = true;
    bool UseReversedSetting = true;
    bool ShowSpreadInfo = false;
};

// The one record the program reads its settings from.
TWorkINI &WorkINI();

namespace vtxini {
// The store of the readings program, group "Params" already entered.
std::unique_ptr<QSettings> OpenParams();
// "True" / "False", and back: anything but "True" (any case) is False, a missing value the
// default.
QString BoolText(bool value);
bool TextBool(const QString &text, bool defaultValue);
// Writes LastDeck and LastSpread of the record under "LastDeck" and "LastArranging".
void SaveLastDeckAndSpread(const TWorkINI &ini);
} // namespace vtxini

class TFormINI : public QDialog
{
    Q_OBJECT

public:
    // Loads the settings into the controls and copies them into the record (LoadSettings);
    // takeLast as there.
    explicit TFormINI(QWidget *parent = nullptr, bool takeLast = true);

    // Reads the store into the controls, then CopySettings. takeLast: the record also takes
    // LastDeck and LastSpread from the store (only at start-up, so that a later dialog does
    // not forget the deck and spread loaded during the run).
    void LoadSettings(bool takeLast);
    void CopySettings(bool takeLast);
    // Writes the controls to the store.
    void SaveSettings();

    // Shows the dialog modally; true when "ОК" confirmed it. The dialog is created on first
    // use and kept.
    static bool EditSettings(QWidget *parent);
    // The dialog EditSettings keeps (null before its first use); destroyed with its parent.
    static TFormINI *Instance();

    // Replaceable for tests: how the picture file is asked for, and how the dialog is run
    // (the default runs exec()).
    static inline std::function<QString(QWidget *parent, const QString &current)> PictureOpener;
    static inline std::function<int(TFormINI &dialog)> Runner;

private:
    void ChooseBackground();

    QLineEdit *m_bgImage = nullptr;
    QCheckBox *m_loadLastDeck = nullptr;
    QCheckBox *m_loadLastArranging = nullptr;
    QCheckBox *m_turned = nullptr;
    QCheckBox *m_autoOpenCard = nullptr;
    QCheckBox *m_openRaskladInfo = nullptr;
    QString m_lastDeck;
    QString m_lastArranging;
};
