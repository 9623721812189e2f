/*
 * Checks the extensions that give an item or a list its text, images and rendering. An extension
 * is created on its owner, and other code reaches it by asking the owner for an interface. The
 * context text extension keeps one plain text and further texts per context, and reads the one
 * that fits the provider's current context, which In sets for the length of a call. Changes are
 * observed through the provider's log.
 */
#include "controls/providers/JvDataItemExtensions.h"

#include "controls/providers/TestProviderSupport.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

namespace {

class DataItemExtensionsTest : public testing::Test {
protected:
    void SetUp() override {
        P = new TTestProvider;
        Base = P->AddContext("Base");
        // Derived hangs below Base and holds Leaf, which makes Base the ancestor that Leaf
        // inherits from.
        Derived = new TJvDataContexts(P, Base);
        DerivedRef = static_cast<IJvDataContextList*>(Derived);
        Leaf = P->AddContext("Leaf", Derived);
        Item = new TJvBaseDataItem(static_cast<IJvDataItems*>(P->Items));
        Text = CreateExtension<TJvDataItemContextTextImpl>(Item);
        P->Items->InternalAdd(Item);
        // Written with no context pushed, so this is the text that the contexts fall back on.
        Text->WriteText("plain");
        P->Log.clear();
    }
    void TearDown() override {
        DerivedRef = nullptr;
        P->Shutdown();
    }
    // Runs F with Context as the provider's current context.
    template <class F> void In(IJvDataContext* Context, F Fn) {
        // Push and pop pair up, so a read after In sees the plain text again.
        P->PushContext(Context);
        Fn();
        P->PopContext();
    }

    TTestProvider* P;
    TJvDataContext* Base;
    TJvDataContexts* Derived;
    TInterfacePtr<IJvDataContextList> DerivedRef;
    TJvDataContext* Leaf;
    TJvBaseDataItem* Item;
    TJvDataItemContextTextImpl* Text;
};

// The steps build on each other, so their order matters: the second taCenter is silent only
// because the first one was stored. Item extensions notify with reason 2, the image lists of the
// item list with reason 3.
TEST_F(DataItemExtensionsTest, SameValueSendsNoNotification) {
    auto Image = CreateExtension<TJvDataItemImageImpl>(Item);
    auto Images = CreateExtension<TJvCustomDataItemsImages>(P->Items);
    // Not a real object, only a value that differs from null. The last step writes null again, so
    // it is gone before the teardown.
    auto List = reinterpret_cast<TCustomImageList*>(0x10);
    struct Step {
        std::function<void()> Write;
        const char* Reason; // null: no notification expected
    } Steps[] = {
        {[&] { Text->WriteText("plain"); }, nullptr},     {[&] { Text->WriteText("new"); }, "2"},
        {[&] { Image->WriteImageIndex(0); }, nullptr},    {[&] { Image->WriteImageIndex(3); }, "2"},
        {[&] { Image->WriteAlignment(taCenter); }, "2"},  {[&] { Image->WriteAlignment(taCenter); }, nullptr},
        {[&] { Images->WriteImages(nullptr); }, nullptr}, {[&] { Images->WriteHotImages(List); }, "3"},
        {[&] { Images->WriteHotImages(List); }, nullptr}, {[&] { Images->WriteHotImages(nullptr); }, "3"},
    };
    for (auto& S : Steps) {
        // Cleared for each step, so the log holds the entries of that one write.
        P->Log.clear();
        S.Write();
        if (S.Reason)
            EXPECT_EQ((std::vector<std::string>{std::string("before ") + S.Reason,
                                                std::string("after ") + S.Reason}),
                      P->Log);
        else
            EXPECT_TRUE(P->Log.empty());
    }
}

// Leaf has no text of its own and reads "base" from Base. Writing that same text in Leaf stores
// nothing, so IsDefault stays true there. Base does hold an entry; reverting it brings back
// "plain" and notifies once more.
TEST_F(DataItemExtensionsTest, ContextTextsInheritAndRevert) {
    In(Base, [&] { Text->WriteText("base"); });
    EXPECT_EQ((std::vector<std::string>{"before 2", "after 2"}), P->Log);
    P->Log.clear();
    In(Leaf, [&] {
        EXPECT_EQ("base", Text->ReadText()); // inherited from the ancestor context
        EXPECT_TRUE(Text->IsDefault());
        Text->WriteText("base"); // the inherited value: no entry, no notification
        EXPECT_TRUE(Text->IsDefault());
    });
    EXPECT_TRUE(P->Log.empty());
    EXPECT_EQ("plain", Text->ReadText());
    In(Base, [&] {
        EXPECT_FALSE(Text->IsDefault());
        Text->RevertToDefault();
        EXPECT_EQ("plain", Text->ReadText());
    });
    EXPECT_EQ((std::vector<std::string>{"before 2", "after 2"}), P->Log);
}

// A text stored for a context must go when the context does. Leaf is announced to the item
// directly, Base to the list, which has to pass it on to its items. Afterwards Leaf reads "plain"
// again.
TEST_F(DataItemExtensionsTest, DestroyedContextTakesItsTextAlong) {
    In(Leaf, [&] { Text->WriteText("leaf"); });
    ASSERT_EQ(1, Text->ContextTextCount());
    Item->NotifyContextDestroying(Leaf);
    EXPECT_EQ(0, Text->ContextTextCount());
    In(Leaf, [&] { EXPECT_EQ("plain", Text->ReadText()); });
    // Through the list as well.
    In(Base, [&] { Text->WriteText("base"); });
    P->Items->NotifyContextDestroying(Base);
    EXPECT_EQ(0, Text->ContextTextCount());
}

TEST_F(DataItemExtensionsTest, ContextSensitivityIsAnsweredOnlyByItsExtension) {
    auto Image = CreateExtension<TJvDataItemImageImpl>(Item);
    void* Raw = nullptr;
    IJvDataItemImage* ImageIntf = Image;
    // The image extension refuses this interface itself instead of passing the question to the
    // item, although the item, asked directly below, does support it through its text extension.
    const HRESULT Answer = ImageIntf->QueryInterface(IJvDataContextSensitive::IID(), &Raw);
    EXPECT_EQ(E_NOINTERFACE, Answer);
    TInterfacePtr<IJvDataContextSensitive> S;
    {
        IInterface* Unknown = &static_cast<IInterface&>(static_cast<IJvDataItem&>(*Item));
        EXPECT_TRUE(Supports(Unknown, S));
    }
    // Other interfaces pass to the item.
    TInterfacePtr<IJvDataItemText> T;
    {
        IInterface* Unknown = &static_cast<IInterface&>(static_cast<IJvDataItemImage&>(*Image));
        EXPECT_TRUE(Supports(Unknown, T));
    }
}

// Read-only is a hint for editors: CanEditText turns false, while WriteText still stores the new
// text.
TEST_F(DataItemExtensionsTest, BlockableTextStaysWritable) {
    auto Other = new TJvBaseDataItem(static_cast<IJvDataItems*>(P->Items));
    P->Items->InternalAdd(Other);
    auto Blockable = CreateExtension<TJvDataItemBlockableTextImpl>(Other);
    Blockable->SetReadOnly(true);
    EXPECT_FALSE(Blockable->CanEditText());
    Blockable->WriteText("still");
    EXPECT_EQ("still", Blockable->ReadText());
}

TEST_F(DataItemExtensionsTest, RendererMeasures) {
    TBitmap Bitmap;
    Bitmap.SetWidth(10);
    Bitmap.SetHeight(10);
    TCanvas* Canvas = Bitmap.GetCanvas();
    TInterfacePtr<IJvDataItemsRenderer> R;
    {
        IInterface* Unknown = &static_cast<IInterface&>(static_cast<IJvDataItems&>(*P->Items));
        ASSERT_TRUE(Supports(Unknown, R));
    }
    // Index -1 measures a fixed sample text instead of an item.
    EXPECT_EQ(Canvas->TextExtent("WyWyWyWyWyWyWyWyWyWy"), R->SizeAt(Canvas, -1));
    EXPECT_EQ(Canvas->TextExtent("plain"), R->SizeAt(Canvas, 0));
    // An item without a text extension is measured by the message that stands in for its text.
    auto Bare = new TJvBaseDataItem(static_cast<IJvDataItems*>(P->Items));
    P->Items->InternalAdd(Bare);
    EXPECT_EQ(Canvas->TextExtent("(item does not support the IJvDataItemText interface)"),
              R->SizeAt(Canvas, 1));
    // With two items, -1 to 1 are accepted; -2 and 2 are the nearest values outside.
    for (int Bad : {-2, 2}) {
        try {
            R->SizeAt(Canvas, Bad);
            ADD_FAILURE() << Bad;
        } catch (const EJvDataItems& E) {
            EXPECT_EQ("List index out of bounds (" + std::to_string(Bad) + ")", E.GetMessage());
        }
    }
    EXPECT_THROW(R->PaintAt(Canvas, TRect{0, 0, 5, 5}, 5, pdsNormal), EJvDataItems);
}

} // namespace
