/*
 * Checks that start-up and shutdown of the report objects can each be repeated.
 */
#include "report/objects/frObjects.h"

#include <gtest/gtest.h>

TEST(frObjectsTest, StartUpAndShutDownRunOnceEach)
{
    const bool WasInitialized = frReportObjectsInitialized();
    frInitReportObjects();
    frInitReportObjects();
    EXPECT_TRUE(frReportObjectsInitialized());
    // One shutdown undoes both start-ups, as calls are not counted.
    frDoneReportObjects();
    EXPECT_FALSE(frReportObjectsInitialized());
    frDoneReportObjects();
    EXPECT_FALSE(frReportObjectsInitialized());
    // Leaves the shared state as the test found it.
    if (WasInitialized)
        frInitReportObjects();
}
