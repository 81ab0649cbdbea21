#pragma once
// The template-update check: asks the template-update service whether a newer
// template package exists for this program version, downloads it, replaces the
// template package after a confirmation (keeping a backup) and installs the
// generator script that comes with it; and the deletion of the template cache.
//
// The service is reached only at the address of the setting "TemplateUpdateServer"
// (https, or http on this computer). Replies are limited in size and time; every
// failure is reported in the check's mode.
#include "generate/TemplateUpdate.h"
#include <QObject>
#include <QPointer>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class TAppContext;
class TTemplateUpdateHost;

class TTemplateUpdateController : public QObject {
    Q_OBJECT
public:
    TTemplateUpdateController(TAppContext &Context, TTemplateUpdateHost &Host, QObject *Parent = nullptr);
    ~TTemplateUpdateController() override;

    // "&Update Template": a check in the interactive mode, unless one is running.
    void dxBarBtnUpdateTemplateClick();
    // The check at start-up: quiet mode when "UpdateTemplateOnStart" reads true, else
    // the mode is left as it is (silent at start). The caller tests that the machine
    // is online.
    void StartupCheck();
    // "&Delete Template Cache".
    void dxBarBtnDeleteTemplateCacheClick();

    // Starts a check in Mode; false (nothing started) while one is running.
    bool StartCheck(int Mode);
    // A check or download is under way (request sent, package being fetched or installed).
    bool Running() const;
    int Mode() const { return FMode; }

    // The template package the check compares with: the project's template file,
    // else the program's "Settings/Project" "Template", else the program's own package.
    QString CurrentTemplateFile() const;
    // The check request's JSON for the current mode and template file.
    QByteArray BuildUpdateCheckRequestJson() const;

    // Limits (tests make them small).
    void SetCheckReplyLimit(qint64 Bytes) { FCheckReplyLimit = Bytes; }
    void SetPackageLimit(qint64 Bytes) { FPackageLimit = Bytes; }
    void SetUnpackLimit(qint64 Bytes) { FUnpackLimit = Bytes; }
    // The longest pause between two pieces of a reply.
    void SetTimeout(int Milliseconds) { FTimeoutMs = Milliseconds; }
    // The longest time a whole request may take, however steadily the server sends.
    void SetCheckDeadline(int Milliseconds) { FCheckDeadlineMs = Milliseconds; }
    void SetDownloadDeadline(int Milliseconds) { FDownloadDeadlineMs = Milliseconds; }

signals:
    // The check, with its download and installation, has ended.
    void Finished();

private:
    // Sends the check request.
    void BuildUpdateCheckRequest();
    // The reply of the check.
    void HttpGrabber3DoneStream(const QByteArray &Body);
    void StartDownload();
    // The downloaded package.
    void HttpGrabberDoneFile(const QString &FileName);
    void HttpGrabberError(const QString &ErrorMsg);
    // Reports a result in the check's mode.
    void ShowUpdateTemplateStatus(const QString &Msg, int MsgType);
    void CheckReplyFinished();
    void DownloadFinished();
    void SetBusy(bool Busy);
    // Aborts Reply once Milliseconds have passed, with a fault naming the deadline.
    void StartDeadline(QNetworkReply *Reply, int Milliseconds);
    void End();

    TAppContext &FContext;
    TTemplateUpdateHost &FHost;
    // Made with the first request: most runs never ask the server.
    QNetworkAccessManager *Network();
    QNetworkAccessManager *FNetwork = nullptr;
    QPointer<QNetworkReply> FCheckReply;
    QPointer<QNetworkReply> FDownloadReply;
    QFile *FDownloadFile = nullptr;
    QByteArray FCheckBody;
    QString FDownloadError;
    bool FBusy = false;
    int FMode = umSilent;
    qint64 FCheckReplyLimit = 64 * 1024;
    qint64 FPackageLimit = qint64(256) * 1024 * 1024;
    qint64 FUnpackLimit = qint64(1024) * 1024 * 1024;
    int FTimeoutMs = 30000;
    int FCheckDeadlineMs = 60000;
    int FDownloadDeadlineMs = 15 * 60000;
    QTimer *FDeadline = nullptr;
};
