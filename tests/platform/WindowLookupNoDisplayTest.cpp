/*
 * Checks that the window lookup answers false when DISPLAY is unset and when it names display
 * :999.
 */
#include "platform/WindowLookup.h"

#include "TempEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowLookupTest, NoDisplayMeansNoWindow)
{
    TempEnvironment env;
    env.Unset("DISPLAY");
    EXPECT_FALSE(TopLevelWindowExists(" Dovrel for Adobe PDF"));
    env.Set("DISPLAY", ":999");
    EXPECT_FALSE(TopLevelWindowExists(" Dovrel for Adobe PDF"));
}

} // namespace
