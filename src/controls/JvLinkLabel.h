// The link label: a window-less label whose caption is written in a small
// tag language (bold, italic, underline, colours, breaks, links, dynamic
// text). The caption is parsed into a node tree whenever it changes and
// painted through an off-screen bitmap; mouse actions over link text turn
// into link states (normal, clicked, hot), a hand cursor and a click event
// that names the link.
#pragma once

#include "controls/JvLinkLabelParser.h"
#include "platform/vcl/StdCtrls.h"
#include "support/JvExControls.h"

#include <memory>

// Declared only, so the constructor and destructor stay in the .cpp file: destroying what
// FRenderer owns needs the full type.
class TDefaultRenderer;
class TStringList;

using TLinkClickEvent = TMethodPtr<void(TObject* Sender, Integer LinkNumber, const AnsiString& LinkText,
                                        const AnsiString& LinkParam)>;
using TDynamicTagInitEvent = TMethodPtr<void(TObject* Sender, AnsiString& Source, Integer Number)>;

// The label is also the dynamic text handler of its own parser, which keeps a plain pointer back
// to it.
class TJvCustomLinkLabel : public TJvExGraphicControl, public IDynamicNodeHandler {
    K_CLASS(TJvCustomLinkLabel, TJvExGraphicControl)
public:
    explicit TJvCustomLinkLabel(TComponent* AOwner = nullptr);
    ~TJvCustomLinkLabel() override;

    // The markup; a new value is parsed into a new tree.
    AnsiString GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);
    TStrings* GetTextStrings() const;
    // The lines are joined into one caption, so GetTextStrings returns a single item afterwards,
    // not the lines passed in.
    void SetTextStrings(TStrings* Value);
    bool GetTransparent() const;
    void SetTransparent(bool Value);
    TTextLayout GetLayout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    TColor GetLinkColor() const;
    void SetLinkColor(TColor Value);
    TColor GetLinkColorClicked() const;
    void SetLinkColorClicked(TColor Value);
    TColor GetLinkColorHot() const;
    void SetLinkColorHot(TColor Value);
    TCursor GetLinkCursor() const { return FLinkCursor; }
    // Takes effect on the next mouse move over a link, which is where the cursor is switched.
    void SetLinkCursor(TCursor Value) { FLinkCursor = Value; }
    TFontStyles GetLinkStyle() const;
    void SetLinkStyle(TFontStyles Value);
    bool GetHotLinks() const { return FHotLinks; }
    void SetHotLinks(bool Value) { FHotLinks = Value; }
    bool GetAutoHeight() const { return FAutoHeight; }
    // The height itself changes at the next paint, once the text has been laid out.
    void SetAutoHeight(bool Value);
    Integer GetMarginWidth() const { return FMarginWidth; }
    void SetMarginWidth(Integer Value);
    Integer GetMarginHeight() const { return FMarginHeight; }
    void SetMarginHeight(Integer Value);
    const TDynamicTagInitEvent& GetOnDynamicTagInit() const { return FOnDynamicTagInit; }
    void SetOnDynamicTagInit(const TDynamicTagInitEvent& Value) { FOnDynamicTagInit = Value; }
    const TNotifyEvent& GetOnCaptionChanged() const { return FOnCaptionChanged; }
    void SetOnCaptionChanged(const TNotifyEvent& Value) { FOnCaptionChanged = Value; }
    const TLinkClickEvent& GetOnLinkClick() const { return FOnLinkClick; }
    void SetOnLinkClick(const TLinkClickEvent& Value) { FOnLinkClick = Value; }

    // The tree belongs to the label and is replaced when the caption changes, so a caller must not
    // keep the pointer. It is null while a new caption is being parsed.
    TNodeTree* GetTree() const { return FNodeTree.get(); }
    // Null when no link is hot or clicked.
    TLinkNode* GetActiveLink() const { return FActiveLink; }

    // Runs inside SetCaption, before the new tree is stored. A null Node leaves Source empty.
    void SupplyDynamicText(AnsiString& Source, TDynamicNode* Node) override;

    static void Published(TPublisher& P);

protected:
    virtual std::unique_ptr<TDefaultParser> MakeParser();
    virtual std::unique_ptr<TDefaultRenderer> MakeRenderer();
    virtual void CaptionChanged();
    // Runs on mouse release, before the link returns to normal. An override that skips this
    // version also skips OnLinkClick.
    virtual void LinkClicked(Integer LinkNumber, const AnsiString& LinkText, const AnsiString& LinkParam);
    virtual void DynamicTagInit(AnsiString& Source, Integer Number);

    void Paint() override;
    void Loaded() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void HandleFontChange() override;
    void HandleTextChange() override;
    void MouseLeave(TControl* AControl) override;

private:
    TRect MarginRect();
    TPoint FromOrigin(int X, int Y) const;
    bool IsOverLink(int X, int Y);
    bool ActiveLinkClicked() const { return FActiveLink && FActiveLink->State == lsClicked; }
    void UpdateLinkState(TPoint Point, TLinkState NewState);
    void DeactivateLink();
    void RepaintLink(TLinkNode* Link);
    void EraseLink(TLinkNode* Link);

    std::unique_ptr<TNodeTree> FNodeTree;
    std::unique_ptr<TDefaultParser> FParser;
    // Holds the link colours and the link style; the label keeps no copy and its getters ask here.
    std::unique_ptr<TDefaultRenderer> FRenderer;
    // Points into FNodeTree without owning the link, so it has to be cleared before that tree is
    // deleted.
    TLinkNode* FActiveLink = nullptr;
    // Used while the pointer is off a link; Loaded fills it.
    TCursor FNormalCursor = 0;
    AnsiString FCaption;
    // Owned, and freed in the destructor. After a caption is set it holds the whole caption as one
    // item.
    TStringList* FText = nullptr;
    TTextLayout FLayout = tlTop;
    TCursor FLinkCursor;
    bool FHotLinks = false;
    bool FAutoHeight = true;
    // Taken off on the left and again on the right; FMarginHeight does the same for top and
    // bottom.
    Integer FMarginWidth = 0;
    Integer FMarginHeight = 0;
    TDynamicTagInitEvent FOnDynamicTagInit;
    TNotifyEvent FOnCaptionChanged;
    TLinkClickEvent FOnLinkClick;
};

class TJvLinkLabel : public TJvCustomLinkLabel {
    K_CLASS(TJvLinkLabel, TJvCustomLinkLabel)
public:
    explicit TJvLinkLabel(TComponent* AOwner = nullptr) : TJvCustomLinkLabel(AOwner) {}
};
