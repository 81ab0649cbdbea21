// One SELECT statement and nothing after it, however a database reads strings,
// quoted names and comments.
#include "testmain.h"
#include "genlib/SqlScan.h"

// Checks two text scans, one that accepts a lone SELECT and one that looks for a keyword, without
// a database. Each slot ending in _data fills a table, and Qt Test runs the slot of the same name
// once per row. Where engines read the same text differently, the expected results lean to
// caution: a statement is refused if one reading exposes a second one, and a word counts as found
// if one reading exposes it.
class TestSqlScan : public QObject {
    Q_OBJECT

private slots:
    void singleSelect_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("body");   // empty: refused
        QTest::addColumn<QString>("error");  // a part of the message when refused
        const QString after = QStringLiteral("follows the");
        QTest::newRow("plain") << "SELECT a FROM t" << "SELECT a FROM t" << "";
        QTest::newRow("trailing semicolons") << " select a from t ;; \n" << "select a from t" << "";
        QTest::newRow("with") << "WITH x AS (SELECT 1 AS a) SELECT a FROM x" << "WITH x AS (SELECT 1 AS a) SELECT a FROM x" << "";
        QTest::newRow("parenthesised") << "(SELECT 1)" << "(SELECT 1)" << "";
        QTest::newRow("leading comment") << "-- note\n/* a */ SELECT 1" << "-- note\n/* a */ SELECT 1" << "";
        QTest::newRow("semicolon in string") << "SELECT 'a;b', \"c;d\", `e;f`, [g;h] FROM t"
                                             << "SELECT 'a;b', \"c;d\", `e;f`, [g;h] FROM t" << "";
        QTest::newRow("doubled quotes") << "SELECT 'it''s; ok' FROM t" << "SELECT 'it''s; ok' FROM t" << "";
        // The SQL holds one backslash. Where it is plain text the string ends before the s and the
        // last quote opens one that never closes; the row is still accepted.
        QTest::newRow("backslash in string") << "SELECT 'it\\'s' FROM t" << "SELECT 'it\\'s' FROM t" << "";
        QTest::newRow("minus minus") << "SELECT b FROM t WHERE b > - -5" << "SELECT b FROM t WHERE b > - -5" << "";
        QTest::newRow("second statement") << "SELECT 1 AS a; DROP TABLE victim" << "" << after;
        // One closing and one opening parenthesis balance in number, so a plain count would pass
        // this; the closing one comes first, taking the depth below zero.
        QTest::newRow("closes the derived table")
            << "SELECT 1 AS a) x; DROP TABLE victim; SELECT * FROM (SELECT 1" << "" << "parentheses";
        QTest::newRow("stray parenthesis") << "SELECT 1) x, (SELECT 2" << "" << "parentheses";
        QTest::newRow("not a select") << "DELETE FROM t" << "" << "SELECT";
        QTest::newRow("empty") << " ; " << "" << "SELECT";
        QTest::newRow("quoted first word") << "\"SELECT\" 1" << "" << "SELECT";
        // Each reading of a string's or comment's end is tried.
        QTest::newRow("backslash kept") << "SELECT 'a\\'; DROP TABLE victim; -- '" << "" << after;
        QTest::newRow("backslash escapes") << "SELECT 'a\\\\'; DROP TABLE victim; -- '" << "" << after;
        // Where # starts a comment, the quote is hidden and DROP on the next line is live;
        // elsewhere the quote opens a string that swallows it.
        QTest::newRow("hash comment") << "SELECT 1 # '\n; DROP TABLE victim; -- '" << "" << after;
        QTest::newRow("hash operator") << "SELECT 1 # 2; DROP TABLE victim" << "" << after;
        QTest::newRow("dash without blank") << "SELECT 1 --'\n; DROP TABLE victim; -- '" << "" << after;
        QTest::newRow("nested comment") << "SELECT 1 /* /* */ ; DROP TABLE victim; -- */" << "" << after;
        // With dollar quoting the string is a single quote character and DROP follows it;
        // otherwise that quote opens a string reaching the last one.
        QTest::newRow("dollar quotes") << "SELECT $$'$$; DROP TABLE victim; -- '" << "" << after;
        QTest::newRow("executable comment") << "SELECT 1 /*! ; DROP TABLE victim */" << "" << after;
        QTest::newRow("name with backslash") << "SELECT 1 AS \"a\\\"; DROP TABLE victim; -- \"" << "" << after;
    }

    void singleSelect()
    {
        QFETCH(QString, sql);
        QFETCH(QString, body);
        QFETCH(QString, error);
        // The filler text proves that a refusal empties the body: left untouched, it would differ
        // from the expected empty one.
        QString gotBody = QStringLiteral("unchanged"), gotError;
        QCOMPARE(SqlScan::SingleSelect(sql, gotBody, gotError), !body.isEmpty());
        QCOMPARE(gotBody, body);
        QVERIFY2(gotError.contains(error), qPrintable(gotError));
        // Needed because the check above passes on any message when the expected part is empty.
        QCOMPARE(gotError.isEmpty(), !body.isEmpty());
    }

    // A keyword is found where it stands as a word of the statement, not in a
    // string, a quoted name, a comment or a longer word; where a reading takes it
    // for statement text, it is found.
    void hasWord_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("found");
        QTest::newRow("word") << "SELECT id INTO copy FROM t" << true;
        QTest::newRow("any case") << "select id into copy from t" << true;
        QTest::newRow("after the FROM") << "SELECT * FROM t INTO OUTFILE '/tmp/t.txt'" << true;
        QTest::newRow("in a string") << "SELECT 'INTO' FROM t" << false;
        QTest::newRow("quoted name") << "SELECT \"into\", `INTO`, [into] FROM t" << false;
        QTest::newRow("comment") << "SELECT a FROM t -- INTO\n/* into */" << false;
        QTest::newRow("part of a word") << "SELECT into_date, intox FROM t" << false;
        // Where # is an operator, INTO is statement text, so the answer is true.
        QTest::newRow("hash comment to one reading") << "SELECT a FROM t # INTO x" << true;
    }

    void hasWord()
    {
        QFETCH(QString, sql);
        QFETCH(bool, found);
        QCOMPARE(SqlScan::HasWord(sql, QStringLiteral("INTO")), found);
    }
};

VBX_TEST_MAIN(TestSqlScan)
#include "tst_sqlscan.moc"
