// A regular-expression engine for input masks: an expression is compiled into
// a non-deterministic automaton that is then fed the input one character at a
// time, as it is typed. It answers whether a character can follow, whether the
// input so far is a complete match, and it steps back over fed characters.
// With auto-completion it advances by itself over literal characters that
// are the only possible continuation (reporting each) and removes them again
// with the character they followed. There is no searching: the whole input is
// matched from its first character.
//
// Syntax: blanks between tokens are ignored ('...' quotes text, blanks
// included, '' is a quote); ( ) | * + ? {n} {n,} {n,m}; [..] with ranges and
// ^; . any character; \d \D \w \W \s \S; \1..\9 repeat the pattern of an
// earlier block; \t \n \r \f \a \e \xHH; / and : the regional date and time
// separators; \ before any other character quotes it.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Resources.h"

#include <functional>
#include <memory>
#include <vector>

class TStream;
class TMemoryStream;
class TcxRegExprAutomat;
class TcxRegExprParserItem;
class TcxRegExprParserAlt;
class TcxRegExprParserAlts;
class TcxRegExprParserBlockItem;
class TcxRegExprItem;

// The engine's messages.
extern const TResStringRec scxRegExprEmptyEnumeration, scxRegExprSubrangeOrder, scxRegExprHexNumberExpected0,
    scxRegExprHexNumberExpected, scxRegExprMissing, scxRegExprUnnecessary, scxRegExprIncorrectSpace,
    scxRegExprNotCompiled, scxRegExprIncorrectParameterQuantifier, scxRegExprCantUseParameterQuantifier,
    scxRegExprNotAssignedSourceStream, scxRegExprEmptySourceStream, scxRegExprCantUsePlusQuantifier,
    scxRegExprCantUseStarQuantifier, scxRegExprCantCreateEmptyAlt, scxRegExprCantCreateEmptyBlock,
    scxRegExprIllegalSymbol, scxRegExprIllegalQuantifier, scxRegExprIllegalIntegerValue,
    scxRegExprTooBigReferenceNumber, scxRegExprLine, scxRegExprChar;

// Lexem kinds.
enum : Byte {
    lkChar = 0, lkOperator = 1, lkNumber = 2, lkAny = 3, lkWordChar = 4, lkNotWordChar = 5, lkDigit = 6,
    lkNotDigit = 7, lkBlank = 8, lkNotBlank = 9, lkBackReference = 10, lkDateSeparator = 11,
    lkTimeSeparator = 12
};

struct TcxLexem {
    Integer Line = 0;
    Integer Column = 0;
    Byte Kind = lkChar;
    AnsiString Text;
};
using TcxLexems = std::vector<TcxLexem>;

class TcxRegExprError : public TObject {
    K_CLASS(TcxRegExprError, TObject)
public:
    TcxRegExprError(Integer ALine, Integer AColumn, const AnsiString& AMessage)
        : Line(ALine), Column(AColumn), Message(AMessage) {}
    // "Line2, Char5: Illegal '}'"; the position only where it is known.
    AnsiString GetFullMessage() const;
    Integer Line;
    Integer Column;
    AnsiString Message;
};

class TcxRegExprErrors : public TObject {
    K_CLASS(TcxRegExprErrors, TObject)
public:
    void Add(TcxRegExprError* Error) { FItems.emplace_back(Error); }
    void Clear() { FItems.clear(); }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TcxRegExprError* Items(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FItems.size());
        return FItems[Index].get();
    }

private:
    std::vector<std::unique_ptr<TcxRegExprError>> FItems;
};

// Raised by Compile; the errors stay readable until the next Compile.
class EcxRegExprError : public Exception {
    K_CLASS(EcxRegExprError, Exception)
public:
    explicit EcxRegExprError(TcxRegExprErrors* AErrors) : Exception(AnsiString()), Errors(AErrors) {}
    TcxRegExprErrors* Errors;
};

class TcxRegExpr : public TObject {
    K_CLASS(TcxRegExpr, TObject)
public:
    TcxRegExpr();
    ~TcxRegExpr() override;

    // Compiles the whole content of Stream; raises EcxRegExprError with every
    // error found.
    void Compile(TStream* Stream);
    void Compile(const AnsiString& Expression);
    bool IsCompiled() const { return FCompiled; }
    // The compiled expression's text as a stream; null when not compiled.
    TStream* GetSource();

    // Requires (these six): compiled; else Exception "Regular expression is not compiled".
    // Feeds one character; false (nothing changes) when it cannot follow.
    // An accepted character may take the case the expression gives it.
    bool FeedChar(char& Ch);
    // Feeds each character, appending the accepted ones (as given) to
    // Accepted; refused ones are skipped. No auto-completion.
    void FeedText(const AnsiString& Text, AnsiString& Accepted);
    // Takes back the last character (and with auto-completion the literals
    // forced after it); false when there is nothing to take back.
    bool StepBack();
    void Restart();
    bool IsMatchComplete();
    bool IsAtStart();

    // Switching it on advances at once over the literals forced from here,
    // unless Advance is false.
    void SetAutoComplete(bool Value, bool Advance = true);
    bool GetAutoComplete() const { return FAutoComplete; }
    void SetIgnoreCase(bool Value) { FIgnoreCase = Value; }
    bool GetIgnoreCase() const { return FIgnoreCase; }
    void ClearCompiled();

    TcxRegExprErrors* GetErrorList() { return &FErrorList; }
    const TcxLexems& GetLexems() const { return FLexemList; }
    // A diagnostic text of the compiled parse tree.
    AnsiString Print() const;
    // The number of automaton states the last Compile built.
    Integer StateCount() const { return FStateCount; }

    std::function<void()> OnLiteralRemoved;
    std::function<void(char Ch)> OnLiteralInserted;

    // A compile refuses expressions that would build more states than this,
    // or nest deeper than MaxNesting.
    static constexpr Integer MaxStates = 100000;
    static constexpr Integer MaxNesting = 1000;

private:
    friend class TcxRegExprAutomat;

    void CheckCompiled() const;
    void AddError(const AnsiString& Message, Integer Line, Integer Column);
    void AddError(const AnsiString& Message, const TcxLexem& Lexem);
    void RaiseErrors();
    void AutoAdvance();
    void LiteralInserted(char Ch);
    void LiteralRemoved();

    // Tokenizer.
    bool AtEnd() const { return FSourcePos >= FSource.size(); }
    char ReadChar();
    char PeekChar() const { return FSource[FSourcePos]; }
    void AddLexem(Byte Kind, const AnsiString& Text, Integer Line, Integer Column);
    void Tokenize();
    void TokenizeQuoted();
    void TokenizeEscape(Integer Line, Integer Column);
    void TokenizeEnumeration();
    void TokenizeBraces();

    // Parser.
    void Parse();
    bool HasLexem() const { return FNextLexem < FLexemList.size(); }
    const TcxLexem& PeekLexem() const { return FLexemList[FNextLexem]; }
    bool IsOperator(const TcxLexem& L, char Op) const { return L.Kind == lkOperator && L.Text[0] == Op; }
    bool ParseAlternative(TcxRegExprParserAlt* Alt, bool TopLevel, Integer Depth);
    TcxRegExprParserBlockItem* ParseBlock(const TcxLexem& Open, Integer Depth);
    TcxRegExprParserItem* ParseEnumeration();
    TcxRegExprItem* CreateItemOfKind(const TcxLexem& L, bool InEnumeration);
    void ApplyQuantifier(TcxRegExprParserAlt* Alt, char Op);
    bool ParseParameterQuantifier(Integer& Min, Integer& Max);
    void ExpandParameterQuantifier(TcxRegExprParserAlt* Alt, Integer Min, Integer Max, const TcxLexem& At,
                                   Integer Depth);
    TcxRegExprParserItem* BuildOptionalRepeats(TcxRegExprParserItem* Item, Integer Depth, Integer Max);

    AnsiString FSource;
    size_t FSourcePos = 0;
    Integer FCurrentLine = 1;
    Integer FCurrentColumn = 0;
    TcxRegExprErrors FErrorList;
    TcxLexems FLexemList;
    size_t FNextLexem = 0;
    std::vector<TcxRegExprParserBlockItem*> FBlockList;
    // Items replaced while parsing; kept until the compile ends because
    // FBlockList may still point into them.
    std::vector<std::unique_ptr<TcxRegExprParserItem>> FDiscarded;
    std::unique_ptr<TcxRegExprAutomat> FAutomaton;
    std::unique_ptr<TMemoryStream> FSourceStream;
    Integer FStateCount = 0;
    bool FNeverCompiled = true;
    bool FCompiled = false;
    bool FAutoComplete = false;
    bool FIgnoreCase = false;
};
