// The modal dialog in which the operator chooses the reliability, durability
// and ownership of the data reader that captures a topic.
#pragma once

#include "TopicSubscriptionDialogBase.h"

#include "vaduzedi.h"

class TopicSubscriptionDialog : public TopicSubscriptionDialogBase {
public:
  TopicSubscriptionDialog(wxWindow* parent, int id);
  ~TopicSubscriptionDialog() override;

  // The kinds the current selections stand for, numbered as the middleware
  // numbers them; an unknown or missing selection gives the first item's kind
  // (best effort, volatile, shared).
  dds_ReliabilityQosPolicyKind GetReliability() const;
  dds_DurabilityQosPolicyKind GetDurability() const;
  dds_OwnershipQosPolicyKind GetOwnership() const;
};
