// The image editor: picture values with and without the graphic header,
// the graphic class list and its names, the context menu's items and
// states, the picture's placement (centred, scrolled, stretched), and the
// bound editor loading a file into its field.
#include "ui/editors/cxImage.h"

#include "ControlTestSupport.h"
#include "FullDisk.h"
#include "OutsideTool.h"
#include "PictureSamples.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxEditRegisteredRepositoryItems.h"
#include "ui/editors/cxEditRepositoryItems.h"
#include "ui/foundation/cxControlScrollBar.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A bitmap of W x H whose pixel (x, y) is RGB(x * 7, y * 5, 90).
std::unique_ptr<TBitmap> Pattern(int W, int H) {
    // Neighbouring pixels differ in both directions, so a shifted or mirrored picture shows in a
    // single pixel. The modulo wraps the colour: x = 37 gives 259, which is stored as 3.
    auto B = std::make_unique<TBitmap>(W, H);
    // Three full bytes for each pixel keep the colours exact, which the pixel comparisons in the
    // tests depend on.
    B->SetPixelFormat(pf24bit);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            B->GetCanvas()->SetPixel(X, Y, RGB(X * 7 % 256, Y * 5 % 256, 90));
    return B;
}

AnsiString StreamOf(TGraphic* G) {
    TMemoryStream S;
    G->SaveToStream(&S);
    // The length is passed along because picture bytes may contain zeros, at which a plain C
    // string would end. The copy is made before S frees its memory.
    return AnsiString(static_cast<const char*>(S.GetMemory()), static_cast<std::size_t>(S.GetSize()));
}

AnsiString WithHeader(const AnsiString& Bare) {
    // The header is the four bytes 1, 0, 0, 1 and then the length of the stream, low byte first:
    // 300 bytes give 2C 01 00 00.
    const std::uint32_t N = static_cast<std::uint32_t>(Bare.size());
    const char H[8] = {
        1, 0, 0, 1, char(N & 0xFF), char((N >> 8) & 0xFF), char((N >> 16) & 0xFF), char(N >> 24)};
    // The 8 is needed since the header itself contains zeros.
    return AnsiString(H, 8) + Bare;
}

struct ImageTest : TControlTest {
    TcxImage* Edit = nullptr;
    void SetUp() override {
        TControlTest::SetUp();
        // Form is the owner and frees the editor, which is why no TearDown deletes it.
        Edit = new TcxImage(Form);
        Edit->AfterConstruction();
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 140, 100);
        Pump();
    }
    TcxCustomImageProperties* Props() { return Edit->GetProperties(); }
    // Calls the bar's handler directly, as a click on its arrow would, starting from the position
    // the bar has now.
    void Scroll(TcxControlScrollBar* Bar, TScrollCode Code) {
        Integer Pos = Bar->GetPosition();
        Bar->OnScroll(Bar, Code, Pos);
    }
    // Index is the position in the menu, separators included, not the item's tag: "&Load..." sits
    // at 5 with tag 4. The menu has to have been built first, by PreparePopupMenu or a context
    // menu message; until then GetEditPopupMenu gives null.
    TMenuItem* MenuItem(int Index) { return Edit->GetEditPopupMenu()->GetItems()->GetItem(Index); }
};

TEST(ImageValue, HeaderedAndBareStreamsLoadAlikeAndShortOnesFromTheFirstByte) {
    auto B = Pattern(5, 3);
    const AnsiString Bare = StreamOf(B.get());
    for (const AnsiString& V : {Bare, WithHeader(Bare)}) {
        TPicture P;
        LoadPictureFromValue(&P, TBitmap::ClassRef(), Variant(V));
        ASSERT_TRUE(P.GetGraphic());
        EXPECT_EQ(P.GetWidth(), 5);
        EXPECT_EQ(P.GetHeight(), 3);
        // The far corner pixel comes out wrong if the header were read as picture data or the rows
        // were misplaced.
        EXPECT_EQ(P.GetBitmap()->PixelAt(4, 2), B->PixelAt(4, 2));
    }
    // A header whose size does not match is part of the stream: no picture.
    AnsiString Wrong = WithHeader(Bare);
    // Byte 4 is the low byte of the stored length, so the header now disagrees with the bytes
    // behind it.
    Wrong[4] = static_cast<char>(Wrong[4] + 1);
    TPicture P;
    // P starts with a picture, so finding it empty afterwards proves that the load cleared it.
    P.SetGraphic(B.get());
    LoadPictureFromValue(&P, TBitmap::ClassRef(), Variant(Wrong));
    EXPECT_TRUE(IsPictureEmpty(&P));
    // Eight bytes that look like a header of nothing are read from byte 0.
    const AnsiString Eight("\x01\x00\x00\x01\x00\x00\x00\x00", 8);
    P.SetGraphic(B.get());
    LoadPictureFromValue(&P, TBitmap::ClassRef(), Variant(Eight));
    EXPECT_TRUE(IsPictureEmpty(&P)) << "not a bitmap from byte 0 either";
}

TEST(ImageValue, EmptyStringsAndOtherValuesClearThePicture) {
    auto B = Pattern(2, 2);
    // An empty stream, no value, and two numbers: none of them can hold a picture, and each must
    // remove the one already there instead of leaving it or raising.
    const Variant Values[] = {Variant(AnsiString()), Null(), Variant(12), Variant(2.5)};
    for (const Variant& V : Values) {
        TPicture P;
        P.SetGraphic(B.get());
        LoadPictureFromValue(&P, TBitmap::ClassRef(), V);
        EXPECT_FALSE(P.GetGraphic());
    }
}

TEST(ImageValue, WithoutAClassValuesLoadAsBitmaps) {
    auto B = Pattern(4, 4);
    TPicture P;
    // A null class has to fall back to TBitmap, since the value itself does not name its type.
    LoadPictureFromValue(&P, nullptr, Variant(StreamOf(B.get())));
    ASSERT_TRUE(P.GetGraphic());
    EXPECT_EQ(P.GetGraphic()->ClassType(), TBitmap::ClassRef());
}

TEST(ImageValue, ReadOnlyStreamWritesNothing) {
    const char Data[4] = {1, 2, 3, 4};
    TMemoryStreamReadOnly S(Data, 4);
    EXPECT_EQ(S.Write("zz", 2), 0);
    char Out[4] = {};
    // Reading all four bytes after the refused write shows that the write neither moved the
    // position nor changed the data.
    EXPECT_EQ(S.Read(Out, 4), 4);
    EXPECT_EQ(Out[3], 4);
}

// A stand-in for the report engine's metafile class: only its name counts here.
class TMetafile : public TBitmap {
    K_CLASS(TMetafile, TBitmap)
public:
    TMetafile() = default;
};

TEST(ImageGraphicClasses, TheListKeepsItsOrderAndTakesTheMetafileThirdOnceRegistered) {
    // A function rather than a stored list, so every call reads the class list anew after a
    // registration or removal.
    auto Names = [] {
        std::vector<AnsiString> N;
        for (TGraphicClass C : GetGraphicClassList())
            N.push_back(C->ClassName());
        return N;
    };
    EXPECT_EQ(Names(), (std::vector<AnsiString>{"TBitmap", "TIcon", "TJPEGImage"}));
    // TMetafile is registered last of all and still appears before TJPEGImage, so the list follows
    // an order of its own and not that of registration.
    TPicture::RegisterFileFormat("wmf", "Metafiles", TMetafile::ClassRef());
    TPicture::RegisterClipboardFormat(CF_METAFILEPICT, TMetafile::ClassRef());
    EXPECT_EQ(Names(), (std::vector<AnsiString>{"TBitmap", "TIcon", "TMetafile", "TJPEGImage"}));
    TcxImageProperties P;
    // The name is matched without regard to case, and reading it back gives the spelling of the
    // class.
    P.SetGraphicClassName("tmetafile");
    EXPECT_EQ(P.GetGraphicClassName(), "TMetafile");
    TcxImage E;
    E.GetProperties()->SetGraphicClassName("TMetafile");
    // Windows lets only a process that has opened the clipboard empty it. Once empty, the refusal
    // below cannot depend on what an earlier test left there.
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(E.CanPasteFromClipboard());
    // One byte is no metafile, which shows that the test for pasting looks at the format and not
    // at the content.
    Clipboard()->SetBuffer(CF_METAFILEPICT, "x", 1);
    EXPECT_TRUE(E.CanPasteFromClipboard()) << "a metafile pastes from CF_METAFILEPICT";
    // The registration is shared by the whole process; left in place, it would add a fourth name
    // to the list that later tests see.
    TPicture::UnregisterGraphicClass(TMetafile::ClassRef());
    EXPECT_EQ(Names().size(), 3u);
}

TEST(ImageGraphicClasses, NamesOutsideTheListChangeNothingAndTheEmptyNameSetsNone) {
    TcxImageProperties P;
    EXPECT_EQ(P.GetGraphicClassName(), "TBitmap");
    EXPECT_FALSE(P.IsGraphicClassNameStored()) << "the default is not stored";
    P.SetGraphicClassName("TJPEGImage");
    EXPECT_TRUE(P.IsGraphicClassNameStored());
    // An unknown name is ignored and the last valid one stays, while the empty name below is
    // accepted and means no class.
    P.SetGraphicClassName("TNoSuchGraphic");
    EXPECT_EQ(P.GetGraphicClassName(), "TJPEGImage");
    P.SetGraphicClassName("");
    EXPECT_EQ(P.GetGraphicClassName(), "");
    // The argument decides what an empty name yields: true asks for a class that can be created,
    // so it gets TBitmap, and false reports that there is none.
    EXPECT_EQ(P.GetGraphicClass(true), TBitmap::ClassRef()) << "pasting falls back to a bitmap";
    EXPECT_EQ(P.GetGraphicClass(false), nullptr);
    EXPECT_EQ(TcxCustomImageProperties::DefaultContentHeight, 15);
}

TEST(ImageGraphicClasses, AnEmptyClassNameStreamsAsItsOwnFlag) {
    TcxImage Source;
    Source.GetProperties()->SetGraphicClassName("");
    TMemoryStream S;
    WriteComponentToStream(&S, &Source);
    const AnsiString Bytes(static_cast<const char*>(S.GetMemory()), static_cast<std::size_t>(S.GetSize()));
    // The default name is not stored, so a stream without a name reads back as "TBitmap". An empty
    // name therefore needs a mark of its own, or it would turn into the default.
    EXPECT_NE(Bytes.find("IsGraphicClassNameEmpty"), AnsiString::npos);
    // Writing left the position at the end, so the stream is wound back before it is read.
    S.SetPosition(0);
    TcxImage Read;
    // Checks the starting point, so that the empty name after reading can only come from the
    // stream.
    EXPECT_EQ(Read.GetProperties()->GetGraphicClassName(), "TBitmap");
    ReadComponentFromStream(&S, &Read);
    EXPECT_EQ(Read.GetProperties()->GetGraphicClassName(), "");
}

TEST(ImageRegistration, TheKindIsRegisteredAndGraphicFieldsGetTheImageItem) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxImageProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "Image|Represents an image editor");
    TkbmMemTable Table;
    // The registry is asked with nothing but the field, so the graphic type alone has to lead to
    // the image item.
    Table.GetFieldDefs()->Add("PICTURE", ftGraphic);
    Table.Open();
    TcxEditRepositoryItem* Item =
        GetDBEditRepositoryItemsRegistry()->GetItemByField(Table.FieldByName("PICTURE"));
    ASSERT_TRUE(Item);
    EXPECT_EQ(Item->ClassType(), TcxEditRepositoryImageItem::ClassRef());
    EXPECT_EQ(Item->GetProperties()->ClassType(), TcxImageProperties::ClassRef());
    TCustomImageList* Images = GetImageEditMenuImages();
    // Six images serve nine menu entries: the two separators and the custom command have none.
    EXPECT_EQ(Images->GetCount(), 6) << "cut, copy, paste, delete, load, save";
    EXPECT_EQ(Images->GetWidth(), 16);
    EXPECT_EQ(Images->GetHeight(), 16);
}

TEST_F(ImageTest, StartsAt140By100AndItsValueIsNullWithoutAPicture) {
    // A fresh editor is needed here, as SetUp gives Edit these same bounds and would hide a wrong
    // default.
    TcxImage E;
    EXPECT_EQ(E.GetWidth(), 140);
    EXPECT_EQ(E.GetHeight(), 100);
    EXPECT_FALSE(E.GetAutoSize());
    EXPECT_TRUE(VarIsNull(Edit->GetEditValue()));
    auto B = Pattern(3, 3);
    Edit->GetPicture()->SetGraphic(B.get());
    // The value is the bare stream, without the eight header bytes that loading also accepts.
    EXPECT_EQ(Edit->GetEditValue().AsString(), StreamOf(B.get()));
    // An empty string goes in and Null comes out, so callers have a single form of "no picture" to
    // test for. A value set from code does not count as a change by the user.
    Edit->SetEditValue(Variant(AnsiString()));
    EXPECT_TRUE(VarIsNull(Edit->GetEditValue()));
    EXPECT_FALSE(Edit->GetModified());
}

TEST_F(ImageTest, MenuHasNineItemsWithTheirCaptionsAndStates) {
    Edit->PreparePopupMenu();
    TMenuItem* Items = Edit->GetEditPopupMenu()->GetItems();
    ASSERT_EQ(Items->GetCount(), 9);
    const char* Captions[] = {"Cu&t", "&Copy", "&Paste", "&Delete", "-", "&Load...", "Save &As...", "-", ""};
    // Tags number the commands and skip the separators, which have -1. From position 5 on, the tag
    // is therefore behind the position: Load is 4 at 5, and the custom command is 6 at 8.
    const int Tags[] = {0, 1, 2, 3, -1, 4, 5, -1, 6};
    for (int I = 0; I < 9; ++I) {
        EXPECT_EQ(Items->GetItem(I)->GetCaption(), Captions[I]) << I;
        EXPECT_EQ(Items->GetItem(I)->GetTag(), Tags[I]) << I;
    }
    // The custom command and the separator before it are hidden together, so the menu does not end
    // in a line.
    EXPECT_FALSE(MenuItem(8)->GetVisible()) << "no custom command by default";
    EXPECT_FALSE(MenuItem(7)->GetVisible());
    EXPECT_TRUE(MenuItem(4)->GetVisible());
    // An empty picture: only Load (and Paste with a bitmap on the clipboard).
    EXPECT_FALSE(MenuItem(0)->GetEnabled());
    EXPECT_FALSE(MenuItem(1)->GetEnabled());
    EXPECT_FALSE(MenuItem(3)->GetEnabled());
    EXPECT_TRUE(MenuItem(5)->GetEnabled());
    EXPECT_FALSE(MenuItem(6)->GetEnabled());
    auto B = Pattern(3, 3);
    Edit->GetPicture()->SetGraphic(B.get());
    // Paste was left out of the checks above because it depends on what the clipboard holds; from
    // here on it holds a bitmap.
    Clipboard()->Assign(B.get());
    // The enabled states are worked out while the menu is prepared, so it is prepared again after
    // each change to the picture or the properties.
    Edit->PreparePopupMenu();
    for (int I : {0, 1, 2, 3, 5, 6})
        EXPECT_TRUE(MenuItem(I)->GetEnabled()) << I;
    // Read-only: only Copy and Save.
    Props()->SetReadOnly(true);
    Edit->PreparePopupMenu();
    const bool ReadOnly[] = {false, true, false, false, false, false, true};
    // Index and ReadOnly run side by side: I = 1 reads item 1, Copy, which stays on, and I = 5
    // reads item 5, Load, which goes off.
    const int Index[] = {0, 1, 2, 3, 5, 5, 6};
    for (int I = 0; I < 7; ++I)
        if (I != 4) {
            EXPECT_EQ(MenuItem(Index[I])->GetEnabled(), ReadOnly[I]) << I;
        }
}

TEST_F(ImageTest, AnIconClassDisablesCutAndCopyAndNeverPastes) {
    auto B = Pattern(3, 3);
    Edit->GetPicture()->SetGraphic(B.get());
    Clipboard()->Assign(B.get());
    // A picture is present and the clipboard holds a bitmap, so the class alone causes the
    // refusals. Delete stays on because it needs only a picture.
    Props()->SetGraphicClassName("TIcon");
    EXPECT_FALSE(Edit->CanPasteFromClipboard());
    Edit->PreparePopupMenu();
    EXPECT_FALSE(MenuItem(0)->GetEnabled());
    EXPECT_FALSE(MenuItem(1)->GetEnabled());
    EXPECT_FALSE(MenuItem(2)->GetEnabled());
    EXPECT_TRUE(MenuItem(3)->GetEnabled());
}

TEST_F(ImageTest, CutCopyPasteAndDeleteThroughTheMenuCommands) {
    auto B = Pattern(6, 4);
    Edit->GetPicture()->SetGraphic(B.get());
    // Cut puts the picture on the clipboard before it clears the editor, and both pastes below
    // feed on that copy, so the order of the commands matters.
    Edit->RunMenuCommand(pmiCut);
    EXPECT_TRUE(IsPictureEmpty(Edit->GetPicture()));
    EXPECT_TRUE(Edit->GetModified());
    Edit->RunMenuCommand(pmiPaste);
    ASSERT_FALSE(IsPictureEmpty(Edit->GetPicture()));
    EXPECT_EQ(Edit->GetPicture()->GetWidth(), 6);
    EXPECT_EQ(Edit->GetPicture()->GetBitmap()->PixelAt(5, 3), B->PixelAt(5, 3));
    // The clipboard still holds the same bitmap; the class now in force decides what kind of
    // graphic the paste creates from it.
    Props()->SetGraphicClassName("TJPEGImage");
    Edit->RunMenuCommand(pmiPaste);
    ASSERT_TRUE(Edit->GetPicture()->GetGraphic());
    EXPECT_EQ(Edit->GetPicture()->GetGraphic()->ClassType(), TJPEGImage::ClassRef());
    EXPECT_FALSE(static_cast<TJPEGImage*>(Edit->GetPicture()->GetGraphic())->GetData().empty())
        << "the pasted bitmap is compressed";
    Edit->RunMenuCommand(pmiDelete);
    EXPECT_TRUE(IsPictureEmpty(Edit->GetPicture()));
    int Custom = 0;
    Props()->OnCustomClick = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Edit);
        ++Custom;
    };
    Edit->RunMenuCommand(pmiCustom);
    EXPECT_EQ(Custom, 1);
}

TEST_F(ImageTest, AnEmptyMenuFallsBackToTheOwnContextHandling) {
    bool Handled = false;
    Props()->GetPopupMenuLayout()->SetMenuItems({});
    // Returning null stands for a menu closed without a choice, so no command runs.
    SetPopupMenuRunner([](TPopupMenu*, TPoint) -> TMenuItem* { return nullptr; });
    // Windows sends -1, -1 when the menu is asked for from the keyboard, where there is no mouse
    // position to open at.
    SendMessage(Edit->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Edit->GetHandle()),
                MAKELPARAM(-1, -1));
    EXPECT_FALSE(Edit->GetEditPopupMenu()) << "the editor's menu is never built";
    TPoint At{};
    // A layout with one command still builds the full menu and hides the rest, so the positions
    // that MenuItem uses do not shift.
    Props()->GetPopupMenuLayout()->SetMenuItems({pmiCopy});
    SetPopupMenuRunner([&](TPopupMenu*, TPoint P) -> TMenuItem* {
        Handled = true;
        At = P;
        return nullptr;
    });
    SendMessage(Edit->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Edit->GetHandle()),
                MAKELPARAM(-1, -1));
    // The runner captures locals of this test and has to go before they do.
    SetPopupMenuRunner(nullptr);
    EXPECT_TRUE(Handled);
    EXPECT_EQ(At, Edit->ClientToScreen(Point(10, 10))) << "the keyboard's menu opens at (10, 10)";
    ASSERT_TRUE(Edit->GetEditPopupMenu());
    EXPECT_TRUE(MenuItem(1)->GetVisible());
    EXPECT_FALSE(MenuItem(0)->GetVisible());
    EXPECT_FALSE(MenuItem(4)->GetVisible());
}

TEST_F(ImageTest, PlacesThePictureCentredScrolledOrStretched) {
    auto Big = Pattern(300, 200);
    Edit->GetPicture()->SetGraphic(Big.get());
    Pump();
    TcxImageViewInfo* V = Edit->GetImageViewInfo();
    // A copy, taken while the picture is centred. The stretched checks use its right and bottom
    // again, so they also require the client area to be back at this size by then.
    const TRect C = V->ClientRect;
    // Centred and larger than the client: clipped on all sides.
    TRect P = V->GetPictureRect();
    EXPECT_LT(P.Left, C.Left);
    EXPECT_LT(P.Top, C.Top);
    EXPECT_GT(P.Right, C.Right);
    EXPECT_GT(P.Bottom, C.Bottom);
    // Half the difference is negative for a larger picture: a client 136 wide gives (136 - 300) /
    // 2 = -82, so 82 pixels are cut off on the left.
    EXPECT_EQ(P.Left - C.Left, (RectWidth(C) - 300) / 2);
    const TPoint Mid{C.Left + RectWidth(C) / 2, C.Top + RectHeight(C) / 2};
    // Taking off the picture's corner turns a window point into a picture point. With the client
    // at 2 and 136 wide, the middle is 70 and P.Left is -80, which gives column 150 of 300.
    EXPECT_EQ(TestWindowPixel(Edit->GetHandle(), Mid.X, Mid.Y), Big->PixelAt(Mid.X - P.Left, Mid.Y - P.Top));
    // Not centred: at the top-left, scrolled in 8-pixel steps.
    Props()->SetCenter(false);
    Pump();
    EXPECT_TRUE(Edit->GetHScrollBarVisible());
    Scroll(Edit->GetHScrollBar(), scLineDown);
    Scroll(Edit->GetVScrollBar(), scLineDown);
    Pump();
    EXPECT_EQ(Edit->GetLeftOffset(), 8);
    EXPECT_EQ(Edit->GetTopOffset(), 8);
    P = V->GetPictureRect();
    // The picture moves against the bar: an offset of 8 puts its corner 8 pixels before the
    // client's.
    EXPECT_EQ(P.Left, C.Left - 8);
    EXPECT_EQ(P.Top, C.Top - 8);
    Scroll(Edit->GetHScrollBar(), scLineUp);
    // The first step goes from 8 to 0; this one would reach -8 and must stop at 0.
    Scroll(Edit->GetHScrollBar(), scLineUp);
    EXPECT_EQ(Edit->GetLeftOffset(), 0) << "held at the start";
    // Stretched: a wide picture fills the width with background below.
    Props()->SetStretch(true);
    Props()->SetCenter(false);
    auto Wide = Pattern(200, 50);
    Edit->GetPicture()->SetGraphic(Wide.get());
    Pump();
    P = V->GetPictureRect();
    EXPECT_EQ(P.Left, C.Left);
    EXPECT_EQ(P.Right, C.Right);
    EXPECT_EQ(P.Top, C.Top);
    // The height follows the picture's proportions: 200 x 50 on a client 136 wide becomes 136 x
    // 34.
    EXPECT_EQ(RectHeight(P), RectWidth(C) * 50 / 200);
    // Three pixels above the bottom edge lies below the flat picture. ColorToRGB is needed as the
    // background may be a system colour, which is an index and not a colour value.
    EXPECT_EQ(TestWindowPixel(Edit->GetHandle(), C.Left + 5, C.Bottom - 3), ColorToRGB(V->BackgroundColor));
    Props()->SetCenter(true);
    Pump();
    P = V->GetPictureRect();
    // The width is already filled, so centring only moves the picture down: a height of 34 in a
    // client of 96 leaves 31 above it.
    EXPECT_EQ(P.Top - C.Top, (RectHeight(C) - RectHeight(P)) / 2) << "centred: background above and below";
}

TEST_F(ImageTest, ValidationFiresOnAssignPictureWithTheEditorsPicture) {
    TPicture* Seen = nullptr;
    TObject* From = nullptr;
    Props()->OnAssignPicture = [&](TObject* Sender, TPicture* Picture) {
        From = Sender;
        Seen = Picture;
    };
    auto B = Pattern(3, 3);
    Edit->RunMenuCommand(pmiDelete);
    Edit->GetPicture()->SetGraphic(B.get());
    // The picture above was set from code, so the change is marked by hand as the user's before
    // the editor is validated.
    Edit->SetUserModified(true);
    EXPECT_TRUE(Edit->ValidateEdit(false));
    EXPECT_EQ(Seen, Edit->GetPicture());
    // The sender here is the properties object, while OnCustomClick passes the editor; a handler
    // that casts Sender has to know which one it serves.
    EXPECT_EQ(From, Props());
}

// The backup page's editor: a bound image with "TJPEGImage", Stretch,
// ImmediatePost and a double-click that loads a file.
TEST_F(ImageTest, TheBoundImageLoadsAChosenFileIntoItsField) {
    const std::string Path = (std::filesystem::temp_directory_path() / "keldro_image_test.jpg").string();
    auto B = Pattern(40, 30);
    {
        TJPEGImage J;
        J.Assign(B.get());
        J.SaveToFile(Path);
    }
    TkbmMemTable Table;
    Table.GetFieldDefs()->Add("PICTURE", ftBlob);
    Table.Open();
    // Posting leaves an empty record in browse state, so the dsEdit found at the end can only come
    // from the load.
    Table.Append();
    Table.Post();
    TDataSource Source;
    Source.SetDataSet(&Table);
    auto* Bound = new TcxDBImage(Form);
    Bound->AfterConstruction();
    Bound->SetParent(Form);
    Bound->SetBounds(160, 10, 140, 100);
    // The class settles both which file types the dialog offers and how the chosen file is read.
    Bound->GetProperties()->SetGraphicClassName("TJPEGImage");
    Bound->GetProperties()->SetStretch(true);
    Bound->GetProperties()->SetShowFocusRect(false);
    Bound->GetProperties()->ImmediatePost = true;
    Bound->OnDblClick = [Bound](TObject*) { Bound->LoadFromFile(); };
    Bound->GetDataBinding()->SetDataSource(&Source);
    Bound->GetDataBinding()->SetDataField("PICTURE");
    Pump();
    AnsiString Filter;
    bool FocusedMeanwhile = false;
    auto Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        // Only the open dialog is answered; false leaves any other request unhandled, so an
        // unexpected message box does not pass unnoticed as an answered one.
        if (R.Kind != dkOpenFile) return false;
        Filter = R.Filter;
        // Read while the dialog is up, because the editor has to count as focused during that
        // time, not merely before and after it.
        FocusedMeanwhile = Bound->IsEditFocused();
        A = TDialogAnswer(IDOK, Path);
        return true;
    });
    Bound->SetFocus();
    Pump();
    Click(Bound, 50, 50);
    Pump();
    Click(Bound, 50, 50);
    Pump();
    // The responder refers to locals of this test, so the previous one comes back before they go.
    SetDialogResponder(Previous);
    EXPECT_EQ(
        Filter,
        "All (*.jpg;*.jpeg)|*.jpg;*.jpeg|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg");
    EXPECT_TRUE(FocusedMeanwhile);
    ASSERT_TRUE(Bound->GetPicture()->GetGraphic());
    EXPECT_EQ(Bound->GetPicture()->GetGraphic()->ClassType(), TJPEGImage::ClassRef());
    // A JPEG stream begins with FF D8. Finding these as the first two bytes also shows that no
    // graphic header was put before them.
    const AnsiString Stored = Table.FieldByName("PICTURE")->GetAsString();
    ASSERT_GT(Stored.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(Stored[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(Stored[1]), 0xD8) << "the field holds the JPEG stream";
    EXPECT_EQ(Table.GetState(), dsEdit) << "the field took the value at once, the record waits";
    std::filesystem::remove(Path);
    // Form owns the editor and would keep it past the end of this test, still bound to Source and
    // Table, which are locals. It is deleted while both exist.
    delete Bound;
}

// "Save As..." of the image editor over an existing picture while the disk
// is full: the error names the file and says the disk is full, and the
// picture file keeps every byte it had.
TEST_F(ImageTest, SaveAsOnAFullDiskKeepsThePictureFileItWouldReplace) {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal. A directory of its own also makes the count of files at the end meaningful.
    char Made[] = "/tmp/keldro-image-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(Made));
    const std::string Dir = Made;
    const std::string Path = Dir + "/kept.bmp";
    // Known bytes that are no picture: a file cut short, emptied or partly overwritten fails the
    // comparison below.
    const std::string Old(3000, 'p');
    {
        std::ofstream Out(Path, std::ios::binary);
        Out << Old;
    }
    auto B = Pattern(40, 30);
    Edit->GetPicture()->SetGraphic(B.get());
    // Gives back the text of the step, or "raised: " and the message if it raises, so a save that
    // wrongly succeeds shows up as "saved".
    const std::string Said = RunOnAFullDisk(TFullDiskStep::Writes, [&] {
        SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkSaveFile) return false;
            A = TDialogAnswer(IDOK, Path.c_str());
            return true;
        });
        Edit->SaveToFile();
        return std::string("saved");
    });
    EXPECT_EQ("raised: Cannot save \"" + Path + "\": the disk is full. The file keeps its previous content.",
              Said);
    std::ifstream In(Path, std::ios::binary);
    EXPECT_EQ(Old, std::string(std::istreambuf_iterator<char>(In), {}));
    // One entry means that the failed save left no partial file beside the picture.
    EXPECT_EQ(1,
              std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()));
    std::filesystem::remove_all(Dir);
}

// A JPEG and a bitmap loaded into a bound image and stored in a blob field,
// as the field holds them and with the graphic header before them, decode
// in PIL to the same size and pixels.
TEST_F(ImageTest, StoredPicturesDecodeInAnOutsideReader) {
    if (access("/usr/bin/python3", X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no /usr/bin/python3";
    std::string Log;
    if (RunCommand("/usr/bin/python3 -c 'import PIL'", Log) != 0) OUTSIDE_TOOL_MISSING() << "no PIL: " << Log;
    const std::string Dir = testing::TempDir();
    auto B = Pattern(23, 17);
    TkbmMemTable Table;
    Table.GetFieldDefs()->Add("PICTURE", ftBlob);
    Table.Open();
    // The record is never posted. Each paste reaches the field through ImmediatePost, and the
    // field is read while the record is still being inserted.
    Table.Append();
    TDataSource Source;
    Source.SetDataSet(&Table);
    auto* Bound = new TcxDBImage(Form);
    Bound->AfterConstruction();
    Bound->SetParent(Form);
    Bound->GetDataBinding()->SetDataSource(&Source);
    Bound->GetDataBinding()->SetDataField("PICTURE");
    Bound->GetProperties()->ImmediatePost = true;
    Pump();
    const std::string List = Dir + "keldro_picture_blobs.txt";
    std::ofstream Out(List);
    std::string Pixels;
    for (int Y = 0; Y < 17; ++Y)
        for (int X = 0; X < 23; ++X) {
            // A COLORREF has red in its low byte, while the list wants RRGGBB, so the channels are
            // put together anew: pixel (1, 1) is RGB(7, 5, 90) and becomes 07055A. The words run
            // row by row from the top.
            const COLORREF C = B->PixelAt(X, Y);
            char Word[8];
            std::snprintf(Word, sizeof Word, "%06X",
                          unsigned(GetRValue(C) << 16 | GetGValue(C) << 8 | GetBValue(C)));
            Pixels += (Pixels.empty() ? "" : " ") + std::string(Word);
        }
    // A bitmap has to come back exactly. JPEG compression loses detail, so its pixels get some
    // room.
    const struct {
        const char* Class;
        const char* Name;
        int Tolerance;
    } Cases[] = {{"TBitmap", "bmp", 0}, {"TJPEGImage", "jpg", 48}};
    for (const auto& C : Cases) {
        // Pasted as the user does: a JPEG class compresses the bitmap.
        Bound->GetProperties()->SetGraphicClassName(C.Class);
        // Both classes start from the same clipboard bitmap, so the differences between the files
        // come from the class alone.
        Clipboard()->Assign(B.get());
        Bound->RunMenuCommand(pmiPaste);
        ASSERT_TRUE(Bound->GetPicture()->GetGraphic());
        EXPECT_TRUE(Bound->GetPicture()->GetGraphic()->ClassNameIs(C.Class));
        const AnsiString Stored = Table.FieldByName("PICTURE")->GetAsString();
        ASSERT_FALSE(Stored.empty()) << C.Class;
        // Each stored value is written twice, bare and behind the header, which makes four files
        // in all.
        for (bool Header : {false, true}) {
            const std::string File = Dir + "keldro_picture_blob_" + (Header ? "h_" : "") + C.Name;
            std::ofstream(File, std::ios::binary) << (Header ? WithHeader(Stored) : Stored);
            // The stored bytes load back alike either way.
            TPicture Back;
            LoadPictureFromValue(&Back, Bound->GetProperties()->GetGraphicClassRef(),
                                 Variant(Header ? WithHeader(Stored) : Stored));
            EXPECT_EQ(Back.GetWidth(), 23);
            // One line for each file, split by tabs: path, header flag as 0 or 1, width, height,
            // tolerance, pixels. The script depends on this order.
            Out << File << "\t" << Header << "\t23\t17\t" << C.Tolerance << "\t" << Pixels << "\n";
        }
    }
    // Closing writes out what is still buffered; otherwise the script could read a list that stops
    // in the middle of a line.
    Out.close();
    std::string Output;
    const int Status = RunCommand(
        "/usr/bin/python3 " KELDRO_SOURCE_DIR "/tests/ui/editors/picture_blob_reference.py " + List, Output);
    EXPECT_EQ(Status, 0) << Output;
    // The script has to stay silent as well as succeed, so anything it prints counts as a failure.
    EXPECT_EQ(Output, "");
    // Deleted while Table and Source still exist, since the editor is bound to them and its owner
    // Form outlives both.
    delete Bound;
}

// The backup page's avatar as it is set up, bound to a record holding a
// small JPEG, with the file dialog answered by File and every message box
// counted (answered OK, up to a bound past which a loop of boxes fails the
// test rather than running on).
struct ImageNotDrawnTest : ImageTest {
    void SetUp() override {
        ImageTest::SetUp();
        char Pattern[] = "/tmp/keldro-image-XXXXXX";
        ASSERT_NE(::mkdtemp(Pattern), nullptr);
        Dir = Pattern;
        Table.GetFieldDefs()->Add("PICTURE", ftBlob);
        Table.Open();
        Table.Append();
        Table.FieldByName("PICTURE")->SetAsString(Good);
        // Posted, so that each test starts in browse state and can tell whether the editor put the
        // record in edit.
        Table.Post();
        Source.SetDataSet(&Table);
        Bound = new TcxDBImage(Form);
        Bound->AfterConstruction();
        Bound->SetParent(Form);
        Bound->SetBounds(160, 10, 140, 100);
        Bound->GetProperties()->SetGraphicClassName("TJPEGImage");
        Bound->GetProperties()->SetStretch(true);
        Bound->GetProperties()->SetShowFocusRect(false);
        Bound->GetProperties()->ImmediatePost = true;
        Bound->OnDblClick = [this](TObject*) { Bound->LoadFromFile(); };
        // Failures arrive by two ways: Told gets the reason for a stored picture that cannot be
        // drawn, Boxes the message box about a chosen file. The tests check that each kind uses
        // only its own.
        Bound->OnPictureNotDrawn = [this](TObject*, const AnsiString& Reason) { Told.push_back(Reason); };
        Bound->GetDataBinding()->SetDataSource(&Source);
        Bound->GetDataBinding()->SetDataField("PICTURE");
        // File is read when the dialog is asked for, so a test sets it before its double-click.
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind == dkOpenFile) {
                A = TDialogAnswer(IDOK, File);
                return true;
            }
            if (R.Kind != dkMessageBox || Boxes.size() >= 8) return false;
            Boxes.push_back(R.Text);
            A = TDialogAnswer(IDOK);
            return true;
        });
        Pump();
    }
    void TearDown() override {
        // The responder captures this, so it goes first. The editor follows while Form, Table and
        // Source exist; the base class comes last.
        SetDialogResponder(Previous);
        delete Bound;
        std::filesystem::remove_all(Dir);
        ImageTest::TearDown();
    }
    // Paints the editor Times times over, as a box closing over it would.
    void Repaint(int Times = 5) {
        for (int I = 0; I < Times; ++I) {
            // Pumping after each Invalidate makes every round a paint of its own; without it
            // Windows would merge the rounds into one.
            Bound->Invalidate();
            Pump();
        }
    }
    // A double-click on the editor, as the user gives it.
    void DoubleClick() {
        Bound->SetFocus();
        Pump();
        Click(Bound, 50, 50);
        Pump();
        Click(Bound, 50, 50);
        Pump();
        // Puts time between this pair of clicks and the next, so that the first click of the next
        // case is not joined to the last one here.
        Advance(2000);
    }
    AnsiString Stored() { return Table.FieldByName("PICTURE")->GetAsString(); }
    // The part of the editor the placeholder covers.
    TRect PlaceholderRect() {
        TcxImageViewInfo* V = Bound->GetImageViewInfo();
        TRect P = V->GetPictureRect(), R;
        // Without a picture there is no picture rectangle to go by, so the whole client area
        // counts. The intersection then cuts a large picture to the part that can be seen.
        if (IsPictureEmpty(Bound->GetPicture())) P = V->ClientRect;
        IntersectRect(&R, &P, &V->ClientRect);
        return R;
    }
    bool ShowsPlaceholder() {
        return picture_samples::ShowsPlaceholder(
            PlaceholderRect(), Bound->GetImageViewInfo()->BackgroundColor,
            [this](int X, int Y) { return TestWindowPixel(Bound->GetHandle(), X, Y); });
    }

    std::string Dir;
    AnsiString File;
    // Set when the fixture is constructed, so it is ready for SetUp, and kept constant as the
    // bytes to compare the field with.
    const AnsiString Good = picture_samples::SmallJpeg();
    TkbmMemTable Table;
    TDataSource Source;
    TcxDBImage* Bound = nullptr;
    std::vector<AnsiString> Boxes, Told;
    TDialogResponder Previous;
};

// A file the editor cannot draw, chosen by a double-click: one box names the
// file and why, the record keeps its picture, and no paint after it raises.
TEST_F(ImageNotDrawnTest, AChosenFileThatCannotBeDrawnIsToldOnceByNameAndNotTaken) {
    TBitmap Small(6, 4);
    TMemoryStream BitmapBytes;
    // A sound bitmap, refused only because the editor's class is TJPEGImage.
    Small.SaveToStream(&BitmapBytes);
    const struct {
        const char* What;
        const char* Name;
        AnsiString Bytes;
        AnsiString Reason; // after "The picture <file> "
        bool Whole;        // the reason is the text's whole end, not its start
    } Cases[] = {
        {"10,000 x 10,000", "big.jpg", picture_samples::TooLargeJpeg(),
         "(10,000 x 10,000 pixels) is larger than 8,192 x 8,192 pixels and cannot be drawn.", true},
        {"damaged", "damaged.jpg", picture_samples::DamagedJpeg(), "cannot be drawn: JPEG error #41.", true},
        {"cut", "cut.jpg", picture_samples::CutJpeg(), "cannot be drawn: JPEG error #", false},
        {"garbage", "garbage.jpg", picture_samples::GarbageBytes(), "cannot be drawn: JPEG error #", false},
        {"not a picture", "note.txt", picture_samples::TextBytes(),
         "cannot be drawn: Unknown picture file extension (.txt).", true},
        {"a bitmap", "small.bmp",
         AnsiString(static_cast<const char*>(BitmapBytes.GetMemory()), std::size_t(BitmapBytes.GetSize())),
         "cannot be drawn: only *.jpg pictures are taken here.", true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        // The extension matters: the .txt and .bmp files are refused for their kind, while those
        // named .jpg have to fail on their content.
        File = Dir + "/" + C.Name;
        picture_samples::WriteBytes(File, C.Bytes);
        Boxes.clear();
        DoubleClick();
        // Five more paints after the load: a box raised by painting would make the count below go
        // past one.
        Repaint();
        ASSERT_EQ(1u, Boxes.size()) << (Boxes.empty() ? AnsiString() : Boxes.back());
        const AnsiString Start = "The picture " + ShownFileName(File) + " ";
        // With Whole set, the entire text is compared. Otherwise it is cut to the length of the
        // expected start, since the error number after it is left open.
        EXPECT_EQ(Start + C.Reason,
                  Boxes[0].substr(0, C.Whole ? AnsiString::npos : Start.size() + C.Reason.size()));
        EXPECT_EQ(Good, Stored()) << "the field keeps its picture";
        EXPECT_EQ(dsBrowse, Table.GetState()) << "the record is not put in edit";
        // The width of the picture the record started with, so the editor has kept it as well as
        // the field.
        EXPECT_EQ(32, Bound->GetPicture()->GetWidth());
        EXPECT_FALSE(Bound->GetModified());
        EXPECT_TRUE(Told.empty());
    }
    // A picture that can be drawn is still taken.
    File = Dir + "/good.jpg";
    // 20 x 12 differs from the picture in the record, so equal bytes below prove that the new file
    // was taken, and taken without being compressed again.
    picture_samples::WriteBytes(File, picture_samples::SmallJpeg(20, 12));
    Boxes.clear();
    DoubleClick();
    Repaint();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(picture_samples::SmallJpeg(20, 12), Stored());
}

// A value stored by an earlier version or another program that the editor
// cannot draw shows the placeholder over any number of paints without a
// box, and is told once, after the paint; the field keeps it.
TEST_F(ImageNotDrawnTest, AStoredPictureThatCannotBeDrawnShowsThePlaceholderAndIsToldOnce) {
    const struct {
        const char* What;
        AnsiString Bytes;
        AnsiString Reason; // the start of what is told
    } Cases[] = {
        {"10,000 x 10,000", picture_samples::TooLargeJpeg(),
         "The picture (10,000 x 10,000 pixels) is larger than 8,192 x 8,192 pixels and cannot be drawn."},
        {"damaged", picture_samples::DamagedJpeg(), "The picture cannot be drawn: JPEG error #41."},
        {"cut", picture_samples::CutJpeg(), "The picture cannot be drawn: JPEG error #"},
        {"garbage", picture_samples::GarbageBytes(), "The picture cannot be drawn: JPEG error #"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Told.clear();
        // The value goes in through the table and not through the editor, as for a record that
        // already held it.
        Table.Edit();
        Table.FieldByName("PICTURE")->SetAsString(C.Bytes);
        Table.Post();
        Repaint();
        EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? AnsiString() : Boxes.back());
        EXPECT_TRUE(ShowsPlaceholder());
        // Five paints have passed and one telling is allowed. ASSERT stops here if there is none,
        // as Told[0] is read next.
        ASSERT_EQ(1u, Told.size());
        EXPECT_EQ(C.Reason, Told[0].substr(0, C.Reason.size()));
        EXPECT_EQ(Told[0], Bound->GetNotDrawnReason());
        // The record shown again, unchanged: not told again.
        Table.Edit();
        Table.Cancel();
        Table.Refresh();
        Repaint();
        EXPECT_EQ(1u, Told.size());
        EXPECT_TRUE(Boxes.empty());
        EXPECT_EQ(C.Bytes, Stored()) << "the field keeps what it holds";
    }
    // A picture that can be drawn again shows, and is told nothing.
    Told.clear();
    // The editor still holds the last undrawable value, so this checks that a good one clears both
    // the placeholder and the remembered reason.
    Table.Edit();
    Table.FieldByName("PICTURE")->SetAsString(Good);
    Table.Post();
    Repaint();
    EXPECT_TRUE(Told.empty());
    EXPECT_FALSE(ShowsPlaceholder());
    EXPECT_TRUE(Bound->GetNotDrawnReason().empty());
}

} // namespace
