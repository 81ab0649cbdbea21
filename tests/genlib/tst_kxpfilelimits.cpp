// Files that describe more than a project holds: project files (and so their kept
// versions) and report projects are refused before their objects are built, with
// the place named; large legal files are read with memory in proportion to their
// size. Memory is the growth of the peak resident set while one file is read.
#include "testmain.h"
#include <QStringEncoder>
#include "genlib/KXP.h"
#include "genlib/KXPLimits.h"
#include "genlib/KXPReportProject.h"
#include "testschema.h"

namespace {

qint64 StatusBytes(const QByteArray &Key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(Key + ':'))
            return line.mid(Key.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// How far the peak resident set rises above the resident set of now while Run runs.
template <class F> qint64 PeakGrowth(F Run)
{
    const qint64 Before = StatusBytes("VmRSS");
    QFile Reset(QStringLiteral("/proc/self/clear_refs"));
    if (!Reset.open(QIODevice::WriteOnly) || Reset.write("5") != 1)
        return -1;
    Reset.close();
    Run();
    const qint64 Growth = StatusBytes("VmHWM") - Before;
    qInfo("peak memory grew by %lld MB", Growth >> 20);
    return Growth;
}

// A project file of the library's format, written as text: Tables tables of
// FieldsEach fields each (and Charts charts on the first), MenuItems menu items.
QByteArray ProjectText(qint64 Tables, qint64 FieldsEach, qint64 Charts = 0, qint64 MenuItems = 0)
{
    QByteArray t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<velobrix-project version=\"1\">\n"
                   "<project ProjName=\"big\">\n<database Name=\"shop\" Type=\"SQLITE\">\n";
    t.reserve(Tables * (40 + FieldsEach * 22) + Charts * 30 + MenuItems * 24 + 200);
    for (qint64 i = 0; i < Tables; ++i) {
        t += "<table name=\"t" + QByteArray::number(i) + "\" kind=\"TABLE\">";
        for (qint64 f = 0; f < FieldsEach; ++f)
            t += "<field name=\"f" + QByteArray::number(f) + "\"/>";
        if (i == 0)
            for (qint64 c = 0; c < Charts; ++c)
                t += "<chart name=\"c" + QByteArray::number(c) + "\"/>";
        t += "</table>\n";
    }
    t += "</database>\n";
    for (qint64 m = 1; m <= MenuItems; ++m)
        t += "<menuitem id=\"" + QByteArray::number(m) + "\"/>";
    return t + "</project>\n</velobrix-project>\n";
}

// A report project of the sibling program: Reports reports, Charts charts of a
// table, Other elements the import does not take; Small: the smallest elements
// that say so, all reports of one name.
QByteArray ReportProjectText(qint64 Reports, qint64 Charts, qint64 Other, bool Small = false)
{
    QByteArray t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnwickProject Version=\"12.0.3\">\n";
    t.reserve(Reports * 24 + Charts * 40 + Other * 34 + 200);
    for (qint64 i = 0; i < Reports; ++i)
        t += Small ? QByteArray("<Report Name=\"r\"/>") : "<Report Name=\"r" + QByteArray::number(i) + "\"/>";
    for (qint64 i = 0; i < Charts; ++i)
        t += "<Chart Name=\"c" + QByteArray::number(i) + "\" Table=\"orders\"/>";
    for (qint64 i = 0; i < Other; ++i)
        t += Small ? QByteArray("<g/>") : "<Layout Band=\"detail\" Id=\"" + QByteArray::number(i) + "\"/>";
    return t + "\n</TarnwickProject>\n";
}

} // namespace

class TestKxpFileLimits : public QObject {
    Q_OBJECT
    QTemporaryDir Config;
    QTemporaryDir Dir;

    QString Write(const QString &Name, const QByteArray &Data)
    {
        const QString file = Dir.filePath(Name);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(Data) != Data.size())
            return QString();
        return file;
    }

    static void Connect(KXP &App)
    {
        TSchema S;
        S.Tables.append({QStringLiteral("orders"), {}, false, {}, {TSchemaField{QStringLiteral("id")}}});
        QVERIFY(App.NewProject(QStringLiteral("p")));
        QVERIFY(App.ApplySchema({}, S));
    }

private slots:
    void initTestCase() { qputenv("VBX_CONFIG_DIR", Config.path().toLocal8Bit()); }

    // A project file beyond a bound is refused with its place named, before its
    // objects cost memory, and the project in memory stays.
    void projectBeyondBounds_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");
        QTest::newRow("tables") << ProjectText(KXPLimits::MaxObjects + 1, 0)
                                << QStringLiteral("more than 200000 tables, views and reports; a project holds no more");
        QTest::newRow("fields of one table") << ProjectText(1, KXPLimits::MaxFieldsPerObject + 1)
                                             << QStringLiteral("more than 32767 fields; a table holds no more");
        QTest::newRow("fields of all tables") << ProjectText(KXPLimits::MaxFields / 20000 + 1, 20000)
                                              << QStringLiteral("more than 4000000 fields; a project holds no more");
        QTest::newRow("charts") << ProjectText(1, 1, KXPLimits::MaxCharts + 1)
                                << QStringLiteral("more than 200000 charts; a project holds no more");
        QTest::newRow("menu items") << ProjectText(1, 1, 0, KXPLimits::MaxMenuItems + 1)
                                    << QStringLiteral("more than 400000 menu items; a project holds no more");
    }

    void projectBeyondBounds()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        const QString file = Write(QStringLiteral("big.kxz"), data);
        QVERIFY(!file.isEmpty());
        const qint64 size = data.size();
        data.clear();
        KXP App;
        Connect(App);
        KXPProject *Before = App.Project();
        bool Opened = true;
        const qint64 growth = PeakGrowth([&] { Opened = App.OpenProject(file, false); });
        QVERIFY(!Opened);
        QVERIFY2(App.LastError.contains(error), qPrintable(App.LastError));
        QVERIFY2(App.LastError.startsWith(QStringLiteral("Project file \"%1\" is not valid: line ").arg(file)),
                 qPrintable(App.LastError));
        QVERIFY(App.LastError.contains(QLatin1String(", column ")));
        QCOMPARE(App.Project(), Before);
        QVERIFY(App.Database()->Table(QStringLiteral("orders")));
        // Refused before the objects were built: the reading holds the file's text only.
        QVERIFY(growth >= 0);
        QVERIFY2(growth < 2 * size + 16 * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 MB for a file of %2 MB").arg(growth >> 20).arg(size >> 20)));
    }

    // A project file at the bounds still opens.
    void projectAtBounds()
    {
        const QString file = Write(QStringLiteral("wide.kxz"), ProjectText(2, KXPLimits::MaxFieldsPerObject, 3, 4));
        KXP App;
        Connect(App);
        QVERIFY2(App.OpenProject(file, false), qPrintable(App.LastError));
        QCOMPARE(App.Database()->Table(QStringLiteral("t1"))->Fields()->Count(), int(KXPLimits::MaxFieldsPerObject));
        QCOMPARE(App.Database()->Table(QStringLiteral("t0"))->Charts()->Count(), 3);
    }

    // A large project the library saved opens with memory a small multiple of its size.
    void largeProjectMemory()
    {
        const QString file = Dir.filePath(QStringLiteral("large.kxz"));
        {
            KXP Writer;
            QVERIFY(Writer.NewProject(QStringLiteral("large")));
            TSchema S;
            const int Tables = 10000, Fields = 20;
            S.Tables.reserve(Tables);
            for (int t = 0; t < Tables; ++t)
                S.Tables.append(WideTable(QStringLiteral("table_%1").arg(t), Fields, t % 10 == 9));
            TKXPConnection C;
            C.Type = QStringLiteral("SQLITE");
            C.Name = QStringLiteral("large.db");
            QVERIFY(Writer.ApplySchema(C, S));
            for (const auto &T : *Writer.Database()->Tables())
                for (const auto &F : *T->Fields())
                    F->setFldCaption(QStringLiteral("Caption of ") + F->Name());
            QVERIFY2(Writer.SaveProject(file), qPrintable(Writer.LastError));
        }
        const qint64 size = QFileInfo(file).size();
        KXP App;
        QVERIFY(App.NewProject(QString()));
        bool Opened = false;
        const qint64 growth = PeakGrowth([&] { Opened = App.OpenProject(file, false); });
        QVERIFY2(Opened, qPrintable(App.LastError));
        QCOMPARE(App.Database()->TableCount(), 10000);
        QCOMPARE(App.Database()->Table(QStringLiteral("table_9999"))->Fields()->Count(), 20);
        QVERIFY(growth >= 0);
        QVERIFY2(growth < 3 * size + 16 * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 MB for a file of %2 MB").arg(growth >> 20).arg(size >> 20)));
    }

    // A report project beyond a bound is refused before anything is built or any
    // database is asked for, opened or imported into.
    void reportProjectBeyondBounds_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");
        // 1.5 million small reports: within the size cap, far beyond what a project holds.
        QTest::newRow("reports") << ReportProjectText(1'500'000, 0, 0, true)
                                 << QStringLiteral("more than 200000 reports and custom views");
        QTest::newRow("charts") << ReportProjectText(0, KXPLimits::MaxCharts + 1, 0)
                                << QStringLiteral("more than 200000 charts");
        QTest::newRow("other elements") << ReportProjectText(0, 0, KXPReportProject::MaxElements + 1, true)
                                        << QStringLiteral("more than %1 elements").arg(KXPReportProject::MaxElements);
    }

    void reportProjectBeyondBounds()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        QVERIFY(data.size() <= KXP::ReportProjectMaxSize);
        const QString file = Write(QStringLiteral("many.tkw"), data);
        QVERIFY(!file.isEmpty());
        const qint64 size = data.size();
        data.clear();
        // Opened as a project of its own: refused before its database is looked for.
        {
            KXP App;
            Connect(App);
            KXPProject *Before = App.Project();
            bool Opened = true;
            const qint64 growth = PeakGrowth([&] { Opened = App.OpenProject(file, false); });
            QVERIFY(!Opened);
            QVERIFY2(App.LastError.contains(error), qPrintable(App.LastError));
            QVERIFY2(App.LastError.startsWith(QStringLiteral("The report project %1 is not accepted: it holds ").arg(file)),
                     qPrintable(App.LastError));
            QVERIFY(App.LastError.contains(QLatin1String("line ")));
            QCOMPARE(App.Project(), Before);
            QVERIFY(growth >= 0);
            QVERIFY2(growth < 2 * size + 16 * 1024 * 1024,
                     qPrintable(QStringLiteral("%1 MB for a file of %2 MB").arg(growth >> 20).arg(size >> 20)));
        }
        // Imported into the open project: nothing comes.
        KXP App;
        Connect(App);
        QVERIFY(!App.ImportReportProject(file));
        QVERIFY2(App.LastError.contains(error), qPrintable(App.LastError));
        QCOMPARE(App.Database()->TableCount(), 1);
        QCOMPARE(App.Database()->Table(QStringLiteral("orders"))->Charts()->Count(), 0);
    }

    // An element with more attributes than any object has settings is refused as the
    // attributes are counted, before the reader that compares each attribute with
    // every other one sees it; in whatever encoding the file declares.
    void manyAttributes_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<bool>("report");
        QTest::addColumn<int>("count");
        const QByteArray Names[] = {"UTF-8", "windows-1252", "Shift_JIS", "UTF-16"};
        for (const QByteArray &E : Names) {
            QTest::newRow(("project, " + E).constData()) << E << false << 120'000;
            QTest::newRow(("report project, " + E).constData()) << E << true << 120'000;
        }
        QTest::newRow("project, one past the bound") << QByteArray("UTF-8") << false << int(KXPLimits::MaxAttributesPerElement) + 1;
    }

    void manyAttributes()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(bool, report);
        QFETCH(int, count);
        // The names carry a character each encoding writes in its own way.
        const QString Ch = encoding == "Shift_JIS" ? QStringLiteral("\u65e5") : QStringLiteral("\u00e9");
        QString Text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QString::fromLatin1(encoding));
        Text += report ? QStringLiteral("<TarnwickProject Version=\"12.0.3\">\n<Report Name=\"r%1\"").arg(Ch)
                       : QStringLiteral("<velobrix-project version=\"1\">\n<project ProjName=\"p%1\">\n"
                                        "<database Name=\"shop\" Type=\"SQLITE\">\n<table name=\"t\" kind=\"TABLE\">\n<field name=\"f\"")
                             .arg(Ch);
        for (int i = 0; i < count; ++i)
            Text += QStringLiteral(" a%1=\"\"").arg(i);
        Text += report ? QStringLiteral("/>\n</TarnwickProject>\n")
                       : QStringLiteral("/>\n</table>\n</database>\n</project>\n</velobrix-project>\n");
        QStringEncoder Encoder(encoding.constData(), QStringConverter::Flag::WriteBom);
        QVERIFY(Encoder.isValid());
        const QString file = Write(QStringLiteral("wide.%1").arg(report ? QStringLiteral("tkw") : QStringLiteral("kxz")),
                                   QByteArray(Encoder.encode(Text)));
        QVERIFY(!file.isEmpty());
        KXP App;
        Connect(App);
        KXPProject *Before = App.Project();
        QVERIFY(!App.OpenProject(file, false));
        const QString Expected = report
            ? QStringLiteral("The report project %1 is not accepted: it holds more than 512 attributes in one element (line 3, column 1)").arg(file)
            : QStringLiteral("Project file \"%1\" is not valid: line 6, column 1: an element holds more than 512 attributes; "
                             "an element of a project holds no more.").arg(file);
        QVERIFY2(App.LastError.startsWith(Expected), qPrintable(App.LastError));
        QCOMPARE(App.Project(), Before);
        if (report) {
            QVERIFY(!App.ImportReportProject(file));
            QVERIFY2(App.LastError.contains(QLatin1String("more than 512 attributes in one element")), qPrintable(App.LastError));
            QCOMPARE(App.Database()->TableCount(), 1);
        }
    }

    // A report project near the size cap, at the bounds, is read with memory a small
    // multiple of its size, and what the import takes of it comes.
    void largeReportProjectMemory()
    {
        QByteArray data = ReportProjectText(2, 2, 800'000);
        const qint64 size = data.size();
        QVERIFY(size > 20 * 1024 * 1024 && size <= KXP::ReportProjectMaxSize);
        const QString file = Write(QStringLiteral("large.tkw"), data);
        data.clear();
        KXP App;
        Connect(App);
        bool Imported = false;
        const qint64 growth = PeakGrowth([&] { Imported = App.ImportReportProject(file); });
        QVERIFY2(Imported, qPrintable(App.LastError));
        QVERIFY(App.Database()->Table(QStringLiteral("r1")));
        QCOMPARE(App.Database()->Table(QStringLiteral("orders"))->Charts()->Count(), 2);
        QVERIFY(growth >= 0);
        QVERIFY2(growth < 2 * size + 16 * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 MB for a file of %2 MB").arg(growth >> 20).arg(size >> 20)));
    }
};

VBX_TEST_MAIN(TestKxpFileLimits)
#include "tst_kxpfilelimits.moc"
