#include "ParticipantFactory.h"

#include <cstdio>
#include <cstdlib>

#include "LogSink.h"

namespace vaduzedi {

ParticipantFactory& ParticipantFactory::Instance() {
  // Never destroyed: it must outlive every participant, which may be
  // deleted during static destruction.
  static ParticipantFactory* instance = new ParticipantFactory();
  return *instance;
}

ParticipantFactory::ParticipantFactory() {
  const char* path = std::getenv("VADUZEDI_CONFIG");
  m_usable = LayerConfig::Load(path ? path : "", m_config, m_error);
  if (!m_usable) std::fprintf(stderr, "vaduzedi: configuration error: %s\n", m_error.c_str());
}

bool ParticipantFactory::PrepareDomain(int domain_id) {
  if (!m_usable) {
    std::fprintf(stderr, "vaduzedi: no participant created: configuration error: %s\n", m_error.c_str());
    return false;
  }
  LogSink::Install();
  std::lock_guard<std::mutex> lock(m_mutex);
  const std::string xml = m_config.ToCycloneXml();
  dds_entity_t domain = dds_create_domain(static_cast<dds_domainid_t>(domain_id), xml.c_str());
  if (domain > 0) {
    m_domains[domain_id] = domain;
    return true;
  }
  // The domain exists already in this process (made earlier by the layer,
  // or outside it): use it as it is.
  return domain == DDS_RETCODE_PRECONDITION_NOT_MET;
}

}  // namespace vaduzedi
