/*
 * Creates the server's listening socket on all IPv4 addresses, with a port the kernel picks. It
 * returns the descriptor, or the system's message for the step that failed.
 */
#include <palco/rede/escuta.h>

#include <boost/asio/error.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <system_error>

namespace palco::rede {

namespace asio = boost::asio;
namespace beast = boost::beast;

std::variant<int, std::string> abrir_escuta(std::uint16_t& porta) {
    auto erro = [](int fd) {
        // errno is read before close, which could overwrite it.
        std::string t = std::system_category().message(errno);
        if (fd >= 0) ::close(fd);
        return t;
    };
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return erro(fd);
    int um = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um) != 0) return erro(fd);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return erro(fd);
    if (::listen(fd, 128) != 0) return erro(fd);
    socklen_t tam = sizeof a;
    // Binding port 0 lets the kernel choose, so getsockname is the only way to learn the port
    // written into porta.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &tam) != 0) return erro(fd);
    porta = ntohs(a.sin_port);
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return erro(fd);
    return fd;
}

}  // namespace palco::rede
