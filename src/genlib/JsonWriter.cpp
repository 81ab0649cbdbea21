#include "genlib/JsonWriter.h"
#include "genlib/ParallelFor.h"
#include <QFileDevice>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <condition_variable>
#include <sys/uio.h>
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

std::unique_ptr<char[]> TJsonBlockPool::Take()
{
    {
        const std::lock_guard<std::mutex> Lock(FLock);
        if (!FFree.empty()) {
            std::unique_ptr<char[]> Block = std::move(FFree.back());
            FFree.pop_back();
            return Block;
        }
    }
    return std::unique_ptr<char[]>(new char[size_t(BlockSize)]);
}

void TJsonBlockPool::Give(std::unique_ptr<char[]> Block)
{
    const std::lock_guard<std::mutex> Lock(FLock);
    FFree.push_back(std::move(Block));
}

TJsonWriter::TJsonWriter(QIODevice &Out)
    : FOut(&Out), FOwnBlocks(std::make_unique<TJsonBlockPool>()), FCapacity(BufferSize)
{
    static_assert(BufferSize == TJsonBlockPool::BlockSize);
    static_assert(FileWriteAlign <= BufferSize);
    FData = FOwnBlocks->Take();
    FOuterCounts.reserve(16);
    // A file is written through its descriptor, several blocks a call, once
    // what it buffered itself is out; it is not written otherwise meanwhile.
    if (auto *File = qobject_cast<QFileDevice *>(&Out); File && File->isWritable() && File->handle() >= 0 && File->flush())
        FHandle = File->handle();
}

TJsonWriter::TJsonWriter(TJsonBlockPool &Pool, qsizetype Level)
    : FPool(&Pool), FData(Pool.Take()), FCapacity(BufferSize), FLevel(Level), FCount(1)
{
    // The containers around are never closed by a part: their counts are not needed.
    FOuterCounts.assign(size_t(Level), 0);
}

TJsonWriter::~TJsonWriter()
{
    if (!FPool)
        return;
    FFilled.push_back(TakeBuffer(FPool));
    for (TPending &B : FFilled)
        if (B.Pool)
            B.Pool->Give(std::move(B.Data));
}

void TJsonWriter::MakeRoom(qsizetype N)
{
    if (FPool) {
        // A part keeps what it wrote and goes on in a new block.
        if (FLen > 0)
            FFilled.push_back(TakeBuffer(FPool));
        if (N > BufferSize) {
            FData.reset(new char[size_t(N)]);
            FCapacity = N;
        } else {
            FData = FPool->Take();
            FCapacity = BufferSize;
        }
        return;
    }
    QueueOwn();
    Drain(false);
    if (N > FCapacity) {
        FOwnBlocks->Give(std::move(FData));
        FData.reset(new char[size_t(N)]);
        FCapacity = N;
    }
}

void TJsonWriter::Queue(TPending Bytes)
{
    if (FFailed || Bytes.Begin >= Bytes.End) {
        if (Bytes.Pool)
            Bytes.Pool->Give(std::move(Bytes.Data));
        return;
    }
    FPendingBytes += Bytes.End - Bytes.Begin;
    FPending.push_back(std::move(Bytes));
}

void TJsonWriter::QueueOwn()
{
    if (FLen == 0)
        return;
    Queue(TakeBuffer(FOwnBlocks.get()));
    FData = FOwnBlocks->Take();
    FCapacity = BufferSize;
}

bool TJsonWriter::Drain(bool All)
{
    qint64 Target = FWritten + FPendingBytes;
    if (!All && FHandle >= 0)
        Target -= Target % FileWriteAlign;
    qint64 Left = FFailed ? 0 : Target - FWritten;
    size_t Done = 0;   // waiting pieces written whole
    while (Left > 0) {
        qint64 N = 0;
        if (FHandle >= 0) {
            iovec Pieces[64];
            int Count = 0;
            qint64 Sum = 0;
            for (size_t i = Done; i < FPending.size() && Count < 64 && Sum < Left; ++i, ++Count) {
                const TPending &P = FPending[i];
                const qint64 Len = std::min<qint64>(P.End - P.Begin, Left - Sum);
                Pieces[Count] = {P.Data.get() + P.Begin, size_t(Len)};
                Sum += Len;
            }
            N = ::writev(FHandle, Pieces, Count);
            if (N < 0 && errno == EINTR)
                continue;
            if (N <= 0) {
                FFailed = true;
                FError = qt_error_string(N < 0 ? errno : EIO);
                break;
            }
        } else {
            const TPending &P = FPending[Done];
            const qint64 Len = std::min<qint64>(P.End - P.Begin, Left);
            N = FOut->write(P.Data.get() + P.Begin, Len);
            if (N != Len) {
                FFailed = true;
                FError = FOut->errorString();
                break;
            }
        }
        FWritten += N;
        FPendingBytes -= N;
        Left -= N;
        for (; N > 0; ) {
            TPending &P = FPending[Done];
            const qint64 Took = std::min<qint64>(N, P.End - P.Begin);
            P.Begin += Took;
            N -= Took;
            if (P.Begin == P.End)
                ++Done;
        }
    }
    // What was written, or all of it once the device refused bytes, is let go.
    const size_t Release = FFailed ? FPending.size() : Done;
    for (size_t i = 0; i < Release; ++i)
        if (FPending[i].Pool)
            FPending[i].Pool->Give(std::move(FPending[i].Data));
    FPending.erase(FPending.begin(), FPending.begin() + qsizetype(Release));
    if (FFailed)
        FPendingBytes = 0;
    return !FFailed;
}

void TJsonWriter::LetGoOf(const TJsonBlockPool &Pool)
{
    for (TPending &P : FPending)
        if (P.Pool == &Pool)
            P.Pool = FOwnBlocks.get();
}

QString TJsonWriter::ErrorString() const
{
    return FError.isEmpty() && FOut ? FOut->errorString() : FError;
}

bool TJsonWriter::WritePart(TJsonWriter &Part)
{
    QueueOwn();
    if (Part.FLen > 0)
        Part.FFilled.push_back(Part.TakeBuffer(Part.FPool));
    // The part began its first value with a separator: none goes before the
    // first value of a container.
    if (FCount == 0 && !Part.FFilled.empty())
        Part.FFilled.front().Begin = 2;
    for (TPending &B : Part.FFilled)
        Queue(std::move(B));
    Part.FFilled.clear();
    FCount += Part.FCount - 1;
    Part.FCount = 1;
    return Drain(false);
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
    if (!FOut)
        return !FFailed;   // a part is written by the document's writer
    QueueOwn();
    return Drain(true);
}

// What the formatting threads and the writing share; a thread of the pool that
// starts after the writing ended finds it halted and leaves without touching
// anything else.
struct TJsonParallelValues::TShared {
    using TClock = std::chrono::steady_clock;
    TJsonBlockPool *Pool = nullptr;
    qsizetype Level = 0;
    int Count = 0, RunSize = 1, Runs = 0;
    int Ahead = 0;         // a run is begun only this many runs ahead of the writing
    std::function<void(TJsonWriter &, int)> Value;
    std::mutex Lock;
    std::condition_variable ReadyChanged, RoomChanged;
    std::vector<std::unique_ptr<TJsonWriter>> Ready;  // formatted runs not yet written
    std::vector<TClock::time_point> Begun;             // when a thread of the pool began each run
    int Next = 0;          // the next run to format
    int WrittenRuns = 0;   // runs written so far (a run formatted later is dropped)
    int Busy = 0;          // runs being formatted by the pool's threads
    int Idle = 0;          // threads waiting for a run to format
    bool Waiting = false;  // the writing waits for a run
    TClock::duration Quickest = TClock::duration::max();  // the least time an item of a run took
    std::atomic<bool> Halt = false;

    int First(int Run) const { return Run * RunSize; }
    int End(int Run) const { return std::min(Count, (Run + 1) * RunSize); }
    bool Claimable() const { return Next < Runs && Next < WrittenRuns + Ahead; }
    // The values of Run in a part of their own, each item's note kept apart;
    // a thread of the pool gives up when the writing halts.
    std::unique_ptr<TJsonWriter> Format(int Run, bool Pooled)
    {
        auto Part = std::make_unique<TJsonWriter>(*Pool, Level);
        Part->FNotes.reserve(size_t(End(Run) - First(Run)));
        for (int i = First(Run); i < End(Run) && !(Pooled && Halt.load(std::memory_order_relaxed)); ++i) {
            Value(*Part, i);
            Part->FNotes.push_back(std::exchange(Part->FNote, QString()));
        }
        return Part;
    }
    // Formats Run as Format does, with Lock (held in L) let go meanwhile, and
    // keeps the pace of its items.
    std::unique_ptr<TJsonWriter> FormatTimed(std::unique_lock<std::mutex> &L, int Run, bool Pooled)
    {
        const TClock::time_point Start = TClock::now();
        L.unlock();
        auto Part = Format(Run, Pooled);
        L.lock();
        Quickest = std::min(Quickest, (TClock::now() - Start) / std::max(1, End(Run) - First(Run)));
        return Part;
    }
    // Formats the next run, with Lock held in L (let go while formatting).
    void FormatNext(std::unique_lock<std::mutex> &L, bool Pooled)
    {
        const int Run = Next++;
        if (Pooled) {
            ++Busy;
            Begun[size_t(Run)] = TClock::now();
        }
        auto Part = FormatTimed(L, Run, Pooled);
        if (Run >= WrittenRuns) {
            Ready[size_t(Run)] = std::move(Part);
        } else {
            // Written already, from the writing's own copy; its blocks go back
            // to the pool while the pool is sure to be there.
            L.unlock();
            Part.reset();
            L.lock();
        }
        if (Pooled)
            --Busy;
        // Waking a thread costs: only the writing, and only when it waits.
        if (Waiting)
            ReadyChanged.notify_one();
    }
    // When the writing stops waiting for Run, which a thread of the pool is
    // formatting: when that thread took three times as long as the run would
    // at the quickest pace seen (and a little), it is taken for held up by
    // other work of the machine.
    TClock::time_point GivenUpAt(int Run) const
    {
        const TClock::duration Expected =
            Quickest == TClock::duration::max() ? std::chrono::milliseconds(1) : Quickest * (End(Run) - First(Run));
        return Begun[size_t(Run)] + 3 * Expected + std::chrono::microseconds(50);
    }
};

namespace {

// The threads values are formatted on: a pool of their own, as its threads wait
// for room while the writing catches up, with room for two documents' values
// at once (one begun ahead of its writing while another is written).
QThreadPool &FormattingThreads()
{
    static QThreadPool *Pool = [] {
        auto *P = new QThreadPool;
        P->setMaxThreadCount(std::max(1, 2 * ParallelHelpers()));
        return P;
    }();
    return *Pool;
}

} // namespace

TJsonParallelValues::TJsonParallelValues(TJsonBlockPool &Pool, qsizetype Level, int Count, int RunSize,
                                         std::function<void(TJsonWriter &, int)> Value)
    : S(std::make_shared<TShared>())
{
    S->Pool = &Pool;
    S->Level = Level;
    S->Count = std::max(Count, 0);
    S->RunSize = std::max(RunSize, 1);
    S->Runs = (S->Count + S->RunSize - 1) / S->RunSize;
    S->Value = std::move(Value);
    S->Ready.resize(size_t(S->Runs));
    S->Begun.resize(size_t(S->Runs));
    // Runs are formatted well ahead of the writing, which goes fastest with no
    // formatting beside it: up to 32 runs (some 16 MB at the usual run size).
    const int Workers = ParallelHelpers();
    S->Ahead = std::max(2 * Workers + 2, 32);
    // A single run is formatted by the writing when its turn comes.
    if (S->Runs > 1 && Workers > 0)
        StartFormatting(S, std::min(IdleHelpers(), S->Runs));
}

// Starts Threads threads formatting the runs of S. A thread of the pool that
// sleeps takes this machine a few hundred microseconds to wake, now and then
// milliseconds, and the waking costs the waker tens of microseconds: the caller
// wakes one, and that one wakes the others at once, so their waits overlap
// (each waking the next made them add up, and the last ones came when the
// writing had done their runs itself). Threads that finished work a moment ago
// still wait awake, and take them at once.
void TJsonParallelValues::StartFormatting(const std::shared_ptr<TShared> &S, int Threads)
{
    StartOnHelper(FormattingThreads(), [S, Threads] {
        for (int i = 1; i < Threads && !S->Halt; ++i)
            StartOnHelper(FormattingThreads(), [S] { FormatRuns(*S); });
        FormatRuns(*S);
    });
}

// A thread's share of the runs of S: the next one while there is one to begin.
void TJsonParallelValues::FormatRuns(TShared &S)
{
    std::unique_lock<std::mutex> L(S.Lock);
    for (;;) {
        ++S.Idle;
        S.RoomChanged.wait(L, [&] { return S.Halt || S.Next >= S.Runs || S.Claimable(); });
        --S.Idle;
        if (S.Halt || !S.Claimable())
            return;
        S.FormatNext(L, true);
    }
}

TJsonParallelValues::~TJsonParallelValues()
{
    Halt();
}

void TJsonParallelValues::Halt()
{
    if (!S)
        return;
    // The threads still formatting are waited for: they use what this was given.
    std::unique_lock<std::mutex> L(S->Lock);
    S->Halt = true;
    S->RoomChanged.notify_all();
    S->Waiting = true;
    S->ReadyChanged.wait(L, [&] { return S->Busy == 0; });
    S->Ready.clear();   // their blocks go back to the pool while it is sure to be there
    S->Value = nullptr;
    L.unlock();
    S.reset();
}

bool TJsonParallelValues::WriteTo(TJsonWriter &W, const std::function<void(int, QString &)> &Written,
                                  const std::function<bool()> &Stop)
{
    if (!S)
        return false;
    Q_ASSERT(W.Level() == S->Level);
    TJsonBlockPool &Pool = *S->Pool;
    // Written in order; a run not formatted yet when its turn comes is formatted
    // here, and so is one whose thread is held up.
    bool Ok = !W.Failed();
    for (int Run = 0; Run < S->Runs && Ok; ++Run) {
        std::unique_ptr<TJsonWriter> Part;
        {
            std::unique_lock<std::mutex> L(S->Lock);
            while (!S->Ready[size_t(Run)]) {
                // A thread of the pool is at this run once Next is past it.
                const bool HeldUp = S->Next > Run && TShared::TClock::now() >= S->GivenUpAt(Run);
                if (S->Next <= Run || (S->Claimable() && !HeldUp)) {
                    // This run, or while its thread is at it, one ahead.
                    S->FormatNext(L, false);
                } else if (HeldUp) {
                    Part = S->FormatTimed(L, Run, false);
                    break;
                } else {
                    S->Waiting = true;
                    S->ReadyChanged.wait_until(L, S->GivenUpAt(Run));
                    S->Waiting = false;
                }
            }
            if (!Part)
                Part = std::move(S->Ready[size_t(Run)]);
        }
        std::vector<QString> Notes = std::move(Part->FNotes);
        Ok = W.WritePart(*Part);
        Part.reset();
        {
            // One more run may be begun: one idle thread is enough to wake. A
            // copy of this run still being formatted is dropped when done.
            const std::lock_guard<std::mutex> L(S->Lock);
            S->WrittenRuns = Run + 1;
            S->Ready[size_t(Run)].reset();
            if (S->Idle > 0 && S->Claimable())
                S->RoomChanged.notify_one();
        }
        for (int i = S->First(Run); i < S->End(Run) && Ok; ++i) {
            Written(i, Notes[size_t(i - S->First(Run))]);
            Ok = !Stop();
        }
    }
    Halt();
    W.LetGoOf(Pool);
    return Ok;
}

bool JsonWriteInParallel(TJsonWriter &W, TJsonBlockPool &Pool, int Count, int RunSize, const std::function<void(TJsonWriter &, int)> &Value,
                         const std::function<void(int, QString &)> &Written, const std::function<bool()> &Stop)
{
    if (Count <= 0)
        return !W.Failed();
    TJsonParallelValues Values(Pool, W.Level(), Count, RunSize, Value);
    return Values.WriteTo(W, Written, Stop);
}
