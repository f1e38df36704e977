#include <gtest/gtest.h>

#include "kxCustomGrid.h"
