// Expression words: the tokens an index key or filter expression is built
// from (constants, variables, brackets, comma, operators, functions), the
// collections that hold them, the growable result buffer and the
// integer-to-text routines shared with the field writer and the key encoder.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/List.h"

#include <cstdint>

enum TValueKind : Byte {
    vkInteger,
    vkString,
    vkBoolean,
    vkLargeInt,
    vkFloat,
    vkDateTime,
    vkLeftBracket,
    vkRightBracket,
    vkComma,
    vkUnknown
};

// The kind a signature letter stands for ("I", "S", "B", "L", "F", "D").
TValueKind KindOfSignatureLetter(char Letter);

K_EXCEPTION(EParserException, Exception);

// Owns its items.
class TOCollection : public TList {
    K_CLASS(TOCollection, TList)
public:
    ~TOCollection() override;
    virtual void FreeItem(Pointer Item);
    void DeleteAt(Integer Index);
    void Remove(Pointer Item);
    // Frees every item; the count is reset even when a FreeItem raises.
    void FreeAll();
};

class TNoOwnerCollection : public TOCollection {
    K_CLASS(TNoOwnerCollection, TOCollection)
public:
    ~TNoOwnerCollection() override;
    void FreeItem(Pointer Item) override;
};

class TSortedCollection : public TOCollection {
    K_CLASS(TSortedCollection, TOCollection)
public:
    virtual Integer Compare(Pointer Key1, Pointer Key2) = 0;
    virtual Integer IndexOf(Pointer Item);
    virtual void Insert(Pointer Item);
    virtual void ReplaceByKey(Pointer Item);
    virtual Pointer KeyOf(Pointer Item) { return Item; }
    // Lower bound of Key; true when the item there has that key.
    virtual bool Search(Pointer Key, Integer& Index);
    void InsertRange(TList* List, Integer First, Integer Last);
};

class TExprCollection : public TNoOwnerCollection {
    K_CLASS(TExprCollection, TNoOwnerCollection)
};

class TExprWord;

// The words with a short name, keyed by it.
class TExpressShortList : public TSortedCollection {
    K_CLASS(TExpressShortList, TSortedCollection)
public:
    ~TExpressShortList() override;
    Integer Compare(Pointer Key1, Pointer Key2) override;
    Pointer KeyOf(Pointer Item) override;
    void FreeItem(Pointer Item) override;
};

// A dictionary of words by name, case-blind for ASCII letters. Words are
// shared between lists and counted; the last list to drop one frees it.
class TExpressList : public TSortedCollection {
    K_CLASS(TExpressList, TSortedCollection)
public:
    TExpressList();
    ~TExpressList() override;
    Integer Compare(Pointer Key1, Pointer Key2) override;
    Pointer KeyOf(Pointer Item) override;
    void Insert(Pointer Item) override;
    void FreeItem(Pointer Item) override;
    // Key: a pointer to an AnsiString.
    bool Search(Pointer Key, Integer& Index) override;
    TExpressShortList* GetShortList() const { return FShortList; }

private:
    TExpressShortList* FShortList;
};

// A view on a buffer owned elsewhere: start, write position and capacity.
class TDynamicType : public TObject {
    K_CLASS(TDynamicType, TObject)
public:
    // The three cells belong to the caller; Memory is allocated with new[].
    TDynamicType(char** DestPtr, char** DestPos, Integer* Size)
        : FMemory(DestPtr), FMemoryPos(DestPos), FSize(Size) {}
    void AssureSpace(Integer ASize);
    void Resize(Integer NewSize, bool Exact);
    void Append(const char* Source, Integer Length);

    char* GetMemory() const { return *FMemory; }
    char* GetMemoryPos() const { return *FMemoryPos; }
    Integer GetSize() const { return *FSize; }

private:
    char** FMemory;
    char** FMemoryPos;
    Integer* FSize;
};

struct TExpressionRec;
using TExprFunc = void (*)(TExpressionRec* Param);

class TExprWord : public TObject {
    K_CLASS(TExprWord, TObject)
public:
    TExprWord(const AnsiString& AName, TExprFunc AExprFunc) : FName(AName), FExprFunc(AExprFunc) {}

    virtual bool IsOperator() { return false; }
    virtual Integer GetFixedLength() { return -1; }
    virtual bool IsVariable() { return false; }
    virtual TValueKind GetResultKind() { return vkUnknown; }
    virtual Integer GetMinArgs() { return 0; }
    virtual Integer GetMaxArgs() { return 0; }
    virtual AnsiString GetDescription() { return AnsiString(); }
    virtual AnsiString GetSignature() { return AnsiString(); }
    virtual AnsiString GetShortName() { return AnsiString(); }
    virtual void SetFixedLength(Integer NewLength) { (void)NewLength; }
    virtual Integer* GetFixedLengthPointer() { return nullptr; }
    virtual void* GetValuePointer() { return nullptr; }
    virtual bool IsFunction() { return false; }

    const AnsiString& GetName() const { return FName; }
    TExprFunc GetExprFunc() const { return FExprFunc; }
    Integer GetRefCount() const { return FRefCount; }
    Integer AddRef() { return ++FRefCount; }
    Integer Release() { return --FRefCount; }
    // True for the plain value readers of constants and variables.
    bool IsPlainValue() const;
    // The short name, kept for the sorted short list.
    const AnsiString& ShortNameKey() {
        FShortNameKey = GetShortName();
        return FShortNameKey;
    }

protected:
    AnsiString FName;
    TExprFunc FExprFunc;
    Integer FRefCount = 0;
    AnsiString FShortNameKey;
};

// What a plain value reader works on: the word's value and the result
// buffer. The evaluation nodes of the parser build on this.
struct TExpressionRec {
    TExprWord* ExprWord = nullptr;
    char* Args[6] = {};
    char* Res = nullptr; // write position
    TDynamicType* ResBuf = nullptr;
};

class TConstant : public TExprWord {
    K_CLASS(TConstant, TExprWord)
public:
    TConstant(const AnsiString& AName, TValueKind AVarType, TExprFunc AExprFunc)
        : TExprWord(AName, AExprFunc), FResultKind(AVarType) {}
    TValueKind GetResultKind() override { return FResultKind; }

private:
    TValueKind FResultKind;
};

class TFloatConstant : public TConstant {
    K_CLASS(TFloatConstant, TConstant)
public:
    TFloatConstant(const AnsiString& AName, const AnsiString& AValue);
    // From the 8 bytes of a double (a byte pointer, so that text never lands here).
    TFloatConstant(const AnsiString& AName, const Byte* RawValue);
    void* GetValuePointer() override { return &FValue; }
    double GetValue() const { return FValue; }

private:
    double FValue = 0;
};

class TStringConstant : public TConstant {
    K_CLASS(TStringConstant, TConstant)
public:
    explicit TStringConstant(const AnsiString& AValue);
    void* GetValuePointer() override { return FValue.data(); }
    const AnsiString& GetValue() const { return FValue; }

private:
    AnsiString FValue;
};

class TIntegerConstant : public TConstant {
    K_CLASS(TIntegerConstant, TConstant)
public:
    explicit TIntegerConstant(Integer AValue);
    void* GetValuePointer() override { return &FValue; }

private:
    Integer FValue;
};

class TBooleanConstant : public TConstant {
    K_CLASS(TBooleanConstant, TConstant)
public:
    TBooleanConstant(const AnsiString& AName, bool AValue);
    void* GetValuePointer() override { return &FValue; }

private:
    Byte FValue;
};

class TVariable : public TExprWord {
    K_CLASS(TVariable, TExprWord)
public:
    TVariable(const AnsiString& AName, TValueKind AVarType, TExprFunc AExprFunc, void* AValue)
        : TExprWord(AName, AExprFunc), FResultKind(AVarType), FValue(AValue) {}
    bool IsVariable() override { return true; }
    TValueKind GetResultKind() override { return FResultKind; }
    void* GetValuePointer() override { return FValue; }

private:
    TValueKind FResultKind;
    void* FValue;
};

class TFloatVariable : public TVariable {
    K_CLASS(TFloatVariable, TVariable)
public:
    TFloatVariable(const AnsiString& AName, double* AValue);
};

class TStringVariable : public TVariable {
    K_CLASS(TStringVariable, TVariable)
public:
    // AValue points at the text pointer.
    TStringVariable(const AnsiString& AName, char** AValue);
    Integer GetFixedLength() override { return FFixedLen; }
    void SetFixedLength(Integer NewLength) override { FFixedLen = NewLength; }
    Integer* GetFixedLengthPointer() override { return &FFixedLen; }

private:
    Integer FFixedLen = -1;
};

class TDateTimeVariable : public TVariable {
    K_CLASS(TDateTimeVariable, TVariable)
public:
    TDateTimeVariable(const AnsiString& AName, double* AValue);
};

class TIntegerVariable : public TVariable {
    K_CLASS(TIntegerVariable, TVariable)
public:
    TIntegerVariable(const AnsiString& AName, Integer* AValue);
};

class TLargeIntVariable : public TVariable {
    K_CLASS(TLargeIntVariable, TVariable)
public:
    TLargeIntVariable(const AnsiString& AName, Int64* AValue);
};

class TBooleanVariable : public TVariable {
    K_CLASS(TBooleanVariable, TVariable)
public:
    TBooleanVariable(const AnsiString& AName, Byte* AValue);
};

class TLeftBracket : public TExprWord {
    K_CLASS(TLeftBracket, TExprWord)
public:
    explicit TLeftBracket(const AnsiString& AName) : TExprWord(AName, nullptr) {}
    TValueKind GetResultKind() override { return vkLeftBracket; }
};

class TRightBracket : public TExprWord {
    K_CLASS(TRightBracket, TExprWord)
public:
    explicit TRightBracket(const AnsiString& AName) : TExprWord(AName, nullptr) {}
    TValueKind GetResultKind() override { return vkRightBracket; }
};

class TComma : public TExprWord {
    K_CLASS(TComma, TExprWord)
public:
    explicit TComma(const AnsiString& AName) : TExprWord(AName, nullptr) {}
    TValueKind GetResultKind() override { return vkComma; }
};

class TFunction : public TExprWord {
    K_CLASS(TFunction, TExprWord)
public:
    // A function.
    TFunction(const AnsiString& AName, const AnsiString& AShortName, const AnsiString& ADescription,
              TExprFunc AExprFunc, TValueKind AResultType, Integer AMinFuncArg, const AnsiString& ATypeSpec);
    // An operator.
    TFunction(const AnsiString& AName, Integer AOperPrec, TExprFunc AExprFunc, TValueKind AResultType,
              const AnsiString& ATypeSpec);

    bool IsOperator() override { return FIsOperator; }
    TValueKind GetResultKind() override { return FResultKind; }
    Integer GetMinArgs() override { return FMinFunctionArg; }
    Integer GetMaxArgs() override { return FMaxFunctionArg; }
    AnsiString GetDescription() override { return FDescription; }
    AnsiString GetSignature() override { return FTypeSpec; }
    AnsiString GetShortName() override { return FShortName; }
    bool IsFunction() override { return true; }
    Integer GetOperPrec() const { return FOperPrec; }

private:
    void InternalCreate(const AnsiString& ATypeSpec, Integer AMinFuncArg);
    bool FIsOperator = false;
    Integer FOperPrec = 0;
    Integer FMinFunctionArg = 0;
    Integer FMaxFunctionArg = 0;
    AnsiString FDescription;
    AnsiString FTypeSpec;
    AnsiString FShortName;
    TValueKind FResultKind;
};

// Decimal digits of |Value|, most significant first, no sign, no terminator;
// returns the digit count.
Integer IntDigits(Integer Value, char* Dest);
Integer Int64Digits(Int64 Value, char* Dest);
// Exactly Width characters: the lowest Width digits right-aligned, the rest
// FillChar; a negative value with fill '0' puts '-' first (the leading digit
// overwrites it when the digits fill the field), with another fill right
// before the digits (in place of the leading digit when they fill it).
void IntToFixedText(Integer Value, Integer Width, char* Dest, char FillChar);
void Int64ToFixedText(Int64 Value, Integer Width, char* Dest, char FillChar);
// The number of decimal digits of |Value| (1 for 0).
Integer Int64DigitCount(Int64 Value);
