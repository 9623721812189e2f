/*
 * Exercises shared blocks that are opened by name and counted within the process. Opening a name
 * already in use gives the same view and the answer 183 instead of 0, and the mapping goes away
 * with the last close. Several tests also create or probe mappings directly through the system
 * calls, so that what the block functions hold or release can be seen from outside them.
 */
#include "corelib/JclSharedMemory.h"

#include "corelib/JclErrors.h"
#include "platform/os/Sync.h"
#include "platform/os/WinTypes.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

TEST(JclSharedMemory, BlocksAreCountedByNameInAnyCase) {
    void* First = nullptr;
    void* Second = nullptr;
    EXPECT_EQ(0u, OpenSharedBlock(First, "JclSharedMemoryTest.Block", 8, FILE_MAP_ALL_ACCESS));
    ASSERT_NE(nullptr, First);
    std::memset(First, 0x5A, 8);
    EXPECT_EQ(183u, OpenSharedBlock(Second, "jclsharedmemorytest.BLOCK", 8, FILE_MAP_ALL_ACCESS));
    EXPECT_EQ(First, Second);
    // The close sets its argument to null, so the address is kept here to compare with the third
    // view.
    void* Saved = First;
    EXPECT_TRUE(CloseSharedBlock(First));
    EXPECT_EQ(nullptr, First);
    // Still open once: the same view again.
    void* Third = nullptr;
    EXPECT_EQ(183u, OpenSharedBlock(Third, "JclSharedMemoryTest.Block", 8, FILE_MAP_ALL_ACCESS));
    EXPECT_EQ(Saved, Third);
    EXPECT_EQ(0x5A, static_cast<Byte*>(Third)[7]);
    EXPECT_TRUE(CloseSharedBlock(Third));
    // Opens and closes run 1, 2, 1, 2, 1, 0: this is the close that ends the block.
    EXPECT_TRUE(CloseSharedBlock(Second));
    int Local = 0;
    // An address that no open returned is refused and left as it was, while a null pointer counts
    // as closed already and answers true.
    void* Unknown = &Local;
    EXPECT_FALSE(CloseSharedBlock(Unknown));
    EXPECT_EQ(&Local, Unknown);
    void* Null = nullptr;
    EXPECT_TRUE(CloseSharedBlock(Null));
}

TEST(JclSharedMemory, NewEmptyBlockIsRefused) {
    // The pointer starts out non-null so that the last check proves the failed open cleared it.
    void* Block = reinterpret_cast<void*>(1);
    try {
        OpenSharedBlock(Block, "JclSharedMemoryTest.Empty", 0, FILE_MAP_ALL_ACCESS);
        ADD_FAILURE();
    } catch (const ESharedMemError& E) {
        EXPECT_EQ("The MMF named \"JclSharedMemoryTest.Empty\" cannot be created empty", E.GetMessage());
    }
    EXPECT_EQ(nullptr, Block);
}

// True when no mapping of the name is left anywhere in the process.
bool SharedMappingGone(const char* Name) {
    HANDLE H = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, Name);
    // The probe closes its own handle at once, or it would itself keep the mapping alive.
    if (H) CloseHandle(H);
    return H == nullptr;
}

TEST(JclSharedMemory, AMappingOutsideTheListOpensWithItsBytes) {
    const char* Name = "JclSharedMemoryTest.System";
    HANDLE H = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, Name);
    ASSERT_NE(nullptr, H);
    void* Mine = MapViewOfFile(H, FILE_MAP_ALL_ACCESS, 0, 0, 16);
    ASSERT_NE(nullptr, Mine);
    std::memset(Mine, 0x77, 16);
    void* Block = nullptr;
    EXPECT_EQ(183u, OpenSharedBlock(Block, Name, 16, FILE_MAP_ALL_ACCESS));
    ASSERT_NE(nullptr, Block);
    EXPECT_EQ(0x77, static_cast<Byte*>(Block)[0]);
    EXPECT_EQ(0x77, static_cast<Byte*>(Block)[15]);
    EXPECT_TRUE(CloseSharedBlock(Block));
    // The test's own view and handle go last, so the name can vanish only if the block's close
    // gave up its share too.
    UnmapViewOfFile(Mine);
    CloseHandle(H);
    EXPECT_TRUE(SharedMappingGone(Name));
}

TEST(JclSharedMemory, AViewLargerThanTheMappingRaisesAndLetsTheMappingGo) {
    const char* Name = "JclSharedMemoryTest.Small";
    HANDLE H = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, Name);
    ASSERT_NE(nullptr, H);
    void* Block = reinterpret_cast<void*>(1);
    try {
        OpenSharedBlock(Block, Name, 64, FILE_MAP_ALL_ACCESS);
        ADD_FAILURE() << "a 64-byte view of 16 bytes";
    } catch (const EOSError& E) {
        EXPECT_EQ(87u, E.ErrorCode);
    }
    EXPECT_EQ(nullptr, Block);
    CloseHandle(H);
    EXPECT_TRUE(SharedMappingGone(Name)) << "the failed open closed its handle";
}

// Threads opening and closing one name keep its count: the last close of
// the block, after them, releases the mapping.
TEST(JclSharedMemory, ThreadsKeepTheCountsBalanced) {
    const char* Name = "JclSharedMemoryTest.Threads";
    void* Held = nullptr;
    // This open stays in place during the loops, so each open in a thread must answer 183 and give
    // this same address.
    ASSERT_EQ(0u, OpenSharedBlock(Held, Name, 8, FILE_MAP_ALL_ACCESS));
    std::atomic<int> Wrong{0};
    std::atomic<bool> Go{false};
    auto Work = [&] {
        // The threads spin until all four exist, which makes their 2000 rounds overlap.
        while (!Go.load())
            std::this_thread::yield();
        for (int I = 0; I < 2000; ++I) {
            void* Block = nullptr;
            if (OpenSharedBlock(Block, Name, 8, FILE_MAP_ALL_ACCESS) != 183 || Block != Held) ++Wrong;
            if (!CloseSharedBlock(Block) || Block) ++Wrong;
        }
    };
    std::vector<std::thread> Threads;
    for (int T = 0; T < 4; ++T)
        Threads.emplace_back(Work);
    Go = true;
    for (std::thread& T : Threads)
        T.join();
    EXPECT_EQ(0, Wrong.load());
    EXPECT_FALSE(SharedMappingGone(Name)) << "still held once";
    EXPECT_TRUE(CloseSharedBlock(Held));
    EXPECT_TRUE(SharedMappingGone(Name));
}
