#pragma once
// What the main-window suites share: a SQLite file made from statements, the
// main window started with its folders in the test's own directory and
// connected to such a file, a click on a tab, and what a property grid or a page
// of controls shows.
#include "testconnections.h"
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "genlib/KXP.h"
#include "widgets/DbTree.h"
#include "widgets/PropertyGrid.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

// Creates (or adds to) the SQLite file; false with the failing statement in Error.
inline bool MakeSqliteFile(const QString &File, const QStringList &Statements, QString &Error)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(File);
        ok = db.open();
        if (!ok)
            Error = db.lastError().text();
        for (const QString &s : Statements) {
            if (!ok)
                break;
            QSqlQuery q(db);
            ok = q.exec(s);
            if (!ok)
                Error = s + QStringLiteral(": ") + q.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return ok;
}

// Runs start-up and points the library's configuration and the projects folder into Dir.
inline void CreateMainForm(TAppContext &Ctx, TMainForm &Form, const QString &Dir)
{
    Form.FormCreate();
    Ctx.GeneratorApp->SetConfigFolder(Dir + QStringLiteral("/config"));
    Form.Project()->SetProjectsFolder(Dir + QStringLiteral("/projects"));
}

// Connects the open project through C and builds the object tree.
inline bool ConnectProject(TAppContext &Ctx, TMainForm &Form, const TKXPConnection &C, QString &Error)
{
    if (!Ctx.GeneratorApp->Connect(C)) {
        Error = Ctx.GeneratorApp->LastError;
        return false;
    }
    Form.DbTree()->BrowseData();
    return true;
}

// Connects the open project to the SQLite file and builds the object tree.
inline bool ConnectSqlite(TAppContext &Ctx, TMainForm &Form, const QString &Name, const QString &File, QString &Error)
{
    return ConnectProject(Ctx, Form, SqliteConnection(Name, File), Error);
}

// Starts the window with its folders in Dir and shows it, then opens a new
// project connected through C; false with the library's error in Error.
inline bool ShowConnected(TAppContext &Ctx, TMainForm &Form, const QString &Dir, const TKXPConnection &C, QString &Error)
{
    CreateMainForm(Ctx, Form, Dir);
    Form.show();
    Form.Project()->NewProj();
    return ConnectProject(Ctx, Form, C, Error);
}

// Makes the SQLite file from Statements, starts the window with its folders in Dir
// and shows it, then opens a new project connected to the file as Name; false
// with the failing step's error in Error.
inline bool ShowConnectedToSqlite(TAppContext &Ctx, TMainForm &Form, const QString &Dir, const QString &Name,
                                  const QString &File, const QStringList &Statements, QString &Error)
{
    return MakeSqliteFile(File, Statements, Error) && ShowConnected(Ctx, Form, Dir, SqliteConnection(Name, File), Error);
}

// Shows the window at 1200x760, opens Project as the command line does and lets
// the window settle; false when the window did not show or the project did not open.
inline bool ShowWithProject(TMainForm &Form, const QString &Project)
{
    Form.resize(1200, 760);
    Form.show();
    if (!QTest::qWaitForWindowExposed(&Form))
        return false;
    Form.FormShow({Project});
    if (!QTest::qWaitFor([&Form] { return Form.Context()->GeneratorApp->ProjectOpen(); }))
        return false;
    QCoreApplication::processEvents();
    return true;
}

// Selects the object tree's node and waits until the status bar names it.
inline bool SelectNode(TMainForm &Form, const QModelIndex &Node, const QString &Name)
{
    Form.TreeView1->setCurrentIndex(Node);
    if (!QTest::qWaitFor([&] { return Form.StatusText(1) == Name; }))
        return false;
    QCoreApplication::processEvents();
    return true;
}

// A mouse click on the page's tab, as the user picks it.
inline void ClickTab(QTabWidget *Tabs, QWidget *Page)
{
    QTabBar *bar = Tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Tabs->indexOf(Page)).center());
    QCOMPARE(Tabs->currentWidget(), Page);
}

// What the user sees of a property grid: each row's name, caption, text, choices and
// whether it shows and takes typing, the grid's enabling and its size.
inline QStringList PropertyGridSeen(const TPropertyGrid &Grid)
{
    QStringList out;
    out << QStringLiteral("enabled %1 visible %2 size %3x%4")
               .arg(Grid.isEnabled())
               .arg(Grid.isVisible())
               .arg(Grid.width())
               .arg(Grid.height());
    for (const TPropRow *row : Grid.EditorRows())
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(row->Name, row->Caption, row->Text(), row->Items.join(QLatin1Char(',')))
                   .arg(row->Visible())
                   .arg(row->ReadOnly());
    return out;
}

// What the user sees of a page of controls: each control's class, name, whether it
// shows and takes input, its place on the page and its text or state.
inline QStringList WidgetsSeen(QWidget *Page)
{
    QStringList out;
    for (QWidget *w : Page->findChildren<QWidget *>()) {
        QString text;
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = QStringLiteral("%1 %2").arg(button->text()).arg(button->isChecked());
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            text = edit->text();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            text = QStringLiteral("%1 (%2)").arg(combo->currentText()).arg(combo->count());
        else if (auto *spin = qobject_cast<QDoubleSpinBox *>(w))
            text = spin->text();
        const QRect r(w->mapTo(Page, QPoint(0, 0)), w->size());
        out << QStringLiteral("%1 %2 %3 %4 %5,%6 %7x%8 %9")
                   .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                   .arg(w->isVisible())
                   .arg(w->isEnabled())
                   .arg(r.x())
                   .arg(r.y())
                   .arg(r.width())
                   .arg(r.height())
                   .arg(text);
    }
    return out;
}
