/*
 * Checks the registry of unit version records, first as a plain object and then as the one
 * registry of the process. That one is found through a shared block named after the process id,
 * which holds its address, and a named mutex guards the lookup. Starting the units fills it,
 * acquiring reads the address back from the block, and ending the units writes null there. After
 * that the process gets no registry again, so the scenarios at the end each need a fresh process.
 */
#include "corelib/JclUnitVersioning.h"

#include "corelib/JclErrors.h"
#include "corelib/JclSharedMemory.h"
#include "platform/os/Kernel.h"
#include "platform/os/NamedMutex.h"
#include "platform/os/Sync.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The tests compare the addresses of these records, not their text. At file scope they outlive the
// registries that point to them.
const TUnitVersionInfo InfoA = {"$URL: a $", "$Revision: 1 $", "$Date: x $", "corelib\\source\\common",
                                "",          nullptr};
const TUnitVersionInfo InfoB = {"$URL: b $", "$Revision: 2 $", "$Date: y $", "corelib\\source\\windows",
                                "",          nullptr};

// A made-up handle that serves as a key only; no module is loaded at this address.
HINSTANCE Module(std::uintptr_t N) {
    return reinterpret_cast<HINSTANCE>(N);
}

class TRecordingProvider : public TCustomUnitVersioningProvider {
    K_CLASS(TRecordingProvider, TCustomUnitVersioningProvider)
public:
    explicit TRecordingProvider(std::vector<HINSTANCE>* Log) : FLog(Log) {}
    // The log belongs to the test, so it must outlive the provider that writes to it.
    void ReleaseModuleUnitVersioningInfo(HINSTANCE Instance) override { FLog->push_back(Instance); }

private:
    std::vector<HINSTANCE>* FLog;
};

TEST(JclUnitVersioning, RecordsByModule) {
    TUnitVersioning R;
    R.AddRecord(Module(0x10), &InfoA);
    // The same record added twice to one module is kept once, so this module ends with two records
    // after three additions.
    R.AddRecord(Module(0x10), &InfoA);
    R.AddRecord(Module(0x20), &InfoB);
    // Duplicates are judged per module: InfoB is already known under 0x20 and is still added here.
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
    // The registry takes over the provider and frees it. Told is declared before the registry and
    // is therefore destroyed after it.
    R.AddProvider(new TRecordingProvider(&Told));
    R.AddRecord(Module(0x10), &InfoA);
    // Providers hear of a removal even when the registry has no such module, which is why 0x30
    // appears in the log.
    R.RemoveModule(Module(0x30));
    EXPECT_EQ(1, R.GetModuleCount());
    R.RemoveModule(Module(0x10));
    EXPECT_EQ(0, R.GetModuleCount());
    EXPECT_EQ((std::vector<HINSTANCE>{Module(0x30), Module(0x10)}), Told);
}

// The support library's units as they register, in start order.
struct TUnitRow {
    const char* Name;
    const char* Dir;
    const char* Revision;
    const char* Date;
};
const TUnitRow UnitRows[28] = {
    {"JclResources", "common", "3266", "2010-07-25"},
    {"JclWin32", "windows", "3276", "2010-08-02"},
    {"JclStringConversions", "common", "2921", "2009-08-09"},
    {"JclIniFiles", "common", "2892", "2009-07-30"},
    {"Jcl8087", "common", "2921", "2009-08-09"},
    {"JclMath", "common", "3070", "2009-11-05"},
    {"JclCharsets", "common", "2892", "2009-07-30"},
    {"JclStreams", "common", "3160", "2010-02-02"},
    {"JclLogic", "common", "2921", "2009-08-09"},
    {"JclAnsiStrings", "common", "3321", "2010-09-01"},
    {"JclRegistry", "windows", "3321", "2010-09-01"},
    {"JclShell", "windows", "3179", "2010-02-05"},
    {"Snmp", "windows", "3188", "2010-02-11"},
    {"JclSysInfo", "common", "3213", "2010-03-22"},
    {"JclUnicode", "common", "3256", "2010-05-28"},
    {"JclWideStrings", "common", "3139", "2010-01-25"},
    {"JclStrings", "common", "3321", "2010-09-01"},
    {"JclSynch", "common", "2984", "2009-09-02"},
    {"JclUnitVersioning", "common", "3188", "2010-02-11"},
    {"JclBase", "common", "3336", "2010-09-10"},
    {"JclConsole", "windows", "2993", "2009-09-12"},
    {"JclSysUtils", "common", "3321", "2010-09-01"},
    {"JclDateTime", "common", "2921", "2009-08-09"},
    {"JclSecurity", "windows", "3097", "2009-12-21"},
    {"JclFileUtils", "common", "3321", "2010-09-01"},
    {"JclMime", "common", "2921", "2009-08-09"},
    {"JclRTTI", "common", "3193", "2010-02-18"},
    {"JclMapi", "windows", "3255", "2010-05-28"},
};

bool StartsWith(const char* S, const std::string& Prefix) {
    // A text shorter than the prefix compares as different, so it needs no length check.
    return std::string(S).compare(0, Prefix.size(), Prefix) == 0;
}

TUnitVersioning* ReadRegistryAddress(void* Block) {
    TUnitVersioning* R;
    // The bytes are copied out, so the block needs no particular type or alignment.
    std::memcpy(&R, Block, sizeof R);
    return R;
}

} // namespace

// The whole life of the process's registry: start, use, end, and silence after.
TEST(JclUnitVersioning, ProcessRegistryLifeCycle) {
    const std::string Pid = std::to_string(GetCurrentProcessId());
    InitializeSupportUnits(HInstance);
    TUnitVersioning* R = AcquireUnitVersionRegistry();
    ASSERT_NE(nullptr, R);
    ASSERT_EQ(1, R->GetModuleCount());
    EXPECT_EQ(HInstance, R->GetModule(0)->GetInstance());
    ASSERT_EQ(28, R->GetModule(0)->GetCount());
    for (int I = 0; I < 28; ++I) {
        const TUnitRow& Row = UnitRows[I];
        SCOPED_TRACE(Row.Name);
        EXPECT_STREQ(Row.Name, SupportUnits[I].Name);
        // Compared by address: the registry points to the unit's own record and holds no copy of
        // it.
        const TUnitVersionInfo* Info = R->GetModule(0)->GetItem(I)->GetInfo();
        EXPECT_EQ(SupportUnits[I].Info, Info) << "registered in start order";
        EXPECT_EQ(std::string("corelib\\source\\") + Row.Dir, Info->SourceDir);
        EXPECT_EQ(std::string("$Revision: ") + Row.Revision + " $", Info->RevisionTag);
        EXPECT_TRUE(StartsWith(Info->DateTag, std::string("$Date: ") + Row.Date + " ")) << Info->DateTag;
        EXPECT_TRUE(StartsWith(Info->UrlTag, "$URL: ")) << Info->UrlTag;
        EXPECT_NE(std::string::npos, std::string(Info->UrlTag).find(Row.Name)) << Info->UrlTag;
        EXPECT_STREQ("", Info->ExtraInfo);
        EXPECT_EQ(nullptr, Info->UserData);
    }
    // Index 19 is JclBase, whose date tag is compared in full; the loop checks only how each tag
    // begins.
    EXPECT_STREQ("$Date: 2010-09-10 00:00:00 +0000 (Fri, 10 Sep 2010) $",
                 R->GetModule(0)->GetItem(19)->GetInfo()->DateTag);
    // Registering again keeps one record each.
    AddUnitVersionRecord(HInstance, SupportUnits[3].Info);
    EXPECT_EQ(28, R->GetModule(0)->GetCount());
    // A second module gets an entry of its own and leaves the 28 records of the first untouched.
    AddUnitVersionRecord(Module(0x44), &InfoA);
    EXPECT_EQ(2, R->GetModuleCount());
    // The block of the process's name (any case) holds the registry's address.
    void* Block = nullptr;
    EXPECT_EQ(183u, OpenSharedBlock(Block, "shmnpa_unitversioning_" + Pid, sizeof(void*), 0xF001F));
    ASSERT_NE(nullptr, Block);
    EXPECT_EQ(R, ReadRegistryAddress(Block));
    EXPECT_EQ(R, AcquireUnitVersionRegistry());

    FinalizeSupportUnits(HInstance);
    // Shut down, the registry wrote nil into the block, which this view
    // still holds; the mapping goes with the last close.
    EXPECT_EQ(nullptr, ReadRegistryAddress(Block));
    EXPECT_TRUE(CloseSharedBlock(Block));
    void* Again = nullptr;
    EXPECT_THROW(OpenSharedBlock(Again, "ShmNPA_UnitVersioning_" + Pid, 0, 0xF001F), ESharedMemError)
        << "released: opening it empty would have to create it";
    // After the shutdown an acquire answers null and does not build a new registry. Adding and
    // dropping then do nothing, and the last acquire shows that neither brought it back.
    EXPECT_EQ(nullptr, AcquireUnitVersionRegistry());
    EXPECT_NO_THROW(AddUnitVersionRecord(HInstance, &InfoA));
    EXPECT_NO_THROW(DropModuleUnitVersions(HInstance));
    EXPECT_EQ(nullptr, AcquireUnitVersionRegistry());
}

namespace {

std::string RegistryPid() {
    return std::to_string(GetCurrentProcessId());
}

// True when another thread can take the registry's mutex at once: nobody
// holds it.
bool MutexIsFree() {
    DWORD Got = WAIT_FAILED;
    // The probe needs a thread of its own, because a thread that already holds the mutex would be
    // granted it again and the answer would be true by mistake.
    std::thread([&] {
        TInterProcessMutex M("MutexNPA_UnitVersioning_" + RegistryPid(), false);
        Got = M.Wait(0);
        if (Got == WAIT_OBJECT_0) M.Release();
    }).join();
    // An abandoned mutex does not count as free, since its holder ended without releasing it.
    return Got == WAIT_OBJECT_0;
}

void WriteRegistryAddress(void* Block, TUnitVersioning* R) {
    // Writes to the block without taking the mutex, which is enough while a scenario has no other
    // thread using the registry.
    std::memcpy(Block, &R, sizeof R);
}

// A registry made by another module of the process; tells when freed.
class TForeignRegistry : public TUnitVersioning {
    K_CLASS(TForeignRegistry, TUnitVersioning)
public:
    explicit TForeignRegistry(bool* Freed) : FFreed(Freed) {}
    // The flag lives in the scenario, so it has to outlive the registry.
    ~TForeignRegistry() override { *FFreed = true; }

private:
    bool* FFreed;
};

// Notes each removal it is told of, how many modules the registry held
// then, and when the registry frees it.
class TWatchingProvider : public TCustomUnitVersioningProvider {
    K_CLASS(TWatchingProvider, TCustomUnitVersioningProvider)
public:
    TWatchingProvider(TUnitVersioning* Registry, std::vector<HINSTANCE>* Told, std::vector<Integer>* Modules,
                      bool* Freed)
        : FRegistry(Registry), FTold(Told), FModules(Modules), FFreed(Freed) {}
    ~TWatchingProvider() override { *FFreed = true; }
    void ReleaseModuleUnitVersioningInfo(HINSTANCE Instance) override {
        FTold->push_back(Instance);
        // The count is taken during the call, which shows whether the module was removed before or
        // after the provider was told.
        FModules->push_back(FRegistry->GetModuleCount());
    }

private:
    TUnitVersioning* FRegistry;
    std::vector<HINSTANCE>* FTold;
    std::vector<Integer>* FModules;
    bool* FFreed;
};

// A registry of another module with operations of its own.
class TCountingRegistry : public TUnitVersioning {
    K_CLASS(TCountingRegistry, TUnitVersioning)
public:
    void AddRecord(HINSTANCE Instance, const TUnitVersionInfo* Info) override {
        ++Adds;
        // The base still does the work, so the module list stays real while the calls are counted.
        // The count moves only if callers go through the virtual method.
        TUnitVersioning::AddRecord(Instance, Info);
    }
    void RemoveModule(HINSTANCE Instance) override {
        ++Removes;
        TUnitVersioning::RemoveModule(Instance);
    }
    int Adds = 0;
    int Removes = 0;
};

// Each scenario answers 0, or the number of the step that went wrong.
struct TRegistryScenario {
    const char* Name;
    // A lambda without captures converts to this plain function pointer, so a scenario must set up
    // everything it uses itself.
    int (*Run)();
};

// The steps within a scenario are numbered from 1, because 0 means success and the number becomes
// the exit code of the process.
const TRegistryScenario RegistryScenarios[] = {
    {"the named mutex exists and is released after each acquire",
     [] {
         if (!AcquireUnitVersionRegistry()) return 1;
         // Made after the acquire on purpose: had the acquire created no mutex, this object would
         // be the first of the name and report that none existed.
         TInterProcessMutex Same("MutexNPA_UnitVersioning_" + RegistryPid(), false);
         if (!Same.Existed()) return 2;
         if (!MutexIsFree()) return 3;
         // Known registry, open block: the re-read releases it too.
         if (!AcquireUnitVersionRegistry()) return 4;
         if (!MutexIsFree()) return 5;
         ShutDownUnitVersionRegistry();
         return 0;
     }},
    {"a known registry is re-read from the block",
     [] {
         TUnitVersioning* Own = AcquireUnitVersionRegistry();
         void* Block = nullptr;
         if (OpenSharedBlock(Block, "ShmNPA_UnitVersioning_" + RegistryPid(), sizeof(void*), 0xF001F) != 183)
             return 1;
         // A local registry is enough here, as the block is only lent its address for one acquire.
         TUnitVersioning Other;
         WriteRegistryAddress(Block, &Other);
         if (AcquireUnitVersionRegistry() != &Other) return 2;
         // The process's own registry goes back into the block before the shutdown, which would
         // otherwise find the address of a local object there.
         WriteRegistryAddress(Block, Own);
         if (AcquireUnitVersionRegistry() != Own) return 3;
         CloseSharedBlock(Block);
         ShutDownUnitVersionRegistry();
         return 0;
     }},
    {"a registry already in the block is used and not freed",
     [] {
         void* Block = nullptr;
         // The answer 0 proves that the block is new, so the address written below is in place
         // before the first acquire.
         if (OpenSharedBlock(Block, "ShmNPA_UnitVersioning_" + RegistryPid(), sizeof(void*), 0xF001F) != 0)
             return 1;
         bool Freed = false;
         // Allocated on the heap and deleted by the scenario itself, since the shutdown must leave
         // a registry it did not make alone.
         auto* Foreign = new TForeignRegistry(&Freed);
         WriteRegistryAddress(Block, Foreign);
         if (AcquireUnitVersionRegistry() != Foreign) return 2;
         AddUnitVersionRecord(HInstance, &InfoA);
         if (Foreign->GetModuleCount() != 1) return 3;
         ShutDownUnitVersionRegistry();
         if (Freed) return 4;
         // The block is cleared even for a registry made elsewhere, so no later reader picks up an
         // address that is about to be freed.
         if (ReadRegistryAddress(Block) != nullptr) return 5;
         delete Foreign;
         CloseSharedBlock(Block);
         return 0;
     }},
    {"the units end in reverse: the last one drops the module, the later ones find none, the registry "
     "goes with the registry unit and the earlier ones are skipped",
     [] {
         InitializeSupportUnits(HInstance);
         TUnitVersioning* R = AcquireUnitVersionRegistry();
         if (!R) return 1;
         std::vector<HINSTANCE> Told;
         std::vector<Integer> ModulesWhenTold;
         bool Freed = false;
         R->AddProvider(new TWatchingProvider(R, &Told, &ModulesWhenTold, &Freed));
         FinalizeSupportUnits(HInstance);
         // JclMapi down to JclBase: nine removals, each telling the provider.
         if (Told != std::vector<HINSTANCE>(9, HInstance)) return 2;
         // Zero at the first call too means that the module was gone before its provider was told.
         // The other eight calls find no module and still report.
         if (ModulesWhenTold != std::vector<Integer>(9, 0)) return 3;
         // The provider is freed along with the registry when the registry's own unit ends. That
         // is unit 18, directly below the nine from 27 to 19, and the units under it report
         // nothing more.
         if (!Freed) return 4;
         return 0;
     }},
    {"registrations and removals reach a registry's own operations",
     [] {
         void* Block = nullptr;
         if (OpenSharedBlock(Block, "ShmNPA_UnitVersioning_" + RegistryPid(), sizeof(void*), 0xF001F) != 0)
             return 1;
         // A local object is possible because the shutdown does not free a registry it found in
         // the block.
         TCountingRegistry Counting;
         WriteRegistryAddress(Block, &Counting);
         AddUnitVersionRecord(HInstance, &InfoA);
         AddUnitVersionRecord(HInstance, &InfoB);
         DropModuleUnitVersions(HInstance);
         if (Counting.Adds != 2) return 2;
         if (Counting.Removes != 1) return 3;
         if (Counting.GetModuleCount() != 0) return 4;
         ShutDownUnitVersionRegistry();
         CloseSharedBlock(Block);
         return 0;
     }},
    {"a shared block that cannot be mapped fails the registration and leaves the mutex free",
     [] {
         // Another module's block of the name, too small for the address.
         const AnsiString Name = "ShmNPA_UnitVersioning_" + RegistryPid();
         // The block must hold an address of sizeof(void*) bytes, so a mapping of one byte cannot
         // supply the view and the registration raises.
         HANDLE Small = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1, Name.c_str());
         if (!Small) return 1;
         try {
             AddUnitVersionRecord(HInstance, &InfoA);
             return 2;
         } catch (const EOSError&) {
         }
         // If the exception had left the mutex held by this thread, the probe in the other thread
         // would time out.
         if (!MutexIsFree()) return 3;
         CloseHandle(Small);
         ShutDownUnitVersionRegistry();
         return 0;
     }},
    {"shutting down frees the named mutex",
     [] {
         const AnsiString Lock = TInterProcessMutex::LockFilePath("MutexNPA_UnitVersioning_" + RegistryPid());
         if (!AcquireUnitVersionRegistry()) return 1;
         // The lock file is checked before the shutdown as well; without that, its absence
         // afterwards would prove nothing.
         if (access(Lock.c_str(), F_OK) != 0) return 2;
         ShutDownUnitVersionRegistry();
         if (access(Lock.c_str(), F_OK) == 0) return 3;
         return 0;
     }},
};

} // namespace

// The registry is one per process: each scenario runs in a process of its own.
TEST(JclUnitVersioning, SharedRegistryScenarios) {
    // In this style the test program is started anew for each exit check, so a scenario inherits
    // neither a registry nor the shutdown of an earlier one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const TRegistryScenario& S : RegistryScenarios)
        EXPECT_EXIT(std::exit(S.Run()), ::testing::ExitedWithCode(0), "") << S.Name;
}
