// A test double of the middleware calls the capture store makes (with the
// monitoring participants under it): it logs the calls, can refuse each
// step of a capture start, and lets a test queue samples in a capture
// reader and run its data-available listener from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vaduzedi.h"

namespace storefake {

enum class Refuse { Nothing, Participant, TypeSupport, Register, Topic, Subscriber, Reader };

void Reset();
void SetRefuse(Refuse step);
std::vector<std::string> Log();
void ClearLog();

int TypeSupportsCreated();
int TypeSupportsDeleted();
int TypeSupportsAlive();

// The capture readers created so far (deleted ones included), oldest first.
std::vector<_dds_DataReader*> Readers();
bool IsDeleted(_dds_DataReader* reader);
// What the reader was created with.
dds_DataReaderQos CreationQos(_dds_DataReader* reader);
dds_StatusMask CreationMask(_dds_DataReader* reader);
dds_DataReaderListener CreationListener(_dds_DataReader* reader);
std::vector<std::string> SubscriberPartitions(_dds_DataReader* reader);

void Push(_dds_DataReader* reader, std::vector<uint8_t> bytes, bool valid = true, dds_Guid_t writer = {},
          uint64_t sequence = 0);
// The next n takes of the reader fail.
void FailTakes(_dds_DataReader* reader, int n);
// Runs the reader's data-available listener on the calling thread.
void Notify(_dds_DataReader* reader);
// Times a take found the shared take sequences still on loan, or a loan was
// returned twice: both mean that notifications overlapped.
int LoanClashes();

}  // namespace storefake
