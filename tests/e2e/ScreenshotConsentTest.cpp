// The privacy and consent screen as a player first sees it, and the launch rating panel of a
// later start, drawn through the real window and read back from the PNG.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/e2e/RunTorvan.h"

namespace {

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    const std::string dirs = path;
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (std::filesystem::exists(std::filesystem::path(dirs.substr(start, end - start)) / program)) return true;
        start = end + 1;
    }
    return false;
}

class Picture {
public:
    bool Load(const std::string& path) {
        int channels = 0;
        pixels_.reset(stbi_load(path.c_str(), &width_, &height_, &channels, 3));
        return pixels_ != nullptr;
    }
    // Share of the pixels in a region (fractions of the picture, from the top left) that pass `test`.
    double Share(double x0, double y0, double x1, double y1, const std::function<bool(const unsigned char*)>& test) const {
        int hit = 0, n = 0;
        for (int y = static_cast<int>(y0 * height_); y < static_cast<int>(y1 * height_); ++y)
            for (int x = static_cast<int>(x0 * width_); x < static_cast<int>(x1 * width_); ++x, ++n)
                hit += test(At(x, y)) ? 1 : 0;
        return n ? static_cast<double>(hit) / n : 0;
    }
    // Neighbours along a row whose brightness jumps: the edges of glyphs.
    int SharpEdges(double x0, double y0, double x1, double y1) const {
        int edges = 0;
        for (int y = static_cast<int>(y0 * height_); y < static_cast<int>(y1 * height_); ++y)
            for (int x = static_cast<int>(x0 * width_); x + 1 < static_cast<int>(x1 * width_); ++x)
                if (std::abs(Luma(At(x, y)) - Luma(At(x + 1, y))) > 60) ++edges;
        return edges;
    }

private:
    const unsigned char* At(int x, int y) const { return pixels_.get() + (static_cast<std::size_t>(y) * width_ + x) * 3; }
    static int Luma(const unsigned char* p) { return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000; }
    struct Free {
        void operator()(unsigned char* p) const { stbi_image_free(p); }
    };
    std::unique_ptr<unsigned char, Free> pixels_;
    int width_ = 0, height_ = 0;
};

bool Red(const unsigned char* p) { return p[0] > 200 && p[1] < 50 && p[2] < 50; }
bool Orange(const unsigned char* p) { return p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 90; }
bool Grey(const unsigned char* p) {
    return p[0] > 90 && p[0] < 150 && std::abs(p[0] - p[1]) < 15 && std::abs(p[1] - p[2]) < 20;
}

class ScreenshotConsentTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/torvan-consent-shot-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(dir);
    }
    // As the other screenshot tests: under Xvfb when it is installed, else SDL's offscreen driver.
    RunResult RunWindowed(const std::string& args) {
        const std::string env = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ";
        const std::string server = std::to_string(100 + (getpid() + 1931) % 4000);
        if (OnPath("xvfb-run"))
            return Torvan(args, true, env + "xvfb-run -a -n " + server + " -s '-screen 0 1280x720x24' ");
        return Torvan(args, true, env + "SDL_VIDEODRIVER=offscreen ");
    }
    std::string dir;
};

// A first start, a second after the hand-off: the two choices with the non-personalised one
// marked, its text, the red continue button and the privacy link, all over the dark page.
TEST_F(ScreenshotConsentTest, TheFirstStartAsksWithBothChoicesContinueAndThePrivacyLink) {
    const std::string shot = dir + "/consent.png";
    RunResult r = RunWindowed("--seconds 13 --screenshot " + shot + " --size 640x360 --data-dir " + dir + "/data");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    Picture p;
    ASSERT_TRUE(p.Load(shot));
    EXPECT_GT(p.Share(0.40, 0.72, 0.60, 0.79, Red), 0.6) << "the continue button, red for non-personalised";
    EXPECT_GT(p.Share(0.540, 0.465, 0.556, 0.487, Orange), 0.7) << "the non-personalised mark, filled";
    EXPECT_LT(p.Share(0.227, 0.465, 0.243, 0.487, Orange), 0.05) << "the personalised mark, empty";
    EXPECT_GT(p.SharpEdges(0.40, 0.12, 0.60, 0.19), 20) << "the title";
    EXPECT_GT(p.SharpEdges(0.27, 0.43, 0.47, 0.47), 20) << "the personalised choice's name";
    EXPECT_GT(p.SharpEdges(0.57, 0.43, 0.78, 0.47), 20) << "the non-personalised choice's name";
    EXPECT_GT(p.SharpEdges(0.22, 0.59, 0.78, 0.62), 40) << "the text of the chosen answer";
    EXPECT_GT(p.SharpEdges(0.44, 0.83, 0.56, 0.88), 10) << "the privacy link";
    EXPECT_LT(p.Share(0, 0, 0.12, 1, [](const unsigned char* c) { return c[0] + c[1] + c[2] > 90; }), 0.02)
        << "the slideshow is gone from behind the page";
}

// A third start: the rating panel's five grey stars and its title, and no consent page.
TEST_F(ScreenshotConsentTest, TheThirdStartShowsTheRatingPanelsFiveStars) {
    const std::string data = dir + "/data";
    ASSERT_EQ(Torvan("--headless --frames 1 --data-dir " + data).exitCode, 0);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data + "/prefs.sqlite3").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "INSERT OR REPLACE INTO prefs VALUES ('PolicyCheck', 'int', 1), ('npa', 'int', 1), "
                               "('RateUsCounter', 'int', 1)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string shot = dir + "/rate.png";
    RunResult r = RunWindowed("--seconds 13 --screenshot " + shot + " --size 640x360 --data-dir " + data);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    Picture p;
    ASSERT_TRUE(p.Load(shot));
    // The stars sit in a row across the middle, 170 of 1920 apart.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("star " + std::to_string(i + 1));
        const double x = 0.5 + (i - 2) * 170.0 / 1920;
        EXPECT_GT(p.Share(x - 0.01, 0.49, x + 0.01, 0.53, Grey), 0.6);
    }
    EXPECT_GT(p.SharpEdges(0.35, 0.28, 0.65, 0.34), 30) << "the panel's title";
    EXPECT_LT(p.Share(0.3, 0.6, 0.7, 0.85, Red), 0.01) << "no consent page and its continue button";
}

}  // namespace
