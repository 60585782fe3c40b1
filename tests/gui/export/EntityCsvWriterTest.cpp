// The CSV export: header, one line per entity kind, cell formats, escaping,
// quoting and formula defusing of remote text, UTF-8 bytes kept whatever the
// locale, and a write that replaces the old file only when it succeeded.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EntityCsvWriter.h"
#include "Monitor.h"
#include "ParticipantInfo.h"
#include "ReaderInfo.h"
#include "WriterInfo.h"

namespace {

// Checks EntityCsvWriter's static functions against entities built in memory. FormatEntity turns a
// participant, writer or reader into one 36-cell line, EscapeString quotes and escapes bytes, and
// WriteHeader gives the column names, which must match this text byte for byte, line feed
// included. Entities get discovery data through SetSedp and, with m_fullQos set, a full QoS
// through SetQos; SplitCells and Cells read the line back, indexed by Col. File tests run in a
// private temporary folder; failures are forced with a small file size limit or an injected close,
// each reset before the checks.
const char* const EXPECTED_HEADER =
    "kind,Ip,PID,Domain ID,GUID Prefix,EntityId,Topic,Type,Meta String,topic_data,durability,"
    "durability_service.service_cleanup_delay,durability_service.history_kind,"
    "durability_service.history_depth,durability_service.max_samples,durability_service.max_instances,"
    "durability_service.max_samples_per_instance,deadline,latency_budget,liveliness.kind,"
    "liveliness.lease_duration,reliability.kind,reliability.max_blocking_time,destination_order,"
    "history.kind,history.depth,resource_limits.max_samples,resource_limits.max_instances,"
    "resource_limits.max_samples_per_instance,transport_priority,lifespan,user_data,ownership,"
    "ownership_strength,time_based_filter,group_data\n";

// Splits one CSV line (without its line feed) into cells as RFC 4180 reads
// them: a cell that starts with a double quote runs to the matching closing
// one, with "" standing for one double quote. The quotes stay in the cell
// text, so that the tests see what was written.
std::vector<std::string> SplitCells(const std::string& line) {
  // Starts with one empty cell, so an empty line gives one empty cell and each comma outside
  // quotes adds one; 35 such commas make 36 cells.
  std::vector<std::string> cells(1);
  bool quoted = false;
  // For "a""b",c the first quote opens the cell, the doubled quote is copied whole and skipped
  // past, the next quote closes the cell, and the comma starts c: two cells, "a""b" and c.
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    std::string& cell = cells.back();
    if (quoted) {
      cell += c;
      if (c == '"') {
        // A quote followed by another is an escaped quote; the index skips the second so it cannot
        // close the cell.
        if (i + 1 < line.size() && line[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
        }
      }
    } else if (c == ',') {
      cells.emplace_back();
    } else if (c == '\n' || c == '\r') {
      // A raw line break may appear only inside quotes; anywhere else a CSV reader would end the
      // record there.
      ADD_FAILURE() << "line break outside a quoted cell: " << line;
    } else {
      // Only a quote at the very start of a cell opens quoting; one further in, as in x"y, stays a
      // plain character.
      if (c == '"' && cell.empty()) quoted = true;
      cell += c;
    }
  }
  EXPECT_FALSE(quoted) << "unterminated quoted cell: " << line;
  return cells;
}

// The cells of an entity's line; the line ends with a line feed, and a line
// feed inside it is only ever inside a quoted cell.
std::vector<std::string> Cells(const EntityInfo& entity) {
  // Every kind of entity must give all 36 columns, since empty cells are still written with their
  // commas.
  const std::string line = EntityCsvWriter::FormatEntity(entity);
  EXPECT_FALSE(line.empty());
  EXPECT_EQ(line.back(), '\n');
  const std::vector<std::string> cells = SplitCells(line.substr(0, line.size() - 1));
  EXPECT_EQ(cells.size(), 36u) << line;
  return cells;
}

// Column indexes in header order, from KIND at 0 to GROUP_DATA at 35.
enum Col {
  KIND, IP, PID, DOMAIN_ID, GUID_PREFIX, ENTITY_ID, TOPIC, TYPE, META_STRING, TOPIC_DATA, DURABILITY,
  DS_DELAY, DS_HISTORY_KIND, DS_HISTORY_DEPTH, DS_MAX_SAMPLES, DS_MAX_INSTANCES, DS_MAX_SPI, DEADLINE,
  LATENCY_BUDGET, LIVELINESS_KIND, LIVELINESS_LEASE, RELIABILITY_KIND, RELIABILITY_MBT, DESTINATION_ORDER,
  HISTORY_KIND, HISTORY_DEPTH, RL_MAX_SAMPLES, RL_MAX_INSTANCES, RL_MAX_SPI, TRANSPORT_PRIORITY, LIFESPAN,
  USER_DATA, OWNERSHIP, OWNERSHIP_STRENGTH, TIME_BASED_FILTER, GROUP_DATA
};

// Every GUID here shares one 12-byte prefix, shown in the line as three groups of eight hex
// digits; only the entity id differs, and id 0 gives the entity id cell 00000000.
Guid MakeGuid(uint32_t entityId) {
  Guid g;
  const uint8_t prefix[12] = {0x01, 0x0F, 0x00, 0xA2, 0x00, 0x00, 0x00, 0x05, 0xC0, 0xA8, 0x11, 0x22};
  std::memcpy(g.prefix, prefix, 12);
  g.entityId = entityId;
  return g;
}

// Zeroes the whole policy and copies at most 256 bytes into value, but size keeps the full byte
// count even beyond 256.
void SetBytes(dds_UserDataQosPolicy& policy, const std::string& bytes) {
  std::memset(&policy, 0, sizeof policy);
  std::memcpy(policy.value, bytes.data(), std::min<std::size_t>(bytes.size(), 256));
  policy.size = static_cast<uint32_t>(bytes.size());
}

// Discovery data whose kinds and durations are all distinct, so each expected cell traces to one
// field; durability_service reads in field order as cleanup delay {10, 0}, KEEP_ALL, depth 3, max
// samples -1, max instances 7 and max samples per instance 8.
dds_PublicationBuiltinTopicData WriterSedp() {
  dds_PublicationBuiltinTopicData s;
  std::memset(&s, 0, sizeof s);
  std::strcpy(s.topic_name, "RobotStatus");
  std::strcpy(s.type_name, "robot::Status");
  s.durability.kind = dds_TRANSIENT_LOCAL_DURABILITY_QOS;
  s.durability_service = {{10, 0}, dds_KEEP_ALL_HISTORY_QOS, 3, -1, 7, 8};
  s.deadline.period = {2, 250};
  s.latency_budget.duration = {0, 5};
  s.liveliness = {dds_AUTOMATIC_LIVELINESS_QOS, {4, 0}};
  s.reliability = {dds_RELIABLE_RELIABILITY_QOS, {0, 100000000}};
  // The infinite duration is written as its raw seconds and nanoseconds, which the expected cell
  // shows as "2147483647, 4294967295".
  s.lifespan.duration = {dds_DURATION_INFINITE_SEC, dds_DURATION_INFINITE_NSEC};
  s.ownership.kind = dds_EXCLUSIVE_OWNERSHIP_QOS;
  s.ownership_strength.value = 12;
  s.destination_order.kind = dds_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
  SetBytes(s.topic_data, "td");
  SetBytes(s.user_data, "ud");
  return s;
}

// Topic, type and meta string are set apart from the discovery data, so each test can change them
// one at a time.
std::shared_ptr<WriterInfo> MakeWriter() {
  auto writer = std::make_shared<WriterInfo>();
  writer->m_guid = MakeGuid(0x12C2);
  writer->m_participantGuid = MakeGuid(0);
  writer->SetSedp(WriterSedp());
  writer->SetTopicName("RobotStatus");
  writer->SetTypeName("robot::Status");
  writer->SetMetaString("struct Status { long id; };");
  return writer;
}

// Has no meta string, topic data or user data, so those escaped cells come out as an empty quoted
// string.
std::shared_ptr<ReaderInfo> MakeReader() {
  auto reader = std::make_shared<ReaderInfo>();
  reader->m_guid = MakeGuid(0x0107);
  reader->m_participantGuid = MakeGuid(0);
  dds_SubscriptionBuiltinTopicData s;
  std::memset(&s, 0, sizeof s);
  s.durability.kind = dds_PERSISTENT_DURABILITY_QOS;
  s.reliability.kind = dds_BEST_EFFORT_RELIABILITY_QOS;
  s.liveliness.kind = dds_MANUAL_BY_TOPIC_LIVELINESS_QOS;
  s.time_based_filter.minimum_separation = {1, 500000000};
  s.ownership.kind = dds_SHARED_OWNERSHIP_QOS;
  reader->SetSedp(s);
  reader->SetTopicName("RobotStatus");
  reader->SetTypeName("robot::Status");
  return reader;
}

// Binary mode, so line feeds and UTF-8 bytes are compared exactly as written.
std::string ReadFile(const wxString& path) {
  std::ifstream in(path.utf8_string(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const wxString& path, const std::string& text) {
  std::ofstream out(path.utf8_string(), std::ios::binary);
  out << text;
}

// A folder of its own for each test, removed at the end.
class ExportFolder {
public:
  // mkdtemp replaces the XXXXXX in the local array with a unique name and creates that directory.
  ExportFolder() {
    char pattern[] = "/tmp/entity-export-XXXXXX";
    m_path = mkdtemp(pattern);
  }
  // Removes the folder together with whatever the test left in it.
  ~ExportFolder() { wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE); }
  wxString File(const wxString& name) const { return m_path + "/" + name; }
  // Used to show that no temporary file remains beside the target; tests compare against a single
  // name, so the order wxDir returns does not matter.
  std::vector<wxString> Names() const {
    std::vector<wxString> names;
    wxDir dir(m_path);
    wxString name;
    for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name)) names.push_back(name);
    return names;
  }

private:
  wxString m_path;
};

// Answers message boxes and records them.
class MessageBoxRecorder : public wxModalDialogHook {
public:
  // Registered for the recorder's whole lifetime, so every modal dialog shown meanwhile goes
  // through Enter.
  MessageBoxRecorder() { Register(); }
  ~MessageBoxRecorder() override { Unregister(); }

  struct Shown {
    wxString message;
    wxString caption;
  };
  std::vector<Shown> shown;

protected:
  // wxID_NONE lets any other dialog show as usual; for a message box, wxID_OK makes ShowModal
  // return that code at once without waiting for a user.
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    if (!box) return wxID_NONE;
    shown.push_back({box->GetMessage(), box->GetTitle()});
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

}  // namespace

// WriteHeader appends to the string it is given; the header is compared byte for byte, then split
// without its line feed to count 36 names.
TEST(EntityCsvWriterTest, HeaderHasTheThirtySixNames) {
  wxString header;
  EntityCsvWriter::WriteHeader(header);
  EXPECT_EQ(header.utf8_string(), EXPECTED_HEADER);
  const std::string text = header.utf8_string();
  EXPECT_EQ(SplitCells(text.substr(0, text.size() - 1)).size(), 36u);
}

// The address is written as dotted octets, followed by process id, domain id, GUID prefix and
// entity id; every QoS column is empty except user data, column 31, an escaped and so quoted cell.
TEST(EntityCsvWriterTest, ParticipantLine) {
  ParticipantInfo participant;
  participant.m_guid = MakeGuid(0);
  participant.m_domainId = 7;
  participant.m_processId = 4242;
  participant.m_ipAddress.octets[0] = 192;
  participant.m_ipAddress.octets[1] = 168;
  participant.m_ipAddress.octets[2] = 17;
  participant.m_ipAddress.octets[3] = 34;
  dds_DomainParticipantQos qos;
  std::memset(&qos, 0, sizeof qos);
  SetBytes(qos.user_data, "name=talker;namespace=/demo;");
  participant.SetQos(qos);

  EXPECT_EQ(EntityCsvWriter::FormatEntity(participant),
            "participant,192.168.17.34,4242,7,010F00A2-00000005-C0A81122,00000000,,,,,,,,,,,,,,,,,,,,,,,,,,"
            "\"name=talker;namespace=/demo;\",,,,\n");
}

// First from discovery data alone, where history, resource limits, transport priority and the
// reader-only time based filter stay empty; then with a full QoS and m_fullQos set, whose values
// take the QoS columns.
TEST(EntityCsvWriterTest, WriterFromDiscoveryAloneAndWithFullQos) {
  auto writer = MakeWriter();
  std::vector<std::string> c = Cells(*writer);
  EXPECT_EQ(c[KIND], "writer");
  EXPECT_EQ(c[IP], "");
  EXPECT_EQ(c[PID], "");
  EXPECT_EQ(c[DOMAIN_ID], "");
  EXPECT_EQ(c[GUID_PREFIX], "010F00A2-00000005-C0A81122");
  EXPECT_EQ(c[ENTITY_ID], "000012C2");
  EXPECT_EQ(c[TOPIC], "RobotStatus");
  EXPECT_EQ(c[TYPE], "robot::Status");
  // Meta string, topic data and user data are escaped cells, quoted even when plain; durations are
  // written as "seconds, nanoseconds" and quoted for their comma.
  EXPECT_EQ(c[META_STRING], "\"struct Status { long id; };\"");
  EXPECT_EQ(c[TOPIC_DATA], "\"td\"");
  EXPECT_EQ(c[DURABILITY], "TRANSIENT LOCAL");
  EXPECT_EQ(c[DS_DELAY], "\"10, 0\"");
  EXPECT_EQ(c[DS_HISTORY_KIND], "KEEP_ALL");
  EXPECT_EQ(c[DS_HISTORY_DEPTH], "3");
  EXPECT_EQ(c[DS_MAX_SAMPLES], "-1");
  EXPECT_EQ(c[DS_MAX_INSTANCES], "7");
  EXPECT_EQ(c[DS_MAX_SPI], "8");
  EXPECT_EQ(c[DEADLINE], "\"2, 250\"");
  EXPECT_EQ(c[LATENCY_BUDGET], "\"0, 5\"");
  EXPECT_EQ(c[LIVELINESS_KIND], "AUTOMETIC");
  EXPECT_EQ(c[LIVELINESS_LEASE], "\"4, 0\"");
  EXPECT_EQ(c[RELIABILITY_KIND], "RELIABLE");
  EXPECT_EQ(c[RELIABILITY_MBT], "\"0, 100000000\"");
  EXPECT_EQ(c[DESTINATION_ORDER], "BY_SOURCE_TIMESTAMP");
  for (int col : {HISTORY_KIND, HISTORY_DEPTH, RL_MAX_SAMPLES, RL_MAX_INSTANCES, RL_MAX_SPI, TRANSPORT_PRIORITY,
                  TIME_BASED_FILTER, GROUP_DATA}) {
    EXPECT_EQ(c[col], "") << "column " << col;
  }
  EXPECT_EQ(c[LIFESPAN], "\"2147483647, 4294967295\"");
  EXPECT_EQ(c[USER_DATA], "\"ud\"");
  EXPECT_EQ(c[OWNERSHIP], "EXCLUSIVE");
  EXPECT_EQ(c[OWNERSHIP_STRENGTH], "12");

  // The QoS is zeroed, so every field not set here reads as zero; the deadline, for one, becomes
  // "0, 0".
  dds_DataWriterQos qos;
  std::memset(&qos, 0, sizeof qos);
  qos.durability.kind = dds_VOLATILE_DURABILITY_QOS;
  qos.durability_service.history_depth = 9;
  qos.reliability.kind = dds_BEST_EFFORT_RELIABILITY_QOS;
  qos.history = {dds_KEEP_LAST_HISTORY_QOS, 16};
  qos.resource_limits = {-1, 20, 30};
  qos.transport_priority.value = -3;
  qos.ownership_strength.value = 99;
  SetBytes(qos.user_data, "full");
  writer->SetQos(qos);
  writer->m_fullQos = true;

  c = Cells(*writer);
  EXPECT_EQ(c[TOPIC_DATA], "\"td\"") << "topic data always comes from discovery";
  EXPECT_EQ(c[DURABILITY], "VOLATILE");
  EXPECT_EQ(c[DS_HISTORY_DEPTH], "9");
  EXPECT_EQ(c[RELIABILITY_KIND], "BEST_EFFORT");
  EXPECT_EQ(c[DEADLINE], "\"0, 0\"");
  EXPECT_EQ(c[HISTORY_KIND], "KEEP_LAST");
  EXPECT_EQ(c[HISTORY_DEPTH], "16");
  // The apostrophe prefix applies to text only, so -1 here and -3 below stay numbers.
  EXPECT_EQ(c[RL_MAX_SAMPLES], "-1") << "a number is never prefixed";
  EXPECT_EQ(c[RL_MAX_INSTANCES], "20");
  EXPECT_EQ(c[RL_MAX_SPI], "30");
  EXPECT_EQ(c[TRANSPORT_PRIORITY], "-3");
  EXPECT_EQ(c[USER_DATA], "\"full\"");
  EXPECT_EQ(c[OWNERSHIP_STRENGTH], "99");
  EXPECT_EQ(c[TIME_BASED_FILTER], "");
}

TEST(EntityCsvWriterTest, ReaderLineLeavesTheWriterOnlyCellsEmpty) {
  auto reader = MakeReader();
  std::vector<std::string> c = Cells(*reader);
  EXPECT_EQ(c[KIND], "reader");
  EXPECT_EQ(c[ENTITY_ID], "00000107");
  EXPECT_EQ(c[META_STRING], "\"\"");
  EXPECT_EQ(c[TOPIC_DATA], "\"\"");
  EXPECT_EQ(c[USER_DATA], "\"\"");
  EXPECT_EQ(c[DURABILITY], "PERSISTENT");
  EXPECT_EQ(c[RELIABILITY_KIND], "BEST_EFFORT");
  EXPECT_EQ(c[LIVELINESS_KIND], "MANUAL_BY_TOPIC");
  EXPECT_EQ(c[OWNERSHIP], "SHARED");
  EXPECT_EQ(c[TIME_BASED_FILTER], "\"1, 500000000\"");
  // Durability service, transport priority, lifespan and ownership strength are writer-only
  // columns, so a reader leaves them empty.
  for (int col : {DS_DELAY, DS_HISTORY_KIND, DS_HISTORY_DEPTH, DS_MAX_SAMPLES, DS_MAX_INSTANCES, DS_MAX_SPI,
                  TRANSPORT_PRIORITY, LIFESPAN, OWNERSHIP_STRENGTH, HISTORY_KIND, GROUP_DATA}) {
    EXPECT_EQ(c[col], "") << "column " << col;
  }

  dds_DataReaderQos qos;
  std::memset(&qos, 0, sizeof qos);
  // Zeroed again, so reliability kind is 0; only history kind and the time based filter carry set
  // values.
  qos.history = {dds_KEEP_ALL_HISTORY_QOS, 1};
  qos.time_based_filter.minimum_separation = {0, 100000000};
  reader->SetQos(qos);
  reader->m_fullQos = true;
  c = Cells(*reader);
  EXPECT_EQ(c[HISTORY_KIND], "KEEP_ALL");
  EXPECT_EQ(c[TIME_BASED_FILTER], "\"0, 100000000\"");
  EXPECT_EQ(c[RELIABILITY_KIND], "") << "kind 0 has the empty label";
  for (int col : {TRANSPORT_PRIORITY, LIFESPAN, OWNERSHIP_STRENGTH, DS_DELAY}) EXPECT_EQ(c[col], "") << col;
}

// Each out-of-range value goes into all six kind fields at once, and each of the six cells must
// come out empty rather than as a label or a number.
TEST(EntityCsvWriterTest, KindsOutsideTheirTablesGiveEmptyCells) {
  auto writer = MakeWriter();
  dds_PublicationBuiltinTopicData s = WriterSedp();
  const int32_t bad[] = {-1, 4, 7, 0x7FFFFFFF};
  for (int value : bad) {
    SCOPED_TRACE(value);
    // Stored as the bytes a remote peer sends: the enumerations cannot hold
    // such values.
    std::memcpy(&s.durability.kind, &value, 4);
    std::memcpy(&s.durability_service.history_kind, &value, 4);
    std::memcpy(&s.liveliness.kind, &value, 4);
    std::memcpy(&s.reliability.kind, &value, 4);
    std::memcpy(&s.ownership.kind, &value, 4);
    std::memcpy(&s.destination_order.kind, &value, 4);
    writer->SetSedp(s);
    const std::vector<std::string> c = Cells(*writer);
    for (int col : {DURABILITY, DS_HISTORY_KIND, LIVELINESS_KIND, RELIABILITY_KIND, OWNERSHIP, DESTINATION_ORDER}) {
      EXPECT_EQ(c[col], "") << "column " << col;
    }
  }
}

// EscapeString replaces whatever the output held, so "left over" is gone. It wraps the text in
// double quotes and doubles each quote. Tab, line feed and carriage return become \t, \n and \r,
// each backslash is doubled, and a NUL byte is copied unchanged.
TEST(EntityCsvWriterTest, EscapeStringTable) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a\tb", "\"a\\tb\""},
      {"a\nb", "\"a\\nb\""},
      {"a\rb", "\"a\\rb\""},
      {"C:\\path\\n", "\"C:\\\\path\\\\n\""},
      {std::string("a\0b", 3), std::string("\"a\0b\"", 5)},
  };
  for (const auto& c : cases) {
    std::string out = "left over";
    EntityCsvWriter::EscapeString(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
  // A literal backslash-n and an escaped line feed stay apart.
  std::string literal, lineFeed;
  // The literal backslash-n gets its backslash doubled into \\n, while the line feed becomes \n,
  // so the two outputs differ.
  EntityCsvWriter::EscapeString(literal, "\\n");
  EntityCsvWriter::EscapeString(lineFeed, "\n");
  EXPECT_NE(literal, lineFeed);
}

// Plain text cells (topic, type) are quoted only when they hold a comma, quote, line feed or
// carriage return; escaped cells (meta string, user data, topic data) are always quoted. Both get
// an apostrophe before a leading =, +, -, @, tab or carriage return, placed inside the quotes when
// there are quotes; a sign further in, as in a=b, is left alone.
TEST(EntityCsvWriterTest, RemoteTextIsQuotedAndDefused) {
  const struct {
    std::string topic;       // a plain text cell
    std::string topicCell;
    std::string userData;    // an escaped text cell
    std::string userDataCell;
  } cases[] = {
      {"Plain", "Plain", "plain", "\"plain\""},
      {"a,b", "\"a,b\"", "a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "x\"y", "\"x\"\"y\""},
      {"two\nlines", "\"two\nlines\"", "two\nlines", "\"two\\nlines\""},
      {"cr\rhere", "\"cr\rhere\"", "cr\rhere", "\"cr\\rhere\""},
      {"=1+2", "'=1+2", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0", "+1", "\"'+1\""},
      {"-2", "'-2", "-2", "\"'-2\""},
      {"@SUM(A1)", "'@SUM(A1)", "@x", "\"'@x\""},
      {"\tTab", "'\tTab", "\tTab", "\"'\\tTab\""},
      {"\rCR", "\"'\rCR\"", "\rCR", "\"'\\rCR\""},
      {"a=b", "a=b", "a-b", "\"a-b\""},
  };
  // A fresh writer for each case, so no text from one case carries into the next line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.topic);
    auto writer = MakeWriter();
    writer->SetTopicName(c.topic);
    writer->SetTypeName(c.topic);
    writer->SetMetaString(c.userData);
    dds_PublicationBuiltinTopicData s = WriterSedp();
    SetBytes(s.user_data, c.userData);
    SetBytes(s.topic_data, c.userData);
    writer->SetSedp(s);
    const std::vector<std::string> cells = Cells(*writer);
    EXPECT_EQ(cells[TOPIC], c.topicCell);
    EXPECT_EQ(cells[TYPE], c.topicCell);
    EXPECT_EQ(cells[META_STRING], c.userDataCell);
    EXPECT_EQ(cells[USER_DATA], c.userDataCell);
    EXPECT_EQ(cells[TOPIC_DATA], c.userDataCell);
    EXPECT_EQ(cells[GUID_PREFIX], "010F00A2-00000005-C0A81122") << "later cells stay in their columns";
    EXPECT_EQ(cells[OWNERSHIP_STRENGTH], "12");
  }
}

TEST(EntityCsvWriterTest, NonAsciiTextIsWrittenUnchangedWhateverTheLocale) {
  // Kept as a copy, since the string setlocale returns may change on its next call.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // Under the C locale a conversion that goes through the locale knows no multibyte characters;
  // the cells must still hold the UTF-8 bytes unchanged.
  std::setlocale(LC_ALL, "C");
  const std::string topic = "Temp\xC3\xA9rature/\xE6\x97\xA5\xE6\x9C\xAC";        // Température/日本
  const std::string meta = "struct Stra\xC3\x9F" "e { long n; };";               // Straße
  auto writer = MakeWriter();
  writer->SetTopicName(topic);
  writer->SetTypeName(topic);
  writer->SetMetaString(meta);
  dds_PublicationBuiltinTopicData s = WriterSedp();
  SetBytes(s.user_data, "name=\xC3\xA9t\xC3\xA9;namespace=/\xCE\xBB;");
  writer->SetSedp(s);
  const std::vector<std::string> c = Cells(*writer);
  // Restored right after formatting and before the checks, so the rest of the suite runs in its
  // own locale.
  std::setlocale(LC_ALL, saved.c_str());

  // The topic holds no comma, quote or line break, so its cell is the bare bytes, while meta
  // string and user data come wrapped in quotes.
  EXPECT_EQ(c[TOPIC], topic);
  EXPECT_EQ(c[TYPE], topic);
  EXPECT_EQ(c[META_STRING], "\"" + meta + "\"");
  EXPECT_EQ(c[USER_DATA], "\"name=\xC3\xA9t\xC3\xA9;namespace=/\xCE\xBB;\"");
}

// Text that is not valid UTF-8 is dropped: topic, type and meta string become empty cells with no
// quotes, and user data becomes an empty quoted cell.
TEST(EntityCsvWriterTest, InvalidUtf8AndOversizedPayloads) {
  auto writer = MakeWriter();
  writer->SetTopicName("bad\xFF");
  writer->SetTypeName("\xC3");
  writer->SetMetaString("meta\xC0\xAF");
  dds_PublicationBuiltinTopicData s = WriterSedp();
  SetBytes(s.user_data, "ok\xFE");
  // A size above the 256 bytes of the value counts as 256.
  std::memset(s.topic_data.value, 'x', 256);
  s.topic_data.size = 300;
  writer->SetSedp(s);
  const std::vector<std::string> c = Cells(*writer);
  EXPECT_EQ(c[TOPIC], "");
  EXPECT_EQ(c[TYPE], "");
  EXPECT_EQ(c[META_STRING], "");
  EXPECT_EQ(c[USER_DATA], "\"\"");
  EXPECT_EQ(c[TOPIC_DATA], "\"" + std::string(256, 'x') + "\"");
}

// The pieces are written one after another, with nothing added between them.
TEST(EntityCsvWriterTest, WriteFileCreatesAndReplaces) {
  ExportFolder folder;
  const wxString path = folder.File("entities.csv");
  ASSERT_EQ(EntityCsvWriter::WriteFile(path, {"a,b\n", "c\n"}), EntityCsvWriter::Result::Ok);
  EXPECT_EQ(ReadFile(path), "a,b\nc\n");
  struct stat st {};
  ASSERT_EQ(stat(path.utf8_str(), &st), 0);
  // The umask can only be read by setting it, so it is set to 0 and put straight back; a new file
  // gets 0666 less the mask, for example 0644 under 022.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  ASSERT_EQ(EntityCsvWriter::WriteFile(path, {"short\n"}), EntityCsvWriter::Result::Ok);
  EXPECT_EQ(ReadFile(path), "short\n") << "an existing file is replaced, not appended to";
  EXPECT_EQ(folder.Names(), std::vector<wxString>{"entities.csv"}) << "no temporary file stays behind";
}

// A path whose folder is missing and a path that is a directory both give OpenFailed.
TEST(EntityCsvWriterTest, PathsThatCannotBeOpened) {
  ExportFolder folder;
  ASSERT_TRUE(wxMkdir(folder.File("a-directory")));
  WriteText(folder.File("read-only.csv"), "old\n");
  ASSERT_EQ(chmod(folder.File("read-only.csv").utf8_str(), 0444), 0);
  const wxString paths[] = {folder.File("missing/entities.csv"), folder.File("a-directory")};
  for (const wxString& path : paths) {
    EXPECT_EQ(EntityCsvWriter::WriteFile(path, {"x\n"}), EntityCsvWriter::Result::OpenFailed) << path;
  }
  // Root is not held back by the 0444 mode, so the read-only case is checked only for other users,
  // where the old content must stay.
  if (geteuid() != 0) {
    EXPECT_EQ(EntityCsvWriter::WriteFile(folder.File("read-only.csv"), {"x\n"}),
              EntityCsvWriter::Result::OpenFailed);
    EXPECT_EQ(ReadFile(folder.File("read-only.csv")), "old\n");
  }
  // The directory given as a path is neither removed nor replaced.
  EXPECT_TRUE(wxDirExists(folder.File("a-directory")));
}

// A write that fails part-way (here at the file size limit, as on a full
// disk) is reported and leaves the old file as it was.
TEST(EntityCsvWriterTest, WriteFailureLeavesTheOldFileIntact) {
  ExportFolder folder;
  const wxString path = folder.File("entities.csv");
  const std::string old = "kind,old\nparticipant,kept\n";
  WriteText(path, old);

  // Each piece is 4097 bytes, so the first already passes the 1024-byte limit set below.
  const std::vector<std::string> pieces{std::string(4096, 'a') + "\n", std::string(4096, 'b') + "\n"};
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; with the
  // signal ignored the write fails with EFBIG instead.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Only the soft limit is lowered, which any process may do and later raise back to the saved
  // value.
  limited.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const EntityCsvWriter::Result result = EntityCsvWriter::WriteFile(path, pieces);
  // Limit and handler are restored before any check, so later tests write without the limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(result, EntityCsvWriter::Result::WriteFailed);
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(folder.Names(), std::vector<wxString>{"entities.csv"}) << "the temporary file is removed";
}

// A file system (NFS, a full quota) may report a failed write only when the
// file is closed: the close here really closes the file and then reports
// such an error. The failure is reported and the old file stays.
static int CloseReportingIoError(int fd) {
  ::close(fd);
  // errno is set after the real close, so the reported error is EIO whatever close itself left in
  // errno.
  errno = EIO;
  return -1;
}

TEST(EntityCsvWriterTest, FailedCloseLeavesTheOldFileIntact) {
  ExportFolder folder;
  const wxString path = folder.File("entities.csv");
  const std::string old = "kind,old\nparticipant,kept\n";
  WriteText(path, old);

  // The injected close stays in effect until reset with nullptr, which has to happen before any
  // other write in the suite.
  EntityCsvWriter::SetCloseForTesting(&CloseReportingIoError);
  const EntityCsvWriter::Result failed = EntityCsvWriter::WriteFile(path, {"kind,new\n", "writer,lost\n"});
  EntityCsvWriter::SetCloseForTesting(nullptr);
  EXPECT_EQ(failed, EntityCsvWriter::Result::WriteFailed);
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(folder.Names(), std::vector<wxString>{"entities.csv"}) << "the temporary file is removed";

  // With the plain close again the same write replaces the file.
  ASSERT_EQ(EntityCsvWriter::WriteFile(path, {"kind,new\n"}), EntityCsvWriter::Result::Ok);
  // The retry succeeding shows the failed write left nothing behind that blocks the next one.
  EXPECT_EQ(ReadFile(path), "kind,new\n");
}

// The replacing file keeps the permissions of the file it replaces.
TEST(EntityCsvWriterTest, ReplacedFileKeepsItsPermissions) {
  ExportFolder folder;
  const wxString path = folder.File("entities.csv");
  WriteText(path, "old\n");
  // 0640 differs from what a new file gets under a 022 umask (0644), so finding it afterwards
  // shows the mode came from the old file.
  ASSERT_EQ(chmod(path.utf8_str(), 0640), 0);
  ASSERT_EQ(EntityCsvWriter::WriteFile(path, {"new\n"}), EntityCsvWriter::Result::Ok);
  struct stat st {};
  ASSERT_EQ(stat(path.utf8_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFile(path), "new\n");
}

// SaveRegistry writes the monitor's registry and reports a failed open or write in a message box
// with a fixed caption; the Monitor singleton is set up first and finalized at the end.
TEST(EntityCsvWriterTest, SaveRegistryReportsFailuresInAMessageBox) {
  Monitor::Initialize();
  ExportFolder folder;
  MessageBoxRecorder boxes;

  const wxString path = folder.File("entities.csv");
  EntityCsvWriter::SaveRegistry(Monitor::GetInstance(), path);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(ReadFile(path), EXPECTED_HEADER) << "an empty registry gives the header alone";

  // The %s in the name checks that the path reaches the message as it stands and is not read as a
  // format string.
  const wxString missing = folder.File("missing/%s.csv");
  EntityCsvWriter::SaveRegistry(Monitor::GetInstance(), missing);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].message, "Failed to open file(" + missing + ")");
  EXPECT_EQ(boxes.shown[0].caption, "VaduzEDI Monitor");

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // 16 bytes is less than the header alone, so the write fails before the header is complete.
  limited.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const wxString other = folder.File("other.csv");
  EntityCsvWriter::SaveRegistry(Monitor::GetInstance(), other);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].message, "Failed to write file(" + other + ")");
  EXPECT_EQ(boxes.shown[1].caption, "VaduzEDI Monitor");
  // No file existed at this path before, and the failed write leaves none.
  EXPECT_FALSE(wxFileExists(other));
  Monitor::Finalize();
}
