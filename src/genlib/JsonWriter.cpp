#include "genlib/JsonWriter.h"
#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

QByteArray TJsonWriter::Number(double V)
{
    if (!std::isfinite(V))
        return QByteArrayLiteral("null");
    // Whole numbers a double holds exactly are written without exponent or point.
    if (V == std::trunc(V) && std::abs(V) <= 9007199254740992.0 && !(V == 0 && std::signbit(V)))
        return QByteArray::number(qint64(V));
    return QByteArray::number(V, 'g', QLocale::FloatingPointShortest);
}

namespace {

// Bytes of a UTF-16 text as a JSON string body: quotes, backslashes and control
// characters escaped, everything else UTF-8; a lone surrogate stays an escape.
// Writes at most 6 bytes a unit to Out and returns where it ended; a surrogate
// pair may take the unit after Last when it is before End.
char *EscapeUnits(char *Out, const char16_t *&P, const char16_t *Last, const char16_t *End)
{
    static const char Hex[] = "0123456789abcdef";
    while (P != Last) {
#ifdef __SSE2__
        // Eight units at a time while they are plain ASCII.
        while (Last - P >= 8) {
            const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i *>(P));
            const __m128i Ascii = _mm_cmpeq_epi16(_mm_and_si128(V, _mm_set1_epi16(short(0xff80))), _mm_setzero_si128());
            const __m128i Special = _mm_or_si128(_mm_cmplt_epi16(V, _mm_set1_epi16(0x20)),
                                                 _mm_or_si128(_mm_cmpeq_epi16(V, _mm_set1_epi16('"')),
                                                              _mm_cmpeq_epi16(V, _mm_set1_epi16('\\'))));
            if (_mm_movemask_epi8(_mm_andnot_si128(Special, Ascii)) != 0xffff)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(Out), _mm_packus_epi16(V, V));
            Out += 8;
            P += 8;
        }
        if (P == Last)
            break;
#endif
        const char16_t U = *P++;
        if (U < 0x80) {
            if (U >= 0x20 && U != '"' && U != '\\') {
                *Out++ = char(U);
                continue;
            }
            *Out++ = '\\';
            switch (U) {
            case '"': *Out++ = '"'; break;
            case '\\': *Out++ = '\\'; break;
            case 0x8: *Out++ = 'b'; break;
            case 0xc: *Out++ = 'f'; break;
            case 0xa: *Out++ = 'n'; break;
            case 0xd: *Out++ = 'r'; break;
            case 0x9: *Out++ = 't'; break;
            default:
                *Out++ = 'u';
                *Out++ = '0';
                *Out++ = '0';
                *Out++ = Hex[U >> 4];
                *Out++ = Hex[U & 0xf];
            }
        } else if (U < 0x800) {
            *Out++ = char(0xc0 | (U >> 6));
            *Out++ = char(0x80 | (U & 0x3f));
        } else if (U < 0xd800 || U > 0xdfff) {
            *Out++ = char(0xe0 | (U >> 12));
            *Out++ = char(0x80 | ((U >> 6) & 0x3f));
            *Out++ = char(0x80 | (U & 0x3f));
        } else if (U < 0xdc00 && P != End && *P >= 0xdc00 && *P <= 0xdfff) {
            const char32_t C = 0x10000 + ((char32_t(U) - 0xd800) << 10) + (char32_t(*P++) - 0xdc00);
            *Out++ = char(0xf0 | (C >> 18));
            *Out++ = char(0x80 | ((C >> 12) & 0x3f));
            *Out++ = char(0x80 | ((C >> 6) & 0x3f));
            *Out++ = char(0x80 | (C & 0x3f));
            if (P > Last)
                break;
        } else {
            *Out++ = '\\';
            *Out++ = 'u';
            for (int Shift = 12; Shift >= 0; Shift -= 4)
                *Out++ = Hex[(U >> Shift) & 0xf];
        }
    }
    return Out;
}

} // namespace

char *TJsonWriter::EscapeLong(char *Out, QStringView Text)
{
    const char16_t *P = Text.utf16();
    const char16_t *const End = P + Text.size();
    return EscapeUnits(Out, P, End, End);
}

void TJsonWriter::AppendEscaped(QByteArray &Out, QStringView Text)
{
    const qsizetype Start = Out.size();
    Out.resize(Start + Text.size() * 6);
    const char16_t *P = Text.utf16();
    const char16_t *const End = P + Text.size();
    char *const Begin = Out.data() + Start;
    Out.resize(EscapeUnits(Begin, P, End, End) - Out.data());
}

TJsonWriter::TJsonWriter(QIODevice &Out)
    : FOut(Out), FData(new char[size_t(BufferSize)]), FCapacity(BufferSize)
{
    FOuterCounts.reserve(16);
}

void TJsonWriter::MakeRoom(qsizetype N)
{
    Flush();
    if (N > FCapacity) {
        FData.reset(new char[size_t(N)]);
        FCapacity = N;
    }
}

void TJsonWriter::WriteEscaped(QStringView Text)
{
    // In pieces, so a long text needs no more room than a piece's worst case.
    constexpr qsizetype Piece = 4096;
    const char16_t *P = Text.utf16();
    const char16_t *const End = P + Text.size();
    while (P != End) {
        const char16_t *const Last = End - P > Piece ? P + Piece : End;
        char *Out = Room((Last - P + 1) * 6);
        FLen = EscapeUnits(Out, P, Last, End) - FData.get();
    }
}

void TJsonWriter::Key(QStringView Name)
{
    BeforeValue();
    Append("\"", 1);
    WriteEscaped(Name);
    Append("\": ", 3);
    FAfterKey = true;
}

void TJsonWriter::Value(QStringView Text)
{
    BeforeValue();
    Append("\"", 1);
    WriteEscaped(Text);
    Append("\"", 1);
}

void TJsonWriter::Value(bool V)
{
    BeforeValue();
    if (V)
        Append("true", 4);
    else
        Append("false", 5);
}

void TJsonWriter::Value(qint64 V)
{
    if (V < -ExactInDouble || V > ExactInDouble) {
        // Written as the double it becomes, as a JSON document holds it.
        Value(double(V));
        return;
    }
    BeforeValue();
    char *P = Room(21);
    FLen = IntegerInto(P, V) - FData.get();
}

void TJsonWriter::Value(double V)
{
    if (V == std::trunc(V) && std::abs(V) <= double(ExactInDouble) && !(V == 0 && std::signbit(V))) {
        Value(qint64(V));
        return;
    }
    BeforeValue();
    const QByteArray Text = Number(V);
    Append(Text.constData(), Text.size());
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
        Append("null", 4);
        break;
    }
}

bool TJsonWriter::Flush()
{
    if (FLen > 0 && !FFailed)
        FFailed = FOut.write(FData.get(), FLen) != FLen;
    FLen = 0;
    return !FFailed;
}
