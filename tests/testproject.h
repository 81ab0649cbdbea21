#pragma once
// A project of the generator library that a test makes without a window: new,
// on a SQLite file whose schema the test gives.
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
