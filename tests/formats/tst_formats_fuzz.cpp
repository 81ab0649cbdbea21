// Random damage to the shipped definition files: byte flips, cuts, insertions
// of bytes and XML fragments, deletions and repeated slices. Every reader must
// come back with either a result or an error text naming the file, never crash.
// A fixed seed keeps the inputs the same from run to run.
#include "testmain.h"
#include "tst_formats_readers.h"
#include "formats/XmlNodeTree.h"
#include <QDomDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot of the
// same name. The tests build their input in memory, write it to a file under Tmp and load it from
// there, because the readers take a file name and their error texts are matched against it. One
// test uses damaged copies of real files; the rest build files that sit at or past the limits on
// nesting, element count and size.
class TestFormatsFuzz : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Holds the generated files and is deleted with the test object, so nothing is left behind in
    // the application folder.
    QTemporaryDir Tmp;
    static constexpr int MutationsPerReader = 300;

    // Applies one to four random steps to a copy of Seed. Every choice comes from Rng, so the same
    // generator state gives the same result; adding, removing or reordering a draw changes all
    // later inputs of that row.
    static QByteArray Mutate(const QByteArray &Seed, QRandomGenerator &Rng)
    {
        static const QList<QByteArray> fragments{
            "<", ">", "/>", "</", "&", "&amp;", "&#0;", "&#x110000;", "&unknown;", "\"", "'", "=", "<![CDATA[", "]]>",
            "<!--", "-->", "<?xml version=\"1.0\"?>", "<!DOCTYPE a [<!ENTITY e \"x\">]>", "<section>", "<style min=\"x\"/>",
            "<Attribute max=\"1e99\"/>", "<Project>", "<Code>", "min=\"\"", "\xef\xbb\xbf", "\xff\xfe", "\xc3", "\x00",
            "\r\n", "\t", "xmlns:a=\"b\"", "<a:b>"};
        QByteArray data = Seed;
        const int steps = 1 + int(Rng.bounded(4));
        for (int step = 0; step < steps; ++step) {
            // Read again in each step, because the previous step may have changed the length.
            const qsizetype size = data.size();
            // For non-empty data the position is 0 to size - 1, so an insertion lands before the
            // last byte at the latest. Empty data, which an earlier cut or deletion can leave,
            // gives 0.
            const qsizetype at = size ? qsizetype(Rng.bounded(quint64(size))) : 0;
            switch (Rng.bounded(6)) {
            case 0:  // flip bits of a byte
                // Indexing needs at least one byte. XOR with a single set bit always changes the
                // byte: 'a' (0x61) with bit 5 becomes 'A' (0x41).
                if (size)
                    data[at] = char(uchar(data.at(at)) ^ uchar(1u << Rng.bounded(8)));
                break;
            case 1:  // cut the tail
                // Since at is below size, at least one byte goes; at 0 empties the data, and the
                // remaining steps must cope with that.
                data.truncate(at);
                break;
            case 2: {  // insert random bytes
                QByteArray junk(1 + Rng.bounded(8), '\0');
                for (char &c : junk)
                    c = char(Rng.bounded(256));
                data.insert(at, junk);
                break;
            }
            case 3:  // insert an XML fragment
                data.insert(at, fragments.at(Rng.bounded(int(fragments.size()))));
                break;
            case 4:  // delete a run
                // Asks for 1 to 64 bytes; a run reaching past the end is shortened to what is
                // there.
                data.remove(at, 1 + Rng.bounded(64));
                break;
            case 5: {  // repeat a slice
                // Limits the slice to the bytes left: with size 100, at 90 and a drawn length of
                // 50, 10 bytes are doubled. On empty data the length is 0 and nothing is inserted.
                const qsizetype len = qMin<qsizetype>(size - at, 1 + Rng.bounded(200));
                data.insert(at, data.mid(at, len));
                break;
            }
            }
        }
        return data;
    }

    QByteArray ReadApp(const QString &Relative)
    {
        QFile f(TestAppFolder() + Relative);
        // A missing or unreadable file gives an empty array, which the caller must check so that
        // it does not go on to mutate nothing.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }

private slots:
    // Qt Test calls this first and skips the other tests if it fails, so they can rely on the
    // folder being there.
    void initTestCase() { QVERIFY(Tmp.isValid()); }

    void mutatedShippedFiles_data()
    {
        // Each row pairs a reader with a file it can load undamaged; a mismatched pair would leave
        // no loaded mutants and fail the count at the end of the test.
        QTest::addColumn<TReader>("reader");
        QTest::addColumn<QString>("seedFile");
        QTest::newRow("qv-setting") << TReader::Qvsetting << QStringLiteral("src/field.xml");
        QTest::newRow("qv-extension") << TReader::Qvextension << QStringLiteral("extensions/chartjs.xml");
        QTest::newRow("qv-code") << TReader::Qvcode << QStringLiteral("code/writelog.xml");
        QTest::newRow("qv-language") << TReader::Qvlanguage << QStringLiteral("languages/german.xml");
        QTest::newRow("qv-theme") << TReader::Qvtheme << QStringLiteral("themes/theme.xml");
        QTest::newRow("theme") << TReader::Theme << QStringLiteral("themes/silver.xml");
        QTest::newRow("velobrix.codebase") << TReader::Codebase << QStringLiteral("src/aspnetcodebase.xml");
    }

    void mutatedShippedFiles()
    {
        QFETCH(TReader, reader);
        QFETCH(QString, seedFile);
        const QByteArray seed = ReadApp(seedFile);
        QVERIFY2(!seed.isEmpty(), qPrintable(seedFile));
        // Each reader gets its own sequence, from 0x5eed0000 for Qvsetting to 0x5eed0006 for
        // Codebase. Reordering TReader therefore changes the inputs of the rows.
        QRandomGenerator rng(0x5eed0000u + quint32(reader));
        const QString file = Tmp.filePath(QStringLiteral("mutant.xml"));
        int loaded = 0;
        for (int i = 0; i < MutationsPerReader; ++i) {
            const QByteArray data = Mutate(seed, rng);
            {
                // The inner block closes the file, and so flushes it, before the reader opens it.
                // Truncate keeps the tail of a longer earlier mutant from staying behind a shorter
                // one.
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(data);
            }
            bool ok = false;
            QString error;
            LoadAndWalk(reader, file, ok, error);
            if (ok) {
                ++loaded;
                QVERIFY(error.isEmpty());
            } else {
                // The index identifies the failing mutant; with the fixed seed the same number
                // gives the same bytes in the next run.
                QVERIFY2(error.contains(file), qPrintable(QStringLiteral("#%1: %2").arg(i).arg(error)));
            }
            if (reader == TReader::Qvsetting) {
                // The dialog's other two ways in: XML text, and a document it loaded itself.
                IXMLQvsettingType doc;
                // The error variable may still hold the text of the failed file load, so the
                // comparison also requires a successful call to clear it. The result is not
                // compared with ok, because fromUtf8 replaces invalid bytes and the text may
                // differ from the file.
                const bool fromText = LoadQvsettingText(QString::fromUtf8(data), doc, error);
                QCOMPARE(fromText, error.isEmpty());
                QDomDocument dom;
                // Damage that QDomDocument itself rejects never reaches GetQvsetting, which needs
                // a parsed document.
                if (dom.setContent(data)) {
                    const bool fromDom = GetQvsetting(dom, doc, error);
                    QCOMPARE(fromDom, error.isEmpty());
                }
            }
        }
        // Some inputs survive the damage (a flipped letter inside a text, for instance).
        QVERIFY(loaded > 0);
        // At least one mutant must also be refused; otherwise the damage would be too mild to
        // exercise the error paths.
        QVERIFY(loaded < MutationsPerReader);
    }

    void deepNestingIsRefused()
    {
        // The tags are never closed, so the input is malformed as well. Matching the nesting text
        // below shows that the depth check stopped the reading before the missing end tags were
        // reported.
        QByteArray data = "<qv-setting>";
        for (int i = 0; i < 20000; ++i)
            data += "<a>";
        const QString file = Tmp.filePath(QStringLiteral("deep.xml"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        IXMLQvsettingType doc;
        QString error;
        QVERIFY(!LoadQvsetting(file, doc, error));
        QVERIFY2(error.contains(QLatin1String("Elements are nested deeper")), qPrintable(error));
    }

    // Far more small elements than a definition file holds, within the size limit: each
    // costs the tree many times its bytes, so the file is refused as the count passes.
    void manyElementsAreRefused_data()
    {
        QTest::addColumn<qint64>("elements");
        QTest::addColumn<bool>("refused");
        QTest::newRow("at the bound") << XmlMaxElements << false;
        QTest::newRow("one beyond") << XmlMaxElements + 1 << true;
        // Builds 12 + 6,999,999 * 4 + 13 = 28,000,021 bytes, which has to stay within
        // XmlMaxFileSize.
        QTest::newRow("seven million") << qint64(7'000'000) << true;
    }

    void manyElementsAreRefused()
    {
        QFETCH(qint64, elements);
        QFETCH(bool, refused);
        QByteArray data = "<qv-setting>";
        data.reserve(elements * 4 + 32);
        // Starts at 1 because the root counts as an element: for elements = 3 the loop adds two
        // children.
        for (qint64 i = 1; i < elements; ++i)
            data += "<a/>";
        data += "</qv-setting>";
        // A file over the size limit could be refused for its size, and the element count would go
        // untested.
        QVERIFY(data.size() <= XmlMaxFileSize);
        const QString file = Tmp.filePath(QStringLiteral("many.xml"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
        f.close();
        // Releases the text before the load, so it does not take up memory beside the tree.
        data.clear();
        IXMLQvsettingType doc;
        QString error;
        const bool loaded = LoadQvsetting(file, doc, error);
        // The row at the bound checks that this message is absent, not that the load succeeds.
        QCOMPARE(error.contains(QStringLiteral("holds more than %1 elements").arg(XmlMaxElements)), refused);
        if (refused) {
            QVERIFY(!loaded);
            QVERIFY2(error.contains(file) && error.contains(QLatin1String("line ")), qPrintable(error));
        }
    }

    // A definition file is read up to its size limit and refused one byte beyond it.
    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("at the limit") << XmlMaxFileSize << false;
        QTest::newRow("one byte beyond") << XmlMaxFileSize + 1 << true;
    }

    void sizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, tooLarge);
        const QByteArray open = "<qv-setting>", close = "</qv-setting>";
        // Pads the inside of the root with spaces to the exact length: for a size of 1000, 1000 -
        // 12 - 13 = 975 spaces. A single element keeps the element limit out of play.
        QByteArray data = open + QByteArray(size - open.size() - close.size(), ' ') + close;
        const QString file = Tmp.filePath(QStringLiteral("large.xml"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A short write would leave the file below the limit and make the row meaningless, so the
        // written length is checked.
        QCOMPARE(f.write(data), size);
        f.close();
        data.clear();
        IXMLQvsettingType doc;
        QString error;
        const bool loaded = LoadQvsetting(file, doc, error);
        QCOMPARE(error.contains(QLatin1String("too large")), tooLarge);
        if (tooLarge)
            QVERIFY(!loaded);
    }
};

VBX_TEST_MAIN(TestFormatsFuzz)
#include "tst_formats_fuzz.moc"
