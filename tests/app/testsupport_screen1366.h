#pragma once
// What the suites at 1366x768 share: a screenshot of a window (saved as PNG where
// VBX_SCREENSHOTS names a folder), checks that a tool bar, a property grid, a page
// or a header shows whole, and a small Chinook-like database.
#include "testsupport_mainform.h"
#include "database/QueryBuilderForm.h"
#include "widgets/PropertyGrid.h"
#include <QApplication>
#include <QTimer>
#include <functional>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace Screen1366 {
// The screen of a small laptop.
inline const QRect Screen{0, 0, 1366, 768};

inline void Shot(QWidget *W, const QString &Name)
{
    const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS");
    if (!shots.isEmpty())
        QVERIFY(W->grab().save(shots + QStringLiteral("/1366-%1.png").arg(Name)));
}

// Every command of the bar has its button on the bar, whole; the overflow button
// does not show.
inline void BarWhole(QToolBar *Bar)
{
    QVERIFY(Bar->isVisible());
    for (QAction *a : Bar->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        QWidget *button = Bar->widgetForAction(a);
        QVERIFY2(button && button->isVisible(), qPrintable(a->text()));
        QVERIFY2(Bar->rect().contains(button->geometry()), qPrintable(a->text()));
        if (auto *tool = qobject_cast<QToolButton *>(button))
            QVERIFY2(tool->width() >= tool->sizeHint().width(), qPrintable(a->text()));
    }
    for (QToolButton *b : Bar->findChildren<QToolButton *>(QStringLiteral("qt_toolbarext_button")))
        QVERIFY2(!b->isVisible(), qPrintable(Bar->objectName()));
}

// Every caption of the grid fits its caption column, and every row shows.
inline void GridWhole(TPropertyGrid *Grid, int Rows)
{
    QVERIFY2(Grid->columnWidth(0) >= Grid->CaptionWidthNeeded(),
             qPrintable(QStringLiteral("%1: %2 < %3").arg(Grid->objectName()).arg(Grid->columnWidth(0)).arg(Grid->CaptionWidthNeeded())));
    int shown = 0;
    for (QModelIndex i = Grid->model()->index(0, 0); i.isValid(); i = Grid->indexBelow(i)) {
        const QRect r = Grid->visualRect(i);
        if (r.isValid() && r.top() >= 0 && r.bottom() < Grid->viewport()->height())
            ++shown;
    }
    QVERIFY2(shown >= Rows, qPrintable(QStringLiteral("%1: %2 rows shown").arg(Grid->objectName()).arg(shown)));
}

// The width a grid needs: its captions whole beside the least value column.
inline int GridWidthNeeded(const TPropertyGrid *Grid)
{
    return Grid->CaptionWidthNeeded() + Grid->MinValueWidth() + 2 * Grid->frameWidth()
           + Grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
}

// The bar lies whole inside the dock, and every button of it whole on it.
inline void BarWholeIn(QToolBar *Bar, QWidget *Dock)
{
    BarWhole(Bar);
    const QRect r(Bar->mapTo(Dock, QPoint(0, 0)), Bar->size());
    QVERIFY2(Dock->rect().contains(r), qPrintable(Bar->objectName()));
}

// Each visible widget of Page sits inside it at least as wide as its least size;
// none of Names is missing or hidden.
inline void PageWhole(QWidget *Page, const QList<QWidget *> &Named)
{
    for (QWidget *w : Named)
        QVERIFY2(w && w->isVisible(), w ? qPrintable(w->objectName()) : "missing");
    for (QWidget *w : Page->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->isWindow() || !(qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w)
                                                  || qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractScrollArea *>(w)))
            continue;
        if (w->parentWidget()->inherits("QComboBox") || w->parentWidget()->inherits("QAbstractSpinBox")
            || qobject_cast<QAbstractScrollArea *>(w->parentWidget()) || w->inherits("QScrollBar")
            || w->parentWidget()->inherits("QTabBar"))
            continue;
        const QRect r(w->mapTo(Page, QPoint(0, 0)), w->size());
        const QString name = w->objectName() + QLatin1Char(' ') + QLatin1String(w->metaObject()->className());
        QVERIFY2(Page->rect().contains(r), qPrintable(name));
        QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(name));
    }
}

// A small Chinook-like database in File, made anew.
inline bool MakeChinook(const QString &File, QString &Error)
{
    QFile::remove(File);
    return MakeSqliteFile(File, {
        QStringLiteral("CREATE TABLE Artist (ArtistId INTEGER PRIMARY KEY, Name VARCHAR(120))"),
        QStringLiteral("CREATE TABLE Album (AlbumId INTEGER PRIMARY KEY, Title VARCHAR(160), ArtistId INTEGER REFERENCES Artist (ArtistId))"),
        QStringLiteral("CREATE TABLE Customer (CustomerId INTEGER PRIMARY KEY, FirstName VARCHAR(40), LastName VARCHAR(20), Company VARCHAR(80))"),
        QStringLiteral("CREATE TABLE Invoice (InvoiceId INTEGER PRIMARY KEY, CustomerId INTEGER REFERENCES Customer (CustomerId), Total NUMERIC(10,2))"),
        QStringLiteral("CREATE TABLE Track (TrackId INTEGER PRIMARY KEY, Name VARCHAR(200), AlbumId INTEGER REFERENCES Album (AlbumId))"),
        QStringLiteral("CREATE TABLE InvoiceLine (InvoiceLineId INTEGER PRIMARY KEY, InvoiceId INTEGER REFERENCES Invoice (InvoiceId), "
                       "TrackId INTEGER REFERENCES Track (TrackId), UnitPrice NUMERIC(10,2), Quantity INTEGER)"),
        QStringLiteral("INSERT INTO Artist VALUES (1, 'AC/DC'), (2, 'Accept')"),
        QStringLiteral("INSERT INTO Album VALUES (1, 'For Those About To Rock We Salute You', 1), (2, 'Balls to the Wall', 2)"),
        // As many rows as the sample has: more than the result grid reads at once.
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 275) "
                       "INSERT INTO Artist SELECT i, 'Artist ' || i FROM n"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 347) "
                       "INSERT INTO Album SELECT i, 'Album ' || i, 1 + i % 275 FROM n")}, Error);
}

// The main window at the laptop's size, shown, on a new project connected to a
// Chinook-like database made anew as File; Folder holds the window's settings.
inline bool OpenOnChinook(TAppContext &Ctx, TMainForm &Form, const QString &Folder, const QString &File, QString &Error)
{
    if (!MakeChinook(File, Error))
        return false;
    CreateMainForm(Ctx, Form, Folder);
    Form.ApplyFirstRunPlacement(Screen);
    Form.show();
    if (!QTest::qWaitForWindowExposed(&Form)) {
        Error = QStringLiteral("The window did not show.");
        return false;
    }
    Form.Project()->NewProj();
    return ConnectSqlite(Ctx, Form, QStringLiteral("chinook"), File, Error);
}

// Drive runs on the query builder once it shows as the modal window.
inline void WhenQueryBuilderShows(QObject *Owner, const std::function<void(TfrmQueryBuilder *)> &Drive)
{
    auto *poll = new QTimer(Owner);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, Owner, [poll, Drive] {
        auto *qb = qobject_cast<TfrmQueryBuilder *>(QApplication::activeModalWidget());
        if (!qb || !qb->isVisible())
            return;
        poll->stop();
        Drive(qb);
    });
    poll->start();
}

// Every header section is as wide as its caption, and none is blank.
inline void HeaderWhole(QHeaderView *Header)
{
    QVERIFY(Header->isVisible());
    const QFontMetrics fm(Header->font());
    for (int s = 0; s < Header->count(); ++s) {
        if (Header->isSectionHidden(s))
            continue;
        const QString text = Header->model()->headerData(s, Header->orientation()).toString();
        QVERIFY2(!text.isEmpty(), qPrintable(QString::number(s)));
        QVERIFY2(Header->sectionSize(s) >= fm.horizontalAdvance(text) + 8, qPrintable(text));
        QVERIFY2(Header->sectionViewportPosition(s) + Header->sectionSize(s) <= Header->viewport()->width(), qPrintable(text));
    }
}
} // namespace Screen1366
