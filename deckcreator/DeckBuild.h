#pragma once
// Building a finished deck from a project: the checks that come first, the deck file
// ("IsPackage" 0, only the texts the deck says it brings) in a deck folder named after the
// unique name, and a ZIP archive of that folder beside it, which the readings program
// attaches as it is. Used by the deck creator's "Создать колоду" and by "vtx deck build".

#include <QString>
#include <QStringList>

namespace vtx {
class DeckFileHeader;
class DeckContainer;
} // namespace vtx

inline const char *const kMsgNoUniqueName =
    "Не задано уникальное имя файла.\r\nЭто имя используется для формирования файла пакета и "
    "файла колоды.";
inline const char *const kMsgNoDeckName =
    "Не задано название колоды.\r\nНазвание колоды нужно для отображения в списке колод.";

// Why the unique name (already trimmed) cannot become a file and folder name; empty when it
// can. An empty name is reported by kMsgNoUniqueName, not here.
QString UniqueNameProblem(const QString &name);

// The pictures a finished deck needs and does not have, or has in a form no reader can
// decode: the back, every arcana of the deck and every blank card, one line each
// ("Major05.jpg — Иерофант").
QStringList MissingPictures(const vtx::DeckContainer &project);

// Replaces the file header of io and keeps every block (SetFileHeader alone empties them).
void ReplaceFileHeader(vtx::DeckContainer &io, const vtx::DeckFileHeader &header);

// The container of the finished deck: the project with IsPackage 0 and the texts of the
// kinds the deck does not bring emptied.
vtx::DeckContainer FinishedDeck(const vtx::DeckContainer &project);

struct DeckBuildPaths
{
    QString folder;   // deckFolder/<FileName>
    QString deckFile; // folder/<FileName>.vxk
    QString archive;  // deckFolder/<FileName>.zip
};
DeckBuildPaths DeckBuildPathsFor(const QString &deckFolder, const QString &fileName);

// What a build would replace: the deck folder and the archive in deckFolder, and a deck of
// that folder name installed in the readings program's "Cards" below programFolder. One
// line per item, for the question to the user; empty when nothing would be replaced.
QStringList ReplacedByBuild(const QString &deckFolder, const QString &fileName,
                            const QString &programFolder);

inline const char *const kMsgAddPicturesOnPage = "Добавьте их на странице «Изображения».";

// Every check of a build, as one message the user can act on; empty when the project can
// be built. picturesHint ends the list of missing pictures: where to add them.
QString BuildProblems(const vtx::DeckContainer &project,
                      const QString &picturesHint = QString::fromUtf8(kMsgAddPicturesOnPage));

// The text kinds the deck brings that only some of its cards have: the readings program
// then shows nothing for the others instead of the generic meanings. One line per kind with
// the counts of cards that have and lack it; empty when every kind is whole.
QStringList PartlyFilledTextKinds(const vtx::DeckContainer &project);

// Writes the finished deck and its archive. The deck file is written atomically into a
// fresh folder; the archive is made from a copy of that folder and verified before it
// replaces an earlier one. False with the reason when something could not be written.
bool WriteFinishedDeck(const vtx::DeckContainer &project, const QString &deckFolder,
                       DeckBuildPaths *paths, QString *error);
