// Image lists: adding and editing images, drawing them read back pixel by
// pixel, change links, loading from resources, and the drag image.
#include "VclTestSupport.h"

#include "platform/rtl/Resources.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Icons.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// A bitmap of W x H whose pixels are given row by row.
TBitmap* Strip(int W, int H, const std::vector<TColor>& Pixels) {
    // The caller owns the returned bitmap; the tests put it into a unique_ptr. Pixels needs at
    // least W * H entries, pixel (X, Y) being entry Y * W + X.
    auto* B = new TBitmap(W, H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            B->GetCanvas()->SetPixel(X, Y, Pixels[static_cast<std::size_t>(Y) * W + X]);
    return B;
}

// A canvas filled with one colour.
struct TSheet {
    // Held by value, so the canvas and the pixels read back through At live as long as the sheet.
    TBitmap B;
    TSheet(int W, int H, TColor Fill) : B(W, H) {
        B.GetCanvas()->GetBrush()->SetColor(Fill);
        B.GetCanvas()->FillRect(TRect{0, 0, W, H});
    }
    TCanvas* C() { return B.GetCanvas(); }
    COLORREF At(int X, int Y) { return B.PixelAt(X, Y); }
};

// A 2 x 2 image: black, white / blue, and a lime pixel masked out.
void AddSample(TCustomImageList& L) {
    // The list has to be made for 2 x 2 images to get one image from this. The bitmap is freed on
    // return, so the list works from its own copy. In an unmasked list the lime pixel stays
    // visible.
    std::unique_ptr<TBitmap> B(Strip(2, 2, {clBlack, clWhite, clBlue, clLime}));
    L.AddMasked(B.get(), clLime);
}

// ADD_FAILURE records a missing exception and lets the test go on; an exception of another type is
// not caught here.
void ExpectError(const std::function<void()>& F, const char* Text) {
    try {
        F();
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.GetMessage(), Text);
    }
}

// Gives the bitmap as the bytes of a BMP file, copied out before the stream that owns them is
// destroyed.
std::vector<Byte> BmpBytes(TBitmap* B) {
    TMemoryStream S;
    B->SaveToStream(&S);
    const Byte* P = static_cast<const Byte*>(S.GetMemory());
    return std::vector<Byte>(P, P + S.GetSize());
}
} // namespace

TEST(ImageList, SizeDefaultsTo16AndANewSizeEmptiesTheList) {
    TImageList L;
    EXPECT_EQ(L.GetWidth(), 16);
    EXPECT_EQ(L.GetHeight(), 16);
    EXPECT_EQ(L.GetCount(), 0);
    EXPECT_TRUE(L.GetMasked());
    EXPECT_EQ(L.GetBkColor(), clNone);
    TBitmap B(16, 16);
    // Added before the handler is set, so Changes starts from 0 with one image in the list.
    L.Add(&B, nullptr);
    int Changes = 0;
    L.SetOnChange([&](TObject*) { ++Changes; });
    // Setting the width it already has is no change: the handler stays silent and the image is
    // kept.
    L.SetWidth(16);
    EXPECT_EQ(Changes, 0);
    L.SetWidth(8);
    EXPECT_EQ(L.GetCount(), 0);
    EXPECT_EQ(Changes, 1);
    ExpectError([&] { L.SetHeight(0); }, "Invalid image size");
    // The refused height must not have been stored.
    EXPECT_EQ(L.GetHeight(), 16);
    TImageList Sized(24, 12);
    EXPECT_EQ(Sized.GetWidth(), 24);
    EXPECT_EQ(Sized.GetHeight(), 12);
}

TEST(ImageList, AddSplitsAStripAndTakesItsMask) {
    TImageList L(2, 1);
    std::unique_ptr<TBitmap> B(Strip(6, 1, {clRed, clRed, clLime, clLime, clBlue, clWhite}));
    // White in the mask means transparent. Column 1 is image 0 at x = 1, and column 4 is image 2
    // at x = 0.
    std::unique_ptr<TBitmap> M(Strip(6, 1, {clBlack, clWhite, clBlack, clBlack, clWhite, clBlack}));
    // Add returns the index of the first new image, so the following calls give 3 and then 6.
    EXPECT_EQ(L.Add(B.get(), M.get()), 0);
    EXPECT_EQ(L.GetCount(), 3);
    EXPECT_EQ(L.PixelAt(1, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(L.PixelAt(2, 1, 0), RGB(255, 255, 255));
    EXPECT_FALSE(L.TransparentAt(0, 0, 0));
    EXPECT_TRUE(L.TransparentAt(0, 1, 0));
    EXPECT_TRUE(L.TransparentAt(2, 0, 0));
    // Without a mask every pixel is opaque; the next index comes back.
    EXPECT_EQ(L.Add(B.get(), nullptr), 3);
    EXPECT_FALSE(L.TransparentAt(3, 1, 0));
    EXPECT_EQ(L.Add(nullptr, nullptr), -1);
    // A bitmap narrower than the images gives one image, transparent where
    // it has no pixels.
    std::unique_ptr<TBitmap> Narrow(Strip(1, 1, {clRed}));
    EXPECT_EQ(L.Add(Narrow.get(), nullptr), 6);
    EXPECT_FALSE(L.TransparentAt(6, 0, 0));
    EXPECT_TRUE(L.TransparentAt(6, 1, 0));
}

TEST(ImageList, AddMaskedPicksTheTransparentColour) {
    struct TCase {
        const char* Name;
        TColor MaskColor;
        const char* Clear; // per pixel of the 3 x 2 image, row by row
    };
    // Pixels: red, lime, blue / lime, red, red (the bottom-left one is lime).
    const TCase Cases[] = {
        {"a colour", clRed, "100011"},
        {"the default: the bottom-left pixel", clDefault, "010100"},
        {"none", clNone, "000000"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TImageList L(3, 2);
        std::unique_ptr<TBitmap> B(Strip(3, 2, {clRed, clLime, clBlue, clLime, clRed, clRed}));
        EXPECT_EQ(L.AddMasked(B.get(), C.MaskColor), 0);
        std::string Got;
        for (int Y = 0; Y < 2; ++Y)
            for (int X = 0; X < 3; ++X)
                Got += L.TransparentAt(0, X, Y) ? '1' : '0';
        EXPECT_EQ(Got, C.Clear);
    }
    // A bitmap's own transparent colour (with its marker bit) works as well.
    TImageList L(3, 2);
    std::unique_ptr<TBitmap> B(Strip(3, 2, {clRed, clLime, clBlue, clLime, clRed, clRed}));
    // The getter returns the colour with its marker bit, which AddMasked must ignore when
    // comparing pixels.
    B->SetTransparentColor(clBlue);
    L.AddMasked(B.get(), B->GetTransparentColor());
    EXPECT_TRUE(L.TransparentAt(0, 2, 0));
    EXPECT_FALSE(L.TransparentAt(0, 1, 0));
}

TEST(ImageList, EditingKeepsTheOrderAndChecksIndexes) {
    TImageList L(1, 1);
    const TColor Colors[] = {clRed, clLime, clBlue, clYellow};
    for (TColor C : Colors) {
        std::unique_ptr<TBitmap> B(Strip(1, 1, {C}));
        L.Add(B.get(), nullptr);
    }
    // Writes the list as one letter per image, read from its single pixel. It captures L by
    // reference, so each call shows the current state.
    auto Order = [&] {
        std::string S;
        for (int I = 0; I < L.GetCount(); ++I) {
            COLORREF C = L.PixelAt(I, 0, 0);
            S += C == RGB(255, 0, 0)       ? 'R'
                 : C == RGB(0, 255, 0)     ? 'G'
                 : C == RGB(0, 0, 255)     ? 'B'
                 : C == RGB(255, 255, 0)   ? 'Y'
                 : C == RGB(255, 255, 255) ? 'W'
                                           : '?';
        }
        return S;
    };
    EXPECT_EQ(Order(), "RGBY");
    // The image is taken out and put back at index 3, so those between move down by one.
    L.Move(0, 3);
    EXPECT_EQ(Order(), "GBYR");
    L.Delete(1);
    EXPECT_EQ(Order(), "GYR");
    std::unique_ptr<TBitmap> White(Strip(1, 1, {clWhite}));
    L.Replace(0, White.get(), nullptr);
    EXPECT_EQ(Order(), "WYR");
    L.Insert(1, White.get(), nullptr);
    EXPECT_EQ(Order(), "WWYR");
    // Index 4 equals the count here, which is allowed and appends.
    L.InsertMasked(4, White.get(), clWhite);
    // The masked pixel no longer reads as white, hence the question mark. Replacing it with clNone
    // as mask colour brings the white back.
    EXPECT_EQ(Order(), "WWYR?");
    EXPECT_TRUE(L.TransparentAt(4, 0, 0));
    L.ReplaceMasked(4, White.get(), clNone);
    EXPECT_EQ(Order(), "WWYRW");
    ExpectError([&] { L.Delete(5); }, "Invalid ImageList Index");
    // -1 is the one negative index Delete accepts, meaning all images, as used further down; -2 is
    // an error.
    ExpectError([&] { L.Delete(-2); }, "Invalid ImageList Index");
    ExpectError([&] { L.Move(0, 9); }, "Invalid ImageList Index");
    ExpectError([&] { L.Insert(7, White.get(), nullptr); }, "Invalid ImageList Index");
    ExpectError([&] { L.Replace(5, White.get(), nullptr); }, "Unable to Replace Image");
    ExpectError([&] { L.Replace(0, nullptr, nullptr); }, "Unable to Replace Image");
    ExpectError([&] { L.ReplaceMasked(-1, White.get(), clNone); }, "Unable to Replace Image");
    // None of the refused calls may have changed the list.
    EXPECT_EQ(L.GetCount(), 5);
    L.Delete(-1);
    EXPECT_EQ(L.GetCount(), 0);
    std::unique_ptr<TBitmap> B(Strip(1, 1, {clRed}));
    L.Add(B.get(), nullptr);
    L.Clear();
    EXPECT_EQ(L.GetCount(), 0);
}

TEST(ImageList, DrawsTransparentlyOnABackgroundOrAsItsMask) {
    struct TCase {
        const char* Name;
        TDrawingStyle Style;
        TImageType Type;
        TColor BkColor;
        bool Masked;
        COLORREF Expected[4]; // the four pixels at (1, 1)..(2, 2)
    };
    const COLORREF Red = RGB(255, 0, 0), Black = RGB(0, 0, 0), White = RGB(255, 255, 255),
                   Blue = RGB(0, 0, 255), Yellow = RGB(255, 255, 0);
    const TCase Cases[] = {
        {"normal without a background", dsNormal, itImage, clNone, true, {Black, White, Blue, Red}},
        {"normal on a background", dsNormal, itImage, clYellow, true, {Black, White, Blue, Yellow}},
        {"transparent ignores the background",
         dsTransparent,
         itImage,
         clYellow,
         true,
         {Black, White, Blue, Red}},
        {"the mask", dsNormal, itMask, clNone, true, {Black, Black, Black, White}},
        {"an unmasked list draws every pixel",
         dsNormal,
         itImage,
         clNone,
         false,
         {Black, White, Blue, RGB(0, 255, 0)}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TImageList L(2, 2);
        // Set before the image is added, so that the image is stored under the setting being
        // tested.
        L.SetMasked(C.Masked);
        AddSample(L);
        L.SetBkColor(C.BkColor);
        // Red is not in the sample, so a red pixel means that the canvas shows through.
        TSheet S(4, 4, clRed);
        // Drawn at (1, 1), the masked pixel of the image falls on (2, 2), the last of the four
        // expected colours.
        L.Draw(S.C(), 1, 1, 0, C.Style, C.Type);
        EXPECT_EQ(S.At(1, 1), C.Expected[0]);
        EXPECT_EQ(S.At(2, 1), C.Expected[1]);
        EXPECT_EQ(S.At(1, 2), C.Expected[2]);
        EXPECT_EQ(S.At(2, 2), C.Expected[3]);
        // Nothing outside the image.
        EXPECT_EQ(S.At(0, 0), Red);
        EXPECT_EQ(S.At(3, 3), Red);
        EXPECT_EQ(S.At(3, 1), Red);
    }
    // The list's own style is the default; a bad index draws nothing.
    TImageList L(2, 2);
    AddSample(L);
    L.SetBkColor(clYellow);
    L.SetDrawingStyle(dsTransparent);
    TSheet S(4, 4, clRed);
    // Without a style argument the list's dsTransparent applies: the masked pixel shows the red
    // canvas and not the yellow background.
    L.Draw(S.C(), 1, 1, 0);
    EXPECT_EQ(S.At(2, 2), Red);
    L.Draw(S.C(), 0, 0, 5);
    L.Draw(S.C(), 0, 0, -1);
    EXPECT_EQ(S.At(0, 0), Red);
}

TEST(ImageList, DisabledImagesAreEmbossed) {
    TImageList L(2, 2);
    AddSample(L);
    TSheet S(5, 5, clRed);
    // The last argument is Enabled, and false asks for the embossed look.
    L.Draw(S.C(), 1, 1, 0, false);
    // The button colours are system colours, so they are resolved at run time instead of being
    // written as fixed values.
    const COLORREF Light = ColorToRGB(clBtnHighlight), Shadow = ColorToRGB(clBtnShadow), Red = RGB(255, 0, 0);
    // The dark pixels (black at (0, 0) and blue at (0, 1)) in the shadow
    // colour; each also lights the pixel right and below it; the white and
    // the transparent pixel leave the canvas alone.
    EXPECT_EQ(S.At(1, 1), Shadow);
    EXPECT_EQ(S.At(1, 2), Shadow);
    EXPECT_EQ(S.At(2, 1), Red);
    // This is the place of the masked pixel; the light comes from the black pixel at (1, 1), one
    // step up and left.
    EXPECT_EQ(S.At(2, 2), Light);
    EXPECT_EQ(S.At(2, 3), Light);
    EXPECT_EQ(S.At(1, 3), Red);
    EXPECT_EQ(S.At(0, 0), Red);
}

TEST(ImageList, SelectedAndFocusedImagesBlendTheBlendColour) {
    struct TCase {
        TDrawingStyle Style;
        int Percent;
    };
    for (const TCase& C : {TCase{dsSelected, 50}, TCase{dsFocus, 25}}) {
        SCOPED_TRACE(C.Percent);
        TImageList L(2, 2);
        AddSample(L);
        L.SetBlendColor(clBlue);
        TSheet S(4, 4, clRed);
        L.Draw(S.C(), 0, 0, 0, C.Style, itImage);
        // White blended with blue.
        int V = 255 * (100 - C.Percent) / 100;
        EXPECT_EQ(S.At(1, 0), RGB(V, V, 255));
        // The masked pixel is not blended either; the red canvas remains.
        EXPECT_EQ(S.At(1, 1), RGB(255, 0, 0));
    }
}

TEST(ImageList, GivesImagesAsBitmapsAndIconsAndTakesIcons) {
    TImageList L(2, 2);
    AddSample(L);
    TBitmap B;
    L.GetBitmap(0, &B);
    EXPECT_EQ(B.GetWidth(), 2);
    EXPECT_EQ(B.PixelAt(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(B.PixelAt(1, 1), RGB(255, 255, 255)); // a new bitmap is white
    TIcon I;
    L.GetIcon(0, &I);
    EXPECT_EQ(I.GetWidth(), 2);
    EXPECT_EQ(I.PixelAt(1, 0), RGB(255, 255, 255));
    EXPECT_TRUE(I.TransparentAt(1, 1));
    EXPECT_FALSE(I.TransparentAt(0, 1));
    // The icon still holds image 0 at this point, so an index out of range has to empty it.
    L.GetIcon(7, &I);
    EXPECT_TRUE(I.GetEmpty());

    // An icon of 4 x 4 is stretched to the list's 2 x 2.
    TIconImage Img;
    Img.Width = 4;
    Img.Height = 4;
    Img.Pixels.assign(16, 0x00FF0000);
    Img.Mask.assign(16, 0);
    // In a 4 x 4 image, entries 10, 11, 14 and 15 are the bottom-right quarter. Shrunk to 2 x 2,
    // that quarter becomes the single pixel (1, 1).
    for (int K : {10, 11, 14, 15})
        Img.Mask[K] = 1;
    TIcon Big;
    Big.SetImage(Img);
    // The sample is image 0, so the icon becomes image 1.
    EXPECT_EQ(L.AddIcon(&Big), 1);
    EXPECT_EQ(L.PixelAt(1, 0, 0), RGB(255, 0, 0));
    EXPECT_TRUE(L.TransparentAt(1, 1, 1));
    EXPECT_FALSE(L.TransparentAt(1, 0, 1));
    L.ReplaceIcon(0, &Big);
    EXPECT_EQ(L.PixelAt(0, 0, 0), RGB(255, 0, 0));
    L.InsertIcon(0, &Big);
    EXPECT_EQ(L.GetCount(), 3);
    EXPECT_EQ(L.AddIcon(nullptr), -1);

    // Images of another list come with their masks.
    TImageList Other(2, 2);
    Other.AddImages(&L);
    EXPECT_EQ(Other.GetCount(), 3);
    // The icon added as image 1 became image 2 when InsertIcon put another in front.
    EXPECT_TRUE(Other.TransparentAt(2, 1, 1));
    EXPECT_EQ(Other.PixelAt(2, 0, 1), RGB(255, 0, 0));
    // Starts with the default size of 16 x 16 and has to take over the size of the source as well
    // as its images.
    TImageList Copy;
    Copy.Assign(&L);
    EXPECT_EQ(Copy.GetWidth(), 2);
    EXPECT_EQ(Copy.GetCount(), 3);
}

TEST(ImageList, ChangeLinksHearEveryChangeUntilUnregistered) {
    std::vector<std::string> Log;
    // Held by pointer so that the test can free the list while a link is still registered.
    auto L = std::make_unique<TImageList>(1, 1);
    // Kept for comparing with the sender; it is not dereferenced, so it may outlive the list.
    TImageList* Raw = L.get();
    TChangeLink A, B;
    // The sender is the list; null once the list is gone.
    A.SetOnChange([&](TObject* S) { Log.push_back(S == Raw ? "A" : "A?"); });
    B.SetOnChange([&](TObject*) { Log.push_back("B"); });
    L->SetOnChange([&](TObject*) { Log.push_back("list"); });
    L->RegisterChanges(&A);
    L->RegisterChanges(&B);
    L->RegisterChanges(&A); // once only
    EXPECT_EQ(A.GetSender(), L.get());
    std::unique_ptr<TBitmap> Bmp(Strip(1, 1, {clRed}));
    L->Add(Bmp.get(), nullptr);
    // Links are told in the order they registered, the list's own handler last. The second
    // registration of A adds no second call.
    EXPECT_EQ(Log, (std::vector<std::string>{"A", "B", "list"}));
    Log.clear();
    L->UnRegisterChanges(&B);
    EXPECT_EQ(B.GetSender(), nullptr);
    L->Delete(0);
    EXPECT_EQ(Log, (std::vector<std::string>{"A", "list"}));
    Log.clear();
    // Changes made inside an update are told once at its end.
    L->BeginUpdate();
    L->Add(Bmp.get(), nullptr);
    L->Add(Bmp.get(), nullptr);
    // A third change, of another kind, is merged into the same notification.
    L->SetBkColor(clRed);
    EXPECT_TRUE(Log.empty());
    L->EndUpdate();
    EXPECT_EQ(Log, (std::vector<std::string>{"A", "list"}));
    Log.clear();
    {
        // A link freed while registered leaves the list.
        TChangeLink C;
        C.SetOnChange([&](TObject*) { Log.push_back("C"); });
        // C leaves its scope registered. If its destructor did not unregister it, the Clear below
        // would call a destroyed link.
        L->RegisterChanges(&C);
    }
    L->Clear();
    EXPECT_EQ(Log, (std::vector<std::string>{"A", "list"}));
    Log.clear();
    // A freed list detaches its links and tells them once.
    L->SetOnChange(nullptr);
    L.reset();
    EXPECT_EQ(Log, (std::vector<std::string>{"A?"}));
    EXPECT_EQ(A.GetSender(), nullptr);
}

TEST(ImageList, LoadsAStripFromABitmapResourceWithAMaskColour) {
    // By image, the top row is olive, red / lime, olive / blue, blue and the bottom row is red,
    // red / olive, olive / olive, blue. Olive is the mask colour of the first load.
    std::unique_ptr<TBitmap> B(Strip(
        6, 2,
        {clOlive, clRed, clLime, clOlive, clBlue, clBlue, clRed, clRed, clOlive, clOlive, clOlive, clBlue}));
    // Stores the strip with 16 colours; those used here are all in the standard palette, so none
    // changes.
    B->SetPixelFormat(pf4bit);
    std::vector<Byte> Bytes = BmpBytes(B.get());
    HMODULE Module = CreateResourceModule();
    RegisterResourceCopy(Module, RT_BITMAP, "STRIP", Bytes.data(), Bytes.size());
    TImageList L;
    int Changes = 0;
    L.SetOnChange([&](TObject*) { ++Changes; });
    // The given width of 2 cuts the 6 columns into 3 images, and the height comes from the bitmap.
    // The list's earlier 16 x 16 is dropped.
    ASSERT_TRUE(L.GetInstRes(Module, rtBitmap, "strip", 2, {}, clOlive));
    // The new size and the new images are reported together.
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(L.GetWidth(), 2);
    EXPECT_EQ(L.GetHeight(), 2);
    EXPECT_EQ(L.GetCount(), 3);
    EXPECT_TRUE(L.TransparentAt(0, 0, 0));
    EXPECT_FALSE(L.TransparentAt(0, 1, 0));
    EXPECT_TRUE(L.TransparentAt(1, 1, 0));
    EXPECT_EQ(L.PixelAt(2, 0, 0), RGB(0, 0, 255));
    // Missing: false, and the list stays as it was.
    EXPECT_FALSE(L.GetInstRes(Module, rtBitmap, "NOSUCH", 2, {}, clOlive));
    EXPECT_EQ(L.GetCount(), 3);
    // Begins like a bitmap file but ends long before its header would, so it is found and then
    // fails to load.
    RegisterResourceCopy(Module, RT_BITMAP, "BROKEN", "BMxx", 4);
    EXPECT_FALSE(L.GetInstRes(Module, rtBitmap, "BROKEN", 2, {}, clOlive));
    EXPECT_EQ(L.GetCount(), 3);
    // Width 0: square images of the bitmap's height.
    ASSERT_TRUE(L.GetInstRes(Module, rtBitmap, "STRIP", 0, {}, clNone));
    EXPECT_EQ(L.GetWidth(), 2);
    EXPECT_EQ(L.GetCount(), 3);
    FreeResourceModule(Module);

    // ResourceLoad reads the program's resources with the list's width.
    RegisterResourceCopy(nullptr, RT_BITMAP, "KELDRO_TEST_STRIP", Bytes.data(), Bytes.size());
    // Width 3 gives 6 / 3 = 2 images; the height of 3 is replaced by the bitmap's 2.
    TImageList P(3, 3);
    EXPECT_TRUE(P.ResourceLoad(rtBitmap, "KELDRO_TEST_STRIP", clDefault));
    EXPECT_EQ(P.GetWidth(), 3);
    EXPECT_EQ(P.GetHeight(), 2);
    EXPECT_EQ(P.GetCount(), 2);
    // clDefault: the bottom-left pixel (red) is the transparent colour.
    EXPECT_TRUE(P.TransparentAt(0, 0, 1));
    EXPECT_FALSE(P.TransparentAt(0, 0, 0));
    // The program's resources outlast this test, so the entry is taken out again.
    UnregisterResource(nullptr, RT_BITMAP, "KELDRO_TEST_STRIP");

    // And from a file.
    std::string Path = (std::filesystem::temp_directory_path() / "keldro_imagelist_test.bmp").string();
    B->SaveToFile(Path);
    TImageList F(2, 2);
    EXPECT_TRUE(F.FileLoad(rtBitmap, Path, clOlive));
    std::remove(Path.c_str());
    EXPECT_EQ(F.GetCount(), 3);
    // The file has been removed by now; a missing file gives false, like a missing resource.
    EXPECT_FALSE(F.FileLoad(rtBitmap, Path, clOlive));
}

TEST(ImageList, LoadsIconResources) {
    TIconImage Img;
    Img.Width = 2;
    Img.Height = 2;
    // The values are 0x00RRGGBB: red, green, blue, and a black pixel that the mask makes
    // transparent.
    Img.Pixels = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    Img.Mask = {0, 0, 0, 1};
    TIcon I;
    I.SetImage(Img);
    TMemoryStream S;
    I.SaveToStream(&S);
    HMODULE Module = CreateResourceModule();
    RegisterResourceCopy(Module, RT_ICON, "ICO", S.GetMemory(), static_cast<std::size_t>(S.GetSize()));
    TImageList L;
    // With width 0 the images take the icon's own size.
    ASSERT_TRUE(L.GetInstRes(Module, rtIcon, "ICO", 0, {}, clNone));
    EXPECT_EQ(L.GetWidth(), 2);
    EXPECT_EQ(L.GetCount(), 1);
    EXPECT_EQ(L.PixelAt(0, 1, 0), RGB(0, 255, 0));
    EXPECT_TRUE(L.TransparentAt(0, 1, 1));
    // The resource was registered as an icon, so a search under the cursor type does not find it.
    EXPECT_FALSE(L.GetInstRes(Module, rtCursor, "ICO", 0, {}, clNone));
    FreeResourceModule(Module);
}

// ------------------------------------------------------------------ drag image
TEST_F(TVclTest, DragImageFollowsTheMouseAndPutsBackWhatItCovered) {
    auto* F = new TForm(Application);
    F->SetBorderStyle(bsNone);
    F->SetBounds(100, 100, 80, 40);
    F->SetColor(clWhite);
    F->AfterConstruction();
    F->Show();
    // Lets the form paint itself before its pixels are read.
    Pump();
    HWND W = F->GetHandle();
    const COLORREF Back = TestWindowPixel(W, 10, 10);
    ASSERT_EQ(Back, RGB(255, 255, 255));

    TDragImageList L(2, 2);
    AddSample(L);
    // Image 0 with the hot spot (1, 1). The refused index 3 on the next line must leave this
    // choice in place, as the positions below show.
    ASSERT_TRUE(L.SetDragImage(0, 1, 1));
    EXPECT_FALSE(L.SetDragImage(3, 0, 0));
    // Moving is refused until BeginDrag has started a drag.
    EXPECT_FALSE(L.DragMove(5, 5));
    ASSERT_TRUE(L.BeginDrag(W, 10, 10));
    EXPECT_TRUE(L.GetDragging());
    // The hot spot (1, 1) sits on the point: the image's top-left is (9, 9).
    EXPECT_EQ(TestWindowPixel(W, 9, 9), RGB(0, 0, 0));
    EXPECT_EQ(TestWindowPixel(W, 9, 10), RGB(0, 0, 255));
    EXPECT_EQ(TestWindowPixel(W, 10, 10), Back); // masked out

    // The image moves to (29, 19), and the window pixels saved under its old place come back.
    EXPECT_TRUE(L.DragMove(30, 20));
    EXPECT_EQ(TestWindowPixel(W, 9, 9), Back);
    EXPECT_EQ(TestWindowPixel(W, 9, 10), Back);
    EXPECT_EQ(TestWindowPixel(W, 29, 19), RGB(0, 0, 0));

    L.HideDragImage();
    EXPECT_FALSE(L.GetDragImageShown());
    EXPECT_EQ(TestWindowPixel(W, 29, 19), Back);
    // A hidden image still follows: the move succeeds and draws nothing, and ShowDragImage then
    // draws at the new place, (39, 19).
    EXPECT_TRUE(L.DragMove(40, 20));
    EXPECT_EQ(TestWindowPixel(W, 39, 19), Back);
    L.ShowDragImage();
    EXPECT_EQ(TestWindowPixel(W, 39, 19), RGB(0, 0, 0));

    EXPECT_TRUE(L.EndDrag());
    EXPECT_EQ(TestWindowPixel(W, 39, 19), Back);
    EXPECT_FALSE(L.GetDragging());
    // The drag is over, so ending it again returns false.
    EXPECT_FALSE(L.EndDrag());

    TDragImageList Empty;
    // Without an image chosen there is nothing to drag.
    EXPECT_FALSE(Empty.BeginDrag(W, 0, 0));
}

namespace {
// A windowed control that drags with the given drag images.
class TDragSource : public TCustomControl {
    K_CLASS(TDragSource, TCustomControl)
public:
    // The list is not owned; the pointer is just handed to the drag code through GetDragImages.
    TDragSource(TComponent* AOwner, TDragImageList* Images) : TCustomControl(AOwner), FImages(Images) {}
    TDragImageList* GetDragImages() override { return FImages; }

protected:
    void Paint() override {
        FCanvas->GetBrush()->SetColor(clSilver);
        FCanvas->FillRect(GetClientRect());
    }

private:
    TDragImageList* FImages;
};

// A drop target painted silver; with Display it asks for the drag image.
class TDropSpot : public TGraphicControl {
    K_CLASS(TDropSpot, TGraphicControl)
public:
    TDropSpot(TComponent* AOwner, bool Display) : TGraphicControl(AOwner) {
        // This style flag is the sole difference between the two drop spots of the test, so it
        // decides whether the image shows over them.
        if (Display) FControlStyle.Include(csDisplayDragImage);
        // Accepts any source, so a release over the spot leads to a drop.
        OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = true; };
        OnDragDrop = [this](TObject*, TObject*, int X, int Y) { Dropped = TPoint{X, Y}; };
    }
    // (-1, -1) lies outside the control and so stands for no drop yet.
    TPoint Dropped{-1, -1};

protected:
    void Paint() override {
        FCanvas->GetBrush()->SetColor(clSilver);
        FCanvas->FillRect(TRect{0, 0, GetWidth(), GetHeight()});
    }
};
} // namespace

TEST_F(TVclTest, DragObjectsShowTheSourcesDragImageOverTargetsThatWantIt) {
    auto* F = new TForm(Application);
    // Without a border the client area starts at the form's corner, so screen (x, y) is window
    // pixel (x - 100, y - 100).
    F->SetBorderStyle(bsNone);
    F->SetBounds(100, 100, 200, 100);
    F->SetColor(clWhite);
    F->AfterConstruction();
    TDragImageList Images(2, 2);
    AddSample(Images);
    auto* Source = new TDragSource(F, &Images);
    Source->SetBounds(0, 0, 50, 50);
    Source->SetParent(F);
    auto* Target = new TDropSpot(F, true);
    Target->SetBounds(100, 0, 60, 60);
    Target->SetParent(F);
    auto* Plain = new TDropSpot(F, false);
    Plain->SetBounds(0, 60, 50, 40);
    Plain->SetParent(F);
    F->Show();
    Pump();
    HWND W = F->GetHandle();
    const COLORREF Silver = RGB(192, 192, 192);

    // Puts the mouse over the source, at its (25, 25), before the drag starts.
    TestMouseMove(125, 125);
    Pump();
    // The drag begins at once, without waiting for the mouse to move.
    Source->BeginDrag(true);
    ASSERT_TRUE(Source->Dragging());
    EXPECT_TRUE(Images.GetDragging());
    // Over the source itself, which does not ask for the image.
    EXPECT_FALSE(Images.GetDragImageShown());
    EXPECT_EQ(TestWindowPixel(W, 25, 25), Silver);

    TestMouseMove(230, 130); // the target's (30, 30)
    Pump();
    EXPECT_TRUE(Images.GetDragImageShown());
    // The test sets no hot spot, and the top-left pixel of the image lies exactly on the mouse
    // point: 230 - 100 = 130 and 130 - 100 = 30.
    EXPECT_EQ(TestWindowPixel(W, 130, 30), RGB(0, 0, 0));
    EXPECT_EQ(TestWindowPixel(W, 130, 31), RGB(0, 0, 255));
    // The masked pixel shows the target's silver.
    EXPECT_EQ(TestWindowPixel(W, 131, 31), Silver);

    // Window point (20, 70) is inside the plain spot, which starts at y = 60. It accepts the drop
    // but lacks the style flag, so the image is hidden while the drag goes on.
    TestMouseMove(120, 170); // over the plain spot
    Pump();
    EXPECT_FALSE(Images.GetDragImageShown());
    EXPECT_EQ(TestWindowPixel(W, 130, 30), Silver);
    EXPECT_EQ(TestWindowPixel(W, 20, 70), Silver);

    TestMouseMove(235, 130);
    Pump();
    EXPECT_EQ(TestWindowPixel(W, 135, 30), RGB(0, 0, 0));
    // Releasing the button drops on the target, ends the drag and restores what the image covered.
    TestMouseButton(true, false, 235, 130);
    Pump();
    EXPECT_FALSE(Source->Dragging());
    EXPECT_FALSE(Images.GetDragging());
    EXPECT_EQ(TestWindowPixel(W, 135, 30), Silver);
    // The drop point is in the target's own coordinates: 235 - 100 - 100 = 35, and 130 - 100 = 30.
    EXPECT_EQ(Target->Dropped.x, 35);
    EXPECT_EQ(Target->Dropped.y, 30);
}
