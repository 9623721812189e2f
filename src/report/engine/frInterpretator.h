// TfrInterpretator: compiles the Pascal-like scripts of report objects,
// bands and pages into p-code and runs it. Every expression goes through the
// evaluator (TfrParser); names, assignments and calls go to three virtual
// operations.
//
// P-code: one instruction per line; a jump target is the zero-based index of
// a line in two characters, low byte first.
//
//   first character  rest of the line                effect
//   1                target, postfix condition       jump when the condition equals 0
//   2                target                          jump
//   3                postfix expression              evaluate; EXIT(0) ends the script
//   other            name, blank, postfix expression SetValue(name, value)
//
// Statements: begin ... end, if/then/else, while/do, repeat/until,
// for/to/do, goto N, N: labels, Name := E, Name[I] := E (SETARRAY), calls and
// bare names (F(0)). The top level is one statement; text after it is not
// compiled. Keywords must be followed by a blank, a line end or the end.
// Comments { } and // are blanked before compiling, so error positions are
// those of the script as written: "Line L/C: message".
//
// A goto to a label the script does not define ends the script. DoScript
// processes pending messages every ScriptPollInterval milliseconds of the
// tick clock (read every ScriptStepsPerClock steps and after every step
// that called a function) and every ScriptStepsPerPoll steps, and after an assignment of
// a text of PollValueSize characters or more, and ends when
// ScriptStopRequested (frGlobals.h) answers true, so an endless loop or a
// text that keeps doubling can be cancelled within a tenth of a second; it
// ends too right after a call that stopped the report (STOPREPORT). What the
// values assigned hold is charged to the build's script memory
// (frScriptMemory.h).
#pragma once

#include "report/engine/frParser.h"

class TStrings;
class TfrVariables;

class TfrInterpretator : public TObject {
    K_CLASS(TfrInterpretator, TObject)
public:
    static constexpr int ScriptStepsPerPoll = 4096;
    // Steps between two readings of the clock when no step calls a function.
    static constexpr int ScriptStepsPerClock = 256;
    static_assert(ScriptStepsPerPoll % ScriptStepsPerClock == 0);
    static constexpr UInt64 ScriptPollInterval = 50; // milliseconds
    static constexpr size_t PollValueSize = 65536;
    // Statements (blocks, branches, loops) nested deeper than this are refused.
    static constexpr int MaxStatementNesting = 256;

    TfrInterpretator();

    virtual void GetValue(const AnsiString& Name, Variant& Value);
    virtual void SetValue(const AnsiString& Name, const Variant& Value);
    virtual void DoFunction(const AnsiString& Name, const Variant& P1, const Variant& P2, const Variant& P3,
                            Variant& Value);
    // Clears PCode and Errors, compiles Script into PCode (which may be
    // Script itself); the first error goes to Errors and the p-code compiled
    // before it is kept.
    virtual void PrepareScript(TStrings* Script, TStrings* PCode, TStrings* Errors);
    virtual void DoScript(TStrings* PCode);
    // Hands the expression of every p-code line to a TfrFunctionSplitter.
    void FindFunctionCalls(TStrings* PCode, TStrings* MatchFuncs, TfrVariables* Variables, TStrings* SplitTo);

protected:
    TfrParser FParser;
    // A function was called since the clock was last read.
    bool FCalled = false;
};

// Processes pending messages (a Cancel pressed meanwhile acts) and answers
// whether the running report was asked to stop.
bool ScriptStopPolled();
