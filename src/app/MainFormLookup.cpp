// The Lookup Table dock: the panel (designer/LookupTablePanel) built into the dock
// beside User Values, and what it needs of the main window.
#include "app/Designer.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "designer/FieldsGrid.h"
#include "designer/LookupTablePanel.h"
#include "designer/SQLBuilderForm.h"
#include "designer/TagPanels.h"
#include "genlib/KXP.h"
#include "widgets/BandedGrid.h"
#include "widgets/PropertyGrid.h"
#include <QDockWidget>
#include <QLayout>
#include <QTimer>
#include <memory>

namespace {

class TLookupTableAppHost : public TLookupTableHost {
public:
    explicit TLookupTableAppHost(TMainForm &Form) : F(Form) {}

    bool IsLoaded(const QString &Name) override { return F.IsLoaded(Name); }
    void ShowPropertyEditor(int Id) override { F.ShowPropertyEditor(Id); }
    void ApplyLookupAllowSort(const QString &Value) override
    {
        if (F.TagPanels())
            F.TagPanels()->ApplyLookupAllowSort(Value);
    }
    void ApplyLookupAllowSearch(const QString &Value) override
    {
        if (F.TagPanels())
            F.TagPanels()->ApplyLookupAllowSearch(Value);
    }
    void ShowExpressionReminder(const QString &Value, int Id) override
    {
        if (F.TagPanels())
            F.TagPanels()->ShowExpressionReminder(Value, Id);
    }
    // The fields grid's "Edit Tag" cells follow the fields' stored edit tags ("NO" shows
    // as an empty cell); rows of fields the table no longer has stay as they are.
    void RefreshEditTagColumn() override
    {
        TFieldsGridController *c = F.Designer() ? F.Designer()->Fields() : nullptr;
        KXPTable *t = F.Current() ? F.Current()->GetCurrentTable() : nullptr;
        if (!c || !t)
            return;
        TBookmarkGuard guard(*F.Current());
        TFieldsGridModel *m = c->Model();
        const int name = m->Col(colFieldName), tag = m->Col(colEditTag);
        m->ForEachRow([&](TGridRow *Row) {
            const KXPField *f = t->Fields()->Item(m->Cell(Row, name));
            if (!f)
                return;
            const QString text = f->FldEditTag();
            m->SetCell(Row, tag, text == QLatin1String("NO") ? QString() : text);
        });
    }

    // The filter editor over the lookup table's fields.
    bool EditLookupFilter(const QString &Table, QString &Where) override
    {
        if (!F.Current())
            return false;
        TSQLBuilderForm form(*F.Context(), *F.Current(), &F);
        form.SetTableName(Table);
        form.mmWhere->setPlainText(Where);
        if (!form.Execute())
            return false;
        Where = form.mmWhere->toPlainText().trimmed();
        return true;
    }

private:
    TMainForm &F;
};

} // namespace

void TMainForm::CreateLookupTablePanel()
{
    FLookupTableHost = std::make_unique<TLookupTableAppHost>(*this);
    FLookupTablePanel = new TLookupTablePanel(*FContext, *FCurrent, *FLookupTableHost, dpLookupTable->widget(), this);
    // Each time the panel shows, the field panels get the height their rows need,
    // once the window has placed the panel.
    connect(dpLookupTable, &QDockWidget::visibilityChanged, this, [this](bool Visible) {
        if (Visible)
            QTimer::singleShot(0, this, &TMainForm::FitLookupDocks);
    });
}

namespace {

// One panel's share of a column of docks: what it has beside its rows (title, tool
// bar, frame), and the heights of the rows it must and would like to show.
struct TDockShare {
    int Chrome = 0;
    int Least = 0;
    int Wanted = 0;
    int Size = 0;
};

// Shares Total among the panels in the order of their claims: Edit Tag its rows,
// Lookup Table its first display field, View Tag its tag bar and a row, then Lookup
// Table six rows; what is left goes half to View Tag, half to Lookup Table. Short of
// height, View Tag gives up its row first, then Lookup Table, then Edit Tag.
void ShareDocks(int Total, TDockShare &Edit, TDockShare &View, TDockShare &Lookup)
{
    Edit.Size = Edit.Chrome + Edit.Least;
    Lookup.Size = Lookup.Chrome + Lookup.Least;
    View.Size = View.Chrome + View.Least;
    int rest = Total - Edit.Size - Lookup.Size - View.Size;
    for (TDockShare *d : {&View, &Lookup, &Edit}) {
        if (rest >= 0)
            break;
        const int given = qMin(-rest, d->Size - d->Chrome);
        d->Size -= given;
        rest += given;
    }
    if (rest <= 0)
        return;
    const int more = qMin(rest, qMax(0, Lookup.Chrome + Lookup.Wanted - Lookup.Size));
    Lookup.Size += more;
    rest -= more;
    View.Size += rest / 2;
    Lookup.Size += rest - rest / 2;
}

} // namespace

void TMainForm::FitLookupDocks()
{
    if (!FTagPanels || !FLookupTablePanel || !dpLookupTable->isVisible() || !dpEditTag->isVisible()
        || !dpViewTag->isVisible())
        return;
    TPropertyGrid *edit = FTagPanels->vgEditTag, *view = FTagPanels->vgViewTag;
    TPropertyGrid *lookup = FLookupTablePanel->vgLookupTable;
    TDockShare e{dpEditTag->height() - edit->viewport()->height(), FTagPanels->EditRowsHeightNeeded()};
    TDockShare v{dpViewTag->height() - view->viewport()->height(), view->RowsHeight(1)};
    TDockShare l{dpLookupTable->height() - lookup->viewport()->height(), FLookupTablePanel->RowsHeightNeeded(true),
                 FLookupTablePanel->RowsHeightNeeded(false)};
    e.Wanted = e.Least;
    v.Wanted = v.Least;
    // View Tag may give up all but its tag bar and a row.
    view->setMinimumHeight(qMin(view->minimumHeight() > 0 ? view->minimumHeight() : view->minimumSizeHint().height(),
                                v.Least + 2 * view->frameWidth()));
    if (QLayout *site = view->parentWidget()->layout())
        site->activate();
    // The panels as the user left them, while Edit Tag shows its rows and Lookup Table
    // as many of its own as the height beside the other two allows.
    const int total = dpEditTag->height() + dpViewTag->height() + dpLookupTable->height();
    const int lookupClaim = qMin(l.Chrome + l.Wanted, total - e.Chrome - e.Least - v.Chrome - v.Least);
    if (edit->viewport()->height() >= e.Least && dpLookupTable->height() >= lookupClaim)
        return;
    ShareDocks(total, e, v, l);
    resizeDocks({dpEditTag, dpViewTag, dpLookupTable}, {e.Size, v.Size, l.Size}, Qt::Vertical);
}

void TMainForm::ShareFieldDocksOnFirstShow(QDockWidget *Dock, int EditPercent)
{
    // The first time the panel shows below the tag panels, the height is shared anew:
    // the Edit Tag panel EditPercent of it, the View Tag panel a fifth, the panel the rest.
    const auto sized = std::make_shared<bool>(false);
    connect(Dock, &QDockWidget::visibilityChanged, this, [this, Dock, EditPercent, sized](bool Visible) {
        if (!Visible || *sized || dpEditTag->isHidden() || dpViewTag->isHidden())
            return;
        *sized = true;
        // Once the window has placed the panel that just showed.
        QTimer::singleShot(0, this, [this, Dock, EditPercent] {
            const int total = dpEditTag->height() + dpViewTag->height() + Dock->height();
            const int edit = total * EditPercent / 100, view = total / 5;
            resizeDocks({dpEditTag, dpViewTag, Dock}, {edit, view, total - edit - view}, Qt::Vertical);
        });
    });
}
