#pragma once
// Rules of the table and field designer that need no window: the ADO data-type
// sets, type descriptions, field updatability, report kinds, the groups objects
// belong to and the sort text of an object.
#include "core/ReportKinds.h"
#include <QString>
#include <QStringList>

class KXPDatabase;
class KXPField;
class KXPTable;

namespace DesignerTypes {
// The designer's ADO DataTypeEnum sets.
bool IsNumeric(int Type);
bool IsString(int Type);
bool IsDate(int Type);
bool IsBinary(int Type);
bool IsMemo(int Type);
bool IsKeyCapable(int Type);
}

// The searchable types: the search columns apply only to fields of these types.
bool IsSupportedDataType(int TypeCode);
// The description of an ADO type code; WithName appends " (" + its ADO name + ")" to
// a known code. An unknown code gives "(Unknown)" alone.
QString DataTypeDescription(int TypeCode, bool WithName);
// False for an auto-increment field; otherwise whether its attributes mark it
// updatable (or of unknown updatability).
bool IsUpdatableField(const KXPField &Field);
// The database is a MySQL (or MariaDB) database.
bool IsMySQL(const KXPDatabase *Database);

// Report kinds and report field roles live one floor down.
// The object groups of the tables grid and the object tree, in display order.
namespace ObjectGroups {
inline const QString Tables = QStringLiteral("Tables");
inline const QString Views = QStringLiteral("Views");
inline const QString CustomViews = QStringLiteral("Custom Views");
inline const QString Reports = QStringLiteral("Reports");
inline const QString CustomFiles = QStringLiteral("Custom Files");
inline const QString LinkedTables = QStringLiteral("Linked Tables");
const QStringList &All();
// The image of a group row or node.
int Image(const QString &Group);
bool IsGroupName(const QString &Text);
}
// The group an object belongs to by its kind (and report type); empty for none.
QString ObjectGroup(const KXPTable &Table);
// The image of an object's row or node: tables 20, views 27, custom views 71 (79
// with an error text), custom files 120, reports by report type, linked tables 122.
int ObjectImageIndex(const KXPTable &Table);
// Sort positions 1 to 6: the first field with that sort order gives its name in the
// database's identifier quotes (closing quote doubled inside), a blank and its sort
// type; entries joined by ", ". Empty for no table or no sorted field.
QString GetTableSortText(const KXPTable *Table, const KXPDatabase *Database);
