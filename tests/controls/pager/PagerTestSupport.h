// A form with the main window's pager on the headless backend: seven pages
// in a 741 x 197 pager with 48-pixel tabs, on a test clock.
#pragma once

#include "controls/pager/AdvOfficePager.h"
#include "platform/rtl/Ticks.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/VclInputSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class TImageList;

// Events recorded in order as text.
struct TPagerLog : TObject {
    std::vector<std::string> Lines;
    bool Allow = true;
    void Changing(TObject*, Integer From, Integer To, bool& AllowChange);
    void Change(TObject*);
    void TabClick(TObject*, Integer Index);
    void TabRightClick(TObject*, Integer Index);
    void Enter(TObject*, Integer Index);
    void Leave(TObject*, Integer Index);
    void Show(TObject* Sender);
    void Hide(TObject* Sender);
    void Bind(TAdvOfficePager* Pager);
};

class PagerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A pager like the main window's with Count pages "Page0" ... (captions
    // as given or "Tab N").
    TAdvOfficePager* MakePager(Integer Count, const std::vector<std::string>& Captions = {});
    // The main window's seven pages with 40 x 40 images.
    TAdvOfficePager* MakeMainPager();
    // Frees the pager and its pages (they belong to the form).
    void FreePager(TAdvOfficePager* Pager);
    void Pump();
    void Advance(Cardinal Ms);
    // Screen point of a pager client point.
    TPoint Screen(TControl* C, Integer X, Integer Y);
    COLORREF Pixel(TWinControl* C, Integer X, Integer Y);
    TForm* Form = nullptr;
    TImageList* Images = nullptr;
    TPagerLog Log;
    Integer Made = 0;
    std::unique_ptr<TManualTickClock> Clock;
    std::unique_ptr<TTickClockScope> Scope;
};
