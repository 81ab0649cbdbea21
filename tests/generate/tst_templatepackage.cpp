/*
 * Checks where DefaultTemplateFile looks for a template package and how ReadZipComment gets the
 * version out of it, both on the package laid out by the build and on small zip files made with
 * libzip. ReadZipComment returns an empty text for a package without a comment as well as for an
 * unreadable file, so the tests check the error text along with the result. MakeZip and EntryNames
 * write and list the archives.
 */
#include "testmain.h"
#include "generate/TemplatePackage.h"
#include <QTemporaryDir>
#include <zip.h>

namespace {
// A zip file with one entry and the given comment (none when Comment is null).
bool MakeZip(const QString &FileName, const QByteArray &Comment, bool SetComment)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    // libzip does not copy the buffer and reads it only in zip_close, so it has to live until
    // then. The length leaves out the closing zero.
    static const char text[] = "hello";
    zip_source_t *source = zip_source_buffer(archive, text, sizeof text - 1, 0);
    if (!source || zip_file_add(archive, "a.txt", source, ZIP_FL_ENC_UTF_8) < 0) {
        // Once zip_file_add has succeeded the archive owns the source; it is freed here only
        // because the add failed or there was no source.
        zip_source_free(source);
        zip_discard(archive);
        return false;
    }
    if (SetComment && zip_set_archive_comment(archive, Comment.constData(), static_cast<zip_uint16_t>(Comment.size())) < 0) {
        zip_discard(archive);
        return false;
    }
    // Nothing is written to disk before this call, so its result decides whether the file exists.
    return zip_close(archive) == 0;
}

QStringList EntryNames(const QString &FileName)
{
    // An archive that cannot be opened gives an empty list, which then fails the caller's check
    // for names.
    QStringList names;
    zip_t *archive = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY, nullptr);
    if (!archive)
        return names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
    // Closes the archive without writing anything back.
    zip_discard(archive);
    return names;
}
}

class TestTemplatePackage : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // The package the build lays out in the application folder.
    void builtPackage()
    {
        const QString file = DefaultTemplateFile(TestAppFolder(), QStringLiteral("aspnet20200.zip"));
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        QString error;
        QCOMPARE(ReadZipComment(file, &error), QStringLiteral("2020.0.4.0"));
        QVERIFY(error.isEmpty());
        // The templates the generator script fills.
        const QStringList names = EntryNames(file);
        for (const char *name : {"project.csproj", "Program.cs", "Database.cs", "Pages/Index.cshtml", "Pages/Index.cshtml.cs",
                                 "Pages/List.cshtml", "Pages/List.cshtml.cs"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
    }

    void defaultTemplateFile()
    {
        // With or without a slash at the end of the folder, the result has exactly one before
        // "templates".
        QCOMPARE(DefaultTemplateFile(QStringLiteral("/opt/vbx/"), QStringLiteral("aspnet20200.zip")),
                 QStringLiteral("/opt/vbx/templates/aspnet20200.zip"));
        QCOMPARE(DefaultTemplateFile(QStringLiteral("/opt/vbx"), QStringLiteral("t.zip")), QStringLiteral("/opt/vbx/templates/t.zip"));
    }

    void readComment_data()
    {
        QTest::addColumn<QByteArray>("comment");
        QTest::addColumn<bool>("setComment");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version") << QByteArray("2020.0.5.1") << true << QStringLiteral("2020.0.5.1");
        QTest::newRow("no comment") << QByteArray() << false << QString();
        QTest::newRow("utf-8") << QByteArray("Gr\xc3\xb6\xc3\x9f" "e 1.0") << true << QStringLiteral("Gr\u00f6\u00dfe 1.0");
        // libzip writes UTF-8 only: the Latin-1 bytes are put into the file afterwards.
        QTest::newRow("latin-1") << QByteArray("Gr\xf6\xdf" "e") << true << QStringLiteral("Gr\u00f6\u00dfe");
    }
    void readComment()
    {
        QFETCH(QByteArray, comment);
        QFETCH(bool, setComment);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("package with blank.zip"));
        // F6 and DF are not valid UTF-8 here, so decoding gives a replacement character and the
        // row takes the patching way. The run of "x" has the same length, which keeps the comment
        // length stored in the zip right.
        const bool utf8 = !QString::fromUtf8(comment).contains(QChar::ReplacementCharacter);
        QVERIFY(MakeZip(file, utf8 ? comment : QByteArray(comment.size(), 'x'), setComment));
        if (!utf8) {
            // The comment is the end of the file.
            QFile patch(file);
            QVERIFY(patch.open(QIODevice::ReadWrite));
            // For the Latin-1 row these are the last 5 bytes.
            QVERIFY(patch.seek(patch.size() - comment.size()));
            QCOMPARE(patch.write(comment), comment.size());
        }
        // A successful read must clear an error text left from before.
        QString error = QStringLiteral("stale");
        QCOMPARE(ReadZipComment(file, &error), expected);
        QVERIFY(error.isEmpty());
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");   // null: no file at all
        // QByteArray() is null while QByteArray("") is empty but not null; that tells "no file"
        // from "file of zero bytes".
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a zip") << QByteArray("just text, no archive");
        QTest::newRow("empty file") << QByteArray("");
    }
    void unreadableFiles()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("t.zip"));
        if (!content.isNull()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        QString error;
        QCOMPARE(ReadZipComment(file, &error), QString());
        QVERIFY(!error.isEmpty());
        QVERIFY(ReadZipComment(file).isEmpty());   // without an error text
        QVERIFY(ReadZipComment(QString(), &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

VBX_TEST_MAIN(TestTemplatePackage)
#include "tst_templatepackage.moc"
