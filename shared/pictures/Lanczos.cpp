// vips comes first: its GLib headers use the word "signals", which Qt defines as a macro.
#include <vips/vips.h>

#include "Lanczos.h"

#include <cstring>
#include <mutex>

namespace vtx {
namespace {

bool StartVips()
{
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        ok = VIPS_INIT("vaticinatorix") == 0;
        if (ok) {
            // Our inputs wrap caller memory; an operation cache would keep them alive.
            vips_cache_set_max(0);
        }
    });
    return ok;
}

struct VipsRef
{
    VipsImage *image = nullptr;
    ~VipsRef()
    {
        if (image)
            g_object_unref(image);
    }
};

} // namespace

QImage ResampleLanczos3(const QImage &source, int width, int height)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0 || width <= 0 || height <= 0)
        return QImage();
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    if (src.size() == QSize(width, height))
        return src;
    if (!StartVips())
        return QImage();

    // Format_RGB32 scan lines are exactly width × 4 bytes, so the buffer is contiguous.
    VipsRef in;
    in.image = vips_image_new_from_memory(src.constBits(), static_cast<size_t>(src.sizeInBytes()),
                                          src.width(), src.height(), 4, VIPS_FORMAT_UCHAR);
    if (!in.image)
        return QImage();
    const double hscale = static_cast<double>(width) / src.width();
    const double vscale = static_cast<double>(height) / src.height();
    VipsRef resized;
    if (vips_resize(in.image, &resized.image, hscale, "vscale", vscale, "kernel",
                    VIPS_KERNEL_LANCZOS3, nullptr) != 0) {
        vips_error_clear();
        return QImage();
    }
    // vips rounds the output size itself; crop or extend by the edge pixels when it is
    // one off, so that the caller gets the size asked for.
    VipsRef exact;
    VipsImage *result = resized.image;
    if (result->Xsize != width || result->Ysize != height) {
        if (vips_embed(result, &exact.image, 0, 0, width, height, "extend", VIPS_EXTEND_COPY,
                       nullptr) != 0) {
            vips_error_clear();
            return QImage();
        }
        result = exact.image;
    }
    size_t size = 0;
    void *data = vips_image_write_to_memory(result, &size);
    if (!data) {
        vips_error_clear();
        return QImage();
    }
    QImage out(width, height, QImage::Format_RGB32);
    if (!out.isNull() && size == static_cast<size_t>(width) * height * 4) {
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<quint32 *>(out.scanLine(y));
            std::memcpy(line, static_cast<const uchar *>(data) + size_t(y) * width * 4,
                        size_t(width) * 4);
            // Format_RGB32 needs the fourth byte at 0xff.
            for (int x = 0; x < width; ++x)
                line[x] |= 0xff000000u;
        }
    } else {
        out = QImage();
    }
    g_free(data);
    return out;
}

} // namespace vtx
