#pragma once
// The print preview "Просмотр": the prepared pages of the interpretation report, zoom and page
// commands, and printing, to a printer or to a PDF file through the print dialog.

#include "InterpretationOutput.h"

#include <QDialog>

#include <functional>

class QAction;
class QComboBox;
class QPrintPreviewWidget;
class QPrinter;

class PrintPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PrintPreviewDialog(QWidget *parent = nullptr);
    ~PrintPreviewDialog() override;

    // Asks where and how to print; false when the user cancels. Tests replace it, for example
    // to print into a PDF file.
    std::function<bool(QPrinter &printer)> PrintDialogOpener;

    // Prepares the report of the interpretation and shows its pages; false (nothing shown)
    // when it cannot be prepared.
    bool LoadReport(const QString &rtf);
    // LoadReport, then the window modally.
    void ShowReport(const QString &rtf);

    QPrintPreviewWidget *PageView() const { return m_view; }
    QComboBox *ZoomList() const { return m_zoom; }
    InterpretationReport &Report() { return m_report; }
    int PageCount() const;

    void ActionPrintExecute();
    void ActionPageWidthExecute();
    void ActionWholePageExecute();
    void ActionTwoPagesExecute();
    void ZoomActualSizeExecute();
    void ActionFirstPageExecute();
    void ActionPriorPageExecute();
    void ActionNextPageExecute();
    void ActionLastPageExecute();

protected:
    bool event(QEvent *event) override;

private:
    QAction *NewAction(const char *name, const QString &text, const QString &icon,
                       void (PrintPreviewDialog::*execute)());
    void ZoomChosen(int index);
    void ShowZoom();
    void PaintPages(QPrinter *printer);

    InterpretationReport m_report;
    QPrinter *m_printer = nullptr;
    QPrintPreviewWidget *m_view = nullptr;
    QComboBox *m_zoom = nullptr;
};
