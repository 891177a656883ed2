// Run under a French locale: the identity query stores French.
#include <windows.h>

#include "session_fixture.h"

namespace {

TEST_F(SessionTest, FrenchSystemGetsFrench)
{
    ASSERT_EQ(0x040C, GetSystemDefaultLangID()) << "the test must run under a French locale";
    TW_IDENTITY id;
    ASSERT_EQ(TWRC_SUCCESS, m_Host.GetIdentity(&id));
    EXPECT_EQ("1211", ProfileFixture::Read("MAIN", "Language"));
}

}  // namespace
