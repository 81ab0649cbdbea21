#pragma once
// Code snippet files (root "qv-code") of the code repository, "code/*.xml": one
// reusable piece of code and the global code it needs.
#include "formats/XmlBinding.h"

namespace qvcode {

// <qv-code name version type for author> with the texts description, code, globalcode
class IXMLQvcodeType : public TXmlElement {
public:
    QString Name() const { return Attribute(QStringLiteral("name")); }
    QString Version() const { return Attribute(QStringLiteral("version")); }
    QString Type() const { return Attribute(QStringLiteral("type")); }
    // The kind of code served: "Server", "Client" or "Template" (compared without letter case).
    QString For() const { return Attribute(QStringLiteral("for")); }
    QString Author() const { return Attribute(QStringLiteral("author")); }
    QString Description() const { return FDescription; }
    QString Code() const { return FCode; }
    QString Globalcode() const { return FGlobalcode; }
    void SetName(const QString &V) { SetAttribute(QStringLiteral("name"), V); }
    void SetVersion(const QString &V) { SetAttribute(QStringLiteral("version"), V); }
    void SetType(const QString &V) { SetAttribute(QStringLiteral("type"), V); }
    void SetFor(const QString &V) { SetAttribute(QStringLiteral("for"), V); }
    void SetAuthor(const QString &V) { SetAttribute(QStringLiteral("author"), V); }
    void SetDescription(const QString &V) { FDescription = V; }
    void SetCode(const QString &V) { FCode = V; }
    void SetGlobalcode(const QString &V) { FGlobalcode = V; }

private:
    QString FDescription, FCode, FGlobalcode;
};

inline const QString RootTag = QStringLiteral("qv-code");

// Loads a snippet file. On failure returns false, leaves Out empty and sets
// Error to a text naming the file (and line and column where known).
bool LoadQvcode(const QString &FileName, IXMLQvcodeType &Out, QString &Error);

} // namespace qvcode

using qvcode::IXMLQvcodeType;
using qvcode::LoadQvcode;
