// The content of a rich hint (title, notes, picture, help line) behind the
// OfficeHint property of the glow button and the pager. Controls store and
// copy it; nothing here shows it.
#pragma once

#include "platform/rtl/Persistent.h"

class TGDIPPicture;
class TStringList;
class TStrings;

class TAdvHintInfo : public TPersistent {
    K_CLASS(TAdvHintInfo, TPersistent)
public:
    TAdvHintInfo();
    ~TAdvHintInfo() override;
    static void Published(TPublisher& P);

    // Only from another hint information; anything else is ignored.
    void Assign(TPersistent* Source) override;

    TGDIPPicture* GetPicture() const { return FPicture; }
    void SetPicture(TGDIPPicture* Value);
    bool GetShowHelp() const { return FShowHelp; }
    void SetShowHelp(bool Value) { FShowHelp = Value; }
    TStrings* GetNotes() const;
    void SetNotes(TStrings* Value);
    const AnsiString& GetTitle() const { return FTitle; }
    void SetTitle(const AnsiString& Value) { FTitle = Value; }
    const WideString& GetWideTitle() const { return FWideTitle; }
    void SetWideTitle(const WideString& Value) { FWideTitle = Value; }
    const WideString& GetWideNotes() const { return FWideNotes; }
    void SetWideNotes(const WideString& Value) { FWideNotes = Value; }

private:
    TGDIPPicture* FPicture = nullptr;
    bool FShowHelp = false;
    TStringList* FNotes = nullptr;
    AnsiString FTitle;
    WideString FWideTitle;
    WideString FWideNotes;
};
