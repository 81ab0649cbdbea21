#pragma once
// A small HTTP server of the test's own on loopback that stands in for the
// template-update service: the check address answers with CheckBody, the template
// folder with the packages in Files. Every request's path and the raw value of the
// check's "q" are recorded.
#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

class TUpdateServer : public QObject {
public:
    QByteArray CheckBody;                 // the reply body of "/check2020.php"
    int CheckStatus = 200;
    QMap<QString, QByteArray> Files;      // path -> body, e.g. "/velobrix/template/aspnet20200update.zip"
    QStringList DropPaths;                // paths answered by closing the connection
    QStringList DripPaths;                // paths answered with one byte every DripIntervalMs, never ending
    int DripIntervalMs = 200;
    QStringList Paths;                    // every request's path, in order
    QByteArray LastQ;                     // the raw (still encoded) value of the last check's "q"

    TUpdateServer()
    {
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool Listen() { return FServer.listen(QHostAddress::LocalHost, 0); }
    void Close() { FServer.close(); }
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort()); }
    int CountOf(const QString &Path) const
    {
        int n = 0;
        for (const QString &p : Paths)
            n += p == Path;
        return n;
    }
    // The JSON the check's "q" carries: percent-decoded, line breaks dropped, Base64-decoded.
    QByteArray DecodedRequest() const
    {
        QByteArray text = QByteArray::fromPercentEncoding(LastQ);
        text.replace("\r\n", "");
        return QByteArray::fromBase64(text);
    }
    // The Base64 lines of the last check's "q" after percent-decoding.
    QList<QByteArray> RequestLines() const { return QByteArray::fromPercentEncoding(LastQ).split('\n'); }

private:
    void Serve(QTcpSocket *Socket)
    {
        QByteArray &buffer = FBuffers[Socket];
        buffer += Socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray line = buffer.left(buffer.indexOf("\r\n"));
        const QList<QByteArray> parts = line.split(' ');
        const QByteArray target = parts.size() > 1 ? parts.at(1) : QByteArray();
        const int question = target.indexOf('?');
        const QString path = QString::fromLatin1(question < 0 ? target : target.left(question));
        Paths << path;
        FBuffers.remove(Socket);
        if (DropPaths.contains(path)) {
            Socket->abort();
            return;
        }
        if (DripPaths.contains(path)) {
            // Headers that promise a large body, then a byte at a time: each byte keeps
            // a per-transfer timeout from firing.
            Socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 100000000\r\n\r\n");
            auto *timer = new QTimer(Socket);
            connect(timer, &QTimer::timeout, Socket, [Socket] { Socket->write("A"); });
            timer->start(DripIntervalMs);
            return;
        }
        int status = 404;
        QByteArray body = "not found";
        if (path == QLatin1String("/check2020.php")) {
            const QByteArray query = question < 0 ? QByteArray() : target.mid(question + 1);
            LastQ = query.startsWith("q=") ? query.mid(2) : QByteArray();
            status = CheckStatus;
            body = CheckBody;
        } else if (Files.contains(path)) {
            status = 200;
            body = Files.value(path);
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error")
            + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n" + body;
        Socket->write(reply);
        Socket->disconnectFromHost();
    }

    QTcpServer FServer;
    QMap<QTcpSocket *, QByteArray> FBuffers;
};

// The service's reply: Base64 of the JSON text.
inline QByteArray UpdateReplyBody(const QByteArray &Json)
{
    return Json.toBase64();
}
