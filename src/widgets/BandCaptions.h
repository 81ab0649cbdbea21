#pragma once
// The band header: a horizontal header for any tree or table view with a row of band
// captions above the column captions. Each band spans the columns that belong to it
// and follows their widths and the horizontal scrolling; its caption is centred over
// the part of the band that is not covered (by a frozen overlay at the left, say), so
// it stays readable while the view scrolls sideways. A header without bands shown has
// one row.
//
// The bands come from the view's model when it is a banded grid model (shown when the
// model has any), else from SetBands (shown when there are two or more).
#include <QHeaderView>
#include <QList>
#include <QString>

class TBandedGridModel;

class TBandHeader : public QHeaderView {
    Q_OBJECT
public:
    struct TBand {
        QString Caption;
        QList<int> Columns;   // logical columns
    };
    explicit TBandHeader(QWidget *Parent = nullptr);

    // Sets the bands and moves every band's columns together, bands in list order.
    void SetBands(const QList<TBand> &Bands);
    const QList<TBand> &Bands() const { return FBands; }
    bool BandsShown() const;
    // The width at the header's left that something drawn over it covers.
    void SetCoveredWidth(int Width);
    int CoveredWidth() const { return FCoveredWidth; }

    // The band's extent in the header's viewport (empty when none of its columns shows).
    QRect BandRect(int Band) const;
    // The band under a point of the upper half, -1 elsewhere.
    int BandAt(const QPoint &Pos) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void paintSection(QPainter *Painter, const QRect &Rect, int LogicalIndex) const override;

private:
    TBandedGridModel *GridModel() const;
    int BandCount() const;
    bool InBand(int Column, int Band) const;
    QString BandCaption(int Band) const;

    QList<TBand> FBands;
    int FCoveredWidth = 0;
};
