// C API: participant factory, participants and subscribers.
#include <cstring>

#include "LayerApi.h"
#include "ParticipantFactory.h"
#include "vaduzedi_cyclone.h"

using namespace vaduzedi;

namespace {

const char kParticipantKey[] = "dcps.participant.listener.on_remote_participant_changed";
const char kPublicationKey[] = "dcps.participant.listener.on_remote_publication_changed";
const char kSubscriptionKey[] = "dcps.participant.listener.on_remote_subscription_changed";

// Reads the creation properties (up to the {NULL, NULL} pair); unknown keys
// are ignored. The functions are copied, the array is not kept.
DiscoveryCallbacks CallbacksFromProperties(const dds_Property* props) {
  DiscoveryCallbacks cb;
  // At most 64 entries are scanned, stopping at the first null key; a repeated key keeps the later
  // value.
  for (size_t i = 0; props && i < 64 && props[i].key; i++) {
    const char* key = props[i].key;
    if (std::strcmp(key, kParticipantKey) == 0)
      cb.participant = reinterpret_cast<dds_OnRemoteParticipantChanged>(props[i].value);
    else if (std::strcmp(key, kPublicationKey) == 0)
      cb.publication = reinterpret_cast<dds_OnRemotePublicationChanged>(props[i].value);
    else if (std::strcmp(key, kSubscriptionKey) == 0)
      cb.subscription = reinterpret_cast<dds_OnRemoteSubscriptionChanged>(props[i].value);
  }
  return cb;
}

bool IsFactory(const dds_DomainParticipantFactory* factory) {
  // Only the singleton's own handle is accepted as a factory.
  return factory && factory == ParticipantFactory::Instance().Handle();
}

}  // namespace

extern "C" {

dds_DomainParticipantFactory* dds_DomainParticipantFactory_get_instance(void) {
  return ParticipantFactory::Instance().Handle();
}

_dds_DomainParticipant* dds_DomainParticipantFactory_create_participant_w_props(
    dds_DomainParticipantFactory* factory, int domain_id, const dds_DomainParticipantQos* qos,
    const dds_DomainParticipantListener* /*listener*/, dds_StatusMask /*mask*/, const dds_Property* props) {
  // The listener and mask are ignored; the domain is prepared before any participant is created in
  // it.
  if (!IsFactory(factory) || domain_id < 0 || domain_id > 232) return nullptr;
  if (!ParticipantFactory::Instance().PrepareDomain(domain_id)) return nullptr;
  const dds_DomainParticipantQos& q = qos ? *qos : dds_PARTICIPANT_QOS_DEFAULT_VALUE;
  // A null QoS uses the default record; the callbacks are read from the property list.
  std::shared_ptr<Participant> p = Participant::Create(domain_id, q, CallbacksFromProperties(props));
  if (!p) return nullptr;
  // The participant is registered under its own handle so later calls can find it.
  EntityRegistry::Instance().Add(p->Handle(), p);
  return p->Handle();
}

int dds_DomainParticipantFactory_delete_participant(dds_DomainParticipantFactory* factory,
                                                    _dds_DomainParticipant* participant) {
  if (!IsFactory(factory)) return dds_RETCODE_BAD_PARAMETER;
  std::shared_ptr<Participant> p = FindParticipant(participant);
  if (!p) return dds_RETCODE_BAD_PARAMETER;
  // From inside one of its own callbacks the deletion would wait for itself.
  if (p->OnEventThread()) return dds_RETCODE_PRECONDITION_NOT_MET;
  // A second, racing deletion finds the handle gone and reports ALREADY_DELETED instead of
  // shutting down twice.
  if (!EntityRegistry::Instance().Remove(participant)) return dds_RETCODE_ALREADY_DELETED;
  p->Shutdown();
  return dds_RETCODE_OK;
}

int dds_DomainParticipant_set_listener_context(_dds_DomainParticipant* participant, void* context) {
  std::shared_ptr<Participant> p = FindParticipant(participant);
  if (!p) return dds_RETCODE_BAD_PARAMETER;
  p->SetListenerContext(context);
  return dds_RETCODE_OK;
}

void* dds_DomainParticipant_get_listener_context(_dds_DomainParticipant* participant) {
  std::shared_ptr<Participant> p = FindParticipant(participant);
  return p ? p->GetListenerContext() : nullptr;
}

int dds_DomainParticipant_get_domain_id(_dds_DomainParticipant* participant) {
  std::shared_ptr<Participant> p = FindParticipant(participant);
  // An unknown handle yields -1.
  return p ? p->DomainId() : -1;
}

_dds_Subscriber* dds_DomainParticipant_get_builtin_subscriber(_dds_DomainParticipant* participant) {
  std::shared_ptr<Participant> p = FindParticipant(participant);
  // Returns null when the participant has no builtin subscriber.
  if (!p || !p->BuiltinSubscriber()) return nullptr;
  return p->BuiltinSubscriber()->Handle();
}

int dds_DomainParticipant_delete_contained_entities(_dds_DomainParticipant* participant) {
  std::shared_ptr<Participant> p = FindParticipant(participant);
  if (!p) return dds_RETCODE_BAD_PARAMETER;
  // The builtin subscriber and its readers belong to the participant and
  // stay; their listeners go.
  p->ClearListeners();
  return dds_RETCODE_OK;
}

_dds_DataReader* dds_Subscriber_get_contained_datareader_by_name(_dds_Subscriber* subscriber, const char* name) {
  std::shared_ptr<Subscriber> s = FindSubscriber(subscriber);
  if (!s || !name) return nullptr;
  // Lookup is by name within this subscriber only.
  std::shared_ptr<Reader> r = s->FindReader(name);
  return r ? r->Handle() : nullptr;
}

_dds_DomainParticipant* dds_Subscriber_get_participant(_dds_Subscriber* subscriber) {
  std::shared_ptr<Subscriber> s = FindSubscriber(subscriber);
  return s ? s->GetParticipant()->Handle() : nullptr;
}

dds_entity_t vaduzedi_DomainParticipant_get_cyclone_participant(_dds_DomainParticipant* participant) {
  std::shared_ptr<Participant> p = FindParticipant(participant);
  // An unknown handle yields entity 0.
  return p ? p->CycloneParticipant() : 0;
}

static int CountEndpoint(_dds_DomainParticipant* participant, dds_entity_t endpoint, uint64_t samples,
                         uint64_t bytes, bool written) {
  std::shared_ptr<Participant> p = FindParticipant(participant);
  if (!p) return dds_RETCODE_BAD_PARAMETER;
  dds_guid_t g;
  // The counters are keyed by the Cyclone entity's GUID, so an endpoint without a GUID is a bad
  // parameter.
  if (dds_get_guid(endpoint, &g) != DDS_RETCODE_OK) return dds_RETCODE_BAD_PARAMETER;
  // The written flag selects the sent counters; otherwise the received ones are updated.
  if (written)
    p->CountSent(GuidFromCyclone(g), samples, bytes);
  else
    p->CountReceived(GuidFromCyclone(g), samples, bytes);
  return dds_RETCODE_OK;
}

int vaduzedi_DomainParticipant_count_written(_dds_DomainParticipant* participant, dds_entity_t writer,
                                             uint64_t samples, uint64_t bytes) {
  return CountEndpoint(participant, writer, samples, bytes, true);
}

int vaduzedi_DomainParticipant_count_received(_dds_DomainParticipant* participant, dds_entity_t reader,
                                              uint64_t samples, uint64_t bytes) {
  return CountEndpoint(participant, reader, samples, bytes, false);
}

}  // extern "C"
