// The animated cursor as a graphic: steps, the timer, drawing, conversion.
#include "controls/JvAni.h"

#include "controls/JvColorReduction.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Icons.h"

#include <algorithm>
#include <memory>

namespace {

// The constructor runs during static initialisation and the destructor at shutdown, so linking
// this unit in is enough for TPicture to know the "ani" extension.
struct TAniRegistration {
    TAniRegistration() {
        TPicture::RegisterFileFormat("ani", "ANI Image", TJvAni::ClassRef());
        RegisterClass(TJvAni::ClassRef());
    }
    ~TAniRegistration() { TPicture::UnregisterGraphicClass(TJvAni::ClassRef()); }
};
const TAniRegistration Registration;

} // namespace

// ------------------------------------------------------------------ frame
TJvIconFrame::~TJvIconFrame() {
    // Frames in FImages own their icon; the step view only borrows one of theirs and must not
    // delete it.
    if (FOwnsIcon) delete FIcon;
}

void TJvIconFrame::Assign(TPersistent* Source) {
    auto* F = dynamic_cast<TJvIconFrame*>(Source);
    if (F == nullptr) {
        inherited::Assign(Source);
        return;
    }
    // The frame gets a TIcon object of its own rather than the source's pointer, so either frame
    // can be deleted without leaving the other with a dead icon.
    if (FIcon == nullptr) {
        FIcon = new TIcon();
        FOwnsIcon = true;
    }
    if (F->FIcon != nullptr) FIcon->Assign(F->FIcon);
    FIsIcon = F->FIsIcon;
    FHotSpot = F->FHotSpot;
    FRate = F->FRate;
}

// ------------------------------------------------------------------ graphic
TJvAni::TJvAni() {
    FTimer = new TTimer(nullptr);
    FTimer->SetEnabled(false);
    // Equals RateToInterval(0), the delay for a rate of zero.
    FTimer->SetInterval(100);
    FTimer->SetOnTimer(TNotifyEvent(this, &TJvAni::AdvanceStep));
    FStepView = new TJvIconFrame(0);
    // StepFrames points this view at icons that belong to FImages, so ownership is switched off
    // once here.
    FStepView->FOwnsIcon = false;
}

TJvAni::~TJvAni() {
    ResetAni();
    delete FTimer;
    // ResetAni has already deleted the icon this may point to, so the pointer is dropped before
    // the view goes.
    FStepView->FIcon = nullptr;
    delete FStepView;
}

// Clears the data without calling Changed, which makes it usable for cleaning up after a failure;
// EmptyAni is the variant that notifies. The timer is left alone: if it is running, its next tick
// finds no steps and ApplyStepDelay stops it. Icons obtained earlier from StepFrames or IconImages
// are invalid afterwards.
void TJvAni::ResetAni() {
    for (TJvIconFrame* F : FImages)
        delete F;
    FImages.clear();
    FRates.clear();
    FSequence.clear();
    FStepCount = 0;
    FName.clear();
    FArtist.clear();
    FHeader = TAniHeader{};
    FSourceColorCount = 0;
    FCurrentStep = -1;
}

void TJvAni::EmptyAni() {
    if (FImages.empty()) return;
    ResetAni();
    Changed(this);
}

// Maps a step to an image through FSequence, or one to one when there is none. With the sequence
// 0, 1, 2, 1, step 3 shows image 1 but takes its rate from FRates[3], because rates belong to
// steps and not to images.
TJvIconFrame* TJvAni::StepFrames(Integer Index) {
    if (Index < 0 || Index >= FStepCount) return nullptr;
    // A sequence entry outside the images names no image.
    std::size_t Image = static_cast<std::size_t>(Index);
    if (!FSequence.empty()) {
        if (static_cast<std::size_t>(Index) >= FSequence.size()) return nullptr;
        Image = FSequence[static_cast<std::size_t>(Index)];
    }
    if (Image >= FImages.size()) return nullptr;
    const TJvIconFrame* Source = FImages[Image];
    FStepView->FIcon = Source->FIcon;
    FStepView->FHotSpot = Source->FHotSpot;
    FStepView->FIsIcon = Source->FIsIcon;
    // A missing rate is the header's.
    FStepView->FRate = static_cast<Integer>(static_cast<std::size_t>(Index) < FRates.size()
                                                ? FRates[static_cast<std::size_t>(Index)]
                                                : FHeader.JifRate);
    return FStepView;
}

// Index counts distinct images and bypasses the sequence, unlike the index of StepFrames.
TIcon* TJvAni::IconImages(Integer Index) const {
    if (Index < 0 || Index >= GetImageCount()) return nullptr;
    return FImages[static_cast<std::size_t>(Index)]->FIcon;
}

void TJvAni::SetCurrentStep(Integer Value) {
    // Setting the same step again raises no Changed, so an animation with a single step does not
    // trigger repaints on every tick.
    if (Value == FCurrentStep || Value < 0 || Value >= FStepCount) return;
    FCurrentStep = Value;
    Changed(this);
}

bool TJvAni::GetPlaying() const {
    // The timer's enabled flag is the whole playing state; there is no separate field to keep in
    // step with it.
    return FTimer->GetEnabled();
}

void TJvAni::SetPlaying(bool Value) {
    FTimer->SetEnabled(Value);
}

Cardinal TJvAni::RateToInterval(std::uint32_t Rate) {
    // The product is formed in 64 bits because it would overflow 32 bits for rates above 42949672.
    // A rate of 10 gives 1000 / 6 = 166 ms and a rate of 1 gives 16 ms, so only a rate of 0
    // reaches the fallback.
    const std::uint64_t Ms = static_cast<std::uint64_t>(Rate) * 100 / 6;
    return Ms == 0 ? 100 : static_cast<Cardinal>(std::min<std::uint64_t>(Ms, 0xFFFFFFFFu));
}

void TJvAni::ApplyStepDelay() {
    if (FCurrentStep < 0 || FCurrentStep >= FStepCount) {
        SetPlaying(false);
        return;
    }
    TJvIconFrame* F = StepFrames(FCurrentStep);
    // A step that names no image still takes up time, at the header's rate.
    FTimer->SetInterval(RateToInterval(F ? static_cast<std::uint32_t>(F->FRate) : FHeader.JifRate));
}

// The timer is off while the step changes and is started again with the new step's interval. From
// step -1 the first tick goes to 0, and with four steps 3 is followed by 0. Without steps the
// current step stays -1 and the timer stays off.
void TJvAni::AdvanceStep(TObject*) {
    FTimer->SetEnabled(false);
    if (FStepCount > 0) SetCurrentStep((FCurrentStep + 1) % FStepCount);
    ApplyStepDelay();
    if (FCurrentStep >= 0) FTimer->SetEnabled(true);
}

Integer TJvAni::GetWidth() const {
    // StepFrames is not const because it rewrites the shared view; the animation's own data is not
    // changed by the call.
    TJvIconFrame* F = const_cast<TJvAni*>(this)->StepFrames(FCurrentStep);
    return F && F->FIcon ? F->FIcon->GetWidth() : 0;
}

Integer TJvAni::GetHeight() const {
    TJvIconFrame* F = const_cast<TJvAni*>(this)->StepFrames(FCurrentStep);
    return F && F->FIcon ? F->FIcon->GetHeight() : 0;
}

void TJvAni::SetWidth(Integer) {
    throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

void TJvAni::SetHeight(Integer) {
    throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

void TJvAni::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (FImages.empty()) return;
    TJvIconFrame* F = StepFrames(FCurrentStep);
    if (F == nullptr || F->FIcon == nullptr || F->FIcon->GetEmpty()) return;
    ACanvas->Draw(Rect.Left, Rect.Top, F->FIcon);
}

void TJvAni::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        EmptyAni();
        return;
    }
    auto* A = dynamic_cast<TJvAni*>(Source);
    if (A == nullptr) {
        inherited::Assign(Source);
        return;
    }
    // Without this test EmptyAni would wipe the very data about to be copied.
    if (A == this) return;
    EmptyAni();
    // If copying an image throws, the half-filled copy is cleared instead of being left with steps
    // whose images are absent.
    ScopeFailGuard Failed([this] { ResetAni(); });
    FHeader = A->FHeader;
    FName = A->FName;
    FArtist = A->FArtist;
    FSourceColorCount = A->FSourceColorCount;
    FStepCount = A->FStepCount;
    FRates = A->FRates;
    FSequence = A->FSequence;
    for (TJvIconFrame* S : A->FImages) {
        auto F = std::make_unique<TJvIconFrame>(static_cast<Integer>(A->FHeader.JifRate));
        F->Assign(S);
        FImages.push_back(F.release());
    }
    // Set directly rather than through SetCurrentStep, so that the single Changed below announces
    // the complete copy.
    FCurrentStep = A->FCurrentStep;
    SetPlaying(A->GetPlaying());
    Changed(this);
}

void TJvAni::AssignTo(TPersistent* Dest) {
    if (auto* Icon = dynamic_cast<TIcon*>(Dest)) {
        TJvIconFrame* F = StepFrames(FCurrentStep);
        Icon->Assign(F ? F->FIcon : nullptr);
    } else if (auto* B = dynamic_cast<TBitmap*>(Dest)) {
        // The strip's background is the target bitmap's own brush colour, read before the bitmap's
        // contents are replaced.
        BuildStripBitmap(B, B->GetCanvas()->GetBrush()->GetColor(), false, true);
    } else {
        inherited::AssignTo(Dest);
    }
}

void TJvAni::BuildStripBitmap(TBitmap* Bitmap, TColor Background, bool Vertical, bool ReduceColors) {
    if (FImages.empty()) {
        Bitmap->Assign(nullptr);
        return;
    }
    TIcon* First = FImages[0]->FIcon;
    // Every cell has the size of the first image. Four steps of 32 x 32 side by side make a strip
    // of 128 x 32, with step 2 at X = 64.
    const Integer W = First->GetWidth(), H = First->GetHeight();
    TBitmap Strip;
    Strip.SetPixelFormat(pf24bit);
    Strip.SetSize(Vertical ? W : W * FStepCount, Vertical ? H * FStepCount : H);
    Strip.GetCanvas()->GetBrush()->SetColor(Background);
    Strip.GetCanvas()->FillRect(TRect{0, 0, Strip.GetWidth(), Strip.GetHeight()});
    const Integer Saved = FCurrentStep;
    for (Integer I = 0; I < FStepCount; ++I) {
        // Draw paints whatever FCurrentStep names, so the field is moved directly, without
        // Changed, and put back after the loop. A step without an image leaves its cell in the
        // background colour.
        FCurrentStep = I;
        const Integer X = Vertical ? 0 : I * W, Y = Vertical ? I * H : 0;
        Draw(Strip.GetCanvas(), TRect{X, Y, X + W, Y + H});
    }
    FCurrentStep = Saved;
    if (!ReduceColors) {
        Bitmap->Assign(&Strip);
        return;
    }
    // The count is 0 when no image had a depth of 1, 4 or 8 bits, so 16 is the lower bound: 0 and
    // 2 become 16, while 256 stays.
    std::unique_ptr<TMemoryStream> S(ReduceBitmapColors(&Strip, std::max<Integer>(FSourceColorCount, 16)));
    Bitmap->LoadFromStream(S.get());
}

// ------------------------------------------------------------------ streams
void TJvAni::LoadFromStream(TStream* Stream) {
    const Int64 Left = Stream->GetSize() - Stream->GetPosition();
    std::vector<Byte> Data(static_cast<std::size_t>(std::max<Int64>(Left, 0)));
    if (!Data.empty()) Stream->ReadBuffer(Data.data(), static_cast<LongInt>(Data.size()));
    // With nothing left in the stream no error is raised, and an animation loaded before goes back
    // to step 0.
    if (!Data.empty()) ReadRiffStream(Data);
    // A load over existing images resets the step to -1, so moving to 0 counts as a change and
    // notifies.
    if (FStepCount > 0) SetCurrentStep(0);
}

void TJvAni::LoadFromFile(const AnsiString& FileName) {
    // Set up before the file is opened, so a failure to open it also clears the former animation.
    ScopeFailGuard Failed([this] { ResetAni(); });
    TFileStream S(FileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(&S);
}

void TJvAni::SaveToStream(TStream* Stream) {
    if (FImages.empty()) throw EInvalidGraphicOperation("Invalid image");
    WriteRiffStream(Stream);
}

void TJvAni::LoadFromClipboardFormat(UINT) {
    throw EInvalidGraphicOperation("Clipboard does not support Icons");
}

void TJvAni::SaveToClipboardFormat() {
    throw EInvalidGraphicOperation("Clipboard does not support Icons");
}
