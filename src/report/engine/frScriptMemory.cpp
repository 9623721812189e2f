/*
 * Keeps a running byte count of what scripts hold, with a slot for each assigned name and each
 * list, and one total over them. A store or removal works out its slot's new size and passes it to
 * Change, which either refuses growth past the limit or updates slot and total together.
 */
#include "report/engine/frScriptMemory.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <map>

UInt64 ScriptMemoryLimit = UInt64(64) << 20;

namespace {

struct TBook {
    std::map<AnsiString, UInt64> Names;
    std::map<const TStrings*, UInt64> Lists;
    UInt64 Held = 0;
};

// Moves on with every change of a slot, and never back (not even by Reset).
UInt64 BookVersion = 0;

TBook& Book() {
    static auto* B = new TBook; // never destroyed: scripts may run while statics go
    return *B;
}

// Takes the held total from Old to New bytes, or refuses.
void Change(UInt64& Slot, UInt64 New) {
    TBook& B = Book();
    // The total equals the sum of the slots, so Rest is what the others hold: with 100 held and a
    // slot going from 40 to 70, 60 + 70 = 130 is tested. Shrinking passes even above the limit,
    // and a refusal changes nothing.
    const UInt64 Rest = B.Held - Slot;
    if (New > Slot && Rest + New > ScriptMemoryLimit)
        throw EParserError("Script memory exhausted: the report's scripts may hold at most " +
                           IntToStr(Int64(ScriptMemoryLimit)) + " bytes of values and lines");
    if (Slot != New) ++BookVersion;
    B.Held = Rest + New;
    Slot = New;
}

UInt64 LineSize(const AnsiString& Line) {
    return Line.size() + ScriptItemOverhead;
}

} // namespace

namespace frScriptMemory {

void Reset() {
    Book() = TBook{};
    ++BookVersion;
}

UInt64 Version() {
    return BookVersion;
}

UInt64 Held() {
    return Book().Held;
}

UInt64 SizeOf(const Variant& Value) {
    if (Value.GetVType() == varString) return Value.GetVStringRaw().size();
    if (Value.GetVType() == varOleStr) return 2 * Value.GetVOleStrRaw().size();
    return 16;
}

void Assign(const AnsiString& Name, const Variant& Value) {
    const AnsiString Key = UpperCase(Name);
    auto& Names = Book().Names;
    auto It = Names.find(Key);
    // A new name is charged to a local first, so a refused one never enters the map.
    UInt64 Unused = 0;
    UInt64& Slot = It == Names.end() ? Unused : It->second;
    Change(Slot, Key.size() + SizeOf(Value) + ScriptItemOverhead);
    if (It == Names.end()) {
        Names.emplace(Key, Slot);
        ++BookVersion;
    }
}

void AddLine(const TStrings* List, const AnsiString& Line) {
    UInt64& Slot = Book().Lists[List];
    Change(Slot, Slot + LineSize(Line));
}

void RemoveLine(const TStrings* List, const AnsiString& Line) {
    auto& Lists = Book().Lists;
    auto It = Lists.find(List);
    if (It == Lists.end()) return;
    const UInt64 Size = LineSize(Line);
    // Stops at zero, because a removed line may not have been counted when it came.
    Change(It->second, It->second > Size ? It->second - Size : 0);
}

void ReplaceLine(const TStrings* List, const AnsiString& Old, const AnsiString& New) {
    UInt64& Slot = Book().Lists[List];
    const UInt64 Without = Slot > Old.size() ? Slot - Old.size() : 0;
    Change(Slot, Without + New.size());
}

void ListReplaced(const TStrings* List) {
    auto& Lists = Book().Lists;
    auto It = Lists.find(List);
    if (It == Lists.end()) return;
    // Zeroing before erasing takes the slot's bytes off the total.
    Change(It->second, 0);
    Lists.erase(It);
}

} // namespace frScriptMemory
