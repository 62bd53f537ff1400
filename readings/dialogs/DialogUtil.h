#pragma once
// Small pieces the storage dialogs share: errors of a handler shown instead of escaping it,
// the list grid, the OK/Cancel buttons and the description boxes.

#include "RtfReader.h"
#include "vtxUtils.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <exception>

namespace vxdlg {

// Runs f; an error it throws is shown through the message sink. False when it threw.
template <typename F> bool Guarded(F &&f)
{
    return vtx::RunShowingErrors(f);
}

// A read-only grid of whole rows, its columns spread over its width.
inline QTableView *NewGrid(QWidget *parent, const char *name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

// "ОК" (default) and "Отмена" (also Escape).
inline QDialogButtonBox *NewOkCancel(QWidget *parent)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, parent);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ButtonOk"));
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ButtonCancel"));
    return box;
}

// Shows a description in a box beside a list, from its beginning. Justified paragraphs are
// set ragged right: in a box this narrow justification opens wide gaps between the words.
inline void ShowDescription(QTextEdit *box, const QString &rtf)
{
    QTextDocument &document = *box->document();
    vtx::RtfToDocument(rtf, document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.alignment() & Qt::AlignJustify) {
            format.setAlignment(Qt::AlignLeft);
            QTextCursor(block).setBlockFormat(format);
        }
    }
    // The box's own cursor stayed behind the inserted text, which scrolled to the end.
    box->moveCursor(QTextCursor::Start);
}

} // namespace vxdlg
