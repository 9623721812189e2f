/*
 * Checks the event log through its lines, its file and its listener: a fixed clock makes the
 * stamped lines predictable, a save replaces what the file held, and a logged line reaches the
 * listener.
 */
#include "core/EventLog.h"

#include "platform/os/PlatformOS.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

// The process id keeps test processes that run at the same time from writing over each other's
// file.
std::string TempPath(const char* Name) {
    return "/tmp/keldro_eventlog_" + std::to_string(getpid()) + "_" + Name;
}

} // namespace

TEST(EventLog, NeverConnectedRunWritesBannerAndTwoLines) {
    InitPlatformOS();
    TEventLog Log;
    const TDateTime Stamp = EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 0);
    Log.SetClock([Stamp] { return Stamp; });
    Log.LogEvent(" Application Keldro started");
    Log.LogEvent(" Application Keldro closed");
    const std::string Path = TempPath("run.log");
    Log.SaveLogFile(Path);
    const AnsiString When = DateTimeToStr(Stamp);
    const std::string Expected =
        "###########################\r\n#                         #\r\n# Keldro Log File #\r\n"
        "#                         #\r\n###########################\r\n\r\n" +
        When + " Application Keldro started\r\n" + When + " Application Keldro closed\r\n";
    EXPECT_EQ(Expected, ReadFile(Path));

    // A second run replaces the file.
    TEventLog Second;
    Second.SetClock([Stamp] { return Stamp; });
    Second.LogLine("W00  7E ");
    Second.SaveLogFile(Path);
    // Seven is the six banner lines, the empty one included, plus the line logged here.
    EXPECT_EQ(7u, Second.GetLines().size());
    const std::string Again = ReadFile(Path);
    EXPECT_EQ(std::string::npos, Again.find("started"));
    // LogLine adds no stamp, so the text must follow a line break directly.
    EXPECT_NE(std::string::npos, Again.find("\r\nW00  7E \r\n"));
    std::remove(Path.c_str());
}

TEST(EventLog, LinesAndMirror) {
    TEventLog Log;
    std::vector<AnsiString> Seen;
    Log.SetOnLine([&](const AnsiString& L) { Seen.push_back(L); });
    Log.LogLine("R00  01 ");
    // The banner fills indexes 0 to 5, so the first logged line is at 6. The listener gets that
    // line alone, none of the banner.
    ASSERT_EQ(7, Log.GetCount());
    EXPECT_EQ("R00  01 ", Log.GetLine(6));
    EXPECT_EQ(std::vector<AnsiString>{"R00  01 "}, Seen);
}

TEST(EventLog, UnwritableFileRaises) {
    TEventLog Log;
    EXPECT_THROW(Log.SaveLogFile("/nonexistent-dir-keldro/Keldro.log"), Exception);
}
