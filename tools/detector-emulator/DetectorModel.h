// A simulated detector: what it stores, how it takes requests and what it
// answers, with no transport. DetectorEmulator.h carries it over a virtual
// HID device, uhid/UhidMain.cpp over the kernel's uhid interface.
//
// Output report (65 bytes; the program writes exactly these):
//   0      report ID, always 0
//   1..64  one 64-byte slice of a request message
// Request message (slice 1 carries the header; slices 2.. are raw
// continuation bytes; the message spans ceil((6 + length) / 64) slices):
//   0      0x7E
//   1      sequence: low byte of the program's write counter
//   2      check: low byte of CRC-16/XMODEM over the payload
//   3      0x7F
//   4..5   payload length, little-endian
//   6..    payload: selector s, then 0 (read) or 1 (write), then the record
// Reply: N input reports of 64 bytes (N = 1 preferences and universal
// settings, 7 mode, 6 pattern; after an upload one for each of its slices,
// 1 or 5); their concatenation is
//   0..5   7E seq chk 7F len16   (seq echoes the request; len = 5 + record)
//   6..10  s 00 00 00 00
//   11..   the item's record in the upload layout (selector first), zero-filled
// so that the reply byte for upload-payload offset p sits at offset p + 11.
// Only bytes 11.. are the program's to rely on: with the bare header, bytes
// 0..10 are noise of the request's own that never echoes its sequence or
// selector.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using TDetectorBytes = std::vector<std::uint8_t>;

// Low byte of CRC-16/XMODEM is the frame's check byte; the whole value is
// handy for checking the routine against its reference.
std::uint16_t DetectorCrc16(const std::uint8_t* Data, std::size_t Size);

enum class TDetectorRequestKind {
    Unknown,
    DownloadPreferences,
    DownloadUniversal,
    DownloadMode,
    DownloadPattern,
    UploadPreferences,
    UploadUniversal,
    UploadMode,
    UploadPattern,
    Malformed // a report that is not 65 bytes with ID 0, or a slice without a header
};

const char* DetectorRequestKindName(TDetectorRequestKind Kind);

// One request as the detector saw it.
struct TDetectorRequest {
    TDetectorRequestKind Kind = TDetectorRequestKind::Unknown;
    std::uint8_t Sequence = 0;
    std::uint8_t Check = 0;         // as sent
    std::uint8_t ExpectedCheck = 0; // computed over the payload
    bool CheckOk = false;
    std::uint16_t Length = 0;
    std::uint8_t Selector = 0;
    int Slices = 0;
    TDetectorBytes Payload;
    int RepliesSent = 0;
};

class TDetectorModel {
public:
    // An input report without its ID.
    static constexpr std::size_t ReportSize = 64;
    // Record sizes in the upload layout.
    static constexpr std::size_t PreferencesSize = 18;
    static constexpr std::size_t UniversalSize = 20;
    static constexpr std::size_t ModeSize = 294;
    static constexpr std::size_t PatternRecordSize = 268;
    static constexpr std::size_t PackedPatternSize = 250;
    static constexpr std::size_t ModePatternOffset = 40;
    static constexpr std::size_t SlotPatternOffset = 14;
    static constexpr std::uint8_t FirstMode = 0x02, LastMode = 0x0A;
    static constexpr std::uint8_t FirstSlot = 0x24, LastSlot = 0x2F;

    TDetectorModel();

    // Back to the program's defaults; keeps the request log.
    void Reset();

    // Takes one output report (report ID in byte 0). Returns the input
    // reports of the reply (64 bytes each, without report ID) when a whole
    // request has arrived, else nothing.
    std::vector<TDetectorBytes> TakeOutputReport(const std::uint8_t* Report, std::size_t Size);

    // The reply a request gets (used by TakeOutputReport).
    std::vector<TDetectorBytes> ReplyTo(const TDetectorRequest& Request) const;

    // Upload acknowledgements: reports sent after every upload. By default
    // (AckPerSlice) one for each slice of the upload, the counts the program
    // is owed: 1 after a one-slice upload, 5 after a five-slice one. A count
    // of 0 or more sends that many after every upload instead (a detector
    // that sends fewer, or more).
    static constexpr int AckPerSlice = -1;
    void SetUploadAckCount(int Count) { FUploadAckCount = Count; }
    int GetUploadAckCount() const { return FUploadAckCount; }
    // Replies with the bare header (bytes 0..10 noise) instead of the echoing
    // one (default off).
    void SetBareReplyHeader(bool Value) { FBareReplyHeader = Value; }
    bool GetBareReplyHeader() const { return FBareReplyHeader; }

    // --- state, in the upload layout ---
    // Raw access for tests (out-of-range values) and assertions; offsets are
    // upload-payload offsets. The pattern of modes 06..09 is the storage of
    // slots 24..27, so mode bytes 40..289 of those modes read and write it.
    std::uint8_t GetPreferencesByte(std::size_t Offset) const;
    void SetPreferencesByte(std::size_t Offset, std::uint8_t Value);
    std::uint8_t GetUniversalByte(std::size_t Offset) const;
    void SetUniversalByte(std::size_t Offset, std::uint8_t Value);
    std::uint8_t GetModeByte(std::uint8_t Mode, std::size_t Offset) const;
    void SetModeByte(std::uint8_t Mode, std::size_t Offset, std::uint8_t Value);
    TDetectorBytes GetSlotPattern(std::uint8_t Slot) const;
    void SetSlotPattern(std::uint8_t Slot, const TDetectorBytes& Packed);
    TDetectorBytes GetModePattern(std::uint8_t Mode) const;
    TDetectorBytes GetPreferencesRecord() const { return {FPreferences.begin(), FPreferences.end()}; }
    TDetectorBytes GetUniversalRecord() const { return {FUniversal.begin(), FUniversal.end()}; }
    TDetectorBytes GetModeRecord(std::uint8_t Mode) const;
    TDetectorBytes GetPatternRecord(std::uint8_t Slot) const;

    // --- request log ---
    const std::vector<TDetectorRequest>& GetRequests() const { return FRequests; }
    void ClearRequests() { FRequests.clear(); }
    // Slices that arrived while no message was open and had no header.
    int GetStraySlices() const { return FStraySlices; }
    bool IsMessageOpen() const { return !FPending.empty(); }

    static bool IsMode(std::uint8_t S) { return S >= FirstMode && S <= LastMode; }
    static bool IsSlot(std::uint8_t S) { return S >= FirstSlot && S <= LastSlot; }
    static bool IsMyMode(std::uint8_t S) { return S >= 0x06 && S <= 0x09; }

private:
    void Classify(TDetectorRequest& Request) const;
    void Apply(const TDetectorRequest& Request);
    TDetectorBytes BuildReply(const TDetectorRequest& Request, const TDetectorBytes& Record,
                              int Reports) const;

    std::array<std::uint8_t, PreferencesSize> FPreferences{};
    std::array<std::uint8_t, UniversalSize> FUniversal{};
    std::array<std::array<std::uint8_t, ModeSize>, LastMode - FirstMode + 1> FModes{};
    std::array<std::array<std::uint8_t, PackedPatternSize>, LastSlot - FirstSlot + 1> FSlots{};
    int FUploadAckCount = AckPerSlice;
    bool FBareReplyHeader = false;

    // The message being reassembled (header slice first).
    TDetectorBytes FPending;
    std::size_t FPendingTotal = 0;
    int FPendingSlices = 0;
    int FStraySlices = 0;
    std::vector<TDetectorRequest> FRequests;
};
