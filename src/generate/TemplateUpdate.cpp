/*
 * Supplies the steps of a template update as free functions: server addresses, the encoded
 * request, decoding of the reply, names for the package and its backup, and finally replacing a
 * file or unpacking an archive. They share no state and send nothing themselves, so the caller
 * carries results from one to the next. Failure shows as a false return, or as a reply whose Valid
 * stays false. Unpacking reads the whole entry list before it touches the target, so a package
 * refused for its entries leaves no trace on disk.
 */
#include "generate/TemplateUpdate.h"
#include "core/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

#include <sys/stat.h>
#include <zip.h>

QString TemplateUpdateTexts::ReleasedNotice(const QString &Version)
{
    return QStringLiteral("Velobrix v") + Version + QStringLiteral(" is released, please visit ") + QStringLiteral("Velobrix")
        + QStringLiteral(" website to update.");
}

namespace {
// Removes all trailing slashes, because the callers append a path that begins with one: "host//"
// becomes "host".
QString TrimmedServer(const QString &Server)
{
    QString s = Server.trimmed();
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}
}

QString TemplateCheckAddress(const QString &Server)
{
    return TrimmedServer(Server) + QStringLiteral("/check2020.php");
}

QString TemplateUpdateBaseAddress(const QString &Server)
{
    return TrimmedServer(Server) + QStringLiteral("/velobrix/template/");
}

bool IsAllowedUpdateAddress(const QUrl &Url, QString *Error)
{
    // The message shows the address without its user part, so a password typed into it is not
    // repeated on screen or in a log.
    auto refuse = [&](const QString &Why) {
        if (Error)
            *Error = TemplateUpdateTexts::BadAddress + Url.toDisplayString(QUrl::RemoveUserInfo) + QStringLiteral(" (") + Why
                + QLatin1Char(')');
        return false;
    };
    if (!Url.isValid() || Url.host().isEmpty())
        return refuse(QStringLiteral("no host"));
    if (!Url.userInfo().isEmpty())
        return refuse(QStringLiteral("user information in the address"));
    const QString scheme = Url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme == QLatin1String("http")) {
        const QString host = Url.host().toLower();
        const QHostAddress address(host);
        // Names are not resolved: QHostAddress parses numeric addresses only, so a name other than
        // localhost gives a null address and is refused, even if it points to this computer.
        if (host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback()))
            return true;
        return refuse(QStringLiteral("only https, or http on this computer"));
    }
    return refuse(QStringLiteral("only https, or http on this computer"));
}

// Drops the folder and puts "update" before the last suffix: "pkg/a.b.zip" becomes
// "a.bupdate.zip", and a name without a suffix gets no dot.
QString UpdatePackageName(const QString &FileName)
{
    const QFileInfo info(FileName);
    const QString suffix = info.suffix();
    return info.completeBaseName() + QStringLiteral("update") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

namespace {
// A JSON string literal (quotes and escapes as the JSON writer makes them).
QByteArray JsonString(const QString &Text)
{
    // A JSON document needs an array or object at the top, so the text is wrapped in an array and
    // the brackets are cut off again: ["ab"] has 6 bytes, and the 4 from position 1 are the
    // literal with its quotes.
    QByteArray array = QJsonDocument(QJsonArray{Text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}
}

QByteArray BuildUpdateRequestJson(const QString &ProgramVersion, const QString &TemplateMember)
{
    // Built by hand: the members keep their order, which a JSON object would sort.
    QByteArray json = "{\"app\":" + JsonString(QStringLiteral("Velobrix")) + ",\"ver\":" + JsonString(ProgramVersion);
    // An empty TemplateMember leaves the member out altogether instead of sending an empty string.
    if (!TemplateMember.isEmpty())
        json += ",\"template\":" + JsonString(TemplateMember);
    json += '}';
    return json;
}

QString EncodeBase64Lines(const QByteArray &Data)
{
    const QByteArray plain = Data.toBase64();
    QByteArray out;
    // The break goes before each line but the first, so the text never ends in one. 57 bytes
    // encode to 76 characters and stay on one line; 60 bytes give 80, split into 76 and 4.
    for (qsizetype i = 0; i < plain.size(); i += 76) {
        if (i > 0)
            out += "\r\n";
        out += plain.mid(i, 76);
    }
    return QString::fromLatin1(out);
}

QString UpdateRequestParam(const QByteArray &Json)
{
    // URL encoding comes last, because base64 text can hold "+", "/" and "=", which have meanings
    // of their own in a query.
    return EncodeUrlParam(EncodeBase64Lines(Json));
}

TUpdateReply ParseUpdateReply(const QByteArray &Body)
{
    TUpdateReply reply;
    QByteArray compact;
    compact.reserve(Body.size());
    // The strict decoding below stops at any character outside the base64 alphabet, so line breaks
    // and blanks have to go first.
    for (const char c : Body)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            compact += c;
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || compact.isEmpty())
        return reply;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return reply;
    const QJsonObject object = doc.object();
    // Valid means only that the body was base64 of a JSON object. Members that are missing or of
    // the wrong type do not clear it; they leave their fields at the defaults.
    reply.Valid = true;
    const QJsonValue t = object.value(QStringLiteral("template"));
    if (t.isString()) {
        // Set apart from the text, so that an empty "template" string can be told from a missing
        // one.
        reply.HasTemplate = true;
        reply.Template = t.toString();
    }
    // Only a JSON boolean counts: the string "true" or the number 1 reads as false.
    reply.Old = object.value(QStringLiteral("old")).toBool(false);
    const QJsonValue v = object.value(QStringLiteral("version"));
    if (v.isString())
        reply.Version = v.toString();
    return reply;
}

bool IsTemplateVersion(const QString &Text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$"));
    return re.match(Text).hasMatch();
}

// The backup stays in the folder of Cur: "/a/pkg.zip" with version 7 gives "/a/pkg_7.zip". A bare
// "pkg.zip" gives "./pkg_7.zip".
QString TemplateBackupName(const QString &Cur, int PackedVersion)
{
    const QFileInfo info(Cur);
    const QString suffix = info.suffix();
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('_') + QString::number(PackedVersion)
        + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString InstalledScriptPath(const QString &InstallPath)
{
    QString folder = InstallPath;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("node/node_modules/velobrix/velobrix.js");
}

// Copies in pieces into a QSaveFile, which becomes Target only at commit(). Each earlier return
// drops the unfinished copy and leaves the old content in place.
bool ReplaceFileAtomically(const QString &Source, const QString &Target, QString *Error)
{
    auto failed = [Error](const QString &Text) {
        if (Error)
            *Error = Text;
        return false;
    };
    QFile in(Source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(Source + QStringLiteral(": ") + in.errorString());
    // The temporary file lies in Target's folder and is renamed over Target: a link
    // at Target is replaced, its target never written.
    QSaveFile out(Target);
    // Without this fallback, open() fails when no temporary file can be made, rather than writing
    // straight into the final file and losing the all-or-nothing replacement.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return failed(Target + QStringLiteral(": ") + out.errorString());
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return failed(Source + QStringLiteral(": ") + in.errorString());
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return failed(Target + QStringLiteral(": ") + out.errorString());
    }
    // Write errors that surface late, such as a full disk on flushing, are reported here, so the
    // copy counts as done only after this call.
    if (!out.commit())
        return failed(Target + QStringLiteral(": ") + out.errorString());
    return true;
}

namespace {
// An accepted entry, carried from the checking pass to the writing pass. Index finds its data
// again, and Size is the declared unpacked size that later caps the bytes written.
struct TEntry {
    zip_uint64_t Index = 0;
    QString Path;      // relative, "/"-separated, no "." or ".." parts
    bool Folder = false;
    zip_uint64_t Size = 0;
};

// The entry's path below the target, or an error text.
bool CheckEntryName(const QString &RawName, QString &Path, bool &Folder, QString &Why)
{
    QString name = RawName;
    // Done before any test, so that "a\..\b" is seen as three parts and refused, not taken for one
    // odd file name.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty()) {
        Why = QStringLiteral("an entry without a name");
        return false;
    }
    if (name.contains(QChar(0))) {
        Why = QStringLiteral("an entry name with a null character");
        return false;
    }
    // The drive-letter test also catches "C:x", which has no slash after the colon. The size is
    // tested first to keep at(1) in range.
    if (name.startsWith(QLatin1Char('/')) || IsAbsolutePath(name)
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())) {
        Why = QStringLiteral("an absolute path: ") + RawName;
        return false;
    }
    // Must be read before the split, which skips empty parts and so loses the trailing slash that
    // marks a folder.
    Folder = name.endsWith(QLatin1Char('/'));
    QStringList parts;
    // Empty and "." parts vanish, so "a//./b" becomes "a/b". A ".." is refused even where the path
    // would stay inside, as in "a/../b".
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))  {
            Why = QStringLiteral("a path leading out of the folder: ") + RawName;
            return false;
        }
        if (part != QLatin1String("."))
            parts << part;
    }
    // "./" names the top folder itself and is passed on with an empty Path for the caller to skip;
    // a plain "." has no slash and is refused.
    if (parts.isEmpty()) {
        if (Folder) {
            Path.clear();
            return true;
        }
        Why = QStringLiteral("an entry without a name: ") + RawName;
        return false;
    }
    Path = parts.join(QLatin1Char('/'));
    return true;
}

QString ZipError(zip_t *Archive)
{
    return QString::fromUtf8(zip_strerror(Archive));
}
} // namespace

// Target must be missing or an empty folder. MaxTotalSize limits the sum of the declared unpacked
// sizes, not the size of the zip file. Error is written on failure alone, so success has to be
// read from the return value.
bool UnpackZipSafely(const QString &ZipFile, const QString &Target, qint64 MaxTotalSize, QString *Error)
{
    auto failed = [Error](const QString &Text) {
        if (Error)
            *Error = Text;
        return false;
    };
    int code = 0;
    // ZIP_CHECKCONS adds libzip's consistency checks of the archive's structure, and opening fails
    // when they do.
    zip_t *archive = zip_open(QFile::encodeName(ZipFile).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return failed(ZipFile + QStringLiteral(": ") + text);
    }
    // Closes the archive on every return below. Error texts taken from the archive are built
    // before that, while the handle is still valid.
    struct TClose {
        zip_t *A;
        ~TClose() { zip_discard(A); }
    } closer{archive};

    // 1. Every entry is checked before anything is written.
    QList<TEntry> entries;
    QSet<QString> files;
    QSet<QString> folders;
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, index, 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME))
            return failed(ZipFile + QStringLiteral(": ") + ZipError(archive));
        const QString raw = QString::fromUtf8(st.name);
        TEntry entry;
        entry.Index = index;
        QString why;
        if (!CheckEntryName(raw, entry.Path, entry.Folder, why))
            return failed(QStringLiteral("The package holds ") + why);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) < 0)
            return failed(ZipFile + QStringLiteral(": ") + ZipError(archive));
        if (opsys == ZIP_OPSYS_UNIX) {
            // Archives made on Unix keep the file mode in the upper 16 bits: attributes A1FF0000
            // shift to A1FF, and the type mask leaves A000, a symbolic link.
            const mode_t type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
            if (type == S_IFLNK)
                return failed(QStringLiteral("The package holds a symbolic link: ") + raw);
            // Type 0 means the mode names no file type; the entry is accepted and its name alone
            // decides between file and folder.
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return failed(QStringLiteral("The package holds an entry that is not a file: ") + raw);
            if (type == S_IFDIR)
                entry.Folder = true;
        }
        // No password is supplied for reading, so such an entry is refused here, ahead of the
        // first write.
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return failed(QStringLiteral("The package holds an encrypted entry: ") + raw);
        if (entry.Path.isEmpty())
            continue;   // the top folder itself
        if (!entry.Folder) {
            // An undeclared size counts as 0, and the writing pass then refuses the entry as soon
            // as it yields a byte.
            entry.Size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
            total += static_cast<qint64>(entry.Size);
            // With a limit of 100, files of 60 and 30 pass and a further 20 fails at 110. The
            // entry's own size is compared unsigned, because the cast to qint64 would turn a huge
            // value negative and total would not show it.
            if (entry.Size > static_cast<zip_uint64_t>(MaxTotalSize) || total > MaxTotalSize)
                return failed(QStringLiteral("The package unpacks to more than %1 bytes.").arg(MaxTotalSize));
            // Cleaned paths are compared, so "a/b" and "a\b" clash although their raw names
            // differ.
            if (files.contains(entry.Path) || folders.contains(entry.Path))
                return failed(QStringLiteral("The package holds two entries named ") + entry.Path);
            files.insert(entry.Path);
        } else {
            // A repeated folder entry is accepted, since creating a folder twice changes nothing;
            // only a clash with a file matters.
            if (files.contains(entry.Path))
                return failed(QStringLiteral("The package holds two entries named ") + entry.Path);
            folders.insert(entry.Path);
        }
        entries << entry;
    }
    // A file may not stand where another entry needs a folder.
    for (const TEntry &entry : std::as_const(entries)) {
        const QStringList parts = entry.Path.split(QLatin1Char('/'));
        QString prefix;
        // Tests the parents and not the path itself: "x/y/z" looks up "x" and "x/y". This needs
        // the complete set of files, as the clashing file may come later in the archive.
        for (int p = 0; p + 1 < parts.size(); ++p) {
            prefix += (p ? QStringLiteral("/") : QString()) + parts.at(p);
            if (files.contains(prefix))
                return failed(QStringLiteral("The package holds two entries named ") + prefix);
        }
    }

    // 2. The target: a new (or empty) folder of its own.
    const QString root = QDir::cleanPath(QDir(Target).absolutePath());
    const QFileInfo rootInfo(root);
    bool created = false;
    // exists() follows links and is false for a dangling one, so the link is asked for separately.
    if (rootInfo.exists() || rootInfo.isSymLink()) {
        if (rootInfo.isSymLink() || !rootInfo.isDir() || !QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            return failed(root + QStringLiteral(" already exists."));
    } else {
        if (!QDir().mkpath(root))
            return failed(QStringLiteral("Cannot create ") + root);
        // Remembers who made the folder: abandon removes a new one entirely but only empties one
        // that was there before.
        created = true;
    }
    // Undoes a partial unpacking. Deleting all content is right because the folder was found empty
    // or created above, so what lies in it is taken to come from this run.
    auto abandon = [&](const QString &Text) {
        if (created)
            QDir(root).removeRecursively();
        else
            for (const QString &name : QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
                const QString path = root + QLatin1Char('/') + name;
                // isDir() follows links, so a link is sorted out here and removed as itself,
                // leaving the folder it points to alone.
                if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
                    QDir(path).removeRecursively();
                else
                    QFile::remove(path);
            }
        return failed(Text);
    };

    // 3. Write: folders first, then each file as a new file (never an existing one).
    for (const TEntry &entry : std::as_const(entries)) {
        const QString path = root + QLatin1Char('/') + entry.Path;
        // A file's parent is created too, because an archive may list "a/b.txt" without an entry
        // for "a/".
        const QString folder = entry.Folder ? path : QFileInfo(path).path();
        if (!QDir().mkpath(folder))
            return abandon(QStringLiteral("Cannot create ") + folder);
    }
    for (const TEntry &entry : std::as_const(entries)) {
        if (entry.Folder)
            continue;
        const QString path = root + QLatin1Char('/') + entry.Path;
        QFile out(path);
        // NewOnly also stops names the sets above hold as different but the file system treats as
        // one, such as "A.txt" and "a.txt" where letter case is ignored.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return abandon(path + QStringLiteral(": ") + out.errorString());
        zip_file_t *file = zip_fopen_index(archive, entry.Index, 0);
        if (!file)
            return abandon(entry.Path + QStringLiteral(": ") + ZipError(archive));
        char buffer[65536];
        zip_uint64_t written = 0;
        // Errors in the loop are kept as text and break out, so both files are closed before
        // abandon deletes anything.
        QString error;
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0) {
                error = entry.Path + QStringLiteral(": ") + QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)));
                break;
            }
            // Reading goes on until 0 even when the declared size is reached, because libzip
            // compares the checksum at the end of the data and reports a mismatch as a negative
            // result.
            if (n == 0)
                break;
            written += static_cast<zip_uint64_t>(n);
            // The stored size is what the check above counted: never write more.
            if (written > entry.Size) {
                error = entry.Path + QStringLiteral(": more data than the package declares");
                break;
            }
            if (out.write(buffer, n) != n) {
                error = path + QStringLiteral(": ") + out.errorString();
                break;
            }
        }
        zip_fclose(file);
        out.close();
        if (!error.isEmpty())
            return abandon(error);
    }
    return true;
}
