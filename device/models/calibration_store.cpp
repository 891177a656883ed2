/*
 * Keeps calibration settings in an INI file and shading rows in numbered .dat files, both in the
 * model's data folder. Assign fixes the folder, section and file digit when a store object is
 * built, so a later change of sensor set needs a new object. Every file name is then formed from
 * those copies, and a path that does not fit is refused, never shortened. Settings pass through
 * GetInt and WriteInt, rows through ReadShadingRows and WriteShadingRows, and a counter shared by
 * all objects records changes.
 */
#include "calibration_store.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "../chip/device_globals.h"
#include "sensor_profile.h"

namespace {

const char* const kShadingStems[SHADING_FILE_COUNT] = {
    "PixOff", "PixGan", "PixOffG", "PixGanG", "PxOffGF", "PixOffF", "PxGanGF", "PixGanF",
};

const long kShortestCalibratedDarkFile = 100;

// Copies text when it fits whole; otherwise leaves an empty string.
bool CopyWhole(char* target, unsigned size, const char* text, unsigned length)
{
    // A length equal to size is refused too, since the terminator needs a byte of its own.
    if (length >= size) {
        target[0] = '\0';
        return false;
    }
    std::memcpy(target, text, length);
    target[length] = '\0';
    return true;
}

}  // namespace

const char* ShadingFileStem(ShadingFile file) { return kShadingStems[file]; }

// Entries are stored high byte first whatever the processor's order: the bytes 0x12, 0x34 read as
// 0x1234. SetRowEntry is the exact inverse.
unsigned short GetRowEntry(const unsigned char* row, unsigned i)
{
    return static_cast<unsigned short>(row[2 * i] << 8 | row[2 * i + 1]);
}

void SetRowEntry(unsigned char* row, unsigned i, unsigned short value)
{
    row[2 * i] = static_cast<unsigned char>(value >> 8);
    row[2 * i + 1] = static_cast<unsigned char>(value);
}

void FillRowEntries(unsigned char* row, unsigned entries, unsigned short value)
{
    for (unsigned i = 0; i < entries; ++i)
        SetRowEntry(row, i, value);
}

CCalibrationStore::CCalibrationStore()
{
    // The folder is g_IniPath up to its last backslash: the model's data folder.
    const char* slash = std::strrchr(g_IniPath, '\\');
    // The + 1 keeps the backslash, which Assign relies on when it appends file names directly: a
    // last backslash at offset 7 gives a folder of 8 characters.
    unsigned folderLength = slash ? static_cast<unsigned>(slash - g_IniPath + 1) : 0;
    char folder[sizeof m_szFolder];
    if (!slash || !CopyWhole(folder, sizeof folder, g_IniPath, folderLength))
        folder[0] = '\0';
    if (pSensorProfile)
        Assign(folder, pSensorProfile->GetSectionName(), pSensorProfile->GetFileDigit());
    else
        Assign(folder, "", 0);
}

CCalibrationStore::CCalibrationStore(const char* dataFolder, const char* sectionName, int fileDigit)
{
    Assign(dataFolder, sectionName, fileDigit);
}

void CCalibrationStore::Assign(const char* dataFolder, const char* sectionName, int fileDigit)
{
    m_nFileDigit = fileDigit;
    // Emptied first, so that the early return below for a missing or overlong folder leaves no
    // path behind.
    m_szIniPath[0] = '\0';
    if (!CopyWhole(m_szSection, sizeof m_szSection, sectionName, static_cast<unsigned>(std::strlen(sectionName))))
        m_szSection[0] = '\0';
    if (!CopyWhole(m_szFolder, sizeof m_szFolder, dataFolder, static_cast<unsigned>(std::strlen(dataFolder))) ||
        m_szFolder[0] == '\0')
        return;
    int length = std::snprintf(m_szIniPath, sizeof m_szIniPath, "%s%s", m_szFolder, kStoreFileName);
    if (length < 0 || static_cast<unsigned>(length) >= sizeof m_szIniPath)
        m_szIniPath[0] = '\0';
}

const char* CCalibrationStore::SectionOf(const StoreSetting& setting) const
{
    // A setting that names its own section is shared by all sensor sets; one without is looked up
    // in the section of the set this object was built for.
    return setting.section ? setting.section : m_szSection;
}

int CCalibrationStore::GetInt(const StoreSetting& setting, int defaultValue) const
{
    return GetInt(SectionOf(setting), setting.key, defaultValue);
}

int CCalibrationStore::GetInt(const char* section, const char* key, int defaultValue) const
{
    // An empty path or section would reach win.ini or list the sections.
    if (!IsUsable() || section[0] == '\0')
        return defaultValue;
    return static_cast<int>(GetPrivateProfileIntA(section, key, defaultValue, m_szIniPath));
}

int CCalibrationStore::GetIntInRange(const StoreSetting& setting, int low, int high) const
{
    // The limits apply to the default as well, so a missing key also gives a value from low to
    // high.
    int value = GetInt(setting);
    return value < low ? low : value > high ? high : value;
}

// Static because stores are often built for a single call. It is raised for attempts, so a higher
// count means that the stored data may have changed, not that a write succeeded.
unsigned long CCalibrationStore::s_nChanges = 0;

int CCalibrationStore::WriteInt(const StoreSetting& setting, int value) const
{
    const char* section = SectionOf(setting);
    if (!IsUsable() || section[0] == '\0')
        return 0;
    ++s_nChanges;
    // Room enough for any 32-bit value: -2147483648 takes 11 characters and a terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WritePrivateProfileStringA(section, setting.key, text, m_szIniPath) ? 1 : 0;
}

void CCalibrationStore::GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                  unsigned size) const
{
    if (size == 0)
        return;
    if (!IsUsable() || section[0] == '\0') {
        std::snprintf(buffer, size, "%s", defaultValue);
        return;
    }
    GetPrivateProfileStringA(section, key, defaultValue, buffer, size, m_szIniPath);
    buffer[size - 1] = '\0';
}

int CCalibrationStore::GetShadingPath(ShadingFile file, char* path, unsigned size) const
{
    if (!IsUsable()) {
        if (size)
            path[0] = '\0';
        return 0;
    }
    // The stem PixGan with file digit 2 gives PixGan2.dat, so each digit has its own set of files
    // in the same folder.
    int length = std::snprintf(path, size, "%s%s%d.dat", m_szFolder, ShadingFileStem(file), m_nFileDigit);
    if (length < 0 || static_cast<unsigned>(length) >= size) {
        if (size)
            path[0] = '\0';
        return 0;
    }
    return 1;
}

int CCalibrationStore::ReadShadingRows(ShadingFile file, unsigned char* rows, unsigned entries,
                                       unsigned short fill) const
{
    // Filling comes first, so the caller has defined rows on every path, whether the file is
    // missing, short or unreadable. A return of 0 still leaves usable fill values.
    FillRowEntries(rows, entries, fill);
    char path[MAX_PATH];
    if (!GetShadingPath(file, path, sizeof path))
        return 0;
    // Share mode 0 makes the open fail while another handle to the file exists, so rows are not
    // read while they are being written.
    HANDLE handle = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    const DWORD wanted = entries * kShadingEntryBytes;
    DWORD total = 0;
    while (total < wanted) {
        DWORD got = 0;
        // A read may deliver less than was asked for, so the loop continues from total. A failed
        // read ends it just as the end of the file does.
        if (!ReadFile(handle, rows + total, wanted - total, &got, nullptr) || got == 0)
            break;
        total += got;
    }
    CloseHandle(handle);
    // Half an entry at the end of the file is no entry.
    if (total % kShadingEntryBytes)
        SetRowEntry(rows, total / kShadingEntryBytes, fill);
    // A short file counts as read: the entries it lacks keep the fill value, and the caller is not
    // told how many there were.
    return 1;
}

int CCalibrationStore::WriteShadingRows(ShadingFile file, const unsigned char* rows, unsigned entries) const
{
    char path[MAX_PATH];
    if (!GetShadingPath(file, path, sizeof path))
        return 0;
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    // Counted as soon as the file is open, for CREATE_ALWAYS has emptied the old contents by now,
    // even if the write then fails.
    ++s_nChanges;
    const DWORD wanted = entries * kShadingEntryBytes;
    DWORD written = 0;
    BOOL ok = WriteFile(handle, rows, wanted, &written, nullptr);
    CloseHandle(handle);
    // A partly written file would later read as a valid short one, so it is removed. The handle
    // has to be closed before this, as its share mode of 0 would block the deletion.
    if (!ok || written != wanted) {
        DeleteFileA(path);
        return 0;
    }
    return 1;
}

int CCalibrationStore::RemoveShadingFiles() const
{
    int removed = 1;
    for (int file = 0; file < SHADING_FILE_COUNT; ++file) {
        char path[MAX_PATH];
        if (!GetShadingPath(static_cast<ShadingFile>(file), path, sizeof path))
            return 0;
        // Deleting a file that was never there is no failure; only one that still exists
        // afterwards is. The loop goes on in that case, to remove as many as it can.
        if (!DeleteFileA(path) && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
            removed = 0;
    }
    return removed;
}

int CCalibrationStore::CopyShadingFile(ShadingFile from, ShadingFile to) const
{
    char source[MAX_PATH];
    char target[MAX_PATH];
    if (!GetShadingPath(from, source, sizeof source) || !GetShadingPath(to, target, sizeof target))
        return 0;
    ++s_nChanges;
    // FALSE lets an existing target be overwritten.
    return CopyFileA(source, target, FALSE) ? 1 : 0;
}

long CCalibrationStore::GetShadingFileSize(ShadingFile file) const
{
    char path[MAX_PATH];
    if (!GetShadingPath(file, path, sizeof path))
        return -1;
    // Read-only and shared: a write-protected or open file still has a size.
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    // The high half is needed because a file of exactly 4 GB has a low half of 0 and would
    // otherwise seem empty.
    DWORD high = 0;
    DWORD low = GetFileSize(handle, &high);
    CloseHandle(handle);
    // Sizes past 2 GB count as large enough.
    return high || low > 0x7FFFFFFFu ? 0x7FFFFFFFL : static_cast<long>(low);
}

int CCalibrationStore::IsCalibrationNeeded() const
{
    // A dark file that is missing or cannot be opened has size -1, which is below the limit too,
    // so it also asks for calibration.
    return GetShadingFileSize(SHADING_DARK) < kShortestCalibratedDarkFile ? 1 : 0;
}

int CCalibrationStore::CreateFolder() const
{
    if (!m_szFolder[0])
        return 0;
    char level[sizeof m_szFolder];
    // Each backslash past the drive's ends a level; CreateDirectory leaves an existing one alone.
    for (unsigned i = 0; m_szFolder[i]; ++i) {
        if (m_szFolder[i] != '\\' || i < 3)
            continue;
        std::memcpy(level, m_szFolder, i);
        level[i] = '\0';
        CreateDirectoryA(level, nullptr);
    }
    // The outcome is judged by what exists at the end, since CreateDirectoryA also reports failure
    // for a level that is already there.
    const DWORD attributes = GetFileAttributesA(m_szFolder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}
