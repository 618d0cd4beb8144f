#pragma once

// The socket calls the system makes, behind the Winsock names: BSD sockets
// are POSIX sockets already, so only Winsock's own calls (start-up and
// clean-up, closesocket, the last error) and types are defined here, plus
// what Winsock gives for free and POSIX does not: a wait that another
// thread can end, a connect that such a wait can abandon, and name look-ups
// that are safe on any thread.

#include "platform/WinTypes.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;
constexpr int SD_BOTH = SHUT_RDWR;
constexpr int WSAECONNRESET = ECONNRESET;

struct WSADATA {
    WORD wVersion = 0;
    WORD wHighVersion = 0;
};

inline WORD MAKEWORD(BYTE low, BYTE high)
{
    return static_cast<WORD>(low | (high << 8));
}

// Always succeeds; POSIX sockets need no start-up.
int WSAStartup(WORD version, WSADATA* data);
int WSACleanup();
int closesocket(SOCKET socket);
int WSAGetLastError();

// Ends waits on other threads: a wait given the waker returns as soon as
// Signal is called, and every later wait returns at once until Reset.
class CSocketWaker {
public:
    CSocketWaker();
    ~CSocketWaker();
    CSocketWaker(const CSocketWaker&) = delete;
    CSocketWaker& operator=(const CSocketWaker&) = delete;

    void Signal();
    void Reset();
    bool IsSignalled() const;
    int GetHandle() const { return m_fd; }

private:
    int m_fd; // an eventfd
};

// Waits until the socket is readable (or writable), at most timeoutMs (-1:
// without limit): 1 when it is, 0 on timeout, -1 on an error or when the
// waker was signalled.
int WaitForSocket(SOCKET socket, bool write, int timeoutMs, const CSocketWaker* waker);

// Connects without blocking the caller beyond a wait that the waker ends:
// 0 when connected, -1 (errno set) when refused, failed or abandoned. The
// socket is back in blocking mode afterwards.
int ConnectSocket(SOCKET socket, const sockaddr_in& address, const CSocketWaker* waker);

// The first IPv4 address of a host name, in host order; false when the name
// is unknown.
bool LookUpHostAddress(const char* name, DWORD& address);
// The local host's canonical name (its own name when the look-up fails).
bool LookUpLocalHostName(char* buffer, int size);
// The port of a service name in the services database, in host order; 0
// when it is not listed.
WORD LookUpServicePort(const char* service, const char* protocol);
