/*
 * Turns theme XML into an IXMLThemeType and back. Loading passes Bind to the shared
 * XmlLoadFileAndBind, which reads the file into a node tree and hands over the bound result once
 * the root tag has passed. Saving runs the other way: Xml() builds the document as text and Save()
 * writes it as UTF-8, matching the encoding that Xml() puts into the declaration.
 */
#include "formats/Theme.h"
#include "formats/XmlNodeTree.h"
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace theme {

// The pointer aims into the item list, so adding or removing styles can invalidate it.
const IXMLStyleType *IXMLThemeType::FindStyle(const QString &Id) const
{
    for (const IXMLStyleType &s : Items())
        if (s.Id() == Id)
            return &s;
    return nullptr;
}

static void WriteAttributes(QXmlStreamWriter &W, const TXmlElement &E)
{
    for (const auto &a : E.Attributes())
        W.writeAttribute(a.first, a.second);
}

QString IXMLThemeType::Xml() const
{
    QString text;
    QXmlStreamWriter w(&text);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(RootTag);
    WriteAttributes(w, *this);
    for (const IXMLStyleType &s : Items()) {
        w.writeEmptyElement(QStringLiteral("style"));
        WriteAttributes(w, s);
    }
    w.writeEndElement();
    w.writeEndDocument();
    // A string writer leaves the encoding out of the declaration; the file is UTF-8.
    text.replace(QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    return text;
}

bool IXMLThemeType::Save(const QString &FileName, QString &Error) const
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) {
        Error = QStringLiteral("Cannot write %1: %2").arg(FileName, file.errorString());
        return false;
    }
    // A failed write needs no test here: QSaveFile remembers it, and commit() then returns false
    // and leaves an existing file as it was.
    file.write(Xml().toUtf8());
    if (!file.commit()) {
        Error = QStringLiteral("Cannot write %1: %2").arg(FileName, file.errorString());
        return false;
    }
    Error.clear();
    return true;
}

static void Bind(const TXmlNodeData &Root, TXmlBindContext &Ctx, IXMLThemeType &Out)
{
    // A wrong root is recorded in Ctx, which makes the caller drop Out and report the error.
    if (!Ctx.CheckRoot(Root, RootTag))
        return;
    Out.AssignNode(Root);
    for (const TXmlNodeData &s : Root.Children)
        if (s.Tag == QLatin1String("style"))
            Out.Add().AssignNode(s);
}

bool LoadTheme(const QString &FileName, IXMLThemeType &Out, QString &Error)
{
    return XmlLoadFileAndBind(FileName, Out, Error, Bind);
}

IXMLThemeType NewTheme()
{
    return IXMLThemeType();
}

} // namespace theme
