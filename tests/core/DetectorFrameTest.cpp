#include "core/DetectorFrame.h"

#include "platform/os/Kernel.h"
#include "platform/rtl/Thread.h"
#include "platform/rtl/Ticks.h"
#include "platform/win/Headless.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

TEST(DetectorFrame, CheckByteIsTheLowByteOfXmodem) {
    EXPECT_EQ(0x31C3, Crc16Xmodem(reinterpret_cast<const Byte*>("123456789"), 9));
    EXPECT_EQ(0xC3, FrameCheckByte("123456789", 9));
    EXPECT_EQ(0x31, FrameCheckByte(AnsiString("\x01\x00", 2), 2));
    EXPECT_EQ(0x00, FrameCheckByte(AnsiString("\x00\x00", 2), 2));
    EXPECT_EQ(0xCB, DownloadCheckByte(10));
    EXPECT_EQ(0x4F, DownloadCheckByte(40));
    // Count covers only the first bytes; beyond the text it is cut.
    EXPECT_EQ(FrameCheckByte("1234", 4), FrameCheckByte("123456789", 4));
    EXPECT_EQ(FrameCheckByte("12", 2), FrameCheckByte("12", 50));
    EXPECT_EQ(0, FrameCheckByte("", 3));
}

TEST(DetectorFrame, OutputReportCopiesAtMostTheSlice) {
    std::array<Byte, DetectorSliceSize> Frame{};
    for (int I = 0; I < DetectorSliceSize; ++I)
        Frame[I] = static_cast<Byte>(I + 1);
    struct Case {
        Integer Length;
        Integer Expected;
        int Copied; // slice bytes copied
    };
    const Case Cases[] = {{65, 65, 64}, {9, 9, 8}, {81, 81, 64}, {82, 0, 0}, {0, 0, 0}, {1, 1, 0}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Length);
        std::array<Byte, DetectorReportBufferSize> Report;
        Report.fill(0xEE);
        ASSERT_EQ(C.Expected,
                  BuildOutputReport(Frame.data(), C.Length, Report.data(), DetectorReportBufferSize));
        if (C.Expected == 0) continue;
        EXPECT_EQ(0, Report[0]);
        for (int I = 1; I < C.Expected; ++I)
            EXPECT_EQ(I <= C.Copied ? Frame[I - 1] : 0, Report[I]) << I;
    }
}

TEST(DetectorFrame, BitStringsAndHex) {
    EXPECT_EQ("00000101", ByteToBitString(5));
    EXPECT_EQ("10000000", ByteToBitString(128));
    EXPECT_EQ(5, BitStringToInt("101"));
    EXPECT_EQ(0, BitStringToInt(""));
    EXPECT_EQ(4, BitStringToInt("1x0"));
    EXPECT_EQ(255, BitStringToInt(ByteToBitString(255)));
    EXPECT_EQ('1', MaskedBitChar(6, 2));
    EXPECT_EQ('0', MaskedBitChar(6, 1));
    EXPECT_EQ(31, HexToInt("1F"));
    EXPECT_EQ(255, HexToInt("ff"));
    EXPECT_EQ(0, HexToInt(""));
    EXPECT_EQ("bcd", CopySubstring("abcde", 2, 3));
    EXPECT_EQ("de", CopySubstring("abcde", 4, 9));
    EXPECT_EQ("", CopySubstring("abc", 9, 1));
    EXPECT_EQ("", CopySubstring("abc", 0, 1));
    // The logged-on user's name as the system gives it, without its end zero.
    char Name[512] = {};
    DWORD Size = sizeof(Name);
    ASSERT_TRUE(GetUserNameA(Name, &Size));
    EXPECT_EQ(AnsiString(Name), CurrentUserName());
}

TEST(DetectorFrame, DelayPumpingWaitsAcrossTheTickWrap) {
    struct Case {
        UInt64 Start;
        Cardinal Wait;
    };
    for (const Case& C : {Case{1000, 100}, Case{0xFFFFFFFFull - 30, 100}, Case{5, 0}}) {
        SCOPED_TRACE(C.Start);
        TManualTickClock Clock(C.Start);
        TTickClockScope Scope(&Clock);
        static int Pumped;
        Pumped = 0;
        SetDelayPump([] { ++Pumped; });
        DelayPumping(C.Wait);
        SetDelayPump(nullptr);
        EXPECT_GE(Clock.Now() - C.Start, C.Wait);
        EXPECT_LE(Clock.Now() - C.Start, C.Wait + 1);
        EXPECT_EQ(static_cast<int>(C.Wait), Pumped);
    }
}

// On the system clock the wait sleeps until there is something to serve:
// with nothing, the pump runs about once for the whole wait rather than once
// a millisecond, so that a wait costs what its messages cost.
TEST(DetectorFrame, DelayPumpingSleepsWhileThereIsNothingToServe) {
    ASSERT_EQ(SystemTickClock(), GetTickClock());
    ResetWindowSystem();
    static int Pumped;
    Pumped = 0;
    SetDelayPump([] {
        ++Pumped;
        PumpMessages();
    });
    const Cardinal Start = GetTickCount();
    DelayPumping(100);
    const Cardinal Waited = GetTickCount() - Start;
    SetDelayPump(nullptr);
    EXPECT_GE(Waited, 100u);
    EXPECT_GE(Pumped, 1);
    EXPECT_LE(Pumped, 5) << "pumped " << Pumped << " times in a wait with nothing to serve";
}

// Whichever pump is set, a call another thread hands over inside the wait
// is served there.
TEST(DetectorFrame, DelayPumpingServesHandOversInsideTheWait) {
    ASSERT_EQ(SystemTickClock(), GetTickClock());
    ResetWindowSystem();
    for (const TMessagePump Pump : {TMessagePump(nullptr), TMessagePump([] { PumpMessages(); })}) {
        SCOPED_TRACE(Pump == nullptr ? "the default pump" : "a message pump");
        SetDelayPump(Pump);
        std::atomic<bool> Ran{false};
        std::thread Worker([&] { TThread::Synchronize(nullptr, TThreadMethod([&] { Ran = true; })); });
        // Waits one after another until the call has run; the bound only
        // keeps a pump that never serves it from hanging the test.
        for (int Wait = 0; Wait < 600 && !Ran; ++Wait)
            DelayPumping(100);
        const bool RanInside = Ran;
        // Served here otherwise, so that the worker always ends.
        while (!Ran)
            CheckSynchronize(100);
        Worker.join();
        SetDelayPump(nullptr);
        EXPECT_TRUE(RanInside);
    }
}

TEST(DetectorFrame, HeaderOfOneAndOfFiveSliceMessages) {
    struct Case {
        Byte Sequence;
        Integer Length;
        Byte Expected[6];
    };
    const Case Cases[] = {{0x05, 2, {0x7E, 0x05, 0x00, 0x7F, 0x02, 0x00}},
                          {0xFF, 294, {0x7E, 0xFF, 0x00, 0x7F, 0x26, 0x01}},
                          {0x00, 268, {0x7E, 0x00, 0x00, 0x7F, 0x0C, 0x01}}};
    for (const Case& C : Cases) {
        Byte Frame[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        PutFrameHeader(Frame, C.Sequence, C.Length);
        for (int I = 0; I < 6; ++I)
            EXPECT_EQ(C.Expected[I], Frame[I]) << C.Length << " " << I;
        EXPECT_EQ(0xAA, Frame[6]); // the payload is the caller's
    }
}

TEST(DetectorFrame, SignedSumOfTheDeviceFiles) {
    // The mode-file example: 01 CC BB AA 00 9F and byte 16 = 24 sum to -279.
    std::vector<Byte> Mode(298, 0);
    const Byte Head[] = {0x01, 0xCC, 0xBB, 0xAA, 0x00, 0x9F};
    std::copy(std::begin(Head), std::end(Head), Mode.begin());
    Mode[16] = 24;
    EXPECT_EQ(-279, SignedByteSum(Mode.data(), Mode.size()));
    Byte Out[4];
    PutLittleEndian32(Out, -279);
    EXPECT_EQ((std::vector<Byte>{0xE9, 0xFE, 0xFF, 0xFF}), std::vector<Byte>(Out, Out + 4));
    PutLittleEndian32(Out, 349);
    EXPECT_EQ((std::vector<Byte>{0x5D, 0x01, 0x00, 0x00}), std::vector<Byte>(Out, Out + 4));
    EXPECT_EQ(0, SignedByteSum(nullptr, 0));
}
