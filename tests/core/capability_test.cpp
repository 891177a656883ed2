// Capability negotiation: the containers of every get message, and what
// MSG_SET and MSG_RESET accept and store.
#include <windows.h>

#include <cmath>

#include "inprocess_fixture.h"
#include "tools/host/twain_host.h"

namespace {

TW_UINT32 Fix(double v)
{
    const int32_t raw = static_cast<int32_t>(v * 65536.0 + 0.5);
    TW_FIX32 f = {static_cast<TW_INT16>(raw >> 16), static_cast<TW_UINT16>(raw & 0xffff)};
    TW_UINT32 item;
    memcpy(&item, &f, sizeof(f));
    return item;
}

// Runs capability messages against a fake scanner library, with helpers that build or unpack the
// containers. The settings and the g_ variables outlive a single test, so SetUp puts each one used
// here back to a known start.
class CapabilityTest : public InProcessTest {
protected:
    void SetUp() override
    {
        // The base class sets up first and is torn down last, so the fake library is loaded and
        // freed within its lifetime.
        InProcessTest::SetUp();
        UseLibrary("fake_a.dll");
        // MSG_SET is accepted in state 4 and refused with a sequence error in state 5, so the
        // tests start in 4.
        theApp.m_TwainState = 4;
        theApp.m_ScanSettings = ScanSettings();
        theApp.m_ScanSettings.scanMode = SCANMODE_COLOR;
        theApp.m_ScanSettings.res = 300;
        g_XferCount = -1;
        g_PendingXfers = -1;
        g_XferMech = TWSX_MEMORY;
        g_Indicators = 1;
    }
    void TearDown() override
    {
        // FeederLoadedNeedsALibrary has already freed the library, so after that test this call
        // runs with none loaded.
        FreeDeviceLibrary();
        InProcessTest::TearDown();
    }

    // A get message; the container is read and freed.
    struct Got {
        TW_UINT16 rc;
        TW_UINT16 conType;
        TW_UINT16 itemType;
        std::vector<TW_UINT32> values;  // one value, the enumeration items, or min/max/step/default/current
        // Filled for an enumeration and left 0 for the other containers.
        TW_UINT32 currentIndex, defaultIndex;
    };
    // The source allocates the container and the caller frees it, so each successful get ends in
    // GlobalFree. A container type not handled below leaves values empty.
    Got GetCap(TW_UINT16 msg, TW_UINT16 capId)
    {
        TW_CAPABILITY cap = {capId, TWON_DONTCARE16, nullptr};
        // A braced list is evaluated from left to right, so the call has already filled in
        // cap.ConType when the second member copies it.
        Got g = {Call(DG_CONTROL, DAT_CAPABILITY, msg, &cap), cap.ConType, 0, {}, 0, 0};
        // A failed get has no container to lock; the result then carries just the return code and
        // the container type.
        if (g.rc != TWRC_SUCCESS || !cap.hContainer)
            return g;
        void* p = GlobalLock(cap.hContainer);
        if (cap.ConType == TWON_ONEVALUE) {
            auto* one = static_cast<TW_ONEVALUE*>(p);
            g.itemType = one->ItemType;
            // Keeps the full 32 bits, so stray bits in the upper half of a 16-bit value would make
            // the comparison fail.
            g.values.push_back(one->Item);
        } else if (cap.ConType == TWON_ENUMERATION) {
            auto* e = static_cast<TW_ENUMERATION*>(p);
            g.itemType = e->ItemType;
            // ItemList is declared as bytes but read here as 16-bit items, so this suits
            // enumerations of 16-bit types only.
            for (TW_UINT32 i = 0; i < e->NumItems; ++i)
                g.values.push_back(reinterpret_cast<TW_UINT16*>(e->ItemList)[i]);
            g.currentIndex = e->CurrentIndex;
            g.defaultIndex = e->DefaultIndex;
        } else if (cap.ConType == TWON_RANGE) {
            auto* r = static_cast<TW_RANGE*>(p);
            g.itemType = r->ItemType;
            // The order is minimum, maximum, step, default, current, and the expected rows of the
            // range cases follow it.
            g.values = {r->MinValue, r->MaxValue, r->StepSize, r->DefaultValue, r->CurrentValue};
        }
        GlobalUnlock(cap.hContainer);
        GlobalFree(cap.hContainer);
        return g;
    }

    // The handle stays with the caller on a set, so it is freed here whether the call succeeds or
    // fails.
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT32 item)
    {
        HGLOBAL h = MakeOneValue(itemType, item);
        TW_CAPABILITY cap = {capId, TWON_ONEVALUE, h};
        TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
        GlobalFree(h);
        return rc;
    }

    TW_UINT16 SetEnum(TW_UINT16 capId, std::vector<TW_UINT16> items)
    {
        // GHND clears the memory, so the current and default index are both 0 and the first item
        // counts as the current one. For two items the list takes 4 bytes, with 2 spare bytes
        // after it.
        HGLOBAL h = GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + items.size() * 2 + 2);
        auto* e = static_cast<TW_ENUMERATION*>(GlobalLock(h));
        e->ItemType = TWTY_UINT16;
        e->NumItems = static_cast<TW_UINT32>(items.size());
        memcpy(e->ItemList, items.data(), items.size() * 2);
        GlobalUnlock(h);
        TW_CAPABILITY cap = {capId, TWON_ENUMERATION, h};
        TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
        GlobalFree(h);
        return rc;
    }

    // Sends a zeroed block the size of a range under any container type, for cases decided by the
    // type and not by the contents.
    TW_UINT16 SetOther(TW_UINT16 capId, TW_UINT16 conType)
    {
        HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_RANGE));
        TW_CAPABILITY cap = {capId, conType, h};
        TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
        GlobalFree(h);
        return rc;
    }
};

struct GetCase {
    TW_UINT16 cap;
    TW_UINT16 msg;
    TW_UINT16 conType;  // 0: fails with TWCC_BADCAP
    TW_UINT16 itemType;
    std::vector<TW_UINT32> values;
    // Left out, and so 0, in the rows for one value and for ranges, which matches what GetCap
    // reports for them.
    TW_UINT32 currentIndex;  // of an enumeration: where the current value stands
};

TEST_F(CapabilityTest, GetMessagesOfEveryCapability)
{
    // These values differ from those in SetUp, so a current value can be told from a default: the
    // resolution reads 250 now and 300 by default, the indicators 0 and 1. The transfer count is
    // the exception, as its default message also returns the current 3.
    g_XferCount = 3;
    g_XferMech = TWSX_FILE;
    g_Indicators = 0;
    theApp.m_ScanSettings.res = 250;
    m_Fakes.Set("", "resolution", 1200);
    m_Fakes.Set("", "IO_IsPaperOn", 1);
    const TW_UINT16 G = MSG_GET, C = MSG_GETCURRENT, D = MSG_GETDEFAULT;
    const TW_UINT16 ONE = TWON_ONEVALUE, ENUM = TWON_ENUMERATION, RANGE = TWON_RANGE;
    // Compared item by item, so the order counts too. ICAP_BRIGHTNESS is not in the list and a get
    // refuses it, although a set accepts it.
    const std::vector<TW_UINT32> all = {0x0001, 0x110c, 0x0103, 0x1120, 0x111f, 0x0101, 0x112b, 0x0100, 0x0102, 0x1118,
                                        0x1119, 0x100e, 0x100b, 0x111c, 0x1112, 0x1111, 0x1002, 0x1007, 0x1003, 0x100f};
    // An index points into the listed values. For the transfer mechanism {2, 0, 1} with index 2
    // means the current value is 1, the TWSX_FILE set above, while index 0 holds the default 2.
    const GetCase cases[] = {
        {CAP_XFERCOUNT, G, ONE, TWTY_UINT16, {3}},
        {CAP_XFERCOUNT, D, ONE, TWTY_UINT16, {3}},
        {ICAP_COMPRESSION, C, ONE, TWTY_UINT16, {0}},
        {ICAP_PIXELTYPE, G, ENUM, TWTY_UINT16, {0, 1, 2}, 2},
        {ICAP_PIXELTYPE, C, ONE, TWTY_UINT16, {2}},
        {ICAP_PIXELTYPE, D, ONE, TWTY_UINT16, {0}},
        {ICAP_UNITS, G, ONE, TWTY_UINT16, {0}},
        {ICAP_XFERMECH, G, ENUM, TWTY_UINT16, {2, 0, 1}, 2},
        {ICAP_XFERMECH, C, ONE, TWTY_UINT16, {1}},
        {ICAP_XFERMECH, D, ONE, TWTY_UINT16, {2}},
        {CAP_FEEDERENABLED, G, ONE, TWTY_BOOL, {1}},
        {CAP_FEEDERLOADED, C, ONE, TWTY_BOOL, {1}},
        {CAP_SUPPORTEDCAPS, G, ENUM, TWTY_UINT16, all},
        {CAP_SUPPORTEDCAPS, D, ENUM, TWTY_UINT16, all},
        {CAP_AUTOFEED, G, ONE, TWTY_BOOL, {1}},
        {CAP_INDICATORS, G, ONE, TWTY_UINT16, {0}},
        {CAP_INDICATORS, D, ONE, TWTY_UINT16, {1}},
        {CAP_UICONTROLLABLE, G, ONE, TWTY_UINT16, {1}},
        {CAP_DEVICEONLINE, D, ONE, TWTY_BOOL, {1}},
        {ICAP_IMAGEFILEFORMAT, G, ONE, TWTY_UINT16, {2}},
        {ICAP_PHYSICALWIDTH, G, ONE, TWTY_FIX32, {Fix(8.5)}},
        {ICAP_PHYSICALHEIGHT, C, ONE, TWTY_FIX32, {Fix(14.0)}},
        {ICAP_XRESOLUTION, G, RANGE, TWTY_FIX32, {Fix(50), Fix(1200), Fix(50), Fix(300), Fix(250)}},
        {ICAP_YRESOLUTION, G, RANGE, TWTY_FIX32, {Fix(50), Fix(1200), Fix(50), Fix(300), Fix(250)}},
        {ICAP_XRESOLUTION, C, ONE, TWTY_FIX32, {Fix(250)}},
        {ICAP_YRESOLUTION, D, ONE, TWTY_FIX32, {Fix(300)}},
        {ICAP_BITORDER, G, ONE, TWTY_UINT16, {1}},
        {ICAP_PIXELFLAVOR, G, ONE, TWTY_UINT16, {0}},
        {ICAP_PLANARCHUNKY, D, ONE, TWTY_UINT16, {0}},
        {ICAP_BITDEPTH, G, ONE, TWTY_UINT16, {24}},
        {ICAP_BRIGHTNESS, G, 0, 0, {}},
        {ICAP_CONTRAST, C, 0, 0, {}},
        {0x8001, D, 0, 0, {}},
    };
    for (const GetCase& c : cases) {
        Got g = GetCap(c.msg, c.cap);
        SCOPED_TRACE(testing::Message() << "cap 0x" << std::hex << c.cap << " msg " << c.msg);
        if (c.conType == 0) {
            EXPECT_EQ(TWRC_FAILURE, g.rc);
            EXPECT_EQ(TWCC_BADCAP, ConditionCode());
            // A refused capability has no container, so the comparisons below do not apply.
            continue;
        }
        ASSERT_EQ(TWRC_SUCCESS, g.rc);
        EXPECT_EQ(c.conType, g.conType);
        EXPECT_EQ(c.itemType, g.itemType);
        EXPECT_EQ(c.values, g.values);
        EXPECT_EQ(c.currentIndex, g.currentIndex);
        // The default is the first item of each enumeration, and GetCap leaves 0 for the other
        // containers.
        EXPECT_EQ(0u, g.defaultIndex);
    }
}

TEST_F(CapabilityTest, ValuesThatFollowTheScannerAndTheSettings)
{
    // A scanner without colour offers two pixel types.
    m_Fakes.Set("", "IO_IsCapableOf(1000)", 0);
    EXPECT_EQ((std::vector<TW_UINT32>{0, 1}), GetCap(MSG_GET, ICAP_PIXELTYPE).values);

    // Pairs of scan mode and bits per pixel: 24 for mode 4, 8 for modes 1 and 64, and 1 for modes
    // 2 and 3.
    const std::pair<int16_t, TW_UINT32> depths[] = {{4, 24}, {1, 8}, {64, 8}, {2, 1}, {3, 1}};
    for (const auto& d : depths) {
        theApp.m_ScanSettings.scanMode = d.first;
        EXPECT_EQ(std::vector<TW_UINT32>{d.second}, GetCap(MSG_GETCURRENT, ICAP_BITDEPTH).values) << d.first;
    }
    // The highest resolution is at least 200.
    m_Fakes.Set("", "resolution", 150);
    // values[1] is the maximum of the range: a scanner reporting 150 is raised to 200.
    EXPECT_EQ(Fix(200), GetCap(MSG_GET, ICAP_XRESOLUTION).values[1]);

    // Without a feeder there is no automatic feed and no loaded state.
    m_Fakes.Set("", "IO_IsCapableOf(1001)", 0);
    // This capability still answers, with 0, where the two below are refused outright.
    EXPECT_EQ(std::vector<TW_UINT32>{0}, GetCap(MSG_GET, CAP_FEEDERENABLED).values);
    for (TW_UINT16 cap : {CAP_AUTOFEED, CAP_FEEDERLOADED}) {
        EXPECT_EQ(TWRC_FAILURE, GetCap(MSG_GET, cap).rc);
        EXPECT_EQ(TWCC_BADCAP, ConditionCode());
    }
}

TEST_F(CapabilityTest, FeederLoadedNeedsALibrary)
{
    // With no library to ask, the answers fall back to those of a scanner with neither feeder nor
    // colour: feeder enabled reads 0 and two pixel types are offered.
    FreeDeviceLibrary();
    EXPECT_EQ(TWRC_FAILURE, GetCap(MSG_GET, CAP_FEEDERLOADED).rc);
    EXPECT_EQ(TWCC_BADCAP, ConditionCode());
    EXPECT_EQ(std::vector<TW_UINT32>{0}, GetCap(MSG_GET, CAP_FEEDERENABLED).values);
    EXPECT_EQ((std::vector<TW_UINT32>{0, 1}), GetCap(MSG_GET, ICAP_PIXELTYPE).values);
}

TEST_F(CapabilityTest, SetOneValue)
{
    struct Case {
        TW_UINT16 cap;
        TW_UINT16 itemType;
        TW_UINT32 item;
        TW_UINT16 rc;
        TW_UINT16 cc;  // expected code after a failure (TWCC_BADDEST: left unchanged)
    };
    // The accepted value is often the one a get reports, yet pixel type 7 passes as well. The bit
    // depth depends on the colour mode from SetUp, so 24 passes and 8 fails. 0x10000 passes for
    // the units because its low 16 bits are 0.
    const Case cases[] = {
        {ICAP_COMPRESSION, TWTY_UINT16, 0, TWRC_SUCCESS, 0},
        {ICAP_COMPRESSION, TWTY_UINT16, 1, TWRC_FAILURE, TWCC_BADVALUE},
        {ICAP_UNITS, TWTY_UINT16, 0x10000, TWRC_SUCCESS, 0},  // read as 16 bits
        {ICAP_UNITS, TWTY_UINT16, 5, TWRC_FAILURE, TWCC_BADVALUE},
        {ICAP_PLANARCHUNKY, TWTY_UINT16, 1, TWRC_FAILURE, TWCC_BADVALUE},
        {ICAP_PIXELTYPE, TWTY_UINT16, 7, TWRC_SUCCESS, 0},
        {CAP_FEEDERENABLED, TWTY_BOOL, 1, TWRC_SUCCESS, 0},
        {CAP_FEEDERENABLED, TWTY_BOOL, 0, TWRC_FAILURE, TWCC_BADVALUE},
        {CAP_AUTOFEED, TWTY_BOOL, 0, TWRC_SUCCESS, 0},
        {ICAP_IMAGEFILEFORMAT, TWTY_UINT16, 2, TWRC_SUCCESS, 0},
        {ICAP_IMAGEFILEFORMAT, TWTY_UINT16, 0, TWRC_FAILURE, TWCC_BADVALUE},
        {ICAP_BITORDER, TWTY_UINT16, 1, TWRC_SUCCESS, 0},
        {ICAP_BITORDER, TWTY_UINT16, 0, TWRC_FAILURE, TWCC_BADVALUE},
        {ICAP_PIXELFLAVOR, TWTY_UINT16, 0, TWRC_FAILURE, TWCC_BADDEST},
        {ICAP_BITDEPTH, TWTY_UINT16, 24, TWRC_SUCCESS, 0},
        {ICAP_BITDEPTH, TWTY_UINT16, 8, TWRC_FAILURE, TWCC_BADVALUE},
        {CAP_FEEDERLOADED, TWTY_BOOL, 1, TWRC_FAILURE, TWCC_BADCAP},
        {CAP_SUPPORTEDCAPS, TWTY_UINT16, 1, TWRC_FAILURE, TWCC_BADCAP},
        {CAP_DEVICEONLINE, TWTY_BOOL, 1, TWRC_FAILURE, TWCC_BADCAP},
        {ICAP_PHYSICALWIDTH, TWTY_FIX32, Fix(8.5), TWRC_FAILURE, TWCC_BADCAP},
        {ICAP_CONTRAST, TWTY_FIX32, 0, TWRC_FAILURE, TWCC_BADCAP},
    };
    for (const Case& c : cases) {
        // Preset to a code that a refusal may leave alone. Seeing TWCC_BADDEST afterwards means
        // the set failed without storing a code of its own.
        theApp.m_ConditionCode = TWCC_BADDEST;
        EXPECT_EQ(c.rc, SetOne(c.cap, c.itemType, c.item)) << std::hex << c.cap;
        // The code is compared after failures only; the 0 in the successful rows is a filler.
        if (c.rc != TWRC_SUCCESS) {
            EXPECT_EQ(c.cc, theApp.m_ConditionCode) << std::hex << c.cap;
        }
    }
}

TEST_F(CapabilityTest, SetStoresCountsMechanismAndIndicators)
{
    ASSERT_EQ(TWRC_SUCCESS, SetOne(CAP_XFERCOUNT, TWTY_INT16, 3));
    EXPECT_EQ(3, g_XferCount);
    TW_PENDINGXFERS pending = {};
    // The pending count must follow the new transfer count at once, before any transfer starts.
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending));
    EXPECT_EQ(3, pending.Count);
    // 0xffff read as a signed 16-bit number is -1, the same value SetUp starts from.
    ASSERT_EQ(TWRC_SUCCESS, SetOne(CAP_XFERCOUNT, TWTY_INT16, 0xffff));
    EXPECT_EQ(-1, g_XferCount);
    EXPECT_EQ(-1, g_PendingXfers);

    ASSERT_EQ(TWRC_SUCCESS, SetOne(ICAP_XFERMECH, TWTY_UINT16, 0x8000));
    EXPECT_EQ(-32768, g_XferMech);  // any value, sign-extended
    // The same bits as for the mechanism above, but without sign extension: 0x8000 stays 32,768
    // here and became -32,768 there.
    ASSERT_EQ(TWRC_SUCCESS, SetOne(CAP_INDICATORS, TWTY_BOOL, 0x8000));
    EXPECT_EQ(0x8000, g_Indicators);  // unsigned
}

TEST_F(CapabilityTest, SetResolutionAndBrightnessFromFix32)
{
    // The fraction is dropped and the result held between 50 and 600: 299.9 gives 299, 37.5 gives
    // 50, and 1200 gives 600 although a get may offer a higher maximum.
    const std::pair<double, int16_t> resolutions[] = {
        {300.0, 300}, {299.9, 299}, {37.5, 50}, {1200.0, 600}, {600.5, 600}, {50.0, 50}, {-10.0, 50},
    };
    for (const auto& r : resolutions) {
        for (TW_UINT16 cap : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
            // A value outside the expected results, so a set that stores nothing is noticed. Both
            // axes write this one field.
            theApp.m_ScanSettings.res = 123;
            ASSERT_EQ(TWRC_SUCCESS, SetOne(cap, TWTY_FIX32, Fix(r.first)));
            EXPECT_EQ(r.second, theApp.m_ScanSettings.res) << r.first;
        }
    }
    // The value is divided by 100 and cut toward zero: 250 gives 2, 99 gives 0 and -250 gives -2.
    const std::pair<double, int16_t> brightness[] = {{250.0, 2}, {99.0, 0}, {-250.0, -2}, {1000.0, 10}};
    for (const auto& b : brightness) {
        ASSERT_EQ(TWRC_SUCCESS, SetOne(ICAP_BRIGHTNESS, TWTY_FIX32, Fix(b.first)));
        EXPECT_EQ(b.second, theApp.m_ScanSettings.tone[0].bright) << b.first;
    }
}

TEST_F(CapabilityTest, SetBitDepthFollowsThePixelType)
{
    // Only the depth that belongs to the current scan mode is accepted. Mode 1 takes 8 bits and
    // refuses 24, a depth that mode 4 accepts.
    const struct {
        int16_t mode;
        TW_UINT16 depth;
        bool ok;
    } cases[] = {{2, 1, true}, {2, 8, false}, {3, 1, true}, {1, 8, true}, {64, 8, true}, {1, 24, false},
                 {4, 24, true}, {4, 1, false}};
    for (const auto& c : cases) {
        theApp.m_ScanSettings.scanMode = c.mode;
        EXPECT_EQ(c.ok ? TWRC_SUCCESS : TWRC_FAILURE, SetOne(ICAP_BITDEPTH, TWTY_UINT16, c.depth))
            << c.mode << "/" << c.depth;
    }
}

// Records which capabilities accept an enumeration or a range, and that accepting one here changes
// neither the resolution nor the transfer mechanism.
TEST_F(CapabilityTest, SetWithOtherContainers)
{
    struct Case {
        TW_UINT16 cap;
        bool enumeration;  // else a range
        TW_UINT16 rc;
        TW_UINT16 cc;
    };
    // TWCC_BADDEST again stands for a refusal that leaves the preset code unchanged, as with
    // ICAP_UNITS and a range; TWCC_BADVALUE and TWCC_BADCAP are stored by the set itself.
    const Case cases[] = {
        {CAP_XFERCOUNT, true, TWRC_FAILURE, TWCC_BADVALUE},
        {CAP_XFERCOUNT, false, TWRC_FAILURE, TWCC_BADVALUE},
        {ICAP_COMPRESSION, true, TWRC_FAILURE, TWCC_BADDEST},
        {ICAP_UNITS, false, TWRC_FAILURE, TWCC_BADDEST},
        {ICAP_PIXELTYPE, true, TWRC_SUCCESS, 0},
        {ICAP_PIXELTYPE, false, TWRC_FAILURE, TWCC_BADVALUE},
        {ICAP_XFERMECH, true, TWRC_SUCCESS, 0},
        {ICAP_XFERMECH, false, TWRC_FAILURE, TWCC_BADVALUE},
        {CAP_FEEDERENABLED, true, TWRC_FAILURE, TWCC_BADVALUE},
        {CAP_AUTOFEED, true, TWRC_FAILURE, TWCC_BADDEST},
        {CAP_INDICATORS, false, TWRC_FAILURE, TWCC_BADDEST},
        {ICAP_BRIGHTNESS, true, TWRC_SUCCESS, 0},
        {ICAP_BRIGHTNESS, false, TWRC_FAILURE, TWCC_BADVALUE},
        {ICAP_IMAGEFILEFORMAT, true, TWRC_FAILURE, TWCC_BADDEST},
        {ICAP_XRESOLUTION, true, TWRC_SUCCESS, 0},
        {ICAP_YRESOLUTION, false, TWRC_SUCCESS, 0},
        {ICAP_BITORDER, false, TWRC_FAILURE, TWCC_BADDEST},
        {ICAP_PIXELFLAVOR, true, TWRC_FAILURE, TWCC_BADDEST},
        {ICAP_BITDEPTH, true, TWRC_SUCCESS, 0},
        {ICAP_BITDEPTH, false, TWRC_FAILURE, TWCC_BADCAP},
        {CAP_DEVICEONLINE, true, TWRC_FAILURE, TWCC_BADCAP},
    };
    for (const Case& c : cases) {
        theApp.m_ConditionCode = TWCC_BADDEST;
        // Restored for each case, so a change is pinned to the capability that made it.
        theApp.m_ScanSettings.res = 300;
        g_XferMech = 2;
        TW_UINT16 rc = c.enumeration ? SetEnum(c.cap, {1, 0}) : SetOther(c.cap, TWON_RANGE);
        EXPECT_EQ(c.rc, rc) << std::hex << c.cap << (c.enumeration ? " enumeration" : " range");
        if (c.rc != TWRC_SUCCESS) {
            EXPECT_EQ(c.cc, theApp.m_ConditionCode) << std::hex << c.cap;
        }
        // Checked after successes too. The enumeration {1, 0} is accepted for the transfer
        // mechanism, yet the mechanism stays 2 and does not become 1.
        EXPECT_EQ(300, theApp.m_ScanSettings.res);
        EXPECT_EQ(2, g_XferMech);
    }
    // An array is no range either.
    EXPECT_EQ(TWRC_FAILURE, SetOther(ICAP_XRESOLUTION, TWON_ARRAY));
    EXPECT_EQ(TWCC_BADVALUE, ConditionCode());
}

TEST_F(CapabilityTest, SetWithoutAReadableContainerIsABadValue)
{
    // A null handle with a valid container type must be refused before the resolution is touched,
    // so the 300 from SetUp remains.
    TW_CAPABILITY cap = {ICAP_XRESOLUTION, TWON_ONEVALUE, nullptr};
    EXPECT_EQ(TWRC_FAILURE, Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap));
    EXPECT_EQ(TWCC_BADVALUE, ConditionCode());
    EXPECT_EQ(300, theApp.m_ScanSettings.res);
}

TEST_F(CapabilityTest, SetNeedsStateFourGetDoesNot)
{
    // One state past the one that allows a set. The refused value 0 must not reach the indicators,
    // which keep the 1 from SetUp, while a get still works.
    theApp.m_TwainState = 5;
    EXPECT_EQ(TWRC_FAILURE, SetOne(CAP_INDICATORS, TWTY_BOOL, 0));
    EXPECT_EQ(TWCC_SEQERROR, ConditionCode());
    EXPECT_EQ(1, g_Indicators);
    EXPECT_EQ(TWRC_SUCCESS, GetCap(MSG_GET, CAP_INDICATORS).rc);
}

TEST_F(CapabilityTest, Reset)
{
    // Each value starts away from its default, so the checks at the end show which ones a reset
    // restores and which it leaves.
    g_XferCount = 5;
    g_PendingXfers = 5;
    g_XferMech = 0;
    g_Indicators = 0;
    theApp.m_ScanSettings.res = 450;
    // The flag says whether the reset is accepted. ICAP_BRIGHTNESS is refused here although it can
    // be set.
    const std::pair<TW_UINT16, bool> cases[] = {
        {CAP_XFERCOUNT, true},        {ICAP_XFERMECH, true},     {CAP_INDICATORS, true},
        {ICAP_PIXELTYPE, true},       {ICAP_COMPRESSION, true},  {ICAP_UNITS, true},
        {CAP_FEEDERENABLED, true},    {CAP_AUTOFEED, true},      {ICAP_IMAGEFILEFORMAT, true},
        {ICAP_XRESOLUTION, true},     {ICAP_YRESOLUTION, true},  {ICAP_BITORDER, true},
        {ICAP_PIXELFLAVOR, true},     {ICAP_PLANARCHUNKY, true}, {ICAP_BITDEPTH, true},
        {CAP_FEEDERLOADED, false},    {CAP_SUPPORTEDCAPS, false}, {CAP_UICONTROLLABLE, false},
        {CAP_DEVICEONLINE, false},    {ICAP_PHYSICALWIDTH, false}, {ICAP_PHYSICALHEIGHT, false},
        {ICAP_BRIGHTNESS, false},     {0x9999, false},
    };
    for (const auto& c : cases) {
        // The container type is arbitrary and the handle null: a reset succeeds without them and
        // must not hand back a container.
        TW_CAPABILITY cap = {c.first, 0x1234, nullptr};
        EXPECT_EQ(c.second ? TWRC_SUCCESS : TWRC_FAILURE, Call(DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &cap))
            << std::hex << c.first;
        EXPECT_EQ(c.second ? TWCC_SUCCESS : TWCC_BADCAP, ConditionCode()) << std::hex << c.first;
        EXPECT_EQ(nullptr, cap.hContainer);
    }
    EXPECT_EQ(-1, g_XferCount);
    // Unlike a set, a reset restores the transfer count to -1 but leaves the pending count at 5.
    EXPECT_EQ(5, g_PendingXfers);
    EXPECT_EQ(2, g_XferMech);
    EXPECT_EQ(1, g_Indicators);
    // Resetting either resolution reports success, yet the stored value stays 450.
    EXPECT_EQ(450, theApp.m_ScanSettings.res);
}

TEST_F(CapabilityTest, QuerySupportTouchesNothingInAnyState)
{
    // Includes states in which a set is refused, as this message does not depend on the state.
    for (int state : {0, 3, 4, 5, 6, 7}) {
        theApp.m_TwainState = static_cast<TW_INT16>(state);
        // Made-up values, among them a handle that belongs to no memory block. The call must
        // succeed without using or replacing them, even for an unknown capability.
        TW_CAPABILITY cap = {0x4242, 0x4343, reinterpret_cast<TW_HANDLE>(0x4444)};
        EXPECT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, &cap));
        EXPECT_EQ(0x4242, cap.Cap);
        EXPECT_EQ(0x4343, cap.ConType);
        EXPECT_EQ(reinterpret_cast<TW_HANDLE>(0x4444), cap.hContainer);
    }
}

}  // namespace
