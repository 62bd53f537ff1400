/*
 * Reads, builds and writes the deck container as a run of length-prefixed blocks, held in memory
 * as one QByteArray per block ID. EntryReader and FileBlockWalker both parse the 4-byte
 * little-endian length framing. EntryReader works on bytes already in memory, for whole-file reads
 * and for the lists nested inside blocks. FileBlockWalker reads straight from disk, so the static
 * peeks stop after the blocks they need. The two header records stay as raw byte records and are
 * turned back into blocks 1 and 11 only when ContainerBytes assembles the file. StampNotice stands
 * apart and draws a framed notice onto a picture.
 */
#include "DeckContainer.h"

#include "Deck.h"
#include "DescriptionFile.h"
#include "JpegCodec.h"
#include "vtxUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <climits>

namespace vtx {

namespace {

// A list never holds more entries than this; a longer one is taken as damage.
constexpr int kMaxListEntries = 32001;
// The accepted range for a container's block count: ReadDeckFile rejects a header outside it, and
// RecreateBlocks falls back to 102 blocks.
constexpr int kMinBlockCount = 20;
constexpr int kMaxBlockCount = 200;

// Four little-endian bytes, the framing that every block and every list entry uses.
void AppendInt(QByteArray &out, uint32_t value)
{
    char b[4];
    qToLittleEndian<quint32>(value, b);
    out.append(b, 4);
}

// Frames one entry as its size followed by its bytes; an empty entry becomes four zero bytes.
void AppendEntry(QByteArray &out, const QByteArray &entry)
{
    AppendInt(out, uint32_t(entry.size()));
    out.append(entry);
}

// The caller must make sure four bytes exist at pos; EntryReader::Length checks this before
// calling.
uint32_t IntAt(const QByteArray &data, qsizetype pos)
{
    return qFromLittleEndian<quint32>(data.constData() + pos);
}

// Walks over the entries (4-byte length + bytes) of a list. Every length is checked
// against what is left before it is used.
class EntryReader
{
public:
    // Only a reference is kept, so data must outlive the reader; reading starts at position 0.
    explicit EntryReader(const QByteArray &data)
        : m_data(data)
    {
    }
    bool AtEnd() const { return m_pos >= m_data.size(); }
    qsizetype Left() const { return m_data.size() - m_pos; }

    // The next length; throws when fewer than four bytes are left.
    uint32_t Length()
    {
        if (Left() < 4)
            ThrowIndexOutOfBounds();
        const uint32_t n = IntAt(m_data, m_pos);
        m_pos += 4;
        return n;
    }
    // n bytes; throws when the data ends first.
    QByteArray Bytes(uint32_t n)
    {
        // A length larger than what remains throws before anything is copied, so m_pos never
        // passes the end of the data.
        if (qsizetype(n) > Left())
            ThrowIndexOutOfBounds();
        QByteArray out = m_data.mid(m_pos, qsizetype(n));
        m_pos += qsizetype(n);
        return out;
    }
    // Both steps advance m_pos, so successive calls must follow the entry order of the data.
    QByteArray Entry() { return Bytes(Length()); }

private:
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

// Reads blocks of a file one after another without loading the rest.
class FileBlockWalker
{
public:
    bool Open(const QString &path)
    {
        m_file.setFileName(path);
        return m_file.open(QIODevice::ReadOnly);
    }
    // Reads the next block into out (or skips it when out is null). False when its length
    // runs past the end of the file.
    bool Next(QByteArray *out)
    {
        // Size and position are taken before the length is read, so the bound below is measured
        // from the start of this block.
        const qint64 size = m_file.size();
        const qint64 pos = m_file.pos();
        if (size - pos < 4)
            return false;
        char b[4];
        if (m_file.read(b, 4) != 4)
            return false;
        const qint64 n = qFromLittleEndian<quint32>(b);
        // Example: with size 100 and pos 90, six bytes remain after the length, so a length of 6
        // is accepted and 7 rejected.
        if (n > size - pos - 4)
            return false;
        // A short read, where fewer than n bytes come back, also fails.
        if (out) {
            *out = m_file.read(n);
            return out->size() == n;
        }
        // Skipping seeks past the payload instead of reading it, so skipped picture blocks are
        // never loaded into memory.
        return m_file.seek(pos + 4 + n);
    }
    // Reads up to block id (skipping the ones between); throws when the file ends first.
    QByteArray Block(int id)
    {
        // m_next only grows. Blocks before id are skipped, but an id at or below a block already
        // read is not revisited, so the next block in the file is returned instead. Callers
        // therefore ask for IDs in ascending order.
        while (m_next < id) {
            if (!Next(nullptr))
                ThrowIndexOutOfBounds();
            ++m_next;
        }
        QByteArray out;
        if (!Next(&out))
            ThrowIndexOutOfBounds();
        ++m_next;
        return out;
    }
    int NextId() const { return m_next; }

    // Checks block 0 for the magic. A foreign file (also one whose first length is absurd)
    // gets the damaged-file message.
    bool CheckMagic()
    {
        QByteArray magic;
        // Block 0 is decoded as a text block, and the magic only has to appear somewhere in it. An
        // absurd first length makes Next fail, which also lands here.
        if (!Next(&magic) || !DeckContainer::DecodeTextBlock(magic).contains(kDeckMagic)) {
            ShowError(QString::fromUtf8(kMsgNotADeckFile));
            return false;
        }
        // Block 0 is now consumed, so the next Block call counts from ID 1.
        m_next = 1;
        return true;
    }

private:
    QFile m_file;
    int m_next = 0;
};

// Opens a file for a peek: the missing-file and damaged-file messages, then the magic.
bool OpenForPeek(FileBlockWalker &walker, const QString &path)
{
    // A path that is not a regular file and one that cannot be opened both get the not-found
    // message; only a bad block 0 gets the damaged-file message.
    if (!QFileInfo(path).isFile() || !walker.Open(path)) {
        ShowError(QString::fromUtf8(kMsgFileNotFound));
        return false;
    }
    return walker.CheckMagic();
}

// The project's codec, which refuses headers that claim far more pixels than the data
// holds (Qt's reader would allocate them).
QImage DecodePicture(const QByteArray &bytes)
{
    // An empty block returns a null image without reaching the codec; ReadPicture and the peeks
    // treat a null image as no picture.
    if (bytes.isEmpty())
        return {};
    return DecodeJpeg(bytes);
}

// Suit prefixes, indexed by (card - 22) / 14 in PictureFileName.
const char *const kSuitFiles[4] = {"Wands", "Cups", "Swords", "Coins"};

} // namespace

// ---- Header records ---------------------------------------------------------------------

void RawRecord::Assign(const QByteArray &data)
{
    // Only the overlap is copied. Shorter data leaves the remaining record bytes as they were, and
    // longer data is cut at the record size, so a header block of any length can be assigned.
    const qsizetype n = std::min(data.size(), m_bytes.size());
    std::copy(data.constBegin(), data.constBegin() + n, m_bytes.begin());
}

int32_t RawRecord::Int(int offset) const
{
    // Reads four little-endian bytes at offset. Offsets come from the fixed layouts of the
    // subclasses and are not checked.
    return qFromLittleEndian<qint32>(m_bytes.constData() + offset);
}

void RawRecord::SetInt(int offset, int32_t value)
{
    qToLittleEndian<qint32>(value, m_bytes.data() + offset);
}

QString RawRecord::ShortString(int offset) const
{
    // The length byte is read unsigned, giving 0..255; mid stops at the record's end if the length
    // claims more bytes than are there.
    const int n = static_cast<unsigned char>(m_bytes[offset]);
    return FromCp1251(m_bytes.mid(offset + 1, n));
}

void RawRecord::SetShortString(int offset, const QString &text)
{
    // The 255 limit applies to the encoded Windows-1251 bytes, not to characters.
    const QByteArray bytes = ToCp1251(text).left(255);
    // All 256 bytes of the field are zeroed first, so a shorter new string leaves none of the old
    // one behind.
    Clear(offset, offset + 255);
    m_bytes[offset] = char(bytes.size());
    std::copy(bytes.constBegin(), bytes.constEnd(), m_bytes.begin() + offset + 1);
}

void RawRecord::Clear(int from, int to)
{
    // to is inclusive, hence the +1: Clear(288, 307) zeroes 20 bytes.
    std::fill(m_bytes.begin() + from, m_bytes.begin() + to + 1, '\0');
}

int DeckFileHeader::BlockCount() const
{
    // Kind 0 has a fixed layout of IDs 0..101: cards at 20..97, the extra arcana at 98 and blanks
    // at 99..101.
    if (Kind() == 0)
        return 102;
    // Computed in 64 bits. ArcanaPlusBlanks 60 gives 80 blocks, while a damaged value near INT_MAX
    // gives -1 instead of wrapping; the 20..200 range checks then reject it.
    const qint64 n = qint64(ArcanaPlusBlanks()) + 20;
    return n > INT_MAX || n < INT_MIN ? -1 : int(n);
}

DeckFileHeader DeckFileHeader::Presets(const QString &fileName, int arcanaCount, int blankCount,
                                       bool strengthIsEight, bool isPackage)
{
    // Starts from an all-zero record, so every field not set below stays zero.
    DeckFileHeader h;
    h.SetKind(0);
    h.SetIsPackage(isPackage);
    h.SetReserved264(100);
    h.SetFileName(fileName);
    h.SetArcanaCount(arcanaCount);
    h.SetBlankCount(blankCount);
    h.SetArcanaPlusBlanks(arcanaCount + blankCount);
    h.SetHas79(arcanaCount == 79);
    h.SetStrengthIsEight(strengthIsEight);
    // Kind was set to 0 above, so this always stores 102.
    h.SetStoredBlockCount(h.BlockCount());
    return h;
}

// ---- Text blocks and lists --------------------------------------------------------------

QByteArray DeckContainer::EncodeTextBlock(const QString &text)
{
    QByteArray out;
    QString line;
    // pending marks characters written since the last line break. Without it a text not ending in
    // a newline would lose its last line; with it a trailing newline adds no empty line. Examples:
    // "a\r\nb" gives "a\r\nb\r\n", "a\n" gives "a\r\n", and "" gives no bytes.
    bool pending = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += ToCp1251(line) + "\r\n";
            line.clear();
            pending = false;
            // CR LF counts as one break, while a lone CR or LF breaks on its own, so "a\rb" and
            // "a\nb" both encode like "a\r\nb".
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            line += c;
            pending = true;
        }
    }
    if (pending)
        out += ToCp1251(line) + "\r\n";
    return out;
}

QString DeckContainer::DecodeTextBlock(const QByteArray &bytes)
{
    const QString text = FromCp1251(bytes);
    QString joined;
    joined.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // Every CR, LF or CR LF becomes CR LF, so texts with either line-ending style decode
            // alike.
            joined += QLatin1String("\r\n");
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            joined += c;
        }
    }
    return TrimRightBlanks(joined);
}

QStringList DeckContainer::ReadTextList(const QByteArray &data, int count)
{
    // Checked before the loop, so a damaged count cannot build a huge list.
    if (count > kMaxListEntries)
        ThrowIndexOutOfBounds();
    QStringList list;
    EntryReader reader(data);
    for (int i = 0; i < count; ++i)
        list << (reader.AtEnd() ? QString() : DecodeTextBlock(reader.Entry()));
    return list;
}

QByteArray DeckContainer::WriteTextList(const QStringList &list)
{
    QByteArray out;
    for (const QString &s : list)
        AppendEntry(out, EncodeTextBlock(s));
    return out;
}

QStringList DeckContainer::ReadRawList(int id) const
{
    const QByteArray &data = BlockStream(id);
    QStringList list;
    EntryReader reader(data);
    // Stops after kMaxListEntries entries or when fewer than four bytes remain, so a tail under
    // four bytes is ignored.
    for (int i = 0; i < kMaxListEntries && reader.Left() >= 4; ++i) {
        const uint32_t n = reader.Length();
        // A length that reaches the end of the data ends the list without adding an entry, whether
        // the entry is empty or has no bytes behind it.
        if (reader.AtEnd())
            break;
        list << FromCp1251(reader.Bytes(n));
    }
    return list;
}

void DeckContainer::WriteRawList(const QStringList &list, int id)
{
    QByteArray out;
    for (const QString &s : list)
        AppendEntry(out, ToCp1251(s));
    // An ID outside the container drops the list without a change.
    if (id >= 0 && id < BlockCount())
        m_blocks[id] = out;
}

QStringList DeckContainer::DefaultGroupNames()
{
    return {"Старшие Арканы", "Жезлы", "Кубки", "Мечи", "Денарии", "79 Аркан", "Пустые карты"};
}

void DeckContainer::WriteGroupNames()
{
    // Seven names, matching the GroupCount of 7 that SetTextHeader sets for Kind 0.
    WriteRawList(DefaultGroupNames(), kBlockGroupNames);
}

// ---- Container --------------------------------------------------------------------------

DeckContainer::DeckContainer()
{
    // The default header is all zero, so Kind 0 gives 102 empty blocks.
    RecreateBlocks();
}

void DeckContainer::RecreateBlocks()
{
    const int n = m_fileHeader.BlockCount();
    // An out-of-range count, including -1 from overflow, falls back to 102, so m_blocks is never
    // sized from a damaged header. Every block comes back empty.
    m_blocks.assign(n >= kMinBlockCount && n <= kMaxBlockCount ? n : 102, QByteArray());
}

const QByteArray &DeckContainer::BlockStream(int id) const
{
    // Returned for a bad ID so that callers always receive a valid reference; it is shared and
    // never written.
    static const QByteArray empty;
    return id >= 0 && id < BlockCount() ? m_blocks[id] : empty;
}

bool DeckContainer::ReadDeckFile(const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        ShowError(QString::fromUtf8(kMsgFileNotFound));
        return false;
    }
    QByteArray file;
    if (!ReadWholeFile(path, file)) {
        ShowError(QString::fromUtf8(kMsgFileNotFound));
        return false;
    }
    const auto damaged = [] {
        ShowError(QString::fromUtf8(kMsgNotADeckFile));
        return false;
    };

    // Blocks are taken in file order; a length beyond the end is damage.
    EntryReader reader(file);
    // Each call consumes one framed entry of the file, in file order.
    const auto nextBlock = [&reader] { return reader.Entry(); };

    QByteArray magic, header;
    // Only failures in blocks 0 and 1 become the damaged-file message; later overruns throw out of
    // this method.
    try {
        magic = nextBlock();
        if (!DecodeTextBlock(magic).contains(kDeckMagic))
            return damaged();
        header = nextBlock();
    } catch (const VtxError &) {
        return damaged();
    }
    // Block 1 is copied over the current header, so a block shorter than 316 bytes keeps the
    // current header's remaining bytes.
    DeckFileHeader fileHeader = m_fileHeader;
    fileHeader.Assign(header);
    const int count = fileHeader.BlockCount();
    if (count < kMinBlockCount || count > kMaxBlockCount)
        return damaged();
    // StoredBlockCount is replaced by the derived count; the value stored in the file is not used.
    fileHeader.SetStoredBlockCount(count);

    // Blocks go into a local vector that is committed only after every block has arrived, so a
    // throw in the loop leaves the container as it was.
    std::vector<QByteArray> blocks(count);
    blocks[0] = magic;
    blocks[1] = header;
    for (int i = 2; i < count; ++i)
        blocks[i] = nextBlock(); // throws "Index Out Of Bounds" on a short file

    m_fileHeader = fileHeader;
    m_blocks = std::move(blocks);
    // Overlaid on the current text header like the file header, so bytes beyond a short block 11
    // are kept.
    m_textHeader.Assign(m_blocks[kBlockTextHeader]);
    return true;
}

bool DeckContainer::ReadPicture(QImage &picture, int id) const
{
    // picture stays unchanged when the block is empty or does not decode.
    const QImage image = DecodePicture(BlockStream(id));
    if (image.isNull())
        return false;
    picture = image;
    return true;
}

QString DeckContainer::ReadText(int id) const
{
    return DecodeTextBlock(BlockStream(id));
}

DeckContainer::CardTexts DeckContainer::ReadCardTexts() const
{
    CardTexts texts;
    const QByteArray &data = BlockStream(kBlockCardTexts);
    // An empty block 14 yields six empty lists rather than lists of empty strings.
    if (data.isEmpty())
        return texts;
    EntryReader reader(data);
    for (int k = 0; k < kTextKinds; ++k)
        texts[k] = ReadTextList(reader.Entry(), BlockCount());
    return texts;
}

void DeckContainer::WriteText(const QString &text, int id)
{
    if (id >= 0 && id < BlockCount())
        m_blocks[id] = EncodeTextBlock(text);
}

void DeckContainer::WriteCardTexts(const QStringList &normal, const QStringList &turned,
                                   const QStringList &description, const QStringList &sense,
                                   const QStringList &addition)
{
    const int n = BlockCount();
    const auto padded = [n](const QStringList &list) {
        // Each list is cut or padded to exactly BlockCount() items. With 102 blocks, a 78-item
        // list gets 24 empty texts appended, so IDs line up when the lists are read back.
        QStringList out = list.mid(0, n);
        while (out.size() < n)
            out << QString();
        return out;
    };
    QByteArray out;
    for (const QStringList *list : {&normal, &turned, &description, &sense, &addition})
        AppendEntry(out, WriteTextList(padded(*list)));
    // The sixth kind is always stored as BlockCount() empty texts, so the block always holds six
    // entries.
    AppendEntry(out, WriteTextList(padded({})));
    // Index 14 is always valid because the container has at least 20 blocks.
    m_blocks[kBlockCardTexts] = out;
}

void DeckContainer::WriteBlock(const QByteArray &data, int id)
{
    if (id >= 0 && id < BlockCount())
        m_blocks[id] = data;
}

bool DeckContainer::LoadPictureFile(const QString &path, int id)
{
    QByteArray bytes;
    // All checks and the read happen before the assignment, so on any failure block id keeps its
    // bytes.
    if (id < 0 || id >= BlockCount() || !QFileInfo(path).isFile() || !ReadWholeFile(path, bytes))
        return false;
    m_blocks[id] = bytes;
    return true;
}

void DeckContainer::WritePublication(const QString &text, const DeckPublication &record)
{
    // Block 5 nests two levels: one outer entry holding two inner entries, first the text and then
    // the record's raw bytes.
    QByteArray entry;
    AppendEntry(entry, ToCp1251(text));
    AppendEntry(entry, record.Bytes());
    QByteArray block;
    AppendEntry(block, entry);
    m_blocks[kBlockPublication] = block;
}

bool DeckContainer::ReadPublication(QString &text, DeckPublication &record) const
{
    const QByteArray &data = BlockStream(kBlockPublication);
    if (data.isEmpty())
        return false;
    EntryReader outer(data);
    // Only the first outer entry is used. An entry missing at either level throws.
    const QByteArray entry = outer.Entry(); // bytes after it are left-overs
    EntryReader inner(entry);
    text = FromCp1251(inner.Entry());
    // Read into a temporary, so record is replaced only after both inner entries have been read;
    // text may already be set when the second one throws.
    DeckPublication r;
    r.Assign(inner.Entry());
    record = r;
    return true;
}

void DeckContainer::SetFileHeader(const DeckFileHeader &header)
{
    m_fileHeader = header;
    // The stored count follows the new header, and every block is discarded, including names,
    // texts and pictures.
    m_fileHeader.SetStoredBlockCount(m_fileHeader.BlockCount());
    RecreateBlocks();
}

void DeckContainer::SetTextHeader(const DeckTextHeader &header)
{
    m_textHeader = header;
    const int kind = m_fileHeader.Kind();
    // Kind 0 uses seven groups, Kind 1 three, and any other kind one.
    m_textHeader.SetGroupCount(kind == 0 ? 7 : kind == 1 ? 3 : 1);
    m_textHeader.SetTextKindCount(kTextKinds);
}

QByteArray DeckContainer::ContainerBytes()
{
    // The magic and both header blocks are regenerated on every call, overwriting whatever was
    // read.
    m_blocks[kBlockMagic] = EncodeTextBlock(QString::fromLatin1(kDeckMagic));
    // Each flag is set exactly when block 8 or block 9, respectively, holds bytes.
    m_fileHeader.SetHasBackground(!m_blocks[kBlockBackground].isEmpty());
    m_fileHeader.SetHasBoxBack(!m_blocks[kBlockBoxBack].isEmpty());
    m_fileHeader.ClearForWriting();
    m_blocks[kBlockFileHeader] = m_fileHeader.Bytes();
    m_textHeader.ClearForWriting();
    m_blocks[kBlockTextHeader] = m_textHeader.Bytes();
    QByteArray out;
    // Every block, empty ones included, is framed in ID order, so a block's position in the file
    // equals its ID.
    for (const QByteArray &block : m_blocks)
        AppendEntry(out, block);
    return out;
}

bool DeckContainer::WriteDeckFile(const QString &path, QString *error)
{
    // ContainerBytes updates the headers in memory even when the write then fails.
    return WriteFileAtomic(path, ContainerBytes(), error);
}

const QByteArray *DeckContainer::PictureStream(int id) const
{
    // IDs 7..10 are always valid indexes because the container has at least 20 blocks; card and
    // blank IDs must be below BlockCount().
    const bool picture = (id >= 7 && id <= 10) || (id >= kBlockFirstCard && id < BlockCount());
    if (!picture || m_blocks[id].isEmpty())
        return nullptr;
    return &m_blocks[id];
}

// ---- Items ------------------------------------------------------------------------------

QString DeckContainer::CardTitle(int id, bool strengthIsEight)
{
    switch (id) {
    case 7:
        return QStringLiteral("Обложка коробки с колодой (фронтальная часть)");
    case 8:
        return QStringLiteral("Фоновый рисунок для колоды");
    case 9:
        return QStringLiteral("Обложка коробки с колодой (тыльная часть)");
    case 10:
        return QStringLiteral("Рубашка карты");
    case 98:
        return QString::fromUtf8(kExtraArcanaTitle);
    case 99:
    case 100:
    case 101:
        return QString::fromUtf8(kBlankCardTitle);
    default:
        break;
    }
    // An ID that matched no case above and lies outside the cards gives an empty title; card IDs
    // are passed on as an index counted from 0.
    if (id < kBlockFirstCard || id >= kBlockFirstCard + kCardCount)
        return {};
    return ::CardTitle(id - kBlockFirstCard, strengthIsEight);
}

QString DeckContainer::PictureFileName(int id)
{
    switch (id) {
    case 7:
        return QStringLiteral("ETC1.jpg");
    case 8:
        return QStringLiteral("Table.jpg");
    case 9:
        return QStringLiteral("ETC2.jpg");
    case 10:
        return QStringLiteral("BackL.jpg");
    default:
        break;
    }
    // Blank picture names are numbered from 1: ID 98 gives Blank1.jpg and ID 101 gives Blank4.jpg.
    if (id >= 98 && id <= 101)
        return QStringLiteral("Blank%1.jpg").arg(id - 97);
    if (id < 20 || id > 97)
        return {};
    const int card = id - 20;
    // The first 22 cards are major arcana: ID 20 gives Major00.jpg and ID 41 gives Major21.jpg.
    if (card < 22)
        return QStringLiteral("Major%1.jpg").arg(card, 2, 10, QLatin1Char('0'));
    // Four suits of 14 follow. ID 42 is card 22, suit 0, rank 0, giving Wands01.jpg; ID 97 is card
    // 77, suit 3, rank 13, giving Coins14.jpg.
    const int suit = (card - 22) / 14, rank = (card - 22) % 14;
    return QStringLiteral("%1%2.jpg").arg(kSuitFiles[suit]).arg(rank + 1, 2, 10, QLatin1Char('0'));
}

QString DeckContainer::IdFilter(int kind) const
{
    // Widened to 64 bits before adding 19, so a damaged count cannot overflow; ArcanaCount 78
    // gives ID<=97.
    const QString cards =
        QStringLiteral("((ID>=20) and (ID<=%1))").arg(qint64(m_fileHeader.ArcanaCount()) + 19);
    if (kind == 1)
        return cards;
    if (kind != 0)
        return {};
    // For any kind other than 0, the picture filter is the empty "()".
    if (m_fileHeader.Kind() != 0)
        return QStringLiteral("()");
    QString x = QStringLiteral("((ID>=7) and (ID<=10)) or") + cards;
    const int blanks = m_fileHeader.BlankCount();
    // One blank is written as an equality and more as a range from 99; BlankCount 3 gives ID<=101.
    if (blanks == 1)
        x += QStringLiteral(" or (ID=99)");
    else if (blanks != 0)
        x += QStringLiteral(" or ((ID>=99) and (ID<=%1))").arg(qint64(blanks) + 98);
    return u'(' + x + u')';
}

// ---- Peeks ------------------------------------------------------------------------------

bool DeckContainer::PeekCover(const QString &path, QImage *cover, QImage *background)
{
    FileBlockWalker walker;
    if (!OpenForPeek(walker, path))
        return false;
    // Read even when cover is null; the bytes are then discarded.
    const QByteArray coverBytes = walker.Block(kBlockCover);
    if (cover)
        *cover = DecodePicture(coverBytes);
    if (background) {
        const QImage table = DecodePicture(walker.Block(kBlockBackground));
        if (!table.isNull()) {
            // A null or zero-size background takes the picture as it is; otherwise the picture is
            // scaled to the background's rectangle and painted over it.
            if (background->isNull() || background->size().isEmpty()) {
                *background = table;
            } else {
                QPainter painter(background);
                painter.drawImage(background->rect(), table);
            }
        }
    }
    return true;
}

bool DeckContainer::PeekInfo(const QString &path, QImage *background, int &arcanaCount,
                             bool &hasBackground)
{
    FileBlockWalker walker;
    if (!OpenForPeek(walker, path))
        return false;
    DeckFileHeader header;
    // Only block 1 is needed. It overlays a zero record, so a short block leaves the remaining
    // fields zero.
    header.Assign(walker.Block(kBlockFileHeader));
    arcanaCount = header.ArcanaCount();
    hasBackground = header.HasBackground();
    // Block 8 is read only when the caller asks for it and the header flag is set; otherwise the
    // walk ends after block 1.
    if (background && hasBackground)
        *background = DecodePicture(walker.Block(kBlockBackground));
    return true;
}

QString DeckContainer::ReadDescription(const QString &path)
{
    FileBlockWalker walker;
    if (!OpenForPeek(walker, path))
        return {};
    // Blocks are requested in ascending order, 2, 3, 4 and then 11, because the walker only moves
    // forward.
    const QString name = CapName(DecodeTextBlock(walker.Block(kBlockDeckName)));
    QString description = DecodeTextBlock(walker.Block(kBlockDescription));
    const QString advertisement = DecodeTextBlock(walker.Block(kBlockAdvertisement));
    DeckTextHeader header;
    header.Assign(walker.Block(kBlockTextHeader));
    // An empty description is replaced by the name, centred and in bold markup.
    if (IsBlank(description))
        description = QStringLiteral("<center><b>") + name + QStringLiteral("</b></center>");
    if (!IsBlank(header.RightsNotice()))
        description += QStringLiteral("\r\n\r\n") + header.RightsNotice();
    if (!IsBlank(advertisement))
        description += QStringLiteral("\r\n\r\n") + advertisement;
    return description;
}

bool DeckContainer::PeekName(const QString &path, QString &name, bool &possibleTurned)
{
    FileBlockWalker walker;
    if (!OpenForPeek(walker, path))
        return false;
    name = CapName(DecodeTextBlock(walker.Block(kBlockDeckName)));
    DeckTextHeader header;
    header.Assign(walker.Block(kBlockTextHeader));
    possibleTurned = header.PossibleTurned();
    return true;
}

QString DeckContainer::ReadRightsNotice(const QString &path)
{
    FileBlockWalker walker;
    if (!OpenForPeek(walker, path))
        return {};
    DeckTextHeader header;
    header.Assign(walker.Block(kBlockTextHeader));
    return header.RightsNotice();
}

bool DeckContainer::PeekPackage(const QString &path, QImage *cover, QString &advertisement,
                                QString &description, QString &name, QImage *background)
{
    FileBlockWalker walker;
    if (!OpenForPeek(walker, path))
        return false;
    name = CapName(DecodeTextBlock(walker.Block(kBlockDeckName)));
    description = DecodeTextBlock(walker.Block(kBlockDescription));
    advertisement = DecodeTextBlock(walker.Block(kBlockAdvertisement));
    // Blocks 7 and 8 are read even when their outputs are null, keeping the ascending walk 2, 3,
    // 4, 7, 8.
    const QByteArray coverBytes = walker.Block(kBlockCover);
    if (cover)
        *cover = DecodePicture(coverBytes);
    const QByteArray table = walker.Block(kBlockBackground);
    if (background)
        *background = DecodePicture(table);
    return true;
}

// ---- Rights notice on a cover ----------------------------------------------------------

void StampNotice(QImage &picture, const QString &text, int placement)
{
    if (picture.isNull())
        return;
    // The box covers 90% of the width: a 400-pixel-wide cover gets a 360-pixel box. Very narrow
    // pictures round to 0 and are left untouched.
    const int boxWidth = Round(0.9 * picture.width());
    if (boxWidth <= 0)
        return;
    QString normalized = text;
    // CR LF, lone CR and lone LF all split lines; blank lines are dropped below.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    struct Line
    {
        QString text;
        QFont font;
        int height;
    };
    std::vector<Line> lines;
    for (const QString &line : normalized.split(u'\n')) {
        if (IsBlank(line))
            continue;
        Line chosen{line, QFont(), 0};
        // Tries sizes 12 down to 5 and keeps the first whose line fits with 4 pixels to spare on
        // each side; if none fits, size 5 is kept and the line overflows.
        for (int size = 12; size >= 5; --size) {
            QFont font(QStringLiteral("Times New Roman"));
            // Sizes are points on a 96 pixels-per-inch screen.
            font.setPixelSize(Round(size * 96.0 / 72.0));
            const QFontMetrics metrics(font);
            chosen.font = font;
            chosen.height = metrics.height();
            if (metrics.horizontalAdvance(line) <= boxWidth - 8)
                break;
        }
        lines.push_back(chosen);
    }
    // 4 pixels of padding above and below the lines, inside the 2-pixel frame.
    int boxHeight = 8;
    for (const Line &l : lines)
        boxHeight += l.height;

    QImage box(boxWidth, boxHeight, QImage::Format_RGB32);
    box.fill(Qt::white);
    {
        QPainter p(&box);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 0, 0));
        // The four frame strips are 2-pixel filled rectangles, drawn with no pen.
        p.drawRect(0, 0, boxWidth, 2);
        p.drawRect(0, boxHeight - 2, boxWidth, 2);
        p.drawRect(0, 0, 2, boxHeight);
        p.drawRect(boxWidth - 2, 0, 2, boxHeight);
        p.setPen(QColor(255, 0, 0));
        int y = 4;
        for (const Line &l : lines) {
            p.setFont(l.font);
            // Lines are centred and stacked from y = 4, each in its own font and height.
            p.drawText(QRect(0, y, boxWidth, l.height), Qt::AlignHCenter | Qt::AlignTop, l.text);
            y += l.height;
        }
    }

    // The margin is 5% of the width. A 400x600 cover with a 100-pixel box gets top 20 for
    // placement 0 and 480 for placement 2.
    const int margin = Round(0.05 * picture.width());
    const int top = placement == 0   ? margin
                    : placement == 2 ? picture.height() - boxHeight - margin
                                     : Round((picture.height() - boxHeight) / 2.0);
    const int left = Round((picture.width() - boxWidth) / 2.0);

    // RGB32 lets each scanline be read as QRgb below.
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    // The picture contributes 80/255 of each blended pixel and the box the rest, so white over
    // black becomes 175.
    const double alpha = 80.0 / 255.0;
    for (int y = 0; y < boxHeight; ++y) {
        const int py = top + y;
        // Box pixels that lie outside the picture keep their own colours.
        if (py < 0 || py >= source.height())
            continue;
        QRgb *row = reinterpret_cast<QRgb *>(box.scanLine(y));
        const QRgb *under = reinterpret_cast<const QRgb *>(source.constScanLine(py));
        for (int x = 0; x < boxWidth; ++x) {
            const int px = left + x;
            // Pure red pixels, which are the frame and the fully covered text, keep their red
            // without blending; anti-aliased text edges are blended.
            if (px < 0 || px >= source.width() || (row[x] & 0xFFFFFF) == 0xFF0000)
                continue;
            const auto mix = [alpha](int a, int b) { return Round(alpha * a + (1 - alpha) * b); };
            row[x] =
                qRgb(mix(qRed(under[px]), qRed(row[x])), mix(qGreen(under[px]), qGreen(row[x])),
                     mix(qBlue(under[px]), qBlue(row[x])));
        }
    }
    QPainter p(&picture);
    // The blended box replaces the picture's pixels in its rectangle, and QPainter clips any part
    // outside the picture.
    p.drawImage(left, top, box);
}

} // namespace vtx
