// The picture dialogs ask with the filter of every registered picture class
// and hand back the chosen file like the plain file dialogs; the picture
// registry lists each registered class once, in registration order.
#include "platform/vcl/ExtDlgs.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Icons.h"
#include "platform/vcl/Jpeg.h"

#include <gtest/gtest.h>

namespace {

struct PictureDialogs : ::testing::Test {
    // The responders set in the test refer to its locals. Clearing here also covers a test left
    // early by a failed ASSERT, so none outlives what it refers to.
    void TearDown() override { SetDialogResponder(nullptr); }
};

TEST_F(PictureDialogs, AskWithThePictureFilterAndReturnTheChosenFile) {
    const AnsiString All = GraphicFilter(TGraphic::ClassRef());
    EXPECT_EQ(All.substr(0, 4), "All ");
    struct TCase {
        TOpenDialog* Dialog;
        TDialogKind Kind;
        const char* Title;
    };
    TOpenPictureDialog Open;
    TSavePictureDialog Save;
    // The table keeps addresses only, so both dialogs must outlive the loop.
    const TCase Cases[] = {{&Open, dkOpenFile, "Open"}, {&Save, dkSaveFile, "Save As"}};
    for (const TCase& C : Cases) {
        TDialogRequest Seen;
        SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            // The request is copied out so that it can be checked after Execute has returned.
            Seen = R;
            A = TDialogAnswer(IDOK, "picture.bmp");
            return true;
        });
        // Read before Execute, so the filter must be there from construction and not be filled in
        // on opening.
        EXPECT_EQ(C.Dialog->GetFilter(), All);
        ASSERT_TRUE(C.Dialog->Execute());
        EXPECT_EQ(Seen.Kind, C.Kind);
        EXPECT_EQ(Seen.Title, C.Title);
        EXPECT_EQ(Seen.Filter, All);
        EXPECT_EQ(C.Dialog->GetFileName(), "picture.bmp");
        // Replaces the accepting responder, so the second Execute of the same dialog meets a
        // cancel.
        SetDialogResponder([](const TDialogRequest&, TDialogAnswer& A) {
            A = TDialogAnswer(IDCANCEL);
            return true;
        });
        EXPECT_FALSE(C.Dialog->Execute()) << "a cancelled dialog chooses nothing";
    }
}

TEST(PictureRegistry, ListsEachRegisteredClassOnceInOrder) {
    const std::vector<TGraphicClass> Classes = TPicture::RegisteredGraphicClasses();
    const std::vector<TGraphicClass> Expected = {TJPEGImage::ClassRef(), TBitmap::ClassRef(),
                                                 TIcon::ClassRef()};
    // The three-iterator std::equal below does not check the length of the second range, so a
    // shorter list has to stop the test here. Further classes may follow the first three; a JPEG
    // class listed twice would push TBitmap from index 1 to 2 and fail the comparison.
    ASSERT_GE(Classes.size(), Expected.size());
    EXPECT_TRUE(std::equal(Expected.begin(), Expected.end(), Classes.begin()))
        << "jpg and jpeg name one class";
}

} // namespace
