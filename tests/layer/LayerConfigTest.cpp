// The layer's YAML configuration and its translation to Cyclone's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "LayerConfig.h"
#include "vaduzedi.h"

using vaduzedi::LayerConfig;

namespace {

// One row of the parse table. error_part is a substring the error must contain, and xml lists
// fragments that must each appear somewhere in the Cyclone XML.
struct ParseCase {
  const char* name;
  const char* yaml;
  bool ok;
  const char* error_part;         // expected in the message when !ok
  std::vector<const char*> xml;   // expected in the Cyclone XML when ok
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ConfigParse : public testing::TestWithParam<ParseCase> {};

}  // namespace

TEST_P(ConfigParse, Table) {
  const ParseCase& c = GetParam();
  LayerConfig config;
  std::string error;
  // "conf.yaml" is the file name that error messages are expected to start with, for example
  // "conf.yaml:2:".
  bool ok = LayerConfig::Parse(c.yaml, "conf.yaml", config, error);
  // Prints the parser's message when success or failure does not match the row.
  ASSERT_EQ(ok, c.ok) << error;
  if (!ok) {
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    return;
  }
  // Only containment is checked, so fragment order and any extra elements do not affect the
  // result.
  const std::string xml = config.ToCycloneXml();
  for (const char* part : c.xml) EXPECT_NE(xml.find(part), std::string::npos) << part << " not in " << xml;
}

INSTANTIATE_TEST_SUITE_P(
    Layer, ConfigParse,
    testing::Values(
        ParseCase{"empty_gives_loopback", "", true, "",
                  {"<NetworkInterface name=\"lo\"/>", "<AllowMulticast>false</AllowMulticast>",
                   "<Peer address=\"127.0.0.1\"/>", "<ParticipantIndex>auto</ParticipantIndex>",
                   "<Internal><DeliveryQueueMaxSamples>16384</DeliveryQueueMaxSamples></Internal>"}},
        ParseCase{"shipped_file_keys",
                  "interface: lo\nmulticast: false\npeers:\n  - 127.0.0.1\nparticipant_index: auto\n"
                  "max_auto_participant_index: 50\n",
                  true, "", {"<MaxAutoParticipantIndex>50</MaxAutoParticipantIndex>"}},
        ParseCase{"other_values",
                  "interface: eth7\nmulticast: true\npeers: [10.0.0.1, 10.0.0.2]\nparticipant_index: 7\n", true, "",
                  {"<NetworkInterface name=\"eth7\"/>", "<AllowMulticast>true</AllowMulticast>",
                   "<Peer address=\"10.0.0.1\"/><Peer address=\"10.0.0.2\"/>", "<ParticipantIndex>7</ParticipantIndex>",
                   "<Internal><DeliveryQueueMaxSamples>16384</DeliveryQueueMaxSamples></Internal>"}},
        ParseCase{"index_none", "participant_index: none\n", true, "", {"<ParticipantIndex>none</ParticipantIndex>"}},
        ParseCase{"no_peers", "peers: []\n", true, "", {"<AllowMulticast>false</AllowMulticast>"}},
        ParseCase{"markup_escaped", "interface: \"a<b&c\"\n", true, "", {"name=\"a&lt;b&amp;c\""}},
        ParseCase{"bad_bool_line_2", "interface: lo\nmulticast: maybe\n", false, "conf.yaml:2:", {}},
        ParseCase{"unknown_key_line_3", "interface: lo\npeers: []\ninterfase: lo\n", false, "conf.yaml:3: unknown", {}},
        ParseCase{"syntax_error", "interface: lo\npeers: [127.0.0.1\nmulticast: false\n", false, "conf.yaml:", {}},
        ParseCase{"peers_not_a_list", "peers: 127.0.0.1\n", false, "conf.yaml:1:", {}},
        ParseCase{"index_out_of_range", "participant_index: 500\n", false, "conf.yaml:1:", {}},
        ParseCase{"not_a_map", "- lo\n- eth0\n", false, "conf.yaml:1:", {}},
        ParseCase{"empty_interface", "interface: \"\"\n", false, "conf.yaml:1:", {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// A missing file is not an error: Load succeeds and yields the loopback defaults.
TEST(ConfigLoad, MissingFileGivesLoopbackDefault) {
  LayerConfig config;
  std::string error;
  ASSERT_TRUE(LayerConfig::Load("/nonexistent/vaduzedi.yaml", config, error));
  EXPECT_EQ(config.interface_name, "lo");
  EXPECT_FALSE(config.multicast);
  EXPECT_EQ(config.peers, std::vector<std::string>{"127.0.0.1"});
}

TEST(ConfigLoad, ShippedFileIsLoopback) {
  LayerConfig config;
  std::string error;
  // The path of the configuration file shipped with the build comes from a build macro.
  ASSERT_TRUE(LayerConfig::Load(VADUZEDI_TEST_CONFIG_FILE, config, error)) << error;
  EXPECT_EQ(config.interface_name, "lo");
  EXPECT_FALSE(config.multicast);
  EXPECT_EQ(config.peers, std::vector<std::string>{"127.0.0.1"});
}

namespace {

// Exits 0 when participant creation fails with the configuration at path.
void CreateWithConfig(const char* path) {
  // Overwrites any VADUZEDI_CONFIG already set, so the child reads this file.
  setenv("VADUZEDI_CONFIG", path, 1);
  dds_DomainParticipantFactory* f = dds_DomainParticipantFactory_get_instance();
  // A property list with only its terminator installs no listener callbacks.
  const dds_Property none[] = {{nullptr, nullptr}};
  _dds_DomainParticipant* p =
      dds_DomainParticipantFactory_create_participant_w_props(f, 40, dds_PARTICIPANT_QOS_DEFAULT, nullptr, 0, none);
  // Exits either way, so the death test always sees an exit code. The code is 0 only when creation
  // failed.
  std::exit(p == nullptr ? 0 : 1);
}

}  // namespace

// An unparsable file: the message on standard error names the file and the
// line, and participant creation fails. Runs in a fresh process, because
// the layer reads its configuration once per process.
TEST(ConfigLoadDeathTest, UnparsableFileFailsParticipantCreation) {
  // The threadsafe style re-executes the test binary for the child, which is why the file path
  // must be the same in both runs.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The death test re-runs this test in the child: a fixed name per build.
  const std::string file = std::string(VADUZEDI_TEST_BINARY_DIR) + "/unparsable.yaml";
  const char* path = file.c_str();
  {
    // The inner scope closes the stream, so the file is written out before the child reads it.
    std::ofstream out(file);
    out << "interface: lo\nmulticast: false\npeers: [127.0.0.1\n";
  }
  // The pattern is matched against the child's standard error. [0-9]+ accepts any line number
  // after the file name.
  const std::string expected = file + ":[0-9]+:";
  EXPECT_EXIT(CreateWithConfig(path), testing::ExitedWithCode(0), expected);
}
