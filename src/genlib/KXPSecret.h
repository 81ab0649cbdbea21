#pragma once
// Keeps secret settings (passwords of the generated application) out of project
// files in the clear. A secret is sealed with a random per-user key kept in the
// user's configuration folder (file mode 0600): a SHA-256 counter-mode key stream
// with a random nonce, and an HMAC-SHA256 tag. A project file moved to another
// user or machine opens with those secrets empty (the project file reader keeps
// the sealed text and reports it). A key file that is damaged is never written
// over: it is moved aside to "<key>.damaged" before a new key is made.
#include <QByteArray>
#include <QString>

class KXPSecretBox {
public:
    explicit KXPSecretBox(const QString &KeyFile) : FKeyFile(KeyFile) {}
    // "enc1:" followed by Base64; an empty text stays empty. False (and Error) when
    // the key cannot be read or created.
    bool Seal(const QString &Plain, QString &Sealed, QString &Error) const;
    // False when the text was not sealed with this key or was altered.
    bool Open(const QString &Sealed, QString &Plain) const;
    QString KeyFile() const { return FKeyFile; }

private:
    bool LoadKey(bool Create, QString *Error) const;
    QString FKeyFile;
    mutable QByteArray FKey;
};
