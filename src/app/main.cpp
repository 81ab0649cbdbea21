/*
 * Starts the Qt application: it installs the dialog service, opens the settings, prepares the
 * context and main form, then runs the event loop until exit.
 */
#include <QApplication>
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/SettingsStore.h"
#include "core/Utils.h"
#include "widgets/DesktopDialogService.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TDesktopDialogService dialogs;
    TDialogService::Install(&dialogs);
    QApplication::setOrganizationName(QStringLiteral("Velobrix"));
    QApplication::setApplicationName(QStringLiteral("17.0"));
    TSettingsStore::Instance().Open();
    if (TSettingsStore::Instance().ReadBool(QStringLiteral("Settings/General"), QStringLiteral("MainFormOnTaskbar"), false)) {
        // Every top-level window has its own task-bar entry on Linux desktops; nothing to switch.
    }
    QApplication::setApplicationDisplayName(QString());
    TAppContext context;
    context.Title = QStringLiteral("Velobrix 2020");
    // The lambda captures context by reference, so context must outlive the form; declaring it
    // first ensures that, as locals are destroyed in reverse order.
    context.IsOnline = [&context] { return context.OnlineBySetting([] { return IsInternetConnected(); }); };
    TMainForm form(&context);
    form.FormCreate();
    form.show();
    // mid(1) drops the program path.
    form.FormShow(QApplication::arguments().mid(1));
    const int rc = app.exec();
    return rc;
}
