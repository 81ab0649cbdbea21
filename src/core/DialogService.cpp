/*
 * Carries messages, file prompts and desktop opening through one replaceable object. The helpers
 * build a TMessageRequest and hand it to the virtual Message, or go through OpenUrlChecked to
 * OpenUrl, so an implementation has to supply only those primitives and FileDialog. The scripted
 * implementation records a request first and then answers it from a queue or a default.
 */
#include "core/DialogService.h"
#include <QDir>
#include <QFileInfo>

namespace {
// Borrowed, not owned: nothing here deletes it, so an installed service must outlive its use or be
// replaced first.
TDialogService *GService = nullptr;
}

TDialogService &TDialogService::Instance()
{
    if (!GService) {
        // Nothing installed (a tool without a window): every question is cancelled.
        static TScriptedDialogService quiet;
        GService = &quiet;
    }
    return *GService;
}

void TDialogService::Install(TDialogService *Service)
{
    // Null is accepted: the next Instance call then falls back to the quiet service.
    GService = Service;
}

int TDialogService::MessageDlg(const QString &Text, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpContext)
{
    TMessageRequest r;
    r.Text = Text;
    r.Type = Type;
    r.Buttons = Buttons;
    r.HelpContext = HelpContext;
    return Message(r).Result;
}

bool TDialogService::OpenUrlChecked(const QUrl &Url, std::function<void(const QString &)> Failed)
{
    if (OpenUrl(Url))
        return true;
    // Calling an empty std::function would throw. OpenUrl tells only success or failure, so the
    // reason passed on is empty.
    if (Failed)
        Failed(QString());
    return false;
}

QString TDialogService::PageNotOpenedText(const QUrl &Url, const QString &Reason)
{
    QString text = QStringLiteral("The page could not be opened: no web browser or other program to show it was found");
    if (!Reason.isEmpty())
        text += QStringLiteral(" (") + Reason + QLatin1Char(')');
    // toDisplayString leaves out a password contained in the address.
    return text + QStringLiteral(".\n\nOpen this address in a web browser:\n") + Url.toDisplayString();
}

bool TDialogService::OpenPage(const QUrl &Url)
{
    // Url is captured by value because an override may report the failure after this call has
    // returned; the service itself must still exist then.
    return OpenUrlChecked(Url, [this, Url](const QString &Reason) {
        MessageDlg(PageNotOpenedText(Url, Reason), TMsgDlgType::mtError, mbOK);
    });
}

QString TDialogService::FileNotOpenedText(const QString &FileName, const QString &Reason)
{
    QString text = QStringLiteral("The file could not be opened: no program to show it was found");
    if (!Reason.isEmpty())
        text += QStringLiteral(" (") + Reason + QLatin1Char(')');
    return text + QStringLiteral(".\n\nOpen it with a text editor:\n") + QDir::toNativeSeparators(FileName);
}

bool TDialogService::OpenFile(const QString &FileName)
{
    return OpenUrlChecked(QUrl::fromLocalFile(FileName), [this, FileName](const QString &Reason) {
        MessageDlg(FileNotOpenedText(FileName, Reason), TMsgDlgType::mtError, mbOK);
    });
}

int TDialogService::Choice(const QString &Caption, const QString &Text, const QString &Buttons)
{
    TMessageRequest r;
    r.Caption = Caption;
    r.Text = Text;
    r.Type = TMsgDlgType::mtConfirmation;
    const QStringList captions = Buttons.split(QLatin1Char(','));
    // "Save, Discard, Cancel" gives three captions, so mbYesNoCancel with trimmed titles; two give
    // mbYesNo. Any other count asks with mbYesNo and sets no titles.
    r.Buttons = captions.size() == 3 ? mbYesNoCancel : mbYesNo;
    if (captions.size() == 2 || captions.size() == 3)
        for (const QString &c : captions)
            r.ButtonTitles << c.trimmed();
    return Message(r).Result;
}

void TDialogService::ShowMessage(const QString &Text)
{
    MessageDlg(Text, TMsgDlgType::mtCustom, mbOK);
}

void TDialogService::ShowError(const QString &Text)
{
    MessageDlg(Text, TMsgDlgType::mtError, mbOK);
}

bool TDialogService::ConfirmOverwrite(const QString &FileName)
{
    if (!QFileInfo::exists(FileName))
        return true;
    // With an empty script an existing file gets DefaultResult, which is mrCancel unless changed,
    // and so false.
    return MessageDlg(FileName + QStringLiteral(" already exists. Do you want to overwrite it?"), TMsgDlgType::mtWarning, mbOKCancel)
           != mrCancel;
}

TMessageAnswer TScriptedDialogService::Message(const TMessageRequest &Request)
{
    Messages.append(Request);
    if (!MessageAnswers.isEmpty())
        return MessageAnswers.takeFirst();
    // The whole button set is compared, so mbOKCancel takes DefaultResult although it contains
    // mbOK.
    TMessageAnswer a;
    // A box with only OK is answered OK; anything else takes the default result.
    a.Result = (Request.Buttons == mbOK) ? int(mrOk) : DefaultResult;
    return a;
}

QString TScriptedDialogService::FileDialog(const TFileDialogRequest &Request)
{
    FileDialogs.append(Request);
    return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
}

bool TScriptedDialogService::OpenUrl(const QUrl &Url)
{
    OpenedUrls.append(Url);
    // With OpenUrlResult false, OpenPage and OpenFile leave their error text in Messages.
    return OpenUrlResult;
}

TPasswordAnswer TScriptedDialogService::PasswordPrompt(const TPasswordRequest &Request)
{
    PasswordRequests.append(Request);
    return PasswordAnswers.isEmpty() ? TPasswordAnswer() : PasswordAnswers.takeFirst();
}

QStringList TScriptedDialogService::Texts() const
{
    QStringList t;
    for (const auto &m : Messages)
        t << m.Text;
    return t;
}
