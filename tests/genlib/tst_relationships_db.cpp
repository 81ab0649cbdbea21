// Foreign keys read on SQLite (always), PostgreSQL and MariaDB (when the test
// servers run), and PostgreSQL through its ODBC data source: a small music-store fixture with a self-referencing key, a
// composite key, two keys to one master and names that need quoting becomes the project's master/detail
// relationships; a user's own relationship and flags survive a synchronise; a
// dropped key is reported and its relationship removed.
#include "testmain.h"
#include "testproject.h"
#include "testconnections.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include "genlib/SchemaForeignKeys.h"
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The statements run in list order, so each master table is created before the details that
// reference it. Eight keys are declared here, yet they make seven relationships, because both keys
// of film go to language and one master/detail pair gives one relationship.
QStringList FixtureSql(TDbEngine E)
{
    // Names go through the engine's own quoting because some can't stand bare: "Invoice Line"
    // holds a space, and one column name holds double quotes itself.
    auto q = [E](const char *n) { return QuoteIdentifier(E, QString::fromUtf8(n)); };
    const QString integer = E == TDbEngine::MySQL ? QStringLiteral("INT") : QStringLiteral("INTEGER");
    const QString text = QStringLiteral("VARCHAR(100)");
    QStringList sql;
    sql << QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL PRIMARY KEY, %4 %5)")
               .arg(q("Artist"), q("ArtistId"), integer, q("Name"), text);
    // This is the fixture's only ON DELETE CASCADE, so Artist to Album is the one relationship
    // expected to have CascadeDelete set after the first read.
    sql << QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL PRIMARY KEY, %4 %5, %6 %3, "
                          "CONSTRAINT fk_album_artist FOREIGN KEY (%6) REFERENCES %7 (%8) ON DELETE CASCADE)")
               .arg(q("Album"), q("AlbumId"), integer, q("Title"), text, q("ArtistId"), q("Artist"), q("ArtistId"));
    // %1 fills both the table name and the REFERENCES clause, which makes the key point back at
    // its own table: master and detail are both Employee.
    sql << QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL PRIMARY KEY, %4 %5, %6 %3, "
                          "CONSTRAINT fk_employee_boss FOREIGN KEY (%6) REFERENCES %1 (%2))")
               .arg(q("Employee"), q("EmployeeId"), integer, q("LastName"), text, q("ReportsTo"));
    sql << QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL PRIMARY KEY, %4 %5)")
               .arg(q("Playlist"), q("PlaylistId"), integer, q("Name"), text);
    // %6 serves as both the detail column and the master column, since both are called AlbumId.
    // DropTrackKey drops this key by name, so fk_track_album must stay the same in both places.
    sql << QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL PRIMARY KEY, %4 %5, %6 %3, "
                          "CONSTRAINT fk_track_album FOREIGN KEY (%6) REFERENCES %7 (%6))")
               .arg(q("Track"), q("TrackId"), integer, q("Name"), text, q("AlbumId"), q("Album"));
    // Two keys to two different masters give two relationships with the same detail. The
    // two-column primary key is also what the composite key of the next table refers to, so it
    // can't be reduced to one column.
    sql << QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL, %4 %3 NOT NULL, PRIMARY KEY (%2, %4), "
                          "CONSTRAINT fk_pt_playlist FOREIGN KEY (%2) REFERENCES %5 (%2), "
                          "CONSTRAINT fk_pt_track FOREIGN KEY (%4) REFERENCES %6 (%4))")
               .arg(q("PlaylistTrack"), q("PlaylistId"), integer, q("TrackId"), q("Playlist"), q("Track"));
    // A composite key, its detail columns in another order than the table's.
    sql << QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL PRIMARY KEY, %5 %3, %4 %3, "
                          "CONSTRAINT fk_line_pt FOREIGN KEY (%4, %5) REFERENCES %6 (%7, %8) ON UPDATE CASCADE)")
               .arg(q("Invoice Line"), q("Line \"No\""), integer, q("Playlist Id"), q("Track Id"), q("PlaylistTrack"),
                    q("PlaylistId"), q("TrackId"));
    // Two keys to one master (a film's language and its original language): the
    // one written first makes the relationship (SQLite numbers them from the last).
    sql << QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL PRIMARY KEY, %4 %5)").arg(q("language"), q("language_id"), integer, q("name"), text);
    // Both keys end at language_id of language; only the detail column differs. The test expects
    // the pair language_id=language_id, so swapping the two constraints would change the result.
    sql << QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL PRIMARY KEY, %4 %3 NOT NULL, %5 %3, "
                          "CONSTRAINT fk_film_language FOREIGN KEY (%4) REFERENCES %6 (%4), "
                          "CONSTRAINT fk_film_language_original FOREIGN KEY (%5) REFERENCES %6 (%4))")
               .arg(q("film"), q("film_id"), integer, q("language_id"), q("original_language_id"), q("language"));
    // A view has no foreign keys, so it must add nothing to the expected relationships. It comes
    // after Album, which it selects from.
    sql << QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3").arg(q("AlbumNames"), q("Title"), q("Album"));
    return sql;
}

// The statements that drop the key of Track to Album.
QStringList DropTrackKey(TDbEngine E)
{
    auto q = [E](const char *n) { return QuoteIdentifier(E, QString::fromUtf8(n)); };
    switch (E) {
    case TDbEngine::PostgreSQL: return {QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT fk_track_album").arg(q("Track"))};
    case TDbEngine::MySQL: return {QStringLiteral("ALTER TABLE %1 DROP FOREIGN KEY fk_track_album").arg(q("Track"))};
    default:
        // SQLite cannot drop a key: the table is made anew without it.
        return {QStringLiteral("PRAGMA foreign_keys = OFF"), QStringLiteral("DROP TABLE %1").arg(q("Track")),
                QStringLiteral("CREATE TABLE %1 (%2 INTEGER NOT NULL PRIMARY KEY, %3 VARCHAR(100), %4 INTEGER)")
                    .arg(q("Track"), q("TrackId"), q("Name"), q("AlbumId"))};
    }
}

} // namespace

// Qt Test runs the private slots in declaration order, feeds engines() one row at a time from
// engines_data(), and calls cleanupTestCase() last. The slots share the temporary folder and the
// databases named by Dbs, so each one builds the tables it needs instead of relying on an earlier
// slot.
class TestRelationshipsDb : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Must be declared before Dbs, whose initialiser asks it for a path. It holds the SQLite
    // files, the config folder and the saved projects, and deletes them when the test object goes.
    QTemporaryDir Tmp;
    // The process id in the schema name keeps simultaneous runs apart: process 4321 works in
    // vbx_rel_4321.
    const TOwnEngineDbs Dbs{Tmp.filePath(QStringLiteral("music.db")),
                            QStringLiteral("vbx_rel_%1").arg(QCoreApplication::applicationPid()),
                            EnvVar("VBX_MY_DB") + QStringLiteral("_rel")};

    // The && stops at the first failure, so the fixture's statements run only on a database that
    // Make could set up.
    bool MakeFixture(TDbEngine E, QString &Error) { return Dbs.Make(E, Error) && Dbs.Run(E, FixtureSql(E), Error); }

    // Gives the connection the project uses, which need not be the way the fixture was made: with
    // Odbc set, the tables are still created through the engine's own driver and only the project
    // reads them through the data source.
    TKXPConnection Connection(TDbEngine E, bool Odbc = false) const
    {
        if (!Odbc)
            return Dbs.Connection(E, QStringLiteral("music"));
        // The data source is named by the environment, while user and password come from the
        // native parameters. The schema has to be given too, because the fixture's tables live in
        // the test's own one.
        const TDbOpenParams p = Dbs.Params(E);
        TKXPConnection c;
        c.Type = QStringLiteral("ODBC");
        c.Name = EnvVar("VBX_ODBC_PG_DSN");
        c.User = p.User;
        c.Password = p.Password;
        c.Schema = Dbs.PgSchema;
        return c;
    }

private slots:
    void engines_data()
    {
        // The engine travels as an int, a type Qt's meta-object system already knows, and
        // engines() casts it back.
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("odbc");
        QTest::newRow("sqlite") << int(TDbEngine::SQLite) << false;
        QTest::newRow("postgresql") << int(TDbEngine::PostgreSQL) << false;
        QTest::newRow("mariadb") << int(TDbEngine::MySQL) << false;
        // Same engine value as the second row, so the same schema is built again; only the
        // project's connection differs.
        QTest::newRow("postgresql through odbc") << int(TDbEngine::PostgreSQL) << true;
    }

    void engines()
    {
        QFETCH(int, engine);
        QFETCH(bool, odbc);
        const auto E = TDbEngine(engine);
        if (E == TDbEngine::PostgreSQL)
            REQUIRE_SERVER("VBX_PG_HOST");
        else if (E == TDbEngine::MySQL)
            REQUIRE_SERVER("VBX_MY_HOST");
        if (odbc && EnvVar("VBX_ODBC_PG_DSN").isEmpty())
            QSKIP("VBX_ODBC_PG_DSN is not set: start the test servers with eval \"$(.ci/servers.sh start)\"");
        QString error;
        // The fixture is made afresh for every row. The ODBC row needs this most: the native
        // PostgreSQL row before it ended by dropping Track's key, and with those leftovers only
        // six relationships would be found.
        QVERIFY2(MakeFixture(E, error), qPrintable(error));

        KXP App;
        // Settings go to the temporary folder, so the run neither reads nor changes those of the
        // user.
        App.SetConfigFolder(Tmp.filePath(QStringLiteral("config")));
        QVERIFY(App.NewProject(QStringLiteral("music")));
        QVERIFY2(App.Connect(Connection(E, odbc)), qPrintable(App.LastError));
        KXPProject *P = App.Project();

        // Every key became a relationship with its field pairs, in key order.
        QCOMPARE(P->RelationshipCount(), 7);
        // Pairs reads master=detail, with commas between the fields of a composite key. For
        // Invoice Line the order is that of the key (Playlist Id, Track Id), although the table
        // declares Track Id first.
        const struct {
            const char *Master, *Detail, *Pairs;
            bool Update, Delete;
        } expected[] = {
            {"Artist", "Album", "ArtistId=ArtistId", false, true},
            {"Employee", "Employee", "EmployeeId=ReportsTo", false, false},
            {"Album", "Track", "AlbumId=AlbumId", false, false},
            {"Playlist", "PlaylistTrack", "PlaylistId=PlaylistId", false, false},
            {"Track", "PlaylistTrack", "TrackId=TrackId", false, false},
            {"PlaylistTrack", "Invoice Line", "PlaylistId=Playlist Id,TrackId=Track Id", true, false},
            {"language", "film", "language_id=language_id", false, false},
        };
        // The pointer is checked before anything is read through it, and the detail's name is the
        // failure message, which tells which entry of the list is missing.
        for (const auto &x : expected) {
            const KXPRelationship *R = P->GetRelationship(QString::fromUtf8(x.Master), QString::fromUtf8(x.Detail));
            QVERIFY2(R, x.Detail);
            QCOMPARE(Pairs(R), QString::fromUtf8(x.Pairs));
            QVERIFY(R->Integrity());
            QVERIFY(R->FromDatabase());
            QCOMPARE(R->CascadeUpdate(), x.Update);
            QCOMPARE(R->CascadeDelete(), x.Delete);
        }
        // Nothing has changed since the connect, so a comparison has to find no difference. This
        // catches keys that would be read one way on connecting and another way on comparing.
        QCOMPARE(App.CompareDatabase(), 0);

        // The user's flag and own relationship; then the key of Track is dropped.
        P->GetRelationship(QStringLiteral("Playlist"), QStringLiteral("PlaylistTrack"))->setCascadeDelete(true);
        // Both flags are set against what the database says: the playlist key has no cascade, and
        // the artist key was read with integrity on. Only so can the later checks tell a kept user
        // choice from a value read again.
        P->GetRelationship(QStringLiteral("Artist"), QStringLiteral("Album"))->setIntegrity(false);
        // No key joins these two tables, so this relationship can only be the user's. It brings
        // the count from 7 to 8.
        KXPRelationship *Own = P->AddRelationship(QStringLiteral("Artist"), QStringLiteral("Employee"));
        QVERIFY2(Own, qPrintable(P->LastError));
        QVERIFY(Own->AddFieldPair(QStringLiteral("Name"), QStringLiteral("LastName")));
        // One file per engine: a program never writes over a file it did not open or save.
        const QString file = Tmp.filePath(QStringLiteral("music_%1.kxz").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        // Saved before the key is dropped, so the file still describes a key the database no
        // longer has when it is opened again.
        QVERIFY2(App.SaveProject(file), qPrintable(App.LastError));
        QVERIFY2(Dbs.Run(E, DropTrackKey(E), error), qPrintable(error));

        KXP Again;
        Again.SetConfigFolder(Tmp.filePath(QStringLiteral("config")));
        QVERIFY2(Again.OpenProject(file, false), qPrintable(Again.LastError));
        Again.Database()->setPassword(Connection(E, odbc).Password);
        // Opening alone changes nothing: the seven from the database and the user's own are all
        // there, Album to Track included.
        QCOMPARE(Again.Project()->RelationshipCount(), 8);
        // One change only, the dropped key. The altered flags and the user's own relationship must
        // not be counted as differences.
        QCOMPARE(Again.CompareDatabase(), 1);
        QCOMPARE(Again.LastChanges().first().Kind, KXPSync::TChangeKind::ForeignKeyDropped);
        QCOMPARE(Again.LastChanges().first().Text, QStringLiteral("Table \"Track\": the foreign key to \"Album\" was dropped."));
        QVERIFY2(Again.SynchronizeDatabase(false), qPrintable(Again.LastError));
        // The synchronise leaves a report file and stores its path in the project. The path is
        // copied and the file removed, so the run leaves no report behind.
        const QString report = Again.Project()->SyncReportFile;
        QVERIFY(!report.isEmpty());
        QFile::remove(report);
        KXPProject *Q = Again.Project();
        // Only the relationship of the dropped key goes: 8 less 1 is 7.
        QVERIFY(!Q->GetRelationship(QStringLiteral("Album"), QStringLiteral("Track")));
        QCOMPARE(Q->RelationshipCount(), 7);
        QVERIFY(Q->GetRelationship(QStringLiteral("Playlist"), QStringLiteral("PlaylistTrack"))->CascadeDelete());
        QVERIFY(!Q->GetRelationship(QStringLiteral("Artist"), QStringLiteral("Album"))->Integrity());
        const KXPRelationship *Kept = Q->GetRelationship(QStringLiteral("Artist"), QStringLiteral("Employee"));
        // FromDatabase() is still false, so the synchronise has not taken the user's relationship
        // for one that a key made.
        QVERIFY(Kept && !Kept->FromDatabase());
        QCOMPARE(Pairs(Kept), QStringLiteral("Name=LastName"));
        QCOMPARE(Again.CompareDatabase(), 0);
    }

    // SQLite gives a key's master columns as its REFERENCES clause writes them,
    // in any letter case: the relationship names the master's fields as the
    // master table spells them, as the detail's are.
    void sqliteKeysWrittenInOtherLetterCase()
    {
        const QString file = Tmp.filePath(QStringLiteral("lahman.db"));
        {
            // An empty file is a valid empty database to SQLite. The enclosing block closes this
            // handle before the project opens the same file.
            QFile made(file);
            QVERIFY(made.open(QIODevice::WriteOnly | QIODevice::Truncate));
            made.close();
            TDbOpenParams p;
            p.Engine = TDbEngine::SQLite;
            p.Database = file;
            TDbHandle h;
            QString error;
            QVERIFY2(OpenDatabase(p, h, error), qPrintable(error));
            // Table and column names differ in case between declaration and key: People against
            // people(PLAYERID), and yearID, teamID against YEARID, TeamId in the detail's own
            // column list. The expected pairs use the declared spelling on both sides.
            QVERIFY2(RunAll(h.Database(),
                            {QStringLiteral("CREATE TABLE People (playerID TEXT PRIMARY KEY, nameLast TEXT)"),
                             QStringLiteral("CREATE TABLE Teams (yearID SMALLINT, teamID CHAR(3), name TEXT, PRIMARY KEY (yearID, teamID))"),
                             QStringLiteral("CREATE TABLE Salaries (yearID SMALLINT, teamID CHAR(3), playerID TEXT REFERENCES people(PLAYERID), "
                                            "salary DOUBLE, FOREIGN KEY (YEARID, TeamId) REFERENCES TEAMS (YEARID, TEAMID))")},
                            error),
                     qPrintable(error));
        }
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        c.Name = QStringLiteral("lahman");
        c.PhysicalPath = file;
        KXP App;
        App.SetConfigFolder(Tmp.filePath(QStringLiteral("config")));
        QVERIFY(App.NewProject(QStringLiteral("lahman")));
        QVERIFY2(App.Connect(c), qPrintable(App.LastError));
        const KXPProject *P = App.Project();
        // Salaries has one key written on a column and one written on the table; both must be
        // found, the second with two field pairs.
        QCOMPARE(P->RelationshipCount(), 2);
        QCOMPARE(Pairs(P->GetRelationship(QStringLiteral("People"), QStringLiteral("Salaries"))), QStringLiteral("playerID=playerID"));
        QCOMPARE(Pairs(P->GetRelationship(QStringLiteral("Teams"), QStringLiteral("Salaries"))),
                 QStringLiteral("yearID=yearID,teamID=teamID"));
        QCOMPARE(App.CompareDatabase(), 0);
    }

    // Keys read ahead on a second connection that could not be had leave the
    // tables without keys and say why, so the usual read takes over.
    void keysReadAheadThatFailed()
    {
        TDbOpenParams p;
        p.Engine = TDbEngine::PostgreSQL;
        p.Server = QStringLiteral("127.0.0.1");
        p.Port = QStringLiteral("1");   // nothing listens there
        p.User = QStringLiteral("nobody");
        TForeignKeyRows rows;
        ReadForeignKeyRows(p, nullptr, rows);
        QVERIFY(!rows.Ok);
        QVERIFY(!rows.Error.isEmpty());
        // Engines that cannot read them ahead, and MariaDB without a named database
        // (its key query reads the connection's own), say so without connecting.
        for (const TDbEngine e : {TDbEngine::Odbc, TDbEngine::SQLite, TDbEngine::MySQL}) {
            // p keeps the unreachable server and has no database name. An attempt to connect would
            // fail with some other message, so finding "read ahead" in the error shows the engine
            // was refused beforehand.
            p.Engine = e;
            TForeignKeyRows other;
            ReadForeignKeyRows(p, nullptr, other);
            QVERIFY(!other.Ok);
            QVERIFY(other.Error.contains(QLatin1String("read ahead")));
        }

        // The table starts with a key and with ForeignKeysRead set, so the checks below prove that
        // failed rows clear both. Were the flag left true, the table would pass for one whose keys
        // had been read.
        TSchema s;
        TSchemaTable t;
        t.Name = QStringLiteral("Track");
        t.ForeignKeysRead = true;
        t.ForeignKeys << TSchemaForeignKey{QStringLiteral("fk"), QStringLiteral("Album"), {QStringLiteral("AlbumId")},
                                           {QStringLiteral("AlbumId")}, false, false};
        s.Tables << t;
        QString error;
        QVERIFY(!ApplyForeignKeyRows(rows, s, error));
        // The reason is handed on unchanged from the failed read, so the caller learns why the
        // connection could not be had.
        QCOMPARE(error, rows.Error);
        QVERIFY(!s.Tables.first().ForeignKeysRead);
        QVERIFY(s.Tables.first().ForeignKeys.isEmpty());
    }

    // The key query reads the catalog of the project's database only, however many
    // other databases the server holds.
    void mariadbKeysFromOneDatabase()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        QString error;
        QVERIFY2(MakeFixture(TDbEngine::MySQL, error), qPrintable(error));
        TDbHandle h;
        QVERIFY2(OpenDatabase(Dbs.Params(TDbEngine::MySQL), h, error), qPrintable(error));
        // The key query takes the database from the connection, so the test's own must be made
        // current before the queries are explained.
        QVERIFY2(RunAll(h.Database(), {QStringLiteral("USE %1").arg(QuoteIdentifier(TDbEngine::MySQL, Dbs.MyDatabase))}, error),
                 qPrintable(error));
        const QStringList names{QStringLiteral("Track"), QStringLiteral("Album")};
        // The null pointer asks for the keys of every table, the list for those of two. The cast
        // gives both entries one type, without which the braced list could not be deduced.
        for (const QStringList *tables : {static_cast<const QStringList *>(nullptr), &names}) {
            int views = 0;
            for (const QString &sql : ForeignKeyQueries(TDbEngine::MySQL, tables)) {
                QSqlQuery q(h.Database());
                QVERIFY(q.prepare(QStringLiteral("EXPLAIN ") + sql));
                // The named form has one placeholder for each table name, bound in list order. The
                // null form has none, and the empty list stands in so the pointer is not followed.
                for (const QString &n : tables ? *tables : QStringList())
                    q.addBindValue(n);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
                while (q.next()) {
                    const QString extra = q.value(QStringLiteral("Extra")).toString();
                    // The server writes how many databases it must scan into Extra for
                    // information_schema tables; plan rows without that note are of no interest
                    // here.
                    if (!extra.contains(QLatin1String("Scanned")))
                        continue;
                    ++views;
                    QVERIFY2(extra.contains(QLatin1String("Scanned 1 database")), qPrintable(extra));
                }
            }
            // Guards against an empty success: if no plan row mentioned a scan, the check inside
            // the loop would never run. The count covers all queries of one form, and both forms
            // must give two.
            QCOMPARE(views, 2);
        }
    }

    // Qt Test calls this after the last test, failed or not. Only servers that were configured are
    // touched; the SQLite files go with the temporary folder.
    void cleanupTestCase()
    {
        if (!EnvVar("VBX_PG_HOST").isEmpty())
            Dbs.Drop(TDbEngine::PostgreSQL);
        if (!EnvVar("VBX_MY_HOST").isEmpty())
            Dbs.Drop(TDbEngine::MySQL);
    }
};

VBX_TEST_MAIN(TestRelationshipsDb)
#include "tst_relationships_db.moc"
