// The memory table's blob stream: what happens when storing an edited blob
// fails while the stream is released.
#include "MemTableTestSupport.h"

#include "platform/db/DB.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct THandled {
    TObject* Sender;
    std::string Message;
};
std::vector<THandled> Handled;

void RecordException(TObject* Sender) {
    try {
        throw;
    } catch (const Exception& E) {
        Handled.push_back({Sender, E.GetMessage()});
    }
}

// The stream is released by its caller, where nobody can take an error any
// more: the error goes to the application's handling instead of vanishing.
TEST(MemTableBlobStream, AnErrorStoringAnEditReachesTheApplication) {
    auto T = MakeTable({{"DATA", ftBlob}});
    AddRecord(T.get(), {Variant("old")});
    T->OnCompressBlobStream = [](TDataSet*, TStream*, TStream*) {
        throw EDatabaseError("No room for the blob");
    };
    Handled.clear();
    auto* Saved = ApplicationHandleException;
    ApplicationHandleException = RecordException;
    ScopeGuard Restore([Saved] { ApplicationHandleException = Saved; });

    T->First();
    T->Edit();
    TStream* S = T->CreateBlobStream(T->FieldByName("DATA"), bmWrite);
    S->WriteBuffer("new", 3);
    S->Free();
    ASSERT_EQ(Handled.size(), 1u);
    EXPECT_EQ(Handled[0].Sender, T.get());
    EXPECT_EQ(Handled[0].Message, "No room for the blob");
    T->Cancel();
}

} // namespace
