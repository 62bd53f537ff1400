#pragma once
// Rich-text helpers shared by the three programs: the document wrapper of every rich-text
// view, bold headings, pictures as metafiles, the deck descriptions of the deck chooser,
// the clipboard and the Russian long date. Documents are composed as QString and become
// Windows-1251 bytes where they are written.

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>

class QClipboard;
class QMimeData;

namespace vtx {

// Words that start with two Cyrillic capitals become bold runs ("\b ... \b0 "), the rest
// of such a word in lower case; a heading of several capitalised words is one run.
QString MarkHeadings(const QString &text);

// Braces and backslashes of a text as RTF escapes ("\{", "\}", "\\"), except the markup
// this system writes into texts (\b, \b0, \i, \i0, \ul, \ulnone, \qc, \qj, \ql, \qr, \par,
// \pard, \fsN, \fiN, "\ "), picture groups ("{\pict ...}", BitmapToRtfPicture) and
// characters already escaped: for texts that go into an RTF document.
QString EscapeRtfText(const QString &text);

// A complete RTF document: every line of text is a justified paragraph with a first-line
// indent in 12-point Times New Roman; from a "©" on the paragraph is set in 9 points.
// The text goes through EscapeRtfText first.
QString TextToRtf(const QString &text);

// A "\pict" group holding the bitmap as a Windows metafile (window origin and extent in
// hundredths of a millimetre, one stretched device-independent bitmap), as hexadecimal
// digits. The same text is appended to stream when one is given. False (and an empty text)
// when the bitmap cannot be made into a metafile.
bool BitmapToRtfPicture(const QImage &bitmap, QString &text, QByteArray *stream = nullptr,
                        int pixelsPerInch = 96);

// The bytes of the metafile alone (exposed for tests and the RTF reader).
QByteArray BitmapToWindowsMetafile(const QImage &bitmap, int windowWidth, int windowHeight);
// The bitmap of the first stretched-DIB record of a Windows metafile; null when none.
QImage WindowsMetafileBitmap(const QByteArray &metafile);

// The deck chooser's description of a deck file, as an RTF document.
QString DeckDescriptionRtf(const QString &deckFilePath);
// The same for a folder deck: the section [Dop0] of its description file.
QString FolderDeckDescriptionRtf(const QString &descriptionFilePath);

// Puts RTF on the clipboard: under the "Rich Text Format" name (bytes and a zero byte), the
// MIME types Linux word processors read, and plain text for everything else.
class RtfClipboard
{
public:
    static void SetRtf(const QString &text, QClipboard *clipboard = nullptr);
    static QMimeData *MakeMimeData(const QString &text);
};

// "dd mmmm yyyy г." with the genitive month name: 05 марта 2007 г.
QString RussianLongDate(const QDate &date);

} // namespace vtx
