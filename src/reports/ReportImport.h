#pragma once
// Import of report projects ("*.tkw", "*.ovq", "*.qzx"): the import options are asked in
// the setting-grid dialog from "src/convert.xml"; the chosen options become named
// settings of the generator library, which does the import itself.
#include <QString>
#include <functional>

class TAppContext;
class TReportImportHost;
class TfrmSetting;

namespace ReportImportRules {
// The setting ids that only a version-12 report project offers.
inline const QString UpdateReportProject = QStringLiteral("UpdateReportProject");
inline const QString ReportProjectFolder = QStringLiteral("ReportProjectFolder");
// The report project's text holds a version attribute Version="12.x..." (the major part
// exactly 12, followed by at least one more digit or dot).
bool IsMajorVersion12(const QString &ReportProjectText);
// The same of the report project File, read only as far as its version attribute
// (or its end) and never past the size the import accepts. False and Error for a
// file larger than that; a file that cannot be read has no version.
bool ReadIsMajorVersion12(const QString &File, bool &Version12, QString &Error);
// The options document without the two version-12 settings, edited as an XML document
// (any attribute order or quoting). Returns the document's text; the text unchanged when
// it is not XML (the dialog then reports the error).
QString WithoutVersion12Settings(const QString &OptionsXml);
// The file-dialog filter of report projects.
QString ReportProjectFilter();
}

class TReportImport {
public:
    TReportImport(TAppContext &Context, TReportImportHost &Host) : FContext(Context), FHost(Host) {}

    // Asks the import options (Verb "Open" or "Import") for the report project File and,
    // when confirmed, stores them as named settings. True when the user confirmed.
    bool ImportReportProject(const QString &Verb, const QString &File);
    // Project > "&Import...": choose a report project, ask the options, import.
    void dxBarBtnImportClick();
    // The documents folder + "/Tarnwick/Projects", created when missing.
    QString ReportProjectsFolder() const;

    // A dialog about to be shown (tests drive it from here).
    std::function<void(TfrmSetting &)> OnDialogShown;

private:
    TAppContext &FContext;
    TReportImportHost &FHost;
};
