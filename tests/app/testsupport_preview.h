#pragma once
// What the suites of the HTML tab's theme preview share: settings afresh, a SQLite
// file of one table, the window shown, and its project connected with the
// preview's pages written into the test's own folder.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "core/SettingsStore.h"
#include "themes/ThemePreview.h"
#include <QDir>

// Before the window is made: settings afresh with the application folder as Git's,
// and File, a SQLite file of one table in the test's folder.
inline bool MakePreviewFixture(TTestEnvironment &Env, QString &File, QString &Error)
{
    Env.ResetSettings();
    TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
    File = Env.Dir.filePath(QStringLiteral("preview.db"));
    return MakeSqliteFile(File, {QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY)")}, Error);
}

// The window started in the test's folder and shown at Width x 760; false when it
// was not shown.
inline bool ShowPreviewWindow(TTestEnvironment &Env, TAppContext &Ctx, TMainForm &Form, int Width)
{
    CreateMainForm(Ctx, Form, Env.Dir.path());
    Form.resize(Width, 760);
    Form.show();
    return QTest::qWaitForWindowExposed(&Form);
}

// A new project connected to File, the preview's pages written below the test's folder.
inline bool OpenPreviewProject(TTestEnvironment &Env, TAppContext &Ctx, TMainForm &Form, const QString &File, QString &Error)
{
    Form.Project()->NewProj();
    if (!ConnectSqlite(Ctx, Form, QStringLiteral("preview"), File, Error))
        return false;
    Form.Preview()->TempFolder = Env.Dir.filePath(QStringLiteral("web"));
    QDir().mkpath(Form.Preview()->TempFolder);
    return true;
}
