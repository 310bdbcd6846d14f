// The blend tables are built at start-up by the application instance; the widget tests build them
// once before any test, as every text surface's shadow and outline blends read them.
#include <gtest/gtest.h>

#include "graphics/surface/tables/blend_tables.h"

namespace {

class CBlendTables : public ::testing::Environment {
public:
    void SetUp() override { BuildBlendTables(); }
};

[[maybe_unused]] const auto* const s_Environment = ::testing::AddGlobalTestEnvironment(new CBlendTables);

}  // namespace
