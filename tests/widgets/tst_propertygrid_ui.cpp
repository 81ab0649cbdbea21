/*
 * Drives the property grid and its column delegate for other views with key and mouse events, and
 * checks what reaches the rows and the signals. A typical test adds rows, sets values by code,
 * opens an editor, types, leaves it in some way, and compares the row's value before and after.
 * The window has to be shown, and active where focus counts, before keys are sent, since an editor
 * takes them through the focus. Each test builds its own grid or view; what they share is the
 * application's tooltip, which the tests that read it clear first.
 */
#include "testmain.h"
#include "testmodal.h"
#include "widgets/PropertyGrid.h"
#include "core/ThemeValues.h"
#include "widgets/NumberInput.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

// Lets the enum travel in a QVariant, which QTest::addColumn and QFETCH need. It has to stand at
// global scope and before the first test table that has a TPropEditor column.
Q_DECLARE_METATYPE(TPropEditor)

namespace {

// Where the screenshots go: VBX_SCREENSHOT_DIR, else a folder below the test's build folder.
QString ScreenshotFolder()
{
    // An unset variable and an empty one both read as an empty string, so both lead to the folder
    // below the test program.
    QString dir = qEnvironmentVariable("VBX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    // Missing parent folders are made as well, and an existing folder is no error. The result is
    // not looked at here; a folder that could not be made shows up as a failed save in
    // Screenshots.
    QDir().mkpath(dir);
    return dir;
}

// Opens the editor of Row and types Text over what it holds, as a user does;
// the text box typed into, or null when none opened.
QLineEdit *TypeInto(TPropertyGrid &Grid, TPropRow *Row, const QString &Text)
{
    // A null answer has to be checked by the caller before it sends more keys. The editor stays
    // open on return, so the caller decides how it is left: by a key, a click or CloseEditor.
    Grid.EditRow(Row);
    QWidget *e = Grid.OpenEditor();
    if (!e)
        return nullptr;
    // Some editors are a line edit themselves, others contain one: a spin box, or the box with
    // buttons of a Button or Color row. Asking for both forms lets one helper serve them.
    auto *line = qobject_cast<QLineEdit *>(e) ? qobject_cast<QLineEdit *>(e) : e->findChild<QLineEdit *>();
    if (!line)
        return nullptr;
    line->setFocus();
    // Ctrl+A selects the held text, so the first typed key replaces it. Without it "345" typed on
    // a row holding "12" could end up as a mix of both.
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(line, Text);
    return line;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot whose name ends
// in _data is not a test: it fills the table for the slot of the same name, which then runs once
// for each table row.
class TestPropertyGrid : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:

    // Rows loaded for another object while an editor is open on one of them (the chart
    // inspector as another chart is clicked in the list): the panel tells the grid the
    // object, and the editor goes without writing, whatever the values of the two
    // (an editor emptied, on a row the other object has empty, too); neither what it
    // held, nor its Escape, nor a click on another row lands on the object shown now.
    // The same object shown anew leaves the editor open.
    void editorGoesWhenRowsLoadForAnotherObject_data()
    {
        QTest::addColumn<int>("Editor");
        QTest::addColumn<QString>("Typed");
        const QList<std::pair<const char *, TPropEditor>> editors = {
            {"text", TPropEditor::Text}, {"text with a button", TPropEditor::Button}, {"colour", TPropEditor::Color}};
        // Three editors times three states of the typed text give nine runs, named like "colour,
        // cleared". In "opened" nothing is typed, in "typed" a new value replaces the old one, and
        // in "cleared" the text is deleted.
        for (const auto &[name, editor] : editors)
            for (const char *typed : {"opened", "typed", "cleared"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromLatin1(name), QString::fromLatin1(typed))))
                    << int(editor) << QString::fromLatin1(typed);
    }
    void editorGoesWhenRowsLoadForAnotherObject()
    {
        QFETCH(int, Editor);
        QFETCH(QString, Typed);
        const bool colour = TPropEditor(Editor) == TPropEditor::Color;
        const bool cleared = Typed == QLatin1String("cleared");
        const QString one = colour ? QStringLiteral("#112233") : QStringLiteral("Cap One");
        // Emptied, the editor holds what the other object has.
        const QString two = cleared ? QString() : colour ? QStringLiteral("#445566") : QStringLiteral("Cap Two");
        // For a colour that is typed the three values are #112233 held, #778899 typed and #445566
        // in the other object. In the cleared case typed and two are both empty, so comparing
        // values cannot tell that the rows now belong to another object.
        const QString typed = cleared ? QString() : colour ? QStringLiteral("#778899") : QStringLiteral("Cap Three");
        QWidget window;
        auto *lay = new QVBoxLayout(&window);
        auto *list = new QTreeWidget(&window);   // the list of objects beside the grid
        for (const char *n : {"Chart1", "Chart2"})
            new QTreeWidgetItem(list, {QString::fromLatin1(n)});
        auto *grid = new TPropertyGrid(&window);
        lay->addWidget(list);
        lay->addWidget(grid);
        TPropRow *row = grid->AddRow(QStringLiteral("rChartCaption"), QStringLiteral("Caption"), TPropEditor(Editor));
        TPropRow *other = grid->AddRow(QStringLiteral("rChartName"), QStringLiteral("Name"), TPropEditor::Text);
        // Stands in for the objects the panel edits, name to caption. The name in shown says which
        // one is loaded, so a write that comes late lands on whatever object is shown by then.
        QMap<QString, QString> objects{{QStringLiteral("Chart1"), one}, {QStringLiteral("Chart2"), two}};
        QString shown;
        // Writes go to the object named in shown, not to the one the editor was opened for. An
        // editor that posted after the load had switched objects would overwrite Chart2 with
        // Chart1's text, which the comparisons at the end would reveal.
        connect(grid, &TPropertyGrid::ValueChanged, &window, [&](TPropRow *R) {
            if (R == row)
                objects[shown] = R->Text();
        });
        // The panel's loading: the rows get the values of the chart clicked in the list.
        const auto load = [&](const QString &Name) {
            // The grid is told the subject before shown changes and before any row gets a new
            // value. The open editor is thus dealt with while a write would still go to the old
            // object; in another order its text could reach the new one.
            grid->ShowSubject(Name);
            shown = Name;
            grid->BeginUpdate();
            // Every editor row is emptied first, so nothing of the previous object stays in a row
            // that the new one does not fill. An empty caption is then set as a null value rather
            // than as an empty text.
            for (TPropRow *r : grid->EditorRows())
                grid->SetValue(r, QVariant());
            grid->SetValue(row, objects.value(shown).isEmpty() ? QVariant() : QVariant(objects.value(shown)));
            grid->SetValue(other, shown);
            grid->EndUpdate();
        };
        connect(list, &QTreeWidget::currentItemChanged, &window, [&](QTreeWidgetItem *Item) { load(Item->text(0)); });
        window.resize(400, 400);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Making the first item current runs the load through the list's signal, the same path
        // that the later click on Chart2 takes.
        list->setCurrentItem(list->topLevelItem(0));
        QCOMPARE(row->Text(), one);
        grid->setFocus();
        grid->EditRow(row);
        QVERIFY(grid->OpenEditor());
        if (Typed != QLatin1String("opened")) {
            QWidget *e = grid->OpenEditor();
            auto *line = qobject_cast<QLineEdit *>(e) ? qobject_cast<QLineEdit *>(e) : e->findChild<QLineEdit *>();
            QVERIFY(line);
            line->setFocus();
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
            if (cleared)
                QTest::keyClick(line, Qt::Key_Delete);
            else
                QTest::keyClicks(line, typed);
            // The object already has the typed text while the editor is still open, because
            // editing posts key by key. Chart1 therefore keeps it when the editor goes without
            // writing.
            QCOMPARE(objects.value(QStringLiteral("Chart1")), typed);
            // The same object shown anew: the editor stays.
            if (grid->IsEditing()) {
                load(QStringLiteral("Chart1"));
                QVERIFY(grid->IsEditing());
            }
        }
        // The user clicks Chart2 in the list.
        const QRect second = list->visualItemRect(list->topLevelItem(1));
        // Item views get their mouse events on the viewport, and visualItemRect answers in
        // viewport coordinates, so the click has to be sent there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(shown, QStringLiteral("Chart2"));
        QVERIFY(!grid->IsEditing());
        QCOMPARE(row->Text(), two);
        // Escape, then a click on another row of the grid.
        if (QWidget *e = grid->OpenEditor())
            QTest::keyClick(e->focusProxy() ? e->focusProxy() : e, Qt::Key_Escape);
        else
            QTest::keyClick(grid, Qt::Key_Escape);
        // Column 1 holds the values and column 0 the captions, so this click goes into the value
        // cell of the Name row, where an editor may open.
        const QRect name = grid->visualRect(grid->Model()->IndexOf(other, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, name.center());
        // Gives events still in the queue a chance to run, so a write that comes late would be
        // seen by the comparisons below.
        QTest::qWait(20);
        QCOMPARE(objects.value(QStringLiteral("Chart2")), two);
        QCOMPARE(row->Text(), two);
        // With nothing typed Chart1 still has its first caption; otherwise it has what was posted
        // during typing. Both prove that leaving the editor did not take back or repeat anything.
        QCOMPARE(objects.value(QStringLiteral("Chart1")), Typed == QLatin1String("opened") ? one : typed);
    }

    // Escape in an editor that changed nothing writes nothing: a value its button's
    // dialog gave the row (and the object) stays.
    void escapeWithoutATypedKeyWritesNothing()
    {
        TPropertyGrid grid;
        TPropRow *row = grid.AddRow(QStringLiteral("rCaption"), QStringLiteral("Caption"), TPropEditor::Button);
        row->TextReadOnly = true;
        grid.SetValue(row, QStringLiteral("Cap One"));
        QString stored = QStringLiteral("Cap One");
        connect(&grid, &TPropertyGrid::ValueChanged, &grid, [&](TPropRow *R) { stored = R->Text(); });
        // The caption dialog behind the button: the object and the row get its text.
        connect(&grid, &TPropertyGrid::ButtonClicked, &grid, [&](TPropRow *R, int) {
            // The object is set by hand because SetValue by code sends no ValueChanged. The
            // handler above does not run for it, and stored would otherwise remain "Cap One".
            stored = QStringLiteral("Cap Two");
            grid.SetValue(R, stored);
        });
        grid.resize(300, 200);
        grid.show();
        grid.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.setFocus();
        grid.EditRow(row);
        QWidget *e = grid.OpenEditor();
        QVERIFY(e);
        auto *button = e->findChild<QToolButton *>(QStringLiteral("PropButton0"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(row->Text(), QStringLiteral("Cap Two"));
        QVERIFY(grid.OpenEditor());
        // The editor is asked for again, because the handler changed the row meanwhile and the
        // pointer from before the click need not be the open editor any more.
        e = grid.OpenEditor();
        // An editor made of several widgets hands its focus to a proxy, the part that takes the
        // keys. Sending Escape to the container would go past that part.
        QTest::keyClick(e->focusProxy() ? e->focusProxy() : e, Qt::Key_Escape);
        QVERIFY(!grid.IsEditing());
        // The row held "Cap One" when its cell was opened. An Escape that put back the opening
        // value without asking whether a key was typed would return that and lose the dialog's
        // answer.
        QCOMPARE(stored, QStringLiteral("Cap Two"));
        QCOMPARE(row->Text(), QStringLiteral("Cap Two"));
    }

    // A box shown by a handler of an editor's choice or button (a warning on a choice,
    // a dialog after which the rows are loaded anew) runs its real modal loop and is
    // closed by a click; the editor whose signal runs the handler is still there when
    // the box returns, and the program goes on.
    void boxFromAnEditorsSignal_data()
    {
        QTest::addColumn<QString>("Source");
        QTest::addColumn<bool>("Reload");
        QTest::newRow("list choice") << QStringLiteral("list") << false;
        QTest::newRow("list choice, rows loaded anew") << QStringLiteral("list") << true;
        QTest::newRow("button, rows loaded anew") << QStringLiteral("button") << true;
        QTest::newRow("list button, rows loaded anew") << QStringLiteral("list button") << true;
    }
    void boxFromAnEditorsSignal()
    {
        QFETCH(QString, Source);
        QFETCH(bool, Reload);
        TRealModalBoxes boxes;
        TPropertyGrid grid;
        // Removes all rows and makes new ones with the same names. Run from a handler, it takes
        // away the very row whose signal is being handled, so row pointers from before it must not
        // be used afterwards; the test looks rows up by name.
        const auto build = [&grid] {
            grid.ClearRows();
            TPropRow *tag = grid.AddRow(QStringLiteral("rTag"), QStringLiteral("Edit tag"), TPropEditor::Combo);
            tag->Items = {QStringLiteral("TEXT"), QStringLiteral("FILE"), QStringLiteral("SELECT")};
            grid.SetValue(tag, QStringLiteral("TEXT"));
            TPropRow *caption = grid.AddRow(QStringLiteral("rCaption"), QStringLiteral("Caption"), TPropEditor::Button);
            grid.SetValue(caption, QStringLiteral("Cap One"));
            TPropRow *lookup = grid.AddRow(QStringLiteral("rLookup"), QStringLiteral("Lookup"), TPropEditor::Combo);
            lookup->Items = {QStringLiteral("None"), QStringLiteral("Table")};
            lookup->ListButton = true;
        };
        build();
        // A QPointer turns null when its widget is destroyed, so it can be asked after the box has
        // returned whether the editor survived, without touching a dangling pointer.
        QPointer<QWidget> watch;
        bool aliveAfterBox = false;
        int handled = 0;
        // The order is what makes the case hard: the rows are rebuilt first, then the box runs its
        // own event loop inside the editor's signal, and then the editor is looked at while that
        // signal is still being handled.
        const auto handler = [&](const QString &Text) {
            ++handled;
            if (Reload)
                build();
            TDialogService::Instance().MessageDlg(Text, TMsgDlgType::mtWarning, mbOK);
            aliveAfterBox = !watch.isNull();
        };
        connect(&grid, &TPropertyGrid::ValueChanged, &grid, [&](TPropRow *Row) {
            if (Row->Name == QLatin1String("rTag"))
                handler(QStringLiteral("Chosen: ") + Row->Text());
        });
        // The text is put together before the handler starts. With Reload the handler removes the
        // row, so reading its name after that would be too late.
        connect(&grid, &TPropertyGrid::ButtonClicked, &grid, [&](TPropRow *Row, int) { handler(Row->Name + QStringLiteral(" pressed")); });
        grid.resize(400, 300);
        grid.show();
        grid.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        // The answer has to be in place before the click or choice that brings up the box, since
        // that call does not return until the box is closed.
        boxes.Dialogs.Answer(mrOk);
        QString expected;
        if (Source == QLatin1String("list")) {
            grid.EditRow(grid.Row(QStringLiteral("rTag")));
            auto *combo = qobject_cast<QComboBox *>(grid.OpenEditor());
            QVERIFY(combo);
            watch = combo;
            QVERIFY(RealModal::ChooseInPopup(combo, QStringLiteral("FILE")));
            expected = QStringLiteral("Chosen: FILE");
        } else {
            // The "list button" run uses the Lookup row, a combo that has a button because
            // ListButton is set. In both rows the first button is found under the name
            // PropButton0.
            const QString name = Source == QLatin1String("button") ? QStringLiteral("rCaption") : QStringLiteral("rLookup");
            grid.EditRow(grid.Row(name));
            QVERIFY(grid.OpenEditor());
            auto *button = grid.OpenEditor()->findChild<QToolButton *>(QStringLiteral("PropButton0"));
            QVERIFY(button);
            // Watches the whole editor and not the button, and has to be set before the click,
            // because the handler reads it during the click.
            watch = grid.OpenEditor();
            QTest::mouseClick(button, Qt::LeftButton);
            expected = name + QStringLiteral(" pressed");
        }
        // One choice or press has to run the handler once. A second run could come from the editor
        // posting again as the box takes its focus away.
        QCOMPARE(handled, 1);
        QCOMPARE(boxes.Dialogs.Texts(), QStringList{expected});
        QCOMPARE(boxes.Dialogs.Clicked, QStringList{QStringLiteral("mbOK")});
        QVERIFY(aliveAfterBox);
        // Lets deletions and events left over from the closed box and editor run, so that trouble
        // in them happens within this test.
        QTest::qWait(50);
        QVERIFY(grid.isVisible());
        // After a reload the row has been built anew with "TEXT", so the chosen "FILE" can be
        // expected only where the rows were left alone.
        if (!Reload)
            QCOMPARE(grid.Text(QStringLiteral("rTag")), QStringLiteral("FILE"));
    }

    // A decimal column with bounds (an extension's setting with min and max) takes no
    // number beyond them, typed or left.
    void decimalColumnKeepsItsBounds()
    {
        QTreeWidget view;
        view.setColumnCount(2);
        auto *item = new QTreeWidgetItem(&view, {QStringLiteral("Border radius (rem)"), QStringLiteral("1")});
        // Items of a QTreeWidget are not editable by default, and editItem opens nothing without
        // this flag.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        auto *delegate = new TPropColumnDelegate(&view);
        // Column hands out a row that describes the editor for that column: kind, bounds, items.
        // It belongs to the column and not to a cell, so every cell of column 1 gets these bounds.
        TPropRow *col = delegate->Column(1);
        col->Editor = TPropEditor::Float;
        col->Min = 0;
        col->Max = 2;
        view.setItemDelegate(delegate);
        view.resize(400, 200);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.setCurrentItem(item, 1);
        view.editItem(item, 1);
        QLineEdit *line = nullptr;
        // The condition searches and assigns on each try until an editor is there and visible. The
        // visibility check matters for the second search below, where the editor just closed may
        // still exist, hidden, until it is deleted.
        QTRY_VERIFY((line = view.viewport()->findChild<QLineEdit *>()) && line->isVisible());
        line->setFocus();
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, QStringLiteral("7.5"));
        // Checked before Enter as well, as this editor may write while it is typed in; a number
        // above 2 must not reach the item even for a moment.
        QVERIFY(item->text(1).toDouble() <= 2);
        QTest::keyClick(line, Qt::Key_Return);
        QVERIFY2(item->text(1).toDouble() <= 2, qPrintable(item->text(1)));
        // Within the bounds it is taken.
        view.editItem(item, 1);
        QTRY_VERIFY((line = view.viewport()->findChild<QLineEdit *>()) && line->isVisible());
        line->setFocus();
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, QStringLiteral("1.5"));
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(item->text(1), QStringLiteral("1.5"));
    }

    // The grid's own decimal rows with bounds refuse a number beyond them as it is typed.
    void decimalRowRefusesANumberBeyondItsBounds()
    {
        TPropertyGrid grid;
        TPropRow *row = grid.AddRow(QStringLiteral("ThemeBorderRadius"), QStringLiteral("Border radius (rem)"), TPropEditor::Float);
        row->Min = 0;
        row->Max = 2;
        grid.SetValue(row, 1.0);
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QLineEdit *line = TypeInto(grid, row, QStringLiteral("7.5"));
        QVERIFY(line);
        // With bounds 0 to 2 the key 7 is already too large and must not appear in the box. The
        // point and the 5 after it may be taken, as 0.5 lies within the bounds, so the test asks
        // just about the 7.
        QVERIFY2(!line->text().contains(QLatin1Char('7')), qPrintable(line->text()));
        QTest::keyClick(line, Qt::Key_Return);
        QVERIFY(row->Value().toDouble() <= 2);
    }
    // Tab and Shift+Tab leave a row's editor for the next and the previous row, whatever
    // the editor; what was typed is kept.
    void TabGoesToTheNextRow_data()
    {
        QTest::addColumn<TPropEditor>("Editor");
        QTest::addColumn<int>("Buttons");
        QTest::addColumn<bool>("Named");
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<QString>("Kept");
        QTest::newRow("text") << TPropEditor::Text << 0 << false << "Tracks" << "Tracks";
        QTest::newRow("one button") << TPropEditor::Button << 1 << false << "Pistes" << "Pistes";
        QTest::newRow("two buttons") << TPropEditor::Button << 2 << false << "Main, Extra" << "Main, Extra";
        QTest::newRow("colour") << TPropEditor::Color << 0 << false << "#336699" << "#336699";
        // Three hex digits are the short form of six, each one doubled: #a0b becomes #aa00bb. The
        // other colour run types all six and keeps them as they are.
        QTest::newRow("colour with names") << TPropEditor::Color << 0 << true << "#a0b" << "#aa00bb";
    }
    void TabGoesToTheNextRow()
    {
        QFETCH(TPropEditor, Editor);
        QFETCH(int, Buttons);
        QFETCH(bool, Named);
        QFETCH(QString, Typed);
        QFETCH(QString, Kept);
        TPropertyGrid grid;
        TPropRow *first = grid.AddRow(QStringLiteral("First"), QStringLiteral("First"), TPropEditor::Text);
        TPropRow *row = grid.AddRow(QStringLiteral("Middle"), QStringLiteral("Middle"), Editor);
        // Rows that are not of the Button kind have 0 in the table but still get a count of 1, so
        // the column counts just for the two Button runs.
        row->ButtonCount = qMax(1, Buttons);
        row->ColorNames = Named;
        TPropRow *last = grid.AddRow(QStringLiteral("Last"), QStringLiteral("Last"), TPropEditor::Text);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QLineEdit *line = TypeInto(grid, row, Typed);
        QVERIFY(line);
        // The key goes to whatever has the focus, as from a real keyboard. In an editor with
        // buttons that is an inner widget, and Tab has to leave the row from there and not step to
        // the button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(grid.FocusedRow(), last);
        QCOMPARE(row->Text(), Kept);
        QVERIFY(grid.OpenEditor());
        // The next row's editor may hold the focus itself or in a part of it. isAncestorOf is
        // false for the widget itself, so both have to be asked.
        QVERIFY(grid.OpenEditor()->isAncestorOf(QApplication::focusWidget()) || grid.OpenEditor() == QApplication::focusWidget());

        grid.CloseEditor();
        grid.EditRow(row);
        QVERIFY(grid.OpenEditor());
        // Qt delivers Shift+Tab as its own key, Key_Backtab, with the Shift modifier. Key_Tab with
        // Shift would not be what a keyboard sends.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(grid.FocusedRow(), first);
        QCOMPARE(row->Text(), Kept);
    }

    // Rows that open no editor (check boxes) keep Tab and Shift+Tab in the grid: they go on
    // row by row until the next editor, the boxes stay as they were and Space still ticks.
    void TabPassesCheckRows()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *grid = new TPropertyGrid(&window);
        // A widget behind the grid in the tab order. If a check row let Tab go, the focus would
        // move on to it, and the focus checks below would fail.
        auto *after = new QLineEdit(&window);
        layout->addWidget(grid);
        layout->addWidget(after);
        TPropRow *first = grid->AddRow(QStringLiteral("First"), QStringLiteral("First"), TPropEditor::Text);
        TPropRow *one = grid->AddRow(QStringLiteral("One"), QStringLiteral("One"), TPropEditor::Check);
        TPropRow *two = grid->AddRow(QStringLiteral("Two"), QStringLiteral("Two"), TPropEditor::Check);
        TPropRow *last = grid->AddRow(QStringLiteral("Last"), QStringLiteral("Last"), TPropEditor::Text);
        grid->SetValue(one, true);
        grid->SetValue(two, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        grid->setFocus();
        grid->EditRow(first);
        QVERIFY(grid->OpenEditor());
        // Two of these rows open no editor, so from there the key arrives at the grid itself and
        // not at an editor. The focus is therefore asked for anew before each key.
        for (TPropRow *expected : {one, two, last}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(grid->FocusedRow(), expected);
            QVERIFY(grid->isAncestorOf(QApplication::focusWidget()) || grid == QApplication::focusWidget());
        }
        QVERIFY(grid->OpenEditor());
        for (TPropRow *expected : {two, one, first}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(grid->FocusedRow(), expected);
            QVERIFY(grid->isAncestorOf(QApplication::focusWidget()) || grid == QApplication::focusWidget());
        }
        QVERIFY(grid->OpenEditor());
        // Passing over the boxes six times must not have toggled them: One is still ticked and Two
        // is not, as they were set.
        QVERIFY(one->Checked());
        QVERIFY(!two->Checked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(grid->FocusedRow(), one);
        // One is current without an editor, so Space goes to the grid, which has to toggle the box
        // from ticked to not ticked.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!one->Checked());
    }

    void CategoriesAndLookup()
    {
        TPropertyGrid grid;
        TPropRow *general = grid.AddCategory(QStringLiteral("General"), QStringLiteral("General"));
        TPropRow *a = grid.AddRow(QStringLiteral("NodePath"), QStringLiteral("Node folder"), TPropEditor::Text, general);
        TPropRow *b = grid.AddRow(QStringLiteral("Port"), QStringLiteral("Port"), TPropEditor::Spin);
        QCOMPARE(grid.Row(QStringLiteral("nodepath")), a);
        QCOMPARE(grid.Row(QStringLiteral("PORT")), b);
        QCOMPARE(a->Parent(), general);
        QCOMPARE(a->Level(), 1);
        // The answer follows the order shown and leaves out the category: first NodePath inside
        // General, then Port at top level. After the move to the front of General, Port comes
        // first.
        QCOMPARE(grid.EditorRows(), (QList<TPropRow *>{a, b}));
        // A new row has no value at all, and its value cell shows that as an empty text.
        QVERIFY(a->IsNull());
        QCOMPARE(grid.Model()->data(grid.Model()->IndexOf(a, 1)).toString(), QString());
        grid.MoveRow(b, general, 0);
        QCOMPARE(general->Child(0), b);
        QCOMPARE(grid.EditorRows(), (QList<TPropRow *>{b, a}));
        // A null parent makes the row a top-level one again, so General and Port are the two
        // counted next.
        grid.MoveRow(b, nullptr, -1);
        QCOMPARE(grid.Model()->TopLevelCount(), 2);
        grid.RemoveRow(a);
        QVERIFY(!grid.Row(QStringLiteral("NodePath")));
    }

    // A row made current by the program while the user is in another part of the window
    // opens no editor there: the focus stays where the user is, and the keys meant for it
    // change no row. A click on the row still opens its editor.
    void RowMadeCurrentElsewhereKeepsTheFocus()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *box = new QLineEdit(&window);
        auto *grid = new TPropertyGrid(&window);
        layout->addWidget(box);
        layout->addWidget(grid);
        TPropRow *align = grid->AddRow(QStringLiteral("Align"), QStringLiteral("Align"), TPropEditor::Text);
        TPropRow *format = grid->AddRow(QStringLiteral("Format"), QStringLiteral("Format"), TPropEditor::Combo);
        format->Items = {QStringLiteral("None"), QStringLiteral("Currency"), QStringLiteral("String")};
        grid->SetValue(format, QStringLiteral("None"));
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The user is in this box, outside the grid. The grid may still change its current row,
        // but it must neither take the focus nor open an editor that would.
        box->setFocus();
        QCOMPARE(QApplication::focusWidget(), box);
        grid->FocusRow(format);
        QCOMPARE(grid->FocusedRow(), format);
        QVERIFY(!grid->OpenEditor());
        QCOMPARE(QApplication::focusWidget(), box);
        // In an open combo box End and Down would choose another format. Sent to whatever has the
        // focus, they land in the text box, and the row keeps "None".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(format->Text(), QStringLiteral("None"));
        // The user's own way into the row.
        grid->FocusRow(align);
        // Align has been made current just before, so the click really changes the current row to
        // Format, as it does for a user coming from elsewhere.
        const QRect cell = grid->visualRect(grid->Model()->IndexOf(format, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(grid->OpenEditor());
        QCOMPARE(grid->FocusedRow(), format);
    }

    void CodeSetsAreSilentEditsAreAnnounced()
    {
        TPropertyGrid grid;
        TPropRow *r = grid.AddRow(QStringLiteral("X"), QStringLiteral("X"), TPropEditor::Text);
        QSignalSpy spy(&grid, &TPropertyGrid::ValueChanged);
        grid.SetValue(r, QStringLiteral("one"));
        QCOMPARE(spy.count(), 0);
        // PostValue is the way of an edit, SetValue that of the program. An edit is announced when
        // it changes the value: "one" to "two" counts, the second "two" does not, so one signal is
        // expected.
        grid.Model()->PostValue(r, QStringLiteral("two"));
        grid.Model()->PostValue(r, QStringLiteral("two"));   // unchanged: not announced again
        QCOMPARE(spy.count(), 1);
        QCOMPARE(r->Text(), QStringLiteral("two"));
    }

    void HiddenReadOnlyAndSearch()
    {
        TPropertyGrid grid;
        grid.resize(400, 300);
        TPropRow *c1 = grid.AddCategory(QStringLiteral("General"), QStringLiteral("General"));
        TPropRow *c2 = grid.AddCategory(QStringLiteral("Project"), QStringLiteral("Project"));
        TPropRow *a = grid.AddRow(QStringLiteral("A"), QStringLiteral("Node folder"), TPropEditor::Text, c1);
        TPropRow *b = grid.AddRow(QStringLiteral("B"), QStringLiteral("Check internet"), TPropEditor::Check, c1);
        TPropRow *c = grid.AddRow(QStringLiteral("C"), QStringLiteral("NODE max space"), TPropEditor::Text, c2);
        TPropRow *d = grid.AddRow(QStringLiteral("D"), QStringLiteral("Area name"), TPropEditor::Text, c2);
        grid.show();
        // isRowHidden wants the row number together with the parent index, since numbers start
        // again in each category. With the row alone, a child would be looked up among the
        // top-level rows.
        auto shown = [&](TPropRow *r) {
            const QModelIndex i = grid.Model()->IndexOf(r);
            return !grid.isRowHidden(i.row(), i.parent());
        };
        // Spaces around the words are dropped and case is ignored: "  node " matches the captions
        // "Node folder" and "NODE max space", but neither "Check internet" nor "Area name".
        grid.SetFilterText(QStringLiteral("  node "));
        QVERIFY(shown(a) && shown(c));
        QVERIFY(!shown(b) && !shown(d));
        QVERIFY(shown(c1) && shown(c2));   // category rows stay
        grid.SetFilterText(QString());
        QVERIFY(shown(b) && shown(d));
        grid.SetRowVisible(d, false);
        QVERIFY(!shown(d));
        // "Area name" matches this text, so the filter alone would show the row. The caller's
        // hiding is kept apart from the filter and has to win.
        grid.SetFilterText(QStringLiteral("area"));
        QVERIFY(!shown(d));                // hidden by the caller stays hidden
        grid.SetFilterText(QString());
        grid.SetRowVisible(d, true);
        QVERIFY(shown(d));
        // A read-only row opens no editor and ignores the Delete key.
        grid.SetValue(a, QStringLiteral("/opt/node"));
        grid.SetReadOnly(a, true);
        // Leaving out the editable flag is what keeps the view from opening an editor in the cell,
        // whichever way the user tries it.
        QVERIFY(!(grid.Model()->flags(grid.Model()->IndexOf(a, 1)) & Qt::ItemIsEditable));
        grid.FocusRow(a);
        QTest::keyClick(&grid, Qt::Key_Delete);
        QCOMPARE(a->Text(), QStringLiteral("/opt/node"));
        grid.SetReadOnly(a, false);
        grid.FocusRow(a);
        // An open editor would take the Delete key for its own text. It is closed so that the key
        // is handled by the grid, which empties the whole value.
        grid.CloseEditor();
        QTest::keyClick(grid.viewport(), Qt::Key_Delete);
        if (!a->IsNull()) {   // the editor took the focus on the current change: close it and try again
            grid.CloseEditor();
            grid.setFocus();
            QTest::keyClick(&grid, Qt::Key_Delete);
        }
        QVERIFY(a->IsNull());
    }

    void Editors_data()
    {
        QTest::addColumn<TPropEditor>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("text") << TPropEditor::Text << QStringLiteral("abc") << QVariant(QStringLiteral("abc"));
        QTest::newRow("integer") << TPropEditor::Integer << QStringLiteral("42") << QVariant(42);
        // The x is refused and the digits around it are taken, so "4x2" ends as 42 and not as 4.
        QTest::newRow("integer refuses letters") << TPropEditor::Integer << QStringLiteral("4x2") << QVariant(42);
        QTest::newRow("float") << TPropEditor::Float << QStringLiteral("2.5") << QVariant(2.5);
        QTest::newRow("spin") << TPropEditor::Spin << QStringLiteral("7") << QVariant(7);
        QTest::newRow("combo") << TPropEditor::Combo << QStringLiteral("Two") << QVariant(QStringLiteral("Two"));
        QTest::newRow("edit combo") << TPropEditor::EditCombo << QStringLiteral("free") << QVariant(QStringLiteral("free"));
        QTest::newRow("button") << TPropEditor::Button << QStringLiteral("b") << QVariant(QStringLiteral("b"));
        QTest::newRow("memo") << TPropEditor::Memo << QStringLiteral("line") << QVariant(QStringLiteral("line"));
        QTest::newRow("color") << TPropEditor::Color << QStringLiteral("#ff8000") << QVariant(QStringLiteral("#ff8000"));
        // The short colour is posted in full and in small letters: #F80 becomes #ff8800, each
        // digit doubled.
        QTest::newRow("short color") << TPropEditor::Color << QStringLiteral("#F80") << QVariant(QStringLiteral("#ff8800"));
    }

    void Editors()
    {
        QFETCH(TPropEditor, editor);
        QFETCH(QString, typed);
        QFETCH(QVariant, expected);
        TPropertyGrid grid;
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        TPropRow *r = grid.AddRow(QStringLiteral("R"), QStringLiteral("Row"), editor);
        // Items, bounds and kind are all given before EditRow, so the editor can be built from
        // them. Each row gets all of them, whatever its kind, which lets one test body serve every
        // editor.
        r->Items = {QStringLiteral("One"), QStringLiteral("Two")};
        r->Min = 0;
        r->Max = 100;
        QSignalSpy spy(&grid, &TPropertyGrid::ValueChanged);
        grid.EditRow(r);
        QWidget *e = grid.OpenEditor();
        QVERIFY(e);
        // The kind of widget decides how the value is entered. Editors that are none of these
        // types are boxes around a line edit, as for Button and Color rows, and are handled in the
        // last branch.
        if (auto *line = qobject_cast<QLineEdit *>(e)) {
            QTest::keyClicks(line, typed);
        } else if (auto *spin = qobject_cast<QSpinBox *>(e)) {
            // Setting the number emits valueChanged when it differs from the one shown, which
            // stands for the user's typing here.
            spin->setValue(typed.toInt());
        } else if (auto *combo = qobject_cast<QComboBox *>(e)) {
            if (combo->isEditable())
                QTest::keyClicks(combo->lineEdit(), typed);
            else {
                combo->setCurrentIndex(combo->findText(typed));
                // QComboBox emits activated when a user picks an entry, not when code sets the
                // index. It is sent by hand so the editor sees a choice.
                emit combo->activated(combo->currentIndex());
            }
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(e)) {
            QTest::keyClicks(memo, typed);
            QCOMPARE(spy.count(), 0);   // the multi-line text posts when it is left
            QTest::keyClick(memo, Qt::Key_Return);
            QCOMPARE(memo->toPlainText(), typed);   // Enter finished the text, not went into it
        } else {
            auto *line = e->findChild<QLineEdit *>();
            QVERIFY(line);
            QTest::keyClicks(line, typed);
        }
        if (editor != TPropEditor::Memo)
            QVERIFY(spy.count() >= 1);   // posted while typing
        QCOMPARE(r->Value(), expected);
        grid.CloseEditor();
        // Closing must not write something else over the posted value, such as a second reading of
        // the editor's text.
        QCOMPARE(r->Value(), expected);
    }

    // Escape takes back what was typed: the row, posted key by key, gets back the value
    // it had when its cell was opened, announced, before the editor closes.
    void EscapeTakesBackWhatWasTyped_data()
    {
        QTest::addColumn<TPropEditor>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("held");
        QTest::newRow("text") << TPropEditor::Text << QStringLiteral("abc") << QVariant(QStringLiteral("old"));
        // The row starts without a value, and Escape has to bring back exactly that, a null
        // QVariant, and not an empty text.
        QTest::newRow("text, none held") << TPropEditor::Text << QStringLiteral("abc") << QVariant();
        QTest::newRow("integer") << TPropEditor::Integer << QStringLiteral("42") << QVariant(7);
        QTest::newRow("spin") << TPropEditor::Spin << QStringLiteral("42") << QVariant(7);
        QTest::newRow("edit combo") << TPropEditor::EditCombo << QStringLiteral("free") << QVariant(QStringLiteral("One"));
        QTest::newRow("button") << TPropEditor::Button << QStringLiteral("b") << QVariant(QStringLiteral("a"));
        QTest::newRow("memo") << TPropEditor::Memo << QStringLiteral("line") << QVariant(QStringLiteral("old"));
    }

    void EscapeTakesBackWhatWasTyped()
    {
        QFETCH(TPropEditor, editor);
        QFETCH(QString, typed);
        QFETCH(QVariant, held);
        TPropertyGrid grid;
        grid.resize(400, 300);
        grid.show();
        grid.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        TPropRow *r = grid.AddRow(QStringLiteral("R"), QStringLiteral("Row"), editor);
        r->Items = {QStringLiteral("One"), QStringLiteral("Two")};
        r->Min = 0;
        r->Max = 100;
        grid.SetValue(r, held);
        QList<QVariant> announced;
        connect(&grid, &TPropertyGrid::ValueChanged, &grid, [&announced](TPropRow *Row) { announced << Row->Value(); });
        QVariant atClose;
        bool closed = false;
        // Records the value the row has at the moment EditorClosed is sent. A listener that reads
        // the row there has to find the restored value, so the restoring must come before the
        // signal.
        connect(&grid, &TPropertyGrid::EditorClosed, &grid, [&](TPropRow *Row) {
            closed = true;
            atClose = Row->Value();
        });
        grid.EditRow(r);
        QWidget *e = grid.OpenEditor();
        QVERIFY(e);
        // The keys have to reach the part that takes text: the line edit of an editable combo or
        // of a box with buttons. A line edit, a spin box and a memo take them directly.
        QWidget *typeInto = e;
        if (auto *combo = qobject_cast<QComboBox *>(e))
            typeInto = combo->lineEdit();
        else if (!qobject_cast<QLineEdit *>(e) && !qobject_cast<QSpinBox *>(e) && !qobject_cast<QPlainTextEdit *>(e))
            typeInto = e->findChild<QLineEdit *>();
        QVERIFY(typeInto);
        typeInto->setFocus();
        QTest::keyClick(typeInto, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typeInto, typed);
        // A memo posts when it is left, so during typing its row still has the old value, and
        // there is nothing to compare yet.
        if (editor != TPropEditor::Memo)
            QCOMPARE(r->Value().toString(), typed);   // posted while typing
        QTest::keyClick(typeInto, Qt::Key_Escape);
        QVERIFY(!grid.IsEditing());
        QCOMPARE(r->Value(), held);
        QVERIFY(closed);
        QCOMPARE(atClose, held);
        // A memo that never posted its text may announce nothing at all. Where something was
        // announced, the last word to listeners has to be the held value, or they would keep the
        // typed one.
        if (!announced.isEmpty())
            QCOMPARE(announced.last(), held);
    }

    // Typing on a row that holds a text types over it, in the one-line and the
    // multi-line box alike; nothing typed lands in front of the old text.
    // What is typed is posted key by key; Escape closes the cell and gives the row,
    // and whoever listens to its changes, back the value it had when it was opened.
    void EscapePutsBackTheValue_data()
    {
        QTest::addColumn<TPropEditor>("Editor");
        QTest::addColumn<int>("Buttons");
        QTest::newRow("text") << TPropEditor::Text << 0;
        QTest::newRow("two buttons") << TPropEditor::Button << 2;
        QTest::newRow("integer") << TPropEditor::Integer << 0;
    }
    void EscapePutsBackTheValue()
    {
        QFETCH(TPropEditor, Editor);
        QFETCH(int, Buttons);
        TPropertyGrid grid;
        TPropRow *row = grid.AddRow(QStringLiteral("Caption"), QStringLiteral("Caption"), Editor);
        // The count is set before the editor opens, so the "two buttons" run tests the composite
        // editor, where Escape arrives at an inner line edit.
        row->ButtonCount = Buttons;
        grid.SetValue(row, QStringLiteral("12"));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QStringList posted;
        connect(&grid, &TPropertyGrid::ValueChanged, this, [&posted](TPropRow *Row) { posted << Row->Text(); });
        QLineEdit *line = TypeInto(grid, row, QStringLiteral("345"));
        QVERIFY(line);
        // The typed text has replaced the old one, "345" and not "12345", and it is posted
        // already. Escape thus has to undo a value that listeners have been given.
        QCOMPARE(row->Text(), QStringLiteral("345"));
        QTest::keyClick(line, Qt::Key_Escape);
        QVERIFY(!grid.OpenEditor());
        QCOMPARE(row->Text(), QStringLiteral("12"));
        // Listeners followed the typed text, so they have to be told of the return to "12" too;
        // restoring the row silently would leave them with "345".
        QCOMPARE(posted.last(), QStringLiteral("12"));
    }

    void TypingOverAHeldText_data()
    {
        QTest::addColumn<TPropEditor>("editor");
        QTest::newRow("text") << TPropEditor::Text;
        QTest::newRow("memo") << TPropEditor::Memo;
    }

    void TypingOverAHeldText()
    {
        QFETCH(TPropEditor, editor);
        TPropertyGrid grid;
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        TPropRow *name = grid.AddRow(QStringLiteral("FldName"), QStringLiteral("Field Name"), TPropEditor::Text);
        TPropRow *r = grid.AddRow(QStringLiteral("FldSQL"), QStringLiteral("Expression"), editor);
        grid.SetValue(name, QStringLiteral("line_total"));
        grid.SetValue(r, QStringLiteral("unit_price * quantity"));
        // Making the row current may open its editor. It is closed and the grid takes the focus,
        // so that Down moves to the next row instead of going into a text box.
        grid.FocusRow(name);
        grid.CloseEditor();
        grid.setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // No text is selected by the test here, unlike in TypeInto. Typing has to replace the held
        // expression by itself; a cursor at the front would give "qty * 2unit_price * quantity".
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("qty * 2"));
        QCOMPARE(grid.FocusedRow(), r);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(r->Value().toString(), QStringLiteral("qty * 2"));
        // The row above was current first, so keys caught by an editor left open there would have
        // changed this value.
        QCOMPARE(name->Value().toString(), QStringLiteral("line_total"));
    }

    // A word typed into the grid goes whole into the value cell that is current; where
    // no value cell can take it (none current yet, a section heading, a read-only value)
    // it changes no row, however the word begins.
    void TypedWordGoesWholeOrNowhere_data()
    {
        QTest::addColumn<QString>("current");   // row made current before typing; empty for none
        QTest::addColumn<QString>("changed");   // row whose value the word becomes; empty for none
        QTest::newRow("no current row") << QString() << QString();
        QTest::newRow("section heading") << QStringLiteral("General") << QString();
        QTest::newRow("read-only value") << QStringLiteral("Version") << QString();
        QTest::newRow("value cell") << QStringLiteral("NodePath") << QStringLiteral("NodePath");
    }

    void TypedWordGoesWholeOrNowhere()
    {
        QFETCH(QString, current);
        QFETCH(QString, changed);
        TPropertyGrid grid;
        grid.resize(400, 300);
        TPropRow *general = grid.AddCategory(QStringLiteral("General"), QStringLiteral("General"));
        TPropRow *version = grid.AddRow(QStringLiteral("Version"), QStringLiteral("Version"), TPropEditor::Text, general);
        // This caption begins like the word typed below. If the grid used the letters to search
        // for a row, as item views do by default, it would jump here and the rest of the word
        // could end up in this value.
        TPropRow *node = grid.AddRow(QStringLiteral("NodePath"), QStringLiteral("Node.js folder"), TPropEditor::Text, general);
        TPropRow *name = grid.AddRow(QStringLiteral("ProjectName"), QStringLiteral("Project name"), TPropEditor::Text, general);
        grid.SetValue(version, QStringLiteral("2020"));
        grid.SetValue(node, QStringLiteral("/usr/bin"));
        grid.SetValue(name, QStringLiteral("demo"));
        grid.SetReadOnly(version, true);
        grid.show();
        grid.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.setFocus();
        if (!current.isEmpty()) {
            grid.FocusRow(grid.Row(current));
            // Lets an editor that opens a little later do so before it is closed. The grid then
            // has the focus and a current cell but no open editor, the state in which the typing
            // has to begin.
            QCoreApplication::processEvents();
            grid.CloseEditor();
            grid.setFocus();
        }
        QTRY_VERIFY(grid.hasFocus());
        // Key by key, the window settling in between, as a person types.
        for (const QChar c : QStringLiteral("node")) {
            // The focus is asked for again for each key, because the first one can open an editor
            // that takes it. Sent to the grid throughout, the later letters would miss that
            // editor.
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QCoreApplication::processEvents();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        // The values before typing. The row named in changed has to hold the whole word "node",
        // and each of the others the value listed here; where changed is empty, all three stay as
        // they were.
        const QMap<QString, QString> before = {{QStringLiteral("Version"), QStringLiteral("2020")},
                                               {QStringLiteral("NodePath"), QStringLiteral("/usr/bin")},
                                               {QStringLiteral("ProjectName"), QStringLiteral("demo")}};
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(grid.Row(it.key())->Text(), it.key() == changed ? QStringLiteral("node") : it.value());
    }

    // Numbers typed key by key: a comma is never a group separator that multiplies the
    // value or leaves the entry unposted; in a decimal it is the decimal point.
    void NumbersAsTyped_data()
    {
        QTest::addColumn<TPropEditor>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("decimal comma") << TPropEditor::Float << QStringLiteral("1,5") << QStringLiteral("1.5")
                                       << QVariant(1.5);
        // Read as a group separator the comma would make this 1500. It is turned into a point
        // while typing, so the box shows 1.500 and the value is 1.5.
        QTest::newRow("decimal comma, three places") << TPropEditor::Float << QStringLiteral("1,500")
                                                     << QStringLiteral("1.500") << QVariant(1.5);
        QTest::newRow("decimal point") << TPropEditor::Float << QStringLiteral("12.25") << QStringLiteral("12.25")
                                       << QVariant(12.25);
        // A whole number has no use for the comma, so that key is refused and the digits after it
        // go on: "1,500" ends as 1500, well below the maximum of 100000.
        QTest::newRow("whole number refuses a comma") << TPropEditor::Integer << QStringLiteral("1,500")
                                                      << QStringLiteral("1500") << QVariant(1500);
        QTest::newRow("spin refuses a comma") << TPropEditor::Spin << QStringLiteral("1,500")
                                              << QStringLiteral("1500") << QVariant(1500);
    }

    void NumbersAsTyped()
    {
        QFETCH(TPropEditor, editor);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QVariant, expected);
        TPropertyGrid grid;
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        TPropRow *r = grid.AddRow(QStringLiteral("R"), QStringLiteral("Row"), editor);
        r->Min = 0;
        r->Max = 100000;
        grid.SetValue(r, 7);
        QLineEdit *line = TypeInto(grid, r, typed);
        QVERIFY(line);
        QCOMPARE(line->text(), shown);
        // Both sides are compared as doubles, so a whole number and a decimal can be checked by
        // the same line whatever type the row stores.
        QCOMPARE(r->Value().toDouble(), expected.toDouble());   // posted while typing
        grid.CloseEditor();
        QCOMPARE(r->Value().toDouble(), expected.toDouble());
    }

    // A whole number typed past its range: the key is refused and a tip says the range.
    void OutOfRangeRefused_data()
    {
        QTest::addColumn<TPropEditor>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("hint");
        // With a maximum of 100 the keys 1 and 5 give 15, and the 0 would make 150, so just that
        // last key is refused. The box and the row both keep 15.
        QTest::newRow("whole number over") << TPropEditor::Integer << QStringLiteral("150") << QStringLiteral("15") << true;
        QTest::newRow("spin over") << TPropEditor::Spin << QStringLiteral("150") << QStringLiteral("15") << true;
        QTest::newRow("whole number within") << TPropEditor::Integer << QStringLiteral("100") << QStringLiteral("100") << false;
        QTest::newRow("spin within") << TPropEditor::Spin << QStringLiteral("99") << QStringLiteral("99") << false;
    }

    void OutOfRangeRefused()
    {
        QFETCH(TPropEditor, editor);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, hint);
        // The tooltip belongs to the application and not to this grid. One left by an earlier test
        // would make the runs that expect no tip fail, or pass the others wrongly.
        QToolTip::hideText();
        TPropertyGrid grid;
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        TPropRow *r = grid.AddRow(QStringLiteral("R"), QStringLiteral("Row"), editor);
        r->Min = 0;
        r->Max = 100;
        QLineEdit *line = TypeInto(grid, r, typed);
        QVERIFY(line);
        QCOMPARE(line->text(), shown);
        QCOMPARE(r->Value().toInt(), shown.toInt());
        // The tip may come a moment after the refused key, so the text is tried again until it
        // fits. Its absence is checked once, straight after the typing.
        if (hint)
            QTRY_COMPARE(QToolTip::text(), RangeHintText(0, 100));
        else
            QVERIFY(QToolTip::text().isEmpty());
        QToolTip::hideText();
    }

    // A whole number left below its range keeps the number it had and says the range.
    void BelowRangeRefusedWhenLeft()
    {
        QToolTip::hideText();
        TPropertyGrid grid;
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        TPropRow *r = grid.AddRow(QStringLiteral("N"), QStringLiteral("Minutes"), TPropEditor::Integer);
        r->Min = 1;
        r->Max = 100;
        grid.SetValue(r, 20);
        // With a minimum of 1 the 0 is too small, but it does not go beyond the maximum, so it is
        // judged when the cell is left and not at the key.
        QVERIFY(TypeInto(grid, r, QStringLiteral("0")));
        grid.CloseEditor();
        // The 0 replaced the whole text in the box, yet the row goes back to 20. It is not moved
        // up to the minimum of 1.
        QCOMPARE(r->Value().toInt(), 20);
        QTRY_COMPARE(QToolTip::text(), RangeHintText(1, 100));
        QToolTip::hideText();
        // Within the range it is kept.
        QVERIFY(TypeInto(grid, r, QStringLiteral("15")));
        grid.CloseEditor();
        QCOMPARE(r->Value().toInt(), 15);
    }

    // A number outside its range is never written, also not while it is typed: a
    // cell left by a click on another row (which takes no unfinished number) keeps
    // the number it had, and nothing outside the range was announced on the way.
    void OutOfRangeNotPostedWhenLeftByClick_data()
    {
        QTest::addColumn<TPropEditor>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("kept");
        // In the range 6 to 72 a 4 can be the start of 42, so the key has to be taken while the
        // value must not be posted. Left like that, the cell keeps its 18.
        QTest::newRow("whole number below") << TPropEditor::Integer << QStringLiteral("4") << QVariant(18);
        QTest::newRow("decimal above") << TPropEditor::Float << QStringLiteral("5") << QVariant(0.4);
        // Below the range of 0 to 1. It may be stopped at the minus sign or when the cell is left;
        // in either case 0.4 stays, and no number such as -5 may have been announced.
        QTest::newRow("decimal below") << TPropEditor::Float << QStringLiteral("-5") << QVariant(0.4);
    }

    void OutOfRangeNotPostedWhenLeftByClick()
    {
        QFETCH(TPropEditor, editor);
        QFETCH(QString, typed);
        QFETCH(QVariant, kept);
        QToolTip::hideText();
        TPropertyGrid grid;
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        TPropRow *r = grid.AddRow(QStringLiteral("N"), QStringLiteral("Number"), editor);
        TPropRow *other = grid.AddRow(QStringLiteral("T"), QStringLiteral("Other"), TPropEditor::Text);
        if (editor == TPropEditor::Integer) {
            r->Min = 6;
            r->Max = 72;
        } else {
            r->Min = 0;
            r->Max = 1;
        }
        // Set by code and thus not announced, so the list connected next holds just what the
        // typing and the leaving post.
        grid.SetValue(r, kept);
        QList<double> posted;
        connect(&grid, &TPropertyGrid::ValueChanged, &grid, [&posted](TPropRow *Row) { posted << Row->Value().toDouble(); });
        QVERIFY(TypeInto(grid, r, typed));
        const QRect at = grid.visualRect(grid.Model()->IndexOf(other, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at.center());
        // After the click an editor may be open again, but then on the other row. Either state
        // shows that the number cell has been left.
        QTRY_VERIFY(!grid.OpenEditor() || grid.FocusedRow() == other);
        QCOMPARE(r->Value().toDouble(), kept.toDouble());
        // Every value announced on the way has to lie within the bounds, not just the last one, as
        // a listener may act on each. Min and Max are optional in a row; both are set above.
        for (const double p : posted)
            QVERIFY2(p >= *r->Min && p <= *r->Max, qPrintable(QString::number(p)));
        QToolTip::hideText();
    }

    // EditorClosed names the row the user left, also when Tab has already moved on to
    // the next row; the grid's own closing (CloseEditor, rows removed) is not announced.
    void EditorClosedNamesTheRowLeft()
    {
        TPropertyGrid grid;
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        TPropRow *a = grid.AddRow(QStringLiteral("A"), QStringLiteral("First"), TPropEditor::Text);
        TPropRow *b = grid.AddRow(QStringLiteral("B"), QStringLiteral("Second"), TPropEditor::Text);
        QList<TPropRow *> closed;
        connect(&grid, &TPropertyGrid::EditorClosed, &grid, [&closed](TPropRow *Row) { closed << Row; });
        QLineEdit *line = TypeInto(grid, a, QStringLiteral("one"));
        QVERIFY(line);
        QTest::keyClick(line, Qt::Key_Tab);
        // The list must hold row a once. The signal has to name the row that was left, and by now
        // the focused row is b already, so reading the current row in a handler would give the
        // wrong one.
        QCOMPARE(closed, QList<TPropRow *>{a});
        QCOMPARE(grid.FocusedRow(), b);
        QCOMPARE(a->Text(), QStringLiteral("one"));
        closed.clear();
        QVERIFY(TypeInto(grid, b, QStringLiteral("two")));
        grid.CloseEditor();
        QVERIFY(TypeInto(grid, a, QStringLiteral("three")));
        // The row goes while its editor is open, so the grid has to close that editor without
        // announcing a row that is about to disappear. The pointer a is not used after this.
        grid.RemoveRow(a);
        QVERIFY(closed.isEmpty());
        // CloseEditor sends no EditorClosed but still keeps the text typed before it.
        QCOMPARE(b->Text(), QStringLiteral("two"));
    }

    // A font cell only opened and left keeps what it held; a font chosen in its
    // list is taken.
    void FontCellLeftUnchosenKeepsItsValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("font list") << QVariant(QStringLiteral("Georgia, serif"));
        QTest::newRow("no font") << QVariant();
    }

    void FontCellLeftUnchosenKeepsItsValue()
    {
        QFETCH(QVariant, value);
        TPropertyGrid grid;
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        TPropRow *r = grid.AddRow(QStringLiteral("F"), QStringLiteral("Headings font"), TPropEditor::Font);
        grid.SetValue(r, value);
        QSignalSpy changed(&grid, &TPropertyGrid::ValueChanged);
        grid.EditRow(r);
        // A font combo box has a current font as soon as it exists, whether or not it matches the
        // row. Writing that on closing would replace "Georgia, serif", or give a font to a row
        // that has none.
        auto *list = qobject_cast<QFontComboBox *>(grid.OpenEditor());
        QVERIFY(list);
        grid.CloseEditor();
        QCOMPARE(r->Value(), value);
        QCOMPARE(changed.count(), 0);
        // Chosen in the list, a font is the cell's value.
        grid.EditRow(r);
        list = qobject_cast<QFontComboBox *>(grid.OpenEditor());
        QVERIFY(list);
        QVERIFY(list->count() > 0);
        list->setCurrentIndex(0);
        // activated stands for the user's choice in the list, and setCurrentIndex alone does not
        // emit it. This signal is what tells a chosen font from one merely shown.
        emit list->activated(0);
        // Read before CloseEditor, since the list may be gone after it.
        const QString family = list->currentFont().family();
        grid.CloseEditor();
        QCOMPARE(r->Value().toString(), family);
        QVERIFY(changed.count() > 0);
    }

    // A click into a font cell opens its list and leaves it open, also once the
    // window has handled what was deleted meanwhile, from a row without an editor
    // and from a row whose editor was open.
    void FontCellOpensOnClick_data()
    {
        QTest::addColumn<bool>("fromEditor");
        QTest::newRow("from a caption") << false;
        QTest::newRow("from an open text editor") << true;
    }

    void FontCellOpensOnClick()
    {
        QFETCH(bool, fromEditor);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *grid = new TPropertyGrid(&window);
        layout->addWidget(grid);
        window.resize(400, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        TPropRow *text = grid->AddRow(QStringLiteral("T"), QStringLiteral("Radius"), TPropEditor::Text);
        TPropRow *font = grid->AddRow(QStringLiteral("F"), QStringLiteral("Headings font"), TPropEditor::Font);
        grid->setFocus();
        // processEvents on its own leaves out widgets waiting for deletion after deleteLater, so
        // those events are sent first. An old editor is then really destroyed, which could take
        // the focus from the new one or close it.
        const auto settle = [] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        };
        if (fromEditor) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->Model()->IndexOf(text, 1)).center());
            settle();
            QVERIFY(qobject_cast<QLineEdit *>(grid->OpenEditor()));
        }
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->Model()->IndexOf(font, 1)).center());
        settle();
        // A second round handles what the first one has put in the queue. The font list has to be
        // open, visible and focused after both.
        settle();
        auto *list = qobject_cast<QFontComboBox *>(grid->OpenEditor());
        QVERIFY(list);
        QVERIFY(list->isVisible());
        QVERIFY(list->hasFocus());
        // A font the list names with its foundry is taken as its family, the
        // name a style sheet knows.
        const int withFoundry = list->findText(QStringLiteral("["), Qt::MatchContains);
        const int chosen = withFoundry >= 0 ? withFoundry : 0;
        list->setCurrentIndex(chosen);
        emit list->activated(chosen);
        settle();
        const QString family = ThemeValues::FamilyOfListedFont(list->itemText(chosen));
        QCOMPARE(font->Value().toString(), family);
        QVERIFY(!family.contains(QLatin1Char('[')));
    }

    // A colour cell left with text that names no colour keeps the colour before
    // and says how to type one. Text that is no hex colour is refused whole: the hex
    // letters and digits in it do not make a colour of their own.
    void UnfinishedColourRefused_data()
    {
        QTest::addColumn<QString>("typed");
        // Four hex digits fit neither the three nor the six digits of a colour, so this could
        // still be on its way to one, and the text may stand in the box until the cell is left.
        QTest::newRow("unfinished") << QStringLiteral("#12ab");
        QTest::newRow("rgba") << QStringLiteral("rgba(255,99,132,0.5)");
        QTest::newRow("style sheet function") << QStringLiteral("darken($primary, 10%)");
    }

    void UnfinishedColourRefused()
    {
        QFETCH(QString, typed);
        QToolTip::hideText();
        TPropertyGrid grid;
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        TPropRow *r = grid.AddRow(QStringLiteral("C"), QStringLiteral("Colour"), TPropEditor::Color);
        grid.SetValue(r, QStringLiteral("#336699"));
        QLineEdit *line = TypeInto(grid, r, typed);
        QVERIFY(line);
        // The box keeps the text just as typed, with no letters filtered out. Picking the hex
        // digits from "rgba(255,99,132,0.5)" would otherwise leave something that looks like a
        // colour.
        QCOMPARE(line->text(), typed);
        grid.CloseEditor();
        QCOMPARE(r->Value().toString(), QStringLiteral("#336699"));
        // The tip is made from the refused text, so it is compared with the hint for that same
        // text.
        QTRY_COMPARE(QToolTip::text(), PropEditors::ColorHintText(typed));
        QToolTip::hideText();
    }

    // A text of several lines in a one-line row (a script behind a button, a plain text)
    // is shown on one line, so the row keeps the height of the others and the rows below
    // stay in view; the value itself and its tooltip keep every line.
    void MultiLineValueKeepsTheRowHeight()
    {
        TPropertyGrid grid;
        grid.resize(400, 300);
        TPropRow *plain = grid.AddRow(QStringLiteral("P"), QStringLiteral("Plain"), TPropEditor::Text);
        TPropRow *script = grid.AddRow(QStringLiteral("S"), QStringLiteral("Script"), TPropEditor::Button);
        TPropRow *text = grid.AddRow(QStringLiteral("T"), QStringLiteral("Text"), TPropEditor::Text);
        // Has Windows line ends, tabs and quotes, as a script does. The cell may show it changed,
        // but the row and the tooltip have to give back every character.
        const QString code = QStringLiteral("{ // events\r\n\t\"change\": function(e) {\r\n\t\t// code\r\n\t}\r\n}");
        grid.SetValue(plain, QStringLiteral("one"));
        grid.SetValue(script, code);
        grid.SetValue(text, QStringLiteral("a\nb\rc"));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const auto cell = [&grid](TPropRow *Row) { return grid.Model()->IndexOf(Row, 1); };
        // The row with a single line sets the measure; the two with several lines have to be as
        // high as this one.
        const int height = grid.visualRect(cell(plain)).height();
        QCOMPARE(grid.visualRect(cell(script)).height(), height);
        QCOMPARE(grid.visualRect(cell(text)).height(), height);
        // A line feed and a lone carriage return each count as a line break and are shown as one
        // space.
        QCOMPARE(grid.Model()->data(cell(text)).toString(), QStringLiteral("a b c"));
        QVERIFY(!grid.Model()->data(cell(script)).toString().contains(QLatin1Char('\n')));
        QCOMPARE(grid.Model()->data(cell(script), Qt::ToolTipRole).toString(), code);
        QCOMPARE(script->Text(), code);
        // A plain value of one line has no tooltip of its own; the tooltip is needed where the
        // cell cannot show the text as it is.
        QCOMPARE(grid.Model()->data(cell(plain), Qt::ToolTipRole).toString(), QString());
    }

    void CheckRows()
    {
        TPropertyGrid grid;
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        TPropRow *r = grid.AddRow(QStringLiteral("B"), QStringLiteral("Flag"), TPropEditor::Check);
        TPropRow *t = grid.AddRow(QStringLiteral("T"), QStringLiteral("Tri"), TPropEditor::Check);
        t->AllowNull = true;
        QSignalSpy spy(&grid, &TPropertyGrid::ValueChanged);
        auto click = [&](TPropRow *Row) {
            const QRect rect = grid.visualRect(grid.Model()->IndexOf(Row, 1));
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
        };
        // The row has no value at first, and the first click makes it True and the second False.
        // Without AllowNull the clicks go on between these two.
        click(r);
        QCOMPARE(r->Text(), QStringLiteral("True"));
        click(r);
        QCOMPARE(r->Text(), QStringLiteral("False"));
        click(t);
        click(t);
        QCOMPARE(t->Text(), QStringLiteral("False"));
        // With AllowNull a third state follows: none, True, False and then none again, reached by
        // the third click.
        click(t);
        QVERIFY(t->IsNull());
        // Two clicks on the first row and three on the second, each announced once, also the one
        // that goes back to no value.
        QCOMPARE(spy.count(), 5);
    }

    void ButtonsAndImages()
    {
        TPropertyGrid grid;
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QPixmap pm(16, 16);
        pm.fill(Qt::red);
        grid.SetImages({QIcon(pm)});
        TPropRow *r = grid.AddRow(QStringLiteral("F"), QStringLiteral("Filter"), TPropEditor::Button);
        r->ButtonCount = 2;
        grid.SetImageIndex(r, 0);
        QSignalSpy buttons(&grid, &TPropertyGrid::ButtonClicked);
        QSignalSpy images(&grid, &TPropertyGrid::ImageClicked);
        grid.EditRow(r);
        // The buttons are named from 0, so PropButton1 is the second. The signal carries the same
        // number as its second argument, and that is how a handler tells the buttons of a row
        // apart.
        QToolButton *second = grid.OpenEditor()->findChild<QToolButton *>(QStringLiteral("PropButton1"));
        QVERIFY(second);
        second->click();
        QCOMPARE(buttons.count(), 1);
        QCOMPARE(buttons.at(0).at(1).toInt(), 1);
        const QRect cap = grid.visualRect(grid.Model()->IndexOf(r, 0));
        // The image stands at the left end of the caption cell, so a click 6 pixels in hits it. A
        // click there is announced as ImageClicked and has nothing to do with the editor's
        // buttons.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cap.left() + 6, cap.center().y()));
        QCOMPARE(images.count(), 1);
        // The colour button asks the chooser and posts its answer.
        TPropRow *c = grid.AddRow(QStringLiteral("C"), QStringLiteral("Colour"), TPropEditor::Color);
        // Replaces the colour dialog by a function with a fixed answer, so the click returns at
        // once. The colour 0x12, 0x34, 0x56 has to arrive in the row as the text #123456.
        grid.SetColorChooser([](const QColor &, QWidget *) { return QColor(0x12, 0x34, 0x56); });
        grid.EditRow(c);
        grid.OpenEditor()->findChild<QToolButton *>()->click();
        QCOMPARE(c->Text(), QStringLiteral("#123456"));
    }

    // What the grid shows: a colour row's swatch in its colour, categories on the
    // button colour, read-only values on the window colour, captions whole.
    void PictureShowsTheRows()
    {
        TPropertyGrid grid;
        grid.resize(460, 300);
        // Makes the caption column wide enough for "Background colour"; the check at the end
        // measures the captions against this width.
        grid.SetHeaderWidth(180);
        TPropRow *cat = grid.AddCategory(QStringLiteral("Looks"), QStringLiteral("Looks"));
        TPropRow *colour = grid.AddRow(QStringLiteral("colour"), QStringLiteral("Background colour"), TPropEditor::Color, cat);
        grid.SetValue(colour, QStringLiteral("#3366cc"));
        TPropRow *ro = grid.AddRow(QStringLiteral("readonly"), QStringLiteral("read-only"), TPropEditor::Text, cat);
        grid.SetValue(ro, QStringLiteral("cannot change"));
        grid.SetReadOnly(ro, true);
        grid.show();
        grid.expandAll();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // No row selected: the category shows its own colour, not the highlight.
        grid.selectionModel()->clear();
        // The viewport is grabbed and not the grid, because visualRect answers in viewport
        // coordinates. A grab of the whole widget would be shifted by its frame and header.
        const QImage shot = grid.viewport()->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        // The rectangles are in logical pixels and the image is in device pixels. At a ratio of 2
        // the point (10, 20) is found at (20, 40).
        const auto pixel = [&](const QPoint &P) { return shot.pixelColor(P * dpr); };
        const QRect value = grid.visualRect(grid.Model()->IndexOf(colour, 1));
        QCOMPARE(pixel(QPoint(value.left() + 10, value.center().y())), QColor(0x33, 0x66, 0xcc));
        const QRect head = grid.visualRect(grid.Model()->IndexOf(cat, 1));
        // Taken close to the right edge of the category, away from its caption, so the pixel is
        // background and not a letter.
        QCOMPARE(pixel(QPoint(head.right() - 4, head.center().y())), grid.palette().color(QPalette::Button));
        const QRect fixed = grid.visualRect(grid.Model()->IndexOf(ro, 1));
        // Near the top right corner for the same reason: the value's text must not lie under the
        // point.
        QCOMPARE(pixel(QPoint(fixed.right() - 4, fixed.top() + 2)), grid.palette().color(QPalette::Window));
        for (TPropRow *r : {colour, ro}) {
            const QRect caption = grid.visualRect(grid.Model()->IndexOf(r, 0));
            // The width of the caption's text plus 6 pixels of margin has to fit into its column,
            // or the caption would be cut off.
            QVERIFY2(grid.fontMetrics().horizontalAdvance(r->Caption) + 6 <= caption.width(), qPrintable(r->Caption));
        }
    }

    // A row's hint is its tooltip, on the caption and on the value; without one the
    // caption is the tooltip.
    void HintsAreTooltips()
    {
        TPropertyGrid grid;
        TPropRow *plain = grid.AddRow(QStringLiteral("P"), QStringLiteral("Size"), TPropEditor::Spin);
        TPropRow *hinted = grid.AddRow(QStringLiteral("H"), QStringLiteral("Multiple"), TPropEditor::Check);
        hinted->Hint = QStringLiteral("Allow multiple selections");
        const auto tip = [&](TPropRow *R, int Column) {
            return grid.Model()->data(grid.Model()->IndexOf(R, Column), Qt::ToolTipRole).toString();
        };
        QCOMPARE(tip(plain, 0), QStringLiteral("Size"));
        // Without a hint the caption serves as the tooltip of the caption cell alone; the value
        // cell of such a row has none.
        QCOMPARE(tip(plain, 1), QString());
        QCOMPARE(tip(hinted, 0), QStringLiteral("Allow multiple selections"));
        QCOMPARE(tip(hinted, 1), QStringLiteral("Allow multiple selections"));
    }

    // A check row with an editor button: a click on the box toggles it, a click on the
    // button announces the button and leaves the value alone.
    void CheckRowWithButton()
    {
        TPropertyGrid grid;
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        TPropRow *r = grid.AddRow(QStringLiteral("A"), QStringLiteral("Auto fill"), TPropEditor::Check);
        r->ListButton = true;
        grid.SetValue(r, QStringLiteral("False"));
        QSignalSpy buttons(&grid, &TPropertyGrid::ButtonClicked);
        const QRect cell = grid.visualRect(grid.Model()->IndexOf(r, 1));
        // The box stands at the left of the value cell and the button at the right end, so 8
        // pixels from the left and 4 from the right hit one each. The middle of the cell belongs
        // to neither for certain.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 8, cell.center().y()));
        QCOMPARE(r->Text(), QStringLiteral("True"));
        QCOMPARE(buttons.count(), 0);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
        QCOMPARE(buttons.count(), 1);
        QCOMPARE(buttons.at(0).at(1).toInt(), 0);
        // Still True from the first click: the one on the button has not reached the box.
        QCOMPARE(r->Text(), QStringLiteral("True"));
    }

    // A colour row with the named colours: picking a name posts its value, typing posts a
    // whole colour, emptying the text clears it and the cell then shows the null text.
    void NamedColourRow()
    {
        TPropertyGrid grid;
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        TPropRow *r = grid.AddRow(QStringLiteral("C"), QStringLiteral("Colour"), TPropEditor::Color);
        r->ColorNames = true;
        r->NullText = QStringLiteral("inherit");
        // The null text is just what the cell shows for a row without a value. It is not the
        // value, and the open editor shows it as a placeholder, so it cannot be posted as typed
        // text.
        QCOMPARE(grid.Model()->data(grid.Model()->IndexOf(r, 1)).toString(), QStringLiteral("inherit"));
        grid.EditRow(r);
        auto *list = grid.OpenEditor()->findChild<QComboBox *>(QStringLiteral("PropColorList"));
        QVERIFY(list);
        QVERIFY(grid.OpenEditor()->findChild<QToolButton *>(QStringLiteral("PropButton0")));
        // The list has one entry for each named colour and none for the null state; that one is
        // reached by emptying the text.
        QCOMPARE(list->count(), TPropertyGridModel::NamedColors().size());
        QCOMPARE(list->lineEdit()->placeholderText(), QStringLiteral("inherit"));
        const int tomato = list->findText(QStringLiteral("tomato"));
        QVERIFY(tomato >= 0);
        list->setCurrentIndex(tomato);
        emit list->activated(tomato);
        // The row stores the colour's value and not its name, so a picked name and a typed colour
        // give the same kind of text.
        QCOMPARE(r->Text(), QStringLiteral("#ff6347"));
        list->lineEdit()->selectAll();
        QTest::keyClicks(list->lineEdit(), QStringLiteral("#00FF00"));
        QCOMPARE(r->Text(), QStringLiteral("#00ff00"));
        list->lineEdit()->selectAll();
        // With all text selected Delete empties the box. That clears the row to null, where an
        // unfinished colour would be refused.
        QTest::keyClick(list->lineEdit(), Qt::Key_Delete);
        QVERIFY(r->IsNull());
        grid.CloseEditor();
        QCOMPARE(grid.Model()->data(grid.Model()->IndexOf(r, 1)).toString(), QStringLiteral("inherit"));
    }

    // Other views edit their cells with the grid's editors, column by column.
    void ColumnDelegate()
    {
        QStandardItemModel model(1, 3);
        QTreeView view;
        view.setModel(&model);
        auto *delegate = new TPropColumnDelegate(&view);
        view.setItemDelegate(delegate);
        // Each column is described by a row of its own that no grid shows. A spin box for column 1
        // and a free-text list for column 2 can so be used in any view that takes a delegate.
        TPropRow *spin = delegate->Column(1);
        spin->Editor = TPropEditor::Spin;
        spin->Min = 2;
        spin->Max = 5;
        TPropRow *list = delegate->Column(2);
        list->Editor = TPropEditor::EditCombo;
        list->Items = {QStringLiteral("left"), QStringLiteral("right")};
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The cell is made current first, as the view edits one cell at a time and the editor
        // belongs to it. The editor is then found as a child of the viewport.
        view.setCurrentIndex(model.index(0, 1));
        view.edit(model.index(0, 1));
        auto *box = view.viewport()->findChild<QSpinBox *>();
        QVERIFY(box);
        QCOMPARE(box->minimum(), 2);
        QCOMPARE(box->maximum(), 5);
        box->setValue(4);
        QCOMPARE(model.data(model.index(0, 1)).toInt(), 4);   // written at once
        // A spin box has a number at all times, so it cannot show an empty cell by its value.
        // Delete is therefore the way to clear the cell, and the model then holds no number, not
        // the minimum.
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QString());
        view.setCurrentIndex(model.index(0, 2));
        view.edit(model.index(0, 2));
        auto *combo = view.viewport()->findChild<QComboBox *>();
        QVERIFY(combo);
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->count(), 2);
        // "centre" is not among the items; the editable list takes it as free text and writes it
        // to the model at once, before the cell is left.
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("centre"));
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("centre"));
    }

    // An empty number cell only opened and left stays empty, however it is left; what
    // is typed is kept, also the number the spin box showed already.
    void ColumnDelegateEmptySpin_data()
    {
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<int>("LeaveKey");
        QTest::addColumn<QString>("Expected");
        // LeaveKey is the key that leaves the cell; 0 stands for a click on another cell.
        QTest::newRow("nothing, Enter") << QString() << int(Qt::Key_Return) << QString();
        QTest::newRow("nothing, click") << QString() << 0 << QString();
        // The box shows its minimum 2 already, so typing 2 does not change its value, and QSpinBox
        // emits no valueChanged. That the user typed has to be noticed in another way, or the cell
        // would stay empty.
        QTest::newRow("the minimum") << QStringLiteral("2") << int(Qt::Key_Return) << QStringLiteral("2");
        QTest::newRow("another") << QStringLiteral("4") << 0 << QStringLiteral("4");
    }

    void ColumnDelegateEmptySpin()
    {
        QFETCH(QString, Typed);
        QFETCH(int, LeaveKey);
        QFETCH(QString, Expected);
        QStandardItemModel model(2, 3);
        QTreeView view;
        view.setModel(&model);
        auto *delegate = new TPropColumnDelegate(&view);
        view.setItemDelegate(delegate);
        TPropRow *spin = delegate->Column(1);
        spin->Editor = TPropEditor::Spin;
        spin->Min = 2;
        spin->Max = 5;
        view.resize(400, 200);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        const QModelIndex cell = model.index(0, 1);
        view.setCurrentIndex(cell);
        // F2 opens the editor through the view's own edit trigger, as for a user, instead of a
        // call to edit.
        QTest::keyClick(view.viewport(), Qt::Key_F2);
        auto *box = view.viewport()->findChild<QSpinBox *>();
        QVERIFY(box);
        // The cell is empty, yet the box shows 2, the lowest number it can hold. Writing the shown
        // number on leaving would fill a cell that the user merely looked into.
        QCOMPARE(box->value(), 2);
        if (!Typed.isEmpty()) {
            box->selectAll();
            QTest::keyClicks(box, Typed);
        }
        if (LeaveKey)
            QTest::keyClick(box, Qt::Key(LeaveKey));
        else
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(1, 0)).center());
        // Waits until the editor is closed and also destroyed, so that a write made during its
        // closing has happened before the model is read.
        QTRY_VERIFY(!view.indexWidget(cell) && !view.viewport()->findChild<QSpinBox *>());
        QCOMPARE(model.data(cell).toString(), Expected);
    }

    // A whole-number row without a value that is only opened and left keeps no value,
    // also when left with Enter; what is typed is kept, also the number it showed.
    void EmptySpinRow_data()
    {
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<bool>("Enter");
        QTest::addColumn<QString>("Expected");
        QTest::newRow("nothing, Enter") << QString() << true << QString();
        QTest::newRow("nothing, click") << QString() << false << QString();
        // The same number as the one shown, typed by the user. It has to be told apart from an
        // untouched box, which also shows 5 and must leave the row without a value.
        QTest::newRow("the shown number, Enter") << QStringLiteral("5") << true << QStringLiteral("5");
        QTest::newRow("the shown number, click") << QStringLiteral("5") << false << QStringLiteral("5");
        QTest::newRow("another, Enter") << QStringLiteral("7") << true << QStringLiteral("7");
    }

    void EmptySpinRow()
    {
        QFETCH(QString, Typed);
        QFETCH(bool, Enter);
        QFETCH(QString, Expected);
        TPropertyGrid grid;
        TPropRow *row = grid.AddRow(QStringLiteral("Count"), QStringLiteral("Count"), TPropEditor::Spin);
        row->Min = 5;
        row->Max = 9;
        TPropRow *other = grid.AddRow(QStringLiteral("Note"), QStringLiteral("Note"), TPropEditor::Text);
        grid.resize(400, 200);
        grid.show();
        grid.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.EditRow(row);
        auto *spin = qobject_cast<QSpinBox *>(grid.OpenEditor());
        QVERIFY(spin);
        // The row has no value, but a spin box cannot be blank by its number, so it starts at the
        // minimum of 5.
        QCOMPARE(spin->value(), 5);
        if (!Typed.isEmpty()) {
            spin->selectAll();
            QTest::keyClicks(spin, Typed);
        }
        if (Enter)
            QTest::keyClick(spin, Qt::Key_Return);
        else
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.Model()->IndexOf(other, 1)).center());
        QCOMPARE(row->Text(), Expected);
        // Asked in addition to the text, because an empty text alone would not tell a row without
        // a value from one that holds an empty string.
        QCOMPARE(row->IsNull(), Expected.isEmpty());
    }

    // One grid with every editor kind, one picture each with that row's editor open.
    void Screenshots()
    {
        TPropertyGrid grid;
        grid.resize(460, 420);
        grid.SetHeaderWidth(180);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        TPropRow *cat = grid.AddCategory(QStringLiteral("Editors"), QStringLiteral("Editors"));
        // One entry for each editor kind. The name serves as row name, caption and part of the
        // picture's file name, so it has to be unique and fit for a file name.
        struct TKind { TPropEditor Editor; const char *Name; QVariant Value; };
        const QList<TKind> kinds = {
            {TPropEditor::Text, "text", QStringLiteral("Plain text")},
            {TPropEditor::Integer, "integer", 42},
            {TPropEditor::Float, "float", 2.5},
            {TPropEditor::Spin, "spin", 7},
            {TPropEditor::Check, "check", QStringLiteral("True")},
            {TPropEditor::Combo, "combo", QStringLiteral("Two")},
            {TPropEditor::EditCombo, "editcombo", QStringLiteral("Free text")},
            {TPropEditor::Button, "button", QStringLiteral("With buttons")},
            {TPropEditor::Color, "color", QStringLiteral("#3366cc")},
            {TPropEditor::Font, "font", QStringLiteral("DejaVu Sans")},
            {TPropEditor::Memo, "memo", QStringLiteral("First line\nSecond line")},
        };
        QList<TPropRow *> rows;
        for (const TKind &k : kinds) {
            TPropRow *r = grid.AddRow(QString::fromLatin1(k.Name), QString::fromLatin1(k.Name), k.Editor, cat);
            // All rows get the same items and two buttons, whatever their kind, so the list and
            // button editors have something to show in their pictures.
            r->Items = {QStringLiteral("One"), QStringLiteral("Two")};
            r->ButtonCount = 2;
            grid.SetValue(r, k.Value);
            rows << r;
        }
        // Left without a value, so the picture has a check box in its null state beside the ticked
        // one from the list.
        TPropRow *tri = grid.AddRow(QStringLiteral("tristate"), QStringLiteral("check (null)"), TPropEditor::Check, cat);
        tri->AllowNull = true;
        TPropRow *ro = grid.AddRow(QStringLiteral("readonly"), QStringLiteral("read-only"), TPropEditor::Text, cat);
        grid.SetValue(ro, QStringLiteral("cannot change"));
        grid.SetReadOnly(ro, true);
        grid.AddRow(QStringLiteral("null"), QStringLiteral("null value"), TPropEditor::Text, cat);
        const QString dir = ScreenshotFolder();
        // The first picture is taken before any editor is opened and shows all the rows at rest.
        QVERIFY(grid.grab().save(dir + QStringLiteral("/propertygrid.png")));
        // The index runs over rows and kinds together. They match because rows was filled in the
        // order of kinds; the three rows added after the loop are in neither list.
        for (int i = 0; i < rows.size(); ++i) {
            // A check row opens no editor, its box is toggled in the cell itself, so asking for
            // one would fail the check below.
            if (kinds.at(i).Editor == TPropEditor::Check)
                continue;
            grid.EditRow(rows.at(i));
            QVERIFY2(grid.OpenEditor(), kinds.at(i).Name);
            // Gives the new editor a moment to be laid out and painted before the picture is
            // taken.
            QTest::qWait(10);
            QVERIFY(grid.grab().save(dir + QStringLiteral("/propertygrid_%1.png").arg(QString::fromLatin1(kinds.at(i).Name))));
            // Closes the editor before the next row's opens, so that each picture shows one
            // editor.
            grid.CloseEditor();
        }
    }
};

// The test class is declared in this source file with Q_OBJECT, so its moc output is included
// after it; without that the signals and slots code of the class would be missing when linking.
VBX_TEST_MAIN(TestPropertyGrid)
#include "tst_propertygrid_ui.moc"
