#pragma once
// Shared set-up of the test suites: an isolated settings file and the scripted
// dialog service, so no test touches the user's settings or shows a window.
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>
#include "core/SettingsStore.h"
#include "core/DialogService.h"

struct TTestEnvironment {
    QTemporaryDir Dir;
    TScriptedDialogService Dialogs;
    TTestEnvironment()
    {
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
        // No test reaches the user's own desktop keyring: only the suites run by
        // tests/with_keyring.sh have a (private) session bus.
        if (qEnvironmentVariableIsEmpty("VBX_PRIVATE_KEYRING")) {
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
            qunsetenv("XDG_RUNTIME_DIR");
        }
        TSettingsStore::Instance().Open(Dir.filePath(QStringLiteral("settings.ini")));
        TDialogService::Install(&Dialogs);
    }
    ~TTestEnvironment() { TDialogService::Install(nullptr); }
    // A fresh settings file (first run).
    void ResetSettings(const QString &Name = QStringLiteral("settings.ini"))
    {
        QFile::remove(Dir.filePath(Name));
        TSettingsStore::Instance().Open(Dir.filePath(Name));
    }
};

// The application folder the build lays out beside the executable.
inline QString TestAppFolder()
{
    const QByteArray env = qgetenv("VBX_APP_FOLDER");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/") : QString::fromLocal8Bit(env) + QLatin1Char('/');
}

// A file's bytes; none when it cannot be read.
inline QByteArray ReadFileBytes(const QString &FileName)
{
    QFile F(FileName);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Data written over FileName; a file that cannot be opened fails the test.
inline void WriteFileBytes(const QString &FileName, const QByteArray &Data)
{
    QFile F(FileName);
    QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Data);
}

#define VBX_TEST_MAIN(TestClass)                                   \
    int main(int argc, char **argv)                                \
    {                                                              \
        if (qgetenv("QT_QPA_PLATFORM").isEmpty())                  \
            qputenv("QT_QPA_PLATFORM", "offscreen");               \
        QApplication app(argc, argv);                              \
        QApplication::setOrganizationName("Velobrix");             \
        QApplication::setApplicationName("17.0-test");             \
        TestClass tc;                                              \
        return QTest::qExec(&tc, argc, argv);                      \
    }
