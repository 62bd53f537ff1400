/*
 * Turns a deck project into a finished deck on disk. UniqueNameProblem and MissingPictures feed
 * BuildProblems, which gathers every blocking problem into one message; ReplacedByBuild and
 * PartlyFilledTextKinds give the lines for questions put to the user before a build.
 * WriteFinishedDeck checks the name again and takes its paths from DeckBuildPathsFor. It then
 * turns a copy of the project into the finished deck through FinishedDeck, which changes the
 * header with ReplaceFileHeader so the blocks survive. It writes the deck file and packs a staged
 * copy of the deck folder into the ZIP. The project passed in is never changed.
 */
#include "DeckBuild.h"

#include "DeckContainer.h"
#include "DescriptionFile.h"
#include "JpegCodec.h"
#include "ZipArchive.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

using namespace vtx;

namespace {

// Names that Windows keeps for devices: a deck folder of that name cannot be unpacked there.
bool IsDeviceName(const QString &name)
{
    // Only the part before the first dot is tested, in upper case. So "nul.txt" and "Com3" are
    // device names, while "COM0" (digit below 1) and "COM10" (five characters) are not.
    static const QStringList devices = {"CON", "PRN", "AUX", "NUL"};
    const QString base = name.section(QLatin1Char('.'), 0, 0).toUpper();
    if (devices.contains(base))
        return true;
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
}

// Paths shown in messages use the platform's own separators.
QString NativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// The checks run in a fixed order and only the first failing one is reported. An empty name passes
// here because BuildProblems reports it with kMsgNoUniqueName.
QString UniqueNameProblem(const QString &name)
{
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QStringLiteral("Уникальное имя «%1» содержит разделитель папок («/» или «\\»).\r\n"
                              "Имя станет именем файла и папки колоды: уберите разделители.")
            .arg(name);
    // Any leading dot is refused, so "." and ".." are also caught by the third test.
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith('.'))
        return QStringLiteral("Уникальное имя «%1» начинается с точки.\r\n"
                              "Такое имя даёт скрытую или служебную папку: начните его с буквы.")
            .arg(name);
    static const QString forbidden = QStringLiteral("<>:\"|?*");
    QString bad;
    // Each offending character is collected only once. Control characters (code below 32) are
    // named in words, because they cannot be shown; for "a?b?c" the list is just "?".
    for (const QChar c : name) {
        if ((c.unicode() < 32 || forbidden.contains(c)) && !bad.contains(c))
            bad += c.unicode() < 32 ? QStringLiteral("управляющий символ ") : QString(c) + ' ';
    }
    if (!bad.isEmpty())
        return QStringLiteral("Уникальное имя «%1» содержит символы, недопустимые в имени файла: "
                              "%2\r\nИспользуйте буквы, цифры, пробел, «-» и «_».")
            .arg(name, bad.trimmed());
    // The name must come back unchanged from ToCp1251 followed by FromCp1251; any character lost
    // or altered on the way rejects it.
    if (FromCp1251(ToCp1251(name)) != name)
        return QStringLiteral("Уникальное имя «%1» содержит символы, которых нет в кодировке "
                              "Windows-1251.\r\nИспользуйте русские или латинские буквы и цифры.")
            .arg(name);
    if (name.endsWith(QLatin1Char('.')))
        return QStringLiteral("Уникальное имя «%1» оканчивается точкой.\r\nУберите её.").arg(name);
    // Reached only by names with no separators, forbidden characters or trailing dot.
    if (IsDeviceName(name))
        return QStringLiteral("Имя «%1» зарезервировано для устройств и не может быть именем "
                              "файла.\r\nВыберите другое имя.")
            .arg(name);
    // The longest file made of it is the archive or the package: name + four characters.
    if (name.toUtf8().size() + 4 > 255)
        return QStringLiteral("Уникальное имя «%1» слишком длинное для имени файла.\r\n"
                              "Сократите его.")
            .arg(name);
    return {};
}

// Checks the back, then every arcanum, then every blank. With ArcanaCount 78 and BlankCount 2 that
// is 1 + 78 + 2 = 81 blocks. A block with no stream gets a plain line; a block whose bytes exist
// but cannot be read gets the suffix " (изображение не читается)".
QStringList MissingPictures(const DeckContainer &project)
{
    const DeckFileHeader &fh = project.FileHeader();
    std::vector<int> needed = {kBlockBack};
    // The clamp keeps a damaged header count inside the card range: 200 checks 79 arcana and a
    // negative count checks none.
    const int arcana = std::clamp(fh.ArcanaCount(), 0, 79);
    for (int n = 0; n < arcana; ++n)
        needed.push_back(kBlockFirstCard + n);
    const int blanks = std::clamp(fh.BlankCount(), 0, 3);
    for (int b = 0; b < blanks; ++b)
        needed.push_back(kBlockFirstBlank + b);
    QStringList lines;
    for (int id : needed) {
        const QByteArray *jpeg = project.PictureStream(id);
        QSize size;
        // A picture counts as present only when its bytes exist and JpegSize can read a size from
        // them.
        if (jpeg && JpegSize(*jpeg, &size))
            continue;
        lines << QStringLiteral("%1 — %2%3")
                     .arg(DeckContainer::PictureFileName(id), project.CardTitle(id),
                          jpeg ? QStringLiteral(" (изображение не читается)") : QString());
    }
    return lines;
}

// Every block is copied out before SetFileHeader runs. Blocks are then written back only for ids
// below both the new BlockCount and the saved count, so a header with fewer blocks drops the
// extras.
void ReplaceFileHeader(DeckContainer &io, const DeckFileHeader &header)
{
    std::vector<QByteArray> blocks;
    for (int id = 0; id < io.BlockCount(); ++id)
        blocks.push_back(io.BlockStream(id));
    io.SetFileHeader(header);
    for (int id = 0; id < io.BlockCount() && id < int(blocks.size()); ++id)
        io.WriteBlock(blocks[id], id);
}

// The copy gets IsPackage false and a trimmed FileName. Each text kind the text header does not
// bring is replaced by one empty string per block, so it reaches the finished file empty.
DeckContainer FinishedDeck(const DeckContainer &project)
{
    DeckContainer deck = project;
    DeckFileHeader header = deck.FileHeader();
    header.SetIsPackage(false);
    header.SetFileName(TrimBlanks(header.FileName()));
    ReplaceFileHeader(deck, header);

    const DeckTextHeader &th = deck.TextHeader();
    DeckContainer::CardTexts texts = deck.ReadCardTexts();
    const bool brings[5] = {th.HasTextNormal(), th.HasTextTurned(), th.HasDescription(),
                            th.HasSense(), th.HasAddition()};
    const int kinds[5] = {kTextNormal, kTextTurned, kTextDescription, kTextSense, kTextAddition};
    for (int k = 0; k < 5; ++k)
        if (!brings[k])
            texts[kinds[k]] = QStringList(deck.BlockCount(), QString());
    deck.WriteCardTexts(texts[kTextNormal], texts[kTextTurned], texts[kTextDescription],
                        texts[kTextSense], texts[kTextAddition]);
    deck.SetTextHeader(deck.TextHeader());
    return deck;
}

// For deckFolder "/decks" and fileName "Rider" this gives "/decks/Rider", "/decks/Rider/Rider.vxk"
// and "/decks/Rider.zip". The name is not checked here.
DeckBuildPaths DeckBuildPathsFor(const QString &deckFolder, const QString &fileName)
{
    const QDir dir(deckFolder);
    DeckBuildPaths paths;
    paths.folder = dir.filePath(fileName);
    paths.deckFile = QDir(paths.folder).filePath(fileName + QStringLiteral(".vxk"));
    paths.archive = dir.filePath(fileName + QStringLiteral(".zip"));
    return paths;
}

// An item is listed only if it exists now. The installed deck is looked up only when programFolder
// is given, and it counts only as a folder.
QStringList ReplacedByBuild(const QString &deckFolder, const QString &fileName,
                            const QString &programFolder)
{
    QStringList lines;
    const DeckBuildPaths paths = DeckBuildPathsFor(deckFolder, fileName);
    if (QFileInfo::exists(paths.folder))
        lines << QStringLiteral("папка колоды %1").arg(NativePath(paths.folder));
    if (QFileInfo::exists(paths.archive))
        lines << QStringLiteral("архив %1").arg(NativePath(paths.archive));
    if (!programFolder.isEmpty()) {
        const QString installed = ResolvePath(programFolder, "Cards\\" + fileName);
        if (QFileInfo(installed).isDir())
            lines << QStringLiteral("установленная колода %1 (при подключении архива)")
                         .arg(NativePath(installed));
    }
    return lines;
}

// For each brought kind, counts the arcana whose text is not blank. A text missing from the list
// reads as empty and counts as blank. With 78 arcana and 30 filled the line reads "заполнено у
// карт: 30, пусто у карт: 48". Kinds with none or all filled add no line.
QStringList PartlyFilledTextKinds(const DeckContainer &project)
{
    const DeckTextHeader &th = project.TextHeader();
    const bool brings[5] = {th.HasTextNormal(), th.HasTextTurned(), th.HasDescription(),
                            th.HasSense(), th.HasAddition()};
    const int kinds[5] = {kTextNormal, kTextTurned, kTextDescription, kTextSense, kTextAddition};
    const char *const titles[5] = {"Прямые значения", "Перевернутые значения",
                                   "Описание изображения на карте", "Смысл карты",
                                   "Дополнительная информация"};
    const DeckContainer::CardTexts texts = project.ReadCardTexts();
    // The 79th arcanum has no generic texts that a missing one could hide.
    const int arcana = std::clamp(project.FileHeader().ArcanaCount(), 0, 78);
    QStringList lines;
    for (int k = 0; k < 5; ++k) {
        if (!brings[k])
            continue;
        const QStringList &list = texts[kinds[k]];
        int filled = 0;
        for (int n = 0; n < arcana; ++n)
            filled += !IsBlank(list.value(kBlockFirstCard + n));
        if (filled > 0 && filled < arcana)
            lines << QStringLiteral("«%1»: заполнено у карт: %2, пусто у карт: %3")
                         .arg(QString::fromUtf8(titles[k]))
                         .arg(filled)
                         .arg(arcana - filled);
    }
    return lines;
}

// Unlike WriteFinishedDeck, this also refuses a blank deck name and a deck whose Kind is not 0.
// The pictures problem shows at most 25 lines: with 30 missing, the 26th line is "... и ещё 5".
// The problems are separated by blank lines; the result is empty when there are none.
QString BuildProblems(const DeckContainer &project, const QString &picturesHint)
{
    QStringList problems;
    const QString name = TrimBlanks(project.FileHeader().FileName());
    if (name.isEmpty())
        problems << QString::fromUtf8(kMsgNoUniqueName);
    else if (const QString why = UniqueNameProblem(name); !why.isEmpty())
        problems << why;
    if (IsBlank(project.ReadText(kBlockDeckName)))
        problems << QString::fromUtf8(kMsgNoDeckName);
    if (project.FileHeader().Kind() != 0)
        problems << QStringLiteral("Колода не является колодой Таро: такую колоду собрать нельзя.");
    const QStringList missing = MissingPictures(project);
    if (!missing.isEmpty()) {
        constexpr int kShown = 25;
        QString text = QStringLiteral("Не хватает изображений (%1):").arg(missing.size());
        for (int i = 0; i < missing.size() && i < kShown; ++i)
            text += QStringLiteral("\r\n    ") + missing[i];
        if (missing.size() > kShown)
            text += QStringLiteral("\r\n    ... и ещё %1").arg(missing.size() - kShown);
        if (!picturesHint.isEmpty())
            text += QStringLiteral("\r\n") + picturesHint;
        problems << text;
    }
    return problems.join(QStringLiteral("\r\n\r\n"));
}

// The steps stop at the first failure, and error is written only when it is not null. pathsOut is
// filled before anything is written, so a caller sees the paths even after a later failure.
bool WriteFinishedDeck(const DeckContainer &project, const QString &deckFolder,
                       DeckBuildPaths *pathsOut, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString name = TrimBlanks(project.FileHeader().FileName());
    if (name.isEmpty() || !UniqueNameProblem(name).isEmpty())
        return fail(QStringLiteral("недопустимое уникальное имя «%1»").arg(name));
    // A missing deck folder is created with all its parents.
    if (!QFileInfo(deckFolder).isDir() && !QDir().mkpath(deckFolder))
        return fail(QStringLiteral("не удалось создать папку %1").arg(NativePath(deckFolder)));
    const DeckBuildPaths paths = DeckBuildPathsFor(deckFolder, name);
    if (pathsOut)
        *pathsOut = paths;

    DeckContainer deck = FinishedDeck(project);
    const QByteArray bytes = deck.ContainerBytes();

    // The archive is made from a folder that holds the new deck file only, so that nothing
    // else that lies in the deck folder travels with it.
    QTemporaryDir stage(QDir(deckFolder).filePath(QStringLiteral(".vxbuild-XXXXXX")));
    // The staging folder lives inside deckFolder and is removed when stage goes out of scope, on
    // success and on every failure path alike.
    if (!stage.isValid())
        return fail(QStringLiteral("не удалось создать временную папку в %1: %2")
                        .arg(NativePath(deckFolder), stage.errorString()));
    const QString stagedFolder = QDir(stage.path()).filePath(name);
    const QString stagedDeck = QDir(stagedFolder).filePath(name + QStringLiteral(".vxk"));
    QString why;
    if (!QDir().mkpath(stagedFolder) || !WriteFileAtomic(stagedDeck, bytes, &why))
        return fail(QStringLiteral("не удалось записать %1: %2").arg(NativePath(stagedDeck), why));

    // A plain file with the deck folder's name stops the build before anything is written there.
    if (QFileInfo(paths.folder).exists() && !QFileInfo(paths.folder).isDir())
        return fail(
            QStringLiteral("%1 существует и не является папкой").arg(NativePath(paths.folder)));
    if (!QDir().mkpath(paths.folder))
        return fail(QStringLiteral("не удалось создать папку %1").arg(NativePath(paths.folder)));
    // The same bytes are written twice: once into the staging folder for the archive and once into
    // the real deck folder.
    if (!WriteFileAtomic(paths.deckFile, bytes, &why))
        return fail(
            QStringLiteral("не удалось записать %1: %2").arg(NativePath(paths.deckFile), why));
    // The packer verifies the archive before it replaces an earlier one.
    if (!PackFolderToZip(paths.archive, stagedFolder, name, &why))
        return fail(
            QStringLiteral("не удалось создать архив %1: %2").arg(NativePath(paths.archive), why));
    return true;
}
