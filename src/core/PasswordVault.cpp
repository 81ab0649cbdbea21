#include "core/PasswordVault.h"
#include <QStringList>

void TPasswordVault::Store(const QString &Key, const QString &Password)
{
    // An empty password is an answer like any other (accounts without one exist):
    // it is kept so the user is not asked again. Forget drops a key.
    FItems.insert(Key, Password);
}

bool TPasswordVault::Lookup(const QString &Key, QString &Password) const
{
    const auto it = FItems.constFind(Key);
    if (it == FItems.constEnd())
        return false;
    Password = *it;
    return true;
}

void TPasswordVault::Forget(const QString &Key)
{
    auto it = FItems.find(Key);
    if (it != FItems.end()) {
        it->fill(QLatin1Char('\0'));
        FItems.erase(it);
    }
}

void TPasswordVault::Clear()
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        it->fill(QLatin1Char('\0'));
    FItems.clear();
}

QString TPasswordVault::KeyFor(const TConnectionInfo &I)
{
    const QString where = !I.dbPhyPath.isEmpty() ? I.dbPhyPath : I.dbName;
    return QStringList{I.dbType.toUpper(), I.dbHost.trimmed().toLower(), I.dbPort.trimmed(), I.dbUID, where}.join(QLatin1Char('\x1f'));
}
