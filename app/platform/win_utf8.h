#pragma once

// UTF-8 <-> UTF-16 for the Win32 units of the program (plain Win32, no Qt).

#include <windows.h>

#include <string>

namespace win_utf8 {

// The UTF-16 form of `text`; empty for an empty text or one that is not valid UTF-8.
inline std::wstring to_wide(const std::string &text)
{
    if (text.empty())
        return std::wstring();
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, &out[0], size);
    return out;
}

// The UTF-8 form of `wide`.
inline std::string to_utf8(const std::wstring &wide)
{
    if (wide.empty())
        return std::string();
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &out[0], size, nullptr, nullptr);
    return out;
}

} // namespace win_utf8
