/*
 * Extracts a participant's name and namespace from its user-data bytes with one shared regular
 * expression, serialising each match and group read through a static mutex, and formats packet
 * statistics as a total followed by its latest change.
 */
#include "ParticipantNamesAndStatisticsTexts.h"

#include "Utf8Text.h"

#include <wx/regex.h>

#include <algorithm>
#include <cinttypes>
#include <mutex>

namespace {

// For count 120 and change 3 this gives "120( + 3 )"; PRIu64 keeps the format right for uint64_t
// on each platform.
wxString CountAndChange(uint64_t count, uint64_t change) {
  return wxString::Format("%" PRIu64 "( + %" PRIu64 " )", count, change);
}

}  // namespace

bool GetUserDataToName(const dds_UserDataQosPolicy& userData, wxString* namespaceName,
                       wxString* name) {
  // Compiled once; the regex keeps the state of its last match inside itself,
  // so matching and reading the groups happen under one lock.
  static const wxRegEx regexCheckUserData_("name=([^;]*);namespace=/([^;]+)");
  static std::mutex matchLock;

  // A declared size larger than the value array is cut to the array's length, so no byte past the
  // array is read.
  const size_t inUse = std::min<size_t>(userData.size, sizeof userData.value);
  const wxString subject = Utf8Text(std::string_view(reinterpret_cast<const char*>(userData.value), inUse));
  // An empty subject fails early, without taking the lock, and leaves both outputs as they were.
  if (subject.empty()) return false;

  wxString foundName;
  wxString foundNamespace;
  {
    std::lock_guard<std::mutex> lock(matchLock);
    // An early return here still leaves the outputs untouched, because they are written only after
    // the lock is released.
    if (!regexCheckUserData_.Matches(subject)) return false;
    foundName = regexCheckUserData_.GetMatch(subject, 1);
    foundNamespace = regexCheckUserData_.GetMatch(subject, 2);
  }
  *name = foundName;
  *namespaceName = foundNamespace;
  return true;
}

wxString StatCountToString(const DDSMonitoring_PacketStatistics& statistics) {
  return CountAndChange(statistics.count, statistics.count_change);
}

wxString StatBytesToString(const DDSMonitoring_PacketStatistics& statistics) {
  return CountAndChange(statistics.bytes, statistics.bytes_change);
}
