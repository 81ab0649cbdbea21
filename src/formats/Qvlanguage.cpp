/*
 * Fills an IXMLQvlanguageType from a language file: root attributes first, then one item per
 * phrase child in file order, with repeated ids kept and other tags skipped.
 */
#include "formats/Qvlanguage.h"
#include "formats/XmlNodeTree.h"

namespace lang {

static void Bind(const TXmlNodeData &Root, TXmlBindContext &Ctx, IXMLQvlanguageType &Out)
{
    if (!Ctx.CheckRoot(Root, RootTag))
        return;
    Out.AssignNode(Root);
    for (const TXmlNodeData &p : Root.Children)
        if (p.Tag == QLatin1String("phrase"))
            Out.Add().AssignNode(p);
}

bool LoadQvlanguage(const QString &FileName, IXMLQvlanguageType &Out, QString &Error)
{
    return XmlLoadFileAndBind(FileName, Out, Error, Bind);
}

} // namespace lang
