#include "genlib/KXPReportProject.h"
#include "genlib/KXPLimits.h"
#include "genlib/XmlAttributeBound.h"
#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <vector>

namespace KXPReportProject {

namespace {

const QLatin1String DatabaseTag("Database"), CustomViewTag("CustomView"), ReportTag("Report"), ChartTag("Chart");

TElement ElementOf(const QXmlStreamReader &R, qint64 Number)
{
    TElement E;
    E.Number = Number;
    const QXmlStreamAttributes A = R.attributes();
    E.Attributes.reserve(A.size());
    for (const QXmlStreamAttribute &Attr : A)
        E.Attributes.append({Attr.qualifiedName().toString(), Attr.value().toString()});
    return E;
}

QString Place(const QXmlStreamReader &R)
{
    return QStringLiteral("line %1, column %2").arg(R.lineNumber()).arg(R.columnNumber());
}

} // namespace

QString TElement::Attribute(const QString &Name, const QString &Default) const
{
    for (const auto &A : Attributes)
        if (A.first == Name)
            return A.second;
    return Default;
}

namespace {

// The parser reads the bytes through a device: it decodes them piece by piece
// instead of holding the whole text.
void Feed(QXmlStreamReader &R, QBuffer &Device, const QByteArray &Data)
{
    Device.setData(Data);
    Device.open(QIODevice::ReadOnly);
    R.setDevice(&Device);
    R.setNamespaceProcessing(false);
}

// What an open element is: a report (its charts are its children), the root (its
// custom views, database and charts are its children), or neither.
enum class TOpen { Root, Report, Other };

bool IsObject(QStringView Tag, TOpen Parent)
{
    return Tag == ReportTag || (Parent == TOpen::Root && Tag == CustomViewTag);
}

bool IsChart(QStringView Tag, TOpen Parent)
{
    return Tag == ChartTag && (Parent == TOpen::Root || Parent == TOpen::Report);
}

// Walks the elements of Data, calling Visit(reader, number, tag, parent) at each
// start; false with Fault at a syntax fault (Syntax set) or when Visit says so.
template <class F> bool Walk(const QByteArray &Data, QString &Fault, bool &Syntax, F Visit)
{
    QXmlStreamReader R;
    QBuffer Device;
    Feed(R, Device, Data);
    std::vector<TOpen> Open;
    qint64 Elements = 0;
    while (!R.atEnd()) {
        const QXmlStreamReader::TokenType T = R.readNext();
        if (T == QXmlStreamReader::EndElement) {
            Open.pop_back();
            continue;
        }
        if (T != QXmlStreamReader::StartElement)
            continue;
        if (Open.size() >= size_t(MaxDepth)) {
            Fault = QStringLiteral("elements are nested deeper than %1 levels (line %2)").arg(MaxDepth).arg(R.lineNumber());
            return false;
        }
        const QStringView Tag = R.qualifiedName();
        const TOpen Parent = Open.empty() ? TOpen::Other : Open.back();
        if (!Visit(R, Elements++, Tag, Parent))
            return false;
        Open.push_back(Tag == ReportTag ? TOpen::Report : Open.empty() ? TOpen::Root : TOpen::Other);
    }
    if (R.hasError()) {
        Syntax = true;
        Fault = QStringLiteral("(line %1, column %2): %3").arg(R.lineNumber()).arg(R.columnNumber()).arg(R.errorString());
        return false;
    }
    return true;
}

} // namespace

bool Read(const QByteArray &Data, TDocument &Doc, QString &Fault, bool &Syntax)
{
    Doc = TDocument();
    Syntax = false;
    // Counted first, keeping nothing: a file beyond the bounds costs no memory.
    // Attributes before elements: the parser compares each attribute of an element
    // with every other one.
    if (const auto A = XmlAttributeBound::Check(Data, KXPLimits::MaxAttributesPerElement, KXPLimits::MaxAttributes); A.Found) {
        Fault = A.InOneElement
            ? QStringLiteral("it holds more than %1 attributes in one element (line %2, column %3)")
                  .arg(KXPLimits::MaxAttributesPerElement).arg(A.Line).arg(A.Column)
            : QStringLiteral("it holds more than %1 attributes (line %2, column %3)")
                  .arg(KXPLimits::MaxAttributes).arg(A.Line).arg(A.Column);
        return false;
    }
    qint64 Objects = 0, Charts = 0;
    const bool Within = Walk(Data, Fault, Syntax, [&](const QXmlStreamReader &R, qint64 Number, QStringView Tag, TOpen Parent) {
        const auto Bound = [&](const QString &What, qint64 Max) {
            Fault = QStringLiteral("it holds more than %1 %2 (%3)").arg(QString::number(Max), What, Place(R));
            return false;
        };
        if (Number >= MaxElements)
            return Bound(QStringLiteral("elements"), MaxElements);
        if (IsObject(Tag, Parent) && ++Objects > KXPLimits::MaxObjects)
            return Bound(QStringLiteral("reports and custom views"), KXPLimits::MaxObjects);
        if (IsChart(Tag, Parent) && ++Charts > KXPLimits::MaxCharts)
            return Bound(QStringLiteral("charts"), KXPLimits::MaxCharts);
        return true;
    });
    if (!Within)
        return false;
    Doc.Reports.reserve(Objects);
    Walk(Data, Fault, Syntax, [&](const QXmlStreamReader &R, qint64 Number, QStringView Tag, TOpen Parent) {
        if (Tag == ReportTag)
            Doc.Reports.append({ElementOf(R, Number), {}});
        else if (Parent == TOpen::Root && Tag == CustomViewTag)
            Doc.CustomViews.append(ElementOf(R, Number));
        else if (Parent == TOpen::Root && Tag == DatabaseTag && !Doc.HasDatabase) {
            Doc.HasDatabase = true;
            Doc.Database = ElementOf(R, Number);
        } else if (Tag == ChartTag && Parent == TOpen::Root)
            Doc.Charts.append(ElementOf(R, Number));
        else if (Tag == ChartTag && Parent == TOpen::Report)
            // The charts of the innermost report that is open, which is the last one read.
            Doc.Reports.last().Charts.append(ElementOf(R, Number));
        return true;
    });
    return true;
}

bool Mark(const QByteArray &Data, const QList<std::pair<QString, QString>> &RootAttributes, const QSet<qint64> &Marked,
          const std::pair<QString, QString> &Attribute, QByteArray &Out, QString &Fault)
{
    Out.clear();
    QBuffer Buffer(&Out);
    Buffer.open(QIODevice::WriteOnly);
    QXmlStreamReader R;
    QBuffer Device;
    Feed(R, Device, Data);
    QXmlStreamWriter W(&Buffer);
    qint64 Elements = 0;
    // An attribute of the same name is given the new value in its place.
    const auto Set = [](QXmlStreamAttributes &A, const std::pair<QString, QString> &Value) {
        for (QXmlStreamAttribute &Old : A)
            if (Old.qualifiedName() == Value.first) {
                Old = QXmlStreamAttribute(Value.first, Value.second);
                return;
            }
        A.append(Value.first, Value.second);
    };
    while (!R.atEnd()) {
        const QXmlStreamReader::TokenType T = R.readNext();
        if (T == QXmlStreamReader::Invalid)
            break;
        if (T != QXmlStreamReader::StartElement) {
            W.writeCurrentToken(R);
            continue;
        }
        // Written by their names as read: the file is not read for namespaces.
        const qint64 Number = Elements++;
        QXmlStreamAttributes A = R.attributes();
        if (Number == 0)
            for (const auto &V : RootAttributes)
                Set(A, V);
        if (Marked.contains(Number))
            Set(A, Attribute);
        W.writeStartElement(R.qualifiedName().toString());
        W.writeAttributes(A);
    }
    if (R.hasError()) {
        Fault = QStringLiteral("line %1, column %2: %3").arg(R.lineNumber()).arg(R.columnNumber()).arg(R.errorString());
        return false;
    }
    if (W.hasError()) {
        Fault = QStringLiteral("it could not be written completely.");
        return false;
    }
    return true;
}

}
