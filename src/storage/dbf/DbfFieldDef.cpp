/*
 * Keeps a table column's native type character, platform field type, size and decimals in step.
 * Setting either type derives the other, and CheckSizePrecision then forces size and decimals into
 * what the native type can hold; SetFromFile skips that step, so a file's own sizes survive. Many
 * rules depend on the table level, which a definition asks of its owning TDbfFieldDefs, so the
 * level must be set there before types and sizes are. Copies between two definitions are taken as
 * they stand, while a platform TFieldDef goes through the deriving setters.
 */
#include "storage/dbf/DbfFieldDef.h"

#include "platform/db/FieldDefs.h"
#include "platform/rtl/StrUtils.h"
#include "storage/dbf/DbfLang.h"

#include <algorithm>

TDbfFieldDef::TDbfFieldDef(TCollection* Collection) : TCollectionItem(Collection) {}

// A definition outside a TDbfFieldDefs collection follows the level IV rules.
TXBaseVersion TDbfFieldDef::GetDbfVersion() const {
    auto* Defs = dynamic_cast<TDbfFieldDefs*>(GetCollection());
    return Defs ? Defs->GetDbfVersion() : xBaseIV;
}

bool TDbfFieldDef::IsBlob() const {
    return FNativeFieldType == 'M' || FNativeFieldType == 'G' ||
           (FNativeFieldType == 'B' && GetDbfVersion() != xFoxPro);
}

// Size and decimals are stored before NativeToVCL runs, because the platform type of 'N' and 'F'
// is chosen from them.
void TDbfFieldDef::SetFromFile(char NativeType, Integer Size, Integer Precision) {
    if (NativeType >= 'a' && NativeType <= 'z') NativeType = static_cast<char>(NativeType - 32);
    FNativeFieldType = NativeType;
    FSize = Size;
    FPrecision = Precision;
    NativeToVCL();
}

// VCLToNative must come first: the default size of ftAutoInc and the limits in CheckSizePrecision
// both look at the native type it sets.
void TDbfFieldDef::SetFieldType(TFieldType Value) {
    FFieldType = Value;
    VCLToNative();
    SetDefaultSize();
}

void TDbfFieldDef::SetNativeFieldType(char Value) {
    if (Value >= 'a' && Value <= 'z') Value = static_cast<char>(Value - 32);
    FNativeFieldType = Value;
    NativeToVCL();
    CheckSizePrecision();
}

void TDbfFieldDef::SetSize(Integer Value) {
    FSize = Value;
    CheckSizePrecision();
}

// The limit depends on FSize, so set the size first. With size 10, a precision of 12 becomes 8.
void TDbfFieldDef::SetPrecision(Integer Value) {
    FPrecision = Value;
    CheckSizePrecision();
}

void TDbfFieldDef::NativeToVCL() {
    const TXBaseVersion Version = GetDbfVersion();
    switch (FNativeFieldType) {
    case 'C':
    case '\x91':
        FFieldType = ftString;
        break;
    case 'N':
    case 'F':
        // The width decides the integer type: 4 digits reach 9999 and fit 16 bits, 9 digits reach
        // 999999999 and fit 32 bits, while 10 digits may not and need 64 bits.
        if (FPrecision > 0)
            FFieldType = ftFloat;
        else if (FSize <= 4)
            FFieldType = ftSmallint;
        else if (FSize <= 9)
            FFieldType = ftInteger;
        else
            FFieldType = ftLargeint;
        break;
    case 'L':
        FFieldType = ftBoolean;
        break;
    case 'D':
        FFieldType = ftDate;
        break;
    case 'M':
        FFieldType = ftMemo;
        break;
    case 'G':
        FFieldType = ftDBaseOle;
        break;
    case 'B':
        FFieldType = Version == xFoxPro ? ftFloat : ftBlob;
        break;
    case 'I':
        FFieldType = ftInteger;
        break;
    // Tables this engine writes at the FoxPro level carry '+' too, and must reopen.
    case '+':
        FFieldType = Version == xBaseVII || Version == xFoxPro ? ftAutoInc : ftUnknown;
        break;
    case 'O':
        FFieldType = ftFloat;
        break;
    case '@':
    case 'T':
        FFieldType = ftDateTime;
        break;
    case 'Y':
        FFieldType = DbfGlobals()->GetCurrencyAsBCD() ? ftBCD : ftCurrency;
        break;
    case '0':
        FFieldType = ftBytes;
        break;
    default:
        FFieldType = ftUnknown;
        break;
    }
}

// Raises for a type that the table's level cannot store; the error carries the field name, which
// is why Add sets the name before the type.
void TDbfFieldDef::VCLToNative() {
    const TXBaseVersion Version = GetDbfVersion();
    switch (FFieldType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        FNativeFieldType = 'C';
        break;
    case ftSmallint:
    case ftWord:
    case ftFloat:
    case ftLargeint:
        FNativeFieldType = 'N';
        break;
    case ftInteger:
        FNativeFieldType = Version == xBaseVII ? 'I' : 'N';
        break;
    case ftBoolean:
        FNativeFieldType = 'L';
        break;
    case ftCurrency:
    case ftBCD:
        if (Version != xFoxPro) throw EDbfError(STRING_INVALID_FIELD_TYPE, {FFieldName, Integer(FFieldType)});
        FNativeFieldType = 'Y';
        break;
    case ftDate:
        FNativeFieldType = 'D';
        break;
    case ftDateTime:
        // Level III and IV tables get a plain 'D' field of 8 characters, which has room for the
        // date but not the time.
        FNativeFieldType = Version == xBaseVII ? '@' : (Version == xFoxPro ? 'T' : 'D');
        break;
    // Below level VII a '+' field would not reopen: a plain number stands in.
    case ftAutoInc:
        FNativeFieldType = Version == xBaseVII || Version == xFoxPro ? '+' : 'N';
        break;
    // At the FoxPro level 'B' is a double: a blob keeps its bytes in a memo.
    case ftBlob:
        FNativeFieldType = Version == xFoxPro ? 'M' : 'B';
        break;
    case ftMemo:
        FNativeFieldType = 'M';
        break;
    case ftDBaseOle:
        FNativeFieldType = 'G';
        break;
    default:
        throw EDbfError(STRING_INVALID_FIELD_TYPE, {FFieldName, Integer(FFieldType)});
    }
}

// Types without a case here, such as ftBoolean or ftDate, get their size from the closing
// CheckSizePrecision call.
void TDbfFieldDef::SetDefaultSize() {
    const TXBaseVersion Version = GetDbfVersion();
    switch (FFieldType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        FSize = 30;
        FPrecision = 0;
        break;
    case ftInteger:
        // Nine digits is the widest 'N' field that NativeToVCL reads back as ftInteger; ten would
        // come back as ftLargeint.
        FSize = Version == xBaseVII ? 4 : 9;
        FPrecision = 0;
        break;
    case ftAutoInc:
        // Eleven characters hold a sign and the ten digits of a 32-bit number; the binary '+' form
        // takes 4 bytes.
        FSize = FNativeFieldType == 'N' ? 11 : 4;
        FPrecision = 0;
        break;
    case ftSmallint:
    case ftWord:
        FSize = 4;
        FPrecision = 0;
        break;
    case ftFloat:
        FSize = 18;
        FPrecision = 8;
        break;
    case ftCurrency:
    case ftBCD:
        FSize = 8;
        FPrecision = 4;
        break;
    case ftLargeint:
        FSize = 18;
        FPrecision = 0;
        break;
    default:
        break;
    }
    CheckSizePrecision();
}

void TDbfFieldDef::CheckSizePrecision() {
    const TXBaseVersion Version = GetDbfVersion();
    switch (FNativeFieldType) {
    case 'C':
    case '\x91':
        // FoxPro tables spread a character length over the size and precision bytes of the
        // descriptor, hence 65535; the other levels have one byte for it.
        FSize = std::clamp(FSize, 0, Version == xFoxPro ? 65535 : 255);
        FPrecision = 0;
        break;
    case 'N':
    case 'F':
        FSize = std::clamp(FSize, 1, 20);
        // Two places stay free for a digit and the decimal point: size 20 allows 18 decimals. For
        // size 1 the difference is negative, and the outer max makes it 0.
        FPrecision = std::max(0, std::min(FPrecision, FSize - 2));
        break;
    case 'L':
        FSize = 1;
        FPrecision = 0;
        break;
    case 'D':
        FSize = 8;
        FPrecision = 0;
        break;
    case 'M':
    case 'G':
        if (Version == xFoxPro) {
            // Both forms of a memo reference are accepted: a 4-byte binary block number or 10
            // digits of text.
            if (FSize != 4 && FSize != 10) FSize = 4;
        } else
            FSize = 10;
        FPrecision = 0;
        break;
    case 'B':
        if (Version != xFoxPro) FSize = 10;
        FPrecision = 0;
        break;
    case 'I':
    case '+':
        FSize = 4;
        FPrecision = 0;
        break;
    case 'O':
    case '@':
        FSize = 8;
        FPrecision = 0;
        break;
    case 'T':
        FSize = Version == xFoxPro ? 8 : 14;
        FPrecision = 0;
        break;
    case 'Y':
        FSize = 8;
        FPrecision = 4;
        break;
    default:
        break;
    }
}

// Call it once the size is final, because users of these buffers copy FSize bytes. Earlier
// contents are replaced by zeros.
void TDbfFieldDef::AllocBuffers() {
    const auto N = static_cast<std::size_t>(std::max(FSize, 0));
    FDefaultBuf.assign(N, 0);
    FMinBuf.assign(N, 0);
    FMaxBuf.assign(N, 0);
}

// Members are copied directly, not through the setters, so no default size or limit is applied to
// the copy.
void TDbfFieldDef::Assign(TPersistent* Source) {
    if (auto* Src = dynamic_cast<TDbfFieldDef*>(Source)) {
        FFieldName = Src->FFieldName;
        FFieldType = Src->FFieldType;
        FNativeFieldType = Src->FNativeFieldType;
        FSize = Src->FSize;
        FPrecision = Src->FPrecision;
        FRequired = Src->FRequired;
        FNullPosition = Src->FNullPosition;
        FOffset = Src->FOffset;
        FAutoInc = Src->FAutoInc;
        FDefaultBuf = Src->FDefaultBuf;
        FMinBuf = Src->FMinBuf;
        FMaxBuf = Src->FMaxBuf;
        FHasDefault = Src->FHasDefault;
        FHasMin = Src->FHasMin;
        FHasMax = Src->FHasMax;
        return;
    }
    if (auto* Db = dynamic_cast<TFieldDef*>(Source)) {
        AssignDb(Db);
        return;
    }
    TCollectionItem::Assign(Source);
}

void TDbfFieldDef::AssignDb(TFieldDef* DbSource) {
    FFieldName = DbSource->GetName();
    SetFieldType(DbSource->GetDataType());
    // SetFieldType has just put in default sizes; a size given by the source replaces them. Both
    // members are set before the one check, so the decimals are measured against the new size.
    if (DbSource->GetSize() > 0) {
        FSize = DbSource->GetSize();
        FPrecision = DbSource->GetPrecision();
        CheckSizePrecision();
    }
    FRequired = DbSource->GetRequired();
}

void TDbfFieldDef::AssignToDb(TFieldDef* Dest) {
    Dest->SetName(FFieldName);
    Dest->SetDataType(FFieldType);
    Dest->SetSize(FSize);
    Dest->SetRequired(FRequired);
}

void TDbfFieldDef::AssignTo(TPersistent* Dest) {
    if (auto* Db = dynamic_cast<TFieldDef*>(Dest)) {
        AssignToDb(Db);
        return;
    }
    TCollectionItem::AssignTo(Dest);
}

TDbfFieldDefs::TDbfFieldDefs(TPersistent* AOwner) : TOwnedCollection(AOwner, TDbfFieldDef::ClassRef()) {}

TDbfFieldDef* TDbfFieldDefs::AddFieldDef() {
    return static_cast<TDbfFieldDef*>(TCollection::Add());
}

TDbfFieldDef* TDbfFieldDefs::Add(const AnsiString& Name, TFieldType Type, Integer Size, Integer Precision,
                                 bool Required) {
    // The order matters: SetFieldType resets size and decimals, and SetPrecision is limited by the
    // size. Without a positive Size the Precision argument is ignored too.
    TDbfFieldDef* Def = AddFieldDef();
    Def->SetFieldName(Name);
    Def->SetFieldType(Type);
    if (Size > 0) {
        Def->SetSize(Size);
        Def->SetPrecision(Precision);
    }
    Def->SetRequired(Required);
    return Def;
}
