/*
 * Paints 16 by 16 icons with QPainter instead of loading pictures. Paint holds the one switch from
 * an image index to its drawing and composes it from shared helpers for grids, sheets, group
 * folders and the error badge. Draw runs Paint on a fresh canvas, and the two index lookups each
 * keep the results in their own cache, so an index is painted once per variant. CommandIcon stands
 * apart from the indexes and draws its glyph anew on each call.
 */
#include "widgets/ImageList.h"
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

// One palette for the whole set.
const QColor Outline(70, 78, 92);
// These colours are shared between glyphs: a group folder's emblem matches its members (TableBlue
// for both GroupTables and Table), and the Save and Help commands borrow TableBlue and
// DashboardSky. A change here shows in several icons.
const QColor TableBlue(70, 120, 200);
const QColor ViewGreen(70, 160, 90);
const QColor CustomOrange(225, 140, 40);
const QColor LinkPurple(140, 90, 190);
const QColor ReportTeal(40, 150, 150);
const QColor CrosstabRose(200, 80, 100);
const QColor DashboardSky(60, 150, 210);
const QColor FileGrey(130, 130, 130);
const QColor FolderFill(250, 214, 120);
const QColor FolderLine(170, 125, 35);

// A new QPixmap has undefined content, so it must be filled before drawing; what a glyph leaves
// untouched stays see-through.
QPixmap Canvas() { QPixmap p(16, 16); p.fill(Qt::transparent); return p; }

// A small data grid with a coloured header: tables, views, custom views, linked tables.
void Grid(QPainter &g, const QColor &Head, const QRect &R = QRect(1, 2, 13, 11))
{
    g.setPen(Outline);
    g.setBrush(Qt::white);
    g.drawRect(R);
    // Starts one pixel inside the frame so the outline stays visible. For the default rectangle
    // the band is 12 wide and 11 / 4 + 1 = 3 high, and the row line below it falls on y = 2 + 22 /
    // 3 = 9.
    g.fillRect(R.left() + 1, R.top() + 1, R.width() - 1, R.height() / 4 + 1, Head);
    g.drawLine(R.left(), R.top() + R.height() * 2 / 3, R.right(), R.top() + R.height() * 2 / 3);
    g.drawLine(R.center().x(), R.top() + R.height() / 4 + 1, R.center().x(), R.bottom());
}

// A sheet with bars: reports, custom files.
void Sheet(QPainter &g, const QColor &Bars, const QRect &R = QRect(3, 1, 10, 14))
{
    g.setPen(Outline);
    g.setBrush(Qt::white);
    g.drawRect(R);
    // The bars share their bottom row, base. With the default rectangle base is 12 and w is 2, so
    // they start at x 5, 8 and 11 and at y 9, 6 and 3, each ending on row 12.
    const int base = R.bottom() - 2;
    const int w = qMax(1, R.width() / 5);
    g.fillRect(R.left() + 2, base - 3, w, 4, Bars);
    g.fillRect(R.left() + 2 + w + 1, base - 6, w, 7, Bars);
    g.fillRect(R.left() + 2 + 2 * (w + 1), base - 9, w, 10, Bars);
}

// A folder with the emblem of its group in its lower right.
void GroupFolder(QPainter &g, const QColor &Emblem)
{
    g.setPen(FolderLine);
    g.setBrush(FolderFill);
    g.drawRect(0, 3, 13, 10);
    g.drawRect(0, 1, 5, 2);
    g.setPen(Outline);
    g.setBrush(Emblem);
    g.drawRect(8, 8, 7, 7);
}

// The set's error badge: a red disc with a white bar and dot, lower right.
void ErrorBadge(QPainter &g)
{
    g.setPen(QColor(150, 20, 20));
    g.setBrush(QColor(220, 40, 40));
    // Centred on (12, 12); with its one-pixel pen the disc just reaches the canvas edge. It has to
    // be drawn after the glyph it marks, since it covers that corner.
    g.drawEllipse(QRectF(8.5, 8.5, 7, 7));
    g.setPen(QPen(Qt::white, 1.4));
    g.drawLine(QPointF(12, 10), QPointF(12, 12.6));
    g.drawPoint(QPointF(12, 14));
}

// Draws the glyph and tells whether Index has one of its own. Even on false something is drawn,
// the neutral square, so Draw can ignore the result while ImageListHasGlyph relies on it. A new
// index needs a case here to count as known.
bool Paint(QPainter &g, int Index)
{
    switch (Index) {
    case Images::Database:
        g.setPen(Outline);
        g.setBrush(QColor(200, 212, 240));
        g.drawRect(2, 4, 11, 9);
        g.drawEllipse(2, 10, 11, 5);
        // The lighter top disc comes last so that it covers the upper edge of the body.
        g.setBrush(QColor(225, 232, 250));
        g.drawEllipse(2, 1, 11, 5);
        return true;
    case Images::Field:
    case Images::PrimaryKeyField:
    case Images::CustomField:
        g.setPen(Outline);
        g.setBrush(Index == Images::CustomField ? QColor(250, 225, 160) : QColor(232, 238, 248));
        g.drawRect(1, 5, 13, 6);
        g.fillRect(3, 7, 6, 2, Outline);
        if (Index == Images::PrimaryKeyField) {
            g.setPen(QColor(150, 110, 10));
            g.setBrush(QColor(235, 185, 35));
            g.drawEllipse(9, 1, 6, 6);
        }
        return true;
    case Images::Folder:
        g.setPen(FolderLine);
        g.setBrush(FolderFill);
        g.drawRect(1, 4, 13, 9);
        g.drawRect(1, 2, 6, 2);
        return true;
    case Images::GroupTables: GroupFolder(g, TableBlue); return true;
    case Images::GroupViews: GroupFolder(g, ViewGreen); return true;
    case Images::GroupCustomViews: GroupFolder(g, CustomOrange); return true;
    case Images::GroupReports: GroupFolder(g, ReportTeal); return true;
    case Images::GroupCustomFiles: GroupFolder(g, FileGrey); return true;
    case Images::GroupLinkedTables: GroupFolder(g, LinkPurple); return true;
    case Images::Table: Grid(g, TableBlue); return true;
    case Images::View:
        Grid(g, ViewGreen);
        g.setPen(QPen(Outline, 1));
        g.setBrush(Qt::white);
        g.drawEllipse(QRectF(9.5, 9.5, 5, 4));   // an eye: a view shows data
        return true;
    case Images::CustomView:
    case Images::CustomViewError:
        Grid(g, CustomOrange);
        if (Index == Images::CustomViewError)
            ErrorBadge(g);
        return true;
    case Images::LinkTable:
        Grid(g, LinkPurple);
        g.setPen(QPen(LinkPurple.darker(140), 2));
        g.drawLine(10, 12, 15, 15);
        return true;
    case Images::SummaryReport: Sheet(g, ReportTeal); return true;
    case Images::SummaryReportError: Sheet(g, ReportTeal); ErrorBadge(g); return true;
    case Images::CrosstabReport: Sheet(g, CrosstabRose); return true;
    case Images::CrosstabReportError: Sheet(g, CrosstabRose); ErrorBadge(g); return true;
    case Images::Dashboard:
        g.setPen(Outline);
        g.setBrush(Qt::white);
        g.drawRect(1, 2, 13, 11);
        g.fillRect(3, 4, 4, 3, DashboardSky);
        g.fillRect(8, 4, 5, 3, ReportTeal);
        g.fillRect(3, 8, 10, 3, DashboardSky.lighter(130));
        return true;
    case Images::CustomFile:
        Sheet(g, FileGrey);
        return true;
    case Images::Chart:
        // Axes with three columns.
        g.setPen(Outline);
        g.drawLine(1, 1, 1, 14);
        g.drawLine(1, 14, 15, 14);
        // Each column's y and height add up to 14, so all of them stand on the horizontal axis.
        g.fillRect(4, 8, 3, 6, ReportTeal);
        g.fillRect(8, 4, 3, 10, DashboardSky);
        g.fillRect(12, 10, 3, 4, CrosstabRose);
        return true;
    case Images::UnknownReport:
        g.setPen(Outline);
        g.setBrush(Qt::white);
        g.drawRect(3, 1, 10, 14);
        g.setPen(QPen(FileGrey, 1.5));
        g.drawText(QRect(3, 1, 11, 14), Qt::AlignCenter, QStringLiteral("?"));
        return true;
    default:
        g.setPen(QColor(120, 120, 120));
        g.setBrush(QColor(225, 225, 225));
        g.drawRect(3, 3, 9, 9);
        return false;
    }
}

QPixmap Draw(int Index, bool Error)
{
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, true);
    Paint(g, Index);
    if (Error)
        ErrorBadge(g);
    return p;
}

} // namespace

// Icons are made on first request, because a QPixmap needs the running GUI application. An index
// without a glyph is cached too, as the neutral square.
QIcon ImageListIcon(int Index)
{
    static QHash<int, QIcon> cache;
    auto it = cache.find(Index);
    if (it == cache.end())
        it = cache.insert(Index, QIcon(Draw(Index, false)));
    return *it;
}

// Needs a cache apart from the plain one: both are keyed by the bare index, so a shared hash would
// return whichever variant was asked for first.
QIcon ImageListErrorIcon(int Index)
{
    static QHash<int, QIcon> cache;
    auto it = cache.find(Index);
    if (it == cache.end())
        it = cache.insert(Index, QIcon(Draw(Index, true)));
    return *it;
}

QIcon CommandIcon(TCommandGlyph Glyph)
{
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, true);
    // The pen the glyphs start from; Open replaces it, and Help does so after its disc. A glyph
    // without a case below would yield a fully transparent icon.
    g.setPen(Outline);
    switch (Glyph) {
    case TCommandGlyph::New: {
        // A blank sheet with a folded corner.
        g.setBrush(Qt::white);
        // Half coordinates centre the one-pixel pen on a pixel, so straight edges stay sharp under
        // antialiasing: a line at 3.5 covers 3 to 4.
        const QPointF sheet[] = {{3.5, 1.5}, {9.5, 1.5}, {12.5, 4.5}, {12.5, 14.5}, {3.5, 14.5}};
        g.drawPolygon(sheet, 5);
        g.drawPolyline(QPolygonF({{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}}));
        break;
    }
    case TCommandGlyph::Open:
        // An open folder.
        g.setPen(FolderLine);
        g.setBrush(FolderFill.darker(110));
        g.drawRect(QRectF(0.5, 2.5, 12, 11));
        g.setBrush(FolderFill);
        g.drawPolygon(QPolygonF({{3.5, 6.5}, {15.5, 6.5}, {12.5, 13.5}, {0.5, 13.5}}));
        break;
    case TCommandGlyph::Save:
        // A disk with its label and shutter.
        g.setBrush(TableBlue);
        g.drawRect(QRectF(1.5, 1.5, 13, 13));
        g.setBrush(Qt::white);
        g.drawRect(QRectF(4.5, 1.5, 7, 5));
        g.fillRect(QRectF(4, 9, 8, 5), QColor(225, 232, 250));
        break;
    case TCommandGlyph::Help:
        // A blue disc with a question mark.
        g.setBrush(DashboardSky);
        g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        g.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        g.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
        // starts at nine o'clock and runs 250 degrees clockwise over the top, ending near the
        // bottom, just above the stem.
        g.drawArc(QRectF(5.5, 4, 5, 4.5), 180 * 16, -250 * 16);
        g.drawLine(QPointF(8, 8.7), QPointF(8, 10));
        g.drawPoint(QPointF(8, 12.3));
        break;
    }
    return QIcon(p);
}

// Paints on a throwaway canvas to get the answer, so it can't disagree with what is drawn; each
// call costs one painting.
bool ImageListHasGlyph(int Index)
{
    QPixmap p = Canvas();
    QPainter g(&p);
    return Paint(g, Index);
}
