#pragma once
// The menu table: the copy of the project's menu items that the menu editor works
// on. It is loaded from the project when the editor opens and written back only
// when the editor closes with OK; cancelling discards every edit.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class KXPProject;
struct KXPMenuItem;

// Bits of a table's anonymous permission mask that a menu item's "Allow Anonymous
// User" stands for: List (the item's own value) and Search.
inline constexpr int AnonymousListBit = 8;
inline constexpr int AnonymousSearchBit = 64;

struct TMenuRow {
    int Id = 0;
    int ParentId = -1;
    QString Url;
    int Level = 0;
    int DisplayOrder = 0;
    bool Show = false;
    bool CustomUrl = true;
    QString Source;
    QString ExtUrl;
    int Anonymous = AnonymousListBit;   // 8 or 0
    int LoadedAnonymous = -1;           // Anonymous as the row was loaded; -1 for a new row
    QString Security;
    QString Type;
    bool Group = false;
    QString Text;
    QString IconClass;
    bool Navbar = false;
    bool ObjectGone = false;   // opens a project object ("table" or "table|chart") no longer in the project
};

class TMenuTable {
public:
    QList<TMenuRow> Rows;
    // The id the next new row receives.
    int FNewId = 1;

    // Empties the table and appends one row per project item, in the project's
    // order; FNewId ends above the largest id.
    void LoadMenuItems(const KXPProject &Project);
    // Writes every row into the project (update or add), deletes the project items
    // that are no longer rows (chart items only when the project's
    // MenuItemsForCharts is on), and keeps the anonymous bits of each table an item
    // opens in step with the item: a table's bits are written only for a row whose
    // Anonymous differs from the value it was loaded with (or a new row), since the
    // row shows the List bit alone. False with Error when the project refused a write.
    bool SaveMenuItems(KXPProject &Project, QString *Error = nullptr) const;

    // Appends a row with the defaults of a new item (Id = FNewId, which then grows)
    // and returns it.
    TMenuRow &NewRecord();
    // -1 when no row has Id.
    int IndexOf(int Id) const;
    TMenuRow *Find(int Id);
    const TMenuRow *Find(int Id) const;
    // Removes the row with Id and every row below it (children, their children ...);
    // the ids removed, the row's own first.
    QList<int> DeleteSubtree(int Id);
    // Ids of the rows whose parent is ParentId.
    QList<int> ChildIds(int ParentId) const;
    // The same for every parent at once: parent id -> its children's ids, in the
    // order of the rows (a row that is its own parent is not its child).
    QHash<int, QList<int>> ChildMap() const;
    // Rows whose parent is neither -1 nor the id of a row, or that lie on a parent
    // cycle: the editor shows them at the root. Their texts for a warning.
    QStringList ParentProblems() const;
    QList<int> RowsWithoutValidParent() const;

private:
    // Where each id stands in Rows. Rows is open to change, so an entry is
    // trusted only when the row there still has that id.
    mutable QHash<int, int> FIndex;
    mutable const TMenuRow *FIndexedData = nullptr;
    mutable qsizetype FIndexedSize = -1;
    void Reindex() const;
};

// The anonymous value of an item on load: its own List bit for a custom or
// imported item; for an item that opens a project table, that table's List bit
// (0 when no such table exists).
int AnonymousOnLoad(const KXPProject &Project, const KXPMenuItem &Item);
// The table's anonymous mask with the List and Search bits set (Anonymous = 8) or
// cleared, the other bits unchanged.
int AnonymousMaskFor(int TableMask, int Anonymous);
