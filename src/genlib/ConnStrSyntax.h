#pragma once
// Syntax of "key=value;key=value" connection strings (ODBC and OLE DB forms).
//
// Reading: keys are matched without regard to case and trimmed; a value runs to
// the next ";" unless it is quoted. A value that starts with "{" runs to the
// matching "}" ("}}" inside stands for one "}"); a value that starts with a
// double or single quote runs to the same quote ("" or '' inside stands for one).
// Writing: a value that could be mistaken for syntax (";", "=", quotes, braces,
// blanks at either end, a control character such as the NUL that ends the text
// for a driver) is quoted, so a password can never add or cut keys.
#include <QList>
#include <QString>

struct TConnStrPair {
    QString Key;
    QString Value;
};

// Splits a connection string into its pairs, in order. Pieces without "=" are skipped.
QList<TConnStrPair> ParseConnStr(const QString &ConnStr);

// The value of the first pair whose key equals Key (ignoring case); empty when none.
QString ConnStrValue(const QString &ConnStr, const QString &Key);
// True when the key occurs at all (its value may be empty).
bool ConnStrHasKey(const QString &ConnStr, const QString &Key);

// True when Value must be quoted to stand as one value.
bool ConnStrValueNeedsQuoting(const QString &Value);
// ODBC form: {value} with every "}" doubled; the value unchanged when no quoting is needed.
QString QuoteOdbcValue(const QString &Value);
// OLE DB form: "value" (or 'value') with the enclosing quote doubled inside.
QString QuoteOleDbValue(const QString &Value);

// One "Key=Value" piece in the ODBC or OLE DB form.
QString OdbcPair(const QString &Key, const QString &Value);
QString OleDbPair(const QString &Key, const QString &Value);

// The connection string with the values of the password keys ("PWD", "Password")
// removed, for storing where a password must not appear in the clear.
QString StripConnStrPasswords(const QString &ConnStr);

// How a character is named in a message: "U+000A" (the text around it is never shown).
QString CharacterCode(char32_t C);
// A character that no name of a connection's endpoint may hold: a control
// character, a format character (the bidirectional controls such as U+202E among
// them), a line or paragraph separator. Such a name reads differently on screen
// from what the server is sent.
bool IsHiddenCharacter(char32_t C);
// Why the What of a connection ("server name", "database name", "user name")
// may not be used: the first hidden character it holds, named by its code.
// Empty when it holds none.
QString RefusedNameText(const QString &What, const QString &Value);
