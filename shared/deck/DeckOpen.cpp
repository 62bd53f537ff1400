// Opening a deck from a deck folder or a deck file, and the back pictures made from it.
#include "Deck.h"

#include "CardPicture.h"
#include "JpegCodec.h"
#include "Lanczos.h"
#include "PictureHelpers.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

const char *const kMsgNoDeck = "Ни одна колода не была найдена. Пожалуйста, проинсталлируйте "
                               "полную версию программы ещё раз.";
const char *const kMsgNewDeck = "Это новая колода, хорошенько перетасуйте её.";
const char *const kMsgMissingCards =
    "Часть карт не была найдена. Пожалуйста, подключите эту колоду ещё раз.";
const char *const kBackCaption = "Рубашка карты";
const char *const kBlankText = "Пустая карта. Может быть использована вместо сигнификатора.";

QScreen *PrimaryScreen()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::primaryScreen()
               : nullptr;
}

// Classic HLS on the 0..240 scale, integer arithmetic throughout.
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

int HueToRgb(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    if (hue < kHlsMax / 6)
        return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

// Lightness and hue of a colour; saturation is not needed by Lighten.
void RgbToHl(int r, int g, int b, int *hue, int *lightness)
{
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    *lightness = ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    if (cMax == cMin) {
        *hue = kUndefinedHue;
        return;
    }
    const int span = cMax - cMin;
    const int rd = ((cMax - r) * (kHlsMax / 6) + span / 2) / span;
    const int gd = ((cMax - g) * (kHlsMax / 6) + span / 2) / span;
    const int bd = ((cMax - b) * (kHlsMax / 6) + span / 2) / span;
    int h;
    if (r == cMax)
        h = bd - gd;
    else if (g == cMax)
        h = kHlsMax / 3 + rd - bd;
    else
        h = kHlsMax * 2 / 3 + gd - rd;
    if (h < 0)
        h += kHlsMax;
    if (h > kHlsMax)
        h -= kHlsMax;
    *hue = h;
}

void HlsToRgb(int hue, int lightness, int saturation, int *r, int *g, int *b)
{
    if (saturation == 0) {
        *r = *g = *b = lightness * kRgbMax / kHlsMax;
        return;
    }
    int magic2;
    if (lightness <= kHlsMax / 2)
        magic2 = (lightness * (kHlsMax + saturation) + kHlsMax / 2) / kHlsMax;
    else
        magic2 = lightness + saturation - (lightness * saturation + kHlsMax / 2) / kHlsMax;
    const int magic1 = 2 * lightness - magic2;
    *r = (HueToRgb(magic1, magic2, hue + kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
    *g = (HueToRgb(magic1, magic2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax;
    *b = (HueToRgb(magic1, magic2, hue - kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
}

} // namespace

// ---- Screen -------------------------------------------------------------------------------

int TDeck::ScreenHeight() const
{
    if (m_screenHeight > 0)
        return m_screenHeight;
    if (QScreen *screen = PrimaryScreen())
        return screen->geometry().height();
    return 1024;
}

QRect TDeck::WorkArea() const
{
    if (!m_workArea.isEmpty())
        return m_workArea;
    if (QScreen *screen = PrimaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 1280, ScreenHeight());
}

// ---- Pictures -----------------------------------------------------------------------------

int TDeck::PileBackHeightFor(int screenHeight)
{
    if (screenHeight < 768)
        return 128;
    if (screenHeight < 864)
        return 165;
    if (screenHeight < 1024)
        return 185;
    if (screenHeight < 1200)
        return 216;
    return 256;
}

QImage TDeck::MakePileBack(const QImage &picture, int screenHeight)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return QImage();
    const int height = PileBackHeightFor(screenHeight);
    const int width = std::max(1, int(qint64(picture.width()) * height / picture.height()));
    QImage back(width, height, QImage::Format_RGB32);
    back.fill(Qt::white);
    vtx::ShrinkPicture(picture, back);
    QPainter p(&back);
    p.setPen(QColor(0, 0, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width - 1, height - 1);
    if (width > 2 && height > 2) {
        p.setPen(QColor(192, 192, 192));
        p.drawRect(1, 1, width - 3, height - 3);
    }
    return back;
}

QImage TDeck::Lighten(const QImage &picture)
{
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            int hue = 0;
            int lightness = 0;
            RgbToHl(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), &hue, &lightness);
            int r = 0, g = 0, b = 0;
            HlsToRgb(hue, lightness + 70, 1, &r, &g, &b);
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return out;
}

QImage TDeck::PlaceholderPicture(const QString &caption)
{
    QImage picture(200, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(Qt::black);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    p.drawText(QRect(10, 10, 190, 20), flags, QStringLiteral("Карта не найдена"));
    p.drawText(QRect(10, 30, 190, 370), flags, caption);
    return picture;
}

void TDeck::DrawCardEdge(QImage &bitmap)
{
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return;
    const int w = bitmap.width();
    const int h = bitmap.height();
    // The flat sunken edge: the button shadow outside, the button face inside.
    QPainter p(&bitmap);
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(0, 0, w - 1, h - 1);
    if (w > 2 && h > 2) {
        p.setPen(QColor(240, 240, 240));
        p.drawRect(1, 1, w - 3, h - 3);
    }
}

void TDeck::ResizeTableBack(int width, int height)
{
    QImage table = vtx::ResampleLanczos3(m_fullBack, width, height);
    // Emboss: each channel against the next pixel to the right, taken before it changes;
    // the last pixel of a row has no neighbour and becomes mid grey.
    for (int y = 0; y < table.height(); ++y) {
        uchar *line = table.scanLine(y);
        const int w = table.width();
        for (int x = 0; x < w - 1; ++x)
            for (int c = 0; c < 3; ++c)
                line[4 * x + c] = uchar((line[4 * (x + 1) + c] + 255 - line[4 * x + c]) / 2);
        if (w > 0)
            line[4 * (w - 1)] = line[4 * (w - 1) + 1] = line[4 * (w - 1) + 2] = 127;
    }
    m_tableBack = table;
}
