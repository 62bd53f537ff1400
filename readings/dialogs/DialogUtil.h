#pragma once
// Small pieces the storage dialogs share: errors of a handler shown instead of escaping it,
// the list grid, and the OK/Cancel buttons.

#include "vtxUtils.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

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

} // namespace vxdlg
