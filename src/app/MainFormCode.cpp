// The main window's side of the code editors: the Code tab of the grids page
// (events tree and event editor), the Styles page of the HTML tab, and the
// commands "S&cripts && Stylesheets", "Styles" and "Select all".
#include "app/Designer.h"
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "code/CodeHost.h"
#include "code/EventsEditor.h"
#include "code/StylesEditor.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "designer/TagPanels.h"
#include "generate/GenerateController.h"
#include "genlib/KXP.h"
#include "widgets/CodeEditor.h"
#include "widgets/BuildWhenShown.h"
#include "widgets/CodeEditorDialog.h"
#include "widgets/TreeViewUtils.h"
#include <QApplication>
#include <QFileInfo>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
class TMainFormCodeHost : public TCodeHost {
public:
    explicit TMainFormCodeHost(TMainForm &Form) : FForm(Form) {}
    KXPProject *Project() const override
    {
        TAppContext &C = *FForm.Context();
        return C.GeneratorApp && C.GeneratorApp->ProjectOpen() ? C.GeneratorProject : nullptr;
    }
    KXPTable *CurrentTable() const override { return Project() ? FForm.Current()->GetCurrentTable() : nullptr; }
    bool HasDatabase() const override
    {
        TAppContext &C = *FForm.Context();
        return Project() && C.GeneratorApp->DatabaseCount() > 0;
    }
    void ShowCodeTab() override
    {
        FForm.pcMain->setCurrentWidget(FForm.tsGrids);
        FForm.PageControl1->setCurrentWidget(FForm.TabCode);
    }
    TDialogService &Dialogs() const override { return FForm.Context()->Dialogs(); }
    TSettingsStore &Settings() const override { return FForm.Context()->Settings(); }
    QString AppFolder() const override { return FForm.Context()->AppFolder; }

private:
    TMainForm &FForm;
};

} // namespace

void TMainForm::CreateCodeArea()
{
    FCodeHost = std::make_unique<TMainFormCodeHost>(*this);
    TabCode->layout()->setContentsMargins(0, 0, 0, 0);
    PageControl1->setTabToolTip(PageControl1->indexOf(TabCode), tr("Server Events, Client Scripts and Custom Templates"));
    PageControl1->setTabText(PageControl1->indexOf(TabCode), tr("Code (Server Events, Client Scripts and Custom Templates)"));
    // The events tree and its editor are built the first time the page shows.
    new TBuildWhenShown(TabCode, [this] { Events(); });

    TabHTMLStyles = new QWidget(pcHTML);
    TabHTMLStyles->setObjectName(QStringLiteral("TabHTMLStyles"));
    new QVBoxLayout(TabHTMLStyles);
    pcHTML->addTab(TabHTMLStyles, tr("Styles"));
    new TBuildWhenShown(TabHTMLStyles, [this] { Styles(); });

    // Until the Code tab is built there is nothing to follow, store or flush: it
    // catches up with the current object when it is built.
    if (FDesigner) {
        FDesigner->RebuildTableEventNodesHook = [this] {
            if (FEvents)
                FEvents->FollowObjectSelection();
        };
        FDesigner->EventEditorStoringHook = [this] { return FEvents && FEvents->Busy(); };
    }
    if (FProject) {
        FProject->FlushEditors = [this] {
            // A grid cell still open keeps what was typed: the save ends its edit.
            if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == window())
                PostOpenCellEditor(focus);
            if (FEvents)
                FEvents->Flush();
            if (FTagPanels)
                FTagPanels->FlushEditors();
        };
        if (FGeneration)
            FGeneration->FlushEditors = FProject->FlushEditors;
        const auto Reload = [this] {
            if (FEvents)
                FEvents->ProjectChanged();
            if (FStyles)
                FStyles->LoadUserStyles();
        };
        connect(FProject.get(), &TProjectController::ProjectCreated, this, Reload);
        connect(FProject.get(), &TProjectController::ProjectOpened, this, Reload);
        connect(FProject.get(), &TProjectController::ProjectCleared, this, Reload);
    }

    // Ctrl+A: the whole text of the event editor; a field, grid or other editor that
    // has the focus keeps its own select-all.
    ConnectCommand(QStringLiteral("dxBarBtnSelectAll"), [this] {
        QWidget *Focus = QApplication::focusWidget();
        if (Focus && (!FEvents || Focus != FEvents->smEvent) && Focus->window() == window()
            && QMetaObject::invokeMethod(Focus, "selectAll"))
            return;
        Events()->smEvent->selectAll();
    });
    ConnectCommand(QStringLiteral("dxBarBtnScripts"), [this] {
        TfrmCodeEditor Dialog(FCodeHost->Project(), FContext->Settings(), FContext->Dialogs(), this);
        Dialog.OnHelp = [this] { OpenHelpFile(QString()); };
        Dialog.EditIncludes();
    });
    ConnectCommand(QStringLiteral("dxBarBtnStyles"), [this] {
        if (!(pcMain->currentWidget() == tsSettings && PageControl2->currentWidget() == TabHTML))
            dxBarBtnHTMLClick();
        pcHTML->setCurrentWidget(TabHTMLStyles);
    });
}

void TMainForm::PlaceLatePage(QWidget *Tab, QWidget *Page, int Index)
{
    if (auto *box = qobject_cast<QBoxLayout *>(Tab->layout()); box && Index >= 0)
        box->insertWidget(Index, Page);
    else
        Tab->layout()->addWidget(Page);
    // Shown with its tab at once (a layout shows a late child only later), and laid
    // out at once, so a tab shown right now paints the page at its size.
    Page->show();
    Tab->layout()->activate();
    // A page in a scroll area takes its new height there at once too.
    if (auto *area = qobject_cast<QScrollArea *>(Tab->parentWidget() ? Tab->parentWidget()->parentWidget() : nullptr);
        area && area->widget() == Tab && area->widgetResizable())
        area->setWidgetResizable(true);
}

void TMainForm::ShowLateChildren(QWidget *Tab)
{
    for (QWidget *child : Tab->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!(child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            child->show();
    if (Tab->layout())
        Tab->layout()->activate();
}

TEventsEditor *TMainForm::Events()
{
    if (!FEvents)
        BuildEventsPage();
    return FEvents;
}

void TMainForm::BuildEventsPage()
{
    FEvents = new TEventsEditor(*FCodeHost, TabCode);
    PlaceLatePage(TabCode, FEvents);
    if (FContext->Codebase)
        FEvents->LoadEventTree(*FContext->Codebase);
    // The same state as if it had followed the object tree from the start.
    if (FCodeHost->CurrentTable())
        FEvents->FollowObjectSelection();
}

TStylesEditor *TMainForm::Styles()
{
    if (!FStyles)
        BuildStylesPage();
    return FStyles;
}

void TMainForm::BuildStylesPage()
{
    FStyles = new TStylesEditor(*FCodeHost, TabHTMLStyles);
    PlaceLatePage(TabHTMLStyles, FStyles);
    if (!FSystemStyles.isEmpty())
        FStyles->SetSystemStyles(FSystemStyles);
    FSystemStyles.clear();
    FStyles->LoadUserStyles();
    ConnectStylesBar();
}

bool TMainForm::LoadEventTree()
{
    // The code base is read once at start-up (a broken one was reported there).
    if (FContext->Codebase) {
        if (FEvents)
            FEvents->LoadEventTree(*FContext->Codebase);
        return true;
    }
    ShowStatusMessage(tr("The code base \"%1\" could not be read: no events can be edited.")
                          .arg(FContext->AppFolder + QStringLiteral("src/aspnetcodebase.xml")));
    return false;
}
