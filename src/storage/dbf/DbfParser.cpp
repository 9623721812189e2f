/*
 * Turns an expression over a table's fields into a value for one record at a time. Parsing creates
 * a variable for a field name it resolves and gives the variable's address to a word of the base
 * parser. Evaluating first reloads the variables from the record buffer, then runs the compiled
 * expression, or hands back the variable's own value when the whole expression is one field name.
 * Words point into variables, so the two are dropped together before a new parse or a change of
 * word set. The index variant also settles the key length as part of parsing.
 */
#include "storage/dbf/DbfParser.h"

#include "platform/os/CodePage.h"
#include "storage/dbf/DbfCommon.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/DbfLang.h"

#include <cstring>

namespace {

const char* const STRING_INDEX_BASED_ON_UNKNOWN_FIELD = "Index based on unknown field \"%s\".";
const char* const STRING_INVALID_INDEX_TYPE = "Field \"%s\" is an invalid field type to base index on.";
// The limit named in this text is the one TDbfIndexParser::CheckExpression tests, so the two must
// change together.
const char* const STRING_INDEX_EXPRESSION_TOO_LONG =
    "Index result for \"%s\" too long, >100 characters (%d).";

} // namespace

// Both pointers are kept but not owned; the field definition and the file must outlive the
// variable, which reads through them on each load.
TFieldVar::TFieldVar(TDbfFieldDef* AFieldDef, TDbfFile* ADbfFile)
    : FFieldDef(AFieldDef), FDbfFile(ADbfFile), FFieldName(AFieldDef->GetFieldName()) {}

void TStringFieldVar::AttachWord(TExprWord* AWord) {
    TFieldVar::AttachWord(AWord);
    // Text in place has no terminating zero of its own, so the word must carry the field's width;
    // the private copy is zero-terminated and gets -1 instead.
    AWord->SetFixedLength(FInPlace ? FFieldDef->GetSize() : -1);
}

// Until the next LoadFromRecord the value is a null pointer in place, or empty text in the private
// copy. The word was given the address of FFieldVal, not the pointer in it, so after a switch it
// needs only the new fixed length.
void TStringFieldVar::SetInPlace(bool Value) {
    if (Value == FInPlace) return;
    FInPlace = Value;
    if (FInPlace)
        FPrivate.clear();
    else
        FPrivate.assign(static_cast<std::size_t>(FFieldDef->GetSize()) * 3 + 1, '\0');
    FFieldVal = FInPlace ? nullptr : FPrivate.data();
    if (FExprWord) FExprWord->SetFixedLength(FInPlace ? FFieldDef->GetSize() : -1);
}

void TStringFieldVar::LoadFromRecord(const Byte* Buffer) {
    const char* Field = reinterpret_cast<const char*>(Buffer) + FFieldDef->GetOffset();
    if (FInPlace) {
        // Nothing is copied: the value is valid only as long as the caller's buffer, and keeps its
        // trailing spaces and the file's code page.
        FFieldVal = const_cast<char*>(Field);
        return;
    }
    if (FPrivate.empty()) FPrivate.assign(static_cast<std::size_t>(FFieldDef->GetSize()) * 3 + 1, '\0');
    Integer Len = FFieldDef->GetSize();
    // The padding goes first: "AB  " in a field of width 4 leaves a length of 2, and a blank field
    // leaves 0.
    while (Len > 0 && Field[Len - 1] == ' ')
        --Len;
    // A zero inside the field ends its text.
    Len = static_cast<Integer>(strnlen(Field, static_cast<std::size_t>(Len)));
    std::memcpy(FPrivate.data(), Field, static_cast<std::size_t>(Len));
    Integer Out = Len;
    const Integer FileCP = FDbfFile->GetUseCodePage();
    const Integer Ansi = static_cast<Integer>(GetACP());
    // The raw copy made above is already the result when the file names no code page or uses the
    // ANSI one.
    if (Len > 0 && FileCP != 0 && FileCP != Ansi) {
        std::vector<char> Converted(static_cast<std::size_t>(Len) * 3 + 1);
        Out = ConvertCodePage(FileCP, Ansi, Field, Converted.data(), Len);
        // One place stays reserved for the terminating zero: a field of width 10 has 31 bytes, so
        // at most 30 are text. A negative count becomes empty text.
        Out = std::clamp<Integer>(Out, 0, static_cast<Integer>(FPrivate.size()) - 1);
        std::memcpy(FPrivate.data(), Converted.data(), static_cast<std::size_t>(Out));
    }
    FPrivate[static_cast<std::size_t>(Out)] = '\0';
    FFieldVal = FPrivate.data();
}

void TFloatFieldVar::LoadFromRecord(const Byte* Buffer) {
    if (FFieldDef->GetFieldType() == ftFloat) {
        if (!FDbfFile->DecodeField(FFieldDef, ftFloat, false, &FFieldVal, Buffer)) FFieldVal = 0;
    } else {
        FFieldVal = 0;
    }
}

void TIntegerFieldVar::LoadFromRecord(const Byte* Buffer) {
    FFieldVal = 0;
    if (FFieldDef->GetFieldType() == ftSmallint) {
        // A 16-bit field widens with its sign.
        int16_t Small = 0;
        // The 16-bit local keeps the sign: the bytes FF FF become -1, where the low half of a
        // zeroed Integer would give 65535.
        if (FDbfFile->DecodeField(FFieldDef, ftSmallint, false, &Small, Buffer)) FFieldVal = Small;
    } else {
        FDbfFile->DecodeField(FFieldDef, FFieldDef->GetFieldType(), false, &FFieldVal, Buffer);
    }
}

void TLargeIntFieldVar::LoadFromRecord(const Byte* Buffer) {
    if (!FDbfFile->DecodeField(FFieldDef, ftLargeint, false, &FFieldVal, Buffer)) FFieldVal = 0;
}

void TDateTimeFieldVar::LoadFromRecord(const Byte* Buffer) {
    if (!FDbfFile->DecodeField(FFieldDef, ftDateTime, false, &FFieldVal, Buffer)) FFieldVal = 0;
}

void TBooleanFieldVar::LoadFromRecord(const Byte* Buffer) {
    int16_t Value = 0;
    FFieldVal = FDbfFile->DecodeField(FFieldDef, ftBoolean, false, &Value, Buffer) && Value != 0 ? 1 : 0;
}

// --- parser ---

TDbfParser::TDbfParser(TDbfFile* ADbfFile) : FDbfFile(ADbfFile) {
    Init();
}

// Here the virtual call resolves to this class's own ClearCompiled, while the word list and the
// field variables still exist.
TDbfParser::~TDbfParser() {
    try {
        ClearCompiled();
    } catch (...) {
        // A destructor must not throw; what is left is freed with the object.
    }
}

// Rebuilds the word list for the current case and partial-match settings, then parses the current
// expression again, since its compiled form refers to the old words. The text is copied first
// because ClearCompiled empties FCurrentExpression, and ClearCompiled must run before FreeAll
// because it looks up the variables' words in the list.
void TDbfParser::RegisterWords() {
    const AnsiString Kept = FCurrentExpression;
    ClearCompiled();
    FWordsList->FreeAll();
    auto InsertAll = [this](TExpressList* List) {
        if (List->GetCount() > 0) FWordsList->InsertRange(List, 0, List->GetCount() - 1);
    };
    InsertAll(CommonWords());
    if (FCaseInsensitive) {
        InsertAll(CaseInsensitiveCompares());
        InsertAll(FPartialMatch ? CaseInsensitivePatternEquals() : CaseInsensitiveEquals());
    } else {
        InsertAll(CaseSensitiveCompares());
        InsertAll(FPartialMatch ? CaseSensitivePatternEquals() : CaseSensitiveEquals());
    }
    if (!Kept.empty()) ParseExpression(Kept);
}

// Removes the words of the field variables before destroying the variables, because those words
// hold addresses inside them. A word no longer in the list is passed over.
void TDbfParser::ClearCompiled() {
    TCustomExpressionParser::ClearCompiled();
    for (auto& Var : FFieldVarList) {
        if (Var->GetExprWord()) {
            const Integer I = FWordsList->TList::IndexOf(Var->GetExprWord());
            if (I >= 0) FWordsList->DeleteAt(I);
        }
    }
    FFieldVarList.clear();
    FCurrentExpression.clear();
}

TValueKind TDbfParser::GetResultKind() {
    if (FIsExpression) return TCustomExpressionParser::GetResultKind();
    return FFieldType;
}

TDbfFieldDef* TDbfParser::LookupField(const AnsiString& Name) {
    return FDbfFile->FindField(Name);
}

// Creates the variable that matches the field's type and defines a word on its address. An unknown
// name or a type without a case here, such as a memo, raises EDbfError.
void TDbfParser::ResolveUnknownName(const AnsiString& Name) {
    TDbfFieldDef* Field = LookupField(Name);
    if (!Field) throw EDbfError(STRING_INDEX_BASED_ON_UNKNOWN_FIELD, {Name});
    std::unique_ptr<TFieldVar> Var;
    TExprWord* Word = nullptr;
    switch (Field->GetFieldType()) {
    case ftString: {
        auto* S = new TStringFieldVar(Field, FDbfFile);
        Var.reset(S);
        // The mode is set before AttachWord below, which derives the word's fixed length from it.
        S->SetInPlace(FStringFieldMode);
        Word = DefineStringVariable(Name, static_cast<char**>(S->GetValueAddress()));
        break;
    }
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        Var = std::make_unique<TIntegerFieldVar>(Field, FDbfFile);
        Word = DefineIntegerVariable(Name, static_cast<Integer*>(Var->GetValueAddress()));
        break;
    case ftBoolean:
        Var = std::make_unique<TBooleanFieldVar>(Field, FDbfFile);
        Word = DefineBooleanVariable(Name, static_cast<Byte*>(Var->GetValueAddress()));
        break;
    case ftFloat:
        Var = std::make_unique<TFloatFieldVar>(Field, FDbfFile);
        Word = DefineFloatVariable(Name, static_cast<double*>(Var->GetValueAddress()));
        break;
    case ftDate:
    case ftDateTime:
        Var = std::make_unique<TDateTimeFieldVar>(Field, FDbfFile);
        Word = DefineDateTimeVariable(Name, static_cast<double*>(Var->GetValueAddress()));
        break;
    case ftLargeint:
        Var = std::make_unique<TLargeIntFieldVar>(Field, FDbfFile);
        Word = DefineLargeIntVariable(Name, static_cast<Int64*>(Var->GetValueAddress()));
        break;
    default:
        throw EDbfError(STRING_INVALID_INDEX_TYPE, {Name});
    }
    Var->AttachWord(Word);
    FFieldVarList.push_back(std::move(Var));
}

// An expression that is exactly a field name skips compilation and takes its kind from the
// variable. CheckExpression comes after both branches because an override may evaluate the
// expression, and the text is stored last, so it stays empty if anything before it throws.
void TDbfParser::ParseExpression(const AnsiString& Expression) {
    ClearCompiled();
    if (LookupField(Expression)) {
        FIsExpression = false;
        ResolveUnknownName(Expression);
        FFieldType = FFieldVarList.back()->GetKind();
    } else {
        FIsExpression = true;
        Compile(Expression);
    }
    CheckExpression(Expression);
    FCurrentExpression = Expression;
}

// Returns null when there is nothing to evaluate. For a string field in place the result points
// into Buffer without a terminating zero, so the caller needs the field's width as well.
char* TDbfParser::EvaluateRecord(const Byte* Buffer) {
    for (auto& Var : FFieldVarList)
        Var->LoadFromRecord(Buffer);
    if (FIsExpression) {
        if (!IsCompiled()) return nullptr;
        Run();
        return GetResultBuffer();
    }
    if (FFieldVarList.empty()) return nullptr;
    TFieldVar* Var = FFieldVarList.front().get();
    if (Var->GetKind() == vkString) return static_cast<TStringFieldVar*>(Var)->GetFieldVal();
    return static_cast<char*>(Var->GetValueAddress());
}

Integer TDbfParser::GetResultWidth() {
    switch (GetResultKind()) {
    case vkInteger:
        return 4;
    case vkBoolean:
        return 1;
    case vkFloat:
    case vkDateTime:
        return 8;
    // Binary: measuring it as text would stop at its first zero byte.
    case vkLargeInt:
        return 8;
    case vkString:
        // Only a lone string field read in place has a width known beforehand; a trimmed copy or a
        // computed string varies.
        if (!FIsExpression && !FFieldVarList.empty() && FStringFieldMode)
            return FFieldVarList.front()->GetFieldDef()->GetSize();
        return -1;
    default:
        return -1;
    }
}

void TDbfParser::SetIgnoreCase(bool Value) {
    if (Value == FCaseInsensitive) return;
    FCaseInsensitive = Value;
    RegisterWords();
}

void TDbfParser::SetPatternEquals(bool Value) {
    if (Value == FPartialMatch) return;
    FPartialMatch = Value;
    RegisterWords();
}

// Existing variables are switched without a new parse; later ones take the mode in
// ResolveUnknownName.
void TDbfParser::SetFieldsInPlace(bool Value) {
    if (Value == FStringFieldMode) return;
    FStringFieldMode = Value;
    for (auto& Var : FFieldVarList)
        if (Var->GetKind() == vkString) static_cast<TStringFieldVar*>(Var.get())->SetInPlace(Value);
}

// Kinds of known width need no evaluation; otherwise a freshly initialised record is evaluated and
// its result measured.
void TDbfIndexParser::CheckExpression(const AnsiString& Expression) {
    FResultLen = GetResultWidth();
    if (FResultLen == -1) {
        std::vector<Byte> Blank(static_cast<std::size_t>(std::max(FDbfFile->GetRecordSize(), 1)));
        FDbfFile->InitRecord(Blank.data());
        EvaluateRecord(Blank.data());
        FResultLen = FIsExpression ? GetResultLength()
                                   : static_cast<Integer>(std::strlen(EvaluateRecord(Blank.data())));
    }
    // A length of exactly 100 still passes; a character field of width 120 read in place is
    // refused.
    if (FResultLen > 100) throw EDbfError(STRING_INDEX_EXPRESSION_TOO_LONG, {Expression, FResultLen});
}
