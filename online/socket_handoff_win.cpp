#include "socket_handoff.h"

#include <winsock2.h>
#include <windows.h>

namespace socket_handoff {

qintptr duplicate(qintptr descriptor)
{
    WSAPROTOCOL_INFOW info;
    if (WSADuplicateSocketW(SOCKET(descriptor), GetCurrentProcessId(), &info) != 0)
        return -1;
    const SOCKET copy = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0,
                                   WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    return copy == INVALID_SOCKET ? -1 : qintptr(copy);
}

void close(qintptr descriptor)
{
    closesocket(SOCKET(descriptor));
}

} // namespace socket_handoff
