// The game as a user starts it: the executable run as a process from its run folder (or from
// a copy of it with a gui.cfg of the test's), on the test's X server, ended by a key, by the
// window manager's close, or by an error that it reports as its last line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.hpp"
#include "support/XTestInput.hpp"

// After gtest and our own headers: Xlib's macros (None, Bool) would break them.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace travane {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view title = "Travane";

struct Outcome {
    int status = -1;  // the exit status; -1 when the process did not exit by itself
    int signal = 0;   // the signal that ended it, if one did
    std::string out;
    std::string err;
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The game started in folder, its standard output and error going to files beside the test.
class GameProcess {
public:
    GameProcess(const fs::path& folder, bool withDisplay) : logs_(fs::temp_directory_path()) {
        outPath_ = logs_ / ("travane-out-" + std::to_string(::getpid()));
        errPath_ = logs_ / ("travane-err-" + std::to_string(::getpid()));
        pid_ = ::fork();
        if (pid_ == 0) {
            // A test that dies leaves no game behind, whose window a later test would find.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::chdir(folder.c_str()) != 0) ::_exit(120);
            const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0) ::_exit(121);
            ::dup2(out, 1);
            ::dup2(err, 2);
            if (!withDisplay) ::unsetenv("DISPLAY");
            ::execl(QK_TRAVANE, "travane", static_cast<char*>(nullptr));
            ::_exit(122);
        }
    }
    ~GameProcess() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        fs::remove(outPath_, ec);
        fs::remove(errPath_, ec);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool running() {
        if (reaped_) return false;
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == 0) return true;
        reaped_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return false;
    }

    // Waits for the end (a bounded wait: a game that does not end is killed and the outcome
    // shows it with status -1).
    Outcome finish() {
        for (int i = 0; i < 6000 && running(); ++i) ::usleep(10000);
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            reaped_ = true;
            status_ = -1;
        }
        return {status_, signal_, readFile(outPath_), readFile(errPath_)};
    }

private:
    fs::path logs_;
    fs::path outPath_;
    fs::path errPath_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    int signal_ = 0;
};

class GameDisplayTest : public ::testing::Test, protected qk::test::XTestInput {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(fs::exists(QK_TRAVANE)) << QK_TRAVANE;
        ASSERT_NO_FATAL_FAILURE(open());
    }

    // The game's mapped top-level window of that name, or 0 while there is none. A window
    // may go between the listing and the look at it: its error is no error of the test's.
    ::Window findWindow(std::string_view name) {
        XSync(display(), False);
        const auto before = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        const ::Window found = searchWindow(name);
        XSync(display(), False);
        XSetErrorHandler(before);
        return found;
    }

    ::Window searchWindow(std::string_view name) {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        XSync(display(), False);
        if (XQueryTree(display(), DefaultRootWindow(display()), &root, &parent, &children,
                       &count) == 0)
            return 0;
        ::Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            XWindowAttributes attrs{};
            if (XGetWindowAttributes(display(), children[i], &attrs) == 0 ||
                attrs.map_state != IsViewable)
                continue;
            char* text = nullptr;
            if (XFetchName(display(), children[i], &text) != 0 && text != nullptr) {
                if (name == text) found = children[i];
                XFree(text);
            }
        }
        if (children != nullptr) XFree(children);
        return found;
    }

    // Waits, a bounded while, for the game's window titled by its frame.
    ::Window awaitWindow(GameProcess& game) {
        for (int i = 0; i < 6000 && game.running(); ++i) {
            if (const ::Window w = findWindow(title)) return w;
            ::usleep(10000);
        }
        return 0;
    }

    // How many pixels of the rectangle of window w are not black.
    int litPixels(::Window w, int x, int y, unsigned width, unsigned height) {
        XSync(display(), False);
        XImage* image = XGetImage(display(), w, x, y, width, height, AllPlanes, ZPixmap);
        if (image == nullptr) return 0;
        int lit = 0;
        for (unsigned row = 0; row < height; ++row)
            for (unsigned col = 0; col < width; ++col)
                if (XGetPixel(image, static_cast<int>(col), static_cast<int>(row)) != 0) ++lit;
        XDestroyImage(image);
        return lit;
    }

    // A folder holding what the game reads of its run folder but gui.cfg, which is cfg here
    // (none when cfg is empty).
    fs::path runFolderWith(const std::string& cfg) {
        const fs::path folder = dir_.path();
        for (const char* name : {"debug.cfg", "verdana.ttf"})
            fs::create_symlink(fs::path(QK_RUN_DIR) / name, folder / name);
        if (!cfg.empty()) qktest::TempDir::write((folder / "gui.cfg").string(), cfg);
        return folder;
    }

    // The run folder's gui.cfg with the game's window replaced by window.
    static std::string configWithWindow(const std::string& window) {
        const std::string shipped = readFile(fs::path(QK_RUN_DIR) / "gui.cfg");
        const std::size_t at = shipped.find("new FramedTopLevelWindow main");
        EXPECT_NE(at, std::string::npos) << "the game's window is no longer last in gui.cfg";
        return shipped.substr(0, at) + window;
    }

    static void expectErrorLine(const std::string& line) {
        // "<dotted type>@<file>(<line>): <message>"
        EXPECT_NE(line.find('@'), std::string::npos) << line;
        EXPECT_NE(line.find(".cpp("), std::string::npos) << line;
        EXPECT_NE(line.find("): "), std::string::npos) << line;
    }

    qktest::TempDir dir_;
};

TEST_F(GameDisplayTest, TheWindowIsNamedByItsFrameAndEscapeEndsTheGameWithStatusZero) {
    GameProcess game(QK_RUN_DIR, true);
    const ::Window w = awaitWindow(game);
    ASSERT_NE(w, 0u) << game.finish().out;
    // The native window takes the configured size at the end of the first frame.
    XWindowAttributes attrs{};
    for (int i = 0; i < 500 && game.running(); ++i) {
        ASSERT_NE(XGetWindowAttributes(display(), w, &attrs), 0);
        if (attrs.width == 800 && attrs.height == 600) break;
        ::usleep(10000);
    }
    EXPECT_EQ(attrs.width, 800);
    EXPECT_EQ(attrs.height, 600);
    // The frame's caption across the top, and the match below it: the ships and the planet
    // light pixels of the cleared black view once the first picture is up.
    int lit = 0;
    for (int i = 0; i < 500 && game.running() && lit == 0; ++i) {
        lit = litPixels(w, 0, 40, 800, 560);
        if (lit == 0) ::usleep(10000);
    }
    EXPECT_GT(lit, 100);
    EXPECT_NE(pixel(w, 20, 6), (std::array<int, 3>{0, 0, 0}));
    // The pointer over the window, where the keyboard goes.
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display(), w, DefaultRootWindow(display()), 0, 0, &x, &y, &child);
    setOrigin(x, y);
    moveTo(400, 300);
    ASSERT_NO_FATAL_FAILURE(tap(XK_Escape));
    const Outcome o = game.finish();
    EXPECT_EQ(o.status, 0) << "signal " << o.signal << "\n" << o.out << o.err;
    EXPECT_EQ(o.out.find("Exception"), std::string::npos) << o.out;
}

TEST_F(GameDisplayTest, TheWindowManagersCloseEndsTheGameWithStatusZero) {
    GameProcess game(QK_RUN_DIR, true);
    const ::Window w = awaitWindow(game);
    ASSERT_NE(w, 0u) << game.finish().out;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display(), "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display(), "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    ASSERT_NE(XSendEvent(display(), w, False, NoEventMask, &e), 0);
    XSync(display(), False);
    const Outcome o = game.finish();
    EXPECT_EQ(o.status, 0) << "signal " << o.signal << "\n" << o.out << o.err;
}

TEST_F(GameDisplayTest, AConfigurationWithoutTheGamesWidgetsEndsWithTheErrorLine) {
    struct Case {
        const char* what;
        std::string window;
        std::string_view named;
    };
    const Case cases[] = {
        {"no glview", "new FramedTopLevelWindow main { size = 320 240; frame.text = \"x\"; }\n",
         "'glview' was not found in the 'main'"},
        {"no main", "new FramedTopLevelWindow other { size = 320 240; glview; }\n", "main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove(entry, ec);
        GameProcess game(runFolderWith(configWithWindow(c.window)), true);
        const Outcome o = game.finish();
        EXPECT_EQ(o.status, 1) << "signal " << o.signal << "\n" << o.out << o.err;
        const std::vector<std::string> out = lines(o.out);
        ASSERT_FALSE(out.empty());
        expectErrorLine(out.back());
        EXPECT_NE(out.back().find(c.named), std::string::npos) << out.back();
    }
}

TEST_F(GameDisplayTest, WithoutGuiCfgTheGameSaysSoOnBothStreams) {
    GameProcess game(runFolderWith({}), true);
    const Outcome o = game.finish();
    EXPECT_EQ(o.status, 1) << "signal " << o.signal << "\n" << o.out << o.err;
    EXPECT_NE(o.err.find("Could not load './gui.cfg'"), std::string::npos) << o.err;
    const std::vector<std::string> out = lines(o.out);
    ASSERT_EQ(out.size(), 1u) << o.out;
    expectErrorLine(out[0]);
    EXPECT_NE(out[0].find("'./gui.cfg' could not be loaded"), std::string::npos) << out[0];
}

TEST_F(GameDisplayTest, WithoutADisplayTheGameWritesOneLineAndNothingElse) {
    GameProcess game(QK_RUN_DIR, false);
    const Outcome o = game.finish();
    EXPECT_EQ(o.status, 1) << "signal " << o.signal << "\n" << o.out << o.err;
    const std::vector<std::string> out = lines(o.out);
    ASSERT_EQ(out.size(), 1u) << o.out;
    EXPECT_EQ(out[0].rfind("travane.game.GameException@src/travane/game.cpp(", 0), 0u) << out[0];
    EXPECT_TRUE(out[0].ends_with(
        "): No X display is available (DISPLAY is not set): windows cannot be created."))
        << out[0];
    EXPECT_EQ(o.err, "");
}

}  // namespace
}  // namespace travane
