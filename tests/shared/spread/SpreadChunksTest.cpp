/*
 * Tests the byte-level reading and writing beneath spreads: chunk streams, where each chunk is a
 * four-byte length and then its bytes, and section text, where a value sits between two copies of
 * a header line. Every damaged stream must end in the one Index Out Of Bounds error, and section
 * reading only moves forwards.
 */
#include "SpreadChunks.h"
#include "SpreadText.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

using namespace vtx;

namespace {

QByteArray Int32(std::int32_t v)
{
    QByteArray b;
    PutInt32(b, v);
    return b;
}

// Passes only if f throws a VtxError with the Index Out Of Bounds text; no throw, or another text,
// fails the test.
void ExpectIndexOutOfBounds(const std::function<void()> &f)
{
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const VtxError &e) {
        EXPECT_EQ(e.Text(), QString::fromLatin1(kIndexOutOfBounds));
    }
}

} // namespace

TEST(SpreadChunks, NestedChunksRoundTrip)
{
    QByteArray inner;
    PutTextChunk(QStringLiteral("Расклад"), inner);
    PutTextChunk(QString(), inner);
    QByteArray stream;
    PutChunk("abc", stream);
    PutChunk(inner, stream);
    // The length is stored as four little-endian bytes before the data, so "abc" takes 7 bytes.
    EXPECT_EQ(stream.left(7), QByteArray("\x03\x00\x00\x00"
                                         "abc",
                                         7));
    EXPECT_EQ(GetChunk(stream, 0), QByteArray("abc"));
    const QByteArray back = GetChunk(stream, 1);
    EXPECT_EQ(back, inner);
    EXPECT_EQ(GetTextChunk(GetChunk(back, 0)), QStringLiteral("Расклад"));
    EXPECT_TRUE(GetChunk(back, 1).isEmpty());
    EXPECT_EQ(GetInt32(Int32(-2), 0), -2);
    // Bytes past the end read as zero.
    EXPECT_EQ(GetInt32(QByteArray("\x05", 1), 0), 5);
}

TEST(SpreadChunks, DamagedStreamsFailWithIndexOutOfBounds)
{
    struct Case
    {
        const char *what;
        QByteArray stream;
        int n;
    };
    // n is the chunk number GetChunk is asked for; each stream is cut, negative or too short for
    // it, and a negative n is refused as well.
    const Case cases[] = {
        {"stream ends exactly before the chunk", Int32(1) + "x", 1},
        {"empty stream", QByteArray(), 0},
        {"length field cut short", Int32(0) + QByteArray("\x01\x00", 2), 1},
        {"chunk longer than its data", Int32(100) + "short", 0},
        {"skipped chunk longer than its data", Int32(100) + "short", 1},
        {"negative length", Int32(-4) + "abcd", 0},
        {"negative chunk number", Int32(0), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ExpectIndexOutOfBounds([&] { GetChunk(c.stream, c.n); });
    }
}

TEST(SpreadChunks, ChunkListWalksLongListsInOrderAndOutOfOrder)
{
    QByteArray stream;
    for (int i = 0; i < 1000; ++i)
        PutChunk(QByteArray::number(i), stream);
    ChunkList list(stream);
    // Asking for 999 first and then going back to 3 checks that a later lookup of an earlier chunk
    // still works; 1000 is one past the last.
    EXPECT_EQ(list.At(999), QByteArray("999"));
    EXPECT_EQ(list.At(3), QByteArray("3"));
    ExpectIndexOutOfBounds([&] { list.At(1000); });
}

TEST(SectionText, ReadsForwardsAndConsumesTheRestWhenAHeaderIsMissing)
{
    const QByteArray data =
        "junk\r\n[A]\r\none  \r\ntwo \t\r\n\r\n[A]\r\n[B]\n2\n[B]\n[C]\r\nopen\r\n";
    SectionReader r(data);
    // Trailing blanks and empty lines at the end of a value are dropped, those at the end of an
    // inner line are kept; headers may also end in a bare LF.
    EXPECT_EQ(r.ReadSection("[A]"), QStringLiteral("one  \r\ntwo"));
    EXPECT_EQ(r.ReadSection("[B]"), QStringLiteral("2"));
    // A section without its closing line runs to the end.
    EXPECT_EQ(r.ReadSection("[C]"), QStringLiteral("open"));
    r.Rewind();
    EXPECT_EQ(r.ReadSection("[B]"), QStringLiteral("2"));
    // Sections are read forwards: [A] is behind, so the rest is consumed.
    EXPECT_EQ(r.ReadSection("[A]"), QString());
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.ReadSection("[C]"), QString());
    // A header with a trailing blank is not the header.
    SectionReader blank(QByteArray("[A] \r\nx\r\n[A] \r\n"));
    EXPECT_EQ(blank.ReadSection("[A]"), QString());
}

TEST(SectionText, IntegersAndFlags)
{
    EXPECT_EQ(SectionToInt(QStringLiteral(" 42")), 42);
    // Leading blanks are accepted, but any text that is not a whole integer throws, the empty text
    // included.
    EXPECT_EQ(SectionToInt(QStringLiteral("-1")), -1);
    for (const char *bad : {"", "x", "1.5", "12a"})
        EXPECT_THROW(SectionToInt(QString::fromLatin1(bad)), VtxError) << bad;
    EXPECT_FALSE(SectionToFlag(QStringLiteral("FALSE")));
    // Only the exact text "FALSE" is false; every other text, even "false", "0" or an empty one,
    // counts as true.
    for (const char *on : {"TRUE", "false", "", "F", "0"})
        EXPECT_TRUE(SectionToFlag(QString::fromLatin1(on))) << on;
}
