#pragma once
// Database passwords remembered in the desktop's Secret Service keyring (through
// QtKeychain), keyed by the endpoint the password was typed for
// (TPasswordVault::KeyFor: engine or driver, server, port, database, user) and
// nothing else, as a password file is: no project id is part of the key, so a
// project saved under another name or copied finds it, and a project naming
// another endpoint never does. Nothing is ever written to a file of ours: when
// no keyring answers (no session bus, locked, refused) the keyring is switched
// off for the rest of the run and the program falls back to asking once per run
// (TPasswordVault).
#include <QString>

class TKeyring {
public:
    // The entry of an endpoint (the vault key); empty, and so never read or
    // written, when the vault key is.
    static QString EntryKey(const QString &VaultKey);

    // True and the password when the keyring holds one for Key.
    bool Read(const QString &Key, QString &Password);
    // Stores (an empty password removes the entry); false when no keyring answered.
    bool Write(const QString &Key, const QString &Password);
    bool Remove(const QString &Key);

    // False once a keyring call could not be answered, for the rest of the run.
    bool Available() const { return FAvailable; }
    // True the first time after the keyring became unavailable, then false: the
    // program says so once.
    bool TakeUnavailableNotice();
    static QString UnavailableText();
    // Why the last call failed; empty after a success.
    QString LastError;

private:
    bool Usable();
    void Unavailable(const QString &Why);
    bool FAvailable = true;
    bool FNoticeGiven = false;
};
