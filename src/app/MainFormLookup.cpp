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
#include <QDockWidget>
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
    // The lookup rows are the ones the user works through: they take half.
    ShareFieldDocksOnFirstShow(dpLookupTable, 30);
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
