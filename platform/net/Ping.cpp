/*
 * Finds out whether a host answers by turning its name into an address, trying an ICMP echo on
 * Linux and then a TCP connection to the service port. Each step gets the whole time-out for
 * itself, so the waits of the steps add up. The name lookup runs a local event loop in the calling
 * thread.
 */
#include "net/Ping.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace net {
namespace {

std::optional<QHostAddress> resolve(const QString& host, int timeoutMs) {
    QHostAddress address;
    // A numeric address is parsed on the spot and skips the lookup.
    if (address.setAddress(host))
        return address;
    // A resolver that does not answer must not hold the caller past its time-out.
    QHostInfo info;
    bool done = false;
    QEventLoop loop;
    const int lookup = QHostInfo::lookupHost(host, &loop, [&](const QHostInfo& answer) {
        info = answer;
        done = true;
        loop.quit();
    });
    // If the answer came during the call above, quit() had no running loop to stop, and exec()
    // would sit out the whole time-out.
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!done) {
        // The callback refers to local variables, so it must not run after this function returns.
        QHostInfo::abortHostLookup(lookup);
        return std::nullopt;
    }
    // IPv4 comes first because icmpEcho() handles nothing else; a host with IPv6 alone is left to
    // the TCP probe.
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    if (!info.addresses().isEmpty())
        return info.addresses().first();
    return std::nullopt;
}

#ifdef Q_OS_LINUX
// Unprivileged ICMP ("ping" sockets); nothing when the system does not allow them here.
std::optional<bool> icmpEcho(const QHostAddress& address, int timeoutMs) {
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return std::nullopt;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address.toIPv4Address());
    icmphdr request{};
    request.type = ICMP_ECHO;
    request.un.echo.sequence = htons(1);
    if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) <
        0) {
        // errno is read before close(), which may overwrite it.
        const bool denied = errno == EACCES || errno == EPERM;
        ::close(fd);
        if (denied)
            return std::nullopt;
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    bool result = false;
    while (clock.elapsed() < timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(timeoutMs - clock.elapsed())) <= 0)
            break;
        icmphdr reply{};
        // Other packets are dropped and the loop waits on for what is left: after one at 300 ms of
        // 1000, about 700 ms.
        if (::recv(fd, &reply, sizeof reply, 0) >= ssize_t(sizeof reply) &&
            reply.type == ICMP_ECHOREPLY) {
            result = true;
            break;
        }
    }
    ::close(fd);
    return result;
}
#else
std::optional<bool> icmpEcho(const QHostAddress&, int) {
    return std::nullopt;
}
#endif

bool tcpProbe(const QHostAddress& address, quint16 port, int timeoutMs) {
    QTcpSocket socket;
    socket.connectToHost(address, port);
    if (socket.waitForConnected(timeoutMs)) {
        socket.abort();
        return true;
    }
    // Someone said no: the host is there, only the port is closed.
    return socket.error() == QAbstractSocket::ConnectionRefusedError;
}

} // namespace

bool probeHost(const QString& host, quint16 servicePort, int timeoutMs, ProbeMethod method) {
    if (host.trimmed().isEmpty())
        return false;
    const auto address = resolve(host.trimmed(), timeoutMs);
    if (!address)
        return false;
    // A positive echo settles the matter; silence, a failed send and a missing ICMP socket all
    // lead on to TCP.
    if (method == ProbeMethod::Auto)
        if (const auto echoed = icmpEcho(*address, timeoutMs); echoed && *echoed)
            return true;
    // No echo (or none allowed): a firewall may drop ICMP, so ask the service's port too.
    return tcpProbe(*address, servicePort, timeoutMs);
}

} // namespace net
