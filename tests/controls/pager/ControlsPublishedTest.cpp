// Every class of the presentation controls that publishes properties, with
// the entries a form stream may hold for it, in the order they are stored.
// A form stream written elsewhere names these properties: an entry missing
// here is a stream that cannot be loaded.
#include "controls/AdvGlowButton.h"
#include "controls/AdvHintInfo.h"
#include "controls/GDIPicture.h"
#include "controls/GlowButtonAppearance.h"
#include "controls/JvHotTrackPersistent.h"
#include "controls/JvImageButton.h"
#include "controls/JvLED.h"
#include "controls/JvLabel.h"
#include "controls/JvLinkLabel.h"
#include "controls/JvTransparentButton.h"
#include "controls/ShortCutHintWindow.h"
#include "controls/pager/AdvOfficePager.h"
#include "controls/pager/AdvOfficePagerAppearance.h"
#include "controls/pager/AdvOfficePagerStylers.h"
#include "controls/providers/JvDataConsumer.h"
#include "controls/providers/JvDataConsumerViewList.h"
#include "controls/providers/JvDataItemExtensions.h"
#include "controls/providers/JvDataItems.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// One row of the table: a class and the names the test looks for among its published properties.
// Rows are checked independently of each other, so their order is free, while the order of the
// names inside a row is part of what is tested.
struct TPublishedList {
    // Must not be null, because the test calls ClassName() through it before anything else.
    TClass Class;
    // Points at a string literal, which lives as long as the program, so a row owns nothing.
    // Events such as OnClick stand in the same list as plain properties and are looked up the same
    // way.
    const char* Entries; // separated by blanks
};

// Splits a row's text into its names by reading it through a string stream. Extraction skips any
// run of whitespace, so doubled or trailing blanks add no empty names, and "Color ColorTo" gives
// exactly two. An empty text gives an empty vector, with which the test would have nothing to look
// for and the row would pass.
std::vector<std::string> Words(const char* Text) {
    std::vector<std::string> Out;
    std::istringstream In(Text);
    // The extraction is the loop condition, so the loop ends on the first read that finds no
    // further name and no empty string is pushed at the end.
    for (std::string W; In >> W;)
        Out.push_back(W);
    return Out;
}

// Each row's text is built from adjacent literals that the language joins without a separator, so
// every piece except the last must end in a blank. Without it the last name of one piece and the
// first of the next merge: "TabOrder" followed by "OnEnter" would become "TabOrderOnEnter" and be
// reported as one missing entry. When adding a property, put its name where the class stores it
// relative to its neighbours, not at the end of the row.
const TPublishedList PublishedLists[] = {
    {TJvImgBtn::ClassRef(),
     "Anchors Color Enabled ParentFont ParentShowHint ShowHint Visible OnClick TabStop TabOrder "
     "OnEnter OnExit AboutJv DotNetHighlighting Alignment Animate AnimateFrames AnimateInterval "
     "DisableDrawDown DropDownMenu DropArrow HotTrack HotTrackFont HotTrackFontOptions WordWrap "
     "OnDropDownMenu Flat HintColor Images ImageIndex ImageVisible Kind Layout Margin "
     "MustDrawFocusRect MustDrawButtonFrame OwnerDraw Spacing OnMouseEnter OnMouseLeave "
     "OnParentColorChange OnButtonDraw OnGetAnimateIndex Action BiDiMode ParentBiDiMode Cancel "
     "Caption Constraints Default DragCursor DragKind DragMode Font ModalResult PopupMenu "
     "OnDragDrop OnDragOver OnEndDrag OnStartDrag OnMouseDown OnMouseMove OnMouseUp OnKeyDown "
     "OnKeyPress OnKeyUp"},
    {TJvTransparentButton::ClassRef(),
     "Align Anchors Color Enabled ParentFont ParentShowHint ShowHint Visible OnClick AllowAllUp "
     "Down GroupIndex DropDownMenu DropArrow HotTrack HotTrackFont HotTrackFontOptions "
     "OnDropDownMenu AutoGray BorderWidth FrameStyle Glyph Images NumGlyphs "
     "KeepMouseLeavePressed PressOffset ShowPressed Spacing TextAlign Transparent WordWrap "
     "OnMouseEnter OnMouseLeave OnParentColorChange Action Constraints Caption Font PopupMenu "
     "OnDragDrop OnDragOver OnEndDrag OnMouseDown OnMouseMove OnMouseUp OnStartDrag"},
    {TJvTransparentButtonImages::ClassRef(),
     "ActiveImage ActiveIndex DisabledImage DisabledIndex DownImage DownIndex GrayImage "
     "GrayIndex HotImage HotIndex"},
    {TJvLED::ClassRef(),
     "Width Height Align Anchors ParentShowHint ShowHint Visible OnClick OnDblClick Active "
     "ColorOn ColorOff Interval Status AutoSize Constraints DragCursor DragKind DragMode "
     "PopupMenu OnContextPopup OnDragDrop OnDragOver OnEndDock OnEndDrag OnMouseDown "
     "OnMouseMove OnMouseUp OnStartDock OnStartDrag"},
    {TJvLabel::ClassRef(),
     "Align Anchors Color Enabled ParentColor ParentFont ParentShowHint ShowHint Visible "
     "OnClick OnDblClick Alignment Angle AutoOpenURL AutoSize FocusControl FrameColor HotTrack "
     "HotTrackFont HotTrackFontOptions HotTrackOptions ImageIndex Images Layout Margin Provider "
     "RoundedFrame ShadowColor ShadowPos ShadowSize ShowAccelChar ShowFocus Spacing "
     "TextEllipsis Transparent URL WordWrap Action BiDiMode Caption Constraints DragCursor "
     "DragKind DragMode Font HintColor ParentBiDiMode PopupMenu OnContextPopup OnDragDrop "
     "OnDragOver OnEndDrag OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp "
     "OnParentColorChange OnStartDrag"},
    {TJvHotTrackOptions::ClassRef(), "Enabled Color FrameVisible FrameColor"},
    {TJvDataConsumer::ClassRef(), "Context"},
    {TJvDataConsumerItemSelect::ClassRef(), "Item"},
    {TJvBaseDataItem::ClassRef(), "ID"},
    {TJvDataItemTextImpl::ClassRef(), "Text"},
    {TJvDataItemContextTextImpl::ClassRef(), "Text"},
    {TJvDataItemBlockableTextImpl::ClassRef(), "Text ReadOnly"},
    {TJvDataItemImageImpl::ClassRef(), "Alignment ImageIndex SelectedIndex"},
    {TJvCustomDataItemsImages::ClassRef(), "DisabledImages HotImages Images"},
    {TJvDataConsumerViewList::ClassRef(), "LevelIndent"},
    {TGDIPPicture::ClassRef(), "OnClear"},
    {TAdvGlowButton::ClassRef(),
     "Align Anchors Enabled ParentFont ParentShowHint ShowHint Visible OnClick TabStop TabOrder "
     "OnEnter OnExit AntiAlias AutoSize BorderStyle Cancel Default DisabledImages "
     "DisabledPicture FocusType HotImages HotPicture ImageIndex Images ImageListType MarginVert "
     "MarginHorz ModalResult Notes NotesFont OfficeHint Picture Position InitRepeatPause "
     "RepeatPause RepeatClick Rounded ShortCutHint ShortCutHintPos ShowCaption ShowDisabled "
     "Spacing Transparent Trimming Version WordWrap OnMouseEnter OnMouseLeave OnDrawButton "
     "Action Caption Constraints Font DragMode DragKind PopupMenu OnDragDrop OnDragOver "
     "OnEndDock OnStartDock OnStartDrag OnMouseDown OnMouseUp OnMouseMove OnKeyDown OnKeyUp "
     "OnKeyPress AllowAllUp Appearance Down GroupIndex Layout Style MaxButtonSizeState "
     "MinButtonSizeState DropDownButton DropDownPosition DropDownDirection DropDownSplit "
     "DropDownMenu OnDropDown"},
    {TGlowButtonAppearance::ClassRef(),
     "BorderColor BorderColorHot BorderColorDown Color ColorTo ColorDown ColorDownTo ColorHot "
     "ColorHotTo ColorCheckedTo BorderColorDisabled BorderColorChecked ColorDisabled "
     "ColorDisabledTo ColorChecked ColorMirror ColorMirrorTo ColorMirrorHot ColorMirrorHotTo "
     "ColorMirrorDown ColorMirrorDownTo GradientDown GradientMirror GradientMirrorHot Gradient "
     "GradientMirrorDown GradientHot ColorMirrorDisabledTo ColorMirrorDisabled "
     "ColorMirrorCheckedTo ColorMirrorChecked GradientChecked GradientDisabled "
     "GradientMirrorChecked GradientMirrorDisabled SystemFont"},
    {TShortCutHintWindow::ClassRef(), "Color ColorTo"},
    {TAdvHintInfo::ClassRef(), "Picture ShowHelp Notes Title"},
    {TPagerTabSettings::ClassRef(),
     "Alignment LeftMargin RightMargin StartMargin EndMargin Height Spacing Width WordWrap "
     "ImagePosition Shape Rounding Glass"},
    {TGradientBackground::ClassRef(), "Color ColorTo Direction Steps OnChange"},
    {TVistaBackground::ClassRef(),
     "BorderColor Color ColorTo ColorMirror ColorMirrorTo Gradient GradientMirror Steps "
     "OnChange"},
    {TTabAppearance::ClassRef(),
     "Color ColorTo ColorMirror ColorMirrorTo ColorHot ColorHotTo ColorMirrorHot "
     "ColorMirrorHotTo ColorSelected ColorSelectedTo ColorMirrorSelected ColorMirrorSelectedTo "
     "ColorDisabled ColorDisabledTo ColorMirrorDisabled ColorMirrorDisabledTo BorderColor "
     "BorderColorSelected BorderColorDisabled BorderColorSelectedHot BorderColorDown TextColor "
     "TextColorHot TextColorSelected TextColorDisabled BorderColorHot ShadowColor "
     "HighLightColor HighLightColorHot HighLightColorSelected HighLightColorSelectedHot "
     "HighLightColorDown Gradient GradientMirror GradientHot GradientMirrorHot GradientSelected "
     "GradientMirrorSelected GradientDisabled GradientMirrorDisabled Font BackGround"},
    {TTabProgress::ClassRef(), "Color ColorTo CompleteColor CompleteColorTo Min Max Position Visible"},
    {TAdvOfficePagerOfficeStyler::ClassRef(),
     "Style AutoThemeAdapt PageAppearance TabAppearance GlowButtonAppearance"},
    {TNotifierWindow::ClassRef(), "OnThemeChange"},
    {TJvLinkLabel::ClassRef(),
     "Width Height Align Anchors Color Enabled ParentColor ParentFont ParentShowHint ShowHint "
     "Visible OnClick OnDblClick Caption Text Transparent Layout LinkColor LinkColorClicked "
     "LinkColorHot LinkCursor LinkStyle HotLinks AutoHeight MarginWidth MarginHeight "
     "OnDynamicTagInit OnCaptionChanged OnLinkClick Constraints DragCursor DragMode Font "
     "PopupMenu OnDragDrop OnDragOver OnStartDrag OnEndDrag OnMouseUp OnMouseDown OnMouseMove"},
    {TAdvOfficePager::ClassRef(),
     "Align Anchors ShowHint Visible OnResize TabStop TabOrder OnEnter OnExit "
     "AdvOfficePagerStyler ActivePage AntiAlias ButtonSettings CloseOnTab CloseOnTabPosition "
     "ClosedListMenu DisabledImages FixedTabs FreeOnClose Glow Images OfficeHint PageMargin "
     "PageListMenu RotateTabLeftRight ShowCloseOnNonSelectedTabs ShowNonSelectedTabs "
     "ShowShortCutHints ShowTabHint TabPosition TabReorder TabReorderIndicatorColor TabSettings "
     "Transparent Version OnChanging OnChange OnTabClick OnTabRightClick OnTabDblClick "
     "OnTabCheckBoxClick OnTabMouseEnter OnTabMouseLeave OnTabMoved OnDrawTab OnClosePage "
     "OnClosedPage OnPageListClick OnClosedListClick OnFirstClick OnLastClick OnPrevClick "
     "OnNextClick Constraints DockSite PopupMenu OnDragDrop OnDragOver OnEndDrag OnStartDrag "
     "OnDockDrop OnDockOver OnEndDock OnStartDock OnUnDock OnKeyDown OnKeyUp OnKeyPress "
     "OnMouseDown OnMouseMove OnMouseUp"},
    {TAdvOfficePage::ClassRef(),
     "ShowHint OnClick OnDblClick OnEnter OnExit Caption WideCaption ImageIndex Picture "
     "DisabledPicture TabVisible TabEnabled TabHint ShowClose ShowCheckBox Checked PageIndex "
     "TabAppearance UseTabAppearance PageAppearance UsePageAppearance Progress Glow GlowColor "
     "OfficeHint ShortCutHint ShortCutHintPos OnShow OnHide PopupMenu OnContextPopup "
     "OnMouseDown OnMouseMove OnMouseUp OnDragOver OnDragDrop OnEndDrag OnStartDrag"},
    {TPageButtonSettings::ClassRef(),
     "CloseButton PageListButton ClosedListButton FirstButton LastButton ScrollButtonsAlways "
     "CloseButtonPicture PageListButtonPicture ClosedListButtonPicture ScrollButtonPrevPicture "
     "ScrollButtonNextPicture ScrollButtonFirstPicture ScrollButtonLastPicture CloseButtonHint "
     "PageListButtonHint ClosedListButtonHint ScrollButtonPrevHint ScrollButtonNextHint "
     "ScrollButtonFirstHint ScrollButtonLastHint OnChange"},
};

} // namespace

// Looks up each listed name in the class's property list and requires two things: every name is
// found, and the positions found never go backwards. It is a one-way check, so a property that the
// class publishes but the row leaves out is not reported. Both results are collected first and
// checked once per class with EXPECT, so one bad class does not hide the ones after it.
TEST(ControlsPublished, EveryClassPublishesItsEntriesInStoredOrder) {
    for (const TPublishedList& List : PublishedLists) {
        // The failure messages below carry only property names. The trace adds the class they
        // belong to and ends with this pass of the loop.
        SCOPED_TRACE(List.Class->ClassName());
        const std::vector<std::string> Entries = Words(List.Entries);
        // Index in this list is the stored position that the row's order is compared with.
        const TPropList Stored = GetPropList(List.Class);
        // Gives the index of the first stored property with this name, or -1 when there is none.
        // The comparison ignores case, so a row may spell a name differently from the class in
        // that respect. It captures Stored by reference and is used only within the same pass of
        // the loop.
        auto Position = [&](const std::string& Entry) {
            for (std::size_t I = 0; I < Stored.size(); ++I)
                if (AnsiSameText(Stored[I]->Name, Entry)) return static_cast<int>(I);
            // A negative result cannot be mistaken for a position, since indexes start at 0. That
            // is why the index is cast to a signed int above.
            return -1;
        };
        // Missing and Order are texts for the failure messages, with a blank before each name.
        // Missing also decides the first check: it stays empty only if every entry was found.
        std::string Missing, Order;
        // Starts below any valid index, so the first entry found is accepted wherever it is
        // stored.
        int Last = -1;
        bool InOrder = true;
        for (const std::string& Entry : Entries) {
            const int At = Position(Entry);
            if (At < 0) {
                Missing += " " + Entry;
                // A missing entry leaves Last alone. Otherwise its -1 would count as a step
                // backwards and the class would fail for its order as well.
                continue;
            }
            // Only a step backwards breaks the order; gaps are fine, as unlisted properties may
            // lie between listed ones. Take the row "Enabled Color FrameVisible FrameColor" for a
            // class that stores Enabled, FrameVisible, Color, FrameColor. The positions found are
            // 0, 2, 1, 3, and the third is below the second, so InOrder turns false and stays
            // false although 3 follows 1 correctly.
            if (At < Last) InOrder = false;
            Last = At;
        }
        // Walks the stored list and keeps just the names the row mentions, so the message shows
        // the same names in the order the class has them. In the example above that is " Enabled
        // FrameVisible Color FrameColor", which can be compared with the row directly. It is built
        // on every pass, but printed only if the order check fails.
        for (PPropInfo P : Stored)
            for (const std::string& Entry : Entries)
                if (AnsiSameText(P->Name, Entry)) Order += " " + Entry;
        // Comparing with the empty text instead of testing a flag makes the failure print all the
        // missing names at once.
        EXPECT_EQ(Missing, "") << "not published";
        EXPECT_TRUE(InOrder) << "stored as" << Order;
    }
}
