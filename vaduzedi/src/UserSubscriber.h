// UserSubscriber: a subscriber made through the API, with its own Cyclone
// subscriber carrying the partitions of its QoS.
#pragma once

#include <dds/dds.h>

#include "Subscriber.h"

namespace vaduzedi {

class UserSubscriber : public Subscriber {
 public:
  UserSubscriber(Participant* participant, dds_entity_t subscriber);
  ~UserSubscriber() override;
  dds_entity_t Cyclone() const { return m_subscriber; }

 private:
  const dds_entity_t m_subscriber;
};

}  // namespace vaduzedi
