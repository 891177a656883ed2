/*
 * Ties menu handles to CMenu objects. Loading goes through Attach, which refuses a null handle or
 * a second menu, while FromHandle takes its wrappers from one shared map that uses IsMenu to find
 * dead handles.
 */
#include "afx_menu.h"

#include "afx_tempmap.h"
#include "afx_wnd.h"

namespace {

bool IsLiveMenu(HMENU menu)
{
    return ::IsMenu(menu) != FALSE;
}

CTempMap<CMenu, HMENU, CMenu, &CMenu::m_hMenu>& TempMenus()
{
    static CTempMap<CMenu, HMENU, CMenu, &CMenu::m_hMenu> map(IsLiveMenu);
    return map;
}

}  // namespace

BOOL CMenu::Attach(HMENU menu)
{
    if (!menu || m_hMenu)
        return FALSE;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    return TempMenus().FromHandle(menu);
}

BOOL CMenu::LoadMenu(UINT id)
{
    return Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)));
}

BOOL CMenu::DestroyMenu()
{
    // Detach clears the member first, so a repeated call, such as the destructor's, returns FALSE.
    return m_hMenu ? ::DestroyMenu(Detach()) : FALSE;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd) const
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, wnd ? wnd->m_hWnd : nullptr, nullptr);
}
