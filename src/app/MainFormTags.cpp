// The Edit Tag and View Tag docks with the User Values and Lookup Table docks beside
// them: the panels (designer/TagPanels) built into the docks, what they need of the
// main window, the View menu's "&Edit Tag" and "&View Tag" and the docks' close buttons.
#include "app/Designer.h"
#include "app/MainMenu.h"
#include "app/TMainForm.h"
#include "extensions/ExtensionForm.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "designer/FieldsGrid.h"
#include "designer/LookupTablePanel.h"
#include "designer/TagPanels.h"
#include "genlib/KXP.h"
#include "widgets/BandedGrid.h"
#include "widgets/CodeEditor.h"
#include "widgets/CodeEditorDialog.h"
#include "widgets/PropertyGrid.h"
#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QTabWidget>

namespace {

// Lets the tag panels reach the fields grid, the docks and the dialogs without knowing the main
// window. It holds the form by reference and must not outlive it.
class TTagPanelsAppHost : public TTagPanelsHost {
public:
    explicit TTagPanelsAppHost(TMainForm &Form) : F(Form) {}

    // Null while there is no designer, so the methods that use it test the result first.
    TFieldsGridController *Fields() const { return F.Designer() ? F.Designer()->Fields() : nullptr; }

    void SetFieldRowTag(bool EditTag, const QString &Tag) override
    {
        TFieldsGridController *c = Fields();
        TGridRow *row = c && c->Grid() ? c->Grid()->FocusedRow() : nullptr;
        if (row)
            c->Model()->SetCell(row, c->Model()->Col(EditTag ? colEditTag : colViewTag), Tag);
    }
    void SetSearchOperatorLists(const QStringList &Operator, const QStringList &Operator2) override
    {
        if (TFieldsGridController *c = Fields()) {
            c->Model()->SetColumnItems(c->Model()->Col(colSearchOperator), Operator);
            c->Model()->SetColumnItems(c->Model()->Col(colSearchOperator2), Operator2);
        }
    }
    void SetFieldRowOperator(const QString &FieldName, int Which, const QString &Operator) override
    {
        TFieldsGridController *c = Fields();
        TGridRow *row = c && c->Grid() ? c->Grid()->FocusedRow() : nullptr;
        // The value belongs to a named field, but the grid can only be written at its focused row.
        // If the focus is on City while the operator is meant for Name, nothing is written.
        if (!row || c->Model()->Cell(row, c->Model()->Col(colFieldName)) != FieldName)
            return;
        // Only 2 picks the second operator's column; any other number goes to the first.
        c->Model()->SetCell(row, c->Model()->Col(Which == 2 ? colSearchOperator2 : colSearchOperator), Operator);
    }
    // The extension manager in template mode: the field's template and its settings.
    bool EditTemplateDefinition(const QString &Caption, QString &Settings, QString &Code) override
    {
        TfrmExtension form(*F.Context(), &F);
        form.SetCaption(Caption);
        form.SetSettings(Settings);
        // The names are gathered when the dialog asks, from the table current at that moment;
        // without one the list is empty.
        form.CurrentTableFields = [this] {
            QStringList names;
            if (const KXPTable *t = F.Current() ? F.Current()->GetCurrentTable() : nullptr)
                for (const auto &f : *t->Fields())
                    names << f->Name();
            return names;
        };
        if (F.OnExtensionDialog)
            F.OnExtensionDialog(form);
        // A cancelled dialog leaves Settings and Code as the caller passed them.
        if (!form.Execute())
            return false;
        Settings = form.Settings();
        Code = form.CurrentCode();
        return true;
    }
    // A field is shown while the grids page shows the fields grid's tab with a row focused.
    bool FieldShown() const override
    {
        TFieldsGridController *c = Fields();
        return c && c->Grid() && c->Grid()->FocusedRow() && F.pcMain->currentWidget() == F.tsGrids
            && F.Designer()->IsGridTabVisible(TDesignerHost::tabFields);
    }
    // While the field docks stand aside, a request to show is turned into a hide, so the panels
    // can't bring a dock back over a page that needs the room.
    void SetUserValuesVisible(bool Visible) override { F.dpUserValues->setVisible(Visible && !F.FieldDocksAside()); }
    // Asks whether the dock would show with the main window, so the answer is also right before
    // the window itself is on screen.
    bool UserValuesVisible() const override { return F.dpUserValues->isVisibleTo(&F); }
    void SetLookupTableVisible(bool Visible) override { F.dpLookupTable->setVisible(Visible && !F.FieldDocksAside()); }
    bool LookupTableVisible() const override { return F.dpLookupTable->isVisibleTo(&F); }
    void ShowPropertyEditor(int Id) override { F.ShowPropertyEditor(Id); }
    void LoadLookupTablePanel() override
    {
        if (TLookupTablePanel *panel = F.LookupTablePanel())
            panel->LoadLookupTablePanel();
    }

    bool EditCode(TTagCodeEdit &Edit) override
    {
        TAppContext &ctx = *F.Context();
        TfrmCodeEditor dialog(ctx.GeneratorProject, ctx.Settings(), ctx.Dialogs(), &F);
        dialog.SetLanguage(Edit.Html ? psHTML : psJavaScript);
        dialog.setWindowTitle(Edit.Caption);
        dialog.SetIncludeTabsVisible(Edit.IncludePages);
        dialog.OnHelp = [this] { F.OpenHelpFile(QString()); };
        // The dialog edits a copy; Edit.Text changes only when it is accepted, unlike the global
        // pages below.
        QString text = Edit.Text;
        const bool ok = dialog.EditString(text);
        // The global pages as the dialog closed, whichever button closed it.
        if (Edit.IncludePages) {
            Edit.GlobalScripts = JoinedLines(dialog.smScript->text());
            Edit.GlobalStylesheets = JoinedLines(dialog.smStylesheet->text());
        }
        if (!ok)
            return false;
        Edit.Text = text;
        return true;
    }

private:
    TMainForm &F;
};

// Runs a handler when a dock is closed with its own close button.
class TDockCloseFilter : public QObject {
public:
    // The dock is the filter's parent and deletes it, so callers need not keep the pointer.
    TDockCloseFilter(QDockWidget *Dock, std::function<void()> OnClose) : QObject(Dock), FOnClose(std::move(OnClose))
    {
        Dock->installEventFilter(this);
    }
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // Hiding a dock from code sends no close event, so only a real close runs the handler. The
        // event then goes on to the dock, which closes as usual.
        if (Event->type() == QEvent::Close && FOnClose)
            FOnClose();
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FOnClose;
};

} // namespace

void TMainForm::CreateTagPanels()
{
    // The host comes first because the panels take it by reference; the hooks, commands and first
    // placement below in turn need FTagPanels.
    FTagPanelsHost = std::make_unique<TTagPanelsAppHost>(*this);
    FTagPanels = new TTagPanels(*FContext, *FCurrent, *FTagPanelsHost, dpEditTag->widget(), FMenu->tbEditTag,
                                dpViewTag->widget(), FMenu->tbViewAs, dpUserValues->widget(), FMenu->tbValue, this);
    // User Values and Lookup Table share one tabbed place; at most one of them shows.
    const bool uv = dpUserValues->isVisibleTo(this), lt = dpLookupTable->isVisibleTo(this);
    // Tabbing the docks can change what shows, so both states are read before it and put back
    // after it.
    tabifyDockWidget(dpUserValues, dpLookupTable);
    CreateLookupTablePanel();
    // A short list of values beside it: the Edit Tag panel keeps its rows in view, the
    // switch to a lookup table among them.
    ShareFieldDocksOnFirstShow(dpUserValues, 45);
    dpUserValues->setVisible(uv);
    dpLookupTable->setVisible(lt);

    // The designer reaches the panels only through these hooks. They read FTagPanels when called,
    // not when set.
    FDesigner->ReShowTabHook = [this] {
        FTagPanels->RefreshTagPanels();
        FTagPanels->FillSearchOperators(FCurrent->GetCurrentField());
        FDesigner->Fields()->LoadAutoUpdateValues();
    };
    FDesigner->SelectTagButtonHook = [this](const QString &Tag, bool Refresh) { FTagPanels->SelectTagButton(Tag, Refresh); };
    FDesigner->RefreshTagPanelsHook = [this] { FTagPanels->RefreshTagPanels(); };
    FDesigner->UpdateReportFieldEditTagRowsHook = [this] { FTagPanels->UpdateReportFieldEditTagRows(); };
    FDesigner->FillSearchOperatorsHook = [this](const KXPField &Field) { FTagPanels->FillSearchOperators(&Field); };

    ConnectCommand(QStringLiteral("dxBarBtnEditTag"), [this] { dxBarBtnEditTagClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnViewTag"), [this] { dxBarBtnViewTagClick(); });
    new TDockCloseFilter(dpEditTag, [this] { dpEditTagClose(); });
    new TDockCloseFilter(dpViewTag, [this] { dpViewTagClose(); });
    // The settings page shows no field: the panels show one only with the grids page.
    connect(pcMain, &QTabWidget::currentChanged, this, [this] { FTagPanels->FollowShownField(); });
    // Slots run in the order they were connected, so on a change of pcMain the panels follow the
    // shown field before the docks are placed.
    for (QTabWidget *pages : {pcMain, PageControl1, PageControl2})
        connect(pages, &QTabWidget::currentChanged, this, &TMainForm::PlaceFieldDocks);
    PlaceFieldDocks();
    FTagPanels->RefreshTagPanels();
}

// True on two pages only: TabCode within the grids page and TabHTML within the settings page. Both
// levels are tested because an inner tab stays current while its outer page is hidden.
bool TMainForm::FieldDocksMakeWay() const
{
    return (pcMain->currentWidget() == tsGrids && PageControl1->currentWidget() == TabCode)
           || (pcMain->currentWidget() == tsSettings && PageControl2->currentWidget() == TabHTML);
}

void TMainForm::PlaceFieldDocks()
{
    const bool aside = FieldDocksMakeWay();
    // Moving between pages with the same answer changes nothing, so the docks stay as the user
    // left them.
    if (aside == FFieldDocksAside)
        return;
    // Set before the docks are touched, because the two click handlers called below read it and
    // would otherwise keep them hidden.
    FFieldDocksAside = aside;
    if (aside) {
        // Hidden rather than closed: a close would run the close handlers and release the buttons,
        // which must remember what to bring back.
        for (QDockWidget *dock : {dpEditTag, dpViewTag, dpLookupTable, dpUserValues})
            dock->hide();
        return;
    }
    // Back as the View menu's buttons and the field's edit tag say.
    dxBarBtnEditTagClick();
    dxBarBtnViewTagClick();
}

// Shows the Edit Tag dock as its button says, then picks its companion from the chosen tag and the
// vgrLinkTable row. User Values and Lookup Table never both show, and neither does without the
// Edit Tag dock.
void TMainForm::dxBarBtnEditTagClick()
{
    const bool down = Action(QStringLiteral("dxBarBtnEditTag"))->isChecked() && !FFieldDocksAside;
    dpEditTag->setVisible(down);
    if (!down) {
        dpUserValues->hide();
        dpLookupTable->hide();
        return;
    }
    const QString tag = FTagPanels->GetDownTagCaption(QStringLiteral("EditTag"));
    const QString lookup = FTagPanels->vgEditTag->Text(QStringLiteral("vgrLinkTable"));
    if (tag == QLatin1String("Select") || tag == QLatin1String("Radio") || tag == QLatin1String("Checkbox")) {
        // For these tags anything but False means a lookup table, while Text and Hidden need an
        // explicit True. An empty row text therefore shows the lookup dock for Select and hides it
        // for Text.
        dpUserValues->setVisible(lookup == QLatin1String("False"));
        dpLookupTable->setVisible(lookup != QLatin1String("False"));
    } else if (tag == QLatin1String("Text") || tag == QLatin1String("Hidden")) {
        dpUserValues->hide();
        dpLookupTable->setVisible(lookup == QLatin1String("True"));
    } else {
        dpUserValues->hide();
        dpLookupTable->hide();
    }
}

void TMainForm::dxBarBtnViewTagClick()
{
    dpViewTag->setVisible(Action(QStringLiteral("dxBarBtnViewTag"))->isChecked() && !FFieldDocksAside);
}

void TMainForm::dpEditTagClose()
{
    // Releasing the button keeps the next placement from reopening the dock. The two companions go
    // with it, as they only serve the edit tag.
    Action(QStringLiteral("dxBarBtnEditTag"))->setChecked(false);
    dpUserValues->close();
    dpLookupTable->close();
}

void TMainForm::dpViewTagClose()
{
    // Only the button is set here; the dock closes through the event that led to this call.
    Action(QStringLiteral("dxBarBtnViewTag"))->setChecked(false);
}
