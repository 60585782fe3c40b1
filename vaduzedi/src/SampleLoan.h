// SampleLoan: the memory behind a loaned take. A take moves one loan into
// the data sequence; returning the loan (or deleting the sequence) frees it.
// Each take path defines its own loan type (typed monitoring records here;
// serialised samples for raw takes).
#pragma once

namespace vaduzedi {

class SampleLoan {
 public:
  explicit SampleLoan(const void* owner) : m_owner(owner) {}
  virtual ~SampleLoan() = default;
  SampleLoan(const SampleLoan&) = delete;
  SampleLoan& operator=(const SampleLoan&) = delete;
  // The reader handle that lent the samples.
  const void* Owner() const { return m_owner; }

 private:
  const void* m_owner;
};

}  // namespace vaduzedi
