// The calibration store of the model's data folder: the INI file
// "vevazuz.ini" and the shading files, headerless rows of P unsigned 16-bit
// big-endian entries. Every path, key and file access of the calibration
// code goes through here.
#pragma once

#include "calibration_store_keys.h"

enum ShadingFile {
    SHADING_DARK,              // "PixOff": rows R, G, B (one row from the one-channel engines)
    SHADING_GAIN,              // "PixGan"
    SHADING_GRAY_DARK,         // "PixOffG": the one-light row
    SHADING_GRAY_GAIN,         // "PixGanG"
    SHADING_FOURTH_DARK,       // "PxOffGF": the fourth light's row
    SHADING_FOURTH_DARK_COPY,  // "PixOffF"
    SHADING_FOURTH_GAIN,       // "PxGanGF"
    SHADING_FOURTH_GAIN_COPY,  // "PixGanF"
    SHADING_FILE_COUNT
};

const char* ShadingFileStem(ShadingFile file);

// What a bank holds where nothing was measured: no dark level, a gain of 1.0.
const unsigned short kNeutralDarkEntry = 0;
const unsigned short kNeutralGainEntry = 0x4000;
const unsigned kShadingEntryBytes = 2;

// The row codec: entry i of a big-endian row.
unsigned short GetRowEntry(const unsigned char* row, unsigned i);
void SetRowEntry(unsigned char* row, unsigned i, unsigned short value);
void FillRowEntries(unsigned char* row, unsigned entries, unsigned short value);

class CCalibrationStore {
public:
    // The store of the model of the last IO_HasScanner (g_IniPath) for the
    // sensor set selected in pSensorProfile.
    CCalibrationStore();
    // A store in dataFolder (ending in a backslash) for one sensor set.
    CCalibrationStore(const char* dataFolder, const char* sectionName, int fileDigit);

    // 0 when there is no store (no model, or a path that does not fit):
    // every read then gives its default and no file opens.
    int IsUsable() const { return m_szIniPath[0] != '\0'; }
    const char* GetIniPath() const { return m_szIniPath; }
    const char* GetSectionName() const { return m_szSection; }

    int GetInt(const StoreSetting& setting) const { return GetInt(setting, setting.defaultValue); }
    int GetInt(const StoreSetting& setting, int defaultValue) const;
    int GetInt(const char* section, const char* key, int defaultValue) const;
    // The value limited to low..high.
    int GetIntInRange(const StoreSetting& setting, int low, int high) const;
    // Written as "%d"; 1 when the INI file took it.
    int WriteInt(const StoreSetting& setting, int value) const;
    // Always terminated; the default when there is no store.
    void GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                   unsigned size) const;

    // Data folder, stem, the set's file digit, ".dat"; 0 when it does not fit.
    int GetShadingPath(ShadingFile file, char* path, unsigned size) const;
    // Fills `entries` entries with `fill`, then reads over them what the file
    // holds, up to that many; entries the file lacks keep the fill. 0 when
    // the file cannot be opened.
    int ReadShadingRows(ShadingFile file, unsigned char* rows, unsigned entries, unsigned short fill) const;
    // Creates or replaces the file with the rows; 1 only when every byte was
    // written. A partial file is removed, so no short file passes for data.
    int WriteShadingRows(ShadingFile file, const unsigned char* rows, unsigned entries) const;
    int CopyShadingFile(ShadingFile from, ShadingFile to) const;
    // Removes every shading file of the set; 1 when none is left.
    int RemoveShadingFiles() const;
    // Bytes in the file; -1 when it cannot be opened.
    long GetShadingFileSize(ShadingFile file) const;
    // The dark file "PixOff" of the set missing or shorter than 100 bytes.
    int IsCalibrationNeeded() const;
    // Creates the levels of the data folder that are missing (the models
    // whose folder lies under the Windows directory never create it); 1 when
    // the folder exists afterwards.
    int CreateFolder() const;

    // How many times any store of the process changed a key or a shading
    // file: a calibration that fails tells by it whether it stored anything.
    static unsigned long Changes() { return s_nChanges; }

private:
    static unsigned long s_nChanges;

    void Assign(const char* dataFolder, const char* sectionName, int fileDigit);
    const char* SectionOf(const StoreSetting& setting) const;

    char m_szFolder[260];
    char m_szIniPath[260];
    char m_szSection[64];
    int m_nFileDigit;
};
