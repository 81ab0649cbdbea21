#pragma once
// The menu of the generated web application: a flat list of items, each naming its
// parent by id (-1 at the root), kept in the project file in list order.
#include <QHash>
#include <QList>
#include <QString>

class KXPProject;

struct KXPMenuItem {
    int Id = 0;               // unique within the project, from 1 up
    QString Text;
    int ParentId = -1;        // -1: a root item
    bool Group = false;       // a group title
    QString Source;           // project id of the project the item was imported from
    QString ExtUrl;
    int Anonymous = 0;        // the anonymous users' permission mask of the item
    QString Security;         // passed through unchanged
    QString Url;              // custom: the address; else the name of the project object
    QString Type;             // "Chart" for chart menu items
    bool CustomUrl = true;
    int Level = 0;
    bool Show = true;
    int DisplayOrder = 0;
    QString IconClass;
    bool Navbar = false;

    bool operator==(const KXPMenuItem &) const = default;
};

class KXPMenus {
public:
    explicit KXPMenus(KXPProject *Project) : FProject(Project) {}

    int Count() const { return int(FItems.size()); }
    // 1-based; nullptr outside 1..Count.
    const KXPMenuItem *Item(int Index) const;
    // 0-based position of the item with Id; -1 when none.
    int IndexOf(int Id) const;
    bool Exists(int Id) const { return IndexOf(Id) >= 0; }
    // False (and the project's LastError) for an id below 1 or one already present.
    bool Add(const KXPMenuItem &Item);
    // False (and LastError) when no item has Item.Id.
    bool Update(const KXPMenuItem &Item);
    // False (and LastError) when no item has Id.
    bool Delete(int Id);
    void Clear();
    const QList<KXPMenuItem> &Items() const { return FItems; }
    // The items that open a renamed object or chart follow it (names compared
    // without regard to letter case). An item opens an object by its name (not
    // one with an address of its own), and a chart, or one of the object's
    // charts, by "object|chart".
    void RenameObject(const QString &OldName, const QString &NewName);
    void RenameChart(const QString &Object, const QString &OldChart, const QString &NewChart);
    // The items that open a removed object (or one of its charts), or a removed
    // chart, go with it; their sub-items move up to the removed item's parent.
    void RemoveObject(const QString &Name);
    void RemoveChart(const QString &Object, const QString &Chart);

private:
    // Gives every item's address to Rewrite, which changes it or says no.
    template <class F> void RewriteUrls(F Rewrite);
    template <class F> void RemoveWhere(F Gone);
    KXPProject *FProject;
    QList<KXPMenuItem> FItems;
    // Position by id, built when first asked after a removal; adding keeps it.
    mutable QHash<int, int> FIndex;
    mutable bool FIndexed = false;
};
