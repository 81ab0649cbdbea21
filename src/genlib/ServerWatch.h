#pragma once
// A client-side deadline for calls that wait on a database server: opening a
// connection and each catalog or version query. A server that accepts and says
// nothing, answers slowly or streams rows without end would otherwise hold the
// calling thread inside the client library (libpq, the MariaDB client, an ODBC
// driver) for as long as it likes, and the library would keep every row it sent.
//
// A watch is armed around one call. One thread of the process looks at every
// armed watch a few times a second: when a watch's time is up, or the process has
// grown by more than the memory ceiling since the call began, it shuts down the
// sockets of the call (shutdown, not close: the library still owns them) so that
// the blocked library call returns at once with an error of its own. The caller
// then sees Cut() and reports Text() instead of the library's message.
//
// The sockets of a call are those of its connection, named by their inode
// numbers. While a call opens a connection its socket is not known yet: then they
// are the sockets the process opened since the watch began that are connected to
// where the connection goes (its endpoints: the server's addresses and port, or
// the server's local socket); those are the connection's sockets from then on
// (NewSockets), unless the client library tells its own. A socket of another
// connection, to another server, of the display or of the keyring is never cut.
#include <QList>
#include <QString>
#include <memory>

namespace ServerWatch {

// Seconds a connection may take to open: 15 unless the program sets its own
// (0 or less restores the default).
constexpr int DefaultConnectSeconds = 15;
int ConnectSeconds();
void SetConnectSeconds(int Seconds);

// How much the process may grow during one watched call: 512 MB unless the
// program sets its own (0 or less restores the default).
constexpr qint64 DefaultMemoryCeiling = qint64(512) * 1024 * 1024;
qint64 MemoryCeiling();
void SetMemoryCeiling(qint64 Bytes);

// The time one watched call may take: the connect timeout plus the statement
// deadline of EngineStatement, in milliseconds.
int CallMs(int ConnectSeconds = ConnectSeconds());
// The time one statement on an open connection may take: the statement deadline
// of EngineStatement and a margin for the server's own deadline to answer first
// (half the deadline, at most 2 seconds), in milliseconds.
int StatementMs();

// "The server X did not answer in time (within N seconds)."
QString LateText(const QString &Server, int Milliseconds);
// "The server X sent more than N MB for one catalog read; the connection was closed."
QString TooMuchText(const QString &Server, qint64 Ceiling);

// The inode number of the socket behind a file descriptor; 0 when it is none.
quint64 SocketInode(int Fd);

// Where a connection goes: a host (a name, resolved when the watch begins, or an
// address) and a TCP port (0: any port of the host), or the path of a local
// (Unix) socket.
struct TEndpoint {
    QString Host;
    int Port = 0;
    QString LocalSocket;
};
// Where an ODBC connection string makes its driver connect: every server it or
// its data source names (in odbc.ini), with the port it names or any port; a
// server named as a directory is PostgreSQL's local socket in it. Empty when it
// names no server (a file database, a name only the driver knows).
QList<TEndpoint> OdbcEndpoints(const QString &ConnectionString);

class TWatch {
public:
    // Watches a call that opens a connection: the sockets the process opens from
    // now on to one of the endpoints are cut when the time is up.
    TWatch(const QString &Server, int Milliseconds, const QList<TEndpoint> &Endpoints);
    // Watches a call on an open connection whose sockets are Sockets (inodes).
    TWatch(const QString &Server, int Milliseconds, const QList<quint64> &Sockets);
    ~TWatch();
    TWatch(const TWatch &) = delete;
    TWatch &operator=(const TWatch &) = delete;

    // A new call on the same connection: its time and memory count from now.
    void Restart();
    // The sockets opened since the watch began to one of its endpoints.
    QList<quint64> NewSockets() const;
    // The connection is open and its sockets are known: only those are cut from now on.
    void Opened(const QList<quint64> &Sockets);
    // Whether the watch cut the call's sockets, and why in words.
    bool Cut() const;
    QString Text() const;

    // The watch armed by TCurrent on the calling thread, if any, starts a new call.
    static void NextCall();

    struct TEntry;

private:
    std::shared_ptr<TEntry> FEntry;
};

// Makes Watch the calling thread's current watch while it lives (NextCall
// restarts it): the queries of a catalog read each get the whole time.
class TCurrent {
public:
    explicit TCurrent(TWatch *Watch);
    ~TCurrent();
    TCurrent(const TCurrent &) = delete;
    TCurrent &operator=(const TCurrent &) = delete;

private:
    TWatch *FPrevious;
};

} // namespace ServerWatch
