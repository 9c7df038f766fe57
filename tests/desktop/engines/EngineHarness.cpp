/*
 * Builds the environment that contract tests run against either engine. The headless kind gets
 * only a manual clock; the real kind also gets the desktop engines, installed after an optional
 * setup callback. Time moves in two ways: for headless, the test environment's clock is advanced
 * in small steps and settled; for real, GLib's default main context and the environment's own loop
 * are drained in rounds with short sleeps, until a condition holds or a steady-clock bound passes.
 * One GTK window is made on first use and destroyed with the harness, after which GLib's remaining
 * work is drained. GTK and GStreamer start once, through a global gtest environment.
 */
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "EngineHarness.h"
#include "desktop/Screenshot.h"
#include "desktop/engines/GstSupport.h"
#include "desktop/engines/InstallEngines.h"
#include "support/TimeScale.h"

namespace tq::test {

namespace {

// Only the headless engine runs on the manual clock; the real engines keep the steady clock.
TestEnvironmentOptions optionsFor(EngineKind kind) {
    TestEnvironmentOptions options;
    options.manualClock = kind == EngineKind::headless;
    return options;
}

// GTK and GStreamer start once for the whole program. Xvfb has no GPU: GDK's probe of the GL
// drivers loads and unloads Mesa's modules, which leaves an allocation LeakSanitizer can no longer
// name. These tests draw nothing that needs GL.
struct DesktopStart : ::testing::Environment {
    void SetUp() override {
        // The last argument 0 leaves a value already set by whoever runs the tests in place.
        setenv("GDK_DEBUG", "gl-disable", 0);
        setenv("GSK_RENDERER", "cairo", 0);
        gtk_init();
        // A GStreamer that cannot start shows up as a fatal failure of the environment's setup.
        ASSERT_TRUE(desktop::ensureGStreamer());
    }
};
// Registering at static initialisation makes gtest run SetUp before the first test; the pointer is
// kept only so that the call is made.
const auto* const desktopStart = ::testing::AddGlobalTestEnvironment(new DesktopStart);

}  // namespace

// Gives each parameterised test its suffix, "Headless" or "Real".
std::string engineName(const ::testing::TestParamInfo<EngineKind>& info) {
    return info.param == EngineKind::headless ? "Headless" : "Real";
}

EngineHarness::EngineHarness(EngineKind kind) : EngineHarness(kind, [](Environment&) {}) {}

// `beforeEngines` runs for both kinds and always before installEngines reads the environment; the
// headless kind stops right after it.
EngineHarness::EngineHarness(EngineKind kind, const std::function<void(Environment&)>& beforeEngines)
    : kind_(kind), env_(optionsFor(kind)) {
    beforeEngines(env_.env());
    if (!real()) return;
    desktop::EngineOptions options;
    // A synchronised fakesink consumes sound at playback speed, so positions advance as they would
    // on a speaker.
    options.audioSink = "fakesink sync=true";
    desktop::installEngines(env_.env(), options);
}

// The window goes first, so that what it posts while closing is also drained below.
EngineHarness::~EngineHarness() {
    if (window_) gtk_window_destroy(window_);
    // What the engines post while they stop runs before the environment goes.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

bool EngineHarness::waitFor(const std::function<bool()>& condition, double seconds, const std::string& what) {
    if (!real()) {
        // Each round settles, checks the condition, then moves the clock 50 ms, so a 5 s bound
        // gives about a hundred checks; a condition already true is seen before the clock moves at
        // all.
        for (double waited = 0; waited <= seconds; waited += 0.05) {
            env_.settle();
            if (condition()) return true;
            env_.advance(0.05);
        }
        ADD_FAILURE() << "waited " << seconds << " s on the clock for " << what;
        return false;
    }
    // The failure message reports the deadline's own figure, which may differ from `seconds`.
    const Deadline deadline(seconds);
    for (;;) {
        // GLib's sources are run until none is ready, then the environment's loop until a round
        // runs nothing, because work in one can queue work in the other.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        while (env_->loop().runPending() > 0) {
        }
        if (condition()) return true;
        if (deadline.passed()) {
            ADD_FAILURE() << "waited " << deadline.seconds() << " s for " << what;
            return false;
        }
        // A 2 ms sleep between rounds keeps the loop from spinning while the engines work
        // elsewhere.
        g_usleep(2000);
    }
}

void EngineHarness::pass(double seconds) {
    if (!real()) {
        env_.advance(seconds);
        env_.settle();
        return;
    }
    // No condition is checked: the rounds simply go on until the steady clock passes `until`, with
    // at least one round even for zero seconds.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        while (env_->loop().runPending() > 0) {
        }
        if (std::chrono::steady_clock::now() > until) return;
        g_usleep(2000);
    }
}

GtkWindow* EngineHarness::window() {
    if (!window_) {
        window_ = GTK_WINDOW(gtk_window_new());
        // 800×600 gives the web views drawn in it a real size.
        gtk_window_set_default_size(window_, 800, 600);
        gtk_window_present(window_);
    }
    return window_;
}

void EngineHarness::show(GtkWidget* widget) { gtk_window_set_child(window(), widget); }

bool EngineHarness::screenshot(GtkWidget* widget, const std::filesystem::path& png) {
    const bool saved = desktop::writePng(widget, png, scaled(10));
    // Kept for a person to look at, when asked.
    if (const char* keep = std::getenv("TQ_ENGINE_SCREENSHOTS"); saved && keep) {
        std::filesystem::create_directories(keep);
        std::filesystem::copy_file(png, std::filesystem::path(keep) / png.filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return saved;
}

std::filesystem::path makeVideoFile(const std::filesystem::path& folder, double seconds) {
    auto path = folder / "clip.ogv";
    // The frame count is truncated: 2.5 s gives 50 buffers at 20 frames a second.
    int frames = static_cast<int>(seconds * 20);
    std::string description = "videotestsrc num-buffers=" + std::to_string(frames) +
                              " ! video/x-raw,width=160,height=120,framerate=20/1 ! theoraenc ! oggmux ! filesink "
                              "location=\"" +
                              path.string() + "\"";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    // A failed parse is a non-fatal expectation, and the path is still returned even though
    // nothing was written to it.
    EXPECT_TRUE(pipeline && !error) << (error ? error->message : "no pipeline");
    g_clear_error(&error);
    if (!pipeline) return path;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits up to 20 s for end of stream or an error; a timeout leaves `message` null, which also
    // fails the expectation.
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                                     static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    EXPECT_TRUE(message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) << "the clip was not written";
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    // The pipeline is set to NULL before the last reference is dropped, so its elements stop
    // first.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return path;
}

}  // namespace tq::test
