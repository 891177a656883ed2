// A moment as local calendar time, as file dates are shown to the user.
#pragma once

#include <windows.h>

class CTime {
public:
    CTime() : m_st() {}
    // A file time (UTC) in the local time zone.
    explicit CTime(const FILETIME& fileTime);

    int GetYear() const { return m_st.wYear; }
    int GetMonth() const { return m_st.wMonth; }  // 1 to 12
    int GetDay() const { return m_st.wDay; }
    int GetHour() const { return m_st.wHour; }
    int GetMinute() const { return m_st.wMinute; }
    int GetSecond() const { return m_st.wSecond; }

private:
    SYSTEMTIME m_st;
};
