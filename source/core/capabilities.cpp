// DAT_CAPABILITY: the twenty capabilities the source negotiates, and the
// containers it builds for them.
#include <cstring>

#include "data_source_app.h"
#include "fix32.h"
#include "handlers.h"

namespace {

// Sent to the host as the answer to CAP_SUPPORTEDCAPS and also used by IsSupported when a value is
// set. Get, SetOneValue, kContainerRules and CapabilityReset each have their own cases, so a new
// capability must be entered there as well.
const TW_UINT16 kSupportedCaps[] = {
    CAP_XFERCOUNT,      ICAP_IMAGEFILEFORMAT, ICAP_XFERMECH,       ICAP_PLANARCHUNKY, ICAP_PIXELFLAVOR,
    ICAP_PIXELTYPE,     ICAP_BITDEPTH,        ICAP_COMPRESSION,    ICAP_UNITS,        ICAP_XRESOLUTION,
    ICAP_YRESOLUTION,   CAP_UICONTROLLABLE,   CAP_INDICATORS,      ICAP_BITORDER,     ICAP_PHYSICALHEIGHT,
    ICAP_PHYSICALWIDTH, CAP_FEEDERENABLED,    CAP_AUTOFEED,        CAP_FEEDERLOADED,  CAP_DEVICEONLINE,
};

enum GetKind { GET_ALL, GET_CURRENT, GET_DEFAULT };

// A container item is a plain 32-bit field, so the FIX32 is carried as its bit pattern, not
// converted to a number. ItemFix32 is the exact reverse.
TW_UINT32 Fix32Item(TW_FIX32 f)
{
    TW_UINT32 item = 0;
    memcpy(&item, &f, sizeof(f));
    return item;
}

TW_FIX32 ItemFix32(TW_UINT32 item)
{
    TW_FIX32 f;
    memcpy(&f, &item, sizeof(f));
    return f;
}

// The integer part of a FIX32 item, truncated toward zero.
int Fix32Truncated(TW_UINT32 item)
{
    const TW_FIX32 f = ItemFix32(item);
    // Whole is signed and Frac is added to it: -1.5 is stored as Whole -2 and Frac 32768, which
    // sums to -1.5 and truncates to -1.
    return static_cast<int>(f.Whole + f.Frac / 65536.0);
}

// Each builder sets the container type first, as hosts look at it even when
// the allocation failed.
TW_UINT16 BuildOneValue(TW_CAPABILITY* cap, TW_UINT16 itemType, TW_UINT32 item)
{
    cap->ConType = TWON_ONEVALUE;
    // GHND gives zeroed, movable memory, so it has to be locked for a pointer. Under TWAIN's rules
    // the host frees the container once it has read it.
    HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    if (!h)
        return theApp.Fail(TWCC_LOWMEMORY);
    auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(h));
    one->ItemType = itemType;
    one->Item = item;
    GlobalUnlock(h);
    cap->hContainer = h;
    return TWRC_SUCCESS;
}

TW_UINT16 BuildEnumeration(TW_CAPABILITY* cap, const TW_UINT16* items, TW_UINT32 count, TW_UINT32 currentIndex = 0)
{
    cap->ConType = TWON_ENUMERATION;
    // ItemList is declared as a short placeholder array, so the size is its offset plus the real
    // items.
    HGLOBAL h = GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + count * sizeof(TW_UINT16));
    if (!h)
        return theApp.Fail(TWCC_LOWMEMORY);
    auto* e = static_cast<TW_ENUMERATION*>(GlobalLock(h));
    e->ItemType = TWTY_UINT16;
    e->NumItems = count;
    e->CurrentIndex = currentIndex;
    // The first item of a list is therefore its default, so callers must order their items
    // accordingly; Get puts TWPT_BW and TWSX_MEMORY first.
    e->DefaultIndex = 0;
    memcpy(e->ItemList, items, count * sizeof(TW_UINT16));
    GlobalUnlock(h);
    cap->hContainer = h;
    return TWRC_SUCCESS;
}

// All five values must already be FIX32 bit patterns made by Fix32Item, because the item type is
// fixed to TWTY_FIX32.
TW_UINT16 BuildRange(TW_CAPABILITY* cap, TW_UINT32 min, TW_UINT32 max, TW_UINT32 step, TW_UINT32 def,
                     TW_UINT32 current)
{
    cap->ConType = TWON_RANGE;
    HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_RANGE));
    if (!h)
        return theApp.Fail(TWCC_LOWMEMORY);
    auto* r = static_cast<TW_RANGE*>(GlobalLock(h));
    r->ItemType = TWTY_FIX32;
    r->MinValue = min;
    r->MaxValue = max;
    r->StepSize = step;
    r->DefaultValue = def;
    r->CurrentValue = current;
    GlobalUnlock(h);
    cap->hContainer = h;
    return TWRC_SUCCESS;
}

// Where the current value stands in a list: its index, or 0 when the list
// does not hold it.
TW_UINT32 IndexOf(const TW_UINT16* items, TW_UINT32 count, int value)
{
    for (TW_UINT32 i = 0; i < count; ++i) {
        if (items[i] == value)
            return i;
    }
    return 0;
}

// Going through 16 bits keeps the upper half of the item clear: -1 becomes 65535, not 0xFFFFFFFF.
TW_UINT32 Uint16Item(int value)
{
    return static_cast<TW_UINT16>(value);
}

int Feeder()
{
    return IsFeederCapable() ? 1 : 0;
}

// Depth follows the scan mode: 24 for colour, 8 for the two grey modes and 1 for any other.
int BitDepth()
{
    const int mode = theApp.m_ScanSettings.scanMode;
    return mode == SCANMODE_COLOR ? 24 : mode == SCANMODE_GRAY || mode == SCANMODE_GRAY8 ? 8 : 1;
}

// Builds the answer to all three get messages. The kind matters only where the list, current value
// and default differ; the other capabilities give the same single value each time. One that has no
// case here fails with TWCC_BADCAP.
TW_UINT16 Get(TW_CAPABILITY* cap, GetKind kind)
{
    const ScanSettings& s = theApp.m_ScanSettings;
    switch (cap->Cap) {
    case CAP_XFERCOUNT:
        return BuildOneValue(cap, TWTY_UINT16, Uint16Item(g_XferCount));
    case ICAP_COMPRESSION:
    case ICAP_UNITS:
    case ICAP_PIXELFLAVOR:
    case ICAP_PLANARCHUNKY:
        return BuildOneValue(cap, TWTY_UINT16, 0);
    case ICAP_PIXELTYPE:
        if (kind == GET_ALL) {
            const TW_UINT16 types[] = {TWPT_BW, TWPT_GRAY, TWPT_RGB};
            // Colour stands last in the list, so a device without it is served by shortening the
            // count.
            const TW_UINT32 count = IsColorCapable() ? 3 : 2;
            return BuildEnumeration(cap, types, count, IndexOf(types, count, theApp.GetPixelType()));
        }
        return BuildOneValue(cap, TWTY_UINT16, kind == GET_CURRENT ? Uint16Item(theApp.GetPixelType()) : 0);
    case ICAP_XFERMECH:
        if (kind == GET_ALL) {
            const TW_UINT16 mechs[] = {TWSX_MEMORY, TWSX_NATIVE, TWSX_FILE};
            return BuildEnumeration(cap, mechs, 3, IndexOf(mechs, 3, g_XferMech));
        }
        return BuildOneValue(cap, TWTY_UINT16, kind == GET_CURRENT ? Uint16Item(g_XferMech) : TW_UINT32{TWSX_MEMORY});
    case CAP_FEEDERENABLED:
        return BuildOneValue(cap, TWTY_BOOL, Feeder());
    case CAP_FEEDERLOADED:
        // The library must be loaded and a feeder present before DeviceIsPaperOn is asked;
        // otherwise the capability counts as unknown.
        if (!theApp.m_hDeviceLib || !Feeder())
            return theApp.Fail(TWCC_BADCAP);
        return BuildOneValue(cap, TWTY_BOOL, DeviceIsPaperOn() != 0 ? TRUE : FALSE);
    case CAP_SUPPORTEDCAPS:
        return BuildEnumeration(cap, kSupportedCaps, sizeof(kSupportedCaps) / sizeof(kSupportedCaps[0]));
    case CAP_AUTOFEED:
        if (!Feeder())
            return theApp.Fail(TWCC_BADCAP);
        return BuildOneValue(cap, TWTY_BOOL, 1);
    case CAP_INDICATORS:
        return BuildOneValue(cap, TWTY_UINT16, kind == GET_DEFAULT ? 1 : Uint16Item(g_Indicators));
    case CAP_UICONTROLLABLE:
        return BuildOneValue(cap, TWTY_UINT16, 1);
    case CAP_DEVICEONLINE:
        return BuildOneValue(cap, TWTY_BOOL, 1);
    case ICAP_IMAGEFILEFORMAT:
        return BuildOneValue(cap, TWTY_UINT16, TWFF_BMP);
    case ICAP_PHYSICALWIDTH:
        // Hundredths of an inch: 850 is 8.5 inches, and the height's 1400 is 14. This matches
        // ICAP_UNITS, whose answer 0 means inches.
        return BuildOneValue(cap, TWTY_FIX32, Fix32Item(HundredthsToFix32(850)));
    case ICAP_PHYSICALHEIGHT:
        return BuildOneValue(cap, TWTY_FIX32, Fix32Item(HundredthsToFix32(1400)));
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
        // Offers 50 dpi up to the device's maximum in steps of 50, with 300 as the default. Both
        // axes report the one resolution in the scan settings.
        if (kind == GET_ALL)
            return BuildRange(cap, Fix32Item(IntToFix32(50)), Fix32Item(IntToFix32(GetMaxResolution())),
                              Fix32Item(IntToFix32(50)), Fix32Item(IntToFix32(300)), Fix32Item(IntToFix32(s.res)));
        return BuildOneValue(cap, TWTY_FIX32, Fix32Item(IntToFix32(kind == GET_CURRENT ? s.res : 300)));
    case ICAP_BITORDER:
        return BuildOneValue(cap, TWTY_UINT16, 1);
    case ICAP_BITDEPTH:
        return BuildOneValue(cap, TWTY_UINT16, static_cast<TW_UINT32>(BitDepth()));
    default:
        return theApp.Fail(TWCC_BADCAP);
    }
}

// Bytes of one item of each TWAIN item type, TWTY_INT8 to TWTY_STR255.
const TW_UINT32 kItemSizes[] = {1, 2, 4, 1, 2, 4, 2, 4, 16, 34, 66, 130, 256};

// The host's container, locked for reading; usable only when it holds all
// that its type says it holds.
class CHostContainer {
public:
    // Locks the host's memory and checks its size before anything is read from it. A null handle,
    // a failed lock or a container type without a branch here leaves the object invalid.
    CHostContainer(TW_HANDLE h, TW_UINT16 conType) : m_h(h), m_p(h ? GlobalLock(h) : nullptr), m_bValid(false)
    {
        if (!m_p)
            return;
        const SIZE_T size = GlobalSize(m_h);
        if (conType == TWON_ONEVALUE) {
            m_bValid = size >= sizeof(TW_ONEVALUE);
        } else if (conType == TWON_ENUMERATION && size >= offsetof(TW_ENUMERATION, ItemList)) {
            const TW_ENUMERATION* e = Enumeration();
            const TW_UINT32 types = sizeof(kItemSizes) / sizeof(kItemSizes[0]);
            // ItemType is checked before it indexes the size table. Dividing the space instead of
            // multiplying the count means a huge NumItems cannot overflow: 100 bytes of two-byte
            // items allow at most 50.
            m_bValid = e->NumItems > 0 && e->ItemType < types &&
                       e->NumItems <= (size - offsetof(TW_ENUMERATION, ItemList)) / kItemSizes[e->ItemType];
        } else if (conType == TWON_RANGE) {
            m_bValid = size >= sizeof(TW_RANGE);
        }
    }
    // Releases only the lock; the memory remains the host's.
    ~CHostContainer()
    {
        if (m_p)
            GlobalUnlock(m_h);
    }
    CHostContainer(const CHostContainer&) = delete;
    CHostContainer& operator=(const CHostContainer&) = delete;
    const TW_ONEVALUE* OneValue() const { return static_cast<const TW_ONEVALUE*>(m_p); }
    const TW_ENUMERATION* Enumeration() const { return static_cast<const TW_ENUMERATION*>(m_p); }
    bool IsValid() const { return m_bValid; }

private:
    TW_HANDLE m_h;
    void* m_p;
    bool m_bValid;
};

// NO_CODE fails without setting a condition code. RANGE_ONLY appears only in the rule table, and
// ContainerOutcome turns it into OK or BAD_VALUE before it gets out.
enum Outcome { OK, BAD_VALUE, BAD_CAP, NO_CODE, RANGE_ONLY };

TW_UINT16 Result(Outcome outcome)
{
    switch (outcome) {
    case OK:
        return TWRC_SUCCESS;
    case BAD_VALUE:
        return theApp.Fail(TWCC_BADVALUE);
    case BAD_CAP:
        return theApp.Fail(TWCC_BADCAP);
    case NO_CODE:
    case RANGE_ONLY:
        return TWRC_FAILURE;
    }
    return TWRC_FAILURE;
}

// Applies or checks a single value. Integer capabilities use the low 16 bits of the item, while
// brightness and resolution read all 32 as a FIX32. Several settings are fixed, so setting them
// succeeds only with the value they already have.
Outcome SetOneValue(TW_UINT16 capId, TW_UINT32 item)
{
    const TW_UINT16 value = static_cast<TW_UINT16>(item);
    switch (capId) {
    case CAP_XFERCOUNT:
        g_XferCount = static_cast<int16_t>(value);
        // The pending count starts again from the new transfer count. Reading it as signed turns
        // 0xFFFF into -1, which in TWAIN stands for as many images as there are.
        g_PendingXfers = static_cast<int16_t>(value);
        return OK;
    case ICAP_COMPRESSION:
    case ICAP_UNITS:
    case ICAP_PLANARCHUNKY:
        return value == 0 ? OK : BAD_VALUE;
    case ICAP_PIXELTYPE:
        theApp.IgnorePixelType(static_cast<TW_INT16>(value));
        return OK;
    case ICAP_XFERMECH:
        g_XferMech = static_cast<int16_t>(value);
        return OK;
    case CAP_FEEDERENABLED:
        // The feeder cannot be switched: 1 is accepted with a feeder and 0 without one.
        return value == Feeder() ? OK : BAD_VALUE;
    case CAP_AUTOFEED:
        return OK;
    case CAP_INDICATORS:
        g_Indicators = value;
        return OK;
    case ICAP_BRIGHTNESS:
        theApp.SetBrightness(static_cast<TW_INT16>(Fix32Truncated(item)));
        return OK;
    case ICAP_IMAGEFILEFORMAT:
        return value == TWFF_BMP ? OK : BAD_VALUE;
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
        // Both axes share one resolution, so the later of two settings wins. A FIX32 of 299.9 is
        // passed on as 299.
        theApp.SetResolution(static_cast<TW_INT16>(Fix32Truncated(item)));
        return OK;
    case ICAP_BITORDER:
        return value == 1 ? OK : BAD_VALUE;
    case ICAP_PIXELFLAVOR:
        return NO_CODE;
    // Depth is never changed here, only confirmed against the current pixel type: 24 is accepted
    // for RGB and refused for grey. A host therefore has to settle the pixel type first.
    case ICAP_BITDEPTH: {
        const TW_INT16 type = theApp.GetPixelType();
        const bool matches = (type == TWPT_GRAY && value == 8) || (type == TWPT_RGB && value == 24) ||
                             (type == TWPT_BW && value == 1);
        return matches ? OK : BAD_VALUE;
    }
    default:
        return BAD_CAP;
    }
}

// What MSG_SET makes of an enumeration and of any other container; a
// one-value container is SetOneValue's. Capabilities not listed are bad.
struct ContainerRule {
    TW_UINT16 cap;
    Outcome enumeration;
    Outcome other;
};

const ContainerRule kContainerRules[] = {
    {CAP_XFERCOUNT, BAD_VALUE, BAD_VALUE},   {ICAP_COMPRESSION, NO_CODE, NO_CODE},
    {ICAP_UNITS, NO_CODE, NO_CODE},          {ICAP_PLANARCHUNKY, NO_CODE, NO_CODE},
    {ICAP_PIXELTYPE, OK, BAD_VALUE},         {ICAP_XFERMECH, OK, BAD_VALUE},
    {CAP_FEEDERENABLED, BAD_VALUE, BAD_VALUE}, {CAP_AUTOFEED, NO_CODE, NO_CODE},
    {CAP_INDICATORS, NO_CODE, NO_CODE},      {ICAP_BRIGHTNESS, OK, BAD_VALUE},
    {ICAP_IMAGEFILEFORMAT, NO_CODE, NO_CODE}, {ICAP_XRESOLUTION, OK, RANGE_ONLY},
    {ICAP_YRESOLUTION, OK, RANGE_ONLY},      {ICAP_BITORDER, NO_CODE, NO_CODE},
    {ICAP_PIXELFLAVOR, NO_CODE, NO_CODE},    {ICAP_BITDEPTH, OK, BAD_CAP},
};

// Judges a container by its type alone, without looking at its contents. For a resolution, a range
// gives OK and an array gives BAD_VALUE; a capability without a row gives BAD_CAP.
Outcome ContainerOutcome(TW_UINT16 capId, TW_UINT16 conType)
{
    for (const ContainerRule& r : kContainerRules) {
        if (r.cap != capId)
            continue;
        const Outcome o = conType == TWON_ENUMERATION ? r.enumeration : r.other;
        if (o == RANGE_ONLY)
            return conType == TWON_RANGE ? OK : BAD_VALUE;
        return o;
    }
    return BAD_CAP;
}

// Tells whether a capability may be set from a one-value or enumeration container. Brightness can
// be set though the list leaves it out, and the list itself is read-only.
bool IsSupported(TW_UINT16 capId)
{
    if (capId == ICAP_BRIGHTNESS)
        return true;
    for (TW_UINT16 c : kSupportedCaps) {
        if (c == capId && c != CAP_SUPPORTEDCAPS)
            return true;
    }
    return false;
}

}  // namespace

TW_UINT16 CapabilityGet(TW_MEMREF pData)
{
    return Get(static_cast<TW_CAPABILITY*>(pData), GET_ALL);
}

TW_UINT16 CapabilityGetCurrent(TW_MEMREF pData)
{
    return Get(static_cast<TW_CAPABILITY*>(pData), GET_CURRENT);
}

TW_UINT16 CapabilityGetDefault(TW_MEMREF pData)
{
    return Get(static_cast<TW_CAPABILITY*>(pData), GET_DEFAULT);
}

// Checks the capability before the container, so an unsupported capability with a damaged
// container reports TWCC_BADCAP, not TWCC_BADVALUE. Only then is the host's memory locked and its
// contents read.
TW_UINT16 CapabilitySet(TW_MEMREF pData)
{
    const auto* cap = static_cast<const TW_CAPABILITY*>(pData);
    const bool readsItems = cap->ConType == TWON_ONEVALUE || cap->ConType == TWON_ENUMERATION;
    // Types other than one-value and enumeration are settled by the rule table first; of those,
    // only a range for one of the resolutions passes.
    const Outcome other = readsItems ? OK : ContainerOutcome(cap->Cap, cap->ConType);
    if (other != OK)
        return Result(other);
    if (readsItems && !IsSupported(cap->Cap))
        return theApp.Fail(TWCC_BADCAP);
    // A container the source cannot read whole holds no acceptable value.
    CHostContainer container(cap->hContainer, cap->ConType);
    if (!container.IsValid())
        return theApp.Fail(TWCC_BADVALUE);
    if (cap->ConType == TWON_ONEVALUE)
        return Result(SetOneValue(cap->Cap, container.OneValue()->Item));
    if (cap->ConType == TWON_ENUMERATION)
        return Result(ContainerOutcome(cap->Cap, TWON_ENUMERATION));
    // Reached only by a resolution range whose memory is large enough for a TW_RANGE.
    return TWRC_SUCCESS;
}

TW_UINT16 CapabilityReset(TW_MEMREF pData)
{
    switch (static_cast<const TW_CAPABILITY*>(pData)->Cap) {
    case CAP_XFERCOUNT:
        // Back to -1, the value that stands for no limit on the number of images.
        g_XferCount = -1;
        return TWRC_SUCCESS;
    case ICAP_XFERMECH:
        g_XferMech = TWSX_MEMORY;
        return TWRC_SUCCESS;
    case CAP_INDICATORS:
        g_Indicators = 1;
        return TWRC_SUCCESS;
    case ICAP_PIXELTYPE:
        theApp.IgnorePixelType(0);
        return TWRC_SUCCESS;
    case ICAP_COMPRESSION:
    case ICAP_UNITS:
    case CAP_FEEDERENABLED:
    case CAP_AUTOFEED:
    case ICAP_IMAGEFILEFORMAT:
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
    case ICAP_BITORDER:
    case ICAP_PIXELFLAVOR:
    case ICAP_PLANARCHUNKY:
    case ICAP_BITDEPTH:
        return TWRC_SUCCESS;
    default:
        return theApp.Fail(TWCC_BADCAP);
    }
}

TW_UINT16 CapabilityQuerySupport(TW_MEMREF)
{
    return TWRC_SUCCESS;
}
