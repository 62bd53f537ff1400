/*
 * Tests for JPEG encoding, header reading and decoding, the Lanczos resampler and CardPicture.
 * Gradient makes smooth pictures that lossy compression keeps close, and MaxDifference gives the
 * largest error in any colour channel, so decoded pixels are compared against a tolerance rather
 * than exactly. Pictures with hostile headers come from DeckMaker::ClaimingJpeg, which edits a
 * small real JPEG so that it claims a larger frame. The CardPicture tests clear its cache first.
 */
#include "CardPicture.h"
#include "DeckMaker.h"
#include "JpegCodec.h"
#include "Lanczos.h"
#include "PictureHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vtx;

namespace {

// A smooth picture: JPEG keeps it close, so decoded values can be compared.
QImage Gradient(int w, int h)
{
    // Red rises with x and green with y, never quite reaching 255, and blue stays at 128; with
    // width 120, x = 60 gives red 60 × 255 / 120 = 127.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return img;
}

int MaxDifference(const QImage &a, const QImage &b)
{
    // Only colour channels count, and alpha is ignored; a's size drives the loops, so b must be at
    // least that large.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

TEST(Jpeg, RoundTripAndHeader)
{
    const QImage src = Gradient(120, 200);
    const QByteArray jpeg = EncodeJpeg(src, 90);
    ASSERT_FALSE(jpeg.isEmpty());
    QSize size;
    // JpegSize reads only the header, so the frame size is checked without decoding.
    ASSERT_TRUE(JpegSize(jpeg, &size));
    EXPECT_EQ(size, QSize(120, 200));
    const QImage back = DecodeJpeg(jpeg);
    ASSERT_EQ(back.size(), QSize(120, 200));
    EXPECT_EQ(back.format(), QImage::Format_RGB32);
    // At quality 90, a smooth gradient keeps every channel within 12 of the source.
    EXPECT_LE(MaxDifference(src, back), 12);
    EXPECT_EQ(qAlpha(back.pixel(5, 5)), 255);
    // Quality is the caller's: a lower one gives fewer bytes.
    EXPECT_LT(EncodeJpeg(src, 20).size(), jpeg.size());
}

TEST(Jpeg, DctScalingPicksTheSmallestSizeThatIsLargeEnough)
{
    const QByteArray jpeg = EncodeJpeg(Gradient(1200, 800), 80);
    struct Case
    {
        QSize min;
        QSize expected;
    };
    // From 1200 × 800 the decodable sizes are 150 × 100, 300 × 200, 600 × 400 and 1200 × 800, and
    // the smallest one that reaches min in both dimensions is chosen. {151, 100} is one pixel too
    // wide for the first, so it gives 300 × 200; an empty min gives the full size.
    const Case cases[] = {
        {{150, 100}, {150, 100}}, {{100, 50}, {150, 100}},  {{151, 100}, {300, 200}},
        {{300, 201}, {600, 400}}, {{601, 10}, {1200, 800}}, {{}, {1200, 800}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeJpeg(jpeg, c.min).size(), c.expected)
            << c.min.width() << "x" << c.min.height();
}

TEST(Jpeg, BadBytesNeverCrash)
{
    QSize size;
    EXPECT_FALSE(JpegSize(QByteArray(), &size));
    EXPECT_FALSE(JpegSize("not a jpeg at all", &size));
    EXPECT_TRUE(DecodeJpeg("not a jpeg at all").isNull());
    const QByteArray jpeg = EncodeJpeg(Gradient(64, 64), 80);
    // Cut after the header: the size is known, the data is not all there.
    const QByteArray cut = jpeg.left(jpeg.size() / 3);
    // Both checks are conditional because how much a truncated file yields depends on the decoder;
    // the test demands no crash and, if a picture comes out, the full size.
    if (JpegSize(cut, &size)) {
        const QImage img = DecodeJpeg(cut);
        if (!img.isNull()) {
            EXPECT_EQ(img.size(), QSize(64, 64));
        }
    }
    EXPECT_TRUE(EncodeJpeg(QImage(), 80).isEmpty());
    // Damaged data earlier does not spoil later decodes.
    EXPECT_EQ(DecodeJpeg(jpeg).size(), QSize(64, 64));
}

TEST(Jpeg, HeaderSizeIsCheckedAgainstTheScanDataAndACeiling)
{
    struct Case
    {
        const char *what;
        QByteArray jpeg;
        bool accepted;
        const char *refusal; // part of the message
    };
    // A refusal names one of two causes: a frame above a fixed ceiling ("слишком велик"), which
    // refuses 9000 × 9000 even with plenty of scan data, or a frame too large for the data after
    // the header, which is reported with the claimed size. 256 KB of comments do not make 7000 ×
    // 7000 acceptable, while 4000 × 4000 passes with 20000 scan bytes and 2000 × 2000 passes with
    // none.
    const Case cases[] = {
        {"16384 x 16384 padded with 256 KB of comments",
         DeckMaker::ClaimingJpeg(16384, 16384, 4 * 65533, 0), false, "слишком велик"},
        {"7000 x 7000 padded with 256 KB of comments",
         DeckMaker::ClaimingJpeg(7000, 7000, 4 * 65533, 0), false, "обещает 7000 × 7000"},
        {"9000 x 9000 with enough scan data for its size",
         DeckMaker::ClaimingJpeg(9000, 9000, 0, 100000), false, "слишком велик"},
        {"4000 x 4000 with enough scan data", DeckMaker::ClaimingJpeg(4000, 4000, 0, 20000), true,
         ""},
        {"2000 x 2000, small pictures pass", DeckMaker::ClaimingJpeg(2000, 2000, 0, 0), true, ""},
    };
    for (const Case &c : cases) {
        QSize size;
        EXPECT_EQ(JpegSize(c.jpeg, &size), c.accepted) << c.what;
        // FromJpeg follows the same rule, giving a null picture exactly when JpegSize refuses.
        EXPECT_EQ(CardPicture::FromJpeg(c.jpeg).isNull(), !c.accepted) << c.what;
        const QString refusal = JpegRefusal(c.jpeg);
        if (c.accepted) {
            EXPECT_TRUE(refusal.isEmpty()) << c.what;
        } else {
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal)))
                << c.what << ": " << refusal.toStdString();
            EXPECT_TRUE(DecodeJpeg(c.jpeg).isNull()) << c.what;
        }
    }
    // Pictures that are no JPEG at all are no matter of size.
    EXPECT_TRUE(JpegRefusal("not a jpeg").isEmpty());
}

TEST(Lanczos, ReturnsExactlyTheRequestedSize)
{
    const QImage src = Gradient(1000, 700);
    // The sizes cover shrinking, enlarging, and one-pixel extremes in one or both directions.
    const QSize sizes[] = {{333, 217}, {216, 185}, {999, 1}, {1, 1}, {1500, 701}, {17, 1003}};
    for (const QSize &s : sizes) {
        const QImage out = ResampleLanczos3(src, s.width(), s.height());
        EXPECT_EQ(out.size(), s);
        EXPECT_EQ(out.format(), QImage::Format_RGB32);
    }
    // A flat picture stays flat.
    QImage flat(300, 200, QImage::Format_RGB32);
    flat.fill(qRgb(40, 120, 200));
    const QImage small = ResampleLanczos3(flat, 77, 51);
    // Every tenth pixel in each direction must equal the fill colour exactly.
    for (int y = 0; y < small.height(); y += 10)
        for (int x = 0; x < small.width(); x += 10)
            EXPECT_EQ(small.pixel(x, y), qRgb(40, 120, 200));
    // A null source or a zero dimension gives a null image, not an error.
    EXPECT_TRUE(ResampleLanczos3(QImage(), 10, 10).isNull());
    EXPECT_TRUE(ResampleLanczos3(flat, 0, 10).isNull());
}

TEST(CardPicture, DecodesOnDemandAtTheJpegSize)
{
    CardPicture::ClearCache();
    const QImage src = Gradient(600, 1000);
    const CardPicture pic = CardPicture::FromJpeg(EncodeJpeg(src, 90));
    ASSERT_FALSE(pic.isNull());
    EXPECT_EQ(pic.size(), QSize(600, 1000));
    const QImage full = pic.Image();
    EXPECT_EQ(full.size(), QSize(600, 1000));
    EXPECT_LE(MaxDifference(src, full), 12);
    // Copies share the picture.
    const CardPicture copy = pic;
    // SameAs reports that the copy holds the same picture as the original.
    EXPECT_TRUE(copy.SameAs(pic));

    // A reduced decode gives nearly what shrinking the full picture gives.
    for (QSize target : {QSize(72, 120), QSize(300, 500), QSize(400, 700)}) {
        const QImage shrunk = pic.Shrunk(target);
        ASSERT_EQ(shrunk.size(), target);
        QImage reference(target, QImage::Format_RGB32);
        ShrinkPicture(full, reference);
        EXPECT_LE(MaxDifference(shrunk, reference), 16) << target.width();
    }
}

TEST(CardPicture, BrokenPictures)
{
    EXPECT_TRUE(CardPicture::FromJpeg(QByteArray()).isNull());
    EXPECT_TRUE(CardPicture::FromJpeg("garbage").isNull());
    EXPECT_TRUE(CardPicture::FromImage(QImage()).isNull());
    EXPECT_TRUE(CardPicture().Image().isNull());
    EXPECT_TRUE(CardPicture().Shrunk(QSize(10, 10)).isNull());

    // A header that promises more than the data holds still gives a picture of its size.
    const QByteArray jpeg = EncodeJpeg(Gradient(200, 300), 80);
    // 700 bytes keep the header but not all the scan data; the checks are conditional because
    // FromJpeg may refuse such bytes.
    const CardPicture cut = CardPicture::FromJpeg(jpeg.left(700));
    if (!cut.isNull()) {
        EXPECT_EQ(cut.Image().size(), QSize(200, 300));
        EXPECT_EQ(cut.Shrunk(QSize(50, 75)).size(), QSize(50, 75));
    }

    const CardPicture made = CardPicture::FromImage(Gradient(30, 40));
    EXPECT_EQ(made.size(), QSize(30, 40));
    // A picture made from a QImage has no JPEG bytes, yet it still knows its size and can be
    // shrunk.
    EXPECT_TRUE(made.Jpeg().isEmpty());
    EXPECT_EQ(made.Shrunk(QSize(10, 10)).size(), QSize(10, 10));
}
