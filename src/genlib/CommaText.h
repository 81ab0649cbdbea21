#pragma once
// Lists kept as one comma text, such as an object's key fields: an item holding a
// blank, a comma or a double quote is enclosed in double quotes, its own quotes
// doubled, so that the list read back gives each item whole.
#include <QString>
#include <QStringList>

namespace CommaText {

// The items of Text: split at commas (and at blanks, with BlankSeparates) outside
// double quotes; an empty item counts only when it was quoted.
QStringList SplitCommaText(const QString &Text, bool BlankSeparates = false);
// Items as comma text, each quoted when it needs it.
QString JoinCommaText(const QStringList &Items);

} // namespace CommaText
