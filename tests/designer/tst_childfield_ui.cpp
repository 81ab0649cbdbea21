#include "testmain.h"
#include "core/AppContext.h"
#include "designer/ChildFieldForm.h"
#include "genlib/KXP.h"
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

class TestChildField : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void LookupFieldsFollowTheTable()
    {
        TAppContext ctx;
        ctx.GeneratorApp = std::make_unique<KXP>();
        ctx.GeneratorApp->SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        QVERIFY(ctx.GeneratorApp->NewProject(QStringLiteral("p")));
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        c.Name = QStringLiteral("SHOP.DB");
        TSchema s;
        TSchemaField id{QStringLiteral("id"), 3, QStringLiteral("INTEGER")};
        id.Attributes = 4;
        TSchemaField name{QStringLiteral("name"), 202, QStringLiteral("VARCHAR(50)"), 50};
        name.Attributes = 4;
        TSchemaField city{QStringLiteral("city"), 202, QStringLiteral("VARCHAR(50)"), 50};
        city.Attributes = 4;
        s.Tables.append({QStringLiteral("customers"), {}, false, {}, {id, name}});
        s.Tables.append({QStringLiteral("cities"), {}, false, {}, {id, city}});
        QVERIFY(ctx.GeneratorApp->ApplySchema(c, s));
        ctx.ProjectObjects.Add(QStringLiteral("customers"), okTable);
        ctx.ProjectObjects.Add(QStringLiteral("cities"), okTable);

        TfrmChildField form(ctx);
        QMap<QString, QString> a{{QStringLiteral("Field"), QStringLiteral("city_id")},
                                 {QStringLiteral("LookupTable"), QStringLiteral("customers")},
                                 {QStringLiteral("LinkField"), QStringLiteral("id")}};
        QMap<QString, QString> b{{QStringLiteral("Field"), QStringLiteral("zone")}};
        form.SetRecords({a, b});
        QCOMPARE(form.vgChildField->columnCount(), 3);
        const QStringList customers = form.Items(QStringLiteral("LinkField"));
        QVERIFY(customers.size() >= 2);
        QCOMPARE(customers.first(), QString());
        QVERIFY(customers.contains(QStringLiteral("name")));
        // Another table refills the lists; clearing the table empties them.
        form.SetValue(0, QStringLiteral("LookupTable"), QStringLiteral("cities"));
        QVERIFY(form.Items(QStringLiteral("DisplayField1")).contains(QStringLiteral("city")));
        QVERIFY(!form.Items(QStringLiteral("FilterField")).contains(QStringLiteral("name")));
        form.SetValue(0, QStringLiteral("LookupTable"), QString());
        QVERIFY(form.Items(QStringLiteral("LinkField")).isEmpty());
        // Delete on a focused cell empties that cell only.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTreeWidgetItem *fieldRow = form.vgChildField->topLevelItem(0);
        form.vgChildField->setCurrentItem(fieldRow, 1);
        form.vgChildField->setFocus();
        QCOMPARE(form.FocusedRecord(), 0);
        QTest::keyClick(form.vgChildField, Qt::Key_Delete);
        QCOMPARE(form.Records().at(0).value(QStringLiteral("Field")), QString());
        QCOMPARE(fieldRow->text(1), QString());
        QCOMPARE(form.Records().at(1).value(QStringLiteral("Field")), QStringLiteral("zone"));
        QCOMPARE(form.Records().at(0).value(QStringLiteral("LinkField")), QStringLiteral("id"));
        // Remove current field empties the record and keeps it.
        form.RemoveCurrentField();
        QCOMPARE(form.Records().size(), 2);
        for (const QString &col : TfrmChildField::Columns())
            QVERIFY(form.Records().at(0).value(col).isEmpty());
        QCOMPARE(form.Records().at(1).value(QStringLiteral("Field")), QStringLiteral("zone"));
        // Remove all fields keeps the number of records with every column empty.
        form.ChildFieldPopupMenu->actions().at(1)->trigger();
        QCOMPARE(form.Records().size(), 2);
        for (const auto &r : form.Records())
            for (const QString &col : TfrmChildField::Columns())
                QVERIFY(r.value(col).isEmpty());
        QCOMPARE(form.FocusedRecord(), 0);
    }
};

VBX_TEST_MAIN(TestChildField)
#include "tst_childfield_ui.moc"
