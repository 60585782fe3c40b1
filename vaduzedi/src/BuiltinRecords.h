// Conversion of Cyclone DDS builtin-topic samples (DCPSParticipant,
// DCPSPublication, DCPSSubscription) into the API's discovery records.
// Untrusted input: names are cut to 255 bytes and terminated, opaque
// policies to 256 bytes.
#pragma once

#include <dds/dds.h>

#include <string>
#include <vector>

#include "vaduzedi.h"

namespace vaduzedi {

void ParticipantRecordFromCyclone(const dds_builtintopic_participant_t& sample, dds_ParticipantBuiltinTopicData& out);
// The record's partition member is left empty; the names go to partitions.
void PublicationRecordFromCyclone(const dds_builtintopic_endpoint_t& sample, dds_PublicationBuiltinTopicData& out,
                                  std::vector<std::string>& partitions);
void SubscriptionRecordFromCyclone(const dds_builtintopic_endpoint_t& sample, dds_SubscriptionBuiltinTopicData& out,
                                   std::vector<std::string>& partitions);
// Key-only records for a "gone" notice of an entity never seen alive.
void ParticipantKeyRecord(const dds_guid_t& key, dds_ParticipantBuiltinTopicData& out);
void EndpointKeyRecord(const dds_guid_t& key, const dds_guid_t& participant_key, dds_BuiltinTopicKey_t& key_out,
                       dds_BuiltinTopicKey_t& participant_key_out);

// Copies a name into a fixed array, cut and zero-terminated.
void CopyName(char (&dst)[256], const char* src);

}  // namespace vaduzedi
