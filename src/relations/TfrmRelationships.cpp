/*
 * Lets the user draw relationships as links between boxes, and turns records into links and back.
 * Objects arrive through AddLink from the caller or by a drag from the list, which runs through
 * CanDropObject, DropObject and AddTable; GetRelationships then reads the finished diagram.
 * FShown, FKept and FKnown carry the state between these steps and decide what a returning box is
 * drawn with. Deletion goes through a timer, and a box's links are stored before the box is
 * removed. SetCaption has to name the table before a second box of it can be dropped.
 */
#include "relations/TfrmRelationships.h"
#include "relations/RelationsHost.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "genlib/KXP.h"
#include "widgets/DbTree.h"
#include "widgets/ImageList.h"
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHash>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The object list: its items drag their object's name.
class TObjectList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Packs the name of the first dragged item as UTF-8 bytes, under the same format that
    // mimeTypes announces; the two have to change together.
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &Items) const override
    {
        auto *data = new QMimeData;
        if (!Items.isEmpty())
            data->setData(QString::fromLatin1(ObjectMimeType), Items.first()->text(0).toUtf8());
        return data;
    }
    QStringList mimeTypes() const override { return {QString::fromLatin1(ObjectMimeType)}; }
};

} // namespace

TfrmRelationships::TfrmRelationships(TRelationsHost &Host, QWidget *Parent) : QDialog(Parent), FHost(Host)
{
    setObjectName(QStringLiteral("frmRelationships"));
    SetCaption(QString());
    resize(980, 620);

    tvTables = new TObjectList(this);
    tvTables->setObjectName(QStringLiteral("tvTables"));
    tvTables->setHeaderHidden(true);
    tvTables->setRootIsDecorated(false);
    tvTables->setDragEnabled(true);
    tvTables->setDragDropMode(QAbstractItemView::DragOnly);

    diagRelationships = new TRelationshipDiagram(this);
    diagRelationships->setObjectName(QStringLiteral("diagRelationships"));
    diagRelationships->AcceptObject = [this](const QString &Name) { return CanDropObject(Name); };
    // DropObject returns null for a refused or unknown name, so only a real box is moved to the
    // drop point.
    diagRelationships->DropObject = [this](const QString &Name, const QPointF &At) {
        if (TDiagramBox *b = DropObject(Name))
            b->setPos(At);
    };

    miDelete = new QPushButton(tr("&Delete"), this);
    miDelete->setObjectName(QStringLiteral("miDelete"));
    miDelete->setToolTip(tr("Delete selected link or table"));
    miDelete->setEnabled(false);
    miClear = new QPushButton(tr("&Clear"), this);
    miClear->setObjectName(QStringLiteral("miClear"));
    miClear->setEnabled(false);
    PopupMenu = new QMenu(this);
    QAction *del = PopupMenu->addAction(tr("&Delete"), this, &TfrmRelationships::miDeleteClick);
    del->setToolTip(tr("Delete selected link or table"));
    auto *delKey = new QShortcut(QKeySequence(Qt::Key_Delete), diagRelationships);
    connect(delKey, &QShortcut::activated, this, &TfrmRelationships::miDeleteClick);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(200);
    // A repeating timer fires until it is stopped, which is why Timer1Timer stops it first.
    // Without that the current selection would be removed again every 200 ms.
    Timer1->setSingleShot(false);
    connect(Timer1, &QTimer::timeout, this, &TfrmRelationships::Timer1Timer);

    btnOK = new QPushButton(tr("OK"), this);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnHelp = new QPushButton(tr("Help"), this);
    btnOK->setAutoDefault(false);
    btnOK->setDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { FHost.OpenHelpFile(QStringLiteral("tablesetup.htm")); });
    connect(miDelete, &QPushButton::clicked, this, &TfrmRelationships::miDeleteClick);
    connect(miClear, &QPushButton::clicked, this, &TfrmRelationships::miClearClick);
    connect(diagRelationships, &TRelationshipDiagram::Changed, this, &TfrmRelationships::UpdateButtons);
    connect(diagRelationships, &TRelationshipDiagram::ContextMenuAt, this, [this](const QPoint &At) { PopupMenu->popup(At); });
    // Said once the drag has ended, outside the view's mouse handling.
    connect(diagRelationships, &TRelationshipDiagram::FieldDropRefused, this, &TfrmRelationships::FieldDropRefused,
            Qt::QueuedConnection);

    auto *tools = new QHBoxLayout;
    tools->addWidget(miDelete);
    tools->addWidget(miClear);
    tools->addStretch();
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(tools);
    rightLayout->addWidget(diagRelationships);
    auto *split = new QSplitter(this);
    split->addWidget(tvTables);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 760});
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto *main = new QVBoxLayout(this);
    main->addWidget(split, 1);
    main->addLayout(buttons);

    FillObjectList();
}

// Goes over the object kinds first and the sorted objects second, so the list comes out grouped by
// kind and, within a kind, in the order Sort left. Objects the host does not report as loaded get
// no entry.
void TfrmRelationships::FillObjectList()
{
    TAppContext &ctx = FHost.Context();
    ctx.ProjectObjects.Sort();
    TBookmarkGuard bookmark(FHost.Current());
    tvTables->setUpdatesEnabled(false);
    const KXPDatabase *db = ctx.GeneratorProject ? ctx.GeneratorProject->Database() : nullptr;
    for (int kind = okTable; kind <= okSummary; ++kind) {
        for (int i = 0; i < ctx.ProjectObjects.Count(); ++i) {
            if (ctx.ProjectObjects.KindAt(i) != kind || kind == okCustomFile)
                continue;
            const QString name = ctx.ProjectObjects.Name(i);
            if (!FHost.IsLoaded(name))
                continue;
            int image = Images::Table;
            switch (kind) {
            case okView: image = Images::View; break;
            case okCustomView: image = Images::CustomView; break;
            case okLinkTable: image = Images::LinkTable; break;
            case okReport:
            case okSummary: {
                const KXPTable *t = db ? db->Table(name) : nullptr;
                // Inside the switch, continue goes on with the object loop, so a report of type
                // custom, in whatever letter case, gets no entry at all.
                if (t && t->TblReportType().compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0)
                    continue;
                image = t ? ReportImage(t->TblReportType()) : Images::Report;
                break;
            }
            default: break;
            }
            auto *item = new QTreeWidgetItem(tvTables, {name});
            item->setIcon(0, ImageListIcon(image));
        }
    }
    tvTables->setUpdatesEnabled(true);
}

void TfrmRelationships::SetCaption(const QString &AName)
{
    FTableName = AName;
    setWindowTitle(AName.isEmpty() ? QStringLiteral("Master/Detail") : QStringLiteral("Master/Detail - ") + AName);
}

TDiagramBox *TfrmRelationships::FindTable(const QString &AName, TItemType ItemType) const
{
    return diagRelationships->FindBox(AName, ItemType);
}

// Reuses a box of the same name and type, so callers need not check first. A name outside
// ProjectObjects gives null and leaves the diagram unchanged.
TDiagramBox *TfrmRelationships::AddTable(const QString &AName, TItemType ItemType)
{
    if (TDiagramBox *b = FindTable(AName, ItemType))
        return b;
    if (!FHost.Context().ProjectObjects.Contains(AName))
        return nullptr;
    TFieldList fields;
    FHost.Current().GetFld(AName, fields);
    QStringList lines = FieldListNames(fields);
    if (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    return diagRelationships->AddBox(AName, lines, ItemType);
}

// Makes sure both boxes exist, then draws a link for each field pair whose two fields are found. A
// null result does not mean the relationship is absent, as it may be linked already. If one object
// is unknown, the box added for the other stays on the diagram.
TDiagramLink *TfrmRelationships::AddLink(const TRelationship &ARel)
{
    TDiagramBox *master = AddTable(ARel.MasterTbl, TItemType::itOriginal);
    // A table related to itself needs two boxes: with Staff as both master and detail, the master
    // is the original box and the detail the duplicate.
    TDiagramBox *detail = AddTable(ARel.DetailTbl, ARel.DetailTbl == ARel.MasterTbl ? TItemType::itDuplicate : TItemType::itOriginal);
    if (!master || !detail)
        return nullptr;
    // A relationship the diagram shows (drawn now, before, or on the other box of its
    // table by the user) is replaced on OK by what the diagram then holds; one it
    // could not draw is left as it is.
    const auto shown = [this, master, detail] {
        const TRelationshipPair pair{master->Caption(), detail->Caption()};
        if (!FShown.contains(pair))
            FShown << pair;
    };
    // Recorded before a link is drawn, so a pair whose fields are missing also counts as known and
    // AddKnownLinks does not fetch it from the project again.
    if (const TRelationshipPair pair{master->Caption(), detail->Caption()}; !FKnown.contains(pair))
        FKnown << pair;
    if (diagRelationships->LinkOfPairElsewhere(master, detail)) {
        shown();
        return nullptr;
    }
    const QStringList m = SplitFieldList(ARel.MasterFlds);
    const QStringList d = SplitFieldList(ARel.DetailFlds);
    TDiagramLink *last = nullptr;
    for (int i = 0; i < m.size(); ++i) {
        const int ml = master->LineOf(m[i]);
        // A detail list shorter than the master list gives -1 here. With masters A,B and the
        // single detail X, A-X is drawn and B is skipped.
        const int dl = i < d.size() ? detail->LineOf(d[i]) : -1;
        if (ml < 0 || dl < 0)
            continue;
        // One field pair already linked is taken to mean that the relationship is drawn, so the
        // loop stops and the remaining pairs are not added.
        if (diagRelationships->FindLink(master, ml, detail, dl)) {
            shown();
            break;
        }
        last = diagRelationships->AddLinkItem(master, ml, detail, dl);
        last->Integrity = ARel.Integrity;
        last->Update = ARel.Update;
        last->Delete = ARel.Delete;
        // Has to follow the flag assignments, because Keep copies the flags along with the names.
        Keep(last);
        shown();
    }
    return last;
}

// Groups the links by their two boxes and writes one record per group. Two links between Customers
// and Orders, on ID and on Region, become one record with two master fields and two detail fields,
// joined by commas.
void TfrmRelationships::GetRelationships(QList<TRelationship> &AList) const
{
    AList.clear();
    // One relationship per master and detail box, in the order of the boxes
    // (masters first, then their details); its field pairs in the order of the links.
    const auto &boxes = diagRelationships->Boxes();
    QHash<const TDiagramBox *, qsizetype> place;
    place.reserve(boxes.size());
    for (qsizetype i = 0; i < boxes.size(); ++i)
        place.insert(boxes[i], i);
    // QMap sorts by its key, which gives the output order: (0,2) comes before (1,0), so the
    // master's position counts first and the detail's second.
    QMap<QPair<qsizetype, qsizetype>, QList<const TDiagramLink *>> pairs;
    for (const TDiagramLink *l : diagRelationships->Links()) {
        // Links from a box to itself, or with end styles other than one to many, do not become
        // relationships.
        if (l->BeginBox() == l->EndBox() || l->BeginStyle() != TLinkEnd::One || l->EndStyle() != TLinkEnd::Infinity)
            continue;
        const auto m = place.constFind(l->BeginBox());
        const auto d = place.constFind(l->EndBox());
        if (m != place.constEnd() && d != place.constEnd())
            pairs[{*m, *d}] << l;
    }
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        const TDiagramBox *master = boxes[it.key().first];
        const TDiagramBox *detail = boxes[it.key().second];
        qsizetype at = -1;
        for (const TDiagramLink *l : it.value()) {
            const QString mf = QuoteFieldName(master->Lines().value(l->BeginLine()));
            const QString df = QuoteFieldName(detail->Lines().value(l->EndLine()));
            if (at < 0) {
                // The flags come from the first link of the group; later links add their field
                // names only.
                AList << TRelationship{master->Caption(), detail->Caption(), mf, df, l->Integrity, l->Update, l->Delete, 0};
                at = AList.size() - 1;
            } else {
                AList[at].MasterFlds += QLatin1Char(',') + mf;
                AList[at].DetailFlds += QLatin1Char(',') + df;
            }
        }
    }
}

// An object may have one original box, and the table being edited a duplicate as well. The name is
// not looked up in the project here, as AddTable does that during the drop.
bool TfrmRelationships::CanDropObject(const QString &AName) const
{
    if (!FindTable(AName, TItemType::itOriginal))
        return true;
    return AName == FTableName && !FindTable(AName, TItemType::itDuplicate);
}

TDiagramBox *TfrmRelationships::DropObject(const QString &AName)
{
    if (!CanDropObject(AName))
        return nullptr;
    TDiagramBox *box = AddTable(AName, FindTable(AName, TItemType::itOriginal) ? TItemType::itDuplicate : TItemType::itOriginal);
    if (box)
        AddKnownLinks(box);
    return box;
}

// Copies captions and field names instead of pointers or line numbers, so the entry stays usable
// after the boxes are gone and can be matched to the lines of a new box.
TfrmRelationships::TKeptLink TfrmRelationships::KeptLinkOf(const TDiagramLink *Link)
{
    const TDiagramBox *master = Link->BeginBox();
    const TDiagramBox *detail = Link->EndBox();
    return {master->Caption(), detail->Caption(), master->Lines().value(Link->BeginLine()),
            detail->Lines().value(Link->EndLine()), Link->Integrity, Link->Update, Link->Delete};
}

void TfrmRelationships::Keep(const TDiagramLink *Link)
{
    const TKeptLink k = KeptLinkOf(Link);
    // The comparison leaves out the flags, so a link whose Integrity was changed finds its old
    // entry and refreshes it rather than adding a second.
    const qsizetype at = FKept.indexOf(k);
    if (at >= 0)
        FKept[at] = k;
    else
        FKept << k;
    if (const TRelationshipPair pair{k.Master, k.Detail}; !FKnown.contains(pair))
        FKnown << pair;
}

// Has to run while the links are still on the diagram. It also takes in links the user drew, and
// the latest flags of those changed since they were kept.
void TfrmRelationships::KeepLinksOf(const TDiagramBox *Box)
{
    for (const TDiagramLink *l : diagRelationships->Links())
        if (l->BeginBox() == Box || l->EndBox() == Box)
            Keep(l);
}

// Works in two passes: first the links in FKept, then project relationships whose pair is not in
// FKnown. A pair edited or emptied in this dialog is therefore not overwritten by what the project
// still stores.
void TfrmRelationships::AddKnownLinks(const TDiagramBox *Dropped)
{
    // The box comes with the links of the working set between it and the boxes
    // already shown (a table's duplicate box with the table's relationship to
    // itself), and with the relationships the project holds there of pairs the
    // dialog never held; no box is added for them, and links between boxes shown
    // before, kept or deleted there, stay as they are. A link the user deleted
    // never comes back.
    const auto boxesOf = [this](const QString &Master, const QString &Detail) {
        const TItemType detailType = Detail == Master ? TItemType::itDuplicate : TItemType::itOriginal;
        return std::pair{FindTable(Master, TItemType::itOriginal), FindTable(Detail, detailType)};
    };
    const QList<TKeptLink> kept = FKept;
    for (const TKeptLink &k : kept) {
        const auto [master, detail] = boxesOf(k.Master, k.Detail);
        // One of the two boxes has to be the dropped one; otherwise dropping an object would
        // redraw links between others.
        if (!master || !detail || (master != Dropped && detail != Dropped)
            || diagRelationships->LinkOfPairElsewhere(master, detail))
            continue;
        const int ml = master->LineOf(k.MasterField);
        const int dl = detail->LineOf(k.DetailField);
        if (ml < 0 || dl < 0 || diagRelationships->FindLink(master, ml, detail, dl))
            continue;
        TDiagramLink *l = diagRelationships->AddLinkItem(master, ml, detail, dl);
        l->Integrity = k.Integrity;
        l->Update = k.Update;
        l->Delete = k.Delete;
    }
    const KXPProject *project = FHost.Context().GeneratorProject;
    if (project) {
        int nextSeq = 0;
        for (const TRelationship &r : RelationshipsFromRows(LoadRelationshipRows(*project, Dropped->Caption(), nextSeq))) {
            if (FKnown.contains(TRelationshipPair{r.MasterTbl, r.DetailTbl}))
                continue;
            const auto [master, detail] = boxesOf(r.MasterTbl, r.DetailTbl);
            // Both boxes are checked first because AddLink would otherwise add the absent one to
            // the diagram.
            if (master && detail && (master == Dropped || detail == Dropped))
                AddLink(r);
        }
    }
    UpdateButtons();
}

void TfrmRelationships::FieldDropRefused(const QString &Master, const QString &Detail, const QString &Twin)
{
    FHost.Context().Dialogs().MessageDlg(
        QStringLiteral("\"%1\" and \"%2\" are related through the other box of \"%3\" already. Two objects have one "
                       "relationship: draw this field pair on that box.")
            .arg(Master, Detail, Twin),
        TMsgDlgType::mtWarning, mbOK);
}

// The removal happens about 200 ms later, on whatever is selected then. A further click within
// that time restarts the timer rather than adding a second removal.
void TfrmRelationships::miDeleteClick()
{
    Timer1->start();
}

void TfrmRelationships::Timer1Timer()
{
    Timer1->stop();
    TDiagramLink *link = diagRelationships->SelectedLink();
    TDiagramBox *box = diagRelationships->SelectedBox();
    // The link goes before the box. Once it is off the diagram, KeepLinksOf cannot store it again
    // when the selected box is one of its ends.
    if (link) {
        // Deleted by the user: out of the working set, never drawn again.
        FKept.removeAll(KeptLinkOf(link));
        // A link drawn by the user may belong to a pair not recorded yet; marking it here keeps
        // AddKnownLinks from drawing the project's relationship after the deletion.
        if (const TRelationshipPair pair{link->BeginBox()->Caption(), link->EndBox()->Caption()}; !FKnown.contains(pair))
            FKnown << pair;
        diagRelationships->RemoveLink(link);
    }
    if (box) {
        KeepLinksOf(box);
        diagRelationships->RemoveBox(box);
    }
    UpdateButtons();
}

void TfrmRelationships::miClearClick()
{
    // A link is met once from each of its two boxes; Keep finds the entry made the first time, so
    // nothing is stored twice. Dropping the objects again brings the links back.
    for (const TDiagramBox *b : diagRelationships->Boxes())
        KeepLinksOf(b);
    diagRelationships->Clear();
    UpdateButtons();
}

void TfrmRelationships::UpdateButtons()
{
    miDelete->setEnabled(diagRelationships->SelectedBox() || diagRelationships->SelectedLink());
    miClear->setEnabled(!diagRelationships->Boxes().isEmpty());
}

bool TfrmRelationships::Execute()
{
    return exec() == QDialog::Accepted;
}
