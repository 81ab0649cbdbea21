#pragma once
// A statement handed over by a user or a project file is run only when it is one
// SELECT statement. The text is scanned outside strings, quoted names and
// comments; since the databases read backslashes, "#", "--", nested comments and
// dollar-quoted strings differently, it is scanned once for every reading and
// must pass every time.
#include <QString>

namespace SqlScan {

// Whether Sql is exactly one SELECT (or WITH ... SELECT) statement: it starts
// with SELECT or WITH (after blanks, comments and opening parentheses), its
// parentheses close in order, and nothing but blanks and ";" follows a ";".
// Body is the statement without blanks and ";" at its end; Error a sentence for
// the user when false.
bool SingleSelect(const QString &Sql, QString &Body, QString &Error);

// Whether Word (a keyword such as INTO) stands in Sql as a word of its own,
// outside strings, quoted names and comments, in any of the readings.
bool HasWord(const QString &Sql, const QString &Word);

} // namespace SqlScan
