#pragma once
// Statements a hostile project can carry for a SQLite file that holds a table
// "victim" and a full-text table "docs", and the program's refusals of them.
#include "genlib/SQLiteSafety.h"
#include <QString>

namespace HostileSQLite {

// Registers a full-text tokenizer at an address the statement chooses, then
// makes SQLite connect the full-text table through it.
inline QString TokenizerPointer()
{
    return QStringLiteral("SELECT fts3_tokenizer('simple', x'4141414141414141') AS a, "
                          "(SELECT count(*) FROM pragma_table_info('docs')) AS b");
}

// Three values of a gigabyte each, one row for each row of From.
inline QString GigabyteValues(const QString &From)
{
    return QStringLiteral("SELECT randomblob(999999999) AS a, randomblob(999999999) AS b, randomblob(999999999) AS c FROM ") + From;
}

// The refusal of a statement that calls Function (by its name).
inline QString FunctionRefused(const QString &Function)
{
    return QStringLiteral("Only a statement that reads can be used here: it asks for the function %1().").arg(Function);
}

} // namespace HostileSQLite
