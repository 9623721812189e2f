/*
 * Scans an expression from left to right and adds the text of each matching call it meets to
 * FSplitTo. Bracket contents, call arguments and variable values are searched by recursion through
 * SplitNested, one level deeper each time. Positions count from 1, hence the I - 1 wherever the
 * string is indexed.
 */
#include "report/engine/frFunctionSplitter.h"

#include "report/engine/frVariables.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

TfrFunctionSplitter::TfrFunctionSplitter(TStrings* MatchFuncs, TStrings* SplitTo, TfrVariables* Variables)
    : FMatchFuncs(MatchFuncs), FSplitTo(SplitTo), FVariables(Variables) {}

void TfrFunctionSplitter::Split(const AnsiString& Text) {
    SplitNested(Text, 0);
}

bool TfrFunctionSplitter::VariableText(const AnsiString& Name, AnsiString& Value) const {
    if (!FVariables) return false;
    Integer I = FVariables->IndexOf(Name);
    if (I < 0) return false;
    Value = VarToStr(FVariables->GetValueByIndex(I));
    return true;
}

void TfrFunctionSplitter::SplitNested(const AnsiString& Source, int Depth) {
    // Also ends variables whose values name each other, which would otherwise recurse without end.
    if (Depth > TfrParser::MaxNesting) throw EParserError("Expression nested too deeply");
    AnsiString Text = Trim(Source);
    if (!Text.empty() && Text[0] == '\'') return;
    Integer Len = Integer(Text.size());
    Integer I = 1;
    while (I <= Len) {
        if (Text[size_t(I - 1)] == '[') {
            Integer Start = I, End;
            AnsiString Inner = ExtractBracketedExpression(Text, Start, End);
            AnsiString Value;
            if (VariableText(Inner, Value)) Inner = Value;
            SplitNested(Inner, Depth + 1);
            I = End + 1;
            continue;
        }
        Integer TokenStart = I;
        AnsiString Token = FParser.ReadToken(Text, I);
        // Where the token itself begins, past the blanks ReadToken skipped.
        TokenStart = I - Integer(Token.size());
        char Next = I <= Len ? Text[size_t(I - 1)] : '\0';
        if (Next == '(') {
            AnsiString P1, P2, P3;
            FParser.ReadArguments(Text, I, P1, P2, P3);
            // The arguments are searched before the call itself is added, which puts inner calls
            // first; among the arguments, calls in the third come before those in the first.
            SplitNested(P3, Depth + 1);
            SplitNested(P2, Depth + 1);
            SplitNested(P1, Depth + 1);
            if (FMatchFuncs->IndexOf(Token) >= 0)
                FSplitTo->Add(Text.substr(size_t(TokenStart - 1), size_t(I - TokenStart)));
            continue;
        }
        AnsiString Value;
        if (VariableText(Token, Value)) {
            SplitNested(Value, Depth + 1);
            continue;
        }
        // The reader skipped the blanks before a bracket: take it next.
        if (Next == '[') continue;
        switch (Next) {
        case '\r':
        case ' ':
        case '*':
        case '+':
        case '-':
        case '/':
        case '<':
        case '=':
        case '>':
            ++I;
            continue;
        default:
            break;
        }
        // With neither a token nor a separator the next pass would stop at the same character, so
        // the scan ends.
        if (Token.empty()) break;
    }
}
