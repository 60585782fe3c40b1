/*
 * Creates the titled dialog and maps each of its three choice controls' selection index to the
 * middleware's QoS kind.
 */
#include "TopicSubscriptionDialog.h"

TopicSubscriptionDialog::TopicSubscriptionDialog(wxWindow* parent, int id) {
  Create(parent, id, "Topic Subscription", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog");
}

TopicSubscriptionDialog::~TopicSubscriptionDialog() = default;

dds_ReliabilityQosPolicyKind TopicSubscriptionDialog::GetReliability() const {
  return m_choiceReliability->GetSelection() == 1 ? dds_RELIABLE_RELIABILITY_QOS : dds_BEST_EFFORT_RELIABILITY_QOS;
}

dds_DurabilityQosPolicyKind TopicSubscriptionDialog::GetDurability() const {
  // Index 0, or any index outside 1 to 3 such as wxNOT_FOUND, gives volatile.
  switch (m_choiceDurability->GetSelection()) {
    case 1:
      return dds_TRANSIENT_LOCAL_DURABILITY_QOS;
    case 2:
      return dds_TRANSIENT_DURABILITY_QOS;
    case 3:
      return dds_PERSISTENT_DURABILITY_QOS;
    default:
      return dds_VOLATILE_DURABILITY_QOS;
  }
}

dds_OwnershipQosPolicyKind TopicSubscriptionDialog::GetOwnership() const {
  return m_choiceOwnership->GetSelection() == 1 ? dds_EXCLUSIVE_OWNERSHIP_QOS : dds_SHARED_OWNERSHIP_QOS;
}
