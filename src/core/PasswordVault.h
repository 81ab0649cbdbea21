#pragma once
// Keeps database passwords for the program's run only, so they never have to be
// written into the project file or the settings store. Nothing is persisted:
// after a restart the user enters the password again.
#include "core/DbTypes.h"
#include <QHash>
#include <QString>

class TPasswordVault {
public:
    // Keeps Password for Key, an empty one too.
    void Store(const QString &Key, const QString &Password);
    // True and the password when one is kept for Key.
    bool Lookup(const QString &Key, QString &Password) const;
    void Forget(const QString &Key);
    void Clear();
    int Count() const { return int(FItems.size()); }

    // The key of a connection: type, server, port, user and database (or file or data source).
    static QString KeyFor(const TConnectionInfo &Info);

private:
    QHash<QString, QString> FItems;
};
