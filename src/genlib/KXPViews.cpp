// Custom views (SELECT statements kept in the project) and database views added,
// re-read and converted.
#include "genlib/AdoTypes.h"
#include "genlib/CommaText.h"
#include "genlib/DbConnect.h"
#include "genlib/EngineStatement.h"
#include "genlib/KXP.h"
#include "genlib/KXPSync.h"
#include "genlib/SchemaLoader.h"
#include "genlib/SqlScan.h"
#include <QSet>
#include <algorithm>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The ADO type of a result column whose table column is not known.
TSchemaField FieldOfValueType(const QSqlField &F)
{
    TSchemaField S;
    S.Name = F.name();
    switch (F.metaType().id()) {
    case QMetaType::Bool: S.AdoType = Ado::adBoolean; S.NativeType = QStringLiteral("boolean"); break;
    case QMetaType::Short:
    case QMetaType::UShort: S.AdoType = Ado::adSmallInt; S.NativeType = QStringLiteral("smallint"); break;
    case QMetaType::Int:
    case QMetaType::UInt: S.AdoType = Ado::adInteger; S.NativeType = QStringLiteral("integer"); break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: S.AdoType = Ado::adBigInt; S.NativeType = QStringLiteral("bigint"); break;
    case QMetaType::Float:
    case QMetaType::Double: S.AdoType = Ado::adDouble; S.NativeType = QStringLiteral("double"); break;
    case QMetaType::QDate: S.AdoType = Ado::adDBDate; S.NativeType = QStringLiteral("date"); break;
    case QMetaType::QTime: S.AdoType = Ado::adDBTime; S.NativeType = QStringLiteral("time"); break;
    case QMetaType::QDateTime: S.AdoType = Ado::adDBTimeStamp; S.NativeType = QStringLiteral("datetime"); break;
    case QMetaType::QByteArray: S.AdoType = Ado::adLongVarBinary; S.NativeType = QStringLiteral("blob"); break;
    default:
        S.AdoType = Ado::adVarWChar;
        S.NativeType = QStringLiteral("varchar");
        S.Size = F.length() > 0 ? F.length() : 0;
        break;
    }
    S.Attributes = Ado::adFldUnknownUpdatable | Ado::adFldIsNullable | Ado::adFldMayBeNull;
    return S;
}

// The statement's columns. PostgreSQL, MariaDB, MySQL and SQLite describe the
// statement without running it, and refuse a text of more than one statement;
// other engines read it as a derived table that returns no row. The caller has
// checked that the text is one SELECT statement.
bool ReadQueryColumns(const TKXPConnection &Connection, const QString &Sql, TSchemaTable &Out, QString &Error)
{
    TDbOpenParams params;
    if (!ParamsFromConnection(Connection, params, Error))
        return false;
    TDbHandle handle;
    if (!OpenDatabase(params, handle, Error))
        return false;
    {
        QSqlRecord r;
        if (EngineStatement::Serves(handle.Database())) {
            EngineStatement::TDeadline deadline(handle.Database());
            if (!EngineStatement::Describe(handle.Database(), Sql, r, Error))
                return false;
        } else if (handle.Engine() == TDbEngine::Odbc || handle.Engine() == TDbEngine::SqlServer) {
            // Behind any other ODBC driver the statement would run to be described.
            Error = EngineStatement::UndescribedText();
            return false;
        } else {
            QSqlQuery q(handle.Database());
            q.setForwardOnly(true);
            // New lines around the statement: a "--" comment at its end cannot swallow the rest.
            if (!q.exec(QStringLiteral("SELECT * FROM (\n") + Sql + QStringLiteral("\n) vbx_custom_view WHERE 1 = 0"))) {
                Error = DbErrorText(q.lastError());
                return false;
            }
            r = q.record();
        }
        // MariaDB and MySQL give a text column's length in bytes of the character
        // set results are sent in: its characters are that over the set's widest one.
        int bytesPerCharacter = 1;
        if (handle.Engine() == TDbEngine::MySQL) {
            QSqlQuery cs(handle.Database());
            if (cs.exec(QStringLiteral("SELECT MAXLEN FROM information_schema.CHARACTER_SETS "
                                       "WHERE CHARACTER_SET_NAME = @@character_set_results"))
                && cs.next())
                bytesPerCharacter = std::max(1, cs.value(0).toInt());
        }
        for (int i = 0; i < r.count(); ++i) {
            const QSqlField f = r.field(i);
            TSchemaField s = FieldOfValueType(f);
            if (s.AdoType == Ado::adVarWChar)
                s.Size /= bytesPerCharacter;
            // An exact number (a sum of prices, say) stays one: the drivers hand
            // it over as a double, but name its own type.
            const bool exact = (handle.Engine() == TDbEngine::PostgreSQL && f.typeID() == 1700)  // numeric
                               || (handle.Engine() == TDbEngine::MySQL && (f.typeID() == 0 || f.typeID() == 246))  // decimal
                               || (handle.Engine() == TDbEngine::Odbc && (f.typeID() == 2 || f.typeID() == 3));  // SQL_NUMERIC, SQL_DECIMAL
            if (exact) {
                s.AdoType = Ado::adNumeric;
                s.NativeType = handle.Engine() == TDbEngine::PostgreSQL ? QStringLiteral("numeric") : QStringLiteral("decimal");
                s.Precision = f.length() > 0 ? int(f.length()) : 0;
                s.Scale = f.precision() > 0 ? f.precision() : 0;
            }
            if (f.tableName() != QLatin1String("vbx_custom_view"))
                s.SourceTable = f.tableName();
            Out.Fields << s;
        }
        // SQLite's driver names no type for an expression, and a general one for
        // the rest: the columns take the types they would have in a view. A
        // statement stopped while its first rows were read (the deadline, or
        // what a statement that may only read cannot do) is refused.
        QList<TSchemaField> typed;
        bool stopped = false;
        if (handle.Engine() == TDbEngine::SQLite && !SQLiteQueryColumns(handle.Database(), Sql, typed, Error, &stopped) && stopped)
            return false;
        if (handle.Engine() == TDbEngine::SQLite && typed.size() == Out.Fields.size())
            for (qsizetype i = 0; i < typed.size(); ++i) {
                TSchemaField &s = Out.Fields[i];
                const TSchemaField &t = typed.at(i);
                s.AdoType = t.AdoType;
                s.NativeType = t.NativeType;
                s.Size = t.Size;
                s.Precision = t.Precision;
                s.Scale = t.Scale;
                s.Supported = t.Supported;
                s.Attributes = t.Attributes;
            }
        Error.clear();
    }
    if (Out.Fields.isEmpty()) {
        Error = QStringLiteral("The statement returns no columns.");
        return false;
    }
    return true;
}

// A view's column made a key of the view, or not: its flag and its attribute.
void SetViewKey(TSchemaField &F, bool Key)
{
    F.PrimaryKey = Key;
    if (Key)
        F.Attributes |= Ado::adFldKeyColumn;
    else
        F.Attributes &= ~Ado::adFldKeyColumn;
}

} // namespace

bool KXP::ReadCustomViewColumns(const QString &Sql, TSchemaTable &Out, QString &Error)
{
    KXPDatabase *D = Database();
    if (!D) {
        Error = QStringLiteral("The project has no database.");
        return false;
    }
    Out.Fields.clear();
    if (Sql.trimmed().isEmpty()) {
        Error = QStringLiteral("Missing SQL.");
        return false;
    }
    QString body;
    if (!SqlScan::SingleSelect(Sql, body, Error))
        return false;
    const TKXPConnection c = ConnectionFor(*D);
    if (!(FQueryColumnsReader ? FQueryColumnsReader(c, body, Out, Error) : ReadQueryColumns(c, body, Out, Error)))
        return false;
    // A column of a project table takes that field's type; a column whose table
    // the driver does not tell, the field of that name when one table alone has it.
    for (TSchemaField &F : Out.Fields) {
        const KXPField *Source = nullptr;
        if (!F.SourceTable.isEmpty()) {
            if (const KXPTable *T = D->Table(F.SourceTable); T && KXPSync::IsBaseObject(*T))
                Source = T->Fields()->Item(F.Name);
        } else {
            int Found = 0;
            for (const auto &T : *D->Tables()) {
                // A view being added does not give its own columns.
                if (!KXPSync::IsBaseObject(*T) || T->Name() == Out.Name)
                    continue;
                // Among the objects as they stand: the walk reads none of them.
                if (const KXPField *Fld = T->LoadedFields()->Item(F.Name)) {
                    if (++Found == 1) {
                        Source = Fld;
                        F.SourceTable = T->Name();
                    }
                }
            }
            if (Found != 1) {
                Source = nullptr;
                F.SourceTable.clear();
            }
        }
        if (!Source) {
            F.SourceTable.clear();
            continue;
        }
        F.AdoType = Source->FldType();
        F.NativeType = Source->FldTypeName();
        F.Size = Source->FldSize();
        F.Precision = Source->FldPrecision();
        F.Scale = Source->FldScale();
        F.Attributes = Source->FldAttributes();
        F.Supported = Source->FldSupported();
    }
    // Names twice in the result (a.id, b.id) keep the first.
    QSet<QString> seen;
    Out.Fields.removeIf([&](const TSchemaField &F) {
        const QString key = F.Name.toCaseFolded();
        if (seen.contains(key))
            return true;
        seen.insert(key);
        return false;
    });
    return true;
}

void KXP::DecideViewKeys(TSchemaTable &Columns) const
{
    const KXPDatabase *D = Database();
    if (!D)
        return;
    // Per table: its key fields, and how many of them the view carries. A part of
    // a composite key names several rows: the edit and delete pages of the view
    // would change them all.
    struct TKeyCount {
        int Keys = 0, Carried = 0;
    };
    QHash<const KXPTable *, TKeyCount> Counts;
    std::vector<const KXPTable *> KeyOf(size_t(Columns.Fields.size()), nullptr);
    for (qsizetype i = 0; i < Columns.Fields.size(); ++i) {
        const TSchemaField &F = Columns.Fields.at(i);
        const KXPTable *T = F.SourceTable.isEmpty() ? nullptr : D->Table(F.SourceTable);
        if (!T || !KXPSync::IsBaseObject(*T))
            continue;
        const KXPField *Source = T->Fields()->Item(F.Name);
        if (!Source || !Source->FldIsPrimaryKey())
            continue;
        auto It = Counts.find(T);
        if (It == Counts.end()) {
            It = Counts.insert(T, {});
            for (const auto &K : *T->Fields())
                It->Keys += K->FldIsPrimaryKey() ? 1 : 0;
        }
        ++It->Carried;
        KeyOf[size_t(i)] = T;
    }
    for (qsizetype i = 0; i < Columns.Fields.size(); ++i) {
        TSchemaField &F = Columns.Fields[i];
        const KXPTable *T = KeyOf[size_t(i)];
        SetViewKey(F, T && Counts.value(T).Carried == Counts.value(T).Keys);
    }
}

void KXP::CopySourceFieldSettings(KXPTable &View, const TSchemaTable &Columns)
{
    KXPDatabase *D = Database();
    for (const TSchemaField &C : Columns.Fields) {
        if (C.SourceTable.isEmpty())
            continue;
        const KXPTable *T = D->Table(C.SourceTable);
        const KXPField *Source = T ? T->Fields()->Item(C.Name) : nullptr;
        KXPField *Target = View.Fields()->ExactItem(C.Name);
        if (!Source || !Target)
            continue;
        const int order = Target->FldOrder();
        Target->CopySettingsFrom(*Source);
        Target->setFldOrder(order);
        Target->setFldIsPrimaryKey(C.PrimaryKey);
        Target->setFldAttributes(C.PrimaryKey ? Target->FldAttributes() | Ado::adFldKeyColumn
                                              : Target->FldAttributes() & ~Ado::adFldKeyColumn);
    }
    QStringList Keys;
    for (const auto &F : *View.Fields())
        if (F->FldIsPrimaryKey())
            Keys << F->Name();
    View.setTblKeyFields(CommaText::JoinCommaText(Keys));
}

KXPTable *KXP::AddCustomView(const QString &Name, const QString &SQL, bool CopySettings)
{
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database.")), nullptr;
    const QString name = Name.trimmed();
    if (name.isEmpty())
        return Finish(QStringLiteral("The name is empty.")), nullptr;
    if (D->TableExists(name))
        return Finish(QStringLiteral("\"%1\" already exists.").arg(name)), nullptr;
    TSchemaTable S;
    S.Name = name;
    QString Error;
    if (!ReadCustomViewColumns(SQL, S, Error))
        return Finish(Error), nullptr;
    DecideViewKeys(S);
    KXPTable *T = D->Tables()->Add(name, KXPTableKind::CustomView);
    if (!T)
        return Finish(FProject->LastError), nullptr;
    T->setTblOrder(D->Tables()->NextOrder());
    T->setTblCustomViewSql(SQL);
    KXPSync::MergeFields(*T, S, D->Type());
    if (CopySettings)
        CopySourceFieldSettings(*T, S);
    Finish({});
    return T;
}

bool KXP::SynchronizeCustomView(const QString &Name)
{
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database."));
    KXPTable *T = D->Table(Name);
    if (!T || T->Kind() != KXPTableKind::CustomView)
        return Finish(QStringLiteral("Custom view \"%1\" does not exist.").arg(Name));
    TSchemaTable S;
    S.Name = T->Name();
    QString Error;
    if (!ReadCustomViewColumns(T->TblCustomViewSql(), S, Error)) {
        // Not described: the statement is not faulted, and its fields stay.
        if (Error != EngineStatement::UndescribedText())
            T->setTblError(Error);
        return Finish(Error);
    }
    T->setTblError(QString());
    // The statement's result tells no keys: a column of a table takes that field's
    // nullability, and its key when the view carries the table's whole key, as
    // when the custom view was added.
    for (TSchemaField &F : S.Fields) {
        const KXPTable *Source = F.SourceTable.isEmpty() ? nullptr : D->Table(F.SourceTable);
        if (const KXPField *SF = Source && KXPSync::IsBaseObject(*Source) ? Source->Fields()->Item(F.Name) : nullptr) {
            F.NotNull = SF->FldNotNull();
            F.AutoIncrement = SF->FldAutoIncrement();
        }
    }
    DecideViewKeys(S);
    KXPSync::MergeFields(*T, S, D->Type());
    return Finish({});
}

KXPTable *KXP::AddView(const QString &Name, const QString &SQL, bool CopySettings)
{
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database.")), nullptr;
    if (D->Tables()->ExactItem(Name) || (D->TableExists(Name) && D->Table(Name)->Kind() != KXPTableKind::View
                                         && D->Table(Name)->Kind() != KXPTableKind::Table))
        return Finish(QStringLiteral("\"%1\" already exists.").arg(Name)), nullptr;
    TSchemaTable S;
    bool Found = false;
    QString Error;
    if (!ReadOneTable(ConnectionFor(*D), Name, S, Found, Error))
        return Finish(Error.isEmpty() ? QStringLiteral("View \"%1\" could not be read.").arg(Name) : Error), nullptr;
    if (!Found)
        return Finish(QStringLiteral("View \"%1\" was not found in the database.").arg(Name)), nullptr;
    S.IsView = true;
    if (!ApplyTable(S))
        return nullptr;
    KXPTable *T = D->Tables()->ExactItem(S.Name);
    if (!T)
        return Finish(QStringLiteral("View \"%1\" was not found in the database.").arg(Name)), nullptr;
    if (!SQL.trimmed().isEmpty()) {
        T->setTblViewSql(SQL.trimmed());
        // The columns' source tables come from the statement; one that cannot be
        // read only leaves the new fields with their defaults.
        TSchemaTable Columns;
        Columns.Name = T->Name();
        QString Ignored;
        if (CopySettings && ReadCustomViewColumns(SQL, Columns, Ignored)) {
            DecideViewKeys(Columns);
            CopySourceFieldSettings(*T, Columns);
        }
    }
    Finish({});
    return T;
}

bool KXP::ConvertCustomView(const QString &CustomViewName, const QString &ViewName)
{
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database."));
    KXPTable *Old = D->Table(CustomViewName);
    if (!Old || Old->Kind() != KXPTableKind::CustomView)
        return Finish(QStringLiteral("Custom view \"%1\" does not exist.").arg(CustomViewName));
    if (KXPTable *Other = D->Tables()->ExactItem(ViewName); Other && Other != Old)
        return Finish(QStringLiteral("\"%1\" already exists.").arg(ViewName));
    TSchemaTable S;
    bool Found = false;
    QString Error;
    if (!ReadOneTable(ConnectionFor(*D), ViewName, S, Found, Error))
        return Finish(Error.isEmpty() ? QStringLiteral("View \"%1\" could not be read.").arg(ViewName) : Error);
    if (!Found)
        return Finish(QStringLiteral("View \"%1\" was not found in the database.").arg(ViewName));
    S.IsView = true;
    if (const QString E = KXPSync::CheckTable(S); !E.isEmpty())
        return Finish(E);
    // A view tells no keys: its columns keep the keys the custom view's fields had,
    // so that its edit and delete pages still find their rows.
    for (TSchemaField &F : S.Fields)
        if (const KXPField *Was = Old->Fields()->Item(F.Name); Was && Was->FldIsPrimaryKey() && !F.PrimaryKey)
            SetViewKey(F, true);

    const int Position = D->Tables()->IndexOf(Old->Name());
    const bool WasCurrent = D->Tables()->Current() == Old;
    const QString OldName = Old->Name();
    const QString Sql = Old->TblCustomViewSql();
    // The custom view steps aside under a name no object can have, so the view
    // may take its name.
    const QString Aside = QStringLiteral("\x01") + OldName;
    if (!D->Tables()->Rename(OldName, Aside, true))
        return Finish(FProject->LastError);
    KXPTable *New = D->Tables()->Add(S.Name, KXPTableKind::View, true);
    if (!New) {
        const QString E = FProject->LastError;
        D->Tables()->Rename(Aside, OldName, true);
        return Finish(E);
    }
    New->CopySettingsFrom(*Old);
    New->setTblCustomViewSql(QString());
    New->setTblError(QString());
    New->setTblViewSql(Sql);
    for (const auto &C : *Old->Charts())
        if (KXPChart *Chart = New->Charts()->Add(C->Name(), true))
            Chart->CopySettingsFrom(*C);
    // The fields: the view's columns, each with the settings of the custom view's
    // field of that name.
    for (const auto &F : *Old->Fields())
        if (KXPField *Copy = New->Fields()->Add(F->Name(), true))
            Copy->CopySettingsFrom(*F);
    KXPSync::MergeFields(*New, S, D->Type());
    D->Tables()->Remove(Aside);
    D->Tables()->Move(D->Tables()->IndexOf(New->Name()), Position);
    if (WasCurrent)
        D->Tables()->Select(New->Name());
    return Finish({});
}
