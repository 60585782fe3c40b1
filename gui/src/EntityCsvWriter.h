// The CSV export of the entity registry: one header line of 36 column names
// and one line per registry entity, written to a temporary file beside the
// target that replaces the target only when everything was written.
//
// Cells are UTF-8 bytes as the middleware gives them, never converted through
// the process locale; text that is not valid UTF-8 gives an empty cell. Text
// that remote peers choose (topic and type names, meta strings, user and
// topic data) cannot break a line or run as a spreadsheet formula: such a
// cell is quoted when it holds a comma, a double quote, CR or LF, and gets a
// leading single quote when it starts with "=", "+", "-", "@", TAB or CR.
#pragma once

#include <wx/string.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "vaduzedi.h"

class EntityInfo;
class Monitor;

class EntityCsvWriter {
public:
  static constexpr std::size_t COLUMN_COUNT = 36;
  using Row = std::array<std::string, COLUMN_COUNT>;

  enum class Result { Ok, OpenFailed, WriteFailed };

  // Exports the registry of `monitor` to `path`. On failure shows "Failed to
  // open file(PATH)" or "Failed to write file(PATH)" with the caption
  // "VaduzEDI Monitor"; an existing file is then left as it was. GUI thread.
  static void SaveRegistry(Monitor& monitor, const wxString& path);

  // Writes the pieces one after the other to a temporary file beside `path`,
  // flushes it to the disk (fsync), closes it and renames it over `path` when
  // every write, the flush and the close succeeded; otherwise removes the
  // temporary file and leaves `path` as it was. The new file keeps the
  // permissions of the file it replaces. A directory or a file that may not
  // be written at `path` is an open failure.
  static Result WriteFile(const wxString& path, const std::vector<std::string>& pieces);

  // Replaces the call that closes the temporary file (close(2)); null puts
  // close(2) back. For tests that need a close that fails.
  static void SetCloseForTesting(int (*closeFile)(int fd));

  // The header line: the 36 column names joined by ",", then "\n"; appended
  // to `line`.
  static void WriteHeader(wxString& line);

  // The line of one entity, "\n" included. The caller holds the Monitor's
  // entity lock when the record is in the registry.
  static std::string FormatEntity(const EntityInfo& entity);

  // Fills the cells that one source record supplies and no others. Defined
  // for dds_PublicationBuiltinTopicData, dds_DataWriterQos,
  // dds_SubscriptionBuiltinTopicData, dds_DataReaderQos and
  // dds_DomainParticipantQos (user data only).
  template <class T>
  static void SetValue(Row& row, const T& source);

  // `in` between double quotes: a tab, a line feed and a carriage return as
  // the two characters \t, \n and \r, a backslash as two backslashes, a
  // double quote as two double quotes; other bytes unchanged.
  static void EscapeString(std::string& out, const std::string& in);

  // "SEC, NANOSEC" in the classic number format.
  static std::string duration_to_second(const dds_Duration_t& d);

private:
  static int (*s_close)(int fd);
};
