#pragma once
// ADO DataTypeEnum codes and the mapping of each engine's native column types
// onto them. A type the designer cannot handle comes back with Supported false.
#include <QString>

namespace Ado {
enum : int {
    adEmpty = 0, adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6,
    adDate = 7, adBSTR = 8, adBoolean = 11, adVariant = 12, adDecimal = 14, adTinyInt = 16,
    adUnsignedTinyInt = 17, adUnsignedSmallInt = 18, adUnsignedInt = 19, adBigInt = 20,
    adUnsignedBigInt = 21, adGUID = 72, adBinary = 128, adChar = 129, adWChar = 130,
    adNumeric = 131, adUserDefined = 132, adDBDate = 133, adDBTime = 134, adDBTimeStamp = 135,
    adVarChar = 200, adLongVarChar = 201, adVarWChar = 202, adLongVarWChar = 203,
    adVarBinary = 204, adLongVarBinary = 205
};
// Field attributes.
enum : int {
    adFldUpdatable = 0x4, adFldUnknownUpdatable = 0x8, adFldFixed = 0x10, adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40, adFldLong = 0x80, adFldRowID = 0x100, adFldKeyColumn = 0x8000
};
// The binary types: fixed, variable and long binary.
inline bool IsBinaryType(int Type)
{
    return Type == adBinary || Type == adVarBinary || Type == adLongVarBinary;
}
} // namespace Ado

struct TAdoTypeInfo {
    int AdoType = Ado::adEmpty;
    qint64 Size = 0;       // declared length of character and binary types; 0 when not fixed
    int Precision = 0;
    int Scale = 0;
    bool Supported = true;
    bool Long = false;     // text / blob kinds
    bool Fixed = false;    // fixed-length character / binary and the numeric kinds
};

// SQLite: the declared type of a column as written in CREATE TABLE ("VARCHAR(50)",
// "decimal(10, 2)", "" ...). Unknown names follow SQLite's affinity rules.
TAdoTypeInfo AdoTypeFromSQLite(const QString &DeclaredType);

// PostgreSQL: the type's name in pg_type (domains resolved to their base type), its
// category (pg_type.typcategory), its kind (pg_type.typtype) and the column's typmod.
TAdoTypeInfo AdoTypeFromPostgreSQL(const QString &TypeName, const QString &Category, const QString &Kind, int TypeMod,
                                   bool UnicodeEncoding);

// MariaDB / MySQL: information_schema.COLUMNS DATA_TYPE and COLUMN_TYPE, the
// character length, numeric precision and scale, and the column's character set.
TAdoTypeInfo AdoTypeFromMySQL(const QString &DataType, const QString &ColumnType, qint64 CharLength, int NumericPrecision,
                              int NumericScale, const QString &CharacterSet);

// ODBC: the SQL data type of SQLColumns (DATA_TYPE), COLUMN_SIZE and DECIMAL_DIGITS.
TAdoTypeInfo AdoTypeFromOdbc(int SqlType, qint64 ColumnSize, int DecimalDigits, const QString &TypeName);

// The field attributes of a column (updatable, nullable, long, fixed, key).
int AdoFieldAttributes(const TAdoTypeInfo &Type, bool NotNull, bool PrimaryKey, bool AutoIncrement);
