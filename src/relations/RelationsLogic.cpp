/*
 * Carries master/detail relationships between three shapes: the project's own objects, the rows of
 * a grid and the records a diagram exchanges. Field names travel inside rows and records as one
 * quoted comma text, so joining and splitting have to stay exact inverses. Moving a row writes its
 * new sequence to the project at once, whereas a diagram's result passes through the row
 * conversion and is then stored in bulk. The project finds a relationship by its two table names,
 * not by the row's Id.
 */
#include "relations/RelationsLogic.h"
#include "genlib/KXPObjects.h"
#include <QSet>
#include <algorithm>

QString QuoteFieldName(const QString &Name)
{
    QString s = Name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString JoinFieldList(const QStringList &Names)
{
    // Every name is quoted, even a plain one, so a comma or quote in a name survives the way back:
    // a,b and c"d become "a,b","c""d", which SplitFieldList turns into the same two names.
    QStringList l;
    for (const QString &n : Names)
        l << QuoteFieldName(n);
    return l.join(QLatin1Char(','));
}

QStringList SplitFieldList(const QString &Text)
{
    // A blank text gives no items at all, while "a," gives two, the second empty. An unclosed
    // quote takes the rest of the text, commas included, into its item.
    QStringList out;
    if (Text.trimmed().isEmpty())
        return out;
    QString item;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('"')) {
                    item += c;
                    ++i;
                } else
                    quoted = false;
            } else
                item += c;
        } else if (c == QLatin1Char('"') && item.trimmed().isEmpty()) {
            // Drops the blanks collected before the opening quote. wasQuoted then keeps the item
            // untrimmed and makes anything between the closing quote and the next comma be
            // ignored.
            item.clear();
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            out << (wasQuoted ? item : item.trimmed());
            item.clear();
            wasQuoted = false;
        } else if (!wasQuoted)
            item += c;
    }
    out << (wasQuoted ? item : item.trimmed());
    return out;
}

namespace {

void SortRows(QList<TRelationshipRow> &Rows)
{
    std::stable_sort(Rows.begin(), Rows.end(), [](const TRelationshipRow &a, const TRelationshipRow &b) { return a.Seq < b.Seq; });
}

QStringList MasterFieldsOf(const KXPRelationship &R)
{
    QStringList l;
    for (int i = 1; i <= R.FieldPairCount(); ++i)
        l << R.MasterField(i);
    return l;
}

QStringList DetailFieldsOf(const KXPRelationship &R)
{
    QStringList l;
    for (int i = 1; i <= R.FieldPairCount(); ++i)
        l << R.DetailField(i);
    return l;
}

} // namespace

QList<TRelationshipRow> LoadRelationshipRows(const KXPProject &Project, const QString &Table, int &NextSeq)
{
    QList<TRelationshipRow> rows;
    // Counted over the whole project, and set even when an empty Table yields no rows.
    NextSeq = Project.RelationshipCount() + 1;
    // The rows follow the project's sequences, which the moves in the grid swap;
    // where sequences repeat (a file that kept none), the collection's order.
    QSet<int> sequences;
    for (int i = 1; i <= Project.RelationshipCount(); ++i)
        sequences.insert(Project.GetRelationshipByIndex(i)->Sequence());
    // Judged over all relationships, not just this table's: sequences 1, 2, 2 make a set of two
    // against a count of three, so the rows take positions 1, 2, 3. MoveRow needs differing
    // numbers, as swapping equal ones would move nothing.
    const bool distinct = sequences.size() == Project.RelationshipCount();
    for (int i = 1; i <= Project.RelationshipCount(); ++i) {
        const KXPRelationship *R = Project.GetRelationshipByIndex(i);
        if (Table.isEmpty() || !R->Involves(Table))
            continue;
        TRelationshipRow r;
        r.Id = i;
        r.Seq = distinct ? R->Sequence() : i;
        r.MasterTable = R->MasterTable();
        r.DetailTable = R->DetailTable();
        r.MasterFields = JoinFieldList(MasterFieldsOf(*R));
        r.DetailFields = JoinFieldList(DetailFieldsOf(*R));
        r.Integrity = R->Integrity();
        r.Update = R->CascadeUpdate();
        r.Delete = R->CascadeDelete();
        rows << r;
    }
    SortRows(rows);
    return rows;
}

bool PostRelationshipRow(KXPProject &Project, const TRelationshipRow &Row)
{
    // Field pairs are not written here; a changed field list reaches the project only through
    // StoreRelationships.
    KXPRelationship *R = Project.GetRelationship(Row.MasterTable, Row.DetailTable);
    if (!R)
        return false;
    R->setIntegrity(Row.Integrity);
    R->setCascadeUpdate(Row.Update);
    R->setCascadeDelete(Row.Delete);
    R->setSequence(Row.Seq);
    return true;
}

QString RelationshipPreview(const TRelationshipRow &Row, const std::function<QString(const QString &)> &Quote)
{
    const QStringList m = SplitFieldList(Row.MasterFields);
    const QStringList d = SplitFieldList(Row.DetailFields);
    QStringList lines;
    for (int i = 0; i < m.size() && i < d.size(); ++i)
        lines << Quote(Row.MasterTable) + QLatin1Char('.') + Quote(m[i]) + QStringLiteral(" = ") + Quote(Row.DetailTable)
                     + QLatin1Char('.') + Quote(d[i]);
    return lines.join(QLatin1Char('\n'));
}

bool CanMoveRow(const QList<TRelationshipRow> &Rows, int Index, bool Up)
{
    if (Index < 0 || Index >= Rows.size())
        return false;
    return Up ? Index > 0 : Index < Rows.size() - 1;
}

int MoveRow(KXPProject &Project, QList<TRelationshipRow> &Rows, int Index, bool Up)
{
    if (!CanMoveRow(Rows, Index, Up))
        return -1;
    const int other = Up ? Index - 1 : Index + 1;
    const int id = Rows[Index].Id;
    // Only the numbers change places; the sort below does the moving. With Seq 1, 2, 5, moving
    // index 1 down gives 1, 5, 2, which sorts to 1, 2, 5 with the moved row at index 2. Its Id,
    // noted beforehand, finds it again.
    std::swap(Rows[Index].Seq, Rows[other].Seq);
    PostRelationshipRow(Project, Rows[Index]);
    PostRelationshipRow(Project, Rows[other]);
    SortRows(Rows);
    for (int i = 0; i < Rows.size(); ++i)
        if (Rows[i].Id == id)
            return i;
    return -1;
}

QList<TRelationshipRow> RowsFromRelationships(const QList<TRelationship> &List, int &NextSeq)
{
    QList<TRelationshipRow> rows;
    for (int i = 0; i < List.size(); ++i) {
        const TRelationship &x = List[i];
        TRelationshipRow r;
        r.Id = i;
        r.MasterTable = x.MasterTbl;
        r.DetailTable = x.DetailTbl;
        r.MasterFields = x.MasterFlds;
        r.DetailFields = x.DetailFlds;
        r.Integrity = x.Integrity;
        r.Update = x.Update;
        r.Delete = x.Delete;
        // Zero means not numbered yet. With NextSeq 4, records of Seq 2, 0, 0 become 2, 4, 5 and
        // NextSeq ends at 6. The rows stay in list order, unsorted.
        r.Seq = x.Seq != 0 ? x.Seq : NextSeq++;
        rows << r;
    }
    return rows;
}

QList<TRelationship> RelationshipsFromRows(const QList<TRelationshipRow> &Rows)
{
    QList<TRelationship> list;
    // The values are matched by position, so their order must follow the members of TRelationship;
    // two swapped strings or flags would still compile. The Id is not carried over.
    for (const TRelationshipRow &r : Rows)
        list << TRelationship{r.MasterTable, r.DetailTable, r.MasterFields, r.DetailFields, r.Integrity, r.Update, r.Delete, r.Seq};
    return list;
}

QStringList StoreRelationships(KXPProject &Project, const QString &Table, QList<TRelationshipRow> &Rows,
                               const QList<TRelationshipPair> &Shown)
{
    // What the database's keys seeded, by tables and pairs, so an unchanged one
    // keeps following its key.
    QStringList fromDatabase;
    const auto signature = [](const QString &M, const QString &D, const QStringList &MF, const QStringList &DF) {
        // The empty string marks where the master fields end: a, b against c must differ from a
        // against b, c. Case is folded, so a name differing only in case still matches.
        return (QStringList{M, D} + MF + QStringList{QString()} + DF).join(QChar(0)).toCaseFolded();
    };
    // Only what the diagram showed is replaced: a relationship of the table it could
    // not draw (an object it could not show, fields it could not find) stays as it is.
    const auto shown = [&Shown](const KXPRelationship &R) {
        return std::any_of(Shown.cbegin(), Shown.cend(),
                           [&R](const TRelationshipPair &P) { return R.IsBetween(P.Master, P.Detail); });
    };
    Project.PrepareRelationshipEdit();
    // Runs from the last index down, so a deletion cannot shift a relationship still to be
    // visited.
    for (int i = Project.RelationshipCount(); i >= 1; --i) {
        const KXPRelationship *R = Project.GetRelationshipByIndex(i);
        if (!R->Involves(Table) || !shown(*R))
            continue;
        if (R->FromDatabase())
            fromDatabase << signature(R->MasterTable(), R->DetailTable(), MasterFieldsOf(*R), DetailFieldsOf(*R));
        Project.DeleteRelationship(R->MasterTable(), R->DetailTable());
    }
    // A relationship of two other objects that the diagram showed and no row names
    // any more was removed there.
    QSet<const KXPRelationship *> named;
    // Collected after the first deletions, so only relationships that survived them are named.
    for (const TRelationshipRow &row : Rows)
        if (const KXPRelationship *R = Project.GetRelationship(row.MasterTable, row.DetailTable))
            named.insert(R);
    for (const TRelationshipPair &pair : Shown) {
        const KXPRelationship *R = Project.GetRelationship(pair.Master, pair.Detail);
        if (R && !named.contains(R) && !R->Involves(Table))
            Project.DeleteRelationship(R->MasterTable(), R->DetailTable());
    }
    QStringList refused;
    for (TRelationshipRow &row : Rows) {
        // A relationship the project holds still (of two other objects, shown because
        // the diagram held both) takes the pairs and flags drawn, in its place.
        KXPRelationship *R = Project.GetRelationship(row.MasterTable, row.DetailTable);
        if (R) {
            // The signature has to be taken before the pairs are cleared, or its field part would
            // be empty and never match.
            if (R->FromDatabase())
                fromDatabase << signature(R->MasterTable(), R->DetailTable(), MasterFieldsOf(*R), DetailFieldsOf(*R));
            R->ClearFieldPairs();
        } else
            R = Project.AddRelationship(row.MasterTable, row.DetailTable);
        if (!R) {
            refused << QStringLiteral("%1 - %2: %3").arg(row.MasterTable, row.DetailTable, Project.LastError);
            continue;
        }
        const QStringList m = SplitFieldList(row.MasterFields);
        const QStringList d = SplitFieldList(row.DetailFields);
        QStringList mf, df;
        // Only accepted pairs enter mf and df, so the signature below describes what the project
        // really holds. Fields without a partner are dropped.
        for (int i = 0; i < m.size() && i < d.size(); ++i)
            if (R->AddFieldPair(m[i], d[i])) {
                mf << m[i];
                df << d[i];
            }
        R->setIntegrity(row.Integrity);
        R->setCascadeUpdate(row.Update);
        R->setCascadeDelete(row.Delete);
        // The flags are not part of the signature: changing a cascade keeps the mark, while adding
        // a second field pair loses it.
        R->setFromDatabase(fromDatabase.contains(signature(R->MasterTable(), R->DetailTable(), mf, df)));
        // Here the sequence flows from the project to the row; the Seq the row came with is not
        // written.
        row.Seq = R->Sequence();
    }
    // The reasons are already copied into the refused texts, so no old error is left behind for a
    // later reader.
    Project.LastError.clear();
    return refused;
}
