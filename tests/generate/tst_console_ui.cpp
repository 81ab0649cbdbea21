/*
 * Tests how the output of a generation run gets from raw text to the progress window. The pure
 * functions come first: ClassifyConsoleLine picks a font, StripColorCodes and ParseProgressMarker
 * take terminal sequences out of the text, and PrepareConsoleLine gives the combined result for
 * one line. The later tests drive TProgressForm, by hand and through a TProcessRunner with a real
 * shell child. Added lines wait in the form until a frame or FlushConsole puts them into Memo1,
 * while HasError and the bar's value change at once, so checks on the text go through ConsoleLines
 * or wait for the frame.
 */
#include "testmain.h"
#include "generate/ProcessRunner.h"
#include "generate/ProgressForm.h"
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>

// The data tables carry TFontType values inside QVariant, so the type has to be declared as a
// metatype before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(TFontType)

namespace {
// Being a QString and not a character literal, it makes expressions such as Esc + "[31m" string
// concatenations.
const QString Esc = QString(QChar(0x1b));

// The colour of the first character of a console line.
QColor LineColor(const QTextBlock &Block)
{
    // A cursor's charFormat() describes the character before its position. At the start of a block
    // that would not be the line's first character, hence the step forward. The block must not be
    // empty, or the step would leave it.
    QTextCursor cursor(Block);
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat().foreground().color();
}

// The console's lines once those waiting for the next frame are in.
QStringList ConsoleLines(TProgressForm &Form)
{
    // Without the flush, lines added since the last frame would be absent and the result would
    // depend on timing.
    Form.FlushConsole();
    QStringList lines;
    for (QTextBlock b = Form.Memo1->document()->begin(); b.isValid(); b = b.next())
        lines.append(b.text());
    // An empty document still has one empty block, so a lone empty string means that nothing was
    // written. It becomes an empty list, which lets callers test with isEmpty().
    if (lines == QStringList{QString()})
        lines.clear();
    return lines;
}

// Counts the events of one type that reach the objects it watches.
class TEventCounter : public QObject {
public:
    // The count is held by reference, so the caller's variable must outlive the counter.
    TEventCounter(QEvent::Type Type, int &Count) : FType(Type), FCount(Count) {}
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == FType)
            ++FCount;
        // Returning false passes the event on, so the watched widget still handles it and counting
        // does not change its behaviour.
        return false;
    }

private:
    QEvent::Type FType;
    int &FCount;
};
}

class TestConsole : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // Most patterns are tested with a match and a near miss, such as "error CS1002:" against
    // "Error CS1002:". A loosened pattern therefore fails at the near miss, while a tightened one
    // fails at the match.
    void classify_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TFontType>("requested");
        QTest::addColumn<TFontType>("expected");
        QTest::newRow("plain") << "Writing file index.cshtml" << ftNormal << ftNormal;
        QTest::newRow("stack trace line") << "  at Object.<anonymous> (/opt/velobrix/node/x.js:12:5)" << ftNormal << ftError;
        QTest::newRow("script position without parenthesis") << "    at /opt/a.js:1:2" << ftNormal << ftError;
        QTest::newRow("anonymous frame") << "    at foo (<anonymous>)" << ftNormal << ftError;
        QTest::newRow("TypeError") << "TypeError: x is not a function" << ftNormal << ftError;
        QTest::newRow("bracketed RangeError") << "[RangeError: Maximum call stack size exceeded]" << ftNormal << ftError;
        QTest::newRow("URIError") << "URIError: URI malformed" << ftNormal << ftError;
        QTest::newRow("plain Error is not an error class") << "Errors: none" << ftNormal << ftNormal;
        QTest::newRow("Error colon blank") << "Error: cannot find module" << ftNormal << ftError;
        QTest::newRow("error lower case colon") << "error: something" << ftNormal << ftNormal;
        QTest::newRow("C# error") << "Program.cs(3,1): error CS1002: ; expected" << ftNormal << ftError;
        QTest::newRow("C# Error capitalised") << "Program.cs(3,1): Error CS1002: ; expected" << ftNormal << ftNormal;
        QTest::newRow("C# error three digits") << "x: error CS100 y" << ftNormal << ftNormal;
        QTest::newRow("build engine error") << "MSBUILD : error MSB1009: Project file does not exist." << ftNormal << ftError;
        // One leading blank is enough to make this an ordinary line, whereas stack trace lines are
        // recognised with their indentation.
        QTest::newRow("indented build engine error") << " MSBUILD : error MSB1009" << ftNormal << ftNormal;
        QTest::newRow("warning lower case") << "warning: obsolete option" << ftNormal << ftWarning;
        QTest::newRow("Warning") << "Warning: obsolete option" << ftNormal << ftWarning;
        QTest::newRow("warning without blank") << "Warning:obsolete" << ftNormal << ftNormal;
        // The text also ends in a script position, which would make it an error. The warning test
        // has to win, or harmless notes that name a script would set the form's error flag.
        QTest::newRow("warning wins over error pattern") << "Warning: see /a/b.js:1:2" << ftNormal << ftWarning;
        QTest::newRow("requested error") << "anything" << ftError << ftError;
        // A font other than ftNormal is the caller's decision and is kept whatever the text looks
        // like.
        QTest::newRow("requested success keeps success") << "Warning: x" << ftSuccess << ftSuccess;
        QTest::newRow("requested warning") << "plain" << ftWarning << ftWarning;
        // More text follows the script position here, unlike in the stack trace rows, so the line
        // stays normal.
        QTest::newRow("js in the middle") << "see a.js:1:2 here" << ftNormal << ftNormal;
    }
    void classify()
    {
        QFETCH(QString, text);
        QFETCH(TFontType, requested);
        QFETCH(TFontType, expected);
        QCOMPARE(ClassifyConsoleLine(text, requested), expected);
    }

    void stripColors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "plain text" << "plain text";
        QTest::newRow("colour") << Esc + "[31mred" + Esc + "[0m" << "red";
        QTest::newRow("two digits") << Esc + "[39mx" + Esc + "[22m" << "x";
        QTest::newRow("several parameters") << Esc + "[1;33mbold" + Esc + "[0m" << "bold";
        QTest::newRow("reset without number") << "a" + Esc + "[m" << "a";
        // Sequences that end in K or G, and not just the colour ones ending in m, have to go as
        // well, or they would appear as odd characters in the plain text console.
        QTest::newRow("erase line") << Esc + "[2K" + Esc + "[1Gdone" << "done";
        QTest::newRow("brackets kept") << "[32m no escape" << "[32m no escape";
    }
    void stripColors()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(StripColorCodes(text), expected);
    }

    void progressMarker_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("rest");
        QTest::newRow("none") << "Writing" << false << -1 << "Writing";
        // A marker is a percentage between the codes [32m and [0m. It is cut out whole and the
        // blanks on both sides stay, so "Progress " and " done" join with two blanks.
        QTest::newRow("marker") << "Progress " + Esc + "[32m42%" + Esc + "[0m done" << true << 42 << "Progress  done";
        QTest::newRow("upper-case M") << Esc + "[32M7%" + Esc + "[0M" << true << 7 << "";
        // The first marker sets the value, and identical copies of it are removed too. The next
        // row has 5% followed by 6%: the result is 5 and the 6% marker stays in the text.
        QTest::newRow("repeated copies removed") << Esc + "[32m5%" + Esc + "[0m a " + Esc + "[32m5%" + Esc + "[0m" << true << 5 << " a ";
        QTest::newRow("other copies stay") << Esc + "[32m5%" + Esc + "[0m a " + Esc + "[32m6%" + Esc + "[0m" << true << 5
                                           << " a " + Esc + "[32m6%" + Esc + "[0m";
        QTest::newRow("other colour") << Esc + "[31m42%" + Esc + "[0m" << false << -1 << Esc + "[31m42%" + Esc + "[0m";
        // The number does not fit an int and must end at the largest int, not wrap to a negative
        // or arbitrary value. Limiting it to the bar's range is left to SetProgress.
        QTest::newRow("huge number") << Esc + "[32m99999999999%" + Esc + "[0m" << true << std::numeric_limits<int>::max() << "";
    }
    void progressMarker()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QFETCH(int, percent);
        QFETCH(QString, rest);
        const TProgressMarker m = ParseProgressMarker(text);
        QCOMPARE(m.Found, found);
        QCOMPARE(m.Percent, percent);
        QCOMPARE(m.Text, rest);
    }

    void prepareLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TFontType>("requested");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<TFontType>("font");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("progress");
        QTest::newRow("blanks only") << "   \t " << ftNormal << true << "" << ftNormal << false << -1;
        // A line can have nothing to show and still carry progress, so Empty must not be taken as
        // a reason to ignore the value 100.
        QTest::newRow("marker only") << Esc + "[32m100%" + Esc + "[0m" << ftNormal << true << "" << ftNormal << false << 100;
        // The "Error: " prefix goes with a requested ftError. The next row becomes an error
        // through its pattern and gets no prefix; it also shows that leading blanks are kept and
        // trailing ones dropped.
        QTest::newRow("requested error gets prefix") << "Failed to create generation script." << ftError << false
                                                     << "Error: Failed to create generation script." << ftError << true << -1;
        QTest::newRow("pattern error has no prefix") << "  at x (/a/b.js:3:4)  " << ftNormal << false << "  at x (/a/b.js:3:4)"
                                                     << ftError << true << -1;
        // The text starts with a colour code, so the code has to be gone before the line is
        // classified, or "TypeError:" would not be found at the beginning.
        QTest::newRow("coloured error") << Esc + "[31mTypeError: bad" + Esc + "[39m" << ftNormal << false << "TypeError: bad"
                                        << ftError << true << -1;
        QTest::newRow("marker and text") << "Step " + Esc + "[32m42%" + Esc + "[0m" + Esc + "[1m ok" << ftNormal << false
                                         << "Step  ok" << ftNormal << false << 42;
        QTest::newRow("success") << "Generation completed successfully." << ftSuccess << false
                                 << "Generation completed successfully." << ftSuccess << false << -1;
    }
    void prepareLine()
    {
        QFETCH(QString, text);
        QFETCH(TFontType, requested);
        QFETCH(bool, empty);
        QFETCH(QString, shown);
        QFETCH(TFontType, font);
        QFETCH(bool, error);
        QFETCH(int, progress);
        const TConsoleLine line = PrepareConsoleLine(text, requested);
        QCOMPARE(line.Empty, empty);
        // Progress is compared before the early return because it counts for empty lines as well.
        // Text, Font and IsError are not checked for those.
        QCOMPARE(line.Progress, progress);
        if (empty)
            return;
        QCOMPARE(line.Text, shown);
        QCOMPARE(line.Font, font);
        QCOMPARE(line.IsError, error);
    }

    void windowSetUp()
    {
        TProgressForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Generating Scripts..."));
        QCOMPARE(form.minimumSize(), QSize(600, 450));
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(form.Memo1->isReadOnly());
        QCOMPARE(form.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(form.btnCancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(form.ProgressBar1->minimum(), 0);
        QCOMPARE(form.ProgressBar1->maximum(), 100);
        QVERIFY(!form.HasError);
        QVERIFY(!form.Aborted);
    }

    void addMessagesWithFormats()
    {
        TProgressForm form;
        QSignalSpy progress(&form, &TProgressForm::ProgressChanged);
        form.AddMessageToConsole(QStringLiteral("Starting generation..."), ftNormal);
        // A line of blanks takes no block, which is why "Done." is expected as block 1 below.
        form.AddMessageToConsole(QStringLiteral("   "), ftNormal);
        form.AddMessageToConsole(QStringLiteral("Done."), ftSuccess);
        form.AddMessageToConsole(QStringLiteral("warning: careful"), ftNormal);
        QVERIFY(!form.HasError);
        form.AddMessageToConsole(QStringLiteral("  at run (/srv/node/velobrix.js:10:3)"), ftNormal);
        // The flag is already set although nothing has been flushed yet, so a caller can test
        // HasError without waiting for a frame.
        QVERIFY(form.HasError);
        form.AddMessageToConsole(QStringLiteral("S not found."), ftError);
        // One line with both a marker and a coloured word: the bar gets 42, the marker and the
        // colour codes disappear, and "Writing pages" is left in the normal colour.
        form.AddMessageToConsole(QStringLiteral("Writing ") + Esc + QStringLiteral("[32m42%") + Esc + QStringLiteral("[0m") + Esc
                                     + QStringLiteral("[36mpages") + Esc + QStringLiteral("[39m"),
                                 ftNormal);

        QCOMPARE(ConsoleLines(form), (QStringList{"Starting generation...", "Done.", "warning: careful",
                                                  "  at run (/srv/node/velobrix.js:10:3)", "Error: S not found.",
                                                  "Writing pages"}));
        const QTextDocument *doc = form.Memo1->document();
        QCOMPARE(LineColor(doc->findBlockByNumber(0)), QColor(Qt::black));
        QCOMPARE(LineColor(doc->findBlockByNumber(1)), QColor(0, 0x80, 0));
        QCOMPARE(LineColor(doc->findBlockByNumber(2)), QColor(0x80, 0x80, 0));
        QCOMPARE(LineColor(doc->findBlockByNumber(3)), QColor(Qt::red));
        QCOMPARE(LineColor(doc->findBlockByNumber(4)), QColor(Qt::red));
        QCOMPARE(LineColor(doc->findBlockByNumber(5)), QColor(Qt::black));
        QCOMPARE(form.ProgressBar1->value(), 42);
        // Of the seven messages one carries a marker, so the signal is expected once. Lines
        // without a marker, whose progress is -1, must not emit it.
        QCOMPARE(progress.count(), 1);
        // The fonts follow the console's own font.
        QCOMPARE(form.ErrorFont.font().family(), form.Memo1->font().family());
    }

    // Lines that arrive together go into the console in one edit of its document,
    // at the next frame, not one edit (and layout) per line.
    void linesBatchedPerFrame()
    {
        TProgressForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        int edits = 0;
        // contentsChange is emitted for an edit of the document, so the counter tells batched
        // insertion from line by line insertion.
        connect(form.Memo1->document(), &QTextDocument::contentsChange, &form, [&edits] { ++edits; });
        for (int i = 0; i < 500; ++i)
            form.AddMessageToConsole(QStringLiteral("Processing table t%1").arg(i), i == 7 ? ftError : ftNormal);
        QVERIFY(form.HasError);
        // The frame timer puts them in without being asked.
        QTRY_COMPARE(form.Memo1->document()->blockCount(), 500);
        // Line by line insertion would give about 500 edits. The limit of 50 leaves room for
        // several frames on a slow machine.
        QVERIFY2(edits < 50, qPrintable(QString::number(edits)));
        QCOMPARE(form.Memo1->document()->findBlockByNumber(7).text(), QStringLiteral("Error: Processing table t7"));
        QCOMPARE(LineColor(form.Memo1->document()->findBlockByNumber(7)), QColor(Qt::red));
        QCOMPARE(form.Memo1->verticalScrollBar()->value(), form.Memo1->verticalScrollBar()->maximum());
    }

    // A burst of progress values paints the bar once, with the next frame, not once a value.
    void progressPaintsWithTheNextFrame()
    {
        TProgressForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The paint events of showing the window are worked off first, otherwise they would be
        // counted with those of the burst.
        QCoreApplication::processEvents();
        int paints = 0;
        TEventCounter counter(QEvent::Paint, paints);
        form.ProgressBar1->installEventFilter(&counter);
        for (int percent = 1; percent <= 60; ++percent) {
            form.SetProgress(percent);
            // The value must be up to date after each call even though painting waits, since other
            // code may read it between frames.
            QCOMPARE(form.ProgressBar1->value(), percent);
        }
        // The loop does not return to the event loop, so a paint counted here would mean that
        // SetProgress repaints synchronously.
        QCOMPARE(paints, 0);
        QTRY_VERIFY(paints >= 1);
        QVERIFY(paints <= 2);
        QCOMPARE(form.ProgressBar1->text(), QStringLiteral("60%"));
    }

    void setProgressClamps_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("shown");
        // QProgressBar ignores a value outside its range and keeps the old one, so SetProgress has
        // to limit it first: -5 becomes 0 and 250 becomes 100.
        QTest::newRow("below") << -5 << 0;
        QTest::newRow("inside") << 55 << 55;
        QTest::newRow("above") << 250 << 100;
    }
    void setProgressClamps()
    {
        QFETCH(int, given);
        QFETCH(int, shown);
        TProgressForm form;
        form.SetProgress(given);
        QCOMPARE(form.ProgressBar1->value(), shown);
    }

    void consoleMessageAndLibraryMessages()
    {
        TProgressForm form;
        // The overload without arguments takes its text from ConsoleMessage. An empty message adds
        // no line, and a used one is cleared so that it cannot be shown twice.
        form.AddMessageToConsole();
        QVERIFY(ConsoleLines(form).isEmpty());
        form.ConsoleMessage = QStringLiteral("from the worker");
        form.AddMessageToConsole();
        QVERIFY(form.ConsoleMessage.isEmpty());
        // -1 marks a message as an error, but with an empty text it neither adds a line nor sets
        // HasError. With 0 the text is a normal line.
        form.AddMessage(QString(), -1);
        form.AddMessage(QStringLiteral("table orders"), 0);
        QVERIFY(!form.HasError);
        form.AddMessage(QStringLiteral("cannot write file"), -1);
        QVERIFY(form.HasError);
        QCOMPARE(ConsoleLines(form), (QStringList{"from the worker", "table orders", "Error: cannot write file"}));
    }

    // Lines of a running program reach the console through the runner.
    void runnerLinesReachConsole()
    {
        TProgressForm form;
        TProcessRunner runner;
        form.SetRunner(&runner);
        runner.ExecuteProgram = QStringLiteral("/bin/sh");
        // The second line goes to standard error. It is shown without a prefix and counts as an
        // error because of its "TypeError:" pattern.
        runner.ExecuteArguments = {QStringLiteral("-c"), QStringLiteral("echo one; echo 'TypeError: two' >&2")};
        QVERIFY(runner.ExecuteThreadAndWait());
        QCOMPARE(ConsoleLines(form), (QStringList{"one", "TypeError: two"}));
        QVERIFY(form.HasError);
    }

    void cancelKillsRunningChild()
    {
        TProgressForm form;
        form.show();
        TProcessRunner runner;
        form.SetRunner(&runner);
        QSignalSpy aborts(&form, &TProgressForm::AbortRequested);
        QSignalSpy finished(&runner, &TProcessRunner::Finished);
        runner.ExecuteProgram = QStringLiteral("/bin/sh");
        // "ready" proves that the child is running before Cancel is clicked. The background sleep
        // is a second process sharing the shell's output, and both sleeps last far longer than the
        // test waits for Finished.
        runner.ExecuteArguments = {QStringLiteral("-c"), QStringLiteral("echo ready; sleep 30 & sleep 30")};
        QVERIFY(runner.ExecuteThread());
        QTRY_COMPARE(ConsoleLines(form), QStringList{QStringLiteral("ready")});

        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        QCOMPARE(aborts.count(), 1);
        QVERIFY(form.Aborted);
        QCOMPARE(form.btnCancel->text(), QStringLiteral("Close"));
        QVERIFY(form.btnCancel->isEnabled());
        QCOMPARE(ConsoleLines(form), (QStringList{"ready", "Error: Generation aborted by user."}));
        QVERIFY(form.HasError);
        QVERIFY(form.isVisible());
        // The abort shows in the window at once, but the end of the child is reported through the
        // event loop, so it has to be waited for.
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(runner.LastResult().Cancelled);

        // Close after the abort closes the window.
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(aborts.count(), 1);
    }

    // Between steps (no child running) Cancel sets the abort flag and closes at once.
    void cancelWithoutChildCloses()
    {
        TProgressForm form;
        TProcessRunner runner;
        form.SetRunner(&runner);
        form.show();
        QSignalSpy aborts(&form, &TProgressForm::AbortRequested);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        // The cancel is reported by AbortRequested alone here. Aborted stays false and no abort
        // line is written, unlike with a running child, where the window stays open to show it.
        QCOMPARE(aborts.count(), 1);
        QVERIFY(!form.isVisible());
        QVERIFY(!form.Aborted);
        QVERIFY(ConsoleLines(form).isEmpty());
    }

    void onlyTheButtonCloses()
    {
        TProgressForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // close() returns false when the close event is refused. Escape must not get round that
        // either; CloseForm is the way for code to close the window.
        QVERIFY(!form.close());
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        form.CloseForm();
        QVERIFY(!form.isVisible());
    }

    void geometryKept()
    {
        Env.ResetSettings(QStringLiteral("geometry.ini"));
        QRect placed;
        {
            TProgressForm form;
            form.show();
            form.setGeometry(QRect(40, 50, 700, 520));
            // The geometry is read back because the window system may not grant the requested
            // rectangle exactly.
            placed = form.geometry();
            form.CloseForm();
        }
        QVERIFY(TSettingsStore::Instance().ValueExists(QStringLiteral("ProgressForm"), QStringLiteral("Geometry")));
        // This form is not shown, so its size must already be restored by the constructor.
        // Position is left out of the comparison.
        TProgressForm again;
        QCOMPARE(again.size(), placed.size());
    }
};

// A Q_OBJECT class declared in a .cpp file needs its moc output included after the class, as the
// next line does.
VBX_TEST_MAIN(TestConsole)
#include "tst_console_ui.moc"
