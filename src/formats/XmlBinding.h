#pragma once
// Common ground of the definition-file readers: an element with its attributes
// kept in file order, a typed item list, and the rules every format shares.
//
// The readers load a whole file into plain value objects. An attribute that a
// file leaves out reads as an empty text (numbers as 0; test HasAttribute or the
// HasMin/HasMax helpers first). A number attribute of a setting definition that
// is present but not a number refuses the whole file with an error naming the
// file, line and column; the extension and theme definitions load such a file,
// and the reader that builds a list from it reports the attribute's conversion
// error (IntAttributeError).
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

struct TXmlNodeData;

// One element of a definition file: its attributes in file order and where it
// stood in the file (line and column; 0 for an element made in memory).
class TXmlElement {
public:
    bool HasAttribute(const QString &Name) const;
    // The attribute's text; empty when absent. Names are matched exactly.
    QString Attribute(const QString &Name) const;
    // Sets the attribute, appending it when missing (so the write order is kept).
    void SetAttribute(const QString &Name, const QString &Value);
    void RemoveAttribute(const QString &Name);
    const QList<std::pair<QString, QString>> &Attributes() const { return FAttributes; }
    // True when the attribute is present and its text is neither "0" nor
    // "False" (ASCII letters in any case). An empty text counts as on.
    bool IsFlagOn(const QString &Name) const;
    int LineNumber() const { return FLine; }
    int ColumnNumber() const { return FColumn; }
    // True when the element stood in the loaded file (single children that a
    // file leaves out read as empty elements that are not present).
    bool IsPresent() const { return FPresent; }
    // The conversion error of an attribute that is present but not a whole number
    // (the reader that builds a list from it reports it); empty otherwise.
    QString IntAttributeError(const QString &Name) const;

protected:
    int IntAttribute(const QString &Name) const;        // 0 when absent or not a whole number
    double DoubleAttribute(const QString &Name) const;  // 0 when absent or not a number
    void SetIntAttribute(const QString &Name, int Value);
    void SetDoubleAttribute(const QString &Name, double Value);

public:
    // Used by the readers: takes over the attributes and position of a parsed element.
    void AssignNode(const TXmlNodeData &Node);

private:
    QList<std::pair<QString, QString>> FAttributes;
    int FLine = 0;
    int FColumn = 0;
    bool FPresent = false;
};

// Items of one child kind, in file order. Indexes count from 0.
template <class T>
class TXmlItems {
public:
    int Count() const { return int(FItems.size()); }
    // The item at Index; an empty item when Index is outside 0..Count()-1.
    const T &Item(int Index) const
    {
        static const T Empty;
        return Index >= 0 && Index < FItems.size() ? FItems.at(Index) : Empty;
    }
    // The item at Index for changing it; nullptr when outside the list.
    T *ItemPtr(int Index) { return Index >= 0 && Index < FItems.size() ? &FItems[Index] : nullptr; }
    // Appends a new, empty item and returns it.
    T &Add()
    {
        FItems.append(T());
        return FItems.last();
    }
    // Inserts a new, empty item before Index (clamped to 0..Count()) and returns it.
    T &Insert(int Index)
    {
        const int At = Index < 0 ? 0 : (Index > FItems.size() ? int(FItems.size()) : Index);
        FItems.insert(At, T());
        return FItems[At];
    }
    void Clear() { FItems.clear(); }
    const QList<T> &Items() const { return FItems; }
    QList<T> &Items() { return FItems; }
    typename QList<T>::const_iterator begin() const { return FItems.cbegin(); }
    typename QList<T>::const_iterator end() const { return FItems.cend(); }

private:
    QList<T> FItems;
};

// Splits a choice list the way the option attributes are written: commas and
// blanks both separate items; an item in double quotes keeps its blanks and
// commas (a doubled quote inside stands for one); a comma directly after
// another comma gives an empty item, a trailing comma one empty item at the end.
QStringList QvSplitCommaText(const QString &Text);
// Splits a choice list at its commas only: blanks and double quotes belong to
// the items; an empty text gives no items.
QStringList QvSplitAtCommas(const QString &Text);

// Type names are compared after conversion to upper case (ASCII letters only).
QString QvAsciiUpper(const QString &Text);

// True when Text begins with "<?xml" in any letter case: the setting dialog's
// sign that its argument is XML text rather than a file name.
bool QvIsXmlText(const QString &Text);
