// Every supported capability the way a conformance tool walks it: each get
// message's container, GET's current and default items against GETCURRENT
// and GETDEFAULT, FIX32 bytes, what SET and RESET change, the state rules,
// and the host containers MSG_SET refuses to read.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "open_source_fixture.h"

namespace {

// Packs a fixed point number into the 32 bits a container item holds. The fraction counts
// 65536ths, so 8.5 is Fix(8, 0x8000), and the item reads 0x80000008.
TW_UINT32 Fix(int whole, int frac)
{
    TW_FIX32 f = {static_cast<TW_INT16>(whole), static_cast<TW_UINT16>(frac)};
    TW_UINT32 item;
    // The bytes are copied, not computed, because the whole part comes first in memory and so
    // lands in the low half of the item. Shifting the whole part up would swap the halves.
    memcpy(&item, &f, sizeof(f));
    return item;
}

// A container read back: the items of a one value, an enumeration (with
// its indexes) or a range (min, max, step, default, current).
struct Container {
    TW_UINT16 rc = TWRC_FAILURE;
    TW_UINT16 conType = 0;
    TW_UINT16 itemType = 0;
    std::vector<TW_UINT32> items;
    // Set for an enumeration only; for the other containers both stay 0.
    TW_UINT32 currentIndex = 0, defaultIndex = 0;

    // A range keeps its current value fifth, a one value has just the one item. at() throws on an
    // empty container, so a failed get that is read anyway fails the test instead of reading past
    // the vector.
    TW_UINT32 Current() const
    {
        return conType == TWON_ENUMERATION ? items.at(currentIndex) : conType == TWON_RANGE ? items.at(4) : items.at(0);
    }
    // Only for an enumeration or a range. A one value has no item 3, so at() would throw; callers
    // check conType first.
    TW_UINT32 Default() const { return conType == TWON_ENUMERATION ? items.at(defaultIndex) : items.at(3); }
};

// Each helper builds its own TW_CAPABILITY and sends it through Call. Get frees the container it
// receives and SetOne frees the one it made, while SetRaw leaves the handle to its caller, who may
// pass one that is null or already freed.
class CapabilityConformanceTest : public OpenSourceTest {
protected:
    // Sends one of the get messages and unpacks the answer. Without success or without a
    // container, items stays empty and only rc and conType tell what came back.
    Container Get(TW_UINT16 msg, TW_UINT16 capId)
    {
        TW_CAPABILITY cap = {capId, TWON_DONTCARE16, nullptr};
        Container c;
        c.rc = Call(DG_CONTROL, DAT_CAPABILITY, msg, &cap);
        c.conType = cap.ConType;
        if (c.rc != TWRC_SUCCESS || !cap.hContainer)
            return c;
        const void* p = GlobalLock(cap.hContainer);
        if (cap.ConType == TWON_ONEVALUE) {
            const auto* one = static_cast<const TW_ONEVALUE*>(p);
            c.itemType = one->ItemType;
            c.items = {one->Item};
        } else if (cap.ConType == TWON_ENUMERATION) {
            const auto* e = static_cast<const TW_ENUMERATION*>(p);
            c.itemType = e->ItemType;
            // Items are read as 16-bit words whatever ItemType says, so this fits enumerations of
            // 16-bit types, such as the pixel types.
            for (TW_UINT32 i = 0; i < e->NumItems; ++i)
                c.items.push_back(reinterpret_cast<const TW_UINT16*>(e->ItemList)[i]);
            c.currentIndex = e->CurrentIndex;
            c.defaultIndex = e->DefaultIndex;
        } else if (cap.ConType == TWON_RANGE) {
            const auto* r = static_cast<const TW_RANGE*>(p);
            c.itemType = r->ItemType;
            // Current() and Default() rely on this order: the default is item 3 and the current
            // value item 4.
            c.items = {r->MinValue, r->MaxValue, r->StepSize, r->DefaultValue, r->CurrentValue};
        }
        GlobalUnlock(cap.hContainer);
        GlobalFree(cap.hContainer);
        return c;
    }

    // The container type is given apart from the handle and nothing is checked here, so a test can
    // send a container that doesn't hold what it claims. The reason for a refusal is read
    // afterwards with ConditionCode().
    TW_UINT16 SetRaw(TW_UINT16 capId, TW_UINT16 conType, HGLOBAL h)
    {
        TW_CAPABILITY cap = {capId, conType, h};
        return Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    }
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT32 item)
    {
        HGLOBAL h = MakeOneValue(itemType, item);
        const TW_UINT16 rc = SetRaw(capId, TWON_ONEVALUE, h);
        // The container stays the host's after MSG_SET, so it is freed here whether the set was
        // taken or refused.
        GlobalFree(h);
        return rc;
    }
    TW_UINT16 Reset(TW_UINT16 capId)
    {
        TW_CAPABILITY cap = {capId, TWON_DONTCARE16, nullptr};
        return Call(DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &cap);
    }
    // GET, GETCURRENT and GETDEFAULT tell the same current and default.
    void ExpectConsistent(TW_UINT16 capId)
    {
        SCOPED_TRACE(testing::Message() << "cap 0x" << std::hex << capId);
        const Container all = Get(MSG_GET, capId);
        const Container current = Get(MSG_GETCURRENT, capId);
        const Container byDefault = Get(MSG_GETDEFAULT, capId);
        // An ASSERT in a helper leaves only the helper. The calling test goes on to its next
        // capability, and the trace above names the one that failed.
        ASSERT_EQ(TWRC_SUCCESS, all.rc);
        ASSERT_EQ(TWRC_SUCCESS, current.rc);
        ASSERT_EQ(TWRC_SUCCESS, byDefault.rc);
        ASSERT_FALSE(all.items.empty());
        // The list of capabilities has no current or default item, so all three messages are
        // expected to answer with the whole list.
        if (capId == CAP_SUPPORTEDCAPS) {
            EXPECT_EQ(all.items, current.items);
            EXPECT_EQ(all.items, byDefault.items);
            return;
        }
        EXPECT_EQ(TWON_ONEVALUE, current.conType);
        EXPECT_EQ(TWON_ONEVALUE, byDefault.conType);
        EXPECT_EQ(all.itemType, current.itemType);
        EXPECT_EQ(all.itemType, byDefault.itemType);
        if (all.conType == TWON_ENUMERATION) {
            EXPECT_LT(all.currentIndex, all.items.size());
            EXPECT_LT(all.defaultIndex, all.items.size());
        }
        // For a range of 50 to 600 standing at 300, this compares item 4 of the range with the
        // single item of GETCURRENT.
        EXPECT_EQ(all.Current(), current.Current());
        // A one value carries no default of its own.
        if (all.conType != TWON_ONEVALUE) {
            EXPECT_EQ(all.Default(), byDefault.Current());
        }
    }
};

// The order counts: the list is compared item by item with the answer to CAP_SUPPORTEDCAPS, so a
// new capability has to go in at the position where the source lists it. CAP_SUPPORTEDCAPS itself
// is not in the list and is checked on its own.
const TW_UINT16 kSupported[] = {
    CAP_XFERCOUNT,      ICAP_IMAGEFILEFORMAT, ICAP_XFERMECH,     ICAP_PLANARCHUNKY, ICAP_PIXELFLAVOR,
    ICAP_PIXELTYPE,     ICAP_BITDEPTH,        ICAP_COMPRESSION,  ICAP_UNITS,        ICAP_XRESOLUTION,
    ICAP_YRESOLUTION,   CAP_UICONTROLLABLE,   CAP_INDICATORS,    ICAP_BITORDER,     ICAP_PHYSICALHEIGHT,
    ICAP_PHYSICALWIDTH, CAP_FEEDERENABLED,    CAP_AUTOFEED,      CAP_FEEDERLOADED,  CAP_DEVICEONLINE,
};

TEST_F(CapabilityConformanceTest, SupportedCapsListsEveryCapabilityThatAnswers)
{
    const Container caps = Get(MSG_GET, CAP_SUPPORTEDCAPS);
    ASSERT_EQ(TWON_ENUMERATION, caps.conType);
    EXPECT_EQ(TWTY_UINT16, caps.itemType);
    EXPECT_EQ(std::vector<TW_UINT32>(std::begin(kSupported), std::end(kSupported)), caps.items);
    for (TW_UINT32 cap : caps.items)
        ExpectConsistent(static_cast<TW_UINT16>(cap));
    ExpectConsistent(CAP_SUPPORTEDCAPS);
}

TEST_F(CapabilityConformanceTest, TypesAndValuesOfACleanSession)
{
    // The table below rests on these settings: 300 is both the default and the current value of
    // the resolution range, and gray gives the bit depth of 8 and index 1 among the pixel types.
    theApp.m_ScanSettings.res = 300;
    theApp.m_ScanSettings.scanMode = SCANMODE_GRAY;
    m_Fakes.Set("", "IO_IsPaperOn", 3);  // any answer but 0 is a loaded feeder
    const struct {
        TW_UINT16 cap;
        TW_UINT16 conType, itemType;
        std::vector<TW_UINT32> items;
    } cases[] = {
        {CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_UINT16, {0xffff}},
        {ICAP_IMAGEFILEFORMAT, TWON_ONEVALUE, TWTY_UINT16, {TWFF_BMP}},
        {ICAP_XFERMECH, TWON_ENUMERATION, TWTY_UINT16, {TWSX_MEMORY, TWSX_NATIVE, TWSX_FILE}},
        {ICAP_PIXELTYPE, TWON_ENUMERATION, TWTY_UINT16, {TWPT_BW, TWPT_GRAY, TWPT_RGB}},
        {ICAP_BITDEPTH, TWON_ONEVALUE, TWTY_UINT16, {8}},
        {CAP_UICONTROLLABLE, TWON_ONEVALUE, TWTY_UINT16, {1}},
        {CAP_INDICATORS, TWON_ONEVALUE, TWTY_UINT16, {1}},
        {ICAP_BITORDER, TWON_ONEVALUE, TWTY_UINT16, {1}},
        // 14.0 and 8.5 inches: whole and fraction as TWAIN lays them out.
        {ICAP_PHYSICALHEIGHT, TWON_ONEVALUE, TWTY_FIX32, {Fix(14, 0)}},
        {ICAP_PHYSICALWIDTH, TWON_ONEVALUE, TWTY_FIX32, {Fix(8, 0x8000)}},
        {ICAP_XRESOLUTION, TWON_RANGE, TWTY_FIX32, {Fix(50, 0), Fix(600, 0), Fix(50, 0), Fix(300, 0), Fix(300, 0)}},
        {CAP_FEEDERENABLED, TWON_ONEVALUE, TWTY_BOOL, {TRUE}},
        {CAP_AUTOFEED, TWON_ONEVALUE, TWTY_BOOL, {TRUE}},
        {CAP_FEEDERLOADED, TWON_ONEVALUE, TWTY_BOOL, {TRUE}},
        {CAP_DEVICEONLINE, TWON_ONEVALUE, TWTY_BOOL, {TRUE}},
    };
    for (const auto& c : cases) {
        const Container got = Get(MSG_GET, c.cap);
        ASSERT_EQ(TWRC_SUCCESS, got.rc) << std::hex << c.cap;
        EXPECT_EQ(c.conType, got.conType) << std::hex << c.cap;
        EXPECT_EQ(c.itemType, got.itemType) << std::hex << c.cap;
        EXPECT_EQ(c.items, got.items) << std::hex << c.cap;
    }
    // The enumerations point at the current value.
    EXPECT_EQ(1u, Get(MSG_GET, ICAP_PIXELTYPE).currentIndex);
    EXPECT_EQ(0u, Get(MSG_GET, ICAP_XFERMECH).currentIndex);
    // The feeder's answer changes while the source is open, and the next get has to follow it.
    m_Fakes.Set("", "IO_IsPaperOn", 0);
    EXPECT_EQ(std::vector<TW_UINT32>{FALSE}, Get(MSG_GETCURRENT, CAP_FEEDERLOADED).items);
}

// Each case sets, reads back, resets and reads again. All cases share one session, so a value that
// a reset doesn't restore is still there for the cases after it.
TEST_F(CapabilityConformanceTest, SetChangesWhatTheGetsReportAndResetRestoresTheDefault)
{
    // Some sets use another item type than the gets report: the transfer count is set as INT16 and
    // read as UINT16, the indicators are set as BOOL. A resolution of 1200 is above the range's
    // 600 and is taken as 600, with success and not as an error.
    const struct {
        TW_UINT16 cap;
        TW_UINT16 itemType;
        TW_UINT32 item;
        TW_UINT32 current;  // GETCURRENT after the SET
        bool resets;        // RESET brings back GETDEFAULT
    } cases[] = {
        {CAP_XFERCOUNT, TWTY_INT16, 3, 3, true},
        {ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE, TWSX_NATIVE, true},
        {ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE, TWSX_FILE, true},
        {CAP_INDICATORS, TWTY_BOOL, FALSE, FALSE, true},
        {ICAP_XRESOLUTION, TWTY_FIX32, Fix(150, 0), Fix(150, 0), false},
        {ICAP_YRESOLUTION, TWTY_FIX32, Fix(1200, 0), Fix(600, 0), false},
        {ICAP_BITDEPTH, TWTY_UINT16, 24, 24, false},
        {ICAP_COMPRESSION, TWTY_UINT16, TWCP_NONE, TWCP_NONE, false},
        {CAP_FEEDERENABLED, TWTY_BOOL, TRUE, TRUE, false},
    };
    // Color is the mode that the bit depth of 24 in the table goes with.
    theApp.m_ScanSettings.scanMode = SCANMODE_COLOR;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cap 0x" << std::hex << c.cap);
        ASSERT_EQ(TWRC_SUCCESS, SetOne(c.cap, c.itemType, c.item));
        EXPECT_EQ(TWCC_SUCCESS, ConditionCode());
        EXPECT_EQ(c.current, Get(MSG_GETCURRENT, c.cap).Current());
        ExpectConsistent(c.cap);
        ASSERT_EQ(TWRC_SUCCESS, Reset(c.cap));
        // Where resets is false, the reset only has to succeed and leave the three gets in
        // agreement.
        if (c.resets) {
            EXPECT_EQ(Get(MSG_GETDEFAULT, c.cap).Current(), Get(MSG_GETCURRENT, c.cap).Current());
        }
        ExpectConsistent(c.cap);
    }
    // Both resolutions are one value, and a reset keeps it.
    EXPECT_EQ(Fix(600, 0), Get(MSG_GETCURRENT, ICAP_XRESOLUTION).Current());
}

// The gets work from state 4 up, a set works in state 4 alone, and MSG_QUERYSUPPORT works in all
// five states, 3 included. A refusal for the state gives TWCC_SEQERROR.
TEST_F(CapabilityConformanceTest, StateRules)
{
    for (int state : {3, 4, 5, 6, 7}) {
        // The state is written directly, so each one is reached without opening, enabling or
        // transferring anything.
        theApp.m_TwainState = static_cast<TW_INT16>(state);
        for (TW_UINT16 cap : kSupported) {
            for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
                const Container got = Get(msg, cap);
                EXPECT_EQ(state >= 4 ? TWRC_SUCCESS : TWRC_FAILURE, got.rc) << std::hex << cap << " in " << state;
                if (state < 4) {
                    EXPECT_EQ(TWCC_SEQERROR, ConditionCode());
                }
            }
            TW_CAPABILITY query = {cap, 0x4343, nullptr};
            EXPECT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, &query));
        }
        const TW_UINT16 rc = SetOne(CAP_INDICATORS, TWTY_BOOL, FALSE);
        EXPECT_EQ(state == 4 ? TWRC_SUCCESS : TWRC_FAILURE, rc) << state;
        EXPECT_EQ(state == 4 ? TWCC_SUCCESS : TWCC_SEQERROR, ConditionCode()) << state;
        // The set accepted in state 4 turned the indicators off; this puts them back on.
        g_Indicators = 1;
    }
}

// Each container is broken in one way. The set has to fail with TWCC_BADVALUE and leave the
// resolution as it was.
TEST_F(CapabilityConformanceTest, SetRefusesContainersItCannotReadWhole)
{
    theApp.m_ScanSettings.res = 300;
    // Before it is freed, this is a well-formed 100 dpi, so taking it would show as a change from
    // 300.
    HGLOBAL freed = MakeOneValue(TWTY_FIX32, Fix(100, 0));
    GlobalFree(freed);
    // Two bytes hold the item type of a one value and nothing of its item.
    HGLOBAL tiny = GlobalAlloc(GHND, 2);
    // Takes the room for items apart from the count it writes, so that the two can disagree. GHND
    // zeroes the block, which leaves the indexes and the items at 0.
    auto enumeration = [](TW_UINT16 itemType, TW_UINT32 count, size_t itemBytes) {
        HGLOBAL h = GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + itemBytes);
        auto* e = static_cast<TW_ENUMERATION*>(GlobalLock(h));
        e->ItemType = itemType;
        e->NumItems = count;
        GlobalUnlock(h);
        return h;
    };
    HGLOBAL empty = enumeration(TWTY_UINT16, 0, 2);
    // 100 items of 16 bits need 200 bytes, and the block has 4.
    HGLOBAL overlong = enumeration(TWTY_UINT16, 100, 4);
    HGLOBAL unknownType = enumeration(0x77, 1, 4);
    // The block ends where the last field, CurrentValue, would begin.
    HGLOBAL shortRange = GlobalAlloc(GHND, sizeof(TW_RANGE) - 4);
    const struct {
        const char* what;
        TW_UINT16 cap, conType;
        HGLOBAL h;
    } cases[] = {
        {"no handle", ICAP_XRESOLUTION, TWON_ONEVALUE, nullptr},
        {"a freed handle", ICAP_XRESOLUTION, TWON_ONEVALUE, freed},
        {"a one value in two bytes", ICAP_XRESOLUTION, TWON_ONEVALUE, tiny},
        {"an enumeration without items", ICAP_PIXELTYPE, TWON_ENUMERATION, empty},
        {"100 items in room for 2", ICAP_PIXELTYPE, TWON_ENUMERATION, overlong},
        {"items of no known type", ICAP_XFERMECH, TWON_ENUMERATION, unknownType},
        {"a short range", ICAP_XRESOLUTION, TWON_RANGE, shortRange},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TWRC_FAILURE, SetRaw(c.cap, c.conType, c.h)) << c.what;
        EXPECT_EQ(TWCC_BADVALUE, ConditionCode()) << c.what;
    }
    EXPECT_EQ(300, theApp.m_ScanSettings.res);
    // An unsupported capability is named as such before its container.
    EXPECT_EQ(TWRC_FAILURE, SetRaw(ICAP_CONTRAST, TWON_ONEVALUE, nullptr));
    EXPECT_EQ(TWCC_BADCAP, ConditionCode());
    // The freed handle is left out, since freeing it again would be an error.
    for (HGLOBAL h : {tiny, empty, overlong, unknownType, shortRange})
        GlobalFree(h);
}

}  // namespace
