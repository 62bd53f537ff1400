/*
 * Covers the output paths of an RTF interpretation: writing it to a Windows-1251 file with CR LF
 * line ends, where the older file is replaced only when the write succeeds, and putting it on the
 * clipboard as both rich and plain text. It also covers laying it out as an A4 portrait report
 * with a title line and page footers, and the print preview's printing, zoom list and page
 * commands. Interpretation() builds the input, and its number of card blocks sets the length, so
 * 30 or 40 blocks span several pages. PlainText reads RTF back for content checks, and PDF output
 * is read through pdftest::PdfText.
 */
#include "InterpretationOutput.h"
#include "PrintPreviewDialog.h"
#include "RtfReader.h"
#include "readings/data/PdfText.h"
#include "readings/data/StorageTestUtil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTest>
#include <QTextDocument>

#include <csignal>

#include <sys/resource.h>

using namespace storagetest;

namespace {

// An interpretation as the reading table composes it: document header, the spread's name,
// a group header and card blocks with CR LF inside, the author line.
QString Interpretation(int cardBlocks = 2)
{
    // Header, font table, spread title and the group header "-1-". None of these contain a line
    // break.
    QString rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fprq2"
                  "\\fcharset204{\\*\\fname Times New Roman;}Times New Roman CYR;}{\\f1\\fnil MS "
                  "Sans Serif;}}\\viewkind4\\uc1\\f0\\fs24"
                  "\\pard\\fs28\\qc\\b Расклад: Три карты \\b0\\par\\pard\\par\\fs24"
                  "\\pard\\fs24\\qc\\b -1- \\b0\\par";
    // Each block is numbered by %1 and holds two CR LF pairs. The default two blocks therefore
    // give four breaks inside the text.
    for (int i = 1; i <= cardBlocks; ++i)
        rtf += QString("\\pard\\fs24\\qc *** \\par"
                       "\\pard\\fs24\\fi540\\b Позиция карты %1. \\b0\\i Прошлое \\i0\\par"
                       "\\pard\\fs24\\qc\\ul\\b Колесница. \\b0\\ulnone\\par\r\n"
                       "\\pard\\fi540\\qj Движение вперёд номер %1. \\par \\pard\\fi540\\qj Вторая "
                       "строка. \\par\\pard\\qc  \\par\r\n")
                   .arg(i);
    // The author tail ends without a line break, so the final break must come from the writer.
    rtf += "\\pard\\qc ---------- \\par\\pard\\fi540\\qj\\fs18 Расклад:  © Автор \\par"
           "\\pard\\fi540\\qj  \\par }";
    return rtf;
}

QString PlainText(const QByteArray &rtfBytes)
{
    // The document is used only to get plain text back from the RTF bytes.
    QTextDocument document;
    vtx::RtfBytesToDocument(rtfBytes, document);
    return document.toPlainText();
}

} // namespace

class InterpretationOutput : public ProgramFolder
{
};

TEST_F(InterpretationOutput, RtfDocumentEndsEveryLineInCrLfAndReadsBack)
{
    const QString path = PathOf("reading.rtf");
    WriteRtfDocument(path, Interpretation());
    QByteArray bytes;
    ASSERT_TRUE(vtx::ReadWholeFile(path, bytes));

    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QList<QByteArray> lines = bytes.split('\n');
    // Worked case with two blocks: the 4 breaks inside plus the 1 the writer appends make 5 lines,
    // and the split leaves an empty sixth piece.
    ASSERT_EQ(lines.size(), 6); // five lines and the empty rest after the last break
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(bytes.count('\r'), 5);
    // Windows-1251 on disk.
    EXPECT_TRUE(bytes.contains(vtx::ToCp1251("Позиция карты 1.")));

    // PlainText decodes the Windows-1251 bytes, so these strings can be compared as Unicode.
    const QString text = PlainText(bytes);
    for (const char *expected :
         {"Расклад: Три карты", "-1-", "Позиция карты 1.", "Прошлое", "Колесница.",
          "Движение вперёд номер 2.", "Вторая строка.", "© Автор"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    // Bare line feeds and a text without a final break end the same way.
    EXPECT_EQ(RtfDocumentBytes("a\nb\rc"), "a\r\nb\r\nc\r\n");
    // Bare LF and bare CR each become CR LF, and a final break is added. A text that already ends
    // in CR LF gets no second one.
    EXPECT_EQ(RtfDocumentBytes("a\r\n"), "a\r\n");
}

TEST_F(InterpretationOutput, RtfDocumentIsWrittenWholeOrNotAtAll)
{
    const QString path = PathOf("reading.rtf");
    WriteFile(path, "older document");
    {
        // The disk "fills up" after 200 bytes of the new document.
        rlimit old{};
        // The current limit is kept so it can be restored. Only the soft limit is lowered, which a
        // process may raise again up to its hard limit.
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the
        // signal ignored, the write fails instead, and WriteRtfDocument must report that by
        // throwing VtxError.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // 200 bytes is less than the document being written, so the write fails partway through.
        small.rlim_cur = 200;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        EXPECT_THROW(WriteRtfDocument(path, Interpretation()), vtx::VtxError);
        // Limit and handler are put back before anything else is written, so later writes in this
        // process are not cut short.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);
    }
    QByteArray bytes;
    ASSERT_TRUE(vtx::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "older document");
    // No half-written temporary file is left beside it.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{"reading.rtf"});

    // The folder listing above held only reading.rtf, so the failed write removed its temporary
    // file. Without the limit, the same call now replaces the older document.
    WriteRtfDocument(path, Interpretation());
    ASSERT_TRUE(vtx::ReadWholeFile(path, bytes));
    EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
}

TEST_F(InterpretationOutput, ClipboardHoldsRichAndPlainText)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Both formats are placed on the clipboard: the RTF as given and its plain-text reading.
    CopyRtfToClipboard(Interpretation(), clipboard);
    const QMimeData *mime = clipboard->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->data("text/rtf").startsWith("{\\rtf1"));
    EXPECT_TRUE(mime->text().contains("Движение вперёд номер 1.")) << mime->text().toStdString();
    // The plain text carries no RTF control words.
    EXPECT_FALSE(mime->text().contains("\\pard"));
}

TEST_F(InterpretationOutput, ReportHasTitleLineFooterAndBreaksIntoPages)
{
    InterpretationReport report;
    // Text that is only whitespace is refused.
    EXPECT_FALSE(report.Prepare("  "));
    // A fixed time makes the title line exact, and 40 blocks force several pages.
    ASSERT_TRUE(report.Prepare(Interpretation(40), QDateTime(QDate(2025, 3, 5), QTime(9, 4, 7))));
    // The date and time are zero-padded and separated by two spaces: 9:04:07 prints as 09:04:07.
    EXPECT_EQ(report.TitleLine(), "Дата и время печати 05.03.2025  09:04:07");
    EXPECT_EQ(InterpretationReport::FooterLine(3), "Страница 3");

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(PathOf("report.pdf"));
    const int pages = report.Print(printer);
    // Print returns the number of pages it laid out, at least 3 for 40 blocks.
    EXPECT_GE(pages, 3);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);

    QByteArray pdf;
    ASSERT_TRUE(vtx::ReadWholeFile(PathOf("report.pdf"), pdf));
    const QString text = pdftest::PdfText(pdf);
    // Text extracted from the PDF begins with the title, so the title line is printed at the top
    // of the first page.
    EXPECT_TRUE(text.startsWith(pdftest::Squeezed(report.TitleLine())))
        << text.left(300).toStdString();
    // Every page has its footer. The expected text has no space, matching how pdftest::Squeezed
    // reduces text elsewhere in this test.
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(text.contains(QString("Страница%1").arg(page))) << page;
    // Every card block made it onto paper, the last one too.
    for (int block = 1; block <= 40; ++block)
        EXPECT_TRUE(
            text.contains(pdftest::Squeezed(QString("Движение вперёд номер %1.").arg(block))))
            << block;
}

TEST_F(InterpretationOutput, PreviewPrintsToAPdfFileThatHoldsTheText)
{
    PrintPreviewDialog preview;
    QString pdfPath = PathOf("preview.pdf");
    int dialogs = 0;
    // The preview calls the opener with its printer instead of a print dialog. This one counts the
    // calls, sends output to a PDF file and returns true, which the preview takes as consent to
    // print.
    preview.PrintDialogOpener = [&](QPrinter &printer) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return true;
    };
    ASSERT_TRUE(preview.LoadReport(Interpretation(30)));
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    EXPECT_EQ(preview.windowTitle(), "Просмотр");
    // 30 blocks fill at least two pages.
    EXPECT_GE(preview.PageCount(), 2);

    QAction *print = preview.findChild<QAction *>("ActionPrint");
    ASSERT_NE(print, nullptr);
    print->trigger();
    EXPECT_EQ(dialogs, 1);
    QByteArray pdf;
    ASSERT_TRUE(vtx::ReadWholeFile(pdfPath, pdf));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    const QString text = pdftest::PdfText(pdf);
    // Either spacing form is accepted, since the extracted text may keep or drop the spaces.
    EXPECT_TRUE(text.contains("Движениевперёдномер1.") || text.contains("Движение вперёд номер 1."))
        << text.left(300).toStdString();

    // Cancelling the print dialog prints nothing.
    QFile::remove(pdfPath);
    // With the opener returning false, triggering print writes nothing. The file was removed just
    // above so this check sees only new output.
    preview.PrintDialogOpener = [](QPrinter &) { return false; };
    print->trigger();
    EXPECT_FALSE(QFileInfo::exists(pdfPath));
}

TEST_F(InterpretationOutput, PreviewZoomListAndPageCommands)
{
    PrintPreviewDialog preview;
    ASSERT_TRUE(preview.LoadReport(Interpretation(30)));
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));

    QComboBox *zoom = preview.ZoomList();
    QStringList entries;
    for (int i = 0; i < zoom->count(); ++i)
        entries << zoom->itemText(i);
    // Fixed percentages come first, then the three fitting modes. All ten entries fit without
    // scrolling.
    EXPECT_EQ(entries, QStringList({"200%", "150%", "100%", "75%", "50%", "25%", "10%",
                                    "По ширине страницы", "Страница целиком", "Две страницы"}));
    EXPECT_EQ(zoom->maxVisibleItems(), 10);
    ASSERT_NE(zoom->lineEdit(), nullptr);
    // The list's edit field is read-only, so it only displays the zoom and accepts no typed value.
    EXPECT_TRUE(zoom->lineEdit()->isReadOnly());

    // Choosing 50% zooms; the list shows what is in effect.
    zoom->activated(4);
    // activated(4) is emitted as if the user picked entry 4, "50%". The view's factor follows, and
    // the list keeps that text.
    EXPECT_NEAR(preview.PageView()->zoomFactor(), 0.5, 1e-9);
    EXPECT_EQ(zoom->currentText(), "50%");

    QAction *zoom100 = preview.findChild<QAction *>("ActionZoom100");
    ASSERT_NE(zoom100, nullptr);
    zoom100->trigger();
    EXPECT_EQ(zoom->currentText(), "100%");

    // Whole page makes the widget compute the factor itself. processEvents lets it lay out before
    // the list is read, and the list then shows that factor as a rounded percent rather than a
    // mode name.
    preview.findChild<QAction *>("ActionWholePage")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(preview.PageView()->zoomMode(), QPrintPreviewWidget::FitInView);
    const QString shown = zoom->currentText();
    EXPECT_TRUE(shown.endsWith('%'));
    // For example, a factor of 0.437 shows as "44%".
    EXPECT_EQ(shown, QString::number(vtx::Round(preview.PageView()->zoomFactor() * 100)) + "%");
    preview.findChild<QAction *>("ActionTwoPages")->trigger();
    EXPECT_EQ(preview.PageView()->viewMode(), QPrintPreviewWidget::FacingPagesView);
    preview.findChild<QAction *>("ActionPageWidth")->trigger();
    EXPECT_EQ(preview.PageView()->zoomMode(), QPrintPreviewWidget::FitToWidth);
    // Page width also returns the view from two facing pages to a single page.
    EXPECT_EQ(preview.PageView()->viewMode(), QPrintPreviewWidget::SinglePageView);

    const int pages = preview.PageCount();
    preview.findChild<QAction *>("ActionLastPage")->trigger();
    // Pages are counted from 1. Next on the last page stays there, and Prior from the last page
    // gives pages minus 1.
    EXPECT_EQ(preview.PageView()->currentPage(), pages);
    preview.findChild<QAction *>("ActionNextPage")->trigger();
    EXPECT_EQ(preview.PageView()->currentPage(), pages);
    preview.findChild<QAction *>("ActionPriorPage")->trigger();
    EXPECT_EQ(preview.PageView()->currentPage(), pages - 1);
    preview.findChild<QAction *>("ActionFirstPage")->trigger();
    EXPECT_EQ(preview.PageView()->currentPage(), 1);

    SaveShot(preview, "preview");

    QAction *close = preview.findChild<QAction *>("ActionClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->statusTip(), "Закрыть просмотр");
    close->trigger();
    // Close hides the preview window.
    EXPECT_FALSE(preview.isVisible());
}
