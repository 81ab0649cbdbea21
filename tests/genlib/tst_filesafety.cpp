// The one deletion routine: only what lies below its folder, links never followed.
#include "testmain.h"
#include "genlib/FileSafety.h"
#include <QDir>
#include <QFile>

// Checks FileSafety::RemoveBelow against real files and symbolic links. Each test builds its own
// temporary tree, normally with "p" as the folder of the deletion and "outside" as a neighbour
// that must survive, then calls RemoveBelow and looks at both the answer and what is left on disk.
// Refusals must come with a message, and the last test pins the system's part of that text.
class TestFileSafety : public QObject {
    Q_OBJECT

    static bool Touch(const QString &File)
    {
        // QFile::open creates no folders, so the parents have to exist first.
        QDir().mkpath(QFileInfo(File).absolutePath());
        QFile F(File);
        return F.open(QIODevice::WriteOnly) && F.write("x") == 1;
    }

private slots:
    void refusesWhatIsNotBelow_data()
    {
        QTest::addColumn<QString>("path");   // relative to the test folder; "p" is the folder of the deletion
        QTest::newRow("the folder itself") << "p";
        // Starts with "p/" as text but leads to the neighbour, so comparing unresolved paths would
        // accept it.
        QTest::newRow("dot dot") << "p/../outside";
        // The link is a folder on the way here: the file lies below p by its path, but really in
        // outside.
        QTest::newRow("through a linked folder") << "p/link/inside.txt";
        // "p2" begins with "p", so a prefix comparison without the separator would let it through.
        QTest::newRow("a sibling with the same start") << "p2/file.txt";
        QTest::newRow("relative") << "";
    }

    void refusesWhatIsNotBelow()
    {
        QFETCH(QString, path);
        QTemporaryDir Dir;
        QVERIFY(Touch(Dir.filePath(QStringLiteral("outside/inside.txt"))));
        QVERIFY(Touch(Dir.filePath(QStringLiteral("p2/file.txt"))));
        QVERIFY(QDir().mkpath(Dir.filePath(QStringLiteral("p"))));
        QVERIFY(QFile::link(Dir.filePath(QStringLiteral("outside")), Dir.filePath(QStringLiteral("p/link"))));
        // The relative row is passed as it is, since joining it with the test folder would make it
        // absolute.
        const QString target = path.isEmpty() ? QStringLiteral("outside/inside.txt") : Dir.filePath(path);
        QString error;
        QVERIFY(!FileSafety::RemoveBelow(Dir.filePath(QStringLiteral("p")), target, false, &error));
        // The wording matters: a deletion that was tried and failed would also return false.
        QVERIFY2(error.contains(QStringLiteral("does not lie inside")), qPrintable(error));
        QVERIFY(QFile::exists(Dir.filePath(QStringLiteral("outside/inside.txt"))));
        QVERIFY(QFile::exists(Dir.filePath(QStringLiteral("p2/file.txt"))));
        QVERIFY(QFileInfo(Dir.filePath(QStringLiteral("p"))).isDir());
    }

    void removesLinksNotTheirTargets()
    {
        QTemporaryDir Dir;
        QVERIFY(Touch(Dir.filePath(QStringLiteral("outside/keep.txt"))));
        QVERIFY(Touch(Dir.filePath(QStringLiteral("p/sub/own.txt"))));
        // Met only while sub is being emptied, whereas top-link is itself the target of a call.
        QVERIFY(QFile::link(Dir.filePath(QStringLiteral("outside")), Dir.filePath(QStringLiteral("p/sub/inner-link"))));
        QVERIFY(QFile::link(Dir.filePath(QStringLiteral("outside")), Dir.filePath(QStringLiteral("p/top-link"))));
        const QString p = Dir.filePath(QStringLiteral("p"));
        QString error;
        QVERIFY2(FileSafety::RemoveBelow(p, p + QStringLiteral("/top-link"), false, &error), qPrintable(error));
        QVERIFY2(FileSafety::RemoveBelow(p, p + QStringLiteral("/sub"), false, &error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(p + QStringLiteral("/sub")));
        // isSymLink asks about the entry itself; an existence check would follow the link.
        QVERIFY(!QFileInfo(p + QStringLiteral("/top-link")).isSymLink());
        QVERIFY(QFile::exists(Dir.filePath(QStringLiteral("outside/keep.txt"))));
    }

    void aLinkedFolderItselfIsResolved()
    {
        // The folder of the deletion may itself be reached through a link.
        QTemporaryDir Dir;
        QVERIFY(Touch(Dir.filePath(QStringLiteral("real/old.txt"))));
        QVERIFY(QFile::link(Dir.filePath(QStringLiteral("real")), Dir.filePath(QStringLiteral("alias"))));
        QString error;
        QVERIFY2(FileSafety::RemoveBelow(Dir.filePath(QStringLiteral("alias")), Dir.filePath(QStringLiteral("alias/old.txt")), false, &error),
                 qPrintable(error));
        // Looked up by the real path, which shows that the file went and not just a name for it.
        QVERIFY(!QFile::exists(Dir.filePath(QStringLiteral("real/old.txt"))));
    }

    void errorsGiveTheSystemReason()
    {
        QTemporaryDir Dir;
        QString error;
        // A target that isn't there counts as a failure, not as already done.
        QVERIFY(!FileSafety::RemoveBelow(Dir.path(), Dir.filePath(QStringLiteral("missing.txt")), false, &error));
        QVERIFY2(error.endsWith(QStringLiteral("No such file or directory")), qPrintable(error));
        QCOMPARE(FileSafety::SystemReason(ENOSPC), QStringLiteral("No space left on device"));
    }
};

VBX_TEST_MAIN(TestFileSafety)
#include "tst_filesafety.moc"
