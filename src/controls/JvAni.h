// Animated cursors and icons: the RIFF "ACON" file's distinct images, its
// play sequence and per-step rates, stepped through on a timer.
//
// RIFF chunks: identifier 4 | size 4 (little-endian, bytes after the header)
// | contents | a pad byte when the size is odd. The file:
//   "RIFF" size "ACON"
//     "LIST" size "INFO"  "INAM" name\0, "IART" artist\0 (optional)
//     "anih" 36           header: nine 32-bit values: header size, image
//                         count, step count, width, height, bit count,
//                         planes, default rate (1/60 s), flags (bit 0: the
//                         images are icon resources)
//     "rate" 4 x steps    per-step rates (optional)
//     "seq " 4 x steps    per-step image indexes (optional)
//     "LIST" size "fram"  one "icon" chunk per image: an icon or cursor file
// Other chunks and lists of other types are skipped.
#pragma once

#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <vector>

class TIcon;
class TTimer;

// The "anih" header as stored.
struct TAniHeader {
    std::uint32_t Size = 0, Frames = 0, Steps = 0, Width = 0, Height = 0, BitCount = 0, Planes = 0,
                  JifRate = 0, Flags = 0;
};

// One image of the file, or the view of one step.
class TJvIconFrame : public TPersistent {
    K_CLASS(TJvIconFrame, TPersistent)
public:
    explicit TJvIconFrame(Integer ARate = 0) : FRate(ARate) {}
    ~TJvIconFrame() override;
    void Assign(TPersistent* Source) override;

    TIcon* GetIcon() const { return FIcon; }
    bool GetIsIcon() const { return FIsIcon; }
    TPoint GetHotSpot() const { return FHotSpot; }
    // Display time in 1/60 s.
    Integer GetRate() const { return FRate; }

private:
    friend class TJvAni;
    TIcon* FIcon = nullptr;
    bool FIsIcon = false;
    TPoint FHotSpot{0, 0};
    Integer FRate = 0;
    bool FOwnsIcon = true;
};

class TJvAni : public TGraphic {
    K_CLASS(TJvAni, TGraphic)
public:
    TJvAni();
    ~TJvAni() override;

    void Assign(TPersistent* Source) override;
    // The current step's icon at its natural size at Rect's top-left.
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    bool GetEmpty() const override { return FStepCount == 0; }
    // The current step's icon size; 0 without a current step.
    Integer GetWidth() const override;
    Integer GetHeight() const override;
    // EInvalidGraphicOperation "Cannot change the size of an icon".
    void SetWidth(Integer Value) override;
    void SetHeight(Integer Value) override;
    bool GetTransparent() const override { return true; }
    void SetTransparent(bool) override {}
    // The rest of the stream as an ANI file. EReadError "Stream read error"
    // for anything else.
    void LoadFromStream(TStream* Stream) override;
    // EInvalidGraphicOperation "Invalid image" without images.
    void SaveToStream(TStream* Stream) override;
    void LoadFromFile(const AnsiString& FileName) override;
    // EInvalidGraphicOperation "Clipboard does not support Icons".
    void LoadFromClipboardFormat(UINT AFormat) override;
    void SaveToClipboardFormat() override;

    Integer GetStepCount() const { return FStepCount; }
    Integer GetImageCount() const { return static_cast<Integer>(FImages.size()); }
    // The step's image, hot spot and rate (the view is reused by every
    // call); null outside the steps or when the step names no image.
    TJvIconFrame* StepFrames(Integer Index);
    // The image's icon; null outside the images.
    TIcon* IconImages(Integer Index) const;
    Integer GetCurrentStep() const { return FCurrentStep; }
    void SetCurrentStep(Integer Value);
    bool GetPlaying() const;
    void SetPlaying(bool Value);
    const AnsiString& GetNameText() const { return FName; }
    void SetNameText(const AnsiString& Value) { FName = Value; }
    const AnsiString& GetArtistText() const { return FArtist; }
    void SetArtistText(const AnsiString& Value) { FArtist = Value; }
    Word GetSourceColorCount() const { return FSourceColorCount; }
    const TAniHeader& GetHeader() const { return FHeader; }
    const std::vector<std::uint32_t>& GetRates() const { return FRates; }
    const std::vector<std::uint32_t>& GetSequence() const { return FSequence; }
    TTimer* GetTimer() const { return FTimer; }

    // A strip of every step side by side (or one under another), on
    // Background, reduced to the source's colours when ReduceColors is set.
    void BuildStripBitmap(TBitmap* Bitmap, TColor Background, bool Vertical, bool ReduceColors);
    // The timer's handler: the next step, and its rate as the interval.
    void AdvanceStep(TObject* Sender);
    // The interval of a rate in 1/60 s: Rate x 100 div 6 ms, 100 for 0.
    static Cardinal RateToInterval(std::uint32_t Rate);

    void ResetAni();
    void EmptyAni();

protected:
    // A TIcon takes the current step's icon, a TBitmap the step strip.
    void AssignTo(TPersistent* Dest) override;

private:
    void ReadRiffStream(const std::vector<Byte>& Data);
    void ReadIconChunk(TJvIconFrame* Frame, const Byte* Bytes, std::uint32_t Size);
    void WriteRiffStream(TStream* Stream);
    void ApplyStepDelay();

    std::vector<TJvIconFrame*> FImages;
    Integer FStepCount = 0;
    Integer FCurrentStep = -1;
    TTimer* FTimer = nullptr;
    TJvIconFrame* FStepView = nullptr;
    std::vector<std::uint32_t> FRates;
    std::vector<std::uint32_t> FSequence;
    AnsiString FName, FArtist;
    TAniHeader FHeader;
    Word FSourceColorCount = 0;
};
