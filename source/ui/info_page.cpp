/*
 * Fills the scanner information page from two sources: a hardware check made through the device
 * library, and the version resource and timestamp of the library's file on disk. Becoming active
 * triggers UpdateInfo, so the device is asked again on each visit. UpdateInfo shows placeholders
 * and stops when the check fails; when it succeeds it shows the answers and goes on to
 * ShowFileInfo. The file texts are therefore not refreshed while the scanner cannot be checked.
 */
#include "info_page.h"

#include <cstdio>
#include <string>

#include "../../framework/afx_version.h"
#include "../core/data_source_app.h"
#include "../core/device_library.h"
#include "localized_text.h"
#include "sheet_res.h"

namespace {

const DWORD kInfoHelpContext = 17069;

// Buffers of the hardware check, as large as the library may fill them.
const size_t kModelSize = 50;
const size_t kInterfaceSize = 32;
const size_t kAttachSize = 100;
const size_t kVersionSize = 10;

// The path is built from the system directory rather than asked of the loaded module, so the
// version and date shown belong to the file there.
std::string LibraryFilePath()
{
    char folder[MAX_PATH] = "";
    GetSystemDirectoryA(folder, sizeof(folder));
    return std::string(folder) + "\\" + kFallbackLibraryName;
}

}  // namespace

BEGIN_MESSAGE_MAP(CInfoPage, CSheetPage)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

BOOL CInfoPage::OnInitDialog()
{
    CSheetPage::OnInitDialog();
    SetDlgItemText(IDC_INFO_MODEL_LABEL, GetText(TextModel));
    SetDlgItemText(IDC_INFO_VERSION_HIDDEN_LABEL, GetText(TextVersion));
    SetDlgItemText(IDC_INFO_INTERFACE_LABEL, GetText(TextInterfaceMode));
    SetDlgItemText(IDC_INFO_ADDRESS_LABEL, GetText(TextIoAddress));
    SetDlgItemText(IDC_INFO_ABOUT, GetText(TextAbout));

    // The scanner's picture, centred in the left half of the frame.
    CWnd* picture = GetDlgItem(IDC_INFO_PICTURE);
    CWnd* frame = GetDlgItem(IDC_INFO_FRAME);
    if (picture && frame) {
        CRect page, pic, box;
        GetWindowRect(&page);
        picture->GetWindowRect(&pic);
        frame->GetWindowRect(&box);
        // The three rectangles are in screen coordinates, while MoveWindow wants the page's own,
        // hence the subtraction of the page's corner. A frame 400 wide starting 20 from the page's
        // left edge and a picture 100 wide give x = (200 - 100) / 2 + 20 = 70.
        const int x = (box.Width() / 2 - pic.Width()) / 2 + (box.left - page.left);
        const int y = (box.Height() - pic.Height()) / 2 + (box.top - page.top);
        picture->MoveWindow(x, y, pic.Width(), pic.Height(), TRUE);
    }
    return TRUE;
}

BOOL CInfoPage::OnSetActive()
{
    UpdateInfo();
    return CSheetPage::OnSetActive();
}

void CInfoPage::UpdateInfo()
{
    char model[kModelSize] = "Unknown";
    char interfaceText[kInterfaceSize] = "Unknown";
    char attach[kAttachSize] = "None";
    char major[kVersionSize] = "3";
    char minor[kVersionSize] = "00";
    short address = 0, seventh = 0, eighth = 0;
    // Stays 0 without a loaded library, which takes the same path as a failed check.
    int result = 0;
    if (theApp.m_hDeviceLib) {
        CWaitCursor wait;
        result = DeviceHardwareCheck(model, interfaceText, attach, major, minor, &address, &seventh, &eighth);
    }
    if (!result) {
        SetDlgItemText(IDC_INFO_STATE, "N/A");
        SetDlgItemText(IDC_INFO_VERSION_HIDDEN, "??.??");
        SetDlgItemText(IDC_INFO_INTERFACE, "N/A");
        SetDlgItemText(IDC_INFO_ADDRESS, "0x???");
        return;
    }
    // Whatever the library wrote, the texts end inside their buffers.
    model[kModelSize - 1] = '\0';
    interfaceText[kInterfaceSize - 1] = '\0';
    SetDlgItemText(IDC_INFO_STATE, "Unknown");
    SetDlgItemText(IDC_INFO_VERSION_HIDDEN, "");
    SetDlgItemText(IDC_INFO_INTERFACE, interfaceText);
    char text[64];
    // At least three hex digits: 888 shows as 0x378. Zero or a negative value shows as dashes.
    if (address > 0)
        snprintf(text, sizeof(text), "0x%03X", address);
    else
        snprintf(text, sizeof(text), "---");
    SetDlgItemText(IDC_INFO_ADDRESS, text);
    snprintf(text, sizeof(text), "%s", model);
    SetDlgItemText(IDC_INFO_MODEL, text);
    ShowFileInfo();
}

void CInfoPage::ShowFileInfo()
{
    const std::string path = LibraryFilePath();
    VS_FIXEDFILEINFO info;
    if (!AfxGetFileVersion(path.c_str(), &info))
        return;
    // Version words 0x00020005 and 0x0001000C give 2.5.1.12.
    char text[64];
    // Each part is the low byte of its half of the version words.
    snprintf(text, sizeof(text), "%d.%d.%d.%d", static_cast<int>((info.dwFileVersionMS >> 16) & 0xFF),
             static_cast<int>(info.dwFileVersionMS & 0xFF), static_cast<int>((info.dwFileVersionLS >> 16) & 0xFF),
             static_cast<int>(info.dwFileVersionLS & 0xFF));
    SetDlgItemText(IDC_INFO_VERSION, text);
    CFileStatus status;
    if (CFile::GetStatus(path.c_str(), status)) {
        snprintf(text, sizeof(text), "%d-%d-%d", status.m_mtime.GetYear(), status.m_mtime.GetMonth(),
                 status.m_mtime.GetDay());
        SetDlgItemText(IDC_INFO_DATE, text);
    }
}

BOOL CInfoPage::OnHelpInfo(HELPINFO* info)
{
    // Other controls get no help here, yet the request still counts as handled and does not go to
    // the base class.
    if (info && (info->iCtrlId == IDC_INFO_HELP_TOPIC || info->iCtrlId == IDC_INFO_HELP_TOPIC2))
        AfxGetApp()->WinHelp(kInfoHelpContext, HELP_CONTEXTPOPUP);
    return TRUE;
}
