// The published properties and events that the editor controls share,
// with the groups each control adds chosen by flags.
#pragma once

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
