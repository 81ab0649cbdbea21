#pragma once
// Counts the attributes of an XML file before Qt's reader sees it. Qt's reader
// compares every attribute of an element with every other one, so one element of
// many thousand attributes costs minutes; this pass costs in proportion to the file.
#include <QByteArray>
#include <QString>

namespace XmlAttributeBound {
struct TFault {
    bool Found = false;
    bool InOneElement = false; // else in the whole file
    qint64 Line = 0, Column = 0;
};
// Where an element of Data holds more than PerElement attributes or the whole file
// more than Total. A file this pass cannot read (not well-formed, an encoding no
// decoder knows) gives no fault: its reading names what is wrong.
TFault Check(const QByteArray &Data, qint64 PerElement, qint64 Total);
}
