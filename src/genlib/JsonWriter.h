#pragma once
// Writes JSON to a device as it is produced, in the indented layout of
// QJsonDocument::toJson (four blanks a level, keys of a QJsonObject in its
// order), so a large document never has to be built in memory first. The caller
// gives the members of an object in the order QJsonObject keeps them (sorted);
// values that are QJsonValue (small objects built the usual way) are written in
// their own order.
#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVarLengthArray>

class QIODevice;

class TJsonWriter {
public:
    explicit TJsonWriter(QIODevice &Out) : FOut(Out) { FBuffer.reserve(BufferSize + 4096); }

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // The key of the next value, inside an object.
    void Key(QStringView Name);

    void Value(QStringView Text);
    void Value(const QString &Text) { Value(QStringView(Text)); }
    void Value(bool V);
    void Value(double V);
    void Value(int V) { Value(double(V)); }
    void Value(const QJsonValue &V);

    template <class T> void Member(QStringView Name, const T &V)
    {
        Key(Name);
        Value(V);
    }
    // A member written only when the text is not empty.
    void MemberIfAny(QStringView Name, const QString &Text)
    {
        if (!Text.isEmpty())
            Member(Name, Text);
    }

    // Writes what is buffered; false when the device refused bytes.
    bool Flush();
    bool Failed() const { return FFailed; }

    // The text of a number and of a string as QJsonDocument writes them.
    static QByteArray Number(double V);
    static void AppendEscaped(QByteArray &Out, QStringView Text);

private:
    static constexpr qsizetype BufferSize = 256 * 1024;
    void BeforeValue();
    void Indent(qsizetype Levels) { FBuffer.append(Levels * 4, ' '); }
    void Open(char Bracket);
    void Close(char Bracket);
    void Spill()
    {
        if (FBuffer.size() >= BufferSize)
            Flush();
    }

    QIODevice &FOut;
    QByteArray FBuffer;
    QVarLengthArray<qsizetype, 16> FCounts;   // values written in each open container
    bool FAfterKey = false;
    bool FFailed = false;
};
