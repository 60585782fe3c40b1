// Functions of the middleware API that libvaduzedi does not implement yet,
// linked into the loopback tests only while it lacks them (see
// CMakeLists.txt). The engine reaches them only through the capture path
// of ParticipantRef, which these tests do not use; each reports failure.
#include <vaduzedi.h>

extern "C" {

#ifdef VADUZEDI_PENDING_dds_DomainParticipant_create_subscriber
_dds_Subscriber* dds_DomainParticipant_create_subscriber(_dds_DomainParticipant*, const dds_SubscriberQos*,
                                                         const dds_SubscriberListener*, dds_StatusMask) {
  return nullptr;
}
#endif

#ifdef VADUZEDI_PENDING_dds_DomainParticipant_delete_subscriber
int dds_DomainParticipant_delete_subscriber(_dds_DomainParticipant*, _dds_Subscriber*) {
  return dds_RETCODE_ERROR;
}
#endif

#ifdef VADUZEDI_PENDING_dds_DomainParticipant_create_topic
dds_Topic* dds_DomainParticipant_create_topic(_dds_DomainParticipant*, const char*, const char*, const dds_TopicQos*,
                                              const dds_TopicListener*, dds_StatusMask) {
  return nullptr;
}
#endif

#ifdef VADUZEDI_PENDING_dds_TypeSupport_register_type
int dds_TypeSupport_register_type(_dds_TypeSupport*, _dds_DomainParticipant*, const char*) {
  return dds_RETCODE_ERROR;
}
#endif

}  // extern "C"
