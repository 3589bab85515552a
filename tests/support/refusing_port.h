#pragma once
// A local TCP port that refuses every connection for as long as the object
// lives: a socket bound to it that never listens. A port taken from a server
// and closed again may be taken meanwhile by another test's server (the suite
// runs in parallel), which would then accept; a bound port is no one else's.
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quelvo::test {

class PuertoQueRechaza {
public:
    PuertoQueRechaza()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof(a);
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &largo) == 0)
            puerto_ = ntohs(a.sin_port);
    }
    ~PuertoQueRechaza()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PuertoQueRechaza(const PuertoQueRechaza&) = delete;
    PuertoQueRechaza& operator=(const PuertoQueRechaza&) = delete;

    // The port on 127.0.0.1; 0 when none could be bound.
    quint16 puerto() const { return puerto_; }

private:
    int fd_ = -1;
    quint16 puerto_ = 0;
};

}  // namespace quelvo::test
