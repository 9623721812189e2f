// Arbitrary input reports and report sequences into the detector link's data
// handler, with parsers that read the reply at their fixed offsets and
// unpack patterns from it, and arbitrary frames into the byte routines.
//
// Input: byte 0 picks the request started first (download of each kind, an
// upload, or none); then records of [size lo, size hi, report ID, bytes...]
// until the input ends; a record whose size runs past the end takes what is
// left.
#include "core/DetectorCommand.h"
#include "core/DetectorFrame.h"
#include "core/DetectorLink.h"
#include "core/EventLog.h"
#include "core/PatternGrid.h"
#include "platform/rtl/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void ReadAt(const Byte* Buffer, std::size_t Offset, std::size_t Count, Integer Limit) {
    for (std::size_t I = 0; I < Count; ++I)
        if (Buffer[Offset + I] > Limit)
            throw ERangeError("%d is not a valid value", {static_cast<Integer>(Buffer[Offset + I])});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size == 0) return 0;
    TEventLog Log;
    Log.SetClock([] { return 46000.0; });
    TDetectorLink Link(&Log);
    Link.SetSoundPlayer(nullptr);
    Link.SetParser("DownloadPreferences", [&] {
        ReadAt(Link.GetReadBuffer(), 13, 12, 200);
        Link.SetRunningCommand("");
    });
    Link.SetParser("DownloadUniversalSettings", [&] {
        ReadAt(Link.GetReadBuffer(), 13, 9, 200);
        Link.SetRunningCommand("");
    });
    Link.SetParser("DownloadModes", [&] {
        ReadAt(Link.GetReadBuffer(), 23, 12, 250);
        UnpackPattern(Link.GetReadBuffer() + 51);
        Link.SetRunningCommand("");
    });
    Link.SetParser("DownloadPattern", [&] {
        const TPatternGrid P = UnpackPattern(Link.GetReadBuffer() + 25);
        PatternFromText(PatternToText(P));
        Link.SetRunningCommand("");
    });
    Link.SetParser("DownloadPatternE", [&] {
        RejectedAreaText(UnpackPattern(Link.GetReadBuffer() + 25));
        Link.SetRunningCommand("");
    });

    switch (Data[0] % 8) {
    case 0:
        Link.StartDownload(CmdDownloadPreferences, 0x01);
        break;
    case 1:
        Link.StartDownload(CmdDownloadUniversalSettings, 0x00);
        break;
    case 2:
        Link.StartDownload(CmdDownloadModes, Data[0]);
        break;
    case 3:
        Link.StartDownload(CmdDownloadPattern, 0x28);
        break;
    case 4:
        Link.StartDownload(CmdDownloadPatternE, 0x24);
        break;
    case 5:
        Link.StartUpload(CmdUploadPattern, std::vector<Byte>(Data, Data + (Size < 268 ? Size : 268)));
        break;
    case 6:
        Link.StartUpload(CmdUploadPreferences, std::vector<Byte>(18, Data[0]));
        break;
    default:
        break;
    }

    std::size_t Pos = 1;
    while (Pos < Size) {
        std::size_t Length = Data[Pos];
        if (Pos + 1 < Size) Length |= static_cast<std::size_t>(Data[Pos + 1]) << 8;
        Pos += 2;
        const Byte ReportId = Pos < Size ? Data[Pos] : 0;
        ++Pos;
        if (Pos > Size) break;
        if (Length > Size - Pos) Length = Size - Pos;
        // A copy, so that the handler's reads are checked against the size given.
        std::vector<Byte> Report(Data + Pos, Data + Pos + Length);
        Link.USBDeviceData(nullptr, ReportId, Report.empty() ? nullptr : Report.data(),
                           static_cast<Word>(Report.size()));
        Pos += Length;
    }

    // The same bytes through the frame routines.
    const AnsiString Text(reinterpret_cast<const char*>(Data), Size);
    FrameCheckByte(Text, static_cast<Integer>(Size));
    BitStringToInt(Text);
    HexToInt(Text.substr(0, 8));
    if (Size >= PackedPatternSize) PackPattern(UnpackPattern(Data));
    PatternFromText(Text);
    Byte Report[DetectorReportBufferSize];
    Byte Frame[DetectorSliceSize] = {};
    for (std::size_t I = 0; I < Size && I < DetectorSliceSize; ++I)
        Frame[I] = Data[I];
    BuildOutputReport(Frame, Data[0], Report, DetectorReportBufferSize);
    return 0;
}
