#pragma once
// The deck's basic settings: arcana count, blank cards, unique file name and the order of
// Strength and Justice. The same fields serve the dialog "Предварительные установки" of a
// new project and the page "Основные настройки" of the main window.

#include "DeckContainer.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

class DeckBasicsFields : public QWidget
{
    Q_OBJECT
public:
    explicit DeckBasicsFields(QWidget *parent = nullptr);

    // The four fields from a header; counts outside the choices show the nearest choice.
    void FromHeader(const vtx::DeckFileHeader &header);
    // header with the four fields (and ArcanaPlusBlanks, Has79) written over it; the name
    // without leading and trailing blanks.
    vtx::DeckFileHeader ToHeader(vtx::DeckFileHeader header) const;
    QString UniqueName() const;

    QComboBox *ArcanaCount() const { return m_arcana; }
    QComboBox *BlankCount() const { return m_blanks; }
    QLineEdit *UniqueNameField() const { return m_name; }
    QCheckBox *StrengthIsEight() const { return m_strength; }

private:
    QComboBox *m_arcana;
    QComboBox *m_blanks;
    QLineEdit *m_name;
    QCheckBox *m_strength;
};

// "Предварительные установки": 78 arcana, 2 blanks, an empty unique name (focused),
// Strength as VIII. "ОК" refuses a unique name that cannot become a file name.
class PresetsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PresetsDialog(QWidget *parent = nullptr);

    DeckBasicsFields *Fields() const { return m_fields; }
    // The presets header of a new package from the fields.
    vtx::DeckFileHeader PresetsHeader() const;
    void accept() override;

private:
    DeckBasicsFields *m_fields;
};
