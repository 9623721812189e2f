// The LED lamp: a 17 x 17 round lamp whose body shows ColorOn while Status
// is on and ColorOff while off, with an optional blink timer. The picture
// comes from the bitmap resources "JvCustomLEDGREEN" (the lamp with a pure
// green body, 0x00FF00) and "JvCustomLEDMASK" (black where the lamp is);
// every colour change re-tints a fresh copy of the green picture.
#pragma once

#include "support/JvExControls.h"

class TTimer;

class TJvCustomLED : public TJvExGraphicControl {
    K_CLASS(TJvCustomLED, TJvExGraphicControl)
public:
    explicit TJvCustomLED(TComponent* AOwner = nullptr);
    ~TJvCustomLED() override;
    void BeforeDestruction() override;

    bool GetActive() const { return FActive; }
    void SetActive(bool Value);
    TColor GetColorOn() const { return FColorOn; }
    void SetColorOn(TColor Value);
    TColor GetColorOff() const { return FColorOff; }
    void SetColorOff(TColor Value);
    Cardinal GetInterval() const;
    void SetInterval(Cardinal Value);
    bool GetStatus() const { return FStatus; }
    void SetStatus(bool Value);
    const TNotifyEvent& GetOnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    TBitmap* GetImage() const { return FImgPict; }

protected:
    void HandleColorChange() override;
    void Paint() override;

private:
    void BlinkTimerTick(TObject* Sender);
    void Retint();

    TBitmap* FImgPict = nullptr;
    TBitmap* FImgMask = nullptr;
    TTimer* FTimer = nullptr;
    TColor FColorOn = 0;
    TColor FColorOff = 0;
    bool FActive = false;
    bool FStatus = false;
    TNotifyEvent FOnChange;
};

class TJvLED : public TJvCustomLED {
    K_CLASS(TJvLED, TJvCustomLED)
public:
    explicit TJvLED(TComponent* AOwner = nullptr) : TJvCustomLED(AOwner) {}
    static void Published(TPublisher& P);
};
