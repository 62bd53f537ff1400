#pragma once
// Reads the RTF that this system writes (and plain documents of word processors) into a
// QTextDocument, for the rich-text boxes of the three programs: bold, italic and underlined
// runs, font sizes and families, colours, paragraphs with their alignment, indents and
// spacing, "\'xx" and "\u" characters, and pictures (Windows metafiles holding a bitmap,
// PNG and JPEG), which are shown or left out.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace vtx {

struct RtfReadOptions
{
    bool showPictures = true;
    // Twips and picture goals become pixels at this resolution.
    int pixelsPerInch = 96;
};

// Replaces the document's content. A text that does not start with "{\rtf" is shown as
// plain text.
void RtfToDocument(const QString &rtf, QTextDocument &document, const RtfReadOptions &options = {});
// The same for the bytes of a file or the clipboard (Windows-1251).
void RtfBytesToDocument(const QByteArray &rtf, QTextDocument &document,
                        const RtfReadOptions &options = {});
// The text of a document without its formatting (paragraphs end with line feeds).
QString RtfToPlainText(const QString &rtf);

} // namespace vtx
