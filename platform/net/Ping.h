#pragma once
// Whether a host answers: an ICMP echo where the system lets an ordinary user send one, else a
// TCP connection attempt to the service's own port, where a refusal proves the host is up as
// well. Blocking: call it off the user-interface thread.

#include <QString>

namespace net {

enum class ProbeMethod { Auto, TcpOnly };

// True when the host answered within timeoutMs. An unknown host name never answers.
bool probeHost(const QString& host, quint16 servicePort, int timeoutMs,
               ProbeMethod method = ProbeMethod::Auto);

} // namespace net
