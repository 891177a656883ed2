/*
 * Turns one row of kModelRows into a working model. The constructor copies the row's numbers and
 * names into the base's fields, builds the data folder, and then creates the five collaborators
 * behind the process-wide pointers, which the destructor deletes. The fields must be filled first,
 * since the port and the scan control are created from them. A folder path that does not fit ends
 * up empty, never cut short.
 */
#include "catalogue_model.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "../chip/scan_control.h"
#include "../transport/scanner_port.h"
#include "model_collaborators.h"
#include "sensor_profiles.h"

namespace {

// Appends text when it fits with its terminator; 0 leaves the folder as it was.
int Append(char* folder, size_t size, const char* text)
{
    size_t used = std::strlen(folder);
    size_t length = std::strlen(text);
    // Equality is refused too, to keep room for the terminator: with size 260 and 250 characters
    // used, 9 more fit and 10 do not.
    if (used + length >= size)
        return 0;
    std::memcpy(folder + used, text, length + 1);
    return 1;
}

// Appends a folder level and creates it; the result of the creation is not
// examined, so a level that exists already is fine.
int AppendLevel(char* folder, size_t size, const char* level, int create)
{
    if (!Append(folder, size, level))
        return 0;
    // CreateDirectoryA makes just the last level of a path, so the levels must be appended and
    // created from the top down.
    if (create)
        CreateDirectoryA(folder, nullptr);
    return 1;
}

void CopyName(wchar_t* field, const wchar_t* name)
{
    const size_t kNameSize = 100;
    // wcsncpy adds no terminator when the name has 99 characters or more, so the last element is
    // set by hand. The field must hold at least 100 characters.
    std::wcsncpy(field, name, kNameSize - 1);
    field[kNameSize - 1] = L'\0';
}

}  // namespace

const wchar_t* ModelProductName(const ModelRow& row, unsigned short languageId)
{
    // The whole id must match: 0x0804 does not take the 0x0404 entry and gets the row's name. A
    // null table skips the loop.
    for (const LanguageProductName* name = row.productByLanguage; name && name->languageId; ++name) {
        if (name->languageId == languageId)
            return name->productName;
    }
    return row.productName;
}

void BuildDataFolder(char* folder, size_t size, DataFolderStyle style, const char* windowsDirectory,
                     const char* folderName, int create)
{
    if (size == 0)
        return;
    std::memset(folder, 0, size);
    if (!windowsDirectory[0])
        return;
    int fits;
    if (style == FOLDER_WINDOWS) {
        fits = Append(folder, size, windowsDirectory) && Append(folder, size, "\\twain_32\\") &&
               Append(folder, size, folderName) && Append(folder, size, "\\");
    } else {
        // The drive of the Windows directory, then the scan folder's levels.
        const char drive[3] = {windowsDirectory[0], windowsDirectory[1], '\0'};
        // The chain stops at the first piece that does not fit; levels created before that stay on
        // disk although the folder comes back empty.
        fits = Append(folder, size, drive) && AppendLevel(folder, size, "\\dravik", create) &&
               AppendLevel(folder, size, "\\scanner", create) && Append(folder, size, "\\") &&
               AppendLevel(folder, size, folderName, create) && Append(folder, size, "\\");
    }
    if (!fits)
        folder[0] = '\0';
}

CCatalogueModel::CCatalogueModel(int number)
{
    // Row numbers start at 1 and the index at 0; the number is not checked here.
    const ModelRow& row = kModelRows[number - 1];
    m_ResolutionMode = row.resolutionMode;
    m_ProductId = row.productId;
    m_MotorDpi = row.motorDpi;
    m_FastStepSize = row.fastStepSize;
    m_VendorId = row.vendorId;
    m_PaperPolarity = row.polarity;
    m_MirrorFlag = row.mirror;
    m_MaxLinePeriod = row.maxLinePeriod;
    m_LinePeriodCap = row.linePeriodCap;
    if (row.vendorName)
        CopyName(m_szVendorName, row.vendorName);
    const wchar_t* productName = ModelProductName(row, GetSystemDefaultLangID());
    if (productName)
        CopyName(m_szProductName, productName);

    // Zeroed, so a failed or over-long read leaves an empty directory.
    char windowsDirectory[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryA(windowsDirectory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        windowsDirectory[0] = '\0';
    BuildDataFolder(m_szDataFolder, sizeof m_szDataFolder, row.folderStyle, windowsDirectory, row.folderName, 1);

    pSensorProfile = CreateSensorProfile(row.profile);
    pCalibrator = CreateCalibrator(row.calibrator);
    pScannerPort = CreatePort(row.port, m_VendorId, m_ProductId);
    pScanUI = CreateScanUI();
    pScanControl = CreateScanControl(row.control, m_MotorDpi, m_FastStepSize);
}

CCatalogueModel::~CCatalogueModel() { DeleteCollaborators(); }
