/*
 * Turns the text of a regular expression into lexems and runs the stages of a compile. Compile
 * loads the source, Tokenize cuts it into FLexemList, Parse works from that list, and the source
 * is kept for GetSource once both have passed. Quoted text, escapes, sets and braces have routines
 * of their own, which consume characters through ReadChar so that the shared position and the line
 * and column counters move together. Problems are gathered in FErrorList and raised between the
 * stages in one exception, so a caller can see several at once.
 */
#include "ui/editframework/cxRegExpr.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Stream.h"
#include "ui/editframework/cxRegExprAutomat.h"
#include "ui/foundation/cxClasses.h"



const TResStringRec scxRegExprEmptyEnumeration = {0, "scxRegExprEmptyEnumeration",
                                                   "Can't create empty enumeration"};
const TResStringRec scxRegExprSubrangeOrder = {
    0, "scxRegExprSubrangeOrder", "The starting character of the subrange must be less than the finishing one"};
// Used where the source ends before a hex digit, so there is no character to name;
// scxRegExprHexNumberExpected names the one that was found instead.
const TResStringRec scxRegExprHexNumberExpected0 = {0, "scxRegExprHexNumberExpected0",
                                                    "Hexadecimal number expected"};
const TResStringRec scxRegExprHexNumberExpected = {0, "scxRegExprHexNumberExpected",
                                                   "Hexadecimal number expected but '%s' found"};
const TResStringRec scxRegExprMissing = {0, "scxRegExprMissing", "Missing '%s'"};
const TResStringRec scxRegExprUnnecessary = {0, "scxRegExprUnnecessary", "Unnecessary '%s'"};
const TResStringRec scxRegExprIncorrectSpace = {0, "scxRegExprIncorrectSpace",
                                                "The space character is not allowed after '\\'"};
const TResStringRec scxRegExprNotCompiled = {0, "scxRegExprNotCompiled", "Regular expression is not compiled"};
const TResStringRec scxRegExprIncorrectParameterQuantifier = {0, "scxRegExprIncorrectParameterQuantifier",
                                                              "Incorrect parameter quantifier"};
const TResStringRec scxRegExprCantUseParameterQuantifier = {
    0, "scxRegExprCantUseParameterQuantifier", "The parameter quantifier cannot be applied here"};
const TResStringRec scxRegExprNotAssignedSourceStream = {0, "scxRegExprNotAssignedSourceStream",
                                                         "The source stream is not assigned"};
const TResStringRec scxRegExprEmptySourceStream = {0, "scxRegExprEmptySourceStream",
                                                   "The source stream is empty"};
const TResStringRec scxRegExprCantUsePlusQuantifier = {0, "scxRegExprCantUsePlusQuantifier",
                                                       "The '+' quantifier cannot be applied here"};
const TResStringRec scxRegExprCantUseStarQuantifier = {0, "scxRegExprCantUseStarQuantifier",
                                                       "The '*' quantifier cannot be applied here"};
const TResStringRec scxRegExprCantCreateEmptyAlt = {0, "scxRegExprCantCreateEmptyAlt",
                                                    "The alternative should not be empty"};
const TResStringRec scxRegExprCantCreateEmptyBlock = {0, "scxRegExprCantCreateEmptyBlock",
                                                      "The block should not be empty"};
const TResStringRec scxRegExprIllegalSymbol = {0, "scxRegExprIllegalSymbol", "Illegal '%s'"};
const TResStringRec scxRegExprIllegalQuantifier = {0, "scxRegExprIllegalQuantifier", "Illegal quantifier '%s'"};
const TResStringRec scxRegExprIllegalIntegerValue = {0, "scxRegExprIllegalIntegerValue", "Illegal integer value"};
const TResStringRec scxRegExprTooBigReferenceNumber = {0, "scxRegExprTooBigReferenceNumber",
                                                       "Too big reference number"};
const TResStringRec scxRegExprLine = {0, "scxRegExprLine", "Line"};
const TResStringRec scxRegExprChar = {0, "scxRegExprChar", "Char"};

namespace {

AnsiString Res(const TResStringRec& R) { return LoadLibraryResourceString(&R); }
// Fills the one '%s' of a message with a single character, so it suits just the messages that hold
// that placeholder.
AnsiString ResFmt(const TResStringRec& R, char C) { return Format(Res(R), {AnsiString(1, C)}); }

// NUL counts as blank here; a vertical tab (11) does not.
bool IsBlank(char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == ' '; }
bool IsDigitChar(char C) { return C >= '0' && C <= '9'; }

// Gives 0 to 15, or -1 for a character that is no hex digit, which TokenizeEscape tests before
// using the result.
Integer HexValue(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}


} // namespace

AnsiString TcxRegExprError::GetFullMessage() const {
    if (Line <= 0) return Message;
    AnsiString Result = Res(scxRegExprLine) + IntToStr(Line);
    if (Column > 0) Result += ", " + Res(scxRegExprChar) + IntToStr(Column);
    return Result + ": " + Message;
}

TcxRegExpr::TcxRegExpr() = default;

// The block list holds bare pointers to parser items, so it is emptied before anything they may
// point into is freed.
TcxRegExpr::~TcxRegExpr() {
    FBlockList.clear();
    FAutomaton.reset();
}

// Returns to the state of a new object, except that the auto-completion and case settings, the
// handlers and FNeverCompiled survive. The block pointers go before FDiscarded, whose items they
// may point into. The stream handed out by GetSource is freed here too.
void TcxRegExpr::ClearCompiled() {
    FSource.clear();
    FSourcePos = 0;
    FErrorList.Clear();
    FLexemList.clear();
    FNextLexem = 0;
    FBlockList.clear();
    FDiscarded.clear();
    FAutomaton.reset();
    FSourceStream.reset();
    FStateCount = 0;
    FCurrentLine = 1;
    FCurrentColumn = 0;
    FCompiled = false;
}

void TcxRegExpr::AddError(const AnsiString& Message, Integer Line, Integer Column) {
    FErrorList.Add(new TcxRegExprError(Line, Column, Message));
}

void TcxRegExpr::AddError(const AnsiString& Message, const TcxLexem& Lexem) {
    AddError(Message, Lexem.Line, Lexem.Column);
}

// The exception carries the address of FErrorList, not a copy, so a handler must read it while
// this object lives and before ClearCompiled or the next compile empties it.
void TcxRegExpr::RaiseErrors() { throw EcxRegExprError(&FErrorList); }

void TcxRegExpr::Compile(const AnsiString& Expression) {
    TStringStream Stream(Expression);
    Compile(&Stream);
}

// FCompiled turns true only after both stages have passed, so an error leaves the object
// uncompiled, with its errors and the lexems read so far still available.
void TcxRegExpr::Compile(TStream* Stream) {
    // The first compile finds the fields at their initial values and has nothing to clear.
    if (FNeverCompiled) FNeverCompiled = false;
    else ClearCompiled();
    if (!Stream) {
        AddError(Res(scxRegExprNotAssignedSourceStream), 0, 0);
        RaiseErrors();
    }
    const Int64 Size = Stream->GetSize();
    // The whole content is read wherever the caller left the position, which is not restored
    // afterwards.
    Stream->SetPosition(0);
    FSource.resize(static_cast<size_t>(Size));
    // Read may deliver fewer bytes than asked for; the second resize cuts the buffer to what
    // arrived.
    if (Size > 0) FSource.resize(static_cast<size_t>(Stream->Read(FSource.data(), static_cast<LongInt>(Size))));
    // An empty source counts as blank too, because the loop then finds nothing to disprove it.
    bool AllBlank = true;
    for (char C : FSource)
        if (!IsBlank(C)) {
            AllBlank = false;
            break;
        }
    if (AllBlank) {
        AddError(Res(scxRegExprEmptySourceStream), 0, 0);
        RaiseErrors();
    }
    Tokenize();
    // Stops here so that Parse does not work on a list with gaps, such as one from which a bad \x
    // escape was left out.
    if (FErrorList.Count() > 0) RaiseErrors();
    Parse();
    if (FErrorList.Count() > 0) RaiseErrors();
    FSourceStream.reset(new TMemoryStream);
    FSourceStream->Write(FSource.data(), static_cast<LongInt>(FSource.size()));
    FSourceStream->SetPosition(0);
    // Set before AutoAdvance, so the expression already counts as compiled while forced literals
    // are being inserted.
    FCompiled = true;
    if (FAutoComplete) AutoAdvance();
}

// The stream stays owned by this object, and each call rewinds it, so two readers would disturb
// each other's position.
TStream* TcxRegExpr::GetSource() {
    if (!FCompiled) return nullptr;
    FSourceStream->SetPosition(0);
    return FSourceStream.get();
}

// ---------------------------------------------------------------- tokenizer
char TcxRegExpr::ReadChar() {
    // The position is not checked here, so callers must test AtEnd first.
    const char C = FSource[FSourcePos++];
    // In a CR LF pair the CR raises the line and the LF puts the column back to 0, so the next
    // character is at column 1.
    if (C == 13) ++FCurrentLine;
    if (C == 10) FCurrentColumn = 0;
    else ++FCurrentColumn;
    return C;
}

// The caller supplies the position because a lexem may span several characters: \x41 is placed at
// its backslash, though the counters are past it by then.
void TcxRegExpr::AddLexem(Byte Kind, const AnsiString& Text, Integer Line, Integer Column) {
    TcxLexem L;
    L.Line = Line;
    L.Column = Column;
    L.Kind = Kind;
    L.Text = Text;
    FLexemList.push_back(std::move(L));
}

void TcxRegExpr::Tokenize() {
    Integer Depth = 0;
    while (!AtEnd()) {
        const char C = ReadChar();
        // Taken after ReadChar, this is the position of C itself; it is kept because the routines
        // below read on and move the counters.
        const Integer Line = FCurrentLine, Column = FCurrentColumn;
        if (IsBlank(C)) continue;
        switch (C) {
        case '(':
            ++Depth;
            AddLexem(lkOperator, "(", Line, Column);
            break;
        case ')':
            --Depth;
            AddLexem(lkOperator, ")", Line, Column);
            break;
        case '*':
        case '+':
        case '?':
        case '|': AddLexem(lkOperator, AnsiString(1, C), Line, Column); break;
        case '.': AddLexem(lkAny, ".", Line, Column); break;
        case '/': AddLexem(lkDateSeparator, "/", Line, Column); break;
        case ':': AddLexem(lkTimeSeparator, ":", Line, Column); break;
        case '\'': TokenizeQuoted(); break;
        case '[':
            AddLexem(lkOperator, "[", Line, Column);
            TokenizeEnumeration();
            break;
        case '{':
            AddLexem(lkOperator, "{", Line, Column);
            TokenizeBraces();
            break;
        case '\\': TokenizeEscape(Line, Column); break;
        default: AddLexem(lkChar, AnsiString(1, C), Line, Column); break;
        }
    }
    // Compares totals: "(()" ends at 1 and "())" at -1. Quoted, escaped and bracketed parentheses
    // are consumed elsewhere and do not count. No single character is to blame, hence position 0.
    if (Depth > 0) AddError(ResFmt(scxRegExprMissing, ')'), 0, 0);
    else if (Depth < 0) AddError(ResFmt(scxRegExprUnnecessary, ')'), 0, 0);
}

// Starts after the opening quote. Each character becomes an lkChar of its own, operators and
// blanks included, so 'a+' gives the literals a and +, while an empty pair adds nothing.
void TcxRegExpr::TokenizeQuoted() {
    for (;;) {
        if (AtEnd()) {
            AddError(ResFmt(scxRegExprMissing, '\''), FCurrentLine, FCurrentColumn + 1);
            return;
        }
        const char C = ReadChar();
        if (C == '\'') {
            // A doubled quote stands for one: in 'a''b' the quote after a sees another behind it,
            // consumes that and falls through to AddLexem. AtEnd has to be tested first, since
            // PeekChar does not check the position.
            if (AtEnd() || PeekChar() != '\'') return;
            ReadChar();
        }
        AddLexem(lkChar, AnsiString(1, C), FCurrentLine, FCurrentColumn);
    }
}

void TcxRegExpr::TokenizeEscape(Integer Line, Integer Column) {
    if (AtEnd()) return;
    const char C = ReadChar();
    // One digit is taken, so \12 is a reference to block 1 followed by the literal 2. \0 is
    // outside this range and ends in the default case as the literal 0.
    if (C >= '1' && C <= '9') {
        AddLexem(lkBackReference, AnsiString(1, C), Line, Column);
        return;
    }
    if (IsBlank(C)) {
        AddError(Res(scxRegExprIncorrectSpace), FCurrentLine, FCurrentColumn);
        return;
    }
    switch (C) {
    case 'd': AddLexem(lkDigit, "d", Line, Column); return;
    case 'D': AddLexem(lkNotDigit, "D", Line, Column); return;
    case 'w': AddLexem(lkWordChar, "w", Line, Column); return;
    case 'W': AddLexem(lkNotWordChar, "W", Line, Column); return;
    case 's': AddLexem(lkBlank, "s", Line, Column); return;
    case 'S': AddLexem(lkNotBlank, "S", Line, Column); return;
    case 't': AddLexem(lkChar, AnsiString(1, 9), Line, Column); return;
    case 'n': AddLexem(lkChar, AnsiString(1, 10), Line, Column); return;
    case 'r': AddLexem(lkChar, AnsiString(1, 13), Line, Column); return;
    case 'f': AddLexem(lkChar, AnsiString(1, 12), Line, Column); return;
    case 'a': AddLexem(lkChar, AnsiString(1, 7), Line, Column); return;
    case 'e': AddLexem(lkChar, AnsiString(1, 27), Line, Column); return;
    // Reads exactly two digits: \x41 gives 4, then 4 * 16 + 1 = 65, the letter A. In \x412 the
    // last 2 is a literal of its own.
    case 'x': {
        Integer Value = 0;
        for (Integer I = 0; I < 2; ++I) {
            if (AtEnd()) {
                AddError(Res(scxRegExprHexNumberExpected0), FCurrentLine, FCurrentColumn + 1);
                return;
            }
            const char H = ReadChar();
            const Integer V = HexValue(H);
            if (V < 0) {
                AddError(ResFmt(scxRegExprHexNumberExpected, H), FCurrentLine, FCurrentColumn);
                return;
            }
            Value = Value * 16 + V;
        }
        AddLexem(lkChar, AnsiString(1, static_cast<char>(Value)), Line, Column);
        return;
    }
    default: AddLexem(lkChar, AnsiString(1, C), Line, Column); return;
    }
}

// Starts after '[' and runs through the closing ']'. Blanks are skipped, so a space in the set has
// to be quoted or written as \x20 or \s. Characters such as * and ( are plain literals here.
void TcxRegExpr::TokenizeEnumeration() {
    bool First = true;
    for (;;) {
        while (!AtEnd() && IsBlank(PeekChar())) ReadChar();
        if (AtEnd()) {
            AddError(ResFmt(scxRegExprMissing, ']'), FCurrentLine, FCurrentColumn + 1);
            return;
        }
        const char C = ReadChar();
        const Integer Line = FCurrentLine, Column = FCurrentColumn;
        // The first character that is not blank clears First, whatever it is, so ^ is an operator
        // in [^a] and a literal in [a^].
        const bool WasFirst = First;
        First = false;
        switch (C) {
        case '\'': TokenizeQuoted(); continue;
        case '/': AddLexem(lkDateSeparator, "/", Line, Column); continue;
        case ':': AddLexem(lkTimeSeparator, ":", Line, Column); continue;
        case '\\': TokenizeEscape(Line, Column); continue;
        case ']': AddLexem(lkOperator, "]", Line, Column); return;
        default: break;
        }
        if (WasFirst && C == '^') {
            AddLexem(lkOperator, "^", Line, Column);
            continue;
        }
        // A dash that comes first, as in [-a], skips this branch and is a literal. Otherwise the
        // next character decides: before ']' the dash is a literal, as in [a-], and elsewhere a
        // range operator, as in [a-z]. The look ahead reads FSource directly, so the position and
        // counters stay put. If the source ends there, the next round reports the missing ']'.
        if (!WasFirst && C == '-') {
            size_t P = FSourcePos;
            while (P < FSource.size() && IsBlank(FSource[P])) ++P;
            const bool BeforeClose = P < FSource.size() && FSource[P] == ']';
            AddLexem(BeforeClose ? lkChar : lkOperator, "-", Line, Column);
            continue;
        }
        AddLexem(lkChar, AnsiString(1, C), Line, Column);
    }
}

// {2, 10} gives the number 2, a comma, the number 10 and the closing brace. Numbers stay text;
// their size and order are not judged here. An illegal character is reported and skipped, so later
// errors in the same braces are found as well.
void TcxRegExpr::TokenizeBraces() {
    for (;;) {
        while (!AtEnd() && IsBlank(PeekChar())) ReadChar();
        if (AtEnd()) {
            AddError(ResFmt(scxRegExprMissing, '}'), FCurrentLine, FCurrentColumn + 1);
            return;
        }
        const char C = ReadChar();
        const Integer Line = FCurrentLine, Column = FCurrentColumn;
        if (IsDigitChar(C)) {
            AnsiString Number(1, C);
            while (!AtEnd() && IsDigitChar(PeekChar())) Number += ReadChar();
            AddLexem(lkNumber, Number, Line, Column);
        } else if (C == ',')
            AddLexem(lkOperator, ",", Line, Column);
        else if (C == '}') {
            AddLexem(lkOperator, "}", Line, Column);
            return;
        } else
            AddError(ResFmt(scxRegExprIllegalSymbol, C), Line, Column);
    }
}
