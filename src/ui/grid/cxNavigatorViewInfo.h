// The record navigator bar on screen: lays the visible buttons out across
// the owner's rectangle, paints them through the look-and-feel painter,
// tracks the mouse, repeats Prior and Next while held and shows hints.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/win/DrawDefs.h"
#include "ui/foundation/cxLookAndFeelPainterTypes.h"

#include <cstddef>
#include <memory>
#include <vector>

class IcxNavigatorOwner;
class TCanvas;
class THintWindow;
class TTimer;
class TcxCanvas;
class TcxNavigatorButton;
class TcxCustomLookAndFeelPainterMeta;
using TcxLookAndFeelPainterClass = const TcxCustomLookAndFeelPainterMeta*;

// One visible button on screen, as last laid out and updated.
struct TcxNavigatorButtonViewInfo {
    TcxNavigatorButton* Button = nullptr;
    // In the host control's client coordinates.
    TRect Bounds{};
    bool Enabled = false;
    AnsiString Hint;
};

// How far below its hot spot the current cursor reaches, to place a hint
// under it: the system cursor height unless the cursor has a 1-bit mask.
Integer CursorHeightBelowHotSpot();
// The same for a mask already read: Bits holds Count bytes, rows padded to
// 32 bits, the AND mask last and, for a monochrome cursor twice as tall as
// it is wide, the XOR mask before it. A mask shorter than one square block
// answers ASystemHeight.
Integer CursorMaskHeightBelowHotSpot(const Byte* Bits, std::size_t Count, Integer Width, Integer Height,
                                     Integer HotY, Integer ASystemHeight);

class TcxNavigatorViewInfo;
struct TcxNavigatorViewInfoMeta : TCreateMeta<TcxNavigatorViewInfo, IcxNavigatorOwner*> {
    using TCreateMeta::TCreateMeta;
};
using TcxNavigatorViewInfoClass = const TcxNavigatorViewInfoMeta*;

class TcxNavigatorViewInfo : public TObject {
public:
    using MetaType = TcxNavigatorViewInfoMeta;
    K_CLASS(TcxNavigatorViewInfo, TObject)
public:
    static constexpr Cardinal PressFirstInterval = 400;
    static constexpr Cardinal PressRepeatInterval = 100;
    static constexpr Cardinal HintInterval = 500;

    explicit TcxNavigatorViewInfo(IcxNavigatorOwner* AOwner);
    ~TcxNavigatorViewInfo() override;

    // Lays the visible buttons out; AWidth and AHeight grow to the natural
    // size, and a wider AWidth is spread over the buttons (remainder unused).
    void CalculateSize(Integer& AWidth, Integer& AHeight);
    // Stretches the buttons across GetBounds and takes their enabled
    // states and hints.
    void UpdateButtons();
    void MakeDirty() { FDirty = true; }
    void PaintNavigator();
    void UpdateButtonsEnabled();
    void MouseDown(int X, int Y);
    void MouseMove(int X, int Y);
    void MouseUp();

    // --- inner workings, open to the host and its tests -------------------
    // The index of the view info under P, -1 for none.
    Integer GetButtonAt(TPoint P) const;
    // The index of the button's view info, -1 when it has none.
    Integer IndexOfButton(TcxNavigatorButton* AButton) const;
    TcxButtonState GetButtonState(Integer AIndex) const;
    // Natural size of the visible button at position k of n.
    TSize GetButtonSize(TcxNavigatorButton* AButton, Integer k, Integer n);
    Integer VisibleButtonCount();
    void InvalidateButton(Integer AIndex);
    // -1 without view infos.
    Integer GetFocusedButtonViewInfo();
    void SetFocusedButton(TcxNavigatorButton* AButton);
    void PaintButton(Integer AIndex);
    void ShowHint(bool AShow);
    void UpdateSelected();

    Integer GetCount() const { return static_cast<Integer>(FButtons.size()); }
    const TcxNavigatorButtonViewInfo& GetItem(Integer AIndex) const {
        KELDRO_ASSERT_INDEX(AIndex, FButtons.size());
        return FButtons[AIndex];
    }
    Integer GetHotIndex() const { return FHotIndex; }
    Integer GetPressedIndex() const { return FPressedIndex; }
    TcxNavigatorButton* GetFocusedButton() const { return FFocusedButton; }
    bool GetDirty() const { return FDirty; }
    bool GetSelected() const { return FSelected; }
    bool GetHintShowing() const { return FHintShowing; }
    THintWindow* GetHintWindow() const { return FHintWindow.get(); }
    TTimer* GetPressTimer() const { return FPressTimer.get(); }
    TTimer* GetHintTimer() const { return FHintTimer.get(); }
    IcxNavigatorOwner* GetOwner() const { return FOwner; }

private:
    TcxLookAndFeelPainterClass GetButtonPainter() const;
    TcxLookAndFeelPainterClass GetPainter() const;
    TRect GetBounds() const;
    bool IsControlEnabled() const;
    void PressTimerHandler(TObject* Sender);
    void HintTimerHandler(TObject* Sender);

    std::unique_ptr<TTimer> FPressTimer;
    std::vector<TcxNavigatorButtonViewInfo> FButtons;
    std::unique_ptr<TcxCanvas> FCanvas;
    TcxNavigatorButton* FFocusedButton = nullptr;
    std::unique_ptr<TTimer> FHintTimer;
    std::unique_ptr<THintWindow> FHintWindow;
    bool FHintShowing = false;
    Integer FHotIndex = -1;
    bool FDirty = true;
    bool FSelected = false;
    IcxNavigatorOwner* FOwner;
    Integer FPressedIndex = -1;
};
