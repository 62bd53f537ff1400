#pragma once
// The deck creator's settings (CreatorSettings, settings group "DeckCreator/setting"), the dialog
// "Установки" that edits them, and the folder dialog "Экспорт/Импорт" of the imports.

#include <QDialog>
#include <QString>

class QLineEdit;

struct CreatorSettings
{
    QString PackageFolder; // "PaketDefaultDir"
    QString DeckFolder;    // "DeckDefaultDir"

    // The stored values; an empty value takes the default below programFolder, and a
    // folder that does not exist is created.
    static CreatorSettings Load(const QString &programFolder);
    void Save() const;
    static QString DefaultPackageFolder(const QString &programFolder);
    static QString DefaultDeckFolder(const QString &programFolder);
};

// "Установки": the package folder and the folder of finished decks.
class CreatorSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // Reads the stored values (or the defaults) into the fields.
    explicit CreatorSettingsDialog(const QString &programFolder, QWidget *parent = nullptr);

    QLineEdit *PackageField() const { return m_package; }
    QLineEdit *DeckField() const { return m_deck; }
    CreatorSettings Ini() const { return m_ini; }

    // "ОК": takes both paths over, creates missing folders and stores both values.
    void accept() override;

private:
    QString m_programFolder;
    CreatorSettings m_ini;
    QLineEdit *m_package;
    QLineEdit *m_deck;
};

// "Экспорт/Импорт": one folder field. "ОК" creates a missing folder; without a folder it
// says so and stays open.
class ExportFolderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ExportFolderDialog(QWidget *parent = nullptr);

    QLineEdit *FolderField() const { return m_folder; }
    // The chosen folder, ending in a separator.
    QString Folder() const;
    void accept() override;

private:
    QLineEdit *m_folder;
};
