/*
 * Rebuilds a tree of components from a binary stream. ReadRootComponent reads the header and calls
 * the root's ReadState; ReadData then takes properties through ReadProperty and children through
 * ReadComponent, which comes back to ReadData for each child's own contents. All of them share the
 * stream position: a value starts with its type byte, and a reader that meets the wrong type steps
 * back over it so that the value can still be passed over. FLoaded gathers the components in the
 * order they are reached, and FFixups keeps references as names until the tree is complete and
 * they can be resolved.
 */
#include "platform/rtl/Filer.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FilerInternal.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

using FilerFormat::DecodeExtended;
using FilerFormat::Signature;

namespace {

// Deepest nesting of components, lists and collections a stream may have.
constexpr int MaxDepth = 200;

} // namespace

// Watches components for their destruction so that lists of them never hold
// a freed one.
class TReader::TGuard : public TComponent {
    K_CLASS(TGuard, TComponent)
public:
    // The reader's FLoaded, not owned. Null switches the removal in Notification off.
    std::vector<TComponent*>* Loaded = nullptr;
    void Watch(TComponent* C) {
        if (C && C != this) C->FreeNotification(this);
    }
    // May run while ReadRootComponent is calling Loaded on the components, so FLoaded can shrink
    // under that loop.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && Loaded)
            Loaded->erase(std::remove(Loaded->begin(), Loaded->end(), AComponent), Loaded->end());
    }
};

// --- TReader: primitives --------------------------------------------------------

TReader::TReader(TStream* Stream) : TFiler(Stream) {
    FGuard = new TGuard;
    FGuard->Loaded = &FLoaded;
}

TReader::~TReader() {
    // Detached first, so that no notification sent while the guard goes away touches the list.
    FGuard->Loaded = nullptr;
    FGuard->Free();
}

Int64 TReader::Remaining() {
    Int64 R = FStream->GetSize() - FStream->GetPosition();
    // A position beyond the end counts as nothing left, so callers never compare against a
    // negative number.
    return R < 0 ? 0 : R;
}

void TReader::Read(void* Buf, Int64 Count) {
    // Tested before the stream is touched: a short stream fails without a partial read. A count of
    // zero is valid and reads nothing.
    if (Count < 0 || Count > Remaining()) throw EReadError("Stream read error");
    if (Count > 0) FStream->ReadBuffer(Buf, static_cast<LongInt>(Count));
}

Int64 TReader::ReadLength() {
    Integer L;
    Read(&L, 4);
    // The length is signed, so the bytes FF FF FF FF arrive as -1 and are refused. Bounding it by
    // the bytes left keeps a caller from allocating more than the stream could fill.
    if (L < 0 || L > Remaining()) throw EReadError("Stream read error");
    return L;
}

AnsiString TReader::ReadBytes(Int64 Count) {
    // Read makes the same test, but only after the buffer exists; here it has to come before the
    // allocation.
    if (Count < 0 || Count > Remaining()) throw EReadError("Stream read error");
    AnsiString S(static_cast<size_t>(Count), '\0');
    Read(S.data(), Count);
    return S;
}

void TReader::Nest() {
    if (++FDepth > MaxDepth) {
        // Taken back because the caller's matching Unnest does not run after this throw. Level 200
        // is accepted, level 201 is refused.
        --FDepth;
        throw EReadError("Invalid stream format");
    }
}

void TReader::PropValueError() {
    throw EReadError("Invalid property value");
}

// Only for callers that have consumed the type byte and nothing more; after part of the payload,
// one step back would land inside the value.
void TReader::WrongValue() {
    // Back to the type byte just read: the value may still be read as what it is.
    FStream->Seek(Int64(-1), soCurrent);
    PropValueError();
}
void TReader::PropertyError(const AnsiString& Name) {
    throw EReadError("Property %s does not exist", {Name});
}

bool TReader::HandleError(const AnsiString& Message) {
    // Without a handler the answer stays false, and ReadProperty and FixupReferences then let the
    // error through.
    bool Handled = false;
    if (FOnError) FOnError(this, Message, Handled);
    return Handled;
}

void TReader::ReadSignature() {
    char S[4];
    // Tested apart from Read so that a stream too short for a signature is reported as a bad
    // format, not as a read error.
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
    // The prefix is optional and shares its place with the length byte of the class name. For
    // "TButton" that byte is 7, its high half is not F, and it is given back for ReadStr.
    if ((B & 0xF0) != 0xF0) {
        FStream->Seek(Int64(-1), soCurrent);
        return;
    }
    // Each flag is the bit of its enumerator: 0xF3 is 0xF0 with 1 and 2, so ffInherited and
    // ffChildPos, and an integer value with the position follows.
    Flags = TFilerFlags::FromInt(B & 0x07);
    if (Flags.Contains(ffChildPos)) AChildPos = ReadInteger();
}

TValueType TReader::ReadValue() {
    Byte B;
    Read(&B, 1);
    if (B > vaUTF8String) throw EReadError("Invalid stream format");
    return static_cast<TValueType>(B);
}

// Leaves the position unchanged, but still raises for a byte that is no value type. Where a
// component may follow, EndOfList has to be used instead.
TValueType TReader::NextValue() {
    TValueType V = ReadValue();
    FStream->Seek(Int64(-1), soCurrent);
    return V;
}

void TReader::CheckValue(TValueType Value) {
    if (ReadValue() != Value) {
        // Unlike WrongValue, this passes over the whole unexpected value before raising, so the
        // position ends up behind it.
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

// A zero length byte gives an empty string; ReadSet and SkipValue rely on that to find the end of
// a set.
AnsiString TReader::ReadStr() {
    Byte L;
    Read(&L, 1);
    return ReadBytes(L);
}

// The type byte must already be consumed. The signed local types extend the sign: a vaInt8 byte of
// 0xFE returns -2, and vaInt16 bytes 00 01 return 256.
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
    // vaInt64 is refused even if its number would fit, so the cast below never loses bits.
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
    // The text must be exactly one character after conversion to 8 bits; empty text is refused as
    // well. The value has been consumed by then.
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

// Accepts every numeric type, so a float property may be stored as an integer. A currency is
// scaled back: raw 12500 gives 1.25.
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
    // A stored currency is taken over as its raw integer, which avoids any rounding on the way
    // through a floating-point number.
    if (NextValue() == vaCurrency) {
        ReadValue();
        Int64 R;
        Read(&R, 8);
        return Currency::FromRaw(R);
    }
    // Other numeric types are checked against the range before conversion. The test is written as
    // a negation so that NaN, for which both comparisons are false, is refused too.
    Extended V = ReadFloat();
    // The currency range: +-922337203685477.5807.
    if (!(V > -922337203685477.5807L && V < 922337203685477.5807L)) PropValueError();
    return Currency(V);
}

TDateTime TReader::ReadDate() {
    return static_cast<TDateTime>(ReadFloat());
}

// Some identifiers are stored as a bare type byte with no text. They are given back as names, so a
// caller handles "True" or "nil" like any other identifier.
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
        // Checked before conversion, so malformed bytes raise an error instead of reaching
        // Utf8ToAnsi.
        if (!IsValidUtf8(U.data(), U.size())) PropValueError();
        return Utf8ToAnsi(U);
    }
    case vaWString: {
        Integer N;
        Read(&N, 4);
        // N counts 16-bit units, so twice as many bytes must be left. The product is formed in 64
        // bits: N = 0x40000000 would overflow a 32-bit integer when doubled.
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
    // Wide and UTF-8 text is decoded here and not through ReadString, which would force it into 8
    // bits first and could lose characters.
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
    // Reached only for a Null that stands alone. Inside a list this byte is the end mark, so a
    // Null element has to come as the identifier "Null", handled below.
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
        // Makes sure the result carries the date type and not that of a plain number.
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
        // Elements may be lists themselves, so the recursion counts towards the nesting limit.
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
    // The names are collected up to the empty one before any is checked. An unknown name is
    // therefore reported with the position already behind the whole set.
    std::vector<AnsiString> Names;
    for (;;) {
        AnsiString N = ReadStr();
        if (N.empty()) break;
        Names.push_back(N);
    }
    PTypeInfo Comp = SetType ? SetType->Data.CompType : nullptr;
    UInt64 Mask = 0;
    // Each name becomes one bit: names on bits 0 and 2 give 1 | 4 = 5. A repeated name changes
    // nothing and an empty set gives 0. Bits from 64 up are refused because the shift would be
    // undefined.
    for (const AnsiString& N : Names) {
        Integer Ord = GetEnumValue(Comp, N);
        if (Ord < 0 || !Comp || Ord < Comp->Data.MinValue || Ord > Comp->Data.MaxValue) PropValueError();
        Integer Bit = GetSetBit(SetType, Ord);
        if (Bit < 0 || Bit >= 64) PropValueError();
        Mask |= UInt64(1) << Bit;
    }
    return static_cast<Int64>(Mask);
}

// Has to consume exactly what the matching reader would, since the next property name is expected
// right behind it. A new value type needs a case here too. The skipped bytes still go through the
// length checks.
void TReader::SkipValue() {
    TValueType Va = ReadValue();
    switch (Va) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        break;
    case vaList:
        // Lists nest through the recursion, so a deeply nested one is stopped by Nest even when
        // its contents are not wanted.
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
            // An item may start with an integer before its vaList. Its properties are pairs of a
            // bare name, which has no type byte, and a value, so the name needs ReadStr and only
            // the value SkipValue.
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
    // ReadProperty calls the instance's DefineProperties, which declares its names one after
    // another; only the one equal to FPropName is read. Clearing FPropName tells ReadProperty that
    // the property was found, and keeps later declarations from matching.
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
    // The block is copied out so that the proc sees just its own bytes. However much of them it
    // reads, the reader's position is already behind the block.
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
    // The place to return to when a handler accepts an error: the type byte of the value, right
    // after the name. FDepth is saved with it because a throw inside a list skips its Unnest.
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
            // Also raised when the part exists but is not an object property, or holds no object
            // at the moment.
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
            // A name still set means that no declaration took it. The value is untouched, so a
            // handler may accept this error and have it skipped.
            if (!FPropName.empty()) PropertyError(FPropName);
        }
    } catch (const Exception& E) {
        // FPropName is cleared only after this, so the handler can still ask for it.
        if (!FCanHandleExcepts || !HandleError(E.GetMessage())) throw;
        // After an accepted error the value is passed over from its start, however far reading had
        // come. If the value itself is malformed, SkipValue raises and that error is not offered
        // to the handler here.
        FDepth = Depth;
        FStream->SetPosition(ValueStart);
        SkipValue();
    }
    FPropName.clear();
}

const void* TReader::FindMethod(const AnsiString& Name) {
    const void* Result = MethodAddress(FRoot, Name);
    // The handler gets the result of the lookup and has the last word. It must clear Error when it
    // supplies an address for an unknown name, and may set it to refuse one that was found.
    bool Error = Result == nullptr;
    if (FOnFindMethod) FOnFindMethod(this, Name, Result, Error);
    if (Error) PropValueError();
    return Result;
}

void TReader::ReadPropValue(TPersistent* Instance, PPropInfo PropInfo) {
    PTypeInfo T = PropInfo->PropType;
    // Object properties are let through without a setter because a collection is filled in place.
    // The branches below that would assign an object test for the setter themselves.
    if (PropInfo->SetKind == akNone && T->Kind != tkClass) throw EReadError("Property is read-only");
    switch (T->Kind) {
    case tkInteger:
        // An integer may be stored by name if its type has a registered mapping; without one, or
        // for a name the mapping does not know, the value is refused.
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
        // Booleans are stored as a bare vaTrue or vaFalse and become ordinal 1 or 0; other
        // enumerations come by name.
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
            // Refuses a finite number that the narrower type cannot hold: 1e39 is above FLT_MAX,
            // about 3.4e38, and would not survive the conversion. Infinities and NaN pass.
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
            // Only noted, because the component named may come later in the stream. The handler
            // above may have changed the name; FixupReferences looks up the changed one.
            FFixups.push_back({Instance, PropInfo, Name});
        } else if (Va == vaCollection) {
            ReadValue();
            auto* C = dynamic_cast<TCollection*>(GetObjectProp(Instance, PropInfo));
            if (!C) {
                // Back onto the vaCollection byte, so that SkipValue sees the value from its
                // start.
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
            // The event is bound to the root, whatever component holds the property, because the
            // method was looked up there.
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
    // Guards, so that the depth and the update count are also restored when an item fails.
    ScopeGuard Unnested([this] { Unnest(); });
    Collection->BeginUpdate();
    ScopeGuard Updated([Collection] { Collection->EndUpdate(); });
    // Items already present are replaced only if the stream brings some; an empty collection in
    // the stream leaves them as they are.
    if (!EndOfList()) Collection->Clear();
    while (!EndOfList()) {
        TValueType Va = NextValue();
        // The number in front of an item is read past and not used; items are added in stream
        // order.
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
}

// --- TReader: components -----------------------------------------------------------

TComponentClass TReader::FindComponentClass(const AnsiString& ClassName) {
    // The cast gives null for a registered class that is not a component class, and the handler is
    // then asked as for an unknown one.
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
            // The class name plays no part here: the component must already exist under the
            // current owner and is found by its name alone.
            Result = FOwner ? FOwner->FindComponent(Name) : nullptr;
            if (!Result) throw EReadError("Ancestor for '%s' not found", {Name});
        } else {
            TComponentClass C = FindComponentClass(ClassName);
            Result = C->Create(FOwner);
            if (!Result) throw EReadError("Cannot create an instance of %s", {ClassName});
        }
    }
    // Both flags are set before the name, the parent or any property, so setters can tell that the
    // component is incomplete. Being in FLoaded gets the flags cleared again, even if the read
    // fails.
    Result->SetComponentStateFlag(csLoading, true);
    Result->SetComponentStateFlag(csReading, true);
    FLoaded.push_back(Result);
    FGuard->Watch(Result);
    if (!Flags.Contains(ffInherited)) {
        if (FOnSetName) FOnSetName(this, Result, Name);
        if (Result->GetName() != Name) Result->SetName(Name);
    }
    // A child takes its place under the component it was written with
    // before its own properties are read (a control's parent font and
    // colour are its parent's). One that takes its parent in its own
    // ReadState instead ignores this call while loading.
    if (FParent && FParent != Result) Result->SetParentComponent(FParent);
    Result->ReadState(this);
    // ReadData has restored FParent by now, so it is this component's parent again and not the one
    // used for its children.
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
    // Children are created for the owner and parent that this instance names, with the root as
    // owner if it names none. The guard puts the old values back on errors too, since the caller
    // goes on with siblings.
    FParent = Instance->GetChildParent();
    FOwner = Instance->GetChildOwner();
    if (!FOwner) FOwner = FRoot;
    ScopeGuard Restore([&] {
        FParent = OldParent;
        FOwner = OldOwner;
    });
    while (!EndOfList())
        ReadComponent(nullptr);
    ReadListEnd();
}

TComponent* TReader::ResolveReference(const AnsiString& Name) {
    if (!FRoot) return nullptr;
    // "Owner" always means the root, before any component that might bear that name. A plain name
    // is then searched among the root's components, compared with the root's own name, and last
    // looked up globally.
    if (SameText(Name, "Owner")) return FRoot;
    size_t Dot = Name.find('.');
    if (Dot == AnsiString::npos) {
        if (TComponent* C = FRoot->FindComponent(Name)) return C;
        if (SameText(Name, FRoot->GetName())) return FRoot;
        return FindGlobalComponent(Name);
    }
    // Split at the first dot: "Form2.Button1" looks for "Form2" and then for "Button1" among its
    // components. If neither the root nor a global component has the first name, a component of
    // the root may serve.
    AnsiString First = Name.substr(0, Dot), Rest = Name.substr(Dot + 1);
    TComponent* Base = SameText(First, FRoot->GetName()) ? FRoot : FindGlobalComponent(First);
    if (!Base) Base = FRoot->FindComponent(First);
    if (!Base) return nullptr;
    if (SameText(Rest, "Owner")) return Base;
    return Base->FindComponent(Rest);
}

void TReader::FixupReferences() {
    std::vector<TFixup> Fixups;
    // The list is emptied before any setter runs, so the loop works on its own copy and no
    // reference is applied twice.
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
    // Read to get past it; flags and position mean nothing for a root. The class name matters only
    // if the root has to be created, and is not compared with the class of a given one.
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
    // Leftovers of an earlier read by the same reader, including a depth that a failed read may
    // not have brought back to zero.
    FLoaded.clear();
    FFixups.clear();
    FDepth = 0;
    {
        ScopeFailGuard Abandoned([&] {
            // The flags are cleared while the components are still alive. A root created here is
            // freed last, since that takes its owned components with it.
            std::vector<TComponent*> Loaded = FLoaded;
            for (TComponent* C : Loaded) {
                C->SetComponentStateFlag(csReading, false);
                C->SetComponentStateFlag(csLoading, false);
            }
            FFixups.clear();
            FLoaded.clear();
            if (Created) Root->Free();
        });
        Root->SetComponentStateFlag(csLoading, true);
        Root->SetComponentStateFlag(csReading, true);
        FLoaded.push_back(Root);
        FGuard->Watch(Root);
        // A root being designed keeps the name it has; an empty name in the stream does not erase
        // one.
        if (!Root->IsDesigning() && !Name.empty() && Root->GetName() != Name) Root->SetName(Name);
        Root->ReadState(this);
        // Cleared on all components before the references are set, so those setters run with
        // csLoading still on but csReading off.
        for (TComponent* C : FLoaded)
            C->SetComponentStateFlag(csReading, false);
        FixupReferences();
    }
    // Loaded on each in creation order; a failing one does not keep the
    // others in the loading state.
    std::exception_ptr First;
    while (!FLoaded.empty()) {
        // Taken off the list before the call and fetched from the front each time: Loaded may free
        // other components, and the guard then removes them from FLoaded, which would break an
        // iterator.
        TComponent* C = FLoaded.front();
        FLoaded.erase(FLoaded.begin());
        try {
            C->Loaded();
        } catch (...) {
            if (!First) First = std::current_exception();
            C->SetComponentStateFlag(csLoading, false);
        }
    }
    // Only the first error is passed on, and only after every remaining component has had its
    // turn.
    if (First) std::rethrow_exception(First);
    return Root;
}
