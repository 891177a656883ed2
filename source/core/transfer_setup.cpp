// The triplets around the transfers: disabling, pending transfers, memory
// and file transfer set-up, transfer group, image information and layout.
#include "data_source_app.h"
#include "file_xfer_name.h"
#include "fix32.h"
#include "handlers.h"
#include "image_buffer.h"
#include "memory_xfer.h"
#include "scanner.h"

namespace {

const char kDefaultFileXferName[] = "TWAIN.BMP";

// A frame of 850 by 1100 hundredths, the same edges that ImageLayoutReset stores in the scan
// settings.
void FillDefaultLayout(TW_IMAGELAYOUT* layout)
{
    layout->Frame.Left = HundredthsToFix32(0);
    layout->Frame.Top = HundredthsToFix32(0);
    layout->Frame.Right = HundredthsToFix32(850);
    layout->Frame.Bottom = HundredthsToFix32(1100);
    layout->DocumentNumber = 1;
    layout->PageNumber = 1;
    layout->FrameNumber = 1;
}

void FillFileXfer(TW_SETUPFILEXFER* setup, const char* name)
{
    CopyText(setup->FileName, sizeof(setup->FileName), name);
    setup->Format = TWFF_BMP;
    setup->VRefNum = 0;
}

}  // namespace

TW_UINT16 UserInterfaceDisableDS(TW_MEMREF pData)
{
    // The device library's scan session ends whatever the state; a memory
    // transfer page left open ends before it.
    EndMemoryXferPage();
    DeviceEndScan();
    // Only state 5 steps back to 4. In any other state the call reports a sequence error, and the
    // page and session have been ended by then.
    if (theApp.m_TwainState != 5)
        return theApp.Fail(TWCC_SEQERROR);
    theApp.m_TwainState = 4;
    SetForegroundWindow(static_cast<HWND>(static_cast<TW_USERINTERFACE*>(pData)->hParent));
    return TWRC_SUCCESS;
}

TW_UINT16 PendingXfersGet(TW_MEMREF pData)
{
    // The count of -1 that enabling stores for an open number of pages reaches the host as 65535,
    // because the field is unsigned.
    static_cast<TW_PENDINGXFERS*>(pData)->Count = static_cast<TW_UINT16>(g_PendingXfers);
    return TWRC_SUCCESS;
}

TW_UINT16 PendingXfersEndXfer(TW_MEMREF pData)
{
    EndMemoryXferPage();
    // Only this host is given more than one page per enabling.
    int16_t count = theApp.IsHost("PageManager") ? g_PendingXfers : 0;
    g_PendingXfers = count;
    static_cast<TW_PENDINGXFERS*>(pData)->Count = static_cast<TW_UINT16>(count);
    // Any nonzero count, -1 included, keeps the source in state 6, ready for another page. Zero
    // goes back to state 5, from which the host can disable the source.
    theApp.m_TwainState = count != 0 ? 6 : 5;
    return TWRC_SUCCESS;
}

// Drops the remaining pages for every host, where PendingXfersEndXfer lets one host keep its
// count.
TW_UINT16 PendingXfersReset(TW_MEMREF pData)
{
    EndMemoryXferPage();
    g_PendingXfers = 0;
    static_cast<TW_PENDINGXFERS*>(pData)->Count = 0;
    theApp.m_TwainState = 5;
    return TWRC_SUCCESS;
}

TW_UINT16 SetupMemXferGet(TW_MEMREF pData)
{
    const ScanSettings& s = theApp.m_ScanSettings;
    // The frame is in hundredths of an inch, so at 300 dots per inch a width of 850 gives 300 *
    // 850 / 100 = 2550 pixels.
    const int32_t width = s.res * (s.right - s.left) / 100;
    const int32_t height = s.res * (s.bottom - s.top) / 100;
    // Height is widened before the multiplication, so the image size is computed in 64 bits.
    const int64_t image = static_cast<int64_t>(height) * BytesPerRow(BitsForScanMode(s.scanMode), width);
    // The preferred buffer is five percent of the image, held within the limits reported below. An
    // image of 8,000,000 bytes gives 400,000, and one of 50,000,000 is cut from 2,500,000 to
    // 2,000,000.
    const int64_t p = image * 5 / 100;
    int64_t preferred;
    if (p > 2000000) {
        preferred = 2000000;
    } else if (p < 64000) {
        // Small images use a tenth instead, but at least 74,000: 1,000,000 bytes give 100,000, and
        // 600,000 give 74,000. This branch needs an image under 1,280,000 bytes, so a tenth stays
        // below 128,000 and cannot pass the maximum.
        preferred = image / 10;
        if (preferred < 74000)
            preferred = 74000;
    } else {
        preferred = p;
    }
    auto* setup = static_cast<TW_SETUPMEMXFER*>(pData);
    setup->MinBufSize = 64000;
    setup->MaxBufSize = 2000000;
    setup->Preferred = static_cast<TW_UINT32>(preferred);
    return TWRC_SUCCESS;
}

TW_UINT16 SetupFileXferGet(TW_MEMREF pData)
{
    FillFileXfer(static_cast<TW_SETUPFILEXFER*>(pData), g_FileXferName);
    return TWRC_SUCCESS;
}

TW_UINT16 SetupFileXferGetDefault(TW_MEMREF pData)
{
    FillFileXfer(static_cast<TW_SETUPFILEXFER*>(pData), kDefaultFileXferName);
    return TWRC_SUCCESS;
}

// Puts the default name and format in the host's structure and also makes them current, which
// SetupFileXferGetDefault does not.
TW_UINT16 SetupFileXferReset(TW_MEMREF pData)
{
    FillFileXfer(static_cast<TW_SETUPFILEXFER*>(pData), kDefaultFileXferName);
    g_FileXferFormat = TWFF_BMP;
    SetFileXferName(kDefaultFileXferName);
    return TWRC_SUCCESS;
}

TW_UINT16 SetupFileXferSet(TW_MEMREF pData)
{
    const auto* setup = static_cast<const TW_SETUPFILEXFER*>(pData);
    // The host's name may arrive unterminated.
    char name[sizeof(setup->FileName) + 1];
    // The buffer is one byte longer than the field, which leaves room for a terminator after a
    // name that fills it.
    CopyText(name, sizeof(name), setup->FileName, sizeof(setup->FileName));
    // Format and name are both checked before either is stored, so a rejected call leaves the
    // current file set-up as it was.
    if (setup->Format != TWFF_BMP || !IsFileXferName(name))
        return theApp.Fail(TWCC_BADVALUE);
    g_FileXferFormat = TWFF_BMP;
    SetFileXferName(name);
    return TWRC_SUCCESS;
}

TW_UINT16 XferGroupGet(TW_MEMREF pData)
{
    *static_cast<TW_UINT32*>(pData) = DG_IMAGE;
    return TWRC_SUCCESS;
}

TW_UINT16 ImageInfoGet(TW_MEMREF pData)
{
    auto* info = static_cast<TW_IMAGEINFO*>(pData);
    const ScanSettings& s = theApp.m_ScanSettings;
    info->XResolution = IntToFix32(s.res);
    info->YResolution = IntToFix32(s.res);
    // The size comes from the stored page size, while resolution and pixel type follow the current
    // scan settings.
    info->ImageWidth = g_ImageWidth;
    info->ImageLength = g_ImageHeight;
    info->Planar = FALSE;
    info->Compression = TWCP_NONE;

    TW_INT16 samples, bits, pixelBits, pixelType;
    switch (s.scanMode) {
    case SCANMODE_COLOR:
        samples = 3, bits = 8, pixelBits = 24, pixelType = TWPT_RGB;
        break;
    case SCANMODE_GRAY:
    case SCANMODE_GRAY8:
        samples = 1, bits = 8, pixelBits = 8, pixelType = TWPT_GRAY;
        break;
    case SCANMODE_BW:
    case SCANMODE_HALFTONE:
        samples = 1, bits = 1, pixelBits = 1, pixelType = TWPT_BW;
        break;
    default:
        return TWRC_SUCCESS;
    }
    info->SamplesPerPixel = samples;
    // Every entry is filled, including those beyond SamplesPerPixel.
    for (TW_INT16& b : info->BitsPerSample)
        b = bits;
    info->BitsPerPixel = pixelBits;
    info->PixelType = pixelType;
    return TWRC_SUCCESS;
}

TW_UINT16 ImageLayoutGet(TW_MEMREF pData)
{
    auto* layout = static_cast<TW_IMAGELAYOUT*>(pData);
    const ScanSettings& s = theApp.m_ScanSettings;
    layout->Frame.Left = HundredthsToFix32(s.left);
    layout->Frame.Top = HundredthsToFix32(s.top);
    layout->Frame.Right = HundredthsToFix32(s.right);
    layout->Frame.Bottom = HundredthsToFix32(s.bottom);
    layout->DocumentNumber = 1;
    layout->PageNumber = 1;
    layout->FrameNumber = 1;
    return TWRC_SUCCESS;
}

TW_UINT16 ImageLayoutGetDefault(TW_MEMREF pData)
{
    FillDefaultLayout(static_cast<TW_IMAGELAYOUT*>(pData));
    return TWRC_SUCCESS;
}

// Changes the scan settings as well as the host's structure, so later size calculations use the
// default frame.
TW_UINT16 ImageLayoutReset(TW_MEMREF pData)
{
    ScanSettings& s = theApp.m_ScanSettings;
    s.top = 0;
    s.left = 0;
    s.bottom = 1100;
    s.right = 850;
    FillDefaultLayout(static_cast<TW_IMAGELAYOUT*>(pData));
    return TWRC_SUCCESS;
}

TW_UINT16 ImageLayoutSet(TW_MEMREF pData)
{
    const TW_FRAME& f = static_cast<const TW_IMAGELAYOUT*>(pData)->Frame;
    // Checked before narrowing, so a huge edge cannot wrap into the range.
    const int32_t top = Fix32ToHundredths(f.Top);
    const int32_t left = Fix32ToHundredths(f.Left);
    const int32_t bottom = Fix32ToHundredths(f.Bottom);
    const int32_t right = Fix32ToHundredths(f.Right);
    // Both ends are allowed. The limits are 8.5 inches across and 14 inches down, in hundredths.
    auto within = [](int32_t v, int32_t hi) { return v >= 0 && v <= hi; };
    if (!within(top, 1400) || !within(bottom, 1400) || !within(left, 850) || !within(right, 850) ||
        right <= left || bottom <= top) {
        // A bad frame is answered with TWRC_CHECKSTATUS and a condition code, and none of its
        // edges reaches the settings.
        theApp.SetConditionCode(TWCC_BADVALUE);
        return TWRC_CHECKSTATUS;
    }
    ScanSettings& s = theApp.m_ScanSettings;
    // No edge is above 1400 here, so the 16-bit casts lose nothing.
    s.top = static_cast<int16_t>(top);
    s.left = static_cast<int16_t>(left);
    s.bottom = static_cast<int16_t>(bottom);
    s.right = static_cast<int16_t>(right);
    return TWRC_SUCCESS;
}
