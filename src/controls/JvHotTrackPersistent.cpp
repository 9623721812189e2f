/*
 * Stores the hot-track options and reports every real change. The setters share Change, which puts
 * the notifications around the assignment, and Assign runs all of them inside one update.
 */
#include "controls/JvHotTrackPersistent.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"

template <class T> void TJvHotTrackOptions::Change(T& Field, T Value, const char* Name) {
    // An equal value returns before any notification, so listeners hear only of real changes.
    if (Field == Value) return;
    Changing();
    ChangingProperty(Name);
    Field = Value;
    ChangedProperty(Name);
    Changed();
}

void TJvHotTrackOptions::SetEnabled(bool Value) {
    Change(FEnabled, Value, "Enabled");
}

void TJvHotTrackOptions::SetColor(TColor Value) {
    Change(FColor, Value, "Color");
}

void TJvHotTrackOptions::SetFrameVisible(bool Value) {
    Change(FFrameVisible, Value, "FrameVisible");
}

void TJvHotTrackOptions::SetFrameColor(TColor Value) {
    Change(FFrameColor, Value, "FrameColor");
}

void TJvHotTrackOptions::Assign(TPersistent* Source) {
    auto Other = dynamic_cast<TJvHotTrackOptions*>(Source);
    if (!Other) {
        TJvPersistentProperty::Assign(Source);
        return;
    }
    BeginUpdate();
    // The guard closes the update even if a setter throws.
    ScopeGuard End([&] { EndUpdate(); });
    SetEnabled(Other->GetEnabled());
    SetColor(Other->GetColor());
    SetFrameVisible(Other->GetFrameVisible());
    SetFrameColor(Other->GetFrameColor());
}

void TJvHotTrackOptions::Published(TPublisher& P) {
    using T = TJvHotTrackOptions;
    // The defaults must equal the initial values in the header, since a value equal to its default
    // is normally not stored.
    P.Prop("Enabled", &T::GetEnabled, &T::SetEnabled).Default(false);
    P.Prop("Color", &T::GetColor, &T::SetColor).Default(TColorOf(0xD2BDB6));
    P.Prop("FrameVisible", &T::GetFrameVisible, &T::SetFrameVisible).Default(false);
    P.Prop("FrameColor", &T::GetFrameColor, &T::SetFrameColor).Default(TColorOf(0x6A240A));
}
