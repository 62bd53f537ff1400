#include "JpegCodec.h"

#include <turbojpeg.h>

#include <algorithm>
#include <climits>

namespace vtx {
namespace {

// A fresh TurboJPEG handle per call: after an error (damaged data) the library can leave a
// handle unusable, and a handle costs little next to a decode.
class TjHandle
{
public:
    explicit TjHandle(bool compress)
        : m_handle(compress ? tjInitCompress() : tjInitDecompress())
    {
    }
    ~TjHandle()
    {
        if (m_handle)
            tjDestroy(m_handle);
    }
    TjHandle(const TjHandle &) = delete;
    TjHandle &operator=(const TjHandle &) = delete;
    tjhandle get() const { return m_handle; }

private:
    tjhandle m_handle;
};

// Pictures larger than this in either direction are refused: a damaged header must not
// make us allocate gigabytes.
constexpr int kMaxSide = 32767;
constexpr qint64 kMaxPixelsPerByte = 1024;
constexpr qint64 kAlwaysDecodedPixels = 4 * 1024 * 1024;

// The bytes of entropy-coded data after every start of scan; headers, tables and comment
// segments do not count, so that padding cannot pass for picture data.
qint64 EntropyCodedBytes(const QByteArray &jpeg)
{
    const auto *p = reinterpret_cast<const uchar *>(jpeg.constData());
    const qint64 n = jpeg.size();
    if (n < 2 || p[0] != 0xFF || p[1] != 0xD8)
        return 0;
    qint64 total = 0;
    qint64 i = 2;
    while (i + 1 < n) {
        if (p[i] != 0xFF || p[i + 1] == 0xFF) { // stray bytes and fill bytes
            ++i;
            continue;
        }
        const uchar marker = p[i + 1];
        i += 2;
        if (marker == 0xD9)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (i + 1 >= n)
            break;
        const int length = (p[i] << 8) | p[i + 1];
        if (length < 2)
            break;
        i += length;
        if (marker != 0xDA)
            continue;
        // Up to the next marker other than a restart or a stuffed zero.
        const qint64 start = std::min(i, n);
        while (i + 1 < n &&
               !(p[i] == 0xFF && p[i + 1] != 0x00 && (p[i + 1] < 0xD0 || p[i + 1] > 0xD7)))
            ++i;
        if (i + 1 >= n)
            i = n;
        total += std::max<qint64>(0, i - start);
    }
    return total;
}

enum class HeaderCheck { Unreadable, Accepted, TooLarge, TooLittleData };

HeaderCheck CheckHeader(tjhandle h, const QByteArray &jpeg, int *width, int *height)
{
    if (!h || jpeg.isEmpty() || jpeg.size() > INT_MAX)
        return HeaderCheck::Unreadable;
    int subsamp = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(h, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                            static_cast<unsigned long>(jpeg.size()), width, height, &subsamp,
                            &colorspace) != 0)
        return HeaderCheck::Unreadable;
    if (*width <= 0 || *height <= 0)
        return HeaderCheck::Unreadable;
    const qint64 pixels = qint64(*width) * *height;
    if (*width > kMaxSide || *height > kMaxSide || pixels > kMaxPicturePixels)
        return HeaderCheck::TooLarge;
    // Huffman-coded data spends at least one bit on every 8 x 8 block, about 512 pixels a
    // byte at most; a header that claims far more than its data can hold is damage, and a
    // few hundred bytes must not make us allocate gigabytes. Small pictures pass whatever
    // their size, so that a cut-off card still shows its upper part.
    if (pixels > kAlwaysDecodedPixels && pixels > EntropyCodedBytes(jpeg) * kMaxPixelsPerByte)
        return HeaderCheck::TooLittleData;
    return HeaderCheck::Accepted;
}

bool ReadHeader(tjhandle h, const QByteArray &jpeg, int *width, int *height)
{
    return CheckHeader(h, jpeg, width, height) == HeaderCheck::Accepted;
}

} // namespace

bool JpegSize(const QByteArray &jpeg, QSize *size)
{
    int w = 0;
    int h = 0;
    TjHandle handle(false);
    if (!ReadHeader(handle.get(), jpeg, &w, &h))
        return false;
    if (size)
        *size = QSize(w, h);
    return true;
}

QString JpegRefusal(const QByteArray &jpeg)
{
    int w = 0;
    int h = 0;
    TjHandle handle(false);
    switch (CheckHeader(handle.get(), jpeg, &w, &h)) {
    case HeaderCheck::TooLarge:
        return QStringLiteral("Рисунок %1 × %2 точек слишком велик: рисунок колоды может "
                              "иметь не больше %3 миллионов точек.")
            .arg(w)
            .arg(h)
            .arg(kMaxPicturePixels / 1000000);
    case HeaderCheck::TooLittleData:
        return QStringLiteral("Рисунок повреждён: его заголовок обещает %1 × %2 точек, а данных "
                              "в нём намного меньше.")
            .arg(w)
            .arg(h);
    default:
        return {};
    }
}

QImage DecodeJpeg(const QByteArray &jpeg, QSize minSize)
{
    int fullW = 0;
    int fullH = 0;
    TjHandle handle(false);
    if (!ReadHeader(handle.get(), jpeg, &fullW, &fullH))
        return QImage();
    int w = fullW;
    int h = fullH;
    if (minSize.isValid() && !minSize.isEmpty()) {
        // Denominators 2, 4, 8: the reductions that cost least to decode.
        for (int denom : {8, 4, 2}) {
            tjscalingfactor f{1, denom};
            const int sw = TJSCALED(fullW, f);
            const int sh = TJSCALED(fullH, f);
            if (sw >= minSize.width() && sh >= minSize.height()) {
                w = sw;
                h = sh;
                break;
            }
        }
    }
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    // Format_RGB32 is 0xffRRGGBB in native order: B, G, R, X bytes on little-endian.
    const int rc =
        tjDecompress2(handle.get(), reinterpret_cast<const unsigned char *>(jpeg.constData()),
                      static_cast<unsigned long>(jpeg.size()), out.bits(), w,
                      static_cast<int>(out.bytesPerLine()), h, TJPF_BGRA, 0);
    if (rc != 0 && tjGetErrorCode(handle.get()) == TJERR_FATAL)
        return QImage();
    // TJPF_BGRA leaves the fourth byte as 0xff, which Format_RGB32 needs.
    return out;
}

QByteArray EncodeJpeg(const QImage &picture, int quality)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return QByteArray();
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    TjHandle handle(true);
    tjhandle h = handle.get();
    if (!h)
        return QByteArray();
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(h, src.constBits(), src.width(),
                               static_cast<int>(src.bytesPerLine()), src.height(), TJPF_BGRX,
                               &buffer, &size, TJSAMP_420, std::clamp(quality, 1, 100), 0);
    QByteArray result;
    if (rc == 0 && buffer)
        result = QByteArray(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size));
    tjFree(buffer);
    return result;
}

} // namespace vtx
