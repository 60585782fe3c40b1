// The application object: the middleware configuration path, the user
// settings (defaults, ranges, which keys are written when), the stored
// geometry, start and shutdown through the application's own main loop,
// and the program itself.
#include "AppTestSupport.h"
#include "DataCaptureManager.h"
#include "Monitor.h"
#include "MonitorFrame.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

using namespace std::chrono_literals;
using apptest::ChildRun;
using apptest::RunChild;
using apptest::TempDir;

namespace {

// The path expected whenever neither the environment variable nor the working directory gives a
// usable file.
const char* const SYSTEM_CONFIG = "/etc/durevave/korvex/dravel/monitor_vaduzedi.yaml";

// Keys the application writes only at its shutdown; a child checks that none of them exists before
// then.
const char* const SHUTDOWN_KEYS[] = {
    "time_based_filter/minimum_separation",  "participant/builtin_entities_shown",
    "participant/disposed_entities_shown",   "captured_data_dialog/width",
    "captured_data_dialog/height",           "captured_data_dialog/cols/topic_width",
    "captured_data_dialog/cols/guid_width",  "captured_data_dialog/cols/seq_width",
};
// Keys written when the main frame closes, ahead of the shutdown.
const char* const CLOSE_KEYS[] = {"window/maximization", "window/x", "window/y", "window/width", "window/height"};

// An unset variable reads as empty text.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Base-10 strtol: empty or non-numeric text gives 0.
long EnvLong(const char* name) { return std::strtol(Env(name).c_str(), nullptr, 10); }

// The settings file a run left in the settings folder, read back.
std::unique_ptr<wxFileConfig> ReadSettings(const std::string& folder) {
  // The settings file name inside the folder; when it cannot be opened the result is null, which
  // callers assert against.
  wxFileInputStream in(wxString::FromUTF8(folder + "/vaduzedi-monitor.conf"));
  if (!in.IsOk()) return nullptr;
  return std::make_unique<wxFileConfig>(in);
}

// The frame is centred while it is 720 x 480; a minimum size larger than
// that grows it afterwards around the same top-left corner.
int CentringTolerance(int size, int requested) { return std::abs(size - requested) / 2 + 1; }

// Attached to failed expectations so that the child's exit code and captured output show up.
std::string Describe(const ChildRun& run) { return "exit code " + std::to_string(run.exitCode) + "\n" + run.output; }

// A prepared run: settings folder (with or without a settings file) and a
// working directory of its own.
class AppRun : public ::testing::Test {
protected:
  // Each test gets fresh settings and working folders under its own temporary directory, both with
  // mode 0700.
  void SetUp() override {
    ASSERT_FALSE(m_dir.Path().empty());
    m_config = m_dir.Path() + "/config";
    m_cwd = m_dir.Path() + "/cwd";
    ASSERT_EQ(mkdir(m_config.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(m_cwd.c_str(), 0700), 0);
  }
  void WriteSettings(const std::string& ini) { apptest::WriteFile(m_config + "/vaduzedi-monitor.conf", ini); }
  ChildRun Run(const std::string& test, std::map<std::string, std::string> env = {},
               const std::vector<std::string>& wxArgs = {}) {
    // emplace does not overwrite, so an XDG_CONFIG_HOME or HOME that the caller already put in env
    // wins over these defaults.
    env.emplace("XDG_CONFIG_HOME", m_config);
    env.emplace("HOME", m_dir.Path());
    return RunChild(test, m_cwd, env, {"MONITOR_VADUZEDI_CONFIG"}, wxArgs);
  }

  TempDir m_dir;
  std::string m_config;
  std::string m_cwd;
};

}  // namespace

// ---------------------------------------------------------------------------
// Middleware configuration path

TEST(MiddlewareConfigPath, ResolutionTable) {
  TempDir dir;
  const std::string file = dir.Path() + "/chosen.yaml";
  apptest::WriteFile(file, "interface: lo\n");
  const std::string withFile = dir.Path() + "/with";
  const std::string without = dir.Path() + "/without";
  ASSERT_EQ(mkdir(withFile.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(without.c_str(), 0700), 0);
  apptest::WriteFile(withFile + "/monitor_vaduzedi.yaml", "interface: lo\n");

  // The rule shown by the cases: a set variable that names an existing file wins; any other set
  // value (a missing file, a folder, empty text) falls to the system path, even when the working
  // directory has a file; only when the variable is unset does a file in the working directory
  // count, and it comes back as its relative name.
  const struct {
    const char* what;
    bool set;
    std::string value;
    std::string cwd;
    std::string expected;
  } cases[] = {
      {"names an existing file", true, file, without, file},
      {"names a missing file", true, dir.Path() + "/missing.yaml", withFile, SYSTEM_CONFIG},
      {"names a folder", true, dir.Path(), withFile, SYSTEM_CONFIG},
      {"set empty", true, "", withFile, SYSTEM_CONFIG},
      {"unset, file in the working directory", false, "", withFile, "monitor_vaduzedi.yaml"},
      {"unset, no file in the working directory", false, "", without, SYSTEM_CONFIG},
  };
  // This test runs in the test process itself, so the working directory and the variable are saved
  // here and put back after the loop.
  const wxString savedCwd = wxGetCwd();
  wxString savedValue;
  const bool wasSet = wxGetEnv("MONITOR_VADUZEDI_CONFIG", &savedValue);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.set) {
      ASSERT_TRUE(wxSetEnv("MONITOR_VADUZEDI_CONFIG", wxString::FromUTF8(c.value)));
    } else {
      wxUnsetEnv("MONITOR_VADUZEDI_CONFIG");
    }
    ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(c.cwd)));
    EXPECT_EQ(VaduzEdiMonitorApp::ResolveMiddlewareConfigPath().utf8_string(), c.expected);
  }
  wxSetWorkingDirectory(savedCwd);
  if (wasSet) {
    wxSetEnv("MONITOR_VADUZEDI_CONFIG", savedValue);
  } else {
    wxUnsetEnv("MONITOR_VADUZEDI_CONFIG");
  }
}

TEST_F(AppRun, StartSetsTheMiddlewareConfigurationPath) {
  const std::string file = m_dir.Path() + "/monitor.yaml";
  apptest::WriteFile(file, "interface: lo\n");
  // First run: the variable names a file, and the child expects that same path to be passed on.
  const ChildRun named = Run("MiddlewareConfig", {{"MONITOR_VADUZEDI_CONFIG", file}, {"EXPECT_CONFIG", file}});
  EXPECT_EQ(named.exitCode, 0) << Describe(named);
  apptest::WriteFile(m_cwd + "/monitor_vaduzedi.yaml", "interface: lo\n");
  // Second run: no variable but a file in the working directory, which is expected as the relative
  // name.
  const ChildRun local = Run("MiddlewareConfig", {{"EXPECT_CONFIG", "monitor_vaduzedi.yaml"}});
  EXPECT_EQ(local.exitCode, 0) << Describe(local);
}

TEST(AppChild, MiddlewareConfig) {
  APP_CHILD_ONLY();
  wxString value;
  // The child reads the resolved path back from VADUZEDI_CONFIG, the variable the start sets for
  // the middleware.
  ASSERT_TRUE(wxGetEnv("VADUZEDI_CONFIG", &value));
  EXPECT_EQ(value.utf8_string(), Env("EXPECT_CONFIG"));
}

// ---------------------------------------------------------------------------
// Start with no settings file; shutdown creates the settings folder

TEST(AppStart, DefaultsWithoutSettingsFileAndAFreshSettingsFolder) {
  TempDir dir;
  // Neither the settings folder nor its parent exist yet (a fresh account).
  const std::string parent = dir.Path() + "/home";
  const std::string folder = parent + "/.config";
  // Defaults runs with the settings folder two levels below the temporary directory, neither level
  // existing yet.
  const ChildRun run = RunChild("Defaults", dir.Path(), {{"XDG_CONFIG_HOME", folder}, {"HOME", parent}},
                                {"MONITOR_VADUZEDI_CONFIG"});
  ASSERT_EQ(run.exitCode, 0) << Describe(run);  // ended by itself, no dialog held it

  struct stat st {};
  // The shutdown made both missing folders, each with mode 0700 once the permission bits are
  // masked with 0777.
  for (const std::string& d : {parent, folder}) {
    ASSERT_EQ(stat(d.c_str(), &st), 0) << d;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
  }
  auto settings = ReadSettings(folder);
  ASSERT_TRUE(settings);
  // The defaults written back: 100 ms separation, both flags true, and -1 for every dialog size
  // and column width.
  EXPECT_EQ(settings->ReadLong("time_based_filter/minimum_separation", 0), 100);
  EXPECT_TRUE(settings->ReadBool("participant/builtin_entities_shown", false));
  EXPECT_TRUE(settings->ReadBool("participant/disposed_entities_shown", false));
  for (const char* key : {"captured_data_dialog/width", "captured_data_dialog/height",
                          "captured_data_dialog/cols/topic_width", "captured_data_dialog/cols/guid_width",
                          "captured_data_dialog/cols/seq_width"}) {
    EXPECT_EQ(settings->ReadLong(key, 0), -1) << key;
  }
  // Window keys come from the frame close: not maximised, width 720, height at least 480 because a
  // larger minimum can grow it, and a position that is not negative.
  EXPECT_FALSE(settings->ReadBool("window/maximization", true));
  EXPECT_EQ(settings->ReadLong("window/width", 0), 720);
  EXPECT_GE(settings->ReadLong("window/height", 0), 480);
  EXPECT_GE(settings->ReadLong("window/x", -1), 0);
  EXPECT_GE(settings->ReadLong("window/y", -1), 0);
}

TEST(AppStart, SettingsThatCannotBeWrittenDoNotHoldTheShutdown) {
  TempDir dir;
  // The settings folder would have to be made inside a plain file. The run
  // keeps the toolkit's log target, so a reported failure would show as a
  // dialog (and fail the run) instead of on stderr.
  apptest::WriteFile(dir.Path() + "/file", "");
  // XDG_CONFIG_HOME points below a plain file, so the settings folder cannot be made.
  const ChildRun run = RunChild("Defaults", dir.Path(),
                                {{"XDG_CONFIG_HOME", dir.Path() + "/file/config"},
                                 {"HOME", dir.Path()},
                                 {"APP_TEST_GUI_LOG", "1"}},
                                {"MONITOR_VADUZEDI_CONFIG"});
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  // Exit 0 and no file: the failed write is dropped without a dialog.
  EXPECT_FALSE(wxFileExists(wxString::FromUTF8(dir.Path() + "/file/config/vaduzedi-monitor.conf")));
}

TEST(AppChild, Defaults) {
  APP_CHILD_ONLY();
  // Runs inside the application's main loop; the monitor is the process-wide instance, and the
  // capture manager starts with nothing captured.
  VaduzEdiMonitorApp& app = wxGetApp();
  EXPECT_TRUE(app.IsMainLoopRunning());
  EXPECT_EQ(app.GetVendorName(), "durevave");
  EXPECT_EQ(app.GetAppName(), "vaduzedi-monitor");
  EXPECT_EQ(app.GetAppDisplayName(), "VaduzEDI Monitor");
  EXPECT_EQ(&app.GetMonitor(), &Monitor::GetInstance());
  ASSERT_NE(app.GetDataCaptureManager(), nullptr);
  EXPECT_TRUE(app.GetDataCaptureManager()->GetCapturedDataList(CaptureStorageId()).empty());

  EXPECT_EQ(app.GetTimeBasedFilter(), 100ms);
  EXPECT_TRUE(app.IsBuiltinEntitiesShown());
  EXPECT_TRUE(app.IsDisposedEntitiesShown());
  EXPECT_EQ(app.GetSizeCapturedDataDialog(), wxSize(-1, -1));
  EXPECT_EQ(app.GetWidthCapturedDataDialogTopicCol(), -1);
  EXPECT_EQ(app.GetWidthCapturedDataDialogGuidCol(), -1);
  EXPECT_EQ(app.GetWidthCapturedDataDialogSeqCol(), -1);

  // Reading left no key behind: every key is written at frame close or shutdown.
  for (const char* key : SHUTDOWN_KEYS) EXPECT_FALSE(wxConfigBase::Get()->HasEntry(key)) << key;
  for (const char* key : CLOSE_KEYS) EXPECT_FALSE(wxConfigBase::Get()->HasEntry(key)) << key;

  // The main frame is a top-level MonitorFrame, shown and not maximised.
  auto* frame = dynamic_cast<MonitorFrame*>(apptest::MainFrame());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(frame->GetTitle(), "VaduzEDI Monitor");
  EXPECT_EQ(frame->GetParent(), nullptr);
  EXPECT_FALSE(frame->IsMaximized());
  // The size and place the frame gave itself: 720 x 480 (or its minimum), centred.
  const wxSize minimum = frame->ConvertDialogToPixels(wxSize(240, 240));
  const wxSize size(std::max(720, minimum.x), std::max(480, minimum.y));
  EXPECT_EQ(frame->GetSize(), size);
  const wxRect screen = wxDisplay(frame).GetClientArea();
  // The tolerance follows CentringTolerance: for a width of 720 it is 1 pixel; a minimum of 800
  // would give 80 / 2 + 1 = 41.
  EXPECT_NEAR(frame->GetPosition().x, screen.x + (screen.width - size.x) / 2, CentringTolerance(size.x, 720));
  EXPECT_NEAR(frame->GetPosition().y, screen.y + (screen.height - size.y) / 2, CentringTolerance(size.y, 480));
}

// ---------------------------------------------------------------------------
// Stored geometry

TEST_F(AppRun, StoredGeometryRules) {
  // Each case stores a [window] section with maximization off. The size is applied only when both
  // width and height are positive, so 800 with -1, 0 with 600 and 800 with -300 all keep the
  // default. The position is judged on its own: 10,10 and 20,20 are applied even when the size is
  // not. With x at -1 and a stored size, no position is checked.
  const struct {
    const char* what;
    const char* window;
    std::map<std::string, std::string> expect;
  } cases[] = {
      {"width without height: only the move", "width=800\nheight=-1\nx=10\ny=10\n",
       {{"EXPECT_SIZE", "default"}, {"EXPECT_X", "10"}, {"EXPECT_Y", "10"}}},
      {"size and position", "width=800\nheight=600\nx=30\ny=40\n",
       {{"EXPECT_SIZE", "800x600"}, {"EXPECT_X", "30"}, {"EXPECT_Y", "40"}}},
      {"size without position", "width=800\nheight=600\nx=-1\ny=25\n",
       {{"EXPECT_SIZE", "800x600"}, {"EXPECT_X", "any"}, {"EXPECT_Y", "any"}}},
      {"a zero width is not applied", "width=0\nheight=600\nx=20\ny=20\n",
       {{"EXPECT_SIZE", "default"}, {"EXPECT_X", "20"}, {"EXPECT_Y", "20"}}},
      {"a negative height is not applied", "width=800\nheight=-300\nx=-1\ny=-1\n",
       {{"EXPECT_SIZE", "default"}, {"EXPECT_X", "centred"}, {"EXPECT_Y", "centred"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Rewritten for each case, so no case sees the settings a previous run wrote at its shutdown.
    WriteSettings(std::string("[window]\nmaximization=0\n") + c.window);
    const ChildRun run = Run("Geometry", c.expect);
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
  }
}

TEST(AppChild, Geometry) {
  APP_CHILD_ONLY();
  wxWindow* frame = apptest::MainFrame();
  ASSERT_NE(frame, nullptr);
  const wxSize minimum = frame->ConvertDialogToPixels(wxSize(240, 240));
  const wxSize defaultSize(std::max(720, minimum.x), std::max(480, minimum.y));
  const std::string size = Env("EXPECT_SIZE");
  wxSize expected = defaultSize;
  // EXPECT_SIZE is either "default" or WxH, which is parsed into the expected size.
  if (size != "default") std::sscanf(size.c_str(), "%dx%d", &expected.x, &expected.y);
  EXPECT_EQ(frame->GetSize(), expected);
  const wxRect screen = wxDisplay(frame).GetClientArea();
  const wxPoint centred(screen.x + (screen.width - defaultSize.x) / 2, screen.y + (screen.height - defaultSize.y) / 2);
  // For each axis, EXPECT_* is "any" (not checked), "centred" (within the tolerance of the centre
  // for the default size) or a number that must match exactly.
  for (const auto& [name, actual, centre, tolerance] :
       {std::make_tuple("EXPECT_X", frame->GetPosition().x, centred.x, CentringTolerance(defaultSize.x, 720)),
        std::make_tuple("EXPECT_Y", frame->GetPosition().y, centred.y, CentringTolerance(defaultSize.y, 480))}) {
    const std::string e = Env(name);
    if (e == "any") continue;
    if (e == "centred") {
      EXPECT_NEAR(actual, centre, tolerance) << name;
    } else {
      EXPECT_EQ(actual, EnvLong(name)) << name;
    }
  }
}

TEST_F(AppRun, MaximisedStartIgnoresTheStoredSizeAndPosition) {
  // The maximisation itself takes a window manager, which the test display
  // does not run; what is checked is that nothing else is applied.
  WriteSettings("[window]\nmaximization=1\nwidth=500\nheight=400\nx=30\ny=40\n");
  // Expected as if nothing were stored: default size, centred.
  const ChildRun run = Run("Geometry", {{"EXPECT_SIZE", "default"}, {"EXPECT_X", "centred"}, {"EXPECT_Y", "centred"}});
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
}

// ---------------------------------------------------------------------------
// Settings read at start-up and written at shutdown

TEST_F(AppRun, SettingsAreReadWithRangeChecksAndWrittenBack) {
  // The separation is accepted from 0 to 1000000 inclusive; text above that, negative, non-numeric
  // or overflowing falls back to the default of 100.
  const struct {
    const char* what;
    const char* separation;
    long expectedSeparation;
  } cases[] = {
      {"inside the range", "250", 250},
      {"zero", "0", 0},
      {"upper bound", "1000000", 1000000},
      {"above the range", "1000001", 100},
      {"negative", "-5", 100},
      {"not a number", "abc", 100},
      {"overflowing", "99999999999999999999999", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Besides the separation, each run stores dialog values for the positive-only rule: width 0,
    // topic width -7 and seq width "x" are dropped, while height 300 and guid width 150 are kept.
    WriteSettings(std::string("[time_based_filter]\nminimum_separation=") + c.separation +
                  "\n[participant]\nbuiltin_entities_shown=0\ndisposed_entities_shown=1\n"
                  "[captured_data_dialog]\nwidth=0\nheight=300\n"
                  "[captured_data_dialog/cols]\ntopic_width=-7\nguid_width=150\nseq_width=x\n");
    const ChildRun run = Run("Settings", {{"EXPECT_SEPARATION", std::to_string(c.expectedSeparation)}});
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    auto settings = ReadSettings(m_config);
    ASSERT_TRUE(settings);
    // The shutdown writes back the value in use, so a refused one is stored as 100 in place of the
    // bad text.
    EXPECT_EQ(settings->ReadLong("time_based_filter/minimum_separation", -2), c.expectedSeparation);
    EXPECT_FALSE(settings->ReadBool("participant/builtin_entities_shown", true));
    EXPECT_TRUE(settings->ReadBool("participant/disposed_entities_shown", false));
    // -1 is written for each value that was dropped.
    EXPECT_EQ(settings->ReadLong("captured_data_dialog/width", 0), -1);
    EXPECT_EQ(settings->ReadLong("captured_data_dialog/height", 0), 300);
    EXPECT_EQ(settings->ReadLong("captured_data_dialog/cols/topic_width", 0), -1);
    EXPECT_EQ(settings->ReadLong("captured_data_dialog/cols/guid_width", 0), 150);
    EXPECT_EQ(settings->ReadLong("captured_data_dialog/cols/seq_width", 0), -1);
  }
}

TEST(AppChild, Settings) {
  APP_CHILD_ONLY();
  VaduzEdiMonitorApp& app = wxGetApp();
  // Compared by count(), the milliseconds of the filter against the number from the parent.
  EXPECT_EQ(app.GetTimeBasedFilter().count(), EnvLong("EXPECT_SEPARATION"));
  EXPECT_FALSE(app.IsBuiltinEntitiesShown());
  EXPECT_TRUE(app.IsDisposedEntitiesShown());
  // Sizes and widths are kept only when positive.
  EXPECT_EQ(app.GetSizeCapturedDataDialog(), wxSize(-1, 300));
  EXPECT_EQ(app.GetWidthCapturedDataDialogTopicCol(), -1);
  EXPECT_EQ(app.GetWidthCapturedDataDialogGuidCol(), 150);
  EXPECT_EQ(app.GetWidthCapturedDataDialogSeqCol(), -1);
}

TEST_F(AppRun, WindowKeysAreWrittenAtCloseAndTheOthersAtShutdown) {
  // The child changes the frame geometry and the settings, closes the frame and lets the
  // application end; the parent then reads what both steps wrote.
  const ChildRun run = Run("CloseThenShutdown");
  ASSERT_EQ(run.exitCode, 0) << Describe(run);
  auto settings = ReadSettings(m_config);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->ReadLong("time_based_filter/minimum_separation", 0), 250);
  EXPECT_FALSE(settings->ReadBool("participant/builtin_entities_shown", true));
  EXPECT_TRUE(settings->ReadBool("participant/disposed_entities_shown", false));
  EXPECT_EQ(settings->ReadLong("captured_data_dialog/width", 0), 640);
  EXPECT_EQ(settings->ReadLong("captured_data_dialog/height", 0), 400);
  EXPECT_EQ(settings->ReadLong("captured_data_dialog/cols/topic_width", 0), 120);
  EXPECT_EQ(settings->ReadLong("captured_data_dialog/cols/guid_width", 0), 300);
  EXPECT_EQ(settings->ReadLong("captured_data_dialog/cols/seq_width", 0), 60);
  EXPECT_FALSE(settings->ReadBool("window/maximization", true));
  EXPECT_EQ(settings->ReadLong("window/x", 0), 70);
  EXPECT_EQ(settings->ReadLong("window/y", 0), 60);
  EXPECT_EQ(settings->ReadLong("window/width", 0), 900);
  EXPECT_EQ(settings->ReadLong("window/height", 0), 650);

  // The next start applies what was stored.
  const ChildRun next = Run("Geometry", {{"EXPECT_SIZE", "900x650"}, {"EXPECT_X", "70"}, {"EXPECT_Y", "60"}});
  EXPECT_EQ(next.exitCode, 0) << Describe(next);
}

TEST(AppChild, CloseThenShutdown) {
  APP_CHILD_ONLY();
  VaduzEdiMonitorApp& app = wxGetApp();
  wxWindow* frame = apptest::MainFrame();
  ASSERT_NE(frame, nullptr);
  frame->SetSize(70, 60, 900, 650);
  // Events are pumped until the frame reports the new rectangle, so the close stores 70, 60, 900 x
  // 650 and not an older geometry.
  ASSERT_TRUE(apptest::PumpUntil([frame] { return frame->GetRect() == wxRect(70, 60, 900, 650); }));
  app.SetTimeBasedFilter(250ms);
  app.SetBuiltinEntitiesShown(false);
  app.SetSizeCapturedDataDialog(wxSize(640, 400));
  app.SetWidthCapturedDataDialogTopicCol(120);
  app.SetWidthCapturedDataDialogGuidCol(300);
  app.SetWidthCapturedDataDialogSeqCol(60);

  wxConfigBase* config = wxConfigBase::Get();
  EXPECT_TRUE(frame->Close());
  // Close returns true and only schedules the frame's destruction, yet the window keys are in the
  // configuration at once.
  EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
  for (const char* key : CLOSE_KEYS) EXPECT_TRUE(config->HasEntry(key)) << key;
  EXPECT_EQ(config->ReadLong("window/x", 0), 70);
  EXPECT_EQ(config->ReadLong("window/height", 0), 650);
  // The other keys wait for the shutdown.
  for (const char* key : SHUTDOWN_KEYS) EXPECT_FALSE(config->HasEntry(key)) << key;
  // The main loop still runs after the close; the shutdown keys come only when it ends.
  EXPECT_TRUE(app.IsMainLoopRunning());
}

// ---------------------------------------------------------------------------
// Command line

TEST_F(AppRun, UnknownOptionEndsTheStartWithoutTouchingTheSettings) {
  const ChildRun run = Run("NeverRuns", {}, {"--bogus"});
  // Exit code 255 for an unknown option, and no settings file appears.
  EXPECT_EQ(run.exitCode, 255) << Describe(run);
  EXPECT_FALSE(wxFileExists(wxString::FromUTF8(m_config + "/vaduzedi-monitor.conf")));
}

TEST(AppChild, NeverRuns) {
  APP_CHILD_ONLY();
  // Reaching this body means the child got past the command line, which must not happen.
  ADD_FAILURE() << "the application started although its command line was refused";
}

// ---------------------------------------------------------------------------
// The program

TEST(Program, ExportsMbedTlsFunctions) {
  TempDir dir;
  const std::string out = dir.Path() + "/nm.txt";
  // Lists the dynamic symbols the program defines into a file; the program path and the output
  // file are single-quoted for the shell.
  ASSERT_EQ(std::system(("nm -D --defined-only '" VADUZEDI_MONITOR_PROGRAM "' > '" + out + "'").c_str()), 0);
  std::string symbols;
  ASSERT_TRUE(apptest::ReadFile(out, &symbols));
  size_t count = 0;
  // Counts defined text symbols with the mbedtls_ prefix; p + 1 moves the search past each match.
  for (size_t p = symbols.find(" T mbedtls_"); p != std::string::npos; p = symbols.find(" T mbedtls_", p + 1)) {
    ++count;
  }
  EXPECT_GT(count, 500u);
  // One of each archive: TLS, X.509 and crypto.
  for (const char* name : {" T mbedtls_ssl_init\n", " T mbedtls_x509_crt_parse\n", " T mbedtls_sha256\n"}) {
    EXPECT_NE(symbols.find(name), std::string::npos) << name;
  }
}

TEST(Program, StartsAndShowsItsWindow) {
  TempDir dir;
  const std::string log = dir.Path() + "/log.txt";
  // Started in the background from a folder with no configuration of its
  // own; the window appears by its title, then the program is stopped.
  const std::string command =
      "cd '" + dir.Path() + "' && env XDG_CONFIG_HOME='" + dir.Path() + "' HOME='" + dir.Path() +
      "' '" VADUZEDI_MONITOR_PROGRAM "' >'" + log + "' 2>&1 & pid=$!; "
      "for i in $(seq 1 200); do xwininfo -name 'VaduzEDI Monitor' >/dev/null 2>&1 && break; sleep 0.1; done; "
      "xwininfo -name 'VaduzEDI Monitor' >/dev/null 2>&1; found=$?; kill $pid; wait $pid; exit $found";
  // The shell polls up to 200 times at 0.1 s (about 20 s) for a window with the frame's title,
  // then stops the program and exits with the last lookup's result, so 0 means the window was
  // seen.
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(Program, UnknownOptionEndsTheProgram) {
  TempDir dir;
  // timeout 60 bounds the run in case the option were accepted and the program kept running.
  const std::string command = "cd '" + dir.Path() + "' && env XDG_CONFIG_HOME='" + dir.Path() + "/config' HOME='" +
                              dir.Path() + "' timeout 60 '" VADUZEDI_MONITOR_PROGRAM "' --bogus >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  // No settings folder was made: the refused start wrote nothing.
  EXPECT_FALSE(wxDirExists(wxString::FromUTF8(dir.Path() + "/config")));
}
