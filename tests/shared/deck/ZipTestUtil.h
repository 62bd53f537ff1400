#pragma once
// Hand-made ZIP archives for tests, hostile ones included: names are stored as given.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

#include <vector>

namespace ziptest {

struct Entry
{
    QByteArray name; // stored raw, exactly as given
    QByteArray data;
    bool symlink = false; // data is then the link target
    bool folder = false;
};

// Writes the entries to path; false when libzip refuses.
inline bool MakeZip(const QString &path, const std::vector<Entry> &entries)
{
    int code = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const Entry &entry : entries) {
        zip_int64_t index = -1;
        if (entry.folder) {
            index = zip_dir_add(archive, entry.name.constData(), ZIP_FL_ENC_GUESS);
        } else {
            // libzip copies nothing until zip_close, so the bytes must outlive this loop.
            zip_source_t *source =
                zip_source_buffer(archive, entry.data.constData(), entry.data.size(), 0);
            index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_GUESS);
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0) {
            zip_discard(archive);
            return false;
        }
        if (entry.symlink &&
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, 0120777u << 16) != 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// The archive cut short: only its first part of the bytes remains.
inline bool CutShort(const QString &path, double part)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return file.resize(static_cast<qint64>(file.size() * part));
}

} // namespace ziptest
