// The calibration and cleaning dialog: each action against the paper
// sensor's answers, the calibration's result and a library without
// IO_CalibrateScanner, seen through the message boxes, the device calls and
// the dialog's result; and its texts by language.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "source/core/data_source_app.h"
#include "source/ui/calibration_dlg.h"
#include "source/ui/calibration_res.h"
#include "source/ui/localized_text.h"
#include "tests/settings/temp_profile.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/fake_device_table.h"

namespace {

// The caption of the result boxes. The prompts carry an empty one, and the test relies on that
// difference to know which boxes must offer Cancel.
const char kCaption[] = "Calibration Page";
const char kInsertCalibrationPaper[] =
    "Insert the black & white calibration paper provided , and press the Calibrate button.";
const char kInsertCleanPaper[] =
    "Insert the Clean Paper then press the Clean button. Alcohol or similar liquid solution is recommended to be "
    "dropped on the Clean Paper if the pollution can not be cleaned out by Clean Paper.";
const char kInsertItem[] = "Please insert the item to be scanned into the scanner now.";
const char kDone[] = "The calibration data is successfully updated.\n\nYou should have a better picture for the next scanning!";
const char kFailed[] =
    "The calibration process has failed.\n\nCheck if the Calibration Paper is inserted properly and the scanner is "
    "ready.";

// What the user does in the dialog.
enum class Action { Calibrate, Enter, Clean, CancelButton, Escape, CloseBox };

// Carries out one user action from inside the driver's callback. The messages are posted, not
// sent, so the callback returns before the dialog acts on them; a sent click would open the
// message boxes while the callback was still running.
void Perform(Action action, HWND dialog)
{
    switch (action) {
    case Action::Calibrate:
        // BM_CLICK makes the button notify its parent as a real mouse click does, so the dialog's
        // own command handling is what runs.
        PostMessageA(GetDlgItem(dialog, IDC_CALIBRATE), BM_CLICK, 0, 0);
        break;
    case Action::Enter:
        // Typed with the focus where it starts, on the Calibrate button.
        PostKey(GetDlgItem(dialog, IDC_CALIBRATE), VK_RETURN);
        break;
    case Action::Clean:
        PostMessageA(GetDlgItem(dialog, IDC_CLEAN), BM_CLICK, 0, 0);
        break;
    case Action::CancelButton:
        PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        break;
    case Action::Escape:
        PostKey(dialog, VK_ESCAPE);
        break;
    case Action::CloseBox:
        // Takes the route of the title bar's close box: the default handling of SC_CLOSE turns it
        // into WM_CLOSE.
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}

// A message box the case expects, together with the answer it gets. The first three fields are
// compared with what was seen, while answer is fed to the driver beforehand.
struct Box {
    const char* caption;
    const char* text;
    const char* icon;
    int answer;
};

// One row of the table. The action, paper, calibration and the two without flags set up the run;
// boxes, calls and result are what it must produce, with boxes and calls in the order they occur.
struct Case {
    const char* name;
    Action action;
    std::vector<int> paper;  // the sensor's answers
    int calibration;         // the calibration's result
    // With this set, the expected call is IO_DoCalibration, which takes the place of
    // IO_CalibrateScanner.
    bool withoutCalibrateScanner;
    bool withoutLibrary;
    std::vector<Box> boxes;
    std::vector<std::string> calls;
    INT_PTR result;
};

// The prompt after the Calibrate button finds no paper. Answering IDOK leads to another look at
// the sensor, IDCANCEL gives the action up. The empty icon means that none is expected.
const Box PromptCalibrationPaper(int answer)
{
    return {"", kInsertCalibrationPaper, "", answer};
}

// The Enter key calibrates too, but asks for the item to be scanned and not for the calibration
// paper, so it needs a prompt of its own.
const Box PromptItem(int answer)
{
    return {"", kInsertItem, "", answer};
}

// The prompt for cleaning. No result box follows a cleaning, so this is the only kind of box the
// cleaning cases list.
const Box PromptCleanPaper(int answer)
{
    return {"", kInsertCleanPaper, "", answer};
}

// The result boxes offer nothing but OK, hence the fixed answer. A calibration result of 1 leads
// to this one, 0 to the failure box below.
const Box kDoneBox = {kCaption, kDone, "information", IDOK};
const Box kFailedBox = {kCaption, kFailed, "stop", IDOK};

class CalibrationDialogTest : public ::testing::Test {
protected:
    // The language has to be in the profile before a dialog is made, since the expected texts are
    // English. The paper source 2 is the number that the expected call IO_CalibrateScanner(2)
    // carries.
    void SetUp() override
    {
        m_Profile.WriteInt("MAIN", "Language", LangEnglish);
        theApp.m_ScanSettings.paperSource = 2;
    }
    void TearDown() override { EXPECT_EQ(0, m_Script.UnexpectedCount()) << m_Script.Describe(); }

    CTempProfile m_Profile;
    CDialogScript m_Script;
};

// Runs every row against a fake device of its own. In the second row the sensor answers 0, 0, 1:
// two prompts are confirmed, the third look finds paper, the calibration returns 0 and the failure
// box shows. The dialog still ends with IDOK, as it does after a cancelled prompt; only leaving it
// without an action gives IDCANCEL.
TEST_F(CalibrationDialogTest, ActionsAgainstPaperAndCalibrationResults)
{
    const std::string paper = "IO_IsPaperOn";
    const std::string calibrate = "IO_CalibrateScanner(2)";
    const Case cases[] = {
        {"calibrate with paper in", Action::Calibrate, {1}, 1, false, false, {kDoneBox}, {paper, calibrate}, IDOK},
        {"calibrate after two prompts, failing", Action::Calibrate, {0, 0, 1}, 0, false, false,
         {PromptCalibrationPaper(IDOK), PromptCalibrationPaper(IDOK), kFailedBox}, {paper, paper, paper, calibrate},
         IDOK},
        {"calibrate, prompt cancelled", Action::Calibrate, {0}, 1, false, false, {PromptCalibrationPaper(IDCANCEL)},
         {paper}, IDOK},
        {"calibrate without IO_CalibrateScanner", Action::Calibrate, {1}, 1, true, false, {kDoneBox},
         {paper, "IO_DoCalibration"}, IDOK},
        {"calibrate without IO_CalibrateScanner, failing", Action::Calibrate, {0, 1}, 0, true, false,
         {PromptCalibrationPaper(IDOK), kFailedBox}, {paper, paper, "IO_DoCalibration"}, IDOK},
        {"calibrate, sensor unreadable counts as paper", Action::Calibrate, {3}, 1, false, false, {kDoneBox},
         {paper, calibrate}, IDOK},
        {"Enter prompts for the item", Action::Enter, {0, 1}, 1, false, false, {PromptItem(IDOK), kDoneBox},
         {paper, paper, calibrate}, IDOK},
        {"Enter, prompt cancelled", Action::Enter, {0}, 1, false, false, {PromptItem(IDCANCEL)}, {paper}, IDOK},
        {"Enter with paper in, failing", Action::Enter, {1}, 0, false, false, {kFailedBox}, {paper, calibrate}, IDOK},
        {"clean after a prompt", Action::Clean, {0, 1}, 1, false, false, {PromptCleanPaper(IDOK)},
         {paper, paper, "IO_Clean"}, IDOK},
        {"clean, prompt cancelled", Action::Clean, {0, 0}, 1, false, false,
         {PromptCleanPaper(IDOK), PromptCleanPaper(IDCANCEL)}, {paper, paper}, IDOK},
        {"clean with paper in", Action::Clean, {1}, 1, false, false, {}, {paper, "IO_Clean"}, IDOK},
        {"Cancel button", Action::CancelButton, {1}, 1, false, false, {}, {}, IDCANCEL},
        {"Escape", Action::Escape, {1}, 1, false, false, {}, {}, IDCANCEL},
        {"close box", Action::CloseBox, {1}, 1, false, false, {}, {}, IDCANCEL},
        // Without a library the sensor is never asked; only Cancel ends the
        // prompts, and the dialog still ends with IDOK.
        {"no library: calibrate", Action::Calibrate, {1}, 1, false, true,
         {PromptCalibrationPaper(IDOK), PromptCalibrationPaper(IDOK), PromptCalibrationPaper(IDCANCEL)}, {}, IDOK},
        {"no library: Enter", Action::Enter, {1}, 1, false, true, {PromptItem(IDCANCEL)}, {}, IDOK},
        {"no library: clean", Action::Clean, {1}, 1, false, true, {PromptCleanPaper(IDOK), PromptCleanPaper(IDCANCEL)},
         {}, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that neither the recorded calls nor unused sensor answers
        // reach the next one.
        CFakeDeviceTable device;
        device.SetPaperSequence(c.paper);
        device.SetCalibrationResult(c.calibration);
        // Both changes to the device come before the dialog is made, so the dialog never sees the
        // full table in these cases.
        if (c.withoutCalibrateScanner)
            device.RemoveCalibrateScanner();
        if (c.withoutLibrary)
            device.UnloadLibrary();

        CDialogDriver driver(m_Script);
        // The answers go in the order in which the boxes are expected: the first box gets the
        // first answer.
        std::vector<int> answers;
        for (const Box& b : c.boxes)
            answers.push_back(b.answer);
        driver.AnswerBoxes(answers);
        // Stays null unless the callback ran, which the check after DoModal uses. It also serves
        // as the expected owner of the boxes.
        HWND shown = nullptr;
        driver.OnDialogWith(IDC_CALIBRATE, [&](HWND d) {
            shown = d;
            Perform(c.action, d);
        });

        // Made only now, because DoModal returns after the dialog has closed: the answers and the
        // callback must already be in place.
        CCalibrationDlg dialog(nullptr, IDD_CALIBRATION);
        EXPECT_EQ(c.result, dialog.DoModal());
        ASSERT_NE(nullptr, shown);

        // The counts must agree before the loop below uses one index for both lists.
        ASSERT_EQ(c.boxes.size(), driver.Boxes().size()) << driver.Describe();
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            const BoxRecord& seen = driver.Boxes()[i];
            EXPECT_EQ(c.boxes[i].caption, seen.caption) << "box " << i;
            EXPECT_EQ(c.boxes[i].text, seen.text) << "box " << i;
            EXPECT_EQ(c.boxes[i].icon, seen.icon) << "box " << i;
            // Prompts offer Cancel; the results only OK.
            EXPECT_EQ(c.boxes[i].caption[0] == '\0', seen.hasCancel) << "box " << i;
            // The boxes must belong to the calibration dialog itself, so that it is the window
            // they block.
            EXPECT_EQ(shown, seen.owner) << "box " << i;
        }
        EXPECT_EQ(0, driver.UnexpectedCount()) << driver.Describe();
        // Compares number, order and arguments of the calls at once. For a confirmed prompt the
        // list holds the sensor call twice, once before the prompt and once after it.
        EXPECT_EQ(c.calls, device.Calls()) << device.Describe();
    }
}

// Opens the dialog once per language and closes it without an action. The profile is rewritten
// each time and the dialog made afterwards, so each dialog must take up the language in force at
// that moment.
TEST_F(CalibrationDialogTest, TextsAndButtonsFollowTheLanguage)
{
    const struct {
        int language;
        const char* calibrate;
        const char* clean;
        const char* cancel;
    } languages[] = {
        {LangEnglish, "C&alibrate", "Cle&an", "Cancel"},
        {LangFrench, "C&alibrate", "Cle&an", "Annuler"},
        {LangGerman, "Kalibrieren", "Reinigen", "Abbrechen"},
        {LangDutch, "Kalibreren", "Reinigen", "Annuleren"},
    };
    // One device serves all the languages, as none of the dialogs should call it; the check after
    // the loop covers them together.
    CFakeDeviceTable device;
    for (const auto& l : languages) {
        m_Profile.WriteInt("MAIN", "Language", l.language);
        CDialogDriver driver(m_Script);
        std::vector<std::string> texts;
        std::string caption;
        driver.OnDialogWith(IDC_CALIBRATE, [&](HWND d) {
            char text[256] = "";
            GetWindowTextA(d, text, sizeof(text));
            // Copied out while the window exists. After DoModal there is no window left to ask.
            caption = text;
            // The same order as calibrate, clean and cancel in the table, since the texts are
            // compared as one list.
            for (int id : {IDC_CALIBRATE, IDC_CLEAN, IDCANCEL})
                texts.push_back(ItemText(d, id));
            // The high word of 0 equals BN_CLICKED, so this looks to the dialog like a click on
            // Cancel.
            PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        });
        CCalibrationDlg dialog(nullptr, IDD_CALIBRATION);
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
        EXPECT_EQ(std::vector<std::string>({l.calibrate, l.clean, l.cancel}), texts) << l.language;
        // The table starts at kFirstLanguage, so the language number has to be reduced by it to
        // give the index.
        EXPECT_EQ(TextCalibrationPage.text[l.language - kFirstLanguage], caption) << l.language;
    }
    EXPECT_TRUE(device.Calls().empty());
}

// Checks the three long texts, which the dialog fills in at run time. The language is the English
// that SetUp wrote.
TEST_F(CalibrationDialogTest, TableTextsReplaceThePlaceholders)
{
    CFakeDeviceTable device;
    CDialogDriver driver(m_Script);
    std::vector<std::string> texts;
    bool noPrefix = true;
    driver.OnDialogWith(IDC_CALIBRATE, [&](HWND d) {
        for (int id : {IDC_CALIBRATION_INTRO, IDC_CALIBRATE_TEXT, IDC_CLEAN_TEXT}) {
            texts.push_back(ItemText(d, id));
            // A static control without SS_NOPREFIX takes an ampersand as the mark of an underlined
            // letter and hides it. One control without the style turns the flag false for good.
            noPrefix = noPrefix && (GetWindowLongA(GetDlgItem(d, id), GWL_STYLE) & SS_NOPREFIX);
        }
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    CCalibrationDlg dialog(nullptr, IDD_CALIBRATION);
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    const std::vector<std::string> expected = {
        "To always get the best results, this dialog box will appear when you press the Calibrate button in the "
        "Custom Settings page, or in the situation that you haven't made the calibration before.",
        kInsertCalibrationPaper, kInsertCleanPaper};
    EXPECT_EQ(expected, texts);
    // "black & white" shows its ampersand.
    EXPECT_TRUE(noPrefix);
}

// A modal dialog has to block the window it was opened from and free it again at the end, so the
// owner is looked at once during DoModal and once after it.
TEST_F(CalibrationDialogTest, OwnerIsDisabledWhileItRuns)
{
    CFakeDeviceTable device;
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    CDialogDriver driver(m_Script);
    BOOL enabled = TRUE;
    driver.OnDialogWith(IDC_CALIBRATE, [&](HWND d) {
        // Only valid here, while the modal loop runs; the result is kept for the check after it.
        enabled = IsWindowEnabled(owner.m_hWnd);
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    CCalibrationDlg dialog(&owner, IDD_CALIBRATION);
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
}

}  // namespace
