/*
 * Runs the project generator under node from end to end and checks what it leaves on disk. A test
 * usually takes the JSON generation script from SampleScript, changes the part it is about, writes
 * it into a temporary folder and passes it to RunGenerator. That method sends the output through
 * the console's rules and returns exit code, lines and progress as a TNodeRun; the test then reads
 * the project folder and its Velobrix.log back and compares them with what it expects.
 * initTestCase has to succeed first, since it fills FNode, the path RunGenerator starts. Each test
 * works in a temporary folder of its own, so none depends on files left by another.
 */
#include "testmain.h"
#include "testowndb.h"
#include "generate/ProcessRunner.h"
#include "generate/ProgressForm.h"
#include "generate/TemplatePackage.h"
#include <QDirIterator>
#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// A text that would not turn up by chance, so finding it means it leaked. RunGenerator hands it
// over in the environment only, and generatesProject searches for it in each project file and each
// output line.
const char Password[] = "Pa55-w0rd-never-written";

// What one run of the generator gave. ExitCode stays -1 unless the runner reports success, so a
// test for 0 also fails when node did not run. A test for a non-zero code would pass in that case,
// which is why the failure tests look at ConsoleError and the last line as well.
struct TNodeRun {
    int ExitCode = -1;
    QStringList Lines;          // every output line, as the runner hands it over
    QStringList ConsoleLines;   // the lines the console would show
    QList<int> Progress;        // progress markers, in order
    bool ConsoleError = false;  // the console would count an error
};

// The relative part has no slash in front, so TestAppFolder() has to end with a separator.
// initTestCase checks that the file is there.
QString GeneratorScript()
{
    return TestAppFolder() + QStringLiteral("node/node_modules/velobrix/velobrix.js");
}

// This path goes into the script as templateFile. failures_data searches the script's text for the
// very same path to put a placeholder in its place, so both have to get it from here.
QString TemplateFile()
{
    return DefaultTemplateFile(TestAppFolder(), QStringLiteral("aspnet20200.zip"));
}

// The generation script of a small project, written by hand as the format note
// describes it.
QJsonObject SampleScript(const QString &Destination)
{
    // Key decides several properties at once: a key is an integer of size 0 that counts up by
    // itself, any other field a varchar of 50. List decides whether the field is meant for the
    // list page.
    auto field = [](const QString &Name, bool Key, bool List, const QString &Caption = QString()) {
        QJsonObject f{{"name", Name}, {"type", Key ? "integer" : "varchar"}, {"size", Key ? 0 : 50},
                      {"primaryKey", Key}, {"autoIncrement", Key}, {"list", List}, {"add", true}, {"edit", true},
                      {"view", true}};
        // Without a caption the entry is left out altogether, which is a different input from an
        // empty caption.
        if (!Caption.isEmpty())
            f.insert("caption", Caption);
        return f;
    };
    // Each object stands for one case: Customers has a caption that needs escaping and a field
    // kept off the list, Orders is a view without a caption, Archive is switched off, and Sales is
    // a report, which gives a warning instead of pages. Other tests change these by index, 0 for
    // Customers and 1 for Orders, and failures_data expects the same numbers in error messages, so
    // a new object belongs at the end.
    const QJsonArray tables{
        QJsonObject{{"name", "Customers"}, {"type", "TABLE"}, {"generate", true}, {"caption", "Our <b>customers</b> & \"friends\""},
                    {"fields", QJsonArray{field("CustomerID", true, true), field("Name", false, true, "Full @name"),
                                          field("Secret", false, false)}}},
        QJsonObject{{"name", "Orders"}, {"type", "VIEW"}, {"generate", true},
                    {"fields", QJsonArray{field("OrderID", true, true), field("Total", false, true)}}},
        QJsonObject{{"name", "Archive"}, {"type", "TABLE"}, {"generate", false},
                    {"fields", QJsonArray{field("ID", true, true)}}},
        QJsonObject{{"name", "Sales"}, {"type", "REPORT"}, {"generate", true}},
    };
    // The startup script names its table "customers", in other letter case than the table itself,
    // so finding it on the page also shows that the match ignores case. The add page's script and
    // the server script are there to be left out. Only the list of Customers is named under files,
    // yet Orders gets its page too: a file that is not mentioned counts as selected.
    return QJsonObject{
        {"version", 1},
        {"project", QJsonObject{{"name", "Shop"}, {"id", "8d0b7a2c-1f3e-4c55-9a77-0c1d2e3f4a5b"}, {"csProjName", "ShopWeb"},
                                {"destinationFolder", Destination}, {"templateFile", TemplateFile()},
                                {"settings", QJsonObject{{"HttpSysPort", "5123"}, {"UseHttpsRedirection", "False"}}}}},
        {"database", QJsonObject{{"type", "postgresql"}, {"host", "db.local"}, {"port", 5432}, {"user", "shop"},
                                 {"database", "shop"}, {"schema", "public"}}},
        {"tables", tables},
        {"files", QJsonArray{QJsonObject{{"name", "list"}, {"group", "Customers"}, {"selected", true}}}},
        {"scripts", QJsonArray{
            QJsonObject{{"type", "Client"}, {"codeType", "Global"}, {"name", "Global Code"}, {"language", "JavaScript"},
                        {"code", "function shopGlobal() { return 'a@b'; }"}},
            QJsonObject{{"type", "Client"}, {"codeType", "Table"}, {"name", "Startup Script"}, {"language", "JavaScript"},
                        {"id", "list"}, {"table", "customers"}, {"code", "shopGlobal(); // </script> stays inside"}},
            QJsonObject{{"type", "Client"}, {"codeType", "Table"}, {"name", "Startup Script"}, {"language", "JavaScript"},
                        {"id", "add"}, {"table", "Customers"}, {"code", "addPageOnly();"}},
            QJsonObject{{"type", "Server"}, {"codeType", "Table"}, {"name", "Row_Inserting"}, {"language", "C#"},
                        {"id", "common"}, {"table", "Customers"}, {"code", "serverOnly();"}}}},
        {"customScripts", QJsonArray{}},
    };
}

// True when the file opened and write() took every byte. Truncating matters where a shorter text
// replaces a longer one, as an old tail would stay otherwise. Empty data compares 0 with 0 and
// counts as success. QFile creates no folders, so the parent folder must exist before the call.
bool WriteText(const QString &FileName, const QByteArray &Data)
{
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(Data) == Data.size();
}

// toJson() gives UTF-8, so a name with letters outside ASCII, such as the project name in
// rootNamespaceHidesNoClass_data, reaches the generator as it is.
bool WriteScript(const QString &FileName, const QJsonObject &Script)
{
    return WriteText(FileName, QJsonDocument(Script).toJson());
}

// A file that is missing or cannot be opened gives an empty string, not a failure. A check that a
// text is present then fails by itself, but a check that a text is absent would pass, so the
// latter needs another check that the file exists.
QString ReadText(const QString &FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every file below Folder (absolute paths), sorted.
QStringList FilesBelow(const QString &Folder)
{
    // Hidden and system files are asked for as well, so a stray file with a leading dot shows up
    // in the comparisons. Folders are not listed, so an empty one goes unnoticed here.
    QStringList files;
    QDirIterator it(Folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order; sorted lists can be compared directly.
    files.sort();
    return files;
}

// The log's lines in the order of the file, without blank ones: "a", "b" and a final line break
// give two entries. A missing log gives an empty list. Tests that don't care about the order sort
// the result first.
QStringList LogLines(const QString &Folder)
{
    return ReadText(Folder + QStringLiteral("/Velobrix.log")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
}

// Qt Test calls the private slots in the order they are declared, and a slot whose name ends in
// _data fills the table whose rows the slot of the same name is then run with. A failure or skip
// in initTestCase keeps the others from running. RunGenerator is a helper and stays outside the
// slots.
class TestVelobrixPipeline : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Full path of node, set once by initTestCase and only read after that.
    QString FNode;

    // node with the generator script on ScriptFile, as the generation driver runs
    // it: through the runner, every line through the console's rules.
    TNodeRun RunGenerator(const QString &ScriptFile)
    {
        TProcessRunner runner;
        runner.ExecuteProgram = FNode;
        runner.ExecuteArguments = {GeneratorScript(), ScriptFile};
        // The working directory is node's own folder, not the temporary one, so a relative path
        // would lead away from the test's files. The script file is therefore passed with its full
        // path.
        runner.DefaultDirectory = QFileInfo(FNode).absolutePath();
        // Starts from the environment of the test itself and adds one variable, so node still
        // finds what it needs from the system. The password travels here and neither in the script
        // nor among the arguments.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VBX_DB_PASSWORD"), QString::fromLatin1(Password));
        runner.ExecuteEnvironment = environment;
        TNodeRun run;
        // Connected before the process starts, so that the first line is not missed. The lambda
        // holds run by reference and is valid only while this call lasts; the runner is a local as
        // well, and the connection ends with it.
        connect(&runner, &TProcessRunner::LineReceived, this, [&run](const QString &Line) {
            run.Lines << Line;
            // Lines gets the raw text, ConsoleLines what is left after the console's rules. Tests
            // on the first check what node wrote, tests on the second what a user would read.
            const TConsoleLine line = PrepareConsoleLine(Line, ftNormal);
            // 0 is a real marker, the first one generatesProject expects, so only a negative value
            // means that the line holds none.
            if (line.Progress >= 0)
                run.Progress << line.Progress;
            if (!line.Empty)
                run.ConsoleLines << line.Text;
            // Once true it stays true: a single error line marks the whole run, whatever comes
            // after it.
            run.ConsoleError = run.ConsoleError || line.IsError;
        });
        // Waits for the process to end. The result is read only on success; otherwise ExitCode
        // keeps its -1.
        if (runner.ExecuteThreadAndWait())
            run.ExitCode = runner.LastResult().ExitCode;
        return run;
    }

private slots:
    void initTestCase()
    {
        // Searches the folders of PATH and returns an empty string when there is no such program.
        FNode = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (FNode.isEmpty()) {
            // Where CI is set, a missing node fails the run, so the whole class can't drop out
            // unnoticed; elsewhere it is only skipped. The variable counts as set even when its
            // value is empty. QFAIL returns from the slot, so the skip below is reached only
            // without CI.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("node is not installed");
            QSKIP("node is not installed");
        }
        // Only node may be absent. A missing generator or template fails on any machine, and here,
        // before each test would fail in its own way.
        QVERIFY2(QFileInfo(GeneratorScript()).isFile(), qPrintable(GeneratorScript()));
        QVERIFY2(QFileInfo(TemplateFile()).isFile(), qPrintable(TemplateFile()));
    }

    // The base case, with the sample script unchanged. It goes from the outside in: first which
    // files exist and what the log and the console say about them, then the content of the single
    // files. In the page's script block two texts must change on the way: the at sign is doubled
    // for Razor, and the closing script tag inside the JavaScript comment gets a backslash, since
    // an HTML parser would end the element there.
    void generatesProject()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Blanks and single quotes in the folder's name would show any place where the path is
        // split or quoted wrongly. The folder does not exist yet, so the generator has to create
        // it.
        const QString project = dir.filePath(QStringLiteral("web site 'one'"));
        const QString script = dir.filePath(QStringLiteral("generation.json"));
        QVERIFY(WriteScript(script, SampleScript(project)));

        const TNodeRun run = RunGenerator(script);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Lines.join(QLatin1Char('\n'))));
        QVERIFY2(!run.ConsoleError, qPrintable(run.Lines.join(QLatin1Char('\n'))));

        // Eleven names: two each for the Customers list, the index and the Orders list, and five
        // files of the project itself. Archive and Sales add none. The same number returns in the
        // completion message below.
        const QStringList expected{
            QStringLiteral("Pages/CustomersList.cshtml"), QStringLiteral("Pages/CustomersList.cshtml.cs"),
            QStringLiteral("Pages/Index.cshtml"), QStringLiteral("Pages/Index.cshtml.cs"),
            QStringLiteral("Pages/OrdersList.cshtml"), QStringLiteral("Pages/OrdersList.cshtml.cs"),
            QStringLiteral("Database.cs"), QStringLiteral("Program.cs"), QStringLiteral("Properties/launchSettings.json"),
            QStringLiteral("ShopWeb.csproj"), QStringLiteral("appsettings.json"),
        };
        QStringList written;
        for (const QString &name : expected)
            written << project + QLatin1Char('/') + name;
        written.sort();
        QStringList present = FilesBelow(project);
        // The log is not a generated file and doesn't list itself, so it is taken out before the
        // comparison; removeOne also fails if there is no log. What is left must match exactly, so
        // an extra file fails as much as a missing one.
        QVERIFY(present.removeOne(project + QStringLiteral("/Velobrix.log")));
        QCOMPARE(present, written);

        // The log names every file written, once, by its absolute path.
        QStringList logged = LogLines(project);
        // The order of the log is not the point here. A file logged twice still fails, because the
        // list would then be longer.
        logged.sort();
        QCOMPARE(logged, written);

        // Progress: markers from 0 to 100, never going back; the last line reports success.
        QVERIFY(run.Progress.size() >= expected.size());
        // first() and last() must not be called on an empty list; the size check before this line
        // has ruled that out.
        QCOMPARE(run.Progress.first(), 0);
        QCOMPARE(run.Progress.last(), 100);
        // Equal neighbours are allowed: 0, 40, 40, 100 passes, while 0, 40, 30, 100 does not.
        QVERIFY(std::is_sorted(run.Progress.begin(), run.Progress.end()));
        QCOMPARE(run.ConsoleLines.last(), QStringLiteral("Generation script completed: 11 file(s) written."));
        QVERIFY(run.ConsoleLines.contains(QStringLiteral("Writing Program.cs")));
        QVERIFY(run.ConsoleLines.contains(QStringLiteral("Warning: Sales: REPORT objects get no pages from this generator.")));
        QVERIFY(run.ConsoleLines.contains(QStringLiteral("Template package aspnet20200.zip, version 2020.0.4.0")));

        // The password reaches no file.
        for (const QString &file : FilesBelow(project))
            QVERIFY2(!ReadText(file).contains(QLatin1String(Password)), qPrintable(file));
        // The raw lines are searched, not ConsoleLines, so a line the console would not show
        // counts too.
        for (const QString &line : run.Lines)
            QVERIFY(!line.contains(QLatin1String(Password)));

        // The project file is a valid web project file.
        QDomDocument csproj;
        // setContent() returns false when the text is not well-formed XML, so this line checks the
        // syntax and the following ones the values.
        QVERIFY(csproj.setContent(ReadText(project + QStringLiteral("/ShopWeb.csproj"))));
        QCOMPARE(csproj.documentElement().tagName(), QStringLiteral("Project"));
        QCOMPARE(csproj.documentElement().attribute(QStringLiteral("Sdk")), QStringLiteral("Microsoft.NET.Sdk.Web"));
        // If the element were missing, at(0) would give a null node whose text is empty, so the
        // comparison fails without a crash.
        QCOMPARE(csproj.elementsByTagName(QStringLiteral("TargetFramework")).at(0).toElement().text(), QStringLiteral("net8.0"));
        QCOMPARE(csproj.elementsByTagName(QStringLiteral("PackageReference")).at(0).toElement().attribute(QStringLiteral("Include")),
                 QStringLiteral("Npgsql"));

        // The connection without a password; the port of the local server.
        const QJsonObject settings = QJsonDocument::fromJson(ReadText(project + QStringLiteral("/appsettings.json")).toUtf8()).object();
        // The sample has the schema "public", which adds nothing to the string. Another schema
        // would add a search path, as the rows of everyOfferedDatabaseType_data show.
        QCOMPARE(settings.value("ConnectionStrings").toObject().value("DefaultConnection").toString(),
                 QStringLiteral("Host=db.local;Port=5432;Username=shop;Database=shop"));
        const QJsonObject launch =
            QJsonDocument::fromJson(ReadText(project + QStringLiteral("/Properties/launchSettings.json")).toUtf8()).object();
        // The port comes from the setting HttpSysPort, given as the text "5123", and the profile
        // bears the csProjName of the script.
        QCOMPARE(launch.value("profiles").toObject().value("ShopWeb").toObject().value("applicationUrl").toString(),
                 QStringLiteral("http://localhost:5123"));

        // Names on the pages are escaped; the list holds only the list fields.
        const QString page = ReadText(project + QStringLiteral("/Pages/CustomersList.cshtml"));
        // The caption holds angle brackets, an ampersand and double quotes, and each must be
        // escaped exactly once. Escaping the ampersand after the others would spoil the entities
        // already written.
        QVERIFY(page.contains(QStringLiteral("<h1>Our &lt;b&gt;customers&lt;/b&gt; &amp; &quot;friends&quot;</h1>")));
        // An at sign starts code in a Razor page, so one that is meant as text has to be doubled.
        QVERIFY(page.contains(QStringLiteral("<th>Full @@name</th>")));
        // The field Secret has list set to false. Its name must not appear anywhere on the page,
        // neither as a heading nor in a cell.
        QVERIFY(!page.contains(QStringLiteral("Secret")));
        // The client scripts of the list page: global code first, then its startup script;
        // other pages' and server code stay out.
        QVERIFY2(page.contains(QStringLiteral("    <script>\nfunction shopGlobal() { return 'a@@b'; }\n\n"
                                              "shopGlobal(); // <\\/script> stays inside\n    </script>\n</body>")),
                 qPrintable(page));
        // Both texts come from scripts in the sample that belong elsewhere: one to the add page of
        // the same table, one to the server side.
        QVERIFY(!page.contains(QStringLiteral("addPageOnly")));
        QVERIFY(!page.contains(QStringLiteral("serverOnly")));
        const QString orders = ReadText(project + QStringLiteral("/Pages/OrdersList.cshtml"));
        // The Orders page gets the global function but not the startup script of Customers. The
        // two searches differ only in what follows the brackets: with a brace it is the
        // definition, with a semicolon the call.
        QVERIFY(orders.contains(QStringLiteral("shopGlobal() {")));
        QVERIFY(!orders.contains(QStringLiteral("shopGlobal();")));
        // No template place is left unfilled. This simple search works because the sample's own
        // texts hold no double braces; placesInValuesStayAsTheyAre covers those that do.
        QVERIFY(!orders.contains(QStringLiteral("{{")));
        const QString model = ReadText(project + QStringLiteral("/Pages/CustomersList.cshtml.cs"));
        // The statement stands in a C# verbatim string, where a quote is written as two, so the
        // quoted name CustomerID has two quotes on either side in the file. Only the list fields
        // are selected, so Secret is not read at all. The limit 1001 is MaxRows plus one: the
        // extra record tells the page that there are more than it shows.
        QVERIFY(model.contains(QStringLiteral(
            "private const string SelectSql = @\"SELECT \"\"CustomerID\"\", \"\"Name\"\" FROM \"\"public\"\".\"\"Customers\"\" "
            "ORDER BY \"\"CustomerID\"\" LIMIT 1001\";")));
        QVERIFY(model.contains(QStringLiteral("private const int MaxRows = 1000;")));
        QVERIFY(model.contains(QStringLiteral("public class CustomersListModel : PageModel")));
        // A binary value (a picture in a BLOB column) is shown by its size, never as
        // the name of its .NET type ("System.Byte[]"); a short one (a BINARY(16) key)
        // in hexadecimal, so rows keyed by it can be told apart.
        QVERIFY2(model.contains(QStringLiteral("row[i] = reader.IsDBNull(i) ? null : CellText(reader.GetValue(i));")), qPrintable(model));
        // The limit is inclusive: 16 bytes give 0x and 32 digits, 32 bytes are still written out,
        // and 33 give "(33 bytes)".
        QVERIFY(model.contains(QStringLiteral("private const int MaxHexBytes = 32;")));
        QVERIFY(model.contains(QStringLiteral("private static string? CellText(object value) =>\n"
                                              "        value is byte[] bytes\n"
                                              "            ? bytes.Length <= MaxHexBytes ? \"0x\" + Convert.ToHexString(bytes) : $\"({bytes.Length} bytes)\"\n"
                                              "            : Convert.ToString(value);")));
        // The sample sets UseHttpsRedirection to "False", so the call must not be there. The file
        // list compared above has already shown that Program.cs exists, so this cannot pass just
        // because the file is missing.
        QVERIFY(!ReadText(project + QStringLiteral("/Program.cs")).contains(QStringLiteral("UseHttpsRedirection();")));
        QVERIFY(!ReadText(project + QStringLiteral("/Program.cs")).contains(QStringLiteral("{{")));
    }

    // "Lowercase output file name": the list pages are written, logged and linked
    // under names in lower case; the project's own files keep theirs.
    void lowercaseFileNames()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("web"));
        const QString script = dir.filePath(QStringLiteral("generation.json"));
        QJsonObject json = SampleScript(project);
        // toObject() returns a copy, so the changed object has to be put back into json
        // afterwards, or the script would be written without the setting.
        QJsonObject settings = json.value("project").toObject();
        // The variable holds the project object, and this replaces its whole settings entry. The
        // port and the redirection setting of the sample are gone for this run.
        settings.insert("settings", QJsonObject{{"LowercaseFileNames", "True"}});
        json.insert("project", settings);
        QVERIFY(WriteScript(script, json));
        const TNodeRun run = RunGenerator(script);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Lines.join(QLatin1Char('\n'))));
        QStringList written;
        for (const char *name : {"Pages/customerslist.cshtml", "Pages/customerslist.cshtml.cs", "Pages/Index.cshtml",
                                 "Pages/Index.cshtml.cs", "Pages/orderslist.cshtml", "Pages/orderslist.cshtml.cs", "Database.cs",
                                 "Program.cs", "Properties/launchSettings.json", "ShopWeb.csproj", "appsettings.json"})
            written << project + QLatin1Char('/') + QString::fromLatin1(name);
        written.sort();
        QStringList present = FilesBelow(project);
        QVERIFY(present.removeOne(project + QStringLiteral("/Velobrix.log")));
        // The names come from the folder listing and are compared with letter case, so this also
        // checks how the names are written on disk. There are still eleven files; only the four of
        // the list pages change their names.
        QCOMPARE(present, written);
        QStringList logged = LogLines(project);
        logged.sort();
        QCOMPARE(logged, written);
        const QString index = ReadText(project + QStringLiteral("/Pages/Index.cshtml"));
        // The link has to follow the file's new name. This check comes before the next one, which
        // looks for an absent text and would pass on an index that could not be read.
        QVERIFY2(index.contains(QStringLiteral("href=\"./customerslist\"")), qPrintable(index));
        QVERIFY2(!index.contains(QStringLiteral("CustomersList")), qPrintable(index));
        // The page's class keeps its name.
        QVERIFY(ReadText(project + QStringLiteral("/Pages/customerslist.cshtml.cs")).contains(QStringLiteral("CustomersListModel")));
    }

    // Switching "Lowercase output file name" on for a folder generated before leaves
    // one page per table: the earlier run's pages, named in other letter case, give
    // way to the new ones (two would hold the same class and the same route); a file
    // of the user's own in such a name stays.
    void lowercaseReplacesEarlierPages()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("web"));
        const QString script = dir.filePath(QStringLiteral("generation.json"));
        QJsonObject json = SampleScript(project);
        QVERIFY(WriteScript(script, json));
        // The first run writes the pages in mixed letter case that the second run has to replace.
        QCOMPARE(RunGenerator(script).ExitCode, 0);
        QVERIFY(QFile::exists(project + QStringLiteral("/Pages/CustomersList.cshtml.cs")));
        // The name differs from both the old and the new page of Orders in letter case only, but
        // no run wrote it, so it is not in the log. Such names can stand side by side only where
        // the file system tells letter case apart.
        const QString own = project + QStringLiteral("/Pages/ORDERSLIST.cshtml");
        QVERIFY(WriteText(own, "mine"));

        QJsonObject settings = json.value("project").toObject();
        settings.insert("settings", QJsonObject{{"LowercaseFileNames", "True"}});
        json.insert("project", settings);
        // Written over the same script file, so the second run has the same destination and
        // differs only in its settings.
        QVERIFY(WriteScript(script, json));
        const TNodeRun run = RunGenerator(script);
        QVERIFY2(run.ExitCode == 0 && !run.ConsoleError, qPrintable(run.Lines.join(QLatin1Char('\n'))));
        QStringList written;
        for (const char *name : {"Pages/customerslist.cshtml", "Pages/customerslist.cshtml.cs", "Pages/Index.cshtml",
                                 "Pages/Index.cshtml.cs", "Pages/orderslist.cshtml", "Pages/orderslist.cshtml.cs", "Database.cs",
                                 "Program.cs", "Properties/launchSettings.json", "ShopWeb.csproj", "appsettings.json"})
            written << project + QLatin1Char('/') + QString::fromLatin1(name);
        // Twelve files are expected: the eleven of this run and the user's own. Had the old pages
        // stayed, four more would be present, two for each table.
        written << own;
        written.sort();
        QStringList present = FilesBelow(project);
        QVERIFY(present.removeOne(project + QStringLiteral("/Velobrix.log")));
        QCOMPARE(present, written);
        // The file must not only be there but also keep its content.
        QCOMPARE(ReadText(own), QStringLiteral("mine"));
    }

    // A custom field is no column of the table: the list selects its expression
    // under the field's name.
    void customFieldSelectsItsExpression()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("site"));
        const QString script = dir.filePath(QStringLiteral("generation.json"));
        QJsonObject s = SampleScript(project);
        // Arrays and objects taken out of JSON are copies, so the change has to be carried back up
        // step by step: the fields into customers, customers into place 0 of tables, and tables
        // into s. If one step is left out, the script is written without the new field.
        QJsonArray tables = s.value("tables").toArray();
        QJsonObject customers = tables.at(0).toObject();
        QJsonArray fields = customers.value("fields").toArray();
        // The expression holds its own double quotes around a column name. In the generated class
        // they must be doubled like the others of the statement, while the single quotes and the
        // bars stay as they are.
        fields.append(QJsonObject{{"name", "Shout"}, {"type", "varchar"}, {"list", true},
                                  {"expression", "upper(\"Name\") || '!'"}});
        customers.insert("fields", fields);
        tables.replace(0, customers);
        s.insert("tables", tables);
        QVERIFY(WriteScript(script, s));

        const TNodeRun run = RunGenerator(script);
        QVERIFY2(run.ExitCode == 0 && !run.ConsoleError, qPrintable(run.Lines.join(QLatin1Char('\n'))));
        const QString model = ReadText(project + QStringLiteral("/Pages/CustomersList.cshtml.cs"));
        // The expression is put in brackets before its name is given, so its operators stay
        // together. The column comes last, as the field does in the script.
        QVERIFY2(model.contains(QStringLiteral(
                     "private const string SelectSql = @\"SELECT \"\"CustomerID\"\", \"\"Name\"\", "
                     "(upper(\"\"Name\"\") || '!') AS \"\"Shout\"\" FROM \"\"public\"\".\"\"Customers\"\" "
                     "ORDER BY \"\"CustomerID\"\" LIMIT 1001\";")),
                 qPrintable(model));
    }

    // A second run keeps the log's other lines and lists no file twice; a
    // deselected file is not written.
    void rerunKeepsLog()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("site"));
        // WriteText creates no folders, and the log has to exist before the generator runs for the
        // first time.
        QVERIFY(QDir().mkpath(project));
        QVERIFY(WriteText(project + QStringLiteral("/Velobrix.log"), "/elsewhere/kept.txt"));   // no line break at the end
        const QString script = dir.filePath(QStringLiteral("generation.json"));
        QJsonObject json = SampleScript(project);
        QVERIFY(WriteScript(script, json));
        QCOMPARE(RunGenerator(script).ExitCode, 0);
        const QStringList first = LogLines(project);
        // The older line must still come first and be whole. As it had no line break, the
        // generator has to add one before its own first entry.
        QCOMPARE(first.first(), QStringLiteral("/elsewhere/kept.txt"));
        // The older line and eleven files make twelve. Had the first entry been joined to the
        // older line, there would be eleven.
        QCOMPARE(first.size(), 12);

        // Replaces the sample's choices. A file of the project itself is found in the group
        // "other", a list page in the group named after its table.
        json.insert("files", QJsonArray{QJsonObject{{"name", "Program"}, {"group", "other"}, {"selected", false}},
                                        QJsonObject{{"name", "list"}, {"group", "Orders"}, {"selected", false}}});
        QVERIFY(WriteScript(script, json));
        // Both files are deleted by hand, since those of the first run would otherwise still be
        // there and hide whether the second run wrote them.
        QVERIFY(QFile::remove(project + QStringLiteral("/Program.cs")));
        QVERIFY(QFile::remove(project + QStringLiteral("/Pages/OrdersList.cshtml")));
        const TNodeRun run = RunGenerator(script);
        QCOMPARE(run.ExitCode, 0);
        // The log is the same, in order too: the files written again are not added a second time,
        // and the lines of the two deleted files stay.
        QCOMPARE(LogLines(project), first);
        QVERIFY(!QFile::exists(project + QStringLiteral("/Program.cs")));
        QVERIFY(!QFile::exists(project + QStringLiteral("/Pages/OrdersList.cshtml")));
        // A page that is switched off must not be linked from the index either.
        QVERIFY(!ReadText(project + QStringLiteral("/Pages/Index.cshtml")).contains(QStringLiteral("OrdersList")));
        // Eleven less three: Program.cs and both files of the Orders list, as the one choice
        // "list" stands for the page and its class.
        QCOMPARE(run.ConsoleLines.last(), QStringLiteral("Generation script completed: 8 file(s) written."));
    }

    // A run over the files of an earlier run leaves each file exactly as a run into
    // an empty folder writes it, whether the old file was longer or shorter, and
    // keeps the file's permissions.
    void rerunWritesOverOlderFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // One folder is written once and serves as the reference; the other is written twice, the
        // second time over changed files. The two scripts differ only in the destination, so equal
        // bytes also show that no compared file holds the path of its folder.
        const QString fresh = dir.filePath(QStringLiteral("fresh"));
        const QString project = dir.filePath(QStringLiteral("site"));
        const QString freshScript = dir.filePath(QStringLiteral("fresh.json"));
        const QString script = dir.filePath(QStringLiteral("generation.json"));
        QVERIFY(WriteScript(freshScript, SampleScript(fresh)));
        QVERIFY(WriteScript(script, SampleScript(project)));
        QCOMPARE(RunGenerator(freshScript).ExitCode, 0);
        QCOMPARE(RunGenerator(script).ExitCode, 0);

        // Named after the old file as compared with the new one: the first is 5000 bytes too long,
        // so a tail left behind would show, the second has only three bytes, and the third has
        // none.
        const QString longer = project + QStringLiteral("/Program.cs");
        const QString shorter = project + QStringLiteral("/Pages/CustomersList.cshtml");
        const QString empty = project + QStringLiteral("/Database.cs");
        // The text is read while the arguments are worked out, before WriteText opens and empties
        // the same file.
        QVERIFY(WriteText(longer, ReadText(longer).toUtf8() + QByteArray(5000, 'x')));
        QVERIFY(WriteText(shorter, "old"));
        QVERIFY(WriteText(empty, QByteArray()));
        // Takes the rights of group and others away. A file deleted and made anew would normally
        // get the default rights instead, and the check at the end would show it.
        QVERIFY(QFile::setPermissions(longer, QFile::ReadOwner | QFile::WriteOwner));
        const TNodeRun run = RunGenerator(script);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Lines.join(QLatin1Char('\n'))));

        QStringList files = FilesBelow(fresh);
        // The log holds absolute paths, so it differs between the two folders by nature and is
        // left out.
        QVERIFY(files.removeOne(fresh + QStringLiteral("/Velobrix.log")));
        // Guards the loop below, which would check nothing if the list were empty.
        QCOMPARE(files.size(), 11);
        for (const QString &file : std::as_const(files)) {
            // Exchanges the folder and keeps the rest: mid() starts right after the reference
            // folder, so "/Program.cs" with its slash is added to the other one.
            const QString again = project + file.mid(fresh.size());
            QFile a(file), b(again);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            // Compares bytes, not decoded text, so line ends count as well.
            QVERIFY2(a.readAll() == b.readAll(), qPrintable(again));
        }
        // Only four bits are compared. QFileInfo may also report rights for the current user,
        // which are not part of what was set, so a comparison of the whole value could fail
        // without cause.
        QCOMPARE(QFileInfo(longer).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOwner | QFile::ReadOwner),
                 QFile::ReadOwner | QFile::WriteOwner);
    }

    // Texts that look like a template's places are written as they stand, on every
    // page that shows them, also where a template holds the same place more than once.
    void placesInValuesStayAsTheyAre()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("site"));
        QJsonObject json = SampleScript(project);
        QJsonObject settings = json.value("project").toObject();
        // Two texts in the form of a template place. If the generator filled places in text it had
        // already put in, these would be replaced or dropped.
        settings.insert("name", "{{RootNamespace}} {{Unknown}}");
        json.insert("project", settings);
        QJsonArray tables = json.value("tables").toArray();
        QJsonObject orders = tables.at(1).toObject();
        // Object 1 is Orders. Two texts follow each other without a gap, so the end of one touches
        // the start of the next.
        orders.insert("caption", "{{TableTitle}}{{PageClass}}");
        tables.replace(1, orders);
        json.insert("tables", tables);
        const QString script = dir.filePath(QStringLiteral("generation.json"));
        QVERIFY(WriteScript(script, json));

        const TNodeRun run = RunGenerator(script);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Lines.join(QLatin1Char('\n'))));
        const QString index = ReadText(project + QStringLiteral("/Pages/Index.cshtml"));
        QVERIFY2(index.count(QStringLiteral("{{RootNamespace}} {{Unknown}}")) >= 1, qPrintable(index));
        QVERIFY2(index.contains(QStringLiteral(">{{TableTitle}}{{PageClass}}</a>")), qPrintable(index));
        const QString page = ReadText(project + QStringLiteral("/Pages/OrdersList.cshtml"));
        // The caption is on the page twice and opens double braces twice each time, which makes
        // the 4 in the sum below. Each project name on the page adds 2. One more pair than that
        // would be a place left unfilled.
        QCOMPARE(page.count(QStringLiteral("{{TableTitle}}{{PageClass}}")), 2);
        // Nothing else of the page is left unfilled.
        QCOMPARE(page.count(QStringLiteral("{{")), 4 + 2 * page.count(QStringLiteral("{{RootNamespace}} {{Unknown}}")));
        // The page's own class name is filled in as usual, although the caption beside it keeps
        // the text PageClass in braces.
        QVERIFY(page.contains(QStringLiteral("OrdersListModel")));
    }

    // Every database type the program offers is served: its provider package, its
    // connection string (never a password; MariaDB's reads zero dates, as WordPress
    // keeps them) and its identifier quotes.
    void everyOfferedDatabaseType_data()
    {
        // The first column replaces the database object of the script. The package is looked up in
        // the project file, and the connection must match exactly, with its order and separators.
        // The last two columns are pieces of the generated statement; their double quotes come in
        // pairs because they stand in a C# verbatim string.
        QTest::addColumn<QJsonObject>("database");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("select");
        // The list page asks for one record more than it shows, in the engine's words;
        // an ODBC data source's engine is not known, and its statement has no limit.
        QTest::addColumn<QString>("limited");
        // The last column ends with the closing quote and semicolon of the C# string, so it also
        // shows that nothing follows the limit.
        QTest::newRow("sqlite") << QJsonObject{{"type", "sqlite"}, {"path", "/data/shop.db"}} << "Microsoft.Data.Sqlite"
                                << "Data Source=/data/shop.db" << "FROM \"\"Customers\"\""
                                << "@\"SELECT \"\"CustomerID\"\", \"\"Name\"\" FROM \"\"Customers\"\" ORDER BY \"\"CustomerID\"\" LIMIT 1001\";";
        // What the script leaves out is left out of the result: without a port the string names
        // none, and without a schema the table stands alone after FROM.
        QTest::newRow("postgresql") << QJsonObject{{"type", "postgresql"}, {"host", "h"}, {"user", "u"}, {"database", "d"}}
                                    << "Npgsql" << "Host=h;Username=u;Database=d" << "FROM \"\"Customers\"\""
                                    << "ORDER BY \"\"CustomerID\"\" LIMIT 1001\";";
        // A schema of its own is the connection's search path, as in the designer, so
        // names in custom fields' expressions find its objects; a name the server would
        // fold to lower case or split is quoted as the server reads the path.
        QTest::newRow("postgresql schema")
            << QJsonObject{{"type", "postgresql"}, {"host", "h"}, {"user", "u"}, {"database", "d"}, {"schema", "sales"}}
            << "Npgsql" << "Host=h;Username=u;Database=d;Search Path=sales" << "FROM \"\"sales\"\".\"\"Customers\"\""
            << "ORDER BY \"\"CustomerID\"\" LIMIT 1001\";";
        // The name has capitals and a blank, so it needs two layers of quotes: double ones for the
        // server that reads the search path and single ones around the value for the connection
        // string.
        QTest::newRow("postgresql mixed-case schema")
            << QJsonObject{{"type", "postgresql"}, {"host", "h"}, {"user", "u"}, {"database", "d"}, {"schema", "Sales Dept"}}
            << "Npgsql" << "Host=h;Username=u;Database=d;Search Path='\"Sales Dept\"'"
            << "FROM \"\"Sales Dept\"\".\"\"Customers\"\"" << "ORDER BY \"\"CustomerID\"\" LIMIT 1001\";";
        // The schema is named in the statement but not in the connection, as a PostgreSQL server
        // has "public" in its search path by default.
        QTest::newRow("postgresql public schema")
            << QJsonObject{{"type", "postgresql"}, {"host", "h"}, {"user", "u"}, {"database", "d"}, {"schema", "public"}}
            << "Npgsql" << "Host=h;Username=u;Database=d" << "FROM \"\"public\"\".\"\"Customers\"\""
            << "ORDER BY \"\"CustomerID\"\" LIMIT 1001\";";
        // Backticks need no doubling in a C# string, so they appear once here, unlike the double
        // quotes of the other rows.
        QTest::newRow("mysql") << QJsonObject{{"type", "mysql"}, {"host", "h"}, {"user", "u"}, {"database", "d"}}
                               << "MySqlConnector" << "Server=h;User ID=u;Database=d;Convert Zero DateTime=True" << "FROM `Customers`"
                               << "ORDER BY `CustomerID` LIMIT 1001\";";
        // SQL Server has no LIMIT. TOP stands right after SELECT, so the statement ends with its
        // sort order.
        QTest::newRow("sqlserver") << QJsonObject{{"type", "sqlserver"}, {"host", "h"}, {"user", "u"}, {"database", "d"}}
                                   << "Microsoft.Data.SqlClient" << "Server=h;Database=d;User ID=u;TrustServerCertificate=True" << "FROM [Customers]"
                                   << "@\"SELECT TOP (1001) [CustomerID], [Name] FROM [Customers] ORDER BY [CustomerID]\";";
        // Oracle numbers rows before it sorts them. The sorted query therefore goes inside and the
        // limit outside; on one level it would take any 1001 rows and sort only those. The row
        // gives no database, and the host serves as the data source.
        QTest::newRow("oracle") << QJsonObject{{"type", "oracle"}, {"host", "orcl"}, {"user", "u"}}
                                << "Oracle.ManagedDataAccess.Core" << "Data Source=orcl;User Id=u" << "FROM \"\"Customers\"\""
                                << "@\"SELECT * FROM (SELECT \"\"CustomerID\"\", \"\"Name\"\" FROM \"\"Customers\"\" ORDER BY \"\"CustomerID\"\") "
                                   "WHERE ROWNUM <= 1001\";";
        // The quotes come with the script instead of following from the type, since "odbc" alone
        // doesn't tell which engine answers. The last column ends right after the sort order,
        // which shows that no limit is added.
        QTest::newRow("odbc data source") << QJsonObject{{"type", "odbc"}, {"dsn", "shop_dsn"}, {"user", "u"}, {"quoteStart", "`"}, {"quoteEnd", "`"}}
                                          << "System.Data.Odbc" << "DSN=shop_dsn;UID=u" << "FROM `Customers`"
                                          << "FROM `Customers` ORDER BY `CustomerID`\";";
        // A connection string that is already complete is taken over with two changes: the entry
        // PWD is dropped, and the braces around the driver's name go. Empty quotes mean that names
        // are written bare.
        QTest::newRow("odbc connection string")
            << QJsonObject{{"type", "odbc"}, {"connectionString", "Driver={MariaDB Unicode};Server=h;PWD=secret;Database=d"}, {"quoteStart", ""}, {"quoteEnd", ""}}
            << "System.Data.Odbc" << "Driver=MariaDB Unicode;Server=h;Database=d" << "FROM Customers" << "FROM Customers ORDER BY CustomerID\";";
    }
    void everyOfferedDatabaseType()
    {
        QFETCH(QJsonObject, database);
        QFETCH(QString, package);
        QFETCH(QString, connection);
        QFETCH(QString, select);
        QFETCH(QString, limited);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("site"));
        QJsonObject script = SampleScript(project);
        // Replaces the whole object, so neither the port nor the schema of the sample's PostgreSQL
        // database is left to mix with the row's values.
        script.insert(QStringLiteral("database"), database);
        const QString file = dir.filePath(QStringLiteral("generation.json"));
        QVERIFY(WriteScript(file, script));
        const TNodeRun run = RunGenerator(file);
        QVERIFY2(run.ExitCode == 0 && !run.ConsoleError, qPrintable(run.Lines.join(QLatin1Char('\n'))));
        QVERIFY(ReadText(project + QStringLiteral("/ShopWeb.csproj")).contains(QStringLiteral("Include=\"%1\"").arg(package)));
        const QJsonObject settings = QJsonDocument::fromJson(ReadText(project + QStringLiteral("/appsettings.json")).toUtf8()).object();
        QCOMPARE(settings.value(QStringLiteral("ConnectionStrings")).toObject().value(QStringLiteral("DefaultConnection")).toString(), connection);
        // All classes and pages are joined into one text, so the check does not depend on which of
        // them holds the statement.
        QString pages;
        for (const QString &f : FilesBelow(project))
            if (f.endsWith(QLatin1String(".cs")) || f.endsWith(QLatin1String(".cshtml")))
                pages += ReadText(f);
        QVERIFY2(pages.contains(select), qPrintable(select));
        QVERIFY2(pages.contains(limited), qPrintable(pages));
        // This matters for the row with a ready connection string, the one that brings a password
        // in its own text. The other rows have nothing to find.
        QVERIFY(!ReadText(project + QStringLiteral("/appsettings.json")).contains(QLatin1String("secret")));
    }

    // The statement of a list page runs on the engine it was written for and
    // brings one record more than the page shows (which tells it there are more),
    // not the whole table.
    void listStatementRunsBounded_data()
    {
        // The value is the type written into the script. MariaDB is served under "mysql", so the
        // row's name and its value differ.
        QTest::addColumn<QString>("type");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
        QTest::newRow("mariadb") << "mysql";
    }
    void listStatementRunsBounded()
    {
        QFETCH(QString, type);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The process number in the name keeps two test runs on the same server apart.
        const QString schema = QStringLiteral("list_rows_") + QString::number(QCoreApplication::applicationPid());
        QSqlDatabase db;
        QString error;
        // Each branch below adds only what the statement depends on: SQLite its path, PostgreSQL
        // its schema. MariaDB needs nothing more. The generated project itself is not started, so
        // no host or user has to be right.
        QJsonObject database{{"type", type}};
        bool ok = false;
        if (type == QLatin1String("sqlite")) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("list_rows_sqlite"));
            // A file in the temporary folder, so it goes away with it and needs no clearing in the
            // guard below.
            db.setDatabaseName(dir.filePath(QStringLiteral("shop.db")));
            ok = db.open();
            database.insert("path", db.databaseName());
        } else if (type == QLatin1String("postgresql")) {
            REQUIRE_SERVER("VBX_PG_HOST");
            ok = OpenOwnPostgres(QStringLiteral("list_rows_pg"), schema, db, error);
            // With this the generated statement names the schema in which the test's own table is
            // made.
            database.insert("schema", schema);
        } else {
            REQUIRE_SERVER("VBX_MY_HOST");
            ok = OpenOwnMariaDb(QStringLiteral("list_rows_my"), schema, db, error);
        }
        // The two server branches report through error. The SQLite branch leaves it empty, and
        // there the connection's last error tells the reason.
        QVERIFY2(ok, qPrintable(error + db.lastError().text()));
        // Runs when the function is left, also when a QVERIFY returns early, so nothing stays
        // behind on a server. It is set up after the objects it refers to and therefore runs
        // before they are destroyed. A separate text takes its errors, so a message from the test
        // itself is not written over.
        const auto drop = qScopeGuard([&] {
            QString ignored;
            if (type == QLatin1String("postgresql"))
                RunAll(db, {QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema)}, ignored);
            else if (type == QLatin1String("mysql"))
                DropOwnMariaDb(db);
        });
        // MariaDB by default reads double quotes as marks of a string, so names need backticks
        // there.
        const QChar q = type == QLatin1String("mysql") ? QLatin1Char('`') : QLatin1Char('"');
        // The counter s gives 0 to 39, and joined with itself it makes 40 times 40, so 1600 rows.
        // The number 1600 - a * 40 - b is 1600 for 0 and 0, and 1600 - 1560 - 39 = 1 for 39 and
        // 39, with each value in between once. That is more than the 1001 rows the statement may
        // bring, and the numbers fall as the counters rise, so the sort order has work to do.
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE %1Customers%1 (%1CustomerID%1 INTEGER PRIMARY KEY, %1Name%1 VARCHAR(50))").arg(q),
                             QStringLiteral("INSERT INTO %1Customers%1 WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s "
                                            "WHERE i < 39) SELECT 1600 - a.i * 40 - b.i, 'n' FROM s a CROSS JOIN s b").arg(q)},
                        error),
                 qPrintable(error));

        const QString project = dir.filePath(QStringLiteral("site"));
        QJsonObject script = SampleScript(project);
        script.insert(QStringLiteral("database"), database);
        const QString file = dir.filePath(QStringLiteral("generation.json"));
        QVERIFY(WriteScript(file, script));
        const TNodeRun run = RunGenerator(file);
        QVERIFY2(run.ExitCode == 0 && !run.ConsoleError, qPrintable(run.Lines.join(QLatin1Char('\n'))));
        const QString model = ReadText(project + QStringLiteral("/Pages/CustomersList.cshtml.cs"));
        // Takes in the verbatim string up to its real end: two quotes in a row count as content, a
        // single one closes it.
        static const QRegularExpression selectRe(QStringLiteral("SelectSql = @\"((?:[^\"]|\"\")*)\";"));
        static const QRegularExpression maxRe(QStringLiteral("const int MaxRows = (\\d+);"));
        // Turns the doubled quotes of C# back into single ones, which gives the statement as the
        // database would receive it.
        const QString select = selectRe.match(model).captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        const int maxRows = maxRe.match(model).captured(1).toInt();
        // A search without a match gives an empty statement or the number 0, so a changed template
        // stops the test here and not with a puzzling SQL error.
        QVERIFY2(!select.isEmpty() && maxRows > 0, qPrintable(model));

        QSqlQuery rows(db);
        // Running it on the real engine checks the syntax, and also that the quoted names fit the
        // table made above.
        QVERIFY2(rows.exec(select), qPrintable(select + QLatin1Char('\n') + rows.lastError().text()));
        QList<int> ids;
        while (rows.next())
            ids << rows.value(0).toInt();
        // With 1000 rows to a page these are 1001 of the 1600 records, numbered 1 to 1001. First
        // and last together show that the records were sorted before the limit cut them.
        QCOMPARE(ids.size(), maxRows + 1);
        QCOMPARE(ids.first(), 1);
        QCOMPARE(ids.last(), maxRows + 1);
        // Ends the query, so that it no longer holds the table when the database is closed or its
        // objects are dropped.
        rows.finish();
        // The file lies in the temporary folder, so it is closed before that folder is removed.
        if (type == QLatin1String("sqlite"))
            db.close();
    }

    // Through ODBC a list page names the schema the driver read its object from,
    // and no other: the data source's default schema may be another one, and an
    // engine without schemas reads none.
    void odbcNamesTheObjectsOwnSchema_data()
    {
        // An empty value stands for a table whose schema entry is left out, as an engine without
        // schemas gives it.
        QTest::addColumn<QString>("tableSchema");
        QTest::addColumn<QString>("select");
        QTest::newRow("postgresql schema") << "Sales Dept" << "FROM \"\"Sales Dept\"\".\"\"Customers\"\" ORDER BY";
        QTest::newRow("no schema") << "" << "FROM \"\"Customers\"\" ORDER BY";
    }
    void odbcNamesTheObjectsOwnSchema()
    {
        QFETCH(QString, tableSchema);
        QFETCH(QString, select);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("site"));
        QJsonObject script = SampleScript(project);
        // The schema at the database is a decoy: with this type only the one at the table counts,
        // and the last check makes sure the decoy is not used.
        script.insert(QStringLiteral("database"), QJsonObject{{"type", "odbc"}, {"dsn", "shop_dsn"}, {"schema", "left_over"},
                                                             {"quoteStart", "\""}, {"quoteEnd", "\""}});
        QJsonArray tables = script.value(QStringLiteral("tables")).toArray();
        QJsonObject customers = tables.at(0).toObject();
        // Left out, not written as an empty text, so the row without a schema tests a missing
        // entry.
        if (!tableSchema.isEmpty())
            customers.insert(QStringLiteral("schema"), tableSchema);
        tables.replace(0, customers);
        script.insert(QStringLiteral("tables"), tables);
        const QString file = dir.filePath(QStringLiteral("generation.json"));
        QVERIFY(WriteScript(file, script));
        const TNodeRun run = RunGenerator(file);
        QVERIFY2(run.ExitCode == 0 && !run.ConsoleError, qPrintable(run.Lines.join(QLatin1Char('\n'))));
        const QString page = ReadText(project + QStringLiteral("/Pages/CustomersList.cshtml.cs"));
        // The expected text runs on to ORDER BY, so nothing may stand between the table's name and
        // the sort order, and a name without a schema cannot match as the end of a longer one.
        QVERIFY2(page.contains(select), qPrintable(page));
        QVERIFY(!page.contains(QLatin1String("left_over")));
    }

    // Broken scripts: an error line, a non-zero exit code, nothing written.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("script");   // "@DEST@" and "@TEMPLATE@" are replaced
        QTest::addColumn<QString>("message");     // the start of the error line
        // The sample as text with placeholders for both paths. The destination is known only once
        // failures() has its temporary folder, and the template's placeholder lets a row spoil
        // that path by a simple replacement.
        const QByteArray good =
            QJsonDocument(SampleScript(QStringLiteral("@DEST@"))).toJson().replace(TemplateFile().toUtf8(), "@TEMPLATE@");
        // Copies the good script and replaces every place where From stands. Working on the text
        // allows wrong types and renamed entries, but From has to match the layout of toJson(),
        // with one blank after the colon. If it matches nothing, the script stays valid and the
        // row fails, because the run then succeeds.
        auto edited = [&good](const char *From, const char *To) { return QByteArray(good).replace(From, To); };

        // Only the start of the message is given, so the reason that follows it is not part of the
        // test.
        QTest::newRow("bad json") << QByteArray("{\"version\": 1, \"project\": {") << QStringLiteral("Error: The generation script ");
        QTest::newRow("not an object") << QByteArray("[1, 2]") << QStringLiteral("Error: The generation script is not a JSON object.");
        QTest::newRow("missing destination") << edited("\"destinationFolder\"", "\"otherFolder\"")
                                             << QStringLiteral("Error: project.destinationFolder is missing or empty.");
        QTest::newRow("relative destination") << edited("\"@DEST@\"", "\"relative/folder\"")
                                              << QStringLiteral("Error: project.destinationFolder \"relative/folder\" is not an absolute path.");
        QTest::newRow("unknown version") << edited("\"version\": 1", "\"version\": 2")
                                         << QStringLiteral("Error: Generation script version 2 is not supported");
        QTest::newRow("unknown database") << edited("\"postgresql\"", "\"dbase\"")
                                          << QStringLiteral("Error: Database type \"dbase\" is not supported by this generator.");
        // Adds an ending to the placeholder, so after the replacement in failures() the path names
        // a file that does not exist.
        QTest::newRow("missing template") << edited("@TEMPLATE@", "@TEMPLATE@.missing")
                                          << QStringLiteral("Error: Cannot read the template package ");
        QTest::newRow("project file name with a path") << edited("\"ShopWeb\"", "\"../ShopWeb\"")
                                                       << QStringLiteral("Error: project.csProjName \"../ShopWeb\" cannot be used as a file name.");
        // Objects are counted from 0 in the messages, so Orders, the second one, is number 1.
        QTest::newRow("table without name") << edited("\"name\": \"Orders\"", "\"name\": \"\"")
                                            << QStringLiteral("Error: tables[1].name is missing or empty.");
        // The replacement changes three objects, as Customers, Orders and Sales all have this flag
        // set. The message is expected to name the first of them.
        QTest::newRow("flag of the wrong type") << edited("\"generate\": true", "\"generate\": \"yes\"")
                                                << QStringLiteral("Error: tables[0].generate must be true or false.");
    }
    void failures()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("site"));
        // Fills in the real paths. Rows whose text holds no placeholder pass through unchanged.
        script.replace("@TEMPLATE@", TemplateFile().toUtf8());
        script.replace("@DEST@", project.toUtf8());
        const QString file = dir.filePath(QStringLiteral("generation.json"));
        QVERIFY(WriteText(file, script));

        const TNodeRun run = RunGenerator(file);
        // This alone would also hold if node had not run, where the code is -1. The error flag and
        // the message below show that the generator itself refused.
        QVERIFY(run.ExitCode != 0);
        QVERIFY(run.ConsoleError);
        // The emptiness is tested first because last() needs at least one line. The error has to
        // be the very last line of the output.
        QVERIFY2(!run.Lines.isEmpty() && run.Lines.last().startsWith(message), qPrintable(run.Lines.join(QLatin1Char('\n'))));
        // Not even the folder may have been made, so the script has to be checked before the first
        // write.
        QVERIFY(!QFileInfo::exists(project));
    }

    // Table names never lead a file out of the project folder.
    void tableNamesStayInside()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("site"));
        QJsonObject json = SampleScript(project);
        QJsonArray tables;
        // Steps to the parent folder, an absolute path, backslashes and a folder separator. The
        // plain "evil" is there as well, so its page and the one of "../evil" must get different
        // names.
        for (const char *name : {"../evil", "..", "/etc/passwd", "a\\..\\b", "sub/dir", "evil"}) {
            tables.append(QJsonObject{{"name", name}, {"generate", true},
                                      {"fields", QJsonArray{QJsonObject{{"name", "id"}, {"primaryKey", true}}}}});
        }
        json.insert("tables", tables);
        const QString script = dir.filePath(QStringLiteral("generation.json"));
        QVERIFY(WriteScript(script, json));

        const TNodeRun run = RunGenerator(script);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Lines.join(QLatin1Char('\n'))));
        // Only the script and the project folder are in the temporary folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{QStringLiteral("generation.json"), QStringLiteral("site")}));
        QStringList pages = QDir(project + QStringLiteral("/Pages")).entryList(QDir::Files);
        pages.sort();
        // Characters that cannot stand in the name turn into underscores one by one, and a T goes
        // in front when the result would start with one: "../evil" gives three underscores and
        // becomes T___evil, and the name with two backslashes and two dots gets four. The list is
        // in the order of character codes, capitals before the underscore, which is why T__List
        // comes before T___evilList.
        QCOMPARE(pages, (QStringList{
                            "Index.cshtml", "Index.cshtml.cs",
                            "T__List.cshtml", "T__List.cshtml.cs",
                            "T___evilList.cshtml", "T___evilList.cshtml.cs",
                            "T_etc_passwdList.cshtml", "T_etc_passwdList.cshtml.cs",
                            "a____bList.cshtml", "a____bList.cshtml.cs",
                            "evilList.cshtml", "evilList.cshtml.cs",
                            "sub_dirList.cshtml", "sub_dirList.cshtml.cs",
                        }));
        // The slash belongs to the comparison, as a neighbouring folder whose name merely begins
        // the same would pass without it.
        for (const QString &line : LogLines(project))
            QVERIFY2(line.startsWith(project + QLatin1Char('/')), qPrintable(line));
        // Only the file's name is changed; the heading shows the table's name as it is.
        QVERIFY(ReadText(project + QStringLiteral("/Pages/T___evilList.cshtml")).contains(QStringLiteral("<h1>../evil</h1>")));
    }

    // The project's namespace is a C# name that hides none of the classes its code
    // names without their namespace (Program.cs names WebApplication, a list page
    // Convert), nor the project's own.
    void rootNamespaceHidesNoClass_data()
    {
        QTest::addColumn<QString>("csProjName");
        QTest::addColumn<QString>("rootNamespace");
        QTest::newRow("plain") << "ShopWeb" << "ShopWeb";
        // The blank and the letter outside ASCII each become one underscore; the other letters
        // stay.
        QTest::newRow("blanks and letters outside ASCII") << "Mein Pröjekt" << "Mein_Pr_jekt";
        // A keyword gets an underscore in front, while the names in the rows below, which clash
        // with a class, get "Web" at the end.
        QTest::newRow("keyword") << "class" << "_class";
        // The project has a class of this name of its own, in Database.cs.
        QTest::newRow("own class") << "Database" << "DatabaseWeb";
        QTest::newRow("host builder") << "WebApplication" << "WebApplicationWeb";
        QTest::newRow("conversions") << "Convert" << "ConvertWeb";
        QTest::newRow("page base") << "PageModel" << "PageModelWeb";
    }

    // Only csProjName changes between the rows. The name derived from it is looked up where it is
    // declared, in Database.cs, and where it is used, in Program.cs and on a page; the project
    // would not compile if these differed.
    void rootNamespaceHidesNoClass()
    {
        QFETCH(QString, csProjName);
        QFETCH(QString, rootNamespace);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("site"));
        QJsonObject json = SampleScript(project);
        QJsonObject settings = json.value("project").toObject();
        settings.insert("csProjName", csProjName);
        json.insert("project", settings);
        const QString script = dir.filePath(QStringLiteral("generation.json"));
        QVERIFY(WriteScript(script, json));

        const TNodeRun run = RunGenerator(script);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Lines.join(QLatin1Char('\n'))));
        // The semicolon and the line breaks make this a match of the whole name: "Convert" would
        // not pass where "ConvertWeb" is expected, nor the other way round.
        QVERIFY(ReadText(project + QStringLiteral("/Database.cs")).contains(QStringLiteral("\nnamespace ") + rootNamespace + QStringLiteral(";\n")));
        QVERIFY(ReadText(project + QStringLiteral("/Program.cs")).contains(QStringLiteral("\nusing ") + rootNamespace + QStringLiteral(";\n")));
        QVERIFY(ReadText(project + QStringLiteral("/Pages/CustomersList.cshtml"))
                    .contains(QStringLiteral("@model ") + rootNamespace + QStringLiteral(".Pages.CustomersListModel\n")));
    }

    // Tables whose names differ in letter case only ("Order" and "order" on
    // PostgreSQL) keep their own file choices and list scripts; a name that is no
    // table's exact name still finds its table whatever its letter case.
    void caseTwinsKeepTheirOwnChoices_data()
    {
        // The expected lists are in the order of character codes, so names with a capital come
        // first and order_2List.cshtml last.
        QTest::addColumn<QString>("offGroup");     // the group whose list page is switched off
        QTest::addColumn<QString>("scriptTable");  // the table named by the list script
        QTest::addColumn<QStringList>("pages");    // list pages written
        QTest::addColumn<QStringList>("scripted"); // list pages holding the script
        // The page of "Order" is still written. The script belongs to the twin that is switched
        // off, so no page may hold it.
        QTest::newRow("lower twin off") << "order" << "order" << QStringList{"ItemsList.cshtml", "OrderList.cshtml"}
                                        << QStringList{};
        // The lower twin keeps the page name order_2 even though the page of "Order" is not
        // written.
        QTest::newRow("upper twin off") << "Order" << "Order" << QStringList{"ItemsList.cshtml", "order_2List.cshtml"}
                                        << QStringList{};
        // An empty group means that nothing is switched off. All three pages are written, and only
        // the one of the exact name gets the script.
        QTest::newRow("upper twin scripted") << "" << "Order"
                                             << QStringList{"ItemsList.cshtml", "OrderList.cshtml", "order_2List.cshtml"}
                                             << QStringList{"OrderList.cshtml"};
        // "ORDER" is the exact name of neither twin, so it applies to both, and "items" finds
        // Items in the same way.
        QTest::newRow("other letter case") << "ORDER" << "items" << QStringList{"ItemsList.cshtml"}
                                           << QStringList{"ItemsList.cshtml"};
    }

    void caseTwinsKeepTheirOwnChoices()
    {
        QFETCH(QString, offGroup);
        QFETCH(QString, scriptTable);
        QFETCH(QStringList, pages);
        QFETCH(QStringList, scripted);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("site"));
        QJsonObject json = SampleScript(project);
        QJsonArray tables;
        QJsonArray files;
        // Each table first gets a choice under its exact name that switches its list on, so a
        // choice that reaches the wrong twin shows up as a missing page.
        for (const char *name : {"Order", "order", "Items"}) {
            tables.append(QJsonObject{{"name", name}, {"generate", true},
                                      {"fields", QJsonArray{QJsonObject{{"name", "id"}, {"primaryKey", true}}}}});
            files.append(QJsonObject{{"group", name}, {"name", "list"}, {"selected", true}});
        }
        // This entry comes after the others, so a group may have two that disagree. The expected
        // pages show that the later one decides.
        if (!offGroup.isEmpty())
            files.append(QJsonObject{{"group", offGroup}, {"name", "list"}, {"selected", false}});
        json.insert("tables", tables);
        json.insert("files", files);
        json.insert("scripts", QJsonArray{QJsonObject{{"type", "Client"}, {"codeType", "Table"}, {"name", "Startup Script"},
                                                      {"id", "list"}, {"table", scriptTable}, {"code", "twinScript();"}}});
        const QString script = dir.filePath(QStringLiteral("generation.json"));
        QVERIFY(WriteScript(script, json));

        const TNodeRun run = RunGenerator(script);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Lines.join(QLatin1Char('\n'))));
        QStringList written;
        QStringList withScript;
        // The pattern has to fit the whole name, so the classes ending in .cshtml.cs and the index
        // are left out.
        for (const QString &page : QDir(project + QStringLiteral("/Pages")).entryList({QStringLiteral("*List.cshtml")}, QDir::Files)) {
            written << page;
            if (ReadText(project + QStringLiteral("/Pages/") + page).contains(QStringLiteral("twinScript();")))
                withScript << page;
        }
        // Only this list needs sorting; no row expects the script on more than one page.
        written.sort();
        QCOMPARE(written, pages);
        QCOMPARE(withScript, scripted);
    }

    // An object whose list page is not written keeps its page name all the same, as
    // the file selection shows it: the next object of a like name keeps "_2", and
    // the page the user kept by switching it off is not written over.
    void pageNamesDoNotFollowTheSelection_data()
    {
        QTest::addColumn<QJsonObject>("first");     // the first of the two objects
        QTest::addColumn<QJsonArray>("files");
        // One key field without a list entry, used by two of the rows. The row in between needs
        // its own, with list set to false.
        const QJsonArray key{QJsonObject{{"name", "OrderID"}, {"primaryKey", true}}};
        QTest::newRow("list switched off")
            << QJsonObject{{"name", "Order Details"}, {"generate", true}, {"fields", key}}
            << QJsonArray{QJsonObject{{"group", "Order Details"}, {"name", "list"}, {"selected", false}}};
        // No choice is made here; the page is missing because its only field is kept off the list.
        QTest::newRow("no field on the list")
            << QJsonObject{{"name", "Order Details"}, {"generate", true},
                           {"fields", QJsonArray{QJsonObject{{"name", "OrderID"}, {"primaryKey", true}, {"list", false}}}}}
            << QJsonArray{};
        // The object points to a linked database, but the sample script describes none, so there
        // is nothing to read it from.
        QTest::newRow("linked database missing")
            << QJsonObject{{"name", "Order Details"}, {"type", "LINKTABLE"}, {"generate", true}, {"linkDatabase", "Nowhere"},
                           {"fields", key}}
            << QJsonArray{};
    }

    void pageNamesDoNotFollowTheSelection()
    {
        QFETCH(QJsonObject, first);
        QFETCH(QJsonArray, files);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("site"));
        // "Order Details" and "Order_Details" both become Order_Details as a page name. This is
        // where the page of the first object would go, so the user's file lies right in its way.
        const QString kept = project + QStringLiteral("/Pages/Order_DetailsList.cshtml");
        QVERIFY(QDir().mkpath(project + QStringLiteral("/Pages")));
        QVERIFY(WriteText(kept, "@page\n<p>Kept by hand</p>\n"));
        QJsonObject json = SampleScript(project);
        // Replaces all tables of the sample but keeps its PostgreSQL database, so the schema
        // "public" appears in the statement checked below.
        json.insert("tables", QJsonArray{first, QJsonObject{{"name", "Order_Details"}, {"generate", true},
                                                            {"fields", QJsonArray{QJsonObject{{"name", "Id"}, {"primaryKey", true}}}}}});
        json.insert("files", files);
        const QString script = dir.filePath(QStringLiteral("generation.json"));
        QVERIFY(WriteScript(script, json));

        const TNodeRun run = RunGenerator(script);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Lines.join(QLatin1Char('\n'))));
        QCOMPARE(ReadText(kept), QStringLiteral("@page\n<p>Kept by hand</p>\n"));
        // The class beside the page must not appear either; neither half of the first object's
        // page is written.
        QVERIFY(!QFileInfo::exists(kept + QStringLiteral(".cs")));
        // The table's name with an underscore shows that the page with _2 belongs to the second
        // object and was not given to the first.
        QVERIFY2(ReadText(project + QStringLiteral("/Pages/Order_Details_2List.cshtml.cs")).contains(QStringLiteral("FROM \"\"public\"\".\"\"Order_Details\"\"")),
                 qPrintable(ReadText(project + QStringLiteral("/Pages/Order_Details_2List.cshtml.cs"))));
        QVERIFY(ReadText(project + QStringLiteral("/Pages/Index.cshtml")).contains(QStringLiteral("href=\"./Order_Details_2List\"")));
    }

    // A linked table reads its own database: its own connection string, its page
    // opens that connection and selects from the table it links, quoted and
    // qualified as its database's type wants. A database of another type than the
    // project's opens through its own provider, whose package the project names.
    void linkedTables()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("site"));
        QJsonObject json = SampleScript(project);
        // DB2 has the project's own type, DB3 and DB4 have others. DB5 spells the type "mariadb"
        // and shares its provider with DB4. DB6 has a type no generator knows, and in DB7 the
        // database entry holds the name of the data source. The schema of DB4 is there to show
        // that it has no effect with this type.
        json.insert("linkDatabases", QJsonArray{
            QJsonObject{{"var", "DB2"}, {"type", "postgresql"}, {"host", "crm.local"}, {"user", "crm"}, {"database", "crm"},
                        {"schema", "sales"}},
            QJsonObject{{"var", "DB3"}, {"type", "sqlite"}, {"path", "/data/other.db"}},
            QJsonObject{{"var", "DB4"}, {"type", "mysql"}, {"host", "stock.local"}, {"port", 3307}, {"user", "stock"},
                        {"database", "stock"}, {"schema", "ignored"}},
            QJsonObject{{"var", "DB5"}, {"type", "mariadb"}, {"host", "stock2.local"}, {"user", "stock"}, {"database", "stock2"}},
            QJsonObject{{"var", "DB6"}, {"type", "nosuchengine"}, {"database", "x"}},
            QJsonObject{{"var", "DB7"}, {"type", "odbc"}, {"database", "shop_my"}, {"user", "shop"}, {"quoteStart", "`"},
                        {"quoteEnd", "`"}}});
        QJsonArray tables = json.value("tables").toArray();
        // The second field is called "select", which an engine accepts as a column only when it is
        // quoted.
        const QJsonArray fields{QJsonObject{{"name", "id"}, {"primaryKey", true}, {"list", true}},
                                QJsonObject{{"name", "select"}, {"list", true}}};
        // Adds one linked table: Name gives the page, Db the linked database and Source the table
        // read there. All get the same fields, so the statements below differ only by database and
        // source.
        const auto link = [&](const char *Name, const char *Db, const char *Source) {
            tables.append(QJsonObject{{"name", Name}, {"type", "LINKTABLE"}, {"generate", true}, {"linkDatabase", Db},
                                      {"sourceTable", Source}, {"fields", fields}});
        };
        link("Leads2", "DB2", "leads");
        // The source names of Notes, Stock and Dsn hold the quote character of their own engine,
        // which must be doubled inside a quoted name.
        link("Notes", "DB3", "odd \"name\"");
        link("Stock", "DB4", "odd `stock`");
        link("Stock2", "DB5", "Stock");
        link("Lost", "DB6", "lost");
        link("Dsn", "DB7", "odd `dsn`");
        json.insert("tables", tables);
        const QString script = dir.filePath(QStringLiteral("generation.json"));
        QVERIFY(WriteScript(script, json));

        const TNodeRun run = RunGenerator(script);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Lines.join(QLatin1Char('\n'))));
        const QJsonObject strings = QJsonDocument::fromJson(ReadText(project + QStringLiteral("/appsettings.json")).toUtf8())
                                        .object().value("ConnectionStrings").toObject();
        // Each string holds just what its entry gives: DB4 names its port 3307, while DB2 and DB5
        // have none. The schema of DB2 becomes a search path as it would for the project's own
        // database.
        QCOMPARE(strings.value("DB2").toString(), QStringLiteral("Host=crm.local;Username=crm;Database=crm;Search Path=sales"));
        QCOMPARE(strings.value("DB3").toString(), QStringLiteral("Data Source=/data/other.db"));
        QCOMPARE(strings.value("DB4").toString(), QStringLiteral("Server=stock.local;Port=3307;User ID=stock;Database=stock;Convert Zero DateTime=True"));
        QCOMPARE(strings.value("DB5").toString(), QStringLiteral("Server=stock2.local;User ID=stock;Database=stock2;Convert Zero DateTime=True"));
        // An unknown type gets no connection at all.
        QVERIFY(!strings.contains("DB6"));
        QCOMPARE(strings.value("DB7").toString(), QStringLiteral("DSN=shop_my;UID=shop"));

        // Takes the statement out of the page's class and undoes the doubling of quotes that C#
        // needs. Doubling that belongs to the SQL remains and can be compared below. A page that
        // is missing gives an empty text.
        const auto selectOf = [&](const QString &Page) {
            const QString model = ReadText(project + QStringLiteral("/Pages/") + Page + QStringLiteral("List.cshtml.cs"));
            static const QRegularExpression re(QStringLiteral("SelectSql = @\"((?:[^\"]|\"\")*)\";"));
            return re.match(model).captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        };
        QCOMPARE(selectOf(QStringLiteral("Leads2")), QStringLiteral("SELECT \"id\", \"select\" FROM \"sales\".\"leads\" ORDER BY \"id\" LIMIT 1001"));
        // The three quotes at the end of the table's name are the doubled one that belongs to the
        // name and the one that closes it.
        QCOMPARE(selectOf(QStringLiteral("Notes")), QStringLiteral("SELECT \"id\", \"select\" FROM \"odd \"\"name\"\"\" ORDER BY \"id\" LIMIT 1001"));
        // The same rule with backticks, and no schema in front of the table although DB4 has one.
        QCOMPARE(selectOf(QStringLiteral("Stock")), QStringLiteral("SELECT `id`, `select` FROM `odd ``stock``` ORDER BY `id` LIMIT 1001"));
        QCOMPARE(selectOf(QStringLiteral("Stock2")), QStringLiteral("SELECT `id`, `select` FROM `Stock` ORDER BY `id` LIMIT 1001"));
        // A data source's names take its driver's quotes.
        QCOMPARE(selectOf(QStringLiteral("Dsn")), QStringLiteral("SELECT `id`, `select` FROM `odd ``dsn``` ORDER BY `id`"));
        // One table that cannot be served does not stop the run: its page is left out, a message
        // says why, and the exit code is still 0.
        QVERIFY(!QFileInfo::exists(project + QStringLiteral("/Pages/LostList.cshtml")));
        QVERIFY(run.ConsoleLines.join(QLatin1Char('\n')).contains(QStringLiteral("Lost: its linked database's type \"nosuchengine\"")));
        const QString model = ReadText(project + QStringLiteral("/Pages/StockList.cshtml.cs"));
        // The key ties the page to its own database; Program.cs has to register the connection
        // under the same one, as checked below.
        QVERIFY2(model.contains(QStringLiteral("[FromKeyedServices(\"DB4\")] Database database")), qPrintable(model));

        // The project's own type keeps the project's provider; every other type names its factory and package once.
        const QString program = ReadText(project + QStringLiteral("/Program.cs"));
        // The configuration follows directly after the opening bracket, so no provider factory is
        // passed. The entries for DB3 and DB4 have theirs in that place.
        QVERIFY2(program.contains(QStringLiteral("AddKeyedSingleton(\"DB2\", new Database(\n    builder.Configuration")), qPrintable(program));
        QVERIFY2(program.contains(QStringLiteral("AddKeyedSingleton(\"DB3\", new Database(\n    Microsoft.Data.Sqlite.SqliteFactory.Instance,")),
                 qPrintable(program));
        QVERIFY2(program.contains(QStringLiteral("AddKeyedSingleton(\"DB4\", new Database(\n    MySqlConnector.MySqlConnectorFactory.Instance,")),
                 qPrintable(program));
        QVERIFY(!program.contains(QStringLiteral("\"DB6\"")));
        // The calls above that pass a factory need this constructor in the project's class.
        QVERIFY(ReadText(project + QStringLiteral("/Database.cs")).contains(QStringLiteral("Database(DbProviderFactory factory,")));
        QDomDocument csproj;
        QVERIFY(csproj.setContent(ReadText(project + QStringLiteral("/ShopWeb.csproj"))));
        QStringList packages;
        const QDomNodeList refs = csproj.elementsByTagName(QStringLiteral("PackageReference"));
        for (int i = 0; i < refs.size(); ++i)
            packages << refs.at(i).toElement().attribute(QStringLiteral("Include"));
        // The project's own provider comes first, the others follow in the order of the linked
        // databases. DB2 adds none because it shares the project's, DB5 uses the one of DB4, and
        // DB6 has none.
        QCOMPARE(packages, (QStringList{QStringLiteral("Npgsql"), QStringLiteral("Microsoft.Data.Sqlite"), QStringLiteral("MySqlConnector"),
                                        QStringLiteral("System.Data.Odbc")}));
        // No password anywhere in the project.
        for (const QString &file : FilesBelow(project))
            QVERIFY2(!ReadText(file).contains(QStringLiteral("Password="), Qt::CaseInsensitive), qPrintable(file));
    }

    // A folder of the project that is a link to somewhere else is not written through.
    void linkedFolderIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString project = dir.filePath(QStringLiteral("site"));
        const QString outside = dir.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(project));
        QVERIFY(QDir().mkpath(outside));
        // The project folder has to exist before the link can be made in it. Pages is where the
        // list pages go, so writing them would end up in the neighbouring folder.
        QVERIFY(QFile::link(outside, project + QStringLiteral("/Pages")));
        const QString script = dir.filePath(QStringLiteral("generation.json"));
        QVERIFY(WriteScript(script, SampleScript(project)));

        const TNodeRun run = RunGenerator(script);
        QVERIFY(run.ExitCode != 0);
        QVERIFY(run.ConsoleError);
        QVERIFY2(run.Lines.last().startsWith(QStringLiteral("Error: Refusing to write ")), qPrintable(run.Lines.last()));
        // Hidden entries count too, so a temporary file left in the outer folder would also be
        // noticed.
        QVERIFY(QDir(outside).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        // What was written before the refusal is in the log, so it can be cleared.
        for (const QString &line : LogLines(project))
            QVERIFY(QFileInfo(line).isFile());
        // The loop before this passes on an empty log as well, so this line makes sure that
        // something had been written and logged before the refusal.
        QVERIFY(!LogLines(project).isEmpty());
    }
};

// The class is declared in this source file and uses Q_OBJECT, so the code moc makes for it is
// included here, after the full declaration it needs.
VBX_TEST_MAIN(TestVelobrixPipeline)
#include "tst_velobrix_pipeline.moc"
