// A shown frame with a real property grid manager and one page, for tests of
// the QoS properties.
#pragma once

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/propgrid/manager.h>

#include <cstring>
#include <ostream>

// Readable wxString values in test failure messages.
inline void PrintTo(const wxString& text, std::ostream* os) {
  *os << '"' << text.utf8_str() << '"';
}

class QosGridFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  wxPropertyGrid* Grid() const { return m_manager->GetGrid(); }
  // Appends the property to the page and returns it.
  template <typename P>
  P* Add(P* property) {
    m_page->Append(property);
    return property;
  }
  // The text the row shows.
  static wxString Text(const wxPGProperty* property) { return property->GetValueAsString(0); }
  wxPGProperty* Row(const wxString& name) const { return m_page->GetPropertyByName(name); }
  // Types text into the row's own editor and commits it, as the operator does.
  void TypeIntoEditor(wxPGProperty* property, const wxString& text);

  wxFrame* m_frame = nullptr;
  wxPropertyGridManager* m_manager = nullptr;
  wxPropertyGridPage* m_page = nullptr;
};

template <typename T>
T Zeroed() {
  T value;
  std::memset(&value, 0, sizeof value);
  return value;
}
