#pragma once
// Every message box, file dialog and "open this with the desktop" request goes
// through one service. The program installs TDesktopDialogService (widgets); tests install
// TScriptedDialogService, which answers from a queue and records what was shown.
#include <QString>
#include <QStringList>
#include <QList>
#include <QUrl>
#include <functional>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons and results keep the classic modal-result numbering.
enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14
};

enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4,
    mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9, mbHelp = 1u << 10, mbClose = 1u << 11
};
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

struct TMessageRequest {
    QString Text;
    QString Caption;
    TMsgDlgType Type = TMsgDlgType::mtInformation;
    TMsgDlgButtons Buttons = mbOK;
    int HelpContext = 0;
    bool ShowAgainBox = false;   // a "Don't show again" check box is offered, unticked
    int DefaultButton = 0;       // position, in the buttons' fixed order, of the focused button
    QStringList ButtonTitles;    // captions instead of the standard ones, by button position
};

struct TMessageAnswer {
    int Result = mrOk;
    bool DontShowAgain = false;  // the state of the show-again check box on close
};

// A small prompt for a password; the input is masked and never echoed.
struct TPasswordRequest {
    QString Caption;
    QString Text;
};

struct TPasswordAnswer {
    bool Ok = false;         // false: cancelled
    QString Password;
};

struct TFileDialogRequest {
    enum Kind { Open, Save, SelectFolder } Mode = Open;
    QString Title;
    QString Folder;
    QString FileName;
    QString Filter;          // "Description (*.a *.b);;..." in Qt form
    QString DefaultSuffix;
    bool ConfirmOverwrite = true;
};

class TDialogService {
public:
    virtual ~TDialogService() = default;
    virtual TMessageAnswer Message(const TMessageRequest &Request) = 0;
    // Empty text: cancelled.
    virtual QString FileDialog(const TFileDialogRequest &Request) = 0;
    // Opens a file or address with the desktop's default program; false when that failed.
    virtual bool OpenUrl(const QUrl &Url) = 0;
    // Opens it as OpenUrl does and calls Failed, with the reason where one is known,
    // when that fails, also when the failure is learnt only later (the desktop's
    // opener started, then found no program). False when it failed at once. This
    // default knows what OpenUrl says.
    virtual bool OpenUrlChecked(const QUrl &Url, std::function<void(const QString &Reason)> Failed);
    // Opens a page (a help page, the home page) and, when no program could show it,
    // says so with the page's address, so that the user can open it by hand. False
    // when it failed at once.
    bool OpenPage(const QUrl &Url);
    static QString PageNotOpenedText(const QUrl &Url, const QString &Reason);
    // Opens a file (a report) with the desktop's program for it and, when no program
    // could show it, says so with the file's path. False when it failed at once.
    bool OpenFile(const QString &FileName);
    static QString FileNotOpenedText(const QString &FileName, const QString &Reason);
    // The caption of a message whose request gives none.
    virtual void SetApplicationTitle(const QString &Title) { Q_UNUSED(Title); }
    // Asks for a password; a service that cannot ask answers cancelled.
    virtual TPasswordAnswer PasswordPrompt(const TPasswordRequest &Request) { Q_UNUSED(Request); return {}; }

    // A question whose buttons the caller names, "Yes,No" (answers mrYes, mrNo) or
    // three captions (mrYes, mrNo, mrCancel). The program asks it in its choice
    // dialog; this default asks it as a message with those button captions.
    virtual int Choice(const QString &Caption, const QString &Text, const QString &Buttons);

    // Conveniences over Message().
    int MessageDlg(const QString &Text, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpContext = 0);
    void ShowMessage(const QString &Text);
    void ShowError(const QString &Text);
    // True when FileName does not exist yet or the user lets it be overwritten.
    bool ConfirmOverwrite(const QString &FileName);

    // The process-wide service; the program and each test install theirs.
    static TDialogService &Instance();
    static void Install(TDialogService *Service);
};

// Answers from a script and records each request, for headless tests.
class TScriptedDialogService : public TDialogService {
public:
    QList<TMessageRequest> Messages;
    QList<TFileDialogRequest> FileDialogs;
    QList<QUrl> OpenedUrls;
    QList<TMessageAnswer> MessageAnswers;   // consumed front first
    QList<TPasswordRequest> PasswordRequests;
    QList<TPasswordAnswer> PasswordAnswers; // consumed front first; an empty queue cancels
    QStringList FileAnswers;                // consumed front first
    int DefaultResult = mrCancel;           // when the queue is empty
    bool OpenUrlResult = true;

    TMessageAnswer Message(const TMessageRequest &Request) override;
    QString FileDialog(const TFileDialogRequest &Request) override;
    bool OpenUrl(const QUrl &Url) override;
    TPasswordAnswer PasswordPrompt(const TPasswordRequest &Request) override;

    QStringList Texts() const;
    void Answer(int Result, bool DontShowAgain = false) { MessageAnswers.append({Result, DontShowAgain}); }
    void AnswerPassword(const QString &Password) { PasswordAnswers.append({true, Password}); }
    void Clear() { Messages.clear(); FileDialogs.clear(); OpenedUrls.clear(); PasswordRequests.clear(); }
};
