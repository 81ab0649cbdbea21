#pragma once
// Language files (root "qv-language") of "languages/*.xml": the phrases of one
// user-interface language of the generated application. The designer itself
// reads only the identity (id, name, desc).
#include "formats/XmlBinding.h"

namespace lang {

// <phrase id value client/>
class IXMLPhraseType : public TXmlElement {
public:
    QString Id() const { return Attribute(QStringLiteral("id")); }
    QString Value() const { return Attribute(QStringLiteral("value")); }
    QString Client() const { return Attribute(QStringLiteral("client")); }
    void SetId(const QString &V) { SetAttribute(QStringLiteral("id"), V); }
    void SetValue(const QString &V) { SetAttribute(QStringLiteral("value"), V); }
    void SetClient(const QString &V) { SetAttribute(QStringLiteral("client"), V); }
};

// <qv-language date version id name desc author> with <phrase> items
class IXMLQvlanguageType : public TXmlElement, public TXmlItems<IXMLPhraseType> {
public:
    QString Date() const { return Attribute(QStringLiteral("date")); }
    QString Version() const { return Attribute(QStringLiteral("version")); }
    QString Id() const { return Attribute(QStringLiteral("id")); }
    QString Name() const { return Attribute(QStringLiteral("name")); }
    QString Desc() const { return Attribute(QStringLiteral("desc")); }
    QString Author() const { return Attribute(QStringLiteral("author")); }
    const IXMLPhraseType &Phrase(int Index) const { return Item(Index); }
    void SetDate(const QString &V) { SetAttribute(QStringLiteral("date"), V); }
    void SetVersion(const QString &V) { SetAttribute(QStringLiteral("version"), V); }
    void SetId(const QString &V) { SetAttribute(QStringLiteral("id"), V); }
    void SetName(const QString &V) { SetAttribute(QStringLiteral("name"), V); }
    void SetDesc(const QString &V) { SetAttribute(QStringLiteral("desc"), V); }
    void SetAuthor(const QString &V) { SetAttribute(QStringLiteral("author"), V); }
};

inline const QString RootTag = QStringLiteral("qv-language");

// Loads a language file. On failure returns false, leaves Out empty and sets
// Error to a text naming the file (and line and column where known).
bool LoadQvlanguage(const QString &FileName, IXMLQvlanguageType &Out, QString &Error);

} // namespace lang

using lang::IXMLPhraseType;
using lang::IXMLQvlanguageType;
using lang::LoadQvlanguage;

// One installed language file: its file name below "languages/", whether the project
// has chosen it, and (once the file has been read) its id and description.
struct TLangProp {
    QString Id, Desc, XmlFile;
    bool Selected = false;
};
