#include "formats/Qvtheme.h"
#include "formats/XmlNodeTree.h"

namespace qvtheme {

static void Bind(const TXmlNodeData &Root, TXmlBindContext &Ctx, IXMLQvthemeType &Out)
{
    if (!Ctx.CheckRoot(Root, RootTag))
        return;
    Out.AssignNode(Root);
    for (const TXmlNodeData &c : Root.Children) {
        if (c.Tag != QLatin1String("category"))
            continue;
        IXMLCategoryType &category = Out.Add();
        category.AssignNode(c);
        for (const TXmlNodeData &s : c.Children) {
            if (s.Tag != QLatin1String("style"))
                continue;
            // A min or max that is no whole number is the grid's to report.
            category.Add().AssignNode(s);
        }
    }
}

bool LoadQvtheme(const QString &FileName, IXMLQvthemeType &Out, QString &Error)
{
    return XmlLoadFileAndBind(FileName, Out, Error, Bind);
}

} // namespace qvtheme
