// TfrLineView (kind 4): a horizontal or vertical rule, drawn as the top or
// left frame line; TfrSubReportView (kind 3): the place where another design
// page is printed as a sub-report.
//
// Sub-report record, after the common record (frView.h):
//   SubReportPageIndex int32 (0-based design page)
#pragma once

#include "report/engine/frView.h"

class TfrLineView : public TfrStretcheable {
    K_CLASS(TfrLineView, TfrStretcheable)
public:
    TfrLineView();

    void DefineProperties() override;
    // A line with Height < Width becomes horizontal (Height 0, top line),
    // any other vertical (Width 0, left line); the change stays.
    void Draw(TCanvas* ACanvas) override;
    // Takes its direction at once, so that its region is the one it draws in.
    void Resized() override;
    HRGN GetClipRgn(bool Enlarged) override;
    void SaveToFR3Stream(TStream* Stream) override;
    Integer CalcHeight() override { return Height; }
    Integer MinHeight() override { return 1; }
    Integer RemainHeight() override { return 0; } // a line is never split

private:
    void TakeDirection();
};

class TfrSubReportView : public TfrView {
    K_CLASS(TfrSubReportView, TfrView)
public:
    TfrSubReportView();

    void Draw(TCanvas* ACanvas) override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void SaveToFR3Stream(TStream* Stream) override;
    // A sub-report has no items of its own, and none of the base's.
    void DefinePopupMenu(TPopupMenu* Popup) override;

    Integer SubReportPageIndex = 0;
};
