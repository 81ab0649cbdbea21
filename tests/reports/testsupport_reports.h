#pragma once
// What the report suites share: a project of one table made with the library
// alone, and a report on an object with the object's fields.
#include "genlib/KXP.h"
#include <QList>
#include <QTest>
#include <utility>

// A report on a source object, with the source's fields.
inline KXPTable *AddReportOn(KXP &Lib, const QString &Name, const QString &Source)
{
    KXPTable *t = Lib.AddReport(Name, Source);
    if (t)
        Lib.SynchronizeReport(Name);
    return t;
}

// A new project Project (its configuration in ConfigDir) on the SQLite database
// DbName of one table Table, with Fields as read from the database: each a name and
// its type code.
inline void MakeOneTableProject(KXP &Lib, const QString &ConfigDir, const QString &Project, const QString &DbName,
                                const QString &Table, const QList<std::pair<QString, int>> &Fields)
{
    Lib.SetConfigFolder(ConfigDir);
    QVERIFY(Lib.NewProject(Project));
    TKXPConnection c;
    c.Type = QStringLiteral("SQLITE");
    c.Name = DbName;
    TSchemaTable t;
    t.Name = Table;
    for (const auto &[name, type] : Fields)
        t.Fields.append(TSchemaField{name, type, QStringLiteral("X")});
    TSchema s;
    s.Tables.append(t);
    QVERIFY(Lib.ApplySchema(c, s));
}
