// The live editor of a table view: decides when a cell gets an editor
// control, places that control over the cell, routes its keys and events
// back to the grid, and writes or discards its value. One per table
// controller; at most one cell of a view is edited at a time. Editor
// controls are cached per properties object, so moving between cells of
// one column reuses one control.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/vcl/Controls.h"
#include "ui/grid/Forward.h"

class TcxCustomEdit;
class TcxCustomEditProperties;
class TcxInplaceEditList;
class TTimer;
class TcxGridTableDataCellViewInfo;

class TcxGridEditingController;
using TcxGridEditingControllerMeta = TCreateMeta<TcxGridEditingController, TcxCustomGridTableController*>;
using TcxGridEditingControllerClass = const TcxGridEditingControllerMeta*;

class TcxGridEditingController : public TObject {
public:
    using MetaType = TcxGridEditingControllerMeta;
    K_CLASS(TcxGridEditingController, TObject)
public:
    explicit TcxGridEditingController(TcxCustomGridTableController* AController);
    ~TcxGridEditingController() override;

    TcxCustomGridTableController* GetController() const { return FController; }
    TcxCustomGridTableView* GetGridView() const;
    TcxCustomEdit* GetEdit() const { return FEdit; }
    TcxInplaceEditList* GetEditList() const { return FEditList; }

    // --- queries --------------------------------------------------------------
    bool IsEditorOpen() const { return FEditedItem != nullptr; }
    TcxCustomGridTableItem* GetEditedItem() const { return FEditedItem; }
    // The properties the edited cell shows in the focused record; nil while
    // no editor is open.
    TcxCustomEditProperties* GetEditorProperties();
    virtual bool CanSiteTakeFocus();
    // The hook that lets a descendant keep the editor open when it loses
    // the focus.
    virtual bool CanCloseOnExit() { return true; }
    virtual bool MustCloseOnRecordChange();
    // The last close because the editor lost the focus failed: a press on
    // a cell must not move the focus away from the invalid value.
    bool GetEditErrorOnExit() const { return FEditErrorOnExit; }
    bool GetEditingBoundsStale() const { return FEditingBoundsStale; }
    void SetEditingBoundsStale() { FEditingBoundsStale = true; }
    bool GetIsClosing() const { return FIsClosing; }
    TTimer* GetOpenTimer() const { return FOpenTimer; }

    // --- commands -------------------------------------------------------------
    // AItem nil: the focused item.
    void OpenEditor(TcxCustomGridTableItem* AItem);
    void OpenEditorByKey(TcxCustomGridTableItem* AItem, char AKey);
    // X, Y in the site's client coordinates.
    void OpenEditorByMouse(TcxCustomGridTableItem* AItem, TShiftState AShift, int X, int Y);
    void SetEditedItem(TcxCustomGridTableItem* Value);
    virtual void CloseEditor(bool AAccept);
    void ReloadEditorValue();
    void WriteEditorValue();
    void PlaceEditor();
    void UpdateEditorBounds();
    void UpdateEditorBoundsIfNeeded();
    virtual void BeforeLayout();
    virtual void AfterLayout();
    virtual void StartOpenTimer(TcxCustomGridTableItem* AItem);
    void StopOpenTimer();
    // An item's properties are being replaced: an editor of them closes and
    // its cached control goes.
    virtual void PropertiesRemoved(TcxCustomEditProperties* AProperties);

protected:
    virtual bool PrepareEditor(TcxCustomGridTableItem* AItem, bool AByMouse);
    virtual void InitEditor();
    virtual void EditorAfterKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    virtual void EditorChanged(TObject* Sender);
    virtual void EditorEditing(TObject* Sender, bool& CanEdit);
    virtual void EditorExit(TObject* Sender);
    virtual void EditorFocusChanged(TObject* Sender);
    virtual void EditorKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    virtual void EditorPostValue(TObject* Sender);
    virtual void EditorEditValueChanged(TObject* Sender);

private:
    void OpenTimerHandler(TObject* Sender);
    // The cell of the edited item in the focused record, nil when not laid out.
    TcxGridTableDataCellViewInfo* GetEditCellViewInfo();
    void SaveEditorHandlers();
    void HookEditor();
    void UnhookEditor();

    TcxCustomGridTableController* FController;
    TcxCustomEdit* FEdit = nullptr;
    TcxCustomGridTableItem* FEditedItem = nullptr;
    TcxInplaceEditList* FEditList;
    TTimer* FOpenTimer = nullptr;
    TcxCustomGridTableItem* FOpenTimerItem = nullptr;
    bool FIsClosing = false;
    bool FIsSettingEditingItem = false;
    bool FIsPreparing = false;
    bool FInitiatingEditing = false;
    bool FEditPlaced = false;
    bool FEditingBoundsStale = false;
    bool FEditErrorOnExit = false;
    TNotifyEvent FSavedOnChange;
    TNotifyEvent FSavedOnEditValueChanged;
    // The properties the open editor was hooked to; their handlers are given
    // back when it closes.
    TcxCustomEditProperties* FHookedProperties = nullptr;
};
