/*
 * Drives the TfrmCaptions editor through its grid, property list and menu actions, and checks
 * which phrases end up in the project's KXPLanguage. The language files are written once for the
 * whole run, while a fresh project of two tables is built before each test and dropped after it. A
 * test that needs another schema replaces P before it opens an editor. Rows are found by the names
 * in column 0, and cells are read and set through the grid's model, or by mouse and keys where the
 * input itself is tested. Answers to dialogs are queued in Env.Dialogs before the step that asks,
 * and the recorded texts are compared afterwards.
 */
#include "testmain.h"
#include "testsupport_designer.h"
#include "designer/Captions.h"
#include "genlib/KXPObjects.h"
#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTreeWidget>
#include <functional>

// The multi-language property editor on a small project: language columns, defaults
// of untranslated cells, the save question and what Yes writes, the rows of user
// values, pages and menus, reset, and the caption file's export and import.
class TestCaptionsUi : public QObject {
    Q_OBJECT

    class THost : public TCaptionsHost {
    public:
        // Shared by the whole run, as Host is not rebuilt between tests: a test that adds a file
        // has to take it out again.
        QList<TLangProp> Files;
        QList<TLangProp> GetLanguageFiles() override { return Files; }
    };

    TTestEnvironment Env;
    // Editors are constructed from this project's context; as locals of the test functions they
    // are gone before cleanup() drops it.
    std::unique_ptr<TDesignerProject> P;
    THost Host;
    QString AppFolder;

    // Looked up on each call, so it follows a P that a test has replaced.
    KXPLanguage *Lang() const { return P->App()->Project()->Language(); }
    std::unique_ptr<TfrmCaptions> Open(const QString &Property)
    {
        auto f = std::make_unique<TfrmCaptions>(*P->Ctx, *P->Cur, Host);
        // With an empty name nothing is selected here, and the editor stays on whatever it opened
        // with.
        if (!Property.isEmpty())
            f->SelectProperty(Property);
        return f;
    }
    // A row of the grid, read and typed into as the grid shows it.
    struct TRow {
        // A plain index, not a persistent one: it holds only until the model's rows change. After
        // a switch to another property the row has to be looked up again.
        QModelIndex Index;
        explicit operator bool() const { return Index.isValid(); }
        operator QModelIndex() const { return Index; }
        // Allows the arrow form, as in Row(...)->text(1), on a value returned by a function.
        const TRow *operator->() const { return this; }
        bool operator==(const TRow &) const = default;
        // A row that was not found reads as empty text, because a sibling of an invalid index is
        // invalid too.
        QString text(int Column) const { return Index.siblingAtColumn(Column).data().toString(); }
        void setText(int Column, const QString &Text) const
        {
            // The row has to be valid, since its model is used here. setData writes the cell
            // directly, with no cell editor involved. A failed QVERIFY marks the test as failed
            // but returns only from this helper.
            QVERIFY(const_cast<QAbstractItemModel *>(Index.model())->setData(Index.siblingAtColumn(Column), Text));
        }
    };
    static TRow Row(const TfrmCaptions &F, const QStringList &Path)
    {
        // Goes down one level for each name, so {"orders", "status", "2"} ends at the third level.
        // Names are compared exactly, letter case included, and the first child that matches is
        // taken. If a name is missing at its level, the result is an invalid row.
        const QAbstractItemModel *m = F.Grid->model();
        QModelIndex at;
        for (const QString &name : Path) {
            QModelIndex next;
            for (int i = 0; i < m->rowCount(at) && !next.isValid(); ++i)
                if (const QModelIndex c = m->index(i, 0, at); c.data().toString() == name)
                    next = c;
            if (!next.isValid())
                return {};
            at = next;
        }
        return {at};
    }
    static QStringList Children(const TfrmCaptions &F, const QModelIndex &Parent)
    {
        // Lists column 0 of the direct children only; an invalid Parent stands for the top level.
        QStringList names;
        const QAbstractItemModel *m = F.Grid->model();
        for (int i = 0; i < m->rowCount(Parent); ++i)
            names << m->index(i, 0, Parent).data().toString();
        return names;
    }
    // Lets a test write nullptr for the top level, which becomes the invalid index that a Qt model
    // takes as its root.
    static QStringList Children(const TfrmCaptions &F, std::nullptr_t) { return Children(F, QModelIndex()); }
    static QStringList Headers(const TfrmCaptions &F)
    {
        QStringList headers;
        for (int c = 0; c < F.Grid->model()->columnCount(); ++c)
            headers << F.Grid->model()->headerData(c, Qt::Horizontal).toString();
        return headers;
    }
    // Moved to column 0 so that it compares equal to the result of Row(), whichever column has the
    // focus.
    static TRow Current(const TfrmCaptions &F) { return {F.Grid->currentIndex().siblingAtColumn(0)}; }
    static void WriteLanguage(const QString &File, const QString &Id, const QString &Desc)
    {
        QFile f(File);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Both texts go in with one arg() call, which fills the two places of %2 with the same
        // description.
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qv-language id=\"%1\" name=\"%2\" desc=\"%2\">"
                               "<phrase id=\"AddLink\" value=\"x\"/></qv-language>\n")
                    .arg(Id, Desc)
                    .toUtf8());
    }

private slots:
    void initTestCase()
    {
        // An application folder of its own: two readable languages, one broken file the
        // project has chosen too, and one the project has not chosen.
        AppFolder = Env.Dir.filePath(QStringLiteral("app")) + QLatin1Char('/');
        // AppFolder ends with a slash, so relative paths are appended to it as they are.
        QVERIFY(QDir().mkpath(AppFolder + QStringLiteral("languages")));
        WriteLanguage(AppFolder + QStringLiteral("languages/a_german.xml"), QStringLiteral("de-DE"), QStringLiteral("Deutsch (DE)"));
        WriteLanguage(AppFolder + QStringLiteral("languages/b_french.xml"), QStringLiteral("fr-FR"), QStringLiteral("Français (FR)"));
        WriteLanguage(AppFolder + QStringLiteral("languages/d_italian.xml"), QStringLiteral("it-IT"), QStringLiteral("Italiano"));
        QFile bad(AppFolder + QStringLiteral("languages/c_broken.xml"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // Ends inside its start tag, so it is not well-formed XML.
        bad.write("<qv-language id=\"xx\"");
        bad.close();
        for (const char *name : {"a_german.xml", "b_french.xml", "c_broken.xml", "d_italian.xml"}) {
            TLangProp p;
            p.XmlFile = QString::fromLatin1(name);
            // The broken file is selected and the Italian one is not, so each of the two is left
            // out of the columns for a reason of its own.
            p.Selected = p.XmlFile != QLatin1String("d_italian.xml");
            Host.Files << p;
        }
    }

    void init()
    {
        // Recorded messages and queued answers are both emptied; an answer the previous test left
        // unused would otherwise be given to a dialog of this one.
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
        Env.Dialogs.FileAnswers.clear();
        TSchema s;
        s.Tables = {SchemaTable(QStringLiteral("customers"), {SchemaField(QStringLiteral("id"), 3, 0, true), SchemaField(QStringLiteral("name"), 200, 50),
                                                             SchemaField(QStringLiteral("city"), 200, 50)}),
                    SchemaTable(QStringLiteral("orders"), {SchemaField(QStringLiteral("no"), 3, 0, true), SchemaField(QStringLiteral("total"), 131),
                                                          SchemaField(QStringLiteral("status"), 3), SchemaField(QStringLiteral("customer"), 3)})};
        // The project is built anew for each test, so phrases stored by one test do not reach the
        // next.
        P = std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("config")), s);
        P->Ctx->AppFolder = AppFolder;
        P->RegisterObjects();
        KXPTable *c = P->Table(QStringLiteral("customers"));
        // These two captions are the default texts that the untranslated cells of customers show
        // in the field caption tests.
        c->Fields()->Item(QStringLiteral("name"))->setFldCaption(QStringLiteral("Customer name"));
        c->Fields()->Item(QStringLiteral("city"))->setFldCaption(QStringLiteral("City"));
        KXPTable *o = P->Table(QStringLiteral("orders"));
        const char *fields[] = {"no", "total", "status", "customer"};
        // Runs in step with fields: no is on page 1, total on page 2, status and customer on page
        // 3. That makes orders the table with several pages; customers is given no page numbers.
        const int pages[] = {1, 2, 3, 3};
        for (int i = 0; i < 4; ++i)
            o->Fields()->Item(QString::fromLatin1(fields[i]))->setFldPageNo(pages[i]);
        // Pairs of value and label, separated by "|": the field gets the user values 1 and 2 with
        // the labels One and Two.
        o->Fields()->Item(QStringLiteral("status"))->setFldTagValue(QStringLiteral("1,One|2,Two"));
        // Makes customers the lookup table of this field, from which the display field test
        // expects its choices.
        o->Fields()->Item(QStringLiteral("customer"))->setFldTagLnkTable(QStringLiteral("customers"));
        // One label per page, separated by "|": the empty first piece leaves page 1 without a
        // label, and "Totals" belongs to page 2.
        o->setTblPageCaption(QStringLiteral("|Totals"));
        KXPProject *prj = P->App()->Project();
        const auto menu = [prj](int Id, const QString &Text, int Parent, bool Show) {
            KXPMenuItem m;
            m.Id = Id;
            m.Text = Text;
            m.ParentId = Parent;
            m.Show = Show;
            QVERIFY(prj->AddMenuItem(m));
        };
        // A parent of -1 puts an item at the top level. Home is shown and has one shown and one
        // hidden child; Admin is hidden but has a shown child, Users. The menu rows should
        // therefore be Home and Orders alone.
        menu(1, QStringLiteral("Home"), -1, true);
        menu(2, QStringLiteral("Admin"), -1, false);
        menu(3, QStringLiteral("Users"), 2, true);
        menu(4, QStringLiteral("Orders"), 1, true);
        menu(5, QStringLiteral("Hidden"), 1, false);
    }
    // Qt Test calls this after a failed test as well, so the next one does not meet an old
    // project.
    void cleanup() { P.reset(); }

    void userValuePieces_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("rows");   // position:value:label
        QTest::newRow("two values") << "1,One|2,Two" << QStringList{"1:1:One", "2:2:Two"};
        // A piece that is not a pair gives no row but uses up its position: Three is at 3, not 2.
        QTest::newRow("not a pair still counts") << "1,One|odd|3,Three" << QStringList{"1:1:One", "3:3:Three"};
        // Empty pieces use up no position: "2,Two" is the fourth piece of the split text and still
        // gets position 2.
        QTest::newRow("empty pieces dropped") << "|1,One||2,Two|" << QStringList{"1:1:One", "2:2:Two"};
        // Inside quotes a comma belongs to the text, and a doubled quote stands for one: the value
        // is a,b and the label is Say "hi".
        QTest::newRow("quoted parts") << "\"a,b\",\"Say \"\"hi\"\"\"" << QStringList{"1:a,b:Say \"hi\""};
        // Three parts do not make a pair, so the first piece gives no row, yet Two keeps position
        // 2.
        QTest::newRow("three parts") << "1,One,Extra|2,Two" << QStringList{"2:2:Two"};
        // The label may be empty; the row then reads "1:1:".
        QTest::newRow("trailing comma is a second part") << "1," << QStringList{"1:1:"};
        QTest::newRow("line breaks trimmed") << "\n1,One|2,Two\r\n" << QStringList{"1:1:One", "2:2:Two"};
    }
    void userValuePieces()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, rows);
        QStringList got;
        // The position is filled in first, then value and label in one call, so a percent sign in
        // a value is not taken for a place to fill.
        for (const auto &v : CaptionProperties::ParseUserValues(stored))
            got << QStringLiteral("%1:%2:%3").arg(v.Position).arg(v.Value, v.Label);
        QCOMPARE(got, rows);
    }

    // Checks the editor's fixed facts: its sizes, the order of the property list, the language
    // columns, and which cells can be edited.
    void listColumnsAndCaption()
    {
        // Written in lower case on purpose of the check below: the name finds "Field Captions", so
        // letter case does not matter to SelectProperty.
        auto f = Open(QStringLiteral("field captions"));
        QCOMPARE(f->minimumSize(), QSize(763, 484));
        QCOMPARE(f->miFind->minimumWidth(), 150);
        QCOMPARE(f->miFind->maximumWidth(), 150);
        QStringList list;
        for (int i = 0; i < f->tvProperty->topLevelItemCount(); ++i)
            list << f->tvProperty->topLevelItem(i)->text(0);
        // The place in this list is the number that LoadedProperty and IsPropertyBold work with: 2
        // is Field Captions, 3 is Field Edit Tag Title and 6 is Field User Values.
        QCOMPARE(list, (QStringList{"Table Captions", "Table Page Names", "Field Captions", "Field Edit Tag Title",
                                    "Field Error Message", "Field Image Tag Alt", "Field User Values", "Field Display Field #1",
                                    "Field Display Field #2", "Field Display Field #3", "Field Display Field #4", "Chart Caption",
                                    "Chart X Axis Title", "Chart Y Axis Title", "Chart Primary Y Axis Title",
                                    "Chart Secondary Y Axis Title", "Menu Text", "Site Title", "Site Footer Text"}));
        QCOMPARE(f->LoadedProperty(), 2);
        QCOMPARE(f->windowTitle(), QStringLiteral("Multi-Language Property Editor (Field Captions)"));
        // The chosen languages in file-name order, captioned with their descriptions; the
        // unreadable file and the unchosen one are left out.
        QCOMPARE(Headers(*f), (QStringList{"Table/Field", "Deutsch (DE)", "Français (FR)"}));
        QCOMPARE(f->Languages().size(), 2);
        QCOMPARE(f->Languages().at(1).Id, QStringLiteral("fr-FR"));
        // Objects group, fields carry the cells; a field caption shows the field's caption.
        QCOMPARE(Children(*f, nullptr), (QStringList{"customers", "orders"}));
        QVERIFY(TfrmCaptions::CellList(Row(*f, {"customers"})).isEmpty());
        const TRow name = Row(*f, {"customers", "name"});
        QVERIFY(name);
        QCOMPARE(name->text(1), QStringLiteral("Customer name"));
        QCOMPARE(name->text(2), QStringLiteral("Customer name"));
        const TCellList cells = TfrmCaptions::CellList(name);
        // The list is keyed by the column number as text, so "2" is the French column. Its entry
        // names the table, the field, the property and the language under which the cell is
        // stored.
        QCOMPARE(cells.value(QStringLiteral("2")), (TCellProp{"customers", "name", "FldCaption", "fr-FR"}));
        // Column 0 is never edited.
        QVERIFY(!f->Grid->itemDelegate()->createEditor(f->Grid->viewport(), {}, name.Index.siblingAtColumn(0)));
        // A null editor means the cell cannot be edited; the language columns of an object row are
        // closed as well.
        QVERIFY(!f->Grid->itemDelegate()->createEditor(f->Grid->viewport(), {}, Row(*f, {"orders"}).Index.siblingAtColumn(1)));
    }

    // A chosen language file that names no language id has no column: what would be typed
    // there could be stored under no language. The editor says which file lacks the id,
    // and the other languages are edited and saved as ever.
    void languageFileWithoutId()
    {
        const QString file = AppFolder + QStringLiteral("languages/e_noid.xml");
        {
            // The block closes the file, which writes it out, before the editor reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qv-language name=\"Nederlands\" desc=\"Dutch\"/>\n");
        }
        TLangProp p;
        p.XmlFile = QStringLiteral("e_noid.xml");
        p.Selected = true;
        Host.Files << p;
        // The host's list and the folder serve the other tests too, so the guard puts them back
        // even when a failed check leaves this function early.
        const auto restore = qScopeGuard([this, file] {
            Host.Files.removeLast();
            QFile::remove(file);
        });
        auto f = Open(QStringLiteral("Table Captions"));
        // Opening the editor is enough to bring up the message, and it comes once.
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY2(Env.Dialogs.Messages.first().Text.contains(QStringLiteral("have no language id"))
                     && Env.Dialogs.Messages.first().Text.endsWith(QStringLiteral("\ne_noid.xml")),
                 qPrintable(Env.Dialogs.Messages.first().Text));
        QCOMPARE(Headers(*f), (QStringList{"Table", "Deutsch (DE)", "Français (FR)"}));
        Row(*f, {"orders"})->setText(2, QStringLiteral("Commandes"));
        Env.Dialogs.Clear();
        // Answers the save question that the switch to another property raises.
        Env.Dialogs.Answer(mrYes);
        f->SelectProperty(QStringLiteral("Field Captions"));
        QCOMPARE(Lang()->GetTablePhrase(QStringLiteral("fr-FR"), QStringLiteral("orders"), QStringLiteral("TblCaption")),
                 QStringLiteral("Commandes"));
        // If the file without an id had been given a column, its cells would have been saved under
        // an empty language id.
        for (const KXPPhrase &phrase : Lang()->Phrases())
            QVERIFY(!phrase.LangId.isEmpty());
    }

    // Follows the three outcomes of leaving an edited property: no edit and no question, No and
    // nothing stored, Yes and every cell stored.
    void saveQuestionAndWhatYesWrites()
    {
        auto f = Open(QStringLiteral("Field Captions"));
        // Bold marks a property that has phrases stored. Field Captions turns bold only after the
        // save further down, while number 3, never saved, stays plain.
        QVERIFY(!f->IsPropertyBold(2));
        // Switching without an edit asks nothing.
        f->SelectProperty(QStringLiteral("Field Edit Tag Title"));
        f->SelectProperty(QStringLiteral("Field Captions"));
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        // No discards the edit.
        Row(*f, {"customers", "city"})->setText(2, QStringLiteral("Ville"));
        Env.Dialogs.Answer(mrNo);
        f->SelectProperty(QStringLiteral("Table Captions"));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Save the changes for Field Captions?"});
        // After No the language is still empty, so the edit did not reach it.
        QCOMPARE(Lang()->Count(), 0);
        // One edit, one question; Yes writes every cell, untranslated ones with the default.
        Env.Dialogs.Clear();
        f->SelectProperty(QStringLiteral("Field Captions"));
        Row(*f, {"customers", "name"})->setText(1, QStringLiteral("Kundenname"));
        Env.Dialogs.Answer(mrYes);
        f->SelectProperty(QStringLiteral("Table Captions"));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Save the changes for Field Captions?"});
        QCOMPARE(Lang()->GetFieldPhrase("de-DE", "customers", "name", "FldCaption"), QStringLiteral("Kundenname"));
        QCOMPARE(Lang()->GetFieldPhrase("fr-FR", "customers", "name", "FldCaption"), QStringLiteral("Customer name"));
        QCOMPARE(Lang()->GetFieldPhrase("fr-FR", "customers", "city", "FldCaption"), QStringLiteral("City"));
        QVERIFY(f->IsPropertyBold(2));
        QVERIFY(!f->IsPropertyBold(3));
        // Closing asks too when the grid was edited; an open cell editor is posted first.
        Env.Dialogs.Clear();
        f->show();
        // Opens the in-place editor, which Qt creates as a child of the grid's viewport; that is
        // where the next line looks for it.
        f->Grid->edit(Row(*f, {"orders"}).Index.siblingAtColumn(2));
        auto *editor = f->Grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // Changes the line edit only. The text reaches the model when the editor is committed, so
        // reject() has to commit it before it decides whether to ask.
        editor->setText(QStringLiteral("Commandes"));
        Env.Dialogs.Answer(mrYes);
        f->reject();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Save the changes for Table Captions?"});
        QCOMPARE(Lang()->GetTablePhrase("fr-FR", "orders", "TblCaption"), QStringLiteral("Commandes"));
        // Closing has also stored the window's geometry in the settings.
        QVERIFY(TSettingsStore::Instance().ReadValue(PlacementKeys::CaptionEditor, QStringLiteral("Geometry")).isValid());
    }

    // Typing a translation, Tab, the next one: Tab goes along the field's row through its
    // language cells, then on to the next row that has cells, passing object rows by;
    // every text stays in the cell it was typed into.
    void tabGoesAlongTheLanguageCells()
    {
        auto f = Open(QStringLiteral("Field Captions"));
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        // Rows under a collapsed parent have an empty visualRect, and the click position below is
        // taken from one.
        f->miFullExpandClick();
        const auto openEditor = [&f]() -> QLineEdit * {
            // Item views dispose of a closed editor with deleteLater. Carrying out those deletions
            // first, and skipping hidden line edits, keeps the search from returning the editor
            // just left.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (QLineEdit *e : f->Grid->viewport()->findChildren<QLineEdit *>())
                if (e->isVisible())
                    return e;
            return nullptr;
        };
        const TRow city = Row(*f, {"customers", "city"});
        const TRow no = Row(*f, {"orders", "no"});
        QVERIFY(city && no);
        // Kept to show at the end that passing through this cell with Tab did not change it.
        const QString noText = no->text(1);
        const QRect cell = f->Grid->visualRect(city);
        // Ten pixels to the right of the left edge of column 1, the first language; the height
        // comes from the row's rectangle.
        const int x = f->Grid->header()->sectionViewportPosition(1) + 10;
        QTest::mouseClick(f->Grid->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
        // The single click has made the cell current, and the double click opens its editor. The
        // editor is waited for, as it need not be there at once.
        QTest::mouseDClick(f->Grid->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
        QTRY_VERIFY(openEditor());
        openEditor()->selectAll();
        QTest::keyClicks(openEditor(), QStringLiteral("Stadt"));
        QTest::keyClick(openEditor(), Qt::Key_Tab);
        QTRY_VERIFY(openEditor());
        // Still the same row: Tab has stored "Stadt" and opened the second language's cell.
        QCOMPARE(Current(*f), city);
        QCOMPARE(f->Grid->currentIndex().column(), 2);
        openEditor()->selectAll();
        QTest::keyClicks(openEditor(), QStringLiteral("Ville"));
        QTest::keyClick(openEditor(), Qt::Key_Tab);
        QTRY_VERIFY(openEditor());
        // city is the last field of customers, so the next row is the object row orders. It has no
        // cells, and Tab lands on its first field, in column 1.
        QCOMPARE(Current(*f), no);
        QCOMPARE(f->Grid->currentIndex().column(), 1);
        // The way back crosses the same object row, from column 1 of no to column 2 of city.
        QTest::keyClick(openEditor(), Qt::Key_Backtab);
        QTRY_VERIFY(openEditor());
        QCOMPARE(Current(*f), city);
        QCOMPARE(f->Grid->currentIndex().column(), 2);
        // Escape gives up only the editor now open; "Ville" was stored when Tab left the cell and
        // has to survive.
        QTest::keyClick(openEditor(), Qt::Key_Escape);
        QCOMPARE(city->text(1), QStringLiteral("Stadt"));
        QCOMPARE(city->text(2), QStringLiteral("Ville"));
        QCOMPARE(no->text(1), noText);
        QCOMPARE(Row(*f, {"orders"})->text(1), QString());
    }

    // A translation typed into a cell that Tab opened is kept when the editor is left
    // without leaving the cell first: closed by the window's close button, or exported.
    void cellOpenedByTabIsKept_data()
    {
        QTest::addColumn<QString>("how");
        // Both ways out have to store the open cell's text before they ask whether to save.
        QTest::newRow("window closed") << "close";
        QTest::newRow("export") << "export";
    }
    void cellOpenedByTabIsKept()
    {
        QFETCH(QString, how);
        auto f = Open(QStringLiteral("Field Captions"));
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        const auto openEditor = [&f]() -> QLineEdit * {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (QLineEdit *e : f->Grid->viewport()->findChildren<QLineEdit *>())
                if (e->isVisible())
                    return e;
            return nullptr;
        };
        const QRect cell = f->Grid->visualRect(Row(*f, {"customers", "city"}));
        const QPoint at(f->Grid->header()->sectionViewportPosition(1) + 10, cell.center().y());
        QTest::mouseClick(f->Grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f->Grid->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(openEditor());
        // Leaves the first cell as it was, so the text typed next is the only edit.
        QTest::keyClick(openEditor(), Qt::Key_Tab);
        QTRY_VERIFY(openEditor());
        QCOMPARE(f->Grid->currentIndex().column(), 2);
        openEditor()->selectAll();
        // The comma, the quotes and the blank at the end have to arrive unchanged: nothing may be
        // trimmed or split.
        QTest::keyClicks(openEditor(), QStringLiteral("Ville, \"centre\" "));
        // Queued beforehand, because the question is asked while close() or the export is still
        // running.
        Env.Dialogs.Answer(mrYes);
        if (how == QLatin1String("close")) {
            QVERIFY(f->close());
        } else {
            // Export asks for a file name after the save question, so this answer is taken second.
            Env.Dialogs.FileAnswers << Env.Dir.filePath(QStringLiteral("tab.xml"));
            f->miExport->trigger();
        }
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Save the changes for Field Captions?"});
        QCOMPARE(Lang()->GetFieldPhrase("fr-FR", "customers", "city", "FldCaption"), QStringLiteral("Ville, \"centre\" "));
    }

    // Walks one editor through properties of different row layouts and checks the rows, the
    // default texts and the name each cell is stored under.
    void rowsOfUserValuesPagesMenusAndDisplayFields()
    {
        auto f = Open(QStringLiteral("Field User Values"));
        // A picture is saved only when this variable names a folder; otherwise the block is
        // skipped.
        const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS");
        if (!shots.isEmpty()) {
            f->show();
            QVERIFY(f->grab().save(shots + QStringLiteral("/captions-user-values.png")));
        }
        // Only fields with user values, one row per value under its field.
        QCOMPARE(Children(*f, nullptr), (QStringList{"customers", "orders"}));
        // customers keeps its object row although none of its fields has user values; under orders
        // only status has some.
        QCOMPARE(Children(*f, Row(*f, {"orders"})), QStringList{"status"});
        QVERIFY(TfrmCaptions::CellList(Row(*f, {"orders", "status"})).isEmpty());
        QCOMPARE(Children(*f, Row(*f, {"orders", "status"})), (QStringList{"1", "2"}));
        // Every level opens: walking the shown rows from the top reaches each of them.
        int shown = 0, rows = 0;
        // indexBelow() passes over rows under a collapsed parent, so this counts what the user can
        // see.
        for (QModelIndex i = f->Grid->model()->index(0, 0); i.isValid(); i = f->Grid->indexBelow(i))
            ++shown;
        // Counts the model's rows, expanded or not, and so gives the number to hold against the
        // count above. It is a std::function because the lambda has to call itself.
        const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &Parent) {
            for (int r = 0; r < f->Grid->model()->rowCount(Parent); ++r) {
                const QModelIndex i = f->Grid->model()->index(r, 0, Parent);
                ++rows;
                QVERIFY(f->Grid->model()->rowCount(i) == 0 || f->Grid->isExpanded(i));
                walk(i);
            }
        };
        walk({});
        QCOMPARE(shown, rows);
        // The two tables, the field status and its values 1 and 2.
        QCOMPARE(rows, 5);
        const TRow two = Row(*f, {"orders", "status", "2"});
        QCOMPARE(two->text(1), QStringLiteral("Two"));
        // The name ends in the value's position, so the second value is stored as FldTagCaption2.
        QCOMPARE(TfrmCaptions::CellList(two).value(QStringLiteral("1")).PropId, QStringLiteral("FldTagCaption2"));
        two->setText(1, QStringLiteral("Zwei"));
        // Used up by the switch to the page names below, where the edit of "Zwei" is saved.
        Env.Dialogs.Answer(mrYes);
        // Pages: the multi-page table only, labels or "Page n".
        f->SelectProperty(QStringLiteral("Table Page Names"));
        QCOMPARE(Lang()->GetFieldPhrase("de-DE", "orders", "status", "FldTagCaption2"), QStringLiteral("Zwei"));
        // This cell was not typed into; saving the property stored its default label along with
        // the edit.
        QCOMPARE(Lang()->GetFieldPhrase("de-DE", "orders", "status", "FldTagCaption1"), QStringLiteral("One"));
        QVERIFY(f->IsPropertyBold(6));
        QCOMPARE(Children(*f, nullptr), QStringList{"orders"});
        QCOMPARE(Children(*f, Row(*f, {"orders"})), (QStringList{"Page 1", "Page 2", "Page 3"}));
        QCOMPARE(Row(*f, {"orders", "Page 1"})->text(1), QStringLiteral("Page 1"));
        // The row is still named "Page 2"; the label appears as the default text of its cells.
        QCOMPARE(Row(*f, {"orders", "Page 2"})->text(2), QStringLiteral("Totals"));
        QCOMPARE(TfrmCaptions::CellList(Row(*f, {"orders", "Page 3"})).value(QStringLiteral("1")).PropId,
                 QStringLiteral("TblPageCaption3"));
        // Menus: shown items only; nothing under a hidden parent.
        f->SelectProperty(QStringLiteral("Menu Text"));
        QCOMPARE(Headers(*f).value(0), QStringLiteral("Menu"));
        QCOMPARE(Children(*f, nullptr), QStringList{"Home"});
        QCOMPARE(Children(*f, Row(*f, {"Home"})), QStringList{"Orders"});
        // A menu row is stored under the item's id as text, and Orders was added with id 4.
        QCOMPARE(TfrmCaptions::CellList(Row(*f, {"Home", "Orders"})).value(QStringLiteral("1")).PropId, QStringLiteral("4"));
        // Project rows: the site title from the project's settings.
        P->App()->Project()->setHTMLTitle(QStringLiteral("Shop"));
        f->SelectProperty(QStringLiteral("Site Title"));
        QCOMPARE(Row(*f, {"Site Title"})->text(2), QStringLiteral("Shop"));
        // Display fields: the focused row's lookup table offers its linkable fields.
        f->SelectProperty(QStringLiteral("Field Display Field #1"));
        // customer looks up customers, so the choices are an empty entry and the three fields of
        // that table. total, below, has no lookup table and offers nothing.
        f->Grid->setCurrentIndex(Row(*f, {"orders", "customer"}));
        QCOMPARE(f->ComboItems(), (QStringList{"", "id", "name", "city"}));
        f->Grid->setCurrentIndex(Row(*f, {"orders", "total"}));
        QVERIFY(f->ComboItems().isEmpty());
        // The one question is that for "Zwei": walking through unedited properties and moving the
        // focus asked nothing more.
        QVERIFY(Env.Dialogs.Texts().size() == 1);
    }

    // Checks the search box: letter case, collapsed rows, going round at the ends, and the text
    // carried over to the next editor.
    void findIncludesCollapsedRows()
    {
        auto f = Open(QStringLiteral("Field Captions"));
        f->miFullCollapseClick();
        // Matches city in spite of the capitals, and although its parent row has just been
        // collapsed.
        f->miFindChange(QStringLiteral("CIT"));
        QCOMPARE(Current(*f), Row(*f, {"customers", "city"}));
        f->miNextClick();
        // With a single match, Next comes back to the same row.
        QCOMPARE(Current(*f), Row(*f, {"customers", "city"}));
        f->miFindChange(QStringLiteral("o"));
        // The focus was on city, below this row, so a new text also finds rows above the current
        // one.
        QCOMPARE(Current(*f)->text(0), QStringLiteral("customers"));
        f->miNextClick();
        // The row name was passed over although its cells read "Customer name": the search looks
        // at column 0 only.
        QCOMPARE(Current(*f)->text(0), QStringLiteral("orders"));
        f->miPrevClick();
        QCOMPARE(Current(*f)->text(0), QStringLiteral("customers"));
        // The text stays for the next editor.
        auto g = Open(QString());
        QCOMPARE(g->miFind->text(), QStringLiteral("o"));
        QVERIFY(g->miNext->isEnabled());
        // An empty text leaves nothing to look for, and Next is switched off.
        g->miFindChange(QString());
        QVERIFY(!g->miNext->isEnabled());
    }

    // Enter in the find box, on the property list or on a grid row leaves the editor
    // open, with the row found still focused; Escape closes it.
    void enterKeepsTheEditorOpen()
    {
        auto f = Open(QStringLiteral("Field Captions"));
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        f->miFind->setFocus();
        // The box may still hold the text of an earlier editor, to which the keys below would be
        // added.
        f->miFind->clear();
        QTest::keyClicks(f->miFind, QStringLiteral("cit"));
        QCOMPARE(Current(*f), Row(*f, {"customers", "city"}));
        // A QDialog hands an unhandled Enter to its default button, which could close the window;
        // the checks here and below rule that out for each place that can have the focus.
        QTest::keyClick(f->miFind, Qt::Key_Return);
        QVERIFY(f->isVisible());
        QCOMPARE(Current(*f), Row(*f, {"customers", "city"}));
        f->Grid->setFocus();
        QTest::keyClick(f->Grid, Qt::Key_Return);
        QVERIFY(f->isVisible());
        f->tvProperty->setFocus();
        // Key_Enter is the key on the number pad, Key_Return the main one; both have to leave the
        // window open.
        QTest::keyClick(f->tvProperty, Qt::Key_Enter);
        QVERIFY(f->isVisible());
        QCOMPARE(f->LoadedProperty(), 2);
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        // Nothing was edited, so Escape closes the window with no question.
        QTest::keyClick(f->Grid, Qt::Key_Escape);
        QVERIFY(!f->isVisible());
    }

    // The user's way into a cell: click it, type, Enter. The text stays in the cell,
    // the switch to another property asks once and Yes stores it.
    void clickTypeEnterEditsTheCell()
    {
        auto f = Open(QStringLiteral("Field Captions"));
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        const TRow city = Row(*f, {"customers", "city"});
        const QRect cell = f->Grid->visualRect(city.Index.siblingAtColumn(2));
        // The cell has to lie in the visible part of the grid, or the click would miss it.
        QVERIFY(f->Grid->viewport()->rect().contains(cell.center()));
        QTest::mouseClick(f->Grid->viewport(), Qt::LeftButton, {}, cell.center());
        // One click has to make exactly this cell current, column included, because the typing
        // that follows goes to the current cell.
        QCOMPARE(f->Grid->currentIndex(), city.Index.siblingAtColumn(2));
        QTest::keyClicks(f->Grid->viewport()->focusWidget(), QStringLiteral("Ville"));
        QLineEdit *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        // The first letter has to open the editor and count as text as well; the whole word shows
        // that none was lost on the way.
        QCOMPARE(editor->text(), QStringLiteral("Ville"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(city->text(2), QStringLiteral("Ville"));
        // Return was used up by the cell editor and did not reach the window.
        QVERIFY(f->isVisible());
        QCOMPARE(city->text(1), QStringLiteral("City"));
        Env.Dialogs.Answer(mrYes);
        f->SelectProperty(QStringLiteral("Table Captions"));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Save the changes for Field Captions?"});
        QCOMPARE(Lang()->GetFieldPhrase("fr-FR", "customers", "city", "FldCaption"), QStringLiteral("Ville"));
        QCOMPARE(Lang()->GetFieldPhrase("de-DE", "customers", "city", "FldCaption"), QStringLiteral("City"));
    }

    // What counts as a change is the text a cell shows: a cell typed back to its text
    // asks nothing; after a save the saved texts are what the next change is measured
    // against, and a cell typed back to its saved text asks nothing either.
    void aCellTypedBackIsNoChange()
    {
        auto f = Open(QStringLiteral("Field Captions"));
        const TRow name = Row(*f, {"customers", "name"});
        name->setText(1, QStringLiteral("Kundenname"));
        // The cell is back at its default text, so no question follows and nothing is stored.
        name->setText(1, QStringLiteral("Customer name"));
        f->SelectProperty(QStringLiteral("Table Captions"));
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        QCOMPARE(Lang()->Count(), 0);
        f->SelectProperty(QStringLiteral("Field Captions"));
        // Looked up again, because switching between properties fills the grid anew.
        Row(*f, {"customers", "name"})->setText(1, QStringLiteral("Kundenname"));
        Env.Dialogs.Answer(mrYes);
        f->miExportClick();   // saves, then asks for a file: none given
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Save the changes for Field Captions?"});
        QCOMPARE(Lang()->GetFieldPhrase("de-DE", "customers", "name", "FldCaption"), QStringLiteral("Kundenname"));
        Env.Dialogs.Clear();
        // The text to compare with is now the saved "Kundenname": going to "Name" and back again
        // leaves no change.
        Row(*f, {"customers", "name"})->setText(1, QStringLiteral("Name"));
        Row(*f, {"customers", "name"})->setText(1, QStringLiteral("Kundenname"));
        f->SelectProperty(QStringLiteral("Table Captions"));
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        // An edit after the save asks again, and No keeps the saved text.
        f->SelectProperty(QStringLiteral("Field Captions"));
        Row(*f, {"customers", "city"})->setText(2, QStringLiteral("Ville"));
        Env.Dialogs.Answer(mrYes);
        // Export saves without leaving the property, so the same grid goes on with "Ville" as its
        // saved text.
        f->miExportClick();
        Row(*f, {"customers", "city"})->setText(2, QStringLiteral("Cité"));
        Env.Dialogs.Answer(mrNo);
        f->SelectProperty(QStringLiteral("Table Captions"));
        QCOMPARE(Env.Dialogs.Texts(), (QStringList{"Save the changes for Field Captions?", "Save the changes for Field Captions?"}));
        QCOMPARE(Lang()->GetFieldPhrase("fr-FR", "customers", "city", "FldCaption"), QStringLiteral("Ville"));
    }

    // The object column is as wide as the names of the rows in view: a long name far
    // below them does not stretch it, one in view does.
    void columnsFitTheRowsInView()
    {
        TSchema s;
        // The names run from t000 to t299, padded with zeros so that sorting them as text keeps
        // their order by number.
        for (int t = 0; t < 300; ++t)
            s.Tables << SchemaTable(QStringLiteral("t%1").arg(t, 3, 10, QLatin1Char('0')), {SchemaField(QStringLiteral("id"), 3, 0, true)});
        // The second row, in view when the grid opens; the other long name is on row 281, far
        // below.
        s.Tables[1].Name = QStringLiteral("t001_") + QString(60, QLatin1Char('a'));
        s.Tables[280].Name = QStringLiteral("t280_") + QString(200, QLatin1Char('b'));
        // Replaces the project from init() before an editor is opened, so the editor sees only the
        // new one.
        P = std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("wide")), s);
        P->Ctx->AppFolder = AppFolder;
        P->RegisterObjects();
        auto f = Open(QString());
        f->show();
        // Which rows are in view depends on the size of the grid, so the window is on screen
        // before the property fills it.
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        f->SelectProperty(QStringLiteral("Table Captions"));
        const QFontMetrics metrics(f->Grid->font());
        // Measured in the grid's own font: the column has to be wider than the 65 characters of
        // the second name and narrower than the 205 of the far one.
        QVERIFY(f->Grid->columnWidth(0) > metrics.horizontalAdvance(s.Tables[1].Name));
        QVERIFY(f->Grid->columnWidth(0) < metrics.horizontalAdvance(s.Tables[280].Name));
        QCOMPARE(f->Grid->model()->rowCount(), 300);
    }

    // Checks that Reset removes the phrases of the open property whatever their numbers, and
    // leaves those of other properties alone.
    void resetClearsEveryNumberedCaptionAcrossGaps()
    {
        // Numbers 1 and 3 are stored and 2 is not, and status has only two user values. A reset
        // that stopped at the first gap, or at the number of values, would leave 3 behind.
        Lang()->SetFieldPhrase("de-DE", "orders", "status", "FldTagCaption1", "Eins");
        Lang()->SetFieldPhrase("de-DE", "orders", "status", "FldTagCaption3", "Drei");
        // This caption and the page caption below belong to other properties, so the reset of the
        // user values must not touch them.
        Lang()->SetFieldPhrase("de-DE", "orders", "status", "FldCaption", "Status");
        Lang()->SetTablePhrase("de-DE", "orders", "TblPageCaption2", "Summen");
        auto f = Open(QStringLiteral("Field User Values"));
        // A stored phrase goes before the default label One.
        QCOMPARE(Row(*f, {"orders", "status", "1"})->text(1), QStringLiteral("Eins"));
        // Cancel keeps them.
        Env.Dialogs.Answer(mrCancel);
        f->miResetClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Reset all unicode phrases for 'Field User Values'? This action cannot be undone."});
        // The four phrases stored above.
        QCOMPARE(Lang()->Count(), 4);
        // This question is answered with OK or Cancel, unlike the save question with its Yes and
        // No.
        Env.Dialogs.Answer(mrOk);
        f->miResetClick();
        QVERIFY(!Lang()->HasFieldPhrases("FldTagCaption1"));
        QVERIFY(!Lang()->HasFieldPhrases("FldTagCaption3"));
        QCOMPARE(Lang()->GetFieldPhrase("de-DE", "orders", "status", "FldCaption"), QStringLiteral("Status"));
        // The grid was filled again after the reset and shows the default label.
        QCOMPARE(Row(*f, {"orders", "status", "1"})->text(1), QStringLiteral("One"));
        QVERIFY(!f->IsPropertyBold(6));
        QVERIFY(f->miReset->isEnabled());
        // Pages the same way, from page 1 on although only page 2 has phrases.
        f->SelectProperty(QStringLiteral("Table Page Names"));
        Env.Dialogs.Answer(mrOk);
        f->miResetClick();
        // Two phrases were left after the first reset; this one removes the page caption, and the
        // field caption "Status" remains.
        QCOMPARE(Lang()->Count(), 1);
    }


    // Tables whose names differ in letter case only (as PostgreSQL allows) each keep
    // the caption typed for them.
    void caseTwinTablesKeepTheirCaptions()
    {
        TSchema s;
        s.Tables = {SchemaTable(QStringLiteral("Order"), {SchemaField(QStringLiteral("id"), 3, 0, true)}),
                    SchemaTable(QStringLiteral("order"), {SchemaField(QStringLiteral("id"), 3, 0, true)})};
        P = std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("twins")), s);
        P->Ctx->AppFolder = AppFolder;
        P->RegisterObjects();
        auto f = Open(QStringLiteral("Table Captions"));
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        // Both tables have a row of their own, and Row() tells them apart because it compares
        // letter case.
        QCOMPARE(Children(*f, nullptr), (QStringList{"Order", "order"}));
        const auto openEditor = [&f]() -> QLineEdit * {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (QLineEdit *e : f->Grid->viewport()->findChildren<QLineEdit *>())
                if (e->isVisible())
                    return e;
            return nullptr;
        };
        const QRect cell = f->Grid->visualRect(Row(*f, {"Order"}));
        const QPoint at(f->Grid->header()->sectionViewportPosition(1) + 10, cell.center().y());
        QTest::mouseClick(f->Grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f->Grid->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(openEditor());
        QTest::keyClicks(openEditor(), QStringLiteral("Bestellung"));
        QTest::keyClick(openEditor(), Qt::Key_Tab);
        QTRY_VERIFY(openEditor());
        // The first Tab went to the second language of Order, this one goes on to the first
        // language of order.
        QTest::keyClick(openEditor(), Qt::Key_Tab);
        QTRY_VERIFY(openEditor());
        QCOMPARE(Current(*f), Row(*f, {"order"}));
        QTest::keyClicks(openEditor(), QStringLiteral("Auftrag"));
        QTest::keyClick(openEditor(), Qt::Key_Return);
        QTRY_COMPARE(Row(*f, {"order"})->text(1), QStringLiteral("Auftrag"));
        Env.Dialogs.Answer(mrYes);
        // Closing commits and asks as a switch does, and the queued Yes stores both captions.
        f->reject();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Save the changes for Table Captions?"});
        // A new editor reads the stored phrases, so this shows that the two names were kept apart
        // in the project and not just in the grid.
        auto g = Open(QStringLiteral("Table Captions"));
        QCOMPARE(Row(*g, {"Order"})->text(1), QStringLiteral("Bestellung"));
        QCOMPARE(Row(*g, {"order"})->text(1), QStringLiteral("Auftrag"));
    }

    // Three imports that have to fail, each with its own message and without storing a phrase.
    void importOfAMissingFileSaysSo()
    {
        auto f = Open(QStringLiteral("Table Captions"));
        const QString missing = Env.Dir.filePath(QStringLiteral("nowhere.xml"));
        // The queued answer stands for the file dialog, so a path with no file behind it can be
        // given.
        Env.Dialogs.FileAnswers << missing;
        f->miImportClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("File ") + missing + QStringLiteral(" does not exists.")});
        // A file that is not a caption file fails to load.
        Env.Dialogs.Clear();
        // Well-formed XML, but its root element is that of a language file.
        const QString other = AppFolder + QStringLiteral("languages/a_german.xml");
        Env.Dialogs.FileAnswers << other;
        f->miImportClick();
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        QVERIFY2(Env.Dialogs.Texts().first().startsWith(QStringLiteral("Failed to load ") + other + QStringLiteral("\n\n"))
                     && Env.Dialogs.Texts().first().contains(QStringLiteral("is not a caption file")),
                 qPrintable(Env.Dialogs.Texts().first()));
        // Bytes that are not UTF-8 are named with their place.
        Env.Dialogs.Clear();
        const QString badBytes = Env.Dir.filePath(QStringLiteral("latin.xml"));
        {
            // The block closes the file before it is imported.
            QFile out(badBytes);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("<captions version=\"1\"><phrase kind=\"project\" lang=\"de\" property=\"BodyTitle\">Gr\xF6\xDFe</phrase>"
                      "</captions>");
        }
        Env.Dialogs.FileAnswers << badBytes;
        f->miImportClick();
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        // The byte 0xF6 does not occur in valid UTF-8, so reading stops there and the message can
        // name it.
        QVERIFY2(Env.Dialogs.Texts().first().startsWith(QStringLiteral("Failed to load ") + badBytes + QStringLiteral("\n\n"))
                     && Env.Dialogs.Texts().first().contains(QStringLiteral("the byte 0xF6 is not valid UTF-8")),
                 qPrintable(Env.Dialogs.Texts().first()));
        // None of the three failed imports left anything in the language.
        QCOMPARE(Lang()->Count(), 0);
    }

    // Stores texts of several properties, exports them, empties the language and imports the file,
    // then compares the phrases.
    void exportThenImportRoundTrips()
    {
        auto f = Open(QStringLiteral("Table Captions"));
        // The texts of this test bring letters outside ASCII, the XML characters "&" and "<", and
        // a tab; each has to come back as it was typed.
        Row(*f, {"customers"})->setText(1, QStringLiteral("Größe"));
        Row(*f, {"orders"})->setText(2, QStringLiteral("日本語 « commandes »"));
        Env.Dialogs.Answer(mrYes);
        f->SelectProperty(QStringLiteral("Menu Text"));
        // Typed after the switch, since the menu rows exist only while this property is open.
        Row(*f, {"Home", "Orders"})->setText(1, QStringLiteral("Bestellungen & <Aufträge>"));
        Env.Dialogs.Answer(mrYes);
        f->SelectProperty(QStringLiteral("Site Footer Text"));
        Row(*f, {"Site Footer Text"})->setText(2, QStringLiteral("Pied de page\tdeux"));
        // Export saves the open property first; the name gets ".xml".
        Env.Dialogs.Answer(mrYes);
        Env.Dialogs.FileAnswers << Env.Dir.filePath(QStringLiteral("captions.txt"));
        f->miExportClick();
        QCOMPARE(Env.Dialogs.Texts(), (QStringList{"Save the changes for Table Captions?", "Save the changes for Menu Text?",
                                                   "Save the changes for Site Footer Text?"}));
        const QString file = Env.Dir.filePath(QStringLiteral("captions.xml"));
        // The name given was captions.txt, and the file is found as captions.xml.
        QVERIFY(QFileInfo::exists(file));
        const QList<KXPPhrase> before = Lang()->Phrases();
        // A lower limit, so that the comparison below cannot pass on an empty list.
        QVERIFY(before.size() >= 6);
        Lang()->Clear();
        f->SelectProperty(QStringLiteral("Table Captions"));
        // The table has no caption of its own, so without phrases its cell is empty; the text
        // found after the import can only come from the file.
        QCOMPARE(Row(*f, {"customers"})->text(1), QString());
        // Import reloads the grid without asking, although it was edited.
        Row(*f, {"orders"})->setText(1, QStringLiteral("unsaved"));
        Env.Dialogs.Clear();
        Env.Dialogs.FileAnswers << file;
        f->miImportClick();
        // Neither a question about the unsaved edit nor an error came up.
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        QCOMPARE(Row(*f, {"customers"})->text(1), QStringLiteral("Größe"));
        QCOMPARE(Row(*f, {"orders"})->text(2), QStringLiteral("日本語 « commandes »"));
        const QList<KXPPhrase> after = Lang()->Phrases();
        QCOMPARE(after.size(), before.size());
        // Compared place by place, so the import has to keep the order of the phrases too.
        for (int i = 0; i < before.size(); ++i) {
            QCOMPARE(after.at(i).Kind, before.at(i).Kind);
            QCOMPARE(after.at(i).Item, before.at(i).Item);
            QCOMPARE(after.at(i).Property, before.at(i).Property);
            QCOMPARE(after.at(i).Text, before.at(i).Text);
        }
        // A file that cannot be written.
        Env.Dialogs.FileAnswers << Env.Dir.filePath(QStringLiteral("no/such/folder/c.xml"));
        f->miExportClick();
        const QString unwritable = Env.Dir.filePath(QStringLiteral("no/such/folder/c.xml"));
        // The message names the path, then after an empty line gives the reason, which is the
        // system's own text for a missing folder.
        QVERIFY2(Env.Dialogs.Texts().last().startsWith(QStringLiteral("Failed to save ") + unwritable + QStringLiteral("\n\n")),
                 qPrintable(Env.Dialogs.Texts().last()));
        QVERIFY2(Env.Dialogs.Texts().last().contains(QStringLiteral("No such file or directory")), qPrintable(Env.Dialogs.Texts().last()));
    }
};

// The test class is declared in this source file and not in a header, so moc's output for its
// Q_OBJECT has to be included below.
VBX_TEST_MAIN(TestCaptionsUi)
#include "tst_captions_ui.moc"
