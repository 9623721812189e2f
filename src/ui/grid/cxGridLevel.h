// The level tree of a grid: the root belongs to the grid and is never
// shown; each level under it names one view; levels under those describe
// details, whose views are patterns cloned once per expanded master record.
#pragma once

#include "ui/foundation/cxClasses.h"
#include "ui/foundation/cxStyles.h"
#include "ui/grid/Forward.h"

#include <vector>

// Forward declarations suffice here, as the header uses both classes only through pointers.
class TcxCustomDataRelation;
class TcxCustomGridRecord;

// dtpNone is the initial value and is left out of a stored form.
enum TcxGridDetailTabsPosition { dtpNone, dtpLeft, dtpTop };
K_ENUM_INFO(TcxGridDetailTabsPosition, dtpNone, dtpLeft, dtpTop)

using TcxGridLevelGetGridViewEvent =
    TMethodPtr<void(TcxGridLevel* Sender, TcxCustomGridRecord* AMasterRecord, TcxCustomGridView*& AGridView)>;
using TcxGridLevelGetTabStyleEvent =
    TMethodPtr<void(TcxGridLevel* Sender, TcxGridLevel* ATabLevel, TcxStyle*& AStyle)>;

// Belongs to one level and reports each change of value to it. The Is...Stored methods decide
// which properties are written to a form.
class TcxGridLevelOptions : public TPersistent {
    K_CLASS(TcxGridLevelOptions, TPersistent)
public:
    explicit TcxGridLevelOptions(TcxGridLevel* ALevel) : FLevel(ALevel) {}
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override;

    TColor GetDetailFrameColor() const { return FDetailFrameColor; }
    void SetDetailFrameColor(TColor Value);
    Integer GetDetailFrameWidth() const { return FDetailFrameWidth; }
    void SetDetailFrameWidth(Integer Value);
    TcxGridDetailTabsPosition GetDetailTabsPosition() const { return FDetailTabsPosition; }
    void SetDetailTabsPosition(TcxGridDetailTabsPosition Value);
    // The frame colour in effect: the painter's default for clDefault.
    TColor GetActualDetailFrameColor() const;
    bool IsDetailFrameColorStored() const { return FDetailFrameColor != clDefault; }
    bool IsDetailFrameWidthStored() const;
    bool IsDetailTabsPositionStored() const { return FDetailTabsPosition != dtpNone; }
    TcxGridLevel* GetLevel() const { return FLevel; }

private:
    // Set once by the constructor and used without a null test, so a level must be passed and must
    // outlive the options. TcxGridLevel ensures this by deleting them in its destructor.
    TcxGridLevel* FLevel;
    // clDefault is a marker, not a colour to paint with; painting code should ask
    // GetActualDetailFrameColor.
    TColor FDetailFrameColor = clDefault;
    Integer FDetailFrameWidth = 1;
    TcxGridDetailTabsPosition FDetailTabsPosition = dtpNone;
};

// Finds its level by casting its owner. With an owner of another type GetLevel answers null, and
// changes are then not passed on to a level.
class TcxGridLevelStyles : public TcxStyles {
    K_CLASS(TcxGridLevelStyles, TcxStyles)
public:
    // These indices select the style value and also the branch in GetDefaultViewParams, so a new
    // style needs both.
    static constexpr Integer lsTab = 0;
    static constexpr Integer lsTabsBackground = 1;
    explicit TcxGridLevelStyles(TPersistent* AOwner) : TcxStyles(AOwner) {}
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    void GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) override;
    void Changed(Integer Index) override;
    // The Tab style of ATabLevel, as OnGetTabStyle may choose it.
    void GetTabParams(TcxGridLevel* ATabLevel, TcxStyleViewParams& AParams);
    TcxGridLevel* GetLevel() const;
    TcxCustomStyle* GetTab() const { return GetValue(lsTab); }
    void SetTab(TcxCustomStyle* Value) { SetValue(lsTab, Value); }
    TcxCustomStyle* GetTabsBackground() const { return GetValue(lsTabsBackground); }
    void SetTabsBackground(TcxCustomStyle* Value) { SetValue(lsTabsBackground, Value); }

    // Setting the handler does not call Changed; the new handler is first asked at the next
    // GetTabParams.
    TcxGridLevelGetTabStyleEvent OnGetTabStyle;
    TcxGridLevelGetTabStyleEvent GetOnGetTabStyle() const { return OnGetTabStyle; }
    void SetOnGetTabStyle(const TcxGridLevelGetTabStyleEvent& Value) { OnGetTabStyle = Value; }
};

// Owns its child levels, options and styles, but not its view, which it only watches through free
// notification.
class TcxGridLevel : public TcxComponent {
    K_CLASS(TcxGridLevel, TcxComponent)
public:
    explicit TcxGridLevel(TComponent* AOwner = nullptr);
    ~TcxGridLevel() override;
    void BeforeDestruction() override;
    static void Published(TPublisher& P);

    // --- virtual operations, in slot order ----------------------------------
    virtual TcxCustomGridView* CreateDetailView(TcxCustomDataRelation* ARelation, Integer AMasterRecordIndex);
    // True when sizes may differ, false when a new layout will do.
    virtual void Changed(bool ASizeChanged);
    virtual void CheckDetailHeight(Integer& AHeight);
    virtual const TComponentMeta* GetLevelClass();
    virtual TcxInterfacedPersistentClass GetStylesClass();
    // To be called after the child's FVisible has changed but before the visible list is rebuilt,
    // as the old count is read from that list.
    virtual void VisibleChildChanged(TcxGridLevel* AChild);

    // The level must have no parent yet; to move one, call RemoveChild on its old parent first.
    // From here on this level frees it.
    void AddChild(TcxGridLevel* ALevel);
    void RemoveChild(TcxGridLevel* ALevel);
    void SetActive(bool AActive);
    void SetupChildRelation(TcxGridLevel* AChild);
    void SetChildViewMode(bool AVisible, bool AIsPattern);

    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    // An index out of range throws std::out_of_range, here and in GetVisibleItem.
    TcxGridLevel* GetItem(Integer Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
    Integer GetVisibleCount() const { return static_cast<Integer>(FVisibleItems.size()); }
    TcxGridLevel* GetVisibleItem(Integer Index) const { return FVisibleItems.at(static_cast<std::size_t>(Index)); }
    Integer GetIndex() const;
    Integer GetVisibleIndex() const;
    TcxGridLevel* GetFirstVisible() const;

    bool IsRoot() const;
    bool IsTopLevel() const;
    bool IsActive() const;
    // Counts visible children only, so a level whose details are all hidden is no master.
    bool IsMaster() const { return !FVisibleItems.empty(); }
    // Visible here and at every ancestor.
    bool IsVisibleChain() const;
    // Visible, active when top-level, and the parent shown.
    bool IsShown() const;

    const AnsiString& GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);
    TcxCustomGrid* GetControl() const { return FControl; }
    TcxCustomDataRelation* GetDataRelation() const { return FDataRelation; }
    TcxCustomGridView* GetGridView() const { return FGridView; }
    void SetGridView(TcxCustomGridView* Value);
    Integer GetMaxDetailHeight() const { return FMaxDetailHeight; }
    void SetMaxDetailHeight(Integer Value);
    TcxGridLevelOptions* GetOptions() const { return FOptions; }
    // Copies the values into the existing object; the caller keeps Value. SetStyles does the same.
    void SetOptions(TcxGridLevelOptions* Value) { FOptions->Assign(Value); }
    TcxGridLevel* GetParent() const { return FParent; }
    TcxGridLevelStyles* GetStyles() const { return FStyles; }
    void SetStyles(TcxGridLevelStyles* Value) { FStyles->Assign(Value); }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    TNotifyEvent GetStylesEvents() const { return FStylesEvents; }
    void SetStylesEvents(const TNotifyEvent& Value) { FStylesEvents = Value; }
    // AGridView arrives holding the level's own view and may be replaced by the handler.
    // AMasterRecord can be null.
    TcxGridLevelGetGridViewEvent OnGetGridView;
    TcxGridLevelGetGridViewEvent GetOnGetGridView() const { return OnGetGridView; }
    void SetOnGetGridView(const TcxGridLevelGetGridViewEvent& Value) { OnGetGridView = Value; }

    bool HasParent() override { return true; }
    TComponent* GetParentComponent() override;
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;

    // For the grid: the level joins the tree of AControl.
    void SetControl(TcxCustomGrid* AControl);

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    // Rebuilds the list in the order of FItems. It must run after a child is added or its FVisible
    // changes.
    void RefreshVisibleItems();

    AnsiString FCaption;
    // The same for a whole subtree, as SetControl hands it down; null outside a grid.
    TcxCustomGrid* FControl = nullptr;
    // Made by the parent's SetupChildRelation and null while the parent has no view. It is freed
    // when this level leaves its parent or the parent changes its view.
    TcxCustomDataRelation* FDataRelation = nullptr;
    // Cleared by Notification if the view is destroyed first.
    TcxCustomGridView* FGridView = nullptr;
    // Each entry has this level as its FParent and appears once; AddChild asserts both.
    std::vector<TcxGridLevel*> FItems;
    // 0 means no limit.
    Integer FMaxDetailHeight = 0;
    TcxGridLevelOptions* FOptions = nullptr;
    // Changed only by AddChild and RemoveChild on the parent, which keeps it in step with the
    // parent's FItems.
    TcxGridLevel* FParent = nullptr;
    TcxGridLevelStyles* FStyles = nullptr;
    bool FVisible = true;
    // The subset of FItems with FVisible set, in the same order.
    std::vector<TcxGridLevel*> FVisibleItems;
    TNotifyEvent FStylesEvents;
};
