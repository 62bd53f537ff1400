/*
 * Shrinks pictures with a box average followed by sharpening, fits them into a box, rotates them
 * by any angle onto a background, turns them by half a turn and builds a hit mask for a rotated
 * card rectangle. ShrinkPicture chooses between a plain copy, a nearest-neighbour stretch and
 * BoxAverage followed by Sharpen. FitPicture is built on ShrinkPicture, and CardHitMask is built
 * on RotateByAngle. RotateByAngle and CardHitMask size their boxes with RotatedSize. Pixel work is
 * done in Format_RGB32, whose bytes the loops read as blue, green, red and then the fourth byte.
 */
#include "PictureHelpers.h"

#include "VtxRounding.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace vtx {
namespace {

QImage ToRgb32(const QImage &picture)
{
    return picture.format() == QImage::Format_RGB32 ? picture
                                                    : picture.convertToFormat(QImage::Format_RGB32);
}

// Plain stretch drawing: nearest neighbour, no smoothing.
void StretchInto(const QImage &source, QImage &target)
{
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(target.rect(), source);
}

// Span of each target column (or row) in source pixels: the spans tile the source from
// its start. Computed with the same floating reciprocal as the averaging expects.
std::vector<int> Spans(int target, int source)
{
    std::vector<int> spans(target);
    // r is the source pixels per target pixel. With a target of 3 over a source of 10, r is 3.33
    // and the spans are 3, 3 and 4, which add up to 10.
    const double r = 1.0 / (static_cast<double>(target) / source);
    for (int i = 0; i < target; ++i)
        spans[i] = std::max(1, Trunc((i + 1) * r) - Trunc(i * r));
    return spans;
}

void BoxAverage(const QImage &src, QImage &dst)
{
    const int w = dst.width();
    const int h = dst.height();
    const int srcW = src.width();
    const int srcH = src.height();
    const std::vector<int> cols = Spans(w, srcW);
    const std::vector<int> rows = Spans(h, srcH);
    std::vector<quint32> sums(std::size_t(w) * 3);
    int sy = 0;
    for (int y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const int rowSpan = rows[y];
        // The bound on sy + k keeps the row loop inside the source even if the row spans add up to
        // more than srcH.
        for (int k = 0; k < rowSpan && sy + k < srcH; ++k) {
            const uchar *line = src.constScanLine(sy + k);
            int sx = 0;
            for (int x = 0; x < w; ++x) {
                quint32 b = 0, g = 0, r = 0;
                const int end = std::min(sx + cols[x], srcW);
                for (int i = sx; i < end; ++i) {
                    const uchar *px = line + 4 * i;
                    b += px[0];
                    g += px[1];
                    r += px[2];
                }
                sums[3 * x] += b;
                sums[3 * x + 1] += g;
                sums[3 * x + 2] += r;
                sx += cols[x];
            }
        }
        uchar *out = dst.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // The integer reciprocal: never above the true mean (a lone 255 gives 254).
            const quint64 recip = 65535u / quint32(cols[x] * rowSpan);
            out[4 * x] = uchar((sums[3 * x] * recip) >> 16);
            out[4 * x + 1] = uchar((sums[3 * x + 1] * recip) >> 16);
            out[4 * x + 2] = uchar((sums[3 * x + 2] * recip) >> 16);
            out[4 * x + 3] = 0xff;
        }
        sy += rowSpan;
    }
}

// In place, top to bottom: the row above is already sharpened when a row is done.
void Sharpen(QImage &img)
{
    const int w = img.width();
    const int h = img.height();
    if (h <= 2)
        return;
    for (int y = 1; y < h - 1; ++y) {
        const uchar *up = img.constScanLine(y - 1);
        const uchar *down = img.constScanLine(y + 1);
        uchar *line = img.scanLine(y);
        for (int x = 1; x < w - 1; ++x) {
            for (int c = 0; c < 3; ++c) {
                // The weights add up to 8 (12 minus four diagonal neighbours), so a flat area
                // keeps its value: (12v − 4v) / 8 = v. The border rows and columns are left
                // unchanged.
                const int v = (12 * line[4 * x + c] - up[4 * (x - 1) + c] - up[4 * (x + 1) + c] -
                               down[4 * (x - 1) + c] - down[4 * (x + 1) + c]) /
                              8;
                line[4 * x + c] = uchar(std::clamp(v, 0, 255));
            }
        }
    }
}

bool IsQuarterTurn(double angle, int *quarters)
{
    const double q = angle / 90.0;
    if (std::abs(q - std::nearbyint(q)) > 1e-9)
        return false;
    *quarters = int(std::fmod(std::nearbyint(q), 4.0));
    if (*quarters < 0)
        *quarters += 4;
    return true;
}

} // namespace

void ShrinkPicture(const QImage &source, QImage &target, ShrinkVariant variant)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return;
    const QImage src = ToRgb32(source);
    const int srcW = src.width();
    const int srcH = src.height();
    // With the DeckCreator variant, a source of at most 150 × 150 replaces target with a copy of
    // itself, whatever size target had.
    if (variant == ShrinkVariant::DeckCreator && srcW <= 150 && srcH <= 150) {
        target = src.copy();
        return;
    }
    if (target.isNull() || target.width() <= 0 || target.height() <= 0)
        return;
    if (target.format() != QImage::Format_RGB32)
        target = target.convertToFormat(QImage::Format_RGB32);
    const bool tiny = variant == ShrinkVariant::Readings && srcW <= 5 && srcH <= 5;
    // Any enlargement in either direction is done by a nearest-neighbour stretch instead of an
    // average.
    if (tiny || target.width() > srcW || target.height() > srcH) {
        StretchInto(src, target);
        return;
    }
    BoxAverage(src, target);
    Sharpen(target);
}

void FitPicture(QImage &picture, int boxWidth, int boxHeight)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0 || boxWidth <= 0 ||
        boxHeight <= 0)
        return;
    const qint64 pw = picture.width();
    const qint64 ph = picture.height();
    qint64 h = boxHeight;
    // Fits to the box height first and falls back to the width when that is too wide. For example,
    // 1000 × 500 in a 200 × 200 box first gives a width of 400, then 200 × 100. Integer division
    // truncates.
    qint64 w = boxHeight * pw / ph;
    if (w > boxWidth) {
        w = boxWidth;
        h = boxWidth * ph / pw;
    }
    QImage fitted(int(std::max<qint64>(w, 1)), int(std::max<qint64>(h, 1)), QImage::Format_RGB32);
    // Because of the DeckCreator rule, a picture of at most 150 × 150 keeps its own size rather
    // than the fitted one.
    ShrinkPicture(picture, fitted, ShrinkVariant::DeckCreator);
    picture = fitted;
}

QSize RotatedSize(int width, int height, double angle)
{
    // Converts degrees to radians. Sine and cosine are taken as absolute values, so the sign of
    // the angle does not change the box.
    const double t = std::abs(angle) * 0.017453292519943295769;
    const double c = std::cos(t);
    const double s = std::sin(t);
    // The 0.4 added before rounding enlarges the box slightly. For example, 100 × 200 at 45° gives
    // 70.71 + 141.42 + 0.4 = 212.53, so the box is 213 × 213, while at 90° it is exactly 200 ×
    // 100.
    return QSize(Round(std::abs(c * width) + std::abs(s * height) + 0.4),
                 Round(std::abs(width * s) + std::abs(height * c) + 0.4));
}

void RotateByAngle(const QImage &source, const QImage &background, QImage &result, double angle)
{
    const QImage src = ToRgb32(source);
    const QSize box = RotatedSize(src.width(), src.height(), angle);
    QImage work(box, QImage::Format_RGB32);
    // A box that cannot be allocated leaves result as a copy of the background alone.
    if (work.isNull()) {
        result = ToRgb32(background).copy();
        return;
    }
    work.fill(Qt::black);
    {
        QPainter p(&work);
        // The background is drawn at the top-left of the box, not centred, and the turned source
        // is then drawn over it.
        if (!background.isNull())
            p.drawImage(0, 0, background);
        int quarters = 0;
        if (!src.isNull() && IsQuarterTurn(angle, &quarters)) {
            // Right angles are turned pixel for pixel: no blur from half-pixel centres.
            const QImage turned = quarters == 0 ? src
                                  : quarters == 2
                                      ? src.mirrored(true, true)
                                      : src.transformed(QTransform().rotate(90.0 * quarters));
            p.drawImage((box.width() - turned.width()) / 2, (box.height() - turned.height()) / 2,
                        turned);
        } else if (!src.isNull()) {
            // Any other angle is drawn rotated about the box centre with smoothing, so its edges
            // blend into what lies beneath.
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(box.width() / 2.0, box.height() / 2.0);
            p.rotate(angle);
            p.drawImage(QPointF(-src.width() / 2.0, -src.height() / 2.0), src);
        }
    }
    if (background.isNull()) {
        result = work;
        return;
    }
    // With a background, the result takes the background's size, and the work image is drawn from
    // its top-left corner and clipped to that size.
    result = ToRgb32(background).copy();
    QPainter p(&result);
    p.drawImage(0, 0, work);
}

void RotateHalfTurn(QImage &picture)
{
    if (picture.isNull())
        return;
    // Mirroring in both directions is the same as a turn of 180°.
    picture = ToRgb32(picture).mirrored(true, true);
}

void RotateHalfTurnInto(const QImage &source, QImage &target)
{
    if (source.isNull())
        return;
    const QImage turned = ToRgb32(source).mirrored(true, true);
    // A null target simply takes the turned picture. Otherwise the picture is drawn at the
    // top-left of the existing target, which keeps its own size.
    if (target.isNull()) {
        target = turned;
        return;
    }
    if (target.format() != QImage::Format_RGB32)
        target = target.convertToFormat(QImage::Format_RGB32);
    QPainter p(&target);
    p.drawImage(0, 0, turned);
}

CardHitMask::CardHitMask(const QRect &rectangle, double angle)
{
    const int w = std::max(0, rectangle.width());
    const int h = std::max(0, rectangle.height());
    const QSize box = RotatedSize(w, h, angle);
    MaskWidth = box.width();
    MaskHeight = box.height();
    // An empty rectangle gives a mask of size zero, on which Contains is always false.
    if (w == 0 || h == 0 || MaskWidth <= 0 || MaskHeight <= 0) {
        MaskWidth = MaskHeight = 0;
        return;
    }
    QImage white(w, h, QImage::Format_RGB32);
    white.fill(Qt::white);
    QImage black(box, QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage turned;
    // A white rectangle is rotated onto black of the box's size, so that only the card's own area
    // comes out light.
    RotateByAngle(white, black, turned, angle);
    m_mask.assign(std::size_t(MaskWidth) * MaskHeight, 0);
    for (int y = 0; y < MaskHeight && y < turned.height(); ++y) {
        const uchar *line = turned.constScanLine(y);
        for (int x = 0; x < MaskWidth && x < turned.width(); ++x) {
            const uchar *px = line + 4 * x;
            // A pixel counts as inside when its three channels add up to more than 399, a little
            // over half of white's 765, so antialiased edge pixels count only when mostly covered.
            // The mask is stored column by column.
            m_mask[std::size_t(x) * MaskHeight + y] = (px[0] + px[1] + px[2]) > 399;
        }
    }
}

bool CardHitMask::Contains(int x, int y) const
{
    // The bounds are checked before Mask is called, so any point outside the box is a miss.
    return x >= 0 && x < MaskWidth && y >= 0 && y < MaskHeight && Mask(x, y);
}

} // namespace vtx
