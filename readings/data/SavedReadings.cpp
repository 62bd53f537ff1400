/*
 * Builds the texts shown for clients and the paths through which a saved reading is opened again.
 * SpreadRelativePath turns a spread's path into the stored Arranging form: backslashes, with the
 * program's Arranging folder removed. DeckNameOfReading takes the deck folder out of a stored Deck
 * value. PathsOfReading resolves the deck state and spread file through vxdb::ResolveInside, and
 * MissingSpreadMessage then tells whether that spread path is an existing file.
 */
#include "SavedReadings.h"

#include "SqlSupport.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Takes the path by value and changes every '/' into '\'.
QString Backslashes(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace

QString ClientDisplayName(const Client &client)
{
    // trimmed cuts only the ends, so an empty FirstName leaves two blanks between SurName and
    // LastName.
    QString name =
        (client.SurName + QLatin1Char(' ') + client.FirstName + QLatin1Char(' ') + client.LastName)
            .trimmed();
    if (!client.Address.trimmed().isEmpty())
        name += QStringLiteral(", ") + client.Address;
    // The cut comes after the address is added, so a long address is shortened first.
    return name.left(100);
}

QString ClientChoiceText(const Client &client)
{
    return client.SurName + QLatin1Char(' ') + client.FirstName + QLatin1Char(' ') +
           client.LastName + QLatin1Char(' ');
}

// With programFolder "C:/P" and spreadPath "C:/P/Arranging/Sub/x.vxa", the prefix is
// "C:\P\Arranging\", which gives "Sub\x.vxa".
QString SpreadRelativePath(const QString &programFolder, const QString &spreadPath)
{
    QString folder = Backslashes(QDir::cleanPath(programFolder));
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    const QString prefix = folder + QStringLiteral("Arranging\\");
    QString path = Backslashes(spreadPath);
    // Every occurrence goes, as the stored paths of older installations were made.
    bool removed = false;
    qsizetype at;
    // The prefix is removed wherever it occurs, not only at the front, and each match found is
    // removed.
    while ((at = path.indexOf(prefix, 0, Qt::CaseInsensitive)) >= 0) {
        path.remove(at, prefix.size());
        removed = true;
    }
    // An absolute path without the prefix is returned with its own separators, while a relative
    // one gets backslashes.
    if (!removed && QDir::isAbsolutePath(spreadPath))
        return spreadPath;
    return path;
}

// "Tarot" has no dot and is returned as it is. For "Tarot\Tarot.vxk" the cut falls at index 5,
// giving "Tarot". A dotted value with no separator, such as "x.vxk", gives an empty string.
QString DeckNameOfReading(const QString &deck)
{
    if (!deck.contains(QLatin1Char('.')))
        return deck;
    const qsizetype cut =
        std::max(deck.lastIndexOf(QLatin1Char('\\')), deck.lastIndexOf(QLatin1Char('/')));
    return cut >= 0 ? deck.left(cut) : QString();
}

ReadingPaths PathsOfReading(const QString &programFolder, const SavedReading &reading,
                            bool keepCurrentDeck)
{
    ReadingPaths paths;
    const QString name = DeckNameOfReading(reading.Deck);
    // The deck state path is set only when the deck is not kept and the name passes
    // IsSafeRelativeName; the spread path is always resolved.
    if (!keepCurrentDeck && vxdb::IsSafeRelativeName(name)) {
        const QString cards = vxdb::ProgramSubfolder(programFolder, QStringLiteral("Cards"));
        paths.deckStatePath = vxdb::ResolveInside(cards, name) + QStringLiteral("/DeckState.dat");
    }
    const QString arranging = vxdb::ProgramSubfolder(programFolder, QStringLiteral("Arranging"));
    paths.spreadPath = vxdb::ResolveInside(arranging, reading.Arranging);
    return paths;
}

// The spread path counts only when it is not empty and is a regular file. The message names the
// stored Arranging value, not the resolved path.
QString MissingSpreadMessage(const ReadingPaths &paths, const SavedReading &reading)
{
    if (!paths.spreadPath.isEmpty() && QFileInfo(paths.spreadPath).isFile())
        return {};
    return QStringLiteral("Файл расклада «%1» не найден. Сохранённый расклад нельзя открыть.")
        .arg(reading.Arranging);
}
