/*
 * Implements the string operations that write straight into the std::string storage.
 */
#include "afx_string.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // Measures first, on a copy because a va_list cannot be read twice. For "abc" the length is 3,
    // the buffer gets 4 characters for the terminator, and the final resize drops it again.
    const int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) {
        m_str.clear();
    } else {
        m_str.assign(static_cast<size_t>(length) + 1, '\0');
        vsnprintf(&m_str[0], m_str.size(), format, args);
        m_str.resize(static_cast<size_t>(length));
    }
    va_end(args);
}

char* CString::GetBuffer(int minLength)
{
    if (minLength < GetLength())
        minLength = GetLength();
    // Never shortens the text; the extra character counts in GetLength until ReleaseBuffer.
    m_str.resize(static_cast<size_t>(minLength) + 1, '\0');
    return &m_str[0];
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = static_cast<int>(strlen(m_str.c_str()));
    if (static_cast<size_t>(newLength) > m_str.size())
        newLength = static_cast<int>(m_str.size());
    m_str.resize(static_cast<size_t>(newLength));
}
