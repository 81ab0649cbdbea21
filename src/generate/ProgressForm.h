#pragma once
// The console of one generation run: every message of the run as a coloured
// line, a progress bar, whether an error appeared, and Cancel (which becomes
// Close at the end). Three sources write to it: the generation driver, the
// generator library (AddMessage, connected to the library's progress signal)
// and the output lines of the outside programs (SetRunner).
//
// How a text becomes a console line (progress markers, colour codes, the error
// and warning patterns) is decided by the free functions below, apart from the
// window, so it can be tested on its own.
#include <QColor>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTimer>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class TProcessRunner;

enum TFontType { ftError, ftSuccess, ftNormal, ftWarning };

// A progress marker of the generator's output: ESC "[32m" digits "%" ESC "[0m".
struct TProgressMarker {
    bool Found = false;
    int Percent = -1;   // the marker's number (clamped to int), -1 when none or unreadable
    QString Text;       // the text with every copy of the marker removed
};
TProgressMarker ParseProgressMarker(const QString &Text);

// Removes terminal control sequences (colour codes and the other ESC "[" ...
// sequences that tools write to a terminal).
QString StripColorCodes(const QString &Text);

// The patterns of a tool's error line: node.js exceptions and stack-trace
// lines, C# compiler errors and build-engine errors. Letter case counts.
bool IsConsoleErrorLine(const QString &Text);
// "Warning:" and a blank at the start, in any letter case.
bool IsConsoleWarningLine(const QString &Text);

// The font type a text is shown in when it is added as Requested: ftError and
// ftSuccess stay; a warning text becomes ftWarning; a normal text matching an
// error pattern becomes ftError.
TFontType ClassifyConsoleLine(const QString &Text, TFontType Requested);

// One added text, ready for the console.
struct TConsoleLine {
    bool Empty = true;     // nothing to add
    QString Text;          // the line as shown (ftError as requested carries "Error: ")
    TFontType Font = ftNormal;
    bool IsError = false;  // the line counts as an error of the run
    int Progress = -1;     // a progress marker's percentage, -1 when none
};
TConsoleLine PrepareConsoleLine(const QString &AText, TFontType AFontType);

// Red, green, black and olive.
QColor ConsoleColor(TFontType FontType);

class TProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget *Parent = nullptr);
    ~TProgressForm() override;

    QWidget *Panel1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *btnCancel = nullptr;

    QTextCharFormat ErrorFont;
    QTextCharFormat SuccessFont;
    QTextCharFormat NormalFont;
    QTextCharFormat WarningFont;

    QString ConsoleMessage;   // a line waiting for AddMessageToConsole()
    bool HasError = false;    // an error line was shown
    bool Aborted = false;     // the run was cancelled

    // The runner whose lines this console shows and whose child Cancel ends.
    // The console does not own it.
    void SetRunner(TProcessRunner *Runner);
    TProcessRunner *Runner() const { return FRunner; }

    // Hides the window (the only way it closes; the window manager's close and
    // Escape are ignored).
    void CloseForm();

public slots:
    void AddMessageToConsole(const QString &AText, TFontType AFontType);
    // Adds ConsoleMessage as a normal line, when there is one, and clears it.
    void AddMessageToConsole();
    // A progress line of the generator library: a negative Tag marks an error.
    // An empty text is ignored.
    void AddMessage(const QString &Text, int Tag = 0);
    void SetProgress(int APercent);
    // Puts the lines that wait for the next frame into the console now (done by
    // a timer once a frame; call it before reading Memo1).
    void FlushConsole();
    // Cancel during a run, Close afterwards.
    void btnCancelClick();

signals:
    // Cancel was pressed: the generator library's abort flag must be set. The
    // driver connects this directly, so the flag is set before the click returns.
    void AbortRequested();
    // The progress bar moved (a desktop progress indicator may follow it).
    void ProgressChanged(int Percent);

protected:
    void reject() override;
    void closeEvent(QCloseEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;

private:
    void FormCreate();
    void SaveGeometry();
    const QTextCharFormat &FormatOf(TFontType FontType) const;
    struct TPendingLine {
        QString Text;
        TFontType Font;
    };

    QPointer<TProcessRunner> FRunner;
    QMetaObject::Connection FRunnerLines;
    QElapsedTimer FLastPaint;
    QTimer FFlushTimer;
    QList<TPendingLine> FPending;
    bool FClosing = false;
};
