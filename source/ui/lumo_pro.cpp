/*
 * Builds the four-page sheet, runs it modally and turns the way it ends into a number for the
 * caller. A click on a preset or language picture posts IDOK, and OnOK then looks at the active
 * page to decide what to store and which result to return. A timer started in OnCreate polls the
 * paper sensor, and m_nPaperLatch carries its last finding from tick to tick. The page index
 * constants must match the order of the AddPage calls, since OnOK and OnActivate tell the pages
 * apart by index.
 */
#include "lumo_pro.h"

#include "../core/data_source_app.h"
#include "../core/device_library.h"
#include "../core/presets.h"
#include "../core/scan_settings_profile.h"
#include "calibration_dlg.h"
#include "calibration_res.h"
#include "custom_settings_page.h"
#include "info_page.h"
#include "language_page.h"
#include "localized_text.h"
#include "preset_page.h"
#include "sheet_res.h"

namespace {

const UINT_PTR kPaperTimer = 1;
const UINT kPaperTimerMs = 200;
const int kLatchFresh = 99;
const int kLatchFed = 1;
const int kLatchNoPaper = 0;
const int kApplyButton = 0x3021;
const int kCustomPageIndex = 1;
const int kLanguagePageIndex = 3;
const int kPresetPageIndex = 0;
// Picture numbers start at 1, so the first language, English, becomes 1 + 1209 = 1210.
const int kLanguageResultBase = 1209;

struct HelpContext {
    int control;
    DWORD context;
};
const HelpContext kHelpContexts[] = {
    {1, 17003},      {2, 17002},      {700, 19054},    {701, 19055},    {888, 19053},
    {890, 17071},    {1061, 19068},   {1062, 19069},   {1063, 19067},
};
const DWORD kDefaultHelpContext = 17050;

void CopyTitle(char* buffer, const LocalizedText& table)
{
    // lstrcpynA cuts a longer title to 63 characters and the terminator.
    lstrcpynA(buffer, GetText(table), kSheetTitleSize);
}

}  // namespace

IMPLEMENT_DYNAMIC(LumoPro, CPropertySheet)

BEGIN_MESSAGE_MAP(LumoPro, CPropertySheet)
    ON_WM_CREATE()
    ON_WM_SHOWWINDOW()
    ON_COMMAND(IDC_SHEET_CALIBRATE, OnCalibrate)
    ON_WM_ACTIVATE()
    ON_WM_HELPINFO()
    ON_WM_TIMER()
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

LumoPro::LumoPro(LPCSTR caption, CWnd* parent, UINT startPage)
    : CPropertySheet(caption, parent, startPage),
      m_nPaperLatch(kLatchFresh),
      m_pPresetPage(new CPresetPage(IDD_PRESET_PAGE)),
      m_pCustomPage(new CCustomSettingsPage(IDD_CUSTOM_SETTINGS_PAGE)),
      m_pInfoPage(new CInfoPage(IDD_INFO_PAGE)),
      m_pLanguagePage(new language(IDD_LANGUAGE_PAGE))
{
    CopyTitle(m_szPresetTitle, TextPredefinedSetting);
    CopyTitle(m_szCustomTitle, TextCustomSettings);
    CopyTitle(m_szInfoTitle, TextInformation);
    CopyTitle(m_szLanguageTitle, TextLanguage);
    m_pPresetPage->SetTitle(m_szPresetTitle);
    m_pCustomPage->SetTitle(m_szCustomTitle);
    m_pInfoPage->SetTitle(m_szInfoTitle);
    m_pLanguagePage->SetTitle(m_szLanguageTitle);
    AddPage(m_pPresetPage);
    AddPage(m_pCustomPage);
    AddPage(m_pInfoPage);
    AddPage(m_pLanguagePage);
}

LumoPro::~LumoPro()
{
    // The sheet owns the pages it made with new; they go before the base class destructor runs.
    delete m_pPresetPage;
    delete m_pCustomPage;
    delete m_pInfoPage;
    delete m_pLanguagePage;
}

int LumoPro::OnCreate(LPCREATESTRUCTA cs)
{
    if (CPropertySheet::OnCreate(cs) == -1)
        return -1;
    m_nPaperLatch = kLatchFresh;
    SetTimer(kPaperTimer, kPaperTimerMs);
    return 0;
}

void LumoPro::OnShowWindow(BOOL show, UINT status)
{
    CPropertySheet::OnShowWindow(show, status);
    if (!show)
        return;
    CRect sheet, apply;
    GetWindowRect(&sheet);
    CWnd* applyButton = GetDlgItem(kApplyButton);
    if (!applyButton)
        return;
    // Both rectangles are in screen coordinates, so the top of the Apply button less the top of
    // the sheet is the height to keep: 520 - 100 leaves 420. Centring comes last because it
    // depends on the new size.
    applyButton->GetWindowRect(&apply);
    applyButton->ShowWindow(SW_HIDE);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->ShowWindow(SW_HIDE);
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->ShowWindow(SW_HIDE);
    // The button row is cut off.
    MoveWindow(0, 0, sheet.Width(), apply.top - sheet.top, TRUE);
    CenterWindow();
}

void LumoPro::OnTimer(UINT_PTR id)
{
    // With paper in at the start the latch stays 99 and nothing is fed; removing it sets 0, and
    // the next sheet sets 1 and is fed once, as later ticks find 1 rather than 0. With auto-feed
    // off the latch keeps its value.
    if (g_AutoFeed && id == kPaperTimer) {
        // Any answer but 0 counts as paper, an unreadable sensor too.
        if (theApp.m_hDeviceLib && DeviceIsPaperOn()) {
            // A sheet that lay there when the sheet opened is left alone.
            if (m_nPaperLatch == kLatchNoPaper) {
                m_nPaperLatch = kLatchFed;
                DeviceFeedOn();
            }
        } else {
            m_nPaperLatch = kLatchNoPaper;
        }
    }
    CPropertySheet::OnTimer(id);
}

void LumoPro::OnOK()
{
    int result = kSheetResultNone;
    switch (GetActiveIndex()) {
    case kCustomPageIndex:
        // The settings take over the controls' values before they are saved; in the other order
        // the last edits would be missed.
        m_pCustomPage->SaveControls();
        SaveScanSettings(nullptr);
        result = kSheetResultCustom;
        break;
    case kLanguagePageIndex:
        // OK before any picture was clicked chooses nothing: the sheet
        // stays open and the profile keeps its language.
        if (m_pLanguagePage->Selection() < 1)
            return;
        result = m_pLanguagePage->Selection() + kLanguageResultBase;
        AfxGetApp()->WriteProfileInt("MAIN", "Language", result);
        break;
    case kPresetPageIndex:
        // With no picture clicked the selection is -1 and the result 999, which is raised to 1001,
        // so plain OK applies preset 1. The fourth picture gives 1004 and applies preset 4.
        result = kSheetResultCustom + m_pPresetPage->Selection();
        if (result < kSheetResultCustom + 1)
            result = kSheetResultCustom + 1;
        ApplyPreset(&theApp.m_ScanSettings, result - kSheetResultCustom);
        break;
    default:
        MessageBox("coding error #1999081101", nullptr, MB_OK);
        result = kSheetResultNone;
        break;
    }
    EndDialog(result);
}

void LumoPro::OnCancel()
{
    EndDialog(kSheetResultCancel);
}

void LumoPro::OnCalibrate()
{
    CCalibrationDlg dialog(this, IDD_CALIBRATION);
    dialog.DoModal();
}

void LumoPro::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CPropertySheet::OnActivate(state, other, minimized);
    // Files may have come or gone while another window was active, so the free space is read again
    // on return.
    if (GetActiveIndex() == kCustomPageIndex && state != WA_INACTIVE)
        m_pCustomPage->UpdateDiskSpace();
}

BOOL LumoPro::OnHelpInfo(HELPINFO* info)
{
    // Kept when info is null or the control has no entry in the table.
    DWORD context = kDefaultHelpContext;
    for (const HelpContext& entry : kHelpContexts) {
        if (info && entry.control == info->iCtrlId) {
            context = entry.context;
            break;
        }
    }
    AfxGetApp()->WinHelp(context, HELP_CONTEXTPOPUP);
    return TRUE;
}

int RunLumoPro(HWND parent, const char* caption, int startPage)
{
    LumoPro sheet(caption, CWnd::FromHandle(parent), static_cast<UINT>(startPage));
    return static_cast<int>(sheet.DoModal());
}
