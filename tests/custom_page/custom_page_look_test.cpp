// How the custom settings page looks in each language on a system of its
// code page, with a previewed chart and a dragged frame: its captions from
// the text tables, every control inside the page, every caption within its
// control, and a screenshot kept under artifacts/ui of the build. The same
// program runs on an English and on a Japanese system.
#include <windows.h>

#include <string>
#include <vector>

#include "custom_page_fixture.h"
#include "source/ui/localized_text.h"

namespace {

std::vector<std::pair<int, std::string>> SystemLanguages()
{
    if (GetACP() == 932)
        return {{LangJapanese, "ja"}};
    return {{LangEnglish, "en"}, {LangGerman, "de"}};
}

std::string ArtifactPath(const std::string& suffix)
{
    CreateDirectoryA("..\\artifacts", nullptr);
    CreateDirectoryA("..\\artifacts\\ui", nullptr);
    return "..\\artifacts\\ui\\custom_page_preview_" + suffix + ".png";
}

// The buttons of the page and their texts.
struct Caption {
    int id;
    const LocalizedText* text;
};
const Caption kCaptions[] = {
    {kPreviewButton, &TextPreview}, {kScanButton, &TextScan}, {kRangeTool, &TextRange},
    {kZoomTool, &TextZoom},         {887, &TextUnit},         {1033, &TextReset},
    {882, &TextCalibrate},          {1026, &TextInvertImage},
};

// Room a button's own drawing takes beside its text: the box of a check
// box or radio, the edges of a push button.
int ButtonRoom(HWND control)
{
    const LONG style = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
    switch (style) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return GetSystemMetrics(SM_CXMENUCHECK) + 4;
    case BS_GROUPBOX:
        return 16;
    default:
        return 6;
    }
}

// Why the visible control does not show its caption whole, or "".
std::string ClippedCaption(HWND control)
{
    char cls[32] = "", text[512] = "";
    GetClassNameA(control, cls, sizeof cls);
    GetWindowTextA(control, text, sizeof text);
    const bool button = lstrcmpiA(cls, "Button") == 0;
    if (!text[0] || (!button && lstrcmpiA(cls, "Static") != 0))
        return "";
    if (!button && (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) > SS_RIGHT)
        return "";  // pictures, frames and owner-drawn statics
    RECT client;
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT need = {0, 0, 0, 0};
    DrawTextA(dc, text, -1, &need, DT_CALCRECT | DT_SINGLELINE);
    const bool multiLine = button ? (GetWindowLongA(control, GWL_STYLE) & BS_MULTILINE) != 0
                                  : (GetWindowLongA(control, GWL_STYLE) & SS_LEFTNOWORDWRAP) == 0;
    RECT wrapped = {0, 0, client.right - (button ? ButtonRoom(control) : 0), 0};
    if (multiLine)
        DrawTextA(dc, text, -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    const int width = client.right - (button ? ButtonRoom(control) : 0);
    const std::string what = std::string(cls) + " " + std::to_string(GetDlgCtrlID(control)) + " \"" + text + "\"";
    if (!multiLine && need.right > width)
        return what + " needs " + std::to_string(need.right) + " pixels, has " + std::to_string(width);
    if (multiLine && (wrapped.bottom > client.bottom || wrapped.right > width))
        return what + " needs " + std::to_string(wrapped.right) + " x " + std::to_string(wrapped.bottom) +
               " pixels, has " + std::to_string(width) + " x " + std::to_string(client.bottom);
    return "";
}

class CUSTOM_PAGE_LOOK_SUITE : public CustomPageFixture {};

TEST_F(CUSTOM_PAGE_LOOK_SUITE, PreviewedChartWithAFrameInTheSystemsLanguages)
{
    OpenWithChart(0, 0, 1100, 850);
    for (const auto& language : SystemLanguages()) {
        ProfileFixture::WriteInt("MAIN", "Language", language.first);
        const int l = language.first - kFirstLanguage;
        theApp.m_TwainState = 4;
        theApp.m_ScanSettings.top = 0;
        theApp.m_ScanSettings.left = 0;
        theApp.m_ScanSettings.bottom = 1100;
        theApp.m_ScanSettings.right = 850;
        bool captured = false;
        std::vector<std::string> failures, captions, expected;
        std::string userDefined, width;
        CSheetSteps steps;
        ShowCustomPage(steps);
        Preview(steps);
        // The letter frame's lower right handle (inside its corner) drawn up
        // to frame the squares.
        steps.Do([] {
            const SIZE client = PreviewClientSize();
            DragInPreview(POINT{client.cx * 850 / 850 - 3, client.cy * 1100 / 1400 - 3}, PreviewPoint(6.5, 2.25));
        });
        steps.Wait(300);
        steps.Do([&] {
            HWND sheet = FindPropertySheet();
            HWND page = Page();
            UpdateWindow(sheet);
            captured = CaptureWindowPng(sheet, ArtifactPath(language.second));
            for (const Caption& c : kCaptions)
                captions.push_back(ItemText(page, c.id));
            userDefined = SelectedText(kScanSizeList);
            width = ItemText(page, kWidthText);
            RECT client;
            GetClientRect(page, &client);
            for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (!IsWindowVisible(child))
                    continue;
                RECT r;
                GetWindowRect(child, &r);
                MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
                if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom)
                    failures.push_back("control " + std::to_string(GetDlgCtrlID(child)) + " reaches past the page");
                const std::string clipped = ClippedCaption(child);
                if (!clipped.empty())
                    failures.push_back(clipped);
            }
        });
        Key(steps, VK_ESCAPE);
        EXPECT_EQ(std::vector<int>{-1}, EnableWithSheet(steps)) << language.second;
        EndSession();

        for (const Caption& c : kCaptions)
            expected.push_back(c.text->text[l]);
        EXPECT_TRUE(captured) << language.second;
        EXPECT_EQ(expected, captions) << language.second;
        EXPECT_EQ(TextUserDefined.text[l], userDefined) << language.second;
        EXPECT_EQ(std::string(TextWidth.text[l]) + ":", width.substr(0, width.find(':') + 1)) << language.second;
        EXPECT_TRUE(failures.empty()) << language.second << " " << ::testing::PrintToString(failures);
    }
}

}  // namespace
