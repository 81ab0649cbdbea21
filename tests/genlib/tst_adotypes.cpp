// Native column types onto ADO type codes, per engine.
#include "testmain.h"
#include "genlib/AdoTypes.h"

// Checks the functions that turn a column type, as SQLite, PostgreSQL, MySQL or an ODBC driver
// reports it, into the numeric ADO type code with its size, precision and scale. Qt Test pairs
// each slot with the slot of the same name ending in _data: the _data slot fills a table, then the
// test slot runs once for each row and fetches the cells by column name. The rows share no state,
// so their order does not matter. The last test has no table and feeds mapped types on into the
// field attribute bits.
class TestAdoTypes : public QObject {
    Q_OBJECT
private slots:
    void sqlite_data()
    {
        // Cells are streamed into a row in the order the columns are added here, and Qt Test
        // checks each cell's type against its column. That is why the size is written qint64(0): a
        // plain 0 is an int and would not match.
        QTest::addColumn<QString>("declared");
        QTest::addColumn<int>("ado");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::newRow("integer") << "INTEGER" << 3 << qint64(0) << 0 << 0;
        QTest::newRow("int lower") << "int" << 3 << qint64(0) << 0 << 0;
        QTest::newRow("bigint") << "BIGINT" << 20 << qint64(0) << 0 << 0;
        QTest::newRow("smallint") << "smallint" << 2 << qint64(0) << 0 << 0;
        QTest::newRow("tinyint") << "TINYINT" << 16 << qint64(0) << 0 << 0;
        QTest::newRow("boolean") << "BOOLEAN" << 11 << qint64(0) << 0 << 0;
        QTest::newRow("real") << "REAL" << 5 << qint64(0) << 0 << 0;
        // The blanks inside the parentheses must not disturb the parsing: this gives precision 10
        // and scale 2, while the size stays 0.
        QTest::newRow("decimal blanks") << "decimal( 10 , 2 )" << 131 << qint64(0) << 10 << 2;
        QTest::newRow("money") << "MONEY" << 6 << qint64(0) << 0 << 0;
        // For text types the number in parentheses becomes the size, here 50. SQLite text is
        // expected under the wide codes, 202 for varying and 130 for fixed length, whatever the
        // declaration says.
        QTest::newRow("varchar") << "VARCHAR(50)" << 202 << qint64(50) << 0 << 0;
        QTest::newRow("nvarchar") << "NVARCHAR(20)" << 202 << qint64(20) << 0 << 0;
        QTest::newRow("char") << "CHAR(5)" << 130 << qint64(5) << 0 << 0;
        QTest::newRow("text") << "TEXT" << 203 << qint64(0) << 0 << 0;
        QTest::newRow("date") << "DATE" << 133 << qint64(0) << 0 << 0;
        QTest::newRow("time") << "TIME" << 134 << qint64(0) << 0 << 0;
        QTest::newRow("datetime") << "DATETIME" << 135 << qint64(0) << 0 << 0;
        QTest::newRow("timestamp") << "timestamp" << 135 << qint64(0) << 0 << 0;
        QTest::newRow("timestamp with time zone") << "TIMESTAMP WITH TIME ZONE" << 135 << qint64(0) << 0 << 0;
        QTest::newRow("timestamp without time zone") << "timestamp without time zone" << 135 << qint64(0) << 0 << 0;
        QTest::newRow("timestamptz") << "TIMESTAMPTZ" << 135 << qint64(0) << 0 << 0;
        // The 7 is a fractional seconds setting, not a length, so size, precision and scale must
        // all stay 0.
        QTest::newRow("datetime2") << "datetime2(7)" << 135 << qint64(0) << 0 << 0;
        QTest::newRow("smalldatetime") << "SMALLDATETIME" << 135 << qint64(0) << 0 << 0;
        QTest::newRow("time with time zone") << "TIME WITH TIME ZONE" << 134 << qint64(0) << 0 << 0;
        QTest::newRow("timetz") << "timetz" << 134 << qint64(0) << 0 << 0;
        QTest::newRow("blob") << "BLOB" << 205 << qint64(0) << 0 << 0;
        // SQLite lets a column be declared with no type at all. The empty declaration must map
        // like BLOB, to 205, and still count as supported.
        QTest::newRow("no type") << "" << 205 << qint64(0) << 0 << 0;
        QTest::newRow("guid") << "GUID" << 72 << qint64(0) << 0 << 0;
        QTest::newRow("unsigned big int") << "UNSIGNED BIG INT" << 20 << qint64(0) << 0 << 0;
        // The declaration starts with INT but must give 20, the 64-bit code, so a match on the
        // first word alone, which would give 3, is not enough.
        QTest::newRow("int unsigned big int") << "INT UNSIGNED BIG INT" << 20 << qint64(0) << 0 << 0;
        QTest::newRow("big integer") << "big integer" << 20 << qint64(0) << 0 << 0;
        // From here the names are not known types and fall back on SQLite's affinity rules, which
        // look for substrings in a fixed order. POINT contains INT, and INT is tested before FLOA,
        // so the result is the integer code 3 and not 5.
        QTest::newRow("affinity int beats float") << "FLOATING POINT" << 3 << qint64(0) << 0 << 0;
        // CHAR inside the name gives text affinity, and the length is still read from the
        // parentheses: code 202 with size 9.
        QTest::newRow("affinity text") << "VARYING STUFF CHAR(9)" << 202 << qint64(9) << 0 << 0;
        QTest::newRow("affinity real") << "DOUBLEISH" << 5 << qint64(0) << 0 << 0;
        // No affinity substring occurs in this name, so the last rule, numeric, applies and gives
        // 131.
        QTest::newRow("affinity numeric") << "WHATEVER" << 131 << qint64(0) << 0 << 0;
        // ANY is a type of SQLite's STRICT tables. By the substring rules it would end up numeric
        // like the row above, so it needs a case of its own to give 203.
        QTest::newRow("strict any") << "ANY" << 203 << qint64(0) << 0 << 0;
    }

    void sqlite()
    {
        QFETCH(QString, declared);
        QFETCH(int, ado);
        QFETCH(qint64, size);
        QFETCH(int, precision);
        QFETCH(int, scale);
        const TAdoTypeInfo t = AdoTypeFromSQLite(declared);
        QCOMPARE(t.AdoType, ado);
        QCOMPARE(t.Size, size);
        QCOMPARE(t.Precision, precision);
        QCOMPARE(t.Scale, scale);
        // Every declaration in the table must be supported, even made-up ones, since affinity
        // always yields some type.
        QVERIFY(t.Supported);
    }

    void postgresql_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("typmod");
        QTest::addColumn<int>("ado");
        QTest::addColumn<bool>("supported");
        QTest::newRow("int4") << "int4" << "N" << "b" << -1 << 3 << true;
        QTest::newRow("int8") << "int8" << "N" << "b" << -1 << 20 << true;
        QTest::newRow("int2") << "int2" << "N" << "b" << -1 << 2 << true;
        QTest::newRow("bool") << "bool" << "B" << "b" << -1 << 11 << true;
        QTest::newRow("float4") << "float4" << "N" << "b" << -1 << 4 << true;
        QTest::newRow("float8") << "float8" << "N" << "b" << -1 << 5 << true;
        // PostgreSQL packs precision and scale into one typmod: precision in the high 16 bits,
        // scale in the low bits, plus an offset of 4. Here (10 << 16 | 2) + 4 is 655366; taking
        // off 4 and splitting gives 10 and 2. A typmod of -1 means that no modifier was given.
        QTest::newRow("numeric") << "numeric" << "N" << "b" << ((10 << 16) | 2) + 4 << 131 << true;
        QTest::newRow("money") << "money" << "N" << "b" << -1 << 6 << true;
        // For character types the typmod is the length plus 4, so 54 stands for varchar(50).
        QTest::newRow("varchar") << "varchar" << "S" << "b" << 54 << 202 << true;
        QTest::newRow("bpchar") << "bpchar" << "S" << "b" << 9 << 130 << true;
        QTest::newRow("text") << "text" << "S" << "b" << -1 << 203 << true;
        QTest::newRow("timestamptz") << "timestamptz" << "D" << "b" << -1 << 135 << true;
        QTest::newRow("bytea") << "bytea" << "U" << "b" << -1 << 205 << true;
        QTest::newRow("uuid") << "uuid" << "U" << "b" << -1 << 72 << true;
        // The name of an enum is chosen by the user, so only the category and kind "E" and "e" can
        // identify it. It is expected as wide text, 202.
        QTest::newRow("enum") << "mood" << "E" << "e" << -1 << 202 << true;
        // Arrays, geometric types and intervals have no mapping here: the code must be 0 and
        // Supported false.
        QTest::newRow("array") << "_int4" << "A" << "b" << -1 << 0 << false;
        QTest::newRow("point") << "point" << "G" << "b" << -1 << 0 << false;
        QTest::newRow("interval") << "interval" << "T" << "b" << -1 << 0 << false;
    }

    void postgresql()
    {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, kind);
        QFETCH(int, typmod);
        QFETCH(int, ado);
        QFETCH(bool, supported);
        const TAdoTypeInfo t = AdoTypeFromPostgreSQL(name, category, kind, typmod, true);
        QCOMPARE(t.AdoType, ado);
        QCOMPARE(t.Supported, supported);
        if (name == QLatin1String("numeric")) {
            QCOMPARE(t.Precision, 10);
            QCOMPARE(t.Scale, 2);
        }
        if (name == QLatin1String("varchar"))
            QCOMPARE(t.Size, qint64(50));
        // With the last argument false the same varchar gives the narrow code 200 instead of 202.
        // This does not depend on the row, so it is simply repeated for each one.
        QCOMPARE(AdoTypeFromPostgreSQL(QStringLiteral("varchar"), QStringLiteral("S"), QStringLiteral("b"), 14, false).AdoType, 200);
    }

    void mysql_data()
    {
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<QString>("columnType");
        QTest::addColumn<QString>("charset");
        QTest::addColumn<int>("ado");
        QTest::addColumn<bool>("supported");
        // The DATA_TYPE style name is the same in the next three rows; only the full column type
        // tells them apart. tinyint(1) is taken as a boolean, 11, other widths as 16, and the
        // unsigned form as 17.
        QTest::newRow("boolean") << "tinyint" << "tinyint(1)" << "" << 11 << true;
        QTest::newRow("tinyint") << "tinyint" << "tinyint(4)" << "" << 16 << true;
        QTest::newRow("tinyint unsigned") << "tinyint" << "tinyint(3) unsigned" << "" << 17 << true;
        QTest::newRow("smallint unsigned") << "smallint" << "smallint(5) unsigned" << "" << 18 << true;
        QTest::newRow("mediumint") << "mediumint" << "mediumint(9)" << "" << 3 << true;
        QTest::newRow("int unsigned") << "int" << "int(10) unsigned" << "" << 19 << true;
        QTest::newRow("bigint unsigned") << "bigint" << "bigint(20) unsigned" << "" << 21 << true;
        QTest::newRow("float") << "float" << "float" << "" << 4 << true;
        QTest::newRow("double") << "double" << "double" << "" << 5 << true;
        QTest::newRow("decimal") << "decimal" << "decimal(10,2)" << "" << 131 << true;
        QTest::newRow("bit1") << "bit" << "bit(1)" << "" << 11 << true;
        QTest::newRow("varchar utf8") << "varchar" << "varchar(20)" << "utf8mb4" << 202 << true;
        // The character set picks between wide and narrow codes: the same varchar(20) gives 202
        // under utf8mb4 and 200 under latin1.
        QTest::newRow("varchar latin1") << "varchar" << "varchar(20)" << "latin1" << 200 << true;
        QTest::newRow("char latin1") << "char" << "char(2)" << "latin1" << 129 << true;
        QTest::newRow("text") << "text" << "text" << "utf8mb4" << 203 << true;
        QTest::newRow("longtext latin1") << "longtext" << "longtext" << "latin1" << 201 << true;
        QTest::newRow("enum") << "enum" << "enum('a','b')" << "utf8mb4" << 202 << true;
        QTest::newRow("blob") << "blob" << "blob" << "" << 205 << true;
        QTest::newRow("varbinary") << "varbinary" << "varbinary(8)" << "" << 204 << true;
        QTest::newRow("year") << "year" << "year(4)" << "" << 2 << true;
        QTest::newRow("timestamp") << "timestamp" << "timestamp" << "" << 135 << true;
        QTest::newRow("point") << "point" << "point" << "" << 0 << false;
        QTest::newRow("geometry") << "geometry" << "geometry" << "" << 0 << false;
    }

    void mysql()
    {
        QFETCH(QString, dataType);
        QFETCH(QString, columnType);
        QFETCH(QString, charset);
        QFETCH(int, ado);
        QFETCH(bool, supported);
        // The numbers 20, 10 and 2 are the same for every row and do not follow the column type,
        // as with varbinary(8). Only the type code and the supported flag are therefore compared.
        const TAdoTypeInfo t = AdoTypeFromMySQL(dataType, columnType, 20, 10, 2, charset);
        QCOMPARE(t.AdoType, ado);
        QCOMPARE(t.Supported, supported);
    }

    void odbc_data()
    {
        QTest::addColumn<int>("sqlType");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<int>("ado");
        QTest::newRow("integer") << 4 << "INT" << 3;
        // The SQL type is 4 as in the row above, so only the word UNSIGNED in the driver's type
        // name can turn 3 into 19.
        QTest::newRow("integer unsigned") << 4 << "INT UNSIGNED" << 19;
        QTest::newRow("bit") << -7 << "bit" << 11;
        QTest::newRow("decimal") << 3 << "DECIMAL" << 131;
        // Here the number decides: both this row and the next are named varchar, but -9 is the
        // wide ODBC type and gives 202, while 12 gives 200.
        QTest::newRow("wvarchar") << -9 << "varchar" << 202;
        QTest::newRow("varchar") << 12 << "varchar" << 200;
        QTest::newRow("wlongvarchar") << -10 << "text" << 203;
        QTest::newRow("type date") << 91 << "date" << 133;
        QTest::newRow("type timestamp") << 93 << "datetime" << 135;
        QTest::newRow("longvarbinary") << -4 << "bytea" << 205;
        QTest::newRow("guid") << -11 << "uniqueidentifier" << 72;
        QTest::newRow("unknown") << -151 << "geometry" << 0;
    }

    void odbc()
    {
        QFETCH(int, sqlType);
        QFETCH(QString, typeName);
        QFETCH(int, ado);
        const TAdoTypeInfo t = AdoTypeFromOdbc(sqlType, 10, 2, typeName);
        QCOMPARE(t.AdoType, ado);
        // Code 0 doubles as the mark for an unmapped type, so the table needs no supported column:
        // -151 must give 0 and false, the other rows true.
        QCOMPARE(t.Supported, ado != 0);
    }

    void attributes()
    {
        const TAdoTypeInfo text = AdoTypeFromSQLite(QStringLiteral("TEXT"));
        // In ADO's field attributes 0x4 means updatable, 0x20 nullable and 0x80 long data, which
        // suits TEXT with its long text code 203.
        const int a = AdoFieldAttributes(text, false, false, false);
        QVERIFY(a & 0x4);
        QVERIFY(a & 0x20);
        QVERIFY(a & 0x80);
        // All three flags are turned round at once, together with the type, so the updatable and
        // nullable bits must vanish while 0x8000, key column, and 0x10, fixed length, appear. The
        // test does not show which flag drives which bit.
        const int k = AdoFieldAttributes(AdoTypeFromSQLite(QStringLiteral("INTEGER")), true, true, true);
        QVERIFY(!(k & 0x4));
        QVERIFY(!(k & 0x20));
        QVERIFY(k & 0x8000);
        QVERIFY(k & 0x10);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header; without it the class's meta-object would be undefined at link time.
VBX_TEST_MAIN(TestAdoTypes)
#include "tst_adotypes.moc"
