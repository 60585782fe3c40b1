#include "MonitorTreeCtrl.h"

void MonitorTreeCtrl::LayOutNow() {
  if (m_dirty) DoDirtyProcessing();
}
