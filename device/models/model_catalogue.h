// The scanner models of the family as data: one row per model class
// CModel01..CModel39 (row n drives CModelNN's constructor) and the
// identifiers the factory maps to them. Header-only, so the simulator can
// read the same ids and names without linking the library.
#pragma once

#include "family_identity.h"
#include "sensor_profile_sets.h"

// Names the calibration engine of a row, which the model's constructor passes to CreateCalibrator.
// A row holds this tag and not an object, so the table can be constexpr and be read without the
// engine classes. The choice is made per row and does not follow from the sensor profile:
// SENSOR_PROFILE_G appears with the colour, colour-sheet and gray-sheet engines.
enum CalibratorKind {
    CALIBRATOR_COLOR_SHEET,   // CColorSheetCalibrator
    CALIBRATOR_COLOR_SHEET2,  // CColorSheetCalibrator2
    CALIBRATOR_GRAY_SHEET,    // CGraySheetCalibrator
    CALIBRATOR_COLOR,         // CColorCalibrator
    CALIBRATOR_GRAY,          // CGrayCalibrator
    CALIBRATOR_FORWARDING,    // CForwardingCalibrator
    CALIBRATOR_FOUR_CHANNEL,  // CFourChannelCalibrator
};

// Selects the transport that CreatePort builds. In the table it moves together with ControlKind:
// row 22 pairs the two CMDLIB values with the forwarding calibrator, and every other row pairs
// PORT_USB with CONTROL_CHIP. Keep the two in step when adding a row.
enum PortKind {
    PORT_USB,     // CUsbScanPort(vendor id, product id)
    PORT_CMDLIB,  // CCmdLibPort
};

// Selects the scan control built last in the model's constructor. CreateScanControl is given the
// motor dpi and the fast step size whichever kind the row names.
enum ControlKind {
    CONTROL_CHIP,    // CChipScanControl(motor dpi, fast step size)
    CONTROL_CMDLIB,  // CCmdLibScanControl
};

// Decides where BuildDataFolder puts the calibration data. With the Windows directory C:\\Windows,
// FOLDER_SCAN and "VX_200" give C:\\dravik\\scanner\\VX_200\\, since just the first two characters
// of the directory are used; FOLDER_WINDOWS and "VX_410" give C:\\Windows\\twain_32\\VX_410\\.
// Both end in a backslash, as the calibration store requires of its folder.
enum DataFolderStyle {
    FOLDER_SCAN,     // <Windows drive>\dravik\scanner\<name>\, created level by level
    FOLDER_WINDOWS,  // <Windows directory>\twain_32\<name>\, not created
};

// A product name chosen by the system's default language.
struct LanguageProductName {
    // Compared as a whole with the system's default language id. 0 ends the list, so it cannot
    // stand for a language.
    unsigned short languageId;
    const wchar_t* productName;
};

// The rows fill this struct by position, so the order of the fields is the order of the values in
// the table. Adding or moving a field means changing every row, and two swapped neighbours of the
// same type, such as motorDpi and maxLinePeriod, would still compile.
struct ModelRow {
    // Must equal the row's index plus 1. The constructor picks the row by position and does not
    // compare this field, so a row put in the wrong place would give a model another model's
    // settings.
    int number;  // CModelNN
    // Not unique: rows 6 and 7 share 0x0240, rows 8 and 9 share 0x0311, and rows 35 and 36 share
    // 0x0245. A product id alone therefore cannot tell which model is meant; the identifier table
    // can.
    unsigned short productId;
    // Passed to CreatePort together with the product id. Rows 14 and 25 carry kPartnerVendorId,
    // the others the family's id.
    unsigned short vendorId;
    DataFolderStyle folderStyle;
    // A single folder level without backslashes, because BuildDataFolder adds the separators. Rows
    // 10 and 12 both use "VX_315" with the same style, so they share one data folder and the
    // calibration files in it.
    const char* folderName;
    // 0 or 1, and set per model, not per profile: rows 19 and 20 have the same profile and
    // calibrator but differ here.
    short mirror;
    // 0 in every row of the table; the constructor copies it over the base's value all the same.
    short polarity;
    // Ranges from 270 to 738 in the table and reaches the scan control through m_MotorDpi.
    int motorDpi;
    int maxLinePeriod;
    // 3000 in row 13, 2500 in row 14 and 0 elsewhere; both caps lie below the 10000 that every row
    // has as maxLinePeriod.
    int linePeriodCap;
    // Ranges from 350 to 700. It is also the default for the "Fast Step Size" key, so an entry in
    // the INI file takes its place for readers of that key.
    int fastStepSize;
    // 1 in rows 16, 26, 29 and 31, which also share a motor dpi of 300 and SENSOR_PROFILE_I; 0 in
    // row 22; 2 in the rest.
    int resolutionMode;  // 0: the row writes none and the base's 0 stays
    // The first collaborator created is built from this value, before the calibrator, the port and
    // the scan control.
    SensorProfileKind profile;
    CalibratorKind calibrator;
    PortKind port;
    ControlKind control;
    // A null skips the copy, so the name already in the base's field stays. Longer names are cut
    // to 99 characters.
    const wchar_t* vendorName;   // null: the base default
    // The fallback when productByLanguage has no entry for the system's language. Rows 22 and 31
    // leave it null.
    const wchar_t* productName;  // null: the base default
    // The default lets rows leave the value out; row 13 is the one that gives it. The search has
    // no count to stop at, so a list without its closing 0 entry would be read past its end.
    const LanguageProductName* productByLanguage = nullptr;  // ends with languageId 0
};

// Also the array bound of kModelRows: a row too many does not compile, but a row too few compiles
// and leaves a zeroed row at the end.
const int kModelCount = 39;
// Larger than kModelCount because some models answer to several identifiers: model 8 has three,
// model 19 five and model 25 two, which gives 39 + 2 + 4 + 1 = 46.
const int kModelIdentifierCount = 46;

// Another firm's vendor id, written by the rows it sells.
const unsigned short kPartnerVendorId = 0xE5A3;

// CModel13 in Traditional Chinese and Japanese; other languages take its row's name.
inline constexpr LanguageProductName kModel13Names[] = {
    {0x0404, L"\u540D\u7247Nova"},
    {0x0411, L"\u540D\u523ANova"},
    {0, nullptr},
};

// number, product id, vendor id, folder style and name, mirror, polarity,
// motor dpi, maximum line period, line-period cap, fast step size,
// resolution mode, profile, calibrator, port, scan control, vendor name,
// product name (null: the base default), product name by language.
inline constexpr ModelRow kModelRows[kModelCount] = {
    {1, 0x0200, kFamilyVendorId, FOLDER_SCAN, "VX_200", 0, 0, 738, 10000, 0, 700, 2, SENSOR_PROFILE_E, CALIBRATOR_COLOR_SHEET, PORT_USB, CONTROL_CHIP, nullptr, L"Norvale 200"},
    {2, 0x0210, kFamilyVendorId, FOLDER_SCAN, "VX_210", 0, 0, 738, 10000, 0, 700, 2, SENSOR_PROFILE_E, CALIBRATOR_COLOR_SHEET, PORT_USB, CONTROL_CHIP, nullptr, L"Norvale 210"},
    {3, 0x0220, kFamilyVendorId, FOLDER_SCAN, "VX_220", 0, 0, 738, 10000, 0, 700, 2, SENSOR_PROFILE_E, CALIBRATOR_COLOR_SHEET, PORT_USB, CONTROL_CHIP, nullptr, L"Norvale 220"},
    {4, 0x0230, kFamilyVendorId, FOLDER_SCAN, "VX_230", 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_G, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, nullptr, L"Norvale 230"},
    {5, 0x0410, kFamilyVendorId, FOLDER_WINDOWS, "VX_410", 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_D, CALIBRATOR_COLOR_SHEET2, PORT_USB, CONTROL_CHIP, nullptr, L"Norvale 410 Document"},
    {6, 0x0240, kFamilyVendorId, FOLDER_WINDOWS, "VX_240G", 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_G, CALIBRATOR_GRAY_SHEET, PORT_USB, CONTROL_CHIP, nullptr, L"Norvale 240 Grey"},
    {7, 0x0240, kFamilyVendorId, FOLDER_WINDOWS, "VX_240C", 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_G, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, nullptr, L"Norvale 240 Colour"},
    {8, 0x0311, kFamilyVendorId, FOLDER_SCAN, "VX_311", 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Norvale Card Systems", L"Norvale CardFile 311"},
    {9, 0x0311, kFamilyVendorId, FOLDER_WINDOWS, "VX_314", 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Norvale Card Systems", L"Norvale CardFile 314"},
    {10, 0x0315, kFamilyVendorId, FOLDER_WINDOWS, "VX_315", 1, 0, 600, 10000, 0, 700, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Norvale Card Systems", L"Norvale CardFile 315"},
    {11, 0x0320, kFamilyVendorId, FOLDER_WINDOWS, "VX_320", 0, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_B, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, L"Norvale Office Imaging", L"Norvale PhotoCard 320"},
    {12, 0x0316, kFamilyVendorId, FOLDER_WINDOWS, "VX_315", 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Norvale Card Systems", L"Norvale CardFile 316"},
    {13, 0x0330, kFamilyVendorId, FOLDER_WINDOWS, "VX_330", 1, 0, 618, 10000, 3000, 350, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Norvale Asia", L"Norvale Nova", kModel13Names},
    {14, 0x0340, kPartnerVendorId, FOLDER_WINDOWS, "VX_340Q", 1, 0, 600, 10000, 2500, 350, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Quellbrook Optics", L"Quellbrook CardReader 340"},
    {15, 0x0250, kFamilyVendorId, FOLDER_WINDOWS, "VX_250", 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_G, CALIBRATOR_COLOR_SHEET, PORT_USB, CONTROL_CHIP, L"Norvale Office Imaging", L"Norvale 250"},
    {16, 0x0160, kFamilyVendorId, FOLDER_WINDOWS, "VX_160", 0, 0, 300, 10000, 0, 700, 1, SENSOR_PROFILE_I, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, L"Norvale Office Imaging", L"Norvale Compact 160"},
    {17, 0x0260, kFamilyVendorId, FOLDER_WINDOWS, "VX_260", 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_G, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, L"Norvale Office Imaging", L"Norvale 260"},
    {18, 0x0350, kFamilyVendorId, FOLDER_WINDOWS, "VX_350", 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Norvale Card Systems", L"Norvale CardFile 350"},
    {19, 0x0510, kFamilyVendorId, FOLDER_WINDOWS, "VX_510", 0, 0, 270, 10000, 0, 450, 2, SENSOR_PROFILE_H, CALIBRATOR_FOUR_CHANNEL, PORT_USB, CONTROL_CHIP, L"Norvale Photo Systems", L"Norvale Film 510"},
    {20, 0x0520, kFamilyVendorId, FOLDER_WINDOWS, "VX_520", 1, 0, 270, 10000, 0, 450, 2, SENSOR_PROFILE_H, CALIBRATOR_FOUR_CHANNEL, PORT_USB, CONTROL_CHIP, nullptr, L"Norvale Film 520"},
    {21, 0x0360, kFamilyVendorId, FOLDER_WINDOWS, "VX_360", 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Norvale Card Systems", L"Norvale CardFile 360"},
    {22, 0x0900, kFamilyVendorId, FOLDER_WINDOWS, "VX_900", 1, 0, 600, 10000, 0, 350, 0, SENSOR_PROFILE_F, CALIBRATOR_FORWARDING, PORT_CMDLIB, CONTROL_CMDLIB, nullptr, nullptr},
    {23, 0x0370, kFamilyVendorId, FOLDER_SCAN, "VX_370", 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Norvale Card Systems", L"Norvale CardFile 370"},
    {24, 0x0380, kFamilyVendorId, FOLDER_WINDOWS, "VX_380", 1, 0, 600, 10000, 0, 350, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Norvale Card Systems", L"Norvale CardFile 380"},
    {25, 0x0390, kPartnerVendorId, FOLDER_WINDOWS, "VX_390Q", 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Quellbrook Optics", L"Quellbrook CardReader 390"},
    {26, 0x0170, kFamilyVendorId, FOLDER_WINDOWS, "VX_QEM", 0, 0, 300, 10000, 0, 700, 1, SENSOR_PROFILE_I, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, nullptr, L"Norvale QEM 170"},
    {27, 0x0385, kFamilyVendorId, FOLDER_WINDOWS, "VX_385", 1, 0, 600, 10000, 0, 350, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Norvale Card Systems", L"Norvale CardFile 385"},
    {28, 0x0270, kFamilyVendorId, FOLDER_WINDOWS, "VX_270", 0, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_A, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, L"Norvale Office Imaging", L"Norvale PhotoCard 270"},
    {29, 0x0180, kFamilyVendorId, FOLDER_WINDOWS, "VX_180", 0, 0, 300, 10000, 0, 700, 1, SENSOR_PROFILE_I, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, L"Norvale Office Imaging", L"Norvale Compact 180"},
    {30, 0x0275, kFamilyVendorId, FOLDER_WINDOWS, "VX_275", 0, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_A, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, L"Norvale Office Imaging", L"Norvale PhotoCard 275"},
    {31, 0x0190, kFamilyVendorId, FOLDER_WINDOWS, "VX_190", 0, 0, 300, 10000, 0, 700, 1, SENSOR_PROFILE_I, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, nullptr, nullptr},
    {32, 0x0395, kFamilyVendorId, FOLDER_WINDOWS, "VX_395", 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Norvale Card Systems", L"Norvale CardFile 395"},
    {33, 0x0280, kFamilyVendorId, FOLDER_WINDOWS, "VX_280", 0, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_C, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Norvale Card Systems", L"Norvale CardFile 280"},
    {34, 0x0285, kFamilyVendorId, FOLDER_WINDOWS, "VX_285", 0, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_A, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, L"Norvale Office Imaging", L"Norvale PhotoCard 285"},
    {35, 0x0245, kFamilyVendorId, FOLDER_WINDOWS, "VX_245G", 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_G, CALIBRATOR_GRAY_SHEET, PORT_USB, CONTROL_CHIP, L"Norvale Office Imaging", L"Norvale 245 Grey"},
    {36, 0x0245, kFamilyVendorId, FOLDER_WINDOWS, "VX_245C", 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_G, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, L"Norvale Office Imaging", L"Norvale 245 Colour"},
    {37, 0x0398, kFamilyVendorId, FOLDER_WINDOWS, "VX_398", 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, L"Norvale Card Systems", L"Norvale CardFile 398"},
    {38, 0x0205, kFamilyVendorId, FOLDER_WINDOWS, "VX_205", 0, 0, 738, 10000, 0, 700, 2, SENSOR_PROFILE_E, CALIBRATOR_COLOR_SHEET, PORT_USB, CONTROL_CHIP, L"Norvale Office Imaging", L"Norvale 205"},
    {39, 0x0206, kFamilyVendorId, FOLDER_WINDOWS, "VX_206", 0, 0, 738, 10000, 0, 700, 2, SENSOR_PROFILE_E, CALIBRATOR_COLOR_SHEET, PORT_USB, CONTROL_CHIP, L"Norvale Office Imaging", L"Norvale 206"},
};

// Maps a name to a model, several names to one model where needed. Since the whole name must
// match, "Norvl 240" finds nothing, while "Norvl 240G" gives model 6 and "Norvl 240C" model 7. No
// two entries are equal now; if one were repeated, the later entry would never be reached.
struct ModelIdentifier {
    const char* identifier;
    // Counts from 1 like ModelRow::number, so the matching row is at index number - 1.
    int number;  // CModelNN
};

// The factory's fixed search order; the first whole, ASCII-case-blind match wins.
inline constexpr ModelIdentifier kModelIdentifiers[kModelIdentifierCount] = {
    {"Norvl 200", 1},   {"Norvl 210", 2},   {"Norvl 220", 3},   {"Norvl 230", 4},   {"Norvl 410", 5},
    {"Norvl 240G", 6},  {"Norvl 240C", 7},  {"Norvl 311", 8},   {"Norvl 312", 8},   {"Norvl 313", 8},
    {"Norvl 314", 9},   {"Norvl 315", 10},  {"Norvl 320", 11},  {"Norvl 316", 12},  {"Norvl 330", 13},
    {"Norvl 340Q", 14}, {"Norvl 250", 15},  {"Norvl 160", 16},  {"Norvl 260", 17},  {"Norvl 350", 18},
    {"Norvl 510", 19},  {"Norvl 511", 19},  {"Norvl 512", 19},  {"Norvl 513", 19},  {"Norvl 514", 19},
    {"Norvl 520", 20},  {"Norvl 360", 21},  {"Norvl 900", 22},  {"Norvl 370", 23},  {"Norvl 380", 24},
    {"Norvl 390Q", 25}, {"Norvl 391Q", 25}, {"Norvl QEM", 26},  {"Norvl 385", 27},  {"Norvl 270", 28},
    {"Norvl 180", 29},  {"Norvl 275", 30},  {"Norvl 190", 31},  {"Norvl 395", 32},  {"Norvl 280", 33},
    {"Norvl 285", 34},  {"Norvl 245G", 35}, {"Norvl 245C", 36}, {"Norvl 398", 37},  {"Norvl 205", 38},
    {"Norvl 206", 39},
};

// The identifiers the rest of the system passes.
const char kDataSourceModelId[] = "Norvl 210";
// Must match an entry of kModelIdentifiers in full apart from case; it leads to model 26, whose
// folder is "VX_QEM". Being const, it has internal linkage, so several source files can include
// this header without a clash.
const char kQemModelId[] = "Norvl QEM";
