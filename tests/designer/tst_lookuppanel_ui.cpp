/*
 * Tests the lookup settings of a field from the panel's side: it changes rows, clicks in the grid
 * and runs the panel's dialogs, then reads the result back from the field. A fresh project, host
 * and panel are built before each test run. A test usually prepares fields directly, calls Focus
 * so that the panel loads them, acts through Post, a mouse click or a button handler, and
 * compares. Dialogs are not run modally; the panel's RunDialog hook is replaced by a lambda that
 * edits the form and returns whether it was confirmed. Calls to the host and message texts are
 * collected and compared. One test leaves the panel aside and follows a lookup through saving,
 * reopening and script writing.
 */
#include "testmain.h"
#include "testmodal.h"
#include <QComboBox>
#include <QToolButton>
#include "testsupport_designer.h"
#include "designer/ChildFieldForm.h"
#include "designer/LookupRules.h"
#include "designer/LookupTablePanel.h"
#include "widgets/PropertyGrid.h"
#include "widgets/SmallDialogs.h"
#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>

// Stands in for the program around the panel. Calls that matter to the tests are noted as text,
// and the questions asked of it get fixed answers, so the panel can run alone.
class TLookupHost : public TLookupTableHost {
public:
    // Calls in the order they came, with their argument in the text. Tests compare the whole list,
    // so an extra or repeated call fails them as well as a missing one.
    QStringList Calls;
    void ApplyLookupAllowSort(const QString &V) override { Calls << QStringLiteral("Sort ") + V; }
    void ApplyLookupAllowSearch(const QString &V) override { Calls << QStringLiteral("Search ") + V; }
    void RefreshEditTagColumn() override { Calls << QStringLiteral("RefreshEditTagColumn"); }
    // The id goes into the entry, so ShowPropertyEditor(17) is noted as "Captions 17".
    void ShowPropertyEditor(int Id) override { Calls << QStringLiteral("Captions %1").arg(Id); }
    // Every project object is offered; the filter editor is cancelled; reminders are not shown.
    bool IsLoaded(const QString &) override { return true; }
    // The second argument is left untouched, so a cancelled edit hands back the filter it was
    // given.
    bool EditLookupFilter(const QString &, QString &) override { return false; }
    void ShowExpressionReminder(const QString &, int) override {}
};

// The Lookup Table panel and its dialogs on a project of their own: "orders" (the
// current table) draws options from "customers".
class TestLookupPanelUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Declared before Site on purpose: members are destroyed in reverse order, so the panel living
    // in Site goes before the project it refers to.
    std::unique_ptr<TDesignerProject> P;
    TLookupHost Host;
    std::unique_ptr<QWidget> Site;
    // Not deleted here; it is created with Site as its parent. The pointer is stale after Site is
    // reset and until a new panel is made.
    TLookupTablePanel *Panel = nullptr;

    // Asks the current project each time instead of keeping a pointer, so it stays right when a
    // test replaces P with another project.
    KXPTable *Tbl(const char *Name = "orders") const { return P->Table(QString::fromLatin1(Name)); }
    KXPField *Fld(const char *Name, const char *Table = "orders") const
    {
        return Tbl(Table)->Fields()->Item(QString::fromLatin1(Name));
    }
    TPropRow *R(const char *Name) const { return Panel->vgLookupTable->Row(QString::fromLatin1(Name)); }
    // Makes a field of "orders" the current one and fills the rows from it. The load comes last
    // because it shows whatever is selected at that moment. Tests call it after preparing the
    // field, and call it again when they want to see the rows as loaded from the stored settings.
    void Focus(const char *Name)
    {
        P->Db()->Tables()->Select(QStringLiteral("orders"));
        Tbl()->Fields()->Select(QString::fromLatin1(Name));
        Panel->LoadLookupTablePanel();
    }
    // Enters a value through the grid's model without opening an editor. The tests then find the
    // new setting on the field itself, so this covers the panel's storing step too.
    void Post(const char *Row, const QString &Value) { Panel->vgLookupTable->Model()->PostValue(R(Row), Value); }

private slots:
    // Qt Test calls this before every test function and again for every data row, so no row sees
    // settings left by another.
    void init()
    {
        // "customers" is the usual lookup table. The types that matter are 3 (integer), 131
        // (numeric) and 202 (string). "fixed" and "stamp" get a 0 as fifth argument and are the
        // ordinary fields the tests count on as not writable. The order of the fields matters as
        // well: expected lists and item positions below follow it.
        TSchema s;
        s.Tables = {SchemaTable(QStringLiteral("orders"),
                                {SchemaField(QStringLiteral("id"), 3, 0, true, 0x10, true),
                                 SchemaField(QStringLiteral("customer"), 3),
                                 SchemaField(QStringLiteral("code"), 202, 10),
                                 SchemaField(QStringLiteral("city"), 202, 40),
                                 SchemaField(QStringLiteral("street"), 202, 40),
                                 SchemaField(QStringLiteral("stamp"), 135, 0, false, 0)}),
                    SchemaTable(QStringLiteral("customers"),
                                {SchemaField(QStringLiteral("cid"), 3, 0, true, 0x10, true),
                                 SchemaField(QStringLiteral("amount"), 131),
                                 SchemaField(QStringLiteral("name"), 202, 40),
                                 SchemaField(QStringLiteral("town"), 202, 40),
                                 SchemaField(QStringLiteral("fixed"), 202, 40, false, 0)}),
                    // Column names that differ in letter case alone, as PostgreSQL allows.
                    SchemaTable(QStringLiteral("people"),
                                {SchemaField(QStringLiteral("pid"), 3, 0, true, 0x10, true),
                                 SchemaField(QStringLiteral("Name"), 202, 40),
                                 SchemaField(QStringLiteral("name"), 202, 40)})};
        P = std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("config")), s);
        P->RegisterObjects();
        // Several tests wait for a certain warning text, so they start with these flags reset.
        P->Ctx->ShowAgainFlags.Reset();
        // Assigning a new value empties Calls while the object keeps its address, which the panel
        // is given by reference below.
        Host = TLookupHost();
        // Env outlives the single test, so messages of an earlier one would otherwise be found by
        // checks that search all texts or look at the first.
        Env.Dialogs.Clear();
        Site = std::make_unique<QWidget>();
        Site->resize(360, 600);
        // The panel gets references to the project's context, its current selection and the host.
        // All three must outlive Site, the panel's parent.
        Panel = new TLookupTablePanel(*P->Ctx, *P->Cur, Host, Site.get(), Site.get());
    }
    void cleanup()
    {
        // The order counts: the panel goes with Site first, while the project it refers to still
        // exists.
        Site.reset();
        P.reset();
    }

    void loadsRowsAndStoresChanges()
    {
        // Only the table and the third filter field are set. Link and display fields stay empty,
        // which is what keeps the Advanced button disabled further down.
        KXPField *f = Fld("customer");
        f->setFldTagLnkTable(QStringLiteral("customers"));
        f->setFldTagLnkFilterField3(QStringLiteral("town"));
        Focus("customer");
        QCOMPARE(R("vgrLinkTableName")->Text(), QStringLiteral("customers"));
        // A parent/filter group opens by itself when it holds a value: group 3 has "town" and is
        // expanded, group 2 is empty and stays closed.
        QVERIFY(Panel->vgLookupTable->isExpanded(Panel->vgLookupTable->Model()->IndexOf(R("vgrParentFilterFld3"))));
        QVERIFY(!Panel->vgLookupTable->isExpanded(Panel->vgLookupTable->Model()->IndexOf(R("vgrParentFilterFld2"))));
        QVERIFY(!Panel->dxBarBtnLookupAdvanced->isEnabled());
        // Called by hand to have the row's list filled without moving through the grid. The list
        // starts with an empty entry, so that the setting can be cleared, followed by the fields
        // of "customers" in table order.
        Panel->vgLookupTableItemChanged(R("vgrLinkFld"));
        QCOMPARE(R("vgrLinkFld")->Items, QStringList({QString(), "cid", "amount", "name", "town", "fixed"}));
        Post("vgrLinkFld", QStringLiteral("cid"));
        Post("vgrLinkDispFld1", QStringLiteral("name"));
        // Link and display field are both filled now, which enables the button that was disabled
        // above.
        QVERIFY(Panel->dxBarBtnLookupAdvanced->isEnabled());
        // A display field's list keeps its editor button: the translations of that field.
        Site->show();
        Panel->vgLookupTable->EditRow(R("vgrLinkDispFld2"));
        auto *list = qobject_cast<QComboBox *>(Panel->vgLookupTable->OpenEditor());
        QVERIFY(list);
        auto *button = list->findChild<QToolButton *>(QStringLiteral("PropButton0"));
        QVERIFY(button);
        // A picture is written only when the environment variable names a folder; an ordinary run
        // skips this.
        if (const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS"); !shots.isEmpty())
            QVERIFY(Site->grab().save(shots + QStringLiteral("/lookup-display-field.png")));
        button->click();
        // The button belongs to the second display field, and 17 is the id the panel passes for
        // it.
        QCOMPARE(Host.Calls, QStringList{QStringLiteral("Captions 17")});
        Panel->vgLookupTable->CloseEditor();
        Host.Calls.clear();
        // A new table keeps the link and display fields.
        Post("vgrLinkTableName", QStringLiteral("orders"));
        // "orders" has no field "cid", yet the value stays, and the button stays enabled: it
        // depends on the settings being filled, not on the field being found in the new table.
        QCOMPARE(f->FldTagLnkField(), QStringLiteral("cid"));
        QVERIFY(Panel->dxBarBtnLookupAdvanced->isEnabled());
        Post("vgrAutoFill", QStringLiteral("true"));
        QVERIFY(f->FldTagLnkAutoFill());
        Post("vgrLinkOrderType", QStringLiteral("DESC"));
        QCOMPARE(f->FldTagLnkOrderType(), QStringLiteral("DESC"));
        // Parent tables are offered only to a detail table with detail add or edit.
        QVERIFY(R("vgrParentTbl1")->Hidden());
        // Both conditions are needed here: a relationship with "orders" as the detail side and
        // detail edit switched on for it. The rows are then loaded again by Focus.
        QVERIFY(P->App()->Project()->AddRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
        Tbl()->setTblDetailEdit(true);
        Focus("customer");
        QVERIFY(!R("vgrParentTbl1")->Hidden());
        Panel->vgLookupTableItemChanged(R("vgrParentTbl2"));
        // The list offers the current table and its master. "people" has no relationship with
        // "orders" and is left out.
        QCOMPARE(R("vgrParentTbl2")->Items, QStringList({QString(), "orders", "customers"}));
        // The result is not checked; the picture lands in the test's own folder.
        Site->grab().save(Env.Dir.filePath(QStringLiteral("lookup.png")));
    }

    // A row holding one of two lookup fields whose names differ in letter case alone keeps
    // it when its list is opened by a click and left again, by Tab or by a click elsewhere.
    void caseTwinKeptWhenListIsLeft_data()
    {
        // Five rows, two spellings and two ways of leaving give 20 runs.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("byTab");
        // Each grid row with the name of the setting behind it. The pairs are spelled out because
        // one cannot be derived from the other: display field 1 is stored in FldTagLnkDisplay,
        // display field 3 in FldTagLnkDisp3.
        const std::pair<const char *, const char *> rows[] = {{"vgrLinkFld", "FldTagLnkField"},
                                                              {"vgrLinkDispFld1", "FldTagLnkDisplay"},
                                                              {"vgrLinkDispFld3", "FldTagLnkDisp3"},
                                                              {"vgrLinkOrderFld", "FldTagLnkOrderBy"},
                                                              {"vgrFilterFld1", "FldTagLnkFilterField1"}};
        for (const auto &[row, setting] : rows)
            for (const char *stored : {"name", "Name"})
                for (const bool tab : {true, false})
                    QTest::addRow("%s %s %s", row, stored, tab ? "tab" : "click") << row << setting << stored << tab;
    }
    // Uses a real click and a real key, since opening and leaving the list is the step that could
    // replace the value. In "people" the field "Name" stands before "name", so with "name" stored,
    // a search ignoring letter case would stop at "Name" and write back the wrong field.
    void caseTwinKeptWhenListIsLeft()
    {
        QFETCH(QString, row);
        QFETCH(QString, setting);
        QFETCH(QString, stored);
        QFETCH(bool, byTab);
        KXPField *f = Fld("customer");
        f->setFldTagLnkTable(QStringLiteral("people"));
        // The setting is addressed by its name, and the returned bool is checked so that a
        // misspelt name fails here and not in a later comparison.
        QVERIFY(f->SetPropertyValue(setting, stored));
        Focus("customer");
        TPropertyGrid *g = Panel->vgLookupTable;
        Site->show();
        // Clicks need the grid laid out on screen; before that the cell rectangles used below
        // cannot be relied on.
        QVERIFY(QTest::qWaitForWindowExposed(Site.get()));
        TPropRow *r = g->Row(row);
        // Centre of the value column (column 1) of a row, in viewport coordinates as mouseClick
        // expects them.
        auto cell = [g](TPropRow *Row) { return g->visualRect(g->Model()->IndexOf(Row, 1)).center(); };
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell(r));
        auto *list = qobject_cast<QComboBox *>(g->OpenEditor());
        QVERIFY(list);
        // The list must already show the exact spelling when it opens, before anything has been
        // chosen.
        QCOMPARE(list->currentText(), stored);
        // The key goes to the widget that has the focus, which may be a part inside the list and
        // not the list itself.
        if (byTab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        else
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell(R("vgrLinkTableName")));
        // Only the pointers are compared, as the old list may be gone by now. It does not matter
        // whether another row's editor has opened or none.
        QVERIFY(g->OpenEditor() != list);
        QCOMPARE(r->Text(), stored);
        QCOMPARE(f->GetPropertyValue(setting).toString(), stored);
    }

    void linkTypeCheck_data()
    {
        // The current field's type is set per run, while the link field keeps its type from the
        // schema. So "integer and numeric" compares 3 with 131 and gives no warning, and "integer
        // and string" compares 3 with 202 and warns.
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("warns");
        QTest::newRow("integer and numeric") << 3 << "amount" << false;
        QTest::newRow("integer and string") << 3 << "name" << true;
        QTest::newRow("string and string") << 202 << "town" << false;
    }
    void linkTypeCheck()
    {
        QFETCH(int, current);
        QFETCH(QString, link);
        QFETCH(bool, warns);
        Fld("customer")->setFldType(current);
        Fld("customer")->setFldTagLnkTable(QStringLiteral("customers"));
        Focus("customer");
        Post("vgrLinkFld", link);
        // The link field is stored in every case: the warning informs the user and does not refuse
        // the choice.
        QCOMPARE(Fld("customer")->FldTagLnkField(), link);
        // All texts are joined first, so the same line also works when no message came up.
        QCOMPARE(Env.Dialogs.Texts().join(QString()).contains(QStringLiteral("Data types not matching")), warns);
        // A CHECKBOX field is not warned.
        Fld("customer")->setFldEditTag(QStringLiteral("CHECKBOX"));
        // The row is emptied so that posting the same link again is a change, and the messages are
        // cleared so that only that last post counts. The panel is not loaded again after the edit
        // tag was set, so it has to look at the field's tag at the time of posting.
        Post("vgrLinkFld", QString());
        Env.Dialogs.Clear();
        Post("vgrLinkFld", link);
        QVERIFY(Env.Dialogs.Texts().isEmpty());
    }


    // A link field chosen in the grid's list whose type does not match the current
    // field's: the warning comes up as the program's real box, closed by a click, and
    // the panel goes on with the choice stored.
    void linkTypeWarningWithARealBox()
    {
        Fld("customer")->setFldType(3);
        Fld("customer")->setFldTagLnkTable(QStringLiteral("customers"));
        Focus("customer");
        Site->show();
        Site->activateWindow();
        // Keyboard focus and the list's popup need an active window, not just a visible one.
        QVERIFY(QTest::qWaitForWindowActive(Site.get()));
        // While the real boxes are in use, messages and clicked buttons are read from
        // boxes.Dialogs and not from Env.Dialogs.
        TRealModalBoxes boxes;
        // The answer has to be given beforehand: the box is modal, so the choice made below does
        // not return until it is closed.
        boxes.Dialogs.Answer(mrOk);
        TPropertyGrid *grid = Panel->vgLookupTable;
        grid->setFocus();
        grid->EditRow(R("vgrLinkFld"));
        auto *combo = qobject_cast<QComboBox *>(grid->OpenEditor());
        QVERIFY(combo);
        // Runs after the panel's own handler, which shows the box, still within the
        // list's signal: the list is there.
        QPointer<QComboBox> watch(combo);
        // Starts as false, so the check also fails if the signal never arrives.
        bool aliveAfterBox = false;
        // Qt calls the slots of a signal in the order they were connected, which puts this one
        // behind the handler the panel connected when it was created.
        connect(grid, &TPropertyGrid::ValueChanged, Site.get(), [&] { aliveAfterBox = !watch.isNull(); });
        QVERIFY(RealModal::ChooseInPopup(combo, QStringLiteral("name")));
        QVERIFY(aliveAfterBox);
        // Exactly one box: a choice handled twice would warn twice.
        QCOMPARE(boxes.Dialogs.Messages.size(), 1);
        QVERIFY2(boxes.Dialogs.Texts().first().contains(QStringLiteral("Data types not matching")), qPrintable(boxes.Dialogs.Texts().first()));
        QCOMPARE(boxes.Dialogs.Clicked, QStringList{QStringLiteral("mbOK")});
        QCOMPARE(Fld("customer")->FldTagLnkField(), QStringLiteral("name"));
        // Lets queued events run, deferred deletions among them, before checking that the window
        // is still there.
        QTest::qWait(50);
        QVERIFY(Site->isVisible());
        // The grid goes on: another field is shown, and no editor of the first stays.
        Focus("code");
        QVERIFY(!grid->IsEditing());
    }

    void filterDisablesSortSearch_data()
    {
        // A filter of blanks only counts as no filter, although it is stored as typed. Any real
        // condition makes both options read-only.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("condition") << "town = 'Oslo'" << true;
    }
    void filterDisablesSortSearch()
    {
        QFETCH(QString, filter);
        QFETCH(bool, readOnly);
        Fld("customer")->setFldTagLnkAllowSort(true);
        Focus("customer");
        Post("vgrLinkFilter", filter);
        QCOMPARE(Fld("customer")->FldTagLnkFilter(), filter);
        // Checked right after the post and once more after loading again, because the state has to
        // follow both a change in the row and a filter that was stored earlier.
        QCOMPARE(R("vgrAllowSort")->ReadOnly(), readOnly);
        QCOMPARE(R("vgrAllowSearch")->ReadOnly(), readOnly);
        Focus("customer");
        QCOMPARE(R("vgrAllowSort")->ReadOnly(), readOnly);
        // With a filter the row shows no value, but the field keeps its own setting, as the last
        // check proves. Removing the filter can therefore bring the old choice back.
        QCOMPARE(R("vgrAllowSort")->IsNull(), readOnly);
        QVERIFY(Fld("customer")->FldTagLnkAllowSort());
    }

    void allowAddMarksUpdatableFields()
    {
        KXPField *f = Fld("customer");
        f->setFldTagLnkTable(QStringLiteral("customers"));
        // One writable display field, one display field that cannot be written, and one filter
        // field: the three cases that decide which fields go on the add form.
        f->setFldTagLnkDisplay(QStringLiteral("name"));
        f->setFldTagLnkDisp2(QStringLiteral("fixed"));
        f->setFldTagLnkFilterField1(QStringLiteral("town"));
        Focus("customer");
        Post("vgrAllowAdd", QStringLiteral("True"));
        QVERIFY(f->FldTagLnkAllowAdd());
        // Switching the option on also reaches into the lookup table: the table itself allows
        // adding, and "name" and "town" are marked. "fixed" is used by the lookup too but is
        // passed over, as it cannot be written.
        QVERIFY(Tbl("customers")->TblAddOption());
        QVERIFY(Fld("name", "customers")->FldAddOpt());
        QVERIFY(Fld("town", "customers")->FldAddOpt());
        QVERIFY(!Fld("fixed", "customers")->FldAddOpt());
        // The second post switches the option off although its text says true again, so the posted
        // text must not be taken for the resulting state. The marks made in the lookup table are
        // not taken back.
        Post("vgrAllowAdd", QStringLiteral("true"));
        QVERIFY(!f->FldTagLnkAllowAdd());
        QVERIFY(Fld("name", "customers")->FldAddOpt());
    }

    void childLookups()
    {
        // The parent needs its table, link field and display field before child fields can be
        // attached to it.
        KXPField *parent = Fld("customer");
        parent->setFldTagLnkTable(QStringLiteral("customers"));
        parent->setFldTagLnkField(QStringLiteral("cid"));
        parent->setFldTagLnkDisplay(QStringLiteral("name"));
        // "city" is a child through pair 2; "street" has all four pairs taken.
        Fld("city")->setFldTagLnkParentField1(QStringLiteral("other"));
        Fld("city")->setFldTagLnkParentField2(QStringLiteral("customer"));
        Fld("city")->setFldTagLnkFilterField2(QStringLiteral("town"));
        Fld("city")->setFldTagLnkTable(QStringLiteral("customers"));
        for (int n = 1; n <= 4; ++n)
            Fld("street")->SetPropertyValue(QStringLiteral("FldTagLnkParentField%1").arg(n), QStringLiteral("p%1").arg(n));
        Focus("customer");
        QList<QMap<QString, QString>> shown;
        QString title;
        // Replaces the modal run of the dialog. Returning true stands for confirming it, so the
        // panel goes on to store the records. The cast relies on this button opening the child
        // field form and no other. The lambda refers to locals of this test and must not be run
        // after it ends.
        Panel->RunDialog = [&](QDialog &D) -> bool {
            auto &form = static_cast<TfrmChildField &>(D);
            // Copied before the edits below, so the later checks see what the panel offered and
            // not what was typed.
            shown = form.Records();
            title = form.windowTitle();
            form.FocusRecord(0);
            form.RemoveCurrentField();   // the row of "city"
            // Three records for three outcomes: "code" has free pairs and is linked, "gone" does
            // not exist in the table, and "street" has no pair left.
            form.SetValue(1, QStringLiteral("Field"), QStringLiteral("code"));
            form.SetValue(1, QStringLiteral("EditTag"), QStringLiteral("SELECT"));
            form.SetValue(1, QStringLiteral("FilterField"), QStringLiteral("name"));
            form.SetValue(2, QStringLiteral("Field"), QStringLiteral("gone"));
            form.SetValue(3, QStringLiteral("Field"), QStringLiteral("street"));
            return true;
        };
        Panel->dxBarBtnLookupAdvancedClick();
        QCOMPARE(title, QStringLiteral("Child Fields (Parent Field - customer)"));
        QCOMPARE(shown.size(), 6);   // one per linkable field of the table
        // "city" is recognised although its first pair names another parent, and the filter field
        // shown comes from the same pair that names this one. "street" names only p1 to p4 and is
        // not listed as a child.
        QCOMPARE(shown.first().value(QStringLiteral("Field")), QStringLiteral("city"));
        QCOMPARE(shown.first().value(QStringLiteral("FilterField")), QStringLiteral("town"));
        // The cleared child lost only its pair; its lookup table and other pair stay.
        QCOMPARE(Fld("city")->FldTagLnkParentField2(), QString());
        QCOMPARE(Fld("city")->FldTagLnkFilterField2(), QString());
        QCOMPARE(Fld("city")->FldTagLnkParentField1(), QStringLiteral("other"));
        QCOMPARE(Fld("city")->FldTagLnkTable(), QStringLiteral("customers"));
        // The new child is linked through its first free pair.
        QCOMPARE(Fld("code")->FldEditTag(), QStringLiteral("SELECT"));
        // All pairs of "code" are free, so the first one takes the parent's name together with the
        // filter field typed in the dialog.
        QCOMPARE(Fld("code")->FldTagLnkParentField1(), QStringLiteral("customer"));
        QCOMPARE(Fld("code")->FldTagLnkFilterField1(), QStringLiteral("name"));
        QVERIFY(Fld("code")->FldIsChildLookup());
        // Four pairs taken: warned and not linked, yet a child; an unknown field: skipped,
        // the save completes.
        QVERIFY(Fld("street")->FldIsChildLookup());
        QCOMPARE(Fld("street")->FldTagLnkParentField4(), QStringLiteral("p4"));
        const QString texts = Env.Dialogs.Texts().join(QLatin1Char('\n'));
        QVERIFY2(texts.contains(QStringLiteral("no field named gone")), qPrintable(texts));
        QVERIFY2(texts.contains(QStringLiteral("street already use all four")), qPrintable(texts));
        // One refresh for the whole save, however many children were changed.
        QCOMPARE(Host.Calls, QStringList({QStringLiteral("RefreshEditTagColumn")}));
    }

    // A child whose four parent/filter pairs all name other parents gets no link to
    // this one, but its row is stored as every other: edit tag, lookup table, link and
    // display fields, and the child mark.
    void childOfFourOtherParentsKeepsItsRow()
    {
        KXPField *parent = Fld("customer");
        parent->setFldTagLnkTable(QStringLiteral("customers"));
        parent->setFldTagLnkField(QStringLiteral("cid"));
        parent->setFldTagLnkDisplay(QStringLiteral("name"));
        KXPField *c = Fld("street");
        for (int n = 1; n <= 4; ++n) {
            // Parent and filter are both filled, so that the checks at the end would notice either
            // half of a pair being overwritten.
            c->SetPropertyValue(QStringLiteral("FldTagLnkParentField%1").arg(n), QStringLiteral("p%1").arg(n));
            c->SetPropertyValue(QStringLiteral("FldTagLnkFilterField%1").arg(n), QStringLiteral("f%1").arg(n));
        }
        Focus("customer");
        // A disabled action ignores trigger, so the run through the button below depends on this.
        QVERIFY(Panel->dxBarBtnLookupAdvanced->isEnabled());
        Panel->RunDialog = [](QDialog &D) -> bool {
            auto &form = static_cast<TfrmChildField &>(D);
            // No field is a child of "customer" yet, so the first record is free to be filled.
            form.SetValue(0, QStringLiteral("Field"), QStringLiteral("street"));
            form.SetValue(0, QStringLiteral("EditTag"), QStringLiteral("SELECT"));
            form.SetValue(0, QStringLiteral("LookupTable"), QStringLiteral("customers"));
            form.SetValue(0, QStringLiteral("LinkField"), QStringLiteral("cid"));
            form.SetValue(0, QStringLiteral("DisplayField1"), QStringLiteral("name"));
            form.SetValue(0, QStringLiteral("DisplayField2"), QStringLiteral("town"));
            form.SetValue(0, QStringLiteral("FilterField"), QStringLiteral("town"));
            return true;
        };
        Panel->dxBarBtnLookupAdvanced->trigger();
        QCOMPARE(c->FldEditTag(), QStringLiteral("SELECT"));
        QCOMPARE(c->FldTagLnkTable(), QStringLiteral("customers"));
        QCOMPARE(c->FldTagLnkField(), QStringLiteral("cid"));
        QCOMPARE(c->FldTagLnkDisplay(), QStringLiteral("name"));
        QCOMPARE(c->FldTagLnkDisp2(), QStringLiteral("town"));
        QVERIFY(c->FldIsChildLookup());
        // No pair names the parent: the other parents' pairs are as they were.
        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(c->GetPropertyValue(QStringLiteral("FldTagLnkParentField%1").arg(n)).toString(), QStringLiteral("p%1").arg(n));
            QCOMPARE(c->GetPropertyValue(QStringLiteral("FldTagLnkFilterField%1").arg(n)).toString(), QStringLiteral("f%1").arg(n));
        }
        QVERIFY(Env.Dialogs.Texts().join(QLatin1Char('\n')).contains(QStringLiteral("street already use all four")));
        // The refresh is still called once, so the warning does not stop the rest of the save.
        QCOMPARE(Host.Calls, QStringList({QStringLiteral("RefreshEditTagColumn")}));
    }

    void autoFillPairs()
    {
        KXPField *p = Fld("customer");
        // Source, edit tag, lookup table, link field and display field together make this a proper
        // parent field. Without them the panel refuses to open the dialog, as autoFillRefused
        // shows.
        p->setFldTagSource(QStringLiteral("Table"));
        p->setFldEditTag(QStringLiteral("SELECT"));
        p->setFldTagLnkTable(QStringLiteral("customers"));
        p->setFldTagLnkField(QStringLiteral("cid"));
        p->setFldTagLnkDisplay(QStringLiteral("name"));
        // "stamp" is read-only now, "street" names a source the lookup table lacks.
        p->setFldTagLnkAutoFillTarget(QStringLiteral("stamp||CITY||street"));
        // Both settings are lists joined by "||" and read side by side: stamp takes amount, CITY
        // takes town, street takes nothing.
        p->setFldTagLnkAutoFillSource(QStringLiteral("amount||town||nothing"));
        Focus("customer");
        QStringList targets;
        QString cityShown;
        Panel->RunDialog = [&](QDialog &D) -> bool {
            auto &form = static_cast<TfrmAutoFill &>(D);
            // Only fields that may be filled are offered as targets: the key "id", the current
            // field and the read-only "stamp" are missing.
            for (TPropRow *r : form.tlAutoFill->EditorRows())
                targets << r->Name;
            // The stored "CITY" is found for the field "city", so letter case does not matter when
            // there is just one candidate.
            cityShown = form.Source(QStringLiteral("city"));
            form.tlAutoFill->SetValue(form.tlAutoFill->Row(QStringLiteral("code")), QStringLiteral("name"));
            return true;
        };
        Panel->vgrAutoFillEditPropertiesButtonClick();
        QCOMPARE(targets, QStringList({"code", "city", "street"}));
        QCOMPARE(cityShown, QStringLiteral("town"));
        // Both lists are written anew in table order and with the table's spelling. "code" gets
        // the name chosen in the dialog, "city" keeps town, "stamp" drops out because it is no
        // longer offered, and "street" because its source does not exist in the lookup table.
        QCOMPARE(p->FldTagLnkAutoFillTarget(), QStringLiteral("code||city"));
        QCOMPARE(p->FldTagLnkAutoFillSource(), QStringLiteral("name||town"));
    }

    // Fields whose names differ only in letter case ("Town" and "town") each keep their
    // own stored source when the dialog is opened again and confirmed.
    void autoFillTwinsDifferingInCase()
    {
        // The panel must go before P is replaced below, as it refers to the old project.
        Site.reset();
        TSchema s;
        s.Tables = {SchemaTable(QStringLiteral("orders"),
                                {SchemaField(QStringLiteral("id"), 3, 0, true, 0x10, true),
                                 SchemaField(QStringLiteral("customer"), 3),
                                 SchemaField(QStringLiteral("Town"), 202, 40),
                                 SchemaField(QStringLiteral("town"), 202, 40)}),
                    SchemaTable(QStringLiteral("customers"),
                                {SchemaField(QStringLiteral("cid"), 3, 0, true, 0x10, true),
                                 SchemaField(QStringLiteral("name"), 202, 40),
                                 SchemaField(QStringLiteral("Region"), 202, 40),
                                 SchemaField(QStringLiteral("region"), 202, 40)})};
        // A folder of its own, so the second project does not meet the configuration written by
        // init.
        P = std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("config2")), s);
        P->RegisterObjects();
        Site = std::make_unique<QWidget>();
        Panel = new TLookupTablePanel(*P->Ctx, *P->Cur, Host, Site.get(), Site.get());
        KXPField *p = Fld("customer");
        p->setFldTagSource(QStringLiteral("Table"));
        p->setFldEditTag(QStringLiteral("SELECT"));
        p->setFldTagLnkTable(QStringLiteral("customers"));
        p->setFldTagLnkField(QStringLiteral("cid"));
        p->setFldTagLnkDisplay(QStringLiteral("name"));
        p->setFldTagLnkAutoFillTarget(QStringLiteral("Town||town"));
        p->setFldTagLnkAutoFillSource(QStringLiteral("Region||region"));
        Focus("customer");
        QStringList shown;
        Panel->RunDialog = [&](QDialog &D) -> bool {
            auto &form = static_cast<TfrmAutoFill &>(D);
            // Nothing is edited: opening and confirming alone must give back the same pairs. A
            // search ignoring case would show "Region" for both. Together with autoFillPairs,
            // where "CITY" finds "city", this asks for an exact match to win over a match by
            // letters alone.
            shown << form.Source(QStringLiteral("Town")) << form.Source(QStringLiteral("town"));
            return true;
        };
        Panel->vgrAutoFillEditPropertiesButtonClick();
        QCOMPARE(shown, QStringList({"Region", "region"}));
        QCOMPARE(p->FldTagLnkAutoFillTarget(), QStringLiteral("Town||town"));
        QCOMPARE(p->FldTagLnkAutoFillSource(), QStringLiteral("Region||region"));
    }

    // "Auto fill" and "Allow add" are check boxes with their dialog's button beside:
    // a click on the box switches the setting, a click on the button opens the dialog.
    void autoFillAndAllowAddAreCheckBoxes()
    {
        KXPField *f = Fld("customer");
        f->setFldTagSource(QStringLiteral("Table"));
        f->setFldEditTag(QStringLiteral("SELECT"));
        f->setFldTagLnkTable(QStringLiteral("customers"));
        f->setFldTagLnkField(QStringLiteral("cid"));
        f->setFldTagLnkDisplay(QStringLiteral("name"));
        Site->show();
        QVERIFY(QTest::qWaitForWindowExposed(Site.get()));
        Focus("customer");
        TPropertyGrid *g = Panel->vgLookupTable;
        // Both rows need the two parts at once: the check box as editor and the button beside it.
        for (const char *name : {"vgrAutoFill", "vgrAllowAdd"}) {
            QCOMPARE(R(name)->Editor, TPropEditor::Check);
            QVERIFY(R(name)->ListButton);
        }
        QVERIFY(!f->FldTagLnkAutoFill());
        QCOMPARE(R("vgrAutoFill")->Text(), QStringLiteral("False"));
        const QModelIndex cell = g->Model()->IndexOf(R("vgrAutoFill"), 1);
        // The click positions are worked out from the cell's rectangle, which is of use only when
        // the cell lies inside the visible part of the grid.
        g->scrollTo(cell);
        const QRect rect = g->visualRect(cell);
        // Eight pixels from the left edge meets the box, four from the right edge further down
        // meets the button. A change in how the cell is drawn may need new offsets here.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
        QVERIFY(f->FldTagLnkAutoFill());
        int dialogs = 0;
        Panel->RunDialog = [&](QDialog &) {
            ++dialogs;
            // Returning false acts as cancelling, so the dialog itself cannot change anything.
            return false;
        };
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 4, rect.center().y()));
        QCOMPARE(dialogs, 1);
        // Still on: the click on the button must not switch the box as well.
        QVERIFY(f->FldTagLnkAutoFill());
        // The first filter field carries its hint.
        QCOMPARE(g->Model()->data(g->Model()->IndexOf(R("vgrFilterFld1"), 0), Qt::ToolTipRole).toString(),
                 QStringLiteral("Works with onChange event of other table bound selection list to filter options"));
        QCOMPARE(g->Model()->data(g->Model()->IndexOf(R("vgrFilterFld2"), 0), Qt::ToolTipRole).toString(),
                 QStringLiteral("Filter field"));
    }

    void autoFillRefused_data()
    {
        // Each row is otherwise a complete parent field and fails for one reason: a check box on a
        // string field, a list with multiple selection, or a text box that does not force a
        // selection.
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<bool>("force");
        QTest::newRow("checkbox of a string") << "CHECKBOX" << 202 << false << false;
        QTest::newRow("multiple select") << "SELECT" << 3 << true << false;
        QTest::newRow("text without force selection") << "TEXT" << 3 << false << false;
    }
    void autoFillRefused()
    {
        QFETCH(QString, tag);
        QFETCH(int, type);
        QFETCH(bool, multiple);
        QFETCH(bool, force);
        KXPField *p = Fld("customer");
        p->setFldTagSource(QStringLiteral("Table"));
        p->setFldEditTag(tag);
        p->setFldType(type);
        p->setFldSelectMultiple(multiple);
        p->setFldForceSelection(force);
        p->setFldTagLnkTable(QStringLiteral("customers"));
        p->setFldTagLnkField(QStringLiteral("cid"));
        p->setFldTagLnkDisplay(QStringLiteral("name"));
        Focus("customer");
        bool opened = false;
        // Notes that the dialog was asked for and confirms it in one expression. In these cases it
        // must not be called at all.
        Panel->RunDialog = [&](QDialog &) -> bool { return opened = true; };
        Panel->vgrAutoFillEditPropertiesButtonClick();
        QVERIFY(!opened);
        QVERIFY(Env.Dialogs.Texts().first().startsWith(QStringLiteral("The current field has not been properly setup as parent field.")));
    }

    void addOptionFields()
    {
        KXPField *p = Fld("customer");
        Focus("customer");
        // There is no lookup table yet, so a message is all that may come up. The dialog hook is
        // set only after this.
        Panel->vgrAllowAddEditPropertiesButtonClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList({QStringLiteral("Please setup lookup table for current field first.")}));
        p->setFldTagLnkTable(QStringLiteral("customers"));
        p->setFldTagLnkField(QStringLiteral("cid"));
        p->setFldTagLnkDisplay(QStringLiteral("name"));
        // Marked already, so it has to come up ticked although the lookup does not use it.
        Fld("amount", "customers")->setFldAddOpt(true);
        QStringList checked;
        Panel->RunDialog = [&](QDialog &D) -> bool {
            auto &form = static_cast<TfrmCheckList &>(D);
            checked = form.CheckedItems();
            // The items follow the fields of "customers": 0 cid, 1 amount, 2 name, 3 town, 4
            // fixed. Changing the schema in init moves these positions.
            form.ItemList->item(0)->setCheckState(Qt::Unchecked);
            form.ItemList->item(1)->setCheckState(Qt::Unchecked);   // amount
            form.ItemList->item(3)->setCheckState(Qt::Checked);     // town
            return true;
        };
        Panel->vgrAllowAddEditPropertiesButtonClick();
        // Ticked at the start are the field marked before and the display field "name", which was
        // not marked.
        QCOMPARE(checked, QStringList({"amount", "name"}));
        // The dialog writes in both directions: unticking takes the mark away, ticking sets it.
        QVERIFY(!Fld("amount", "customers")->FldAddOpt());
        QVERIFY(Fld("name", "customers")->FldAddOpt());
        QVERIFY(Fld("town", "customers")->FldAddOpt());
        // Choosing the fields does not switch the "Allow add" option on by itself.
        QVERIFY(!p->FldTagLnkAllowAdd());

        // "Select All" of the list's menu ticks the greyed items of the fields that cannot
        // be written too; those fields still do not go on the add form.
        bool greyed = false;
        Panel->RunDialog = [&](QDialog &D) -> bool {
            auto &form = static_cast<TfrmCheckList &>(D);
            greyed = !(form.ItemList->item(0)->flags() & Qt::ItemIsEnabled)    // cid
                && !(form.ItemList->item(4)->flags() & Qt::ItemIsEnabled);     // fixed
            // Triggered by position, so "Select All" has to stay the first entry of the menu.
            form.CheckListPopupMenu->actions().at(0)->trigger();               // "&Select All"
            checked = form.CheckedItems();
            return true;
        };
        Panel->vgrAllowAddEditPropertiesButtonClick();
        QVERIFY(greyed);
        // The list itself does report all five fields as ticked, so it is the panel that leaves
        // out "cid" and "fixed" when storing.
        QCOMPARE(checked.size(), 5);
        for (const char *name : {"amount", "name", "town"})
            QVERIFY2(Fld(name, "customers")->FldAddOpt(), name);
        QVERIFY(!Fld("cid", "customers")->FldAddOpt());
        QVERIFY(!Fld("fixed", "customers")->FldAddOpt());
    }

    // A database with a foreign key: the lookup set on the detail table survives saving
    // and reopening and is written into the generation script.
    void detailLookupSurvivesSaveAndReachesScript()
    {
        const QString file = Env.Dir.filePath(QStringLiteral("lookup_fk.db"));
        {
            // The connection and the query live in a block of their own. Both must be gone before
            // removeDatabase is called, or Qt complains that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lookup_fk"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE customers (cid INTEGER PRIMARY KEY, name VARCHAR(40))")));
            // The REFERENCES clause is the only source of the relationship that is looked up after
            // connecting; the test never adds one by hand.
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER REFERENCES customers (cid), "
                                          "note VARCHAR(40))")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("lookup_fk"));
        // Works on a project of its own made from the database file; the one built in init plays
        // no part here.
        KXP app;
        app.SetConfigFolder(Env.Dir.filePath(QStringLiteral("config2")));
        QVERIFY(app.NewProject(QStringLiteral("fk")));
        TKXPConnection c;
        c.Name = QStringLiteral("fk");
        c.Type = QStringLiteral("SQLITE");
        c.PhysicalPath = file;
        QVERIFY2(app.Connect(c), qPrintable(app.LastError));
        QVERIFY(app.Project()->GetRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
        KXPField *f = app.Database()->Table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("customer"));
        QVERIFY(f);
        // Set directly on the field, without the panel: what matters here is that the values last,
        // not how they were entered.
        f->setFldEditTag(QStringLiteral("SELECT"));
        f->setFldTagSource(QStringLiteral("Table"));
        f->setFldTagLnkTable(QStringLiteral("customers"));
        f->setFldTagLnkField(QStringLiteral("cid"));
        f->setFldTagLnkDisplay(QStringLiteral("name"));
        f->setFldTagLnkParentTable1(QStringLiteral("customers"));
        const QString project = Env.Dir.filePath(QStringLiteral("fk.kxz"));
        QVERIFY2(app.SaveProject(project), qPrintable(app.LastError));

        // A second instance, so that the values compared below can come only from the saved file
        // and not from memory.
        KXP again;
        again.SetConfigFolder(Env.Dir.filePath(QStringLiteral("config2")));
        QVERIFY2(again.OpenProject(project, false), qPrintable(again.LastError));
        const KXPField *g = again.Database()->Table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("customer"));
        QCOMPARE(g->FldTagLnkTable(), QStringLiteral("customers"));
        QCOMPARE(g->FldTagLnkParentTable1(), QStringLiteral("customers"));
        again.Project()->setDestinationFolder(Env.Dir.filePath(QStringLiteral("web/")));
        again.Project()->setTemplateFile(Env.Dir.filePath(QStringLiteral("t.zip")));
        again.Project()->setCsProjName(QStringLiteral("FkWeb"));
        const QString path = again.WriteGenerationScript();
        QFile script(path);
        QVERIFY2(script.open(QIODevice::ReadOnly), qPrintable(again.LastError));
        const QJsonObject o = QJsonDocument::fromJson(script.readAll()).object();
        // QFile closes the file before removing it. The content has already been parsed into o.
        script.remove();
        // Stays empty if the table or field is not in the script. The first comparison then fails
        // and leaves the test before the list of display fields is touched.
        QJsonObject lookup;
        for (const QJsonValue &t : o.value(QStringLiteral("tables")).toArray())
            if (t.toObject().value(QStringLiteral("name")).toString() == QLatin1String("orders"))
                for (const QJsonValue &fv : t.toObject().value(QStringLiteral("fields")).toArray())
                    if (fv.toObject().value(QStringLiteral("name")).toString() == QLatin1String("customer"))
                        lookup = fv.toObject().value(QStringLiteral("lookup")).toObject();
        QCOMPARE(lookup.value(QStringLiteral("table")).toString(), QStringLiteral("customers"));
        QCOMPARE(lookup.value(QStringLiteral("linkField")).toString(), QStringLiteral("cid"));
        QCOMPARE(lookup.value(QStringLiteral("displayFields")).toArray().first().toString(), QStringLiteral("name"));
    }

    // The plain functions behind the panel, called without any window.
    void rules()
    {
        // The same pairs as in linkTypeCheck: 3 goes with 131 but not with 202. A type also goes
        // with itself.
        QVERIFY(LookupRules::LinkTypesCompatible(3, 131));
        QVERIFY(!LookupRules::LinkTypesCompatible(3, 202));
        QVERIFY(LookupRules::LinkTypesCompatible(205, 205));
        // Empty text gives an empty list, not a list holding one empty entry, so a field without
        // auto fill settings has no pairs.
        QCOMPARE(LookupRules::SplitList(QString()), QStringList());
        QCOMPARE(LookupRules::SplitList(QStringLiteral("a||b")), QStringList({"a", "b"}));
    }
};

// The moc output is included after the class because a class with Q_OBJECT declared in a source
// file needs it in the same unit.
VBX_TEST_MAIN(TestLookupPanelUi)
#include "tst_lookuppanel_ui.moc"
