// The tabs of a tab control: one TcxTab per line of the TcxTabs string list
// (lines are captions, objects the tabs' data), and the ascending list of
// the indexes of the visible tabs. Every change of a tab is reported to the
// owning control with its kind so that only what changed is repainted.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "ui/foundation/cxPCTypes.h"

#include <vector>

class TcxCustomTabControl;
class TcxTabs;

// Error raised by the tab list and the visible tab list.
K_EXCEPTION(EcxPCError, Exception);

// The caption without accelerator marks: "&x" keeps x, "&&" gives "&", a
// trailing lone "&" becomes "_".
AnsiString cxPCRemoveAccelChars(const AnsiString& S);
// The accelerator character of a caption, 0 without one.
char cxPCGetAccelChar(const AnsiString& S);

class TcxTab : public TPersistent {
    K_CLASS(TcxTab, TPersistent)
public:
    TcxTab(TcxTabs* AOwner, Integer AIndex);
    ~TcxTab() override;

    AnsiString GetCaption() const;
    void SetCaption(const AnsiString& Value);
    const AnsiString& GetDisplayCaption() const { return FDisplayCaption; }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool GetHighlighted() const { return FHighlighted; }
    void SetHighlighted(bool Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    bool GetSelected() const { return FSelected; }
    void SetSelected(bool Value);
    // The stored value goes through the control's GetImageIndex.
    Integer GetImageIndex() const;
    Integer GetStoredImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    bool IsImageIndexStored() const { return FImageIndex != FIndex; }
    Integer GetIndex() const { return FIndex; }
    TObject* GetData() const;
    TcxTabs* GetTabs() const { return FTabs; }
    // The tab's index among the visible tabs, -1 when hidden.
    Integer GetVisibleIndex() const;
    // The control's enabled state and the tab's own.
    bool GetRealEnabled() const;
    bool IsMainTab() const;

    // Layout results.
    Integer Row = 0, VisibleRow = 0;
    Integer Left = 0, Top = 0, NormalWidth = 0;
    TcxPCOffsets Offsets;

private:
    friend class TcxTabs;
    friend class TcxCustomTabControl;
    void Changed(TcxPCTabPropertyChanged Kind);

    TcxTabs* FTabs;
    Integer FIndex;
    AnsiString FDisplayCaption;
    bool FEnabled = true, FHighlighted = false, FVisible = true, FSelected = false;
    Integer FImageIndex;
    bool FDestroying = false;
};

class TcxTabs : public TStrings {
    K_CLASS(TcxTabs, TStrings)
public:
    explicit TcxTabs(TcxCustomTabControl* AControl);
    ~TcxTabs() override;

    AnsiString Get(Integer Index) const override;
    Integer GetCount() const override { return static_cast<Integer>(FItems.size()); }
    void Insert(Integer Index, const AnsiString& S) override;
    void Delete(Integer Index) override;
    void Clear() override;
    void Put(Integer Index, const AnsiString& S) override;
    TObject* GetObject(Integer Index) const override;
    void PutObject(Integer Index, TObject* AObject) override;
    void Move(Integer CurIndex, Integer NewIndex) override;

    // Called by a tab being freed: the list drops it without freeing it again.
    virtual void TabDestroyed(Integer Index, bool Flag);
    [[noreturn]] virtual void Error(const AnsiString& Name, Integer Index) const;

    TcxTab* GetTab(Integer Index) const;
    // Requires: 0 <= VisibleIndex < visible count.
    TcxTab* GetVisibleTab(Integer VisibleIndex) const;
    TcxCustomTabControl* GetTabControl() const { return FTabControl; }
    Integer TabNormalHeight = 0;

protected:
    void SetUpdateState(bool Updating) override;

private:
    friend class TcxTab;
    void ReindexFrom(Integer Index);
    void TabChanged(TcxTab* Tab, TcxPCTabPropertyChanged Kind);
    void ListChanged();

    struct TItem {
        AnsiString Caption;
        TObject* Data = nullptr;
        TcxTab* Tab = nullptr;
    };
    TcxCustomTabControl* FTabControl;
    std::vector<TItem> FItems;
    bool FUpdating = false;
};

// The indexes of the visible tabs, ascending.
class TcxVisibleTabList {
public:
    explicit TcxVisibleTabList(TcxTabs* ATabs) : FTabs(ATabs) {}
    void Rebuild();
    void TabVisibilityChanged(Integer TabIndex, bool Visible);
    Integer GetCount() const { return static_cast<Integer>(FIndexes.size()); }
    // -1 when the tab is hidden.
    Integer IndexOfTab(Integer TabIndex) const;
    Integer TabIndexOf(Integer VisibleIndex) const;
    TcxTab* GetTab(Integer VisibleIndex) const;

private:
    TcxTabs* FTabs;
    std::vector<Integer> FIndexes;
};
