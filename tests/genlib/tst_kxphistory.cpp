// Saved versions of a project file: kept on every save, bounded, listed, reverted.
#include "testmain.h"
#include "genlib/KXP.h"

// Exercises the version history of a project file through the KXP interface and by looking at the
// history folder on disk. Each save first keeps the content it is about to replace, so the first
// save of a new file adds no version and save n keeps the content of save n-1 as version n-1. The
// tests write a numbered marker with each save and later read it back to tell which content a file
// holds. Each test works in its own temporary folder with its own configuration folder. Loading
// the history also holds the listed versions against pruning until a revert or a release.
class TestKxpHistory : public QObject {
    Q_OBJECT

    // Saves the project once per marker, the marker in the project's caption setting.
    static void SaveVersions(KXP &App, const QString &File, int From, int To)
    {
        // The changing marker makes each save differ from the one before, which matters because
        // identical content is not kept twice. A failing QVERIFY here leaves only this helper: the
        // failure is recorded, but the calling test runs on.
        for (int i = From; i <= To; ++i) {
            QVERIFY(App.SetSetting(QStringLiteral("Marker"), QStringLiteral("v%1").arg(i)));
            QVERIFY2(App.SaveProject(File), qPrintable(App.LastError));
        }
    }

    static QString MarkerOf(const QString &File, const QString &Config)
    {
        // A separate KXP reads the file from disk, so the answer does not depend on what the
        // calling test has in memory. A file that cannot be opened gives an empty string, which
        // matches no marker.
        KXP Other;
        Other.SetConfigFolder(Config);
        return Other.OpenProject(File, false) ? Other.GetSetting(QStringLiteral("Marker")).toString() : QString();
    }

    static QStringList VersionFiles(const QString &File)
    {
        // Sorted by name as text, not by number, so "10_" would come before "2_". A folder that
        // does not exist gives an empty list.
        return QDir(KXPHistory::Folder(File)).entryList({QStringLiteral("*.kxz")}, QDir::Files, QDir::Name);
    }

private slots:
    void revertTwoSavesBack()
    {
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("shop.kxz"));
        KXP App;
        App.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        QVERIFY(App.NewProject(QStringLiteral("shop")));
        App.Project()->setRecPerPage(10);
        SaveVersions(App, File, 1, 1);
        App.Project()->setRecPerPage(20);
        // Saves 2 and 3 keep the contents v1 and v2 as versions 1 and 2. Version 1 therefore
        // carries 10 records per page, and the file itself holds v3 with 20.
        SaveVersions(App, File, 2, 3);
        QCOMPARE(KXPHistory::Folder(File), Dir.filePath(QStringLiteral("shop.kxz.history")));

        QCOMPARE(App.LoadHistory(File, 50), 2);
        QCOMPARE(App.HistoryCount(), 2);
        const KXPHistoryEntry *Newest = App.GetHistoryEntry(1);
        const KXPHistoryEntry *Oldest = App.GetHistoryEntry(2);
        // Entries are counted from 1 with the newest first, and an index outside the list gives a
        // null pointer.
        QVERIFY(Newest && Oldest && !App.GetHistoryEntry(0) && !App.GetHistoryEntry(3));
        QCOMPARE(Newest->VersionText, QStringLiteral("2"));
        QCOMPARE(Oldest->VersionText, QStringLiteral("1"));
        QCOMPARE(Oldest->VersionId, QStringLiteral("1"));
        QVERIFY(Oldest->Detail.startsWith(QStringLiteral("saved ") + Oldest->Saved.toString(QStringLiteral("yyyy-MM-dd"))));
        QVERIFY(Oldest->Detail.endsWith(QStringLiteral(" KB")) || Oldest->Detail.endsWith(QStringLiteral(" bytes")));

        // Two saves back: the first version, with its settings.
        App.Project()->setRecPerPage(30);
        QVERIFY(App.Modified());
        QVERIFY2(App.RevertProject(File, Oldest->VersionId), qPrintable(App.LastError));
        // The project in memory is not touched.
        QVERIFY(App.Modified());
        QCOMPARE(App.Project()->RecPerPage(), 30);
        const QString Config = Dir.filePath(QStringLiteral("config"));
        QCOMPARE(MarkerOf(File, Config), QStringLiteral("v1"));
        {
            KXP Reopened;
            Reopened.SetConfigFolder(Config);
            QVERIFY(Reopened.OpenProject(File, true));
            QCOMPARE(Reopened.Project()->RecPerPage(), 10);
            QCOMPARE(Reopened.Project()->ProjName(), QStringLiteral("shop"));
        }
        // The content the revert replaced became the newest version: the revert can be undone.
        QCOMPARE(App.LoadHistory(File, 50), 3);
        // The file held v3 when it was reverted, so version 3 is v3. Newest and Oldest belong to
        // the earlier listing and are not used after this reload.
        QCOMPARE(App.GetHistoryEntry(1)->VersionId, QStringLiteral("3"));
        QVERIFY(App.RevertProject(File, QStringLiteral("3")));
        QCOMPARE(MarkerOf(File, Config), QStringLiteral("v3"));
    }

    void boundHolds_data()
    {
        QTest::addColumn<int>("bound");
        QTest::addColumn<int>("kept");
        // Six saves make five versions. A bound of 3 leaves 5, 4 and 3, a bound of 1 leaves only
        // 5, a bound of 50 leaves all five, and 0 switches the history off.
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("more than saved") << 50 << 5;
        QTest::newRow("off") << 0 << 0;
    }

    void boundHolds()
    {
        QFETCH(int, bound);
        QFETCH(int, kept);
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("shop.kxz"));
        KXP App;
        App.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        App.SetMaxBackupCount(bound);
        QCOMPARE(App.MaxBackupCount(), bound);
        QVERIFY(App.NewProject(QStringLiteral("shop")));
        SaveVersions(App, File, 1, 6);
        QCOMPARE(VersionFiles(File).size(), kept);
        QCOMPARE(App.LoadHistory(File, 50), kept);
        // The second argument limits the listing, not what is stored: with five versions kept it
        // still returns 2, and with one kept it returns 1.
        QCOMPARE(App.LoadHistory(File, 2), std::min(kept, 2));
        QCOMPARE(App.LoadHistory(File, 0), 0);
        // The last call loaded no entries, so the list must be loaded again before one is read.
        // With nothing kept there is no entry 1 to read.
        if (kept > 0) {
            // The newest versions are the ones kept.
            QCOMPARE(App.LoadHistory(File, 50), kept);
            QCOMPARE(App.GetHistoryEntry(1)->VersionId, QStringLiteral("5"));
            // Version 5 was made by save 6 from the content of save 5. The marker is searched in
            // the raw bytes of the version file.
            QCOMPARE(ReadFileBytes(App.GetHistoryEntry(1)->FileName).contains("v5"), true);
            // The oldest survivor: with 3 kept it is 6 - 3 = 3, with 5 kept it is 6 - 5 = 1.
            QCOMPARE(App.GetHistoryEntry(kept)->VersionId, QString::number(6 - kept));
        }
    }

    // A version chosen from the list survives saves made before the revert (the
    // open project may be saved first), even at the bound.
    void listedVersionsAreHeld()
    {
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("shop.kxz"));
        KXP App;
        App.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        App.SetMaxBackupCount(3);
        QVERIFY(App.NewProject(QStringLiteral("shop")));
        SaveVersions(App, File, 1, 4);   // versions 1..3
        QCOMPARE(App.LoadHistory(File, 3), 3);
        // The id is copied out, so it does not depend on the list entry while further saves are
        // made.
        const QString OldestId = App.GetHistoryEntry(3)->VersionId;
        QCOMPARE(OldestId, QStringLiteral("1"));
        // Adds version 4. With a bound of 3 this would push out version 1, were it not held by the
        // listing above.
        SaveVersions(App, File, 5, 5);
        QVERIFY2(App.RevertProject(File, OldestId), qPrintable(App.LastError));
        QCOMPARE(MarkerOf(File, Dir.filePath(QStringLiteral("config"))), QStringLiteral("v1"));
        // Released: the bound applies again.
        QCOMPARE(VersionFiles(File).size(), 3);
        SaveVersions(App, File, 6, 6);
        QCOMPARE(VersionFiles(File).size(), 3);
    }

    void identicalSavesAreKeptOnce()
    {
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("shop.kxz"));
        KXP App;
        App.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        QVERIFY(App.NewProject(QStringLiteral("shop")));
        // The first save finds no file to keep and the second keeps version 1. The third and
        // fourth would keep the same content again and add nothing.
        for (int i = 0; i < 4; ++i)
            QVERIFY(App.SaveProject(File));
        QCOMPARE(VersionFiles(File).size(), 1);
    }

    void revertFailuresLeaveTheFile_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("corrupt");
        QTest::newRow("unknown id") << QStringLiteral("99") << false;
        // An id is not a path: a text that would lead out of the history folder has to fail like
        // an unknown number.
        QTest::newRow("not a number") << QStringLiteral("../shop") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("broken version") << QStringLiteral("1") << true;
    }

    void revertFailuresLeaveTheFile()
    {
        QFETCH(QString, id);
        QFETCH(bool, corrupt);
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("shop.kxz"));
        KXP App;
        App.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        QVERIFY(App.NewProject(QStringLiteral("shop")));
        SaveVersions(App, File, 1, 2);
        if (corrupt) {
            // Two saves leave exactly one version, so the first name in the list is version 1, the
            // id this row asks for.
            QFile F(QDir(KXPHistory::Folder(File)).filePath(VersionFiles(File).at(0)));
            QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Cut off inside a tag, so it cannot be parsed as a project. F is closed at the end of
            // the block, which puts the bytes on disk before the revert reads them.
            F.write("<velobrix-project version=\"1\"><project");
        }
        // Both snapshots are taken after the damage, so any difference later on comes from the
        // failed revert.
        const QByteArray Before = ReadFileBytes(File);
        const QStringList VersionsBefore = VersionFiles(File);
        QVERIFY(!App.RevertProject(File, id));
        QVERIFY(!App.LastError.isEmpty());
        QCOMPARE(ReadFileBytes(File), Before);
        // A failed revert must not keep the current content as a new version either, although a
        // successful one does.
        QCOMPARE(VersionFiles(File), VersionsBefore);
        // An empty file name is an error for both calls. LoadHistory reports it as 0 entries, so
        // only LastError tells it from a file without history.
        QVERIFY(!App.RevertProject(QString(), QStringLiteral("1")));
        QCOMPARE(App.LoadHistory(QString(), 5), 0);
        QVERIFY(!App.LastError.isEmpty());
    }

    // When the earlier version cannot be kept, nothing is saved.
    void historyFailureStopsTheSave()
    {
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("shop.kxz"));
        KXP App;
        App.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        QVERIFY(App.NewProject(QStringLiteral("shop")));
        SaveVersions(App, File, 1, 1);
        {
            // After a single save there is no history folder yet, so its name is free. Opening the
            // file for writing creates it, and the block closes it again.
            QFile Blocker(KXPHistory::Folder(File));   // a file where the folder should be
            QVERIFY(Blocker.open(QIODevice::WriteOnly));
        }
        const QByteArray Before = ReadFileBytes(File);
        QVERIFY(App.SetSetting(QStringLiteral("Marker"), QStringLiteral("v2")));
        QVERIFY(!App.SaveProject(File));
        QVERIFY2(App.LastError.contains(QStringLiteral("history")), qPrintable(App.LastError));
        // The operating system's reason is part of the message.
        QVERIFY2(App.LastError.contains(QStringLiteral("File exists")) || App.LastError.contains(QStringLiteral("Not a directory")),
                 qPrintable(App.LastError));
        QCOMPARE(ReadFileBytes(File), Before);
        // The project still counts as changed, so the unsaved marker v2 is not taken for stored.
        QVERIFY(App.Modified());
        // History off: the save goes through.
        App.SetMaxBackupCount(0);
        // The blocking file is still in place: with a bound of 0 the save does not need the
        // history folder at all.
        QVERIFY(App.SaveProject(File));
        QCOMPARE(App.LoadHistory(File, 10), 0);
    }

    void failedSaveAddsNoVersion()
    {
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("shop.kxz"));
        KXP App;
        // The key of sealed passwords cannot be made below a plain file: sealing fails
        // after the earlier version was kept.
        QFile Blocker(Dir.filePath(QStringLiteral("blocker")));
        QVERIFY(Blocker.open(QIODevice::WriteOnly));
        Blocker.close();
        App.SetConfigFolder(Dir.filePath(QStringLiteral("blocker/config")));
        QVERIFY(App.NewProject(QStringLiteral("shop")));
        // This save succeeds despite the impossible configuration folder, because no password is
        // set yet and no key is needed.
        SaveVersions(App, File, 1, 1);
        const QByteArray Before = ReadFileBytes(File);
        App.Project()->setAdminPassword(QStringLiteral("Adm1n-secret"));
        QVERIFY(!App.SaveProject(File));
        QVERIFY2(App.LastError.contains(QStringLiteral("Not a directory")), qPrintable(App.LastError));
        QCOMPARE(ReadFileBytes(File), Before);
        // Version 1 had already been written when sealing failed, so an empty folder means that
        // the save took it back.
        QCOMPARE(VersionFiles(File), QStringList());
        QCOMPARE(App.LoadHistory(File, 10), 0);
    }

    void versionNumbersOfAnyLength()
    {
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("shop.kxz"));
        KXP App;
        App.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        QVERIFY(App.NewProject(QStringLiteral("shop")));
        SaveVersions(App, File, 1, 1);
        const QString Folder = KXPHistory::Folder(File);
        // The one save so far kept no version, so the folder has to be made by hand. mkpath also
        // succeeds when it already exists.
        QVERIFY(QDir().mkpath(Folder));
        // Numbers of 13, 20 and 30 digits. The 20-digit one exceeds the largest unsigned 64-bit
        // value, 18446744073709551615, so ids cannot be handled as machine integers.
        const QStringList Long = {QStringLiteral("1234567890123_20240101-000000.kxz"),
                                  QStringLiteral("99999999999999999999_20240102-000000.kxz"),
                                  QStringLiteral("123456789012345678901234567890_20240103-000000.kxz")};
        for (const QString &Name : Long) {
            QFile F(QDir(Folder).filePath(Name));
            QVERIFY(F.open(QIODevice::WriteOnly));
            F.write("an earlier version");
        }
        QCOMPARE(App.LoadHistory(File, 10), 3);
        // Comparing the names as text would put the one beginning with 9 on top; here the 30-digit
        // number is the newest.
        QCOMPARE(App.GetHistoryEntry(1)->VersionId, QStringLiteral("123456789012345678901234567890"));
        QCOMPARE(App.GetHistoryEntry(3)->VersionId, QStringLiteral("1234567890123"));
        // The three versions just listed are held, and the pruning expected below could not remove
        // them while they are.
        App.ReleaseHistory();
        // The next version follows the largest number, and the bound prunes the long names too.
        App.SetMaxBackupCount(2);
        // Keeps v1 under the number ending in 891, one above the largest. That makes four
        // versions, and the bound of 2 leaves the two highest.
        SaveVersions(App, File, 2, 2);
        QCOMPARE(App.LoadHistory(File, 10), 2);
        QCOMPARE(App.GetHistoryEntry(1)->VersionId, QStringLiteral("123456789012345678901234567891"));
        QCOMPARE(App.GetHistoryEntry(2)->VersionId, QStringLiteral("123456789012345678901234567890"));
        QByteArray Data;
        QString Error;
        QVERIFY2(KXPHistory::ReadVersion(File, QStringLiteral("123456789012345678901234567891"), Data, Error), qPrintable(Error));
        // The save that wrote v2 kept the content it replaced, so the newest version holds v1.
        QVERIFY(Data.contains("v1"));
    }
};

VBX_TEST_MAIN(TestKxpHistory)
#include "tst_kxphistory.moc"
