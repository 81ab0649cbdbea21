/*
 * Turns names and SQL text into the form a database engine reads, and filters object names by
 * whether their tables are loaded. The GetSQLQuote overloads choose a quote pair by engine and go
 * through OdbcQuotesOf for ODBC; such a pair is what QuotedName and UnquotedName take. The
 * loaded-table functions come in two layers: the plain ones work on values and a callback, and
 * those taking a KXP read these inputs from the library and pass them down. No state is kept
 * between calls.
 */
#include "core/Quoting.h"
#include "core/AppContext.h"
#include "core/MainDatabase.h"
#include "genlib/KXP.h"
#include <QSqlDatabase>
#include <QSqlDriver>

// dbODBC is not among the listed cases, so it ends in the default branch with an empty pair.
// QuotedName given an empty pair returns the name bare.
void GetSQLQuote(TdbType DbType, QString &QuoteStart, QString &QuoteEnd)
{
    switch (DbType) {
    case dbAccess:
    case dbMSSQL:
        QuoteStart = QStringLiteral("[");
        QuoteEnd = QStringLiteral("]");
        break;
    case dbMySQL:
        QuoteStart = QuoteEnd = QStringLiteral("`");
        break;
    case dbOracle:
    case dbPostgreSQL:
    case dbSQLite:
        QuoteStart = QuoteEnd = QStringLiteral("\"");
        break;
    default:
        QuoteStart.clear();
        QuoteEnd.clear();
        break;
    }
}

void GetSQLQuote(const KXP *Lib, QString &QuoteStart, QString &QuoteEnd)
{
    // The plain overload has no quotes for dbODBC, so that type alone takes the route through the
    // quotes kept with the database. On that route the library must have a database, as its
    // pointer is dereferenced.
    const TdbType type = GetDbType(MainDatabaseOf(Lib));
    if (type != dbODBC) {
        GetSQLQuote(type, QuoteStart, QuoteEnd);
        return;
    }
    OdbcQuotesOf(*Lib->Database(), QuoteStart, QuoteEnd);
}

void OdbcQuotesOf(const KXPDatabase &Database, QString &QuoteStart, QString &QuoteEnd)
{
    const QString start = Database.QuoteStart().trimmed();
    // Both sides must be the same character, which rules brackets out: a stored " ` " with "`"
    // gives back-quotes, while "[" with "]" gives double quotes.
    const bool known = start == QLatin1String("\"") || start == QLatin1String("`");
    QuoteStart = QuoteEnd = known && Database.QuoteEnd().trimmed() == start ? start : QStringLiteral("\"");
}

void DriverQuotes(const QSqlDatabase &Db, QString &QuoteStart, QString &QuoteEnd)
{
    // Set before anything is tested, so each way out below leaves a usable pair.
    QuoteStart = QuoteEnd = QStringLiteral("\"");
    if (!Db.driver())
        return;
    // The driver is asked to quote a one-letter name and the quote is read off the result. `x` has
    // three characters with equal ends and gives the back-quote; [x] has unequal ends and a bare x
    // is too short, so both keep the double quote. A blank at the ends is how an ODBC driver says
    // that it quotes nothing.
    const QString probe = Db.driver()->escapeIdentifier(QStringLiteral("x"), QSqlDriver::TableName);
    if (probe.size() == 3 && probe.at(1) == QLatin1Char('x') && probe.front() == probe.back() && !probe.front().isSpace())
        QuoteStart = QuoteEnd = probe.front();
}

TdbType OdbcEngineOf(const QString &QuoteStart)
{
    if (QuoteStart == QLatin1String("`"))
        return dbMySQL;
    if (QuoteStart == QLatin1String("["))
        return dbMSSQL;
    return dbODBC;
}

QString QuotedName(const QString &AName, const QString &O, const QString &C)
{
    // Only the first character of the pair is used here. With back-quotes, a`b becomes `a``b`, so
    // the inner quote cannot end the name early.
    if (O == C && !C.isEmpty()) {
        const QChar q = C.front();
        QString n = AName;
        n.replace(q, QString(2, q));
        return q + n + q;
    }
    // With unequal quotes only the closing one can end the name, so only that one is doubled: a]b
    // in brackets becomes [a]]b], and an inner [ stays single.
    QString n = AName;
    if (!C.isEmpty())
        n.replace(C, C + C);
    return O + n + C;
}

QString UnquotedName(const QString &AName, const QString &O, const QString &C)
{
    // The emptiness test must come first, as front() and back() need at least one character. Pairs
    // that are not one character on each side are not undone at all.
    if (AName.isEmpty() || O.size() != 1 || C.size() != 1 || AName.front() != O.front() || AName.back() != C.front())
        return AName;
    // With equal quotes a name that is just one quote character is its own front and back and
    // passes the test above. Without this check it would come back empty instead of unchanged.
    if (AName.size() < 2)
        return AName;
    const QString inner = AName.mid(1, AName.size() - 2);
    if (O == C) {
        const QChar q = C.front();
        QString out;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner.at(i) == q) {
                // A doubled quote gives one, and the extra step of i skips its second half: the
                // inner text a``b comes out as a`b.
                if (i + 1 < inner.size() && inner.at(i + 1) == q) {
                    out += q;
                    ++i;
                    continue;
                }
                break; // text after a lone inner quote is dropped
            }
            out += inner.at(i);
        }
        return out;
    }
    QString out = inner;
    // Undoes the doubling of the closing quote only, as QuotedName doubles nothing else for
    // unequal quotes: [a]]b] gives a]b.
    out.replace(C + C, C);
    return out;
}

QString OracleSessionSchemaSql(TdbType DbType, const QString &Schema)
{
    if (DbType != dbOracle || Schema.trimmed().isEmpty())
        return QString();
    QString o, c;
    GetSQLQuote(dbOracle, o, c);
    // The blank test trims, but the name itself is used as given. Oracle compares quoted names
    // with their case, so hr and HR are different schemas here. Inner double quotes are doubled,
    // so A"B becomes "A""B" and stays one name.
    QString s = Schema;
    s.replace(c, c + c);
    return QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = ") + o + s + c;
}

// One pass from left to right. Each turn takes a whole literal or quoted name, a whole line
// comment, one blank character or one ordinary character, and must move i past what it took, or
// the loop would not end.
QString SqlOnOneLine(const QString &Sql, bool MySql)
{
    QString out;
    out.reserve(Sql.size());
    // Looks at what was written last, so CR LF or a run of tabs adds a single blank. Breaks at the
    // very start of the text still leave one blank in front.
    auto blank = [&out] {
        if (!out.endsWith(QLatin1Char(' ')))
            out += QLatin1Char(' ');
    };
    auto isBreak = [](QChar c) {
        return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0) || c == QLatin1Char('\t')
            || c == QLatin1Char('\v') || c == QLatin1Char(' ');
    };
    const qsizetype n = Sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            // A literal or quoted name runs to its closing character; a doubled one stays inside.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            // MySQL's strings, and the escape strings E'...' of PostgreSQL, take a
            // backslash as the escape of the character after it.
            const bool escapeString = c == QLatin1Char('\'') && i > 0 && (Sql.at(i - 1) == QLatin1Char('E') || Sql.at(i - 1) == QLatin1Char('e'))
                                      && (i < 2 || !(Sql.at(i - 2).isLetterOrNumber() || Sql.at(i - 2) == QLatin1Char('_')));
            // The E counts as a prefix only when it is not the end of a longer word: in E'it\'s'
            // the backslash escapes, while in LIKE'\' the E belongs to LIKE and the string ends at
            // the second quote.
            const bool backslash = (MySql && (c == QLatin1Char('\'') || c == QLatin1Char('"'))) || escapeString;
            qsizetype j = i + 1;
            while (j < n) {
                if (backslash && Sql.at(j) == QLatin1Char('\\')) {
                    // A backslash as the last character moves j past the end of the text; the qMin
                    // at the copy below allows for that.
                    j += 2;
                    continue;
                }
                if (Sql.at(j) == close) {
                    if (close != QLatin1Char(']') && j + 1 < n && Sql.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Copies the literal with its closing character. When none was found, the whole rest
            // of the text is taken over unchanged.
            out += Sql.mid(i, qMin(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        // In MySQL 5--3 is 5 minus -3, so two dashes open a comment there only before a blank, a
        // control character or the end of the text.
        const bool dashes = c == QLatin1Char('-') && i + 1 < n && Sql.at(i + 1) == QLatin1Char('-')
                            && (!MySql || i + 2 >= n || Sql.at(i + 2).isSpace() || Sql.at(i + 2).category() == QChar::Other_Control);
        const bool hash = MySql && c == QLatin1Char('#');
        if (dashes || hash) {
            const qsizetype start = i + (hash ? 1 : 2);
            qsizetype j = start;
            while (j < n && Sql.at(j) != QLatin1Char('\r') && Sql.at(j) != QLatin1Char('\n'))
                ++j;
            QString note = Sql.mid(start, j - start).simplified();
            note.replace(QStringLiteral("*/"), QStringLiteral("* /"));
            out += note.isEmpty() ? QStringLiteral("/* */") : QStringLiteral("/* ") + note + QStringLiteral(" */");
            i = j;
            continue;
        }
        if (isBreak(c)) {
            blank();
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

void GetMySQLTypeName(int TypeCode, int AdoType, QString &Name, int Size)
{
    // Text columns of a Unicode character set come as the wide text types.
    const bool shortText = AdoType == 200 || AdoType == 202;   // adVarChar, adVarWChar
    const bool longText = AdoType == 201 || AdoType == 203;    // adLongVarChar, adLongVarWChar
    // The protocol code gives the type and AdoType refines it: code 3 is INTEGER, and with AdoType
    // 19 INTEGER (UNSIGNED). For the blob codes, AdoType decides between the text name and the
    // binary one.
    switch (TypeCode) {
    case 0: Name = QStringLiteral("DECIMAL/NUMERIC"); break;
    case 1: Name = AdoType == 17 ? QStringLiteral("TINYINT (UNSIGNED)") : QStringLiteral("TINYINT"); break;
    case 2: Name = AdoType == 18 ? QStringLiteral("SMALLINT (UNSIGNED)") : QStringLiteral("SMALLINT"); break;
    case 3: Name = AdoType == 19 ? QStringLiteral("INTEGER (UNSIGNED)") : QStringLiteral("INTEGER"); break;
    case 4: Name = QStringLiteral("FLOAT"); break;
    case 5: Name = QStringLiteral("DOUBLE/REAL"); break;
    case 6: Name = QStringLiteral("NULL-type"); break;
    case 7: Name = QStringLiteral("TIMESTAMP"); break;
    case 8: Name = AdoType == 21 ? QStringLiteral("BIGINT (UNSIGNED)") : QStringLiteral("BIGINT"); break;
    case 9: Name = AdoType == 19 ? QStringLiteral("MEDIUMINT (UNSIGNED)") : QStringLiteral("MEDIUMINT"); break;
    case 10: Name = QStringLiteral("DATE"); break;
    case 11: Name = QStringLiteral("TIME"); break;
    case 12: Name = QStringLiteral("DATETIME"); break;
    case 13: Name = QStringLiteral("YEAR"); break;
    case 14: Name = QStringLiteral("NEWDATE"); break;
    case 246: Name = QStringLiteral("DECIMAL"); break;
    case 247: Name = QStringLiteral("ENUM"); break;
    case 248: Name = QStringLiteral("SET"); break;
    // A TINYTEXT column is read as a long text type, like TEXT and its larger kin.
    case 249: Name = shortText || longText ? QStringLiteral("TINYTEXT") : QStringLiteral("TINYBLOB"); break;
    case 250: Name = longText ? QStringLiteral("MEDIUMTEXT") : QStringLiteral("MEDIUMBLOB"); break;
    case 251: Name = longText ? QStringLiteral("LONGTEXT") : QStringLiteral("LONGBLOB"); break;
    case 252: {
        const bool text = shortText || longText;
        // Code 252 is shared by several text and blob types, so the size picks the name: 65535
        // gives TEXT with AdoType 201 and BLOB with 204.
        if (Size == 255)
            Name = text ? QStringLiteral("TINYTEXT") : QStringLiteral("TINYBLOB");
        else if (Size == 65535)
            Name = text ? QStringLiteral("TEXT") : QStringLiteral("BLOB");
        else if (Size == 16777215)
            Name = text ? QStringLiteral("MEDIUM/LONGTEXT") : QStringLiteral("MEDIUM/LONGBLOB");
        break;
    }
    case 253: Name = QStringLiteral("VARCHAR"); break;
    case 254: Name = QStringLiteral("CHAR"); break;
    default: Name = QStringLiteral("<UNKNOWN>"); break;
    }
}

bool IsShowLoadedTablesOnly(bool LoadTablesDynamically, const QVariant &ShowLoadedTablesOnly)
{
    // Without dynamic loading the setting has no effect, whatever its value.
    if (!LoadTablesDynamically)
        return false;
    if (!ShowLoadedTablesOnly.isValid() || ShowLoadedTablesOnly.isNull())
        return false;
    if (ShowLoadedTablesOnly.typeId() == QMetaType::Bool)
        return ShowLoadedTablesOnly.toBool();
    // The value may also arrive as text or a number. "TRUE" and "-1", the number of an OLE Boolean
    // true, count as set; "2" does not.
    const QString s = ShowLoadedTablesOnly.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1") || s == QLatin1String("-1"))
        return true;
    return false; // empty, "False" or anything that is no Boolean
}

bool IsLoaded(const QString &ATableName, bool ShowLoadedOnly, const std::function<bool(const QString &)> &TableExists)
{
    if (!ShowLoadedOnly)
        return true;
    // Calling an empty std::function would throw, so a missing callback is tested first and means
    // that the table is not loaded.
    return TableExists && TableExists(ATableName);
}

QString LoadedTables(const TProjectObjects &Objects, bool IncludeCustomFiles, bool ShowLoadedOnly,
                     const std::function<bool(const QString &)> &TableExists)
{
    QString out;
    for (int i = 0; i < Objects.Count(); ++i) {
        if (Objects.KindAt(i) == okCustomFile && !IncludeCustomFiles)
            continue;
        const QString name = Objects.Name(i);
        if (IsLoaded(name, ShowLoadedOnly, TableExists))
            out += name + QLatin1Char('\n');
    }
    return out;
}

namespace {
// The main database holds the object with its fields read.
std::function<bool(const QString &)> LoadedInMainDatabase(const KXP *Lib)
{
    // The returned function keeps this bare pointer, so it must not be used after the library's
    // database is gone. Without a database it answers false for every name.
    const KXPDatabase *db = Lib && Lib->DatabaseCount() > 0 ? Lib->Database() : nullptr;
    return [db](const QString &Name) {
        const KXPTable *t = db ? db->Table(Name) : nullptr;
        return t && t->TblLoaded();
    };
}
} // namespace

bool IsShowLoadedTablesOnly(const KXP *Lib)
{
    // Must come first, as the project pointer is dereferenced below.
    if (!Lib || !Lib->ProjectOpen())
        return false;
    return IsShowLoadedTablesOnly(Lib->Project()->LoadTablesDynamically(), Lib->GetSetting(QStringLiteral("ShowLoadedTablesOnly")));
}

bool IsLoaded(const KXP *Lib, const QString &ATableName)
{
    return IsLoaded(ATableName, IsShowLoadedTablesOnly(Lib), LoadedInMainDatabase(Lib));
}

QString LoadedTables(const KXP *Lib, const TProjectObjects &Objects, bool IncludeCustomFiles)
{
    // The setting is read once here for the whole list, whereas IsLoaded with a library reads it
    // again for each name.
    return LoadedTables(Objects, IncludeCustomFiles, IsShowLoadedTablesOnly(Lib), LoadedInMainDatabase(Lib));
}
