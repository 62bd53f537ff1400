/*
 * Builds one client's report as a single RTF string. The header is cut from an empty document made
 * by vtx::TextToRtf. A centred title block follows, then one section per saved reading, each after
 * the first on a new page. Each reading is laid out again through one shared SavedReadingLayout:
 * when its cards are placed, the card list and the body of the table's interpretation are spliced
 * in, otherwise the reason Open gave. Notes and outcome close each reading, and the one closing
 * brace that Body strips from every composed document is written once at the end.
 */
#include "ClientReport.h"

#include "CardsTable.h"
#include "ClientRecords.h"
#include "ReadingsDatabase.h"
#include "RtfText.h"
#include "SavedReadingLayout.h"
#include "Spread.h"
#include "vtxUtils.h"

namespace {

// Where the document header of every composed document ends and its body begins.
const QLatin1String kBodyStart("\\viewkind4\\uc1\\f0\\fs24");

// Everything of an empty composed document up to and including kBodyStart, so the report opens
// with the same settings as any other composed document and the bodies spliced in later fit under
// it.
QString Header()
{
    const QString empty = vtx::TextToRtf(QString());
    return empty.left(empty.indexOf(kBodyStart) + kBodyStart.size());
}

// The body of a composed document, without its header and closing brace.
QString Body(const QString &rtf)
{
    // The body runs from just after kBodyStart to just before the last closing brace. A document
    // without the marker, or with no brace after it, gives an empty body rather than a broken
    // splice.
    const qsizetype start = rtf.indexOf(kBodyStart);
    const qsizetype end = rtf.lastIndexOf(QLatin1Char('}'));
    if (start < 0 || end < start)
        return {};
    return rtf.mid(start + kBodyStart.size(), end - start - kBodyStart.size());
}

// A justified paragraph with a first-line indent at the body's font size; the text goes through
// vtx::EscapeRtfText before it joins the control words.
QString Paragraph(const QString &text)
{
    return QStringLiteral("\\pard\\fi540\\qj\\fs24 ") + vtx::EscapeRtfText(text) +
           QStringLiteral(" \\par");
}

// A heading and the text under it, one paragraph per line; nothing when the text is empty.
QString Section(const QString &heading, const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    QString rtf = QStringLiteral("\\pard\\fs24\\b ") + vtx::EscapeRtfText(heading) +
                  QStringLiteral(" \\b0\\par");
    // Each line becomes its own paragraph, and carriage returns are dropped so CRLF text splits
    // the same as LF text; an empty line in the middle still gives an empty paragraph.
    for (const QString &line : text.split(QLatin1Char('\n')))
        rtf += Paragraph(QString(line).remove(QLatin1Char('\r')));
    return rtf;
}

} // namespace

QString ClientReportRtf(ReadingsDatabase &dm, int clientId, const QString &programFolder)
{
    // A non-positive id counts as unknown without a lookup, so it also throws below.
    const std::optional<Client> client = clientId > 0 ? dm.FindClient(clientId) : std::nullopt;
    if (!client)
        throw vtx::VtxError(QStringLiteral("Клиент %1 не найден.").arg(clientId));
    const std::vector<SavedReading> readings = vxclients::ClientReadings(dm, clientId);

    QString rtf = Header();
    rtf += QStringLiteral("\\pard\\qc\\fs32\\b ") + vtx::EscapeRtfText(ClientDisplayName(*client)) +
           QStringLiteral(" \\b0\\fs24\\par");
    if (client->Data.isValid())
        rtf += QStringLiteral("\\pard\\qc Дата рождения: ") +
               client->Data.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" \\par");
    // The count includes readings that cannot be laid out again.
    rtf += QStringLiteral("\\pard\\qc Раскладов: ") + QString::number(readings.size()) +
           QStringLiteral(" \\par\\pard\\par");

    SavedReadingLayout layout(dm);
    bool first = true;
    for (const SavedReading &reading : readings) {
        // \page goes between readings, not before the first, so the title block shares a page with
        // the first reading.
        if (!first)
            rtf += QStringLiteral("\\page");
        first = false;
        rtf += QStringLiteral("\\pard\\fs28\\b Расклад от ") +
               reading.Data.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
               reading.Time.toString(QStringLiteral("HH:mm")) + QStringLiteral(" \\b0\\fs24\\par");
        rtf += Paragraph(QStringLiteral("Вопрос: ") + reading.Question);
        rtf += Paragraph(QStringLiteral("Колода: ") + DeckNameOfReading(reading.Deck) +
                         QStringLiteral("; расклад: ") + reading.Arranging);
        // Open's returned text is used only as the reason when the cards were not placed.
        const QString why = layout.Open(reading, programFolder);
        if (layout.CardsPlaced()) {
            rtf += Section(QStringLiteral("Карты"), layout.CardLines().trimmed());
            rtf +=
                QStringLiteral("\\pard\\par") + Body(layout.Table().ComposeInterpretation(false));
        } else {
            rtf += Paragraph(QStringLiteral("Расклад не удалось разложить заново: ") + why);
        }
        const vxclients::ReadingNotes notes = vxclients::NotesOf(dm.Database(), reading.ID);
        rtf += Section(QStringLiteral("Заметки"), notes.notes);
        rtf += Section(QStringLiteral("Исход"), notes.outcome);
    }
    rtf += QStringLiteral("}");
    return rtf;
}
