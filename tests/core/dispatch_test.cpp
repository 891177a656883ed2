// The dispatch of triplets: state rules, condition codes, events and the
// messages posted to the host.
#include <windows.h>

#include <vector>

#include "inprocess_fixture.h"
#include "source/core/settings_sheet.h"

namespace {

// The states in which a triplet is accepted: ANY for all, GE for the number or higher, EQ for that
// number alone.
enum Rule { ANY, GE4, EQ4, GE5, EQ5, EQ6 };

// One row of the state table: the triplet, its rule and a name for failure messages.
struct Triplet {
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    Rule rule;
    const char* name;
};

// The expected side of the state test, kept apart from the dispatch so that the two can be
// compared.
bool Allows(Rule rule, int state)
{
    switch (rule) {
    case ANY:
        return true;
    case GE4:
        return state >= 4;
    case EQ4:
        return state == 4;
    case GE5:
        return state >= 5;
    case EQ5:
        return state == 5;
    case EQ6:
        return state == 6;
    }
    // Reached just for a value outside the enum, as each of its rules returns above.
    return false;
}

// Every triplet with a state rule (the pending-transfer rules have their
// own test below).
const Triplet kTriplets[] = {
    {DG_CONTROL, DAT_CAPABILITY, MSG_GET, GE4, "CAPABILITY/GET"},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, GE4, "CAPABILITY/GETCURRENT"},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, GE4, "CAPABILITY/GETDEFAULT"},
    {DG_CONTROL, DAT_CAPABILITY, MSG_SET, EQ4, "CAPABILITY/SET"},
    {DG_CONTROL, DAT_CAPABILITY, MSG_RESET, GE4, "CAPABILITY/RESET"},
    {DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, ANY, "CAPABILITY/QUERYSUPPORT"},
    {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, GE5, "EVENT/PROCESSEVENT"},
    {DG_CONTROL, DAT_IDENTITY, MSG_GET, ANY, "IDENTITY/GET"},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, GE4, "PENDINGXFERS/GET"},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, GE4, "SETUPMEMXFER/GET"},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, GE4, "SETUPFILEXFER/GET"},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, GE4, "SETUPFILEXFER/GETDEFAULT"},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, GE4, "SETUPFILEXFER/RESET"},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, GE4, "SETUPFILEXFER/SET"},
    {DG_CONTROL, DAT_STATUS, MSG_GET, ANY, "STATUS/GET"},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, EQ4, "USERINTERFACE/ENABLEDS"},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, EQ5, "USERINTERFACE/DISABLEDS"},
    {DG_CONTROL, DAT_XFERGROUP, MSG_GET, GE4, "XFERGROUP/GET"},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, GE5, "IMAGEINFO/GET"},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, GE4, "IMAGELAYOUT/GET"},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, GE4, "IMAGELAYOUT/GETDEFAULT"},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, GE4, "IMAGELAYOUT/RESET"},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, GE4, "IMAGELAYOUT/SET"},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, GE5, "IMAGEMEMXFER/GET"},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, EQ6, "IMAGENATIVEXFER/GET"},
    {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, EQ6, "IMAGEFILEXFER/GET"},
};

// Values on both sides of each limit in the rules, with 0 and 3 below them all.
const int kStates[] = {0, 3, 4, 5, 6, 7};

// Room for any triplet's data, with valid pointers where a handler reads one.
struct AnyData {
    // The dispatch takes one untyped pointer. All members start at the same address, so one buffer
    // serves whichever type a handler expects.
    union {
        TW_IDENTITY identity;
        TW_SETUPFILEXFER fileXfer;
        TW_IMAGEINFO info;
        TW_IMAGELAYOUT layout;
        TW_IMAGEMEMXFER memXfer;
        TW_USERINTERFACE ui;
        TW_EVENT event;
        TW_CAPABILITY cap;
        unsigned char bytes[512];
    };
    MSG msg;
    // Clearing bytes clears the whole union. The event pointer and the file format can both be
    // set, because the format lies behind the 256-byte file name. Do not copy an AnyData: the
    // copy's pEvent would still point to the msg of the first one.
    AnyData() : bytes(), msg()
    {
        msg.message = WM_MOUSEMOVE;
        event.pEvent = &msg;
        fileXfer.Format = TWFF_BMP;
    }
};

// Checks just whether a sequence error comes up, not the return code, since a triplet in a
// permitted state may still fail for another reason, such as its zeroed data.
TEST_F(InProcessTest, StateRulesOfEveryTriplet)
{
    // MSG_ENABLEDS may find ShowUI set in the data: the sheet, cancelled at
    // once, stands in for the user interface.
    const SettingsSheetRunner previous = SetSettingsSheetRunner([](HWND, const char*, int) { return -1; });
    for (const Triplet& t : kTriplets) {
        for (int state : kStates) {
            // State and code are set afresh for each call, because a call can change both: a
            // successful DISABLEDS, for one, moves state 5 to 4.
            theApp.m_TwainState = static_cast<TW_INT16>(state);
            theApp.m_ConditionCode = 0;
            AnyData data;
            Call(t.dg, t.dat, t.msg, &data);
            const bool seqError = ConditionCode() == TWCC_SEQERROR;
            // For example CAPABILITY/SET has EQ4: in state 5 Allows gives false, so a sequence
            // error is expected, and in state 4 none.
            EXPECT_EQ(!Allows(t.rule, state), seqError) << t.name << " in state " << state;
            // A refused triplet must leave the state as it was; the user interface triplets are
            // left out of this check.
            if (seqError && t.dat != DAT_USERINTERFACE) {
                EXPECT_EQ(state, theApp.m_TwainState) << t.name << " changed the state";
            }
        }
    }
    // The runner is global, so the earlier one is put back for the tests that follow.
    SetSettingsSheetRunner(previous);
}

// Whether ENDXFER and RESET are accepted depends on the pending count as well as on the state, so
// one rule per triplet cannot describe them.
TEST_F(InProcessTest, PendingTransferRulesDependOnTheCount)
{
    struct Case {
        TW_UINT16 msg;
        int16_t pending;
        int state;
        bool seqError;
        int stateAfter;
    };
    // State 5 shows the difference: with a count of -1 both messages are refused there, with 0
    // both are accepted. An accepted call ends in state 5 with a count of 0, even from state 7.
    const Case cases[] = {
        {MSG_ENDXFER, -1, 5, true, 5},  {MSG_ENDXFER, -1, 6, false, 5}, {MSG_ENDXFER, -1, 7, false, 5},
        {MSG_ENDXFER, 0, 4, true, 4},   {MSG_ENDXFER, 0, 5, false, 5},  {MSG_ENDXFER, 1, 6, false, 5},
        {MSG_RESET, -1, 5, true, 5},    {MSG_RESET, -1, 7, false, 5},   {MSG_RESET, 0, 5, false, 5},
        {MSG_RESET, 0, 3, true, 3},
    };
    for (const Case& c : cases) {
        g_PendingXfers = c.pending;
        theApp.m_TwainState = static_cast<TW_INT16>(c.state);
        theApp.m_ConditionCode = 0;
        // 0xbeef is a marker: a zero afterwards must have been written by the call.
        TW_PENDINGXFERS pending = {0xbeef, 0};
        TW_UINT16 rc = Call(DG_CONTROL, DAT_PENDINGXFERS, c.msg, &pending);
        const char* name = c.msg == MSG_ENDXFER ? "ENDXFER" : "RESET";
        EXPECT_EQ(c.seqError ? TWRC_FAILURE : TWRC_SUCCESS, rc) << name << " pending " << c.pending << " state " << c.state;
        EXPECT_EQ(c.seqError ? TWCC_SEQERROR : TWCC_SUCCESS, ConditionCode());
        EXPECT_EQ(c.stateAfter, theApp.m_TwainState);
        // After a refused call the count in the data is not checked.
        if (!c.seqError) {
            EXPECT_EQ(0, pending.Count);
        }
    }
}

TEST_F(InProcessTest, EndXferKeepsTheCountForPageManager)
{
    DS_Entry(&m_App, DG_CONTROL, DAT_NULL, MSG_NULL, nullptr);
    // Written straight into the stored identity, so the test needs no open.
    strcpy(theApp.m_AppIdentity.ProductName, "pagemanager");
    g_PendingXfers = -1;
    theApp.m_TwainState = 6;
    TW_PENDINGXFERS pending = {};
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending));
    // -1 read as an unsigned 16-bit value is 0xffff. For other hosts the same count in state 6
    // gives 0 and moves to state 5, as the test above shows; here count and state both stay.
    EXPECT_EQ(0xffff, pending.Count);
    EXPECT_EQ(6, theApp.m_TwainState);
}

// Disabling in the wrong state is refused, yet the library has been told to end the scan by then.
// Moving the state check in front of that call would break this test.
TEST_F(InProcessTest, DisableCallsEndScanBeforeItChecksTheState)
{
    UseLibrary("fake_a.dll");
    theApp.m_TwainState = 6;
    TW_USERINTERFACE ui = {};
    EXPECT_EQ(TWRC_FAILURE, Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui));
    EXPECT_EQ(TWCC_SEQERROR, ConditionCode());
    // One call to the library, although the triplet failed.
    EXPECT_EQ(1, m_Fakes.Count("fake_a.dll", "IO_EndScan("));
    EXPECT_EQ(6, theApp.m_TwainState);

    theApp.m_TwainState = 5;
    EXPECT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui));
    EXPECT_EQ(4, theApp.m_TwainState);
    // The accepted disable adds the second call, so the scan end is sent once for each request.
    EXPECT_EQ(2, m_Fakes.Count("fake_a.dll", "IO_EndScan("));
}

TEST_F(InProcessTest, StatusReturnsTheLastFailureOnce)
{
    // Both fields start as 0xffff so that the zeros checked below must come from the call.
    TW_STATUS status = {0xffff, 0xffff};
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status));
    EXPECT_EQ(TWCC_SUCCESS, status.ConditionCode);
    EXPECT_EQ(0, status.Reserved);

    // A leftover value that must not reach the host: the Reserved field is expected to be 0 below.
    theApp.m_StatusReserved = 0x55;
    TW_CAPABILITY cap = {};
    // CAPABILITY/GET needs state 4 or higher, so this fails with a sequence error, the code that
    // the status query must report later.
    ASSERT_EQ(TWRC_FAILURE, Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap));  // state 0
    // A successful triplet in between leaves the code for the host to read.
    TW_IDENTITY id;
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id));

    status = {0xffff, 0xffff};
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status));
    EXPECT_EQ(TWCC_SEQERROR, status.ConditionCode);
    EXPECT_EQ(0, status.Reserved);
    // Reading the status clears it, so a second query reports success.
    status = {0xffff, 0xffff};
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status));
    EXPECT_EQ(TWCC_SUCCESS, status.ConditionCode);
}

// A triplet nobody handles returns failure but sets no condition code, unlike a known triplet in a
// wrong state, which sets TWCC_SEQERROR.
TEST_F(InProcessTest, UnknownTripletsFailWithoutACode)
{
    struct Case {
        TW_UINT32 dg;
        TW_UINT16 dat;
        TW_UINT16 msg;
        const char* name;
    };
    // 0x10001 has the control group's value 1 in its low 16 bits and would match if it were cut to
    // that width. Group 3 combines the control and image bits, so the group must be compared whole
    // and not bit by bit.
    const Case cases[] = {
        {3, DAT_STATUS, MSG_GET, "DG 3"},
        {DG_AUDIO, DAT_STATUS, MSG_GET, "DG_AUDIO"},
        {0x10001, DAT_STATUS, MSG_GET, "DG compared as 32 bits"},
        {DG_CONTROL, DAT_PARENT, MSG_OPENDSM, "DAT_PARENT"},
        {DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, "MSG_GETFIRST"},
        {DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, "MSG_GETNEXT"},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, "MSG_ENABLEDSUIONLY"},
        {DG_CONTROL, DAT_NULL, MSG_CLOSEDSOK, "DAT_NULL"},
        {DG_CONTROL, DAT_NULL, MSG_NULL, "DAT_NULL/MSG_NULL"},
        {DG_IMAGE, DAT_STATUS, MSG_GET, "control DAT in the image group"},
        {DG_CONTROL, DAT_IMAGEINFO, MSG_GET, "image DAT in the control group"},
        {DG_IMAGE, 0x10b, MSG_GET, "unknown image DAT"},
        {DG_CONTROL, DAT_STATUS, MSG_SET, "STATUS/SET"},
    };
    // The result must be the same below state 4, in it and above it.
    for (int state : {0, 4, 5}) {
        for (const Case& c : cases) {
            theApp.m_TwainState = static_cast<TW_INT16>(state);
            theApp.m_ConditionCode = TWCC_BADDEST;  // a marker the call must leave
            AnyData data;
            EXPECT_EQ(TWRC_FAILURE, Call(c.dg, c.dat, c.msg, &data)) << c.name;
            EXPECT_EQ(TWCC_BADDEST, theApp.m_ConditionCode) << c.name;
        }
    }
}

TEST_F(InProcessTest, RefusedProtocolsInEveryState)
{
    // Image triplets that are recognized but refused, with TWCC_BADPROTOCOL rather than the silent
    // failure of an unknown triplet.
    const std::pair<TW_UINT16, TW_UINT16> refused[] = {
        {DAT_CIECOLOR, MSG_GET},         {DAT_GRAYRESPONSE, MSG_SET},     {DAT_GRAYRESPONSE, MSG_RESET},
        {DAT_RGBRESPONSE, MSG_SET},      {DAT_RGBRESPONSE, MSG_RESET},    {DAT_JPEGCOMPRESSION, MSG_GET},
        {DAT_JPEGCOMPRESSION, MSG_GETDEFAULT}, {DAT_JPEGCOMPRESSION, MSG_SET}, {DAT_JPEGCOMPRESSION, MSG_RESET},
        {DAT_PALETTE8, MSG_GET},         {DAT_PALETTE8, MSG_GETDEFAULT},  {DAT_PALETTE8, MSG_SET},
        {DAT_PALETTE8, MSG_RESET},
    };
    // The refusal comes without a state check: state 0 gives the same code as state 7, and the
    // state does not move.
    for (int state : kStates) {
        for (const auto& r : refused) {
            theApp.m_TwainState = static_cast<TW_INT16>(state);
            // The 7 is a marker that the refusal has to reset to 0.
            theApp.m_StatusReserved = 7;
            AnyData data;
            EXPECT_EQ(TWRC_FAILURE, Call(DG_IMAGE, r.first, r.second, &data));
            EXPECT_EQ(0, theApp.m_StatusReserved);
            EXPECT_EQ(TWCC_BADPROTOCOL, ConditionCode()) << "DAT " << r.first << " MSG " << r.second;
            EXPECT_EQ(state, theApp.m_TwainState);
        }
    }
}

TEST_F(InProcessTest, NullDataIsABadValueAfterTheStateCheck)
{
    const std::pair<TW_UINT16, TW_UINT16> control[] = {
        {DAT_STATUS, MSG_GET},        {DAT_IDENTITY, MSG_GET},       {DAT_IDENTITY, MSG_OPENDS},
        {DAT_PENDINGXFERS, MSG_GET},  {DAT_SETUPMEMXFER, MSG_GET},   {DAT_SETUPFILEXFER, MSG_SET},
        {DAT_XFERGROUP, MSG_GET},     {DAT_EVENT, MSG_PROCESSEVENT}, {DAT_CAPABILITY, MSG_GET},
    };
    for (const auto& c : control) {
        // State 5 satisfies the GE4 and GE5 rules of the triplets listed, so for them the null
        // pointer is left as the cause of failure.
        theApp.m_TwainState = 5;
        EXPECT_EQ(TWRC_FAILURE, DS_Entry(nullptr, DG_CONTROL, c.first, c.second, nullptr));
        EXPECT_EQ(TWCC_BADVALUE, ConditionCode()) << "DAT " << c.first << " MSG " << c.second;
    }
    theApp.m_TwainState = 5;
    EXPECT_EQ(TWRC_FAILURE, DS_Entry(nullptr, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, nullptr));
    EXPECT_EQ(TWCC_BADVALUE, ConditionCode());
    // The state rule still comes first.
    theApp.m_TwainState = 3;
    // IMAGEINFO/GET needs state 5, so in state 3 the same null pointer gives a sequence error
    // instead.
    EXPECT_EQ(TWRC_FAILURE, DS_Entry(nullptr, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, nullptr));
    EXPECT_EQ(TWCC_SEQERROR, ConditionCode());
    // Closing and the support query need no data.
    EXPECT_EQ(TWRC_SUCCESS, DS_Entry(nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, nullptr));
    EXPECT_EQ(TWRC_SUCCESS, DS_Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr));
}

// A window message, with the return code and the TWAIN message expected for it.
struct EventCase {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    TW_UINT16 rc;
    TW_UINT16 twMessage;
    const char* name;
};

// The source recognizes its notifications by wParam and lParam together with the message number,
// so that ordinary keyboard input stays with the host.
TEST_F(InProcessTest, ProcessEventClaimsOnlyTheSourcesNotifications)
{
    HWND other = CreateWindowA("STATIC", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // A typed zero also arrives as WM_CHAR with 0x30, but its lParam holds a repeat count of 1 and
    // a scan code, 0x000B0001, while the source's own post carries 2. Comparing the character
    // alone would close the source when the user types a zero.
    const EventCase cases[] = {
        {WM_KEYUP, 0, 0, TWRC_DSEVENT, MSG_XFERREADY, "posted WM_KEYUP"},
        {WM_CHAR, 0, 0, TWRC_DSEVENT, MSG_CLOSEDSREQ, "posted WM_CHAR"},
        {WM_CHAR, 0x30, 2, TWRC_DSEVENT, MSG_CLOSEDSREQ, "translated WM_KEYDOWN"},
        {WM_KEYDOWN, 0x30, 2, TWRC_NOTDSEVENT, MSG_NULL, "posted WM_KEYDOWN itself"},
        {WM_CHAR, 'a', 0x001E0001, TWRC_NOTDSEVENT, MSG_NULL, "user typing"},
        {WM_CHAR, 0x30, 0x000B0001, TWRC_NOTDSEVENT, MSG_NULL, "user typing a zero"},
        {WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001), TWRC_NOTDSEVENT, MSG_NULL, "user key release"},
        {WM_MOUSEMOVE, 0, 0, TWRC_NOTDSEVENT, MSG_NULL, "mouse"},
        {WM_PAINT, 0, 0, TWRC_NOTDSEVENT, MSG_NULL, "paint"},
    };
    for (int state : {5, 6, 7}) {
        theApp.m_TwainState = static_cast<TW_INT16>(state);
        for (const EventCase& c : cases) {
            // Each message is tried with no window and with a foreign one, since the decision must
            // not depend on the target window.
            for (HWND hwnd : {static_cast<HWND>(nullptr), other}) {
                MSG msg = {hwnd, c.message, c.wParam, c.lParam, 0, {0, 0}};
                // The 0xffff must be replaced even when the message is not claimed: the host then
                // has to find MSG_NULL.
                TW_EVENT event = {&msg, 0xffff};
                EXPECT_EQ(c.rc, Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event)) << c.name;
                EXPECT_EQ(c.twMessage, event.TWMessage) << c.name;
            }
        }
    }
    // The very message claimed above is refused in state 4, because events are accepted from state
    // 5 on.
    theApp.m_TwainState = 4;
    MSG msg = {nullptr, WM_KEYUP, 0, 0, 0, {0, 0}};
    TW_EVENT event = {&msg, 0};
    EXPECT_EQ(TWRC_FAILURE, Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event));
    EXPECT_EQ(TWCC_SEQERROR, ConditionCode());
    DestroyWindow(other);
}

// Follows a notification all the way: the source posts a key down, the host's loop translates it,
// and the resulting character is claimed as a close request.
TEST_F(InProcessTest, ATranslatingHostLoopTurnsThePostIntoACloseRequest)
{
    HWND host = CreateWindowA("STATIC", "host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // With a parent window set, the post goes to that window's queue entry instead of to the
    // thread.
    theApp.m_hParent = host;
    theApp.m_TwainState = 5;
    TW_STATUS status;
    // Its result does not matter; any call posts the key down that is picked up next.
    Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);

    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, host, 0, 0, PM_REMOVE));
    ASSERT_EQ(static_cast<UINT>(WM_KEYDOWN), msg.message);
    // Puts a WM_CHAR for key 0x30 into the queue with the lParam of the key down, 2, which is what
    // the event handler looks for.
    TranslateMessage(&msg);
    MSG translated;
    ASSERT_TRUE(PeekMessageA(&translated, host, WM_CHAR, WM_CHAR, PM_REMOVE));
    TW_EVENT event = {&translated, 0};
    EXPECT_EQ(TWRC_DSEVENT, Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event));
    EXPECT_EQ(MSG_CLOSEDSREQ, event.TWMessage);
    DestroyWindow(host);
}

// Takes the messages posted to the thread itself: a window handle of -1 makes PeekMessage skip
// those that belong to a window. They are removed, so the next call counts new posts alone.
std::vector<MSG> Posted()
{
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE))
        out.push_back(msg);
    return out;
}

// The same for one window, limited to keyboard messages so that others, such as paint requests, do
// not upset the count.
std::vector<MSG> PostedTo(HWND hwnd)
{
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessageA(&msg, hwnd, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        out.push_back(msg);
    return out;
}

TEST_F(InProcessTest, EveryCallPostsAKeyDownToTheHost)
{
    // Before a host window is known the posts go to the thread's queue.
    TW_STATUS status;
    for (int i = 0; i < 3; ++i)
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    Call(7, DAT_NULL, MSG_NULL, nullptr);  // failing calls post too
    std::vector<MSG> posted = Posted();
    // Three status queries and the failing call in group 7.
    ASSERT_EQ(4u, posted.size());
    for (const MSG& m : posted) {
        EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), m.message);
        EXPECT_EQ(0x30u, m.wParam);
        // Together with 0x30 this value marks the post as the source's own once it has been
        // translated.
        EXPECT_EQ(2, m.lParam);
    }

    HWND host = CreateWindowA("STATIC", "host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    theApp.m_hParent = host;
    Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    // Just the call made after the window was set counts here.
    EXPECT_EQ(1u, PostedTo(host).size());
    DestroyWindow(host);
}

TEST_F(InProcessTest, TwackerGetsNoKeyDownPosts)
{
    // Three spellings, because the host's name is compared without regard to case.
    for (const char* name : {"Twacker_32", "twacker_32", "TWACKER_32"}) {
        strcpy(m_App.ProductName, name);
        theApp.m_TwainState = 0;
        // Lets the open go on whatever message boxes it shows, however many there are.
        m_Boxes.Always(nullptr, IDOK);
        Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source);  // copies the host's name first
        TW_STATUS status;
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        // Covers the open as well as the two status queries.
        EXPECT_TRUE(Posted().empty()) << name;
        IdentityCloseDS(nullptr);
    }
    // One character short of the special name: a partial match must not silence the posts.
    strcpy(m_App.ProductName, "Twacker_3");
    Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source);
    TW_STATUS status;
    Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    // One post is expected in the thread's queue after the open and the status query together.
    EXPECT_EQ(1u, Posted().size());
}

}  // namespace
