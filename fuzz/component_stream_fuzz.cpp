// Feeds arbitrary bytes to the component-stream reader: it must refuse bad
// input with an exception and never crash, leak or read out of bounds.
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"

#include <cstdint>
#include <cstring>

// Declares a component with a nested font and a collection of items, whose published properties
// cover ordinals, an enum, sets, floats, strings, variants, a component reference and an event, so
// that one stream can reach many kinds of value. The entry point loads the input into a memory
// stream and reads it twice: first creating the component from the stream, then filling a node
// that already exists. The class has to be registered before the first read, and the stream has to
// be rewound before each one.
enum TFuzzShade { fsLight, fsMedium, fsDark };
K_ENUM_INFO(TFuzzShade, fsLight, fsMedium, fsDark)
enum TFuzzTrait { ftrBold, ftrItalic, ftrUnderline };
K_ENUM_INFO(TFuzzTrait, ftrBold, ftrItalic, ftrUnderline)
using TFuzzTraits = TSet<TFuzzTrait, 3>;

namespace {

class TFuzzFont : public TPersistent {
    K_CLASS(TFuzzFont, TPersistent)
public:
    static void Published(TPublisher& P) {
        P.Prop("Name", &TFuzzFont::FName, &TFuzzFont::FName);
        // The declared default and the initial value of FSize are both 8 and have to change
        // together: a default is the value a stream may leave out, so a new font must already hold
        // it.
        P.Prop("Size", &TFuzzFont::FSize, &TFuzzFont::FSize).Default(8);
        P.Prop("Style", &TFuzzFont::FStyle, &TFuzzFont::FStyle);
    }
    AnsiString FName;
    Integer FSize = 8;
    TFuzzTraits FStyle;
};

class TFuzzItem : public TCollectionItem {
    K_CLASS(TFuzzItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    TFuzzFont* GetFont() { return &FFont; }
    static void Published(TPublisher& P) {
        P.Prop("Caption", &TFuzzItem::FCaption, &TFuzzItem::FCaption);
        P.Prop("Value", &TFuzzItem::FValue, &TFuzzItem::FValue);
        // With no setter the font cannot be swapped for another. A stream can only fill in the one
        // embedded in the item, which the getter hands out and the item destroys with itself.
        P.Prop("Font", &TFuzzItem::GetFont, nullptr);
    }
    AnsiString FCaption;
    Variant FValue;
    TFuzzFont FFont;
};

class TFuzzNode : public TComponent {
    K_CLASS(TFuzzNode, TComponent)
public:
    explicit TFuzzNode(TComponent* AOwner) : TComponent(AOwner), FItems(this, TFuzzItem::ClassRef()) {}
    TFuzzFont* GetFont() { return &FFont; }
    TOwnedCollection* GetItems() { return &FItems; }
    void Poked(TObject*) {}
    static void Published(TPublisher& P) {
        P.Prop("Caption", &TFuzzNode::FCaption, &TFuzzNode::FCaption);
        P.Prop("Wide", &TFuzzNode::FWide, &TFuzzNode::FWide);
        P.Prop("Width", &TFuzzNode::FWidth, &TFuzzNode::FWidth).Default(10);
        P.Prop("Small", &TFuzzNode::FSmall, &TFuzzNode::FSmall);
        P.Prop("Letter", &TFuzzNode::FLetter, &TFuzzNode::FLetter);
        P.Prop("Shade", &TFuzzNode::FShade, &TFuzzNode::FShade);
        P.Prop("Traits", &TFuzzNode::FTraits, &TFuzzNode::FTraits);
        P.Prop("Ratio", &TFuzzNode::FRatio, &TFuzzNode::FRatio);
        P.Prop("Single", &TFuzzNode::FSingle, &TFuzzNode::FSingle);
        P.Prop("Money", &TFuzzNode::FMoney, &TFuzzNode::FMoney);
        // The type information is named here, unlike for the neighbouring properties, so that
        // Stamp is published as a date-time and not under whatever type the field itself would
        // give.
        P.Prop("Stamp", &TFuzzNode::FStamp, &TFuzzNode::FStamp).Type(DateTimeTypeInfo());
        P.Prop("Enabled", &TFuzzNode::FEnabled, &TFuzzNode::FEnabled);
        P.Prop("Big", &TFuzzNode::FBig, &TFuzzNode::FBig);
        P.Prop("Value", &TFuzzNode::FValue, &TFuzzNode::FValue);
        P.Prop("Font", &TFuzzNode::GetFont, nullptr);
        P.Prop("Items", &TFuzzNode::GetItems, nullptr);
        P.Prop("Buddy", &TFuzzNode::FBuddy, &TFuzzNode::FBuddy);
        P.Prop("OnPoke", &TFuzzNode::FOnPoke, &TFuzzNode::FOnPoke);
        // Publishes the handler under a name, since a streamed event value is the name of a method
        // and OnPoke needs one it can be matched to.
        P.Method("Poked", &TFuzzNode::Poked);
    }
    // FBuddy points to a component this node does not own. Clearing it when that component is
    // removed keeps the pointer from outliving its target.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
    }
    void DefineProperties(TFiler* Filer) override {
        Filer->DefineProperty(
            "Note", [this](TReader* R) { FNote = R->ReadString(); },
            [this](TWriter* W) { W->WriteString(FNote); }, !FNote.empty());
        // Blob can be read but is not written: it has no writer, and the last argument reports
        // that there is nothing to store.
        Filer->DefineBinaryProperty(
            "Blob",
            [this](TStream* S) {
                // The string is sized before the read because ReadBuffer fills memory that must
                // already exist: a payload of 5 bytes gives a string of 5. An empty payload clears
                // any earlier blob and skips the read.
                FBlob.resize(static_cast<size_t>(S->GetSize()));
                if (!FBlob.empty()) S->ReadBuffer(FBlob.data(), static_cast<LongInt>(FBlob.size()));
            },
            nullptr, false);
    }
    AnsiString FCaption, FNote;
    std::string FBlob;
    WideString FWide;
    Integer FWidth = 10;
    SmallInt FSmall = 0;
    char FLetter = 'a';
    TFuzzShade FShade = fsLight;
    TFuzzTraits FTraits;
    double FRatio = 0;
    float FSingle = 0;
    Currency FMoney;
    TDateTime FStamp = 0;
    bool FEnabled = true;
    Int64 FBig = 0;
    Variant FValue;
    TFuzzFont FFont;
    TOwnedCollection FItems;
    TFuzzNode* FBuddy = nullptr;
    TNotifyEvent FOnPoke;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // The static initialiser runs once per process, so later inputs do not register the class
    // again.
    static bool Registered = [] {
        RegisterClasses({TFuzzNode::ClassRef()});
        return true;
    }();
    (void)Registered;
    TMemoryStream S;
    if (Size) S.WriteBuffer(Data, static_cast<LongInt>(Size));
    S.SetPosition(0);
    try {
        TComponent* C = CreateComponentFromStream(&S, nullptr);
        C->Free();
    } catch (const Exception&) {
    }
    // The same bytes into an existing root.
    S.SetPosition(0);
    // Created outside the try block so that the Free below runs whether the read finished or threw
    // halfway, leaving the node partly filled.
    auto* Root = new TFuzzNode(nullptr);
    try {
        ReadComponentFromStream(&S, Root);
    } catch (const Exception&) {
    }
    Root->Free();
    return 0;
}
