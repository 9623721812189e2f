/*
 * Keeps the fixed tables of slots and modes, and gives access by number to their descriptions and
 * patterns. The lookups answer a number out of range with null or an empty text, whereas the
 * accessors that return a pattern by reference assert, so their callers check first. Drawing a
 * small grid cell turns 0-based grid coordinates into 1-based pattern ones.
 */
#include "core/PatternSlots.h"

#include "platform/rtl/Assert.h"
#include "platform/vcl/Graphics.h"

namespace {

// Found by position, not by the Slot field: the entry of slot n must stay at index n - 1.
const TPatternSlotInfo Slots[PatternSlotCount] = {
    {1, "gridPSmartfind", "PATTERNSF", 42},     {2, "gridPQuickMask", "PATTERNQM", 1518},
    {3, "gridPMyPattern1", "PATTERNMY1", 1784}, {4, "gridPMyPattern2", "PATTERNMY2", 2050},
    {5, "gridPMyPattern3", "PATTERNMY3", 2316}, {6, "gridPMyPattern4", "PATTERNMY4", 2582},
    {7, "gridPMyPattern5", "PATTERNMY5", 2848}, {8, "gridPMyPattern6", "PATTERNMY6", 3114},
    {9, "gridPMyMode1", "PATTERNMM1", 336},     {10, "gridPMyMode2", "PATTERNMM2", 630},
    {11, "gridPMyMode3", "PATTERNMM3", 924},    {12, "gridPMyMode4", "PATTERNMM4", 1218},
};

// The index is the mode number, which LiveModeOf returns, so the order matters.
const char* const ModeTexts[LiveModeCount] = {"Current Mode", "My Mode 1", "My Mode 2", "My Mode 3",
                                              "My Mode 4"};

} // namespace

bool IsPatternSlot(Integer Slot) {
    return Slot >= 1 && Slot <= PatternSlotCount;
}

const TPatternSlotInfo* PatternSlotInfo(Integer Slot) {
    return IsPatternSlot(Slot) ? &Slots[Slot - 1] : nullptr;
}

bool IsLiveMode(Integer Mode) {
    return Mode >= 0 && Mode < LiveModeCount;
}

const char* LiveModeText(Integer Mode) {
    return IsLiveMode(Mode) ? ModeTexts[Mode] : "";
}

Integer LiveModeOf(const AnsiString& Text) {
    for (Integer M = 0; M < LiveModeCount; ++M)
        if (Text == ModeTexts[M]) return M;
    return -1;
}

TPatternGrid& TPatternArrays::Slot(Integer Slot) {
    KELDRO_ASSERT(IsPatternSlot(Slot));
    // No minus one here, unlike the Slots table: the array has an unused element 0.
    return SlotPattern[static_cast<std::size_t>(Slot)];
}

TPatternGrid& TPatternArrays::ModePattern(Integer Mode) {
    KELDRO_ASSERT(IsLiveMode(Mode));
    // Mode 3 is slot 11; writing through the reference changes that slot's pattern too.
    return Mode == 0 ? CurrentModePattern : Slot(8 + Mode);
}

Integer SmallGridCellColor(Integer Cell) {
    return Cell == 1 ? PatternRejectColor : PatternAcceptColor;
}

void DrawSmallGridCell(TCanvas* Canvas, const TRect& Rect, const TPatternGrid& Pattern, Integer Col,
                       Integer Row) {
    // Must precede Get, which does no range check of its own.
    if (Col < 0 || Col >= PatternColumns || Row < 0 || Row >= PatternRows) return;
    Canvas->GetBrush()->SetColor(SmallGridCellColor(Pattern.Get(Col + 1, Row + 1)));
    Canvas->FillRect(Rect);
}
