#pragma once
// A card picture kept as its JPEG bytes and decoded when someone needs pixels. Copies
// share the same bytes. Decoded pictures live in a small process-wide cache, so that a
// deck of 78 cards costs the size of its JPEGs, not of 78 bitmaps.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

namespace vtx {

class CardPicture
{
public:
    CardPicture() = default;
    // Same as FromImage, so that a decoded picture can be assigned where a card picture
    // is expected.
    CardPicture(const QImage &image)
        : CardPicture(FromImage(image))
    {
    }

    // A picture from JPEG bytes; null when the header cannot be read or the size is zero.
    static CardPicture FromJpeg(const QByteArray &jpeg);
    // A picture that is already decoded (made by the program, not read from a file).
    static CardPicture FromImage(const QImage &image);

    bool isNull() const { return !m_d; }
    // The full size: the JPEG's size for a picture read from JPEG.
    QSize size() const;
    int width() const { return size().width(); }
    int height() const { return size().height(); }

    // The full-size picture (Format_RGB32). When the bytes turn out not to decode, a grey
    // picture of the stated size stands in.
    QImage Image() const;
    // ShrinkPicture of the full picture into target size (readings variant). A target of
    // at most half the full size decodes at a reduced size first.
    QImage Shrunk(QSize target) const;
    // Lets code that draws a card picture take it as a QImage (a decode when not cached).
    operator QImage() const { return Image(); }

    // The stored JPEG bytes; empty for a picture made from an image.
    QByteArray Jpeg() const;

    // True when both refer to the same stored picture.
    bool SameAs(const CardPicture &other) const { return m_d == other.m_d; }

    // Drops every cached decode (tests and memory measurements).
    static void ClearCache();

    struct Data;

private:
    std::shared_ptr<const Data> m_d;
};

} // namespace vtx
