#include "corelib/JclSharedMemory.h"

#include "corelib/JclErrors.h"
#include "platform/os/WinTypes.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(JclSharedMemory, BlocksAreCountedByNameInAnyCase) {
    void* First = nullptr;
    void* Second = nullptr;
    EXPECT_EQ(0u, OpenSharedBlock(First, "JclSharedMemoryTest.Block", 8, FILE_MAP_ALL_ACCESS));
    ASSERT_NE(nullptr, First);
    std::memset(First, 0x5A, 8);
    EXPECT_EQ(183u, OpenSharedBlock(Second, "jclsharedmemorytest.BLOCK", 8, FILE_MAP_ALL_ACCESS));
    EXPECT_EQ(First, Second);
    void* Saved = First;
    EXPECT_TRUE(CloseSharedBlock(First));
    EXPECT_EQ(nullptr, First);
    // Still open once: the same view again.
    void* Third = nullptr;
    EXPECT_EQ(183u, OpenSharedBlock(Third, "JclSharedMemoryTest.Block", 8, FILE_MAP_ALL_ACCESS));
    EXPECT_EQ(Saved, Third);
    EXPECT_EQ(0x5A, static_cast<Byte*>(Third)[7]);
    EXPECT_TRUE(CloseSharedBlock(Third));
    EXPECT_TRUE(CloseSharedBlock(Second));
    int Local = 0;
    void* Unknown = &Local;
    EXPECT_FALSE(CloseSharedBlock(Unknown));
    EXPECT_EQ(&Local, Unknown);
    void* Null = nullptr;
    EXPECT_TRUE(CloseSharedBlock(Null));
}

TEST(JclSharedMemory, NewEmptyBlockIsRefused) {
    void* Block = reinterpret_cast<void*>(1);
    try {
        OpenSharedBlock(Block, "JclSharedMemoryTest.Empty", 0, FILE_MAP_ALL_ACCESS);
        ADD_FAILURE();
    } catch (const ESharedMemError& E) {
        EXPECT_EQ("The MMF named \"JclSharedMemoryTest.Empty\" cannot be created empty", E.GetMessage());
    }
    EXPECT_EQ(nullptr, Block);
}
