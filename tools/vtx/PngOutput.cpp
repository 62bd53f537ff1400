// Pictures written by vtx: encoded in memory, then written through a temporary file renamed
// over the target, so that a failed write leaves an older file of that name whole.
#include "VtxCommands.h"

#include "vtxUtils.h"

#include <QBuffer>
#include <QImage>

namespace vtxcli {

bool SavePng(const QImage &image, const QString &path, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        if (error)
            *error = QStringLiteral("the picture cannot be encoded as PNG");
        return false;
    }
    return vtx::WriteFileAtomic(path, bytes, error);
}

} // namespace vtxcli
