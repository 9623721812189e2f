// The collection of the navigator's fifteen buttons: which are enabled,
// their default hints and glyphs, and what a click does.
#pragma once

#include "platform/rtl/Persistent.h"
#include "platform/rtl/Resources.h"
#include "platform/vcl/ImgList.h"
#include "ui/grid/cxNavigatorButton.h"

#include <array>

class IcxNavigatorOwner;
class TPublisher;

using TcxNavigatorButtonClickEvent = TMethodPtr<void(TObject* Sender, Integer AButtonIndex, bool& ADone)>;

extern const TResStringRec cxNavigatorHint_First, cxNavigatorHint_PriorPage, cxNavigatorHint_Prior,
    cxNavigatorHint_Next, cxNavigatorHint_NextPage, cxNavigatorHint_Last, cxNavigatorHint_Insert,
    cxNavigatorHint_Delete, cxNavigatorHint_Edit, cxNavigatorHint_Post, cxNavigatorHint_Cancel,
    cxNavigatorHint_Refresh, cxNavigatorHint_SaveBookmark, cxNavigatorHint_GotoBookmark, cxNavigatorHint_Filter;

// The default glyphs, 12 x 11 each, shared by every navigator; made on first
// use from the "CXNAVIGATORBUTTONS" strip with olive drawn transparent.
TCustomImageList* GetNavigatorDefaultGlyphs();

class TcxCustomNavigatorButtons : public TPersistent {
    K_CLASS(TcxCustomNavigatorButtons, TPersistent)
public:
    static constexpr Integer ButtonCount = 15;

    explicit TcxCustomNavigatorButtons(IcxNavigatorOwner* AOwner);
    ~TcxCustomNavigatorButtons() override;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override;

    // --- virtual operations, in slot order -------------------------------
    virtual void CreateButtons();
    virtual void DestroyButtons();
    virtual void DoButtonClick(Integer AButtonIndex) { (void)AButtonIndex; }
    virtual bool IsButtonEnabled(Integer AButtonIndex) {
        (void)AButtonIndex;
        return IsControlEnabled();
    }
    // Empty for an index outside the fifteen.
    virtual AnsiString GetButtonHint(Integer AButtonIndex);
    virtual void ClearBookmark() {}

    // The owner's control is enabled.
    bool IsControlEnabled();
    IcxNavigatorOwner* GetNavigatorOwner() const { return FNavigatorOwner; }
    // Null outside 0 .. 14.
    TcxNavigatorButton* GetButton(Integer Index) const;
    TCustomImageList* GetImages() const { return FImages; }
    // Follows the list's changes; a list that is freed clears Images.
    void SetImages(TCustomImageList* Value);
    bool GetConfirmDelete() const { return FConfirmDelete; }
    void SetConfirmDelete(bool Value) { FConfirmDelete = Value; }
    TcxNavigatorButtonClickEvent OnButtonClick;

private:
    void ImagesChanged(TObject* Sender);

    IcxNavigatorOwner* FNavigatorOwner;
    std::array<TcxNavigatorButton*, ButtonCount> FButtons{};
    TCustomImageList* FImages = nullptr;
    TChangeLink* FChangeLink = nullptr;
    bool FConfirmDelete = true;
};
