/*
 * Shows the theme settings in a property grid and moves their values between the grid, the theme
 * files and the open project. BuildThemeGrid has to run before values are loaded, because a value
 * without a row is passed over, and LoadThemeList before a theme can be found by name. Chosen and
 * imported themes pass through ApplyThemeXml, which checks, shows and stores each value. A hand
 * edit arrives in vgThemeValueChanged, which cuts the project loose from its theme when the value
 * differs. FApplying marks changes made by code, so that they are not taken for hand edits.
 */
#include "themes/ThemeEditor.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/ThemeValues.h"
#include "core/Utils.h"
#include "core/WaitCursor.h"
#include "formats/Qvtheme.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "themes/ThemeLogic.h"
#include "themes/ThemesHost.h"
#include "widgets/PropertyGrid.h"
#include "widgets/WebColorDialog.h"
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

TThemeEditor::TThemeEditor(TThemesHost &Host, QWidget *Parent) : QWidget(Parent), FHost(Host)
{
    setObjectName(QStringLiteral("TabTheme"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout();
    layout->addLayout(top);
    top->addWidget(new QLabel(tr("Theme"), this));
    cbTheme = new QComboBox(this);
    cbTheme->setObjectName(QStringLiteral("cbTheme"));
    cbTheme->setMinimumWidth(180);
    top->addWidget(cbTheme, 1);
    btnImportTheme = new QPushButton(tr("Import theme"), this);
    btnImportTheme->setObjectName(QStringLiteral("btnImportTheme"));
    top->addWidget(btnImportTheme);
    btnExportTheme = new QPushButton(tr("Export theme"), this);
    btnExportTheme->setObjectName(QStringLiteral("btnExportTheme"));
    top->addWidget(btnExportTheme);
    vgTheme = new TPropertyGrid(this);
    vgTheme->setObjectName(QStringLiteral("vgTheme"));
    vgTheme->SetHeaderWidth(170);
    layout->addWidget(vgTheme, 1);
    vgTheme->SetColorChooser([this](const QColor &Current, QWidget *) { return ChooseColor(Current); });

    // activated comes from the user's choice and not from setCurrentIndex, so code may move the
    // selection freely; LoadFromProject calls cbThemeChange itself for that reason.
    connect(cbTheme, &QComboBox::activated, this, [this] { cbThemeChange(); });
    connect(vgTheme, &TPropertyGrid::ValueChanged, this, [this](TPropRow *Row) { vgThemeValueChanged(Row); });
    connect(btnImportTheme, &QPushButton::clicked, this, [this] { btnImportThemeClick(); });
    connect(btnExportTheme, &QPushButton::clicked, this, [this] { btnExportThemeClick(); });
}

bool TThemeEditor::BuildThemeGrid()
{
    TAppContext &ctx = FHost.Context();
    IXMLQvthemeType def;
    QString error;
    // Without the definition file the program starts without a theme grid.
    const QString file = ctx.AppFolder + QStringLiteral("themes/theme.xml");
    if (!LoadQvtheme(file, def, error))
        return false;
    // A min or max that is no whole number fails the build with its conversion
    // error; the grid stays as it was.
    for (int c = 0; c < def.Count(); ++c)
        for (int s = 0; s < def.Category(c).Count(); ++s)
            if (error = def.Category(c).Style(s).MinMaxError(); !error.isEmpty()) {
                ctx.Dialogs().ShowError(file + QStringLiteral(": ") + error);
                return false;
            }
    // The old rows go only now, after the file has been read and its bounds checked.
    vgTheme->BeginUpdate();
    vgTheme->ClearRows();
    FKinds.clear();
    for (int c = 0; c < def.Count(); ++c) {
        const IXMLCategoryType &category = def.Category(c);
        // A category whose name the grid already knows is skipped together with all its styles.
        if (vgTheme->Row(category.Name()))
            continue;
        TPropRow *cat = vgTheme->AddCategory(QString(), category.Name());
        for (int s = 0; s < category.Count(); ++s) {
            const qvtheme::IXMLStyleType &style = category.Style(s);
            // The id is both the row's name and the key of the project setting, so a style without
            // one is left out, and of two with the same id the first stays.
            if (style.Id().isEmpty() || vgTheme->Row(style.Id()))
                continue;
            const QString type = style.TypeUpper();
            TPropEditor editor = TPropEditor::Text;
            // A list of options decides before the type does: an INTEGER style with options
            // becomes a combo box and not a spin box. A type not named here, such as IMAGE, keeps
            // the text editor.
            if (!style.OptionList().isEmpty())
                editor = TPropEditor::Combo;
            else if (type == QLatin1String("BOOLEAN"))
                editor = TPropEditor::Check;
            else if (type == QLatin1String("INTEGER"))
                editor = TPropEditor::Spin;
            else if (type == QLatin1String("DOUBLE") || type == QLatin1String("FLOAT"))
                editor = TPropEditor::Float;
            else if (type == QLatin1String("COLOR"))
                editor = TPropEditor::Color;
            else if (type == QLatin1String("FONT"))
                editor = TPropEditor::Font;
            TPropRow *row = vgTheme->AddRow(style.Id(), style.Name(), editor, cat);
            // Keeps the declared type and not the editor, since a combo box no longer tells it;
            // ApplyThemeXml checks values against it. The folded key makes the lookup independent
            // of case.
            FKinds.insert(style.Id().toCaseFolded(), type);
            if (editor == TPropEditor::Combo)
                row->Items = style.OptionList();
            if (editor == TPropEditor::Check) {
                row->CheckedValue = QStringLiteral("1");
                row->UncheckedValue = QStringLiteral("0");
            }
            // Bounds only where the definition gives them: whole and decimal numbers.
            if (editor == TPropEditor::Spin || editor == TPropEditor::Float) {
                if (style.HasMin())
                    row->Min = style.Min();
                if (style.HasMax())
                    row->Max = style.Max();
            }
            if (editor == TPropEditor::Color) {
                // The tag stays when SetThemeRowValue gives the row a text editor. Code that needs
                // to know whether a row is a colour row must therefore ask the tag and not the
                // editor.
                row->Tag = ThemeRowTag::Color;
                SetColorList(row);
            }
            if (type == QLatin1String("IMAGE"))
                row->Tag = ThemeRowTag::Picture;
        }
    }
    vgTheme->EndUpdate();
    vgTheme->expandAll();
    return true;
}

void TThemeEditor::LoadThemeList()
{
    const QString folder = FHost.Context().AppFolder + QStringLiteral("themes/");
    // The combo box and FThemeFiles are emptied and filled together: entry i of one belongs to
    // entry i of the other.
    cbTheme->clear();
    FThemeFiles.clear();
    QList<QPair<QString, QString>> items;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        IXMLThemeType theme;
        QString error;
        // Definition files and unreadable files are left out silently.
        if (!LoadTheme(folder + name, theme, error))
            continue;
        // The two base themes are not offered, because they are applied on top of whichever theme
        // is chosen. They are recognised by the name inside the file, not by the file's name.
        const QString title = theme.Name().trimmed();
        if (title.isEmpty() || title.compare(QLatin1String("Bootstrap"), Qt::CaseInsensitive) == 0
            || title.compare(QLatin1String("AdminLTE"), Qt::CaseInsensitive) == 0)
            continue;
        items.append({theme.Name(), folder + name});
    }
    // The list is sorted by the names it shows, not by file names.
    std::stable_sort(items.begin(), items.end(), [](const auto &A, const auto &B) {
        // Case counts only between names that are otherwise equal: Silver comes before silver, and
        // both come after blue.
        const int folded = A.first.compare(B.first, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : A.first < B.first;
    });
    for (const auto &item : items) {
        cbTheme->addItem(item.first);
        FThemeFiles.append(item.second);
    }
    // Adding the first item to an empty combo box selects it; this takes the selection back, so no
    // theme seems chosen.
    cbTheme->setCurrentIndex(-1);
}

QString TThemeEditor::ThemeFile(int Index) const
{
    // An index of -1, no theme chosen, gives an empty name, which DiffersFromTheme takes as
    // nothing to compare with.
    return Index >= 0 && Index < FThemeFiles.size() ? FThemeFiles.at(Index) : QString();
}

void TThemeEditor::LoadFromProject(const QString &ThemeName)
{
    // The rows are loaded anew (for the project opened, or the theme chosen): an
    // editor left open on them (a colour stays open when the focus leaves it) goes
    // without writing, so its Escape does not bring back what the rows showed before.
    vgTheme->DropEditor();
    int index = -1;
    for (int i = 0; i < cbTheme->count(); ++i)
        if (cbTheme->itemText(i).compare(ThemeName, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    cbTheme->setCurrentIndex(index);
    // A listed theme is applied from its files, which also writes its name and values into the
    // open project. An empty or unknown name leads to the code below, which only reads the
    // settings into the rows.
    if (index >= 0) {
        cbThemeChange();
        return;
    }
    KXP *lib = FHost.Context().GeneratorApp.get();
    if (!lib)
        return;
    // Should setting a row raise ValueChanged, the flag keeps vgThemeValueChanged from comparing
    // the row with the chosen theme.
    FApplying = true;
    vgTheme->BeginUpdate();
    // A row without a setting gets an empty text, which clears the value it had before.
    for (TPropRow *row : vgTheme->EditorRows())
        SetThemeRowValue(row, lib->GetSetting(row->Name).toString());
    vgTheme->EndUpdate();
    FApplying = false;
}

void TThemeEditor::cbThemeChange()
{
    const int index = cbTheme->currentIndex();
    if (index < 0)
        return;
    TAppContext &ctx = FHost.Context();
    KXP *lib = ctx.GeneratorApp.get();
    if (lib && lib->ProjectOpen())
        lib->Project()->setTheme(cbTheme->itemText(index));
    const QString file = ThemeFile(index);
    if (!QFileInfo(file).isFile()) {
        ctx.Dialogs().ShowError(QStringLiteral("File ") + file + QStringLiteral(" not found,"));
        return;
    }
    // The chosen theme, then the base themes: their values win for the keys they share.
    for (const QString &f : AppliedThemeFiles(file)) {
        // Each file gets a fresh theme object. One that cannot be read is reported, and the
        // remaining ones are still applied.
        IXMLThemeType theme;
        QString error;
        if (LoadTheme(f, theme, error))
            ApplyThemeXml(theme);
        else
            ctx.Dialogs().ShowError(error);
    }
    // This also runs while a project is loading, when the page may be hidden; the focus is taken
    // only if the box can be seen.
    if (cbTheme->isVisible())
        cbTheme->setFocus();
    if (SchedulePreview)
        SchedulePreview();
}

void TThemeEditor::ApplyThemeXml(const IXMLThemeType &Theme)
{
    vgTheme->DropEditor();   // as in LoadFromProject
    // Refused values are gathered and reported in one message, not one for each row. The inner
    // block ends before that message, so the wait cursor is gone when the dialog opens.
    QStringList refused;
    {
        TWaitCursor wait;
        FApplying = true;
        vgTheme->BeginUpdate();
        for (int i = 0; i < Theme.Count(); ++i) {
            // A style the grid has no row for is passed over silently, as is an id that matches a
            // category's name.
            TPropRow *row = vgTheme->Row(Theme.Style(i).Id());
            if (!row || row->IsCategory)
                continue;
            // A value that does not fit its setting's kind is not taken.
            if (!ThemeValues::IsValid(FKinds.value(row->Name.toCaseFolded()), Theme.Style(i).Value(),
                                      row->Editor == TPropEditor::Combo ? row->Items : QStringList())) {
                // The row keeps the value it had, and nothing is written to the project for it.
                refused << QStringLiteral("%1 (%2)").arg(row->Caption, row->Name);
                continue;
            }
            SetThemeRowValue(row, Theme.Style(i).Value());
            // Stored after the row is set, because StoreRow reads the value back from the row: a
            // colour is saved in its normalized form and not as the file wrote it.
            StoreRow(row);
        }
        vgTheme->EndUpdate();
        FApplying = false;
    }
    if (!refused.isEmpty())
        FHost.Context().Dialogs().ShowError(
            QStringLiteral("These values of the theme do not fit their settings and were not taken:\n") + refused.join(QLatin1Char('\n')));
}

void TThemeEditor::SetThemeRowValue(TPropRow *Row, const QString &Text)
{
    if (!Row)
        return;
    const QString text = Text.trimmed();
    if (Row->Tag != ThemeRowTag::Color) {
        // Blank text becomes an invalid QVariant, so the row has no value at all, which is
        // different from an empty string.
        vgTheme->SetValue(Row, text.isEmpty() ? QVariant() : QVariant(text));
        return;
    }
    // A colour row holds a colour, or any other text (an SCSS variable) in a plain editor.
    const bool isColor = text.isEmpty() || ThemeLogic::IsColorText(text);
    // Blank text counts as a colour, so a row goes back to the colour editor when its variable is
    // removed. For example $primary switches the row to plain text, and #ff0000 or clearing it
    // switches it back.
    const TPropEditor editor = isColor ? TPropEditor::Color : TPropEditor::Text;
    if (Row->Editor != editor) {
        // The grid learns of the new editor before the value is set, so the value meets the editor
        // that suits it.
        Row->Editor = editor;
        vgTheme->RowChanged(Row);
    }
    vgTheme->SetValue(Row, text.isEmpty() ? QVariant() : QVariant(ThemeLogic::NormalizeColor(text)));
}

QString TThemeEditor::GetThemeRowValue(const TPropRow *Row) const
{
    if (!Row)
        return QString();
    const QString text = Row->Text();
    // A colour row can hold its colour as a whole number; this turns it into HTML notation, so
    // stored, exported and compared values share one form. Other text, such as a variable's name,
    // passes unchanged.
    if (Row->Tag == ThemeRowTag::Color && IsInt64Text(text))
        return ColorToHtml(int(text.toLongLong()));
    return text;
}

void TThemeEditor::StoreRow(TPropRow *Row)
{
    KXP *lib = FHost.Context().GeneratorApp.get();
    // Without an open project the value stays in the grid alone.
    if (lib && lib->ProjectOpen())
        lib->SetSetting(Row->Name, GetThemeRowValue(Row));
}

void TThemeEditor::vgThemeValueChanged(TPropRow *Row)
{
    if (!Row || Row->IsCategory)
        return;
    // What was typed is put through SetThemeRowValue first, which normalizes a colour and picks
    // the fitting editor. StoreRow must follow it, or the raw text would be saved.
    if (Row->Tag == ThemeRowTag::Color)
        SetThemeRowValue(Row, Row->Text());
    StoreRow(Row);
    // A value set by hand that differs from the chosen theme's makes the values the project's own.
    if (!FApplying && DiffersFromTheme(Row)) {
        KXP *lib = FHost.Context().GeneratorApp.get();
        if (lib && lib->ProjectOpen() && !lib->Project()->Theme().isEmpty())
            lib->Project()->setTheme(QString());
        // The selection goes with the theme name. From then on ThemeFile gives an empty name, so
        // further edits find no theme to differ from until one is chosen again.
        cbTheme->setCurrentIndex(-1);
    }
    if (SchedulePreview)
        SchedulePreview();
}

void TThemeEditor::SetColorList(TPropRow *Row)
{
    Row->ColorNames = true;
    Row->NullText = QStringLiteral("inherit");
}

QStringList TThemeEditor::AppliedThemeFiles(const QString &ThemeFile) const
{
    const QString folder = FHost.Context().AppFolder + QStringLiteral("themes/");
    QStringList files;
    // The order matters: cbThemeChange applies the files one after another, and DiffersFromTheme
    // lets the last one win in the same way. Files that do not exist are left out without a
    // message.
    for (const QString &f : {ThemeFile, folder + QStringLiteral("bootstrap.xml"), folder + QStringLiteral("adminlte.xml")})
        if (QFileInfo(f).isFile())
            files << f;
    return files;
}

bool TThemeEditor::DiffersFromTheme(const TPropRow *Row) const
{
    const QString file = ThemeFile(cbTheme->currentIndex());
    if (file.isEmpty())
        return false;
    if (!QFileInfo(file).isFile())
        return true;   // nothing to compare with: the values are the user's own
    // The value choosing the theme gives the row: the last of the applied files that
    // names it wins, as when they are applied.
    std::optional<QString> given;
    for (const QString &f : AppliedThemeFiles(file)) {
        IXMLThemeType theme;
        QString error;
        if (!LoadTheme(f, theme, error)) {
            // If the chosen theme itself cannot be read, the value counts as different; an
            // unreadable base theme is just skipped.
            if (f == file)
                return true;
            continue;
        }
        // The optional keeps two cases apart: a file that gives the row an empty value, and no
        // file naming the row at all.
        if (const auto *style = theme.FindStyle(Row->Name))
            given = style->Value();
    }
    // A setting no applied file names cannot depart from the theme, so changing it leaves the
    // theme chosen.
    if (!given)
        return false;
    // The file's value gets the same treatment as one loaded into the grid, so that only real
    // differences count: " Bold " in the file and bold in the row are equal after trimming and
    // without regard to case.
    QString value = given->trimmed();
    if (Row->Tag == ThemeRowTag::Color && ThemeLogic::IsColorText(value))
        value = ThemeLogic::NormalizeColor(value);
    return value.compare(GetThemeRowValue(Row), Qt::CaseInsensitive) != 0;
}

QColor TThemeEditor::ChooseColor(const QColor &Current)
{
    return ShowWebColorDlg(vgTheme, Current, QColor(Qt::white));
}

void TThemeEditor::btnExportThemeClick()
{
    TAppContext &ctx = FHost.Context();
    IXMLThemeType theme = NewTheme();
    // The export takes what the grid shows, not the project's settings, so it works without an
    // open project. Rows without a value are written too.
    for (TPropRow *row : vgTheme->EditorRows()) {
        auto &style = theme.Add();
        style.SetId(row->Name);
        style.SetValue(GetThemeRowValue(row));
    }
    TFileDialogRequest request;
    request.Mode = TFileDialogRequest::Save;
    request.Filter = QStringLiteral("XML Files (*.xml *.XML)");
    request.DefaultSuffix = QStringLiteral("xml");
    QString file = ctx.Dialogs().FileDialog(request);
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    const QString chosen = file;
    // Whatever ending was chosen is replaced by .xml, but only the last one: blue.XML becomes
    // blue.xml, and my.dark.theme becomes my.dark.xml.
    file = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xml");
    // The file dialog asked about the name chosen there, not about the one with ".xml".
    if (file != chosen && !ctx.Dialogs().ConfirmOverwrite(file))
        return;
    // The theme is named after its file without the ending; this is the name LoadThemeList would
    // show for it.
    theme.SetName(info.completeBaseName());
    theme.SetVersion(ctx.ProgramVersion);
    QString author = qEnvironmentVariable("USER");
    // LOGNAME is asked when USER is unset or empty. With neither, the author stays empty.
    if (author.isEmpty())
        author = qEnvironmentVariable("LOGNAME");
    theme.SetAuthor(author);
    QString error;
    if (!theme.Save(file, error))
        ctx.Dialogs().ShowError(error);
}

void TThemeEditor::btnImportThemeClick()
{
    TAppContext &ctx = FHost.Context();
    TFileDialogRequest request;
    request.Mode = TFileDialogRequest::Open;
    request.Filter = QStringLiteral("XML Files (*.xml *.XML)");
    const QString file = ctx.Dialogs().FileDialog(request);
    if (file.isEmpty())
        return;
    if (!QFileInfo(file).isFile()) {
        ctx.Dialogs().ShowError(QStringLiteral("File ") + file + QStringLiteral(" does not exist."));
        return;
    }
    IXMLThemeType theme;
    QString error;
    if (!LoadTheme(file, theme, error)) {
        ctx.Dialogs().ShowError(error);
        return;
    }
    // An imported file is applied by itself, without the base themes that follow a theme chosen
    // from the list. Settings it does not name keep their values.
    ApplyThemeXml(theme);
    // The imported values belong to no listed theme, so both the selection and the project's theme
    // name are cleared. If the name stayed, LoadFromProject would apply that theme again and
    // overwrite them.
    cbTheme->setCurrentIndex(-1);
    KXP *lib = ctx.GeneratorApp.get();
    if (lib && lib->ProjectOpen())
        lib->Project()->setTheme(QString());
    if (SchedulePreview)
        SchedulePreview();
    if (cbTheme->isVisible())
        cbTheme->setFocus();
}

void TThemeEditor::TabThemeShow()
{
    // A hidden grid is left alone, so the call does no harm when the page is not in front.
    if (vgTheme->isVisible())
        vgTheme->setFocus();
}
