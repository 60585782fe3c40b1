#include "EntityCsvWriter.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EndpointInfo.h"
#include "EntityInfo.h"
#include "Monitor.h"
#include "ParticipantInfo.h"
#include "ReaderInfo.h"
#include "Utf8Text.h"
#include "WriterInfo.h"

namespace {

// Columns, 0-based.
enum Column : std::size_t {
  KIND,
  IP,
  PID,
  DOMAIN_ID,
  GUID_PREFIX,
  ENTITY_ID,
  TOPIC,
  TYPE,
  META_STRING,
  TOPIC_DATA,
  DURABILITY,
  DS_SERVICE_CLEANUP_DELAY,
  DS_HISTORY_KIND,
  DS_HISTORY_DEPTH,
  DS_MAX_SAMPLES,
  DS_MAX_INSTANCES,
  DS_MAX_SAMPLES_PER_INSTANCE,
  DEADLINE,
  LATENCY_BUDGET,
  LIVELINESS_KIND,
  LIVELINESS_LEASE_DURATION,
  RELIABILITY_KIND,
  RELIABILITY_MAX_BLOCKING_TIME,
  DESTINATION_ORDER,
  HISTORY_KIND,
  HISTORY_DEPTH,
  RL_MAX_SAMPLES,
  RL_MAX_INSTANCES,
  RL_MAX_SAMPLES_PER_INSTANCE,
  TRANSPORT_PRIORITY,
  LIFESPAN,
  USER_DATA,
  OWNERSHIP,
  OWNERSHIP_STRENGTH,
  TIME_BASED_FILTER,
  GROUP_DATA,
  COLUMN_END
};
static_assert(COLUMN_END == EntityCsvWriter::COLUMN_COUNT, "36 columns");

const char* const HEADER[EntityCsvWriter::COLUMN_COUNT] = {
    "kind",
    "Ip",
    "PID",
    "Domain ID",
    "GUID Prefix",
    "EntityId",
    "Topic",
    "Type",
    "Meta String",
    "topic_data",
    "durability",
    "durability_service.service_cleanup_delay",
    "durability_service.history_kind",
    "durability_service.history_depth",
    "durability_service.max_samples",
    "durability_service.max_instances",
    "durability_service.max_samples_per_instance",
    "deadline",
    "latency_budget",
    "liveliness.kind",
    "liveliness.lease_duration",
    "reliability.kind",
    "reliability.max_blocking_time",
    "destination_order",
    "history.kind",
    "history.depth",
    "resource_limits.max_samples",
    "resource_limits.max_instances",
    "resource_limits.max_samples_per_instance",
    "transport_priority",
    "lifespan",
    "user_data",
    "ownership",
    "ownership_strength",
    "time_based_filter",
    "group_data",
};

// Labels of the policy kinds, indexed by the kind's value.
struct LabelTable {
  const char* const* labels;
  int count;
};
const char* const DURABILITY_KIND_ARRAY[] = {"VOLATILE", "TRANSIENT LOCAL", "TRANSIENT", "PERSISTENT"};
const char* const HISTORY_KIND_ARRAY[] = {"KEEP_LAST", "KEEP_ALL"};
const char* const LIVELINESS_KIND_ARRAY[] = {"AUTOMETIC", "MANUAL_BY_PARTICIPANT", "MANUAL_BY_TOPIC"};
const char* const RELIABILITY_KIND_ARRAY[] = {"", "BEST_EFFORT", "RELIABLE"};
const char* const DESTINATION_ORDER_KIND_ARRAY[] = {"BY_RECEPTION_TIMESTAMP", "BY_SOURCE_TIMESTAMP"};
const char* const OWNERSHIP_KIND_ARRAY[] = {"SHARED", "EXCLUSIVE"};

// A kind comes from a remote peer and may hold any 32-bit value, which its
// enumeration cannot represent: read the stored bytes, and give anything
// outside the table the empty label.
template <std::size_t N, class Kind>
std::string Label(const char* const (&table)[N], const Kind& kind) {
  static_assert(sizeof(Kind) == sizeof(std::int32_t), "kinds are 32-bit");
  std::int32_t value = 0;
  std::memcpy(&value, &kind, sizeof value);
  if (value < 0 || static_cast<std::size_t>(value) >= N) return std::string();
  return table[value];
}

std::string Integer(std::int32_t value) { return std::to_string(value); }

std::string Duration(const dds_Duration_t& d) {
  return "\"" + EntityCsvWriter::duration_to_second(d) + "\"";
}

bool IsValidUtf8(const std::string& text) { return text.empty() || !Utf8Text(text).empty(); }

// A text that starts like a formula gets a single quote in front, so that a
// spreadsheet shows it as text.
std::string Defused(const std::string& text) {
  if (!text.empty()) {
    switch (text[0]) {
      case '=':
      case '+':
      case '-':
      case '@':
      case '\t':
      case '\r':
        return "'" + text;
      default:
        break;
    }
  }
  return text;
}

// A text cell: valid UTF-8 or empty, defused, and quoted as RFC 4180 does
// when it holds a comma, a double quote, CR or LF.
std::string TextCell(const std::string& raw) {
  if (!IsValidUtf8(raw)) return std::string();
  const std::string text = Defused(raw);
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string cell = "\"";
  for (char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  cell += '"';
  return cell;
}

// An escaped text cell (meta strings): empty when not valid UTF-8.
std::string EscapedCell(const std::string& raw) {
  if (!IsValidUtf8(raw)) return std::string();
  std::string cell;
  EntityCsvWriter::EscapeString(cell, Defused(raw));
  return cell;
}

// An octets cell: the bytes in use as UTF-8 text (invalid gives the empty
// text), escaped.
std::string OctetsCell(const dds_UserDataQosPolicy& policy) {
  const std::size_t size = std::min<std::uint32_t>(policy.size, sizeof policy.value);
  std::string text(reinterpret_cast<const char*>(policy.value), size);
  if (!IsValidUtf8(text)) text.clear();
  std::string cell;
  EntityCsvWriter::EscapeString(cell, Defused(text));
  return cell;
}

// The cells that discovery data and full QoS of both endpoint kinds share.
template <class T>
void SetCommonEndpointValues(EntityCsvWriter::Row& row, const T& s) {
  row[DURABILITY] = Label(DURABILITY_KIND_ARRAY, s.durability.kind);
  row[DEADLINE] = Duration(s.deadline.period);
  row[LATENCY_BUDGET] = Duration(s.latency_budget.duration);
  row[LIVELINESS_KIND] = Label(LIVELINESS_KIND_ARRAY, s.liveliness.kind);
  row[LIVELINESS_LEASE_DURATION] = Duration(s.liveliness.lease_duration);
  row[RELIABILITY_KIND] = Label(RELIABILITY_KIND_ARRAY, s.reliability.kind);
  row[RELIABILITY_MAX_BLOCKING_TIME] = Duration(s.reliability.max_blocking_time);
  row[DESTINATION_ORDER] = Label(DESTINATION_ORDER_KIND_ARRAY, s.destination_order.kind);
  row[USER_DATA] = OctetsCell(s.user_data);
  row[OWNERSHIP] = Label(OWNERSHIP_KIND_ARRAY, s.ownership.kind);
}

void SetDurabilityService(EntityCsvWriter::Row& row, const dds_DurabilityServiceQosPolicy& ds) {
  row[DS_SERVICE_CLEANUP_DELAY] = Duration(ds.service_cleanup_delay);
  row[DS_HISTORY_KIND] = Label(HISTORY_KIND_ARRAY, ds.history_kind);
  row[DS_HISTORY_DEPTH] = Integer(ds.history_depth);
  row[DS_MAX_SAMPLES] = Integer(ds.max_samples);
  row[DS_MAX_INSTANCES] = Integer(ds.max_instances);
  row[DS_MAX_SAMPLES_PER_INSTANCE] = Integer(ds.max_samples_per_instance);
}

void SetHistoryAndLimits(EntityCsvWriter::Row& row, const dds_HistoryQosPolicy& history,
                         const dds_ResourceLimitsQosPolicy& limits) {
  row[HISTORY_KIND] = Label(HISTORY_KIND_ARRAY, history.kind);
  row[HISTORY_DEPTH] = Integer(history.depth);
  row[RL_MAX_SAMPLES] = Integer(limits.max_samples);
  row[RL_MAX_INSTANCES] = Integer(limits.max_instances);
  row[RL_MAX_SAMPLES_PER_INSTANCE] = Integer(limits.max_samples_per_instance);
}

}  // namespace

int (*EntityCsvWriter::s_close)(int) = &::close;

template <>
void EntityCsvWriter::SetValue(Row& row, const dds_PublicationBuiltinTopicData& s) {
  row[TOPIC_DATA] = OctetsCell(s.topic_data);
  SetCommonEndpointValues(row, s);
  SetDurabilityService(row, s.durability_service);
  row[LIFESPAN] = Duration(s.lifespan.duration);
  row[OWNERSHIP_STRENGTH] = Integer(s.ownership_strength.value);
}

template <>
void EntityCsvWriter::SetValue(Row& row, const dds_DataWriterQos& q) {
  SetCommonEndpointValues(row, q);
  SetDurabilityService(row, q.durability_service);
  SetHistoryAndLimits(row, q.history, q.resource_limits);
  row[TRANSPORT_PRIORITY] = Integer(q.transport_priority.value);
  row[LIFESPAN] = Duration(q.lifespan.duration);
  row[OWNERSHIP_STRENGTH] = Integer(q.ownership_strength.value);
}

template <>
void EntityCsvWriter::SetValue(Row& row, const dds_SubscriptionBuiltinTopicData& s) {
  row[TOPIC_DATA] = OctetsCell(s.topic_data);
  SetCommonEndpointValues(row, s);
  row[TIME_BASED_FILTER] = Duration(s.time_based_filter.minimum_separation);
}

template <>
void EntityCsvWriter::SetValue(Row& row, const dds_DataReaderQos& q) {
  SetCommonEndpointValues(row, q);
  SetHistoryAndLimits(row, q.history, q.resource_limits);
  row[TIME_BASED_FILTER] = Duration(q.time_based_filter.minimum_separation);
}

template <>
void EntityCsvWriter::SetValue(Row& row, const dds_DomainParticipantQos& q) {
  row[USER_DATA] = OctetsCell(q.user_data);
}

void EntityCsvWriter::EscapeString(std::string& out, const std::string& in) {
  out.clear();
  out.reserve(in.size() + 2);
  out += '"';
  for (char c : in) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\"\"";
        break;
      default:
        out += c;
        break;
    }
  }
  out += '"';
}

std::string EntityCsvWriter::duration_to_second(const dds_Duration_t& d) {
  return std::to_string(d.sec) + ", " + std::to_string(d.nanosec);
}

void EntityCsvWriter::WriteHeader(wxString& line) {
  for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
    if (i != 0) line += ',';
    line += HEADER[i];
  }
  line += '\n';
}

std::string EntityCsvWriter::FormatEntity(const EntityInfo& entity) {
  Row row;
  std::string kind;
  if (const auto* writer = dynamic_cast<const WriterInfo*>(&entity)) {
    kind = "writer";
    SetValue(row, writer->GetSedp());
    if (writer->m_fullQos) SetValue(row, writer->GetQos());
  } else if (const auto* reader = dynamic_cast<const ReaderInfo*>(&entity)) {
    kind = "reader";
    SetValue(row, reader->GetSedp());
    if (reader->m_fullQos) SetValue(row, reader->GetQos());
  } else if (const auto* participant = dynamic_cast<const ParticipantInfo*>(&entity)) {
    kind = "participant";
    const IpAddress& ip = participant->m_ipAddress;
    char address[16];
    std::snprintf(address, sizeof address, "%d.%d.%d.%d", ip.octets[0], ip.octets[1], ip.octets[2],
                  ip.octets[3]);
    row[IP] = address;
    row[PID] = std::to_string(participant->m_processId);
    row[DOMAIN_ID] = std::to_string(participant->m_domainId);
    SetValue(row, participant->GetQos());
  }
  row[KIND] = kind;
  row[GUID_PREFIX] = GuidPrefixToStdString(entity.m_guid);
  char entityId[9];
  std::snprintf(entityId, sizeof entityId, "%08X", static_cast<unsigned>(entity.m_guid.entityId));
  row[ENTITY_ID] = entityId;
  if (const auto* endpoint = dynamic_cast<const EndpointInfo*>(&entity)) {
    row[TOPIC] = TextCell(endpoint->GetTopicName());
    row[TYPE] = TextCell(endpoint->GetTypeName());
    row[META_STRING] = EscapedCell(endpoint->GetMetaString());
  }

  std::string line;
  for (std::size_t i = 0; i < COLUMN_COUNT; ++i) {
    if (i != 0) line += ',';
    line += row[i];
  }
  line += '\n';
  return line;
}

EntityCsvWriter::Result EntityCsvWriter::WriteFile(const wxString& path,
                                                   const std::vector<std::string>& pieces) {
  // Our own message reports a failure; the toolkit's log would add a second.
  wxLogNull noLog;
  // The file is replaced by renaming, which would also replace a directory's
  // entry or a file that may not be written: refuse those as a plain open
  // of the path would.
  if (path.empty() || wxDirExists(path)) return Result::OpenFailed;
  if (wxFileExists(path) && !wxFileName::IsFileWritable(path)) return Result::OpenFailed;

  const std::string target = path.utf8_string();
  // The temporary file lies beside the target, so that the rename stays on
  // one file system and replaces the target in one step.
  std::string temporary = target + ".XXXXXX";
  const int fd = mkstemp(&temporary[0]);
  if (fd < 0) return Result::OpenFailed;
  auto fail = [&](bool closed) {
    if (!closed) ::close(fd);
    std::remove(temporary.c_str());
    return Result::WriteFailed;
  };
  // The new file gets the old file's permissions, or those of a new file.
  struct stat old {};
  mode_t mode;
  if (::stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) return fail(false);

  for (const std::string& piece : pieces) {
    const char* data = piece.data();
    std::size_t left = piece.size();
    while (left > 0) {
      const ssize_t written = ::write(fd, data, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return fail(false);
      data += written;
      left -= static_cast<std::size_t>(written);
    }
  }
  if (::fsync(fd) != 0) return fail(false);
  // A file system may report a failed write only when the file is closed.
  if (s_close(fd) != 0) return fail(true);
  if (std::rename(temporary.c_str(), target.c_str()) != 0) return fail(true);
  // The new directory entry is made durable too; a failure here leaves the
  // complete new file in place and is not reported.
  const int dir = ::open(wxFileName(path).GetPath().utf8_string().c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return Result::Ok;
}

void EntityCsvWriter::SetCloseForTesting(int (*closeFile)(int fd)) { s_close = closeFile != nullptr ? closeFile : &::close; }

void EntityCsvWriter::SaveRegistry(Monitor& monitor, const wxString& path) {
  std::vector<std::string> pieces;
  wxString header;
  WriteHeader(header);
  pieces.push_back(header.utf8_string());
  for (const auto& entity : monitor.GetEntityList()) {
    // Middleware threads write the fields; read them under the entity lock,
    // one entity at a time, and write the file without it.
    EntityReadLock lock = monitor.LockEntities();
    pieces.push_back(FormatEntity(*entity));
  }

  const Result result = WriteFile(path, pieces);
  if (result == Result::Ok) return;
  const wxString text = result == Result::OpenFailed ? wxString::Format("Failed to open file(%s)", path)
                                                     : wxString::Format("Failed to write file(%s)", path);
  wxMessageBox(text, "VaduzEDI Monitor", wxOK | wxICON_ERROR | wxCENTRE, nullptr);
}
