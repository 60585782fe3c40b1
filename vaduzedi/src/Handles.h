// The opaque handle types of the C API. Each layer entity class derives from
// one of these, so a handle is the address of that base subobject.
#pragma once

#include "vaduzedi.h"

struct _dds_DomainParticipantFactory {
 protected:
  _dds_DomainParticipantFactory() = default;
};
struct _dds_DomainParticipant {
 protected:
  _dds_DomainParticipant() = default;
};
struct _dds_Subscriber {
 protected:
  _dds_Subscriber() = default;
};
struct _dds_DataReader {
 protected:
  _dds_DataReader() = default;
};
