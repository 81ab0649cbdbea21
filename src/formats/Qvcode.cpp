/*
 * Copies a snippet file's node tree into an IXMLQvcodeType: the root's attributes through
 * AssignNode, the three text children through ChildText.
 */
#include "formats/Qvcode.h"
#include "formats/XmlNodeTree.h"

namespace qvcode {

// A missing child gives an empty string, so callers can't tell it from an empty element.
static QString ChildText(const TXmlNodeData &Parent, const char *Tag)
{
    const TXmlNodeData *c = Parent.FirstChild(QLatin1String(Tag));
    return c ? c->Text : QString();
}

static void Bind(const TXmlNodeData &Root, TXmlBindContext &Ctx, IXMLQvcodeType &Out)
{
    if (!Ctx.CheckRoot(Root, RootTag))
        return;
    Out.AssignNode(Root);
    Out.SetDescription(ChildText(Root, "description"));
    Out.SetCode(ChildText(Root, "code"));
    Out.SetGlobalcode(ChildText(Root, "globalcode"));
}

bool LoadQvcode(const QString &FileName, IXMLQvcodeType &Out, QString &Error)
{
    return XmlLoadFileAndBind(FileName, Out, Error, Bind);
}

} // namespace qvcode
