// The printed report written as a PDF file: each line on one page only, and a failed write
// that keeps the older file.
#include "InterpretationOutput.h"
#include "PdfText.h"
#include "StorageTestUtil.h"

#include <QBuffer>
#include <QPdfWriter>

#include <csignal>

#include <sys/resource.h>

using namespace storagetest;

namespace {

// Long justified paragraphs of numbered words, so that lines fall on every page break, each
// word found by its brackets.
QString LongInterpretation(int paragraphs, int words)
{
    QString rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman "
                  "Times New Roman;}}\\viewkind4\\uc1\\f0\\fs24";
    for (int p = 1; p <= paragraphs; ++p) {
        rtf += "\\pard\\fi540\\qj ";
        for (int w = 1; w <= words; ++w)
            rtf += QString("[%1.%2] слово ").arg(p).arg(w);
        rtf += "\\par\r\n";
    }
    return rtf + "}";
}

} // namespace

class ReportPdf : public ProgramFolder
{
};

TEST_F(ReportPdf, EveryLineIsWrittenOnOnePageOnly)
{
    const int paragraphs = 40;
    const int words = 30;
    const QString rtf = LongInterpretation(paragraphs, words);
    // Both ways out: the printed report on a PDF device, and the file written without a
    // print dialog.
    QByteArray printed;
    {
        QBuffer buffer(&printed);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        InterpretationReport report;
        ASSERT_TRUE(report.Prepare(rtf));
        EXPECT_GE(report.Print(writer), 4);
    }
    const QString path = PathOf("report.pdf");
    WriteReportPdf(path, rtf, QDateTime(QDate(2025, 3, 5), QTime(9, 4, 7)));
    QByteArray written;
    ASSERT_TRUE(vtx::ReadWholeFile(path, written));

    for (const QByteArray &pdf : {printed, written}) {
        const QString text = pdftest::PdfText(pdf);
        for (int p = 1; p <= paragraphs; ++p)
            for (int w = 1; w <= words; ++w) {
                const QString word = QString("[%1.%2]").arg(p).arg(w);
                ASSERT_EQ(text.count(word), 1) << word.toStdString();
            }
    }
    EXPECT_TRUE(pdftest::PdfText(written).startsWith(
        pdftest::Squeezed("Дата и время печати 05.03.2025  09:04:07")));
}

TEST_F(ReportPdf, FailedWriteKeepsTheOlderFileAndNamesIt)
{
    const QString path = PathOf("report.pdf");
    WriteFile(path, "older report");
    {
        // A file size limit fails the write part-way, as a full disk does.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        limit.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteReportPdf(path, LongInterpretation(2, 5));
            ADD_FAILURE() << "no error";
        } catch (const vtx::VtxError &e) {
            EXPECT_TRUE(e.Text().contains(QDir::toNativeSeparators(path)))
                << e.Text().toStdString();
        }
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);
    }
    EXPECT_THROW(WriteReportPdf(path, "  "), vtx::VtxError);
    QByteArray bytes;
    ASSERT_TRUE(vtx::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "older report");
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.pdf"});
}
