// Watches the desktop under Wine for the program's windows: `window_watch <seconds> main|terms
// [close]` waits for a visible top-level window that is the main window (titled "Tessaro") or the
// terms dialog (a title that ends in "Tessaro" after other words), prints its title, and with `close`
// asks it to close as the user would. Exit status 0 when found; otherwise it lists the visible
// windows and exits 1.

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Window {
    HWND handle;
    std::wstring title;
};

std::vector<Window> visible_windows()
{
    std::vector<Window> found;
    EnumWindows(
        [](HWND hwnd, LPARAM out) -> BOOL {
            if (!IsWindowVisible(hwnd))
                return TRUE;
            wchar_t title[512];
            const int length = GetWindowTextW(hwnd, title, 512);
            reinterpret_cast<std::vector<Window> *>(out)->push_back(
                {hwnd, std::wstring(title, length > 0 ? length : 0)});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

bool is_wanted(const std::wstring &title, bool main_window)
{
    const std::wstring name = L"Tessaro";
    if (main_window)
        return title == name;
    return title.size() > name.size() && title.compare(title.size() - name.size(), name.size(), name) == 0;
}

std::string utf8(const std::wstring &text)
{
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3) {
        std::printf("usage: window_watch <seconds> main|terms [close]\n");
        return 2;
    }
    const int seconds = _wtoi(argv[1]);
    const bool main_window = std::wcscmp(argv[2], L"main") == 0;
    const bool close = argc > 3 && std::wcscmp(argv[3], L"close") == 0;
    for (int i = 0; i < seconds * 10; ++i) {
        for (const Window &w : visible_windows()) {
            if (!is_wanted(w.title, main_window))
                continue;
            std::printf("found: %s\n", utf8(w.title).c_str());
            std::fflush(stdout);
            if (close)
                PostMessageW(w.handle, WM_CLOSE, 0, 0);
            return 0;
        }
        Sleep(100);
    }
    std::printf("not found after %d seconds; visible windows:\n", seconds);
    for (const Window &w : visible_windows())
        std::printf("    \"%s\"\n", utf8(w.title).c_str());
    return 1;
}
