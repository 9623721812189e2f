/*
 * Links the states of a parse tree into an automaton and runs it one character at a time. Simple
 * states hold an item that tests a character; block entry and exit states are just walked through.
 * Current is the set of states the input may be in: Step replaces it with the followers that
 * accept the character and saves the old set on History, from which Unstep restores it. Linking
 * must be finished before the first walk, because simple states keep their lists of followers.
 * Walks share the Stamp field, so they must not overlap.
 */
#include "ui/editframework/cxRegExprAutomat.h"

#include "platform/os/Locale.h"
#include "platform/rtl/FormatSettings.h"
#include "ui/editframework/cxRegExpr.h"

#include <cstdint>

namespace {

// Converts in place by the system's language setting, so letters beyond A to Z can be matched
// without regard to case too.
char UpperChar(char C) {
    CharUpperBuffA(&C, 1);
    return C;
}

bool IsBlankChar(char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == ' '; }

} // namespace

// ---------------------------------------------------------------- items
bool TcxRegExprSymbol::Check(char& Ch, bool IgnoreCase) {
    if (Ch == Value) return true;
    if (!IgnoreCase || UpperChar(Ch) != UpperChar(Value)) return false;
    // The character takes the case of the expression: 'a' typed where 'A' is expected comes back
    // as 'A'. A refusal leaves it as it was.
    Ch = Value;
    return true;
}

// DateSeparator is read at each check, not stored when the automaton is built, so a later change
// of the setting takes effect at once.
bool TcxRegExprDateSeparator::Check(char& Ch, bool) { return Ch == DateSeparator; }
bool TcxRegExprTimeSeparator::Check(char& Ch, bool) { return Ch == TimeSeparator; }

bool TcxRegExprSubrange::Check(char& Ch, bool) {
    // Compared as unsigned, since with a signed char the codes from 128 up would be negative and
    // sort below the letters.
    const auto C = static_cast<unsigned char>(Ch);
    return static_cast<unsigned char>(Start) <= C && C <= static_cast<unsigned char>(Finish);
}

// Stops at the first member that accepts, which may also change the case of Ch. In an inverted set
// such a hit means refusal although Ch may have changed; AllNextMatch copes by testing a copy. An
// inverted set without members accepts any character.
bool TcxRegExprUserEnumeration::Check(char& Ch, bool IgnoreCase) {
    bool Found = false;
    for (auto& I : Items)
        if (I->Check(Ch, IgnoreCase)) {
            Found = true;
            break;
        }
    return Found != Inverse;
}

TcxRegExprItem* TcxRegExprUserEnumeration::Clone() {
    auto* Result = new TcxRegExprUserEnumeration(Inverse);
    for (auto& I : Items) Result->Items.emplace_back(I->Clone());
    return Result;
}

// Comparing with Inverse flips the answer, so one class serves both \d and \D; the two checks
// below work the same way.
bool TcxRegExprDigit::Check(char& Ch, bool) { return (Ch >= '0' && Ch <= '9') != Inverse; }

bool TcxRegExprIdLetter::Check(char& Ch, bool) {
    const bool In = (Ch >= 'a' && Ch <= 'z') || (Ch >= 'A' && Ch <= 'Z') || (Ch >= '0' && Ch <= '9') || Ch == '_';
    return In != Inverse;
}

bool TcxRegExprSpace::Check(char& Ch, bool) { return IsBlankChar(Ch) != Inverse; }

// ---------------------------------------------------------------- states
unsigned cxRegExprNewStamp() {
    static unsigned Stamp = 0;
    if (++Stamp == 0) ++Stamp; // 0 means "never visited"
    return Stamp;
}

namespace {

// A closure this long is walked each time rather than kept: keeping every
// state's closure would cost memory quadratic in a long row of optional
// parts.
constexpr size_t MaxKeptClosure = 48;

// Walks from the successors of From through the block states to the simple
// states, calling Visit for each simple state not stamped yet. Iterative,
// since a long row of blocks that may be empty makes a long chain of block
// states; a block that may repeat and be empty links its exit and entry both
// ways, so each state is walked once per stamp.
// Stops after Limit simple states.
template <class TVisit>
void WalkFrom(TcxRegExprSimpleState* From, unsigned Stamp, TVisit& Visit, size_t Limit = SIZE_MAX) {
    // Pushed in reverse so that the first link is popped first and states are visited in link
    // order, on which AllNextMatch relies when it picks a case. From is not stamped, so a
    // repeating item can find itself among its own followers.
    std::vector<TcxRegExprState*> Stack(From->Next.rbegin(), From->Next.rend());
    size_t Count = 0;
    while (!Stack.empty()) {
        TcxRegExprState* S = Stack.back();
        Stack.pop_back();
        // Two states may push the same successor before it is popped, so the test made when
        // pushing is not enough.
        if (S->Stamp == Stamp) continue;
        S->Stamp = Stamp;
        if (TcxRegExprSimpleState* Simple = S->AsSimple()) {
            Visit(Simple);
            if (++Count >= Limit) return;
        } else
            for (auto N = S->Next.rbegin(); N != S->Next.rend(); ++N)
                if ((*N)->Stamp != Stamp) Stack.push_back(*N);
    }
}

// The simple states that follow any of From, each once, in order.
template <class TVisit> void WalkNextClosure(const std::vector<TcxRegExprSimpleState*>& From, TVisit Visit) {
    // Fills the kept closures before the stamp is drawn. Doing so inside the loop below would
    // start walks with newer stamps, overwrite the marks of this one, and let a state be visited
    // twice.
    for (TcxRegExprSimpleState* S : From) S->SmallNextClosure();
    const unsigned Stamp = cxRegExprNewStamp();
    for (TcxRegExprSimpleState* S : From) {
        if (const std::vector<TcxRegExprSimpleState*>* Kept = S->SmallNextClosure()) {
            for (TcxRegExprSimpleState* N : *Kept)
                if (N->Stamp != Stamp) {
                    N->Stamp = Stamp;
                    Visit(N);
                }
        } else
            WalkFrom(S, Stamp, Visit);
    }
}

} // namespace

// Null means the closure is too long to keep and the caller has to walk it; a state without
// followers gives an empty list instead. The answer is worked out once, so a link added later
// would go unnoticed.
const std::vector<TcxRegExprSimpleState*>* TcxRegExprSimpleState::SmallNextClosure() {
    if (FNextClosureKind == ncUnknown) {
        std::vector<TcxRegExprSimpleState*> Result;
        auto Collect = [&Result](TcxRegExprSimpleState* S) { Result.push_back(S); };
        // One more than may be kept is enough to tell the kinds apart: 48 followers are kept,
        // while a 49th ends the walk and marks the closure as large.
        WalkFrom(this, cxRegExprNewStamp(), Collect, MaxKeptClosure + 1);
        if (Result.size() <= MaxKeptClosure) {
            FNextClosure = std::move(Result);
            FNextClosureKind = ncSmall;
        } else
            FNextClosureKind = ncLarge;
    }
    return FNextClosureKind == ncSmall ? &FNextClosure : nullptr;
}

TcxRegExprStates TcxRegExprStates::AllNextClosure() const {
    TcxRegExprStates Result;
    WalkNextClosure(FItems, [&Result](TcxRegExprSimpleState* S) { Result.Add(S); });
    return Result;
}

// Collects each follower that accepts the character, but Ch takes its case from the first one in
// link order. With case ignored and both 'A' and 'a' possible in that order, a typed 'a' becomes
// 'A' and both states are kept. If none accepts, Ch is unchanged.
TcxRegExprStates TcxRegExprStates::AllNextMatch(char& Ch, bool IgnoreCase) const {
    TcxRegExprStates Result;
    const char Given = Ch;
    bool Changed = false;
    WalkNextClosure(FItems, [&](TcxRegExprSimpleState* S) {
        // Every state sees the character as it was typed.
        char C = Given;
        if (!S->Item->Check(C, IgnoreCase)) return;
        Result.Add(S);
        if (!Changed) {
            Ch = C;
            Changed = true;
        }
    });
    return Result;
}

bool TcxRegExprStates::AnyFinal() const {
    for (TcxRegExprSimpleState* S : FItems)
        if (S->IsFinal) return true;
    return false;
}

// True when the whole set stands for one and the same character, compared exactly: 'a' and 'A'
// differ even when case is ignored, while a '/' symbol and a date separator that is '/' agree. The
// start state has no item, so each cast gives null and the answer is false. Ch is written on
// success only.
bool TcxRegExprStates::SingleLiteral(char& Ch) const {
    if (FItems.empty()) return false;
    char First = 0;
    for (size_t I = 0; I < FItems.size(); ++I) {
        TcxRegExprItem* Item = FItems[I]->Item.get();
        char C;
        if (auto* S = dynamic_cast<TcxRegExprSymbol*>(Item)) C = S->Value;
        else if (dynamic_cast<TcxRegExprDateSeparator*>(Item)) C = DateSeparator;
        else if (dynamic_cast<TcxRegExprTimeSeparator*>(Item)) C = TimeSeparator;
        else return false;
        if (I == 0) First = C;
        else if (C != First) return false;
    }
    Ch = First;
    return true;
}

// ---------------------------------------------------------------- parse tree
TcxRegExprParserItem* TcxRegExprParserSimpleItem::Clone() const {
    // The copy gets a state of its own without the links of the old one, so cloning belongs before
    // linking.
    auto* Result = new TcxRegExprParserSimpleItem(State->Item->Clone());
    Result->Quantifier.reset(Quantifier->Clone());
    Result->State->IsFinal = State->IsFinal;
    return Result;
}

AnsiString TcxRegExprParserSimpleItem::Print() const { return "item --> " + Quantifier->Text() + "\r\n"; }

// Looks at the quantifiers alone, while AllCanBeEmpty also looks inside blocks. In (a?) the block
// itself cannot be missing but can match nothing. Linking uses this test, because such a block is
// crossed through its own entry and exit; marking finals uses the other.
bool TcxRegExprParserAlt::AllCanBeMissing() const {
    for (auto& I : Items)
        if (!I->Quantifier->CanBeMissing()) return false;
    return true;
}

bool TcxRegExprParserAlt::AllCanBeEmpty() const {
    for (auto& I : Items)
        if (!I->CanBeEmpty()) return false;
    return true;
}

bool TcxRegExprParserBlockItem::CanBeEmpty() const {
    if (Quantifier->CanBeMissing()) return true;
    // One alternative that can match nothing is enough, as the block may take that one.
    for (auto& A : Alts.Items)
        if (A->AllCanBeEmpty()) return true;
    return false;
}

TcxRegExprParserItem* TcxRegExprParserBlockItem::Clone() const {
    auto* Result = new TcxRegExprParserBlockItem;
    Result->Quantifier.reset(Quantifier->Clone());
    for (auto& A : Alts.Items) {
        auto* Copy = new TcxRegExprParserAlt;
        for (auto& I : A->Items) Copy->Items.emplace_back(I->Clone());
        Result->Alts.Items.emplace_back(Copy);
    }
    return Result;
}

AnsiString TcxRegExprParserBlockItem::Print() const {
    return "<Start_Block>\r\n" + cxRegExprPrintAlts(Alts) + "<Finish_Block> --> " + Quantifier->Text() + "\r\n";
}

void TcxRegExprParserBlockItem::SetFinal() {
    for (auto& A : Alts.Items) cxRegExprMarkFinal(A.get());
}

Integer TcxRegExprParserBlockItem::StateCount() const {
    // The two are the block's entry and exit states.
    Integer Result = 2;
    for (auto& A : Alts.Items)
        for (auto& I : A->Items) Result += I->StateCount();
    return Result;
}

Integer TcxRegExprParserBlockItem::Depth() const {
    Integer Result = 0;
    for (auto& A : Alts.Items)
        for (auto& I : A->Items) Result = std::max(Result, I->Depth());
    return Result + 1;
}

AnsiString cxRegExprPrintAlts(const TcxRegExprParserAlts& Alts) {
    AnsiString Result;
    for (auto& A : Alts.Items) {
        Result += "<Start_Alt>\r\n";
        for (auto& I : A->Items) Result += I->Print();
        Result += "<Finish_Alt>\r\n";
    }
    return Result;
}

namespace {

// The entries of the items from First on, up to and including the first that
// cannot be missing.
void AddLeadingEntries(TcxRegExprState* From, TcxRegExprParserAlt* Alt, size_t First) {
    // For a?b?cd from item 0 this links a, b and c and stops there, since c has to be matched
    // before d can be reached.
    for (size_t J = First; J < Alt->Items.size(); ++J) {
        From->AddNext(Alt->Items[J]->Entry());
        if (!Alt->Items[J]->Quantifier->CanBeMissing()) break;
    }
}

void LinkBlock(TcxRegExprParserBlockItem* Block) {
    for (auto& A : Block->Alts.Items) {
        AddLeadingEntries(Block->EntryState.get(), A.get(), 0);
        // With (a?b?) both items may be left out, so the entry needs a direct way to the exit.
        if (A->AllCanBeMissing()) Block->EntryState->AddNext(Block->ExitState.get());
        cxRegExprLinkAlternative(A.get());
        // Mirrors AddLeadingEntries from the other end: in (ab?) the exits of both b and a lead
        // out of the block, and the loop stops at a, which cannot be missing.
        for (size_t J = A->Items.size(); J-- > 0;) {
            A->Items[J]->Exit()->AddNext(Block->ExitState.get());
            if (!A->Items[J]->Quantifier->CanBeMissing()) break;
        }
    }
}

} // namespace

void cxRegExprLinkAlternative(TcxRegExprParserAlt* Alt) {
    for (size_t I = 0; I < Alt->Items.size(); ++I) {
        TcxRegExprParserItem* Item = Alt->Items[I].get();
        // Links what follows before the link back to the item itself, so in a*b the state after a
        // offers b first and then a. Both are reached either way; the order decides whose case is
        // taken.
        AddLeadingEntries(Item->Exit(), Alt, I + 1);
        if (Item->Quantifier->CanRepeat()) Item->Exit()->AddNext(Item->Entry());
        if (auto* Block = dynamic_cast<TcxRegExprParserBlockItem*>(Item)) LinkBlock(Block);
    }
}

void cxRegExprMarkFinal(TcxRegExprParserAlt* Alt) {
    // A trailing item that can match nothing (a block such as x{0,2}, whose
    // own quantifier is plain) lets the items before it end a match too.
    for (size_t J = Alt->Items.size(); J-- > 0;) {
        // Marked before the test, so the last item that must match something is final as well: in
        // ab?c? that makes c, b and a.
        Alt->Items[J]->SetFinal();
        if (!Alt->Items[J]->CanBeEmpty()) break;
    }
}

// ---------------------------------------------------------------- automaton
TcxRegExprAutomat::TcxRegExprAutomat(TcxRegExprParserAlts* AAlts, TcxRegExpr* AOwner)
    : StartState(new TcxRegExprSimpleState(nullptr)), Alts(AAlts), FOwner(AOwner) {
    for (auto& A : Alts->Items) {
        cxRegExprLinkAlternative(A.get());
        cxRegExprMarkFinal(A.get());
        AddLeadingEntries(StartState.get(), A.get(), 0);
        // If one alternative can match nothing, the empty input is already a complete match.
        if (A->AllCanBeEmpty()) StartState->IsFinal = true;
        for (auto& I : A->Items) FStateCount += I->StateCount();
    }
    Restart();
}

TcxRegExprAutomat::~TcxRegExprAutomat() = default;

// Clearing the history means that Unstep cannot go back beyond this point.
void TcxRegExprAutomat::Restart() {
    Current.Clear();
    Current.Add(StartState.get());
    History.clear();
}

// The old set is moved to History only after a follower was found, so a refusal changes neither
// the sets nor Ch.
bool TcxRegExprAutomat::Step(char& Ch, bool IgnoreCase) {
    TcxRegExprStates New = Current.AllNextMatch(Ch, IgnoreCase);
    if (New.Empty()) return false;
    History.push_back(std::move(Current));
    Current = std::move(New);
    return true;
}

bool TcxRegExprAutomat::Unstep() {
    if (History.empty()) return false;
    Current = std::move(History.back());
    History.pop_back();
    return true;
}

// Stops at a final state, because the input may end there and the next literal is not forced. For
// \d-\d, once a digit is in, '-' is the sole follower and is inserted; then the followers are
// digits, no literal, and the loop ends. Each literal gets its own History entry, so Unstep takes
// back one at a time.
void TcxRegExprAutomat::AutoAdvance() {
    // A chain of forced literals cannot be longer than the automaton; the
    // bound only guards against a loop.
    for (Integer Guard = 0; Guard <= FStateCount && !Current.AnyFinal(); ++Guard) {
        TcxRegExprStates N = Current.AllNextClosure();
        char C = 0;
        if (!N.SingleLiteral(C)) break;
        FOwner->LiteralInserted(C);
        History.push_back(std::move(Current));
        Current = std::move(N);
    }
}

// Undoes AutoAdvance by asking of each literal whether the set before it would have forced it. For
// \d-\d after "5-" the set before '-' is the digit, which is not final and has '-' as its sole
// follower, so '-' is removed; the digit is no literal and stays.
void TcxRegExprAutomat::RemoveForcedLiterals() {
    char C = 0;
    while (Current.SingleLiteral(C)) {
        if (History.empty()) break;
        TcxRegExprStates P = std::move(History.back());
        History.pop_back();
        char D = 0;
        if (!P.AllNextClosure().SingleLiteral(D) || P.AnyFinal()) {
            // This literal was a choice or followed a possible end of input, so the earlier set
            // goes back on History and the literal remains.
            History.push_back(std::move(P));
            break;
        }
        FOwner->LiteralRemoved();
        Current = std::move(P);
    }
}
