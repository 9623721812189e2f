// The image combo box: items that take their own image, the value of the
// chosen item (Null for none), the description shown for a value, the
// image centred without descriptions, and the feature bits a grid reads.
#include "ui/editors/cxImageComboBox.h"

#include "TextEditTestSupport.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditUtils.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// N images of 16 x 16, image I filled with colour I + 1 (so none is black).
std::unique_ptr<TImageList> MakeImages(int N) {
    auto L = std::make_unique<TImageList>(16, 16);
    for (int I = 0; I < N; ++I) {
        TBitmap B;
        B.SetWidth(16);
        B.SetHeight(16);
        // The shift walks the full byte through the channels: image 0 is 0x0000FF (red), image 1
        // is 0x00FF00, image 2 is 0xFF0000, and image 3 is red again.
        B.GetCanvas()->GetBrush()->SetColor(static_cast<TColor>(0x0000FF << (8 * (I % 3))));
        B.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
        // The list takes the pixels in here, as B is gone at the end of each pass. No mask is
        // given, so the images are opaque.
        L->Add(&B, nullptr);
    }
    return L;
}

struct ImageComboBoxTest : TTextEditFixture<TcxImageComboBox> {
    TcxImageComboBoxProperties* Props() { return Edit->GetImageComboBoxProperties(); }
    // Appends an item, so the order of the calls decides its position, which is also the key the
    // lookup data uses. The image index stays as AddItem chose it.
    TcxImageComboBoxItem* AddItem(const char* Description, const Variant& Value) {
        TcxImageComboBoxItem* I = Props()->GetItems()->AddItem();
        I->SetDescription(Description);
        I->SetValue(Value);
        return I;
    }
};

TEST(ImageComboBoxProperties, RegisteredWithItsFeatures) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxImageComboBoxProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I),
              "ImageComboBox|Represents an editor displaying the list of images and text "
              "strings within the dropdown window");
    TcxImageComboBoxProperties P;
    EXPECT_EQ(P.GetDropDownListStyle(), lsFixedList);
    EXPECT_EQ(P.GetDefaultImageIndex(), -1);
    EXPECT_TRUE(P.GetShowDescriptions());
    // 396 and the buttons bit (the drop-down button is always there), plus
    // incremental search with descriptions.
    EXPECT_EQ(P.GetSpecialFeatures(), 412 + 32);
    // Each step takes one bit off: 444 less the 32 for incremental search is 412, and 412 less the
    // 16 for buttons is 396.
    P.SetShowDescriptions(false);
    EXPECT_EQ(P.GetSpecialFeatures(), 412);
    P.GetButtons()->Clear();
    EXPECT_EQ(P.GetSpecialFeatures(), 396) << "without buttons";
}

TEST(ImageComboBoxProperties, ItemsTakeTheirOwnImageWhileTheImagesLast) {
    auto Images = MakeImages(3);
    TcxImageComboBoxProperties P;
    P.SetImages(Images.get());
    // Three images meet four items: each item takes the image at its own position, and the fourth,
    // having none left, gets -1.
    for (int Expected : {0, 1, 2, -1}) {
        TcxImageComboBoxItem* Item = P.GetItems()->AddItem();
        EXPECT_EQ(Item->GetImageIndex(), Expected);
        EXPECT_TRUE(VarIsNull(Item->GetValue())) << "a new item's value";
    }
    TcxImageComboBoxProperties Plain;
    EXPECT_EQ(Plain.GetItems()->AddItem()->GetImageIndex(), -1) << "no images";
}

TEST(ImageComboBoxProperties, AFreedImageListIsForgotten) {
    auto Images = MakeImages(1);
    TcxImageComboBoxProperties P;
    P.SetImages(Images.get());
    // One list serves both roles, so its destruction has to clear two references; forgetting
    // either would leave a dangling pointer.
    P.SetLargeImages(Images.get());
    Images.reset();
    EXPECT_EQ(P.GetImages(), nullptr);
    EXPECT_EQ(P.GetLargeImages(), nullptr);
}

TEST(ImageComboBoxProperties, ValuesShowTheFirstMatchingItem) {
    TcxImageComboBoxProperties P;
    P.SetDefaultDescription("none");
    const struct {
        const char* Description;
        Variant Value;
    } Items[] = {{"one", Variant(1)}, {"uno", Variant(1)}, {"two", Variant("2")}};
    for (const auto& I : Items) {
        TcxImageComboBoxItem* Item = P.GetItems()->AddItem();
        Item->SetDescription(I.Description);
        Item->SetValue(I.Value);
    }
    const struct {
        Variant Value;
        const char* Shown;
    } Cases[] = {{Variant(1), "one"}, {Variant("2"), "two"}, {Variant(3), "none"}, {Null(), "none"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Shown);
        Variant D;
        P.PrepareDisplayValue(C.Value, D, false);
        EXPECT_EQ(VarToStr(D), C.Shown);
    }
    // The search by description ignores case and reaches the second item, though its value is
    // shadowed by the first.
    EXPECT_EQ(P.FindItemByDescription("UNO"), P.GetItems()->GetItems(1));
    // With descriptions hidden the search finds nothing, even for a text that an item still has.
    P.SetShowDescriptions(false);
    EXPECT_EQ(P.FindItemByDescription("uno"), nullptr);
}

TEST_F(ImageComboBoxTest, ThePickedItemGivesTheValueAndNoneGivesNull) {
    AddItem("Iron", Variant(10));
    AddItem("Gold", Variant(20));
    Edit->SetEditValue(Variant(20));
    Pump();
    EXPECT_EQ(Text(), "Gold");
    EXPECT_EQ(Edit->GetLookupData()->GetCurrentKeyIndex(), 1);
    // Keys count from 0. Both -1, no item, and 7, beyond the two items, must give Null rather than
    // read outside the list.
    const struct {
        int Key;
        Variant Value;
    } Cases[] = {{0, Variant(10)}, {1, Variant(20)}, {-1, Null()}, {7, Null()}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Key);
        Variant V;
        Edit->LookupItemToEditValue(C.Key, V);
        EXPECT_TRUE(VarEqualsSameType(V, C.Value));
    }
    Focus();
    // The editor stands on key 1, so one step up reaches key 0 and its value 10.
    Key(VK_UP);
    EXPECT_EQ(Edit->GetEditValue().AsInteger(), 10) << "the key steps to the first item";
    EXPECT_EQ(Text(), "Iron");
    // The key is taken away while the text "Iron" still matches an item, which sets the two
    // sources against each other.
    Edit->GetLookupData()->SetCurrentKey(-1);
    Variant V;
    Edit->ConvertDisplayToEditValue(Variant("Iron"), V, true);
    EXPECT_TRUE(VarIsNull(V)) << "the key decides, not the text";
}

TEST_F(ImageComboBoxTest, WithoutDescriptionsTheImageIsCentred) {
    auto Images = MakeImages(2);
    Props()->SetImages(Images.get());
    AddItem("Iron", Variant(10));
    Edit->SetEditValue(Variant(10));
    for (bool Descriptions : {true, false}) {
        SCOPED_TRACE(Descriptions);
        Props()->SetShowDescriptions(Descriptions);
        Pump();
        // Invalidate with Update paints at once, so the pixel read below belongs to the layout of
        // this pass.
        Edit->Invalidate();
        Edit->Update();
        auto* V = static_cast<TcxImageComboBoxViewInfo*>(Edit->GetViewInfo());
        EXPECT_EQ(V->ImageIndex, 0);
        EXPECT_EQ(V->ImageRect.Width(), 16);
        const TRect& B = V->BorderRect;
        if (Descriptions) {
            EXPECT_LT(V->ImageRect.Left, B.Left + 8) << "at the left";
            EXPECT_EQ(V->Text, "Iron");
        } else {
            // A 16-pixel image that starts within 8 pixels of the border has its middle less than
            // 16 from it, so a middle beyond 30 cannot come from the left placement.
            const int Middle = (V->ImageRect.Left + V->ImageRect.Right) / 2;
            EXPECT_GT(Middle, B.Left + 30) << "centred";
            EXPECT_EQ(V->Text, "");
        }
        // The image's red reaches the screen.
        const TPoint C{(V->ImageRect.Left + V->ImageRect.Right) / 2,
                       (V->ImageRect.Top + V->ImageRect.Bottom) / 2};
        // The only item took image 0, which MakeImages fills with red.
        EXPECT_EQ(TestWindowPixel(Edit->GetHandle(), C.X, C.Y), static_cast<COLORREF>(0x0000FF));
    }
}

// Drawn on the editor's background (its transparent pixels show that
// colour) and only within the frame: an image taller than the editor
// leaves the frame line whole.
TEST_F(ImageComboBoxTest, TheImageIsDrawnOnTheBackgroundWithinTheFrame) {
    TImageList Images(32, 32);
    TBitmap B;
    B.SetWidth(32);
    B.SetHeight(32);
    B.GetCanvas()->GetBrush()->SetColor(clRed);
    B.GetCanvas()->FillRect(TRect{0, 0, 32, 32});
    B.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    // Leaves a red band 8 pixels wide around a 16 x 16 square, which AddMasked then makes
    // transparent.
    B.GetCanvas()->FillRect(TRect{8, 8, 24, 24});
    Images.AddMasked(&B, clFuchsia);
    Props()->SetImages(&Images);
    Props()->SetShowDescriptions(false);
    AddItem("Gold", Variant(1));
    Edit->SetEditValue(Variant(1));
    Edit->GetStyle()->SetColor(clYellow);
    Edit->GetStyle()->SetBorderStyle(ebsSingle);
    Pump();
    Edit->Invalidate();
    Edit->Update();
    auto* V = static_cast<TcxImageComboBoxViewInfo*>(Edit->GetViewInfo());
    ASSERT_EQ(V->ImageIndex, 0);
    // A precondition for the frame checks: an image that fitted inside the frame could not paint
    // over it, and they would prove nothing.
    ASSERT_LT(V->ImageRect.Top, V->BorderRect.Top) << "the image is taller than the editor";
    const int X = (V->ImageRect.Left + V->ImageRect.Right) / 2, Y = (V->BorderRect.Top + V->BorderRect.Bottom) / 2;
    EXPECT_EQ(TestWindowPixel(Edit->GetHandle(), X, Y), static_cast<COLORREF>(clYellow)) << "the see-through middle";
    // Two pixels in from the image's edge lies in the red band, which shows that the image was
    // drawn at all and that only its middle lets the yellow through.
    EXPECT_EQ(TestWindowPixel(Edit->GetHandle(), V->ImageRect.Left + 2, Y), static_cast<COLORREF>(clRed));
    // Row 0 is sampled at x = 2 and again in the image's column; an image drawn over the frame
    // would turn the second sample red.
    const COLORREF Frame = TestWindowPixel(Edit->GetHandle(), 2, 0);
    EXPECT_NE(Frame, static_cast<COLORREF>(clRed));
    EXPECT_EQ(TestWindowPixel(Edit->GetHandle(), V->ImageRect.Left + 2, 0), Frame);
    // The list is a local and the editor outlives it, so the link is cut before the list goes.
    Props()->SetImages(nullptr);
}

// MultiLineText wraps a long description into the popup's width, so its
// row grows; a list that scrolls wraps into the width its bar leaves.
TEST_F(ImageComboBoxTest, MultiLineTextRowsGrowWithTheirDescription) {
    // Narrow enough that the long description cannot fit on one line.
    Edit->SetWidth(90);
    const struct {
        bool MultiLine;
        int Extra; // items beyond the two
        bool Taller, Scrolls;
    } Cases[] = {{false, 0, false, false}, {true, 0, true, false}, {true, 8, true, true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.MultiLine << " " << C.Extra);
        // One editor serves all cases, so the items of the pass before go first; the short text
        // must be row 0 and the long one row 1.
        Props()->GetItems()->Clear();
        AddItem("Iron", Variant(1));
        AddItem("Gold nugget found near the old creek bed", Variant(2));
        for (int I = 0; I < C.Extra; ++I)
            AddItem("Lead", Variant(10 + I));
        Props()->SetMultiLineText(C.MultiLine);
        Focus();
        Edit->SetDroppedDown(true);
        Pump();
        auto* L = dynamic_cast<TcxImageComboBoxListBox*>(Edit->GetLookupData()->GetListBox());
        ASSERT_NE(L, nullptr);
        const int One = L->GetItemHeight(0), Long = L->GetItemHeight(1);
        EXPECT_EQ(Long > One, C.Taller);
        // Asks the list box window itself. Its row height has to agree with the computed one, or
        // the text would not fit the row it is drawn in.
        EXPECT_EQ(L->Perform(LB_GETITEMHEIGHT, 1, 0), Long) << "the list rows follow";
        EXPECT_EQ(L->HasScrollBar, C.Scrolls);
        if (C.MultiLine) {
            EXPECT_GT(L->TextAreaWidth, 0);
            // The bar's width comes off the 90 pixels: with a bar of 17, the text gets at most 73.
            EXPECT_LE(L->TextAreaWidth, 90 - (C.Scrolls ? GetSystemMetrics(SM_CXVSCROLL) : 0));
        } else
            EXPECT_EQ(L->TextAreaWidth, 0);
        // Closed before the next pass clears the items, so that each case opens its own list.
        Edit->SetDroppedDown(false);
        Pump();
    }
}

} // namespace
