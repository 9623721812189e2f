// Arbitrary input reports and report sequences into the detector link's data
// handler, with the program's own reply parsers writing into its live
// tables and pattern arrays, and arbitrary frames into the byte routines.
//
// Input: byte 0 picks the request started first (download of each kind, an
// upload, or none); then records of [size lo, size hi, report ID, bytes...]
// until the input ends; a record whose size runs past the end takes what is
// left.
#include "ProgramWorld.h"
#include "core/DetectorCommand.h"
#include "core/DetectorFrame.h"
#include "core/DetectorLink.h"
#include "core/EventLog.h"
#include "core/PatternGrid.h"
#include "core/PatternSlots.h"
#include "core/ProgramTables.h"
#include "core/Transfers.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "storage/memtable/MemTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size == 0) return 0;
    static TProgramWorld W;
    TEventLog Log;
    Log.SetClock([] { return 46000.0; });
    TDetectorLink Link(&Log);
    Link.SetSoundPlayer(nullptr);
    TDetectorTransfers Transfers(&Link, &W.Tables, &W.Patterns);
    TPatternGrid Editor;

    switch (Data[0] % 8) {
    case 0:
        Transfers.DownloadPreferences();
        break;
    case 1:
        Transfers.DownloadUniversalSettings();
        break;
    case 2:
        Transfers.DownloadMode(Data[0] & 0x80 ? "Factory Relics" : "", Data[0] / 8 % 6);
        break;
    case 3:
        Transfers.DownloadPattern(Data[0] / 8 % 14); // slots 0 and 13 are none
        break;
    case 4:
        Transfers.DownloadPatternForEditor(9, &Editor, [&] { RejectedAreaText(Editor); });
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

    // No reply leaves a live record half-assigned.
    for (Integer K = 0; K < LiveModeCount; ++K)
        if (W.Tables.Live(K)->GetState() != dsBrowse) std::abort();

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
