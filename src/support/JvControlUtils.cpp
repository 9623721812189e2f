#include "support/JvControlUtils.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"

void SyncHotTrackFont(TFont* HotTrackFont, TFont* Font, TJvTrackFontOptions Options) {
    if (HotTrackFont == nullptr || Font == nullptr || !Options.Contains(hoFollowFont)) return;
    if (!Options.Contains(hoPreserveCharSet)) HotTrackFont->SetCharset(Font->GetCharset());
    if (!Options.Contains(hoPreserveColor)) HotTrackFont->SetColor(Font->GetColor());
    if (!Options.Contains(hoPreserveHeight)) HotTrackFont->SetHeight(Font->GetHeight());
    if (!Options.Contains(hoPreserveName)) HotTrackFont->SetName(Font->GetName());
    if (!Options.Contains(hoPreservePitch)) HotTrackFont->SetPitch(Font->GetPitch());
    if (!Options.Contains(hoPreserveStyle)) HotTrackFont->SetStyle(Font->GetStyle());
}

bool ReplaceComponentReference(TComponent* Owner, TComponent* NewValue, TComponent*& Field) {
    if (NewValue == Field || Owner == nullptr) return false;
    if (Field != nullptr) Field->RemoveFreeNotification(Owner);
    Field = NewValue;
    if (Field != nullptr) Field->FreeNotification(Owner);
    return true;
}

bool ReplaceImageListReference(TComponent* Owner, TCustomImageList* NewList, TCustomImageList*& Field,
                               TChangeLink* ChangeLink) {
    if (NewList == Field || Owner == nullptr) return false;
    if (Field != nullptr) {
        if (ChangeLink != nullptr) Field->UnRegisterChanges(ChangeLink);
        Field->RemoveFreeNotification(Owner);
    }
    Field = NewList;
    if (Field != nullptr) {
        if (ChangeLink != nullptr) Field->RegisterChanges(ChangeLink);
        Field->FreeNotification(Owner);
    }
    return true;
}
