/*
 * Holds the attribute store behind the typed elements, the text rules they share, and the parsers
 * that build the node tree. Byte, string and file input meet in ParseWith, which lets ReadElement
 * build the tree recursively; a DOM document reaches the same TXmlNodeData form through
 * DomElementToNode. AssignNode then copies a node's attributes and position into a typed element,
 * while TXmlBindContext keeps the first problem found during binding. Number checks and number
 * getters share QvParseInt and QvParseDouble, so a text that passes a check also reads back as its
 * number.
 */
#include "formats/XmlBinding.h"
#include "formats/XmlNodeTree.h"
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QXmlStreamReader>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------
// TXmlElement

bool TXmlElement::HasAttribute(const QString &Name) const
{
    for (const auto &a : FAttributes)
        if (a.first == Name)
            return true;
    return false;
}

QString TXmlElement::Attribute(const QString &Name) const
{
    for (const auto &a : FAttributes)
        if (a.first == Name)
            return a.second;
    return QString();
}

void TXmlElement::SetAttribute(const QString &Name, const QString &Value)
{
    for (auto &a : FAttributes)
        if (a.first == Name) {
            a.second = Value;
            return;
        }
    FAttributes.append({Name, Value});
    // The first attribute marks an element made in memory as present. Replacing a value needs no
    // such step: a stored attribute came from here or from AssignNode, which sets the flag too.
    FPresent = true;
}

void TXmlElement::RemoveAttribute(const QString &Name)
{
    for (qsizetype i = 0; i < FAttributes.size(); ++i)
        if (FAttributes.at(i).first == Name) {
            FAttributes.removeAt(i);
            return;
        }
}

// Folds ASCII letters alone, so the outcome does not depend on locale or Unicode case rules.
// Lengths must match first, which also keeps the loop inside both texts.
static bool AsciiEqualsNoCase(const QString &A, const char *B)
{
    const qsizetype n = qsizetype(qstrlen(B));
    if (A.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = A.at(i).unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        char16_t d = char16_t(uchar(B[i]));
        if (d >= u'A' && d <= u'Z')
            d = char16_t(d + 32);
        if (c != d)
            return false;
    }
    return true;
}

bool TXmlElement::IsFlagOn(const QString &Name) const
{
    // Attribute() returns an empty text for a missing attribute, and an empty text counts as on,
    // so absence has to be ruled out first.
    if (!HasAttribute(Name))
        return false;
    const QString v = Attribute(Name);
    return v != QLatin1String("0") && !AsciiEqualsNoCase(v, "false");
}

int TXmlElement::IntAttribute(const QString &Name) const
{
    int v = 0;
    return QvParseInt(Attribute(Name), v) ? v : 0;
}

// IntAttribute gives 0 for a bad text as well as for a real zero; parsing again here tells them
// apart. "12a" returns the message, "12" or a missing attribute an empty text. The quoted value is
// cut to 80 characters.
QString TXmlElement::IntAttributeError(const QString &Name) const
{
    int v = 0;
    if (!HasAttribute(Name) || QvParseInt(Attribute(Name), v))
        return {};
    return QStringLiteral("'%1' is not a valid integer value (attribute %2, line %3, column %4).")
        .arg(Attribute(Name).left(80), Name)
        .arg(FLine)
        .arg(FColumn);
}

double TXmlElement::DoubleAttribute(const QString &Name) const
{
    double v = 0;
    return QvParseDouble(Attribute(Name), v) ? v : 0.0;
}

void TXmlElement::SetIntAttribute(const QString &Name, int Value)
{
    SetAttribute(Name, QString::number(Value));
}

void TXmlElement::SetDoubleAttribute(const QString &Name, double Value)
{
    // Writes the shortest text that reads back to the same double, so 0.1 is stored as "0.1"
    // without a tail of rounding digits.
    SetAttribute(Name, QString::number(Value, 'g', QLocale::FloatingPointShortest));
}

void TXmlElement::AssignNode(const TXmlNodeData &Node)
{
    FAttributes = Node.Attrs;
    FLine = Node.Line;
    FColumn = Node.Column;
    FPresent = true;
}

// ---------------------------------------------------------------------------
// Shared rules

QStringList QvSplitCommaText(const QString &Text)
{
    // Worked example: the text a, "b c",,d, gives five items: a, then b c, an empty one, d and a
    // last empty one. Blanks are skipped before an item starts, so p then stands on a quote, a
    // comma or plain text.
    QStringList items;
    const qsizetype n = Text.size();
    auto at = [&](qsizetype i) -> char16_t { return i < n ? Text.at(i).unicode() : u'\0'; };
    auto isBlank = [&](qsizetype i) { return i < n && Text.at(i).unicode() <= u' '; };
    qsizetype p = 0;
    while (isBlank(p))
        ++p;
    while (p < n) {
        QString item;
        if (at(p) == u'"') {
            ++p;
            while (p < n) {
                if (at(p) == u'"') {
                    if (at(p + 1) == u'"') {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += Text.at(p);
                ++p;
            }
        } else {
            const qsizetype start = p;
            // Stops at once when p stands on a comma, which is how a comma at the start or right
            // after another one adds an empty item.
            while (p < n && at(p) > u' ' && at(p) != u',')
                ++p;
            item = Text.mid(start, p - start);
        }
        items << item;
        while (isBlank(p))
            ++p;
        if (at(p) == u',') {
            // The outer loop ends as soon as p reaches n, so the empty item after a final comma
            // has to be added here.
            if (p + 1 >= n)
                items << QString();
            do
                ++p;
            while (isBlank(p));
        }
    }
    return items;
}

QStringList QvSplitAtCommas(const QString &Text)
{
    // Without the test, split() would turn an empty text into one empty item.
    return Text.isEmpty() ? QStringList() : Text.split(QLatin1Char(','));
}

QString QvAsciiUpper(const QString &Text)
{
    QString r = Text;
    for (QChar &c : r)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    return r;
}

bool QvIsXmlText(const QString &Text)
{
    return AsciiEqualsNoCase(Text.left(5), "<?xml");
}

bool QvParseInt(const QString &Text, int &Value)
{
    bool ok = false;
    const qlonglong v = Text.trimmed().toLongLong(&ok, 10);
    // Parsing in 64 bits first lets "2147483648" be recognised and refused instead of wrapping to
    // a negative int. Value is left untouched on failure, so callers may preset it.
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    Value = int(v);
    return true;
}

bool QvParseDouble(const QString &Text, double &Value)
{
    bool ok = false;
    // The C locale fixes the point as decimal separator whatever the user's settings. It also
    // accepts words for infinity and not-a-number, which isfinite() then refuses.
    const double v = QLocale::c().toDouble(Text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    Value = v;
    return true;
}

// ---------------------------------------------------------------------------
// Parsing into the node tree

const TXmlNodeData *TXmlNodeData::FirstChild(const QString &ChildTag) const
{
    for (const TXmlNodeData &c : Children)
        if (c.Tag == ChildTag)
            return &c;
    return nullptr;
}

QString XmlPositionError(const QString &Source, int Line, int Column, const QString &Message)
{
    return QStringLiteral("%1 (line %2, column %3): %4").arg(Source).arg(Line).arg(Column).arg(Message);
}

// Builds one element from the start tag the reader stands on and returns after its end tag, or
// early with an error raised in the reader. Depth is 1 for the root; Elements is one counter
// shared by the whole recursion. If element a holds x, a child b with y, and then z, b gets the
// text "y" and a gets "xyz".
static void ReadElement(QXmlStreamReader &Reader, TXmlNodeData &Node, int Depth, qint64 &Elements)
{
    Node.Tag = Reader.qualifiedName().toString();
    Node.Line = int(Reader.lineNumber());
    Node.Column = int(Reader.columnNumber());
    const QXmlStreamAttributes attrs = Reader.attributes();
    Node.Attrs.reserve(attrs.size());
    for (const QXmlStreamAttribute &a : attrs)
        Node.Attrs.append({a.qualifiedName().toString(), a.value().toString()});
    while (!Reader.atEnd()) {
        switch (Reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (Depth + 1 > XmlMaxDepth) {
                Reader.raiseError(QStringLiteral("Elements are nested deeper than %1 levels.").arg(XmlMaxDepth));
                return;
            }
            // Each element costs far more in the tree than in the file: a file of
            // more than a definition file holds is refused before it is built.
            if (++Elements > XmlMaxElements) {
                Reader.raiseError(QStringLiteral("The file holds more than %1 elements.").arg(XmlMaxElements));
                return;
            }
            Node.Children.emplace_back();
            // The reference stays valid through the recursion, since that grows child.Children and
            // not the vector child lives in.
            TXmlNodeData &child = Node.Children.back();
            ReadElement(Reader, child, Depth + 1, Elements);
            if (Reader.hasError())
                return;
            Node.Text += child.Text;
            break;
        }
        case QXmlStreamReader::EndElement:
            return;
        case QXmlStreamReader::Characters:
            Node.Text += Reader.text();
            break;
        case QXmlStreamReader::EntityReference:
            Reader.raiseError(QStringLiteral("Unresolved entity reference &%1;.").arg(Reader.name().toString()));
            return;
        default:
            break;  // comments and processing instructions carry nothing
        }
    }
}

static bool ParseWith(QXmlStreamReader &Reader, const QString &Source, TXmlNodeData &Root, QString &Error)
{
    Root = TXmlNodeData();
    // With namespace processing off, a prefix stays part of the name and an undeclared one is no
    // error.
    Reader.setNamespaceProcessing(false);
    bool haveRoot = false;
    qint64 elements = 1;
    while (!Reader.atEnd() && !Reader.hasError()) {
        switch (Reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Without a document type declaration a file cannot declare entities of its own, so
            // references beyond XML's predefined ones end in an error.
            Reader.raiseError(QStringLiteral("Document type declarations are not allowed in definition files."));
            break;
        case QXmlStreamReader::StartElement:
            if (haveRoot) {
                Reader.raiseError(QStringLiteral("More than one root element."));
                break;
            }
            ReadElement(Reader, Root, 1, elements);
            haveRoot = true;
            break;
        default:
            break;
        }
    }
    if (!Reader.hasError() && !haveRoot)
        Reader.raiseError(QStringLiteral("The document holds no element."));
    // The checks above and the parser's syntax errors are both raised in the reader, so one place
    // adds source and position. The partly built tree is dropped so that callers get an empty
    // Root.
    if (Reader.hasError()) {
        Error = QStringLiteral("Failed to load ")
                + XmlPositionError(Source, int(Reader.lineNumber()), int(Reader.columnNumber()), Reader.errorString());
        Root = TXmlNodeData();
        return false;
    }
    Error.clear();
    return true;
}

bool ParseXmlBytes(const QByteArray &Data, const QString &Source, TXmlNodeData &Root, QString &Error)
{
    QXmlStreamReader reader(Data);
    return ParseWith(reader, Source, Root, Error);
}

bool ParseXmlString(const QString &Text, const QString &Source, TXmlNodeData &Root, QString &Error)
{
    QXmlStreamReader reader(Text);
    return ParseWith(reader, Source, Root, Error);
}

bool ReadXmlFile(const QString &FileName, TXmlNodeData &Root, QString &Error)
{
    Root = TXmlNodeData();
    const QFileInfo info(FileName);
    if (FileName.isEmpty() || !info.exists()) {
        Error = QStringLiteral("File %1 not found.").arg(FileName);
        return false;
    }
    if (!info.isFile()) {
        Error = QStringLiteral("%1 is not a file.").arg(FileName);
        return false;
    }
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Cannot read %1: %2").arg(FileName, file.errorString());
        return false;
    }
    // Read in pieces up to one byte past the limit: asking for the whole limit at
    // once would allocate it for every file, however small.
    QByteArray data;
    // The reported size is just a reservation hint; the limit is enforced on the bytes read,
    // because a file can change its size meanwhile.
    data.reserve(qMin<qint64>(info.size(), XmlMaxFileSize) + 1);
    char piece[64 * 1024];
    qint64 got = 0;
    while (data.size() <= XmlMaxFileSize
           && (got = file.read(piece, qMin<qint64>(sizeof piece, XmlMaxFileSize + 1 - data.size()))) > 0)
        data.append(piece, got);
    if (data.size() > XmlMaxFileSize) {
        Error = QStringLiteral("%1 is too large for a definition file.").arg(FileName);
        return false;
    }
    // The loop ends on 0 at the end of the file and on -1 after a failure, so the error state must
    // be checked before a partial text reaches the parser.
    if (file.error() != QFileDevice::NoError) {
        Error = QStringLiteral("Cannot read %1: %2").arg(FileName, file.errorString());
        return false;
    }
    return ParseXmlBytes(data, FileName, Root, Error);
}

// DOM counterpart of ReadElement, with the same depth count and the same gathering of text. A
// false from too deep a level travels up through the recursion, and DomToNodeTree then clears the
// part already built.
static bool DomElementToNode(const QDomElement &Element, TXmlNodeData &Node, int Depth)
{
    if (Depth > XmlMaxDepth)
        return false;
    Node.Tag = Element.tagName();
    Node.Line = Element.lineNumber();
    Node.Column = Element.columnNumber();
    const QDomNamedNodeMap attrs = Element.attributes();
    for (int i = 0; i < attrs.count(); ++i) {
        const QDomAttr a = attrs.item(i).toAttr();
        if (!a.isNull())
            Node.Attrs.append({a.name(), a.value()});
    }
    for (QDomNode n = Element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isElement()) {
            Node.Children.emplace_back();
            TXmlNodeData &child = Node.Children.back();
            if (!DomElementToNode(n.toElement(), child, Depth + 1))
                return false;
            Node.Text += child.Text;
        } else if (n.isCharacterData() && !n.isComment()) {
            // The DOM treats comments as character data too, hence the exclusion in the condition;
            // CDATA sections do get here.
            Node.Text += n.toCharacterData().data();
        }
    }
    return true;
}

bool DomToNodeTree(const QDomDocument &Document, const QString &Source, TXmlNodeData &Root, QString &Error)
{
    Root = TXmlNodeData();
    const QDomElement element = Document.documentElement();
    if (element.isNull()) {
        Error = QStringLiteral("%1 holds no document element.").arg(Source);
        return false;
    }
    if (!DomElementToNode(element, Root, 1)) {
        Root = TXmlNodeData();
        Error = QStringLiteral("%1: elements are nested deeper than %2 levels.").arg(Source).arg(XmlMaxDepth);
        return false;
    }
    Error.clear();
    return true;
}

// ---------------------------------------------------------------------------
// Binding checks

bool TXmlBindContext::Fail(const TXmlNodeData &Node, const QString &Message)
{
    // Keeps the first error and ignores later ones. The result is false either way, so a check can
    // return this call directly.
    if (FError.isEmpty())
        FError = XmlPositionError(FSource, Node.Line, Node.Column, Message);
    return false;
}

bool TXmlBindContext::CheckRoot(const TXmlNodeData &Root, const QString &RootTag)
{
    if (Root.Tag == RootTag)
        return true;
    return Fail(Root, QStringLiteral("the root element is <%1>, expected <%2>.").arg(Root.Tag, RootTag));
}

bool TXmlBindContext::CheckInt(const TXmlNodeData &Node, const QString &Name)
{
    for (const auto &a : Node.Attrs)
        if (a.first == Name) {
            int v = 0;
            if (QvParseInt(a.second, v))
                return true;
            return Fail(Node, QStringLiteral("attribute %1 of <%2> is not a whole number: \"%3\".")
                                  .arg(Name, Node.Tag, a.second.left(80)));
        }
    return true;
}

bool TXmlBindContext::CheckDouble(const TXmlNodeData &Node, const QString &Name)
{
    for (const auto &a : Node.Attrs)
        if (a.first == Name) {
            double v = 0;
            if (QvParseDouble(a.second, v))
                return true;
            return Fail(Node, QStringLiteral("attribute %1 of <%2> is not a number: \"%3\".")
                                  .arg(Name, Node.Tag, a.second.left(80)));
        }
    return true;
}
