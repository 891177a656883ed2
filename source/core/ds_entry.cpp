// DS_Entry and the two-level dispatch of TWAIN triplets to their handlers.
#include <cstring>

#include "data_source_app.h"
#include "ds_entry.h"
#include "handlers.h"

namespace {

// Session states in which a triplet is accepted, numbered as in TWAIN: 4 is an open source, 5 an
// enabled one, 6 a transfer ready to start. StateAllows turns each rule into a test of
// m_TwainState, so a new rule needs a case there too.
enum StateRule {
    STATE_ANY,
    STATE_AT_LEAST_4,
    STATE_EXACTLY_4,
    STATE_AT_LEAST_5,
    STATE_EXACTLY_5,
    STATE_EXACTLY_6,
    STATE_END_XFER,  // 6 or above while transfers are pending, else 5 or above
};

// One accepted triplet within a data group. The rule and the pointer check are applied by Dispatch
// before the handler runs, so a handler can rely on both.
struct TripletEntry {
    TW_UINT16 dat;
    TW_UINT16 msg;  // MSG_ANY matches every message
    TripletHandler handler;
    StateRule rule;
    bool needsData;
};

const TW_UINT16 MSG_ANY = 0xffff;

// Fails without setting a condition code, so a later status request still reports whatever was
// recorded before.
TW_UINT16 DispatchNull(TW_MEMREF)
{
    return TWRC_FAILURE;
}

// Rows are searched from the top and the first match wins, so a MSG_ANY row hides later rows with
// the same dat. Opening, closing and status requests carry STATE_ANY because they must work
// outside a running session. Where needsData is false, pData is passed on unchecked and the
// handler may receive null.
const TripletEntry kControlTriplets[] = {
    {DAT_NULL, MSG_ANY, DispatchNull, STATE_ANY, false},
    {DAT_CAPABILITY, MSG_GET, CapabilityGet, STATE_AT_LEAST_4, true},
    {DAT_CAPABILITY, MSG_GETCURRENT, CapabilityGetCurrent, STATE_AT_LEAST_4, true},
    {DAT_CAPABILITY, MSG_GETDEFAULT, CapabilityGetDefault, STATE_AT_LEAST_4, true},
    {DAT_CAPABILITY, MSG_SET, CapabilitySet, STATE_EXACTLY_4, true},
    {DAT_CAPABILITY, MSG_RESET, CapabilityReset, STATE_AT_LEAST_4, true},
    {DAT_CAPABILITY, MSG_QUERYSUPPORT, CapabilityQuerySupport, STATE_ANY, false},
    {DAT_EVENT, MSG_PROCESSEVENT, EventProcessEvent, STATE_AT_LEAST_5, true},
    {DAT_IDENTITY, MSG_GET, IdentityGet, STATE_ANY, true},
    {DAT_IDENTITY, MSG_OPENDS, IdentityOpenDS, STATE_ANY, true},
    {DAT_IDENTITY, MSG_CLOSEDS, IdentityCloseDS, STATE_ANY, false},
    {DAT_PENDINGXFERS, MSG_GET, PendingXfersGet, STATE_AT_LEAST_4, true},
    {DAT_PENDINGXFERS, MSG_ENDXFER, PendingXfersEndXfer, STATE_END_XFER, true},
    {DAT_PENDINGXFERS, MSG_RESET, PendingXfersReset, STATE_END_XFER, true},
    {DAT_SETUPMEMXFER, MSG_GET, SetupMemXferGet, STATE_AT_LEAST_4, true},
    {DAT_SETUPFILEXFER, MSG_GET, SetupFileXferGet, STATE_AT_LEAST_4, true},
    {DAT_SETUPFILEXFER, MSG_GETDEFAULT, SetupFileXferGetDefault, STATE_AT_LEAST_4, true},
    {DAT_SETUPFILEXFER, MSG_RESET, SetupFileXferReset, STATE_AT_LEAST_4, true},
    {DAT_SETUPFILEXFER, MSG_SET, SetupFileXferSet, STATE_AT_LEAST_4, true},
    {DAT_STATUS, MSG_GET, StatusGet, STATE_ANY, true},
    {DAT_USERINTERFACE, MSG_ENABLEDS, UserInterfaceEnableDS, STATE_EXACTLY_4, true},
    {DAT_USERINTERFACE, MSG_DISABLEDS, UserInterfaceDisableDS, STATE_ANY, true},  // checks its state itself
    {DAT_XFERGROUP, MSG_GET, XferGroupGet, STATE_AT_LEAST_4, true},
};

// The file transfer needs no data pointer, since TWAIN passes null for it and the name and format
// are set up beforehand. The RefuseProtocol rows give known but unsupported triplets a definite
// condition code, which a triplet absent from the table does not get.
const TripletEntry kImageTriplets[] = {
    {DAT_IMAGEINFO, MSG_GET, ImageInfoGet, STATE_AT_LEAST_5, true},
    {DAT_IMAGELAYOUT, MSG_GET, ImageLayoutGet, STATE_AT_LEAST_4, true},
    {DAT_IMAGELAYOUT, MSG_GETDEFAULT, ImageLayoutGetDefault, STATE_AT_LEAST_4, true},
    {DAT_IMAGELAYOUT, MSG_RESET, ImageLayoutReset, STATE_AT_LEAST_4, true},
    {DAT_IMAGELAYOUT, MSG_SET, ImageLayoutSet, STATE_AT_LEAST_4, true},
    {DAT_IMAGEMEMXFER, MSG_GET, ImageMemXferGet, STATE_AT_LEAST_5, true},
    {DAT_IMAGENATIVEXFER, MSG_GET, ImageNativeXferGet, STATE_EXACTLY_6, true},
    {DAT_IMAGEFILEXFER, MSG_GET, ImageFileXferGet, STATE_EXACTLY_6, false},
    {DAT_CIECOLOR, MSG_GET, RefuseProtocol, STATE_ANY, false},
    {DAT_GRAYRESPONSE, MSG_SET, RefuseProtocol, STATE_ANY, false},
    {DAT_GRAYRESPONSE, MSG_RESET, RefuseProtocol, STATE_ANY, false},
    {DAT_RGBRESPONSE, MSG_SET, RefuseProtocol, STATE_ANY, false},
    {DAT_RGBRESPONSE, MSG_RESET, RefuseProtocol, STATE_ANY, false},
    {DAT_JPEGCOMPRESSION, MSG_GET, RefuseProtocol, STATE_ANY, false},
    {DAT_JPEGCOMPRESSION, MSG_GETDEFAULT, RefuseProtocol, STATE_ANY, false},
    {DAT_JPEGCOMPRESSION, MSG_SET, RefuseProtocol, STATE_ANY, false},
    {DAT_JPEGCOMPRESSION, MSG_RESET, RefuseProtocol, STATE_ANY, false},
    {DAT_PALETTE8, MSG_GET, RefuseProtocol, STATE_ANY, false},
    {DAT_PALETTE8, MSG_GETDEFAULT, RefuseProtocol, STATE_ANY, false},
    {DAT_PALETTE8, MSG_SET, RefuseProtocol, STATE_ANY, false},
    {DAT_PALETTE8, MSG_RESET, RefuseProtocol, STATE_ANY, false},
};

bool StateAllows(StateRule rule)
{
    const TW_INT16 state = theApp.m_TwainState;
    switch (rule) {
    case STATE_ANY:
        return true;
    case STATE_AT_LEAST_4:
        return state >= 4;
    case STATE_EXACTLY_4:
        return state == 4;
    case STATE_AT_LEAST_5:
        return state >= 5;
    case STATE_EXACTLY_5:
        return state == 5;
    case STATE_EXACTLY_6:
        return state == 6;
    case STATE_END_XFER:
        // With g_PendingXfers at its initial -1 or at 3, state 5 is refused and state 6 passes;
        // once the count is 0, state 5 is enough.
        return g_PendingXfers != 0 ? state >= 6 : state >= 5;
    }
    // Reached only for a value outside the enum, which is refused.
    return false;
}

// Shared by both tables; N is deduced from the array, so rows can be added without keeping a
// count.
template <size_t N>
TW_UINT16 Dispatch(const TripletEntry (&table)[N], TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF pData)
{
    for (const TripletEntry& e : table) {
        if (e.dat != dat || (e.msg != MSG_ANY && e.msg != msg))
            continue;
        // State is checked before the pointer, so a wrong state hides a null pData: a capability
        // MSG_SET in state 5 with null data reports TWCC_SEQERROR, not TWCC_BADVALUE.
        if (!StateAllows(e.rule))
            return theApp.Fail(TWCC_SEQERROR);
        if (e.needsData && !pData)
            return theApp.Fail(TWCC_BADVALUE);
        return e.handler(pData);
    }
    // An unlisted triplet fails but leaves the condition code as it was.
    return TWRC_FAILURE;
}

}  // namespace

TW_UINT16 DispatchControl(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF pData)
{
    return Dispatch(kControlTriplets, dat, msg, pData);
}

TW_UINT16 DispatchImage(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF pData)
{
    return Dispatch(kImageTriplets, dat, msg, pData);
}

TW_UINT16 RefuseProtocol(TW_MEMREF)
{
    return theApp.Fail(TWCC_BADPROTOCOL);
}

TW_UINT16 StatusGet(TW_MEMREF pData)
{
    auto* status = static_cast<TW_STATUS*>(pData);
    status->ConditionCode = theApp.m_ConditionCode;
    status->Reserved = theApp.m_StatusReserved;
    // Reading the status consumes it: a second request with no failure in between reports
    // TWCC_SUCCESS. The copy into the caller's structure must therefore come first.
    theApp.m_ConditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

TW_UINT16 EventProcessEvent(TW_MEMREF pData)
{
    auto* event = static_cast<TW_EVENT*>(pData);
    const MSG* m = static_cast<const MSG*>(event->pEvent);
    // Set before the null test, so the host finds a defined message on each return path, including
    // those that decline the event.
    event->TWMessage = MSG_NULL;
    if (!m)
        return TWRC_NOTDSEVENT;
    // Only the notifications this source posts are claimed; a key the user
    // presses in the host's window stays the host's. The translated form of
    // the posted WM_KEYDOWN ('0', lParam 2) counts as a close request.
    if (m->message == WM_KEYUP && m->wParam == 0 && m->lParam == 0) {
        event->TWMessage = MSG_XFERREADY;
        return TWRC_DSEVENT;
    }
    if (m->message == WM_CHAR &&
        ((m->wParam == 0 && m->lParam == 0) || (m->wParam == 0x30 && m->lParam == 2))) {
        event->TWMessage = MSG_CLOSEDSREQ;
        return TWRC_DSEVENT;
    }
    return TWRC_NOTDSEVENT;
}

namespace {

// Copies a host's identity field by field, terminating every string.
void CopyIdentity(TW_IDENTITY* dest, const TW_IDENTITY* src)
{
    // Brings over the numeric fields; the strings are then rewritten with both sizes bounded. A
    // source field filled to its last byte loses that one character to the terminator.
    memcpy(dest, src, sizeof(TW_IDENTITY));
    CopyText(dest->Version.Info, sizeof(dest->Version.Info), src->Version.Info, sizeof(src->Version.Info));
    CopyText(dest->Manufacturer, sizeof(dest->Manufacturer), src->Manufacturer, sizeof(src->Manufacturer));
    CopyText(dest->ProductFamily, sizeof(dest->ProductFamily), src->ProductFamily, sizeof(src->ProductFamily));
    CopyText(dest->ProductName, sizeof(dest->ProductName), src->ProductName, sizeof(src->ProductName));
}

// State 4 is the lowest in which the source is open, so this also holds while it is enabled or
// transferring.
bool SessionOpen()
{
    return theApp.m_TwainState >= 4;
}

}  // namespace

// Entry point the TWAIN source manager calls for each operation. It records the identities on an
// opening call, then hands the triplet to the table for its data group, where state and pointer
// checks happen.
extern "C" TW_UINT16 __stdcall DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                        TW_MEMREF pData)
{
    // A second open while a session runs changes nothing, not even the
    // identities it would copy.
    if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_OPENDS && pOrigin && pData && !SessionOpen()) {
        // Copied ahead of the dispatch so that IsHost below and the open handler already see the
        // new host. An open with null pData skips the copy and is then refused by its table row
        // with TWCC_BADVALUE.
        CopyIdentity(&theApp.m_AppIdentity, pOrigin);
        CopyIdentity(&theApp.m_DsIdentity, static_cast<const TW_IDENTITY*>(pData));
    }

    if (!theApp.IsHost("Twacker_32"))
        PostMessageA(theApp.m_hParent, WM_KEYDOWN, 0x30, 2);

    if (DG == DG_CONTROL)
        return DispatchControl(DAT, MSG, pData);
    if (DG == DG_IMAGE)
        return DispatchImage(DAT, MSG, pData);
    // Groups other than control and image fail here with the condition code untouched.
    return TWRC_FAILURE;
}
