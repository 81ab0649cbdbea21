#pragma once
// A horizontal header for any tree or table view with a row of band captions above
// the column captions: each band spans the columns that belong to it (moved side by
// side, bands in their order) and follows their widths and the horizontal scrolling.
// With at most one band the header is a plain one-row header.
#include <QHeaderView>
#include <QList>
#include <QString>

// What both band headers share: column captions in the lower half, and in the upper
// half each band's caption spanning its visible columns, centred over the part of
// the band that is not covered (by a frozen overlay at the left, say), so it stays
// readable while the view scrolls sideways. A header without bands shown has one row.
class TBandCaptionHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TBandCaptionHeader(QWidget *Parent = nullptr);
    virtual bool BandsShown() const = 0;
    // The band's extent in the header's viewport (empty when none of its columns shows).
    QRect BandRect(int Band) const;
    // The band under a point of the upper half, -1 elsewhere.
    int BandAt(const QPoint &Pos) const;
    QSize sizeHint() const override;

protected:
    virtual int BandCount() const = 0;
    virtual bool InBand(int Column, int Band) const = 0;
    virtual QString BandCaption(int Band) const = 0;
    // The width at the header's left that something drawn over it covers.
    virtual int CoveredWidth() const { return 0; }
    void paintEvent(QPaintEvent *Event) override;
    void paintSection(QPainter *Painter, const QRect &Rect, int LogicalIndex) const override;
};

class TBandHeader : public TBandCaptionHeader {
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
    bool BandsShown() const override { return FBands.size() > 1; }

protected:
    int BandCount() const override { return FBands.size(); }
    bool InBand(int Column, int Band) const override { return FBands.at(Band).Columns.contains(Column); }
    QString BandCaption(int Band) const override { return FBands.at(Band).Caption; }

private:
    QList<TBand> FBands;
};
