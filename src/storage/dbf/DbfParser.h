// TDbfParser: the expression parser bound to one table file. A name that is
// not a word of the language is a field of the table; it becomes a variable
// reloaded from a record buffer before each evaluation. TDbfIndexParser
// also fixes the key length of an index tag.
#pragma once

#include "storage/dbf/DbfExprParser.h"

#include <memory>
#include <vector>

class TDbfFile;
class TDbfFieldDef;

class TFieldVar : public TObject {
    K_CLASS(TFieldVar, TObject)
public:
    TFieldVar(TDbfFieldDef* AFieldDef, TDbfFile* ADbfFile);

    virtual void* GetValueAddress() = 0;
    virtual TValueKind GetKind() = 0;
    virtual void AttachWord(TExprWord* AWord) { FExprWord = AWord; }
    // Requires: Buffer holds a whole record of the table.
    virtual void LoadFromRecord(const Byte* Buffer) = 0;

    TDbfFieldDef* GetFieldDef() const { return FFieldDef; }
    const AnsiString& GetFieldName() const { return FFieldName; }
    TExprWord* GetExprWord() const { return FExprWord; }

protected:
    TDbfFieldDef* FFieldDef;
    TDbfFile* FDbfFile;
    AnsiString FFieldName;
    TExprWord* FExprWord = nullptr;
};

class TStringFieldVar : public TFieldVar {
    K_CLASS(TStringFieldVar, TFieldVar)
public:
    using TFieldVar::TFieldVar;
    void* GetValueAddress() override { return &FFieldVal; }
    TValueKind GetKind() override { return vkString; }
    void AttachWord(TExprWord* AWord) override;
    void LoadFromRecord(const Byte* Buffer) override;
    bool GetInPlace() const { return FInPlace; }
    void SetInPlace(bool Value);
    char* GetFieldVal() const { return FFieldVal; }

private:
    char* FFieldVal = nullptr;
    bool FInPlace = true;
    std::vector<char> FPrivate; // the converted copy when not in place
};

class TFloatFieldVar : public TFieldVar {
    K_CLASS(TFloatFieldVar, TFieldVar)
public:
    using TFieldVar::TFieldVar;
    void* GetValueAddress() override { return &FFieldVal; }
    TValueKind GetKind() override { return vkFloat; }
    void LoadFromRecord(const Byte* Buffer) override;

private:
    double FFieldVal = 0;
};

class TIntegerFieldVar : public TFieldVar {
    K_CLASS(TIntegerFieldVar, TFieldVar)
public:
    using TFieldVar::TFieldVar;
    void* GetValueAddress() override { return &FFieldVal; }
    TValueKind GetKind() override { return vkInteger; }
    void LoadFromRecord(const Byte* Buffer) override;

private:
    Integer FFieldVal = 0;
};

class TLargeIntFieldVar : public TFieldVar {
    K_CLASS(TLargeIntFieldVar, TFieldVar)
public:
    using TFieldVar::TFieldVar;
    void* GetValueAddress() override { return &FFieldVal; }
    TValueKind GetKind() override { return vkLargeInt; }
    void LoadFromRecord(const Byte* Buffer) override;

private:
    Int64 FFieldVal = 0;
};

class TDateTimeFieldVar : public TFieldVar {
    K_CLASS(TDateTimeFieldVar, TFieldVar)
public:
    using TFieldVar::TFieldVar;
    void* GetValueAddress() override { return &FFieldVal; }
    TValueKind GetKind() override { return vkDateTime; }
    void LoadFromRecord(const Byte* Buffer) override;

private:
    double FFieldVal = 0;
};

class TBooleanFieldVar : public TFieldVar {
    K_CLASS(TBooleanFieldVar, TFieldVar)
public:
    using TFieldVar::TFieldVar;
    void* GetValueAddress() override { return &FFieldVal; }
    TValueKind GetKind() override { return vkBoolean; }
    void LoadFromRecord(const Byte* Buffer) override;

private:
    Byte FFieldVal = 0;
};

class TDbfParser : public TCustomExpressionParser {
    K_CLASS(TDbfParser, TCustomExpressionParser)
public:
    explicit TDbfParser(TDbfFile* ADbfFile);
    ~TDbfParser() override;

    void RegisterWords() override;
    void ResolveUnknownName(const AnsiString& Name) override;
    AnsiString GetText() override { return FCurrentExpression; }
    TValueKind GetResultKind() override;
    void ClearCompiled() override;
    virtual void CheckExpression(const AnsiString& Expression) { (void)Expression; }
    virtual void ParseExpression(const AnsiString& Expression);
    // The value for one record: the result buffer, or for a single field
    // its value (a string field: the text itself).
    virtual char* EvaluateRecord(const Byte* Buffer);

    // Bytes of the result by kind; -1 when it must be measured.
    Integer GetResultWidth();
    TDbfFieldDef* LookupField(const AnsiString& Name);

    bool GetIgnoreCase() const { return FCaseInsensitive; }
    void SetIgnoreCase(bool Value);
    bool GetPatternEquals() const { return FPartialMatch; }
    void SetPatternEquals(bool Value);
    bool GetFieldsInPlace() const { return FStringFieldMode; }
    void SetFieldsInPlace(bool Value);
    bool GetIsExpression() const { return FIsExpression; }
    // The field the expression names when it is that field alone.
    TDbfFieldDef* GetPlainField() const {
        return !FIsExpression && !FFieldVarList.empty() ? FFieldVarList.front()->GetFieldDef() : nullptr;
    }
    TDbfFile* GetDbfFile() const { return FDbfFile; }

protected:
    TDbfFile* FDbfFile;
    std::vector<std::unique_ptr<TFieldVar>> FFieldVarList; // in creation order
    bool FIsExpression = false;
    TValueKind FFieldType = vkUnknown;
    bool FCaseInsensitive = true;
    bool FStringFieldMode = true; // fields in place
    bool FPartialMatch = false;
    AnsiString FCurrentExpression;
};

class TDbfIndexParser : public TDbfParser {
    K_CLASS(TDbfIndexParser, TDbfParser)
public:
    using TDbfParser::TDbfParser;
    void CheckExpression(const AnsiString& Expression) override;
    Integer GetKeyLength() const { return FResultLen; }

private:
    Integer FResultLen = 0;
};
