/*
 * Decides which settings a field in the grid can take and writes order, keys, sorting and
 * drill-down back to the table. No function keeps state; everything comes in through the
 * arguments. The tests, such as CheckApplies and CheckEditTag, change nothing and leave the
 * writing to the caller, while RenumberFields, AddKeyField, RemoveKeyField, ApplySortFields and
 * ApplyDrillDown change the objects passed in. SortWizardSortFields builds the form of list that
 * ApplySortFields takes apart, so the two must change together.
 */
#include "designer/FieldsGridRules.h"
#include "core/Utils.h"
#include "designer/DesignerRules.h"
#include "genlib/KXP.h"

namespace FieldsGridRules {

namespace {

bool Searchable(const KXPField &F) { return IsSupportedDataType(F.FldType()); }

bool QuickSearchable(const KXPField &F)
{
    const int t = F.FldType();
    return Searchable(F) && (DesignerTypes::IsDate(t) || DesignerTypes::IsString(t) || DesignerTypes::IsNumeric(t));
}

bool CrosstabSearchRefused(const KXPTable *Table, const KXPField &F)
{
    return IsCrosstabReport(Table) && (IsCrosstabSummaryField(Table, F) || IsNotCrosstabField(Table, F));
}

} // namespace

bool IsCheckColumn(TFieldsColumn Column)
{
    return !CheckProperty(Column).isEmpty() || Column == colPrimaryKey;
}

// IsCheckColumn takes a column with a name here for a check-box column, so a new case turns its
// column into one. CheckApplies and SetAllEnabled have their own switches, where an unlisted
// column falls to false, and need the new column too.
QString CheckProperty(TFieldsColumn Column)
{
    switch (Column) {
    case colPrimaryKey: return QStringLiteral("FldIsPrimaryKey");
    case colList: return QStringLiteral("FldList");
    case colExport: return QStringLiteral("FldExport");
    case colSort: return QStringLiteral("FldSort");
    case colView: return QStringLiteral("FldView");
    case colEdit: return QStringLiteral("FldEdit");
    case colAdd: return QStringLiteral("FldAdd");
    case colMultiUpdate: return QStringLiteral("FldMultiUpdate");
    case colSearch: return QStringLiteral("FldSearch");
    case colQuickSearch: return QStringLiteral("FldQuickSearch");
    case colExtendedSearch: return QStringLiteral("FldExtendedSearch");
    case colReadOnly: return QStringLiteral("FldReadOnly");
    case colWrap: return QStringLiteral("FldWrap");
    case colDrilldownParameter: return QStringLiteral("FldDrillDownParameter");
    default: return QString();
    }
}

bool CheckApplies(TFieldsColumn Column, const KXPTable *Table, const KXPField &F, TCheckUse Use)
{
    const bool click = Use == TCheckUse::Click;
    switch (Column) {
    case colPrimaryKey: return click && DesignerTypes::IsKeyCapable(F.FldType());
    case colList: case colExport: case colSort: case colView: case colReadOnly: case colWrap: case colDrilldownParameter:
        return true;
    case colEdit: return IsUpdatableField(F) || (click && F.FldAutoIncrement());
    case colAdd: case colMultiUpdate: return IsUpdatableField(F);
    // On a crosstab report the two search columns treat a refused field in opposite ways: Search
    // takes it by a click but not by set-all, Ext. Search by set-all but not by a click. On other
    // tables CrosstabSearchRefused is false and only the data type counts.
    case colSearch: return Searchable(F) && (click || !CrosstabSearchRefused(Table, F));
    case colQuickSearch: return QuickSearchable(F);
    case colExtendedSearch: return Searchable(F) && (!click || !CrosstabSearchRefused(Table, F));
    default: return false;
    }
}

bool SetAllEnabled(TFieldsColumn Column, const KXPTable *Table)
{
    switch (Column) {
    case colList: case colSort: return !IsCrosstabReport(Table);
    case colExport: case colEdit: case colAdd: case colSearch: case colQuickSearch: case colExtendedSearch: case colView:
    case colReadOnly: case colWrap: case colMultiUpdate:
        return true;
    default: return false;
    }
}

bool NeedsViewHint(TFieldsColumn Column, bool Value, const KXPTable *Table)
{
    return Value && Table && Table->Kind() == KXPTableKind::View
        && (Column == colEdit || Column == colAdd || Column == colMultiUpdate);
}

// ---- column editors ------------------------------------------------------------

bool AggregateApplies(int Type, const QString &Value)
{
    // The comparison is exact, so on a string field COUNT passes and count in lower case does not.
    return DesignerTypes::IsNumeric(Type) || Value.isEmpty() || Value == QLatin1String("COUNT");
}

QString AggregateError(const QString &Value, const QString &FieldName)
{
    return QStringLiteral("The aggregate value \"") + Value + QStringLiteral("\" is not applicable to the field \"")
         + FieldName + QStringLiteral("\".");
}

// Stored is filled in even for a refused choice, so the caller must look at Applicable before
// using it.
TEditTagCheck CheckEditTag(const KXPField &F, const QString &Choice, const QString &ProjectUploadFolder)
{
    TEditTagCheck r;
    const int type = F.FldType();
    const bool file = Choice.compare(QLatin1String("FILE"), Qt::CaseInsensitive) == 0;
    // For an updatable field an empty choice is refused while Edit is on, FILE needs a binary or
    // string type, and anything else a type that is not binary. An empty choice with Edit off
    // falls into the last case: refused on a binary field, stored as NO on others.
    if (IsUpdatableField(F)) {
        if (F.FldEdit() && Choice.isEmpty())
            r.Applicable = false;
        else if (file)
            r.Applicable = DesignerTypes::IsBinary(type) || DesignerTypes::IsString(type);
        else
            r.Applicable = !DesignerTypes::IsBinary(type);
        if (r.Applicable && file && !DesignerTypes::IsBinary(type)) {
            r.StoreFileName = true;
            if (ProjectUploadFolder.isEmpty() && F.FldUploadFolder().isEmpty())
                r.Warning = 13;
        }
    } else {
        r.Applicable = true;
        if (!Choice.isEmpty())
            r.Warning = 47;
    }
    r.Stored = Choice.isEmpty() ? QStringLiteral("NO") : Choice;
    return r;
}

QString EditTagError(const QString &Choice, const QString &FieldName)
{
    return QStringLiteral("The Edit Tag value \"") + Choice + QStringLiteral("\" is not applicable to the field \"")
         + FieldName + QStringLiteral("\".");
}

// ---- order ---------------------------------------------------------------------

void RenumberFields(KXPTable &Table, const QStringList &Supported, const QStringList &Unsupported)
{
    KXPFields *fields = Table.Fields();
    int n = 0;
    for (const QString &name : Supported) {
        // Counted before the lookup, so an unknown name uses up its number: with A, B, C supported
        // and B unknown, A gets 1 and C gets 3.
        ++n;
        if (KXPField *f = fields->Item(name))
            f->setFldOrder(n);
    }
    // The base is the length of the list, not the number of fields found, so three supported names
    // put the unsupported ones at 4, 5 and so on even when there are gaps.
    const int base = int(Supported.size());
    for (int j = 0; j < Unsupported.size(); ++j)
        if (KXPField *f = fields->Item(Unsupported[j]))
            f->setFldOrder(base + j + 1);
    // The library lists the fields by their order numbers.
    fields->Sort([](const KXPField &A, const KXPField &B) { return A.FldOrder() < B.FldOrder(); });
}

int CompareFieldRows(int PageA, int PageB, const KXPField *A, const KXPField *B)
{
    // The page decides even when a field is null; order numbers count only within one page.
    if (PageA != PageB)
        return PageA < PageB ? -1 : 1;
    if (!A || !B)
        return 0;
    const int a = A->FldOrder(), b = B->FldOrder();
    return a < b ? -1 : a > b ? 1 : 0;
}

void AddKeyField(KXPTable *Table, const QString &Name)
{
    if (!Table)
        return;
    QStringList keys = SplitCommaText(Table->TblKeyFields(), true);
    if (keys.contains(Name, Qt::CaseInsensitive))
        return;
    keys << Name;
    Table->setTblKeyFields(JoinCommaText(keys));
}

void RemoveKeyField(KXPTable *Table, const QString &Name)
{
    if (!Table)
        return;
    QStringList keys = SplitCommaText(Table->TblKeyFields(), true);
    bool removed = false;
    // Counting down keeps the indexes still to come valid after removeAt, and running to the end
    // removes each spelling of the name, such as ID and id.
    for (qsizetype i = keys.size() - 1; i >= 0; --i)
        if (keys[i].compare(Name, Qt::CaseInsensitive) == 0) {
            keys.removeAt(i);
            removed = true;
        }
    if (removed)
        Table->setTblKeyFields(JoinCommaText(keys));
}

// ---- sort wizard ---------------------------------------------------------------

QList<QPair<QString, int>> SortWizardFields(const KXPTable &Table)
{
    QList<QPair<QString, int>> out;
    const bool report = Table.IsReport();
    const bool crosstab = report && Table.TblReportType().compare(QLatin1String("crosstab"), Qt::CaseInsensitive) == 0;
    for (const auto &f : *const_cast<KXPTable &>(Table).Fields()) {
        if (DesignerTypes::IsBinary(f->FldType()))
            continue;
        if (report && !f->FldList())
            continue;
        if (crosstab && f->FldCrosstabValue() != 0)
            continue;
        out.append({f->FldName(), f->FldType()});
    }
    return out;
}

QString SortWizardGroupFields(const KXPTable &Table)
{
    if (!Table.IsReport())
        return QString();
    QStringList entries;
    KXPFields *fields = const_cast<KXPTable &>(Table).Fields();
    // The outer loop over the levels puts the entries in level order whatever the order of the
    // fields. A level without a field adds nothing, and of two fields on one level only the first
    // counts. Country at level 1 with a summary and City at level 3 without give Country=1 and
    // City=0.
    for (int level = 1; level <= 6; ++level)
        for (const auto &f : *fields)
            if (f->FldGroupByLevel() == level) {
                entries << EscapeListItem(f->FldName()) + QLatin1Char('=') + (f->FldGroupSummary() ? QLatin1Char('1') : QLatin1Char('0'));
                break;
            }
    return JoinCommaText(entries);
}

QString SortWizardSortFields(const KXPTable &Table)
{
    QStringList entries;
    KXPFields *fields = const_cast<KXPTable &>(Table).Fields();
    // Gaps close on the way: fields at positions 1 and 3 give two entries, which ApplySortFields
    // would number 1 and 2.
    for (int pos = 1; pos <= 6; ++pos)
        for (const auto &f : *fields)
            if (f->FldSortOrder() == pos) {
                const bool desc = f->FldSortType().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
                entries << EscapeListItem(f->FldName()) + QLatin1Char('=') + (desc ? QLatin1Char('2') : QLatin1Char('1'));
                break;
            }
    return JoinCommaText(entries);
}

void ApplySortFields(KXPTable &Table, const QString &SortFields)
{
    KXPFields *fields = Table.Fields();
    // A report's grouping levels and crosstab row and column headings keep their
    // own direction in the sort type; the sort editor does not own it.
    const bool summary = IsSummaryReport(&Table);
    const bool crosstab = IsCrosstabReport(&Table);
    // Positions are cleared on all fields first, because the list names only the fields to sort by
    // and one dropped from it must lose its place.
    for (const auto &f : *fields) {
        f->setFldSortOrder(0);
        const bool heading = (summary && f->FldGroupByLevel() > 0)
            || (crosstab && (IsCrosstabRowField(&Table, *f) || IsCrosstabColumnField(&Table, *f)));
        if (!heading)
            f->setFldSortType(QString());
    }
    const QStringList entries = SplitCommaText(SortFields);
    for (int k = 0; k < entries.size(); ++k) {
        // Splitting at the last sign lets a name contain one itself: a=b=2 gives the name a=b and
        // the value 2. An entry with no sign is all name and sorts ascending.
        const qsizetype eq = entries[k].lastIndexOf(QLatin1Char('='));
        const QString name = UnescapeListItem(eq >= 0 ? entries[k].left(eq) : entries[k]);
        const QString value = eq >= 0 ? entries[k].mid(eq + 1).trimmed() : QString();
        KXPField *f = fields->Item(name);
        if (!f)
            continue;
        // The position is the place in the list, so an unknown name leaves a gap: with
        // Name=2,Gone=1,City=1 and no field Gone, Name gets 1 with DESC and City gets 3 with ASC.
        // If a name comes twice, the later entry wins.
        f->setFldSortOrder(k + 1);
        f->setFldSortType(value == QLatin1String("2") ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    }
}

// ---- drill-down ----------------------------------------------------------------

bool IsDetailSummaryField(const KXPTable *Table, const KXPField &Field)
{
    return IsSummaryReport(Table) && (Field.FldGroupByLevel() > 0 || Field.FldList());
}

QString ApplyDrillDown(KXPDatabase &Database, KXPField &Field, const QString &Report, const QString &SourceFields,
                       const QString &TargetFields)
{
    // The report name is stored whether or not such a table exists; for a missing one nothing is
    // marked and the result is empty.
    Field.setFldDrillDownReport(Report);
    QString source = SourceFields, target = TargetFields, marked;
    if (!Report.isEmpty()) {
        if (KXPTable *detail = Database.Table(Report)) {
            detail->setTblGen(true);
            marked = detail->TblName();
            for (const QString &name : TargetFields.split(QStringLiteral("||"), Qt::SkipEmptyParts))
                if (KXPField *p = detail->Fields()->Item(name))
                    p->setFldDrillDownParameter(true);
        }
    } else {
        source.clear();
        target.clear();
    }
    Field.setFldDrillDownSourceFields(source);
    Field.setFldDrillDownTargetFields(target);
    return marked;
}

// ---- filter editor -------------------------------------------------------------

QString FilterInsertText(const QString &FieldName, const QString &QuoteStart, const QString &QuoteEnd, bool AtStart,
                         const QString &CodeLanguage)
{
    QString name = FieldName;
    // Doubling has to come before the outer quotes are added, or the closing one would be doubled
    // too. With brackets, a]b becomes [a]]b].
    if (!QuoteEnd.isEmpty())
        name.replace(QuoteEnd, QuoteEnd + QuoteEnd);
    QString text = QuoteStart + name + QuoteEnd;
    if (AtStart) {
        // Quotes inside the literal are escaped as the language needs it: an identifier Name in
        // double quotes becomes "\"Name\"" for C# and """Name""" for any other value of
        // CodeLanguage.
        if (CodeLanguage == QLatin1String("C#"))
            text.replace(QLatin1String("\""), QLatin1String("\\\""));
        else
            text.replace(QLatin1String("\""), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

} // namespace FieldsGridRules
