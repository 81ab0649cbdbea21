#pragma once
// The Tools settings commands: Advanced Settings (program settings in the settings store,
// project settings in the open project), Locale Settings (a locale file of the generated
// application, in JSON) and NuGet Packages (the project's package list).
#include "core/OrderedJson.h"
#include <QString>
#include <functional>

class TAppContext;
class TOptionsHost;
class TfrmSetting;

class TToolsSettings {
public:
    TToolsSettings(TAppContext &Context, TOptionsHost &Host) : FContext(Context), FHost(Host) {}

    void dxBarBtnCustomSettingsClick();
    void dxBarBtnLocaleClick();
    void dxBarBtnAddPackageClick();

    // A dialog about to be shown (tests drive it from here); the dialog open at the moment.
    std::function<void(TfrmSetting &)> OnDialogShown;
    TfrmSetting *OpenDialog() const { return FOpen; }

    // Advanced Settings: writes the confirmed rows (General rows to the settings store,
    // the others to the open project) with their side effects.
    void ApplyAdvancedSettings(const TfrmSetting &Form);
    // Locale Settings: the file's members that name rows give the rows their values.
    static void ApplyLocaleValues(TfrmSetting &Form, const TJsonMembers &Members);
    // The locale file as saved: one member per editor row, in row order, named by the
    // row: null for an empty value, 1 or 0 for a check box, a number for a spin editor,
    // a string otherwise.
    static TJsonMembers LocaleMembersFromRows(const TfrmSetting &Form);

private:
    bool RunDialog(TfrmSetting &Form);
    void CheckNodeFolder(const QString &Value);
    TAppContext &FContext;
    TOptionsHost &FHost;
    TfrmSetting *FOpen = nullptr;
};
