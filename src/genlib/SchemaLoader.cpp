#include "genlib/SchemaLoader.h"

bool LoadSchema(const TKXPConnection &, TSchema &, QString &Error)
{
    Error = QStringLiteral("Schema loading is not available.");
    return false;
}

bool LoadSchemaTables(const TKXPConnection &, const QStringList &, TSchema &, QString &Error)
{
    Error = QStringLiteral("Schema loading is not available.");
    return false;
}
