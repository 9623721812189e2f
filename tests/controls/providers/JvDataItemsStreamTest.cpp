/*
 * Checks that items, their child lists and their extensions survive being written to a stream and
 * read back, and that malformed streams raise the right errors. Write stores the properties of an
 * object, WriteRaw stores one property composed by hand, and Read applies the stream to an object.
 * Both writers leave the stream rewound, and a read uses it up, so a fresh write comes before each
 * read. The tests fill provider P as the source and read into provider Q.
 */
#include "controls/providers/JvDataConsumer.h"
#include "controls/providers/JvDataItems.h"
#include "controls/providers/TestProviderSupport.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

namespace {

// Its class is not registered here, which lets a test tell extensions that can be streamed from
// those that cannot.
class TUnregisteredExtension : public TJvDataItemAggregatedObject {
    K_CLASS(TUnregisteredExtension, TJvDataItemAggregatedObject)
public:
    using TJvDataItemAggregatedObject::TJvDataItemAggregatedObject;
};

class DataItemsStreamTest : public testing::Test {
protected:
    void SetUp() override {
        // Reading finds classes by the name in the stream, so they must be registered first. This
        // runs before each test and has to bear being repeated.
        RegisterDataProviderClasses();
        P = new TTestProvider;
        Q = new TTestProvider;
    }
    void TearDown() override {
        P->Shutdown();
        Q->Shutdown();
    }
    // The properties of Instance as a stream, ended like a component's.
    void Write(TPersistent* Instance) {
        // Clearing drops what an earlier write left. The writer has its own scope so that it is
        // destroyed, and done with the stream, before the position goes back to 0.
        Stream.Clear();
        {
            TWriter Writer(&Stream);
            Writer.WriteProperties(Instance);
            Writer.WriteListEnd();
        }
        Stream.SetPosition(0);
    }
    // A property written by hand: Fill writes its value.
    template <class F> void WriteRaw(const char* Name, F Fill) {
        Stream.Clear();
        {
            TWriter Writer(&Stream);
            // Name, value and list end follow each other as in Write, so Read can take either
            // stream.
            Writer.WritePropName(Name);
            Fill(Writer);
            Writer.WriteListEnd();
        }
        Stream.SetPosition(0);
    }
    void Read(TPersistent* Instance) {
        TReader Reader(&Stream);
        // The loop stops in front of the end marker, which still has to be consumed afterwards.
        while (!Reader.EndOfList())
            Reader.ReadProperty(Instance);
        Reader.ReadListEnd();
    }
    bool StreamHas(const std::string& Text) {
        // Built with an explicit length, since the binary data may contain zero bytes. Property
        // names can be found in it as plain text.
        std::string Bytes(static_cast<const char*>(Stream.GetMemory()),
                          static_cast<size_t>(Stream.GetSize()));
        return Bytes.find(Text) != std::string::npos;
    }

    TTestProvider* P;
    TTestProvider* Q;
    TMemoryStream Stream;
};

// The path A/A1 finds the child only if the child list came back under the right parent, and the
// texts come back only if the extensions did.
TEST_F(DataItemsStreamTest, ItemsSubItemsAndExtensionsRoundTrip) {
    TJvBaseDataItem* A = P->AddItem("A", "first");
    P->AddItem("A1", "child", P->AddChildList(A));
    P->AddItem("B", "second");
    Write(P->Items);
    Read(Q->Items);
    ASSERT_EQ(2, Q->Items->ItemCount());
    EXPECT_EQ("A", Q->Items->ItemAt(0)->ItemID());
    TInterfacePtr<IJvDataItem> A1 = Q->Items->FindByIDPath("A/A1");
    ASSERT_TRUE(A1);
    TInterfacePtr<IJvDataItemText> Text;
    ASSERT_TRUE(Supports(A1, Text));
    EXPECT_EQ("child", Text->ReadText());
    ASSERT_TRUE(Supports(Q->Items->ItemAt(1), Text));
    EXPECT_EQ("second", Text->ReadText());
}

TEST_F(DataItemsStreamTest, ExtensionsAreWrittenOnlyWhenStreamable) {
    auto Bare = new TJvBaseDataItem(static_cast<IJvDataItems*>(P->Items));
    P->Items->InternalAdd(Bare);
    Write(Bare);
    EXPECT_FALSE(StreamHas("Extensions"));
    // An item whose only extension is unregistered is written like one with none: the Extensions
    // property is left out altogether.
    CreateExtension<TUnregisteredExtension>(Bare);
    Write(Bare);
    EXPECT_FALSE(StreamHas("Extensions"));
    EXPECT_FALSE(StreamHas("SubItems"));
    TJvBaseDataItem* Texted = P->AddItem("T", "text");
    Write(Texted);
    EXPECT_TRUE(StreamHas("Extensions"));
    // Read into an item that already has a text extension: that one is filled.
    TJvBaseDataItem* Target = Q->AddItem("X", "old");
    Read(Target);
    // Still one extension, so the stream filled the existing one rather than adding a second. The
    // ID was replaced as well, X by T.
    EXPECT_EQ(1, Target->ImplementerCount());
    EXPECT_EQ("T", Target->ItemID());
    TInterfacePtr<IJvDataItemText> Text;
    {
        IInterface* Unknown = &static_cast<IInterface&>(static_cast<IJvDataItem&>(*Target));
        ASSERT_TRUE(Supports(Unknown, Text));
    }
    EXPECT_EQ("text", Text->ReadText());
}

// The cases are a value that is no collection, an entry without a class name, and classes of the
// wrong kind for an item or an extension. The spelling "classname" gets as far as the class check,
// so the property name is matched without regard to case.
TEST_F(DataItemsStreamTest, ReaderErrors) {
    struct Case {
        const char* Property;
        std::function<void(TWriter&)> Fill;
        const char* Message;
    } Cases[] = {
        {"Items", [](TWriter& W) { W.WriteString("x"); }, "Expected collection"},
        {"Items",
         [](TWriter& W) {
             // A collection is its marker, then the entries, each between a list begin and a list
             // end, then one more list end for the collection itself.
             W.WriteValue(vaCollection);
             W.WriteListBegin();
             W.WritePropName("Name");
             W.WriteString("TJvBaseDataItem");
             W.WriteListEnd();
             W.WriteListEnd();
         },
         "Missing ClassName property"},
        {"Items",
         [](TWriter& W) {
             W.WriteValue(vaCollection);
             W.WriteListBegin();
             W.WritePropName("classname");
             W.WriteString("TJvDataContext");
             W.WriteListEnd();
             W.WriteListEnd();
         },
         "Invalid class type"},
        {"Extensions",
         [](TWriter& W) {
             W.WriteValue(vaCollection);
             W.WriteListBegin();
             W.WritePropName("ClassName");
             W.WriteString("TJvBaseDataItem");
             W.WriteListEnd();
             W.WriteListEnd();
         },
         "Invalid class type"},
    };
    for (const Case& C : Cases) {
        // Starts a new stream, so what the failed read before it left over does no harm.
        WriteRaw(C.Property, C.Fill);
        try {
            Read(Q->Items);
            ADD_FAILURE() << C.Message;
        } catch (const EReadError& E) {
            EXPECT_EQ(C.Message, E.GetMessage());
        }
    }
    // A name that no class is registered under raises an exception of its own type, so it is
    // checked apart from the table.
    WriteRaw("Items", [](TWriter& W) {
        W.WriteValue(vaCollection);
        W.WriteListBegin();
        W.WritePropName("ClassName");
        W.WriteString("TNoSuchItemClass");
        W.WriteListEnd();
        W.WriteListEnd();
    });
    EXPECT_THROW(Read(Q->Items), EClassNotFound);
}

} // namespace
