// Metafile graphic and its recording canvas.
#include "platform/rtl/Stream.h"
#include "platform/vcl/Metafile.h"
#include "platform/win/Metafile.h"

#include <cmath>

namespace {
// Larger streams are no metafile this program could have written.
constexpr Int64 MaxMetafileBytes = 0x10000000;
} // namespace

// Takes over the bytes together with their kind and size, which must stay in step because Draw
// picks the player by FEnhanced. A null source clears the metafile, and other classes are left to
// the inherited method.
void TMetafile::Assign(TPersistent* Source) {
    if (auto* M = dynamic_cast<TMetafile*>(Source)) {
        if (M == this) return;
        FData = M->FData;
        FEnhanced = M->FEnhanced;
        FWidth = M->FWidth;
        FHeight = M->FHeight;
        Changed(this);
        return;
    }
    if (!Source) {
        Clear();
        return;
    }
    inherited::Assign(Source);
}

// Changes only the stated size. The recorded bytes stay as they are, and Draw scales to its
// rectangle anyway.
void TMetafile::SetWidth(Integer Value) {
    if (Value == FWidth) return;
    FWidth = Value;
    Changed(this);
}

void TMetafile::SetHeight(Integer Value) {
    if (Value == FHeight) return;
    FHeight = Value;
    Changed(this);
}

void TMetafile::Clear() {
    FData.clear();
    FEnhanced = true;
    FWidth = FHeight = 0;
    Changed(this);
}

// Tries the enhanced format first, then the Windows one. The fields are replaced only once one of
// them fits, so on false the old picture is still whole.
bool TMetafile::SetData(std::vector<std::uint8_t> Data) {
    TMetaFileInfo Info;
    bool Enhanced = GetEnhMetaFileInfo(Data.data(), Data.size(), Info);
    if (!Enhanced && !GetWinMetaFileInfo(Data.data(), Data.size(), Info)) return false;
    FData = std::move(Data);
    FEnhanced = Enhanced;
    FWidth = Info.Width;
    FHeight = Info.Height;
    Changed(this);
    return true;
}

// Works in one direction only: false converts enhanced data to a Windows metafile, while true, an
// empty metafile or one already converted leaves everything alone.
void TMetafile::SetEnhanced(bool Value) {
    if (Value || !FEnhanced || FData.empty()) return;
    const Integer W = FWidth, H = FHeight;
    if (SetData(EnhToWinMetaFileBits(FData.data(), FData.size()))) {
        // The size stands as it was, not its round trip through pixels.
        FWidth = W;
        FHeight = H;
    }
}

// Takes everything from the current position to the end of the stream. The size limit also keeps
// the cast to LongInt in range.
void TMetafile::LoadFromStream(TStream* Stream) {
    Int64 Size = Stream->GetSize() - Stream->GetPosition();
    if (Size < 0 || Size > MaxMetafileBytes) throw EInvalidGraphic("Invalid metafile");
    std::vector<std::uint8_t> Data(static_cast<std::size_t>(Size));
    // Read may deliver less than was asked for, so the buffer is cut to what really arrived before
    // it is parsed.
    Data.resize(static_cast<std::size_t>(Stream->Read(Data.data(), static_cast<LongInt>(Size))));
    if (!SetData(std::move(Data))) throw EInvalidGraphic("Invalid metafile");
}

void TMetafile::SaveToStream(TStream* Stream) {
    if (!FData.empty()) Stream->WriteBuffer(FData.data(), static_cast<LongInt>(FData.size()));
}

void TMetafile::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (FData.empty() || !ACanvas) return;
    HDC DC = ACanvas->GetHandle();
    if (FEnhanced)
        PlayEnhMetaFileBits(DC, FData.data(), FData.size(), &Rect);
    else
        PlayWinMetaFileBits(DC, FData.data(), FData.size(), &Rect);
}

// The metafile's size must be set beforehand, as it becomes the frame in units of 0.01 mm at 96
// pixels to the inch: 96 pixels give 2540, 200 give 5292. Without a size GDI derives the frame
// from what is drawn. The metafile is not owned and must outlive the canvas.
TMetafileCanvas::TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice) : FMetafile(AMetafile) {
    TRect Frame{0, 0, static_cast<LONG>(std::lround(AMetafile->GetWidth() * 2540.0 / 96)),
                static_cast<LONG>(std::lround(AMetafile->GetHeight() * 2540.0 / 96))};
    bool Sized = AMetafile->GetWidth() > 0 && AMetafile->GetHeight() > 0;
    SetHandle(CreateEnhMetaFileA(ReferenceDevice, nullptr, Sized ? &Frame : nullptr, nullptr));
}

TMetafileCanvas::~TMetafileCanvas() {
    // The handle is fetched before SetHandle forgets it, and the canvas's objects are taken out
    // before the recording is closed. Only then does the metafile receive the drawing.
    HDC DC = GetHandle();
    SetHandle(nullptr);
    std::vector<std::uint8_t> Data = CloseEnhMetaFileBits(DC);
    if (FMetafile) {
        Integer W = FMetafile->GetWidth(), H = FMetafile->GetHeight();
        if (FMetafile->SetData(std::move(Data)) && W > 0 && H > 0) {
            // The size asked for stands, not its round trip through 0.01 mm.
            FMetafile->SetWidth(W);
            FMetafile->SetHeight(H);
        }
    }
}

// Source and Dest must differ, because Dest is cleared before Source is drawn. The size is set
// before the canvas exists, as its constructor reads it, and Dest receives the recording when the
// canvas is destroyed on return.
void StretchMetafile(TMetafile* Source, TMetafile* Dest, Integer Width, Integer Height) {
    Dest->Clear();
    Dest->SetWidth(Width);
    Dest->SetHeight(Height);
    TMetafileCanvas Canvas(Dest, nullptr);
    Canvas.StretchDraw(TRect{0, 0, Width, Height}, Source);
}

// Reads the frame from the header again, since the metafile keeps only its width and height. Frame
// is untouched when the result is false.
bool GetMetafileFrame(const TMetafile* Metafile, TRect& Frame) {
    if (!Metafile || !Metafile->GetEnhanced() || Metafile->GetEmpty()) return false;
    TMetaFileInfo Info;
    if (!GetEnhMetaFileInfo(Metafile->GetData().data(), Metafile->GetData().size(), Info)) return false;
    Frame = Info.Frame;
    return true;
}

// Windows metafile header (after the placeable one of 22 bytes):
//   0 type u16 | 2 header words u16 (9) | 4 version u16 | 6 size in words u32
//   10 objects u16 | 12 largest record u32 | 16 parameters u16
// Mapping-mode record: size 4 words u32 | function 0x0103 u16 | mode u16.
std::vector<std::uint8_t> MetafileToAnisotropicWMF(const TMetafile* Metafile) {
    if (!Metafile || !Metafile->GetEnhanced() || Metafile->GetEmpty()) return {};
    const std::vector<std::uint8_t> Placeable =
        EnhToWinMetaFileBits(Metafile->GetData().data(), Metafile->GetData().size());
    constexpr std::size_t PlaceableSize = 22, HeaderSize = 18;
    if (Placeable.size() < PlaceableSize + HeaderSize) return {};
    std::vector<std::uint8_t> Out(Placeable.begin() + PlaceableSize, Placeable.end());
    const std::uint8_t MapMode[8] = {4, 0, 0, 0, 0x03, 0x01, MM_ANISOTROPIC, 0};
    Out.insert(Out.begin() + HeaderSize, MapMode, MapMode + sizeof(MapMode));
    // The header's size field counts 16-bit words and must include the 8 bytes added: 100
    // placeable bytes leave 78, grow to 86 and give 43. It is written low byte first.
    const std::uint32_t Words = std::uint32_t(Out.size() / 2);
    for (int I = 0; I < 4; ++I) Out[6 + I] = std::uint8_t(Words >> (8 * I));
    return Out;
}
