/*
 * Stores the translated captions of a project's objects and moves them to and from an XML file.
 * Phrases sit in a hash that allows several entries per key; the key ignores letter case, so
 * objects whose names differ only in case share one, and FindIn picks the right entry among them.
 * The typed getters and setters all go through Get and Set, while renames and removals go through
 * Rekey, which refiles or drops phrases. Changes to phrases mark the project modified, except in
 * Clear. The caption file's Write takes the phrases as a list, and Read hands them to Set only
 * after the whole file has proved valid.
 */
#include "genlib/KXPLanguage.h"
#include "genlib/CaselessKey.h"
#include "genlib/FileSafety.h"
#include "genlib/KXPObjects.h"
#include "genlib/KXPProjectFile.h"
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
// Indexed by the value of KXPPhraseKind, so the order must match the enum. The names are also the
// "kind" attribute in caption files, so changing one makes existing files unreadable.
const char *const KindNames[] = {"project", "menu", "table", "chart", "field"};
const QChar Sep(u'\x1f');
} // namespace

QString KXPPhraseKindText(KXPPhraseKind Kind)
{
    return QString::fromLatin1(KindNames[int(Kind)]);
}

// Kind is left untouched when the text names no kind, so callers must look at the result before
// using it.
bool KXPPhraseKindFromText(QStringView Text, KXPPhraseKind &Kind)
{
    for (int i = 0; i < 5; ++i)
        if (Text.compare(QLatin1String(KindNames[i]), Qt::CaseInsensitive) == 0) {
            Kind = KXPPhraseKind(i);
            return true;
        }
    return false;
}

QString KXPLanguage::Key(KXPPhraseKind Kind, const QString &LangId, const QString &Object, const QString &Item,
                         const QString &Property)
{
    QString K;
    // The 5 covers the kind's digit and the four separators.
    K.reserve(5 + Object.size() + Item.size() + Property.size() + LangId.size());
    K += QChar(u'0' + int(Kind));
    // Empty parts still get their separator, which keeps each part in its place. With kind 2,
    // object "Orders", no item, property "Caption" and language "en", the key is "2", "orders",
    // "", "caption" and "en" joined by Sep.
    for (const QString *Part : {&Object, &Item, &Property, &LangId}) {
        K += Sep;
        AppendCaseless(K, *Part, false);
    }
    return K;
}

QString KXPLanguage::Get(KXPPhraseKind Kind, const QString &LangId, const QString &Object, const QString &Item,
                         const QString &Property) const
{
    // Spares building a key for projects without any translations.
    if (FPhrases.isEmpty())
        return {};
    const auto It = FindIn(FPhrases, Key(Kind, LangId, Object, Item, Property), Kind, Object, Item);
    return It == FPhrases.cend() ? QString() : It->Text;
}

// Tells whether the project holds another object, field or chart whose name differs from this one
// only in letter case. A twin of the table counts for its fields and charts too, as their keys
// contain the table's name. Without a project there are no known twins, so any spelling is
// accepted.
bool KXPLanguage::HasCaseTwin(KXPPhraseKind Kind, const QString &Object, const QString &Item) const
{
    if (!FProject || Object.isEmpty())
        return false;
    if (FProject->TableHasCaseTwin(Object))
        return true;
    if (Kind == KXPPhraseKind::Field)
        return FProject->FieldHasCaseTwin(Object, Item);
    if (Kind != KXPPhraseKind::Chart)
        return false;
    const KXPTable *T = FProject->Database() ? FProject->Database()->Table(Object) : nullptr;
    return T && T->Charts()->CaseTwinCount(Item) > 1;
}

// Looks for an entry with exactly this spelling of object and item. Failing that, the first entry
// under the key will do if the names have no case twin: a phrase stored for "Orders" is found as
// "ORDERS". With a twin it reports nothing, so that one object does not show or overwrite the
// other's phrase. It is a template to serve both the const map in Get and the changeable one in
// Set.
template <class Map>
auto KXPLanguage::FindIn(Map &Phrases, const QString &K, KXPPhraseKind Kind, const QString &Object, const QString &Item) const
    -> decltype(Phrases.begin())
{
    const auto [First, Last] = Phrases.equal_range(K);
    if (First == Last)
        return Phrases.end();
    for (auto It = First; It != Last; ++It)
        if (It->Object == Object && It->Item == Item)
            return It;
    // Spelt otherwise: the same object, unless the project has one of each spelling.
    return HasCaseTwin(Kind, Object, Item) ? Phrases.end() : First;
}

// Adds, changes or, for an empty text, removes a phrase. A phrase without language or property is
// ignored. Every path that changes nothing returns early, so the project is marked modified only
// for a real change.
void KXPLanguage::Set(const KXPPhrase &Phrase)
{
    if (Phrase.LangId.isEmpty() || Phrase.Property.isEmpty())
        return;
    const QString K = Key(Phrase);
    auto It = FindIn(FPhrases, K, Phrase.Kind, Phrase.Object, Phrase.Item);
    if (Phrase.Text.isEmpty()) {
        if (It == FPhrases.end())
            return;
        FPhrases.erase(It);
    } else if (It == FPhrases.end()) {
        FPhrases.insert(K, Phrase);
    } else {
        if (It->Text == Phrase.Text)
            return;
        // Only the text is replaced: an entry found under another spelling keeps the spelling it
        // was stored with.
        It->Text = Phrase.Text;
    }
    KXPSetModified(FProject);
}

QString KXPLanguage::GetProjectPhrase(const QString &LangId, const QString &Property) const
{
    return Get(KXPPhraseKind::Project, LangId, {}, {}, Property);
}

void KXPLanguage::SetProjectPhrase(const QString &LangId, const QString &Property, const QString &Text)
{
    Set({KXPPhraseKind::Project, LangId, {}, {}, Property, Text});
}

QString KXPLanguage::GetMenuPhrase(const QString &LangId, int MenuId, const QString &Property) const
{
    // A menu item has no owning object: its number is the item, so menu 12 is filed under an empty
    // object and item "12".
    return Get(KXPPhraseKind::Menu, LangId, {}, QString::number(MenuId), Property);
}

void KXPLanguage::SetMenuPhrase(const QString &LangId, int MenuId, const QString &Property, const QString &Text)
{
    Set({KXPPhraseKind::Menu, LangId, {}, QString::number(MenuId), Property, Text});
}

QString KXPLanguage::GetTablePhrase(const QString &LangId, const QString &Table, const QString &Property) const
{
    return Get(KXPPhraseKind::Table, LangId, Table, {}, Property);
}

void KXPLanguage::SetTablePhrase(const QString &LangId, const QString &Table, const QString &Property, const QString &Text)
{
    // A table phrase without a table name would be written to a caption file that Read then
    // refuses as a whole. The chart and field setters guard their names for the same reason.
    if (!Table.isEmpty())
        Set({KXPPhraseKind::Table, LangId, Table, {}, Property, Text});
}

QString KXPLanguage::GetChartPhrase(const QString &LangId, const QString &Table, const QString &Chart,
                                    const QString &Property) const
{
    return Get(KXPPhraseKind::Chart, LangId, Table, Chart, Property);
}

void KXPLanguage::SetChartPhrase(const QString &LangId, const QString &Table, const QString &Chart, const QString &Property,
                                 const QString &Text)
{
    if (!Table.isEmpty() && !Chart.isEmpty())
        Set({KXPPhraseKind::Chart, LangId, Table, Chart, Property, Text});
}

QString KXPLanguage::GetFieldPhrase(const QString &LangId, const QString &Table, const QString &Field,
                                    const QString &Property) const
{
    return Get(KXPPhraseKind::Field, LangId, Table, Field, Property);
}

void KXPLanguage::SetFieldPhrase(const QString &LangId, const QString &Table, const QString &Field, const QString &Property,
                                 const QString &Text)
{
    if (!Table.isEmpty() && !Field.isEmpty())
        Set({KXPPhraseKind::Field, LangId, Table, Field, Property, Text});
}

bool KXPLanguage::Has(KXPPhraseKind Kind, const QString &Property) const
{
    // The key starts with kind and object, so it cannot be searched by property alone; all phrases
    // are walked, here and in Reset.
    for (const KXPPhrase &P : FPhrases)
        if (P.Kind == Kind && P.Property.compare(Property, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Removes the property for one kind across all objects and languages.
void KXPLanguage::Reset(KXPPhraseKind Kind, const QString &Property)
{
    bool Changed = false;
    for (auto It = FPhrases.begin(); It != FPhrases.end();) {
        if (It->Kind == Kind && It->Property.compare(Property, Qt::CaseInsensitive) == 0) {
            It = FPhrases.erase(It);
            Changed = true;
        } else {
            ++It;
        }
    }
    if (Changed)
        KXPSetModified(FProject);
}

QList<KXPPhrase> KXPLanguage::Phrases() const
{
    return FPhrases.values();
}

// Unlike the other changes, this leaves the project's modified state alone.
void KXPLanguage::Clear()
{
    FPhrases.clear();
}

// Applies Change to every phrase (true when it changed it) and files the changed
// ones under their new keys.
template <class Pred> void KXPLanguage::Rekey(Pred Change)
{
    // Changed phrases are collected first and inserted after the walk, because inserting during it
    // could invalidate the iterator or bring a refiled phrase round again.
    QList<KXPPhrase> Moved;
    bool Changed = false;
    for (auto It = FPhrases.begin(); It != FPhrases.end();) {
        KXPPhrase P = *It;
        if (Change(P)) {
            Changed = true;
            It = FPhrases.erase(It);
            // An empty Object after Change means the phrase is to be dropped; RemoveTable and
            // RemoveItem use this.
            if (!P.Object.isEmpty())
                Moved.append(P);
        } else {
            ++It;
        }
    }
    for (const KXPPhrase &P : Moved) {
        // One spelt exactly so gives way; a case twin's stays beside it.
        const QString K = Key(P);
        auto [First, Last] = FPhrases.equal_range(K);
        // The key ignores case, so the range may hold a twin's phrase as well; only an entry with
        // the very same object and item is overwritten.
        while (First != Last && (First->Object != P.Object || First->Item != P.Item))
            ++First;
        if (First != Last)
            *First = P;
        else
            FPhrases.insert(K, P);
    }
    // A phrase dropped changes the project as one refiled does.
    if (Changed)
        KXPSetModified(FProject);
}

void KXPLanguage::RenameTable(const QString &OldName, const QString &NewName)
{
    // The comparison is case-sensitive so that a rename from "orders" to "Orders" still goes
    // through and updates the stored spelling.
    if (OldName.compare(NewName, Qt::CaseSensitive) == 0)
        return;
    Rekey([&](KXPPhrase &P) {
        // Project and menu phrases have no object and are never touched by a table's rename or
        // removal.
        if (P.Object.isEmpty() || P.Object.compare(OldName, Qt::CaseInsensitive) != 0)
            return false;
        P.Object = NewName;
        return true;
    });
}

void KXPLanguage::RenameItem(KXPPhraseKind Kind, const QString &Table, const QString &OldName, const QString &NewName)
{
    Rekey([&](KXPPhrase &P) {
        if (P.Kind != Kind || P.Object.compare(Table, Qt::CaseInsensitive) != 0
            || P.Item.compare(OldName, Qt::CaseInsensitive) != 0)
            return false;
        P.Item = NewName;
        return true;
    });
}

void KXPLanguage::RemoveTable(const QString &Table)
{
    Rekey([&](KXPPhrase &P) {
        if (P.Object.isEmpty() || P.Object.compare(Table, Qt::CaseInsensitive) != 0)
            return false;
        P.Object.clear(); // dropped, not refiled
        return true;
    });
}

void KXPLanguage::RemoveItem(KXPPhraseKind Kind, const QString &Table, const QString &Item)
{
    Rekey([&](KXPPhrase &P) {
        if (P.Kind != Kind || P.Object.compare(Table, Qt::CaseInsensitive) != 0 || P.Item.compare(Item, Qt::CaseInsensitive) != 0)
            return false;
        P.Object.clear(); // dropped, not refiled
        return true;
    });
}

// ---- the caption file ----

namespace KXPCaptionFile {

namespace {
const QString RootTag = QStringLiteral("captions");
const QString PhraseTag = QStringLiteral("phrase");

// Texts XML cannot carry as they are (control characters, a carriage return the
// reader would fold, broken surrogates) are written in Base64.
bool TextSafe(QStringView S)
{
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar C = S[i];
        if (C.unicode() < 0x20 && C != u'\t' && C != u'\n')
            return false;
        if (C.unicode() == 0xFFFE || C.unicode() == 0xFFFF)
            return false;
        // A high surrogate must be followed at once by a low one; the pair is then skipped
        // together. A low one met on its own is therefore unpaired.
        if (C.isHighSurrogate()) {
            if (i + 1 >= S.size() || !S[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (C.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}
} // namespace

bool Write(const KXPLanguage &Language, const QString &FileName, QString &Error)
{
    // The target file is replaced only by commit, so a failed write leaves an earlier caption file
    // as it was.
    QSaveFile F(FileName);
    if (!F.open(QIODevice::WriteOnly)) {
        Error = F.errorString();
        return false;
    }
    QXmlStreamWriter W(&F);
    // A name XML cannot carry goes in Base64, under the attribute's name + "64".
    const auto Attribute = [&W](const QString &Name, const QString &Value) {
        if (TextSafe(Value))
            W.writeAttribute(Name, Value);
        else
            W.writeAttribute(Name + QStringLiteral("64"), QString::fromLatin1(Value.toUtf8().toBase64()));
    };
    W.setAutoFormatting(true);
    W.setAutoFormattingIndent(1);
    W.writeStartDocument();
    W.writeStartElement(RootTag);
    W.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    for (const KXPPhrase &P : Language.Phrases()) {
        W.writeStartElement(PhraseTag);
        W.writeAttribute(QStringLiteral("kind"), KXPPhraseKindText(P.Kind));
        Attribute(QStringLiteral("lang"), P.LangId);
        if (!P.Object.isEmpty())
            Attribute(QStringLiteral("object"), P.Object);
        if (!P.Item.isEmpty())
            Attribute(QStringLiteral("item"), P.Item);
        Attribute(QStringLiteral("property"), P.Property);
        if (TextSafe(P.Text)) {
            W.writeCharacters(P.Text);
        } else {
            // An attribute can only be written before the element's text. For example, "a",
            // carriage return, "b" is stored as "YQ1i" with this mark, which tells Read to decode
            // it.
            W.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
            W.writeCharacters(QString::fromLatin1(P.Text.toUtf8().toBase64()));
        }
        W.writeEndElement();
    }
    W.writeEndElement();
    W.writeEndDocument();
    // Flushed before the commit, which closes the file and forgets why a write failed.
    if (W.hasError() || !FileSafety::FlushAll(F, Error)) {
        // When the writer itself failed, FlushAll was not called and the reason has to come from
        // the file.
        if (Error.isEmpty())
            Error = F.errorString();
        F.cancelWriting();
        return false;
    }
    if (!F.commit()) {
        Error = F.errorString();
        return false;
    }
    return true;
}

bool Read(KXPLanguage &Language, const QString &FileName, QString &Error)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly)) {
        Error = F.errorString();
        return false;
    }
    const QByteArray Data = F.readAll();
    if (F.error() != QFileDevice::NoError) {
        Error = F.errorString();
        return false;
    }
    // Bad bytes are named with their place, not taken for another kind of file.
    if (const QString Place = KXPProjectFile::InvalidBytePlace(Data); !Place.isEmpty()) {
        Error = QStringLiteral("%1, %2.").arg(FileName, Place);
        return false;
    }
    QXmlStreamReader R(Data);
    // Phrases are gathered here and applied at the end, so an invalid file leaves Language
    // unchanged.
    QList<KXPPhrase> Read;
    if (!R.readNextStartElement() || R.name() != RootTag) {
        Error = R.hasError() ? QStringLiteral("%1 is not a caption file: line %2, column %3: %4")
                                   .arg(FileName).arg(R.lineNumber()).arg(R.columnNumber()).arg(R.errorString())
                             : QStringLiteral("%1 is not a caption file.").arg(FileName);
        return false;
    }
    while (R.readNextStartElement()) {
        // Unknown elements are passed over with their content instead of failing the file.
        if (R.name() != PhraseTag) {
            R.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes A = R.attributes();
        KXPPhrase P;
        const bool KindOk = KXPPhraseKindFromText(A.value(QStringLiteral("kind")), P.Kind);
        bool AttributesOk = true;
        const auto Attribute = [&A, &AttributesOk](const QString &Name) {
            // The Base64 form wins when present. A decoding error is only noted in AttributesOk,
            // and the phrase is refused below with its line number.
            if (!A.hasAttribute(Name + QStringLiteral("64")))
                return A.value(Name).toString();
            const auto Decoded = QByteArray::fromBase64Encoding(A.value(Name + QStringLiteral("64")).toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            AttributesOk = AttributesOk && Decoded;
            return Decoded ? QString::fromUtf8(*Decoded) : QString();
        };
        P.LangId = Attribute(QStringLiteral("lang"));
        P.Object = Attribute(QStringLiteral("object"));
        P.Item = Attribute(QStringLiteral("item"));
        P.Property = Attribute(QStringLiteral("property"));
        // Taken before the text is read, since readElementText moves the reader on to the end tag,
        // which may be lines further down.
        const qint64 Line = R.lineNumber();
        const bool Encoded = A.value(QStringLiteral("encoding")) == QLatin1String("base64");
        P.Text = R.readElementText();
        if (Encoded) {
            const auto Decoded = QByteArray::fromBase64Encoding(P.Text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!Decoded) {
                Error = QStringLiteral("%1, line %2: the phrase is not valid.").arg(FileName).arg(Line);
                return false;
            }
            P.Text = QString::fromUtf8(*Decoded);
        }
        // Tables, charts and fields need an object; menus, charts and fields need an item. A
        // phrase lacking a needed part fails the whole file.
        const bool NeedsObject = P.Kind == KXPPhraseKind::Table || P.Kind == KXPPhraseKind::Chart
            || P.Kind == KXPPhraseKind::Field;
        const bool NeedsItem = P.Kind != KXPPhraseKind::Project && P.Kind != KXPPhraseKind::Table;
        if (!KindOk || !AttributesOk || P.LangId.isEmpty() || P.Property.isEmpty() || (NeedsObject && P.Object.isEmpty())
            || (NeedsItem && P.Item.isEmpty())) {
            Error = QStringLiteral("%1, line %2: the phrase is not valid.").arg(FileName).arg(Line);
            return false;
        }
        // Parts the kind does not use are cleared, as they would enter the key and the getters,
        // which pass them empty, would not find the phrase.
        if (!NeedsObject)
            P.Object.clear();
        if (!NeedsItem)
            P.Item.clear();
        Read.append(P);
    }
    // The loop ends in the same way at the closing tag and at an XML error; only this check tells
    // a truncated file from a complete one.
    if (R.hasError()) {
        Error = QStringLiteral("%1, line %2: %3").arg(FileName).arg(R.lineNumber()).arg(R.errorString());
        return false;
    }
    // The file is merged into what Language already holds: phrases it does not name stay, an empty
    // text removes one, and of two entries for the same phrase the later wins.
    for (const KXPPhrase &P : Read)
        Language.Set(P);
    return true;
}

} // namespace KXPCaptionFile
