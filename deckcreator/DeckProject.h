#pragma once
// The deck creator's project: the deck container under work and the working table
// "DBDecks/DeckName.db" that lists its items (pictures and cards) with their names and
// texts. Everything here runs without a window; the main window drives it and shows the
// table in its grids. Messages go through the message sink of vtxUtils.

#include "DeckContainer.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLockFile;

// One row of the working table.
struct ProjectRow
{
    int ID = 0;
    QString Name;
    QString FileName;
    QString OriginalPath; // kAddedMark when the container holds the item's picture
    QString ID2;
    QString Description;
    QString Sense;
    QString TextNormal;
    QString TextTurned;
    QString Addition;
};

inline const char *const kAddedMark = "Добавлено";

// Which rows a listing returns: the items of the pictures page, of the card texts page, or
// all of them.
enum class RowFilter { Pictures = 0, Cards = 1, All = 2 };

class DeckProject
{
public:
    // Nothing is opened yet; OpenTable does that.
    explicit DeckProject(const QString &programFolder);
    ~DeckProject();
    DeckProject(const DeckProject &) = delete;
    DeckProject &operator=(const DeckProject &) = delete;

    // Creates "DBDecks" below the program folder and the table in it when they are missing;
    // a table file that is not a database is replaced. False when the folder cannot be
    // created; throws VtxError when the table cannot be opened or another creator works
    // with it.
    bool OpenTable();
    QString TablePath() const;
    QString ProgramFolder() const { return m_programFolder; }

    // "A", "B", "C", "D" for the four special pictures, the card number padded to three
    // characters for cards, empty otherwise.
    static QString ID2Of(int id);
    static QString CreateTableStatement();

    vtx::DeckContainer &Container() { return m_deck; }
    const vtx::DeckContainer &Container() const { return m_deck; }

    // A project was created or loaded (the project commands and pages are enabled).
    bool HasProject() const { return m_hasProject; }
    void SetHasProject(bool value) { m_hasProject = value; }
    // Set when a project is created or loaded; cleared only by a save the user confirmed
    // in a question.
    bool PossiblyChanged() const { return m_possiblyChanged; }
    void SetPossiblyChanged(bool value) { m_possiblyChanged = value; }

    // ---- Projects ----

    // A new container with the presets header, empty texts, the default group names and
    // one row per item that has a picture file name.
    void StartNew(const vtx::DeckFileHeader &presets);
    // Reads a package or a deck file. On success the container and the table are replaced;
    // when the reader refuses the file (its message was shown) or it is damaged, false and
    // the open project stays as it was.
    bool LoadPackage(const QString &path);
    // Writes the package FileName + ".vxo" into folder with every text kind; the previous
    // file stays intact when the write fails (false, reason shown).
    bool WritePackage(const QString &folder);
    QString PackagePath(const QString &folder) const;

    // The rows' texts and names into blocks 14 and 12: all five kinds, or only those the
    // deck's text header says it brings.
    void StoreProjectTexts(bool allKinds);
    // Blocks 14 and 12 into the rows; a blank name becomes the item's title.
    void LoadProjectTexts();

    // ---- Header pieces that the pages edit ----

    // Replaces the file header and keeps every block (the pages edit counts and names of a
    // project whose blocks are already filled).
    void ReplaceFileHeader(const vtx::DeckFileHeader &header);

    // ---- Pictures ----

    // The JPEG file at path into the item's block; a picture higher than 800 pixels is
    // resampled to 800 pixels high and encoded again at quality 100. Throws VtxError when
    // the file cannot be read or decoded. A card picture whose proportions are far from the
    // deck's other card pictures is taken only when the user says so; false when not taken.
    bool ChoosePicture(int id, const QString &path);
    void DeletePicture(int id);
    // Every row under the filter takes folder + its FileName as it is when that file exists
    // and decodes; the others are marked as without picture and keep their block. Files
    // that do not decode are named in one error message, card pictures of odd proportions
    // in one warning. Returns the number of pictures taken.
    int ImportOldPictures(const QString &folder, RowFilter filter);

    // ---- Texts ----

    // The deck settings, suit names and card texts of an older "Info.dat". False (message
    // shown) when the file cannot be read.
    bool ImportOldDescriptions(const QString &path);
    // FormatText (deck creator's variant) on every non-blank text of the rows under filter.
    void FormatCardTexts(RowFilter filter);

    // ---- Rows ----

    // Rows under the filter, sorted on ID2 as text (cards first, then "A".."D").
    std::vector<ProjectRow> Rows(RowFilter filter) const;
    // The row of id; ID 0 in the result when there is none.
    ProjectRow Row(int id) const;
    // Writes name and the five texts of row.ID.
    void UpdateRow(const ProjectRow &row);
    void SetName(int id, const QString &name);

private:
    // Median width over height of the card pictures (faces, back, blanks) other than
    // except; 0 when there are none.
    double CardProportion(const std::vector<int> &except) const;
    QString FilterSql(RowFilter filter) const;
    void EmptyTable();
    void AddItemRows(bool withPictureMarks);
    void SetOriginalPath(int id, bool added);

    QString m_programFolder;
    QString m_connection;
    std::unique_ptr<QLockFile> m_lock;
    vtx::DeckContainer m_deck;
    bool m_hasProject = false;
    bool m_possiblyChanged = false;
};
