/*
 * Converts RTF text into a QTextDocument; input that does not start with "{\rtf" is shown as plain
 * text instead. RtfParser walks the characters once, keeping a stack of GroupState in which "{"
 * pushes a copy of the enclosing group and "}" pops it, so formatting and the destination revert
 * when a group ends. Control words change that state, switch the destination (font table, colour
 * table, picture or skipped group), or emit characters. Character routes each character by
 * destination into font names, colour entries, picture hex or text. Text gathers in a pending run
 * per character format and is flushed when the format or block changes; pictures are decoded when
 * their group closes.
 */
#include "RtfReader.h"

#include "RtfText.h"
#include "vtxUtils.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

namespace vtx {

namespace {

// What the characters of the current group feed; nested groups inherit it through the copy made on
// "{".
enum class Destination { Text, Skip, FontTable, FontAltName, ColorTable, Picture };

struct GroupState
{
    Destination destination = Destination::Text;
    bool bold = false, italic = false, underline = false, strike = false;
    // 24 half-points is 12 pt, the size \plain restores.
    int halfPoints = 24;
    // -1 means the \deff font is used.
    int font = -1;
    // Index into m_colours; CharFormat applies only indices above 0 that name a valid entry.
    int colour = 0;
    int unicodeSkip = 1;
    Qt::Alignment alignment = Qt::AlignLeft;
    // All in twips, converted to pixels in BlockFormat.
    int firstIndent = 0, leftIndent = 0, rightIndent = 0, spaceBefore = 0, spaceAfter = 0;
    bool ignorableNext = false; // "\*" seen: an unknown destination is skipped
};

// Picture data arrives as hex digits in the text or as raw bytes after \bin; FinishPicture prefers
// the raw bytes.
struct PictureState
{
    QByteArray hex;
    QByteArray binary;
    QString kind; // "wmetafile", "png", "jpeg", other
    // Scales are percentages; 100 leaves the size unchanged.
    int picW = 0, picH = 0, goalW = 0, goalH = 0, scaleX = 100, scaleY = 100;
};

class RtfParser
{
public:
    RtfParser(const QString &rtf, QTextDocument &document, const RtfReadOptions &options)
        : m_in(rtf)
        , m_doc(document)
        , m_options(options)
        , m_cursor(&document)
    {
    }

    void Run()
    {
        m_doc.clear();
        // The cursor is rebuilt on the cleared document so it starts in its single empty block.
        m_cursor = QTextCursor(&m_doc);
        // One edit: otherwise every insertion lays the paragraph out again to place the
        // cursor, and a long paragraph with many changes of format takes quadratic time.
        m_cursor.beginEditBlock();
        // Base state outside any brace, so State() is valid before the first "{".
        m_stack.push_back(GroupState());
        const qsizetype n = m_in.size();
        while (m_pos < n) {
            const QChar c = m_in[m_pos];
            if (c == u'{') {
                ++m_pos;
                GroupState s = m_stack.back();
                // A "\*" pending in the parent must not mark the new group's first word.
                s.ignorableNext = false;
                m_stack.push_back(s);
            } else if (c == u'}') {
                ++m_pos;
                // After the outer closing brace the stack is empty and anything following is
                // ignored.
                EndGroup();
                if (m_stack.empty())
                    break; // the document's closing brace
            } else if (c == u'\\') {
                ControlWord();
            } else if (c == u'\r' || c == u'\n') {
                // Raw line breaks are not text; only a backslash before a line break ends a
                // paragraph.
                ++m_pos;
            } else {
                ++m_pos;
                Character(c);
            }
        }
        // A picture in an unclosed group is still inserted; ApplyBlockFormat flushes the last
        // pending text and formats the last block.
        FinishPicture();
        ApplyBlockFormat();
        m_cursor.endEditBlock();
    }

private:
    GroupState &State() { return m_stack.back(); }

    void EndGroup()
    {
        if (m_stack.empty())
            return;
        const Destination ended = m_stack.back().destination;
        m_stack.pop_back();
        const Destination parent = m_stack.empty() ? Destination::Text : m_stack.back().destination;
        // A group nested inside a picture inherits Picture, so only the picture's own group
        // finishing triggers decoding.
        if (ended == Destination::Picture && parent != Destination::Picture)
            FinishPicture();
        if (ended == Destination::ColorTable && parent != Destination::ColorTable)
            m_inColour = false;
    }

    static int Clamp(qint64 v) { return int(std::clamp<qint64>(v, INT_MIN / 4, INT_MAX / 4)); }

    void ControlWord()
    {
        ++m_pos; // backslash
        if (m_pos >= m_in.size())
            return;
        const QChar c = m_in[m_pos];
        // A backslash followed by a non-letter or non-ASCII character is a control symbol: one
        // character, no parameter.
        if (!c.isLetter() || c.unicode() > 0x7F) {
            ++m_pos;
            ControlSymbol(c);
            return;
        }
        QString word;
        while (m_pos < m_in.size() && m_in[m_pos].unicode() < 0x80 && m_in[m_pos].isLetter())
            word += m_in[m_pos++];
        bool hasParam = false;
        qint64 param = 0;
        bool negative = false;
        if (m_pos < m_in.size() && m_in[m_pos] == u'-') {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_in.size() && m_in[m_pos].isDigit() && m_in[m_pos].unicode() < 0x80) {
            // Only the first 12 digits count, at most 999999999999, which fits qint64; further
            // digits are consumed and ignored.
            if (digits++ < 12)
                param = param * 10 + m_in[m_pos].digitValue();
            hasParam = true;
            ++m_pos;
        }
        if (negative)
            param = -param;
        // Only a single space is swallowed as delimiter; any other character is left for the main
        // loop.
        if (m_pos < m_in.size() && m_in[m_pos] == u' ')
            ++m_pos; // the delimiting blank belongs to the word
        Word(word, hasParam, Clamp(param));
    }

    void ControlSymbol(QChar c)
    {
        switch (c.unicode()) {
        case '\'': {
            // m_pos is already past the quote; with fewer than two characters left the escape
            // produces nothing.
            if (m_pos + 2 > m_in.size())
                return;
            bool ok = false;
            const int byte = m_in.mid(m_pos, 2).toInt(&ok, 16);
            m_pos += 2;
            // escaped keeps a hex digit written as \'xx from being taken as picture data; an
            // invalid pair is consumed and dropped.
            if (ok)
                Character(FromCp1251(QByteArray(1, char(byte))).at(0), true);
            return;
        }
        case '*':
            // Marks the next control word; Word treats an unknown destination word after it as a
            // group to skip.
            State().ignorableNext = true;
            return;
        case '~':
            Character(QChar(0x00A0));
            return;
        case '_':
            Character(QChar(0x2011));
            return;
        case '-':
            return; // optional hyphen
        case '\r':
        case '\n':
            // Backslash before a line break ends a paragraph like \par.
            Paragraph();
            return;
        case ' ':
            Character(u' ');
            return;
        default:
            Character(c); // "\\", "\{", "\}"
        }
    }

    void Word(const QString &w, bool hasParam, int param)
    {
        GroupState &s = State();
        // "\*" applies to exactly the first control word after it, whatever that word is.
        const bool ignorable = s.ignorableNext;
        s.ignorableNext = false;
        // Toggle words: "\b" and "\b1" turn bold on, "\b0" turns it off.
        const bool on = !hasParam || param != 0;

        if (s.destination == Destination::Picture) {
            PictureWord(w, hasParam, param);
            return;
        }
        if (s.destination == Destination::ColorTable) {
            // Components wait here until the ";" handled in Character completes the colour entry.
            if (w == QLatin1String("red"))
                m_red = param;
            else if (w == QLatin1String("green"))
                m_green = param;
            else if (w == QLatin1String("blue"))
                m_blue = param;
            return;
        }
        if (s.destination == Destination::FontTable || s.destination == Destination::FontAltName) {
            // \fN selects the entry whose name characters follow; \*\fname switches to the
            // alternate name; any other ignorable word skips the group; other words such as
            // \fcharset are ignored.
            if (w == QLatin1String("f")) {
                m_currentFont = param;
            } else if (w == QLatin1String("fname") && ignorable) {
                s.destination = Destination::FontAltName;
            } else if (ignorable) {
                s.destination = Destination::Skip;
            }
            return;
        }
        // Skip swallows the whole group, nested groups included, since they inherit the
        // destination.
        if (s.destination == Destination::Skip)
            return;

        static const QStringList skipped = {"stylesheet",
                                            "info",
                                            "header",
                                            "footer",
                                            "headerl",
                                            "headerr",
                                            "headerf",
                                            "footerl",
                                            "footerr",
                                            "footerf",
                                            "fldinst",
                                            "object",
                                            "themedata",
                                            "colorschememapping",
                                            "latentstyles",
                                            "datastore",
                                            "xmlnstbl",
                                            "listtable",
                                            "listoverridetable",
                                            "rsidtbl",
                                            "generator",
                                            "pntext",
                                            "nonshppict",
                                            "footnote",
                                            "annotation",
                                            "pntxta",
                                            "pntxtb",
                                            "revtbl",
                                            "filetbl",
                                            "mmathPr"};
        if (w == QLatin1String("fonttbl")) {
            s.destination = Destination::FontTable;
        } else if (w == QLatin1String("colortbl")) {
            s.destination = Destination::ColorTable;
            m_inColour = true;
            m_colours.clear();
            // -1 marks a component not given yet, used to tell an empty entry in Character.
            m_red = m_green = m_blue = -1;
        } else if (w == QLatin1String("pict")) {
            // A picture still open is finished before the next one resets m_picture.
            FinishPicture();
            s.destination = Destination::Picture;
            m_picture = PictureState();
            m_inPicture = true;
        } else if (skipped.contains(w)) {
            s.destination = Destination::Skip;
        } else if (w == QLatin1String("b")) {
            s.bold = on;
        } else if (w == QLatin1String("i")) {
            s.italic = on;
        } else if (w == QLatin1String("ul")) {
            s.underline = on;
        } else if (w == QLatin1String("ulnone")) {
            s.underline = false;
        } else if (w == QLatin1String("strike")) {
            s.strike = on;
        } else if (w == QLatin1String("fs")) {
            // A missing or non-positive size is ignored; 3276 half-points caps the size at 1638
            // pt.
            if (hasParam && param > 0)
                s.halfPoints = std::min(param, 3276);
        } else if (w == QLatin1String("f")) {
            s.font = param;
        } else if (w == QLatin1String("deff")) {
            m_defaultFont = param;
        } else if (w == QLatin1String("cf")) {
            s.colour = param;
        } else if (w == QLatin1String("plain")) {
            // Only character properties reset; paragraph properties and the destination stay.
            s.bold = s.italic = s.underline = s.strike = false;
            s.halfPoints = 24;
            s.font = -1;
            s.colour = 0;
        } else if (w == QLatin1String("pard")) {
            s.alignment = Qt::AlignLeft;
            s.firstIndent = s.leftIndent = s.rightIndent = s.spaceBefore = s.spaceAfter = 0;
            // Paragraph words apply to the open block at once; later ones re-apply, so the block
            // keeps the last values set in it.
            ApplyBlockFormat();
        } else if (w == QLatin1String("ql")) {
            SetAlignment(Qt::AlignLeft);
        } else if (w == QLatin1String("qr")) {
            SetAlignment(Qt::AlignRight);
        } else if (w == QLatin1String("qc")) {
            SetAlignment(Qt::AlignHCenter);
        } else if (w == QLatin1String("qj")) {
            SetAlignment(Qt::AlignJustify);
        } else if (w == QLatin1String("fi")) {
            s.firstIndent = param;
            ApplyBlockFormat();
        } else if (w == QLatin1String("li")) {
            s.leftIndent = param;
            ApplyBlockFormat();
        } else if (w == QLatin1String("ri")) {
            s.rightIndent = param;
            ApplyBlockFormat();
        } else if (w == QLatin1String("sb")) {
            s.spaceBefore = param;
            ApplyBlockFormat();
        } else if (w == QLatin1String("sa")) {
            s.spaceAfter = param;
            ApplyBlockFormat();
        } else if (w == QLatin1String("par") || w == QLatin1String("sect") ||
                   w == QLatin1String("page") || w == QLatin1String("row")) {
            Paragraph();
        } else if (w == QLatin1String("line")) {
            Character(QChar(QChar::LineSeparator));
        } else if (w == QLatin1String("tab") || w == QLatin1String("cell")) {
            Character(u'\t');
        } else if (w == QLatin1String("uc")) {
            s.unicodeSkip = std::clamp(param, 0, 10);
        } else if (w == QLatin1String("u")) {
            Character(QChar(ushort(param < 0 ? param + 65536 : param)));
            m_skipChars = s.unicodeSkip;
        } else if (w == QLatin1String("emdash")) {
            Character(QChar(0x2014));
        } else if (w == QLatin1String("endash")) {
            Character(QChar(0x2013));
        } else if (w == QLatin1String("bullet")) {
            Character(QChar(0x2022));
        } else if (w == QLatin1String("lquote")) {
            Character(QChar(0x2018));
        } else if (w == QLatin1String("rquote")) {
            Character(QChar(0x2019));
        } else if (w == QLatin1String("ldblquote")) {
            Character(QChar(0x201C));
        } else if (w == QLatin1String("rdblquote")) {
            Character(QChar(0x201D));
        } else if (ignorable) {
            s.destination = Destination::Skip;
        }
    }

    void PictureWord(const QString &w, bool hasParam, int param)
    {
        PictureState &p = m_picture;
        if (w == QLatin1String("picw"))
            p.picW = param;
        else if (w == QLatin1String("pich"))
            p.picH = param;
        else if (w == QLatin1String("picwgoal"))
            p.goalW = param;
        else if (w == QLatin1String("pichgoal"))
            p.goalH = param;
        else if (w == QLatin1String("picscalex"))
            p.scaleX = param;
        else if (w == QLatin1String("picscaley"))
            p.scaleY = param;
        else if (w == QLatin1String("wmetafile"))
            p.kind = QStringLiteral("wmetafile");
        else if (w == QLatin1String("pngblip"))
            p.kind = QStringLiteral("png");
        else if (w == QLatin1String("jpegblip"))
            p.kind = QStringLiteral("jpeg");
        else if (w == QLatin1String("emfblip") || w == QLatin1String("dibitmap") ||
                 w == QLatin1String("wbitmap") || w == QLatin1String("macpict"))
            p.kind = w;
        else if (w == QLatin1String("bin") && hasParam && param > 0) {
            // \binN takes the next N characters as raw bytes, capped at what is left of the input;
            // toLatin1 turns each character back into one byte.
            const qsizetype n = std::min<qsizetype>(param, m_in.size() - m_pos);
            p.binary += m_in.mid(m_pos, n).toLatin1();
            m_pos += n;
        }
    }

    void SetAlignment(Qt::Alignment a)
    {
        State().alignment = a;
        ApplyBlockFormat();
    }

    // In double (a parameter may be near the int limit), and within a sane page.
    double TwipsToPixels(int twips) const
    {
        // Example: 1440 twips at 96 pixels per inch give 96 px.
        return std::clamp(double(twips) * m_options.pixelsPerInch / 1440.0, -32767.0, 32767.0);
    }

    QTextBlockFormat BlockFormat() const
    {
        // At the end of Run the stack may be empty; the defaults are used then.
        const GroupState &s = m_stack.empty() ? GroupState() : m_stack.back();
        QTextBlockFormat f;
        f.setAlignment(s.alignment);
        f.setTextIndent(TwipsToPixels(s.firstIndent));
        f.setLeftMargin(TwipsToPixels(s.leftIndent));
        f.setRightMargin(TwipsToPixels(s.rightIndent));
        f.setTopMargin(TwipsToPixels(s.spaceBefore));
        f.setBottomMargin(TwipsToPixels(s.spaceAfter));
        return f;
    }

    void ApplyBlockFormat()
    {
        FlushText();
        // After a paragraph end no block is open; the next block gets its format when OpenBlock
        // inserts it.
        if (m_blockOpen)
            m_cursor.setBlockFormat(BlockFormat());
    }

    void OpenBlock()
    {
        FlushText();
        if (!m_blockOpen) {
            // Blocks are inserted lazily, only when content follows a paragraph end, so a final
            // \par adds no empty last block.
            m_cursor.insertBlock();
            m_blockOpen = true;
        }
        m_cursor.setBlockFormat(BlockFormat());
    }

    // Text goes into the document a run of one format at a time: inserting it letter by
    // letter lays the line out again each time, which grows with the square of its length.
    void FlushText()
    {
        if (m_pending.isEmpty())
            return;
        m_cursor.insertText(m_pending, m_pendingFormat);
        m_pending.clear();
    }

    void Paragraph()
    {
        if (State().destination != Destination::Text)
            return;
        OpenBlock();
        // Closing the block means the next character, picture or paragraph mark inserts a new one.
        m_blockOpen = false;
    }

    QTextCharFormat CharFormat() const
    {
        const GroupState &s = m_stack.back();
        QTextCharFormat f;
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        f.setFontPointSize(s.halfPoints / 2.0);
        // An index with no font-table entry leaves the family unset.
        const int font = s.font >= 0 ? s.font : m_defaultFont;
        const QString family = m_fontNames.value(font);
        if (!family.isEmpty())
            f.setFontFamilies({family});
        // Index 0 is the default colour; an entry with no components is an invalid QColor and also
        // leaves the default.
        if (s.colour > 0 && s.colour < int(m_colours.size()) && m_colours[s.colour].isValid())
            f.setForeground(m_colours[s.colour]);
        return f;
    }

    void Character(QChar c, bool escaped = false)
    {
        GroupState &s = State();
        if (m_skipChars > 0 && s.destination != Destination::Picture) {
            --m_skipChars;
            return;
        }
        switch (s.destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
        case Destination::FontAltName: {
            QString &name = s.destination == Destination::FontTable ? m_fontRawNames[m_currentFont]
                                                                    : m_fontAltNames[m_currentFont];
            // ";" ends a font entry; its name is resolved then.
            if (c == u';')
                UpdateFontName(m_currentFont);
            else
                name += c;
            return;
        }
        case Destination::ColorTable:
            if (c == u';') {
                // An entry without a red component, such as the usual leading lone ";", is stored
                // invalid; components are clamped to 0..255, and a missing green or blue becomes
                // 0.
                m_colours.push_back(m_red < 0 ? QColor()
                                              : QColor(std::clamp(m_red, 0, 255),
                                                       std::clamp(m_green, 0, 255),
                                                       std::clamp(m_blue, 0, 255)));
                m_red = m_green = m_blue = -1;
            }
            return;
        case Destination::Picture:
            // Only unescaped ASCII hex digits count, so spaces and line breaks inside the data are
            // dropped.
            if (!escaped && c.unicode() < 0x80 && std::isxdigit(c.unicode()))
                m_picture.hex += char(c.unicode());
            return;
        case Destination::Text:
            break;
        }
        if (!m_blockOpen)
            OpenBlock();
        // The block takes its format when it ends (OpenBlock, ApplyBlockFormat).
        QTextCharFormat format = CharFormat();
        // A format change flushes the earlier run; a new run takes the format of its first
        // character.
        if (!m_pending.isEmpty() && format != m_pendingFormat)
            FlushText();
        if (m_pending.isEmpty())
            m_pendingFormat = std::move(format);
        m_pending += c;
    }

    void UpdateFontName(int font)
    {
        QString alt = m_fontAltNames.value(font).trimmed();
        QString raw = m_fontRawNames.value(font).trimmed();
        // Example: "Times New Roman CYR" becomes "Times New Roman"; an alternate name, when given,
        // replaces the raw one.
        if (raw.endsWith(QLatin1String(" CYR")))
            raw.chop(4);
        m_fontNames[font] = alt.isEmpty() ? raw : alt;
    }

    void FinishPicture()
    {
        // FinishPicture is called from EndGroup, from a new \pict and from the end of Run; the
        // flag makes sure each picture is inserted once.
        if (!m_inPicture)
            return;
        m_inPicture = false;
        // With pictures off the data is still read but discarded.
        if (!m_options.showPictures)
            return;
        const PictureState &p = m_picture;
        const QByteArray bytes = p.binary.isEmpty() ? QByteArray::fromHex(p.hex) : p.binary;
        QImage image;
        // Only metafiles, PNG and JPEG are decoded; other kinds give a null image and are dropped.
        if (p.kind == QLatin1String("wmetafile"))
            image = WindowsMetafileBitmap(bytes);
        else if (p.kind == QLatin1String("png") || p.kind == QLatin1String("jpeg"))
            image = QImage::fromData(bytes);
        if (image.isNull())
            return;
        // Example: picwgoal 2880 at 96 pixels per inch gives 192 px; picscalex 50 then halves it
        // to 96 px. Without a goal the image's own pixel size is used.
        double w = p.goalW > 0 ? TwipsToPixels(p.goalW) : image.width();
        double h = p.goalH > 0 ? TwipsToPixels(p.goalH) : image.height();
        w = w * std::clamp(p.scaleX, 1, 1000) / 100.0;
        h = h * std::clamp(p.scaleY, 1, 1000) / 100.0;
        // A running counter makes each resource name unique within the document: "rtfpicture:1",
        // "rtfpicture:2" and so on.
        const QUrl name(QStringLiteral("rtfpicture:%1").arg(++m_pictureCount));
        m_doc.addResource(QTextDocument::ImageResource, name, image);
        QTextImageFormat f;
        f.setName(name.toString());
        f.setWidth(w);
        f.setHeight(h);
        // Flushes pending text and opens a block, so the image follows the text before it.
        OpenBlock();
        m_cursor.insertImage(f);
    }

    // Held by reference; the parser lives only inside RtfToDocument's call.
    const QString &m_in;
    QTextDocument &m_doc;
    RtfReadOptions m_options;
    QTextCursor m_cursor;
    QString m_pending; // text not yet in the document, all of m_pendingFormat
    QTextCharFormat m_pendingFormat;
    qsizetype m_pos = 0;
    std::vector<GroupState> m_stack;
    bool m_blockOpen = true; // the document starts with one empty block
    int m_skipChars = 0;

    QHash<int, QString> m_fontRawNames, m_fontAltNames, m_fontNames;
    int m_currentFont = 0;
    int m_defaultFont = 0;
    std::vector<QColor> m_colours;
    bool m_inColour = false;
    int m_red = -1, m_green = -1, m_blue = -1;
    PictureState m_picture;
    bool m_inPicture = false;
    int m_pictureCount = 0;
};

} // namespace

void RtfToDocument(const QString &rtf, QTextDocument &document, const RtfReadOptions &options)
{
    // Leading blanks are allowed before "{\rtf"; anything else is shown unchanged as plain text.
    if (!rtf.trimmed().startsWith(QLatin1String("{\\rtf"))) {
        document.setPlainText(rtf);
        return;
    }
    RtfParser(rtf, document, options).Run();
}

void RtfBytesToDocument(const QByteArray &rtf, QTextDocument &document,
                        const RtfReadOptions &options)
{
    // Bytes are decoded as Windows-1251 first; the ASCII control syntax reads the same either way,
    // and \' escapes are decoded by the parser.
    RtfToDocument(FromCp1251(rtf), document, options);
}

QString RtfToPlainText(const QString &rtf)
{
    QTextDocument document;
    // No pictures are needed for plain text, so the pixel density is only a formality.
    RtfToDocument(rtf, document, RtfReadOptions{false, 96});
    return document.toPlainText();
}

} // namespace vtx
