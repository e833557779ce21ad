/*
 * Starts the built game as a separate process on a virtual X display and judges it from outside,
 * by its exit status, its printed text and the picture it writes. Each test gets a temporary
 * folder for the game's data and output, and goes through Run, which builds the shell command and
 * reads the output back. Without a virtual display the tests are skipped.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "support/XvfbDisplay.h"

namespace {

// The built game with a display at hand, as `make run` starts it with the options given.
class GameExecutableWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!kvtest::XvfbDisplay::Start(&why)) GTEST_SKIP() << "window tests skipped: " << why;
        // The random suffix keeps test processes that run at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("kvtest-gamewindow-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // The path is still empty when SetUp skipped the test. The error code keeps a failed
        // removal from throwing.
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    /// Runs the game on the virtual display; returns its exit status, its output in `text`.
    int Run(const std::string& options, std::string& text) {
        const std::filesystem::path output = dir / "out.txt";
        // Under the sanitizers, the system's graphics libraries keep allocations to the end: not the game's.
        const std::filesystem::path suppressions = dir / "lsan.supp";
        std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX_mesa.so\n"
                                       "leak:libGL.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libSDL2\n"
                                       "leak:libgallium\nleak:libglapi.so\n";
        // The paths are in single quotes so that spaces survive the shell, but `options` is
        // inserted as it stands: a caller must quote paths in it, as the screenshot test does.
        const std::string command = "env -u CI DISPLAY=" + kvtest::XvfbDisplay::Name() +
                                    " SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 LSAN_OPTIONS=suppressions='" + suppressions.string() + "' " +
                                    KV_GAME_EXE + " --data-dir '" + (dir / "data").string() + "' " + options + " > '" +
                                    output.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(output);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // This is the raw wait status: zero means a normal exit with code 0, and a death by signal
        // is non-zero too.
        return status;
    }
    std::filesystem::path dir;
};

TEST_F(GameExecutableWindow, HeadlessPlaysTheTextRunEvenWithADisplay) {
    std::string text;
    EXPECT_EQ(Run("--headless", text), 0) << text;
    EXPECT_NE(text.find("summary: 1 of 1 levels played"), std::string::npos) << text;
}

TEST_F(GameExecutableWindow, TheAutopilotPlaysInTheWindowAndAScreenshotIsWritten) {
    const std::filesystem::path picture = dir / "shot.png";
    std::string text;
    ASSERT_EQ(Run("--window --autopilot --screenshot '" + picture.string() + "' --at 3", text), 0) << text;
    EXPECT_NE(text.find("Playing"), std::string::npos) << text;  // the autopilot started the level
    // The summary line belongs to the headless run, so its absence shows that the window run was
    // taken.
    EXPECT_EQ(text.find("summary:"), std::string::npos) << text;
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(picture.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(pixels) << "no picture";
    bool uniform = true;
    // Compares each pixel's four bytes with the first pixel's and stops at the first difference: i
    // = 1 compares bytes 4 to 7 with bytes 0 to 3.
    for (int i = 1; i < w * h && uniform; ++i) uniform = std::equal(pixels, pixels + 4, pixels + i * 4);
    stbi_image_free(pixels);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, w);  // the phone's shape
    EXPECT_FALSE(uniform);
}

TEST_F(GameExecutableWindow, ContradictoryOptionsAreRefused) {
    std::string text;
    EXPECT_NE(Run("--headless --screenshot x.png", text), 0);
    // A crash would also give a non-zero status; the usage text shows that the options were
    // refused.
    EXPECT_NE(text.find("usage:"), std::string::npos) << text;
    EXPECT_NE(Run("--at 2", text), 0);
}

}  // namespace
