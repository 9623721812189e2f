/*
 * Keeps a process-wide list of mapped blocks, so that a name opened twice shares one view and one
 * handle. Opening searches the list first, then tries an existing system mapping, and creates a
 * new one last. Closing finds the item by its view address and releases the mapping with the last
 * count. Both take the list lock before touching the list.
 */
#include "corelib/JclSharedMemory.h"

#include "corelib/JclCriticalSection.h"
#include "corelib/JclErrors.h"
#include "corelib/JclResources.h"
#include "corelib/JclSysInfo.h"
#include "platform/os/Kernel.h"
#include "platform/os/Sync.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <atomic>

namespace {

// One open block, newest first.
struct TMMFHandleListItem {
    TMMFHandleListItem* Next = nullptr;
    void* View = nullptr;
    HANDLE Handle = nullptr;
    AnsiString Name;
    Integer RefCount = 0;
};

TMMFHandleListItem* MMFHandleList = nullptr;
std::atomic<TJclIntfCriticalSection*> MMFListLock{nullptr};

// The list's lock, made on first use; lives as long as the process.
IInterface* ListLock() {
    TJclIntfCriticalSection* Lock = MMFListLock.load();
    if (!Lock) {
        auto* Made = new TJclIntfCriticalSection();
        // On failure the exchange stores the pointer found there in Lock, so the losing thread
        // returns the winner's lock.
        if (MMFListLock.compare_exchange_strong(Lock, Made))
            Lock = Made;
        else
            delete Made; // another thread installed one first
    }
    return Lock;
}

} // namespace

Cardinal OpenSharedBlock(void*& Block, const AnsiString& Name, Cardinal Size, Cardinal DesiredAccess) {
    Block = nullptr;
    if (SystemStartupInfo().Version < wvkWin2000 && (Name.empty() || Name.find('\\') != AnsiString::npos))
        throw ESharedMemError(Format(RsInvalidMMFName, {Name}));
    // Must precede the search: two threads opening the same new name could otherwise both miss it
    // and add two items.
    TInterfacePtr<IInterface> Locked(ListLock());
    for (TMMFHandleListItem* Item = MMFHandleList; Item; Item = Item->Next)
        if (AnsiSameText(Item->Name, Name)) {
            // The first open fixed size and access; the arguments of this call are not consulted.
            ++Item->RefCount;
            Block = Item->View;
            return ERROR_ALREADY_EXISTS;
        }
    Cardinal Result = 0;
    HANDLE Handle = OpenFileMappingA(DesiredAccess, FALSE, Name.c_str());
    if (Handle) {
        Result = ERROR_ALREADY_EXISTS;
    } else {
        if (Size == 0) throw ESharedMemError(Format(RsInvalidMMFEmpty, {Name}));
        DWORD Protect = PAGE_READWRITE;
        if (!SystemStartupInfo().IsWinNT && DesiredAccess == FILE_MAP_COPY) Protect = PAGE_WRITECOPY;
        Handle = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, Protect, 0, Size, Name.c_str());
        // Read directly after the creation, before another call can change it: another process may
        // have made the block since the open attempt.
        if (GetLastError() == ERROR_ALREADY_EXISTS) Result = ERROR_ALREADY_EXISTS;
        if (!Handle) RaiseLastOSError();
    }
    void* View = MapViewOfFile(Handle, DesiredAccess, 0, 0, Size);
    if (!View) {
        // CloseHandle may overwrite the error code, so it is saved and put back for the exception.
        DWORD Error = GetLastError();
        CloseHandle(Handle);
        SetLastError(Error);
        RaiseLastOSError();
    }
    auto* Item = new TMMFHandleListItem();
    Item->Next = MMFHandleList;
    Item->View = View;
    Item->Handle = Handle;
    Item->Name = Name;
    Item->RefCount = 1;
    MMFHandleList = Item;
    Block = View;
    return Result;
}

bool CloseSharedBlock(void*& Block) {
    TInterfacePtr<IInterface> Locked(ListLock());
    if (!Block) return true;
    // Link points at the pointer that leads to the item, so the head is unlinked like any other.
    for (TMMFHandleListItem** Link = &MMFHandleList; *Link; Link = &(*Link)->Next) {
        TMMFHandleListItem* Item = *Link;
        if (Item->View != Block) continue;
        // After two opens the first close lowers the count from 2 to 1; the second unmaps.
        if (Item->RefCount < 2) {
            UnmapViewOfFile(Item->View);
            CloseHandle(Item->Handle);
            *Link = Item->Next;
            delete Item;
        } else {
            --Item->RefCount;
        }
        Block = nullptr;
        return true;
    }
    return false;
}
