// HID report descriptors: a sequence of items.
//
//   short item: 1 prefix byte, then 0, 1, 2 or 4 data bytes (little-endian)
//     prefix bits 0-1 size code (0, 1, 2, 3 = 4 bytes)
//            bits 2-3 type (0 main, 1 global, 2 local, 3 reserved)
//            bits 4-7 tag
//   long item: prefix 0xFE, data size byte, tag byte, then the data
//
// Items used here: main Input (8), Output (9), Feature (11), Collection
// (10), End Collection (12); global Usage Page (0), Report Size (7), Report
// ID (8), Report Count (9), Push (10), Pop (11); local Usage (0). Each main
// data item adds Report Size x Report Count bits to the report of the
// current report ID. A report's length in bytes is its bits rounded up, plus
// one byte for the report ID (also when the device has no numbered reports,
// where the ID byte is 0).
#include "platform/os/HidBackend.h"

#include <algorithm>
#include <map>

namespace {

struct TGlobals {
    std::uint32_t UsagePage = 0;
    std::uint32_t ReportSize = 0;
    std::uint32_t ReportCount = 0;
    std::uint32_t ReportId = 0;
};

// Caps the bits of one report far above any real device, so that sums
// cannot overflow whatever the descriptor claims.
constexpr std::uint64_t MaxReportBits = std::uint64_t(0xFFFF) * 8;

WORD LengthOf(const std::map<std::uint32_t, std::uint64_t>& Reports) {
    std::uint64_t Longest = 0;
    for (const auto& [Id, Bits] : Reports)
        Longest = std::max(Longest, (Bits + 7) / 8);
    if (Reports.empty()) return 0;
    return static_cast<WORD>(std::min<std::uint64_t>(Longest + 1, 0xFFFF));
}

} // namespace

THidReportInfo ParseHidReportDescriptor(const BYTE* Descriptor, std::size_t Size) {
    THidReportInfo Info;
    std::map<std::uint32_t, std::uint64_t> Input, Output, Feature;
    TGlobals G;
    std::vector<TGlobals> Stack;
    std::uint32_t LastUsage = 0;
    bool HaveUsage = false;
    bool UsageHasPage = false;
    bool TopLevelSeen = false;
    int Depth = 0;
    std::size_t Pos = 0;
    while (Descriptor && Pos < Size) {
        BYTE Prefix = Descriptor[Pos++];
        if (Prefix == 0xFE) { // long item: skip it whole, or stop when cut
            if (Pos + 2 > Size) break;
            std::size_t DataSize = Descriptor[Pos];
            Pos += 2;
            if (DataSize > Size - Pos) break;
            Pos += DataSize;
            continue;
        }
        static const std::size_t Sizes[4] = {0, 1, 2, 4};
        std::size_t DataSize = Sizes[Prefix & 3];
        if (DataSize > Size - Pos) break;
        std::uint32_t Data = 0;
        for (std::size_t I = 0; I < DataSize; ++I)
            Data |= std::uint32_t(Descriptor[Pos + I]) << (8 * I);
        Pos += DataSize;
        const int Type = (Prefix >> 2) & 3;
        const int Tag = Prefix >> 4;
        if (Type == 1) { // global
            switch (Tag) {
            case 0:
                G.UsagePage = Data;
                break;
            case 7:
                G.ReportSize = Data;
                break;
            case 8:
                G.ReportId = Data;
                Info.UsesReportIds = true;
                break;
            case 9:
                G.ReportCount = Data;
                break;
            case 10:
                if (Stack.size() < 32) Stack.push_back(G);
                break;
            case 11:
                if (!Stack.empty()) {
                    G = Stack.back();
                    Stack.pop_back();
                }
                break;
            default:
                break;
            }
        } else if (Type == 2) { // local
            if (Tag == 0) {
                LastUsage = Data;
                HaveUsage = true;
                UsageHasPage = DataSize == 4;
            }
        } else if (Type == 0) { // main
            std::map<std::uint32_t, std::uint64_t>* Target = nullptr;
            switch (Tag) {
            case 8:
                Target = &Input;
                break;
            case 9:
                Target = &Output;
                break;
            case 11:
                Target = &Feature;
                break;
            case 10:
                if (Depth == 0 && !TopLevelSeen) {
                    TopLevelSeen = true;
                    // A 4-byte usage carries its own page in the high half.
                    if (HaveUsage && UsageHasPage) {
                        Info.UsagePage = static_cast<WORD>(LastUsage >> 16);
                        Info.Usage = static_cast<WORD>(LastUsage & 0xFFFF);
                    } else {
                        Info.UsagePage = static_cast<WORD>(G.UsagePage);
                        Info.Usage = HaveUsage ? static_cast<WORD>(LastUsage) : 0;
                    }
                }
                ++Depth;
                break;
            case 12:
                if (Depth > 0) --Depth;
                break;
            default:
                break;
            }
            if (Target) {
                std::uint64_t Bits = std::uint64_t(G.ReportSize) * G.ReportCount;
                auto& Sum = (*Target)[G.ReportId];
                Sum = std::min(MaxReportBits, Sum + std::min(Bits, MaxReportBits));
            }
            HaveUsage = false; // local items end with each main item
        }
    }
    Info.InputReportByteLength = LengthOf(Input);
    Info.OutputReportByteLength = LengthOf(Output);
    Info.FeatureReportByteLength = LengthOf(Feature);
    return Info;
}
