// The label's hot-track options: whether the hot state fills a background,
// its colour, and whether and in which colour a frame is drawn.
#pragma once

#include "corelib/JvPersistent.h"
#include "platform/vcl/Graphics.h"

class TJvHotTrackOptions : public TJvPersistentProperty {
    K_CLASS(TJvHotTrackOptions, TJvPersistentProperty)
public:
    explicit TJvHotTrackOptions(TPersistent* AOwner) : TJvPersistentProperty(AOwner) {}

    // Another hot-track options object is copied property by property inside
    // one update; anything else goes to the inherited Assign.
    void Assign(TPersistent* Source) override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    bool GetFrameVisible() const { return FFrameVisible; }
    void SetFrameVisible(bool Value);
    TColor GetFrameColor() const { return FFrameColor; }
    void SetFrameColor(TColor Value);

    static void Published(TPublisher& P);

private:
    template <class T> void Change(T& Field, T Value, const char* Name);
    bool FEnabled = false;
    TColor FColor = TColorOf(0xD2BDB6);
    bool FFrameVisible = false;
    TColor FFrameColor = TColorOf(0x6A240A);
};
