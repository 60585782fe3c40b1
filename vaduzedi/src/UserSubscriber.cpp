/*
 * Ties a non-builtin Subscriber to the Cyclone subscriber entity it stores.
 */
#include "UserSubscriber.h"

namespace vaduzedi {

UserSubscriber::UserSubscriber(Participant* participant, dds_entity_t subscriber)
    : Subscriber(participant, false), m_subscriber(subscriber) {}

UserSubscriber::~UserSubscriber() = default;

}  // namespace vaduzedi
