// The published properties and events that the editor controls share,
// with the groups each control adds chosen by flags; and those that the
// text editors' properties classes share.
#pragma once

#include <functional>

class TPublisher;

enum TcxEditPublishedGroup : unsigned {
    epAlign = 1u << 0,           // Align
    epAutoSize = 1u << 1,        // AutoSize
    epIme = 1u << 2,             // ImeMode, ImeName
    epFontAndHint = 1u << 3,     // ParentFont, ParentShowHint, ShowHint
    epClick = 1u << 4,           // OnClick
    epDblClick = 1u << 5,        // OnDblClick
    epContextPopup = 1u << 6,    // OnContextPopup
    epDrag = 1u << 7,            // OnDragDrop, OnDragOver, OnEndDrag, OnStartDrag
    epEditing = 1u << 8,         // OnEditing
    epMouseEnterLeave = 1u << 9, // OnMouseEnter, OnMouseLeave
};

// Anchors, Constraints, DragCursor, DragKind, DragMode, Enabled,
// ParentColor, PopupMenu, Style, TabOrder, TabStop, Visible and the dock,
// enter, exit, key and mouse button and move events, then the groups asked
// for; AutoSize's stream default is the one the control is made with.
void PublishEditControl(TPublisher& P, unsigned Groups, bool AAutoSizeDefault = true);

// The entries the text editors' properties classes share, one flag each
// (or one flag for entries that always go together).
enum TcxTextPublishedEntry : unsigned {
    tpAlignment = 1u << 0,             // Alignment
    tpAutoSelect = 1u << 1,            // AutoSelect
    tpBeepOnError = 1u << 2,           // BeepOnError
    tpButtonGlyph = 1u << 3,           // ButtonGlyph
    tpMaskCase = 1u << 4,              // CaseInsensitive, IgnoreMaskBlank
    tpCharCase = 1u << 5,              // CharCase
    tpDropDownSize = 1u << 6,          // DropDownAutoWidth, DropDownSizeable, DropDownWidth
    tpComboList = 1u << 7,             // DropDownListStyle, ItemHeight, OnDrawItem, OnMeasureItem
    tpDropDownRows = 1u << 8,          // DropDownRows
    tpEchoMode = 1u << 9,              // EchoMode
    tpHideSelection = 1u << 10,        // HideSelection
    tpImmediateDropDown = 1u << 11,    // ImmediateDropDown
    tpImmediatePost = 1u << 12,        // ImmediatePost
    tpImmediateUpdateText = 1u << 13,  // ImmediateUpdateText
    tpLookupItems = 1u << 14,          // LookupItems
    tpLookupItemsSorted = 1u << 15,    // LookupItemsSorted
    tpMaskKind = 1u << 16,             // MaskKind, then EditMask
    tpMaxLength = 1u << 17,            // MaxLength
    tpValueBounds = 1u << 18,          // MaxValue, MinValue
    tpOEMConvert = 1u << 19,           // OEMConvert
    tpPopupAlignment = 1u << 20,       // PopupAlignment
    tpRevertable = 1u << 21,           // Revertable
    tpUseLeftAlignment = 1u << 22,     // UseLeftAlignmentOnEditing
    tpCloseQuery = 1u << 23,           // OnCloseQuery
    tpPopupEvents = 1u << 24,          // OnCloseUp, OnInitPopup, OnPopup
    tpNewLookupDisplayText = 1u << 25, // OnNewLookupDisplayText
};

// A text editor's properties: ReadOnly, ValidateOnEnter (stream default
// AValidateOnEnterDefault), OnChange, OnEditValueChanged and OnValidate,
// the shared entries chosen by Entries, and the class's own, which Own
// publishes. A form stores properties in published order, and the lists
// publish properties before events, each in name order (case ignored):
// the two lists are merged so. Own's entries keep their order among
// themselves, each going before the first shared entry that sorts after
// it; an entry that stands out of name order is published by the class
// itself together with the shared ones around it.
void PublishTextEditProperties(TPublisher& P, unsigned Entries, bool AValidateOnEnterDefault,
                               const std::function<void(TPublisher&)>& Own);
