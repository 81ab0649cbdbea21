/*
 * Keeps the menu as editable rows between the project and the tree. LoadMenuItems copies the
 * project's items in; SaveMenuItems deletes the items that lost their row, then updates or adds
 * the others. In between, rows are found by id through a hash that is rebuilt on demand, and the
 * subtree and parent checks follow ParentId, where -1 means the root.
 */
#include "menus/MenuTable.h"
#include "genlib/KXPMenus.h"
#include "genlib/KXPObjects.h"
#include <QSet>

namespace {
const KXPTable *MenuTable(const KXPProject &Project, const QString &Name)
{
    const KXPDatabase *db = Project.Database();
    if (!db || Name.isEmpty() || !db->TableExists(Name))
        return nullptr;
    return db->Table(Name);
}
}

// Custom addresses and items with a Source carry their own list bit; the others take it from the
// table named by Url, and an unknown table gives 0.
int AnonymousOnLoad(const KXPProject &Project, const KXPMenuItem &Item)
{
    if (Item.CustomUrl || !Item.Source.isEmpty())
        return Item.Anonymous & AnonymousListBit;
    const KXPTable *table = MenuTable(Project, Item.Url);
    return table ? table->TblAnonymousAllow() & AnonymousListBit : 0;
}

// Sets or clears the list and search bits together and keeps the table's other bits. A value other
// than exactly AnonymousListBit clears both.
int AnonymousMaskFor(int TableMask, int Anonymous)
{
    const int bits = AnonymousListBit | AnonymousSearchBit;
    return Anonymous == AnonymousListBit ? (TableMask | bits) : (TableMask & ~bits);
}

void TMenuTable::LoadMenuItems(const KXPProject &Project)
{
    Rows.clear();
    FNewId = 1;
    const KXPMenus *menus = Project.Menus();
    for (int i = 1; i <= menus->Count(); ++i) {
        const KXPMenuItem &item = *menus->Item(i);
        TMenuRow row;
        row.Id = item.Id;
        row.Text = item.Text;
        row.ParentId = item.ParentId;
        row.Url = item.Url;
        row.CustomUrl = item.CustomUrl;
        row.Level = item.Level;
        row.Show = item.Show;
        row.DisplayOrder = item.DisplayOrder;
        row.ExtUrl = item.ExtUrl;
        row.Source = item.Source;
        row.Security = item.Security;
        row.Group = item.Group;
        row.IconClass = item.IconClass;
        row.Navbar = item.Navbar;
        row.Anonymous = AnonymousOnLoad(Project, item);
        // Kept so that saving can tell a changed flag from an untouched one.
        row.LoadedAnonymous = row.Anonymous;
        // The part of Url before the first '|' is looked up: "orders|list" counts as present while
        // table "orders" exists.
        row.ObjectGone = !item.CustomUrl && item.Source.isEmpty() && !item.Url.isEmpty()
                         && !MenuTable(Project, item.Url.section(QLatin1Char('|'), 0, 0));
        Rows.append(row);
        // Keeps FNewId above every loaded id: ids 3, 7, 5 leave it at 8, and an empty menu starts
        // at 1.
        if (item.Id >= FNewId)
            FNewId = item.Id + 1;
    }
}

bool TMenuTable::SaveMenuItems(KXPProject &Project, QString *Error) const
{
    QSet<int> ids;
    for (const TMenuRow &row : Rows)
        ids.insert(row.Id);
    KXPMenus *menus = Project.Menus();
    const bool chartsToo = Project.MenuItemsForCharts();
    // Runs backwards so that a deletion does not shift the items still to be visited.
    for (int i = menus->Count(); i >= 1; --i) {
        const KXPMenuItem item = *menus->Item(i);
        if (ids.contains(item.Id))
            continue;
        // Chart items without a row survive unless the project keeps menu items for charts.
        if (chartsToo || item.Type.compare(QLatin1String("Chart"), Qt::CaseInsensitive) != 0)
            menus->Delete(item.Id);
    }
    for (const TMenuRow &row : Rows) {
        KXPMenuItem item;
        // IndexOf counts from 0 and Item from 1, hence at + 1.
        if (const int at = menus->IndexOf(row.Id); at >= 0)
            item = *menus->Item(at + 1);   // keeps what the table does not hold (the type)
        item.Id = row.Id;
        item.Text = row.Text;
        item.ParentId = row.ParentId;
        item.Group = row.Group;
        item.Source = row.Source;
        item.ExtUrl = row.ExtUrl;
        item.Anonymous = row.Anonymous;
        item.Security = row.Security;
        item.Url = row.Url;
        item.CustomUrl = row.CustomUrl;
        item.Level = row.Level;
        item.Show = row.Show;
        item.DisplayOrder = row.DisplayOrder;
        item.IconClass = row.IconClass;
        item.Navbar = row.Navbar;
        const bool ok = menus->Exists(row.Id) ? menus->Update(item) : menus->Add(item);
        if (!ok) {
            if (Error)
                *Error = Project.LastError;
            return false;
        }
        // An untouched flag must not reach the table: a mask with the search bit but no list bit
        // loads as 0, and writing that back would clear the search bit.
        if (!row.CustomUrl && row.Source.isEmpty() && row.Anonymous != row.LoadedAnonymous) {
            KXPDatabase *db = Project.Database();
            if (db && !row.Url.isEmpty() && db->TableExists(row.Url)) {
                KXPTable *table = db->Table(row.Url);
                const int mask = AnonymousMaskFor(table->TblAnonymousAllow(), row.Anonymous);
                if (mask != table->TblAnonymousAllow())
                    table->setTblAnonymousAllow(mask);
            }
        }
    }
    Project.LastError.clear();
    return true;
}

// The reference holds only until Rows changes again. The caller places the row in the tree.
TMenuRow &TMenuTable::NewRecord()
{
    TMenuRow row;
    row.Id = FNewId++;
    row.CustomUrl = true;
    row.Anonymous = AnonymousListBit;
    row.Group = false;
    row.Navbar = false;
    Rows.append(row);
    return Rows.last();
}

void TMenuTable::Reindex() const
{
    FIndex.clear();
    FIndex.reserve(Rows.size());
    for (int i = int(Rows.size()) - 1; i >= 0; --i)   // the first row of an id wins
        FIndex.insert(Rows.at(i).Id, i);
    // Address and size of the list serve as the sign that the index is still current.
    FIndexedData = Rows.constData();
    FIndexedSize = Rows.size();
}

int TMenuTable::IndexOf(int Id) const
{
    if (FIndexedData != Rows.constData() || FIndexedSize != Rows.size())
        Reindex();
    // An id edited in place changes neither address nor size, so each hit is checked against its
    // row before it is trusted.
    if (const auto it = FIndex.constFind(Id); it != FIndex.constEnd() && *it < Rows.size() && Rows.at(*it).Id == Id)
        return *it;
    // Not indexed or the rows changed in place: the plain search, and a fresh index.
    for (int i = 0; i < Rows.size(); ++i)
        if (Rows.at(i).Id == Id) {
            Reindex();
            return i;
        }
    return -1;
}

// The pointer is into Rows, so adding or removing rows invalidates it.
TMenuRow *TMenuTable::Find(int Id)
{
    const int i = IndexOf(Id);
    return i < 0 ? nullptr : &Rows[i];
}

const TMenuRow *TMenuTable::Find(int Id) const
{
    const int i = IndexOf(Id);
    return i < 0 ? nullptr : &Rows.at(i);
}

// A row that names itself as parent is not its own child.
QList<int> TMenuTable::ChildIds(int ParentId) const
{
    QList<int> ids;
    for (const TMenuRow &row : Rows)
        if (row.ParentId == ParentId && row.Id != ParentId)
            ids << row.Id;
    return ids;
}

// Gives the same lists as ChildIds for all parents in one pass. Rows with a missing parent stay
// under that parent's id.
QHash<int, QList<int>> TMenuTable::ChildMap() const
{
    QHash<int, QList<int>> children;
    for (const TMenuRow &row : Rows)
        if (row.Id != row.ParentId)
            children[row.ParentId] << row.Id;
    return children;
}

QList<int> TMenuTable::DeleteSubtree(int Id)
{
    QList<int> removed;
    if (IndexOf(Id) < 0)
        return removed;
    removed << Id;
    // The list grows while it is walked, level by level: if 1 has children 2 and 3, and 2 has
    // child 4, the result is 1, 2, 3, 4. The contains check ends the walk when parents form a
    // cycle.
    for (int i = 0; i < removed.size(); ++i)
        for (const int child : ChildIds(removed.at(i)))
            if (!removed.contains(child))
                removed << child;
    const QSet<int> gone(removed.begin(), removed.end());
    Rows.removeIf([&gone](const TMenuRow &Row) { return gone.contains(Row.Id); });
    return removed;
}

// Rows below a broken one are listed too: if 8 is under 7 and 7 names a missing 99, both are
// returned. With 5 under 6 and 6 under 5, each walk meets its own start and stops.
QList<int> TMenuTable::RowsWithoutValidParent() const
{
    QList<int> result;
    for (const TMenuRow &row : Rows) {
        if (row.ParentId == -1)
            continue;
        // Walk up: a missing parent or a cycle leaves the row without a place.
        QSet<int> seen{row.Id};
        int parent = row.ParentId;
        bool ok = true;
        while (parent != -1) {
            const TMenuRow *p = Find(parent);
            if (!p || seen.contains(parent)) {
                ok = false;
                break;
            }
            seen.insert(parent);
            parent = p->ParentId;
        }
        if (!ok)
            result << row.Id;
    }
    return result;
}

QStringList TMenuTable::ParentProblems() const
{
    QStringList texts;
    for (const int id : RowsWithoutValidParent()) {
        // Not null, since the ids were just taken from Rows.
        const TMenuRow *row = Find(id);
        texts << QStringLiteral("The menu item \"%1\" (id %2) names the parent %3, which is missing or lies below the item; "
                                "it is shown at the root.")
                     .arg(row->Text)
                     .arg(row->Id)
                     .arg(row->ParentId);
    }
    return texts;
}
