/*
 * Checks how a change to one button travels outward: a setter raises the OnChange event of the
 * collection that owns the button, and a properties object in turn reports changes of the
 * collection it holds. Each test builds its own objects, so no state is shared. Where Counter is
 * used, it is attached only after the preparing calls, so the count covers just the step under
 * test.
 */
#include "ui/editframework/cxEditButtons.h"

#include "platform/vcl/Graphics.h"
#include "ui/editframework/cxEditProperties.h"

#include <gtest/gtest.h>

namespace {

struct Counter {
    int Count = 0;
    // The sender is ignored, so the count tells how often the event fired but not which object
    // raised it.
    void Hit(TObject*) { ++Count; }
};

TEST(cxEditButtons, NewButtonHasItsDefaults) {
    TcxEditButtons Buttons(nullptr);
    auto* B = static_cast<TcxEditButton*>(Buttons.Add());
    EXPECT_EQ(B->GetKind(), bkDown);
    EXPECT_TRUE(B->GetVisible());
    EXPECT_FALSE(B->GetDefault());
    EXPECT_FALSE(B->GetLeftAlignment());
    EXPECT_EQ(B->GetWidth(), 0);
    EXPECT_FALSE(B->HasGlyph());
}

TEST(cxEditButtons, DefaultIsExclusiveWithOneNotification) {
    TcxEditButtons Buttons(nullptr);
    auto* First = static_cast<TcxEditButton*>(Buttons.Add());
    auto* Second = static_cast<TcxEditButton*>(Buttons.Add());
    First->SetDefault(true);
    Counter C;
    // First is already the default by now, so only the handover is counted: First losing the flag
    // and Second gaining it must arrive as one event, not two.
    Buttons.OnChange = TNotifyEvent(&C, &Counter::Hit);
    Second->SetDefault(true);
    EXPECT_FALSE(First->GetDefault());
    EXPECT_TRUE(Second->GetDefault());
    EXPECT_EQ(C.Count, 1);
}

TEST(cxEditButtons, GlyphIsCreatedOnFirstReadAndFreedByNil) {
    TcxEditButtons Buttons(nullptr);
    auto* B = static_cast<TcxEditButton*>(Buttons.Add());
    EXPECT_FALSE(B->HasGlyph());
    TBitmap* G = B->GetGlyph();
    ASSERT_NE(G, nullptr);
    EXPECT_TRUE(G->GetEmpty());
    // The bitmap is still empty, yet it counts: HasGlyph reports that a bitmap exists, not that it
    // has a picture.
    EXPECT_TRUE(B->HasGlyph());
    Counter C;
    Buttons.OnChange = TNotifyEvent(&C, &Counter::Hit);
    G->SetWidth(4);
    EXPECT_GE(C.Count, 1) << "editing the bitmap tells the collection";
    B->SetGlyph(nullptr);
    EXPECT_FALSE(B->HasGlyph());
}

TEST(cxEditButtons, SettersNotifyOnlyOnChange) {
    TcxEditButtons Buttons(nullptr);
    auto* B = static_cast<TcxEditButton*>(Buttons.Add());
    Counter C;
    Buttons.OnChange = TNotifyEvent(&C, &Counter::Hit);
    // These three values equal what a new button starts with, so each setter has to return without
    // notifying.
    B->SetKind(bkDown);
    B->SetVisible(true);
    B->SetWidth(0);
    EXPECT_EQ(C.Count, 0);
    B->SetKind(bkEllipsis);
    B->SetLeftAlignment(true);
    B->SetWidth(20);
    EXPECT_EQ(C.Count, 3);
}

TEST(cxEditButtons, VisibleCount) {
    TcxEditButtons Buttons(nullptr);
    Buttons.Add();
    static_cast<TcxEditButton*>(Buttons.Add())->SetVisible(false);
    Buttons.Add();
    EXPECT_EQ(Buttons.GetVisibleCount(), 2);
}

TEST(cxEditButtons, AssignCopiesEveryValue) {
    TcxEditButtons Buttons(nullptr);
    auto* A = static_cast<TcxEditButton*>(Buttons.Add());
    auto* B = static_cast<TcxEditButton*>(Buttons.Add());
    A->SetKind(bkGlyph);
    A->SetLeftAlignment(true);
    A->SetVisible(false);
    A->SetWidth(17);
    A->SetDefault(true);
    Counter C;
    Buttons.OnChange = TNotifyEvent(&C, &Counter::Hit);
    // Five values differ, but the copy reports once. The default flag moves instead of being
    // duplicated: only one button may hold it, so A loses it although it is the source.
    B->Assign(A);
    EXPECT_EQ(B->GetKind(), bkGlyph);
    EXPECT_TRUE(B->GetLeftAlignment());
    EXPECT_FALSE(B->GetVisible());
    EXPECT_EQ(B->GetWidth(), 17);
    EXPECT_TRUE(B->GetDefault());
    EXPECT_FALSE(A->GetDefault());
    EXPECT_EQ(C.Count, 1) << "one notification inside the collection's update";
}

TEST(cxEditButtons, PropertiesHearButtonChanges) {
    TcxCustomEditProperties P(nullptr);
    int Changes = 0;
    P.OnPropertiesChanged = [&](TObject*) { ++Changes; };
    EXPECT_EQ(P.GetSpecialFeatures(), 0);
    P.GetButtons()->Add();
    EXPECT_GE(Changes, 1);
    EXPECT_EQ(P.GetSpecialFeatures(), esfButtons);
}

} // namespace
