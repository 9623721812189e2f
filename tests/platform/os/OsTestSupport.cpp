// Every test program of the OS layer starts the layer once, as the program
// does.
#include "platform/os/PlatformOS.h"

#include <gtest/gtest.h>

namespace {

class TPlatformOsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InitPlatformOS(); }
};

[[maybe_unused]] ::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new TPlatformOsEnvironment);

} // namespace
