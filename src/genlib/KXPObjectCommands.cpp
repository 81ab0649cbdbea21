// Object commands of the generator library: custom fields, copying settings from
// one object or field to another, and the error texts of reports whose source
// object is gone.
#include "genlib/KXP.h"
#include "genlib/KXPSync.h"
#include <algorithm>

namespace {

bool IsFieldNameText(const QString &Name)
{
    // all_of is true for an empty range, so the empty name needs its own refusal. A leading digit
    // passes, and so do letters of other alphabets.
    if (Name.isEmpty())
        return false;
    return std::all_of(Name.begin(), Name.end(), [](QChar C) { return C.isLetterOrNumber() || C == QLatin1Char('_'); });
}

// Table settings that make an object what it is; a copy leaves them alone.
bool IsTableIdentitySetting(int Id)
{
    // A setting added here is skipped by CopyTableSettings; one that is not listed is copied over
    // the target's value.
    switch (Id) {
    case KXPTable::sTblOrder:
    case KXPTable::sTblVar:
    case KXPTable::sTblSchema:
    case KXPTable::sTblLoaded:
    case KXPTable::sTblError:
    case KXPTable::sTblGenerateWarning:
    case KXPTable::sTblKeyFields:
    case KXPTable::sTblViewSql:
    case KXPTable::sTblCustomViewSql:
    case KXPTable::sTblLinkDatabaseId:
    case KXPTable::sTblFileOutput:
    case KXPTable::sTblFileTreeExpanded:
    case KXPTable::sTblReportType:
    case KXPTable::sTblReportSourceTable:
    case KXPTable::sTblCrosstabValueFields:
    case KXPTable::sTblCrosstabSummaries:
    case KXPTable::sTblDashboardType:
        return true;
    default:
        return false;
    }
}

// Field settings that describe the column itself (read from the database, or the
// expression of a custom field), its place and its variable name.
bool IsFieldIdentitySetting(int Id)
{
    // This rests on the order of the setting ids: everything up to and including
    // sFldViewExpression counts as describing the column. A setting moved across that point
    // changes whether CopyFieldSettings copies it.
    return Id <= KXPField::sFldViewExpression || Id == KXPField::sFldOrder || Id == KXPField::sFldVar;
}

// RefreshReportSourceErrors recognises its own message by comparing with this text, so a stored
// error with another wording is not cleared by it.
QString MissingSourceText(const QString &Source, const QString &Report)
{
    return QStringLiteral("The source object \"%1\" of \"%2\" does not exist.").arg(Source, Report);
}

} // namespace

// The checks run before the field is added, so a refused call leaves the table unchanged. The new
// field goes behind the existing ones and takes the trimmed name and expression.
bool KXP::AddCustomField(const QString &Table, const QString &Field, const QString &Expression)
{
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database."));
    KXPTable *T = D->Table(Table);
    if (!T)
        return Finish(QStringLiteral("\"%1\" does not exist.").arg(Table));
    const QString Name = Field.trimmed();
    if (!IsFieldNameText(Name))
        return Finish(QStringLiteral("\"%1\" is not a valid field name.").arg(Field));
    const QString Sql = Expression.trimmed();
    if (Sql.isEmpty())
        return Finish(QStringLiteral("The expression of \"%1\" is empty.").arg(Name));
    // A field whose name differs in letter case only counts as existing too: with "Total" in the
    // table, "total" is refused.
    if (T->Fields()->CaseTwinCount(Name) > 0)
        return Finish(QStringLiteral("Field \"%1\" already exists in \"%2\".").arg(Name, T->TblName()));
    // The highest order is taken before the new field joins the list. Orders 1, 2 and 5 give the
    // new field 6; a table without fields gives it 1.
    int Order = 0;
    for (const auto &F : *T->Fields())
        Order = std::max(Order, F->FldOrder());
    KXPField *F = T->Fields()->Add(Name);
    if (!F)
        return Finish(FProject->LastError);
    // A calculated column: text as far as the pages are concerned.
    F->setFldType(200);
    F->setFldSupported(true);
    F->setFldSQL(Sql);
    F->setFldOrder(Order + 1);
    return Finish({});
}

bool KXP::UpdateCustomField(const QString &Table, const QString &Field, const QString &Expression)
{
    KXPDatabase *D = Database();
    KXPTable *T = D ? D->Table(Table) : nullptr;
    if (!T)
        return Finish(QStringLiteral("\"%1\" does not exist.").arg(Table));
    KXPField *F = T->Fields()->Item(Field);
    if (!F)
        return Finish(QStringLiteral("Field \"%1\" does not exist in \"%2\".").arg(Field, T->TblName()));
    // Only a field that KXPSync counts as custom gets its SQL replaced here; others are refused
    // before anything changes.
    if (!KXPSync::IsCustomField(*F))
        return Finish(QStringLiteral("\"%1\" is not a custom field.").arg(F->FldName()));
    const QString Sql = Expression.trimmed();
    if (Sql.isEmpty())
        return Finish(QStringLiteral("The expression of \"%1\" is empty.").arg(F->FldName()));
    F->setFldSQL(Sql);
    return Finish({});
}

bool KXP::DeleteCustomField(const QString &Table, const QString &Field)
{
    KXPDatabase *D = Database();
    KXPTable *T = D ? D->Table(Table) : nullptr;
    if (!T)
        return Finish(QStringLiteral("\"%1\" does not exist.").arg(Table));
    // The exact spelling is tried first, so of two fields "Total" and "total" the one asked for
    // goes; another spelling falls back on Item.
    KXPField *F = T->Fields()->ExactItem(Field);
    if (!F)
        F = T->Fields()->Item(Field);
    if (!F)
        return Finish(QStringLiteral("Field \"%1\" does not exist in \"%2\".").arg(Field, T->TblName()));
    if (!KXPSync::IsCustomField(*F))
        return Finish(QStringLiteral("\"%1\" is not a custom field.").arg(F->FldName()));
    // Copied, because F must not be used once Remove has taken the field out.
    const QString Name = F->FldName();
    if (!T->Fields()->Remove(Name))
        return Finish(FProject->LastError);
    // This comes after Remove, so a field that Item still finds below can only be a twin in
    // another letter case.
    FProject->ForgetField(T->Name(), Name);
    // Its events and custom templates go too, so that a new field of the name
    // starts without them; a twin of another letter case keeps its own.
    FProject->Scripts()->RemoveField(T->Name(), Name, T->Fields()->Item(Name) != nullptr);
    return Finish({});
}

bool KXP::CopyTableSettings(const QString &Source, const QString &Target)
{
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database."));
    const KXPTable *S = D->Table(Source);
    if (!S)
        return Finish(QStringLiteral("\"%1\" does not exist.").arg(Source));
    KXPTable *T = D->Table(Target);
    if (!T)
        return Finish(QStringLiteral("\"%1\" does not exist.").arg(Target));
    if (S == T)
        return Finish(QStringLiteral("Source table and target table should not be the same table."));
    // Value() gives the default for a setting the source has not set, so the target loses its own
    // value there as well. Fields and charts are not part of this copy.
    for (int Id = 0; Id < KXPTable::SettingCount; ++Id)
        if (!IsTableIdentitySetting(Id))
            T->SetValue(Id, S->Value(Id));
    return Finish({});
}

bool KXP::CopyFieldSettings(const QString &SourceTable, const QString &SourceField, const QString &TargetTable,
                            const QString &TargetField)
{
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database."));
    const KXPTable *ST = D->Table(SourceTable);
    KXPTable *TT = D->Table(TargetTable);
    if (!ST)
        return Finish(QStringLiteral("\"%1\" does not exist.").arg(SourceTable));
    if (!TT)
        return Finish(QStringLiteral("\"%1\" does not exist.").arg(TargetTable));
    const KXPField *SF = ST->Fields()->Item(SourceField);
    if (!SF)
        return Finish(QStringLiteral("Field \"%1\" does not exist in \"%2\".").arg(SourceField, ST->TblName()));
    KXPField *TF = TT->Fields()->Item(TargetField);
    if (!TF)
        return Finish(QStringLiteral("Field \"%1\" does not exist in \"%2\".").arg(TargetField, TT->TblName()));
    // A field copied onto itself ends without an error and without a change, unlike a table in
    // CopyTableSettings.
    if (SF == TF)
        return Finish({});
    for (int Id = 0; Id < KXPField::SettingCount; ++Id)
        if (!IsFieldIdentitySetting(Id))
            TF->SetValue(Id, SF->Value(Id));
    return Finish({});
}

QStringList KXP::RefreshReportSourceErrors()
{
    QStringList Changed;
    KXPDatabase *D = Database();
    if (!D) {
        Finish({});
        return Changed;
    }
    for (const auto &T : *D->Tables()) {
        if (!T->IsReport())
            continue;
        const QString Source = T->TblReportSourceTable();
        if (Source.isEmpty())
            continue;
        const QString Missing = MissingSourceText(Source, T->TblName());
        const KXPTable *S = D->Table(Source);
        // A report whose source name leads back to the report itself counts as having lost its
        // source.
        const bool Gone = !S || S == T.get();
        // Another error is replaced when the source is gone, but while the source exists only this
        // message is cleared. A second run without changes in between lists no names.
        if (Gone && T->TblError() != Missing) {
            T->setTblError(Missing);
            Changed << T->TblName();
        } else if (!Gone && T->TblError() == Missing) {
            T->setTblError(QString());
            Changed << T->TblName();
        }
    }
    Finish({});
    return Changed;
}
