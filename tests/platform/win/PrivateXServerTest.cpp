// The test programs' own X server: only the process that started it ends it,
// so a child forked by a test (a program started under it, a check run apart)
// that leaves through its destructors leaves the parent's display standing.
#include "OutsideTool.h"
#include "PrivateXServer.h"

#include <gtest/gtest.h>

#include <optional>

#define Screen XlibScreen
#include <X11/Xlib.h>
#undef Screen

namespace {

// Whether a client can open the display and have a round trip answered.
bool Answers(const std::string& Name) {
    Display* D = XOpenDisplay(Name.c_str());
    if (!D) return false;
    XSync(D, False);
    XCloseDisplay(D);
    return true;
}

TEST(PrivateXServer, AForkedChildEndingItsCopyLeavesTheParentsServerRunning) {
    std::optional<TPrivateXServer> Server(std::in_place);
    if (!Server->Started()) OUTSIDE_TOOL_MISSING() << "Xvfb cannot run";
    const std::string Name = Server->Name();
    ASSERT_TRUE(Answers(Name));

    // The child holds a copy of the parent's server object, as a forked
    // child holds every static one; its destructor runs there as at exit().
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        Server.reset();
        ::_exit(0);
    }
    int Exit = 0;
    ASSERT_EQ(::waitpid(Child, &Exit, 0), Child);
    ASSERT_TRUE(WIFEXITED(Exit) && WEXITSTATUS(Exit) == 0);
    EXPECT_TRUE(Answers(Name)) << "the child ended the parent's server";
}

} // namespace
