#pragma once
// The generated application's style sheets: SCSS sources compiled with sassc,
// optionally copied right-to-left with css-flip and compressed with uglifycss
// (both node packages of the application folder's node tree).
//
// The project style sheet is "themes/qv.scss" with the theme settings filled in
// and the user's own styles added; the Bootstrap and AdminLTE sheets come from
// their sources under "themes/"; every other ".scss" file the generator script
// wrote is compiled beside itself. Missing colour sets are filled from the base
// themes, and the variables file "_variables.scss" is written into the private
// temporary folder the sources are compiled from. Style sheets are written only
// below the project's destination folder.
//
// Every outside tool runs with an argument list. A compile is written to a new
// file first and replaces the output only when the compiler succeeded and wrote
// something, so a failed compile keeps the previous style sheet.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTemporaryDir;

class KXP;

namespace ScssTexts {
inline const QString Compiling = QStringLiteral("Compiling scss...");
inline const QString CompileFailed = QStringLiteral("Failed to compile .scss file.\r\n");
inline const QString MissingThemeCaption = QStringLiteral("Warning - Theme Settings");
inline const QString MissingTheme = QStringLiteral(
    "Missing theme settings. Do you want to continue? If yes, note that the scripts may not be displayed properly "
    "in browsers. If no, go to HTML -> Theme tab to set up a theme first, then generate the *.css files again.");
inline const QString MissingThemeAborted = QStringLiteral("Missing theme settings. Generation aborted by user.");
inline const QString MissingThemeCss = QStringLiteral(
    "Error: Missing theme settings. Please go to HTML -> Theme tab to set up a theme first.");
}

class TScssCompiler {
public:
    // Console line kinds, as the progress console knows them.
    enum TLine { lnError = 0, lnSuccess = 1, lnNormal = 2, lnWarning = 3 };

    TScssCompiler(KXP &Lib, const QString &AppFolder, const QString &NodeFolder);

    // The progress console of a generation run; without one the right-to-left
    // copy is skipped and errors go to the message box only.
    std::function<void(const QString &Text, int Line)> Console;
    // Status-bar panel 3.
    std::function<void(const QString &Text)> StatusText;
    // The missing-theme question: true for Yes. Default: the dialog service's
    // choice dialog.
    std::function<bool(const QString &Caption, const QString &Text)> AskYesNo;
    // Where the variables file and the temporary sources go (default: a private
    // folder of this compiler's own in the system's temporary folder, removed
    // with it).
    QString TempFolder;
    ~TScssCompiler();

    // The theme grid's rows: key -> kind ("COLOR", "BOOLEAN" ...). Read from
    // "themes/theme.xml" of the application folder when not set by the caller.
    void SetThemeRows(const QHash<QString, QString> &Rows) { FRows = Rows; FRowsLoaded = true; }
    bool HasThemeRow(const QString &Name) const;

    // The sassc program: the application folder's own when it has one, else the
    // one on PATH.
    QString SasscProgram() const;

    bool CompileScss(const QStringList &Source, bool Compress, const QString &IncludePaths, const QString &OutFile);
    // The compiler's message of the last failed compile.
    QString LastCompilerOutput() const { return FLastOutput; }

    bool HasBootstrapColors() const;
    bool HasAdminLteColors() const;
    bool EnsureThemeColors() { return FillThemeColors(false); }
    // Writes "_variables.scss" once per run; Force writes it again.
    bool WriteVariablesScss(bool Force = false);
    // Asks once per run; false when the user answered No (the run is to stop).
    bool ConfirmMissingTheme();
    // The placeholders "{Name}" of a source in one pass over its text. Values are
    // checked against the kind of their theme setting; "\"{Name}\"" becomes an
    // escaped SCSS string. A value that does not fit is left out (a colour takes
    // the base theme's) and its setting's name is kept in RefusedValues.
    QString ReplaceThemePlaceholders(const QString &Text) const;
    QStringList RefusedValues() const { return FRefused; }

    // The style-sheet step of a generation run. CheckAborted answers whether the
    // run was cancelled (it reports that itself). False when the run is to stop.
    bool CompileProjectStyleSheets(const std::function<bool()> &CheckAborted);
    // Starts compiling (and compressing) the theme's style sheets of a run - the
    // project, Bootstrap and AdminLTE sheets - on threads of their own, so they are
    // ready when CompileProjectStyleSheets comes to them. It takes a sheet from here
    // only when its source, include paths and variables are still what they were,
    // and compiles it anew otherwise; its lines, messages and files are the same
    // either way, and nothing is written below the destination folder before it
    // runs. Work still going when the compiler goes is stopped.
    void CompileThemeSheetsAhead();

    // The project style sheet for the preview: the CSS text (ReturnText) or the
    // name of a temporary file holding it; the system-styles error block when the
    // colours are incomplete; Result unchanged when project styles are disabled.
    void BuildProjectCss(const QString &ScssText, bool Compress, bool ReturnText, QString &Result);

    static QStringList BootstrapColorNames();
    static QStringList AdminLteColorNames();

private:
    QString Setting(const QString &Name) const;
    bool SettingBool(const QString &Name, bool Default) const;
    int SettingInt(const QString &Name, int Default) const;
    bool HasAll(const QStringList &Names) const;
    // Fills missing colour sets from the base themes; Ahead only takes them as
    // filled while sheets are compiled ahead, without setting them.
    bool FillThemeColors(bool Ahead);
    void FillFromTheme(const QString &ThemeFile, bool Ahead);
    void LoadThemeRows() const;
    QString Temp() const;
    QString BaseThemeValue(const QString &Name) const;
    void Refuse(const QString &Name) const;
    QString ThemeValue(const QString &Name, bool Quoted) const;
    bool OutputAllowed(const QString &OutFile) const;
    void ReportRefused();
    void Line(const QString &Text, int Kind) const;
    void Status(const QString &Text) const;
    bool RunNode(const QString &Script, const QStringList &Arguments, QString *Output = nullptr) const;
    QString UglifyScript() const;
    // The name pattern of a sheet's source file beside the variables file, so it can import it.
    QString SourceFileTemplate() const;
    QStringList ProjectSheetSource() const;
    QStringList ThemeSheetSource(const char *File) const;
    QString VariablesText() const;
    struct TAhead;
    struct TAheadSheet;
    void AddAhead(TAhead &Ahead, const QStringList &Source, const QString &IncludePaths, bool Compress);
    // The sheet compiled ahead from Source with IncludePaths and the variables now
    // on disk, once its work has ended; null when there is none.
    std::unique_ptr<TAheadSheet> TakeAhead(const QString &Source, const QString &IncludePaths);
    bool CompileSheet(const QString &Label, const QStringList &Source, const QString &IncludePaths,
                      const QString &OutFile, bool Compress);

    KXP &FLib;
    QString FAppFolder;    // with a trailing "/"
    QString FNodeFolder;
    mutable QHash<QString, QString> FRows;
    mutable bool FRowsLoaded = false;
    mutable QHash<QString, QStringList> FOptions;
    mutable QHash<QString, QString> FBaseValues;
    mutable bool FBaseLoaded = false;
    mutable QStringList FRefused;
    int FRefusedReported = 0;
    mutable std::unique_ptr<QTemporaryDir> FPrivateTemp;
    bool FVariablesWritten = false;
    int FMissingAnswer = 0;   // 0 not asked, 1 yes, 2 no
    QString FLastOutput;
    // The text of the variables file as last written into the temporary folder.
    QString FVariablesOnDisk;
    // The base themes' values FillThemeColors(true) took as filled.
    QHash<QString, QString> FFilledAhead;
    std::unique_ptr<TAhead> FAhead;
};
