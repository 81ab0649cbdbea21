/*
 * Asks the options for importing a report project, stores them as named settings of the generator
 * and starts the import there. The rule functions work on plain text and files; TReportImport
 * joins them to the dialogs and to FContext. An import goes from the file dialog through the
 * version check to the options form filled from convert.xml, and the confirmed rows become
 * settings before the generator reads the project. The version decides whether two of the options
 * are offered. GeneratorApp may be null: the options are then still asked, but nothing is stored
 * or imported.
 */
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
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QRegularExpression>
#include <QStandardPaths>

namespace ReportImportRules {

static const QRegularExpression &VersionPattern()
{
    // The second group needs at least one character: Version="12.0.3" captures "12" first, while
    // Version="12" has to give a digit back and captures "1".
    static const QRegularExpression version(QStringLiteral("Version=\"(\\d+)([\\d\\.]+)\""));
    return version;
}

bool IsMajorVersion12(const QString &ReportProjectText)
{
    const QRegularExpressionMatch m = VersionPattern().match(ReportProjectText);
    return m.hasMatch() && m.captured(1) == QLatin1String("12");
}

bool ReadIsMajorVersion12(const QString &File, bool &Version12, QString &Error)
{
    Version12 = false;
    Error.clear();
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    if (f.size() > KXP::ReportProjectMaxSize) {
        Error = KXP::ReportProjectTooLargeText(File);
        return false;
    }
    // Read in pieces until the first version attribute is whole: a match that the
    // end of what was read cuts off is looked at again from its start once more is
    // read, and the text before it is not searched again.
    constexpr qint64 Piece = 64 * 1024;
    // The decoder keeps its state between pieces, so a character whose bytes are split by a piece
    // boundary still decodes whole.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text;
    qsizetype from = 0;
    qint64 total = 0;
    while (true) {
        const QByteArray bytes = f.read(Piece);
        total += bytes.size();
        if (total > KXP::ReportProjectMaxSize) {   // a file that grows, or one of no size (a pipe)
            Error = KXP::ReportProjectTooLargeText(File);
            return false;
        }
        // An empty read marks the last pass: no more text can complete a partial match, so what is
        // left is searched with a normal one.
        const bool atEnd = bytes.isEmpty();
        text += decoder.decode(bytes);
        const QRegularExpressionMatch m = VersionPattern().match(
            text, from, atEnd ? QRegularExpression::NormalMatch : QRegularExpression::PartialPreferFirstMatch);
        if (m.hasMatch()) {
            // The first attribute that fits the pattern decides; later ones are not looked at.
            Version12 = m.captured(1) == QLatin1String("12");
            return true;
        }
        if (atEnd)
            return true;
        // With a piece ending in Version="1 the kept text starts at that V; without a partial
        // match nothing is kept, so text stays small even for a large file.
        from = m.hasPartialMatch() ? m.capturedStart(0) : text.size();
        text.remove(0, from);
        from = 0;
    }
}

QString WithoutVersion12Settings(const QString &OptionsXml)
{
    QDomDocument doc;
    if (!doc.setContent(OptionsXml))
        return OptionsXml;
    const QDomNodeList settings = doc.elementsByTagName(QStringLiteral("setting"));
    // Collected first and removed afterwards, because the node list follows the document and its
    // indexes would shift during the loop.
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
    // Qt takes the last parentheses as the patterns and the text before them as the label. Both
    // letter cases are listed for file systems that tell them apart.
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
    // Creates missing parent folders too and does nothing when the folder is already there.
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
    QString options, error;
    LoadUtf8Text(optionsFile, options);
    bool v12 = false;
    if (!ReadIsMajorVersion12(File, v12, error)) {
        dlg.ShowError(error);
        return false;
    }
    // Must come before the form is loaded, since the form gets its rows from this text.
    if (!v12)
        options = WithoutVersion12Settings(options);
    TfrmSetting form(FContext);
    form.setWindowTitle(Verb + QStringLiteral(" Tarnwick Project"));
    form.Help = QStringLiteral("integrate.htm");
    form.resize(form.width(), 300);
    if (!form.LoadFromFile(options, false, &error)) {
        dlg.ShowError(error);
        return false;
    }
    // Called with the rows already loaded and before Execute() blocks, so a caller can change them
    // here.
    if (OnDialogShown)
        OnDialogShown(form);
    if (!form.Execute())
        return false;
    KXP *app = FContext.GeneratorApp.get();
    if (!app)
        return true;
    // The form had no rows for these two settings, so values left from an earlier version-12
    // project would otherwise stay in force for this one.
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
    // Looks the database up again at each call, as there may be none before the import and one
    // after it.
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
