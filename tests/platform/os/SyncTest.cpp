/*
 * Checks the Win32-style calls for mutexes, file mappings and queued thread calls, looking at both
 * the return value and the code left by GetLastError. A mutex belongs to the thread that took it,
 * so those tests wait and release in short threads that are joined before their results are read.
 * A mapping is followed from creation through two views to its last reference. Queued calls are
 * expected to run in the target thread, inside its alertable wait.
 */
#include "OsTestSupport.h"

#include "platform/os/Kernel.h"
#include "platform/os/Sync.h"
#include "platform/rtl/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

TEST(NamedMutex, SecondCreateOpensTheSameMutex) {
    HANDLE First = CreateMutexA(nullptr, FALSE, "MutexNPA_UnitVersioning_1");
    ASSERT_NE(First, nullptr);
    // A successful create also sets the last error: it is the only sign here of a new mutex as
    // opposed to one found by name, so it is read before any other call.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE Second = CreateMutexA(nullptr, TRUE, "MutexNPA_UnitVersioning_1");
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // InitialOwner was ignored: another thread can take it.
    DWORD Result = 0;
    // An owner may take its mutex again, so a wait in the main thread would succeed either way and
    // prove nothing. The helper releases before it ends, or the mutex would count as abandoned.
    std::thread([&] {
        Result = WaitForSingleObject(First, 0);
        ReleaseMutex(First);
    }).join();
    EXPECT_EQ(Result, WAIT_OBJECT_0);

    // Taken through one handle and tried through the other: the timeout shows that both stand for
    // one mutex.
    ASSERT_EQ(WaitForSingleObject(Second, INFINITE), WAIT_OBJECT_0);
    std::thread([&] { Result = WaitForSingleObject(First, 0); }).join();
    EXPECT_EQ(Result, WAIT_TIMEOUT);
    BOOL Released = TRUE;
    DWORD Error = 0;
    // The last error is kept per thread, so it has to be copied inside the thread whose release
    // failed.
    std::thread([&] {
        Released = ReleaseMutex(First);
        Error = GetLastError();
    }).join();
    EXPECT_FALSE(Released);
    EXPECT_EQ(Error, ERROR_NOT_OWNER);
    EXPECT_TRUE(ReleaseMutex(Second));
    EXPECT_TRUE(CloseHandle(First));
    EXPECT_TRUE(CloseHandle(Second));
    // Closing both handles removed the name, and opening does not create it anew.
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "MutexNPA_UnitVersioning_1"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(NamedMutex, AnOwnerThatEndsAbandonsIt) {
    HANDLE Mutex = CreateMutexA(nullptr, FALSE, nullptr);
    std::thread([&] { WaitForSingleObject(Mutex, INFINITE); }).join();
    // WAIT_ABANDONED still hands over ownership, which is why a release follows.
    EXPECT_EQ(WaitForSingleObject(Mutex, 0), WAIT_ABANDONED);
    ReleaseMutex(Mutex);
    CloseHandle(Mutex);
    EXPECT_EQ(WaitForSingleObject(Mutex, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FileMapping, NamedBlocksAreSharedAndLiveWhileReferenced) {
    const char* Name = "ShmNPA_UnitVersioning_42";
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, Name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    HANDLE Created = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, Name);
    ASSERT_NE(Created, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    auto* View = static_cast<std::uint32_t*>(MapViewOfFile(Created, FILE_MAP_ALL_ACCESS, 0, 0, 4));
    ASSERT_NE(View, nullptr);
    EXPECT_EQ(*View, 0u);
    *View = 0xCAFE;

    HANDLE Opened = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, Name);
    ASSERT_NE(Opened, nullptr);
    HANDLE Again = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, Name);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // A size of 0 maps from the offset to the end of the block, here all 4 bytes.
    auto* Other = static_cast<std::uint32_t*>(MapViewOfFile(Opened, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(Other, nullptr);
    EXPECT_EQ(*Other, 0xCAFEu);

    // The view keeps the memory after every handle is closed; the name goes
    // with the last reference.
    CloseHandle(Created);
    CloseHandle(Opened);
    CloseHandle(Again);
    EXPECT_EQ(*View, 0xCAFEu);
    // Only the two views refer to the block now, yet its name can still be opened. Late is closed
    // at once so that unmapping the views drops the last references.
    HANDLE Late = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, Name);
    EXPECT_NE(Late, nullptr);
    CloseHandle(Late);
    EXPECT_TRUE(UnmapViewOfFile(View));
    EXPECT_TRUE(UnmapViewOfFile(Other));
    EXPECT_FALSE(UnmapViewOfFile(Other));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, Name), nullptr);
}

TEST(FileMapping, BadRequestsFail) {
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "Empty"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateFileMappingA(HandleFromFd(5), nullptr, PAGE_READWRITE, 0, 4, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    HANDLE Mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, nullptr);
    // 8 + 16 = 24 bytes would run past the 16 of the mapping; the next request ends at 8 + 8 = 16
    // and fits.
    EXPECT_EQ(MapViewOfFile(Mapping, FILE_MAP_READ, 0, 8, 16), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_NE(MapViewOfFile(Mapping, FILE_MAP_READ, 0, 8, 8), nullptr);
    CloseHandle(Mapping);
}

TEST(AlertableWait, QueuedCallsRunInTheWaitingThread) {
    EXPECT_EQ(SleepEx(0, FALSE), 0u);
    EXPECT_EQ(SleepEx(0, TRUE), 0u);
    HANDLE Self = OpenThread(THREAD_SET_CONTEXT, FALSE, GetCurrentThreadId());
    ASSERT_NE(Self, nullptr);
    // Static, because a lambda passed as a plain function pointer cannot capture a local.
    static int Calls;
    Calls = 0;
    EXPECT_NE(QueueUserAPC([](ULONG_PTR Value) { Calls += static_cast<int>(Value); }, Self, 5), 0u);
    EXPECT_EQ(Calls, 0);
    // The call is already queued, so even an endless wait returns; without one it would hang.
    EXPECT_EQ(SleepEx(INFINITE, TRUE), WAIT_IO_COMPLETION);
    EXPECT_EQ(Calls, 5);
    CloseHandle(Self);
    EXPECT_EQ(OpenThread(THREAD_SET_CONTEXT, FALSE, 0x7FFFFFF0), nullptr);
}

TEST(AlertableWait, CallsQueuedBeforeTheThreadFirstWaitsAreKept) {
    std::mutex Lock;
    std::condition_variable Changed;
    DWORD Id = 0;
    bool Queued = false;
    DWORD WaitResult = 0;
    static std::atomic<int> Ran;
    Ran = 0;
    std::thread Worker([&] {
        std::unique_lock<std::mutex> Guard(Lock);
        Id = GetCurrentThreadId();
        Changed.notify_all();
        // This wait is not alertable, so it cannot run the queued call early. It gives up Lock
        // while waiting, which lets the main thread go on.
        Changed.wait(Guard, [&] { return Queued; });
        WaitResult = SleepEx(INFINITE, TRUE); // the first wait of this thread
    });
    HANDLE Thread = nullptr;
    {
        std::unique_lock<std::mutex> Guard(Lock);
        // The predicate covers the case where the worker stored its id and notified before this
        // wait began.
        Changed.wait(Guard, [&] { return Id != 0; });
        Thread = OpenThread(THREAD_SET_CONTEXT, FALSE, Id);
        ASSERT_NE(Thread, nullptr);
        EXPECT_NE(QueueUserAPC([](ULONG_PTR) { ++Ran; }, Thread, 0), 0u);
        Queued = true;
        Changed.notify_all();
    }
    // After the join WaitResult can be read without the lock.
    Worker.join();
    EXPECT_EQ(WaitResult, WAIT_IO_COMPLETION);
    EXPECT_EQ(Ran.load(), 1);
    // The thread has ended: nothing can be queued for it any more.
    EXPECT_EQ(QueueUserAPC([](ULONG_PTR) { ++Ran; }, Thread, 0), 0u);
    CloseHandle(Thread);
}

} // namespace
