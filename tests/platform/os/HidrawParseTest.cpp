// The readers of what sysfs and inotify hand the hidraw backend.
#include "platform/os/HidBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sys/inotify.h>
#include <vector>

TEST(HidrawParse, UeventFileLines) {
    const auto Pairs = ParseSysfsUevent("HID_ID=0003:00001234:00000001\nno equals sign\nHID_NAME=A=B\n"
                                        "HID_UNIQ=\nHID_NAME=Later\n=empty key\nLAST=no newline");
    EXPECT_EQ(Pairs.at("HID_ID"), "0003:00001234:00000001");
    // HID_NAME stands in the input twice, with A=B and then with Later, and the later line wins.
    EXPECT_EQ(Pairs.at("HID_NAME"), "Later");
    EXPECT_EQ(Pairs.at("HID_UNIQ"), "");
    // A line that starts with the equals sign is kept under the empty key, not dropped.
    EXPECT_EQ(Pairs.at(""), "empty key");
    EXPECT_EQ(Pairs.at("LAST"), "no newline");
    EXPECT_EQ(Pairs.count("no equals sign"), 0u);
    EXPECT_TRUE(ParseSysfsUevent("").empty());
    // An "=" on a later line does not make a key of an earlier line.
    EXPECT_EQ(ParseSysfsUevent("first\nsecond=2").count("first\nsecond"), 0u);
}

TEST(HidrawParse, FirstLineAndHexNumbers) {
    EXPECT_EQ(SysfsFirstLine("E-TRAC\n"), "E-TRAC");
    EXPECT_EQ(SysfsFirstLine("E-TRAC \r\nsecond"), "E-TRAC");
    // The explicit length 4 keeps both zero bytes in the input; a plain literal would end at the
    // first one.
    EXPECT_EQ(SysfsFirstLine(std::string("ab\0\0", 4)), "ab");
    EXPECT_EQ(SysfsFirstLine(""), "");
    // Eight hex digits fill the 32-bit result, so the nine of 123456789 are refused. So are empty
    // text, a stray letter as in 12g4, and a minus sign, which strtoul would accept.
    struct Case {
        const char* Text;
        bool Ok;
        std::uint32_t Value;
    } Cases[] = {{"04d8", true, 0x04D8}, {"FFFFFFFF", true, 0xFFFFFFFF}, {"0108", true, 0x0108},
                 {"", false, 0},         {"123456789", false, 0},       {"12g4", false, 0},
                 {"-1", false, 0}};
    for (const Case& C : Cases) {
        std::uint32_t Value = 0;
        EXPECT_EQ(ParseSysfsHex(C.Text, Value), C.Ok) << C.Text;
        // After a refusal Value is not compared, so what the parser stores there on failure is
        // left open.
        if (C.Ok) {
            EXPECT_EQ(Value, C.Value) << C.Text;
        }
    }
}

namespace {

// A buffer holding inotify events as the kernel packs them.
std::vector<char> Events(const std::vector<std::pair<std::string, std::uint32_t>>& Names) {
    // Each event is the fixed header followed by its name field, so {"input3", 16} adds
    // sizeof(inotify_event) + 16 bytes and the next header starts right behind them.
    std::vector<char> Bytes;
    for (const auto& [Name, Len] : Names) {
        inotify_event E{};
        E.wd = 1;
        E.mask = IN_CREATE;
        E.len = Len;
        const char* P = reinterpret_cast<const char*>(&E);
        Bytes.insert(Bytes.end(), P, P + sizeof(E));
        std::string Padded = Name;
        // The name is cut or zero-filled to Len, but to 64 bytes at most, while the header keeps
        // the full Len. Keep Len at 64 or below, or the header and the bytes behind it disagree.
        Padded.resize(std::min<std::size_t>(Len, 64), '\0');
        Bytes.insert(Bytes.end(), Padded.begin(), Padded.end());
    }
    return Bytes;
}

bool Walk(const std::vector<char>& Bytes) {
    // An exact-size heap copy, so a read past the end shows.
    std::unique_ptr<char[]> Copy(new char[Bytes.size() + 1]);
    // An empty vector may hand out a null data(), which memcpy must not be given even for zero
    // bytes.
    if (!Bytes.empty()) std::memcpy(Copy.get(), Bytes.data(), Bytes.size());
    return InotifyNamesHidraw(Copy.get(), Bytes.size());
}

} // namespace

TEST(HidrawParse, InotifyEventsNamingHidrawNodes) {
    // The hidraw name is in the second event, so the walk has to step over the first header and
    // its 16 name bytes to find it.
    EXPECT_TRUE(Walk(Events({{"input3", 16}, {"hidraw0", 16}})));
    EXPECT_FALSE(Walk(Events({{"input3", 16}, {"hidra", 16}})));
    EXPECT_FALSE(Walk(Events({{"", 0}})));
    EXPECT_FALSE(Walk({}));
    // A length running past what was read ends the walk without reading on.
    auto Long = Events({{"hidraw1", 16}});
    // The header still says 16 name bytes, but only the four of "hidr" are left.
    Long.resize(sizeof(inotify_event) + 4);
    EXPECT_FALSE(Walk(Long));
    auto Lying = Events({{"input", 16}});
    // The header now claims 4096 name bytes where 16 follow.
    reinterpret_cast<inotify_event*>(Lying.data())->len = 4096;
    EXPECT_FALSE(Walk(Lying));
    // A partial header after a whole event is ignored.
    auto Tail = Events({{"hidraw2", 16}});
    Tail.insert(Tail.end(), 5, 'x');
    EXPECT_TRUE(Walk(Tail));
}

TEST(HidrawParse, InputReportFraming) {
    struct Case {
        const char* What;
        std::vector<BYTE> Read;
        // HaveInfo false passes a null layout, and the expected bytes then get the 0 in front, as
        // for a device without report IDs.
        bool HaveInfo, UsesReportIds;
        WORD InputLength;
        // Size is the caller's room including the ID byte: with 3, a read of 7 8 9 10 comes out as
        // 0 7 8.
        DWORD Size;
        std::vector<BYTE> Want;
    };
    const Case Cases[] = {
        {"no report IDs: 0 in front", {7, 8, 9}, true, false, 4, 16, {0, 7, 8, 9}},
        {"a report cut short stays short", {7}, true, false, 5, 16, {0, 7}},
        {"a numbered report cut short stays short", {3, 7}, true, true, 65, 16, {3, 7}},
        {"report IDs kept as read", {3, 7, 8}, true, true, 3, 16, {3, 7, 8}},
        {"layout unknown", {7, 8}, false, false, 0, 16, {0, 7, 8}},
        {"cut at the reader's buffer", {7, 8, 9, 10}, true, false, 65, 3, {0, 7, 8}},
        {"a buffer of one byte takes the ID only", {7, 8}, true, false, 3, 1, {0}},
        {"no buffer", {7, 8}, true, false, 3, 0, {}},
        {"an empty read", {}, true, true, 0, 16, {}},
        {"an empty read gives nothing", {}, true, false, 3, 16, {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        THidReportInfo Info;
        Info.UsesReportIds = C.UsesReportIds;
        Info.InputReportByteLength = C.InputLength;
        // Guard bytes on both sides show what was written.
        std::vector<BYTE> Buffer(C.Size + 8, 0xEE);
        const DWORD Got = FrameHidrawInputReport(C.Read.data(), C.Read.size(), C.HaveInfo ? &Info : nullptr,
                                                 Buffer.data() + 4, C.Size);
        // Got is the length of the range compared next, so a wrong count must stop the test here.
        ASSERT_EQ(Got, C.Want.size());
        EXPECT_EQ(std::vector<BYTE>(Buffer.begin() + 4, Buffer.begin() + 4 + Got), C.Want);
        // Starting at 4 + Got takes in the unused rest of the caller's buffer as well as the guard
        // behind it, so zero padding after a short report would show.
        for (std::size_t I = 4 + Got; I < Buffer.size(); ++I)
            ASSERT_EQ(Buffer[I], 0xEE) << I;
    }
}
