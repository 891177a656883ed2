// How the sheet looks in each language on a system of its code page: the
// tab titles and page texts from the tables, the pictures at their template
// size, the language page's controls inside the page under its font, and a
// screenshot of every page kept under artifacts/ui of the build. The same
// program runs on an English, a Traditional Chinese and a Japanese system.
#include <windows.h>

#include <string>
#include <vector>

#include "sheet_fixture.h"
#include "source/ui/localized_text.h"
#include "source/ui/sheet_res.h"
#include "tests/support/window_capture.h"

namespace {

// The languages shown on this system, with their files' suffixes.
std::vector<std::pair<int, std::string>> SystemLanguages()
{
    // The texts pass through ANSI window functions, so a language can be checked only where the
    // system code page holds its characters. English and German share the default branch and are
    // both run there.
    switch (GetACP()) {
    case 950:
        return {{LangChineseTraditional, "zh_TW"}};
    case 932:
        return {{LangJapanese, "ja"}};
    default:
        return {{LangEnglish, "en"}, {LangGerman, "de"}};
    }
}

std::string ArtifactPath(const std::string& name, const std::string& suffix)
{
    CreateDirectoryA("..\\artifacts", nullptr);
    CreateDirectoryA("..\\artifacts\\ui", nullptr);
    return "..\\artifacts\\ui\\" + name + "_" + suffix + ".png";
}

std::string PageName(int page)
{
    static const char* const names[] = {"preset", "custom", "info", "language"};
    return std::string("sheet_") + names[page];
}

struct Picture {
    int page;
    int id;
    int width, height;  // dialog units
};

// The page numbers are sheet indexes from 0 to 3, and the sizes repeat those of the dialog
// templates, so a change to a template has to be made here as well.
const Picture kPictures[] = {
    {0, IDC_PRESET_PHOTO, 48, 70},   {0, IDC_PRESET_MAGAZINE, 48, 70},    {2, IDC_INFO_PICTURE, 159, 32},
    {3, IDC_LANG_ENGLISH, 68, 36},   {3, IDC_LANG_JAPANESE, 68, 36},      {3, IDC_LANG_DUTCH, 68, 36},
    {3, IDC_LANG_MAP, 199, 96},
};

class SHEET_LOOK_SUITE : public SheetFixture {};

TEST_F(SHEET_LOOK_SUITE, EveryPageInTheSystemsLanguages)
{
    OpenOnSimulator();
    for (const auto& language : SystemLanguages()) {
        ProfileFixture::WriteInt("MAIN", "Language", language.first);
        // The text tables are indexed from 0, while language numbers start at kFirstLanguage.
        const int l = language.first - kFirstLanguage;
        // MSG_ENABLEDS belongs to TWAIN state 4, so every language starts from there on the one
        // opened source.
        theApp.m_TwainState = 4;
        std::vector<std::string> titles, failures;
        std::vector<std::string> infoTexts;
        bool captured = true;
        // From here on the code only queues steps; they run inside EnableWithSheet below. The
        // locals they capture by reference must therefore live until that call returns.
        CSheetSteps steps;
        WaitForSheet(steps, 0);
        for (int page = 0; page < 4; ++page) {
            if (page) {
                steps.Do([page] { PostMessageA(FindPropertySheet(), PSM_SETCURSEL, static_cast<WPARAM>(page), 0); });
                WaitForSheet(steps, page);
            }
            // The page number is captured by value because the loop has moved on by the time the
            // step runs.
            steps.Do([&, page] {
                HWND sheet = FindPropertySheet();
                HWND shown = CurrentPage(sheet);
                // Forces any pending painting through before the picture is taken.
                UpdateWindow(sheet);
                captured &= CaptureWindowPng(sheet, ArtifactPath(PageName(page), language.second));
                for (const Picture& p : kPictures) {
                    if (p.page != page)
                        continue;
                    RECT expected = {0, 0, p.width, p.height};
                    // Converts dialog units to pixels with the font of the page itself: at a base
                    // width of 6 pixels, 48 units become 48 * 6 / 4 = 72. As left and top are 0,
                    // right and bottom come out as the size.
                    MapDialogRect(shown, &expected);
                    const RECT actual = ControlRect(shown, p.id);
                    if (actual.right - actual.left != expected.right || actual.bottom - actual.top != expected.bottom)
                        failures.push_back("picture " + std::to_string(p.id) + " is not at its template size");
                }
                RECT client;
                GetClientRect(shown, &client);
                for (HWND child = GetWindow(shown, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                    RECT r;
                    GetWindowRect(child, &r);
                    // Brings the screen rectangle into page coordinates. Right and bottom are
                    // exclusive, so a control that ends exactly on the page's edge passes; hidden
                    // controls are not judged.
                    MapWindowPoints(nullptr, shown, reinterpret_cast<POINT*>(&r), 2);
                    if (IsWindowVisible(child) && (r.right > client.right || r.bottom > client.bottom))
                        failures.push_back("control " + std::to_string(GetDlgCtrlID(child)) + " of page " +
                                           std::to_string(page) + " reaches past the page");
                }
                if (page == 2) {
                    // The labels are read while their page is the current one, because ItemText
                    // looks them up on the page shown.
                    for (int id : {IDC_INFO_INTERFACE_LABEL, IDC_INFO_ADDRESS_LABEL, IDC_INFO_CONFIG_LABEL,
                                   IDC_INFO_VERSION_LABEL, IDC_INFO_DATE_LABEL})
                        infoTexts.push_back(ItemText(shown, id));
                }
            });
        }
        steps.Do([&] {
            for (int i = 0; i < 4; ++i)
                titles.push_back(TabTitle(FindPropertySheet(), i));
            PostMessageA(FindPropertySheet(), PSM_SETCURSEL, 0, 0);
        });
        // The preset page under the cursor, and the preset editor.
        WaitForSheet(steps, 0);
        steps.Do([] { PostMouseAtControl(CurrentPage(FindPropertySheet()), IDC_PRESET_MAGAZINE, WM_MOUSEMOVE); });
        steps.Wait(100);
        steps.Do([&] {
            captured &= CaptureWindowPng(FindPropertySheet(), ArtifactPath("sheet_preset_hover", language.second));
        });
        std::vector<std::string> editorTexts;
        // Set by the dialog handler and polled by a later step, so the editor's steps hold back
        // until its window exists.
        HWND editor = nullptr;
        m_Driver.OnDialogWith(IDC_EDITOR_RESOLUTION, [&](HWND shown) {
            editor = shown;
            SetWindowPos(shown, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        });
        steps.Do([] { PostMouseAtControl(CurrentPage(FindPropertySheet()), IDC_PRESET_MAGAZINE, WM_RBUTTONDOWN); });
        steps.Add([&] { return editor != nullptr; });
        steps.Wait(200);
        // The picture and the texts must be taken before the click on Cancel, which ends the
        // editor.
        steps.Do([&] {
            UpdateWindow(editor);
            captured &= CaptureWindowPng(editor, ArtifactPath("preset_editor", language.second));
            char caption[128] = "";
            GetWindowTextA(editor, caption, sizeof(caption));
            editorTexts = {caption, ItemText(editor, IDOK), ItemText(editor, IDCANCEL),
                           ItemText(editor, IDC_EDITOR_DEFAULT), ItemText(editor, IDC_EDITOR_COLOR)};
            PostClick(editor, IDCANCEL);
        });
        steps.Wait(200);
        // Escape goes to the sheet, which is still open behind the closed editor; the pause before
        // it gives the editor time to go away.
        Key(steps, VK_ESCAPE);
        EnableWithSheet(steps);
        // Clears the queue and returns the source to state 4, so that nothing carries over into
        // the next language.
        Notices();
        DisableSource();

        EXPECT_TRUE(captured) << language.second;
        EXPECT_TRUE(failures.empty()) << language.second << " " << ::testing::PrintToString(failures);
        EXPECT_EQ((std::vector<std::string>{TextPredefinedSetting.text[l], TextCustomSettings.text[l],
                                            TextInformation.text[l], TextLanguage.text[l]}),
                  titles);
        // The editor's caption is expected to be the same text as the title of the first tab.
        EXPECT_EQ((std::vector<std::string>{TextPredefinedSetting.text[l], TextOK.text[l], TextCancel.text[l],
                                            TextDefault.text[l], TextColor.text[l]}),
                  editorTexts);
        // The library's labels stay English in every language.
        EXPECT_EQ((std::vector<std::string>{TextInterfaceMode.text[l], TextIoAddress.text[l], "dll config:",
                                            "dll version:", "dll date:"}),
                  infoTexts);
    }
}

}  // namespace
