/*
 * Ties the controls of a scan settings sheet to the settings held in theApp and keeps a preview
 * window in step with them. OnInitDialog creates the preview and fills the lists, then
 * LoadControls copies the settings into the controls, as it does again whenever the page becomes
 * active; SaveControls copies them back when the page is left. In between, handlers write their
 * setting at once and pass the preview a hint of what changed. A timer polls the paper sensor, and
 * it is stopped while a preview or a scan uses the device.
 */
#include "custom_settings_page.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../core/data_source_app.h"
#include "../core/paper_sizes.h"
#include "../core/scan_folder.h"
#include "../core/scanner.h"
#include "calibration_dlg.h"
#include "calibration_res.h"
#include "localized_text.h"
#include "paper_menu.h"
#include "resolution_list.h"
#include "sheet_res.h"

namespace {

const UINT_PTR kSensorTimer = 1;
const UINT kSensorTimerMs = 500;
const int kMinResolution = 50;
const int kListedResolutions = 13;  // 50 to 10000 select themselves
const int kResolutionEntries = 15;  // with the end marker
const int kPaperItems = 8;
const int kPaperNameSize = 256;
// Two bytes per name at the least, so a 256-byte name buffer holds no more.
const int kMaxFilters = 128;
const int kToneGap = 5;  // highlight stays this far above shadow
const int kPreviewMinDpi = 30;
const int kPreviewDefaultDpi = 50;
// Gamma is kept in tenths: SetGammaText shows 10 as 1.0.
const short kWhiteGamma = 10;
const short kWhitePoint = 255;
const short kThreshold = 128;
// A preview is scanned under this name and renamed after success. It lies in the same folder as
// the final image, so the rename stays on one volume.
const char kPreviewTempFile[] = "pvtmp$67.bmp";

struct Caption {
    int id;
    const LocalizedText* text;
};
const Caption kCaptions[] = {
    {IDC_CUSTOM_BLACK_WHITE, &TextBlackWhite},
    {IDC_CUSTOM_GRAY, &TextGray},
    {IDC_CUSTOM_COLOR, &TextColor},
    {IDC_CUSTOM_RESOLUTION_LABEL, &TextResolution},
    {IDC_CUSTOM_SCAN_SIZE_LABEL, &TextScanSize},
    {IDC_CUSTOM_FILTER_LABEL, &TextFilter},
    {IDC_CUSTOM_INVERT, &TextInvertImage},
    {IDC_CUSTOM_BRIGHT_LABEL, &TextBrightness},
    {IDC_CUSTOM_CONTRAST_LABEL, &TextContrast},
    {IDC_CUSTOM_GAMMA_LABEL, &TextGamma},
    {IDC_CUSTOM_HIGHLIGHT_LABEL, &TextHighlight},
    {IDC_CUSTOM_SHADOW_LABEL, &TextShadow},
    {IDC_CUSTOM_RANGE, &TextRange},
    {IDC_CUSTOM_ZOOM, &TextZoom},
    {IDC_CUSTOM_UNIT, &TextUnit},
    {IDC_CUSTOM_RESET, &TextReset},
    {IDC_SHEET_CALIBRATE, &TextCalibrate},
    {IDC_CUSTOM_PREVIEW, &TextPreview},
    {IDC_CUSTOM_SCAN, &TextScan},
    {IDCANCEL, &TextCancel},
};

struct SliderRange {
    int id;
    int low, high, ticks;
};
// OnInitDialog sets up the sliders from these rows, and OnHScroll takes the limits for highlight
// and shadow from them through RangeOf. Gamma's 1 to 99 are tenths, shown as 0.1 to 9.9.
const SliderRange kSliders[] = {
    {IDC_CUSTOM_BRIGHT, -100, 100, 20},
    {IDC_CUSTOM_CONTRAST, -100, 100, 20},
    {IDC_CUSTOM_GAMMA, 1, 99, 9},
    {IDC_CUSTOM_HIGHLIGHT, 1, 255, 16},
    {IDC_CUSTOM_SHADOW, 0, 254, 16},
};

// An id without a row gets the first one, brightness. OnHScroll asks just for highlight and
// shadow, which both have rows.
const SliderRange& RangeOf(int id)
{
    for (const SliderRange& r : kSliders) {
        if (r.id == id)
            return r;
    }
    return kSliders[0];
}

struct HelpContext {
    int control;
    DWORD context;
};
// A slider, its label and its value share one context number, so help on each of the three opens
// the same topic.
const HelpContext kHelpContexts[] = {
    {IDC_CUSTOM_BLACK_WHITE, 17051},    {IDC_CUSTOM_GRAY, 17051},          {IDC_CUSTOM_COLOR, 17051},
    {IDC_CUSTOM_RESOLUTION, 17052},     {IDC_CUSTOM_RESOLUTION_LABEL, 17052},
    {IDC_CUSTOM_SCAN_SIZE, 17053},      {IDC_CUSTOM_SCAN_SIZE_LABEL, 17053},
    {IDC_CUSTOM_BRIGHT_VALUE, 17073},   {IDC_CUSTOM_BRIGHT, 17073},        {IDC_CUSTOM_BRIGHT_LABEL, 17073},
    {IDC_CUSTOM_RESET, 17074},
    {IDC_CUSTOM_CONTRAST_VALUE, 17075}, {IDC_CUSTOM_CONTRAST, 17075},      {IDC_CUSTOM_CONTRAST_LABEL, 17075},
    {IDC_CUSTOM_GAMMA_VALUE, 17076},    {IDC_CUSTOM_GAMMA, 17076},         {IDC_CUSTOM_GAMMA_LABEL, 17076},
    {IDC_CUSTOM_HIGHLIGHT_VALUE, 17078}, {IDC_CUSTOM_HIGHLIGHT, 17078},    {IDC_CUSTOM_HIGHLIGHT_LABEL, 17078},
    {IDC_CUSTOM_SHADOW, 17079},         {IDC_CUSTOM_SHADOW_VALUE, 17079},  {IDC_CUSTOM_SHADOW_LABEL, 17079},
    {IDC_CUSTOM_INVERT, 19063},
    {IDC_CUSTOM_FILTER, 78011},         {IDC_CUSTOM_FILTER_LABEL, 78011},
};

// The last slider event handled, for the whole process: a slider reports
// one position several times (track, end of track), handled once.
int16_t s_nLastSliderPos;
int s_nLastSliderId;

// Clearing the id is what matters here: position 0 alone would not do, since it is a valid place
// for brightness, contrast and shadow.
void ForgetSliderEvent()
{
    s_nLastSliderPos = 0;
    s_nLastSliderId = 0;
}

// The number at the start of a control's text; 0 when there is none.
int ItemNumber(const CWnd* control)
{
    // Starts empty, so a null control yields 0 just as an empty text does. atoi stops at the first
    // character that is no digit: "150 dpi" gives 150.
    char text[32] = "";
    if (control)
        control->GetWindowText(text, sizeof text);
    return atoi(text);
}

}  // namespace

BEGIN_MESSAGE_MAP(CCustomSettingsPage, CSheetPage)
    ON_WM_HELPINFO()
    ON_WM_HSCROLL()
    ON_BN_CLICKED(IDC_CUSTOM_RESET, OnResetSettings)
    ON_COMMAND(ID_FRAME_CHANGED, OnFrameChanged)
    ON_BN_CLICKED(IDC_SHEET_CALIBRATE, OnCalibrate)
    ON_BN_CLICKED(IDC_CUSTOM_PREVIEW, OnPreview)
    ON_BN_CLICKED(IDC_CUSTOM_RANGE, OnRange)
    ON_BN_CLICKED(IDC_CUSTOM_ZOOM, OnZoom)
    ON_BN_CLICKED(IDC_CUSTOM_SCAN, OnScan)
    ON_BN_CLICKED(IDC_CUSTOM_INVERT, OnInvert)
    ON_CBN_SELCHANGE(IDC_CUSTOM_RESOLUTION, OnResolutionSelected)
    ON_CBN_KILLFOCUS(IDC_CUSTOM_RESOLUTION, OnResolutionTyped)
    ON_CBN_SELCHANGE(IDC_CUSTOM_SCAN_SIZE, OnScanSizeSelected)
    ON_BN_CLICKED(IDC_CUSTOM_UNIT, OnUnit)
    ON_WM_TIMER()
    ON_COMMAND_RANGE(IDC_CUSTOM_CHANNEL_ALL, IDC_CUSTOM_CHANNEL_BLUE, OnChannel)
    ON_COMMAND_RANGE(IDC_CUSTOM_BLACK_WHITE, IDC_CUSTOM_COLOR, OnMode)
END_MESSAGE_MAP()

CCustomSettingsPage::CCustomSettingsPage(UINT templateId)
    : CSheetPage(templateId), m_pSettings(&theApp.m_ScanSettings), m_nUnit(CPreviewWnd::unitInch),
      m_nSavedAutoFeed(1), m_hSavedFocus(nullptr)
{
}

void CCustomSettingsPage::DoDataExchange(CDataExchange* pDX)
{
    CSheetPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CUSTOM_UNIT_LABEL, m_UnitLabel);
    DDX_Control(pDX, IDC_CUSTOM_IMAGE_SIZE, m_ImageSizeLabel);
    DDX_Control(pDX, IDC_CUSTOM_HEIGHT, m_HeightLabel);
    DDX_Control(pDX, IDC_CUSTOM_WIDTH, m_WidthLabel);
    DDX_Control(pDX, IDC_CUSTOM_RULER_V, m_RulerV);
    DDX_Control(pDX, IDC_CUSTOM_RULER_H, m_RulerH);
    DDX_Control(pDX, IDC_CUSTOM_PLACEHOLDER, m_Placeholder);
}

BOOL CCustomSettingsPage::OnInitDialog()
{
    // The base class call comes first because it attaches the members listed in DoDataExchange;
    // m_Placeholder and the rulers are used right after it.
    CSheetPage::OnInitDialog();
    for (const Caption& c : kCaptions)
        SetDlgItemText(c.id, GetText(*c.text));

    m_pSettings = &theApp.m_ScanSettings;
    m_nUnit = CPreviewWnd::unitInch;
    // A slider move of an earlier sheet must not hide this sheet's first.
    ForgetSliderEvent();

    // The placeholder control only marks where the preview goes. Its rectangle arrives in screen
    // coordinates and is converted, because a child window is placed in its parent's client
    // coordinates.
    CRect place;
    m_Placeholder.GetWindowRect(&place);
    ScreenToClient(&place);
    m_Preview.Create(nullptr, "pvfm", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, place, this,
                     IDC_PREVIEW_WND);
    AlignRulers();
    m_Preview.SetCompanions(&m_RulerH, &m_RulerV, &m_UnitLabel, &m_WidthLabel, &m_HeightLabel, &m_ImageSizeLabel);
    m_Preview.Update(HINT_FRAME);
    m_Preview.SetSize();
    m_Preview.SetToolMode(CPreviewWnd::toolFrame);
    CheckDlgButton(IDC_CUSTOM_RANGE, BST_CHECKED);
    CheckDlgButton(IDC_CUSTOM_ZOOM, BST_UNCHECKED);

    UpdateDiskSpace();
    GetDlgItem(IDC_CUSTOM_COLOR)->EnableWindow(IsColorCapable());

    // The list index doubles as the paper number, with the user defined size at 0. IdentifyPaper's
    // result is selected and the user's selection goes to SetPaperSize without conversion, so the
    // order of these entries must stay as it is.
    CComboBox* sizes = Combo(IDC_CUSTOM_SCAN_SIZE);
    sizes->AddString(GetText(TextUserDefined));
    for (int paper = PAPER_LETTER; paper < PAPER_LETTER + kPaperItems; ++paper) {
        char name[kPaperNameSize];
        GetPaperName(paper, name, sizeof name);
        sizes->AddString(name);
    }
    sizes->SetCurSel(IdentifyPaper());

    for (const SliderRange& r : kSliders) {
        CSliderCtrl* slider = Slider(r.id);
        slider->SetRange(r.low, r.high);
        slider->SetTicFreq(r.ticks);
    }

    // A library that reports fewer than no filters has none; one that
    // reports more than its names can hold is cut to that.
    CComboBox* filters = Combo(IDC_CUSTOM_FILTER);
    filters->AddString(GetText(TextFilterNone));
    // The count is narrowed to 16 signed bits before it is clamped: a library that returns 0xFFFF
    // is read as -1 and gets no filters, where the unsigned value would have given 128.
    const int filterCount = std::clamp(static_cast<int>(static_cast<short>(FilterCount())), 0, kMaxFilters);
    for (int i = 0; i < filterCount; ++i)
        filters->AddString(GetText(TextFilterDescreen));

    CComboBox* resolutions = Combo(IDC_CUSTOM_RESOLUTION);
    // LoadControls and OnResolutionSelected use one index for both this list and ResolutionList,
    // so the two must keep the same order.
    for (int dpi : ResolutionChoices(GetMaxResolution())) {
        char text[16];
        snprintf(text, sizeof text, "%d", dpi);
        resolutions->AddString(text);
    }

    // Must follow the filling of the lists, since it selects entries by index.
    LoadControls();
    StartSensorTimer();
    return TRUE;
}

// Fits the rulers to the preview's client area, which borders and scroll bars make smaller than
// its window. The horizontal ruler takes over left edge and width, the vertical one top and
// height; each keeps its own thickness. Needs the preview window to exist, because it measures it.
void CCustomSettingsPage::AlignRulers()
{
    CRect client;
    m_Preview.GetClientRect(&client);
    m_Preview.ClientToScreen(&client);
    ScreenToClient(&client);
    CRect ruler;
    m_RulerH.GetWindowRect(&ruler);
    ScreenToClient(&ruler);
    m_RulerH.MoveWindow(client.left, ruler.top, client.Width(), ruler.Height());
    m_RulerV.GetWindowRect(&ruler);
    ScreenToClient(&ruler);
    m_RulerV.MoveWindow(ruler.left, client.top, ruler.Width(), client.Height());
}

BOOL CCustomSettingsPage::OnSetActive()
{
    // The settings are shared, so a change made to them while another page was in front shows up
    // here.
    LoadControls();
    return CSheetPage::OnSetActive();
}

BOOL CCustomSettingsPage::OnKillActive()
{
    SaveControls();
    return CSheetPage::OnKillActive();
}

ChannelTone& CCustomSettingsPage::CurrentTone() const
{
    // A channel outside the four tone sets edits the master set.
    const int channel = m_pSettings->channel;
    // The result refers to the stored settings themselves, so what OnHScroll writes through it
    // takes effect without a further save.
    return m_pSettings->tone[channel >= 0 && channel <= 3 ? channel : 0];
}

// Copies the settings into the controls and corrects those that do not fit. It ends by calling
// OnChannel as if the channel's button had been clicked, which loads the sliders and value texts
// and updates the preview.
void CCustomSettingsPage::LoadControls()
{
    if (!m_hWnd)
        return;
    ScanSettings& s = *m_pSettings;
    const BOOL colour = s.scanMode == SCANMODE_COLOR;
    for (int id = IDC_CUSTOM_CHANNEL_RED; id <= IDC_CUSTOM_CHANNEL_BLUE; ++id)
        GetDlgItem(id)->EnableWindow(colour);
    // The red, green and blue buttons are disabled outside colour mode, so the channel falls back
    // to the master set. Otherwise the sliders would edit a set whose button the user cannot
    // reach.
    if (!colour || s.channel < 0 || s.channel > 3)
        s.channel = 0;

    CheckDlgButton(IDC_CUSTOM_INVERT, s.inversion ? BST_CHECKED : BST_UNCHECKED);
    CComboBox* filters = Combo(IDC_CUSTOM_FILTER);
    // A filter number stored while another device was in use may lie past the end of this list; it
    // then shows entry 0, as a negative one does.
    filters->SetCurSel(s.filterType >= 0 && s.filterType < filters->GetCount() ? s.filterType : 0);
    for (int i = 0; i < 4; ++i)
        CheckDlgButton(IDC_CUSTOM_CHANNEL_ALL + i, s.channel == i ? BST_CHECKED : BST_UNCHECKED);

    // A resolution that matches none of the 13 values leaves the box as it is. If the box is
    // empty, SaveControls reads 0 from it and keeps the stored resolution.
    for (int i = 0; i < kListedResolutions; ++i) {
        if (ResolutionList[i] == s.res) {
            Combo(IDC_CUSTOM_RESOLUTION)->SetCurSel(i);
            break;
        }
    }

    CheckDlgButton(IDC_CUSTOM_GRAY, s.scanMode == SCANMODE_GRAY ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CUSTOM_BLACK_WHITE, s.scanMode == SCANMODE_BW ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CUSTOM_HALFTONE, s.scanMode == SCANMODE_HALFTONE ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CUSTOM_COLOR, s.scanMode == SCANMODE_COLOR ? BST_CHECKED : BST_UNCHECKED);

    OnChannel(IDC_CUSTOM_CHANNEL_ALL + s.channel);
}

// The filter list has no entry in the message map, so the user's choice of filter reaches the
// settings only here.
void CCustomSettingsPage::SaveControls()
{
    if (!m_hWnd)
        return;
    ScanSettings& s = *m_pSettings;
    s.inversion = IsDlgButtonChecked(IDC_CUSTOM_INVERT) == BST_CHECKED ? 1 : 0;
    s.filterType = static_cast<int16_t>(Combo(IDC_CUSTOM_FILTER)->GetCurSel());
    const int typed = ItemNumber(GetDlgItem(IDC_CUSTOM_RESOLUTION));
    if (typed > 0)
        s.res = static_cast<int16_t>(LimitResolution(typed));
    if (IsDlgButtonChecked(IDC_CUSTOM_GRAY) == BST_CHECKED)
        s.scanMode = SCANMODE_GRAY;
    // With no mode button checked, neither this chain nor the test above assigns anything, and the
    // stored mode stays.
    if (IsDlgButtonChecked(IDC_CUSTOM_BLACK_WHITE) == BST_CHECKED)
        s.scanMode = SCANMODE_BW;
    else if (IsDlgButtonChecked(IDC_CUSTOM_HALFTONE) == BST_CHECKED)
        s.scanMode = SCANMODE_HALFTONE;
    else if (IsDlgButtonChecked(IDC_CUSTOM_COLOR) == BST_CHECKED)
        s.scanMode = SCANMODE_COLOR;
}

// Brings a resolution into the range from 50 to the device's highest. With a highest of 600, 30
// becomes 50, 300 stays and 1200 becomes 600.
int CCustomSettingsPage::LimitResolution(int v)
{
    if (v < kMinResolution)
        return kMinResolution;
    const int highest = GetMaxResolution();
    return v < highest ? v : highest;
}

void CCustomSettingsPage::OnResolutionSelected()
{
    const int index = Combo(IDC_CUSTOM_RESOLUTION)->GetCurSel();
    // GetCurSel gives -1 when nothing is selected. The upper bound of 15 counts the list's end
    // marker, so index 14 is the last one read.
    if (index < 0 || index >= kResolutionEntries)
        return;
    // The extra entry after the listed ones stands where the first entry
    // above the highest resolution would be, so it gives the highest.
    m_pSettings->res = static_cast<int16_t>(LimitResolution(ResolutionList[index]));
    m_Preview.Update(HINT_RESOLUTION);
}

// Runs when the focus leaves the box. Text without a positive number is refused with a beep, the
// focus goes back and the setting stays; a number out of range is replaced in the box, so the user
// sees the value that will be used.
void CCustomSettingsPage::OnResolutionTyped()
{
    CWnd* box = GetDlgItem(IDC_CUSTOM_RESOLUTION);
    const int v = ItemNumber(box);
    if (v <= 0) {
        MessageBeep(static_cast<UINT>(-1));
        box->SetFocus();
        return;
    }
    const int limited = LimitResolution(v);
    if (limited != v) {
        char text[16];
        snprintf(text, sizeof text, "%d", limited);
        box->SetWindowText(text);
    }
    m_pSettings->res = static_cast<int16_t>(limited);
    m_Preview.Update(HINT_RESOLUTION);
}

void CCustomSettingsPage::OnScanSizeSelected()
{
    const int index = Combo(IDC_CUSTOM_SCAN_SIZE)->GetCurSel();
    if (!IsPaperSize(index))
        return;
    SetPaperSize(index);
    m_Preview.Update(HINT_FRAME);
}

// Selects the list entry for a frame changed elsewhere. Setting the selection from code sends no
// CBN_SELCHANGE, so this does not run OnScanSizeSelected and alter the frame again.
void CCustomSettingsPage::OnFrameChanged()
{
    Combo(IDC_CUSTOM_SCAN_SIZE)->SetCurSel(IdentifyPaper());
}

void CCustomSettingsPage::OnInvert()
{
    m_pSettings->inversion = IsDlgButtonChecked(IDC_CUSTOM_INVERT) == BST_CHECKED ? 1 : 0;
    m_Preview.Update(HINT_TONES);
}

void CCustomSettingsPage::OnMode(UINT id)
{
    static const int16_t kModes[] = {SCANMODE_BW, SCANMODE_HALFTONE, SCANMODE_GRAY, SCANMODE_COLOR};
    // The button's distance from IDC_CUSTOM_BLACK_WHITE is the index, so the four mode ids must be
    // consecutive and in the order of kModes. The command range in the message map relies on the
    // same numbering.
    m_pSettings->scanMode = kModes[id - IDC_CUSTOM_BLACK_WHITE];
    m_Preview.Update(HINT_MODE);
}

// Range and Zoom exclude each other. Each handler sets both check marks itself, so a click on the
// tool already in use leaves it checked.
void CCustomSettingsPage::OnRange()
{
    m_Preview.SetToolMode(CPreviewWnd::toolFrame);
    CheckDlgButton(IDC_CUSTOM_RANGE, BST_CHECKED);
    CheckDlgButton(IDC_CUSTOM_ZOOM, BST_UNCHECKED);
}

void CCustomSettingsPage::OnZoom()
{
    m_Preview.SetToolMode(CPreviewWnd::toolZoom);
    CheckDlgButton(IDC_CUSTOM_ZOOM, BST_CHECKED);
    CheckDlgButton(IDC_CUSTOM_RANGE, BST_UNCHECKED);
}

void CCustomSettingsPage::OnUnit()
{
    m_nUnit = m_nUnit == CPreviewWnd::unitInch ? CPreviewWnd::unitCentimetre : CPreviewWnd::unitInch;
    m_Preview.SetUnits(m_nUnit);
}

// The format must hold exactly one int conversion: "%d%%" with 20 shows 20%.
void CCustomSettingsPage::SetValueText(int id, const char* format, int value)
{
    char text[32];
    snprintf(text, sizeof text, format, value);
    SetDlgItemText(id, text);
}

void CCustomSettingsPage::SetGammaText(int value)
{
    char text[32];
    snprintf(text, sizeof text, "%4.1f", value * 0.1);
    SetDlgItemText(IDC_CUSTOM_GAMMA_VALUE, text);
}

void CCustomSettingsPage::OnChannel(UINT id)
{
    // The channel is the button's distance from IDC_CUSTOM_CHANNEL_ALL: 0 for the master set, 1 to
    // 3 for red to blue. It must be stored before CurrentTone is called, which picks the set by
    // it.
    m_pSettings->channel = static_cast<int16_t>(id - IDC_CUSTOM_CHANNEL_ALL);
    const ChannelTone& t = CurrentTone();
    Slider(IDC_CUSTOM_BRIGHT)->SetPos(t.bright);
    Slider(IDC_CUSTOM_CONTRAST)->SetPos(t.contrast);
    Slider(IDC_CUSTOM_GAMMA)->SetPos(t.gamma);
    Slider(IDC_CUSTOM_HIGHLIGHT)->SetPos(t.highlight);
    Slider(IDC_CUSTOM_SHADOW)->SetPos(t.shadow);
    // The sliders moved without the user: their next event is news.
    ForgetSliderEvent();
    SetValueText(IDC_CUSTOM_BRIGHT_VALUE, "%d%%", t.bright);
    SetValueText(IDC_CUSTOM_CONTRAST_VALUE, "%d%%", t.contrast);
    SetGammaText(t.gamma);
    SetValueText(IDC_CUSTOM_HIGHLIGHT_VALUE, "%3d", t.highlight);
    SetValueText(IDC_CUSTOM_SHADOW_VALUE, "%3d", t.shadow);
    m_Preview.Update(HINT_CHANNEL);
}

// Takes a move of one of the five tone sliders into the current tone set, its value text and the
// preview. Messages from other controls go to the base class; those without a control, as from a
// window's own scroll bar, are dropped.
void CCustomSettingsPage::OnHScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    if (!scrollBar)
        return;
    const int id = scrollBar->GetDlgCtrlID();
    if (id != IDC_CUSTOM_BRIGHT && id != IDC_CUSTOM_CONTRAST && id != IDC_CUSTOM_GAMMA &&
        id != IDC_CUSTOM_HIGHLIGHT && id != IDC_CUSTOM_SHADOW) {
        CSheetPage::OnHScroll(code, pos, scrollBar);
        return;
    }
    CSliderCtrl* slider = static_cast<CSliderCtrl*>(scrollBar);
    // The slider is asked for its position because the message's pos is filled in only for thumb
    // dragging, not for keys or clicks on the track.
    int p = slider->GetPos();
    if (static_cast<int16_t>(p) == s_nLastSliderPos && id == s_nLastSliderId)
        return;
    s_nLastSliderPos = static_cast<int16_t>(p);
    s_nLastSliderId = id;

    ChannelTone& t = CurrentTone();
    switch (id) {
    case IDC_CUSTOM_BRIGHT:
        SetValueText(IDC_CUSTOM_BRIGHT_VALUE, "%d%%", p);
        t.bright = static_cast<int16_t>(p);
        break;
    case IDC_CUSTOM_CONTRAST:
        SetValueText(IDC_CUSTOM_CONTRAST_VALUE, "%d%%", p);
        t.contrast = static_cast<int16_t>(p);
        break;
    case IDC_CUSTOM_GAMMA:
        SetGammaText(p);
        t.gamma = static_cast<int16_t>(p);
        break;
    case IDC_CUSTOM_HIGHLIGHT:
    case IDC_CUSTOM_SHADOW: {
        const bool highlight = id == IDC_CUSTOM_HIGHLIGHT;
        // Keeps highlight at least 5 above shadow by holding back the slider being moved, not by
        // pushing the other. With shadow at 100, a highlight dragged to 102 becomes 105; with
        // highlight at 255, a shadow dragged to 254 becomes 250.
        int wanted = p;
        if (highlight && p - kToneGap < t.shadow)
            wanted = t.shadow + kToneGap;
        else if (!highlight && p + kToneGap > t.highlight)
            wanted = t.highlight - kToneGap;
        // Near the ends of the scale the gap gives way to the range.
        const SliderRange& r = RangeOf(id);
        // A stored highlight of 3, for instance, would ask for a shadow of -2; the clamp makes it
        // 0.
        wanted = std::clamp(wanted, r.low, r.high);
        if (wanted != p) {
            // The position remembered for the repeat test is still the one from before this
            // correction. The next event therefore reads the corrected position, is handled once
            // more and finds the gap already kept.
            p = wanted;
            slider->SetPos(p);
        }
        SetValueText(highlight ? IDC_CUSTOM_HIGHLIGHT_VALUE : IDC_CUSTOM_SHADOW_VALUE, "%3d", p);
        (highlight ? t.highlight : t.shadow) = static_cast<int16_t>(p);
        break;
    }
    }
    m_Preview.Update(HINT_TONES);
}

// Paper source, paper type, frame and exposure time are not touched, so a reset keeps the chosen
// scan area.
void CCustomSettingsPage::OnResetSettings()
{
    ScanSettings& s = *m_pSettings;
    s.scanMode = SCANMODE_COLOR;
    s.res = 300;
    s.compress = 0;
    s.trimEdge = 0;
    s.deskew = 0;
    s.scanPage = 0;
    s.autoScan = 0;
    s.threshold = kThreshold;
    s.filterType = 0;
    s.inversion = 0;
    s.colorMatch = 0;
    s.channel = 0;
    for (ChannelTone& t : s.tone) {
        t.bright = 0;
        t.contrast = 0;
        t.gamma = kWhiteGamma;
        t.highlight = kWhitePoint;
        t.shadow = 0;
    }
    OnRange();
    // Comes last because it shows what was stored above; through OnChannel it also moves the
    // sliders to the master set's new values.
    LoadControls();
}

void CCustomSettingsPage::OnCalibrate()
{
    CCalibrationDlg dialog(this, IDD_CALIBRATION);
    dialog.DoModal();
}

void CCustomSettingsPage::UpdateDiskSpace()
{
    if (!m_hWnd)
        return;
    char root[4] = "";
    // Copies three characters and the terminator at most, which cuts a path such as C:\Dir\x.hlp
    // to C:\, the root GetDiskFreeSpaceA expects.
    lstrcpynA(root, AfxGetApp()->GetHelpFilePath(), sizeof root);
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    uint64_t megabytes = 0;
    // The first factor is widened to 64 bits because the product passes 32 bits from 4 GB of free
    // space on. Megabytes are decimal: 8 sectors of 512 bytes and 1,000,000 free clusters give
    // 4096 MB.
    if (GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        megabytes = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector * freeClusters / 1000000;
    char text[128];
    // 0 means that the query failed or that less than one megabyte is free; both show the xxxxx
    // text. Larger values are capped at INT32_MAX, since %d would print them as negative.
    if (megabytes)
        snprintf(text, sizeof text, "%s: %d MB", GetText(TextFreeDiskSpace),
                 static_cast<int>(megabytes < INT32_MAX ? megabytes : INT32_MAX));
    else
        snprintf(text, sizeof text, "%s xxxxx MB", GetText(TextFreeDiskSpace));
    SetDlgItemText(IDC_CUSTOM_DISK_SPACE, text);
    m_Preview.Update(HINT_REDRAW);
}

void CCustomSettingsPage::StartSensorTimer()
{
    // Setting a timer whose id is already running replaces it, so repeated starts do not add a
    // second one.
    SetTimer(kSensorTimer, kSensorTimerMs);
}

void CCustomSettingsPage::OnTimer(UINT_PTR id)
{
    if (id != kSensorTimer) {
        CSheetPage::OnTimer(id);
        return;
    }
    const int sensor = DeviceIsPaperOn();
    if (sensor == DEVRES_SENSOR_ERROR) {
        // The timer is stopped before the sheet is cancelled, so no further tick can send a second
        // IDCANCEL while the first is being handled.
        KillTimer(kSensorTimer);
        GetParent()->SendMessage(WM_COMMAND, IDCANCEL);
        return;
    }
    const int language = GetCurrentLanguage();
    // The Chinese and Dutch lines show the first reading, the others ask
    // the sensor again.
    const int shown = language == LangChineseSimplified || language == LangDutch ? sensor : DeviceIsPaperOn();
    char text[64];
    // The translated text is itself the format string, so each language's version needs one int
    // conversion for the reading.
    snprintf(text, sizeof text, GetText(TextPaperSensor), shown);
    SetDlgItemText(IDC_CUSTOM_SENSOR, text);
}

// The same loop as in CCalibrationDlg with a fixed prompt: OK reads the sensor again, Cancel gives
// up.
BOOL CCustomSettingsPage::WaitForPaper()
{
    while (!theApp.m_hDeviceLib || DeviceIsPaperOn() == 0) {
        if (MessageBox(GetText(TextInsertItem), "", MB_OKCANCEL) == IDCANCEL)
            return FALSE;
    }
    return TRUE;
}

// Keeps the user and the sensor timer away from the device while a preview is scanned. ResumeSheet
// must follow on every path, or the sheet stays disabled. The focus is noted before the sheet is
// disabled, since it is lost afterwards.
void CCustomSettingsPage::SuspendSheet()
{
    m_nSavedAutoFeed = g_AutoFeed;
    g_AutoFeed = 0;
    KillTimer(kSensorTimer);
    m_hSavedFocus = ::GetFocus();
    GetParent()->EnableWindow(FALSE);
}

void CCustomSettingsPage::ResumeSheet()
{
    // Must precede SetFocus, because a control inside a disabled parent cannot take the focus.
    GetParent()->EnableWindow(TRUE);
    // Disabling took the focus away; the keyboard gets it back.
    if (m_hSavedFocus && ::IsWindow(m_hSavedFocus))
        ::SetFocus(m_hSavedFocus);
    StartSensorTimer();
    g_AutoFeed = m_nSavedAutoFeed;
}

// Scans one page into tempPath with a settings block of its own, so the page's settings stay as
// they are. Members not assigned below are 0. Returns a SCAN_ code, of which SCAN_OK and above
// mean success.
int CCustomSettingsPage::ScanPreview(const char* tempPath)
{
    // Scanned without tones, filter or inversion: the preview applies the
    // page's tones when it shows the image.
    ScanSettings preview = {};
    preview.scanMode = IsColorCapable() ? SCANMODE_COLOR : SCANMODE_GRAY;
    preview.paperSource = m_pSettings->paperSource;
    preview.paperType = m_pSettings->paperType;
    preview.exposureTime = m_pSettings->exposureTime;
    for (ChannelTone& t : preview.tone) {
        t.gamma = kWhiteGamma;
        t.highlight = kWhitePoint;
    }
    preview.threshold = kThreshold;
    preview.bottom = m_pSettings->bottom;
    preview.right = m_pSettings->right;

    const DeviceFunctionTable& table = theApp.m_DeviceFunctions;
    int dpi = kPreviewDefaultDpi;
    // Without the library or this function the preview uses 50 dpi; a device that reports less
    // than 30 gets 30.
    if (theApp.m_hDeviceLib && table.IO_GetPreviewResolution) {
        dpi = table.IO_GetPreviewResolution(preview.paperSource);
        dpi = dpi < kPreviewMinDpi ? kPreviewMinDpi : table.IO_GetPreviewResolution(preview.paperSource);
    }
    preview.res = static_cast<int16_t>(dpi);

    int code;
    // A page is scanned only when the start returns 1. The other results are turned into codes
    // that ReportScanError can explain, and DeviceEndScan follows in each case.
    switch (DeviceStartScan()) {
    case 1: {
        CWaitCursor wait;
        code = ScanPageToFile(m_hWnd, tempPath, &preview, FALSE);
        break;
    }
    case 0:
        code = SCAN_NOT_READY;
        break;
    case -1:
        code = SCAN_PORT_BUSY;
        break;
    default:
        code = SCAN_DEVICE_ERROR;
        break;
    }
    DeviceEndScan();
    return code;
}

void CCustomSettingsPage::ReportScanError(int code)
{
    char message[512];
    // A code for which no message is found is passed over in silence, without the paper jam step.
    if (!GetScanErrorCode(code, message, sizeof message))
        return;
    if (code == SCAN_PAPER_JAM)
        DeviceProcessPaperJam();
    MessageBox(message, theApp.m_strModelId.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void CCustomSettingsPage::OnPreview()
{
    // Asked before SuspendSheet, so a cancel here has nothing to undo.
    if (!WaitForPaper())
        return;
    char folder[MAX_PATH] = "";
    GetScanFolder(folder);
    char image[MAX_PATH], temp[MAX_PATH];
    // Folder and name are joined without a separator, so the folder has to end with one.
    snprintf(image, sizeof image, "%s%s", folder, kPreviewImageFile);
    snprintf(temp, sizeof temp, "%s%s", folder, kPreviewTempFile);

    SuspendSheet();
    int code = ScanPreview(temp);
    if (code >= SCAN_OK) {
        // The old preview stays until the new one has taken its name.
        SetFileAttributesA(image, FILE_ATTRIBUTE_NORMAL);
        // A read-only target would make the replacement fail, which is why its attributes are
        // reset first. If the move still fails, the new scan is deleted and the user is told of a
        // disk error.
        if (!MoveFileExA(temp, image, MOVEFILE_REPLACE_EXISTING)) {
            DeleteFileA(temp);
            code = SCAN_DISK_ERROR;
        }
    }
    // Runs after success and failure alike, and before ReportScanError, whose message box then
    // appears over an enabled sheet.
    ResumeSheet();
    if (code >= SCAN_OK)
        m_Preview.Update(HINT_IMAGE);
    else
        ReportScanError(code);
}

// Leaves the scan itself to the parent, which receives IDOK once calibration and paper are
// settled. The timer is stopped meanwhile, so OnTimer does not poll the sensor during these steps.
void CCustomSettingsPage::OnScan()
{
    g_AutoFeed = 0;
    KillTimer(kSensorTimer);
    if (theApp.m_hDeviceLib && DeviceIsCalibrationNeeded()) {
        CCalibrationDlg dialog(this, IDD_CALIBRATION);
        // Only a cancel of the dialog itself gives up the scan. When the user cancels the paper
        // prompt inside it, the dialog still returns IDOK and the scan goes on.
        if (dialog.DoModal() == IDCANCEL) {
            StartSensorTimer();
            g_AutoFeed = 1;
            return;
        }
        // After the calibration dialog the user is asked to insert the item to be scanned.
        MessageBox(GetText(TextInsertItem), "", MB_OK);
    }
    if (WaitForPaper())
        GetParent()->SendMessage(WM_COMMAND, IDOK);
    StartSensorTimer();
    g_AutoFeed = 1;
}

// Looks the control up in kHelpContexts and opens its topic as a popup. A control without a row,
// like a null info, opens nothing, and TRUE is returned all the same.
BOOL CCustomSettingsPage::OnHelpInfo(HELPINFO* info)
{
    if (!info)
        return TRUE;
    for (const HelpContext& entry : kHelpContexts) {
        if (entry.control == info->iCtrlId) {
            AfxGetApp()->WinHelp(entry.context, HELP_CONTEXTPOPUP);
            break;
        }
    }
    return TRUE;
}
