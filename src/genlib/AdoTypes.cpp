/*
 * Translates the column types of SQLite, PostgreSQL, MySQL or MariaDB and ODBC into ADO type codes
 * with their size, precision and scale. Each engine has its own mapping function, a run of tests
 * where the first match returns, so exact names and special cases must stand ahead of the broader
 * tests. The results are built by Make, which derives the Long and Fixed flags from the code, or
 * by Unsupported. AdoFieldAttributes then turns those two flags, together with the column's own
 * properties, into the ADO attribute bits.
 */
#include "genlib/AdoTypes.h"
#include <QRegularExpression>

using namespace Ado;

namespace {

// The flags depend on the code alone, so a mapping function chooses the code and cannot set them
// inconsistently. The variable-length kinds adVarChar, adVarWChar and adVarBinary reach the
// default and keep both flags false. A code newly used by a mapping has to be listed here if it is
// long or fixed, or AdoFieldAttributes will leave out its bit.
TAdoTypeInfo Make(int Type, qint64 Size = 0)
{
    TAdoTypeInfo t;
    t.AdoType = Type;
    t.Size = Size;
    switch (Type) {
    case adLongVarChar: case adLongVarWChar: case adLongVarBinary:
        t.Long = true;
        break;
    case adChar: case adWChar: case adBinary: case adSmallInt: case adInteger: case adSingle: case adDouble:
    case adCurrency: case adBoolean: case adTinyInt: case adUnsignedTinyInt: case adUnsignedSmallInt:
    case adUnsignedInt: case adBigInt: case adUnsignedBigInt: case adGUID: case adNumeric: case adDBDate:
    case adDBTime: case adDBTimeStamp:
        t.Fixed = true;
        break;
    default:
        break;
    }
    return t;
}

// Callers have to test Supported before using the rest: the other fields hold plain defaults, with
// both flags false and the size zero.
TAdoTypeInfo Unsupported()
{
    TAdoTypeInfo t;
    t.AdoType = adEmpty;
    t.Supported = false;
    return t;
}

// "(10, 2)" -> 10 and 2.
void ReadLengthArgs(const QString &Declared, qint64 &A, int &B)
{
    // The pattern is not anchored, so it finds the first bracketed number anywhere in the
    // declaration. "VARCHAR(50)" gives 50 and 0, while "NVARCHAR(MAX)" does not match and gives 0
    // and 0. Being static, it is built once.
    static const QRegularExpression re(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    const auto m = re.match(Declared);
    // toLongLong yields 0 for more digits than a qint64 can hold, so such a length reads as no
    // length at all.
    A = m.hasMatch() ? m.captured(1).toLongLong() : 0;
    B = m.hasMatch() && m.capturedLength(2) > 0 ? m.captured(2).toInt() : 0;
}

} // namespace

TAdoTypeInfo AdoTypeFromSQLite(const QString &DeclaredType)
{
    // The names below are compared in upper case, so the declaration is raised first and "varchar"
    // and "VarChar" match alike.
    const QString decl = DeclaredType.trimmed().toUpper();
    qint64 len = 0;
    int second = 0;
    ReadLengthArgs(decl, len, second);
    // Keeps what stands before the first bracket, with inner runs of blanks made single: "double
    // precision" becomes "DOUBLE PRECISION". Words after the bracket are dropped, so "TIMESTAMP(6)
    // WITH TIME ZONE" is tested as plain "TIMESTAMP".
    QString base = decl.section(QLatin1Char('('), 0, 0).simplified();
    // The leading blank in the pattern matters: "INT UNSIGNED" is reduced to "INT", but "UNSIGNED
    // BIG INT" begins with the word, stays whole and is matched by its full name below.
    base.remove(QStringLiteral(" UNSIGNED"));

    // SQLite allows a column without a type and gives it BLOB affinity, hence the binary code.
    if (base.isEmpty())
        return Make(adLongVarBinary);
    if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("MEDIUMINT")
        || base == QLatin1String("INT4"))
        return Make(adInteger);
    if (base == QLatin1String("BIGINT") || base == QLatin1String("INT8") || base == QLatin1String("UNSIGNED BIG INT"))
        return Make(adBigInt);
    if (base == QLatin1String("SMALLINT") || base == QLatin1String("INT2"))
        return Make(adSmallInt);
    if (base == QLatin1String("TINYINT"))
        return Make(adTinyInt);
    if (base == QLatin1String("BOOLEAN") || base == QLatin1String("BOOL") || base == QLatin1String("BIT"))
        return Make(adBoolean);
    if (base == QLatin1String("REAL") || base == QLatin1String("DOUBLE") || base == QLatin1String("DOUBLE PRECISION")
        || base == QLatin1String("FLOAT"))
        return Make(adDouble);
    // "DECIMAL(10, 2)" gives precision 10 and scale 2; a bare "NUMERIC" leaves both at 0.
    if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC")) {
        TAdoTypeInfo t = Make(adNumeric);
        t.Precision = int(len);
        t.Scale = second;
        return t;
    }
    if (base == QLatin1String("MONEY") || base == QLatin1String("CURRENCY"))
        return Make(adCurrency);
    // Without a declared length the size is 0, but the type stays adVarWChar. The affinity rules
    // further down differ: there a missing length means long text.
    if (base == QLatin1String("VARCHAR") || base == QLatin1String("NVARCHAR") || base == QLatin1String("CHARACTER VARYING")
        || base == QLatin1String("VARYING CHARACTER") || base == QLatin1String("NATIVE CHARACTER VARYING"))
        return Make(adVarWChar, len);
    if (base == QLatin1String("CHAR") || base == QLatin1String("NCHAR") || base == QLatin1String("CHARACTER")
        || base == QLatin1String("NATIVE CHARACTER"))
        return Make(adWChar, len);
    // ANY (a STRICT table's column for values of every kind) keeps each value as
    // given: read as text, which holds them all.
    if (base == QLatin1String("TEXT") || base == QLatin1String("CLOB") || base == QLatin1String("NTEXT") || base == QLatin1String("ANY")
        || base == QLatin1String("LONGTEXT") || base == QLatin1String("MEDIUMTEXT") || base == QLatin1String("JSON"))
        return Make(adLongVarWChar);
    if (base == QLatin1String("DATE"))
        return Make(adDBDate);
    // The other spellings of these types that files made from PostgreSQL and SQL
    // Server carry (SQLite reads them all as numbers, but they hold dates as text).
    const bool zoned = base.endsWith(QLatin1String(" WITH TIME ZONE")) || base.endsWith(QLatin1String(" WITHOUT TIME ZONE"));
    // The blank in "TIME " keeps "TIMESTAMP WITH TIME ZONE" out of this branch, since its fifth
    // letter is an S; it goes on to the timestamp test below.
    if (base == QLatin1String("TIME") || base == QLatin1String("TIMETZ") || (zoned && base.startsWith(QLatin1String("TIME "))))
        return Make(adDBTime);
    if (base == QLatin1String("DATETIME") || base == QLatin1String("TIMESTAMP") || base == QLatin1String("TIMESTAMPTZ")
        || base == QLatin1String("DATETIME2") || base == QLatin1String("SMALLDATETIME")
        || (zoned && base.startsWith(QLatin1String("TIMESTAMP "))))
        return Make(adDBTimeStamp);
    if (base == QLatin1String("BLOB") || base == QLatin1String("LONGBLOB") || base == QLatin1String("MEDIUMBLOB")
        || base == QLatin1String("IMAGE"))
        return Make(adLongVarBinary);
    if (base == QLatin1String("BINARY"))
        return Make(adBinary, len);
    if (base == QLatin1String("VARBINARY"))
        return Make(adVarBinary, len);
    if (base == QLatin1String("GUID") || base == QLatin1String("UUID") || base == QLatin1String("UNIQUEIDENTIFIER"))
        return Make(adGUID);

    // SQLite's affinity rules for any other name; an integer named big ("INT
    // UNSIGNED BIG INT", "BIG INTEGER") holds 8-byte values.
    if (base.contains(QLatin1String("INT")))
        return Make(base.contains(QLatin1String("BIG")) ? adBigInt : adInteger);
    // Names containing INT have already returned, as SQLite's order of rules demands. The length
    // then decides: "VARCHAR2(30)" becomes adVarWChar of size 30, while "TINYTEXT" becomes long
    // text.
    if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("CLOB")) || base.contains(QLatin1String("TEXT")))
        return len > 0 ? Make(adVarWChar, len) : Make(adLongVarWChar);
    if (base.contains(QLatin1String("BLOB")))
        return Make(adLongVarBinary);
    // The fragments are those of SQLite's own rule, so "FLOAT8" is caught here although it is not
    // among the exact names above.
    if (base.contains(QLatin1String("REAL")) || base.contains(QLatin1String("FLOA")) || base.contains(QLatin1String("DOUB")))
        return Make(adDouble);
    // Whatever is left has NUMERIC affinity: "DEC(8,3)" gives precision 8 and scale 3. This
    // function therefore returns a supported type for every declaration, unlike the other three
    // mappings.
    TAdoTypeInfo t = Make(adNumeric);
    t.Precision = int(len);
    t.Scale = second;
    return t;
}

// Names are the internal ones, "int4" rather than "integer". Category and Kind are tested ahead of
// the name, because a type defined by a user can bear any name.
TAdoTypeInfo AdoTypeFromPostgreSQL(const QString &TypeName, const QString &Category, const QString &Kind, int TypeMod,
                                   bool UnicodeEncoding)
{
    const QString n = TypeName.toLower();
    if (Category == QLatin1String("A"))
        return Unsupported(); // arrays
    // The text branches below take their code from these three, so the encoding is decided in one
    // place.
    const int varChar = UnicodeEncoding ? adVarWChar : adVarChar;
    const int fixChar = UnicodeEncoding ? adWChar : adChar;
    const int longChar = UnicodeEncoding ? adLongVarWChar : adLongVarChar;
    // An enum's name is chosen by its creator, so Kind has to identify it. Tested after the names,
    // an enum called "date" would be taken for a date.
    if (Kind == QLatin1String("e"))
        return Make(varChar); // enum types read as text
    if (n == QLatin1String("int4") || n == QLatin1String("oid") || n == QLatin1String("xid"))
        return Make(adInteger);
    if (n == QLatin1String("int8"))
        return Make(adBigInt);
    if (n == QLatin1String("int2"))
        return Make(adSmallInt);
    if (n == QLatin1String("bool"))
        return Make(adBoolean);
    if (n == QLatin1String("float4"))
        return Make(adSingle);
    if (n == QLatin1String("float8"))
        return Make(adDouble);
    if (n == QLatin1String("numeric")) {
        TAdoTypeInfo t = Make(adNumeric);
        // PostgreSQL packs both numbers into the modifier as (precision << 16 | scale) + 4. For
        // numeric(10,2) that is 655366: less 4 it is 655362, whose upper half is 10 and lower half
        // 2. A numeric without limits has -1 and keeps 0 and 0.
        if (TypeMod >= 4) {
            t.Precision = ((TypeMod - 4) >> 16) & 0xffff;
            t.Scale = (TypeMod - 4) & 0xffff;
        }
        return t;
    }
    if (n == QLatin1String("money"))
        return Make(adCurrency);
    // The modifier of a character type is its length plus 4, so varchar(50) arrives as 54. A
    // column without a length has -1 and gets size 0.
    if (n == QLatin1String("varchar"))
        return Make(varChar, TypeMod >= 4 ? TypeMod - 4 : 0);
    if (n == QLatin1String("bpchar"))
        return Make(fixChar, TypeMod >= 4 ? TypeMod - 4 : 0);
    // This is PostgreSQL's internal one-byte type; a column declared char(n) arrives as "bpchar"
    // and is handled above.
    if (n == QLatin1String("char"))
        return Make(fixChar, 1);
    // An identifier type, which holds at most 63 bytes in a standard build.
    if (n == QLatin1String("name"))
        return Make(varChar, 63);
    if (n == QLatin1String("text") || n == QLatin1String("json") || n == QLatin1String("jsonb") || n == QLatin1String("xml")
        || n == QLatin1String("citext"))
        return Make(longChar);
    // Addresses have no ADO code of their own and are read as text, without a declared size.
    if (n == QLatin1String("inet") || n == QLatin1String("cidr") || n == QLatin1String("macaddr")
        || n == QLatin1String("macaddr8"))
        return Make(varChar);
    if (n == QLatin1String("date"))
        return Make(adDBDate);
    if (n == QLatin1String("time") || n == QLatin1String("timetz"))
        return Make(adDBTime);
    if (n == QLatin1String("timestamp") || n == QLatin1String("timestamptz"))
        return Make(adDBTimeStamp);
    if (n == QLatin1String("bytea"))
        return Make(adLongVarBinary);
    if (n == QLatin1String("uuid"))
        return Make(adGUID);
    return Unsupported(); // geometric, range, interval, bit strings, tsvector, composite ...
}

// DataType selects the branch; ColumnType supplies what the bare name lacks, the unsigned mark and
// the width in brackets. Sizes and precision are taken from the arguments, not parsed from the
// text.
TAdoTypeInfo AdoTypeFromMySQL(const QString &DataType, const QString &ColumnType, qint64 CharLength, int NumericPrecision,
                              int NumericScale, const QString &CharacterSet)
{
    const QString d = DataType.toLower();
    const QString full = ColumnType.toLower();
    const bool isUnsigned = full.contains(QLatin1String("unsigned"));
    const QString cs = CharacterSet.toLower();
    // An empty character set counts as Unicode, so a text-like type that reports none still gets a
    // wide code. The prefix covers utf8, utf8mb4 and utf16, while latin1 selects the narrow codes.
    const bool unicode = cs.isEmpty() || cs.startsWith(QLatin1String("utf")) || cs == QLatin1String("ucs2");
    const int varChar = unicode ? adVarWChar : adVarChar;
    const int fixChar = unicode ? adWChar : adChar;
    const int longChar = unicode ? adLongVarWChar : adLongVarChar;

    if (d == QLatin1String("tinyint")) {
        // BOOLEAN is stored as TINYINT(1).
        if (full.startsWith(QLatin1String("tinyint(1)")) && !isUnsigned)
            return Make(adBoolean);
        // Reached by other widths, such as "tinyint(4)", and by "tinyint(1) unsigned", which
        // remains a number.
        return Make(isUnsigned ? adUnsignedTinyInt : adTinyInt);
    }
    if (d == QLatin1String("bool") || d == QLatin1String("boolean"))
        return Make(adBoolean);
    if (d == QLatin1String("smallint"))
        return Make(isUnsigned ? adUnsignedSmallInt : adSmallInt);
    if (d == QLatin1String("mediumint") || d == QLatin1String("int") || d == QLatin1String("integer"))
        return Make(isUnsigned ? adUnsignedInt : adInteger);
    if (d == QLatin1String("bigint"))
        return Make(isUnsigned ? adUnsignedBigInt : adBigInt);
    // The years MySQL stores, up to 2155, fit a signed two-byte integer.
    if (d == QLatin1String("year"))
        return Make(adSmallInt);
    if (d == QLatin1String("float"))
        return Make(adSingle);
    if (d == QLatin1String("double") || d == QLatin1String("real"))
        return Make(adDouble);
    if (d == QLatin1String("decimal") || d == QLatin1String("numeric")) {
        TAdoTypeInfo t = Make(adNumeric);
        t.Precision = NumericPrecision;
        t.Scale = NumericScale;
        return t;
    }
    // The closing bracket belongs to the test, so "bit(10)" is not mistaken for a single bit.
    // Wider bit columns are treated as binary data with CharLength as their size.
    if (d == QLatin1String("bit"))
        return full.startsWith(QLatin1String("bit(1)")) ? Make(adBoolean) : Make(adVarBinary, CharLength);
    if (d == QLatin1String("varchar") || d == QLatin1String("enum") || d == QLatin1String("set"))
        return Make(varChar, CharLength);
    if (d == QLatin1String("char"))
        return Make(fixChar, CharLength);
    // The long kinds carry CharLength as their size here; the other three mappings leave it 0 for
    // them.
    if (d == QLatin1String("tinytext") || d == QLatin1String("text") || d == QLatin1String("mediumtext")
        || d == QLatin1String("longtext") || d == QLatin1String("json"))
        return Make(longChar, CharLength);
    if (d == QLatin1String("binary"))
        return Make(adBinary, CharLength);
    if (d == QLatin1String("varbinary"))
        return Make(adVarBinary, CharLength);
    if (d == QLatin1String("tinyblob") || d == QLatin1String("blob") || d == QLatin1String("mediumblob")
        || d == QLatin1String("longblob"))
        return Make(adLongVarBinary, CharLength);
    if (d == QLatin1String("date"))
        return Make(adDBDate);
    if (d == QLatin1String("time"))
        return Make(adDBTime);
    if (d == QLatin1String("datetime") || d == QLatin1String("timestamp"))
        return Make(adDBTimeStamp);
    if (d == QLatin1String("uuid"))
        return Make(adGUID);
    if (d == QLatin1String("inet4") || d == QLatin1String("inet6"))
        return Make(varChar);
    return Unsupported(); // geometry kinds and anything new
}

// TypeName serves the four integer codes alone, because the SQL type number does not tell signed
// from unsigned: code 4 with "int unsigned" gives adUnsignedInt. Wide and narrow text have
// separate numbers, so no encoding argument is needed.
TAdoTypeInfo AdoTypeFromOdbc(int SqlType, qint64 ColumnSize, int DecimalDigits, const QString &TypeName)
{
    const QString tn = TypeName.toLower();
    switch (SqlType) {
    case 4: return Make(tn.contains(QLatin1String("unsigned")) ? adUnsignedInt : adInteger);   // SQL_INTEGER
    case 5: return Make(tn.contains(QLatin1String("unsigned")) ? adUnsignedSmallInt : adSmallInt); // SQL_SMALLINT
    case -6: return Make(tn.contains(QLatin1String("unsigned")) ? adUnsignedTinyInt : adTinyInt);  // SQL_TINYINT
    case -5: return Make(tn.contains(QLatin1String("unsigned")) ? adUnsignedBigInt : adBigInt);    // SQL_BIGINT
    case -7: return Make(adBoolean);                       // SQL_BIT
    case 16: return Make(adBoolean);                       // SQL_BOOLEAN (some drivers)
    case 7: return Make(adSingle);                         // SQL_REAL
    case 6: case 8: return Make(adDouble);                 // SQL_FLOAT, SQL_DOUBLE
    // For these two types ColumnSize is the precision, not a length: DECIMAL(10,2) arrives as 10
    // and 2.
    case 2: case 3: {                                      // SQL_NUMERIC, SQL_DECIMAL
        TAdoTypeInfo t = Make(adNumeric);
        t.Precision = int(ColumnSize);
        t.Scale = DecimalDigits;
        return t;
    }
    case 1: return Make(adChar, ColumnSize);               // SQL_CHAR
    case 12: return Make(adVarChar, ColumnSize);           // SQL_VARCHAR
    case -1: return Make(adLongVarChar);                   // SQL_LONGVARCHAR
    case -8: return Make(adWChar, ColumnSize);             // SQL_WCHAR
    case -9: return Make(adVarWChar, ColumnSize);          // SQL_WVARCHAR
    case -10: return Make(adLongVarWChar);                 // SQL_WLONGVARCHAR
    // The date and time kinds have two numbers each, the first from ODBC 2 and the second from
    // ODBC 3. Both are accepted, since a driver may report either.
    case 9: case 91: return Make(adDBDate);                // SQL_DATE, SQL_TYPE_DATE
    case 10: case 92: return Make(adDBTime);               // SQL_TIME, SQL_TYPE_TIME
    case 11: case 93: return Make(adDBTimeStamp);          // SQL_TIMESTAMP, SQL_TYPE_TIMESTAMP
    case -2: return Make(adBinary, ColumnSize);            // SQL_BINARY
    case -3: return Make(adVarBinary, ColumnSize);         // SQL_VARBINARY
    case -4: return Make(adLongVarBinary);                 // SQL_LONGVARBINARY
    case -11: return Make(adGUID);                         // SQL_GUID
    // Kinds not listed, the interval types among them, come back as unsupported.
    default: return Unsupported();
    }
}

// The bits are added independently of one another. A nullable long text column gets 0x4, 0x8,
// 0x20, 0x40 and 0x80, together 0xEC; an auto-increment integer primary key that is NOT NULL gets
// 0x8, 0x10 and 0x8000, together 0x8018.
int AdoFieldAttributes(const TAdoTypeInfo &Type, bool NotNull, bool PrimaryKey, bool AutoIncrement)
{
    // An auto-increment column is not marked adFldUpdatable, as the engine supplies its value.
    int a = AutoIncrement ? adFldUnknownUpdatable : (adFldUpdatable | adFldUnknownUpdatable);
    if (!NotNull)
        a |= adFldIsNullable | adFldMayBeNull;
    if (Type.Long)
        a |= adFldLong;
    if (Type.Fixed)
        a |= adFldFixed;
    if (PrimaryKey)
        a |= adFldKeyColumn;
    return a;
}
