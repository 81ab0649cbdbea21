#pragma once
// A project of the generator library that a test makes without a window: new,
// on a SQLite file whose schema the test gives; and what a test reads of it.
#include "genlib/KXP.h"
#include <QTemporaryDir>

// A new project "shop" of Lib, its configuration in Dir's "config", connected as
// "shop" (with Password) to Dir's SQLite file "shop.db" whose schema is S.
inline bool NewShopProject(KXP &Lib, const QTemporaryDir &Dir, const TSchema &S, const QString &Password = QString())
{
    Lib.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
    Lib.NewProject(QStringLiteral("shop"));
    TKXPConnection c;
    c.Name = QStringLiteral("shop");
    c.Type = QStringLiteral("SQLITE");
    c.PhysicalPath = Dir.filePath(QStringLiteral("shop.db"));
    c.Password = Password;
    return Lib.ApplySchema(c, S);
}

// A relationship's field pairs in order, "master=detail" each, joined by commas;
// none for no relationship.
inline QString Pairs(const KXPRelationship *R)
{
    QStringList L;
    for (int i = 1; R && i <= R->FieldPairCount(); ++i)
        L << R->MasterField(i) + QStringLiteral("=") + R->DetailField(i);
    return L.join(QLatin1Char(','));
}
