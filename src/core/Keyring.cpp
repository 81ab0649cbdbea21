#include "core/Keyring.h"
#include <QEventLoop>
#include <QStringList>
#include <qt6keychain/keychain.h>

namespace {
const QString Service = QStringLiteral("Velobrix 2020 database passwords");

// Runs one keyring job to its end. The job answers through the session bus, so
// the calling thread's events run meanwhile (the window is never in a walk over
// objects when a password is needed).
void RunJob(QKeychain::Job &Job)
{
    Job.setAutoDelete(false);
    Job.setInsecureFallback(false);   // never a plain file
    QEventLoop loop;
    QObject::connect(&Job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    Job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
}

QString TKeyring::EntryKey(const QString &VaultKey)
{
    // A connection that names no endpoint has no entry. The entry is the
    // endpoint's alone, as a password file's line is: every project naming the
    // same endpoint finds it, whatever its file, id or name.
    return VaultKey.isEmpty() ? QString() : QStringLiteral("endpoint") + QLatin1Char('\x1d') + VaultKey;
}

QString TKeyring::UnavailableText()
{
    return QStringLiteral("No desktop keyring answers: database passwords are not remembered after the program ends.");
}

bool TKeyring::TakeUnavailableNotice()
{
    if (FAvailable || FNoticeGiven)
        return false;
    FNoticeGiven = true;
    return true;
}

bool TKeyring::Usable()
{
    LastError.clear();
    if (!FAvailable)
        return false;
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        Unavailable(QStringLiteral("There is no session bus."));
        return false;
    }
    return true;
}

void TKeyring::Unavailable(const QString &Why)
{
    FAvailable = false;
    LastError = Why;
}

bool TKeyring::Read(const QString &Key, QString &Password)
{
    Password.clear();
    if (Key.isEmpty() || !Usable())
        return false;
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(Key);
    RunJob(job);
    if (job.error() == QKeychain::NoError) {
        Password = job.textData();
        return !Password.isEmpty();
    }
    if (job.error() != QKeychain::EntryNotFound)
        Unavailable(job.errorString());
    return false;
}

bool TKeyring::Write(const QString &Key, const QString &Password)
{
    if (Password.isEmpty())
        return Remove(Key);
    if (Key.isEmpty() || !Usable())
        return false;
    QKeychain::WritePasswordJob job(Service);
    job.setKey(Key);
    job.setTextData(Password);
    RunJob(job);
    if (job.error() != QKeychain::NoError) {
        Unavailable(job.errorString());
        return false;
    }
    return true;
}

bool TKeyring::Remove(const QString &Key)
{
    if (Key.isEmpty() || !Usable())
        return false;
    QKeychain::DeletePasswordJob job(Service);
    job.setKey(Key);
    RunJob(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) {
        Unavailable(job.errorString());
        return false;
    }
    return true;
}
