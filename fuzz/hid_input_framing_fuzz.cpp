// Raw reads of a hidraw node, framed as the device's read thread receives
// them and handed on as the thread does (report ID first, the rest as data)
// to the detector link's data handler, whose reply parsers write into the
// program's live tables and pattern arrays.
//
// Input: byte 0 the device's layout (bit 0: the layout is known, bit 1: the
// device numbers its reports, bits 2-4: the request started first); byte 1
// the input report length (with its ID byte); then reads of [length, bytes]
// until the input ends, a read whose length runs past the end taking what
// is left (a read of length 0 takes 1 byte, as the kernel never returns 0).
#include "ProgramWorld.h"
#include "core/DetectorCommand.h"
#include "core/DetectorLink.h"
#include "core/EventLog.h"
#include "core/PatternSlots.h"
#include "core/ProgramTables.h"
#include "core/Transfers.h"
#include "platform/db/DataSet.h"
#include "platform/os/HidBackend.h"
#include "platform/rtl/Component.h"
#include "storage/memtable/MemTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 2) return 0;
    static TProgramWorld W;
    TEventLog Log;
    Log.SetClock([] { return 46000.0; });
    TDetectorLink Link(&Log);
    Link.SetSoundPlayer(nullptr);
    TDetectorTransfers Transfers(&Link, &W.Tables, &W.Patterns);

    THidReportInfo Info;
    Info.UsesReportIds = (Data[0] & 2) != 0;
    Info.InputReportByteLength = Data[1];
    const THidReportInfo* Known = (Data[0] & 1) ? &Info : nullptr;
    switch ((Data[0] >> 2) & 7) {
    case 0:
        Transfers.DownloadPreferences();
        break;
    case 1:
        Transfers.DownloadUniversalSettings();
        break;
    case 2:
        Transfers.DownloadMode("", 1);
        break;
    case 3:
        Transfers.DownloadPattern(4);
        break;
    case 4:
        Link.StartUpload(CmdUploadPreferences, std::vector<Byte>(18, Data[1]));
        break;
    default:
        break;
    }

    // The read thread's buffer: the device's input report length, at least
    // one byte.
    const std::size_t ReaderSize = Info.InputReportByteLength ? Info.InputReportByteLength : 1;
    std::size_t Pos = 2;
    while (Pos < Size) {
        std::size_t Length = Data[Pos++];
        if (Length == 0) Length = 1;
        if (Length > Size - Pos) Length = Size - Pos;
        if (Length == 0) break;
        // Copies of exactly the sizes given, so that reads past them are caught.
        const std::vector<Byte> Read(Data + Pos, Data + Pos + Length);
        Pos += Length;
        std::vector<Byte> Buffer(ReaderSize);
        const DWORD Got = FrameHidrawInputReport(Read.data(), Read.size(), Known, Buffer.data(),
                                                 static_cast<DWORD>(Buffer.size()));
        if (Got > Buffer.size()) std::abort();
        if (Got == 0) continue;
        const std::vector<Byte> Report(Buffer.begin() + 1, Buffer.begin() + Got);
        Link.USBDeviceData(nullptr, Buffer[0], Report.empty() ? nullptr : Report.data(),
                           static_cast<Word>(Report.size()));
    }

    // No reply leaves a live record half-assigned.
    for (Integer K = 0; K < LiveModeCount; ++K)
        if (W.Tables.Live(K)->GetState() != dsBrowse) std::abort();
    return 0;
}
