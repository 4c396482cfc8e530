#pragma once
#include <string>
#include <vector>

namespace torvan {

/// What the menu scene's editor would hold, from assets/config/menu.json; the defaults keep a
/// missing or damaged file playable.
struct MenuConfig {
    int gameMode1Levels = 5;
    int gameMode2Levels = 3;
    int levelButtons = 6;
    std::vector<int> levelPrices{0, 300, 600, 900, 1200, 1500};
    std::vector<int> hairPrices{0, 200, 400, 800};
    std::vector<int> clothPrices{0, 250, 500, 900};
    std::vector<int> eyesPrices{0, 150, 300, 600};
    std::vector<int> diperPrices{100, 200, 350, 500};
    std::vector<int> rewardPoints{100, 200, 300, 400, 500, 750, 1000};
    std::vector<int> wheelPrizes{50, 500, 100, 250, 75, 1000, 150, 300};
    std::string storeListingAddress = "https://play.google.com/store/apps/details?id=";
    std::string packageName = "com.torvanroad.game";
    std::string developerPageAddress;
    std::string privacyPolicyAddress;

    /// Reads config/menu.json over the defaults, one log line per field it refuses.
    static MenuConfig Load();
};

}  // namespace torvan
