// Feeding typed input to the mask regular-expression engine, per character,
// for inputs of 10^2, 10^3 and 10^4 characters: the regional date mask (with
// its smart words) fed date after date, restarting after each complete date,
// with auto-completion on as in the date editor; and a pattern with nested
// repetitions fed one long accepted text, so the automaton's history grows
// with the input. The cost per character should not grow with the length.
#include "ui/editframework/cxFormats.h"
#include "ui/editframework/cxRegExpr.h"

#include <benchmark/benchmark.h>

namespace {

void FeedDates(benchmark::State& State) {
    const Integer Length = static_cast<Integer>(State.range(0));
    // Typed as in the date editor: the separators come by themselves.
    const AnsiString Date = "12242009";
    AnsiString Input;
    while (static_cast<Integer>(Input.size()) < Length) Input += Date;
    Input.resize(static_cast<size_t>(Length));
    TcxRegExpr R;
    R.SetIgnoreCase(true);
    R.SetAutoComplete(true);
    R.Compile(GetFormatController()->RegExprDateEditMask());
    for (auto _ : State) {
        R.Restart();
        for (char C : Input) {
            char Ch = C;
            if (!R.FeedChar(Ch)) {
                R.Restart();
                R.FeedChar(Ch);
            }
        }
        benchmark::DoNotOptimize(R.IsMatchComplete());
    }
    State.SetItemsProcessed(State.iterations() * Length);
}
BENCHMARK(FeedDates)->Arg(100)->Arg(1000)->Arg(10000);

void FeedNestedRepetitions(benchmark::State& State) {
    const Integer Length = static_cast<Integer>(State.range(0));
    const AnsiString Unit = "abacdefe-";
    AnsiString Input;
    while (static_cast<Integer>(Input.size()) < Length) Input += Unit;
    Input.resize(static_cast<size_t>(Length));
    TcxRegExpr R;
    R.SetAutoComplete(true);
    R.Compile("(((a|b)+c?)*(d(e|f){1,3})*-)+");
    for (auto _ : State) {
        R.Restart();
        for (char C : Input) {
            char Ch = C;
            if (!R.FeedChar(Ch)) State.SkipWithError("input refused");
        }
        benchmark::DoNotOptimize(R.IsMatchComplete());
    }
    State.SetItemsProcessed(State.iterations() * Length);
}
BENCHMARK(FeedNestedRepetitions)->Arg(100)->Arg(1000)->Arg(10000);

// Stepping back over the whole input again, as Backspace held down does.
void FeedAndStepBack(benchmark::State& State) {
    const Integer Length = static_cast<Integer>(State.range(0));
    AnsiString Input;
    while (static_cast<Integer>(Input.size()) < Length) Input += "abacdefe-";
    Input.resize(static_cast<size_t>(Length));
    TcxRegExpr R;
    R.SetAutoComplete(true);
    R.Compile("(((a|b)+c?)*(d(e|f){1,3})*-)+");
    for (auto _ : State) {
        R.Restart();
        for (char C : Input) {
            char Ch = C;
            R.FeedChar(Ch);
        }
        while (R.StepBack()) {
        }
    }
    State.SetItemsProcessed(State.iterations() * Length);
}
BENCHMARK(FeedAndStepBack)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace
