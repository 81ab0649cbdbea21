/*
 * Runs the template update as a chain of asynchronous steps: StartCheck marks the controller busy
 * and sends the request, HttpGrabber3DoneStream judges the reply, StartDownload fetches a package
 * into a temporary file, and HttpGrabberDoneFile unpacks it, compares versions and replaces the
 * installed files. FMode decides how results are shown, and FDownloadError carries the
 * controller's own reason for aborting a request, in the check as well as in the download. One
 * timer serves as the deadline of both requests. End closes the chain and frees the controller for
 * the next check. Deleting the template cache is a separate command outside this chain.
 */
#include "generate/TemplateUpdateController.h"
#include "generate/GenerateRules.h"
#include "generate/TemplatePackage.h"
#include "generate/TemplateUpdateHost.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "core/Startup.h"
#include "core/Utils.h"
#include "core/WaitCursor.h"
#include "genlib/KXP.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

using namespace TemplateUpdateTexts;

namespace {
QNetworkRequest MakeRequest(const QUrl &Url, int TimeoutMs)
{
    QNetworkRequest request(Url);
    // Only the configured address: a redirection is a bad reply, not a new address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(TimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Velobrix"));
    return request;
}

// Why a finished reply is no good; empty when it is.
QString ReplyFault(QNetworkReply *Reply, const QString &OwnError, int TimeoutMs)
{
    // Tested first because the controller's own abort() also ends the reply with
    // OperationCanceledError, which the next test would report as a timeout.
    if (!OwnError.isEmpty())
        return OwnError;
    // A transfer timeout cancels the request, so both codes mean silence here. The seconds are
    // rounded up: 30000 ms gives 30, 1500 ms gives 2, and 1 ms gives 1 rather than 0.
    if (Reply->error() == QNetworkReply::OperationCanceledError || Reply->error() == QNetworkReply::TimeoutError)
        return QStringLiteral("no answer within %1 seconds").arg((TimeoutMs + 999) / 1000);
    if (Reply->error() != QNetworkReply::NoError)
        return Reply->errorString();
    const int status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // With redirections left to the caller, a 302 finishes without a network error, so it is this
    // test that turns it into a fault.
    if (status != 200)
        return QStringLiteral("the server answered with HTTP status %1").arg(status);
    return QString();
}

// A name part for temporary files: letters, digits, "-" and "_" of the project's name.
QString SafePrefix(const QString &Name)
{
    // Dropping the other characters keeps path separators out of the temporary file's name: "My
    // Shop: 2/3" becomes "MyShop23". The result may be empty; the random part of the file name
    // still makes it usable.
    QString prefix = Name;
    prefix.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
    return prefix.left(40);
}
} // namespace

// Context and Host are kept as references, so both must outlive the controller. The deadline timer
// is made here because StartDeadline and End use it without a null test.
TTemplateUpdateController::TTemplateUpdateController(TAppContext &Context, TTemplateUpdateHost &Host, QObject *Parent)
    : QObject(Parent), FContext(Context), FHost(Host), FDeadline(new QTimer(this))
{
    FDeadline->setSingleShot(true);
    FHost.ConnectCommand(QStringLiteral("dxBarBtnUpdateTemplate"), [this] { dxBarBtnUpdateTemplateClick(); });
    FHost.ConnectCommand(QStringLiteral("dxBarBtnDeleteTemplateCache"), [this] { dxBarBtnDeleteTemplateCacheClick(); });
}

TTemplateUpdateController::~TTemplateUpdateController()
{
    // Nothing is reported any more: the window may already be gone.
    for (QNetworkReply *reply : {FCheckReply.data(), FDownloadReply.data()})
        if (reply) {
            // Disconnecting has to come before abort(), which emits finished() and would otherwise
            // run CheckReplyFinished or DownloadFinished on a half-destroyed controller.
            reply->disconnect(this);
            reply->abort();
        }
    if (FDownloadFile) {
        // Automatic removal is off for this file, so a download cut short has to be deleted from
        // disk by hand.
        FDownloadFile->remove();
        delete FDownloadFile;
    }
}

bool TTemplateUpdateController::Running() const
{
    return FBusy;
}

void TTemplateUpdateController::SetBusy(bool Busy)
{
    // The host refreshes its commands only on a real change of state.
    if (FBusy == Busy)
        return;
    FBusy = Busy;
    FHost.UpdateCommandStates();
}

void TTemplateUpdateController::StartDeadline(QNetworkReply *Reply, int Milliseconds)
{
    // The timer is shared by the check and the download, so the handler of the previous request is
    // dropped first; otherwise handlers would pile up with each request.
    FDeadline->disconnect(this);
    // The guarded pointer turns null when the reply is deleted, so a late timeout does not touch a
    // dead object.
    QPointer<QNetworkReply> guarded(Reply);
    connect(FDeadline, &QTimer::timeout, this, [this, guarded, Milliseconds] {
        if (!guarded || guarded->isFinished())
            return;
        // The first recorded reason wins, and it must be set before abort(), because the finished
        // handler reads it. For the default download deadline it says 900 seconds: (900000 + 999)
        // / 1000.
        if (FDownloadError.isEmpty())
            FDownloadError = QStringLiteral("the server did not finish within %1 seconds").arg((Milliseconds + 999) / 1000);
        guarded->abort();
    });
    FDeadline->start(Milliseconds);
}

void TTemplateUpdateController::End()
{
    // Busy is cleared before the signal goes out, so a slot connected to Finished can start a new
    // check at once.
    FDeadline->stop();
    SetBusy(false);
    emit Finished();
}

void TTemplateUpdateController::dxBarBtnUpdateTemplateClick()
{
    if (!Running())
        StartCheck(umInteractive);
}

void TTemplateUpdateController::StartupCheck()
{
    if (TGeneralSettings(FContext.Settings()).UpdateTemplateOnStartQuiet())
        StartCheck(umQuiet);
    else
        StartCheck(FMode);
}

bool TTemplateUpdateController::StartCheck(int Mode)
{
    if (Running())
        return false;
    // Set only after the busy test, so a refused call leaves the running check's mode alone, and
    // before the request is built, because both the JSON and the reports read it.
    FMode = Mode;
    SetBusy(true);
    BuildUpdateCheckRequest();
    return true;
}

QString TTemplateUpdateController::CurrentTemplateFile() const
{
    // Each source is trimmed, so a name of blanks counts as missing and falls through to the next.
    // The file's existence is not tested here; callers do that themselves.
    QString file;
    if (KXP *lib = FContext.GeneratorApp.get())
        file = lib->Project()->TemplateFile().trimmed();
    if (file.isEmpty())
        file = FContext.Settings().ReadString(Sections::Project, SettingNames::Template).trimmed();
    if (file.isEmpty())
        file = DefaultTemplateFile(FContext.AppFolder, FContext.TemplateZipName);
    return file;
}

QByteArray TTemplateUpdateController::BuildUpdateCheckRequestJson() const
{
    QString member;
    // In silent mode the template member stays empty and is left out of the request. In the other
    // modes it is sent only for an existing file whose zip comment, the place of its version, is
    // not empty.
    if (FMode != umSilent) {
        const QString file = CurrentTemplateFile();
        if (QFileInfo(file).isFile() && !ReadZipComment(file).isEmpty())
            member = UpdatePackageName(QFileInfo(file).fileName());
    }
    return BuildUpdateRequestJson(FContext.ProgramVersion, member);
}

QNetworkAccessManager *TTemplateUpdateController::Network()
{
    // The manager is a child of the controller and goes away with it.
    if (!FNetwork)
        FNetwork = new QNetworkAccessManager(this);
    return FNetwork;
}

void TTemplateUpdateController::BuildUpdateCheckRequest()
{
    const QString server = TGeneralSettings(FContext.Settings()).TemplateUpdateServer();
    // Stored before the request goes out because StartDownload builds the package address from it
    // once the reply is in.
    FContext.TemplateUpdateBase = TemplateUpdateBaseAddress(server);
    const QString param = UpdateRequestParam(BuildUpdateCheckRequestJson());
    // The parameter is already percent-encoded, so the whole text is parsed as encoded. Strict
    // mode yields an invalid URL for a malformed server setting instead of repairing it.
    const QUrl url = QUrl::fromEncoded((TemplateCheckAddress(server) + QStringLiteral("?q=") + param).toLatin1(), QUrl::StrictMode);
    QString error;
    if (!IsAllowedUpdateAddress(url, &error)) {
        ShowUpdateTemplateStatus(error, int(TMsgDlgType::mtError));
        End();
        return;
    }
    // Both are left over from one request to the next, so they are emptied before the new one
    // starts.
    FCheckBody.clear();
    FDownloadError.clear();
    QNetworkReply *reply = Network()->get(MakeRequest(url, FTimeoutMs));
    FCheckReply = reply;
    StartDeadline(reply, FCheckDeadlineMs);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        FCheckBody += reply->readAll();
        // The limit itself is still accepted: by default 65536 bytes pass and 65537 abort the
        // request. abort() leads to CheckReplyFinished, so nothing after it here uses the reply.
        if (FCheckBody.size() > FCheckReplyLimit && FDownloadError.isEmpty()) {
            FDownloadError = QStringLiteral("the reply is too large");
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &TTemplateUpdateController::CheckReplyFinished);
}

void TTemplateUpdateController::CheckReplyFinished()
{
    QNetworkReply *reply = FCheckReply;
    if (!reply)
        return;
    // Cleared at once, so a repeated call returns at the test above. The reply is released with
    // deleteLater because this slot runs inside one of its own signals.
    FCheckReply = nullptr;
    FDeadline->stop();
    reply->deleteLater();
    // Bytes that arrived with the end of the reply may not have been announced by readyRead, so
    // they are collected here and the limit is tested again.
    if (FDownloadError.isEmpty() && reply->bytesAvailable() > 0)
        FCheckBody += reply->readAll();
    if (FCheckBody.size() > FCheckReplyLimit && FDownloadError.isEmpty())
        FDownloadError = QStringLiteral("the reply is too large");
    const QString fault = ReplyFault(reply, FDownloadError, FTimeoutMs);
    // The body is copied and the shared members are emptied before the reply is handled, since
    // handling it may start the download, which uses FDownloadError for itself.
    const QByteArray body = FCheckBody;
    FCheckBody.clear();
    FDownloadError.clear();
    if (!fault.isEmpty()) {
        // No usable answer: the same report as an answer without a version.
        ShowUpdateTemplateStatus(NoVersion, int(TMsgDlgType::mtError));
        End();
        return;
    }
    HttpGrabber3DoneStream(body);
    // While FDownloadReply is set the run is not over: DownloadFinished takes charge of ending it,
    // and the controller stays busy until then.
    if (!FDownloadReply)
        End();
}

void TTemplateUpdateController::HttpGrabber3DoneStream(const QByteArray &Body)
{
    const TUpdateReply reply = ParseUpdateReply(Body);
    if (!reply.Valid) {
        // A reply that is not Base64 of a JSON object is an error, never a silent success.
        ShowUpdateTemplateStatus(NoVersion, int(TMsgDlgType::mtError));
        return;
    }
    // A valid reply without a template text is no error and ends without a status message.
    if (!reply.HasTemplate)
        return;
    const QString v = reply.Template;
    int offered = 0;
    if (IsTemplateVersion(v) && !ParseVersionInRange(v, offered)) {
        // Packed, it would wrap round and compare as an old version.
        ShowUpdateTemplateStatus(BadVersion + v, int(TMsgDlgType::mtError));
    } else if (IsTemplateVersion(v)) {
        const QString file = CurrentTemplateFile();
        if (QFileInfo(file).isFile()) {
            // An equal version counts as up to date; only a strictly newer offer starts a
            // download.
            if (ParseVersion(ReadZipComment(file)) >= offered)
                ShowUpdateTemplateStatus(UpToDate, int(TMsgDlgType::mtInformation));
            else
                StartDownload();
        } else {
            ShowUpdateTemplateStatus(file + DoesNotExist, int(TMsgDlgType::mtError));
        }
    } else if (!v.isEmpty()) {
        ShowUpdateTemplateStatus(v, int(TMsgDlgType::mtError));
    } else {
        ShowUpdateTemplateStatus(NoVersion, int(TMsgDlgType::mtError));
    }
    // Announced in every mode.
    if (reply.Old && !reply.Version.isEmpty())
        FContext.Dialogs().MessageDlg(ReleasedNotice(reply.Version), TMsgDlgType::mtInformation, mbOK);
}

void TTemplateUpdateController::StartDownload()
{
    // The package is named after the program's own template package, not after the file found by
    // CurrentTemplateFile.
    const QUrl url(FContext.TemplateUpdateBase + UpdatePackageName(FContext.TemplateZipName), QUrl::StrictMode);
    QString error;
    if (!IsAllowedUpdateAddress(url, &error)) {
        HttpGrabberError(error);
        return;
    }
    auto *file = new QTemporaryFile(QDir::tempPath() + QLatin1Char('/') + SafePrefix(FContext.ProjectName) + QStringLiteral("XXXXXX.zip"));
    // The file must outlive this object: DownloadFinished deletes the object and the package is
    // then unpacked by name. Whoever ends the download therefore has to remove the file.
    file->setAutoRemove(false);
    if (!file->open()) {
        const QString why = file->errorString();
        delete file;
        // Only reported here. FDownloadReply is still null, so CheckReplyFinished sees that no
        // download began and ends the run.
        HttpGrabberError(why);
        return;
    }
    FDownloadFile = file;
    FDownloadError.clear();
    FHost.SetStatusText(3, Downloading);
    QNetworkReply *reply = Network()->get(MakeRequest(url, FTimeoutMs));
    FDownloadReply = reply;
    StartDeadline(reply, FDownloadDeadlineMs);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses an oversized package before its data arrives, when the server states a length.
        if (length.isValid() && length.toLongLong() > FPackageLimit && FDownloadError.isEmpty()) {
            FDownloadError = QStringLiteral("the package is larger than %1 bytes").arg(FPackageLimit);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (!FDownloadError.isEmpty() || !FDownloadFile)
            return;
        const QByteArray data = reply->readAll();
        // Counts what really arrives, since the stated length may be absent or wrong. By default
        // exactly 268435456 bytes still pass.
        if (FDownloadFile->size() + data.size() > FPackageLimit) {
            FDownloadError = QStringLiteral("the package is larger than %1 bytes").arg(FPackageLimit);
            reply->abort();
            return;
        }
        // A short write, as on a full disk, would leave a truncated package, so it aborts the
        // download with the file's own error.
        if (FDownloadFile->write(data) != data.size()) {
            FDownloadError = FDownloadFile->errorString();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &TTemplateUpdateController::DownloadFinished);
}

void TTemplateUpdateController::DownloadFinished()
{
    QNetworkReply *reply = FDownloadReply;
    if (!reply || !FDownloadFile)
        return;
    FDownloadReply = nullptr;
    FDeadline->stop();
    reply->deleteLater();
    if (FDownloadError.isEmpty() && reply->bytesAvailable() > 0) {
        const QByteArray data = reply->readAll();
        if (FDownloadFile->size() + data.size() > FPackageLimit)
            FDownloadError = QStringLiteral("the package is larger than %1 bytes").arg(FPackageLimit);
        else if (FDownloadFile->write(data) != data.size())
            FDownloadError = FDownloadFile->errorString();
    }
    QString fault = ReplyFault(reply, FDownloadError, FTimeoutMs);
    // Status 200 with no data passes ReplyFault, so an empty file needs its own test.
    if (fault.isEmpty() && FDownloadFile->size() == 0)
        fault = QStringLiteral("the server sent an empty package");
    // Buffered data may reach the disk only now; a write error has to be noticed before the file
    // is closed and unpacked.
    if (fault.isEmpty() && !FDownloadFile->flush())
        fault = FDownloadFile->errorString();
    // The name is read before the object is deleted, because the rest of the work goes by name.
    const QString fileName = FDownloadFile->fileName();
    FDownloadFile->close();
    delete FDownloadFile;
    FDownloadFile = nullptr;
    FDownloadError.clear();
    if (!fault.isEmpty()) {
        QFile::remove(fileName);
        HttpGrabberError(fault);
        End();
        return;
    }
    FHost.SetStatusText(3, Updating);
    // The status text shows before the unpacking starts.
    QTimer::singleShot(0, this, [this, fileName] {
        HttpGrabberDoneFile(fileName);
        QFile::remove(fileName);
        End();
    });
}

void TTemplateUpdateController::HttpGrabberError(const QString &ErrorMsg)
{
    // Reported before the mode is reset, since ShowUpdateTemplateStatus reads FMode and would drop
    // the message in silent mode. It does not call End; that is left to the caller.
    ShowUpdateTemplateStatus(DownloadFailed + ErrorMsg, int(TMsgDlgType::mtError));
    FMode = umSilent;
}

void TTemplateUpdateController::HttpGrabberDoneFile(const QString &FileName)
{
    TWaitCursor wait;
    const QFileInfo info(FileName);
    // The unpack folder is the package's path without its last extension: "/tmp/ShopAb12Cd.zip"
    // unpacks into "/tmp/ShopAb12Cd". The random part of the name keeps it apart from other
    // folders, as UnpackZipSafely wants a new or empty one.
    const QString x = info.path() + QLatin1Char('/') + info.completeBaseName();
    // 2. Unpack. Every entry is checked first; a refused package writes nothing.
    QString error;
    if (!UnpackZipSafely(FileName, x, FUnpackLimit, &error)) {
        ShowUpdateTemplateStatus(UpdateFailed + error, int(TMsgDlgType::mtError));
        return;
    }
    // Must come after the last report, because it silences the mode. It holds x by reference, so
    // it may only be called within this function. The returns below call it so that the unpacked
    // folder does not stay behind.
    auto finish = [this, &x] {
        FMode = umSilent;
        QDir(x).removeRecursively();
    };
    // 3.-4. The template package.
    const QString newFile = x + QLatin1Char('/') + FContext.TemplateZipName;
    const QString cur = CurrentTemplateFile();
    // If either file is missing, this step is skipped and the work goes on with the generator
    // script.
    if (QFileInfo(newFile).isFile() && QFileInfo(cur).isFile()) {
        // The new package must be a zip whose comment is a version that packs without
        // wrapping round; anything else is a broken update, never "up-to-date".
        QString readError;
        const QString newComment = ReadZipComment(newFile, &readError);
        int nn = 0;
        QString refused;
        if (!readError.isEmpty())
            refused = QStringLiteral("the new template package is not a zip file (%1)").arg(readError);
        else if (newComment.trimmed().isEmpty())
            refused = QStringLiteral("the new template package has no version");
        else if (!IsTemplateVersion(newComment.trimmed()) || !ParseVersionInRange(newComment.trimmed(), nn))
            refused = QStringLiteral("the new template package's version is not valid: ") + newComment.left(80);
        if (!refused.isEmpty()) {
            ShowUpdateTemplateStatus(UpdateFailed + refused, int(TMsgDlgType::mtError));
            finish();
            return;
        }
        // The versions are compared again with the one inside the package, because the check only
        // had the version the server named.
        const int cn = ParseVersion(ReadZipComment(cur));
        if (cn < nn) {
            if (FContext.Dialogs().MessageDlg(ReplaceQuestion.arg(cur), TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk) {
                FHost.SetStatusText(3, QString());
                finish();
                return;
            }
            // The backup comes first, and a failed backup stops the replacement. It carries the
            // old packed version: "aspnet20200.zip" with 7 is kept as "aspnet20200_7.zip".
            if (!ReplaceFileAtomically(cur, TemplateBackupName(cur, cn), &error)
                || !ReplaceFileAtomically(newFile, cur, &error)) {
                ShowUpdateTemplateStatus(UpdateFailed + error, int(TMsgDlgType::mtError));
                finish();
                return;
            }
        } else {
            // When the package is not newer, the generator script that came with it is not
            // installed either.
            ShowUpdateTemplateStatus(UpToDate, int(TMsgDlgType::mtInformation));
            finish();
            return;
        }
    }
    // 5. The generator script, only over an installed one.
    const QString script = x + QStringLiteral("/velobrix.js");
    const QString target = InstalledScriptPath(TGeneralSettings(FContext.Settings()).InstallPath());
    // Both must exist: a package may come without a script, and a missing target means there is no
    // installed generator to update.
    if (QFileInfo(script).isFile() && QFileInfo(target).isFile()) {
        if (!ReplaceFileAtomically(script, target, &error)) {
            ShowUpdateTemplateStatus(UpdateFailed + error, int(TMsgDlgType::mtError));
            finish();
            return;
        }
    }
    ShowUpdateTemplateStatus(Updated, int(TMsgDlgType::mtInformation));
    finish();
}

void TTemplateUpdateController::ShowUpdateTemplateStatus(const QString &Msg, int MsgType)
{
    // MsgType picks the kind of message box in interactive mode only; quiet mode passes just the
    // text, and silent mode drops the result.
    switch (FMode) {
    case umInteractive:
        // Clears a progress text such as "Downloading template..." before the message box opens.
        FHost.SetStatusText(3, QString());
        FContext.Dialogs().MessageDlg(Msg, static_cast<TMsgDlgType>(MsgType), mbOK);
        break;
    case umQuiet:
        // Every result shows, each for the clearing timer's whole time.
        FHost.ShowStatusMessage(Msg);
        break;
    default:
        break;
    }
}

void TTemplateUpdateController::dxBarBtnDeleteTemplateCacheClick()
{
    QString templateFile;
    if (KXP *lib = FContext.GeneratorApp.get())
        templateFile = lib->Project()->TemplateFile();
    // Cleaning drops a trailing slash, without which the name below would come out empty:
    // "/cache/aspnet/" becomes "/cache/aspnet" with the name "aspnet".
    const QString c = QDir::cleanPath(GetTemplateCacheFolder(templateFile));
    const QString name = QFileInfo(c).fileName();
    // Only one template's own folder of the cache, never the cache root or above.
    if (GetTemplateCacheFolder(templateFile).isEmpty() || name.isEmpty() || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return;
    if (FContext.Dialogs().MessageDlg(DeleteCacheQuestion.arg(c), TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk)
        return;
    RemoveFolder(QFileInfo(c).path(), c, TGeneralSettings(FContext.Settings()).MoveToRecycleBin());
    // Success is judged by what is left on disk. The link test is needed because exists() follows
    // links and returns false for one whose target is gone.
    if (QFileInfo::exists(c) || QFileInfo(c).isSymLink())
        FContext.Dialogs().ShowError(DeleteCacheFailed + c);
    else
        FContext.Dialogs().MessageDlg(CacheDeleted, TMsgDlgType::mtInformation, mbOK);
    FHost.UpdateCommandStates();
}
