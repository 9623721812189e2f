/*
 * Keeps a list of equally sized images, each a pixel array with a mask array, and draws them
 * through temporary GDI bitmaps. Bitmap strips, icons and images of another list are turned into
 * that form by Split or FromIcon. Edits report through Change, which tells the registered links
 * and then the list's own handler, held back while an update is open. SetNewDimensions empties the
 * list, since stored images carry no size of their own. The drag list paints a picture straight
 * onto a window and takes it off again before painting it elsewhere.
 */
#include "platform/vcl/ImgList.h"

#include "platform/rtl/Resources.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Icons.h"
#include "platform/win/Gdi.h"
#include "platform/win/Surface.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <memory>

namespace {
const char* const SImageIndexError = "Invalid ImageList Index";
const char* const SReplaceImage = "Unable to Replace Image";
const char* const SInvalidImageSize = "Invalid image size";

// Paints the brush where the monochrome source is white and leaves the
// destination where it is black (D xor (P and (S xor D))).
constexpr DWORD RopDSPDxax = 0x00E20746;

// A memory bitmap selected into a memory context, freed in reverse.
struct TMemBitmap {
    HDC DC = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    // Takes over B, null included: nothing is selected then, and the destructor skips what is
    // missing. Copying is deleted because two owners would free the same handles twice.
    TMemBitmap(HBITMAP B) : DC(CreateCompatibleDC(nullptr)), Bitmap(B) {
        if (DC && Bitmap) Old = SelectObject(DC, Bitmap);
    }
    ~TMemBitmap() {
        if (DC) {
            // A bitmap still selected into a context cannot be deleted, so the old one goes back
            // in first.
            if (Old) SelectObject(DC, Old);
            DeleteDC(DC);
        }
        if (Bitmap) DeleteObject(Bitmap);
    }
    TMemBitmap(const TMemBitmap&) = delete;
    TMemBitmap& operator=(const TMemBitmap&) = delete;
};

// A monochrome bitmap, 1 (white) where Bit says so.
template <typename F> HBITMAP MonoBitmap(int W, int H, F Bit) {
    // CreateBitmap takes rows padded to 16 bits: a width of 17 gives ((17 + 15) / 16) * 2 = 4
    // bytes. Pixels fill each byte from the high bit, so X = 10 sets 0x80 >> 2 = 0x20 in byte 1.
    // Bit is called with the index into the image's arrays, row by row from the top.
    int Stride = ((W + 15) / 16) * 2;
    std::vector<Byte> Bits(static_cast<std::size_t>(Stride) * H, 0);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            if (Bit(static_cast<std::size_t>(Y) * W + X))
                Bits[static_cast<std::size_t>(Y) * Stride + X / 8] |= Byte(0x80 >> (X % 8));
    return CreateBitmap(W, H, 1, 1, Bits.data());
}

// Mixes each of the three channels on its own and drops the top byte. With Percent 25, a channel
// of 200 mixed with 100 gives (200 * 75 + 100 * 25) / 100 = 175; fractions are cut off.
std::uint32_t Blend(std::uint32_t P, std::uint32_t With, int Percent) {
    std::uint32_t R = 0;
    for (int S = 0; S < 24; S += 8) {
        int A = (P >> S) & 0xFF, B = (With >> S) & 0xFF;
        R |= static_cast<std::uint32_t>((A * (100 - Percent) + B * Percent) / 100) << S;
    }
    return R;
}
} // namespace

// ------------------------------------------------------------------ change link
TChangeLink::~TChangeLink() {
    if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
    // FSender is null when the list itself is being destroyed, so a handler has to allow for that.
    if (FOnChange) FOnChange(FSender);
}

// ------------------------------------------------------------------ image list
TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::TCustomImageList(Integer AWidth, Integer AHeight, TComponent* AOwner) : TComponent(AOwner) {
    SetNewDimensions(AWidth, AHeight);
}

TCustomImageList::~TCustomImageList() {
    // The clients are moved out and all detached before the first handler runs. A handler called
    // from here finds its link without a sender, and UnRegisterChanges finds nothing to remove.
    std::vector<TChangeLink*> Clients;
    Clients.swap(FClients);
    for (TChangeLink* L : Clients)
        L->SetSender(nullptr);
    for (TChangeLink* L : Clients)
        L->Change();
}

void TCustomImageList::Assign(TPersistent* Source) {
    if (auto* L = dynamic_cast<TCustomImageList*>(Source)) {
        if (L == this) return;
        // The fields are copied directly, past the setters, because a new width or height would
        // clear the images. If the caller already has an update open, the notice waits until that
        // one ends.
        BeginUpdate();
        FWidth = L->FWidth;
        FHeight = L->FHeight;
        FImages = L->FImages;
        FAllocBy = L->FAllocBy;
        FBkColor = L->FBkColor;
        FBlendColor = L->FBlendColor;
        FDrawingStyle = L->FDrawingStyle;
        FImageType = L->FImageType;
        FMasked = L->FMasked;
        Change();
        EndUpdate();
        return;
    }
    inherited::Assign(Source);
}

void TCustomImageList::SetNewDimensions(Integer AWidth, Integer AHeight) {
    // Throws before anything changes. The images are dropped because their arrays are laid out for
    // the old width and height. No notice is sent from here; the size setters call Change
    // themselves afterwards.
    if (AWidth < 1 || AHeight < 1 || AWidth > 0x4000 || AHeight > 0x4000)
        throw EInvalidOperation(SInvalidImageSize);
    FWidth = AWidth;
    FHeight = AHeight;
    FImages.clear();
}

void TCustomImageList::SetWidth(Integer Value) {
    if (Value == FWidth) return;
    SetNewDimensions(Value, FHeight);
    Change();
}

void TCustomImageList::SetHeight(Integer Value) {
    if (Value == FHeight) return;
    SetNewDimensions(FWidth, Value);
    Change();
}

void TCustomImageList::SetBkColor(TColor Value) {
    if (Value == FBkColor) return;
    FBkColor = Value;
    Change();
}

void TCustomImageList::SetBlendColor(TColor Value) {
    if (Value == FBlendColor) return;
    FBlendColor = Value;
    Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
    if (Value == FDrawingStyle) return;
    FDrawingStyle = Value;
    Change();
}

void TCustomImageList::SetImageType(TImageType Value) {
    if (Value == FImageType) return;
    FImageType = Value;
    Change();
}

void TCustomImageList::SetMasked(bool Value) {
    if (Value == FMasked) return;
    FMasked = Value;
    // The images keep their masks; an unmasked list just ignores them.
    Change();
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
    if (!Value) return;
    // A link belongs to one list at a time. Leaving the old list has to come first, because
    // UnRegisterChanges clears the sender that is set next. Registering twice adds one entry only,
    // so the link is not called twice per change.
    if (Value->GetSender() && Value->GetSender() != this) Value->GetSender()->UnRegisterChanges(Value);
    Value->SetSender(this);
    if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
    auto It = std::find(FClients.begin(), FClients.end(), Value);
    if (It == FClients.end()) return;
    FClients.erase(It);
    Value->SetSender(nullptr);
}

void TCustomImageList::BeginUpdate() {
    ++FUpdateCount;
}

void TCustomImageList::EndUpdate() {
    // A call without a matching BeginUpdate does nothing. In nested pairs only the outermost one
    // sends the notice, and only when Change was called meanwhile: three changes inside one pair
    // give one notice.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) Change();
}

void TCustomImageList::Change() {
    FChanged = true;
    if (FUpdateCount > 0) return;
    FChanged = false;
    // A link may unregister itself (or another) from its handler.
    std::vector<TChangeLink*> Clients = FClients;
    // Each link is looked up again in FClients before its call, since an earlier handler may have
    // removed or destroyed it. Until that test succeeds the pointer is only compared, not
    // followed.
    for (TChangeLink* L : Clients)
        if (std::find(FClients.begin(), FClients.end(), L) != FClients.end()) L->Change();
    if (FOnChange) FOnChange(this);
}

void TCustomImageList::CheckIndex(Integer Index, bool AllowEnd) const {
    if (Index < 0 || Index > GetCount() || (!AllowEnd && Index == GetCount()))
        throw EInvalidOperation(SImageIndexError);
}

std::vector<TCustomImageList::TImage> TCustomImageList::Split(TBitmap* Image, TBitmap* Mask, bool UseKey,
                                                              TColor MaskColor) const {
    std::vector<TImage> Result;
    if (!Image || Image->GetEmpty()) return Result;
    // The strip is cut into whole images from the left: with a list width of 16, 70 pixels give 4
    // images and the last 6 pixels are left out. A strip narrower than one image still gives one.
    // Rows below FHeight are ignored.
    int Count = std::max(1, Image->GetWidth() / FWidth);
    COLORREF Key = 0;
    if (UseKey) {
        if (MaskColor == clNone)
            UseKey = false;
        else if (MaskColor == clDefault)
            Key = ColorToRGB(Image->GetTransparentColor() & 0xFFFFFF);
        else
            Key = ColorToRGB(MaskColor) & 0xFFFFFF;
    }
    std::size_t N = static_cast<std::size_t>(FWidth) * FHeight;
    for (int I = 0; I < Count; ++I) {
        TImage Img;
        // Each image starts out black and transparent, and pixels the bitmap does not cover keep
        // this state. A 10-pixel bitmap in a 16-pixel list leaves columns 10 to 15 see-through.
        Img.Pixels.assign(N, 0);
        Img.Mask.assign(N, 1);
        for (int Y = 0; Y < FHeight; ++Y)
            for (int X = 0; X < FWidth; ++X) {
                int SX = I * FWidth + X;
                COLORREF C = Image->PixelAt(SX, Y);
                if (C == CLR_INVALID) continue; // outside a smaller bitmap
                std::size_t K = static_cast<std::size_t>(Y) * FWidth + X;
                Img.Pixels[K] = ColorToPixel(C);
                bool Clear = false;
                if (UseKey)
                    Clear = C == Key;
                else if (Mask)
                    Clear = Mask->PixelAt(SX, Y) == 0xFFFFFF;
                Img.Mask[K] = Clear;
                // Transparent pixels of a masked list are kept black, so that
                // the image can be laid over the masked-out background with OR.
                if (Clear && FMasked) Img.Pixels[K] = 0;
            }
        Result.push_back(std::move(Img));
    }
    return Result;
}

TCustomImageList::TImage TCustomImageList::FromIcon(TIcon* Icon) const {
    TImage Img;
    std::size_t N = static_cast<std::size_t>(FWidth) * FHeight;
    Img.Pixels.assign(N, 0);
    Img.Mask.assign(N, 1);
    int IW = Icon->GetWidth(), IH = Icon->GetHeight();
    if (IW <= 0 || IH <= 0) return Img;
    for (int Y = 0; Y < FHeight; ++Y)
        for (int X = 0; X < FWidth; ++X) {
            // Scales by picking one source pixel, rounded down. From 32 to 16 pixels, X = 5 reads
            // column 10; from 16 to 32, X = 10 and X = 11 both read column 5.
            int SX = X * IW / FWidth, SY = Y * IH / FHeight;
            std::size_t K = static_cast<std::size_t>(Y) * FWidth + X;
            Img.Mask[K] = Icon->TransparentAt(SX, SY);
            Img.Pixels[K] = Img.Mask[K] ? 0 : ColorToPixel(Icon->PixelAt(SX, SY));
        }
    return Img;
}

void TCustomImageList::InsertImages(Integer Index, std::vector<TImage> Images) {
    // Index is not checked here, so callers pass the count or an index that CheckIndex let
    // through. With nothing to insert, no notice is sent.
    if (Images.empty()) return;
    FImages.insert(FImages.begin() + Index, std::make_move_iterator(Images.begin()),
                   std::make_move_iterator(Images.end()));
    Change();
}

Integer TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
    if (!Image) return -1;
    Integer Result = GetCount();
    InsertImages(Result, Split(Image, Mask, false, clNone));
    return Result;
}

Integer TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    if (!Image) return -1;
    Integer Result = GetCount();
    InsertImages(Result, Split(Image, nullptr, true, MaskColor));
    return Result;
}

Integer TCustomImageList::AddIcon(TIcon* Image) {
    if (!Image || Image->GetEmpty()) return -1;
    Integer Result = GetCount();
    InsertImages(Result, {FromIcon(Image)});
    return Result;
}

Integer TCustomImageList::AddImage(TCustomImageList* Value, Integer Index) {
    if (!Value) return -1;
    Value->CheckIndex(Index, false);
    TBitmap Image, Mask;
    // GetBitmap draws the image, which loses the mask. The mask is therefore rebuilt below from
    // the stored array, white for transparent, which is how Split reads it.
    Value->GetBitmap(Index, &Image);
    // The other list's mask goes with the image, resized to this list.
    Mask.SetSize(Value->FWidth, Value->FHeight);
    for (int Y = 0; Y < Value->FHeight; ++Y) {
        auto* Row = static_cast<std::uint32_t*>(Mask.GetScanLine(Y));
        for (int X = 0; X < Value->FWidth; ++X) {
            std::size_t K = static_cast<std::size_t>(Y) * Value->FWidth + X;
            Row[X] = Value->FImages[Index].Mask[K] ? 0xFFFFFF : 0;
            if (Value->FImages[Index].Mask[K]) static_cast<std::uint32_t*>(Image.GetScanLine(Y))[X] = 0;
        }
    }
    return Add(&Image, &Mask);
}

void TCustomImageList::AddImages(TCustomImageList* Value) {
    // Adding a list to itself would never end, as the count grows with each round.
    if (!Value || Value == this) return;
    BeginUpdate();
    for (Integer I = 0; I < Value->GetCount(); ++I)
        AddImage(Value, I);
    EndUpdate();
}

void TCustomImageList::Insert(Integer Index, TBitmap* Image, TBitmap* Mask) {
    CheckIndex(Index, true);
    InsertImages(Index, Split(Image, Mask, false, clNone));
}

void TCustomImageList::InsertMasked(Integer Index, TBitmap* Image, TColor MaskColor) {
    CheckIndex(Index, true);
    InsertImages(Index, Split(Image, nullptr, true, MaskColor));
}

void TCustomImageList::InsertIcon(Integer Index, TIcon* Image) {
    CheckIndex(Index, true);
    if (Image && !Image->GetEmpty()) InsertImages(Index, {FromIcon(Image)});
}

void TCustomImageList::Replace(Integer Index, TBitmap* Image, TBitmap* Mask) {
    if (Index < 0 || Index >= GetCount() || !Image || Image->GetEmpty())
        throw EInvalidOperation(SReplaceImage);
    // Split returns at least one image for a bitmap that is not empty, which the test above
    // ensures, so there is a front to take. Further images of a wide strip are ignored.
    FImages[Index] = Split(Image, Mask, false, clNone).front();
    Change();
}

void TCustomImageList::ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor) {
    if (Index < 0 || Index >= GetCount() || !NewImage || NewImage->GetEmpty())
        throw EInvalidOperation(SReplaceImage);
    FImages[Index] = Split(NewImage, nullptr, true, MaskColor).front();
    Change();
}

void TCustomImageList::ReplaceIcon(Integer Index, TIcon* Image) {
    if (Index < 0 || Index >= GetCount() || !Image || Image->GetEmpty())
        throw EInvalidOperation(SReplaceImage);
    FImages[Index] = FromIcon(Image);
    Change();
}

void TCustomImageList::Delete(Integer Index) {
    if (Index == -1) {
        Clear();
        return;
    }
    CheckIndex(Index, false);
    FImages.erase(FImages.begin() + Index);
    Change();
}

void TCustomImageList::Clear() {
    FImages.clear();
    Change();
}

void TCustomImageList::Move(Integer CurIndex, Integer NewIndex) {
    CheckIndex(CurIndex, false);
    CheckIndex(NewIndex, false);
    if (CurIndex == NewIndex) return;
    // NewIndex is the final place, counted after the removal: in A B C D, moving 0 to 2 gives B C
    // A D. The last index is allowed too, since it is the end of the shortened list and the image
    // is appended there.
    TImage Img = std::move(FImages[CurIndex]);
    FImages.erase(FImages.begin() + CurIndex);
    FImages.insert(FImages.begin() + NewIndex, std::move(Img));
    Change();
}

COLORREF TCustomImageList::PixelAt(Integer Index, int X, int Y) const {
    if (Index < 0 || Index >= GetCount() || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return CLR_INVALID;
    return PixelToColor(FImages[Index].Pixels[static_cast<std::size_t>(Y) * FWidth + X] & 0xFFFFFF);
}

bool TCustomImageList::TransparentAt(Integer Index, int X, int Y) const {
    if (Index < 0 || Index >= GetCount() || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return false;
    return FMasked && FImages[Index].Mask[static_cast<std::size_t>(Y) * FWidth + X] != 0;
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, Integer Index, bool Enabled) {
    Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, Integer Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
    if (!Canvas || Index < 0 || Index >= GetCount()) return;
    DoDraw(Index, Canvas, X, Y, ADrawingStyle, AImageType, Enabled);
}

void TCustomImageList::DoDraw(Integer Index, TCanvas* Canvas, int X, int Y, TDrawingStyle Style,
                              TImageType Type, bool Enabled) {
    const TImage& Img = FImages[Index];
    int W = FWidth, H = FHeight;
    std::size_t N = static_cast<std::size_t>(W) * H;
    HDC DC = Canvas->GetHandle();
    // Copying a monochrome bitmap to a colour context turns 0 bits into the text colour and 1 bits
    // into the background colour. Black and white make the masks below work as plain AND masks and
    // stencils. Both colours are put back at the end.
    COLORREF OldText = SetTextColor(DC, RGB(0, 0, 0)), OldBk = ::SetBkColor(DC, RGB(255, 255, 255));
    bool Masked = FMasked;
    auto Clear = [&](std::size_t K) { return Masked && Img.Mask[K] != 0; };
    if (Type == itMask) {
        // The mask itself: black where the image is, white around it.
        TMemBitmap M(MonoBitmap(W, H, Clear));
        BitBlt(DC, X, Y, W, H, M.DC, 0, 0, SRCCOPY);
    } else if (!Enabled) {
        // Embossed: the light copy first, the shadow over it.
        TMemBitmap M(MonoBitmap(
            W, H, [&](std::size_t K) { return !Clear(K) && (Img.Pixels[K] & 0xFFFFFF) != 0xFFFFFF; }));
        if (!Masked || (Style == dsNormal && FBkColor != clNone)) {
            HBRUSH Back = CreateSolidBrush(ColorToRGB(Masked ? FBkColor : clBtnFace));
            TRect R{X, Y, X + W, Y + H};
            FillRect(DC, &R, Back);
            DeleteObject(Back);
        }
        HBRUSH Light = CreateSolidBrush(ColorToRGB(clBtnHighlight));
        HBRUSH Shadow = CreateSolidBrush(ColorToRGB(clBtnShadow));
        HGDIOBJ Old = SelectObject(DC, Light);
        // The light copy sits one pixel right and down, so it shows only where the shadow painted
        // next does not cover it.
        BitBlt(DC, X + 1, Y + 1, W, H, M.DC, 0, 0, RopDSPDxax);
        SelectObject(DC, Shadow);
        BitBlt(DC, X, Y, W, H, M.DC, 0, 0, RopDSPDxax);
        SelectObject(DC, Old);
        DeleteObject(Light);
        DeleteObject(Shadow);
    } else {
        // Blending works on this copy, so the stored image keeps its colours.
        std::vector<std::uint32_t> Colors(Img.Pixels.begin(), Img.Pixels.end());
        if (Style == dsFocus || Style == dsSelected) {
            TColor BC = FBlendColor == clNone || FBlendColor == clDefault ? clHighlight : FBlendColor;
            std::uint32_t With = ColorToPixel(ColorToRGB(BC) & 0xFFFFFF);
            for (std::size_t K = 0; K < N; ++K)
                if (!Clear(K)) Colors[K] = Blend(Colors[K], With, Style == dsFocus ? 25 : 50);
        }
        if (Style == dsNormal && FBkColor != clNone && Masked) {
            HBRUSH Back = CreateSolidBrush(ColorToRGB(FBkColor));
            TRect R{X, Y, X + W, Y + H};
            FillRect(DC, &R, Back);
            DeleteObject(Back);
        }
        TMemBitmap C(CreateBitmap(W, H, 1, 32, Colors.data()));
        if (Masked) {
            TMemBitmap M(MonoBitmap(W, H, Clear));
            // AND with the mask blackens the canvas under the opaque pixels and keeps the rest; OR
            // then lays the colours in. This relies on transparent pixels being stored black, as
            // any other colour there would mix into the background.
            BitBlt(DC, X, Y, W, H, M.DC, 0, 0, SRCAND);
            BitBlt(DC, X, Y, W, H, C.DC, 0, 0, SRCPAINT);
        } else
            BitBlt(DC, X, Y, W, H, C.DC, 0, 0, SRCCOPY);
    }
    SetTextColor(DC, OldText);
    ::SetBkColor(DC, OldBk);
    Canvas->Changed();
}

void TCustomImageList::GetBitmap(Integer Index, TBitmap* Image) {
    if (!Image) return;
    Image->SetSize(FWidth, FHeight);
    Draw(Image->GetCanvas(), 0, 0, Index);
}

void TCustomImageList::GetIcon(Integer Index, TIcon* Image) {
    if (!Image) return;
    if (Index < 0 || Index >= GetCount()) {
        Image->Assign(nullptr);
        return;
    }
    TIconImage I;
    I.Width = FWidth;
    I.Height = FHeight;
    I.BitCount = 24;
    I.Pixels = FImages[Index].Pixels;
    I.Mask = FImages[Index].Mask;
    if (!FMasked) std::fill(I.Mask.begin(), I.Mask.end(), 0);
    // Throws for a list wider or higher than 256 pixels, which an icon cannot hold though a list
    // can.
    Image->SetImage(I);
}

// ------------------------------------------------------------------ loading
void TCustomImageList::ReplaceWithStrip(TBitmap& B, Integer W, TColor MaskColor) {
    // The strip is cut in a separate list first, so a size that is refused throws there, before
    // this list has changed. Probe takes over FMasked because Split blackens transparent pixels
    // only in a masked list.
    TCustomImageList Probe(W, B.GetHeight());
    Probe.SetMasked(FMasked);
    Probe.AddMasked(&B, MaskColor);
    BeginUpdate();
    SetNewDimensions(Probe.FWidth, Probe.FHeight);
    FImages = std::move(Probe.FImages);
    Change();
    EndUpdate();
}

void TCustomImageList::ReplaceWithIcon(TIcon& Icon, Integer W) {
    BeginUpdate();
    // The list takes the icon's height and the width W, so FromIcon stretches the picture sideways
    // when W differs from the icon's width. The notice from AddIcon and the one below merge into
    // one.
    SetNewDimensions(W, Icon.GetHeight());
    AddIcon(&Icon);
    Change();
    EndUpdate();
}

bool TCustomImageList::GetInstRes(HINSTANCE Instance, TResType ResType, const AnsiString& Name, Integer Width,
                                  TLoadResources LoadFlags, TColor MaskColor) {
    try {
        if (ResType == rtBitmap) {
            if (!FindResourceA(Instance, Name.c_str(), RT_BITMAP)) return false;
            TBitmap B;
            B.LoadFromResourceName(Instance, Name);
            // The top left pixel decides the transparent colour and overrides the MaskColor passed
            // in.
            if (LoadFlags.Contains(lrTransparent)) MaskColor = static_cast<TColor>(B.PixelAt(0, 0));
            // Without a width the images are taken to be square: a strip of 64 x 16 gives four of
            // 16 x 16.
            ReplaceWithStrip(B, Width > 0 ? Width : B.GetHeight(), MaskColor);
            return true;
        }
        const char* Type = ResType == rtCursor ? RT_CURSOR : RT_ICON;
        if (!FindResourceA(Instance, Name.c_str(), Type)) return false;
        TResourceStream Stream(Instance, Name, Type);
        TIcon Icon;
        Icon.LoadFromStream(&Stream);
        ReplaceWithIcon(Icon, Width > 0 ? Width : Icon.GetWidth());
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TCustomImageList::GetResource(TResType ResType, const AnsiString& Name, Integer Width,
                                   TLoadResources LoadFlags, TColor MaskColor) {
    return GetInstRes(MainInstance(), ResType, Name, Width, LoadFlags, MaskColor);
}

bool TCustomImageList::ResourceLoad(TResType ResType, const AnsiString& Name, TColor MaskColor) {
    return GetInstRes(MainInstance(), ResType, Name, FWidth, {}, MaskColor);
}

bool TCustomImageList::FileLoad(TResType ResType, const AnsiString& Name, TColor MaskColor) {
    try {
        if (ResType == rtBitmap) {
            TBitmap B;
            B.LoadFromFile(Name);
            ReplaceWithStrip(B, FWidth, MaskColor);
            return true;
        }
        TIcon Icon;
        Icon.LoadFromFile(Name);
        ReplaceWithIcon(Icon, Icon.GetWidth());
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// ------------------------------------------------------------------ drag image list
TDragImageList::~TDragImageList() {
    EndDrag();
}

bool TDragImageList::SetDragImage(Integer Index, int HotSpotX, int HotSpotY) {
    if (Index < 0 || Index >= GetCount()) return false;
    bool Was = FShown;
    // Paint does nothing while a picture is shown, so the old one is taken off first, and a new
    // one is painted only if it was visible.
    if (Was) Restore();
    FDragIndex = Index;
    FDragHotspot = TPoint{HotSpotX, HotSpotY};
    if (Was) Paint();
    return true;
}

bool TDragImageList::BeginDrag(HWND Window, int X, int Y) {
    if (GetCount() == 0) return false;
    if (FDragIndex < 0 || FDragIndex >= GetCount()) FDragIndex = 0;
    FDragging = true;
    return DragLock(Window, X, Y);
}

bool TDragImageList::DragLock(HWND Window, int XPos, int YPos) {
    if (!FDragging) return false;
    // Restore draws to FDragWnd, so it has to run before the new window is stored.
    if (FShown) Restore();
    FDragWnd = Window;
    FDragPos = TPoint{XPos, YPos};
    FWantShown = true;
    Paint();
    return true;
}

void TDragImageList::DragUnlock() {
    HideDragImage();
}

bool TDragImageList::DragMove(int X, int Y) {
    if (!FDragging) return false;
    // The position is kept even while the picture is hidden, so ShowDragImage paints at the latest
    // place. A visible picture is taken off before the new one is painted, otherwise the saved
    // background would contain it.
    FDragPos = TPoint{X, Y};
    if (FShown) {
        Restore();
        Paint();
    }
    return true;
}

bool TDragImageList::EndDrag() {
    if (!FDragging) return false;
    Restore();
    FDragging = false;
    FWantShown = false;
    FDragWnd = nullptr;
    return true;
}

void TDragImageList::ShowDragImage() {
    FWantShown = true;
    if (FDragging && !FShown) Paint();
}

void TDragImageList::HideDragImage() {
    FWantShown = false;
    Restore();
}

void TDragImageList::Paint() {
    if (!FDragging || FShown || FDragIndex < 0 || FDragIndex >= GetCount()) return;
    HDC DC = GetWindowDC(FDragWnd);
    if (!DC) return;
    int W = GetWidth(), H = GetHeight();
    // The hot spot lies under the drag position: at 100, 80 with a hot spot of 8, 8 the picture
    // starts at 92, 72. Place and size are saved apart from the current ones, so Restore repairs
    // the area that was covered even if those change meanwhile.
    FSavedAt = TPoint{FDragPos.x - FDragHotspot.x, FDragPos.y - FDragHotspot.y};
    FSavedWidth = W;
    FSavedHeight = H;
    FSaved = CreateCompatibleBitmap(DC, W, H);
    {
        HDC Mem = CreateCompatibleDC(DC);
        HGDIOBJ Old = SelectObject(Mem, FSaved);
        BitBlt(Mem, 0, 0, W, H, DC, FSavedAt.x, FSavedAt.y, SRCCOPY);
        SelectObject(Mem, Old);
        DeleteDC(Mem);
    }
    {
        TCanvas Canvas;
        Canvas.SetHandle(DC);
        // The explicit dsTransparent keeps FBkColor from being filled in behind the picture,
        // whatever style the list is set to.
        Draw(&Canvas, FSavedAt.x, FSavedAt.y, FDragIndex, dsTransparent, itImage, true);
        Canvas.SetHandle(nullptr);
    }
    ReleaseDC(FDragWnd, DC);
    FShown = true;
}

void TDragImageList::Restore() {
    if (!FShown) return;
    FShown = false;
    if (HDC DC = GetWindowDC(FDragWnd)) {
        HDC Mem = CreateCompatibleDC(DC);
        HGDIOBJ Old = SelectObject(Mem, FSaved);
        BitBlt(DC, FSavedAt.x, FSavedAt.y, FSavedWidth, FSavedHeight, Mem, 0, 0, SRCCOPY);
        SelectObject(Mem, Old);
        DeleteDC(Mem);
        ReleaseDC(FDragWnd, DC);
    }
    if (FSaved) DeleteObject(FSaved);
    FSaved = nullptr;
}

// ------------------------------------------------------------------ image list
void TImageList::Published(TPublisher& P) {
    P.Prop("AllocBy", &TImageList::GetAllocBy, &TImageList::SetAllocBy).Default(4);
    P.Prop("BkColor", &TImageList::GetBkColor, &TImageList::SetBkColor).Type(ColorTypeInfo()).Default(clNone);
    P.Prop("BlendColor", &TImageList::GetBlendColor, &TImageList::SetBlendColor)
        .Type(ColorTypeInfo())
        .Default(clNone);
    P.Prop("DrawingStyle", &TImageList::GetDrawingStyle, &TImageList::SetDrawingStyle).Default(dsNormal);
    // Setting Height or Width to a new value empties the list, so both have to be in place before
    // images are added.
    P.Prop("Height", &TImageList::GetHeight, &TImageList::SetHeight).Default(16);
    P.Prop("ImageType", &TImageList::GetImageType, &TImageList::SetImageType).Default(itImage);
    P.Prop("Masked", &TImageList::GetMasked, &TImageList::SetMasked).Default(true);
    P.Prop("ShareImages", &TImageList::GetShareImages, &TImageList::SetShareImages).Default(false);
    P.Prop("Width", &TImageList::GetWidth, &TImageList::SetWidth).Default(16);
    P.Prop("OnChange", &TImageList::GetOnChange, &TImageList::SetOnChange);
}
