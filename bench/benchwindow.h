#pragma once
// What the benchmarks of the main window share: a session whose every question is
// answered No and whose settings live in the benchmark's folder, and the window
// made, shown and idle.
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "genlib/KXP.h"
#include "benchutil.h"
#include <cstdio>

struct TBenchSession {
    TScriptedDialogService Dialogs;

    explicit TBenchSession(const QString &Folder)
    {
        Dialogs.DefaultResult = mrNo;
        TDialogService::Install(&Dialogs);
        TSettingsStore::Instance().Open(Folder + QStringLiteral("/settings.ini"));
    }

    // Creates Form with its library's configuration in Folder (and the application
    // folder AppFolder, when given), shows it at 1200x800 and runs it until idle.
    // False when the window said something on the way (printed).
    bool ShowWindow(TAppContext &Ctx, TMainForm &Form, const QString &Folder, const QString &AppFolder = QString())
    {
        Form.FormCreate();
        if (!AppFolder.isEmpty())
            Ctx.AppFolder = AppFolder;
        Ctx.GeneratorApp->SetConfigFolder(Folder);
        Form.resize(1200, 800);
        Form.show();
        RunToIdle();
        if (Dialogs.Messages.isEmpty())
            return true;
        std::printf("the window said: %s\n", qPrintable(Dialogs.Texts().join(' ')));
        return false;
    }
};
