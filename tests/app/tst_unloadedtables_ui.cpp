// "Load tables dynamically" on a real SQLite file: every dialog and panel that lists
// a table's fields, opened on a table whose fields were not read yet, lists them
// (the library reads them when they are first asked for), and the Master/Detail
// diagram keeps what it was handed. Walks over the whole project (the Tables grid,
// a custom view's rename) read no table; the report dialogs and the query builder
// offer what the tree offers and read the one the user chooses.
#include "testmain.h"
#include "testmodal.h"
#include "testsupport_mainform.h"
#include "app/Designer.h"
#include "designer/ChildFieldForm.h"
#include "designer/FieldsGrid.h"
#include "designer/LookupTablePanel.h"
#include "designer/TablesGridController.h"
#include "designer/TablesGridModel.h"
#include "database/QueryBuilderForm.h"
#include "database/QueryBuilderView.h"
#include "extensions/ExtensionForm.h"
#include "relations/RelationshipsPanel.h"
#include "relations/TfrmRelationships.h"
#include "reports/ReportDialogs.h"
#include "security/AdvSecuForm.h"
#include "security/SecurityTab.h"
#include "widgets/PropertyGrid.h"
#include "widgets/SettingForm.h"
#include "widgets/SmallDialogs.h"
#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QScopeGuard>
#include <memory>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// The REFERENCES clause gives the mediatype/track relationship that the Master/Detail tests rely
// on. In users only id and level are integers, which is why the User Level list is expected to
// leave out login and pwd.
const QStringList Statements{
    QStringLiteral("CREATE TABLE mediatype (id INTEGER PRIMARY KEY, name VARCHAR(20))"),
    QStringLiteral("CREATE TABLE track (id INTEGER PRIMARY KEY, mediatype_id INTEGER REFERENCES mediatype (id), "
                   "title VARCHAR(40))"),
    QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY, login VARCHAR(20), pwd VARCHAR(20), level INTEGER)"),
};

QStringList ComboItems(const QComboBox *Combo)
{
    // Blank entries are kept: several expected lists begin with "". Tests that do not want them
    // filter them out themselves.
    QStringList l;
    for (int i = 0; i < Combo->count(); ++i)
        l << Combo->itemText(i);
    return l;
}

// The list dropped (which fills it) and closed, then the item clicked in it dropped again.
bool Choose(QComboBox *Combo, const QString &Text)
{
    Combo->showPopup();
    Combo->hidePopup();
    return RealModal::ChooseInPopup(Combo, Text);
}

// An extension of the styling kind with a setting per field.
const char Styled[] = R"(<?xml version="1.0"?>
<qv-extension id="st" name="Styled" version="1" type="Styling" author="t">
  <Project>
    <Database><Table>
      <Attribute name="mode" option="a,b"/>
      <Field><Attribute name="note"/></Field>
    </Table></Database>
  </Project>
</qv-extension>)";

// The items of the list a property grid row opens for editing.
QStringList EditorItems(TPropertyGrid *Grid, TPropRow *Row)
{
    // The two markers in parentheses make a missing row or a missing list show up in the
    // comparison as such, instead of looking like a list without fields.
    if (!Row)
        return {QStringLiteral("(no row)")};
    Grid->setFocus();
    Grid->EditRow(Row);
    auto *combo = qobject_cast<QComboBox *>(Grid->OpenEditor());
    // The texts are copied while the editor is open, because the combo box belongs to the editor
    // that CloseEditor ends.
    const QStringList items = combo ? ComboItems(combo) : QStringList{QStringLiteral("(no list)")};
    Grid->CloseEditor();
    return items;
}

// The list the child lookup dialog opens on a click in the cell of a row (by its
// column name) and record; nullptr when none opened.
QComboBox *OpenChildCell(TfrmChildField &Form, const QString &Column, int Record)
{
    QTreeWidgetItem *row = nullptr;
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < Form.vgChildField->topLevelItemCount(); ++i)
        items << Form.vgChildField->topLevelItem(i);
    // Breadth-first search: a row is taken from the front and its children go to the back, so
    // nested rows are found too. The loop stops at the first match, or with row still null when
    // the queue runs empty.
    while (!items.isEmpty() && !row) {
        QTreeWidgetItem *it = items.takeFirst();
        if (it->data(0, Qt::UserRole).toString() == Column)
            row = it;
        for (int i = 0; i < it->childCount(); ++i)
            items << it->child(i);
    }
    if (!row)
        return nullptr;
    Form.vgChildField->scrollToItem(row);
    const QRect r = Form.vgChildField->visualItemRect(row);
    // Section 0 holds the captions, so record 0 is section 1. The 10 pixels move the click off the
    // section's left edge into the cell.
    const int x = Form.vgChildField->header()->sectionViewportPosition(Record + 1) + 10;
    QTest::mouseClick(Form.vgChildField->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
    // An editor closed by the click may be waiting for deleteLater. Deleting it now leaves just
    // the new list under the viewport; with an old one still there the count below would be 2 and
    // the function would return nullptr.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QComboBox *> lists = Form.vgChildField->viewport()->findChildren<QComboBox *>();
    return lists.size() == 1 ? lists.first() : nullptr;
}

// The names of the fields an object has read, in their order.
QStringList LoadedNames(const KXPDatabase *Db, const QString &Table)
{
    // LoadedFields() gives what is already there, whereas Fields() reads the table on demand.
    // Checks on whether something was read have to use this one, or they would cause the read
    // themselves.
    const KXPTable *t = Db->Table(Table);
    return t ? t->LoadedFields()->Names() : QStringList();
}

} // namespace

// Each test makes its TAppContext and then its TMainForm as locals and hands both to Start, which
// the helpers below depend on. The window is therefore destroyed before the context it points to.
class TestUnloadedTables : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Counts the calls of Start over the whole run and is not reset by init, so every data row
    // gets a database file of its own: music1.db, music2.db and so on. The extension case names
    // its folder with it too.
    int FCount = 0;
    // Ctx and Form point to locals of the running test, set by Start. The helpers may be called
    // only after Start and while that test function is still running; afterwards the pointers
    // dangle until the next Start.
    TAppContext *Ctx = nullptr;
    TMainForm *Form = nullptr;

    // A new window on a new project connected to its own file, every object listed
    // and none read; Extra more tables (extra_001 ...) beside the three.
    bool Start(TAppContext &C, TMainForm &F, int Extra = 0)
    {
        Ctx = &C;
        Form = &F;
        const QString file = Env.Dir.filePath(QStringLiteral("music%1.db").arg(++FCount));
        QString error;
        QStringList statements = Statements;
        // Numbers are padded to three digits: 1 gives extra_001 and 40 gives extra_040. With Extra
        // at 0 the loop adds nothing and the file has the three basic tables.
        for (int i = 1; i <= Extra; ++i)
            statements << QStringLiteral("CREATE TABLE extra_%1 (id INTEGER PRIMARY KEY, label VARCHAR(20))")
                              .arg(i, 3, 10, QLatin1Char('0'));
        // QVERIFY returns without a value and so cannot be used in a function returning bool.
        // Calling qVerify directly records the failure with the error text, and the comma operator
        // then returns false to the caller's own QVERIFY.
        if (!MakeSqliteFile(file, statements, error))
            return QTest::qVerify(false, "MakeSqliteFile", qPrintable(error), __FILE__, __LINE__), false;
        CreateMainForm(C, F, Env.Dir.path());
        F.resize(1200, 760);
        F.show();
        F.Project()->NewProj();
        // Set on the new project before connecting, so that connecting lists the tables without
        // reading their fields. Set afterwards, it would come too late for the loop below, which
        // checks that nothing was read.
        C.GeneratorProject->setLoadTablesDynamically(true);
        if (!ConnectSqlite(C, F, QStringLiteral("music"), file, error))
            return QTest::qVerify(false, "ConnectSqlite", qPrintable(error), __FILE__, __LINE__), false;
        // The starting point of every test here: a table already read at this stage would let the
        // later "was read on demand" checks pass without proving anything.
        for (const QString &t : {QStringLiteral("mediatype"), QStringLiteral("track"), QStringLiteral("users")})
            if (Db()->Table(t)->TblLoaded() || !LoadedNames(Db(), t).isEmpty())
                return QTest::qVerify(false, "not loaded", qPrintable(t), __FILE__, __LINE__), false;
        return true;
    }
    KXPDatabase *Db() const { return Ctx->GeneratorApp->Database(); }

    // The tables and views whose fields were read.
    QStringList ReadObjects() const
    {
        // Custom views are left out by the check on the kind, so adding one does not change the
        // result. Names come in the order of the database's table list, which the expected lists
        // follow.
        QStringList names;
        for (const auto &t : *Db()->Tables())
            if ((t->Kind() == KXPTableKind::Table || t->Kind() == KXPTableKind::View) && t->TblLoaded())
                names << t->Name();
        return names;
    }

    // A click on the command's button of a tool bar of the window.
    bool ClickCommand(const QString &Name)
    {
        QAction *a = Form->Action(Name);
        // An action may sit on several tool bars, or on one that is hidden; the first visible and
        // enabled button is clicked. An unknown command gives a null action, no button is found,
        // and the result is false.
        for (QToolBar *bar : Form->findChildren<QToolBar *>())
            if (QWidget *w = a ? bar->widgetForAction(a) : nullptr; w && w->isVisible() && w->isEnabled()) {
                QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
                return true;
            }
        return false;
    }

    // "Show Loaded Tables Only" switched on through its command.
    bool ShowLoadedOnly()
    {
        // Triggering a disabled action does nothing, so that case is reported first. The return
        // value is the window's state after the trigger, not an assumption that it worked.
        QAction *only = Form->Action(QStringLiteral("dxBarBtnShowLoadedTablesOnly"));
        if (!only || !only->isEnabled())
            return false;
        only->trigger();
        return Form->IsShowLoadedTablesOnly();
    }

    // Selects the object's node in the tree, as a click does.
    bool SelectObject(const QString &Name)
    {
        // Looks in the "Tables" group, so a custom view is not found here. Selecting an unread
        // table reads its fields, so tests call this on the table that may be read and leave the
        // one under test alone.
        QStandardItem *item = Form->DbTree()->Model()->ObjectItem(QStringLiteral("Tables"), Name);
        return item && SelectNode(*Form, item->index(), Name);
    }

    // A mouse click on the fields grid's row of the field, on its name.
    bool ClickField(const QString &Name)
    {
        // The grid must be on the current page, or the mouse click below would land on a widget
        // that is not shown.
        if (Form->PageControl1->currentWidget() != Form->TabFields)
            ClickTab(Form->PageControl1, Form->TabFields);
        TFieldsGridController *fields = Form->Designer()->Fields();
        const QModelIndex i = fields->Model()->IndexOf(fields->Model()->FindFieldRow(Name), fields->Model()->Col(colFieldName));
        if (!i.isValid())
            return false;
        fields->Grid()->scrollTo(i);
        QTest::mouseClick(fields->Grid()->viewport(), Qt::LeftButton, {}, fields->Grid()->visualRect(i).center());
        // Success means the focus really moved to the field's row, not just that a click was sent.
        return fields->Grid()->FocusedRow() == fields->Model()->FindFieldRow(Name);
    }

    // "track"."mediatype_id" looks its value up in Table (as a project stored so),
    // the field is clicked and its Lookup Table panel shown; Table stays unread.
    TLookupTablePanel *ShowLookupOf(const QString &Table)
    {
        // Fields() reads track if needed, and that is intended: only the table looked up has to
        // stay unread.
        KXPField *f = Db()->Table(QStringLiteral("track"))->Fields()->Item(QStringLiteral("mediatype_id"));
        if (!f)
            return nullptr;
        // The lookup is written straight into the field, naming mediatype's id and name as plain
        // strings. Choosing them in the panel would have read the table before the list under test
        // was opened.
        f->setFldEditTag(QStringLiteral("SELECT"));
        f->setFldTagSource(QStringLiteral("Table"));
        f->setFldTagLnkTable(Table);
        f->setFldTagLnkField(QStringLiteral("id"));
        f->setFldTagLnkDisplay(QStringLiteral("name"));
        // The order matters: track is selected, then the lookup table is checked to be still
        // unread, then the field is clicked. After that, whatever reads the table is the panel or
        // a dialog opened from it.
        if (!SelectObject(QStringLiteral("track")) || Db()->Table(Table)->TblLoaded() || !ClickField(QStringLiteral("mediatype_id")))
            return nullptr;
        // The dock need not be visible as soon as the click returns, so events are processed until
        // it is, up to qWaitFor's default limit of 5 seconds.
        if (!QTest::qWaitFor([this] { return Form->dpLookupTable->isVisible(); }))
            return nullptr;
        return Form->LookupTablePanel();
    }

    // The Master/Detail dock of the selected table, its Modify... clicked; Act runs on
    // the diagram, then OK is clicked.
    bool ModifyRelationships(const std::function<void(TfrmRelationships &)> &Act)
    {
        if (!Form->RunCommand(QStringLiteral("dxBarBtnMasterDetail")))
            return false;
        TRelationshipsPanel *panel = Form->RelationsPanel();
        if (!panel)
            return false;
        bool ran = false;
        // The handler is set before the click, because the click returns only once the modal
        // dialog has closed. For the same reason it may capture the locals by reference. Another
        // kind of dialog is closed and leaves ran false, so the caller fails instead of hanging.
        RealModal::CloseNextModal([&](QWidget *Modal) {
            auto *dlg = qobject_cast<TfrmRelationships *>(Modal);
            if (!dlg) {
                Modal->close();
                return;
            }
            ran = true;
            Act(*dlg);
            QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(panel->Toolbar->widgetForAction(panel->dxBarBtnEditRelationships), Qt::LeftButton);
        return ran;
    }

private slots:
    void init()
    {
        // Qt Test calls init before every data row, so settings changed or dialogs recorded by one
        // row do not reach the next.
        Env.ResetSettings();
        Env.Dialogs.Clear();
    }

    // Each place opened on a table not loaded yet: the fields it lists.
    void listsTheFieldsOfATableNotLoaded_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("Security tab: login name field") << "security" << "users"
                                                        << QStringList{"", "id", "login", "pwd", "level"};
        QTest::newRow("Advanced Security: User ID Field") << "advsecu" << "users"
                                                          << QStringList{"(Disabled)", "id", "login", "pwd", "level"};
        // Only the integer fields of users qualify as a level, so login and pwd are missing, while
        // the User ID list above offers all four.
        QTest::newRow("Advanced Security: User Level Field") << "advsecu level" << "users"
                                                             << QStringList{"(Disabled)", "id", "level"};
        QTest::newRow("Copy Field Settings: target fields") << "copy" << "mediatype" << QStringList{"id", "name"};
        QTest::newRow("Master/Detail: box of the master") << "diagram" << "mediatype" << QStringList{"id", "name"};
        // Shared by the lookup rows: the blank entry comes first, then mediatype's fields in table
        // order. Lists where nothing can be left unset, such as the fields to add, have no blank
        // entry.
        const QStringList lookup{"", "id", "name"};
        QTest::newRow("Lookup Table: Link field") << "lookup vgrLinkFld" << "mediatype" << lookup;
        QTest::newRow("Lookup Table: Display field") << "lookup vgrLinkDispFld1" << "mediatype" << lookup;
        QTest::newRow("Lookup Table: Order field") << "lookup vgrLinkOrderFld" << "mediatype" << lookup;
        QTest::newRow("Lookup Table: Filter field") << "lookup vgrFilterFld1" << "mediatype" << lookup;
        QTest::newRow("Child lookup fields: Link field") << "child LinkField" << "mediatype" << lookup;
        QTest::newRow("Child lookup fields: Display field") << "child DisplayField1" << "mediatype" << lookup;
        QTest::newRow("Child lookup fields: Filter field") << "child FilterField" << "mediatype" << lookup;
        QTest::newRow("Auto fill: source fields") << "autofill" << "mediatype" << lookup;
        QTest::newRow("Allow add: fields to add") << "allowadd" << "mediatype" << QStringList{"id", "name"};
        QTest::newRow("Extensions: Fields grid") << "extension" << "mediatype" << QStringList{"id", "name"};
    }

    void listsTheFieldsOfATableNotLoaded()
    {
        QFETCH(QString, place);
        QFETCH(QString, table);
        QFETCH(QStringList, listed);
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(Start(ctx, form));
        QStringList seen;
        if (place == QLatin1String("security")) {
            ClickTab(form.PageControl2, form.TabSecurity);
            TSecurityTab *tab = form.SecurityTab();
            QVERIFY(tab);
            // A click toggles the box, so it is sent only when the box is off. The point 8 pixels
            // from the left at half height falls on the box itself, where the centre of a wide
            // check box might hit empty space.
            if (!tab->chkSecuUseTbl->isChecked())
                QTest::mouseClick(tab->chkSecuUseTbl, Qt::LeftButton, {}, QPoint(8, tab->chkSecuUseTbl->height() / 2));
            QVERIFY(tab->chkSecuUseTbl->isChecked());
            // The table comes first: the user name list draws its fields from the table chosen
            // here.
            QVERIFY(Choose(tab->cbSecuTbl, table));
            QVERIFY(Choose(tab->cbSecuUserNameField, QStringLiteral("login")));
            seen = ComboItems(tab->cbSecuUserNameField);
            QCOMPARE(tab->cbSecuUserNameField->currentText(), QStringLiteral("login"));
        } else if (place.startsWith(QLatin1String("advsecu"))) {
            // The security settings are stored in the project before the tab is opened, as in a
            // saved project, so no list on the tab has to be used to get the advanced button
            // enabled.
            KXPProject *p = ctx.GeneratorProject;
            p->setSecurityType(QStringLiteral("Use Table"));
            p->setUserTable(table);
            p->setUserNameField(QStringLiteral("login"));
            p->setPasswordField(QStringLiteral("pwd"));
            ClickTab(form.PageControl2, form.TabSecurity);
            TSecurityTab *tab = form.SecurityTab();
            QVERIFY(tab);
            QVERIFY(tab->btnUserLevel->isEnabled());
            const bool level = place.endsWith(QLatin1String("level"));
            RealModal::CloseNextModal([&](QWidget *Modal) {
                if (auto *adv = qobject_cast<TfrmAdvSecu *>(Modal))
                    seen = ComboItems(level ? adv->dxBarCbUserLevelField : adv->dxBarCbUserIDField);
                // Outside the type check, so that an unexpected dialog is closed too. seen then
                // stays empty and the comparison at the end fails, instead of the test waiting for
                // ever.
                static_cast<QDialog *>(Modal)->reject();
            });
            QTest::mouseClick(tab->btnUserLevel, Qt::LeftButton);
        } else if (place == QLatin1String("copy")) {
            RealModal::CloseNextModal([&](QWidget *Modal) {
                if (auto *f = qobject_cast<TfrmSetting *>(Modal)) {
                    // The values are posted to the grid's model instead of being chosen in lists.
                    // The fields then appear as child rows of the target table row, and their
                    // captions are collected.
                    f->Grid()->Model()->PostValue(f->Grid()->Row(QStringLiteral("rSourceTable")), QStringLiteral("track"));
                    f->Grid()->Model()->PostValue(f->Grid()->Row(QStringLiteral("rTargetTable")), table);
                    for (int i = 0; f->rTargetTable && i < f->rTargetTable->ChildCount(); ++i)
                        seen << f->rTargetTable->Child(i)->Caption;
                }
                static_cast<QDialog *>(Modal)->reject();
            });
            QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnCopyFieldSettings")));
        } else if (place.startsWith(QLatin1String("lookup "))) {
            TLookupTablePanel *panel = ShowLookupOf(table);
            QVERIFY(panel);
            TPropertyGrid *grid = panel->vgLookupTable;
            // "lookup " has 7 characters, so "lookup vgrLinkFld" leaves the row name vgrLinkFld.
            seen = EditorItems(grid, grid->Row(place.mid(7)));
        } else if (place.startsWith(QLatin1String("child "))) {
            // The rest of place after the 6 characters of "child " is the column whose list is
            // opened: "child LinkField" gives LinkField. ShowLookupOf has already checked that the
            // table is unread.
            TLookupTablePanel *panel = ShowLookupOf(table);
            QVERIFY(panel);
            bool shown = false;
            RealModal::CloseNextModal([&](QWidget *Modal) {
                if (auto *child = qobject_cast<TfrmChildField *>(Modal)) {
                    // Set before any list is opened, so a dialog that never came fails on shown,
                    // while a list that did not open fails on the comparison of the fields.
                    shown = true;
                    // The first child's lookup table chosen in its list, then the list
                    // of the column clicked.
                    if (QComboBox *tables = OpenChildCell(*child, QStringLiteral("LookupTable"), 0);
                        tables && RealModal::ChooseInPopup(tables, table))
                        if (QComboBox *list = OpenChildCell(*child, place.mid(6), 0))
                            seen = ComboItems(list);
                }
                static_cast<QDialog *>(Modal)->reject();
            });
            // A tool bar can hide buttons it has no room for, so the button is checked to be
            // visible before the click.
            QWidget *button = panel->dxBarDockCtrlLookupTable->widgetForAction(panel->dxBarBtnLookupAdvanced);
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(shown);
        } else if (place == QLatin1String("autofill") || place == QLatin1String("allowadd")) {
            TLookupTablePanel *panel = ShowLookupOf(table);
            QVERIFY(panel);
            const bool autofill = place == QLatin1String("autofill");
            bool shown = false;
            RealModal::CloseNextModal([&](QWidget *Modal) {
                if (auto *fill = qobject_cast<TfrmAutoFill *>(Modal)) {
                    shown = true;
                    // The rows of this grid are the fields to be filled, here track's title; the
                    // list opened in the row offers the source fields from mediatype.
                    seen = EditorItems(fill->tlAutoFill, fill->tlAutoFill->Row(QStringLiteral("title")));
                } else if (auto *add = qobject_cast<TfrmCheckList *>(Modal)) {
                    shown = true;
                    for (int i = 0; i < add->ItemList->count(); ++i)
                        seen << add->ItemList->item(i)->text();
                }
                static_cast<QDialog *>(Modal)->reject();
            });
            TPropertyGrid *grid = panel->vgLookupTable;
            TPropRow *row = grid->Row(autofill ? QStringLiteral("vgrAutoFill") : QStringLiteral("vgrAllowAdd"));
            QVERIFY(row);
            // The button at the right of the row's box clicked.
            const QModelIndex cell = grid->Model()->IndexOf(row, 1);
            // Scrolled into view first, since the rectangle of a cell outside the viewport is no
            // place to click. The button's position is worked out from that rectangle by the
            // delegate's own function.
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              TPropertyGridDelegate::CheckButtonRect(grid->visualRect(cell)).center());
            QVERIFY(shown);
        } else if (place == QLatin1String("extension")) {
            const QString app = Env.Dir.filePath(QStringLiteral("app%1").arg(FCount)) + QLatin1Char('/');
            QVERIFY(QDir().mkpath(app + QStringLiteral("extensions")));
            QFile xml(app + QStringLiteral("extensions/s.xml"));
            QVERIFY(xml.open(QIODevice::WriteOnly));
            xml.write(Styled);
            xml.close();
            // The extension file and the folder setting must both be in place before the command
            // opens the dialog. The folder name ends in a slash because file names are appended to
            // it directly.
            ctx.AppFolder = app;
            bool shown = false;
            form.OnExtensionDialog = [&](TfrmExtension &Ext) {
                // The zero timer puts the work off until the dialog's event loop runs, so the
                // clicks meet a dialog that is already shown. With Ext as context object, the call
                // is dropped if the dialog is destroyed first.
                QTimer::singleShot(0, &Ext, [&] {
                    shown = true;
                    for (int i = 0; i < Ext.Rows().size(); ++i)
                        if (Ext.Rows()[i].Name == QLatin1String("Styled")) {
                            Ext.SetRowEnabled(i, true);
                            Ext.SetCurrentRow(i);
                        }
                    ClickTab(Ext.pcExt, Ext.pcExt->widget(1));
                    ClickTab(Ext.pcSettings, Ext.dgFld);
                    // Column 0 holds the table and column 2 the field. Lines with an empty field
                    // column are skipped, so mediatype contributes just id and name.
                    for (QTreeWidgetItemIterator it(Ext.dgFld); *it; ++it)
                        if ((*it)->text(0) == table && !(*it)->text(2).isEmpty())
                            seen << (*it)->text(2);
                    Ext.reject();
                });
            };
            QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnExt")));
            QVERIFY(shown);
        } else if (place == QLatin1String("diagram")) {
            QVERIFY(SelectObject(QStringLiteral("track")));
            // Selecting the detail table must not read its master. Without this check, the diagram
            // could find the fields already there and the read on demand would go untested.
            QVERIFY(!Db()->Table(table)->TblLoaded());
            QVERIFY(ModifyRelationships([&](TfrmRelationships &Dlg) {
                // If the diagram has no box for the table, seen stays empty and the comparison
                // below fails.
                if (const TDiagramBox *b = Dlg.FindTable(table, TItemType::itOriginal))
                    seen = b->Lines();
            }));
        }
        // The common end of all branches. A place that matches no branch leaves seen empty and
        // fails here as well.
        QCOMPARE(seen, listed);
        // Read once, with its keys: the object shows them in the tree too.
        QVERIFY(Db()->Table(table)->TblLoaded());
        QStandardItem *node = form.DbTree()->Model()->ObjectItem(QStringLiteral("Tables"), table);
        QVERIFY(node && form.DbTree()->Model()->hasChildren(node->index()));
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        ctx.GeneratorApp->SetModified(false);
    }

    // Modify... then OK without a change keeps every relationship of the table, the
    // one to an object not loaded (or not shown) too, with its flags.
    void modifyAndOkKeepsTheRelationships_data()
    {
        QTest::addColumn<bool>("loadedOnly");
        QTest::newRow("master not loaded") << false;
        QTest::newRow("loaded tables only shown") << true;
    }

    void modifyAndOkKeepsTheRelationships()
    {
        QFETCH(bool, loadedOnly);
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(Start(ctx, form));
        QVERIFY(SelectObject(QStringLiteral("track")));
        KXPProject *p = ctx.GeneratorProject;
        // Found by master and detail name; nothing in this test adds it, so it comes from track's
        // REFERENCES clause.
        KXPRelationship *r = p->GetRelationship(QStringLiteral("mediatype"), QStringLiteral("track"));
        QVERIFY(r);
        // The clause has no ON DELETE part. A relationship dropped by OK and built again from the
        // database would therefore come back without this flag, which the check after the dialog
        // would notice.
        r->setCascadeDelete(true);
        if (loadedOnly) {
            QAction *only = form.Action(QStringLiteral("dxBarBtnShowLoadedTablesOnly"));
            QVERIFY(only && only->isEnabled());
            only->trigger();
            QVERIFY(form.IsShowLoadedTablesOnly());
            // The unread master drops out of the listed objects while the project keeps its
            // relationship: the case in which a diagram built from the listed objects alone would
            // lose it. track is then selected again for the panel.
            QVERIFY(!ctx.ProjectObjects.Contains(QStringLiteral("mediatype")));
            QVERIFY(SelectObject(QStringLiteral("track")));
        }
        const int count = p->RelationshipCount();
        // Nothing is done on the diagram, so any difference found afterwards comes from opening it
        // and clicking OK.
        QVERIFY(ModifyRelationships([](TfrmRelationships &) {}));
        QCOMPARE(p->RelationshipCount(), count);
        // Looked up again, because OK may have replaced the relationship objects and the earlier
        // pointer may no longer be valid.
        r = p->GetRelationship(QStringLiteral("mediatype"), QStringLiteral("track"));
        QVERIFY(r);
        QVERIFY(r->CascadeDelete());
        QCOMPARE(r->FieldPairCount(), 1);
        // Field pairs are counted from 1, so the single pair has index 1.
        QCOMPARE(r->MasterField(1), QStringLiteral("id"));
        QCOMPARE(r->DetailField(1), QStringLiteral("mediatype_id"));
        // The dock lists it still.
        const QList<TRelationshipRow> rows = form.RelationsPanel()->Rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].MasterTable, QStringLiteral("mediatype"));
        QVERIFY(rows[0].Delete);
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        ctx.GeneratorApp->SetModified(false);
    }

    // The library's rule itself: the first ask reads the object, a failed read
    // leaves it as it was and says why, to the object; the LastError of the
    // operation that asked stays as that operation leaves it.
    void firstAskReadsAFailedReadLeavesItUnloaded()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(Start(ctx, form));
        KXP &lib = *ctx.GeneratorApp;
        KXPProject &project = *ctx.GeneratorProject;
        // An operation that failed: a read on demand after it leaves its error.
        QVERIFY(!lib.RemoveChart(QStringLiteral("users"), QStringLiteral("none")));
        const QString failed = lib.LastError;
        QVERIFY(!failed.isEmpty());
        KXPTable *users = Db()->Table(QStringLiteral("users"));
        // The call to Fields() is what reads the table here; nothing has selected or loaded users
        // before.
        QCOMPARE(users->Fields()->Names(), (QStringList{"id", "login", "pwd", "level"}));
        QVERIFY(users->TblLoaded());
        QVERIFY(users->LastLoadError().isEmpty());
        QCOMPARE(users->TblKeyFields(), QStringLiteral("id"));
        QCOMPARE(lib.LastError, failed);
        QCOMPARE(project.LastError, failed);
        // The database's file gone: the read fails, nothing half made.
        KXPTable *media = Db()->Table(QStringLiteral("mediatype"));
        const QString path = Db()->PhysicalPath();
        QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        // An operation that went well: a failed read on demand after it leaves it so.
        QVERIFY(lib.SetSetting(QStringLiteral("ShowLoadedTablesOnly"), false));
        QVERIFY(lib.LastError.isEmpty());
        // The failed read shows as an empty field list, not as a null pointer. Callers that need
        // to know why have to look at LoadFailed() and LastLoadError(), since LastError is checked
        // below to stay empty.
        QCOMPARE(media->Fields()->Count(), 0);
        QVERIFY(!media->TblLoaded());
        QVERIFY(media->LoadFailed());
        QVERIFY(!media->LastLoadError().isEmpty());
        QVERIFY(lib.LastError.isEmpty());
        QVERIFY(project.LastError.isEmpty());
        // The user opening it asks again: the library's LoadTable gives its error.
        QVERIFY(!lib.LoadTable(QStringLiteral("mediatype")));
        // The contrast with the read on demand: an explicit LoadTable is itself the operation that
        // failed, so the same text now appears in the library's LastError.
        QCOMPARE(lib.LastError, media->LastLoadError());
        // Back again: the user selecting it reads it.
        QFile::remove(path);   // what the failed read may have left
        QVERIFY(QFile::rename(path + QStringLiteral(".away"), path));
        // The earlier failure must not stick: a table marked as failed is read again when it is
        // selected.
        QVERIFY(SelectObject(QStringLiteral("mediatype")));
        QVERIFY(media->TblLoaded());
        QCOMPARE(media->LoadedFields()->Names(), (QStringList{"id", "name"}));
        ctx.GeneratorApp->SetModified(false);
    }

    // Walks over every object read none of them: a click on the "Tables" group of
    // the tree, the Tables button, a custom view renamed in the builder.
    void walksOverTheProjectReadNoTable_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("Tables group clicked") << "group";
        QTest::newRow("Tables button clicked") << "button";
        QTest::newRow("custom view renamed") << "rename";
    }

    void walksOverTheProjectReadNoTable()
    {
        QFETCH(QString, action);
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(Start(ctx, form, 40));
        KXP &lib = *ctx.GeneratorApp;
        // One table the user had opened, with a sorted field: its row shows it.
        QVERIFY(SelectObject(QStringLiteral("track")));
        KXPField *title = Db()->Table(QStringLiteral("track"))->LoadedFields()->Item(QStringLiteral("title"));
        QVERIFY(title);
        // The sort is set on the one table already read. The Tables grid is expected to build its
        // text from this, "title" ASC, without reading any other table to find out theirs.
        title->setFldSortOrder(1);
        title->setFldSortType(QStringLiteral("ASC"));
        if (action == QLatin1String("rename")) {
            // A custom view on a table the user reads, with a lookup of an opened
            // table drawing on it; the rename follows into the lookup.
            KXPTable *cv = lib.AddCustomView(QStringLiteral("cv_media"), QStringLiteral("SELECT id, name FROM mediatype"), false);
            QVERIFY2(cv, qPrintable(lib.LastError));
            // The view was added through the library and not by a command of the window, so its
            // tree node is added here; the rename below selects the view through that node.
            form.DbTree()->AddTableNode(cv);
            KXPField *lookup = Db()->Table(QStringLiteral("track"))->LoadedFields()->Item(QStringLiteral("mediatype_id"));
            lookup->setFldTagSource(QStringLiteral("Table"));
            lookup->setFldTagLnkTable(QStringLiteral("cv_media"));
        }
        // Taken after all the preparation, so the comparison at the end measures the walk alone.
        // Of the 43 tables at most two may be read by now: track, and one more in the rename case.
        const QStringList before = ReadObjects();
        QVERIFY(before.size() <= 2);
        if (action == QLatin1String("group")) {
            QStandardItem *group = form.DbTree()->Model()->GroupItem(DbTree::Tables);
            QVERIFY(group);
            form.TreeView1->scrollTo(group->index());
            const QRect r = form.TreeView1->visualRect(group->index());
            QTest::mouseClick(form.TreeView1->viewport(), Qt::LeftButton, {}, r.center());
            // The page may change only after further events are processed, so the comparison is
            // repeated until it holds or times out.
            QTRY_COMPARE(form.PageControl1->currentWidget(), form.TabTables);
        } else if (action == QLatin1String("button")) {
            QVERIFY(ClickCommand(QStringLiteral("dxBarBtnTables")));
            QTRY_COMPARE(form.PageControl1->currentWidget(), form.TabTables);
        } else {
            QStandardItem *node = form.DbTree()->Model()->ObjectItem(DbTree::CustomViews, QStringLiteral("cv_media"));
            QVERIFY(node && SelectNode(form, node->index(), QStringLiteral("cv_media")));
            bool answered = false;
            RealModal::CloseNextModal([&](QWidget *Modal) {
                if (auto *b = qobject_cast<TfrmQueryBuilder *>(Modal)) {
                    answered = true;
                    b->edName->setText(QStringLiteral("cv_kinds"));
                    QTest::mouseClick(b->btnOK, Qt::LeftButton);
                }
                // If OK was refused, the dialog is still open and is rejected here so that the
                // command can return. After an accepted OK it is hidden and must not be rejected
                // as well.
                if (Modal->isVisible())
                    static_cast<QDialog *>(Modal)->reject();
            });
            QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnEditCustomView")));
            QVERIFY(answered);
            QVERIFY(Db()->Table(QStringLiteral("cv_kinds")));
            // The rename has to reach the lookup that draws on the view. It does so through the
            // fields already loaded: the comparison below shows that no table was read to search
            // for further uses.
            QCOMPARE(Db()->Table(QStringLiteral("track"))->LoadedFields()->Item(QStringLiteral("mediatype_id"))->FldTagLnkTable(),
                     QStringLiteral("cv_kinds"));
        }
        QCOMPARE(ReadObjects(), before);
        // The rename case does not open the Tables page, so the grid's rows are checked only for
        // the other two.
        if (action != QLatin1String("rename")) {
            // Every object has its row; the one read shows its sort, the others none.
            TTablesGridModel *grid = form.Designer()->Tables()->Model();
            const int sort = grid->Col(colTableSort);
            TGridRow *track = grid->FindObjectRow(QStringLiteral("track"));
            TGridRow *extra = grid->FindObjectRow(QStringLiteral("extra_040"));
            QVERIFY(track && extra);
            QCOMPARE(grid->Cell(track, sort), QStringLiteral("\"title\" ASC"));
            QCOMPARE(grid->Cell(extra, sort), QString());
        }
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        ctx.GeneratorApp->SetModified(false);
    }

    // The Summary and Crosstab report dialogs list the objects the tree lists, read
    // or not, and read the one chosen; with "Show Loaded Tables Only" they list those
    // the tree shows.
    void reportDialogsOfferWhatTheTreeOffers_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("loadedOnly");
        QTest::newRow("summary") << "dxBarBtnAddReport" << false;
        QTest::newRow("crosstab") << "dxBarBtnAddReportC" << false;
        QTest::newRow("summary, loaded tables only") << "dxBarBtnAddReport" << true;
        QTest::newRow("crosstab, loaded tables only") << "dxBarBtnAddReportC" << true;
    }

    void reportDialogsOfferWhatTheTreeOffers()
    {
        QFETCH(QString, command);
        QFETCH(bool, loadedOnly);
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(Start(ctx, form, 5));
        QVERIFY(SelectObject(QStringLiteral("users")));
        if (loadedOnly)
            QVERIFY(ShowLoadedOnly());
        // With the filter on, users is the only table offered and is already read. Without it, the
        // unread mediatype is chosen, so that the dialog has to read it.
        const QString choose = loadedOnly ? QStringLiteral("users") : QStringLiteral("mediatype");
        QStringList offered, fields;
        bool shown = false;
        RealModal::CloseNextModal([&](QWidget *Modal) {
            QComboBox *tables = Modal->findChild<QComboBox *>(QStringLiteral("edTableName"));
            if (tables) {
                shown = true;
                for (const QString &t : ComboItems(tables))
                    if (!t.isEmpty())
                        offered << t;
                // The entries carry the kind of object after the name, so the text to choose is
                // "mediatype (Table)", not the bare name.
                if (Choose(tables, choose + QStringLiteral(" (Table)"))) {
                    if (auto *wiz = qobject_cast<TfrmRptWiz *>(Modal)) {
                        for (int i = 0; i < wiz->SrcList->count(); ++i)
                            fields << wiz->SrcList->item(i)->text();
                    } else if (auto *cross = qobject_cast<TfrmCrosstab *>(Modal)) {
                        ClickTab(cross->pcCrosstab, cross->pcCrosstab->widget(1));
                        // The row field list is filled when it drops, so it is opened and closed
                        // once before its items are read.
                        cross->cbRow[0]->showPopup();
                        cross->cbRow[0]->hidePopup();
                        for (const QString &f : ComboItems(cross->cbRow[0]))
                            if (!f.isEmpty())
                                fields << f;
                    }
                }
            }
            // Runs for any dialog, known or not, so that RunCommand returns; offered and fields
            // then show how far the handler came.
            static_cast<QDialog *>(Modal)->reject();
        });
        QVERIFY(form.RunCommand(command));
        QVERIFY(shown);
        if (loadedOnly) {
            QCOMPARE(offered, QStringList{QStringLiteral("users (Table)")});
            QCOMPARE(fields, (QStringList{"id", "login", "pwd", "level"}));
            QCOMPARE(ReadObjects(), QStringList{QStringLiteral("users")});
        } else {
            // The three basic tables plus the five extra ones. extra_005 is the last of them and
            // shows that the list is complete although six tables had not been read by then.
            QCOMPARE(offered.size(), 8);
            QVERIFY(offered.contains(QStringLiteral("mediatype (Table)")));
            QVERIFY(offered.contains(QStringLiteral("extra_005 (Table)")));
            QCOMPARE(fields, (QStringList{"id", "name"}));
            // The one chosen was read, none other.
            QCOMPARE(ReadObjects(), (QStringList{"mediatype", "users"}));
        }
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        ctx.GeneratorApp->SetModified(false);
    }

    // The object chosen in a report dialog cannot be read (its file is gone): the
    // dialog tells the object's own error and lists no field; with the real box too.
    void reportDialogsTellAFailedRead_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("realBox");
        QTest::newRow("summary") << "dxBarBtnAddReport" << false;
        QTest::newRow("crosstab") << "dxBarBtnAddReportC" << false;
        QTest::newRow("summary, real box") << "dxBarBtnAddReport" << true;
        QTest::newRow("crosstab, real box") << "dxBarBtnAddReportC" << true;
    }

    void reportDialogsTellAFailedRead()
    {
        QFETCH(QString, command);
        QFETCH(bool, realBox);
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(Start(ctx, form));
        const QString path = Db()->PhysicalPath();
        QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        // A failing QVERIFY or QCOMPARE returns from the function at once; the guard puts the file
        // back on those paths too. The leftover file is removed first, because the rename does not
        // overwrite.
        auto back = qScopeGuard([&] {
            QFile::remove(path);   // what the failed read may have left
            QFile::rename(path + QStringLiteral(".away"), path);
        });
        // Kept outside the if so that it lives until the end of the test: its recorded texts are
        // compared after the command has returned. When it stays null, Env records the messages.
        std::unique_ptr<TRealModalBoxes> boxes;
        if (realBox)
            boxes = std::make_unique<TRealModalBoxes>();
        // This marker is cleared only once the table was chosen. An empty list at the end
        // therefore means that a table was chosen and gave no fields, not that the dialog never
        // got that far.
        QStringList fields{QStringLiteral("(not chosen)")};
        RealModal::CloseNextModal([&](QWidget *Modal) {
            QComboBox *tables = Modal->findChild<QComboBox *>(QStringLiteral("edTableName"));
            if (tables && Choose(tables, QStringLiteral("mediatype (Table)"))) {
                fields.clear();
                if (auto *wiz = qobject_cast<TfrmRptWiz *>(Modal))
                    for (int i = 0; i < wiz->SrcList->count(); ++i)
                        fields << wiz->SrcList->item(i)->text();
                else if (auto *cross = qobject_cast<TfrmCrosstab *>(Modal))
                    for (const TFieldItem &f : cross->AvailableFields)
                        fields << f.Name;
            }
            static_cast<QDialog *>(Modal)->reject();
        });
        QVERIFY(form.RunCommand(command));
        const KXPTable *media = Db()->Table(QStringLiteral("mediatype"));
        QVERIFY(!media->TblLoaded());
        QVERIFY(!media->LastLoadError().isEmpty());
        QCOMPARE(fields, QStringList());
        const QStringList told = boxes ? boxes->Dialogs.Texts() : Env.Dialogs.Texts();
        // Exactly one message, with the object's own error text: telling it twice, or adding
        // another text, would fail here.
        QCOMPARE(told, QStringList{media->LastLoadError()});
        if (boxes)
            QCOMPARE(boxes->Dialogs.Depth, 0);
        ctx.GeneratorApp->SetModified(false);
    }

    // The query builder lists the tables the tree lists, read or not, and reads the
    // one double-clicked in its list; with "Show Loaded Tables Only" it lists those
    // the tree shows.
    void queryBuilderOffersWhatTheTreeOffers_data()
    {
        QTest::addColumn<bool>("loadedOnly");
        QTest::newRow("every table") << false;
        QTest::newRow("loaded tables only") << true;
    }

    void queryBuilderOffersWhatTheTreeOffers()
    {
        QFETCH(bool, loadedOnly);
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(Start(ctx, form, 5));
        QVERIFY(SelectObject(QStringLiteral("users")));
        if (loadedOnly)
            QVERIFY(ShowLoadedOnly());
        ctx.ShowAgainFlags.SetFlag(42, false);
        QStringList listed, box;
        bool shown = false;
        RealModal::CloseNextModal([&](QWidget *Modal) {
            if (auto *b = qobject_cast<TfrmQueryBuilder *>(Modal)) {
                shown = true;
                TQueryBuilderView &view = *b->FQueryBuilder;
                QTreeWidget *list = view.ObjectList();
                QTreeWidgetItem *wanted = nullptr;
                // The top level holds the groups; entries with a parent are the objects, so only
                // those are collected.
                for (QTreeWidgetItemIterator it(list); *it; ++it)
                    if ((*it)->parent()) {
                        listed << (*it)->text(0);
                        if ((*it)->text(0) == QLatin1String("mediatype"))
                            wanted = *it;
                    }
                if (wanted) {
                    // The item is scrolled into view before its rectangle is taken, since the
                    // clicks go to viewport coordinates.
                    list->scrollToItem(wanted);
                    const QPoint at = list->visualItemRect(wanted).center();
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
                    // Exactly one box must have been added by the double click. With none or
                    // several, box stays empty and the comparison for the unfiltered row fails.
                    if (view.RefCount() == 1)
                        box = view.BoxFields(0);
                }
            }
            static_cast<QDialog *>(Modal)->reject();
        });
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddCustomView")));
        QVERIFY(shown);
        if (loadedOnly) {
            // mediatype is not listed here, so wanted stays null and nothing is double-clicked;
            // users is the only table read, by its selection before the builder opened.
            QCOMPARE(listed, QStringList{QStringLiteral("users")});
            QCOMPARE(ReadObjects(), QStringList{QStringLiteral("users")});
        } else {
            QCOMPARE(listed.size(), 8);
            QVERIFY(listed.contains(QStringLiteral("extra_005")));
            QCOMPARE(box, (QStringList{"id", "name"}));
            // The builder lists eight tables but reads just the double-clicked one; users was read
            // earlier by being selected.
            QCOMPARE(ReadObjects(), (QStringList{"mediatype", "users"}));
        }
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        ctx.GeneratorApp->SetModified(false);
    }
};

VBX_TEST_MAIN(TestUnloadedTables)
#include "tst_unloadedtables_ui.moc"
