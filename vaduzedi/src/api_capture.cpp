// C API: registered types, topics, user subscribers and the serialised
// (capture) readers in them.
#include <dds/dds.h>

#include <string>
#include <vector>

#include "LayerApi.h"
#include "RawReader.h"
#include "TypeSupport.h"
#include "UserSubscriber.h"
#include "UserTopic.h"

using namespace vaduzedi;

namespace {

std::shared_ptr<RawReader> FindRawReader(const _dds_DataReader* reader) {
  // Yields null when the handle is unknown or its reader is not a RawReader, so the raw calls
  // reject builtin or other readers with BAD_PARAMETER.
  return std::dynamic_pointer_cast<RawReader>(FindReader(reader));
}

}  // namespace

extern "C" {

int dds_TypeSupport_register_type(_dds_TypeSupport* type_support, _dds_DomainParticipant* participant,
                                  const char* type_name) {
  // A null or empty type name is refused; the type support's data pointer is registered under that
  // name for later topic creation.
  if (type_support == nullptr || type_name == nullptr || *type_name == '\0') return dds_RETCODE_BAD_PARAMETER;
  std::shared_ptr<Participant> p = FindParticipant(participant);
  if (!p) return dds_RETCODE_BAD_PARAMETER;
  p->Topics().RegisterType(type_name, type_support->data);
  return dds_RETCODE_OK;
}

dds_Topic* dds_DomainParticipant_create_topic(_dds_DomainParticipant* participant, const char* topic_name,
                                              const char* type_name, const dds_TopicQos* qos,
                                              const dds_TopicListener* listener, dds_StatusMask mask) {
  (void)qos;  // the topic's QoS plays no part in the layer's readers
  (void)mask;
  // Topics with a listener are refused outright, and so is any call once the participant is
  // shutting down.
  if (topic_name == nullptr || type_name == nullptr || listener != nullptr) return nullptr;
  std::shared_ptr<Participant> p = FindParticipant(participant);
  if (!p || p->ShuttingDown()) return nullptr;
  // A null topic from CreateTopic yields a null handle.
  std::shared_ptr<UserTopic> t = p->Topics().CreateTopic(p->CycloneParticipant(), topic_name, type_name);
  return t ? t->Handle() : nullptr;
}

_dds_Subscriber* dds_DomainParticipant_create_subscriber(_dds_DomainParticipant* participant,
                                                         const dds_SubscriberQos* qos,
                                                         const dds_SubscriberListener* listener,
                                                         dds_StatusMask mask) {
  (void)mask;
  // Listeners on subscribers are not supported, so any non-null listener fails creation.
  if (listener != nullptr) return nullptr;
  std::shared_ptr<Participant> p = FindParticipant(participant);
  if (!p || p->ShuttingDown()) return nullptr;
  dds_qos_t* q = dds_create_qos();
  // Null partition names are dropped, so {"a", NULL, "b"} gives two partitions; with no names
  // Cyclone's default QoS applies.
  if (qos != nullptr && qos->partition.name._length > 0) {
    std::vector<const char*> names;
    for (uint32_t i = 0; i < qos->partition.name._length; ++i)
      if (qos->partition.name._buffer[i] != nullptr) names.push_back(qos->partition.name._buffer[i]);
    dds_qset_partition(q, static_cast<uint32_t>(names.size()), names.data());
  }
  const dds_entity_t sub = dds_create_subscriber(p->CycloneParticipant(), q, nullptr);
  // The Cyclone QoS is deleted right after the subscriber has been created.
  dds_delete_qos(q);
  if (sub <= 0) return nullptr;
  auto s = std::make_shared<UserSubscriber>(p.get(), sub);
  // The subscriber is attached to its participant before it becomes findable through the registry.
  p->AddSubscriber(s);
  EntityRegistry::Instance().Add(static_cast<_dds_Subscriber*>(s.get()), s);
  return s->Handle();
}

int dds_DomainParticipant_delete_subscriber(_dds_DomainParticipant* participant, _dds_Subscriber* subscriber) {
  std::shared_ptr<Participant> p = FindParticipant(participant);
  std::shared_ptr<UserSubscriber> s = std::dynamic_pointer_cast<UserSubscriber>(FindSubscriber(subscriber));
  // The subscriber must belong to the given participant; a handle from another participant is a
  // bad parameter.
  if (!p || !s || s->GetParticipant() != p.get()) return dds_RETCODE_BAD_PARAMETER;
  // Deletion is refused while the subscriber still has readers; they must be deleted first.
  if (!s->Readers().empty()) return dds_RETCODE_PRECONDITION_NOT_MET;
  EntityRegistry::Instance().Remove(subscriber);
  p->RemoveSubscriber(s.get());
  // The Cyclone entity is deleted last, after both bookkeeping entries are gone.
  dds_delete(s->Cyclone());
  return dds_RETCODE_OK;
}

_dds_DataReader* dds_Subscriber_create_datareader(_dds_Subscriber* subscriber, dds_Topic* topic,
                                                  const dds_DataReaderQos* qos,
                                                  const dds_DataReaderListener* listener, dds_StatusMask mask) {
  std::shared_ptr<UserSubscriber> s = std::dynamic_pointer_cast<UserSubscriber>(FindSubscriber(subscriber));
  if (!s) return nullptr;
  Participant* p = s->GetParticipant();
  if (p->ShuttingDown()) return nullptr;
  // The topic must have been created on the same participant as the subscriber.
  std::shared_ptr<UserTopic> t = p->Topics().Find(topic);
  if (!t) return nullptr;
  std::shared_ptr<RawReader> r = RawReader::Create(s.get(), t, qos ? *qos : dds_DATAREADER_QOS_DEFAULT_VALUE);
  if (!r) return nullptr;
  // The listener is set before the reader is added to its subscriber and registry.
  r->SetListener(listener, mask);
  s->AddReader(r);
  EntityRegistry::Instance().Add(static_cast<_dds_DataReader*>(r.get()), r);
  return r->Handle();
}

int dds_Subscriber_delete_datareader(_dds_Subscriber* subscriber, _dds_DataReader* reader) {
  std::shared_ptr<Subscriber> s = FindSubscriber(subscriber);
  std::shared_ptr<RawReader> r = FindRawReader(reader);
  if (!s || !r || r->GetSubscriber() != s.get()) return dds_RETCODE_BAD_PARAMETER;
  // A concurrent delete that removed the handle first makes this call report ALREADY_DELETED.
  if (!EntityRegistry::Instance().Remove(reader)) return dds_RETCODE_ALREADY_DELETED;
  // The listener is cleared before closing so no new callbacks are dispatched to the caller.
  r->SetListener(nullptr, 0);
  r->Close();                  // waits for a running Cyclone listener call
  r->WaitForListenerCalls();
  // The subscriber drops its reader only after all listener calls have finished.
  s->RemoveReader(r.get());
  return dds_RETCODE_OK;
}

int dds_DataReader_raw_take_w_sampleinfoex(_dds_DataReader* reader, void* reserved, dds_DataSeq* data,
                                           dds_SampleInfoSeq* infos, dds_UnsignedLongSeq* lengths,
                                           int32_t max_samples, uint32_t sample_states, uint32_t view_states,
                                           uint32_t instance_states) {
  (void)reserved;
  std::shared_ptr<RawReader> r = FindRawReader(reader);
  if (!r) return dds_RETCODE_BAD_PARAMETER;
  return r->RawTake(data, infos, lengths, max_samples, sample_states, view_states, instance_states);
}

int dds_DataReader_raw_return_loan(_dds_DataReader* reader, dds_DataSeq* data, dds_SampleInfoSeq* infos,
                                   dds_UnsignedLongSeq* lengths) {
  std::shared_ptr<RawReader> r = FindRawReader(reader);
  if (!r) return dds_RETCODE_BAD_PARAMETER;
  return r->RawReturnLoan(data, infos, lengths);
}

dds_TopicDescription* dds_DataReader_get_topicdescription(_dds_DataReader* reader) {
  std::shared_ptr<RawReader> r = FindRawReader(reader);
  return r ? r->Topic().Description() : nullptr;
}

const char* dds_TopicDescription_get_name(dds_TopicDescription* description) {
  if (description == nullptr) return nullptr;
  // The description must come from a UserTopic, since it is cast back to one.
  return static_cast<UserTopic*>(description)->Name().c_str();
}

const char* dds_TopicDescription_get_type_name(dds_TopicDescription* description) {
  if (description == nullptr) return nullptr;
  return static_cast<UserTopic*>(description)->TypeName().c_str();
}

int dds_DataReader_get_qos(_dds_DataReader* reader, dds_DataReaderQos* qos) {
  if (qos == nullptr) return dds_RETCODE_BAD_PARAMETER;
  std::shared_ptr<RawReader> r = FindRawReader(reader);
  if (!r) return dds_RETCODE_BAD_PARAMETER;
  // The reader fills the caller's record; the handle must resolve to a RawReader.
  r->GetQos(*qos);
  return dds_RETCODE_OK;
}

}  // extern "C"
