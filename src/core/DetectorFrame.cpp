/*
 * Turns payloads into detector frames and HID output reports, and supplies the conversion and
 * waiting helpers around them. A sender calls PutFrameHeader, copies its payload to offset 6,
 * stores the check byte at offset 2 and passes each 64-byte slice through BuildOutputReport. The
 * conversions hold no state; the name source and the delay pump are file-level settings that
 * CurrentUserName and DelayPumping use.
 */
#include "core/DetectorFrame.h"

#include "platform/os/Kernel.h"
#include "platform/rtl/Thread.h"
#include "platform/rtl/Ticks.h"
#include "platform/win/MessageWait.h"

#include <cstring>
#include <utility>

void PutFrameHeader(Byte* Frame, Byte Sequence, Integer PayloadLength) {
    Frame[0] = 0x7E;
    Frame[1] = Sequence;
    Frame[2] = 0;
    Frame[3] = 0x7F;
    // Low byte first: 268 (0x010C) is stored as 0C 01.
    Frame[4] = static_cast<Byte>(PayloadLength & 0xFF);
    Frame[5] = static_cast<Byte>((PayloadLength >> 8) & 0xFF);
}

Word Crc16Xmodem(const Byte* Data, std::size_t Count) {
    // The accumulator is wider than 16 bits as the frame code has it; the
    // bits above 15 never reach the result.
    Cardinal Acc = 0;
    for (std::size_t I = 0; I < Count; ++I) {
        Acc ^= static_cast<Cardinal>(Data[I]) << 8;
        for (int Bit = 0; Bit < 8; ++Bit)
            Acc = (Acc & 0x8000) ? (Acc << 1) ^ 0x1021 : Acc << 1;
    }
    return static_cast<Word>(Acc & 0xFFFF);
}

Byte FrameCheckByte(const AnsiString& Text, Integer Count) {
    // Negative counts are cut first: cast to size_t they would look huge and select the whole
    // text.
    if (Count < 0) Count = 0;
    if (static_cast<std::size_t>(Count) > Text.size()) Count = static_cast<Integer>(Text.size());
    return static_cast<Byte>(Crc16Xmodem(reinterpret_cast<const Byte*>(Text.data()), Count) & 0xFF);
}

Byte DownloadCheckByte(Byte Selector) {
    const Byte Payload[2] = {Selector, 0};
    // Selector 1 hashes the bytes 01 00 to 0x3331, so the check byte is 0x31.
    return static_cast<Byte>(Crc16Xmodem(Payload, 2) & 0xFF);
}

Integer BuildOutputReport(const Byte* Frame, Integer OutputReportByteLength, Byte* Report,
                          Integer ReportBufferSize) {
    const Integer N = OutputReportByteLength;
    if (N < 1 || N > ReportBufferSize) return 0;
    std::memset(Report, 0, ReportBufferSize);
    Report[0] = 0;
    // The report ID takes one byte, so a 65-byte report carries the full slice and a 33-byte one
    // only its first 32 bytes.
    const Integer Copy = N - 1 < DetectorSliceSize ? N - 1 : DetectorSliceSize;
    std::memcpy(Report + 1, Frame, Copy);
    return N;
}

char MaskedBitChar(Byte Value, Byte Mask) {
    return (Value & Mask) ? '1' : '0';
}

AnsiString ByteToBitString(Byte Value) {
    AnsiString S;
    for (int Mask = 128; Mask >= 1; Mask >>= 1)
        S += MaskedBitChar(Value, static_cast<Byte>(Mask));
    return S;
}

Integer BitStringToInt(const AnsiString& Text) {
    Integer Result = 0;
    const std::size_t N = Text.size();
    for (std::size_t I = 0; I < N; ++I) {
        const std::size_t Bit = N - 1 - I;
        // Positions count from the right: "101" gives 4 + 1 = 5. Characters at bit 31 and above
        // are ignored, which keeps the shift within a signed Integer.
        if (Text[I] == '1' && Bit < 31) Result += 1 << Bit;
    }
    return Result;
}

AnsiString CopySubstring(const AnsiString& Text, Integer From, Integer Count) {
    // The start is checked because substr throws for a position past the end; it clips an overlong
    // count itself, so "abc" from 2 for 5 gives "bc".
    if (From < 1 || Count <= 0 || static_cast<std::size_t>(From) > Text.size()) return AnsiString();
    return Text.substr(From - 1, Count);
}

Integer HexToInt(const AnsiString& Text) {
    Integer Result = 0;
    for (char C : Text) {
        Integer D = 0;
        if (C >= '0' && C <= '9')
            D = C - '0';
        else if (C >= 'A' && C <= 'F')
            D = C - 'A' + 10;
        else if (C >= 'a' && C <= 'f')
            D = C - 'a' + 10;
        // Multiplying as unsigned lets long input wrap: "FFFFFFFF" gives -1.
        Result = static_cast<Integer>(static_cast<Cardinal>(Result) * 16 + D);
    }
    return Result;
}

namespace {

std::function<AnsiString()> UserNameSource;

} // namespace

void SetUserNameSource(std::function<AnsiString()> Source) {
    UserNameSource = std::move(Source);
}

AnsiString CurrentUserName() {
    if (UserNameSource) return UserNameSource();
    char Buffer[255] = {};
    DWORD Size = sizeof(Buffer);
    if (!GetUserNameA(Buffer, &Size) || Size == 0 || Size > sizeof(Buffer)) return "Unknown";
    // On success GetUserNameA counts the terminating zero in Size.
    return AnsiString(Buffer, Size - 1);
}

namespace {

void ServeHandOvers() {
    if (IsMainThread()) CheckSynchronize(0);
}

TMessagePump DelayPump = &ServeHandOvers;

} // namespace

void SetDelayPump(TMessagePump Pump) {
    DelayPump = Pump ? Pump : &ServeHandOvers;
}

namespace {

// Waits up to Milliseconds for what the pump serves, so that a reply is
// handled when it comes and an idle wait costs nothing. Test time moves only
// by the clock's Sleep, one millisecond per pump, as a test steps it.
void AwaitPumpWork(Cardinal Milliseconds) {
    if (GetTickClock() != SystemTickClock() || !IsMainThread()) {
        Sleep(1);
    } else if (DelayPump == &ServeHandOvers) {
        CheckSynchronize(Milliseconds);
    } else {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, Milliseconds, QS_ALLINPUT);
    }
}

} // namespace

void DelayPumping(Cardinal Milliseconds) {
    const Cardinal Start = GetTickCount();
    // Unsigned subtraction survives the tick wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const auto Passed = [Start] { return static_cast<Cardinal>(GetTickCount() - Start); };
    while (Passed() < Milliseconds) {
        DelayPump();
        // The pump may itself use up the time. Measuring again keeps Milliseconds - Now from
        // wrapping into a very long wait.
        const Cardinal Now = Passed();
        if (Now >= Milliseconds) break;
        AwaitPumpWork(Milliseconds - Now);
    }
}

Integer SignedByteSum(const Byte* Data, std::size_t Count) {
    // Unsigned, so overflow wraps; FF 01 adds -1 and 1 to give 0.
    Cardinal Sum = 0;
    for (std::size_t I = 0; I < Count; ++I)
        Sum += static_cast<Cardinal>(static_cast<Integer>(static_cast<signed char>(Data[I])));
    return static_cast<Integer>(Sum);
}

void PutLittleEndian32(Byte* Data, Integer Value) {
    const Cardinal V = static_cast<Cardinal>(Value);
    for (int I = 0; I < 4; ++I)
        Data[I] = static_cast<Byte>(V >> (8 * I));
}
