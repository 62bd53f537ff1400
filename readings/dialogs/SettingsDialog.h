#pragma once
// "Параметры": the dialog that edits the settings of the readings program.

#include "ProgramSettings.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QSpinBox;
class QLineEdit;

class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // Loads the settings into the controls and copies them into the record (LoadSettings);
    // takeLast as there.
    explicit SettingsDialog(QWidget *parent = nullptr, bool takeLast = true);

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
    static SettingsDialog *Instance();

    // Replaceable for tests: how the picture file is asked for, and how the dialog is run
    // (the default runs exec()).
    static inline std::function<QString(QWidget *parent, const QString &current)> PictureOpener;
    static inline std::function<int(SettingsDialog &dialog)> Runner;

private:
    void ChooseBackground();
    // The values the controls show, with the deck and spread last stored.
    ProgramSettings Shown() const;

    QLineEdit *m_bgImage = nullptr;
    QCheckBox *m_loadLastDeck = nullptr;
    QCheckBox *m_loadLastArranging = nullptr;
    QCheckBox *m_turned = nullptr;
    QCheckBox *m_autoOpenCard = nullptr;
    QCheckBox *m_openSpreadInfo = nullptr;
    QCheckBox *m_noAnimation = nullptr;
    QCheckBox *m_backupAtExit = nullptr;
    QCheckBox *m_backupWithDecks = nullptr;
    QSpinBox *m_backupKeep = nullptr;
    QString m_lastDeck;
    QString m_lastArranging;
};
