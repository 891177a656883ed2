// Finding the device library through the profile's "Drivers" list.
#include <windows.h>

#include <algorithm>

#include "session_fixture.h"

namespace {

// The unsigned char parameter matters, since toupper is undefined for a negative char.
std::string Upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(toupper(c)); });
    return s;
}

// Driver values by token: A, B and C are accepting fakes, "a" is A's path in
// other case, X a file that does not exist, N the list end, H a fake without
// IO_HasScanner, E one with neither test function, "A  " A with trailing blanks.
std::string Value(const std::string& token)
{
    if (token == "A")
        return CFakeDevices::Path("fake_a.dll");
    if (token == "a")
        return Upper(CFakeDevices::Path("fake_a.dll"));
    if (token == "A  ")
        return CFakeDevices::Path("fake_a.dll") + "  \t";
    if (token == "B")
        return CFakeDevices::Path("fake_b.dll");
    if (token == "C")
        return CFakeDevices::Path("fake_c.dll");
    if (token == "H")
        return CFakeDevices::Path("fake_nohas.dll");
    if (token == "E")
        return CFakeDevices::Path("fake_neither.dll");
    if (token == "X")
        return CFakeDevices::Path("missing.dll");
    if (token == "N")
        return "NODRIVER";
    // An unlisted token stands for itself, so a table row can also give a literal driver value.
    return token;
}

// One row of the search table: what the profile and the fakes are set to, and what one open must
// then call, write back, return and show.
struct SearchCase {
    // Becomes the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;
    std::vector<std::string> drivers;  // tokens
    std::vector<std::string> rejecting;  // fakes whose IO_HasScanner answers 0
    // The test calls in order, as "lib: IO_Name(" prefixes.
    std::vector<std::string> calls;
    // "Drivers" keys after the open, as key=token ("-" for missing).
    std::vector<std::pair<std::string, std::string>> after;
    TW_UINT16 rc;
    std::vector<std::string> boxes;
};

class LibrarySearch : public SessionTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(LibrarySearch, ProbesInOrderAndWritesBack)
{
    const SearchCase& c = GetParam();
    std::vector<std::string> values;
    for (const std::string& t : c.drivers)
        values.push_back(Value(t));
    // An empty list writes no key at all, which is how the case without a section is made.
    SetDrivers(values);
    for (const std::string& lib : c.rejecting)
        m_Fakes.Set(lib.c_str(), "IO_HasScanner", 0);
    // The boxes are scripted before the open because they come up while it is still running.
    for (const std::string& caption : c.boxes)
        m_Boxes.Expect(caption.c_str(), IDOK);

    EXPECT_EQ(c.rc, m_Host.OpenDS());

    // Other log lines are dropped and the arguments cut off, so "fake_a.dll: IO_HasScanner(Norvl
    // 210)" is compared as "fake_a.dll: IO_HasScanner(".
    std::vector<std::string> calls;
    for (const std::string& line : m_Fakes.Log()) {
        if (line.find("IO_HasScanner(") != std::string::npos || line.find("IO_HardwareCheck(") != std::string::npos) {
            calls.push_back(line.substr(0, line.find('(') + 1));
            // The cut loses the argument, so it is checked here: IO_HasScanner has to be asked for
            // this model, while IO_HardwareCheck lines are exempt.
            EXPECT_TRUE(line.find("IO_HardwareCheck") != std::string::npos ||
                        line.find("(Norvl 210)") != std::string::npos)
                << line;
        }
    }
    EXPECT_EQ(c.calls, calls) << m_Fakes.DescribeLog();

    for (const auto& kv : c.after) {
        const std::string expected = kv.second == "-" ? "<missing>" : Value(kv.second);
        // The INI functions keep values without trailing blanks.
        std::string trimmed = expected;
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
            trimmed.pop_back();
        EXPECT_EQ(trimmed, ProfileFixture::Read("Drivers", kv.first.c_str())) << kv.first;
    }
    // Stops the test on a mismatch, because the next check reads the first box seen.
    ASSERT_EQ(c.boxes.size(), m_Boxes.Seen().size()) << m_Boxes.Describe();
    // The load failure box has to name the library that was tried. With token X that is the full
    // path of missing.dll.
    if (!c.boxes.empty() && c.boxes[0] == "load dll failure!") {
        EXPECT_EQ(c.drivers.empty() || c.drivers[0] == "N" ? "NODRIVER" : Value(c.drivers[0]), m_Boxes.Seen()[0].text);
    }
}

// An accepted library shows up twice in the expected calls, once for the probe and once for the
// open itself. The default library is not probed and shows up once.
const char kA[] = "fake_a.dll: IO_HasScanner(";
const char kB[] = "fake_b.dll: IO_HasScanner(";
const char kC[] = "fake_c.dll: IO_HasScanner(";
const char kDefault[] = "vx_210.dll: IO_HasScanner(";

// A library accepted later trades places with Driver00 and the entries between stay put. With A,
// a, B and A rejecting, "a" is skipped as the same path, B is accepted, and the list becomes B, a,
// A. When none accepts, Driver00 is loaded anyway, so the calls are A, B, A and the last one makes
// the open fail. A library with neither test function is passed over in silence, so E never
// appears in the calls.
INSTANTIATE_TEST_SUITE_P(
    Table, LibrarySearch,
    ::testing::Values(
        SearchCase{"NoSectionLoadsTheDefaultUnprobed", {}, {}, {kDefault}, {{"Driver00", "-"}}, TWRC_SUCCESS, {}},
        SearchCase{"ListEndInDriver00LoadsTheDefault", {"N"}, {}, {kDefault}, {{"Driver00", "N"}}, TWRC_SUCCESS, {}},
        SearchCase{"FirstAcceptedWritesNothing", {"A", "B"}, {}, {kA, kA}, {{"Driver00", "A"}, {"Driver01", "B"}},
                   TWRC_SUCCESS, {}},
        SearchCase{"LaterAcceptedSwapsWithDriver00", {"A", "B"}, {"fake_a.dll"}, {kA, kB, kB},
                   {{"Driver00", "B"}, {"Driver01", "A"}}, TWRC_SUCCESS, {}},
        SearchCase{"DuplicateOfTheFirstIsSkipped", {"A", "a", "B"}, {"fake_a.dll"}, {kA, kB, kB},
                   {{"Driver00", "B"}, {"Driver01", "a"}, {"Driver02", "A"}}, TWRC_SUCCESS, {}},
        SearchCase{"ThirdAccepted", {"A", "B", "C"}, {"fake_a.dll", "fake_b.dll"}, {kA, kB, kC, kC},
                   {{"Driver00", "C"}, {"Driver01", "B"}, {"Driver02", "A"}}, TWRC_SUCCESS, {}},
        SearchCase{"TrailingBlanksAreIgnored", {"A  "}, {}, {kA, kA}, {}, TWRC_SUCCESS, {}},
        SearchCase{"NoneAcceptedLoadsDriver00Unprobed", {"A", "B"}, {"fake_a.dll", "fake_b.dll"}, {kA, kB, kA},
                   {{"Driver00", "A"}, {"Driver01", "B"}}, TWRC_FAILURE, {"OpenDS"}},
        SearchCase{"UnloadableNameIsReported", {"X"}, {}, {}, {{"Driver00", "X"}}, TWRC_FAILURE,
                   {"load dll failure!", "OpenDS"}},
        SearchCase{"ProbeByHardwareCheck", {"H"}, {}, {"fake_nohas.dll: IO_HardwareCheck(", "fake_nohas.dll: IO_HardwareCheck("},
                   {}, TWRC_SUCCESS, {}},
        SearchCase{"NeitherTestFunctionIsNeverAccepted", {"E", "A"}, {}, {kA, kA},
                   {{"Driver00", "A"}, {"Driver01", "E"}}, TWRC_SUCCESS, {}},
        SearchCase{"NeitherTestFunctionAsTheFallback", {"E"}, {}, {}, {}, TWRC_FAILURE, {"OpenDS"}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// The log runs on across both opens, so the count goes from 2 to 4. A count of 3 would mean that
// the second open had reused the first one's answer.
TEST_F(SessionTest, AProbedLibraryGetsTwoHasScannerCallsPerOpen)
{
    SetDrivers({CFakeDevices::Path("fake_a.dll")});
    ASSERT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
    EXPECT_EQ(2, m_Fakes.Count("fake_a.dll", "IO_HasScanner(Norvl 210)"));
    ASSERT_EQ(TWRC_SUCCESS, m_Host.CloseDS());
    ASSERT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
    EXPECT_EQ(4, m_Fakes.Count("fake_a.dll", "IO_HasScanner(Norvl 210)"));
}

}  // namespace
