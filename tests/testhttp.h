#pragma once
// A small HTTP server on loopback for tests of remote services: it answers every GET
// with the body the test gives for the path and records each request's target.
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>

class TTestHttpServer : public QObject {
public:
    // The answer to a request target ("/query?..."); the default is "{}".
    std::function<QByteArray(const QString &Target)> Answer = [](const QString &) { return QByteArray("{}"); };
    QStringList Targets;    // every request target, in arrival order
    QStringList UserAgents;
    // Requests are recorded but never answered.
    bool NeverAnswer = false;
    // Above 0: every request is answered with a body of this many bytes, sent as the
    // client takes it (with or without a Content-Length header).
    qint64 HugeBody = 0;
    bool DeclareLength = true;
    qint64 BytesSent = 0;   // body bytes of HugeBody answers handed to the connection

    TTestHttpServer()
    {
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = FServer.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { Read(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        FServer.listen(QHostAddress::LocalHost, 0);
    }
    QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort()); }

private:
    void Read(QTcpSocket *S)
    {
        QByteArray &buf = FBuffers[S];
        buf += S->readAll();
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        buf.clear();
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        const QString target = QString::fromLatin1(first.value(1));
        for (const QByteArray &l : lines)
            if (l.toLower().startsWith("user-agent:"))
                UserAgents << QString::fromUtf8(l.mid(11).trimmed());
        Targets << target;
        if (NeverAnswer)
            return;
        if (HugeBody > 0) {
            S->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nConnection: close\r\n");
            if (DeclareLength)
                S->write("Content-Length: " + QByteArray::number(HugeBody) + "\r\n");
            S->write("\r\n[");
            // The next piece only once the last has left: the server never holds it all.
            auto sent = std::make_shared<qint64>(1);
            auto more = [this, S, sent] {
                if (S->bytesToWrite() > 0 || *sent >= HugeBody || S->state() != QAbstractSocket::ConnectedState)
                    return;
                const qint64 n = std::min<qint64>(64 * 1024, HugeBody - *sent);
                S->write(QByteArray(n, ' '));
                *sent += n;
                BytesSent = *sent;
                if (*sent >= HugeBody)
                    S->disconnectFromHost();
            };
            connect(S, &QTcpSocket::bytesWritten, S, more);
            more();
            return;
        }
        const QByteArray body = Answer(target);
        S->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        S->flush();
        S->disconnectFromHost();
    }
    QTcpServer FServer;
    QHash<QTcpSocket *, QByteArray> FBuffers;
};
