#pragma once
#include "widgets/DialogService.h"

// The program's own dialogs: the shared message box, Qt file dialogs, the desktop's URL handler.
class TDesktopDialogService : public TDialogService {
public:
    TMessageAnswer Message(const TMessageRequest &Request) override;
    QString FileDialog(const TFileDialogRequest &Request) override;
    bool OpenUrl(const QUrl &Url) override;
};
