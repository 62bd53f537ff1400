#pragma once
// Lanczos-3 resampling (libvips). The only resampler of the code base besides the box
// filter of ShrinkPicture.

#include <QImage>

namespace vtx {

// The picture resampled with a Lanczos filter of three lobes to exactly width × height,
// Format_RGB32. A null image for an empty source or a non-positive size (or when libvips
// cannot start).
QImage ResampleLanczos3(const QImage &source, int width, int height);

} // namespace vtx
