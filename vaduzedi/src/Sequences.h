// The sequence types of the API. Their capacity is only a hint: a loaned
// take fills them with as many entries as it returns.
#pragma once

#include <memory>
#include <vector>

#include "SampleLoan.h"
#include "vaduzedi.h"

// Data pointers of a take; for a loaned take, loan holds what they point to.
struct dds_DataSeq {
  std::vector<void*> items;
  std::unique_ptr<vaduzedi::SampleLoan> loan;
};

// Sample infos of a take; the same element type serves plain and raw takes.
struct dds_SampleInfoSeq {
  std::vector<dds_SampleInfo> items;
};

// Byte lengths of the samples of a raw take.
struct dds_UnsignedLongSeq {
  std::vector<unsigned long> items;
};
