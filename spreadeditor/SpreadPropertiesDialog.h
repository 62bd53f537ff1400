#pragma once
// The spread information dialog: author, name, description, flags, print groups and, for a
// new spread, the grid size.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace vxeditor {

// The values the dialog edits; CountX and CountY are half-card grid sizes.
struct SpreadProperties
{
    QString Author;
    QString SpreadName;
    QString ToSiteName;
    QString SpreadDescription;
    int CountX = 24;
    int CountY = 15;
    int PGCount = 1;
    bool ArrangingCardsOnly = false;
    bool Sign = false;
    bool Minor = true;
    bool Major = true;
    bool Turned = true;
};

class SpreadPropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SpreadPropertiesDialog(QWidget *parent = nullptr);

    // Shows the dialog modally; on "ОК" info takes the fields and the result is true, on
    // "Отмена" info stays as it was. maxLength bounds the author and name fields.
    bool EditSpreadInfo(SpreadProperties &info, int maxLength = 255);
    // The grid size is fixed once a spread exists.
    void SetGridEditable(bool editable);
    void SetSignEditable(bool editable);
    // Fills the fields as EditSpreadInfo does, without showing the dialog.
    void Fill(const SpreadProperties &info, int maxLength = 255);

private:
    void ReadBack(SpreadProperties &info) const;
    void FormatExecute();

    QLineEdit *cxTextEditAutor;
    QLineEdit *m_nameEdit;
    QPlainTextEdit *m_descriptionEdit;
    QCheckBox *cxCheckBoxMajor;
    QCheckBox *cxCheckBoxMinor;
    QCheckBox *cxCheckBoxTurned;
    QCheckBox *cxCheckBoxSign;
    QCheckBox *cxCheckBoxArranging_cards_only;
    QSpinBox *cxSpinEditPGC;
    QSpinBox *cxSpinEditCountX;
    QSpinBox *cxSpinEditCountY;
    QLabel *labelToSiteName;
    QLineEdit *cxTextEditToSiteName;
    QPushButton *m_formatButton;
};

} // namespace vxeditor
