#include <gtest/gtest.h>
#include "platform/vb/vb.h"
#include "platform/vb/dictionary.h"
TEST(Vb, Builds) { EXPECT_EQ(vb::Round(2.5), 2.0); }
