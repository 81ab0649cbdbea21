/*
 * Copies a parsed XML tree into the typed code-base objects and looks up default code in them.
 * LoadCodebase hands Bind to the shared loader; the lookups work on what Bind has stored.
 */
#include "formats/Codebase.h"
#include "formats/XmlNodeTree.h"

namespace aspcodebase {

const IXMLCodeType *IXMLVelobrixcodebaseType::FindCode(const QString &ScriptType, const QString &CodeType,
                                                       const QString &Name, const QString &Language) const
{
    // The scan goes in file order, so the first of several equal entries wins. The pointer leads
    // into FCode and must not outlive this object or a change to the list.
    for (const IXMLCodeType &c : FCode)
        if (c.ScriptType() == ScriptType && c.CodeType() == CodeType && c.Name() == Name && c.Language() == Language)
            return &c;
    return nullptr;
}

QString IXMLVelobrixcodebaseType::DefaultCode(const QString &ScriptType, const QString &CodeType,
                                              const QString &Name, const QString &Language) const
{
    const IXMLCodeType *c = FindCode(ScriptType, CodeType, Name, Language);
    return c ? c->Text().trimmed() : QString();
}

static void Bind(const TXmlNodeData &Root, TXmlBindContext &Ctx, IXMLVelobrixcodebaseType &Out)
{
    if (!Ctx.CheckRoot(Root, RootTag))
        return;
    Out.AssignNode(Root);
    // Elements with other tags are skipped at each level. Each reference from Add() is finished
    // with before the next Add() on the same list, so growth of that list cannot leave it
    // dangling.
    for (const TXmlNodeData &g : Root.Children) {
        if (g.Tag == QLatin1String("Code")) {
            IXMLCodeType &code = Out.Code().Add();
            code.AssignNode(g);
            // AssignNode is followed by an explicit copy of the text, which DefaultCode later
            // trims.
            code.SetText(g.Text);
            continue;
        }
        if (g.Tag != QLatin1String("customscripts"))
            continue;
        IXMLCustomscriptsType &group = Out.Customscripts().Add();
        group.AssignNode(g);
        for (const TXmlNodeData &k : g.Children) {
            if (k.Tag != QLatin1String("scriptcode"))
                continue;
            IXMLScriptcodeType &kind = group.Add();
            kind.AssignNode(k);
            for (const TXmlNodeData &p : k.Children) {
                if (p.Tag != QLatin1String("scripts"))
                    continue;
                IXMLScriptsType &page = kind.Add();
                page.AssignNode(p);
                for (const TXmlNodeData &s : p.Children)
                    if (s.Tag == QLatin1String("script"))
                        page.Add().AssignNode(s);
            }
        }
    }
}

bool LoadCodebase(const QString &FileName, IXMLVelobrixcodebaseType &Out, QString &Error)
{
    return XmlLoadFileAndBind(FileName, Out, Error, Bind);
}

} // namespace aspcodebase
