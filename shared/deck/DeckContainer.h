#pragma once
// The deck file container (".vxk" deck files, ".vxo" packages): a sequence of blocks, each a
// 32-bit little-endian length and that many bytes; block i carries item ID i. Texts are
// Windows-1251. DeckContainer reads and writes the whole container; its static peeks read
// only the blocks they need.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace vtx {

inline const char *const kDeckMagic = "Vaticinatorix2!";
inline const char *const kMsgFileNotFound = "Файл не найден.";
inline const char *const kMsgNotADeckFile = "Файл повреждён или не является файлом с колодой.";

// Block IDs of the container.
enum DeckBlock : int {
    kBlockMagic = 0,
    kBlockFileHeader = 1,
    kBlockDeckName = 2,
    kBlockDescription = 3,
    kBlockAdvertisement = 4,
    kBlockPublication = 5,
    kBlockCover = 7,      // box front, "ETC1"
    kBlockBackground = 8, // table background, "Table"
    kBlockBoxBack = 9,    // box back, "ETC2"
    kBlockBack = 10,      // card back, "BackL"
    kBlockTextHeader = 11,
    kBlockNames = 12,
    kBlockGroupNames = 13,
    kBlockCardTexts = 14,
    kBlockSources = 15,
    kBlockFirstCard = 20, // card n at 20 + n
    kBlockExtraArcana = 98,
    kBlockFirstBlank = 99, // blanks at 99..101
};

// The text kinds of block 14, in stored order.
enum CardTextKind : int {
    kTextNormal = 0,
    kTextTurned = 1,
    kTextDescription = 2,
    kTextSense = 3,
    kTextAddition = 4,
    kTextSpare = 5,
    kTextKinds = 6,
};

// A fixed-size header record kept as its raw bytes, so that bytes this program does not
// interpret survive a read and write.
class RawRecord
{
public:
    explicit RawRecord(int size)
        : m_bytes(size, '\0')
    {
    }
    const QByteArray &Bytes() const { return m_bytes; }
    // Copies the first bytes of data over the record; bytes beyond data keep their value.
    void Assign(const QByteArray &data);

protected:
    int32_t Int(int offset) const;
    void SetInt(int offset, int32_t value);
    bool Flag(int offset) const { return m_bytes[offset] != '\0'; }
    void SetFlag(int offset, bool value) { m_bytes[offset] = value ? 1 : 0; }
    // A string of one length byte and up to 255 characters in 256 bytes.
    QString ShortString(int offset) const;
    void SetShortString(int offset, const QString &text);
    void Clear(int from, int to); // bytes from..to inclusive

    QByteArray m_bytes;
};

// Block 1.
class DeckFileHeader : public RawRecord
{
public:
    static constexpr int kSize = 316;
    DeckFileHeader()
        : RawRecord(kSize)
    {
    }

    int Kind() const { return Int(0); }
    void SetKind(int v) { SetInt(0, v); }
    bool IsPackage() const { return Flag(4); }
    void SetIsPackage(bool v) { SetFlag(4, v); }
    QString FileName() const { return ShortString(5); }
    void SetFileName(const QString &v) { SetShortString(5, v); }
    int Reserved264() const { return Int(264); }
    void SetReserved264(int v) { SetInt(264, v); }
    int StoredBlockCount() const { return Int(268); }
    void SetStoredBlockCount(int v) { SetInt(268, v); }
    int ArcanaCount() const { return Int(272); }
    void SetArcanaCount(int v) { SetInt(272, v); }
    int ArcanaPlusBlanks() const { return Int(276); }
    void SetArcanaPlusBlanks(int v) { SetInt(276, v); }
    int BlankCount() const { return Int(280); }
    void SetBlankCount(int v) { SetInt(280, v); }
    bool Has79() const { return Flag(284); }
    void SetHas79(bool v) { SetFlag(284, v); }
    bool HasBoxBack() const { return Flag(285); }
    void SetHasBoxBack(bool v) { SetFlag(285, v); }
    bool HasBackground() const { return Flag(286); }
    void SetHasBackground(bool v) { SetFlag(286, v); }
    bool StrengthIsEight() const { return Flag(308); }
    void SetStrengthIsEight(bool v) { SetFlag(308, v); }

    // 102 for a Tarot deck (Kind 0), otherwise ArcanaPlusBlanks + 20.
    int BlockCount() const;

    // What the deck creator proposes for a new project: Kind 0, the given counts and name,
    // 100 at offset 264, every other field zero.
    static DeckFileHeader Presets(const QString &fileName, int arcanaCount, int blankCount,
                                  bool strengthIsEight, bool isPackage);
    // Clears the bytes a writer clears (288..307 and 309..312).
    void ClearForWriting()
    {
        Clear(288, 307);
        Clear(309, 312);
    }
};

// Block 11.
class DeckTextHeader : public RawRecord
{
public:
    static constexpr int kSize = 304;
    DeckTextHeader()
        : RawRecord(kSize)
    {
    }

    QString RightsNotice() const { return ShortString(0); }
    void SetRightsNotice(const QString &v) { SetShortString(0, v); }
    bool PossibleTurned() const { return Flag(256); }
    void SetPossibleTurned(bool v) { SetFlag(256, v); }
    int GroupCount() const { return Int(260); }
    void SetGroupCount(int v) { SetInt(260, v); }
    int TextKindCount() const { return Int(264); }
    void SetTextKindCount(int v) { SetInt(264, v); }
    bool HasDescription() const { return Flag(268); }
    void SetHasDescription(bool v) { SetFlag(268, v); }
    bool HasSense() const { return Flag(269); }
    void SetHasSense(bool v) { SetFlag(269, v); }
    bool HasTextNormal() const { return Flag(270); }
    void SetHasTextNormal(bool v) { SetFlag(270, v); }
    bool HasTextTurned() const { return Flag(271); }
    void SetHasTextTurned(bool v) { SetFlag(271, v); }
    bool HasAddition() const { return Flag(272); }
    void SetHasAddition(bool v) { SetFlag(272, v); }

    void ClearForWriting() { Clear(276, 300); }
};

// The record inside block 5: nine 256-byte strings and 16 zero bytes.
class DeckPublication : public RawRecord
{
public:
    static constexpr int kSize = 2320;
    enum Field { Author, Artist, Instruction, Publisher, Year, ISBN, FieldCount = 9 };
    DeckPublication()
        : RawRecord(kSize)
    {
    }
    QString Get(Field f) const { return ShortString(256 * f); }
    void Set(Field f, const QString &v) { SetShortString(256 * f, v); }
};

class DeckContainer
{
public:
    using CardTexts = std::array<QStringList, kTextKinds>;

    DeckContainer();

    // ---- Reader ----

    // Loads the whole file. Shows "Файл не найден." or the damaged-file message and returns
    // false; throws VtxError("Index Out Of Bounds") when a block runs past the file's end.
    bool ReadDeckFile(const QString &path);
    // Decodes the JPEG of block id; false when the block is empty or not a picture.
    bool ReadPicture(QImage &picture, int id) const;
    // Block id as a text block (lines joined by CR LF, trailing blanks removed).
    QString ReadText(int id) const;
    // Block id as an entry list of raw characters; an empty last entry is not returned.
    QStringList ReadRawList(int id) const;
    // count entries of text blocks; entries beyond the stored ones are empty.
    static QStringList ReadTextList(const QByteArray &data, int count);
    // Block 14 as six lists of BlockCount() texts each (all empty when the block is).
    CardTexts ReadCardTexts() const;
    // The bytes of block id; empty for an ID outside the container.
    const QByteArray &BlockStream(int id) const;
    int BlockCount() const { return int(m_blocks.size()); }

    const DeckFileHeader &FileHeader() const { return m_fileHeader; }
    const DeckTextHeader &TextHeader() const { return m_textHeader; }

    // ---- Peeks (each reads the file itself, only up to the blocks it needs) ----

    // cover := block 7 when cover is given; block 8 into background: assigned when the
    // background is null, else stretched over it.
    static bool PeekCover(const QString &path, QImage *cover, QImage *background);
    // ArcanaCount and HasBackground of the header; block 8 into background when given and
    // HasBackground is set.
    static bool PeekInfo(const QString &path, QImage *background, int &arcanaCount,
                         bool &hasBackground);
    // The description for the deck chooser: description (or the centred bold name), the
    // rights notice and the advertisement, each after an empty line.
    static QString ReadDescription(const QString &path);
    // Block 2 and PossibleTurned. True even for a foreign file (after the message).
    static bool PeekName(const QString &path, QString &name, bool &possibleTurned);
    static QString ReadRightsNotice(const QString &path);
    // Blocks 7, 4, 3, 2 and 8.
    static bool PeekPackage(const QString &path, QImage *cover, QString &advertisement,
                            QString &description, QString &name, QImage *background);

    // ---- Writer ----

    void WriteText(const QString &text, int id);
    void WriteRawList(const QStringList &list, int id);
    static QByteArray WriteTextList(const QStringList &list);
    // Block 14 from five lists indexed by ID; the sixth list is written with empty entries.
    void WriteCardTexts(const QStringList &normal, const QStringList &turned,
                        const QStringList &description, const QStringList &sense,
                        const QStringList &addition);
    void WritePicture(const QByteArray &jpeg, int id) { WriteBlock(jpeg, id); }
    // Block id := data as it is (ignored for an ID outside the container).
    void WriteBlock(const QByteArray &data, int id);
    // Block id := the file's bytes when it exists; otherwise the block stays as it is.
    bool LoadPictureFile(const QString &path, int id);
    void WritePublication(const QString &text, const DeckPublication &record);
    bool ReadPublication(QString &text, DeckPublication &record) const;
    // Replaces the file header; the blocks are recreated empty for its BlockCount.
    void SetFileHeader(const DeckFileHeader &header);
    // Replaces the text header and sets GroupCount and TextKindCount.
    void SetTextHeader(const DeckTextHeader &header);
    // Block 13 := the seven default group names.
    void WriteGroupNames();
    // The whole container, written atomically. False (with the reason) when it fails.
    bool WriteDeckFile(const QString &path, QString *error = nullptr);
    // The container's bytes as WriteDeckFile writes them (sets the header flags as well).
    QByteArray ContainerBytes();

    // A picture block (IDs 7..10 and 20..BlockCount-1) when it is not empty, else nullptr.
    const QByteArray *PictureStream(int id) const;

    QString CardTitle(int id) const { return CardTitle(id, m_fileHeader.StrengthIsEight()); }
    static QString CardTitle(int id, bool strengthIsEight);
    static QString PictureFileName(int id);
    // The record filter of the creator's item list: kind 0 pictures, 1 card texts.
    QString IdFilter(int kind) const;

    static QStringList DefaultGroupNames();
    // Bytes of a text block: each line followed by CR LF; an empty text gives no bytes.
    static QByteArray EncodeTextBlock(const QString &text);
    static QString DecodeTextBlock(const QByteArray &bytes);

private:
    void RecreateBlocks();

    std::vector<QByteArray> m_blocks;
    DeckFileHeader m_fileHeader;
    DeckTextHeader m_textHeader;
};

// Stamps a rights notice onto a cover: a white box with a red frame and red lines,
// blended into the picture. placement 0 top, 2 bottom, otherwise centred.
void StampNotice(QImage &picture, const QString &text, int placement);

} // namespace vtx
