/*
 * Shows the interpretation report in a preview that can be zoomed, paged through and printed. The
 * constructor builds the toolbar, zoom list and status bar around a QPrintPreviewWidget that draws
 * through the dialog's own A4 printer. Whenever the view needs pages it emits paintRequested, and
 * PaintPages has the prepared report print onto that printer. LoadReport must succeed before
 * anything is painted or printed. Every zoom command, whether from a button, the list or the
 * hidden 100% action, goes through ZoomChosen with an index into kZoomEntries, and ShowZoom then
 * writes the resulting factor into the list.
 */
#include "PrintPreviewDialog.h"

#include "ScreenFit.h"
#include "vtxUtils.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QIcon>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One line of the zoom list. The list's item index is this entry's position in kZoomEntries.
struct ZoomEntry
{
    const char *text;
    // For percent entries the mode is ignored, because ZoomChosen always sets CustomZoom with
    // percent / 100 as the factor.
    int percent; // 0 for a fit mode
    QPrintPreviewWidget::ZoomMode mode;
    QPrintPreviewWidget::ViewMode view;
};

// The order matters. The combo items are added in this order, and ActionPageWidthExecute,
// ActionWholePageExecute, ActionTwoPagesExecute and ZoomActualSizeExecute pick entries by the
// fixed indices 7, 8, 9 and 2. Inserting or moving an entry changes what those commands do.
const ZoomEntry kZoomEntries[] = {
    {"200%", 200, QPrintPreviewWidget::CustomZoom, QPrintPreviewWidget::SinglePageView},
    {"150%", 150, QPrintPreviewWidget::CustomZoom, QPrintPreviewWidget::SinglePageView},
    {"100%", 100, QPrintPreviewWidget::CustomZoom, QPrintPreviewWidget::SinglePageView},
    {"75%", 75, QPrintPreviewWidget::CustomZoom, QPrintPreviewWidget::SinglePageView},
    {"50%", 50, QPrintPreviewWidget::CustomZoom, QPrintPreviewWidget::SinglePageView},
    {"25%", 25, QPrintPreviewWidget::CustomZoom, QPrintPreviewWidget::SinglePageView},
    {"10%", 10, QPrintPreviewWidget::CustomZoom, QPrintPreviewWidget::SinglePageView},
    {"По ширине страницы", 0, QPrintPreviewWidget::FitToWidth, QPrintPreviewWidget::SinglePageView},
    {"Страница целиком", 0, QPrintPreviewWidget::FitInView, QPrintPreviewWidget::SinglePageView},
    {"Две страницы", 0, QPrintPreviewWidget::FitInView, QPrintPreviewWidget::FacingPagesView},
};

bool ShowPrintDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    return dialog.exec() == QDialog::Accepted;
}

// Runs f through vtx::RunShowingErrors. Every action slot and the page painting use it.
template <typename F> void Guarded(F &&f)
{
    vtx::RunShowingErrors(f);
}

} // namespace

// m_printer is a plain pointer owned by the dialog and freed in the destructor, not through a Qt
// parent.
PrintPreviewDialog::PrintPreviewDialog(QWidget *parent)
    : QDialog(parent)
    , m_printer(new QPrinter(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("FormFRPrev"));
    setWindowTitle(QStringLiteral("Просмотр"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The default opener shows the standard print dialog over this window and returns true only
    // when it is accepted.
    PrintDialogOpener = [this](QPrinter &printer) { return ShowPrintDialog(printer, this); };

    // A4 portrait with 15 mm left and right margins and 12 mm top and bottom. ActionPrintExecute
    // copies this layout to the printer it creates.
    m_printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
    m_printer->setDocName(QStringLiteral("Расклад"));
    m_view = new QPrintPreviewWidget(m_printer, this);
    m_view->setObjectName(QStringLiteral("PageView"));
    // updatePreview and zoom or view changes make the view ask for pages again, so PaintPages can
    // run many times for one report.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *printer) { PaintPages(printer); });

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->addAction(NewAction("ActionPrint", QStringLiteral("Печать"),
                                 QStringLiteral("document-print"),
                                 &PrintPreviewDialog::ActionPrintExecute));
    toolBar->addSeparator();
    toolBar->addAction(NewAction("ActionPageWidth", QStringLiteral("По ширине страницы"),
                                 QStringLiteral("zoom-fit-width"),
                                 &PrintPreviewDialog::ActionPageWidthExecute));
    toolBar->addAction(NewAction("ActionWholePage", QStringLiteral("Страница целиком"),
                                 QStringLiteral("zoom-fit-best"),
                                 &PrintPreviewDialog::ActionWholePageExecute));
    toolBar->addAction(NewAction("ActionTwoPages", QStringLiteral("Две страницы"),
                                 QStringLiteral("view-dual-symbolic"),
                                 &PrintPreviewDialog::ActionTwoPagesExecute));
    toolBar->addSeparator();

    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("ZoomList"));
    for (const ZoomEntry &entry : kZoomEntries)
        m_zoom->addItem(QString::fromUtf8(entry.text));
    // All ten entries of kZoomEntries fit without scrolling.
    m_zoom->setMaxVisibleItems(10);
    // Editable only so that it can show zooms that are not in the list; nothing can be typed.
    m_zoom->setEditable(true);
    m_zoom->lineEdit()->setReadOnly(true);
    m_zoom->setInsertPolicy(QComboBox::NoInsert);
    m_zoom->setMinimumContentsLength(10);
    m_zoom->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // activated fires only for a choice in the list. The index is checked against the table in
    // ZoomChosen.
    connect(m_zoom, &QComboBox::activated, this, [this](int index) { ZoomChosen(index); });
    toolBar->addWidget(m_zoom);
    toolBar->addSeparator();

    toolBar->addAction(NewAction("ActionFirstPage", QStringLiteral("Первая страница"),
                                 QStringLiteral("go-first"),
                                 &PrintPreviewDialog::ActionFirstPageExecute));
    toolBar->addAction(NewAction("ActionPriorPage", QStringLiteral("Предыдущая страница"),
                                 QStringLiteral("go-previous"),
                                 &PrintPreviewDialog::ActionPriorPageExecute));
    toolBar->addAction(NewAction("ActionNextPage", QStringLiteral("Следующая страница"),
                                 QStringLiteral("go-next"),
                                 &PrintPreviewDialog::ActionNextPageExecute));
    toolBar->addAction(NewAction("ActionLastPage", QStringLiteral("Последняя страница"),
                                 QStringLiteral("go-last"),
                                 &PrintPreviewDialog::ActionLastPageExecute));
    toolBar->addSeparator();
    // Created without a handler, so NewAction connects nothing. It closes the dialog through
    // reject instead.
    QAction *close = NewAction("ActionClose", QStringLiteral("Закрыть"),
                               QStringLiteral("window-close"), nullptr);
    close->setStatusTip(QStringLiteral("Закрыть просмотр"));
    close->setToolTip(QStringLiteral("Закрыть просмотр"));
    connect(close, &QAction::triggered, this, &QDialog::reject);
    toolBar->addAction(close);

    // A command of the window without a button.
    QAction *zoom100 = NewAction("ActionZoom100", QStringLiteral("100%"), QString(),
                                 &PrintPreviewDialog::ZoomActualSizeExecute);
    // Added to the dialog rather than the toolbar, so it has no button and is reached only through
    // the action itself.
    addAction(zoom100);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(status);
    resize(1000, 750);
    vtx::FitToAvailableScreen(this);
}

PrintPreviewDialog::~PrintPreviewDialog()
{
    // The view paints through the printer until it is gone.
    delete m_view;
    delete m_printer;
}

// Makes a dialog-owned action whose status tip is its text. The icon comes from the desktop theme
// only when a name is given. A non-null execute is called on each trigger inside Guarded. A null
// one leaves the action unconnected for the caller to wire.
QAction *PrintPreviewDialog::NewAction(const char *name, const QString &text, const QString &icon,
                                       void (PrintPreviewDialog::*execute)())
{
    auto *action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setStatusTip(text);
    if (!icon.isEmpty())
        action->setIcon(QIcon::fromTheme(icon));
    if (execute)
        connect(action, &QAction::triggered, this,
                [this, execute] { Guarded([&] { (this->*execute)(); }); });
    return action;
}

bool PrintPreviewDialog::event(QEvent *event)
{
    // Status tips of the actions and other children are shown in the dialog's own status bar and
    // consumed here, so they go no further.
    if (event->type() == QEvent::StatusTip) {
        if (auto *status = findChild<QStatusBar *>(QStringLiteral("StatusBar")))
            status->showMessage(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    // The zoom text is refreshed each time the window is activated, then the event is handled as
    // usual.
    if (event->type() == QEvent::WindowActivate)
        ShowZoom();
    return QDialog::event(event);
}

// When Prepare fails, the view is left as it was and the zoom text is not touched.
bool PrintPreviewDialog::LoadReport(const QString &rtf)
{
    if (!m_report.Prepare(rtf))
        return false;
    // Makes the view repaint, which reaches PaintPages through paintRequested.
    m_view->updatePreview();
    ShowZoom();
    return true;
}

// On a failed LoadReport the window is never shown and the caller gets no sign of it.
void PrintPreviewDialog::ShowReport(const QString &rtf)
{
    if (!LoadReport(rtf))
        return;
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

int PrintPreviewDialog::PageCount() const
{
    return m_view->pageCount();
}

// Before a report is prepared, the preview stays blank instead of raising an error.
void PrintPreviewDialog::PaintPages(QPrinter *printer)
{
    if (m_report.IsPrepared())
        Guarded([&] { m_report.Print(*printer); });
}

// A separate printer takes the preview's layout and document name, so the choices made in the
// print dialog do not change m_printer or the preview. Cancelling, or having no opener, prints
// nothing. Called from the toolbar action, the print runs inside Guarded.
void PrintPreviewDialog::ActionPrintExecute()
{
    if (!m_report.IsPrepared())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_printer->pageLayout());
    printer.setDocName(m_printer->docName());
    if (!PrintDialogOpener || !PrintDialogOpener(printer))
        return;
    m_report.Print(printer);
}

// The view mode is set first, then the zoom. Example: index 9 selects FacingPagesView with
// FitInView, and index 2 selects SinglePageView with CustomZoom at 1.0.
void PrintPreviewDialog::ZoomChosen(int index)
{
    if (index < 0 || index >= int(std::size(kZoomEntries)))
        return;
    const ZoomEntry &entry = kZoomEntries[index];
    m_view->setViewMode(entry.view);
    if (entry.percent > 0) {
        m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_view->setZoomFactor(entry.percent / 100.0);
    } else {
        m_view->setZoomMode(entry.mode);
    }
    ShowZoom();
}

// Shows the view's actual factor as a whole percent, so fit modes show what they produced. A
// factor of 0.5 shows as "50%". Because the line edit is read-only and inserts are off, the text
// can differ from every list item.
void PrintPreviewDialog::ShowZoom()
{
    // The program's own change of the text is no choice.
    const QSignalBlocker blocker(m_zoom);
    m_zoom->setEditText(QString::number(vtx::Round(m_view->zoomFactor() * 100)) + QLatin1Char('%'));
}

void PrintPreviewDialog::ActionPageWidthExecute()
{
    ZoomChosen(7);
}

void PrintPreviewDialog::ActionWholePageExecute()
{
    ZoomChosen(8);
}

void PrintPreviewDialog::ActionTwoPagesExecute()
{
    ZoomChosen(9);
}

void PrintPreviewDialog::ZoomActualSizeExecute()
{
    ZoomChosen(2);
}

void PrintPreviewDialog::ActionFirstPageExecute()
{
    m_view->setCurrentPage(1);
}

void PrintPreviewDialog::ActionPriorPageExecute()
{
    // Clamped at page 1, so on the first page the command changes nothing.
    m_view->setCurrentPage(std::max(1, m_view->currentPage() - 1));
}

void PrintPreviewDialog::ActionNextPageExecute()
{
    // Clamped to pageCount. On page 3 of 3 it stays on page 3.
    m_view->setCurrentPage(std::min(m_view->pageCount(), m_view->currentPage() + 1));
}

void PrintPreviewDialog::ActionLastPageExecute()
{
    m_view->setCurrentPage(m_view->pageCount());
}
