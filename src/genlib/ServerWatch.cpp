#include "genlib/ServerWatch.h"
#include "genlib/EngineStatement.h"
#include <QSet>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ServerWatch {

using TClock = std::chrono::steady_clock;

namespace {

std::atomic<int> Connect{DefaultConnectSeconds};
std::atomic<qint64> Ceiling{DefaultMemoryCeiling};
thread_local TWatch *Current = nullptr;

// The resident size of the process in bytes; 0 when the system does not tell.
qint64 ResidentBytes()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    unsigned long long size = 0, resident = 0;
    const int n = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    return n == 2 ? qint64(resident) * qint64(sysconf(_SC_PAGESIZE)) : 0;
}

struct TSocket {
    int Fd;
    quint64 Inode;
};

// The process's open sockets: file descriptor and inode.
std::vector<TSocket> OpenSockets()
{
    std::vector<TSocket> out;
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return out;
    const int own = dirfd(dir);
    while (const dirent *e = readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (!end || *end || end == e->d_name || fd == own)
            continue;
        if (const quint64 inode = SocketInode(int(fd)))
            out.push_back({int(fd), inode});
    }
    closedir(dir);
    return out;
}

// The port of the socket's peer; 0 for a socket that is not connected over IP.
int PeerPort(int Fd)
{
    sockaddr_storage a{};
    socklen_t len = sizeof(a);
    if (getpeername(Fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return 0;
    if (a.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(a).sin_port);
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(a).sin6_port);
    return 0;
}

bool IpSocket(int Fd)
{
    sockaddr_storage a{};
    socklen_t len = sizeof(a);
    return getsockname(Fd, reinterpret_cast<sockaddr *>(&a), &len) == 0
        && (a.ss_family == AF_INET || a.ss_family == AF_INET6);
}

} // namespace

struct TWatch::TEntry {
    QString Server;
    int Ms = 0;
    int Port = 0;
    bool Opening = false;
    QSet<quint64> Before;        // opening: the sockets open when the watch began
    QSet<quint64> Sockets;       // the connection's sockets
    // Guarded by the monitor's mutex.
    TClock::time_point Deadline;
    qint64 Baseline = 0;
    // Set by the monitor, read by the caller.
    std::atomic<int> Reason{0};  // 0 none, 1 time, 2 memory
    qint64 CeilingUsed = 0;

    // Whether the socket belongs to the call.
    bool Owns(const TSocket &S) const
    {
        if (Sockets.contains(S.Inode))
            return true;
        if (!Opening || Before.contains(S.Inode))
            return false;
        // To the server's port when one is known; a local socket (a server's own
        // Unix socket) is the library's as well.
        if (Port <= 0)
            return true;
        return !IpSocket(S.Fd) || PeerPort(S.Fd) == Port;
    }
};

namespace {

// The one thread that looks at the armed watches.
class TMonitor {
public:
    static TMonitor &Instance()
    {
        // Never destroyed: the thread may still wait when the process ends.
        static TMonitor *m = new TMonitor;
        return *m;
    }

    void Add(const std::shared_ptr<TWatch::TEntry> &E)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEntries.push_back(E);
        if (!FStarted) {
            FStarted = true;
            std::thread([this] { Loop(); }).detach();
        }
        FWake.notify_all();
    }

    void Remove(const std::shared_ptr<TWatch::TEntry> &E)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEntries.erase(std::remove(FEntries.begin(), FEntries.end(), E), FEntries.end());
    }

    void Restart(TWatch::TEntry &E)
    {
        const qint64 now = ResidentBytes();
        std::lock_guard<std::mutex> lock(FMutex);
        E.Deadline = TClock::now() + std::chrono::milliseconds(E.Ms);
        E.Baseline = now;
    }

    std::mutex &Mutex() { return FMutex; }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        for (;;) {
            if (FEntries.empty()) {
                FWake.wait(lock);
                continue;
            }
            FWake.wait_for(lock, std::chrono::milliseconds(50));
            if (FEntries.empty())
                continue;
            const auto now = TClock::now();
            const qint64 resident = ResidentBytes();
            const qint64 ceiling = MemoryCeiling();
            std::vector<std::shared_ptr<TWatch::TEntry>> cut;
            for (const auto &e : FEntries) {
                if (e->Reason.load() == 0) {
                    if (now >= e->Deadline)
                        e->Reason = 1;
                    else if (resident > 0 && e->Baseline > 0 && resident - e->Baseline > ceiling) {
                        e->CeilingUsed = ceiling;
                        e->Reason = 2;
                    }
                }
                // A library that tries the server's next address after the cut
                // opens a new socket: that is cut as well while the call lasts.
                if (e->Reason.load() != 0)
                    cut.push_back(e);
            }
            if (cut.empty())
                continue;
            const std::vector<TSocket> sockets = OpenSockets();
            for (const auto &e : cut)
                for (const TSocket &s : sockets)
                    // The descriptor is asked again just before: it still holds the
                    // same socket, not one opened since under the same number.
                    if (e->Owns(s) && SocketInode(s.Fd) == s.Inode)
                        shutdown(s.Fd, SHUT_RDWR);
        }
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    std::vector<std::shared_ptr<TWatch::TEntry>> FEntries;
    bool FStarted = false;
};

} // namespace

int ConnectSeconds()
{
    return Connect.load();
}

void SetConnectSeconds(int Seconds)
{
    Connect = Seconds > 0 ? Seconds : DefaultConnectSeconds;
}

qint64 MemoryCeiling()
{
    return Ceiling.load();
}

void SetMemoryCeiling(qint64 Bytes)
{
    Ceiling = Bytes > 0 ? Bytes : DefaultMemoryCeiling;
}

int CallMs(int ConnectSeconds)
{
    return qMax(1, ConnectSeconds) * 1000 + EngineStatement::DeadlineMs();
}

int StatementMs()
{
    const int deadline = EngineStatement::DeadlineMs();
    return deadline + qMin(2000, deadline / 2);
}

QString LateText(const QString &Server, int Milliseconds)
{
    return QStringLiteral("The server %1 did not answer in time (within %2 seconds); the connection was closed.")
        .arg(Server.isEmpty() ? QStringLiteral("of the connection") : QStringLiteral("\"%1\"").arg(Server))
        .arg((Milliseconds + 999) / 1000);
}

QString TooMuchText(const QString &Server, qint64 CeilingBytes)
{
    return QStringLiteral("The server %1 sent more than %2 MB for one catalog read; the connection was closed.")
        .arg(Server.isEmpty() ? QStringLiteral("of the connection") : QStringLiteral("\"%1\"").arg(Server))
        .arg(CeilingBytes / (1024 * 1024));
}

quint64 SocketInode(int Fd)
{
    struct stat st{};
    if (Fd < 0 || fstat(Fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return 0;
    return quint64(st.st_ino);
}

TWatch::TWatch(const QString &Server, int Milliseconds, int Port) : FEntry(std::make_shared<TEntry>())
{
    FEntry->Server = Server;
    FEntry->Ms = qMax(1, Milliseconds);
    FEntry->Port = Port;
    FEntry->Opening = true;
    for (const TSocket &s : OpenSockets())
        FEntry->Before.insert(s.Inode);
    TMonitor::Instance().Restart(*FEntry);
    TMonitor::Instance().Add(FEntry);
}

TWatch::TWatch(const QString &Server, int Milliseconds, const QList<quint64> &Sockets) : FEntry(std::make_shared<TEntry>())
{
    FEntry->Server = Server;
    FEntry->Ms = qMax(1, Milliseconds);
    for (const quint64 s : Sockets)
        FEntry->Sockets.insert(s);
    TMonitor::Instance().Restart(*FEntry);
    TMonitor::Instance().Add(FEntry);
}

TWatch::~TWatch()
{
    TMonitor::Instance().Remove(FEntry);
}

void TWatch::Restart()
{
    TMonitor::Instance().Restart(*FEntry);
}

QList<quint64> TWatch::NewSockets() const
{
    QList<quint64> out;
    for (const TSocket &s : OpenSockets())
        if (FEntry->Owns(s))
            out << s.Inode;
    return out;
}

bool TWatch::Cut() const
{
    return FEntry->Reason.load() != 0;
}

QString TWatch::Text() const
{
    switch (FEntry->Reason.load()) {
    case 1: return LateText(FEntry->Server, FEntry->Ms);
    case 2: return TooMuchText(FEntry->Server, FEntry->CeilingUsed);
    default: return QString();
    }
}

void TWatch::NextCall()
{
    if (Current)
        Current->Restart();
}

TCurrent::TCurrent(TWatch *Watch) : FPrevious(Current)
{
    Current = Watch;
}

TCurrent::~TCurrent()
{
    Current = FPrevious;
}

} // namespace ServerWatch
