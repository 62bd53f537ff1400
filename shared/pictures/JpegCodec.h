#pragma once
// JPEG decoding and encoding (TurboJPEG). Decoding can use the codec's DCT scaling, which
// reduces a picture by 1/2, 1/4 or 1/8 while decoding, at a fraction of the cost of a
// full decode.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace vtx {

// The most pixels a picture of a deck may have; a card is never near it.
inline constexpr qint64 kMaxPicturePixels = 50'000'000;

// The size stored in the JPEG header; false when the bytes are not a readable JPEG, the
// size is zero, above kMaxPicturePixels, or far more than the entropy-coded data of the
// scans can hold.
bool JpegSize(const QByteArray &jpeg, QSize *size);
// Why JpegSize refuses a readable header (its size), for the user; empty when it does not.
QString JpegRefusal(const QByteArray &jpeg);

// Decodes to Format_RGB32. With minSize valid, the smallest DCT-scaled size (1/2, 1/4 or
// 1/8 of the full size) that is still at least minSize in both directions is used; the
// full size when no such reduction exists. A null image when the bytes do not decode.
QImage DecodeJpeg(const QByteArray &jpeg, QSize minSize = QSize());

// Encodes with the given quality (1..100) and 4:2:0 subsampling. Empty on failure or for
// an empty picture.
QByteArray EncodeJpeg(const QImage &picture, int quality);

} // namespace vtx
