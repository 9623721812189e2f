#include "platform/rtl/Filer.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

const char Signature[4] = {'K', 'C', 'S', '1'};
// Deepest nesting of components, lists and collections a stream may have.
constexpr int MaxDepth = 200;

bool IsAscii(const AnsiString& S) {
    for (char C : S)
        if (static_cast<unsigned char>(C) >= 0x80) return false;
    return true;
}

bool IsDateType(PTypeInfo T) {
    return T == DateTimeTypeInfo() || T == DateTypeInfo() || T == TimeTypeInfo();
}

// 80-bit extended <-> long double. On x86 the long double is that format.
void EncodeExtended(Extended V, unsigned char Out[10]) {
    if constexpr (LDBL_MANT_DIG == 64 && sizeof(Extended) >= 10) {
        std::memcpy(Out, &V, 10);
    } else {
        std::memset(Out, 0, 10);
        bool Neg = std::signbit(V);
        if (Neg) V = -V;
        UInt64 Mant = 0;
        int Exp = 0;
        if (std::isnan(V)) {
            Exp = 0x7FFF;
            Mant = UInt64(3) << 62;
        } else if (std::isinf(V)) {
            Exp = 0x7FFF;
            Mant = UInt64(1) << 63;
        } else if (V != 0) {
            int E;
            Extended M = std::frexp(V, &E); // V = M * 2^E, 0.5 <= M < 1
            Exp = E - 1 + 16383;
            Mant = static_cast<UInt64>(std::ldexp(M, 64));
        }
        std::memcpy(Out, &Mant, 8);
        Word SE = static_cast<Word>((Neg ? 0x8000 : 0) | (Exp & 0x7FFF));
        std::memcpy(Out + 8, &SE, 2);
    }
}

Extended DecodeExtended(const unsigned char In[10]) {
    if constexpr (LDBL_MANT_DIG == 64 && sizeof(Extended) >= 10) {
        Extended V = 0;
        std::memcpy(&V, In, 10);
        return V;
    } else {
        UInt64 Mant;
        Word SE;
        std::memcpy(&Mant, In, 8);
        std::memcpy(&SE, In + 8, 2);
        int Exp = SE & 0x7FFF;
        Extended V;
        if (Exp == 0x7FFF)
            V = (Mant << 1) ? NAN : INFINITY;
        else
            V = std::ldexp(static_cast<Extended>(Mant), Exp - 16383 - 63);
        return (SE & 0x8000) ? -V : V;
    }
}

std::mutex& GlobalLock() {
    static std::mutex M;
    return M;
}
std::vector<TFindGlobalComponent>& GlobalProcs() {
    static std::vector<TFindGlobalComponent> V;
    return V;
}

void InstallHooks() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        ComponentStreamHooks::ReadState = [](TReader* Reader, TComponent* Instance) {
            Reader->ReadData(Instance);
        };
        ComponentStreamHooks::WriteState = [](TWriter* Writer, TComponent* Instance) {
            Writer->WriteData(Instance);
        };
    });
}

// A component is streamed inline when it is a sub-component of Instance.
bool IsSubComponentOf(TComponent* C, TPersistent* Instance) {
    return C->GetComponentStyle().Contains(csSubComponent) &&
           (C->Owner() == Instance || C->Owner() == nullptr);
}

} // namespace

// Watches components for their destruction so that lists of them never hold
// a freed one.
class TReader::TGuard : public TComponent {
    K_CLASS(TGuard, TComponent)
public:
    std::vector<TComponent*>* Loaded = nullptr;
    void Watch(TComponent* C) {
        if (C && C != this) C->FreeNotification(this);
    }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && Loaded)
            Loaded->erase(std::remove(Loaded->begin(), Loaded->end(), AComponent), Loaded->end());
    }
};

// --- TFiler -------------------------------------------------------------------

TFiler::TFiler(TStream* Stream) : FStream(Stream) {
    InstallHooks();
}
TFiler::~TFiler() = default;

// --- TReader: primitives --------------------------------------------------------

TReader::TReader(TStream* Stream) : TFiler(Stream) {
    FGuard = new TGuard;
    FGuard->Loaded = &FLoaded;
}

TReader::~TReader() {
    FGuard->Loaded = nullptr;
    FGuard->Free();
}

Int64 TReader::Remaining() {
    Int64 R = FStream->GetSize() - FStream->GetPosition();
    return R < 0 ? 0 : R;
}

void TReader::Read(void* Buf, Int64 Count) {
    if (Count < 0 || Count > Remaining()) throw EReadError("Stream read error");
    if (Count > 0) FStream->ReadBuffer(Buf, static_cast<LongInt>(Count));
}

Int64 TReader::ReadLength() {
    Integer L;
    Read(&L, 4);
    if (L < 0 || L > Remaining()) throw EReadError("Stream read error");
    return L;
}

AnsiString TReader::ReadBytes(Int64 Count) {
    if (Count < 0 || Count > Remaining()) throw EReadError("Stream read error");
    AnsiString S(static_cast<size_t>(Count), '\0');
    Read(S.data(), Count);
    return S;
}

void TReader::Nest() {
    if (++FDepth > MaxDepth) {
        --FDepth;
        throw EReadError("Invalid stream format");
    }
}

void TReader::PropValueError() {
    throw EReadError("Invalid property value");
}

void TReader::WrongValue() {
    // Back to the type byte just read: the value may still be read as what it is.
    FStream->Seek(Int64(-1), soCurrent);
    PropValueError();
}
void TReader::PropertyError(const AnsiString& Name) {
    throw EReadError("Property %s does not exist", {Name});
}

bool TReader::HandleError(const AnsiString& Message) {
    bool Handled = false;
    if (FOnError) FOnError(this, Message, Handled);
    return Handled;
}

void TReader::ReadSignature() {
    char S[4];
    if (Remaining() < 4) throw EReadError("Invalid stream format");
    Read(S, 4);
    if (std::memcmp(S, Signature, 4) != 0) throw EReadError("Invalid stream format");
}

void TReader::ReadPrefix(TFilerFlags& Flags, Integer& AChildPos) {
    Flags = TFilerFlags();
    AChildPos = 0;
    if (Remaining() < 1) throw EReadError("Stream read error");
    Byte B;
    Read(&B, 1);
    if ((B & 0xF0) != 0xF0) {
        FStream->Seek(Int64(-1), soCurrent);
        return;
    }
    Flags = TFilerFlags::FromInt(B & 0x07);
    if (Flags.Contains(ffChildPos)) AChildPos = ReadInteger();
}

TValueType TReader::ReadValue() {
    Byte B;
    Read(&B, 1);
    if (B > vaUTF8String) throw EReadError("Invalid stream format");
    return static_cast<TValueType>(B);
}

TValueType TReader::NextValue() {
    TValueType V = ReadValue();
    FStream->Seek(Int64(-1), soCurrent);
    return V;
}

void TReader::CheckValue(TValueType Value) {
    if (ReadValue() != Value) {
        FStream->Seek(Int64(-1), soCurrent);
        SkipValue();
        PropValueError();
    }
}

bool TReader::EndOfList() {
    // A raw look: a component prefix (0xF0 ..) is no value type.
    Byte B;
    Read(&B, 1);
    FStream->Seek(Int64(-1), soCurrent);
    return B == vaNull;
}
void TReader::ReadListBegin() {
    CheckValue(vaList);
}
void TReader::ReadListEnd() {
    CheckValue(vaNull);
}

AnsiString TReader::ReadStr() {
    Byte L;
    Read(&L, 1);
    return ReadBytes(L);
}

Int64 TReader::ReadIntegerValue(TValueType Va) {
    switch (Va) {
    case vaInt8: {
        ShortInt V;
        Read(&V, 1);
        return V;
    }
    case vaInt16: {
        SmallInt V;
        Read(&V, 2);
        return V;
    }
    case vaInt32: {
        Integer V;
        Read(&V, 4);
        return V;
    }
    case vaInt64: {
        Int64 V;
        Read(&V, 8);
        return V;
    }
    default:
        WrongValue();
    }
}

Integer TReader::ReadInteger() {
    TValueType Va = ReadValue();
    if (Va != vaInt8 && Va != vaInt16 && Va != vaInt32) WrongValue();
    return static_cast<Integer>(ReadIntegerValue(Va));
}

Int64 TReader::ReadInt64() {
    TValueType Va = ReadValue();
    if (Va != vaInt8 && Va != vaInt16 && Va != vaInt32 && Va != vaInt64) WrongValue();
    return ReadIntegerValue(Va);
}

bool TReader::ReadBoolean() {
    TValueType Va = ReadValue();
    if (Va == vaTrue) return true;
    if (Va == vaFalse) return false;
    WrongValue();
}

char TReader::ReadChar() {
    AnsiString S = ReadString();
    if (S.size() != 1) PropValueError();
    return S[0];
}

WideChar TReader::ReadWideChar() {
    WideString S = ReadWideString();
    if (S.size() != 1) PropValueError();
    return S[0];
}

Extended TReader::ReadExtendedBytes() {
    unsigned char B[10];
    Read(B, 10);
    return DecodeExtended(B);
}

Extended TReader::ReadFloat() {
    TValueType Va = ReadValue();
    switch (Va) {
    case vaExtended:
        return ReadExtendedBytes();
    case vaSingle: {
        float F;
        Read(&F, 4);
        return F;
    }
    case vaDate: {
        double D;
        Read(&D, 8);
        return D;
    }
    case vaCurrency: {
        Int64 R;
        Read(&R, 8);
        return Currency::FromRaw(R).ToExtended();
    }
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
        return static_cast<Extended>(ReadIntegerValue(Va));
    default:
        WrongValue();
    }
}

Single TReader::ReadSingle() {
    return static_cast<Single>(ReadFloat());
}

Currency TReader::ReadCurrency() {
    if (NextValue() == vaCurrency) {
        ReadValue();
        Int64 R;
        Read(&R, 8);
        return Currency::FromRaw(R);
    }
    Extended V = ReadFloat();
    // The currency range: +-922337203685477.5807.
    if (!(V > -922337203685477.5807L && V < 922337203685477.5807L)) PropValueError();
    return Currency(V);
}

TDateTime TReader::ReadDate() {
    return static_cast<TDateTime>(ReadFloat());
}

AnsiString TReader::ReadIdent() {
    TValueType Va = ReadValue();
    switch (Va) {
    case vaIdent:
        return ReadStr();
    case vaFalse:
        return "False";
    case vaTrue:
        return "True";
    case vaNil:
        return "nil";
    case vaNull:
        return "Null";
    default:
        WrongValue();
    }
}

AnsiString TReader::ReadString() {
    TValueType Va = ReadValue();
    switch (Va) {
    case vaString: {
        Byte L;
        Read(&L, 1);
        return ReadBytes(L);
    }
    case vaLString:
        return ReadBytes(ReadLength());
    case vaUTF8String: {
        AnsiString U = ReadBytes(ReadLength());
        if (!IsValidUtf8(U.data(), U.size())) PropValueError();
        return Utf8ToAnsi(U);
    }
    case vaWString: {
        Integer N;
        Read(&N, 4);
        if (N < 0 || Int64(N) * 2 > Remaining()) throw EReadError("Stream read error");
        WideString W(static_cast<size_t>(N), u'\0');
        Read(W.data(), Int64(N) * 2);
        return WideToAnsi(W);
    }
    default:
        WrongValue();
    }
}

WideString TReader::ReadWideString() {
    if (NextValue() == vaWString) {
        ReadValue();
        Integer N;
        Read(&N, 4);
        if (N < 0 || Int64(N) * 2 > Remaining()) throw EReadError("Stream read error");
        WideString W(static_cast<size_t>(N), u'\0');
        Read(W.data(), Int64(N) * 2);
        return W;
    }
    if (NextValue() == vaUTF8String) {
        ReadValue();
        AnsiString U = ReadBytes(ReadLength());
        if (!IsValidUtf8(U.data(), U.size())) PropValueError();
        return Utf8ToWide(U);
    }
    return AnsiToWide(ReadString());
}

Variant TReader::ReadVariant() {
    TValueType Va = NextValue();
    switch (Va) {
    case vaNil:
        ReadValue();
        return Variant();
    case vaNull:
        ReadValue();
        return Null();
    case vaIdent: {
        ReadValue();
        if (!SameText(ReadStr(), "Null")) PropValueError();
        return Null();
    }
    case vaInt8:
    case vaInt16:
    case vaInt32:
        return Variant(ReadInteger());
    case vaInt64:
        return Variant(static_cast<long long>(ReadInt64()));
    case vaExtended:
        return Variant(static_cast<double>(ReadFloat()));
    case vaSingle:
        return Variant(ReadSingle());
    case vaCurrency:
        return Variant(ReadCurrency());
    case vaDate: {
        Variant V(ReadDate());
        return VarAsType(V, varDate);
    }
    case vaString:
    case vaLString:
        return Variant(ReadString());
    case vaWString:
    case vaUTF8String:
        return Variant(ReadWideString());
    case vaFalse:
    case vaTrue:
        return Variant(ReadValue() == vaTrue);
    case vaList: {
        ReadValue();
        Nest();
        std::vector<Variant> Items;
        while (!EndOfList()) {
            if (static_cast<Int64>(Items.size()) >= Remaining()) throw EReadError("Stream read error");
            Items.push_back(ReadVariant());
        }
        ReadListEnd();
        Unnest();
        return VarArrayOf(Items);
    }
    default:
        SkipValue();
        PropValueError();
    }
}

Int64 TReader::ReadSet(PTypeInfo SetType) {
    if (ReadValue() != vaSet) {
        FStream->Seek(Int64(-1), soCurrent);
        SkipValue();
        PropValueError();
    }
    std::vector<AnsiString> Names;
    for (;;) {
        AnsiString N = ReadStr();
        if (N.empty()) break;
        Names.push_back(N);
    }
    PTypeInfo Comp = SetType ? SetType->Data.CompType : nullptr;
    UInt64 Mask = 0;
    for (const AnsiString& N : Names) {
        Integer Ord = GetEnumValue(Comp, N);
        if (Ord < 0 || !Comp || Ord < Comp->Data.MinValue || Ord > Comp->Data.MaxValue) PropValueError();
        Integer Bit = GetSetBit(SetType, Ord);
        if (Bit < 0 || Bit >= 64) PropValueError();
        Mask |= UInt64(1) << Bit;
    }
    return static_cast<Int64>(Mask);
}

void TReader::SkipValue() {
    TValueType Va = ReadValue();
    switch (Va) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        break;
    case vaList:
        Nest();
        while (!EndOfList())
            SkipValue();
        ReadListEnd();
        Unnest();
        break;
    case vaInt8:
        ReadBytes(1);
        break;
    case vaInt16:
        ReadBytes(2);
        break;
    case vaInt32:
    case vaSingle:
        ReadBytes(4);
        break;
    case vaInt64:
    case vaCurrency:
    case vaDate:
        ReadBytes(8);
        break;
    case vaExtended:
        ReadBytes(10);
        break;
    case vaString:
    case vaIdent:
        ReadStr();
        break;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
        ReadBytes(ReadLength());
        break;
    case vaWString: {
        Integer N;
        Read(&N, 4);
        if (N < 0 || Int64(N) * 2 > Remaining()) throw EReadError("Stream read error");
        ReadBytes(Int64(N) * 2);
        break;
    }
    case vaSet:
        while (!ReadStr().empty()) {
        }
        break;
    case vaCollection:
        Nest();
        while (!EndOfList()) {
            TValueType Next = NextValue();
            if (Next == vaInt8 || Next == vaInt16 || Next == vaInt32) SkipValue();
            ReadListBegin();
            while (!EndOfList()) {
                ReadStr();
                SkipValue();
            }
            ReadListEnd();
        }
        ReadListEnd();
        Unnest();
        break;
    }
}

// --- TReader: properties ---------------------------------------------------------

void TReader::DefineProperty(const AnsiString& Name, TReaderProc ReadData, TWriterProc, bool) {
    if (ReadData && !FPropName.empty() && SameText(Name, FPropName)) {
        // Read before the name is cleared: the proc may look at it.
        ReadData(this);
        FPropName.clear();
    }
}

void TReader::DefineBinaryProperty(const AnsiString& Name, TStreamProc ReadData, TStreamProc, bool) {
    if (!ReadData || FPropName.empty() || !SameText(Name, FPropName)) return;
    if (ReadValue() != vaBinary) {
        FStream->Seek(Int64(-1), soCurrent);
        SkipValue();
        PropValueError();
    }
    Int64 Size = ReadLength();
    TMemoryStream M;
    if (Size > 0) {
        M.SetSize(Size);
        Read(M.GetMemory(), Size);
    }
    M.SetPosition(0);
    ReadData(&M);
    FPropName.clear();
}

void TReader::ReadProperty(TPersistent* AInstance) {
    AnsiString Path = ReadStr();
    Int64 ValueStart = FStream->GetPosition();
    int Depth = FDepth;
    try {
        TPersistent* Instance = AInstance;
        FCanHandleExcepts = true;
        size_t I = 0;
        for (;;) {
            size_t J = Path.find('.', I);
            FPropName = Path.substr(I, J == AnsiString::npos ? AnsiString::npos : J - I);
            if (J == AnsiString::npos) break;
            I = J + 1;
            PPropInfo P = GetPropInfo(Instance, FPropName);
            TObject* Value = nullptr;
            if (P && P->PropType->Kind == tkClass) Value = GetObjectProp(Instance, P);
            auto* Sub = dynamic_cast<TPersistent*>(Value);
            if (!Sub) PropertyError(Path);
            Instance = Sub;
        }
        if (FPropName.empty()) PropertyError(Path);
        PPropInfo P = GetPropInfo(Instance, FPropName);
        if (P)
            ReadPropValue(Instance, P);
        else {
            // A defined property: its reader cannot be skipped half-way.
            FCanHandleExcepts = false;
            Instance->DefineProperties(this);
            FCanHandleExcepts = true;
            if (!FPropName.empty()) PropertyError(FPropName);
        }
    } catch (const Exception& E) {
        if (!FCanHandleExcepts || !HandleError(E.GetMessage())) throw;
        FDepth = Depth;
        FStream->SetPosition(ValueStart);
        SkipValue();
    }
    FPropName.clear();
}

const void* TReader::FindMethod(const AnsiString& Name) {
    const void* Result = MethodAddress(FRoot, Name);
    bool Error = Result == nullptr;
    if (FOnFindMethod) FOnFindMethod(this, Name, Result, Error);
    if (Error) PropValueError();
    return Result;
}

void TReader::ReadPropValue(TPersistent* Instance, PPropInfo PropInfo) {
    PTypeInfo T = PropInfo->PropType;
    if (PropInfo->SetKind == akNone && T->Kind != tkClass) throw EReadError("Property is read-only");
    switch (T->Kind) {
    case tkInteger:
        if (NextValue() == vaIdent) {
            AnsiString Ident = ReadIdent();
            Integer V = 0;
            TIdentToInt Map = FindIdentToInt(T);
            if (!Map || !Map(Ident, V)) PropValueError();
            SetOrdProp(Instance, PropInfo, V);
        } else
            SetOrdProp(Instance, PropInfo, ReadInteger());
        break;
    case tkChar:
        SetOrdProp(Instance, PropInfo, static_cast<unsigned char>(ReadChar()));
        break;
    case tkWChar:
        SetOrdProp(Instance, PropInfo, ReadWideChar());
        break;
    case tkEnumeration: {
        Integer V;
        if (NextValue() == vaTrue || NextValue() == vaFalse)
            V = ReadBoolean() ? 1 : 0;
        else
            V = GetEnumValue(T, ReadIdent());
        if (V < T->Data.MinValue || V > T->Data.MaxValue) PropValueError();
        SetOrdProp(Instance, PropInfo, V);
        break;
    }
    case tkSet:
        SetOrdProp(Instance, PropInfo, ReadSet(T));
        break;
    case tkInt64:
        SetInt64Prop(Instance, PropInfo, ReadInt64());
        break;
    case tkFloat:
        if (T->Data.FloatType == ftCurr)
            SetFloatProp(Instance, PropInfo, ReadCurrency().ToExtended());
        else {
            Extended V = ReadFloat();
            if (T->Data.FloatType == ftSingle && std::isfinite(V) && std::fabs(V) > FLT_MAX) PropValueError();
            if (T->Data.FloatType == ftDouble && std::isfinite(V) && std::fabs(V) > DBL_MAX) PropValueError();
            SetFloatProp(Instance, PropInfo, V);
        }
        break;
    case tkString:
    case tkLString:
        SetStrProp(Instance, PropInfo, ReadString());
        break;
    case tkWString:
        SetWideStrProp(Instance, PropInfo, ReadWideString());
        break;
    case tkVariant:
        SetVariantProp(Instance, PropInfo, ReadVariant());
        break;
    case tkClass: {
        TValueType Va = NextValue();
        if (Va == vaNil) {
            ReadValue();
            if (PropInfo->SetKind == akNone) PropValueError();
            SetObjectProp(Instance, PropInfo, nullptr);
        } else if (Va == vaIdent) {
            AnsiString Name = ReadIdent();
            if (PropInfo->SetKind == akNone) PropValueError();
            if (FOnReferenceName) FOnReferenceName(this, Name);
            FFixups.push_back({Instance, PropInfo, Name});
        } else if (Va == vaCollection) {
            ReadValue();
            auto* C = dynamic_cast<TCollection*>(GetObjectProp(Instance, PropInfo));
            if (!C) {
                FStream->Seek(Int64(-1), soCurrent);
                SkipValue();
                PropValueError();
            }
            ReadCollection(C);
        } else {
            SkipValue();
            PropValueError();
        }
        break;
    }
    case tkMethod:
        if (NextValue() == vaNil) {
            ReadValue();
            SetMethodProp(Instance, PropInfo, TMethod{});
        } else {
            const void* Code = FindMethod(ReadIdent());
            SetMethodProp(Instance, PropInfo, TMethod{Code, static_cast<TObject*>(FRoot)});
        }
        break;
    default:
        SkipValue();
        PropValueError();
    }
}

void TReader::ReadCollection(TCollection* Collection) {
    Nest();
    Collection->BeginUpdate();
    try {
        if (!EndOfList()) Collection->Clear();
        while (!EndOfList()) {
            TValueType Va = NextValue();
            if (Va == vaInt8 || Va == vaInt16 || Va == vaInt32) ReadInteger();
            // Every item costs at least two bytes of stream.
            if (Remaining() < 2) throw EReadError("Stream read error");
            TCollectionItem* Item = Collection->Add();
            ReadListBegin();
            while (!EndOfList())
                ReadProperty(Item);
            ReadListEnd();
        }
        ReadListEnd();
    } catch (...) {
        Collection->EndUpdate();
        Unnest();
        throw;
    }
    Collection->EndUpdate();
    Unnest();
}

// --- TReader: components -----------------------------------------------------------

TComponentClass TReader::FindComponentClass(const AnsiString& ClassName) {
    TComponentClass Result = dynamic_cast<TComponentClass>(GetClass(ClassName));
    if (!Result && FOnFindComponentClass) FOnFindComponentClass(this, ClassName, Result);
    if (!Result) throw EClassNotFound("Class %s not found", {ClassName});
    return Result;
}

TComponent* TReader::ReadComponent(TComponent* Component) {
    Nest();
    TFilerFlags Flags;
    Integer ChildPos;
    ReadPrefix(Flags, ChildPos);
    AnsiString ClassName = ReadStr();
    AnsiString Name = ReadStr();
    TComponent* Result = Component;
    if (!Result) {
        if (Flags.Contains(ffInherited)) {
            Result = FOwner ? FOwner->FindComponent(Name) : nullptr;
            if (!Result) throw EReadError("Ancestor for '%s' not found", {Name});
        } else {
            TComponentClass C = FindComponentClass(ClassName);
            Result = C->Create(FOwner);
            if (!Result) throw EReadError("Cannot create an instance of %s", {ClassName});
        }
    }
    Result->SetComponentStateFlag(csLoading, true);
    Result->SetComponentStateFlag(csReading, true);
    FLoaded.push_back(Result);
    FGuard->Watch(Result);
    if (!Flags.Contains(ffInherited)) {
        if (FOnSetName) FOnSetName(this, Result, Name);
        if (Result->GetName() != Name) Result->SetName(Name);
    }
    Result->ReadState(this);
    if (Flags.Contains(ffChildPos) && FParent) FParent->SetChildOrder(Result, ChildPos);
    Unnest();
    return Result;
}

void TReader::ReadData(TComponent* Instance) {
    while (!EndOfList())
        ReadProperty(Instance);
    ReadListEnd();
    TComponent* OldParent = FParent;
    TComponent* OldOwner = FOwner;
    FParent = Instance->GetChildParent();
    FOwner = Instance->GetChildOwner();
    if (!FOwner) FOwner = FRoot;
    try {
        while (!EndOfList())
            ReadComponent(nullptr);
        ReadListEnd();
    } catch (...) {
        FParent = OldParent;
        FOwner = OldOwner;
        throw;
    }
    FParent = OldParent;
    FOwner = OldOwner;
}

TComponent* TReader::ResolveReference(const AnsiString& Name) {
    if (!FRoot) return nullptr;
    if (SameText(Name, "Owner")) return FRoot;
    size_t Dot = Name.find('.');
    if (Dot == AnsiString::npos) {
        if (TComponent* C = FRoot->FindComponent(Name)) return C;
        if (SameText(Name, FRoot->GetName())) return FRoot;
        return FindGlobalComponent(Name);
    }
    AnsiString First = Name.substr(0, Dot), Rest = Name.substr(Dot + 1);
    TComponent* Base = SameText(First, FRoot->GetName()) ? FRoot : FindGlobalComponent(First);
    if (!Base) Base = FRoot->FindComponent(First);
    if (!Base) return nullptr;
    if (SameText(Rest, "Owner")) return Base;
    return Base->FindComponent(Rest);
}

void TReader::FixupReferences() {
    std::vector<TFixup> Fixups;
    Fixups.swap(FFixups);
    for (const TFixup& F : Fixups) {
        // An unresolved name leaves the property as it is; a component of
        // a class the property does not take is refused.
        if (TComponent* C = ResolveReference(F.Name)) {
            TClass Want = GetObjectPropClass(F.PropInfo);
            if (Want && !C->InheritsFrom(Want)) {
                if (!HandleError("Invalid property value")) throw EReadError("Invalid property value");
                continue;
            }
            try {
                SetObjectProp(F.Instance, F.PropInfo, C);
            } catch (const Exception& E) {
                if (!HandleError(E.GetMessage())) throw;
            }
        }
    }
}

TComponent* TReader::ReadRootComponent(TComponent* Root) {
    ReadSignature();
    TFilerFlags Flags;
    Integer ChildPos;
    ReadPrefix(Flags, ChildPos);
    AnsiString ClassName = ReadStr();
    AnsiString Name = ReadStr();
    bool Created = false;
    if (!Root) {
        TComponentClass C = FindComponentClass(ClassName);
        Root = C->Create(FOwner);
        if (!Root) throw EReadError("Cannot create an instance of %s", {ClassName});
        Created = true;
    }
    FRoot = Root;
    FLookupRoot = Root;
    FLoaded.clear();
    FFixups.clear();
    FDepth = 0;
    try {
        Root->SetComponentStateFlag(csLoading, true);
        Root->SetComponentStateFlag(csReading, true);
        FLoaded.push_back(Root);
        FGuard->Watch(Root);
        if (!Root->IsDesigning() && !Name.empty() && Root->GetName() != Name) Root->SetName(Name);
        Root->ReadState(this);
        for (TComponent* C : FLoaded)
            C->SetComponentStateFlag(csReading, false);
        FixupReferences();
    } catch (...) {
        std::vector<TComponent*> Loaded = FLoaded;
        for (TComponent* C : Loaded) {
            C->SetComponentStateFlag(csReading, false);
            C->SetComponentStateFlag(csLoading, false);
        }
        FFixups.clear();
        FLoaded.clear();
        if (Created) Root->Free();
        throw;
    }
    // Loaded on each in creation order; a failing one does not keep the
    // others in the loading state.
    std::exception_ptr First;
    while (!FLoaded.empty()) {
        TComponent* C = FLoaded.front();
        FLoaded.erase(FLoaded.begin());
        try {
            C->Loaded();
        } catch (...) {
            if (!First) First = std::current_exception();
            C->SetComponentStateFlag(csLoading, false);
        }
    }
    if (First) std::rethrow_exception(First);
    return Root;
}

// --- TWriter ------------------------------------------------------------------------

TWriter::TWriter(TStream* Stream) : TFiler(Stream) {}
TWriter::~TWriter() = default;

void TWriter::Write(const void* Buf, Int64 Count) {
    if (Count > 0) FStream->WriteBuffer(Buf, static_cast<LongInt>(Count));
}

void TWriter::WriteSignature() {
    Write(Signature, 4);
}

void TWriter::WriteValue(TValueType Value) {
    Byte B = Value;
    Write(&B, 1);
}

void TWriter::WriteListBegin() {
    WriteValue(vaList);
}
void TWriter::WriteListEnd() {
    WriteValue(vaNull);
}

void TWriter::WriteStr(const AnsiString& Value) {
    if (Value.size() > 255) throw EWriteError("Name too long: %s", {Value.substr(0, 64)});
    Byte L = static_cast<Byte>(Value.size());
    Write(&L, 1);
    Write(Value.data(), L);
}

void TWriter::WritePropName(const AnsiString& Name) {
    WriteStr(FPropPath + Name);
}

void TWriter::WriteBoolean(bool Value) {
    WriteValue(Value ? vaTrue : vaFalse);
}

void TWriter::WriteChar(char Value) {
    WriteString(AnsiString(1, Value));
}

void TWriter::WriteWideChar(WideChar Value) {
    WriteWideString(WideString(1, Value));
}

void TWriter::WriteInteger(Int64 Value) {
    if (Value >= -128 && Value <= 127) {
        WriteValue(vaInt8);
        ShortInt V = static_cast<ShortInt>(Value);
        Write(&V, 1);
    } else if (Value >= -32768 && Value <= 32767) {
        WriteValue(vaInt16);
        SmallInt V = static_cast<SmallInt>(Value);
        Write(&V, 2);
    } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
        WriteValue(vaInt32);
        Integer V = static_cast<Integer>(Value);
        Write(&V, 4);
    } else {
        WriteValue(vaInt64);
        Write(&Value, 8);
    }
}

void TWriter::WriteFloat(Extended Value) {
    WriteValue(vaExtended);
    unsigned char B[10];
    EncodeExtended(Value, B);
    Write(B, 10);
}

void TWriter::WriteSingle(Single Value) {
    WriteValue(vaSingle);
    Write(&Value, 4);
}

void TWriter::WriteCurrency(const Currency& Value) {
    WriteValue(vaCurrency);
    Int64 R = Value.GetRaw();
    Write(&R, 8);
}

void TWriter::WriteDate(TDateTime Value) {
    WriteValue(vaDate);
    double D = Value;
    Write(&D, 8);
}

void TWriter::WriteIdent(const AnsiString& Ident) {
    if (SameText(Ident, "False"))
        WriteValue(vaFalse);
    else if (SameText(Ident, "True"))
        WriteValue(vaTrue);
    else if (SameText(Ident, "Null"))
        WriteValue(vaNull);
    else if (SameText(Ident, "nil"))
        WriteValue(vaNil);
    else {
        WriteValue(vaIdent);
        WriteStr(Ident);
    }
}

void TWriter::WriteString(const AnsiString& Value) {
    if (!IsAscii(Value)) {
        WriteUTF8Str(AnsiToUtf8(Value));
    } else if (Value.size() <= 255) {
        WriteValue(vaString);
        WriteStr(Value);
    } else {
        if (Value.size() > INT32_MAX) throw EWriteError("Stream write error");
        WriteValue(vaLString);
        Integer L = static_cast<Integer>(Value.size());
        Write(&L, 4);
        Write(Value.data(), L);
    }
}

void TWriter::WriteUTF8Str(const AnsiString& Utf8) {
    if (Utf8.size() > INT32_MAX) throw EWriteError("Stream write error");
    WriteValue(vaUTF8String);
    Integer L = static_cast<Integer>(Utf8.size());
    Write(&L, 4);
    Write(Utf8.data(), L);
}

void TWriter::WriteWideString(const WideString& Value) {
    if (Value.size() > INT32_MAX / 2) throw EWriteError("Stream write error");
    WriteValue(vaWString);
    Integer N = static_cast<Integer>(Value.size());
    Write(&N, 4);
    Write(Value.data(), Int64(N) * 2);
}

void TWriter::WriteBinary(const void* Data, Int64 Count) {
    if (Count < 0 || Count > INT32_MAX) throw EWriteError("Stream write error");
    WriteValue(vaBinary);
    Integer L = static_cast<Integer>(Count);
    Write(&L, 4);
    Write(Data, Count);
}

void TWriter::WriteVariant(const Variant& Value) {
    TVarType T = VarType(Value);
    if (T & varArray) {
        WriteListBegin();
        Integer Lo = VarArrayLowBound(Value, 1), Hi = VarArrayHighBound(Value, 1);
        for (Integer I = Lo; I <= Hi; ++I)
            WriteVariant(VarArrayGet(Value, {I}));
        WriteListEnd();
        return;
    }
    switch (T & varTypeMask) {
    case varEmpty:
        WriteValue(vaNil);
        break;
    case varNull:
        // Not vaNull: inside a list of values that byte would end the list.
        WriteValue(vaIdent);
        WriteStr("Null");
        break;
    case varOleStr:
        WriteWideString(Value.AsWideString());
        break;
    case varString:
        WriteString(Value.AsString());
        break;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
        WriteInteger(Value.AsInt64());
        break;
    case varSingle:
        WriteSingle(Value.AsSingle());
        break;
    case varDouble:
        WriteFloat(Value.AsDouble());
        break;
    case varCurrency:
        WriteCurrency(static_cast<Currency>(Value));
        break;
    case varDate:
        WriteDate(Value.AsDouble());
        break;
    case varBoolean:
        WriteBoolean(Value.AsBoolean());
        break;
    default:
        // Custom kinds (BCD, time stamps) travel as their text.
        WriteString(Value.AsString());
        break;
    }
}

void TWriter::DefineProperty(const AnsiString& Name, TReaderProc, TWriterProc WriteData, bool HasData) {
    if (HasData && WriteData) {
        WritePropName(Name);
        WriteData(this);
    }
}

void TWriter::DefineBinaryProperty(const AnsiString& Name, TStreamProc, TStreamProc WriteData, bool HasData) {
    if (!HasData || !WriteData) return;
    WritePropName(Name);
    TMemoryStream M;
    WriteData(&M);
    WriteBinary(M.GetMemory(), M.GetSize());
}

AnsiString TWriter::ComponentReference(TComponent* C) {
    if (C == FLookupRoot) return "Owner";
    if (C->Owner() && C->Owner() == FLookupRoot) return C->GetName();
    if (C->Owner() && !C->Owner()->GetName().empty() && !C->GetName().empty())
        return C->Owner()->GetName() + "." + C->GetName();
    if (!C->GetName().empty()) return C->GetName() + ".Owner";
    return AnsiString();
}

void TWriter::WriteProperty(TPersistent* Instance, PPropInfo PropInfo) {
    PTypeInfo T = PropInfo->PropType;
    bool Writable = PropInfo->SetKind != akNone;
    if (!Writable && T->Kind != tkClass) return;
    switch (T->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet: {
        Int64 V = GetOrdProp(Instance, PropInfo);
        if (PropInfo->Default != NoDefault && V == PropInfo->Default) return;
        WritePropName(PropInfo->Name);
        if (T->Kind == tkInteger) {
            AnsiString Ident;
            TIntToIdent Map = FindIntToIdent(T);
            if (Map && Map(static_cast<Integer>(V), Ident))
                WriteIdent(Ident);
            else
                WriteInteger(V);
        } else if (T->Kind == tkChar)
            WriteChar(static_cast<char>(V));
        else if (T->Kind == tkWChar)
            WriteWideChar(static_cast<WideChar>(V));
        else if (T->Kind == tkEnumeration) {
            if (T == TypeInfo<bool>())
                WriteBoolean(V != 0);
            else
                WriteIdent(GetEnumName(T, static_cast<Integer>(V)));
        } else {
            WriteValue(vaSet);
            PTypeInfo Comp = T->Data.CompType;
            if (Comp)
                for (Integer Ord = Comp->Data.MinValue; Ord <= Comp->Data.MaxValue; ++Ord) {
                    Integer Bit = GetSetBit(T, Ord);
                    if (Bit >= 0 && Bit < 64 && ((static_cast<UInt64>(V) >> Bit) & 1))
                        WriteStr(GetEnumName(Comp, Ord));
                }
            WriteStr("");
        }
        break;
    }
    case tkInt64: {
        Int64 V = GetInt64Prop(Instance, PropInfo);
        if (V == 0) return;
        WritePropName(PropInfo->Name);
        WriteInteger(V);
        break;
    }
    case tkFloat: {
        Extended V = GetFloatProp(Instance, PropInfo);
        if (V == 0) return;
        WritePropName(PropInfo->Name);
        if (IsDateType(T))
            WriteDate(static_cast<TDateTime>(V));
        else if (T->Data.FloatType == ftSingle)
            WriteSingle(static_cast<Single>(V));
        else if (T->Data.FloatType == ftCurr)
            WriteCurrency(Currency(V));
        else
            WriteFloat(V);
        break;
    }
    case tkString:
    case tkLString: {
        AnsiString V = GetStrProp(Instance, PropInfo);
        if (V.empty()) return;
        WritePropName(PropInfo->Name);
        WriteString(V);
        break;
    }
    case tkWString: {
        WideString V = GetWideStrProp(Instance, PropInfo);
        if (V.empty()) return;
        WritePropName(PropInfo->Name);
        WriteWideString(V);
        break;
    }
    case tkVariant: {
        Variant V = GetVariantProp(Instance, PropInfo);
        if (VarIsEmpty(V)) return;
        WritePropName(PropInfo->Name);
        WriteVariant(V);
        break;
    }
    case tkClass: {
        TObject* V = GetObjectProp(Instance, PropInfo);
        if (!V) return;
        auto* C = dynamic_cast<TComponent*>(V);
        if (C && !IsSubComponentOf(C, Instance)) {
            if (!Writable) return;
            AnsiString Ref = ComponentReference(C);
            if (Ref.empty()) return;
            WritePropName(PropInfo->Name);
            WriteIdent(Ref);
        } else if (auto* Coll = dynamic_cast<TCollection*>(V)) {
            WritePropName(PropInfo->Name);
            WriteCollection(Coll);
        } else if (auto* Sub = dynamic_cast<TPersistent*>(V)) {
            AnsiString Old = FPropPath;
            FPropPath += PropInfo->Name + ".";
            try {
                WriteProperties(Sub);
            } catch (...) {
                FPropPath = Old;
                throw;
            }
            FPropPath = Old;
        }
        break;
    }
    case tkMethod: {
        TMethod M = GetMethodProp(Instance, PropInfo);
        // Only a method of the root can be found again by name.
        if (!M.Code || M.Data != static_cast<TObject*>(FLookupRoot)) return;
        WritePropName(PropInfo->Name);
        WriteIdent(MethodName(M.Code));
        break;
    }
    default:
        break;
    }
}

void TWriter::WriteProperties(TPersistent* Instance) {
    for (PPropInfo P : GetPropList(Instance))
        if (P->GetKind != akNone && IsStoredProp(Instance, P)) WriteProperty(Instance, P);
    Instance->DefineProperties(this);
}

void TWriter::WriteCollection(TCollection* Collection) {
    WriteValue(vaCollection);
    AnsiString Old = FPropPath;
    FPropPath.clear();
    try {
        for (Integer I = 0; I < Collection->GetCount(); ++I) {
            WriteListBegin();
            WriteProperties(Collection->GetItem(I));
            WriteListEnd();
        }
    } catch (...) {
        FPropPath = Old;
        throw;
    }
    FPropPath = Old;
    WriteListEnd();
}

void TWriter::WriteComponent(TComponent* Component) {
    bool WasWriting = Component->IsWriting();
    Component->SetComponentStateFlag(csWriting, true);
    try {
        WriteStr(Component->ClassName());
        WriteStr(Component->GetName());
        Component->WriteState(this);
    } catch (...) {
        if (!WasWriting) Component->SetComponentStateFlag(csWriting, false);
        throw;
    }
    if (!WasWriting) Component->SetComponentStateFlag(csWriting, false);
}

void TWriter::WriteData(TComponent* Instance) {
    AnsiString Old = FPropPath;
    FPropPath.clear();
    WriteProperties(Instance);
    FPropPath = Old;
    WriteListEnd();
    if (!FIgnoreChildren) Instance->GetChildren([this](TComponent* Child) { WriteComponent(Child); }, FRoot);
    WriteListEnd();
}

void TWriter::WriteRootComponent(TComponent* Root) {
    FRoot = Root;
    FLookupRoot = Root;
    WriteSignature();
    WriteComponent(Root);
}

// --- entry points ----------------------------------------------------------------------

void WriteComponentToStream(TStream* Stream, TComponent* Instance) {
    TWriter Writer(Stream);
    Writer.WriteRootComponent(Instance);
}

TComponent* ReadComponentFromStream(TStream* Stream, TComponent* Instance) {
    TReader Reader(Stream);
    return Reader.ReadRootComponent(Instance);
}

TComponent* CreateComponentFromStream(TStream* Stream, TComponent* Owner) {
    TReader Reader(Stream);
    Reader.SetOwner(Owner);
    return Reader.ReadRootComponent(nullptr);
}

void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
    std::lock_guard<std::mutex> L(GlobalLock());
    GlobalProcs().push_back(Proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
    std::lock_guard<std::mutex> L(GlobalLock());
    auto& V = GlobalProcs();
    V.erase(std::remove(V.begin(), V.end(), Proc), V.end());
}

TComponent* FindGlobalComponent(const AnsiString& Name) {
    std::vector<TFindGlobalComponent> Procs;
    {
        std::lock_guard<std::mutex> L(GlobalLock());
        Procs = GlobalProcs();
    }
    for (TFindGlobalComponent P : Procs)
        if (TComponent* C = P(Name)) return C;
    return nullptr;
}

// --- TLoadingScope -------------------------------------------------------------------------

// Sits among the root's components while the construction runs: the root
// passes every insertion on to it, and it marks the newcomer as loading.
class TLoadingScope::TWatcher : public TComponent {
    K_CLASS(TWatcher, TComponent)
public:
    using TComponent::TComponent;
    ~TWatcher() override {
        if (Scope) Scope->FWatcher = nullptr;
    }
    std::vector<TComponent*>* Loaded = nullptr;
    TLoadingScope* Scope = nullptr;
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (!Loaded || AComponent == this) return;
        if (Operation == opInsert) {
            if (std::find(Loaded->begin(), Loaded->end(), AComponent) == Loaded->end()) {
                AComponent->SetComponentStateFlag(csLoading, true);
                Loaded->push_back(AComponent);
                // Its destruction must reach this list too (owned elsewhere).
                AComponent->FreeNotification(this);
            }
        } else if (Operation == opRemove)
            Loaded->erase(std::remove(Loaded->begin(), Loaded->end(), AComponent), Loaded->end());
    }
};

TLoadingScope::TLoadingScope(TComponent* Root) : FRoot(Root), FUncaught(std::uncaught_exceptions()) {
    FLoaded.push_back(Root);
    Root->SetComponentStateFlag(csLoading, true);
    FWatcher = new TWatcher(nullptr);
    FWatcher->Loaded = &FLoaded;
    FWatcher->Scope = this;
    Root->InsertComponent(FWatcher);
}

TLoadingScope::~TLoadingScope() {
    if (FDone) return;
    if (std::uncaught_exceptions() > FUncaught)
        Cancel();
    else {
        try {
            Finish();
        } catch (...) {
            // A destructor must not throw; Finish has ended the loading.
        }
    }
}

void TLoadingScope::Collect(TComponent* C) {
    // Components created under other owners of the tree were not seen
    // being inserted; they join the protocol now.
    for (Integer I = 0; I < C->GetComponentCount(); ++I) {
        TComponent* Child = C->GetComponent(I);
        if (Child == FWatcher) continue;
        if (std::find(FLoaded.begin(), FLoaded.end(), Child) != FLoaded.end()) {
            Collect(Child);
            continue;
        }
        Child->SetComponentStateFlag(csLoading, true);
        FLoaded.push_back(Child);
        Collect(Child);
    }
}

void TLoadingScope::DropWatcher() {
    if (!FWatcher) return;
    FWatcher->Loaded = nullptr;
    FWatcher->Scope = nullptr;
    TWatcher* W = FWatcher;
    FWatcher = nullptr;
    W->Free();
}

void TLoadingScope::Cancel() {
    if (FDone) return;
    FDone = true;
    DropWatcher();
    for (TComponent* C : FLoaded)
        C->SetComponentStateFlag(csLoading, false);
    FLoaded.clear();
}

void TLoadingScope::Finish() {
    if (FDone) return;
    FDone = true;
    // Gone before anything runs: Loaded sees the tree as it was built.
    DropWatcher();
    if (!FLoaded.empty() && FLoaded.front() == FRoot) Collect(FRoot);
    std::exception_ptr First;
    for (TComponent* C : FLoaded) {
        try {
            C->Loaded();
        } catch (...) {
            if (!First) First = std::current_exception();
            C->SetComponentStateFlag(csLoading, false);
        }
    }
    FLoaded.clear();
    if (First) std::rethrow_exception(First);
}

void ConstructLoaded(TComponent* Root, const std::function<void()>& Build) {
    TLoadingScope Scope(Root);
    try {
        Build();
    } catch (...) {
        Scope.Cancel();
        throw;
    }
    Scope.Finish();
}
