#pragma once
// The hourglass while a scope runs; nothing without a GUI application or off the
// user-interface thread.
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

class TWaitCursor {
public:
    TWaitCursor()
    {
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        FActive = app && QThread::currentThread() == app->thread();
        if (FActive)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TWaitCursor()
    {
        if (FActive)
            QGuiApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;

private:
    bool FActive = false;
};
