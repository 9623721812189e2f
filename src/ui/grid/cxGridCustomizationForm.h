// The small tool window a table view opens while it is customized: a page
// with the view's hidden columns by caption, drawn as headers. A header
// dragged onto it hides its column; an entry dragged back into the header
// or the group-by box shows it again.
#pragma once

#include "platform/rtl/Resources.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/grid/cxCustomGridHitTest.h"

class TcxCanvas;
class TcxGridColumn;
class TcxGridTableController;
class TcxGridTableCustomizationForm;
class TPageControl;
class TTabSheet;
class TTimer;

// The point lies over the customization form.
class TcxGridCustomozationFormHitTest : public TcxCustomGridViewHitTest {
    K_CLASS(TcxGridCustomozationFormHitTest, TcxCustomGridViewHitTest)
public:
    TcxGridCustomozationFormHitTest() = default;
    static Integer HitTestCode() { return htCustomizationForm; }
};

struct TcxGridItemsListBoxMeta : TComponentMeta {
    using TComponentMeta::TComponentMeta;
    virtual class TcxCustomGridTableItemsListBox* CreateList(TcxGridTableCustomizationForm* AForm) const {
        (void)AForm;
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TComponentMeta::Impl<Self, Base> {
        using TComponentMeta::Impl<Self, Base>::Impl;
        TcxCustomGridTableItemsListBox* CreateList(TcxGridTableCustomizationForm* AForm) const override {
            if constexpr (std::is_constructible_v<Self, TcxGridTableCustomizationForm*> && !std::is_abstract_v<Self>)
                return new Self(AForm);
            else
                return Base::CreateList(AForm);
        }
    };
};
using TcxGridItemsListBoxClass = const TcxGridItemsListBoxMeta*;

// The form's list: entries drawn as column headers; a pressed entry that
// the mouse drags away starts moving its item into the view.
class TcxCustomGridTableItemsListBox : public TListBox {
public:
    using MetaType = TcxGridItemsListBoxMeta;
    K_CLASS(TcxCustomGridTableItemsListBox, TListBox)
public:
    explicit TcxCustomGridTableItemsListBox(TcxGridTableCustomizationForm* AForm);
    ~TcxCustomGridTableItemsListBox() override;

    // --- virtual operations, in slot order ----------------------------------
    // The hit test that starts the drag of entry AIndex.
    virtual TcxCustomGridHitTest* CreateHitTest(Integer AIndex) = 0;
    virtual void RefreshItems();

    // Draws entry AIndex into R as the list draws it.
    void DrawEntry(TcxCanvas* ACanvas, const TRect& R, Integer AIndex, bool AFocused);
    TcxGridTableCustomizationForm* GetForm() const { return FForm; }
    TcxCanvas* GetCxCanvas() const { return FCxCanvas; }
    Integer GetPressedIndex() const { return FPressedIndex; }
    // "Qq" high, the painter's header borders and 4 pixels.
    Integer CalculateItemHeight();

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void WndProc(TMessage& Message) override;
    void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    void BeginItemDrag();
    TcxGridTableCustomizationForm* FForm;
    TcxCanvas* FCxCanvas;
    Integer FPressedIndex = -1;
    TPoint FPressPoint{0, 0};
};

class TcxGridTableColumnsListBox : public TcxCustomGridTableItemsListBox {
    K_CLASS(TcxGridTableColumnsListBox, TcxCustomGridTableItemsListBox)
public:
    using TcxCustomGridTableItemsListBox::TcxCustomGridTableItemsListBox;
    TcxCustomGridHitTest* CreateHitTest(Integer AIndex) override;
    void RefreshItems() override;
    TcxGridColumn* GetColumnOfEntry(Integer AIndex);
    Integer IndexOfColumn(TcxGridColumn* AColumn);
};

struct TcxGridCustomizationFormMeta : TComponentMeta {
    using TComponentMeta::TComponentMeta;
    virtual TcxGridTableCustomizationForm* CreateForm(TcxGridTableController* AController) const {
        (void)AController;
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TComponentMeta::Impl<Self, Base> {
        using TComponentMeta::Impl<Self, Base>::Impl;
        TcxGridTableCustomizationForm* CreateForm(TcxGridTableController* AController) const override {
            if constexpr (std::is_constructible_v<Self, TcxGridTableController*> && !std::is_abstract_v<Self>)
                return new Self(AController);
            else
                return Base::CreateForm(AController);
        }
    };
};
using TcxGridCustomizationFormClass = const TcxGridCustomizationFormMeta*;

class TcxGridTableCustomizationForm : public TCustomForm {
public:
    using MetaType = TcxGridCustomizationFormMeta;
    K_CLASS(TcxGridTableCustomizationForm, TCustomForm)
public:
    explicit TcxGridTableCustomizationForm(TcxGridTableController* AController);
    ~TcxGridTableCustomizationForm() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void CalculateConsts();
    virtual void CreateControls();
    virtual void GetPageClientBounds(TRect& R);
    virtual TcxGridItemsListBoxClass GetItemsListBoxClass();
    virtual void GetWorkBounds(TRect& R);
    virtual void GetPageControlBounds(TRect& R) { GetWorkBounds(R); }
    virtual void CreatePages();
    virtual void RefreshData();

    // Makes the Columns page the active one when its tab shows.
    void ActivateColumnsPage();
    TcxGridTableController* GetController() const { return FController; }
    TPageControl* GetPageControl() const { return FPageControl; }
    TTabSheet* GetColumnsPage() const { return FColumnsPage; }
    TcxGridTableColumnsListBox* GetItemsListBox() const { return FItemsListBox; }
    TTimer* GetWatchTimer() const { return FWatchTimer; }
    Integer GetBorderWidth() const { return FBorderWidth; }
    Integer GetSpacing() const { return FSpacing; }
    // One look of the watch timer (every 100 ms while shown).
    void CheckState();
    // Its destructor runs (the controller then only forgets it).
    bool GetIsBeingFreed() const { return FBeingFreed; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void DoShow() override;
    void DoClose(TCloseAction& Action) override;

private:
    void WatchTimerHandler(TObject* Sender);
    void FreeWatchTimer();

    TcxGridTableController* FController;
    TPageControl* FPageControl = nullptr;
    TTabSheet* FColumnsPage = nullptr;
    TcxGridTableColumnsListBox* FItemsListBox = nullptr;
    TTimer* FWatchTimer = nullptr;
    Integer FBorderWidth = 0;
    Integer FSpacing = 0;
    bool FReleasing = false;
    bool FBeingFreed = false;
};

extern const TResStringRec scxGridCustomizationFormCaption, scxGridCustomizationFormColumnsPageCaption;
