/*
 * Reads and writes one JSON object as a list of members, leaving the parsing of values and the
 * escaping to Qt. Reading first has Qt validate the whole text, then scans the top level for the
 * span of each name and value and parses these spans one by one. Writing joins the members again,
 * either indented or compact. Only the top level keeps its order, since nested objects are held as
 * QJsonObject.
 */
#include "core/OrderedJson.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

// Skips a JSON string starting at the quote at Pos; returns the position after it.
int SkipString(const QString &T, int Pos)
{
    for (int i = Pos + 1; i < T.size(); ++i) {
        // The character after a backslash is stepped over, so an escaped quote does not end the
        // string, nor does an escaped backslash hide the quote that does.
        if (T.at(i) == QLatin1Char('\\'))
            ++i;
        else if (T.at(i) == QLatin1Char('"'))
            return i + 1;
    }
    return int(T.size());
}

QJsonValue ParseValue(const QString &Text)
{
    // The brackets make a bare value such as 5 or "x" a one-element array, which QJsonDocument
    // accepts as a document. Text that does not parse gives a null value.
    const QJsonDocument d = QJsonDocument::fromJson((QStringLiteral("[") + Text + QStringLiteral("]")).toUtf8());
    return d.isArray() && !d.array().isEmpty() ? d.array().at(0) : QJsonValue();
}

QString ValueText(const QJsonValue &V)
{
    // The reverse of ParseValue: true is written as [true] and the outer brackets are cut off, so
    // Qt does the escaping and number format.
    const QByteArray a = QJsonDocument(QJsonArray{V}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

// Nested objects and arrays with two blanks per level, as the top level.
QString Indented(const QJsonValue &V, const QString &Indent)
{
    // Indent is that of the line the value starts on; the opening bracket gets none because the
    // caller has already written the name. With an Indent of two blanks, elements stand at four
    // and the closing bracket at two.
    const QString inner = Indent + QStringLiteral("  ");
    if (V.isObject()) {
        const QJsonObject o = V.toObject();
        if (o.isEmpty())
            return QStringLiteral("{}");
        QStringList parts;
        for (auto it = o.begin(); it != o.end(); ++it)
            parts << inner + ValueText(QJsonValue(it.key())) + QStringLiteral(": ") + Indented(it.value(), inner);
        return QStringLiteral("{\n") + parts.join(QStringLiteral(",\n")) + QLatin1Char('\n') + Indent + QLatin1Char('}');
    }
    if (V.isArray()) {
        const QJsonArray a = V.toArray();
        if (a.isEmpty())
            return QStringLiteral("[]");
        QStringList parts;
        for (const QJsonValue &e : a)
            parts << inner + Indented(e, inner);
        return QStringLiteral("[\n") + parts.join(QStringLiteral(",\n")) + QLatin1Char('\n') + Indent + QLatin1Char(']');
    }
    return ValueText(V);
}

} // namespace

int FindJsonMember(const TJsonMembers &Members, const QString &Name)
{
    for (int i = 0; i < Members.size(); ++i)
        if (Members.at(i).Name == Name)
            return i;
    return -1;
}

bool ReadOrderedJsonObject(const QString &Text, TJsonMembers &Members)
{
    Members.clear();
    const QString t = Text.trimmed();
    QJsonParseError err;
    // The scan below does no syntax checks of its own and relies on this one for balanced brackets
    // and closed strings.
    const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    // The text is a valid object: walk its top level for the names and value spans.
    int i = t.indexOf(QLatin1Char('{')) + 1;
    const int n = int(t.size());
    while (i < n) {
        while (i < n && t.at(i) != QLatin1Char('"') && t.at(i) != QLatin1Char('}'))
            ++i;
        if (i >= n || t.at(i) == QLatin1Char('}'))
            break;
        const int nameEnd = SkipString(t, i);
        const QString name = ParseValue(t.mid(i, nameEnd - i)).toString();
        // Searching from nameEnd keeps a colon inside the name from being taken for the separator.
        i = t.indexOf(QLatin1Char(':'), nameEnd) + 1;
        const int start = i;
        // Counts open brackets within the value: in {"a": [1, 2], "b": 3} the comma after 1 is at
        // depth 1 and is passed, the one after ] is at depth 0 and ends the value.
        int depth = 0;
        while (i < n) {
            const QChar c = t.at(i);
            // Strings are skipped whole, so brackets and commas inside them do not count.
            if (c == QLatin1Char('"')) {
                i = SkipString(t, i);
                continue;
            }
            if (c == QLatin1Char('{') || c == QLatin1Char('['))
                ++depth;
            else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
                // This is the object's own closing brace; i stays on it so that the outer loop
                // ends there.
                if (depth == 0)
                    break;
                --depth;
            } else if (c == QLatin1Char(',') && depth == 0)
                break;
            ++i;
        }
        const QJsonValue v = ParseValue(t.mid(start, i - start).trimmed());
        // {"a":1,"b":2,"a":3} therefore gives a = 3, then b = 2.
        const int at = FindJsonMember(Members, name);
        if (at >= 0)
            Members[at].Value = v;
        else
            Members.append({name, v});
        if (i < n && t.at(i) == QLatin1Char(','))
            ++i;
    }
    return true;
}

QString WriteOrderedJsonObject(const TJsonMembers &Members)
{
    if (Members.isEmpty())
        return QStringLiteral("{}");
    QString out = QStringLiteral("{\n");
    for (int i = 0; i < Members.size(); ++i) {
        const TJsonMember &m = Members.at(i);
        // Members stand one level deep, so a nested value's closing bracket lines up with its
        // member's name.
        const QString value = Indented(m.Value, QStringLiteral("  "));
        out += QStringLiteral("  ") + ValueText(QJsonValue(m.Name)) + QStringLiteral(": ") + value;
        out += i + 1 < Members.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
    }
    out += QLatin1Char('}');
    return out;
}

QString WriteCompactJsonObject(const TJsonMembers &Members)
{
    QString out = QStringLiteral("{");
    for (int i = 0; i < Members.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += ValueText(QJsonValue(Members.at(i).Name)) + QLatin1Char(':') + ValueText(Members.at(i).Value);
    }
    out += QLatin1Char('}');
    return out;
}
