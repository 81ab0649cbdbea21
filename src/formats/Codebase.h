#pragma once
// The code-base file "src/aspnetcodebase.xml" (root "velobrix.codebase"): every
// server event, client script and template that a project can customise, as a
// four-level tree customscripts > scriptcode > scripts > script, and the default
// code of each script per language in the repeated <Code> elements.
#include "formats/XmlBinding.h"

namespace aspcodebase {

// <script name/>: one event or script, a leaf of the events tree.
class IXMLScriptType : public TXmlElement {
public:
    QString Name() const { return Attribute(QStringLiteral("name")); }
    void SetName(const QString &V) { SetAttribute(QStringLiteral("name"), V); }
};

// <scripts for id>: a page or report kind; "for" is the caption, "id" the script id.
class IXMLScriptsType : public TXmlElement, public TXmlItems<IXMLScriptType> {
public:
    QString For() const { return Attribute(QStringLiteral("for")); }
    QString Id() const { return Attribute(QStringLiteral("id")); }
    const IXMLScriptType &Script(int Index) const { return Item(Index); }
    void SetFor(const QString &V) { SetAttribute(QStringLiteral("for"), V); }
    void SetId(const QString &V) { SetAttribute(QStringLiteral("id"), V); }
};

// <scriptcode type desc>: a code kind ("Global", "Table" ...).
class IXMLScriptcodeType : public TXmlElement, public TXmlItems<IXMLScriptsType> {
public:
    QString Type() const { return Attribute(QStringLiteral("type")); }
    QString Desc() const { return Attribute(QStringLiteral("desc")); }
    const IXMLScriptsType &Scripts(int Index) const { return Item(Index); }
    void SetType(const QString &V) { SetAttribute(QStringLiteral("type"), V); }
    void SetDesc(const QString &V) { SetAttribute(QStringLiteral("desc"), V); }
};

// <customscripts type desc id>: a top-level group; its type is the script type.
class IXMLCustomscriptsType : public TXmlElement, public TXmlItems<IXMLScriptcodeType> {
public:
    QString Type() const { return Attribute(QStringLiteral("type")); }
    QString Desc() const { return Attribute(QStringLiteral("desc")); }
    QString Id() const { return Attribute(QStringLiteral("id")); }
    const IXMLScriptcodeType &Scriptcode(int Index) const { return Item(Index); }
    void SetType(const QString &V) { SetAttribute(QStringLiteral("type"), V); }
    void SetDesc(const QString &V) { SetAttribute(QStringLiteral("desc"), V); }
    void SetId(const QString &V) { SetAttribute(QStringLiteral("id"), V); }
};

// <Code ScriptType CodeType Name Language>default code</Code>
class IXMLCodeType : public TXmlElement {
public:
    QString ScriptType() const { return Attribute(QStringLiteral("ScriptType")); }
    QString CodeType() const { return Attribute(QStringLiteral("CodeType")); }
    QString Name() const { return Attribute(QStringLiteral("Name")); }
    QString Language() const { return Attribute(QStringLiteral("Language")); }
    // The element's own text as it stands in the file (not trimmed).
    QString Text() const { return FText; }
    void SetScriptType(const QString &V) { SetAttribute(QStringLiteral("ScriptType"), V); }
    void SetCodeType(const QString &V) { SetAttribute(QStringLiteral("CodeType"), V); }
    void SetName(const QString &V) { SetAttribute(QStringLiteral("Name"), V); }
    void SetLanguage(const QString &V) { SetAttribute(QStringLiteral("Language"), V); }
    void SetText(const QString &V) { FText = V; }

private:
    QString FText;
};

class IXMLCustomscriptsTypeList : public TXmlItems<IXMLCustomscriptsType> {};
class IXMLCodeTypeList : public TXmlItems<IXMLCodeType> {};

// <velobrix.codebase date version desc author>
class IXMLVelobrixcodebaseType : public TXmlElement {
public:
    QString Date() const { return Attribute(QStringLiteral("date")); }
    QString Version() const { return Attribute(QStringLiteral("version")); }
    QString Desc() const { return Attribute(QStringLiteral("desc")); }
    QString Author() const { return Attribute(QStringLiteral("author")); }
    const IXMLCustomscriptsTypeList &Customscripts() const { return FCustomscripts; }
    IXMLCustomscriptsTypeList &Customscripts() { return FCustomscripts; }
    const IXMLCodeTypeList &Code() const { return FCode; }
    IXMLCodeTypeList &Code() { return FCode; }
    void SetDate(const QString &V) { SetAttribute(QStringLiteral("date"), V); }
    void SetVersion(const QString &V) { SetAttribute(QStringLiteral("version"), V); }
    void SetDesc(const QString &V) { SetAttribute(QStringLiteral("desc"), V); }
    void SetAuthor(const QString &V) { SetAttribute(QStringLiteral("author"), V); }

    // The first <Code> whose ScriptType, CodeType, Name and Language equal the
    // arguments exactly (letter case included), or nullptr.
    const IXMLCodeType *FindCode(const QString &ScriptType, const QString &CodeType, const QString &Name,
                                 const QString &Language) const;
    // The trimmed text of FindCode; empty when there is no match.
    QString DefaultCode(const QString &ScriptType, const QString &CodeType, const QString &Name,
                        const QString &Language) const;

private:
    IXMLCustomscriptsTypeList FCustomscripts;
    IXMLCodeTypeList FCode;
};

inline const QString RootTag = QStringLiteral("velobrix.codebase");

// Loads the code-base file. On failure returns false, leaves Out empty and sets
// Error to a text naming the file (and line and column where known).
bool LoadCodebase(const QString &FileName, IXMLVelobrixcodebaseType &Out, QString &Error);

} // namespace aspcodebase

using aspcodebase::IXMLVelobrixcodebaseType;
using aspcodebase::LoadCodebase;
