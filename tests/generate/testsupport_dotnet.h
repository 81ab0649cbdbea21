#pragma once
// A stand-in for the .NET command-line tools: a shell script named "dotnet" in a
// folder of its own, put first on PATH of the processes a test starts.
//
// It records the arguments of every call in a log (NUL-separated, so any
// argument, also one with line breaks, comes back exactly), echoes them one a
// line, answers "--info" with a text carrying a chosen "Version:" line, and can
// fail one chosen command the way the compiler does.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TFakeDotnet {
public:
    explicit TFakeDotnet(const QString &Version = QStringLiteral("8.0.100"))
        : InfoVersion(Version)
    {
        Write();
    }

    // The "Version:" of "dotnet --info" (e.g. "2.1.0", "3.1.100"); empty: the
    // output has no version line at all.
    QString InfoVersion;
    // A first argument ("build", "publish", "dev-certs" ...) whose call prints a
    // compiler error line and exits with FailExitCode; empty: every call succeeds.
    QString FailCommand;
    int FailExitCode = 1;

    bool IsValid() const { return FDir.isValid() && QFile::exists(Program()); }
    QString BinFolder() const { return FDir.path(); }
    QString Program() const { return FDir.filePath(QStringLiteral("dotnet")); }
    QString LogFile() const { return FDir.filePath(QStringLiteral("calls.log")); }

    // (Re)writes the script after a change of the settings above.
    bool Write()
    {
        QString info = QStringLiteral(".NET SDK:\n");
        if (!InfoVersion.isEmpty())
            info += QStringLiteral(" Version:           %1\n").arg(InfoVersion);
        info += QStringLiteral(" Commit:            0000000000\n\nRuntime Environment:\n OS Name:     debian\n");

        QStringList script{
            QStringLiteral("#!/bin/sh"),
            QStringLiteral("log=") + Quote(LogFile()),
            // A call starts with the record separator; each argument ends with NUL.
            QStringLiteral("printf '\\036\\000' >> \"$log\""),
            QStringLiteral("for a in \"$@\"; do printf '%s\\000' \"$a\" >> \"$log\"; done"),
            QStringLiteral("if [ \"$1\" = '--info' ]; then printf '%s' ") + Quote(info) + QStringLiteral("; exit 0; fi"),
            QStringLiteral("for a in \"$@\"; do printf 'arg: %s\\n' \"$a\"; done"),
        };
        if (!FailCommand.isEmpty()) {
            script << QStringLiteral("if [ \"$1\" = %1 ]; then echo 'Program.cs(3,1): error CS1002: ; expected'; exit %2; fi")
                          .arg(Quote(FailCommand))
                          .arg(FailExitCode);
        }
        script << QStringLiteral("exit 0");

        QFile file(Program());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(script.join(QLatin1Char('\n')).toUtf8() + '\n');
        file.close();
        return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                   | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    }

    // Base with the stand-in's folder first on PATH.
    QProcessEnvironment Environment(QProcessEnvironment Base = QProcessEnvironment::systemEnvironment()) const
    {
        const QString path = Base.value(QStringLiteral("PATH"));
        Base.insert(QStringLiteral("PATH"), path.isEmpty() ? BinFolder() : BinFolder() + QLatin1Char(':') + path);
        return Base;
    }

    // The arguments of every call so far, in order.
    QList<QStringList> Calls() const
    {
        QFile file(LogFile());
        QList<QStringList> calls;
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        // Every item ends with NUL, so the last part of the split is the empty rest.
        const QList<QByteArray> items = file.readAll().split('\0');
        for (qsizetype i = 0; i + 1 < items.size(); ++i) {
            if (items.at(i) == "\036")
                calls.append(QStringList());
            else if (!calls.isEmpty())
                calls.last().append(QString::fromUtf8(items.at(i)));
        }
        return calls;
    }

    void ClearCalls() { QFile::remove(LogFile()); }

private:
    static QString Quote(const QString &Text)
    {
        QString text = Text;
        text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }

    QTemporaryDir FDir;
};
