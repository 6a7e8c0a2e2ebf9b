// The size rule against decompression bombs: a file under a megabyte may ask for no more than
// 96 MB (a flat 24-megapixel photo), while a larger honest photo, however strongly compressed
// (a 1.7 MB JPEG of 12000 x 12000, say), is not taken for a bomb.
#include "platform/imageio/guards/ContainerChecks.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

namespace
{

using imagedecoding::checks::checkPlausible;
using imagedecoding::checks::Layout;

struct SizeRow {
    const char *description;
    QSize picture;
    std::int64_t fileBytes;
    bool refused;
};

class PlausibleSize : public ::testing::TestWithParam<SizeRow>
{
};

TEST_P(PlausibleSize, RefusesOnlyWhatTheFileCannotHold)
{
    const SizeRow &row = GetParam();
    EXPECT_EQ(!checkPlausible(Layout{}, row.picture, row.fileBytes).isEmpty(), row.refused);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, PlausibleSize,
    ::testing::Values(SizeRow{"flat 24 MP photo of 300 KB", {6000, 4000}, 300 << 10, false},
                      SizeRow{"52-byte PNG claiming 12000 x 12000", {12000, 12000}, 52, true},
                      SizeRow{"630 KB deflated PNG of 10000 x 10000", {10000, 10000}, 630 << 10, true},
                      SizeRow{"900 KB file claiming 30 MP", {6000, 5000}, 900 << 10, true},
                      SizeRow{"1.7 MB JPEG of 12000 x 12000", {12000, 12000}, 1700 << 10, false},
                      SizeRow{"5 MB photo of 48 MP", {8000, 6000}, 5 << 20, false},
                      SizeRow{"1.2 MB file claiming 30000 x 30000", {30000, 30000}, 1200 << 10, true}),
    [](const auto &info) { return caseName(info.param.description); });

} // namespace
