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
