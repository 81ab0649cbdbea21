#pragma once
// The theme definition file "themes/theme.xml" (root "qv-theme"): every theme
// setting once, with caption, key, kind of value, bounds and choices, grouped
// into categories. The theme editor builds its grid from it.
#include "formats/XmlBinding.h"

namespace qvtheme {

// <style name id type min max default options/> of the definition file.
class IXMLStyleType : public TXmlElement {
public:
    QString Name() const { return Attribute(QStringLiteral("name")); }  // caption
    QString Id() const { return Attribute(QStringLiteral("id")); }      // key, the same one theme files use
    QString Type() const { return Attribute(QStringLiteral("type")); }
    int Min() const { return IntAttribute(QStringLiteral("min")); }
    int Max() const { return IntAttribute(QStringLiteral("max")); }
    // Descriptive only; 0 when absent or not a whole number (no reader relies on it).
    int Default() const { return IntAttribute(QStringLiteral("default")); }
    QString Options() const { return Attribute(QStringLiteral("options")); }
    void SetName(const QString &V) { SetAttribute(QStringLiteral("name"), V); }
    void SetId(const QString &V) { SetAttribute(QStringLiteral("id"), V); }
    void SetType(const QString &V) { SetAttribute(QStringLiteral("type"), V); }
    void SetMin(int V) { SetIntAttribute(QStringLiteral("min"), V); }
    void SetMax(int V) { SetIntAttribute(QStringLiteral("max"), V); }
    void SetDefault(int V) { SetIntAttribute(QStringLiteral("default"), V); }
    void SetOptions(const QString &V) { SetAttribute(QStringLiteral("options"), V); }

    bool HasMin() const { return HasAttribute(QStringLiteral("min")); }
    bool HasMax() const { return HasAttribute(QStringLiteral("max")); }
    // "BOOLEAN", "INTEGER", "DOUBLE", "FLOAT", "COLOR", "FONT", "IMAGE"; anything else is text.
    QString TypeUpper() const { return QvAsciiUpper(Type()); }
    // The choices, split at commas only.
    QStringList OptionList() const { return QvSplitAtCommas(Options()); }
    // The conversion error of a min or max that is present but not a whole number.
    QString MinMaxError() const
    {
        const QString e = IntAttributeError(QStringLiteral("min"));
        return e.isEmpty() ? IntAttributeError(QStringLiteral("max")) : e;
    }
};

// <category name> with <style> items
class IXMLCategoryType : public TXmlElement, public TXmlItems<IXMLStyleType> {
public:
    QString Name() const { return Attribute(QStringLiteral("name")); }
    const IXMLStyleType &Style(int Index) const { return Item(Index); }
    void SetName(const QString &V) { SetAttribute(QStringLiteral("name"), V); }
};

// <qv-theme name version author> with <category> items
class IXMLQvthemeType : public TXmlElement, public TXmlItems<IXMLCategoryType> {
public:
    QString Name() const { return Attribute(QStringLiteral("name")); }
    QString Version() const { return Attribute(QStringLiteral("version")); }
    QString Author() const { return Attribute(QStringLiteral("author")); }
    const IXMLCategoryType &Category(int Index) const { return Item(Index); }
    void SetName(const QString &V) { SetAttribute(QStringLiteral("name"), V); }
    void SetVersion(const QString &V) { SetAttribute(QStringLiteral("version"), V); }
    void SetAuthor(const QString &V) { SetAttribute(QStringLiteral("author"), V); }
};

inline const QString RootTag = QStringLiteral("qv-theme");

// Loads the theme definition file. On failure returns false, leaves Out empty
// and sets Error to a text naming the file (and line and column where known).
// A style whose min or max is present but not a whole number fails the load.
bool LoadQvtheme(const QString &FileName, IXMLQvthemeType &Out, QString &Error);

} // namespace qvtheme

using qvtheme::IXMLCategoryType;
using qvtheme::IXMLQvthemeType;
using qvtheme::LoadQvtheme;
