#pragma once
// The installed language files (the "*.xml" files of "languages/" below the
// application folder) and the project's choice of languages: the list shared by the
// Languages command and the caption editor, and the Languages command itself.
#include "widgets/SettingForm.h"
#include <QObject>
#include <QStringList>
#include <functional>

class KXPProject;
class TAppContext;
class TDialogService;

// The file names (without folder) of "languages/*.xml" below AppFolder, sorted with
// letter case ignored; each marked Selected when it is among the project's
// language files. No file: the error "Language files not found in <folder>." and an
// empty list. Exactly one file: it becomes the project's language list and default
// language.
QList<TLanguageFileItem> GetLanguageFiles(const QString &AppFolder, KXPProject &Project, TDialogService &Dialogs);

// Stores the chosen files (in the given order) as the project's language list; with
// multi-language on, a default language that is not chosen becomes the first chosen
// file. True when the default language changed.
bool ApplyChosenLanguages(KXPProject &Project, const QStringList &Chosen);

// "Languages": the settings-grid dialog with one check box per language file.
class TLanguagesCommand : public QObject {
    Q_OBJECT
public:
    explicit TLanguagesCommand(TAppContext &Context, QWidget *Owner = nullptr, QObject *Parent = nullptr);
    // True when the dialog closed with OK and the choice was stored.
    bool dxBarBtnLangClick();
    // Runs once the dialog is shown (tests answer it from here).
    std::function<void(TfrmSetting &)> OnDialogShown;

signals:
    // The default language changed (the default-language box is to be refreshed).
    void DefaultLanguageChanged();

private:
    TAppContext &FContext;
    QWidget *FOwner;
};
