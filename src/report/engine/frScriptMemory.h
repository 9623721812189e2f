// What the scripts of one build hold: the values they assign (by the name
// they assign to, so a name assigned again holds only its last value) and
// the lines they add to objects' lists (by the list). Each value and line
// counts its text and a fixed share for its bookkeeping, so a million empty
// lines count too. A store that would take the total past
// ScriptMemoryLimit is refused, before the memory is taken, with
// EParserError "Script memory exhausted: ...", which ends the script as
// any run-time error does. A build starts from nothing (Reset).
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

class TStrings;

// 64 MiB: sixteen texts of the evaluator's largest size.
extern UInt64 ScriptMemoryLimit;
constexpr UInt64 ScriptItemOverhead = 32;

namespace frScriptMemory {
void Reset();
UInt64 Held();
// Changes whenever anything held changes (a name added, a slot resized, a
// reset): a caller that charged a name and finds the same version and the
// same size need not charge it again.
UInt64 Version();
// The bytes a value takes when kept (its text for a string).
UInt64 SizeOf(const Variant& Value);
// Name now holds Value (replacing what it held).
void Assign(const AnsiString& Name, const Variant& Value);
// Lines added to or removed from List by a script, in bytes of text.
void AddLine(const TStrings* List, const AnsiString& Line);
void RemoveLine(const TStrings* List, const AnsiString& Line);
void ReplaceLine(const TStrings* List, const AnsiString& Old, const AnsiString& New);
// List was emptied or given a new text as a whole: what scripts added to
// it is gone (a text assigned is counted by the name it was assigned to).
void ListReplaced(const TStrings* List);
} // namespace frScriptMemory
