#include "controls/AdvHintInfo.h"

#include "controls/GDIPicture.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TCounter : TObject {
    int Changes = 0;
    void Change(TObject*) { ++Changes; }
};

TEST(AdvHintInfo, AssignCopiesEverythingIncludingAnEmptyPicture) {
    TAdvHintInfo Source;
    Source.SetTitle("Backup");
    Source.GetNotes()->Add("first");
    Source.SetShowHelp(true);
    Source.SetWideTitle(u"wide");
    TAdvHintInfo Target;
    Target.GetPicture()->LoadFromFile(std::string(KELDRO_SOURCE_DIR) + "/tests/fixtures/gdiplus/rgb.png");
    ASSERT_FALSE(Target.GetPicture()->GetEmpty());
    TCounter C;
    Target.GetPicture()->SetOnChange(TNotifyEvent(&C, &TCounter::Change));
    Target.Assign(&Source);
    EXPECT_EQ(Target.GetTitle(), "Backup");
    EXPECT_EQ(Target.GetNotes()->GetText(), Source.GetNotes()->GetText());
    EXPECT_TRUE(Target.GetShowHelp());
    EXPECT_EQ(Target.GetWideTitle(), u"wide");
    EXPECT_TRUE(Target.GetPicture()->GetEmpty());
    EXPECT_EQ(C.Changes, 1);
}

TEST(AdvHintInfo, AssignFromAnotherClassChangesNothing) {
    TAdvHintInfo Target;
    Target.SetTitle("kept");
    TStringList Other;
    Target.Assign(&Other);
    EXPECT_EQ(Target.GetTitle(), "kept");
}

} // namespace
