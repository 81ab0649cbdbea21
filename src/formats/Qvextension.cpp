/*
 * Turns the node tree of an extension file into an IXMLQvextensionType. LoadQvextension passes
 * Bind to XmlLoadFileAndBind; Bind checks the root, copies its attributes and texts, then walks
 * down Project, Database and Table to Chart and Field, with BindAttributes gathering the settings
 * at each level that has them. Missing elements below the root raise no error here; their part of
 * Out is just not filled.
 */
#include "formats/Qvextension.h"
#include "formats/XmlNodeTree.h"

namespace qvextension2 {

// A min or max that is no whole number is reported by the reader that builds a
// setting list from the attribute (MinMaxError): the file itself stays listed.
static void BindAttributes(const TXmlNodeData &Parent, IXMLAttributeTypeList &List)
{
    // Looks at direct children only, so the settings of a Table don't end up in the list of the
    // Project around it.
    for (const TXmlNodeData &a : Parent.Children)
        if (a.Tag == QLatin1String("Attribute"))
            List.Add().AssignNode(a);
}

static QString ChildText(const TXmlNodeData &Parent, const char *Tag)
{
    const TXmlNodeData *c = Parent.FirstChild(QLatin1String(Tag));
    return c ? c->Text : QString();
}

static void Bind(const TXmlNodeData &Root, TXmlBindContext &Ctx, IXMLQvextensionType &Out)
{
    if (!Ctx.CheckRoot(Root, RootTag))
        return;
    Out.AssignNode(Root);
    Out.SetDescription(ChildText(Root, "description"));
    Out.SetFile(ChildText(Root, "file"));
    Out.SetScript(ChildText(Root, "script"));
    Out.SetStylesheet(ChildText(Root, "stylesheet"));
    Out.SetCode(ChildText(Root, "Code"));

    // Must stay ahead of the Project branch: the early returns below leave the whole function, so
    // packages bound after them would be lost for an extension without Project, Database or Table.
    if (const TXmlNodeData *p = Root.FirstChild(QStringLiteral("packages"))) {
        Out.Packages().AssignNode(*p);
        for (const TXmlNodeData &e : p->Children)
            if (e.Tag == QLatin1String("package"))
                Out.Packages().Add().AssignNode(e);
    }

    const TXmlNodeData *project = Root.FirstChild(QStringLiteral("Project"));
    if (!project)
        return;
    IXMLProjectType &proj = Out.Project();
    proj.AssignNode(*project);
    BindAttributes(*project, proj.AttributeList());
    const TXmlNodeData *database = project->FirstChild(QStringLiteral("Database"));
    if (!database)
        return;
    proj.Database().AssignNode(*database);
    const TXmlNodeData *table = database->FirstChild(QStringLiteral("Table"));
    if (!table)
        return;
    IXMLTableType &tbl = proj.Database().Table();
    tbl.AssignNode(*table);
    BindAttributes(*table, tbl.AttributeList());
    // Chart and Field are tested separately, so a table with only one of them still gets it bound.
    if (const TXmlNodeData *chart = table->FirstChild(QStringLiteral("Chart"))) {
        tbl.Chart().AssignNode(*chart);
        BindAttributes(*chart, tbl.Chart().AttributeList());
    }
    if (const TXmlNodeData *field = table->FirstChild(QStringLiteral("Field"))) {
        tbl.Field().AssignNode(*field);
        BindAttributes(*field, tbl.Field().AttributeList());
    }
}

bool LoadQvextension(const QString &FileName, IXMLQvextensionType &Out, QString &Error)
{
    return XmlLoadFileAndBind(FileName, Out, Error, Bind);
}

} // namespace qvextension2
