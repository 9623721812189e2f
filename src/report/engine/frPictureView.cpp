// Picture objects (see frPictureView.h).
#include "report/engine/frPictureView.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frInterpretator.h"
#include "report/engine/frLocale.h"
#include "report/engine/frParser.h"
#include "report/engine/frVariables.h"

#include "platform/db/BlobField.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Icons.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Metafile.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr Integer TextPicture = 55228;
constexpr Byte gkNone = 0, gkBitmap = 1, gkMetafile = 2, gkIcon = 3, gkJPEG = 4;

// The pictures of the live picture objects by their script handles. Never
// destroyed: a report held by a static object is destroyed at exit, possibly
// after a table of static storage would be.
std::map<Integer, TPicture*>& LivePictures() {
    static auto* Table = new std::map<Integer, TPicture*>;
    return *Table;
}
Integer NextHandle = 0;

Byte GraphicKind(const TGraphic* G) {
    if (!G) return gkNone;
    if (dynamic_cast<const TBitmap*>(G)) return gkBitmap;
    if (dynamic_cast<const TMetafile*>(G)) return gkMetafile;
    if (dynamic_cast<const TIcon*>(G)) return gkIcon;
    if (dynamic_cast<const TJPEGImage*>(G)) return gkJPEG;
    return gkNone;
}

std::unique_ptr<TGraphic> NewGraphic(Byte Kind) {
    switch (Kind) {
    case gkBitmap:
        return std::make_unique<TBitmap>();
    case gkMetafile:
        return std::make_unique<TMetafile>();
    case gkIcon:
        return std::make_unique<TIcon>();
    case gkJPEG:
        return std::make_unique<TJPEGImage>();
    default:
        return nullptr;
    }
}

Byte BlobKind(Byte BlobType) {
    switch (BlobType) {
    case btJPG:
        return gkJPEG;
    case btICO:
        return gkIcon;
    case btWMF:
        return gkMetafile;
    default:
        return gkBitmap;
    }
}

// The largest file a picture can come from: the bitmap and metafile readers
// take at most 256 MiB of pixels or records, and headers and a palette add
// a few kilobytes.
constexpr Int64 MaxPictureFileBytes = (Int64(1) << 28) + (Int64(1) << 16);
// Cancel is looked at after every this many bytes read.
constexpr Int64 PicturePollBytes = Int64(1) << 20;

// A regular file opened for reading, or -1 when Name is anything else or
// does not open. A script names any path: a FIFO or a device named like a
// picture would block the build for ever where no Cancel reaches it, so
// nothing else is opened, and the file is opened without waiting (and
// checked again once open, in case the name changed meanwhile). Size is
// what the file says it holds.
int OpenRegularFile(const AnsiString& Name, Int64& Size) {
    const std::string Path = PathToOS(Name);
    struct stat St {};
    if (Path.empty() || ::stat(Path.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return -1;
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) return -1;
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
        ::close(Fd);
        return -1;
    }
    Size = Int64(St.st_size);
    return Fd;
}

// Size bytes of Fd at most: a file the kernel makes as it is read (those of
// /proc say they hold nothing) gives no more than it said, and a file that
// grows meanwhile no more than it had. A Cancel seen while a large file is
// read ends the read (EAbort).
std::unique_ptr<TMemoryStream> ReadPictureFile(int Fd, Int64 Size) {
    auto Data = std::make_unique<TMemoryStream>();
    Data->SetSize(Size);
    Data->SetPosition(0);
    THandleStream File(Fd);
    Int64 Done = 0, NextPoll = PicturePollBytes;
    while (Done < Size) {
        const LongInt Got = File.Read(static_cast<char*>(Data->GetMemory()) + Done,
                                      LongInt(std::min<Int64>(Size - Done, 65536)));
        if (Got <= 0) break;
        Done += Got;
        if (Done >= NextPoll) {
            NextPoll += PicturePollBytes;
            if (DocMode == 1 && ScriptStopPolled()) Abort();
        }
    }
    Data->SetSize(Done);
    Data->SetPosition(0);
    return Data;
}

Integer Div(Integer A, Integer B) {
    return A / B; // toward zero, as div
}

// Bytes of a memory stream read where they lie: a graphic loads from the
// page's own stream without a copy between.
class TMemoryView : public TCustomMemoryStream {
public:
    TMemoryView(const void* Data, Int64 Size) { SetPointer(const_cast<void*>(Data), Size); }
    LongInt Write(const void*, LongInt) override { return 0; }
};
} // namespace

TPicture* frPictureOfHandle(Integer Handle) {
    auto It = LivePictures().find(Handle);
    return It == LivePictures().end() ? nullptr : It->second;
}

TfrPictureView::TfrPictureView() : Picture(new TPicture), FHandle(++NextHandle) {
    Kind = gtPicture;
    Flags = flStretched | flPictRatio;
    BaseName = "Picture";
    LivePictures()[FHandle] = Picture;
    if (TfrVariables* C = frScriptConstants()) {
        C->SetVariable("btBMP", int(btBMP));
        C->SetVariable("btJPG", int(btJPG));
        C->SetVariable("btICO", int(btICO));
        C->SetVariable("btWMF", int(btWMF));
    }
}

TfrPictureView::~TfrPictureView() {
    LivePictures().erase(FHandle);
    delete Picture;
}

void TfrPictureView::DefineProperties() {
    inherited::DefineProperties();
    AddProperty("Picture", frdtHasEditor, frHookedEditor(&TfrEditorHooks::Picture));
    AddProperty("Stretched", frdtBoolean);
    AddProperty("Center", frdtBoolean);
    AddProperty("KeepAspect", frdtBoolean);
    AddProperty("DataField", frdtOneObject | frdtHasEditor | frdtString,
                frHookedEditor(&TfrEditorHooks::DataField));
    AddEnumProperty("BlobType", "btBMP;btJPG;btICO;btWMF", {0, 1, 2, 3});
}

void TfrPictureView::SetPropValue(const AnsiString& AName, const Variant& Value) {
    inherited::SetPropValue(AName, Value);
    AnsiString N = UpperCase(AName);
    auto Bit = [&](Word Mask) { Flags = Value.AsBoolean() ? Word(Flags | Mask) : Word(Flags & ~Mask); };
    if (N == "CENTER")
        Bit(flPictCenter);
    else if (N == "KEEPASPECT")
        Bit(flPictRatio);
    else if (N == "BLOBTYPE")
        BlobType = Byte(Value.AsInteger());
    else if (N == "PICTURE") {
        // A script's number is trusted only as a handle of a live picture.
        TPicture* Source = frPictureOfHandle(Value.AsInteger());
        if (!Source) throw EInvalidGraphicOperation("Invalid picture reference " + VarToStr(Value));
        if (Source != Picture) Picture->Assign(Source);
    }
}

Variant TfrPictureView::GetPropValue(const AnsiString& AName) {
    Variant Result = inherited::GetPropValue(AName);
    if (!VarIsEmpty(Result)) return Result;
    AnsiString N = UpperCase(AName);
    if (N == "CENTER") return Variant((Flags & flPictCenter) != 0);
    if (N == "KEEPASPECT") return Variant((Flags & flPictRatio) != 0);
    if (N == "BLOBTYPE") return Variant(int(BlobType));
    if (N == "PICTURE") return Variant(int(FHandle));
    return Result;
}

Variant TfrPictureView::DoMethod(const AnsiString& MethodName, const Variant& Par1, const Variant& Par2,
                                 const Variant& Par3) {
    Variant Result = inherited::DoMethod(MethodName, Par1, Par2, Par3);
    if (!VarIsEmpty(Result) || MethodName != "LOADFROMFILE") return Result;
    AnsiString FileName;
    if (TfrParser* Parser = frParser())
        FileName = VarToStr(Parser->CalcExpression(VarToStr(Par1)));
    else
        FileName = VarToStr(Par1);
    Int64 Size = 0;
    const int Fd = FileName.empty() ? -1 : OpenRegularFile(FileName, Size);
    if (Fd < 0) {
        Picture->SetGraphic(nullptr);
        return Variant(true);
    }
    ScopeGuard Close([Fd] { ::close(Fd); });
    // The name says what the file must be before any of it is read.
    AnsiString Ext = ExtractFileExt(FileName);
    if (!Ext.empty()) Ext = Ext.substr(1);
    TGraphicClass Class = TPicture::FindGraphicClass(Ext);
    if (!Class) throw EInvalidGraphic("Unknown picture file extension (.%s)", {Ext});
    if (Size > MaxPictureFileBytes)
        throw EInvalidGraphic("Picture file too large: a picture is read from at most " +
                              IntToStr(MaxPictureFileBytes) + " bytes");
    std::unique_ptr<TMemoryStream> Data = ReadPictureFile(Fd, Size);
    std::unique_ptr<TGraphic> G(static_cast<TGraphic*>(Class->NewInstance()));
    G->LoadFromStream(Data.get());
    Picture->SetGraphic(G.get());
    return Variant(true);
}

TRect TfrPictureView::PictureRect() const {
    TGraphic* G = Picture->GetGraphic();
    TRect R = PaintRect;
    if (!G) return R;
    const Integer PW = G->GetWidth(), PH = G->GetHeight();
    const Integer RectW = PaintRect.Right - PaintRect.Left, RectH = PaintRect.Bottom - PaintRect.Top;
    if (Flags & flStretched) {
        if ((Flags & flPictRatio) && PW > 0 && PH > 0) {
            Double KX = Double(Width) / PW, KY = Double(Height) / PH;
            if (KX >= KY)
                R.Right = R.Left + Integer(Round(PW * KY));
            else
                R.Bottom = R.Top + Integer(Round(PH * KX));
            if (Flags & flPictCenter)
                OffsetRect(&R, Div(RectW - (R.Right - R.Left), 2), Div(RectH - (R.Bottom - R.Top), 2));
        }
        return R;
    }
    const Integer SW = Integer(Round(PW * ScaleX)), SH = Integer(Round(PH * ScaleY));
    if (Flags & flPictCenter) OffsetRect(&R, Div(RectW - SW, 2), Div(RectH - SH, 2));
    R.Right = R.Left + SW;
    R.Bottom = R.Top + SH;
    return R;
}

namespace {
Integer ClampedInt(Int64 V) {
    return Integer(std::clamp<Int64>(V, INT32_MIN, INT32_MAX));
}
// As the object's drawing rounds its scaled edges.
Integer RoundedEdge(Double X) {
    if (!std::isfinite(X)) return 0;
    return Integer(Round(std::clamp<Double>(X, INT32_MIN, INT32_MAX)));
}
} // namespace

// The object's own rectangle as a drawing fills and frames it (between
// CalcGaps and RestoreCoord): from its scaled left and top to its scaled
// right and bottom edges, and one pixel more, as PaintRect reaches.
TRect TfrPictureView::FilledRect() const {
    const Int64 R = RoundedEdge((Double(SavedBounds.Left) + SavedBounds.Width) * ScaleX + OffsetX);
    const Int64 B = RoundedEdge((Double(SavedBounds.Top) + SavedBounds.Height) * ScaleY + OffsetY);
    return TRect{Left, Top, ClampedInt(std::max<Int64>(R, Int64(Left) + Width) + 1),
                 ClampedInt(std::max<Int64>(B, Int64(Top) + Height) + 1)};
}

TRect TfrPictureView::OpaqueRect() {
    auto* Jpeg = dynamic_cast<TJPEGImage*>(Picture->GetGraphic());
    if (!Jpeg || !Jpeg->GetOpaque() || FDrawFailed || BandAlign != baNone || OnPrinter) return TRect{};
    CalcGaps();
    // Only inside the object's own rectangle: a page draws an object where
    // that shows, so the picture is drawn wherever what it covers would show.
    TRect R;
    const TRect P = PictureRect(), Own = FilledRect();
    const bool Any = IntersectRect(&R, &P, &Own);
    RestoreCoord();
    return Any ? R : TRect{};
}

TRect TfrPictureView::DrawnReach() {
    CalcGaps();
    const TRect Own = FilledRect();
    TRect Reach{};
    auto Add = [&](const TRect& R) {
        if (R.Right <= R.Left || R.Bottom <= R.Top) return;
        if (Reach.Right <= Reach.Left)
            Reach = R;
        else
            UnionRect(&Reach, &Reach, &R);
    };
    // The fill, as ShowBackground draws it.
    if (FillColor != clNoColor) Add(TRect{Own.Left, Own.Top, Own.Right - 1, Own.Bottom - 1});
    // Frame lines of any style, with their ends, reach one and a half
    // widths out at most.
    if (FrameTyp & 0xF) {
        const Integer Margin =
            ClampedInt(Int64(std::ceil(std::min<Double>(std::abs(Double(FrameWidth)) * 1.5, 1e9))) + 2);
        Add(TRect{ClampedInt(Int64(Own.Left) - Margin), ClampedInt(Int64(Own.Top) - Margin),
                  ClampedInt(Int64(Own.Right) + Margin), ClampedInt(Int64(Own.Bottom) + Margin)});
    }
    TGraphic* G = Picture->GetGraphic();
    if (G && !G->GetEmpty()) {
        const TRect P = PictureRect();
        Add(TRect{std::min(P.Left, P.Right), std::min(P.Top, P.Bottom), std::max(P.Left, P.Right),
                  std::max(P.Top, P.Bottom)});
    }
    RestoreCoord();
    // Nothing drawn: nothing to spare either.
    return Reach.Right > Reach.Left ? Reach : Own;
}

std::vector<TfrCoverage> frCoveredPictures(const std::vector<TfrView*>& Objects) {
    std::vector<TfrCoverage> Result(Objects.size(), fcDrawn);
    // The opaque rectangles of the pictures after the one looked at, with
    // the index of each one's picture; one inside another adds nothing.
    std::vector<std::pair<TRect, size_t>> Covers;
    auto Inside = [](const TRect& In, const TRect& Out) {
        return In.Left >= Out.Left && In.Top >= Out.Top && In.Right <= Out.Right && In.Bottom <= Out.Bottom;
    };
    for (size_t I = Objects.size(); I-- > 0;) {
        // A class of its own may draw otherwise.
        if (!Objects[I] || Objects[I]->ClassType() != TfrPictureView::ClassRef()) continue;
        auto* P = static_cast<TfrPictureView*>(Objects[I]);
        if (P->BandAlign != baNone) continue;
        const TRect Reach = P->DrawnReach();
        const auto Under =
            std::find_if(Covers.begin(), Covers.end(), [&](const auto& C) { return Inside(Reach, C.first); });
        if (Under != Covers.end()) {
            Result[I] = fcCovered;
            Result[Under->second] = fcCovers;
            continue;
        }
        const TRect Opaque = P->OpaqueRect();
        if (Opaque.Right <= Opaque.Left) continue;
        if (std::none_of(Covers.begin(), Covers.end(),
                         [&](const auto& C) { return Inside(Opaque, C.first); }))
            Covers.emplace_back(Opaque, I);
    }
    return Result;
}

void TfrPictureView::DrawGraphic(TGraphic* G, const TRect& R) {
    if (!OnPrinter || dynamic_cast<TMetafile*>(G)) {
        Canvas->StretchDraw(R, G);
        return;
    }
    if (dynamic_cast<TIcon*>(G)) return; // icons are not printed
    // Printers take pictures as device-independent bits, no more of them
    // than the printed rectangle shows (a JPEG then decodes no larger).
    const Integer BW = std::max<Integer>(1, std::min<Integer>(G->GetWidth(), std::abs(R.Right - R.Left)));
    const Integer BH = std::max<Integer>(1, std::min<Integer>(G->GetHeight(), std::abs(R.Bottom - R.Top)));
    TBitmap B(BW, BH);
    B.SetPixelFormat(pf24bit);
    if (BW == G->GetWidth() && BH == G->GetHeight())
        B.GetCanvas()->Draw(0, 0, G);
    else
        B.GetCanvas()->StretchDraw(TRect{0, 0, BW, BH}, G);
    auto* Bits = dynamic_cast<TBitmap*>(G);
    bool Mono = Bits && Bits->GetMonochrome();
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = B.GetWidth();
    Info.bmiHeader.biHeight = -B.GetHeight();
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(B.GetWidth()) * B.GetHeight());
    for (Integer Y = 0; Y < B.GetHeight(); ++Y)
        for (Integer X = 0; X < B.GetWidth(); ++X) {
            COLORREF C = B.PixelAt(X, Y);
            Pixels[static_cast<std::size_t>(Y) * B.GetWidth() + X] =
                (GetRValue(C) << 16) | (GetGValue(C) << 8) | GetBValue(C);
        }
    HDC DC = Canvas->GetHandle();
    int OldMode = SetStretchBltMode(DC, Mono ? BLACKONWHITE : COLORONCOLOR);
    StretchDIBits(DC, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, 0, 0, B.GetWidth(), B.GetHeight(),
                  Pixels.data(), &Info, DIB_RGB_COLORS, SRCCOPY);
    SetStretchBltMode(DC, OldMode);
}

void frDrawPlaceholder(TCanvas* Canvas, const TRect& Clip, Integer Left, Integer Top,
                       const AnsiString& Text) {
    TFont* F = Canvas->GetFont();
    F->SetName("Arial");
    F->SetSize(8);
    F->SetStyle(TFontStyles{});
    F->SetColor(clBlack);
    Canvas->TextRect(Clip, Left + 20, Top + 3, Text);
    TBitmap Empty;
    if (HBITMAP Handle = GetReportLocale()->LoadBitmap("FR_EMPTY")) {
        Empty.SetHandle(Handle);
        Empty.SetTransparent(true);
        Canvas->Draw(Left + 1, Top + 2, &Empty);
    }
}

AnsiString frPictureTooLargeText(const AnsiString& Name, Integer Width, Integer Height) {
    return PictureTooLargeText(Name, Width, Height);
}

bool frPictureSizeTooLarge(Integer Width, Integer Height) {
    return PictureSizeTooLarge(Width, Height);
}

void TfrPictureView::DrawPlaceholder() {
    frDrawPlaceholder(Canvas, PaintRect, Left, Top, LoadReportString(TextPicture));
}

void TfrPictureView::Draw(TCanvas* ACanvas) {
    BeginDraw(ACanvas);
    CalcGaps();
    ShowBackground();
    if (!DisableDrawing && Canvas) {
        TGraphic* G = Picture->GetGraphic();
        bool Shown = false;
        FDrawFailed = false;
        FTooLarge = false;
        if (G && !G->GetEmpty()) {
            // A picture its data cannot make (a JPEG whose header claims far
            // more than its bytes hold) or the memory cannot hold shows as an
            // empty one, page after page, and the objects after it are drawn.
            try {
                DrawGraphic(G, PictureRect());
                Shown = true;
            } catch (const EInvalidGraphic&) {
            } catch (const EOutOfResources&) {
            } catch (const EOutOfMemory&) {
            } catch (const std::bad_alloc&) {
            }
            FDrawFailed = !Shown;
            FTooLarge = FDrawFailed && frPictureSizeTooLarge(G->GetWidth(), G->GetHeight());
        }
        // A picture refused for its size shows what the designer shows, on
        // the screen and on paper alike: a blank would pass for an empty one.
        if (!Shown && (DocMode != 1 || FTooLarge)) DrawPlaceholder();
    }
    ShowFrame();
    RestoreCoord();
}

void TfrPictureView::GetBlob(TObject* BlobField) {
    auto* Field = dynamic_cast<TBlobField*>(BlobField);
    if (!Field) return;
    std::unique_ptr<TGraphic> G = NewGraphic(BlobKind(BlobType));
    // Emptied first: a value that does not load must not show the last record's picture.
    Picture->SetGraphic(nullptr);
    if (Field->GetIsNull()) return;
    TMemoryStream S;
    Field->SaveToStream(&S);
    S.SetPosition(0);
    G->LoadFromStream(&S);
    Picture->SetGraphic(G.get());
}

void TfrPictureView::SaveToStream(TStream* Stream) {
    inherited::SaveToStream(Stream);
    TGraphic* G = Picture->GetGraphic();
    Byte Kind = G && !G->GetEmpty() ? GraphicKind(G) : gkNone;
    WriteStreamByte(Stream, Kind);
    WriteStreamByte(Stream, BlobType);
    Int64 At = Stream->GetPosition();
    WriteStreamInteger(Stream, 0);
    if (Kind != gkNone) G->SaveToStream(Stream);
    Int64 End = Stream->GetPosition();
    Stream->SetPosition(At);
    WriteStreamInteger(Stream, Integer(End));
    Stream->SetPosition(End);
}

void TfrPictureView::LoadFromStream(TStream* Stream) {
    inherited::LoadFromStream(Stream);
    Byte Kind = ReadStreamByte(Stream);
    if (RecordVersion * 10 + RecordRevision > 10) BlobType = ReadStreamByte(Stream);
    Integer End = ReadStreamInteger(Stream);
    Picture->SetGraphic(nullptr);
    // The end position must lie after its own field and inside the stream.
    if (End < Stream->GetPosition() || End > Stream->GetSize()) throw EReadError("Invalid stream format");
    std::unique_ptr<TGraphic> G = NewGraphic(Kind);
    if (!G) {
        Stream->SetPosition(End);
        return;
    }
    const Int64 Start = Stream->GetPosition();
    auto* Memory = dynamic_cast<TCustomMemoryStream*>(Stream);
    if (Memory) {
        TMemoryView Data(static_cast<const Byte*>(Memory->GetMemory()) + Start, End - Start);
        Stream->SetPosition(End);
        G->LoadFromStream(&Data);
    } else {
        TMemoryStream Data;
        if (End > Start) Data.CopyFrom(Stream, End - Start);
        Stream->SetPosition(End);
        Data.SetPosition(0);
        G->LoadFromStream(&Data);
    }
    Picture->SetGraphic(G.get());
}

void TfrPictureView::ShowEditor() {
    frCallEditorHook(&TfrEditorHooks::Picture, this);
}

void TfrPictureView::DefinePopupMenu(TPopupMenu* Popup) {
    TfrView::DefinePopupMenu(Popup);
    frAddMenuFlag(Popup, this, LoadReportString(55197), flPictCenter);
    // Keeping the aspect ratio means something only for a stretched picture.
    const bool Stretched = (Flags & flStretched) != 0;
    TMenuItem* Ratio = frAddMenuFlag(Popup, this, LoadReportString(55198), flPictRatio);
    Ratio->SetEnabled(Stretched);
    Ratio->SetChecked(Stretched && (Flags & flPictRatio));
}
