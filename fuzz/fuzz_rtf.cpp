// The RTF reader: the input read as an RTF file (Windows-1251 bytes, pictures shown and
// left out, and as plain text), and as a deck or spread text that is made into a document
// with the heading markup and read back, which must keep every brace of the text.
#include "FuzzCommon.h"
#include "RtfReader.h"
#include "RtfText.h"
#include "vtxUtils.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = vxfuzz::InputBytes(data, size);
    vxfuzz::Guarded([&] {
        QTextDocument document;
        vtx::RtfBytesToDocument(bytes, document);
        vtx::RtfReadOptions noPictures;
        noPictures.showPictures = false;
        vtx::RtfBytesToDocument(bytes, document, noPictures);
        vtx::RtfToPlainText(vtx::FromCp1251(bytes));
    });
    vxfuzz::Guarded([&] {
        const QString text = vtx::FromCp1251(bytes);
        const QString shown = vtx::RtfToPlainText(vtx::TextToRtf(vtx::MarkHeadings(text)));
        // Picture groups are the one markup with braces that a text may carry.
        if (!text.contains(QLatin1String("{\\pict"))) {
            VXFUZZ_CHECK(shown.count(u'{') == text.count(u'{'));
            VXFUZZ_CHECK(shown.count(u'}') == text.count(u'}'));
        }
    });
    return 0;
}
