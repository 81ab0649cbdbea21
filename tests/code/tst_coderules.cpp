// Window-free rules of the events editor and the code repository.
#include "testmain.h"
#include "code/CodeRules.h"
#include "formats/Codebase.h"
#include "widgets/CodeEditorDialog.h"

using namespace CodeRules;

// Each test passes literal input straight to a rule of CodeRules and compares the result, so no
// window or project is needed. Where a rule has many cases, a slot ending in _data fills a table
// and the slot of the same name runs once per row, fetching its columns by name; a column name
// must therefore be the same in both. The last part moves from literals to files: first a
// temporary folder with good and bad snippets, then the folder and code base the application
// ships.
class TestCodeRules : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // The rows of repeatForAllFields show which flag each page reads. The first flag is the list
    // (a and b) and the fourth is search (b alone). The second and fifth hold the same values for
    // all three fields, so the add and view rows cannot tell those two apart.
    static QList<TCodeField> Fields()
    {
        // a and c on the add page; b on the list only; zname for completion.
        return {{QStringLiteral("a"), true, true, false, false, true},
                {QStringLiteral("b"), true, false, false, true, false},
                {QStringLiteral("c"), false, true, true, false, true}};
    }

private slots:
    // Only unbroken runs of spaces at the start of a line count, in whole levels of four: twelve
    // spaces become three tabs, three stay as they are. A line that has a tab before its four
    // spaces is left alone, and so is the first line of the text.
    void indentSpacesToTabs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("four spaces") << "a\n    b" << "a\n\tb";
        QTest::newRow("eight spaces") << "a\n        b" << "a\n\t\tb";
        QTest::newRow("first line stays") << "    a\n    b" << "    a\n\tb";
        QTest::newRow("tab then four: no level of spaces from the left") << "a\n\t    b" << "a\n\t    b";
        QTest::newRow("three spaces stay") << "a\n   b" << "a\n   b";
        QTest::newRow("spaces after a tab level not built from the left") << "a\n  \t    b" << "a\n  \t    b";
        QTest::newRow("twelve and four") << "{\n            x\n    y\n}" << "{\n\t\t\tx\n\ty\n}";
    }
    void indentSpacesToTabs()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(IndentSpacesToTabs(text, 4), expected);
    }

    // The selected text is written once per field of the page, in field order, with the word
    // "field" in the braces replaced by the name. The page key matches in any case, as "ADD"
    // shows.
    void repeatForAllFields_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("expected");
        QTest::newRow("add page: a and c in field order")
            << "<p>{{{field}}}</p>\n" << "add" << "<p>{{{a}}}</p>\n<p>{{{c}}}</p>\n";
        QTest::newRow("prefix word kept") << "{{{value field}}} " << "ADD" << "{{{value a}}} {{{value c}}} ";
        // The copies come from the number of fields, not of placeholders: the add page has a and
        // c, so "x;" appears twice.
        QTest::newRow("no placeholder repeated unchanged") << "x;" << "add" << "x;x;";
        QTest::newRow("list page") << "{{{field}}}," << "list" << "{{{a}}},{{{b}}},";
        QTest::newRow("master uses the list") << "{{{field}}}" << "master" << "{{{a}}}{{{b}}}";
        QTest::newRow("search") << "{{{field}}}" << "search" << "{{{b}}}";
        // With no field selected the result is empty, not the text as it was.
        QTest::newRow("other page key selects nothing") << "{{{field}}}" << "common" << "";
        // This row fails if the text is ever used as a regular expression replacement, where \1
        // would be read as a back reference.
        QTest::newRow("backslash and dollar stay literal") << "\\1$1{{{field}}}" << "view" << "\\1$1{{{a}}}\\1$1{{{c}}}";
    }
    void repeatForAllFields()
    {
        QFETCH(QString, selected);
        QFETCH(QString, page);
        QFETCH(QString, expected);
        QCOMPARE(RepeatForAllFields(selected, page, Fields()), expected);
    }

    void completion()
    {
        // Only names are given, as completion does not depend on the page flags.
        const QList<TCodeField> F = {{QStringLiteral("name")}, {QStringLiteral("zName2")}, {QStringLiteral("total")}};
        // The typed part may stand anywhere in the name and in any case, so "na" finds zName2 as
        // well. An empty one lists every field.
        QCOMPARE(CompletionItems(QStringLiteral("na"), F), QStringList({"{{{name}}}", "{{{zName2}}}"}));
        QCOMPARE(CompletionItems(QStringLiteral("TO"), F), QStringList({"{{{total}}}"}));
        QCOMPARE(CompletionItems(QString(), F).size(), 3);
    }

    // Blank text counts as the default, so it is no change worth storing. The white space row
    // differs from the default only in the length and kind of its gaps; none is added or removed
    // between words, so the row does not settle whether gaps are collapsed or dropped.
    void defaultComparison_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("differs");
        QTest::newRow("same") << "void f() {\n\tx;\n}" << false;
        QTest::newRow("white space only") << "void  f()\r\n{\n x;   }\n\n" << false;
        QTest::newRow("blank") << " \n\t\n" << false;
        QTest::newRow("changed") << "void f() {\n\ty;\n}" << true;
    }
    void defaultComparison()
    {
        QFETCH(QString, text);
        QFETCH(bool, differs);
        QCOMPARE(DiffersFromDefault(text, QStringLiteral("void f() {\n\tx;\n}")), differs);
    }

    // The project's language matters to server events only; client code is JavaScript and
    // templates are Template whatever it is. The kinds 0, 1 and 2 are the numbers LoadSnippets
    // takes below.
    void eventLanguageAndScheme()
    {
        QCOMPARE(EventLanguage(QStringLiteral("client"), QStringLiteral("C#")), QStringLiteral("JavaScript"));
        QCOMPARE(EventLanguage(QStringLiteral("TEMPLATE"), QStringLiteral("C#")), QStringLiteral("Template"));
        QCOMPARE(EventLanguage(QStringLiteral("Server"), QStringLiteral("C#")), QStringLiteral("C#"));
        QCOMPARE(SyntaxSchemeFor(QStringLiteral("C#")), QStringLiteral("CS"));
        QCOMPARE(SyntaxSchemeFor(QStringLiteral("VBScript")), QStringLiteral("VB"));
        QCOMPARE(SyntaxSchemeFor(QStringLiteral("Template")), QStringLiteral("HTML"));
        QCOMPARE(RepositoryKindFor(QStringLiteral("JavaScript")), 1);
        QCOMPARE(RepositoryKindFor(QStringLiteral("Template")), 2);
        QCOMPARE(RepositoryKindFor(QStringLiteral("C#")), 0);
    }

    // A table passes an empty type. For a report the id of the scripts has to match the report
    // type, in any case.
    void scriptsFitObject_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("report");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("fits");
        QTest::newRow("list for a table") << "list" << false << "" << true;
        QTest::newRow("crosstab not for a table") << "crosstab" << false << "" << false;
        QTest::newRow("Summary id for a summary report") << "Summary" << true << "summary" << true;
        QTest::newRow("list not for a report") << "list" << true << "crosstab" << false;
        QTest::newRow("custom for a custom file") << "custom" << true << "custom" << true;
    }
    void scriptsFitObject()
    {
        QFETCH(QString, id);
        QFETCH(bool, report);
        QFETCH(QString, type);
        QFETCH(bool, fits);
        QCOMPARE(ScriptsFitObject(id, report, type), fits);
    }

    // The added code is trimmed first, then left out if the existing code already holds it, so
    // adding the same snippet twice changes nothing. The blank line between the two parts appears
    // only when there is existing code.
    void mergeGlobalCode()
    {
        QCOMPARE(MergeGlobalCode(QString(), QStringLiteral("  int x;\n")), QStringLiteral("int x;"));
        QCOMPARE(MergeGlobalCode(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a\r\n\r\nb"));
        QCOMPARE(MergeGlobalCode(QStringLiteral("a\r\n\r\nb"), QStringLiteral(" b ")), QStringLiteral("a\r\n\r\nb"));
    }

    // A malformed file and a file of another root are skipped; "for" is matched in any case.
    void snippetsByKind()
    {
        // The folder holds one file for each reason to be left out: b.xml is malformed, c.xml has
        // another root, e.txt has another extension, and d.xml belongs to another kind.
        QTemporaryDir Dir;
        const auto Write = [&](const char *Name, const QByteArray &Data) {
            QFile F(Dir.filePath(QString::fromLatin1(Name)));
            QVERIFY(F.open(QIODevice::WriteOnly));
            F.write(Data);
        };
        Write("a.xml", "<qv-code name=\"A\" type=\"Misc\" for=\"CLIENT\"><code>a()</code><globalcode>g</globalcode></qv-code>");
        Write("b.xml", "<qv-code name=\"B\" for=\"Client\"><code>b(</qv-code>");
        Write("c.xml", "<other name=\"C\" for=\"Client\"/>");
        Write("d.xml", "<qv-code name=\"D\" for=\"Server\"><description>  d  </description></qv-code>");
        Write("e.txt", "<qv-code name=\"E\" for=\"Client\"/>");
        Write("f.xml", "<qv-code name=\"F\" for=\"client\"><code>f()</code></qv-code>");
        // Each row goes in at the current position (the row before), so the list runs
        // backwards while the IDs count the files in order.
        const QList<TSnippet> Client = LoadSnippets(Dir.path(), 1);
        QCOMPARE(Client.size(), 2);
        QCOMPARE(Client[1].Name, QStringLiteral("A"));
        QCOMPARE(Client[1].File, QStringLiteral("a.xml"));
        QCOMPARE(Client[1].GlobalCode, QStringLiteral("g"));
        // Skipped files use up no ID: a.xml gets 0 and f.xml gets 1, although three files lie
        // between them.
        QCOMPARE(Client[1].ID, 0);
        QCOMPARE(Client[0].Name, QStringLiteral("F"));
        QCOMPARE(Client[0].ID, 1);
        const QList<TSnippet> Server = LoadSnippets(Dir.path(), 0);
        QCOMPARE(Server.size(), 1);
        QCOMPARE(Server[0].Description, QStringLiteral("d"));
        // A snippet without a code element is still listed, with empty code.
        QVERIFY(Server[0].Code.isEmpty());
        QVERIFY(LoadSnippets(Dir.path(), 2).isEmpty());
    }

    // The shipped snippets and code base: every snippet is readable, and every
    // event of the code base's server and client groups has default code.
    void shippedFiles()
    {
        int Count = 0;
        for (int Kind = 0; Kind < 3; ++Kind) {
            const QList<TSnippet> S = LoadSnippets(TestAppFolder() + QStringLiteral("code"), Kind);
            // An empty list would let the loop below pass without checking anything.
            QVERIFY2(!S.isEmpty(), qPrintable(RepositoryKindName(Kind)));
            for (const TSnippet &One : S)
                QVERIFY2(!One.Code.trimmed().isEmpty(), qPrintable(One.File));
            Count += S.size();
        }
        // A file that is malformed, has another root or names no known kind is in none of the
        // three lists, so the sum falls short of the number of files.
        QCOMPARE(Count, int(QDir(TestAppFolder() + QStringLiteral("code")).entryList({"*.xml"}).size()));

        IXMLVelobrixcodebaseType Base;
        QString Error;
        QVERIFY2(LoadCodebase(TestAppFolder() + QStringLiteral("src/aspnetcodebase.xml"), Base, Error), qPrintable(Error));
        int Events = 0;
        for (int G = 0; G < Base.Customscripts().Count(); ++G) {
            const auto &Group = Base.Customscripts().Item(G);
            // The language follows from the group's type, so client defaults are looked up as
            // JavaScript. Template groups are not checked below, since a template has no default
            // code.
            const QString Lang = EventLanguage(Group.Type(), QStringLiteral("C#"));
            for (int K = 0; K < Group.Count(); ++K)
                for (int S = 0; S < Group.Scriptcode(K).Count(); ++S) {
                    const auto &Scripts = Group.Scriptcode(K).Scripts(S);
                    for (int E = 0; E < Scripts.Count(); ++E, ++Events)
                        if (Lang != Template)
                            QVERIFY2(!Base.DefaultCode(Group.Type(), Group.Scriptcode(K).Type(), Scripts.Script(E).Name(), Lang).isEmpty(),
                                     qPrintable(Group.Type() + "/" + Scripts.Id() + "/" + Scripts.Script(E).Name()));
                }
        }
        // Guards against a code base that loads but yields next to nothing, which the loops would
        // accept. Template events are counted here too.
        QVERIFY(Events > 50);
    }

    // Blank entries are dropped both ways, lines may end in either style, and the order is kept: b
    // before a stays "b|a".
    void includeLists()
    {
        QCOMPARE(IncludeLines(QStringLiteral("a||b| ")), QStringList({"a", "b"}));
        QCOMPARE(JoinedLines(QStringLiteral("b\r\n\na\n")), QStringLiteral("b|a"));
    }
};

VBX_TEST_MAIN(TestCodeRules)
#include "tst_coderules.moc"
