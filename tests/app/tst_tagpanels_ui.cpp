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
#include "options/ToolsSettings.h"
#include "widgets/BandedGrid.h"
#include "widgets/PropertyGrid.h"
#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeView>

class TestTagPanelsMainUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void docksFollowTheFieldsGrid()
    {
        QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QStringLiteral("dxBarBtnEditTag")));
        QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QStringLiteral("dxBarBtnViewTag")));
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("tags.db"));
        QString fixtureError;
        QVERIFY2(MakeSqliteFile(file, {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(50), "
                                                      "photo BLOB, qty INTEGER)")},
                                fixtureError),
                 qPrintable(fixtureError));
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        form.show();
        form.Project()->NewProj();
        QString connectError;
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("tags"), file, connectError), qPrintable(connectError));

        TTagPanels *panels = form.TagPanels();
        QVERIFY(panels);
        QCOMPARE(panels->tbEditTag->actions().size(), 8);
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
        QVERIFY(!panels->lbEditTagNA->isHidden());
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
        QString fixtureError;
        QVERIFY2(MakeSqliteFile(file, {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(50), title VARCHAR(10))")},
                                fixtureError),
                 qPrintable(fixtureError));
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        form.show();
        form.Project()->NewProj();
        QString connectError;
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("hidden"), file, connectError), qPrintable(connectError));
        QAbstractItemModel *tree = form.TreeView1->model();
        QVERIFY(SelectNode(form, tree->index(0, 0, tree->index(0, 0, tree->index(0, 0))), QStringLiteral("items")));
        TFieldsGridController *fields = form.Designer()->Fields();
        if (fields->Model()->TopRowCount() == 0)
            fields->LoadFieldGrid(QStringLiteral("items"), true);
        QVERIFY(fields->FocusField(QStringLiteral("name")));
        TTagPanels *panels = form.TagPanels();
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
        QTest::keyClicks(editor, QStringLiteral("O'Brien, \"the\" <b>"));
        QVERIFY(panels->vgEditTag->IsEditing());
        const QString project = Env.Dir.filePath(QStringLiteral("hidden.kxz"));
        QVERIFY(form.Project()->SaveProjectTo(project));
        QCOMPARE(name->FldHiddenValue(), QStringLiteral("O'Brien, \"the\" <b>"));
        QVERIFY(!ctx.GeneratorApp->Modified());

        // A value typed into a new row of the User Values list.
        KXPField *title = ctx.GeneratorApp->Database()->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("title"));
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
        for (QLineEdit *e : panels->tlUserValues->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                cell = e;
        QVERIFY(cell);
        QTest::keyClicks(cell, QStringLiteral("Mr"));
        QVERIFY(form.Project()->SaveProjectTo(project));
        QCOMPARE(title->FldTagValue(), QStringLiteral("\"Mr\",\"\""));
        QVERIFY(!ctx.GeneratorApp->Modified());
        ctx.GeneratorApp->SetModified(false);
    }

    // Tools > Advanced Settings refills the Validate list of the Edit Tag panel at once.
    void advancedSettingsRefillTheValidateList()
    {
        Env.ResetSettings();
        const QString def = Env.Dir.filePath(QStringLiteral("advanced-validate.xml"));
        {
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
        TSettingsStore::Instance().WriteString(Sections::Settings, SettingNames::ConfigFile, def);
        const QString file = Env.Dir.filePath(QStringLiteral("validate.db"));
        QString fixtureError;
        QVERIFY2(MakeSqliteFile(file, {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(50))")},
                                fixtureError),
                 qPrintable(fixtureError));
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        form.show();
        form.Project()->NewProj();
        QString connectError;
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("validate"), file, connectError), qPrintable(connectError));
        TFieldsGridController *fields = form.Designer()->Fields();
        fields->LoadFieldGrid(QStringLiteral("items"), true);
        QVERIFY(fields->FocusField(QStringLiteral("name")));
        TTagPanels *panels = form.TagPanels();
        TPropRow *validate = panels->vgEditTag->Row(QStringLiteral("vgrValidate"));
        QVERIFY(validate);
        QVERIFY(!validate->Items.contains(QStringLiteral("IsPartNumber")));

        bool shown = false, posted = false;
        form.ToolsSettings()->OnDialogShown = [&shown, &posted](TfrmSetting &Dialog) {
            shown = true;
            QTimer::singleShot(0, &Dialog, [&Dialog, &posted] {
                TPropRow *row = Dialog.Grid()->Row(QStringLiteral("CustomValidationFunctions"));
                posted = row != nullptr;
                if (row)
                    Dialog.Grid()->Model()->PostValue(row, QStringLiteral("IsPartNumber,IsSerial"));
                Dialog.accept();
            });
        };
        QAction *advanced = form.Action(QStringLiteral("dxBarBtnCustomSettings"));
        QVERIFY(advanced);
        QVERIFY(advanced->isEnabled());
        Env.Dialogs.Clear();
        advanced->trigger();
        QVERIFY2(shown, qPrintable(Env.Dialogs.Texts().join(QLatin1Char('|'))));
        QVERIFY(posted);
        QVERIFY2(TSettingsStore::Instance().ReadString(Sections::General, SettingNames::CustomValidationFunctions)
                     == QLatin1String("IsPartNumber,IsSerial"),
                 qPrintable(Env.Dialogs.Texts().join(QLatin1Char('|'))));
        QVERIFY(validate->Items.contains(QStringLiteral("IsPartNumber")));
        QVERIFY(validate->Items.contains(QStringLiteral("IsSerial")));
        ctx.GeneratorApp->SetModified(false);
    }
};

VBX_TEST_MAIN(TestTagPanelsMainUi)
#include "tst_tagpanels_ui.moc"
