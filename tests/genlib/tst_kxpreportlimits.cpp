// Report projects read by the generator library: nesting and size are checked before
// the file is read into a document; a well-formed project still imports.
#include "testmain.h"
#include "genlib/KXP.h"

// Feeds generated XML files to the report project import and checks where it starts to refuse
// them. limits_data() builds the file contents, with Nested() giving documents of an exact depth,
// and limits() writes them to a temporary folder and imports them into a project that Connect()
// has given an orders table. An accepted file must add its report as a table; a refused one must
// leave no such table and an error that names the file.
class TestKxpReportLimits : public QObject {
    Q_OBJECT
    QTemporaryDir Config; // no defaults of new projects from the user's folder
    QTemporaryDir Dir;

    static void Connect(KXP &App)
    {
        TSchema S;
        S.Tables.append({QStringLiteral("orders"), {}, false, {}, {TSchemaField{QStringLiteral("id")}}});
        QVERIFY(App.NewProject(QStringLiteral("p")));
        QVERIFY(App.ApplySchema({}, S));
    }

    QString Write(const QString &Name, const QByteArray &Data)
    {
        const QString file = Dir.filePath(Name);
        QFile f(file);
        // QVERIFY cannot be used in a function that returns a value, so a failure is handed back
        // as an empty path, which limits() checks.
        if (!f.open(QIODevice::WriteOnly) || f.write(Data) != Data.size())
            return QString();
        return file;
    }

    // A project whose one report sits Depth elements below the root.
    static QByteArray Nested(int Depth)
    {
        QByteArray data = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnwickProject Version=\"12.0\">";
        // The root is level 1 and the loop opens Depth - 2 wrappers, so Report lands on level
        // Depth: Nested(64) writes 62 of them, Nested(2) none.
        for (int i = 1; i < Depth - 1; ++i)
            data += "<g>";
        data += "<Report Name=\"Deep\" SourceTable=\"orders\"/>";
        for (int i = 1; i < Depth - 1; ++i)
            data += "</g>";
        return data + "</TarnwickProject>\n";
    }

private slots:
    void initTestCase() { qputenv("VBX_CONFIG_DIR", Config.path().toLocal8Bit()); }

    void limits_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");   // a part of the error text
        QTest::newRow("flat") << Nested(2) << true << QString();
        QTest::newRow("64 levels") << Nested(64) << true << QString();
        QTest::newRow("65 levels") << Nested(65) << false << "nested deeper than 64 levels";
        QTest::newRow("80000 levels") << Nested(80000) << false << "nested deeper than 64 levels";
        QByteArray big = "<?xml version=\"1.0\"?>\n<TarnwickProject><Report Name=\"Big\" Note=\"";
        // The attribute value alone is 33554432 bytes, so the markup around it takes the file past
        // 32 MB.
        big += QByteArray(32 * 1024 * 1024, 'x');
        big += "\"/></TarnwickProject>";
        QTest::newRow("above 32 MB") << big << false << "is larger than 32 MB";
        QTest::newRow("not XML") << QByteArray("<TarnwickProject><Report") << false << "is not valid XML";
    }

    void limits()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        // A new library for each row keeps tables and LastError of an earlier row out of the
        // result.
        KXP App;
        Connect(App);
        const QString file = Write(QStringLiteral("sales.tkw"), data);
        QVERIFY(!file.isEmpty());
        QCOMPARE(App.ImportReportProject(file), ok);
        const QString name = QString::fromLatin1(data.contains("Deep") ? "Deep" : "Big");
        if (ok) {
            QVERIFY(App.LastError.isEmpty());
            QVERIFY(App.Database()->Table(name));
            return;
        }
        QVERIFY2(App.LastError.contains(error), qPrintable(App.LastError));
        QVERIFY(App.LastError.contains(file));
        QVERIFY(!App.Database()->Table(name));
    }
};

VBX_TEST_MAIN(TestKxpReportLimits)
#include "tst_kxpreportlimits.moc"
