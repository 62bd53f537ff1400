#pragma once
// The spread registry Database ("Arranging/Arranging.db"): the spread files below the
// program's Arranging folder, their order in the chooser, and the groups they are sorted
// into.

#include "vtxUtils.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// One row of the chooser's list: a spread with its group, or a group without spreads.
struct SpreadListRow
{
    int id = 0; // 0 on the empty row of a folder without spreads
    int groupId = 0;
    QString fileName;
    QString name;
    QString groupName;
};

class SpreadRegistry
{
public:
    // Groups every new registry starts with.
    static constexpr int kGroupNew = 1;       // "Новые"
    static constexpr int kGroupFavourite = 2; // "Избранное", also the Arranging folder itself

    explicit SpreadRegistry(const QString &programFolder = vtx::DataFolder());
    ~SpreadRegistry();
    SpreadRegistry(const SpreadRegistry &) = delete;
    SpreadRegistry &operator=(const SpreadRegistry &) = delete;

    // The connection, opened on first use (the folder is created when missing). Throws
    // vtx::VtxError naming the file when it cannot be opened.
    QSqlDatabase Database();
    // Program folder + Arranging, as it exists on disk.
    QString ArrangingFolder() const;
    QString DatabasePath() const;

    // The progress window; the main window supplies these, without them nothing is shown.
    std::function<void(const QString &caption)> OnShowLoadProgress;
    std::function<void(int percent)> OnSetLoadProgress;
    std::function<void()> OnHideLoadProgress;
    void ShowLoadProgress(const QString &caption);
    void SetLoadProgress(int percent);

    // Creates the registry (two groups, then every spread below Arranging grouped by folder)
    // unless it exists.
    void EnsureRegistry();
    // Registers new spread files and forgets entries whose file is gone.
    void RefreshRegistry(bool showProgress, bool groupByFolder);
    // Adds the spread, or renames it when it is registered already.
    void RegisterSpread(const QString &path, int groupId);
    // Registers every spread below folder, each in the group of its folder.
    void ScanFolder(const QString &folder);
    // The group of the file's folder, created when missing; −1 when the folder does not
    // exist or lies outside the Arranging folder.
    int GroupForFile(const QString &path);

    int AddGroup(const QString &name);
    // −1 when there is none; the empty name is the Arranging folder itself, group 2.
    int FindGroupId(const QString &name);
    void DeleteGroup(int id);
    void RenameGroup(int id, const QString &name);
    bool GroupIsEmpty(int id);
    void MoveSpreadToGroup(int spreadId, int groupId);
    // −1 when the relative (upper-case) name is not registered.
    int FindSpreadId(const QString &relativeName);

    // The chooser's statements on spreads.
    void SwapSpreadPositions(int a, int b);
    void DeleteSpread(int id);

    // Every spread with its group, and each group without spreads, groups in list order.
    std::vector<SpreadListRow> ReadSpreadList();
    static QString QuerySpreadList();
    // The groups: name and ID, in the order of the table.
    std::vector<std::pair<QString, int>> ReadGroups();
    static bool IsSpreadFile(const QString &path);
    // The spread's name from its file; def when it is empty; empty for a foreign file.
    static QString ReadSpreadName(const QString &path, const QString &section, const QString &def);
    // The first registered spread whose file exists; when none does, the last one tried;
    // fallback when the registry is empty.
    QString FirstSpreadFile(const QString &fallback = QString());
    // Every spread file below folder.
    void ListSpreadFiles(const QString &folder, QStringList &list);
    // The files of every registry entry, in list order.
    void ListRegisteredFiles(QStringList &list);

    // The stored name of a file: relative to the Arranging folder, "\" separators, upper
    // case unless asked otherwise; nothing when the file lies outside the folder.
    std::optional<QString> RelativeName(const QString &path, bool upperCase = true) const;
    // The file of a stored FILE_NAME; empty when the name would lead outside the folder.
    QString PathOfEntry(const QString &fileName) const;

private:
    int NextPosition(const QString &table);
    void CreateMissingTables();

    QString m_programFolder;
    QString m_connection;
};
