/*
 * Limits calls that block inside a database library, by time and by memory growth. A TWatch
 * registers an entry with one background thread, which looks at the entries about every 50 ms and
 * shuts down the sockets of a call that went over, so that the blocked library call returns. While
 * a connection opens, its sockets are those opened since the watch began that lead to a resolved
 * endpoint; NewSockets lists them and Opened fixes the set. Later calls pass those inodes to the
 * second constructor. The monitor's mutex guards what both threads touch, and the atomic Reason
 * tells the caller what happened.
 */
#include "genlib/ServerWatch.h"
#include "genlib/EngineStatement.h"
#include "genlib/OdbcApi.h"
#include <QFile>
#include <QFileInfo>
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
#include <cstddef>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ServerWatch {

using TClock = std::chrono::steady_clock;

namespace {

std::atomic<int> Connect{DefaultConnectSeconds};
// The monitor reads this on each pass, so a new ceiling also applies to watches already running.
std::atomic<qint64> Ceiling{DefaultMemoryCeiling};
// The watch NextCall restarts on this thread. It is not owned: TCurrent sets it and puts the
// previous one back.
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
    // statm counts in pages: 2,560 resident pages of 4,096 bytes give 10,485,760 bytes.
    return n == 2 ? qint64(resident) * qint64(sysconf(_SC_PAGESIZE)) : 0;
}

// The inode tells which socket it is; the descriptor number alone may be given to another socket
// after a close.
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
    // Reading the directory opens a descriptor that is listed in it too, so it is left out.
    const int own = dirfd(dir);
    while (const dirent *e = readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        // Skips "." and "..", which are no numbers.
        if (!end || *end || end == e->d_name || fd == own)
            continue;
        if (const quint64 inode = SocketInode(int(fd)))
            out.push_back({int(fd), inode});
    }
    closedir(dir);
    return out;
}

// An IP address and port, an IPv4 address mapped into IPv6 taken as IPv4.
struct TPeer {
    int Family = 0;
    // Zeroed beyond the 4 bytes of an IPv4 address, so that Matches can compare all 16 bytes for
    // both families.
    unsigned char Address[16] = {};
    int Port = 0;   // 0: any port

    // Not symmetric: port 0 is a wildcard on this side only. An endpoint with port 0 matches a
    // peer on port 5432, but an endpoint with port 5433 does not.
    bool Matches(const TPeer &Other) const
    {
        return Family == Other.Family && std::memcmp(Address, Other.Address, sizeof(Address)) == 0
            && (Port == 0 || Port == Other.Port);
    }
};

bool PeerOf(const sockaddr *A, TPeer &P)
{
    P = TPeer();
    if (A->sa_family == AF_INET) {
        const auto &v4 = *reinterpret_cast<const sockaddr_in *>(A);
        P.Family = AF_INET;
        std::memcpy(P.Address, &v4.sin_addr, 4);
        P.Port = ntohs(v4.sin_port);
        return true;
    }
    if (A->sa_family == AF_INET6) {
        const auto &v6 = *reinterpret_cast<const sockaddr_in6 *>(A);
        P.Port = ntohs(v6.sin6_port);
        // An IPv6 socket connected to an IPv4 server reports its peer as ::ffff:10.0.0.5. The last
        // 4 bytes are kept, so that it equals the resolved 10.0.0.5.
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
            P.Family = AF_INET;
            std::memcpy(P.Address, v6.sin6_addr.s6_addr + 12, 4);
        } else {
            P.Family = AF_INET6;
            std::memcpy(P.Address, v6.sin6_addr.s6_addr, 16);
        }
        return true;
    }
    return false;
}

// The addresses a host name or address stands for, with Port.
std::vector<TPeer> Resolve(const QString &Host, int Port)
{
    std::vector<TPeer> out;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the lookup would list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    // An empty name or a failed lookup gives no peers, and then no network socket is matched
    // through this host.
    if (Host.isEmpty() || getaddrinfo(Host.toUtf8().constData(), nullptr, &hints, &list) != 0)
        return out;
    for (const addrinfo *a = list; a; a = a->ai_next) {
        TPeer p;
        if (!PeerOf(a->ai_addr, p))
            continue;
        p.Port = Port;
        if (std::none_of(out.cbegin(), out.cend(), [&p](const TPeer &Q) { return Q.Matches(p) && Q.Port == p.Port; }))
            out.push_back(p);
    }
    freeaddrinfo(list);
    return out;
}

// A file by its device and inode: a local socket however its path is spelled.
struct TFileId {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const TFileId &Other) const { return Device == Other.Device && Inode == Other.Inode; }
};

bool FileIdOf(const char *Path, TFileId &Id)
{
    struct stat st{};
    // stat follows symbolic links, so two paths to one socket give the same identity. A path that
    // is no socket is refused.
    if (stat(Path, &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    Id = TFileId{st.st_dev, st.st_ino};
    return true;
}

// Where the sockets of a connection being opened go.
struct TEndpoints {
    std::vector<TPeer> Peers;
    std::vector<TFileId> Locals;

    // Whether the socket is connected to one of them.
    bool Reaches(int Fd) const
    {
        sockaddr_storage a{};
        socklen_t len = sizeof(a);
        // A socket without a peer, such as a listening one, fails here and is not the call's.
        if (getpeername(Fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return false;
        if (a.ss_family == AF_UNIX) {
            const auto &u = reinterpret_cast<const sockaddr_un &>(a);
            const size_t size = len > offsetof(sockaddr_un, sun_path) ? len - offsetof(sockaddr_un, sun_path) : 0;
            // A named socket: the path the server bound it to (an abstract one has none).
            if (size == 0 || u.sun_path[0] == '\0' || Locals.empty())
                return false;
            // sun_path need not end in a zero byte, so the length is bounded by what the system
            // returned and by the array.
            const std::string path(u.sun_path, strnlen(u.sun_path, std::min(size, sizeof(u.sun_path))));
            TFileId id;
            return FileIdOf(path.c_str(), id) && std::find(Locals.cbegin(), Locals.cend(), id) != Locals.cend();
        }
        TPeer p;
        if (!PeerOf(reinterpret_cast<const sockaddr *>(&a), p))
            return false;
        return std::any_of(Peers.cbegin(), Peers.cend(), [&p](const TPeer &E) { return E.Matches(p); });
    }
};

} // namespace

// Shared by the caller's TWatch and the monitor's list, both through a shared_ptr.
struct TWatch::TEntry {
    QString Server;
    // Kept so that Restart can grant the full time again and the message can name it.
    int Ms = 0;
    // Written by the caller under the monitor's mutex once the watch is armed.
    bool Opening = false;
    TEndpoints Endpoints;        // opening: where the connection goes
    QSet<quint64> Before;        // opening: the sockets open when the watch began
    QSet<quint64> Sockets;       // the connection's sockets
    // Guarded by the monitor's mutex.
    TClock::time_point Deadline;
    // Resident size of the process when the call began; 0 when it could not be read, which turns
    // the memory check off.
    qint64 Baseline = 0;
    // Set by the monitor, read by the caller.
    std::atomic<int> Reason{0};  // 0 none, 1 time, 2 memory
    qint64 CeilingUsed = 0;

    // Whether the socket belongs to the call.
    bool Owns(const TSocket &S) const
    {
        if (Sockets.contains(S.Inode))
            return true;
        // While the connection opens: a socket opened since, to where it goes.
        return Opening && !Before.contains(S.Inode) && Endpoints.Reaches(S.Fd);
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
        // The thread starts with the first watch and then serves all later ones. Its loop cannot
        // begin before this lock is released.
        if (!FStarted) {
            FStarted = true;
            std::thread([this] { Loop(); }).detach();
        }
        FWake.notify_all();
    }

    void Remove(const std::shared_ptr<TWatch::TEntry> &E)
    {
        // The loop holds the mutex for a whole pass and frees it only while waiting. Once this
        // returns, no socket is shut down on behalf of the entry any more.
        std::lock_guard<std::mutex> lock(FMutex);
        FEntries.erase(std::remove(FEntries.begin(), FEntries.end(), E), FEntries.end());
    }

    void Restart(TWatch::TEntry &E)
    {
        // Read before locking, so that the file access does not hold up the monitor. Reason is not
        // reset below: a watch that was cut stays cut.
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
            // With nothing to watch the thread sleeps without a timeout until Add wakes it; the
            // loop then checks again, as a wait may end without a cause.
            if (FEntries.empty()) {
                FWake.wait(lock);
                continue;
            }
            FWake.wait_for(lock, std::chrono::milliseconds(50));
            // The wait released the mutex, so the last entry may have gone meanwhile.
            if (FEntries.empty())
                continue;
            const auto now = TClock::now();
            const qint64 resident = ResidentBytes();
            const qint64 ceiling = MemoryCeiling();
            std::vector<std::shared_ptr<TWatch::TEntry>> cut;
            for (const auto &e : FEntries) {
                // The first reason found stays. Time is tested before memory. With a baseline of
                // 100 MB and a ceiling of 512 MB, the memory cut comes once the process holds more
                // than 612 MB.
                if (e->Reason.load() == 0) {
                    if (now >= e->Deadline)
                        e->Reason = 1;
                    else if (resident > 0 && e->Baseline > 0 && resident - e->Baseline > ceiling) {
                        // Stored before Reason: a caller that sees reason 2 then also sees the
                        // ceiling that was in force.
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
            // Shut down, not closed: the descriptor still belongs to the library, which closes it
            // itself. Closing it here would free its number for another file while the library
            // still uses it.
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
    // Zero or less restores the default.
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
    // Opening may take the connect time plus one statement deadline: 10 seconds and a deadline of
    // 30,000 ms give 40,000 ms.
    return qMax(1, ConnectSeconds) * 1000 + EngineStatement::DeadlineMs();
}

int StatementMs()
{
    const int deadline = EngineStatement::DeadlineMs();
    // A margin beyond the statement deadline, so that the deadline can end the statement first and
    // keep the connection. 30,000 ms becomes 32,000, and 3,000 becomes 4,500.
    return deadline + qMin(2000, deadline / 2);
}

QString LateText(const QString &Server, int Milliseconds)
{
    // Seconds are rounded up: 1,500 ms reads as 2 seconds, and a short limit never as 0.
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
    // 0 stands for "no socket", which OpenSockets relies on to skip ordinary files and closed
    // descriptors.
    if (Fd < 0 || fstat(Fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return 0;
    return quint64(st.st_ino);
}

QList<TEndpoint> OdbcEndpoints(const QString &ConnectionString)
{
    const TOdbcEndpoint named = OdbcEndpointOf(ConnectionString);
    QList<int> ports;
    for (const QString &p : named.Ports) {
        bool number = false;
        const int port = p.toInt(&number);
        // Text that is no number, ports outside 1 to 65535 and repeats are dropped.
        if (number && port > 0 && port < 65536 && !ports.contains(port))
            ports << port;
    }
    QList<TEndpoint> out;
    for (QString server : named.Servers) {
        // Microsoft's driver takes "host,port"; a named instance "host\instance"
        // is found on its host.
        QList<int> serverPorts = ports;
        // A port written with the server replaces the separate ports: "tcp:db1,1433" becomes host
        // db1 with port 1433 once the prefix below is removed too. An unusable one leaves the
        // separate ports in force.
        if (const qsizetype comma = server.indexOf(QLatin1Char(',')); comma >= 0) {
            bool number = false;
            const int port = server.mid(comma + 1).trimmed().toInt(&number);
            if (number && port > 0 && port < 65536)
                serverPorts = {port};
            server = server.left(comma).trimmed();
        }
        if (const qsizetype slash = server.indexOf(QLatin1Char('\\')); slash > 0)
            server = server.left(slash);
        if (server.startsWith(QLatin1String("tcp:")))
            server = server.mid(4);
        if (server.isEmpty())
            continue;
        if (server.startsWith(QLatin1Char('/'))) {
            // PostgreSQL's driver takes a directory for the server's local socket in it.
            for (const int port : serverPorts.isEmpty() ? QList<int>{5432} : serverPorts)
                out << TEndpoint{QString(), 0,
                                 QFileInfo(server).isDir() ? server + QStringLiteral("/.s.PGSQL.") + QString::number(port) : server};
            continue;
        }
        // Port 0 lets Matches accept any port on the host, as needed for a named instance whose
        // port is not known here.
        if (serverPorts.isEmpty())
            out << TEndpoint{server, 0, QString()};
        for (const int port : serverPorts)
            out << TEndpoint{server, port, QString()};
    }
    return out;
}

// Must be constructed before the library starts to open the connection, as sockets already open at
// this point are never taken for the new one.
TWatch::TWatch(const QString &Server, int Milliseconds, const QList<TEndpoint> &Endpoints) : FEntry(std::make_shared<TEntry>())
{
    FEntry->Server = Server;
    FEntry->Ms = qMax(1, Milliseconds);
    FEntry->Opening = true;
    for (const TEndpoint &e : Endpoints) {
        if (!e.LocalSocket.isEmpty()) {
            TFileId id;
            // A path where no socket exists yet is left out, and then cannot be matched later.
            if (FileIdOf(QFile::encodeName(e.LocalSocket).constData(), id))
                FEntry->Endpoints.Locals.push_back(id);
            continue;
        }
        for (const TPeer &p : Resolve(e.Host.trimmed(), e.Port))
            FEntry->Endpoints.Peers.push_back(p);
    }
    for (const TSocket &s : OpenSockets())
        FEntry->Before.insert(s.Inode);
    // Restart comes before Add: an entry listed with its initial deadline would count as late on
    // the next pass. The time starts here, after the host names were resolved.
    TMonitor::Instance().Restart(*FEntry);
    TMonitor::Instance().Add(FEntry);
}

// For calls on an open connection. Opening stays false, so only the sockets with these inodes are
// shut down; with an empty list the limits are still noted in Reason, but nothing is shut down.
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

// Meant to be called before Opened, while new sockets are still recognised. It reads the entry
// without the lock, so it must not run at the same time as Opened.
QList<quint64> TWatch::NewSockets() const
{
    QList<quint64> out;
    for (const TSocket &s : OpenSockets())
        if (FEntry->Owns(s))
            out << s.Inode;
    return out;
}

void TWatch::Opened(const QList<quint64> &Sockets)
{
    // The monitor reads these fields in Owns, so they change together under its mutex. From here
    // on a newly opened socket no longer counts as the connection's.
    std::lock_guard<std::mutex> lock(TMonitor::Instance().Mutex());
    FEntry->Opening = false;
    FEntry->Sockets.clear();
    for (const quint64 s : Sockets)
        FEntry->Sockets.insert(s);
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
    // Does nothing on a thread without a current watch.
    if (Current)
        Current->Restart();
}

// Scopes nest: each one remembers the watch before it, so they must end in reverse order on the
// thread that began them.
TCurrent::TCurrent(TWatch *Watch) : FPrevious(Current)
{
    Current = Watch;
}

TCurrent::~TCurrent()
{
    Current = FPrevious;
}

} // namespace ServerWatch
