/*
 * The constructor listens on a port of the system's choice and starts the thread, so Port() is
 * settled before a client can be pointed at it. Run takes one client at a time and hands it to
 * Serve, which reads through ReadAll. What the thread learns reaches the test through atomics and
 * a password kept under a mutex.
 */
#pragma once
// A stand-in PostgreSQL server on loopback, on a thread of its own (the program
// connects on the test's thread): it speaks just enough of the protocol to ask
// every client for a cleartext password (AuthenticationCleartextPassword) and
// records whether a password message arrives, then hangs up.
#include <QByteArray>
#include <QMutex>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class TPgCleartextStandIn {
public:
    TPgCleartextStandIn()
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        // On failure no thread starts and Port() stays 0.
        if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(FListen, 8) != 0)
            return;
        socklen_t len = sizeof a;
        ::getsockname(FListen, reinterpret_cast<sockaddr *>(&a), &len);
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] { Run(); });
    }
    ~TPgCleartextStandIn()
    {
        // Set before the join, or the thread would never end; the listening socket is closed only
        // once nothing polls it.
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        if (FListen >= 0)
            ::close(FListen);
    }
    TPgCleartextStandIn(const TPgCleartextStandIn &) = delete;
    TPgCleartextStandIn &operator=(const TPgCleartextStandIn &) = delete;

    int Port() const { return FPort; }
    int Connections() const { return FConnections; }
    bool PasswordReceived() const { return FPasswords > 0; }
    QByteArray LastPassword() const
    {
        QMutexLocker lock(&FMutex);
        return FLastPassword;
    }

private:
    // Reads exactly Size bytes within a few seconds; false when the client went away.
    bool ReadAll(int Fd, char *Data, size_t Size)
    {
        size_t got = 0;
        // Only empty polls count towards the limit: 50 of them at 100 ms give up, while arriving
        // data costs nothing.
        for (int waited = 0; got < Size && waited < 5000 && !FStop;) {
            pollfd p {Fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                waited += 100;
                continue;
            }
            const ssize_t n = ::recv(Fd, Data + got, Size - got, 0);
            if (n <= 0)
                return false;
            got += size_t(n);
        }
        return got == Size;
    }
    static quint32 Int32(const char *P)
    {
        // Going through quint8 keeps a byte of 0x80 or more from being sign-extended into the
        // higher bits.
        return (quint32(quint8(P[0])) << 24) | (quint32(quint8(P[1])) << 16) | (quint32(quint8(P[2])) << 8) | quint8(P[3]);
    }
    void Serve(int Fd)
    {
        for (;;) {
            char head[8];
            if (!ReadAll(Fd, head, 8))
                return;
            const quint32 length = Int32(head), code = Int32(head + 4);
            if (code == 80877103u || code == 80877104u) {   // TLS or GSS encryption asked: neither spoken
                ::send(Fd, "N", 1, MSG_NOSIGNAL);
                // After the refusal the client may go on in plain text on this same connection, so
                // the next header is read.
                continue;
            }
            if (length < 8 || length > 10000)
                return;
            // The length counts the 8 bytes already read: a message of 20 leaves 12.
            QByteArray rest(int(length - 8), '\0');
            if (!ReadAll(Fd, rest.data(), size_t(rest.size())))
                return;
            break;   // the startup message
        }
        // The length 8 covers itself and the code 3, but not the type byte, so 9 bytes go out.
        const char ask[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
        ::send(Fd, ask, sizeof ask, MSG_NOSIGNAL);
        char head[5];
        if (!ReadAll(Fd, head, 5) || head[0] != 'p')
            return;
        const quint32 length = Int32(head + 1);
        // The client's terminating zero is kept: "abc" comes with length 8 and is stored as 4
        // bytes.
        QByteArray password(int(length >= 4 && length < 10000 ? length - 4 : 0), '\0');
        ReadAll(Fd, password.data(), size_t(password.size()));
        {
            QMutexLocker lock(&FMutex);
            FLastPassword = password;
        }
        // Raised after the password is stored, so a test that sees PasswordReceived() can read it
        // at once.
        ++FPasswords;
    }
    void Run()
    {
        while (!FStop) {
            pollfd p {FListen, POLLIN, 0};
            // The timeout lets the loop notice FStop when no client comes.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int fd = ::accept(FListen, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++FConnections;
            Serve(fd);
            ::close(fd);
        }
    }

    int FListen = -1;
    int FPort = 0;
    std::thread FThread;
    std::atomic<bool> FStop {false};
    std::atomic<int> FConnections {0};
    std::atomic<int> FPasswords {0};
    mutable QMutex FMutex;
    QByteArray FLastPassword;
};
