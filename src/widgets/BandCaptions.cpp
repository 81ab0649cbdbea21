/*
 * Draws a horizontal header in two storeys, with band captions in the upper half and column
 * captions in the lower. Bands come from the banded grid model when that is the header's model,
 * otherwise from the list given to SetBands; the small accessors hide this choice from measuring,
 * hit testing and painting. All of these split the height at the same half, so they must change
 * together.
 */
#include "widgets/BandCaptions.h"
#include "widgets/BandedGridModel.h"
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <climits>

TBandHeader::TBandHeader(QWidget *Parent) : QHeaderView(Qt::Horizontal, Parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

TBandedGridModel *TBandHeader::GridModel() const
{
    return qobject_cast<TBandedGridModel *>(model());
}

bool TBandHeader::BandsShown() const
{
    // The two sources differ: a model shows its bands from the first one on, while a list needs at
    // least two.
    if (const TBandedGridModel *m = GridModel())
        return m->BandCount() > 0;
    return FBands.size() > 1;
}

int TBandHeader::BandCount() const
{
    if (const TBandedGridModel *m = GridModel())
        return m->BandCount();
    return int(FBands.size());
}

bool TBandHeader::InBand(int Column, int Band) const
{
    // The column is checked against the model before it is looked up. The band index is not
    // checked here, so callers keep it below BandCount.
    if (const TBandedGridModel *m = GridModel())
        return Column < m->ColumnCount() && m->Column(Column).Band == Band;
    return FBands.at(Band).Columns.contains(Column);
}

QString TBandHeader::BandCaption(int Band) const
{
    if (const TBandedGridModel *m = GridModel())
        return m->Band(Band).Caption;
    return FBands.at(Band).Caption;
}

void TBandHeader::SetCoveredWidth(int Width)
{
    if (FCoveredWidth == Width)
        return;
    FCoveredWidth = Width;
    viewport()->update();
}

QRect TBandHeader::BandRect(int Band) const
{
    if (Band < 0 || Band >= BandCount())
        return QRect();
    // These start values leave left greater than right when the band has no visible column, which
    // gives the null rectangle below.
    int left = INT_MAX, right = INT_MIN;
    for (int c = 0; c < count(); ++c) {
        if (!InBand(c, Band) || isSectionHidden(c) || sectionSize(c) == 0)
            continue;
        const int x = sectionViewportPosition(c);
        left = qMin(left, x);
        // The right edge is exclusive: sections at 0 and 50 with widths 50 and 30 give 0 to 80, a
        // width of 80. Columns of other bands lying between are spanned too.
        right = qMax(right, x + sectionSize(c));
    }
    if (left > right)
        return QRect();
    return QRect(left, 0, right - left, height() / 2);
}

int TBandHeader::BandAt(const QPoint &Pos) const
{
    if (!BandsShown() || Pos.y() >= height() / 2)
        return -1;
    // Where the rectangles of two bands overlap, the lower index wins.
    for (int b = 0; b < BandCount(); ++b)
        if (BandRect(b).contains(Pos))
            return b;
    return -1;
}

QSize TBandHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // Both storeys get equal height: a normal hint of 20 with a font height of 16 gives max(20,
    // 24) = 24, doubled to 48.
    if (BandsShown())
        s.setHeight(2 * qMax(s.height(), fontMetrics().height() + 8));
    return s;
}

void TBandHeader::paintSection(QPainter *Painter, const QRect &Rect, int LogicalIndex) const
{
    if (!BandsShown()) {
        QHeaderView::paintSection(Painter, Rect, LogicalIndex);
        return;
    }
    QRect lower = Rect;
    // Moving the top keeps the bottom in place, so a section 48 high is drawn in its lower 24
    // pixels.
    lower.setTop(Rect.top() + Rect.height() / 2);
    QHeaderView::paintSection(Painter, lower, LogicalIndex);
}

void TBandHeader::paintEvent(QPaintEvent *Event)
{
    // The base class paints the columns first and ends its own painter before a second one opens
    // on the viewport.
    QHeaderView::paintEvent(Event);
    if (!BandsShown())
        return;
    QPainter p(viewport());
    const int left = CoveredWidth();
    const QRect open(left, 0, qMax(0, viewport()->width() - left), height() / 2);
    for (int b = 0; b < BandCount(); ++b) {
        const QRect r = BandRect(b);
        if (r.isNull() || r.right() < 0 || r.left() > viewport()->width())
            continue;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = r;
        opt.section = b;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        opt.orientation = Qt::Horizontal;
        opt.state = QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_Horizontal;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
        // The frame covers the whole band, but the caption is centred in the part right of the
        // covered strip. With 100 covered, a band from 40 to 240 has its text centred between 100
        // and 240.
        const QRect shown = r.intersected(open);
        if (shown.isEmpty())
            continue;
        opt.rect = shown;
        opt.text = BandCaption(b);
        style()->drawControl(QStyle::CE_HeaderLabel, &opt, &p, this);
    }
}

void TBandHeader::SetBands(const QList<TBand> &Bands)
{
    FBands = Bands;
    // The next position to fill; everything left of it is already in band order. With bands {2, 0}
    // and {1}, column 2 moves to the front and the others then already fit. Columns in no band end
    // up on the right.
    int visual = 0;
    for (const TBand &b : FBands)
        for (int c : b.Columns) {
            // Only existing sections can be moved, so the model must be set before this call.
            if (c < 0 || c >= count())
                continue;
            const int from = visualIndex(c);
            if (from != visual)
                moveSection(from, visual);
            ++visual;
        }
    updateGeometry();
    // The view reserves the header's height in this protected slot, which is reachable by name
    // only. Queuing it lets the current call finish first.
    if (QWidget *view = parentWidget())
        QMetaObject::invokeMethod(view, "updateGeometries", Qt::QueuedConnection);
    viewport()->update();
}
