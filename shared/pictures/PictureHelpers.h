#pragma once
// Scaling and turning of card pictures, and the hit mask of a turned card. Every picture
// is handled as Format_RGB32.

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

namespace vtx {

// The readings program and the spread editor stretch sources of at most 5 × 5 pixels; the
// deck creator copies sources of at most 150 × 150 unscaled.
enum class ShrinkVariant { Readings, DeckCreator };

// Box-filter reduction of source into target (which keeps its size, except in the deck
// creator's small-source case), followed by a light sharpening. A target larger than the
// source in some direction gets a plain stretch instead.
void ShrinkPicture(const QImage &source, QImage &target,
                   ShrinkVariant variant = ShrinkVariant::Readings);

// Replaces picture by a copy scaled to fit the box, proportions kept (deck creator).
void FitPicture(QImage &picture, int boxWidth, int boxHeight);

// Bounding size of a width × height rectangle turned by angle degrees (any sign or size).
QSize RotatedSize(int width, int height, double angle);

// result := background with source turned by angle degrees (positive turns clockwise on
// the screen) about its centre, centred in the RotatedSize box placed at (0, 0). A null
// background makes the result that box over black.
void RotateByAngle(const QImage &source, const QImage &background, QImage &result, double angle);

// Turns by 180 degrees, in place.
void RotateHalfTurn(QImage &picture);
// Draws source turned by 180 degrees at (0, 0) of target; a null target becomes the
// turned copy.
void RotateHalfTurnInto(const QImage &source, QImage &target);

// The hit mask of a card rectangle turned by angle degrees.
class CardHitMask
{
public:
    CardHitMask(const QRect &rectangle, double angle);

    bool Contains(int x, int y) const;
    bool Mask(int x, int y) const { return m_mask[std::size_t(x) * MaskHeight + y] != 0; }

    int MaskWidth = 0;
    int MaskHeight = 0;

private:
    std::vector<std::uint8_t> m_mask; // column-major: [x][y]
};

} // namespace vtx
