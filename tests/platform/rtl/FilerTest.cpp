/*
 * Checks component streaming by writing trees of TNode objects to a memory stream, reading them
 * back and comparing values, ownership, parentage, references and raw bytes. TNode publishes
 * properties of many kinds, along with a nested TNodeFont and a collection of TNodeItem, so the
 * tree from BuildTree covers a wide range of value types in one pass. Damaged copies of its bytes
 * drive the error tests. TNode::Loaded appends a record to the shared LoadedCalls vector, so a
 * test that inspects those records has to clear the vector first. The remaining tests cover trees
 * built in code, the reader and writer primitives, and references between separate roots.
 */
#include "platform/rtl/Filer.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

enum TNodeShade { nsLight, nsMedium, nsDark };
// Enum values travel by name: the error test finds nsDark in the stream behind its length byte 6.
// Renaming an enumerator therefore changes the stream and the patches that search for it.
K_ENUM_INFO(TNodeShade, nsLight, nsMedium, nsDark)
enum TNodeTrait { ntBold, ntItalic, ntUnderline };
K_ENUM_INFO(TNodeTrait, ntBold, ntItalic, ntUnderline)
using TNodeTraits = TSet<TNodeTrait, 3>;
K_SET_INFO(TNodeTraits)

namespace {

// What Loaded saw, in call order.
struct TLoadedCall {
    AnsiString Name;
    bool WasLoading;
    bool WasReading;
    // Meaningful for the node named A only, the one that BuildTree gives a buddy; for other names
    // it is recorded as true.
    bool BuddyResolved;
    // Component count of the topmost owner at the time of the call, which shows whether the whole
    // tree existed by then.
    Integer RootComponents;
};
// Shared by the tests in this program and never cleared by TNode itself.
std::vector<TLoadedCall> LoadedCalls;

class TNodeFont : public TPersistent {
    K_CLASS(TNodeFont, TPersistent)
public:
    Integer GetSize() const { return FSize; }
    void SetSize(Integer V) { FSize = V; }
    const AnsiString& GetName() const { return FName; }
    void SetName(const AnsiString& V) { FName = V; }
    TNodeTraits GetStyle() const { return FStyle; }
    void SetStyle(TNodeTraits V) { FStyle = V; }
    static void Published(TPublisher& P) {
        P.Prop("Name", &TNodeFont::GetName, &TNodeFont::SetName);
        // The declared default has to match the initial value of FSize. A size of 8 is left out of
        // the stream, so the reader relies on a new font already having it.
        P.Prop("Size", &TNodeFont::GetSize, &TNodeFont::SetSize).Default(8);
        P.Prop("Style", &TNodeFont::GetStyle, &TNodeFont::SetStyle).Default(TNodeTraits{});
    }

private:
    Integer FSize = 8;
    AnsiString FName;
    TNodeTraits FStyle;
};

class TNodeItem : public TCollectionItem {
    K_CLASS(TNodeItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    const AnsiString& GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& V) { FCaption = V; }
    Integer GetValue() const { return FValue; }
    void SetValue(Integer V) { FValue = V; }
    TNodeFont* GetFont() { return &FFont; }
    static void Published(TPublisher& P) {
        P.Prop("Caption", &TNodeItem::GetCaption, &TNodeItem::SetCaption);
        P.Prop("Value", &TNodeItem::GetValue, &TNodeItem::SetValue).Default(0);
        // There is no setter because the item owns its font for life; reading fills the existing
        // object in place.
        P.Prop("Font", &TNodeItem::GetFont, nullptr);
    }

private:
    AnsiString FCaption;
    Integer FValue = 0;
    TNodeFont FFont;
};

class TNode : public TComponent {
    K_CLASS(TNode, TComponent)
public:
    // FItems receives this while TNode is still under construction. The TComponent base is
    // complete by then, but members declared after FItems are not.
    explicit TNode(TComponent* AOwner) : TComponent(AOwner), FItems(this, TNodeItem::ClassRef()) {}
    ~TNode() override {
        // FChildren is destroyed before the TComponent base destructor runs. A child that outlives
        // this body must therefore have lost its parent pointer, or its own destructor would call
        // RemoveChild on a dead vector.
        for (TNode* C : FChildren)
            C->FParent = nullptr;
        if (FParent) FParent->RemoveChild(this);
    }

    const AnsiString& GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& V) { FCaption = V; }
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer V) { FWidth = V; }
    TNodeShade GetShade() const { return FShade; }
    void SetShade(TNodeShade V) { FShade = V; }
    double GetRatio() const { return FRatio; }
    void SetRatio(double V) { FRatio = V; }
    TDateTime GetStamp() const { return FStamp; }
    void SetStamp(TDateTime V) { FStamp = V; }
    WideString GetWide() const { return FWide; }
    void SetWide(const WideString& V) { FWide = V; }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool V) { FEnabled = V; }
    Int64 GetBig() const { return FBig; }
    void SetBig(Int64 V) { FBig = V; }
    Variant GetValue() const { return FValue; }
    void SetValue(const Variant& V) { FValue = V; }
    TNodeFont* GetFont() { return &FFont; }
    // Copies the size alone, and V must not be null. The style and name of a streamed font arrive
    // as separate dotted properties such as Font.Style, so the round trip does not depend on this
    // setter.
    void SetFont(TNodeFont* V) { FFont.SetSize(V->GetSize()); }
    TOwnedCollection* GetItems() { return &FItems; }
    TStringList* GetLines() { return &FLines; }
    TNode* GetBuddy() const { return FBuddy; }
    void SetBuddy(TNode* V) { FBuddy = V; }
    TNotifyEvent GetOnPoke() const { return FOnPoke; }
    void SetOnPoke(TNotifyEvent V) { FOnPoke = V; }
    // Redeclared here so that &TNode::GetTag is a pointer to a member of TNode; for an inherited
    // method the same expression would have the base class's pointer type.
    Integer GetTag() const { return TComponent::GetTag(); }
    void SetTag(Integer V) { TComponent::SetTag(V); }
    // The caption "(auto)" acts as a marker: it is withheld from the stream, so a node holding it
    // reads back with an empty caption.
    bool IsCaptionStored() const { return FCaption != "(auto)"; }

    void Poked(TObject*) { ++Pokes; }

    static void Published(TPublisher& P) {
        P.Prop("Caption", &TNode::GetCaption, &TNode::SetCaption).Stored(&TNode::IsCaptionStored);
        // Each default below repeats the initial value of its field: 10 for FWidth, nsMedium for
        // FShade, true for FEnabled. If the two drift apart, an omitted property reads back as
        // something other than what was written.
        P.Prop("Width", &TNode::GetWidth, &TNode::SetWidth).Default(10);
        P.Prop("Shade", &TNode::GetShade, &TNode::SetShade).Default(nsMedium);
        P.Prop("Ratio", &TNode::GetRatio, &TNode::SetRatio);
        P.Prop("Stamp", &TNode::GetStamp, &TNode::SetStamp).Type(DateTimeTypeInfo());
        P.Prop("Wide", &TNode::GetWide, &TNode::SetWide);
        P.Prop("Enabled", &TNode::GetEnabled, &TNode::SetEnabled).Default(true);
        P.Prop("Big", &TNode::GetBig, &TNode::SetBig);
        P.Prop("Value", &TNode::GetValue, &TNode::SetValue);
        P.Prop("Font", &TNode::GetFont, &TNode::SetFont);
        // Items and Lines are owned members without setters, so the reader adds to the existing
        // objects instead of replacing them.
        P.Prop("Items", &TNode::GetItems, nullptr);
        P.Prop("Lines", &TNode::GetLines, nullptr);
        P.Prop("Buddy", &TNode::GetBuddy, &TNode::SetBuddy);
        P.Prop("OnPoke", &TNode::GetOnPoke, &TNode::SetOnPoke);
        P.Prop("Tag", &TNode::GetTag, &TNode::SetTag).Default(0);
        // Makes the method findable by name. An event is stored as the text "Poked" and bound
        // again on reading, so a name that is not registered here fails with "Invalid property
        // value".
        P.Method("Poked", &TNode::Poked);
    }

    // Children in the stream follow the parent chain, as controls do.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override {
        (void)Root;
        for (TNode* C : FChildren)
            Proc(C);
    }
    TComponent* GetParentComponent() override { return FParent; }
    bool HasParent() override { return FParent != nullptr; }
    // Leaves the old parent before joining the new one, so a node is never listed twice. A null
    // Value, or one that is not a TNode, leaves the node without a parent. New children go to the
    // end, which fixes their order in the stream.
    void SetParentComponent(TComponent* Value) override {
        if (FParent) FParent->RemoveChild(this);
        FParent = dynamic_cast<TNode*>(Value);
        if (FParent) FParent->FChildren.push_back(this);
    }
    void ReadState(TReader* Reader) override {
        // The parent is linked before the base class reads the node's state. A null parent from
        // the reader leaves the current one alone.
        if (Reader->GetParent()) SetParentComponent(Reader->GetParent());
        TComponent::ReadState(Reader);
    }
    void Loaded() override {
        // Climbs the owner chain, not the parent chain. A node owned by A still reports the count
        // of the outermost root.
        TComponent* Root = this;
        while (Root->Owner())
            Root = Root->Owner();
        // The record is taken before the inherited Loaded, so it shows the state flags as they
        // were on entry.
        LoadedCalls.push_back({GetName(), IsLoading(), IsReading(), FBuddy != nullptr || GetName() != "A",
                               Root->GetComponentCount()});
        TComponent::Loaded();
    }

    // Defined properties: a string kept outside the published ones, and a
    // block of bytes.
    void DefineProperties(TFiler* Filer) override {
        TComponent::DefineProperties(Filer);
        // The last argument says whether there is anything to write. An empty note leaves no trace
        // in the stream, which the exact byte counts in the defaults test depend on.
        Filer->DefineProperty(
            "Note", [this](TReader* R) { FNote = R->ReadString(); },
            [this](TWriter* W) { W->WriteString(FNote); }, !FNote.empty());
        Filer->DefineBinaryProperty(
            "Blob",
            [this](TStream* S) {
                // The stream's size is the blob's size, so no separate length is kept. Resizing
                // first gives ReadBuffer enough room, and also empties an old blob when the stream
                // holds nothing.
                FBlob.resize(static_cast<size_t>(S->GetSize()));
                if (!FBlob.empty()) S->ReadBuffer(FBlob.data(), static_cast<LongInt>(FBlob.size()));
            },
            [this](TStream* S) {
                if (!FBlob.empty()) S->WriteBuffer(FBlob.data(), static_cast<LongInt>(FBlob.size()));
            },
            !FBlob.empty());
    }

    const std::vector<TNode*>& Children() const { return FChildren; }

    AnsiString FNote;
    std::string FBlob;
    int Pokes = 0;

private:
    void RemoveChild(TNode* C) {
        // std::remove only moves the kept pointers forward; erase then cuts off the tail. Removing
        // a child that is not in the list changes nothing.
        FChildren.erase(std::remove(FChildren.begin(), FChildren.end(), C), FChildren.end());
    }

    AnsiString FCaption;
    Integer FWidth = 10;
    TNodeShade FShade = nsMedium;
    double FRatio = 0;
    TDateTime FStamp = 0;
    WideString FWide;
    bool FEnabled = true;
    Int64 FBig = 0;
    Variant FValue;
    TNodeFont FFont;
    TOwnedCollection FItems;
    TStringList FLines;
    TNode* FBuddy = nullptr;
    TNotifyEvent FOnPoke;
    TNode* FParent = nullptr;
    std::vector<TNode*> FChildren;
};

class TRegisterNode {
public:
    // Runs during static initialisation, before the tests start, because the reader has to turn
    // the class name in the stream into a class. TNodeItem is not registered here, as FItems gets
    // its item class in the constructor of TNode.
    TRegisterNode() { RegisterClasses({TNode::ClassRef()}); }
} RegisterNodeOnce;

// Owner and parent are separate: the owner is where FindComponent looks, while the parent decides
// whose children the node is streamed with. The node belongs to Owner, so callers free only the
// root.
TNode* AddNode(TNode* Owner, TNode* Parent, const AnsiString& Name) {
    auto* N = new TNode(Owner);
    N->SetName(Name);
    N->SetParentComponent(Parent);
    return N;
}

// Root
//  +- A (Buddy = B, written before B: a forward reference)
//  |   +- B (OnPoke = Root.Poked)
//  +- C
TNode* BuildTree() {
    auto* Root = new TNode(nullptr);
    Root->SetName("Root");
    Root->SetCaption("Main");
    Root->SetWidth(300);
    Root->SetShade(nsDark);
    Root->SetRatio(0.25);
    Root->SetStamp(45000.5);
    Root->SetWide(u"\u0416\u00e9");
    Root->SetEnabled(false);
    // 2 to the power of 40 does not fit in 32 bits, so a reader that narrowed the value would be
    // caught.
    Root->SetBig(Int64(1) << 40);
    Root->SetValue(Variant(AnsiString("v")));
    Root->GetFont()->SetSize(12);
    Root->GetFont()->SetStyle(TNodeTraits{ntBold, ntUnderline});
    auto* I1 = static_cast<TNodeItem*>(Root->GetItems()->Add());
    I1->SetCaption("first");
    I1->SetValue(5);
    I1->GetFont()->SetName("Mono");
    auto* I2 = static_cast<TNodeItem*>(Root->GetItems()->Add());
    I2->SetCaption("second \xE9");
    Root->GetLines()->Add("one");
    Root->GetLines()->Add("two \xE9");
    Root->FNote = "note";
    // The explicit length of 3 is needed because the first byte is zero; without it the string
    // would be empty.
    Root->FBlob = std::string("\x00\x01\xFF", 3);
    TNode* A = AddNode(Root, Root, "A");
    TNode* B = AddNode(Root, A, "B");
    TNode* C = AddNode(Root, Root, "C");
    A->SetBuddy(B);
    B->SetOnPoke(TNotifyEvent(Root, &TNode::Poked));
    C->SetCaption("(auto)"); // not stored
    // A negative number below -32768, so it needs more than 16 bits and its sign has to survive.
    C->SetTag(-70000);
    return Root;
}

std::string Bytes(TMemoryStream& S) {
    return std::string(static_cast<const char*>(S.GetMemory()), static_cast<size_t>(S.GetSize()));
}

void LoadBytes(TMemoryStream& S, const std::string& B) {
    S.Clear();
    // Skips the write for an empty string, which the "empty" error case passes in.
    if (!B.empty()) S.WriteBuffer(B.data(), static_cast<LongInt>(B.size()));
    // Writing leaves the position at the end, so the stream is rewound for the reader.
    S.SetPosition(0);
}

} // namespace

TEST(Filer, WritesAndReadsBackATreeWithCollectionReferenceAndEvent) {
    TNode* Original = BuildTree();
    TMemoryStream S;
    WriteComponentToStream(&S, Original);
    EXPECT_FALSE(Original->IsWriting());
    S.SetPosition(0);

    LoadedCalls.clear();
    TComponent* Read = CreateComponentFromStream(&S, nullptr);
    ASSERT_NE(Read, nullptr);
    auto* Root = dynamic_cast<TNode*>(Read);
    ASSERT_NE(Root, nullptr);
    // The reader has to stop exactly at the end, with no bytes left over.
    EXPECT_EQ(S.GetPosition(), S.GetSize());

    EXPECT_EQ(Root->GetName(), "Root");
    EXPECT_EQ(Root->GetCaption(), "Main");
    EXPECT_EQ(Root->GetWidth(), 300);
    EXPECT_EQ(Root->GetShade(), nsDark);
    EXPECT_EQ(Root->GetRatio(), 0.25);
    EXPECT_EQ(Root->GetStamp(), 45000.5);
    EXPECT_EQ(Root->GetWide(), u"\u0416\u00e9");
    EXPECT_FALSE(Root->GetEnabled());
    EXPECT_EQ(Root->GetBig(), Int64(1) << 40);
    EXPECT_EQ(Root->GetValue().AsString(), "v");
    EXPECT_EQ(Root->GetFont()->GetSize(), 12);
    EXPECT_EQ(Root->GetFont()->GetStyle(), (TNodeTraits{ntBold, ntUnderline}));
    ASSERT_EQ(Root->GetItems()->GetCount(), 2);
    auto* I1 = static_cast<TNodeItem*>(Root->GetItems()->GetItem(0));
    auto* I2 = static_cast<TNodeItem*>(Root->GetItems()->GetItem(1));
    EXPECT_EQ(I1->GetCaption(), "first");
    EXPECT_EQ(I1->GetValue(), 5);
    EXPECT_EQ(I1->GetFont()->GetName(), "Mono");
    EXPECT_EQ(I2->GetCaption(), "second \xE9");
    // A sub-object's defined property travels under its dotted path.
    ASSERT_EQ(Root->GetLines()->GetCount(), 2);
    EXPECT_EQ(Root->GetLines()->Get(1), "two \xE9");
    // 0x0D is 13, the length of "Lines.Strings". The byte after the name begins the value.
    EXPECT_NE(Bytes(S).find("\x0DLines.Strings\x01"), std::string::npos);
    EXPECT_EQ(Root->FNote, "note");
    EXPECT_EQ(Root->FBlob, std::string("\x00\x01\xFF", 3));

    ASSERT_EQ(Root->GetComponentCount(), 3);
    auto* A = dynamic_cast<TNode*>(Root->FindComponent("A"));
    auto* B = dynamic_cast<TNode*>(Root->FindComponent("B"));
    auto* C = dynamic_cast<TNode*>(Root->FindComponent("C"));
    ASSERT_TRUE(A && B && C);
    EXPECT_EQ(Root->Children(), (std::vector<TNode*>{A, C}));
    EXPECT_EQ(A->Children(), (std::vector<TNode*>{B}));
    EXPECT_EQ(A->GetBuddy(), B);
    ASSERT_TRUE(B->GetOnPoke().Assigned());
    // Firing the copied event has to count on the copied root, which proves that the method was
    // bound to the new tree and not to Original.
    B->GetOnPoke()(B);
    EXPECT_EQ(Root->Pokes, 1);
    // The marker caption was never written, so the copy keeps the empty string of a new node.
    EXPECT_EQ(C->GetCaption(), "");
    EXPECT_EQ(C->GetTag(), -70000);

    // Loaded once per component, in creation order, after the whole tree
    // (references included) was read, each still loading but no longer reading.
    ASSERT_EQ(LoadedCalls.size(), 4u);
    const char* Order[] = {"Root", "A", "B", "C"};
    for (size_t I = 0; I < 4; ++I) {
        SCOPED_TRACE(Order[I]);
        EXPECT_EQ(LoadedCalls[I].Name, Order[I]);
        EXPECT_TRUE(LoadedCalls[I].WasLoading);
        EXPECT_FALSE(LoadedCalls[I].WasReading);
        EXPECT_TRUE(LoadedCalls[I].BuddyResolved);
        EXPECT_EQ(LoadedCalls[I].RootComponents, 3);
    }
    for (TComponent* X : std::vector<TComponent*>{Root, A, B, C})
        EXPECT_FALSE(X->IsLoading());

    // Writing the copy gives the same bytes.
    TMemoryStream S2;
    WriteComponentToStream(&S2, Root);
    // Identical bytes also cover whatever the separate checks above leave out, such as the order
    // of the properties.
    EXPECT_EQ(Bytes(S), Bytes(S2));
    Root->Free();
    Original->Free();
}

// Pins the exact stream layout. Properties without a declared default, such as Ratio and Big, are
// also expected to be absent while they are zero or empty.
TEST(Filer, WritesOnlyStoredValuesThatDifferFromTheirDefaults) {
    auto* N = new TNode(nullptr);
    N->SetName("N");
    TMemoryStream S;
    WriteComponentToStream(&S, N);
    // Signature, class and name, the collection (always written, as the
    // list of its items), and the ends of the property and children lists.
    EXPECT_EQ(Bytes(S), std::string("KCS1\x05TNode\x01N\x05Items\x0E\x00\x00\x00", 22));

    N->SetCaption("(auto)"); // stored rule false
    N->SetWidth(10);         // equal to the default
    // 9 differs from the default of 8, so this is the one change that reaches the stream. It adds
    // 12 bytes: a length byte, the nine letters of "Font.Size", a type byte and the value, taking
    // the total from 22 to 34.
    N->GetFont()->SetSize(9);
    S.Clear();
    WriteComponentToStream(&S, N);
    EXPECT_EQ(Bytes(S), std::string("KCS1\x05TNode\x01N\x09"
                                    "Font.Size\x02\x09\x05Items\x0E\x00\x00\x00",
                                    34));
    N->Free();
}

TEST(Filer, ReadsIntoAnExistingRootAndResolvesOwnerReferences) {
    TNode* Original = BuildTree();
    TNode* C = dynamic_cast<TNode*>(Original->FindComponent("C"));
    C->SetBuddy(Original); // the root itself: "Owner"
    TMemoryStream S;
    WriteComponentToStream(&S, Original);
    S.SetPosition(0);
    auto* Target = new TNode(nullptr);
    LoadedCalls.clear();
    // Given an existing root, the reader fills and returns that same object instead of creating
    // one.
    EXPECT_EQ(ReadComponentFromStream(&S, Target), Target);
    EXPECT_EQ(Target->GetName(), "Root");
    // The reference has to lead to the new root, not to Original, although Original is still
    // alive.
    EXPECT_EQ(dynamic_cast<TNode*>(Target->FindComponent("C"))->GetBuddy(), Target);
    EXPECT_EQ(LoadedCalls.size(), 4u);
    Target->Free();
    Original->Free();
}

TEST(Filer, ReaderErrorsHaveClearTexts) {
    TNode* Original = BuildTree();
    TMemoryStream S;
    WriteComponentToStream(&S, Original);
    std::string Good = Bytes(S);
    Original->Free();

    // Returns a copy of the good bytes with the first match replaced, leaving Good intact for the
    // next case. A pattern that is not found is reported, since the case would otherwise test an
    // undamaged stream.
    auto Patch = [&](const std::string& From, const std::string& To) {
        std::string B = Good;
        size_t P = B.find(From);
        EXPECT_NE(P, std::string::npos) << From;
        if (P != std::string::npos) B.replace(P, From.size(), To);
        return B;
    };
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Message;
    };
    // The misspelt names keep their length, so the length byte in front stays correct and only the
    // lookup fails. In the "string length" case the bytes FF FF FF 7F, read low byte first, claim
    // 2147483647 characters where few remain. Literals such as "\x09" and "Font.Size" are split
    // because F and C are hex digits and would be taken into the escape.
    std::vector<Case> Cases = {
        {"empty", "", "Invalid stream format"},
        {"signature", "XXXX" + Good.substr(4), "Invalid stream format"},
        {"truncated", Good.substr(0, Good.size() / 2), "Stream read error"},
        {"unknown class", Patch("\x05TNode\x04Root", "\x05TNade\x04Root"), "Class TNade not found"},
        {"unknown property", Patch("\x05Width", "\x05Wodth"), "Property Wodth does not exist"},
        {"enum name", Patch("\x06nsDark", "\x06nsDork"), "Invalid property value"},
        {"event name", Patch("\x05Poked", "\x05Poker"), "Invalid property value"},
        {"value type", Patch("\x05Width\x03", "\x05Width\x63"), "Invalid stream format"},
        {"string length",
         Patch("\x07"
               "Caption\x06\x04Main",
               "\x07"
               "Caption\x0C\xFF\xFF\xFF\x7F"),
         "Stream read error"},
        {"dotted path",
         Patch("\x09"
               "Font.Size",
               "\x09"
               "Fant.Size"),
         "Property Fant.Size does not exist"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        TMemoryStream In;
        LoadBytes(In, K.Bytes);
        try {
            // If no error comes, the tree is freed and the case recorded as failed, and the loop
            // goes on to the next one.
            TComponent* R = CreateComponentFromStream(&In, nullptr);
            R->Free();
            ADD_FAILURE() << "no error";
        } catch (const EFilerError& E) {
            EXPECT_EQ(E.GetMessage(), K.Message);
        }
    }
}

TEST(Filer, AnErrorLeavesNothingLoadingAndTheOnErrorHookCanSkip) {
    TNode* Original = BuildTree();
    TMemoryStream S;
    WriteComponentToStream(&S, Original);
    std::string Bad = Bytes(S);
    size_t P = Bad.find("\x05Width");
    // Six bytes are replaced, the length byte and five letters, so everything after the name keeps
    // its place. Width occurs once in the stream, since only the root has a value other than 10.
    Bad.replace(P, 6, "\x05Wodth");
    Original->Free();

    auto* Target = new TNode(nullptr);
    TMemoryStream In;
    LoadBytes(In, Bad);
    EXPECT_THROW(ReadComponentFromStream(&In, Target), EReadError);
    EXPECT_FALSE(Target->IsLoading());
    EXPECT_FALSE(Target->IsReading());
    // Components created before the error stay owned by Target, so their flags have to be reset as
    // well.
    for (Integer I = 0; I < Target->GetComponentCount(); ++I)
        EXPECT_FALSE(Target->GetComponent(I)->IsLoading());
    Target->Free();

    // Handled: the property is skipped and the rest is read.
    In.SetPosition(0);
    TReader Reader(&In);
    std::vector<AnsiString> Messages;
    Reader.SetOnError([&](TReader*, const AnsiString& Message, bool& Handled) {
        Messages.push_back(Message);
        // Setting Handled tells the reader to skip the property and go on instead of raising the
        // error.
        Handled = true;
    });
    LoadedCalls.clear();
    auto* Root = dynamic_cast<TNode*>(Reader.ReadRootComponent(nullptr));
    ASSERT_NE(Root, nullptr);
    EXPECT_EQ(Messages, (std::vector<AnsiString>{"Property Wodth does not exist"}));
    // The stream held 300, but the skipped property leaves the initial value of 10.
    EXPECT_EQ(Root->GetWidth(), 10);
    EXPECT_EQ(Root->GetCaption(), "Main");
    EXPECT_EQ(Root->GetComponentCount(), 3);
    EXPECT_EQ(LoadedCalls.size(), 4u);
    Root->Free();
}

TEST(Filer, LoadingScopeGivesTheSameProtocolToTreesBuiltInCode) {
    LoadedCalls.clear();
    auto* Root = new TNode(nullptr);
    Root->SetName("Root");
    // Runs the function with Root in the loading state and calls Loaded once it has returned, so
    // the nodes may refer to each other in any order while they are built.
    ConstructLoaded(Root, [&] {
        EXPECT_TRUE(Root->IsLoading());
        TNode* A = AddNode(Root, Root, "A");
        // A node owned directly by Root enters the loading state as soon as it is added, not at
        // the end.
        EXPECT_TRUE(A->IsLoading());
        TNode* B = AddNode(Root, A, "B");
        A->SetBuddy(B);
        TNode* Gone = AddNode(Root, Root, "Gone");
        Gone->Free(); // freed while building: never Loaded
        AddNode(Root, Root, "C");
        // Owned further down: joins the protocol at the end.
        AddNode(A, A, "Deep");
        EXPECT_TRUE(LoadedCalls.empty());
    });
    std::vector<AnsiString> Names;
    for (const TLoadedCall& L : LoadedCalls) {
        Names.push_back(L.Name);
        EXPECT_TRUE(L.WasLoading);
        EXPECT_TRUE(L.BuddyResolved);
        // A, B and C make three: Gone has been freed, and Deep is owned by A, so it does not count
        // towards the root.
        EXPECT_EQ(L.RootComponents, 3); // the helper's own watcher is gone
    }
    EXPECT_EQ(Names, (std::vector<AnsiString>{"Root", "A", "B", "C", "Deep"}));
    for (Integer I = 0; I < Root->GetComponentCount(); ++I)
        EXPECT_FALSE(Root->GetComponent(I)->IsLoading());
    EXPECT_FALSE(Root->IsLoading());

    // A construction that fails ends the loading state without Loaded.
    LoadedCalls.clear();
    auto* Other = new TNode(nullptr);
    EXPECT_THROW(ConstructLoaded(Other,
                                 [&] {
                                     AddNode(Other, Other, "X");
                                     // The exception has to come out unchanged as EAbort, after
                                     // the loading state has been ended.
                                     throw EAbort("stop");
                                 }),
                 EAbort);
    EXPECT_TRUE(LoadedCalls.empty());
    EXPECT_FALSE(Other->IsLoading());
    EXPECT_FALSE(Other->GetComponent(0)->IsLoading());
    // X stays with Other after the failure, and nothing else is left behind. The scope test below
    // relies on X still being there.
    EXPECT_EQ(Other->GetComponentCount(), 1);

    // The scope object: Finish at the end of the block.
    LoadedCalls.clear();
    {
        // The inner braces matter: the scope has to be destroyed before LoadedCalls is checked
        // after them.
        TLoadingScope Scope(Other);
        AddNode(Other, Other, "Y");
    }
    EXPECT_EQ(LoadedCalls.size(), 3u); // Other, X (already there), Y
    Other->Free();
    Root->Free();
}

#ifdef KELDRO_FIXTURES
// Hostile inputs, kept as fixtures: each is refused with a reader error and
// leaves nothing behind.
TEST(Filer, HostileStreamsAreRefusedCleanly) {
    struct Case {
        const char* File;
        const char* Message;
    };
    std::vector<Case> Cases = {
        {"deep-list.bin", "Invalid stream format"},    {"deep-children.bin", "Invalid stream format"},
        {"wstring-length.bin", "Stream read error"},   {"binary-length.bin", "Stream read error"},
        {"set-element.bin", "Invalid property value"}, {"open-collection.bin", "Stream read error"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.File);
        // The macro supplies the fixture directory as a string. Binary mode keeps the bytes from
        // being translated.
        std::ifstream In(std::string(KELDRO_FIXTURES) + "/filer/" + K.File, std::ios::binary);
        // A missing file has to stop the test here, because an empty stream also gives "Invalid
        // stream format" and some cases would pass by accident.
        ASSERT_TRUE(In.good());
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string B((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        TMemoryStream S;
        LoadBytes(S, B);
        try {
            CreateComponentFromStream(&S, nullptr)->Free();
            // Reached only when the stream loads without an error. The handler is narrower than in
            // the error text test: an exception other than EReadError escapes and fails the test.
            ADD_FAILURE() << "no error";
        } catch (const EReadError& E) {
            EXPECT_EQ(E.GetMessage(), K.Message);
        }
    }
}
#endif

TEST(Filer, PrimitivesRoundTrip) {
    TMemoryStream S;
    {
        TWriter W(&S);
        // The values sit at the edges of the integer sizes. 127 and -128 still fit in 8 bits, -129
        // needs 16, 40000 is above 32767 and needs 32, and -3000000000 needs 64.
        for (Int64 V : {Int64(0), Int64(-128), Int64(127), Int64(-129), Int64(40000), Int64(-3000000000LL)})
            W.WriteInteger(V);
        // 3.25, 1.5 and 45000.25 are exact in binary, so they can be compared for equality after
        // the round trip.
        W.WriteFloat(3.25L);
        W.WriteSingle(1.5f);
        W.WriteCurrency(Currency::FromRaw(123456));
        W.WriteDate(45000.25);
        W.WriteString("plain");
        // 300 characters are more than a one-byte length can hold, so the long string form is
        // needed.
        W.WriteString(std::string(300, 'x'));
        W.WriteString("caf\xE9");
        W.WriteWideString(u"\u0416");
        W.WriteIdent("nsDark");
        W.WriteBoolean(true);
        W.WriteChar('q');
        W.WriteVariant(VarArrayOf({Variant(1), Variant(AnsiString("two")), Null()}));
        W.WriteListBegin();
        W.WriteListEnd();
    }
    S.SetPosition(0);
    TReader R(&S);
    // NextValue only looks ahead: the ReadInteger after it still returns the same value. Reads
    // have to follow the order of the writes above.
    EXPECT_EQ(R.NextValue(), vaInt8);
    EXPECT_EQ(R.ReadInteger(), 0);
    EXPECT_EQ(R.ReadInteger(), -128);
    EXPECT_EQ(R.ReadInteger(), 127);
    EXPECT_EQ(R.NextValue(), vaInt16);
    EXPECT_EQ(R.ReadInteger(), -129);
    EXPECT_EQ(R.NextValue(), vaInt32);
    EXPECT_EQ(R.ReadInteger(), 40000);
    EXPECT_EQ(R.NextValue(), vaInt64);
    EXPECT_EQ(R.ReadInt64(), -3000000000LL);
    EXPECT_EQ(R.ReadFloat(), 3.25L);
    EXPECT_EQ(R.ReadSingle(), 1.5f);
    EXPECT_EQ(R.ReadCurrency().GetRaw(), 123456);
    EXPECT_EQ(R.ReadDate(), 45000.25);
    EXPECT_EQ(R.NextValue(), vaString);
    EXPECT_EQ(R.ReadString(), "plain");
    EXPECT_EQ(R.NextValue(), vaLString);
    EXPECT_EQ(R.ReadString(), std::string(300, 'x'));
    EXPECT_EQ(R.NextValue(), vaUTF8String);
    EXPECT_EQ(R.ReadString(), "caf\xE9");
    EXPECT_EQ(R.ReadWideString(), u"\u0416");
    EXPECT_EQ(R.ReadIdent(), "nsDark");
    EXPECT_TRUE(R.ReadBoolean());
    EXPECT_EQ(R.ReadChar(), 'q');
    Variant V = R.ReadVariant();
    // The upper bound is inclusive, so 2 means three elements with indexes 0 to 2.
    ASSERT_EQ(VarArrayHighBound(V, 1), 2);
    EXPECT_EQ(VarArrayGet(V, {0}).AsInteger(), 1);
    EXPECT_EQ(VarArrayGet(V, {1}).AsString(), "two");
    // A Null element does not end the list early.
    EXPECT_TRUE(VarIsNull(VarArrayGet(V, {2})));
    R.ReadListBegin();
    EXPECT_TRUE(R.EndOfList());
    R.ReadListEnd();
    EXPECT_EQ(S.GetPosition(), S.GetSize());
    // A value of the wrong type is refused, and can then be read as what it is.
    S.SetPosition(0);
    // The first value in the stream is the integer 0. The failed ReadString must not use it up, or
    // the next read would return -128.
    EXPECT_THROW(R.ReadString(), EReadError);
    EXPECT_EQ(R.ReadInteger(), 0);
}

namespace {
// FindOther is passed as a plain function pointer and cannot capture anything, so the root it
// offers is kept here.
TComponent* GlobalOther = nullptr;
TComponent* FindOther(const AnsiString& Name) {
    // The null check comes first, so a lookup made while nothing is set returns null without
    // touching GlobalOther.
    return GlobalOther && Name == GlobalOther->GetName() ? GlobalOther : nullptr;
}
} // namespace

TEST(Filer, ReferencesToOtherRootsGoThroughTheGlobalLookup) {
    auto* Other = new TNode(nullptr);
    Other->SetName("Other");
    TNode* X = AddNode(Other, Other, "X");
    auto* Root = new TNode(nullptr);
    Root->SetName("Main");
    TNode* A = AddNode(Root, Root, "A");
    A->SetBuddy(X);
    TMemoryStream S;
    WriteComponentToStream(&S, Root);
    // The second 0x07 is the length of "Other.X", the root's name and the component's name joined
    // by a dot.
    EXPECT_NE(Bytes(S).find("\x07\x07Other.X"), std::string::npos);

    GlobalOther = Other;
    RegisterFindGlobalComponentProc(&FindOther);
    S.SetPosition(0);
    auto* Copy = dynamic_cast<TNode*>(CreateComponentFromStream(&S, nullptr));
    ASSERT_NE(Copy, nullptr);
    // The reference leads to the very same X, as the other root is looked up and not copied.
    EXPECT_EQ(dynamic_cast<TNode*>(Copy->FindComponent("A"))->GetBuddy(), X);
    Copy->Free();

    // Unresolved (the other root is unknown): the reference stays empty.
    UnregisterFindGlobalComponentProc(&FindOther);
    S.SetPosition(0);
    Copy = dynamic_cast<TNode*>(CreateComponentFromStream(&S, nullptr));
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(dynamic_cast<TNode*>(Copy->FindComponent("A"))->GetBuddy(), nullptr);
    Copy->Free();
    Root->Free();
    Other->Free();
}
