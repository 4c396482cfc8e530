/*
 * Starts the trip on a working save folder, an unusable one and one already in use, and checks the
 * notice in the HUD. Each pass gets its own temporary directory and engine, so no saved state
 * carries over. The order of teardown matters: the engine goes first, then the competing store,
 * then the directory.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/profile/GameData.h"
#include "game/scenes/TripScene.h"

using namespace torvan;

namespace {

// The trip's HUD on a store in each state: the player reads why progress isn't saved, or nothing.
TEST(SaveNoticeTest, TheTripHudSaysWhyProgressCantBeSavedAndOnlyThen) {
    struct Case {
        const char* name;
        // In the unusable case the parent is a plain file, so no folder can be created beneath it.
        const char* dataDir;  // inside a fresh temp directory, which holds a plain file "plain"
        bool heldByAnotherCopy;
        const char* shown;  // "" when the notice must not show
    };
    const Case cases[] = {
        {"saving", "data", false, ""},
        {"save folder unusable", "plain/data", false, "Progress can't be saved: the save folder can't be used"},
        {"another copy running", "data", true,
         "Progress can't be saved: another copy of the game is using the save folder"},
    };
    Log::SetQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // mkdtemp writes the final name over the X characters, so this has to be a writable array,
        // made afresh for each pass.
        char pattern[] = "/tmp/torvan-notice-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string top = pattern;
        std::ofstream(top + "/plain") << "x";
        const std::string dataDir = top + "/" + c.dataDir;
        // Opened before the engine so that it gets hold of the folder first, and declared outside
        // the inner block so that it still holds it while the engine runs.
        std::unique_ptr<PreferenceStore> other;
        if (c.heldByAnotherCopy) other = std::make_unique<PreferenceStore>(dataDir);
        {
            Engine::Options options;
            options.dataDir = dataDir;
            Engine engine(options);
            GameData::Instance()->SetTutorialNumber(10);  // no tutorial over the HUD
            engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
            for (int i = 0; i < 3; ++i) engine.Frame();
            GameObject* banner = GameObject::Find("SaveProblem");  // found only while it shows
            if (*c.shown == '\0') {
                EXPECT_EQ(banner, nullptr);
            } else {
                ASSERT_NE(banner, nullptr);
                EXPECT_TRUE(banner->activeInHierarchy());
                // The banner and its text are separate objects, so both are looked up before the
                // wording is compared.
                GameObject* label = GameObject::Find("SaveProblemText");
                ASSERT_NE(label, nullptr);
                ASSERT_NE(label->GetComponent<Text>(), nullptr);
                EXPECT_EQ(label->GetComponent<Text>()->text, c.shown);
            }
        }
        other.reset();
        std::filesystem::remove_all(top);
    }
    // Quiet is a static setting, so it is lifted again for the tests that follow.
    Log::SetQuiet(false);
}

}  // namespace
