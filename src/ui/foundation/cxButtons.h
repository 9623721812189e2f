// The push button drawn through the look-and-feel painters: colours per
// state, a glyph of up to four images, glyph layouts, hot tracking and two
// drop-down kinds. Without anything of its own to draw it leaves painting
// to the platform's button.
#pragma once

#include "platform/vcl/StdCtrls.h"
#include "ui/foundation/cxLookAndFeelPainterTypes.h"

#include <functional>
#include <memory>

class TcxLookAndFeel;
class TcxCanvas;
class TcxCustomButton;
class TBitmap;
class TPopupMenu;
class TControlCanvas;
class TcxCustomLookAndFeelPainterMeta;
class TcxButtonGlyph;
class TcxButtonMouseTracking;
using TcxLookAndFeelPainterClass = const TcxCustomLookAndFeelPainterMeta*;

enum TcxButtonKind : Byte { cxbkStandard, cxbkDropDown, cxbkDropDownButton };
K_ENUM_INFO(TcxButtonKind, cxbkStandard, cxbkDropDown, cxbkDropDownButton)
using TcxButtonAssignedColors = TSet<TcxButtonState, 5>;

// Private messages: open the drop-down menu, and end the menu state.
constexpr UINT CM_DROPDOWNPOPUPMENU = 0x812C;
constexpr UINT CM_CLOSEUPPOPUPMENU = 0x812D;
// The arrow part of a cxbkDropDownButton.
constexpr int cxDropDownButtonWidth = 15;

using TcxButtonGetDrawParamsEvent =
    TMethodPtr<void(TcxCustomButton* Sender, TcxButtonState AState, TColor& AColor, TFont* AFont)>;

class TcxButtonColors : public TPersistent {
    K_CLASS(TcxButtonColors, TPersistent)
public:
    explicit TcxButtonColors(TcxCustomButton* AOwner) : FButton(AOwner) {}
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    TColor GetColor(TcxButtonState State) const { return FColors[State]; }
    void SetColor(TcxButtonState State, TColor Value);
    TcxButtonAssignedColors GetAssignedColors() const { return FAssigned; }
    // Only at design time.
    void SetAssignedColors(TcxButtonAssignedColors Value);
    // By state index, for streaming; a colour is stored only when assigned.
    TColor GetColorOf(Integer State) const { return FColors[State]; }
    void SetColorOf(Integer State, TColor Value) { SetColor(static_cast<TcxButtonState>(State), Value); }
    template <int State> bool IsColorStored() const {
        return FAssigned.Contains(static_cast<TcxButtonState>(State));
    }

private:
    TcxCustomButton* FButton;
    TColor FColors[5] = {clDefault, clDefault, clDefault, clDefault, clDefault};
    TcxButtonAssignedColors FAssigned;
};

// Where the glyph and the caption go inside R.
struct TcxButtonContentLayout {
    TRect GlyphRect, TextRect;
};

// Requires: R is the content rectangle; Glyph and Text the sizes (0 x 0 for none).
TcxButtonContentLayout cxCalcButtonContentLayout(const TRect& R, TSize Glyph, TSize Text,
                                                 TButtonLayout Layout, int Margin, int Spacing,
                                                 bool RightToLeft);

class TcxCustomButton : public TButton {
    K_CLASS(TcxCustomButton, TButton)
public:
    explicit TcxCustomButton(TComponent* AOwner = nullptr);
    ~TcxCustomButton() override;

    TcxButtonColors* GetColors() const { return FColors; }
    void SetColors(TcxButtonColors* Value) { FColors->Assign(Value); }
    bool IsColorsStored() const;
    TBitmap* GetGlyph() const;
    // The glyph with its images in the shared glyph lists.
    TcxButtonGlyph* GetButtonGlyph() const { return FGlyph.get(); }
    // Copies the bitmap; a bitmap switches system painting off.
    void SetGlyph(TBitmap* Value);
    Integer GetNumGlyphs() const;
    void SetNumGlyphs(Integer Value);
    bool GetUseSystemPaint() const { return FUseSystemPaint; }
    void SetUseSystemPaint(bool Value);
    TcxLookAndFeel* GetLookAndFeel() const { return FLookAndFeel; }
    void SetLookAndFeel(TcxLookAndFeel* Value);
    TcxButtonKind GetKind() const { return FKind; }
    void SetKind(TcxButtonKind Value);
    TButtonLayout GetLayout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer Value);
    Integer GetMargin() const { return FMargin; }
    void SetMargin(Integer Value);
    TPopupMenu* GetDropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu* Value);
    // A pop-up menu or a component offering a menu; anything else is none.
    TComponent* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TComponent* Value);
    // The menu's shortcuts reach the form when it is a pop-up menu.
    TPopupMenu* GetEffectivePopupMenu() override;

    // The platform's button paints: standard kind, system paint on, no
    // glyph, and a standard (or natively themed) look-and-feel.
    bool IsSystemPaint();
    TcxLookAndFeelPainterClass GetPainter();
    TcxButtonState GetState();
    // The look of the dialog's default button: this button has the focus,
    // or it is the default button and no other button has the focus.
    bool HasDefaultLook();
    bool IsHot() const { return FHot; }
    bool IsMenuVisible() const { return FMenuVisible; }
    // Screen point where the drop-down menu opens for a menu of that height.
    TPoint GetDropDownMenuPoint(int MenuHeight);
    // Test hook: called instead of showing the menu (X, Y on the screen).
    std::function<void(TPopupMenu* Menu, int X, int Y)> OnPopupDropDownMenu;

    TcxButtonGetDrawParamsEvent OnGetDrawParams;

protected:
    void CreateParams(TCreateParams& Params) override;
    // The glyph's image for the normal or disabled state is made at once.
    void CreateWnd() override;
    void Dispatch(TMessage& M) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Click() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Pops up PopupMenu when nothing else handled the request.
    void DoContextPopup(TPoint MousePos, bool& Handled) override;
    // An action's image becomes the glyph while the button has none.
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    void CMMouseEnter(TMessage& M) override;
    void CMMouseLeave(TMessage& M) override;
    void CMEnabledChanged(TMessage& M) override;
    // The default look goes to a button that takes the focus and comes
    // back to the default button when something else does.
    void CMFocusChanged(TMessage& M) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

    void CNDrawItem(TMessage& M);
    void DrawItem(HDC DC, bool Selected, bool Focused);
    void DrawGlyphAndCaption(TcxCanvas* C, const TRect& R, TcxButtonState State, int Shift);
    void DoDropDownMenu();
    void RequestDropDown(bool FromArrowPart);

private:
    friend class TcxButtonMouseTracking;
    void GlyphChanged();
    // Hot tracking is on: not painted by the system, a painter that tracks
    // buttons, and enabled.
    bool IsHotTrackingOn();
    // The mouse has come over the button: track it until it leaves.
    void MouseEnterTracking();
    std::unique_ptr<TcxButtonMouseTracking> FTracking;
    TcxButtonColors* FColors = nullptr;
    std::unique_ptr<TcxButtonGlyph> FGlyph;
    bool FUseSystemPaint = true;
    TcxLookAndFeel* FLookAndFeel = nullptr;
    TcxButtonKind FKind = cxbkStandard;
    TButtonLayout FLayout = blGlyphLeft;
    Integer FSpacing = 4, FMargin = -1;
    TPopupMenu* FDropDownMenu = nullptr;
    TComponent* FPopupMenu = nullptr;
    bool FHot = false, FMenuVisible = false, FMenuFromArrow = false, FIgnoreClick = false;
    // A drop-down request is posted and not yet handled.
    bool FMenuRequested = false;
    // The focus is on another button (which then has the default look).
    bool FOtherButtonFocused = false;
    // The last press was on the arrow part, or opened the whole button's
    // menu: its click is not the button's.
    bool FDownInArrow = false;
};

class TcxButton : public TcxCustomButton {
    K_CLASS(TcxButton, TcxCustomButton)
public:
    using TcxCustomButton::TcxCustomButton;
    static void Published(TPublisher& P);
};
