#pragma once
// A horizontal header for any tree or table view with a row of band captions above
// the column captions: each band spans the columns that belong to it (moved side by
// side, bands in their order) and follows their widths and the horizontal scrolling.
// With at most one band the header is a plain one-row header.
#include <QHeaderView>
#include <QList>
#include <QString>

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
    bool BandsShown() const { return FBands.size() > 1; }
    // The band's extent in the header's viewport (empty when none of its columns shows).
    QRect BandRect(int Band) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void paintSection(QPainter *Painter, const QRect &Rect, int LogicalIndex) const override;

private:
    QList<TBand> FBands;
};
