// MonitoringSample: one monitoring record as the builtin readers lend it,
// with the texts its pointer members point to. Kept behind a unique_ptr so
// those pointers stay valid until the loan is returned.
#pragma once

#include <string>

#include "vaduzedi.h"

namespace vaduzedi {

enum class MonitoringTopic {
  ParticipantDescription = 0,
  WriterDescription,
  ReaderDescription,
  ParticipantStatistics,
  WriterStatistics,
  ReaderStatistics,
};
constexpr int kMonitoringTopicCount = 6;

struct MonitoringSample {
  MonitoringTopic topic;
  union Record {
    DDSMonitoring_DomainParticipantDescription participant;
    DDSMonitoring_DataWriterDescription writer;
    DDSMonitoring_DataReaderDescription reader;
    DDSMonitoring_SimpleDomainParticipantEntityStatistics participant_stats;
    DDSMonitoring_SimpleDataWriterEntityStatistics writer_stats;
    DDSMonitoring_SimpleDataReaderEntityStatistics reader_stats;
  } record;
  std::string type_name;
  std::string topic_name;
  std::string meta_string;
  bool has_meta_string = false;
  // The discovery key that must be announced before a description of this
  // entity is handed on (participant: prefix with entity id 0).
  dds_Guid_t entity_key;
  dds_SampleInfo info;

  // Points the record's text members at the strings above.
  void BindTexts();
};

}  // namespace vaduzedi
