/*
 * Answers the program's dialog requests with real windows and hands back plain results. Messages
 * share one box that keeps its fields between calls, so Message sets what it needs and puts back
 * what it borrowed. The application title may be set before or after that box exists. File, choice
 * and password dialogs take the active window as parent. URLs go to Qt, or to an opener process
 * that outlives the call and reports failure later through a callback.
 */
#include "widgets/DesktopDialogService.h"
#include "widgets/ChoiceDialog.h"
#include "widgets/MessageBoxDlg.h"
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

TDesktopDialogService::TDesktopDialogService() = default;
TDesktopDialogService::~TDesktopDialogService() = default;

TqvMessageBoxDlg &TDesktopDialogService::MessageBoxDlg()
{
    // A title set before the first message is picked up here; later ones reach the box through
    // SetApplicationTitle.
    if (!FMessageBoxDlg) {
        FMessageBoxDlg = std::make_unique<TqvMessageBoxDlg>();
        FMessageBoxDlg->MessageSpacing = 5;
        FMessageBoxDlg->ShowAgainBox = true;
        FMessageBoxDlg->CaptionTitle = FApplicationTitle;
    }
    return *FMessageBoxDlg;
}

void TDesktopDialogService::SetApplicationTitle(const QString &Title)
{
    FApplicationTitle = Title;
    if (FMessageBoxDlg)
        FMessageBoxDlg->CaptionTitle = Title;
}

TMessageAnswer TDesktopDialogService::Message(const TMessageRequest &Request)
{
    TqvMessageBoxDlg &box = MessageBoxDlg();
    // The shared box carries the "Don't show again" check box on every message; it opens
    // unticked, and only the messages that can be silenced keep the choice.
    box.ShowAgainBox = true;
    box.ShowAgain = true;
    // The titles belong to the shared box: a request's own ones hold for this call alone, and an
    // empty list leaves the box's in use.
    const QStringList titles = box.ButtonTitles;
    if (!Request.ButtonTitles.isEmpty())
        box.ButtonTitles = Request.ButtonTitles;
    TMessageAnswer a;
    a.Result = box.Execute(Request.Caption, Request.Text, Request.Buttons, int(Request.Type), Request.HelpContext, -1, -1,
                           Request.DefaultButton);
    box.ButtonTitles = titles;
    // ShowAgain is true while the check box is unticked, hence the negation.
    a.DontShowAgain = !box.ShowAgain;
    box.ShowAgain = true;
    return a;
}

int TDesktopDialogService::Choice(const QString &Caption, const QString &Text, const QString &Buttons)
{
    return ShowChoiceDialog(Caption, Text, Buttons, QApplication::activeWindow());
}

QString TDesktopDialogService::FileDialog(const TFileDialogRequest &Request)
{
    QWidget *parent = QApplication::activeWindow();
    // Folder "/a" with file "b.txt" starts at "/a/b.txt"; when either is empty the other stands
    // alone, without a stray slash.
    const QString start = Request.FileName.isEmpty() ? Request.Folder
                                                     : (Request.Folder.isEmpty() ? Request.FileName : Request.Folder + QLatin1Char('/') + Request.FileName);
    switch (Request.Mode) {
    case TFileDialogRequest::Open:
        return QFileDialog::getOpenFileName(parent, Request.Title, start, Request.Filter);
    // Built as an object because the suffix and the overwrite question are set on it before it
    // runs; cancelling gives an empty string.
    case TFileDialogRequest::Save: {
        QFileDialog dlg(parent, Request.Title, start, Request.Filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(Request.DefaultSuffix);
        if (!Request.ConfirmOverwrite)
            dlg.setOption(QFileDialog::DontConfirmOverwrite);
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
    }
    case TFileDialogRequest::SelectFolder:
        return QFileDialog::getExistingDirectory(parent, Request.Title, start);
    }
    return QString();
}

bool TDesktopDialogService::OpenUrl(const QUrl &Url)
{
    return QDesktopServices::openUrl(Url);
}

bool TDesktopDialogService::OpenUrlChecked(const QUrl &Url, std::function<void(const QString &)> Failed)
{
    const QString opener = !Opener.isEmpty() ? Opener : QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Reported from the event loop, never from inside the process's own signal.
    const auto fail = [Failed](const QString &Reason) {
        if (Failed)
            QMetaObject::invokeMethod(qApp, [Failed, Reason] { Failed(Reason); }, Qt::QueuedConnection);
    };
    // With no opener found Qt is asked directly, and its refusal shows both in the result and as a
    // call of Failed with an empty reason.
    if (opener.isEmpty()) {
        if (QDesktopServices::openUrl(Url))
            return true;
        fail(QString());
        return false;
    }
    // Owned by the application so that it survives this call; the handlers below release it with
    // deleteLater, as it is still emitting when they run.
    auto *process = new QProcess(qApp);
    process->setProgram(opener);
    process->setArguments({Url.isLocalFile() && !Url.hasFragment() ? Url.toLocalFile() : Url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Only a failed start is handled here, because Qt then emits no finished signal. A crash emits
    // both and is left to the handler below, so one failure is reported once.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError Error) {
        if (Error != QProcess::FailedToStart)
            return;
        fail(QStringLiteral("%1 could not be started").arg(QFileInfo(process->program()).fileName()));
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, fail](int Code, QProcess::ExitStatus Status) {
        if (Status != QProcess::NormalExit || Code != 0)
            fail(QStringLiteral("%1 ended with code %2").arg(QFileInfo(process->program()).fileName()).arg(Code));
        process->deleteLater();
    });
    process->start();
    // True says only that a start was attempted; the outcome arrives through the signals.
    return true;
}

TPasswordAnswer TDesktopDialogService::PasswordPrompt(const TPasswordRequest &Request)
{
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(Request.Caption.isEmpty() ? FApplicationTitle : Request.Caption);
    dlg.setLabelText(Request.Text);
    // Names from a project file are shown as text, never read as markup.
    for (QLabel *label : dlg.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    dlg.setTextEchoMode(QLineEdit::Password);
    dlg.setInputMode(QInputDialog::TextInput);
    TPasswordAnswer a;
    a.Ok = dlg.exec() == QDialog::Accepted;
    if (a.Ok)
        a.Password = dlg.textValue();
    return a;
}
