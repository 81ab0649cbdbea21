#pragma once
// Window-free rules of the events editor, the code repository and the include
// lists: which language an event is edited in, which pages an object gets, how
// code is compared with its default, spaces to tabs, the field template
// expansion and completion, snippets.
#include "core/AppContext.h"
#include <QList>
#include <QString>
#include <QStringList>

class KXPTable;
class KXPField;
class KXPProject;

namespace CodeRules {

// Script types of the code base's groups.
inline const QString Client = QStringLiteral("Client");
inline const QString Template = QStringLiteral("Template");
inline const QString JavaScript = QStringLiteral("JavaScript");

// The language an event of a group with ScriptType is edited in: "JavaScript" for
// "Client", "Template" for "Template" (letter case ignored), else ProjectLanguage.
QString EventLanguage(const QString &ScriptType, const QString &ProjectLanguage);
// The editor's syntax scheme for a language: "JavaScript", "VB", "PHP", "CS" or "HTML".
QString SyntaxSchemeFor(const QString &Language);
// The repository's kind for a language: 1 JavaScript, 2 Template, else 0.
int RepositoryKindFor(const QString &Language);

// The object kind code of a table (TABLE 1, VIEW 2, CUSTOMVIEW 3, LINKTABLE 6; reports by
// their report type: summary 7, crosstab 8, dashboard 9, custom 5); okNone for others.
TObjectKind ObjectKindOf(const KXPTable &Table);
// Whether a "scripts" element with Id applies to the object: for a report its id equals the
// report type; for other objects it is none of "custom", "crosstab", "summary", "dashboard"
// (letter case ignored).
bool ScriptsFitObject(const QString &Id, bool IsReport, const QString &ReportType);

// Text with every white-space character removed.
QString StripWhiteSpace(const QString &Text);
// Whether Text is worth storing against Default: not blank, and different once white
// space is removed from both.
bool DiffersFromDefault(const QString &Text, const QString &Default);

// Leading indentation made of TabWidth spaces per level, built level by level from the
// left after a line break, becomes tabs. The first line stays as it is.
QString IndentSpacesToTabs(const QString &Text, int TabWidth = 4);

// A field as the template expansion and completion see it.
struct TCodeField {
    QString Var;   // variable name (field name when the project has none)
    bool List = false, Add = false, Edit = false, Search = false, View = false;
};
QList<TCodeField> CodeFields(const KXPTable &Table);
// Selected repeated once per field on the page PageKey, "{{{field}}}" (with an optional
// prefix word: "{{{value field}}}") replaced by the field's variable. Empty when the page
// key selects no field.
QString RepeatForAllFields(const QString &Selected, const QString &PageKey, const QList<TCodeField> &Fields);
// "{{{var}}}" for every field whose variable starts with Prefix or "z" + Prefix
// (letter case ignored), in field order.
QStringList CompletionItems(const QString &Prefix, const QList<TCodeField> &Fields);

// Code with Addition (trimmed) appended after a blank line, unless it already holds it.
QString MergeGlobalCode(const QString &Code, const QString &Addition);

// A snippet of the code repository.
struct TSnippet {
    QString Name, Version, Type, Author, Description, File, Code, GlobalCode;
    int ID = 0;
};
// "Server", "Client", "Template" by kind 0, 1, 2.
QString RepositoryKindName(int Kind);
// The snippets of Folder/*.xml (files in name order) whose "for" names Kind (letter case
// ignored); files that cannot be read, or whose root is not "qv-code", are skipped.
QList<TSnippet> LoadSnippets(const QString &Folder, int Kind);

} // namespace CodeRules
