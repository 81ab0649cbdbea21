#pragma once
// A report project ("*.tkw", "*.ovq", "*.qzx") as the import takes it: its elements
// are counted first, keeping nothing, then read into what the import uses, without
// a document of the whole file. Its
// "Database" (the first of that name below the root), the "CustomView" elements
// below the root, every "Report" element wherever it is, with its "Chart"
// children, and the "Chart" elements below the root. Every other element is
// read past. Each kept element remembers its place in the file (its number
// among all elements, the root being 0), so the import can mark it afterwards.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <utility>

namespace KXPReportProject {

// The attributes of one element, in file order.
struct TElement {
    qint64 Number = -1;
    QList<std::pair<QString, QString>> Attributes;
    // Default when the element has no attribute of that name.
    QString Attribute(const QString &Name, const QString &Default = QString()) const;
};

struct TReport {
    TElement Element;
    QList<TElement> Charts;
};

struct TDocument {
    bool HasDatabase = false;
    TElement Database;
    QList<TElement> CustomViews;
    QList<TReport> Reports;
    QList<TElement> Charts;   // charts of the database's own tables and views
};

// The deepest nesting and the most elements a report project may hold: it
// describes at most as many reports and views as a project holds objects, and
// as many charts as a project holds charts, with room for what its own program
// keeps beside them.
constexpr int MaxDepth = 64;
constexpr qint64 MaxElements = 1'000'000;

// Reads Data; false with Fault when the file is not well-formed XML (Syntax set;
// "(line 3, column 7): ...") or holds more than the bounds allow (what it passes,
// with the place where it did).
bool Read(const QByteArray &Data, TDocument &Doc, QString &Fault, bool &Syntax);

// Data again, with the attributes RootAttributes set on the root element and
// Attribute set on each element whose number is in Marked; everything else is
// written as it was read. False with Fault when Data does not read.
bool Mark(const QByteArray &Data, const QList<std::pair<QString, QString>> &RootAttributes, const QSet<qint64> &Marked,
          const std::pair<QString, QString> &Attribute, QByteArray &Out, QString &Fault);
}
