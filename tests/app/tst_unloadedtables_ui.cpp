// "Load tables dynamically" on a real SQLite file: every dialog and panel that lists
// a table's fields, opened on a table whose fields were not read yet, lists them
// (the library reads them when they are first asked for), and the Master/Detail
// diagram keeps what it was handed.
#include "testmain.h"
#include "testmodal.h"
#include "testsupport_mainform.h"
#include "app/Designer.h"
#include "designer/ChildFieldForm.h"
#include "designer/FieldsGrid.h"
#include "designer/LookupTablePanel.h"
#include "extensions/ExtensionForm.h"
#include "relations/RelationshipsPanel.h"
#include "relations/TfrmRelationships.h"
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
#include <QTreeView>
#include <QTreeWidget>

namespace {

const QStringList Statements{
    QStringLiteral("CREATE TABLE mediatype (id INTEGER PRIMARY KEY, name VARCHAR(20))"),
    QStringLiteral("CREATE TABLE track (id INTEGER PRIMARY KEY, mediatype_id INTEGER REFERENCES mediatype (id), "
                   "title VARCHAR(40))"),
    QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY, login VARCHAR(20), pwd VARCHAR(20), level INTEGER)"),
};

QStringList ComboItems(const QComboBox *Combo)
{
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
    if (!Row)
        return {QStringLiteral("(no row)")};
    Grid->setFocus();
    Grid->EditRow(Row);
    auto *combo = qobject_cast<QComboBox *>(Grid->OpenEditor());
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
    const int x = Form.vgChildField->header()->sectionViewportPosition(Record + 1) + 10;
    QTest::mouseClick(Form.vgChildField->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QComboBox *> lists = Form.vgChildField->viewport()->findChildren<QComboBox *>();
    return lists.size() == 1 ? lists.first() : nullptr;
}

// The names of the fields an object has read, in their order.
QStringList LoadedNames(const KXPDatabase *Db, const QString &Table)
{
    const KXPTable *t = Db->Table(Table);
    return t ? t->LoadedFields()->Names() : QStringList();
}

} // namespace

class TestUnloadedTables : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    int FCount = 0;
    TAppContext *Ctx = nullptr;
    TMainForm *Form = nullptr;

    // A new window on a new project connected to its own file, every object listed
    // and none read.
    bool Start(TAppContext &C, TMainForm &F)
    {
        Ctx = &C;
        Form = &F;
        const QString file = Env.Dir.filePath(QStringLiteral("music%1.db").arg(++FCount));
        QString error;
        if (!MakeSqliteFile(file, Statements, error))
            return QTest::qVerify(false, "MakeSqliteFile", qPrintable(error), __FILE__, __LINE__), false;
        CreateMainForm(C, F, Env.Dir.path());
        F.resize(1200, 760);
        F.show();
        F.Project()->NewProj();
        C.GeneratorProject->setLoadTablesDynamically(true);
        if (!ConnectSqlite(C, F, QStringLiteral("music"), file, error))
            return QTest::qVerify(false, "ConnectSqlite", qPrintable(error), __FILE__, __LINE__), false;
        for (const QString &t : {QStringLiteral("mediatype"), QStringLiteral("track"), QStringLiteral("users")})
            if (Db()->Table(t)->TblLoaded() || !LoadedNames(Db(), t).isEmpty())
                return QTest::qVerify(false, "not loaded", qPrintable(t), __FILE__, __LINE__), false;
        return true;
    }
    KXPDatabase *Db() const { return Ctx->GeneratorApp->Database(); }

    // Selects the object's node in the tree, as a click does.
    bool SelectObject(const QString &Name)
    {
        QStandardItem *item = Form->DbTree()->Model()->ObjectItem(QStringLiteral("Tables"), Name);
        return item && SelectNode(*Form, item->index(), Name);
    }

    // A mouse click on the fields grid's row of the field, on its name.
    bool ClickField(const QString &Name)
    {
        if (Form->PageControl1->currentWidget() != Form->TabFields)
            ClickTab(Form->PageControl1, Form->TabFields);
        TFieldsGridController *fields = Form->Designer()->Fields();
        const QModelIndex i = fields->Model()->IndexOf(fields->Model()->FindFieldRow(Name), fields->Model()->Col(colFieldName));
        if (!i.isValid())
            return false;
        fields->Grid()->scrollTo(i);
        QTest::mouseClick(fields->Grid()->viewport(), Qt::LeftButton, {}, fields->Grid()->visualRect(i).center());
        return fields->Grid()->FocusedRow() == fields->Model()->FindFieldRow(Name);
    }

    // "track"."mediatype_id" looks its value up in Table (as a project stored so),
    // the field is clicked and its Lookup Table panel shown; Table stays unread.
    TLookupTablePanel *ShowLookupOf(const QString &Table)
    {
        KXPField *f = Db()->Table(QStringLiteral("track"))->Fields()->Item(QStringLiteral("mediatype_id"));
        if (!f)
            return nullptr;
        f->setFldEditTag(QStringLiteral("SELECT"));
        f->setFldTagSource(QStringLiteral("Table"));
        f->setFldTagLnkTable(Table);
        f->setFldTagLnkField(QStringLiteral("id"));
        f->setFldTagLnkDisplay(QStringLiteral("name"));
        if (!SelectObject(QStringLiteral("track")) || Db()->Table(Table)->TblLoaded() || !ClickField(QStringLiteral("mediatype_id")))
            return nullptr;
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
        QTest::newRow("Advanced Security: User Level Field") << "advsecu level" << "users"
                                                             << QStringList{"(Disabled)", "id", "level"};
        QTest::newRow("Copy Field Settings: target fields") << "copy" << "mediatype" << QStringList{"id", "name"};
        QTest::newRow("Master/Detail: box of the master") << "diagram" << "mediatype" << QStringList{"id", "name"};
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
            if (!tab->chkSecuUseTbl->isChecked())
                QTest::mouseClick(tab->chkSecuUseTbl, Qt::LeftButton, {}, QPoint(8, tab->chkSecuUseTbl->height() / 2));
            QVERIFY(tab->chkSecuUseTbl->isChecked());
            QVERIFY(Choose(tab->cbSecuTbl, table));
            QVERIFY(Choose(tab->cbSecuUserNameField, QStringLiteral("login")));
            seen = ComboItems(tab->cbSecuUserNameField);
            QCOMPARE(tab->cbSecuUserNameField->currentText(), QStringLiteral("login"));
        } else if (place.startsWith(QLatin1String("advsecu"))) {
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
                static_cast<QDialog *>(Modal)->reject();
            });
            QTest::mouseClick(tab->btnUserLevel, Qt::LeftButton);
        } else if (place == QLatin1String("copy")) {
            RealModal::CloseNextModal([&](QWidget *Modal) {
                if (auto *f = qobject_cast<TfrmSetting *>(Modal)) {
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
            seen = EditorItems(grid, grid->Row(place.mid(7)));
        } else if (place.startsWith(QLatin1String("child "))) {
            TLookupTablePanel *panel = ShowLookupOf(table);
            QVERIFY(panel);
            bool shown = false;
            RealModal::CloseNextModal([&](QWidget *Modal) {
                if (auto *child = qobject_cast<TfrmChildField *>(Modal)) {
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
            ctx.AppFolder = app;
            bool shown = false;
            form.OnExtensionDialog = [&](TfrmExtension &Ext) {
                QTimer::singleShot(0, &Ext, [&] {
                    shown = true;
                    for (int i = 0; i < Ext.Rows().size(); ++i)
                        if (Ext.Rows()[i].Name == QLatin1String("Styled")) {
                            Ext.SetRowEnabled(i, true);
                            Ext.SetCurrentRow(i);
                        }
                    ClickTab(Ext.pcExt, Ext.pcExt->widget(1));
                    ClickTab(Ext.pcSettings, Ext.dgFld);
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
            QVERIFY(!Db()->Table(table)->TblLoaded());
            QVERIFY(ModifyRelationships([&](TfrmRelationships &Dlg) {
                if (const TDiagramBox *b = Dlg.FindTable(table, TItemType::itOriginal))
                    seen = b->Lines();
            }));
        }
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
        KXPRelationship *r = p->GetRelationship(QStringLiteral("mediatype"), QStringLiteral("track"));
        QVERIFY(r);
        r->setCascadeDelete(true);
        if (loadedOnly) {
            QAction *only = form.Action(QStringLiteral("dxBarBtnShowLoadedTablesOnly"));
            QVERIFY(only && only->isEnabled());
            only->trigger();
            QVERIFY(form.IsShowLoadedTablesOnly());
            QVERIFY(!ctx.ProjectObjects.Contains(QStringLiteral("mediatype")));
            QVERIFY(SelectObject(QStringLiteral("track")));
        }
        const int count = p->RelationshipCount();
        QVERIFY(ModifyRelationships([](TfrmRelationships &) {}));
        QCOMPARE(p->RelationshipCount(), count);
        r = p->GetRelationship(QStringLiteral("mediatype"), QStringLiteral("track"));
        QVERIFY(r);
        QVERIFY(r->CascadeDelete());
        QCOMPARE(r->FieldPairCount(), 1);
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
    // leaves it as it was and says why.
    void firstAskReadsAFailedReadLeavesItUnloaded()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(Start(ctx, form));
        KXPTable *users = Db()->Table(QStringLiteral("users"));
        QCOMPARE(users->Fields()->Names(), (QStringList{"id", "login", "pwd", "level"}));
        QVERIFY(users->TblLoaded());
        QCOMPARE(users->TblKeyFields(), QStringLiteral("id"));
        // The database's file gone: the read fails, nothing half made.
        KXPTable *media = Db()->Table(QStringLiteral("mediatype"));
        const QString path = Db()->PhysicalPath();
        QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
        QCOMPARE(media->Fields()->Count(), 0);
        QVERIFY(!media->TblLoaded());
        QVERIFY(media->LoadFailed());
        QVERIFY(!ctx.GeneratorProject->LastError.isEmpty());
        // Back again: the user selecting it reads it.
        QFile::remove(path);   // what the failed read may have left
        QVERIFY(QFile::rename(path + QStringLiteral(".away"), path));
        QVERIFY(SelectObject(QStringLiteral("mediatype")));
        QVERIFY(media->TblLoaded());
        QCOMPARE(media->LoadedFields()->Names(), (QStringList{"id", "name"}));
        ctx.GeneratorApp->SetModified(false);
    }
};

VBX_TEST_MAIN(TestUnloadedTables)
#include "tst_unloadedtables_ui.moc"
