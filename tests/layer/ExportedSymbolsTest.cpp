// The executable exports the mbed TLS functions in its dynamic symbol
// table, where shared libraries loaded into it can resolve against them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "LayerTestSupport.h"

TEST(ExportedSymbols, SamplePublisherExportsMbedTls) {
  const std::string cmd = "nm -D --defined-only '" + layertest::SamplePublisherPath() + "'";
  FILE* nm = popen(cmd.c_str(), "r");
  ASSERT_NE(nm, nullptr);
  char line[512];
  int mbedtls = 0;
  bool sslInit = false, x509 = false, crypto = false;
  while (std::fgets(line, sizeof line, nm)) {
    std::string s(line);
    if (s.find(" mbedtls_") == std::string::npos) continue;
    mbedtls++;
    if (s.find(" T mbedtls_ssl_init") != std::string::npos) sslInit = true;
    if (s.find(" T mbedtls_x509_crt_parse") != std::string::npos) x509 = true;
    if (s.find(" T mbedtls_sha256") != std::string::npos) crypto = true;
  }
  EXPECT_EQ(pclose(nm), 0);
  EXPECT_GT(mbedtls, 100);
  EXPECT_TRUE(sslInit);
  EXPECT_TRUE(x509);
  EXPECT_TRUE(crypto);
}
