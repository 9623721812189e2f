/*
 * Turns a tagged caption into painted text with clickable links. SetCaption has the parser build a
 * node tree, and Paint has the renderer draw that tree into a bitmap, which is then placed inside
 * the margins. The root's StartPos records where the bitmap went; hit testing and erasing convert
 * through it, so they match the last finished paint. The mouse handlers go through UpdateLinkState
 * and DeactivateLink, which keep at most one link in FActiveLink and repaint just that link.
 */
#include "controls/JvLinkLabel.h"

#include "controls/JvLinkLabelRenderer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"

// The renderer has to exist before the link setters at the end, because they compare and store
// through FRenderer. The empty tree lets painting and hit testing work before a caption is set.
TJvCustomLinkLabel::TJvCustomLinkLabel(TComponent* AOwner)
    : TJvExGraphicControl(AOwner), FLinkCursor(crHandPoint) {
    FText = new TStringList;
    TControlStyle Style = GetControlStyle();
    Style.Include(csOpaque);
    Style.Include(csReplicatable);
    Style.Include(csParentBackground);
    SetControlStyle(Style);
    SetBounds(GetLeft(), GetTop(), 160, 17);
    FNodeTree = std::make_unique<TNodeTree>();
    FParser = MakeParser();
    FParser->SetDynamicNodeHandler(this);
    FRenderer = MakeRenderer();
    SetLinkColor(clBlue);
    SetLinkColorClicked(clRed);
    SetLinkColorHot(clPurple);
    SetLinkStyle(TFontStyles{fsUnderline});
}

TJvCustomLinkLabel::~TJvCustomLinkLabel() {
    FActiveLink = nullptr;
    FNodeTree.reset();
    FText->Free();
}

std::unique_ptr<TDefaultParser> TJvCustomLinkLabel::MakeParser() {
    return std::make_unique<TDefaultParser>();
}

std::unique_ptr<TDefaultRenderer> TJvCustomLinkLabel::MakeRenderer() {
    return std::make_unique<TDefaultRenderer>();
}

// ---- properties

void TJvCustomLinkLabel::SetCaption(const AnsiString& Value) {
    // An unchanged caption isn't parsed again, so dynamic text isn't requested again either.
    if (Value == FCaption) return;
    FText->Clear();
    FCaption = Value;
    FText->Add(Value);
    // The tree is dropped before the parse, not after it: while Parse calls out for dynamic text,
    // Paint, IsOverLink and HandleFontChange find no tree and do without it. FActiveLink goes
    // first, as it would point to a deleted node.
    FActiveLink = nullptr;
    FNodeTree.reset();
    ResetCounters();
    FNodeTree = FParser->Parse(Value);
    // Text outside a style or colour tag inherits from the root, so the root carries the label's
    // own font settings.
    FNodeTree->GetRoot()->Styles = GetFont()->GetStyle();
    FNodeTree->GetRoot()->Color = GetFont()->GetColor();
    Invalidate();
    CaptionChanged();
}

TStrings* TJvCustomLinkLabel::GetTextStrings() const {
    return FText;
}

void TJvCustomLinkLabel::SetTextStrings(TStrings* Value) {
    FText->Assign(Value);
    AnsiString Text = FText->GetText();
    SetCaption(Text);
    // SetCaption leaves the joined text as one item, but returns early when that text equals the
    // caption. Assigning the lines "a" and "b" a second time takes that path and leaves two items,
    // which are folded into one here.
    if (FText->GetCount() != 1 || (*FText)[0] != Text) {
        FText->Clear();
        FText->Add(Text);
    }
}

bool TJvCustomLinkLabel::GetTransparent() const {
    return !GetControlStyle().Contains(csOpaque);
}

void TJvCustomLinkLabel::SetTransparent(bool Value) {
    if (Value == GetTransparent()) return;
    TControlStyle Style = GetControlStyle();
    if (Value) {
        Style.Exclude(csOpaque);
        Style.Exclude(csParentBackground);
    } else {
        Style.Include(csOpaque);
        Style.Include(csParentBackground);
    }
    SetControlStyle(Style);
    Invalidate();
}

void TJvCustomLinkLabel::SetLayout(TTextLayout Value) {
    if (Value == FLayout) return;
    FLayout = Value;
    Invalidate();
}

TColor TJvCustomLinkLabel::GetLinkColor() const {
    return FRenderer->GetLinkColor();
}

void TJvCustomLinkLabel::SetLinkColor(TColor Value) {
    if (Value == FRenderer->GetLinkColor()) return;
    FRenderer->SetLinkColor(Value);
    Invalidate();
}

TColor TJvCustomLinkLabel::GetLinkColorClicked() const {
    return FRenderer->GetLinkColorClicked();
}

void TJvCustomLinkLabel::SetLinkColorClicked(TColor Value) {
    if (Value != FRenderer->GetLinkColorClicked()) FRenderer->SetLinkColorClicked(Value);
}

TColor TJvCustomLinkLabel::GetLinkColorHot() const {
    return FRenderer->GetLinkColorHot();
}

void TJvCustomLinkLabel::SetLinkColorHot(TColor Value) {
    FRenderer->SetLinkColorHot(Value);
}

TFontStyles TJvCustomLinkLabel::GetLinkStyle() const {
    return FRenderer->GetLinkStyle();
}

void TJvCustomLinkLabel::SetLinkStyle(TFontStyles Value) {
    if (Value == FRenderer->GetLinkStyle()) return;
    FRenderer->SetLinkStyle(Value);
    Invalidate();
}

void TJvCustomLinkLabel::SetAutoHeight(bool Value) {
    if (Value == FAutoHeight) return;
    FAutoHeight = Value;
    Invalidate();
}

void TJvCustomLinkLabel::SetMarginWidth(Integer Value) {
    if (Value == FMarginWidth) return;
    FMarginWidth = Value;
    Resize();
    Invalidate();
}

void TJvCustomLinkLabel::SetMarginHeight(Integer Value) {
    if (Value == FMarginHeight) return;
    FMarginHeight = Value;
    Resize();
    Invalidate();
}

// ---- events

void TJvCustomLinkLabel::CaptionChanged() {
    if (FOnCaptionChanged) FOnCaptionChanged(this);
}

void TJvCustomLinkLabel::LinkClicked(Integer LinkNumber, const AnsiString& LinkText,
                                     const AnsiString& LinkParam) {
    if (FOnLinkClick) FOnLinkClick(this, LinkNumber, LinkText, LinkParam);
}

void TJvCustomLinkLabel::DynamicTagInit(AnsiString& Source, Integer Number) {
    Source.clear();
    if (FOnDynamicTagInit) FOnDynamicTagInit(this, Source, Number);
}

void TJvCustomLinkLabel::SupplyDynamicText(AnsiString& Source, TDynamicNode* Node) {
    Source.clear();
    if (Node) DynamicTagInit(Source, Node->Number);
}

// ---- painting

TRect TJvCustomLinkLabel::MarginRect() {
    TRect R = GetClientRect();
    return TRect{R.Left + FMarginWidth, R.Top + FMarginHeight, R.Right - FMarginWidth,
                 R.Bottom - FMarginHeight};
}

void TJvCustomLinkLabel::Paint() {
    if (!FNodeTree) return;
    TCanvas* Canvas = GetCanvas();
    const TRect Client = GetClientRect();
    if (!GetTransparent()) {
        Canvas->GetBrush()->SetColor(GetColor());
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->FillRect(Client);
    }
    Canvas->SetFont(GetFont());
    // The bitmap needs at least one pixel each way, even when the margins exceed the label: width
    // 10 and margin 8 give 10 - 16 + 1 = -5, raised to 1.
    const int W = std::max(1, Client.Width() - 2 * FMarginWidth + 1);
    const int H = std::max(1, Client.Height() - 2 * FMarginHeight + 1);
    TBitmap Bitmap(W, H);
    TCanvas* BC = Bitmap.GetCanvas();
    BC->GetBrush()->SetColor(GetColor());
    BC->GetBrush()->SetStyle(bsSolid);
    BC->FillRect(TRect{0, 0, W, H});
    BC->SetFont(Canvas->GetFont());
    BC->GetPen()->Assign(Canvas->GetPen());
    // The bitmap starts from what the canvas already shows, since drawing it later covers that
    // area. The clear brush keeps the text from filling its own background.
    if (GetTransparent()) {
        BC->CopyRect(TRect{0, 0, W, H}, Canvas,
                     TRect{Client.Left, Client.Top, Client.Left + W, Client.Top + H});
        BC->GetBrush()->SetStyle(bsClear);
    }
    Canvas->GetBrush()->SetStyle(bsClear);
    TRootNode* Root = FNodeTree->GetRoot();
    // Layout runs in bitmap coordinates from 0,0; the final position depends on the height it
    // produces.
    Root->StartPos = TPoint{0, 0};
    FRenderer->PaintTree(BC, TRect{0, 0, W - 1, H - 1}, FNodeTree.get());
    const int Laid = FRenderer->LaidOutHeight();
    // Other alignments take their height from the parent, so they are left alone. Text 39 high
    // with a margin of 4 asks for a client height of 47; once that is set, the next paint falls
    // through to drawing.
    if (FAutoHeight && (GetAlign() == alNone || GetAlign() == alTop || GetAlign() == alBottom) &&
        Laid + 2 * FMarginHeight != GetClientHeight()) {
        // The resize paints again.
        SetClientHeight(Laid + 2 * FMarginHeight);
        return;
    }
    const TRect R = MarginRect();
    int Top = R.Top;
    // With a client height of 100, a margin of 10 and text 20 high, centring gives 10 + (80 - 20)
    // / 2 = 40 and bottom layout gives 90 - 20 = 70. Text 120 high would be centred at -10, so the
    // margin of 10 is used instead.
    if (FLayout == tlCenter)
        Top = std::max<int>(R.Top + (R.Height() - Laid) / 2, FMarginHeight);
    else if (FLayout == tlBottom)
        Top = std::max<int>(R.Bottom - Laid, FMarginHeight);
    // Mouse and erase code convert through this point, so it must match the place where the bitmap
    // is drawn.
    Root->StartPos = TPoint{R.Left, Top};
    Canvas->Draw(R.Left, Top, &Bitmap);
}

// Draws one link directly on the label's canvas instead of going through the bitmap. The guard
// runs after an exception too, and frees the handle while the canvas is still locked.
void TJvCustomLinkLabel::RepaintLink(TLinkNode* Link) {
    TCanvas* Canvas = GetCanvas();
    Canvas->Lock();
    ScopeGuard Unlock([&] {
        // Giving the device context back shows the drawing on the display.
        if (auto Control = dynamic_cast<TControlCanvas*>(Canvas)) Control->FreeHandle();
        Canvas->Unlock();
    });
    EraseLink(Link);
    Canvas->SetFont(GetFont());
    Canvas->GetBrush()->SetStyle(bsClear);
    FRenderer->PaintNode(Canvas, MarginRect(), Link);
}

void TJvCustomLinkLabel::EraseLink(TLinkNode* Link) {
    if (!GetParent() || !GetParent()->HandleAllocated()) return;
    auto Rects = Link->EnumerateRects();
    // A link without rectangles, such as one not painted yet, has nothing to erase.
    if (!Rects->HasNext()) return;
    TRect R = Rects->GetNext();
    while (Rects->HasNext()) {
        TRect Next = Rects->GetNext();
        R = TRect{std::min(R.Left, Next.Left), std::min(R.Top, Next.Top), std::max(R.Right, Next.Right),
                  std::max(R.Bottom, Next.Bottom)};
    }
    // The rectangles were collected while the tree was laid out from 0,0 of the bitmap, so the
    // bitmap's position is added.
    const TPoint Origin = FNodeTree->GetRoot()->StartPos;
    R = TRect{R.Left + Origin.X, R.Top + Origin.Y, R.Right + Origin.X, R.Bottom + Origin.Y};
    TCanvas* Canvas = GetCanvas();
    // A transparent label shows its parent through: its colour stands for
    // the parent's background here.
    Canvas->GetBrush()->SetColor(GetTransparent() ? GetParent()->GetColor() : GetColor());
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->FillRect(R);
}

// ---- links and the mouse

TPoint TJvCustomLinkLabel::FromOrigin(int X, int Y) const {
    // Reverses the shift made in EraseLink: with the bitmap at 5,40 a mouse at 25,50 becomes
    // 20,10. The tree must exist, which IsOverLink checks first.
    const TPoint Origin = FNodeTree->GetRoot()->StartPos;
    return TPoint{X - Origin.X, Y - Origin.Y};
}

bool TJvCustomLinkLabel::IsOverLink(int X, int Y) {
    return FNodeTree && FNodeTree->HitTestClass(FromOrigin(X, Y), TLinkNode::ClassRef());
}

void TJvCustomLinkLabel::UpdateLinkState(TPoint Point, TLinkState NewState) {
    if (!IsOverLink(Point.X, Point.Y)) return;
    auto Link =
        dynamic_cast<TLinkNode*>(FNodeTree->NodeAtPoint(FromOrigin(Point.X, Point.Y), TLinkNode::ClassRef()));
    // Further mouse moves over a link that is already hot stop here, which avoids repainting it
    // for each move.
    if (!Link || (Link == FActiveLink && Link->State == NewState)) return;
    // The previous link goes back to normal first, so two links can't be active together. A hot
    // link that gets clicked also takes this route.
    DeactivateLink();
    Link->State = NewState;
    FActiveLink = Link;
    RepaintLink(Link);
}

void TJvCustomLinkLabel::DeactivateLink() {
    if (FActiveLink) {
        FActiveLink->State = lsNormal;
        RepaintLink(FActiveLink);
    }
    FActiveLink = nullptr;
}

void TJvCustomLinkLabel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TJvExGraphicControl::MouseDown(Button, Shift, X, Y);
    UpdateLinkState(TPoint{X, Y}, lsClicked);
}

void TJvCustomLinkLabel::MouseMove(TShiftState Shift, int X, int Y) {
    TJvExGraphicControl::MouseMove(Shift, X, Y);
    if (IsOverLink(X, Y)) {
        SetCursor(FLinkCursor);
        // Hot tracking pauses while a link is pressed, so moving the pointer doesn't undo the
        // clicked state.
        if (FHotLinks && !ActiveLinkClicked()) UpdateLinkState(TPoint{X, Y}, lsHot);
    } else {
        SetCursor(FNormalCursor);
        if (FHotLinks && !ActiveLinkClicked()) DeactivateLink();
    }
}

void TJvCustomLinkLabel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TJvExGraphicControl::MouseUp(Button, Shift, X, Y);
    if (IsOverLink(X, Y)) {
        auto Link = dynamic_cast<TLinkNode*>(FNodeTree->NodeAtPoint(FromOrigin(X, Y), TLinkNode::ClassRef()));
        if (Link) LinkClicked(Link->Number, Link->AreaText(), Link->GetParam());
    }
    // Runs after the event. If the handler set a new caption, SetCaption has already cleared
    // FActiveLink, so no node of the deleted tree is touched.
    DeactivateLink();
}

void TJvCustomLinkLabel::MouseLeave(TControl* AControl) {
    if (IsDesigning()) return;
    TJvExGraphicControl::MouseLeave(AControl);
    if (FHotLinks && !ActiveLinkClicked()) DeactivateLink();
}

void TJvCustomLinkLabel::HandleFontChange() {
    TJvExGraphicControl::HandleFontChange();
    if (FNodeTree) {
        TRootNode* Root = FNodeTree->GetRoot();
        Root->Styles = GetFont()->GetStyle();
        Root->Color = GetFont()->GetColor();
        // The word data kept by the text runs belongs to the old font, so each run drops it before
        // the next paint lays the text out again.
        auto Runs = FNodeTree->EnumerateNodes(TStringNode::ClassRef());
        while (Runs->HasNext())
            static_cast<TStringNode*>(Runs->GetNext())->ClearWordInfo();
    }
    Invalidate();
}

void TJvCustomLinkLabel::HandleTextChange() {
    TJvExGraphicControl::HandleTextChange();
    Invalidate();
}

void TJvCustomLinkLabel::Loaded() {
    TJvExGraphicControl::Loaded();
    // Read once the properties are loaded, so that MouseMove can bring back the label's own cursor
    // when the pointer is off a link.
    FNormalCursor = GetCursor();
}

// The defaults of the label's own properties repeat what the constructor and the field
// initialisers set, so a change on one side needs the same change on the other.
void TJvCustomLinkLabel::Published(TPublisher& P) {
    using T = TJvCustomLinkLabel;
    P.Prop("Caption", &T::GetCaption, &T::SetCaption);
    P.Prop("Text", &T::GetTextStrings, &T::SetTextStrings);
    P.Prop("Transparent", &T::GetTransparent, &T::SetTransparent).Default(false);
    P.Prop("Layout", &T::GetLayout, &T::SetLayout).Default(tlTop);
    P.Prop("LinkColor", &T::GetLinkColor, &T::SetLinkColor).Default(clBlue);
    P.Prop("LinkColorClicked", &T::GetLinkColorClicked, &T::SetLinkColorClicked).Default(clRed);
    P.Prop("LinkColorHot", &T::GetLinkColorHot, &T::SetLinkColorHot).Default(clPurple);
    P.Prop("LinkCursor", &T::GetLinkCursor, &T::SetLinkCursor).Default(crHandPoint);
    P.Prop("LinkStyle", &T::GetLinkStyle, &T::SetLinkStyle).Default(TFontStyles{fsUnderline});
    P.Prop("HotLinks", &T::GetHotLinks, &T::SetHotLinks).Default(false);
    P.Prop("AutoHeight", &T::GetAutoHeight, &T::SetAutoHeight).Default(true);
    P.Prop("MarginWidth", &T::GetMarginWidth, &T::SetMarginWidth).Default(0);
    P.Prop("MarginHeight", &T::GetMarginHeight, &T::SetMarginHeight).Default(0);
    P.Prop("OnDynamicTagInit", &T::GetOnDynamicTagInit, &T::SetOnDynamicTagInit);
    P.Prop("OnCaptionChanged", &T::GetOnCaptionChanged, &T::SetOnCaptionChanged);
    P.Prop("OnLinkClick", &T::GetOnLinkClick, &T::SetOnLinkClick);
    // The framework's properties and events the link label publishes.
    P.Prop("Constraints", &TControl::GetConstraints, nullptr);
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragMode", &TControl::GetDragMode, &TControl::SetDragMode).Default(dmManual);
    P.Prop("Font", &TControl::GetFont, &TControl::SetFont);
    P.Prop("PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
}
