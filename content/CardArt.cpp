/*
 * Paints every picture of a tarot deck with QPainter into opaque, fixed-size images: each card
 * face, the card back, the box front and back, blank cards and the table baize. It also writes a
 * Russian text description of each face. Each public function fills a new image with a base colour
 * and opens a painter on it. Card faces then get DrawFrame and either DrawMajor (numeral, sky
 * scene, DrawMotif, banner) or DrawPips/DrawCourt plus a title banner. DeckStyle supplies the
 * colours, names and the strengthIsEight flag; DrawMajor and DescribeCardFace both read that flag
 * to swap motifs 8 and 11, so the picture and its text agree. Symbol helpers draw around the
 * origin, and callers place them with translate inside save/restore.
 */
#include "CardArt.h"

#include "CardTexts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace vtxcontent {
namespace {

// Size of every card, box and blank picture; all layout numbers below are absolute pixels in this
// frame.
constexpr int W = kCardPictureWidth;
constexpr int H = kCardPictureHeight;
constexpr double kPi = std::numbers::pi;

// Dark ink shared by banner titles and motif strokes.
const QColor kInk(40, 32, 28);

// Indexed by the card number 0..21, not by the arcanum, so the numeral shows the card's place in
// this deck even when its motif is swapped.
const char *const kRoman[22] = {"0",    "I",    "II",    "III", "IV",  "V",    "VI",  "VII",
                                "VIII", "IX",   "X",     "XI",  "XII", "XIII", "XIV", "XV",
                                "XVI",  "XVII", "XVIII", "XIX", "XX",  "XXI"};

// Indexed by the rank 0..9 of a minor card; entry 0 is the ace's corner mark and entry 9 the
// ten's.
const char *const kRankMarks[10] = {"Т", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
// Indexed by court = rank - 10 (page, knight, queen, king), the same order as the emblem switch in
// DrawCourt and as kCourtMarks.
const char *const kCourtWords[4] = {"ПАЖ", "РЫЦАРЬ", "КОРОЛЕВА", "КОРОЛЬ"};
// Corner letters; the queen takes the playing-card "Д" so that she differs from the king.
const char *const kCourtMarks[4] = {"П", "Р", "Д", "К"};

QImage NewPicture(int width, int height, const QColor &fill)
{
    // RGB32 has no alpha channel, so every picture is opaque, and DrawTableBackground can write
    // qRgb values straight into its scan lines.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

QFont SerifFont(double pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("Times New Roman"));
    // The size is truncated to an int and held at 1 or more, because setPixelSize needs a positive
    // value.
    font.setPixelSize(std::max(1, static_cast<int>(pixelSize)));
    font.setBold(bold);
    return font;
}

// Draws text centred on (cx, baseline y's box), shrinking the font until it fits maxWidth.
void DrawCentredText(QPainter &p, const QString &text, const QRectF &box, double pixelSize,
                     bool bold, const QColor &color)
{
    QFont font = SerifFont(pixelSize, bold);
    // Shrinks in 2-pixel steps while the text is wider than the box and stops once the size
    // reaches 8 or below; e.g. from 46 the smallest size tried is 8, and text still too wide is
    // drawn at that size anyway.
    while (pixelSize > 8 && QFontMetricsF(font).horizontalAdvance(text) > box.width()) {
        pixelSize -= 2;
        font = SerifFont(pixelSize, bold);
    }
    p.setFont(font);
    p.setPen(color);
    // AlignCenter centres both ways, so the box's height, not a baseline, sets the vertical
    // position.
    p.drawText(box, Qt::AlignCenter, text);
}

void DrawFrame(QPainter &p, const DeckStyle &style)
{
    p.setBrush(Qt::NoBrush);
    // Thick outer border inset 14 px, then a thin darker line inset 34 px with smaller corner
    // radii.
    p.setPen(QPen(style.accent, 12));
    p.drawRoundedRect(QRectF(14, 14, W - 28, H - 28), 28, 28);
    p.setPen(QPen(style.accent.darker(130), 2));
    p.drawRoundedRect(QRectF(34, 34, W - 68, H - 68), 16, 16);
}

// ---- Suit symbols, centred on the origin, h high -------------------------------------------

void DrawWand(QPainter &p, double h, const QColor &c)
{
    // Each symbol helper scales to h around the origin; pen width grows with h but never drops
    // below 1.5 px, so small corner symbols keep an outline.
    const double w = h * 0.16;
    p.setPen(QPen(c.darker(160), std::max(1.5, h / 60)));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(-w / 2, -h * 0.42, w, h * 0.92), w / 2, w / 2);
    p.setBrush(c.lighter(130));
    p.drawEllipse(QPointF(0, -h * 0.44), w * 0.75, w * 0.75);
    // leaves sprouting from the staff
    p.setBrush(QColor(96, 160, 60));
    // Three leaves alternate sides: i = 0 and 2 go right (side 1), i = 1 goes left, at y = -0.25h,
    // -0.03h and 0.19h. Each is rotated about its own point inside save/restore, so the rotations
    // do not pile up.
    for (int i = 0; i < 3; ++i) {
        const double y = -h * 0.25 + i * h * 0.22;
        const double side = i % 2 == 0 ? 1 : -1;
        p.save();
        p.translate(side * w * 0.5, y);
        p.rotate(side * -35);
        p.drawEllipse(QPointF(side * h * 0.1, 0), h * 0.12, h * 0.05);
        p.restore();
    }
}

void DrawCup(QPainter &p, double h, const QColor &c)
{
    // One closed outline: the rim at -h/2, a cubic curve into the stem, then a wider foot at +h/2,
    // mirrored on both sides so a single fill covers the whole cup.
    const double w = h * 0.72;
    QPainterPath path;
    path.moveTo(-w / 2, -h / 2);
    path.lineTo(w / 2, -h / 2);
    path.cubicTo(w / 2, -h * 0.05, w * 0.2, h * 0.05, w * 0.08, h * 0.08);
    path.lineTo(w * 0.08, h * 0.36);
    path.lineTo(w * 0.32, h * 0.46);
    path.lineTo(w * 0.32, h / 2);
    path.lineTo(-w * 0.32, h / 2);
    path.lineTo(-w * 0.32, h * 0.46);
    path.lineTo(-w * 0.08, h * 0.36);
    path.lineTo(-w * 0.08, h * 0.08);
    path.cubicTo(-w * 0.2, h * 0.05, -w / 2, -h * 0.05, -w / 2, -h / 2);
    path.closeSubpath();
    p.setPen(QPen(c.darker(160), std::max(1.5, h / 60)));
    p.setBrush(c);
    p.drawPath(path);
    p.setBrush(c.lighter(150));
    // A flat lighter ellipse on the rim reads as the cup's opening.
    p.drawEllipse(QPointF(0, -h / 2), w / 2, h * 0.06);
}

void DrawSword(QPainter &p, double h, const QColor &c)
{
    // Blade from the tip at -h/2 down to the guard at 0.2h, 0.14h wide.
    const double bw = h * 0.14;
    QPainterPath blade;
    blade.moveTo(0, -h / 2);
    blade.lineTo(bw / 2, -h * 0.38);
    blade.lineTo(bw / 2, h * 0.2);
    blade.lineTo(-bw / 2, h * 0.2);
    blade.lineTo(-bw / 2, -h * 0.38);
    blade.closeSubpath();
    p.setPen(QPen(c.darker(170), std::max(1.5, h / 60)));
    p.setBrush(c.lighter(170));
    p.drawPath(blade);
    // guard, grip and pommel as one outline
    QPainterPath hilt;
    hilt.addRoundedRect(QRectF(-h * 0.2, h * 0.2, h * 0.4, h * 0.06), h * 0.02, h * 0.02);
    QPainterPath grip;
    grip.addRect(QRectF(-bw * 0.4, h * 0.25, bw * 0.8, h * 0.19));
    QPainterPath pommel;
    pommel.addEllipse(QPointF(0, h * 0.46), h * 0.05, h * 0.05);
    p.setBrush(c);
    // Uniting guard, grip and pommel into one path strokes only the outer outline, so no seams
    // show where they overlap.
    p.drawPath(hilt.united(grip).united(pommel));
}

QPolygonF StarPolygon(int points, double outer, double inner, double rotation = -kPi / 2)
{
    // Vertices alternate outer and inner radius, 2 * points in all, kPi / points apart. The
    // default rotation -pi/2 puts the first tip straight up because y grows downward; e.g. points
    // = 5 gives 10 vertices 36 degrees apart, and a rotation of kPi/2 points the first tip down.
    QPolygonF star;
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = rotation + i * kPi / points;
        star << QPointF(r * std::cos(a), r * std::sin(a));
    }
    return star;
}

void DrawCoin(QPainter &p, double h, const QColor &c)
{
    // Outer disc, a lighter inner disc at 80 % of the radius, then a darker five-point star.
    const double r = h * 0.42;
    p.setPen(QPen(c.darker(170), std::max(1.5, h / 50)));
    p.setBrush(c);
    p.drawEllipse(QPointF(0, 0), r, r);
    p.setBrush(c.lighter(135));
    p.drawEllipse(QPointF(0, 0), r * 0.8, r * 0.8);
    p.setBrush(c.darker(115));
    p.drawPolygon(StarPolygon(5, r * 0.7, r * 0.27));
}

void DrawSuitSymbol(QPainter &p, int suit, QPointF centre, double h, double angle = 0)
{
    // save/restore also restores the pen and brush the symbol helpers change, so callers keep
    // their own painter state and transform.
    p.save();
    p.translate(centre);
    p.rotate(angle);
    const QColor c = SuitColor(suit);
    switch (suit) {
    case 0:
        DrawWand(p, h, c);
        break;
    case 1:
        DrawCup(p, h, c);
        break;
    case 2:
        DrawSword(p, h, c);
        break;
    // Any suit other than 0, 1 or 2 draws a coin, matching SuitColor's default colour.
    default:
        DrawCoin(p, h, c);
        break;
    }
    p.restore();
}

// ---- Major arcana motifs ------------------------------------------------------------------

void DrawLemniscate(QPainter &p, double a, QPointF centre)
{
    // Samples the lemniscate x = a cos t / (1 + sin²t), y = a sin t cos t / (1 + sin²t) at 101
    // points, with x stretched by 1.4 to widen the loops. i = 100 gives t = 2π, the same point as
    // i = 0, so the path closes on itself.
    QPainterPath inf;
    for (int i = 0; i <= 100; ++i) {
        const double t = 2 * kPi * i / 100;
        const double d = 1 + std::sin(t) * std::sin(t);
        const QPointF pt =
            centre + QPointF(a * std::cos(t) / d * 1.4, a * std::sin(t) * std::cos(t) / d);
        // The conditional serves as a statement: the first sample starts the path and the rest
        // extend it.
        i == 0 ? inf.moveTo(pt) : inf.lineTo(pt);
    }
    // The brush is cleared so the figure eight stays an outline, whatever brush the caller left.
    p.setBrush(Qt::NoBrush);
    p.drawPath(inf);
}

// Motif of an arcanum in the generic numbering (8 Strength, 11 Justice), in a box centred on
// the origin of side s.
void DrawMotif(QPainter &p, int arcanum, double s, const QColor &ink)
{
    const QColor gold(214, 170, 60);
    // Cases that set their own pen leave it set after return; DrawMajor wraps this call in
    // save/restore, so the change goes no further.
    p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (arcanum) {
    case 0: { // the Fool: an open circle, the zero of all beginnings, with a small sun
        p.drawEllipse(QPointF(0, s * 0.05), s * 0.3, s * 0.3);
        p.setBrush(gold);
        p.drawEllipse(QPointF(s * 0.28, -s * 0.3), s * 0.08, s * 0.08);
        p.drawLine(QPointF(-s * 0.45, s * 0.4), QPointF(s * 0.1, s * 0.4));
        break;
    }
    case 8: { // Strength: the lemniscate above a lion's mane
        DrawLemniscate(p, s * 0.22, QPointF(0, -s * 0.28));
        p.setBrush(gold);
        // A 12-point star moved down 0.15s forms the mane, and a lighter disc drawn over it forms
        // the face.
        p.drawPolygon(StarPolygon(12, s * 0.28, s * 0.2).translated(0, s * 0.15));
        p.setBrush(gold.lighter(130));
        p.drawEllipse(QPointF(0, s * 0.15), s * 0.15, s * 0.15);
        break;
    }
    case 1: { // the Magician: the lemniscate over a raised wand
        DrawLemniscate(p, s * 0.2, QPointF(0, -s * 0.36));
        p.drawLine(QPointF(0, -s * 0.2), QPointF(0, s * 0.4));
        p.setBrush(gold);
        p.drawEllipse(QPointF(0, -s * 0.2), s * 0.05, s * 0.05);
        p.drawLine(QPointF(-s * 0.34, s * 0.2), QPointF(s * 0.34, s * 0.2));
        break;
    }
    case 2: { // the High Priestess: two pillars and the crescent
        p.setBrush(QColor(40, 40, 50));
        p.drawRect(QRectF(-s * 0.36, -s * 0.3, s * 0.12, s * 0.7));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.24, -s * 0.3, s * 0.12, s * 0.7));
        QPainterPath moon;
        moon.addEllipse(QPointF(0, 0), s * 0.16, s * 0.16);
        QPainterPath cut;
        cut.addEllipse(QPointF(s * 0.08, 0), s * 0.14, s * 0.14);
        p.setBrush(QColor(230, 225, 190));
        // Subtracting an offset circle leaves a crescent; case 18 uses the same method with a
        // larger cut.
        p.drawPath(moon.subtracted(cut));
        break;
    }
    case 3: { // the Empress: the sign of Venus
        p.setPen(QPen(ink, 10, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QPointF(0, -s * 0.12), s * 0.2, s * 0.2);
        p.drawLine(QPointF(0, s * 0.08), QPointF(0, s * 0.42));
        p.drawLine(QPointF(-s * 0.14, s * 0.26), QPointF(s * 0.14, s * 0.26));
        break;
    }
    case 4: { // the Emperor: the orb
        p.setBrush(gold);
        p.drawEllipse(QPointF(0, s * 0.08), s * 0.28, s * 0.28);
        p.drawLine(QPointF(-s * 0.28, s * 0.08), QPointF(s * 0.28, s * 0.08));
        p.drawLine(QPointF(0, -s * 0.2), QPointF(0, -s * 0.44));
        p.drawLine(QPointF(-s * 0.1, -s * 0.34), QPointF(s * 0.1, -s * 0.34));
        break;
    }
    case 5: { // the Hierophant: the triple cross
        p.setPen(QPen(ink, 9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -s * 0.42), QPointF(0, s * 0.42));
        for (int i = 0; i < 3; ++i) {
            // The three bars widen downward: half-widths 0.10s, 0.16s and 0.22s at y = -0.30s,
            // -0.16s and -0.02s.
            const double half = s * (0.1 + 0.06 * i);
            const double y = -s * 0.3 + i * s * 0.14;
            p.drawLine(QPointF(-half, y), QPointF(half, y));
        }
        break;
    }
    case 6: { // the Lovers: two hearts
        for (double side : {-1.0, 1.0}) {
            QPainterPath heart;
            const double x = side * s * 0.14;
            heart.moveTo(x, s * 0.22);
            // Each heart is two cubic curves from its bottom point up to the top notch and back.
            // The left heart is the darker red.
            heart.cubicTo(x - s * 0.3, s * 0.0, x - s * 0.16, -s * 0.26, x, -s * 0.1);
            heart.cubicTo(x + s * 0.16, -s * 0.26, x + s * 0.3, s * 0.0, x, s * 0.22);
            p.setBrush(side < 0 ? QColor(200, 50, 60) : QColor(230, 120, 130));
            p.drawPath(heart);
        }
        break;
    }
    case 7: { // the Chariot: a canopy over two wheels
        p.setBrush(QColor(120, 120, 140));
        p.drawRect(QRectF(-s * 0.3, -s * 0.1, s * 0.6, s * 0.3));
        p.setBrush(gold);
        p.drawPolygon(StarPolygon(6, s * 0.1, s * 0.05).translated(0, -s * 0.3));
        p.drawLine(QPointF(-s * 0.3, -s * 0.1), QPointF(-s * 0.3, -s * 0.4));
        p.drawLine(QPointF(s * 0.3, -s * 0.1), QPointF(s * 0.3, -s * 0.4));
        p.drawLine(QPointF(-s * 0.36, -s * 0.4), QPointF(s * 0.36, -s * 0.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(-s * 0.22, s * 0.28), s * 0.1, s * 0.1);
        p.drawEllipse(QPointF(s * 0.22, s * 0.28), s * 0.1, s * 0.1);
        break;
    }
    case 9: { // the Hermit: the lantern with its star
        p.drawLine(QPointF(0, -s * 0.42), QPointF(0, -s * 0.28));
        p.setBrush(QColor(250, 230, 160));
        p.drawRoundedRect(QRectF(-s * 0.16, -s * 0.28, s * 0.32, s * 0.42), s * 0.04, s * 0.04);
        p.setBrush(gold);
        p.drawPolygon(StarPolygon(6, s * 0.11, s * 0.06).translated(0, -s * 0.07));
        p.drawLine(QPointF(s * 0.34, -s * 0.3), QPointF(s * 0.34, s * 0.42));
        break;
    }
    case 12: { // the Hanged Man: the reversed triangle under a cross-beam
        p.drawLine(QPointF(-s * 0.36, -s * 0.38), QPointF(s * 0.36, -s * 0.38));
        p.drawLine(QPointF(0, -s * 0.38), QPointF(0, -s * 0.2));
        p.setBrush(QColor(120, 160, 200));
        p.drawPolygon(QPolygonF(
            {QPointF(-s * 0.22, -s * 0.2), QPointF(s * 0.22, -s * 0.2), QPointF(0, s * 0.18)}));
        p.setBrush(gold);
        p.drawEllipse(QPointF(0, s * 0.3), s * 0.1, s * 0.1);
        break;
    }
    case 14: { // Temperance: water poured from cup to cup
        p.setBrush(gold);
        p.drawRect(QRectF(-s * 0.34, -s * 0.34, s * 0.18, s * 0.22));
        p.drawRect(QRectF(s * 0.16, s * 0.12, s * 0.18, s * 0.22));
        QPainterPath stream;
        stream.moveTo(-s * 0.16, -s * 0.3);
        stream.cubicTo(s * 0.1, -s * 0.3, s * 0.24, -s * 0.1, s * 0.25, s * 0.12);
        p.setPen(QPen(QColor(60, 120, 200), 10, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(stream);
        break;
    }
    case 15: { // the Devil: the reversed pentagram
        p.drawEllipse(QPointF(0, 0), s * 0.36, s * 0.36);
        p.setBrush(QColor(150, 30, 30));
        // A rotation of kPi/2 points the first tip down, which gives the reversed pentagram.
        p.drawPolygon(StarPolygon(5, s * 0.32, s * 0.12, kPi / 2));
        break;
    }
    case 20: { // Judgement: the trumpet with its banner
        p.setBrush(gold);
        QPolygonF horn;
        horn << QPointF(-s * 0.36, -s * 0.3) << QPointF(s * 0.2, s * 0.02)
             << QPointF(s * 0.36, -s * 0.1) << QPointF(s * 0.3, s * 0.18)
             << QPointF(-s * 0.38, -s * 0.26);
        p.drawPolygon(horn);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(-s * 0.16, -s * 0.1, s * 0.26, s * 0.26));
        p.setPen(QPen(QColor(200, 30, 30), 8));
        p.drawLine(QPointF(-s * 0.03, -s * 0.06), QPointF(-s * 0.03, s * 0.12));
        p.drawLine(QPointF(-s * 0.12, s * 0.03), QPointF(s * 0.06, s * 0.03));
        break;
    }
    case 10: { // the Wheel
        p.drawEllipse(QPointF(0, 0), s * 0.38, s * 0.38);
        p.drawEllipse(QPointF(0, 0), s * 0.1, s * 0.1);
        for (int i = 0; i < 8; ++i) {
            // Eight spokes, kPi/4 apart, run from the hub at radius 0.1s to the rim at 0.38s.
            const double a = i * kPi / 4;
            p.drawLine(QPointF(s * 0.1 * std::cos(a), s * 0.1 * std::sin(a)),
                       QPointF(s * 0.38 * std::cos(a), s * 0.38 * std::sin(a)));
        }
        break;
    }
    case 11: { // Justice: the scales under an upright sword
        p.drawLine(QPointF(0, -s * 0.42), QPointF(0, s * 0.38));
        p.drawLine(QPointF(-s * 0.36, -s * 0.22), QPointF(s * 0.36, -s * 0.22));
        for (double side : {-1.0, 1.0}) {
            const double x = side * s * 0.36;
            p.drawLine(QPointF(x, -s * 0.22), QPointF(x - s * 0.12, s * 0.08));
            p.drawLine(QPointF(x, -s * 0.22), QPointF(x + s * 0.12, s * 0.08));
            // Chord angles are in 1/16 degree: start 180° and span 180° counter-clockwise give the
            // lower half of the box, the hanging pan.
            p.drawChord(QRectF(x - s * 0.14, -s * 0.02, s * 0.28, s * 0.2), 180 * 16, 180 * 16);
        }
        p.drawLine(QPointF(-s * 0.18, s * 0.38), QPointF(s * 0.18, s * 0.38));
        break;
    }
    case 13: { // Death: a setting disc and the white rose
        p.setBrush(ink);
        // Start 0 and span 180° give the upper half, a disc half sunk below a horizon.
        p.drawChord(QRectF(-s * 0.4, -s * 0.1, s * 0.8, s * 0.8), 0, 180 * 16);
        p.setBrush(Qt::white);
        p.drawPolygon(StarPolygon(5, s * 0.18, s * 0.1).translated(0, -s * 0.22));
        break;
    }
    case 16: { // the Tower struck by lightning
        p.setBrush(QColor(150, 140, 130));
        p.drawRect(QRectF(-s * 0.14, -s * 0.2, s * 0.28, s * 0.6));
        p.setBrush(gold);
        QPolygonF bolt;
        bolt << QPointF(s * 0.42, -s * 0.48) << QPointF(s * 0.1, -s * 0.22)
             << QPointF(s * 0.22, -s * 0.2) << QPointF(-s * 0.05, s * 0.05)
             << QPointF(s * 0.12, -s * 0.28) << QPointF(0, -s * 0.3);
        p.drawPolygon(bolt);
        break;
    }
    case 17: { // the Star with seven small ones
        p.setBrush(gold);
        p.drawPolygon(StarPolygon(8, s * 0.3, s * 0.12));
        for (int i = 0; i < 7; ++i) {
            // Small stars 2π/7 apart on a 0.42s radius, shifted by half a step, so none sits
            // straight above the large star.
            const double a = -kPi / 2 + (i + 0.5) * 2 * kPi / 7;
            p.drawPolygon(StarPolygon(8, s * 0.07, s * 0.03)
                              .translated(s * 0.42 * std::cos(a), s * 0.42 * std::sin(a)));
        }
        break;
    }
    case 18: { // the Moon
        QPainterPath moon;
        moon.addEllipse(QPointF(0, 0), s * 0.32, s * 0.32);
        QPainterPath cut;
        cut.addEllipse(QPointF(s * 0.16, -s * 0.06), s * 0.28, s * 0.28);
        p.setBrush(QColor(230, 225, 190));
        p.drawPath(moon.subtracted(cut));
        break;
    }
    case 19: { // the Sun
        p.setBrush(gold);
        p.drawPolygon(StarPolygon(16, s * 0.42, s * 0.28));
        p.setBrush(gold.lighter(125));
        p.drawEllipse(QPointF(0, 0), s * 0.24, s * 0.24);
        break;
    }
    case 21: { // the World: the wreath
        // The wreath is only a thick green ellipse outline; the brush is still NoBrush from the
        // top of this function.
        p.setPen(QPen(QColor(60, 120, 60), 14));
        p.drawEllipse(QPointF(0, 0), s * 0.26, s * 0.4);
        p.setPen(QPen(QColor(180, 40, 40), 6));
        p.drawLine(QPointF(-s * 0.06, -s * 0.4), QPointF(s * 0.06, -s * 0.4));
        p.drawLine(QPointF(-s * 0.06, s * 0.4), QPointF(s * 0.06, s * 0.4));
        break;
    }
    default: { // a star of its own: points and turn depend on the arcanum
        // Each value 0..21 has its own case above, so this branch runs only for other values; e.g.
        // 23 gives 5 + 3 = 8 points, turned 2.3 rad from straight up.
        const int points = 5 + arcanum % 5;
        p.drawEllipse(QPointF(0, 0), s * 0.4, s * 0.4);
        p.setBrush(gold);
        p.drawPolygon(StarPolygon(points, s * 0.34, s * 0.16, -kPi / 2 + arcanum * 0.1));
        p.setBrush(gold.lighter(130));
        p.drawEllipse(QPointF(0, 0), s * 0.08, s * 0.08);
        break;
    }
    }
}

void DrawTitleBanner(QPainter &p, const DeckStyle &style, const QString &title)
{
    // The banner spans y 862..942, below the major-card scene that ends at 840. The title is
    // padded 14 px on each side and starts at 46 px, shrinking to fit.
    const QRectF banner(60, 862, W - 120, 80);
    p.setPen(QPen(style.accent.darker(120), 3));
    p.setBrush(style.paper.darker(106));
    p.drawRoundedRect(banner, 14, 14);
    DrawCentredText(p, title, banner.adjusted(14, 0, -14, 0), 46, true, kInk);
}

void DrawMajor(QPainter &p, int card, const DeckStyle &style)
{
    // The motif follows the arcanum the card is, not its place in this deck's numbering.
    int arcanum = card;
    // In a deck with Justice as 8 and Strength as 11, card 8 gets motif 11 and card 11 gets motif
    // 8; DescribeCardFace repeats the same swap.
    if (!style.strengthIsEight && (card == 8 || card == 11))
        arcanum = card == 8 ? 11 : 8;
    DrawCentredText(p, QString::fromLatin1(kRoman[card]), QRectF(60, 52, W - 120, 100), 84, true,
                    style.accent.darker(130));

    const QRectF scene(70, 160, W - 140, 680);
    QLinearGradient sky(scene.topLeft(), scene.bottomLeft());
    // The scene hue comes from the arcanum by integer arithmetic; e.g. arcanum 10 gives 3600 / 22
    // = 163, + 200 = 363, mod 360 = 3. Saturation 70 and value 235 keep it pale.
    const QColor hue = QColor::fromHsv((arcanum * 360 / 22 + 200) % 360, 70, 235);
    sky.setColorAt(0, hue.lighter(115));
    sky.setColorAt(0.7, hue);
    sky.setColorAt(1, hue.darker(125));
    p.setPen(QPen(style.accent.darker(130), 3));
    p.setBrush(sky);
    p.drawRoundedRect(scene, 10, 10);
    // the ground under the motif
    p.setBrush(hue.darker(150));
    p.setPen(Qt::NoPen);
    QPainterPath ground;
    // The hill's top curves from 150 px above the scene's bottom on the left to 160 px above it on
    // the right and is filled down to 8 px above the bottom. It is inset 2 px so it stays inside
    // the scene border.
    ground.moveTo(scene.left() + 2, scene.bottom() - 150);
    ground.cubicTo(scene.left() + 150, scene.bottom() - 200, scene.right() - 150,
                   scene.bottom() - 110, scene.right() - 2, scene.bottom() - 160);
    ground.lineTo(scene.right() - 2, scene.bottom() - 8);
    ground.lineTo(scene.left() + 2, scene.bottom() - 8);
    ground.closeSubpath();
    p.drawPath(ground);

    p.save();
    // The motif is centred across the scene, 290 px below its top, in a 440 px box.
    p.translate(scene.center().x(), scene.top() + 290);
    DrawMotif(p, arcanum, 440, kInk);
    p.restore();

    QString title = CardTitle(card, style.strengthIsEight);
    // Drops everything up to and including the first space of CardTitle; if there is no space,
    // indexOf gives -1 and mid(0) keeps the whole title.
    title = title.mid(title.indexOf(' ') + 1);
    if (card == 0)
        title = title.mid(title.indexOf(' ') + 1); // "0 (XXII) Шут" -> "Шут"
    DrawTitleBanner(p, style, title);
}

void DrawCornerMarks(QPainter &p, const QString &mark, int suit)
{
    // both upper corners: the lower ones would sit under the title banner
    for (int corner = 0; corner < 2; ++corner) {
        p.save();
        // The second pass shifts by W - 158, so the mark's centre x of 79 moves to W - 79, the
        // mirror of the left corner.
        if (corner == 1)
            p.translate(W - 158, 0);
        DrawCentredText(p, mark, QRectF(44, 44, 70, 56), 50, true, SuitColor(suit).darker(130));
        DrawSuitSymbol(p, suit, QPointF(79, 132), 52);
        p.restore();
    }
}

// Pip positions of ranks 2..10 in a unit box: x 0/0.5/1, y top 0 .. bottom 1.
std::vector<QPointF> PipLayout(int count)
{
    // Columns of the unit box; DrawPips scales these points into its pip area.
    const double L = 0, C = 0.5, R = 1;
    std::vector<QPointF> pts;
    // Adds a left pip and a right pip at the same height.
    auto pair = [&](double y) {
        pts.emplace_back(L, y);
        pts.emplace_back(R, y);
    };
    switch (count) {
    case 2:
        pts = {{C, 0}, {C, 1}};
        break;
    case 3:
        pts = {{C, 0}, {C, 0.5}, {C, 1}};
        break;
    case 4:
        pair(0), pair(1);
        break;
    case 5:
        pair(0), pair(1), pts.emplace_back(C, 0.5);
        break;
    case 6:
        pair(0), pair(0.5), pair(1);
        break;
    case 7:
        pair(0), pair(0.5), pair(1), pts.emplace_back(C, 0.25);
        break;
    case 8:
        pair(0), pair(0.5), pair(1), pts.emplace_back(C, 0.25), pts.emplace_back(C, 0.75);
        break;
    case 9:
        pair(0), pair(1.0 / 3), pair(2.0 / 3), pair(1), pts.emplace_back(C, 0.5);
        break;
    // Covers 10 pips and any other count: pairs at 0, 1/3, 2/3 and 1, plus centre pips at 1/6 and
    // 5/6.
    default:
        pair(0), pair(1.0 / 3), pair(2.0 / 3), pair(1), pts.emplace_back(C, 1.0 / 6),
            pts.emplace_back(C, 5.0 / 6);
        break;
    }
    return pts;
}

void DrawPips(QPainter &p, int suit, int rank)
{
    // An ace (rank 0) takes the first entry of kRankMarks.
    DrawCornerMarks(p, QString::fromUtf8(kRankMarks[rank]), suit);
    if (rank == 0) {
        // the ace: one large symbol in a ring
        p.setPen(QPen(SuitColor(suit).lighter(140), 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(W / 2.0, 470), 230, 230);
        DrawSuitSymbol(p, suit, QPointF(W / 2.0, 470), 360);
        return;
    }
    const QRectF area(170, 230, W - 340, 500);
    // The nine and ten (ranks 8 and 9) use smaller symbols, so rows a third apart do not crowd.
    const double size = rank >= 8 ? 105 : 125;
    // The pip count is rank + 1: rank 1 gives 2 pips and rank 9 gives 10. Unit y maps onto the 500
    // px area from y 230, so y = 1/3 lands near 397; pips at exactly 0.5 stay upright.
    for (const QPointF &u : PipLayout(rank + 1)) {
        const QPointF at(area.left() + u.x() * area.width(), area.top() + u.y() * area.height());
        // as on playing cards, the lower half is drawn upside down
        DrawSuitSymbol(p, suit, at, size, u.y() > 0.5 ? 180 : 0);
    }
}

void DrawCrown(QPainter &p, QPointF at, double w, int prongs, const QColor &c)
{
    QPolygonF crown;
    // Starts at the bottom-left corner, then adds 2 * prongs + 1 points across the top,
    // alternating a tip at -0.3w (even i) and a notch at 0 (odd i), and ends at the bottom-right
    // corner; e.g. prongs 3 gives 7 top points with tips at i = 0, 2, 4 and 6.
    crown << QPointF(-w / 2, w * 0.3);
    for (int i = 0; i <= prongs * 2; ++i) {
        const double x = -w / 2 + i * w / (prongs * 2);
        crown << QPointF(x, i % 2 == 0 ? -w * 0.3 : 0);
    }
    crown << QPointF(w / 2, w * 0.3);
    p.save();
    p.translate(at);
    p.setPen(QPen(c.darker(170), 3));
    p.setBrush(c);
    p.drawPolygon(crown);
    p.setBrush(c.lighter(150));
    // One jewel per tip: x = -w/2 + i * w / prongs lands on the same x as the even-index tips
    // above.
    for (int i = 0; i <= prongs; ++i)
        p.drawEllipse(QPointF(-w / 2 + i * w / prongs, -w * 0.3), w * 0.045, w * 0.045);
    p.restore();
}

void DrawCourt(QPainter &p, int suit, int rank, const DeckStyle &style)
{
    const QColor c = SuitColor(suit);
    // Minor ranks 10..13 map to court 0..3, which indexes kCourtWords, the emblem switch and
    // kCourtMarks.
    const int court = rank - 10; // 0 page, 1 knight, 2 queen, 3 king
    DrawCentredText(p, QString::fromUtf8(kCourtWords[court]), QRectF(120, 56, W - 240, 80), 60,
                    true, c.darker(140));
    // a shield-like field behind the emblem
    const QRectF field(110, 160, W - 220, 660);
    QPainterPath shield;
    shield.moveTo(field.topLeft());
    shield.lineTo(field.topRight());
    // The sides run straight down to 60 % of the field height (y 556 for the 660 px field at 160),
    // then two quadratic curves meet at the bottom centre.
    shield.lineTo(field.right(), field.top() + field.height() * 0.6);
    shield.quadTo(field.right(), field.bottom() - 40, field.center().x(), field.bottom());
    shield.quadTo(field.left(), field.bottom() - 40, field.left(),
                  field.top() + field.height() * 0.6);
    shield.closeSubpath();
    QLinearGradient g(field.topLeft(), field.bottomRight());
    g.setColorAt(0, c.lighter(185));
    g.setColorAt(1, c.lighter(140));
    p.setPen(QPen(style.accent.darker(120), 4));
    p.setBrush(g);
    p.drawPath(shield);

    const QColor gold(214, 170, 60);
    switch (court) {
    case 0: // page: a banner on a pole
        p.setPen(QPen(kInk, 5));
        p.drawLine(QPointF(W / 2.0 - 90, 200), QPointF(W / 2.0 - 90, 330));
        p.setBrush(gold);
        p.drawPolygon(QPolygonF(
            {QPointF(W / 2.0 - 88, 205), QPointF(W / 2.0 + 80, 230), QPointF(W / 2.0 - 88, 270)}));
        break;
    case 1: { // knight: a helmet with a plume
        p.setPen(QPen(kInk, 4));
        p.setBrush(QColor(170, 170, 180));
        p.drawChord(QRectF(W / 2.0 - 70, 200, 140, 150), 0, 180 * 16);
        p.drawRect(QRectF(W / 2.0 - 70, 274, 140, 40));
        p.setBrush(c);
        p.drawEllipse(QPointF(W / 2.0 + 20, 195), 50, 18);
        break;
    }
    case 2:
        DrawCrown(p, QPointF(W / 2.0, 260), 150, 3, gold);
        break;
    // Court 3 and any other value get the larger 190 px crown with five prongs; the queen's crown
    // is 150 px with three.
    default:
        DrawCrown(p, QPointF(W / 2.0, 260), 190, 5, gold);
        break;
    }
    DrawSuitSymbol(p, suit, QPointF(W / 2.0, 560), 330);
    // The corner marks are drawn last, so they sit on top of the shield's edge.
    DrawCornerMarks(p, QString::fromUtf8(kCourtMarks[court]), suit);
}

} // namespace

QColor SuitColor(int suit)
{
    // Any suit other than 0..2 falls to the coin colour, matching DrawSuitSymbol's default.
    switch (suit) {
    case 0:
        return QColor(196, 82, 30); // wands: fire
    case 1:
        return QColor(30, 92, 168); // cups: water
    case 2:
        return QColor(92, 76, 160); // swords: air
    default:
        return QColor(200, 150, 30); // coins: earth and gold
    }
}

QImage DrawCardFace(int card, const DeckStyle &style)
{
    QImage image = NewPicture(W, H, style.paper);
    // An out-of-range card still yields a plain paper-coloured image of the usual size rather than
    // a null image.
    if (card < 0 || card >= kCardCount)
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawFrame(p, style);
    if (card < 22) {
        DrawMajor(p, card, style);
    } else {
        // Minor cards follow the 22 majors in blocks of 14 per suit; e.g. card 50 gives suit 2,
        // rank 0 (an ace), and card 35 gives suit 0, rank 13 (court 3, the king).
        const int suit = (card - 22) / 14;
        const int rank = (card - 22) % 14;
        if (rank < 10)
            DrawPips(p, suit, rank);
        else
            DrawCourt(p, suit, rank, style);
        // Minor cards get the full CardTitle in the banner; major cards draw a shortened title
        // inside DrawMajor.
        DrawTitleBanner(p, style, CardTitle(card, style.strengthIsEight));
    }
    return image;
}

QString DescribeCardFace(int card, const DeckStyle &style)
{
    // Indexed by the arcanum after the 8/11 swap, following the same numbering as DrawMotif's
    // cases, so the text matches the picture.
    static const char *const motifs[22] = {
        "пустой круг — ноль всех начал — и маленькое солнце над линией горизонта",
        "знак бесконечности над поднятым жезлом",
        "две колонны, черная и белая, и серп луны между ними",
        "знак Венеры",
        "держава с крестом",
        "тройной крест",
        "два сердца рядом",
        "колесница под звездным балдахином",
        "знак бесконечности над львиной гривой",
        "фонарь со звездой и посох",
        "колесо с восемью спицами",
        "весы под поднятым мечом",
        "перевернутый треугольник, подвешенный к перекладине",
        "заходящий черный диск и белая роза над ним",
        "вода, льющаяся из кубка в кубок",
        "перевернутая пентаграмма в круге",
        "башня, в которую бьет молния",
        "большая восьмиконечная звезда среди семи малых",
        "серп луны",
        "сияющее солнце",
        "труба со знаменем, на котором алый крест",
        "лавровый венок, перевязанный алыми лентами",
    };
    static const char *const suitsGenitive[4] = {"жезлов", "кубков", "мечей", "денариев"};
    static const char *const suitSingular[4] = {"жезл", "кубок", "меч", "денарий"};
    static const char *const colours[4] = {"огненно-рыжим", "синим", "сиреневым", "золотым"};
    static const char *const courtEmblems[4] = {"флажок на древке", "рыцарский шлем с плюмажем",
                                                "корона с тремя зубцами", "корона с пятью зубцами"};
    // Same range check as DrawCardFace; an invalid card gives an empty string.
    if (card < 0 || card >= kCardCount)
        return {};
    QString title = CardTitle(card, style.strengthIsEight);
    if (card < 22) {
        int arcanum = card;
        if (!style.strengthIsEight && (card == 8 || card == 11))
            arcanum = card == 8 ? 11 : 8;
        // Takes only the text after the last space of the title, whereas DrawMajor strips leading
        // words up to the first space.
        const QString name = title.mid(title.lastIndexOf(' ') + 1);
        // Lines are separated by \r\n; %1 is the numeral by card number and %2 the motif by
        // arcanum.
        return QStringLiteral("Вверху карты стоит римская цифра %1. На цветном поле над холмами "
                              "изображен символ аркана: %2.\r\nВнизу, на светлой табличке, "
                              "написано название: «%3».")
            .arg(QString::fromLatin1(kRoman[card]), QString::fromUtf8(motifs[arcanum]), name);
    }
    const int suit = (card - 22) / 14;
    const int rank = (card - 22) % 14;
    const QString colour = QString::fromUtf8(colours[suit]);
    if (rank == 0)
        return QStringLiteral("В центре карты, в тонком кольце, крупно нарисован один %1, "
                              "выделенный %2 цветом.\r\nВнизу табличка с названием: «%3».")
            .arg(QString::fromUtf8(suitSingular[suit]), colour, title);
    if (rank < 10) {
        // Indexed by the count 2..10; the first two entries are never used, because aces return
        // above and counts here start at 2.
        static const char *const numbers[11] = {
            "", "", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять", "десять"};
        static const char *const fewGenitive[4] = {"жезла", "кубка", "меча", "денария"};
        const int count = rank + 1;
        // In Russian, counts 2 to 4 take the genitive singular (fewGenitive) and 5 and up the
        // genitive plural; e.g. rank 2 gives a count of 3 with the singular form, and rank 5 a
        // count of 6 with the plural.
        const QString things =
            QString::fromUtf8(count <= 4 ? fewGenitive[suit] : suitsGenitive[suit]);
        return QStringLiteral("На светлом поле ровными рядами, как на игральной карте, "
                              "расположены %1 %2; нижние знаки перевернуты.\r\nВ верхних "
                              "углах стоит цифра %3, внизу табличка с названием: «%4».")
            .arg(QString::fromUtf8(numbers[count]), things)
            .arg(count)
            .arg(title);
    }
    // Court cards, ranks 10..13; courtEmblems is indexed by rank - 10 in the same order as
    // DrawCourt's emblem switch.
    return QStringLiteral("Вверху крупными буквами написан титул карты. На щите, окрашенном %1 "
                          "цветом, изображены %2 и под ним большой %3.\r\nВнизу табличка с "
                          "названием: «%4».")
        .arg(colour, QString::fromUtf8(courtEmblems[rank - 10]),
             QString::fromUtf8(suitSingular[suit]), title);
}

QImage DrawCardBack(const DeckStyle &style)
{
    QImage image = NewPicture(W, H, style.paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF field(30, 30, W - 60, H - 60);
    p.setPen(Qt::NoPen);
    p.setBrush(style.accent);
    p.drawRoundedRect(field, 20, 20);
    // a lattice of diamonds, symmetric so that a reversed card cannot be told by its back
    p.setClipRect(field.adjusted(16, 16, -16, -16));
    p.setPen(QPen(style.accent.lighter(150), 3));
    // every line passes the centre at a whole number of steps, so the turned back matches
    const double step = 60;
    // Line k crosses the card's centre offset by k steps; a half turn maps offset k to -k, and
    // since k runs symmetrically from -30 to 30, the whole set maps onto itself. Each line runs
    // from y = -H to 2H, past every edge, and the clip trims it.
    for (int k = -30; k <= 30; ++k) {
        const double d = (W - H) / 2.0 + k * step; // x - y = d
        const double e = (W + H) / 2.0 + k * step; // x + y = e
        p.drawLine(QPointF(d - H, -H), QPointF(d + 2 * H, 2 * H));
        p.drawLine(QPointF(e + H, -H), QPointF(e - 2 * H, 2 * H));
    }
    // Clipping is turned off so the border and medallion can reach past the lattice area.
    p.setClipping(false);
    p.setPen(QPen(style.paper, 6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(field.adjusted(16, 16, -16, -16), 12, 12);
    p.setBrush(style.accent.darker(130));
    p.drawEllipse(QPointF(W / 2.0, H / 2.0), 170, 170);
    p.setBrush(style.paper);
    p.setPen(QPen(style.accent.darker(160), 3));
    // An 8-point star looks the same after a half turn, so the central medallion keeps the back
    // symmetric.
    p.drawPolygon(StarPolygon(8, 150, 62).translated(W / 2.0, H / 2.0));
    p.setBrush(style.accent);
    p.drawEllipse(QPointF(W / 2.0, H / 2.0), 40, 40);
    return image;
}

QImage DrawBoxFront(const DeckStyle &style)
{
    QImage image = NewPicture(W, H, style.accent.darker(140));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(style.paper, 8));
    p.setBrush(style.accent);
    p.drawRoundedRect(QRectF(24, 24, W - 48, H - 48), 24, 24);
    DrawCentredText(p, QStringLiteral("ТАРО"), QRectF(50, 70, W - 100, 140), 120, true,
                    style.paper);
    // the four suits around a star
    const QPointF centre(W / 2.0, 500);
    p.setPen(Qt::NoPen);
    p.setBrush(style.paper);
    p.drawEllipse(centre, 200, 200);
    p.setBrush(style.accent.darker(120));
    p.drawPolygon(StarPolygon(8, 90, 38).translated(centre));
    for (int suit = 0; suit < 4; ++suit) {
        // Angles -90°, 0°, 90° and 180° put suit 0 above the star, 1 to the right, 2 below and 3
        // to the left, 135 px out, inside the 200 px paper disc.
        const double a = -kPi / 2 + suit * kPi / 2;
        DrawSuitSymbol(p, suit, centre + QPointF(135 * std::cos(a), 135 * std::sin(a)), 90);
    }
    DrawCentredText(p, style.deckName, QRectF(50, 760, W - 100, 90), 54, true, style.paper);
    DrawCentredText(p, QStringLiteral("78 карт"), QRectF(50, 850, W - 100, 60), 40, false,
                    style.paper.darker(110));
    return image;
}

QImage DrawBoxBack(const DeckStyle &style)
{
    QImage image = NewPicture(W, H, style.paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawFrame(p, style);
    DrawCentredText(p, style.deckName, QRectF(60, 70, W - 120, 80), 48, true, style.accent);
    DrawCentredText(p, QStringLiteral("22 старших и 56 младших арканов"),
                    QRectF(60, 160, W - 120, 60), 36, false, kInk);
    for (int suit = 0; suit < 4; ++suit) {
        // Rows 140 px apart at y 300, 440, 580 and 720. The suit names use drawText directly, so
        // unlike DrawCentredText they are not shrunk to fit their 300 px box.
        const double y = 300 + suit * 140;
        DrawSuitSymbol(p, suit, QPointF(170, y), 110);
        p.setFont(SerifFont(48, true));
        p.setPen(SuitColor(suit).darker(130));
        p.drawText(QRectF(250, y - 40, 300, 80), Qt::AlignVCenter | Qt::AlignLeft,
                   style.suitNames[suit]);
    }
    DrawCentredText(p, QStringLiteral("Vaticinatorix"), QRectF(60, 860, W - 120, 60), 40, false,
                    style.accent.darker(120));
    return image;
}

QImage DrawBlankCard(const DeckStyle &style, int which)
{
    QImage image = NewPicture(W, H, style.paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawFrame(p, style);
    // which == 1 adds a faint ring and star; any other value gives the frame alone.
    if (which == 1) {
        p.setPen(QPen(style.paper.darker(115), 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(W / 2.0, H / 2.0), 160, 160);
        p.drawPolygon(StarPolygon(8, 140, 60).translated(W / 2.0, H / 2.0));
    }
    return image;
}

QImage DrawTableBackground()
{
    // The baize has its own fixed 1280×960 size, independent of the card size.
    constexpr int BW = 1280, BH = 960;
    QImage image = NewPicture(BW, BH, QColor(20, 70, 45));
    // baize: a fine deterministic grain, then a soft light in the middle
    std::uint32_t seed = 12345;
    for (int y = 0; y < BH; ++y) {
        // An RGB32 scan line holds one QRgb per pixel, so pixels can be written directly without a
        // painter.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < BW; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top byte mod 17, minus 8, gives -8..8. Pixels where x + y is a multiple of 4 get
            // 4 more, which makes faint diagonal lines; the clamps keep each channel within
            // 0..255.
            const int grain = static_cast<int>((seed >> 24) % 17) - 8 + ((x + y) % 4 == 0 ? 4 : 0);
            line[x] = qRgb(std::clamp(20 + grain, 0, 255), std::clamp(70 + grain, 0, 255),
                           std::clamp(45 + grain, 0, 255));
        }
    }
    QPainter p(&image);
    // The radius is 0.7 × 1280 = 896. The warm translucent centre fades to clear at 60 % and
    // darkens toward alpha 110 at the rim; the corners, 800 px from the centre, get a dark
    // vignette.
    QRadialGradient light(QPointF(BW / 2.0, BH / 2.0), BW * 0.7);
    light.setColorAt(0, QColor(255, 255, 220, 50));
    light.setColorAt(0.6, QColor(0, 0, 0, 0));
    light.setColorAt(1, QColor(0, 0, 0, 110));
    p.fillRect(image.rect(), light);
    return image;
}

} // namespace vtxcontent
