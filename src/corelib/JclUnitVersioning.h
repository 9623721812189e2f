// The unit-version registry: each unit of the support library adds its
// version record when it starts and its module's records are dropped when
// it ends. One registry per process, found through the shared block
// "ShmNPA_UnitVersioning_<pid>" (it holds the registry's address) under the
// named mutex "MutexNPA_UnitVersioning_<pid>". After ShutDownUnitVersionRegistry
// every registration and removal is skipped silently.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/SystemTypes.h"

#include <memory>
#include <vector>

// A unit's constant version record; the registry keeps only its address.
struct TUnitVersionInfo {
    const char* UrlTag;      // "$URL: <location> $"
    const char* RevisionTag; // "$Revision: <n> $"
    const char* DateTag;     // "$Date: <date time zone> (<date in words>) $"
    const char* SourceDir;   // "corelib\source\common" or "corelib\source\windows"
    const char* ExtraInfo;   // empty
    void* UserData;          // null
};

class TUnitVersion : public TObject {
    K_CLASS(TUnitVersion, TObject)
public:
    explicit TUnitVersion(const TUnitVersionInfo* Info) : FInfo(Info) {}
    const TUnitVersionInfo* GetInfo() const { return FInfo; }

private:
    const TUnitVersionInfo* FInfo;
};

class TUnitVersioningModule : public TObject {
    K_CLASS(TUnitVersioningModule, TObject)
public:
    explicit TUnitVersioningModule(HINSTANCE Instance) : FInstance(Instance) {}
    HINSTANCE GetInstance() const { return FInstance; }
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TUnitVersion* GetItem(Integer Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
    // By address; -1 when absent.
    Integer IndexOfRecord(const TUnitVersionInfo* Info) const;
    void Add(const TUnitVersionInfo* Info);

private:
    HINSTANCE FInstance;
    std::vector<std::unique_ptr<TUnitVersion>> FItems;
};

// Told when a module's records are dropped.
class TCustomUnitVersioningProvider : public TObject {
    K_CLASS(TCustomUnitVersioningProvider, TObject)
public:
    virtual void ReleaseModuleUnitVersioningInfo(HINSTANCE Instance) { (void)Instance; }
};

class TUnitVersioning : public TObject {
    K_CLASS(TUnitVersioning, TObject)
public:
    // Adds Info to the module's entry (made on first use, in registration
    // order) unless the entry holds that record already.
    virtual void AddRecord(HINSTANCE Instance, const TUnitVersionInfo* Info);
    // Drops the last entry of the module with its records, then tells every
    // provider, found or not.
    virtual void RemoveModule(HINSTANCE Instance);

    Integer GetModuleCount() const { return static_cast<Integer>(FModules.size()); }
    TUnitVersioningModule* GetModule(Integer Index) const {
        return FModules.at(static_cast<std::size_t>(Index)).get();
    }
    // The registry owns the provider.
    void AddProvider(TCustomUnitVersioningProvider* Provider);

private:
    std::vector<std::unique_ptr<TUnitVersioningModule>> FModules;
    std::vector<std::unique_ptr<TCustomUnitVersioningProvider>> FProviders;
};

// The process's registry, made on first use; null after shut-down.
TUnitVersioning* AcquireUnitVersionRegistry();
void AddUnitVersionRecord(HINSTANCE Instance, const TUnitVersionInfo* Info);
void DropModuleUnitVersions(HINSTANCE Instance);
// Empties the shared block and frees the registry when this module made it.
void ShutDownUnitVersionRegistry();

// The support library's units in their start order, with their records.
struct TSupportUnit {
    const char* Name;
    const TUnitVersionInfo* Info;
};
extern const TSupportUnit SupportUnits[28];
// Start: every unit adds its record, in order. Raises what the registry's
// start raises (EJclMutexError, ESharedMemError) and EJclInternalError when
// the ANSI replacement character cannot be read.
void InitializeSupportUnits(HINSTANCE Instance);
// End, in reverse order: the first unit drops the module's records, the
// registry unit shuts the registry down, and the units before it find it gone.
void FinalizeSupportUnits(HINSTANCE Instance);
