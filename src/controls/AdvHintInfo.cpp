/*
 * Keeps one picture and one string list, created with the object and deleted with it. The setters
 * and Assign copy into them and never swap the pointers, so a caller still owns what it passes in.
 * Published registers four properties by name; the wide title and notes are not among them, though
 * Assign copies them.
 */
#include "controls/AdvHintInfo.h"

#include "controls/GDIPicture.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"

TAdvHintInfo::TAdvHintInfo() : FPicture(new TGDIPPicture()), FNotes(new TStringList()) {}

TAdvHintInfo::~TAdvHintInfo() {
    delete FNotes;
    delete FPicture;
}

void TAdvHintInfo::Published(TPublisher& P) {
    P.Prop("Picture", &TAdvHintInfo::GetPicture, &TAdvHintInfo::SetPicture);
    P.Prop("ShowHelp", &TAdvHintInfo::GetShowHelp, &TAdvHintInfo::SetShowHelp).Default(false);
    P.Prop("Notes", &TAdvHintInfo::GetNotes, &TAdvHintInfo::SetNotes);
    P.Prop("Title", &TAdvHintInfo::GetTitle, &TAdvHintInfo::SetTitle);
}

void TAdvHintInfo::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TAdvHintInfo*>(Source);
    if (!S) return;
    FTitle = S->FTitle;
    FNotes->Assign(S->FNotes);
    FShowHelp = S->FShowHelp;
    // Copies into this object's own picture, since a shared pointer would be deleted by both
    // destructors.
    FPicture->Assign(S->FPicture);
    FWideTitle = S->FWideTitle;
    FWideNotes = S->FWideNotes;
}

TStrings* TAdvHintInfo::GetNotes() const {
    return FNotes;
}

void TAdvHintInfo::SetNotes(TStrings* Value) {
    FNotes->Assign(Value);
}

void TAdvHintInfo::SetPicture(TGDIPPicture* Value) {
    FPicture->Assign(Value);
}
