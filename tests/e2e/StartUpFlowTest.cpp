// The game as a player starts it: no --scene opens the start-up scene, whose slideshow runs its
// course headless as it does in a window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/RunTorvan.h"

namespace {

TEST(StartUpFlowTest, WithoutASceneTheGameOpensOnTheLoadingSlideshow) {
    char tmpl[] = "/tmp/torvan-startup-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    RunResult r = Torvan("--headless --seconds 21 --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << r.lastLine;
    EXPECT_EQ(summary["scene"], "StartUp");
    EXPECT_NE(r.out.find("All objects have been loaded!"), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
}

}  // namespace
