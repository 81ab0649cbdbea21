/*
 * Reads SQL statement templates and per-database type names from an XML file, and turns a template
 * into SQL for one database. A template's text holds keys written as a colon and an id; the fill
 * step swaps them for the quoted table name, the quoted field names or the type texts of the
 * target database. Load has to succeed before there is a statement to look up or a type to insert,
 * and the fill context carries the database type, quotes and schema that decide how names come
 * out. Splitting a script at its semicolons needs none of this state.
 */
#include "database/SqlTemplates.h"
#include "genlib/KXPObjects.h"
#include "core/Quoting.h"
#include <QDir>
#include <QDomDocument>
#include <QLocale>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

// Both containers are emptied first, so a failed load leaves no entries of an earlier file behind.
// Error is written only on failure. A file without a statements or datatypes section still loads,
// since looking for a child of a null element just gives another null element.
bool TSqlTemplates::Load(const QString &FileName, QString &Error)
{
    FStatements.clear();
    FTypes.clear();
    const QString shown = QDir::toNativeSeparators(FileName);
    if (!QFileInfo(FileName).isFile()) {
        Error = QStringLiteral("File ") + shown + QStringLiteral(" not found.");
        return false;
    }
    QFile f(FileName);
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f)) {
        Error = QStringLiteral("Failed to load ") + shown + QStringLiteral(".");
        return false;
    }
    const QDomElement root = doc.documentElement();
    for (QDomElement st = root.firstChildElement(QStringLiteral("statements")).firstChildElement(QStringLiteral("statement"));
         !st.isNull(); st = st.nextSiblingElement(QStringLiteral("statement"))) {
        const QDomElement table = st.firstChildElement(QStringLiteral("table"));
        // Skipped before the id is looked at, so an entry without a table does not block a later
        // one with the same id.
        if (table.isNull())
            continue;
        TSqlTemplateStatement s;
        s.StatementId = st.attribute(QStringLiteral("id"));
        if (FStatements.contains(s.StatementId))
            continue;   // the first statement of an id counts
        s.Desc = table.attribute(QStringLiteral("desc"));
        s.Name = table.attribute(QStringLiteral("name"));
        s.Id = table.attribute(QStringLiteral("id"));
        s.Sql = st.firstChildElement(QStringLiteral("sql")).text();
        for (QDomElement fe = st.firstChildElement(QStringLiteral("field")); !fe.isNull();
             fe = fe.nextSiblingElement(QStringLiteral("field")))
            s.Fields.append({fe.attribute(QStringLiteral("desc")), fe.attribute(QStringLiteral("name")),
                             fe.attribute(QStringLiteral("id"))});
        FStatements.insert(s.StatementId, s);
    }
    for (QDomElement dt = root.firstChildElement(QStringLiteral("datatypes")).firstChildElement(QStringLiteral("datatype"));
         !dt.isNull(); dt = dt.nextSiblingElement(QStringLiteral("datatype"))) {
        TDataType t;
        t.Id = dt.attribute(QStringLiteral("id"));
        const QDomNamedNodeMap attrs = dt.attributes();
        // Every attribute is kept under its own name, the id included; FillSqlTemplate later picks
        // the one named after the database type.
        for (int i = 0; i < attrs.count(); ++i)
            t.Texts.insert(attrs.item(i).nodeName(), attrs.item(i).nodeValue());
        FTypes.append(t);
    }
    return true;
}

// Out is left as it was when the id is unknown.
bool TSqlTemplates::Statement(const QString &Id, TSqlTemplateStatement &Out) const
{
    auto it = FStatements.constFind(Id);
    if (it == FStatements.cend())
        return false;
    Out = *it;
    return true;
}

QString SqlTemplateAttribute(TdbType Type)
{
    switch (Type) {
    case dbAccess: return QStringLiteral("access");
    case dbMSSQL: return QStringLiteral("mssql");
    case dbMySQL: return QStringLiteral("mysql");
    case dbOracle: return QStringLiteral("oracle");
    case dbPostgreSQL: return QStringLiteral("postgresql");
    case dbSQLite: return QStringLiteral("sqlite");
    // With an empty name no type text is found, so data type keys stay in the filled text as they
    // are written.
    default: return QString();
    }
}

// Called before quoting, because a quoted name is taken in exactly the letter case given: on
// Oracle "Orders" has to become "ORDERS" first.
QString FoldSqlName(const QString &Name, TdbType Type)
{
    switch (Type) {
    case dbMySQL: case dbPostgreSQL: return QLocale().toLower(Name);
    case dbOracle: return QLocale().toUpper(Name);
    default: return Name;
    }
}

QString QuoteSqlName(const QString &Name, const TSqlFillContext &Context)
{
    return QuotedName(FoldSqlName(Name, Context.Type), Context.QuoteStart, Context.QuoteEnd);
}

namespace {
bool IsKeyChar(QChar C)
{
    // Only ASCII letters and digits count, so an accented letter directly after a key ends it.
    return (C.unicode() < 128 && C.isLetterOrNumber()) || C == QLatin1Char('_');
}
} // namespace

QString FillSqlTemplate(const QString &Text, const TSqlTemplateStatement &Statement, const TSqlTemplates &Templates,
                        const TSqlFillContext &Context)
{
    // Every key with its value; the first value of a key counts (the table, then
    // the fields, then the data types).
    QHash<QString, QString> values;
    const auto add = [&](const QString &Key, const QString &Value) {
        // An empty key would match at a lone colon and replace it.
        if (!Key.isEmpty() && !values.contains(Key))
            values.insert(Key, Value);
    };
    QString table = QuoteSqlName(Statement.Name, Context);
    // A name that already holds a dot gets no schema in front.
    if (Context.Type == dbMSSQL && !Context.Schema.trimmed().isEmpty() && !table.contains(QLatin1Char('.')))
        table = QuoteSqlName(Context.Schema, Context) + QLatin1Char('.') + table;
    add(Statement.Id, table);
    for (const TSqlTemplateField &f : Statement.Fields)
        add(f.Id, QuoteSqlName(f.Name, Context));
    const QString attr = SqlTemplateAttribute(Context.Type);
    for (const TSqlTemplates::TDataType &t : Templates.DataTypes())
        if (t.Texts.contains(attr))
            add(t.Id, t.Texts.value(attr));
    QStringList keys = values.keys();
    // Longest first, because a key may itself hold characters that end a key: with "T" and "T-1",
    // the text ":T-1" would otherwise match "T" and leave "-1" behind.
    std::sort(keys.begin(), keys.end(), [](const QString &A, const QString &B) { return A.size() > B.size(); });

    // One pass over the template's own text: a value put in is never read again,
    // so a name holding ":" and a key stays the name it is.
    QString sql;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Text.at(i);
        if (c == QLatin1Char(':')) {
            const QString *found = nullptr;
            qsizetype length = 0;
            for (const QString &k : keys) {
                const qsizetype end = i + 1 + k.size();
                // The character after the key must not continue it: key "ID" matches in ":ID," but
                // not in ":IDX". A colon that starts no known key is copied unchanged.
                if (QStringView(Text).mid(i + 1, k.size()) == k && (end >= n || !IsKeyChar(Text.at(end)))) {
                    found = &k;
                    length = k.size();
                    break;
                }
            }
            if (found) {
                sql += values.value(*found);
                i += 1 + length;
                continue;
            }
        }
        sql += c;
        ++i;
    }
    return sql;
}

// Semicolons inside quotes, brackets and comments do not split. Parts are trimmed and blank ones
// dropped, so "a;;b" gives "a" and "b"; the last part needs no semicolon. Comments stay in the
// text, and one standing alone counts as a part.
QStringList SplitSqlStatements(const QString &Sql)
{
    QStringList parts;
    QString cur;
    const int n = int(Sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = Sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            cur += c;
            // Ends on the closing quote, which the outer loop then steps past. A quote never
            // closed takes in the rest of the text.
            for (++i; i < n; ++i) {
                cur += Sql.at(i);
                if (Sql.at(i) == close) {
                    // A doubled closing quote stands for the character itself: in 'it''s' both
                    // middle quotes are copied and the quoted text goes on.
                    if (i + 1 < n && Sql.at(i + 1) == close) {
                        cur += Sql.at(++i);
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && Sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && Sql.at(i) != QLatin1Char('\n'))
                cur += Sql.at(i++);
            // The line break is copied here and i stays on it, so the outer loop's step moves to
            // the next line without losing a character.
            if (i < n)
                cur += Sql.at(i);
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && Sql.at(i + 1) == QLatin1Char('*')) {
            const int end = Sql.indexOf(QStringLiteral("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            cur += Sql.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char(';')) {
            if (!cur.trimmed().isEmpty())
                parts << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        parts << cur.trimmed();
    return parts;
}

TSqlFillContext SqlFillContextOf(const KXPDatabase &Db, int DatabaseCount)
{
    TMainDatabase main;
    main.DatabaseCount = DatabaseCount;
    main.Assigned = true;
    main.Provider = Db.Provider();
    main.Type = Db.Type();
    TSqlFillContext fill;
    fill.Type = GetDbType(main);
    fill.QuoteStart = Db.QuoteStart();
    fill.QuoteEnd = Db.QuoteEnd();
    // The type must be settled by now, as only ODBC connections have their quotes worked out
    // separately.
    if (fill.Type == dbODBC)
        OdbcQuotesOf(Db, fill.QuoteStart, fill.QuoteEnd);
    fill.Schema = Db.Schema();
    return fill;
}
