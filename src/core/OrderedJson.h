#pragma once
// JSON objects whose member order matters (locale files, the project's package list):
// QJsonObject sorts its members, so these routines read and write the members of one
// object in the order of the text.
#include <QJsonValue>
#include <QList>
#include <QString>

struct TJsonMember {
    QString Name;
    QJsonValue Value;
};
using TJsonMembers = QList<TJsonMember>;

// The members of the JSON object in Text, in text order (a name given twice keeps its
// place and its last value, as a JSON reader would). False, and Members empty, when the
// trimmed text is not a JSON object.
bool ReadOrderedJsonObject(const QString &Text, TJsonMembers &Members);
// The object as indented JSON text ("{}" when there are no members), "\n" line breaks.
QString WriteOrderedJsonObject(const TJsonMembers &Members);
// The object as JSON text on one line, without blanks, the members in their order.
QString WriteCompactJsonObject(const TJsonMembers &Members);
// The index of the member named Name (exact), -1 when none.
int FindJsonMember(const TJsonMembers &Members, const QString &Name);
