/*
 * Builds the form, pagers and images that the pager tests work on, drives their messages and time,
 * and records pager events as lines of text. A test gets a pager from the fixture, binds the log
 * to it, then moves time or pumps messages and compares the recorded lines. Time comes from a
 * manual clock, so it moves only when a test advances it. The form owns the pagers and pages, and
 * tearing down frees it while the clock is still in place.
 */
#include "PagerTestSupport.h"

#include "controls/pager/AdvOfficePagerStylers.h"
#include "platform/os/PlatformOS.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/VclInputSupport.h"

void TPagerLog::Changing(TObject*, Integer From, Integer To, bool& AllowChange) {
    Lines.push_back("changing " + std::to_string(From) + ">" + std::to_string(To));
    // The pager reads the answer from this reference, so a test that sets Allow to false refuses
    // the change; the attempt is recorded either way.
    AllowChange = Allow;
}
void TPagerLog::Change(TObject*) {
    Lines.push_back("change");
}
void TPagerLog::TabClick(TObject*, Integer Index) {
    Lines.push_back("click " + std::to_string(Index));
}
void TPagerLog::TabRightClick(TObject*, Integer Index) {
    Lines.push_back("rightclick " + std::to_string(Index));
}
void TPagerLog::Enter(TObject*, Integer Index) {
    Lines.push_back("enter " + std::to_string(Index));
}
void TPagerLog::Leave(TObject*, Integer Index) {
    Lines.push_back("leave " + std::to_string(Index));
}
namespace {
// The page's name without the prefix a second pager's pages carry.
std::string PageName(TObject* Sender) {
    const std::string Name = static_cast<TComponent*>(Sender)->GetName();
    // "P1Page3" becomes "Page3", so the expected lines are the same for every pager. The name must
    // contain "Page", or substr throws std::out_of_range.
    return Name.substr(Name.find("Page"));
}
} // namespace
void TPagerLog::Show(TObject* Sender) {
    Lines.push_back("show " + PageName(Sender));
}
void TPagerLog::Hide(TObject* Sender) {
    Lines.push_back("hide " + PageName(Sender));
}

void TPagerLog::Bind(TAdvOfficePager* Pager) {
    Pager->OnChanging = AdvOfficePagerTypes::TTabChangingEvent(this, &TPagerLog::Changing);
    Pager->OnChange = TNotifyEvent(this, &TPagerLog::Change);
    Pager->OnTabClick = TTabClickEvent(this, &TPagerLog::TabClick);
    Pager->OnTabRightClick = TTabClickEvent(this, &TPagerLog::TabRightClick);
    Pager->OnTabMouseEnter = TTabEvent(this, &TPagerLog::Enter);
    Pager->OnTabMouseLeave = TTabEvent(this, &TPagerLog::Leave);
    // Only pages present now get the show and hide handlers, so bind after the pages have been
    // made.
    for (Integer I = 0; I < Pager->GetPageCount(); ++I) {
        Pager->GetPage(I)->SetOnShow(TNotifyEvent(this, &TPagerLog::Show));
        Pager->GetPage(I)->SetOnHide(TNotifyEvent(this, &TPagerLog::Hide));
    }
}

void PagerFixture::SetUp() {
    InitPlatformOS();
    Clock = std::make_unique<TManualTickClock>(1000);
    Scope = std::make_unique<TTickClockScope>(Clock.get());
    InitApplication();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 800, 300);
    Form->SetColor(clBtnFace);
    Form->Show();
}

void PagerFixture::TearDown() {
    Form->Free();
    TestResetWindowSystem();
    // The scope was given a bare pointer to the clock, so it has to go first.
    Scope.reset();
    Clock.reset();
}

TAdvOfficePager* PagerFixture::MakePager(Integer Count, const std::vector<std::string>& Captions) {
    auto* Pager = new TAdvOfficePager(Form);
    // Names stay unique when a test makes several pagers.
    const std::string Prefix = Made == 0 ? "" : "P" + std::to_string(Made);
    ++Made;
    Pager->SetName(Prefix + "AdvOfficePager1");
    Pager->SetParent(Form);
    Pager->SetBounds(4, 30, 741, 197);
    Pager->GetTabSettings()->SetHeight(48);
    for (Integer I = 0; I < Count; ++I) {
        auto* Page = new TAdvOfficePage(Form);
        Page->SetName(Prefix + "Page" + std::to_string(I));
        Page->SetCaption(I < static_cast<Integer>(Captions.size()) ? Captions[I]
                                                                   : "Tab " + std::to_string(I));
        Page->SetAdvOfficePager(Pager);
    }
    if (Count > 0) Pager->SetActivePage(Pager->GetPage(0));
    return Pager;
}

TAdvOfficePager* PagerFixture::MakeMainPager() {
    Images = new TImageList(40, 40, Form);
    for (Integer I = 0; I < 7; ++I) {
        TBitmap Bmp;
        Bmp.SetWidth(40);
        Bmp.SetHeight(40);
        // Each image gets its own grey, from 0x202020 for the first to 0xE0E0E0 for the seventh,
        // so no colour channel overflows into the next.
        Bmp.GetCanvas()->GetBrush()->SetColor(static_cast<TColor>(0x202020 * (I + 1)));
        Bmp.GetCanvas()->FillRect(TRect{0, 0, 40, 40});
        Images->Add(&Bmp, nullptr);
    }
    TAdvOfficePager* Pager = MakePager(
        7, {"User    ", "Discrim. ", "Sensitiv.", "Audio   ", "Expert  ", "Prefer. ", "Print       "});
    Pager->SetAntiAlias(aaNone);
    Pager->SetImages(Images);
    Pager->SetTransparent(true);
    for (Integer I = 0; I < 7; ++I)
        Pager->GetPage(I)->SetImageIndex(I);
    return Pager;
}

void PagerFixture::FreePager(TAdvOfficePager* Pager) {
    // Freeing a page takes it out of the pager, so index 0 is the next page each time and the loop
    // ends at zero.
    while (Pager->GetPageCount() > 0)
        Pager->GetPage(0)->Free();
    Pager->Free();
}

void PagerFixture::Pump() {
    // Through the application first: keys take their dialog-key road there.
    for (Integer I = 0; I < 3; ++I) {
        Application->ProcessMessages();
        TestPumpMessages();
    }
}

void PagerFixture::Advance(Cardinal Ms) {
    // The clock moves first, so that what has become due is handled by the pump that follows.
    Clock->Advance(Ms);
    Pump();
}

TPoint PagerFixture::Screen(TControl* C, Integer X, Integer Y) {
    return C->ClientToScreen(TPoint{X, Y});
}

COLORREF PagerFixture::Pixel(TWinControl* C, Integer X, Integer Y) {
    // Repaints first, so the pixel read reflects the control's current state.
    C->Repaint();
    return TestWindowPixel(C->GetHandle(), X, Y);
}
