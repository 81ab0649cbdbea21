// The HTML tab of a project: the theme grid from the definition file, the theme list,
// choosing, editing, importing and exporting a theme, the General page's settings,
// and the debounced preview built with the real SCSS compiler. The General page's
// options are built when the tab first shows, the same as if built at once.
#include "testmain.h"
#include "../app/testsupport_mainform.h"
#include "app/ShellRules.h"
#include "core/ThemeValues.h"
#include "genlib/KXPObjects.h"
#include "themes/HtmlOptions.h"
#include "code/StylesEditor.h"
#include "widgets/CodeEditor.h"
#include "widgets/CodeEditorDialog.h"
#include <QDialogButtonBox>
#include <QTimer>
#include <QPushButton>
#include "themes/ThemeEditor.h"
#include "themes/ThemePreview.h"
#include "widgets/PropertyGrid.h"
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

// Drives a project's HTML tab through the real main window and checks what ends up in the project,
// not just what the controls show. Most tests get a window with a new project from Start, act on
// the theme editor, the General page or the preview, and read the result back through the
// project's settings and getters. Env is shared by the whole run: its temporary folder and the
// stored settings outlive a single test, while its scripted dialogs are cleared before each one.
// File and box answers therefore have to be queued before the click that opens the dialog.
class TestHtmlTab : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Ctx stands before Form on purpose: Form is given its address, so Ctx must be built first
    // and, as members go in reverse order, destroyed last.
    struct TSession {
        TAppContext Ctx;
        TMainForm Form{&Ctx};
    };

    // Gives a shown window with a new project in it, connected to a small SQLite file when
    // WithDatabase is set. The session lives on the heap, so handing it to the caller does not
    // move Ctx, whose address the form was given. Tests that don't need a preview pass false.
    std::unique_ptr<TSession> Start(bool WithDatabase)
    {
        auto s = std::make_unique<TSession>();
        CreateMainForm(s->Ctx, s->Form, Env.Dir.path());
        s->Form.show();
        s->Form.Project()->NewProj();
        if (WithDatabase) {
            const QString file = Env.Dir.filePath(QStringLiteral("html.db"));
            QString error;
            // The file stays in the run's temporary folder, so a later call finds it and only
            // connects to it.
            if (!QFileInfo::exists(file))
                MakeSqliteFile(file, {QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY)")}, error);
            ConnectSqlite(s->Ctx, s->Form, QStringLiteral("html"), file, error);
        }
        // A fixed folder lets tests look for the page and its sheets by name; without one the
        // preview makes a folder of its own, as the end of previewIsDebounced shows.
        s->Form.Preview()->TempFolder = Env.Dir.filePath(QStringLiteral("preview"));
        QDir().mkpath(s->Form.Preview()->TempFolder);
        return s;
    }
    // Reads the value the application holds for the project rather than the grid's row, so a test
    // sees whether an edit really got past the control.
    QString Setting(TSession &S, const char *Name) { return S.Ctx.GeneratorApp->GetSetting(QString::fromLatin1(Name)).toString(); }

private slots:
    void initTestCase()
    {
        // Both steps come before the first window is made, because the themes are looked up below
        // the folder that GitPath names when a window is created. Tests that need other themes
        // change it for a moment and put it back.
        Env.ResetSettings();
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
    }
    // Qt Test runs this before each test function and each data row, so answers left in the queue
    // or messages recorded by one do not reach the next.
    void init() { Env.Dialogs.Clear(); }

    // Starts a window on an application folder that holds one theme, adds a second theme file once
    // the window is open, and only then clicks the HTML tab. Both names have to be listed, which
    // fails if the list was read at start and kept.
    void themeListReadWhenTheTabFirstShows()
    {
        // An application folder of its own, whose themes folder changes after start.
        const QString app = Env.Dir.filePath(QStringLiteral("appthemes")) + QLatin1Char('/');
        QDir().mkpath(app + QStringLiteral("themes"));
        QFile forest(TestAppFolder() + QStringLiteral("themes/forest.xml"));
        QVERIFY(forest.open(QIODevice::ReadOnly));
        const QByteArray text = forest.readAll();
        // The second theme is made by replacing exactly this text. Were it written differently in
        // the file, the replacement would change nothing and both files would be called Forest, so
        // this is checked first.
        QVERIFY(text.contains("name=\"Forest\""));
        QVERIFY(QFile::copy(forest.fileName(), app + QStringLiteral("themes/forest.xml")));
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), app);
        auto s = std::make_unique<TSession>();
        CreateMainForm(s->Ctx, s->Form, Env.Dir.path());
        // The window took the folder while it was created, so the setting can go back at once.
        // Doing it before the checks matters: a failing QVERIFY leaves the function, and later
        // tests would start on this folder.
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
        s->Form.show();
        // A theme added while the window is open, before its HTML tab showed.
        QFile harbour(app + QStringLiteral("themes/harbour.xml"));
        QVERIFY(harbour.open(QIODevice::WriteOnly));
        harbour.write(QByteArray(text).replace("name=\"Forest\"", "name=\"Harbour\""));
        harbour.close();
        s->Form.pcMain->setCurrentWidget(s->Form.tsSettings);
        // A real click on the tab's centre is used instead of a command, so that the list is
        // filled by the same tab change a user causes.
        QTest::mouseClick(s->Form.PageControl2->tabBar(), Qt::LeftButton, {},
                          s->Form.PageControl2->tabBar()->tabRect(s->Form.PageControl2->indexOf(s->Form.TabHTML)).center());
        QCOMPARE(s->Form.PageControl2->currentWidget(), s->Form.TabHTML);
        auto *editor = s->Form.findChild<TThemeEditor *>();
        QVERIFY(editor);
        QStringList names;
        for (int i = 0; i < editor->cbTheme->count(); ++i)
            names << editor->cbTheme->itemText(i);
        // Sorted here because this test is about which themes are listed; the order of the list is
        // checked by the next test.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Forest"), QStringLiteral("Harbour")}));
    }

    // The list is sorted by the theme names it shows, whatever the files are called.
    void themeListSortedByShownNames()
    {
        const QString app = Env.Dir.filePath(QStringLiteral("sortedthemes")) + QLatin1Char('/');
        QDir().mkpath(app + QStringLiteral("themes"));
        QFile forest(TestAppFolder() + QStringLiteral("themes/forest.xml"));
        QVERIFY(forest.open(QIODevice::ReadOnly));
        const QByteArray text = forest.readAll();
        // The files' order and the names' order differ: by file it would be Zenith, harbour,
        // Meadow, Amber. The small letter in "harbour" is deliberate too, as a plain comparison of
        // character codes puts it after "Zenith", while the expected list has it second.
        const QList<QPair<QString, QByteArray>> files = {
            {QStringLiteral("a.xml"), "Zenith"}, {QStringLiteral("b.xml"), "harbour"},
            {QStringLiteral("c.xml"), "Meadow"}, {QStringLiteral("d.xml"), "Amber"}};
        for (const auto &f : files) {
            QFile out(app + QStringLiteral("themes/") + f.first);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(text).replace("name=\"Forest\"", "name=\"" + f.second + "\""));
        }
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), app);
        auto s = std::make_unique<TSession>();
        CreateMainForm(s->Ctx, s->Form, Env.Dir.path());
        // Put back as soon as the window exists, before a check can leave the function with the
        // setting still changed.
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
        s->Form.show();
        s->Form.pcMain->setCurrentWidget(s->Form.tsSettings);
        QTest::mouseClick(s->Form.PageControl2->tabBar(), Qt::LeftButton, {},
                          s->Form.PageControl2->tabBar()->tabRect(s->Form.PageControl2->indexOf(s->Form.TabHTML)).center());
        auto *editor = s->Form.findChild<TThemeEditor *>();
        QVERIFY(editor);
        QStringList names;
        for (int i = 0; i < editor->cbTheme->count(); ++i)
            names << editor->cbTheme->itemText(i);
        QCOMPARE(names, (QStringList{QStringLiteral("Amber"), QStringLiteral("harbour"), QStringLiteral("Meadow"),
                                     QStringLiteral("Zenith")}));
        // Each name still opens its own file.
        const int meadow = editor->cbTheme->findText(QStringLiteral("Meadow"));
        QCOMPARE(QFileInfo(editor->ThemeFile(meadow)).fileName(), QStringLiteral("c.xml"));
    }


    // A decimal row keeps to the bounds of its definition ("Border radius (rem)", 0 to
    // 2): a number beyond them typed into it is not taken.
    void decimalRowKeepsItsBounds()
    {
        auto s = Start(false);
        s->Form.dxBarBtnTblClick();
        TThemeEditor *t = s->Form.ThemeEditor();
        TPropertyGrid *grid = t->vgTheme;
        TPropRow *radius = grid->Row(QStringLiteral("ThemeBorderRadius"));
        QVERIFY(radius);
        // The bounds are whole numbers even though the row takes decimals, so 1.5 is compared with
        // 0 and 2.
        QCOMPARE(radius->Max, std::optional<int>(2));
        QCOMPARE(radius->Min, std::optional<int>(0));
        s->Form.activateWindow();
        // Keyboard focus only takes effect in an active window, so the typing below has to wait
        // for that.
        QVERIFY(QTest::qWaitForWindowActive(&s->Form));
        grid->setFocus();
        grid->EditRow(radius);
        // A decimal row's editor is itself the line edit. A colour row's editor holds one as a
        // child, which is why handTypedBaseThemeValueKept searches inside it.
        auto *line = qobject_cast<QLineEdit *>(grid->OpenEditor());
        QVERIFY(line);
        line->setFocus();
        // Selects the old number, so the keys that follow replace it instead of being added to it.
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, QStringLiteral("7.5"));
        QTest::keyClick(line, Qt::Key_Return);
        // Only the bound is checked, in the stored setting and in the row alike. Which value
        // remains after "7.5" is left open, so refusing the number and limiting it would both
        // pass.
        QVERIFY2(Setting(*s, "ThemeBorderRadius").toDouble() <= 2, qPrintable(Setting(*s, "ThemeBorderRadius")));
        QVERIFY(radius->Value().toDouble() <= 2);
        // Within them it is taken.
        grid->setFocus();
        grid->EditRow(radius);
        // The editor is asked for again, since the one from the first edit ended with Return and
        // its pointer should not be relied on.
        line = qobject_cast<QLineEdit *>(grid->OpenEditor());
        QVERIFY(line);
        line->setFocus();
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, QStringLiteral("1.5"));
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(Setting(*s, "ThemeBorderRadius").toDouble(), 1.5);
    }

    // Checks how entries of the theme definition become rows: the type decides the editor and the
    // tag, and the bounds come along. The rows and the theme names are read before the tab was
    // shown, so asking the form for its theme editor has to be enough to fill both. The two
    // commands that lead to the tab follow.
    void gridAndList()
    {
        auto s = Start(false);
        TThemeEditor *t = s->Form.ThemeEditor();
        TPropertyGrid *grid = t->vgTheme;
        TPropRow *primary = grid->Row(QStringLiteral("ThemePrimary"));
        QVERIFY(primary);
        QCOMPARE(primary->Tag, int(ThemeRowTag::Color));
        QCOMPARE(primary->Editor, TPropEditor::Color);
        QCOMPARE(grid->Row(QStringLiteral("ThemeNavbarClass"))->Editor, TPropEditor::Combo);
        QCOMPARE(grid->Row(QStringLiteral("ThemeNavbarBorder"))->Editor, TPropEditor::Check);
        QCOMPARE(grid->Row(QStringLiteral("ThemeNavbarBorder"))->CheckedValue, QStringLiteral("1"));
        QCOMPARE(grid->Row(QStringLiteral("ThemeGridLineWidth"))->Editor, TPropEditor::Spin);
        QCOMPARE(grid->Row(QStringLiteral("ThemeGridLineWidth"))->Max, std::optional<int>(10));
        QCOMPARE(grid->Row(QStringLiteral("ThemeBorderRadius"))->Editor, TPropEditor::Float);
        QCOMPARE(grid->Row(QStringLiteral("ThemeHeadingsFontFamily"))->Editor, TPropEditor::Font);
        QCOMPARE(grid->Row(QStringLiteral("ThemeLoginBackgroundImage"))->Tag, int(ThemeRowTag::Picture));
        QStringList names;
        for (int i = 0; i < t->cbTheme->count(); ++i)
            names << t->cbTheme->itemText(i);
        // Tests for presence only, so adding another theme to the folder does not break this.
        for (const char *n : {"Forest", "Midnight", "Ocean", "Silver"})
            QVERIFY2(names.contains(QString::fromLatin1(n)), qPrintable(names.join(QLatin1Char(','))));
        // Bootstrap is a base whose values come along with a chosen theme, such as Ocean's
        // Primary; neither of these two names may be offered as a choice.
        QVERIFY(!names.contains(QStringLiteral("Bootstrap")));
        QVERIFY(!names.contains(QStringLiteral("AdminLTE")));
        for (const char *name : {"dxBarBtnHTMLGeneral", "dxBarBtnTbl"})
            QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QString::fromLatin1(name)));
        QVERIFY(s->Form.RunCommand(QStringLiteral("dxBarBtnTbl")));
        // The command has to set two levels of tabs: the HTML tab in PageControl2 and, inside it,
        // the theme page in pcHTML. The second command moves only the inner one.
        QCOMPARE(s->Form.PageControl2->currentWidget(), s->Form.TabHTML);
        QCOMPARE(s->Form.pcHTML->currentWidget(), s->Form.TabTheme);
        QVERIFY(s->Form.RunCommand(QStringLiteral("dxBarBtnHTMLGeneral")));
        QCOMPARE(s->Form.pcHTML->currentWidget(), s->Form.TabHTMLGeneral);
    }

    // A colour that the base theme gives (not the chosen theme's own file), set by
    // hand, is the project's own too: shown again, the base value does not come back.
    void baseThemeValueSetByHandStays()
    {
        auto s = Start(false);
        s->Form.dxBarBtnTblClick();
        TThemeEditor *t = s->Form.ThemeEditor();
        KXPProject *p = s->Ctx.GeneratorProject;
        QCOMPARE(p->Theme(), QStringLiteral("Silver"));
        TPropRow *primary = t->vgTheme->Row(QStringLiteral("ThemePrimary"));
        QVERIFY(primary);
        // The starting value comes from the base, not from Silver's own file. Comparing an edit
        // with the chosen theme's file alone would therefore miss that this value was changed.
        QCOMPARE(t->GetThemeRowValue(primary), QStringLiteral("#007bff"));
        // Posting through the grid's model takes the path of an edit by hand, which stores the
        // value and decides whether the project still follows its theme. SetThemeRowValue is used
        // elsewhere to set just the row.
        t->vgTheme->Model()->PostValue(primary, QStringLiteral("#123456"));
        QCOMPARE(Setting(*s, "ThemePrimary"), QStringLiteral("#123456"));
        // An empty theme name means that the project has values of its own; the list shows this as
        // no selection, index -1.
        QCOMPARE(p->Theme(), QString());
        QCOMPARE(t->cbTheme->currentIndex(), -1);
        // Showing the tab again is the step that could load theme values over the project's. Both
        // the row and the stored setting are checked after it, since either could change alone.
        s->Form.HtmlOptions()->TabHTMLShow();
        QCOMPARE(t->GetThemeRowValue(t->vgTheme->Row(QStringLiteral("ThemePrimary"))), QStringLiteral("#123456"));
        QCOMPARE(Setting(*s, "ThemePrimary"), QStringLiteral("#123456"));
    }

    // The export writes "name.xml" whatever extension was typed; the file dialog asked
    // about the typed name only, so a "name.xml" already there is not replaced unasked.
    void exportAsksBeforeReplacingTheXmlFile()
    {
        // Three exports to the same kept.xml: typed as kept.txt and cancelled, typed as kept.txt
        // and confirmed, then chosen under its real name. Only the first two may ask, because only
        // there does the written name differ from the one the file dialog saw.
        auto s = Start(false);
        s->Form.dxBarBtnTblClick();
        TThemeEditor *t = s->Form.ThemeEditor();
        const QString existing = Env.Dir.filePath(QStringLiteral("kept.xml"));
        WriteFileBytes(existing, "<theme name=\"kept\"/>");
        // Cancel: the file stays as it was.
        Env.Dialogs.Answer(mrCancel);
        // The scripted file dialog returns this path. It has to be queued before the click, as the
        // click runs the whole export including the question.
        Env.Dialogs.FileAnswers.append(Env.Dir.filePath(QStringLiteral("kept.txt")));
        QTest::mouseClick(t->btnExportTheme, Qt::LeftButton);
        // The question has to name kept.xml, the file that would be lost, and not the typed
        // kept.txt.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{existing + QStringLiteral(" already exists. Do you want to overwrite it?")});
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtWarning);
        QCOMPARE(ReadFileBytes(existing), QByteArray("<theme name=\"kept\"/>"));
        QVERIFY(!QFileInfo::exists(Env.Dir.filePath(QStringLiteral("kept.txt"))));
        // OK: replaced.
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrOk);
        Env.Dialogs.FileAnswers.append(Env.Dir.filePath(QStringLiteral("kept.txt")));
        QTest::mouseClick(t->btnExportTheme, Qt::LeftButton);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        IXMLThemeType theme;
        QString error;
        QVERIFY2(LoadTheme(existing, theme, error), qPrintable(error));
        // The old content held no styles, so a count equal to the grid's editable rows shows both
        // that the file was replaced and that an export writes one style for each such row.
        QCOMPARE(theme.Count(), t->vgTheme->EditorRows().size());
        // The name chosen in the file dialog itself: that dialog asked already.
        Env.Dialogs.Clear();
        Env.Dialogs.FileAnswers.append(existing);
        QTest::mouseClick(t->btnExportTheme, Qt::LeftButton);
        // No answer was queued for this round, since no question may appear.
        QVERIFY(Env.Dialogs.Messages.isEmpty());
    }

    // Follows one project through the life of a theme: the default, a chosen theme, edits that
    // keep or drop it, export, another theme, import of the exported file, and import of a file
    // with unfit values. The steps build on each other; the import, for instance, needs the link
    // colour #112233 that the edit and the export left in mine.xml.
    void chooseEditImportExport()
    {
        auto s = Start(false);
        s->Form.dxBarBtnTblClick();
        TThemeEditor *t = s->Form.ThemeEditor();
        KXPProject *p = s->Ctx.GeneratorProject;
        // A new project shows the program's default theme.
        QCOMPARE(t->cbTheme->currentText(), QStringLiteral("Silver"));
        QCOMPARE(p->Theme(), QStringLiteral("Silver"));
        t->cbTheme->setCurrentIndex(t->cbTheme->findText(QStringLiteral("Ocean")));
        // Setting the index from code is not a user's choice, so the handler is called directly
        // afterwards to apply the theme.
        t->cbThemeChange();
        QCOMPARE(p->Theme(), QStringLiteral("Ocean"));
        QCOMPARE(Setting(*s, "ThemeNavbarClass"), QStringLiteral("navbar-info"));
        QCOMPARE(Setting(*s, "ThemeBodyBgColor"), QStringLiteral("#f1f7fa"));
        // The base theme's values come with it.
        QCOMPARE(Setting(*s, "ThemePrimary"), QStringLiteral("#007bff"));

        // A colour row takes an SCSS variable in a text editor, and a short hash colour back.
        TPropRow *link = t->vgTheme->Row(QStringLiteral("ThemeLinkColor"));
        t->SetThemeRowValue(link, QStringLiteral("$primary"));
        // The row's editor follows its value: "$primary" is no colour, so the row changes to a
        // text editor, and the hash colour below changes it back.
        QCOMPARE(link->Editor, TPropEditor::Text);
        QCOMPARE(link->Text(), QStringLiteral("$primary"));
        t->SetThemeRowValue(link, QStringLiteral("#AbC"));
        QCOMPARE(link->Editor, TPropEditor::Color);
        // Each digit of the short form is doubled and the letters become small: "#AbC" gives aa,
        // bb, cc, hence "#aabbcc". Later comparisons with a theme's values rely on one form for
        // the same colour.
        QCOMPARE(t->GetThemeRowValue(link), QStringLiteral("#aabbcc"));

        // An edit by hand that gives the chosen theme's own value keeps the theme.
        t->vgTheme->Model()->PostValue(link, QStringLiteral("#0f7c9e"));
        QCOMPARE(p->Theme(), QStringLiteral("Ocean"));
        QCOMPARE(t->cbTheme->currentText(), QStringLiteral("Ocean"));
        // An edit by hand: the project keeps the value and has its own theme now.
        t->vgTheme->Model()->PostValue(link, QStringLiteral("#112233"));
        QCOMPARE(Setting(*s, "ThemeLinkColor"), QStringLiteral("#112233"));
        QCOMPARE(p->Theme(), QString());
        QCOMPARE(t->cbTheme->currentIndex(), -1);
        // Shown again, the project's own values stay.
        s->Form.HtmlOptions()->TabHTMLShow();
        QCOMPARE(t->cbTheme->currentIndex(), -1);
        QCOMPARE(t->vgTheme->Row(QStringLiteral("ThemeLinkColor"))->Text(), QStringLiteral("#112233"));

        // Export to a name typed as ".txt": a ".xml" file named after the bare name.
        const QString typed = Env.Dir.filePath(QStringLiteral("mine.txt"));
        Env.Dialogs.FileAnswers.append(typed);
        t->btnExportThemeClick();
        const QString written = Env.Dir.filePath(QStringLiteral("mine.xml"));
        IXMLThemeType theme;
        QString error;
        QVERIFY2(LoadTheme(written, theme, error), qPrintable(error));
        // The theme's name in the file is taken from the file name without its extension, not from
        // the theme that was chosen before.
        QCOMPARE(theme.Name(), QStringLiteral("mine"));
        QCOMPARE(theme.FindStyle(QStringLiteral("ThemeLinkColor"))->Value(), QStringLiteral("#112233"));
        QCOMPARE(theme.Count(), t->vgTheme->EditorRows().size());

        // Import: the values come back, no theme chosen.
        t->cbTheme->setCurrentIndex(t->cbTheme->findText(QStringLiteral("Forest")));
        t->cbThemeChange();
        // Forest is chosen only to move the link colour away from the exported #112233; otherwise
        // the import below could do nothing and still pass.
        QCOMPARE(Setting(*s, "ThemeLinkColor"), QStringLiteral("#2e7d32"));
        Env.Dialogs.FileAnswers.append(written);
        t->btnImportThemeClick();
        QCOMPARE(Setting(*s, "ThemeLinkColor"), QStringLiteral("#112233"));
        QCOMPARE(t->cbTheme->currentIndex(), -1);
        QCOMPARE(p->Theme(), QString());
        // Values that do not fit their settings are not taken, and named.
        const QString bad = Env.Dir.filePath(QStringLiteral("bad.xml"));
        {
            // Builds a theme file with three kinds of value: a picture path whose quotes and
            // brackets would end the url() it is put in and begin style rules, a class name the
            // setting does not know, and an ordinary colour. Only the last one fits.
            IXMLThemeType badTheme = NewTheme();
            badTheme.SetName(QStringLiteral("bad"));
            const QList<QPair<QString, QString>> values = {
                {QStringLiteral("ThemeLoginBackgroundImage"),
                 QStringLiteral("x\"); } @import \"/some/local/file\"; body{background:url(\"//elsewhere/t")},
                {QStringLiteral("ThemeNavbarClass"), QStringLiteral("navbar-nothing")},
                {QStringLiteral("ThemeLinkColor"), QStringLiteral("#445566")}};
            for (const auto &v : values) {
                auto &style = badTheme.Add();
                style.SetId(v.first);
                style.SetValue(v.second);
            }
            QVERIFY2(badTheme.Save(bad, error), qPrintable(error));
        }
        // Read before the import, because a refused value has to leave the setting exactly as it
        // was.
        const QString navbar = Setting(*s, "ThemeNavbarClass");
        Env.Dialogs.Clear();
        Env.Dialogs.FileAnswers.append(bad);
        QTest::mouseClick(t->btnImportTheme, Qt::LeftButton);
        // The fitting colour is stored although its two neighbours are refused, so an import
        // judges value by value and does not give up the whole file.
        QCOMPARE(Setting(*s, "ThemeLinkColor"), QStringLiteral("#445566"));
        QCOMPARE(Setting(*s, "ThemeLoginBackgroundImage"), QString());
        QCOMPARE(Setting(*s, "ThemeNavbarClass"), navbar);
        // Both refused values share a single message, which names them and leaves out the colour
        // that was taken.
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY2(Env.Dialogs.Texts().first().contains(QStringLiteral("ThemeLoginBackgroundImage"))
                     && Env.Dialogs.Texts().first().contains(QStringLiteral("ThemeNavbarClass"))
                     && !Env.Dialogs.Texts().first().contains(QStringLiteral("ThemeLinkColor")),
                 qPrintable(Env.Dialogs.Texts().first()));
        // A file that is not there.
        Env.Dialogs.FileAnswers.append(Env.Dir.filePath(QStringLiteral("gone.xml")));
        t->btnImportThemeClick();
        QCOMPARE(Env.Dialogs.Texts().last(), QStringLiteral("File ") + Env.Dir.filePath(QStringLiteral("gone.xml")) + QStringLiteral(" does not exist."));
    }

    // A colour typed over one that a base theme gives with the chosen theme (Primary
    // comes from the Bootstrap base, not from Ocean) makes the values the project's own:
    // showing the tab again, or opening the saved project, does not put the theme's back.
    void handTypedBaseThemeValueKept()
    {
        auto s = Start(false);
        s->Form.dxBarBtnTblClick();
        TThemeEditor *t = s->Form.ThemeEditor();
        KXPProject *p = s->Ctx.GeneratorProject;
        t->cbTheme->setCurrentIndex(t->cbTheme->findText(QStringLiteral("Ocean")));
        t->cbThemeChange();
        // Ocean does not give this value itself; it arrives from the base, which makes it the case
        // this test needs.
        QCOMPARE(Setting(*s, "ThemePrimary"), QStringLiteral("#007bff"));
        TPropRow *primary = t->vgTheme->Row(QStringLiteral("ThemePrimary"));
        t->vgTheme->EditRow(primary);
        QVERIFY(t->vgTheme->OpenEditor());
        // The colour editor is a compound widget, so the box to type in is found among its
        // children.
        QLineEdit *box = t->vgTheme->OpenEditor()->findChild<QLineEdit *>();
        QVERIFY(box);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("#ff0033"));
        QTest::keyClick(box, Qt::Key_Return);
        // Return posts the typed text. From here the checks are the same as for a posted value:
        // stored, no theme name, nothing selected in the list.
        QCOMPARE(Setting(*s, "ThemePrimary"), QStringLiteral("#ff0033"));
        QCOMPARE(p->Theme(), QString());
        QCOMPARE(t->cbTheme->currentIndex(), -1);
        s->Form.HtmlOptions()->TabHTMLShow();
        QCOMPARE(t->vgTheme->Row(QStringLiteral("ThemePrimary"))->Text(), QStringLiteral("#ff0033"));
        QCOMPARE(Setting(*s, "ThemePrimary"), QStringLiteral("#ff0033"));
        QCOMPARE(t->cbTheme->currentIndex(), -1);

        // The base theme's own value set by hand keeps the theme.
        t->cbTheme->setCurrentIndex(t->cbTheme->findText(QStringLiteral("Ocean")));
        t->cbThemeChange();
        // Large and small hex letters count as the same colour, so "#007BFF" equals the base's
        // "#007bff" and Ocean stays. The row pointer dates from before the tab was shown again and
        // the theme chosen, so the test also relies on those steps keeping the grid's rows.
        t->vgTheme->Model()->PostValue(primary, QStringLiteral("#007BFF"));
        QCOMPARE(p->Theme(), QStringLiteral("Ocean"));
    }

    // Colour rows offer the named colours and show "inherit" for no value; whole-number
    // rows are bounded only where the definition says; the list is sorted by the names
    // it shows, not by the files' order.
    void gridRowsAndListOrder()
    {
        auto s = Start(false);
        TThemeEditor *t = s->Form.ThemeEditor();
        TPropRow *primary = t->vgTheme->Row(QStringLiteral("ThemePrimary"));
        QVERIFY(primary->ColorNames);
        t->SetThemeRowValue(primary, QString());
        // "inherit" is only what the value column displays; the row's value stays empty, as the
        // next check shows, so the word does not end up as a colour.
        QCOMPARE(t->vgTheme->Model()->data(t->vgTheme->Model()->IndexOf(primary, 1)).toString(), QStringLiteral("inherit"));
        QCOMPARE(t->GetThemeRowValue(primary), QString());

        const QString app = Env.Dir.filePath(QStringLiteral("ownthemes")) + QLatin1Char('/');
        QDir().mkpath(app + QStringLiteral("themes"));
        // The file closes when the lambda ends, so its text is on disk before the grid is built
        // from it. A QVERIFY inside leaves the lambda only, but still marks the test as failed.
        const auto write = [&](const QString &Name, const QByteArray &Text) {
            QFile f(app + QStringLiteral("themes/") + Name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(Text);
        };
        // ThemeFree has no bounds at all and ThemeLow only a minimum, which shows that a missing
        // bound stays unset instead of becoming 0.
        write(QStringLiteral("theme.xml"), R"(<?xml version="1.0"?><qv-theme name="T"><category name="Grid">)"
                                           R"(<style name="Free" id="ThemeFree" type="Integer"/>)"
                                           R"(<style name="Low" id="ThemeLow" type="Integer" min="3"/></category></qv-theme>)");
        // The names run against the files: a.xml holds Zulu and b.xml Alpha, so a list in file
        // order would show Zulu first.
        write(QStringLiteral("a.xml"), R"(<?xml version="1.0"?><theme name="Zulu"><style id="ThemeFree" value="1"/></theme>)");
        write(QStringLiteral("b.xml"), R"(<?xml version="1.0"?><theme name="Alpha"><style id="ThemeFree" value="2"/></theme>)");
        const QString kept = s->Ctx.AppFolder;
        // The window exists already, so the folder is changed in its context instead of through
        // the setting, and only while the grid and the list are read again.
        s->Ctx.AppFolder = app;
        QVERIFY(t->BuildThemeGrid());
        t->LoadThemeList();
        s->Ctx.AppFolder = kept;
        QCOMPARE(t->cbTheme->count(), 2);
        QCOMPARE(t->cbTheme->itemText(0), QStringLiteral("Alpha"));
        QCOMPARE(t->cbTheme->itemText(1), QStringLiteral("Zulu"));
        // Rows are looked up by id after the rebuild; one fetched earlier, such as primary,
        // belongs to the former grid.
        TPropRow *free = t->vgTheme->Row(QStringLiteral("ThemeFree"));
        QCOMPARE(free->Editor, TPropEditor::Spin);
        QVERIFY(!free->Min.has_value());
        QVERIFY(!free->Max.has_value());
        QCOMPARE(t->vgTheme->Row(QStringLiteral("ThemeLow"))->Min, std::optional<int>(3));
        QVERIFY(!t->vgTheme->Row(QStringLiteral("ThemeLow"))->Max.has_value());
    }

    // The theme definition's choice lists are split at commas only; a bound that is
    // no whole number fails the build of the grid with its conversion error, told
    // to the user, and the grid keeps the rows it had.
    void definitionListsAndBadBounds()
    {
        auto s = Start(false);
        TThemeEditor *t = s->Form.ThemeEditor();
        const QString app = Env.Dir.filePath(QStringLiteral("boundthemes")) + QLatin1Char('/');
        QDir().mkpath(app + QStringLiteral("themes"));
        // Writes the same theme.xml anew on each call, with the font list kept and only the styles
        // after it changing, so the second build differs from the first just by the added style.
        const auto write = [&](const QByteArray &Style) {
            QFile f(app + QStringLiteral("themes/theme.xml"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(R"(<?xml version="1.0"?><qv-theme name="T"><category name="Grid">)"
                    R"(<style name="Font" id="ThemeFontList" options="Segoe UI,&quot;Source Sans Pro&quot;,Arial"/>)" + Style
                    + "</category></qv-theme>");
        };
        const QString kept = s->Ctx.AppFolder;
        s->Ctx.AppFolder = app;
        write(R"(<style name="Low" id="ThemeLow" type="Integer" min="3"/>)");
        QVERIFY(t->BuildThemeGrid());
        // The quotes and spaces survive: splitting at commas gives exactly three items. A reader
        // that treats quotes and spaces as delimiters would strip the quotes from Source Sans Pro
        // or break "Segoe UI" in two.
        QCOMPARE(t->vgTheme->Row(QStringLiteral("ThemeFontList"))->Items,
                 (QStringList{"Segoe UI", "\"Source Sans Pro\"", "Arial"}));
        // ThemeLow is valid and comes before the failing ThemeHigh, so the build is already under
        // way when it meets max="ten".
        write(R"(<style name="Low" id="ThemeLow" type="Integer" min="3"/><style name="High" id="ThemeHigh" type="Integer" max="ten"/>)");
        QVERIFY(!t->BuildThemeGrid());
        s->Ctx.AppFolder = kept;
        // One message in total, so the successful first build said nothing and the failed one
        // spoke once.
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        QVERIFY2(Env.Dialogs.Texts().first().contains(QStringLiteral("'ten' is not a valid integer value (attribute max")),
                 qPrintable(Env.Dialogs.Texts().first()));
        // ThemeLow is there from the first build and ThemeHigh was not added: a failed build must
        // not leave a grid that is partly the new definition.
        QVERIFY(t->vgTheme->Row(QStringLiteral("ThemeLow")));
        QVERIFY(!t->vgTheme->Row(QStringLiteral("ThemeHigh")));
    }

    // The font box: the recently used names at the top, kept between runs; Delete clears it.
    // It offers each installed family once, without the foundry a font list adds.
    void recentFonts()
    {
        // The recent names are kept in the settings, so names from an earlier test would change
        // the order expected below.
        TSettingsStore::Instance().EraseSection(THtmlOptions::RecentFontList);
        const QStringList families = ThemeValues::InstalledFontFamilies();
        QVERIFY(families.size() >= 2);
        {
            auto s = Start(false);
            s->Form.dxBarBtnHTMLGeneralClick();
            THtmlOptions *h = s->Form.HtmlOptions();
            // A font list may write a family as "Name [Foundry]"; a closing bracket at the end
            // gives such an entry away.
            for (int i = 0; i < h->cbFontName->count(); ++i)
                QVERIFY2(!h->cbFontName->itemText(i).endsWith(QLatin1Char(']')), qPrintable(h->cbFontName->itemText(i)));
            // Chosen in the order 1, 0, so that the latest choice has to come out on top: the list
            // then begins with family 0, followed by family 1. Choosing them in their own order
            // could not be told from a list that just appends.
            for (const QString &family : {families.at(1), families.at(0)}) {
                // Looked up anew for each family, since a choice puts that name at the top and
                // shifts the rows below it.
                const int i = h->cbFontName->findText(family);
                QVERIFY(i >= 0);
                h->cbFontName->setCurrentIndex(i);
                // A combo box does not send activated when its index is set from code, so the test
                // sends it as a user's pick would.
                emit h->cbFontName->activated(i);
                QCOMPARE(s->Ctx.GeneratorProject->FontName(), family);
            }
            QCOMPARE(h->cbFontName->itemText(0), families.at(0));
            QCOMPARE(h->cbFontName->itemText(1), families.at(1));
            // Delete clears the box and the setting.
            h->cbFontName->lineEdit()->setFocus();
            QTest::keyClick(h->cbFontName->lineEdit(), Qt::Key_Delete);
            QCOMPARE(h->cbFontName->currentText(), QString());
            QCOMPARE(s->Ctx.GeneratorProject->FontName(), QString());
        }
        // The first window is gone at the end of the block above; this one stands for the next run
        // and can know the names only from the settings. That the font was cleared before closing
        // must not have emptied them or added a blank name.
        auto s = Start(false);
        THtmlOptions *h = s->Form.HtmlOptions();
        QCOMPARE(THtmlOptions::RecentFonts(), (QStringList{families.at(0), families.at(1)}));
        QCOMPARE(h->cbFontName->itemText(0), families.at(0));
        QCOMPARE(h->cbFontName->itemText(1), families.at(1));
    }

    // The size typed key by key: a comma is the decimal point, never dropped nor
    // taken as a group separator.
    void fontSizeAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("decimal comma") << QStringLiteral("1,25") << QStringLiteral("1.25");
        // Three digits after the comma are the tricky case: read as a group separator, "1,125"
        // would become 1125.
        QTest::newRow("decimal comma, three places") << QStringLiteral("1,125") << QStringLiteral("1.125");
        QTest::newRow("decimal point") << QStringLiteral("0.75") << QStringLiteral("0.75");
    }

    // Checks the stored size twice: right after the last key, when nothing has been committed, and
    // again after the box has been left and its text interpreted. The second check catches a
    // commit that reads the comma differently from the typing.
    void fontSizeAsTyped()
    {
        QFETCH(QString, typed);
        auto s = Start(false);
        s->Form.dxBarBtnHTMLGeneralClick();
        THtmlOptions *h = s->Form.HtmlOptions();
        // The keys go to the spin box's inner line edit, which is where a user's typing arrives.
        auto *line = h->CbBxFontSize->findChild<QLineEdit *>();
        QVERIFY(line);
        h->CbBxFontSize->setFocus();
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, typed);
        QTEST(s->Ctx.GeneratorProject->FontSize(), "stored");
        QTest::keyClick(line, Qt::Key_Tab);
        // Makes the spin box read its text now, whether or not Tab moved the focus away.
        h->CbBxFontSize->interpretText();
        QTEST(s->Ctx.GeneratorProject->FontSize(), "stored");
    }

    void generalPage()
    {
        auto s = Start(false);
        KXPProject *p = s->Ctx.GeneratorProject;
        // The project is filled before the page is shown, so the checks after it see what the page
        // makes of stored values.
        p->setFontSize(QStringLiteral("12"));
        p->setHTMLTitle(QStringLiteral("Shop"));
        s->Form.dxBarBtnHTMLGeneralClick();
        THtmlOptions *h = s->Form.HtmlOptions();
        // The stored "12" does not survive the page: it becomes 0.875 both in the project and in
        // the box, so showing the page can change a project.
        QCOMPARE(p->FontSize(), QStringLiteral("0.875"));
        QCOMPARE(h->CbBxFontSize->value(), 0.875);
        QCOMPARE(h->EditHTMLTitle->text(), QStringLiteral("Shop"));
        // Typing keeps the text; the code page follows the list, letter case counting.
        h->cbCharSet->setEditText(QStringLiteral("UTF-8"));
        QCOMPARE(p->Charset(), QStringLiteral("UTF-8"));
        // The list holds "utf-8" in small letters; "UTF-8" matches no entry, so the text is kept
        // but the code page is 0. Picking the entry itself gives 65001 below.
        QCOMPARE(p->CodePage(), 0);
        const int row = h->cbCharSet->findData(QStringLiteral("utf-8"));
        QVERIFY(row > 0);
        h->cbCharSet->setCurrentIndex(row);
        emit h->cbCharSet->activated(row);
        QCOMPARE(p->Charset(), QStringLiteral("utf-8"));
        QCOMPARE(p->CodePage(), 65001);
        // The current index is left where it was: the handler goes by the row it is sent, and row
        // 0 stands for no character set, which clears the code page as well.
        emit h->cbCharSet->activated(0);
        QCOMPARE(p->Charset(), QString());
        QCOMPARE(p->CodePage(), 0);
        h->CbBxFontSize->setValue(1.125);
        QCOMPARE(p->FontSize(), QStringLiteral("1.125"));
        h->edBrandHref->setText(QStringLiteral("https://example.org/"));
        QCOMPARE(p->BrandHref(), QStringLiteral("https://example.org/"));
        h->edFooterText->setText(QStringLiteral("(c) Shop"));
        QCOMPARE(p->FooterText(), QStringLiteral("(c) Shop"));
        // The logo picker: the chosen file is stored.
        const QString logo = Env.Dir.filePath(QStringLiteral("logo.png"));
        // The pixels don't matter, only that a readable picture file exists under this name.
        QImage(4, 4, QImage::Format_RGB32).save(logo);
        Env.Dialogs.FileAnswers.append(logo);
        // With false the picked file becomes the brand logo, shown in the header logo's box; the
        // answer queued above serves as the chosen file.
        h->PickImage(false);
        QCOMPARE(p->BrandLogo(), logo);
        QCOMPARE(h->edHeaderSiteLogo->text(), logo);
        QCOMPARE(Env.Dialogs.FileDialogs.last().Filter.contains(QStringLiteral("*.png")), true);
    }

    // Saves a project with a title and a footer, then opens it in two windows that differ only in
    // when the General page is built. The early one serves as the model: after a click on the HTML
    // tab in both, the late one has to look the same in every compared detail.
    void generalPageBuiltWhenFirstShown()
    {
        const QString file = Env.Dir.filePath(QStringLiteral("htmllazy.db"));
        QString error;
        if (!QFileInfo::exists(file))
            QVERIFY2(MakeSqliteFile(file, {QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY)")}, error), qPrintable(error));
        const QString project = Env.Dir.filePath(QStringLiteral("htmllazy.kxz"));
        {
            auto s = Start(false);
            QVERIFY2(ConnectSqlite(s->Ctx, s->Form, QStringLiteral("htmllazy"), file, error), qPrintable(error));
            KXPProject *p = s->Ctx.GeneratorProject;
            p->setHTMLTitle(QStringLiteral("Lazy shop"));
            p->setFooterText(QStringLiteral("(c) Lazy"));
            QVERIFY(s->Form.Project()->SaveProjectTo(project));
            QVERIFY(s->Form.Project()->CloseProj(false));
        }
        // Messages from making and closing the project are dropped, so the later check that there
        // are none covers only the two windows opening it.
        Env.Dialogs.Clear();

        // Two windows open the project from the command line: one built the page at
        // start, the other builds it when the HTML tab is clicked.
        TSession eager, lazy;
        for (TSession *s : {&eager, &lazy}) {
            CreateMainForm(s->Ctx, s->Form, Env.Dir.path());
            // Asking the form for HtmlOptions builds the page if it is not there yet. Only the
            // first window does so before it is shown; the other must not be asked until its tab
            // was clicked.
            if (s == &eager)
                QVERIFY(s->Form.HtmlOptions());
            s->Form.Preview()->TempFolder = Env.Dir.filePath(QStringLiteral("preview"));
            QVERIFY(ShowWithProject(s->Form, project));
        }
        // Searched with findChild because calling HtmlOptions() here would build the very page
        // whose absence is being checked.
        QVERIFY(!lazy.Form.findChild<THtmlOptions *>());
        QCOMPARE(lazy.Form.ThemeEditor()->isEnabled(), eager.Form.ThemeEditor()->isEnabled());
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));

        for (TSession *s : {&eager, &lazy}) {
            QCOMPARE(s->Form.pcMain->currentWidget(), s->Form.tsSettings);
            ClickTab(s->Form.PageControl2, s->Form.TabHTML);
        }
        THtmlOptions *h = lazy.Form.findChild<THtmlOptions *>();
        QVERIFY(h);
        // The accessor has to return the page that the click built, not make a second one beside
        // it.
        QCOMPARE(lazy.Form.HtmlOptions(), h);
        QVERIFY(h->isVisible());
        QVERIFY(h->isEnabled());
        QCOMPARE(h->EditHTMLTitle->text(), QStringLiteral("Lazy shop"));
        QCOMPARE(h->edFooterText->text(), QStringLiteral("(c) Lazy"));
        // Every control as in the other window: shown, enabled, placed, filled.
        QCOMPARE(lazy.Form.findChild<QSplitter *>(QStringLiteral("spHTML"))->sizes(),
                 eager.Form.findChild<QSplitter *>(QStringLiteral("spHTML"))->sizes());
        // Compares the whole page at once, so a control added to it later is covered without a
        // change here.
        QCOMPARE(WidgetsSeen(lazy.Form.TabHTMLGeneral), WidgetsSeen(eager.Form.TabHTMLGeneral));
        QCOMPARE(lazy.Form.ThemeEditor()->isEnabled(), eager.Form.ThemeEditor()->isEnabled());
        eager.Ctx.GeneratorApp->SetModified(false);
        lazy.Ctx.GeneratorApp->SetModified(false);
    }

    // Follows the preview from the first build through debounced edits, direct builds, the styles
    // editor and a user's own style sheet to the preview's folder. It needs a project with a
    // database, since without one nothing is scheduled, as the last lines check.
    void previewIsDebounced()
    {
        auto s = Start(true);
        TThemePreview *preview = s->Form.Preview();
        s->Form.dxBarBtnTblClick();
        // Showing the theme page starts the first build. Waiting for it gives a known count of 1,
        // and the long limit leaves time for a real SCSS compilation.
        QTRY_COMPARE_WITH_TIMEOUT(preview->BuildCount(), 1, 20000);
        // With the old page gone, loading it later proves that the second build wrote it.
        QFile::remove(preview->PageFile());
        // Five edits within the timer's time: one build.
        TThemeEditor *t = s->Form.ThemeEditor();
        const char *colors[] = {"#101010", "#202020", "#303030", "#404040", "#505050"};
        for (const char *c : colors)
            t->vgTheme->Model()->PostValue(t->vgTheme->Row(QStringLiteral("ThemeBodyBgColor")), QString::fromLatin1(c));
        // An active timer means that a build is due but has not begun; further edits in that time
        // must not add builds.
        QVERIFY(preview->Timer5->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!preview->Timer5->isActive(), 5000);
        // One build for the first showing plus one for the five edits. A build for each edit would
        // give 6.
        QCOMPARE(preview->BuildCount(), 2);
        QString page;
        QVERIFY(LoadUtf8Text(preview->PageFile(), page));
        QVERIFY(page.contains(QStringLiteral("<style>")));
        QVERIFY(page.contains(QStringLiteral("rel=\"stylesheet\"")));
        // A placeholder still in the page would mean that the template was copied without filling
        // in the theme's values.
        QVERIFY(!page.contains(QStringLiteral("{ThemeNavbarClass}")));
        // The compiled sheet holds the last colour.
        const QRegularExpression href(QStringLiteral("href=\"(preview[^\"]+\\.css)\""));
        // The sheet's name is read from the page instead of being assumed, so the test checks the
        // very file that the page links.
        const auto m = href.match(page);
        QVERIFY(m.hasMatch());
        QString css;
        QVERIFY(LoadUtf8Text(QDir(preview->TempFolder).filePath(m.captured(1)), css));
        QVERIFY2(css.contains(QStringLiteral("#505050")), qPrintable(css.left(400)));
        // Only the sheet the page shows is kept.
        QCOMPARE(QDir(preview->TempFolder).entryList({QStringLiteral("preview*.css")}, QDir::Files),
                 QStringList{m.captured(1)});
        // The theme's Bootstrap colours reach the buttons, alerts and menu item the page shows.
        QVERIFY(t->vgTheme->Row(QStringLiteral("ThemePrimary")));
        t->vgTheme->Model()->PostValue(t->vgTheme->Row(QStringLiteral("ThemePrimary")), QStringLiteral("#aa2200"));
        // Builds at once, without waiting for the timer that the posted value may have started.
        QVERIFY(preview->BuildPreview());
        QVERIFY(LoadUtf8Text(preview->PageFile(), page));
        QVERIFY(page.contains(QStringLiteral("class=\"btn btn-primary\"")));
        QVERIFY(page.contains(QStringLiteral("class=\"nav-link active\"")));
        const auto shown = href.match(page);
        QVERIFY(shown.hasMatch());
        QVERIFY(LoadUtf8Text(QDir(preview->TempFolder).filePath(shown.captured(1)), css));
        // The part [^}]* cannot cross a closing brace, so the colour has to stand inside that very
        // rule and not in a later one.
        for (const char *rule : {"\\.btn-primary \\{[^}]*background-color: #aa2200", "\\.nav-sidebar \\.nav-link\\.active \\{[^}]*#aa2200"})
            QVERIFY2(QRegularExpression(QString::fromLatin1(rule)).match(css).hasMatch(), rule);
        // "Compile styles": the user styles are stored and compiled at once.
        s->Form.dxBarBtnHTMLClick();
        TStylesEditor *styles = s->Form.Styles();
        styles->pcStyles->setCurrentWidget(styles->tsUserStyles);
        // The compile button belongs to the user styles page: enabled here, and disabled again
        // once compiling has moved to the system styles page.
        QVERIFY(s->Form.StylesBar()->btnCompileUserStyles->isEnabled());
        styles->mmUserStyles->setText(QStringLiteral(".mine { color: #abcdef; }"));
        // Taken just before the click because the builds above make the total depend on the steps
        // so far; only the difference counts.
        const int before = preview->BuildCount();
        s->Form.StylesBar()->btnCompileUserStyles->click();
        QCOMPARE(preview->BuildCount(), before + 1);
        QCOMPARE(s->Ctx.GeneratorProject->UserStyles(), QStringLiteral(".mine { color: #abcdef; }"));
        QCOMPARE(styles->pcStyles->currentWidget(), styles->tsSystemStyles);
        QVERIFY(!s->Form.StylesBar()->btnCompileUserStyles->isEnabled());
        // The compiled result, shown on the system styles page, has to contain the user's own
        // rule, so both sources went into one compilation.
        QVERIFY2(styles->mmStyles->text().contains(QStringLiteral(".mine")), qPrintable(styles->mmStyles->text().right(200)));
        // The edit button with no file does nothing.
        Env.Dialogs.Clear();
        s->Form.StylesBar()->edCSSButtonClick(1);
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        QVERIFY(!preview->Timer5->isActive());
        // A user style sheet is copied beside the page and linked.
        const QString sheet = Env.Dir.filePath(QStringLiteral("site.css"));
        QFile f(sheet);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("body { margin: 0; }");
        f.close();
        // Setting the text is enough to store the path in the project; no button or focus change
        // is needed.
        s->Form.StylesBar()->edCSS->setText(sheet);
        QCOMPARE(s->Ctx.GeneratorProject->UserStylesheet(), sheet);
        QVERIFY(preview->BuildPreview());
        QVERIFY(LoadUtf8Text(preview->PageFile(), page));
        // The link is the bare file name, so it works only because the sheet was copied into the
        // page's folder, which the next check confirms.
        QVERIFY(page.contains(QStringLiteral("href=\"site.css\"")));
        QVERIFY(QFileInfo::exists(QDir(preview->TempFolder).filePath(QStringLiteral("site.css"))));

        // Without a folder given, the page and its files go into a folder of the preview's own.
        const QString shared = Env.Dir.filePath(QStringLiteral("shared-tmp"));
        QDir().mkpath(shared);
        // The preview takes its own folder from the system's temporary path, which Qt reads from
        // TMPDIR on Unix, so the variable is pointed at an empty folder for this part.
        const QByteArray savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(shared));
        {
            TThemePreview own(s->Ctx);
            const bool built = own.BuildPreview();
            const QFileInfo ownPage(own.PageFile());
            // A null array means that the variable was not set, which differs from set but empty,
            // so it is removed in that case. This comes before the checks, as a failing one would
            // return with TMPDIR still changed.
            if (savedTmp.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", savedTmp);
            QVERIFY(built);
            QVERIFY(ownPage.isFile());
            // The page lies exactly one level down: its folder's parent is the shared temporary
            // folder, so nothing is put directly beside other programs' files.
            QCOMPARE(QFileInfo(ownPage.absolutePath()).absolutePath(), QDir(shared).absolutePath());
            // Other users may neither read nor write the folder: masking the permissions with
            // those two bits has to leave nothing.
            QCOMPARE(QFileInfo(ownPage.absolutePath()).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
            QCOMPARE(QDir(shared).entryList(QDir::Files), QStringList());
        }
        // The preview went out of scope just above and must have removed its folder. Hidden
        // entries are listed as well, so a dot file left behind would show too.
        QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

        // A project without a database is not previewed.
        auto bare = Start(false);
        // Scheduling is asked for directly, so an idle timer means the request was turned down and
        // not merely that no edit happened.
        bare->Form.Preview()->SchedulePreview();
        QVERIFY(!bare->Form.Preview()->Timer5->isActive());
    }

    // The style-sheet file's editor has Help, which opens the program's help file.
    void styleSheetEditorHelp()
    {
        // The click on the edit button opens a modal editor and returns only when it closes, so
        // the rest of the dialogue has to be arranged in advance by a timer.
        auto s = Start(false);
        const QString sheet = Env.Dir.filePath(QStringLiteral("help.css"));
        QFile f(sheet);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("body { margin: 0; }");
        f.close();
        s->Form.StylesBar()->edCSS->setText(sheet);
        bool seen = false;
        // Fires once the event loop runs again, which is the editor's own loop, so by then the
        // editor is the active modal widget. If something else is, seen stays false and the test
        // fails below.
        QTimer::singleShot(0, this, [&] {
            auto *editor = qobject_cast<TfrmCodeEditor *>(QApplication::activeModalWidget());
            if (!editor)
                return;
            seen = true;
            auto *buttons = editor->findChild<QDialogButtonBox *>();
            QTest::mouseClick(buttons->button(QDialogButtonBox::Help), Qt::LeftButton);
            // Closes the editor; without this the call that opened it would not return.
            editor->reject();
        });
        s->Form.StylesBar()->edCSSButtonClick(1);
        QVERIFY(seen);
        QCOMPARE(Env.Dialogs.OpenedUrls.size(), 1);
        // The address is compared after cleaning the path, so a doubled or odd separator in the
        // application folder does not matter.
        QCOMPARE(Env.Dialogs.OpenedUrls.last(), QUrl::fromLocalFile(QDir::cleanPath(TestAppFolder() + QStringLiteral("help/index.html"))));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here, after its
// full declaration.
VBX_TEST_MAIN(TestHtmlTab)
#include "tst_htmltab_ui.moc"
