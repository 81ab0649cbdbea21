#pragma once
// The readers' intermediate form: a parsed element tree with attributes, text
// and positions. Every format binds its typed objects from this tree, whether
// the text came from a file, a string or a document the caller had loaded.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QDomDocument;

struct TXmlNodeData {
    QString Tag;
    QList<std::pair<QString, QString>> Attrs;
    QString Text;  // every character of the element's content, child elements' text included, in file order
    int Line = 0;
    int Column = 0;
    std::vector<TXmlNodeData> Children;

    // The first child element with this tag (exact match), or nullptr.
    const TXmlNodeData *FirstChild(const QString &ChildTag) const;
};

// Deepest element nesting the readers accept; the formats need six levels.
constexpr int XmlMaxDepth = 64;
// Most elements a definition file holds: the largest (language files, code bases)
// hold a few thousand.
constexpr qint64 XmlMaxElements = 200'000;
// Largest definition file the readers load.
constexpr qint64 XmlMaxFileSize = 32 * 1024 * 1024;

// Parses XML bytes (encoding from the declaration or byte-order mark). Source is
// the file name or description used in error texts.
bool ParseXmlBytes(const QByteArray &Data, const QString &Source, TXmlNodeData &Root, QString &Error);
// Parses XML that is already text (an encoding declaration is ignored).
bool ParseXmlString(const QString &Text, const QString &Source, TXmlNodeData &Root, QString &Error);
// Reads and parses a file: "File <name> not found." when it is missing.
bool ReadXmlFile(const QString &FileName, TXmlNodeData &Root, QString &Error);
// Converts a document that the caller has loaded.
bool DomToNodeTree(const QDomDocument &Document, const QString &Source, TXmlNodeData &Root, QString &Error);

// Builds the common error text "<source> (line L, column C): <message>".
QString XmlPositionError(const QString &Source, int Line, int Column, const QString &Message);

// Checks while binding: the root tag and the number attributes.
class TXmlBindContext {
public:
    explicit TXmlBindContext(QString Source) : FSource(std::move(Source)) {}
    bool CheckRoot(const TXmlNodeData &Root, const QString &RootTag);
    // Present attributes must hold a whole number (int range) or a number.
    bool CheckInt(const TXmlNodeData &Node, const QString &Name);
    bool CheckDouble(const TXmlNodeData &Node, const QString &Name);
    bool Failed() const { return !FError.isEmpty(); }
    const QString &Error() const { return FError; }

private:
    QString FSource;
    QString FError;
    bool Fail(const TXmlNodeData &Node, const QString &Message);
};

// Parsing of number attribute texts (leading and trailing blanks allowed).
bool QvParseInt(const QString &Text, int &Value);
bool QvParseDouble(const QString &Text, double &Value);

// Parses with Parse, then binds with Bind (Root, Context, Out), which checks the
// root tag and the number attributes through the context. Out is replaced only
// on success; on failure it is left empty and Error names the source. Nothing
// thrown below escapes.
template <class T, class F>
bool XmlParseAndBind(const QString &Source, const std::function<bool(TXmlNodeData &, QString &)> &Parse,
                     T &Out, QString &Error, F Bind)
{
    try {
        TXmlNodeData root;
        if (!Parse(root, Error)) {
            Out = T();
            return false;
        }
        TXmlBindContext ctx(Source);
        T result;
        Bind(root, ctx, result);
        if (ctx.Failed()) {
            Out = T();
            Error = ctx.Error();
            return false;
        }
        Out = std::move(result);
        Error.clear();
        return true;
    } catch (...) {
        Out = T();
        Error = QStringLiteral("Failed to load %1.").arg(Source);
        return false;
    }
}

template <class T, class F>
bool XmlLoadFileAndBind(const QString &FileName, T &Out, QString &Error, F Bind)
{
    return XmlParseAndBind(
        FileName, [&](TXmlNodeData &Root, QString &Err) { return ReadXmlFile(FileName, Root, Err); }, Out, Error, Bind);
}
