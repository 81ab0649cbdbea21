/*
 * Reads the text of one SELECT into a TSelect, so that it can be shown and edited as columns,
 * joins and clauses, and writes a TSelect back as text. Parse hands the text to a TParser, which
 * first cuts the whole of it into tokens and then walks them with one shared cursor, clause by
 * clause, in the order the clauses are written. Columns, tables and aliases become structured
 * names; conditions and other expressions are kept as text put together again from their tokens. A
 * statement with a part the structure cannot hold is refused with a message and a position, not
 * read in part. Names go back out through WriteIdent, which picks the quotes and letter case of
 * the dialect.
 */
#include "database/SelectStatement.h"
#include "core/Quoting.h"
#include <QSet>
#include <algorithm>

namespace SelectSql {

namespace {

// Keywords have no kind of their own: they are tkWord and are told from names by looking Upper up
// in Keywords(). tkString includes literals with a prefix such as X'0F', and tkSymbol covers
// operators as well as punctuation.
enum TTokKind { tkEnd, tkWord, tkQuoted, tkString, tkNumber, tkSymbol };

struct TToken {
    TTokKind Kind = tkEnd;
    QString Text;      // a word as typed, a quoted name without its quotes, a string with its quotes
    // Index in the source text of the token's first character, used to place errors. The closing
    // tkEnd token has the length of the text here, so an error at the end points just past the
    // last character.
    int Pos = 0;
    QString Upper;     // words only
};

// ":" is not in this set, so PostgreSQL's cast "::" is not read by PostgreSqlOperator but by the
// list of two-character symbols in Tokenize.
bool IsPostgreSqlOperatorChar(QChar C)
{
    return QStringLiteral("+-*/<>=~!@#%^&|?").contains(C);
}

// The operator of PostgreSQL that starts at From, read as the server reads it:
// the longest run of operator characters before any "--" or "/*", which ends in
// "+" or "-" only when it holds a character of ~ ! @ # % ^ & | ? ("=-1" is "=" and "-1").
QString PostgreSqlOperator(const QString &Sql, int From)
{
    // The caller has checked that the character at From is an operator character, so the run holds
    // at least one and the tokenizer moves on by at least one.
    int j = From;
    while (j < Sql.size() && IsPostgreSqlOperatorChar(Sql.at(j))) {
        // Stops the run before a comment that begins inside it: in "=--1" the operator is "=", and
        // Tokenize then meets "--" at the start of the next token and refuses it as a comment.
        if (j > From && ((Sql.at(j) == QLatin1Char('-') && j + 1 < Sql.size() && Sql.at(j + 1) == QLatin1Char('-'))
                         || (Sql.at(j) == QLatin1Char('/') && j + 1 < Sql.size() && Sql.at(j + 1) == QLatin1Char('*'))))
            break;
        ++j;
    }
    QString op = Sql.mid(From, j - From);
    const auto special = [](const QString &Op) {
        return std::any_of(Op.cbegin(), Op.cend(), [](QChar C) { return QStringLiteral("~!@#%^&|?").contains(C); });
    };
    // "*-" is cut to "*", which leaves the sign to be read as the next token, while "@-" stays
    // whole because of its "@". The size test keeps a lone "+" or "-" from being cut to nothing.
    while (op.size() > 1 && (op.endsWith(QLatin1Char('+')) || op.endsWith(QLatin1Char('-'))) && !special(op))
        op.chop(1);
    return op;
}

// The words the parser does not take as a bare name. The set steers three things at once: IsName
// refuses these words as table names and aliases, TokenText writes them in capitals, and Text
// keeps a blank between them and a "(". Adding a word therefore also stops it from working as an
// unquoted name: FROM user fails with "Table name expected."
const QSet<QString> &Keywords()
{
    static const QSet<QString> k = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("GROUP"),
        QStringLiteral("ORDER"), QStringLiteral("BY"), QStringLiteral("HAVING"), QStringLiteral("JOIN"),
        QStringLiteral("ON"), QStringLiteral("AS"), QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
        QStringLiteral("NULL"), QStringLiteral("IS"), QStringLiteral("IN"), QStringLiteral("LIKE"), QStringLiteral("ILIKE"),
        QStringLiteral("BETWEEN"), QStringLiteral("INNER"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"),
        QStringLiteral("OUTER"), QStringLiteral("FULL"), QStringLiteral("CROSS"), QStringLiteral("NATURAL"),
        QStringLiteral("UNION"), QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("ALL"),
        QStringLiteral("DISTINCT"), QStringLiteral("CASE"), QStringLiteral("WHEN"), QStringLiteral("THEN"),
        QStringLiteral("ELSE"), QStringLiteral("END"), QStringLiteral("EXISTS"), QStringLiteral("LIMIT"),
        QStringLiteral("OFFSET"), QStringLiteral("FETCH"), QStringLiteral("TOP"), QStringLiteral("INTO"),
        QStringLiteral("FOR"), QStringLiteral("WITH"), QStringLiteral("ASC"), QStringLiteral("DESC"),
        QStringLiteral("TABLE"), QStringLiteral("USER"), QStringLiteral("KEY"), QStringLiteral("VALUES"),
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("CREATE"),
        QStringLiteral("DROP"), QStringLiteral("ALTER"), QStringLiteral("PRIMARY"), QStringLiteral("FOREIGN"),
        QStringLiteral("REFERENCES"), QStringLiteral("DEFAULT"), QStringLiteral("CHECK"), QStringLiteral("COLUMN"),
        QStringLiteral("TRUE"), QStringLiteral("FALSE"), QStringLiteral("INDEX"), QStringLiteral("WINDOW"),
        QStringLiteral("OVER"), QStringLiteral("PARTITION"), QStringLiteral("USING"), QStringLiteral("SET"),
    };
    return k;
}

// Words the servers reserve beyond those the parser knows: a table or column of
// such a name is written quoted (a column "to" or "only" is no name unquoted).
bool IsReservedName(const QString &Upper)
{
    // Upper must already be in capitals. These extra words matter when a name is written, not when
    // it is read: a bare name "only" in a MySQL statement parses as a name and comes back in
    // backquotes.
    static const QSet<QString> k = {
        QStringLiteral("ANALYSE"), QStringLiteral("ANALYZE"), QStringLiteral("ANY"), QStringLiteral("ARRAY"),
        QStringLiteral("ASYMMETRIC"), QStringLiteral("AUTHORIZATION"), QStringLiteral("BINARY"), QStringLiteral("BOTH"),
        QStringLiteral("CAST"), QStringLiteral("COLLATE"), QStringLiteral("COLLATION"), QStringLiteral("CONCURRENTLY"),
        QStringLiteral("CONSTRAINT"), QStringLiteral("CURRENT_CATALOG"), QStringLiteral("CURRENT_DATE"),
        QStringLiteral("CURRENT_ROLE"), QStringLiteral("CURRENT_SCHEMA"), QStringLiteral("CURRENT_TIME"),
        QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral("CURRENT_USER"), QStringLiteral("DEFERRABLE"),
        QStringLiteral("DO"), QStringLiteral("FREEZE"), QStringLiteral("GRANT"), QStringLiteral("INITIALLY"),
        QStringLiteral("ISNULL"), QStringLiteral("LATERAL"), QStringLiteral("LEADING"), QStringLiteral("LOCALTIME"),
        QStringLiteral("LOCALTIMESTAMP"), QStringLiteral("NOTNULL"), QStringLiteral("ONLY"), QStringLiteral("OVERLAPS"),
        QStringLiteral("PLACING"), QStringLiteral("RETURNING"), QStringLiteral("SESSION_USER"), QStringLiteral("SIMILAR"),
        QStringLiteral("SOME"), QStringLiteral("SYMMETRIC"), QStringLiteral("SYSTEM_USER"), QStringLiteral("TABLESAMPLE"),
        QStringLiteral("TO"), QStringLiteral("TRAILING"), QStringLiteral("UNIQUE"), QStringLiteral("VARIADIC"),
        QStringLiteral("VERBOSE"),
    };
    return Keywords().contains(Upper) || k.contains(Upper);
}

// Words that end a clause's text at depth 0.
const QSet<QString> &ClauseWords()
{
    // Clauses the builder does not support are listed too. They end the expression before them, so
    // that ParseSelect finds them left over and names them in its error: in "WHERE a = 1 LIMIT 5"
    // the condition ends before LIMIT, and LIMIT is what gets reported. Inside parentheses the
    // words do not count, so EXTRACT(YEAR FROM d) is read through.
    static const QSet<QString> k = {
        QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("GROUP"), QStringLiteral("HAVING"),
        QStringLiteral("ORDER"), QStringLiteral("JOIN"), QStringLiteral("INNER"), QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"), QStringLiteral("FULL"), QStringLiteral("CROSS"), QStringLiteral("NATURAL"),
        QStringLiteral("UNION"), QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("LIMIT"),
        QStringLiteral("OFFSET"), QStringLiteral("FETCH"), QStringLiteral("FOR"), QStringLiteral("INTO"),
        QStringLiteral("WINDOW"),
    };
    return k;
}

// These are not in Keywords(), so a column may still be called count or max. ParseColumn treats
// one as an aggregate when a "(" follows it and a plain reference fills the parentheses.
const QSet<QString> &Aggregates()
{
    static const QSet<QString> k = {QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("AVG"),
                                    QStringLiteral("MIN"), QStringLiteral("MAX")};
    return k;
}

// Serves both directions: WriteIdent quotes names with it, and Tokenize uses it to decide which
// quote characters the dialect accepts around a name.
QChar OpenQuote(TqbType D)
{
    switch (D) {
    case qbMySQL: return QLatin1Char('`');
    case qbMSSQL: case qbAccess: return QLatin1Char('[');
    default: return QLatin1Char('"');
    }
}

// Must stay in step with OpenQuote; the two differ for the bracket dialects, where "[" is closed
// by "]".
QChar CloseQuote(TqbType D)
{
    switch (D) {
    case qbMySQL: return QLatin1Char('`');
    case qbMSSQL: case qbAccess: return QLatin1Char(']');
    default: return QLatin1Char('"');
    }
}

// Stricter than IsWordName: ASCII letters, digits and "_", with no "$". ProjectName puts whatever
// fails this test in quotes, the empty name included.
bool IsPlainName(const QString &S)
{
    if (S.isEmpty() || S.at(0).isDigit())
        return false;
    for (const QChar c : S)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 127)
            return false;
    return true;
}

// A name the parser reads as one word: letters of any script, digits, "_" and
// "$", not starting with a digit. A name typed that way is written that way, so
// the server folds its letter case as it did for the text typed.
bool IsWordName(const QString &S)
{
    // These are the characters Tokenize collects into a word, apart from a leading "@" or "$", so
    // a name written bare on the strength of this test is read back as a single token.
    if (S.isEmpty() || !(S.at(0).isLetter() || S.at(0) == QLatin1Char('_')))
        return false;
    return std::all_of(S.cbegin(), S.cend(),
                       [](QChar C) { return C.isLetterOrNumber() || C == QLatin1Char('_') || C == QLatin1Char('$'); });
}

// Parses one statement once: the cursor, the token list and the group count are not reset between
// runs. The parsing methods share the cursor FPos, and one that returns false has already filled
// the error through Fail, so its caller simply returns false as well. Nothing is undone on
// failure, which is why Parse gives it a scratch TSelect.
class TParser {
public:
    TParser(const QString &Sql, TqbType Dialect, TParserError &Error) : FSql(Sql), FDialect(Dialect), FError(Error) {}

    bool Run(TSelect &Out)
    {
        // The whole text is cut into tokens before any grammar is looked at, so a comment or an
        // unterminated string near the end is reported ahead of a grammar error near the start.
        if (!Tokenize())
            return false;
        return ParseSelect(Out);
    }

private:
    // ---- tokens ----
    bool Fail(const QString &Message, int Pos, const QString &Token)
    {
        FError.ErrMsg = Message;
        FError.Token = Token;
        FError.SelStart = Pos;
        int line = 1, col = 1;
        for (int i = 0; i < Pos && i < FSql.size(); ++i) {
            if (FSql.at(i) == QLatin1Char('\n')) {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        FError.LineNo = line;
        FError.LinePos = col;
        // Returning false lets callers write "return Fail(...)" in one step.
        return false;
    }
    // Reports the token under the cursor. At the end of the text Token is empty, as there is
    // nothing to mark.
    bool Fail(const QString &Message) { return Fail(Message, Cur().Pos, Cur().Kind == tkEnd ? QString() : Cur().Text); }

    // The end (the closing quote) of the string whose opening quote is at From;
    // -1 when it has none. A doubled quote stands for one; in MySQL's strings (as
    // MariaDB gives a view back) and PostgreSQL's E'...' a backslash escapes the
    // character after it.
    int StringEnd(int From, bool Backslash) const
    {
        const int n = int(FSql.size());
        // The quote is taken from the text, so the same scan serves '...' and MySQL's "...". For
        // 'it''s' from 0 it skips the pair at 3 and 4 and returns 6.
        const QChar quote = FSql.at(From);
        for (int j = From + 1; j < n; ++j) {
            // The escaped character is skipped unseen, so \' does not end the string. A backslash
            // as the very last character runs past the end and gives -1, an unterminated string.
            if (Backslash && FSql.at(j) == QLatin1Char('\\')) {
                ++j;
                continue;
            }
            if (FSql.at(j) == quote) {
                if (j + 1 < n && FSql.at(j + 1) == quote) {
                    ++j;
                    continue;
                }
                return j;
            }
        }
        return -1;
    }

    // Whether a word written right before a string's quote is the literal's
    // prefix: X'0F' and B'01' (hexadecimal and bits), N'...' (national), MySQL's
    // character-set introducers (_utf8mb4'...') and PostgreSQL's E'...'.
    bool IsLiteralPrefix(const QString &Upper) const
    {
        // Upper is in capitals, so x'0f' counts as well. The size test keeps a lone "_" from
        // passing for a character-set introducer.
        return Upper == QLatin1String("X") || Upper == QLatin1String("B") || Upper == QLatin1String("N")
               || (FDialect == qbMySQL && Upper.size() > 1 && Upper.startsWith(QLatin1Char('_')))
               || (FDialect == qbPostgreSQL && Upper == QLatin1String("E"));
    }

    // Fills FTokens and closes it with one tkEnd token, which the rest of the parser relies on as
    // its stop. The order of the tests matters: comments come before the symbols "-" and "/",
    // words before strings so that a prefix is seen with its literal, numbers before symbols so
    // that .5 is a number, and PostgreSQL's brackets before quoted names. Strings and quoted names
    // are consumed whole, so a "--" inside one is not taken for a comment.
    bool Tokenize()
    {
        const int n = int(FSql.size());
        int i = 0;
        const QChar open = OpenQuote(FDialect);
        while (i < n) {
            const QChar c = FSql.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            TToken t;
            t.Pos = i;
            if ((c == QLatin1Char('-') && i + 1 < n && FSql.at(i + 1) == QLatin1Char('-'))
                || (c == QLatin1Char('/') && i + 1 < n && FSql.at(i + 1) == QLatin1Char('*'))
                || (c == QLatin1Char('#') && FDialect == qbMySQL))
                return Fail(QStringLiteral("Comments are not shown by the builder."), i, FSql.mid(i, 2));
            // PostgreSQL has no names starting with "@": there it begins an operator (@>).
            if (c.isLetter() || c == QLatin1Char('_') || (c == QLatin1Char('@') && FDialect != qbPostgreSQL)
                || c == QLatin1Char('$')) {
                int j = i + 1;
                while (j < n && (FSql.at(j).isLetterOrNumber() || FSql.at(j) == QLatin1Char('_') || FSql.at(j) == QLatin1Char('$')))
                    ++j;
                t.Kind = tkWord;
                t.Text = FSql.mid(i, j - i);
                t.Upper = t.Text.toUpper();
                // The quote must touch the word: N'a' becomes one string token, while N 'a' stays
                // a word followed by a string.
                if (j < n && FSql.at(j) == QLatin1Char('\'') && IsLiteralPrefix(t.Upper)) {
                    // One literal with its prefix: written again without a blank inside.
                    const int end = StringEnd(j, FDialect == qbMySQL || t.Upper == QLatin1String("E"));
                    if (end < 0)
                        return Fail(QStringLiteral("Unterminated string."), i, FSql.mid(i, 10));
                    t.Kind = tkString;
                    t.Text = FSql.mid(i, end + 1 - i);
                    // From here the token is a string, and Upper is for words.
                    t.Upper.clear();
                    j = end + 1;
                }
                i = j;
            } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && FSql.at(i + 1).isDigit())) {
                // The sign of an exponent (1e-3, 2.5E+8) belongs to its number; in a
                // hexadecimal number (0x1E+2) an E is a digit and the sign adds.
                const bool hex = c == QLatin1Char('0') && i + 1 < n && (FSql.at(i + 1) == QLatin1Char('x') || FSql.at(i + 1) == QLatin1Char('X'));
                int j = i + 1;
                // Letters are taken along with the digits, so 0xFF and 1e5 stay one token.
                while (j < n && (FSql.at(j).isLetterOrNumber() || FSql.at(j) == QLatin1Char('.'))) {
                    // In "1e-3" the "e" is at 1, a sign and a digit follow, and the two steps here
                    // plus the one below take the index to 4, past the whole number. Without a
                    // digit after the sign, the sign is left to be an operator.
                    if (!hex && (FSql.at(j) == QLatin1Char('e') || FSql.at(j) == QLatin1Char('E')) && j + 2 < n
                        && (FSql.at(j + 1) == QLatin1Char('-') || FSql.at(j + 1) == QLatin1Char('+')) && FSql.at(j + 2).isDigit())
                        j += 2;
                    ++j;
                }
                t.Kind = tkNumber;
                t.Text = FSql.mid(i, j - i);
                i = j;
            } else if (c == QLatin1Char('\'') || (c == QLatin1Char('"') && FDialect == qbMySQL)) {
                // MySQL's double quotes hold a string, as its default mode reads them;
                // kept as written, the text stays right in the ANSI mode too.
                const int j = StringEnd(i, FDialect == qbMySQL);
                if (j < 0)
                    return Fail(QStringLiteral("Unterminated string."), i, FSql.mid(i, 10));
                t.Kind = tkString;
                t.Text = FSql.mid(i, j + 1 - i);
                i = j + 1;
            } else if (FDialect == qbPostgreSQL && (c == QLatin1Char('[') || c == QLatin1Char(']'))) {
                // PostgreSQL's brackets hold array elements and subscripts, never names.
                t.Kind = tkSymbol;
                t.Text = QString(c);
                ++i;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
                // Backquotes and double quotes close with themselves; a bracket closes with its
                // counterpart.
                const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
                // Only the dialect's own quotes (and the standard double quote) name
                // things; SQLite takes all three kinds, as its sample databases use them.
                if (c != open && c != QLatin1Char('"') && FDialect != qbSQLite)
                    return Fail(QStringLiteral("Unexpected quote character."), i, QString(c));
                // The name is gathered character by character because its text is kept unescaped:
                // [a]]b] gives a]b. Whoever writes it must quote it again, as TokenText does.
                QString text;
                int j = i + 1;
                for (;;) {
                    if (j >= n)
                        return Fail(QStringLiteral("Unterminated quoted name."), i, FSql.mid(i, 10));
                    if (FSql.at(j) == close) {
                        if (j + 1 < n && FSql.at(j + 1) == close) {
                            text += close;
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    text += FSql.at(j);
                    ++j;
                }
                t.Kind = tkQuoted;
                t.Text = text;
                i = j + 1;
            } else if (FDialect == qbPostgreSQL && IsPostgreSqlOperatorChar(c)) {
                t.Kind = tkSymbol;
                t.Text = PostgreSqlOperator(FSql, i);
                // Moves on by the length of the operator actually taken, so what
                // PostgreSqlOperator cut off, such as the sign in "=-1", is read as the next
                // token.
                i += int(t.Text.size());
            } else {
                // The JSON operators of MySQL and SQLite (->, ->>) and MySQL's <=> are one token each,
                // as are SQLite's equality == and the bit shifts << and >> of SQLite and MySQL:
                // written apart ("= =", "< <") they would no longer run.
                static const QStringList three = {QStringLiteral("->>"), QStringLiteral("<=>")};
                // "::" is the entry PostgreSQL reaches too, since ":" is not one of its operator
                // characters here.
                static const QStringList two = {QStringLiteral("->"), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<="),
                                                QStringLiteral(">="), QStringLiteral("||"), QStringLiteral("::"),
                                                QStringLiteral("!~"), QStringLiteral("~*"), QStringLiteral("~~"),
                                                QStringLiteral("=="), QStringLiteral("<<"), QStringLiteral(">>")};
                t.Kind = tkSymbol;
                const QString pair = FSql.mid(i, 2);
                // The longest symbol is tried first; otherwise "->>" would be split into "->" and
                // ">". Near the end of the text mid() returns fewer characters, which match no
                // longer entry, so no bounds test is needed.
                if (const QString triple = FSql.mid(i, 3); three.contains(triple)) {
                    t.Text = triple;
                    i += 3;
                } else if (two.contains(pair)) {
                    t.Text = pair;
                    i += 2;
                } else if (QStringLiteral(",.()*+-/%=<>~!&|^?:;").contains(c)) {
                    t.Text = QString(c);
                    ++i;
                } else {
                    return Fail(QStringLiteral("Unexpected character."), i, QString(c));
                }
            }
            FTokens.append(t);
        }
        // Trailing ";" are not part of the statement.
        while (!FTokens.isEmpty() && FTokens.last().Kind == tkSymbol && FTokens.last().Text == QLatin1String(";"))
            FTokens.removeLast();
        // Added after the trailing ";" are gone. A ";" further in stays a token and makes
        // SkipExpression refuse the text as more than one statement. An empty text leaves this
        // token alone, and ParseSelect then reports that SELECT was expected.
        TToken end;
        end.Pos = int(FSql.size());
        FTokens.append(end);
        return true;
    }

    // Valid at all times after Tokenize: the cursor steps forward only over a token that was
    // tested and is not tkEnd, so it stops at that token at the latest.
    const TToken &Cur() const { return FTokens.at(FPos); }
    // Looking past the end gives the tkEnd token again, so callers need no bounds test.
    const TToken &Peek(int Ahead = 1) const { return FTokens.at(qMin(FPos + Ahead, int(FTokens.size()) - 1)); }
    // A quoted "from" is tkQuoted, so it does not match a keyword here and remains a name.
    bool IsWord(const TToken &T, const char *Upper) const { return T.Kind == tkWord && T.Upper == QLatin1String(Upper); }
    bool IsSym(const TToken &T, const char *Text) const { return T.Kind == tkSymbol && T.Text == QLatin1String(Text); }
    // For optional words: moves past the word when it is there, and otherwise leaves both the
    // cursor and the error alone.
    bool Accept(const char *Upper)
    {
        if (!IsWord(Cur(), Upper))
            return false;
        ++FPos;
        return true;
    }
    // For required words: as Accept, but a missing word is an error at the current token.
    bool Expect(const char *Upper)
    {
        if (Accept(Upper))
            return true;
        return Fail(QStringLiteral("%1 expected.").arg(QLatin1String(Upper)));
    }
    // Quotes turn a keyword into a name: "order" in quotes may name a table, bare order may not.
    bool IsName(const TToken &T) const
    {
        return T.Kind == tkQuoted || (T.Kind == tkWord && !Keywords().contains(T.Upper));
    }
    // Whether the name was quoted is kept with it, since WriteIdent folds the case of bare names
    // for Oracle and PostgreSQL but not that of quoted ones.
    static TIdent Ident(const TToken &T) { return {T.Text, T.Kind == tkQuoted}; }

    // ---- text of expressions ----
    QString TokenText(const TToken &T) const
    {
        // A quoted name is quoted again with the dialect's own marks, so SQLite's [a b] is written
        // with double quotes. A bare name inside an expression stays bare and in its typed case,
        // unlike a column reference, which goes through WriteIdent.
        switch (T.Kind) {
        case tkQuoted: return WriteIdent({T.Text, true}, FDialect);
        case tkWord: return Keywords().contains(T.Upper) || Aggregates().contains(T.Upper) ? T.Upper : T.Text;
        default: return T.Text;
        }
    }

    // Puts the tokens From up to, not including, To together with uniform blanks, so line breaks
    // and spacing between the source's tokens are lost: "a . x=1" becomes "a.x = 1" and "count( *
    // )>1" becomes "COUNT(*) > 1".
    QString Text(int From, int To) const
    {
        QString s;
        for (int i = From; i < To; ++i) {
            const TToken &t = FTokens.at(i);
            if (i > From) {
                const TToken &p = FTokens.at(i - 1);
                // A "(" hugs a name, as in a function call, but not a keyword, so "IN (1, 2)"
                // keeps its blank. A "[" hugs a name or a closing ")" or "]", which keeps array
                // subscripts such as a[1] together.
                const bool noSpace = (t.Kind == tkSymbol && (t.Text == QLatin1String(",") || t.Text == QLatin1String(")")
                                                             || t.Text == QLatin1String(".") || t.Text == QLatin1String("::")
                                                             || t.Text == QLatin1String("]")))
                                     || (p.Kind == tkSymbol && (p.Text == QLatin1String("(") || p.Text == QLatin1String(".")
                                                                || p.Text == QLatin1String("::") || p.Text == QLatin1String("[")))
                                     || (t.Kind == tkSymbol && t.Text == QLatin1String("(")
                                         && (p.Kind == tkQuoted || (p.Kind == tkWord && (!Keywords().contains(p.Upper)))))
                                     || (t.Kind == tkSymbol && t.Text == QLatin1String("[")
                                         && (p.Kind == tkQuoted || p.Kind == tkWord
                                             || (p.Kind == tkSymbol && (p.Text == QLatin1String(")") || p.Text == QLatin1String("]")))));
                // A sign right after an operator, "(", "," or a keyword belongs to its number.
                const TToken *pp = i - 2 >= From ? &FTokens.at(i - 2) : nullptr;
                // In "x = -1" the token before the "-" is "=", so the 1 is written against the
                // sign. In "a - 1" it is the name a, so the minus is a subtraction and keeps its
                // blank.
                const bool sign = p.Kind == tkSymbol && (p.Text == QLatin1String("-") || p.Text == QLatin1String("+"))
                                  && (!pp || (pp->Kind == tkSymbol && pp->Text != QLatin1String(")"))
                                      || (pp->Kind == tkWord && Keywords().contains(pp->Upper)));
                // Two tokens side by side never open a comment ("- -5" stays apart).
                const QString next = TokenText(t);
                const QString joint = s.right(1) + next.left(1);
                // The comment test has the last word over both spacing rules: a text with "--" in
                // it would be refused by Tokenize when read again, and the server would ignore
                // what follows.
                if ((!noSpace && !sign) || joint == QLatin1String("--") || joint == QLatin1String("/*"))
                    s += QLatin1Char(' ');
            }
            s += TokenText(t);
        }
        return s;
    }

    // "WITH [CASCADED | LOCAL] CHECK OPTION" starts at token I.
    bool IsCheckOption(int I) const
    {
        // Only looks ahead and leaves the cursor where it is. SkipExpression ends the expression
        // here, and ParseSelect's last check then refuses the statement at the word WITH.
        if (!IsWord(FTokens.at(I), "WITH"))
            return false;
        int next = I + 1;
        if (next < FTokens.size() && (IsWord(FTokens.at(next), "CASCADED") || IsWord(FTokens.at(next), "LOCAL")))
            ++next;
        return next + 1 < FTokens.size() && IsWord(FTokens.at(next), "CHECK") && IsWord(FTokens.at(next + 1), "OPTION");
    }

    // Moves to the end of an expression: a "," or a clause word at depth 0 (and
    // the words in Stop). False on unbalanced parentheses.
    bool SkipExpression(const QSet<QString> &Stop, bool StopAtComma)
    {
        // Parentheses and brackets share one depth. Commas and clause words end the expression at
        // depth 0, so the comma in f(a, b) does not split a column.
        int depth = 0;
        const int start = FPos;
        // Leaving the loop does not move the cursor, so it rests on the token that ended the
        // expression, and the caller looks at that token to decide what comes next.
        for (;; ++FPos) {
            const TToken &t = Cur();
            if (t.Kind == tkEnd)
                break;
            if (t.Kind == tkSymbol) {
                if (t.Text == QLatin1String("(") || t.Text == QLatin1String("["))
                    ++depth;
                else if (t.Text == QLatin1String("]")) {
                    if (depth == 0)
                        return Fail(QStringLiteral("Unbalanced bracket."));
                    --depth;
                } else if (t.Text == QLatin1String(")")) {
                    // At depth 0 it closes a join group, when one is open.
                    if (depth == 0 && FGroups > 0)
                        break;
                    if (depth == 0)
                        return Fail(QStringLiteral("Unbalanced parenthesis."));
                    --depth;
                } else if (t.Text == QLatin1String(";"))
                    return Fail(QStringLiteral("Only one statement can be shown."));
                else if (depth == 0 && StopAtComma && t.Text == QLatin1String(","))
                    break;
                continue;
            }
            if (t.Kind == tkWord && depth == 0 && (ClauseWords().contains(t.Upper) || Stop.contains(t.Upper)))
                break;
            // A view's check option ends its statement (MariaDB gives it back with the view).
            if (depth == 0 && IsCheckOption(FPos))
                break;
            // Tested at every depth, so the SELECT in "EXISTS (SELECT ..." is refused as well.
            if (t.Kind == tkWord && t.Upper == QLatin1String("SELECT"))
                return Fail(QStringLiteral("Sub-queries are not shown by the builder."));
        }
        if (depth != 0)
            return Fail(QStringLiteral("Unbalanced parenthesis."));
        // Catches a clause with nothing in it, such as WHERE directly followed by GROUP BY.
        if (FPos == start)
            return Fail(QStringLiteral("Expression expected."));
        return true;
    }

    // ---- clauses ----
    bool ParseColumn(TColumn &Col)
    {
        // Works from the outside in: the whole column is skipped first, its alias is taken off the
        // end, and the rest is tried as a reference, then as an aggregate of a reference. What
        // fits neither is kept as text.
        const int start = FPos;
        if (!SkipExpression({QStringLiteral("FROM")}, true))
            return false;
        int end = FPos;
        // Alias: "AS name", or a name right after the expression.
        if (end - start >= 2 && IsName(FTokens.at(end - 1))) {
            const TToken &before = FTokens.at(end - 2);
            if (IsWord(before, "AS")) {
                Col.Alias = Ident(FTokens.at(end - 1));
                end -= 2;
            } else if (!(before.Kind == tkSymbol && before.Text != QLatin1String(")"))
                       && !(before.Kind == tkWord && Keywords().contains(before.Upper))) {
                // A bare last name is an alias only when the token before it can end a value.
                // "price p" and "(a + b) s" have one; in "a + b" the token before b is an
                // operator, and in "t.b" it is the dot, so there the name belongs to the
                // expression.
                Col.Alias = Ident(FTokens.at(end - 1));
                end -= 1;
            }
        }
        // Reached by a column that is nothing but an alias, as in SELECT AS x FROM t.
        if (end == start)
            return Fail(QStringLiteral("Column expected."), FTokens.at(start).Pos, FTokens.at(start).Text);
        // A reference: *, name, table.name, table.*
        const auto ref = [&](int From, int To, TColumn &C) {
            // Reads the tokens From up to To and fills C only when they are a reference. A name of
            // three parts such as s.t.c is five tokens, matches neither form and ends up as an
            // expression.
            const int count = To - From;
            const TToken &a = FTokens.at(From);
            if (count == 1 && (IsName(a) || IsSym(a, "*"))) {
                // A bare star is stored as an unquoted "*", which lets WriteRef tell it from a
                // column whose quoted name is "*".
                C.Field = IsSym(a, "*") ? TIdent{QStringLiteral("*"), false} : Ident(a);
                return true;
            }
            if (count == 3 && IsName(a) && IsSym(FTokens.at(From + 1), ".")
                && (IsName(FTokens.at(From + 2)) || IsSym(FTokens.at(From + 2), "*"))) {
                C.Table = Ident(a);
                const TToken &f = FTokens.at(From + 2);
                C.Field = IsSym(f, "*") ? TIdent{QStringLiteral("*"), false} : Ident(f);
                return true;
            }
            return false;
        };
        if (ref(start, end, Col))
            return true;
        const TToken &first = FTokens.at(start);
        // Four tokens is the shortest form, as in SUM ( x ). Checking the first and last parts is
        // not enough by itself: "SUM(a) + SUM(b)" passes this test too, but what lies between its
        // outer parentheses is no reference, so it becomes an expression.
        if (first.Kind == tkWord && Aggregates().contains(first.Upper) && end - start >= 4 && IsSym(FTokens.at(start + 1), "(")
            && IsSym(FTokens.at(end - 1), ")")) {
            int from = start + 2;
            // Filled apart from Col, so that a failed attempt, such as COUNT(DISTINCT a + b),
            // leaves no DISTINCT mark on a column that is then kept as an expression.
            TColumn inner;
            if (IsWord(FTokens.at(from), "DISTINCT")) {
                inner.AggregateDistinct = true;
                ++from;
            }
            if (ref(from, end - 1, inner)) {
                Col.Table = inner.Table;
                Col.Field = inner.Field;
                Col.Aggregate = first.Upper;
                Col.AggregateDistinct = inner.AggregateDistinct;
                return true;
            }
        }
        Col.Expression = Text(start, end);
        return true;
    }

    bool ParseTableRef(TTableRef &T)
    {
        if (IsSym(Cur(), "(")) {
            // Both ways out of this block are errors; looking past the parentheses just picks the
            // message that fits. FROM (SELECT ... arrives here too, because ParseSelect does not
            // open a join group before a SELECT.
            int next = FPos;
            while (IsSym(FTokens.at(next), "(") && next + 1 < FTokens.size())
                ++next;
            if (IsWord(FTokens.at(next), "SELECT"))
                return Fail(QStringLiteral("Sub-queries are not shown by the builder."));
            return Fail(QStringLiteral("Joins in parentheses after JOIN are not shown by the builder."));
        }
        // PostgreSQL's ONLY (no inherited rows) would be read as a table named so.
        if ((FDialect == qbPostgreSQL || FDialect == qbSQL) && IsWord(Cur(), "ONLY") && (IsName(Peek()) || IsSym(Peek(), "(")))
            return Fail(QStringLiteral("ONLY is not shown by the builder."));
        if (!IsName(Cur()))
            return Fail(QStringLiteral("Table name expected."));
        T.Name = Ident(Cur());
        ++FPos;
        if (IsSym(Cur(), ".")) {
            ++FPos;
            if (!IsName(Cur()))
                return Fail(QStringLiteral("Table name expected."));
            // The first name was taken for the table; the dot shows that it was the schema. For
            // dbo.t, Name is first dbo, then moves to Schema and t takes its place.
            T.Schema = T.Name;
            T.Name = Ident(Cur());
            ++FPos;
            if (IsSym(Cur(), "."))
                return Fail(QStringLiteral("Names of more than two parts are not shown by the builder."));
        }
        if (Accept("AS")) {
            if (!IsName(Cur()))
                return Fail(QStringLiteral("Alias expected."));
            T.Alias = Ident(Cur());
            ++FPos;
        } else if (IsName(Cur())) {
            // A name right after the table is its alias. In "t LEFT JOIN u" this does not take
            // LEFT, because join words are keywords and IsName refuses them.
            T.Alias = Ident(Cur());
            ++FPos;
        }
        if (IsSym(Cur(), ","))
            return Fail(QStringLiteral("Tables separated by commas are not shown by the builder: use JOIN."));
        return true;
    }

    // Commas do not end a condition. It ends at a clause word, at a check option, at a word in
    // Stop or at the end of the text, and Out gets its rebuilt text.
    bool ParseCondition(QString &Out, const QSet<QString> &Stop = {})
    {
        const int start = FPos;
        if (!SkipExpression(Stop, false))
            return false;
        Out = Text(start, FPos);
        return true;
    }

    // A join's condition without the parentheses that enclose the whole of it
    // ("ON ((a.x = b.y))" as MariaDB and PostgreSQL give back their views).
    bool ParseJoinCondition(QString &Out)
    {
        int start = FPos;
        if (!SkipExpression({}, false))
            return false;
        int end = FPos;
        // Each turn takes off one enclosing pair, and only when the first "(" is closed by the
        // last token. "(a.x = b.y) AND (a.z = b.z)" also begins and ends with parentheses, but its
        // first one closes early, so the text is left whole.
        while (end - start >= 2 && IsSym(FTokens.at(start), "(") && IsSym(FTokens.at(end - 1), ")")) {
            int depth = 0;
            int close = -1;
            for (int i = start; i < end && close < 0; ++i) {
                if (IsSym(FTokens.at(i), "("))
                    ++depth;
                else if (IsSym(FTokens.at(i), ")") && --depth == 0)
                    close = i;
            }
            if (close != end - 1)
                break;
            ++start;
            --end;
        }
        // Reached by "ON ()", where nothing is left once the pair is taken off.
        if (end == start)
            return Fail(QStringLiteral("Expression expected."), FTokens.at(start).Pos, FTokens.at(start).Text);
        Out = Text(start, end);
        return true;
    }

    // The ")" of the join groups that end here.
    void CloseJoinGroups()
    {
        // Dropping the parentheses loses nothing: the groups are all opened before the first
        // table, so they join from left to right, which is the order of the plain list in S.Joins.
        while (FGroups > 0 && IsSym(Cur(), ")")) {
            ++FPos;
            --FGroups;
        }
    }

    // Takes the clauses in their fixed order, each at most once. A clause that is out of place,
    // repeated or unsupported is not consumed, so it is still under the cursor at the last check
    // and is refused there.
    bool ParseSelect(TSelect &S)
    {
        if (!IsWord(Cur(), "SELECT"))
            return Fail(QStringLiteral("SELECT expected."));
        ++FPos;
        if (Accept("DISTINCT")) {
            // PostgreSQL's DISTINCT ON (...) is no column of the list.
            if (IsWord(Cur(), "ON"))
                return Fail(QStringLiteral("DISTINCT ON is not shown by the builder."));
            S.Distinct = true;
        } else {
            // ALL is the default, so it is read and not kept; Write does not give it back.
            Accept("ALL");
        }
        if (IsWord(Cur(), "TOP"))
            return Fail(QStringLiteral("TOP is not shown by the builder."));
        // MySQL's modifiers of a SELECT would be read as a column aliased by the
        // column after them.
        if (FDialect == qbMySQL || FDialect == qbSQL) {
            static const QStringList Modifiers{
                QStringLiteral("DISTINCTROW"),       QStringLiteral("HIGH_PRIORITY"),    QStringLiteral("STRAIGHT_JOIN"),
                QStringLiteral("SQL_SMALL_RESULT"),  QStringLiteral("SQL_BIG_RESULT"),   QStringLiteral("SQL_BUFFER_RESULT"),
                QStringLiteral("SQL_CACHE"),         QStringLiteral("SQL_NO_CACHE"),     QStringLiteral("SQL_CALC_FOUND_ROWS")};
            // The test is for words, so a column whose quoted name equals a modifier is still
            // accepted.
            if (Cur().Kind == tkWord && Modifiers.contains(Cur().Upper))
                return Fail(QStringLiteral("%1 is not shown by the builder.").arg(Cur().Upper));
        }
        for (;;) {
            TColumn c;
            if (!ParseColumn(c))
                return false;
            S.Columns.append(c);
            if (IsSym(Cur(), ",")) {
                ++FPos;
                continue;
            }
            break;
        }
        // A SELECT without FROM is refused here, as is a clause that stands before FROM, such as
        // INTO.
        if (!Expect("FROM"))
            return false;
        // Joins in parentheses, a pair to each join, as MariaDB and PostgreSQL
        // write a view's: FROM ((a JOIN b ON ...) JOIN c ON ...).
        while (IsSym(Cur(), "(") && !IsWord(Peek(), "SELECT")) {
            ++FPos;
            // While this count is above 0, SkipExpression lets a ")" at depth 0 end a join's
            // condition instead of reporting it as unbalanced.
            ++FGroups;
        }
        if (!ParseTableRef(S.From))
            return false;
        // Joins.
        for (;;) {
            // Runs after the first table and again after each join's condition, the places where a
            // group can end.
            CloseJoinGroups();
            TJoin j;
            if (Accept("INNER")) {
                j.Kind = TJoin::Inner;
            } else if (Accept("LEFT")) {
                j.Kind = TJoin::Left;
                Accept("OUTER");
            } else if (Accept("RIGHT")) {
                j.Kind = TJoin::Right;
                Accept("OUTER");
            } else if (IsWord(Cur(), "JOIN")) {
                // JOIN is looked at but not consumed, so that the Expect below takes it for all
                // the kinds alike.
                j.Kind = TJoin::Inner;
            } else {
                // FULL, CROSS and NATURAL joins also leave the loop here and are refused by the
                // checks that follow.
                break;
            }
            if (!Expect("JOIN") || !ParseTableRef(j.Table))
                return false;
            // The diagram links two tables by a condition of their columns.
            if (IsWord(Cur(), "USING"))
                return Fail(QStringLiteral("JOIN ... USING is not shown by the builder: use JOIN ... ON."));
            if (!Expect("ON") || !ParseJoinCondition(j.On))
                return false;
            S.Joins.append(j);
        }
        // Past this point no group is open, so a stray ")" in WHERE or a later clause is an error
        // again.
        if (FGroups > 0)
            return Fail(QStringLiteral("Unbalanced parenthesis."));
        if (Accept("WHERE") && !ParseCondition(S.Where))
            return false;
        if (Accept("GROUP")) {
            if (!Expect("BY"))
                return false;
            for (;;) {
                const int start = FPos;
                if (!SkipExpression({}, true))
                    return false;
                // Each grouping term is kept as text of its own; Write joins them with commas
                // again.
                S.GroupBy << Text(start, FPos);
                if (!IsSym(Cur(), ","))
                    break;
                ++FPos;
            }
        }
        if (Accept("HAVING") && !ParseCondition(S.Having))
            return false;
        if (Accept("ORDER")) {
            if (!Expect("BY"))
                return false;
            for (;;) {
                const int start = FPos;
                // The direction words end the expression, so they go into Descending and not into
                // its text. What follows them, as in "a DESC NULLS LAST", is not read and is
                // refused by the last check.
                if (!SkipExpression({QStringLiteral("ASC"), QStringLiteral("DESC")}, true))
                    return false;
                TOrder o;
                o.Expression = Text(start, FPos);
                if (Accept("DESC"))
                    o.Descending = true;
                else
                    Accept("ASC");
                S.OrderBy << o;
                if (!IsSym(Cur(), ","))
                    break;
                ++FPos;
            }
        }
        // LIMIT, UNION, a view's check option and whatever else was not read end up here. Without
        // this check they would silently vanish from the statement when it is written again.
        if (Cur().Kind != tkEnd)
            return Fail(QStringLiteral("\"%1\" is not shown by the builder.").arg(Cur().Text));
        return true;
    }

    // The text and the error are held by reference, so both must outlive the parser; Parse keeps
    // it as a local for that one call.
    const QString &FSql;
    TqbType FDialect;
    TParserError &FError;
    QList<TToken> FTokens;
    // Index in FTokens of the token to be read next, shared by all the parsing methods.
    int FPos = 0;
    int FGroups = 0;   // join groups opened after FROM and not yet closed
};

// The alias follows without AS, since Oracle does not accept AS before a table's alias.
QString WriteTable(const TTableRef &T, TqbType D)
{
    QString s;
    if (!T.Schema.isEmpty())
        s = WriteIdent(T.Schema, D) + QLatin1Char('.');
    s += WriteIdent(T.Name, D);
    if (!T.Alias.isEmpty())
        s += QLatin1Char(' ') + WriteIdent(T.Alias, D);
    return s;
}

} // namespace

// An expression is returned exactly as it was parsed, whatever D is, so its quotes stay those of
// the dialect it was read with. The parts of a plain reference are written for D.
QString WriteRef(const TColumn &C, TqbType D)
{
    if (C.IsExpression())
        return C.Expression;
    QString s;
    if (!C.Table.isEmpty())
        s = WriteIdent(C.Table, D) + QLatin1Char('.');
    s += C.Field.Text == QLatin1String("*") && !C.Field.Quoted ? QStringLiteral("*") : WriteIdent(C.Field, D);
    return s;
}

// Wraps the reference in its aggregate, as in COUNT(DISTINCT t.x). The alias is not included;
// Write adds it.
QString WriteValue(const TColumn &C, TqbType D)
{
    if (C.IsExpression() || C.Aggregate.isEmpty())
        return WriteRef(C, D);
    return C.Aggregate + QLatin1Char('(') + (C.AggregateDistinct ? QStringLiteral("DISTINCT ") : QString()) + WriteRef(C, D) + QLatin1Char(')');
}

// For ODBC the engine is judged from the driver's opening quote. Where it is not recognised, qbSQL
// stands for an unknown engine, which is why ParseSelect and ParseTableRef apply the refusals
// meant for MySQL's modifiers and PostgreSQL's ONLY to qbSQL too.
TqbType DialectOf(TdbType Type, const QString &QuoteStart)
{
    switch (Type) {
    case dbAccess: return qbAccess;
    case dbMSSQL: return qbMSSQL;
    case dbMySQL: return qbMySQL;
    case dbOracle: return qbOracle;
    case dbPostgreSQL: return qbPostgreSQL;
    case dbSQLite: return qbSQLite;
    case dbODBC:
        switch (OdbcEngineOf(QuoteStart)) {
        case dbMySQL: return qbMySQL;
        case dbMSSQL: return qbMSSQL;
        default: return qbSQL;
        }
    default: return qbSQL;
    }
}

QString WriteIdent(const TIdent &Name, TqbType Dialect)
{
    // Oracle and PostgreSQL: every name in quotes. A name read bare goes into
    // them in the letter case the server folds a bare name to (Oracle upper,
    // PostgreSQL lower, ASCII letters only), so it names what it named bare. On
    // Oracle a bare name with cased letters beyond ASCII stays bare: how those
    // fold depends on the server.
    if (Dialect == qbOracle || Dialect == qbPostgreSQL) {
        QString text = Name.Text;
        bool fold = !Name.Quoted;
        if (fold && Dialect == qbOracle)
            for (const QChar c : text)
                if (c.unicode() > 127 && (c.isUpper() || c.isLower()))
                    fold = false;
        if (Name.Quoted || fold) {
            // A bare emp_Id becomes "EMP_ID" on Oracle and "emp_id" on PostgreSQL. On PostgreSQL a
            // bare ÉTAT becomes "État", since the letter beyond ASCII is left as it is.
            if (fold)
                for (QChar &c : text)
                    if (c.unicode() < 128)
                        c = Dialect == qbOracle ? c.toUpper() : c.toLower();
            return QuotedName(text, QStringLiteral("\""), QStringLiteral("\""));
        }
    }
    // A name typed bare stays bare if it is one word and not reserved. Quoted names, and bare ones
    // that would not read back as a name, go on to be quoted. Oracle's bare names with cased
    // letters beyond ASCII come through here as well.
    if (!Name.Quoted && IsWordName(Name.Text) && !IsReservedName(Name.Text.toUpper()))
        return Name.Text;
    return QuotedName(Name.Text, QString(OpenQuote(Dialect)), QString(CloseQuote(Dialect)));
}

// Makes a parsed-style name out of one the database reports. There is no typed text to tell
// whether it was quoted, so that is decided here, and WriteIdent later follows the Quoted mark.
TIdent ProjectName(const QString &Name, TqbType Dialect)
{
    // Oracle and PostgreSQL: a name as the database spells it, always quoted.
    if (Dialect == qbOracle || Dialect == qbPostgreSQL)
        return {Name, true};
    bool quote = !IsPlainName(Name) || IsReservedName(Name.toUpper());
    // The engine behind a generic (ODBC) connection may fold plain names: a
    // name with capitals keeps them in quotes.
    if (Dialect == qbSQL && !quote)
        for (const QChar c : Name)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                quote = true;
    // On a generic connection "Orders" is therefore marked as quoted while "orders" is not.
    return {Name, quote};
}

QString NormalizeSql(const QString &Sql, TqbType Dialect)
{
    // Trimming comes first, so that blanks after the last ";" do not hide it: "SELECT 1;; "
    // becomes "SELECT 1".
    QString s = Sql.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    // A blank left before a removed ";" stays.
    return SqlOnOneLine(s, Dialect == qbMySQL);
}

bool Parse(const QString &Sql, TqbType Dialect, TSelect &Out, TParserError &Error)
{
    Error.Clear();
    // Parsed into a local and copied on success only, so after a failure Out still holds what the
    // caller had in it, and Error says why.
    TSelect s;
    TParser p(Sql, Dialect, Error);
    if (!p.Run(s))
        return false;
    Out = s;
    return true;
}

// The reverse of Parse: on SQLite "select a.x n, count(*) from t a" comes back as "SELECT a.x AS
// n, COUNT(*) FROM t a". Names are written for D, but conditions, grouping terms and sort
// expressions are added as stored, so S should hold text in the same dialect. An empty clause is
// left out together with its keyword.
QString Write(const TSelect &S, TqbType D)
{
    QString s = QStringLiteral("SELECT ");
    if (S.Distinct)
        s += QStringLiteral("DISTINCT ");
    QStringList cols;
    for (const TColumn &c : S.Columns) {
        QString t = WriteValue(c, D);
        if (!c.Alias.isEmpty())
            t += QStringLiteral(" AS ") + WriteIdent(c.Alias, D);
        cols << t;
    }
    s += cols.join(QStringLiteral(", "));
    s += QStringLiteral(" FROM ") + WriteTable(S.From, D);
    for (const TJoin &j : S.Joins) {
        // The kinds are spelled in full whatever was typed, so JOIN comes back as INNER JOIN and
        // LEFT JOIN as LEFT OUTER JOIN.
        s += j.Kind == TJoin::Left ? QStringLiteral(" LEFT OUTER JOIN ")
             : j.Kind == TJoin::Right ? QStringLiteral(" RIGHT OUTER JOIN ")
                                      : QStringLiteral(" INNER JOIN ");
        s += WriteTable(j.Table, D) + QStringLiteral(" ON ") + j.On;
    }
    if (!S.Where.isEmpty())
        s += QStringLiteral(" WHERE ") + S.Where;
    if (!S.GroupBy.isEmpty())
        s += QStringLiteral(" GROUP BY ") + S.GroupBy.join(QStringLiteral(", "));
    if (!S.Having.isEmpty())
        s += QStringLiteral(" HAVING ") + S.Having;
    if (!S.OrderBy.isEmpty()) {
        QStringList o;
        // Ascending is the default order, so a typed ASC is not written back.
        for (const TOrder &x : S.OrderBy)
            o << x.Expression + (x.Descending ? QStringLiteral(" DESC") : QString());
        s += QStringLiteral(" ORDER BY ") + o.join(QStringLiteral(", "));
    }
    return s;
}

} // namespace SelectSql
