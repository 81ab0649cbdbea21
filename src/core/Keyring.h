#pragma once
// Database passwords remembered in the desktop's Secret Service keyring (through
// QtKeychain), keyed by the project's id and the endpoint the password was typed
// for (TPasswordVault::KeyFor): a project id alone never selects a password. Nothing is
// ever written to a file of ours: when no keyring answers (no session bus, locked,
// refused) the keyring is switched off for the rest of the run and the program
// falls back to asking once per run (TPasswordVault).
#include <QString>

class TKeyring {
public:
    // The entry of one database of one project: the project id and the vault key
    // (the endpoint: engine or driver, server, port, database, user); empty, and so
    // never read or written, when the vault key is.
    static QString EntryKey(const QString &ProjectId, const QString &VaultKey);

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
