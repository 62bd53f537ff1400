#pragma once
// Converting between a deck file and a deck folder (JPEG files and an "Info.dat").
//
// A deck folder always numbers VIII Strength and XI Justice, so a deck file that numbers
// them the other way has its cards 8 and 11 exchanged on the way out; a packed folder is a
// deck with StrengthIsEight. What a folder cannot carry: the advertisement, the
// publication data, the source lines, the header's unique file name and package flag,
// and the blank-card count beyond the pictures present.

#include <QString>
#include <QStringList>

namespace vtx {

class DeckContainer;

// The picture file names of cards 0..77 from a generic description file's
// [CardFileName n] sections; empty when the file cannot be read.
QStringList GenericPictureFileNames(const QString &genericInfoPath);

// Writes the deck in io as a deck folder in dir (created when missing): its pictures under
// the names a folder deck uses (cardFileNames[n] for card n when given, not blank and not
// leading out of dir, else the container's own names) and an "Info.dat" with the deck's own
// texts, its description as [Dop0]. written receives the files written. False with the
// reason on a write failure.
bool UnpackDeck(const DeckContainer &io, const QString &dir, const QStringList &cardFileNames,
                QStringList *written = nullptr, QString *error = nullptr);

// Builds a deck file container from a deck folder: headers as the deck creator proposes
// them (78 arcana, or 79 with "Blank1.jpg", or 22 when no minor card picture is present;
// as many blank cards as up to the last of "Blank2.jpg" ... "Blank4.jpg" present;
// StrengthIsEight; not a package), texts from its "Info.dat", pictures from its files
// (cardFileNames first, then the container's names; a name that leads out of the folder
// is not used). False with the reason when dir is not a folder or when "Info.dat" or a
// picture is there but cannot be read (the reason names the file).
bool PackDeckFolder(const QString &dir, const QStringList &cardFileNames, DeckContainer &io,
                    QString *error = nullptr);

} // namespace vtx
