#pragma once
#include "core/DialogService.h"
#include <memory>

class TqvMessageBoxDlg;

// The program's own dialogs: the shared message box, the choice dialog, Qt file dialogs, the desktop's URL handler.
class TDesktopDialogService : public TDialogService {
public:
    TDesktopDialogService();
    ~TDesktopDialogService() override;

    TMessageAnswer Message(const TMessageRequest &Request) override;
    // The question in the choice dialog.
    int Choice(const QString &Caption, const QString &Text, const QString &Buttons) override;
    QString FileDialog(const TFileDialogRequest &Request) override;
    bool OpenUrl(const QUrl &Url) override;
    // Runs the desktop's opener (xdg-open) as a process of its own where there is one,
    // so that its failure is learnt: it starts, finds no program, and ends with an
    // error code that QDesktopServices never hears of. Failed runs from the event loop.
    bool OpenUrlChecked(const QUrl &Url, std::function<void(const QString &Reason)> Failed) override;
    // The opener's program; a test names one of its own. Empty: xdg-open on the PATH.
    QString Opener;
    TPasswordAnswer PasswordPrompt(const TPasswordRequest &Request) override;
    void SetApplicationTitle(const QString &Title) override;

    // The program's one message box, made on first use: message spacing 5; the
    // show-again box is offered per request.
    TqvMessageBoxDlg &MessageBoxDlg();

private:
    std::unique_ptr<TqvMessageBoxDlg> FMessageBoxDlg;
    QString FApplicationTitle;
};
