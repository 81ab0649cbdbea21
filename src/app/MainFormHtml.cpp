// The main window's side of the HTML tab: the "General" and "Theme" pages, the live
// preview beside them, and the toolbar shortcuts "HTML General Settings" and "Theme".
// The General page's options are built the first time the tab shows or are asked for.
#include "app/TMainForm.h"
#include "app/ProjectController.h"
#include "code/StylesEditor.h"
#include "core/AppContext.h"
#include "core/WaitCursor.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "widgets/BuildWhenShown.h"
#include "widgets/CodeEditor.h"
#include "widgets/PreviewBrowser.h"
#include "themes/HtmlOptions.h"
#include "themes/ThemeEditor.h"
#include "themes/ThemePreview.h"
#include "themes/ThemesHost.h"
#include <QGuiApplication>
#include <QPushButton>
#include <QLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
class TMainFormThemesHost : public TThemesHost {
public:
    explicit TMainFormThemesHost(TMainForm &Form) : FForm(Form) {}
    TAppContext &Context() override { return *FForm.Context(); }
    void ShowPropertyEditor(int Id) override { FForm.ShowPropertyEditor(Id); }
    void OpenHelpFile(const QString &Page) override { FForm.OpenHelpFile(Page); }

private:
    TMainForm &FForm;
};
} // namespace

void TMainForm::CreateHtmlArea()
{
    FThemesHost = std::make_unique<TMainFormThemesHost>(*this);
    // The pages on the left, the preview on the right.
    auto *split = new QSplitter(Qt::Horizontal, TabHTML);
    split->setObjectName(QStringLiteral("spHTML"));
    TabHTML->layout()->removeWidget(pcHTML);
    split->addWidget(pcHTML);
    plWB = new QWidget(split);
    plWB->setObjectName(QStringLiteral("plWB"));
    auto *wbLayout = new QVBoxLayout(plWB);
    wbLayout->setContentsMargins(0, 0, 0, 0);
    plWB->setMinimumWidth(120);
    split->addWidget(plWB);
    // The pages keep the width their rows need; the preview takes the rest of the tab.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({pcHTML->sizeHint().width(), 560});
    TabHTML->layout()->addWidget(split);

    FThemeEditor = new TThemeEditor(*FThemesHost, pcHTML);
    pcHTML->insertTab(pcHTML->indexOf(TabHTMLGeneral) + 1, FThemeEditor, tr("Theme"));
    TabTheme = FThemeEditor;
    // The General page's options are built the first time the HTML tab shows or they
    // are asked for; until then the Theme page waits for a project, as they would
    // have it.
    static_cast<QVBoxLayout *>(TabHTMLGeneral->layout())->addStretch();
    new TBuildWhenShown(TabHTML, [this] { HtmlOptions(); });
    FThemeEditor->setEnabled(false);

    // The Styles page: the user's style-sheet file and "Compile styles" above the editors.
    // The editors below it are built when the page first shows; until then their
    // first page, "System", is the one in front.
    if (TabHTMLStyles) {
        FStylesBar = new TUserStylesheetBar(*FThemesHost, TabHTMLStyles);
        static_cast<QVBoxLayout *>(TabHTMLStyles->layout())->insertWidget(0, FStylesBar);
        FStylesBar->btnCompileUserStyles->setEnabled(false);
        FStylesBar->OnCompile = [this] { btnCompileUserStylesClick(); };
        ConnectStylesBar();
    }

    FPreview = new TThemePreview(*FContext, this);
    FThemeEditor->SchedulePreview = [this] { FPreview->SchedulePreview(); };
    if (FStylesBar)
        FStylesBar->SchedulePreview = [this] { FPreview->SchedulePreview(); };
    FPreview->ShowPage = [this](const QString &File, bool Reload) { ShowPreviewPage(File, Reload); };
    FPreview->ShowSystemStyles = [this](const QString &Text) {
        if (FStyles)
            FStyles->SetSystemStyles(Text);
        else
            FSystemStyles = Text;
    };

    FThemeEditor->BuildThemeGrid();
    // The theme list (every theme file read) is filled when the HTML tab or its Theme
    // page first shows, or when the editor is asked for.
    FThemeListLoaded = false;

    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { TabHTMLShowIfCurrent(); });
    connect(pcMain, &QTabWidget::currentChanged, this, [this] { TabHTMLShowIfCurrent(); });
    connect(pcHTML, &QTabWidget::currentChanged, this, [this] {
        if (pcHTML->currentWidget() == TabTheme) {
            LoadThemeListOnce();
            FThemeEditor->TabThemeShow();
        }
    });
    if (FProject)
        // A new project's theme is chosen as the user would choose it, whichever tab
        // shows: the list selects it (nothing when no installed theme has that name)
        // and the theme's values go to the project.
        connect(FProject.get(), &TProjectController::ProjectCreated, this, [this] {
            const KXPProject *project = FContext->GeneratorProject;
            if (!FThemeEditor || !project || project->Theme().isEmpty())
                return;
            LoadThemeListOnce();
            FThemeEditor->LoadFromProject(project->Theme());
        });
    if (FProject)
        for (auto signal : {&TProjectController::ProjectCreated, &TProjectController::ProjectOpened,
                            &TProjectController::ProjectCleared})
            connect(FProject.get(), signal, this, [this] { TabHTMLShowIfCurrent(); });

    ConnectCommand(QStringLiteral("dxBarBtnHTMLGeneral"), [this] { dxBarBtnHTMLGeneralClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnTbl"), [this] { dxBarBtnTblClick(); });
}

void TMainForm::ConnectStylesBar()
{
    if (!FStylesBar || !FStyles)
        return;
    const auto enableCompile = [this] {
        FStylesBar->btnCompileUserStyles->setEnabled(FStyles->pcStyles->currentWidget() == FStyles->tsUserStyles);
    };
    connect(FStyles->pcStyles, &QTabWidget::currentChanged, this, enableCompile);
    enableCompile();
}

void TMainForm::LoadThemeListOnce() const
{
    if (FThemeListLoaded || !FThemeEditor)
        return;
    FThemeListLoaded = true;
    FThemeEditor->LoadThemeList();
}

TThemeEditor *TMainForm::ThemeEditor() const
{
    LoadThemeListOnce();
    return FThemeEditor;
}

THtmlOptions *TMainForm::HtmlOptions()
{
    LoadThemeListOnce();
    if (!FHtmlOptions) {
        FHtmlOptions = new THtmlOptions(*FThemesHost, *FThemeEditor, TabHTMLGeneral);
        FHtmlOptions->SchedulePreview = [this] { FPreview->SchedulePreview(); };
        // Above the stretch that keeps the options at the top.
        PlaceLatePage(TabHTMLGeneral, FHtmlOptions, 0);
        // The pages keep at least the width the options need, as at the first layout.
        if (auto *split = qobject_cast<QSplitter *>(pcHTML->parentWidget()))
            split->setSizes(split->sizes());
        // As it stands until the HTML tab shows a project: the tab's show routine,
        // which follows, loads it.
        if (!IsHtmlTabCurrent())
            FHtmlOptions->setEnabled(false);
    }
    return FHtmlOptions;
}

bool TMainForm::IsHtmlTabCurrent() const
{
    return pcMain->currentWidget() == tsSettings && PageControl2->currentWidget() == TabHTML;
}

void TMainForm::TabHTMLShowIfCurrent()
{
    if (IsHtmlTabCurrent() && FThemeEditor) {
        LoadThemeListOnce();
        if (FStylesBar)
            FStylesBar->Load();
        HtmlOptions()->TabHTMLShow();
    }
}

void TMainForm::btnCompileUserStylesClick()
{
    if (!FContext->GeneratorApp || !FContext->GeneratorApp->ProjectOpen())
        return;
    TWaitCursor wait;
    TStylesEditor *styles = Styles();
    FContext->GeneratorProject->setUserStyles(styles->mmUserStyles->text());
    FPreview->BuildPreview();
    styles->pcStyles->setCurrentWidget(styles->tsSystemStyles);
    styles->mmStyles->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
}

void TMainForm::ShowPreviewPage(const QString &File, bool Reload)
{
    // The browser starts with the first page; an offscreen session has no surface for it.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    // Its plugin is loaded then too; without it the page is written and not shown.
    IPreviewBrowser *browser = LoadPreviewBrowser(FContext->AppFolder);
    if (!browser)
        return;
    if (!PreviewBrowser) {
        QWidget *view = browser->CreateView(plWB);
        view->setObjectName(QStringLiteral("PreviewBrowser"));
        plWB->layout()->addWidget(view);
        PreviewBrowser = view;
        Reload = false;
    }
    browser->ShowPage(PreviewBrowser, File, Reload);
}

void TMainForm::dxBarBtnHTMLGeneralClick()
{
    if (pcMain->currentWidget() != tsSettings || PageControl2->currentWidget() != TabHTML)
        dxBarBtnHTMLClick();
    pcHTML->setCurrentWidget(TabHTMLGeneral);
}

void TMainForm::dxBarBtnTblClick()
{
    if (pcMain->currentWidget() != tsSettings || PageControl2->currentWidget() != TabHTML)
        dxBarBtnHTMLClick();
    pcHTML->setCurrentWidget(TabTheme);
}
