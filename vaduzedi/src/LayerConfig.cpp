/*
 * Reads the layer's YAML settings and turns them into a Cyclone DDS XML fragment. Load resets the
 * result to the defaults, treats a missing file as those defaults, and hands the file text to
 * Parse. Parse builds a fresh LayerConfig and copies it out only when every key is known and every
 * value is valid. Checks fail by throwing ConfigError from the small readers below; Parse turns
 * these and yaml-cpp's own errors into a "name:line: message" string, and ToCycloneXml writes the
 * settings, escaped, with a fixed delivery queue depth.
 */
#include "LayerConfig.h"

#include <yaml-cpp/yaml.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace vaduzedi {

namespace {

// Escapes the five XML special characters so that an interface name or peer address stays inside
// its quoted attribute; e.g. a"b becomes a&quot;b.
std::string XmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// How many received samples Cyclone's delivery queues hold (256 by
// default). With a full queue Cyclone drops an incoming participant
// announcement, which is best effort and comes again only a lease less two
// seconds later (8 s by default): a burst of 100 participants with 10,000
// endpoints hid participants for 8 s. This holds a whole burst of that
// size (about 10,100 announcements) however far delivery falls behind.
// Samples are queued, not preallocated, so the depth costs nothing at rest.
constexpr int kDeliveryQueueMaxSamples = 16384;

// Carries a one-based line and a message from a failing check up to Parse, which catches it and
// formats the error.
struct ConfigError {
  int line;
  std::string what;
};

// yaml-cpp marks count lines from zero, hence the +1 so that messages match an editor's line
// numbers.
[[noreturn]] void Fail(const YAML::Node& node, const std::string& what) {
  throw ConfigError{node.Mark().line + 1, what};
}

std::string Scalar(const YAML::Node& node, const std::string& key) {
  if (!node.IsScalar()) Fail(node, "'" + key + "' must be a single value");
  return node.Scalar();
}

// Scalar is called only for its check, so a list or map gets the "single value" message rather
// than "true or false".
bool Bool(const YAML::Node& node, const std::string& key) {
  Scalar(node, key);
  bool value = false;
  if (!YAML::convert<bool>::decode(node, value)) Fail(node, "'" + key + "' must be true or false");
  return value;
}

// Accepts only a whole decimal number in [lo, hi]: trailing text, values out of range and stol's
// own failures all land in the catch, which reports the range; e.g. "7x" uses 1 of its 2
// characters and fails.
int Int(const YAML::Node& node, const std::string& key, int lo, int hi) {
  const std::string text = Scalar(node, key);
  try {
    size_t used = 0;
    long v = std::stol(text, &used, 10);
    if (used != text.size() || v < lo || v > hi) throw std::out_of_range(key);
    return static_cast<int>(v);
  } catch (const std::exception&) {
    Fail(node, "'" + key + "' must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
  }
}

}  // namespace

LayerConfig::LayerConfig()
    : interface_name("lo"),
      multicast(false),
      peers{"127.0.0.1"},
      index_mode(IndexMode::Auto),
      fixed_index(0),
      max_auto_index(50) {}

// On any failure config is left as the default set here, never partly parsed.
bool LayerConfig::Load(const std::string& path, LayerConfig& config, std::string& error) {
  config = LayerConfig();
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return true;  // missing: defaults
  // A path that stat cannot see counts as missing, but a file that exists and cannot be opened is
  // an error.
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path, config, error);
}

bool LayerConfig::Parse(const std::string& text, const std::string& name, LayerConfig& config,
                        std::string& error) {
  // Builds into a local copy so that a bad file leaves config untouched; only the final assignment
  // copies it out.
  LayerConfig result;
  try {
    YAML::Node root = YAML::Load(text);
    // An empty document parses as null and means all defaults.
    if (root.IsNull()) {
      config = result;
      return true;
    }
    if (!root.IsMap()) Fail(root, "expected a map of settings");
    for (const auto& item : root) {
      const YAML::Node& keyNode = item.first;
      const YAML::Node& value = item.second;
      // A key that is not a scalar becomes the empty string and so fails as the unknown setting
      // ''.
      const std::string key = keyNode.IsScalar() ? keyNode.Scalar() : std::string();
      if (key == "interface") {
        result.interface_name = Scalar(value, key);
        if (result.interface_name.empty()) Fail(value, "'interface' must not be empty");
      } else if (key == "multicast") {
        result.multicast = Bool(value, key);
      } else if (key == "peers") {
        result.peers.clear();
        if (value.IsNull()) continue;
        if (!value.IsSequence()) Fail(value, "'peers' must be a list of addresses");
        for (const auto& peer : value) {
          std::string address = Scalar(peer, "peers");
          if (address.empty()) Fail(peer, "a peer address must not be empty");
          result.peers.push_back(address);
        }
      } else if (key == "participant_index") {
        const std::string mode = Scalar(value, key);
        if (mode == "auto") {
          result.index_mode = IndexMode::Auto;
        } else if (mode == "none") {
          result.index_mode = IndexMode::None;
        } else {
          result.index_mode = IndexMode::Fixed;
          result.fixed_index = Int(value, key, 0, 120);
        }
      } else if (key == "max_auto_participant_index") {
        result.max_auto_index = Int(value, key, 0, 120);
      } else {
        Fail(keyNode, "unknown setting '" + key + "'");
      }
    }
  } catch (const ConfigError& e) {
    error = name + ":" + std::to_string(e.line) + ": " + e.what;
    return false;
  } catch (const YAML::Exception& e) {
    error = name + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg;
    return false;
  }
  config = result;
  return true;
}

std::string LayerConfig::ToCycloneXml() const {
  std::ostringstream xml;
  xml << "<General><Interfaces><NetworkInterface name=\"" << XmlEscape(interface_name)
      << "\"/></Interfaces><AllowMulticast>" << (multicast ? "true" : "false") << "</AllowMulticast></General>";
  xml << "<Discovery><ParticipantIndex>";
  switch (index_mode) {
    case IndexMode::Auto: xml << "auto"; break;
    case IndexMode::None: xml << "none"; break;
    case IndexMode::Fixed: xml << fixed_index; break;
  }
  xml << "</ParticipantIndex><MaxAutoParticipantIndex>" << max_auto_index << "</MaxAutoParticipantIndex>";
  if (!peers.empty()) {
    xml << "<Peers>";
    for (const auto& p : peers) xml << "<Peer address=\"" << XmlEscape(p) << "\"/>";
    xml << "</Peers>";
  }
  xml << "</Discovery>";
  xml << "<Internal><DeliveryQueueMaxSamples>" << kDeliveryQueueMaxSamples << "</DeliveryQueueMaxSamples></Internal>";
  return xml.str();
}

}  // namespace vaduzedi
