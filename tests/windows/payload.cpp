// The program that the launcher tests start. It writes "<its own path>.ran" holding the number
// of command-line arguments it was given (the launcher passes none) and, on a second line, its
// working directory, then exits.

#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char **)
{
    wchar_t self[MAX_PATH * 2];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2)
        return 1;
    // Written under a temporary name and renamed, so the note appears complete or not at all.
    const std::wstring note = std::wstring(self, length) + L".ran";
    const std::wstring partial = note + L".part";
    HANDLE file =
        CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    wchar_t folder[MAX_PATH * 2] = L"";
    GetCurrentDirectoryW(MAX_PATH * 2, folder);
    char folder_utf8[MAX_PATH * 6] = "";
    WideCharToMultiByte(CP_UTF8, 0, folder, -1, folder_utf8, sizeof folder_utf8, nullptr, nullptr);
    char text[MAX_PATH * 6 + 64];
    const int size = std::snprintf(text, sizeof text, "arguments=%d\ncwd=%s\n", argc - 1, folder_utf8);
    DWORD written = 0;
    const bool ok = WriteFile(file, text, static_cast<DWORD>(size), &written, nullptr) && written == DWORD(size);
    CloseHandle(file);
    if (!ok || !MoveFileExW(partial.c_str(), note.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 3;
    return 0;
}
