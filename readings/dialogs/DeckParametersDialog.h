#pragma once
// "Изменение данных о колоде": the name, the reversal flag and the own table background of
// one registered deck.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QToolButton;
class DeckRegistry;

class DeckParametersDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DeckParametersDialog(DeckRegistry &decks, QWidget *parent = nullptr);
    ~DeckParametersDialog() override;

    // The picture file dialog of the ellipsis button; empty when cancelled. Tests replace it.
    static std::function<QString(QWidget *parent, const QString &current)> ChoosePicture;

    // Shows the deck with that ID modally; on "ОК" stores the edits and returns true with
    // the deck's DIR_NAME. False when cancelled or when no row has that ID.
    bool EditDeckParams(int id, QString &dirName);
    // EditDeckParams up to showing the window; false when no row has that ID.
    bool Prepare(int id);
    // What "ОК" does.
    void Store();

    QLineEdit *NameEdit() const { return m_name; }
    QLineEdit *FolderEdit() const { return m_folder; }
    QCheckBox *TurnedBox() const { return m_turned; }
    QLineEdit *BackgroundEdit() const { return m_background; }

private:
    DeckRegistry &m_decks;
    int m_id = -1;
    QString m_dirName;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_folder = nullptr;
    QCheckBox *m_turned = nullptr;
    QLineEdit *m_background = nullptr;
    QToolButton *m_browse = nullptr;
};
