/*
 * Seals short texts with a key file and opens them again. Seal encrypts the UTF-8 text under a
 * fresh nonce, appends a tag over nonce and ciphertext, and writes it all as Base64 behind a
 * prefix; Open undoes these steps in reverse, checking the tag before it decrypts. Both get the
 * key through LoadKey, which caches it in FKey after the first success; only Seal lets it create
 * one.
 */
#include "genlib/KXPSecret.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSaveFile>

static const QLatin1String Prefix("enc1:");
static constexpr int NonceSize = 16, TagSize = 16, KeySize = 32;

// Size must be a multiple of 4, as the buffer is filled in 32-bit words.
static QByteArray RandomBytes(int Size)
{
    QByteArray B(Size, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(B.data()), Size / 4);
    return B;
}

// XORs Data with SHA-256(key | "stream" | nonce | counter) blocks.
static QByteArray Crypt(const QByteArray &Key, const QByteArray &Nonce, QByteArray Data)
{
    // Forty bytes take two blocks: block 0 covers bytes 0 to 31, block 1 bytes 32 to 39. XOR is
    // its own inverse, so the same call encrypts and decrypts.
    for (int Block = 0; Block * 32 < Data.size(); ++Block) {
        QCryptographicHash H(QCryptographicHash::Sha256);
        H.addData(Key);
        H.addData(QByteArrayView("stream"));
        H.addData(Nonce);
        const quint32 C = quint32(Block);
        H.addData(QByteArrayView(reinterpret_cast<const char *>(&C), sizeof C));
        const QByteArray K = H.result();
        for (int i = 0; i < 32 && Block * 32 + i < Data.size(); ++i)
            Data[Block * 32 + i] = char(Data[Block * 32 + i] ^ K[i]);
    }
    return Data;
}

static QByteArray Tag(const QByteArray &Key, const QByteArray &Body)
{
    return QMessageAuthenticationCode::hash(Body, Key, QCryptographicHash::Sha256).left(TagSize);
}

bool KXPSecretBox::LoadKey(bool Create, QString *Error) const
{
    if (FKey.size() == KeySize)
        return true;
    const QFileInfo Info(FKeyFile);
    if (Info.exists()) {
        QFile F(FKeyFile);
        if (!F.open(QIODevice::ReadOnly)) {
            if (Error)
                *Error = QStringLiteral("Cannot read the key file \"%1\": %2").arg(FKeyFile, F.errorString());
            return false;
        }
        // One byte more than a key is asked for, so a file that is too long yields 33 bytes and
        // fails the size check instead of passing as a key.
        const QByteArray K = F.read(KeySize + 1);
        if (K.size() == KeySize) {
            FKey = K;
            return true;
        }
        F.close();
        if (!Create)
            return false;
        // Damaged: its bytes are kept aside, never written over.
        QString Aside = FKeyFile + QStringLiteral(".damaged");
        // exists() follows links and is false for a dangling one, hence the extra isSymLink test.
        for (int i = 2; QFileInfo(Aside).exists() || QFileInfo(Aside).isSymLink(); ++i)
            Aside = FKeyFile + QStringLiteral(".damaged-%1").arg(i);
        if (!F.rename(Aside)) {
            if (Error)
                *Error = QStringLiteral("The key file \"%1\" is damaged and cannot be moved aside: %2").arg(FKeyFile, F.errorString());
            return false;
        }
    } else if (!Create)
        return false;
    QDir().mkpath(Info.absolutePath());
    const QByteArray K = RandomBytes(KeySize);
    QSaveFile S(FKeyFile);
    // Permissions are narrowed before the key bytes are written, and the file appears under its
    // name only at commit.
    if (!S.open(QIODevice::WriteOnly) || !S.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || S.write(K) != K.size() || !S.commit()) {
        if (Error)
            *Error = QStringLiteral("Cannot create the key file \"%1\": %2").arg(FKeyFile, S.errorString());
        return false;
    }
    FKey = K;
    return true;
}

bool KXPSecretBox::Seal(const QString &Plain, QString &Sealed, QString &Error) const
{
    if (Plain.isEmpty()) {
        Sealed.clear();
        return true;
    }
    if (!LoadKey(true, &Error))
        return false;
    const QByteArray Nonce = RandomBytes(NonceSize);
    const QByteArray Body = Nonce + Crypt(FKey, Nonce, Plain.toUtf8());
    // For "abc": 16 nonce + 3 text + 16 tag bytes make 35, which is 48 Base64 characters, 53 with
    // the prefix.
    Sealed = Prefix + QString::fromLatin1((Body + Tag(FKey, Body)).toBase64());
    return true;
}

bool KXPSecretBox::Open(const QString &Sealed, QString &Plain) const
{
    Plain.clear();
    if (Sealed.isEmpty())
        return true;
    // No key is created here, since a new one could not open a text sealed earlier.
    if (!Sealed.startsWith(Prefix) || !LoadKey(false, nullptr))
        return false;
    const auto R = QByteArray::fromBase64Encoding(Sealed.mid(Prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Shorter data cannot hold both nonce and tag, which the cuts below rely on.
    if (!R || R.decoded.size() < NonceSize + TagSize)
        return false;
    const QByteArray Body = R.decoded.left(R.decoded.size() - TagSize);
    if (Tag(FKey, Body) != R.decoded.right(TagSize))
        return false;
    Plain = QString::fromUtf8(Crypt(FKey, Body.left(NonceSize), Body.mid(NonceSize)));
    return true;
}
