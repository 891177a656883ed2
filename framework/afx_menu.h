// Menus; a menu loaded or attached through the object is destroyed with it.
#pragma once

#include <windows.h>

class CWnd;

class CMenu {
public:
    CMenu() : m_hMenu(nullptr) {}
    ~CMenu() { DestroyMenu(); }
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu;
    operator HMENU() const { return m_hMenu; }
    BOOL Attach(HMENU menu);
    HMENU Detach();
    // A temporary wrapper that does not destroy the menu.
    static CMenu* FromHandle(HMENU menu);

    BOOL LoadMenu(UINT id);
    BOOL DestroyMenu();
    CMenu* GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    int GetMenuString(UINT item, LPSTR text, int maxCount, UINT flags) const
    {
        return ::GetMenuStringA(m_hMenu, item, text, maxCount, flags);
    }
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd) const;
};
