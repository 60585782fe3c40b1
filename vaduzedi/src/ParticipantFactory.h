// ParticipantFactory: the process-wide participant factory. On first use it
// reads the configuration file named by VADUZEDI_CONFIG; each domain is
// created with that configuration before its first participant.
#pragma once

#include <dds/dds.h>

#include <map>
#include <mutex>
#include <string>

#include "Handles.h"
#include "LayerConfig.h"

namespace vaduzedi {

class ParticipantFactory : public _dds_DomainParticipantFactory {
 public:
  // The factory; reads the configuration the first time.
  static ParticipantFactory& Instance();

  _dds_DomainParticipantFactory* Handle() { return this; }
  // False when the configuration file could not be parsed.
  bool ConfigurationUsable() const { return m_usable; }
  const std::string& ConfigurationError() const { return m_error; }
  // Creates the Cyclone domain with the layer's configuration unless it
  // exists; false when the configuration is unusable or Cyclone refused it.
  bool PrepareDomain(int domain_id);

 private:
  ParticipantFactory();

  LayerConfig m_config;
  bool m_usable = true;
  std::string m_error;
  std::mutex m_mutex;
  std::map<int, dds_entity_t> m_domains;
};

}  // namespace vaduzedi
