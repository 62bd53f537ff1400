/*
 * Builds and parses the length-prefixed chunks of spread files. PutInt32 and GetInt32 handle the
 * little-endian integers, and PutChunk and PutTextChunk append one chunk each. ChunkList walks a
 * byte stream chunk by chunk, caching every start offset it finds, so later lookups resume from
 * the farthest chunk reached.
 */
#include "SpreadChunks.h"

#include "vtxUtils.h"

namespace vtx {

void PutInt32(QByteArray &target, std::int32_t value)
{
    // Negative values go through their unsigned two's-complement form, so -1 is written as four
    // 0xFF bytes.
    const auto u = static_cast<std::uint32_t>(value);
    char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                     static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
    target.append(bytes, 4);
}

std::int32_t GetInt32(const QByteArray &data, qsizetype offset)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype at = offset + i;
        // Bytes before the start or past the end of data count as zero, so reading a short record
        // never throws.
        if (at >= 0 && at < data.size())
            u |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) << (8 * i);
    }
    return static_cast<std::int32_t>(u);
}

void PutChunk(const QByteArray &payload, QByteArray &target)
{
    PutInt32(target, static_cast<std::int32_t>(payload.size()));
    target.append(payload);
}

void PutTextChunk(const QString &text, QByteArray &target)
{
    PutChunk(ToCp1251(text), target);
}

QByteArray GetChunk(const QByteArray &stream, int n)
{
    return ChunkList(stream).At(n);
}

QString GetTextChunk(const QByteArray &payload)
{
    return FromCp1251(payload);
}

ChunkList::ChunkList(const QByteArray &stream)
    : m_stream(stream)
    , m_offsets{0}
{
}

QByteArray ChunkList::At(int n)
{
    if (n < 0)
        ThrowIndexOutOfBounds();
    const qsizetype size = m_stream.size();
    // Length of the chunk starting at offset, checked against the data.
    auto lengthAt = [&](qsizetype offset) {
        if (offset >= size || size - offset < 4)
            ThrowIndexOutOfBounds();
        const std::int32_t length = GetInt32(m_stream, offset);
        // The length must be non-negative and must fit in the bytes left after its own 4-byte
        // field.
        if (length < 0 || length > size - offset - 4)
            ThrowIndexOutOfBounds();
        return static_cast<qsizetype>(length);
    };
    // For a stream holding chunks of lengths 3 and 0, At(1) adds offset 0 + 4 + 3 = 7, then reads
    // the zero length there and returns an empty payload.
    while (static_cast<int>(m_offsets.size()) <= n) {
        const qsizetype last = m_offsets.back();
        m_offsets.push_back(last + 4 + lengthAt(last));
    }
    const qsizetype offset = m_offsets[n];
    const qsizetype length = lengthAt(offset);
    return m_stream.mid(offset + 4, length);
}

} // namespace vtx
