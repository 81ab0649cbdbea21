#pragma once
// Writes JSON to a device as it is produced, in the indented layout of
// QJsonDocument::toJson (four blanks a level, keys of a QJsonObject in its
// order), so a large document never has to be built in memory first. The caller
// gives the members of an object in the order QJsonObject keeps them (sorted);
// values that are QJsonValue (small objects built the usual way) are written in
// their own order.
//
// The text goes straight into one buffer that is handed to the device whenever
// it fills; member names given as plain string literals are copied as they are
// (they must be ASCII that needs no escape), numbers that are whole are written
// without going through floating point, and texts are escaped in one pass.
#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

class QIODevice;

// Blocks of memory that the part writers of one document fill and that are
// handed back once written, so a large document reuses a few blocks; taken and
// given from any thread.
class TJsonBlockPool {
public:
    static constexpr qsizetype BlockSize = 256 * 1024;
    std::unique_ptr<char[]> Take();
    void Give(std::unique_ptr<char[]> Block);

private:
    std::mutex FLock;
    std::vector<std::unique_ptr<char[]>> FFree;
};

// ",\n" and 64 blanks.
struct TJsonWriterIndent {
    char Text[66];
    constexpr TJsonWriterIndent() : Text{}
    {
        Text[0] = ',';
        Text[1] = '\n';
        for (int i = 2; i < 66; ++i)
            Text[i] = ' ';
    }
};
inline constexpr TJsonWriterIndent JsonWriterIndent;

class TJsonWriter {
public:
    explicit TJsonWriter(QIODevice &Out);
    // A writer of a part of a document, kept in blocks of Pool until the
    // document's writer writes it (WritePart): its values go on inside Level
    // open containers, the innermost taken to hold values already.
    TJsonWriter(TJsonBlockPool &Pool, qsizetype Level);
    ~TJsonWriter();
    TJsonWriter(const TJsonWriter &) = delete;
    TJsonWriter &operator=(const TJsonWriter &) = delete;

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // The key of the next value, inside an object.
    void Key(QStringView Name);
    // A key known when the program is built: ASCII letters, digits and the like,
    // nothing that needs an escape.
    template <size_t N> void Key(const char (&Name)[N])
    {
        FLen = KeyInto(Name, 0) - FData.get();
        FAfterKey = true;
    }
    void Value(QStringView Text);
    void Value(const QString &Text) { Value(QStringView(Text)); }
    void Value(bool V);
    void Value(double V);
    void Value(int V) { Value(qint64(V)); }
    void Value(qint64 V);
    void Value(const QJsonValue &V);

    template <size_t N, class T> void Member(const char (&Name)[N], const T &V)
    {
        Key(Name);
        Value(V);
    }
    // The common members in one step: the separator, the key and the value.
    template <size_t N> void Member(const char (&Name)[N], bool V)
    {
        // Eight bytes copied either way (the room is there): one store.
        char *P = KeyInto(Name, 8);
        std::memcpy(P, V ? "true\0\0\0" : "false\0\0", 8);
        FLen = P + (V ? 4 : 5) - FData.get();
    }
    template <size_t N> void Member(const char (&Name)[N], int V) { Member(Name, qint64(V)); }
    template <size_t N> void Member(const char (&Name)[N], qint64 V)
    {
        if (V < -ExactInDouble || V > ExactInDouble) {
            Key(Name);
            Value(V);
            return;
        }
        FLen = IntegerInto(KeyInto(Name, 21), V) - FData.get();
    }
    template <size_t N> void Member(const char (&Name)[N], QStringView V)
    {
        if (V.size() > ShortText) {
            Key(Name);
            Value(V);
            return;
        }
        char *P = KeyInto(Name, 2 + V.size() * 6);
        *P++ = '"';
        P = EscapeInto(P, V);
        *P++ = '"';
        FLen = P - FData.get();
    }
    template <size_t N> void Member(const char (&Name)[N], const QString &V) { Member(Name, QStringView(V)); }
    template <class T> void Member(QStringView Name, const T &V)
    {
        Key(Name);
        Value(V);
    }
    // A member written only when the text is not empty.
    template <size_t N> void MemberIfAny(const char (&Name)[N], const QString &Text)
    {
        if (!Text.isEmpty())
            Member(Name, Text);
    }

    // Writes what is buffered; false when the device refused bytes.
    bool Flush();
    bool Failed() const { return FFailed; }
    // Why the device refused bytes.
    QString ErrorString() const;
    qsizetype Level() const { return FLevel; }
    // Writes what Part holds as more values of the innermost container (Part
    // was made with this writer's level); its blocks go back to their pool.
    // False when the device refused bytes.
    bool WritePart(TJsonWriter &Part);
    // Blocks of Pool that wait to be written become this writer's own, so Pool
    // may go before the document is flushed.
    void LetGoOf(const TJsonBlockPool &Pool);
    // A part's text for the caller beside its JSON, such as a progress line:
    // the note of the item being formatted (see JsonWriteInParallel).
    void Note(QString Text) { FNote = std::move(Text); }

    // The text of a number and of a string as QJsonDocument writes them.
    static QByteArray Number(double V);
    static void AppendEscaped(QByteArray &Out, QStringView Text);

private:
    static constexpr qsizetype BufferSize = 256 * 1024;
    static constexpr qsizetype ShortText = 1024;
    // ",\n" and blanks: the separator and indent of a member up to MaxBlockLevel
    // deep, copied as one block of IndentBlock bytes.
    static constexpr qsizetype IndentBlock = 64;
    static constexpr qsizetype MaxBlockLevel = (IndentBlock - 2) / 4;
    static constexpr const char *SeparatorAndIndent = JsonWriterIndent.Text;
    static_assert(sizeof(JsonWriterIndent.Text) == IndentBlock + 2);
    static constexpr qint64 ExactInDouble = 9007199254740992;   // 2^53: whole doubles up to it are exact
    // The decimal digits of V into Out (room for 20 bytes); returns where they end.
    static char *IntegerInto(char *Out, qint64 V)
    {
        quint64 A = V < 0 ? quint64(0) - quint64(V) : quint64(V);
        if (V < 0)
            *Out++ = '-';
        if (A < 10) {
            *Out = char('0' + A);
            return Out + 1;
        }
        if (A < 100) {
            Out[0] = char('0' + A / 10);
            Out[1] = char('0' + A % 10);
            return Out + 2;
        }
        char Digits[20];
        int N = 0;
        do {
            Digits[N++] = char('0' + A % 10);
            A /= 10;
        } while (A);
        while (N)
            *Out++ = Digits[--N];
        return Out;
    }
#ifdef __SSE2__
    // Of eight units, those that are not plain ASCII to copy as they are (a control,
    // a quote, a backslash, anything above 0x7f): all bits set in their lanes.
    // Signed compares: a unit of 0x8000 or more is below 0x20 here, and so not plain.
    [[gnu::always_inline]] static __m128i NotPlainUnits(__m128i V)
    {
        return _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi16(V, _mm_set1_epi16(0x7f)), _mm_cmplt_epi16(V, _mm_set1_epi16(0x20))),
                            _mm_or_si128(_mm_cmpeq_epi16(V, _mm_set1_epi16('"')), _mm_cmpeq_epi16(V, _mm_set1_epi16('\\'))));
    }
#endif
    // The escaped text (no quotes); room for 6 bytes a unit. A short text of
    // plain ASCII (names, types) is copied here; anything else goes the long way.
    static char *EscapeInto(char *Out, QStringView Text)
    {
        const qsizetype N = Text.size();
        if (N <= 24) {
            const char16_t *P = Text.utf16();
#ifdef __SSE2__
            // Eight units a step, the last step over the last eight (some twice).
            if (N >= 8) {
                __m128i Bad = _mm_setzero_si128();
                for (qsizetype i = 0;; i = std::min(i + 8, N - 8)) {
                    const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i *>(P + i));
                    Bad = _mm_or_si128(Bad, NotPlainUnits(V));
                    _mm_storel_epi64(reinterpret_cast<__m128i *>(Out + i), _mm_packus_epi16(V, V));
                    if (i == N - 8)
                        break;
                }
                if (_mm_movemask_epi8(Bad) == 0)
                    return Out + N;
                return EscapeLong(Out, Text);
            }
            // Four to seven units (most names and types): the first four and
            // the last four in one step.
            if (N >= 4) {
                const __m128i V = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(P)),
                                                     _mm_loadl_epi64(reinterpret_cast<const __m128i *>(P + N - 4)));
                const __m128i Bad = NotPlainUnits(V);
                const __m128i Bytes = _mm_packus_epi16(V, V);
                const int Head = _mm_cvtsi128_si32(Bytes), Tail = _mm_cvtsi128_si32(_mm_srli_si128(Bytes, 4));
                std::memcpy(Out, &Head, 4);
                std::memcpy(Out + N - 4, &Tail, 4);
                if (_mm_movemask_epi8(Bad) == 0)
                    return Out + N;
                return EscapeLong(Out, Text);
            }
#endif
            bool Plain = true;
            for (qsizetype i = 0; i < N; ++i) {
                const char16_t U = P[i];
                Out[i] = char(U);
                Plain &= char16_t(U - 0x20) < 0x60 && U != '"' && U != '\\';
            }
            if (Plain)
                return Out + N;
        }
        return EscapeLong(Out, Text);
    }
    static char *EscapeLong(char *Out, QStringView Text);
    // The separator of the next value, its indent and the key; returns where the
    // key ends, with Extra more bytes of room after it.
    template <size_t N> char *KeyInto(const char (&Name)[N], qsizetype Extra)
    {
        char *P = Room(IndentBlock + FLevel * 4 + N + 3 + Extra);
        if (FLevel > 0)
            P = SeparatorInto(P);
        *P++ = '"';
        std::memcpy(P, Name, N - 1);
        P += N - 1;
        std::memcpy(P, "\": ", 3);
        return P + 3;
    }
    // Room for N more bytes at the end of the buffer (the buffer is handed to the
    // device first when it lacks it); the bytes written count once FLen moves.
    char *Room(qsizetype N)
    {
        if (FCapacity - FLen < N)
            MakeRoom(N);
        return FData.get() + FLen;
    }
    void MakeRoom(qsizetype N);
    void Append(const char *Text, qsizetype N)
    {
        std::memcpy(Room(N), Text, size_t(N));
        FLen += N;
    }
    void BeforeValue()
    {
        if (FAfterKey) {
            FAfterKey = false;
            return;
        }
        if (FLevel == 0)
            return;
        FLen = SeparatorInto(Room(IndentBlock + 2 + FLevel * 4)) - FData.get();
    }
    // The separator (when the container has values already) and the indent of
    // the next value; returns where they end.
    [[gnu::always_inline]] char *SeparatorInto(char *P)
    {
        const qsizetype Level = FLevel;
        const bool Separator = FCount++ > 0;
        if (Level <= MaxBlockLevel) {
            // One block of fixed size (its tail is overwritten next).
            std::memcpy(P, SeparatorAndIndent + (Separator ? 0 : 2), IndentBlock);
            return P + (Separator ? 2 : 0) + Level * 4;
        }
        if (Separator) {
            *P++ = ',';
            *P++ = '\n';
        }
        std::memset(P, ' ', size_t(Level * 4));
        return P + Level * 4;
    }
    void Open(char Bracket)
    {
        BeforeValue();
        char *P = Room(2);
        P[0] = Bracket;
        P[1] = '\n';
        FLen += 2;
        FOuterCounts.push_back(FCount);
        FCount = 0;
        ++FLevel;
    }
    void Close(char Bracket)
    {
        if (FLevel == 0)
            return;
        const bool Any = FCount > 0;
        FCount = FOuterCounts.back();
        FOuterCounts.pop_back();
        const qsizetype Level = --FLevel;
        char *P = Room(IndentBlock + 3 + Level * 4);
        if (Level <= MaxBlockLevel) {
            // "\n" and the indent as one block of fixed size.
            std::memcpy(P, SeparatorAndIndent + (Any ? 1 : 2), IndentBlock);
            P += (Any ? 1 : 0) + Level * 4;
        } else {
            if (Any)
                *P++ = '\n';
            std::memset(P, ' ', size_t(Level * 4));
            P += Level * 4;
        }
        *P++ = Bracket;
        if (Level == 0)
            *P++ = '\n';
        FLen = P - FData.get();
    }
    void WriteEscaped(QStringView Text);

    // Bytes written into a buffer and not handed to the device yet: Begin to
    // End of Data, which goes back to Pool (when there is one) once written.
    struct TPending {
        std::unique_ptr<char[]> Data;
        qsizetype Begin, End;
        TJsonBlockPool *Pool;
    };
    // The buffer and what it holds, as bytes to write; the buffer goes back to
    // Pool afterwards when it is one of its blocks. The writer has none then.
    TPending TakeBuffer(TJsonBlockPool *Pool)
    {
        TPending P{std::move(FData), 0, FLen, FCapacity == BufferSize ? Pool : nullptr};
        FLen = 0;
        FCapacity = 0;
        return P;
    }
    // A file takes bytes markedly faster when each write begins and ends on a
    // multiple of this (its cache then holds them in whole large pages): it is
    // handed only what ends on one until the document is flushed.
    static constexpr qint64 FileWriteAlign = 256 * 1024;
    void Queue(TPending Bytes);
    // The writer's own buffer joins the bytes waiting; it goes on in a fresh one.
    void QueueOwn();
    // Hands the device the bytes waiting, all of them or as far as they end on
    // a multiple of FileWriteAlign; false when it refused them.
    bool Drain(bool All);
    QIODevice *FOut = nullptr;           // none for a part
    int FHandle = -1;                    // the descriptor of a file device, written directly
    std::unique_ptr<TJsonBlockPool> FOwnBlocks; // the buffers of a document's writer
    std::vector<TPending> FPending;
    qsizetype FPendingBytes = 0;
    qint64 FWritten = 0;                 // bytes the device took
    QString FError;
    TJsonBlockPool *FPool = nullptr;     // that of a part
    std::vector<TPending> FFilled;       // a part's blocks before the one it fills
    std::unique_ptr<char[]> FData;
    qsizetype FLen = 0;
    qsizetype FCapacity = 0;
    qsizetype FLevel = 0;                // containers open
    qsizetype FCount = 0;                // values written in the innermost one
    std::vector<qsizetype> FOuterCounts; // those of the containers around it
    bool FAfterKey = false;
    bool FFailed = false;
    QString FNote;                       // that of the item being formatted
    std::vector<QString> FNotes;         // those of the items formatted before it
    friend class TJsonParallelValues;
};

// Writes the values of Count items into the container open in W: Value(Part, i)
// writes those of the i-th (any number) into a part writer, whose blocks come
// from Pool (kept from one document to the next, they need no new memory from
// the system, which costs as much as the formatting). The items are
// formatted on several threads, RunSize of them at a time (enough to be worth
// handing to another thread, few enough to keep them all busy), and written to W's
// device in order on the calling thread, Written(i, Note) called there after the
// i-th is written, with the note Value left in its part for it (Part.Note), if
// any. A run is begun only a few runs ahead of the writing. A run whose thread
// does not get on (the machine is busy) is formatted again on the calling
// thread rather than waited for, so Value may be called more than once for an
// item, at the same time: it must do nothing but write into its part (and what
// is the same however often it is done). Stops early when Stop() says so after
// an item is written, or the device refused bytes; false then. W holds none of
// Pool's blocks once it returns.
bool JsonWriteInParallel(TJsonWriter &W, TJsonBlockPool &Pool, int Count, int RunSize,
                         const std::function<void(TJsonWriter &, int)> &Value,
                         const std::function<void(int, QString &)> &Written, const std::function<bool()> &Stop);

// The same in two steps: the items are formatted from when this is made, so the
// document's writer may still be writing what goes before them (at Level, the
// level its writer will be at), and written by WriteTo. What Value uses must
// last until WriteTo returns or this is gone; Value must not rely on anything
// the caller writes before WriteTo.
class TJsonParallelValues {
public:
    TJsonParallelValues(TJsonBlockPool &Pool, qsizetype Level, int Count, int RunSize,
                        std::function<void(TJsonWriter &, int)> Value);
    ~TJsonParallelValues();
    TJsonParallelValues(const TJsonParallelValues &) = delete;
    TJsonParallelValues &operator=(const TJsonParallelValues &) = delete;
    // Writes the items into the container open in W, as JsonWriteInParallel
    // does; once only.
    bool WriteTo(TJsonWriter &W, const std::function<void(int, QString &)> &Written, const std::function<bool()> &Stop);
    // Ends the formatting and waits for the threads still at it.
    void Halt();

private:
    struct TShared;
    static void StartFormatting(const std::shared_ptr<TShared> &S, int Threads);
    static void FormatRuns(TShared &S);
    std::shared_ptr<TShared> S;
};
