// Component streaming: TReader and TWriter move a tree of components with
// their published properties through a stream, in the binary format below;
// the loading protocol (csLoading until the whole tree is read, then Loaded
// on each component in creation order) also serves forms built in code
// (TLoadingScope, ConstructLoaded).
//
// Format. Integers are little-endian; a "name" is one length byte and up to
// 255 bytes of 8-bit text.
//
//   stream     := signature component
//   signature  := "KCS1" (4 bytes)
//   component  := [prefix] class-name:name component-name:name
//                 { property } 0x00  { component } 0x00
//   prefix     := 1 byte 0xF0 | flags (1 ffInherited: the owner already has
//                 the component, found by name; 2 ffChildPos: a value (an
//                 integer) with the child position follows; 4 ffInline)
//   property   := property-name:name value
//                 (a dotted name "Font.Size" reaches an owned sub-object)
//
//   value: one type byte, then
//   | byte | type         | followed by                                          |
//   |------|--------------|------------------------------------------------------|
//   |  0   | vaNull       | nothing: ends a list                                 |
//   |  1   | vaList       | values up to vaNull                                  |
//   |  2   | vaInt8       | 1 byte, signed                                       |
//   |  3   | vaInt16      | 2 bytes, signed                                      |
//   |  4   | vaInt32      | 4 bytes, signed                                      |
//   |  5   | vaExtended   | 10 bytes, 80-bit extended (64-bit mantissa, 15-bit   |
//   |      |              | exponent biased 16383, sign)                         |
//   |  6   | vaString     | 1 length byte + 8-bit text (ASCII only, <= 255)      |
//   |  7   | vaIdent      | 1 length byte + identifier (enumeration name, method |
//   |      |              | name, component reference path, colour name ...;     |
//   |      |              | "Null" for a Null variant)                           |
//   |  8   | vaFalse      | nothing                                              |
//   |  9   | vaTrue       | nothing                                              |
//   | 10   | vaBinary     | 4-byte length + bytes (DefineBinaryProperty)         |
//   | 11   | vaSet        | names, each 1 length byte + text, up to an empty one |
//   | 12   | vaLString    | 4-byte length + 8-bit text (ASCII only)              |
//   | 13   | vaNil        | nothing: no object / no method / Empty variant       |
//   | 14   | vaCollection | items up to vaNull; each item: [integer value]       |
//   |      |              | vaList { property } vaNull                           |
//   | 15   | vaSingle     | 4 bytes IEEE single                                  |
//   | 16   | vaCurrency   | 8 bytes: the value times 10000, signed               |
//   | 17   | vaDate       | 8 bytes IEEE double: a TDateTime                     |
//   | 18   | vaWString    | 4-byte count of UTF-16 units + UTF-16LE              |
//   | 19   | vaInt64      | 8 bytes, signed                                      |
//   | 20   | vaUTF8String | 4-byte length + UTF-8 bytes (8-bit text with         |
//   |      |              | characters at or above 128)                          |
//
// Which values are written: a published property whose stored rule holds
// and whose value differs from its default (ordinals: Default, none =
// always; floats, Int64: 0; strings: empty; variants: Empty; objects and
// events: none). Component references are written by name ("Button1", the
// root as "Owner", a component of another root as "Form2.Button1"), events
// by the name of the root's published method they are bound to.
//
// Reading never trusts the stream: every length and count is checked
// against the bytes left, nesting is bounded, and every fault raises
// EReadError ("Stream read error", "Invalid stream format", "Invalid
// property value", "Property %s does not exist" ...) or EClassNotFound.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Forward.h"
#include "platform/rtl/TypInfo.h"

#include <functional>
#include <vector>

enum TValueType : Byte {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20
};

enum TFilerFlag { ffInherited, ffChildPos, ffInline };
using TFilerFlags = TSet<TFilerFlag, 3>;

using TReaderProc = TMethodPtr<void(TReader* Reader)>;
using TWriterProc = TMethodPtr<void(TWriter* Writer)>;
using TStreamProc = TMethodPtr<void(TStream* Stream)>;

class TFiler : public TObject {
    K_CLASS(TFiler, TObject)
public:
    explicit TFiler(TStream* Stream);
    ~TFiler() override;

    // Data streamed besides the published properties, declared from
    // TPersistent::DefineProperties. The writer writes the property when
    // HasData holds; the reader calls ReadData when the stream has it.
    virtual void DefineProperty(const AnsiString& Name, TReaderProc ReadData, TWriterProc WriteData,
                                bool HasData) = 0;
    // The same for a block of bytes: the procs read from / write to a stream
    // that holds exactly the property's bytes.
    virtual void DefineBinaryProperty(const AnsiString& Name, TStreamProc ReadData, TStreamProc WriteData,
                                      bool HasData) = 0;

    TStream* GetStream() const { return FStream; }
    TComponent* GetRoot() const { return FRoot; }
    virtual void SetRoot(TComponent* Value) { FRoot = Value; }
    TComponent* GetLookupRoot() const { return FLookupRoot; }
    // Streams are never written against an ancestor here: always null.
    TPersistent* GetAncestor() const { return FAncestor; }
    bool GetIgnoreChildren() const { return FIgnoreChildren; }
    void SetIgnoreChildren(bool Value) { FIgnoreChildren = Value; }

protected:
    TStream* FStream;
    TComponent* FRoot = nullptr;
    TComponent* FLookupRoot = nullptr;
    TPersistent* FAncestor = nullptr;
    bool FIgnoreChildren = false;
};

class TReader : public TFiler {
    K_CLASS(TReader, TFiler)
public:
    using TFindMethodEvent =
        TMethodPtr<void(TReader* Reader, const AnsiString& MethodName, const void*& Address, bool& Error)>;
    using TReaderError = TMethodPtr<void(TReader* Reader, const AnsiString& Message, bool& Handled)>;
    using TFindComponentClassEvent =
        TMethodPtr<void(TReader* Reader, const AnsiString& ClassName, TComponentClass& ComponentClass)>;
    using TSetNameEvent = TMethodPtr<void(TReader* Reader, TComponent* Component, AnsiString& Name)>;
    using TReferenceNameEvent = TMethodPtr<void(TReader* Reader, AnsiString& Name)>;

    explicit TReader(TStream* Stream);
    ~TReader() override;

    void DefineProperty(const AnsiString& Name, TReaderProc ReadData, TWriterProc WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const AnsiString& Name, TStreamProc ReadData, TStreamProc WriteData,
                              bool HasData) override;

    // Reads the whole stream into Root (null: a component of the stream's
    // class is created, owned by GetOwner()); the loading protocol runs
    // around it. On failure every component read leaves the loading state,
    // a root created here is freed, and the error propagates.
    TComponent* ReadRootComponent(TComponent* Root);
    // Reads one component (a child: created with GetOwner() as owner, or
    // found by name for ffInherited).
    TComponent* ReadComponent(TComponent* Component);
    // The body of TComponent::ReadState: properties, then children.
    void ReadData(TComponent* Instance);
    // One property (name and value) into Instance.
    void ReadProperty(TPersistent* Instance);
    // Items of a collection (after its vaCollection marker was read).
    void ReadCollection(TCollection* Collection);

    // Primitives. A value of another type than asked raises EReadError
    // "Invalid property value" and leaves the position at that value.
    void ReadSignature();
    void ReadPrefix(TFilerFlags& Flags, Integer& AChildPos);
    TValueType ReadValue();
    TValueType NextValue();
    void CheckValue(TValueType Value);
    bool EndOfList();
    void ReadListBegin();
    void ReadListEnd();
    AnsiString ReadStr();
    bool ReadBoolean();
    char ReadChar();
    WideChar ReadWideChar();
    Integer ReadInteger();
    Int64 ReadInt64();
    Extended ReadFloat();
    Single ReadSingle();
    Currency ReadCurrency();
    TDateTime ReadDate();
    AnsiString ReadIdent();
    // Any string value (8-bit, long, UTF-8, wide), as 8-bit text.
    AnsiString ReadString();
    // Any string value, as wide text.
    WideString ReadWideString();
    Variant ReadVariant();
    // The ordinal mask of a set value of SetType.
    Int64 ReadSet(PTypeInfo SetType);
    // Passes over one value of any type.
    void SkipValue();

    // References to components, resolved once the whole tree is read.
    void FixupReferences();

    TComponent* GetOwner() const { return FOwner; }
    void SetOwner(TComponent* Value) { FOwner = Value; }
    TComponent* GetParent() const { return FParent; }
    void SetParent(TComponent* Value) { FParent = Value; }
    // The name of the property being read (the last part of a dotted path).
    const AnsiString& GetPropName() const { return FPropName; }

    void SetOnFindMethod(TFindMethodEvent E) { FOnFindMethod = E; }
    void SetOnError(TReaderError E) { FOnError = E; }
    void SetOnFindComponentClass(TFindComponentClassEvent E) { FOnFindComponentClass = E; }
    void SetOnSetName(TSetNameEvent E) { FOnSetName = E; }
    void SetOnReferenceName(TReferenceNameEvent E) { FOnReferenceName = E; }

private:
    struct TFixup {
        TPersistent* Instance;
        PPropInfo PropInfo;
        AnsiString Name;
    };
    class TGuard;

    void ReadPropValue(TPersistent* Instance, PPropInfo PropInfo);
    const void* FindMethod(const AnsiString& Name);
    TComponentClass FindComponentClass(const AnsiString& ClassName);
    TComponent* ResolveReference(const AnsiString& Name);
    void Read(void* Buf, Int64 Count);
    Int64 Remaining();
    Int64 ReadLength();
    AnsiString ReadBytes(Int64 Count);
    Int64 ReadIntegerValue(TValueType Va);
    Extended ReadExtendedBytes();
    void Nest();
    void Unnest() { --FDepth; }
    [[noreturn]] void PropValueError();
    [[noreturn]] void WrongValue();
    [[noreturn]] void PropertyError(const AnsiString& Name);
    bool HandleError(const AnsiString& Message);

    TComponent* FOwner = nullptr;
    TComponent* FParent = nullptr;
    AnsiString FPropName;
    bool FCanHandleExcepts = false;
    int FDepth = 0;
    std::vector<TComponent*> FLoaded;
    std::vector<TFixup> FFixups;
    TGuard* FGuard = nullptr;
    TFindMethodEvent FOnFindMethod;
    TReaderError FOnError;
    TFindComponentClassEvent FOnFindComponentClass;
    TSetNameEvent FOnSetName;
    TReferenceNameEvent FOnReferenceName;
};

class TWriter : public TFiler {
    K_CLASS(TWriter, TFiler)
public:
    explicit TWriter(TStream* Stream);
    ~TWriter() override;

    void DefineProperty(const AnsiString& Name, TReaderProc ReadData, TWriterProc WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const AnsiString& Name, TStreamProc ReadData, TStreamProc WriteData,
                              bool HasData) override;

    // Signature and Root with its whole tree.
    void WriteRootComponent(TComponent* Root);
    // One component and its children (csWriting while it is written).
    void WriteComponent(TComponent* Component);
    // The body of TComponent::WriteState: properties, then children.
    void WriteData(TComponent* Instance);
    // The stored published properties, then the defined ones.
    void WriteProperties(TPersistent* Instance);
    void WriteProperty(TPersistent* Instance, PPropInfo PropInfo);
    void WriteCollection(TCollection* Collection);

    // Primitives.
    void WriteSignature();
    void WriteValue(TValueType Value);
    void WriteListBegin();
    void WriteListEnd();
    // The property path prefix followed by Name.
    void WritePropName(const AnsiString& Name);
    // A name (1 length byte); EWriteError for more than 255 bytes.
    void WriteStr(const AnsiString& Value);
    void WriteBoolean(bool Value);
    void WriteChar(char Value);
    void WriteWideChar(WideChar Value);
    // The smallest of vaInt8/16/32/64 that holds the value.
    void WriteInteger(Int64 Value);
    void WriteFloat(Extended Value);
    void WriteSingle(Single Value);
    void WriteCurrency(const Currency& Value);
    void WriteDate(TDateTime Value);
    void WriteIdent(const AnsiString& Ident);
    // vaString, vaLString or vaUTF8String as the text needs.
    void WriteString(const AnsiString& Value);
    void WriteWideString(const WideString& Value);
    void WriteUTF8Str(const AnsiString& Utf8);
    void WriteVariant(const Variant& Value);
    void WriteBinary(const void* Data, Int64 Count);

    const AnsiString& GetPropPath() const { return FPropPath; }
    void SetPropPath(const AnsiString& Value) { FPropPath = Value; }
    TComponent* GetRootAncestor() const { return nullptr; }

private:
    void Write(const void* Buf, Int64 Count);
    AnsiString ComponentReference(TComponent* Component);
    AnsiString FPropPath;
};

// The stream forms of the root entry points.
void WriteComponentToStream(TStream* Stream, TComponent* Instance);
// Reads into Instance (null: creates the stream's class without owner).
TComponent* ReadComponentFromStream(TStream* Stream, TComponent* Instance);
// Creates the stream's component with Owner and reads it.
TComponent* CreateComponentFromStream(TStream* Stream, TComponent* Owner);

// Where references to components of other roots ("Form2.Button1") are
// looked up: each registered proc is asked in turn.
using TFindGlobalComponent = TComponent* (*)(const AnsiString& Name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc);
TComponent* FindGlobalComponent(const AnsiString& Name);

// Runs a construction in code under the loading protocol: Root and every
// component created under it meanwhile are in csLoading; at the end (Finish,
// or the end of the scope) Loaded runs on each, Root first, then in creation
// order. When the scope ends by an exception the components leave csLoading
// without Loaded. Components owned by the root are marked as they are
// created; those owned further down are marked when the scope finishes.
// While the scope is open the root owns one extra component of the helper's
// (it hears of the insertions); it is gone before Loaded runs.
//
//   { TLoadingScope Scope(Form); ...create and set up children...; }
class TLoadingScope {
public:
    explicit TLoadingScope(TComponent* Root);
    ~TLoadingScope();
    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;
    // Ends the loading now: Loaded on each component.
    void Finish();
    // Ends it without Loaded (the construction failed).
    void Cancel();

    class TWatcher;

private:
    void Collect(TComponent* C);
    void DropWatcher();
    TComponent* FRoot;
    TWatcher* FWatcher;
    std::vector<TComponent*> FLoaded;
    int FUncaught;
    bool FDone = false;
};

void ConstructLoaded(TComponent* Root, const std::function<void()>& Build);
