// The picture decoder of Windows metafiles embedded in RTF (interpretations with pictures,
// the clipboard): the input is the metafile, decoded directly and as the "\pict" group of
// a document read with pictures shown.
#include "FuzzCommon.h"
#include "RtfReader.h"
#include "RtfText.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray metafile = vxfuzz::InputBytes(data, size);
    vxfuzz::Guarded([&] {
        const QImage image = vtx::WindowsMetafileBitmap(metafile);
        VXFUZZ_CHECK(image.isNull() || (image.width() > 0 && image.height() > 0));
    });
    vxfuzz::Guarded([&] {
        const QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251 Текст "
                                           "{\\pict\\wmetafile8\\picw200\\pich100\\picwgoal120"
                                           "\\pichgoal60 ") +
                            QString::fromLatin1(metafile.toHex()) + QStringLiteral("}\\par}");
        QTextDocument document;
        vtx::RtfToDocument(rtf, document);
    });
    return 0;
}
