// The user's own odbc.ini under the data-source editor: an edit changes only the
// source it names, every other line (comments, other sources, their order) is
// written back byte for byte; bad and reserved names and keys are refused; a
// name in other letter case is the same source; thousands of sources and long
// values are no trouble; a write that fails names its reason and leaves the old
// file whole.
#include "testmain.h"
#include "testodbc.h"
#include "genlib/OdbcUserSources.h"
#include <QDir>
#include <QLockFile>
#include <QSet>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TOdbcKeyValues Pairs(std::initializer_list<QPair<QString, QString>> List)
{
    return TOdbcKeyValues(List);
}

const QByteArray UserFile = "; my own data sources, kept by hand\n"
                            "# second comment\n"
                            "\n"
                            "[ODBC Data Sources]\n"
                            "keep1 = VbxTestDriver\n"
                            "films = VbxTestDriver\n"
                            "\n"
                            "[keep1]\n"
                            "; the shop's database\n"
                            "Driver   = VbxTestDriver\n"
                            "Database = /data/keep1.db\n"
                            "Port=5432\n"
                            "\n"
                            "[films]\r\n"
                            "Driver=VbxTestDriver\r\n"
                            "Database=/data/films.db\r\n"
                            "\n"
                            "# trailing comment\n"
                            "[last]\n"
                            "Driver=VbxTestDriver";

// A child process that runs Work, which writes its report to the file
// descriptor it is given, and ends; -1 when no child could be made. The parent
// reads the report with ChildReport.
struct TChild {
    pid_t Pid = -1;
    int Fd = -1;
};
TChild StartChild(const std::function<void(int)> &Work)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        Work(pipeFds[1]);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    if (child < 0) {
        ::close(pipeFds[0]);
        return {};
    }
    return {child, pipeFds[0]};
}

void SendReport(int Fd, const QByteArray &Report)
{
    (void)!::write(Fd, Report.constData(), size_t(Report.size()));
}

// Everything the child wrote, once it has ended; Exited tells it ended by itself.
QByteArray ChildReport(const TChild &Child, bool *Exited = nullptr)
{
    QByteArray report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(Child.Fd, buffer, sizeof buffer)) > 0;)
        report.append(buffer, n);
    ::close(Child.Fd);
    int status = 0;
    ::waitpid(Child.Pid, &status, 0);
    if (Exited)
        *Exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return report;
}

} // namespace

class TestOdbcUserSources : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    QString UserIni;

private slots:
    void initTestCase()
    {
        if (!OdbcUserSourcesAvailable())
            QSKIP("this build has no ODBC installer library");
        UserIni = UsePrivateOdbcFiles(Env, false);
        QCOMPARE(OdbcUserSourcesFile(), UserIni);
    }

    void init() { WriteFileBytes(UserIni, UserFile); }

    void listsAndReads()
    {
        QCOMPARE(OdbcUserSourceNames(), (QStringList{QStringLiteral("keep1"), QStringLiteral("films"), QStringLiteral("last")}));
        QCOMPARE(OdbcUserSourceKeys(QStringLiteral("KEEP1")),
                 Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")},
                        {QStringLiteral("Database"), QStringLiteral("/data/keep1.db")},
                        {QStringLiteral("Port"), QStringLiteral("5432")}}));
        QCOMPARE(OdbcUserSourceKeys(QStringLiteral("films")).at(1).second, QStringLiteral("/data/films.db"));
    }

    // An edit of one source leaves every other line as it was.
    void editKeepsEveryOtherLine()
    {
        QString error;
        QVERIFY2(OdbcWriteUserSource(QStringLiteral("films"),
                                     Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")},
                                            {QStringLiteral("Database"), QStringLiteral("/data/films2.db")},
                                            {QStringLiteral("Server"), QStringLiteral("db.local")}}),
                                     error),
                 qPrintable(error));
        QByteArray expected = UserFile;
        expected.replace("Database=/data/films.db\r\n", "Database=/data/films2.db\r\nServer=db.local\r\n");
        QCOMPARE(ReadFileBytes(UserIni), expected);

        // Keys dropped and a new source added at the end: the rest stays.
        QVERIFY2(OdbcWriteUserSource(QStringLiteral("keep1"), Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")},
                                                                    {QStringLiteral("Port"), QStringLiteral("5433")}}),
                                     error),
                 qPrintable(error));
        expected.replace("Database = /data/keep1.db\nPort=5432\n", "Port=5433\n");
        QCOMPARE(ReadFileBytes(UserIni), expected);
        QVERIFY2(OdbcWriteUserSource(QStringLiteral("fresh"), Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")}}), error),
                 qPrintable(error));
        expected += "\n\n[fresh]\nDriver=VbxTestDriver\n";
        QCOMPARE(ReadFileBytes(UserIni), expected);

        // Removing one source leaves the others and every comment.
        QVERIFY2(OdbcRemoveUserSource(QStringLiteral("keep1"), error), qPrintable(error));
        expected.replace("[keep1]\n; the shop's database\nDriver   = VbxTestDriver\nPort=5433\n\n", "; the shop's database\n");
        QCOMPARE(ReadFileBytes(UserIni), expected);
        QCOMPARE(OdbcUserSourceNames(), (QStringList{QStringLiteral("films"), QStringLiteral("last"), QStringLiteral("fresh")}));
    }

    // A name in other letter case is the source that is there: its keys are
    // replaced in its place, no second section appears.
    void otherLetterCaseIsTheSameSource()
    {
        QString error;
        QVERIFY2(OdbcWriteUserSource(QStringLiteral("KEEP1"), Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")}}), error),
                 qPrintable(error));
        QCOMPARE(OdbcUserSourceNames(), (QStringList{QStringLiteral("KEEP1"), QStringLiteral("films"), QStringLiteral("last")}));
        QCOMPARE(OdbcUserSourceKeys(QStringLiteral("keep1")), Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")}}));
        const QByteArray text = ReadFileBytes(UserIni);
        QCOMPARE(text.count("[KEEP1]"), 1);
        QVERIFY(!text.contains("[keep1]"));
        QVERIFY(text.contains("films = VbxTestDriver\n"));
        QVERIFY(OdbcRemoveUserSource(QStringLiteral("Films"), error));
        QCOMPARE(OdbcUserSourceNames(), (QStringList{QStringLiteral("KEEP1"), QStringLiteral("last")}));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString drv = QStringLiteral("Driver");
        QTest::newRow("name with a new line") << "shop\n[evil]" << drv << "VbxTestDriver";
        QTest::newRow("name with a carriage return") << "shop\revil" << drv << "VbxTestDriver";
        QTest::newRow("name with [") << "sh[op" << drv << "VbxTestDriver";
        QTest::newRow("name with ]") << "sh]op" << drv << "VbxTestDriver";
        QTest::newRow("name with =") << "sh=op" << drv << "VbxTestDriver";
        QTest::newRow("blank name") << " " << drv << "VbxTestDriver";
        QTest::newRow("index of sources") << "ODBC Data Sources" << drv << "VbxTestDriver";
        QTest::newRow("index of sources, other case") << "odbc data sources" << drv << "VbxTestDriver";
        QTest::newRow("driver manager settings") << "ODBC" << drv << "VbxTestDriver";
        QTest::newRow("fallback source") << "Default" << drv << "VbxTestDriver";
        QTest::newRow("fallback source, other case") << "DEFAULT" << drv << "VbxTestDriver";
        QTest::newRow("key with a new line") << "shop" << "Database\nDriver" << "/evil.so";
        QTest::newRow("key with =") << "shop" << "Data=base" << "x";
        QTest::newRow("key with [") << "shop" << "[Data" << "x";
        QTest::newRow("key with ]") << "shop" << "Data]" << "x";
        QTest::newRow("key that is a comment") << "shop" << ";Data" << "x";
        QTest::newRow("value with a new line") << "shop" << "Database" << "a\nDriver=/evil.so";
        QTest::newRow("value with a carriage return") << "shop" << "Database" << "a\rDriver=/evil.so";
    }
    void refused()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QString error;
        TOdbcKeyValues pairs;
        if (key != QLatin1String("Driver"))
            pairs.append({QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")});
        pairs.append({key, value});
        QVERIFY(!OdbcWriteUserSource(name, pairs, error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(ReadFileBytes(UserIni), UserFile);
        // Nor can a reserved section be removed as if it were a source.
        if (OdbcReservedSourceName(name))
            QVERIFY(!OdbcRemoveUserSource(name, error));
        QCOMPARE(ReadFileBytes(UserIni), UserFile);
    }

    // A value of any length is one value.
    void longValue()
    {
        const QString value = QStringLiteral("Server=db;") + QString(5000, QLatin1Char('x')) + QStringLiteral(";end");
        QString error;
        QVERIFY2(OdbcWriteUserSource(QStringLiteral("films"), Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")},
                                                                    {QStringLiteral("Options"), value}}),
                                     error),
                 qPrintable(error));
        QCOMPARE(OdbcUserSourceKeys(QStringLiteral("films")),
                 Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")}, {QStringLiteral("Options"), value}}));
        QCOMPARE(OdbcUserSourceNames().size(), 3);
    }

    // Thousands of sources: all listed, one deep in the file removed, the rest kept.
    void thousandsOfSources()
    {
        QByteArray text = UserFile + "\n";
        for (int i = 0; i < 3000; ++i)
            text += "[source_with_a_long_name_" + QByteArray::number(i) + "]\nDriver=VbxTestDriver\nDatabase=/data/" + QByteArray::number(i)
                    + ".db\n\n";
        WriteFileBytes(UserIni, text);
        const QStringList names = OdbcUserSourceNames();
        QCOMPARE(names.size(), 3003);
        QCOMPARE(names.last(), QStringLiteral("source_with_a_long_name_2999"));
        QCOMPARE(OdbcUserSourceKeys(QStringLiteral("source_with_a_long_name_2998")).at(1).second, QStringLiteral("/data/2998.db"));
        QString error;
        QVERIFY2(OdbcRemoveUserSource(QStringLiteral("source_with_a_long_name_2998"), error), qPrintable(error));
        QCOMPARE(OdbcUserSourceNames().size(), 3002);
        QVERIFY(!OdbcUserSourceNames().contains(QStringLiteral("source_with_a_long_name_2998")));
        QByteArray expected = text;
        expected.replace("[source_with_a_long_name_2998]\nDriver=VbxTestDriver\nDatabase=/data/2998.db\n\n", "");
        QCOMPARE(ReadFileBytes(UserIni), expected);
    }

    // The disk fills while the file is written: the write reports why and the
    // old file is there whole. The limit is set in a child process.
    void fullDiskKeepsTheOldFile()
    {
        QByteArray text = UserFile + "\n";
        for (int i = 0; i < 200; ++i)
            text += "[s" + QByteArray::number(i) + "]\nDriver=VbxTestDriver\nDatabase=/data/" + QByteArray::number(i) + ".db\n\n";
        WriteFileBytes(UserIni, text);
        const TChild child = StartChild([](int Fd) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            QString error;
            const bool ok = OdbcWriteUserSource(QStringLiteral("s150"), Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")},
                                                                                {QStringLiteral("Database"), QStringLiteral("/data/new.db")}}),
                                                error);
            SendReport(Fd, (ok ? QByteArray("ok") : QByteArray("failed:")) + error.toUtf8());
        });
        QVERIFY(child.Pid > 0);
        const QByteArray report = ChildReport(child);
        QVERIFY2(report.startsWith("failed:"), report.constData());
        QVERIFY2(report.contains(UserIni.toUtf8()), report.constData());
        QVERIFY2(report.contains("too large"), report.constData());
        QCOMPARE(ReadFileBytes(UserIni), text);
        // No temporary file is left beside it.
        QCOMPARE(QDir(Env.Dir.path()).entryList(QDir::Files).filter(QStringLiteral("user.odbc.ini")),
                 QStringList{QStringLiteral("user.odbc.ini")});
    }

    // Two programs adding sources to one file at the same time: every source a
    // writer reported as written is in the file, and one it reported as not
    // written is not (the file is read anew under the lock). Two processes, 300
    // sources each, after one already there.
    void twoWriters()
    {
        WriteFileBytes(UserIni, "[first]\nDriver=VbxTestDriver\n");
        constexpr int Each = 300;
        TChild writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w] = StartChild([w, Each](int Fd) {
                // One line per source: "+name" written, "-name reason" not.
                for (int i = 0; i < Each; ++i) {
                    const QString name = QStringLiteral("w%1_%2").arg(w).arg(i);
                    QString error;
                    const bool ok = OdbcWriteUserSource(name, Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")},
                                                                     {QStringLiteral("Database"), QStringLiteral("/data/") + name}}),
                                                        error);
                    SendReport(Fd, (ok ? "+" + name.toUtf8() : "-" + name.toUtf8() + " " + error.toUtf8()) + "\n");
                }
            });
            QVERIFY(writers[w].Pid > 0);
        }
        QByteArray reports[2];
        for (int w = 0; w < 2; ++w) {
            bool exited = false;
            reports[w] = ChildReport(writers[w], &exited);
            QVERIFY(exited);
        }
        QStringList expected{QStringLiteral("first")};
        int refused = 0;
        for (const QByteArray &report : reports) {
            const QList<QByteArray> lines = report.split('\n');
            QCOMPARE(lines.size(), Each + 1);
            for (const QByteArray &line : lines) {
                if (line.startsWith('+')) {
                    expected << QString::fromUtf8(line.mid(1));
                } else if (line.startsWith('-')) {
                    // Refused only because the other writer held the file, and said so.
                    QVERIFY2(line.contains("being changed by another program"), line.constData());
                    ++refused;
                }
            }
        }
        const QStringList names = OdbcUserSourceNames();
        QCOMPARE(QSet<QString>(names.begin(), names.end()), QSet<QString>(expected.begin(), expected.end()));
        QCOMPARE(names.size() + refused, 2 * Each + 1);
        QVERIFY(!QFile::exists(UserIni + QStringLiteral(".lock")));
    }

    // A writer that cannot take the lock within a few seconds says so and leaves
    // the file as it is.
    void lockedFileIsLeftAsItIs()
    {
        QLockFile other(UserIni + QStringLiteral(".lock"));
        QVERIFY(other.tryLock(0));
        QString error;
        QVERIFY(!OdbcWriteUserSource(QStringLiteral("films"), Pairs({{QStringLiteral("Driver"), QStringLiteral("x")}}), error));
        QVERIFY2(error.contains(UserIni) && error.contains(QLatin1String("nothing was written")), qPrintable(error));
        QVERIFY(!OdbcRemoveUserSource(QStringLiteral("films"), error));
        QVERIFY2(error.contains(QLatin1String("another program")), qPrintable(error));
        QCOMPARE(ReadFileBytes(UserIni), UserFile);
        other.unlock();
        QVERIFY2(OdbcRemoveUserSource(QStringLiteral("films"), error), qPrintable(error));
    }

    // A file that cannot be replaced: the reason is named and nothing changes.
    void unwritableFolder()
    {
        if (::geteuid() == 0)
            QSKIP("the superuser writes into any folder");
        const QString dir = Env.Dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(dir));
        const QString file = dir + QStringLiteral("/odbc.ini");
        WriteFileBytes(file, UserFile);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        qputenv("ODBCINI", file.toLocal8Bit());
        QString error;
        const bool ok = OdbcWriteUserSource(QStringLiteral("films"), Pairs({{QStringLiteral("Driver"), QStringLiteral("x")}}), error);
        qputenv("ODBCINI", UserIni.toLocal8Bit());
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!ok);
        QVERIFY2(error.contains(file), qPrintable(error));
        QCOMPARE(ReadFileBytes(file), UserFile);
    }
};

VBX_TEST_MAIN(TestOdbcUserSources)
#include "tst_odbcusersources.moc"
