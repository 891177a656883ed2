// The preset editor, opened by a right click on a preset's picture in the
// sheet of MSG_ENABLEDS, on a fake library whose highest resolution the
// test chooses.
#include <windows.h>

#include <string>
#include <vector>

#include "sheet_fixture.h"
#include "source/core/presets.h"
#include "source/ui/localized_text.h"
#include "source/ui/sheet_res.h"

namespace {

// Opens the preset editor through the sheet, records what its controls show, acts on it, and
// compares the stored profile keys and the description on the page with what is expected. Edit
// carries the whole pass: it registers a handler for the dialog, queues the mouse steps, runs the
// sheet and returns the editor's state from before the action. Tests write their profile values
// first, call Edit, then read the keys back with Stored. The small helpers read the combo boxes
// and radio buttons.
std::vector<std::string> ListItems(HWND dialog, int id)
{
    std::vector<std::string> items;
    HWND list = GetDlgItem(dialog, id);
    const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

std::string Selected(HWND dialog, int id)
{
    HWND list = GetDlgItem(dialog, id);
    const int index = static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0));
    if (index < 0)
        return "<none>";
    char text[256] = "";
    SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// Returns the number the profile stores for the checked button: 1, 2 or 4. A 0 means that no
// button is checked, as for a stored mode of 3.
int CheckedMode(HWND dialog)
{
    if (IsDlgButtonChecked(dialog, IDC_EDITOR_GRAY))
        return 1;
    if (IsDlgButtonChecked(dialog, IDC_EDITOR_BLACK_WHITE))
        return 2;
    if (IsDlgButtonChecked(dialog, IDC_EDITOR_COLOR))
        return 4;
    return 0;
}

struct EditorView {
    std::vector<std::string> resolutions;
    std::string resolution, paper, caption;
    // Stays -1 when the editor never opened, unlike the 0 that CheckedMode gives for an editor
    // without a checked button.
    int mode = -1;
    bool filter = false;
};

class PresetEditorTest : public SheetFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        OpenOnFake();
    }
    // Right click on preset n, then act on the editor it opens; afterwards
    // the description of preset n as the page shows it under the cursor.
    EditorView Edit(int preset, const std::function<void(HWND)>& act, std::string* description = nullptr)
    {
        // Indexed by preset number, with an unused entry at 0. Being static, the array can be used
        // in the step lambdas without a capture.
        static const int pictures[] = {0, IDC_PRESET_FAX, IDC_PRESET_EMAIL, IDC_PRESET_OCR, IDC_PRESET_PHOTO,
                                       IDC_PRESET_MAGAZINE};
        EditorView view;
        // Registered before the sheet runs, so it is ready when the right click brings up the
        // editor. The state is read before act, which may change the controls or close the dialog.
        m_Driver.OnDialogWith(IDC_EDITOR_RESOLUTION, [&view, act](HWND editor) {
            view.resolutions = ListItems(editor, IDC_EDITOR_RESOLUTION);
            view.resolution = Selected(editor, IDC_EDITOR_RESOLUTION);
            view.paper = Selected(editor, IDC_EDITOR_SCAN_SIZE);
            view.mode = CheckedMode(editor);
            view.filter = IsDlgButtonChecked(editor, IDC_EDITOR_FILTER) == BST_CHECKED;
            char caption[128] = "";
            GetWindowTextA(editor, caption, sizeof(caption));
            view.caption = caption;
            act(editor);
        });
        theApp.m_TwainState = 4;
        CSheetSteps steps;
        WaitForSheet(steps, 0);
        steps.Do([preset] { PostMouseAtControl(CurrentPage(FindPropertySheet()), pictures[preset], WM_RBUTTONDOWN); });
        // Gives the editor time to appear. Without the pause the next step could find no editor
        // yet, take it for closed and let the steps go on too early.
        steps.Wait(300);
        steps.Add([] {
            HWND editor = FindWindowA("#32770", TextPredefinedSetting.text[0]);
            return editor == nullptr || !IsWindowVisible(editor);
        });
        // The description is read only after the mouse has moved over the picture and the page has
        // had 60 ms to react, so it reflects what the editor stored.
        steps.Do([preset] { PostMouseAtControl(CurrentPage(FindPropertySheet()), pictures[preset], WM_MOUSEMOVE); });
        steps.Wait(60);
        steps.Do([description] {
            if (description)
                *description = ItemText(CurrentPage(FindPropertySheet()), IDC_PRESET_DESCRIPTION);
        });
        Key(steps, VK_ESCAPE);
        EnableWithSheet(steps);
        Notices();
        DisableSource();
        return view;
    }
    // The -1 makes the search cover the list from its first entry. A text that is not in the list
    // gives CB_ERR, which as an index clears the selection, so the text must match an entry
    // exactly.
    static void Choose(HWND editor, int list, const char* text)
    {
        HWND box = GetDlgItem(editor, list);
        SendMessageA(box, CB_SETCURSEL, SendMessageA(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                     reinterpret_cast<LPARAM>(text)), 0);
    }
    static std::vector<std::string> Stored(const char* section)
    {
        return {ProfileFixture::Read(section, "mode"), ProfileFixture::Read(section, "dpi"),
                ProfileFixture::Read(section, "paper"), ProfileFixture::Read(section, "filter")};
    }
};

TEST_F(PresetEditorTest, ResolutionListsUpToTheScannersHighest)
{
    // 500 appears only where it is itself the highest: the list for 9600 goes from 400 to 600. A
    // highest of 100 still lists entries up to 200.
    const struct {
        int highest;
        std::vector<std::string> expected;
    } cases[] = {
        {500, {"50", "75", "100", "150", "200", "300", "400", "500"}},
        {9600, {"50", "75", "100", "150", "200", "300", "400", "600", "1200", "2400", "4800", "9600"}},
        {100, {"50", "75", "100", "150", "200"}},
    };
    for (const auto& c : cases) {
        m_Fakes.Set("", "resolution", c.highest);
        const EditorView view = Edit(PRESET_FAX, [](HWND editor) { PostClick(editor, IDCANCEL); });
        EXPECT_EQ(c.expected, view.resolutions) << c.highest;
    }
}

// The stored values are, in order, mode 4 for colour, 500 dpi, paper 6 for the business card and
// filter 1. The second Edit cancels, so it shows what the first one stored.
TEST_F(PresetEditorTest, OkWritesTheFourKeysAndTheDescriptionFollows)
{
    m_Fakes.Set("", "resolution", 500);
    std::string description;
    const EditorView view = Edit(PRESET_EMAIL, [](HWND editor) {
        Choose(editor, IDC_EDITOR_RESOLUTION, "500");
        Choose(editor, IDC_EDITOR_SCAN_SIZE, "Business card (2.2\" x 3.5\")");
        // Checks the colour button and clears the others in the id range, as a person's click
        // would.
        CheckRadioButton(editor, IDC_EDITOR_BLACK_WHITE, IDC_EDITOR_COLOR, IDC_EDITOR_COLOR);
        CheckDlgButton(editor, IDC_EDITOR_FILTER, BST_CHECKED);
        PostClick(editor, IDOK);
    }, &description);
    // The e-mail preset's defaults as the editor opened them.
    EXPECT_EQ("150", view.resolution);
    EXPECT_EQ("A4 size (8.3\" x 11.7\")", view.paper);
    EXPECT_EQ(1, view.mode);
    EXPECT_FALSE(view.filter);
    EXPECT_EQ("Pre-defined Setting", view.caption);
    EXPECT_EQ((std::vector<std::string>{"4", "500", "6", "1"}), Stored("EMAILSET"));
    EXPECT_EQ(std::string(TextPresetEmail.text[0]) +
                  "\n\nIt uses 500 dpi, Color, Business card (2.2\" x 3.5\"), and 'Descreen' filter applied.",
              description);
    // Reopened, the editor selects what was stored.
    const EditorView again = Edit(PRESET_EMAIL, [](HWND editor) { PostClick(editor, IDCANCEL); });
    EXPECT_EQ("500", again.resolution);
    EXPECT_EQ("Business card (2.2\" x 3.5\")", again.paper);
    EXPECT_EQ(4, again.mode);
    EXPECT_TRUE(again.filter);
}

TEST_F(PresetEditorTest, CancelWritesNothingAndDefaultRestores)
{
    ProfileFixture::WriteInt("PHOTOSET", "mode", 3);
    ProfileFixture::WriteInt("PHOTOSET", "dpi", 333);
    ProfileFixture::WriteInt("PHOTOSET", "paper", 12);
    // Comparing the whole text of the file catches a write to any section or key, not just to the
    // four read by Stored.
    const std::string before = ProfileFixture::Contents();
    const EditorView view = Edit(PRESET_PHOTO, [](HWND editor) {
        CheckDlgButton(editor, IDC_EDITOR_FILTER, BST_CHECKED);
        PostClick(editor, IDCANCEL);
    });
    // A mode the editor has no button for, a resolution and a paper no
    // entry shows.
    EXPECT_EQ(0, view.mode);
    EXPECT_EQ("<none>", view.resolution);
    EXPECT_EQ("<none>", view.paper);
    EXPECT_EQ(before, ProfileFixture::Contents());

    // OK as it stands: black and white, the stored resolution, no paper.
    Edit(PRESET_PHOTO, [](HWND editor) { PostClick(editor, IDOK); });
    // Mode 3 becomes 2 and paper 12 becomes 0, while 333 survives although no entry shows it. The
    // filter is 0, so the tick made before Cancel was not kept.
    EXPECT_EQ((std::vector<std::string>{"2", "333", "0", "0"}), Stored("PHOTOSET"));

    // No OK follows, so this click alone has to store the defaults and close the editor.
    Edit(PRESET_PHOTO, [](HWND editor) { PostClick(editor, IDC_EDITOR_DEFAULT); });
    EXPECT_EQ((std::vector<std::string>{"4", "150", "7", "0"}), Stored("PHOTOSET"));
}

// Both editors are cancelled, so the odd values reach the description unchanged. Mode 9 and paper
// 0 have no text and leave their places empty between the commas; the resolutions, not written
// here, are the presets' defaults.
TEST_F(PresetEditorTest, ModeSixtyFourReadsAsGreyAndAnOddModeHasNoName)
{
    ProfileFixture::WriteInt("FAXSET", "mode", 64);
    ProfileFixture::WriteInt("OCRSET", "mode", 9);
    ProfileFixture::WriteInt("OCRSET", "paper", 0);
    std::string grey, odd;
    Edit(PRESET_FAX, [](HWND editor) { PostClick(editor, IDCANCEL); }, &grey);
    Edit(PRESET_OCR, [](HWND editor) { PostClick(editor, IDCANCEL); }, &odd);
    EXPECT_EQ(std::string(TextPresetFax.text[0]) + "\n\nIt uses 200 dpi, Gray, A4 size (8.3\" x 11.7\")", grey);
    EXPECT_EQ(std::string(TextPresetOcr.text[0]) + "\n\nIt uses 300 dpi, , ", odd);
}

}  // namespace
