#pragma once
// Extension files (root "qv-extension"): one add-on of the generated application
// with its identity, payload texts, packages and the settings it offers per
// project, table, chart and field. Read from "extensions/", "customviewtags/",
// "customedittags/" and, for the chart options, "extensions/chartjs.xml".
#include "formats/XmlBinding.h"

namespace qvextension2 {

// <Attribute name type default min max option category [desc]/>: one setting.
class IXMLAttributeType : public TXmlElement {
public:
    QString Name() const { return Attribute(QStringLiteral("name")); }
    QString Type() const { return Attribute(QStringLiteral("type")); }
    QString Default() const { return Attribute(QStringLiteral("default")); }
    int Min() const { return IntAttribute(QStringLiteral("min")); }
    int Max() const { return IntAttribute(QStringLiteral("max")); }
    QString Option() const { return Attribute(QStringLiteral("option")); }
    QString Category() const { return Attribute(QStringLiteral("category")); }
    void SetName(const QString &V) { SetAttribute(QStringLiteral("name"), V); }
    void SetType(const QString &V) { SetAttribute(QStringLiteral("type"), V); }
    void SetDefault(const QString &V) { SetAttribute(QStringLiteral("default"), V); }
    void SetMin(int V) { SetIntAttribute(QStringLiteral("min"), V); }
    void SetMax(int V) { SetIntAttribute(QStringLiteral("max"), V); }
    void SetOption(const QString &V) { SetAttribute(QStringLiteral("option"), V); }
    void SetCategory(const QString &V) { SetAttribute(QStringLiteral("category"), V); }

    bool HasMin() const { return HasAttribute(QStringLiteral("min")); }
    bool HasMax() const { return HasAttribute(QStringLiteral("max")); }
    // "BOOLEAN", "INTEGER", "DOUBLE", "FLOAT", "FIELD", "COLOR", "FONT"; anything else is text.
    QString TypeUpper() const { return QvAsciiUpper(Type()); }
    QStringList OptionList() const { return QvSplitCommaText(Option()); }
    // The conversion error of a min or max that is present but not a whole number.
    QString MinMaxError() const
    {
        const QString e = IntAttributeError(QStringLiteral("min"));
        return e.isEmpty() ? IntAttributeError(QStringLiteral("max")) : e;
    }
    // The group the setting is shown in: its category, "General" when absent.
    QString CategoryOrGeneral() const { return HasAttribute(QStringLiteral("category")) ? Category() : QStringLiteral("General"); }
    // The caption: the raw "desc" attribute when present, else the name.
    QString Caption() const { return HasAttribute(QStringLiteral("desc")) ? Attribute(QStringLiteral("desc")) : Name(); }
};

// The repeated <Attribute> children of a Project, Table, Chart or Field element.
class IXMLAttributeTypeList : public TXmlItems<IXMLAttributeType> {};

// <Field cond> and <Chart cond>: settings per field and per chart.
class IXMLFieldType : public TXmlElement {
public:
    QString Cond() const { return Attribute(QStringLiteral("cond")); }
    const IXMLAttributeTypeList &AttributeList() const { return FAttribute; }
    IXMLAttributeTypeList &AttributeList() { return FAttribute; }
    void SetCond(const QString &V) { SetAttribute(QStringLiteral("cond"), V); }

private:
    IXMLAttributeTypeList FAttribute;
};

class IXMLChartType : public TXmlElement {
public:
    QString Cond() const { return Attribute(QStringLiteral("cond")); }
    const IXMLAttributeTypeList &AttributeList() const { return FAttribute; }
    IXMLAttributeTypeList &AttributeList() { return FAttribute; }
    void SetCond(const QString &V) { SetAttribute(QStringLiteral("cond"), V); }

private:
    IXMLAttributeTypeList FAttribute;
};

// <Table cond>: settings per table, and its Chart and Field elements.
class IXMLTableType : public TXmlElement {
public:
    QString Cond() const { return Attribute(QStringLiteral("cond")); }
    const IXMLAttributeTypeList &AttributeList() const { return FAttribute; }
    IXMLAttributeTypeList &AttributeList() { return FAttribute; }
    const IXMLChartType &Chart() const { return FChart; }
    IXMLChartType &Chart() { return FChart; }
    const IXMLFieldType &Field() const { return FField; }
    IXMLFieldType &Field() { return FField; }
    void SetCond(const QString &V) { SetAttribute(QStringLiteral("cond"), V); }

private:
    IXMLAttributeTypeList FAttribute;
    IXMLChartType FChart;
    IXMLFieldType FField;
};

class IXMLDatabaseType : public TXmlElement {
public:
    const IXMLTableType &Table() const { return FTable; }
    IXMLTableType &Table() { return FTable; }

private:
    IXMLTableType FTable;
};

// <Project>: project-level settings and the Database > Table branch.
class IXMLProjectType : public TXmlElement {
public:
    const IXMLAttributeTypeList &AttributeList() const { return FAttribute; }
    IXMLAttributeTypeList &AttributeList() { return FAttribute; }
    const IXMLDatabaseType &Database() const { return FDatabase; }
    IXMLDatabaseType &Database() { return FDatabase; }

private:
    IXMLAttributeTypeList FAttribute;
    IXMLDatabaseType FDatabase;
};

// <package name version netcore/>
class IXMLPackageType : public TXmlElement {
public:
    QString Name() const { return Attribute(QStringLiteral("name")); }
    QString Version() const { return Attribute(QStringLiteral("version")); }
    int Netcore() const { return IntAttribute(QStringLiteral("netcore")); }  // 0 when absent or not a number
    void SetName(const QString &V) { SetAttribute(QStringLiteral("name"), V); }
    void SetVersion(const QString &V) { SetAttribute(QStringLiteral("version"), V); }
    void SetNetcore(int V) { SetIntAttribute(QStringLiteral("netcore"), V); }
};

class IXMLPackagesType : public TXmlElement, public TXmlItems<IXMLPackageType> {
public:
    const IXMLPackageType &Package(int Index) const { return Item(Index); }
};

// <qv-extension id name version type author>
class IXMLQvextensionType : public TXmlElement {
public:
    QString Id() const { return Attribute(QStringLiteral("id")); }
    QString Name() const { return Attribute(QStringLiteral("name")); }
    QString Version() const { return Attribute(QStringLiteral("version")); }
    QString Type() const { return Attribute(QStringLiteral("type")); }
    QString Author() const { return Attribute(QStringLiteral("author")); }
    QString Description() const { return FDescription; }
    QString File() const { return FFile; }
    QString Script() const { return FScript; }
    QString Stylesheet() const { return FStylesheet; }
    const IXMLPackagesType &Packages() const { return FPackages; }
    IXMLPackagesType &Packages() { return FPackages; }
    QString Code() const { return FCode; }
    const IXMLProjectType &Project() const { return FProject; }
    IXMLProjectType &Project() { return FProject; }

    void SetId(const QString &V) { SetAttribute(QStringLiteral("id"), V); }
    void SetName(const QString &V) { SetAttribute(QStringLiteral("name"), V); }
    void SetVersion(const QString &V) { SetAttribute(QStringLiteral("version"), V); }
    void SetType(const QString &V) { SetAttribute(QStringLiteral("type"), V); }
    void SetAuthor(const QString &V) { SetAttribute(QStringLiteral("author"), V); }
    void SetDescription(const QString &V) { FDescription = V; }
    void SetFile(const QString &V) { FFile = V; }
    void SetScript(const QString &V) { FScript = V; }
    void SetStylesheet(const QString &V) { FStylesheet = V; }
    void SetCode(const QString &V) { FCode = V; }

private:
    QString FDescription, FFile, FScript, FStylesheet, FCode;
    IXMLPackagesType FPackages;
    IXMLProjectType FProject;
};

inline const QString RootTag = QStringLiteral("qv-extension");

// Loads an extension file. On failure returns false, leaves Out empty and sets
// Error to a text naming the file (and line and column where known).
bool LoadQvextension(const QString &FileName, IXMLQvextensionType &Out, QString &Error);

} // namespace qvextension2

using qvextension2::IXMLQvextensionType;
using qvextension2::LoadQvextension;
