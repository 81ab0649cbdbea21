// The streaming JSON writer: its bytes are those of QJsonDocument's indented form
// for every kind of value, however it is given, and however large the output.
#include "testmain.h"
#include "genlib/JsonWriter.h"
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <limits>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Texts that need every kind of escape, multi-byte UTF-8, surrogate pairs and lone
// surrogates, in pieces longer than the writer's own.
QString Odd()
{
    return QString::fromUtf16(u"a\"b\\c/d\b\f\n\r\t\u0001\u001f\u007f \u00e4\u07ff\u0800\u20ac\uffff \U0001F600 \xd800x\xdc00");
}

QString Long(int Units)
{
    QString s;
    while (s.size() < Units)
        s += Odd();
    s.truncate(Units);
    return s;
}

QByteArray Document(const QJsonObject &O)
{
    return QJsonDocument(O).toJson(QJsonDocument::Indented);
}

} // namespace

class TestJsonWriter : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // Members written through the quick forms (literal names, whole numbers, texts)
    // and through general values give the document's bytes.
    void membersMatchDocument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<double>("real");
        QTest::newRow("plain") << QStringLiteral("varchar(50)") << qint64(50) << 1.25;
        QTest::newRow("empty") << QString() << qint64(0) << 0.0;
        QTest::newRow("negative") << QStringLiteral("-") << qint64(-42) << -3e-9;
        QTest::newRow("escapes") << Odd() << qint64(9007199254740992) << 1e300;
        QTest::newRow("beyond exact") << Long(1500) << (qint64(1) << 60) << -0.0;
        QTest::newRow("lowest") << Long(5000) << std::numeric_limits<qint64>::min() << std::nan("");
        QTest::newRow("highest") << Long(4097) << std::numeric_limits<qint64>::max() << 123456789.0;
        QTest::newRow("pair across pieces") << QString(4095, QLatin1Char('x')) + QString::fromUtf16(u"\U0001F600y\xd800") << qint64(7) << 0.5;
        QTest::newRow("int range") << Long(4095) << qint64(std::numeric_limits<int>::min()) << 0.1;
    }

    void membersMatchDocument()
    {
        QFETCH(QString, text);
        QFETCH(qint64, whole);
        QFETCH(double, real);
        const int small = int(std::clamp<qint64>(whole, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        {
            TJsonWriter w(out);
            w.BeginObject();
            w.Member("a", true);
            w.Member("b", false);
            w.Key(u"c \u00e4\"");
            w.Value(text);
            w.Member("d", small);
            w.Member("e", whole);
            w.Member("f", real);
            w.Key("g");
            w.BeginArray();
            w.Value(text);
            w.Value(whole);
            w.Value(QJsonValue(QJsonObject{{QStringLiteral("z"), text}, {QStringLiteral("y"), QJsonArray{1, real}}}));
            w.BeginObject();
            w.EndObject();
            w.BeginArray();
            w.EndArray();
            w.EndArray();
            w.Member("h", text);
            w.Member("i", QStringView(text));
            w.EndObject();
            QVERIFY(w.Flush());
        }
        const QJsonObject expected{
            {QStringLiteral("a"), true},
            {QStringLiteral("b"), false},
            {QString::fromUtf16(u"c \u00e4\""), text},
            {QStringLiteral("d"), small},
            {QStringLiteral("e"), double(whole)},
            {QStringLiteral("f"), real},
            {QStringLiteral("g"), QJsonArray{text, double(whole),
                                             QJsonObject{{QStringLiteral("z"), text}, {QStringLiteral("y"), QJsonArray{1, real}}},
                                             QJsonObject(), QJsonArray()}},
            {QStringLiteral("h"), text},
            {QStringLiteral("i"), text},
        };
        QCOMPARE(out.data(), Document(expected));
    }

    // Short texts (names, types, captions) of every length up to a few dozen
    // units, plain or with one unit that needs an escape or more than a byte at
    // each place, give the document's bytes.
    void shortTextsMatchDocument()
    {
        const QList<QString> odd{QStringLiteral("\""), QStringLiteral("\\"), QStringLiteral("\n"), QString(QChar(0x1f)),
                                 QString(QChar(0x7f)), QString(QChar(0x80)), QString(QChar(0xe4)), QString(QChar(0x20ac)),
                                 QString(QChar(0xd800)), QString::fromUtf16(u"\U0001F600")};
        QJsonObject expected;
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        {
            TJsonWriter w(out);
            w.BeginObject();
            QStringList keys;
            QList<QString> texts;
            for (int length = 0; length <= 30; ++length) {
                const QString plain(length, QLatin1Char('x'));
                keys << QStringLiteral("%1").arg(length, 2, 10, QLatin1Char('0'));
                texts << plain;
                for (int at = 0; at < length; ++at)
                    for (int k = 0; k < odd.size(); ++k) {
                        keys << QStringLiteral("%1 %2 %3").arg(length, 2, 10, QLatin1Char('0')).arg(at, 2, 10, QLatin1Char('0')).arg(k);
                        texts << plain.left(at) + odd.at(k) + plain.mid(at + 1);
                    }
            }
            for (int i = 0; i < keys.size(); ++i) {
                w.Key(keys.at(i));
                w.BeginObject();
                w.Member("v", texts.at(i));
                w.EndObject();
                expected.insert(keys.at(i), QJsonObject{{QStringLiteral("v"), texts.at(i)}});
            }
            w.EndObject();
            QVERIFY(w.Flush());
        }
        QCOMPARE(out.data(), Document(expected));
    }

    // Output many times the writer's buffer, with texts of every length, is handed
    // to the device in parts that join up exactly.
    void largeOutputMatchesDocument()
    {
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        QJsonArray expected;
        {
            TJsonWriter w(out);
            w.BeginArray();
            for (int i = 0; i < 3000; ++i) {
                const QString text = Long(i % 700);
                w.BeginObject();
                w.Member("index", i);
                w.Member("text", text);
                w.EndObject();
                expected.append(QJsonObject{{QStringLiteral("index"), i}, {QStringLiteral("text"), text}});
            }
            w.EndArray();
            QVERIFY(w.Flush());
        }
        QVERIFY(out.size() > 1024 * 1024);
        QCOMPARE(out.data(), QJsonDocument(expected).toJson(QJsonDocument::Indented));
    }

    // Members nested deeper than the writer's quick indent reaches.
    void deepNestingMatchesDocument()
    {
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        const int depth = 24;
        {
            TJsonWriter w(out);
            w.BeginObject();
            for (int level = 0; level < depth; ++level) {
                w.Member("a", level);
                w.Key("b");
                w.BeginObject();
            }
            w.Member("c", true);
            for (int level = 0; level < depth; ++level)
                w.EndObject();
            w.EndObject();
            QVERIFY(w.Flush());
        }
        QJsonObject expected{{QStringLiteral("c"), true}};
        for (int level = depth - 1; level >= 0; --level)
            expected = QJsonObject{{QStringLiteral("a"), level}, {QStringLiteral("b"), expected}};
        QCOMPARE(out.data(), Document(expected));
    }

    // A device that stops taking bytes part-way through output of many buffers
    // makes the writer fail; what it took is the start of the text.
    void refusedPartWayFails()
    {
        struct TLimited : QBuffer {
            qint64 Limit = 0;
            qint64 writeData(const char *Data, qint64 Len) override
            {
                if (size() + Len > Limit)
                    return -1;
                return QBuffer::writeData(Data, Len);
            }
        } out;
        out.Limit = 1024 * 1024;
        QVERIFY(out.open(QIODevice::WriteOnly));
        QBuffer whole;
        QVERIFY(whole.open(QIODevice::WriteOnly));
        for (QIODevice *device : {static_cast<QIODevice *>(&out), static_cast<QIODevice *>(&whole)}) {
            TJsonWriter w(*device);
            w.BeginArray();
            bool failedOnTheWay = false;
            for (int i = 0; i < 20000 && !failedOnTheWay; ++i) {
                w.BeginObject();
                w.Member("index", i);
                w.Member("text", Long(i % 300));
                w.EndObject();
                failedOnTheWay = device == &out && w.Failed();
            }
            w.EndArray();
            QCOMPARE(w.Flush(), device == &whole);
            QCOMPARE(w.Failed(), device == &out);
            if (device == &out)
                QVERIFY(failedOnTheWay);
        }
        QVERIFY(out.size() > 0 && out.size() <= out.Limit);
        QVERIFY(whole.size() > 2 * out.Limit);
        QVERIFY(whole.data().startsWith(out.data()));
    }

    // Items formatted on several threads give the bytes the same items give
    // written one after the other: whatever the number of items, however many
    // values each writes (none, several, the first ones none), however large,
    // and wherever in the document; the progress of each item is seen in order.
    // A file gets the same bytes, also when what came before was flushed, and
    // so do items whose formatting began before the document was.
    void parallelMatchesSequential_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("runSize");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("ahead");
        QTest::newRow("no items") << 0 << 4 << 1 << false << false;
        QTest::newRow("one item") << 1 << 4 << 1 << false << false;
        QTest::newRow("a few") << 7 << 4 << 2 << false << false;
        QTest::newRow("runs of one") << 100 << 1 << 2 << false << false;
        QTest::newRow("many runs") << 5000 << 64 << 2 << false << false;
        QTest::newRow("one long run") << 3000 << 5000 << 2 << false << false;
        QTest::newRow("deep") << 300 << 8 << 20 << false << false;
        QTest::newRow("a few, into a file") << 7 << 4 << 2 << true << false;
        QTest::newRow("many runs, into a file") << 5000 << 64 << 2 << true << false;
        QTest::newRow("one long run, into a file") << 3000 << 5000 << 2 << true << false;
        QTest::newRow("deep, into a file") << 300 << 8 << 20 << true << false;
        QTest::newRow("begun ahead") << 5000 << 64 << 2 << false << true;
        QTest::newRow("begun ahead, one item") << 1 << 64 << 2 << false << true;
        QTest::newRow("begun ahead, into a file") << 5000 << 64 << 3 << true << true;
    }

    void parallelMatchesSequential()
    {
        QFETCH(int, count);
        QFETCH(int, runSize);
        QFETCH(int, level);
        QFETCH(bool, file);
        QFETCH(bool, ahead);
        // Item i writes i % 4 values (so items 0, 4, 8 ... write none), some of them
        // long, and odd items leave a note.
        const auto item = [](TJsonWriter &W, int i) {
            if (i % 2)
                W.Note(QString::number(i));
            for (int v = 0; v < i % 4; ++v) {
                W.BeginObject();
                W.Member("index", i);
                W.Member("text", Long(i % 97 == 1 ? 300000 : i % 50));
                W.EndObject();
            }
        };
        const auto write = [&](bool parallel, bool intoFile) {
            QBuffer buffer;
            QTemporaryFile temporary;
            QIODevice &out = intoFile ? static_cast<QIODevice &>(temporary) : buffer;
            out.open(QIODevice::WriteOnly);
            TJsonBlockPool pool;
            std::optional<TJsonParallelValues> begun;
            if (parallel && ahead)
                begun.emplace(pool, level, count, runSize, item);
            TJsonWriter w(out);
            for (int l = 1; l < level; ++l) {
                w.BeginObject();
                w.Member("before", Long(l * 1000));
                w.Key("inner");
            }
            if (intoFile && !w.Flush())
                return QByteArray("failed");
            w.BeginArray();
            QList<int> written;
            if (parallel) {
                const auto seen = [&](int i, QString &note) {
                    if (note != (i % 2 ? QString::number(i) : QString()))
                        written << -1;
                    written << i;
                };
                const auto never = [] { return false; };
                const bool ok = begun ? begun->WriteTo(w, seen, never) : JsonWriteInParallel(w, pool, count, runSize, item, seen, never);
                if (!ok)
                    return QByteArray("failed");
            } else {
                for (int i = 0; i < count; ++i) {
                    item(w, i);
                    written << i;
                }
            }
            w.EndArray();
            for (int l = 1; l < level; ++l)
                w.EndObject();
            if (!w.Flush() || written.size() != count || !std::is_sorted(written.begin(), written.end()))
                return QByteArray("failed");
            if (!intoFile)
                return buffer.data();
            temporary.close();
            return temporary.open() ? temporary.readAll() : QByteArray("failed");
        };
        const QByteArray sequential = write(false, false);
        QVERIFY(sequential != "failed");
        QCOMPARE(write(true, file), sequential);
        if (file)
            QCOMPARE(write(false, true), sequential);
        QVERIFY(!QJsonDocument::fromJson(sequential).isNull());
    }

    // Told to stop, or refused bytes, the parallel writing ends early and says so;
    // nothing is seen of the items after the one it stopped at.
    void parallelStops()
    {
        const auto item = [](TJsonWriter &W, int i) {
            W.BeginObject();
            W.Member("text", Long(200 + i % 100));
            W.EndObject();
        };
        TJsonBlockPool pool;
        {
            QBuffer out;
            QVERIFY(out.open(QIODevice::WriteOnly));
            TJsonWriter w(out);
            w.BeginArray();
            int last = -1;
            QVERIFY(!JsonWriteInParallel(w, pool, 20000, 64, item, [&](int i, QString &) { last = i; }, [&] { return last == 1234; }));
            QCOMPARE(last, 1234);
        }
        struct TLimited : QBuffer {
            qint64 writeData(const char *Data, qint64 Len) override
            {
                if (size() + Len > 1024 * 1024)
                    return -1;
                return QBuffer::writeData(Data, Len);
            }
        } out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        TJsonWriter w(out);
        w.BeginArray();
        // Begun and given up before any of it was written: nothing is left running.
        for (int i = 0; i < 20; ++i)
            TJsonParallelValues(pool, 1, 20000, 64, item);
        int seen = 0;
        QVERIFY(!JsonWriteInParallel(w, pool, 20000, 64, item, [&](int, QString &) { ++seen; }, [] { return false; }));
        QVERIFY(w.Failed());
        QVERIFY(seen < 20000);
        QVERIFY(out.size() <= 1024 * 1024);
    }

    // A run whose thread is held up (the machine busy with other work) is not
    // waited for: the writing formats it itself and goes on, and each item's
    // note is seen once, though its value was formatted twice.
    void heldUpThreadNotWaitedFor()
    {
        const int count = 8000, runSize = 50, heldItem = 100 * runSize + 7;
        const std::thread::id writing = std::this_thread::get_id();
        std::mutex lock;
        std::condition_variable changed;
        bool allWritten = false, held = false, gaveUp = false;
        const auto item = [&](TJsonWriter &W, int i) {
            if (i == heldItem && std::this_thread::get_id() != writing) {
                // Held until everything was written (or for long enough to tell).
                std::unique_lock<std::mutex> l(lock);
                held = true;
                gaveUp = !changed.wait_for(l, std::chrono::seconds(20), [&] { return allWritten; });
            }
            W.Note(QString::number(i));
            W.Value(Long(40 + i % 30));
        };
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        TJsonBlockPool pool;
        TJsonWriter w(out);
        w.BeginArray();
        QList<int> notes;
        QVERIFY(JsonWriteInParallel(w, pool, count, runSize, item,
                                    [&](int i, QString &note) {
                                        notes << note.toInt();
                                        if (i == count - 1) {
                                            const std::lock_guard<std::mutex> l(lock);
                                            allWritten = true;
                                            changed.notify_all();
                                        }
                                    },
                                    [] { return false; }));
        w.EndArray();
        QVERIFY(w.Flush());
        QVERIFY(!gaveUp);
        QCOMPARE(notes.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(notes[i], i);
        const QJsonArray read = QJsonDocument::fromJson(out.data()).array();
        QCOMPARE(read.size(), count);
        QCOMPARE(read[heldItem].toString(), Long(40 + heldItem % 30));
        if (!held)
            qInfo("No thread of the pool formatted the held item this time.");
    }

    // A device that takes no bytes makes the writer fail.
    void refusedBytesFail()
    {
        QBuffer out;   // not open: every write is refused
        TJsonWriter w(out);
        w.BeginObject();
        w.Member("a", Long(2000));
        w.EndObject();
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): device not open");
        QVERIFY(!w.Flush());
        QVERIFY(w.Failed());
    }
};

VBX_TEST_MAIN(TestJsonWriter)
#include "tst_jsonwriter.moc"
