#include "corelib/JclUnitVersioning.h"

#include "platform/rtl/Resources.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const TUnitVersionInfo InfoA = {"$URL: a $", "$Revision: 1 $", "$Date: x $", "corelib\\source\\common",
                                "",          nullptr};
const TUnitVersionInfo InfoB = {"$URL: b $", "$Revision: 2 $", "$Date: y $", "corelib\\source\\windows",
                                "",          nullptr};

HINSTANCE Module(std::uintptr_t N) {
    return reinterpret_cast<HINSTANCE>(N);
}

class TRecordingProvider : public TCustomUnitVersioningProvider {
    K_CLASS(TRecordingProvider, TCustomUnitVersioningProvider)
public:
    explicit TRecordingProvider(std::vector<HINSTANCE>* Log) : FLog(Log) {}
    void ReleaseModuleUnitVersioningInfo(HINSTANCE Instance) override { FLog->push_back(Instance); }

private:
    std::vector<HINSTANCE>* FLog;
};

} // namespace

TEST(JclUnitVersioning, RecordsByModule) {
    TUnitVersioning R;
    R.AddRecord(Module(0x10), &InfoA);
    R.AddRecord(Module(0x10), &InfoA);
    R.AddRecord(Module(0x20), &InfoB);
    R.AddRecord(Module(0x10), &InfoB);
    ASSERT_EQ(2, R.GetModuleCount());
    EXPECT_EQ(Module(0x10), R.GetModule(0)->GetInstance());
    EXPECT_EQ(Module(0x20), R.GetModule(1)->GetInstance());
    ASSERT_EQ(2, R.GetModule(0)->GetCount());
    EXPECT_EQ(&InfoA, R.GetModule(0)->GetItem(0)->GetInfo());
    EXPECT_EQ(&InfoB, R.GetModule(0)->GetItem(1)->GetInfo());
    EXPECT_EQ(1, R.GetModule(0)->IndexOfRecord(&InfoB));
    EXPECT_EQ(-1, R.GetModule(1)->IndexOfRecord(&InfoA));
}

TEST(JclUnitVersioning, RemovingAModuleTellsTheProviders) {
    std::vector<HINSTANCE> Told;
    TUnitVersioning R;
    R.AddProvider(new TRecordingProvider(&Told));
    R.AddRecord(Module(0x10), &InfoA);
    R.RemoveModule(Module(0x30));
    EXPECT_EQ(1, R.GetModuleCount());
    R.RemoveModule(Module(0x10));
    EXPECT_EQ(0, R.GetModuleCount());
    EXPECT_EQ((std::vector<HINSTANCE>{Module(0x30), Module(0x10)}), Told);
}

// The whole life of the process's registry: start, use, end, and silence after.
TEST(JclUnitVersioning, ProcessRegistryLifeCycle) {
    InitializeSupportUnits(HInstance);
    TUnitVersioning* R = AcquireUnitVersionRegistry();
    ASSERT_NE(nullptr, R);
    ASSERT_EQ(1, R->GetModuleCount());
    ASSERT_EQ(28, R->GetModule(0)->GetCount());
    EXPECT_STREQ("$Revision: 3266 $", R->GetModule(0)->GetItem(0)->GetInfo()->RevisionTag);
    EXPECT_STREQ("corelib\\source\\windows", R->GetModule(0)->GetItem(27)->GetInfo()->SourceDir);
    EXPECT_STREQ("$Date: 2010-09-10 00:00:00 +0000 (Fri, 10 Sep 2010) $",
                 R->GetModule(0)->GetItem(19)->GetInfo()->DateTag);
    // Registering again keeps one record each.
    AddUnitVersionRecord(HInstance, SupportUnits[3].Info);
    EXPECT_EQ(28, R->GetModule(0)->GetCount());
    AddUnitVersionRecord(Module(0x44), &InfoA);
    EXPECT_EQ(2, R->GetModuleCount());
    // The block holds the registry's address.
    EXPECT_EQ(R, AcquireUnitVersionRegistry());

    FinalizeSupportUnits(HInstance);
    EXPECT_EQ(nullptr, AcquireUnitVersionRegistry());
    EXPECT_NO_THROW(AddUnitVersionRecord(HInstance, &InfoA));
    EXPECT_NO_THROW(DropModuleUnitVersions(HInstance));
    EXPECT_EQ(nullptr, AcquireUnitVersionRegistry());
}
