// The Code tab's events tree and event editor, the code repository and the code
// editor dialog, over a project of the generator library and the shipped code base.
#include "testmain.h"
#include "testproject.h"
#include "code/CodeHost.h"
#include "code/CodeRepository.h"
#include "code/EventsEditor.h"
#include "code/StylesEditor.h"
#include "genlib/KXP.h"
#include "widgets/CodeEditor.h"
#include "widgets/CodeEditorDialog.h"
#include "widgets/FindReplaceDialog.h"
#include <QLineEdit>
#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

namespace {

TSchemaField Field(const QString &Name)
{
    TSchemaField f;
    f.Name = Name;
    f.AdoType = 202;
    f.NativeType = QStringLiteral("TEXT");
    return f;
}

// A project with the table "orders" (fields a, b, c; b not on the add page) and a
// crosstab report "sales"; the current table is whatever the test sets.
struct TFixture : TCodeHost {
    QTemporaryDir Dir;
    KXP Lib;
    KXPTable *Current = nullptr;
    int CodeTabShown = 0;
    TFixture()
    {
        TSchema s;
        s.Tables.append(TSchemaTable{QStringLiteral("orders"), QString(), false, QString(),
                                     {Field(QStringLiteral("a")), Field(QStringLiteral("b")), Field(QStringLiteral("c"))}});
        NewShopProject(Lib, Dir, s);
        Orders()->Fields()->Item(QStringLiteral("b"))->setFldAdd(false);
        KXPTable *Sales = Lib.Project()->Database()->Tables()->Add(QStringLiteral("sales"), KXPTableKind::Report);
        Sales->setTblReportType(QStringLiteral("crosstab"));
        Current = Orders();
    }
    KXPTable *Orders() const { return Lib.Project()->Database()->Table(QStringLiteral("orders")); }
    KXPProject *Project() const override { return Lib.ProjectOpen() ? Lib.Project() : nullptr; }
    KXPTable *CurrentTable() const override { return Current; }
    bool HasDatabase() const override { return Lib.DatabaseCount() > 0; }
    void ShowCodeTab() override { ++CodeTabShown; }
    TDialogService &Dialogs() const override { return TDialogService::Instance(); }
    TSettingsStore &Settings() const override { return TSettingsStore::Instance(); }
    QString AppFolder() const override { return TestAppFolder(); }
};

QTreeWidgetItem *Event(TEventsEditor &E, const QString &Path)
{
    QTreeWidgetItem *Node = E.tvEvents->FindPath(Path);
    return TEventsTree::Script(Node) ? Node : nullptr;
}

QString DefaultOf(TEventsEditor &E, const QString &Type, const QString &CodeType, const QString &Name, const QString &Lang)
{
    return E.CodeBase().DefaultCode(Type, CodeType, Name, Lang);
}

void Type(TEventsEditor &E, const QString &Text)
{
    E.smEvent->selectAll();
    E.smEvent->replaceSelectedText(Text);
}

const QString RowInserting = QStringLiteral("Server Events\\Table-Specific\\Common\\Row_Inserting");

} // namespace

class TestEventsEditor : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    std::unique_ptr<TEventsEditor> Make(TFixture &F)
    {
        auto E = std::make_unique<TEventsEditor>(F);
        QString Error;
        if (!E->LoadEventTree(TestAppFolder() + QStringLiteral("src/aspnetcodebase.xml"), Error))
            qWarning("%s", qPrintable(Error));
        E->resize(900, 500);
        E->show();
        E->FollowObjectSelection();
        return E;
    }

private slots:
    void init() { Env.Dialogs.Clear(); Env.Dialogs.MessageAnswers.clear(); }

    // Nothing is selected but a group: the editor is read-only and the tool bar off.
    void treeIsBuiltAndGroupsLockTheEditor()
    {
        TFixture F;
        auto E = Make(F);
        QCOMPARE(E->tvEvents->topLevelItem(0)->text(0), QStringLiteral("Server Events"));
        QVERIFY(!TEventsTree::Script(E->tvEvents->currentItem()));
        QVERIFY(E->smEvent->isReadOnly());
        QVERIFY(!E->Action(QStringLiteral("dxBarBtnClear"))->isEnabled());
        E->tvEvents->setCurrentItem(Event(*E, RowInserting));
        QVERIFY(!E->smEvent->isReadOnly());
        QVERIFY(E->Action(QStringLiteral("dxBarBtnClear"))->isEnabled());
        QCOMPARE(E->smEvent->SyntaxScheme(), QStringLiteral("CS"));
    }

    // The default shows; blanks store nothing; a change is stored (spaces to tabs) and
    // bold; restoring the default up to white space deletes the entry and unbolds.
    void storeAndRestoreDefault()
    {
        TFixture F;
        auto E = Make(F);
        QTreeWidgetItem *Node = Event(*E, RowInserting);
        QVERIFY(Node);
        E->tvEvents->setCurrentItem(Node);
        const QString Default = DefaultOf(*E, "Server", "Table", "Row_Inserting", "C#");
        QCOMPARE(E->smEvent->text(), Default);
        KXPProject &P = *F.Project();
        const auto Stored = [&] { return P.GetScript("Server", "Table", "Row_Inserting", "C#", "common", "orders", ""); };

        Type(*E, QStringLiteral("  \n\n "));
        E->SaveEventCode(TEventsEditor::ssTimer);
        QVERIFY(!Stored());

        Type(*E, Default + QStringLiteral("\n    // mine\n        // deeper"));
        QTRY_VERIFY(Stored()); // the 250 ms pause stores
        QVERIFY(Stored()->Code().endsWith(QStringLiteral("\n\t// mine\n\t\t// deeper")));
        QVERIFY(E->smEvent->isModified()); // the timer leaves the mark
        QVERIFY(E->IsChanged(Node));

        Type(*E, QStringLiteral("  ") + QString(Default).replace(QLatin1Char('\t'), QStringLiteral("    ")) + QStringLiteral("\n\n"));
        E->SaveEventCode(TEventsEditor::ssEditor);
        QVERIFY(!Stored());
        QVERIFY(!E->IsChanged(Node));
    }

    // Selecting another table stores the pending text for the one it was typed for.
    void pendingTextGoesToItsOwnTable()
    {
        TFixture F;
        auto E = Make(F);
        E->tvEvents->setCurrentItem(Event(*E, RowInserting));
        Type(*E, QStringLiteral("// for orders"));
        F.Current = F.Lib.Project()->Database()->Table(QStringLiteral("sales"));
        E->FollowObjectSelection();
        QVERIFY(F.Project()->ScriptExists("Server", "Table", "Row_Inserting", "C#", "common", "orders", ""));
        QCOMPARE(F.Project()->Scripts()->Count(), 1);
    }

    // Typing, a pause that stores it, then Undo back to the text the event was shown
    // with: the next pause stores that text again, as the editor shows it.
    void undoBackToTheShownTextIsStored_data()
    {
        QTest::addColumn<QString>("Kept");
        QTest::newRow("default code") << QString();
        QTest::newRow("own code") << QStringLiteral("// kept\r\nint n = 0;");
    }
    void undoBackToTheShownTextIsStored()
    {
        QFETCH(QString, Kept);
        TFixture F;
        const KXPScriptKey Key{"Server", "Table", "Row_Inserting", "C#", "common", "orders", ""};
        if (!Kept.isEmpty())
            F.Project()->Scripts()->Add(Key, Kept);
        auto E = Make(F);
        QTreeWidgetItem *Node = Event(*E, RowInserting);
        E->tvEvents->setCurrentItem(Node);
        const QString Shown = E->smEvent->text();
        const auto Stored = [&] { return F.Project()->Scripts()->Find(Key); };

        E->smEvent->setCursorPosition(0, 0);
        QTest::keyClicks(E->smEvent, QStringLiteral("// mine "));
        QTRY_VERIFY(Stored() && Stored()->Code().startsWith(QStringLiteral("// mine ")));
        QVERIFY(E->IsChanged(Node));

        for (int Step = 0; Step < 20 && E->smEvent->isUndoAvailable(); ++Step)
            QTest::keyClick(E->smEvent, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(E->smEvent->text(), Shown);
        if (Kept.isEmpty()) {
            QTRY_VERIFY(!Stored());
            QVERIFY(!E->IsChanged(Node));
        } else {
            QTRY_COMPARE(Stored()->Code(), Kept);
        }
    }

    // Moving to another event stores what was typed for the one left behind.
    void leavingAnEventStoresIt()
    {
        TFixture F;
        auto E = Make(F);
        E->tvEvents->setCurrentItem(Event(*E, RowInserting));
        Type(*E, QStringLiteral("// inserting"));
        E->tvEvents->setCurrentItem(Event(*E, "Server Events\\Table-Specific\\Common\\Row_Deleting"));
        KXPScript *S = F.Project()->GetScript("Server", "Table", "Row_Inserting", "C#", "common", "orders", "");
        QVERIFY(S);
        QCOMPARE(S->Code(), QStringLiteral("// inserting"));
        QCOMPARE(F.Project()->Scripts()->Count(), 1);
        QVERIFY(E->smEvent->text().contains(QStringLiteral("Row_Deleting")));
        QVERIFY(!E->smEvent->isModified());
    }

    // A crosstab report shows only the crosstab pages; a table afterwards the normal ones.
    void crosstabShowsOnlyCrosstabPages()
    {
        TFixture F;
        auto E = Make(F);
        const auto Pages = [&](const QString &Path) {
            QStringList R;
            QTreeWidgetItem *N = E->tvEvents->FindPath(Path);
            for (int I = 0; N && I < N->childCount(); ++I)
                R << N->child(I)->text(0);
            return R;
        };
        QVERIFY(Pages("Server Events\\Table-Specific").contains(QStringLiteral("List Page")));
        QVERIFY(!Pages("Server Events\\Table-Specific").contains(QStringLiteral("Crosstab Report")));
        F.Current = F.Lib.Project()->Database()->Table(QStringLiteral("sales"));
        E->FollowObjectSelection();
        QCOMPARE(Pages("Server Events\\Table-Specific"), QStringList({"Crosstab Report"}));
        QCOMPARE(Pages("Client Scripts\\Table-Specific"), QStringList({"Crosstab Report"}));
        QCOMPARE(E->tvEvents->Tag, int(okCrosstab));
        F.Current = F.Orders();
        E->FollowObjectSelection();
        QVERIFY(Pages("Server Events\\Table-Specific").contains(QStringLiteral("Add Page")));
        QVERIFY(!Pages("Server Events\\Table-Specific").contains(QStringLiteral("Crosstab Report")));
        QVERIFY(!Pages("Server Events\\Table-Specific").contains(QStringLiteral("Dashboard")));
    }

    // A client script shows its JavaScript default although the project is C#.
    void clientScriptIsJavaScript()
    {
        TFixture F;
        auto E = Make(F);
        E->tvEvents->setCurrentItem(Event(*E, "Client Scripts\\Table-Specific\\Add Page\\Form_CustomValidate"));
        QCOMPARE(E->GetEventLang(), QStringLiteral("JavaScript"));
        QCOMPARE(E->smEvent->SyntaxScheme(), QStringLiteral("JavaScript"));
        QCOMPARE(E->smEvent->text(), DefaultOf(*E, "Client", "Table", "Form_CustomValidate", "JavaScript"));
    }

    // "&Clear": No keeps everything; Yes without stored code reloads the default;
    // with stored code deletes it.
    void clearReloadsDefault()
    {
        TFixture F;
        auto E = Make(F);
        E->tvEvents->setCurrentItem(Event(*E, RowInserting));
        const QString Default = E->smEvent->text();
        Type(*E, QStringLiteral("// typed, not stored yet"));
        Env.Dialogs.Answer(mrNo);
        E->ClearEvent();
        QCOMPARE(E->smEvent->text(), QStringLiteral("// typed, not stored yet"));
        QCOMPARE(Env.Dialogs.Messages.last().Text, QStringLiteral("Are you sure you want to clear? This action cannot be undone."));
        Env.Dialogs.Answer(mrYes);
        E->ClearEvent();
        QCOMPARE(E->smEvent->text(), Default);
        QVERIFY(!E->smEvent->isUndoAvailable());
        QCOMPARE(F.Project()->Scripts()->Count(), 0);

        Type(*E, QStringLiteral("// stored"));
        E->Flush();
        QCOMPARE(F.Project()->Scripts()->Count(), 1);
        QVERIFY(E->Action(QStringLiteral("dxBarBtnUndo"))->isEnabled());
        Env.Dialogs.Answer(mrYes);
        E->ClearEvent();
        QCOMPARE(F.Project()->Scripts()->Count(), 0);
        QCOMPARE(E->smEvent->text(), Default);
        // Nothing is left to undo, and the tool bar says so.
        QVERIFY(!E->Action(QStringLiteral("dxBarBtnUndo"))->isEnabled());
        QVERIFY(!E->Action(QStringLiteral("dxBarBtnRedo"))->isEnabled());
    }

    // A template never has a default; clearing it deletes the stored entry.
    void templateHasNoDefault()
    {
        TFixture F;
        auto E = Make(F);
        E->tvEvents->setCurrentItem(Event(*E, "Custom Templates\\Table-Specific\\Add Page\\CustomTemplate"));
        QCOMPARE(E->smEvent->text(), QString());
        Type(*E, QStringLiteral("<div>{{{value field}}}</div>"));
        E->Flush();
        QVERIFY(F.Project()->ScriptExists("Template", "Table", "CustomTemplate", "Template", "add", "orders", ""));
        Env.Dialogs.Answer(mrYes);
        E->ClearEvent();
        QCOMPARE(F.Project()->Scripts()->Count(), 0);
    }

    // "Repeat for All Fields" over the selection, for the add page's fields a and c.
    void repeatForAllFields()
    {
        TFixture F;
        auto E = Make(F);
        E->tvEvents->setCurrentItem(Event(*E, "Custom Templates\\Table-Specific\\Add Page\\CustomTemplate"));
        Type(*E, QStringLiteral("<x>\n<p>{{{field}}}</p>\n</x>"));
        E->smEvent->SetSelectionRange(4, 23);
        QCOMPARE(E->smEvent->selectedText(), QStringLiteral("<p>{{{field}}}</p>\n"));
        E->RepeatForAllFields();
        QCOMPARE(E->smEvent->text(), QStringLiteral("<x>\n<p>{{{a}}}</p>\n<p>{{{c}}}</p>\n</x>"));
    }

    // Add to Editor: the code is inserted at the cursor, twice when pressed twice; the
    // global code goes once into the group's own global code; the clipboard holds the
    // snippet's code.
    void addToEditorPutsCodeOnClipboard()
    {
        TFixture F;
        auto E = Make(F);
        E->tvEvents->setCurrentItem(Event(*E, "Client Scripts\\Table-Specific\\List Page\\Startup Script"));
        QApplication::clipboard()->setText(QStringLiteral("user's clipboard"));
        E->OpenCodeRepository();
        TfrmCodeRepository *R = E->CodeRepository();
        QVERIFY(R);
        QCOMPARE(R->Kind(), 1);
        QVERIFY(!R->Snippets().isEmpty());
        for (const auto &S : R->Snippets())
            QVERIFY2(S.File != QLatin1String("writelog.xml"), "a server snippet is listed for a client script");
        const CodeRules::TSnippet *WithGlobal = nullptr;
        for (const auto &S : R->Snippets())
            if (!S.GlobalCode.trimmed().isEmpty())
                WithGlobal = &S;
        QVERIFY2(WithGlobal, "a client snippet with global code is shipped");
        R->FocusSnippet(WithGlobal->ID);
        QVERIFY(R->pcCode->isTabVisible(R->pcCode->indexOf(R->tsGlobalCode)));
        if (const QByteArray Shot = qgetenv("VBX_SCREENSHOT_DIR"); !Shot.isEmpty())
            R->grab().save(QString::fromLocal8Bit(Shot) + QStringLiteral("/code_repository.png"));
        E->smEvent->setCursorPosition(0, 0);
        E->smEvent->SetSelectionRange(0, 0);
        QTest::mouseClick(R->btnAdd, Qt::LeftButton);
        QTest::mouseClick(R->btnAdd, Qt::LeftButton);
        QCOMPARE(F.CodeTabShown, 2);
        QCOMPARE(E->smEvent->text().count(WithGlobal->Code), 2);
        QCOMPARE(QApplication::clipboard()->text(), WithGlobal->Code);
        KXPScript *Global = F.Project()->GetScript("Client", "Global", "Global Code", "JavaScript", "", "", "");
        QVERIFY2(Global, "client global code is kept as JavaScript");
        QCOMPARE(Global->Code().count(WithGlobal->GlobalCode.trimmed()), 1);
        QVERIFY(!F.Project()->ScriptExists("Client", "Global", "Global Code", "C#", "", "", ""));
        QVERIFY(E->IsChanged(Event(*E, "Client Scripts\\Global\\All Pages\\Global Code")));

        // A snippet without global code shows no "Global Code" tab; a server event reloads the list.
        for (const auto &S : R->Snippets())
            if (S.GlobalCode.trimmed().isEmpty()) {
                R->FocusSnippet(S.ID);
                QVERIFY(!R->pcCode->isTabVisible(R->pcCode->indexOf(R->tsGlobalCode)));
            }
        E->tvEvents->setCurrentItem(Event(*E, RowInserting));
        QCOMPARE(R->Kind(), 0);
        bool HasWriteLog = false;
        for (const auto &S : R->Snippets())
            HasWriteLog = HasWriteLog || S.File == QLatin1String("writelog.xml");
        QVERIFY(HasWriteLog);
    }

    // Add to Editor while the Global Code itself is edited: the snippet's global code is
    // added to that editor and stays once the editor's text is stored.
    void addToEditorOnGlobalCodeKeepsGlobalCode()
    {
        TFixture F;
        auto E = Make(F);
        QTreeWidgetItem *GlobalNode = Event(*E, "Server Events\\Global\\All Pages\\Global Code");
        E->tvEvents->setCurrentItem(GlobalNode);
        Type(*E, QStringLiteral("// shared helpers\n"));
        E->OpenCodeRepository();
        TfrmCodeRepository *R = E->CodeRepository();
        QVERIFY(R);
        const CodeRules::TSnippet *WithGlobal = nullptr;
        for (const auto &S : R->Snippets())
            if (!S.GlobalCode.trimmed().isEmpty())
                WithGlobal = &S;
        QVERIFY2(WithGlobal, "a server snippet with global code is shipped");
        R->FocusSnippet(WithGlobal->ID);
        QTest::mouseClick(R->btnAdd, Qt::LeftButton);
        QTest::mouseClick(R->btnAdd, Qt::LeftButton);
        QCOMPARE(E->smEvent->text().count(WithGlobal->GlobalCode.trimmed()), 1);
        // The editor's store, then another event and back.
        E->Flush();
        KXPScript *Global = F.Project()->GetScript("Server", "Global", "Global Code", "C#", "", "", "");
        QVERIFY(Global);
        QCOMPARE(Global->Code().count(WithGlobal->GlobalCode.trimmed()), 1);
        QVERIFY(Global->Code().contains(QStringLiteral("// shared helpers")));
        E->tvEvents->setCurrentItem(Event(*E, RowInserting));
        E->tvEvents->setCurrentItem(GlobalNode);
        QCOMPARE(E->smEvent->text().count(WithGlobal->GlobalCode.trimmed()), 1);
    }

    // The repository's size is kept however the window goes: its Close button, Esc or
    // the window's own close.
    void repositoryPlacementKeptOnEveryClose_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Close button") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("window close") << 2;
    }

    void repositoryPlacementKeptOnEveryClose()
    {
        QFETCH(int, how);
        Env.ResetSettings(QStringLiteral("placement.ini"));
        TFixture F;
        {
            TfrmCodeRepository R(F, 0);
            R.show();
            QVERIFY(QTest::qWaitForWindowExposed(&R));
            R.resize(811, 633);
            QCOMPARE(R.size(), QSize(811, 633));
            if (how == 0)
                QTest::mouseClick(R.btnClose, Qt::LeftButton);
            else if (how == 1)
                QTest::keyClick(&R, Qt::Key_Escape);
            else
                R.close();
            QVERIFY(R.isHidden());
        }
        TfrmCodeRepository Again(F, 0);
        QCOMPARE(Again.size(), QSize(811, 633));
        Env.ResetSettings();
    }

    // Completion lists {{{var}}} of the current table's fields; none without a table.
    void completionOfFieldVariables()
    {
        TFixture F;
        auto E = Make(F);
        E->tvEvents->setCurrentItem(Event(*E, "Custom Templates\\Table-Specific\\Add Page\\CustomTemplate"));
        Type(*E, QStringLiteral("x a"));
        QCOMPARE(E->smEvent->WordBeforeCursor(), QStringLiteral("a"));
        E->RequestCompletion();
        QVERIFY(E->smEvent->isListActive());
        E->smEvent->cancelList();
    }

    void wordWrapIsRemembered()
    {
        TFixture F;
        auto E = Make(F);
        QAction *Wrap = E->Action(QStringLiteral("dxBarBtnWordWrap"));
        E->tvEvents->setCurrentItem(Event(*E, RowInserting));
        Wrap->trigger();
        QVERIFY(E->smEvent->WordWrap());
        QVERIFY(TSettingsStore::Instance().ReadBool(QStringLiteral("Settings/General"), QStringLiteral("WordWrap"), false));
        auto Again = Make(F);
        QVERIFY(Again->smEvent->WordWrap());
        Wrap->trigger();
        QVERIFY(!E->smEvent->WordWrap());
    }

    // Scrolled sideways along a long line, the editor shows the next event picked in
    // the tree from its first column.
    void nextEventStartsAtTheFirstColumn()
    {
        TFixture F;
        F.Project()->Scripts()->Add({"Server", "Table", "Row_Inserting", "C#", "common", "orders", ""},
                                    QStringLiteral("// ") + QString(400, QLatin1Char('x')));
        auto E = Make(F);
        QVERIFY(QTest::qWaitForWindowExposed(E.get()));
        if (E->smEvent->WordWrap())
            E->Action(QStringLiteral("dxBarBtnWordWrap"))->trigger();
        const auto Click = [&](const QString &Path) {
            QTreeWidgetItem *Node = Event(*E, Path);
            E->tvEvents->scrollToItem(Node);
            QTest::mouseClick(E->tvEvents->viewport(), Qt::LeftButton, {}, E->tvEvents->visualItemRect(Node).center());
            QCOMPARE(E->tvEvents->currentItem(), Node);
        };
        Click(RowInserting);
        QScrollBar *Sideways = E->smEvent->horizontalScrollBar();
        QTRY_VERIFY(Sideways->maximum() > 0);
        Sideways->setValue(Sideways->maximum());
        QVERIFY(E->smEvent->SendScintilla(QsciScintilla::SCI_GETXOFFSET) > 0);
        Click(QStringLiteral("Server Events\\Table-Specific\\Common\\Row_Deleting"));
        QVERIFY(E->smEvent->text().contains(QStringLiteral("Row_Deleting")));
        QCOMPARE(E->smEvent->SendScintilla(QsciScintilla::SCI_GETXOFFSET), 0L);
        QCOMPARE(Sideways->value(), 0);
    }

    // Find next does nothing before a search; then it repeats it.
    void findNext()
    {
        TFixture F;
        auto E = Make(F);
        E->tvEvents->setCurrentItem(Event(*E, RowInserting));
        QVERIFY(!E->FindNext());
        E->Find();
        auto *D = E->findChild<TfrmFindReplace *>();
        QVERIFY(D);
        QVERIFY(!D->IsReplace());
        D->edFind->setText(QStringLiteral("return"));
        QVERIFY(D->FindNext());
        QCOMPARE(E->smEvent->selectedText(), QStringLiteral("return"));
        QVERIFY(E->FindNext());
        E->Replace();
        QVERIFY(D->IsReplace());
        D->edReplace->setText(QStringLiteral("yield return"));
        QCOMPARE(D->ReplaceAll(), 2); // "return false" in the comment, "return true;"
        QVERIFY(E->smEvent->text().contains(QStringLiteral("yield return true;")));
        E->Undo();
        QVERIFY(!E->smEvent->text().contains(QStringLiteral("yield")));
        E->Redo();
        QVERIFY(E->smEvent->text().contains(QStringLiteral("yield")));
    }

    void codeEditorDialog()
    {
        TFixture F;
        KXPProject &P = *F.Project();
        // EditString: OK without change leaves the text; OK with a change stores it; Cancel never.
        {
            TfrmCodeEditor D(&P, TSettingsStore::Instance(), Env.Dialogs);
            QString S = QStringLiteral("abc");
            // Shown, it has no default button: Enter outside the editor does not end it.
            bool noDefault = false;
            QTimer::singleShot(0, &D, [&] {
                noDefault = !D.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isDefault();
                D.accept();
            });
            QVERIFY(D.EditString(S));
            QVERIFY(noDefault);
            QCOMPARE(S, QStringLiteral("abc"));
        }
        {
            TfrmCodeEditor D(&P, TSettingsStore::Instance(), Env.Dialogs);
            QString S = QStringLiteral("abc");
            QTimer::singleShot(0, &D, [&] { D.smEditor->append(QStringLiteral("d")); D.accept(); });
            QVERIFY(D.EditString(S));
            QCOMPARE(S, QStringLiteral("abcd"));
            QTimer::singleShot(0, &D, [&] { D.smEditor->append(QStringLiteral("e")); D.reject(); });
            QVERIFY(!D.EditString(S));
            QCOMPARE(S, QStringLiteral("abcd"));
        }
        // EditFile: blank name, missing file, saved back on OK.
        {
            TfrmCodeEditor D(&P, TSettingsStore::Instance(), Env.Dialogs);
            QVERIFY(!D.EditFile(QStringLiteral("   ")));
            QVERIFY(Env.Dialogs.Messages.isEmpty());
            QVERIFY(!D.EditFile(F.Dir.filePath(QStringLiteral("none.css"))));
            QCOMPARE(Env.Dialogs.Texts().last(), QStringLiteral("File does not exist."));
            // One that is there but cannot be read says so, with the system's reason.
            const QString Unreadable = F.Dir.filePath(QStringLiteral("folder.css"));
            QVERIFY(QDir().mkpath(Unreadable));
            QVERIFY(!D.EditFile(Unreadable));
            QVERIFY2(Env.Dialogs.Texts().last().startsWith(QStringLiteral("Cannot read \"%1\": ").arg(Unreadable)),
                     qPrintable(Env.Dialogs.Texts().last()));
            QVERIFY(Env.Dialogs.Texts().last().size() > Unreadable.size() + 16);
            const QString File = F.Dir.filePath(QStringLiteral("user.css"));
            QFile Out(File);
            QVERIFY(Out.open(QIODevice::WriteOnly));
            Out.write("body {}\n");
            Out.close();
            D.SetLanguage(psCSS);
            QCOMPARE(D.windowTitle(), QStringLiteral("CSS"));
            QTimer::singleShot(0, &D, [&] { D.smEditor->append(QStringLiteral("p {}\n")); D.accept(); });
            QVERIFY(D.EditFile(File));
            QVERIFY(Out.open(QIODevice::ReadOnly));
            QCOMPARE(Out.readAll(), QByteArray("body {}\np {}\n"));
            Out.close();
            // A style sheet of a single-byte code page keeps its characters when
            // another line is edited; a UTF-8 one with a byte order mark keeps both.
            const QString Latin = F.Dir.filePath(QStringLiteral("latin.css"));
            QFile L(Latin);
            QVERIFY(L.open(QIODevice::WriteOnly));
            L.write("/* Gr\xFC\xDF" "e \xA9 */\nbody {}\n");
            L.close();
            QString Shown;
            QTimer::singleShot(0, &D, [&] {
                Shown = D.smEditor->text();
                D.smEditor->append(QStringLiteral("p {}\n"));
                D.accept();
            });
            QVERIFY(D.EditFile(Latin));
            QVERIFY2(Shown.startsWith(QStringLiteral("/* Grüße © */")), qPrintable(Shown));
            QVERIFY(L.open(QIODevice::ReadOnly));
            QCOMPARE(L.readAll(), QByteArray("/* Gr\xFC\xDF" "e \xA9 */\nbody {}\np {}\n"));
            L.close();
            QVERIFY(L.open(QIODevice::WriteOnly | QIODevice::Truncate));
            L.write("\xEF\xBB\xBF/* Gr\xC3\xBC\xC3\x9F" "e */\n");
            L.close();
            QTimer::singleShot(0, &D, [&] { D.smEditor->append(QStringLiteral("p {}\n")); D.accept(); });
            QVERIFY(D.EditFile(Latin));
            QVERIFY(L.open(QIODevice::ReadOnly));
            QCOMPARE(L.readAll(), QByteArray("\xEF\xBB\xBF/* Gr\xC3\xBC\xC3\x9F" "e */\np {}\n"));
        }
        // Scripts & Stylesheets: lines, move up, OK stores the scripts only.
        {
            P.setGlobalScripts(QStringLiteral("a||b"));
            P.setGlobalStylesheets(QStringLiteral("s1|s2"));
            TfrmCodeEditor D(&P, TSettingsStore::Instance(), Env.Dialogs);
            QTimer::singleShot(0, &D, [&] {
                QCOMPARE(D.smScript->text(), QStringLiteral("a\nb"));
                QVERIFY(!D.pcEditor->isTabVisible(D.pcEditor->indexOf(D.tsCode)));
                QCOMPARE(D.pcEditor->currentWidget(), D.tsScript);
                D.smScript->setCursorPosition(1, 0);
                TfrmCodeEditor::MoveUp(D.smScript);
                TfrmCodeEditor::MoveUp(D.smScript); // stays first
                TfrmCodeEditor::MoveDown(D.smStylesheet);
                D.smStylesheet->setModified(false);
                D.accept();
            });
            QVERIFY(D.EditIncludes());
            QCOMPARE(D.windowTitle(), QStringLiteral("Scripts & Stylesheets"));
            QCOMPARE(P.GlobalScripts(), QStringLiteral("b|a"));
            QCOMPARE(P.GlobalStylesheets(), QStringLiteral("s1|s2"));
        }
    }

    // Escape in the code editor: an open completion list closes and the dialog stays;
    // without one the dialog is cancelled, as by its Cancel button, and the text is kept.
    // Escape closes an open completion list; then, while nothing was typed, it
    // cancels the dialog. Typed code stays: Escape leaves the dialog open.
    void escapeInTheCodeEditor()
    {
        TFixture F;
        {
            TfrmCodeEditor D(F.Project(), TSettingsStore::Instance(), Env.Dialogs);
            QString S = QStringLiteral("abc");
            bool listClosed = false, openAfterList = false, openAfterEscape = false;
            QTimer::singleShot(0, &D, [&] {
                const auto closer = qScopeGuard([&D] { if (D.isVisible()) D.accept(); });
                D.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&D));
                D.smEditor->setFocus();
                QTest::keyClicks(D.smEditor, QStringLiteral(" xyz"));
                D.smEditor->ShowCompletion({QStringLiteral("alpha"), QStringLiteral("beta")});
                QVERIFY(D.smEditor->isListActive());
                QTest::keyClick(D.smEditor, Qt::Key_Escape);
                listClosed = !D.smEditor->isListActive();
                openAfterList = D.isVisible();
                QTest::keyClick(D.smEditor, Qt::Key_Escape);
                openAfterEscape = D.isVisible();
            });
            QVERIFY(D.EditString(S));
            QVERIFY(listClosed);
            QVERIFY(openAfterList);
            QVERIFY(openAfterEscape);
            QCOMPARE(S, QStringLiteral(" xyzabc"));
        }
        TfrmCodeEditor D(F.Project(), TSettingsStore::Instance(), Env.Dialogs);
        QString S = QStringLiteral("abc");
        QTimer::singleShot(0, &D, [&] {
            const auto closer = qScopeGuard([&D] { if (D.isVisible()) D.accept(); });
            D.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&D));
            D.smEditor->setFocus();
            QTest::keyClick(D.smEditor, Qt::Key_Escape);
        });
        QVERIFY(!D.EditString(S));
        QCOMPARE(D.result(), int(QDialog::Rejected));
        QCOMPARE(S, QStringLiteral("abc"));
    }

    void userStylesGoToTheProject()
    {
        TFixture F;
        F.Project()->setUserStyles(QStringLiteral(".a {}"));
        TStylesEditor S(F);
        S.LoadUserStyles();
        QCOMPARE(S.mmUserStyles->text(), QStringLiteral(".a {}"));
        S.mmUserStyles->append(QStringLiteral("\n.b {}"));
        QCOMPARE(F.Project()->UserStyles(), QStringLiteral(".a {}\n.b {}"));
        QVERIFY(S.mmStyles->isReadOnly());
    }

    // With the project closed the user styles take no typing, which could not be kept;
    // the next project's styles are typed into again.
    void userStylesWithoutProject()
    {
        TFixture F;
        TStylesEditor S(F);
        S.show();
        S.LoadUserStyles();
        QVERIFY(!S.mmUserStyles->isReadOnly());
        F.Lib.CloseProject();
        S.LoadUserStyles();
        QVERIFY(S.mmUserStyles->isReadOnly());
        QTest::keyClicks(S.mmUserStyles, QStringLiteral(".x{}"));
        QCOMPARE(S.mmUserStyles->text(), QString());
        QVERIFY(F.Lib.NewProject(QStringLiteral("next")));
        S.LoadUserStyles();
        QVERIFY(!S.mmUserStyles->isReadOnly());
        QTest::keyClicks(S.mmUserStyles, QStringLiteral(".y{}"));
        QCOMPARE(F.Project()->UserStyles(), QStringLiteral(".y{}"));
    }
};

VBX_TEST_MAIN(TestEventsEditor)
#include "tst_events_ui.moc"
