#include "genlib/KXPSync.h"
#include "genlib/FileSafety.h"
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

namespace KXPSync {

namespace {

QString Quoted(const QString &S)
{
    return QLatin1Char('"') + S + QLatin1Char('"');
}

QString ObjectWord(bool IsView)
{
    return IsView ? QStringLiteral("View") : QStringLiteral("Table");
}

QString TypeText(const QString &NativeType, int AdoType)
{
    return NativeType.trimmed().isEmpty() ? QStringLiteral("type %1").arg(AdoType) : NativeType.trimmed();
}

// Whitespace runs as one blank: a view's definition compared as text.
QString Simplified(const QString &Sql)
{
    return Sql.simplified();
}

TChange Change(TChangeKind Kind, const QString &Table, const QString &Field, const QString &Text)
{
    return TChange{Kind, Table, Field, Text};
}

// The differences of one column; empty when none.
QStringList FieldDifferences(const KXPField &F, const TSchemaField &S)
{
    QStringList D;
    if (F.FldType() != S.AdoType || F.FldTypeName().trimmed().compare(S.NativeType.trimmed(), Qt::CaseInsensitive) != 0)
        D << QStringLiteral("type changed from %1 to %2")
                 .arg(Quoted(TypeText(F.FldTypeName(), F.FldType())), Quoted(TypeText(S.NativeType, S.AdoType)));
    if (F.FldSize() != S.Size)
        D << QStringLiteral("size changed from %1 to %2").arg(F.FldSize()).arg(S.Size);
    if (F.FldIsPrimaryKey() != S.PrimaryKey)
        D << (S.PrimaryKey ? QStringLiteral("now part of the primary key") : QStringLiteral("no longer part of the primary key"));
    if (F.FldAutoIncrement() != S.AutoIncrement)
        D << (S.AutoIncrement ? QStringLiteral("now auto-increment") : QStringLiteral("no longer auto-increment"));
    if (F.FldNotNull() != S.NotNull)
        D << (S.NotNull ? QStringLiteral("now NOT NULL") : QStringLiteral("now nullable"));
    return D;
}

QString MySqlTypeBase(const QString &TypeName)
{
    return TypeName.trimmed().toLower().section(QLatin1Char('('), 0, 0).section(QLatin1Char(' '), 0, 0);
}

// Copies an object's settings, fields and charts into another of the same name.
void CopyObject(const KXPTable &From, KXPTable &To)
{
    To.CopySettingsFrom(From);
    std::vector<std::unique_ptr<KXPField>> Fields;
    for (const auto &F : *From.Fields()) {
        auto N = std::make_unique<KXPField>(To.Project(), F->Name());
        N->CopySettingsFrom(*F);
        Fields.push_back(std::move(N));
    }
    To.Fields()->Assign(std::move(Fields));
    for (const auto &C : *From.Charts())
        if (KXPChart *N = To.Charts()->Add(C->Name()))
            N->CopySettingsFrom(*C);
}

KXPTableKind KindOf(const TSchemaTable &S)
{
    return S.IsView ? KXPTableKind::View : KXPTableKind::Table;
}

} // namespace

bool IsCustomField(const KXPField &Field)
{
    return !Field.FldSQL().trimmed().isEmpty();
}

bool IsBaseObject(const KXPTable &Table)
{
    return Table.Kind() == KXPTableKind::Table || Table.Kind() == KXPTableKind::View;
}

QString CheckTable(const TSchemaTable &T)
{
    if (T.Name.trimmed().isEmpty())
        return QStringLiteral("The schema holds a table without a name.");
    QSet<QString> Seen;
    for (const TSchemaField &F : T.Fields) {
        if (F.Name.trimmed().isEmpty())
            return QStringLiteral("Table \"%1\" has a field without a name.").arg(T.Name);
        const QString Key = F.Name.toCaseFolded();
        if (Seen.contains(Key))
            return QStringLiteral("Table \"%1\" has the field \"%2\" twice.").arg(T.Name, F.Name);
        Seen.insert(Key);
    }
    return {};
}

QString CheckSchema(const TSchema &Schema)
{
    QSet<QString> Seen;
    for (const TSchemaTable &T : Schema.Tables) {
        if (const QString E = CheckTable(T); !E.isEmpty())
            return E;
        const QString Key = T.Name.toCaseFolded();
        if (Seen.contains(Key))
            return QStringLiteral("The schema holds the table \"%1\" twice.").arg(T.Name);
        Seen.insert(Key);
    }
    return {};
}

QList<TChange> CompareTable(const KXPTable *Object, const TSchemaTable *Table)
{
    QList<TChange> L;
    if (!Object && !Table)
        return L;
    if (!Object) {
        L << Change(TChangeKind::TableAdded, Table->Name, {},
                    QStringLiteral("%1 %2 was added.").arg(ObjectWord(Table->IsView), Quoted(Table->Name)));
        return L;
    }
    const bool ObjectIsView = Object->Kind() == KXPTableKind::View;
    if (!Table) {
        L << Change(TChangeKind::TableDropped, Object->Name(), {},
                    QStringLiteral("%1 %2 was dropped.").arg(ObjectWord(ObjectIsView), Quoted(Object->Name())));
        return L;
    }
    const QString Prefix = QStringLiteral("%1 %2").arg(ObjectWord(Table->IsView), Quoted(Object->Name()));
    if (IsBaseObject(*Object) && ObjectIsView != Table->IsView)
        L << Change(TChangeKind::TableChanged, Object->Name(), {},
                    QStringLiteral("%1 %2 is now a %3.")
                        .arg(ObjectWord(ObjectIsView), Quoted(Object->Name()), Table->IsView ? QStringLiteral("view") : QStringLiteral("table")));
    else if (Table->IsView && !Object->TblViewSql().trimmed().isEmpty() && !Table->ViewSql.trimmed().isEmpty()
             && Simplified(Object->TblViewSql()) != Simplified(Table->ViewSql))
        L << Change(TChangeKind::TableChanged, Object->Name(), {}, QStringLiteral("%1: the definition was changed.").arg(Prefix));
    // Fields never loaded, or no columns from the catalog (it could not read them,
    // e.g. of a broken view): nothing to compare.
    if (!Object->TblLoaded() || Table->Fields.isEmpty())
        return L;
    QSet<QString> InSchema;
    for (const TSchemaField &S : Table->Fields) {
        InSchema.insert(S.Name.toCaseFolded());
        const KXPField *F = Object->Fields()->Item(S.Name);
        if (!F)
            L << Change(TChangeKind::ColumnAdded, Object->Name(), S.Name,
                        QStringLiteral("%1: column %2 was added (%3).").arg(Prefix, Quoted(S.Name), TypeText(S.NativeType, S.AdoType)));
        else if (IsCustomField(*F))
            continue;
        else if (const QStringList D = FieldDifferences(*F, S); !D.isEmpty())
            L << Change(TChangeKind::ColumnChanged, Object->Name(), S.Name,
                        QStringLiteral("%1: column %2: %3.").arg(Prefix, Quoted(S.Name), D.join(QStringLiteral("; "))));
    }
    for (const auto &F : *Object->Fields())
        if (!IsCustomField(*F) && !InSchema.contains(F->Name().toCaseFolded()))
            L << Change(TChangeKind::ColumnDropped, Object->Name(), F->Name(),
                        QStringLiteral("%1: column %2 was dropped.").arg(Prefix, Quoted(F->Name())));
    return L;
}

QList<TChange> CompareDatabase(const KXPDatabase &Database, const TSchema &Schema)
{
    QList<TChange> L;
    QSet<QString> InSchema;
    for (const TSchemaTable &S : Schema.Tables) {
        InSchema.insert(S.Name.toCaseFolded());
        const KXPTable *O = Database.Table(S.Name);
        if (O && !IsBaseObject(*O))
            continue;
        L << CompareTable(O, &S);
    }
    for (const auto &O : *Database.Tables())
        if (IsBaseObject(*O) && !InSchema.contains(O->Name().toCaseFolded()))
            L << CompareTable(O.get(), nullptr);
    return L;
}

int NativeTypeCode(const QString &DatabaseType, const QString &TypeName)
{
    const QString T = DatabaseType.toLower();
    if (!T.contains(QLatin1String("mysql")) && !T.contains(QLatin1String("mariadb")))
        return 0;
    // MySQL's column type codes (enum_field_types) by type name.
    static const QHash<QString, int> Codes = {
        {QStringLiteral("decimal"), 246}, {QStringLiteral("numeric"), 246}, {QStringLiteral("tinyint"), 1},
        {QStringLiteral("bool"), 1}, {QStringLiteral("boolean"), 1}, {QStringLiteral("smallint"), 2},
        {QStringLiteral("int"), 3}, {QStringLiteral("integer"), 3}, {QStringLiteral("float"), 4},
        {QStringLiteral("double"), 5}, {QStringLiteral("real"), 5}, {QStringLiteral("timestamp"), 7},
        {QStringLiteral("bigint"), 8}, {QStringLiteral("mediumint"), 9}, {QStringLiteral("date"), 10},
        {QStringLiteral("time"), 11}, {QStringLiteral("datetime"), 12}, {QStringLiteral("year"), 13},
        {QStringLiteral("bit"), 16}, {QStringLiteral("json"), 245}, {QStringLiteral("enum"), 247},
        {QStringLiteral("set"), 248}, {QStringLiteral("tinyblob"), 249}, {QStringLiteral("tinytext"), 249},
        {QStringLiteral("mediumblob"), 250}, {QStringLiteral("mediumtext"), 250}, {QStringLiteral("longblob"), 251},
        {QStringLiteral("longtext"), 251}, {QStringLiteral("blob"), 252}, {QStringLiteral("text"), 252},
        {QStringLiteral("varchar"), 253}, {QStringLiteral("varbinary"), 253}, {QStringLiteral("char"), 254},
        {QStringLiteral("binary"), 254}, {QStringLiteral("geometry"), 255}};
    return Codes.value(MySqlTypeBase(TypeName), 0);
}

void MergeFields(KXPTable &T, const TSchemaTable &S, const QString &DatabaseType)
{
    std::vector<std::unique_ptr<KXPField>> Fields;
    Fields.reserve(size_t(S.Fields.size() + T.Fields()->Count()));
    QSet<QString> Taken;
    QStringList Keys;
    for (int i = 0; i < S.Fields.size(); ++i) {
        const TSchemaField &SF = S.Fields[i];
        Taken.insert(SF.Name.toCaseFolded());
        auto F = std::make_unique<KXPField>(T.Project(), SF.Name);
        F->ReserveValues(10);
        if (const KXPField *Old = T.Fields()->Item(SF.Name))
            F->CopySettingsFrom(*Old);
        else
            F->setFldOrder(i + 1);
        F->setFldType(SF.AdoType);
        F->setFldTypeName(SF.NativeType);
        F->setFldNativeType(NativeTypeCode(DatabaseType, SF.NativeType));
        F->setFldSize(SF.Size);
        F->setFldAttributes(SF.Attributes);
        F->setFldIsPrimaryKey(SF.PrimaryKey);
        F->setFldAutoIncrement(SF.AutoIncrement);
        F->setFldNotNull(SF.NotNull);
        F->setFldSupported(SF.Supported);
        if (SF.PrimaryKey)
            Keys << SF.Name;
        Fields.push_back(std::move(F));
    }
    for (const auto &Old : *T.Fields())
        if (IsCustomField(*Old) && !Taken.contains(Old->Name().toCaseFolded())) {
            auto F = std::make_unique<KXPField>(T.Project(), Old->Name());
            F->CopySettingsFrom(*Old);
            Fields.push_back(std::move(F));
        }
    T.Fields()->Assign(std::move(Fields));
    T.setTblKeyFields(Keys.join(QLatin1Char(',')));
    T.setTblSchema(S.Schema);
    if (S.IsView)
        T.setTblViewSql(S.ViewSql);
    T.setTblError(S.Error);
    T.setTblLoaded(true);
}

bool SynchronizeTable(KXPDatabase &Database, const QString &Name, const TSchemaTable *Table, QList<TChange> &Changes,
                      QString &Error)
{
    KXPTables &Tables = *Database.Tables();
    KXPTable *O = Database.Table(Name);
    if (O && !IsBaseObject(*O)) {
        Error = QStringLiteral("\"%1\" is a %2, not a table or view of the database.")
                    .arg(O->Name(), KXPTableKindText(O->Kind()).toLower());
        return false;
    }
    if (Table) {
        if (const QString E = CheckTable(*Table); !E.isEmpty()) {
            Error = E;
            return false;
        }
    }
    const QList<TChange> Found = CompareTable(O, Table);
    Changes << Found;
    if (Found.isEmpty())
        return true;
    if (!Table) {
        Tables.Remove(O->Name());
        return true;
    }
    if (!O) {
        O = Tables.Add(Table->Name, KindOf(*Table));
        O->setTblOrder(Tables.Count());
    } else if (O->Kind() != KindOf(*Table)) {
        // The kind of an object is fixed: rebuild it under the new kind.
        const int Position = Tables.IndexOf(O->Name());
        const bool WasCurrent = Tables.Current() == O;
        KXPTable Copy(O->Project(), O->Name(), KindOf(*Table));
        CopyObject(*O, Copy);
        Tables.Remove(O->Name());
        O = Tables.Add(Table->Name, KindOf(*Table));
        CopyObject(Copy, *O);
        Tables.Move(Tables.Count(), Position);
        if (WasCurrent)
            Tables.Select(O->Name());
    }
    if (!Table->Fields.isEmpty() || O->Fields()->Count() == 0)
        MergeFields(*O, *Table, Database.Type());
    return true;
}

bool SynchronizeDatabase(KXPDatabase &Database, const TSchema &Schema, QList<TChange> &Changes, QStringList &Notes,
                         QString &Error)
{
    if (const QString E = CheckSchema(Schema); !E.isEmpty()) {
        Error = E;
        return false;
    }
    const QList<TChange> Found = CompareDatabase(Database, Schema);
    if (Found.isEmpty())
        return true;
    QSet<QString> Changed, Dropped;
    for (const TChange &C : Found) {
        Changed.insert(C.Table.toCaseFolded());
        if (C.Kind == TChangeKind::TableDropped)
            Dropped.insert(C.Table.toCaseFolded());
    }
    for (const TSchemaTable &S : Schema.Tables)
        if (Changed.contains(S.Name.toCaseFolded()) && !SynchronizeTable(Database, S.Name, &S, Changes, Error))
            return false;
    for (const QString &Name : Database.Tables()->Names())
        if (Dropped.contains(Name.toCaseFolded()) && !SynchronizeTable(Database, Name, nullptr, Changes, Error))
            return false;
    for (const auto &O : *Database.Tables())
        if (!IsBaseObject(*O) && Dropped.contains(O->TblReportSourceTable().toCaseFolded()))
            Notes << QStringLiteral("%1 %2 is based on the dropped object %3; it was left as it is.")
                         .arg(O->Kind() == KXPTableKind::CustomView ? QStringLiteral("Custom view") : QStringLiteral("Report"),
                              Quoted(O->Name()), Quoted(O->TblReportSourceTable()));
    for (const TSchemaTable &S : Schema.Tables)
        if (const KXPTable *O = Database.Table(S.Name); O && !IsBaseObject(*O))
            Notes << QStringLiteral("The database object %1 was not added: the project has a %2 of that name.")
                         .arg(Quoted(S.Name), KXPTableKindText(O->Kind()).toLower());
    return true;
}

bool SynchronizeLinkTable(KXPTable &Object, const TSchemaTable &Table, const QString &DatabaseType, QList<TChange> &Changes)
{
    QList<TChange> Found = CompareTable(&Object, &Table);
    // A linked table is a table of the project whatever the source object is.
    Found.removeIf([](const TChange &C) { return C.Kind == TChangeKind::TableChanged; });
    Changes << Found;
    if (!Found.isEmpty())
        MergeFields(Object, Table, DatabaseType);
    return true;
}

TSchemaTable SchemaTableOf(const KXPTable &Object)
{
    TSchemaTable S;
    S.Name = Object.Name();
    S.Schema = Object.TblSchema();
    S.IsView = Object.Kind() == KXPTableKind::View;
    S.ViewSql = Object.TblViewSql();
    for (const auto &F : *Object.Fields()) {
        if (IsCustomField(*F))
            continue;
        TSchemaField SF;
        SF.Name = F->Name();
        SF.AdoType = F->FldType();
        SF.NativeType = F->FldTypeName();
        SF.Size = F->FldSize();
        SF.PrimaryKey = F->FldIsPrimaryKey();
        SF.AutoIncrement = F->FldAutoIncrement();
        SF.NotNull = F->FldNotNull();
        SF.Supported = F->FldSupported();
        SF.Attributes = F->FldAttributes();
        S.Fields << SF;
    }
    return S;
}

QString ReportText(const QString &Heading, const QList<TChange> &Changes, const QStringList &Notes)
{
    QStringList L;
    L << Heading << QStringLiteral("Date: %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
      << QString();
    for (const TChange &C : Changes)
        L << C.Text;
    if (!Notes.isEmpty()) {
        L << QString();
        L << Notes;
    }
    L << QString();
    L << (Changes.size() == 1 ? QStringLiteral("1 change.") : QStringLiteral("%1 changes.").arg(Changes.size()));
    return L.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool WriteReport(const QString &Text, QString &FileName, QString &Error)
{
    QTemporaryFile F(QDir(QDir::tempPath()).filePath(QStringLiteral("velobrix-sync-XXXXXX.txt")));
    F.setAutoRemove(false);
    const QByteArray Data = Text.toUtf8();
    if (!F.open() || F.write(Data) != Data.size() || !F.flush()) {
        Error = QStringLiteral("The synchronization report could not be written: %1").arg(F.errorString());
        const QString Name = F.fileName();
        F.close();
        if (!Name.isEmpty())
            FileSafety::RemoveBelow(QDir::tempPath(), Name);
        return false;
    }
    FileName = F.fileName();
    return true;
}

} // namespace KXPSync
