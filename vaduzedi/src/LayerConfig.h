// LayerConfig: the layer's own YAML configuration (VADUZEDI_CONFIG) and its
// translation into a Cyclone DDS domain configuration.
#pragma once

#include <string>
#include <vector>

namespace vaduzedi {

class LayerConfig {
 public:
  enum class IndexMode { Auto, None, Fixed };

  // The built-in default: loopback only (interface lo, multicast off,
  // peer 127.0.0.1, automatic participant index).
  LayerConfig();

  // Reads the configuration file at path. A missing file gives the default
  // and returns true. A file that exists but cannot be parsed (or holds an
  // unknown key or a bad value) returns false and sets error to a message
  // naming the file and the line.
  static bool Load(const std::string& path, LayerConfig& config, std::string& error);
  // Parses YAML text; name is used in messages.
  static bool Parse(const std::string& text, const std::string& name, LayerConfig& config, std::string& error);

  // Cyclone DDS configuration fragment for dds_create_domain.
  std::string ToCycloneXml() const;

  std::string interface_name;
  bool multicast;
  std::vector<std::string> peers;
  IndexMode index_mode;
  int fixed_index;
  int max_auto_index;
};

}  // namespace vaduzedi
