// The dialogs a new user opens from the main window, on a screen of 1366x768 at
// first use (nothing stored): each opens within the screen, its column headers and
// its buttons whole. With VBX_SCREENSHOTS set, each is saved there as PNG.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "testsupport_screen1366.h"
#include "../generate/testsupport_dotnet.h"
#include "app/TMainForm.h"
#include "generate/GenerateController.h"
#include "relations/RelationshipsPanel.h"
#include "options/ProjectOptions.h"
#include "security/SecurityTab.h"
#include "themes/ThemeEditor.h"
#include "widgets/WebColorDialog.h"
#include "widgets/DropDownCombo.h"
#include "database/QueryBuilderForm.h"
#include "database/QueryBuilderView.h"
#include "menus/DbTreeForm.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDialog>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>

using namespace Screen1366;

namespace {
// Runs Trigger from the window Below; the window it opens (the modal dialog, else a
// new window) is handed to Check once shown, then closed. False when none opened.
bool OpenFrom(QWidget *Below, const std::function<void()> &Trigger, const std::function<void(QWidget *)> &Check)
{
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == Below || !w->isVisible() || seen)
            return;
        poll.stop();
        seen = true;
        if (QTest::qWaitForWindowExposed(w)) {
            QApplication::processEvents();
            Check(w);
        }
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    });
    poll.start();
    Trigger();
    poll.stop();
    if (!seen)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && !w->inherits("QMenu")) {
                seen = true;
                QApplication::processEvents();
                Check(w);
                w->close();
            }
    return seen;
}

// The window lies within the screen, frame and all.
void WithinScreen(QWidget *W)
{
    QVERIFY2(Screen.contains(W->frameGeometry()),
             qPrintable(QStringLiteral("%1: %2,%3 %4x%5").arg(W->objectName()).arg(W->frameGeometry().x()).arg(W->frameGeometry().y())
                            .arg(W->frameGeometry().width()).arg(W->frameGeometry().height())));
}

// Rows of the view shown whole without scrolling.
int RowsShown(QAbstractItemView *View, int RowHeight)
{
    return RowHeight > 0 ? View->viewport()->height() / RowHeight : 0;
}
} // namespace

class TestDialogs1366Ui : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    QString File;

    // A new project on the sample database, the window placed as at first start.
    void Start(TAppContext &Ctx, TMainForm &Form)
    {
        CreateMainForm(Ctx, Form, Env.Dir.path());
        // The application's own folder: its languages, locales, templates and extensions.
        Ctx.AppFolder = TestAppFolder();
        Form.ApplyFirstRunPlacement(Screen);
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        Form.Project()->NewProj();
        QString error;
        QVERIFY2(ConnectSqlite(Ctx, Form, QStringLiteral("chinook"), File, error), qPrintable(error));
        Form.TreeView1->expandAll();
        QAbstractItemModel *tree = Form.TreeView1->model();
        const QModelIndex tables = tree->index(0, 0, tree->index(0, 0));
        for (int i = 0; i < tree->rowCount(tables); ++i)
            if (tree->index(i, 0, tables).data().toString() == QLatin1String("Album"))
                QVERIFY(SelectNode(Form, tree->index(i, 0, tables), QStringLiteral("Album")));
        QApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // The test's screen is the small laptop's.
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QCOMPARE(screen->availableGeometry().size(), Screen.size());
        File = Env.Dir.filePath(QStringLiteral("chinook.db"));
        QString error;
        QVERIFY2(MakeChinook(File, error), qPrintable(error));
    }

    // The query builder at first use, two tables joined and four columns ticked:
    // every column of its grid whole with room for more rows, the diagram showing
    // both boxes, all of it within the screen. A stored placement is kept.
    void queryBuilderWhole()
    {
        Env.ResetSettings();
        for (int use = 0; use < 2; ++use) {
            TAppContext ctx;
            TMainForm form(&ctx);
            Start(ctx, form);
            if (QTest::currentTestFailed())
                return;
            Env.Dialogs.Clear();
            Env.Dialogs.Answer(mrNo);
            const bool opened = OpenFrom(&form, [&] { form.RunCommand(QStringLiteral("dxBarBtnAddCustomView")); }, [&](QWidget *W) {
                auto *qb = qobject_cast<TfrmQueryBuilder *>(W);
                QVERIFY(qb);
                TQueryBuilderView *builder = qb->FQueryBuilder;
                if (use == 1) {
                    // Where the user left it.
                    QCOMPARE(qb->size(), QSize(800, 600));
                    return;
                }
                QCOMPARE(builder->AddObject(QStringLiteral("Album")), 0);
                QCOMPARE(builder->AddObject(QStringLiteral("Artist")), 1);
                builder->SetFieldChecked(0, QStringLiteral("Title"), true);
                builder->SetFieldChecked(1, QStringLiteral("Name"), true);
                builder->SetFieldChecked(0, QStringLiteral("ArtistId"), true);
                builder->SetFieldChecked(1, QStringLiteral("ArtistId"), true);
                QApplication::processEvents();
                Shot(qb, QStringLiteral("querybuilder-first"));
                WithinScreen(qb);
                QTableWidget *grid = builder->ColumnsGrid();
                QCOMPARE(grid->rowCount(), 4);
                HeaderWhole(grid->horizontalHeader());
                // Each Sort and Grouping box whole in its cell.
                for (int r = 0; r < grid->rowCount(); ++r)
                    for (int c : {TQueryBuilderView::gcSort, TQueryBuilderView::gcGrouping}) {
                        QWidget *box = grid->cellWidget(r, c);
                        QVERIFY(box);
                        QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(QStringLiteral("%1,%2").arg(r).arg(c)));
                    }
                const int rows = RowsShown(grid, grid->verticalHeader()->defaultSectionSize());
                QVERIFY2(rows >= TQueryBuilderView::GridRowsWanted, qPrintable(QString::number(rows)));
                // Both boxes whole in the diagram without scrolling.
                QGraphicsView *view = builder->DiagramView();
                const QRectF boxes = builder->Scene()->itemsBoundingRect();
                QVERIFY(view->viewport()->rect().contains(view->mapFromScene(boxes).boundingRect()));
                // The user's own size, kept for the next use.
                qb->resize(800, 600);
            });
            QVERIFY(opened);
            ctx.GeneratorApp->SetModified(false);
        }
    }

    // The menu editor at first use: a new item's address column is wide enough to see
    // a short address whole, and F2 there opens an editor that shows what is typed.
    void menuEditorShowsATypedAddress()
    {
        Env.ResetSettings();
        TAppContext ctx;
        TMainForm form(&ctx);
        Start(ctx, form);
        if (QTest::currentTestFailed())
            return;
        Env.Dialogs.Clear();
        const QString typed = QStringLiteral("https://www.example.com/");
        const bool opened = OpenFrom(&form, [&] { form.RunCommand(QStringLiteral("dxBarBtnMenuEditor")); }, [&](QWidget *W) {
            auto *editorForm = qobject_cast<TfrmDbTree *>(W);
            QVERIFY(editorForm);
            WithinScreen(editorForm);
            QTreeWidget *tree = editorForm->tlMain;
            editorForm->AddItem(false);
            QTreeWidgetItem *item = tree->currentItem();
            QVERIFY(item);
            const int needed = tree->fontMetrics().horizontalAdvance(typed);
            QVERIFY2(tree->header()->sectionSize(TfrmDbTree::colUrl) >= needed,
                     qPrintable(QStringLiteral("%1 < %2").arg(tree->header()->sectionSize(TfrmDbTree::colUrl)).arg(needed)));
            // The address column in view.
            const QRect cell = tree->visualItemRect(item);
            const int x = tree->header()->sectionViewportPosition(TfrmDbTree::colUrl);
            QVERIFY2(x >= 0 && x + needed <= tree->viewport()->width(), qPrintable(QString::number(x)));
            tree->setFocus();
            tree->setCurrentItem(item, TfrmDbTree::colUrl);
            QTest::keyClick(tree, Qt::Key_F2);
            QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
            auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QTest::keyClicks(edit, typed);
            QApplication::processEvents();
            Shot(editorForm, QStringLiteral("menueditor-new-url"));
            QVERIFY2(edit->width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(edit->width()).arg(needed)));
            QCOMPARE(edit->text(), typed);
            Q_UNUSED(cell);
            QTest::keyClick(edit, Qt::Key_Escape);
        });
        QVERIFY(opened);
        ctx.GeneratorApp->SetModified(false);
    }

    // Every dialog of the table, opened from the window: within the screen, each
    // of its column headers whole.
    void dialogWhole_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("dialog");   // false: a page of the window shows
        const auto row = [](const char *Command, int Answer = -1, bool Dialog = true) {
            QTest::newRow(Command) << QString::fromLatin1(Command) << Answer << Dialog;
        };
        const auto page = [&row](const char *Command) { row(Command, -1, false); };
        row("dxBarBtnAddCustomView", mrNo);
        row("dxBarBtnAddView");
        page("dxBarBtnGen");
        page("dxBarBtnGenerateLast");
        page("dxBarBtnCodeGeneral");
        page("dxBarBtnHTMLGeneral");
        page("dxBarBtnEmailSettings");
        page("dxBarBtnSecu");
        row("dxBarBtnMenuEditor");
        page("dxBarBtnSync");
        row("dxBarBtnAddPackage");
        row("dxBarBtnAddLinkTable");
        page("dxBarBtnRelationships");
        row("dxBarBtnAddCustomField");
        page("dxBarBtnCaptionEditor");
        row("dxBarBtnLang");
        row("dxBarBtnAddReport");
        row("dxBarBtnAddReportC");
        row("dxBarBtnAddReportD");
        row("dxBarBtnLocale");
        page("dxBarBtnDbs");
        row("dxBarBtnExt");
        row("dxBarBtnCustomSettings");
        row("dxBarBtnScripts");
        page("dxBarBtnTbl");
        page("dxBarBtnHistory");
        row("HelpAbout");
        row("Relationships");
        row("UserLevels");
        row("GenerateFiles");
        row("LinkDatabase");
        row("ThemeColor");
        row("Captions");
    }
    void dialogWhole()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(bool, dialog);
        Env.ResetSettings();
        TAppContext ctx;
        TMainForm form(&ctx);
        Start(ctx, form);
        if (QTest::currentTestFailed())
            return;
        Env.Dialogs.Clear();
        if (answer >= 0)
            Env.Dialogs.Answer(answer);
        // Some dialogs open from a page or a panel of the window.
        const auto trigger = [&] {
            if (command == QLatin1String("Relationships")) {
                form.RunCommand(QStringLiteral("dxBarBtnMasterDetail"));
                form.RelationsPanel()->dxBarBtnEditRelationships->trigger();
            } else if (command == QLatin1String("UserLevels")) {
                form.RunCommand(QStringLiteral("dxBarBtnSecu"));
                auto *security = form.findChild<TSecurityTab *>();
                QVERIFY(security);
                security->chkSecuUseTbl->click();
                security->cbSecuTbl->setEditText(QStringLiteral("Customer"));
                security->cbSecuUserNameField->setEditText(QStringLiteral("FirstName"));
                security->cbSecuPasswordField->setEditText(QStringLiteral("LastName"));
                QVERIFY(security->btnUserLevel->isEnabled());
                QTest::mouseClick(security->btnUserLevel, Qt::LeftButton);
            } else if (command == QLatin1String("Captions")) {
                // Multi-language switched on first, as the editor asks.
                form.RunCommand(QStringLiteral("dxBarBtnCodeGeneral"));
                form.ProjectOptions()->chkMultiLang->click();
                QVERIFY(ctx.GeneratorApp->Project()->MultiLanguage());
                form.RunCommand(QStringLiteral("dxBarBtnCaptionEditor"));
            } else if (command == QLatin1String("ThemeColor")) {
                // The colour of a theme setting.
                form.RunCommand(QStringLiteral("dxBarBtnTbl"));
                ShowWebColorDlg(form.ThemeEditor()->vgTheme, QColor(Qt::red), QColor(Qt::white));
            } else if (command == QLatin1String("GenerateFiles")) {
                // The .NET tools a stand-in: the file selection comes before any of them runs.
                TFakeDotnet dotnet;
                const QByteArray path = qgetenv("PATH");
                qputenv("PATH", (dotnet.BinFolder() + QLatin1Char(':')).toLocal8Bit() + path);
                const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
                form.RunCommand(QStringLiteral("dxBarBtnGen"));
                QTest::mouseClick(form.Generation()->BtnGenerate, Qt::LeftButton);
            } else {
                if (command == QLatin1String("dxBarBtnLocale"))
                    Env.Dialogs.FileAnswers << ctx.AppFolder + QStringLiteral("locales/en-US.json");
                form.RunCommand(command);
            }
        };
        const auto check = [&](QWidget *W) {
            Shot(W, command);
            WithinScreen(W);
            // The file selection: every column whole, the remarks too.
            if (command == QLatin1String("GenerateFiles")) {
                auto *files = W->findChild<QTreeWidget *>(QStringLiteral("tlGenerate"));
                QVERIFY(files);
                HeaderWhole(files->header());
            }
            // The connection fields: room for a typical server name.
            if (command == QLatin1String("LinkDatabase")) {
                const int server = W->fontMetrics().horizontalAdvance(QStringLiteral("mariadb.office.example.com"));
                for (QWidget *field : W->findChildren<QWidget *>())
                    if (field->isVisible() && (qobject_cast<QLineEdit *>(field) || qobject_cast<QComboBox *>(field))
                        && !field->parentWidget()->inherits("QComboBox"))
                        QVERIFY2(field->width() >= server, qPrintable(field->objectName() + QLatin1Char(' ') + QString::number(field->width())));
            }
            // The builder's columns grid whole, with room for its rows.
            if (auto *qb = qobject_cast<TfrmQueryBuilder *>(W)) {
                QTableWidget *grid = qb->FQueryBuilder->ColumnsGrid();
                HeaderWhole(grid->horizontalHeader());
                QVERIFY(RowsShown(grid, grid->verticalHeader()->defaultSectionSize()) >= TQueryBuilderView::GridRowsWanted);
            }
        };
        bool opened = false;
        if (command == QLatin1String("LinkDatabase")) {
            // The connection dialog of a linked database, from the link tables dialog.
            opened = OpenFrom(&form, [&] { form.RunCommand(QStringLiteral("dxBarBtnAddLinkTable")); }, [&](QWidget *W) {
                auto *add = W->findChild<QAbstractButton *>(QStringLiteral("btnAddDb"));
                QVERIFY(add);
                QVERIFY(OpenFrom(W, [&] { add->click(); }, check));
            });
        } else {
            opened = OpenFrom(&form, trigger, check);
        }
        QCOMPARE(opened, dialog);
        if (!opened) {
            QApplication::processEvents();
            Shot(&form, command);
        }
        ctx.GeneratorApp->SetModified(false);
    }
};

int main(int argc, char **argv)
{
    // An offscreen screen of the laptop's size, so dialogs fit themselves to it.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QTemporaryDir dir;
    if (platform.isEmpty() || platform == "offscreen") {
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        WriteFileBytes(config, QStringLiteral("{\"screens\": [{\"name\": \"laptop\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                                              "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                                   .arg(Screen.width())
                                   .arg(Screen.height())
                                   .toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Velobrix");
    QApplication::setApplicationName("17.0-test");
    TestDialogs1366Ui tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_dialogs1366_ui.moc"
