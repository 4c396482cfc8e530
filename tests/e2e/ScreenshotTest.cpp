// Renders the trip through the real window and GL renderer on Mesa's software rasteriser and
// checks the picture a player would see: the sky above, the road below, the HUD at the top left.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "tests/e2e/RunTorvan.h"

namespace {

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (std::filesystem::exists(std::filesystem::path(dirs.substr(start, end - start)) / program))
            return true;
        start = end + 1;
    }
    return false;
}

struct Rgb {
    double r = 0, g = 0, b = 0;
};

class Image {
public:
    bool Load(const std::string& path) {
        int channels = 0;
        pixels_.reset(stbi_load(path.c_str(), &width_, &height_, &channels, 3));
        return pixels_ != nullptr;
    }
    int width() const { return width_; }
    int height() const { return height_; }
    const unsigned char* At(int x, int y) const {
        return pixels_.get() + (static_cast<std::size_t>(y) * width_ + x) * 3;
    }

    // Mean colour of the region given in fractions of the picture (x0, y0 top-left).
    Rgb Mean(double x0, double y0, double x1, double y1) const {
        Rgb sum;
        int n = 0;
        ForEach(x0, y0, x1, y1, [&](const unsigned char* p) {
            sum.r += p[0];
            sum.g += p[1];
            sum.b += p[2];
            ++n;
        });
        return n ? Rgb{sum.r / n, sum.g / n, sum.b / n} : sum;
    }
    // Share of the region's pixels that pass `test`.
    template <class F>
    double Share(double x0, double y0, double x1, double y1, F&& test) const {
        int hit = 0, n = 0;
        ForEach(x0, y0, x1, y1, [&](const unsigned char* p) {
            hit += test(p) ? 1 : 0;
            ++n;
        });
        return n ? static_cast<double>(hit) / n : 0;
    }
    // Horizontal neighbours whose brightness jumps by more than `step`: glyph edges, not gradients.
    int SharpEdges(double x0, double y0, double x1, double y1, int step) const {
        int edges = 0;
        for (int y = static_cast<int>(y0 * height_); y < static_cast<int>(y1 * height_); ++y)
            for (int x = static_cast<int>(x0 * width_); x + 1 < static_cast<int>(x1 * width_); ++x)
                if (std::abs(Luma(At(x, y)) - Luma(At(x + 1, y))) > step) ++edges;
        return edges;
    }
    std::size_t DistinctColours() const {
        std::set<unsigned> seen;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const unsigned char* p = At(x, y);
                seen.insert(unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]);
            }
        return seen.size();
    }
    static int Luma(const unsigned char* p) { return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000; }

private:
    template <class F>
    void ForEach(double x0, double y0, double x1, double y1, F&& f) const {
        for (int y = static_cast<int>(y0 * height_); y < static_cast<int>(y1 * height_); ++y)
            for (int x = static_cast<int>(x0 * width_); x < static_cast<int>(x1 * width_); ++x) f(At(x, y));
    }
    struct Free {
        void operator()(unsigned char* p) const { stbi_image_free(p); }
    };
    std::unique_ptr<unsigned char, Free> pixels_;
    int width_ = 0, height_ = 0;
};

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/torvan-shot-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(dir);
    }

    // Runs the game with a window: under Xvfb when it is installed (what CI has), else through
    // SDL's offscreen driver, which draws with Mesa over EGL and needs no X server. GL programs
    // show small leaks inside Mesa and libdbus under AddressSanitizer; they are not ours.
    RunResult RunWindowed(const std::string& args) {
        const std::string env = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ";
        // ctest runs these tests side by side, and two `xvfb-run -a` started together can pick the
        // same free display and one then fails; starting each search from its own number avoids it.
        const std::string server = std::to_string(100 + getpid() % 4000);
        if (OnPath("xvfb-run"))
            return Torvan(args, true, env + "xvfb-run -a -n " + server + " -s '-screen 0 1280x720x24' ");
        return Torvan(args, true, env + "SDL_VIDEODRIVER=offscreen ");
    }

    std::string dir;
};

TEST_F(ScreenshotTest, TheTripShowsSkyAboveRoadBelowAndTheHud) {
    const std::string shot = dir + "/shot.png";
    RunResult r =
        RunWindowed("--scene trip --frames 60 --screenshot " + shot + " --size 640x360 --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << r.out;
    EXPECT_EQ(summary["frames"].get<int>(), 60);
    EXPECT_EQ(summary.value("screenshot", ""), shot);

    Image image;
    ASSERT_TRUE(image.Load(shot)) << "no PNG at " << shot << "\n" << r.out;
    ASSERT_EQ(image.width(), 640);
    ASSERT_EQ(image.height(), 360);
    SCOPED_TRACE("picture kept at " + shot);

    EXPECT_GT(image.DistinctColours(), 50u) << "a lit, fogged scene has many shades, not one flat fill";

    // The top middle, clear of the HUD in the corners: open sky, blue by day.
    const Rgb sky = image.Mean(0.35, 0.0, 0.8, 0.1);
    EXPECT_GT(sky.b, sky.r + 20) << "sky " << sky.r << "," << sky.g << "," << sky.b;
    EXPECT_GT(sky.b, 60);
    const Rgb ground = image.Mean(0.0, 0.85, 1.0, 1.0);
    const double apart = std::abs(sky.r - ground.r) + std::abs(sky.g - ground.g) + std::abs(sky.b - ground.b);
    EXPECT_GT(apart, 60) << "the sky and the ground look alike";

    // Below the horizon in the middle, above where the tutorial's panel sits: the asphalt, a dark
    // neutral grey (darker still under the tutorial's dimming), on both sides of whatever is ahead.
    const double asphalt = image.Share(0.3, 0.45, 0.7, 0.7, [](const unsigned char* p) {
        const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
        return hi - lo < 24 && hi >= 8 && hi <= 110;
    });
    EXPECT_GT(asphalt, 0.25) << "little dark grey road in the lower middle";

    // The HUD's distance and speed at the top left: text has hard edges the sky never has. Only
    // once a UI layer draws there and the scene has text to show.
    const int overlays = summary["ui"].value("overlays", 0);
    const int texts = summary["ui"].value("texts", 0);
    const int edges = image.SharpEdges(0.0, 0.0, 0.3, 0.2, 40);
    if (overlays > 0 && texts > 0) {
        EXPECT_GT(edges, 40) << "the HUD's text area at the top left is empty";
    } else {
        EXPECT_LT(edges, 40) << "sharp detail in the sky with no UI drawing there";
        std::printf(
            "[ note ] no UI overlay or HUD text yet (overlays %d, texts %d); HUD check waits for them\n",
            overlays, texts);
    }
}

// On foot behind the car with the trunk open and the hand at the gasoline can: the cans on the
// rack, and the HUD offering to use the can (details shown) and to get in.
TEST_F(ScreenshotTest, AtTheOpenTrunkTheHudOffersTheCan) {
    // Three trips first, so no tutorial covers the HUD.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Torvan("--headless --scene trip --frames 2 --data-dir " + dir).exitCode, 0);
    const std::string shot = dir + "/trunk.png";
    RunResult r = RunWindowed("--scene trip --stage trunk --frames 80 --screenshot " + shot +
                              " --size 640x360 --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    Image image;
    ASSERT_TRUE(image.Load(shot)) << r.out;
    ASSERT_EQ(image.width(), 640);
    SCOPED_TRACE("picture kept at " + shot);

    const auto orange = [](const unsigned char* p) { return p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 90; };
    EXPECT_GT(image.Share(0.86, 0.26, 0.97, 0.34, orange), 0.6) << "no Use button at the right";
    EXPECT_GT(image.Share(0.86, 0.37, 0.97, 0.43, orange), 0.6) << "no Get In button below it";
    EXPECT_GT(image.SharpEdges(0.42, 0.74, 0.58, 0.86, 40), 20) << "no can details in the middle";
    // The gasoline can, red, in front of the player on the grey rack.
    const auto red = [](const unsigned char* p) { return p[0] > 110 && p[1] < 60 && p[2] < 60; };
    EXPECT_GT(image.Share(0.6, 0.35, 0.75, 0.65, red), 0.5) << "no gasoline can ahead";
}

// On foot off the road, firing the rifle at the ground in front of a deer: the gun held in the
// lower right, its muzzle lit, the deer just above the crosshair and the rounds left beside the
// fire button.
TEST_F(ScreenshotTest, TheFirstPersonViewAimsTheRifleWithItsFlashAndRoundsShowing) {
    // Three trips first, so no tutorial covers the view.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Torvan("--headless --scene trip --frames 2 --data-dir " + dir).exitCode, 0);
    const std::string shot = dir + "/aim.png";
    RunResult r = RunWindowed("--scene trip --stage aim --frames 80 --screenshot " + shot +
                              " --size 640x360 --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    Image image;
    ASSERT_TRUE(image.Load(shot)) << r.out;
    ASSERT_EQ(image.width(), 640);
    SCOPED_TRACE("picture kept at " + shot);

    const auto gunmetal = [](const unsigned char* p) { return std::max({p[0], p[1], p[2]}) < 45; };
    EXPECT_GT(image.Share(0.6, 0.8, 0.72, 0.95, gunmetal), 0.3) << "no rifle in the lower right";
    const auto flash = [](const unsigned char* p) { return p[0] > 230 && p[1] > 190 && p[2] < 200; };
    EXPECT_GT(image.Share(0.5, 0.55, 0.6, 0.7, flash), 0.05) << "no muzzle flash ahead of the barrel";
    EXPECT_GT(image.SharpEdges(0.47, 0.45, 0.53, 0.55, 40), 6) << "no crosshair in the middle";
    EXPECT_GT(image.SharpEdges(0.41, 0.81, 0.49, 0.86, 40), 10) << "no rounds count over the weapon bar";
    // The deer's coat: a darker, redder brown than the sunlit sand round it.
    const auto coat = [](const unsigned char* p) { return p[0] < 170 && p[0] > p[1] + 20 && p[1] > p[2] && p[2] < 90; };
    EXPECT_GT(image.Share(0.44, 0.33, 0.56, 0.48, coat), 0.04) << "no deer above the crosshair";
}

TEST_F(ScreenshotTest, TheOpenShopShowsItsCardsAndButtons) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Torvan("--headless --scene trip --frames 2 --data-dir " + dir).exitCode, 0);
    const std::string shot = dir + "/shop.png";
    RunResult r = RunWindowed("--scene trip --stage shop --frames 80 --screenshot " + shot +
                              " --size 640x360 --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    Image image;
    ASSERT_TRUE(image.Load(shot)) << r.out;
    SCOPED_TRACE("picture kept at " + shot);

    const auto orange = [](const unsigned char* p) { return p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 90; };
    // The knife's and the rifle's Buy buttons, and the coolant's a row below.
    EXPECT_GT(image.Share(0.14, 0.39, 0.24, 0.43, orange), 0.5) << "no Buy under the knife";
    EXPECT_GT(image.Share(0.76, 0.39, 0.86, 0.43, orange), 0.5) << "no Buy under the rifle";
    EXPECT_GT(image.Share(0.14, 0.71, 0.24, 0.74, orange), 0.5) << "no Buy under the coolant";
    // The price tags: sharp green-on-dark figures on each card.
    EXPECT_GT(image.SharpEdges(0.15, 0.32, 0.23, 0.37, 40), 10) << "no knife price";
    const auto green = [](const unsigned char* p) { return p[1] > 180 && p[0] < 140 && p[2] < 140; };
    EXPECT_GT(image.Share(0.27, 0.81, 0.47, 0.89, green), 0.5) << "no free-cash button";
}

// The land goes on past the road's beginning and far off the road: ground under the horizon
// wherever the player looks, never the sky showing through below it.
TEST_F(ScreenshotTest, TheLandGoesOnBehindTheStartAndFarOffTheRoad) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Torvan("--headless --scene trip --frames 2 --data-dir " + dir).exitCode, 0);
    // By hue, not brightness: a tutorial page may dim the view.
    const auto sand = [](const unsigned char* p) { return p[0] > p[2] * 1.25 && p[0] > 50; };
    for (const char* stage : {"behind", "offroad"}) {
        const std::string shot = dir + "/" + stage + ".png";
        RunResult r = RunWindowed(std::string("--scene trip --stage ") + stage + " --frames 80 --screenshot " + shot +
                                  " --size 640x360 --data-dir " + dir);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        Image image;
        ASSERT_TRUE(image.Load(shot)) << r.out;
        SCOPED_TRACE("picture kept at " + shot);
        const Rgb sky = image.Mean(0.35, 0.0, 0.8, 0.1);
        EXPECT_GT(sky.b, sky.r + 20) << stage << ": the sky above";
        if (std::string(stage) == "behind") {
            // Past the barrier where the asphalt ends: sand up to the fence and on beyond it.
            EXPECT_GT(image.Share(0.3, 0.51, 0.8, 0.545, sand), 0.6) << "no land behind the road's beginning";
            const auto barrier = [](const unsigned char* p) { return p[0] > p[1] + 12 && p[1] < 80; };
            EXPECT_GT(image.Share(0.3, 0.545, 0.72, 0.57, barrier), 0.3) << "no barrier where the road begins";
        } else {
            // 300 m out, the rough ground under the feet and the land beyond the fence reach the
            // horizon.
            EXPECT_GT(image.Share(0.3, 0.49, 0.8, 0.68, sand), 0.9) << "no land out to the horizon";
        }
    }
}

// A deer crossing the road ahead stands out against the asphalt and the sand in its coat's
// brown, where the plain trip's picture has none.
TEST_F(ScreenshotTest, ADeerCrossesTheRoadAhead) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Torvan("--headless --scene trip --frames 2 --data-dir " + dir).exitCode, 0);
    // Reddish brown, darker than the sand: red well over blue, and not bright.
    const auto coat = [](const unsigned char* p) { return p[0] > p[2] * 1.6 && p[0] > 50 && p[0] < 175; };
    double share[2] = {0, 0};
    for (int hunt = 0; hunt < 2; ++hunt) {
        const std::string shot = dir + (hunt ? "/hunt.png" : "/plain.png");
        RunResult r = RunWindowed(std::string("--scene trip ") + (hunt ? "--stage hunt " : "") +
                                  "--frames 40 --screenshot " + shot + " --size 640x360 --data-dir " + dir);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        Image image;
        ASSERT_TRUE(image.Load(shot)) << r.out;
        SCOPED_TRACE("picture kept at " + shot);
        share[hunt] = image.Share(0.537, 0.5, 0.567, 0.585, coat);
    }
    EXPECT_GT(share[1], 0.15) << "no deer where it crosses";
    EXPECT_LT(share[0], 0.02) << "the plain road has no such brown";
}

TEST_F(ScreenshotTest, NightFallsOnTheRoadAtTenMinutes) {
    // Only the last frame is drawn, so ten minutes of trip take a few seconds.
    const std::string day = dir + "/day.png", night = dir + "/night.png";
    for (const auto& [shot, seconds] : {std::pair{day, "10"}, std::pair{night, "610"}}) {
        RunResult r = RunWindowed(std::string("--scene trip --seconds ") + seconds + " --screenshot " + shot +
                                  " --size 320x180 --data-dir " + dir + "/data" + seconds);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        auto summary = nlohmann::json::parse(r.lastLine, nullptr, false);
        ASSERT_TRUE(summary.is_object()) << r.out;
        EXPECT_EQ(summary["game"].value("night", false), shot == night) << r.lastLine;
    }
    Image a, b;
    ASSERT_TRUE(a.Load(day));
    ASSERT_TRUE(b.Load(night));
    auto luma = [](const Rgb& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; };
    // The top middle, clear of the HUD's corners: the sky goes dark.
    const Rgb daySky = a.Mean(0.35, 0.0, 0.8, 0.1), nightSky = b.Mean(0.35, 0.0, 0.8, 0.1);
    EXPECT_LT(luma(nightSky), 0.3 * luma(daySky)) << "the night sky is not dark";
    EXPECT_GT(daySky.b, daySky.r + 15) << "a blue day sky";
    // The sand left of the road towards the horizon, beyond the headlights' reach: the ground
    // darkens under the same night light as everything else, the sky's included.
    const Rgb dayGround = a.Mean(0.30, 0.5, 0.45, 0.53), nightGround = b.Mean(0.30, 0.5, 0.45, 0.53);
    EXPECT_LT(luma(nightGround), 0.5 * luma(dayGround));
    // The headlights throw a pool of light on the road ahead of the car (its lane, between
    // the horizon and the tutorial's panel), far brighter than the moonlit road further on.
    const Rgb pool = b.Mean(0.58, 0.57, 0.70, 0.66), beyond = b.Mean(0.49, 0.515, 0.53, 0.53);
    EXPECT_GT(luma(pool), 2.5 * luma(beyond))
        << "pool " << pool.r << "," << pool.g << "," << pool.b << " beyond " << beyond.r << "," << beyond.g << ","
        << beyond.b;
    // Under the same sky by day, that stretch of road is no brighter than the road further on:
    // the pool is the lights' doing.
    EXPECT_LT(luma(a.Mean(0.58, 0.57, 0.70, 0.66)), 1.5 * luma(a.Mean(0.49, 0.515, 0.53, 0.53)));
    // A moon and stars at night, none by day. Stars: pixels of the sky between the HUD's top
    // corners well above both their neighbours; the moon stands over the road ahead.
    auto sum = [](const Image& img, double fx, double fy) {
        const unsigned char* p = img.At(static_cast<int>(fx * img.width()), static_cast<int>(fy * img.height()));
        return p[0] + p[1] + p[2];
    };
    auto stars = [](const Image& img) {
        int n = 0;
        auto at = [&img](int x, int y) {
            const unsigned char* p = img.At(x, y);
            return p[0] + p[1] + p[2];
        };
        for (int y = 1; y < static_cast<int>(img.height() * 0.19); ++y)
            for (int x = static_cast<int>(img.width() * 0.25) + 1; x < static_cast<int>(img.width() * 0.8) - 1; ++x)
                if (at(x, y) > at(x - 1, y) + 60 && at(x, y) > at(x + 1, y) + 60) ++n;
        return n;
    };
    EXPECT_EQ(stars(a), 0) << "no stars by day";
    EXPECT_GE(stars(b), 2) << "stars at night";
    EXPECT_GT(sum(b, 0.57, 0.23), sum(b, 0.57, 0.3) + 150) << "the moon";
    EXPECT_LT(sum(a, 0.57, 0.23), sum(a, 0.57, 0.3) + 30) << "no moon by day";
}

// The start-up slideshow: a day picture with its caption first, the night camp later, and the
// loading bar along the bottom as long as the time gone.
TEST_F(ScreenshotTest, TheStartUpSlideshowShowsItsSlidesAndTheBarFilling) {
    const struct {
        const char* seconds;
        bool night;
        double bar;
    } shots[] = {{"1", false, 0.1}, {"7", true, 0.7}};
    for (const auto& s : shots) {
        SCOPED_TRACE(std::string("at ") + s.seconds + " s");
        const std::string shot = dir + "/startup" + s.seconds + ".png";
        RunResult r = RunWindowed(std::string("--seconds ") + s.seconds + " --screenshot " + shot +
                                  " --size 640x360 --data-dir " + dir + "/data" + s.seconds);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        Image image;
        ASSERT_TRUE(image.Load(shot));
        const Rgb sky = image.Mean(0.05, 0.05, 0.35, 0.3);
        if (s.night)
            EXPECT_LT(sky.r + sky.g + sky.b, 120) << "the camp's night sky";
        else
            EXPECT_GT(sky.b, sky.r + 40) << "the road's blue day sky";
        // The bar's track runs across the middle seven tenths of the width near the bottom.
        const double filled = image.Share(0.135, 0.935, 0.865, 0.96, [](const unsigned char* p) {
            return p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 90;
        });
        EXPECT_NEAR(filled, s.bar, 0.06);
        EXPECT_GT(image.SharpEdges(0.2, 0.835, 0.8, 0.89, 60), 40) << "the slide's caption";
    }
}

// The settings panel over the paused trip, once for each stored quality: the chosen button wears
// the highlight, the other two the plain look.
TEST_F(ScreenshotTest, TheSettingsPanelMarksTheStoredQuality) {
    const char* names[] = {"Low", "Medium", "High"};
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(names[level]);
        const std::string data = dir + "/data" + names[level];
        ASSERT_EQ(Torvan("--headless --frames 1 --data-dir " + data).exitCode, 0);
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((data + "/prefs.sqlite3").c_str(), &db), SQLITE_OK);
            const std::string insert = std::string("INSERT OR REPLACE INTO prefs VALUES ('Quality', 'string', '") +
                                       names[level] + "'), ('TutorialNumber', 'int', 4)";
            EXPECT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        const std::string shot = dir + "/settings" + names[level] + ".png";
        RunResult r = RunWindowed("--scene trip --stage settings --frames 20 --screenshot " + shot +
                                  " --size 640x360 --data-dir " + data);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        Image image;
        ASSERT_TRUE(image.Load(shot));
        // The top strip of each quality button, clear of its label.
        const double centres[] = {0.328, 0.5, 0.672};
        for (int b = 0; b < 3; ++b) {
            const double accent = image.Share(centres[b] - 0.05, 0.365, centres[b] + 0.05, 0.375, [](const unsigned char* p) {
                return p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 90;
            });
            if (b == level)
                EXPECT_GT(accent, 0.8) << "button " << b << " is the highlighted one";
            else
                EXPECT_LT(accent, 0.1) << "button " << b << " is plain";
        }
        EXPECT_GT(image.SharpEdges(0.3, 0.16, 0.7, 0.23, 60), 20) << "the panel's title";
    }
}

TEST_F(ScreenshotTest, TheSamePictureEveryRun) {
    // The screenshot clock is simulated, so a second run must give the very same pixels.
    for (const char* name : {"/a.png", "/b.png"}) {
        RunResult r = RunWindowed(std::string("--scene trip --frames 20 --screenshot ") + dir + name +
                                  " --size 320x180 --data-dir " + dir + "/data" + name);
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }
    Image a, b;
    ASSERT_TRUE(a.Load(dir + "/a.png"));
    ASSERT_TRUE(b.Load(dir + "/b.png"));
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!std::equal(a.At(x, y), a.At(x, y) + 3, b.At(x, y))) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST_F(ScreenshotTest, WithoutADisplayAScreenshotRunSaysWhyAndFails) {
    RunResult r = Torvan("--frames 2 --screenshot " + dir + "/x.png --data-dir " + dir, true,
                         "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("no display found"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.png"));
}

// The first trip's opening tutorial, paused: the pause panel's three buttons lie bright over the
// dimmed page, which still shows beside and below them.
TEST_F(ScreenshotTest, ThePausePanelLiesOverATutorialPage) {
    const std::string shot = dir + "/pause.png";
    RunResult r = RunWindowed("--scene trip --stage pause --frames 30 --screenshot " + shot +
                              " --size 640x360 --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    Image image;
    ASSERT_TRUE(image.Load(shot)) << r.out;
    SCOPED_TRACE("picture kept at " + shot);
    const auto orange = [](const unsigned char* p) { return p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 90; };
    // Resume, Restart and Menu down the middle, undimmed.
    for (const auto& [top, bottom] : {std::pair{0.40, 0.47}, std::pair{0.51, 0.58}, std::pair{0.62, 0.69}})
        EXPECT_GT(image.Share(0.42, top, 0.58, bottom, orange), 0.6) << "no bright button at " << top;
    // The tutorial's text at the left end of its page, under the shade but readable.
    EXPECT_GT(image.SharpEdges(0.26, 0.69, 0.33, 0.76, 40), 10) << "no tutorial page under the pause panel";
    // And nothing of the page's own orange Next button is left bright.
    EXPECT_LT(image.Share(0.61, 0.78, 0.72, 0.83, orange), 0.05) << "the tutorial page is not under the shade";
}

}  // namespace

// The main menu with nothing over it: the dressed character on the left, the buttons on the right.
TEST_F(ScreenshotTest, TheMenuShowsTheDressedCharacterBesideItsButtons) {
    const std::string shot = dir + "/menu.png";
    RunResult r = RunWindowed("--scene menu --stage menu --frames 40 --clock 2026-12-24T14:00:00 --screenshot " + shot +
                              " --size 640x360 --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    Image image;
    ASSERT_TRUE(image.Load(shot)) << r.out;
    SCOPED_TRACE("picture kept at " + shot);
    const auto skin = [](const unsigned char* p) { return p[0] > 230 && p[1] > 190 && p[1] < 225 && p[2] > 150 && p[2] < 195; };
    EXPECT_GT(image.Share(0.19, 0.29, 0.27, 0.33, skin), 0.6) << "no face";
    // The first outfit: a red shirt under the face and a white diaper below it.
    const auto red = [](const unsigned char* p) { return p[0] > 200 && p[1] < 110 && p[2] < 110; };
    EXPECT_GT(image.Share(0.17, 0.55, 0.29, 0.62, red), 0.5) << "no shirt";
    const auto orange = [](const unsigned char* p) { return p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 90; };
    EXPECT_GT(image.Share(0.70, 0.32, 0.95, 0.38, orange), 0.5) << "no Continue button on the right";
    EXPECT_GT(image.SharpEdges(0.70, 0.18, 0.95, 0.26, 40), 10) << "no label on the Play button";
    const Rgb sky = image.Mean(0.45, 0.4, 0.6, 0.6);
    EXPECT_GT(sky.b, sky.r + 40) << "no sky behind";
}

// The spin wheel open with a free spin: the prize discs round the wheel and the Spin button.
TEST_F(ScreenshotTest, TheSpinWheelShowsItsPrizesAndTheSpinButton) {
    const std::string shot = dir + "/wheel.png";
    RunResult r = RunWindowed("--scene menu --stage wheel --frames 40 --clock 2026-12-24T14:00:00 --screenshot " + shot +
                              " --size 640x360 --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    Image image;
    ASSERT_TRUE(image.Load(shot)) << r.out;
    SCOPED_TRACE("picture kept at " + shot);
    // Segment 0 under the pin at the top of the wheel, red; the cream face around the hub.
    const auto red = [](const unsigned char* p) { return p[0] > 200 && p[1] < 110 && p[2] < 110; };
    EXPECT_GT(image.Share(0.27, 0.34, 0.31, 0.37, red), 0.5) << "no prize under the pin";
    const auto cream = [](const unsigned char* p) { return p[0] > 230 && p[1] > 215 && p[2] > 160 && p[2] < 215; };
    EXPECT_GT(image.Share(0.22, 0.45, 0.25, 0.55, cream), 0.5) << "no wheel face";
    const auto orange = [](const unsigned char* p) { return p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 90; };
    EXPECT_GT(image.Share(0.6, 0.535, 0.8, 0.555, orange), 0.8) << "no Spin button";
    EXPECT_GT(image.SharpEdges(0.63, 0.27, 0.77, 0.33, 40), 4) << "no spin count";
}

// A rewarded ad playing over the menu: the dark screen over everything, the advertiser's card in
// the middle, the countdown and the skip button at the top right, the progress bar part filled.
TEST_F(ScreenshotTest, ARewardedAdPlaysWithItsCountdownOverTheMenu) {
    const std::string shot = dir + "/ad.png";
    // Loads answer within 2.5 s when every one fills; the ad plays for 15 s.
    RunResult r = RunWindowed("--scene menu --stage ad --ads fill --seconds 5 --clock 2026-12-24T14:00:00 --screenshot " +
                              shot + " --size 640x360 --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("<color=red>Rewarded Video Show: </color> "), std::string::npos) << r.out;
    Image image;
    ASSERT_TRUE(image.Load(shot)) << r.out;
    SCOPED_TRACE("picture kept at " + shot);
    // Nothing of the menu's sky or buttons shows round the ad: its backdrop is near black.
    const auto dark = [](const unsigned char* p) { return std::max({p[0], p[1], p[2]}) < 40; };
    EXPECT_GT(image.Share(0.0, 0.2, 0.1, 0.8, dark), 0.9) << "the menu shows beside the ad";
    EXPECT_GT(image.Share(0.9, 0.2, 1.0, 0.8, dark), 0.9);
    // The advertiser's card, one bright colour with its headline in white.
    const Rgb card = image.Mean(0.25, 0.3, 0.75, 0.4);
    EXPECT_GT(std::max({card.r, card.g, card.b}) - std::min({card.r, card.g, card.b}), 60) << "no coloured card";
    EXPECT_GT(image.SharpEdges(0.3, 0.38, 0.7, 0.5, 60), 40) << "no headline on the card";
    // "Reward in N s" and the light skip button beside it.
    EXPECT_GT(image.SharpEdges(0.6, 0.02, 0.78, 0.11, 60), 20) << "no countdown";
    const auto light = [](const unsigned char* p) { return p[0] > 210 && p[1] > 210 && p[2] > 210; };
    EXPECT_GT(image.Share(0.8, 0.03, 0.97, 0.1, light), 0.4) << "no skip button";
    // A few seconds in: the bar's start is yellow and its end still the empty track.
    const auto yellow = [](const unsigned char* p) { return p[0] > 200 && p[1] > 150 && p[2] < 90; };
    const double barTop = 1.0 - 77.0 / 1080, barBottom = 1.0 - 63.0 / 1080;
    EXPECT_GT(image.Share(0.09, barTop, 0.12, barBottom, yellow), 0.5) << "the progress bar has not started";
    EXPECT_LT(image.Share(0.85, barTop, 0.9, barBottom, yellow), 0.1) << "the progress bar is full";
}
