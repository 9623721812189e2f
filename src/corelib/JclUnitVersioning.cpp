/*
 * Keeps the process's registry of unit version records and runs the support units' start and end
 * over it. Adding and dropping both go through AcquireUnitVersionRegistry, which finds the
 * registry's address in a shared block or makes the registry and publishes it there. A named mutex
 * guards each read and write of that block. Once shut-down has begun, the acquire step returns
 * null and its callers do nothing.
 */
#include "corelib/JclUnitVersioning.h"

#include "corelib/JclSharedMemory.h"
#include "corelib/JclStrings.h"
#include "corelib/JclSynch.h"
#include "platform/os/Kernel.h"
#include "platform/rtl/ScopeGuard.h"

#include <cstring>
#include <string>

namespace {

// The registry unit's state; zero until its first use.
struct TRegistryState {
    TUnitVersioning* Registry = nullptr;
    // Set only where the registry was created; a module that merely read the address must not
    // delete it.
    bool Owner = false;
    bool ShutDown = false;
    TJclMutex* Mutex = nullptr;
    void* Block = nullptr;
};

TRegistryState& State() {
    static TRegistryState S;
    return S;
}

AnsiString ProcessSuffix() {
    // An address is valid only inside its own process, so the names must differ between processes.
    return std::to_string(GetCurrentProcessId());
}

// The block holds the registry's address: a whole pointer, which a 64-bit
// address needs (4 bytes hold only a 32-bit one).
constexpr Cardinal BlockSize = sizeof(void*);

TUnitVersioning* ReadBlock(void* Block) {
    TUnitVersioning* R;
    std::memcpy(&R, Block, sizeof R);
    return R;
}

void WriteBlock(void* Block, TUnitVersioning* R) {
    std::memcpy(Block, &R, sizeof R);
}

} // namespace

Integer TUnitVersioningModule::IndexOfRecord(const TUnitVersionInfo* Info) const {
    for (std::size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I]->GetInfo() == Info) return static_cast<Integer>(I);
    return -1;
}

void TUnitVersioningModule::Add(const TUnitVersionInfo* Info) {
    FItems.push_back(std::make_unique<TUnitVersion>(Info));
}

void TUnitVersioning::AddRecord(HINSTANCE Instance, const TUnitVersionInfo* Info) {
    for (auto& Module : FModules)
        if (Module->GetInstance() == Instance) {
            if (Module->IndexOfRecord(Info) < 0) Module->Add(Info);
            return;
        }
    FModules.push_back(std::make_unique<TUnitVersioningModule>(Instance));
    FModules.back()->Add(Info);
}

void TUnitVersioning::RemoveModule(HINSTANCE Instance) {
    // Testing before decrementing lets the unsigned index stop at 0: three modules are visited as
    // 2, 1, 0, and an empty list skips the body.
    for (std::size_t I = FModules.size(); I-- > 0;)
        if (FModules[I]->GetInstance() == Instance) {
            FModules.erase(FModules.begin() + static_cast<std::ptrdiff_t>(I));
            break;
        }
    for (auto& Provider : FProviders)
        Provider->ReleaseModuleUnitVersioningInfo(Instance);
}

void TUnitVersioning::AddProvider(TCustomUnitVersioningProvider* Provider) {
    FProviders.emplace_back(Provider);
}

TUnitVersioning* AcquireUnitVersionRegistry() {
    TRegistryState& S = State();
    if (S.ShutDown) return nullptr;
    if (!S.Mutex) S.Mutex = new TJclMutex(nullptr, false, "MutexNPA_UnitVersioning_" + ProcessSuffix());
    if (!S.Registry) {
        // One hold covers the read, the creation and the write, so two modules starting together
        // cannot both find null and each make a registry. The guard also releases the mutex if
        // opening the block throws.
        S.Mutex->WaitForever();
        ScopeGuard Release([&] { S.Mutex->Release(); });
        if (!S.Block)
            OpenSharedBlock(S.Block, "ShmNPA_UnitVersioning_" + ProcessSuffix(), BlockSize, 0xF001F);
        S.Registry = ReadBlock(S.Block);
        if (!S.Registry) {
            S.Registry = new TUnitVersioning();
            WriteBlock(S.Block, S.Registry);
            S.Owner = true;
        }
    } else if (S.Block) {
        // The cached address is refreshed because another module may have shut the registry down
        // and cleared the block since the last call.
        S.Mutex->WaitForever();
        S.Registry = ReadBlock(S.Block);
        S.Mutex->Release();
    }
    return S.Registry;
}

void AddUnitVersionRecord(HINSTANCE Instance, const TUnitVersionInfo* Info) {
    if (TUnitVersioning* R = AcquireUnitVersionRegistry()) R->AddRecord(Instance, Info);
}

void DropModuleUnitVersions(HINSTANCE Instance) {
    if (TUnitVersioning* R = AcquireUnitVersionRegistry()) R->RemoveModule(Instance);
}

void ShutDownUnitVersionRegistry() {
    TRegistryState& S = State();
    // Set before anything that can throw, so even a failed shut-down stops later calls from making
    // a new registry.
    S.ShutDown = true;
    try {
        if (S.Block) {
            S.Mutex->WaitForever();
            {
                ScopeGuard Release([&] { S.Mutex->Release(); });
                // Cleared before the delete below, so no module can pick up the address of a freed
                // registry.
                WriteBlock(S.Block, nullptr);
            }
            CloseSharedBlock(S.Block);
        }
        if (S.Owner) delete S.Registry;
        S.Registry = nullptr;
    } catch (...) {
        // Shutting down: nothing is left to tell.
    }
    // Comes after the guard's scope has released the mutex; deleting it while owned would hand it
    // over as abandoned.
    delete S.Mutex;
    S.Mutex = nullptr;
}

namespace {

// The network-management unit's start and end hooks: it has nothing to set
// up or tear down around its registration.
void SnmpStart() {}
void SnmpEnd() {}

} // namespace

void InitializeSupportUnits(HINSTANCE Instance) {
    for (const TSupportUnit& Unit : SupportUnits) {
        // The base unit reads the ANSI replacement character before it registers.
        if (std::strcmp(Unit.Name, "JclBase") == 0) AnsiReplacementCharacter();
        const bool Snmp = std::strcmp(Unit.Name, "Snmp") == 0;
        if (Snmp) SnmpStart();
        AddUnitVersionRecord(Instance, Unit.Info);
        if (Snmp) SnmpEnd();
    }
}

void FinalizeSupportUnits(HINSTANCE Instance) {
    // With JclUnitVersioning at index 18, indexes 27 to 19 make nine drop calls. The first removes
    // the module's entry; the others find none but still notify the providers. Index 18 shuts
    // down, and 17 to 0 get a null registry.
    for (std::size_t I = std::size(SupportUnits); I-- > 0;) {
        if (std::strcmp(SupportUnits[I].Name, "JclUnitVersioning") == 0)
            ShutDownUnitVersionRegistry();
        else
            DropModuleUnitVersions(Instance);
    }
}
