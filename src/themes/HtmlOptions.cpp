/*
 * Shows the open project's general HTML settings as a form, and its user stylesheet as a row with
 * browse, edit and compile buttons. An edit travels from the control's signal to a setter of the
 * project, and several of them then ask for a preview through the SchedulePreview callback.
 * TabHTMLShow and Load go the other way, from project to controls, and hold FLoading meanwhile so
 * that the signals they cause write nothing back. Project() is looked up anew at each signal and
 * gives null when no project is open, which makes the form's setting handlers do nothing.
 */
#include "themes/HtmlOptions.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "core/ThemeValues.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "themes/ThemeEditor.h"
#include "themes/ThemeLogic.h"
#include "themes/ThemesHost.h"
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QLabel>
#include <QPushButton>
#include "widgets/CodeEditorDialog.h"
#include "widgets/NumberInput.h"

namespace {
// Puts a box and a "..." button side by side in one widget, so that a form row can take both. The
// layout makes Box a child of the new row, and Button is a reference through which the caller's
// member receives the new button.
QWidget *WithButton(QWidget *Parent, QLineEdit *Box, QToolButton *&Button, const char *Name)
{
    auto *row = new QWidget(Parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(Box, 1);
    Button = new QToolButton(row);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setText(QStringLiteral("..."));
    layout->addWidget(Button);
    return row;
}
QLineEdit *Box(QWidget *Parent, const char *Name)
{
    auto *box = new QLineEdit(Parent);
    box->setObjectName(QString::fromLatin1(Name));
    return box;
}
} // namespace

THtmlOptions::THtmlOptions(TThemesHost &Host, TThemeEditor &Theme, QWidget *Parent)
    : QWidget(Parent), FHost(Host), FTheme(Theme)
{
    setObjectName(QStringLiteral("HtmlOptions"));
    auto *form = new QFormLayout(this);
    EditHTMLTitle = Box(this, "EditHTMLTitle");
    form->addRow(tr("Title"), WithButton(this, EditHTMLTitle, EditHTMLTitleButton, "EditHTMLTitleButton"));
    cbCharSet = new QComboBox(this);
    cbCharSet->setObjectName(QStringLiteral("cbCharSet"));
    cbCharSet->setEditable(true);
    // Text typed into the box stays text; without NoInsert, Return would add it to the list as a
    // row.
    cbCharSet->setInsertPolicy(QComboBox::NoInsert);
    // A row shows its name with the charset in brackets, or the name alone when the charset is
    // empty. The bare charset is kept as item data, which the activated handler reads.
    for (const ThemeLogic::TCharsetRow &row : ThemeLogic::CharsetRows())
        cbCharSet->addItem(row.Name + (row.Charset.isEmpty() ? QString() : QStringLiteral("  (") + row.Charset + QLatin1Char(')')),
                           row.Charset);
    // No row is selected, so the text alone tells the charset. The index goes first, because
    // setting it to -1 clears the edit text.
    cbCharSet->setCurrentIndex(-1);
    cbCharSet->setEditText(QStringLiteral("utf-8"));
    form->addRow(tr("Charset"), cbCharSet);
    cbFontName = new QComboBox(this);
    cbFontName->setObjectName(QStringLiteral("cbFontName"));
    cbFontName->setMaxVisibleItems(10);
    cbFontName->setEditable(true);
    cbFontName->setInsertPolicy(QComboBox::NoInsert);
    // Both the combo box and its line edit are watched, as eventFilter accepts the Delete key from
    // either.
    cbFontName->installEventFilter(this);
    cbFontName->lineEdit()->installEventFilter(this);
    FillFontList();
    form->addRow(tr("Font"), cbFontName);
    CbBxFontSize = new TDecimalSpinBox(this);
    CbBxFontSize->setObjectName(QStringLiteral("CbBxFontSize"));
    // Three decimals let a step of 0.125 and the upper end 6.999 show exactly; with two, 1.125
    // could not be held.
    CbBxFontSize->setDecimals(3);
    CbBxFontSize->setRange(0, 6.999);
    CbBxFontSize->setSingleStep(0.125);
    form->addRow(tr("Size (rem)"), CbBxFontSize);
    edHeaderSiteLogo = Box(this, "edHeaderSiteLogo");
    form->addRow(tr("Brand logo/text"), WithButton(this, edHeaderSiteLogo, edHeaderSiteLogoButton, "edHeaderSiteLogoButton"));
    edBrandHref = Box(this, "edBrandHref");
    form->addRow(tr("Brand href"), edBrandHref);
    edFooterText = Box(this, "edFooterText");
    form->addRow(tr("Footer text"), WithButton(this, edFooterText, edFooterTextButton, "edFooterTextButton"));
    edSiteIcon = Box(this, "edSiteIcon");
    form->addRow(tr("Site icon"), WithButton(this, edSiteIcon, edSiteIconButton, "edSiteIconButton"));

    // Ties a box to one project setter, passed as a member function pointer. The project is
    // fetched when the signal comes and not when it is connected, so the form keeps working after
    // another project is opened.
    const auto bind = [this](QLineEdit *B, void (KXPProject::*Set)(const QString &), bool Preview, bool Trim) {
        connect(B, &QLineEdit::textChanged, this, [this, Set, Preview, Trim](const QString &Text) {
            KXPProject *p = Project();
            if (!p || FLoading)
                return;
            (p->*Set)(Trim ? Text.trimmed() : Text);
            if (Preview)
                Schedule();
        });
    };
    bind(EditHTMLTitle, &KXPProject::setHTMLTitle, false, false);
    bind(edBrandHref, &KXPProject::setBrandHref, false, false);
    bind(edFooterText, &KXPProject::setFooterText, false, false);
    bind(edHeaderSiteLogo, &KXPProject::setBrandLogo, false, false);
    bind(edSiteIcon, &KXPProject::setSiteIcon, false, false);
    // A font chosen from the list, or typed and left, goes to the top of the recent ones.
    connect(cbFontName, &QComboBox::activated, this, [this] { AddRecentFont(cbFontName->currentText()); });
    connect(cbFontName->lineEdit(), &QLineEdit::editingFinished, this, [this] { AddRecentFont(cbFontName->currentText()); });
    // Fires for typed text, for a row chosen and for the Delete key's clearing, so an empty font
    // name is stored as well.
    connect(cbFontName, &QComboBox::editTextChanged, this, [this](const QString &Text) {
        if (KXPProject *p = Project(); p && !FLoading) {
            p->setFontName(Text);
            Schedule();
        }
    });
    connect(cbCharSet, &QComboBox::activated, this, [this](int Index) {
        // A row of the list puts its charset into the box.
        const QSignalBlocker block(cbCharSet);
        // Choosing a row has put its whole label into the box, name and brackets included; the
        // setting needs the charset alone. The signals are blocked during the exchange, and the
        // direct call then stores the final text once.
        cbCharSet->setEditText(cbCharSet->itemData(Index).toString());
        cbCharSetChange();
    });
    connect(cbCharSet, &QComboBox::editTextChanged, this, [this] { cbCharSetChange(); });
    connect(CbBxFontSize, &QDoubleSpinBox::textChanged, this, [this] { CbBxFontSizePropertiesChange(); });
    for (QToolButton *b : {EditHTMLTitleButton, edFooterTextButton})
        connect(b, &QToolButton::clicked, this, [this] { FHost.ShowPropertyEditor(7); });
    connect(edHeaderSiteLogoButton, &QToolButton::clicked, this, [this] { PickImage(false); });
    connect(edSiteIconButton, &QToolButton::clicked, this, [this] { PickImage(true); });
}

void THtmlOptions::FillFontList()
{
    // The typed text is saved and put back because clear() and the index of -1 both empty the box.
    // Without the signal blocker the emptying would reach the editTextChanged handler and store an
    // empty font name in the project.
    const QString text = cbFontName->currentText();
    const QSignalBlocker block(cbFontName);
    cbFontName->clear();
    const QStringList recent = RecentFonts();
    cbFontName->addItems(recent);
    // With recent fonts A and B the list reads A, B, separator, installed families. With none
    // there is no separator, so the list does not start with a line.
    if (!recent.isEmpty())
        cbFontName->insertSeparator(cbFontName->count());
    cbFontName->addItems(ThemeValues::InstalledFontFamilies());
    cbFontName->setCurrentIndex(-1);
    cbFontName->setEditText(text);
}

QStringList THtmlOptions::RecentFonts()
{
    return TSettingsStore::Instance().ReadList(RecentFontList, RecentFontCount);
}

void THtmlOptions::AddRecentFont(const QString &Name)
{
    const QString name = Name.trimmed();
    // A name already on top changes nothing. This matters because one choice can arrive twice,
    // from activated and again from editingFinished when the box is left; the second call then
    // neither writes the settings nor rebuilds the list.
    if (name.isEmpty() || (!RecentFonts().isEmpty() && RecentFonts().first() == name))
        return;
    TSettingsStore::Instance().AddToList(RecentFontList, name, RecentFontCount);
    FillFontList();
}

bool THtmlOptions::eventFilter(QObject *Watched, QEvent *Event)
{
    // The Delete key clears the font box.
    if ((Watched == cbFontName || Watched == cbFontName->lineEdit()) && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        // Only the plain key clears; with Shift or Ctrl it keeps its usual meaning. Returning true
        // swallows the event, so the line edit does not also delete a character.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            cbFontName->setEditText(QString());
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

KXPProject *THtmlOptions::Project() const
{
    TAppContext &ctx = FHost.Context();
    // The project pointer is handed out only while the generator exists and reports an open
    // project, so callers need just the one null test.
    return ctx.GeneratorApp && ctx.GeneratorApp->ProjectOpen() ? ctx.GeneratorProject : nullptr;
}

void THtmlOptions::Schedule()
{
    if (SchedulePreview)
        SchedulePreview();
}

void THtmlOptions::cbCharSetChange()
{
    KXPProject *p = Project();
    if (!p || FLoading)
        return;
    const QString text = cbCharSet->currentText();
    p->setCharset(text);
    // The code page is derived from the same text on each change, so the two settings stay in
    // step.
    p->setCodePage(ThemeLogic::CodePageOf(text));
    Schedule();
}

void THtmlOptions::CbBxFontSizePropertiesChange()
{
    KXPProject *p = Project();
    if (!p || FLoading)
        return;
    // QString::number writes a point as decimal sign in every locale and drops trailing zeros:
    // 1.125 is stored as 1.125 and 1.000 as 1. Its default of six significant digits is enough for
    // one digit before the point and three after.
    p->setFontSize(QString::number(CbBxFontSize->value()));
    Schedule();
}

void THtmlOptions::PickImage(bool Icon)
{
    KXPProject *p = Project();
    if (!p)
        return;
    TAppContext &ctx = FHost.Context();
    const QString stored = Icon ? p->SiteIcon() : p->BrandLogo();
    TFileDialogRequest request;
    request.Mode = TFileDialogRequest::Open;
    request.Filter = Icon ? QStringLiteral("Icon files (*.ico *.ICO)")
                          : QStringLiteral("Web images (*.bmp *.gif *.jpg *.jpeg *.png *.BMP *.GIF *.JPG *.JPEG *.PNG)");
    // The dialog opens in the stored file's folder if that exists: /site/img/logo.png gives
    // /site/img. A value without a slash, such as a brand text, has the path ".", the working
    // folder.
    if (!stored.isEmpty() && QFileInfo(QFileInfo(stored).path()).isDir())
        request.Folder = QFileInfo(stored).path();
    const QString file = ctx.Dialogs().FileDialog(request);
    if (file.isEmpty())
        return;
    (Icon ? edSiteIcon : edHeaderSiteLogo)->setText(file);
    // Setting the box stores the name through textChanged, but that signal does not come when the
    // box already shows the same text. The direct call stores an existing file in that case too.
    if (QFileInfo(file).isFile()) {
        if (Icon)
            p->setSiteIcon(file);
        else
            p->setBrandLogo(file);
    }
}

void THtmlOptions::TabHTMLShow()
{
    KXPProject *p = Project();
    // Without a project both pages are greyed out and keep the values they showed.
    setEnabled(p != nullptr);
    FTheme.setEnabled(p != nullptr);
    if (!p)
        return;
    TAppContext &ctx = FHost.Context();
    // 1-2. The theme: the project's, else (no values of its own) the program's default.
    QString theme = p->Theme();
    // One setting stands for all theme values: if ThemeGridLineWidth is empty, the project is
    // taken to have none. The default is then read from the program's settings, with Silver when
    // they name no theme.
    if (theme.isEmpty() && ctx.GeneratorApp->GetSetting(QStringLiteral("ThemeGridLineWidth")).toString().isEmpty())
        theme = ctx.Settings().ReadString(QStringLiteral("Settings/Project"), QStringLiteral("ApplicationTheme"),
                                          QStringLiteral("Silver"));
    FTheme.LoadFromProject(theme);
    // 3-6. The general settings; a base font size that is no size is corrected and stored.
    const QString size = ThemeLogic::CorrectedFontSize(p->FontSize());
    // Stored here and not through the spin box, whose handler writes nothing while FLoading is
    // set.
    if (size != p->FontSize())
        p->setFontSize(size);
    FLoading = true;
    EditHTMLTitle->setText(p->HTMLTitle());
    // Drops a row chosen earlier, which also clears the text; the project's charset must therefore
    // be set after it.
    cbCharSet->setCurrentIndex(-1);
    cbCharSet->setEditText(p->Charset());
    cbFontName->setEditText(p->FontName());
    CbBxFontSize->setValue(size.toDouble());
    edHeaderSiteLogo->setText(p->BrandLogo());
    edFooterText->setText(p->FooterText());
    edSiteIcon->setText(p->SiteIcon());
    edBrandHref->setText(p->BrandHref());
    // The handlers run directly within the set calls above, so none is still pending when the flag
    // falls.
    FLoading = false;
    // 7. The preview follows.
    Schedule();
}

TUserStylesheetBar::TUserStylesheetBar(TThemesHost &Host, QWidget *Parent) : QWidget(Parent), FHost(Host)
{
    setObjectName(QStringLiteral("UserStylesheetBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("User stylesheet"), this));
    edCSS = Box(this, "edCSS");
    layout->addWidget(edCSS, 1);
    edCSSBrowse = new QToolButton(this);
    edCSSBrowse->setObjectName(QStringLiteral("edCSSBrowse"));
    edCSSBrowse->setText(QStringLiteral("..."));
    layout->addWidget(edCSSBrowse);
    edCSSEdit = new QToolButton(this);
    edCSSEdit->setObjectName(QStringLiteral("edCSSEdit"));
    edCSSEdit->setText(tr("Edit"));
    layout->addWidget(edCSSEdit);
    btnCompileUserStyles = new QPushButton(tr("Compile styles"), this);
    btnCompileUserStyles->setObjectName(QStringLiteral("btnCompileUserStyles"));
    layout->addWidget(btnCompileUserStyles);
    // The stylesheet path is stored without surrounding blanks, while the box keeps what was
    // typed. SchedulePreview and OnCompile are read when a signal comes, so the owner can assign
    // them after construction and may leave them empty.
    connect(edCSS, &QLineEdit::textChanged, this, [this](const QString &Text) {
        TAppContext &ctx = FHost.Context();
        if (FLoading || !ctx.GeneratorApp || !ctx.GeneratorApp->ProjectOpen())
            return;
        ctx.GeneratorProject->setUserStylesheet(Text.trimmed());
        if (SchedulePreview)
            SchedulePreview();
    });
    connect(edCSSBrowse, &QToolButton::clicked, this, [this] { edCSSButtonClick(0); });
    connect(edCSSEdit, &QToolButton::clicked, this, [this] { edCSSButtonClick(1); });
    connect(btnCompileUserStyles, &QPushButton::clicked, this, [this] {
        if (OnCompile)
            OnCompile();
    });
}

void TUserStylesheetBar::Load()
{
    TAppContext &ctx = FHost.Context();
    const bool open = ctx.GeneratorApp && ctx.GeneratorApp->ProjectOpen();
    // Without a project the row is disabled and emptied, so no path of a closed project stays
    // visible.
    setEnabled(open);
    FLoading = true;
    edCSS->setText(open ? ctx.GeneratorProject->UserStylesheet() : QString());
    FLoading = false;
}

void TUserStylesheetBar::edCSSButtonClick(int Index)
{
    TAppContext &ctx = FHost.Context();
    const QString path = edCSS->text().trimmed();
    if (Index == 0) {
        TFileDialogRequest request;
        request.Mode = TFileDialogRequest::Open;
        request.Filter = QStringLiteral("Cascading Style Sheet (*.css *.CSS)");
        // The same choice of start folder as in PickImage: the folder of the current file, if it
        // exists.
        if (!path.isEmpty() && QFileInfo(QFileInfo(path).path()).isDir())
            request.Folder = QFileInfo(path).path();
        const QString file = ctx.Dialogs().FileDialog(request);
        // Setting the text is enough, since the textChanged handler stores it. A cancelled dialog
        // gives an empty name and leaves the path alone.
        if (!file.isEmpty())
            edCSS->setText(file);
    } else {
        if (path.isEmpty())
            return;
        if (!QFileInfo(path).isFile()) {
            ctx.Dialogs().ShowError(QStringLiteral("File does not exist."));
            return;
        }
        // The editor also opens without a project and then gets null for it; the path in the box
        // is all that editing needs.
        TfrmCodeEditor editor(ctx.GeneratorApp && ctx.GeneratorApp->ProjectOpen() ? ctx.GeneratorProject : nullptr,
                              ctx.Settings(), ctx.Dialogs(), window());
        editor.SetLanguage(psCSS);
        editor.OnHelp = [this] { FHost.OpenHelpFile(QString()); };
        editor.EditFile(path);
    }
    // An edit can change the file while its path stays the same, which textChanged does not
    // report, so the preview is asked for here. The early returns for an empty or missing file
    // skip it.
    if (SchedulePreview)
        SchedulePreview();
}
