#include "widgets/DesktopDialogService.h"
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

TMessageAnswer TDesktopDialogService::Message(const TMessageRequest &Request)
{
    // A plain message box until the shared message-box dialog takes over.
    QMessageBox box(QApplication::activeWindow());
    box.setText(Request.Text);
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(Request.Caption.isEmpty() ? QApplication::applicationDisplayName() : Request.Caption);
    switch (Request.Type) {
    case TMsgDlgType::mtWarning: box.setIcon(QMessageBox::Warning); break;
    case TMsgDlgType::mtError: box.setIcon(QMessageBox::Critical); break;
    case TMsgDlgType::mtInformation: box.setIcon(QMessageBox::Information); break;
    case TMsgDlgType::mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case TMsgDlgType::mtCustom: break;
    }
    struct Map { unsigned Btn; QMessageBox::StandardButton Std; int Result; };
    static const Map map[] = {
        {mbYes, QMessageBox::Yes, mrYes}, {mbNo, QMessageBox::No, mrNo}, {mbOK, QMessageBox::Ok, mrOk},
        {mbCancel, QMessageBox::Cancel, mrCancel}, {mbAbort, QMessageBox::Abort, mrAbort},
        {mbRetry, QMessageBox::Retry, mrRetry}, {mbIgnore, QMessageBox::Ignore, mrIgnore},
        {mbAll, QMessageBox::YesToAll, mrAll}, {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
        {mbYesToAll, QMessageBox::YesToAll, mrYesToAll}, {mbClose, QMessageBox::Close, mrClose},
    };
    QMessageBox::StandardButtons std;
    for (const auto &m : map)
        if (Request.Buttons & m.Btn)
            std |= m.Std;
    box.setStandardButtons(std ? std : QMessageBox::Ok);
    const int pressed = box.exec();
    TMessageAnswer a;
    a.Result = mrCancel;
    for (const auto &m : map)
        if (pressed == m.Std)
            a.Result = m.Result;
    return a;
}

QString TDesktopDialogService::FileDialog(const TFileDialogRequest &Request)
{
    QWidget *parent = QApplication::activeWindow();
    const QString start = Request.FileName.isEmpty() ? Request.Folder
                                                     : (Request.Folder.isEmpty() ? Request.FileName : Request.Folder + QLatin1Char('/') + Request.FileName);
    switch (Request.Mode) {
    case TFileDialogRequest::Open:
        return QFileDialog::getOpenFileName(parent, Request.Title, start, Request.Filter);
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
