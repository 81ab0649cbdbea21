/*
 * Reads setting definitions from a file, a loaded QDomDocument or XML text. The three entry points
 * differ only in how the node tree is made; they share one Bind, so the same checks apply to each
 * source.
 */
#include "formats/Qvsetting.h"
#include "formats/XmlNodeTree.h"

namespace settings {

static void Bind(const TXmlNodeData &Root, TXmlBindContext &Ctx, IXMLQvsettingType &Out)
{
    if (!Ctx.CheckRoot(Root, RootTag))
        return;
    Out.AssignNode(Root);
    for (const TXmlNodeData &s : Root.Children) {
        if (s.Tag != QLatin1String("section"))
            continue;
        IXMLSectionType &section = Out.Add();
        section.AssignNode(s);
        for (const TXmlNodeData &e : s.Children) {
            if (e.Tag != QLatin1String("setting"))
                continue;
            // Runs before Add, so a refused setting never enters the section. The return leaves
            // both loops, and a refused min keeps max from being checked.
            if (!Ctx.CheckDouble(e, QStringLiteral("min")) || !Ctx.CheckDouble(e, QStringLiteral("max")))
                return;
            section.Add().AssignNode(e);
        }
    }
}

bool LoadQvsetting(const QString &FileName, IXMLQvsettingType &Out, QString &Error)
{
    return XmlLoadFileAndBind(FileName, Out, Error, Bind);
}

bool GetQvsetting(const QDomDocument &Document, IXMLQvsettingType &Out, QString &Error, const QString &SourceName)
{
    // The lambda captures by reference, so it is valid only while this call runs.
    return XmlParseAndBind(
        SourceName, [&](TXmlNodeData &Root, QString &Err) { return DomToNodeTree(Document, SourceName, Root, Err); },
        Out, Error, Bind);
}

bool LoadQvsettingText(const QString &XmlText, IXMLQvsettingType &Out, QString &Error, const QString &SourceName)
{
    return XmlParseAndBind(
        SourceName, [&](TXmlNodeData &Root, QString &Err) { return ParseXmlString(XmlText, SourceName, Root, Err); },
        Out, Error, Bind);
}

} // namespace settings
