// Fitting the positions of a spread onto the reading table, handing them out in dealing
// order, and the sketch picture of a spread.
#include "Spread.h"

#include "PictureHelpers.h"
#include "vtxUtils.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <numeric>

namespace vtx {

namespace {

// Shrinking ends long before this; it only guards against a loop that would not.
const int kMaxShrinkRounds = 100000;

// The sum of the first end values is the offset at which column or row end starts.
int SumBefore(const std::vector<int> &values, int end)
{
    return std::accumulate(values.begin(), values.begin() + end, 0);
}

} // namespace

void Spread::ComputeLayout(int cardWidth, int cardHeight, int areaWidth, int areaHeight)
{
    const int W = qMax(cardWidth, 1);
    const int H = qMax(cardHeight, 1);
    const int AW = areaWidth;
    const int AH = areaHeight;
    // The half sizes include a 10% margin: a 100 by 160 card gives hw 55 and hh 88.
    int hw = Round((W + W * 0.1) / 2);
    int hh = Round((H + H * 0.1) / 2);
    // Shrinking stops at the smallest card, or at the given one when that is smaller.
    const int minHw = std::min(kMinLayoutHalfWidth, hw);
    const int minHh = std::min(kMinLayoutHalfHeight, hh);

    // The bounds start reversed so that any used cell narrows them; with no used cell the counts
    // are zeroed and the cells keep their old layout fields.
    int minX = CountX - 1, maxX = 0, minY = CountY - 1, maxY = 0;
    bool any = false;
    for (int i = 0; i < CountX; ++i) {
        for (int j = 0; j < CountY; ++j) {
            if (Cells[i][j]->PIndex == -1)
                continue;
            any = true;
            minX = std::min(minX, i);
            maxX = std::max(maxX, i);
            minY = std::min(minY, j);
            maxY = std::max(maxY, j);
        }
    }
    PositionCount = 0;
    LaidSignCount = 0;
    if (!any)
        return;

    // There is one more column and row than the used span, because a card laid at the last half
    // step also covers the next one.
    const int colCount = maxX - minX + 2;
    const int rowCount = maxY - minY + 2;
    std::vector<int> cols(colCount);
    std::vector<int> rows(rowCount);
    bool shrunk = false;
    bool smallest = false;
    // Starting at INT_MAX makes the loop run at least once for any area smaller than that.
    long long totalW = INT_MAX;
    long long totalH = INT_MAX;
    // Each round sizes every column and row for the current half card, and the loop stops when
    // they fit, after the round at the smallest card, or at the round limit.
    for (int round = 0; totalW > AW || totalH > AH; ++round) {
        std::fill(cols.begin(), cols.end(), hw);
        std::fill(rows.begin(), rows.end(), hh);
        for (int i = minX; i <= maxX; ++i) {
            for (int j = minY; j <= maxY; ++j) {
                const SpreadCell &cell = *Cells[i][j];
                if (cell.PIndex == -1)
                    continue;
                int m = 0;
                int o = 0;
                // Turned cards widen their column and row: at 0 or 180 degrees by the plain half
                // sizes, at 90 or 270 by the difference of the half sizes, and at other angles by
                // the rotated box of the card (less 2 pixels) minus a half size.
                switch (cell.Angle) {
                case 0:
                case 180:
                case 360:
                    m = hw;
                    o = hh;
                    break;
                case 90:
                case 270:
                case -90:
                    m = hh - hw;
                    o = hw - hh;
                    break;
                default: {
                    const QSize turned = RotatedSize(2 * hw - 2, 2 * hh - 2, cell.Angle);
                    m = turned.width() - hw;
                    o = turned.height() - hh;
                    break;
                }
                }
                cols[i - minX] = std::max(cols[i - minX], m);
                rows[j - minY] = std::max(rows[j - minY], o);
            }
        }
        // Only the outer used column and row and the extra ones keep a widening.
        for (int k = 1; k <= colCount - 3; ++k)
            cols[k] = hw;
        for (int k = 1; k <= rowCount - 3; ++k)
            rows[k] = hh;
        // With 5 columns, the loop above reset only cols[1] and cols[2], so cols[0], cols[3] and
        // cols[4] keep their widening.
        totalW = std::accumulate(cols.begin(), cols.end(), 0LL);
        totalH = std::accumulate(rows.begin(), rows.end(), 0LL);
        if ((totalW <= AW && totalH <= AH) || smallest || round >= kMaxShrinkRounds)
            break;

        shrunk = true;
        // The overflow per column is halved, 1.5 is added and the sum is truncated: 100 pixels
        // over 5 columns gives Trunc(10 + 1.5) = 11.
        const int dW = Trunc(double(totalW - AW) / colCount / 2 + 1.5);
        const int dH = Trunc(double(totalH - AH) / rowCount / 2 + 1.5);
        const bool wide = totalW > AW;
        const bool high = totalH > AH;
        // Only the overflowing side is shrunk and the other is derived from it, so the card keeps
        // its W:H ratio.
        if (wide && !high) {
            hw = std::max(hw - dW, minHw);
            hh = Div(hw * H, W);
        } else if (high && !wide) {
            hh = std::max(hh - dH, minHh);
            hw = Div(hh * W, H);
        } else {
            hw = std::max(hw - dW, minHw);
            hh = std::max(hh - dH, minHh);
            // When both sides overflow, both shrink, and the side that shrank more relative to the
            // card sets the other: if H / hh is the larger ratio, hw is recomputed from hh.
            if (double(H) / hh >= double(W) / hw)
                hw = Div(hh * W, H);
            else
                hh = Div(hw * H, W);
        }
        // At the smallest card the layout is made once more and may overflow the area.
        if (hw <= minHw || hh <= minHh) {
            hw = std::max(hw, minHw);
            hh = std::max(hh, minHh);
            smallest = true;
        }
    }

    // The laid area is centred; when even the smallest card overflows, the offsets go negative and
    // the spread hangs over both edges evenly.
    const int offX = Div(AW - int(totalW), 2);
    const int offY = Div(AH - int(totalH), 2);
    // This is the card size without its 10% margin: hw 55 gives Round(110 - 10) = 100, the
    // original width.
    const int cw = Round(2 * hw - 20.0 * hw / 110);
    const int ch = Round(2 * hh - 20.0 * hh / 110);
    for (int i = minX; i <= maxX; ++i) {
        for (int j = minY; j <= maxY; ++j) {
            SpreadCell &cell = *Cells[i][j];
            if (cell.PIndex == -1)
                continue;
            // Each card is centred in the width of its own column plus one half step, using the
            // size of its turned bounding box.
            const QSize turned = RotatedSize(cw - 2, ch - 2, cell.Angle);
            const int x =
                SumBefore(cols, i - minX) + Round((cols[i - minX] + hw - turned.width()) / 2.0);
            const int y =
                SumBefore(rows, j - minY) + Round((rows[j - minY] + hh - turned.height()) / 2.0);
            cell.LayoutLeft = offX + x;
            cell.LayoutTop = offY + y;
            // Unshrunk cards keep the exact given size; only shrunk ones use the computed cw and
            // ch.
            cell.LayoutWidth = shrunk ? cw : W;
            cell.LayoutHeight = shrunk ? ch : H;
            if (cell.PIndex >= 100)
                ++LaidSignCount;
            ++PositionCount;
            // All laid cards share one size, so the last one sets LaidCardWidth and
            // LaidCardHeight.
            LaidCardWidth = cell.LayoutWidth;
            LaidCardHeight = cell.LayoutHeight;
        }
    }
}

int Spread::WantedIndex(int n, QString &label) const
{
    const int s = LaidSignCount;
    const int p = PositionCount;
    // In dealing order, the first p - s places are numbered from 1 and the last s are the
    // significators from 101. With 5 positions, 2 of them significators, n 0 to 2 give 1 to 3, and
    // n 3 and 4 give 101 "S1" and 102 "S2"; a lone significator is labelled just "S".
    if (s > 0 && n >= p - s) {
        const int k = n - (p - s);
        label = s == 1 ? QStringLiteral("S") : QStringLiteral("S%1").arg(k + 1);
        return 101 + k;
    }
    label = QString::number(n + 1);
    return n + 1;
}

// Returns the first cell with that index in column order, or null.
const SpreadCell *Spread::CellWithIndex(int index) const
{
    for (const auto &column : Cells)
        for (const auto &cell : column)
            if (cell->PIndex == index)
                return cell.get();
    return nullptr;
}

void Spread::FillPosition(const SpreadCell &cell, int index, const QString &label,
                          LaidPosition &position)
{
    position.CardWidth = cell.LayoutWidth;
    position.CardHeight = cell.LayoutHeight;
    position.Left = cell.LayoutLeft;
    position.Top = cell.LayoutTop;
    position.Descs = cell.Descs;
    // OrderIndex counts from 0: numbered 1 becomes 0 and significator 101 becomes 100.
    position.OrderIndex = index - 1;
    position.PosText = cell.PosText;
    position.PrintGroup = cell.PrintGroup;
    position.Label = label;
    position.Angle = cell.Angle;
}

void Spread::GetPosition(int n, LaidPosition &position) const
{
    QString label;
    const int wanted = WantedIndex(n, label);
    // When no cell has the index, position is left as the caller passed it.
    if (const SpreadCell *cell = CellWithIndex(wanted))
        FillPosition(*cell, wanted, label, position);
}

std::vector<LaidPosition> Spread::LaidPositions() const
{
    std::vector<LaidPosition> positions;
    positions.reserve(std::size_t(std::max(PositionCount, 0)));
    // One LaidPosition is reused for every n, and FillPosition overwrites all the fields it sets
    // each time.
    LaidPosition position;
    for (int n = 0; n < PositionCount; ++n) {
        QString label;
        const int wanted = WantedIndex(n, label);
        if (const SpreadCell *cell = CellWithIndex(wanted)) {
            FillPosition(*cell, wanted, label, position);
        } else {
            // No cell has this number: the place of the position before it, nothing else.
            position.Descs.fill({});
            // Descs.fill above keeps the slot count and only empties the texts.
            position.PosText.clear();
            position.OrderIndex = wanted - 1;
            position.Label = label;
        }
        positions.push_back(position);
    }
    return positions;
}

void Spread::RenderSketch(QImage &target, QSize cardSize, QSize areaSize, const QImage *background)
{
    // The layout is recomputed first, which also updates the cells' layout fields.
    ComputeLayout(cardSize.width(), cardSize.height(), areaSize.width(), areaSize.height());
    const bool withBackground = background && !background->isNull();
    // The picture is at least 1 by 1 pixel even for an empty area.
    target = QImage(qMax(areaSize.width(), 1), qMax(areaSize.height(), 1), QImage::Format_RGB32);
    target.fill(withBackground ? ColorFromValue(16247513) : QColor(Qt::white));
    if (PositionCount == 0)
        return;

    LaidPosition first;
    GetPosition(0, first);
    QImage card;
    // The card face is built once at the first position's size from the shrunk background, with a
    // black outer frame and a grey inner one; positions of another size get it scaled.
    if (withBackground && first.CardWidth > 0 && first.CardHeight > 0) {
        card = QImage(first.CardWidth, first.CardHeight, QImage::Format_RGB32);
        ShrinkPicture(background->convertToFormat(QImage::Format_RGB32), card);
        QPainter frame(&card);
        frame.setBrush(Qt::NoBrush);
        frame.setPen(Qt::black);
        frame.drawRect(0, 0, card.width() - 1, card.height() - 1);
        frame.setPen(ColorFromValue(12632256));
        frame.drawRect(1, 1, card.width() - 3, card.height() - 3);
    }

    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int n = 0; n < PositionCount; ++n) {
        LaidPosition position;
        GetPosition(n, position);
        const int w = position.CardWidth;
        const int h = position.CardHeight;
        if (w <= 0 || h <= 0)
            continue;
        QImage box;
        if (withBackground && card.size() == QSize(w, h)) {
            box = card;
        } else if (withBackground) {
            box = card.scaled(w, h);
        } else {
            // Without a background, each card is a white outer line, a grey ring and a black face,
            // and its label is drawn in white.
            box = QImage(w, h, QImage::Format_RGB32);
            box.fill(Qt::white);
            QPainter frame(&box);
            frame.fillRect(1, 1, w - 2, h - 2, ColorFromValue(8421504));
            frame.fillRect(2, 2, w - 4, h - 4, Qt::black);
        }
        {
            QPainter text(&box);
            // The label is w / 2.5 points high: a 100-pixel card gives 40 points, drawn at
            // Round(40 * 96 / 72) = 53 pixels.
            QFont font(QStringLiteral("Arial"));
            font.setBold(true);
            // Points at 96 pixels per inch.
            font.setPixelSize(qMax(1, Round(Round(w / 2.5) * 96.0 / 72.0)));
            text.setFont(font);
            const QFontMetrics metrics(font);
            // The label is centred horizontally by its advance and vertically by the font height,
            // and y is its baseline.
            const int x = Div(w - metrics.horizontalAdvance(position.Label), 2);
            const int y = Div(h - metrics.height(), 2) + metrics.ascent();
            if (withBackground) {
                text.setPen(Qt::white);
                // With a background, the black label gets white copies one pixel to the left and
                // right so it stays readable on the picture.
                text.drawText(x - 1, y, position.Label);
                text.drawText(x + 1, y, position.Label);
                text.setPen(Qt::black);
                text.drawText(x, y, position.Label);
            } else {
                text.setPen(Qt::white);
                text.drawText(x, y, position.Label);
            }
        }
        if (position.Angle == 0) {
            // Unturned cards are drawn with their top-left at Left, Top; for turned ones, Left,
            // Top is the corner of the turned bounding box.
            painter.drawImage(position.Left, position.Top, box);
            continue;
        }
        // Turned about the centre of its bounding box; positive angles turn
        // counter-clockwise on the screen, as the table's cards do.
        const QSize bound = RotatedSize(w, h, position.Angle);
        painter.save();
        painter.translate(position.Left + bound.width() / 2.0, position.Top + bound.height() / 2.0);
        painter.rotate(-position.Angle);
        painter.drawImage(QPointF(-w / 2.0, -h / 2.0), box);
        painter.restore();
    }
}

} // namespace vtx
