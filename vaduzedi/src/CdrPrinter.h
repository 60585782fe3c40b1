// Renders a decoded sample as indented text, one member per line:
//
//   id: 7
//   text: "hello"
//   color: GREEN
//   where:
//     x: 1.5
//   values: (2 items)
//     [0]: 1
//     [1]: 2
//   note: (absent)
//
// Sequences and arrays show at most their first 1000 elements and then how
// many more there are; the whole text is cut at kMaxText bytes.
#ifndef VADUZEDI_CDRPRINTER_H
#define VADUZEDI_CDRPRINTER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "CdrType.h"
#include "CdrValue.h"

namespace vaduzedi {

class CdrPrinter {
 public:
  using Sink = int (*)(void* context, const char* text, int length);
  static constexpr size_t kMaxText = 1024 * 1024;

  CdrPrinter(Sink sink, void* context);
  // True when the whole text was rendered and the sink took every piece.
  bool Print(const CdrValue& root);

 private:
  void Members(const CdrType& type, const CdrValue& value, int indent);
  void Line(int indent, const std::string& label, const CdrType& type, const CdrValue& value);
  void Elements(const CdrType& type, const CdrValue& value, int indent);
  std::string Scalar(const CdrType& type, const CdrValue& value) const;
  static bool Nested(const CdrType& type, const CdrValue& value);
  void Emit(const std::string& text);
  void Flush();

  Sink m_sink;
  void* m_context;
  std::string m_buffer;
  size_t m_written = 0;
  bool m_stopped = false;   // the sink said stop
  bool m_cut = false;       // the text reached its bound
};

}  // namespace vaduzedi

#endif
