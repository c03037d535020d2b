#include "title_bar.h"

#include <windows.h>

namespace title_bar {

namespace {

// The immersive dark mode attribute: 20 since Windows 10 20H1, 19 on the releases from 1809 to
// 1909, which used it before it was documented.
constexpr DWORD DARK_MODE = 20;
constexpr DWORD DARK_MODE_BEFORE_20H1 = 19;

using SetWindowAttribute = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);

} // namespace

bool use_dark_frame(std::uintptr_t native_window)
{
    const HWND window = reinterpret_cast<HWND>(native_window);
    if (!window || !IsWindow(window))
        return false;
    // The window manager's library from the system folder by its full path, looked up at run time
    // so that a system without it starts all the same.
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    static const wchar_t NAME[] = L"\\dwmapi.dll";
    if (length == 0 || length + sizeof NAME / sizeof NAME[0] > MAX_PATH)
        return false;
    lstrcpyW(path + length, NAME);
    const HMODULE dwm = LoadLibraryW(path);
    if (!dwm)
        return false;
    const auto set_attribute =
        reinterpret_cast<SetWindowAttribute>(reinterpret_cast<void *>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
    const BOOL dark = TRUE;
    const bool taken = set_attribute && (SUCCEEDED(set_attribute(window, DARK_MODE, &dark, sizeof dark)) ||
                                         SUCCEEDED(set_attribute(window, DARK_MODE_BEFORE_20H1, &dark, sizeof dark)));
    FreeLibrary(dwm);
    return taken;
}

} // namespace title_bar
