// The text of a captured sample, rendered through its capture's type support
// in a started application with a real capture reader.
#include "FrameProbe.h"
#include "FrameTestSupport.h"

#include "AppTestHarness.h"
#include "CaptureTypes.h"
#include "CapturedData.h"
#include "CdrTestSupport.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace frametest;

namespace {

// Copies the test bytes into a new shared buffer of the type that SetRawData takes, so each case
// gets its own buffer.
std::shared_ptr<std::vector<unsigned char>> Bytes(std::vector<uint8_t> bytes) {
  return std::make_shared<std::vector<unsigned char>>(bytes.begin(), bytes.end());
}

}  // namespace

// Watches domain 41 and starts a real capture of the point type on it, so that UpdateCapturedData
// can render samples through that capture's type support; each case then builds one CapturedData
// and checks the returned text.
TEST(CapturedSampleText, RenderedWhenItDecodesEmptyOtherwise) {
  guitest::TestDomain domain(41);
  ASSERT_TRUE(domain.Watched());
  auto* frame = new FrameProbe(nullptr, wxID_ANY, "VaduzEDI Monitor");
  VaduzEdiMonitorApp& app = guitest::App();
  // The id must not be none; the first three cases use it, and the last case shifts it by 100 so
  // that no started capture has that id.
  const CaptureStorageId id =
      app.StartCapture(41, "CapturedPoints", "captest::Point", captest_support::MetaOf(captest_Point_desc),
                       dds_RELIABLE_RELIABILITY_QOS, dds_VOLATILE_DURABILITY_QOS, dds_SHARED_OWNERSHIP_QOS, frame);
  ASSERT_FALSE(id.IsNone());

  captest_Point point{1.5, -2.25};
  const struct {
    const char* what;
    CaptureStorageId id;
    std::vector<uint8_t> bytes;
    const char* expected;  // nullptr: empty text
  } cases[] = {
      {"a sample of the capture", id,
       captest_support::Serialize(captest_Point_desc, &point, captest_support::Encoding::Xcdr2Le), "x: 1.5"},
      {"bytes that do not decode", id, {0x00, 0x07, 0x00, 0x00, 0x01, 0x02}, nullptr},
      {"no bytes", id, {}, nullptr},
      {"an unknown capture", CaptureStorageId(id.Value() + 100),
       captest_support::Serialize(captest_Point_desc, &point, captest_support::Encoding::Xcdr2Le), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedData data;
    data.SetStorageId(c.id);
    // The "no bytes" case leaves the raw data unset instead of setting an empty buffer.
    if (!c.bytes.empty()) data.SetRawData(Bytes(c.bytes));
    const wxString text = frame->UpdateCapturedData(data);
    if (c.expected) {
      EXPECT_NE(text.Find(c.expected), wxNOT_FOUND) << text;
      // A decoded sample must show both fields of the point, not just the first.
      EXPECT_NE(text.Find("y: -2.25"), wxNOT_FOUND) << text;
    } else {
      EXPECT_TRUE(text.empty()) << text;
    }
  }
  // The capture is stopped while its frame still exists; Pump then lets the deferred Destroy of
  // the frame run before the test ends.
  app.StopCapture(id);
  frame->Destroy();
  Pump();
}
