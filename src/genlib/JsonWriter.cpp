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

namespace {

// Buffers of writers that finished, kept for the next ones: memory of this size
// fresh from the system is mapped page by page as it is first filled, which
// costs more than the filling, and given back with a flush of every processor's
// address cache.
std::mutex SpareLock;
std::vector<std::unique_ptr<char[]>> Spares;

} // namespace

std::unique_ptr<char[]> TJsonWriter::TakeBuffer()
{
    {
        const std::lock_guard Lock(SpareLock);
        if (!Spares.empty()) {
            std::unique_ptr<char[]> B = std::move(Spares.back());
            Spares.pop_back();
            return B;
        }
    }
    return std::unique_ptr<char[]>(new char[size_t(BufferSize)]);
}

void TJsonWriter::KeepBuffer(std::unique_ptr<char[]> Buffer, qsizetype Capacity)
{
    if (!Buffer || Capacity != BufferSize)
        return;
    const std::lock_guard Lock(SpareLock);
    if (Spares.size() < size_t(MaxBuffers))
        Spares.push_back(std::move(Buffer));
}

TJsonWriter::TJsonWriter(QIODevice &Out)
    : FOut(Out), FData(TakeBuffer()), FCapacity(BufferSize)
{
    FOuterCounts.reserve(16);
}

TJsonWriter::~TJsonWriter()
{
    Abandon();
    KeepBuffer(std::move(FData), FCapacity);
    for (TBuffer &B : FEmpty)
        KeepBuffer(std::move(B.Data), B.Capacity);
}

void TJsonWriter::MakeRoom(qsizetype N)
{
    HandOver();
    if (N > FCapacity) {
        KeepBuffer(std::move(FData), FCapacity);
        FData.reset(new char[size_t(N)]);
        FCapacity = N;
    }
}

void TJsonWriter::HandOver()
{
    if (FLen == 0)
        return;
    if (FStop || Failed()) {
        // Nothing more reaches the device.
        FLen = 0;
        return;
    }
    std::unique_lock Lock(FLock);
    if (!FThread.joinable())
        FThread = std::thread(&TJsonWriter::WriteHandedOver, this);
    FHanded.push_back(TBuffer{std::move(FData), FCapacity, FLen});
    FChanged.notify_all();
    FLen = 0;
    if (FEmpty.empty() && FBuffers < MaxBuffers) {
        ++FBuffers;
        Lock.unlock();
        FData = TakeBuffer();
        FCapacity = BufferSize;
        return;
    }
    FChanged.wait(Lock, [this] { return !FEmpty.empty(); });
    FData = std::move(FEmpty.back().Data);
    FCapacity = FEmpty.back().Capacity;
    FEmpty.pop_back();
}

void TJsonWriter::WriteHandedOver()
{
    std::unique_lock Lock(FLock);
    for (;;) {
        FChanged.wait(Lock, [this] { return FStop || !FHanded.empty(); });
        if (FStop)
            return;
        TBuffer B = std::move(FHanded.front());
        FHanded.pop_front();
        FWriting = true;
        Lock.unlock();
        if (!Failed() && FOut.write(B.Data.get(), B.Len) != B.Len)
            FFailed.store(true, std::memory_order_release);
        Lock.lock();
        FWriting = false;
        B.Len = 0;
        FEmpty.push_back(std::move(B));
        FChanged.notify_all();
    }
}

bool TJsonWriter::Flush()
{
    if (!FThread.joinable()) {
        // Nothing handed over yet: the device takes the bytes on this thread.
        if (FLen > 0 && !FStop && !Failed() && FOut.write(FData.get(), FLen) != FLen)
            FFailed.store(true, std::memory_order_release);
        FLen = 0;
        return !FStop && !Failed();
    }
    HandOver();
    if (!FStop) {
        std::unique_lock Lock(FLock);
        FChanged.wait(Lock, [this] { return FHanded.empty() && !FWriting; });
    }
    return !FStop && !Failed();
}

void TJsonWriter::Abandon()
{
    if (FThread.joinable()) {
        {
            const std::lock_guard Lock(FLock);
            FStop = true;
        }
        FChanged.notify_all();
        FThread.join();
        for (TBuffer &B : FHanded)
            FEmpty.push_back(std::move(B));
        FHanded.clear();
    }
    FStop = true;
    FLen = 0;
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
