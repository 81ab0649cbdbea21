#pragma once
// Keys of names that compare without regard to letter case, made in one piece:
// a grid of many fields asks for thousands of them.
#include <QString>
#include <algorithm>

// Appends Part to Key case-folded (Fold) or in lower case; plain ASCII, as names
// mostly are, without a copy of its own.
inline void AppendCaseless(QString &Key, const QString &Part, bool Fold)
{
    if (!std::all_of(Part.cbegin(), Part.cend(), [](QChar C) { return C.unicode() < 128; })) {
        Key += Fold ? Part.toCaseFolded() : Part.toLower();
        return;
    }
    for (const QChar C : Part)
        Key += C >= u'A' && C <= u'Z' ? QChar(C.unicode() + 32) : C;
}
