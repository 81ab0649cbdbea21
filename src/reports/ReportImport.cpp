#include "reports/ReportImport.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/Utils.h"
#include "core/WaitCursor.h"
#include "genlib/KXP.h"
#include "reports/ReportImportHost.h"
#include "widgets/SettingForm.h"
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace ReportImportRules {

bool IsMajorVersion12(const QString &ReportProjectText)
{
    static const QRegularExpression version(QStringLiteral("Version=\"(\\d+)([\\d\\.]+)\""));
    const QRegularExpressionMatch m = version.match(ReportProjectText);
    return m.hasMatch() && m.captured(1) == QLatin1String("12");
}

QString WithoutVersion12Settings(const QString &OptionsXml)
{
    QDomDocument doc;
    if (!doc.setContent(OptionsXml))
        return OptionsXml;
    const QDomNodeList settings = doc.elementsByTagName(QStringLiteral("setting"));
    QList<QDomElement> remove;
    for (int i = 0; i < settings.size(); ++i) {
        const QDomElement e = settings.at(i).toElement();
        const QString id = e.attribute(QStringLiteral("id"));
        if (id == UpdateReportProject || id == ReportProjectFolder)
            remove << e;
    }
    for (QDomElement &e : remove)
        e.parentNode().removeChild(e);
    QString text = doc.toString(2);
    if (!text.trimmed().startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive))
        text.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    return text.trimmed();
}

QString ReportProjectFilter()
{
    return QStringLiteral("ASP.NET Project Files (*.tkw) (*.tkw *.TKW);;PHP Project Files (*.ovq) (*.ovq *.OVQ);;"
                          "ASP Project Files (*.qzx) (*.qzx *.QZX);;"
                          "All Project Files (*.ovq, *.tkw, *.qzx) (*.ovq *.OVQ *.tkw *.TKW *.qzx *.QZX)");
}

} // namespace ReportImportRules

using namespace ReportImportRules;

QString TReportImport::ReportProjectsFolder() const
{
    const QString folder = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                           + QStringLiteral("/Tarnwick/Projects"));
    QDir().mkpath(folder);
    return folder;
}

bool TReportImport::ImportReportProject(const QString &Verb, const QString &File)
{
    TDialogService &dlg = FContext.Dialogs();
    const QString optionsFile = FContext.AppFolder + QStringLiteral("src/convert.xml");
    if (!QFileInfo(optionsFile).isFile()) {
        dlg.ShowError(QStringLiteral("File ") + optionsFile + QStringLiteral(" not found."));
        return false;
    }
    QString options, project;
    LoadUtf8Text(optionsFile, options);
    LoadUtf8Text(File, project);
    const bool v12 = IsMajorVersion12(project);
    if (!v12)
        options = WithoutVersion12Settings(options);
    TfrmSetting form(FContext);
    form.setWindowTitle(Verb + QStringLiteral(" Tarnwick Project"));
    form.Help = QStringLiteral("integrate.htm");
    form.resize(form.width(), 300);
    QString error;
    if (!form.LoadFromFile(options, false, &error)) {
        dlg.ShowError(error);
        return false;
    }
    if (OnDialogShown)
        OnDialogShown(form);
    if (!form.Execute())
        return false;
    KXP *app = FContext.GeneratorApp.get();
    if (!app)
        return true;
    if (!v12) {
        app->SetSetting(UpdateReportProject, false);
        app->SetSetting(ReportProjectFolder, QString());
    }
    for (const TPropRow *row : form.Grid()->EditorRows())
        app->SetSetting(row->Name, row->Text());
    return true;
}

void TReportImport::dxBarBtnImportClick()
{
    TFileDialogRequest request;
    request.Mode = TFileDialogRequest::Open;
    request.Title = QStringLiteral("Import");
    request.Folder = ReportProjectsFolder();
    request.Filter = ReportProjectFilter();
    const QString file = FContext.Dialogs().FileDialog(request);
    if (file.isEmpty() || !ImportReportProject(QStringLiteral("Import"), file))
        return;
    KXP *app = FContext.GeneratorApp.get();
    if (!app)
        return;
    const auto objectNames = [app] { return app->Database() ? app->Database()->Tables()->Names() : QStringList(); };
    const QStringList before = objectNames();
    {
        TWaitCursor wait;
        app->ImportReportProject(file);
    }
    // A failed import says why; a good one shows the new objects, and so does one
    // that failed after it had brought some in: the tree shows what the project holds.
    const QString error = app->LastError;
    if (error.isEmpty() || objectNames() != before)
        FHost.RebuildObjectTree();
    if (!error.isEmpty())
        FContext.Dialogs().ShowError(error);
}
