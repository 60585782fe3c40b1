// The application's export of its registry: a line per participant, writer
// and reader in registry order, with what discovery and the monitoring
// descriptions brought, and the failure message.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestHarness.h"
#include "GuidText.h"
#include "VaduzEdiMonitorApp.h"

using guitest::Endpoint;
using guitest::MakeGuid;
using guitest::TestDomain;

namespace {

// Drives the application's SaveEntitiesAsFile end to end. A TestDomain from the harness announces
// a participant, a writer and a reader and describes the first two; the export goes to a temporary
// folder and is read back as lines and cells. Checks cover line order (header, participant,
// writer, reader), 36 cells per line, and columns by index: 31 user data, 6 topic, 8 meta string,
// 24 to 26 history kind, depth and first resource limit. A failed open is caught by a modal hook
// that answers the message box.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<std::string> lines;
  std::string all = text.str();
  std::size_t start = 0;
  for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(all.substr(start, end - start));
  }
  // start reaches the size only when the file's last byte is a line feed.
  EXPECT_EQ(start, all.size()) << "the file ends with a line feed";
  return lines;
}

// Toggles quoting at every double quote, so a doubled quote toggles twice and changes nothing;
// quotes stay in the cells, and line breaks are not checked.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

class ExportFolder {
public:
  ExportFolder() {
    char pattern[] = "/tmp/entity-export-app-XXXXXX";
    m_path = mkdtemp(pattern);
  }
  ~ExportFolder() { wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE); }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
  std::string m_path;
};

class MessageBoxRecorder : public wxModalDialogHook {
public:
  MessageBoxRecorder() { Register(); }
  ~MessageBoxRecorder() override { Unregister(); }
  std::vector<std::pair<wxString, wxString>> shown;

protected:
  // Message boxes get wxID_OK without being shown; other dialogs get wxID_NONE and show as usual.
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    if (!box) return wxID_NONE;
    shown.emplace_back(box->GetMessage(), box->GetTitle());
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

}  // namespace

TEST(EntityExportAppTest, ALinePerRegistryEntity) {
  TestDomain domain(51);
  // Stops here if domain 51 is not watched, since the registry checks below would then say
  // nothing.
  ASSERT_TRUE(domain.Watched());
  const Guid p = MakeGuid(1);
  const std::string userData = "name=talker;namespace=/demo;";
  domain.AddParticipant(p, userData, {10, 0, 0, 3});
  domain.DescribeParticipant(p, 4242, userData);
  const Endpoint w{MakeGuid(1, guitest::UserWriterId(1)), "Temp\xC3\xA9rature", "demo::Msg", {}};
  const Endpoint r{MakeGuid(1, guitest::UserReaderId(2)), "=cmd|x", "demo::Msg", {}};
  domain.AddWriter(w);
  dds_DataWriterQos qos;
  std::memset(&qos, 0, sizeof qos);
  qos.history.kind = dds_KEEP_LAST_HISTORY_QOS;
  qos.history.depth = 16;
  qos.resource_limits = {-1, -1, -1};
  // Only the writer is described with a meta string and full QoS; the reader never is, so its
  // history kind cell stays empty.
  domain.DescribeWriter(w, "struct Msg { string text; };", qos);
  domain.AddReader(r);

  ExportFolder folder;
  const std::string path = folder.File("entities.csv");
  // The path goes in as UTF-8, the same bytes ReadLines later opens.
  guitest::App().SaveEntitiesAsFile(wxString::FromUTF8(path));

  const std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("kind,Ip,PID,Domain ID,GUID Prefix,EntityId,Topic,Type,Meta String,", 0), 0u);
  // Every line, header included, must split into 36 cells.
  for (const std::string& line : lines) EXPECT_EQ(Split(line).size(), 36u) << line;

  const std::vector<std::string> participant = Split(lines[1]);
  EXPECT_EQ(participant[0], "participant");
  EXPECT_EQ(participant[1], "10.0.0.3");
  EXPECT_EQ(participant[2], "4242");
  EXPECT_EQ(participant[3], "51");
  EXPECT_EQ(participant[4], GuidPrefixToStr(p).utf8_string());
  EXPECT_EQ(participant[5], "00000000");
  EXPECT_EQ(participant[31], "\"" + userData + "\"");

  const std::vector<std::string> writer = Split(lines[2]);
  EXPECT_EQ(writer[0], "writer");
  EXPECT_EQ(writer[6], "Temp\xC3\xA9rature") << "UTF-8 bytes unchanged";
  EXPECT_EQ(writer[8], "\"struct Msg { string text; };\"");
  EXPECT_EQ(writer[24], "KEEP_LAST");
  EXPECT_EQ(writer[25], "16");
  EXPECT_EQ(writer[26], "-1");

  const std::vector<std::string> reader = Split(lines[3]);
  EXPECT_EQ(reader[0], "reader");
  EXPECT_EQ(reader[6], "'=cmd|x") << "a formula is shown as text";
  EXPECT_EQ(reader[24], "") << "no full QoS yet";
}

TEST(EntityExportAppTest, AFailedOpenIsReportedInAMessageBox) {
  ExportFolder folder;
  MessageBoxRecorder boxes;
  const std::string missing = folder.File("missing/entities.csv");
  guitest::App().SaveEntitiesAsFile(wxString::FromUTF8(missing));
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The message holds the path exactly as it was given.
  EXPECT_EQ(boxes.shown[0].first, "Failed to open file(" + wxString::FromUTF8(missing) + ")");
  EXPECT_EQ(boxes.shown[0].second, "VaduzEDI Monitor");
}
