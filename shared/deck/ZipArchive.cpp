/*
 * Packs folders into ZIP archives and unpacks them with libzip, checking names, links and sizes.
 * Packing collects and sorts the folder tree, then writes a temporary archive beside the target.
 * It reads that archive back, compares each file with the folder, and only then renames it over
 * the target. Unpacking lists every entry first and rejects unsafe names, links, too many entries
 * or too large a total before creating anything. It then extracts entry by entry, counting bytes
 * against both the listed size and the allowance. Archive handles are unique_ptrs that discard on
 * scope exit, and errors go to an optional string.
 */
#include "ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <zip.h>

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace vtx {

namespace {

// Packing them again gains nothing.
const char *const kStoredExtensions[] = {
    "ACE", "ARC", "ARJ", "BH",  "CAB", "ENC", "GZ", "HA",  "JAR", "LHA", "LZH", "PAK",
    "PK3", "PK_", "RAR", "TAR", "TGZ", "UUE", "UU", "WAR", "XXE", "Z",   "ZIP", "ZOO",
};

// A null pointer is ignored, so every caller may pass nullptr for error.
void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString ZipErrorText(zip_t *archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

QString OpenErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

struct ZipCloser
{
    // zip_discard frees the handle without writing any pending changes, so an archive abandoned on
    // an error path is never written out.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct EntryCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using EntryHandle = std::unique_ptr<zip_file_t, EntryCloser>;

ZipHandle OpenForReading(const QString &zipPath, QString *error)
{
    int code = 0;
    // ZIP_CHECKCONS asks libzip for extra consistency checks when opening.
    zip_t *archive =
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        SetError(error, QStringLiteral("Не удалось открыть архив %1: %2")
                            .arg(QDir::toNativeSeparators(zipPath), OpenErrorText(code)));
    return ZipHandle(archive);
}

// Archivers of Windows write names in the OEM code page unless they mark them UTF-8.
QString FromCp866(const QByteArray &bytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP866");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);
    QByteArray in = bytes;
    // Each CP866 byte becomes at most three UTF-8 bytes, so four per byte is enough and the
    // conversion runs in a single iconv call. When iconv is unavailable or fails, the bytes are
    // read as Latin-1.
    QByteArray out(bytes.size() * 4 + 4, '\0');
    char *inPtr = in.data();
    char *outPtr = out.data();
    size_t inLeft = static_cast<size_t>(in.size());
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1))
        return QString::fromLatin1(bytes);
    return QString::fromUtf8(out.constData(), static_cast<qsizetype>(out.size() - outLeft));
}

QString EntryName(zip_t *archive, zip_uint64_t index)
{
    const char *raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw)
        return {};
    const QByteArray bytes(raw);
    // The raw name is tried as UTF-8 first, and any invalid sequence sends it to CP866. Plain
    // ASCII names decode the same either way.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return FromCp866(bytes);
}

bool IsSymlinkEntry(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return false;
    constexpr zip_uint32_t kTypeMask = 0170000;
    constexpr zip_uint32_t kSymlink = 0120000;
    // Unix archivers keep the file mode in the high 16 bits. Entries from other systems, or
    // entries whose attributes cannot be read, never count as links.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & kTypeMask) == kSymlink;
}

bool ListEntries(zip_t *archive, std::vector<ZipEntry> &entries, QString *error)
{
    entries.clear();
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // Entries stay in archive index order, so position i is also the libzip index.
    // ZipMatchesFolder and UnpackZipSafely rely on this.
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0) {
            SetError(error, ZipErrorText(archive));
            return false;
        }
        ZipEntry entry;
        entry.name = EntryName(archive, index);
        // An unknown size counts as 0. A name ending in a slash or backslash marks a folder.
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(stat.size) : 0;
        entry.isFolder = entry.name.endsWith('/') || entry.name.endsWith('\\');
        entry.isSymlink = IsSymlinkEntry(archive, index);
        entries.push_back(entry);
    }
    return true;
}

bool IsStoredUncompressed(const QString &fileName)
{
    // Only the last suffix counts. Example: "deck.tar.gz" gives "GZ" and is stored.
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    return std::any_of(std::begin(kStoredExtensions), std::end(kStoredExtensions),
                       [&](const char *ext) { return suffix == QLatin1String(ext); });
}

struct FolderItem
{
    QString relative; // "/" separated
    bool isFolder = false;
};

// Every file and subfolder below folder, sorted; false when one is a symbolic link.
bool CollectFolder(const QString &folder, std::vector<FolderItem> &items, QString *error)
{
    items.clear();
    const QDir base(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink()) {
            SetError(error, QStringLiteral("Папка %1 содержит символическую ссылку %2")
                                .arg(QDir::toNativeSeparators(folder),
                                     QDir::toNativeSeparators(info.filePath())));
            return false;
        }
        // Devices, pipes and sockets are rejected along with links.
        if (!info.isDir() && !info.isFile()) {
            SetError(error, QStringLiteral("Файл %1 не является обычным файлом")
                                .arg(QDir::toNativeSeparators(info.filePath())));
            return false;
        }
        items.push_back({base.relativeFilePath(info.filePath()), info.isDir()});
    }
    // Sorting makes the order stable, and a folder always precedes its contents because "a" sorts
    // before "a/b".
    std::sort(items.begin(), items.end(),
              [](const FolderItem &a, const FolderItem &b) { return a.relative < b.relative; });
    return true;
}

QString EntryNameFor(const QString &entryPrefix, const QString &relative, bool isFolder)
{
    // Example: prefix "deck" and "img/a.png" give "deck/img/a.png"; the folder "img" gives
    // "deck/img/".
    QString name = entryPrefix.isEmpty() ? relative : entryPrefix + '/' + relative;
    if (isFolder)
        name += '/';
    return name;
}

void ReportPackProgress(zip_t *, double done, void *state)
{
    const auto *progress = static_cast<const ZipProgress *>(state);
    if (progress->progressed) {
        // libzip reports a fraction from 0 to 1 during zip_close. The same percent is passed as
        // both the file value and the archive value.
        const int percent = std::clamp(static_cast<int>(done * 100.0), 0, 100);
        progress->progressed(percent, percent);
    }
}

bool WriteArchive(const QString &zipPath, const QString &folder, const QString &entryPrefix,
                  const std::vector<FolderItem> &items, QString *error, const ZipProgress &progress,
                  int deflateLevel)
{
    int code = 0;
    // ZIP_TRUNCATE replaces the empty file QTemporaryFile created.
    zip_t *raw = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!raw) {
        SetError(error, QStringLiteral("Не удалось создать архив %1: %2")
                            .arg(QDir::toNativeSeparators(zipPath), OpenErrorText(code)));
        return false;
    }
    ZipHandle archive(raw);
    // The prefix folder entry is written first, before any of its contents.
    if (!entryPrefix.isEmpty() &&
        zip_dir_add(raw, (entryPrefix + '/').toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0) {
        SetError(error, ZipErrorText(raw));
        return false;
    }
    for (const FolderItem &item : items) {
        const QByteArray name = EntryNameFor(entryPrefix, item.relative, item.isFolder).toUtf8();
        if (item.isFolder) {
            if (zip_dir_add(raw, name.constData(), ZIP_FL_ENC_UTF_8) < 0) {
                SetError(error, ZipErrorText(raw));
                return false;
            }
            continue;
        }
        const QString path = folder + '/' + item.relative;
        // The file contents are read when zip_close writes the archive, not here.
        zip_source_t *source = zip_source_file(raw, QFile::encodeName(path).constData(), 0, -1);
        if (!source) {
            SetError(error, ZipErrorText(raw));
            return false;
        }
        const zip_int64_t index = zip_file_add(raw, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The source is freed only when adding failed. After a successful add, the archive
            // owns it.
            zip_source_free(source);
            SetError(error, ZipErrorText(raw));
            return false;
        }
        const zip_int32_t method =
            IsStoredUncompressed(item.relative) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        const zip_uint32_t level = method == ZIP_CM_DEFLATE
                                       ? static_cast<zip_uint32_t>(std::clamp(deflateLevel, 0, 9))
                                       : 0;
        if (zip_set_file_compression(raw, static_cast<zip_uint64_t>(index), method, level) != 0) {
            SetError(error, ZipErrorText(raw));
            return false;
        }
    }
    // Registered just before zip_close, where the compressing and writing happen. A precision of
    // 0.01 reports at about every percent.
    zip_register_progress_callback_with_state(raw, 0.01, ReportPackProgress, nullptr,
                                              const_cast<ZipProgress *>(&progress));
    if (zip_close(raw) != 0) {
        SetError(error, QStringLiteral("Не удалось записать архив %1: %2")
                            .arg(QDir::toNativeSeparators(zipPath), ZipErrorText(raw)));
        return false;
    }
    // zip_close freed the handle on success. Releasing it keeps the deleter from discarding it a
    // second time.
    archive.release();
    return true;
}

bool ReadEntry(zip_t *archive, zip_uint64_t index, QByteArray &data, QString *error)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0) {
        SetError(error, ZipErrorText(archive));
        return false;
    }
    // The whole entry is read into memory in 64 KiB pieces.
    EntryHandle file(zip_fopen_index(archive, index, 0));
    if (!file) {
        SetError(error, ZipErrorText(archive));
        return false;
    }
    data.clear();
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            SetError(error, QString::fromLocal8Bit(zip_file_strerror(file.get())));
            return false;
        }
        if (n == 0)
            break;
        data.append(buffer, static_cast<qsizetype>(n));
    }
    return true;
}

// No component of path between base and path may be a symbolic link.
bool NoLinkBetween(const QString &base, const QString &relative)
{
    // Each prefix of the path is checked in turn. Example: base "/t" and "a/b/c" check /t/a,
    // /t/a/b and /t/a/b/c. A component that does not exist yet is not a link.
    QString path = base;
    const QStringList parts = relative.split('/');
    for (const QString &part : parts) {
        path += '/' + part;
        if (QFileInfo(path).isSymLink())
            return false;
    }
    return true;
}

} // namespace

QString SafeZipEntryPath(const QString &name)
{
    // Example: "./a\\b//c" becomes "a/b/c". "../x", "/x" and "C:x" give an empty string, and the
    // callers treat empty as rejection.
    QString path = name;
    path.replace('\\', '/');
    if (path.startsWith('/'))
        return {};
    QStringList parts;
    for (const QString &part : path.split('/')) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return {};
        for (const QChar c : part) {
            // A colon names a drive or an alternate stream on the systems that write these.
            if (c.unicode() < 0x20 || c == ':')
                return {};
        }
        parts << part;
    }
    return parts.join('/');
}

bool ListZipEntries(const QString &zipPath, std::vector<ZipEntry> &entries, QString *error)
{
    ZipHandle archive = OpenForReading(zipPath, error);
    return archive && ListEntries(archive.get(), entries, error);
}

bool ZipMatchesFolder(const QString &zipPath, const QString &folder, const QString &entryPrefix,
                      QString *error)
{
    std::vector<FolderItem> items;
    if (!CollectFolder(folder, items, error))
        return false;
    ZipHandle archive = OpenForReading(zipPath, error);
    if (!archive)
        return false;
    std::vector<ZipEntry> entries;
    if (!ListEntries(archive.get(), entries, error))
        return false;
    QHash<QString, zip_uint64_t> byName;
    for (size_t i = 0; i < entries.size(); ++i)
        byName.insert(entries[i].name, static_cast<zip_uint64_t>(i));
    const qsizetype expected =
        static_cast<qsizetype>(items.size()) + (entryPrefix.isEmpty() ? 0 : 1);
    // The names must be unique, and their count must equal the folder items plus the prefix
    // folder. This equality, together with the lookups below, makes the two sets identical.
    if (byName.size() != static_cast<qsizetype>(entries.size()) || byName.size() != expected) {
        SetError(error,
                 QStringLiteral("Архив %1 не совпадает с папкой %2")
                     .arg(QDir::toNativeSeparators(zipPath), QDir::toNativeSeparators(folder)));
        return false;
    }
    if (!entryPrefix.isEmpty() && !byName.contains(entryPrefix + '/')) {
        SetError(error, QStringLiteral("В архиве %1 нет папки %2")
                            .arg(QDir::toNativeSeparators(zipPath), entryPrefix));
        return false;
    }
    for (const FolderItem &item : items) {
        const QString name = EntryNameFor(entryPrefix, item.relative, item.isFolder);
        const auto found = byName.constFind(name);
        if (found == byName.constEnd()) {
            SetError(
                error,
                QStringLiteral("В архиве %1 нет %2").arg(QDir::toNativeSeparators(zipPath), name));
            return false;
        }
        if (item.isFolder)
            continue;
        // Files are compared byte for byte, both read fully into memory; folders only need to
        // exist.
        QByteArray stored;
        QByteArray original;
        if (!ReadEntry(archive.get(), found.value(), stored, error))
            return false;
        QFile file(folder + '/' + item.relative);
        if (!file.open(QIODevice::ReadOnly)) {
            SetError(error, file.errorString());
            return false;
        }
        original = file.readAll();
        if (stored != original) {
            SetError(error, QStringLiteral("Файл %1 в архиве %2 отличается от файла в папке")
                                .arg(name, QDir::toNativeSeparators(zipPath)));
            return false;
        }
    }
    return true;
}

bool PackFolderToZip(const QString &zipPath, const QString &folder, const QString &entryPrefix,
                     QString *error, const ZipProgress &progress, int deflateLevel)
{
    // The folder itself may not be a link.
    if (!QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink()) {
        SetError(error,
                 QStringLiteral("Папка %1 не найдена").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    // The prefix must already be in normal form. "deck/" or "a//b" change under SafeZipEntryPath
    // and are rejected, while an empty prefix passes.
    if (SafeZipEntryPath(entryPrefix) != entryPrefix) {
        SetError(error, QStringLiteral("Недопустимое имя папки в архиве: %1").arg(entryPrefix));
        return false;
    }
    std::vector<FolderItem> items;
    if (!CollectFolder(folder, items, error))
        return false;
    // With a prefix, the archive holds at least the prefix folder entry, so only an empty folder
    // without a prefix is refused.
    if (items.empty() && entryPrefix.isEmpty()) {
        SetError(error, QStringLiteral("Папка %1 пуста").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    const QFileInfo target(zipPath);
    // The temporary file lies in the target's folder, so the rename below stays within one file
    // system.
    QTemporaryFile temporary(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
    if (!temporary.open()) {
        SetError(error, QStringLiteral("Не удалось создать архив %1: %2")
                            .arg(QDir::toNativeSeparators(zipPath), temporary.errorString()));
        return false;
    }
    const QString temporaryPath = temporary.fileName();
    // Closed so that libzip can open the path itself. The QTemporaryFile object still removes it
    // on return if it was not renamed.
    temporary.close();
    // The temporary file is removed when this returns unless it was renamed into place.
    if (!WriteArchive(temporaryPath, folder, entryPrefix, items, error, progress, deflateLevel))
        return false;
    if (!ZipMatchesFolder(temporaryPath, folder, entryPrefix, error))
        return false;
    // QTemporaryFile creates files readable by the owner only. This widens the file to owner
    // read-write and read for everyone else. The result of this call is not checked.
    QFile::setPermissions(temporaryPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                             QFile::ReadOther);
    // On POSIX, rename replaces an existing target in one step, so readers see either the old
    // archive or the new one.
    if (std::rename(QFile::encodeName(temporaryPath).constData(),
                    QFile::encodeName(zipPath).constData()) != 0) {
        SetError(
            error,
            QStringLiteral("Не удалось записать архив %1").arg(QDir::toNativeSeparators(zipPath)));
        return false;
    }
    return true;
}

bool UnpackZipSafely(const QString &zipPath, const QString &targetFolder, QStringList *files,
                     QString *error, const ZipProgress &progress)
{
    if (files)
        files->clear();
    ZipHandle archive = OpenForReading(zipPath, error);
    if (!archive)
        return false;
    std::vector<ZipEntry> entries;
    if (!ListEntries(archive.get(), entries, error))
        return false;

    if (qint64(entries.size()) > UnpackLimits::MaxEntries) {
        SetError(error, QStringLiteral("Архив содержит слишком много элементов: %1 (допустимо не "
                                       "более %2)")
                            .arg(entries.size())
                            .arg(UnpackLimits::MaxEntries));
        return false;
    }
    // The allowance is the archive's file size times MaxRatio, raised to at least
    // MinRatioAllowance and capped at MaxTotal.
    const qint64 allowed = std::min(UnpackLimits::MaxTotal,
                                    std::max(UnpackLimits::MinRatioAllowance,
                                             QFileInfo(zipPath).size() * UnpackLimits::MaxRatio));
    // Returns false so that callers can write "return tooLarge()".
    const auto tooLarge = [&] {
        SetError(error, QStringLiteral("Архив распаковывается в слишком большой объём (допустимо "
                                       "не более %1 МБ)")
                            .arg(allowed >> 20));
        return false;
    };
    QStringList paths;
    qint64 total = 0;
    // Each name and the total are checked before anything is created, so a rejected archive leaves
    // the target folder untouched.
    for (const ZipEntry &entry : entries) {
        const QString path = SafeZipEntryPath(entry.name);
        if (path.isEmpty() || entry.isSymlink) {
            SetError(error,
                     entry.isSymlink
                         ? QStringLiteral("Архив содержит символическую ссылку: %1").arg(entry.name)
                         : QStringLiteral("Недопустимое имя в архиве: %1").arg(entry.name));
            return false;
        }
        paths << path;
        if (!entry.isFolder)
            total += std::max<qint64>(entry.size, 0);
        if (total > allowed)
            return tooLarge();
    }

    if (!QDir().mkpath(targetFolder)) {
        SetError(error, QStringLiteral("Не удалось создать папку %1")
                            .arg(QDir::toNativeSeparators(targetFolder)));
        return false;
    }
    qint64 doneTotal = 0;
    const auto archivePercent = [&] {
        return total > 0 ? static_cast<int>(doneTotal * 100 / total) : 100;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const QString &relative = paths[static_cast<qsizetype>(i)];
        const QString outPath = targetFolder + '/' + relative;
        // Folders already in the target, or made by earlier entries, are checked before every
        // write.
        if (!NoLinkBetween(targetFolder, relative)) {
            SetError(error, QStringLiteral("Путь %1 проходит через символическую ссылку")
                                .arg(QDir::toNativeSeparators(outPath)));
            return false;
        }
        if (entries[i].isFolder) {
            if (!QDir().mkpath(outPath)) {
                SetError(error, QStringLiteral("Не удалось создать папку %1")
                                    .arg(QDir::toNativeSeparators(outPath)));
                return false;
            }
            continue;
        }
        // A file entry may come without its folder entries, so its parent is created here.
        if (!QDir().mkpath(QFileInfo(outPath).absolutePath())) {
            SetError(error, QStringLiteral("Не удалось создать папку для %1")
                                .arg(QDir::toNativeSeparators(outPath)));
            return false;
        }
        if (files)
            files->append(relative);
        if (progress.fileStarted)
            progress.fileStarted(relative);
        EntryHandle in(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
        if (!in) {
            SetError(error, QStringLiteral("Не удалось прочитать %1 из архива: %2")
                                .arg(entries[i].name, ZipErrorText(archive.get())));
            return false;
        }
        QFile out(outPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            SetError(error, QStringLiteral("Не удалось записать %1: %2")
                                .arg(QDir::toNativeSeparators(outPath), out.errorString()));
            return false;
        }
        const qint64 size = entries[i].size;
        qint64 done = 0;
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
            if (n < 0) {
                SetError(error, QStringLiteral("Архив повреждён: %1: %2")
                                    .arg(entries[i].name,
                                         QString::fromLocal8Bit(zip_file_strerror(in.get()))));
                return false;
            }
            if (n == 0)
                break;
            // The actual bytes are held to the listed size and to the allowance, so a listed size
            // that understates the data cannot get past the limits.
            if (done + n > std::max<qint64>(size, 0) || doneTotal + n > allowed)
                return tooLarge();
            if (out.write(buffer, n) != n) {
                SetError(error, QStringLiteral("Не удалось записать %1: %2")
                                    .arg(QDir::toNativeSeparators(outPath), out.errorString()));
                return false;
            }
            done += n;
            doneTotal += n;
            // The first value is the file's percent. Example: a 204800-byte file after 65536 bytes
            // gives 32.
            if (progress.progressed)
                progress.progressed(size > 0 ? static_cast<int>(std::min(done, size) * 100 / size)
                                             : 100,
                                    std::min(archivePercent(), 100));
        }
        if (!out.flush()) {
            SetError(error, QStringLiteral("Не удалось записать %1: %2")
                                .arg(QDir::toNativeSeparators(outPath), out.errorString()));
            return false;
        }
        if (progress.progressed)
            progress.progressed(100, std::min(archivePercent(), 100));
    }
    // The final report is 100 for both values, also for archives with no files.
    if (progress.progressed)
        progress.progressed(100, 100);
    return true;
}

} // namespace vtx
