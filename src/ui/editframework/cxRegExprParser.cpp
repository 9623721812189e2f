// The parser of TcxRegExpr: lexems to the parse tree and the automaton, and
// the feeding operations over it.
#include "platform/rtl/Format.h"
#include "platform/rtl/Resources.h"
#include "ui/editframework/cxRegExpr.h"
#include "ui/editframework/cxRegExprAutomat.h"
#include "ui/foundation/cxClasses.h"


namespace {

AnsiString Res(const TResStringRec& R) { return LoadLibraryResourceString(&R); }
AnsiString ResFmt(const TResStringRec& R, const AnsiString& S) { return Format(Res(R), {S}); }

// Expects digits only, since each character is taken as C - '0'. The sum saturates at 0x7FFFFFFF
// and is held in Int64, so one more digit cannot overflow before the test: 99999999999 comes back
// as 2147483647.
Integer NumberOf(const AnsiString& Text) {
    Int64 V = 0;
    for (char C : Text) {
        V = V * 10 + (C - '0');
        if (V > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
    return static_cast<Integer>(V);
}

} // namespace

// The feeding operations call this before they dereference FAutomaton.
void TcxRegExpr::CheckCompiled() const {
    if (!FCompiled) throw Exception(Res(scxRegExprNotCompiled));
}

// Errors are collected, not thrown, so one run can report several. Each pass of the loop reads one
// alternative and goes on while ParseAlternative says that a '|' ended it. With any error the new
// tree is dropped and FAutomaton is not touched; otherwise the tree is released to the new
// automaton.
void TcxRegExpr::Parse() {
    auto Alts = std::make_unique<TcxRegExprParserAlts>();
    FNextLexem = 0;
    FStateCount = 0;
    for (;;) {
        auto* Alt = new TcxRegExprParserAlt;
        Alts->Items.emplace_back(Alt);
        if (!ParseAlternative(Alt, true, 0)) break;
    }
    // FBlockList holds bare pointers to blocks in the tree or in FDiscarded, so neither list may
    // be emptied before the last back reference is parsed.
    FBlockList.clear();
    FDiscarded.clear();
    if (FErrorList.Count() > 0) return;
    FAutomaton.reset(new TcxRegExprAutomat(Alts.release(), this));
}

// Returns a new item, or null for operators, numbers and, outside brackets, back references.
// Inside brackets a back reference is just its digit.
TcxRegExprItem* TcxRegExpr::CreateItemOfKind(const TcxLexem& L, bool InEnumeration) {
    switch (L.Kind) {
    case lkChar: return new TcxRegExprSymbol(L.Text[0]);
    case lkAny: return new TcxRegExprAll;
    case lkWordChar: return new TcxRegExprIdLetter(false);
    case lkNotWordChar: return new TcxRegExprIdLetter(true);
    case lkDigit: return new TcxRegExprDigit(false);
    case lkNotDigit: return new TcxRegExprDigit(true);
    case lkBlank: return new TcxRegExprSpace(false);
    case lkNotBlank: return new TcxRegExprSpace(true);
    case lkDateSeparator: return new TcxRegExprDateSeparator;
    case lkTimeSeparator: return new TcxRegExprTimeSeparator;
    case lkBackReference: return InEnumeration ? new TcxRegExprSymbol(L.Text[0]) : nullptr;
    default: return nullptr;
    }
}

// Answers true when a '|' ended the alternative, so that the caller must parse another, and false
// at the end of the input or after the block's ')'. The ending lexem is consumed. For a|b the
// first call returns true past the '|' and the second returns false; for a| the second call finds
// nothing and reports an empty alternative.
bool TcxRegExpr::ParseAlternative(TcxRegExprParserAlt* Alt, bool TopLevel, Integer Depth) {
    if (!HasLexem()) {
        AddError(Res(scxRegExprCantCreateEmptyAlt), 0, 0);
        return false;
    }
    // The '|' is consumed and true returned, so parsing goes on behind the empty alternative and
    // can report later errors too.
    if (IsOperator(PeekLexem(), '|')) {
        AddError(Res(scxRegExprCantCreateEmptyAlt), PeekLexem());
        ++FNextLexem;
        return true;
    }
    if (!TopLevel && IsOperator(PeekLexem(), ')')) {
        AddError(Res(scxRegExprCantCreateEmptyBlock), PeekLexem());
        ++FNextLexem;
        return false;
    }
    bool HasCurrent = false;
    auto Add = [&](TcxRegExprParserItem* Item) {
        Alt->Items.emplace_back(Item);
        HasCurrent = true;
    };
    while (HasLexem()) {
        const TcxLexem L = FLexemList[FNextLexem++];
        if (L.Kind == lkBackReference) {
            // Numbers start at 1 and follow the opening parentheses, because ParseBlock registers
            // a block before reading its content. The reference becomes a copy of the block's
            // pattern and does not compare text: (\d)\1 accepts 12 as well as 11.
            const size_t N = static_cast<size_t>(L.Text[0] - '0');
            if (N > FBlockList.size()) {
                AddError(Res(scxRegExprTooBigReferenceNumber), L);
                continue;
            }
            TcxRegExprParserBlockItem* Block = FBlockList[N - 1];
            // A copy that would grow the automaton past its bounds is refused.
            const Integer Size = Block->StateCount();
            if (FStateCount + Size > MaxStates || Depth + Block->Depth() > MaxNesting) {
                AddError(Res(scxRegExprTooBigReferenceNumber), L);
                continue;
            }
            // A copy costs states like a newly parsed item, so the running total has to grow with
            // it for the later limit checks.
            FStateCount += Size;
            Add(Block->Clone());
            continue;
        }
        if (L.Kind == lkNumber) {
            AddError(Res(scxRegExprIllegalIntegerValue), L);
            continue;
        }
        if (L.Kind != lkOperator) {
            ++FStateCount;
            Add(new TcxRegExprParserSimpleItem(CreateItemOfKind(L, false)));
            continue;
        }
        switch (L.Text[0]) {
        case '(':
            if (Depth + 1 > MaxNesting) {
                // Too deep to follow: the rest is not parsed.
                AddError(ResFmt(scxRegExprIllegalSymbol, "("), L);
                // Moving to the end of the lexems makes every enclosing ParseAlternative and
                // ParseBlock return without adding errors of its own.
                FNextLexem = FLexemList.size();
                return false;
            }
            Add(ParseBlock(L, Depth + 1));
            break;
        case '[': Add(ParseEnumeration()); break;
        case '?':
        case '*':
        case '+':
            // A quantifier applies to the last item, so there must be one. '*' and '+' are refused
            // on an item that can be empty, since repeating it could go round without consuming a
            // character; '?' has no loop and is allowed.
            if (!HasCurrent) AddError(ResFmt(scxRegExprIllegalQuantifier, L.Text), L);
            else if (L.Text[0] != '?' && Alt->Items.back()->CanBeEmpty())
                AddError(Res(L.Text[0] == '*' ? scxRegExprCantUseStarQuantifier : scxRegExprCantUsePlusQuantifier), L);
            else
                ApplyQuantifier(Alt, L.Text[0]);
            break;
        case '{':
            if (!HasCurrent) AddError(Res(scxRegExprIncorrectParameterQuantifier), L);
            else {
                Integer Min = 0, Max = 0;
                if (ParseParameterQuantifier(Min, Max)) ExpandParameterQuantifier(Alt, Min, Max, L, Depth);
            }
            break;
        case '|': return true;
        case ')':
            // Inside a block the ')' closes it. At the top level it has no partner, so it is
            // reported and the alternative continues.
            if (!TopLevel) return false;
            AddError(ResFmt(scxRegExprIllegalSymbol, ")"), L);
            break;
        case ',': break;
        default: AddError(ResFmt(scxRegExprIllegalSymbol, L.Text), L); break;
        }
    }
    return false;
}

// Depth is the nesting level of this block, already checked against MaxNesting by the caller. The
// block itself counts as two states on top of its content.
TcxRegExprParserBlockItem* TcxRegExpr::ParseBlock(const TcxLexem&, Integer Depth) {
    auto* Block = new TcxRegExprParserBlockItem;
    FStateCount += 2;
    // Registered before the content is parsed, which gives an outer block the lower number: in
    // ((a)b) the outer block is 1 and (a) is 2.
    FBlockList.push_back(Block);
    for (;;) {
        auto* Alt = new TcxRegExprParserAlt;
        Block->Alts.Items.emplace_back(Alt);
        if (!ParseAlternative(Alt, false, Depth)) break;
    }
    return Block;
}

// Called with the '[' already consumed. The whole set is one item matching one character, so it
// costs a single state however many entries it has.
TcxRegExprParserItem* TcxRegExpr::ParseEnumeration() {
    auto* Enumeration = new TcxRegExprUserEnumeration(false);
    auto* Result = new TcxRegExprParserSimpleItem(Enumeration);
    ++FStateCount;
    if (HasLexem() && IsOperator(PeekLexem(), '^')) {
        Enumeration->Inverse = true;
        ++FNextLexem;
    }
    if (HasLexem() && IsOperator(PeekLexem(), ']')) {
        AddError(Res(scxRegExprEmptyEnumeration), PeekLexem());
        ++FNextLexem;
        return Result;
    }
    // A back reference stands for its digit here and may therefore bound a range.
    auto IsCharLexem = [](const TcxLexem& L) { return L.Kind == lkChar || L.Kind == lkBackReference; };
    while (HasLexem()) {
        const TcxLexem L = FLexemList[FNextLexem++];
        if (IsOperator(L, ']')) break;
        if (L.Kind == lkOperator) {
            AddError(ResFmt(scxRegExprIllegalSymbol, L.Text), L);
            continue;
        }
        // One lexem of lookahead decides between a single entry and a range, so L is not added
        // until the next lexem has been seen.
        if (HasLexem() && IsOperator(PeekLexem(), '-')) {
            const TcxLexem Dash = FLexemList[FNextLexem++];
            if (!HasLexem()) break;
            const TcxLexem L2 = FLexemList[FNextLexem++];
            if (IsCharLexem(L) && IsCharLexem(L2)) {
                // Compared as unsigned, so characters above 127 sort after the ASCII ones where
                // char is signed. Equal bounds are refused as well: a-a is an order error.
                if (static_cast<unsigned char>(L.Text[0]) < static_cast<unsigned char>(L2.Text[0]))
                    Enumeration->Items.emplace_back(new TcxRegExprSubrange(L.Text[0], L2.Text[0]));
                else
                    AddError(Res(scxRegExprSubrangeOrder), L);
            } else {
                // A class such as \d cannot bound a range.
                AddError(ResFmt(scxRegExprIllegalSymbol, "-"), Dash);
                for (const TcxLexem* E : {&L, &L2})
                    if (TcxRegExprItem* Item = CreateItemOfKind(*E, true)) Enumeration->Items.emplace_back(Item);
            }
            // A finished range cannot be the start of another: in a-c-e the second dash is
            // reported and e is then read as an entry of its own.
            while (HasLexem() && IsOperator(PeekLexem(), '-')) {
                AddError(ResFmt(scxRegExprIllegalSymbol, "-"), PeekLexem());
                ++FNextLexem;
            }
            continue;
        }
        if (TcxRegExprItem* Item = CreateItemOfKind(L, true)) Enumeration->Items.emplace_back(Item);
    }
    return Result;
}

// Takes effect on the last item of Alt, which must exist. An item that still has the simple
// quantifier gets the new one in place; any other is wrapped, so a*? becomes a block with '?'
// around a*.
void TcxRegExpr::ApplyQuantifier(TcxRegExprParserAlt* Alt, char Op) {
    TcxRegExprQuantifier* Q = Op == '?'   ? static_cast<TcxRegExprQuantifier*>(new TcxRegExprQuestionQuantifier)
                              : Op == '*' ? static_cast<TcxRegExprQuantifier*>(new TcxRegExprStarQuantifier)
                                          : static_cast<TcxRegExprQuantifier*>(new TcxRegExprPlusQuantifier);
    std::unique_ptr<TcxRegExprParserItem>& Item = Alt->Items.back();
    if (dynamic_cast<TcxRegExprSimpleQuantifier*>(Item->Quantifier.get())) {
        Item->Quantifier.reset(Q);
        return;
    }
    // An item with a quantifier of its own (a* followed by ?) is wrapped.
    auto* Block = new TcxRegExprParserBlockItem;
    FStateCount += 2;
    Block->Quantifier.reset(Q);
    auto* Inner = new TcxRegExprParserAlt;
    // Item refers to the slot in Alt->Items. Its content must be moved into the inner alternative
    // before the slot is reset to the block, or the reset would delete it.
    Inner->Items.push_back(std::move(Item));
    Block->Alts.Items.emplace_back(Inner);
    Item.reset(Block);
}

// Reads what follows '{'. {3} gives Min = Max = 3, {2,} gives Min 2 and Max -1 for no upper bound,
// {2,4} gives both, and {3,2} fails. Min and Max mean nothing after a failure.
bool TcxRegExpr::ParseParameterQuantifier(Integer& Min, Integer& Max) {
    // The offending lexem is not consumed, so the caller's loop carries on with it. When the input
    // has ended there is no lexem to point at and the position is 0, 0.
    auto Fail = [this]() {
        if (HasLexem()) AddError(Res(scxRegExprIncorrectParameterQuantifier), PeekLexem());
        else AddError(Res(scxRegExprIncorrectParameterQuantifier), 0, 0);
        return false;
    };
    if (!HasLexem() || PeekLexem().Kind != lkNumber) return Fail();
    Min = NumberOf(FLexemList[FNextLexem++].Text);
    if (!HasLexem()) return Fail();
    if (IsOperator(PeekLexem(), '}')) {
        ++FNextLexem;
        Max = Min;
        return true;
    }
    if (!IsOperator(PeekLexem(), ',')) return Fail();
    ++FNextLexem;
    if (!HasLexem()) return Fail();
    if (IsOperator(PeekLexem(), '}')) {
        ++FNextLexem;
        Max = -1;
        return true;
    }
    if (PeekLexem().Kind != lkNumber || NumberOf(PeekLexem().Text) < Min) return Fail();
    Max = NumberOf(FLexemList[FNextLexem++].Text);
    if (!HasLexem() || !IsOperator(PeekLexem(), '}')) return Fail();
    ++FNextLexem;
    return true;
}

// Depth counts the repetitions already built, not the nesting, and must be below Max. The optional
// copies are nested, so a later one is reachable only through the one before: for a{2,4} the call
// with 2 and 4 builds (aa?)?, which follows the two required copies.
TcxRegExprParserItem* TcxRegExpr::BuildOptionalRepeats(TcxRegExprParserItem* Item, Integer Depth, Integer Max) {
    if (Depth < Max - 1) {
        auto* Block = new TcxRegExprParserBlockItem;
        Block->Quantifier.reset(new TcxRegExprQuestionQuantifier);
        auto* Alt = new TcxRegExprParserAlt;
        Alt->Items.emplace_back(Item->Clone());
        Alt->Items.emplace_back(BuildOptionalRepeats(Item, Depth + 1, Max));
        Block->Alts.Items.emplace_back(Alt);
        return Block;
    }
    TcxRegExprParserItem* Last = Item->Clone();
    Last->Quantifier.reset(new TcxRegExprQuestionQuantifier);
    return Last;
}

void TcxRegExpr::ExpandParameterQuantifier(TcxRegExprParserAlt* Alt, Integer Min, Integer Max,
                                           const TcxLexem& At, Integer Depth) {
    std::unique_ptr<TcxRegExprParserItem>& Item = Alt->Items.back();
    if (Item->Quantifier->CanBeMissing()) {
        AddError(Res(scxRegExprCantUseParameterQuantifier), At);
        return;
    }
    // The expansion copies the item once per repetition: refuse one that
    // would outgrow the automaton's bounds before building any of it.
    const Int64 Size = Item->StateCount();
    // An open upper bound needs one starred copy. {2,4} gives 2 optional and 4 copies in all; {2,}
    // gives 1 and 3.
    const Int64 Optional = Max < 0 ? 1 : Max - Min;
    const Int64 Copies = static_cast<Int64>(Min) + Optional;
    // Each copy is charged two extra states for a block around it, and the outer block two more:
    // with Size 1, {2,4} costs 4 * 3 + 2 = 14. Int64 holds the product even for a saturated count,
    // and such a count already fails here, before the Integer sum of the nesting test. Every
    // optional copy may nest one level deeper, so Max - Min counts as depth.
    if (Copies * (Size + 2) + 2 + FStateCount > MaxStates ||
        Depth + Item->Depth() + (Max < 0 ? 1 : Max - Min) + 1 > MaxNesting) {
        AddError(Res(scxRegExprCantUseParameterQuantifier), At);
        return;
    }
    auto* Block = new TcxRegExprParserBlockItem;
    auto* Inner = new TcxRegExprParserAlt;
    // The original item serves only as a pattern to clone, so that each repetition owns its
    // subtree.
    for (Integer I = 0; I < Min; ++I) Inner->Items.emplace_back(Item->Clone());
    if (Max < 0) {
        TcxRegExprParserItem* Star = Item->Clone();
        Star->Quantifier.reset(new TcxRegExprStarQuantifier);
        Inner->Items.emplace_back(Star);
    } else if (Max > Min)
        Inner->Items.emplace_back(BuildOptionalRepeats(Item.get(), Min, Max));
    Block->Alts.Items.emplace_back(Inner);
    // The original's own states stay in the total too, so the count is an upper estimate and the
    // limit is reached early rather than late.
    FStateCount += static_cast<Integer>(Copies * (Size + 2) + 2);
    // The replaced item may hold blocks a back reference still names.
    FDiscarded.push_back(std::move(Item));
    Item.reset(Block);
}

// ---------------------------------------------------------------- feeding
void TcxRegExpr::LiteralInserted(char Ch) {
    if (OnLiteralInserted) OnLiteralInserted(Ch);
}

void TcxRegExpr::LiteralRemoved() {
    if (OnLiteralRemoved) OnLiteralRemoved();
}

// Does not check for an automaton; FeedChar and SetAutoComplete make sure of it before calling.
void TcxRegExpr::AutoAdvance() { FAutomaton->AutoAdvance(); }

bool TcxRegExpr::FeedChar(char& Ch) {
    CheckCompiled();
    if (!FAutomaton->Step(Ch, FIgnoreCase)) return false;
    // Forced literals are added only while the match is incomplete; once the text is a full match
    // nothing more is put in unasked.
    if (FAutoComplete && !FAutomaton->IsFinal()) AutoAdvance();
    return true;
}

// A refused character is skipped and the rest still tried: for \d\d the text 1x2 leaves 12 in
// Accepted. Characters are appended as given, not as the copy handed to Step, and there is no
// auto-advance, so literals have to be in Text.
void TcxRegExpr::FeedText(const AnsiString& Text, AnsiString& Accepted) {
    CheckCompiled();
    for (const char C : Text) {
        char Ch = C;
        if (FAutomaton->Step(Ch, FIgnoreCase)) Accepted += C;
    }
}

bool TcxRegExpr::StepBack() {
    CheckCompiled();
    // The literals came after the typed character and must go first; otherwise Unstep would take
    // back a literal instead of that character.
    if (FAutoComplete) FAutomaton->RemoveForcedLiterals();
    return FAutomaton->Unstep();
}

void TcxRegExpr::Restart() {
    CheckCompiled();
    FAutomaton->Restart();
}

bool TcxRegExpr::IsMatchComplete() {
    CheckCompiled();
    return FAutomaton->IsFinal();
}

bool TcxRegExpr::IsAtStart() {
    CheckCompiled();
    return FAutomaton->IsAtStart();
}

// With Advance false only the flag changes and the automaton stays where it is. Testing FCompiled
// lets the option be set before there is an expression.
void TcxRegExpr::SetAutoComplete(bool Value, bool Advance) {
    FAutoComplete = Value;
    if (Value && Advance && FCompiled) AutoAdvance();
}

AnsiString TcxRegExpr::Print() const {
    return FAutomaton ? cxRegExprPrintAlts(FAutomaton->GetAlts()) : AnsiString();
}
