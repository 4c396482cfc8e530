/*
 * Checks that the chosen quality level belongs to an engine and ends with it, and that the table
 * of levels rises in order. The setter and getter are static, so the first test makes an Engine
 * before it touches the level, and ends that one before making the next. The second test makes no
 * engine and reads the table by number.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/QualitySettings.h"

using namespace torvan;

namespace {

TEST(QualitySettingsTest, LevelBelongsToItsEngineAndUnknownLevelsChangeNothing) {
    {
        Engine engine;
        EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::kHigh) << "a fresh engine";
        QualitySettings::SetQualityLevel(QualitySettings::kLow);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::kLow);
        EXPECT_STREQ(QualitySettings::Current().name, "Low");
        // -1 and 3 sit just outside the levels 0 to 2. The level is Low by now, not a fresh
        // engine's High, so a refused call that reset the level would show.
        for (int bad : {-1, 3, 42}) {
            LogCapture log;
            QualitySettings::SetQualityLevel(bad);
            EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::kLow) << bad;
            EXPECT_TRUE(log.Contains("does not exist")) << bad;
        }
        QualitySettings::SetQualityLevel(QualitySettings::kMedium);
        EXPECT_STREQ(QualitySettings::Current().name, "Medium");
    }
    Engine next;
    EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::kHigh) << "nothing leaks into the next engine";
}

TEST(QualitySettingsTest, EachLevelUpCostsMoreAndShowsMore) {
    const char* names[] = {"Low", "Medium", "High"};
    for (int level = 0; level < QualitySettings::kLevelCount; ++level)
        EXPECT_STREQ(QualitySettings::Name(level), names[level]);
    // Name clamps a number out of range to the nearest level, where SetQualityLevel refuses it.
    EXPECT_STREQ(QualitySettings::Name(-5), "Low");
    EXPECT_STREQ(QualitySettings::Name(7), "High");
    for (int level = 1; level < QualitySettings::kLevelCount; ++level) {
        const QualityLevelSettings& lower = QualitySettings::Level(level - 1);
        const QualityLevelSettings& higher = QualitySettings::Level(level);
        // Draw distance and stars must grow at each step; anti-aliasing and render scale may stay
        // equal between neighbours.
        EXPECT_GT(higher.drawDistance, lower.drawDistance) << higher.name;
        EXPECT_GE(higher.antiAliasing, lower.antiAliasing) << higher.name;
        EXPECT_GE(higher.renderScale, lower.renderScale) << higher.name;
        EXPECT_GT(higher.stars, lower.stars) << higher.name;
    }
    // The cheapest level lights the cars per vertex.
    EXPECT_FALSE(QualitySettings::Level(QualitySettings::kLow).pixelLights);
    EXPECT_TRUE(QualitySettings::Level(QualitySettings::kHigh).pixelLights);
    EXPECT_EQ(QualitySettings::Level(QualitySettings::kHigh).renderScale, 1.0f);
    EXPECT_GT(QualitySettings::Level(QualitySettings::kHigh).antiAliasing, 1) << "High smooths the edges";
}

}  // namespace
