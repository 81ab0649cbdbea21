#include "generate/ProgressForm.h"
#include "core/SettingsStore.h"
#include "generate/ProcessRunner.h"
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <limits>
#include <utility>

namespace {
const QString GeometryKey = QStringLiteral("ProgressForm");
const QString GeometryValue = QStringLiteral("Geometry");
// How often a burst of lines repaints the console while the event loop is busy elsewhere.
constexpr qint64 RepaintIntervalMs = 100;
constexpr int FrameMs = 16;
}

// ---------------------------------------------------------------------------
// Line preparation

TProgressMarker ParseProgressMarker(const QString &Text)
{
    static const QRegularExpression re(QStringLiteral("\\x1b\\[32m(\\d+)%\\x1b\\[0m"),
                                       QRegularExpression::CaseInsensitiveOption);
    TProgressMarker result;
    result.Text = Text;
    const QRegularExpressionMatch m = re.match(Text);
    if (!m.hasMatch())
        return result;
    result.Found = true;
    result.Text.remove(m.captured(0));
    bool ok = false;
    const qlonglong n = m.captured(1).toLongLong(&ok);
    if (ok)
        result.Percent = n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(n);
    return result;
}

QString StripColorCodes(const QString &Text)
{
    // Control sequences: ESC "[", parameter bytes, intermediate bytes, one final byte.
    // The colour codes ESC "[" digits "m" are the common case.
    static const QRegularExpression re(QStringLiteral("\\x1b\\[[0-?]*[ -/]*[@-~]"));
    if (!Text.contains(QChar(0x1b)))
        return Text;
    QString result = Text;
    result.remove(re);
    return result;
}

bool IsConsoleErrorLine(const QString &Text)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("^\\[?(Eval|Internal|Syntax|Range|Reference|Type|URI)Error")),
        QRegularExpression(QStringLiteral("^Error:\\s")),
        QRegularExpression(QStringLiteral("error\\sCS\\d{4}")),
        QRegularExpression(QStringLiteral("^MSBUILD\\s:\\serror")),
        QRegularExpression(QStringLiteral("\\.js:\\d+:\\d+\\)?$")),
        QRegularExpression(QStringLiteral("\\(<anonymous>\\)$")),
    };
    for (const QRegularExpression &re : patterns)
        if (re.match(Text).hasMatch())
            return true;
    return false;
}

bool IsConsoleWarningLine(const QString &Text)
{
    static const QRegularExpression re(QStringLiteral("^Warning:\\s"), QRegularExpression::CaseInsensitiveOption);
    return re.match(Text).hasMatch();
}

TFontType ClassifyConsoleLine(const QString &Text, TFontType Requested)
{
    switch (Requested) {
    case ftError:
    case ftSuccess:
    case ftWarning:
        return Requested;
    case ftNormal:
        break;
    }
    if (IsConsoleWarningLine(Text))
        return ftWarning;
    return IsConsoleErrorLine(Text) ? ftError : ftNormal;
}

TConsoleLine PrepareConsoleLine(const QString &AText, TFontType AFontType)
{
    TConsoleLine line;
    const TProgressMarker marker = ParseProgressMarker(AText);
    if (marker.Found && marker.Percent >= 0)
        line.Progress = marker.Percent;
    QString text = StripColorCodes(marker.Text);
    // Trailing white space goes; leading blanks stay, so indented output keeps its shape.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    if (text.isEmpty())
        return line;
    line.Empty = false;
    line.Font = ClassifyConsoleLine(text, AFontType);
    line.IsError = line.Font == ftError;
    line.Text = AFontType == ftError ? QStringLiteral("Error: ") + text : text;
    return line;
}

QColor ConsoleColor(TFontType FontType)
{
    switch (FontType) {
    case ftError:
        return QColor(0xFF, 0x00, 0x00);
    case ftSuccess:
        return QColor(0x00, 0x80, 0x00);
    case ftWarning:
        return QColor(0x80, 0x80, 0x00);
    case ftNormal:
        break;
    }
    return QColor(0x00, 0x00, 0x00);
}

// ---------------------------------------------------------------------------
// TProgressForm

TProgressForm::TProgressForm(QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    FormCreate();
}

TProgressForm::~TProgressForm()
{
    if (isVisible())
        SaveGeometry();
}

void TProgressForm::FormCreate()
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("Generating Scripts..."));
    setModal(false);
    setMinimumSize(600, 450);
    resize(600, 450);

    auto *layout = new QVBoxLayout(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setUndoRedoEnabled(false);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The line colours are chosen for a light page, whatever the desktop theme.
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(pal);
    panelLayout->addWidget(Memo1);
    layout->addWidget(Panel1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnCancel, &QPushButton::clicked, this, &TProgressForm::btnCancelClick);

    const QFont font = Memo1->font();
    QTextCharFormat *formats[] = {&ErrorFont, &SuccessFont, &NormalFont, &WarningFont};
    const TFontType types[] = {ftError, ftSuccess, ftNormal, ftWarning};
    for (int i = 0; i < 4; ++i) {
        formats[i]->setFont(font);
        formats[i]->setForeground(ConsoleColor(types[i]));
    }

    const QByteArray geometry = TSettingsStore::Instance().ReadValue(GeometryKey, GeometryValue).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    FLastPaint.start();
    FFlushTimer.setSingleShot(true);
    FFlushTimer.setInterval(FrameMs);
    connect(&FFlushTimer, &QTimer::timeout, this, &TProgressForm::FlushConsole);
}

void TProgressForm::SaveGeometry()
{
    TSettingsStore::Instance().WriteValue(GeometryKey, GeometryValue, saveGeometry());
}

void TProgressForm::SetRunner(TProcessRunner *Runner)
{
    if (FRunnerLines)
        disconnect(FRunnerLines);
    FRunner = Runner;
    if (Runner)
        FRunnerLines = connect(Runner, &TProcessRunner::LineReceived, this, [this](const QString &Line) {
            ConsoleMessage = Line;
            AddMessageToConsole();
        });
}

const QTextCharFormat &TProgressForm::FormatOf(TFontType FontType) const
{
    switch (FontType) {
    case ftError:
        return ErrorFont;
    case ftSuccess:
        return SuccessFont;
    case ftWarning:
        return WarningFont;
    case ftNormal:
        break;
    }
    return NormalFont;
}

void TProgressForm::AddMessageToConsole(const QString &AText, TFontType AFontType)
{
    const TConsoleLine line = PrepareConsoleLine(AText, AFontType);
    if (line.Progress >= 0)
        SetProgress(line.Progress);
    if (line.Empty)
        return;
    if (line.IsError)
        HasError = true;
    // Lines wait for the next frame and go into the console together: one edit of
    // the document and one scroll per frame, however many lines arrive.
    FPending.append({line.Text, line.Font});
    if (!FFlushTimer.isActive())
        FFlushTimer.start();
    // While the caller keeps the event loop busy the timer cannot fire: the
    // console then shows its lines and repaints itself now and then, without
    // running the event loop, so nothing can re-enter the caller.
    if (FLastPaint.elapsed() >= RepaintIntervalMs) {
        FlushConsole();
        if (isVisible()) {
            Memo1->viewport()->repaint();
            ProgressBar1->repaint();
        }
        FLastPaint.restart();
    }
}

void TProgressForm::FlushConsole()
{
    FFlushTimer.stop();
    if (FPending.isEmpty())
        return;
    const QList<TPendingLine> lines = std::exchange(FPending, {});
    QTextCursor cursor(Memo1->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (const TPendingLine &line : lines) {
        QString text = line.Text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QTextCharFormat &format = FormatOf(line.Font);
        // Every message is a line (a block) of its own.
        if (!Memo1->document()->isEmpty())
            cursor.insertBlock(QTextBlockFormat(), format);
        const QStringList parts = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                cursor.insertBlock(QTextBlockFormat(), format);
            cursor.insertText(parts.at(i), format);
        }
    }
    cursor.endEditBlock();
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

void TProgressForm::AddMessageToConsole()
{
    if (ConsoleMessage.isEmpty())
        return;
    const QString text = ConsoleMessage;
    ConsoleMessage.clear();
    AddMessageToConsole(text, ftNormal);
}

void TProgressForm::AddMessage(const QString &Text, int Tag)
{
    if (Text.isEmpty())
        return;
    AddMessageToConsole(Text, Tag < 0 ? ftError : ftNormal);
}

void TProgressForm::SetProgress(int APercent)
{
    const int percent = qBound(0, APercent, 100);
    if (ProgressBar1->value() != percent) {
        // The bar takes its value at once but paints it with the next frame (or the
        // console's repaint while the event loop is busy), instead of painting
        // itself at once for every new value as a progress bar does.
        ProgressBar1->setUpdatesEnabled(false);
        ProgressBar1->setValue(percent);
        ProgressBar1->setUpdatesEnabled(true);
    }
    emit ProgressChanged(percent);
}

void TProgressForm::btnCancelClick()
{
    if (Aborted) {
        CloseForm();
        return;
    }
    btnCancel->setEnabled(false);
    emit AbortRequested();
    TProcessRunner *runner = FRunner;
    const bool childRunning = runner && runner->IsRunning() && !runner->LastResult().Cancelled;
    if (childRunning) {
        // The runner hands nothing more over once the kill is under way, so this
        // line is the last one of the child's part.
        if (runner->KillProcess())
            AddMessageToConsole(QStringLiteral("Generation aborted by user."), ftError);
        else
            AddMessageToConsole(QStringLiteral("Failed to abort generation."), ftError);
        btnCancel->setText(QStringLiteral("Close"));
        btnCancel->setEnabled(true);
        Aborted = true;
        return;
    }
    // No child running (between steps, or after the run): the abort flag stops the
    // run at its next test, and the window goes.
    CloseForm();
}

void TProgressForm::CloseForm()
{
    FClosing = true;
    QDialog::done(QDialog::Rejected);
    FClosing = false;
}

void TProgressForm::reject()
{
    // Escape: Cancel/Close is the only way out.
}

void TProgressForm::closeEvent(QCloseEvent *Event)
{
    if (FClosing)
        Event->accept();
    else
        Event->ignore();
}

void TProgressForm::hideEvent(QHideEvent *Event)
{
    FlushConsole();
    SaveGeometry();
    QDialog::hideEvent(Event);
}
