#include "widgets/ImageList.h"
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

QPixmap Canvas() { QPixmap p(16, 16); p.fill(Qt::transparent); return p; }

void Grid(QPainter &g, const QColor &Head, const QColor &Line)
{
    g.setPen(Line);
    g.setBrush(Qt::white);
    g.drawRect(1, 2, 13, 11);
    g.fillRect(2, 3, 12, 3, Head);
    g.drawLine(1, 9, 14, 9);
    g.drawLine(7, 6, 7, 13);
}

QPixmap Draw(int Index)
{
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, true);
    switch (Index) {
    case Images::Database:
        g.setPen(QColor(60, 60, 90));
        g.setBrush(QColor(200, 210, 240));
        g.drawRect(2, 4, 11, 9);
        g.drawEllipse(2, 1, 11, 5);
        g.drawEllipse(2, 10, 11, 5);
        break;
    case Images::Field:
    case Images::PrimaryKeyField:
    case Images::CustomField:
        g.setPen(QColor(70, 70, 70));
        g.setBrush(Index == Images::CustomField ? QColor(250, 220, 150) : QColor(230, 235, 245));
        g.drawRect(1, 5, 13, 6);
        if (Index == Images::PrimaryKeyField) {
            g.setBrush(QColor(230, 180, 30));
            g.drawEllipse(8, 1, 6, 6);
        }
        break;
    case Images::Folder:
        g.setPen(QColor(150, 110, 30));
        g.setBrush(QColor(250, 210, 110));
        g.drawRect(1, 4, 13, 9);
        g.drawRect(1, 2, 6, 2);
        break;
    case Images::Table: Grid(g, QColor(70, 120, 200), QColor(40, 70, 120)); break;
    case Images::View: Grid(g, QColor(80, 170, 90), QColor(40, 100, 50)); break;
    case Images::CustomView: Grid(g, QColor(220, 140, 40), QColor(130, 80, 20)); break;
    case Images::CustomViewError:
        Grid(g, QColor(220, 140, 40), QColor(130, 80, 20));
        g.setPen(QPen(Qt::red, 2));
        g.drawLine(3, 3, 13, 13);
        break;
    case Images::LinkTable:
        Grid(g, QColor(140, 90, 190), QColor(80, 50, 120));
        g.setPen(QPen(QColor(80, 50, 120), 2));
        g.drawLine(10, 12, 15, 15);
        break;
    case Images::Report:
    case Images::SummaryReport:
    case Images::SummaryReportError:
    case Images::CrosstabReport:
    case Images::CrosstabReportError:
    case Images::Dashboard:
    case Images::CustomFile: {
        g.setPen(QColor(90, 90, 90));
        g.setBrush(Qt::white);
        g.drawRect(3, 1, 10, 14);
        const bool error = Index == Images::SummaryReportError || Index == Images::CrosstabReportError;
        const QColor c = error ? QColor(Qt::red)
                       : Index == Images::CustomFile ? QColor(120, 120, 120)
                       : Index == Images::CrosstabReport ? QColor(200, 80, 80)
                       : Index == Images::Dashboard ? QColor(60, 150, 200) : QColor(70, 150, 70);
        g.fillRect(5, 9, 2, 4, c);
        g.fillRect(8, 6, 2, 7, c);
        g.fillRect(11, 4, 1, 9, c);
        break;
    }
    default:
        g.setPen(QColor(120, 120, 120));
        g.setBrush(QColor(225, 225, 225));
        g.drawRect(3, 3, 9, 9);
        break;
    }
    return p;
}

} // namespace

QIcon ImageListIcon(int Index)
{
    static QHash<int, QIcon> cache;
    auto it = cache.find(Index);
    if (it == cache.end())
        it = cache.insert(Index, QIcon(Draw(Index)));
    return *it;
}
