/*
 * Draws a card's hint panel onto the table surface: a gradient box with a frame and a shadow,
 * holding the card's picture beside a centred caption, a centred bold heading and a wrapped,
 * justified body. Callers set the texts and the picture. ShowNear then composes the panel beside
 * the card, saves the covered surface pixels in m_saved and hands the panel back as a cache;
 * ShowCached shows such a cache again at a stored place. Both only start a single-shot timer:
 * Reveal paints the shadow and the panel when it fires, and Hide puts the saved pixels back.
 * m_shown and m_revealed make each of these do nothing when called out of turn.
 */
#include "CardHint.h"

#include "PaintBox.h"
#include "VtxRounding.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// kBorder draws the frame, the <br> rule and the grey text from © on. The panel's gradient runs
// from white at the top toward kGradientEnd at the bottom.
const QRgb kBorder = qRgb(118, 118, 118);
const QRgb kGradientEnd = qRgb(201, 217, 239);

QFont HintFont(const char *family, bool bold, bool underline)
{
    QFont font(QString::fromLatin1(family));
    // The base size; FollowScale resizes all four fonts to 10 times the surface scale.
    font.setPointSize(10);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

bool IsBlank(QChar c)
{
    // Only space and tab count as blanks for wrapping and justifying; other whitespace stays
    // inside words.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Breaks text into lines no wider than width, as a word-wrapping memo does: paragraphs at
// line breaks, words kept whole where they fit, a word wider than a line broken by letters.
// A wrapped line keeps its trailing blank; the next one starts at the following word.
QStringList WrapText(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    QString normalized = text;
    // CR LF pairs, then lone CRs, become LF first, so any of the three ends a paragraph.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            // An empty paragraph still takes a line and counts in the body's height.
            lines << QString();
            continue;
        }
        int start = 0;
        const int n = int(paragraph.size());
        while (start < n) {
            int end = start;
            int lastBreak = -1; // index just after a blank run
            int used = 0;
            while (end < n) {
                // Widths add up letter by letter, without kerning between letters.
                used += metrics.horizontalAdvance(paragraph[end]);
                // A line keeps at least one letter, and a blank never ends a line, so trailing
                // blanks may run past width.
                if (used > width && end > start && !IsBlank(paragraph[end]))
                    break;
                if (IsBlank(paragraph[end]))
                    lastBreak = end + 1;
                ++end;
            }
            // Example with 10-pixel letters and width 45, "ab cd ef": the loop stops at d (50 >
            // 45) with lastBreak 3, so the line is "ab " and the next starts at c. The rest gives
            // "cd ", then "ef". Without a blank, the line ends at the letter that overflowed.
            if (end < n && lastBreak > start)
                end = lastBreak;
            lines << paragraph.mid(start, end - start);
            start = end;
        }
    }
    return lines;
}

QString TrimRight(const QString &text)
{
    int n = int(text.size());
    // Unlike IsBlank, any whitespace is stripped here.
    while (n > 0 && text[n - 1].isSpace())
        --n;
    return text.left(n);
}

} // namespace

CardHint::CardHint(QObject *parent)
    : QObject(parent)
    , m_captionFont(HintFont("Times New Roman", false, true))
    , m_headingFont(HintFont("Arial", true, false))
    , m_textFont(HintFont("Times New Roman", false, false))
    , m_spareFont(HintFont("Times New Roman", false, false))
{
    // Single shot: each show reveals the panel once, m_showPause after it was asked for.
    m_timer.setSingleShot(true);
    m_timer.setInterval(m_showPause);
    connect(&m_timer, &QTimer::timeout, this, &CardHint::Reveal);
}

CardHint::~CardHint() = default;

void CardHint::SetImMain(PaintBox *surface)
{
    m_imMain = surface;
}

void CardHint::SetShowPause(int milliseconds)
{
    // Negative pauses become 0.
    m_showPause = std::max(0, milliseconds);
    m_timer.setInterval(m_showPause);
}

void CardHint::FollowScale()
{
    // The surface is in device pixels: the hint's texts keep their size on the screen.
    const qreal scale = m_imMain ? m_imMain->Scale() : 1;
    // The fonts are rebuilt only when the scale has changed; at scale 1.5 they become 15 points.
    if (scale == m_fontScale)
        return;
    m_fontScale = scale;
    for (QFont *font : {&m_captionFont, &m_headingFont, &m_textFont, &m_spareFont})
        font->setPointSizeF(10 * scale);
    m_captionH = QFontMetrics(m_captionFont).height();
}

void CardHint::SetCaption(const QString &text)
{
    FollowScale();
    m_caption = text;
    // Measured after FollowScale, so the caption height matches the scaled font.
    m_captionH = QFontMetrics(m_captionFont).height();
}

void CardHint::SetHeading(const QString &text)
{
    m_heading = text;
}

void CardHint::SetBody(const QString &text)
{
    m_text = text;
}

void CardHint::SetPicture(const QImage &graphic, QSize cardSize, bool flip)
{
    const int surfaceHeight = m_imMain ? m_imMain->SurfaceHeight() : 0;
    // Example: a surface 800 high gives maxH 340. A 200 × 350 card does not fit and is shrunk to
    // 340 high and 340 × 200 / 350 = 194 wide.
    const int maxH = surfaceHeight / 2 - 60;
    const int w = cardSize.width();
    const int h = std::max(1, cardSize.height());
    m_picReserve = 0;
    if (graphic.isNull()) {
        m_cardPic = QImage();
        // With no picture, the width it would take is still kept in m_picReserve, which Compose
        // subtracts from the panel's width; in the example above, 194.
        m_picReserve = h < maxH ? w : std::max(0, maxH) * w / h;
        return;
    }
    if (h < maxH) {
        // A card lower than maxH is copied at its own size onto white, cut or padded to cardSize.
        m_cardPic = QImage(std::max(1, w), h, QImage::Format_RGB32);
        m_cardPic.fill(Qt::white);
        QPainter p(&m_cardPic);
        p.drawImage(0, 0, graphic);
    } else {
        const int height = std::max(1, maxH);
        m_cardPic = QImage(std::max(1, height * w / h), height, QImage::Format_RGB32);
        m_cardPic.fill(Qt::white);
        vtx::ShrinkPicture(graphic, m_cardPic);
    }
    // FinishPicture draws a one-pixel black frame on the picture's edge, then turns it half round
    // for a reversed card.
    FinishPicture(flip);
}

void CardHint::FinishPicture(bool flip)
{
    {
        QPainter p(&m_cardPic);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, m_cardPic.width() - 1, m_cardPic.height() - 1);
    }
    if (flip)
        vtx::RotateHalfTurn(m_cardPic);
}

void CardHint::SetPicture(const vtx::CardPicture &graphic, QSize cardSize, bool flip)
{
    const int surfaceHeight = m_imMain ? m_imMain->SurfaceHeight() : 0;
    const int maxH = surfaceHeight / 2 - 60;
    const int h = std::max(1, cardSize.height());
    // Falls back to the QImage overload when there is no picture, the card already fits, or the
    // surface is too low for a limit. Only a shrink goes through CardPicture::Shrunk, to the same
    // size the other overload computes.
    if (graphic.isNull() || h < maxH || maxH <= 0) {
        SetPicture(graphic.isNull() ? QImage() : graphic.Image(), cardSize, flip);
        return;
    }
    m_picReserve = 0;
    m_cardPic = graphic.Shrunk(QSize(std::max(1, maxH * cardSize.width() / h), maxH));
    FinishPicture(flip);
}

void CardHint::ShowNear(const QRect &cardRect, QImage &cache, QPoint &position)
{
    // Ignored while a hint is shown or before a surface is set.
    if (m_shown || !m_imMain)
        return;
    m_shown = true;
    m_revealed = false;
    m_timer.setInterval(m_showPause);
    // Compose sets the position and m_saved; nothing is drawn until the timer fires Reveal.
    Compose(cardRect);
    // The cache is the panel without its shadow; Reveal adds the shadow from the pixels below.
    cache = m_body;
    position = QPoint(m_left, m_top);
    m_timer.start();
}

void CardHint::ShowCached(const QPoint &position, const QImage &cache)
{
    if (m_shown || !m_imMain || cache.isNull())
        return;
    m_shown = true;
    m_revealed = false;
    m_timer.setInterval(m_showPause);
    m_left = position.x();
    m_top = position.y();
    // The surface is saved again at the given place, covering the panel plus its shadow, so Hide
    // restores what is there now.
    m_saved = m_imMain->Front().copy(m_left, m_top, cache.width() + m_shadeLen,
                                     cache.height() + m_shadeLen);
    m_body = cache;
    m_timer.start();
}

void CardHint::Hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_revealed = false;
    m_timer.stop();
    // Puts back the pixels saved under the panel and its shadow.
    if (m_imMain && !m_saved.isNull())
        m_imMain->BlitToFront(m_left, m_top, m_saved);
}

void CardHint::Reveal()
{
    m_timer.stop();
    if (!m_shown || m_revealed || !m_imMain || m_saved.isNull())
        return;
    m_revealed = true;
    QImage shown = m_saved.copy();
    const int w = shown.width();
    const int h = shown.height();
    const int s = m_shadeLen;
    // The shadow is drawn on a copy of the saved background, along right and bottom strips s wide.
    // It is darkened with factor 1.5, and with 1.3 in the outermost column and row.
    auto darken = [&](int x, int y) {
        if (x == w - 1 && y == s)
            return; // the rounded top of the shadow keeps the table colour
        if (x == w - 1 && y == h - 1)
            return;
        const double factor = (x == w - 1 || y == h - 1) ? 1.3 : 1.5;
        QRgb *line = reinterpret_cast<QRgb *>(shown.scanLine(y));
        line[x] = vtx::Darken(line[x], factor);
    };
    // The right strip starts s rows down, so the shadow seems to drop below the panel.
    for (int y = s; y < h; ++y)
        for (int x = std::max(0, w - s); x < w; ++x)
            darken(x, y);
    for (int y = std::max(0, h - s); y < h; ++y) {
        // The bottom strip starts 2s in, one pixel more on the last row, matching the corner
        // skipped at the top.
        const int from = y == h - 1 ? 2 * s + 1 : 2 * s;
        for (int x = from; x < w - s; ++x)
            darken(x, y);
    }
    {
        QPainter p(&shown);
        // Source mode copies the panel's pixels as they are over the shadowed background.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_body);
    }
    m_imMain->BlitToFront(m_left, m_top, shown);
}

void CardHint::Compose(const QRect &cardRect)
{
    FollowScale();
    PaintBox &surface = *m_imMain;
    const int surfaceW = surface.SurfaceWidth();
    const int surfaceH = surface.SurfaceHeight();
    const int s = m_shadeLen;
    const int picW = m_cardPic.width();
    const int picH = m_cardPic.height();

    // Example with s = 5: a surface 1600 wide, a card 200 wide and no reserve give 800 − 15 − 100
    // = 685; the floor is 4s + 40 = 60.
    int width = surfaceW / 2 - 3 * s - cardRect.width() / 2 - m_picReserve;
    width = std::max(width, 4 * s + 40);
    // m_indent is the picture's width plus 5, the share of the width the texts cannot use.
    m_indent = picW + 5;

    const QFontMetrics headingMetrics(m_headingFont);
    const QFontMetrics textMetrics(m_textFont);
    const int headingLineH = headingMetrics.boundingRect(QStringLiteral("xxx")).height() > 0
                                 ? headingMetrics.height()
                                 : 1;
    const int lineH = textMetrics.height();
    // The memo wraps inside its borders: the usable width is the memo's less 4.
    m_headingWrap = std::max(10, width - m_indent - s - 4);
    // The body is drawn 5 pixels in from the text column and wraps 10 pixels narrower than the
    // heading.
    m_textWrap = std::max(10, width - m_indent - s - 10 - 4);
    m_headingLines =
        m_heading.isEmpty() ? QStringList() : WrapText(m_heading, headingMetrics, m_headingWrap);
    m_textLines = m_text.isEmpty() ? QStringList() : WrapText(m_text, textMetrics, m_textWrap);
    m_headingH = int(m_headingLines.size()) * headingLineH;
    m_textH = int(m_textLines.size()) * lineH;
    if (m_captionH == 0)
        m_captionH = QFontMetrics(m_captionFont).height();

    // Example: a caption of 20, two heading lines of 18 and ten body lines of 16 give 20 + 15 + 36
    // + 10 + 160 = 241. A 340-high picture lifts this to 350, a surface 800 high caps it at 360,
    // and s = 5 adds the shadow for 355. The cap can leave the body too long; the lines are cut
    // below.
    int height = m_captionH + 3 * 5 + m_headingH + 10 + m_textH;
    height = std::max(height, picH + 10);
    height = std::min(height, surfaceH / 2 - 40);
    height = std::max(height, 2 * s + 10);
    height += s;

    const int centreX = cardRect.left() + cardRect.width() / 2;
    // A card on the right half gets the panel on its left, with the picture at the panel's right.
    // The panel's body ends at the card's left edge, and the shadow falls s pixels over the card.
    if (centreX >= surfaceW / 2) {
        m_left = cardRect.left() + s - width;
        m_picX = width - picW - s - 5;
        m_textX = 5;
    } else {
        m_left = cardRect.left() + cardRect.width();
        m_picX = 5;
        m_textX = picW + 5;
    }
    const int mid = cardRect.top() + cardRect.height() / 2;
    // On the upper half, the panel hangs down from the card's middle; on the lower half, its body
    // ends at that middle.
    if (mid < surfaceH / 2) {
        m_top = mid;
        m_picY = 5;
    } else {
        m_top = cardRect.top() + cardRect.height() + s - height - cardRect.height() / 2;
        m_picY = height - picH - s - 5;
    }

    m_saved = surface.Front().copy(m_left, m_top, width, height);
    // The body starts as the covered pixels. The loops below leave its corner pixels showing the
    // table, and the frame-coloured inner diagonal pixels round the frame.
    m_body = m_saved.copy(0, 0, width - s, height - s);
    const int bw = m_body.width();
    const int bh = m_body.height();

    for (int y = 1; y <= bh - 2; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(m_body.scanLine(y));
        // t runs from near 0 at the top to near 1 at the bottom. At t = 0.5, each channel is 255
        // less half its distance to kGradientEnd, rounded.
        const double t = double(y) / bh;
        const QRgb colour = qRgb(255 - vtx::Round(t * (255 - qRed(kGradientEnd))),
                                 255 - vtx::Round(t * (255 - qGreen(kGradientEnd))),
                                 255 - vtx::Round(t * (255 - qBlue(kGradientEnd))));
        for (int x = 0; x <= bw - 2; ++x)
            line[x] = colour;
    }
    auto set = [&](int x, int y, QRgb c) {
        if (x >= 0 && y >= 0 && x < bw && y < bh)
            reinterpret_cast<QRgb *>(m_body.scanLine(y))[x] = c;
    };
    for (int x = 1; x <= bw - 2; ++x) {
        set(x, 0, kBorder);
        set(x, bh - 1, kBorder);
    }
    for (int y = 1; y <= bh - 2; ++y) {
        set(0, y, kBorder);
        set(bw - 1, y, kBorder);
    }
    set(1, 1, kBorder);
    set(bw - 2, 1, kBorder);
    set(1, bh - 2, kBorder);
    set(bw - 2, bh - 2, kBorder);
    if (bw > 0 && bh > 0) {
        // The bottom-right corner, still the table's pixel, is averaged with 64 per channel to
        // blend into the shadow.
        const QRgb corner = m_body.pixel(bw - 1, bh - 1);
        set(bw - 1, bh - 1,
            qRgb((qRed(corner) + 64) / 2, (qGreen(corner) + 64) / 2, (qBlue(corner) + 64) / 2));
    }

    QPainter p(&m_body);
    if (!m_cardPic.isNull())
        p.drawImage(m_picX, m_picY, m_cardPic);

    p.setPen(Qt::black);
    p.setFont(m_captionFont);
    const QFontMetrics captionMetrics(m_captionFont);
    // Centred over the width right of the indent, then shifted to the text column.
    const int captionX =
        (bw - m_indent - captionMetrics.horizontalAdvance(m_caption)) / 2 + m_textX;
    p.drawText(captionX, 5 + captionMetrics.ascent(), m_caption);

    p.setFont(m_headingFont);
    for (int i = 0; i < m_headingLines.size(); ++i) {
        const QString line = m_headingLines[i].trimmed();
        const int x = (bw - m_indent - headingMetrics.horizontalAdvance(line)) / 2 + m_textX;
        // Heading lines are trimmed and centred the same way, below the caption.
        p.drawText(x, m_captionH + 10 + i * headingLineH + headingMetrics.ascent(), line);
    }

    m_drawnLines.clear();
    const int y0 = m_captionH + 10 + m_headingH + 10;
    // Without room for one body line plus 5 pixels, no body is drawn and m_drawnLines stays empty.
    if (bh < y0 + lineH + 5 || m_textLines.isEmpty())
        return;
    QStringList lines = m_textLines;
    // Each pass drops the last line and marks the new last line by replacing its last three
    // characters with an ellipsis and two blanks; a shorter line is padded first. Example: ten
    // lines with room for seven leave seven, with only the seventh marked.
    while (int(lines.size()) * lineH > bh - y0 - 5 && lines.size() > 1) {
        lines.removeLast();
        QString &last = lines.last();
        if (last.size() < 3)
            last += QStringLiteral("   ");
        last = last.left(last.size() - 3) + QStringLiteral("…  ");
    }
    // A <br> kept on the last line becomes an ellipsis rather than a rule.
    if (lines.last().contains(QStringLiteral("<br>")))
        lines.last().replace(QStringLiteral("<br>"), QStringLiteral("…"));
    m_drawnLines = lines;

    p.setFont(m_textFont);
    bool grey = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const int y = y0 + i * lineH;
        // From the first line holding © on, every line is grey.
        if (line.contains(QStringLiteral("©")))
            grey = true;
        p.setPen(grey ? QColor(kBorder) : QColor(Qt::black));
        // A line of only <br> draws a 2-pixel rule instead of text.
        if (line.trimmed() == QStringLiteral("<br>")) {
            p.fillRect(QRect(m_textX + 10, y + 5, bw - m_indent - s - 15 - 10 + 1, 2), kBorder);
            continue;
        }
        // A line is justified only when it is followed by a non-empty line that does not start
        // with a blank. A paragraph's last line, and a line before an indented one, stay flush
        // left.
        const bool justify = i + 1 < lines.size() && !lines[i + 1].trimmed().isEmpty() &&
                             !IsBlank(lines[i + 1].at(0));
        if (justify)
            DrawJustified(p, m_textX + 5, y, m_textWrap, line);
        else
            p.drawText(m_textX + 5, y + textMetrics.ascent(), TrimRight(line));
    }
}

void CardHint::DrawJustified(QPainter &painter, int x, int y, int width, const QString &text)
{
    const QFontMetrics metrics(painter.font());
    const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
    int start = 0;
    // Leading blanks move the start right and narrow the width, by one blank's advance each.
    while (start < text.size() && IsBlank(text[start])) {
        x += blank;
        width -= blank;
        ++start;
    }
    const QString trimmed = TrimRight(text.mid(start));
    const QStringList words = trimmed.split(QLatin1Char(' '));
    const int gaps = int(words.size()) - 1;
    const int textWidth = metrics.horizontalAdvance(trimmed);
    int extra = 0;
    int rest = 0;
    // A single word gets no extra space.
    if (gaps > 0) {
        // The spare width is shared among the gaps, and the remainder goes before the last word.
        // Example: width 300, text 260 and 3 gaps give 13 each, plus 1 more before the last word.
        // Consecutive blanks split into empty words, each with its own gap.
        extra = std::max(0, (width - textWidth) / gaps);
        rest = std::max(0, (width - textWidth) % gaps);
    }
    const int baseline = y + metrics.ascent();
    for (int i = 0; i < words.size(); ++i) {
        const QString word = i + 1 < words.size() ? words[i] + QLatin1Char(' ') : words[i];
        if (i == words.size() - 1 && i > 0)
            x += rest;
        painter.drawText(x, baseline, word);
        x += metrics.horizontalAdvance(word) + extra;
    }
}
