#pragma once
// A finished reading's interpretation leaves the program as a rich-text document, on the
// clipboard or on paper: the document bytes, the printed report with its title line and
// page footer.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class QClipboard;
class QPagedPaintDevice;
class QPainter;
class QTextDocument;

inline const char *const kRtfFilter = "Документ rtf (*.rtf)";
inline const char *const kRtfSuffix = "rtf";

// The document as it is written to a file: broken into lines at its line breaks, each line
// (the last one too) ended by CR LF, in Windows-1251.
QByteArray RtfDocumentBytes(const QString &rtf);
// Writes the document to path through a temporary file renamed over it, so that a failure
// leaves an older file as it was. Throws vtx::VtxError naming the file.
void WriteRtfDocument(const QString &path, const QString &rtf);
// Writes the printed report (see InterpretationReport) as a PDF file, without a print
// dialog, through a temporary file renamed over path. Throws vtx::VtxError naming the file.
void WriteReportPdf(const QString &path, const QString &rtf,
                    const QDateTime &printedAt = QDateTime::currentDateTime());
// Rich text for word processors and plain text for everything else.
void CopyRtfToClipboard(const QString &rtf, QClipboard *clipboard = nullptr);

// The printed report: A4 portrait pages; the first carries the title line "Дата и время
// печати" with the date and time of printing, right-aligned; every page the footer
// "Страница N", centred; the interpretation flows between them.
class InterpretationReport
{
public:
    InterpretationReport();
    ~InterpretationReport();

    // Loads the interpretation (with one line break added, as the report object receives
    // it) and stamps the time of printing. False when the text cannot be shown.
    bool Prepare(const QString &rtf, const QDateTime &printedAt = QDateTime::currentDateTime());
    bool IsPrepared() const { return m_prepared; }
    QString TitleLine() const;
    static QString FooterLine(int page);

    // Sets up the device for the report (A4 portrait) and paints every page onto it.
    // Returns the number of pages.
    int Print(QPagedPaintDevice &device);

    QTextDocument &Document() { return *m_document; }

private:
    std::unique_ptr<QTextDocument> m_document;
    QDateTime m_printedAt;
    bool m_prepared = false;
};
