/*
 * Publishes a percentage as a D-Bus signal for the desktop's launcher icon. SetProgress, called
 * directly or through the signal connected by Follow, filters repeats and hands the end of a run
 * to SetNoProgress; both record the new state before Send emits it.
 */
#include "generate/LauncherProgress.h"
#include "generate/ProcessRunner.h"
#include "generate/ProgressForm.h"
#include <QDBusMessage>
#include <QVariantMap>

TLauncherProgress::TLauncherProgress(QObject *Parent) : TLauncherProgress(QDBusConnection::sessionBus(), Parent) {}

TLauncherProgress::TLauncherProgress(const QDBusConnection &Bus, QObject *Parent) : QObject(Parent), FBus(Bus) {}

void TLauncherProgress::SetProgress(int Percent)
{
    const int percent = qBound(0, Percent, 100);
    if (percent >= 100) {
        SetNoProgress();
        return;
    }
    // Repeated values send nothing, which keeps bus traffic down. After a clear FShown is false,
    // so even 0 is sent again.
    if (FShown && percent == FPercent)
        return;
    FShown = true;
    FPercent = percent;
    Send(percent / 100.0, true);
}

void TLauncherProgress::SetNoProgress()
{
    if (!FShown)
        return;
    FShown = false;
    FPercent = -1;
    Send(0.0, false);
}

void TLauncherProgress::Follow(TProgressForm *Console)
{
    if (Console)
        connect(Console, &TProgressForm::ProgressChanged, this, &TLauncherProgress::SetProgress);
}

void TLauncherProgress::Send(double Progress, bool Visible)
{
    // Shown and Percent have already changed by now, so they stay right without a bus.
    if (!FBus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(ObjectPath), QString::fromLatin1(Interface), QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), Progress);
    properties.insert(QStringLiteral("progress-visible"), Visible);
    signal << QString::fromLatin1(AppUri) << properties;
    FBus.send(signal);
}
