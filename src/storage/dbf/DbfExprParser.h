// TCustomExpressionParser: compiles a dBase-style expression (index keys,
// filters) once into a post-order evaluation list and runs it on demand.
// The value stands at the start of the result buffer afterwards: text
// zero-terminated, numbers and booleans in binary (4 bytes integer, 8 bytes
// large integer, float and date-time, 1 byte boolean).
//
// Precedence (smaller binds tighter): * / 20; + - 40; comparisons 80;
// NOT 85; AND 90; OR 100. Binary operators of one level group from the left.
// A chain of one operator may be any length; brackets, calls and prefix
// operators nest at most 256 levels ("Expression nested too deeply").
#pragma once

#include "storage/dbf/ExprWords.h"

#include <memory>
#include <vector>

constexpr Integer MaxArgs = 6;

// One operator, function call, constant or variable of the compiled tree.
// Args[i] are the argument buffers the children write into.
struct TExprNode : public TExpressionRec {
    TExprNode();
    ~TExprNode();
    TExprNode(const TExprNode&) = delete;
    TExprNode& operator=(const TExprNode&) = delete;

    void FreeArgBuffers();
    // Number of arguments present.
    Integer ArgCount() const;

    TExprFunc Func = nullptr;
    bool StartsBuffer = false;
    bool WrittenAsCall = false;
    char* ArgsPos[MaxArgs] = {};
    Integer ArgsSize[MaxArgs] = {};
    TValueKind ArgsType[MaxArgs];
    TExprNode* ArgList[MaxArgs] = {};
    // The destination cells this node writes into.
    char** DestStart = nullptr;
    char** DestPos = nullptr;
    std::unique_ptr<TDynamicType> View;
};

class TCustomExpressionParser : public TObject {
    K_CLASS(TCustomExpressionParser, TObject)
public:
    TCustomExpressionParser();
    ~TCustomExpressionParser() override;

    // Requires: the derived constructor calls this once it can register words.
    void Init();

    virtual TExprNode* NewNode();
    virtual void RegisterWords() = 0;
    // Must put a variable named Name into the word list or raise.
    virtual void ResolveUnknownName(const AnsiString& Name) = 0;
    virtual AnsiString GetText() = 0;
    virtual TValueKind GetResultKind();
    virtual void ClearCompiled();

    // An empty text leaves what was compiled before.
    void Compile(const AnsiString& Text);
    void Run();
    // The value of the last Run.
    char* GetResultBuffer() const { return FResultStart; }
    // Bytes written by the last Run (the text length for strings).
    Integer GetResultLength() const { return static_cast<Integer>(FResultPos - FResultStart); }
    bool IsCompiled() const { return !FEvalList.empty(); }

    TExprWord* DefineIntegerVariable(const AnsiString& AVarName, Integer* AValue);
    TExprWord* DefineLargeIntVariable(const AnsiString& AVarName, Int64* AValue);
    TExprWord* DefineDateTimeVariable(const AnsiString& AVarName, double* AValue);
    TExprWord* DefineBooleanVariable(const AnsiString& AVarName, Byte* AValue);
    TExprWord* DefineFloatVariable(const AnsiString& AVarName, double* AValue);
    TExprWord* DefineStringVariable(const AnsiString& AVarName, char** AValue);

    TExpressList* GetWordsList() const { return FWordsList; }
    bool GetFold() const { return FFold; }
    void SetFold(bool Value) { FFold = Value; }

protected:
    TExprWord* AddVariable(TExprWord* Word);

    char FHexChar = '$';
    char FArgSeparator = ',';
    char FDecimalSeparator = '.';
    bool FFold = true;
    TOCollection* FConstantsList;
    TExpressList* FWordsList;
    TValueKind FResultKind = vkUnknown;

private:
    void Tokenize(const AnsiString& Text, std::vector<TExprWord*>& Tokens);
    void CheckTokens(std::vector<TExprWord*>& Tokens);
    TExprNode* BuildTree(const std::vector<TExprWord*>& Tokens, Integer First, Integer Last);
    TExprNode* MakeNode(TExprWord* Word);
    void ResolveTree(TExprNode* Root);
    void ResolveNode(TExprNode* Node);
    Integer CheckNode(TExprNode* Node);
    TExprNode* FoldConstants(TExprNode* Root);
    // Requires: Node has no variable below it and a kind a constant can hold.
    TExprNode* FoldConstant(TExprNode* Node);
    void LinkNodes(TExprNode* Node, char** Start, char** Pos, Integer* Size, std::vector<TExprNode*>& List);
    static void RunList(const std::vector<TExprNode*>& List);

    char* FResultStart = nullptr;
    char* FResultPos = nullptr;
    Integer FResultSize = 0;
    std::unique_ptr<TDynamicType> FResultView;
    std::vector<std::unique_ptr<TExprNode>> FNodes; // every node of the current compile
    std::vector<TExprNode*> FEvalList;
    // Levels of BuildTree under way (bounded: see MaxNesting).
    Integer FNesting = 0;
};

// The global word tables, built at first use and kept for the program's life.
TExpressList* CommonWords();
TExpressList* CaseInsensitiveCompares();
TExpressList* CaseInsensitiveEquals();
TExpressList* CaseInsensitivePatternEquals();
TExpressList* CaseSensitiveCompares();
TExpressList* CaseSensitiveEquals();
TExpressList* CaseSensitivePatternEquals();
