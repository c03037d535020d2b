// The operating system's name and release on Windows.

#include "os_info.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace os_info {
namespace {

// GetVersionEx reports Windows 8 to any program without a compatibility manifest, so the
// version is read from ntdll's RtlGetVersion, which tells the truth.
bool _real_version(RTL_OSVERSIONINFOW *info)
{
    using RtlGetVersionFn = LONG(WINAPI *)(RTL_OSVERSIONINFOW *);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll)
        return false;
    // Cast through a generic function pointer: FARPROC and the real signature differ.
    const auto fn =
        reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (!fn)
        return false;
    *info = RTL_OSVERSIONINFOW();
    info->dwOSVersionInfoSize = sizeof(*info);
    return fn(info) == 0; // STATUS_SUCCESS
}

} // namespace

std::string system_name()
{
    return "Windows";
}

// The release as Windows names it: "7", "8", "8.1", "10", "11" (Windows 11 still reports
// version 10.0 and is told apart by its build number, 22000 or later).
std::string system_release()
{
    RTL_OSVERSIONINFOW info;
    if (!_real_version(&info))
        return std::string();
    const unsigned long major = info.dwMajorVersion;
    const unsigned long minor = info.dwMinorVersion;
    if (major == 10 && minor == 0)
        return info.dwBuildNumber >= 22000 ? "11" : "10";
    if (major == 6) {
        switch (minor) {
        case 0:
            return "Vista";
        case 1:
            return "7";
        case 2:
            return "8";
        case 3:
            return "8.1";
        default:
            break;
        }
    }
    if (major == 5)
        return minor == 0 ? "2000" : "XP";
    return std::to_string(major) + "." + std::to_string(minor);
}

} // namespace os_info
