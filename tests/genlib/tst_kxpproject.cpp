// Project lifecycle of the generator library: save and reopen, the modified
// flag, invalid project files, failed saves, defaults of new projects and the
// link to the database.
#include "testmain.h"
#include "genlib/KXP.h"
#include "genlib/KXPExtensions.h"
#include <latch>
#include <thread>
#include <vector>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

// Drives KXP objects through real files in one temporary folder that lives as long as the test
// object. Qt Test runs the private slots as tests, and a slot ending in _data fills the rows that
// its partner fetches one at a time. Connection() and Schema() supply fixed input, MakeProject()
// turns it into a richly changed project, and CompareObjects() and Dump() reduce projects to
// something that can be compared. Separate KXP objects stand for separate programs or users. As
// the folder is shared, tests keep to file names of their own, and initTestCase() must set the
// configuration folder before the first KXP is made.
class TestKxpProject : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    // Only joins the name to the folder; nothing is created, so a test can also ask for a file
    // that must not exist.
    QString Path(const QString &Name) const { return Dir.filePath(Name); }

    // The password is an unusual text on purpose: tests search saved bytes and progress messages
    // for it, and a hit can then only be a leak.
    static TKXPConnection Connection()
    {
        TKXPConnection C;
        C.Name = QStringLiteral("shop");
        C.Type = QStringLiteral("MySQL");
        C.Host = QStringLiteral("db.example");
        C.Port = 3306;
        C.User = QStringLiteral("app");
        C.Password = QStringLiteral("pw-Secret-42");
        C.DatabaseName = QStringLiteral("shop");
        return C;
    }

    // Tests reach into this result by position: table 0 is orders, table 2 the view, field 1 of
    // orders is name and field 2 is kind. Reordering or inserting entries changes what those tests
    // damage or drop.
    static TSchema Schema()
    {
        TSchemaField Id{QStringLiteral("id"), 3, QStringLiteral("int"), 4};
        // Sets all three flags at once; applySchema() expects them on the field and "id" as the
        // table's key.
        Id.PrimaryKey = Id.AutoIncrement = Id.NotNull = true;
        Id.Attributes = 0x10;
        TSchemaField Name{QStringLiteral("name"), 202, QStringLiteral("varchar(50)"), 50};
        // The two bits combine to 0x24, the value applySchema() looks for in FldAttributes().
        Name.Attributes = 0x4 | 0x20;
        // With this type text the numeric type 129 does not carry over as the native type:
        // applySchema() expects 247 here, while it expects 3 for the id field of type 3.
        TSchemaField Kind{QStringLiteral("kind"), 129, QStringLiteral("enum('a','b')"), 1};
        TSchemaField Shape{QStringLiteral("shape"), 0, QStringLiteral("geometry")};
        // The one field that differs from the default for support, so a saved file may hold this
        // setting as False but not as True.
        Shape.Supported = false;
        TSchema S;
        S.Tables.append({QStringLiteral("orders"), {}, false, {}, {Id, Name, Kind}});
        S.Tables.append({QStringLiteral("customers"), {}, false, {}, {Id, Name, Shape}});
        // The third value marks a view and the fourth is its SQL. The line break inside it
        // matters: XML parsers turn a raw line break in an attribute into a blank, so it survives
        // a save only if it is written in another form.
        S.Tables.append({QStringLiteral("big_orders"), {}, true, QStringLiteral("SELECT * FROM orders\nWHERE id > 10"), {Id}});
        return S;
    }

    // Two tables with changed settings, a view, a report with a chart, named settings.
    void MakeProject(KXP &App)
    {
        // A failed check returns from this helper alone and the calling test runs on, so the first
        // failure in the log is the one to read.
        QVERIFY(App.NewProject(QStringLiteral("demo")));
        // Creates the database and its tables, which the lookups by name below depend on.
        QVERIFY(App.ApplySchema(Connection(), Schema()));
        KXPProject *P = App.Project();
        // The default is 20, so 50 counts as a change and is stored; other tests look for 50 to
        // see that project settings were read.
        P->setRecPerPage(50);
        P->setExportPdf(true);
        P->setSmtpServerPort(587);
        P->setAdminPassword(QStringLiteral("admin-Secret-7"));
        // Tab, line feed and carriage return are all changed by XML attribute normalization unless
        // they are escaped; saveAndReopen() demands them back unaltered.
        P->setUserStyles(QStringLiteral("body {\n\tcolor: red;\r\n}"));
        // Collects the hard cases for XML: markup characters and quotes need escaping, the emoji
        // is a surrogate pair in a QString, and character 7 is not allowed in XML 1.0 even as a
        // character reference, so it needs an encoding of its own.
        P->setHTMLTitle(QStringLiteral("Bell \x07 & <Co> \"quoted\" \U0001F600"));
        // The named settings cover bool, int, text, double and a 64-bit integer, because
        // saveAndReopen() compares the type of each value as well as the value.
        App.SetSetting(QStringLiteral("GenAll"), false);
        App.SetSetting(QStringLiteral("OracleDirect"), 1);
        App.SetSetting(QStringLiteral("NodeMaxOldSpaceSize"), QStringLiteral("4096"));
        // 0.1 has no exact binary form, so the saved text needs enough digits to give back the
        // same double.
        App.SetSetting(QStringLiteral("Ratio"), 0.1);
        // 1 shifted by 40 is 1,099,511,627,776, beyond 32 bits, so reading it back as an int would
        // lose it.
        App.SetSetting(QStringLiteral("Big"), 1LL << 40);
        KXPTable *O = App.Database()->Table(QStringLiteral("orders"));
        O->setTblCaption(QStringLiteral("Orders"));
        O->setTblGen(false);
        // A negative number, to show that the sign survives the file.
        O->setTblRecPerPage(-1);
        O->setTblFilter(QStringLiteral("status = 'open'"));
        KXPField *F = O->Fields()->Item(QStringLiteral("name"));
        F->setFldCaption(QStringLiteral("Customer name"));
        F->setFldEditTag(QStringLiteral("TEXTAREA"));
        // 8,589,934,592, again too large for 32 bits; applyTable() also expects it to outlive a
        // reload of the table.
        F->setFldInputMaxLength(1LL << 33);
        F->setFldList(false);
        KXPTable *C = App.Database()->Table(QStringLiteral("customers"));
        C->setTblAuditTrail(true);
        C->Fields()->Item(QStringLiteral("id"))->setFldSortOrder(1);
        // The report joins the tables of the database, which makes four with the three from
        // Schema(). It is added before the chart because the chart names it.
        KXPTable *R = App.AddReport(QStringLiteral("Sales"), QStringLiteral("orders"));
        R->setTblReportType(QStringLiteral("summary"));
        KXPChart *Ch = App.AddChart(QStringLiteral("By kind"), QStringLiteral("Sales"));
        Ch->setChartType(1001);
        Ch->setYFieldName(QStringLiteral("id|name"));
        Ch->setShow(false);
    }

    // Walks the setting ids of A's schema and reads both objects by the same id, so both must be
    // of the same kind of object. A mismatch names the setting and returns from this helper only.
    static void CompareObjects(const KXPSettingsObject &A, const KXPSettingsObject &B)
    {
        const KXPSchema &S = A.SettingSchema();
        for (int Id = 0; Id < S.Count(); ++Id) {
            const QVariant X = A.Value(Id), Y = B.Value(Id);
            // The type is checked apart because QVariant finds an int and a 64-bit integer of
            // equal number equal.
            QVERIFY2(X == Y && X.typeId() == Y.typeId(), qPrintable(S.Def(Id).Name));
        }
        // Equal values can hide a default that one side stored explicitly; equal counts of stored
        // values rule that out.
        QCOMPARE(A.StoredValues().Count(), B.StoredValues().Count());
    }

    // Gives a one-line snapshot for tests that must show a project was left alone: project name,
    // number of databases, then name, field count and stored setting count of each table. The
    // orders table of MakeProject() starts as "orders:3:". It records counts, not the values
    // themselves.
    static QString Dump(const KXPProject &P)
    {
        QStringList L{P.ProjName(), QString::number(P.Databases()->Count())};
        for (const auto &D : *P.Databases())
            for (const auto &T : *D->Tables())
                L << T->Name() + QLatin1Char(':') + QString::number(T->Fields()->Count()) + QLatin1Char(':')
                        + QString::number(T->StoredValues().Count());
        return L.join(u',');
    }

private slots:
    void initTestCase()
    {
        // If the folder could not be made, a failure here makes Qt Test skip the tests that
        // follow.
        QVERIFY(Dir.isValid());
        // Must come before any test makes a KXP. Most tests never call SetConfigFolder() and leave
        // the choice of folder to the library.
        qputenv("VBX_CONFIG_DIR", Path(QStringLiteral("config")).toLocal8Bit());
    }

    // Extension settings are found by names in any letter case, also beyond ASCII,
    // and kept in the order of their names so that saved files stay alike.
    void extensionValuesByName()
    {
        KXPProject project;
        KXPExtensionValues &values = *project.ExtensionValues();
        // A name that was never set gives an invalid QVariant, which is how absent differs from a
        // stored value such as 0.
        QVERIFY(!values.Get(QStringLiteral("Picker"), QStringLiteral("t"), QStringLiteral("f"), QStringLiteral("step")).isValid());
        values.Set(QStringLiteral("Picker"), QStringLiteral("Bestellungen"), QStringLiteral("Größe"), QStringLiteral("Step"), 5);
        values.Set(QStringLiteral("Picker"), QStringLiteral("artikel"), QStringLiteral("ID"), QStringLiteral("step"), 7);
        // Ö has to match ö, which ASCII folding would miss. The ß is the same in both texts, so no
        // rule that turns it into two letters is needed.
        QCOMPARE(values.Get(QStringLiteral("PICKER"), QStringLiteral("bestellungen"), QStringLiteral("GRÖßE"), QStringLiteral("step")).toInt(), 5);
        QCOMPARE(values.Get(QStringLiteral("picker"), QStringLiteral("ARTIKEL"), QStringLiteral("id"), QStringLiteral("STEP")).toInt(), 7);
        // "d" is the end of the stored field name "ID"; a match on part of a name would wrongly
        // find 7.
        QVERIFY(!values.Get(QStringLiteral("picker"), QStringLiteral("artikel"), QStringLiteral("d"), QStringLiteral("step")).isValid());
        const QList<KXPExtensionValue> all = values.Values();
        QCOMPARE(all.size(), 2);
        // Set second but listed first, because the order ignores case. By character code
        // "Bestellungen" would lead, as B is 66 and a is 97.
        QCOMPARE(all.first().Table, QStringLiteral("artikel"));
        // Setting an invalid value removes the entry, and the entry is found although the letter
        // case differs from the one it was set with. The count drops from 2 to 1.
        values.Set(QStringLiteral("PICKER"), QStringLiteral("ARTIKEL"), QStringLiteral("id"), QStringLiteral("Step"), QVariant());
        QCOMPARE(values.Count(), 1);
    }

    void saveAndReopen()
    {
        KXP App;
        MakeProject(App);
        const QString File = Path(QStringLiteral("demo.kxz"));
        QVERIFY2(App.SaveProject(File), qPrintable(App.LastError));
        QVERIFY(App.LastError.isEmpty());

        // A second KXP has nothing but the file to go by, so whatever it shows must have been
        // written.
        KXP Other;
        // The second argument is what SynchronizeOnOpen() reports two lines on; the other tests
        // pass false.
        QVERIFY2(Other.OpenProject(File, true), qPrintable(Other.LastError));
        QVERIFY(Other.ProjectOpen());
        QVERIFY(Other.SynchronizeOnOpen());
        // Filling a project from its file must not count as an edit.
        QVERIFY(!Other.Modified());
        KXPProject *A = App.Project(), *B = Other.Project();
        QCOMPARE(B->FileName(), File);
        QCOMPARE(B->LoadError, QString());
        CompareObjects(*A, *B);
        // Compared before the loop so that a setting missing in the file is reported as a missing
        // name, not as a wrong value.
        QCOMPARE(B->NamedSettingNames(), A->NamedSettingNames());
        for (const QString &N : A->NamedSettingNames()) {
            QCOMPARE(B->NamedSetting(N), A->NamedSetting(N));
            QCOMPARE(B->NamedSetting(N).typeId(), A->NamedSetting(N).typeId());
        }
        QCOMPARE(Other.DatabaseCount(), 1);
        CompareObjects(*App.Database(), *Other.Database());
        QCOMPARE(Other.Database()->Password(), QString()); // never written
        // Compares the order of the tables along with their names.
        QCOMPARE(Other.Database()->Tables()->Names(), App.Database()->Tables()->Names());
        for (const auto &T : *App.Database()->Tables()) {
            // Looked up by name in the reopened project and checked for null before use.
            KXPTable *U = Other.Database()->Table(T->Name());
            QVERIFY(U);
            QCOMPARE(U->Kind(), T->Kind());
            CompareObjects(*T, *U);
            // This check also guards the loop below: it returns on any difference, so the
            // dereferenced Item() is asked only for names that are known to be there. The chart
            // names serve the same way.
            QCOMPARE(U->Fields()->Names(), T->Fields()->Names());
            for (const auto &F : *T->Fields())
                CompareObjects(*F, *U->Fields()->Item(F->Name()));
            QCOMPARE(U->Charts()->Names(), T->Charts()->Names());
            for (const auto &C : *T->Charts())
                CompareObjects(*C, *U->Charts()->Item(C->Name()));
        }
        // Readable again because both KXP objects use the same configuration folder and so the
        // same key; secretsNeedTheKey() covers the other case.
        QCOMPARE(B->AdminPassword(), QStringLiteral("admin-Secret-7"));
        QCOMPARE(B->HTMLTitle(), A->HTMLTitle());
        QCOMPARE(B->UserStyles(), A->UserStyles());

        // Only changed settings are written; no password is written in the clear.
        const QByteArray Text = ReadFileBytes(File);
        QVERIFY(Text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(Text.contains("<velobrix-project version=\"1\">"));
        QVERIFY(Text.contains("TblCaption=\"Orders\""));
        QVERIFY(Text.contains("TblGen=\"False\""));
        // True is the default for TblGen, so only orders, where it was switched off, may mention
        // the setting.
        QVERIFY(!Text.contains("TblGen=\"True\""));
        QVERIFY(!Text.contains("FldSupported=\"True\""));
        // Nothing in MakeProject() touches this setting, so not even its name may appear.
        QVERIFY(!Text.contains("TblExportPrint"));
        QVERIFY(!Text.contains("pw-Secret-42"));
        QVERIFY(!Text.contains("admin-Secret-7"));
        // The prefix marks a sealed value in the file; damagedKeyKeepsSealedValue() looks for it
        // too.
        QVERIFY(Text.contains("AdminPassword=\"enc1:"));
    }

    void secretsNeedTheKey()
    {
        KXP App;
        MakeProject(App);
        const QString File = Path(QStringLiteral("secret.kxz"));
        QVERIFY(App.SaveProject(File));
        // The first save of a password has to leave the key file behind in the configuration
        // folder.
        const QFileInfo Key(QDir(App.ConfigFolder()).filePath(QStringLiteral("project.key")));
        QVERIFY(Key.exists());
        // Masks the read and write bits of group and others, and expects none of them. Mode 0600
        // passes; 0640 fails on ReadGroup.
        QCOMPARE(Key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                      | QFileDevice::WriteOther), QFileDevice::Permissions());
        KXP Elsewhere;
        // A folder without the key stands for another user or machine.
        Elsewhere.SetConfigFolder(Path(QStringLiteral("other-user")));
        QVERIFY(Elsewhere.OpenProject(File, false));
        // A password that cannot be unsealed comes back empty and does not stop the open; ordinary
        // settings, such as the 50 records per page, are still read.
        QCOMPARE(Elsewhere.Project()->AdminPassword(), QString());
        QCOMPARE(Elsewhere.Project()->RecPerPage(), 50);
    }

    // Another key, or a damaged one: the user is told and the sealed value stays in
    // the file until a new password is set.
    void damagedKeyKeepsSealedValue_data()
    {
        QTest::addColumn<QByteArray>("Key");
        // The right length of 32 bytes but not the key that sealed the values, so only unsealing
        // can show the mismatch.
        QTest::newRow("other bytes") << QByteArray(32, 'k');
        // Five bytes cannot be a key at all, which adds the case in which the file itself is set
        // aside.
        QTest::newRow("truncated") << QByteArray("short");
    }

    void damagedKeyKeepsSealedValue()
    {
        QFETCH(QByteArray, Key);
        // Each row damages its own key. In the shared configuration folder this would break other
        // tests that save passwords.
        QTemporaryDir Config;
        const QString File = Path(QStringLiteral("sealed-%1.kxz").arg(QTest::currentDataTag()).replace(u' ', u'-'));
        QString Sealed;
        {
            // The inner block ends this KXP before the key file is replaced, so the later open
            // cannot profit from anything it still held in memory.
            KXP App;
            App.SetConfigFolder(Config.path());
            MakeProject(App);
            App.Project()->setSmtpServerPassword(QStringLiteral("smtp-Secret-9"));
            QVERIFY2(App.SaveProject(File), qPrintable(App.LastError));
        }
        const QByteArray Original = ReadFileBytes(File);
        // Cuts out one attribute with its closing quote, or gives an empty text if it is missing.
        // For ` AdminPassword="enc1:x"` the name is at 1, the search for the end starts at 1 + 13
        // + 2 = 16, the quote is at 22, and 22 characters are returned.
        const auto SealedOf = [](const QByteArray &Text, const QByteArray &Name) {
            const qsizetype At = Text.indexOf(Name + "=\"");
            return At < 0 ? QByteArray() : Text.mid(At, Text.indexOf('"', At + Name.size() + 2) - At + 1);
        };
        // Makes sure the helper finds something; otherwise the comparisons further down could pass
        // by matching empty with empty.
        QVERIFY(SealedOf(Original, "AdminPassword").contains("enc1:"));
        // Written after the project file, so the values in that file were sealed with a key that
        // no longer exists.
        WriteFileBytes(QDir(Config.path()).filePath(QStringLiteral("project.key")), Key);

        KXP App;
        App.SetConfigFolder(Config.path());
        QVERIFY2(App.OpenProject(File, false), qPrintable(App.LastError));
        // The open succeeds in spite of the wrong key and gives an empty password, with the reason
        // in OpenWarning() and not as an error.
        QCOMPARE(App.Project()->AdminPassword(), QString());
        const QString Warning = App.OpenWarning();
        // Each setting that could not be unsealed must be named, so that the user knows which
        // passwords to enter again.
        QVERIFY2(Warning.contains(QStringLiteral("AdminPassword")) && Warning.contains(QStringLiteral("SmtpServerPassword")),
                 qPrintable(Warning));
        QVERIFY2(Warning.contains(QStringLiteral("project.key")), qPrintable(Warning));
        // Saved again (with another change): the sealed values are still there.
        App.Project()->setRecPerPage(77);
        QVERIFY2(App.SaveProject(File), qPrintable(App.LastError));
        const QByteArray Again = ReadFileBytes(File);
        // Compares the sealed text byte for byte. Writing the empty password seen in memory would
        // destroy a value that the old key could still open.
        QCOMPARE(SealedOf(Again, "AdminPassword"), SealedOf(Original, "AdminPassword"));
        QCOMPARE(SealedOf(Again, "SmtpServerPassword"), SealedOf(Original, "SmtpServerPassword"));
        // A new password replaces its sealed value; the other one stays.
        App.Project()->setAdminPassword(QStringLiteral("new-Admin-1"));
        QVERIFY2(App.SaveProject(File), qPrintable(App.LastError));
        const QByteArray Third = ReadFileBytes(File);
        QVERIFY(SealedOf(Third, "AdminPassword") != SealedOf(Original, "AdminPassword"));
        // The file now mixes two keys: the admin password is sealed with the present one, the mail
        // password still with the lost one.
        QCOMPARE(SealedOf(Third, "SmtpServerPassword"), SealedOf(Original, "SmtpServerPassword"));
        QVERIFY(!Third.contains("new-Admin-1"));
        // A fresh reader shows that the new password was sealed with a key that is on disk, also
        // in the truncated row, where the damaged file could not serve as one.
        KXP Reader;
        Reader.SetConfigFolder(Config.path());
        QVERIFY(Reader.OpenProject(File, false));
        QCOMPARE(Reader.Project()->AdminPassword(), QStringLiteral("new-Admin-1"));
        // A damaged key file is moved aside, never written over.
        if (Key.size() != 32)
            QCOMPARE(ReadFileBytes(QDir(Config.path()).filePath(QStringLiteral("project.key.damaged"))), Key);
    }

    // Two programs editing one file: the second save is refused, nothing is lost.
    void concurrentSaveIsRefused()
    {
        const QString File = Path(QStringLiteral("shared.kxz"));
        // Two KXP objects in one process act as the two programs.
        KXP First, Second;
        MakeProject(First);
        QVERIFY(First.SaveProject(File));
        // From here on both hold the same state of the file, so whichever saves first makes the
        // other one's state stale.
        QVERIFY(Second.OpenProject(File, false));
        First.Project()->setRecPerPage(31);
        QVERIFY2(First.SaveProject(File), qPrintable(First.LastError));
        // Kept to prove that the refused save below did not touch the file.
        const QByteArray FirstEdit = ReadFileBytes(File);
        Second.Project()->setHTMLTitle(QStringLiteral("second"));
        QVERIFY(!Second.SaveProject(File));
        // SaveConflict() separates a refusal that the caller may override from a save that simply
        // failed.
        QVERIFY(Second.SaveConflict());
        QVERIFY2(Second.LastError.contains(QStringLiteral("changed by another program")), qPrintable(Second.LastError));
        QCOMPARE(ReadFileBytes(File), FirstEdit);
        // The edit is still unsaved, so the flag must stay set or closing would drop it without a
        // question.
        QVERIFY(Second.Modified());
        // The first program saves on without a question: the file is still its own.
        First.Project()->setRecPerPage(32);
        QVERIFY2(First.SaveProject(File), qPrintable(First.LastError));
        // The caller's word overwrites; from then on the file is the second's.
        QVERIFY2(Second.SaveProject(File, true), qPrintable(Second.LastError));
        QVERIFY(!Second.SaveConflict());
        QVERIFY(ReadFileBytes(File).contains("second"));
        // The roles are now reversed: the forced save made the first program's state the stale
        // one.
        QVERIFY(!First.SaveProject(File));
        QVERIFY(First.SaveConflict());
        // No force is needed any more, since the last write was its own.
        QVERIFY(Second.SaveProject(File));
        // A file this program never had is not written over either.
        const QString Foreign = Path(QStringLiteral("foreign.kxz"));
        WriteFileBytes(Foreign, "not mine");
        // A file that exists but was never opened or saved by this KXP gets the same refusal.
        QVERIFY(!Second.SaveProject(Foreign));
        QVERIFY(Second.SaveConflict());
        QCOMPARE(ReadFileBytes(Foreign), QByteArray("not mine"));
    }

    // Two programs saving one file at the same instant: one save wins, the other is
    // asked like any save after a change on disk, and no edit is lost unseen.
    void simultaneousSavesAreOneStep()
    {
        const QString File = Path(QStringLiteral("together.kxz"));
        // The order in which the threads run differs from time to time, so several rounds give
        // both outcomes and tight overlaps a chance.
        for (int Round = 0; Round < 8; ++Round) {
            KXP First, Second;
            MakeProject(First);
            // Removes the file of the round before. To this round's new KXP it would be a foreign
            // file, and the first save would be refused.
            QFile::remove(File);
            QVERIFY(First.SaveProject(File));
            QVERIFY(Second.OpenProject(File, false));
            // The titles differ so that the file itself tells which save won.
            First.Project()->setHTMLTitle(QStringLiteral("first"));
            Second.Project()->setHTMLTitle(QStringLiteral("second"));
            // Holds each thread until both have arrived, so that the saves start as close together
            // as possible.
            std::latch Start(2);
            // Each thread writes only its own element and the results are read after the joins, so
            // no lock is needed here.
            bool Saved[2] = {false, false};
            KXP *Apps[2] = {&First, &Second};
            std::vector<std::thread> Threads;
            // The index is captured by value; by reference both threads would see it change as the
            // loop goes on.
            for (int i = 0; i < 2; ++i)
                Threads.emplace_back([&, i] {
                    Start.arrive_and_wait();
                    Saved[i] = Apps[i]->SaveProject(File);
                });
            for (std::thread &T : Threads)
                T.join();
            // Exactly one may succeed. Two successes would mean an edit overwritten unseen, two
            // failures that the saves blocked each other.
            QVERIFY2(Saved[0] != Saved[1], qPrintable(QStringLiteral("round %1: %2 / %3").arg(Round)
                                                           .arg(First.LastError, Second.LastError)));
            KXP &Loser = Saved[0] ? Second : First;
            QVERIFY(Loser.SaveConflict());
            QVERIFY2(Loser.LastError.contains(QStringLiteral("changed by another program")), qPrintable(Loser.LastError));
            QVERIFY(Loser.Modified());
            QVERIFY(ReadFileBytes(File).contains(Saved[0] ? "first" : "second"));
            // The lock beside the project file must be gone after the winner and the loser alike,
            // or it would remain in the user's folder.
            QVERIFY(!QFileInfo::exists(File + QStringLiteral(".lock")));
        }
    }

    // A file the user made read-only is written over only on the caller's word, and
    // the new file keeps the mode of the one it replaces.
    void readOnlyFileIsAsked()
    {
        const QString File = Path(QStringLiteral("readonly.kxz"));
        KXP App;
        MakeProject(App);
        QVERIFY(App.SaveProject(File));
        // The mode's bits; the "User" flags tell what this process may do (all, as root).
        const auto ModeOf = [](const QString &F) {
            return QFile::permissions(F) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        // Read for owner, group and others, which is mode 0444.
        const QFileDevice::Permissions ReadOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(File, ReadOnly));
        const QByteArray Old = ReadFileBytes(File);
        App.Project()->setHTMLTitle(QStringLiteral("changed"));
        // Unix lets a file be replaced in a writable folder whatever its own mode, and root may
        // write to it anyway, so the refusal has to come from looking at the mode.
        QVERIFY(!App.SaveProject(File));
        QVERIFY(App.SaveConflict());
        QVERIFY2(App.LastError.contains(QStringLiteral("read-only")) && App.LastError.contains(File), qPrintable(App.LastError));
        QCOMPARE(ReadFileBytes(File), Old);
        QVERIFY(App.Modified());
        QVERIFY2(App.SaveProject(File, true), qPrintable(App.LastError));
        QVERIFY(ReadFileBytes(File).contains("changed"));
        // The forced save must not make the file writable: the user's protection still holds for
        // the next save.
        QCOMPARE(ModeOf(File), ReadOnly);
        // A writable file keeps its own mode too.
        const QFileDevice::Permissions Private = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QVERIFY(QFile::setPermissions(File, Private));
        App.Project()->setHTMLTitle(QStringLiteral("again"));
        QVERIFY2(App.SaveProject(File), qPrintable(App.LastError));
        QCOMPARE(ModeOf(File), Private);
        QFile::setPermissions(File, Private);
    }

    void modifiedFlag()
    {
        KXP App;
        QVERIFY(!App.ProjectOpen());
        QVERIFY(App.NewProject(QStringLiteral("p")));
        QVERIFY(App.ProjectOpen());
        // Values that a new project starts with are not edits.
        QVERIFY(!App.Modified());
        QCOMPARE(App.Project()->ProjID().size(), 38);
        App.Project()->setRecPerPage(20); // the default: no change
        QVERIFY(!App.Modified());
        // 25 differs from the current 20, and the flag goes up at once.
        App.Project()->setRecPerPage(25);
        QVERIFY(App.Modified());
        QVERIFY(App.SaveProject(Path(QStringLiteral("m.kxz"))));
        QVERIFY(!App.Modified());
        App.SetSetting(QStringLiteral("GenAll"), false);
        QVERIFY(App.Modified());
        QVERIFY(App.SaveProject(Path(QStringLiteral("m.kxz"))));
        // The setting is already false since the previous step, so setting it again must leave the
        // flag down.
        App.SetSetting(QStringLiteral("GenAll"), false);
        QVERIFY(!App.Modified());
        QVERIFY(App.ApplySchema(Connection(), Schema()));
        QVERIFY(App.Modified());
        // Lowers the flag by hand so that the next step has to raise it by itself; the same is
        // done before closing the connection.
        App.SetModified(false);
        // An edit two levels below the database still has to reach the project's flag.
        App.Database()->Table(QStringLiteral("orders"))->Fields()->ItemAt(1)->setFldRequired(true);
        QVERIFY(App.Modified());
        App.SetModified(false);
        App.CloseConnection();
        // Dropping the database alters what a save would write, so it counts as a change.
        QVERIFY(App.Modified());
        QCOMPARE(App.DatabaseCount(), 0);
        App.CloseProject();
        QVERIFY(!App.ProjectOpen());
        QVERIFY(!App.Modified());
        // Project() still gives an object after closing, so callers can read from it without a
        // null check. ProjectOpen() is what tells that nothing is open, and saving is refused.
        QVERIFY(App.Project());
        QVERIFY(!App.SaveProject(Path(QStringLiteral("none.kxz"))));
    }

    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("Content"); // empty name: the file is missing
        QTest::addColumn<QString>("Place");
        // A valid file of nine lines; most rows spoil one spot of it, so the reported place can be
        // worked out by counting here.
        const QByteArray Good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<velobrix-project version=\"1\">\n"
                                " <project ProjName=\"x\">\n  <database>\n   <table name=\"a\" kind=\"TABLE\"/>\n"
                                "   <table name=\"b\" kind=\"TABLE\" TblRecPerPage=\"12\"/>\n  </database>\n </project>\n"
                                "</velobrix-project>\n";
        // The content "-" is a marker: badFiles() then writes no file.
        QTest::newRow("missing") << QByteArray("-") << QStringLiteral("does not exist");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("line 1");
        // Forty bytes are the root's end tag (20), the project's (12) and 8 of the 14 in the
        // database's line, so the text stops at "</da".
        QTest::newRow("truncated") << Good.left(Good.size() - 40) << QStringLiteral("line ");
        QTest::newRow("not xml") << QByteArray("PK\x03\x04 this is a zip") << QStringLiteral("line 1");
        QTest::newRow("wrong root") << QByteArray("<?xml version=\"1.0\"?><theme version=\"1\"/>") << QStringLiteral("<theme>");
        // The pattern ends in `"1">` and so hits the root only; the XML declaration has "1.0" and
        // stays valid.
        QTest::newRow("no version") << QByteArray(Good).replace(" version=\"1\">", ">") << QStringLiteral("version");
        QTest::newRow("newer version") << QByteArray(Good).replace("version=\"1\">", "version=\"7\">") << QStringLiteral("version 7");
        // Text that merely begins with a number is refused, and the message must name both the
        // setting and its table.
        QTest::newRow("bad number") << QByteArray(Good).replace("\"12\"", "\"1x2\"") << QStringLiteral("TblRecPerPage of table \"b\"");
        QTest::newRow("bad bool") << QByteArray(Good).replace("ProjName=\"x\"", "ProjName=\"x\" Publish=\"yes\"") << QStringLiteral("Publish");
        // The pattern runs on into the next line, which matches only after the first table, so
        // just that one gets the unknown kind.
        QTest::newRow("bad kind") << QByteArray(Good).replace("kind=\"TABLE\"/>\n   <t", "kind=\"SHEET\"/>\n   <t") << QStringLiteral("SHEET");
        QTest::newRow("twice") << QByteArray(Good).replace("name=\"b\"", "name=\"a\"") << QStringLiteral("already exists");
        // The database already in the file has no Id, so the clash comes from the two added ones
        // alone.
        QTest::newRow("database id twice")
            << QByteArray(Good).replace("  </database>\n", "  </database>\n  <database Id=\"{l}\"/>\n  <database Id=\"{l}\"/>\n")
            << QStringLiteral("two databases of the id \"{l}\"");
        QTest::newRow("no project") << QByteArray("<velobrix-project version=\"1\"/>") << QStringLiteral("<project>");
        QTest::newRow("trailing junk") << Good + "<more/>" << QStringLiteral("line 10");
        // Bad bytes would turn into replacement characters and be lost at the next save.
        QTest::newRow("lone 0xFF") << QByteArray(Good).replace("name=\"b\"", "name=\"b\xFF\"")
                                   << QStringLiteral("line 6, column 18 (byte 158): the byte 0xFF is not valid UTF-8");
        QTest::newRow("cut sequence") << QByteArray(Good).replace("ProjName=\"x\"", "ProjName=\"x\xC3\"")
                                      << QStringLiteral("line 3, column 22 (byte 91)");
        // The same holds for bytes the declared encoding cannot hold.
        const QByteArray Ascii = "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<velobrix-project version=\"1\">\n"
                                 " <project ProjName=\"Caf\xE9\"/>\n</velobrix-project>\n";
        QTest::newRow("0xE9 in US-ASCII") << Ascii
                                          << QStringLiteral("line 3, column 24 (byte 96): the byte 0xE9 is not valid US-ASCII");
        // "ascii" is three letters shorter than "US-ASCII", so the offset falls to 93 while the
        // column stays. The message repeats the encoding as the file spells it.
        QTest::newRow("0x80 in ascii") << QByteArray(Ascii).replace("US-ASCII", "ascii").replace('\xE9', '\x80')
                                       << QStringLiteral("line 3, column 24 (byte 93): the byte 0x80 is not valid ascii");
        QTest::newRow("single quotes") << QByteArray(Ascii).replace("\"US-ASCII\"", "'us-ascii'")
                                       << QStringLiteral("line 3, column 24 (byte 96): the byte 0xE9 is not valid us-ascii");
        // In UTF-8 the byte 0xE9 opens a three-byte sequence, and "!" cannot continue it.
        QTest::newRow("declared utf-8") << QByteArray(Ascii).replace("US-ASCII", "UTF-8").replace("Caf\xE9", "Caf\xE9!")
                                        << QStringLiteral("line 3, column 24 (byte 93): the byte 0xE9 is not valid UTF-8");
    }

    void badFiles()
    {
        QFETCH(QByteArray, Content);
        QFETCH(QString, Place);
        KXP App;
        MakeProject(App);
        // Cleared so that the check after the failed open proves that the flag was not raised.
        App.SetModified(false);
        // The address is kept to show that the very same project object is still in place, not
        // merely an equal one.
        KXPProject *Before = App.Project();
        const QString Snapshot = Dump(*Before);
        const QString File = Path(QStringLiteral("bad-%1.kxz").arg(QTest::currentDataTag()).replace(u' ', u'-'));
        if (Content != "-")
            WriteFileBytes(File, Content);
        QVERIFY(!App.OpenProject(File, false));
        QCOMPARE(App.Project(), Before);
        QCOMPARE(Dump(*App.Project()), Snapshot);
        QVERIFY(!App.Modified());
        QVERIFY(App.ProjectOpen());
        // The reason is left on the project that stays open, since the one being read is given up.
        const QString Error = App.Project()->LoadError;
        QVERIFY2(Error.contains(File), qPrintable(Error));
        QVERIFY2(Error.contains(Place), qPrintable(Error));
        // The same text must be found in three places, because callers may look at any of them.
        QCOMPARE(App.LastError, Error);
        QCOMPARE(App.Project()->LastError, Error);
    }

    void goodFileOpens()
    {
        const QString File = Path(QStringLiteral("good.kxz"));
        // Packs the tolerant cases into one file: an unknown attribute and an unknown element are
        // skipped, the kind is accepted in small letters, and a name and a value arrive as base64.
        WriteFileBytes(File, "<?xml version=\"1.0\"?>\n<velobrix-project version=\"1\">\n <project ProjName=\"x\" Future=\"1\">\n"
                    "  <future-element><x/></future-element>\n  <database Name=\"d\">\n"
                    "   <table name64=\"YQ==\" kind=\"view\" TblRecPerPage=\"12\">\n"
                    "    <value name=\"TblCaption\" encoding=\"base64\" value=\"QQFC\"/>\n"
                    "    <field name=\"f\" FldType=\"3\"/>\n   </table>\n  </database>\n </project>\n</velobrix-project>\n");
        KXP App;
        QVERIFY2(App.OpenProject(File, false), qPrintable(App.LastError));
        QCOMPARE(App.Project()->ProjName(), QStringLiteral("x"));
        KXPTable *T = App.Database()->Table(QStringLiteral("a"));
        QVERIFY(T);
        QCOMPARE(T->Kind(), KXPTableKind::View);
        QCOMPARE(T->TblRecPerPage(), 12);
        // The literal is split because "\x01B" would be read as the single character 0x1B.
        QCOMPARE(T->TblCaption(), QStringLiteral("A\x01") + QLatin1Char('B'));
        // The field is saved as "f"; names are found in either letter case.
        QCOMPARE(T->Fields()->Item(QStringLiteral("F"))->FldType(), 3);
    }

    // Names are enclosed and escaped with the database's quotes in the statements run
    // on it: a hand-edited file cannot take them away or change them for a known
    // engine. Quotes a driver named behind ODBC stay as saved.
    void quotesOfTheDialect_data()
    {
        // The columns are the engine, the attributes as they stand in the file, and the two quotes
        // expected after opening.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("PostgreSQL, none") << "PostgreSQL" << "QuoteStart=\"\" QuoteEnd=\"\"" << "\"" << "\"";
        QTest::newRow("MySQL, double quotes") << "MySQL" << "QuoteStart=\"&quot;\" QuoteEnd=\"&quot;\"" << "`" << "`";
        QTest::newRow("SQL Server, letters") << "Microsoft SQL Server" << "QuoteStart=\"x\" QuoteEnd=\"x\"" << "[" << "]";
        QTest::newRow("SQLite, blank") << "SQLite" << "QuoteStart=\" \" QuoteEnd=\" \"" << "\"" << "\"";
        QTest::newRow("ODBC, back-quotes") << "ODBC" << "QuoteStart=\"`\" QuoteEnd=\"`\"" << "`" << "`";
    }

    void quotesOfTheDialect()
    {
        QFETCH(QString, type);
        QFETCH(QString, saved);
        QFETCH(QString, start);
        QFETCH(QString, end);
        // Turns the row name into a plain file name: "PostgreSQL, none" gives
        // quotes-PostgreSQL-none.kxz.
        const QString File = Path(QStringLiteral("quotes-%1.kxz").arg(QTest::currentDataTag()).replace(u' ', u'-').remove(u','));
        // Passing both texts in one arg() call fills them in a single pass, so a percent sign in
        // the second could not be taken for a place marker.
        WriteFileBytes(File, QStringLiteral("<?xml version=\"1.0\"?>\n<velobrix-project version=\"1\">\n <project ProjName=\"x\">\n"
                                            "  <database Name=\"d\" Type=\"%1\" %2 UserLevelTable=\"lv; DROP TABLE t; --\">\n"
                                            "   <table name=\"a\" kind=\"TABLE\"/>\n  </database>\n </project>\n</velobrix-project>\n")
                                 .arg(type, saved)
                                 .toUtf8());
        KXP App;
        QVERIFY2(App.OpenProject(File, false), qPrintable(App.LastError));
        QCOMPARE(App.Database()->QuoteStart(), start);
        QCOMPARE(App.Database()->QuoteEnd(), end);
        // Only the quotes are corrected. A table name is kept as saved, however odd, since it is
        // to be escaped when it is put into a statement.
        QCOMPARE(App.Database()->UserLevelTable(), QStringLiteral("lv; DROP TABLE t; --"));
        // Correcting the quotes while reading must not look like an edit by the user.
        QVERIFY(!App.Modified());
    }

    // The report project a file names in a mark is read with the file: the first
    // mark with a name counts, as written there.
    void relatedReportProjectReadWithTheFile_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("related");
        QTest::newRow("none") << QByteArray() << QString();
        // The mark is an XML comment after the root element, so the file remains well-formed and
        // the name is not among the project's settings.
        QTest::newRow("relative") << QByteArray("<!-- AppRelatedProject=\"sales.tkw\" -->\n") << QStringLiteral("sales.tkw");
        // The empty mark is passed over. The two bytes C3 A4 must arrive as the one letter ä, so
        // the text is decoded as UTF-8.
        QTest::newRow("empty, then a name") << QByteArray("<!-- AppRelatedProject=\"\" AppRelatedProject=\"/r/b\xc3\xa4.tkw\" -->\n")
                                            << QStringLiteral("/r/b\u00e4.tkw");
        // Without a closing quote there is no telling where the name ends, so none is taken.
        QTest::newRow("unclosed") << QByteArray("<!-- AppRelatedProject=\"sales.tkw -->\n") << QString();
    }

    void relatedReportProjectReadWithTheFile()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QString, related);
        // All rows share this file; each one writes it anew before opening it.
        const QString File = Path(QStringLiteral("related.kxz"));
        WriteFileBytes(File, "<?xml version=\"1.0\"?>\n<velobrix-project version=\"1\">\n <project ProjName=\"x\"/>\n</velobrix-project>\n"
                        + tail);
        KXP App;
        QVERIFY2(App.OpenProject(File, false), qPrintable(App.LastError));
        QCOMPARE(App.Project()->RelatedReportProject, related);
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("Content");
        const QByteArray Body = "<velobrix-project version=\"1\"><project ProjName=\"Caf\xC3\xA9\"/></velobrix-project>";
        QTest::newRow("utf-8") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Body;
        // By the XML standard a file with neither declaration nor byte order mark is UTF-8.
        QTest::newRow("no declaration") << Body;
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + Body;
        // The leading U+FEFF becomes the byte order mark, which tells the reader the byte order of
        // the machine the test runs on.
        QString Utf16 = QStringLiteral("\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + QString::fromUtf8(Body);
        // The size is given in bytes, two for each UTF-16 unit. Passing it explicitly is needed
        // because every second byte of plain letters is zero.
        QTest::newRow("utf-16") << QByteArray(reinterpret_cast<const char *>(Utf16.utf16()), Utf16.size() * 2);
        // Here é is the single byte E9, which would not be valid in UTF-8, so the declaration has
        // to be obeyed. Single quotes around its values are legal too.
        QTest::newRow("latin-1") << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?>"
                                               "<velobrix-project version=\"1\"><project ProjName=\"Caf\xE9\"/></velobrix-project>");
    }

    void encodings()
    {
        QFETCH(QByteArray, Content);
        const QString File = Path(QStringLiteral("enc.kxz"));
        WriteFileBytes(File, Content);
        KXP App;
        QVERIFY2(App.OpenProject(File, false), qPrintable(App.LastError));
        QCOMPARE(App.Project()->ProjName(), QStringLiteral("Caf\u00e9"));
    }

    // A save that cannot be written leaves the old file whole and reports why.
    void failedSave_data()
    {
        QTest::addColumn<QString>("Case");
        QTest::newRow("read-only folder") << QStringLiteral("readonly");
        QTest::newRow("missing parent") << QStringLiteral("missing");
        QTest::newRow("target is a folder") << QStringLiteral("folder");
    }

    void failedSave()
    {
        QFETCH(QString, Case);
        KXP App;
        MakeProject(App);
        const QString Folder = Path(QStringLiteral("save-") + Case);
        QVERIFY(QDir().mkpath(Folder));
        QString Target = Folder + QStringLiteral("/p.kxz");
        // A good save comes first, so that there is an old file to lose.
        QVERIFY(App.SaveProject(Target));
        const QByteArray Old = ReadFileBytes(Target);
        QVERIFY(Old.size() > 100);
        // Gives the failing save something new to write, and raises the flag that must stay up
        // afterwards.
        App.Project()->setRecPerPage(99);
        QVERIFY(App.Modified());
        if (Case == u"readonly") {
            if (geteuid() == 0)
                QSKIP("Running as root: folder permissions do not stop writing (the other rows cover the failure).");
            // The file itself stays writable; without write permission on the folder no new file
            // can be created beside it, and the save has to report that.
            QVERIFY(QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else if (Case == u"missing")
            Target = Folder + QStringLiteral("/no/such/folder/p.kxz");
        else {
            // A folder stands where the file should go, so the write cannot end in place.
            Target = Folder + QStringLiteral("/sub.kxz");
            QVERIFY(QDir().mkpath(Target));
        }
        // Only stored here. A failing check returns at once, and the folder has to be writable
        // again before that or the temporary folder could not be removed.
        const bool Saved = App.SaveProject(Target);
        QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!Saved);
        QVERIFY2(App.LastError.contains(Target), qPrintable(App.LastError));
        QCOMPARE(App.Project()->LastError, App.LastError);
        QVERIFY(App.Modified());
        QCOMPARE(ReadFileBytes(Folder + QStringLiteral("/p.kxz")), Old);
        // Hidden files are listed as well, so a temporary or lock file left behind is found. The
        // folder sub.kxz does not count, as only files are asked for.
        QCOMPARE(QDir(Folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.kxz")});
    }

    // A disk that fills up under the save (here: a file size limit) is named as the
    // reason, for the project and for a caption file alike.
    void fullDiskSaysWhy()
    {
        KXP App;
        MakeProject(App);
        const QString Folder = Path(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(Folder));
        const QString Project = Folder + QStringLiteral("/p.kxz");
        const QString Captions = Folder + QStringLiteral("/c.xml");
        // 500 letters take the caption file well beyond the limit of 256 bytes set below.
        App.Project()->Language()->SetProjectPhrase(QStringLiteral("de-DE"), QStringLiteral("BodyTitle"),
                                                     QString(500, QLatin1Char('T')));
        rlimit Old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &Old), 0);
        // Exceeding the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write fails with EFBIG and the library can report it.
        const auto OldSignal = signal(SIGXFSZ, SIG_IGN);
        rlimit Small = Old;
        // Only the soft limit is lowered. A lowered hard limit could not be raised again without
        // special rights.
        Small.rlim_cur = 256;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &Small), 0);
        const bool Saved = App.SaveProject(Project);
        // Copied at once, because the export that follows sets LastError again.
        const QString SaveError = App.LastError;
        const bool Exported = App.ExportCaptions(Captions);
        const QString ExportError = App.LastError;
        // Undone before any check runs: a failing check would return early, and the limit would
        // then apply to all further tests and their logs.
        setrlimit(RLIMIT_FSIZE, &Old);
        signal(SIGXFSZ, OldSignal);
        // The message is expected to carry the system's own text for the error, in the language of
        // the machine.
        const QString Reason = QString::fromLocal8Bit(strerror(EFBIG));
        QVERIFY(!Saved);
        QVERIFY2(SaveError.contains(Project) && SaveError.contains(Reason), qPrintable(SaveError));
        QVERIFY(!Exported);
        QVERIFY2(ExportError.contains(Captions) && ExportError.contains(Reason), qPrintable(ExportError));
        // Neither call may leave a partial or temporary file behind.
        QCOMPARE(QDir(Folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(App.Modified());
    }

    void saveDefaultThenNew()
    {
        KXP App;
        App.SetConfigFolder(Path(QStringLiteral("defaults")));
        QVERIFY(!App.SaveDefault()); // no project
        MakeProject(App);
        App.Project()->setTheme(QStringLiteral("Blue"));
        QVERIFY2(App.SaveDefault(), qPrintable(App.LastError));
        QVERIFY(QFileInfo::exists(App.DefaultsFile()));
        // Kept to show that the id is not carried over with the defaults; two projects must not
        // share one.
        const QString OldId = App.Project()->ProjID();
        // Nothing is passed in about the defaults; NewProject() picks them up from the
        // configuration folder.
        QVERIFY(App.NewProject(QStringLiteral("fresh")));
        KXPProject *P = App.Project();
        QCOMPARE(P->ProjName(), QStringLiteral("fresh"));
        QVERIFY(P->ProjID() != OldId);
        QCOMPARE(P->RecPerPage(), 50);
        QCOMPARE(P->Theme(), QStringLiteral("Blue"));
        QVERIFY(P->ExportPdf());
        QCOMPARE(App.GetSetting(QStringLiteral("OracleDirect")), QVariant(1));
        QCOMPARE(P->AdminPassword(), QString()); // passwords are not defaults
        // The saved project had a database, but only project settings become defaults.
        QCOMPARE(App.DatabaseCount(), 0);
        // Values taken from the defaults are a starting state, so the flag stays down although
        // they differ from the built-in ones.
        QVERIFY(!App.Modified());
        // Another configuration folder has no defaults.
        KXP Other;
        Other.SetConfigFolder(Path(QStringLiteral("defaults-none")));
        QVERIFY(Other.NewProject(QStringLiteral("x")));
        // Back to the built-in 20, which shows that the 50 came from the file and not from memory
        // shared between KXP objects.
        QCOMPARE(Other.Project()->RecPerPage(), 20);
    }

    void applySchema()
    {
        KXP App;
        QVERIFY(App.NewProject(QStringLiteral("p")));
        App.Project()->setRecPerPage(40);
        QVERIFY(App.ApplySchema(Connection(), Schema()));
        QVERIFY(App.LastError.isEmpty());
        QCOMPARE(App.DatabaseCount(), 1);
        KXPDatabase *D = App.Database();
        QCOMPARE(D->Name(), QStringLiteral("shop"));
        QCOMPARE(D->Type(), QStringLiteral("MySQL"));
        QCOMPARE(D->Port(), 3306);
        QCOMPARE(D->Password(), QStringLiteral("pw-Secret-42"));
        // Not part of the connection data; it follows from the engine type.
        QCOMPARE(D->QuoteStart(), QStringLiteral("`"));
        QCOMPARE(D->Provider(), QStringLiteral("MySQL"));
        QCOMPARE(D->Tables()->Names(), (QStringList{"orders", "customers", "big_orders"}));
        KXPTable *O = D->Table(QStringLiteral("orders"));
        QCOMPARE(O->Kind(), KXPTableKind::Table);
        // Derived from the primary key flag of the id field.
        QCOMPARE(O->TblKeyFields(), QStringLiteral("id"));
        // Positions count from 1 for tables as well as fields: name, the second field, has order
        // 2.
        QCOMPARE(O->TblOrder(), 1);
        QVERIFY(O->TblLoaded());
        KXPField *Id = O->Fields()->Item(QStringLiteral("id"));
        QCOMPARE(Id->FldType(), 3);
        QCOMPARE(Id->FldSize(), 4);
        QVERIFY(Id->FldIsPrimaryKey() && Id->FldAutoIncrement() && Id->FldNotNull());
        QCOMPARE(Id->FldNativeType(), 3);
        QCOMPARE(O->Fields()->Item(QStringLiteral("kind"))->FldNativeType(), 247);
        KXPField *Name = O->Fields()->Item(QStringLiteral("name"));
        QCOMPARE(Name->FldType(), 202);
        QCOMPARE(Name->FldTypeName(), QStringLiteral("varchar(50)"));
        QCOMPARE(Name->FldAttributes(), 0x24);
        QVERIFY(!Name->FldIsPrimaryKey() && !Name->FldNotNull());
        QCOMPARE(Name->FldOrder(), 2);
        QVERIFY(!D->Table(QStringLiteral("customers"))->Fields()->Item(QStringLiteral("shape"))->FldSupported());
        KXPTable *V = D->Table(QStringLiteral("big_orders"));
        QCOMPARE(V->TblType(), QStringLiteral("VIEW"));
        QCOMPARE(V->TblViewSql(), QStringLiteral("SELECT * FROM orders\nWHERE id > 10"));
        QCOMPARE(App.Project()->RecPerPage(), 40); // project settings stay

        // Connecting again replaces the database and its object settings.
        O->setTblCaption(QStringLiteral("Orders"));
        TSchema One;
        // A schema with only the first table, so customers and the view have to go.
        One.Tables.append(Schema().Tables.at(0));
        QVERIFY(App.ApplySchema(Connection(), One));
        QCOMPARE(App.Database()->TableCount(), 1);
        // Looked up again and not read through O, which belonged to the database that was
        // replaced.
        QCOMPARE(App.Database()->Table(QStringLiteral("orders"))->TblCaption(), QString());
    }

    // Dynamic loading of one table keeps the settings of the fields it had.
    void applyTable()
    {
        KXP App;
        // Without an open project there is nothing to add the table to, so the call is refused.
        QVERIFY(!App.ApplyTable(Schema().Tables.at(0)));
        MakeProject(App);
        KXPTable *O = App.Database()->Table(QStringLiteral("orders"));
        O->setTblLoaded(false);
        // Makes a field the current one, to show further down that a reload clears the selection.
        QVERIFY(O->Fields()->Select(QStringLiteral("name")));
        TSchemaTable Changed = Schema().Tables.at(0);
        // Removed from the end of the list, so name keeps position 1 for the next line.
        Changed.Fields.removeAt(2);                       // "kind" dropped
        Changed.Fields[1].Size = 80;                      // "name" widened
        Changed.Fields.append(TSchemaField{QStringLiteral("note"), 203, QStringLiteral("text")});
        App.SetModified(false);
        QVERIFY2(App.ApplyTable(Changed), qPrintable(App.LastError));
        QVERIFY(App.Modified());
        // The table is updated in place and pointers to it stay valid, unlike with ApplySchema().
        QCOMPARE(App.Database()->Table(QStringLiteral("orders")), O);
        QVERIFY(O->TblLoaded());
        QCOMPARE(O->TblCaption(), QStringLiteral("Orders"));
        QCOMPARE(O->Fields()->Names(), (QStringList{"id", "name", "note"}));
        KXPField *Name = O->Fields()->Item(QStringLiteral("name"));
        // What the database says is refreshed, while the caption and maximum length the user set
        // remain.
        QCOMPARE(Name->FldSize(), 80);
        QCOMPARE(Name->FldCaption(), QStringLiteral("Customer name"));
        QCOMPARE(Name->FldInputMaxLength(), 1LL << 33);
        // Takes the third place, which the dropped field has left free.
        QCOMPARE(O->Fields()->Item(QStringLiteral("note"))->FldOrder(), 3);
        QCOMPARE(O->Fields()->CurrentName(), QString());
        // A table the project does not have yet is added after the others.
        TSchemaTable Fresh{QStringLiteral("audit"), {}, false, {}, {TSchemaField{QStringLiteral("id")}}};
        QVERIFY(App.ApplyTable(Fresh));
        // TableAt() counts from 1, so the count itself addresses the last table.
        QCOMPARE(App.Database()->TableAt(App.Database()->TableCount())->Name(), QStringLiteral("audit"));
        // Now the same name occurs two times in one table, which must be refused.
        Fresh.Fields.append(TSchemaField{QStringLiteral("id")});
        QVERIFY(!App.ApplyTable(Fresh));
        QVERIFY(App.LastError.contains(QStringLiteral("twice")));
    }

    // An explicit read of an object's fields on a thread of its own (a generation
    // run's worker): the result and the reason come back to the caller, the
    // project's LastError stays as it was, and the read is not put off by a pause.
    void tableLoadOnAnotherThread()
    {
        KXP App;
        MakeProject(App);
        KXPDatabase *D = App.Database();
        KXPTable *Orders = D->Table(QStringLiteral("orders"));
        KXPTable *Customers = D->Table(QStringLiteral("customers"));
        Orders->setTblLoaded(false);
        Customers->setTblLoaded(false);
        QStringList Asked;
        // Takes the place of the database: it notes which tables were asked for, "*" when the list
        // is null, and hands out Schema() cut down to them. It reports success even when nothing
        // is left.
        App.SetSchemaReader([&Asked](const TKXPConnection &, const QStringList *Tables, TSchema &Out, QString &) {
            Asked << (Tables ? Tables->join(u',') : QStringLiteral("*"));
            Out = Schema();
            // customers exists in the project but not in this database, which provokes the "not
            // found" answer.
            Out.Tables.removeIf([](const TSchemaTable &T) { return T.Name == u"customers"; });
            if (Tables)
                Out.Tables.removeIf([Tables](const TSchemaTable &T) { return !Tables->contains(T.Name); });
            return true;
        });
        // A marker text: if the worker's load wrote to the shared error fields, it would be gone.
        App.LastError = QStringLiteral("before");
        App.Project()->LastError = QStringLiteral("before");
        // Start values are the opposite of what is expected, so a result that was never written
        // cannot pass.
        bool OrdersRead = false, CustomersRead = true;
        QString OrdersError = QStringLiteral("x"), CustomersError;
        {
            // Holds the pause for the length of the block. The worker is joined inside it, so both
            // loads run while the pause is in force.
            const KXPProject::TLoadPause Held(App.Project());
            std::thread Worker([&] {
                OrdersRead = Orders->Load(&OrdersError);
                CustomersRead = Customers->Load(&CustomersError);
            });
            Worker.join();
        }
        QVERIFY(OrdersRead);
        QCOMPARE(OrdersError, QString());
        QVERIFY(Orders->TblLoaded() && !Orders->LoadFailed());
        QCOMPARE(Orders->LoadedFields()->Names(), (QStringList{"id", "name", "kind"}));
        QVERIFY(!CustomersRead);
        QCOMPARE(CustomersError, QStringLiteral("Table \"customers\" was not found in the database."));
        // The two flags keep a failed read apart from one that was not tried yet.
        QVERIFY(!Customers->TblLoaded() && Customers->LoadFailed());
        QCOMPARE(App.LastError, QStringLiteral("before"));
        QCOMPARE(App.Project()->LastError, QStringLiteral("before"));
        // An object that has its fields is not read again.
        Asked.clear();
        // Succeeds from what is already loaded; the empty list afterwards shows that the reader
        // was not called.
        QVERIFY(Orders->Load());
        QCOMPARE(Asked, QStringList());
    }

    void invalidSchemaChangesNothing_data()
    {
        QTest::addColumn<QString>("Fault");
        QTest::newRow("table twice") << QStringLiteral("twice");
        QTest::newRow("field twice") << QStringLiteral("field");
        QTest::newRow("field twice, wide table") << QStringLiteral("wide");
        QTest::newRow("nameless table") << QStringLiteral("nameless");
    }

    void invalidSchemaChangesNothing()
    {
        QFETCH(QString, Fault);
        KXP App;
        MakeProject(App);
        App.SetModified(false);
        const QString Snapshot = Dump(*App.Project());
        TSchema S = Schema();
        // Renames customers to orders, so two tables share a name.
        if (Fault == u"twice")
            S.Tables[1].Name = QStringLiteral("orders");
        else if (Fault == u"field")
            S.Tables[0].Fields[1].Name = QStringLiteral("id");
        else if (Fault == u"wide") {
            // Adds c0 to c99 and then c42 again: with the three fields of orders, 104 in all, and
            // the two equal names far apart.
            for (int i = 0; i < 100; ++i)
                S.Tables[0].Fields.append(TSchemaField{QStringLiteral("c%1").arg(i)});
            S.Tables[0].Fields.append(TSchemaField{QStringLiteral("c42")});
        } else
            S.Tables[2].Name.clear();
        QVERIFY(!App.ApplySchema(Connection(), S));
        QVERIFY(!App.LastError.isEmpty());
        QCOMPARE(App.Project()->LastError, App.LastError);
        // The fault may sit late in the schema, so it has to be found before the old database is
        // given up.
        QCOMPARE(Dump(*App.Project()), Snapshot);
        QVERIFY(!App.Modified());
    }

    // The schema loader is not linked to a server here: its failure must leave the
    // project as it was and pass the loader's text on.
    void failedConnectChangesNothing()
    {
        KXP App;
        MakeProject(App);
        App.SetModified(false);
        const QString Snapshot = Dump(*App.Project());
        TKXPConnection C = Connection();
        C.Type = QStringLiteral("SQLITE");
        // The folders on the way do not exist, so the database file cannot be opened or created
        // there.
        C.PhysicalPath = Path(QStringLiteral("no/such/dir/none.db"));
        TSchema Ignored;
        QString LoaderError;
        // Called directly first to learn the loader's own text, which Connect() must then pass on
        // unchanged.
        if (LoadSchema(C, Ignored, LoaderError))
            QSKIP("The schema loader opened a database that should not exist.");
        QStringList Progress;
        App.SetProgressCallback([&](const QString &T) { Progress << T; });
        QVERIFY(!App.Connect(C));
        QCOMPARE(App.LastError, LoaderError);
        QCOMPARE(App.Project()->LastError, LoaderError);
        QCOMPARE(Dump(*App.Project()), Snapshot);
        QVERIFY(!App.Modified());
        QVERIFY(!Progress.isEmpty());
        // Progress text may be shown or logged, so the password must not be in it.
        QVERIFY(!Progress.join(u' ').contains(QStringLiteral("pw-Secret-42")));
        // Loading one table fails the same clean way.
        QVERIFY(!App.LoadTable(QStringLiteral("orders")) || App.LastError.isEmpty());
        // Three objects from Schema() and the report; none was dropped by the attempts.
        QCOMPARE(App.Database()->TableCount(), 4);
        // A KXP without any project, for the answer when there is no database to read from.
        KXP Empty;
        QVERIFY(!Empty.LoadTable(QStringLiteral("orders")));
        QVERIFY(Empty.LastError.contains(QStringLiteral("no database")));
        QVERIFY(Empty.GetDatabaseNames(C).isEmpty());
        QVERIFY(!Empty.LastError.isEmpty());
    }
};

// Supplies the program's entry point for this class. As a class with Q_OBJECT in a .cpp file has
// no header for moc to process, its generated code is included at the very end, after the full
// class definition.
VBX_TEST_MAIN(TestKxpProject)
#include "tst_kxpproject.moc"
