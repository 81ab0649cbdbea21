#include <QApplication>
#include "app/TMainForm.h"
#include "app/AppContext.h"
#include "app/SettingsStore.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velobrix"));
    QApplication::setApplicationName(QStringLiteral("17.0"));
    TSettingsStore::Instance().Open();
    if (TSettingsStore::Instance().ReadBool(QStringLiteral("Settings/General"), QStringLiteral("MainFormOnTaskbar"), false)) {
        // Every top-level window has its own task-bar entry on Linux desktops; nothing to switch.
    }
    QApplication::setApplicationDisplayName(QString());
    TAppContext context;
    context.Title = QStringLiteral("Velobrix 2020");
    TMainForm form(&context);
    form.FormCreate();
    form.show();
    form.FormShow(QApplication::arguments().mid(1));
    const int rc = app.exec();
    return rc == 0 ? 0 : rc;
}
