/*
 * Plays the detector's side of the protocol in memory, taking 64-byte slices and returning reply
 * slices. TakeOutputReport gathers slices until the length in the header is reached, then passes
 * the request through Classify, Apply and ReplyTo and logs it with the outcome. Settings are kept
 * as records in the upload layout, while the patterns of modes that pass IsMyMode are read from
 * FSlots, so a mode and its slot show the same pattern. Nothing here locks, so callers must keep
 * access from overlapping.
 */
#include "detector-emulator/DetectorModel.h"

#include <algorithm>

namespace {

constexpr std::size_t SliceSize = 64;
constexpr std::size_t HeaderSize = 6;
// Six header bytes, the selector at 6 and four bytes that a normal reply leaves 0 come before the
// record.
constexpr std::size_t ReplyRecordOffset = 11;
// Nothing the program sends is longer than five slices; a header that claims
// more is still reassembled, up to this bound, so that a wrong length shows
// in the request log instead of swallowing every later request forever.
constexpr std::size_t MaxMessage = 16 * SliceSize;

} // namespace

// CRC-16 with polynomial 0x1021, highest bit first, starting at 0 and with no final inversion. The
// single byte 0x01 gives 0x1021, and no data gives 0. Messages carry just the low byte of the
// result.
std::uint16_t DetectorCrc16(const std::uint8_t* Data, std::size_t Size) {
    std::uint16_t Crc = 0;
    for (std::size_t I = 0; I < Size; ++I) {
        Crc ^= static_cast<std::uint16_t>(Data[I] << 8);
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc & 0x8000) ? static_cast<std::uint16_t>((Crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(Crc << 1);
    }
    return Crc;
}

const char* DetectorRequestKindName(TDetectorRequestKind Kind) {
    switch (Kind) {
    case TDetectorRequestKind::DownloadPreferences:
        return "download preferences";
    case TDetectorRequestKind::DownloadUniversal:
        return "download universal settings";
    case TDetectorRequestKind::DownloadMode:
        return "download mode";
    case TDetectorRequestKind::DownloadPattern:
        return "download pattern";
    case TDetectorRequestKind::UploadPreferences:
        return "upload preferences";
    case TDetectorRequestKind::UploadUniversal:
        return "upload universal settings";
    case TDetectorRequestKind::UploadMode:
        return "upload mode";
    case TDetectorRequestKind::UploadPattern:
        return "upload pattern";
    case TDetectorRequestKind::Malformed:
        return "malformed";
    // Breaks to the shared return, which also serves a value outside the enumeration.
    case TDetectorRequestKind::Unknown:
        break;
    }
    return "unknown";
}

TDetectorModel::TDetectorModel() {
    Reset();
}

// Restores the settings and drops a half-gathered message. The request log and the count of stray
// slices are left as they are.
void TDetectorModel::Reset() {
    // The program's own defaults, in the upload layout.
    FPreferences.fill(0);
    // Byte 0 of a record is its selector: 1 here, 0 for the universal record, the mode's own
    // number below. Byte 1 marks an upload on the wire and stays 0 in storage.
    FPreferences[0] = 0x01;
    FPreferences[2] = 0;  // pinpoint off
    FPreferences[9] = 1;  // show sensitivity on
    FPreferences[10] = 0; // display timeout off
    FPreferences[11] = 0; // show mode info off
    FPreferences[13] = 15;
    FPreferences[16] = 0x01;

    FUniversal.fill(0);
    FUniversal[2] = 0; // automatic sensitivity
    FUniversal[3] = 22;
    FUniversal[4] = 0;
    FUniversal[5] = 30;
    FUniversal[7] = 30;
    FUniversal[9] = 15;
    FUniversal[10] = 6;

    for (std::size_t I = 0; I < FModes.size(); ++I) {
        auto& M = FModes[I];
        M.fill(0);
        M[0] = static_cast<std::uint8_t>(FirstMode + I);
        M[12] = 24; // volume gain
        M[13] = 0;  // response "Normal"
        M[14] = 3;  // tones "Multi"
        M[15] = 0;  // tone ID sounds on (0 = on)
        M[16] = 25; // variability
        M[17] = 30; // limits
        M[18] = 0;  // recovery fast off
        M[19] = 0;  // recovery deep off
        M[21] = 0;  // ground on (0 = on)
        M[23] = 0;  // trash density off
        M[24] = 0x44;
        M[25] = 0x02;
        M[26] = 0x04;
        M[27] = 0x01;
        M[38] = 0x24;
        M[290] = 0x2C;
        M[291] = 0x8F;
        M[292] = 0x0F;
    }
    for (auto& S : FSlots)
        S.fill(0);
    FPending.clear();
    FPendingTotal = 0;
    FPendingSlices = 0;
}

std::vector<TDetectorBytes> TDetectorModel::TakeOutputReport(const std::uint8_t* Report, std::size_t Size) {
    // Logged at once without touching FPending, so a message in progress can still be completed by
    // the next good report.
    if (Report == nullptr || Size != SliceSize + 1 || Report[0] != 0) {
        TDetectorRequest Bad;
        Bad.Kind = TDetectorRequestKind::Malformed;
        if (Report != nullptr) Bad.Payload.assign(Report, Report + Size);
        FRequests.push_back(std::move(Bad));
        return {};
    }
    const std::uint8_t* Slice = Report + 1;
    if (FPending.empty()) {
        // Just the first slice of a message carries the two marks, so they are tested only while
        // nothing is pending. A slice that fails is counted, not logged.
        if (Slice[0] != 0x7E || Slice[3] != 0x7F) {
            ++FStraySlices;
            return {};
        }
        // Low byte first, counting the payload after the header. A length of 130 makes 136 bytes,
        // which takes three slices; a claim of 65535 is cut to 1024 and completes after 16.
        const std::size_t Length = Slice[4] | (Slice[5] << 8);
        FPendingTotal = std::min(HeaderSize + Length, MaxMessage);
        FPendingSlices = 0;
    }
    FPending.insert(FPending.end(), Slice, Slice + SliceSize);
    ++FPendingSlices;
    // Whole slices are stored, so FPending may run past the total; the padding is left out below.
    if (FPending.size() < FPendingTotal) return {};

    TDetectorRequest Request;
    Request.Sequence = FPending[1];
    Request.Check = FPending[2];
    Request.Length = static_cast<std::uint16_t>(FPending[4] | (FPending[5] << 8));
    // For an overlong claim this keeps 1018 bytes while Length keeps the claim, and Classify then
    // leaves the request Unknown because the two differ.
    const std::size_t PayloadSize = std::min<std::size_t>(Request.Length, FPendingTotal - HeaderSize);
    Request.Payload.assign(FPending.begin() + HeaderSize, FPending.begin() + HeaderSize + PayloadSize);
    Request.ExpectedCheck = static_cast<std::uint8_t>(DetectorCrc16(Request.Payload.data(), PayloadSize));
    // Recorded for the log; Classify, Apply and ReplyTo do not read it, so a mismatch does not
    // change the answer.
    Request.CheckOk = Request.ExpectedCheck == Request.Check;
    Request.Selector = PayloadSize > 0 ? Request.Payload[0] : 0;
    Request.Slices = FPendingSlices;
    FPending.clear();
    FPendingTotal = 0;
    FPendingSlices = 0;

    // The order matters: Classify sets the Kind that the other two switch on, and an upload is
    // stored before its reply is built. The request is moved into the log last, once its reply
    // count is known.
    Classify(Request);
    Apply(Request);
    std::vector<TDetectorBytes> Replies = ReplyTo(Request);
    Request.RepliesSent = static_cast<int>(Replies.size());
    FRequests.push_back(std::move(Request));
    return Replies;
}

void TDetectorModel::Classify(TDetectorRequest& R) const {
    R.Kind = TDetectorRequestKind::Unknown;
    const auto& P = R.Payload;
    if (P.size() < 2 || P.size() != R.Length) return;
    const std::uint8_t S = P[0];
    // A download is the selector and a 0, nothing more: the bytes 01 00 ask for the preferences.
    // An unfit selector leaves the kind Unknown.
    if (P[1] == 0 && R.Length == 2) {
        if (S == 0x00)
            R.Kind = TDetectorRequestKind::DownloadUniversal;
        else if (S == 0x01)
            R.Kind = TDetectorRequestKind::DownloadPreferences;
        else if (IsMode(S))
            R.Kind = TDetectorRequestKind::DownloadMode;
        else if (IsSlot(S))
            R.Kind = TDetectorRequestKind::DownloadPattern;
        return;
    }
    // An upload has 1 here and must match both the exact record size and the selector range. Apply
    // relies on this, as it copies without checking sizes.
    if (P[1] != 1) return;
    if (R.Length == PreferencesSize && S == 0x01)
        R.Kind = TDetectorRequestKind::UploadPreferences;
    else if (R.Length == UniversalSize && S == 0x00)
        R.Kind = TDetectorRequestKind::UploadUniversal;
    else if (R.Length == ModeSize && S >= 0x06 && S <= LastMode) // factory modes are never written
        R.Kind = TDetectorRequestKind::UploadMode;
    else if (R.Length == PatternRecordSize && IsSlot(S))
        R.Kind = TDetectorRequestKind::UploadPattern;
}

void TDetectorModel::Apply(const TDetectorRequest& R) {
    const auto& P = R.Payload;
    switch (R.Kind) {
    case TDetectorRequestKind::UploadPreferences:
        std::copy(P.begin(), P.end(), FPreferences.begin());
        // Clears the upload mark that came with the payload, so a later download does not return
        // it.
        FPreferences[1] = 0;
        break;
    case TDetectorRequestKind::UploadUniversal:
        std::copy(P.begin(), P.end(), FUniversal.begin());
        FUniversal[1] = 0;
        break;
    case TDetectorRequestKind::UploadMode: {
        auto& M = FModes[R.Selector - FirstMode];
        std::copy(P.begin(), P.end(), M.begin());
        M[1] = 0;
        // These modes share their pattern with a slot, counted from mode 0x06: mode 0x07 writes
        // FSlots[1], and a download of the second slot then returns the new pattern.
        if (IsMyMode(R.Selector)) {
            auto& Slot = FSlots[R.Selector - 0x06];
            std::copy_n(P.begin() + ModePatternOffset, PackedPatternSize, Slot.begin());
        }
        break;
    }
    case TDetectorRequestKind::UploadPattern:
        std::copy_n(P.begin() + SlotPatternOffset, PackedPatternSize, FSlots[R.Selector - FirstSlot].begin());
        break;
    default:
        break;
    }
}

// Builds one message spread over Reports slices, with a single header at the front and zeros after
// the record. A record too long for the space is cut: one slice leaves room for 53 bytes.
TDetectorBytes TDetectorModel::BuildReply(const TDetectorRequest& Request, const TDetectorBytes& Record,
                                          int Reports) const {
    TDetectorBytes All(static_cast<std::size_t>(Reports) * SliceSize, 0);
    std::copy_n(Record.begin(), std::min(Record.size(), All.size() - ReplyRecordOffset),
                All.begin() + ReplyRecordOffset);
    if (FBareReplyHeader) {
        // The same request gets the same noise, so a reply can be rebuilt.
        for (std::size_t I = 0; I < ReplyRecordOffset; ++I) {
            const std::uint8_t Seed[] = {Request.Sequence, Request.Selector, static_cast<std::uint8_t>(I)};
            All[I] = static_cast<std::uint8_t>(DetectorCrc16(Seed, sizeof Seed) >> 5);
        }
        // Flips the top bit if the noise happens to equal the real value, so neither sequence nor
        // selector can match by chance.
        if (All[1] == Request.Sequence) All[1] ^= 0x80;
        if (All[6] == Request.Selector) All[6] ^= 0x80;
        return All;
    }
    // Counts from byte 6: the selector, four zeros and the record. A one-byte record gives 6; in a
    // single slice the length stops at 58.
    const std::size_t Len = std::min(5 + Record.size(), All.size() - HeaderSize);
    All[0] = 0x7E;
    All[1] = Request.Sequence;
    All[3] = 0x7F;
    All[4] = static_cast<std::uint8_t>(Len & 0xFF);
    All[5] = static_cast<std::uint8_t>(Len >> 8);
    All[6] = Request.Selector;
    // Set last, because it covers the selector and the record, which must be in place by then.
    All[2] = static_cast<std::uint8_t>(DetectorCrc16(All.data() + HeaderSize, Len));
    return All;
}

std::vector<TDetectorBytes> TDetectorModel::ReplyTo(const TDetectorRequest& R) const {
    TDetectorBytes All;
    switch (R.Kind) {
    case TDetectorRequestKind::DownloadPreferences:
        All = BuildReply(R, GetPreferencesRecord(), 1);
        break;
    case TDetectorRequestKind::DownloadUniversal:
        All = BuildReply(R, GetUniversalRecord(), 1);
        break;
    case TDetectorRequestKind::DownloadMode:
        All = BuildReply(R, GetModeRecord(R.Selector), 7);
        break;
    case TDetectorRequestKind::DownloadPattern:
        All = BuildReply(R, GetPatternRecord(R.Selector), 6);
        break;
    case TDetectorRequestKind::UploadPreferences:
    case TDetectorRequestKind::UploadUniversal:
    case TDetectorRequestKind::UploadMode:
    case TDetectorRequestKind::UploadPattern:
        // AckPerSlice answers with as many slices as the upload took, any other value is a fixed
        // number, and 0 means silence. The slices form one message, so those after the first hold
        // zeros.
        if (const int Count = FUploadAckCount == AckPerSlice ? R.Slices : FUploadAckCount; Count > 0)
            All = BuildReply(R, {R.Selector}, Count);
        break;
    default:
        break;
    }
    std::vector<TDetectorBytes> Reports;
    // BuildReply returns whole slices, so the last one is complete too; an empty All gives no
    // reports.
    for (std::size_t Off = 0; Off < All.size(); Off += SliceSize)
        Reports.emplace_back(All.begin() + Off, All.begin() + Off + SliceSize);
    return Reports;
}

std::uint8_t TDetectorModel::GetPreferencesByte(std::size_t Offset) const {
    // An offset past the record reads as 0, and the setters ignore one, so callers may probe
    // freely.
    return Offset < FPreferences.size() ? FPreferences[Offset] : 0;
}

void TDetectorModel::SetPreferencesByte(std::size_t Offset, std::uint8_t Value) {
    if (Offset < FPreferences.size()) FPreferences[Offset] = Value;
}

std::uint8_t TDetectorModel::GetUniversalByte(std::size_t Offset) const {
    return Offset < FUniversal.size() ? FUniversal[Offset] : 0;
}

void TDetectorModel::SetUniversalByte(std::size_t Offset, std::uint8_t Value) {
    if (Offset < FUniversal.size()) FUniversal[Offset] = Value;
}

std::uint8_t TDetectorModel::GetModeByte(std::uint8_t Mode, std::size_t Offset) const {
    if (!IsMode(Mode) || Offset >= ModeSize) return 0;
    // The pattern part is redirected to the slot: for mode 0x07, the fourth pattern byte is
    // FSlots[1][3]. SetModeByte must redirect the same range, or a written byte would not read
    // back.
    if (IsMyMode(Mode) && Offset >= ModePatternOffset && Offset < ModePatternOffset + PackedPatternSize)
        return FSlots[Mode - 0x06][Offset - ModePatternOffset];
    return FModes[Mode - FirstMode][Offset];
}

void TDetectorModel::SetModeByte(std::uint8_t Mode, std::size_t Offset, std::uint8_t Value) {
    if (!IsMode(Mode) || Offset >= ModeSize) return;
    if (IsMyMode(Mode) && Offset >= ModePatternOffset && Offset < ModePatternOffset + PackedPatternSize)
        FSlots[Mode - 0x06][Offset - ModePatternOffset] = Value;
    else
        FModes[Mode - FirstMode][Offset] = Value;
}

TDetectorBytes TDetectorModel::GetSlotPattern(std::uint8_t Slot) const {
    if (!IsSlot(Slot)) return {};
    const auto& S = FSlots[Slot - FirstSlot];
    return {S.begin(), S.end()};
}

void TDetectorModel::SetSlotPattern(std::uint8_t Slot, const TDetectorBytes& Packed) {
    if (!IsSlot(Slot)) return;
    auto& S = FSlots[Slot - FirstSlot];
    // Cleared first, so a shorter pattern ends in zeros instead of leftovers; a longer one is cut
    // to the slot's size.
    S.fill(0);
    std::copy_n(Packed.begin(), std::min(Packed.size(), S.size()), S.begin());
}

TDetectorBytes TDetectorModel::GetModePattern(std::uint8_t Mode) const {
    // Goes through the full record to get the slot's pattern where the mode has one. An unknown
    // mode gives an empty result.
    TDetectorBytes Record = GetModeRecord(Mode);
    if (Record.empty()) return {};
    return {Record.begin() + ModePatternOffset, Record.begin() + ModePatternOffset + PackedPatternSize};
}

TDetectorBytes TDetectorModel::GetModeRecord(std::uint8_t Mode) const {
    if (!IsMode(Mode)) return {};
    TDetectorBytes Record(FModes[Mode - FirstMode].begin(), FModes[Mode - FirstMode].end());
    if (IsMyMode(Mode)) {
        const auto& S = FSlots[Mode - 0x06];
        // Laid over the stored mode, whose own pattern bytes can be out of date, since
        // SetSlotPattern and pattern uploads change the slot alone.
        std::copy(S.begin(), S.end(), Record.begin() + ModePatternOffset);
    }
    return Record;
}

TDetectorBytes TDetectorModel::GetPatternRecord(std::uint8_t Slot) const {
    if (!IsSlot(Slot)) return {};
    // Made afresh on each call, because a slot stores nothing but its pattern; the remaining bytes
    // are the slot number, one fixed value and zeros.
    TDetectorBytes Record(PatternRecordSize, 0);
    Record[0] = Slot;
    Record[12] = 0x24;
    const auto& S = FSlots[Slot - FirstSlot];
    std::copy(S.begin(), S.end(), Record.begin() + SlotPatternOffset);
    return Record;
}
