#include "ArchiveAttach.h"

#include "DataFolderLock.h"
#include "DeckRegistry.h"
#include "SpreadRegistry.h"
#include "SqlSupport.h"
#include "vtxUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool RenamePath(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool Exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString FirstComponent(const QString &relative)
{
    const qsizetype slash = relative.indexOf('/');
    return slash < 0 ? QString() : relative.left(slash);
}

// What the deck registry takes for a deck.
bool HoldsDeck(const QString &folder, const QString &name)
{
    return QFileInfo(vtx::ResolvePath(folder, QStringLiteral("BackL.jpg"))).isFile() ||
           QFileInfo(vtx::ResolvePath(folder, name + QStringLiteral(".vxk"))).isFile();
}

// What the spread registry takes for a spread file.
bool IsSpreadFileAt(const QString &folder, const QString &relative)
{
    return relative.contains(QLatin1String(".vxa")) &&
           SpreadRegistry::IsSpreadFile(folder + '/' + relative);
}

bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// ---- FileInstall -------------------------------------------------------------------------

FileInstall::FileInstall(const QString &stagingFolder, const QString &targetFolder,
                         const QString &backupFolder)
    : m_staging(stagingFolder)
    , m_target(targetFolder)
    , m_backup(backupFolder)
{
}

FileInstall::~FileInstall()
{
    if (!m_done)
        Rollback();
}

bool FileInstall::MakeFolders(const QStringList &parts, qsizetype count, QString &path,
                              QString *error)
{
    path = m_target;
    for (qsizetype i = 0; i < count; ++i) {
        const QString next = vtx::ResolvePath(path, parts[i]);
        const QFileInfo info(next);
        if (info.isSymLink())
            return Fail(error, QStringLiteral("Папка %1 является символической ссылкой")
                                   .arg(QDir::toNativeSeparators(next)));
        if (!info.exists()) {
            if (!QDir().mkdir(next))
                return Fail(error, QStringLiteral("Не удалось создать папку %1")
                                       .arg(QDir::toNativeSeparators(next)));
            m_createdFolders << next;
        } else if (!info.isDir()) {
            return Fail(error, QStringLiteral("%1 уже существует и не является папкой")
                                   .arg(QDir::toNativeSeparators(next)));
        }
        path = next;
    }
    return true;
}

bool FileInstall::MakeFolder(const QString &relative, QString *error)
{
    const QStringList parts = relative.split('/');
    QString path;
    return MakeFolders(parts, parts.size(), path, error);
}

bool FileInstall::Move(const QString &relative, QString *error)
{
    const auto fail = [&](const QString &text) { return Fail(error, text); };
    const QStringList parts = relative.split('/');
    QString path;
    if (!MakeFolders(parts, parts.size() - 1, path, error))
        return false;
    Step step;
    step.target = vtx::ResolvePath(path, parts.last());
    const QFileInfo existing(step.target);
    if (existing.isDir() && !existing.isSymLink())
        return fail(QStringLiteral("%1 уже существует и является папкой")
                        .arg(QDir::toNativeSeparators(step.target)));
    if (Exists(step.target)) {
        const QString backup = m_backup + '/' + QString::number(m_steps.size());
        if (!RenamePath(step.target, backup))
            return fail(QStringLiteral("Не удалось заменить файл %1")
                            .arg(QDir::toNativeSeparators(step.target)));
        step.backup = backup;
    }
    m_steps.push_back(step);
    if (!RenamePath(m_staging + '/' + relative, step.target))
        return fail(QStringLiteral("Не удалось записать файл %1")
                        .arg(QDir::toNativeSeparators(step.target)));
    m_steps.back().placed = true;
    return true;
}

QStringList FileInstall::InstalledPaths() const
{
    QStringList paths;
    for (const Step &step : m_steps)
        if (step.placed)
            paths << step.target;
    return paths;
}

void FileInstall::Commit()
{
    m_done = true;
}

void FileInstall::Rollback()
{
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) {
        if (it->placed)
            QFile::remove(it->target);
        if (!it->backup.isEmpty())
            RenamePath(it->backup, it->target);
    }
    m_steps.clear();
    for (auto it = m_createdFolders.crbegin(); it != m_createdFolders.crend(); ++it)
        QDir().rmdir(*it);
    m_createdFolders.clear();
    m_done = true;
}

// ---- ArchiveAttacher ---------------------------------------------------------------------

const char *const ArchiveAttacher::kSeparatorLine = "***********";

ArchiveAttacher::ArchiveAttacher(DeckRegistry &decks, const QString &programFolder, AttachMode mode)
    : m_decks(decks)
    , m_programFolder(programFolder)
    , m_mode(mode)
{
}

QString ArchiveAttacher::TargetFolder() const
{
    return QDir::cleanPath(vxdb::ProgramSubfolder(
        m_programFolder,
        m_mode == AttachMode::Decks ? QStringLiteral("Cards") : QStringLiteral("Arranging")));
}

AttachResult ArchiveAttacher::AttachArchive(const QString &zipPath, QStringList &log,
                                            const vtx::ZipProgress &progress)
{
    AttachResult result;
    const QString name = QFileInfo(zipPath).fileName();
    const bool decks = m_mode == AttachMode::Decks;
    const QString notFound = decks ? QStringLiteral("Ошибка. В файле %1 колода не найдена.")
                                   : QStringLiteral("Ошибка. В файле %1 расклад не найден.");
    log << QLatin1String(kSeparatorLine);
    const auto reject = [&](const QString &reason, bool nothingFound) {
        result.reason = reason;
        if (nothingFound)
            log << notFound.arg(name);
        else
            log << QStringLiteral("Ошибка. Файл %1 не подключен.").arg(name);
        if (!reason.isEmpty())
            log << reason;
        return result;
    };

    // Another install at the same time would mix its files with these.
    DataFolderLock lock(m_programFolder);
    if (!lock.Acquire())
        return reject(lock.BusyMessage(), false);
    m_decks.EnsureDeckRegistry();
    const QString target = TargetFolder();
    if (!QDir().mkpath(target))
        return reject(
            QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(target)),
            false);
    // Beside the target, so that moving into place is a rename on the same disk.
    QTemporaryDir staging(m_programFolder + QStringLiteral("/.vx-attach-XXXXXX"));
    QTemporaryDir backup(m_programFolder + QStringLiteral("/.vx-replaced-XXXXXX"));
    if (!staging.isValid() || !backup.isValid())
        return reject(QStringLiteral("Не удалось создать временную папку в %1")
                          .arg(QDir::toNativeSeparators(m_programFolder)),
                      false);

    QStringList files;
    QString error;
    if (!vtx::UnpackZipSafely(zipPath, staging.path(), &files, &error, progress))
        return reject(error + QStringLiteral(". Ничего не изменено."), false);
    if (files.isEmpty())
        return reject(QStringLiteral("Архив не содержит ни одного файла."), true);

    QStringList install;
    if (decks) {
        QStringList found;
        for (const QString &file : files) {
            const QString top = FirstComponent(file);
            if (top.isEmpty() || found.contains(top) || result.deckFolders.contains(top))
                continue;
            found << top;
            if (vxdb::IsSafeFolderName(top) && HoldsDeck(staging.path() + '/' + top, top))
                result.deckFolders << top;
        }
        for (const QString &file : files)
            if (result.deckFolders.contains(FirstComponent(file)))
                install << file;
    } else if (files.last().contains(QLatin1String(".vxa"))) {
        for (const QString &file : files)
            if (IsSpreadFileAt(staging.path(), file))
                install << file;
    }
    if (install.isEmpty())
        return reject({}, true);
    if (ConfirmReplace) {
        for (const QString &folder : std::as_const(result.deckFolders)) {
            if (Exists(vtx::ResolvePath(target, folder)) && !ConfirmReplace(folder)) {
                result.deckFolders.clear();
                return reject(QStringLiteral("Колода %1 уже подключена и не заменена. Ничего не "
                                             "изменено.")
                                  .arg(folder),
                              false);
            }
        }
    }

    FileInstall mover(staging.path(), target, backup.path());
    for (const QString &file : install)
        if (!mover.Move(file, &error))
            return reject(error + QStringLiteral(". Ничего не изменено."), false);
    // Empty folders of a deck come along too, so that the deck is whole again.
    for (const QString &folder : std::as_const(result.deckFolders)) {
        const QDir top(staging.path());
        QDirIterator it(staging.path() + '/' + folder, QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (!mover.MakeFolder(top.relativeFilePath(it.next()), &error))
                return reject(error + QStringLiteral(". Ничего не изменено."), false);
    }
    if (decks) {
        try {
            result.deckFolders = m_decks.RegisterDeckFolders(result.deckFolders);
        } catch (const vtx::VtxError &e) {
            result.deckFolders.clear();
            return reject(e.Text() + QStringLiteral(". Ничего не изменено."), false);
        }
    }
    if (OnInstalled) {
        try {
            OnInstalled();
        } catch (const vtx::VtxError &e) {
            result.deckFolders.clear();
            return reject(e.Text() + QStringLiteral(". Ничего не изменено."), false);
        }
    }
    mover.Commit();
    result.attached = true;
    result.fileCount = int(install.size());
    log << (decks ? QStringLiteral("Колода из файла %1 подключена успешно. Извлечено файлов: %2")
                  : QStringLiteral("Расклады из файла %1 подключены успешно. Извлечено файлов: %2"))
               .arg(name)
               .arg(result.fileCount);
    return result;
}

std::vector<AttachResult>
ArchiveAttacher::AttachListedArchives(const QStringList &archives, QStringList &log,
                                      const vtx::ZipProgress &progress,
                                      const std::function<void()> &beforeEach)
{
    log.clear();
    std::vector<AttachResult> results;
    for (const QString &archive : archives) {
        if (beforeEach)
            beforeEach();
        results.push_back(AttachArchive(archive, log, progress));
    }
    return results;
}
