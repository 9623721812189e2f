/*
 * Checks a critical section that is entered by taking an interface reference and left by dropping
 * it, while the count calls themselves answer zero.
 */
#include "corelib/JclCriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(JclIntfCriticalSection, AReferenceHoldsTheSectionUntilDropped) {
    TJclIntfCriticalSection Section;
    std::atomic<bool> Entered{false};
    // Declared outside the block so that the join follows the release of both references; joined
    // inside it, the two threads would wait on each other for ever.
    std::thread Other;
    {
        TInterfacePtr<IInterface> Lock(&Section);
        // Recursive for the holding thread.
        TInterfacePtr<IInterface> Again(&Section);
        Other = std::thread([&] {
            TInterfacePtr<IInterface> Theirs(&Section);
            Entered = true;
        });
        std::this_thread::yield();
        EXPECT_FALSE(Entered.load());
    }
    Other.join();
    EXPECT_TRUE(Entered.load());
}

TEST(JclIntfCriticalSection, CountingAlwaysAnswersZero) {
    TJclIntfCriticalSection Section;
    EXPECT_EQ(0, Section._AddRef());
    EXPECT_EQ(0, Section._Release());
    void* Obj = nullptr;
    EXPECT_EQ(S_OK, Section.QueryInterface(IInterface::IID(), &Obj));
    EXPECT_NE(nullptr, Obj);
    Section._Release();
}
