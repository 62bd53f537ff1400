#pragma once
// The position description editor: a position's text, print group and angle, and what each
// card of the deck means in that position, upright and reversed.

#include "SpreadCell.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vxeditor {

class PositionDescriptionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PositionDescriptionDialog(QWidget *parent = nullptr);

    // Shows the editor modally. Accepted: the in/out arguments take the edited values and
    // the result is 0; cancelled: they are unchanged and the result is -1.
    int EditPositionDescription(int index, bool turned, bool major, int deckKind, int descCount,
                                int &angle, int &printGroup, int pgCount, QString &posText,
                                vtx::PositionMeanings &descs, bool minor);

    // Fills the editor as EditPositionDescription does, without showing it.
    void BeginEdit(int index, bool turned, bool major, int deckKind, int descCount, int angle,
                   int printGroup, int pgCount, const QString &posText,
                   const vtx::PositionMeanings &descs, bool minor);

    // Node names and slots, for tests and the tree: the 87 nodes in depth-first order.
    static int NodeCount();
    // The card slot of the node with this depth-first index, -1 for a group node.
    static int SlotOfNode(int node);
    QTreeWidgetItem *Node(int node) const;
    // An angle as typed: a number cut toward zero and brought into 0..359; false when the
    // text holds no number.
    static bool ParseAngle(const QString &text, int &angle);

    void done(int result) override;

private:
    void BuildTree();
    void StoreMemos();
    void ShowNode(QTreeWidgetItem *item);
    void RefreshIcons();
    bool NodeComplete(QTreeWidgetItem *item) const;
    void SelectFirstNode();
    void SaveExecute();
    void LoadExecute();
    void FormatExecute();

    QLabel *m_positionLabel;
    QPlainTextEdit *m_positionMeaning;
    QComboBox *m_deckKindBox;
    QComboBox *m_angleBox;
    QTreeWidget *m_cardTree;
    QWidget *m_meaningsPanel;
    QLabel *m_normalLabel;
    QPlainTextEdit *m_normalText;
    QLabel *m_turnedLabel;
    QPlainTextEdit *m_turnedText;

    vtx::PositionMeanings m_descs;
    bool m_turned = false;
    bool m_major = true;
    bool m_minor = true;
    int m_deckKind = 0;
    int m_descCount = vtx::kDescCount;
    int m_current = -1; // slot whose texts are in the memos
    int m_angle = 0;
    int m_printGroup = 1;
};

} // namespace vxeditor
