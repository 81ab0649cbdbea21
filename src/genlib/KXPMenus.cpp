/*
 * Keeps the menu as a flat list and finds items through a hash from id to position that is built
 * on demand. Single items change through Add, Update and Delete, which report to the project's
 * LastError and mark the project modified. Renames and removals of objects and charts match on the
 * address of an item and end in Update or Delete, so the hash stays in step with the list and the
 * translations of a deleted item go with it.
 */
#include "genlib/KXPMenus.h"
#include "genlib/KXPLanguage.h"
#include "genlib/KXPObjects.h"
#include <algorithm>

const KXPMenuItem *KXPMenus::Item(int Index) const
{
    return Index >= 1 && Index <= Count() ? &FItems.at(Index - 1) : nullptr;
}

int KXPMenus::IndexOf(int Id) const
{
    // A removal from the middle shifts the later positions, so the whole hash is rebuilt here
    // instead of being corrected item by item.
    if (!FIndexed) {
        FIndex.clear();
        FIndex.reserve(FItems.size());
        for (int i = 0; i < Count(); ++i)
            FIndex.insert(FItems.at(i).Id, i);
        FIndexed = true;
    }
    return FIndex.value(Id, -1);
}

bool KXPMenus::Add(const KXPMenuItem &Item)
{
    if (Item.Id < 1) {
        KXPSetError(FProject, QStringLiteral("The menu item id %1 is not a number from 1 up.").arg(Item.Id));
        return false;
    }
    if (Exists(Item.Id)) {
        KXPSetError(FProject, QStringLiteral("A menu item with id %1 already exists.").arg(Item.Id));
        return false;
    }
    FItems.append(Item);
    if (FIndexed)
        FIndex.insert(Item.Id, Count() - 1);
    KXPSetError(FProject, QString());
    KXPSetModified(FProject);
    return true;
}

bool KXPMenus::Update(const KXPMenuItem &Item)
{
    const int i = IndexOf(Item.Id);
    if (i < 0) {
        KXPSetError(FProject, QStringLiteral("No menu item has id %1.").arg(Item.Id));
        return false;
    }
    KXPSetError(FProject, QString());
    if (FItems.at(i) == Item)
        return true;
    FItems[i] = Item;
    KXPSetModified(FProject);
    return true;
}

template <class F> void KXPMenus::RewriteUrls(F Rewrite)
{
    for (int i = 0; i < Count(); ++i) {
        // A copy is changed and handed to Update, so an address that comes out the same does not
        // mark the project modified.
        KXPMenuItem Item = FItems.at(i);
        if (Rewrite(Item))
            Update(Item);
    }
}

void KXPMenus::RenameObject(const QString &OldName, const QString &NewName)
{
    RewriteUrls([&](KXPMenuItem &Item) {
        // Renaming "Orders" to "Sales" turns "orders|Total" into "Sales|Total", since the part
        // from the bar on is kept. A plain "Orders" follows only when the item has no address of
        // its own.
        const qsizetype Bar = Item.Url.indexOf(QLatin1Char('|'));
        if (Bar >= 0 && Item.Url.left(Bar).compare(OldName, Qt::CaseInsensitive) == 0)
            Item.Url = NewName + Item.Url.mid(Bar);
        else if (Bar < 0 && !Item.CustomUrl && Item.Url.compare(OldName, Qt::CaseInsensitive) == 0)
            Item.Url = NewName;
        else
            return false;
        return true;
    });
}

void KXPMenus::RenameChart(const QString &Object, const QString &OldChart, const QString &NewChart)
{
    const QString OldUrl = Object + QLatin1Char('|') + OldChart;
    RewriteUrls([&](KXPMenuItem &Item) {
        if (Item.Url.compare(OldUrl, Qt::CaseInsensitive) != 0)
            return false;
        Item.Url = Object + QLatin1Char('|') + NewChart;
        return true;
    });
}

template <class F> void KXPMenus::RemoveWhere(F Gone)
{
    QHash<int, int> ParentOfGone;
    for (const KXPMenuItem &Item : std::as_const(FItems))
        if (Gone(Item))
            ParentOfGone.insert(Item.Id, Item.ParentId);
    if (ParentOfGone.isEmpty())
        return;
    // A sub-item of a removed item takes the nearest parent that stays, and its
    // level (and its own sub-items') drops by the removed items above it.
    QHash<int, int> ParentOf;
    // Parents are noted before the first Update, because the walk below counts removed items along
    // the original chain, which the updates shorten.
    for (const KXPMenuItem &Item : std::as_const(FItems))
        ParentOf.insert(Item.Id, Item.ParentId);
    for (int i = 0; i < Count(); ++i) {
        KXPMenuItem Item = FItems.at(i);
        if (ParentOfGone.contains(Item.Id))
            continue;
        int Above = 0;
        int Parent = Item.ParentId;
        // The step limit ends the walk when parent ids form a loop. With item 2 under 1 and item 3
        // under 2, removing item 2 gives item 3 Above 1, parent 1 and level 1 instead of 2.
        for (int Steps = 0; ParentOf.contains(Parent) && Steps < Count(); ++Steps) {
            Above += ParentOfGone.contains(Parent) ? 1 : 0;
            Parent = ParentOf.value(Parent);
        }
        if (Above == 0)
            continue;
        for (int Steps = 0; ParentOfGone.contains(Item.ParentId) && Steps < Count(); ++Steps)
            Item.ParentId = ParentOfGone.value(Item.ParentId);
        Item.Level = std::max(0, Item.Level - Above);
        Update(Item);
    }
    // Deleting waits until the sub-items have their new parents, and goes by id because positions
    // shift as items go.
    for (auto It = ParentOfGone.cbegin(); It != ParentOfGone.cend(); ++It)
        Delete(It.key());
}

bool KXPMenus::Delete(int Id)
{
    const int i = IndexOf(Id);
    if (i < 0) {
        KXPSetError(FProject, QStringLiteral("No menu item has id %1.").arg(Id));
        return false;
    }
    FItems.removeAt(i);
    // The position is compared with the count after the removal, so equality means the last item
    // went and the other positions still hold.
    if (i == Count())
        FIndex.remove(Id);
    else
        FIndexed = false;
    // Its translations go with it: ids are given out again from the largest one
    // up, and a later item with this id must not show the old item's texts.
    if (FProject) {
        KXPLanguage *Language = FProject->Language();
        const QString Item = QString::number(Id);
        // Phrases() hands back a list of its own, so Set can remove from the store while the loop
        // runs.
        for (KXPPhrase Phrase : Language->Phrases())
            if (Phrase.Kind == KXPPhraseKind::Menu && Phrase.Item == Item) {
                Phrase.Text.clear();   // an empty text removes the phrase
                Language->Set(Phrase);
            }
    }
    KXPSetError(FProject, QString());
    KXPSetModified(FProject);
    return true;
}

void KXPMenus::Clear()
{
    if (FItems.isEmpty())
        return;
    FItems.clear();
    FIndex.clear();
    KXPSetModified(FProject);
}

void KXPMenus::RemoveObject(const QString &Name)
{
    // The bar in the prefix keeps "Orders" from matching a chart of "OrdersOld".
    const QString Prefix = Name + QLatin1Char('|');
    RemoveWhere([&](const KXPMenuItem &Item) {
        return Item.Url.startsWith(Prefix, Qt::CaseInsensitive)
            || (!Item.CustomUrl && Item.Url.compare(Name, Qt::CaseInsensitive) == 0);
    });
}

void KXPMenus::RemoveChart(const QString &Object, const QString &Chart)
{
    const QString Url = Object + QLatin1Char('|') + Chart;
    RemoveWhere([&](const KXPMenuItem &Item) { return Item.Url.compare(Url, Qt::CaseInsensitive) == 0; });
}
