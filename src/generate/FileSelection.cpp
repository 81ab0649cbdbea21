/*
 * Builds the rows of the file-selection tree from the generator library, keeps the check cells of
 * files and groups in step, and stores the choices back. Load makes the rows and ends with
 * LoadOutputChecks, which fills their cells; Toggle and SetColumnAll then change the rows in
 * memory, and the choices reach the library in WriteBack. Rows hold names and ids instead of
 * library pointers, so both passes over the library look tables and files up again. Chart pages of
 * one table share the id "rptchart" and are therefore told apart by file name.
 */
#include "generate/FileSelection.h"
#include "genlib/KXP.h"
#include "genlib/KXPGenerate.h"

QString CheckText(TCheck Check)
{
    switch (Check) {
    case TCheck::True: return QStringLiteral("True");
    case TCheck::False: return QStringLiteral("False");
    // None leaves the switch for the null string below. With no default label, a compiler can warn
    // when TCheck gains a value that is not handled here.
    case TCheck::None: break;
    }
    return QString();
}

namespace {

TCheck FromBool(bool Value)
{
    return Value ? TCheck::True : TCheck::False;
}

// The kind settles tables, views, custom views and link tables; a report leaves the switch and is
// told apart by its report type. A "crosstab" report with a non-empty TblError gets CrosstabError,
// while a dashboard or custom report keeps its one image with or without an error.
TGroupImage ImageOf(const KXPTable &T)
{
    const bool error = !T.TblError().isEmpty();
    switch (T.Kind()) {
    case KXPTableKind::Table: return TGroupImage::Table;
    case KXPTableKind::View: return TGroupImage::View;
    case KXPTableKind::CustomView: return error ? TGroupImage::CustomViewError : TGroupImage::CustomView;
    case KXPTableKind::LinkTable: return TGroupImage::None;
    case KXPTableKind::Report: break;
    }
    const QString type = T.TblReportType();
    if (type == QLatin1String("crosstab"))
        return error ? TGroupImage::CrosstabError : TGroupImage::Crosstab;
    if (type == QLatin1String("dashboard"))
        return TGroupImage::Dashboard;
    // Compared without regard to case, unlike the two types above: "Custom" matches here, but
    // "Crosstab" matches nothing and ends as a summary report.
    if (type.compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0)
        return TGroupImage::CustomReport;
    return error ? TGroupImage::SummaryReportError : TGroupImage::SummaryReport;
}

// The first match wins, so an error hides the note about the key: a loaded custom view with both
// an error and no key fields shows InvalidCustomView.
QString RemarkOf(const KXPTable &T)
{
    if (T.Kind() == KXPTableKind::CustomView && !T.TblError().isEmpty())
        return FileSelectionTexts::InvalidCustomView;
    if (T.Kind() == KXPTableKind::Report && !T.TblError().isEmpty())
        return FileSelectionTexts::ReportSourceError;
    // The key fields are judged once the object has been loaded; before that their absence says
    // nothing, and no note is given.
    if (T.TblLoaded() && T.Kind() != KXPTableKind::Report && T.TblKeyFields().isEmpty())
        return FileSelectionTexts::NoPrimaryKey;
    return QString();
}

// The chart of Table whose chart page is named File: the first by position.
KXPChart *ChartOfFile(KXP &Lib, const KXPTable &Table, const QString &File, KXPFile **ChartFile)
{
    // Positions in the library's collections run from 1 to Count(), here and in the loops over
    // tables.
    for (int i = 1; i <= Table.Charts()->Count(); ++i) {
        KXPChart *c = Table.Charts()->ItemAt(i);
        KXPFiles *files = Lib.ChartFiles(c);
        KXPFile *f = files ? files->Item(QStringLiteral("rptchart")) : nullptr;
        if (f && f->FileName() == File) {
            // Written on a match alone, so a caller starts with a null pointer, as both callers
            // do.
            if (ChartFile)
                *ChartFile = f;
            return c;
        }
    }
    return nullptr;
}

} // namespace

// Starts from empty groups, so toggles that were not written back are lost. The library's file
// lists are brought up to date first because the rows are read from them.
void TFileSelection::Load(KXP &Lib)
{
    Groups.clear();
    Lib.UpdateFileLists();
    if (const KXPDatabase *db = Lib.Database()) {
        // One pass over the tables for each kind: groups come out ordered by kind, and by database
        // position within a kind.
        for (const KXPTableKind kind : {KXPTableKind::Table, KXPTableKind::View, KXPTableKind::CustomView,
                                        KXPTableKind::Report, KXPTableKind::LinkTable}) {
            for (int i = 1; i <= db->TableCount(); ++i) {
                const KXPTable *t = db->TableAt(i);
                if (!t || t->Kind() != kind)
                    continue;
                if (!t->TblGen() && GetFileOutput(*t).isEmpty())
                    continue;
                TGroupRow g;
                g.File = t->TblName();
                g.Id = QStringLiteral("TABLE");
                g.Image = ImageOf(*t);
                g.Remark = RemarkOf(*t);
                g.Expanded = t->TblFileTreeExpanded();
                if (const KXPFiles *files = Lib.Files(t))
                    for (const auto &f : *files)
                        g.Files.append({f->FileName(), f->Remark(), f->Id()});
                for (int c = 1; c <= t->Charts()->Count(); ++c) {
                    const KXPFiles *files = Lib.ChartFiles(t->Charts()->ItemAt(c));
                    const KXPFile *f = files && files->Count() > 0 ? files->Item(QStringLiteral("rptchart")) : nullptr;
                    // This fixed id is what LoadOutputChecks and WriteBack test to take the way
                    // through ChartOfFile instead of the table's own file list.
                    if (f)
                        g.Files.append({f->FileName(), f->Remark(), QStringLiteral("rptchart")});
                }
                Groups.append(g);
            }
        }
    }
    // Added even without a database, so there is at least this one group after a load.
    TGroupRow other;
    other.File = FileSelectionTexts::OtherFiles;
    other.Id = QStringLiteral("OTHER");
    other.Remark = FileSelectionTexts::OtherRemark;
    other.Image = TGroupImage::Other;
    other.Expanded = Lib.Project()->OtherFilesExpanded();
    for (const auto &f : *Lib.OtherFiles())
        other.Files.append({f->FileName(), f->Remark(), f->Id()});
    Groups.append(other);
    LoadOutputChecks(Lib);
}

// Can run again on existing rows: the file cells are set anew from the library and both group
// cells are worked out afterwards, because they depend on the files.
void TFileSelection::LoadOutputChecks(KXP &Lib)
{
    const KXPDatabase *db = Lib.Database();
    for (TGroupRow &g : Groups) {
        const KXPTable *table = (!g.IsOther() && db) ? db->Table(g.File) : nullptr;
        const KXPFiles *files = g.IsOther() ? Lib.OtherFiles() : Lib.Files(table);
        for (TFileRow &r : g.Files) {
            const KXPFile *f = nullptr;
            if (table && r.Id.compare(QLatin1String("rptchart"), Qt::CaseInsensitive) == 0) {
                KXPFile *cf = nullptr;
                if (ChartOfFile(Lib, *table, r.File, &cf))
                    f = cf;
            } else if (files) {
                f = files->Item(r.Id);
            }
            if (!f) {
                // None takes the row out of the counting in UpdateParentCheck and makes Toggle and
                // SetColumnAll pass it by.
                r.Output = r.NoHeaderFooter = TCheck::None;
                continue;
            }
            r.Output = FromBool(f->Output());
            r.NoHeaderFooter = f->HasHeaderFooter() ? FromBool(f->NoHeaderFooter()) : TCheck::None;
        }
        UpdateParentCheck(g, fcOutput);
        UpdateParentCheck(g, fcNoHeaderFooter);
    }
}

// Counts the files with a value (n), those reading True (t) and those reading False (f). Cells
// True, True, None give n=2, t=2 and the group reads True; True, False give n=2, t=1, f=1, which
// is the mixed case at the end.
void TFileSelection::UpdateParentCheck(TGroupRow &Group, int Column)
{
    int n = 0, t = 0, f = 0;
    for (const TFileRow &r : Group.Files) {
        const TCheck c = r.Cell(Column);
        if (c == TCheck::None)
            continue;
        ++n;
        if (c == TCheck::True)
            ++t;
        else
            ++f;
    }
    // Has to come before the test for True: with no values n, t and f are all 0, both tests would
    // hold, and the group must read False.
    if (f == n)
        Group.Cell(Column) = TCheck::False;
    else if (t == n)
        Group.Cell(Column) = TCheck::True;
    else
        Group.Cell(Column) = Column == fcNoHeaderFooter ? TCheck::False : TCheck::None;
}

bool TFileSelection::Toggle(int Group, int Row, int Column)
{
    if (Group < 0 || Group >= Groups.size() || (Column != fcOutput && Column != fcNoHeaderFooter))
        return false;
    TGroupRow &g = Groups[Group];
    if (Row < 0) {
        // A mixed Output group reads None, so a first click sets it and its files to True and a
        // second one to False.
        const TCheck value = g.Cell(Column) == TCheck::True ? TCheck::False : TCheck::True;
        g.Cell(Column) = value;
        for (TFileRow &r : g.Files)
            if (r.Cell(Column) != TCheck::None)
                r.Cell(Column) = value;
        return true;
    }
    if (Row >= g.Files.size())
        return false;
    TFileRow &r = g.Files[Row];
    if (r.Cell(Column) == TCheck::None)
        return false;
    r.Cell(Column) = r.Cell(Column) == TCheck::True ? TCheck::False : TCheck::True;
    // The group's cell follows from its files, so it is worked out again after a single file
    // changes.
    UpdateParentCheck(g, Column);
    return true;
}

void TFileSelection::SetColumnAll(int Column, bool Value)
{
    if (Column != fcOutput && Column != fcNoHeaderFooter)
        return;
    const TCheck v = FromBool(Value);
    for (TGroupRow &g : Groups) {
        g.Cell(Column) = v;
        for (TFileRow &r : g.Files)
            if (r.Cell(Column) != TCheck::None)
                r.Cell(Column) = v;
    }
    // The recount corrects groups in which no file has a value: with Value true they were just set
    // to True, and they go back to False here.
    for (TGroupRow &g : Groups)
        UpdateParentCheck(g, Column);
}

bool TFileSelection::AnyOutputSelected() const
{
    for (const TGroupRow &g : Groups)
        for (const TFileRow &r : g.Files)
            if (r.Output == TCheck::True)
                return true;
    return false;
}

// Flags are a sum of 1 for Output and 2 for NoHeaderFooter: both checked gives "list=3", neither
// "list=0". A None cell counts as unchecked.
bool TFileSelection::WriteBack(KXP &Lib) const
{
    KXPDatabase *db = Lib.Database();
    KXPProject *project = Lib.Project();
    for (const TGroupRow &g : Groups) {
        KXPTable *table = nullptr;
        if (!g.IsOther()) {
            table = db ? db->Table(g.File) : nullptr;
            // The table named by the row is no longer in the database, so there is nothing to
            // store the choices in.
            if (!table)
                continue;
        }
        QStringList list;
        for (const TFileRow &r : g.Files) {
            int flags = 0;
            const bool output = r.Output == TCheck::True;
            const bool noHeaderFooter = r.NoHeaderFooter == TCheck::True;
            if (output)
                flags += 1;
            if (noHeaderFooter)
                flags += 2;
            KXPFile *file = nullptr;
            if (table && r.Id.compare(QLatin1String("rptchart"), Qt::CaseInsensitive) == 0) {
                if (KXPChart *chart = ChartOfFile(Lib, *table, r.File, &file)) {
                    file->setOutput(output);
                    file->setNoHeaderFooter(noHeaderFooter);
                    chart->setOutputSelection(QStringLiteral("rptchart=%1").arg(flags));
                }
                // A chart page stays out of the table's list, whether its chart was found or not;
                // its flags are kept by the chart, as "rptchart=1" for example.
                continue;
            }
            const KXPFiles *files = table ? Lib.Files(table) : Lib.OtherFiles();
            file = files ? files->Item(r.Id) : nullptr;
            if (file) {
                file->setOutput(output);
                file->setNoHeaderFooter(noHeaderFooter);
            }
            list << QStringLiteral("%1=%2").arg(r.Id).arg(flags);
        }
        if (table) {
            // The entries are joined without blanks, as in "list=1,edit=3".
            table->setTblFileOutput(list.join(QLatin1Char(',')));
            table->setTblFileTreeExpanded(g.Expanded);
        } else {
            project->setOtherFilesOutput(list.join(QLatin1Char(',')));
            project->setOtherFilesExpanded(g.Expanded);
        }
    }
    return AnyOutputSelected();
}
