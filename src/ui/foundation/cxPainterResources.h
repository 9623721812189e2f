// The bitmaps and image lists the painters share, made on first use: the
// record indicator images, the auto-hide pins, the scroll-bar page
// patterns and the radio-button images.
#pragma once

class TBitmap;
class TCustomImageList;
class TcxRadioButtonImageList;

// Images "CX_ARROWBITMAP" .. "CX_MULTIARROWBITMAP", white transparent;
// image n - 1 belongs to indicator kind n. A missing resource raises the
// platform's resource error on first use.
TCustomImageList* GetIndicatorImages();
// "CX_AUTOHIDEON" (not pinned) or "CX_AUTOHIDEOFF" (pinned), 16 x 16.
TBitmap* GetAutoHideBitmap(bool APinned);
// The 8 x 8 page patterns of a scroll bar: 0 normal, 1 pressed.
TBitmap* GetScrollBarPageBitmap(int AIndex);
// Repaints both page patterns in the current system colours.
void UpdateScrollBarBitmaps();
// The shared radio-button images, emptied when the system colours change.
TcxRadioButtonImageList* GetRadioButtonImageList();
