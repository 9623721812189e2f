// The parts of a compiled regular expression: character items, automaton
// states, quantifiers, the parse tree that owns the states, and the
// automaton that is fed the input.
//
// States: a simple state consumes one character through its item; a block
// state (the entry and exit of a parenthesised block) consumes nothing and
// stands for the simple states after it. The automaton's current position is
// a set of simple states; feeding a character moves it to the simple states
// reachable through block states that accept the character.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Object.h"

#include <memory>
#include <vector>

class TcxRegExpr;

// ---------------------------------------------------------------- items
class TcxRegExprItem : public TObject {
    K_CLASS(TcxRegExprItem, TObject)
public:
    virtual bool Check(char& Ch, bool IgnoreCase) = 0;
    virtual TcxRegExprItem* Clone() = 0;
};

class TcxRegExprSymbol : public TcxRegExprItem {
    K_CLASS(TcxRegExprSymbol, TcxRegExprItem)
public:
    explicit TcxRegExprSymbol(char AValue) : Value(AValue) {}
    // Ignoring case, a character equal in upper case takes the symbol's case.
    bool Check(char& Ch, bool IgnoreCase) override;
    TcxRegExprItem* Clone() override { return new TcxRegExprSymbol(Value); }
    char Value;
};

class TcxRegExprDateSeparator : public TcxRegExprItem {
    K_CLASS(TcxRegExprDateSeparator, TcxRegExprItem)
public:
    // The regional separator at the time of the check.
    bool Check(char& Ch, bool IgnoreCase) override;
    TcxRegExprItem* Clone() override { return new TcxRegExprDateSeparator; }
};

class TcxRegExprTimeSeparator : public TcxRegExprItem {
    K_CLASS(TcxRegExprTimeSeparator, TcxRegExprItem)
public:
    bool Check(char& Ch, bool IgnoreCase) override;
    TcxRegExprItem* Clone() override { return new TcxRegExprTimeSeparator; }
};

// By character code; case is never ignored.
class TcxRegExprSubrange : public TcxRegExprItem {
    K_CLASS(TcxRegExprSubrange, TcxRegExprItem)
public:
    TcxRegExprSubrange(char AStart, char AFinish) : Start(AStart), Finish(AFinish) {}
    bool Check(char& Ch, bool IgnoreCase) override;
    TcxRegExprItem* Clone() override { return new TcxRegExprSubrange(Start, Finish); }
    char Start, Finish;
};

class TcxRegExprEnumeration : public TcxRegExprItem {
    K_CLASS(TcxRegExprEnumeration, TcxRegExprItem)
public:
    explicit TcxRegExprEnumeration(bool AInverse) : Inverse(AInverse) {}
    bool Inverse;
};

class TcxRegExprUserEnumeration : public TcxRegExprEnumeration {
    K_CLASS(TcxRegExprUserEnumeration, TcxRegExprEnumeration)
public:
    using TcxRegExprEnumeration::TcxRegExprEnumeration;
    bool Check(char& Ch, bool IgnoreCase) override;
    TcxRegExprItem* Clone() override;
    std::vector<std::unique_ptr<TcxRegExprItem>> Items;
};

class TcxRegExprDigit : public TcxRegExprEnumeration {
    K_CLASS(TcxRegExprDigit, TcxRegExprEnumeration)
public:
    using TcxRegExprEnumeration::TcxRegExprEnumeration;
    bool Check(char& Ch, bool IgnoreCase) override;
    TcxRegExprItem* Clone() override { return new TcxRegExprDigit(Inverse); }
};

class TcxRegExprIdLetter : public TcxRegExprEnumeration {
    K_CLASS(TcxRegExprIdLetter, TcxRegExprEnumeration)
public:
    using TcxRegExprEnumeration::TcxRegExprEnumeration;
    bool Check(char& Ch, bool IgnoreCase) override;
    TcxRegExprItem* Clone() override { return new TcxRegExprIdLetter(Inverse); }
};

class TcxRegExprSpace : public TcxRegExprEnumeration {
    K_CLASS(TcxRegExprSpace, TcxRegExprEnumeration)
public:
    using TcxRegExprEnumeration::TcxRegExprEnumeration;
    bool Check(char& Ch, bool IgnoreCase) override;
    TcxRegExprItem* Clone() override { return new TcxRegExprSpace(Inverse); }
};

class TcxRegExprAll : public TcxRegExprItem {
    K_CLASS(TcxRegExprAll, TcxRegExprItem)
public:
    bool Check(char&, bool) override { return true; }
    TcxRegExprItem* Clone() override { return new TcxRegExprAll; }
};

// ---------------------------------------------------------------- states
class TcxRegExprState;
class TcxRegExprSimpleState;

// A list of simple states without duplicates, in the order they were added.
class TcxRegExprStates {
public:
    void Add(TcxRegExprSimpleState* State) { FItems.push_back(State); }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TcxRegExprSimpleState* Items(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FItems.size());
        return FItems[Index];
    }
    bool Empty() const { return FItems.empty(); }
    void Clear() { FItems.clear(); }
    // The simple states that follow any of these states.
    TcxRegExprStates AllNextClosure() const;
    // Those of them that accept Ch; Ch takes the case the first accepting
    // state gives it.
    TcxRegExprStates AllNextMatch(char& Ch, bool IgnoreCase) const;
    bool AnyFinal() const;
    // True when not empty and every state stands for the same literal (a
    // symbol or a regional separator), returned in Ch.
    bool SingleLiteral(char& Ch) const;

private:
    std::vector<TcxRegExprSimpleState*> FItems;
};

class TcxRegExprState : public TObject {
    K_CLASS(TcxRegExprState, TObject)
public:
    void AddNext(TcxRegExprState* State) { Next.push_back(State); }
    // The simple state itself; null for a block state, which stands for the
    // states after it.
    virtual TcxRegExprSimpleState* AsSimple() { return nullptr; }
    std::vector<TcxRegExprState*> Next;
    // The last walk that reached this state.
    unsigned Stamp = 0;
};

class TcxRegExprSimpleState : public TcxRegExprState {
    K_CLASS(TcxRegExprSimpleState, TcxRegExprState)
public:
    explicit TcxRegExprSimpleState(TcxRegExprItem* AItem) : Item(AItem) {}
    TcxRegExprSimpleState* AsSimple() override { return this; }
    // The simple states that follow this one, when there are few of them
    // (kept once computed); null when there are many.
    const std::vector<TcxRegExprSimpleState*>* SmallNextClosure();
    std::unique_ptr<TcxRegExprItem> Item; // null only for the start state
    bool IsFinal = false;

private:
    std::vector<TcxRegExprSimpleState*> FNextClosure;
    enum : Byte { ncUnknown, ncSmall, ncLarge } FNextClosureKind = ncUnknown;
};

class TcxRegExprBlockState : public TcxRegExprState {
    K_CLASS(TcxRegExprBlockState, TcxRegExprState)
};

// A fresh stamp for one closure walk.
unsigned cxRegExprNewStamp();

// ---------------------------------------------------------------- quantifiers
class TcxRegExprQuantifier : public TObject {
    K_CLASS(TcxRegExprQuantifier, TObject)
public:
    virtual bool CanBeMissing() const = 0;
    virtual bool CanRepeat() const = 0;
    virtual TcxRegExprQuantifier* Clone() const = 0;
    virtual AnsiString Text() const = 0;
};

class TcxRegExprSimpleQuantifier : public TcxRegExprQuantifier {
    K_CLASS(TcxRegExprSimpleQuantifier, TcxRegExprQuantifier)
public:
    bool CanBeMissing() const override { return false; }
    bool CanRepeat() const override { return false; }
    TcxRegExprQuantifier* Clone() const override { return new TcxRegExprSimpleQuantifier; }
    AnsiString Text() const override { return AnsiString(); }
};

class TcxRegExprQuestionQuantifier : public TcxRegExprQuantifier {
    K_CLASS(TcxRegExprQuestionQuantifier, TcxRegExprQuantifier)
public:
    bool CanBeMissing() const override { return true; }
    bool CanRepeat() const override { return false; }
    TcxRegExprQuantifier* Clone() const override { return new TcxRegExprQuestionQuantifier; }
    AnsiString Text() const override { return "?"; }
};

class TcxRegExprStarQuantifier : public TcxRegExprQuantifier {
    K_CLASS(TcxRegExprStarQuantifier, TcxRegExprQuantifier)
public:
    bool CanBeMissing() const override { return true; }
    bool CanRepeat() const override { return true; }
    TcxRegExprQuantifier* Clone() const override { return new TcxRegExprStarQuantifier; }
    AnsiString Text() const override { return "*"; }
};

class TcxRegExprPlusQuantifier : public TcxRegExprQuantifier {
    K_CLASS(TcxRegExprPlusQuantifier, TcxRegExprQuantifier)
public:
    bool CanBeMissing() const override { return false; }
    bool CanRepeat() const override { return true; }
    TcxRegExprQuantifier* Clone() const override { return new TcxRegExprPlusQuantifier; }
    AnsiString Text() const override { return "+"; }
};

// ---------------------------------------------------------------- parse tree
class TcxRegExprParserItem : public TObject {
    K_CLASS(TcxRegExprParserItem, TObject)
public:
    TcxRegExprParserItem() : Quantifier(new TcxRegExprSimpleQuantifier) {}
    virtual bool CanBeEmpty() const = 0;
    virtual TcxRegExprParserItem* Clone() const = 0;
    virtual AnsiString Print() const = 0;
    virtual void SetFinal() = 0;
    // The state a character enters the item through, and leaves it from.
    virtual TcxRegExprState* Entry() = 0;
    virtual TcxRegExprState* Exit() = 0;
    // The states the item owns and the depth of its nesting.
    virtual Integer StateCount() const = 0;
    virtual Integer Depth() const = 0;
    std::unique_ptr<TcxRegExprQuantifier> Quantifier;
};

class TcxRegExprParserSimpleItem : public TcxRegExprParserItem {
    K_CLASS(TcxRegExprParserSimpleItem, TcxRegExprParserItem)
public:
    explicit TcxRegExprParserSimpleItem(TcxRegExprItem* AItem) : State(new TcxRegExprSimpleState(AItem)) {}
    bool CanBeEmpty() const override { return Quantifier->CanBeMissing(); }
    TcxRegExprParserItem* Clone() const override;
    AnsiString Print() const override;
    void SetFinal() override { State->IsFinal = true; }
    TcxRegExprState* Entry() override { return State.get(); }
    TcxRegExprState* Exit() override { return State.get(); }
    Integer StateCount() const override { return 1; }
    Integer Depth() const override { return 1; }
    std::unique_ptr<TcxRegExprSimpleState> State;
};

class TcxRegExprParserAlt {
public:
    std::vector<std::unique_ptr<TcxRegExprParserItem>> Items;
    // Every item may be missing (an empty sequence included).
    bool AllCanBeMissing() const;
    bool AllCanBeEmpty() const;
};

class TcxRegExprParserAlts {
public:
    std::vector<std::unique_ptr<TcxRegExprParserAlt>> Items;
};

class TcxRegExprParserBlockItem : public TcxRegExprParserItem {
    K_CLASS(TcxRegExprParserBlockItem, TcxRegExprParserItem)
public:
    TcxRegExprParserBlockItem() : EntryState(new TcxRegExprBlockState), ExitState(new TcxRegExprBlockState) {}
    bool CanBeEmpty() const override;
    TcxRegExprParserItem* Clone() const override;
    AnsiString Print() const override;
    void SetFinal() override;
    TcxRegExprState* Entry() override { return EntryState.get(); }
    TcxRegExprState* Exit() override { return ExitState.get(); }
    Integer StateCount() const override;
    Integer Depth() const override;
    std::unique_ptr<TcxRegExprBlockState> EntryState;
    std::unique_ptr<TcxRegExprBlockState> ExitState;
    TcxRegExprParserAlts Alts;
};

// Links the states of the alternatives (and of the blocks inside them).
void cxRegExprLinkAlternative(TcxRegExprParserAlt* Alt);
// Marks the items that may end a match in a top-level alternative: those from
// the end up to and including the first that cannot match nothing.
void cxRegExprMarkFinal(TcxRegExprParserAlt* Alt);
AnsiString cxRegExprPrintAlts(const TcxRegExprParserAlts& Alts);

// ---------------------------------------------------------------- automaton
class TcxRegExprAutomat : public TObject {
    K_CLASS(TcxRegExprAutomat, TObject)
public:
    // Takes the parse tree and builds the start state over it.
    TcxRegExprAutomat(TcxRegExprParserAlts* AAlts, TcxRegExpr* AOwner);
    ~TcxRegExprAutomat() override;

    bool Step(char& Ch, bool IgnoreCase);
    bool Unstep();
    void Restart();
    // Advances over forced literals until a final state is reached.
    void AutoAdvance();
    // Takes back the literals forced after the last character.
    void RemoveForcedLiterals();
    bool IsFinal() const { return Current.AnyFinal(); }
    bool IsAtStart() const { return !Current.Empty() && Current.Items(0) == StartState.get(); }
    const TcxRegExprParserAlts& GetAlts() const { return *Alts; }

    std::unique_ptr<TcxRegExprSimpleState> StartState;
    TcxRegExprStates Current;
    std::vector<TcxRegExprStates> History;

private:
    std::unique_ptr<TcxRegExprParserAlts> Alts;
    TcxRegExpr* FOwner;
    Integer FStateCount = 0;
};
