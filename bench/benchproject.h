#pragma once
// What the benchmarks of large projects share: a project of wide tables written
// with the generator library alone, and saved beside its database.
#include "genlib/KXP.h"
#include "../tests/testschema.h"

// The name of table T of a large project: "table_00042".
inline QString BenchTableName(int T)
{
    return QStringLiteral("table_%1").arg(T, 5, 10, QLatin1Char('0'));
}

// A new project Name in Lib (its configuration in Folder), connected to Folder/bench.db
// made of Tables tables of Fields fields each; with ViewEvery, the last of every
// ViewEvery objects is a view. False when the schema was not applied.
inline bool ApplyWideSchema(KXP &Lib, const QString &Folder, const QString &Name, int Tables, int Fields, int ViewEvery = 0)
{
    Lib.SetConfigFolder(Folder);
    Lib.NewProject(Name);
    TSchema schema;
    schema.Tables.reserve(Tables);
    for (int t = 0; t < Tables; ++t)
        schema.Tables.append(WideTable(BenchTableName(t), Fields, ViewEvery > 0 && t % ViewEvery == ViewEvery - 1));
    TKXPConnection c;
    c.Type = QStringLiteral("SQLITE");
    c.Name = QStringLiteral("bench.db");
    c.PhysicalPath = Folder + QStringLiteral("/bench.db");
    return Lib.ApplySchema(c, schema);
}

// Saves Lib's project as Folder/Name.kxz; its path, or none when it was not written.
inline QString SaveBenchProject(KXP &Lib, const QString &Folder, const QString &Name)
{
    const QString file = QStringLiteral("%1/%2.kxz").arg(Folder, Name);
    return Lib.SaveProject(file) ? file : QString();
}
