// TWAIN 1.x data types, structures and codes as the data source and its hosts
// exchange them. Structures are packed to 2 bytes, as the standard lays them out.
#pragma once

#include <cstddef>
#include <cstdint>

// The string types are fixed arrays stored inside the structures. The first three hold the named
// number of characters plus two bytes, for the terminator and an even size (32 + 2 = 34);
// TW_STR255 has room for the terminator alone. Arrays cannot be assigned, so text has to be copied
// in with its length bounded.
typedef char TW_STR32[34];
typedef char TW_STR64[66];
typedef char TW_STR128[130];
typedef char TW_STR255[256];

typedef int8_t TW_INT8;
typedef int16_t TW_INT16;
typedef int32_t TW_INT32;
typedef uint8_t TW_UINT8;
typedef uint16_t TW_UINT16;
typedef uint32_t TW_UINT32;
// Two bytes wide, unlike the four-byte Win32 BOOL, so a pointer to one must not be passed where
// the other is expected.
typedef uint16_t TW_BOOL;
// Handles and pointers take the platform's pointer size. The size checks below count them as 4
// bytes, so the header compiles for 32-bit targets only.
typedef void* TW_HANDLE;
typedef void* TW_MEMREF;

#pragma pack(push, 2)

// The value is Whole + Frac / 65536. The fraction always adds upwards, so 300.5 is Whole 300, Frac
// 32768, and -1.5 is Whole -2, Frac 32768.
struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};

struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
};

// Size check: 4 for Id, 42 for the version, 8 for the protocol numbers and groups, and three
// strings of 34 make 156 bytes. SupportedGroups is a combination of DG_ bits.
struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
};

// ConType says which of the container structures below the memory behind hContainer holds, so it
// has to be read before that memory is interpreted.
struct TW_CAPABILITY {
    TW_UINT16 Cap;
    TW_UINT16 ConType;
    TW_HANDLE hContainer;
};

// Item is a 32-bit slot whatever ItemType says. A TW_FIX32 goes in as its raw bits and not as a
// converted number: 1.5 is Whole 1, Frac 0x8000, which reads as 0x80000001 on a little-endian
// machine.
struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    TW_UINT32 Item;
};

// ItemList is the start of a run of NumItems items, so the block is allocated larger than the
// structure: three TWTY_UINT16 items need 14 + 3 * 2 = 20 bytes. The two index fields are
// positions in the list, counted from 0, not item values.
struct TW_ENUMERATION {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    TW_UINT32 CurrentIndex;
    TW_UINT32 DefaultIndex;
    TW_UINT8 ItemList[1];
};

// Sized like the enumeration but with a shorter header: ten TWTY_UINT16 items need 6 + 10 * 2 = 26
// bytes. Using sizeof in place of the ItemList offset would count the placeholder item and its
// padding too.
struct TW_ARRAY {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    TW_UINT8 ItemList[1];
};

// The five values share the type in ItemType. For TWTY_FIX32 they are raw bits with the whole part
// in the low half, so they must be unpacked before they are compared or stepped.
struct TW_RANGE {
    TW_UINT16 ItemType;
    TW_UINT32 MinValue;
    TW_UINT32 MaxValue;
    TW_UINT32 StepSize;
    TW_UINT32 DefaultValue;
    TW_UINT32 CurrentValue;
};

struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
};

// By the TWAIN convention a Count of 0xFFFF means that more images may follow but their number is
// unknown; 0 ends the session's transfers.
struct TW_PENDINGXFERS {
    TW_UINT16 Count;
    TW_UINT32 Reserved;
};

struct TW_SETUPMEMXFER {
    TW_UINT32 MinBufSize;
    TW_UINT32 MaxBufSize;
    TW_UINT32 Preferred;
};

struct TW_SETUPFILEXFER {
    TW_STR255 FileName;
    TW_UINT16 Format;
    TW_INT16 VRefNum;
};

// Only the first SamplesPerPixel entries of BitsPerSample carry meaning. A 24-bit colour image has
// 3 samples of 8 bits each and BitsPerPixel 24.
struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};

// Edges are positions, not sizes, measured in the unit chosen by ICAP_UNITS. A letter page in
// inches has Right 8.5, stored as Whole 8, Frac 32768, and Bottom 11.
struct TW_FRAME {
    TW_FIX32 Left;
    TW_FIX32 Top;
    TW_FIX32 Right;
    TW_FIX32 Bottom;
};

struct TW_IMAGELAYOUT {
    TW_FRAME Frame;
    TW_UINT32 DocumentNumber;
    TW_UINT32 PageNumber;
    TW_UINT32 FrameNumber;
};

// Flags joins one owner bit with one kind bit of the TWMF_ values. A plain pointer owned by the
// application is 0x0001 | 0x0008 = 0x0009; with TWMF_HANDLE, TheMem is a handle that must be
// locked before use.
struct TW_MEMORY {
    TW_UINT32 Flags;
    TW_UINT32 Length;
    TW_MEMREF TheMem;
};

// Describes one strip or tile of the image. BytesPerRow includes any row padding, so rows are
// stepped by it and not by a width worked out from Columns.
struct TW_IMAGEMEMXFER {
    TW_UINT16 Compression;
    TW_UINT32 BytesPerRow;
    TW_UINT32 Columns;
    TW_UINT32 Rows;
    TW_UINT32 XOffset;
    TW_UINT32 YOffset;
    TW_UINT32 BytesWritten;
    TW_MEMORY Memory;
};

struct TW_STATUS {
    TW_UINT16 ConditionCode;
    TW_UINT16 Reserved;
};

// On Windows pEvent points to the host's MSG. The source answers through TWMessage, which is how
// MSG_XFERREADY or MSG_CLOSEDSREQ reaches the application, and MSG_NULL when it has nothing to
// report.
struct TW_EVENT {
    TW_MEMREF pEvent;
    TW_UINT16 TWMessage;
};

#pragma pack(pop)

// These checks stop the build if packing or a field type changes, since the other side of the
// interface reads the same bytes by offset.
static_assert(sizeof(TW_IDENTITY) == 156, "TW_IDENTITY layout");
static_assert(sizeof(TW_CAPABILITY) == 8, "TW_CAPABILITY layout");
static_assert(sizeof(TW_ONEVALUE) == 6, "TW_ONEVALUE layout");
static_assert(sizeof(TW_RANGE) == 22, "TW_RANGE layout");
static_assert(sizeof(TW_USERINTERFACE) == 8, "TW_USERINTERFACE layout");
static_assert(sizeof(TW_PENDINGXFERS) == 6, "TW_PENDINGXFERS layout");
static_assert(sizeof(TW_SETUPMEMXFER) == 12, "TW_SETUPMEMXFER layout");
static_assert(sizeof(TW_SETUPFILEXFER) == 260, "TW_SETUPFILEXFER layout");
static_assert(sizeof(TW_IMAGEINFO) == 42, "TW_IMAGEINFO layout");
static_assert(sizeof(TW_IMAGELAYOUT) == 28, "TW_IMAGELAYOUT layout");
static_assert(sizeof(TW_IMAGEMEMXFER) == 38, "TW_IMAGEMEMXFER layout");
static_assert(sizeof(TW_STATUS) == 4, "TW_STATUS layout");
static_assert(sizeof(TW_EVENT) == 6, "TW_EVENT layout");
// The 2-byte packing shows here: ItemType and three 32-bit fields give 2 + 3 * 4 = 14, where
// natural alignment would put 2 bytes of padding after ItemType and give 16.
static_assert(offsetof(TW_ENUMERATION, ItemList) == 14, "TW_ENUMERATION layout");
static_assert(offsetof(TW_ARRAY, ItemList) == 6, "TW_ARRAY layout");

// Data groups.
enum : TW_UINT32 {
    // Groups are separate bits so that TW_IDENTITY can list several in SupportedGroups, while a
    // call to the entry point names one of them.
    DG_CONTROL = 0x0001,
    DG_IMAGE = 0x0002,
    DG_AUDIO = 0x0004,
};

// Data argument types.
enum : TW_UINT16 {
    DAT_NULL = 0x0000,
    DAT_CAPABILITY = 0x0001,
    DAT_EVENT = 0x0002,
    DAT_IDENTITY = 0x0003,
    DAT_PARENT = 0x0004,
    DAT_PENDINGXFERS = 0x0005,
    DAT_SETUPMEMXFER = 0x0006,
    DAT_SETUPFILEXFER = 0x0007,
    DAT_STATUS = 0x0008,
    DAT_USERINTERFACE = 0x0009,
    DAT_XFERGROUP = 0x000a,
    DAT_IMAGEINFO = 0x0101,
    DAT_IMAGELAYOUT = 0x0102,
    DAT_IMAGEMEMXFER = 0x0103,
    DAT_IMAGENATIVEXFER = 0x0104,
    DAT_IMAGEFILEXFER = 0x0105,
    DAT_CIECOLOR = 0x0106,
    DAT_GRAYRESPONSE = 0x0107,
    DAT_RGBRESPONSE = 0x0108,
    DAT_JPEGCOMPRESSION = 0x0109,
    DAT_PALETTE8 = 0x010a,
};

// Messages.
enum : TW_UINT16 {
    MSG_NULL = 0x0000,
    MSG_GET = 0x0001,
    MSG_GETCURRENT = 0x0002,
    MSG_GETDEFAULT = 0x0003,
    MSG_GETFIRST = 0x0004,
    MSG_GETNEXT = 0x0005,
    MSG_SET = 0x0006,
    MSG_RESET = 0x0007,
    MSG_QUERYSUPPORT = 0x0008,
    // The three messages from here on travel the other way, from the source to the application,
    // instead of asking the source for an operation.
    MSG_XFERREADY = 0x0101,
    MSG_CLOSEDSREQ = 0x0102,
    MSG_CLOSEDSOK = 0x0103,
    MSG_OPENDSM = 0x0301,
    MSG_CLOSEDSM = 0x0302,
    MSG_OPENDS = 0x0401,
    MSG_CLOSEDS = 0x0402,
    MSG_USERSELECT = 0x0403,
    MSG_DISABLEDS = 0x0501,
    MSG_ENABLEDS = 0x0502,
    MSG_ENABLEDSUIONLY = 0x0503,
    MSG_PROCESSEVENT = 0x0601,
    MSG_ENDXFER = 0x0701,
};

// Return codes.
enum : TW_UINT16 {
    TWRC_SUCCESS = 0,
    TWRC_FAILURE = 1,
    // The operation was carried out, but a value was adjusted on the way, so the caller should
    // read back what is now in effect.
    TWRC_CHECKSTATUS = 2,
    TWRC_CANCEL = 3,
    // Together with TWRC_NOTDSEVENT this answers MSG_PROCESSEVENT: the first tells the host that
    // the source has consumed the event, the second that the host must dispatch it itself.
    TWRC_DSEVENT = 4,
    TWRC_NOTDSEVENT = 5,
    TWRC_XFERDONE = 6,
    TWRC_ENDOFLIST = 7,
};

// Condition codes.
enum : TW_UINT16 {
    // A condition code explains a TWRC_FAILURE or TWRC_CHECKSTATUS and is fetched separately
    // through DAT_STATUS.
    TWCC_SUCCESS = 0,
    TWCC_BUMMER = 1,
    TWCC_LOWMEMORY = 2,
    TWCC_NODS = 3,
    TWCC_MAXCONNECTIONS = 4,
    TWCC_OPERATIONERROR = 5,
    TWCC_BADCAP = 6,
    TWCC_BADPROTOCOL = 9,
    TWCC_BADVALUE = 10,
    TWCC_SEQERROR = 11,
    TWCC_BADDEST = 12,
};

// Container types.
enum : TW_UINT16 {
    TWON_ARRAY = 3,
    TWON_ENUMERATION = 4,
    TWON_ONEVALUE = 5,
    TWON_RANGE = 6,
    // A placeholder for a container type the caller leaves open, not a layout that can be read.
    TWON_DONTCARE16 = 0xffff,
};

// Item types.
enum : TW_UINT16 {
    // The type fixes the step between items in a list: 1 byte for the 8-bit types, 2 for the
    // 16-bit ones and TWTY_BOOL, 4 for the 32-bit ones and TWTY_FIX32, 16 for a frame, and the
    // full array size for strings, such as 34 for TWTY_STR32.
    TWTY_INT8 = 0x0000,
    TWTY_INT16 = 0x0001,
    TWTY_INT32 = 0x0002,
    TWTY_UINT8 = 0x0003,
    TWTY_UINT16 = 0x0004,
    TWTY_UINT32 = 0x0005,
    TWTY_BOOL = 0x0006,
    TWTY_FIX32 = 0x0007,
    TWTY_FRAME = 0x0008,
    TWTY_STR32 = 0x0009,
    TWTY_STR64 = 0x000a,
    TWTY_STR128 = 0x000b,
    TWTY_STR255 = 0x000c,
};

// Capabilities.
enum : TW_UINT16 {
    // CAP_ and ICAP_ codes share one 16-bit number space, so Cap in TW_CAPABILITY identifies a
    // capability without the prefix. The numbering has gaps, so it cannot be walked as a range.
    CAP_XFERCOUNT = 0x0001,
    ICAP_COMPRESSION = 0x0100,
    ICAP_PIXELTYPE = 0x0101,
    ICAP_UNITS = 0x0102,
    ICAP_XFERMECH = 0x0103,
    CAP_AUTHOR = 0x1000,
    CAP_CAPTION = 0x1001,
    CAP_FEEDERENABLED = 0x1002,
    CAP_FEEDERLOADED = 0x1003,
    CAP_TIMEDATE = 0x1004,
    CAP_SUPPORTEDCAPS = 0x1005,
    CAP_EXTENDEDCAPS = 0x1006,
    CAP_AUTOFEED = 0x1007,
    CAP_CLEARPAGE = 0x1008,
    CAP_FEEDPAGE = 0x1009,
    CAP_REWINDPAGE = 0x100a,
    CAP_INDICATORS = 0x100b,
    CAP_SUPPORTEDCAPSEXT = 0x100c,
    CAP_PAPERDETECTABLE = 0x100d,
    CAP_UICONTROLLABLE = 0x100e,
    CAP_DEVICEONLINE = 0x100f,
    CAP_AUTOSCAN = 0x1010,
    ICAP_AUTOBRIGHT = 0x1100,
    ICAP_BRIGHTNESS = 0x1101,
    ICAP_CONTRAST = 0x1103,
    ICAP_CUSTHALFTONE = 0x1104,
    ICAP_EXPOSURETIME = 0x1105,
    ICAP_FILTER = 0x1106,
    ICAP_FLASHUSED = 0x1107,
    ICAP_GAMMA = 0x1108,
    ICAP_HALFTONES = 0x1109,
    ICAP_HIGHLIGHT = 0x110a,
    ICAP_IMAGEFILEFORMAT = 0x110c,
    ICAP_LAMPSTATE = 0x110d,
    ICAP_LIGHTSOURCE = 0x110e,
    ICAP_ORIENTATION = 0x1110,
    ICAP_PHYSICALWIDTH = 0x1111,
    ICAP_PHYSICALHEIGHT = 0x1112,
    ICAP_SHADOW = 0x1113,
    ICAP_FRAMES = 0x1114,
    ICAP_XNATIVERESOLUTION = 0x1116,
    ICAP_YNATIVERESOLUTION = 0x1117,
    ICAP_XRESOLUTION = 0x1118,
    ICAP_YRESOLUTION = 0x1119,
    ICAP_MAXFRAMES = 0x111a,
    ICAP_TILES = 0x111b,
    ICAP_BITORDER = 0x111c,
    ICAP_CCITTKFACTOR = 0x111d,
    ICAP_LIGHTPATH = 0x111e,
    ICAP_PIXELFLAVOR = 0x111f,
    ICAP_PLANARCHUNKY = 0x1120,
    ICAP_ROTATION = 0x1121,
    ICAP_SUPPORTEDSIZES = 0x1122,
    ICAP_THRESHOLD = 0x1123,
    ICAP_XSCALING = 0x1124,
    ICAP_YSCALING = 0x1125,
    ICAP_BITORDERCODES = 0x1126,
    ICAP_PIXELFLAVORCODES = 0x1127,
    ICAP_JPEGPIXELTYPE = 0x1128,
    ICAP_TIMEFILL = 0x112a,
    ICAP_BITDEPTH = 0x112b,
    ICAP_BITDEPTHREDUCTION = 0x112c,
};

// Pixel types, transfer mechanisms, file formats, units, compression.
enum : TW_UINT16 {
    // Values of the ICAP_PIXELTYPE capability and of PixelType in TW_IMAGEINFO. The small
    // enumerations that follow reuse the same numbers, so a value means something only beside its
    // capability.
    TWPT_BW = 0,
    TWPT_GRAY = 1,
    TWPT_RGB = 2,
    TWPT_PALETTE = 3,
};
enum : TW_UINT16 {
    TWSX_NATIVE = 0,
    TWSX_FILE = 1,
    TWSX_MEMORY = 2,
};
enum : TW_UINT16 {
    TWFF_TIFF = 0,
    TWFF_PICT = 1,
    TWFF_BMP = 2,
};
enum : TW_UINT16 {
    // The unit applies to frames and resolutions alike: 300 dots per inch is about 118.11 once
    // TWUN_CENTIMETERS is chosen.
    TWUN_INCHES = 0,
    TWUN_CENTIMETERS = 1,
    TWUN_PICAS = 2,
    TWUN_POINTS = 3,
    TWUN_TWIPS = 4,
    TWUN_PIXELS = 5,
};
enum : TW_UINT16 {
    TWCP_NONE = 0,
};
enum : TW_UINT32 {
    // The first three bits say who owns and frees the memory, the last two how TheMem refers to
    // it.
    TWMF_APPOWNS = 0x0001,
    TWMF_DSMOWNS = 0x0002,
    TWMF_DSOWNS = 0x0004,
    TWMF_POINTER = 0x0008,
    TWMF_HANDLE = 0x0010,
};

// Language and country of an identity's version.
enum : TW_UINT16 {
    TWLG_USA = 13,
    TWCY_USA = 1,
};

// The signature of a data source's entry point.
typedef TW_UINT16(__stdcall* DSENTRYPROC)(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                          TW_MEMREF pData);
