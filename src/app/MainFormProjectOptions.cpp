// The main window's side of the project option pages: the ASP.NET page of the
// settings area, its host, its loading when shown and the toolbar shortcuts to
// its sub-pages.
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "options/ProjectOptions.h"
#include "options/ProjectOptionsHost.h"
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QPointer>
#include <QTimer>
#include <QScrollBar>
#include <QTabWidget>

namespace {
class TMainFormProjectOptionsHost : public TProjectOptionsHost {
public:
    explicit TMainFormProjectOptionsHost(TMainForm &Form) : FForm(Form) {}
    TAppContext &Context() override { return *FForm.Context(); }
    void ShowStatusHint(const QString &Text) override { FForm.ShowStatusMessage(Text, true); }
    QString StatusHint() const override { return FForm.StatusText(3); }
    QStringList AuditTrailTableChoices() const override
    {
        QStringList names;
        const TProjectObjects &objects = FForm.Context()->ProjectObjects;
        for (int i = 0; i < objects.Count(); ++i) {
            const TObjectKind kind = objects.KindAt(i);
            if ((kind == okTable || kind == okView || kind == okCustomView || kind == okLinkTable)
                && FForm.IsLoaded(objects.Name(i)))
                names << objects.Name(i);
        }
        return names;
    }
    bool CreateAuditTrailTable(QString &TableName) override { return FForm.btnCreateAuditTrailTableClick(TableName); }
    void ShowAspNetPage() override { FForm.dxBarBtnCodeClick(); }

private:
    TMainForm &FForm;
};
} // namespace

void TMainForm::CreateProjectOptions()
{
    // The page itself is built the first time it is shown or asked for.
    FProjectOptionsHost = std::make_unique<TMainFormProjectOptionsHost>(*this);
    PageControl2->setTabText(PageControl2->indexOf(TabASP), tr("ASP.NET"));
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { PageControl2Change(); });
    connect(pcMain, &QTabWidget::currentChanged, this, [this] { PageControl2Change(); });
    if (FProject) {
        // A page on show follows the project that is now open.
        for (auto signal : {&TProjectController::ProjectCreated, &TProjectController::ProjectOpened,
                            &TProjectController::ProjectCleared})
            connect(FProject.get(), signal, this, [this] { PageControl2Change(); });
    }
    ConnectCommand(QStringLiteral("dxBarBtnCodeGeneral"), [this] { dxBarBtnCodeGeneralClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnEmailSettings"), [this] { dxBarBtnEmailSettingsClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnLang"), [this] { ProjectOptions()->dxBarBtnLangClick(); });
}

// The ASP.NET page scrolled to one of its parts: the part's top at the top of the view
// (its header and first rows, not its middle, when it is taller than the view).
void TMainForm::ShowOnAspPage(QWidget *Part)
{
    auto *area = TabASP->findChild<QScrollArea *>(QStringLiteral("sbASP"));
    QWidget *content = area ? area->widget() : nullptr;
    if (!content || !Part || !content->isAncestorOf(Part))
        return;
    const auto place = [area, content, Part = QPointer<QWidget>(Part)] {
        if (!Part)
            return;
        const QRect part(Part->mapTo(content, QPoint(0, 0)), Part->size());
        const QRect view(-content->pos(), area->viewport()->size());
        if (part.top() < view.top() || part.height() > view.height())
            area->verticalScrollBar()->setValue(part.top());
        else if (part.bottom() > view.bottom())
            area->verticalScrollBar()->setValue(part.bottom() - view.height() + 1);
        if (part.left() < view.left() || part.width() > view.width())
            area->horizontalScrollBar()->setValue(part.left());
        else if (part.right() > view.right())
            area->horizontalScrollBar()->setValue(part.right() - view.width() + 1);
    };
    place();
    // A page built just now is laid out when the events run: placed again then.
    QTimer::singleShot(0, area, place);
}

TProjectOptions *TMainForm::ProjectOptions()
{
    if (!FProjectOptions) {
        // The global page options keep their place above the page.
        EnsureGlobalPageOptionsPage();
        FProjectOptions = new TProjectOptions(*FProjectOptionsHost, TabASPBody);
        PlaceLatePage(TabASPBody, FProjectOptions);
        FProjectOptions->TabASPShow();
    }
    return FProjectOptions;
}

void TMainForm::PageControl2Change()
{
    if (pcMain->currentWidget() != tsSettings)
        return;
    if (PageControl2->currentWidget() != TabASP)
        return;
    if (FProjectOptions)
        FProjectOptions->TabASPShow();
    else
        ProjectOptions();   // loads the page as it builds it
}

void TMainForm::dxBarBtnCodeGeneralClick()
{
    if (pcMain->currentWidget() != tsSettings || PageControl2->currentWidget() != TabASP)
        dxBarBtnCodeClick();
    ProjectOptions()->ShowGeneralOptions();
    ShowOnAspPage(FProjectOptions);
}

void TMainForm::dxBarBtnEmailSettingsClick()
{
    if (pcMain->currentWidget() != tsSettings || PageControl2->currentWidget() != TabASP)
        dxBarBtnCodeClick();
    ProjectOptions()->ShowEmailSettings();
    ShowOnAspPage(FProjectOptions);
}

void TMainForm::ShowSenderEmailSettings()
{
    dxBarBtnEmailSettingsClick();
    // The page's tabs show from their top; the sender box is brought in below them
    // when the view is too short for both.
    QLineEdit *sender = FProjectOptions->edFromEmail;
    ShowOnAspPage(sender);
    if (sender->isEnabled() && sender->isVisible())
        sender->setFocus(Qt::OtherFocusReason);
}
