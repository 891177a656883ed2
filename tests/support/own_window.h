// Top-level windows of this test process only: the tests share one desktop,
// and a dialog of another test running at the same time must not count.
#pragma once

#include <windows.h>

#include <cstring>

namespace own_window_detail {

struct Search {
    const char* className;
    const char* caption;
    HWND found;
};

inline BOOL CALLBACK Visit(HWND hwnd, LPARAM param)
{
    Search& s = *reinterpret_cast<Search*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process != GetCurrentProcessId())
        return TRUE;
    char text[256] = "", cls[256] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    GetClassNameA(hwnd, cls, sizeof cls);
    if (std::strcmp(text, s.caption) == 0 && std::strcmp(cls, s.className) == 0) {
        s.found = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace own_window_detail

inline HWND FindOwnWindow(const char* className, const char* caption)
{
    own_window_detail::Search search = {className, caption, nullptr};
    EnumWindows(own_window_detail::Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
