/*
 * Fetches the archive comment of a zip file through libzip and builds the path of a package below
 * an application folder. The two functions are independent and keep no state between calls.
 */
#include "generate/TemplatePackage.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <zip.h>

QString ReadZipComment(const QString &FileName, QString *Error)
{
    auto failed = [Error](const QString &Text) {
        if (Error)
            *Error = Text;
        return QString();
    };
    if (Error)
        Error->clear();
    if (FileName.isEmpty())
        return failed(QStringLiteral("No file name given."));

    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return failed(FileName + QStringLiteral(": ") + text);
    }
    int length = 0;
    // Raw bytes: the encoding is decided here, not guessed by the library.
    const char *raw = zip_get_archive_comment(archive, &length, ZIP_FL_ENC_RAW);
    // The bytes are copied before zip_discard, which frees the buffer raw points into. A package
    // without a comment gives an empty array.
    const QByteArray bytes = raw && length > 0 ? QByteArray(raw, length) : QByteArray();
    zip_discard(archive);

    QStringDecoder utf8(QStringDecoder::Utf8);
    QString comment = utf8.decode(bytes);
    // hasError() reports on bytes already decoded, so it is asked afterwards. A byte FF cannot
    // occur in UTF-8, for example, and sends the comment to Latin-1.
    if (utf8.hasError())
        comment = QString::fromLatin1(bytes);
    return comment;
}

QString DefaultTemplateFile(const QString &AppFolder, const QString &ZipName)
{
    QString folder = AppFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("templates/") + ZipName;
}
