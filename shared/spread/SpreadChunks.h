#pragma once
// The nestable chunks of spread files: a signed 32-bit little-endian length N followed by
// N bytes; a chunk's payload may itself be a sequence of chunks.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace vtx {

// Little-endian integers inside records.
void PutInt32(QByteArray &target, std::int32_t value);
// The value at offset; bytes past the end of data read as zero.
std::int32_t GetInt32(const QByteArray &data, qsizetype offset);

// Appends payload to target as one chunk.
void PutChunk(const QByteArray &payload, QByteArray &target);
// Appends a text (Windows-1251) as one chunk; an empty text gives a chunk of length 0.
void PutTextChunk(const QString &text, QByteArray &target);
// The payload of the n-th chunk of stream. Throws "Index Out Of Bounds" when the stream
// ends before that chunk or when a length is negative or runs past the data.
QByteArray GetChunk(const QByteArray &stream, int n);
// A chunk's payload as text.
QString GetTextChunk(const QByteArray &payload);

// Chunk access by number for long lists: the offsets found while skipping are kept, so
// walking a list of n chunks costs O(n) instead of O(n^2). Same checks as GetChunk.
class ChunkList
{
public:
    explicit ChunkList(const QByteArray &stream);
    QByteArray At(int n);

private:
    QByteArray m_stream;
    std::vector<qsizetype> m_offsets; // start of chunk k (its length field)
};

} // namespace vtx
