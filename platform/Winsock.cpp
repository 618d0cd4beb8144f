/*
 * Maps Winsock-style calls onto POSIX sockets and adds waits that another thread can end.
 * WaitForSocket polls a socket together with a CSocketWaker's eventfd, and ConnectSocket builds on
 * it so that a connection attempt can be abandoned. Socket errors are left in errno, while the
 * look-ups report failure through their return value.
 */
#include "platform/Winsock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <vector>

int WSAStartup(WORD version, WSADATA* data)
{
    if (data) {
        data->wVersion = version;
        data->wHighVersion = MAKEWORD(2, 2);
    }
    return 0;
}

int WSACleanup()
{
    return 0;
}

int closesocket(SOCKET socket)
{
    return close(socket);
}

int WSAGetLastError()
{
    return errno;
}

CSocketWaker::CSocketWaker() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CSocketWaker::~CSocketWaker()
{
    if (m_fd >= 0)
        close(m_fd);
}

void CSocketWaker::Signal()
{
    const std::uint64_t one = 1;
    if (m_fd >= 0) [[maybe_unused]]
        ssize_t written = write(m_fd, &one, sizeof one);
}

// One read takes the whole eventfd count back to zero, so three Signals need just one Reset. With
// no signal pending, the non-blocking read returns at once.
void CSocketWaker::Reset()
{
    std::uint64_t count = 0;
    if (m_fd >= 0) [[maybe_unused]]
        ssize_t got = read(m_fd, &count, sizeof count);
}

bool CSocketWaker::IsSignalled() const
{
    pollfd entry{m_fd, POLLIN, 0};
    return m_fd >= 0 && poll(&entry, 1, 0) == 1;
}

int WaitForSocket(SOCKET socket, bool write, int timeoutMs, const CSocketWaker* waker)
{
    pollfd entries[2] = {{socket, static_cast<short>(write ? POLLOUT : POLLIN), 0}, {-1, POLLIN, 0}};
    // A waker whose eventfd could not be made has handle -1, which poll ignores.
    if (waker)
        entries[1].fd = waker->GetHandle();
    for (;;) {
        const int n = poll(entries, waker ? 2 : 1, timeoutMs < 0 ? -1 : timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n;
        // The waker is checked first, so a signal wins even when the socket is ready too.
        if (waker && entries[1].revents)
            return -1;
        // An error or hang-up counts as ready: the call that follows reports it.
        return entries[0].revents & POLLNVAL ? -1 : 1;
    }
}

int ConnectSocket(SOCKET socket, const sockaddr_in& address, const CSocketWaker* waker)
{
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0)
        return -1;
    int result = connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result < 0 && errno == EINPROGRESS) {
        result = -1;
        if (WaitForSocket(socket, true, -1, waker) == 1) {
            // Writable means only that the attempt has ended; SO_ERROR tells how, with 0 for
            // success.
            int error = 0;
            socklen_t length = sizeof error;
            if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                result = 0;
            else
                errno = error ? error : ECONNABORTED;
        } else {
            errno = ECONNABORTED;
        }
    }
    // Restoring the flags may change errno, so the connect's own error is kept across it.
    const int savedErrno = errno;
    fcntl(socket, F_SETFL, flags);
    errno = savedErrno;
    return result;
}

bool LookUpHostAddress(const char* name, DWORD& address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (!name || getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return false;
    // The AF_INET hint makes this cast valid. Network bytes 1, 2, 3, 4 come out as 0x01020304.
    address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return true;
}

bool LookUpLocalHostName(char* buffer, int size)
{
    char own[256] = {};
    if (gethostname(own, sizeof own - 1) != 0)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    const char* name = own;
    if (getaddrinfo(own, nullptr, &hints, &found) == 0 && found && found->ai_canonname)
        name = found->ai_canonname;
    // The strict comparison leaves room for the terminator: a 4-character name needs size 5. name
    // may point into found, so the copy comes before freeaddrinfo.
    const bool fits = static_cast<int>(std::strlen(name)) < size;
    if (fits)
        std::strcpy(buffer, name);
    if (found)
        freeaddrinfo(found);
    return fits;
}

// The reentrant call fills local storage, so concurrent look-ups share no result.
WORD LookUpServicePort(const char* service, const char* protocol)
{
    servent entry{};
    servent* found = nullptr;
    std::vector<char> buffer(4096);
    if (getservbyname_r(service, protocol, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return 0;
    return ntohs(static_cast<WORD>(found->s_port));
}
