// The picture: a graphic of any registered file format.
#include "platform/vcl/Graphics.h"

#include "platform/vcl/Icons.h"
#include "platform/vcl/Jpeg.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/win/WindowDefs.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>

namespace {
// Holds one graphic of a class chosen at run time, and the registry that maps file extensions and
// clipboard formats to such classes. Loading looks up a class, creates an instance, lets it read
// the data, and only then puts it in place of the old graphic, so a failed load leaves the picture
// as it was. The picture owns its graphic and passes the graphic's change events on as its own.
// The functions at the end find out, before a real drawing, whether a graphic can be drawn and
// word the reason if not.
struct TFileFormat {
    AnsiString Extension;
    AnsiString Description;
    TGraphicClass Class;
};
struct TClipboardFormat {
    UINT Format;
    TGraphicClass Class;
};
// One registry for both, so that it outlives every unit that registers
// with either and unregisters when the program ends.
struct TFormats {
    std::vector<TFileFormat> Files{{"jpg", "JPEG Image File", TJPEGImage::ClassRef()},
                                   {"jpeg", "JPEG Image File", TJPEGImage::ClassRef()},
                                   {"bmp", "Bitmaps", TBitmap::ClassRef()},
                                   {"ico", "Icons", TIcon::ClassRef()}};
    std::vector<TClipboardFormat> Clipboard{{CF_BITMAP, TBitmap::ClassRef()}};
};
TFormats& Formats() {
    static TFormats F;
    return F;
}
std::vector<TFileFormat>& FileFormats() {
    return Formats().Files;
}
std::vector<TClipboardFormat>& ClipboardFormats() {
    return Formats().Clipboard;
}
} // namespace

TPicture::~TPicture() {
    delete FGraphic;
}

// The extension is expected without its dot and is stored in lower case, because FindGraphicClass
// compares it that way. Entries are appended, so for an extension already present the earlier
// class keeps being found.
void TPicture::RegisterFileFormat(const AnsiString& Extension, const AnsiString& Description,
                                  TGraphicClass GraphicClass) {
    FileFormats().push_back({LowerCase(Extension), Description, GraphicClass});
}

// Removes every entry of exactly this class from both lists. Entries of derived classes stay.
void TPicture::UnregisterGraphicClass(TGraphicClass AClass) {
    auto& F = FileFormats();
    F.erase(std::remove_if(F.begin(), F.end(), [&](const TFileFormat& E) { return E.Class == AClass; }),
            F.end());
    std::erase_if(ClipboardFormats(), [&](const TClipboardFormat& E) { return E.Class == AClass; });
}

void TPicture::RegisterClipboardFormat(UINT AFormat, TGraphicClass AGraphicClass) {
    ClipboardFormats().push_back({AFormat, AGraphicClass});
}

bool TPicture::SupportsClipboardFormat(UINT AFormat) {
    for (const TClipboardFormat& F : ClipboardFormats())
        if (F.Format == AFormat) return true;
    return false;
}

// Climbs from the class to its ancestors, so a class with no format of its own gets that of its
// nearest registered ancestor. 0 means none was found.
UINT TPicture::ClipboardFormatOf(TGraphicClass AClass) {
    for (TClass C = AClass; C != nullptr; C = C->ClassParent())
        for (const TClipboardFormat& F : ClipboardFormats())
            if (F.Class == C) return F.Format;
    return 0;
}

// The loop does not stop at a match, so the class registered last for a format wins, unlike the
// file extensions, where the first does.
void TPicture::LoadFromClipboardFormat(UINT AFormat) {
    TGraphicClass Class = nullptr;
    for (const TClipboardFormat& F : ClipboardFormats())
        if (F.Format == AFormat) Class = F.Class;
    if (Class == nullptr) throw EInvalidGraphic("Unsupported clipboard format");
    std::unique_ptr<TGraphic> NewGraphic(static_cast<TGraphic*>(Class->NewInstance()));
    NewGraphic->LoadFromClipboardFormat(AFormat);
    TakeGraphic(std::move(NewGraphic));
}

// Accepts the extension with or without its dot and in either case: ".JPG" and "jpg" both find
// TJPEGImage. Null means unknown.
TGraphicClass TPicture::FindGraphicClass(const AnsiString& Extension) {
    AnsiString Ext = LowerCase(!Extension.empty() && Extension[0] == '.' ? Extension.substr(1) : Extension);
    for (const TFileFormat& F : FileFormats())
        if (F.Extension == Ext) return F.Class;
    return nullptr;
}

// Builds a file dialog filter of text and mask pairs separated by bars. With bmp and ico as the
// matching formats it gives "All (*.bmp;*.ico)|*.bmp;*.ico|Bitmaps (*.bmp)|*.bmp|Icons
// (*.ico)|*.ico".
AnsiString TPicture::GraphicFilter(TGraphicClass GraphicClass) {
    AnsiString All, Each, Masks;
    for (const TFileFormat& F : FileFormats()) {
        if (!F.Class->InheritsFrom(GraphicClass)) continue;
        AnsiString Mask = "*." + F.Extension;
        if (!Masks.empty()) Masks += ";";
        Masks += Mask;
        Each += "|" + F.Description + " (" + Mask + ")|" + Mask;
    }
    All = "All (" + Masks + ")|" + Masks;
    return All + Each;
}

// The first entry of the class counts, so the order of registration decides: TJPEGImage gives
// "jpg" and not "jpeg".
AnsiString TPicture::GraphicExtension(TGraphicClass GraphicClass) {
    for (const TFileFormat& F : FileFormats())
        if (F.Class == GraphicClass) return F.Extension;
    return "";
}

// A class with several extensions is listed once, at the place of its first entry.
std::vector<TGraphicClass> TPicture::RegisteredGraphicClasses() {
    std::vector<TGraphicClass> Classes;
    for (const TFileFormat& F : FileFormats())
        if (std::find(Classes.begin(), Classes.end(), F.Class) == Classes.end()) Classes.push_back(F.Class);
    return Classes;
}

AnsiString GraphicFilter(TGraphicClass GraphicClass) {
    return TPicture::GraphicFilter(GraphicClass);
}

void TPicture::Changed(TObject*) {
    if (FOnChange) FOnChange(this);
}

// Takes ownership of a graphic that must not be null. It is connected after it has been loaded, so
// the load itself raises no events here and listeners get a single Changed.
void TPicture::TakeGraphic(std::unique_ptr<TGraphic> NewGraphic) {
    delete FGraphic;
    FGraphic = NewGraphic.release();
    FGraphic->SetOnChange(TNotifyEvent(this, &TPicture::Changed));
    Changed(this);
}

// A graphic of another class is discarded, not converted, so GetBitmap on a picture holding an
// icon loses the icon and returns a new bitmap. No Changed is raised for that.
void TPicture::ForceType(TGraphicClass GraphicType) {
    if (FGraphic && FGraphic->ClassType() == GraphicType) return;
    delete FGraphic;
    FGraphic = static_cast<TGraphic*>(GraphicType->NewInstance());
    if (FGraphic) FGraphic->SetOnChange(TNotifyEvent(this, &TPicture::Changed));
}

TBitmap* TPicture::GetBitmap() {
    ForceType(TBitmap::ClassRef());
    return static_cast<TBitmap*>(FGraphic);
}

void TPicture::SetIcon(TIcon* Value) {
    SetGraphic(Value);
}

TIcon* TPicture::GetIcon() {
    ForceType(TIcon::ClassRef());
    return static_cast<TIcon*>(FGraphic);
}

// Stores a copy, and the caller keeps Value. The copy is finished before the old graphic is
// deleted, so Value may be the picture's own graphic and a failed Assign changes nothing. Null
// empties the picture.
void TPicture::SetGraphic(TGraphic* Value) {
    std::unique_ptr<TGraphic> NewGraphic;
    if (Value) {
        NewGraphic.reset(static_cast<TGraphic*>(Value->ClassType()->NewInstance()));
        if (!NewGraphic) throw EInvalidGraphicOperation("Cannot create graphic");
        NewGraphic->Assign(Value);
        NewGraphic->SetOnChange(TNotifyEvent(this, &TPicture::Changed));
    }
    delete FGraphic;
    FGraphic = NewGraphic.release();
    Changed(this);
}

void TPicture::Assign(TPersistent* Source) {
    if (!Source)
        SetGraphic(nullptr);
    else if (auto* P = dynamic_cast<TPicture*>(Source))
        SetGraphic(P->FGraphic);
    else if (auto* G = dynamic_cast<TGraphic*>(Source))
        SetGraphic(G);
    else
        inherited::Assign(Source);
}

void TPicture::LoadFromFile(const AnsiString& FileName) {
    AnsiString Ext = ExtractFileExt(FileName);
    // The dot is removed because the error message below supplies its own.
    if (!Ext.empty()) Ext = Ext.substr(1);
    TGraphicClass Class = FindGraphicClass(Ext);
    if (!Class) throw EInvalidGraphic("Unknown picture file extension (.%s)", {Ext});
    std::unique_ptr<TGraphic> NewGraphic(static_cast<TGraphic*>(Class->NewInstance()));
    NewGraphic->LoadFromFile(FileName);
    TakeGraphic(std::move(NewGraphic));
}

void TPicture::SaveToFile(const AnsiString& FileName) {
    if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::DefineProperties(TFiler* Filer) {
    // The last argument says whether there is anything to write. WriteData relies on it, since it
    // uses FGraphic without a check.
    Filer->DefineBinaryProperty("Data", TStreamProc(this, &TPicture::ReadData),
                                TStreamProc(this, &TPicture::WriteData), FGraphic != nullptr);
}

// Expects what WriteData produces: one length byte, the class name, then the graphic's own data.
void TPicture::ReadData(TStream* Stream) {
    Byte Length = 0;
    Stream->ReadBuffer(&Length, 1);
    AnsiString Name(Length, '\0');
    if (Length > 0) Stream->ReadBuffer(Name.data(), Length);
    // The registered picture formats first, then every registered class.
    TGraphicClass Class = nullptr;
    for (const TFileFormat& F : FileFormats())
        if (F.Class->ClassNameIs(Name)) Class = F.Class;
    if (Class == nullptr) Class = FindClass(Name);
    // The name comes from the stream and may belong to some other registered class, so the
    // ancestry is checked before the cast to TGraphic.
    if (!Class->InheritsFrom(TGraphic::ClassRef())) throw EInvalidGraphic("Invalid graphic format");
    std::unique_ptr<TGraphic> NewGraphic(static_cast<TGraphic*>(Class->NewInstance()));
    NewGraphic->ReadData(Stream);
    TakeGraphic(std::move(NewGraphic));
}

void TPicture::WriteData(TStream* Stream) {
    const AnsiString Name = FGraphic->ClassName();
    // The length is a single byte, so a class name can have at most 255 characters.
    const Byte Length = static_cast<Byte>(Name.size());
    Stream->WriteBuffer(&Length, 1);
    Stream->WriteBuffer(Name.data(), Length);
    FGraphic->WriteData(Stream);
}

// ------------------------------------------------------------------ pictures that cannot be drawn
namespace {

// 10000 as "10,000".
AnsiString GroupedThousands(Integer Value) {
    AnsiString Digits = IntToStr(Value), Text;
    for (size_t I = 0; I < Digits.size(); ++I) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before the
        // 2 and one before the 5. The check for '-' keeps -100 from becoming "-,100".
        if (I > 0 && (Digits.size() - I) % 3 == 0 && Digits[I - 1] != '-') Text += ',';
        Text += Digits[I];
    }
    return Text;
}

// The side of the bitmap a picture is tried on: small enough to cost
// little, large enough that a JPEG is decoded at its smallest scale.
constexpr Integer PictureTrialSide = 16;

} // namespace

// Limits the number of pixels and not the single sides, and a picture of exactly MaxPicturePixels
// still passes. The product is taken in 64 bits, as 65536 x 65536 would not fit in 32, and
// negative sides count as 0 instead of turning into huge unsigned values.
bool PictureSizeTooLarge(Integer Width, Integer Height) {
    return UInt64(std::max<Integer>(Width, 0)) * UInt64(std::max<Integer>(Height, 0)) > MaxPicturePixels;
}

// The size is mentioned only when both sides are positive. The limit is written out in the text,
// so it has to be kept in step with MaxPicturePixels by hand.
AnsiString PictureTooLargeText(const AnsiString& Name, Integer Width, Integer Height) {
    AnsiString Text = "The picture";
    if (!Name.empty()) Text += " " + Name;
    if (Width > 0 && Height > 0)
        Text += " (" + GroupedThousands(Width) + " x " + GroupedThousands(Height) + " pixels)";
    return Text + " is larger than 8,192 x 8,192 pixels and cannot be drawn.";
}

AnsiString PictureNotDrawnText(const AnsiString& Name, const AnsiString& Reason) {
    AnsiString Text = "The picture";
    if (!Name.empty()) Text += " " + Name;
    Text += " cannot be drawn";
    if (!Reason.empty()) {
        Text += ": " + Reason;
        // A reason that already ends a sentence gets no second full stop.
        if (Text.back() != '.' && Text.back() != '!' && Text.back() != '?') Text += '.';
    } else
        Text += '.';
    return Text;
}

// Tells failures caused by the picture's data or by scarce resources from other exceptions, which
// PictureNotDrawnReason passes on to its caller.
bool IsPictureDrawFailure(const std::exception& E) {
    return dynamic_cast<const EInvalidGraphic*>(&E) != nullptr ||
           dynamic_cast<const EOutOfResources*>(&E) != nullptr ||
           dynamic_cast<const EOutOfMemory*>(&E) != nullptr ||
           dynamic_cast<const std::bad_alloc*>(&E) != nullptr;
}

// Finds out by drawing the graphic on a small bitmap. An empty result means that it can be drawn
// or that there is nothing to draw. The size is checked first, so an oversized picture is refused
// without being decoded.
AnsiString PictureNotDrawnReason(TGraphic* Graphic, const AnsiString& Name) {
    if (!Graphic || Graphic->GetEmpty()) return AnsiString();
    const Integer W = Graphic->GetWidth(), H = Graphic->GetHeight();
    if (PictureSizeTooLarge(W, H)) return PictureTooLargeText(Name, W, H);
    try {
        // Each side is held between 1 and 16, so a picture of 4000 x 10 is tried on 16 x 10.
        TBitmap Trial(std::clamp<Integer>(W, 1, PictureTrialSide),
                      std::clamp<Integer>(H, 1, PictureTrialSide));
        Graphic->Draw(Trial.GetCanvas(), TRect{0, 0, Trial.GetWidth(), Trial.GetHeight()});
    } catch (const std::exception& E) {
        if (!IsPictureDrawFailure(E)) throw;
        const auto* Failure = dynamic_cast<const Exception*>(&E);
        // std::bad_alloc does not derive from Exception and so has no message to show, which is
        // why a fixed text takes its place.
        return PictureNotDrawnText(Name, Failure ? Failure->GetMessage() : AnsiString("not enough memory"));
    }
    return AnsiString();
}
