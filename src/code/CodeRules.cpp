/*
 * Pure functions over strings and a table's fields, with no window or shared state, so callers can
 * combine them freely. A script type is turned into a language, and the language into an editor
 * scheme or a repository kind. Other functions decide whether typed code counts as changed, expand
 * and complete field placeholders, merge global code, and read snippet files into a list. Input
 * that fits no case mostly gives a fallback, an empty result or the unchanged text, not an error.
 */
#include "code/CodeRules.h"
#include "formats/Qvcode.h"
#include "genlib/KXPGenerate.h"
#include "genlib/KXPObjects.h"
#include <QDir>
#include <QRegularExpression>

namespace CodeRules {

// Returns the constants and not ScriptType itself, so "client" and "CLIENT" both give exactly
// "JavaScript". The functions below compare languages with letter case and rely on that spelling.
QString EventLanguage(const QString &ScriptType, const QString &ProjectLanguage)
{
    if (ScriptType.compare(Client, Qt::CaseInsensitive) == 0)
        return JavaScript;
    if (ScriptType.compare(Template, Qt::CaseInsensitive) == 0)
        return Template;
    return ProjectLanguage;
}

QString SyntaxSchemeFor(const QString &Language)
{
    if (Language == JavaScript)
        return JavaScript;
    if (Language == QLatin1String("VBScript"))
        return QStringLiteral("VB");
    if (Language == QLatin1String("PHP"))
        return QStringLiteral("PHP");
    if (Language == QLatin1String("C#"))
        return QStringLiteral("CS");
    // Template code ends up here too, as does any language not matched above.
    return QStringLiteral("HTML");
}

int RepositoryKindFor(const QString &Language)
{
    return Language == JavaScript ? 1 : Language == Template ? 2 : 0;
}

TObjectKind ObjectKindOf(const KXPTable &Table)
{
    switch (Table.Kind()) {
    case KXPTableKind::Table: return okTable;
    case KXPTableKind::View: return okView;
    case KXPTableKind::CustomView: return okCustomView;
    case KXPTableKind::LinkTable: return okLinkTable;
    // Reports leave the switch and are told apart by their report type below.
    case KXPTableKind::Report: break;
    }
    const QString T = Table.TblReportType().toLower();
    if (T == QLatin1String("summary"))
        return okSummary;
    if (T == QLatin1String("crosstab"))
        return okCrosstab;
    if (T == QLatin1String("dashboard"))
        return okDashboard;
    if (T == QLatin1String("custom"))
        return okCustomFile;
    // Reached by a report whose type is none of the four above, an empty type included.
    return okReport;
}

bool ScriptsFitObject(const QString &Id, bool IsReport, const QString &ReportType)
{
    // A report of type "Summary" takes only the scripts with id "summary"; the list of excluded
    // ids below is not looked at.
    if (IsReport)
        return Id.compare(ReportType, Qt::CaseInsensitive) == 0;
    const QString L = Id.toLower();
    return L != QLatin1String("custom") && L != QLatin1String("crosstab") && L != QLatin1String("summary")
        && L != QLatin1String("dashboard");
}

QString StripWhiteSpace(const QString &Text)
{
    QString R;
    // The result is never longer than the input, so one allocation is enough.
    R.reserve(Text.size());
    for (const QChar C : Text)
        if (!C.isSpace())
            R.append(C);
    return R;
}

bool DiffersFromDefault(const QString &Text, const QString &Default)
{
    // Reformatting alone is no difference: "a = 1;" equals "a=1;" here. Blank text never differs,
    // even from a default that has code.
    return !Text.trimmed().isEmpty() && StripWhiteSpace(Text) != StripWhiteSpace(Default);
}

QString IndentSpacesToTabs(const QString &Text, int TabWidth)
{
    if (TabWidth <= 0)
        return Text;
    QString R = Text;
    const QString Spaces(TabWidth, QLatin1Char(' '));
    // Each pass turns one more level into a tab, behind the N tabs made so far. With a width of 4,
    // a line break and 8 spaces become one tab and 4 spaces at N = 0, then two tabs at N = 1. N =
    // 2 finds nothing and ends the loop.
    for (int N = 0;; ++N) {
        const QString Tabs(N, QLatin1Char('\t'));
        const QString From = QLatin1Char('\n') + Tabs + Spaces;
        if (!R.contains(From))
            break;
        R.replace(From, QLatin1Char('\n') + Tabs + QLatin1Char('\t'));
    }
    return R;
}

QList<TCodeField> CodeFields(const KXPTable &Table)
{
    QList<TCodeField> R;
    for (const auto &F : *Table.Fields()) {
        TCodeField C;
        C.Var = FieldVar(*F);
        C.List = F->FldList();
        C.Add = F->FldAdd();
        C.Edit = F->FldEdit();
        C.Search = F->FldSearch();
        C.View = F->FldView();
        R.append(C);
    }
    return R;
}

// Copies the selection once for each field the page takes, filling the placeholders as it goes. An
// unknown page key takes no field, so the result is empty and the caller can leave its text alone.
QString RepeatForAllFields(const QString &Selected, const QString &PageKey, const QList<TCodeField> &Fields)
{
    const QString Key = PageKey.toLower();
    static const QRegularExpression Placeholder(QStringLiteral("\\{\\{\\{(\\w+ )?field\\}\\}\\}"));
    QString Out;
    for (const TCodeField &F : Fields) {
        bool Takes = false;
        if (Key == QLatin1String("add"))
            Takes = F.Add;
        else if (Key == QLatin1String("edit"))
            Takes = F.Edit;
        else if (Key == QLatin1String("search"))
            Takes = F.Search;
        else if (Key == QLatin1String("view"))
            Takes = F.View;
        else if (Key == QLatin1String("list") || Key == QLatin1String("master") || Key == QLatin1String("summary"))
            Takes = F.List;
        if (!Takes)
            continue;
        QString Copy = Selected;
        // The variable is literal text: no "\1" or "$" of it is taken as a reference.
        QString Piece;
        qsizetype At = 0;
        for (auto It = Placeholder.globalMatch(Copy); It.hasNext();) {
            const auto M = It.next();
            Piece += Copy.mid(At, M.capturedStart() - At);
            // The captured prefix keeps its trailing space, so with the variable "Name" the text
            // "{{{value field}}}" becomes "{{{value Name}}}". Without a prefix the capture is
            // empty and "{{{Name}}}" results.
            Piece += QStringLiteral("{{{") + M.captured(1) + F.Var + QStringLiteral("}}}");
            At = M.capturedEnd();
        }
        Piece += Copy.mid(At);
        Out += Piece;
    }
    return Out;
}

QStringList CompletionItems(const QString &Prefix, const QList<TCodeField> &Fields)
{
    QStringList R;
    // An empty prefix matches every field, so completion with no word typed offers them all.
    for (const TCodeField &F : Fields)
        if (F.Var.startsWith(Prefix, Qt::CaseInsensitive) || F.Var.startsWith(QLatin1Char('z') + Prefix, Qt::CaseInsensitive))
            R.append(QStringLiteral("{{{") + F.Var + QStringLiteral("}}}"));
    return R;
}

QString MergeGlobalCode(const QString &Code, const QString &Addition)
{
    const QString Add = Addition.trimmed();
    // Keeps a repeated insertion from adding the same code twice. The test is an exact substring
    // search, so a copy that differs in spacing or letter case is appended again.
    if (Add.isEmpty() || Code.contains(Add))
        return Code;
    return Code.isEmpty() ? Add : Code + QStringLiteral("\r\n\r\n") + Add;
}

QString RepositoryKindName(int Kind)
{
    static const QString Names[] = {QStringLiteral("Server"), QStringLiteral("Client"), QStringLiteral("Template")};
    return Kind >= 0 && Kind < 3 ? Names[Kind] : QString();
}

QList<TSnippet> LoadSnippets(const QString &Folder, int Kind)
{
    QList<TSnippet> R;
    const QString KindName = RepositoryKindName(Kind);
    const QDir Dir(Folder);
    int Id = -1;
    for (const QString &Name : Dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        IXMLQvcodeType X;
        QString Error;
        if (!LoadQvcode(Dir.filePath(Name), X, Error)) // also refuses another root
            continue;
        if (X.For().compare(KindName, Qt::CaseInsensitive) != 0)
            continue;
        TSnippet S;
        S.Name = X.Name();
        S.Version = X.Version();
        S.Type = X.Type();
        S.Author = X.Author();
        S.Description = X.Description().trimmed();
        S.File = Name;
        S.Code = X.Code();
        S.GlobalCode = X.Globalcode();
        // Counts accepted snippets only, so skipped files leave no gaps. Three matching files get
        // 0, 1 and 2, and stand in the list as 2, 1, 0.
        S.ID = ++Id;
        // Each new row goes in at the current position, the row inserted last, so the
        // list ends up in the reverse of the files' order.
        R.prepend(S);
    }
    return R;
}

} // namespace CodeRules
