// The shared image list: every image the tree, the grids and the status bar use
// has a glyph of its own, and no two of them look alike; error states differ
// from their normal state.
#include "testmain.h"
#include "widgets/ImageList.h"
#include <QImage>

class TestImageList : public QObject {
    Q_OBJECT

    static QImage Picture(const QIcon &Icon) { return Icon.pixmap(16, 16).toImage(); }

private slots:
    void everyImageIsItsOwn()
    {
        const QList<int> used = {Images::UnknownReport, Images::Database, Images::Field, Images::Table, Images::View,
                                 Images::GroupTables, Images::GroupViews, Images::PrimaryKeyField, Images::GroupReports,
                                 Images::SummaryReport, Images::GroupCustomViews, Images::CustomView,
                                 Images::SummaryReportError, Images::CustomViewError, Images::CrosstabReport,
                                 Images::CrosstabReportError, Images::GroupCustomFiles, Images::CustomFile,
                                 Images::GroupLinkedTables, Images::LinkTable, Images::CustomField, Images::Dashboard, Images::Chart};
        for (int i : used)
            QVERIFY2(ImageListHasGlyph(i), qPrintable(QString::number(i)));
        for (int a = 0; a < used.size(); ++a)
            for (int b = a + 1; b < used.size(); ++b)
                QVERIFY2(Picture(ImageListIcon(used[a])) != Picture(ImageListIcon(used[b])),
                         qPrintable(QStringLiteral("%1 looks like %2").arg(used[a]).arg(used[b])));
        // An error state of an object without an error image of its own gets the badge.
        QVERIFY(Picture(ImageListErrorIcon(Images::LinkTable)) != Picture(ImageListIcon(Images::LinkTable)));
    }
};

VBX_TEST_MAIN(TestImageList)
#include "tst_imagelist_ui.moc"
