#pragma once
// Theme files (root "theme"): a named set of values for the theme settings, one
// <style id value/> per setting key. "themes/bootstrap.xml" and
// "themes/adminlte.xml" are the base themes; the theme export writes new ones.
#include "formats/XmlBinding.h"

namespace theme {

// <style id value/> of a theme file.
class IXMLStyleType : public TXmlElement {
public:
    QString Id() const { return Attribute(QStringLiteral("id")); }
    QString Value() const { return Attribute(QStringLiteral("value")); }
    void SetId(const QString &V) { SetAttribute(QStringLiteral("id"), V); }
    void SetValue(const QString &V) { SetAttribute(QStringLiteral("value"), V); }
};

// <theme name version author> with <style> items
class IXMLThemeType : public TXmlElement, public TXmlItems<IXMLStyleType> {
public:
    QString Name() const { return Attribute(QStringLiteral("name")); }
    QString Version() const { return Attribute(QStringLiteral("version")); }
    QString Author() const { return Attribute(QStringLiteral("author")); }
    const IXMLStyleType &Style(int Index) const { return Item(Index); }
    void SetName(const QString &V) { SetAttribute(QStringLiteral("name"), V); }
    void SetVersion(const QString &V) { SetAttribute(QStringLiteral("version"), V); }
    void SetAuthor(const QString &V) { SetAttribute(QStringLiteral("author"), V); }

    // The first style with this id (exact match), or nullptr.
    const IXMLStyleType *FindStyle(const QString &Id) const;
    // The document text: XML declaration version "1.0", UTF-8, one element per
    // line, indented; attributes in the order they were set.
    QString Xml() const;
    // Writes Xml() to FileName (replacing it in one step). Nothing is added that
    // the caller did not set: a theme made by NewTheme has no author unless one
    // is given. On failure returns false and sets Error naming the file.
    bool Save(const QString &FileName, QString &Error) const;
};

inline const QString RootTag = QStringLiteral("theme");

// Loads a theme file. On failure returns false, leaves Out empty and sets
// Error to a text naming the file (and line and column where known).
bool LoadTheme(const QString &FileName, IXMLThemeType &Out, QString &Error);
// A new, empty theme for the theme export.
IXMLThemeType NewTheme();

} // namespace theme

using theme::IXMLThemeType;
using theme::LoadTheme;
using theme::NewTheme;
