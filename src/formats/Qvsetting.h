#pragma once
// Setting-definition files (root "qv-setting"): sections of named settings from
// which the setting-grid dialog builds its rows. Used for "src/settings.xml",
// "src/locale.xml", "src/field.xml", "src/convert.xml" and the built-in texts of
// the custom-field and custom-file dialogs.
#include "formats/XmlBinding.h"

class QDomDocument;

namespace settings {

// <setting name id options min max type value [hidden] [readonly]/>
class IXMLSettingType : public TXmlElement {
public:
    QString Name() const { return Attribute(QStringLiteral("name")); }  // caption
    QString Id() const { return Attribute(QStringLiteral("id")); }      // key, compared without letter case
    QString Options() const { return Attribute(QStringLiteral("options")); }
    double Min() const { return DoubleAttribute(QStringLiteral("min")); }
    double Max() const { return DoubleAttribute(QStringLiteral("max")); }
    QString Type() const { return Attribute(QStringLiteral("type")); }
    QString Value() const { return Attribute(QStringLiteral("value")); }
    void SetName(const QString &V) { SetAttribute(QStringLiteral("name"), V); }
    void SetId(const QString &V) { SetAttribute(QStringLiteral("id"), V); }
    void SetOptions(const QString &V) { SetAttribute(QStringLiteral("options"), V); }
    void SetMin(double V) { SetDoubleAttribute(QStringLiteral("min"), V); }
    void SetMax(double V) { SetDoubleAttribute(QStringLiteral("max"), V); }
    void SetType(const QString &V) { SetAttribute(QStringLiteral("type"), V); }
    void SetValue(const QString &V) { SetAttribute(QStringLiteral("value"), V); }

    bool HasMin() const { return HasAttribute(QStringLiteral("min")); }
    bool HasMax() const { return HasAttribute(QStringLiteral("max")); }
    // The type in upper case: "BOOLEAN", "INTEGER", "DOUBLE", "FLOAT", "FONT",
    // "MEMO", "IMAGE"; anything else (or nothing) is a plain text setting.
    QString TypeUpper() const { return QvAsciiUpper(Type()); }
    // The allowed values when Options() is not empty (see QvSplitCommaText).
    QStringList OptionList() const { return QvSplitCommaText(Options()); }
    // The two attributes the dialog reads straight from the element.
    bool IsHidden() const { return IsFlagOn(QStringLiteral("hidden")); }
    bool IsReadOnly() const { return IsFlagOn(QStringLiteral("readonly")); }
};

// <section name> with <setting> items
class IXMLSectionType : public TXmlElement, public TXmlItems<IXMLSettingType> {
public:
    QString Name() const { return Attribute(QStringLiteral("name")); }
    const IXMLSettingType &Setting(int Index) const { return Item(Index); }
    void SetName(const QString &V) { SetAttribute(QStringLiteral("name"), V); }
};

// <qv-setting name version author> with <section> items
class IXMLQvsettingType : public TXmlElement, public TXmlItems<IXMLSectionType> {
public:
    QString Name() const { return Attribute(QStringLiteral("name")); }
    QString Version() const { return Attribute(QStringLiteral("version")); }
    QString Author() const { return Attribute(QStringLiteral("author")); }
    const IXMLSectionType &Section(int Index) const { return Item(Index); }
    void SetName(const QString &V) { SetAttribute(QStringLiteral("name"), V); }
    void SetVersion(const QString &V) { SetAttribute(QStringLiteral("version"), V); }
    void SetAuthor(const QString &V) { SetAttribute(QStringLiteral("author"), V); }
};

inline const QString RootTag = QStringLiteral("qv-setting");

// Loads a setting-definition file. On failure returns false, leaves Out empty
// and sets Error to a text naming the file (and line and column where known).
bool LoadQvsetting(const QString &FileName, IXMLQvsettingType &Out, QString &Error);
// Binds the root of a document that the caller has loaded (for instance from
// XML text). SourceName names the document in error texts.
bool GetQvsetting(const QDomDocument &Document, IXMLQvsettingType &Out, QString &Error,
                  const QString &SourceName = QStringLiteral("XML text"));
// Parses XML text in this format (the dialog's "<?xml ..." argument) and binds it.
bool LoadQvsettingText(const QString &XmlText, IXMLQvsettingType &Out, QString &Error,
                       const QString &SourceName = QStringLiteral("XML text"));

} // namespace settings

using settings::GetQvsetting;
using settings::IXMLQvsettingType;
using settings::IXMLSectionType;
using settings::IXMLSettingType;
using settings::LoadQvsetting;
using settings::LoadQvsettingText;
