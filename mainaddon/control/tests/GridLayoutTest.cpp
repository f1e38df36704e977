/*
 * Checks that a newly made custom grid starts with five columns.
 */
#include <gtest/gtest.h>

#include "kxCustomGrid.h"

using namespace kxcontrol;

TEST(GridLayout, NewGridDefaults) {
    auto grid = wcl::MakeComponent<TkxCustomGrid>();
    EXPECT_EQ(grid->ColCount(), 5);
}
