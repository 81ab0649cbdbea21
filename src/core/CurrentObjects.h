#pragma once
// The current table, field and chart are the generator library's own collection
// cursors. This class reads them, keeps the bookmark stack that saves and restores
// them around every walk over tables or fields, and builds field lists through
// field filters.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class TAppContext;
class KXPTable;
class KXPField;
class KXPChart;

// Field-type classes by ADO data type code.
namespace AdoTypes {
bool IsNumeric(int Type);
bool IsString(int Type);
bool IsMemo(int Type);
bool IsDate(int Type);
bool IsBoolean(int Type);
bool IsBinary(int Type);
bool IsUnsupported(int Type);
}
// Bit 4 or bit 8 of the ADO field attributes: the field can be updated.
bool IsUpdatableAttributes(int Attributes);

// Decides whether GetFld lists a field; CurrentField is the field that was current
// when the list was started (may be null).
using TCheckFieldFunc = std::function<bool(const KXPField &Field, const KXPField *CurrentField)>;

bool IsNumericField(const KXPField &F, const KXPField *Current);
bool IsStringField(const KXPField &F, const KXPField *Current);
bool IsUpdatableNumericField(const KXPField &F, const KXPField *Current);
bool IsUpdatableValueField(const KXPField &F, const KXPField *Current);
bool IsUpdatableMemoField(const KXPField &F, const KXPField *Current);
bool IsRegisterPageField(const KXPField &F, const KXPField *Current);
bool IsLinkableField(const KXPField &F, const KXPField *Current);
bool IsAutoFillField(const KXPField &F, const KXPField *Current);
bool IsOtherUpdatableField(const KXPField &F, const KXPField *Current);
bool IsScalarField(const KXPField &F, const KXPField *Current);
bool IsPrimaryKeyField(const KXPField &F, const KXPField *Current);

// One entry of a field list: the name and its ADO type code (0 for the empty item).
struct TFieldListItem {
    QString Name;
    int Type = 0;
};
using TFieldList = QList<TFieldListItem>;
QStringList FieldListNames(const TFieldList &List);

class TCurrentObjects {
public:
    explicit TCurrentObjects(TAppContext &Context) : FContext(Context) {}

    KXPTable *GetCurrentTable() const;
    KXPField *GetCurrentField() const;
    KXPChart *GetCurrentChart() const;

    // Pushes the current (table, field) pair. Every call pushes exactly one entry, an
    // empty pair when no table is current, so each GotoBookmark pops the entry of its
    // own SetBookmark and never one pushed by an enclosing walk.
    void SetBookmark();
    // Pops the top entry and makes its table, then its field, current again.
    void GotoBookmark();
    int BookmarkDepth() const { return FStack.size(); }

    // Fills List with one empty item followed by the table's fields that pass Filter.
    void GetFld(const QString &TableName, TFieldList &List, const TCheckFieldFunc &Filter = {});
    void GetLnkFld(const QString &TableName, TFieldList &List) { GetFld(TableName, List, IsLinkableField); }
    void GetFld2(const QString &TableName, TFieldList &List) { GetFld(TableName, List, IsAutoFillField); }
    void GetFld3(const QString &TableName, TFieldList &List, bool NeedUpdatable)
    {
        GetFld(TableName, List, NeedUpdatable ? TCheckFieldFunc(IsUpdatableNumericField) : TCheckFieldFunc(IsNumericField));
    }
    void GetFld4(const QString &TableName, TFieldList &List) { GetFld(TableName, List, IsUpdatableValueField); }
    void GetFld5(const QString &TableName, TFieldList &List) { GetFld(TableName, List, IsRegisterPageField); }
    void GetFld6(const QString &TableName, TFieldList &List) { GetFld(TableName, List, IsUpdatableMemoField); }

private:
    TAppContext &FContext;
    QList<QPair<QString, QString>> FStack;
};

// Brackets a walk over tables or fields: the current table and field are restored
// when the guard leaves scope, also when an exception leaves the walk.
class TBookmarkGuard {
public:
    explicit TBookmarkGuard(TCurrentObjects &Objects) : FObjects(Objects) { FObjects.SetBookmark(); }
    ~TBookmarkGuard() { FObjects.GotoBookmark(); }
    TBookmarkGuard(const TBookmarkGuard &) = delete;
    TBookmarkGuard &operator=(const TBookmarkGuard &) = delete;

private:
    TCurrentObjects &FObjects;
};
