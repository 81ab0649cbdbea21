#include "genlib/JsonWriter.h"
#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

QByteArray TJsonWriter::Number(double V)
{
    if (!std::isfinite(V))
        return QByteArrayLiteral("null");
    // Whole numbers a double holds exactly are written without exponent or point.
    if (V == std::trunc(V) && std::abs(V) <= 9007199254740992.0 && !(V == 0 && std::signbit(V)))
        return QByteArray::number(qint64(V));
    return QByteArray::number(V, 'g', QLocale::FloatingPointShortest);
}

void TJsonWriter::AppendEscaped(QByteArray &Out, QStringView Text)
{
    static const char Hex[] = "0123456789abcdef";
    const char16_t *P = Text.utf16();
    const char16_t *const End = P + Text.size();
    while (P != End) {
        const char16_t U = *P++;
        if (U < 0x80) {
            if (U >= 0x20 && U != '"' && U != '\\') {
                Out.append(char(U));
                continue;
            }
            Out.append('\\');
            switch (U) {
            case '"': Out.append('"'); break;
            case '\\': Out.append('\\'); break;
            case 0x8: Out.append('b'); break;
            case 0xc: Out.append('f'); break;
            case 0xa: Out.append('n'); break;
            case 0xd: Out.append('r'); break;
            case 0x9: Out.append('t'); break;
            default:
                Out.append("u00", 3);
                Out.append(Hex[U >> 4]);
                Out.append(Hex[U & 0xf]);
            }
        } else if (U < 0x800) {
            Out.append(char(0xc0 | (U >> 6)));
            Out.append(char(0x80 | (U & 0x3f)));
        } else if (U < 0xd800 || U > 0xdfff) {
            Out.append(char(0xe0 | (U >> 12)));
            Out.append(char(0x80 | ((U >> 6) & 0x3f)));
            Out.append(char(0x80 | (U & 0x3f)));
        } else if (U < 0xdc00 && P != End && *P >= 0xdc00 && *P <= 0xdfff) {
            const char32_t C = 0x10000 + ((char32_t(U) - 0xd800) << 10) + (char32_t(*P++) - 0xdc00);
            Out.append(char(0xf0 | (C >> 18)));
            Out.append(char(0x80 | ((C >> 12) & 0x3f)));
            Out.append(char(0x80 | ((C >> 6) & 0x3f)));
            Out.append(char(0x80 | (C & 0x3f)));
        } else {
            // A lone surrogate has no UTF-8 form: it stays an escape.
            Out.append("\\u", 2);
            for (int Shift = 12; Shift >= 0; Shift -= 4)
                Out.append(Hex[(U >> Shift) & 0xf]);
        }
    }
}

void TJsonWriter::BeforeValue()
{
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    if (FCounts.isEmpty())
        return;
    if (FCounts.last()++ > 0)
        FBuffer.append(",\n", 2);
    Indent(FCounts.size());
}

void TJsonWriter::Key(QStringView Name)
{
    BeforeValue();
    FBuffer.append('"');
    AppendEscaped(FBuffer, Name);
    FBuffer.append("\": ", 3);
    FAfterKey = true;
}

void TJsonWriter::Open(char Bracket)
{
    BeforeValue();
    FBuffer.append(Bracket);
    FBuffer.append('\n');
    FCounts.append(0);
}

void TJsonWriter::Close(char Bracket)
{
    if (FCounts.isEmpty())
        return;
    if (FCounts.last() > 0)
        FBuffer.append('\n');
    FCounts.removeLast();
    Indent(FCounts.size());
    FBuffer.append(Bracket);
    if (FCounts.isEmpty())
        FBuffer.append('\n');
    Spill();
}

void TJsonWriter::Value(QStringView Text)
{
    BeforeValue();
    FBuffer.append('"');
    AppendEscaped(FBuffer, Text);
    FBuffer.append('"');
}

void TJsonWriter::Value(bool V)
{
    BeforeValue();
    FBuffer.append(V ? QByteArrayView("true") : QByteArrayView("false"));
}

void TJsonWriter::Value(double V)
{
    BeforeValue();
    FBuffer.append(Number(V));
}

void TJsonWriter::Value(const QJsonValue &V)
{
    switch (V.type()) {
    case QJsonValue::Bool: Value(V.toBool()); break;
    case QJsonValue::Double: Value(V.toDouble()); break;
    case QJsonValue::String: Value(V.toString()); break;
    case QJsonValue::Array: {
        BeginArray();
        const QJsonArray A = V.toArray();
        for (const QJsonValue &E : A)
            Value(E);
        EndArray();
        break;
    }
    case QJsonValue::Object: {
        BeginObject();
        const QJsonObject O = V.toObject();
        for (auto It = O.constBegin(); It != O.constEnd(); ++It) {
            Key(It.key());
            Value(It.value());
        }
        EndObject();
        break;
    }
    default:
        BeforeValue();
        FBuffer.append("null", 4);
        break;
    }
}

bool TJsonWriter::Flush()
{
    if (!FBuffer.isEmpty() && !FFailed) {
        FFailed = FOut.write(FBuffer) != FBuffer.size();
    }
    FBuffer.resize(0);   // keeps its room for the next part
    return !FFailed;
}
