/*
 * Turns a project object tree into XML and back, and stores that XML as a file. Save has TWriter
 * build the whole text in memory before it replaces the file. Load first refuses bytes that do not
 * fit the declared encoding, then TReader checks attribute and element counts, and only after that
 * builds objects. Texts that XML cannot hold travel as Base64, and secret settings pass through
 * the KXPSecretBox, which must outlive both classes because they hold a reference to it. While
 * objects are built, a fault is raised on the XML stream itself, which ends the nested reading
 * loops.
 */
#include "genlib/KXPProjectFile.h"
#include "genlib/FileSafety.h"
#include "genlib/KXPLimits.h"
#include "genlib/XmlAttributeBound.h"
#include "genlib/KXPObjects.h"
#include "genlib/KXPSecret.h"
#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <vector>

namespace {

// Writer and reader share these names, so they are the file format. The reader skips elements it
// does not know, so renaming a tag would drop the content of existing files without an error.
const QLatin1String RootTag("velobrix-project"), ProjectTag("project"), SettingTag("setting"),
    DatabaseTag("database"), TableTag("table"), FieldTag("field"), ChartTag("chart"), ValueTag("value"),
    ScriptTag("script"), RelationshipTag("relationship"), PairTag("pair"), MenuItemTag("menuitem"),
    ExtensionTag("extension"), ExtensionValueTag("extvalue"), TrendlineTag("trendline"), ExtPropTag("extprop"),
    DashboardItemTag("dashboarditem"), PhraseTag("phrase");
// Keys of a <script>, in KXPScriptKey order.
const QLatin1String ScriptAttrs[] = {QLatin1String("type"), QLatin1String("codetype"), QLatin1String("name"),
                                     QLatin1String("language"), QLatin1String("id"), QLatin1String("table"),
                                     QLatin1String("field")};
// Gives access to one part of a script key by index, so that writer and reader can loop over the
// seven parts. The pointer leads into K itself: the reader assigns through it, and it is valid
// only as long as K lives.
QString *ScriptKeyPart(KXPScriptKey &K, int I)
{
    QString *Parts[] = {&K.ScriptType, &K.CodeType, &K.Name, &K.Language, &K.ScriptID, &K.TableName, &K.FieldName};
    return Parts[I];
}
// The encoding "base64" marks an element whose texts are encoded together. The other convention is
// an attribute whose own name ends in "64", such as name64 for name; each element uses the one its
// reader expects.
const QLatin1String NameAttr("name"), Name64Attr("name64"), KindAttr("kind"), VersionAttr("version"),
    TypeAttr("type"), ValueAttr("value"), EncodingAttr("encoding"), Base64("base64"), MasterAttr("master"),
    DetailAttr("detail"), IntegrityAttr("Integrity"), CascadeUpdateAttr("CascadeUpdate"),
    CascadeDeleteAttr("CascadeDelete"), SequenceAttr("Sequence"), SourceAttr("source"), DatabaseSource("database");

// Whether XML 1.0 can hold the text.
bool IsXmlSafe(QStringView S)
{
    // Works on UTF-16 units. Of the control characters below 0x20 only tab, LF and CR pass, so "a"
    // followed by 0x01 is refused at index 1. An empty text passes.
    for (qsizetype i = 0; i < S.size(); ++i) {
        const char16_t C = S[i].unicode();
        // The common case, tested first: everything from the space up to the surrogate range.
        if (C >= 0x20 && C < 0xD800)
            continue;
        // The upper range ends at 0xFFFD because XML 1.0 excludes U+FFFE and U+FFFF.
        if (C == 0x9 || C == 0xA || C == 0xD || (C >= 0xE000 && C <= 0xFFFD))
            continue;
        // A character above U+FFFF is a pair of units: U+1F600 is 0xD83D 0xDE00, and both are
        // consumed here. A surrogate without its partner falls through to the refusal.
        if (QChar::isHighSurrogate(C) && i + 1 < S.size() && QChar::isLowSurrogate(S[i + 1].unicode())) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

// Encodes the UTF-8 bytes of the text, which Decode of the reader reverses. A single 0x01 becomes
// "AQ==", and "é" (bytes C3 A9) becomes "w6k=".
QString ToBase64(const QString &S)
{
    return QString::fromLatin1(S.toUtf8().toBase64());
}

// Writes one project as XML to a device that must already be open. The methods follow the nesting
// of the objects, and those that return false do so because a secret could not be sealed, with the
// reason in Error. What was written up to then is an unfinished document and must be thrown away.
class TWriter {
public:
    TWriter(QIODevice *Device, const KXPSecretBox &Secrets) : W(Device), FSecrets(Secrets)
    {
        // The indentation adds white space between elements only for people who read the file; the
        // reader moves from start tag to start tag and passes over it.
        W.setAutoFormatting(true);
        W.setAutoFormattingIndent(1);
    }

    // Writes the root with the format version, then <project> with its settings and its parts.
    // With DefaultsOnly the file holds just the project's own settings, without secrets, name and
    // id, and the named settings.
    bool Write(const KXPProject &P, bool DefaultsOnly)
    {
        W.writeStartDocument();
        W.writeStartElement(RootTag);
        W.writeAttribute(VersionAttr, QString::number(KXPProjectFile::FormatVersion));
        W.writeStartElement(ProjectTag);
        // Must come directly after the start tag, because the settings are attributes and none can
        // be added once a child element has begun.
        if (!Settings(P, DefaultsOnly))
            return false;
        for (const QString &N : P.NamedSettingNames())
            NamedSetting(N, P.NamedSetting(N));
        if (!DefaultsOnly) {
            for (const auto &D : *P.Databases())
                if (!Database(*D))
                    return false;
            for (const auto &S : *P.Scripts())
                Script(*S);
            // Relationships are numbered from 1, as are dashboard items, trendlines and field
            // pairs further down.
            for (int i = 1; i <= P.RelationshipCount(); ++i)
                Relationship(*P.GetRelationshipByIndex(i));
            for (const KXPMenuItem &M : P.Menus()->Items())
                MenuItem(M);
            for (const auto &E : *P.Extensions())
                Extension(*E);
            for (const KXPExtensionValue &V : P.ExtensionValues()->Values())
                ExtensionValue(V);
            for (const KXPPhrase &Ph : P.Language()->Phrases())
                Phrase(Ph);
        }
        W.writeEndElement();
        W.writeEndElement();
        W.writeEndDocument();
        // The stream writer remembers a failed write to its device, so one test at the end covers
        // all the calls above.
        if (W.hasError())
            Error = QStringLiteral("the file could not be written completely.");
        return !W.hasError();
    }

    QString Error;

private:
    // The reader's ReadName looks for name64 first and then for name, so exactly one of the two is
    // written.
    void Name(const QString &N)
    {
        if (IsXmlSafe(N))
            W.writeAttribute(NameAttr, N);
        else
            W.writeAttribute(Name64Attr, ToBase64(N));
    }

    // The stored settings as attributes of the open element, then the values XML
    // cannot hold as <value> children.
    bool Settings(const KXPSettingsObject &O, bool DefaultsOnly = false)
    {
        const KXPSchema &S = O.SettingSchema();
        const KXPValueStore &V = O.StoredValues();
        QList<std::pair<QString, QString>> Unsafe;
        // Goes through the stored values only. A setting without a stored value does not appear in
        // the file, and the reader then leaves the new object's own default in place.
        for (int i = 0; i < V.Count(); ++i) {
            const KXPSettingDef &D = S.Def(V.IdAt(i));
            // A file of defaults serves no particular project, so it leaves out the identity of
            // this one and its sealed texts.
            if (DefaultsOnly && (D.Type == KXPType::Secret || V.IdAt(i) == KXPProject::sProjName || V.IdAt(i) == KXPProject::sProjID))
                continue;
            QString Text = KXPValue::ToText(D.Type, V.ValueAt(i));
            // The text is sealed in place, so from here on Text holds the sealed form and the
            // plain one is not written. A failure ends the whole save.
            if (D.Type == KXPType::Secret && !FSecrets.Seal(Text, Text, Error))
                return false;
            // Values that do not fit are collected first, since a <value> child written now would
            // close the start tag to the attributes still to come.
            if (IsXmlSafe(Text))
                W.writeAttribute(D.Name, Text);
            else
                Unsafe.append({D.Name, Text});
        }
        // Sealed values that could not be opened go back as they came.
        if (!DefaultsOnly)
            for (auto It = O.KeptSealedValues().cbegin(); It != O.KeptSealedValues().cend(); ++It)
                if (O.IsDefault(It.key()) && IsXmlSafe(It.value()))
                    W.writeAttribute(S.Def(It.key()).Name, It.value());
        // The reader's UnsafeValue takes these children back by setting name. A sealed secret that
        // needs this form is stored sealed here too, since Text was replaced before it was
        // collected.
        for (const auto &[N, T] : Unsafe) {
            W.writeEmptyElement(ValueTag);
            W.writeAttribute(NameAttr, N);
            W.writeAttribute(EncodingAttr, Base64);
            W.writeAttribute(ValueAttr, ToBase64(T));
        }
        return true;
    }

    void NamedSetting(const QString &N, const QVariant &V)
    {
        // The type is taken from the variant, because a named setting has no schema entry that
        // would tell the reader how to parse it. A variant of another type than these four is
        // written as text.
        const KXPType T = V.typeId() == QMetaType::Bool ? KXPType::Bool
            : V.typeId() == QMetaType::Int              ? KXPType::Int
            : V.typeId() == QMetaType::LongLong         ? KXPType::Int64
            : V.typeId() == QMetaType::Double           ? KXPType::Double
                                                        : KXPType::Text;
        const QString Text = KXPValue::ToText(T, V);
        W.writeEmptyElement(SettingTag);
        Name(N);
        W.writeAttribute(TypeAttr, KXPValue::TypeName(T));
        // Only the value depends on the encoding attribute here. The name has its own name64 form,
        // so each of the two can be encoded without the other.
        if (IsXmlSafe(Text))
            W.writeAttribute(ValueAttr, Text);
        else {
            W.writeAttribute(EncodingAttr, Base64);
            W.writeAttribute(ValueAttr, ToBase64(Text));
        }
    }

    // <extension name file xmlfile enabled/>; texts in Base64 when XML cannot hold one.
    void Extension(const KXPExtension &E)
    {
        const QString Texts[] = {E.Name(), E.File(), E.XmlFile()};
        const char *Attrs[] = {"name", "file", "xmlfile"};
        // One encoding attribute speaks for all three texts, so a single one that XML cannot hold
        // puts all of them in Base64. A name "Map" beside such a file text is then stored as
        // "TWFw".
        bool Safe = true;
        for (const QString &T : Texts)
            Safe = Safe && IsXmlSafe(T);
        W.writeEmptyElement(ExtensionTag);
        if (!Safe)
            W.writeAttribute(EncodingAttr, Base64);
        for (int I = 0; I < 3; ++I)
            W.writeAttribute(QLatin1String(Attrs[I]), Safe ? Texts[I] : ToBase64(Texts[I]));
        // Stays outside the encoding: the reader compares it with "1" as it stands.
        W.writeAttribute(QLatin1String("enabled"), E.Enabled() ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // <extvalue ext table field name type value/>; texts in Base64 when XML cannot hold one.
    void ExtensionValue(const KXPExtensionValue &V)
    {
        const QVariant &Value = V.Value;
        // The same mapping as in NamedSetting; the type has to be stored because the reader parses
        // the value text by it.
        const KXPType T = Value.typeId() == QMetaType::Bool ? KXPType::Bool
            : Value.typeId() == QMetaType::Int              ? KXPType::Int
            : Value.typeId() == QMetaType::LongLong         ? KXPType::Int64
            : Value.typeId() == QMetaType::Double           ? KXPType::Double
                                                            : KXPType::Text;
        const QString Texts[] = {V.Extension, V.Table, V.Field, V.Name, KXPValue::ToText(T, Value)};
        const char *Attrs[] = {"ext", "table", "field", "name", "value"};
        bool Safe = true;
        for (const QString &S : Texts)
            Safe = Safe && IsXmlSafe(S);
        W.writeEmptyElement(ExtensionValueTag);
        if (!Safe)
            W.writeAttribute(EncodingAttr, Base64);
        W.writeAttribute(TypeAttr, KXPValue::TypeName(T));
        // Empty texts are left out and read back as empty. Index 4, the value, is written even
        // when empty, so the element shows that a value was set.
        for (int I = 0; I < 5; ++I)
            if (!Texts[I].isEmpty() || I == 4)
                W.writeAttribute(QLatin1String(Attrs[I]), Safe ? Texts[I] : ToBase64(Texts[I]));
    }

    // <phrase kind lang object item property text/>; texts in Base64 when XML cannot hold one.
    void Phrase(const KXPPhrase &P)
    {
        // The order of the texts and of the attribute names must stay the same, since they are
        // paired by index.
        const QString Texts[] = {P.LangId, P.Object, P.Item, P.Property, P.Text};
        const char *Attrs[] = {"lang", "object", "item", "property", "text"};
        bool Safe = true;
        for (const QString &S : Texts)
            Safe = Safe && IsXmlSafe(S);
        W.writeEmptyElement(PhraseTag);
        if (!Safe)
            W.writeAttribute(EncodingAttr, Base64);
        W.writeAttribute(QLatin1String("kind"), KXPPhraseKindText(P.Kind));
        // A missing attribute reads as empty, so nothing is lost. The reader insists on lang and
        // property, though, and refuses a phrase without them.
        for (int I = 0; I < 5; ++I)
            if (!Texts[I].isEmpty())
                W.writeAttribute(QLatin1String(Attrs[I]), Safe ? Texts[I] : ToBase64(Texts[I]));
    }

    // <script type codetype name language id table field>code</script>; keys and
    // code in Base64 (encoding="base64") when XML cannot hold one of them. A reader
    // turns the line breaks CR LF and CR of element text into LF, so code with a CR
    // goes in Base64 too.
    void Script(const KXPScript &S)
    {
        // A copy, because ScriptKeyPart needs a key it may hand out pointers into and S is const.
        KXPScriptKey K = S.Key();
        bool Safe = IsXmlSafe(S.Code()) && !S.Code().contains(QLatin1Char('\r'));
        for (int I = 0; I < 7; ++I)
            Safe = Safe && IsXmlSafe(*ScriptKeyPart(K, I));
        W.writeStartElement(ScriptTag);
        if (!Safe)
            W.writeAttribute(EncodingAttr, Base64);
        for (int I = 0; I < 7; ++I) {
            const QString &V = *ScriptKeyPart(K, I);
            // Empty parts are left out. The name is the one part the reader requires.
            if (!V.isEmpty())
                W.writeAttribute(ScriptAttrs[I], Safe ? V : ToBase64(V));
        }
        W.writeCharacters(Safe ? S.Code() : ToBase64(S.Code()));
        W.writeEndElement();
    }

    // Writes one database with its tables, and each table with its fields, charts and dashboard
    // items in that order. Database settings come first because they are attributes of <database>.
    bool Database(const KXPDatabase &D)
    {
        W.writeStartElement(DatabaseTag);
        if (!Settings(D))
            return false;
        for (const auto &T : *D.Tables()) {
            W.writeStartElement(TableTag);
            // Name and kind are written before the settings; the reader needs both to create the
            // table object that the settings are then assigned to.
            Name(T->Name());
            W.writeAttribute(KindAttr, T->TblType());
            if (!Settings(*T))
                return false;
            for (const auto &F : *T->LoadedFields())
                if (!Named(FieldTag, *F))
                    return false;
            for (const auto &C : *T->Charts())
                if (!Chart(*C))
                    return false;
            for (int i = 1; i <= T->DashboardItemCount(); ++i) {
                // Dashboard items have no settings of their own, so everything they hold is
                // written here attribute by attribute. Their order in the file is their order in
                // the table.
                const KXPDashboardItem &I = *T->GetDashboardItem(i);
                W.writeEmptyElement(DashboardItemTag);
                Text(QStringLiteral("name"), I.Name);
                Text(QStringLiteral("type"), I.ItemType);
                Text(QStringLiteral("table"), I.TableName);
                Text(QStringLiteral("chart"), I.ChartName);
                // Written even when zero, because the reader refuses an item whose width or height
                // is missing.
                W.writeAttribute(QStringLiteral("width"), QString::number(I.Width));
                W.writeAttribute(QStringLiteral("height"), QString::number(I.Height));
            }
            W.writeEndElement();
        }
        W.writeEndElement();
        return true;
    }

    // A name attribute, or its Base64 form (attribute name + "64") when XML cannot hold it.
    void NameAttribute(QLatin1String Attr, const QString &N)
    {
        // Decided for each attribute on its own: a relationship can have a plain master and a
        // detail64.
        if (IsXmlSafe(N))
            W.writeAttribute(Attr, N);
        else
            W.writeAttribute(QString(Attr) + QStringLiteral("64"), ToBase64(N));
    }

    void Relationship(const KXPRelationship &R)
    {
        W.writeStartElement(RelationshipTag);
        NameAttribute(MasterAttr, R.MasterTable());
        NameAttribute(DetailAttr, R.DetailTable());
        W.writeAttribute(IntegrityAttr, KXPValue::ToText(KXPType::Bool, R.Integrity()));
        W.writeAttribute(CascadeUpdateAttr, KXPValue::ToText(KXPType::Bool, R.CascadeUpdate()));
        W.writeAttribute(CascadeDeleteAttr, KXPValue::ToText(KXPType::Bool, R.CascadeDelete()));
        W.writeAttribute(SequenceAttr, QString::number(R.Sequence()));
        // A relationship that does not come from the database has no source attribute, and the
        // reader takes a missing one as exactly that.
        if (R.FromDatabase())
            W.writeAttribute(SourceAttr, DatabaseSource);
        // Pairs are children because a relationship may join its tables on several fields. Each
        // pair needs both names; the reader refuses one with an empty side.
        for (int i = 1; i <= R.FieldPairCount(); ++i) {
            W.writeEmptyElement(PairTag);
            NameAttribute(MasterAttr, R.MasterField(i));
            NameAttribute(DetailAttr, R.DetailField(i));
        }
        W.writeEndElement();
    }

    // A text attribute; one that XML cannot hold goes Base64 under Name + "64".
    void Text(const QString &Name, const QString &Value)
    {
        // TextAttribute and the menu item reader turn a missing attribute into an empty text, so
        // an empty value needs no attribute.
        if (Value.isEmpty())
            return;
        if (IsXmlSafe(Value))
            W.writeAttribute(Name, Value);
        else
            W.writeAttribute(Name + QStringLiteral("64"), ToBase64(Value));
    }

    // Menu items are written as a flat list; parent carries the id of the item above, so the tree
    // does not show in the nesting of the XML.
    void MenuItem(const KXPMenuItem &M)
    {
        // These words are what the flag reader of ReadMenuItem accepts.
        auto boolText = [](bool B) { return B ? QStringLiteral("True") : QStringLiteral("False"); };
        W.writeEmptyElement(MenuItemTag);
        W.writeAttribute(QStringLiteral("id"), QString::number(M.Id));
        W.writeAttribute(QStringLiteral("parent"), QString::number(M.ParentId));
        Text(QStringLiteral("text"), M.Text);
        W.writeAttribute(QStringLiteral("group"), boolText(M.Group));
        Text(QStringLiteral("source"), M.Source);
        Text(QStringLiteral("exturl"), M.ExtUrl);
        W.writeAttribute(QStringLiteral("anonymous"), QString::number(M.Anonymous));
        Text(QStringLiteral("security"), M.Security);
        Text(QStringLiteral("url"), M.Url);
        Text(QStringLiteral("type"), M.Type);
        W.writeAttribute(QStringLiteral("customurl"), boolText(M.CustomUrl));
        W.writeAttribute(QStringLiteral("level"), QString::number(M.Level));
        W.writeAttribute(QStringLiteral("show"), boolText(M.Show));
        W.writeAttribute(QStringLiteral("order"), QString::number(M.DisplayOrder));
        Text(QStringLiteral("iconclass"), M.IconClass);
        W.writeAttribute(QStringLiteral("navbar"), boolText(M.Navbar));
    }

    // A chart with its trendlines and extension properties.
    bool Chart(const KXPChart &C)
    {
        W.writeStartElement(ChartTag);
        Name(C.Name());
        if (!Settings(C))
            return false;
        // Trendlines carry no name. They are known by position, so the order written here is the
        // one they get when read.
        for (int i = 1; i <= C.TrendlineCount(); ++i) {
            W.writeStartElement(TrendlineTag);
            if (!Settings(*C.Trendlines(i)))
                return false;
            W.writeEndElement();
        }
        // Extension properties belong to the chart, and an empty value is simply left out. The
        // reader requires extension and name.
        for (const KXPChart::TExtensionProperty &P : C.ExtensionProperties()) {
            W.writeEmptyElement(ExtPropTag);
            Text(QStringLiteral("extension"), P.Extension);
            Text(QStringLiteral("name"), P.Name);
            Text(QStringLiteral("value"), P.Value);
        }
        W.writeEndElement();
        return true;
    }

    // Writes an object that consists of a name and settings only, such as a field. The end tag is
    // written even after a failure, which does no harm because the caller then gives up the
    // document.
    bool Named(QLatin1String Tag, const KXPNamedObject &O)
    {
        W.writeStartElement(Tag);
        Name(O.Name());
        const bool Ok = Settings(O);
        W.writeEndElement();
        return Ok;
    }

    QXmlStreamWriter W;
    // Held by reference: the box must live as long as the writer.
    const KXPSecretBox &FSecrets;
};

// Where in the project an element belongs, for error texts; built only on failure.
struct TPlace {
    QLatin1String What;
    QString Name;
    // Points to the place of the enclosing element, normally a local variable of the calling
    // method. A place must therefore not be kept beyond the call it was made for.
    const TPlace *Owner = nullptr;
    QString Text() const
    {
        // Builds the text from the inside out along the owners, for example: trendline "2" of
        // chart "Sales" of table "Orders". A place with a null name shows only its kind.
        QString T = Name.isNull() ? QString(What) : QStringLiteral("%1 \"%2\"").arg(What, Name);
        return Owner ? QStringLiteral("%1 of %2").arg(T, Owner->Text()) : T;
    }
};

// The encoding named by a UTF-16 byte order mark or the XML declaration, as written
// there; empty when neither names one (the file is UTF-8 then).
QByteArray DeclaredEncoding(const QByteArray &Data)
{
    // A byte order mark settles the matter before any declaration is looked at, since in UTF-16
    // the declaration could not be found as plain bytes anyway.
    if (Data.startsWith("\xFF\xFE") || Data.startsWith("\xFE\xFF"))
        return QByteArrayLiteral("UTF-16");
    // Limits the search to the XML declaration, so that the word encoding= further down in the
    // file is not mistaken for it. Without "?>" the index is -1, Head is empty and the result is
    // empty.
    const QByteArray Head = Data.left(Data.indexOf("?>") + 1);
    const qsizetype At = Head.indexOf("encoding=");
    // The 9 is the length of "encoding=", so At + 9 is the opening quote.
    if (!Head.startsWith("<?xml") || At < 0 || At + 9 >= Head.size())
        return QByteArray();
    const QByteArray Rest = Head.mid(At + 10);
    // The name ends at the same quote character that opened it, single or double. For
    // encoding='latin1' the result is latin1.
    return Rest.left(Rest.indexOf(Head.at(At + 9))).trimmed();
}

bool IsUtf8Name(const QByteArray &Name)
{
    // Encoding names do not depend on letter case. The empty name counts as UTF-8 because that is
    // what XML assumes when nothing is declared.
    const QByteArray N = Name.toLower();
    return N.isEmpty() || N == "utf-8" || N == "utf8";
}

bool IsAsciiName(const QByteArray &Name)
{
    // The names under which ASCII is registered. They are handled apart because the test for ASCII
    // is just whether a byte is below 0x80.
    static const QList<QByteArray> Names{"us-ascii", "ascii", "ansi_x3.4-1968", "ansi_x3.4-1986", "iso646-us", "iso-ir-6",
                                         "us", "cp367", "ibm367", "csascii", "iso_646.irv:1991"};
    return Names.contains(Name.toLower());
}

// The first byte of Data that the encoding Name cannot hold and the text before
// it, or -1. An encoding this program does not know is left to the XML reader,
// which refuses it by name.
qsizetype InvalidByteAt(const QByteArray &Data, const QByteArray &Name, QString &Before)
{
    qsizetype At = -1;
    if (IsUtf8Name(Name)) {
        At = KXPProjectFile::InvalidUtf8At(Data);
        // The bytes before the fault are valid, so they decode without loss, and the caller can
        // count lines and characters in them.
        if (At >= 0)
            Before = QString::fromUtf8(Data.left(At));
        return At;
    }
    if (IsAsciiName(Name)) {
        for (qsizetype i = 0; i < Data.size() && At < 0; ++i)
            if (quint8(Data.at(i)) >= 0x80)
                At = i;
        // All bytes before At are below 0x80, where Latin-1 and ASCII agree.
        if (At >= 0)
            Before = QString::fromLatin1(Data.left(At));
        return At;
    }
    // A first pass over all the data at once, so a valid file does not pay for the slow search
    // below. Stateless makes the decoder treat the data as complete instead of waiting for more.
    QStringDecoder Whole(Name.constData(), QStringConverter::Flag::Stateless);
    if (!Whole.isValid())
        return -1;
    (void)QString(Whole.decode(Data));
    if (!Whole.hasError())
        return -1;
    // Fed byte by byte, the decoder tells where the text stops making sense.
    QStringDecoder Step(Name.constData());
    // This decoder keeps its state between calls, so the first half of a two-byte character is not
    // an error by itself. The index returned is that of the byte at which the error showed.
    for (qsizetype i = 0; i < Data.size(); ++i) {
        Before += Step.decode(QByteArrayView(Data.constData() + i, 1));
        if (Step.hasError()) {
            Before.chop(1);   // the replacement character
            return i;
        }
    }
    return -1;
}

// Counts what a project file describes, in one pass that builds nothing, so that a
// file describing more than a project holds (KXPLimits.h) is refused before its
// objects cost memory: the fault with its place, or empty. A file that is not
// well-formed is left to the reading, which names the fault.
QString BoundFault(QXmlStreamReader &R)
{
    // The kinds that cost memory, by where they are: <project> is below the root,
    // <database> below it, then <table>, then <field> and <chart>, then <trendline>.
    enum class TKind { Other, Root, Project, Database, Table, Chart };
    // Holds the kind of each element that is open at the moment; its last entry is the parent of
    // the next start tag.
    std::vector<TKind> Open;
    qint64 Elements = 0, Databases = 0, Objects = 0, Fields = 0, TableFields = 0, Charts = 0, Trendlines = 0, MenuItems = 0;
    QString Fault;
    // Counts first and compares afterwards, so Max itself is still allowed: with a limit of 5 the
    // sixth element sets Fault. The position is that of the counting reader at that moment.
    const auto Within = [&](qint64 &Count, qint64 Max, const QString &What, const QString &Where) {
        if (++Count <= Max)
            return true;
        Fault = QStringLiteral("line %1, column %2: the file holds more than %3 %4; %5 holds no more.")
                    .arg(R.lineNumber()).arg(R.columnNumber()).arg(Max).arg(What, Where);
        return false;
    };
    const QString AProject = QStringLiteral("a project"), AnObject = QStringLiteral("a table"),
                  AChart = QStringLiteral("a chart");
    while (!R.atEnd()) {
        const QXmlStreamReader::TokenType T = R.readNext();
        if (T == QXmlStreamReader::EndElement) {
            // The stream reports an end tag only for an element it has opened, so the stack is not
            // empty here.
            Open.pop_back();
            continue;
        }
        if (T != QXmlStreamReader::StartElement)
            continue;
        // Counts every element, known or not, including the root. This bounds files that are
        // filled with elements the reading would only skip.
        if (!Within(Elements, KXPLimits::MaxElements, QStringLiteral("elements"), AProject))
            return Fault;
        const TKind Parent = Open.empty() ? TKind::Other : Open.back();
        const QStringView Name = R.name();
        // Elements that are unknown or in the wrong place stay Other. What lies below them matches
        // none of the cases and counts as an element only, just as the reading skips it.
        TKind Kind = TKind::Other;
        if (Open.empty())
            Kind = TKind::Root;
        else if (Parent == TKind::Root && Name == ProjectTag)
            Kind = TKind::Project;
        else if (Parent == TKind::Project && Name == DatabaseTag) {
            if (!Within(Databases, KXPLimits::MaxDatabases, QStringLiteral("databases"), AProject))
                return Fault;
            Kind = TKind::Database;
        } else if (Parent == TKind::Project && Name == MenuItemTag) {
            if (!Within(MenuItems, KXPLimits::MaxMenuItems, QStringLiteral("menu items"), AProject))
                return Fault;
        } else if (Parent == TKind::Database && Name == TableTag) {
            if (!Within(Objects, KXPLimits::MaxObjects, QStringLiteral("tables, views and reports"), AProject))
                return Fault;
            // The count of fields per table starts again here, while Fields goes on over the whole
            // file.
            TableFields = 0;
            Kind = TKind::Table;
        } else if (Parent == TKind::Table && Name == FieldTag) {
            // Two limits apply to a field. Many tables that each stay within the first can still
            // exceed the second together.
            if (!Within(TableFields, KXPLimits::MaxFieldsPerObject, QStringLiteral("fields"), AnObject)
                || !Within(Fields, KXPLimits::MaxFields, QStringLiteral("fields"), AProject))
                return Fault;
        } else if (Parent == TKind::Table && Name == ChartTag) {
            if (!Within(Charts, KXPLimits::MaxCharts, QStringLiteral("charts"), AProject))
                return Fault;
            // The limit on trendlines holds for each chart, so the count starts again with every
            // chart.
            Trendlines = 0;
            Kind = TKind::Chart;
        } else if (Parent == TKind::Chart && Name == TrendlineTag) {
            if (!Within(Trendlines, KXPLimits::MaxTrendlinesPerChart, QStringLiteral("trendlines"), AChart))
                return Fault;
        }
        // Pushed for every start tag, also for Other, so that each end tag has an entry to remove.
        Open.push_back(Kind);
    }
    // Also reached when the stream stopped on a syntax error; the reading runs into the same error
    // and reports it with its place.
    return QString();
}

// Builds a project from the bytes of one file. Read is to be called once; after it returns null,
// ErrorText tells why, and after success Unopened names the secrets that stayed sealed.
class TReader {
public:
    // The parser reads the bytes through a device: it decodes them piece by piece
    // (whatever encoding the file declares) instead of holding the whole text.
    TReader(const QByteArray &Data, const KXPSecretBox &Secrets) : FData(Data), FSecrets(Secrets) {}

    // Checks the attribute bounds, then the element bounds, then builds the objects, each step
    // over the same bytes from the start. The project is handed over only if the whole file was
    // read without an error; otherwise it is destroyed with everything in it.
    std::unique_ptr<KXPProject> Read()
    {
        // Attributes first: the parser below compares each attribute of an element
        // with every other one.
        if (const auto A = XmlAttributeBound::Check(FData, KXPLimits::MaxAttributesPerElement, KXPLimits::MaxAttributes);
            A.Found) {
            FBoundFault = A.InOneElement
                ? QStringLiteral("line %1, column %2: an element holds more than %3 attributes; an element of a project holds no more.")
                      .arg(A.Line).arg(A.Column).arg(KXPLimits::MaxAttributesPerElement)
                : QStringLiteral("line %1, column %2: the file holds more than %3 attributes; a project holds no more.")
                      .arg(A.Line).arg(A.Column).arg(KXPLimits::MaxAttributes);
            return nullptr;
        }
        {
            // The counting has its own reader and buffer in a block of their own, so both are gone
            // before the objects are built, and R starts with no state left from the count.
            QXmlStreamReader Count;
            QBuffer Device;
            Feed(Count, Device);
            if (const QString Fault = BoundFault(Count); !Fault.isEmpty()) {
                FBoundFault = Fault;
                return nullptr;
            }
        }
        Feed(R, FDevice);
        auto P = std::make_unique<KXPProject>();
        FProject = P.get();
        // The three branches make sure that a document without an element, one of another kind and
        // one of a newer format end in an error before any content is looked at.
        if (!R.readNextStartElement()) {
            if (!R.hasError())
                R.raiseError(QStringLiteral("The file holds no XML element."));
        } else if (R.name() != RootTag)
            R.raiseError(QStringLiteral("The root element is <%1>, not <%2>: this is not a project file.").arg(R.name(), RootTag));
        else if (Version())
            ReadRoot();
        while (!R.atEnd() && !R.hasError())
            R.readNext(); // the rest must be well-formed too
        // The one test for all faults raised below. The methods that return void rely on it, since
        // they have no other way to tell that they gave up.
        if (R.hasError())
            return nullptr;
        // Filling the objects uses the same setters as editing does, so the state they may leave
        // is reset: a project just loaded has no error and no unsaved change.
        FProject->LastError.clear();
        FProject->SetModified(false);
        return P;
    }

    QString ErrorText() const
    {
        // A fault found before the building is complete with its position already; R has not been
        // fed in that case and would report nothing useful.
        if (!FBoundFault.isEmpty())
            return FBoundFault;
        return QStringLiteral("line %1, column %2: %3").arg(R.lineNumber()).arg(R.columnNumber()).arg(R.errorString());
    }

private:
    // The data must be set before the buffer is opened, because QBuffer ignores setData while it
    // is open. The reader does not take over the device, so the buffer has to live as long as the
    // reading goes on.
    void Feed(QXmlStreamReader &Reader, QBuffer &Device) const
    {
        Device.setData(FData);
        Device.open(QIODevice::ReadOnly);
        Reader.setDevice(&Device);
    }

    // Turns a fault into an error of the stream. From then on readNextStartElement returns false,
    // so all loops up the call chain end by themselves. It returns false so that callers can write
    // return Fail(...).
    bool Fail(const QString &Error)
    {
        // The first error stays, because it is the cause; later ones may only follow from it.
        if (!R.hasError())
            R.raiseError(Error);
        return false;
    }

    // Accepts 1 up to FormatVersion. A missing attribute is an empty text, which is not a number,
    // so it is refused as well.
    bool Version()
    {
        const QStringView V = R.attributes().value(VersionAttr);
        bool Ok = false;
        const int N = V.toInt(&Ok);
        if (!Ok || N < 1)
            return Fail(QStringLiteral("The format version \"%1\" of <%2> is not a number from 1 up.").arg(V, RootTag));
        if (N > KXPProjectFile::FormatVersion)
            return Fail(QStringLiteral("The file has format version %1; this program reads version %2 and older.")
                            .arg(N).arg(KXPProjectFile::FormatVersion));
        return true;
    }

    void ReadRoot()
    {
        bool Seen = false;
        // readNextStartElement returns false at the end tag of the current element. Every branch
        // must therefore consume its element completely, up to its own end tag; otherwise the loop
        // would take that end tag for the root's and stop early.
        while (R.readNextStartElement()) {
            if (R.name() == ProjectTag && !Seen) {
                Seen = true;
                ReadProject();
            } else if (R.name() == ProjectTag)
                Fail(QStringLiteral("The file holds a second <project> element."));
            else
                R.skipCurrentElement();
        }
        if (!Seen)
            Fail(QStringLiteral("The file holds no <project> element."));
    }

    void ReadProject()
    {
        const TPlace Place{QLatin1String("the project"), {}, nullptr};
        // The attributes belong to the current start tag, so they are read before the loop moves
        // the stream on. The same order holds for each object below.
        if (!Attributes(*FProject, Place))
            return;
        // The children may come in any order. Each method called here has to end on the end tag of
        // its element or raise an error.
        while (R.readNextStartElement()) {
            if (R.name() == SettingTag)
                NamedSetting();
            else if (R.name() == DatabaseTag)
                ReadDatabase();
            else if (R.name() == ScriptTag)
                ReadScript();
            else if (R.name() == RelationshipTag)
                ReadRelationship();
            else if (R.name() == MenuItemTag)
                ReadMenuItem();
            else if (R.name() == ExtensionTag)
                ReadExtension();
            else if (R.name() == ExtensionValueTag)
                ReadExtensionValue();
            else if (R.name() == PhraseTag)
                ReadPhrase();
            else if (R.name() == ValueTag)
                UnsafeValue(*FProject, Place);
            else
                R.skipCurrentElement();
        }
    }

    // The texts of Attrs, decoded when the element says so; false after a failure.
    bool ReadTexts(const char *const *Attrs, int Count, QString *Out, const TPlace &Place)
    {
        const QXmlStreamAttributes A = R.attributes();
        // Any other encoding value, or none, means that the texts are taken as they stand.
        const bool Encoded = A.value(EncodingAttr) == Base64;
        for (int I = 0; I < Count; ++I) {
            // A missing attribute gives an empty text in both cases, so the callers test for the
            // texts they cannot do without.
            if (!Encoded)
                Out[I] = A.value(QLatin1String(Attrs[I])).toString();
            else if (!Decode(A.value(QLatin1String(Attrs[I])), Out[I], Place))
                return false;
        }
        return true;
    }

    void ReadExtension()
    {
        const TPlace Place{QLatin1String("extension"), {}, nullptr};
        static const char *const Attrs[] = {"name", "file", "xmlfile"};
        QString T[3];
        if (!ReadTexts(Attrs, 3, T, Place))
            return;
        if (T[0].isEmpty()) {
            Fail(QStringLiteral("An <extension> element has no name."));
            return;
        }
        // Only the exact value "1" enables the extension; a missing attribute leaves it disabled.
        FProject->Extensions()->Add(T[0], T[1], T[2])->setEnabled(R.attributes().value(QLatin1String("enabled")) == QLatin1String("1"));
        // An extension has no children, but the stream must still move to its end tag, as the loop
        // in ReadProject expects.
        R.skipCurrentElement();
    }

    void ReadPhrase()
    {
        const TPlace Place{QLatin1String("phrase"), {}, nullptr};
        static const char *const Attrs[] = {"lang", "object", "item", "property", "text"};
        QString T[5];
        if (!ReadTexts(Attrs, 5, T, Place))
            return;
        KXPPhrase P;
        // Requires a known kind, a language and a property. Object, item and text may be empty,
        // since the writer leaves out empty texts.
        if (!KXPPhraseKindFromText(R.attributes().value(QLatin1String("kind")), P.Kind) || T[0].isEmpty()
            || T[3].isEmpty()) {
            Fail(QStringLiteral("A <phrase> element is not valid."));
            return;
        }
        P.LangId = T[0];
        P.Object = T[1];
        P.Item = T[2];
        P.Property = T[3];
        P.Text = T[4];
        FProject->Language()->Set(P);
        R.skipCurrentElement();
    }

    void ReadExtensionValue()
    {
        const TPlace Place{QLatin1String("extvalue"), {}, nullptr};
        static const char *const Attrs[] = {"ext", "table", "field", "name", "value"};
        QString T[5];
        if (!ReadTexts(Attrs, 5, T, Place))
            return;
        KXPType Type;
        // A secret is not accepted here: the writer never uses that type for an extension value,
        // and nothing in this method would open a sealed text.
        if (!KXPValue::TypeFromName(R.attributes().value(TypeAttr), Type) || Type == KXPType::Secret) {
            Fail(QStringLiteral("The type \"%1\" of an extension value is unknown.").arg(R.attributes().value(TypeAttr)));
            return;
        }
        QVariant V;
        // The value is parsed by the declared type, so a number that does not parse refuses the
        // file instead of turning into a text. Table and field may be empty.
        if (T[0].isEmpty() || T[3].isEmpty() || !KXPValue::FromText(Type, T[4], V)) {
            Fail(QStringLiteral("An <extvalue> element of \"%1\" is not valid.").arg(T[0]));
            return;
        }
        FProject->ExtensionValues()->Set(T[0], T[1], T[2], T[3], V);
        R.skipCurrentElement();
    }

    void ReadScript()
    {
        const TPlace Place{QLatin1String("script"), {}, nullptr};
        // Taken as a copy, because reading the element text below moves the stream on and the
        // attributes of the start tag would be gone.
        const QXmlStreamAttributes A = R.attributes();
        const bool Encoded = A.value(EncodingAttr) == Base64;
        KXPScriptKey K;
        for (int I = 0; I < 7; ++I) {
            QString *Part = ScriptKeyPart(K, I);
            if (!Encoded)
                *Part = A.value(ScriptAttrs[I]).toString();
            else if (!Decode(A.value(ScriptAttrs[I]), *Part, Place))
                return;
        }
        // Ends on the end tag of <script>, so no skipCurrentElement is needed afterwards.
        QString Code = R.readElementText(QXmlStreamReader::SkipChildElements);
        // Decode reads from and writes to the same string here. That works because it copies the
        // Base64 text into bytes before it assigns the result.
        if (R.hasError() || (Encoded && !Decode(Code, Code, Place)))
            return;
        if (K.Name.isEmpty()) {
            Fail(QStringLiteral("A <script> element has no name."));
            return;
        }
        FProject->Scripts()->Add(K, Code); // a repeated key keeps the first
    }

    void ReadDatabase()
    {
        // A database has no name at this point, so error texts number it by its place in the file:
        // the first is database "1".
        const TPlace Place{QLatin1String("database"), QString::number(FProject->Databases()->Count() + 1), nullptr};
        auto D = std::make_unique<KXPDatabase>(FProject);
        // The id is one of the settings, so the test for a repeated id below can only come after
        // this.
        if (!Attributes(*D, Place))
            return;
        // Linked tables find their database by its id: two of one id would swap them.
        if (!D->Id().isEmpty() && FProject->Databases()->ItemById(D->Id())) {
            Fail(QStringLiteral("The file holds two databases of the id \"%1\".").arg(D->Id()));
            return;
        }
        while (R.readNextStartElement()) {
            if (R.name() == TableTag)
                ReadTable(*D);
            else if (R.name() == ValueTag)
                UnsafeValue(*D, Place);
            else
                R.skipCurrentElement();
        }
        // The database joins the project after its tables have been read, and the project owns it
        // from then on. Until then D owns it and frees it on an early return.
        FProject->Databases()->Add(std::move(D));
    }

    void ReadTable(KXPDatabase &D)
    {
        TPlace Place{QLatin1String("table"), {}, nullptr};
        // Must come first, so that the error texts that follow can name the table.
        if (!ReadName(Place))
            return;
        KXPTableKind Kind;
        if (!KXPTableKindFromText(R.attributes().value(KindAttr), Kind)) {
            Fail(QStringLiteral("The kind \"%1\" of %2 is not one of TABLE, VIEW, CUSTOMVIEW, REPORT, LINKTABLE.")
                     .arg(R.attributes().value(KindAttr), Place.Text()));
            return;
        }
        // The table is created inside the database before its content is read. A null result means
        // it was refused, and the reason is in LastError of the project.
        KXPTable *T = D.Tables()->Add(Place.Name, Kind, true);
        if (!T) {
            Fail(QStringLiteral("%1: %2").arg(Place.Text(), FProject->LastError));
            return;
        }
        if (!Attributes(*T, Place))
            return;
        while (R.readNextStartElement()) {
            // Fields, charts and dashboard items get Place as their owner, so a fault in one of
            // them also names this table.
            if (R.name() == FieldTag)
                ReadNamed(*T->Fields(), QLatin1String("field"), Place);
            else if (R.name() == ChartTag)
                ReadChart(*T, Place);
            else if (R.name() == DashboardItemTag)
                ReadDashboardItem(*T, Place);
            else if (R.name() == ValueTag)
                UnsafeValue(*T, Place);
            else
                R.skipCurrentElement();
        }
    }

    // The attribute Attr (or its Base64 form); false (with the error raised) when
    // it is missing or empty.
    bool NameAttribute(const QXmlStreamAttributes &A, QLatin1String Attr, QString &Out, const TPlace &Place)
    {
        // The Base64 form is looked for first, as everywhere in the reader; a plain attribute
        // beside it is ignored.
        const QString Attr64 = QString(Attr) + QStringLiteral("64");
        if (A.hasAttribute(Attr64)) {
            if (!Decode(A.value(Attr64), Out, Place))
                return false;
        } else
            Out = A.value(Attr).toString();
        // The name is tested after decoding, so an encoded empty text is refused in the same way
        // as a missing attribute.
        if (!Out.isEmpty())
            return true;
        return Fail(QStringLiteral("%1 has no %2 name.").arg(Place.Text(), Attr));
    }

    bool BoolAttribute(const QXmlStreamAttributes &A, QLatin1String Attr, bool &Out, const TPlace &Place)
    {
        // A missing attribute leaves Out as it is, so the caller's initial value is the default. A
        // value that is present but not a bool is an error.
        if (!A.hasAttribute(Attr))
            return true;
        QVariant V;
        if (!KXPValue::FromText(KXPType::Bool, A.value(Attr), V))
            return Fail(QStringLiteral("\"%1\" is not a valid bool value for %2 of %3.").arg(A.value(Attr), Attr, Place.Text()));
        Out = V.toBool();
        return true;
    }

    void ReadRelationship()
    {
        const TPlace Place{QLatin1String("relationship"), QString::number(FProject->RelationshipCount() + 1), nullptr};
        const QXmlStreamAttributes A = R.attributes();
        QString Master, Detail;
        bool Integrity = false, Update = false, Delete = false;
        // The tests stop at the first failure, so only that one is reported.
        if (!NameAttribute(A, MasterAttr, Master, Place) || !NameAttribute(A, DetailAttr, Detail, Place)
            || !BoolAttribute(A, IntegrityAttr, Integrity, Place) || !BoolAttribute(A, CascadeUpdateAttr, Update, Place)
            || !BoolAttribute(A, CascadeDeleteAttr, Delete, Place))
            return;
        // The pair of table names identifies a relationship. A second one would put its values on
        // top of the first or stand beside it, so the file is refused before anything is created.
        if (FProject->GetRelationship(Master, Detail)) {
            Fail(QStringLiteral("The file holds the relationship of \"%1\" and \"%2\" twice.").arg(Master, Detail));
            return;
        }
        bool Ok = true;
        // A missing sequence is 0, while one that is present has to be a whole number.
        const int Sequence = A.hasAttribute(SequenceAttr) ? A.value(SequenceAttr).toInt(&Ok) : 0;
        if (!Ok) {
            Fail(QStringLiteral("\"%1\" is not a valid int value for Sequence of %2.").arg(A.value(SequenceAttr), Place.Text()));
            return;
        }
        // Created only after all attributes of <relationship> have been checked, so its setters
        // get complete values.
        KXPRelationship *Rel = FProject->LoadRelationship(Master, Detail);
        Rel->setIntegrity(Integrity);
        Rel->setCascadeUpdate(Update);
        Rel->setCascadeDelete(Delete);
        Rel->setSequence(Sequence);
        // A is a copy of the attributes, so it could still be used after the stream has moved.
        Rel->setFromDatabase(A.value(SourceAttr) == DatabaseSource);
        while (R.readNextStartElement()) {
            if (R.name() == PairTag) {
                const QXmlStreamAttributes PA = R.attributes();
                QString M, D;
                if (!NameAttribute(PA, MasterAttr, M, Place) || !NameAttribute(PA, DetailAttr, D, Place))
                    return;
                Rel->AddFieldPair(M, D);
            }
            // Finishes a <pair> just read as well as an unknown child.
            R.skipCurrentElement();
        }
    }

    // Reads an element that has only a name and settings, for any collection with a matching Add.
    // The counterpart in the writer is Named.
    template <class C> void ReadNamed(C &Collection, QLatin1String What, const TPlace &Owner)
    {
        // Owner is kept as a pointer; it stays valid because the caller's place outlives this
        // call.
        TPlace Place{What, {}, &Owner};
        if (!ReadName(Place))
            return;
        // Names of the database may differ in letter case only.
        auto *O = Collection.Add(Place.Name, true);
        if (!O) {
            Fail(QStringLiteral("%1: %2").arg(Place.Text(), FProject->LastError));
            return;
        }
        if (!Attributes(*O, Place))
            return;
        while (R.readNextStartElement()) {
            if (R.name() == ValueTag)
                UnsafeValue(*O, Place);
            else
                R.skipCurrentElement();
        }
    }

    // A text attribute or its Base64 form (attribute name + "64").
    bool TextAttribute(const QXmlStreamAttributes &A, const QString &Name, QString &Out, const TPlace &Place)
    {
        // Unlike NameAttribute, this accepts an empty or missing text; false means only that the
        // Base64 was invalid.
        if (A.hasAttribute(Name + QStringLiteral("64")))
            return Decode(A.value(Name + QStringLiteral("64")), Out, Place);
        Out = A.value(Name).toString();
        return true;
    }

    void ReadChart(KXPTable &T, const TPlace &Owner)
    {
        TPlace Place{QLatin1String("chart"), {}, &Owner};
        if (!ReadName(Place))
            return;
        KXPChart *C = T.Charts()->Add(Place.Name, true);
        // Null when the table does not take the chart, with the reason left in LastError of the
        // project.
        if (!C) {
            Fail(QStringLiteral("%1: %2").arg(Place.Text(), FProject->LastError));
            return;
        }
        if (!Attributes(*C, Place))
            return;
        while (R.readNextStartElement()) {
            if (R.name() == ValueTag)
                UnsafeValue(*C, Place);
            else if (R.name() == TrendlineTag) {
                // The number is worked out before the trendline is added: with one line present,
                // the new one is "2". It has to stay above the call to AddTrendline.
                const TPlace LinePlace{QLatin1String("trendline"), QString::number(C->TrendlineCount() + 1), &Place};
                KXPChartTrendline *L = C->AddTrendline();
                if (!Attributes(*L, LinePlace))
                    return;
                // This inner loop runs to the end tag of <trendline>, which leaves the outer loop
                // ready for the next child of the chart.
                while (R.readNextStartElement()) {
                    if (R.name() == ValueTag)
                        UnsafeValue(*L, LinePlace);
                    else
                        R.skipCurrentElement();
                }
            } else if (R.name() == ExtPropTag) {
                const QXmlStreamAttributes A = R.attributes();
                QString Ext, Name, Value;
                if (!TextAttribute(A, QStringLiteral("extension"), Ext, Place) || !TextAttribute(A, QStringLiteral("name"), Name, Place)
                    || !TextAttribute(A, QStringLiteral("value"), Value, Place))
                    return;
                // The two together are the key of the property. An empty value is allowed, because
                // the writer leaves it out.
                if (Ext.isEmpty() || Name.isEmpty()) {
                    Fail(QStringLiteral("An extension property of %1 has no extension or name.").arg(Place.Text()));
                    return;
                }
                C->SetExtensionProperty(Ext, Name, Value);
                R.skipCurrentElement();
            } else
                R.skipCurrentElement();
        }
    }

    void ReadDashboardItem(KXPTable &T, const TPlace &Owner)
    {
        // Numbered by position, counted from 1, because the name of an item may be empty.
        const TPlace Place{QLatin1String("dashboard item"), QString::number(T.DashboardItemCount() + 1), &Owner};
        const QXmlStreamAttributes A = R.attributes();
        QString Name, Type, Table, Chart;
        if (!TextAttribute(A, QStringLiteral("name"), Name, Place) || !TextAttribute(A, QStringLiteral("type"), Type, Place)
            || !TextAttribute(A, QStringLiteral("table"), Table, Place) || !TextAttribute(A, QStringLiteral("chart"), Chart, Place))
            return;
        // An empty or missing text does not convert, so an item without a size is refused instead
        // of getting a size of 0.
        bool WOk = false, HOk = false;
        const int Width = A.value(QStringLiteral("width")).toInt(&WOk);
        const int Height = A.value(QStringLiteral("height")).toInt(&HOk);
        if (!WOk || !HOk) {
            Fail(QStringLiteral("%1 has no valid width or height.").arg(Place.Text()));
            return;
        }
        if (!T.AddDashboardItem(Name, Type, Table, Chart, Width, Height)) {
            Fail(QStringLiteral("%1: %2").arg(Place.Text(), FProject->LastError));
            return;
        }
        R.skipCurrentElement();
    }

    // The element's name attribute (or its Base64 form) into Place.Name.
    bool ReadName(TPlace &Place)
    {
        const QXmlStreamAttributes A = R.attributes();
        // The place has no name yet while this is decoded, so an error in the Base64 can only tell
        // the kind of the element.
        if (A.hasAttribute(Name64Attr))
            return Decode(A.value(Name64Attr), Place.Name, Place);
        Place.Name = A.value(NameAttr).toString();
        if (!Place.Name.isEmpty())
            return true;
        return Fail(QStringLiteral("A <%1> element has no name.").arg(R.name()));
    }

    bool Decode(QStringView Text, QString &Out, const TPlace &Place)
    {
        // Strict decoding: a character outside the Base64 alphabet, such as a line break inside
        // the text, is an error and is not skipped.
        const auto D = QByteArray::fromBase64Encoding(Text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!D)
            return Fail(QStringLiteral("Invalid Base64 text in %1.").arg(Place.Text()));
        Out = QString::fromUtf8(D.decoded);
        return true;
    }

    // Assigns the attributes of the current start tag to the settings of the same name. It must be
    // called before the stream moves on, and it stops at the first value that does not fit.
    bool Attributes(KXPSettingsObject &O, const TPlace &Place)
    {
        const KXPSchema &S = O.SettingSchema();
        const QXmlStreamAttributes A = R.attributes();
        // The number of attributes is the most values that can follow from this element, so the
        // store can make room in one go.
        O.ReserveValues(int(A.size()));
        for (const QXmlStreamAttribute &Attr : A) {
            const int Id = S.IndexOf(Attr.name());
            // Attributes the schema does not know, such as encoding marks, are passed over without
            // an error. They are not kept either, so the next save does not write them.
            if (Id >= 0 && !Assign(O, Id, Attr.value(), Place))
                return false;
        }
        return true;
    }

    // Sets one setting from its file text, whether it came from an attribute or a <value> child.
    // Secrets are opened first; other types are parsed by the schema's type, and a text that does
    // not parse refuses the file.
    bool Assign(KXPSettingsObject &O, int Id, QStringView Text, const TPlace &Place)
    {
        const KXPSettingDef &D = O.SettingSchema().Def(Id);
        QVariant V;
        if (D.Type == KXPType::Secret) {
            QString Plain;
            // A secret that does not open is not a fault of the file. The setting becomes empty,
            // loading goes on, and the load warning names the setting.
            if (!FSecrets.Open(Text.toString(), Plain)) {
                // Another key, or a damaged one: kept sealed as it is and reported.
                if (!O.SetValue(Id, QString()))
                    return Fail(FProject->LastError);
                // This is the text that the writer puts back as long as the setting keeps its
                // default.
                O.KeepSealed(Id, Text.toString());
                Unopened << D.Name;
                return true;
            }
            V = Plain;
        } else if (!KXPValue::FromText(D.Type, Text, V))
            return Fail(QStringLiteral("\"%1\" is not a valid %2 value for %3 of %4.")
                            .arg(Text, KXPValue::TypeName(D.Type), D.Name, Place.Text()));
        // The object may still refuse a value of the right type; its reason then becomes the error
        // of the stream.
        return O.SetValue(Id, V) || Fail(FProject->LastError);
    }

    // Reads a <value> child, the form in which the writer stores a setting that does not fit an
    // attribute. The value is always taken as Base64, whatever the encoding attribute says.
    void UnsafeValue(KXPSettingsObject &O, const TPlace &Place)
    {
        const QXmlStreamAttributes A = R.attributes();
        const int Id = O.SettingSchema().IndexOf(A.value(NameAttr));
        QString Text;
        // An unknown setting name is passed over before its value is decoded, in line with unknown
        // attributes. The result of Assign needs no test, since a failure is already on the
        // stream.
        if (Id >= 0 && Decode(A.value(ValueAttr), Text, Place))
            Assign(O, Id, Text, Place);
        R.skipCurrentElement();
    }

    void ReadMenuItem()
    {
        const QXmlStreamAttributes A = R.attributes();
        const TPlace Place{QLatin1String("menu item"), A.value(QStringLiteral("id")).toString(), nullptr};
        KXPMenuItem M;
        // A number that is missing or empty keeps the default of KXPMenuItem unless it is
        // required; one that is present must convert completely.
        auto number = [&](const char *Name, int &Out, bool Required) {
            const QStringView V = A.value(QLatin1String(Name));
            if (V.isEmpty() && !Required)
                return true;
            bool Ok = false;
            Out = V.toInt(&Ok);
            return Ok || Fail(QStringLiteral("\"%1\" is not a valid number for %2 of %3.").arg(V, QLatin1String(Name), Place.Text()));
        };
        // Leaves the default when the text is empty and accepts the two words in any letter case,
        // so "true" is read like "True".
        auto flag = [&](const char *Name, bool &Out) {
            const QStringView V = A.value(QLatin1String(Name));
            if (V.isEmpty())
                return true;
            if (V.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                Out = true;
            else if (V.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                Out = false;
            else
                return Fail(QStringLiteral("\"%1\" is not True or False for %2 of %3.").arg(V, QLatin1String(Name), Place.Text()));
            return true;
        };
        // Unlike the other two, this overwrites the default: a missing text becomes empty.
        auto text = [&](const char *Name, QString &Out) {
            const QString Plain = QLatin1String(Name);
            if (A.hasAttribute(Plain + QStringLiteral("64")))
                return Decode(A.value(Plain + QStringLiteral("64")), Out, Place);
            Out = A.value(Plain).toString();
            return true;
        };
        // Only the id is required. The chain ends at the first failure, and the item is added only
        // when all of its attributes have been read.
        if (!number("id", M.Id, true) || !number("parent", M.ParentId, false) || !number("anonymous", M.Anonymous, false)
            || !number("level", M.Level, false) || !number("order", M.DisplayOrder, false) || !flag("group", M.Group)
            || !flag("customurl", M.CustomUrl) || !flag("show", M.Show) || !flag("navbar", M.Navbar) || !text("text", M.Text)
            || !text("source", M.Source) || !text("exturl", M.ExtUrl) || !text("security", M.Security) || !text("url", M.Url)
            || !text("type", M.Type) || !text("iconclass", M.IconClass))
            return;
        if (!FProject->Menus()->Add(M)) {
            Fail(QStringLiteral("%1: %2").arg(Place.Text(), FProject->LastError));
            return;
        }
        R.skipCurrentElement();
    }

    void NamedSetting()
    {
        TPlace Place{QLatin1String("setting"), {}, nullptr};
        if (!ReadName(Place))
            return;
        const QXmlStreamAttributes A = R.attributes();
        KXPType Type;
        // The type Secret is refused, because a named setting has no step that would open a sealed
        // text.
        if (!KXPValue::TypeFromName(A.value(TypeAttr), Type) || Type == KXPType::Secret) {
            Fail(QStringLiteral("The type \"%1\" of %2 is unknown.").arg(A.value(TypeAttr), Place.Text()));
            return;
        }
        QString Text;
        if (A.value(EncodingAttr) == Base64) {
            if (!Decode(A.value(ValueAttr), Text, Place))
                return;
        } else
            Text = A.value(ValueAttr).toString();
        QVariant V;
        if (!KXPValue::FromText(Type, Text, V)) {
            Fail(QStringLiteral("\"%1\" is not a valid %2 value for %3.").arg(Text, KXPValue::TypeName(Type), Place.Text()));
            return;
        }
        // Reached only with a value that matches its declared type, so the variant has the type it
        // had when it was saved.
        FProject->SetNamedSetting(Place.Name, V);
        R.skipCurrentElement();
    }

public:
    QStringList Unopened;   // secret settings whose sealed value did not open

private:
    // A QByteArray shares its bytes when copied, so the buffers fed from it do not each hold the
    // file once more.
    const QByteArray FData;
    // The device R reads from, a member so that it lives through all the reading methods.
    QBuffer FDevice;
    QXmlStreamReader R;
    // Set only when a limit was exceeded before the building began; ErrorText prefers it to the
    // state of R.
    QString FBoundFault;
    const KXPSecretBox &FSecrets;
    // The project under construction, owned by Read. It is valid only while Read runs.
    KXPProject *FProject = nullptr;
};

} // namespace

namespace KXPProjectFile {

// Returns the 32 raw bytes of the SHA-256. Load and Save both apply it to the exact bytes of the
// file, so sums of an unchanged file are equal.
QByteArray Checksum(const QByteArray &Data)
{
    return QCryptographicHash::hash(Data, QCryptographicHash::Sha256);
}

// Returns the index of the first byte of the first sequence that is not valid UTF-8, or -1. For
// the bytes 41 C3 28 it is 1: C3 announces one more byte, and 28 is not a continuation byte.
qsizetype InvalidUtf8At(const QByteArray &Data)
{
    const auto *P = reinterpret_cast<const unsigned char *>(Data.constData());
    const qsizetype N = Data.size();
    for (qsizetype i = 0; i < N;) {
        const unsigned char C = P[i];
        if (C < 0x80) {
            ++i;
            continue;
        }
        int More;
        // Lo and Hi bound only the second byte of a sequence. Four lead bytes narrow them to keep
        // out forms that have the right length but no valid meaning.
        unsigned char Lo = 0x80, Hi = 0xBF;
        // The range starts at C2 because C0 and C1 could only begin a longer form of an ASCII
        // character. They end in the last branch, as do stray continuation bytes and everything
        // above F4.
        if (C >= 0xC2 && C <= 0xDF)
            More = 1;
        else if (C >= 0xE0 && C <= 0xEF) {
            // After E0 a second byte below A0 would encode a character that fits in two bytes;
            // after ED one above 9F would encode a surrogate, as ED A0 80 does for U+D800.
            More = 2;
            if (C == 0xE0)
                Lo = 0xA0;
            else if (C == 0xED)
                Hi = 0x9F;
        } else if (C >= 0xF0 && C <= 0xF4) {
            // After F0 a second byte below 90 would encode a character that fits in three bytes;
            // after F4 one above 8F would lie beyond U+10FFFF, the last code point.
            More = 3;
            if (C == 0xF0)
                Lo = 0x90;
            else if (C == 0xF4)
                Hi = 0x8F;
        } else
            return i;
        for (int k = 1; k <= More; ++k) {
            // The data ends inside a sequence; its lead byte is reported.
            if (i + k >= N)
                return i;
            const unsigned char B = P[i + k];
            if (k == 1 ? (B < Lo || B > Hi) : (B < 0x80 || B > 0xBF))
                return i;
        }
        // Steps over the lead byte and its continuation bytes, so i always stands at the start of
        // a character.
        i += More + 1;
    }
    return -1;
}

// Describes the first invalid byte for an error text, or returns an empty string when there is
// none. Load takes the empty result as permission to go on.
QString InvalidBytePlace(const QByteArray &Data)
{
    const QByteArray Encoding = DeclaredEncoding(Data);
    QString Before;
    const qsizetype At = InvalidByteAt(Data, Encoding, Before);
    if (At < 0)
        return QString();
    const qsizetype Line = Before.count(QLatin1Char('\n')) + 1;
    const qsizetype Column = Before.size() - (Before.lastIndexOf(QLatin1Char('\n')) + 1) + 1;
    // The byte is shown with two hexadecimal digits, so 0x9 would appear as 0x09.
    return QStringLiteral("line %1, column %2 (byte %3): the byte 0x%4 is not valid %5")
        .arg(Line).arg(Column).arg(At)
        .arg(QString::number(quint8(Data.at(At)), 16).toUpper().rightJustified(2, QLatin1Char('0')),
             IsUtf8Name(Encoding) ? QStringLiteral("UTF-8") : QString::fromLatin1(Encoding));
}

// Writes the project in three stages: the text in memory, a temporary file beside the target, then
// the exchange of the two. A failure before the exchange leaves the old content untouched. Sum,
// when given, is set only on success.
bool Save(const KXPProject &Project, const QString &FileName, const KXPSecretBox &Secrets, QString &Error, bool DefaultsOnly,
          QByteArray *Sum)
{
    // Built completely before the file system is touched, so a secret that cannot be sealed ends
    // the save without any trace on disk.
    QByteArray Data;
    {
        QBuffer B(&Data);
        B.open(QIODevice::WriteOnly);
        TWriter W(&B, Secrets);
        if (!W.Write(Project, DefaultsOnly)) {
            Error = QStringLiteral("Cannot save the project to \"%1\": %2").arg(FileName, W.Error);
            return false;
        }
    }
    // The file that is replaced keeps its mode, a read-only one included (the caller
    // decides whether a read-only file may be written over).
    const QFileInfo Old(FileName);
    // False for a new file, which then gets the default mode, and KeepMode does nothing.
    const bool Replaces = Old.isFile();
    // The mode bits only: the "User" flags say what this process may do, not the mode.
    const QFileDevice::Permissions Mode = Replaces ? Old.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser
                                                                           | QFileDevice::ExeUser)
                                                   : QFileDevice::Permissions();
    const auto ModeOf = [](const QString &File) {
        return QFile::permissions(File) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    // Opening a QSaveFile fails on a target that is not writable, so the owner's write bit is
    // added for the time of the save: mode 0444 becomes 0644. Unlocked is true only if that change
    // was really made.
    const bool Unlocked = Replaces && !(Mode & QFileDevice::WriteOwner)
        && QFile::setPermissions(FileName, Mode | QFileDevice::WriteOwner);
    // Restores the mode noted above, and only if it differs. The failure paths need it just when
    // the write bit was added; after a commit it is called in any case, since the file there is a
    // new one.
    const auto KeepMode = [&] {
        if (Replaces && ModeOf(FileName) != Mode)
            QFile::setPermissions(FileName, Mode);
    };
    // QSaveFile writes to a temporary file and renames it over the target at the commit, so a
    // reader of the target sees the old or the new content, not half of it.
    QSaveFile F(FileName);
    if (!F.open(QIODevice::WriteOnly)) {
        Error = QStringLiteral("Cannot save the project to \"%1\": %2").arg(FileName, F.errorString());
        if (Unlocked)
            KeepMode();
        return false;
    }
    // Flushed here, so that a full disk is reported with its reason: the commit
    // below closes the file first, which forgets the error text.
    if (QString Reason; !FileSafety::WriteAll(F, Data, Reason)) {
        Error = QStringLiteral("Cannot save the project to \"%1\": %2").arg(FileName, Reason);
        // Marks the save as failed, so the temporary file is discarded and the target is not
        // replaced.
        F.cancelWriting();
        if (Unlocked)
            KeepMode();
        return false;
    }
    // Up to here the target still has its old content; a failed commit leaves it so, and only the
    // mode may need restoring.
    if (!F.commit()) {
        Error = QStringLiteral("Cannot save the project to \"%1\": %2").arg(FileName, F.errorString());
        if (Unlocked)
            KeepMode();
        return false;
    }
    KeepMode();
    // The sum is taken from the bytes in memory. They equal the file, because it was opened
    // without text mode and no line ends were converted.
    if (Sum)
        *Sum = Checksum(Data);
    return true;
}

// Finds the first value of this attribute that is not empty by a search in the raw bytes, wherever
// in the file it stands. Without one the result is an empty string.
QString RelatedProjectMark(const QByteArray &Data)
{
    static const QByteArray Mark = QByteArrayLiteral("AppRelatedProject=\"");
    // The search goes on one byte after the last hit. With a hit at byte 100 and a mark of 19
    // bytes, the value begins at byte 119.
    for (qsizetype At = Data.indexOf(Mark); At >= 0; At = Data.indexOf(Mark, At + 1)) {
        const qsizetype Start = At + Mark.size();
        const qsizetype End = Data.indexOf('"', Start);
        // Without a closing quote after this hit there is none after a later one either, so the
        // search ends.
        if (End < 0)
            break;
        if (End > Start)
            return QString::fromUtf8(Data.mid(Start, End - Start));
    }
    return QString();
}

// Reads the file in one piece, checks the bytes, builds the project and adds what depends on the
// file name. On failure it returns null with Error set, and Sum stays untouched.
std::unique_ptr<KXPProject> Load(const QString &FileName, const KXPSecretBox &Secrets, QString &Error, QByteArray *Sum)
{
    QFile F(FileName);
    // Also true for a directory, which is thus reported as a project file that does not exist.
    if (!QFileInfo(FileName).isFile()) {
        Error = QStringLiteral("Project file \"%1\" does not exist.").arg(FileName);
        return nullptr;
    }
    if (!F.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Cannot read project file \"%1\": %2").arg(FileName, F.errorString());
        return nullptr;
    }
    const QByteArray Data = F.readAll();
    // readAll returns what it got when reading breaks off, so only the error state tells a short
    // read from a complete one.
    if (F.error() != QFileDevice::NoError) {
        Error = QStringLiteral("Cannot read project file \"%1\": %2").arg(FileName, F.errorString());
        return nullptr;
    }
    // Bad bytes would be replaced and lost at the next save: the file is refused.
    // So are bytes that the encoding the file declares cannot hold.
    if (const QString Place = InvalidBytePlace(Data); !Place.isEmpty()) {
        Error = QStringLiteral("Project file \"%1\" is not valid: %2.").arg(FileName, Place);
        return nullptr;
    }
    TReader R(Data, Secrets);
    auto P = R.Read();
    // The error text has to be fetched while R still exists, because it includes the position
    // where the stream stopped.
    if (!P) {
        Error = QStringLiteral("Project file \"%1\" is not valid: %2").arg(FileName, R.ErrorText());
        return nullptr;
    }
    P->SetFileName(FileName);
    // Taken from the raw bytes and not from the reader, which passes over attributes its schema
    // does not know.
    P->RelatedReportProject = RelatedProjectMark(Data);
    // Secrets that did not open do not stop the load. The caller gets the project together with a
    // warning that lists the settings and names the key file.
    if (!R.Unopened.isEmpty())
        P->OpenWarning = QStringLiteral("Sealed passwords in \"%1\" cannot be opened: %2. The key file \"%3\" is damaged or is not "
                                        "the key they were sealed with. They are kept in the project file as they are until you set "
                                        "new ones.")
                             .arg(FileName, R.Unopened.join(QStringLiteral(", ")), Secrets.KeyFile());
    if (Sum)
        *Sum = Checksum(Data);
    return P;
}

}
