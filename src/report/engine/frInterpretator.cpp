// The script executor and the interpreter's handlers (the compiler is in
// frInterpretatorCompile.cpp).
#include "report/engine/frInterpretator.h"

#include "report/engine/frFunctionSplitter.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frScriptMemory.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Ticks.h"
#include "platform/vcl/Forms.h"

#include <vector>

namespace {

constexpr char pcIf = 1, pcGoto = 2, pcCall = 3;

Integer TargetOf(const AnsiString& Line) {
    return Integer(static_cast<Byte>(Line[1])) | (Integer(static_cast<Byte>(Line[2])) << 8);
}

bool LongText(const Variant& V) {
    if (V.GetVType() == varString) return V.GetVStringRaw().size() >= TfrInterpretator::PollValueSize;
    if (V.GetVType() == varOleStr) return V.GetVOleStrRaw().size() >= TfrInterpretator::PollValueSize / 2;
    return false;
}

} // namespace

bool ScriptStopPolled() {
    if (Application) Application->ProcessMessages();
    return ScriptStopRequested && ScriptStopRequested();
}

TfrInterpretator::TfrInterpretator() {
    FParser.OnGetValue = [this](const AnsiString& Name, Variant& Value) { GetValue(Name, Value); };
    FParser.OnFunction = [this](const AnsiString& Name, const Variant& P1, const Variant& P2,
                                const Variant& P3, Variant& Value) {
        FCalled = true;
        DoFunction(Name, P1, P2, P3, Value);
    };
}

void TfrInterpretator::GetValue(const AnsiString&, Variant&) {}

void TfrInterpretator::SetValue(const AnsiString&, const Variant&) {}

void TfrInterpretator::DoFunction(const AnsiString&, const Variant&, const Variant&, const Variant&,
                                  Variant&) {}

void TfrInterpretator::DoScript(TStrings* PCode) {
    Integer Count = PCode->GetCount();
    Integer I = 0;
    unsigned Steps = 0;
    // Messages are processed every ScriptPollInterval of the tick clock, as
    // well as every ScriptStepsPerPoll steps: one step may take milliseconds
    // (a long text copied, a call), so a Cancel must not wait for a count.
    // Reading the clock costs a plain step a few per cent, so it is read
    // every ScriptStepsPerClock steps, and after every step that called a
    // function: only a call (or a long text, below) makes a step slow.
    UInt64 LastPoll = GetTickCount64();
    struct TCharge {
        UInt64 Version = ~UInt64(0);
        UInt64 Size = 0;
    };
    std::vector<TCharge> Charged(static_cast<size_t>(Count));
    while (I >= 0 && I < Count) {
        if (++Steps % ScriptStepsPerClock == 0 || FCalled) {
            FCalled = false;
            const UInt64 Now = GetTickCount64();
            if (Steps % ScriptStepsPerPoll == 0 || Now - LastPoll >= ScriptPollInterval) {
                LastPoll = Now;
                if (ScriptStopPolled()) return;
                Count = PCode->GetCount();
                if (I >= Count) return;
            }
        }
        AnsiString Line = PCode->Get(I);
        if (Line.empty()) {
            ++I;
            continue;
        }
        switch (Line[0]) {
        case pcIf:
            if (Line.size() < 3) return;
            if (FParser.CalcPostfix(Line.substr(3)) == Variant(0))
                I = TargetOf(Line);
            else
                ++I;
            break;
        case pcGoto:
            if (Line.size() < 3) return;
            I = TargetOf(Line);
            break;
        case pcCall: {
            AnsiString Expression = Line.substr(1);
            if (UpperCase(Expression) == "EXIT(0)") return;
            FParser.CalcPostfix(Expression);
            // A call may have stopped the report (STOPREPORT, or an error
            // a handler reported): the script ends with it.
            if (ScriptStopRequested && ScriptStopRequested()) return;
            Count = PCode->GetCount();
            ++I;
            break;
        }
        default: {
            size_t Blank = Line.find(' ');
            AnsiString Name = Line.substr(0, Blank);
            Variant Value =
                Blank == AnsiString::npos ? Variant(0) : FParser.CalcPostfix(Line.substr(Blank + 1));
            // Long texts are built a step at a time: the user may stop
            // between them, not only every ScriptStepsPerPoll steps.
            const bool Long = LongText(Value);
            // A line that charged its name before, with nothing held
            // changed since and a value of the same size, holds what it
            // held: the book is not asked again (a loop's counter).
            if (size_t(I) >= Charged.size()) Charged.resize(size_t(Count) + 1);
            TCharge& C = Charged[size_t(I)];
            const UInt64 Size = frScriptMemory::SizeOf(Value);
            if (C.Version != frScriptMemory::Version() || C.Size != Size) {
                frScriptMemory::Assign(Name, Value);
                C = {frScriptMemory::Version(), Size};
            }
            SetValue(Name, Value);
            if (Long && ScriptStopPolled()) return;
            Count = PCode->GetCount();
            ++I;
            break;
        }
        }
    }
}

void TfrInterpretator::FindFunctionCalls(TStrings* PCode, TStrings* MatchFuncs, TfrVariables* Variables,
                                         TStrings* SplitTo) {
    TfrFunctionSplitter Splitter(MatchFuncs, SplitTo, Variables);
    for (Integer I = 0; I < PCode->GetCount(); ++I) {
        AnsiString Line = PCode->Get(I);
        if (Line.empty()) continue;
        switch (Line[0]) {
        case pcIf:
            if (Line.size() > 3) Splitter.Split(Line.substr(3));
            break;
        case pcGoto:
            break;
        case pcCall:
            Splitter.Split(Line.substr(1));
            break;
        default: {
            size_t Blank = Line.find(' ');
            if (Blank != AnsiString::npos) Splitter.Split(Line.substr(Blank + 1));
            break;
        }
        }
    }
}
