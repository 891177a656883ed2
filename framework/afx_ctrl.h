// The controls of the dialog templates, attached to their items with
// DDX_Control or SubclassDlgItem.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "afx_wnd.h"

// Both setters return the image the control showed before, or null if it had none. The control
// does not own what it is given, so the caller keeps the new image alive while it is shown.
class CStatic : public CWnd {
public:
    HICON SetIcon(HICON icon)
    {
        return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
    }
    HBITMAP SetBitmap(HBITMAP bitmap)
    {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
};

class CComboBox : public CWnd {
public:
    // Returns the new item's index, which in a sorted list depends on the text, or a negative
    // value on failure.
    int AddString(LPCSTR text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    // Returns -1 while nothing is selected; passing -1 to SetCurSel clears the selection.
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
    // The control copies the whole string with its terminator and is told no buffer size, so text
    // must have room for the longest item.
    int GetLBText(int index, LPSTR text) const
    {
        return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
};

class CSliderCtrl : public CWnd {
public:
    // Each end on its own: a packed range cannot carry a negative end.
    void SetRange(int minPos, int maxPos, BOOL redraw = FALSE)
    {
        // The first end is set without a redraw, so the slider is repainted at most once, with
        // both ends in place.
        SetRangeMin(minPos, FALSE);
        SetRangeMax(maxPos, redraw);
    }
    void SetRangeMin(int minPos, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, redraw, minPos); }
    void SetRangeMax(int maxPos, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, redraw, maxPos); }
    void SetTicFreq(int frequency) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(frequency)); }
    int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
};

class CProgressCtrl : public CWnd {
public:
    // Both ends share one message parameter as 16-bit halves: 0 to 100 is sent as 0x00640000.
    void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    // Returns the position before the change.
    int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
};
