/*
 * Draws one spread position's card on the table surface. Each Show method fills the upright
 * FaceImage with the table back, the deck back or the card's face, then adds a caption and a
 * two-colour frame. RotateAndPaint turns it by minus Angle into TurnedImage and paints it through
 * the hit mask. UnderImage holds the clean table under the slot, so Erase can put it back.
 * SavedImage holds the table under the next-position mark until RestoreUnderMark. CosD and SinD
 * give ExtraCorner its rotation, and LightenPicture and FramePicture are the shared picture
 * helpers.
 */
#include "PositionSlot.h"

#include "PaintBox.h"
#include "vtxUtils.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QRgb kSilver = qRgb(192, 192, 192);

// Sizes are clamped to at least one pixel, so a zero or negative card size still gives a picture
// QPainter can draw on.
QImage Rgb32Picture(int width, int height)
{
    QImage picture(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    return picture;
}

} // namespace

double CosD(double x)
{
    // Exact values are used only when x is within 1e-7 of a multiple of 30 degrees; any other
    // angle goes to std::cos on the radian value.
    const double q = x / 30.0;
    if (std::abs(q - std::nearbyint(q)) < 1e-7) {
        // Nearest whole angle, so that -30 finds 330 as 30 finds 30; reduced to one turn
        // before it becomes an int, since a file may carry any angle.
        int a = int(std::fmod(std::nearbyint(q), 12.0)) * 30;
        // fmod keeps the argument's sign. For x = -30, q = -1 and a = -30, which becomes 330 and
        // returns the same value as 30.
        if (a < 0)
            a += 360;
        switch (a) {
        case 0:
            return 1;
        case 30:
        case 330:
            return 0.866025403784439;
        case 60:
        case 300:
            return 0.5;
        case 90:
        case 270:
            return 0;
        case 120:
        case 240:
            return -0.5;
        case 150:
        case 210:
            return -0.866025403784439;
        case 180:
            return -1;
        default:
            break;
        }
    }
    return std::cos(x * 3.14159265358979 / 180);
}

double SinD(double x)
{
    // Uses sin x = -cos(x + 90), so sine is exact at the same angles. For example, SinD(30) =
    // -CosD(120) = 0.5.
    return -CosD(x + 90);
}

void LightenPicture(QImage &picture, int strength)
{
    // Any strength other than 2 or 3, including the 0 that ShowEmpty passes, uses 200. At strength
    // 3, a red of 100 becomes (180 + 100) / 2 = 140.
    const int a = strength == 2 ? 50 : strength == 3 ? 180 : 200;
    // The loop below writes raw 32-bit pixels per scan line, so the picture must be RGB32 first.
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgb((a + qRed(p)) / 2, (a + qGreen(p)) / 2, (a + qBlue(p)) / 2);
        }
    }
}

void FramePicture(QImage &picture, QRgb colour)
{
    // An empty picture gets no frame, since it has no pixel to draw on.
    if (picture.width() < 1 || picture.height() < 1)
        return;
    QPainter p(&picture);
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    p.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
    // When width or height is 2 or less, the black outline already covers every pixel, so the
    // inner frame is skipped.
    if (picture.width() > 2 && picture.height() > 2) {
        p.setPen(QColor(colour));
        p.drawRect(1, 1, picture.width() - 3, picture.height() - 3);
    }
}

// Mask is built from the clamped CardWidth and CardHeight. This works because those members are
// declared, and so initialised, before Mask.
PositionSlot::PositionSlot(int cardWidth, int cardHeight, int angle, Deck *deck,
                           const QString &label, PaintBox *surface, bool reversedAllowed,
                           int orderIndex, int left, int top)
    : CardWidth(std::max(1, cardWidth))
    , CardHeight(std::max(1, cardHeight))
    , Angle(angle)
    , Left(left)
    , Top(top)
    , OrderIndex(orderIndex)
    , Label(label)
    , OpenedDeck(deck)
    , Surface(surface)
    , ReversedAllowed(reversedAllowed)
    , Mask(QRect(0, 0, CardWidth, CardHeight), -angle)
{
    // Box is the bounding size of the card turned by minus angle, plus 3 pixels of shadow margin.
    // UnderImage gets Box's size, and GrabUnder then fills it from the table when there is a
    // surface.
    const QSize turned = vtx::RotatedSize(CardWidth, CardHeight, -angle);
    Box = QRect(0, 0, turned.width() + 3, turned.height() + 3);
    TableBox = Box.translated(Left, Top);
    FaceImage = Rgb32Picture(CardWidth, CardHeight);
    UnderImage = Rgb32Picture(Box.width(), Box.height());
    GrabUnder();
}

void PositionSlot::SetState(int state)
{
    // Only a real change clears HintCached, so showing the same state again keeps the cached hint.
    if (state != m_state)
        HintCached = false;
    m_state = state;
}

QRect PositionSlot::CardRect() const
{
    return QRect(Left, Top, Mask.MaskWidth, Mask.MaskHeight);
}

void PositionSlot::DrawLabel(int style, QRgb outline, QRgb color)
{
    // A position without a label gets no caption.
    if (Label.isEmpty())
        return;
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    // Style 3, used on face-up cards, takes a quarter of the card width as its point size and sits
    // 5 pixels from the top right. The other styles use width / 2.5 and are centred. For example,
    // a 100-pixel card gets 25 and 40 points.
    font.setPointSize(std::max(1, vtx::Round(style == 3 ? CardWidth / 4.0 : CardWidth / 2.5)));
    QPainter p(&FaceImage);
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(Label);
    QPoint at;
    if (style == 3)
        at = QPoint(FaceImage.width() - textWidth - 5, 4);
    else
        at = QPoint((FaceImage.width() - textWidth) / 2,
                    (FaceImage.height() - metrics.height()) / 2);
    const int baseline = at.y() + metrics.ascent();
    p.setPen(QColor(outline));
    // Style 1 gives a single shadow one pixel down and right. Other styles draw the outline colour
    // at the four diagonal offsets, making a halo under the text.
    if (style == 1) {
        p.drawText(at.x() + 1, baseline + 1, Label);
    } else {
        for (const QPoint d : {QPoint(-1, -1), QPoint(1, 1), QPoint(-1, 1), QPoint(1, -1)})
            p.drawText(at.x() + d.x(), baseline + d.y(), Label);
    }
    p.setPen(QColor(color));
    p.drawText(at.x(), baseline, Label);
}

void PositionSlot::RotateAndPaint()
{
    // UnderImage is passed as the table behind the turned face.
    vtx::RotateByAngle(FaceImage, UnderImage, TurnedImage, -Angle);
    Paint();
}

void PositionSlot::ShowEmpty()
{
    // Clearing SavedImage forgets any next-position mark, so a later RestoreUnderMark does
    // nothing.
    SavedImage = QImage();
    SetState(kEmpty);
    CardNumber = -1;
    FaceImage.fill(Qt::darkGray);
    // Ordinary positions show the table back. Fixed positions, with OrderIndex 100 or more, show
    // the deck's blank card lightened with a = 200.
    if (!IsFixed()) {
        if (OpenedDeck && !OpenedDeck->TableBack().isNull()) {
            QPainter p(&FaceImage);
            p.drawImage(0, 0, OpenedDeck->TableBack());
        }
    } else {
        if (OpenedDeck && !OpenedDeck->BlankCard().Picture.isNull())
            FaceImage = OpenedDeck->BlankCard().Picture.Shrunk(FaceImage.size());
        LightenPicture(FaceImage, 0);
    }
    DrawLabel(1, qRgb(255, 255, 255), qRgb(0, 0, 0));
    FramePicture(FaceImage, kSilver);
    RotateAndPaint();
}

void PositionSlot::MarkNext()
{
    // The clean table under the whole TableBox is kept before the mark is drawn. The slot's state
    // is left unchanged here.
    SavedImage = Surface ? Surface->Clean().copy(TableBox) : QImage();
    FaceImage.fill(Qt::darkGray);
    if (OpenedDeck && !OpenedDeck->TableBack().isNull()) {
        QPainter p(&FaceImage);
        p.drawImage(0, 0, OpenedDeck->TableBack());
    }
    // Strength 3 (a = 180) and a red caption set the mark apart from an empty position.
    LightenPicture(FaceImage, 3);
    DrawLabel(1, qRgb(255, 255, 255), qRgb(255, 0, 0));
    FramePicture(FaceImage, kSilver);
    RotateAndPaint();
}

void PositionSlot::RestoreUnderMark()
{
    if (!Surface || SavedImage.isNull())
        return;
    Surface->DrawOnBothTracked(Left, Top, SavedImage);
    Surface->FlushDirty();
}

void PositionSlot::ShowBack()
{
    SavedImage = QImage();
    SetState(kFaceDown);
    // The card's own back is used only when it already has the face's height. Otherwise the deck's
    // full back is shrunk into the face, and a dark blue fill is used when neither exists.
    if (!Card.Back.isNull() && Card.Back.height() == FaceImage.height()) {
        QPainter p(&FaceImage);
        p.drawImage(FaceImage.rect(), Card.Back);
    } else if (OpenedDeck && !OpenedDeck->FullBack().isNull()) {
        vtx::ShrinkPicture(OpenedDeck->FullBack(), FaceImage);
    } else {
        FaceImage.fill(Qt::darkBlue);
    }
    FramePicture(FaceImage, kSilver);
    DrawLabel(2, qRgb(255, 255, 255), qRgb(0, 0, 0));
    RotateAndPaint();
}

void PositionSlot::DrawFace()
{
    // When the card number is valid, the deck's current lie of the card overrides the
    // description's Normal flag. With reversals not allowed, the card always shows upright.
    bool normal = Card.Normal;
    if (OpenedDeck && IsCardNumber(CardNumber))
        normal = OpenedDeck->Card(CardNumber).Info.Normal;
    ShownUpright = !ReversedAllowed || normal;
    if (!Card.Picture.isNull())
        FaceImage = Card.Picture.Shrunk(QSize(CardWidth, CardHeight));
    else
        FaceImage = Deck::PlaceholderPicture(Card.Name).scaled(CardWidth, CardHeight);
    if (FaceImage.format() != QImage::Format_RGB32)
        FaceImage = FaceImage.convertToFormat(QImage::Format_RGB32);
    // The whole face turns, so no strip of the upright picture stays at an edge.
    if (!ShownUpright)
        vtx::RotateHalfTurn(FaceImage);
    FramePicture(FaceImage, kSilver);
}

void PositionSlot::ShowFace()
{
    SavedImage = QImage();
    SetState(kFaceUp);
    DrawFace();
    DrawLabel(3, qRgb(255, 255, 255), qRgb(0, 0, 0));
    RotateAndPaint();
}

// Number and description are stored first, because DrawFace reads both while ShowFace or ShowBack
// runs.
void PositionSlot::SetCard(int card, const CardDescription &description, bool faceUp)
{
    CardNumber = card;
    Card = description;
    if (faceUp)
        ShowFace();
    else
        ShowBack();
}

void PositionSlot::SetCardText()
{
    // Both texts are built from Label, PosText and the card name as they are at the call. Spare1
    // carries the same caption as Spare4, wrapped in RTF control words.
    Card.Spare4 = QStringLiteral("Позиция карты ") + Label + QStringLiteral(". ") + Card.Name +
                  QLatin1Char('.');
    Card.Spare1 = QStringLiteral("\\pard\\fi540\\b Позиция карты ") + Label +
                  QStringLiteral(". \\b0\\i ") + PosText.trimmed() +
                  QStringLiteral(" \\i0\\par\\pard\\qc\\ul\\b ") + Card.Name +
                  QStringLiteral(" \\b0\\ulnone\\par");
}

void PositionSlot::SetBlankCard()
{
    // Without a deck the old description stays, but CardNumber still becomes -1, so DrawFace falls
    // back to the description's Normal flag.
    if (OpenedDeck)
        Card = OpenedDeck->BlankCard();
    CardNumber = -1;
    SetCardText();
    ShowFace();
}

void PositionSlot::GrabUnder()
{
    // Without a surface, UnderImage keeps the grey fill from the constructor.
    if (Surface)
        UnderImage = Surface->Clean().copy(TableBox);
}

void PositionSlot::Erase()
{
    if (Surface)
        Surface->DrawOnBoth(Left, Top, UnderImage);
}

void PositionSlot::Paint()
{
    // Nothing is painted until a Show method or DrawTo has produced TurnedImage.
    if (Surface && !TurnedImage.isNull())
        Surface->PaintCardShape(Left, Top, Mask, TurnedImage);
}

void PositionSlot::RenderTo(QImage &bitmap) const
{
    if (Surface && !TurnedImage.isNull())
        Surface->RenderCardShape(bitmap, Left, Top, Mask, TurnedImage);
}

bool PositionSlot::HitTest(int x, int y) const
{
    // The table point is moved into slot coordinates. The mask then decides, so the corners of Box
    // outside the turned card miss.
    return Mask.Contains(x - Left, y - Top);
}

// The offset runs along the card's own axes: n thirds of the width across and two thirds of the
// height down, turned by Angle. Integer division applies, so a 100x150 card gives a = 33n and b =
// 100. At Angle 0 and n = 0, this yields dx = 0 and dy = 100.
QPoint PositionSlot::ExtraCorner(int n) const
{
    const double a = n * (CardWidth / 3);
    const double b = (CardHeight / 3) * 2;
    const double r = std::sqrt(a * a + b * b);
    // The angle of (a, b) from the card's x axis: n = 0 lies straight below the corner.
    const double phi = std::atan2(b, a) * 180 / 3.14159265358979;
    const int dx = vtx::Trunc(CosD(Angle - phi) * r + 0.5);
    const int dy = vtx::Trunc(-SinD(Angle - phi) * r + 0.5);
    const double c = CosD(Angle);
    const double s = SinD(Angle);
    // mx and my are the smallest rounded x and y of the card's four corners turned by Angle. Two
    // thirds of each are subtracted from the result. At Angle 0 both are 0.
    int mx = 0;
    int my = 0;
    bool first = true;
    for (const QPoint corner : {QPoint(0, 0), QPoint(CardWidth, 0), QPoint(0, CardHeight),
                                QPoint(CardWidth, CardHeight)}) {
        const int x = vtx::Trunc(corner.x() * c + corner.y() * s + 0.5);
        const int y = vtx::Trunc(-corner.x() * s + corner.y() * c + 0.5);
        mx = first ? x : std::min(mx, x);
        my = first ? y : std::min(my, y);
        first = false;
    }
    return QPoint(Left + dx - vtx::Trunc(mx * 2.0 / 3 + 0.5),
                  Top + dy - vtx::Trunc(my * 2.0 / 3 + 0.5));
}

// Draws into the caller's picture, not the surface. The area under the card is copied from picture
// itself, so earlier extras show behind this one. Source composition writes the turned box as it
// is. No caption is drawn.
void PositionSlot::DrawTo(QImage &picture, const QRect &tableRect)
{
    SetState(kFaceUp);
    DrawFace();
    const QPoint at(Left - tableRect.left(), Top - tableRect.top());
    UnderImage = picture.copy(QRect(at, Box.size()));
    vtx::RotateByAngle(FaceImage, UnderImage, TurnedImage, -Angle);
    QPainter p(&picture);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(at, TurnedImage);
}
