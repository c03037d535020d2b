#include "console_out.h"

#include "../platform/win_utf8.h"

#include <windows.h>

#include <algorithm>

namespace console_out {

bool write(Stream stream, const std::string &utf8)
{
    const HANDLE handle = GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false; // a GUI program started without redirection has nowhere to write
    if (utf8.empty())
        return true;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        // A console: its code page may be anything, so hand it UTF-16.
        const std::wstring wide = win_utf8::to_wide(utf8);
        size_t done = 0;
        while (done < wide.size()) {
            // Large writes can fail on older consoles; a few thousand characters at a time.
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 8192));
            DWORD written = 0;
            if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0)
                return false;
            done += written;
        }
        return true;
    }
    size_t done = 0;
    while (done < utf8.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(utf8.size() - done, 1 << 20));
        if (!WriteFile(handle, utf8.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace console_out
