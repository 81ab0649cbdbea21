/*
 * Checks the tag panels by running a real TTagPanels object against a small project and a scripted
 * host. Qt Test calls init before and cleanup after every test function and data row, so a test
 * starts with its own project, window and panels. A typical test sets properties on a field, calls
 * Focus so that the panels reload from it, then edits through Post, Click or real mouse and key
 * events. The results are read back from the field object, the visibility of the grid rows, the
 * calls recorded in Host and the messages collected in Env.Dialogs. A property set directly on a
 * field is expected on the panels only after another Focus.
 */
#include "testmain.h"
#include <QApplication>
#include <QScopeGuard>
#include "testsupport_designer.h"
#include "designer/TagPanels.h"
#include "designer/TagRules.h"
#include "genlib/KXPScripts.h"
#include "widgets/PropertyGrid.h"
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

// Records what the panels ask of the main window; the code editor answers from a script.
class TTagHost : public TTagPanelsHost {
public:
    // The setters store here and the getters return the same flags, so the panels read back their
    // own last request. Both start false, so a test that finds one true has proved that the panels
    // asked for it.
    bool UV = false, LT = false;
    // Log of requests in call order. Tag entries are a prefix plus the tag, such as "EditTag
    // PASSWORD", and the tests search for that exact text or filter on the prefix.
    QStringList Calls;
    QStringList Operators, Operators2;
    // Plays the user in the code editor: it may change the edit it is given, and its result stands
    // for OK (true) or Cancel (false). Left empty, every edit counts as cancelled.
    std::function<bool(TTagCodeEdit &)> Editor;
    // The edits as the panels offered them, one entry per opened editor. The tests look at the
    // last one for its caption, text and flags.
    QList<TTagCodeEdit> Edits;

    void SetFieldRowTag(bool EditTag, const QString &Tag) override
    {
        // The parentheses are needed because + binds tighter than ?:, so without them the tag
        // would be appended to the "ViewTag " branch only.
        Calls << (EditTag ? QStringLiteral("EditTag ") : QStringLiteral("ViewTag ")) + Tag;
    }
    void SetSearchOperatorLists(const QStringList &Op, const QStringList &Op2) override
    {
        // Replaced and not appended, so a test sees the outcome of the latest fill only.
        Operators = Op;
        Operators2 = Op2;
    }
    void SetUserValuesVisible(bool V) override { UV = V; }
    bool UserValuesVisible() const override { return UV; }
    void SetLookupTableVisible(bool V) override { LT = V; }
    bool LookupTableVisible() const override { return LT; }
    void LoadLookupTablePanel() override { Calls << QStringLiteral("LoadLookupTablePanel"); }
    // The fields grid shows the current field.
    bool FieldShown() const override { return true; }
    bool EditCode(TTagCodeEdit &Edit) override
    {
        // Copied before the script runs, so Edits keeps the text the panels passed in, even when
        // the script then overwrites Edit.Text.
        Edits << Edit;
        // The test for an empty function comes first because calling an empty std::function
        // throws.
        return Editor ? Editor(Edit) : false;
    }
    // The fields grid and the caption editor are not part of these tests; the extension
    // manager is cancelled.
    void SetFieldRowOperator(const QString &, int, const QString &) override {}
    void ShowPropertyEditor(int) override {}
    bool EditTemplateDefinition(const QString &, QString &, QString &) override { return false; }
};

// The Edit Tag, View Tag and User Values panels on a project of their own.
class TestTagPanelsUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Held by pointer so that init can build a new project for each test and cleanup can destroy
    // it at a chosen moment, after the window.
    std::unique_ptr<TDesignerProject> P;
    TTagHost Host;
    // Parent of the three site widgets below, which are deleted with it. The raw pointers are not
    // cleared by cleanup and are valid only between init and cleanup.
    std::unique_ptr<QSplitter> Window;
    QWidget *EditSite = nullptr, *ViewSite = nullptr, *ValueSite = nullptr;
    TTagPanels *Panels = nullptr;

    // Looked up by name on each call and not cached, because the project behind it is replaced
    // between tests.
    KXPTable *Tbl() const { return P->Table(QStringLiteral("items")); }
    KXPField *Fld(const QString &Name) const { return Tbl()->Fields()->Item(Name); }
    // Finds a row of the Edit Tag grid by its internal name. In the editor scripts further down, a
    // lambda parameter also called E hides this function.
    TPropRow *E(const QString &Name) const { return Panels->vgEditTag->Row(Name); }
    TPropRow *V(const QString &Name) const { return Panels->vgViewTag->Row(Name); }
    // Shown in the grid: the row and all its parents are visible.
    static bool Shown(const TPropRow *Row)
    {
        // A row's own flag is not enough: a row can be marked visible while its category is
        // hidden, and then the user does not see it. The walk starts at the row itself and ends
        // above the top level. For a null row the loop does not run and the result is true.
        for (const TPropRow *r = Row; r; r = r->Parent())
            if (!r->Visible())
                return false;
        return true;
    }
    // The field becomes current (as the fields grid's focus does) and the panels follow it.
    void Focus(const QString &Name)
    {
        // The order matters: the table is made current first, then its field, and the refresh
        // comes last because it loads whatever field is current at that moment.
        P->Db()->Tables()->Select(QStringLiteral("items"));
        Tbl()->Fields()->Select(Name);
        Panels->RefreshTagPanels();
    }
    // Changes a row through the grid's model with no cell editor open. This exercises the handling
    // of a changed value, but not typing or leaving a cell; customValueCommit shows that a custom
    // value needs that further step before it is stored.
    void Post(TPropertyGrid *Grid, TPropRow *Row, const QVariant &Value) { Grid->Model()->PostValue(Row, Value); }
    QAction *Button(const QString &Caption) const
    {
        // TagKind decides which bar is searched: captions of kind 0, such as "Image" or "Formatted
        // Text", are on the ViewAs bar, the others on EditTag.
        return Panels->TagButton(TagRules::TagKind(Caption) == 0 ? QStringLiteral("ViewAs") : QStringLiteral("EditTag"), Caption);
    }
    void Click(const QString &Caption)
    {
        // Triggers the action directly instead of sending a mouse event, so it works while the
        // window has not been shown.
        QAction *a = Button(Caption);
        a->trigger();
    }

private slots:
    void init()
    {
        // One table with a field for each case the tests need. They treat type 3 as an integer,
        // 202 as a string, 135 as a date and 205 as a blob. The field "locked" has the same type
        // as "qty" but serves as the field that cannot be updated.
        TSchema s;
        s.Tables = {SchemaTable(QStringLiteral("items"),
                                {SchemaField(QStringLiteral("id"), 3, 0, true, 0x10, true),
                                 SchemaField(QStringLiteral("title"), 202, 50),
                                 SchemaField(QStringLiteral("born"), 135),
                                 SchemaField(QStringLiteral("photo"), 205),
                                 SchemaField(QStringLiteral("notes"), 201),
                                 SchemaField(QStringLiteral("qty"), 3),
                                 SchemaField(QStringLiteral("locked"), 3, 0, false, 0),
                                 SchemaField(QStringLiteral("kind"), 202, 10)})};
        P = std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("config")), s);
        P->RegisterObjects();
        P->Ctx->FillDateFormats();
        P->Ctx->FillValidationTypes();
        // Several tests compare the complete list of message texts, so a "show again" message must
        // not be held back by a flag from before.
        P->Ctx->ShowAgainFlags.Reset();
        // Host is a member of the test object and lives through all tests. A fresh value drops the
        // recorded calls, both visibility flags and the Editor script, which would otherwise
        // answer for the next test.
        Host = TTagHost();
        // The dialog record also outlives a single test, and the tests count its messages from
        // zero.
        Env.Dialogs.Clear();
        Window = std::make_unique<QSplitter>();
        // A widget created with a splitter as its parent becomes one of its panes, so the three
        // sites lie next to each other in order of creation.
        EditSite = new QWidget(Window.get());
        ViewSite = new QWidget(Window.get());
        ValueSite = new QWidget(Window.get());
        // A fixed size keeps the checks on caption width and grid height, and the screenshots,
        // independent of a default window size.
        Window->resize(1050, 640);
        // Comes last because the panels work on the project's context and current state, on the
        // host and on the sites, all of which have to be there first.
        Panels = new TTagPanels(*P->Ctx, *P->Cur, Host, EditSite, nullptr, ViewSite, nullptr, ValueSite, nullptr, Window.get());
    }
    void cleanup()
    {
        // The window goes first. The panels work on objects of the project, so the project must
        // outlive the widgets that show it.
        Window.reset();
        P.reset();
    }

    void barsHaveTheirButtons()
    {
        QCOMPARE(Panels->tbEditTag->objectName(), QStringLiteral("EditTag"));
        QCOMPARE(Panels->tbEditTag->actions().size(), 8);
        QCOMPARE(Panels->tbViewAs->actions().size(), 2);
        QStringList captions;
        for (QAction *a : Panels->tbEditTag->actions())
            captions << a->text();
        // Comparing the lists as a whole checks the order of the buttons as well as their
        // captions.
        QCOMPARE(captions, TagRules::EditTagCaptions());
        QCOMPARE(Panels->tbValue->actions().size(), 6);   // four buttons, a separator, Translate
    }

    // Both grids show every row as they are built: each category across both columns
    // and open, and a row with rows under it (Date interval, Format) open too.
    void builtGridsShowTheirRowsOpen()
    {
        // No field has been made current at this point, so the grids are seen exactly as their
        // construction left them.
        for (TPropertyGrid *grid : {Panels->vgEditTag, Panels->vgViewTag}) {
            int parents = 0;
            for (const TPropRow *row : grid->Model()->AllRows()) {
                const QModelIndex i = grid->Model()->IndexOf(row);
                // Fails only for a row that is marked visible but hidden in the view. A row marked
                // not visible passes either way.
                QVERIFY2(!grid->isRowHidden(i.row(), i.parent()) || !row->Visible(), qPrintable(row->Name));
                // Must hold in both directions: a category spans both columns, while an ordinary
                // row must not, as its value column would be covered.
                QCOMPARE(grid->isFirstColumnSpanned(i.row(), i.parent()), row->IsCategory);
                if (row->ChildCount() > 0) {
                    QVERIFY2(grid->isExpanded(i), qPrintable(row->Name));
                    // Categories have children too but are not counted, which leaves the one
                    // ordinary parent row each grid must have: Date interval in Edit Tag, Format
                    // in View Tag.
                    parents += row->IsCategory ? 0 : 1;
                }
            }
            QCOMPARE(parents, 1);
        }
    }

    void blobFieldEnablesOnlyFile()
    {
        Fld(QStringLiteral("photo"))->setFldEditTag(QStringLiteral("FILE"));
        Focus(QStringLiteral("photo"));
        // The comparison checks both sides for each caption: File must be enabled and every other
        // button disabled.
        for (const QString &c : TagRules::EditTagCaptions())
            QVERIFY2(Button(c)->isEnabled() == (c == QLatin1String("File")), qPrintable(c));
        QVERIFY(Button(QStringLiteral("File"))->isChecked());
        // A text field that cannot be updated: every button, File included.
        Fld(QStringLiteral("title"))->setFldAttributes(0);
        Focus(QStringLiteral("title"));
        for (const QString &c : TagRules::EditTagCaptions())
            QVERIFY2(Button(c)->isEnabled(), qPrintable(c));
    }

    void noTagShowsNotUpdatable()
    {
        Fld(QStringLiteral("qty"))->setFldEditTag(QStringLiteral("NO"));
        Focus(QStringLiteral("qty"));
        // With the tag "NO" no button of the bar is pressed, so there is no caption to return.
        QVERIFY(Panels->GetDownTagCaption(QStringLiteral("EditTag")).isEmpty());
        // isHidden is used and not isVisible because the window is never shown in this test:
        // isVisible would be false for every child, whatever the panels did, while isHidden
        // reports the widget's own state.
        QVERIFY(Panels->vgEditTag->isHidden());
        QVERIFY(!Panels->lbEditTagNA->isHidden());
        QCOMPARE(Panels->lbEditTagNA->text(), QStringLiteral("The field is not updatable."));
        // The View Tag rows are still rebuilt.
        QVERIFY(Shown(V(QStringLiteral("vgrFormat"))));
        // Moving on to an ordinary field must undo both changes, the hidden grid and the shown
        // label.
        Focus(QStringLiteral("title"));
        QVERIFY(!Panels->vgEditTag->isHidden());
        QVERIFY(Panels->lbEditTagNA->isHidden());
    }

    void passwordButtonStoresTag()
    {
        Focus(QStringLiteral("title"));
        // Nothing has set a tag on this field, so a new field counts as a text box.
        QVERIFY(Button(QStringLiteral("Text"))->isChecked());
        Click(QStringLiteral("Password"));
        QCOMPARE(Fld(QStringLiteral("title"))->FldEditTag(), QStringLiteral("PASSWORD"));
        QVERIFY(!Button(QStringLiteral("Text"))->isChecked());
        // The host is told the stored tag, "PASSWORD", and not the button's caption "Password".
        QVERIFY(Host.Calls.contains(QStringLiteral("EditTag PASSWORD")));
        QVERIFY(Shown(E(QStringLiteral("vgrCheckPwdStrength"))));
        // Clicking the pressed button keeps it pressed.
        Click(QStringLiteral("Password"));
        QVERIFY(Button(QStringLiteral("Password"))->isChecked());
        QVERIFY(Shown(E(QStringLiteral("vgrGenPwd"))));
    }

    void notApplicableTagStoresNothing()
    {
        // "File" on an integer field that cannot be updated: the warning, nothing stored,
        // and the stored tag's button is pressed again with its rows.
        Focus(QStringLiteral("locked"));
        QVERIFY(Button(QStringLiteral("File"))->isEnabled());   // not editable: every button of a non-binary field
        Click(QStringLiteral("File"));
        // Exactly one message is allowed, since the whole list is compared.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{ShowAgainText(47)});
        // "TEXT" is the tag the field had before the click; the refused one left no trace in it.
        QCOMPARE(Fld(QStringLiteral("locked"))->FldEditTag(), QStringLiteral("TEXT"));
        QVERIFY(Button(QStringLiteral("Text"))->isChecked());
        QVERIFY(!Button(QStringLiteral("File"))->isChecked());
        QVERIFY(Shown(E(QStringLiteral("vgrInputTagSize"))));
        QVERIFY(!Shown(E(QStringLiteral("vgrFileUpload"))));
        // No call with the "EditTag" prefix at all: the refused click did not reach the host, and
        // neither did Focus, which ran before it.
        QVERIFY(Host.Calls.filter(QStringLiteral("EditTag")).isEmpty());
    }

    void fileOnTextFieldUsesItselfAsFileName()
    {
        Focus(QStringLiteral("title"));
        Click(QStringLiteral("File"));
        KXPField *f = Fld(QStringLiteral("title"));
        QCOMPARE(f->FldEditTag(), QStringLiteral("FILE"));
        // The click itself fills in the file name field, with the field's own name, because the
        // text column is to hold the name of the uploaded file.
        QCOMPARE(f->FldFileNameField(), QStringLiteral("title"));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{ShowAgainText(13)});
        QVERIFY(Shown(E(QStringLiteral("vgrFileUploadMultiple"))));   // a string field
        QVERIFY(Shown(E(QStringLiteral("vgrUploadFolder"))));
        // Another file name than the field itself is refused.
        Env.Dialogs.Clear();
        // The dialogs were cleared just before, so the one message counted below is the refusal.
        // The posted "notes" must not replace "title".
        Post(Panels->vgEditTag, E(QStringLiteral("vgrFileNameFld")), QStringLiteral("notes"));
        QCOMPARE(f->FldFileNameField(), QStringLiteral("title"));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Env.Dialogs.Messages.first().Text.startsWith(QStringLiteral("File name field must be")));
    }

    void rowsPerTag_data()
    {
        // "shown" and "hidden" list the rows that tell a tag from the others. They are not
        // complete, so a row in neither list is simply not checked for that tag.
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // The columns are QString, yet plain literals can be streamed in, because Qt Test converts
        // a const char * to QString for such a column.
        QTest::newRow("TEXT") << "TEXT"
                              << QStringList{"vgrInputTagSize", "vgrForceSelection", "vgrValidate", "vgrEditTemplate",
                                             "vgrLinkTable", "vgrMin", "vgrMax"}
                              << QStringList{"vgrRepeatColumns", "vgrTACols", "vgrHiddenValue", "vgrServerValidateArgs"};
        QTest::newRow("PASSWORD") << "PASSWORD" << QStringList{"vgrValidate", "vgrGenPwd"} << QStringList{"vgrLinkTable"};
        // The test stores the validation kind RANGE for every tag. RADIO has no vgrValidate row,
        // so vgrMin and vgrMax must stay hidden in spite of that stored kind.
        QTest::newRow("RADIO") << "RADIO" << QStringList{"vgrRepeatColumns", "vgrDropdown", "vgrValidateRequired"}
                               << QStringList{"vgrValidate", "vgrInputTagSize", "vgrMin", "vgrMax"};
        QTest::newRow("CHECKBOX") << "CHECKBOX" << QStringList{"vgrRepeatColumns", "vgrErrorMsg"} << QStringList{"vgrValidate"};
        QTest::newRow("SELECT") << "SELECT" << QStringList{"vgrSelectSize", "vgrSelectMulti", "vgrEditCustomAttributes"}
                                << QStringList{"vgrValidate", "vgrInputAttributes"};
        QTest::newRow("TEXTAREA") << "TEXTAREA" << QStringList{"vgrTACols", "vgrTAEditor", "vgrEditCustomAttributes"}
                                  << QStringList{"vgrValidate", "vgrInputAttributes"};
        QTest::newRow("FILE") << "FILE" << QStringList{"vgrFileUpload", "vgrFileUploadMultiple", "vgrValidateRequired", "vgrMaxFileCount"}
                              << QStringList{"vgrValidate", "vgrMin", "vgrServerValidateArgs", "vgrLinkTable"};
        QTest::newRow("HIDDEN") << "HIDDEN" << QStringList{"vgrHiddenValue", "vgrModalLookupPageSize"}
                                << QStringList{"vgrValidation", "vgrValidate", "vgrEditTemplate"};
    }
    void rowsPerTag()
    {
        QFETCH(QString, tag);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        Fld(QStringLiteral("title"))->setFldEditTag(tag);
        // RANGE is what brings up vgrMin and vgrMax for TEXT, and what keeps vgrServerValidateArgs
        // hidden there. Both properties are set before Focus so that one refresh sees them
        // together.
        Fld(QStringLiteral("title"))->setFldValidate(QStringLiteral("RANGE"));
        Focus(QStringLiteral("title"));
        for (const QString &n : shown)
            QVERIFY2(Shown(E(n)), qPrintable(n));
        for (const QString &n : hidden)
            QVERIFY2(!Shown(E(n)), qPrintable(n));
    }

    void selectOfIntegerHasNoMultiple()
    {
        Fld(QStringLiteral("qty"))->setFldEditTag(QStringLiteral("SELECT"));
        Focus(QStringLiteral("qty"));
        QVERIFY(Shown(E(QStringLiteral("vgrSelectSize"))));
        // A multiple selection is offered for the string field in the SELECT case of rowsPerTag,
        // but not for an integer field like this one.
        QVERIFY(!Shown(E(QStringLiteral("vgrSelectMulti"))));
    }

    void validationRowsFollowTheKind()
    {
        Focus(QStringLiteral("title"));
        TPropRow *validate = E(QStringLiteral("vgrValidate"));
        // The 13 built-in kinds. The same number serves below as the offset at which the custom
        // functions begin, so both must change together.
        QCOMPARE(validate->Items.size(), 13);
        Post(Panels->vgEditTag, validate, QStringLiteral("Range"));
        // The row shows "Range" but the field stores the code "RANGE". A custom function further
        // down is stored under the very name shown.
        QCOMPARE(Fld(QStringLiteral("title"))->FldValidate(), QStringLiteral("RANGE"));
        QVERIFY(Shown(E(QStringLiteral("vgrMin"))));
        QVERIFY(Shown(E(QStringLiteral("vgrMax"))));
        QVERIFY(!Shown(E(QStringLiteral("vgrServerValidateArgs"))));
        Post(Panels->vgEditTag, E(QStringLiteral("vgrMin")), QStringLiteral("1"));
        QCOMPARE(Fld(QStringLiteral("title"))->FldMin(), QStringLiteral("1"));
        // Integer takes no parameters, so the range rows must disappear again and the argument
        // rows must not take their place.
        Post(Panels->vgEditTag, validate, QStringLiteral("Integer"));
        QVERIFY(!Shown(E(QStringLiteral("vgrMin"))));
        QVERIFY(!Shown(E(QStringLiteral("vgrClientValidateArgs"))));
        Post(Panels->vgEditTag, validate, QStringLiteral("Regular Expression"));
        QVERIFY(Shown(E(QStringLiteral("vgrServerValidateArgs"))));
        QVERIFY(Shown(E(QStringLiteral("vgrClientValidateArgs"))));
        // Custom functions follow the built-in kinds; choosing one stores its name.
        TSettingsStore::Instance().WriteString(Sections::General, SettingNames::CustomValidationFunctions,
                                               QStringLiteral("IsIban,IsVat"));
        // Loads the names just written to the settings into the row already on screen. The row
        // object stays the same, so the pointer taken above can still be used.
        Panels->LoadValidationList();
        // mid(13) skips the built-in kinds: IsIban is at index 13 and IsVat at 14, in the order of
        // the setting.
        QCOMPARE(validate->Items.mid(13), (QStringList{QStringLiteral("IsIban"), QStringLiteral("IsVat")}));
        Post(Panels->vgEditTag, validate, QStringLiteral("IsVat"));
        QCOMPARE(Fld(QStringLiteral("title"))->FldValidate(), QStringLiteral("IsVat"));
        QVERIFY(Shown(E(QStringLiteral("vgrServerValidateArgs"))));
        // The settings store is a single instance that is not tied to this test's project. Without
        // this, later tests would find more than 13 entries in the list.
        TSettingsStore::Instance().DeleteValue(Sections::General, SettingNames::CustomValidationFunctions);
        // The picker row: a string field gets it with the "Date/Time" view format.
        QVERIFY(!Shown(E(QStringLiteral("vgrPopupCalendar"))));
        // The change is made in the View Tag grid, but its effect is checked in the Edit Tag grid:
        // the format decides whether a string field gets the picker row.
        Post(Panels->vgViewTag, V(QStringLiteral("vgrFormat")), QStringLiteral("Date/Time"));
        QVERIFY(Shown(E(QStringLiteral("vgrPopupCalendar"))));
        // A blob never shows "Check duplicate".
        Focus(QStringLiteral("photo"));
        QVERIFY(!Shown(E(QStringLiteral("vgrCheckDuplicate"))));
    }

    // A project made elsewhere names a validation function this machine's list lacks:
    // the list still offers it, so stepping through the list and back keeps it, and
    // the row says that it is missing.
    void validationFunctionMissingFromTheList()
    {
        TSettingsStore::Instance().WriteString(Sections::General, SettingNames::CustomValidationFunctions, QStringLiteral("IsVat"));
        // QCOMPARE and QVERIFY return from the function when they fail. The guard removes the
        // setting on every way out, so a failure here does not change the list for other tests.
        const auto restore = qScopeGuard(
            [] { TSettingsStore::Instance().DeleteValue(Sections::General, SettingNames::CustomValidationFunctions); });
        KXPField *f = Fld(QStringLiteral("title"));
        f->setFldValidate(QStringLiteral("IsIban"));
        Focus(QStringLiteral("title"));
        TPropRow *validate = E(QStringLiteral("vgrValidate"));
        QCOMPARE(validate->Text(), QStringLiteral("IsIban"));
        // The machine's own functions come first and the field's unknown one is added at the end:
        // IsVat at index 13, IsIban at 14. The key presses below rely on this order.
        QCOMPARE(validate->Items.mid(13), (QStringList{QStringLiteral("IsVat"), QStringLiteral("IsIban")}));
        QVERIFY2(validate->Hint.contains(QStringLiteral("\"IsIban\" is not in this machine's list")), qPrintable(validate->Hint));
        // Mouse and key events need a window on the screen and a focused editor, so this test
        // shows the window while those that only use Post do not.
        Panels->vgEditTag->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(Panels->vgEditTag->window()));
        // Column 1 is the value column. The click makes the row current, and the next line checks
        // that an editor is open.
        QTest::mouseClick(Panels->vgEditTag->viewport(), Qt::LeftButton, {},
                          Panels->vgEditTag->visualRect(Panels->vgEditTag->Model()->IndexOf(validate, 1)).center());
        QVERIFY(Panels->vgEditTag->OpenEditor());
        // Up moves from index 14 to 13, and the field must change at once, without Enter or
        // leaving the cell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(f->FldValidate(), QStringLiteral("IsVat"));
        // Index 14 exists only because the missing name was added to the list. If it were not
        // offered, stepping down could not bring IsIban back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(f->FldValidate(), QStringLiteral("IsIban"));
        QCOMPARE(validate->Text(), QStringLiteral("IsIban"));
        // A function on the list gets no such hint.
        Focus(QStringLiteral("photo"));
        // Changed while another field is current, so that the Focus that follows is a real change
        // of field and rebuilds the row with its hint.
        f->setFldValidate(QStringLiteral("IsVat"));
        Focus(QStringLiteral("title"));
        QVERIFY(validate->Hint.isEmpty());
    }

    void numberRowsWriteOnlyNumbers()
    {
        Focus(QStringLiteral("title"));
        KXPField *f = Fld(QStringLiteral("title"));
        Post(Panels->vgEditTag, E(QStringLiteral("vgrInputTagSize")), 30);
        QCOMPARE(f->FldInputSize(), 30);
        // Emptied: nothing written, no message.
        Post(Panels->vgEditTag, E(QStringLiteral("vgrInputTagSize")), QVariant());
        // An emptied size keeps the former number. Compare repeatColumnsEmptyStoresFive, where the
        // empty row stores a default, and the image width, which becomes 0.
        QCOMPARE(f->FldInputSize(), 30);
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        // The editor's validator refuses letters.
        Panels->vgEditTag->EditRow(E(QStringLiteral("vgrInputTagSize")));
        // The cast gives null for an editor of any other kind, and the check after it stops the
        // test before the pointer is used.
        auto *edit = qobject_cast<QLineEdit *>(Panels->vgEditTag->OpenEditor());
        QVERIFY(edit);
        QVERIFY(edit->validator());
        // validate takes both arguments by non-const reference, so they have to be variables.
        QString text = QStringLiteral("4x");
        int pos = 0;
        // Invalid is stronger than Intermediate: a line edit accepts intermediate text while
        // typing but rejects the key that would make the text invalid.
        QCOMPARE(edit->validator()->validate(text, pos), QValidator::Invalid);
        Panels->vgEditTag->CloseEditor();
    }

    void repeatColumnsEmptyStoresFive()
    {
        Fld(QStringLiteral("kind"))->setFldEditTag(QStringLiteral("RADIO"));
        Focus(QStringLiteral("kind"));
        TPropRow *r = E(QStringLiteral("vgrRepeatColumns"));
        QVERIFY(Shown(r));
        // A value other than 5 is stored first, so that the 5 found after emptying the row must
        // have been written by that step.
        Post(Panels->vgEditTag, r, 3);
        QCOMPARE(Fld(QStringLiteral("kind"))->FldRepeatColumns(), 3);
        Post(Panels->vgEditTag, r, QVariant());
        QCOMPARE(Fld(QStringLiteral("kind"))->FldRepeatColumns(), 5);
    }

    void lookupCheckSwitchesCompanionPanels()
    {
        KXPField *f = Fld(QStringLiteral("kind"));
        f->setFldEditTag(QStringLiteral("SELECT"));
        // Set before Focus: the refresh reads the source, ticks the lookup row and chooses which
        // of the two companion panels to show.
        f->setFldTagSource(QStringLiteral("Table"));
        Focus(QStringLiteral("kind"));
        QVERIFY(Host.LT);
        QVERIFY(!Host.UV);
        QVERIFY(Host.Calls.contains(QStringLiteral("LoadLookupTablePanel")));
        Post(Panels->vgEditTag, E(QStringLiteral("vgrLinkTable")), QStringLiteral("False"));
        // Unticking the row writes "Values" to the field and swaps the panels in the same step,
        // with no further Focus.
        QCOMPARE(f->FldTagSource(), QStringLiteral("Values"));
        QVERIFY(Host.UV);
        QVERIFY(!Host.LT);
        // HIDDEN: both end hidden.
        f->setFldEditTag(QStringLiteral("HIDDEN"));
        Focus(QStringLiteral("kind"));
        QVERIFY(!Host.UV);
        QVERIFY(!Host.LT);
    }

    // Every field shows its own option source: one that does not say "Table" (every
    // field as first loaded says nothing) is no lookup table, whatever the field shown
    // before had. The row is unticked and the User Values panel shows, not Lookup Table.
    void eachFieldShowsItsOwnOptionSource_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("source");
        // Three tags with two sources each give six cases, named for example "RADIO empty" and
        // "RADIO other".
        for (const char *tag : {"RADIO", "SELECT", "CHECKBOX"}) {
            // The QByteArray with the name lives only to the end of the statement, which is enough
            // because Qt Test keeps its own copy of a row's name.
            QTest::newRow(QByteArray(tag).append(" empty").constData()) << tag << "";
            QTest::newRow(QByteArray(tag).append(" other").constData()) << tag << "Query";
        }
    }
    void eachFieldShowsItsOwnOptionSource()
    {
        QFETCH(QString, tag);
        QFETCH(QString, source);
        // Shown first, with the same tag but a table source, so that the ticked row and the Lookup
        // Table panel are there to be wrongly carried over to the second field.
        KXPField *before = Fld(QStringLiteral("title"));
        before->setFldEditTag(tag);
        before->setFldTagSource(QStringLiteral("Table"));
        KXPField *f = Fld(QStringLiteral("kind"));
        f->setFldEditTag(tag);
        f->setFldTagSource(source);
        Focus(QStringLiteral("title"));
        // Confirms the starting point. Without it the checks after the second Focus could pass
        // because nothing had ever been ticked.
        QCOMPARE(E(QStringLiteral("vgrLinkTable"))->Text(), QStringLiteral("True"));
        QVERIFY(Host.LT);
        QVERIFY(!Host.UV);
        // Cleared because showing the first field may load the lookup panel. The check below is
        // about the second Focus alone.
        Host.Calls.clear();
        Focus(QStringLiteral("kind"));
        QCOMPARE(E(QStringLiteral("vgrLinkTable"))->Text(), QStringLiteral("False"));
        QVERIFY(!Host.LT);
        QVERIFY(Host.UV);
        QVERIFY(!Host.Calls.contains(QStringLiteral("LoadLookupTablePanel")));
        // Showing the row as unticked must not write to the field: the source stays as it was and
        // does not turn into "Values".
        QCOMPARE(f->FldTagSource(), source);
        // A table source is a lookup table for every tag.
        f->setFldTagSource(QStringLiteral("Table"));
        Focus(QStringLiteral("kind"));
        QCOMPARE(E(QStringLiteral("vgrLinkTable"))->Text(), QStringLiteral("True"));
        QVERIFY(Host.LT);
        QVERIFY(!Host.UV);
    }

    void rowHints_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("hint");
        // The expected texts are full tooltips and are compared exactly, so a change of wording in
        // the panels has to be made here as well.
        QTest::newRow("select size") << "vgrSelectSize" << "Number of visible rows";
        QTest::newRow("select multiple") << "vgrSelectMulti" << "Allow multiple selections";
        QTest::newRow("file name") << "vgrFileNameFld" << "File name field (Optional field to store the file name of the uploaded file)";
        QTest::newRow("file type") << "vgrFileTypeFld" << "File type field (Recommended field to store the file type of the uploaded file)";
        QTest::newRow("file size") << "vgrFileSizeFld" << "File size field (Optional field to store the file size of the uploaded file)";
        QTest::newRow("image width") << "vgrFileWidthFld" << "Image width field (Optional field to store the width of the uploaded image obtained by JavaScript)";
        QTest::newRow("image height") << "vgrFileHeightFld" << "Image height field (Optional field to store the height of the uploaded image obtained by JavaScript)";
        QTest::newRow("upload folder") << "vgrUploadFolder" << "Upload folder (relative to application root)";
        QTest::newRow("lookup table") << "vgrLinkTable" << "Check to use table, uncheck to use static values";
        QTest::newRow("html editor") << "vgrTAEditor" << "Use DHTML Editor (Requires IE 5.5+)";
        QTest::newRow("repeat columns") << "vgrRepeatColumns" << "No. of options per row";
        QTest::newRow("date picker") << "vgrPopupCalendar" << "Use popup calendar (requires IE5+/NS6+)";
        // A row without a hint of its own still has a tooltip, here the short text "Cols".
        QTest::newRow("no hint") << "vgrTACols" << "Cols";
    }
    void rowHints()
    {
        QFETCH(QString, row);
        QFETCH(QString, hint);
        TPropertyGrid *g = Panels->vgEditTag;
        TPropRow *r = E(row);
        QVERIFY(r);
        // Asks the model for the tooltip of the name column, so no window or mouse is needed.
        QCOMPARE(g->Model()->data(g->Model()->IndexOf(r, 0), Qt::ToolTipRole).toString(), hint);
    }

    void userValuesRoundTrip()
    {
        KXPField *f = Fld(QStringLiteral("kind"));
        f->setFldEditTag(QStringLiteral("RADIO"));
        f->setFldTagSource(QStringLiteral("Values"));
        // The stored form: records separated by "|", each a quoted value and a quoted label with a
        // comma between them. Inside the quotes a comma is written as &#44; and an equals sign as
        // &#61;.
        f->setFldTagValue(QStringLiteral("\"a&#61;1\",\"One&#44; first\"|\"b\",\"Two\""));
        Focus(QStringLiteral("kind"));
        QVERIFY(Host.UV);
        QTreeWidget *list = Panels->tlUserValues;
        QCOMPARE(list->topLevelItemCount(), 2);
        // The two columns differ here: the value is listed with its &#61; as stored, while the
        // label is listed with a plain comma.
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("a&#61;1"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("One, first"));
        Panels->dxBarBtnAddClick();
        QCOMPARE(list->topLevelItemCount(), 3);
        // Setting an item's text in code makes the tree report a change, which is how the panel
        // learns of it. No cell editor is involved.
        list->topLevelItem(2)->setText(0, QStringLiteral("c=\"3\""));
        list->topLevelItem(2)->setText(1, QStringLiteral("Three"));
        // The typed value c="3" is stored as c, then &#61; for the equals sign, then each inner
        // quote doubled, and the whole put in quotes. The two older records come out exactly as
        // they went in.
        QCOMPARE(f->FldTagValue(), QStringLiteral("\"a&#61;1\",\"One&#44; first\"|\"b\",\"Two\"|\"c&#61;\"\"3\"\"\",\"Three\""));
        // A "|" cannot go in: refused with a message, the stored text unchanged.
        const QString before = f->FldTagValue();
        // "|" separates the records, so a label containing it would split its record in two on the
        // next load. The cell must go back to "Two" as well, or list and field would disagree.
        list->topLevelItem(1)->setText(1, QStringLiteral("T|wo"));
        QCOMPARE(f->FldTagValue(), before);
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("Two"));
        // One message in total also shows that adding the row and the two earlier edits raised
        // none.
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        // Up, Down, Remove.
        list->setCurrentItem(list->topLevelItem(2));
        Panels->dxBarBtnUpClick();
        // The third record has moved before "b", which gives the order a, c, b.
        QVERIFY(f->FldTagValue().startsWith(QStringLiteral("\"a&#61;1\",\"One&#44; first\"|\"c")));
        // Brings the row back to the end, so the order is a, b, c again. This works only if the
        // moved row stays the current one after each button.
        Panels->dxBarDownClick();
        Panels->dxBarDownClick();   // already last: nothing
        QVERIFY(f->FldTagValue().endsWith(QStringLiteral("\"Three\"")));
        Panels->dxBarBtnRemoveClick();
        // The current row was removed, and what is left is the text the test began with, character
        // for character.
        QCOMPARE(f->FldTagValue(), QStringLiteral("\"a&#61;1\",\"One&#44; first\"|\"b\",\"Two\""));
    }

    // A value typed into an open cell editor is kept by every User Values button.
    void userValuesButtonsKeepTypedText_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("stored");
        // In each case "b" has been overtyped with Bravo in the middle of a, b, c. Up gives Bravo,
        // a, c and Down gives a, c, Bravo.
        QTest::newRow("Up") << "dxBarBtnUp" << "\"Bravo\",\"Two\"|\"a\",\"One\"|\"c\",\"Three\"";
        QTest::newRow("Down") << "dxBarDown" << "\"a\",\"One\"|\"c\",\"Three\"|\"Bravo\",\"Two\"";
        // Ends with a "|" because the new record follows it. The test compares only the beginning
        // of the stored text, which leaves the content of that new record open.
        QTest::newRow("Add") << "dxBarBtnAdd" << "\"a\",\"One\"|\"Bravo\",\"Two\"|\"c\",\"Three\"|";
        QTest::newRow("Translate") << "dxBarBtnTranslate" << "\"a\",\"One\"|\"Bravo\",\"Two\"|\"c\",\"Three\"";
        // The row being edited is the one removed, so the typed text goes with it and must not
        // land in a neighbouring row.
        QTest::newRow("Remove") << "dxBarBtnRemove" << "\"a\",\"One\"|\"c\",\"Three\"";
    }
    void userValuesButtonsKeepTypedText()
    {
        QFETCH(QString, button);
        QFETCH(QString, stored);
        KXPField *f = Fld(QStringLiteral("kind"));
        f->setFldEditTag(QStringLiteral("RADIO"));
        f->setFldTagSource(QStringLiteral("Values"));
        f->setFldTagValue(QStringLiteral("\"a\",\"One\"|\"b\",\"Two\"|\"c\",\"Three\""));
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Focus(QStringLiteral("kind"));
        QTreeWidget *list = Panels->tlUserValues;
        QCOMPARE(list->topLevelItemCount(), 3);
        // The middle one of three rows, so that both Up and Down have somewhere to move it.
        const QRect cell = list->visualRect(list->indexFromItem(list->topLevelItem(1), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        // The open editor (one closed before may wait for its deletion).
        const auto openEditor = [list]() -> QLineEdit * {
            // A closed editor can remain a child of the viewport until its delayed deletion, so
            // visibility and not mere presence picks out the open one.
            for (QLineEdit *e : list->viewport()->findChildren<QLineEdit *>())
                if (e->isVisible())
                    return e;
            return nullptr;
        };
        // Retries while events are processed, since the editor need not be there as soon as the
        // click returns.
        QTRY_VERIFY(openEditor());
        QLineEdit *editor = openEditor();
        QCOMPARE(editor->text(), QStringLiteral("b"));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Bravo"));
        QAction *action = Panels->tbValue->findChild<QAction *>(button);
        QVERIFY(action);
        QWidget *tool = Panels->tbValue->widgetForAction(action);
        QVERIFY(tool && tool->isVisible());
        // A real click on the tool button while the editor is still open. By default a Qt tool
        // button does not take the focus when clicked, so the typed text cannot be expected to be
        // saved by the editor losing focus.
        QTest::mouseClick(tool, Qt::LeftButton);
        // The actual text is given as the failure message, because a failed startsWith would
        // otherwise report only that it was false.
        QVERIFY2(f->FldTagValue().startsWith(stored), qPrintable(f->FldTagValue()));
    }

    // Typing a value, Tab, a label, Tab and the next value: Tab goes along the row to
    // the label, then to the next row's value; nothing typed is written over.
    void userValuesTabGoesAlongTheRow()
    {
        KXPField *f = Fld(QStringLiteral("kind"));
        f->setFldEditTag(QStringLiteral("RADIO"));
        f->setFldTagSource(QStringLiteral("Values"));
        f->setFldTagValue(QString());
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Focus(QStringLiteral("kind"));
        QTreeWidget *list = Panels->tlUserValues;
        const auto openEditor = [list]() -> QLineEdit * {
            // Deletes closed editors at once. After Tab one editor closes and another opens, and
            // only the new one should be found.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (QLineEdit *e : list->viewport()->findChildren<QLineEdit *>())
                if (e->isVisible())
                    return e;
            return nullptr;
        };
        // Two rows are needed: the second Tab has to move from the label of the first row to the
        // value of the second.
        Panels->dxBarBtnAddClick();
        Panels->dxBarBtnAddClick();
        QCOMPARE(list->topLevelItemCount(), 2);
        const QRect first = list->visualRect(list->indexFromItem(list->topLevelItem(0), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        QTRY_VERIFY(openEditor());
        QTest::keyClicks(openEditor(), QStringLiteral("a=b,c"));
        QTest::keyClick(openEditor(), Qt::Key_Tab);
        QTRY_VERIFY(openEditor());
        // Row 0, column 1: the first Tab went sideways to the label and not down to the next
        // value.
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(list->currentIndex().column(), 1);
        QTest::keyClicks(openEditor(), QStringLiteral("Label, with \"quote\""));
        QTest::keyClick(openEditor(), Qt::Key_Tab);
        QTRY_VERIFY(openEditor());
        // Row 1, column 0: from the last column Tab goes on to the start of the next row.
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(list->currentIndex().column(), 0);
        QTest::keyClicks(openEditor(), QStringLiteral("x"));
        // Shift+Tab goes the same way back, from the value of row 1 to the label of row 0. Leaving
        // the cell also stores the "x" typed there.
        QTest::keyClick(openEditor(), Qt::Key_Backtab);
        QTRY_VERIFY(openEditor());
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(list->currentIndex().column(), 1);
        // Closes the editor that Shift+Tab opened on the first label. The label stored earlier
        // must survive this.
        QTest::keyClick(openEditor(), Qt::Key_Escape);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("a=b,c"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Label, with \"quote\""));
        // The cells show the plain text, but the field holds the coded form: a=b,c becomes
        // a&#61;b&#44;c, and the quotes around the word quote are doubled. The second row has a
        // value and an empty label.
        QCOMPARE(f->FldTagValue(),
                 QStringLiteral("\"a&#61;b&#44;c\",\"Label&#44; with \"\"quote\"\"\"|\"x\",\"\""));
    }

    void viewTagRows()
    {
        Focus(QStringLiteral("qty"));
        KXPField *f = Fld(QStringLiteral("qty"));
        QVERIFY(Button(QStringLiteral("Formatted Text"))->isChecked());
        Post(Panels->vgViewTag, V(QStringLiteral("vgrFormat")), QStringLiteral("Number"));
        QCOMPARE(f->FldViewFormat(), QStringLiteral("Number"));
        // The format chooses one group of rows: number rows appear, while the rows for string
        // functions and named dates stay hidden.
        QVERIFY(Shown(V(QStringLiteral("vgrDigitNo"))));
        QVERIFY(!Shown(V(QStringLiteral("vgrStringFunc"))));
        QVERIFY(!Shown(V(QStringLiteral("vgrDTNamedFormat"))));
        // Three states: checked -1, unchecked 0, grayed -2.
        TPropRow *lead = V(QStringLiteral("vgrLeadDigit"));
        Post(Panels->vgViewTag, lead, QStringLiteral("True"));
        QCOMPARE(f->FldLeadingDigit(), -1);
        Post(Panels->vgViewTag, lead, QStringLiteral("False"));
        QCOMPARE(f->FldLeadingDigit(), 0);
        // An empty QVariant is the grayed state. It stores its own number, -2, and is not the same
        // as unchecked.
        Post(Panels->vgViewTag, lead, QVariant());
        QCOMPARE(f->FldLeadingDigit(), -2);
        // The opposite direction: the numbers in the field must come back as row states. -1 shows
        // as "True", and the -2 stored above shows as a null row.
        f->setFldUseParens(-1);
        Focus(QStringLiteral("qty"));
        QVERIFY(V(QStringLiteral("vgrLeadDigit"))->IsNull());
        QCOMPARE(V(QStringLiteral("vgrUseParen"))->Text(), QStringLiteral("True"));
        Post(Panels->vgViewTag, V(QStringLiteral("vgrFormat")), QStringLiteral("None"));
        QVERIFY(!Shown(V(QStringLiteral("vgrDigitNo"))));
        // Named formats: the name's key; an unknown name 0.
        Post(Panels->vgViewTag, V(QStringLiteral("vgrFormat")), QStringLiteral("Date/Time"));
        // The list of named formats has no blank entry, unlike the HREF list at the end of this
        // test.
        QVERIFY(!V(QStringLiteral("vgrDTNamedFormat"))->Items.contains(QString()));
        Post(Panels->vgViewTag, V(QStringLiteral("vgrDTNamedFormat")), QStringLiteral("dmY"));
        // The field stores the key of the chosen format, here 7 for "dmY", and not its name.
        QCOMPARE(f->FldDtFormat(), 7);
        // Width emptied stores 0.
        f->setFldImageWidth(80);
        // The width was set to 80 just before, so the 0 found after emptying the row was really
        // written.
        Click(QStringLiteral("Image"));
        QCOMPARE(f->FldViewTag(), QStringLiteral("IMAGE"));
        QVERIFY(Shown(V(QStringLiteral("vgrWidth"))));
        // With the Image tag the custom attributes row sits under the image rows, so its
        // visibility follows that parent.
        QCOMPARE(V(QStringLiteral("vgrViewCustomAttributes"))->Parent(), V(QStringLiteral("vgrImage")));
        Post(Panels->vgViewTag, V(QStringLiteral("vgrWidth")), QVariant());
        QCOMPARE(f->FldImageWidth(), 0);
        // The HREF list: an empty item, then every field.
        QCOMPARE(V(QStringLiteral("vgrHrefFld"))->Items.first(), QString());
        QVERIFY(V(QStringLiteral("vgrHrefFld"))->Items.contains(QStringLiteral("photo")));
    }

    void eventsEditorDefaultStoresNothing()
    {
        Focus(QStringLiteral("title"));
        KXPProject *p = P->Ctx->GeneratorProject;
        // Identifies the field's client script in the project. The last two parts are the table
        // and the field, so a script of another field would not be found with it.
        const KXPScriptKey key{QStringLiteral("Client"), QStringLiteral("Field"), QStringLiteral("Events"),
                               QStringLiteral("JavaScript"), QString(), QStringLiteral("items"), QStringLiteral("title")};
        // OK on the unchanged default: no script.
        Host.Editor = [](TTagCodeEdit &) { return true; };
        // The editor script answers OK without touching the text. The panels must notice that it
        // is still the default and store no script.
        Panels->vgrEventsEditPropertiesButtonClick();
        QCOMPARE(Host.Edits.last().Caption, QStringLiteral("Code Editor - title"));
        QVERIFY(!Host.Edits.last().Html);
        QVERIFY(Host.Edits.last().Text.contains(QStringLiteral("\"change\"")));
        QVERIFY(!p->Scripts()->Exists(key));
        // Own code is stored and shown.
        Host.Editor = [](TTagCodeEdit &E) { E.Text = QStringLiteral("  { \"change\": f }  "); return true; };
        Panels->vgrEventsEditPropertiesButtonClick();
        QVERIFY(p->Scripts()->Exists(key));
        // Stored without the blanks the script put around the code, and the row then shows this
        // same trimmed text.
        QCOMPARE(p->Scripts()->Find(key)->Code(), QStringLiteral("{ \"change\": f }"));
        QCOMPARE(E(QStringLiteral("vgrEvents"))->Text(), QStringLiteral("{ \"change\": f }"));
        // Cancel: nothing changes.
        Host.Editor = [](TTagCodeEdit &E) { E.Text.clear(); return false; };
        // The script empties the text before it returns false. If the panels used the text in
        // spite of the cancel, the stored script would be lost.
        Panels->vgrEventsEditPropertiesButtonClick();
        QVERIFY(p->Scripts()->Exists(key));
        // The default again, white space changed only: the script is removed.
        Host.Editor = [](TTagCodeEdit &E) {
            // The title field has the tag TEXT, so this is its default code with each tab turned
            // into two spaces. The strings differ, yet the panels must treat them as the same
            // code.
            E.Text = TagRules::DefaultEventsCode(QStringLiteral("TEXT")).replace(QStringLiteral("\t"), QStringLiteral("  "));
            return true;
        };
        Panels->vgrEventsEditPropertiesButtonClick();
        QVERIFY(!p->Scripts()->Exists(key));
    }

    void customEditTagHtml()
    {
        Focus(QStringLiteral("title"));
        KXPProject *p = P->Ctx->GeneratorProject;
        // A known starting value, so that the change to "b.js" below can be told from a value left
        // alone.
        p->setGlobalScripts(QStringLiteral("a.js"));
        KXPField *f = Fld(QStringLiteral("title"));
        // Cancel writes no template; the global pages are written back all the same.
        Host.Editor = [](TTagCodeEdit &E) {
            E.Text = QStringLiteral("<b>x</b>");
            E.GlobalScripts = QStringLiteral("b.js");
            E.GlobalStylesheets = QStringLiteral("site.css");
            return false;
        };
        Panels->vgrEditTemplatePropertiesButtonClick(1);
        QCOMPARE(Host.Edits.last().Caption, QStringLiteral("Custom Edit Tag (HTML)"));
        QVERIFY(Host.Edits.last().IncludePages);
        // The pages belong to the whole project and not to the field, and they are taken over even
        // though the script answered Cancel. The two template checks that follow show that the
        // field's part was dropped.
        QCOMPARE(p->GlobalScripts(), QStringLiteral("b.js"));
        QCOMPARE(p->GlobalStylesheets(), QStringLiteral("site.css"));
        QVERIFY(f->FldEditTemplate().isEmpty());
        QVERIFY(!p->Scripts()->Exists({QStringLiteral("Template"), QStringLiteral("Field"), QStringLiteral("EditTemplate"),
                                       p->CodeLanguage(), QStringLiteral("0"), QStringLiteral("items"), QStringLiteral("title")}));
        // So does Cancel of the Custom View Tag's editor.
        Host.Editor = [](TTagCodeEdit &E) {
            E.GlobalScripts = QStringLiteral("a.js");
            return false;
        };
        Panels->vgrViewTemplateEditPropertiesButtonClick(1);
        QCOMPARE(Host.Edits.last().Caption, QStringLiteral("Custom View Tag (HTML)"));
        // Only the script pages were changed this time, so the stylesheets checked next must still
        // be those from the first cancelled edit.
        QCOMPARE(p->GlobalScripts(), QStringLiteral("a.js"));
        QCOMPARE(p->GlobalStylesheets(), QStringLiteral("site.css"));
        QVERIFY(f->FldViewTemplate().isEmpty());
        // OK stores the template and the pages.
        Host.Editor = [](TTagCodeEdit &E) {
            E.Text = QStringLiteral("<b>x</b>\n");
            E.GlobalScripts = QStringLiteral("a.js|b.js");
            return true;
        };
        Panels->vgrEditTemplatePropertiesButtonClick(1);
        // The field itself holds just this short description of the template. The HTML is kept as
        // a script of the project, under the key below.
        QCOMPARE(f->FldEditTemplate(), QStringLiteral("{\"id\":\"custom\",\"name\":\"Custom\"}"));
        // Several pages are held in one string with "|" between them.
        QCOMPARE(p->GlobalScripts(), QStringLiteral("a.js|b.js"));
        const KXPScriptKey key{QStringLiteral("Template"), QStringLiteral("Field"), QStringLiteral("EditTemplate"),
                               p->CodeLanguage(), QStringLiteral("0"), QStringLiteral("items"), QStringLiteral("title")};
        // The line break at the end is kept, unlike in the events code, which is stored trimmed.
        QCOMPARE(p->Scripts()->Find(key)->Code(), QStringLiteral("<b>x</b>\n"));
        // Only white space: the template goes.
        Host.Editor = [](TTagCodeEdit &E) { E.Text = QStringLiteral("  \n"); return true; };
        // OK with blank text counts as removing the template: both the description in the field
        // and the script must go, or one would point to nothing.
        Panels->vgrEditTemplatePropertiesButtonClick(1);
        QVERIFY(f->FldEditTemplate().isEmpty());
        QVERIFY(!p->Scripts()->Exists(key));
    }

    void customValueCommit()
    {
        KXPField *f = Fld(QStringLiteral("qty"));
        f->setFldEditTag(QStringLiteral("HIDDEN"));
        Focus(QStringLiteral("qty"));
        TPropRow *r = E(QStringLiteral("vgrHiddenValue"));
        Post(Panels->vgEditTag, r, QStringLiteral("DateTime.Now"));
        QVERIFY(f->FldHiddenValue().isEmpty());   // written on commit only
        // Stands for leaving the cell. In spite of its name the handler also takes rows of the
        // Edit Tag grid, as this one is.
        Panels->vgViewTagEdited(r);
        QCOMPARE(f->FldHiddenValue(), QStringLiteral("DateTime.Now"));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{ExpressionNoteText(11)});
        // Not for a read-only field: the error, the row cleared, the value kept.
        Env.Dialogs.Clear();
        f->setFldReadOnly(true);
        // There is no Focus after the field became read-only, so the state of the field has to be
        // looked at when the value is committed, not when the row was loaded.
        Post(Panels->vgEditTag, r, QStringLiteral("1"));
        Panels->vgViewTagEdited(r);
        QCOMPARE(f->FldHiddenValue(), QStringLiteral("DateTime.Now"));
        QVERIFY(r->Text().isEmpty());
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
    }

    // A custom value typed into its cell and left with Enter, Tab or Shift+Tab is stored;
    // Escape stores nothing.
    void customValueTypedAndLeft_data()
    {
        // The key travels as an int and is turned back into a Qt::Key when it is pressed.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Enter") << int(Qt::Key_Return) << "DateTime.Now";
        QTest::newRow("Tab") << int(Qt::Key_Tab) << "DateTime.Now";
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << "DateTime.Now";
    }
    void customValueTypedAndLeft()
    {
        QFETCH(int, key);
        QFETCH(QString, stored);
        KXPField *f = Fld(QStringLiteral("qty"));
        f->setFldEditTag(QStringLiteral("HIDDEN"));
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Focus(QStringLiteral("qty"));
        TPropRow *r = E(QStringLiteral("vgrHiddenValue"));
        TPropertyGrid *g = Panels->vgEditTag;
        const QRect cell = g->visualRect(g->Model()->IndexOf(r, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        // If the first click only selects the row, a second click on the same cell opens its
        // editor.
        if (!g->OpenEditor())
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY(g->OpenEditor());
        QTest::keyClicks(g->OpenEditor(), QStringLiteral("DateTime.Now"));
        QTest::keyClick(g->OpenEditor(), Qt::Key(key));
        // Retried, since the value may be stored only when the event loop runs after the key
        // press.
        QTRY_COMPARE(f->FldHiddenValue(), stored);
        // The whole list is compared, so the note must appear exactly once. This would catch a
        // value that is committed twice, once by the key and again when the editor closes.
        QCOMPARE(Env.Dialogs.Texts(), stored.isEmpty() ? QStringList() : QStringList{ExpressionNoteText(11)});
    }

    void searchOperatorsOfTheField()
    {
        // The field is passed in directly, so no Focus is needed. The two lists go to the host,
        // and a string field gets 14 entries in each.
        Panels->FillSearchOperators(Fld(QStringLiteral("title")));
        QCOMPARE(Host.Operators.size(), 14);
        QCOMPARE(Host.Operators2.size(), 14);
    }

    void lookupAllowSortResetsOperators()
    {
        KXPField *f = Fld(QStringLiteral("qty"));
        f->setFldTagLnkTable(QStringLiteral("items"));
        f->setFldTagLnkField(QStringLiteral("qty"));
        f->setFldTagLnkDisplay(QStringLiteral("title"));
        f->setFldTagLnkAllowSort(true);
        f->setFldSearchOperator(QStringLiteral("LIKE"));
        f->setFldTagLnkFilter(QStringLiteral("x > 1"));
        // The two Apply calls below take only the new setting and no field, so the field they act
        // on has to be made current here.
        Focus(QStringLiteral("qty"));
        Panels->ApplyLookupAllowSort(QStringLiteral("False"));
        QVERIFY(!f->FldTagLnkAllowSort());
        QVERIFY(!Host.Operators.contains(QStringLiteral("LIKE")));
        // LIKE is no longer among the operators offered once sorting is off, so the stored
        // operator falls back to "=" and does not keep a choice the list lacks.
        QCOMPARE(f->FldSearchOperator(), QStringLiteral("="));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{ShowAgainText(37)});
        Env.Dialogs.Clear();
        f->setFldTagLnkFilter(QString());
        Panels->ApplyLookupAllowSearch(QStringLiteral("True"));
        // Stored even though Allow Sort is still off from the call above. The user is only told
        // that the setting has no effect.
        QVERIFY(f->FldTagLnkAllowSearch());
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Allow Sort/Search is disabled. This setting has no effect.")});
    }

    void reportFieldRows()
    {
        // A report built on the "items" table. Its fields are added by hand below, with the type
        // and attributes the report rows depend on.
        KXPTable *r = P->App()->AddReport(QStringLiteral("rep"), QStringLiteral("items"));
        QVERIFY(r);
        r->setTblReportType(QStringLiteral("summary"));
        KXPField *qty = r->Fields()->Add(QStringLiteral("qty"));
        qty->setFldType(3);
        qty->setFldAttributes(0x4);
        qty->setFldGroupByLevel(1);
        KXPField *born = r->Fields()->Add(QStringLiteral("born"));
        born->setFldType(135);
        born->setFldAttributes(0x4);
        born->setFldSearch(true);
        // A local version of Focus, because that helper always selects the "items" table while
        // these fields belong to the report.
        const auto focus = [&](const QString &Name) {
            P->Db()->Tables()->Select(QStringLiteral("rep"));
            r->Fields()->Select(Name);
            Panels->RefreshTagPanels();
        };
        focus(QStringLiteral("qty"));
        QVERIFY(Shown(E(QStringLiteral("vgrFldReportSettings"))));
        TPropRow *grouping = E(QStringLiteral("vgrGroupingInterval"));
        QVERIFY(Shown(grouping));
        QCOMPARE(grouping->Items.size(), 8);
        QCOMPARE(grouping->Text(), QStringLiteral("Normal"));
        Post(Panels->vgEditTag, grouping, QStringLiteral("500s"));
        // The interval "500s" is split into two properties, the type "i" and the number 500.
        QCOMPARE(qty->FldGroupByType(), QStringLiteral("i"));
        QCOMPARE(qty->FldGroupByInterval(), qint64(500));
        QVERIFY(!Shown(E(QStringLiteral("vgrRelDays"))));   // not a searched date field
        // A searched date field of a summary report: the relative rows and the date interval.
        focus(QStringLiteral("born"));
        QVERIFY(!Shown(grouping));   // no grouping level
        QVERIFY(Shown(E(QStringLiteral("vgrDelimiterSeparatedValues"))));
        Post(Panels->vgEditTag, E(QStringLiteral("vgrRelWeeks")), QStringLiteral("True"));
        Post(Panels->vgEditTag, E(QStringLiteral("vgrRelDays")), QStringLiteral("True"));
        // Weeks was ticked before Days, yet Days comes first: the stored list has a fixed order
        // and does not follow the order of the clicks.
        QCOMPARE(born->FldRelativeDateOptions(), QStringLiteral("\"Relative Days\",\"Relative Weeks\""));
        Post(Panels->vgEditTag, E(QStringLiteral("vgrDateInterval")), QStringLiteral("Day"));
        QCOMPARE(born->FldDateInterval(), QStringLiteral("Day"));
        // An interval of Day asks for a default year, month and day. The quarter has no part in
        // it, so its row stays hidden.
        QVERIFY(Shown(E(QStringLiteral("vgrDefaultYear"))));
        QVERIFY(Shown(E(QStringLiteral("vgrDefaultMonth"))));
        QVERIFY(Shown(E(QStringLiteral("vgrDefaultDay"))));
        QVERIFY(!Shown(E(QStringLiteral("vgrDefaultQuarter"))));
        // Password and File fields have no report rows; nor has a table.
        Click(QStringLiteral("Password"));
        QVERIFY(!Shown(E(QStringLiteral("vgrFldReportSettings"))));
        // Back to the "items" table through the ordinary helper: the same field name, but a table
        // in place of a report.
        Focus(QStringLiteral("qty"));
        QVERIFY(!Shown(E(QStringLiteral("vgrFldReportSettings"))));
    }

    // What the panels show: the tag bars' buttons with their captions whole, the
    // field's tag pressed, the Edit Tag grid beginning with a category on the button
    // colour and filling its site.
    void panelsSeenWhole()
    {
        Window->show();
        Focus(QStringLiteral("title"));
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        int shown = 0;
        for (QToolBar *bar : {Panels->tbEditTag, Panels->tbViewAs})
            for (QAction *a : bar->actions())
                if (auto *w = qobject_cast<QToolButton *>(bar->widgetForAction(a)); w && w->isVisible()) {
                    // Counts only buttons that are on screen, since a tool bar moves those that do
                    // not fit into its extension menu. The check after the loop makes sure that it
                    // was not empty.
                    ++shown;
                    // The text must be narrower than the button. A wider caption would be cut off.
                    QVERIFY2(w->fontMetrics().horizontalAdvance(w->text()) < w->width(), qPrintable(w->text()));
                    QCOMPARE(w->isChecked(), a->isChecked());
                }
        QVERIFY(shown >= 2);
        QVERIFY(Button(QStringLiteral("Text"))->isChecked());
        TPropertyGrid *g = Panels->vgEditTag;
        QVERIFY(g->isVisible());
        QVERIFY(g->height() > EditSite->height() / 2);
        QModelIndex first;
        // Looks for the first top-level row that is not hidden and stops there, because the loop
        // condition also tests whether an index has been found.
        for (int r = 0; r < g->Model()->rowCount() && !first.isValid(); ++r)
            if (!g->isRowHidden(r, QModelIndex()))
                first = g->Model()->index(r, 1);
        QVERIFY(first.isValid() && g->Model()->RowOf(first)->IsCategory);
        // No row selected: the category shows its own colour, not the highlight.
        g->selectionModel()->clear();
        const QImage shot = g->viewport()->grab().toImage();
        const QRect head = g->visualRect(first);
        // Samples a point 4 pixels inside the right edge at mid-height. The rectangle is in
        // logical pixels and the grabbed image in device pixels, hence the scaling: at a ratio of
        // 2, the point (100, 10) is pixel (200, 20).
        QCOMPARE(shot.pixelColor((QPointF(head.right() - 4, head.center().y()) * shot.devicePixelRatio()).toPoint()),
                 g->palette().color(QPalette::Button));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("text") << "title";
        QTest::newRow("date") << "born";
        QTest::newRow("blob") << "photo";
    }
    void screenshots()
    {
        QFETCH(QString, field);
        // The blob field gets the FILE tag and the date field a date format, so that the pictures
        // show the rows that belong to them.
        if (field == QLatin1String("photo"))
            Fld(field)->setFldEditTag(QStringLiteral("FILE"));
        if (field == QLatin1String("born"))
            Fld(field)->setFldViewFormat(QStringLiteral("Date/Time"));
        Window->show();
        Focus(field);
        Panels->vgEditTag->expandAll();
        Panels->vgViewTag->expandAll();
        // The offscreen platform is let through even if it reports no exposed window, since
        // grabbing renders the widgets without a screen.
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()) || QGuiApplication::platformName() == QLatin1String("offscreen"));
        const QImage shot = Window->grab().toImage();
        QVERIFY(!shot.isNull());
        const QByteArray dir = qgetenv("VBX_SCREENSHOT_DIR");
        // Without the environment variable the pictures go into the test's own directory. A folder
        // that is named must already exist, because QImage::save creates no directories.
        const QString folder = dir.isEmpty() ? Env.Dir.path() : QString::fromLocal8Bit(dir);
        QVERIFY(shot.save(folder + QStringLiteral("/tagpanels_") + QTest::currentDataTag() + QStringLiteral(".png")));
    }
};

// The .moc file is included after this line because the class with Q_OBJECT is defined in a source
// file, so its meta-object code has to be compiled here as well.
VBX_TEST_MAIN(TestTagPanelsUi)
#include "tst_tagpanels_ui.moc"
