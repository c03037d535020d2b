#include "startup_platform.h"

#include <windows.h>
#include "win_utf8.h"

#include <cstdlib>
#include <vector>

namespace startup_platform {

std::string program_dir(const char *)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size()) {
            std::wstring path(buffer.data(), n);
            const auto slash = path.find_last_of(L"\\/");
            return win_utf8::to_utf8(slash == std::wstring::npos ? path : path.substr(0, slash));
        }
        if (buffer.size() >= 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

void show_startup_failure(const std::string &title, const std::string &line)
{
    MessageBoxW(nullptr, win_utf8::to_wide(line).c_str(), win_utf8::to_wide(title).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void end_process_now(int status)
{
    // _Exit would end in ExitProcess, which stops the other threads and then runs every DLL's
    // detach handler and static destructors, one of which waits for the lookups of the threads
    // just stopped. TerminateProcess runs none of that.
    TerminateProcess(GetCurrentProcess(), UINT(status));
    std::_Exit(status); // not reached
}

} // namespace startup_platform
