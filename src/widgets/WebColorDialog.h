#pragma once
// A small pop-up picker for web colours, opened next to a colour field:
// browser-safe, named and grey palettes, a text box, a preview, the name of the
// colour under the mouse and an eyedropper for any pixel of the screen (where
// the windowing system lets a program read the screen).
#include "core/WebColors.h"
#include <QDialog>
#include <QPoint>
#include <QObject>
#include <functional>

class QLabel;
class QLineEdit;
class TPropertyGrid;
class QTabBar;
class QTimer;

// The picker's client width: callers place it so that its right edge meets the field.
int WebColorFormWidth();

// The swatch area: 18 swatches a row, 10 by 10 pixels with one pixel between.
class TWebColorSwatches : public QWidget {
    Q_OBJECT
public:
    explicit TWebColorSwatches(QWidget *Parent = nullptr);
    void SetColors(const WebColors::TColorArray &Colors, int Rows);
    int Rows() const { return FRows; }
    // The swatch at a point of the area, -1 for none (or one below the shown rows).
    int SwatchAt(const QPoint &Pos) const;
    QRect SwatchRect(int Index) const;
    int Hovered() const { return FHovered; }
    int ColorAt(int Index) const { return FColors[size_t(Index)]; }

signals:
    void SwatchHovered(int Index);
    void SwatchClicked(int Index);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void leaveEvent(QEvent *Event) override;

private:
    WebColors::TColorArray FColors{};
    int FRows = 12;
    int FHovered = -1;
};

class TWebColorForm : public QDialog {
    Q_OBJECT
public:
    TWebColorForm(int Left, int Top, int OffsetY, const QString &RegPath, QWidget *Parent = nullptr);
    ~TWebColorForm() override;

    void SetColor(int Color) { FColor = Color; }
    int Color() const { return FColor; }
    // The settings section of the remembered palette.
    QString PaletteSection() const;

    // Parts, top to bottom.
    QLabel *Shape1 = nullptr;     // the preview
    QLineEdit *Edit1 = nullptr;   // the colour text
    TWebColorSwatches *Panel1 = nullptr;
    QLabel *Label1 = nullptr;     // the name under the mouse
    QTabBar *cxTabControl1 = nullptr;

    void SelectPalette(int TabIndex);
    WebColors::TPaletteType PaletteType() const { return FType; }
    // Where the picker goes for the screen rectangle, from the anchor values.
    static QPoint Placement(const QRect &Screen, const QSize &Window, int Left, int Top, int OffsetY);
    // The eyedropper's step: the pixel under a global point outside the picker.
    void PickAt(const QPoint &Global);
    bool EyedropperActive() const;

protected:
    void showEvent(QShowEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void done(int Result) override;

private:
    void ShowColor(int Color);
    void Edit1Change();
    void TimerTick();
    void Release();

    int FColor = 0;
    int FLeft, FTop, FOffsetY;
    QString FRegPath;
    WebColors::TPaletteType FType = WebColors::pSafe;
    QTimer *FTimer = nullptr;
    bool FCaptured = false;
    bool FSettingText = false;
    // Where the mouse was as the picker opened (over the button that opened it): the
    // eyedropper takes no pixel until the mouse has left that point.
    QPoint FMouseAtOpen;
    bool FMouseMoved = false;
};

// The component the main window owns; the colour fields place it and call Execute.
class TWebColordlg : public QObject {
    Q_OBJECT
public:
    explicit TWebColordlg(QObject *Parent = nullptr) : QObject(Parent) {}
    int ScreenLeft = 0;
    int ScreenTop = 0;
    int OffsetY = 0;
    QString RegPath;

    // The chosen colour text ("#rrggbb", or what was typed) on OK; AHTMLColor on
    // Cancel. A starting colour that is not a colour is reported and returned
    // unchanged without opening the picker.
    QString Execute(const QString &AHTMLColor);
    // The same, telling whether the user chose: true and the chosen text in Chosen on
    // OK; false (Chosen untouched) on Cancel or for a starting text that is no colour.
    bool Execute(const QString &AHTMLColor, QString &Chosen);
    // Called with the picker before it runs (tests drive it from here).
    std::function<void(TWebColorForm &)> OnShow;
};

// Opens the web colour picker for the focused row of a property grid, its right edge
// at the grid's right edge and its top at the row (above the row when there is no room
// below). Returns the chosen colour, or an invalid colour when the user cancelled.
// An empty row starts at EmptyStart.
QColor ShowWebColorDlg(TPropertyGrid *Grid, const QColor &Current,
                       const QColor &EmptyStart = QColor(0, 0, 0));
