/*
 * Turns an interpretation's RTF text into output: file bytes with CR LF line ends in Windows-1251,
 * an RTF file written atomically, a printed or PDF report, or clipboard content.
 * InterpretationReport owns a QTextDocument that Prepare fills from the RTF, laid out at 96 dpi
 * with no margin. Print then sets the device to A4, lays the document out to the page width, cuts
 * it into page slices that break between lines, and paints the title, the footer and that page's
 * lines. WriteReportPdf runs Prepare and Print into an in-memory PDF and writes the file only
 * after that succeeds.
 */
#include "InterpretationOutput.h"

#include "RtfReader.h"
#include "RtfText.h"
#include "vtxUtils.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <utility>

namespace {

// The document is laid out at screen resolution and scaled onto the device, so that the
// pictures in it keep their size on every printer.
constexpr qreal kLayoutDpi = 96.0;
// Rounding room at a page break, far less than any line is high, in layout pixels.
constexpr qreal kBreakMargin = 0.01;

// Font of the title and footer lines, 10 points.
QFont ReportFont(QPaintDevice &device)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(10);
    // Points on the device, not on the screen.
    return QFont(font, &device);
}

// Top and bottom of every line of the laid-out document, in document order.
std::vector<std::pair<qreal, qreal>> LineExtents(QTextDocument &document)
{
    // Coordinates are in layout pixels. Blocks with no layout add nothing.
    std::vector<std::pair<qreal, qreal>> lines;
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        const QTextLayout *text = block.layout();
        if (!text)
            continue;
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            // Line positions are relative to their block, so adding the block's top turns them
            // into document positions.
            lines.emplace_back(box.top() + line.y(), box.top() + line.y() + line.height());
        }
    }
    return lines;
}

} // namespace

// For example, "a\r\nb\n" splits into "a", "b" and "", drops the trailing empty line, and becomes
// "a\r\nb\r\n". An empty text gives no bytes.
QByteArray RtfDocumentBytes(const QString &rtf)
{
    // CR LF comes first among the alternatives, so the pair counts as one break and not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = rtf.split(breaks);
    // A text that ends with a line break has no empty line after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString text;
    for (const QString &line : std::as_const(lines))
        text += line + QStringLiteral("\r\n");
    return vtx::ToCp1251(text);
}

void WriteRtfDocument(const QString &path, const QString &rtf)
{
    QString error;
    if (!vtx::WriteFileAtomic(path, RtfDocumentBytes(rtf), &error))
        throw vtx::VtxError(QStringLiteral("Не удалось записать документ «%1»: %2")
                                .arg(QDir::toNativeSeparators(path), error));
}

void WriteReportPdf(const QString &path, const QString &rtf, const QDateTime &printedAt)
{
    const auto fail = [&path](const QString &why) {
        return vtx::VtxError(QStringLiteral("Не удалось записать документ «%1»: %2")
                                 .arg(QDir::toNativeSeparators(path), why));
    };
    InterpretationReport report;
    if (!report.Prepare(rtf, printedAt))
        throw fail(QStringLiteral("трактование пусто"));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Vaticinatorix"));
        report.Print(writer);
    }
    QString error;
    if (!vtx::WriteFileAtomic(path, bytes, &error))
        throw fail(error);
}

void CopyRtfToClipboard(const QString &rtf, QClipboard *clipboard)
{
    vtx::RtfClipboard::SetRtf(rtf, clipboard);
}

InterpretationReport::InterpretationReport()
    : m_document(std::make_unique<QTextDocument>())
{
}

InterpretationReport::~InterpretationReport() = default;

bool InterpretationReport::Prepare(const QString &rtf, const QDateTime &printedAt)
{
    // Reset first, so a failed call leaves an empty, unprepared document and not the previous one.
    m_prepared = false;
    m_printedAt = printedAt;
    m_document->clear();
    if (rtf.trimmed().isEmpty())
        return false;
    vtx::RtfReadOptions options;
    options.pixelsPerInch = int(kLayoutDpi);
    vtx::RtfToDocument(rtf + QStringLiteral("\r\n"), *m_document, options);
    m_document->setDocumentMargin(0);
    // RTF that yields no content also counts as a failure.
    m_prepared = !m_document->isEmpty();
    return m_prepared;
}

QString InterpretationReport::TitleLine() const
{
    return QStringLiteral("Дата и время печати ") +
           m_printedAt.date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  ") +
           m_printedAt.time().toString(QStringLiteral("HH:mm:ss"));
}

QString InterpretationReport::FooterLine(int page)
{
    return QStringLiteral("Страница ") + QString::number(page);
}

int InterpretationReport::Print(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
    QPainter painter(&device);
    if (!painter.isActive())
        throw vtx::VtxError(QStringLiteral("Не удалось начать печать."));

    const QFont font = ReportFont(device);
    const QFontMetricsF metrics(font);
    // Height of the title and footer strips, in device pixels.
    const qreal band = metrics.height() * 1.8;
    const qreal width = device.width();
    const qreal height = device.height();
    // Device pixels per layout pixel: a 600 dpi device gives 6.25.
    const qreal scale = device.logicalDpiX() / kLayoutDpi;

    m_document->setTextWidth(width / scale);
    // The first page loses a band to the title and one to the footer. Later pages lose only the
    // footer band.
    const qreal firstBody = (height - 2 * band) / scale;
    const qreal body = (height - band) / scale;
    const qreal total = m_document->documentLayout()->documentSize().height();
    const auto lines = LineExtents(*m_document);

    // Pages break between lines, never through one.
    std::vector<std::pair<qreal, qreal>> pages;
    qreal start = 0;
    do {
        const qreal room = pages.empty() ? firstBody : body;
        qreal end = start + room;
        for (const auto &[top, bottom] : lines) {
            if (bottom > end + 0.01) {
                if (top > start + 0.01)
                    end = std::min(end, top);
                break;
            }
        }
        pages.emplace_back(start, end);
        start = end;
    } while (start < total - 0.01);

    for (std::size_t n = 0; n < pages.size(); ++n) {
        // The device is already on the first page, so new pages are needed only from the second
        // one on.
        if (n > 0)
            device.newPage();
        painter.setFont(font);
        painter.setPen(Qt::black);
        qreal top = 0;
        if (n == 0) {
            painter.drawText(QRectF(0, 0, width, band), Qt::AlignRight | Qt::AlignVCenter,
                             TitleLine());
            top = band;
        }
        painter.drawText(QRectF(0, height - band, width, band), Qt::AlignHCenter | Qt::AlignVCenter,
                         FooterLine(int(n) + 1));
        const auto [from, to] = pages[n];
        // Shift below the title band, scale to device pixels, then shift up by the slice start, so
        // the slice's top lands at the top of the body area.
        painter.save();
        painter.translate(0, top);
        painter.scale(scale, scale);
        painter.translate(0, -from);
        const QRectF slice(0, from, width / scale, to - from);
        painter.setClipRect(slice);
        // Line by line rather than through the document layout, which also draws the last
        // line above its clip: hidden by the clip, that copy would still be text in a PDF.
        // Each line goes on the page where its top lies.
        for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
            const QTextLayout *text = block.layout();
            if (!text)
                continue;
            const QPointF position = text->position();
            for (int i = 0; i < text->lineCount(); ++i) {
                const QTextLine line = text->lineAt(i);
                const qreal lineTop = position.y() + line.y();
                // A line whose top sits on the break, give or take rounding, goes to the later
                // page only, so no line is printed twice.
                if (lineTop >= from - kBreakMargin && lineTop < to - kBreakMargin)
                    line.draw(&painter, position);
            }
        }
        painter.restore();
    }
    painter.end();
    return int(pages.size());
}
