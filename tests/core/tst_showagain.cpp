/*
 * Exercises numbered messages that a user can silence with a box: their texts and buttons, the
 * flag kept per number, and the answer a silenced question gives. The dialog environment is shared
 * by the tests; it records each request and hands out queued answers, so both lists are emptied
 * before a test starts. The flags live in a TShowAgainFlags object, made inside the test or held
 * by a TAppContext, so nothing silenced in one test reaches the next. The usual path is to queue
 * an answer with the box ticked, show a number, show it again, and check that the count of
 * recorded requests has not grown.
 */
#include "testmain.h"
#include "core/AppContext.h"
#include "core/ShowAgain.h"
#include <QSet>

namespace {
// Numbers from 1 to 50 that have no text. There are 12, which leaves 50 - 12 = 38 in use, the
// total that everyNumberAccountedFor expects; giving one of them a text means taking it out here
// and raising that total.
const QSet<int> Unused = {1, 5, 14, 15, 16, 17, 20, 21, 22, 30, 31, 46};
}

class TestShowAgain : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // Qt Test runs this before each test function and before each data row, so the message counts
    // in the checks start from zero.
    void init()
    {
        Env.Dialogs.Clear();
        // A queued answer must not survive into the next test, where it would be given to that
        // test's first message.
        Env.Dialogs.MessageAnswers.clear();
    }

    void firstMessageShowsExactTextWithTheBox()
    {
        TShowAgainFlags flags;
        flags.ShowAgainMessage(2, TMsgDlgType::mtWarning, ShowAgainText(2));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        // A reference into the recorded list. The second ShowAgainMessage call below appends to
        // that list, so r must not be read after it.
        const TMessageRequest &r = Env.Dialogs.Messages.first();
        QCOMPARE(r.Text, QStringLiteral("Please make sure the primary key is unique."));
        QVERIFY(r.ShowAgainBox);
        QCOMPARE(r.Type, TMsgDlgType::mtWarning);
        QCOMPARE(r.Buttons, TMsgDlgButtons(mbOK));
        QVERIFY(flags.Flag(2));   // left unticked: still shown
        flags.ShowAgainMessage(2, TMsgDlgType::mtWarning, ShowAgainText(2));
        QCOMPARE(Env.Dialogs.Messages.size(), 2);
    }

    void tickedBoxSilencesUntilTheEnd()
    {
        TAppContext ctx;
        TShowAgainFlags &flags = ctx.ShowAgainFlags;
        Env.Dialogs.Answer(mrOk, true);
        flags.ShowAgainMessage(28, TMsgDlgType::mtWarning, ShowAgainText(28));
        QVERIFY(!flags.Flag(28));
        flags.ShowAgainMessage(28, TMsgDlgType::mtWarning, ShowAgainText(28));
        flags.ShowNumbered(28);
        // Three calls for number 28 but one request: the first clears the flag through the ticked
        // box, and both ShowAgainMessage and ShowNumbered consult the flag before showing.
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        // Other numbers are untouched.
        flags.ShowNumbered(41);
        QCOMPARE(Env.Dialogs.Texts().last(), ShowAgainText(41));
        // A new run shows everything again.
        TAppContext next;
        // The first context is still alive with 28 silenced, yet the new one has 28 set, so the
        // flags belong to a context and not to the process. Ids start at 1 and Count is itself an
        // id, hence the <=.
        for (int id = 1; id <= TShowAgainFlags::Count; ++id)
            QVERIFY(next.ShowAgainFlags.Flag(id));
    }

    void sharedNumberSharesTheFlag()
    {
        TShowAgainFlags flags;
        Env.Dialogs.Answer(mrOk, true);
        flags.ShowNumbered(7);   // the primary-key warning
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("If no primary key is defined, only add/list/search page will be generated.")});
        // The variant "note" picks another text under the same number. The flag goes by number
        // alone, so this call stays silent and the count remains 1.
        flags.ShowNumbered(7, {}, QStringLiteral("note"));   // the "Default year" reminder
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
    }

    void silencedQuestions_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("silenced");
        // The args column must fill the %s places of the text exactly, because the test checks
        // that no %s remains: 50 and 27 take two values, 26 and 42 none.
        QTest::newRow("26 goes on as Yes") << 26 << QStringList() << int(mrYes);
        QTest::newRow("50 goes on as Yes") << 50 << QStringList{"users", "Editor"} << int(mrYes);
        QTest::newRow("42 goes on as No") << 42 << QStringList() << int(mrNo);
        QTest::newRow("27 is a plain message") << 27 << QStringList{"int", "varchar"} << int(mrOk);
    }

    void silencedQuestions()
    {
        QFETCH(int, id);
        QFETCH(QStringList, args);
        QFETCH(int, silenced);
        QCOMPARE(TShowAgainFlags::SilencedAnswer(id), silenced);
        TShowAgainFlags flags;
        // First time: asked with its own buttons; the answer comes back.
        const int firstAnswer = silenced == mrYes ? int(mrNo) : int(mrYes);
        // The queued answer differs from the silenced one, No for 26 and 50 and Yes for 42, so the
        // later silenced result cannot be a replay of the first answer.
        Env.Dialogs.Answer(firstAnswer, true);
        const int first = flags.ShowNumbered(id, args);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        // Copied, not referenced, because r is still read after further calls that could add to
        // the list.
        const TMessageRequest r = Env.Dialogs.Messages.first();
        QVERIFY(r.ShowAgainBox);
        QCOMPARE(r.Text, FillShowAgainText(ShowAgainText(id), args));
        QVERIFY(!r.Text.contains(QStringLiteral("%s")));
        if (silenced == mrOk) {
            QCOMPARE(r.Buttons, TMsgDlgButtons(mbOK));
            // For 27 the queued answer was mrYes, yet mrOk comes back: a message with OK alone
            // does not pass on what the dialog returned.
            QCOMPARE(first, int(mrOk));
        } else {
            QCOMPARE(r.Buttons, TMsgDlgButtons(mbYesNo));
            QCOMPARE(first, firstAnswer);
        }
        QVERIFY(!flags.Flag(id));
        // Silenced: not asked, the caller goes on with the silenced answer.
        QCOMPARE(flags.ShowNumbered(id, args), silenced);
        // The call that takes its type, text and buttons directly must give the same silenced
        // answer as ShowNumbered.
        QCOMPARE(flags.ShowAgainMessageDlg(id, r.Type, r.Text, r.Buttons), silenced);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
    }

    void questionTypes()
    {
        for (const auto &t : ShowAgainTexts()) {
            if (t.Id == 42)
                QCOMPARE(t.Type, TMsgDlgType::mtConfirmation);
            if (t.Id == 26 || t.Id == 50)
                QCOMPARE(t.Type, TMsgDlgType::mtWarning);
            // The whole table is walked, so a new entry with other buttons fails here until its
            // number is added to this condition.
            QCOMPARE(t.Buttons, TMsgDlgButtons((t.Id == 26 || t.Id == 42 || t.Id == 50) ? mbYesNo : mbOK));
        }
    }

    void everyNumberAccountedFor()
    {
        for (const auto &t : ShowAgainTexts()) {
            QVERIFY2(t.Id >= 1 && t.Id <= 50, qPrintable(QString::number(t.Id)));
            QVERIFY2(!t.Text.isEmpty(), qPrintable(QString::number(t.Id)));
            QVERIFY(!Unused.contains(t.Id));
        }
        // The loop above only sees entries that exist. This one goes by number and so also catches
        // a number that is in neither the table nor Unused.
        int used = 0;
        for (int id = 1; id <= 50; ++id) {
            QCOMPARE(IsShowAgainIdUsed(id), !Unused.contains(id));
            QCOMPARE(ShowAgainText(id).isEmpty(), Unused.contains(id));
            used += IsShowAgainIdUsed(id) ? 1 : 0;
        }
        QCOMPARE(used, 38);
        // 0 and 51 lie just outside the range; looking them up gives an empty text.
        QVERIFY(ShowAgainText(0).isEmpty());
        QVERIFY(ShowAgainText(51).isEmpty());
    }

    void exactTexts_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("text");
        // An empty variant asks for the main text of a number. Comparison is exact, line breaks
        // included.
        QTest::newRow("3") << 3 << QString() << QStringLiteral("This field should not be used as primary key.");
        QTest::newRow("6") << 6 << QString() << QStringLiteral(
            "Databases usually do not allow updates to a view, you need to perform updates on the individual tables.\n"
            "Although selecting this checkbox will force generation of the Add/Copy/Delete/Edit/Multi-Update pages,\n"
            "these pages will not work if the view is not updatable or cannot be updated like a regular table.");
        // The %s places stay in the expected text, since ShowAgainText returns it raw and
        // FillShowAgainText puts the values in.
        QTest::newRow("9") << 9 << QString() << QStringLiteral(
            "Data types not matching. Data type of current field is %s but that of the selected \"link field\"\n"
            "is %s. Lookup may not work properly.");
        QTest::newRow("26") << 26 << QString() << QStringLiteral(
            "No tables are selected to generate. The default page will have no table to display.\nDo you want to continue?");
        // The blank before the line break belongs to the text; trimming it would fail this row.
        QTest::newRow("29 keeps its space") << 29 << QString() << QStringLiteral(
            "Please select at least one field for Multi-Update in Field Setup page or \nthis page will not be generated.");
        QTest::newRow("33 with an empty line") << 33 << QString() << QStringLiteral(
            "Note that data stored in your database must be in unicode or utf-8 for multi-language to work properly.\n"
            "Project charset must be 'utf-8' and code page must be '65001'.\n\nTo select languages, click Tools->Languages.");
        QTest::newRow("40 one table") << 40 << QString() << QStringLiteral(
            "This table has no primary key, 'Selected records' export type is not applicable. Export type will be changed to 'Current page'.");
        QTest::newRow("40 global") << 40 << QStringLiteral("global") << QStringLiteral(
            "Note that 'Selected records' export type is not applicable to tables without primary key. Export type for those tables\n"
            "will be changed to 'Current page' automatically.");
        QTest::newRow("42") << 42 << QString() << QStringLiteral(
            "The database supports views. It is recommended that you always use database views whenever possible.\n"
            "Do you want to create a database view instead of Custom View?");
        QTest::newRow("48") << 48 << QString() << QStringLiteral(
            "Upload folder is unspecified. If you use file upload, please specify an upload folder and setup write permission.");
        // Number 8 gives its expression note even when no variant is asked for, whereas the next
        // row names the variant "note".
        QTest::newRow("8 is only a note") << 8 << QString() << QStringLiteral(
            "Make sure that 'Default quarter' is a valid C# expression. If it is a string, it must be double-quoted.");
        QTest::newRow("12 note") << 12 << QStringLiteral("note") << QStringLiteral(
            "Make sure that 'Default day' is a valid C# expression. If it is a string, it must be double-quoted.");
        QTest::newRow("38") << 38 << QString() << QStringLiteral(
            "Make sure that 'Arguments (server-side)' is a valid C# expression. If it is a string, it must be double-quoted.\n"
            "The arguments are used for server-side validation function and are applicable to Regular Expression or custom validation functions only.\n"
            "If validating by Regular Expression, the argument must be the pattern to match.");
        QTest::newRow("39") << 39 << QString() << QStringLiteral(
            "Make sure that 'Arguments (client-side)' is a valid JavaScript expression. If it is a string, it must be single-quoted or double-quoted.\n"
            "The arguments are used for client-side validation function and are applicable to Regular Expression or custom validation functions only.\n"
            "If validating by Regular Expression, the argument must be the pattern to match.");
        QTest::newRow("45") << 45 << QString() << QStringLiteral(
            "Make sure that 'Search default value 2' is a valid C# expression. If it is a string, it must be double-quoted.");
    }

    void exactTexts()
    {
        QFETCH(int, id);
        QFETCH(QString, variant);
        QFETCH(QString, text);
        QCOMPARE(ShowAgainText(id, variant), text);
    }

    void expressionNotes()
    {
        QCOMPARE(ExpressionNoteLabel(13), QStringLiteral("Default values"));
        QCOMPARE(ExpressionNoteLabel(35), ExpressionNoteLabel(36));
        // Number 2 is the primary key message and has no expression to explain, so its note is
        // empty.
        QVERIFY(ExpressionNoteText(2).isEmpty());
        QCOMPARE(ExpressionNoteText(19),
                 QStringLiteral("Make sure that 'Filter' is a valid C# expression. If it is a string, it must be double-quoted."));
        // A number with its own message keeps it as its main text.
        QCOMPARE(ShowAgainText(13).left(44), QStringLiteral("Make sure you have entered the \"Upload folde"));
    }

    void valuesAreNotFormattedAgain()
    {
        // The values themselves hold %s and %1. Replacing place by place from the start would put
        // the second value into the %s of "users%s", and chained arg calls would take %1 for a
        // place.
        const QString filled = FillShowAgainText(ShowAgainText(50), {QStringLiteral("users%s"), QStringLiteral("100% %1")});
        QCOMPARE(filled, QStringLiteral("'users%s' is user table which should be accessible to administrators only. "
                                        "Are you really sure you want to grant permissions to '100% %1' user level?"));
        TShowAgainFlags flags;
        // A text handed over directly is no format either: its percent signs and %s are recorded
        // unchanged.
        flags.ShowAgainMessage(4, TMsgDlgType::mtError, QStringLiteral("50% of %s"));
        QCOMPARE(Env.Dialogs.Texts().last(), QStringLiteral("50% of %s"));
    }

    void numbersOutsideTheRangeAreShownPlainly()
    {
        TShowAgainFlags flags;
        // The answer has the box ticked, but numbers 0 and 51 are shown without a box, so the tick
        // has no effect and both flags still read true.
        Env.Dialogs.Answer(mrOk, true);
        flags.ShowAgainMessage(0, TMsgDlgType::mtInformation, QStringLiteral("x"));
        flags.ShowAgainMessage(51, TMsgDlgType::mtInformation, QStringLiteral("y"));
        QCOMPARE(Env.Dialogs.Texts(), (QStringList{"x", "y"}));
        QVERIFY(!Env.Dialogs.Messages.first().ShowAgainBox);
        QVERIFY(flags.Flag(0));
        QVERIFY(flags.Flag(51));
    }

    void directFlagAccess()
    {
        TShowAgainFlags flags;
        // Clearing the flag by hand works like a ticked box: the next call records nothing until
        // Reset sets the flag again.
        flags.SetFlag(9, false);
        flags.ShowNumbered(9, {QStringLiteral("int"), QStringLiteral("text")});
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        flags.Reset();
        QVERIFY(flags.Flag(9));
    }
};

VBX_TEST_MAIN(TestShowAgain)
#include "tst_showagain.moc"
