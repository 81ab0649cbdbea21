// The Edit Tag and View Tag docks of the main window over a real SQLite file: the
// tag bars follow the fields grid's focused field, a tag button writes the field
// and the grid's cell, and the View menu's commands show and hide the docks.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "app/Designer.h"
#include "app/ShellRules.h"
#include "designer/FieldsGrid.h"
#include "designer/TagPanels.h"
#include "widgets/SettingForm.h"
#include "widgets/CodeEditor.h"
#include "widgets/CodeEditorDialog.h"
#include "designer/LookupTablePanel.h"
#include "designer/ChildFieldForm.h"
#include "core/CurrentObjects.h"
#include "app/Designer.h"
#include "options/ToolsSettings.h"
#include "widgets/BandedGrid.h"
#include "widgets/PropertyGrid.h"
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <QDockWidget>
#include <QFile>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeView>

// Each slot builds its own context and window; Env is shared by them, so each slot resets the
// settings before it makes its window. The usual path is that a field gets the focus in the fields
// grid, the tag panels and their side docks load from it, and an edit made there is read back from
// the library's field. The helpers at the top open a one-table project, click a field by name and
// check that the panels are empty.
class TestTagPanelsMainUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // The Edit Tag dock's words for a field without an edit tag are in view.
    static bool LabelShown(const TTagPanels *Panels)
    {
        // isHidden() asks about the label itself, not about the dock around it, so the answer
        // holds when the dock is closed or behind another page. A label that is shown but has no
        // text counts as not shown.
        return !Panels->lbEditTagNA->isHidden() && !Panels->lbEditTagNA->text().isEmpty();
    }
    // Both tag docks show nothing of any field: no rows, no words, no tag chosen or to choose.
    static void VerifyNoFieldShown(const TTagPanels *Panels, const TMainForm &Form)
    {
        // A failed QVERIFY returns from this helper alone, not from the test that called it.
        // Callers therefore ask QTest::currentTestFailed() afterwards and leave.
        QVERIFY(Panels->vgEditTag->isHidden());
        QVERIFY(!LabelShown(Panels));
        for (const TPropRow *r : Panels->vgViewTag->Model()->AllRows())
            QVERIFY2(!r->Visible(), qPrintable(r->Name));
        // Ten captions over two bars: the first eight belong to the edit tags, the last two to the
        // view tags. A tag button added to either bar has to be added here to be covered.
        for (const char *c : {"Text", "Password", "Radio", "Checkbox", "Select", "TextArea", "File", "Hidden",
                              "Formatted Text", "Image"}) {
            const QString caption = QString::fromLatin1(c);
            // Picks the bar by caption: Image and Formatted Text are looked up under ViewAs, the
            // other eight under EditTag.
            const QAction *a = Panels->TagButton(caption == QLatin1String("Image") || caption == QLatin1String("Formatted Text")
                                                     ? QStringLiteral("ViewAs")
                                                     : QStringLiteral("EditTag"),
                                                 caption);
            // A button that can't be found fails too, because the pointer is tested first. A found
            // one must be both up and disabled; being up alone would still let the user choose a
            // tag with no field to write it to.
            QVERIFY2(a && !a->isChecked() && !a->isEnabled(), c);
        }
        QVERIFY(Form.dpLookupTable->isHidden());
        QVERIFY(Form.dpUserValues->isHidden());
    }
    // A new project connected to a SQLite file of one table "items", its node selected.
    static bool OpenItems(TAppContext &Ctx, TMainForm &Form, const QString &Dir, const QString &File, const QString &Columns)
    {
        // Columns is put between the parentheses of CREATE TABLE as it stands, so the caller
        // passes plain SQL column definitions. Failures of the file or the connection are logged
        // here, as the caller sees nothing but false.
        QString error;
        if (!MakeSqliteFile(File, {QStringLiteral("CREATE TABLE items (%1)").arg(Columns)}, error)) {
            qWarning() << error;
            return false;
        }
        CreateMainForm(Ctx, Form, Dir);
        Form.resize(1200, 760);
        Form.show();
        // The mouse clicks of the tests aim at positions in the laid-out window, so the window has
        // to be on screen before anything else is done.
        if (!QTest::qWaitForWindowExposed(&Form))
            return false;
        Form.Project()->NewProj();
        if (!ConnectSqlite(Ctx, Form, QStringLiteral("items"), File, error)) {
            qWarning() << error;
            return false;
        }
        QAbstractItemModel *tree = Form.TreeView1->model();
        // The file has one table, so the object is row 0 of the folder at row 0 of the top node.
        // The result is that of SelectNode, which is given the name to look for.
        return SelectNode(Form, tree->index(0, 0, tree->index(0, 0, tree->index(0, 0))), QStringLiteral("items"));
    }
    // A mouse click on the fields grid's row of the field, on its name.
    static void ClickField(TMainForm &Form, const QString &Name)
    {
        // The tab is clicked only when it is not in front already, so clicks on several fields in
        // a row don't disturb the page between them.
        if (Form.PageControl1->currentWidget() != Form.TabFields)
            ClickTab(Form.PageControl1, Form.TabFields);
        TFieldsGridController *fields = Form.Designer()->Fields();
        const QModelIndex i = fields->Model()->IndexOf(fields->Model()->FindFieldRow(Name), fields->Model()->Col(colFieldName));
        // Scrolled into view before its rectangle is taken: the rectangle of a row outside the
        // viewport would send the click past the visible grid. The comparison at the end confirms
        // that the click landed on the wanted row.
        fields->Grid()->scrollTo(i);
        QTest::mouseClick(fields->Grid()->viewport(), Qt::LeftButton, {}, fields->Grid()->visualRect(i).center());
        QCOMPARE(fields->Grid()->FocusedRow(), fields->Model()->FindFieldRow(Name));
    }

private slots:
    // The Lookup Table panel's "Filter" editor (a text with a button) stays open when
    // the user clicks another field in the fields grid. It goes with its own field:
    // Escape there gives the new field nothing of the old one's filter.
    void lookupFilterEditorStaysWithItsField()
    {
        Env.ResetSettings();
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(OpenItems(ctx, form, Env.Dir.path(), Env.Dir.filePath(QStringLiteral("filter.db")),
                          QStringLiteral("id INTEGER PRIMARY KEY, a INTEGER, b INTEGER")));
        KXPTable *items = ctx.GeneratorApp->Database()->Table(QStringLiteral("items"));
        // The two filters differ, so text that strays from one field to the other can be told
        // apart. Both fields get the same lookup table, which makes the panel show the same rows
        // for either.
        for (const auto &[name, filter] : {std::pair{"a", "id > 1"}, std::pair{"b", "id < 9"}}) {
            KXPField *f = items->Fields()->Item(QString::fromLatin1(name));
            f->setFldEditTag(QStringLiteral("SELECT"));
            f->setFldTagSource(QStringLiteral("Table"));
            f->setFldTagLnkTable(QStringLiteral("items"));
            f->setFldTagLnkFilter(QString::fromLatin1(filter));
        }
        TFieldsGridController *fields = form.Designer()->Fields();
        // The setters above write to the library's fields and not through the grid, so the grid is
        // loaded again before a field is clicked.
        fields->LoadFieldGrid(QStringLiteral("items"), true);
        ClickField(form, QStringLiteral("a"));
        QTRY_VERIFY(form.dpLookupTable->isVisible());
        TPropertyGrid *grid = form.LookupTablePanel()->vgLookupTable;
        TPropRow *filter = grid->Row(QStringLiteral("vgrLinkFilter"));
        QCOMPARE(filter->Text(), QStringLiteral("id > 1"));
        // Column 1 of the property grid is the value side, and a click there opens the row's
        // editor.
        const QModelIndex cell = grid->Model()->IndexOf(filter, 1);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTRY_VERIFY(grid->OpenEditor());
        QLineEdit *box = grid->OpenEditor()->findChild<QLineEdit *>();
        QVERIFY(box);
        box->setFocus();
        // End moves the cursor behind the old text, so the typing adds to it: "id > 1" becomes "id
        // > 1 and id < 5".
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, QStringLiteral(" and id < 5"));
        KXPField *a = items->Fields()->Item(QStringLiteral("a"));
        KXPField *b = items->Fields()->Item(QStringLiteral("b"));
        // The field has the new text while the editor is still open. This is why Escape matters
        // below: the editor has already written, and taking its text back means writing once more.
        QCOMPARE(a->FldTagLnkFilter(), QStringLiteral("id > 1 and id < 5"));

        ClickField(form, QStringLiteral("b"));
        QTRY_VERIFY(form.dpLookupTable->isVisible());
        // The panel uses one row object for both fields. The same pointer that showed the filter
        // of a now shows that of b, so an editor left over from a would write into b.
        QCOMPARE(filter->Text(), QStringLiteral("id < 9"));
        // Either outcome is accepted here, an editor that is closed or one that is still open. If
        // one is open, Escape goes to its text box, and after that to the grid itself.
        if (QWidget *open = grid->OpenEditor()) {
            QLineEdit *left = open->findChild<QLineEdit *>();
            QVERIFY(left);
            QTest::keyClick(left, Qt::Key_Escape);
        }
        QTest::keyClick(grid, Qt::Key_Escape);
        // An editor that still remembered the start text of a would have put "id > 1" into b at
        // this point. Field a keeps its longer filter, since leaving it by a click is not a
        // cancel.
        QCOMPARE(b->FldTagLnkFilter(), QStringLiteral("id < 9"));
        QCOMPARE(a->FldTagLnkFilter(), QStringLiteral("id > 1 and id < 5"));
        QCOMPARE(filter->Text(), QStringLiteral("id < 9"));

        // On the same field the editor stays, and Escape takes back what was typed there.
        grid->EditRow(filter);
        QVERIFY(grid->OpenEditor());
        box = grid->OpenEditor()->findChild<QLineEdit *>();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, QStringLiteral("9"));
        QCOMPARE(b->FldTagLnkFilter(), QStringLiteral("id < 99"));
        // Loads the panel again for the same field in the middle of typing. The editor must
        // survive this along with its start text: Escape has to give "id < 9", not the "id < 99"
        // that the field held at the time of the reload.
        form.LookupTablePanel()->LoadLookupTablePanel();
        QVERIFY(grid->OpenEditor());
        QTest::keyClick(grid->OpenEditor()->findChild<QLineEdit *>(), Qt::Key_Escape);
        QCOMPARE(b->FldTagLnkFilter(), QStringLiteral("id < 9"));
        ctx.GeneratorApp->SetModified(false);
    }

    // The tag docks show a field's settings only while the window shows that field:
    // nothing without a project, with the tables grid (a folder of the object tree)
    // or with the settings page (the tree's top node); the field again once an
    // object's fields are back.
    void tagDocksShowOnlyAFieldInView()
    {
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("inview.db"));
        QString fixtureError;
        QVERIFY2(MakeSqliteFile(file, {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(50))")},
                                fixtureError),
                 qPrintable(fixtureError));
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        form.resize(1200, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TTagPanels *panels = form.TagPanels();
        // No project.
        VerifyNoFieldShown(panels, form);
        if (QTest::currentTestFailed())
            return;

        form.Project()->NewProj();
        QString connectError;
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("inview"), file, connectError), qPrintable(connectError));
        QAbstractItemModel *tree = form.TreeView1->model();
        // These indexes are reused to the end of the test. A plain QModelIndex is good only while
        // the model keeps its rows, so nothing in between may rebuild the tree.
        const QModelIndex root = tree->index(0, 0);
        const QModelIndex tables = tree->index(0, 0, root);
        QVERIFY(SelectNode(form, tree->index(0, 0, tables), QStringLiteral("items")));
        ClickField(form, QStringLiteral("name"));
        QVERIFY(!panels->vgEditTag->isHidden());
        // What a VARCHAR(50) column starts with: Text as its edit tag and Formatted Text as its
        // view tag. The checks below come back to these two captions to show that the field is in
        // the panels again.
        QCOMPARE(panels->GetDownTagCaption(QStringLiteral("EditTag")), QStringLiteral("Text"));
        QVERIFY(panels->vgViewTag->Row(QStringLiteral("vgrFormat"))->Visible());

        // The folder "Tables": the tables grid, and no field.
        form.TreeView1->setCurrentIndex(tables);
        // The page changes through the event loop, so the test waits for the tables grid before it
        // looks at the panels.
        QTRY_VERIFY(form.Designer()->IsGridTabActive(TDesignerHost::tabTables));
        VerifyNoFieldShown(panels, form);
        if (QTest::currentTestFailed())
            return;
        // Back to the object: its focused field.
        QVERIFY(SelectNode(form, tree->index(0, 0, tables), QStringLiteral("items")));
        ClickField(form, QStringLiteral("name"));
        QVERIFY(!panels->vgEditTag->isHidden());
        QCOMPARE(panels->GetDownTagCaption(QStringLiteral("ViewAs")), QStringLiteral("Formatted Text"));
        // The top node: the settings page, and no field.
        form.TreeView1->setCurrentIndex(root);
        QTRY_COMPARE(form.pcMain->currentWidget(), form.tsSettings);
        VerifyNoFieldShown(panels, form);
        if (QTest::currentTestFailed())
            return;
        // The Tables command too.
        QVERIFY(SelectNode(form, tree->index(0, 0, tables), QStringLiteral("items")));
        ClickField(form, QStringLiteral("name"));
        QVERIFY(!panels->vgEditTag->isHidden());
        // The tables grid comes up by the command this time, with no selection made in the tree by
        // the test, so the panels can't rely on a change of node to be cleared.
        form.Action(QStringLiteral("dxBarBtnTables"))->trigger();
        QTRY_VERIFY(form.Designer()->IsGridTabActive(TDesignerHost::tabTables));
        VerifyNoFieldShown(panels, form);
        if (QTest::currentTestFailed())
            return;

        // A field without an edit tag still says so.
        form.TreeView1->setCurrentIndex(root);
        QVERIFY(SelectNode(form, tree->index(0, 0, tables), QStringLiteral("items")));
        KXPField *name = ctx.GeneratorApp->Database()->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("name"));
        // Written to the field directly, past the panel. The click on id and the one on name that
        // follow make the focus really move, so the panel loads name again with its new tag.
        name->setFldEditTag(QStringLiteral("NO"));
        ClickField(form, QStringLiteral("id"));
        ClickField(form, QStringLiteral("name"));
        QVERIFY(panels->vgEditTag->isHidden());
        // This is the case LabelShown tells apart from no field at all: the rows are hidden in
        // both, but here the label has words.
        QVERIFY(LabelShown(panels));
        QCOMPARE(panels->lbEditTagNA->text(), QStringLiteral("The field is not updatable."));
        ctx.GeneratorApp->SetModified(false);
    }

    // Cancel of the code editor behind "Custom Edit Tag" keeps what was written on its
    // global script and style sheet pages; the template itself is not stored.
    void customEditTagCancelKeepsTheGlobalPages()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(OpenItems(ctx, form, Env.Dir.path(), Env.Dir.filePath(QStringLiteral("pages.db")),
                          QStringLiteral("id INTEGER PRIMARY KEY, name VARCHAR(50)")));
        KXPProject *p = ctx.GeneratorApp->Project();
        // Both lists start with one entry, so the test can see that the new entry is added to the
        // old one and does not replace it.
        p->setGlobalScripts(QStringLiteral("a.js"));
        p->setGlobalStylesheets(QStringLiteral("site.css"));
        ClickField(form, QStringLiteral("name"));
        TTagPanels *panels = form.TagPanels();
        TPropRow *row = panels->vgEditTag->Row(QStringLiteral("vgrEditTemplate"));
        QVERIFY(row && row->Visible());
        panels->vgEditTag->setFocus();
        panels->vgEditTag->EditRow(row);
        QVERIFY(panels->vgEditTag->OpenEditor());
        // The row's editor carries more than one control, so the button that opens the code editor
        // is found by its object name.
        auto *html = panels->vgEditTag->OpenEditor()->findChild<QToolButton *>(QStringLiteral("PropButton1"));
        QVERIFY(html);

        bool typed = false;
        // A std::function, because the answer has to name itself to set the next timer. It holds
        // its surroundings by reference, and the wait for typed further down keeps them alive
        // until it has run.
        std::function<void()> answer = [&] {
            auto *dialog = qobject_cast<TfrmCodeEditor *>(QApplication::activeModalWidget());
            // The code editor may not be up when the first timer fires. The answer then tries
            // again every 20 ms until the active modal window is a TfrmCodeEditor.
            if (!dialog) {
                QTimer::singleShot(20, answer);
                return;
            }
            // This goes into the template page and must be gone after Cancel; the text typed on
            // the other two pages must stay.
            QTest::keyClicks(dialog->smEditor, QStringLiteral("<b>x</b>"));
            dialog->pcEditor->setCurrentWidget(dialog->tsScript);
            dialog->smScript->setFocus();
            // Ctrl+End goes to the end of the text and Return starts a new line, as the page has
            // one entry to a line. The project joins the lines with a bar: a.js and b.js become
            // "a.js|b.js".
            QTest::keyClick(dialog->smScript, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(dialog->smScript, Qt::Key_Return);
            QTest::keyClicks(dialog->smScript, QStringLiteral("b.js"));
            dialog->pcEditor->setCurrentWidget(dialog->tsStylesheet);
            dialog->smStylesheet->setFocus();
            QTest::keyClick(dialog->smStylesheet, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(dialog->smStylesheet, Qt::Key_Return);
            QTest::keyClicks(dialog->smStylesheet, QStringLiteral("print.css"));
            // Set before the dialog is closed, so a run in which the dialog never came can't pass
            // as one in which Cancel kept the pages.
            typed = true;
            auto *box = dialog->findChild<QDialogButtonBox *>();
            // Help opens the program's help file and leaves the dialog open.
            if (QAbstractButton *help = box ? box->button(QDialogButtonBox::Help) : nullptr)
                QTest::mouseClick(help, Qt::LeftButton);
            // Without a Cancel button the dialog is rejected by hand. It has to close one way or
            // the other, since the click that opened it can't return while it is modal.
            QAbstractButton *cancel = box ? box->button(QDialogButtonBox::Cancel) : nullptr;
            if (cancel)
                QTest::mouseClick(cancel, Qt::LeftButton);
            else
                dialog->reject();
        };
        // The timer must be set before the click, because the click enters the dialog's event loop
        // and the next line is reached after the dialog has closed.
        QTimer::singleShot(0, answer);
        QTest::mouseClick(html, Qt::LeftButton);
        QTRY_VERIFY(typed);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // The list holds exactly one address, which shows that Help was pressed once and that its
        // page was asked for, with an empty topic.
        QCOMPARE(Env.Dialogs.OpenedUrls, QList<QUrl>{ShellRules::HelpPageUrl(ctx.AppFolder, QString())});
        QCOMPARE(p->GlobalScripts(), QStringLiteral("a.js|b.js"));
        QCOMPARE(p->GlobalStylesheets(), QStringLiteral("site.css|print.css"));
        KXPField *name = ctx.GeneratorApp->Database()->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("name"));
        QVERIFY(name->FldEditTemplate().isEmpty());
        ctx.GeneratorApp->SetModified(false);
    }

    // Follows one window through the whole life of the panels: fields of different types get the
    // focus, a tag is changed, the docks are closed and opened by command and by their own button,
    // and at last the project is closed. The order matters, as each part starts from the docks and
    // the focus left by the one before.
    void docksFollowTheFieldsGrid()
    {
        QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QStringLiteral("dxBarBtnEditTag")));
        QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QStringLiteral("dxBarBtnViewTag")));
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("tags.db"));
        TAppContext ctx;
        TMainForm form(&ctx);
        QString fixtureError;
        QVERIFY2(ShowConnectedToSqlite(ctx, form, Env.Dir.path(), QStringLiteral("tags"), file,
                                       {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(50), "
                                                       "photo BLOB, qty INTEGER)")},
                                       fixtureError),
                 qPrintable(fixtureError));

        TTagPanels *panels = form.TagPanels();
        QVERIFY(panels);
        QCOMPARE(panels->tbEditTag->actions().size(), 8);
        // The panels' grids and lists live inside the docks, so hiding a dock hides them as well.
        // This holds for the user values too, which have a dock of their own.
        QVERIFY(form.dpEditTag->isAncestorOf(panels->vgEditTag));
        QVERIFY(form.dpViewTag->isAncestorOf(panels->vgViewTag));
        QVERIFY(form.dpUserValues->isAncestorOf(panels->tlUserValues));

        QAbstractItemModel *tree = form.TreeView1->model();
        const QModelIndex tables = tree->index(0, 0, tree->index(0, 0));
        const QModelIndex items = tree->index(0, 0, tables);
        QCOMPARE(items.data().toString(), QStringLiteral("items"));
        form.TreeView1->setCurrentIndex(items);
        QTRY_COMPARE(form.StatusText(1), QStringLiteral("items"));
        TFieldsGridController *fields = form.Designer()->Fields();
        // Selecting the node may have filled the grid already. It is loaded by hand only when it
        // has no rows, as FocusField needs the row of the field.
        if (fields->Model()->TopRowCount() == 0)
            fields->LoadFieldGrid(QStringLiteral("items"), true);
        QVERIFY(fields->Model()->TopRowCount() > 0);

        // A text field: every button, "Text" down, its rows shown.
        QVERIFY(fields->FocusField(QStringLiteral("name")));
        QCOMPARE(panels->GetDownTagCaption(QStringLiteral("EditTag")), QStringLiteral("Text"));
        QCOMPARE(panels->GetDownTagCaption(QStringLiteral("ViewAs")), QStringLiteral("Formatted Text"));
        QVERIFY(!panels->vgEditTag->isHidden());
        QVERIFY(panels->vgEditTag->Row(QStringLiteral("vgrInputTagSize"))->Visible());
        // The operator lists follow the field.
        QCOMPARE(fields->Model()->Column(fields->Model()->Col(colSearchOperator)).Items.first(), QStringLiteral("USER SELECT"));

        // A tag button writes the field and the grid's cell.
        panels->TagButton(QStringLiteral("EditTag"), QStringLiteral("TextArea"))->trigger();
        KXPField *name = ctx.GeneratorApp->Database()->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("name"));
        QCOMPARE(name->FldEditTag(), QStringLiteral("TEXTAREA"));
        TGridRow *row = fields->Model()->FindFieldRow(QStringLiteral("name"));
        QCOMPARE(fields->Model()->Cell(row, fields->Model()->Col(colEditTag)), QStringLiteral("TEXTAREA"));

        // A binary field: only "File".
        QVERIFY(fields->FocusField(QStringLiteral("photo")));
        // For the BLOB column each button's enabled state must equal whether its text is File, so
        // this fails both on a wrong button that is enabled and on File being disabled.
        for (QAction *a : panels->tbEditTag->actions())
            QVERIFY2(a->isEnabled() == (a->text() == QLatin1String("File")), qPrintable(a->text()));

        // The grid's host calls reach the bars.
        form.Designer()->SelectTagButton(QStringLiteral("IMAGE"), true);
        QCOMPARE(panels->GetDownTagCaption(QStringLiteral("ViewAs")), QStringLiteral("Image"));
        form.Designer()->RefreshTagPanels();
        QCOMPARE(panels->GetDownTagCaption(QStringLiteral("ViewAs")), QStringLiteral("Formatted Text"));

        // The View menu and the docks' close buttons.
        form.PageControl1->setCurrentWidget(form.TabFields);
        form.pcMain->setCurrentWidget(form.tsGrids);
        QAction *editTag = form.Action(QStringLiteral("dxBarBtnEditTag"));
        QAction *viewTag = form.Action(QStringLiteral("dxBarBtnViewTag"));
        QVERIFY(editTag->isEnabled());
        QVERIFY(editTag->isChecked());
        // The action can be checked, so each trigger turns it over: the first hides the dock, the
        // second shows it. Closing the dock itself must also let the button up, or the next
        // trigger would go the wrong way.
        editTag->trigger();
        QVERIFY(!form.dpEditTag->isVisible());
        editTag->trigger();
        QVERIFY(form.dpEditTag->isVisible());
        form.dpEditTag->close();
        QVERIFY(!editTag->isChecked());
        QVERIFY(!form.dpUserValues->isVisible());
        // The View Tag panel shows from the start, its button down.
        QVERIFY(viewTag->isChecked());
        QVERIFY(form.dpViewTag->isVisible());
        viewTag->trigger();
        QVERIFY(!viewTag->isChecked());
        QVERIFY(!form.dpViewTag->isVisible());
        viewTag->trigger();
        QVERIFY(viewTag->isChecked());
        QVERIFY(form.dpViewTag->isVisible());
        form.dpViewTag->close();
        QVERIFY(!viewTag->isChecked());
        // Both docks were left closed above. One trigger each opens them again for the picture and
        // for the checks on the closed project.
        editTag->trigger();
        viewTag->trigger();
        const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS");
        if (!shots.isEmpty()) {
            QVERIFY(fields->FocusField(QStringLiteral("name")));
            QVERIFY(form.grab().save(shots + QStringLiteral("/tag-docks.png")));
        }

        // Closing the project leaves nothing of its field in the panels.
        QVERIFY(fields->FocusField(QStringLiteral("name")));
        QVERIFY(!panels->vgEditTag->isHidden());
        ctx.GeneratorApp->SetModified(false);
        form.Project()->Close1Click();
        QVERIFY(!ctx.GeneratorApp->ProjectOpen());
        QVERIFY(panels->vgEditTag->isHidden());
        // No field: not even the words of a field without an edit tag.
        QVERIFY(!LabelShown(panels));
        // An empty caption means that no button of the bar is down.
        QCOMPARE(panels->GetDownTagCaption(QStringLiteral("EditTag")), QString());
        QCOMPARE(panels->GetDownTagCaption(QStringLiteral("ViewAs")), QString());
    }

    // "Custom value" of a HIDDEN field and the cells of the User Values list are
    // written as their editors close. A save made while one is still being typed into
    // (the shortcut and the tool button leave the focus where it is) writes what was
    // typed first, so the saved project has it.
    void savingWritesWhatIsBeingTyped()
    {
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("hidden.db"));
        TAppContext ctx;
        TMainForm form(&ctx);
        QString fixtureError;
        QVERIFY2(ShowConnectedToSqlite(ctx, form, Env.Dir.path(), QStringLiteral("hidden"), file,
                                       {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(50), title VARCHAR(10))")},
                                       fixtureError),
                 qPrintable(fixtureError));
        QAbstractItemModel *tree = form.TreeView1->model();
        QVERIFY(SelectNode(form, tree->index(0, 0, tree->index(0, 0, tree->index(0, 0))), QStringLiteral("items")));
        TFieldsGridController *fields = form.Designer()->Fields();
        if (fields->Model()->TopRowCount() == 0)
            fields->LoadFieldGrid(QStringLiteral("items"), true);
        QVERIFY(fields->FocusField(QStringLiteral("name")));
        TTagPanels *panels = form.TagPanels();
        // The button writes HIDDEN to the field and makes the panel show the row for the custom
        // value, which is edited next.
        panels->TagButton(QStringLiteral("EditTag"), QStringLiteral("Hidden"))->trigger();
        KXPField *name = ctx.GeneratorApp->Database()->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("name"));
        QCOMPARE(name->FldEditTag(), QStringLiteral("HIDDEN"));
        form.pcMain->setCurrentWidget(form.tsGrids);
        form.PageControl1->setCurrentWidget(form.TabFields);
        QTRY_VERIFY(panels->vgEditTag->isVisible());
        TPropRow *custom = panels->vgEditTag->Row(QStringLiteral("vgrHiddenValue"));
        QVERIFY(custom && custom->Visible());

        panels->vgEditTag->setFocus();
        panels->vgEditTag->EditRow(custom);
        QWidget *editor = panels->vgEditTag->OpenEditor();
        QVERIFY(editor);
        // The text has an apostrophe, quotation marks, a comma and markup, so a step that quotes,
        // splits or escapes it on the way to the field would change it and fail the comparison
        // below.
        QTest::keyClicks(editor, QStringLiteral("O'Brien, \"the\" <b>"));
        // Confirms that the editor is still open, as the save that follows has to write the value
        // without the focus ever leaving it.
        QVERIFY(panels->vgEditTag->IsEditing());
        const QString project = Env.Dir.filePath(QStringLiteral("hidden.kxz"));
        QVERIFY(form.Project()->SaveProjectTo(project));
        QCOMPARE(name->FldHiddenValue(), QStringLiteral("O'Brien, \"the\" <b>"));
        // Writing the typed value marks the project as changed, so it has to happen before the
        // save clears the mark. Written afterwards, the value would leave the project modified,
        // and the file without it.
        QVERIFY(!ctx.GeneratorApp->Modified());

        // A value typed into a new row of the User Values list.
        KXPField *title = ctx.GeneratorApp->Database()->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("title"));
        // The source is set before the field gets the focus. With it, a Select tag brings up the
        // User Values dock and not the Lookup Table one.
        title->setFldTagSource(QStringLiteral("Values"));
        QVERIFY(fields->FocusField(QStringLiteral("title")));
        panels->TagButton(QStringLiteral("EditTag"), QStringLiteral("Select"))->trigger();
        QTRY_VERIFY(panels->tlUserValues->isVisible());
        QAction *add = nullptr;
        for (QAction *a : panels->tbValue->actions())
            if (a->text() == QLatin1String("Add"))
                add = a;
        QVERIFY(add);
        add->trigger();
        QTreeWidgetItem *item = panels->tlUserValues->currentItem();
        QVERIFY(item);
        panels->tlUserValues->editItem(item, 0);
        QLineEdit *cell = nullptr;
        // The list makes its cell editor itself and doesn't hand it out. The test looks for the
        // line edit that is visible in the viewport.
        for (QLineEdit *e : panels->tlUserValues->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                cell = e;
        QVERIFY(cell);
        QTest::keyClicks(cell, QStringLiteral("Mr"));
        QVERIFY(form.Project()->SaveProjectTo(project));
        // A row is stored as two quoted texts with a comma between them. Mr was typed into column
        // 0 and the other column was left empty, which gives "Mr","".
        QCOMPARE(title->FldTagValue(), QStringLiteral("\"Mr\",\"\""));
        QVERIFY(!ctx.GeneratorApp->Modified());
        ctx.GeneratorApp->SetModified(false);
    }

    // A field made a child through "Child lookup fields..." takes its options from the
    // lookup table the dialog gave it: its Edit Tag panel says "Use lookup table" and
    // shows the Lookup Table panel, not User Values, and it can be a parent in its turn.
    // A child stored before the dialog wrote its source (none, a table named) shows so too.
    void childLookupShowsItsLookup()
    {
        Env.ResetSettings();
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(OpenItems(ctx, form, Env.Dir.path(), Env.Dir.filePath(QStringLiteral("child.db")),
                          QStringLiteral("id INTEGER PRIMARY KEY, region INTEGER, city VARCHAR(40), street VARCHAR(40)")));
        KXPTable *items = ctx.GeneratorApp->Database()->Table(QStringLiteral("items"));
        KXPField *region = items->Fields()->Item(QStringLiteral("region"));
        // Makes region a complete lookup of its own, with table, link field and display field. It
        // is the parent that the child made below will depend on.
        region->setFldEditTag(QStringLiteral("SELECT"));
        region->setFldTagSource(QStringLiteral("Table"));
        region->setFldTagLnkTable(QStringLiteral("items"));
        region->setFldTagLnkField(QStringLiteral("id"));
        region->setFldTagLnkDisplay(QStringLiteral("city"));
        // Stored as children were before: no source, a lookup table named.
        KXPField *street = items->Fields()->Item(QStringLiteral("street"));
        // The four setters leave out setFldTagSource on purpose: region above sets it to Table,
        // street goes without, and the panel has to go by the named table.
        street->setFldEditTag(QStringLiteral("SELECT"));
        street->setFldTagLnkTable(QStringLiteral("items"));
        street->setFldTagLnkField(QStringLiteral("id"));
        street->setFldTagLnkDisplay(QStringLiteral("street"));
        TFieldsGridController *fields = form.Designer()->Fields();
        fields->LoadFieldGrid(QStringLiteral("items"), true);
        ClickField(form, QStringLiteral("region"));
        QTRY_VERIFY(form.dpLookupTable->isVisible());
        TLookupTablePanel *lookup = form.LookupTablePanel();
        QVERIFY(lookup->dxBarBtnLookupAdvanced->isEnabled());
        bool shown = false;
        // Takes the place of running the dialog. It fills row 0 as a user would and returns true
        // for OK, so nothing modal opens. The cast relies on this button handing over a
        // TfrmChildField and nothing else.
        lookup->RunDialog = [&shown](QDialog &D) {
            auto &child = static_cast<TfrmChildField &>(D);
            shown = true;
            child.SetValue(0, QStringLiteral("Field"), QStringLiteral("city"));
            child.SetValue(0, QStringLiteral("EditTag"), QStringLiteral("SELECT"));
            child.SetValue(0, QStringLiteral("LookupTable"), QStringLiteral("items"));
            child.SetValue(0, QStringLiteral("LinkField"), QStringLiteral("city"));
            child.SetValue(0, QStringLiteral("DisplayField1"), QStringLiteral("city"));
            // The child's options are filtered by region. After OK this shows on the city field,
            // whose first parent field must be region.
            child.SetValue(0, QStringLiteral("FilterField"), QStringLiteral("region"));
            return true;
        };
        // The toolbar's own widget for the action is clicked, which shows that the user can reach
        // the command and not merely that the action works.
        QWidget *button = lookup->dxBarDockCtrlLookupTable->widgetForAction(lookup->dxBarBtnLookupAdvanced);
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(shown);
        KXPField *city = items->Fields()->Item(QStringLiteral("city"));
        QCOMPARE(city->FldTagLnkParentField1(), QStringLiteral("region"));

        TTagPanels *panels = form.TagPanels();
        // The same checks for a child made by the dialog and for one stored without a source. The
        // field's name is passed as the message, so a failure tells which of the two it was.
        for (const char *name : {"city", "street"}) {
            ClickField(form, QString::fromLatin1(name));
            QTRY_VERIFY2(form.dpLookupTable->isVisible(), name);
            QVERIFY2(!form.dpUserValues->isVisible(), name);
            QCOMPARE(panels->vgEditTag->Row(QStringLiteral("vgrLinkTable"))->Text(), QStringLiteral("True"));
            QCOMPARE(lookup->vgLookupTable->Row(QStringLiteral("vgrLinkTableName"))->Text(), QStringLiteral("items"));
        }
        // Both can be a parent: the parent fields' list has them.
        TFieldList parents;
        // GetFld2 fills the list it is given with the table's possible parent fields. Both
        // children must be among them; other fields in the list don't matter here.
        form.Current()->GetFld2(QStringLiteral("items"), parents);
        const QStringList names = FieldListNames(parents);
        QVERIFY2(names.contains(QStringLiteral("city")) && names.contains(QStringLiteral("street")),
                 qPrintable(names.join(QLatin1Char(','))));
        ctx.GeneratorApp->SetModified(false);
    }

    // Tools > Advanced Settings refills the Validate list of the Edit Tag panel at once.
    void advancedSettingsRefillTheValidateList()
    {
        Env.ResetSettings();
        const QString def = Env.Dir.filePath(QStringLiteral("advanced-validate.xml"));
        {
            // The inner block closes the file, so its text is on disk before the settings dialog
            // reads it. The General section names the setting under the id that the test later
            // looks up as a grid row.
            QFile f(def);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<qv-setting>
  <section name="General">
    <setting name="Custom validation functions" id="CustomValidationFunctions" />
  </section>
  <section name="Project">
    <setting name="Area name" id="AreaName" />
  </section>
</qv-setting>
)");
        }
        // Stored before the context and the window are made, so they find this definition file
        // from the start.
        TSettingsStore::Instance().WriteString(Sections::Settings, SettingNames::ConfigFile, def);
        const QString file = Env.Dir.filePath(QStringLiteral("validate.db"));
        TAppContext ctx;
        TMainForm form(&ctx);
        QString fixtureError;
        QVERIFY2(ShowConnectedToSqlite(ctx, form, Env.Dir.path(), QStringLiteral("validate"), file,
                                       {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(50))")},
                                       fixtureError),
                 qPrintable(fixtureError));
        TFieldsGridController *fields = form.Designer()->Fields();
        fields->LoadFieldGrid(QStringLiteral("items"), true);
        QVERIFY(fields->FocusField(QStringLiteral("name")));
        TTagPanels *panels = form.TagPanels();
        TPropRow *validate = panels->vgEditTag->Row(QStringLiteral("vgrValidate"));
        QVERIFY(validate);
        // The name must be missing beforehand; otherwise finding it at the end would not show that
        // the list was refilled.
        QVERIFY(!validate->Items.contains(QStringLiteral("IsPartNumber")));

        bool shown = false, posted = false;
        // The hook gets the dialog before the user would. The timer belongs to the dialog, so it
        // fires in the dialog's event loop and is dropped if the dialog is gone.
        form.ToolsSettings()->OnDialogShown = [&shown, &posted](TfrmSetting &Dialog) {
            shown = true;
            QTimer::singleShot(0, &Dialog, [&Dialog, &posted] {
                TPropRow *row = Dialog.Grid()->Row(QStringLiteral("CustomValidationFunctions"));
                // Tells a dialog that came up without the row from one that took the value. It is
                // accepted in either case, so a missing row fails the test instead of leaving it
                // waiting.
                posted = row != nullptr;
                if (row)
                    Dialog.Grid()->Model()->PostValue(row, QStringLiteral("IsPartNumber,IsSerial"));
                Dialog.accept();
            });
        };
        QAction *advanced = form.Action(QStringLiteral("dxBarBtnCustomSettings"));
        QVERIFY(advanced);
        QVERIFY(advanced->isEnabled());
        // Cleared so that the messages printed by a failed check below come from this command.
        Env.Dialogs.Clear();
        advanced->trigger();
        QVERIFY2(shown, qPrintable(Env.Dialogs.Texts().join(QLatin1Char('|'))));
        QVERIFY(posted);
        // The setting is kept as one text with a comma in it, while the list must show it as two
        // entries, IsPartNumber and IsSerial.
        QVERIFY2(TSettingsStore::Instance().ReadString(Sections::General, SettingNames::CustomValidationFunctions)
                     == QLatin1String("IsPartNumber,IsSerial"),
                 qPrintable(Env.Dialogs.Texts().join(QLatin1Char('|'))));
        // The row pointer was taken before the dialog ran, and the field has not been focused
        // again since. The list has to be refilled in place.
        QVERIFY(validate->Items.contains(QStringLiteral("IsPartNumber")));
        QVERIFY(validate->Items.contains(QStringLiteral("IsSerial")));
        ctx.GeneratorApp->SetModified(false);
    }
};

VBX_TEST_MAIN(TestTagPanelsMainUi)
#include "tst_tagpanels_ui.moc"
