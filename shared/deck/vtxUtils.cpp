/*
 * Holds the program's small shared helpers: Windows-1251 conversion from tables built once through
 * iconv, the data folder and case-insensitive path resolution, checks on stored relative names,
 * user messages, error texts for system codes, and whole-file reading and atomic writing. Every
 * message call goes through Messages(), which picks the installed sink or else the stderr one. A
 * RecordingSink installs itself when built and puts back the sink it found when destroyed, so
 * nested ones must end in reverse order. WriteFileAtomic turns errno into a readable reason
 * through SystemErrorText.
 */
#include "vtxUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <unordered_map>

namespace vtx {

// ---- Windows-1251 ---------------------------------------------------------------------

namespace {

// The codec is a single-byte one, so iconv is asked once per byte value and the answers
// are kept as two tables; conversions then cost a table look-up per character.
struct Cp1251Tables
{
    // Indexed by byte value, so decoding has no unmapped case.
    std::array<char16_t, 256> toUnicode{};
    std::unordered_map<char16_t, char> fromUnicode;

    Cp1251Tables()
    {
        // If iconv cannot open the codec, every byte takes the fallback branch and maps to the
        // code unit of the same value.
        iconv_t cd = iconv_open("UTF-16LE", "CP1251");
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            char out[4] = {};
            char *inPtr = &in;
            char *outPtr = out;
            size_t inLeft = 1;
            size_t outLeft = sizeof out;
            char16_t unit = 0;
            // outLeft == 2 means exactly one UTF-16 unit (2 of the 4 bytes) was produced; any
            // other outcome uses the fallback.
            if (cd != reinterpret_cast<iconv_t>(-1) &&
                iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
                outLeft == 2) {
                // UTF-16LE, so the low byte comes first.
                unit = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                             (static_cast<unsigned char>(out[1]) << 8));
            } else {
                // 0x98 is the one byte 1251 leaves undefined. It maps to the C1 control
                // U+0098 and back, so that any byte string survives a round trip.
                unit = static_cast<char16_t>(b);
            }
            toUnicode[b] = unit;
            // emplace keeps an existing key, so if two bytes gave the same unit, the lower byte
            // would be the one encoded.
            fromUnicode.emplace(unit, static_cast<char>(b));
        }
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};

const Cp1251Tables &Tables()
{
    // A function-local static, built on first use and only once, even with several threads.
    static const Cp1251Tables tables;
    return tables;
}

} // namespace

QString FromCp1251(const QByteArray &bytes)
{
    const auto &t = Tables();
    // One character per byte, since the codec is single-byte.
    QString result(bytes.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(t.toUnicode[static_cast<unsigned char>(bytes[i])]);
    return result;
}

QByteArray ToCp1251(const QString &text)
{
    const auto &t = Tables();
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // Units below 0x80 are ASCII, which 1251 shares, so they skip the map look-up.
        if (unit < 0x80) {
            result.append(static_cast<char>(unit));
            continue;
        }
        auto found = t.fromUnicode.find(unit);
        if (found != t.fromUnicode.end()) {
            result.append(found->second);
        } else {
            // A surrogate pair is one character and becomes one "?".
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            // Such characters cannot come back: a CJK character, or an emoji's surrogate pair,
            // turns into a single "?".
            result.append('?');
        }
    }
    return result;
}

// ---- Data folder and paths --------------------------------------------------------------

QString DataFolder()
{
    // The environment variable overrides the standard location; a relative value is taken from the
    // current directory.
    const QString home = qEnvironmentVariable("VATICINATORIX_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           "/NoxGroup/Vaticinatorix");
}

// Components are taken as given while they exist; a missing one is replaced by a case-insensitive
// match from its folder. For example, "Decks\alpha.TXT" under "/d", which holds "decks/Alpha.txt",
// gives "/d/decks/Alpha.txt". "." and ".." are appended unchanged. With an empty base the result
// has no leading separator.
QString ResolvePath(const QString &base, const QString &relative)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList parts = relative.split(separators, Qt::SkipEmptyParts);
    QString current = base;
    bool searching = true;
    for (const QString &part : parts) {
        QString chosen = part;
        if (searching && part != "." && part != "..") {
            const QDir dir(current);
            if (!QFileInfo::exists(dir.filePath(part))) {
                const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot);
                // With no match, nothing below this component can exist, so later components are
                // appended as written.
                searching = false;
                for (const QString &entry : entries) {
                    if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                        chosen = entry;
                        searching = true;
                        break;
                    }
                }
            }
        }
        current = current.isEmpty() ? chosen : current + QLatin1Char('/') + chosen;
    }
    return current;
}

// Whitespace around ".." is ignored, so " .. " is refused as well. A whitespace-only name is
// refused too.
bool IsSafeRelativeName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    // "C:", "C:\x", and stream names all carry a colon; none belongs in a stored name.
    if (name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList parts = name.split(separators);
    for (const QString &part : parts) {
        if (part.trimmed() == QLatin1String(".."))
            return false;
    }
    return true;
}

QString CanonicalPath(const QString &path)
{
    // canonicalFilePath is empty for a path that does not exist; the fallback is then only cleaned
    // and made absolute, with symbolic links unresolved.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

bool IsInsideFolder(const QString &path, const QString &folder)
{
    const QString inner = CanonicalPath(path);
    const QString outer = CanonicalPath(folder);
    // The added "/" keeps "/a/bc" from counting as inside "/a/b".
    return inner == outer || inner.startsWith(outer + QLatin1Char('/'));
}

// "C:\Decks\Tarot\deck.vtx" gives "Tarot", as does "/home/u/.local/Tarot". "deck.vtx" with no
// separator gives an empty text.
QString DeckFolderName(const QString &path)
{
    // Both separators are accepted: stored paths use "\", native ones "/".
    auto lastSeparator = [](const QString &s) {
        return std::max(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char('/')));
    };
    QString p = path;
    // Only the last component decides whether the path names a file: a dot in a folder
    // higher up (such as "~/.local") must not make the deck's parent folder the answer.
    if (p.mid(lastSeparator(p) + 1).contains(QLatin1Char('.'))) {
        const qsizetype cut = lastSeparator(p);
        p = cut >= 0 ? p.left(cut) : QString();
    }
    return p.mid(lastSeparator(p) + 1);
}

// ---- Errors -----------------------------------------------------------------------------

VtxError::VtxError(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{
}

void ThrowIndexOutOfBounds()
{
    throw VtxError(QString::fromLatin1(kIndexOutOfBounds));
}

// ---- Messages ---------------------------------------------------------------------------

namespace {

// Used when no sink is set. Ask cannot get a reply, so it gives the declining answer: Cancel when
// that is offered, else No.
class StderrSink : public MessageSink
{
public:
    void Show(MessageKind, const QString &caption, const QString &text) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
                     text.toLocal8Bit().constData());
    }
    Answer Ask(const QString &caption, const QString &text, bool withCancel) override
    {
        Show(MessageKind::Question, caption, text);
        return withCancel ? Answer::Cancel : Answer::No;
    }
};

StderrSink g_stderrSink;
// Null means the stderr sink.
MessageSink *g_sink = nullptr;

} // namespace

void SetMessageSink(MessageSink *sink)
{
    g_sink = sink;
}

MessageSink &Messages()
{
    return g_sink ? *g_sink : g_stderrSink;
}

void ShowInformation(const QString &text, const QString &caption)
{
    Messages().Show(MessageKind::Information, caption, text);
}

void ShowError(const QString &text, const QString &caption)
{
    Messages().Show(MessageKind::Error, caption, text);
}

// VtxError is caught first so its QString text is shown without a local 8-bit round trip.
// Exceptions not derived from std::exception propagate.
bool RunShowingErrors(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const VtxError &error) {
        ShowError(error.Text());
    } catch (const std::exception &error) {
        ShowError(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

void ShowWarning(const QString &text, const QString &caption)
{
    Messages().Show(MessageKind::Warning, caption, text);
}

Answer AskYesNo(const QString &caption, const QString &text)
{
    return Messages().Ask(caption, text, false);
}

Answer AskYesNoCancel(const QString &caption, const QString &text)
{
    return Messages().Ask(caption, text, true);
}

// Keeps the sink found here (possibly null), which the destructor reinstalls.
RecordingSink::RecordingSink()
    : m_previous(g_sink)
{
    SetMessageSink(this);
}

RecordingSink::~RecordingSink()
{
    SetMessageSink(m_previous);
}

void RecordingSink::Show(MessageKind kind, const QString &caption, const QString &text)
{
    entries.push_back({kind, caption, text});
}

// Queued answers are used in order, then defaultAnswer. Cancel becomes No when it was not offered,
// as in StderrSink.
Answer RecordingSink::Ask(const QString &caption, const QString &text, bool withCancel)
{
    entries.push_back({MessageKind::Question, caption, text});
    Answer answer = defaultAnswer;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    if (answer == Answer::Cancel && !withCancel)
        answer = Answer::No;
    return answer;
}

QStringList RecordingSink::Texts() const
{
    QStringList texts;
    for (const Entry &e : entries)
        texts << e.text;
    return texts;
}

// ---- Files ------------------------------------------------------------------------------

QString SystemErrorText(int code, const QString &fallback)
{
    // Unlisted codes, including 0, give the fallback.
    switch (code) {
    case ENOSPC:
        return QStringLiteral("на диске не осталось места");
    case EDQUOT:
        return QStringLiteral("исчерпана дисковая квота");
    case EFBIG:
        return QStringLiteral("файл больше, чем разрешено");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав доступа");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case ENOENT:
        return QStringLiteral("папка или файл не существует");
    case ENOTDIR:
        return QStringLiteral("в пути файл на месте папки");
    case EISDIR:
        return QStringLiteral("на этом месте папка");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("файл занят");
    default:
        return fallback;
    }
}

bool WriteFileAtomic(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file in the same folder and renames it on commit.
    // Unbuffered, so that a short write (a full disk, a file size limit) shows in the count
    // here: a buffered flush at commit drops it and renames the cut file over the target.
    const auto fail = [&](const QString &fallback) {
        // For a folder at the path, errno from the failed open may not describe the cause, so
        // EISDIR is reported instead.
        const int code = QFileInfo(path).isDir() ? EISDIR : errno;
        if (error)
            *error = SystemErrorText(code, fallback);
        // Discards the temporary file, so the target stays as it was.
        file.cancelWriting();
        return false;
    };
    // Cleared so that a stale errno is not read as the cause of a short write; if it is still 0
    // there, the count fell short with no system error.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    if (file.write(data) != data.size())
        return fail(errno ? file.errorString() : QStringLiteral("файл записан не полностью"));
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool ReadWholeFile(const QString &path, QByteArray &data, qint64 limit, QString *error)
{
    // Cleared first, so on any failure the caller is left with empty data, never part of a file.
    data.clear();
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const auto tooLarge = [&]() { return fail(QStringLiteral("файл больше %1 байт").arg(limit)); };
    // Checked before anything is allocated; the loop below catches files that grow.
    if (file.size() > limit)
        return tooLarge();
    QByteArray bytes;
    // The size check above keeps this reservation within limit; a file reporting size 0 still
    // reads through the loop.
    bytes.reserve(qsizetype(file.size()));
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const qint64 got = file.read(buffer.data(), qint64(buffer.size()));
        if (got < 0)
            return fail(file.errorString());
        if (got == 0)
            break;
        // Checked before appending. With limit 100 and a file that grows from 90 to 130 bytes
        // after the check, this refuses it instead of returning 130 bytes.
        if (bytes.size() + got > limit)
            return tooLarge();
        bytes.append(buffer.data(), qsizetype(got));
    }
    // Assigned only after the whole read succeeds.
    data = bytes;
    return true;
}

} // namespace vtx
