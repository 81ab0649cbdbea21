/*
 * Decides which commands the program's state allows and turns help pages and user-entered
 * addresses into URLs. The command rules sit in one table of predicates keyed by command name,
 * which IsCommandEnabled, HasRule and EnabledCommands look up. A predicate sees nothing but the
 * TShellState passed in, so the caller has to gather a fresh state before asking. The URL
 * functions are independent of that table; HelpPageUrl looks at the disk, and none of them opens
 * anything.
 */
#include "app/ShellRules.h"
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <functional>

namespace ShellRules {

namespace {

using TRule = std::function<bool(const TShellState &)>;

const QHash<QString, TRule> &Rules()
{
    // The table is built once, on the first call, and kept for the life of the program. The rules
    // capture nothing, so keeping them cannot freeze an old state.
    static const QHash<QString, TRule> rules = [] {
        QHash<QString, TRule> r;
        const auto projectOpen = [](const TShellState &s) { return s.ProjectOpen; };
        // Tools menu, checked each time it opens.
        r.insert(QStringLiteral("dxBarBtnDeleteTemplateCache"), [](const TShellState &s) { return s.TemplateCacheExists; });
        // With a single table both copy commands stay disabled; they need at least two.
        const auto severalTables = [](const TShellState &s) { return s.ProjectOpen && s.HasTableCollection && s.TableCount > 1; };
        r.insert(QStringLiteral("dxBarBtnCopyTableSettings"), severalTables);
        r.insert(QStringLiteral("dxBarBtnCopyFieldSettings"), severalTables);
        const auto hasTables = [](const TShellState &s) { return s.ProjectOpen && s.HasTableCollection; };
        r.insert(QStringLiteral("dxBarBtnCreateEmailHistoryTable"), hasTables);
        for (const char *name : {"dxBarBtnLang", "dxBarBtnCaptionEditor", "dxBarBtnMenuEditor", "dxBarBtnScripts",
                                 "dxBarBtnGenerateAll", "dxBarBtnGenerateLast", "dxBarBtnSync", "dxBarBtnAutoSync",
                                 "dxBarBtnAddPackage"})
            r.insert(QString::fromLatin1(name), projectOpen);
        r.insert(QStringLiteral("dxBarBtnAddLinkTable"), [](const TShellState &s) { return s.ProjectOpen && s.DatabaseCount > 0; });
        r.insert(QStringLiteral("dxBarBtnSortTables"), [](const TShellState &s) { return s.ProjectOpen && s.DatabaseCount > 0; });
        // This rule does not ask for an open project: an existing template file and no running
        // update check are enough.
        r.insert(QStringLiteral("dxBarBtnUpdateTemplate"), [](const TShellState &s) { return !s.UpdateCheckRunning && s.TemplateFileExists; });
        // Project menu, checked each time it opens.
        for (const char *name : {"FileSave", "FileSaveAs", "dxBarBtnSaveCopy", "Close1", "SaveDefault1", "dxBarBtnImport"})
            r.insert(QString::fromLatin1(name), [](const TShellState &s) { return s.HasProjectName; });
        // View menu.
        r.insert(QStringLiteral("dxBarBtnShowLoadedTablesOnly"), projectOpen);
        // Page rules: table commands on the Tables tab, tag panels on the Fields tab.
        for (const char *name : {"dxBarBtnTableOptions", "dxBarBtnReportSettings", "dxBarBtnMasterDetail", "dxBarBtnRelationships"})
            r.insert(QString::fromLatin1(name), [](const TShellState &s) { return s.GridsPageOnTables; });
        // The Charts tab has no rule here; on it, both the table commands above and these tag
        // commands are disabled, as long as the two other page flags are false.
        for (const char *name : {"dxBarBtnViewTag", "dxBarBtnEditTag"})
            r.insert(QString::fromLatin1(name), [](const TShellState &s) { return s.GridsPageOnFields; });
        return r;
    }();
    return rules;
}

bool IsPlainFileName(const QString &Name)
{
    // A name without separators, and other than "." and "..", cannot lead out of the folder it is
    // appended to. "../readme.htm" is refused for its slash.
    return !Name.isEmpty() && !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\'))
        && Name != QLatin1String(".") && Name != QLatin1String("..");
}

} // namespace

bool IsCommandEnabled(const QString &Name, const TShellState &State)
{
    const auto it = Rules().constFind(Name);
    // The end test must come first, since a missing entry has no function to call.
    return it == Rules().constEnd() || (*it)(State);
}

bool HasRule(const QString &Name)
{
    return Rules().contains(Name);
}

QSet<QString> EnabledCommands(const QStringList &Names, const TShellState &State)
{
    // The result is a set, so the order of Names and repeated names are lost. Names without a rule
    // are included.
    QSet<QString> enabled;
    for (const QString &n : Names)
        if (IsCommandEnabled(n, State))
            enabled.insert(n);
    return enabled;
}

std::optional<bool> CommandDownState(const QString &Name, const TShellState &State)
{
    if (Name == QLatin1String("dxBarBtnShowLoadedTablesOnly"))
        return State.ShowLoadedTablesOnly;
    // An empty result differs from false: it tells the caller to leave the button's own down state
    // alone, where false would release it.
    return std::nullopt;
}

const QStringList &NotYetAvailableCommands()
{
    // IsCommandEnabled does not consult this list. A name on it without a rule, such as this one,
    // counts as enabled there, so a caller has to check both.
    static const QStringList names = {
        // Project lifecycle: new, open, save, close, default settings.
        // Object tree commands (Edit menu and the tree's popup menu).
        // Tools settings dialogs and packages.
        QStringLiteral("dxBarBtnComposer"),
        // Project option pages.
    };
    return names;
}

QString DefaultHomePage()
{
    return QStringLiteral("https://www.velobrix.com/");
}

QUrl HelpPageUrl(const QString &AppFolder, const QString &Page)
{
    // cleanPath removes doubled and trailing slashes, so AppFolder may end with "/" or not; the
    // single "/" is then put back for appending file names.
    const QString folder = QDir::cleanPath(AppFolder + QStringLiteral("/help")) + QLatin1Char('/');
    const QString contents = folder + QStringLiteral("index.html");
    // "tools.htm#custom" splits at index 9 into the file "tools.htm" and the anchor "custom".
    // "#custom" alone leaves an empty file name and so gives the contents page, without the
    // anchor.
    const int hash = Page.indexOf(QLatin1Char('#'));
    const QString file = (hash < 0 ? Page : Page.left(hash)).trimmed();
    const QString anchor = hash < 0 ? QString() : Page.mid(hash + 1).trimmed();
    if (!IsPlainFileName(file) || !QFileInfo(folder + file).isFile())
        return QUrl::fromLocalFile(contents);
    // The anchor is set separately because fromLocalFile takes a "#" as part of the file name.
    QUrl url = QUrl::fromLocalFile(folder + file);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

QUrl StarterUrl(const QString &FileOrAddress)
{
    const QString text = FileOrAddress.trimmed();
    if (text.isEmpty())
        return QUrl();
    // Strict parsing makes an address with, for example, a blank in its host invalid, and it is
    // then treated as a path.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The scheme list also keeps Windows paths apart: "C:/docs/a.txt" parses with the scheme "c",
    // which is not listed, and so becomes a local file.
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                          || scheme == QLatin1String("mailto") || scheme == QLatin1String("file")))
        return url;
    // A relative path is resolved against the current working directory.
    return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
}

} // namespace ShellRules
