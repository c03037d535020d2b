#include "tcp_connect.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tcp_connect {

namespace {

using Clock = std::chrono::steady_clock;

#ifdef _WIN32
using Native = SOCKET;
const Native NO_SOCKET = INVALID_SOCKET;

void start_winsock()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

int last_error()
{
    return WSAGetLastError();
}

void close_native(Native s)
{
    closesocket(s);
}

const int REFUSED = WSAECONNREFUSED;
const int NETWORK_UNREACHABLE = WSAENETUNREACH;
const int NETWORK_DOWN = WSAENETDOWN;
const int HOST_UNREACHABLE = WSAEHOSTUNREACH;

QString system_text(int code)
{
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   DWORD(code), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString message = text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(code);
    LocalFree(text);
    return message;
}

// A non-blocking stream socket of `family`, not inherited by processes the program starts.
Native open_socket(int family)
{
    const Native s =
        WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == NO_SOCKET)
        return s;
    u_long non_blocking = 1;
    if (ioctlsocket(s, FIONBIO, &non_blocking) != 0) {
        closesocket(s);
        return NO_SOCKET;
    }
    return s;
}

bool connect_pending(int code)
{
    return code == WSAEWOULDBLOCK || code == WSAEINPROGRESS;
}

// Waits up to `ms` for the connection of `s` to stand or fail: 1 connected, 0 time out, -1 failed
// with `code`.
int wait_connected(Native s, int ms, int &code)
{
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    const int ready = select(0, nullptr, &writable, &failed, &limit);
    if (ready == 0)
        return 0;
    if (ready < 0) {
        code = WSAGetLastError();
        return -1;
    }
    int error = 0;
    int size = sizeof error;
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &size);
    if (FD_ISSET(s, &failed) || error != 0) {
        code = error != 0 ? error : WSAECONNREFUSED;
        return -1;
    }
    return 1;
}
#else
using Native = int;
const Native NO_SOCKET = -1;

void start_winsock() {}

int last_error()
{
    return errno;
}

void close_native(Native s)
{
    ::close(s);
}

const int REFUSED = ECONNREFUSED;
const int NETWORK_UNREACHABLE = ENETUNREACH;
const int NETWORK_DOWN = ENETDOWN;
const int HOST_UNREACHABLE = EHOSTUNREACH;

QString system_text(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

Native open_socket(int family)
{
    return ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
}

bool connect_pending(int code)
{
    return code == EINPROGRESS || code == EINTR;
}

int wait_connected(Native s, int ms, int &code)
{
    pollfd entry{s, POLLOUT, 0};
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        const int ready = ::poll(&entry, 1, left > 0 ? left : 0);
        if (ready == 0)
            return 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            code = errno;
            return -1;
        }
        break;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    if (error != 0) {
        code = error;
        return -1;
    }
    return 1;
}
#endif

// The common failures in the words Qt Network used for them; the system's own text otherwise.
QString error_text(int code)
{
    if (code == REFUSED)
        return QStringLiteral("Connection refused");
    if (code == NETWORK_UNREACHABLE || code == NETWORK_DOWN)
        return QStringLiteral("Network unreachable");
    if (code == HOST_UNREACHABLE)
        return QStringLiteral("Host unreachable");
    return system_text(code);
}

// One name lookup on a thread of its own: whoever waits for it may give up, and the thread then
// ends whenever the system's resolver returns, freeing what it found.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
    addrinfo *found = nullptr;
    ~Lookup()
    {
        if (found)
            freeaddrinfo(found);
    }
};

// One address to connect to.
struct Address {
    sockaddr_storage storage{};
    int size = 0;
    int family = 0;
};

// `name` as an IPv4 or IPv6 address (an IPv6 one without brackets), with `port`.
bool parse_numeric(const std::string &name, quint16 port, Address &address)
{
    auto *v4 = reinterpret_cast<sockaddr_in *>(&address.storage);
    if (inet_pton(AF_INET, name.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        address.size = int(sizeof(sockaddr_in));
        address.family = AF_INET;
        return true;
    }
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&address.storage);
    if (inet_pton(AF_INET6, name.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        address.size = int(sizeof(sockaddr_in6));
        address.family = AF_INET6;
        return true;
    }
    return false;
}

int remaining_ms(Clock::time_point end)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
}

} // namespace

Result connect(const QString &host, quint16 port, int timeout_ms)
{
    start_winsock();
    Result result;
    const auto end = Clock::now() + std::chrono::milliseconds(qMax(timeout_ms, 0));
    const std::string name = host.toStdString();
    const std::string service = std::to_string(port);

    std::vector<Address> addresses;
    Address numeric;
    if (parse_numeric(name, port, numeric)) {
        // An address needs no lookup: no thread for it.
        addresses.push_back(numeric);
    } else {
        auto lookup = std::make_shared<Lookup>();
        std::thread([lookup, name, service] {
            addrinfo by_name{};
            by_name.ai_family = AF_UNSPEC;
            by_name.ai_socktype = SOCK_STREAM;
            by_name.ai_protocol = IPPROTO_TCP;
            by_name.ai_flags = AI_NUMERICSERV;
            addrinfo *found = nullptr;
            const int status = getaddrinfo(name.c_str(), service.c_str(), &by_name, &found);
            std::lock_guard<std::mutex> lock(lookup->mutex);
            lookup->found = status == 0 ? found : nullptr;
            lookup->done = true;
            lookup->done_changed.notify_all();
        }).detach();
        std::unique_lock<std::mutex> lock(lookup->mutex);
        if (!lookup->done_changed.wait_until(lock, end, [&lookup] { return lookup->done; })) {
            result.timed_out = true;
            result.error = QStringLiteral("Host lookup timed out");
            return result;
        }
        for (const addrinfo *a = lookup->found; a; a = a->ai_next) {
            if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) || a->ai_addrlen > sizeof(sockaddr_storage))
                continue;
            Address address;
            std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
            address.size = int(a->ai_addrlen);
            address.family = a->ai_family;
            addresses.push_back(address);
        }
        if (addresses.empty()) {
            result.error = QStringLiteral("Host not found");
            return result;
        }
    }

    int code = 0;
    for (const Address &address : addresses) {
        const Native s = open_socket(address.family);
        if (s == NO_SOCKET) {
            code = last_error();
            continue;
        }
        if (::connect(s, reinterpret_cast<const sockaddr *>(&address.storage), address.size) == 0) {
            result.descriptor = qintptr(s);
            return result;
        }
        code = last_error();
        if (!connect_pending(code)) {
            close_native(s);
            continue;
        }
        const int left = remaining_ms(end);
        const int state = left > 0 ? wait_connected(s, left, code) : 0;
        if (state == 1) {
            result.descriptor = qintptr(s);
            return result;
        }
        close_native(s);
        if (state == 0) {
            result.timed_out = true;
            result.error = QStringLiteral("Connection timed out");
            return result;
        }
    }
    result.error = code != 0 ? error_text(code) : QStringLiteral("Host not found");
    return result;
}

void close(qintptr descriptor)
{
    if (descriptor != -1)
        close_native(Native(descriptor));
}

} // namespace tcp_connect
