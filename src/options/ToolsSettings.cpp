#include "options/ToolsSettings.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "core/Startup.h"
#include "core/Utils.h"
#include "genlib/KXP.h"
#include "options/OptionsHost.h"
#include "widgets/SettingForm.h"
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

bool TToolsSettings::RunDialog(TfrmSetting &Form)
{
    FOpen = &Form;
    if (OnDialogShown)
        OnDialogShown(Form);
    const bool ok = Form.Execute();
    FOpen = nullptr;
    return ok;
}

// ---- Advanced Settings ---------------------------------------------------------------------

void TToolsSettings::dxBarBtnCustomSettingsClick()
{
    const QString file = TGeneralSettings(FContext.Settings()).ConfigFile(FContext.AppFolder);
    if (!QFileInfo(file).isFile()) {
        FContext.Dialogs().ShowError(QStringLiteral("File ") + file + QStringLiteral(" not found."));
        return;
    }
    TfrmSetting form(FContext, FHost.OwnerWindow());
    form.setWindowTitle(QStringLiteral("Advanced Settings"));
    form.Help = QStringLiteral("tools.htm#custom");
    QString error;
    if (!form.LoadFromFile(file, false, &error)) {
        FContext.Dialogs().ShowError(error);
        return;
    }
    if (RunDialog(form))
        ApplyAdvancedSettings(form);
}

void TToolsSettings::CheckNodeFolder(const QString &Value)
{
    const QString folder = QDir::cleanPath(Value.trimmed());
    if (Value.trimmed().isEmpty())
        return;
    if (QFileInfo(NodeExecutable(folder)).isExecutable())
        FContext.NodeFolder = folder;
    else
        FContext.Dialogs().ShowError(QStringLiteral("node.exe (>= %1.%2) not found in %3.").arg(10).arg(12).arg(folder));
}

void TToolsSettings::ApplyAdvancedSettings(const TfrmSetting &Form)
{
    TSettingsStore &store = FContext.Settings();
    KXP *app = FContext.GeneratorApp.get();
    for (const TPropRow *row : Form.Grid()->EditorRows()) {
        const bool general = row->Parent() && row->Parent()->IsCategory
                             && row->Parent()->Name.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
        if (general) {
            if (Form.ShowsUnstoredDefault(row)) {
                // Left at the default it showed: the setting stays unstored and so
                // follows the program's default.
            } else if (row->Tag == 3) {
                // Integer rows stay numbers; a blank row leaves no value behind.
                if (row->IsNull())
                    store.DeleteValue(Sections::General, row->Name);
                else
                    store.WriteInteger(Sections::General, row->Name, row->Value().toInt());
            } else if (!row->IsNull() || store.ValueExists(Sections::General, row->Name)) {
                // A row that had no stored value and was left empty writes nothing: the
                // setting keeps its default rather than becoming an empty text.
                store.WriteString(Sections::General, row->Name, row->Text());
            }
            if (row->Name == QLatin1String("CustomValidationFunctions"))
                FHost.ReloadValidationList();
            else if (row->Name == QLatin1String("AutoUpdateValues"))
                FHost.ReloadAutoUpdateValues();
            else if (row->Name == QLatin1String("NodePath"))
                CheckNodeFolder(row->Text());
            continue;
        }
        // Only what the user changed is written: an untouched row keeps the project as it
        // was, with no setting added that generation would take by default anyway.
        if (!app || !app->ProjectOpen() || !Form.RowChanged(row))
            continue;
        const bool projName = row->Name.compare(QLatin1String("ProjName"), Qt::CaseInsensitive) == 0;
        // A name the project cannot have (blank, blanks or signs in it) is not taken: the
        // project keeps its name, and with it its Save commands.
        if (projName && row->Text() != FContext.ProjectName && !FHost.CheckProjectName(row->Text()))
            continue;
        app->SetSetting(row->Name, row->Text());
        if (projName)
            FHost.RenameProject(FContext.ProjectName, row->Text());
        else if (row->Name == QLatin1String("NodePath"))
            CheckNodeFolder(row->Text());
    }
    store.Sync();
}

// ---- Locale Settings -------------------------------------------------------------------------

void TToolsSettings::ApplyLocaleValues(TfrmSetting &Form, const TJsonMembers &Members)
{
    for (const TJsonMember &m : Members) {
        TPropRow *row = Form.Grid()->Row(m.Name);
        if (!row || row->IsCategory)
            continue;
        QVariant value;
        if (m.Value.isNull())
            value = QVariant();
        else if (m.Value.isBool())
            value = BoolToText(m.Value.toBool());
        else if (m.Value.isDouble() && row->Editor == TPropEditor::Check)
            value = BoolToText(m.Value.toDouble() != 0);
        else if (m.Value.isDouble() && row->Editor == TPropEditor::Spin)
            value = int(m.Value.toDouble());
        else if (m.Value.isDouble())
            value = QString::number(m.Value.toDouble(), 'g', QLocale::FloatingPointShortest);   // 0.05 stays 0.05
        else if (m.Value.isString())
            value = m.Value.toString();
        else
            continue;   // objects and arrays are no row values
        Form.Grid()->SetValue(row, value);
    }
}

TJsonMembers TToolsSettings::LocaleMembersFromRows(const TfrmSetting &Form)
{
    // A new object: one member per editor row, in the rows' order.
    TJsonMembers out;
    for (const TPropRow *row : Form.Grid()->EditorRows()) {
        QJsonValue v;
        if (row->IsNull())
            v = QJsonValue(QJsonValue::Null);
        else if (row->Editor == TPropEditor::Check)
            v = row->Checked() ? 1 : 0;
        else if (row->Editor == TPropEditor::Spin)
            v = row->Value().toInt();
        else
            v = row->Text();
        out.append({row->Name, v});
    }
    return out;
}

void TToolsSettings::dxBarBtnLocaleClick()
{
    TFileDialogRequest request;
    request.Mode = TFileDialogRequest::Open;
    request.Title = QStringLiteral("Open");
    request.Filter = QStringLiteral("JSON file (*.json *.JSON)");
    request.Folder = FContext.AppFolder + QStringLiteral("locales");
    const QString file = FContext.Dialogs().FileDialog(request);
    if (file.isEmpty())
        return;
    QString text;
    if (!LoadUtf8Text(file, text)) {
        FContext.Dialogs().ShowError(QStringLiteral("File ") + file + QStringLiteral(" not found."));
        return;
    }
    const QString definition = FContext.AppFolder + QStringLiteral("src/locale.xml");
    if (!QFileInfo(definition).isFile()) {
        FContext.Dialogs().ShowError(QStringLiteral("File ") + definition + QStringLiteral(" not found."));
        return;
    }
    TfrmSetting form(FContext);
    form.setWindowTitle(QStringLiteral("Locale Settings - ") + QFileInfo(file).fileName());
    form.Help = QStringLiteral("aspsetup.htm");
    QString error;
    if (!form.LoadFromFile(definition, false, &error)) {
        FContext.Dialogs().ShowError(error);
        return;
    }
    TJsonMembers members;
    ReadOrderedJsonObject(text, members);   // not an object: no values, the definition's defaults show
    ApplyLocaleValues(form, members);
    // Cancel leaves the file as it is.
    if (!RunDialog(form))
        return;
    const TJsonMembers result = LocaleMembersFromRows(form);
    // Without rows the text read is written back, its line breaks CR LF.
    QByteArray bytes;
    if (!result.isEmpty()) {
        bytes = WriteOrderedJsonObject(result).toUtf8() + '\n';
    } else {
        QString back = text;
        back.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        bytes = back.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8();
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) < 0 || !out.commit())
        FContext.Dialogs().ShowError(QStringLiteral("Cannot write ") + file + QStringLiteral(": ") + out.errorString());
}

// ---- NuGet Packages ---------------------------------------------------------------------------

void TToolsSettings::dxBarBtnAddPackageClick()
{
    KXP *app = FContext.GeneratorApp.get();
    if (!app || !app->ProjectOpen())
        return;
    TfrmSetting form(FContext, FHost.OwnerWindow());
    form.setWindowTitle(QStringLiteral("NuGet Packages"));
    form.Help = QStringLiteral("tools.htm#package");
    form.SetAllowAdd(true);
    form.LoadFromJson(app->GetSetting(QStringLiteral("Packages")).toString());
    if (RunDialog(form))
        app->SetSetting(QStringLiteral("Packages"), form.RowsAsJson());
}
