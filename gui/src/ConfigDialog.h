// The settings dialog: visibility of built-in and disposed entities in the
// entity trees, and the minimum separation of new capture readers.
#pragma once

#include "ConfigDialogBase.h"

#include <chrono>

class ConfigDialog : public ConfigDialogBase {
public:
  ConfigDialog(wxWindow* parent, int id);
  ~ConfigDialog() override = default;

  std::chrono::milliseconds GetTimeBasedFilter() const;
  void SetTimeBasedFilter(std::chrono::milliseconds filter);
  bool IsBuiltinEntitiesShown() const;
  void SetBuiltinEntitiesShown(bool shown);
  bool IsDisposedEntitiesShown() const;
  void SetDisposedEntitiesShown(bool shown);
};
