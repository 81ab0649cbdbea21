// The main window's side of the master/detail relationships: it serves the
// relations area's host interface, puts the panel in the "Master/Detail" dock,
// reloads it with the table options and connects "Relation&ships".
#include "app/Designer.h"
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DbTypes.h"
#include "core/MainDatabase.h"
#include "core/Quoting.h"
#include "database/DatabaseTab.h"
#include "genlib/KXP.h"
#include "relations/RelationsHost.h"
#include "relations/RelationshipsPanel.h"
#include <QAction>
#include <QDockWidget>

namespace {
class TMainFormRelationsHost : public TRelationsHost {
public:
    explicit TMainFormRelationsHost(TMainForm &Form) : FForm(Form) {}
    TAppContext &Context() override { return *FForm.Context(); }
    TCurrentObjects &Current() override { return *FForm.Current(); }
    bool IsLoaded(const QString &Name) override { return FForm.IsLoaded(Name); }
    QString QuotedName(const QString &Name) override
    {
        QString start, end;
        GetSQLQuote(FForm.Context()->GeneratorApp.get(), start, end);
        return ::QuotedName(Name, start, end);
    }
    void OpenHelpFile(const QString &Page) override { FForm.OpenHelpFile(Page); }

private:
    TMainForm &FForm;
};
} // namespace

void TMainForm::CreateRelations()
{
    FRelationsHost = std::make_unique<TMainFormRelationsHost>(*this);
    FRelationsPanel = new TRelationshipsPanel(*FRelationsHost, dpRelationships);
    dpRelationships->setWidget(FRelationsPanel);
    TRelationshipsPanel *panel = FRelationsPanel;
    if (FDesigner) {
        // The grid follows the table options of the current object.
        auto previous = FDesigner->LoadTableOptionsHook;
        FDesigner->LoadTableOptionsHook = [previous, panel] {
            if (previous)
                previous();
            panel->LoadRelationships();
        };
    }
    // A new, opened or closed project and a connection made or removed leave no
    // relationships of the database before on show.
    for (auto signal : {&TProjectController::ProjectCreated, &TProjectController::ProjectOpened,
                        &TProjectController::ProjectCleared})
        connect(FProject.get(), signal, panel, &TRelationshipsPanel::LoadRelationships);
    if (TDatabaseTab *tab = FDatabaseTab.get()) {
        connect(tab, &TDatabaseTab::DatabaseConnected, panel, &TRelationshipsPanel::LoadRelationships);
        connect(tab, &TDatabaseTab::DatabaseRemoved, panel, &TRelationshipsPanel::LoadRelationships);
    }
    const auto showPanel = [this] {
        QAction *a = Action(QStringLiteral("dxBarBtnRelationships"));
        dpRelationships->setVisible(!a || !a->isCheckable() || a->isChecked());
        if (dpRelationships->isVisible()) {
            dpRelationships->raise();
            FRelationsPanel->LoadRelationships();
        }
    };
    ConnectCommand(QStringLiteral("dxBarBtnRelationships"), showPanel);
    ConnectCommand(QStringLiteral("dxBarBtnMasterDetail"), [this] {
        dpRelationships->show();
        dpRelationships->raise();
        FRelationsPanel->LoadRelationships();
    });
    // Closing the panel releases the button; showing it presses it.
    connect(dpRelationships, &QDockWidget::visibilityChanged, this, [this](bool) {
        if (QAction *a = Action(QStringLiteral("dxBarBtnRelationships")); a && a->isCheckable())
            a->setChecked(!dpRelationships->isHidden());
    });
}
