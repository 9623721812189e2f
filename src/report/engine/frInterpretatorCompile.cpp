// The script compiler: source text to p-code lines (see frInterpretator.h).
#include "report/engine/frInterpretator.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

#include <deque>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr char pcIf = 1, pcGoto = 2, pcCall = 3;
// Two characters hold a target; longer p-code cannot be addressed.
constexpr size_t MaxPCodeLines = 0xFFFF;
// The target of a goto whose label is not defined: past any p-code.
constexpr size_t NoTarget = 0xFFFF;

struct TCompileError {
    size_t Position;
    AnsiString Message;
};

bool IsLetter(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}
bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}
bool IsIdentChar(char C) {
    return IsLetter(C) || IsDigit(C) || C == '_' || C == '.';
}

AnsiString Target(size_t Index) {
    AnsiString T(2, '\0');
    T[0] = static_cast<char>(Index & 0xFF);
    T[1] = static_cast<char>((Index >> 8) & 0xFF);
    return T;
}

// The script as one text: each line ended by CR, tabs as blanks. Comments
// are left for the compiler, which meets them only between words.
AnsiString JoinScript(TStrings* Script) {
    AnsiString Buf;
    for (Integer I = 0; I < Script->GetCount(); ++I) {
        Buf += Script->Get(I);
        Buf += '\r';
    }
    for (char& C : Buf)
        if (C == '\t') C = ' ';
    return Buf;
}

class TScriptCompiler {
public:
    TScriptCompiler(AnsiString& Buffer, std::deque<AnsiString>& PCode) : FBuf(Buffer), FCode(PCode) {}

    void CompileTopLevel() {
        SkipBlanks();
        if (FPos < FBuf.size()) Statement(0);
    }

    // Puts the label targets into the gotos and converts every expression
    // to postfix.
    void Finish(TfrParser& Parser) {
        for (size_t Line : FGotoLines) {
            AnsiString& L = FCode[Line];
            auto It = FLabels.find(L.substr(1) + ":");
            L = AnsiString(1, pcGoto) + Target(It != FLabels.end() ? It->second : NoTarget);
        }
        for (AnsiString& L : FCode) {
            try {
                if (L[0] == pcIf)
                    L = L.substr(0, 3) + Parser.ConvertToPostfix(L.substr(3));
                else if (L[0] == pcCall)
                    L = L.substr(0, 1) + Parser.ConvertToPostfix(L.substr(1));
                else if (L[0] != pcGoto) {
                    size_t Blank = L.find(' ');
                    L = L.substr(0, Blank + 1) + Parser.ConvertToPostfix(L.substr(Blank + 1));
                }
            } catch (const Exception& E) {
                // The line stays in place (the targets count lines) and does
                // nothing.
                L = AnsiString(1, pcCall);
                if (FFinishError.empty())
                    FFinishError = E.GetMessage().empty() ? "Need \")\" here" : E.GetMessage();
            }
        }
    }

    // A text the conversion refused, for the error list.
    AnsiString FFinishError;

private:
    // At the end of the text the error stands after the last word, not on
    // a line after it.
    [[noreturn]] void Fail(const AnsiString& Message) {
        size_t At = FPos;
        if (At >= FBuf.size())
            while (At > 0 && static_cast<unsigned char>(FBuf[At - 1]) <= ' ')
                --At;
        throw TCompileError{At, Message};
    }

    char Peek(size_t Ahead = 0) const { return FPos + Ahead < FBuf.size() ? FBuf[FPos + Ahead] : '\0'; }

    // Blanks and the comments met where the next word starts. A quoted
    // constant or a bracketed name is read whole by its own reader, so a
    // '{' or "//" inside one stays text.
    void SkipBlanks() {
        for (;;) {
            while (FPos < FBuf.size() && static_cast<unsigned char>(FBuf[FPos]) <= ' ')
                ++FPos;
            if (Peek() == '{') {
                size_t I = FPos;
                for (; I < FBuf.size() && FBuf[I] != '}'; ++I)
                    if (FBuf[I] != '\r') FBuf[I] = ' ';
                if (I < FBuf.size()) FBuf[I] = ' ';
            } else if (Peek() == '/' && Peek(1) == '/') {
                for (size_t I = FPos; I < FBuf.size() && FBuf[I] != '\r'; ++I)
                    FBuf[I] = ' ';
            } else {
                return;
            }
        }
    }

    // The next run of characters above the blank, upper-cased, unread. A
    // comment glued to it ends it ("end;// done" is END;).
    AnsiString PeekWord() {
        SkipBlanks();
        size_t End = FPos;
        while (End < FBuf.size() && static_cast<unsigned char>(FBuf[End]) > ' ' && FBuf[End] != '{' &&
               !(FBuf[End] == '/' && End + 1 < FBuf.size() && FBuf[End + 1] == '/'))
            ++End;
        return UpperCase(FBuf.substr(FPos, End - FPos));
    }

    // A keyword or operator word at the position, followed by no identifier
    // character.
    bool AtWord(const char* Word) {
        size_t N = std::char_traits<char>::length(Word);
        if (FPos + N > FBuf.size()) return false;
        for (size_t I = 0; I < N; ++I)
            if (UpCase(FBuf[FPos + I]) != Word[I]) return false;
        return !IsIdentChar(Peek(N));
    }

    static char UpCase(char C) { return C >= 'a' && C <= 'z' ? char(C - 32) : C; }

    size_t Emit(const AnsiString& Line) {
        if (FCode.size() >= MaxPCodeLines) Fail("Script too long");
        FCode.push_back(Line);
        return FCode.size() - 1;
    }

    void SetTarget(size_t Line, size_t Index) {
        FCode[Line][1] = static_cast<char>(Index & 0xFF);
        FCode[Line][2] = static_cast<char>((Index >> 8) & 0xFF);
    }

    void Enter(int& Depth, int Limit, const char* Message) {
        if (++Depth > Limit) Fail(Message);
    }

    // --- statements ----------------------------------------------------------

    void Statement(int Depth) {
        Enter(Depth, TfrInterpretator::MaxStatementNesting, "Statements nested too deeply");
        // Labels before the statement name it; any number of them nest
        // nothing.
        while (Label()) {
        }
        AnsiString W = PeekWord();
        if (FPos >= FBuf.size()) return;
        if (W == "BEGIN") return Block(Depth);
        if (W == "IF") return IfStatement(Depth);
        if (W == "REPEAT") return RepeatStatement(Depth);
        if (W == "WHILE") return WhileStatement(Depth);
        if (W == "FOR") return ForStatement(Depth);
        if (W == "GOTO") return GotoStatement();
        if (W == "END" || W == "END;" || W == "UNTIL") return;
        SimpleStatement();
    }

    // Digits directly followed by ':' (not ":="): the label names the next
    // p-code line; a label defined again keeps its first line.
    bool Label() {
        SkipBlanks();
        size_t End = FPos;
        while (End < FBuf.size() && IsDigit(FBuf[End]))
            ++End;
        if (End == FPos || End >= FBuf.size() || FBuf[End] != ':' ||
            (End + 1 < FBuf.size() && FBuf[End + 1] == '='))
            return false;
        FLabels.emplace(FBuf.substr(FPos, End + 1 - FPos), FCode.size());
        FPos = End + 1;
        return true;
    }

    void Block(int Depth) {
        FPos += 5; // BEGIN
        for (;;) {
            Statement(Depth);
            SkipBlanks();
            if (Peek() == ';') {
                ++FPos;
                continue;
            }
            AnsiString W = PeekWord();
            if (W == "END" || W == "END;") {
                FPos += 3; // a ';' after it belongs to the enclosing statement
                return;
            }
            Fail("Need \";\" or \"end\" here");
        }
    }

    void IfStatement(int Depth) {
        FPos += 2;
        AnsiString Condition = Expression();
        if (PeekWord() != "THEN") Fail("Need \"then\" here");
        FPos += 4;
        size_t Jump = Emit(AnsiString(1, pcIf) + "  " + Condition);
        Statement(Depth);
        if (PeekWord() == "ELSE") {
            FPos += 4;
            size_t Skip = Emit(AnsiString(1, pcGoto) + "  ");
            SetTarget(Jump, FCode.size());
            Statement(Depth);
            SetTarget(Skip, FCode.size());
        } else {
            SetTarget(Jump, FCode.size());
        }
    }

    void RepeatStatement(int Depth) {
        FPos += 6;
        size_t Start = FCode.size();
        for (;;) {
            Statement(Depth);
            SkipBlanks();
            if (Peek() == ';') {
                ++FPos;
                continue;
            }
            if (PeekWord() == "UNTIL") {
                FPos += 5;
                Emit(AnsiString(1, pcIf) + Target(Start) + Expression());
                return;
            }
            Fail("Need \";\" or \"until\" here");
        }
    }

    void WhileStatement(int Depth) {
        FPos += 5;
        AnsiString Condition = Expression();
        if (PeekWord() != "DO") Fail("Need \"do\" here");
        FPos += 2;
        size_t Start = Emit(AnsiString(1, pcIf) + "  " + Condition);
        Statement(Depth);
        Emit(AnsiString(1, pcGoto) + Target(Start));
        SetTarget(Start, FCode.size());
    }

    void ForStatement(int Depth) {
        FPos += 3;
        SkipBlanks();
        size_t NameStart = FPos;
        while (IsIdentChar(Peek()))
            ++FPos;
        AnsiString Name = FBuf.substr(NameStart, FPos - NameStart);
        if (Name.empty() || !IsLetter(Name[0])) Fail("Need \":=\" here");
        SkipBlanks();
        if (Peek() != ':' || Peek(1) != '=') Fail("Need \":=\" here");
        FPos += 2;
        AnsiString From = Expression();
        if (PeekWord() != "TO") Fail("Need \"to\" here");
        FPos += 2;
        AnsiString To = Expression();
        if (PeekWord() != "DO") Fail("Need \"do\" here");
        FPos += 2;
        Emit(Name + " " + From);
        size_t Start = Emit(AnsiString(1, pcIf) + "  " + Name + "<=" + To);
        Statement(Depth);
        Emit(Name + " " + Name + "+1");
        Emit(AnsiString(1, pcGoto) + Target(Start));
        SetTarget(Start, FCode.size());
    }

    void GotoStatement() {
        FPos += 4;
        SkipBlanks();
        size_t Start = FPos;
        while (IsDigit(Peek()))
            ++FPos;
        if (FPos == Start) Fail("\"goto\" label must be a number");
        FGotoLines.push_back(Emit(AnsiString(1, pcGoto) + FBuf.substr(Start, FPos - Start)));
    }

    // An assignment, a call, or a bare name.
    void SimpleStatement() {
        size_t Start = FPos;
        AnsiString Name, Index;
        bool Designator = IsLetter(Peek());
        bool Indexed = false;
        if (Designator) {
            while (IsIdentChar(Peek()))
                ++FPos;
            Name = FBuf.substr(Start, FPos - Start);
            if (Peek() == '[') {
                ++FPos;
                Index = Expression();
                SkipBlanks();
                if (Peek() != ']') Fail("Need \"]\" here");
                ++FPos;
                Indexed = true;
            } else if (Peek() == '(') {
                Designator = false;
            }
        }
        if (!Designator) {
            FPos = Start;
            Emit(AnsiString(1, pcCall) + Expression());
            return;
        }
        SkipBlanks();
        if (Peek() == ':' && Peek(1) == '=') {
            FPos += 2;
            AnsiString Value = Expression();
            if (Indexed)
                Emit(AnsiString(1, pcCall) + "SETARRAY(" + Name + ", " + Index + ", " + Value + ")");
            else
                Emit(Name + " " + Value);
            return;
        }
        AnsiString W = PeekWord();
        if (!Indexed && (Peek() == ';' || W == "END" || W == "END;" || W == "ELSE")) {
            Emit(AnsiString(1, pcCall) + Name + "(0)");
            return;
        }
        Fail("Need \":=\" here");
    }

    // --- expressions: only their extent is found here ------------------------

    AnsiString Expression() {
        SkipBlanks();
        size_t Start = FPos;
        Expr(0);
        return Trim(FBuf.substr(Start, FPos - Start));
    }

    void Expr(int Depth) {
        Enter(Depth, TfrParser::MaxNesting, "Expression nested too deeply");
        SimpleExpr(Depth);
        SkipBlanks();
        char C = Peek(), N = Peek(1);
        if ((C == '>' && N == '=') || (C == '<' && (N == '=' || N == '>')))
            FPos += 2;
        else if (C == '<' || C == '=' || C == '>')
            FPos += 1;
        else
            return;
        SimpleExpr(Depth);
    }

    void SimpleExpr(int Depth) {
        for (;;) {
            Term(Depth);
            SkipBlanks();
            if (Peek() == '+' || Peek() == '-')
                FPos += 1;
            else if (AtWord("OR"))
                FPos += 2;
            else
                return;
        }
    }

    void Term(int Depth) {
        for (;;) {
            Factor(Depth);
            SkipBlanks();
            if (Peek() == '*' || Peek() == '/')
                FPos += 1;
            else if (AtWord("AND") || AtWord("MOD"))
                FPos += 3;
            else
                return;
        }
    }

    void Factor(int Depth) {
        SkipBlanks();
        char C = Peek();
        if (C == '(') {
            ++FPos;
            Expr(Depth);
            SkipBlanks();
            if (Peek() != ')') Fail("Need \")\" here");
            ++FPos;
        } else if (C == '[') {
            Bracket();
        } else if (C == '+' || C == '-') {
            ++FPos;
            Expr(Depth);
        } else if (AtWord("NOT")) {
            FPos += 3;
            Expr(Depth);
        } else if (C == '\'') {
            ++FPos;
            while (FPos < FBuf.size()) {
                if (FBuf[FPos] == '\'') {
                    if (Peek(1) != '\'') break;
                    ++FPos;
                }
                ++FPos;
            }
            if (FPos < FBuf.size()) ++FPos; // an unterminated one runs to the end
        } else if (IsDigit(C)) {
            while (IsDigit(Peek()))
                ++FPos;
            if (Peek() == '.') {
                ++FPos;
                while (IsDigit(Peek()))
                    ++FPos;
            }
        } else if (IsLetter(C)) {
            while (IsIdentChar(Peek()))
                ++FPos;
            if (Peek() == '[') {
                ++FPos;
                Expr(Depth);
                SkipBlanks();
                if (Peek() != ']') Fail("Need \"]\" here");
                ++FPos;
            } else if (Peek() == '(') {
                Arguments(Depth);
            }
        }
    }

    void Arguments(int Depth) {
        ++FPos; // (
        for (;;) {
            Expr(Depth);
            SkipBlanks();
            if (Peek() == ',') {
                ++FPos;
                continue;
            }
            if (Peek() == ')') {
                ++FPos;
                return;
            }
            Fail("Need \",\" or \")\" here");
        }
    }

    // [ ... ] up to the matching bracket; brackets inside quotes do not count.
    void Bracket() {
        int Count = 0;
        bool InDouble = false, InSingle = false;
        for (; FPos < FBuf.size(); ++FPos) {
            char C = FBuf[FPos];
            if (C == '"' && !InSingle)
                InDouble = !InDouble;
            else if (C == '\'' && !InDouble)
                InSingle = !InSingle;
            else if (!InDouble && !InSingle) {
                if (C == '[')
                    ++Count;
                else if (C == ']' && --Count == 0) {
                    ++FPos;
                    return;
                }
            }
        }
        Fail("Need \"]\" here");
    }

    // Comments met are blanked in place (line ends kept), so that positions
    // stay those of the script as written.
    AnsiString& FBuf;
    std::deque<AnsiString>& FCode;
    size_t FPos = 0;
    std::map<AnsiString, size_t> FLabels;
    std::vector<size_t> FGotoLines;
};

// "Line L/C: message" with L and C counted from 1 in the script as written.
AnsiString ErrorLine(const AnsiString& Buf, size_t Position, const AnsiString& Message) {
    Integer Line = 1;
    size_t LineStart = 0;
    for (size_t I = 0; I < Position && I < Buf.size(); ++I)
        if (Buf[I] == '\r') {
            ++Line;
            LineStart = I + 1;
        }
    return "Line " + IntToStr(Line) + "/" + IntToStr(Integer(Position - LineStart + 1)) + ": " + Message;
}

} // namespace

void TfrInterpretator::PrepareScript(TStrings* Script, TStrings* PCode, TStrings* Errors) {
    AnsiString Buf = JoinScript(Script);
    PCode->Clear();
    Errors->Clear();
    std::deque<AnsiString> Code; // chunked: no long block copied as it grows
    TScriptCompiler Compiler(Buf, Code);
    try {
        Compiler.CompileTopLevel();
    } catch (const TCompileError& E) {
        Errors->Add(ErrorLine(Buf, E.Position, E.Message));
    }
    Compiler.Finish(FParser);
    if (Errors->GetCount() == 0 && !Compiler.FFinishError.empty())
        Errors->Add("Line 1/1: " + Compiler.FFinishError);
    PCode->BeginUpdate();
    // One block of the final size: growing a long list step by step costs
    // a fresh mapping of memory at every step.
    PCode->SetCapacity(Integer(Code.size()));
    for (AnsiString& L : Code)
        PCode->Add(L);
    PCode->EndUpdate();
}
